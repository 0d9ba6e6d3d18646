// The application object started headless in the test program: start-up order and its
// results, the silent start and the start sound, the splash and the about box, the opening
// and merging of files, the help browser and the exit program, the update check against a
// local server, the desktop file type, dropped files and the idle work of a running mode.
#include "../../document/tests/DocFixture.h"

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <clocale>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "app/AppResources.h"
#include "app/ShellTypes.h"
#include "app/UsinagesApp.h"
#include "base/process.h"
#include "base/resdata.h"
#include "base/profile.h"
#include "base/timeutil.h"
#include "document/AppState.h"
#include "document/OnLineSupport.h"
#include "frame/FrameCommands.h"
#include "frame/FrameMenus.h"
#include "frame/Graphic.h"
#include "frame/MainFrame.h"
#include "frame/UviewPageEdit.h"
#include "geometry/IntersectArray.h"
#include "geometry/Vector.h"
#include "net/tests/LocalHttpServer.h"
#include "sound/Sound.h"
#include "ui/Menu.h"
#include "ui/SysUi.h"
#include "ui/UiTest.h"

using namespace docfix;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The program's arguments as main() has them.
struct Arguments {
    explicit Arguments(std::vector<std::string> args) : kept(std::move(args))
    {
        kept.insert(kept.begin(), "mivo");
        for (std::string& a : kept)
            argv.push_back(a.data());
        argv.push_back(nullptr);
    }
    int Count() const { return static_cast<int>(kept.size()); }
    std::vector<std::string> kept;
    std::vector<char*> argv;
};

// The application with a record of the commands that reach its main window.
class TestApp : public CUsinagesApp {
public:
    explicit TestApp(Arguments args) : CUsinagesApp(args.Count(), args.argv.data()) {}
    BOOL PreTranslateMessage(MSG* msg) override
    {
        if (msg->message == WM_COMMAND && m_pMainWnd && msg->hwnd == m_pMainWnd->GetSafeHwnd())
            commands.push_back(LOWORD(msg->wParam));
        return CUsinagesApp::PreTranslateMessage(msg);
    }
    std::vector<UINT> commands;
};

int NoTips(int*, int*) { return IDCANCEL; }

// The sound player of the tests: records the calls and their thread, holds until released.
struct RecordingPlayer {
    std::mutex lock;
    std::condition_variable changed;
    int calls = 0;
    size_t bytes = 0;
    std::thread::id thread;
    bool release = true;
    bool playing = false;
    void Install()
    {
        SetSoundPlayer([this](const unsigned char*, size_t size) {
            std::unique_lock<std::mutex> l(lock);
            ++calls;
            bytes = size;
            thread = std::this_thread::get_id();
            playing = true;
            changed.notify_all();
            changed.wait_for(l, 10s, [this] { return release; });
            playing = false;
            return TRUE;
        });
    }
    void Release()
    {
        std::lock_guard<std::mutex> l(lock);
        release = true;
        changed.notify_all();
    }
};

DWORD g_tick = 0;
DWORD TestTick() { return g_tick; }

// A running mode that wants idle time.
class IdleMode : public CObject, public CIdleTool {
public:
    BOOL OnIdle(LONG count) override
    {
        counts.push_back(count);
        return FALSE;
    }
    std::vector<LONG> counts;
};

// An edit page open in the view: it records the keys it is given.
class KeyPage : public CUviewPageEdit {
public:
    void OnViewKeyDown(UINT key, UINT, LPARAM) override { keys.push_back(key); }
    std::vector<UINT> keys;
};

// Processes the interface's events until the condition holds (at most the time).
template <class F>
bool PumpUntil(F done, std::chrono::milliseconds limit = 5000ms)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        UiTestProcessEvents();
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// A program that writes its arguments, one a line, to "<itself>.args" (then waits a while).
// holdSeconds: the program then stays until "<path>.release" exists, that long at most.
void WriteRecordingProgram(const std::string& path, int holdSeconds = 0)
{
    std::ofstream f(path);
    f << "#!/bin/sh\nout=\"$0.args\"\n: > \"$out.tmp\"\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$out.tmp\"; done\n"
      << "mv \"$out.tmp\" \"$out\"\n";
    if (holdSeconds > 0)
        f << "i=0; while [ ! -e \"$0.release\" ] && [ $i -lt " << holdSeconds * 10 << " ]; do sleep 0.1; i=$((i+1)); done\n";
    f.close();
    ::chmod(path.c_str(), 0755);
}

std::vector<std::string> WaitForArgs(const std::string& program)
{
    const std::string out = program + ".args";
    for (int i = 0; i < 500 && !fs::exists(out); ++i)
        std::this_thread::sleep_for(10ms);
    std::vector<std::string> lines;
    std::ifstream f(out);
    for (std::string l; std::getline(f, l);)
        lines.push_back(l);
    return lines;
}

std::string Utf8(const CString& s) { return std::string(Cp1252ToUtf8(s.GetString())); }

