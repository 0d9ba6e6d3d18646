// The wizard's pages in the states a run gives them: the finish page's shortcuts box, the
// welcome title shown again, the install page's Next and Finish, the close-application
// question and its pause.
#include <gtest/gtest.h>

#include "ui/Controls.h"
#include "ui/UiTest.h"
#include "ui/WinApp.h"

#include "DownloadTask.h"
#include "UpdateFile.h"
#include "UpdateFileTestUtil.h"
#include "UpdateProcess.h"
#include "ui/MessageDialogs.h"
#include "ui/ModeFullSheet.h"
#include "ui/UiTexts.h"

#include <chrono>
#include <tuple>
#include <vector>

namespace {

using Post = std::tuple<unsigned, long, long>;
using Clock = std::chrono::steady_clock;

class ModeFullPagesTest : public updater_test::UpdaterFixture {
protected:
    void SetUp() override
    {
        updater_test::UpdaterFixture::SetUp();
        if (IsSkipped())
            return;
        AfxInitUi(0, nullptr);
        UiTestReset();
    }
    std::unique_ptr<CModeFullSheet> Make(int task)
    {
        auto sheet = std::make_unique<CModeFullSheet>(process, task);
        sheet->SetPoster([this](unsigned m, long w, long l) {
            posts.emplace_back(m, w, l);
            postedAt.push_back(Clock::now());
        });
        EXPECT_TRUE(sheet->Create(nullptr, WS_POPUP | WS_CAPTION | WS_VISIBLE));
        UiTestProcessEvents();
        return sheet;
    }
    CUpdateProcess process{[](int) { return std::shared_ptr<CUpdaterTaskThread>(); }};
    std::vector<Post> posts;
    std::vector<Clock::time_point> postedAt;
};

const char kShortcut[] = "<SHORTCUT><TARGETFILE>%app%tool</TARGETFILE><LINKFILE>%menustartcurrentuser%Tool.lnk"
                         "</LINKFILE></SHORTCUT>";

// The shortcuts box: shown only when the description asks the user and has shortcuts; its
// state reaches the create-shortcuts flag on Finish in every case (hidden, it is checked).
TEST_F(ModeFullPagesTest, TheShortcutsBoxShowsOnlyWhenAskedAndIsWrittenOnFinish)
{
    const struct {
        const char* what;
        std::string shortcuts;
        bool shown;
        bool untick;   // the user unticks the box (only when shown)
        bool created;
    } cases[] = {
        {"asked, ticked", std::string("<SHORTCUTS>") + kShortcut + "</SHORTCUTS>", true, false, true},
        {"asked, unticked", std::string("<SHORTCUTS askuser=\"true\">") + kShortcut + "</SHORTCUTS>", true, true, false},
        {"askuser false", std::string("<SHORTCUTS askuser=\"false\">") + kShortcut + "</SHORTCUTS>", false, false, true},
        {"askuser FALSE", std::string("<SHORTCUTS askuser=\"FALSE\">") + kShortcut + "</SHORTCUTS>", false, false, true},
        {"no shortcuts", "<SHORTCUTS></SHORTCUTS>", false, false, true},
        {"no list", "", false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(ParseText(updater_test::Description(c.shortcuts)));
        // A value the Finish must overwrite: the flag is written, not left as it was.
        CUpdateFile::Instance().SetCreateShortcuts(!c.created);
        posts.clear();
        auto sheet = Make(TASK_INSTALL);
        sheet->OnTaskComplete(TASK_INSTALL);
        ASSERT_EQ(sheet->GetActivePage(), &sheet->m_finishPage);
        auto* box = static_cast<CButton*>(sheet->m_finishPage.GetDlgItem(IDC_SHORTCUTS));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->IsWindowVisible() != FALSE, c.shown);
        EXPECT_EQ(box->GetCheck(), BST_CHECKED);
        if (c.untick)
            ASSERT_TRUE(UiTestClickButton(&sheet->m_finishPage, IDC_SHORTCUTS));
        ASSERT_TRUE(UiTestClickButton(sheet.get(), ID_WIZFINISH));
        EXPECT_EQ(CUpdateFile::Instance().IsCreateShortcuts(), c.created);
        ASSERT_EQ(posts.size(), 1u);
        EXPECT_EQ(posts[0], Post(WM_UPDATER_CONTROL, CTRL_FINISH, 0));
    }
}

// The welcome title keeps its own font after another page and the welcome page again.
TEST_F(ModeFullPagesTest, TheWelcomeTitleKeepsItsBoldFontWhenShownAgain)
{
    auto sheet = Make(TASK_INIT);
    const auto titleFont = [&]() {
        LOGFONT lf{};
        CFont* f = sheet->m_welcome.GetDlgItem(IDC_TITLE)->GetFont();
        EXPECT_NE(f, nullptr);
        if (f)
            f->GetLogFont(&lf);
        return lf;
    };
    const LOGFONT first = titleFont();
    EXPECT_STREQ(first.lfFaceName, "Verdana Bold");
    EXPECT_EQ(first.lfWeight, FW_BOLD);
    EXPECT_EQ(first.lfHeight, -19);
    sheet->OnTaskStarted(TASK_CHECKVERSION);
    ASSERT_EQ(sheet->GetActivePage(), &sheet->m_check);
    sheet->OnTaskStarted(TASK_INIT);
    ASSERT_EQ(sheet->GetActivePage(), &sheet->m_welcome);
    const LOGFONT again = titleFont();
    EXPECT_STREQ(again.lfFaceName, "Verdana Bold");
    EXPECT_EQ(again.lfWeight, FW_BOLD);
    EXPECT_EQ(again.lfHeight, -19);
    // The page's explanation is not in the title's font.
    LOGFONT text{};
    if (CFont* f = sheet->m_welcome.GetDlgItem(IDC_EXPLANATION)->GetFont())
        f->GetLogFont(&text);
    EXPECT_STRNE(text.lfFaceName, "Verdana Bold");
}

// On the install page Next and Finish both end the run (CTRL_FINISH), neither asks for the
// next task.
TEST_F(ModeFullPagesTest, NextAndFinishOnTheInstallPageBothFinish)
{
    auto sheet = Make(TASK_INSTALL);
    ASSERT_EQ(sheet->GetActivePage(), &sheet->m_install);
    sheet->SetWizardButtons(PSWIZB_NEXT);
    ASSERT_TRUE(UiTestClickButton(sheet.get(), ID_WIZNEXT));
    sheet->SetWizardButtons(PSWIZB_FINISH);
    ASSERT_TRUE(UiTestClickButton(sheet.get(), ID_WIZFINISH));
    const std::vector<Post> expected = {{WM_UPDATER_CONTROL, CTRL_FINISH, 0}, {WM_UPDATER_CONTROL, CTRL_FINISH, 0}};
    EXPECT_EQ(posts, expected);
    EXPECT_EQ(sheet->GetActivePage(), &sheet->m_install);   // the controller ends the wizard
    // The download page's Next, for contrast, asks for the next task.
    posts.clear();
    sheet->OnTaskStarted(TASK_DOWNLOAD);
    sheet->SetWizardButtons(PSWIZB_NEXT);
    ASSERT_TRUE(UiTestClickButton(sheet.get(), ID_WIZNEXT));
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0], Post(WM_UPDATER_CONTROL, CTRL_NEXTTASK, 0));
}

