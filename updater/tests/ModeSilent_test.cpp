// The tray mode driven headless on a recording notification area: the notices of "silent"
// and the silence of "verysilent", the tooltip's bars, the context menu with the update's
// entries, the questions answered through the platform's test hooks, the errors and the
// pop-up entries' check before they start.
#include <gtest/gtest.h>

#include "ui/Menu.h"
#include "ui/Resources.h"
#include "ui/UiTest.h"
#include "ui/WinApp.h"
#include "ui/winmsg.h"

#include "DownloadTask.h"
#include "RecordingTray.h"
#include "UpdateErrors.h"
#include "UpdateFileTestUtil.h"
#include "UpdateProcess.h"
#include "LoopbackSite.h"
#include "ProgramRoot.h"
#include "ui/AuthenticationDlg.h"
#include "ui/CloseApplicationDlg.h"
#include "ui/MessageDialogs.h"
#include "ui/ModeSilent.h"
#include "ui/NotifyDlg.h"
#include "ui/SystemTray.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include <tuple>

using namespace updater_test;

namespace {

using Post = std::tuple<unsigned, long, long>;

class ModeSilentTest : public UpdaterFixture {
protected:
    void SetUp() override
    {
        UpdaterFixture::SetUp();
        if (IsSkipped())
            return;
        AfxInitUi(0, nullptr);
        UiTestReset();
    }
    void TearDown() override
    {
        mode.reset();
        UpdaterFixture::TearDown();
    }
    // The mode made and created at the task, on the recording tray.
    CModeSilent& Make(const std::u16string& name, int task = TASK_INIT)
    {
        mode = std::make_unique<CModeSilent>(process, task, name, std::make_unique<RecordingTray>(tray));
        mode->SetPoster([this](unsigned m, long w, long l) { posts.emplace_back(m, w, l); });
        mode->SetSelfPoster([this](const UpdaterReport& r) { self.push_back(r.message); });
        mode->SetWait([this](std::chrono::milliseconds d) { waits.push_back(static_cast<int>(d.count())); });
        mode->SetStarter([this](const std::vector<std::string>& argv, const std::string& folder) {
            started.push_back(argv);
            startFolder = folder;
            return true;
        });
        mode->SetUrlOpener([this](const std::u16string& url) {
            opened.push_back(U8(url));
            return true;
        });
        mode->Create();
        return *mode;
    }
    void Send(unsigned message, long w = 0, long l = 0, const std::u16string& text = {}, const std::u16string& text2 = {})
    {
        mode->Send(UpdaterReport{message, w, l, text, text2});
    }
    // The items of the last context menu: texts, "-" for a separator, "(grey)" after a greyed one.
    std::vector<std::string> MenuItems()
    {
        std::vector<std::string> out;
        CMenu* m = mode->ContextMenu();
        if (!m)
            return out;
        for (int i = 0; i < m->GetMenuItemCount(); ++i) {
            const UINT state = m->GetMenuState(static_cast<UINT>(i), MF_BYPOSITION);
            if (state & MF_SEPARATOR) {
                out.push_back("-");
                continue;
            }
            CString text;
            m->GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
            out.push_back(std::string(text.GetString()) + ((state & MF_GRAYED) ? " (grey)" : ""));
        }
        return out;
    }
    std::vector<std::string> BalloonTexts() const
    {
        std::vector<std::string> out;
        for (const auto& b : tray->balloons)
            out.push_back(b.text);
        return out;
    }
    bool Posted(const Post& p) const { return std::find(posts.begin(), posts.end(), p) != posts.end(); }