class AppTest : public DocTest {
protected:
    void SetUp() override
    {
        DocTest::SetUp();
        UiTestReset();
        home->Set("XDG_DATA_HOME", home->path() + "/share");
        home->Unset("LOCALAPPDATA");
        // The installation's data folder is found at the root of the program's drive (the
        // home folder): its configuration file says GDI and the update option.
        WriteConfig(true);
        CMainFrame::SetTipsDialog(&NoTips);
        player.Install();
    }
    void TearDown() override
    {
        Exit();
        SetSoundPlayer(nullptr);
        mivo_set_tick_hook(nullptr);
        UiTestSetScreenSize(0, 0);
        CMainFrame::SetTipsDialog(nullptr);
        DocTest::TearDown();
    }
    void WriteConfig(bool checkForUpdates)
    {
        std::ofstream f(data + "/conf/Mivo.cfg");
        f << "<Mivo_Configuration_file V=\"1.0\">\n<graphic_library=\"GDI\"/>\n<drawing_units=\"Inch\"/>\n"
          << "<check_for_updates=\""
          << (checkForUpdates ? "Oui" : "Non") << "\"/>\n</Mivo_Configuration_file>\n";
    }
    // Starts the application with the arguments; the events that the start posted are not
    // processed yet.
    TestApp& Start(std::vector<std::string> args = {})
    {
        app = std::make_unique<TestApp>(Arguments(std::move(args)));
        started = app->InitInstance() != FALSE;
        return *app;
    }
    void Exit()
    {
        if (!app)
            return;
        app->ExitInstance();
        app.reset();
        UiTestProcessEvents();
    }
    CUsinagesDoc* CurrentDoc() { return app ? app->GetCurrentDoc() : nullptr; }

    std::unique_ptr<TestApp> app;
    bool started = false;
    RecordingPlayer player;
};

}  // namespace

TEST_F(AppTest, StartUpBindsTheTemplateReadsTheConfigurationAndPostsTheTwoCommands)
{
    EXPECT_EQ(*IntersectionArray(), nullptr);
    // A document on the command line is opened.
    NewDoc();
    Add(*doc, new TestOp(1, -1, 0, "first"));
    const std::string path = Path("flange.usi");
    Save(*doc, "flange.usi");
    doc.reset();

    TestApp& a = Start({path});
    ASSERT_TRUE(started);
    // The geometry core's array, the configuration before the command line.
    EXPECT_NE(*IntersectionArray(), nullptr);
    // The data folder at the root of the program's drive (the file layer's home folder).
    EXPECT_EQ(MivoSettings().systemFilesFolder, "C:\\Mivo_DATAS");
    EXPECT_EQ(MivoSettings().units, 1);
    EXPECT_EQ(a.m_DisplayMode, CConfig::GRAPHIC_GDI);
    // The template's three classes.
    ASSERT_NE(CurrentDoc(), nullptr);
    EXPECT_NE(dynamic_cast<CMainFrame*>(a.m_pMainWnd), nullptr);
    EXPECT_NE(GetActiveGraphic(), nullptr);
    EXPECT_EQ(CurrentDoc()->GetPathName(), CString(path.c_str()));
    EXPECT_EQ(CurrentDoc()->m_Usinages.GetCount(), 2);
    // The build code and the version, the site's address and the tables.
    EXPECT_EQ(a.m_strBuildTag, "BC:231116");
    EXPECT_FLOAT_EQ(a.m_Version, 11.0f);
    EXPECT_EQ(a.m_strSiteAddress, "https://www.tornvale.example");
    EXPECT_NE(a.GetAppCursor(648), nullptr);
    EXPECT_NE(a.GetAppCursor(596), nullptr);
    EXPECT_EQ(a.m_CurrentCursor, a.GetAppCursor(0));
    EXPECT_NE(a.GetAppIcon(654), nullptr);
    int icons = 0;
    for (UINT id : AppIconIds())
        icons += a.GetAppIcon(id) != nullptr;
    EXPECT_EQ(icons + 1, 60);
    EXPECT_NE(a.GetSplash().m_hWnd, nullptr);
    // The two commands reach the main window once the loop runs, in this order.
    auto startCommands = [&] {
        std::vector<UINT> got;
        for (UINT c : a.commands)
            if (c == 29092 || c == 29093)
                got.push_back(c);
        return got;
    };
    EXPECT_TRUE(a.commands.empty());
    ASSERT_TRUE(PumpUntil([&] { return startCommands().size() >= 2; }));
    EXPECT_EQ(startCommands(), (std::vector<UINT>{29092, 29093}));
    // The program folder through the export.
    CString folder;
    Mivo_GetConfDir(folder);
    EXPECT_FALSE(folder.IsEmpty());
    EXPECT_EQ(folder, a.m_strProgramFolder);
    Exit();
    EXPECT_EQ(*IntersectionArray(), nullptr);
}

