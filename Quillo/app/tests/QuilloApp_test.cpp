// The program headless: the application started as the real program starts (a test profile
// and data folder), then its document commands, the returns to Mivo, the frame's bars, panes,
// menus and placement, and the help commands with a stand-in opener.
#include "QuilloTestKit.h"
#include "SlotSketch.h"

#include "Quillo/app/DocumentPreview.h"
#include "Quillo/app/MainFrame.h"
#include "Quillo/app/QuilloApp.h"
#include "Quillo/solve.h"
#include "Quillo/constraint.h"
#include "Quillo/app/QuilloDoc.h"
#include "Quillo/app/QuilloView.h"
#include "Quillo/app/ReturnToMivo.h"
#include "Quillo/app/status_texts.h"
#include "Quillo/app/tools.h"
#include "Quillo/QuilloDoc_Serial.h"
#include "Quillo/undoredo.h"
#include "Quillo/cipher.h"
#include "Quillo/undoredo.h"

#include "base/profile.h"
#include "base/strtable.h"
#include "controls/PropertyList.h"
#include "ui/Menu.h"
#include "ui/Resources.h"
#include "ui/ToolBar.h"
#include "ui/UiTest.h"

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

// The platform's end of a quit that the frame's close posted (its message loop clears it when
// the program's loop runs; here no loop runs).
void UiClearQuit();