    CUpdateProcess process{[](int) { return std::shared_ptr<CUpdaterTaskThread>(); }};
    std::shared_ptr<TrayRecord> tray = std::make_shared<TrayRecord>();
    std::unique_ptr<CModeSilent> mode;
    std::vector<Post> posts;
    std::vector<unsigned> self;
    std::vector<int> waits;
    std::vector<std::vector<std::string>> started;
    std::string startFolder;
    std::vector<std::string> opened;
};

const std::string kTwoEntries =
    "<POPUPMENU><ITEM><TEXT>Notes de version</TEXT><LOCATION>https://example.org/notes</LOCATION></ITEM>"
    "<ITEM><TEXT>Lancer Mivo</TEXT><LOCATION>/opt/mivo/mivo</LOCATION></ITEM></POPUPMENU>";

// The road of a run in both modes: the notices of "silent" at the task starts and at the
// end, none in "verysilent"; the interface tasks pass at once, each other task asks for the next.
TEST_F(ModeSilentTest, SilentGivesNoticesAtTaskStartsVerySilentNone)
{
    ASSERT_TRUE(ParseText(Description("", "11.5.010127")));
    for (const char16_t* name : {u"silent", u"verysilent"}) {
        *tray = TrayRecord();
        posts.clear();
        waits.clear();
        self.clear();
        CModeSilent& m = Make(name);
        SCOPED_TRACE(U8(name));
        EXPECT_EQ(self, std::vector<unsigned>{WM_UPDATER_TASKSTARTED});   // the running task, as just started
        EXPECT_TRUE(tray->shown);
        EXPECT_EQ(tray->tip, "Welcome to Updater!");
        Send(WM_UPDATER_TASKSTARTED, TASK_CHECKVERSION);
        EXPECT_TRUE(m.Tray().IsAnimating());
        Send(WM_UPDATER_TASKCOMPLETE, TASK_CHECKVERSION);
        for (int task : {TASK_HTMLMESSAGE, TASK_LICENSE, TASK_SELECTUPDATE})
            Send(WM_UPDATER_TASKSTARTED, task);
        Send(WM_UPDATER_TASKSTARTED, TASK_DOWNLOAD);
        EXPECT_EQ(U8(m.StepLine()), "Downloading files...");
        Send(WM_UPDATER_FILEPROGRESS, 45, 0, u"tool");
        Send(WM_UPDATER_REFRESHTIP);
        Send(WM_UPDATER_TASKCOMPLETE, TASK_DOWNLOAD);
        Send(WM_UPDATER_TASKSTARTED, TASK_INSTALL);
        const std::string progressTip = tray->tip;
        Send(WM_UPDATER_TASKCOMPLETE, TASK_INSTALL);
        EXPECT_FALSE(m.Tray().IsAnimating());
        EXPECT_TRUE(m.IsFinished());
        const std::vector<Post> expected = {
            {WM_UPDATER_CONTROL, CTRL_STARTTASK, TASK_CHECKVERSION + 1},
            {WM_UPDATER_TASKCOMPLETE, TASK_HTMLMESSAGE, 0},
            {WM_UPDATER_TASKCOMPLETE, TASK_LICENSE, 0},
            {WM_UPDATER_TASKCOMPLETE, TASK_SELECTUPDATE, 0},
            {WM_UPDATER_CONTROL, CTRL_STARTTASK, TASK_DOWNLOAD + 1},
            {WM_UPDATER_CONTROL, CTRL_FINISH, 0},   // no pop-up entries: the run ends at once
        };
        EXPECT_EQ(posts, expected);
        EXPECT_EQ(waits, (std::vector<int>{100, 100}));
        if (std::u16string(name) == u"silent") {
            const std::vector<std::string> notices = {"Checking for new version...", "Downloading files...",
                                                      "Installing...", "You are ready!\nNew version: 11.5.270101"};
            EXPECT_EQ(BalloonTexts(), notices);
            for (const auto& b : tray->balloons) {
                EXPECT_EQ(b.title, "Updater notification");
                EXPECT_EQ(b.kind, NIIF_INFO);
            }
            EXPECT_EQ(tray->tip, "You are ready!\nNew version: 11.5.270101");
        } else {
            EXPECT_TRUE(tray->balloons.empty());
            EXPECT_EQ(tray->tip, progressTip);   // the last progress text stays
            EXPECT_EQ(tray->tip.substr(0, 21), "Downloading files...\n");
        }
    }
}

// "[" + two bars per whole 10 % + two blanks per 10 % left + "]", and the tooltip of five lines
// (the item label is empty: its line begins with a blank).
TEST_F(ModeSilentTest, TheTooltipShowsTheStepAndTwoBars)
{
    CModeSilent& m = Make(u"silent", TASK_DOWNLOAD);
    Send(WM_UPDATER_TASKSTARTED, TASK_DOWNLOAD);
    self.clear();
    Send(WM_UPDATER_FILEPROGRESS, 45, 0, u"tool");
    EXPECT_EQ(U8(m.ItemBar()), "[||||||||            ]");
    EXPECT_EQ(self, std::vector<unsigned>{WM_UPDATER_REFRESHTIP});
    Send(WM_UPDATER_TOTALPROGRESS, 100);
    EXPECT_EQ(U8(m.TotalBar()), "[||||||||||||||||||||]");
    Send(WM_UPDATER_REFRESHTIP);
    EXPECT_EQ(tray->tip, "Downloading files...\n 45%\n[||||||||            ]\nTotal progress: 100%\n[||||||||||||||||||||]");
    Send(WM_UPDATER_FILEPROGRESS, 0);
    EXPECT_EQ(U8(m.ItemBar()), "[                    ]");
    // The next task starts its bars with its numbers: a tip shown before its first progress
    // says 0 % beside empty bars, not beside the last task's full ones.
    Send(WM_UPDATER_FILEPROGRESS, 100, 0, u"tool");
    Send(WM_UPDATER_TASKSTARTED, TASK_INSTALL);
    Send(WM_UPDATER_REFRESHTIP);
    EXPECT_EQ(tray->tip, "Installing...\n 0%\n[                    ]\nTotal progress: 0%\n[                    ]");
}

TEST_F(ModeSilentTest, TwoEntriesKeepTheRunAndTheMenuListsThemBeforeExit)
{
    ASSERT_TRUE(ParseText(Description(kTwoEntries)));
    CModeSilent& m = Make(u"silent", TASK_INSTALL);
    // Before the end: About, the separator and Exit only.
    UiTestPushMenuAnswer(0);
    tray->Click(WM_RBUTTONUP);
    EXPECT_EQ(MenuItems(), (std::vector<std::string>{"About Updater...", "-", "Exit"}));
    Send(WM_UPDATER_TASKSTARTED, TASK_INSTALL);
    Send(WM_UPDATER_TASKCOMPLETE, TASK_INSTALL);
    EXPECT_FALSE(Posted({WM_UPDATER_CONTROL, CTRL_FINISH, 0}));   // the run stays
    UiTestPushMenuAnswer(CModeSilent::ID_SILENT_ABOUT);
    tray->Click(WM_RBUTTONUP);
    EXPECT_EQ(MenuItems(), (std::vector<std::string>{"About Updater...", "-", "Notes de version", "Lancer Mivo", "Exit"}));
    EXPECT_TRUE(Posted({WM_UPDATER_ABOUT, 0, 0}));
    // Exit ends the run at once, without a question.
    UiTestPushMenuAnswer(CModeSilent::ID_SILENT_EXIT);
    tray->Click(WM_RBUTTONUP);
    EXPECT_EQ(posts.back(), Post(WM_UPDATER_CONTROL, CTRL_FINISH, 0));
    EXPECT_TRUE(UiTestUnansweredDialogs().empty());
    EXPECT_EQ(m.MenuShownCount(), 3);
    // Other mouse events show nothing.
    tray->Click(WM_LBUTTONDBLCLK);
    EXPECT_EQ(m.MenuShownCount(), 3);
}

TEST_F(ModeSilentTest, AForcedUpdateGreysExitUntilFinishedAndTheRollbackShowsNoMenu)
{
    ASSERT_TRUE(ParseText("<UPDATEINFO><GENERAL><VERSION>1.0.010101</VERSION><FORCEUPDATE>true</FORCEUPDATE>"
                          "</GENERAL>" + kTwoEntries + "</UPDATEINFO>"));
    CModeSilent& m = Make(u"silent", TASK_DOWNLOAD);
    UiTestPushMenuAnswer(CModeSilent::ID_SILENT_EXIT);   // a greyed command cannot be chosen
    tray->Click(WM_RBUTTONUP);
    EXPECT_EQ(MenuItems(), (std::vector<std::string>{"About Updater...", "-", "Exit (grey)"}));
    EXPECT_TRUE(posts.empty());
    EXPECT_TRUE(UiTestUnansweredDialogs().empty());
    Send(WM_UPDATER_TASKCOMPLETE, TASK_INSTALL);
    UiTestPushMenuAnswer(0);
    tray->Click(WM_RBUTTONUP);
    EXPECT_EQ(MenuItems().back(), "Exit");
    // The rollback: no menu at all.
    CModeSilent& r = Make(u"silent", TASK_INSTALL);
    Send(WM_UPDATER_TASKSTARTED, TASK_ROLLBACK);
    EXPECT_TRUE(r.IsRollingBack());
    tray->Click(WM_RBUTTONUP);
    EXPECT_EQ(r.MenuShownCount(), 0);
    Send(WM_UPDATER_TASKCOMPLETE, TASK_ROLLBACK);
    EXPECT_FALSE(r.IsRollingBack());
    EXPECT_EQ(posts.back(), Post(WM_UPDATER_CONTROL, CTRL_FINISH, 0));
}

// Exit before the end asks; No keeps the run, Yes and Escape stop it (the Escape of this
// confirmation cancels, as it always did).
TEST_F(ModeSilentTest, TheExitConfirmationCancelsOnYesAndEscape)
{
    Make(u"silent", TASK_DOWNLOAD);
    const std::vector<std::pair<std::function<void(CDialog&)>, std::vector<Post>>> cases = {
        {[](CDialog& d) { UiTestClickButton(&d, IDC_MSG_BUTTON2); }, {}},
        {[](CDialog& d) { UiTestClickButton(&d, IDC_MSG_BUTTON1); }, {{WM_UPDATER_CONTROL, CTRL_CANCEL, 0}}},
        {[](CDialog& d) { UiTestPressKey(&d, VK_ESCAPE); }, {{WM_UPDATER_CONTROL, CTRL_CANCEL, 0}}},
    };
    for (const auto& c : cases) {
        posts.clear();
        std::string caption;
        UiTestPushDialogStep([&](CDialog& d) {
            CString t;
            d.GetWindowText(t);
            caption = t.GetString();
            c.first(d);
        });
        mode->OnCommand(CModeSilent::ID_SILENT_EXIT);
        EXPECT_EQ(posts, c.second);
        EXPECT_EQ(caption, "Stop updating");
    }
    EXPECT_TRUE(UiTestUnansweredDialogs().empty());
}

// Only Yes answers yes (Escape, the close button and No answer no); "verysilent" answers the
// three questions yes without a dialog, and never agrees to an end by force.
TEST_F(ModeSilentTest, QuestionsAnswerYesOnlyForYesAndVerySilentAsksNothing)
{
    Make(u"silent", TASK_INSTALL);
    const std::vector<std::function<void(CDialog&)>> ends = {
        [](CDialog& d) { UiTestPressKey(&d, VK_ESCAPE); },
        [](CDialog& d) { d.SendMessage(WM_CLOSE); },
        [](CDialog& d) { UiTestClickButton(&d, IDC_MSG_BUTTON2); },
        [](CDialog& d) { UiTestClickButton(&d, IDC_MSG_BUTTON1); },
    };
    for (long q : {QUESTION_DELETEFILE, QUESTION_CLOSEAPPLICATION, QUESTION_REGISTERFILE}) {
        posts.clear();
        for (const auto& end : ends) {
            UiTestPushDialogStep(end);
            Send(WM_UPDATER_QUESTION, q, 0, u"/opt/mivo/lib/libpost.so");
        }
        const std::vector<Post> expected = {{WM_UPDATER_ANSWER, q, 1}, {WM_UPDATER_ANSWER, q, 1},
                                            {WM_UPDATER_ANSWER, q, 1}, {WM_UPDATER_ANSWER, q, 0}};
        EXPECT_EQ(posts, expected) << q;
    }
    EXPECT_TRUE(UiTestUnansweredDialogs().empty());

    Make(u"verysilent", TASK_INSTALL);
    posts.clear();
    for (long q : {QUESTION_DELETEFILE, QUESTION_CLOSEAPPLICATION, QUESTION_REGISTERFILE, QUESTION_FORCECLOSEAPPLICATION})
        Send(WM_UPDATER_QUESTION, q, 0, u"Mivo");
    // No dialog at all: the end by force is refused.
    const std::vector<Post> expected = {{WM_UPDATER_ANSWER, QUESTION_DELETEFILE, 0},
                                        {WM_UPDATER_ANSWER, QUESTION_CLOSEAPPLICATION, 0},
                                        {WM_UPDATER_ANSWER, QUESTION_REGISTERFILE, 0},
                                        {WM_UPDATER_ANSWER, QUESTION_FORCECLOSEAPPLICATION, QUESTION_FORCECLOSEAPPLICATION}};
    EXPECT_EQ(posts, expected);
    EXPECT_TRUE(mode->ConfirmCloseApplication(u"Mivo", u"Mivo"));
    EXPECT_TRUE(UiTestUnansweredDialogs().empty());
}

// The proxy's question: "silent" asks in the authentication dialog, whose OK gives the run its
// credentials; "verysilent" shows nothing and the settings stay without them.
TEST_F(ModeSilentTest, TheProxysQuestionIsTheAuthenticationDialogInSilentOnly)
{
    CUpdaterSettings& settings = CUpdaterSettings::Instance();
    for (const char16_t* name : {u"silent", u"verysilent"}) {
        SCOPED_TRACE(U8(name));
        settings.SetProxyUserName(u"");
        settings.SetProxyPassword(u"");
        Make(name, TASK_DOWNLOAD);
        int shown = 0;
        UiTestPushDialogStep([&](CDialog& d) {
            ++shown;
            EXPECT_NE(dynamic_cast<CAuthenticationDlg*>(&d), nullptr);
            d.SetDlgItemText(IDC_AUTH_USER, "proxyuser");
            d.SetDlgItemText(IDC_AUTH_PASSWORD, "secret");
            UiTestClickButton(&d, IDC_AUTH_OK);
        });
        mode->AskProxyCredentials();
        const bool silent = !mode->IsVerySilent();
        EXPECT_EQ(shown, silent ? 1 : 0);
        EXPECT_EQ(U8(settings.GetProxyUserName()), silent ? "proxyuser" : "");
        EXPECT_EQ(U8(settings.GetProxyPassword()), silent ? "secret" : "");
        EXPECT_TRUE(UiTestUnansweredDialogs().empty());
        UiTestReset();   // the step very silent left unused
    }
    settings.SetProxyUserName(u"");
    settings.SetProxyPassword(u"");
}

TEST_F(ModeSilentTest, ErrorsGiveTheirNoticeThenTheRollback)
{
    ASSERT_TRUE(ParseText(Description("")));   // SHOWERRORS true by default
    ASSERT_TRUE(CUpdateFile::Instance().IsShowErrors());
    CModeSilent& m = Make(u"silent", TASK_DOWNLOAD);
    Send(WM_UPDATER_TASKSTARTED, TASK_DOWNLOAD);
    tray->balloons.clear();
    waits.clear();
    Send(WM_UPDATER_ERROR, UPDATE_ERROR_NODISKSPACE, 5000000);
    ASSERT_EQ(tray->balloons.size(), 1u);
    EXPECT_NE(tray->balloons[0].text.find(" 4 "), std::string::npos) << tray->balloons[0].text;
    EXPECT_EQ(tray->balloons[0].title, "Error");
    EXPECT_EQ(tray->balloons[0].kind, NIIF_ERROR);
    EXPECT_EQ(tray->tip, tray->balloons[0].text);
    EXPECT_FALSE(m.Tray().IsAnimating());
    EXPECT_EQ(waits, (std::vector<int>{3000, 500}));
    EXPECT_EQ(posts.back(), Post(WM_UPDATER_CONTROL, CTRL_STARTTASK, TASK_ROLLBACK));
    Send(WM_UPDATER_ERROR, UPDATE_ERROR_FILENOTFOUND, 0, u"/opt/App/Tool (x86)");
    EXPECT_NE(tray->balloons.back().text.find("Tool"), std::string::npos);
    EXPECT_EQ(tray->balloons.back().text.find("(x86)"), std::string::npos) << tray->balloons.back().text;
    EXPECT_EQ(tray->balloons.back().text.find("/opt"), std::string::npos);

    // No new version: the done icon, a notice, the end.
    posts.clear();
    Make(u"silent", TASK_CHECKVERSION);
    Send(WM_UPDATER_ERROR, UPDATE_ERROR_NONEWVERSION);
    EXPECT_EQ(BalloonTexts().back(), "No new version available...");
    EXPECT_EQ(posts, (std::vector<Post>{{WM_UPDATER_CONTROL, CTRL_FINISH, 0}}));

    // SHOWERRORS false: no notice, the icon hidden, the rollback.
    ASSERT_TRUE(ParseText("<UPDATEINFO><GENERAL><VERSION>1.0.010101</VERSION><SHOWERRORS>false</SHOWERRORS>"
                          "</GENERAL></UPDATEINFO>"));
    ASSERT_FALSE(CUpdateFile::Instance().IsShowErrors());
    posts.clear();
    waits.clear();
    Make(u"silent", TASK_DOWNLOAD);
    tray->balloons.clear();
    Send(WM_UPDATER_ERROR, UPDATE_ERROR_SERVER);
    EXPECT_TRUE(tray->balloons.empty());
    EXPECT_FALSE(tray->shown);
    EXPECT_EQ(posts, (std::vector<Post>{{WM_UPDATER_CONTROL, CTRL_STARTTASK, TASK_ROLLBACK}}));
    EXPECT_EQ(waits, std::vector<int>{500});
    // Very silent: no error notice, no warning notice; the warning is acknowledged.
    ASSERT_TRUE(ParseText(Description("")));
    Make(u"verysilent", TASK_DOWNLOAD);
    tray->balloons.clear();
    posts.clear();
    Send(WM_UPDATER_ERROR, UPDATE_ERROR_SERVER);
    Send(WM_UPDATER_WARNING, WARNING_REGISTERFILE, 0, u"/opt/mivo/lib/libpost.so");
    EXPECT_TRUE(tray->balloons.empty());
    EXPECT_EQ(posts, (std::vector<Post>{{WM_UPDATER_CONTROL, CTRL_STARTTASK, TASK_ROLLBACK}, {WM_UPDATER_CONTINUE, 0, 0}}));
}

// An event notice shows in both modes and holds back the next automatic notice once.
TEST_F(ModeSilentTest, AnEventNoticeHoldsBackTheNextNoticeOnce)
{
    for (const char16_t* name : {u"silent", u"verysilent"}) {
        Make(name, TASK_SELECTUPDATE);
        tray->balloons.clear();
        Send(WM_UPDATER_SHOWNOTIFIER, 0, 0, u"Mivo 11.5", u"Nouveaux post-processeurs");
        ASSERT_EQ(tray->balloons.size(), 1u) << U8(name);
        EXPECT_EQ(tray->balloons[0].title, "Mivo 11.5");
        EXPECT_EQ(tray->balloons[0].text, "Nouveaux post-processeurs");
        EXPECT_TRUE(mode->IsSkippingNextNotice());
        Send(WM_UPDATER_TASKSTARTED, TASK_DOWNLOAD);   // held back
        if (std::u16string(name) == u"silent") {
            EXPECT_FALSE(mode->IsSkippingNextNotice());
            Send(WM_UPDATER_TASKSTARTED, TASK_INSTALL);   // given
            EXPECT_EQ(BalloonTexts(), (std::vector<std::string>{"Nouveaux post-processeurs", "Installing..."}));
        } else {
            EXPECT_EQ(tray->balloons.size(), 1u);
        }
    }
}

// A pop-up entry starts only what passes the web-address rule or the description's digest;
// a program that fails it is not started and the log says why.
TEST_F(ModeSilentTest, PopupEntriesStartOnlyCheckedProgramsAndWebAddresses)
{
    const std::string good = dir / "tools/notes.sh", bad = dir / "tools/other.sh";
    RunShell("mkdir -p " + Quote(dir / "tools"));
    WriteBytes(good, "#!/bin/sh\necho notes\n");
    WriteBytes(bad, "#!/bin/sh\necho other\n");
    CUpdaterSettings::Instance().ApplyCommandLine(u"-applocation " + Utf8ToUtf16(dir / "app/mivo"));
    auto entry = [](const std::string& text, const std::string& location, const std::string& parameters = "") {
        return "<ITEM><TEXT>" + text + "</TEXT><LOCATION>" + location + "</LOCATION><PARAMETERS>" + parameters +
               "</PARAMETERS></ITEM>";
    };
    ASSERT_TRUE(ParseText(Description(
        "<FILES><FILE name=\"notes\"><ACTION type=\"download\"><LOCATION>https://x.example/notes.sh</LOCATION>"
        "<DESTINATION>%updatertemp%</DESTINATION><SHA256>" + Sha256HexOf(ReadBytes(good)) + "</SHA256></ACTION></FILE>"
        "</FILES><POPUPMENU>" +
        entry("Notes", good, "-v \"a b\"") + entry("Autre", bad) + entry("Site", "https://example.org/x") +
        entry("Www", "www.example.org") + entry("Fichier", "file:///etc/passwd") + entry("-", "") +
        entry("Absent", dir / "tools/none.sh") +
        "<ITEM><TEXT>Image</TEXT><LOCATION>https://example.org/i</LOCATION><BITMAP>https://x.example/b/pic.png</BITMAP>"
        "</ITEM></POPUPMENU>")));
    // The entry's picture, downloaded into the temporary folder.
    ASSERT_EQ(RunShell("convert -size 20x16 xc:'#2060c0' " + Quote(temp + "pic.png")), 0);
    ASSERT_EQ(CUpdateFile::Instance().GetPopupMenuItemCount(), 8);
    Make(u"silent", TASK_INSTALL);
    Send(WM_UPDATER_TASKCOMPLETE, TASK_INSTALL);
    UiTestPushMenuAnswer(0);
    tray->Click(WM_RBUTTONUP);
    EXPECT_EQ(MenuItems(), (std::vector<std::string>{"About Updater...", "-", "Notes", "Autre", "Site", "Www", "Fichier",
                                                     "-", "Absent", "Image", "Exit"}));
    // The pictures: About's two, the entry's from its file, none for the others.
    SIZE unchecked{}, checked{};
    CMenu* menu = mode->ContextMenu();
    ASSERT_TRUE(menu->GetMenuItemBitmapSizes(CModeSilent::ID_SILENT_ABOUT, MF_BYCOMMAND, &unchecked, &checked));
    EXPECT_EQ(unchecked.cx, 16);
    EXPECT_EQ(checked.cx, 16);
    ASSERT_TRUE(menu->GetMenuItemBitmapSizes(CModeSilent::ID_SILENT_POPUP_FIRST + 7, MF_BYCOMMAND, &unchecked, &checked));
    EXPECT_EQ(unchecked.cx, 20);
    EXPECT_EQ(checked.cy, 16);
    ASSERT_TRUE(menu->GetMenuItemBitmapSizes(CModeSilent::ID_SILENT_POPUP_FIRST, MF_BYCOMMAND, &unchecked, &checked));
    EXPECT_EQ(unchecked.cx, 0);
    for (UINT i = 0; i < 7; ++i)
        mode->OnCommand(CModeSilent::ID_SILENT_POPUP_FIRST + i);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], (std::vector<std::string>{good, "-v", "a b"}));
    EXPECT_EQ(startFolder, dir / "app");
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/x"});
    EXPECT_TRUE(LogHas("program " + bad + " not started: its digest is not in the update description"));
}