TEST_F(AppTest, TheNumericLocaleIsCAfterStartAndTheUsersAfterExit)
{
    ScratchHome* h = home.get();
    h->Set("LC_ALL", "fr_FR.UTF-8");
    ASSERT_NE(std::setlocale(LC_ALL, ""), nullptr);
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    Start();
    ASSERT_TRUE(started);
    EXPECT_STREQ(std::localeconv()->decimal_point, ".");
    CUsinagesDoc* d = CurrentDoc();
    ASSERT_NE(d, nullptr);
    Add(*d, new TestOp(1, -1, 1.5, "timed"));
    const std::string text = Save(*d, "timed.usi");
    EXPECT_NE(text.find("time=\"1.5\""), std::string::npos);
    Exit();
    EXPECT_STREQ(std::localeconv()->decimal_point, ",");
    std::setlocale(LC_ALL, "C");
}

TEST_F(AppTest, SilentArgumentsPlayNoSoundAndOthersPlayItOnItsThread)
{
    for (const char* arg : {"/s", "-S", "s", "silent"}) {
        Start({arg});
        ASSERT_TRUE(started) << arg;
        EXPECT_TRUE(app->IsSilentStart()) << arg;
        EXPECT_FALSE(app->GetSoundThread().Started()) << arg;
        Exit();
    }
    // A document whose name begins with "s" starts silent too, and is opened.
    NewDoc();
    Save(*doc, "sample.usi");
    doc.reset();
    const fs::path before = fs::current_path();
    fs::current_path(home->path());
    Start({"sample.usi"});
    fs::current_path(before);
    ASSERT_TRUE(started);
    EXPECT_TRUE(app->IsSilentStart());
    EXPECT_TRUE(CurrentDoc()->GetPathName().Find("sample.usi") >= 0);
    Exit();
    EXPECT_EQ(player.calls, 0);
    EXPECT_TRUE(CUsinagesApp::IsSilentArgument("sample.usi"));
    EXPECT_FALSE(CUsinagesApp::IsSilentArgument("/x"));
    EXPECT_FALSE(CUsinagesApp::IsSilentArgument("flange.usi"));

    // "/x": resource 326 on the sound thread, while the start goes on.
    player.release = false;
    Start({"/x"});
    ASSERT_TRUE(started);
    EXPECT_FALSE(app->IsSilentStart());
    {
        std::unique_lock<std::mutex> l(player.lock);
        ASSERT_TRUE(player.changed.wait_for(l, 5s, [&] { return player.playing; }));
        EXPECT_NE(player.thread, std::this_thread::get_id());
        EXPECT_EQ(player.bytes, FindDataResource("WAVE", IDR_START_SOUND)->size());
    }
    // The interface goes on while the sound plays.
    ASSERT_TRUE(PumpUntil([&] { return app->commands.size() >= 2; }));
    EXPECT_TRUE(player.playing);
    player.Release();
    Exit();
    EXPECT_EQ(player.calls, 1);
}

TEST_F(AppTest, TheSplashClosesAfterItsTimeOrAtTheFirstKey)
{
    UiTestSetScreenSize(1280, 800);
    g_tick = 1000;
    mivo_set_tick_hook(&TestTick);
    Start();
    ASSERT_TRUE(started);
    CSplashWnd& splash = app->GetSplash();
    ASSERT_NE(splash.m_hWnd, nullptr);
    // Mode 1: no OK, the middle of the desktop, the build code, the picture's size.
    EXPECT_EQ(splash.m_Mode, 1);
    EXPECT_FALSE(splash.GetDlgItem(IDOK)->IsWindowVisible());
    CRect r;
    splash.GetWindowRect(&r);
    // (Within the frame that the window system adds once the window is shown.)
    EXPECT_NEAR(r.CenterPoint().x, 640, 3);
    EXPECT_NEAR(r.CenterPoint().y, 400, 3);
    CString code;
    splash.GetDlgItemText(CSplashWnd::IDC_BUILD_CODE, code);
    EXPECT_EQ(code, "BC:231116");
    CRect picture;
    splash.GetDlgItem(CSplashWnd::IDC_PICTURE)->GetWindowRect(&picture);
    EXPECT_EQ(picture.Width(), 400);
    EXPECT_EQ(picture.Height(), 190);
    // The idle passes go on while the time is not over; they end the splash after it.
    g_tick = 1000 + 7000;
    EXPECT_TRUE(app->OnIdle(0));
    EXPECT_NE(splash.m_hWnd, nullptr);
    g_tick = 1000 + 7001;
    app->OnIdle(1);
    EXPECT_EQ(splash.m_hWnd, nullptr);
    EXPECT_FALSE(app->OnIdle(2));
    Exit();

    // A key closes it at once, and the key goes on to the view's open page.
    g_tick = 0;
    Start();
    ASSERT_NE(app->GetSplash().m_hWnd, nullptr);
    KeyPage page;
    CGraphic::SetOpenEditPage(&page);
    UiTestKey(GetActiveGraphic(), 'A');
    CGraphic::SetOpenEditPage(nullptr);
    EXPECT_EQ(app->GetSplash().m_hWnd, nullptr);
    ASSERT_EQ(page.keys.size(), 1u);
    EXPECT_EQ(page.keys[0], static_cast<UINT>('A'));
    Exit();

    // So does a mouse button.
    Start();
    ASSERT_NE(app->GetSplash().m_hWnd, nullptr);
    UiTestMouseClick(GetActiveGraphic(), WM_RBUTTONDOWN, CPoint(20, 20));
    EXPECT_EQ(app->GetSplash().m_hWnd, nullptr);
}