namespace {

// True for a folder as well as a file; a path that cannot be reached counts as absent.
bool Exists(const std::string& path)
{
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0;
}

// The slot written by the model library into a file.
void WriteSlot(const std::string& path)
{
    TestSketch scratch;
    BuildSlotSketch();
    SketchSolve();
    // A failed ASSERT returns from this helper only: the calling test is marked as failed but runs
    // on.
    ASSERT_TRUE(SketchWriteFile(path.c_str(), true, kSketchPassPhrase));
}

// The model's own scratch sketch took the message boxes' hook: the tests' again.
void WriteSlotFile(const std::string& path)
{
    WriteSlot(path);
    UiTestReset();
}

// The solver's list through the window's host.
void SketchWindowHostAdd(CInconsistentDlg&, const char* text, uint32_t id)
{
    // The window argument is not used: the host finds the frame through the application's main
    // window, the way it does for the solver.
    SketcherWindowHost().InconsistentListAdd(text, id);
}

// Gives each test a folder tree of its own and an environment that points the program there. SetUp
// prepares files and variables but starts nothing, so a test can still place sketches before it
// calls Start. Start builds the application, Stop takes it down, and a test may repeat the pair to
// check what survives a restart. TearDown stops the application if the test has not done so. Paths
// are made from root, the whole tree, and data, the program's data folder inside it.
struct AppTest : ::testing::Test {
    std::string root, data, saved[4];
    std::unique_ptr<CQuilloApp> app;
    void SetUp() override
    {
        UiTestReset();
        // Trailing slashes go, because the tests compare whole paths as strings: /tmp/ must give
        // /tmp/quillo_app_12 and not /tmp//quillo_app_12.
        std::string tmp = testing::TempDir();
        while (!tmp.empty() && tmp.back() == '/')
            tmp.pop_back();
        // The process id keeps test processes that run at the same time apart. Tests within one
        // process follow each other and use the same folder, which is why it is removed before it
        // is made.
        root = tmp + "/quillo_app_" + std::to_string(getpid());
        data = root + "/d";
        ASSERT_EQ(std::system(("rm -rf " + root + " && mkdir -p " + data + "/data " + data + "/conf " + data +
                               "/temp " + root + "/home/mivo/registry " + root + "/bin")
                                  .c_str()),
                  0);
        // A variable that is not set is remembered as an empty text and comes back as one. For the
        // two XDG variables an empty value means the same as none.
        const char* names[4] = {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "PATH", "HOME"};
        for (int i = 0; i < 4; ++i)
            saved[i] = std::getenv(names[i]) ? std::getenv(names[i]) : "";
        setenv("XDG_CONFIG_HOME", (root + "/home").c_str(), 1);
        setenv("XDG_DATA_HOME", (root + "/share").c_str(), 1);
        setenv("PATH", (root + "/bin:" + saved[2]).c_str(), 1);
        // The profile entry that leads the program to the test's data folder; the paths expected
        // in the tests, such as data/new.qilo below it, follow from this line.
        WriteAll(root + "/home/mivo/registry/software.kaldo.reg", "[Software\\KALDO]\nDirData=sz:" + data + "\n");
        // Stand-ins of the desktop's opener and mail program: they log their arguments.
        for (const char* tool : {"xdg-open", "xdg-email"}) {
            const std::string p = root + "/bin/" + tool;
            // The script writes every argument on a line of its own and appends to the log.
            // Because of the quoted "$@" an argument with blanks stays one line, so the number of
            // lines is the number of arguments.
            WriteAll(p, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" + root + "/" + tool + ".log'\n");
            ::chmod(p.c_str(), 0755);
        }
    }
    void TearDown() override
    {
        // Stopping comes first: whatever the closing application still reads or writes must go to
        // the test's folders, so the environment is put back and the tree removed only afterwards.
        Stop();
        const char* names[4] = {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "PATH", "HOME"};
        for (int i = 0; i < 4; ++i)
            setenv(names[i], saved[i].c_str(), 1);
        std::system(("rm -rf " + root).c_str());
    }
    void Start(std::vector<std::string> args = {})
    {
        // The pointers lead into args, a copy that belongs to this call, so they and the array
        // itself are valid only until Start returns. The program name is a static array because
        // argv needs writable characters and a string literal has none.
        std::vector<char*> argv;
        static char program[] = "quillo";
        argv.push_back(program);
        for (std::string& a : args)
            argv.push_back(a.data());
        app = std::make_unique<CQuilloApp>(static_cast<int>(argv.size()), argv.data());
        ASSERT_TRUE(app->InitInstance());
        UiTestProcessEvents();
    }
    void Stop()
    {
        // May be called at any time and more than once. A test may already have closed the frame
        // by a command, so the window is destroyed only if it still has a handle. Events are
        // processed while the application still exists, because messages may refer to it, and the
        // quit is cleared last so that it does not reach the next Start.
        if (!app)
            return;
        if (app->m_pMainWnd && app->m_pMainWnd->m_hWnd)
            app->m_pMainWnd->DestroyWindow();
        app->CloseSplash();
        UiTestProcessEvents();
        app.reset();
        UiClearQuit();
    }
    // Needs a started application. The result is null once the main window is gone, so tests that
    // close the frame check the pointer before its handle.
    CMainFrame* Frame() const { return dynamic_cast<CMainFrame*>(app->m_pMainWnd); }
    CQuilloDoc* Doc() const { return app->m_pDocument; }
    // Sends the command as a menu would. SendMessage returns after the handler has run, and the
    // events are then processed so that posted work is done before the test looks at the result.
    // Answers to message boxes and dialogs must be queued before this call.
    void Command(UINT id)
    {
        Frame()->SendMessage(WM_COMMAND, id);
        UiTestProcessEvents();
    }
    // A change committed as the tools commit one.
    void Edit()
    {
        // The state is remembered before the change and committed after it; the other way round
        // the step would not hold the state to go back to. Each call adds one point entity, which
        // the tests count to see which sketch they have.
        UndoRememberOnce();
        SketchNewEntity(ENTITY_POINT);
        UndoCommit();
    }
    std::vector<std::string> Log(const char* tool)
    {
        std::vector<std::string> out;
        // The tools run as processes of their own, so the log may still be short or missing when
        // this is called; tests repeat the call until the lines they expect have arrived.
        std::istringstream s(ReadAll(root + "/" + tool + ".log"));
        for (std::string line; std::getline(s, line);)
            out.push_back(line);
        return out;
    }
};

TEST_F(AppTest, WithoutArgumentANewSketchInTheDataFolderAndTheLongSplash)
{
    Start();
    // The long splash belongs to a start without an argument; the next test expects 50 for each
    // start with one.
    EXPECT_EQ(app->m_splashTime, 7000u);
    EXPECT_NE(app->m_splash.m_hWnd, nullptr);
    EXPECT_EQ(std::string(Doc()->GetPathName().GetString()), data + "/data/new.qilo");
    EXPECT_EQ(std::string(Doc()->sketchFolder.GetString()), data + "/data");
    EXPECT_EQ(app->m_strArgument, "");
    // The document type of sketches registered in the data home.
    EXPECT_NE(ReadAll(root + "/share/applications/quillo.desktop").find("MimeType=application/x-quillo-sketch;"),
              std::string::npos);
    EXPECT_NE(ReadAll(root + "/share/mime/packages/quillo-document.xml").find("Quillo.Document"), std::string::npos);
}

TEST_F(AppTest, StartArgumentsFolderSketchAndNameWithoutExtension)
{
    const std::string slot = data + "/data/slot.qilo";
    WriteSlotFile(slot);
    struct Case {
        std::string arg;
        std::string document;
        int entities;
    };
    // In order: a folder, given as its path with a dot at the end; an existing sketch, which opens
    // with the slot's four entities; and a name without extension, which is not opened and leaves
    // the new sketch of the data folder.
    const Case cases[] = {
        {data + "/temp/.", data + "/data/new.qilo", 0},
        {slot, slot, 4},
        {data + "/data/sketch", data + "/data/new.qilo", 0},
    };
    for (const Case& c : cases) {
        Start({c.arg});
        EXPECT_EQ(app->m_splashTime, 50u);
        EXPECT_EQ(std::string(app->m_strArgument.GetString()), c.arg);
        EXPECT_EQ(std::string(Doc()->GetPathName().GetString()), c.document);
        EXPECT_EQ(SK->entityCount, c.entities);
        // Each case needs a fresh application, as the argument is read only at the start.
        Stop();
    }
    // Only the dot is taken off; the slash stays, so a file name can be added directly.
    EXPECT_EQ(ExchangeFolder((data + "/temp/.").c_str()), (data + "/temp/").c_str());
}

TEST_F(AppTest, ADamagedSketchOnTheCommandLineLeavesTheEmptySketchAfterItsMessage)
{
    const char bad[] = "<PREVIEW_DATA version=\"1.0\">\n\x05\x00\x00\x00\x00\x00\x00\x00abcde\nnot a record\n";
    // The text contains zero bytes, so its length comes from the array, less the closing zero. A
    // string built from the pointer alone would end at the first zero byte.
    WriteAll(data + "/data/bad.qilo", std::string(bad, sizeof bad - 1));
    Start({data + "/data/bad.qilo"});
    // The message must name the file, and the program must be usable afterwards: an empty sketch
    // in a frame that exists.
    ASSERT_FALSE(UiTestMessageBoxTexts().empty());
    EXPECT_NE(std::string(UiTestMessageBoxTexts().back().GetString()).find("bad.qilo"), std::string::npos);
    EXPECT_EQ(SK->entityCount, 0);
    EXPECT_NE(Frame(), nullptr);
}

TEST_F(AppTest, NewAfterAnOpenNamesTheSketchInItsFolderAndAModifiedSketchIsOfferedForSaving)
{
    const std::string dir = root + "/sketches";
    ::mkdir(dir.c_str(), 0700);
    WriteSlotFile(dir + "/a.qilo");
    Start();
    app->OpenDocumentFile((dir + "/a.qilo").c_str());
    EXPECT_EQ(SK->entityCount, 4);
    EXPECT_FALSE(Doc()->IsModified());
    EXPECT_EQ(sketchChangedSinceLoad, 0);
    // New puts its sketch into sketchFolder, so this line is what makes dir/new.qilo the expected
    // path below.
    Doc()->sketchFolder = PathFolder((dir + "/a.qilo").c_str());
    Edit();
    EXPECT_TRUE(Doc()->IsModified());
    EXPECT_EQ(sketchChangedSinceLoad, 1);
    // New asks about the modified sketch; No discards it.
    UiTestPushMessageBoxAnswer(IDNO);
    Command(ID_FILE_NEW);
    // Exactly one question: the count shows that New asked once and that nothing else, such as the
    // opening before it, put up a box.
    EXPECT_EQ(UiTestMessageBoxTexts().size(), 1u);
    EXPECT_EQ(std::string(Doc()->GetPathName().GetString()), dir + "/new.qilo");
    EXPECT_EQ(SK->entityCount, 0);
    // Save of the new sketch: its file does not exist, so the save dialog, starting there.
    UiTestPushFileDialogAnswer("", FALSE);
    Command(ID_FILE_SAVE);
    // The dialog was answered with a cancel, so nothing has been written and the path is
    // unchanged. The count of dialogs is compared again after the next Save, where it must still
    // be 1.
    ASSERT_EQ(UiTestFileDialogs().size(), 1u);
    EXPECT_EQ(std::string(UiTestFileDialogs()[0].fileName.GetString()), dir + "/new.qilo");
    // Once the file exists, Save writes it without a dialog.
    WriteAll(dir + "/new.qilo", "old");
    Command(ID_FILE_SAVE);
    EXPECT_EQ(UiTestFileDialogs().size(), 1u);
    // The first 13 characters are the start of the preview block, which proves that the old
    // content was replaced by a sketch.
    EXPECT_EQ(ReadAll(dir + "/new.qilo").compare(0, 13, "<PREVIEW_DATA"), 0);
    // A modified sketch and a file to open (a recent file, a dropped file): Cancel keeps it.
    Edit();
    // The new sketch was empty, so this edit leaves one entity. That makes the outcomes distinct:
    // 1 if the sketch is kept, 4 if the file was opened.
    UiTestPushMessageBoxAnswer(IDCANCEL);
    app->OpenDocumentFile((dir + "/a.qilo").c_str());
    EXPECT_EQ(SK->entityCount, 1);
    EXPECT_TRUE(Doc()->IsModified());
    UiTestPushMessageBoxAnswer(IDNO);
    app->OpenDocumentFile((dir + "/a.qilo").c_str());
    EXPECT_EQ(SK->entityCount, 4);
}

TEST_F(AppTest, ARecentFileOpensThroughTheApplicationAndAsksAboutAModifiedSketch)
{
    const std::string a = data + "/data/a.qilo";
    WriteSlotFile(a);
    Start();
    app->AddToRecentFileList(a.c_str());
    Edit();
    // The same menu entry is used twice, first cancelled and then confirmed. The call returns true
    // in both cases: it says that the command was handled, not that a file was opened.
    UiTestPushMessageBoxAnswer(IDCANCEL);
    EXPECT_TRUE(app->OnOpenRecentFile(ID_FILE_MRU_FILE1));
    EXPECT_EQ(UiTestMessageBoxTexts().size(), 1u);
    EXPECT_EQ(SK->entityCount, 1) << "Cancel keeps the sketch";
    UiTestPushMessageBoxAnswer(IDNO);
    EXPECT_TRUE(app->OnOpenRecentFile(ID_FILE_MRU_FILE1));
    EXPECT_EQ(SK->entityCount, 4);
    EXPECT_EQ(std::string(Doc()->GetPathName().GetString()), a);
}

TEST_F(AppTest, ADroppedSketchOpensAndADamagedOneLeavesTheCurrentSketch)
{
    const std::string a = data + "/data/a.qilo", bad = data + "/data/bad.qilo";
    WriteSlotFile(a);
    WriteAll(bad, "<PREVIEW_DATA version=\"1.0\">\nnot a sketch\n");
    Start();
    // The events are processed after each drop so that the opening is finished before the sketch
    // is examined.
    ASSERT_TRUE(UiTestDropFiles(Frame(), {CString(a.c_str())}));
    UiTestProcessEvents();
    EXPECT_EQ(SK->entityCount, 4);
    EXPECT_EQ(std::string(Doc()->GetPathName().GetString()), a);
    ASSERT_TRUE(UiTestDropFiles(Frame(), {CString(bad.c_str())}));
    UiTestProcessEvents();
    EXPECT_FALSE(UiTestMessageBoxTexts().empty()) << "the damaged file's message";
    // A damaged file that is dropped must not cost the user the open sketch: its four entities are
    // still there. This differs from a damaged file on the command line, where there is no earlier
    // sketch to keep and the count is 0.
    EXPECT_EQ(SK->entityCount, 4) << "the current sketch is kept";
}

TEST_F(AppTest, TheSettingsRedBottomColourPaintsTheViewsBottomRow)
{
    Start();
    // The step is queued first and runs when the command opens the modal dialog. It edits the
    // row's text as a user would, so the colour also passes through the parsing of the RGB form.
    UiTestPushDialogStep([](CDialog& d) {
        auto& dlg = static_cast<CSketcherConfig&>(d);
        dlg.GetPropertyList()->Row(2)->value = "RGB(255,0,0)";
        dlg.OnOK();
    });
    Command(ID_SETTINGS);
    EXPECT_EQ(app->m_config.bkg_color_2, RGB(255, 0, 0));
    CQuilloView* view = ActiveSketchView();
    ASSERT_NE(view, nullptr);
    // The surface must have the size of the view's client area, because the gradient is spread
    // over that height and its last row is the one tested.
    Surface s(viewClientWidth, viewClientHeight);
    view->OnDraw(&s.dc);
    // The gradient's last row is the bottom colour (within the gradient's one step).
    const COLORREF bottom = s.At(s.w - 3, s.h - 1), top = s.At(s.w - 3, 0);
    // The limits leave room for the rounding of the gradient. The bottom must be almost pure red;
    // the top keeps its blue, which shows that only one of the two colours was changed.
    EXPECT_GE(GetRValue(bottom), 250);
    EXPECT_LE(GetGValue(bottom) + GetBValue(bottom), 4);
    EXPECT_LE(GetRValue(top), 4);
    EXPECT_GE(GetBValue(top), 60);
    EXPECT_NE(ReadAll(data + "/conf/Quillo.cfg").find("<bkg_color_2=\"RGB(255,0,0)\"/>\r\n"), std::string::npos);
}

TEST_F(AppTest, TheOpenAndSaveDialogsTheirFiltersAndACancelledOpen)
{
    Start();
    const CString folder = Doc()->sketchFolder;
    CString filter;
    // The lambda only copies the filter out; the comparison waits until the dialog is closed.
    // Ending with IDCANCEL makes this a cancelled opening, after which the sketch folder must be
    // the same as before.
    UiTestPushDialogStep([&](CDialog& d) {
        auto& dlg = static_cast<CQuilloOpenDialog&>(d);
        filter = dlg.m_strFilter;
        const CRect cancel = dlg.CancelButtonRect();
        EXPECT_EQ(dlg.PreviewRect().Width(), 257);
        EXPECT_EQ(dlg.PreviewRect().Height(), 257);
        EXPECT_EQ(dlg.PreviewRect().left, cancel.right + 10);
        dlg.EndDialog(IDCANCEL);
    });
    Command(ID_FILE_OPEN);
    EXPECT_EQ(std::string(filter.GetString()), "Ficher Quillo (*.QILO)|*.qilo|Tous les fichiers (*.*)|*.*||");
    EXPECT_EQ(Doc()->sketchFolder, folder);
    // Save as into a folder that cannot be written: the message, and the file there whole.
    const std::string locked = root + "/locked";
    ::mkdir(locked.c_str(), 0700);
    // Written while the folder still allows it. Mode 0500 then forbids new entries in the folder
    // but not writing into this file, so the text survives only if the sketch is first written
    // under another name in the same folder.
    WriteAll(locked + "/x.qilo", "earlier sketch");
    ::chmod(locked.c_str(), 0500);
    UiTestPushFileDialogAnswer((locked + "/x.qilo").c_str(), TRUE);
    Command(ID_FILE_SAVE_AS);
    ::chmod(locked.c_str(), 0700);
    // The folder is opened again before the checks, so that the file can be read and the tree
    // removed whatever they give.
    ASSERT_FALSE(UiTestFileDialogs().empty());
    EXPECT_EQ(std::string(UiTestFileDialogs().back().filter.GetString()),
              "Fichers Quillo (*.QILO)|*.qilo|Tous les fichiers (*.*)|*.*||");
    // A folder that does not exist: the message too.
    UiTestPushFileDialogAnswer((root + "/missing/y.qilo").c_str(), TRUE);
    Command(ID_FILE_SAVE_AS);
    ASSERT_FALSE(UiTestMessageBoxTexts().empty());
    EXPECT_EQ(UiTestMessageBoxTexts().back(), "Erreur durant la sauvegarde (Disque plein ?)");
    EXPECT_FALSE(Exists(root + "/missing/y.qilo"));
    // Root is not bound by permission bits, so for root the save into the locked folder may
    // succeed and these checks are left out.
    if (::geteuid() != 0) {
        ASSERT_FALSE(UiTestMessageBoxTexts().empty());
        EXPECT_EQ(UiTestMessageBoxTexts().back(), "Erreur durant la sauvegarde (Disque plein ?)");
        EXPECT_EQ(ReadAll(locked + "/x.qilo"), "earlier sketch");
    }
}

TEST_F(AppTest, SaveAndReturnWritesBothFilesKeepsTheDocumentsPathAndCloses)
{
    const std::string qilo = data + "/temp/exchange.qilo";
    WriteSlotFile(qilo);
    Start({qilo});
    // A path outside the exchange folder: the files must go to the folder of the start argument,
    // and the document must keep this path after the command.
    Doc()->SetPathName("/elsewhere/mine.qilo", FALSE);
    // Taken before the command, from the sketch as it was loaded, to be compared with the file
    // that the command writes.
    const std::string expected = ExchangeUsiText();
    Command(ID_SAVE_AND_RETURN);
    EXPECT_EQ(ReadAll(qilo).compare(0, 13, "<PREVIEW_DATA"), 0);
    const std::string usi = ReadAll(data + "/temp/exchange.usi");
    EXPECT_EQ(usi, expected);
    EXPECT_NE(usi.find("ARC DEFINITION"), std::string::npos);
    EXPECT_EQ(Doc()->GetPathName(), "/elsewhere/mine.qilo");
    // A null frame and a frame without a handle both count as closed.
    EXPECT_FALSE(Frame() && Frame()->m_hWnd) << "the frame closed";
}

TEST_F(AppTest, ASaveAndReturnThatCannotWriteLeavesTheSketcherOpen)
{
    // The folder of the argument does not exist, so neither file can be written. The edit gives
    // the sketch something to lose, and the checks show that it is still there in an open frame.
    Start({data + "/missing/."});
    Edit();
    Command(ID_SAVE_AND_RETURN);
    ASSERT_NE(Frame(), nullptr);
    EXPECT_TRUE(Frame()->m_hWnd != nullptr) << "still open";
    EXPECT_FALSE(UiTestMessageBoxTexts().empty());
    EXPECT_EQ(SK->entityCount, 1);
    EXPECT_FALSE(Exists(data + "/missing/exchange.usi"));
}

TEST_F(AppTest, ReturnWithoutSavingAsksOnlyAfterACommittedEdit)
{
    const std::string qilo = data + "/temp/exchange.qilo";
    WriteSlotFile(qilo);
    Start({qilo});
    Edit();
    UiTestPushMessageBoxAnswer(IDNO);
    Command(ID_RETURN_WITHOUT_SAVING);
    // The test name's condition is seen here: an edit was committed, so the question comes. The
    // answer No leaves both the frame and the exchange file in place.
    ASSERT_EQ(UiTestMessageBoxTexts().size(), 1u);
    EXPECT_EQ(UiTestMessageBoxTexts()[0], "Etes vous sur de vouloir quitter sans sauvegarder ?");
    EXPECT_TRUE(Frame()->m_hWnd != nullptr);
    EXPECT_TRUE(Exists(qilo));
    UiTestPushMessageBoxAnswer(IDYES);
    Command(ID_RETURN_WITHOUT_SAVING);
    // The sketch is still modified when the frame closes, and closing such a frame normally asks
    // as well. The count of 2 shows that the answer given to the command also covers the close.
    EXPECT_EQ(UiTestMessageBoxTexts().size(), 2u) << "no second question at the close";
    // Returning without saving removes the exchange sketch, which tells it apart from a return
    // that saves.
    EXPECT_FALSE(Exists(qilo));
    EXPECT_FALSE(Frame() && Frame()->m_hWnd);
}

// Every button of the three bars a picture of its own (no lettered tile) with its tip under the
// mouse; the buttons of the geometry bar's flyouts their pictures and tips too.
TEST_F(AppTest, EveryToolbarButtonHasItsPictureAndTip)
{
    Start();
    CMainFrame* f = Frame();
    std::vector<UiTestToolBarButton> all;
    for (CToolBar* bar : {static_cast<CToolBar*>(&f->mainToolBar), static_cast<CToolBar*>(&f->displayToolBar),
                          static_cast<CToolBar*>(&f->geomToolBar)})
        for (UiTestToolBarButton& b : UiTestToolBarButtons(*bar))
            all.push_back(std::move(b));
    EXPECT_EQ(all.size(), 6u + 5u + 11u);
    for (size_t i = 0; i < all.size(); ++i) {
        const UiTestToolBarButton& b = all[i];
        SCOPED_TRACE(testing::Message() << "command " << b.id);
        EXPECT_TRUE(HasToolbarPicture(b.id));
        // A tile with letters needs few colours, so more than four distinct ones indicate a real
        // picture.
        EXPECT_GT(std::set<COLORREF>(b.picture.begin(), b.picture.end()).size(), 4u);
        // Each button is compared with those before it, which covers every pair once.
        for (size_t j = 0; j < i; ++j)
            EXPECT_NE(b.picture, all[j].picture) << "same picture as " << all[j].id;
        const CString prompt = LoadString(b.id);
        EXPECT_FALSE(b.tip.IsEmpty());
        // The string of a command holds the prompt for the status bar, a line break and then the
        // tip: "Opens a file\nOpen" gives the tip Open. Without a break Find returns -1 and the
        // whole text is expected.
        EXPECT_EQ(b.tip, prompt.Mid(prompt.Find('\n') + 1));
    }
    int flyoutButtons = 0;
    // Each of these commands stands for a button with a flyout. The second value of the pair found
    // is the id of the toolbar resource whose commands fill that flyout.
    for (UINT command : {30100u, 30101u, 30139u, 30165u, 30108u, 30177u, 30130u, 30160u}) {
        const std::pair<UINT, UINT>* palette = CFlatToolBar::FindPalette(command);
        ASSERT_NE(palette, nullptr) << command;
        const ToolBarResource* res = FindToolBarResource(palette->second);
        ASSERT_NE(res, nullptr) << palette->second;
        for (UINT id : res->commands) {
            SCOPED_TRACE(testing::Message() << "flyout command " << id);
            ++flyoutButtons;
            EXPECT_TRUE(HasToolbarPicture(id));
            const CString prompt = LoadString(id);
            EXPECT_GT(prompt.Find('\n'), 0);
        }
    }
    // The sum is 27. It catches a button added to or lost from a flyout, which the checks inside
    // the loop would not notice.
    EXPECT_EQ(flyoutButtons, 2 + 2 + 3 + 5 + 2 + 2 + 2 + 9);
}

TEST_F(AppTest, TheBarsPanesAndMenus)
{
    Start();
    CMainFrame* f = Frame();
    // Eight items: new, open, save, separator, undo, redo, separator, print.
    const UINT expected[8] = {57600, 57601, 57603, 0, 57643, 57644, 0, 57607};
    // A separator has the id 0. The count is asserted first, because the loop after it reads all
    // eight positions.
    ASSERT_EQ(f->mainToolBar.GetCount(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(f->mainToolBar.GetItemID(i), expected[i]) << i;
    EXPECT_EQ(f->GetDockSide(&f->displayToolBar), static_cast<UINT>(AFX_IDW_DOCKBAR_TOP));
    EXPECT_EQ(f->GetDockSide(&f->geomToolBar), static_cast<UINT>(AFX_IDW_DOCKBAR_RIGHT));
    CRect a, b;
    f->mainToolBar.GetWindowRect(&a);
    f->displayToolBar.GetWindowRect(&b);
    EXPECT_EQ(a.top, b.top) << "one row";
    EXPECT_GE(b.left, a.right) << "right of the main bar";
    for (UINT command : {30100u, 30101u, 30139u, 30165u, 30108u, 30177u, 30130u, 30160u})
        EXPECT_NE(CFlatToolBar::FindPalette(command), nullptr) << command;
    // Pane 2 as wide as its sample text in the bar's font; pane 1 at least as wide as its sample
    // and as every state the solver writes there, each shown whole.
    CDC* dc = f->statusBar.GetDC();
    // Widths are measured in the bar's own font. The old font must be selected back before the DC
    // is released.
    CFont* old = dc->SelectObject(f->statusBar.GetFont());
    const int w1 = dc->GetTextExtent(CString(Utf8ToCp1252("Contrainte(s) inconsistante(s)").c_str())).cx;
    const int w2 = dc->GetTextExtent(CString("(+0000.00 +0000.00")).cx;
    std::vector<int> states;
    for (const char* state : {kStatusInconsistent, kStatusWellConstrained, kStatusUnderConstrained, kStatusImpossible,
                              kStatusTooLarge, " Pas encore r\xe9solu."})
        states.push_back(dc->GetTextExtent(state).cx);
    dc->SelectObject(old);
    f->statusBar.ReleaseDC(dc);
    UINT id, style;
    int width;
    f->statusBar.GetPaneInfo(1, id, style, width);
    EXPECT_GE(width, w1);
    // Strictly greater, so that the longest state leaves some room in the pane; equality is enough
    // only for the sample text.
    for (int w : states)
        EXPECT_GT(width, w);
    f->statusBar.GetPaneInfo(2, id, style, width);
    EXPECT_EQ(width, w2);
    // The pane holds text of code page 1252 while this source is UTF-8, so it is converted before
    // it is compared. The menu texts with accents below need the same.
    EXPECT_EQ(Cp1252ToUtf8(f->statusBar.GetPaneText(0).GetString()), "Prêt. (pour l'aide, appuyez sur F1)");
    // The File menu's first items.
    CMenu* file = f->m_menu.GetSubMenu(0);
    CString text;
    f->m_menu.GetMenuString(0, text, MF_BYPOSITION);
    EXPECT_EQ(text, "&Fichier");
    file->GetMenuString(0, text, MF_BYPOSITION);
    EXPECT_EQ(Cp1252ToUtf8(text.GetString()), "Sauver et retourner à Mivo");
    file->GetMenuString(1, text, MF_BYPOSITION);
    EXPECT_EQ(Cp1252ToUtf8(text.GetString()), "Retourner à Mivo sans sauver");
    // The view's switches check their items.
    const int button = f->displayToolBar.CommandToIndex(30004);
    // Brings menu and buttons in line with the view's switches before the first look at them;
    // after that each command must keep both up to date by itself.
    f->UpdateCheckFromMenu();
    EXPECT_TRUE(f->m_menu.GetMenuState(30004, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_TRUE(f->displayToolBar.GetButtonStyle(button) & TBBS_CHECKED);
    Command(30004);
    EXPECT_FALSE(f->m_menu.GetMenuState(30004, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_FALSE(f->displayToolBar.GetButtonStyle(button) & TBBS_CHECKED);
    EXPECT_EQ(AreConstraintsShown(), 0);
    Command(30003);
    EXPECT_EQ(AreConstructionsShown(), 0);
    EXPECT_FALSE(f->displayToolBar.GetButtonStyle(f->displayToolBar.CommandToIndex(30003)) & TBBS_CHECKED);
    // The bars' switches.
    EXPECT_TRUE(f->displayToolBar.IsWindowVisible());
    // The same command hides and shows the bar, so it is sent twice to return to the start.
    Command(ID_TOGGLE_VIEW_BAR);
    EXPECT_FALSE(f->displayToolBar.IsWindowVisible());
    Command(ID_TOGGLE_VIEW_BAR);
    EXPECT_TRUE(f->displayToolBar.IsWindowVisible());
    Command(ID_TOGGLE_GEOMETRY_BAR);
    EXPECT_FALSE(f->geomToolBar.IsWindowVisible());
}

TEST_F(AppTest, UndoAndRedoFollowTheRingAndGeometryCommandsReachTheGeometryBar)
{
    Start();
    CMainFrame* f = Frame();
    EXPECT_FALSE(f->CommandEnabled(ID_EDIT_UNDO_Q));
    Edit();
    EXPECT_TRUE(f->CommandEnabled(ID_EDIT_UNDO_Q));
    EXPECT_FALSE(f->CommandEnabled(ID_EDIT_REDO_Q));
    SelectionItem it;
    // Selects the entity that the undo is about to remove. An item that names a vanished entity
    // must not stay behind, so the selection has to be empty after the undo.
    it.kind = PICK_ENTITY;
    it.entityId = 1;
    selection.push_back(it);
    Command(ID_EDIT_UNDO_Q);
    EXPECT_EQ(SK->entityCount, 0);
    EXPECT_TRUE(f->CommandEnabled(ID_EDIT_REDO_Q));
    EXPECT_TRUE(selection.empty()) << "the cancel that follows";
    // Emptied so that only the next three commands are counted, whatever the undo sent to the bar.
    f->geomToolBar.received.clear();
    Command(30101);
    Command(30200);
    Command(ID_DELETE_SELECTION);
    const std::vector<UINT> got = f->geomToolBar.received;
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0], 30101u);
    EXPECT_EQ(got[1], 30200u);
    // The delete command arrives at the bar as ID_DESELECT_ALL, and in the order sent.
    EXPECT_EQ(got[2], static_cast<UINT>(ID_DESELECT_ALL));
    // Ctrl+Y redoes.
    Command(ID_EDIT_REDO_Q);
    EXPECT_EQ(SK->entityCount, 1);
}

TEST_F(AppTest, TheInconsistentConstraintsWindowListsEachConstraintOnceAndDeletesTheSelectedOne)
{
    Start();
    CMainFrame* f = Frame();
    CInconsistentDlg& w = f->inconsistencyWindow;
    ASSERT_NE(w.m_hWnd, nullptr);
    EXPECT_FALSE(w.IsWindowVisible());
    // At the frame's top right corner, 20 pixels below its top.
    f->ActivateFrame(SW_SHOWNORMAL);
    // Both rectangles are in screen coordinates, so they can be compared directly. The frame is
    // shown before this, because the window takes its place from the frame's.
    CRect fr, wr;
    f->GetWindowRect(&fr);
    w.GetWindowRect(&wr);
    EXPECT_EQ(wr.right, fr.right);
    EXPECT_EQ(wr.top, fr.top + 20);
    // Two parallel segments made perpendicular: the solver lists the constraints responsible.
    const hEntity a = SketchNewEntity(ENTITY_SEGMENT);
    SketchSetPoint(PointKey(a, 1), 10000, 0);
    SketchConstraint c{};
    InitConstraint(&c);
    c.kind = CONSTRAINT_HORIZONTAL;
    c.layer = 1;
    c.pointA = PointKey(a, 0);
    c.pointB = PointKey(a, 1);
    ASSERT_TRUE(SketchAddConstraint(&c));
    SketchWindowHostAdd(w, "horizontal", SK->constraints[0].id);
    // The same constraint under another text. Rows are told apart by the id, so no second row
    // appears and the first text stays.
    SketchWindowHostAdd(w, "autre texte", SK->constraints[0].id);
    EXPECT_EQ(w.m_list.GetItemCount(), 1);
    EXPECT_EQ(w.m_list.GetItemText(0, 0), "horizontal");
    EXPECT_TRUE(w.IsWindowVisible());
    // The button without a selected row: the error text, nothing deleted.
    w.OnOK();
    // OK hides the window even though there was nothing to delete, so the error flag is checked
    // instead of what is visible.
    EXPECT_TRUE(w.ErrorShown()) << "the error text (the window itself is hidden, as by OK)";
    EXPECT_EQ(SK->constraintCount, 1);
    // The constraint is listed again after the window was hidden, and its row selected, to set up
    // the case in which the button does delete.
    SketchWindowHostAdd(w, "horizontal", SK->constraints[0].id);
    w.m_list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    w.OnListClick();
    // A click on a row makes the constraint the hover item, so the drawing highlights it.
    EXPECT_EQ(hoverItem.kind, PICK_CONSTRAINT);
    EXPECT_EQ(hoverItem.constraintId, SK->constraints[0].id);
    // Read just before the deletion, so the difference of one belongs to that deletion alone.
    const int stepsBefore = undoRing->undoCount;
    const int changedBefore = sketchChangedSinceLoad;
    w.OnOK();
    EXPECT_EQ(SK->constraintCount, 0);
    EXPECT_FALSE(w.ErrorShown());
    EXPECT_FALSE(w.IsWindowVisible());
    // The deletion is an undo step of its own that marks the sketch changed, and undo brings
    // the constraint back.
    EXPECT_EQ(undoRing->undoCount, stepsBefore + 1);
    EXPECT_EQ(sketchChangedSinceLoad, 1);
    (void)changedBefore;
    OnUndoRedo(ID_EDIT_UNDO);
    EXPECT_EQ(SK->constraintCount, 1);
    SketcherWindowHost().InconsistentListAdd("x", 99);
    // Clearing must empty the list and also hide the window; an empty list has nothing to show.
    SketcherWindowHost().InconsistentListClear();
    EXPECT_EQ(w.m_list.GetItemCount(), 0);
    EXPECT_FALSE(w.IsWindowVisible());
}

// Two separate contradictions: the solve lists the constraints of both; deleting one of them
// with the button solves again and the window stays up with the other's constraints.
TEST_F(AppTest, AfterADeletionTheContradictionLeftIsListedAgain)
{
    Start();
    CInconsistentDlg& w = Frame()->inconsistencyWindow;
    std::vector<uint32_t> first, second;
    // Two groups, 50000 apart in x. In each, two segments of length 30000 lie 10000 apart in y and
    // are both made horizontal, which already makes them parallel; the parallel constraint on top
    // is one too many. All three of a group are therefore expected in the list, six in total.
    for (int k = 0; k < 2; ++k) {
        hEntity seg[2];
        for (int i = 0; i < 2; ++i) {
            seg[i] = SketchNewEntity(ENTITY_SEGMENT);
            const double x = 50000.0 * k + 15000.0 * i, y = 10000.0 * i;
            SketchSetPoint(PointKey(seg[i], 0), x, y);
            SketchSetPoint(PointKey(seg[i], 1), x + 30000, y);
            SketchConstraint c{};
            InitConstraint(&c);
            c.kind = CONSTRAINT_HORIZONTAL;
            c.layer = 1;
            c.pointA = PointKey(seg[i], 0);
            c.pointB = PointKey(seg[i], 1);
            ASSERT_TRUE(SketchAddConstraint(&c));
            (k == 0 ? first : second).push_back(c.id);
        }
        SketchConstraint p{};
        InitConstraint(&p);
        p.kind = CONSTRAINT_PARALLEL;
        p.layer = 1;
        p.entityA = seg[0];
        p.entityB = seg[1];
        ASSERT_TRUE(SketchAddConstraint(&p));
        (k == 0 ? first : second).push_back(p.id);
    }
    MarkUnsolved();
    SolveAndRedraw(0);
    UiTestProcessEvents();
    // Collected as a set, because the order in which the solver lists the constraints does not
    // matter here.
    auto rows = [&w] {
        std::set<uint32_t> ids;
        for (int r = 0; r < w.m_list.GetItemCount(); ++r)
            ids.insert(static_cast<uint32_t>(w.m_list.GetItemUserData(r)));
        return ids;
    };
    std::set<uint32_t> all(first.begin(), first.end());
    all.insert(second.begin(), second.end());
    EXPECT_EQ(rows(), all);
    ASSERT_TRUE(w.IsWindowVisible());
    // The row is searched by id for the same reason; ASSERT_GE stops the test if it is not listed,
    // since -1 is no row to select.
    int row = -1;
    for (int r = 0; r < w.m_list.GetItemCount(); ++r)
        if (w.m_list.GetItemUserData(r) == first[0])
            row = r;
    ASSERT_GE(row, 0);
    w.m_list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    w.OnOK();
    UiTestProcessEvents();
    EXPECT_EQ(SketchFindConstraint(first[0]), nullptr);
    // Without one of its horizontals the first group is consistent: the other horizontal and the
    // parallel fix both directions. Only the three of the second group remain.
    EXPECT_EQ(rows(), std::set<uint32_t>(second.begin(), second.end()));
    EXPECT_TRUE(w.IsWindowVisible()) << "the contradiction left shows the window again";
}

TEST_F(AppTest, AFrameClosedMaximisedReopensMaximisedOneClosedMinimisedReopensNormal)
{
    Start();
    Frame()->ShowWindow(SW_SHOWMAXIMIZED);
    UiTestProcessEvents();
    Frame()->SendMessage(WM_CLOSE);
    UiTestProcessEvents();
    WINDOWPLACEMENT wp;
    // The placement is stored by the close, so it can be read before the application is taken
    // down.
    ASSERT_TRUE(CMainFrame::LoadWindowPlacement(wp));
    EXPECT_EQ(wp.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
    Stop();
    Start();
    WINDOWPLACEMENT now;
    ASSERT_TRUE(GetWindowPlacement(Frame(), &now));
    EXPECT_EQ(now.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
    Frame()->ShowWindow(SW_SHOWNORMAL);
    // Gives the window a normal size that differs from the maximised one. A minimised window keeps
    // this rectangle, and the last check compares its width after the restart.
    Frame()->MoveWindow(30, 40, 700, 500);
    UiTestProcessEvents();
    Frame()->ShowWindow(SW_MINIMIZE);
    UiTestProcessEvents();
    Frame()->SendMessage(WM_CLOSE);
    UiTestProcessEvents();
    ASSERT_TRUE(CMainFrame::LoadWindowPlacement(wp));
    // Minimised is not stored as such; SW_SHOW takes its place, so the next start does not come up
    // as an icon.
    EXPECT_EQ(wp.showCmd, static_cast<UINT>(SW_SHOW));
    Stop();
    Start();
    ASSERT_TRUE(GetWindowPlacement(Frame(), &now));
    EXPECT_EQ(now.showCmd, static_cast<UINT>(SW_SHOWNORMAL));
    EXPECT_EQ(now.rcNormalPosition.right - now.rcNormalPosition.left, wp.rcNormalPosition.right - wp.rcNormalPosition.left);
}

TEST_F(AppTest, TheWindowPlacementIsTenNumbersAndABadOneIsIgnored)
{
    Start();
    WINDOWPLACEMENT wp;
    wp.flags = 0;
    wp.showCmd = 1;
    wp.ptMinPosition = POINT{-1, -1};
    wp.ptMaxPosition = POINT{-1, -1};
    wp.rcNormalPosition = RECT{10, 20, 810, 620};
    CMainFrame::SaveWindowPlacement(wp);
    // The order is flags, show command, minimised x and y, maximised x and y, then left, top,
    // right and bottom.
    EXPECT_EQ(GetProfileString("Settings", "WindowPos", ""), "0,1,-1,-1,-1,-1,10,20,810,620");
    WINDOWPLACEMENT back;
    EXPECT_TRUE(CMainFrame::LoadWindowPlacement(back));
    EXPECT_EQ(back.rcNormalPosition.right, 810);
    // Nine numbers, plain text, an empty entry, eleven numbers, and a letter in the third place.
    // Each must be refused as a whole, without taking over the numbers that could be read.
    for (const char* bad : {"1,2,3,4,5,6,7,8,9", "garbage", "", "0,1,-1,-1,-1,-1,10,20,810,620,5", "0,1,a,-1,-1,-1,10,20,810,620"}) {
        WriteProfileString("Settings", "WindowPos", bad);
        EXPECT_FALSE(CMainFrame::LoadWindowPlacement(back)) << bad;
    }
}

TEST_F(AppTest, ClosingAModifiedSketchAsksAndNoKeepsTheFrame)
{
    Start();
    Edit();
    UiTestPushMessageBoxAnswer(IDNO);
    // The question is whether to leave without saving, so No means staying: the frame must still
    // have its handle.
    Frame()->SendMessage(WM_CLOSE);
    UiTestProcessEvents();
    ASSERT_NE(Frame(), nullptr);
    EXPECT_TRUE(Frame()->m_hWnd != nullptr);
    ASSERT_EQ(UiTestMessageBoxTexts().size(), 1u);
    EXPECT_EQ(UiTestMessageBoxTexts()[0], "Etes vous sur de vouloir quitter sans sauvegarder ?");
    // Closed: the placement stored.
    UiTestPushMessageBoxAnswer(IDYES);
    Frame()->SendMessage(WM_CLOSE);
    UiTestProcessEvents();
    WINDOWPLACEMENT wp;
    // The close that was confirmed writes the placement, so it can be loaded now.
    EXPECT_TRUE(CMainFrame::LoadWindowPlacement(wp));
}

TEST_F(AppTest, TheHelpCommandsHandTheirTargetsToTheOpenerAsOneArgumentEach)
{
    Start();
    // The licence page in the program folder's conf folder.
    app->m_strProgramFolder = root.c_str();
    ::mkdir((root + "/conf").c_str(), 0700);
    WriteAll(root + "/conf/contrat_licence_kaldo.htm", "<html></html>");
    // One command after the other, each opener's start logged before the next (they run apart).
    size_t n = 0;
    // Each command waits up to 100 times 20 ms, two seconds, for its line. Without the wait two
    // processes could write in either order and the positions checked below would be chance.
    for (UINT id : {static_cast<UINT>(ID_MAIL_AUTHOR), static_cast<UINT>(ID_RECOMMEND), static_cast<UINT>(ID_VISIT_WEB),
                    static_cast<UINT>(ID_LICENCE)}) {
        Command(id);
        ++n;
        for (int i = 0; i < 100 && Log("xdg-open").size() < n; ++i)
            usleep(20000);
    }
    const std::vector<std::string> args = Log("xdg-open");
    ASSERT_EQ(args.size(), 4u);
    EXPECT_EQ(args[0], std::string("mailto:") + kKaldoContactAddress);
    // The subject contains blanks, yet the whole address must arrive as one argument and so as one
    // line of the log.
    EXPECT_EQ(args[1], std::string("mailto:?subject=a propos de ") + kKaldoSiteAddress + "&cc=" + kKaldoContactAddress +
                           "&body=" + kKaldoSiteAddress);
    EXPECT_EQ(args[2], kKaldoSiteAddress);
    EXPECT_EQ(args[3], root + "/conf/contrat_licence_kaldo.htm");
}

TEST_F(AppTest, SendByMailSavesAndHandsTheFileToTheMailProgram)
{
    const std::string dir = root + "/with blank";
    ::mkdir(dir.c_str(), 0700);
    // Blanks in both the folder and the file name, so a path that a shell had split would show up
    // as additional lines.
    WriteSlotFile(dir + "/a b.qilo");
    Start({dir + "/a b.qilo"});
    EXPECT_TRUE(Frame()->CommandEnabled(ID_FILE_SEND_MAIL));
    Command(ID_FILE_SEND_MAIL);
    // Waits up to 50 times 50 ms for the option and the path, which the script writes one after
    // the other.
    for (int i = 0; i < 50 && Log("xdg-email").size() < 2; ++i)
        usleep(50000);
    const std::vector<std::string> args = Log("xdg-email");
    ASSERT_EQ(args.size(), 2u);
    EXPECT_EQ(args[0], "--attach");
    EXPECT_EQ(args[1], dir + "/a b.qilo");
}

TEST_F(AppTest, EscapeHidesTheEditBoxWithoutReachingTheViewAndReturnReachesIt)
{
    Start();
    // Static, so the lambda below needs no capture. It outlives the test body, hence the clear for
    // a repeated run.
    static std::vector<int> keys;
    keys.clear();
    sketchTools.key = [](int k) { keys.push_back(k); };
    ShowTextEntryBox("12", 0, 0);
    ASSERT_TRUE(IsTextEntryBoxShown());
    MSG esc{};
    esc.message = WM_KEYDOWN;
    esc.wParam = VK_ESCAPE;
    // True means that the message is used up and goes no further. Escape only hides the box: the
    // key must not reach the tools, where it could act on the sketch as well.
    EXPECT_TRUE(app->PreTranslateMessage(&esc));
    EXPECT_FALSE(IsTextEntryBoxShown());
    EXPECT_TRUE(keys.empty());
    ShowTextEntryBox("12", 0, 0);
    MSG ret{};
    ret.message = WM_KEYDOWN;
    ret.wParam = VK_RETURN;
    EXPECT_TRUE(app->PreTranslateMessage(&ret));
    // Return is used up too, but it is passed on, so that the tool can take the value typed.
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0], static_cast<int>(VK_RETURN));
    // Digits stay in the box; letters reach the tools.
    ActiveSketchView()->RouteKey('5', false);
    ActiveSketchView()->RouteKey(VK_LEFT, false);
    ActiveSketchView()->RouteKey('A', false);
    // Of the three keys only the letter was added to the Return from before; the digit and the
    // arrow stayed in the box, where they are needed for typing.
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[1], 'A');
    // The hook is global and would otherwise still fill this list in later tests.
    sketchTools.key = nullptr;
    HideTextEntryBox();
}

TEST_F(AppTest, APalettePickMarksTheButtonsPictureOnce)
{
    Start();
    CGeomToolBar& bar = Frame()->geomToolBar;
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    // The pictures lie side by side in one bitmap, 16 pixels each, so x = 15 of picture 2 is
    // column 47. The bitmap is selected only for the reading, because it can be in one DC at a
    // time and the marking must draw on it too.
    auto pixel = [&](int index, int x, int y) {
        CBitmap* old = dc.SelectObject(&bar.GetImages());
        const COLORREF c = dc.GetPixel(index * 16 + x, y);
        dc.SelectObject(old);
        return c;
    };
    const int w = 16, h = 15;
    EXPECT_NE(pixel(2, w - 1, h - 1), RGB(255, 0, 0)) << "no marker before a pick";
    MarkFlyoutImage(bar, 2);
    // The marker sits in the lower right corner and is four pixels long on both edges: column 12
    // of the bottom row is red and column 11 is not.
    EXPECT_EQ(pixel(2, w - 1, h - 1), RGB(255, 0, 0));
    EXPECT_EQ(pixel(2, w - 4, h - 1), RGB(255, 0, 0));
    EXPECT_EQ(pixel(2, w - 1, h - 4), RGB(255, 0, 0));
    EXPECT_NE(pixel(2, w - 5, h - 1), RGB(255, 0, 0));
    EXPECT_NE(pixel(3, w - 1, h - 1), RGB(255, 0, 0)) << "the next button keeps its picture";
}

}  // namespace

// The geometry commands through the frame's command ids: with items selected a command
// validates at once on exactly those items; without, it stays checked and the middle button
// validates; "Tangence" validates at once only with an entity, "Symetrique" never.
TEST_F(AppTest, GeometryCommandsValidateAtOnceOrAtTheMiddleButton)
{
    Start();
    CMainFrame* f = Frame();
    ASSERT_NE(f, nullptr);
    CQuilloView* v = ActiveSketchView();
    ASSERT_NE(v, nullptr);
    auto segment = [](double x0, double y0, double x1, double y1) {
        const hEntity e = SketchNewEntity(ENTITY_SEGMENT);
        SketchSetPoint(PointKey(e, 0), x0, y0);
        SketchSetPoint(PointKey(e, 1), x1, y1);
        return e;
    };
    // Puts an item into the selection without the mouse, so the tests do not depend on picking.
    auto select = [](int kind, uint32_t id) {
        SelectionItem s;
        s.kind = kind;
        if (kind == PICK_ENTITY)
            s.entityId = id;
        else
            s.pointId = id;
        s.tHigh = 1;
        selection.push_back(s);
    };
    auto checked = [f](UINT id) { return (f->GetMenu()->GetMenuState(id, MF_BYCOMMAND) & MF_CHECKED) != 0; };
    // The two directions are about 79 degrees apart, close enough to a right angle for the solver
    // to reach it.
    const hEntity a = segment(0, 0, 10000, 1000);
    const hEntity b = segment(0, 5000, 1000, 15000);
    SketchSolve();
    // Two lines selected: "Perpendiculaire" makes the constraint at once.
    select(PICK_ENTITY, a);
    select(PICK_ENTITY, b);
    Command(30160);
    ASSERT_EQ(SK->constraintCount, 1);
    EXPECT_EQ(SK->constraints[0].kind, CONSTRAINT_PERPENDICULAR);
    // Validating uses the selection up, so the next command starts with none.
    EXPECT_TRUE(selection.empty());
    EXPECT_FALSE(checked(30160));
    // Nothing selected: checked, pending, and made at the middle click after two picks.
    const hEntity c = segment(20000, 0, 30000, 0);
    const hEntity d = segment(20000, 5000, 30000, 6000);
    SketchSolve();
    Command(30160);
    EXPECT_TRUE(checked(30160));
    EXPECT_EQ(v->pendingCommand, PENDING_PERPENDICULAR);
    // Nothing was selected, so the command may only wait: the count is still that of the first
    // constraint.
    EXPECT_EQ(SK->constraintCount, 1);
    select(PICK_ENTITY, c);
    select(PICK_ENTITY, d);
    v->SendMessage(WM_MBUTTONDOWN, MK_MBUTTON, 0);
    UiTestProcessEvents();
    ASSERT_EQ(SK->constraintCount, 2);
    // The entity picked last comes first in the constraint.
    EXPECT_EQ(SK->constraints[1].entityA, d);
    EXPECT_EQ(SK->constraints[1].entityB, c);
    // "Tangence" with only points: no validation at once.
    select(PICK_POINT, PointKey(c, 1));
    select(PICK_POINT, PointKey(d, 1));
    Command(30171);
    EXPECT_EQ(SK->constraintCount, 2);
    EXPECT_TRUE(checked(30171));
    // This command shares its pending code with the parallel one; its own menu id is what carries
    // the check mark.
    EXPECT_EQ(v->pendingCommand, PENDING_PARALLEL);
    // "Symetrique" never validates at once, whatever is selected.
    select(PICK_ENTITY, a);
    Command(30180);
    EXPECT_EQ(v->pendingCommand, PENDING_SYMMETRIC);
    EXPECT_TRUE(checked(30180));
    // Only one command can wait at a time: starting another cancels the one before.
    EXPECT_FALSE(checked(30171)) << "the cancel step unchecked the previous command";
    EXPECT_EQ(SK->constraintCount, 2);
    // The segment tool: a middle click ends the chain and starts the tool again, no undo step.
    Command(30795);
    Command(30101);
    EXPECT_EQ(mode, TOOL_SEGMENT);
    // Its button stays pressed with its menu item; the solve buttons never are.
    CToolBar& bar = f->geomToolBar;
    ASSERT_GE(bar.CommandToIndex(30101), 0);
    EXPECT_TRUE(bar.GetButtonStyle(bar.CommandToIndex(30101)) & TBBS_CHECKED);
    // The solve command acts once and does not stay pressed. It also ends the segment tool, whose
    // button must come up.
    Command(30100);
    ASSERT_GE(bar.CommandToIndex(30100), 0);
    EXPECT_FALSE(bar.GetButtonStyle(bar.CommandToIndex(30100)) & TBBS_CHECKED);
    EXPECT_FALSE(bar.GetButtonStyle(bar.CommandToIndex(30101)) & TBBS_CHECKED);
    Command(30101);
    // Read after the tool has been started, so the comparison covers the middle click only. With
    // no point set there is nothing to undo.
    const int steps = undoRing->undoCount;
    v->SendMessage(WM_MBUTTONDOWN, MK_MBUTTON, 0);
    UiTestProcessEvents();
    EXPECT_EQ(mode, TOOL_SEGMENT);
    EXPECT_EQ(undoRing->undoCount, steps);
}

// A value typed into the view's edit box over a dimension: evaluated as a formula, handed on in
// the C numeric locale whatever the process's, applied and solved as one undo step.
TEST_F(AppTest, TypedDimensionValuesUnderAFrenchLocale)
{
    Start();
    ASSERT_NE(ActiveSketchView(), nullptr);
    const hEntity s = SketchNewEntity(ENTITY_SEGMENT);
    SketchSetPoint(PointKey(s, 1), 40000, 0);
    SketchConstraint c{};
    InitConstraint(&c);
    c.kind = CONSTRAINT_PT_PT_DISTANCE;
    c.pointA = PointKey(s, 0);
    c.pointB = PointKey(s, 1);
    // The stored value is 1000 times the typed one: 12.5 becomes 12500. The start value of 40000
    // matches the length of the segment, so the dimension is satisfied before anything is typed.
    c.value = 40000;
    ASSERT_TRUE(SketchAddConstraint(&c));
    const hConstraint id = SK->constraints[0].id;
    SketchSolve();
    // Copied into a string, because a later call of setlocale may overwrite the text behind the
    // returned pointer.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    // French uses the decimal comma, so a conversion that follows the locale would read 12.5 as
    // 12. The test needs this locale to be installed.
    ASSERT_NE(std::setlocale(LC_ALL, "fr_FR.utf8"), nullptr);
    struct Case {
        const char* typed;
        double stored;
    };
    for (const Case k : {Case{"12.5", 12500}, Case{"2*PI", 2 * 3.14159265358979 * 1000}}) {
        SCOPED_TRACE(k.typed);
        // The hover item tells the box which dimension the value is for, so it is set anew for
        // each case.
        hoverItem = SelectionItem{};
        hoverItem.kind = PICK_CONSTRAINT;
        hoverItem.constraintId = id;
        ShowTextEntryBox(k.typed, 0, 0);
        ASSERT_TRUE(IsTextEntryBoxShown());
        const int steps = undoRing->undoCount;
        // 13 is the Return key. It takes the value, hides the box and solves, all of which must
        // form one undo step.
        ToolKey(13);
        EXPECT_FALSE(IsTextEntryBoxShown());
        // 2*PI shows that the text is evaluated as a formula: about 6.283, stored as 6283.185.
        EXPECT_NEAR(SketchConstraintById(id)->value, k.stored, 1e-3);
        EXPECT_EQ(undoRing->undoCount, steps + 1);
    }
    // The locale belongs to the whole process, so it is put back for the tests that follow.
    std::setlocale(LC_ALL, before.c_str());
}