// Without a notification area the notices go to the pop-up, and a finished run whose menu no
// one could reach ends by itself.
TEST_F(ModeSilentTest, WithoutATrayNoticesGoToThePopupAndTheRunEnds)
{
    ASSERT_TRUE(ParseText(Description(kTwoEntries, "11.5.010127")));
    tray->available = false;
    CModeSilent& m = Make(u"silent", TASK_INSTALL);
    EXPECT_FALSE(m.HasTray());
    Send(WM_UPDATER_TASKSTARTED, TASK_INSTALL);
    ASSERT_NE(m.Notifier(), nullptr);
    EXPECT_EQ(U8(m.Notifier()->GetTitle()), "Updater notification");
    EXPECT_EQ(U8(m.Notifier()->GetDescription()), "Installing...");
    EXPECT_TRUE(m.Notifier()->IsTimerRunning(CNotifyDlg::kFadeTimer));
    Send(WM_UPDATER_TASKCOMPLETE, TASK_INSTALL);
    EXPECT_EQ(U8(m.Notifier()->GetDescription()), "You are ready!\nNew version: 11.5.270101");
    EXPECT_EQ(posts.back(), Post(WM_UPDATER_CONTROL, CTRL_FINISH, 0));
    EXPECT_TRUE(tray->balloons.empty());
}