TEST_F(AppTest, TheAboutBoxShowsOkCentredOnItsParentAndOpensTheSupport)
{
    Start();
    ASSERT_TRUE(started);
    CWnd* main = app->m_pMainWnd;
    bool seen = false, support = false;
    UiTestPushDialogStep([&](CDialog& dlg) {
        auto* about = dynamic_cast<CSplashWnd*>(&dlg);
        ASSERT_NE(about, nullptr);
        seen = true;
        EXPECT_EQ(about->m_Mode, 0);
        EXPECT_TRUE(about->GetDlgItem(IDOK)->IsWindowVisible());
        CRect r, p;
        about->GetWindowRect(&r);
        main->GetWindowRect(&p);
        EXPECT_NEAR(r.CenterPoint().x, p.CenterPoint().x, 1);
        EXPECT_NEAR(r.CenterPoint().y, p.CenterPoint().y, 1);
        CString code;
        about->GetDlgItemText(CSplashWnd::IDC_BUILD_CODE, code);
        EXPECT_EQ(code, "BC:231116");
        UiTestClickButton(about, CSplashWnd::IDC_SUPPORT);
        about->EndDialog(IDOK);
    });
    UiTestPushDialogStep([&](CDialog& dlg) {
        support = dynamic_cast<COnLineSupport*>(&dlg) != nullptr;
        dlg.EndDialog(IDCANCEL);
    });
    main->SendMessage(WM_COMMAND, CUsinagesApp::ID_APP_ABOUT, 0);
    EXPECT_TRUE(seen);
    EXPECT_TRUE(support);
}

// The names of the test operations of a document, in list order.
std::vector<std::string> OpNames(CUsinagesDoc& d)
{
    std::vector<std::string> names;
    for (POSITION pos = d.m_Usinages.GetHeadPosition(); pos;)
        if (auto* op = dynamic_cast<TestOp*>(d.m_Usinages.GetNext(pos)))
            names.push_back(op->m_Name.GetString());
    return names;
}