// The close-application question: Yes answers 0 after a pause of 200 ms; Escape, the close
// button and No answer 1 (the application stays) at once.
TEST_F(ModeFullPagesTest, TheCloseApplicationQuestionWaitsAfterYesAndBacksOutOtherwise)
{
    auto sheet = Make(TASK_INSTALL);
    struct Case {
        const char* what;
        std::function<void(CDialog&)> end;
        long answer;
        bool paused;
    } cases[] = {
        {"Yes", [](CDialog& d) { UiTestClickButton(&d, IDC_MSG_BUTTON1); }, 0, true},
        {"No", [](CDialog& d) { UiTestClickButton(&d, IDC_MSG_BUTTON2); }, 1, false},
        {"Escape", [](CDialog& d) { UiTestPressKey(&d, VK_ESCAPE); }, 1, false},
        {"close button", [](CDialog& d) { d.SendMessage(WM_CLOSE); }, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        posts.clear();
        postedAt.clear();
        CString text;
        Clock::time_point closed;
        UiTestPushDialogStep([&](CDialog& d) {
            d.GetDlgItem(IDC_MSG_TEXT)->GetWindowText(text);
            closed = Clock::now();
            c.end(d);
        });
        sheet->OnUpdaterQuestion(QUESTION_CLOSEAPPLICATION, u"Mivo");
        ASSERT_EQ(posts.size(), 1u);
        EXPECT_EQ(posts[0], Post(WM_UPDATER_ANSWER, QUESTION_CLOSEAPPLICATION, c.answer));
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(postedAt[0] - closed).count();
        if (c.paused)
            EXPECT_GE(waited, 200);
        else
            EXPECT_LT(waited, 150);
        EXPECT_EQ(FromWin(text), FillText(UiString(IDS_CONFIRMATION_CLOSEAPPLICATION_EXPLANATION),
                                          {u"Mivo", CUpdaterSettings::Instance().GetAppName(), u"Mivo"}));
    }
    EXPECT_TRUE(UiTestUnansweredDialogs().empty());
}

}  // namespace