// An application that did not close: "silent" shows the close-application dialog, whose
// "End now" ends it (yes) and whose Cancel leaves it running (no).
TEST_F(ModeSilentTest, TheEndByForceIsTheCloseDialogsEndNow)
{
    // A name of this test's own: "End now" ends every program of the user by that name.
    const std::string running = dir / ("running/" + OwnProgramName("tool"));
    RunShell("mkdir -p " + Quote(dir / "running") + " && cp /bin/sleep " + Quote(running));
    CUpdaterSettings::Instance().ApplyCommandLine(u"-applocation " + Utf8ToUtf16(running));
    Make(u"silent", TASK_INSTALL);
    for (const UINT button : {CCloseApplicationDlg::IDC_CANCEL, CCloseApplicationDlg::IDC_ENDNOW}) {
        const std::string pid = std::to_string(StartStubbornProgram(running, 900));
        ASSERT_NE(pid, "0");
        posts.clear();
        std::string caption;
        UiTestPushDialogStep([&](CDialog& d) {
            CString t;
            d.GetWindowText(t);
            caption = t.GetString();
            std::this_thread::sleep_for(std::chrono::milliseconds(200));   // the polite request is ignored
            UiTestClickButton(&d, button);
        });
        Send(WM_UPDATER_QUESTION, QUESTION_FORCECLOSEAPPLICATION, 0, u"Mivo");
        EXPECT_EQ(caption, "Close Mivo");
        const bool endNow = button == CCloseApplicationDlg::IDC_ENDNOW;
        EXPECT_EQ(posts, (std::vector<Post>{{WM_UPDATER_ANSWER, QUESTION_FORCECLOSEAPPLICATION, endNow ? 0 : 1}}));
        // SIGKILL is sent before the answer: the process is gone or ending, each time.
        for (int i = 0; i < 500 && endNow && ProgramRuns(std::stoi(pid)); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(ProgramRuns(std::stoi(pid)), !endNow) << (endNow ? "End now left it running" : "Cancel ended it");
        ::kill(std::stoi(pid), SIGKILL);
    }
    EXPECT_TRUE(UiTestUnansweredDialogs().empty());
}

// The setting's icon file at 64 x 64; without the file the built-in icon.
TEST_F(ModeSilentTest, TheIconIsTheSettingsFileOrTheBuiltInOne)
{
    ASSERT_EQ(RunShell("convert -size 48x40 xc:'#c03020' " + Quote(dir / "mine.png")), 0);
    for (const std::string& file : {dir / "mine.png", dir / "none.png"}) {
        WriteBytes(dir / "settings.ini", "[UPDATER]\r\nICON=" + file + "\r\n");
        CUpdaterSettings::Instance().LoadSettings(dir / "settings.ini");
        ASSERT_EQ(U8(CUpdaterSettings::Instance().GetIcon()), file);
        *tray = TrayRecord();
        Make(u"silent");
        SIZE size{};
        ASSERT_TRUE(GetIconSize(tray->icon, &size)) << file;
        const bool mine = file == dir / "mine.png";
        EXPECT_EQ(size.cx, mine ? 64 : 32) << file;
        EXPECT_EQ(size.cy, mine ? 64 : 32) << file;
    }
}

}  // namespace