TEST_F(AppTest, OpeningIntoANonEmptyWorkspaceAddsReplacesOrLeavesItAsTheUserAnswers)
{
    const std::string question =
        "Attention l'espace de travail courant n'est pas vide, êtes vous sur de vouloir ajouter le fichier choisi ?";
    // The file chosen.
    NewDoc();
    Add(*doc, new TestOp(1, -1, 0, "added"));
    const std::string other = Path("other.usi");
    Save(*doc, "other.usi");
    doc.reset();

    Start();
    ASSERT_TRUE(started);
    CUsinagesDoc* d = CurrentDoc();
    Add(*d, new TestOp(1, -1, 0, "mine"));
    const std::string mine = Path("mine.usi");
    ASSERT_TRUE(d->OnSaveDocument(mine.c_str()));
    d->SetPathName(mine.c_str(), FALSE);
    d->SetModifiedFlag(FALSE);
    const std::string mineOnDisk = ReadBytes(mine);

    // "Annuler": everything as it was.
    UiTestPushMessageBoxAnswer(IDCANCEL);
    EXPECT_EQ(app->OpenDocumentFile(other.c_str()), d);
    ASSERT_FALSE(UiTestMessageBoxTexts().empty());
    EXPECT_EQ(Utf8(UiTestMessageBoxTexts().back()), question);
    EXPECT_EQ(OpNames(*d), std::vector<std::string>{"mine"});
    EXPECT_EQ(d->GetPathName(), CString(mine.c_str()));
    EXPECT_FALSE(d->IsModified());

    // "Oui": the file added to the work, under the document's name.
    UiTestPushMessageBoxAnswer(IDYES);
    EXPECT_EQ(app->OpenDocumentFile(other.c_str()), d);
    EXPECT_EQ(OpNames(*d), (std::vector<std::string>{"mine", "added"}));
    EXPECT_EQ(d->GetPathName(), CString(mine.c_str()));
    EXPECT_TRUE(d->IsModified());
    ASSERT_FALSE(app->GetRecentFiles().empty());
    EXPECT_EQ(app->GetRecentFiles().front(), CString(mine.c_str()));

    // "Non" on modified work: first the save question, named without the title's modified
    // mark; its "Annuler" keeps everything.
    EXPECT_EQ(d->GetTitle(), CString("mine.usi*"));
    UiTestPushMessageBoxAnswer(IDNO);
    UiTestPushMessageBoxAnswer(IDCANCEL);
    EXPECT_EQ(app->OpenDocumentFile(other.c_str()), d);
    EXPECT_EQ(Utf8(UiTestMessageBoxTexts().back()), "Enregistrer les modifications de mine.usi ?");
    EXPECT_EQ(OpNames(*d), (std::vector<std::string>{"mine", "added"}));
    EXPECT_EQ(d->GetPathName(), CString(mine.c_str()));
    EXPECT_TRUE(d->IsModified());

    // "Non", then not saving: the chosen file in place of the work; the work's file untouched.
    UiTestPushMessageBoxAnswer(IDNO);
    UiTestPushMessageBoxAnswer(IDNO);
    EXPECT_EQ(app->OpenDocumentFile(other.c_str()), d);
    EXPECT_EQ(OpNames(*d), std::vector<std::string>{"added"});
    EXPECT_EQ(d->GetPathName(), CString(other.c_str()));
    EXPECT_FALSE(d->IsModified());
    EXPECT_EQ(app->GetRecentFiles().front(), CString(other.c_str()));
    EXPECT_EQ(ReadBytes(mine), mineOnDisk);

    // "Non" for a file that cannot be read: said so, and the work stays.
    const size_t shown = UiTestMessageBoxTexts().size();
    UiTestPushMessageBoxAnswer(IDNO);
    EXPECT_EQ(app->OpenDocumentFile(Path("missing.usi").c_str()), nullptr);
    ASSERT_EQ(UiTestMessageBoxTexts().size(), shown + 2);
    EXPECT_NE(Utf8(UiTestMessageBoxTexts().back()).find("missing.usi"), std::string::npos);
    EXPECT_EQ(OpNames(*d), std::vector<std::string>{"added"});
    EXPECT_EQ(d->GetPathName(), CString(other.c_str()));

    // "Non" on unmodified work asks nothing more and opens the file.
    UiTestPushMessageBoxAnswer(IDNO);
    EXPECT_EQ(app->OpenDocumentFile(mine.c_str()), d);
    EXPECT_EQ(UiTestMessageBoxTexts().size(), shown + 3);
    EXPECT_EQ(OpNames(*d), std::vector<std::string>{"mine"});
    EXPECT_EQ(d->GetPathName(), CString(mine.c_str()));
}

TEST_F(AppTest, AnImportedDrawingBecomesAMachiningDocumentOfTheSameName)
{
    const std::string dxf = Path("part.dxf");
    WriteBytes(dxf, "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0.0\n20\n0.0\n30\n0.0\n11\n50.0\n21\n20.0\n31\n0.0\n"
                    "0\nENDSEC\n0\nEOF\n");
    Start();
    ASSERT_TRUE(started);
    const size_t boxes = UiTestMessageBoxTexts().size();
    CUsinagesDoc* d = CurrentDoc();
    EXPECT_EQ(app->OpenDocumentFile(dxf.c_str()), d);
    // An empty workspace: nothing asked.
    EXPECT_EQ(UiTestMessageBoxTexts().size(), boxes);
    EXPECT_EQ(d->GetPathName(), CString(Path("part.usi").c_str()));
    // Not saved yet: the recent files list the drawing, which opens again.
    ASSERT_FALSE(app->GetRecentFiles().empty());
    EXPECT_EQ(app->GetRecentFiles().front(), CString(dxf.c_str()));
    ASSERT_NE(d->GetGeomPool(), nullptr);
    EXPECT_FALSE(d->GetGeomPool()->geometry->IsEmpty());
    // A .usi keeps its name.
    Exit();
    NewDoc();
    Save(*doc, "kept.USI");
    doc.reset();
    Start();
    EXPECT_EQ(app->OpenDocumentFile(Path("kept.USI").c_str()), CurrentDoc());
    EXPECT_EQ(CurrentDoc()->GetPathName(), CString(Path("kept.USI").c_str()));
}

// The entries of the "&Fichier" menu as the frame shows them: texts (UTF-8), 0 for a
// separator, and whether each is grayed.
struct MenuEntry {
    UINT id;
    std::string text;
    bool grayed;
};
std::vector<MenuEntry> FileMenu(CWnd* main)
{
    auto* frame = dynamic_cast<CMainFrame*>(main);
    std::vector<MenuEntry> entries;
    if (!frame)
        return entries;
    CMenu* file = FindPopup(frame->GetMainMenu(), "&Fichier");
    if (!file)
        return entries;
    frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(file->GetSafeHmenu()), 0);
    for (int i = 0; i < file->GetMenuItemCount(); ++i) {
        CString text;
        file->GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
        entries.push_back({file->GetMenuItemID(i), Utf8(text),
                           (file->GetMenuState(static_cast<UINT>(i), MF_BYPOSITION) & MF_GRAYED) != 0});
    }
    return entries;
}

TEST_F(AppTest, TheFourRecentFilesStandInTheFileMenuAndOpenTheirDocuments)
{
    // Five documents, each with one operation of its name.
    for (const char* name : {"a.usi", "b.usi", "c.usi", "d.usi", "e.usi"}) {
        NewDoc();
        Add(*doc, new TestOp(1, -1, 0, name));
        Save(*doc, name);
        doc.reset();
    }
    Start();
    ASSERT_TRUE(started);
    // None yet: the placeholder, grayed, before the separator above "&Quitter".
    std::vector<MenuEntry> menu = FileMenu(app->m_pMainWnd);
    auto at = std::find_if(menu.begin(), menu.end(), [](const MenuEntry& e) { return e.id == ID_FILE_MRU_FILE1; });
    ASSERT_NE(at, menu.end());
    EXPECT_EQ(at->text, "Fichier récent");
    EXPECT_TRUE(at->grayed);
    ASSERT_TRUE(at + 2 < menu.end());
    EXPECT_EQ((at + 1)->id, 0u);
    EXPECT_EQ((at + 2)->id, static_cast<UINT>(ID_APP_EXIT));

    // Opened one after the other (each replacing the last: "Non"), with a path written with a
    // backslash among them: the last four, the newest first, every separator a "/".
    for (const char* name : {"a.usi", "b.usi", "c.usi", "d.usi", "e.usi"}) {
        if (CurrentDoc()->m_Usinages.GetCount() > 1)
            UiTestPushMessageBoxAnswer(IDNO);
        std::string path = Path(name);
        if (std::string(name) == "c.usi")
            path.replace(path.rfind('/'), 1, "\\");
        ASSERT_NE(app->OpenDocumentFile(path.c_str()), nullptr) << name;
    }
    menu = FileMenu(app->m_pMainWnd);
    std::vector<std::string> shown;
    for (const MenuEntry& e : menu)
        if (e.id >= ID_FILE_MRU_FILE1 && e.id <= ID_FILE_MRU_LAST) {
            EXPECT_FALSE(e.grayed);
            shown.push_back(e.text);
        }
    EXPECT_EQ(shown, (std::vector<std::string>{"&1 " + Path("e.usi"), "&2 " + Path("d.usi"), "&3 " + Path("c.usi"),
                                               "&4 " + Path("b.usi")}));
    for (const CString& f : app->GetRecentFiles())
        EXPECT_LT(f.Find('\\'), 0) << f.GetString();

    // The third entry opens c.usi (in place of the work: "Non"); it heads the list then.
    UiTestPushMessageBoxAnswer(IDNO);
    app->m_pMainWnd->SendMessage(WM_COMMAND, ID_FILE_MRU_FILE1 + 2, 0);
    EXPECT_EQ(OpNames(*CurrentDoc()), std::vector<std::string>{"c.usi"});
    EXPECT_EQ(CurrentDoc()->GetPathName(), CString(Path("c.usi").c_str()));
    EXPECT_EQ(app->GetRecentFiles().front(), CString(Path("c.usi").c_str()));

    // A recent file gone from the disk: said so, and it leaves the list.
    fs::remove(Path("b.usi"));
    ASSERT_EQ(app->GetRecentFiles().back(), CString(Path("b.usi").c_str()));
    UiTestPushMessageBoxAnswer(IDNO);
    app->m_pMainWnd->SendMessage(WM_COMMAND, ID_FILE_MRU_FILE1 + 3, 0);
    EXPECT_EQ(app->GetRecentFiles().size(), 3u);
    EXPECT_EQ(OpNames(*CurrentDoc()), std::vector<std::string>{"c.usi"});

    // The list outlives the program: the next start shows it again.
    Exit();
    Start();
    shown.clear();
    for (const MenuEntry& e : FileMenu(app->m_pMainWnd))
        if (e.id >= ID_FILE_MRU_FILE1 && e.id <= ID_FILE_MRU_LAST)
            shown.push_back(e.text);
    EXPECT_EQ(shown, (std::vector<std::string>{"&1 " + Path("c.usi"), "&2 " + Path("e.usi"), "&3 " + Path("d.usi")}));
}

TEST_F(AppTest, FilesDroppedOnTheMainWindowOpen)
{
    NewDoc();
    Add(*doc, new TestOp(1, -1, 0, "dropped"));
    Save(*doc, "dropped.usi");
    doc.reset();
    Start();
    ASSERT_TRUE(started);
    ASSERT_TRUE(UiTestDropFiles(app->m_pMainWnd, {Path("dropped.usi").c_str()}));
    UiTestProcessEvents();
    EXPECT_EQ(CurrentDoc()->GetPathName(), CString(Path("dropped.usi").c_str()));
    EXPECT_EQ(CurrentDoc()->m_Usinages.GetCount(), 2);
}

TEST_F(AppTest, HelpAndTheExitProgramAreStartedWithTheirArguments)
{
    const std::string program = home->path() + "/install";
    fs::create_directories(program);
    WriteRecordingProgram(program + "/helpnav");
    MivoSettings().programFolder = program.c_str();
    CUsinagesApp::ShowHelp("topic");
    EXPECT_EQ(WaitForArgs(program + "/helpnav"), std::vector<std::string>{"Help\\FR\\Tornvale\\topic"});
    fs::remove(program + "/helpnav.args");
    CUsinagesApp::ShowHelp("");
    EXPECT_EQ(WaitForArgs(program + "/helpnav"), std::vector<std::string>{"Help\\FR\\Tornvale"});

    // The exit program runs once the application has ended, and is not waited for.
    Start();
    ASSERT_TRUE(started);
    // The program stays until it is let go (two minutes at most): an exit that waited for it
    // would take that long.
    WriteRecordingProgram(program + "/updater", 120);
    app->m_strExitProgram = (program + "/updater").c_str();
    app->m_strExitArguments = "-cvers=11.0.231116";
    const auto t0 = std::chrono::steady_clock::now();
    Exit();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 60s);
    EXPECT_EQ(WaitForArgs(program + "/updater"), std::vector<std::string>{"-cvers=11.0.231116"});
    std::ofstream(program + "/updater.release") << "";
}

TEST_F(AppTest, ConvertUnits)
{
    EXPECT_DOUBLE_EQ(ConvertUnits(1, 0, 2.0), 50.8);
    EXPECT_DOUBLE_EQ(ConvertUnits(0, 1, 25.4), 1.0);
    EXPECT_DOUBLE_EQ(ConvertUnits(0, 0, 3.25), 3.25);
    EXPECT_DOUBLE_EQ(ConvertUnits(1, 1, 3.25), 3.25);
}

TEST_F(AppTest, TheRunningModeHasTheIdleTime)
{
    Start({"/s"});
    ASSERT_TRUE(started);
    auto* mode = new IdleMode;
    CurrentDoc()->SetCurrentTool(mode);
    app->OnIdle(3);
    ASSERT_EQ(mode->counts.size(), 1u);
    EXPECT_EQ(mode->counts[0], 3);
    CurrentDoc()->SetCurrentTool(nullptr);
    delete mode;
}

namespace {

std::string UpdateReply(const std::string& version)
{
    return "<?php\n// the site's versions\ndefine CONSTANT \"%version%\" \"" + version + "\";\n";
}

}  // namespace

TEST_F(AppTest, TheUpdateCheckPostsTheCommandOnlyForANewerProgramWithTheOptionOn)
{
    std::string body = UpdateReply("11.0.241116");
    LocalHttpServer server([&](const std::string&) -> std::optional<std::string> { return LocalHttpServer::Ok(body); });
    SetRegistryKey("KALDO");
    WriteProfileString("Settings", "SiteAddress", (server.Base() + "/").c_str());
    auto run = [&](bool option) {
        WriteConfig(option);
        Start({"/s"});
        EXPECT_TRUE(started);
        EXPECT_EQ(app->m_strSiteAddress, CString(server.Base().c_str()));
        app->GetUpdateCheck().WaitFor(5000);
        PumpUntil([&] { return app->commands.size() >= 3; }, 1000ms);
        std::vector<UINT> got = app->commands;
        Exit();
        return std::find(got.begin(), got.end(), 30747u) != got.end();
    };
    EXPECT_TRUE(run(true));
    EXPECT_FALSE(run(false));
    body = UpdateReply("11.0.231116");
    EXPECT_FALSE(run(true));
    body = UpdateReply("11.5.011015");
    EXPECT_TRUE(run(true));
    body = "no version here\n";
    EXPECT_FALSE(run(true));
    // Five start-up checks, and the two posted commands each ran the shown check.
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 7u);
    EXPECT_EQ(requests[0].rfind("GET /updatefile.php HTTP/1.1\r\n", 0), 0u);
    EXPECT_NE(requests[0].find("\r\nUser-Agent: BRASK - SITE CONNECTION\r\n"), std::string::npos);
    EXPECT_NE(requests[0].find("\r\nAccept: text/*\r\n"), std::string::npos);
}

TEST_F(AppTest, TheUpdateCommandStoresTheUpdaterOnlyWhenInstallerIsPressed)
{
    std::string body = UpdateReply("11.5.010117");
    LocalHttpServer server([&](const std::string&) -> std::optional<std::string> { return LocalHttpServer::Ok(body); });
    SetRegistryKey("KALDO");
    WriteProfileString("Settings", "SiteAddress", server.Base().c_str());
    WriteConfig(false);
    Start({"/s"});
    ASSERT_TRUE(started);
    app->m_strBuildTag = "BC:231116";
    MivoSettings().buildTag = "BC:231116";
    // Closed without "Installer": nothing stored, no exit.
    UiTestPushDialogStep([](CDialog& d) { UiTestClickButton(&d, IDCANCEL); });
    app->m_pMainWnd->SendMessage(WM_COMMAND, CUsinagesApp::ID_CHECK_FOR_UPDATES, 0);
    EXPECT_TRUE(app->m_strExitProgram.IsEmpty());
    // "Installer": the exit is posted, the updater stored with the running version.
    bool enabled = false;
    UiTestPushDialogStep([&](CDialog& d) {
        enabled = d.GetDlgItem(1208)->IsWindowEnabled();
        UiTestClickButton(&d, 1208);
    });
    app->commands.clear();
    app->m_pMainWnd->SendMessage(WM_COMMAND, CUsinagesApp::ID_CHECK_FOR_UPDATES, 0);
    EXPECT_TRUE(enabled);
    EXPECT_EQ(app->m_strExitProgram, app->m_strProgramFolder + "/updater");
    EXPECT_EQ(app->m_strExitArguments, "-cvers=11.0.231116");
    PumpUntil([&] { return !app->commands.empty(); }, 1000ms);
    EXPECT_NE(std::find(app->commands.begin(), app->commands.end(), static_cast<UINT>(ID_APP_EXIT)), app->commands.end());
    app->m_strExitProgram.Empty();
    // The start-up check (which posts nothing with the option off) and the two commands.
    EXPECT_EQ(server.Requests().size(), 3u);
}

TEST_F(AppTest, ASilentSiteBlocksNeitherTheStartNorTheExit)
{
    LocalHttpServer server([](const std::string&) -> std::optional<std::string> { return std::nullopt; });
    SetRegistryKey("KALDO");
    WriteProfileString("Settings", "SiteAddress", server.Base().c_str());
    const auto t0 = std::chrono::steady_clock::now();
    Start({"/s"});
    ASSERT_TRUE(started);
    ASSERT_TRUE(PumpUntil([&] { return app->commands.size() >= 2; }));
    // The server never answers; a start or an exit that waited for it would take the
    // request's 30 s limit.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 15s);
    ASSERT_TRUE(PumpUntil([&] { return !server.Requests().empty(); }));
    const auto t1 = std::chrono::steady_clock::now();
    Exit();
    EXPECT_LT(std::chrono::steady_clock::now() - t1, 15s);
    server.Stop();
    // No server at all: nothing posted.
    Start({"/s"});
    app->GetUpdateCheck().WaitFor(5000);
    PumpUntil([] { return false; }, 200ms);
    EXPECT_EQ(std::count(app->commands.begin(), app->commands.end(), 30747u), 0);
}

TEST_F(AppTest, TheDocumentTypeIsRegisteredForTheDesktop)
{
    Start({"/s"});
    ASSERT_TRUE(started);
    const std::string share = home->path() + "/share";
    const std::string desktop = share + "/applications/mivo.desktop";
    const std::string mime = share + "/mime/packages/mivo.xml";
    ASSERT_TRUE(fs::exists(desktop));
    ASSERT_TRUE(fs::exists(mime));
    EXPECT_TRUE(fs::exists(share + "/icons/hicolor/32x32/mimetypes/application-x-mivo-document.png"));
    const std::string entry = ReadBytes(desktop);
    EXPECT_NE(entry.find("MimeType=application/x-mivo-document;"), std::string::npos);
    EXPECT_NE(entry.find("Exec=\"" + std::string(app->m_strProgramPath.GetString()) + "\" %f"), std::string::npos);
    // The desktop's validators accept both.
    DWORD code = 99;
    ASSERT_TRUE(RunProcess({"desktop-file-validate", desktop.c_str()}, &code));
    EXPECT_EQ(code, 0u);
    const std::string db = home->path() + "/mimedb";
    fs::create_directories(db + "/packages");
    fs::copy_file(mime, db + "/packages/mivo.xml");
    ASSERT_TRUE(RunProcess({"update-mime-database", db.c_str()}, &code));
    EXPECT_EQ(code, 0u);
    const std::string globs = ReadBytes(db + "/globs2");
    EXPECT_NE(globs.find("application/x-mivo-document:*.usi"), std::string::npos);
    // A second start writes nothing again.
    const auto written = fs::last_write_time(desktop);
    Exit();
    std::this_thread::sleep_for(20ms);
    Start({"/s"});
    EXPECT_EQ(fs::last_write_time(desktop), written);
    // A program path with blanks and quotes is one argument of the entry's command.
    const std::string odd = home->path() + "/odd";
    EXPECT_TRUE(RegisterShellFileTypes(odd.c_str(), "/opt/My \"Mivo\" $1/mivo", nullptr));
    EXPECT_NE(ReadBytes(odd + "/applications/mivo.desktop").find("Exec=\"/opt/My \\\\\"Mivo\\\\\" \\\\$1/mivo\" %f"),
              std::string::npos);
    ASSERT_TRUE(RunProcess({"desktop-file-validate", (odd + "/applications/mivo.desktop").c_str()}, &code));
    EXPECT_EQ(code, 0u);
}
