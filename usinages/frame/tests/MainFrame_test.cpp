// The main window built headless with its document and its two views: status bar and progress
// bar, screen-size warning, run-time menus, the menu rules, routing, snap options, completion
// routines, view commands, rotation centre, saved views and the autosave tick.
#include "base/strtable.h"
#include "base/timeutil.h"
#include "frame/WorkPlaneDlg.h"
#include "picking/PickElem.h"
#include "geometry/ElPick.h"
#include "geometry/Point_type.h"
#include "geometry/Referentiel.h"
#include "geometry/RotarySolver.h"
#include "geometry/Segment_type.h"
#include "frame/AttributesDlg.h"
#include "geometry/PenAndLStyles.h"
#include "operations/tests/OperationTestKind.h"
#include "../../document/tests/DocFixture.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <filesystem>
#include <set>
#include <fstream>

#include "controls/MainSplitter.h"
#include "document/AppPaths.h"
#include "document/Astuces.h"
#include "document/KaldoApp.h"
#include "document/SaveView.h"
#include "base/profile.h"
#include "frame/FrameBars.h"
#include "geometry/Arc_type.h"
#include "geometry/DisplayState.h"
#include "geometry/SelRectElem.h"
#include "geometry/Segment_type.h"
#include "operations/GeomPool.h"
#include "frame/FrameMenus.h"
#include "frame/ListCtrlLayer.h"
#include "geometry/Attributes.h"
#include "frame/Graphic.h"
#include "frame/MainFrame.h"
#include "frame/UsinagesView.h"
#include "frame/UviewPageEdit.h"
#include "geometry/ActiveDocument.h"
#include "geometry/LayerColors.h"
#include "geometry/ProgressSink.h"
#include "picking/Pick.h"
#include "tools/ToolShape.h"
#include "ui/DC.h"
#include "ui/PaintDC.h"
#include "ui/UiTest.h"

using namespace docfix;
namespace fs = std::filesystem;

namespace {

CView* MakeGraphic() { return new CGraphic; }

std::string Utf8(const CString& s) { return std::string(Cp1252ToUtf8(s.GetString())); }

// The items of a menu: id and text (UTF-8).
std::vector<std::pair<UINT, std::string>> Items(CMenu* m)
{
    std::vector<std::pair<UINT, std::string>> out;
    for (int i = 0; m && i < m->GetMenuItemCount(); ++i) {
        CString t;
        m->GetMenuString(static_cast<UINT>(i), t, MF_BYPOSITION);
        out.push_back({m->GetMenuItemID(i), Utf8(t)});
    }
    return out;
}

bool Checked(CMenu& m, UINT id) { return (m.GetMenuState(id, MF_BYCOMMAND) & MF_CHECKED) != 0; }
bool Grayed(CMenu& m, UINT id) { return (m.GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED) != 0; }

// Completion routines of the tests.
int g_calls = 0;
DWORD g_lastArgument = 99;
bool g_answer = false;
bool TestRoutine(DWORD a)
{
    ++g_calls;
    g_lastArgument = a;
    return g_answer;
}
bool SegmentRoutine(DWORD) { return true; }

// The tips dialog of the tests: records what it was given and answers with new values.
int g_tipCalls = 0, g_tipNumber = -1, g_tipShow = -1, g_tipAnswer = IDOK;
int TestTips(int* number, int* show)
{
    ++g_tipCalls;
    g_tipNumber = *number;
    g_tipShow = *show;
    *number = 4;
    *show = 0;
    return g_tipAnswer;
}
bool PointRoutine(DWORD) { return true; }

// An edit page that records the commands it gets.
class RecordingPage : public CUviewPageEdit {
public:
    void OnViewKeyDown(UINT key, UINT, LPARAM) override { keys.push_back(key); }
    std::vector<UINT> keys;
    BOOL OnCommand(WPARAM w, LPARAM l) override
    {
        commands.push_back(LOWORD(w));
        return CUviewPageEdit::OnCommand(w, l);
    }
    std::vector<UINT> commands;
    // The page stays open: only the routing is looked at.
    void OnOK() override {}
    void OnCancel() override {}
};

class FrameTest : public DocTest {
protected:
    void SetUp() override
    {
        DocTest::SetUp();
        UiTestReset();
        SetDisplayMode(DISPLAY_GDI);
        program = home->path() + "/install";
        fs::create_directories(program);
        MivoSettings().programFolder = program.c_str();
    }
    void TearDown() override
    {
        CGraphic::SetOpenEditPage(nullptr);
        tmpl.reset();
        UiTestSetScreenSize(0, 0);
        DocTest::TearDown();
    }
    void Make()
    {
        tmpl = std::make_unique<CSingleDocTemplate>(132, RUNTIME_CLASS(CUsinagesDoc), &CMainFrame::Make, &MakeGraphic);
        ASSERT_NE(tmpl->OpenDocumentFile(nullptr), nullptr);
        frame = dynamic_cast<CMainFrame*>(tmpl->GetFrame());
        d = dynamic_cast<CUsinagesDoc*>(tmpl->GetDocument());
        ASSERT_NE(frame, nullptr);
        ASSERT_NE(d, nullptr);
        UiTestProcessEvents();
    }
    BOOL Command(UINT id) { return frame->OnCommand(id, 0); }
    // The popup as the menu bar opens it.
    CMenu* Open(const char* utf8)
    {
        CMenu* m = FindPopup(frame->GetMainMenu(), CString(Utf8ToCp1252(utf8).c_str()));
        if (m)
            frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(m->GetSafeHmenu()), 0);
        return m;
    }
    static void Touch(const std::string& path) { std::ofstream(path) << "x"; }

    std::string program;
    std::unique_ptr<CSingleDocTemplate> tmpl;
    CMainFrame* frame = nullptr;
    CUsinagesDoc* d = nullptr;
};

}  // namespace

TEST_F(FrameTest, StatusBarPanesAndProgressBar)
{
    Make();
    CStatusBar_NC& bar = frame->GetStatusBarNC();
    ASSERT_EQ(bar.GetPaneCount(), 4);
    EXPECT_EQ(bar.CommandToIndex(30503), 1);
    EXPECT_EQ(bar.CommandToIndex(30502), 2);
    EXPECT_EQ(bar.CommandToIndex(59138), 3);
    // The text room of panes 1 and 2 (the pane less its frame and the text's margins, 4 and 2
    // pixels) is exactly as wide as their texts in the bar's font: the time pane's own text,
    // seconds mark included, at every window width.
    CClientDC dc(&bar);
    dc.SelectObject(bar.GetFont());
    CRect frameRect;
    frame->GetWindowRect(&frameRect);
    for (int width : {1200, 700, 420}) {
        frame->MoveWindow(0, 0, width, 500);
        UiTestProcessEvents();
        CRect r1, r2;
        bar.GetItemRect(1, &r1);
        bar.GetItemRect(2, &r2);
        EXPECT_EQ(r1.Width() - 6, dc.GetTextExtent(StatusBar_TimeText(0.0)).cx) << width;
        EXPECT_EQ(r2.Width() - 6, dc.GetTextExtent(CString("X:+0000.000 Y:+0000.000 Z:+0000.000")).cx) << width;
        EXPECT_EQ(StatusBar_TimeText(162.75), CString("Temps: 02H42' 45''"));
        EXPECT_LE(dc.GetTextExtent(StatusBar_TimeText(162.75)).cx, r1.Width() - 6) << width;
        EXPECT_GE(r1.left, 0) << width;
    }
    frame->MoveWindow(&frameRect);
    UiTestProcessEvents();
    // The progress bar lies over pane 0, shown only while a pass runs.
    CProgressCtrl& progress = frame->GetProgressBar();
    EXPECT_FALSE(progress.IsWindowVisible());
    {
        CProgressPass pass;
        EXPECT_TRUE(progress.IsWindowVisible());
        CRect pane, rect;
        bar.GetItemRect(0, &pane);
        progress.GetWindowRect(&rect);
        bar.ScreenToClient(&rect);
        EXPECT_EQ(rect.left, pane.left + 100);
        EXPECT_EQ(rect.right, pane.right - 10);
        EXPECT_EQ(rect.top, pane.top);
        EXPECT_EQ(rect.bottom, pane.bottom);
        int lo = -1, hi = -1;
        progress.GetRange(lo, hi);
        EXPECT_EQ(lo, 0);
        EXPECT_EQ(hi, 100);
        const long before = mivo_clock();
        frame->SetProgress(40);
        EXPECT_EQ(progress.GetPos(), 40);
        // A rising value within 50 ms of the last one shown waits (the bar repaints for each);
        // the end and a value going back show at once, a rising one after 50 ms too.
        frame->SetProgress(41);
        if (mivo_clock() - before < 50)
            EXPECT_EQ(progress.GetPos(), 40);
        frame->SetProgress(100);
        EXPECT_EQ(progress.GetPos(), 100);
        frame->SetProgress(10);
        EXPECT_EQ(progress.GetPos(), 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        frame->SetProgress(12);
        EXPECT_EQ(progress.GetPos(), 12);
    }
    EXPECT_FALSE(progress.IsWindowVisible());
    // The writers of the panes.
    frame->ShowMachiningTime(12.25);
    EXPECT_EQ(bar.GetPaneText(1), "Temps: 00H12' 15''");
}

TEST_F(FrameTest, ScreenSizeWarning)
{
    struct Case { int w, h; bool warned; } cases[] = {{800, 599, true}, {799, 600, true}, {1024, 768, false}, {800, 600, false}};
    for (const Case& c : cases) {
        UiTestReset();
        UiTestSetScreenSize(c.w, c.h);
        Make();
        bool warned = false;
        for (const CString& t : UiTestMessageBoxTexts())
            warned |= Utf8(t).find("Votre résolution d'ecran actuelle " + std::to_string(c.w) + "X" + std::to_string(c.h) +
                                   " est insuffisante, Pour votre confort d'utilisation, la résolution minimum "
                                   "conseillée est de 800X600...") != std::string::npos;
        EXPECT_EQ(warned, c.warned) << c.w << "x" << c.h;
        EXPECT_TRUE(frame->m_hWnd != nullptr) << "the window is created all the same";
        tmpl.reset();
    }
}

TEST_F(FrameTest, RunTimeMenus)
{
    // "formes": two libraries, only one a plug-in; "conf" empty.
    fs::create_directories(program + "/conf");
    fs::create_directories(program + "/formes");
    fs::copy_file(MIVO_MENU_PLUGIN, program + "/formes/a_profile.so");
    fs::copy_file(MIVO_PLAIN_PLUGIN, program + "/formes/b_plain.so");
    // Twenty-one report templates and the three sketch-shape folders.
    fs::create_directories(data + "/conf/Templates_docs_HTML");
    for (int i = 0; i < 21; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "report%02d.html", i);
        Touch(data + "/conf/Templates_docs_HTML/" + name);
    }
    for (const char* f : {"qilo_fraisage", "qilo_bruts_tournage", "qilo_tournage"}) {
        fs::create_directories(data + "/formes/" + f);
        Touch(data + "/formes/" + f + "/" + f + "_1.qilo");
        Touch(data + "/formes/" + f + "/" + f + "_2.qilo");
    }
    Make();
    CMenu& menu = frame->GetMainMenu();
    CMenu* milling = FindPopup(menu, CString("&Fraisage"));
    ASSERT_NE(milling, nullptr);
    int plugins = 0;
    for (const auto& it : Items(milling))
        if (it.first >= 30079 && it.first <= 30098) {
            ++plugins;
            EXPECT_EQ(it.first, 30079u);
            EXPECT_EQ(it.second, "Profil de test");
        }
    EXPECT_EQ(plugins, 1);
    EXPECT_EQ(frame->GetPluginCount(), 1);
    CString prompt;
    frame->GetMessageString(30079, prompt);
    EXPECT_EQ(Utf8(prompt), "Usinage d'un profil de test");
    // Both libraries stay loaded.
    std::ifstream maps("/proc/self/maps");
    const std::string loaded((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
    EXPECT_NE(loaded.find("a_profile.so"), std::string::npos);
    EXPECT_NE(loaded.find("b_plain.so"), std::string::npos);

    // The first twenty templates, in name order.
    auto docs = Items(FindPopup(menu, CString("&Documents")));
    std::vector<std::pair<UINT, std::string>> reports;
    for (const auto& it : docs)
        if (it.first >= 30450 && it.first <= 30499)
            reports.push_back(it);
    ASSERT_EQ(reports.size(), 20u);
    EXPECT_EQ(reports.front(), std::make_pair(30450u, std::string("report00.html")));
    EXPECT_EQ(reports.back(), std::make_pair(30469u, std::string("report19.html")));
    // Sketch shapes, each list from its first id.
    struct Shapes { const char* popup; UINT first; const char* file; } shapes[] = {
        {"Contour Paramétré", 30400, "qilo_fraisage_1.qilo"},
        {"Création brut", 30300, "qilo_bruts_tournage_1.qilo"},
        {"Profils pièces paramétrés", 30350, "qilo_tournage_1.qilo"},
    };
    for (const Shapes& s : shapes) {
        auto items = Items(FindPopup(menu, CString(Utf8ToCp1252(s.popup).c_str())));
        auto at = std::find_if(items.begin(), items.end(), [&](const auto& it) { return it.first == s.first; });
        ASSERT_NE(at, items.end()) << s.popup;
        EXPECT_EQ(at->second, s.file);
        EXPECT_EQ((at + 1)->first, s.first + 1);
    }
}

TEST_F(FrameTest, TwentyConfPluginsLeaveNoRoomForFormes)
{
    fs::create_directories(program + "/conf");
    fs::create_directories(program + "/formes");
    for (int i = 0; i < 20; ++i)
        fs::copy_file(MIVO_MENU_PLUGIN, program + "/conf/p" + std::to_string(100 + i) + ".so");
    fs::copy_file(MIVO_MENU_PLUGIN, program + "/formes/late.so");
    Make();
    EXPECT_EQ(frame->GetPluginCount(), 20);
    for (const auto& it : Items(FindPopup(frame->GetMainMenu(), CString("&Fraisage"))))
        EXPECT_FALSE(it.first >= 30079 && it.first <= 30098) << it.second;
    int geometry = 0;
    for (const auto& it : Items(FindPopup(frame->GetMainMenu(), CString(Utf8ToCp1252("&Géometrie").c_str()))))
        geometry += it.first >= 30079 && it.first <= 30098;
    EXPECT_EQ(geometry, 20);
}

TEST_F(FrameTest, MenuRulesWhenPopupsOpen)
{
    Make();
    // Three commands are never offered.
    struct Hidden { const char* popup; UINT id; } hidden[] = {
        {"&Tournage", 30942}, {"&Géometrie", 29032}, {"&Fraisage", 30917}};
    for (const Hidden& h : hidden) {
        CMenu* m = Open(h.popup);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(FindItem(*m, h.id), -1) << h.popup;
    }
    // "Simulation" is grey while no machining is chosen in the side panel's tree.
    CMenu* edit = Open("&Edition");
    EXPECT_TRUE(Grayed(*edit, 30042));
    // A command whose handler has not landed is grey; the frame's own and the File commands
    // are not.
    CMenu* view = Open("&Affichage");
    EXPECT_FALSE(Grayed(*view, 30013));
    EXPECT_FALSE(Grayed(*view, 30015));
    EXPECT_FALSE(Grayed(*view, 30001));   // the simulation bar's toggle
    EXPECT_TRUE(Grayed(*Open("&Aide"), 30920));
    EXPECT_FALSE(Grayed(*Open("&Fraisage"), 30003));   // its handler is the frame's
    CMenu* file = Open("&Fichier");
    EXPECT_FALSE(Grayed(*file, ID_FILE_SAVE));
    EXPECT_FALSE(Grayed(*file, ID_APP_EXIT));
}

TEST_F(FrameTest, EditPageAndSimulationRouting)
{
    Make();
    // The simulation commands are left unhandled while their bar is hidden.
    for (UINT id = 29100; id <= 29112; ++id)
        EXPECT_FALSE(Command(id)) << id;
    // With an edit page open, a command outside the edit-safe list asks and never runs.
    RecordingPage page;
    ASSERT_TRUE(page.Create(644, frame));
    CGraphic::SetOpenEditPage(&page);
    struct Case { int answer; UINT posted; } cases[] = {{IDYES, 1}, {IDNO, 2}, {IDCANCEL, 0}};
    for (const Case& c : cases) {
        UiTestReset();
        page.commands.clear();
        const double scale = frame->GetGraphic()->GetScale();
        UiTestPushMessageBoxAnswer(c.answer);
        EXPECT_TRUE(Command(30017));   // zoom out is edit-safe: it runs below
        EXPECT_TRUE(Command(30040));   // the tool database is not
        UiTestProcessEvents();
        ASSERT_EQ(UiTestMessageBoxTexts().size(), 1u);
        EXPECT_EQ(Utf8(UiTestMessageBoxTexts()[0]), "Valider la fonction en cours d'édition ?");
        EXPECT_EQ(page.commands, c.posted ? std::vector<UINT>{c.posted} : std::vector<UINT>{});
        EXPECT_DOUBLE_EQ(frame->GetGraphic()->GetScale(), scale * 0.7);
    }
    CGraphic::SetOpenEditPage(nullptr);
    page.DestroyWindow();
}

TEST_F(FrameTest, SnapOptionsAndMenu604)
{
    Make();
    EXPECT_EQ(frame->GetSnapOptions(), 27u);
    CMenu menu;
    ASSERT_TRUE(frame->LoadSnapMenu(menu));
    CMenu* popup = menu.GetSubMenu(0);
    ASSERT_NE(popup, nullptr);
    std::vector<std::string> checked;
    for (int i = 0; i < popup->GetMenuItemCount(); ++i)
        if (popup->GetMenuState(static_cast<UINT>(i), MF_BYPOSITION) & MF_CHECKED) {
            CString t;
            popup->GetMenuString(static_cast<UINT>(i), t, MF_BYPOSITION);
            checked.push_back(Utf8(t));
        }
    EXPECT_EQ(checked, (std::vector<std::string>{"Horizontales/Verticales", "Perpendiculaires/Tangences",
                                                 "Extremités", "Parallèles"}));
    // "Milieux" chosen in the menu.
    UiTestPushMenuAnswer(30884);
    EXPECT_TRUE(Command(30763));
    UiTestProcessEvents();
    EXPECT_EQ(frame->GetSnapOptions(), 31u);
    EXPECT_TRUE(Command(30884));
    EXPECT_EQ(frame->GetSnapOptions(), 27u);
}

TEST_F(FrameTest, CompletionRoutinesAndGeometryChecks)
{
    Make();
    FrameCommands_RegisterRoutine(&SegmentRoutine, CoordFieldSet::Segment);
    FrameCommands_RegisterRoutine(&PointRoutine, CoordFieldSet::Point);
    frame->SetCommandCallback(&SegmentRoutine);
    EXPECT_EQ(frame->GetFieldSet(), CoordFieldSet::Segment);
    frame->SetCommandCallback(&PointRoutine);
    EXPECT_EQ(frame->GetFieldSet(), CoordFieldSet::Point);
    // A routine outside the table selects the entry-less set.
    frame->SetCommandCallback(&TestRoutine);
    EXPECT_EQ(frame->GetFieldSet(), CoordFieldSet::None);
    // Without a pick, cancelling asks the routine with 0; its answer is the frame's.
    g_calls = 0;
    g_answer = true;
    EXPECT_TRUE(frame->OnPickCancel());
    g_answer = false;
    EXPECT_FALSE(frame->OnPickCancel());
    EXPECT_EQ(g_calls, 2);
    EXPECT_EQ(g_lastArgument, 0u);
    frame->SetCommandCallback(nullptr);
    EXPECT_TRUE(frame->OnPickCancel());
    // The running geometry command is the checked item.
    CMenu& menu = frame->GetMainMenu();
    EXPECT_EQ(GetActiveGeomCommandId(), 0u);
    menu.CheckMenuItem(29041, MF_BYCOMMAND | MF_CHECKED);
    EXPECT_EQ(GetActiveGeomCommandId(), 29041u);
    menu.CheckMenuItem(30115, MF_BYCOMMAND | MF_CHECKED);
    menu.CheckMenuItem(30200, MF_BYCOMMAND | MF_CHECKED);
    EXPECT_EQ(GetActiveGeomCommandId(), 30115u);
    UncheckGeomCommands();
    EXPECT_FALSE(Checked(menu, 30115));
    EXPECT_FALSE(Checked(menu, 30200));
    EXPECT_FALSE(Checked(menu, 29041));
    EXPECT_EQ(GetActiveGeomCommandId(), 0u);
}

TEST_F(FrameTest, StandardViewsZoomAndOrientation)
{
    Make();
    CGraphic& g = *frame->GetGraphic();
    CMatrix44 ref;
    d->m_CurrentAttributes.GetRefInverse(&ref);
    double rx, ry, rz;
    ref.GetTranslation(&rx, &ry, &rz);
    const auto start = [&]() {
        g.GetViewMatrix().SetIdentity();
        g.GetViewMatrix().Rotate(0, 0.4);
        g.GetViewMatrix().SetTranslation(11, 22, 33);
        g.SetScale(2.5);
    };
    struct Case { UINT id; std::vector<std::pair<int, double>> rotations; int translation; } cases[] = {
        // translation: 0 (x, y, 0), 1 (x, y, z), 2 the work plane's, 3 (x, 0, z)
        {30024, {}, 0},
        {30021, {{0, M_PI / 2}}, 1},
        {30020, {{0, -M_PI / 2}}, 1},
        {30012, {{0, M_PI}, {1, M_PI / 2}}, 2},
        {30011, {{0, M_PI}, {1, -M_PI / 2}}, 2},
        {30013, {{2, -0.3 * M_PI}, {0, -0.3 * M_PI}}, 2},
        {30726, {{1, M_PI / 2}, {0, M_PI / 2}}, 3},
    };
    for (const Case& c : cases) {
        start();
        EXPECT_TRUE(Command(c.id));
        CMatrix44 expected = ref;
        for (const auto& r : c.rotations)
            expected.Rotate(r.first, r.second);
        const double t[4][3] = {{11, 22, 0}, {11, 22, 33}, {rx, ry, rz}, {11, 0, 33}};
        expected.SetTranslation(t[c.translation][0], t[c.translation][1], t[c.translation][2]);
        for (int k = 0; k < 16; ++k)
            EXPECT_NEAR(g.GetViewMatrix().m[k], expected.m[k], 1e-12) << c.id << " at " << k;
        EXPECT_DOUBLE_EQ(g.GetScale(), 2.5) << c.id;
    }
    // Zoom out.
    start();
    EXPECT_TRUE(Command(30017));
    EXPECT_DOUBLE_EQ(g.GetScale(), 2.5 * 0.7);
    // Zoom window: state 1 and the prompt.
    EXPECT_TRUE(Command(30016));
    EXPECT_EQ(g.GetZoomWindowState(), 1);
    EXPECT_EQ(Utf8(frame->GetStatusBarNC().GetPaneText(0)), "Sélectionnez le premier coin de la fenêtre");
    // Another command ends it, the zoom window command itself does not.
    EXPECT_TRUE(Command(30016));
    EXPECT_EQ(g.GetZoomWindowState(), 1);
    EXPECT_TRUE(Command(30000));
    EXPECT_EQ(g.GetZoomWindowState(), 0);
    // Orientation: Cancel puts matrix and scale back.
    start();
    const CMatrix44 before = g.GetViewMatrix();
    UiTestPushDialogStep([&](CDialog& dlg) {
        g.SetScale(9);
        g.GetViewMatrix().Rotate(2, 1.0);
        UiTestClickButton(&dlg, IDCANCEL);
    });
    EXPECT_TRUE(Command(30014));
    EXPECT_DOUBLE_EQ(g.GetScale(), 2.5);
    for (int k = 0; k < 16; ++k)
        EXPECT_DOUBLE_EQ(g.GetViewMatrix().m[k], before.m[k]);
}

TEST_F(FrameTest, RotationCentreModes)
{
    Make();
    CMenu& menu = frame->GetMainMenu();
    EXPECT_EQ(d->m_RotationCentreMode, 0);
    struct Case { UINT id; int mode; } cases[] = {{30703, 1}, {30706, 3}, {30704, 0}};
    for (const Case& c : cases) {
        EXPECT_TRUE(Command(c.id));
        EXPECT_EQ(d->m_RotationCentreMode, c.mode) << c.id;
        for (UINT item : {30703u, 30704u, 30705u, 30706u})
            EXPECT_EQ(Checked(menu, item), item == c.id) << c.id << " item " << item;
    }
}

TEST_F(FrameTest, SavedViews)
{
    Make();
    CGraphic& g = *frame->GetGraphic();
    const auto save = [&](const char* name, double scale, std::vector<int> answers = {}) {
        g.SetScale(scale);
        UiTestPushDialogStep([name](CDialog& dlg) {
            UiTestTypeText(&dlg, CSaveView::IDC_VIEW_NAME, name);
            UiTestClickButton(&dlg, IDOK);
        });
        for (int a : answers)
            UiTestPushMessageBoxAnswer(a);
        EXPECT_TRUE(Command(30015));
    };
    const auto names = [&]() {
        std::vector<std::string> out;
        for (POSITION pos = d->m_SavedViews.GetHeadPosition(); pos;)
            out.push_back(d->m_SavedViews.GetNext(pos)->name.GetString());
        return out;
    };
    save("Haut", 1);
    save("haut", 2);   // names are compared exactly
    save("Face", 3);
    EXPECT_EQ(names(), (std::vector<std::string>{"Haut", "haut", "Face"}));
    // A duplicate name: OK replaces the view in its place.
    UiTestReset();
    save("Haut", 4, {IDOK});
    ASSERT_EQ(UiTestMessageBoxTexts().size(), 1u);
    EXPECT_EQ(Utf8(UiTestMessageBoxTexts()[0]), "Erreur : Ce nom existe déjà. Remplacer ?");
    EXPECT_EQ(names(), (std::vector<std::string>{"Haut", "haut", "Face"}));
    EXPECT_DOUBLE_EQ(d->m_SavedViews.GetHead()->scale, 4);
    // Cancel returns to the dialog, which shows the typed name.
    UiTestReset();
    CString shown;
    g.SetScale(5);
    UiTestPushDialogStep([](CDialog& dlg) {
        UiTestTypeText(&dlg, CSaveView::IDC_VIEW_NAME, "Face");
        UiTestClickButton(&dlg, IDOK);
    });
    UiTestPushMessageBoxAnswer(IDCANCEL);
    UiTestPushDialogStep([&](CDialog& dlg) {
        dlg.GetDlgItemText(CSaveView::IDC_VIEW_NAME, shown);
        UiTestClickButton(&dlg, IDCANCEL);
    });
    EXPECT_TRUE(Command(30015));
    EXPECT_EQ(shown, "Face");
    EXPECT_DOUBLE_EQ(d->m_SavedViews.GetTail()->scale, 3);
    // Ten at most.
    for (int i = 3; i < 10; ++i)
        save(("V" + std::to_string(i)).c_str(), 1);
    ASSERT_EQ(d->m_SavedViews.GetCount(), 10);
    UiTestReset();
    save("Onze", 1);
    ASSERT_EQ(UiTestMessageBoxTexts().size(), 1u);
    EXPECT_EQ(Utf8(UiTestMessageBoxTexts()[0]), "Erreur : Impossible de stocker plus de 10 vues");
    EXPECT_EQ(d->m_SavedViews.GetCount(), 10);
    // An eleventh read from a file: each menu lists ten.
    auto* eleventh = new CSaveView;
    eleventh->name = "Onze";
    d->m_SavedViews.AddTail(eleventh);
    Open("&Affichage");
    auto recall = Items(FindPopup(frame->GetMainMenu(), CString("&Appel vue")));
    auto remove = Items(FindPopup(frame->GetMainMenu(), CString("&Detruire vue")));
    ASSERT_EQ(recall.size(), 10u);
    ASSERT_EQ(remove.size(), 10u);
    EXPECT_EQ(recall[1], std::make_pair(30050u, std::string("haut")));
    EXPECT_EQ(remove[9].first, 30068u);
    // Recall puts matrix and scale into the view.
    CSaveView* second = d->m_SavedViews.GetAt(d->m_SavedViews.FindIndex(1));
    second->rotation.Rotate(1, 0.5);
    g.GetViewMatrix().SetIdentity();
    EXPECT_TRUE(Command(30050));
    EXPECT_DOUBLE_EQ(g.GetScale(), 2);
    for (int k = 0; k < 16; ++k)
        EXPECT_DOUBLE_EQ(g.GetViewMatrix().m[k], second->rotation.m[k]);
    // Delete asks with the name; Cancel keeps it, OK deletes it.
    UiTestReset();
    UiTestPushMessageBoxAnswer(IDCANCEL);
    EXPECT_TRUE(Command(30060));
    EXPECT_EQ(d->m_SavedViews.GetCount(), 11);
    UiTestPushMessageBoxAnswer(IDOK);
    EXPECT_TRUE(Command(30060));
    ASSERT_EQ(UiTestMessageBoxTexts().size(), 2u);
    EXPECT_EQ(Utf8(UiTestMessageBoxTexts()[0]), "Destruction de la vue haut, Etes vous sur ?");
    EXPECT_EQ(d->m_SavedViews.GetCount(), 10);
    EXPECT_EQ(names()[1], "Face");
    // A number without a view is ignored.
    while (d->m_SavedViews.GetCount() > 2)
        delete d->m_SavedViews.RemoveTail();
    EXPECT_TRUE(Command(30058));
    EXPECT_TRUE(Command(30068));
    EXPECT_EQ(d->m_SavedViews.GetCount(), 2);
}

TEST_F(FrameTest, AutosaveTick)
{
    Make();
    const auto copies = [&]() {
        int n = 0;
        if (fs::exists(CAutosave::GetFolder().GetString()))
            for (const auto& e : fs::directory_iterator(CAutosave::GetFolder().GetString()))
                n += e.is_regular_file();
        return n;
    };
    // Unchanged: no copy.
    frame->SendMessage(WM_TIMER, ID_AUTOSAVE_TIMER, 0);
    EXPECT_EQ(copies(), 0);
    // Changed: one copy, and no other until it changes again.
    Add(*d, new TestOp(1, -1, 0, "A"));
    d->SetModifiedFlag(TRUE);
    frame->SendMessage(WM_TIMER, ID_AUTOSAVE_TIMER, 0);
    EXPECT_EQ(copies(), 1);
    EXPECT_TRUE(d->IsModified());
    const auto stamp = fs::last_write_time(fs::directory_iterator(CAutosave::GetFolder().GetString())->path());
    frame->SendMessage(WM_TIMER, ID_AUTOSAVE_TIMER, 0);
    EXPECT_EQ(copies(), 1);
    EXPECT_EQ(fs::last_write_time(fs::directory_iterator(CAutosave::GetFolder().GetString())->path()), stamp);
}

TEST_F(FrameTest, PostedOperationIsUsedOnlyWhileInTheDocument)
{
    Make();
    std::vector<COneUsinage*> seen;
    for (UINT id : {29091u, 30765u})
        FrameCommands_Register(id, id, [&](UINT) { seen.push_back(frame->GetCommandOperation()); });
    TestOp* kept = Add(*d, new TestOp(1, -1, 0, "kept"));
    auto gone = std::make_unique<TestOp>(1, -1, 0, "gone");   // never in the document's list
    for (UINT id : {29091u, 30765u}) {
        seen.clear();
        EXPECT_FALSE(frame->OnCommand(id, reinterpret_cast<LPARAM>(kept)));
        EXPECT_FALSE(frame->OnCommand(id, reinterpret_cast<LPARAM>(gone.get())));
        EXPECT_EQ(seen, std::vector<COneUsinage*>{kept}) << id;
        // Without an operation the command takes the ordinary way.
        EXPECT_TRUE(frame->OnCommand(id, 0));
        EXPECT_EQ(seen.back(), nullptr);
    }
    // Removed from the document after the message was posted: not touched.
    d->RemoveUsinage(kept);
    seen.clear();
    EXPECT_FALSE(frame->OnCommand(29091, reinterpret_cast<LPARAM>(kept)));
    EXPECT_TRUE(seen.empty());
    delete kept;
    FrameCommands_Unregister(29091, 29091);
    FrameCommands_Unregister(30765, 30765);
}

TEST_F(FrameTest, LayersListShowsItsRowsAndTakesTheEdits)
{
    Make();
    // The layers page "Calq" shown.
    frame->GetSideView()->GetSheet().SetActivePage(2);
    CListCtrlLayer& list = frame->GetSideView()->GetSheet().m_Page3.GetList();
    ASSERT_TRUE(list.m_hWnd != nullptr);
    list.AddUserLayer("Contours", RGB(255, 0, 0), 1, 3);
    ASSERT_EQ(list.GetItemCount(), list.GetRowCount());
    EXPECT_EQ(list.GetRowCount(), 6);
    // The window shows the rows: name, kind and number, check, colour cell and its editor.
    EXPECT_EQ(Utf8(list.GetItemText(0, 0)), "Geometrie");
    EXPECT_EQ(list.GetItemUserData(5), list.GetRow(5).userValue);
    EXPECT_TRUE(list.GetCheck(5));
    EXPECT_EQ(list.GetCellColors(5, 1).background, RGB(255, 0, 0));
    EXPECT_EQ(list.GetCellColors(5, 1).editorKind, kEditorColour);
    EXPECT_EQ(list.GetCellColors(5, 0).editorKind, kEditorText);
    EXPECT_EQ(list.GetCellColors(0, 0).editorKind, kEditorNone);
    // A name typed in the window becomes the layer's name; a clash gets "_".
    list.AddUserLayer("Trous", RGB(0, 255, 0), 1, 4);
    ASSERT_TRUE(list.StartEdit(6, 0));
    UiTestChars(&list.editBox, "Contours");
    list.EndEdit(TRUE);
    UiTestProcessEvents();
    EXPECT_EQ(list.GetRow(6).text, "Contours_");
    EXPECT_EQ(list.GetItemText(6, 0), "Contours_");
    CString name;
    list.GetLayerName(list.GetUserLayerNumber(1), name);
    EXPECT_EQ(name, "Contours_");
    // A check box clicked in the window hides the layer.
    CRect icon;
    list.GetItemRect(5, &icon, LVIR_ICON);
    const CPoint box(icon.left - 8, icon.CenterPoint().y);
    UiTestMouse(&list, WM_LBUTTONDOWN, box);
    UiTestMouse(&list, WM_LBUTTONUP, box);
    UiTestProcessEvents();
    EXPECT_FALSE(list.GetCheck(5));
    EXPECT_FALSE(list.GetRow(5).checked);
    CAttributes onLayer;
    onLayer.SetLayer(list.GetUserLayerNumber(0));
    EXPECT_FALSE(list.IsAttributesShown(onLayer, false));
}

TEST_F(FrameTest, KeysReachTheZoomWindowAndTheEditPage)
{
    Make();
    CGraphic& g = *frame->GetGraphic();
    // Escape while the window is being drawn ends it; while waiting for the first corner it
    // does not.
    g.SetZoomWindowState(1);
    UiTestKey(&g, VK_ESCAPE);
    EXPECT_EQ(g.GetZoomWindowState(), 1);
    g.SetZoomWindowState(2);
    UiTestKey(&g, VK_ESCAPE);
    EXPECT_EQ(g.GetZoomWindowState(), 0);
    // With an edit page open, the keys of the view go to it.
    RecordingPage page;
    ASSERT_TRUE(page.Create(644, frame));
    CGraphic::SetOpenEditPage(&page);
    g.SetFocus();
    UiTestKey(&g, VK_DELETE);
    UiTestKey(&g, 'A');
    EXPECT_EQ(page.keys, (std::vector<UINT>{VK_DELETE, 'A'}));
    CGraphic::SetOpenEditPage(nullptr);
    UiTestKey(&g, VK_DELETE);
    EXPECT_EQ(page.keys.size(), 2u);
    page.DestroyWindow();
}

TEST_F(FrameTest, LayerAndLineStyleLists)
{
    Make();
    CComboBox combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | CBS_DROPDOWNLIST, CRect(0, 0, 200, 200), frame, 4321));
    const auto texts = [&]() {
        std::vector<std::string> out;
        for (int i = 0; i < combo.GetCount(); ++i) {
            CString t;
            combo.GetLBText(i, t);
            out.push_back(Utf8(t));
        }
        return out;
    };
    // The document's styles: a missing mivo.lin leaves the one solid style.
    frame->FillLineStyleCombo(&combo, nullptr);
    EXPECT_EQ(texts(), std::vector<std::string>{"Forts ______________"});
    EXPECT_EQ(combo.GetCurSel(), 0);
    // "Aucun" and the user layers; the selection stays while it names an entry.
    CListCtrlLayer& layers = frame->GetSideView()->GetSheet().m_Page3.GetList();
    layers.AddUserLayer("Contours", RGB(255, 0, 0), 1, 1);
    layers.AddUserLayer(CString(Utf8ToCp1252("Perçages").c_str()), RGB(0, 255, 0), 1, 2);
    frame->FillLayerCombo(&combo, nullptr);
    EXPECT_EQ(texts(), (std::vector<std::string>{"Aucun", "Contours", "Perçages"}));
    EXPECT_EQ(combo.GetCurSel(), 0);
    combo.SetCurSel(2);
    frame->FillLayerCombo(&combo, nullptr);
    EXPECT_EQ(combo.GetCurSel(), 2);
    layers.SetSelectedRow(6);
    Boxes boxes;
    boxes.answers = {IDNO};
    layers.DeleteSelectedLayer();
    frame->FillLayerCombo(&combo, nullptr);
    EXPECT_EQ(texts(), (std::vector<std::string>{"Aucun", "Contours"}));
    EXPECT_EQ(combo.GetCurSel(), 0);
    combo.DestroyWindow();
}

TEST_F(FrameTest, TipOfTheDayReadsAndWritesTheRegistry)
{
    Make();
    const char* key = "SOFTWARE\\KALDO\\Mivo";
    const auto value = [&](const char* name) {
        char buffer[32] = {};
        return ReadRegistryString(HKEY_CURRENT_USER, key, buffer, sizeof buffer - 1, name) == ERROR_SUCCESS
                   ? std::string(buffer) : std::string("(none)");
    };
    // Without the dialog the command is grey and does nothing.
    EXPECT_TRUE(Grayed(*Open("&Aide"), 30904));
    CMainFrame::SetTipsDialog(&TestTips);
    EXPECT_FALSE(Grayed(*Open("&Aide"), 30904));
    // No key yet: the defaults (shown, tip 0), and nothing is created on OK.
    g_tipCalls = 0;
    EXPECT_TRUE(Command(30904));
    EXPECT_EQ(g_tipCalls, 1);
    EXPECT_EQ(g_tipShow, 1);
    EXPECT_EQ(g_tipNumber, 0);
    EXPECT_EQ(value("DisplayAstuces"), "(none)");
    // With the key: the start-up command opens the tips only when "DisplayAstuces" is 1, and
    // OK writes both values back as decimal texts.
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(h);
    WriteRegistryString(HKEY_CURRENT_USER, key, "DisplayAstuces", "0");
    WriteRegistryString(HKEY_CURRENT_USER, key, "AstucesNb", "2");
    g_tipCalls = 0;
    EXPECT_TRUE(Command(29093));
    EXPECT_EQ(g_tipCalls, 0);
    WriteRegistryString(HKEY_CURRENT_USER, key, "DisplayAstuces", "1");
    EXPECT_TRUE(Command(29093));
    EXPECT_EQ(g_tipCalls, 1);
    EXPECT_EQ(g_tipNumber, 2);
    EXPECT_EQ(value("DisplayAstuces"), "0");
    EXPECT_EQ(value("AstucesNb"), "4");
    // Cancel writes nothing.
    WriteRegistryString(HKEY_CURRENT_USER, key, "DisplayAstuces", "1");
    g_tipAnswer = IDCANCEL;
    EXPECT_TRUE(Command(30904));
    EXPECT_EQ(value("DisplayAstuces"), "1");
    g_tipAnswer = IDOK;

    // No tip to show: the menu command says so and names the folder; the start's tip shows
    // nothing; neither writes anything.
    g_tipAnswer = TIPS_NONE;
    const size_t before = UiTestMessageBoxTexts().size();
    EXPECT_TRUE(Command(30904));
    ASSERT_EQ(UiTestMessageBoxTexts().size(), before + 1);
    const std::string said = Utf8ToCp1252("Aucune astuce du jour n'est installée");
    EXPECT_EQ(std::string(UiTestMessageBoxTexts().back().GetString()).rfind(said, 0), 0u);
    EXPECT_NE(UiTestMessageBoxTexts().back().Find(CAstuces::TipsFolder()), -1);
    EXPECT_TRUE(Command(29093));
    EXPECT_EQ(UiTestMessageBoxTexts().size(), before + 1);
    EXPECT_EQ(value("DisplayAstuces"), "1");
    g_tipAnswer = IDOK;
    CMainFrame::SetTipsDialog(nullptr);
}

namespace {

// The commands of a bar in order, 0 for separators.
std::vector<UINT> Buttons(CToolBar& bar)
{
    std::vector<UINT> out;
    for (int i = 0; i < bar.GetCount(); ++i)
        out.push_back(bar.GetItemID(i));
    return out;
}

CRect WindowRect(CWnd& w)
{
    CRect r;
    w.GetWindowRect(&r);
    return r;
}

// The picture of an image index, as pixels.
std::vector<COLORREF> Picture(CToolBar& bar, int image)
{
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap* old = dc.SelectObject(&bar.GetImages());
    std::vector<COLORREF> out;
    const CSize size = bar.GetButtonSize() - CSize(7, 7);
    for (int y = 0; y < size.cy; ++y)
        for (int x = 0; x < size.cx; ++x)
            out.push_back(dc.GetPixel(size.cx * image + x, y));
    dc.SelectObject(old);
    return out;
}

}  // namespace

// The post-processing command sits in "Fichier" with the document's other outputs, with its key
// and its status text.
TEST_F(FrameTest, PostProcessingCommandInTheFileMenu)
{
    Make();
    const auto items = Items(FindPopup(frame->GetMainMenu(), CString("&Fichier")));
    size_t exportAt = items.size(), postAt = items.size();
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].first == 29067)
            exportAt = i;
        if (items[i].first == 29042) {
            postAt = i;
            EXPECT_EQ(items[i].second, "&Execution Post-processeur\tCtrl+E");
        }
    }
    ASSERT_LT(postAt, items.size());
    EXPECT_EQ(postAt, exportAt + 1);
    CString prompt;
    frame->GetMessageString(29042, prompt);
    EXPECT_EQ(Utf8(prompt), "Lancement d'un post-processeur");
    frame->GetMessageString(30700, prompt);
    EXPECT_EQ(Utf8(prompt), "Post-process (Création des blocs machines)");
}

TEST_F(FrameTest, BarsTitlesButtonsAndDocking)
{
    Tool_SetGraphicLibrary(0);
    Make();
    struct Expected {
        int bar;
        const char* title;
        int id;
        bool shown;
        UINT side;
    };
    const Expected bars[] = {
        {CMainFrame::BAR_STANDARD, "Standard", 59521, true, AFX_IDW_DOCKBAR_TOP},
        {CMainFrame::BAR_VIEW, "Outils Visualisation et gestion usinages", 59535, true, AFX_IDW_DOCKBAR_TOP},
        {CMainFrame::BAR_SIMULATION, "Simulation", 59600, false, AFX_IDW_DOCKBAR_TOP},
        {CMainFrame::BAR_ATTRIBUTES, "Attributs", 59929, true, AFX_IDW_DOCKBAR_BOTTOM},
        {CMainFrame::BAR_SELECTION, "Selection Elements", 59985, false, AFX_IDW_DOCKBAR_RIGHT},
        {CMainFrame::BAR_ISLANDS, "Selection Ilots", 59657, false, AFX_IDW_DOCKBAR_RIGHT},
        {CMainFrame::BAR_TABS, "Gestion des attaches", 59999, false, AFX_IDW_DOCKBAR_RIGHT},
        {CMainFrame::BAR_MATERIAL_SIDE, "Selection Coté Matière", 59830, false, AFX_IDW_DOCKBAR_RIGHT},
        {CMainFrame::BAR_CONSTRUCTION, "Construction Geometrie", 59629, true, AFX_IDW_DOCKBAR_RIGHT},
    };
    for (const Expected& e : bars) {
        SCOPED_TRACE(e.title);
        CFlatToolBar* bar = frame->GetBar(e.bar);
        ASSERT_NE(bar, nullptr);
        CString title;
        bar->GetWindowText(title);
        EXPECT_EQ(Utf8(title), e.title);
        EXPECT_EQ(bar->GetDlgCtrlID(), e.id);
        EXPECT_EQ(bar->IsWindowVisible() != FALSE, e.shown);
        EXPECT_EQ(frame->GetDockSide(bar), e.side);
        EXPECT_EQ(frame->GetControlBar(e.id), bar);
    }
    CFlatToolBar& standard = *frame->GetBar(CMainFrame::BAR_STANDARD);
    CFlatToolBar& view = *frame->GetBar(CMainFrame::BAR_VIEW);
    CFlatToolBar& construction = *frame->GetBar(CMainFrame::BAR_CONSTRUCTION);
    EXPECT_EQ(Buttons(standard),
              (std::vector<UINT>{57600, 57601, 57603, 0, 30851, 57637, 0, 57643, 57644, 0, 57607, 29042}));
    EXPECT_EQ(Buttons(view), (std::vector<UINT>{30076, 30077, 0, 30000, 30017, 30016, 30018, 30024, 30726, 30020, 30021,
                                                30012, 30011, 30013}));
    EXPECT_EQ(Buttons(*frame->GetBar(CMainFrame::BAR_ISLANDS)), (std::vector<UINT>{29039, 29038, 29024, 29025}));
    // The view bar right of the standard bar in its row; the construction bar at the right edge,
    // the attributes bar at the bottom over the status bar.
    EXPECT_EQ(WindowRect(view).left, WindowRect(standard).right);
    EXPECT_EQ(WindowRect(view).top, WindowRect(standard).top);
    CRect client;
    frame->GetClientRect(&client);
    frame->ClientToScreen(&client);
    EXPECT_EQ(WindowRect(construction).right, client.right);
    EXPECT_TRUE(construction.IsColumn());
    EXPECT_EQ(WindowRect(*frame->GetBar(CMainFrame::BAR_ATTRIBUTES)).bottom, WindowRect(frame->GetStatusBarNC()).top);
    // The side view and the graphic view fill what the bars leave.
    EXPECT_EQ(WindowRect(frame->GetSplitter()).right, WindowRect(construction).left);
    EXPECT_EQ(WindowRect(frame->GetSplitter()).top, WindowRect(standard).bottom);

    // Simulation bar: slider 29108 at 10 in 0-40, pass field of 4 characters, check group.
    CFlatToolBarSlider& sim = *frame->GetSimulationBar();
    EXPECT_EQ(sim.slider.GetPos(), 10);
    EXPECT_EQ(sim.slider.GetRangeMin(), 0);
    EXPECT_EQ(sim.slider.GetRangeMax(), 40);
    EXPECT_EQ(sim.slider.GetDlgCtrlID(), 29108);
    EXPECT_EQ(sim.pass.GetDlgCtrlID(), 29089);
    EXPECT_EQ(sim.pass.GetLimitText(), 4u);
    EXPECT_EQ((sim.GetButtonStyle(0) & TBBS_CHECKGROUP), static_cast<UINT>(TBBS_CHECKGROUP));
    CRect slot;
    sim.GetItemRect(sim.CommandToIndex(ID_SIM_SPEED_BUTTON), &slot);
    EXPECT_EQ(slot.Width(), 80);

    // Attributes bar: the picker's default colour with its label, the layer list's one entry.
    CFlatToolBarAttribute& attributes = *frame->GetAttributesBar();
    EXPECT_EQ(attributes.colour.GetDefaultColor(), RGB(96, 192, 200));
    EXPECT_TRUE(attributes.colour.GetComboLook());
    ASSERT_EQ(attributes.layers.GetCount(), 1);
    CString automatic;
    attributes.layers.GetLBText(0, automatic);
    EXPECT_EQ(automatic, "Automatic");

    // Construction bar: button 3 runs 30149 with the circle pull-out's first picture, and its
    // right click opens that pull-out with 30149 checked.
    EXPECT_EQ(construction.GetItemID(3), 30149u);
    CFlatToolBar circle;
    ASSERT_TRUE(circle.Create(frame, WS_CHILD));
    ASSERT_TRUE(circle.LoadFlatToolBar(600));
    EXPECT_EQ(Picture(construction, 3), Picture(circle, 0));
    EXPECT_NE(Picture(construction, 3), Picture(construction, 2));
    circle.DestroyWindow();
    CRect b3;
    construction.GetItemRect(3, &b3);
    UiTestMouse(&construction, WM_RBUTTONUP, b3.CenterPoint());
    CFlatToolBarPalette* pullOut = CFlatToolBar::OpenPalette();
    ASSERT_NE(pullOut, nullptr);
    EXPECT_EQ(Buttons(*pullOut), (std::vector<UINT>{30149, 30148}));
    EXPECT_TRUE(pullOut->GetButtonStyle(0) & TBBS_CHECKED);
    // A frame command closes it.
    Command(30017);
    EXPECT_EQ(CFlatToolBar::OpenPalette(), nullptr);

    // The toggles.
    frame->ShowSimulationBar(1);
    EXPECT_TRUE(sim.IsWindowVisible());
    EXPECT_TRUE(frame->IsSimulationMode());
    // Right of the view bar where the row has room for it; in a window too narrow for the
    // row, on a line of its own under the standard bar, whole (its slider in reach), the
    // views below it.
    {
        CRect saved;
        frame->GetWindowRect(&saved);
        frame->MoveWindow(saved.left, saved.top, 1700, saved.Height());
        frame->RecalcLayout();
        EXPECT_EQ(WindowRect(sim).left, WindowRect(view).right);
        EXPECT_EQ(WindowRect(sim).top, WindowRect(view).top);
        frame->MoveWindow(saved.left, saved.top, 1000, saved.Height());
        frame->RecalcLayout();
        CRect inside;
        frame->GetClientRect(&inside);
        frame->ClientToScreen(&inside);
        const CRect simRect = WindowRect(sim);
        EXPECT_EQ(simRect.left, inside.left);
        EXPECT_LE(simRect.right, inside.right);
        EXPECT_GE(simRect.top, WindowRect(view).bottom);
        CRect slider;
        sim.slider.GetWindowRect(&slider);
        EXPECT_LE(slider.right, inside.right);
        EXPECT_EQ(WindowRect(frame->GetSplitter()).top, simRect.bottom);
        frame->MoveWindow(saved.left, saved.top, saved.Width(), saved.Height());
        frame->RecalcLayout();
    }
    frame->ShowSimulationBar(1);
    EXPECT_TRUE(frame->IsSimulationMode());
    Command(30001);
    EXPECT_FALSE(sim.IsWindowVisible());
    EXPECT_FALSE(frame->IsSimulationMode());
    Command(30019);
    EXPECT_FALSE(view.IsWindowVisible());
    Command(30019);
    EXPECT_TRUE(view.IsWindowVisible());
    Command(29027);
    EXPECT_FALSE(construction.IsWindowVisible());
    EXPECT_EQ(WindowRect(frame->GetSplitter()).right, client.right);

    // With OpenGL the view bar keeps its shading button.
    tmpl.reset();
    Tool_SetGraphicLibrary(1);
    Make();
    EXPECT_EQ(frame->GetBar(CMainFrame::BAR_VIEW)->GetItemID(frame->GetBar(CMainFrame::BAR_VIEW)->GetCount() - 1), 30786u);
    Tool_SetGraphicLibrary(0);
}

// Every button of every bar and pull-out shows a picture of its own (drawn, not a tile), and
// hovering it shows its tooltip (the short form of its status text) and its status text.
TEST_F(FrameTest, EveryButtonHasItsPictureTooltipAndStatusText)
{
    Make();
    std::vector<CFlatToolBar*> bars;
    for (int b : {CMainFrame::BAR_STANDARD, CMainFrame::BAR_VIEW, CMainFrame::BAR_SIMULATION, CMainFrame::BAR_ATTRIBUTES,
                  CMainFrame::BAR_SELECTION, CMainFrame::BAR_ISLANDS, CMainFrame::BAR_TABS,
                  CMainFrame::BAR_MATERIAL_SIDE, CMainFrame::BAR_CONSTRUCTION})
        bars.push_back(frame->GetBar(b));
    std::vector<std::unique_ptr<CFlatToolBar>> pullOuts;
    for (const auto& p : ConstructionPullOuts()) {
        pullOuts.push_back(std::make_unique<CFlatToolBar>());
        ASSERT_TRUE(pullOuts.back()->CreateEx(frame, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY));
        ASSERT_TRUE(pullOuts.back()->LoadFlatToolBar(p.second));
        bars.push_back(pullOuts.back().get());
    }
    int seen = 0;
    for (CFlatToolBar* bar : bars) {
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->GetButtonSize(), CSize(27, 27));
        bar->ShowWindow(SW_SHOW);
        frame->RecalcLayout();
        std::vector<std::vector<COLORREF>> pictures;
        for (int i = 0; i < bar->GetCount(); ++i) {
            UINT id = 0, style = 0;
            int image = 0;
            bar->GetButtonInfo(i, id, style, image);
            if (style & TBBS_SEPARATOR)
                continue;
            SCOPED_TRACE(testing::Message() << "command " << id);
            ++seen;
            EXPECT_TRUE(HasCommandPicture(id));
            // Drawn in several colours over the face, unlike the picture of any other button.
            const std::vector<COLORREF> picture = Picture(*bar, image);
            std::set<COLORREF> colours(picture.begin(), picture.end());
            EXPECT_GT(colours.size(), 4u);
            EXPECT_EQ(std::count(pictures.begin(), pictures.end(), picture), 0);
            pictures.push_back(picture);
            // The status string "text\ntooltip".
            const CString text = LoadString(id);
            const int nl = text.Find('\n');
            ASSERT_GT(nl, 0) << text.GetString();
            CRect r;
            bar->GetItemRect(i, &r);
            UiTestMouse(bar, WM_MOUSEMOVE, r.CenterPoint());
            EXPECT_EQ(UiTestToolTipText(bar), text.Mid(nl + 1));
            EXPECT_FALSE(text.Mid(nl + 1).IsEmpty());
            EXPECT_EQ(frame->GetStatusBarNC().GetPaneText(0), text.Left(nl));
            UiTestMouseLeave(bar);
        }
    }
    EXPECT_GT(seen, 80);
    // The post-processing command has its picture and texts for the bar that carries it.
    EXPECT_TRUE(HasCommandPicture(29042));
    EXPECT_EQ(Utf8(LoadString(29042)), "Lancement d'un post-processeur\nExecution Post-processeur (Ctrl+E)");
}

TEST_F(FrameTest, AttributesBarSetsTheCurrentAttributes)
{
    Make();
    CFlatToolBarAttribute& bar = *frame->GetAttributesBar();
    CAttributes& a = d->m_CurrentAttributes;
    frame->FillLayerCombo();
    ASSERT_GE(bar.layers.GetCount(), 1);
    // "Aucun": layer -1, the picker shows the "Geometrie" colour.
    bar.layers.SetCurSel(0);
    bar.OnLayerChosen();
    EXPECT_EQ(a.GetLayer(), -1);
    EXPECT_EQ(bar.colour.GetDefaultColor(), GetGeometryLayerColor());
    // A colour chosen: current colour and the picker's default, label hidden.
    bar.SendMessage(CPN_SELENDOK, RGB(10, 20, 30), ID_CURRENT_COLOUR);
    EXPECT_EQ(a.GetColor(), static_cast<int>(RGB(10, 20, 30)));
    EXPECT_EQ(bar.colour.GetDefaultColor(), RGB(10, 20, 30));
    EXPECT_FALSE(bar.colour.GetComboLook());
    EXPECT_TRUE(a.HasOwnAttributes());
    // The automatic colour: -1, the label shown, the layer's colour back in the picker.
    bar.SendMessage(CPN_SELENDOK, CLR_AUTOMATIC, ID_CURRENT_COLOUR);
    EXPECT_EQ(a.GetColor(), -1);
    EXPECT_TRUE(bar.colour.GetComboLook());
    EXPECT_EQ(bar.colour.GetDefaultColor(), GetGeometryLayerColor());
    // Line style 0 is a style of its own; -1 for all three clears the flag.
    frame->FillLineStyleCombo();
    bar.lineStyles.SetCurSel(-1);
    bar.OnLineStyleChosen();
    EXPECT_EQ(a.GetLineStyle(), -1);
    EXPECT_FALSE(a.HasOwnAttributes());
    if (bar.lineStyles.GetCount() > 0) {
        bar.lineStyles.SetCurSel(0);
        bar.OnLineStyleChosen();
        EXPECT_EQ(a.GetLineStyle(), 0);
        EXPECT_TRUE(a.HasOwnAttributes());
    }
}

namespace {

// A pick mode that records what the view hands it.
class MousePick : public CPick {
public:
    using CPick::CPick;
    std::vector<std::string> calls;
    int GetKind() override { return 2; }
    void ShowBar(bool) override {}
    void Draw(CDC*, const CMatrix44&, int) override {}
    void OnLButtonDown(UINT, int x, int y) override { calls.push_back("down " + std::to_string(x) + "," + std::to_string(y)); }
    void OnLButtonUp(UINT, int, int) override { calls.push_back("up"); }
    void OnLButtonDblClk(UINT, int, int) override { calls.push_back("dblclk"); }
    void Validate(UINT, int, int) override { calls.push_back("validate"); }
    void OnRButtonDown(UINT, int, int) override { calls.push_back("right"); }
    void OnRButtonDblClk(UINT, int, int) override { calls.push_back("rightdbl"); }
    void OnMouseMove(UINT, int x, int y) override { calls.push_back("move " + std::to_string(x) + "," + std::to_string(y)); }
    void SetFlags(int) override {}
};

class MousePage : public CUviewPageEdit {
public:
    std::vector<std::string> calls;
    void OnViewMouseMove(UINT, int x, int y, double, double, double) override
    {
        calls.push_back("move " + std::to_string(x) + "," + std::to_string(y));
    }
    void OnViewLButtonDown(UINT, int, int) override { calls.push_back("down"); }
    void OnViewMButtonDown(UINT, int, int) override { calls.push_back("middle"); }
};

}  // namespace

TEST_F(FrameTest, ViewMouseZoomsPansTurnsAndHandsTheRestOn)
{
    Make();
    CGraphic& g = *frame->GetGraphic();
    // Wheel: a notch backwards at 0.1 gives 0.088; a step to 0 is ignored.
    g.SetScale(0.1);
    CPoint at(20, 20);
    g.ClientToScreen(&at);
    g.ZoomAtCursor(-120, at);
    EXPECT_NEAR(g.GetScale(), 0.088, 1e-12);
    g.ZoomAtCursor(-1000, at);
    EXPECT_NEAR(g.GetScale(), 0.088, 1e-12);

    // Shift and the left button, 100 pixels up: twice the scale; steps compound.
    g.SetScale(1);
    g.OnViewLButtonDown(MK_SHIFT, CPoint(100, 300));
    g.OnViewMouseMove(MK_SHIFT | MK_LBUTTON, CPoint(100, 200));
    EXPECT_NEAR(g.GetScale(), 2, 1e-9);
    g.OnViewMouseMove(MK_SHIFT | MK_LBUTTON, CPoint(100, 100));
    EXPECT_NEAR(g.GetScale(), 4, 1e-9);

    // Control and the left button across the render width: half a turn about the vertical.
    d->m_RotationCentreMode = 0;
    const CRect area = g.GetRenderArea();
    const CMatrix44 before = g.GetViewMatrix();
    g.OnViewLButtonDown(MK_CONTROL, CPoint(area.left, 50));
    g.OnViewMouseMove(MK_CONTROL | MK_LBUTTON, CPoint(area.right, 50));
    CVector x(1, 0, 0), y(0, 1, 0), x0(1, 0, 0), y0(0, 1, 0);
    TransformDir(x, g.GetViewMatrix(), x);
    TransformDir(y, g.GetViewMatrix(), y);
    TransformDir(x0, before, x0);
    TransformDir(y0, before, y0);
    EXPECT_NEAR(x.x, -x0.x, 1e-5);
    EXPECT_NEAR(y.y, y0.y, 1e-9);

    // Control and the right button pan by the move over the scale, Y up.
    CMatrix44 panned = g.GetViewMatrix();
    g.OnViewRButtonDown(MK_CONTROL, CPoint(10, 10));
    g.OnViewMouseMove(MK_CONTROL | MK_RBUTTON, CPoint(30, 5));
    panned.AddTranslation(20 / g.GetScale(), 5 / g.GetScale(), 0);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(g.GetViewMatrix().m[i], panned.m[i], 1e-9) << i;

    // A pick mode gets the plain mouse; without one the open edit page does.
    WORD prompts[5] = {PICK_NO_PROMPT, PICK_NO_PROMPT, PICK_NO_PROMPT, PICK_NO_PROMPT, PICK_NO_PROMPT};
    auto* pick = new MousePick(d, 0, 1, 1, prompts);
    d->SetCurrentTool(pick);
    g.OnViewMouseMove(0, CPoint(40, 41));
    g.OnViewLButtonDown(0, CPoint(42, 43));
    g.OnViewLButtonUp(0, CPoint(42, 43));
    g.OnViewMButtonDown(0, CPoint(42, 43));
    g.OnViewRButtonDown(0, CPoint(42, 43));
    g.OnViewMouseMove(MK_CONTROL, CPoint(44, 44));   // Control: the view keeps it
    EXPECT_EQ(pick->calls, (std::vector<std::string>{"move 40,41", "down 42,43", "up", "validate", "right"}));
    d->SetCurrentTool(nullptr);
    delete pick;
    MousePage page;
    CGraphic::SetOpenEditPage(&page);
    g.OnViewMouseMove(0, CPoint(50, 51));
    g.OnViewLButtonDown(0, CPoint(50, 51));
    g.OnViewMButtonDown(0, CPoint(50, 51));
    EXPECT_EQ(page.calls, (std::vector<std::string>{"move 50,51", "down", "middle"}));
    CGraphic::SetOpenEditPage(nullptr);

    // Zoom window: armed by 30016, the first press starts it, the second zooms to it.
    g.SetScale(1);
    Command(ID_ZOOM_WINDOW);
    EXPECT_EQ(g.GetZoomWindowState(), 1);
    g.OnViewLButtonDown(0, CPoint(100, 100));
    EXPECT_EQ(g.GetZoomWindowState(), 2);
    // While it is drawn the window shows as a light grey frame.
    g.OnViewMouseMove(0, CPoint(180, 140));
    {
        CBitmap shot;
        ASSERT_TRUE(UiTestGrabWindow(&g, shot));
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CBitmap* old = dc.SelectObject(&shot);
        EXPECT_EQ(dc.GetPixel(140, 100), RGB(200, 200, 200));
        EXPECT_EQ(dc.GetPixel(179, 120), RGB(200, 200, 200));
        EXPECT_NE(dc.GetPixel(140, 120), RGB(200, 200, 200));
        dc.SelectObject(old);
    }
    g.OnViewLButtonDown(0, CPoint(200, 150));
    EXPECT_EQ(g.GetZoomWindowState(), 0);
    CRect client;
    g.GetClientRect(&client);
    EXPECT_NEAR(g.GetScale(), std::min(client.Width() / 100.0, client.Height() / 50.0), 1e-9);
}

namespace {

// An element pick of the frame tests: records its validations.
class BoxPick : public CPick {
public:
    BoxPick(CUsinagesDoc* doc, int kind) : CPick(doc, 0xFFFF, 1, 1, nullptr), kind(kind) {}
    int GetKind() override { return kind; }
    void ShowBar(bool) override {}
    void Draw(CDC*, const CMatrix44&, int) override {}
    void OnLButtonDblClk(UINT, int, int) override {}
    void OnRButtonDown(UINT, int, int) override {}
    void OnRButtonDblClk(UINT, int, int) override {}
    void OnMouseMove(UINT, int, int) override {}
    void SetFlags(int value) override { m_Option = value; }
    void Validate(UINT, int, int) override { ++validations; }
    int kind;
    int validations = 0;
};

}  // namespace

TEST_F(FrameTest, PickBarsTakeEscapeAndReturn)
{
    Make();
    frame->SetCommandCallback(&TestRoutine);
    g_calls = 0;
    g_answer = false;
    auto key = [&](UINT vk) {
        MSG m{frame->m_hWnd, WM_KEYDOWN, vk, 1, {0, 0}};
        frame->PreTranslateMessage(&m);
        UiTestProcessEvents();
    };
    // Islands or material side shown: Escape ends the pick.
    for (int bar : {CMainFrame::BAR_ISLANDS, CMainFrame::BAR_MATERIAL_SIDE}) {
        auto* pick = new BoxPick(d, PICK_KIND_ISLANDS);
        pick->m_Argument = 7;
        d->SetCurrentTool(pick);
        frame->ShowControlBar(frame->GetBar(bar), TRUE, FALSE);
        key(VK_ESCAPE);
        EXPECT_EQ(d->GetCurrentTool(), nullptr);
        EXPECT_EQ(g_lastArgument, 7u);
        frame->ShowControlBar(frame->GetBar(bar), FALSE, FALSE);
    }
    EXPECT_EQ(g_calls, 2);
    // The element selection bar: Escape ends a box being dragged, without ending the pick.
    frame->ShowControlBar(frame->GetBar(CMainFrame::BAR_SELECTION), TRUE, FALSE);
    const INT_PTR elems = d->GetElemTree()->GetCount();
    auto* elements = new CPickElem(d, PICK_GEOMETRY, 1, 1, nullptr);
    d->SetCurrentTool(elements);
    elements->OnLButtonDown(MK_LBUTTON, 100, 100);   // on empty space, then dragged: a box
    elements->OnMouseMove(MK_LBUTTON, 150, 150);
    ASSERT_EQ(elements->GetBoxState(), 2);
    elements->OnMouseMove(MK_LBUTTON, 160, 160);
    EXPECT_EQ(d->GetElemTree()->GetCount(), elems + 1) << "the box is drawn";
    key(VK_ESCAPE);
    EXPECT_EQ(d->GetCurrentTool(), elements);
    EXPECT_EQ(elements->GetBoxState(), 0);
    EXPECT_EQ(d->GetElemTree()->GetCount(), elems) << "the box element is gone";
    // Return validates the element pick (nothing picked: it goes on); Escape without a box
    // ends it.
    key(VK_RETURN);
    EXPECT_EQ(d->GetCurrentTool(), elements);
    key(VK_ESCAPE);
    EXPECT_EQ(d->GetCurrentTool(), nullptr);
    EXPECT_EQ(g_calls, 3);
    // Cancelling during a box drag removes the box too.
    auto* pick = new BoxPick(d, PICK_KIND_ELEMENTS);
    d->SetCurrentTool(pick);
    d->GetElemTree()->AddHead(new CSelRectElem(0, 0, 5, 5));
    pick->m_SelectState = 2;
    EXPECT_TRUE(Command(29025));
    EXPECT_EQ(d->GetElemTree()->GetCount(), elems);
    frame->SetCommandCallback(nullptr);
}

TEST_F(FrameTest, ConstructionBarMirrorsTheRunningGeometryCommand)
{
    Make();
    CFlatToolBar& bar = *frame->GetBar(CMainFrame::BAR_CONSTRUCTION);
    const int i = bar.CommandToIndex(30115);
    ASSERT_GE(i, 0);
    // A starter checks its item and registers its routine.
    frame->GetMainMenu().CheckMenuItem(30115, MF_BYCOMMAND | MF_CHECKED);
    frame->SetCommandCallback(&TestRoutine);
    EXPECT_TRUE(bar.GetButtonStyle(i) & TBBS_CHECKED);
    // Destroying the pick unchecks menu and button.
    d->SetCurrentTool(new BoxPick(d, PICK_KIND_POINTS));
    d->DeleteCurrentTool();
    EXPECT_FALSE(Checked(frame->GetMainMenu(), 30115));
    EXPECT_FALSE(bar.GetButtonStyle(i) & TBBS_CHECKED);
    frame->SetCommandCallback(nullptr);
}

TEST_F(FrameTest, ShadingDropsTheListsOfPicturesAndFacetModels)
{
    Make();
    TestOp* picture = Add(*d, new TestOp(KIND_IMAGE_ENGRAVING));
    TestOp* facets = Add(*d, new TestOp(KIND_FACET_MODEL));
    TestOp* other = Add(*d, new TestOp(KIND_USER_PROFILE));
    // Without an OpenGL context the lists are only forgotten; a plain profile keeps its own.
    picture->glList = 0;
    facets->glList = 0;
    other->glList = 0;
    CFlatToolBar* view = frame->GetBar(CMainFrame::BAR_VIEW);
    SetShadedMode(false);
    EXPECT_TRUE(Command(ID_SHADED));
    EXPECT_TRUE(GetShadedMode());
    const int i = view->CommandToIndex(ID_SHADED);
    if (i >= 0)   // the button is there with OpenGL only
        EXPECT_TRUE(view->GetButtonStyle(i) & TBBS_CHECKED);
    EXPECT_TRUE(Command(ID_SHADED));
    EXPECT_FALSE(GetShadedMode());
    if (i >= 0)
        EXPECT_FALSE(view->GetButtonStyle(i) & TBBS_CHECKED);
}

TEST_F(FrameTest, UndoAndRedoFollowTheDrawingHistory)
{
    Make();
    auto* pool = dynamic_cast<CGeom_pool*>(d->GetGeomPool());
    ASSERT_NE(pool, nullptr);
    CMenu* edit = Open("&Edition");
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(Grayed(frame->GetMainMenu(), ID_EDIT_UNDO));
    EXPECT_TRUE(Grayed(frame->GetMainMenu(), ID_EDIT_REDO));
    pool->NewUndoStep();
    auto* seg = new CSegment_type(CVector(0, 0, 0), CVector(1, 0, 0));
    pool->AddElem(seg);
    Open("&Edition");
    EXPECT_FALSE(Grayed(frame->GetMainMenu(), ID_EDIT_UNDO));
    EXPECT_TRUE(Grayed(frame->GetMainMenu(), ID_EDIT_REDO));
    const INT_PTR count = pool->geometry->GetCount();
    EXPECT_TRUE(Command(ID_EDIT_UNDO));
    EXPECT_EQ(pool->geometry->GetCount(), count - 1);
    Open("&Edition");
    EXPECT_TRUE(Grayed(frame->GetMainMenu(), ID_EDIT_UNDO));
    EXPECT_FALSE(Grayed(frame->GetMainMenu(), ID_EDIT_REDO));
    EXPECT_TRUE(Command(ID_EDIT_REDO));
    EXPECT_EQ(pool->geometry->GetCount(), count);
}

TEST_F(FrameTest, ZoomWindowShowsItsButtonPressedUntilItEnds)
{
    SetDisplayMode(DISPLAY_GDI);
    Make();
    CFlatToolBar* view = frame->GetBar(CMainFrame::BAR_VIEW);
    const int i = view->CommandToIndex(ID_ZOOM_WINDOW);
    ASSERT_GE(i, 0);
    EXPECT_FALSE(view->GetButtonStyle(i) & TBBS_CHECKED);
    EXPECT_TRUE(Command(ID_ZOOM_WINDOW));
    EXPECT_TRUE(view->GetButtonStyle(i) & TBBS_CHECKED);
    EXPECT_TRUE(Command(30000));   // another command ends it
    EXPECT_EQ(frame->GetGraphic()->GetZoomWindowState(), 0);
    EXPECT_FALSE(view->GetButtonStyle(i) & TBBS_CHECKED);
}

// Accessors that the frame's neighbours offer.
TEST(NeighbourAccessors, DependenceStoredCentreAndNumericToolbarName)
{
    struct Case { int dependence; int answer; } const cases[] = {{0, 0}, {3, 1}, {-2, 1}};
    for (const Case& c : cases) {
        TestOp op;
        op.dependence = c.dependence;
        EXPECT_EQ(op.HasDependence(), c.answer) << c.dependence;
        op.dependence = 0;  // a repeat shares its definition; this one frees its own
    }
    // An arc whose centre was never computed: the stored centre as it stands.
    // An arc moved by a matrix: its centre waits to be computed again.
    CArc_type arc(CVector(3, 2, 0), CVector(2, 3, 0), CVector(1, 2, 0));
    CMatrix44 shift;
    shift.SetTranslation(5, 0, 0);
    arc.Transform(shift);
    ASSERT_TRUE(arc.IsCentreDirty());
    double x = -9, y = -9;
    arc.GetCenterXY(x, y);
    EXPECT_EQ(x, arc.GetCentre().x);
    EXPECT_EQ(y, arc.GetCentre().y);
    EXPECT_TRUE(arc.IsCentreDirty()) << "the stored centre is read, not computed";
    double cx = 0, cy = 0, cz = 0;
    arc.GetCenter(cx, cy, cz);
    EXPECT_FALSE(arc.IsCentreDirty());
    EXPECT_NEAR(cx, 7, 1e-12);
    EXPECT_NEAR(cy, 2, 1e-12);
    // The numeric loader names the resource by the low 16 bits.
    UiTestReset();
    RegisterFrameToolBars();
    CFlatToolBar bar;
    EXPECT_TRUE(bar.LoadFlatToolBar(0x10000u + IDR_TABS_BAR));
    EXPECT_EQ(bar.GetCount(), 4);
    EXPECT_EQ(bar.GetItemID(0), 30896u);
    EXPECT_FALSE(bar.LoadFlatToolBar(0x10000u + 4711u));
    EXPECT_EQ(bar.GetCount(), 4) << "unchanged when it cannot be loaded";
}

TEST_F(FrameTest, StatusBarShowsTheSimulatedToolAndKeepsItFromTheMouse)
{
    Make();
    CStatusBar_NC& bar = frame->GetStatusBarNC();
    const int pane = bar.CommandToIndex(ID_INDICATOR_XYZ);
    ASSERT_GE(pane, 0);
    frame->FitSimulationPane();
    EXPECT_TRUE(bar.IsSimulationDisplay());
    frame->ShowToolPosition("Fraise P1 D6", 0, CVector(1.5, -2, 300), 0);
    EXPECT_EQ(bar.GetPaneText(pane), CString("X:+0001.500 Y:-0002.000 Z:+0300.000 F:MAX          "));
    EXPECT_EQ(bar.GetToolText(), CString("Fraise P1 D6"));
    bar.ShowToolPosition("", 0, CVector(0, 0, 0), 2.5);
    EXPECT_EQ(bar.GetPaneText(pane), CString("X:+0000.000 Y:+0000.000 Z:+0000.000 F:2.5000        "));
    bar.ShowToolPosition("", 1, CVector(0, 0, 0), 1234.9);
    EXPECT_EQ(bar.GetPaneText(pane), CString("X:+000.0000 Y:+000.0000 Z:+000.0000 F:01234        "));
    // The mouse does not overwrite the tool while the pane shows the simulation.
    bar.ShowPosition(5, 5, 5, 0, 0);
    EXPECT_EQ(bar.GetPaneText(pane), CString("X:+000.0000 Y:+000.0000 Z:+000.0000 F:01234        "));
    // The imaginary tip adds the stored offset to the shown position.
    bar.SetRelativeOrigin(CVector(-3, 0, 3));
    bar.SetImaginaryTip(true);
    bar.ShowToolPosition("", 0, CVector(10, 0, 0), 0);
    EXPECT_EQ(bar.GetPaneText(pane), CString("X:+0007.000 Y:+0000.000 Z:+0003.000 F:MAX          "));
    EXPECT_DOUBLE_EQ(bar.GetToolPosition().x, 10);
    bar.FitPositionPane();
    EXPECT_FALSE(bar.IsSimulationDisplay());
    EXPECT_TRUE(bar.GetToolText().IsEmpty());
    bar.ShowPosition(5, 5, 5, 0, 0);
    EXPECT_EQ(bar.GetPaneText(pane), CString("X:+0005.000 Y:+0005.000 Z:+0005.000"));
}

TEST_F(FrameTest, SimulationStartShowsTheBarAndStopsARunningPlayback)
{
    Make();
    auto* op = new CTestOperation(1, 1);
    op->strategy = 0;
    d->AddUsinage(op);
    ASSERT_FALSE(frame->IsSimulationMode());
    d->BeginSimulation(op, true);
    EXPECT_TRUE(frame->IsSimulationMode());
    EXPECT_TRUE(frame->GetStatusBarNC().IsSimulationDisplay());
    EXPECT_EQ(d->m_SimulatedUsinage, op);
    // A playback running: command 29105 reaches the frame before the new start.
    std::vector<UINT> sent;
    FrameCommands_Register(29105, 29105, [&](UINT id) { sent.push_back(id); });
    frame->SetSimulationTimerRunning(true);
    d->BeginSimulation(op, true);
    frame->SetSimulationTimerRunning(false);
    FrameCommands_Unregister(29105, 29105);
    EXPECT_EQ(sent, std::vector<UINT>{29105});
}

TEST_F(FrameTest, AttributesDialogOpensOnThePickedItemsAttributes)
{
    Make();
    CListCtrlLayer& layers = frame->GetSideView()->GetSheet().m_Page3.GetList();
    layers.AddUserLayer("Contours", RGB(255, 0, 0), 1, 7);
    layers.AddUserLayer("Trous", RGB(0, 255, 0), 1, 9);
    const unsigned dashes[] = {6, 3};
    d->GetLineStyles().AddStyle("Tirets", "__ __ __", dashes, 2, -1);
    // Differing layers (-2): "apply layer" off, its combo disabled; colour and style shown.
    CAttributesDlg dlg(frame);
    dlg.attributes.SetColor(RGB(255, 0, 0));
    dlg.attributes.SetLayer(-2);
    dlg.attributes.SetLineStyle(1);
    const int trous = layers.GetUserLayerNumber(1);
    ASSERT_NE(trous, -1);
    UiTestPushDialogStep([&](CDialog& w) {
        auto& a = static_cast<CAttributesDlg&>(w);
        EXPECT_EQ(a.IsDlgButtonChecked(CAttributesDlg::IDC_ATTR_APPLY_LAYER), 0u);
        EXPECT_EQ(a.IsDlgButtonChecked(CAttributesDlg::IDC_ATTR_APPLY_COLOUR), 1u);
        EXPECT_FALSE(a.m_Layers.IsWindowEnabled());
        EXPECT_TRUE(a.m_Colour.IsWindowEnabled());
        EXPECT_EQ(a.m_Colour.GetColor(), RGB(255, 0, 0));
        EXPECT_EQ(a.m_Colour.GetDefaultColor(), ATTRIBUTES_AUTO_COLOUR);
        EXPECT_EQ(a.m_Colour.GetCustomText(), CString("Plus de couleurs"));
        EXPECT_FALSE(a.m_Colour.GetComboLook());
        EXPECT_STREQ(ColourPaletteEntry(0).name.GetString(), "Noir");
        EXPECT_EQ(a.m_Styles.GetCurSel(), 1);
        EXPECT_EQ(a.m_Layers.GetCount(), 3);
        // The box turns the layer combo on; the picker's exact automatic colour.
        UiTestClickButton(&a, CAttributesDlg::IDC_ATTR_APPLY_LAYER);
        EXPECT_TRUE(a.m_Layers.IsWindowEnabled());
        a.m_Layers.SetCurSel(2);
        a.m_Colour.SetColor(RGB(96, 192, 200));
        a.m_Styles.SetCurSel(0);
        const std::string out = std::string(MIVO_TEST_SOURCE_DIR) + "/../../../docs/images/attributes_dialog.png";
        EXPECT_TRUE(UiTestSaveWindowImage(&a, out.c_str()));
        UiTestClickButton(&a, IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.attributes.GetColor(), -1);
    EXPECT_EQ(dlg.attributes.GetLayer(), trous);
    EXPECT_EQ(dlg.attributes.GetLineStyle(), 0);   // the first style entry is style 0
    EXPECT_TRUE(dlg.attributes.HasOwnAttributes());
    EXPECT_EQ(dlg.m_ApplyLayer, 1);

    // Unset values: entry 0 everywhere; the first layer entry and the automatic value store -1.
    CAttributesDlg again(frame);
    UiTestPushDialogStep([&](CDialog& w) {
        auto& a = static_cast<CAttributesDlg&>(w);
        EXPECT_EQ(a.m_Layers.GetCurSel(), 0);
        EXPECT_EQ(a.m_Styles.GetCurSel(), 0);
        EXPECT_EQ(a.m_Colour.GetColor(), ATTRIBUTES_AUTO_COLOUR);
        a.m_Colour.SetColor(CLR_AUTOMATIC);
        a.m_Styles.SetCurSel(-1);
        UiTestClickButton(&a, IDOK);
    });
    ASSERT_EQ(again.DoModal(), IDOK);
    EXPECT_EQ(again.attributes.GetColor(), -1);
    EXPECT_EQ(again.attributes.GetLayer(), -1);
    EXPECT_EQ(again.attributes.GetLineStyle(), -1);
    EXPECT_FALSE(again.attributes.HasOwnAttributes());
    SetColorNames(0);
}

namespace {

// The work-plane dialog on a plane of the document's geometry.
class WorkPlaneTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        SetWorkPlaneMachine(CWorkPlaneMachine());
    }
    void TearDown() override
    {
        WorkPlaneDialog_SetPickMakers(nullptr, nullptr);
        WorkPlaneDialog_SetHelp(nullptr);
        SetWorkPlaneMachine(CWorkPlaneMachine());
        FrameTest::TearDown();
    }
    CReferentiel* NewPlane(const char* name, int type)
    {
        auto* plane = new CReferentiel;
        d->GetGeomPool()->geometry->AddTail(plane);
        CDialogReferentiel& r = plane->GetDefinition();
        r.m_Owner = plane;
        r.m_Name = name;
        r.m_DefType = type;
        return plane;
    }
    static CWorkPlaneDialog& Window(CDialog& w)
    {
        return *static_cast<CWorkPlaneDialog*>(static_cast<CDialogReferentiel&>(w).GetWindowPart());
    }
    static bool Enabled(CDialog& w, UINT id) { return w.GetDlgItem(id)->IsWindowEnabled() != FALSE; }
    static CString Text(CDialog& w, UINT id)
    {
        CString s;
        w.GetDlgItemText(id, s);
        return s;
    }
};

// A pick mode holding one picked record, as the picks of the view leave it.
MousePick* HoldingPick(CUsinagesDoc* doc, CGraphicElem* elem, const CVector& at)
{
    auto* pick = new MousePick(doc, 0, 1, 1, nullptr);
    pick->GetPicked().AddTail(new ElPick(elem, nullptr, at.x, at.y, at.z));
    return pick;
}

CPick* MakeTestPick(CUsinagesDoc* doc, DWORD flags, UINT minCount, UINT maxCount, const WORD* prompts)
{
    return new MousePick(doc, flags, minCount, maxCount, prompts);
}

} // namespace

TEST_F(WorkPlaneTest, TheProgramOriginLeavesOnlyItsNamingAndSafetyFieldsEditable)
{
    Make();
    CReferentiel* origin = d->GetDefaultRef();
    CDialogReferentiel& r = origin->GetDefinition();
    r.m_Owner = origin;
    r.m_Name = "DEFAULT";
    UiTestPushDialogStep([&](CDialog& w) {
        for (UINT id : std::vector<UINT>{IDC_WP_PICK_ORIGIN, IDC_WP_DEFTYPE, IDC_WP_ORIGIN_X, IDC_WP_ORIGIN_Y, IDC_WP_ORIGIN_Z,
                        IDC_WP_ROW1_X, IDC_WP_ROW2_Y, IDC_WP_ROW3_Z, IDC_WP_PICK_ROW1, IDC_WP_PICK_ROW3,
                        IDC_WP_REVERSE_ROW2, IDC_WP_REVERSE_ROW3, IDC_WP_SOLUTIONS, IDC_WP_PARENT})
            EXPECT_FALSE(Enabled(w, id)) << id;
        for (UINT id : std::vector<UINT>{IDC_WP_NAME, IDC_WP_COMMENT, IDC_WP_ORIG_NUMBER, IDC_WP_USE_START, IDC_WP_USE_END,
                        IDC_WP_ENTITIES_FOLLOW, UINT(IDOK)})
            EXPECT_TRUE(Enabled(w, id)) << id;
        // The safety positions follow their boxes.
        EXPECT_FALSE(Enabled(w, IDC_WP_START_X));
        UiTestClickButton(&w, IDC_WP_USE_START);
        EXPECT_TRUE(Enabled(w, IDC_WP_START_X));
        EXPECT_FALSE(Enabled(w, IDC_WP_END_Z));
        static_cast<CComboBox*>(w.GetDlgItem(IDC_WP_START_Y))->SetCurSel(0);
        UiTestClickButton(&w, IDCANCEL);
    });
    EXPECT_EQ(r.DoModal(), IDCANCEL);
}

TEST_F(WorkPlaneTest, TypeChangeDisablesRowsAndKeepsTheirValues)
{
    Make();
    CReferentiel* plane = NewPlane("Face", REFDEF_VECTORS_XY);
    CDialogReferentiel& r = plane->GetDefinition();
    r.m_Row1[0].SetValue(0);
    r.m_Row1[1].SetValue(1);
    r.m_Row2[0].SetValue(-1);
    r.m_Row2[1].SetValue(0);
    UiTestPushDialogStep([&](CDialog& w) {
        CWorkPlaneDialog& win = Window(w);
        EXPECT_TRUE(win.m_Marker);
        EXPECT_TRUE(Enabled(w, IDC_WP_ROW1_X));
        EXPECT_TRUE(Enabled(w, IDC_WP_ROW2_X));
        EXPECT_FALSE(Enabled(w, IDC_WP_ROW3_X));
        EXPECT_TRUE(Enabled(w, IDC_WP_REVERSE_ROW2));
        UiTestChooseComboItem(w.GetDlgItem(IDC_WP_DEFTYPE), 0);
        EXPECT_FALSE(win.m_Marker);
        EXPECT_FALSE(Enabled(w, IDC_WP_ROW1_X));
        EXPECT_FALSE(Enabled(w, IDC_WP_ROW2_Y));
        EXPECT_FALSE(Enabled(w, IDC_WP_PICK_ROW2));
        EXPECT_TRUE(Enabled(w, IDC_WP_ROW3_Z));
        EXPECT_EQ(Text(w, IDC_WP_ROW1_Y), CString("1"));
        EXPECT_EQ(Text(w, IDC_WP_ROW2_X), CString("-1"));
        // Angles: row 1 without its pick and reverse buttons.
        UiTestChooseComboItem(w.GetDlgItem(IDC_WP_DEFTYPE), 1);
        EXPECT_TRUE(Enabled(w, IDC_WP_ROW1_X));
        EXPECT_FALSE(Enabled(w, IDC_WP_PICK_ROW1));
        EXPECT_FALSE(Enabled(w, IDC_WP_REVERSE_ROW1));
        UiTestClickButton(&w, IDOK);
    });
    ASSERT_EQ(r.DoModal(), IDOK);
    EXPECT_EQ(r.m_DefType, REFDEF_ANGLES);
    EXPECT_EQ(r.m_Row2[0].GetValue(), -1);
}

TEST_F(WorkPlaneTest, PickedSegmentGivesTheDirectionIntoItFromTheClickedEnd)
{
    Make();
    CReferentiel* plane = NewPlane("Face", REFDEF_VECTORS_XZ);
    CDialogReferentiel& r = plane->GetDefinition();
    auto* seg = new CSegment_type(CVector(0, 0, 0), CVector(10, 0, 0));
    d->GetGeomPool()->geometry->AddTail(seg);
    WorkPlaneDialog_SetPickMakers(&MakeTestPick, &MakeTestPick);
    CVector row1a, row1b, origin;
    UiTestPushDialogStep([&](CDialog& w) {
        CWorkPlaneDialog& win = Window(w);
        // Row 1 picked near the segment's start, then near its far end.
        UiTestClickButton(&w, IDC_WP_PICK_ROW1);
        EXPECT_FALSE(w.IsWindowVisible());
        EXPECT_EQ(win.m_PickMode, 1);
        ASSERT_NE(frame->GetCommandCallback(), nullptr);
        d->DeleteCurrentTool();
        d->SetCurrentTool(HoldingPick(d, seg, CVector(1, 0, 0)));
        EXPECT_TRUE(frame->GetCommandCallback()(0));
        EXPECT_TRUE(w.IsWindowVisible());
        EXPECT_EQ(d->GetCurrentTool(), nullptr);
        EXPECT_EQ(frame->GetCommandCallback(), nullptr);
        row1a = CVector(r.m_Row1[0].GetValue(), r.m_Row1[1].GetValue(), r.m_Row1[2].GetValue());
        EXPECT_TRUE(win.m_Marker);
        UiTestClickButton(&w, IDC_WP_PICK_ROW1);
        d->DeleteCurrentTool();
        d->SetCurrentTool(HoldingPick(d, seg, CVector(9, 0, 0)));
        frame->GetCommandCallback()(0);
        row1b = CVector(r.m_Row1[0].GetValue(), r.m_Row1[1].GetValue(), r.m_Row1[2].GetValue());
        EXPECT_DOUBLE_EQ(Point_MarkerDirection().x, -1);
        // The origin: a picked point rounded to 4 decimals in the parent frame.
        UiTestClickButton(&w, IDC_WP_PICK_ORIGIN);
        EXPECT_EQ(win.m_PickMode, 0);
        d->DeleteCurrentTool();
        d->SetCurrentTool(HoldingPick(d, nullptr, CVector(1.234567, -2.00004, 3)));
        frame->GetCommandCallback()(0);
        origin = CVector(r.m_Origin[0].GetValue(), r.m_Origin[1].GetValue(), r.m_Origin[2].GetValue());
        EXPECT_EQ(Text(w, IDC_WP_ORIGIN_X), CString("1.2346"));
        UiTestClickButton(&w, IDOK);
    });
    ASSERT_EQ(r.DoModal(), IDOK);
    EXPECT_DOUBLE_EQ(row1a.x, 1);
    EXPECT_DOUBLE_EQ(row1a.y, 0);
    EXPECT_DOUBLE_EQ(row1b.x, -1);
    EXPECT_DOUBLE_EQ(origin.x, 1.2346);
    EXPECT_DOUBLE_EQ(origin.y, -2);
    EXPECT_DOUBLE_EQ(origin.z, 3);
    // After the dialog: no working frame, backup, marker or pick mode in the document.
    EXPECT_EQ(r.m_WorkFrame, nullptr);
    EXPECT_EQ(r.m_BackupFrame, nullptr);
    EXPECT_EQ(d->GetCurrentTool(), nullptr);
    for (POSITION pos = d->GetElemTree()->GetHeadPosition(); pos;) {
        auto* p = dynamic_cast<CPoint_type*>(d->GetElemTree()->GetNext(pos));
        EXPECT_FALSE(p && p->GetKind() == 6);
    }
    for (POSITION pos = d->GetGeomPool()->geometry->GetHeadPosition(); pos;) {
        CGraphicElem* e = d->GetGeomPool()->geometry->GetNext(pos);
        EXPECT_TRUE(e == plane || e == seg);
    }
}

TEST_F(WorkPlaneTest, BlankNameOriginNumberReverseAndHelp)
{
    Make();
    CReferentiel* plane = NewPlane("   ", REFDEF_TOOL_AXIS);
    CDialogReferentiel& r = plane->GetDefinition();
    r.m_Row3[0].SetValue(-1);
    r.m_Row3[2].SetValue(0);
    CString topic;
    WorkPlaneDialog_SetHelp([&](const CString& t) { topic = t; });
    bool stayed = false;
    UiTestPushDialogStep([&](CDialog& w) {
        // The automatic orientation of a tool axis along -X is 12; the list is off.
        EXPECT_EQ(r.m_WorkplaneType, 12);
        EXPECT_FALSE(Enabled(w, IDC_WP_ORIENTATION));
        UiTestTypeText(&w, IDC_WP_ORIG_NUMBER, "G55");
        EXPECT_EQ(r.m_WorkplaneType, 2);
        EXPECT_TRUE(Enabled(w, IDC_WP_ORIENTATION));
        EXPECT_EQ(static_cast<CComboBox*>(w.GetDlgItem(IDC_WP_ORIENTATION))->GetCurSel(), 2);
        w.SetDlgItemText(IDC_WP_ORIG_NUMBER, "");
        EXPECT_FALSE(Enabled(w, IDC_WP_ORIENTATION));
        EXPECT_EQ(r.m_WorkplaneType, 12);
        // Reversing row 3 makes it the marker direction.
        UiTestClickButton(&w, IDC_WP_REVERSE_ROW3);
        EXPECT_EQ(Text(w, IDC_WP_ROW3_X), CString("1"));
        EXPECT_DOUBLE_EQ(Point_MarkerDirection().x, 1);
        EXPECT_EQ(r.m_WorkplaneType, 13);
        w.SendMessage(WM_HELP, 0, 0);
        // A name of blanks: message 89, the dialog stays.
        UiTestClickButton(&w, IDOK);
        stayed = IsWindow(w.m_hWnd) && w.IsWindowVisible();
        UiTestTypeText(&w, IDC_WP_NAME, "Face2");
        UiTestClickButton(&w, IDOK);
    });
    ASSERT_EQ(r.DoModal(), IDOK);
    EXPECT_TRUE(stayed);
    ASSERT_FALSE(UiTestMessageBoxTexts().empty());
    EXPECT_EQ(UiTestMessageBoxTexts().front(), CString("Erreur: L'origine doit avoir un nom..."));
    EXPECT_EQ(topic, CString("000270"));
    EXPECT_EQ(r.m_Name, CString("Face2"));
    // The tool axis turned: the entities follow.
    EXPECT_EQ(r.m_EntitiesFollow, 1);
}

TEST_F(WorkPlaneTest, SolutionListWithAndWithoutSolutions)
{
    Make();
    CWorkPlaneMachine m;
    m.axe[0] = 1;
    m.dx[0] = 1;
    m.limit_moins[0] = -10;
    m.limit_plus[0] = 10;
    SetWorkPlaneMachine(m);
    d->m_Axes.axe[0] = 1;
    d->m_Axes.m_name[0] = "A";
    d->m_Axes.m_name[1] = "B";
    CReferentiel* plane = NewPlane("Incline", REFDEF_ANGLES);
    CDialogReferentiel& r = plane->GetDefinition();
    r.m_Row1[0].SetValue(30);   // 30 degrees about X: beyond the table axis's travel
    UiTestPushDialogStep([&](CDialog& w) {
        CWorkPlaneDialog& win = Window(w);
        LVCOLUMN col = {};
        char heading[200] = {};
        col.mask = LVCF_TEXT;
        col.pszText = heading;
        col.cchTextMax = sizeof heading;
        win.m_Solutions.GetColumn(0, &col);
        EXPECT_EQ(CString(heading), LoadString(91));
        ASSERT_GE(win.m_Solutions.GetItemCount(), 1);
        CString row = win.m_Solutions.GetItemText(0, 0);
        EXPECT_EQ(row.GetLength(), 15) << row.GetString();
        EXPECT_EQ(row.Mid(6, 3), CString(" | ")) << row.GetString();
        // Within the travel: a solution, named by the machine's axis.
        UiTestTypeText(&w, IDC_WP_ROW1_X, "5");
        UiTestFocus(&w, IDC_WP_ORIGIN_X);
        win.m_Solutions.GetColumn(0, &col);
        EXPECT_EQ(CString(heading), LoadString(29086));
        row = win.m_Solutions.GetItemText(0, 0);
        EXPECT_EQ(row.Left(2), CString("A:")) << row.GetString();
        const std::string out = std::string(MIVO_TEST_SOURCE_DIR) + "/../../../docs/images/work_plane_dialog.png";
        EXPECT_TRUE(UiTestSaveWindowImage(&w, out.c_str()));
        UiTestClickButton(&w, IDOK);
    });
    ASSERT_EQ(r.DoModal(), IDOK);
    EXPECT_EQ(r.m_SelSolution, 0);
}

TEST_F(WorkPlaneTest, NotPerpendicularVectorsAskWhichOneToAdjust)
{
    Make();
    struct Case {
        int type;
        UINT button;
        const char* label;
        int answer;
    } cases[] = {
        {REFDEF_VECTORS_XY, CReferentielAdjustVector::IDC_ADJUST_FIRST, "Ajuster X", 3},
        {REFDEF_VECTORS_XY, CReferentielAdjustVector::IDC_ADJUST_SECOND, "Ajuster Y", 2},
        {REFDEF_VECTORS_XZ, CReferentielAdjustVector::IDC_ADJUST_FIRST, "Ajuster X", 3},
        {REFDEF_VECTORS_YZ, CReferentielAdjustVector::IDC_ADJUST_SECOND, "Ajuster Z", 4},
        {REFDEF_VECTORS_YZ, CReferentielAdjustVector::IDC_ADJUST_FIRST, "Ajuster Y", 2},
    };
    for (const Case& c : cases) {
        CReferentielAdjustVector ask(c.type);
        CString label;
        UiTestPushDialogStep([&](CDialog& w) {
            w.GetDlgItemText(c.button, label);
            UiTestClickButton(&w, c.button);
        });
        ask.DoModal();
        EXPECT_EQ(ask.m_Answer, c.answer) << c.type;
        EXPECT_EQ(label, CString(c.label));
    }
    // Escape leaves no answer.
    CReferentielAdjustVector escaped(REFDEF_VECTORS_XY);
    UiTestPushDialogStep([](CDialog& w) { w.SendMessage(WM_COMMAND, IDCANCEL, 0); });   // Escape
    EXPECT_EQ(escaped.DoModal(), IDCANCEL);
    EXPECT_EQ(escaped.m_Answer, 0);
    // X (1, 0, 0) and Y (1, 1, 0): answer 2 recomputes Y as Z x X of the unit vectors, not
    // normalised: Z = (0, 0, 0.7071), Y = (0, 0.7071, 0).
    CReferentiel* plane = NewPlane("Face", REFDEF_VECTORS_XY);
    CDialogReferentiel& r = plane->GetDefinition();
    r.m_Row2[0].SetValue(1);
    r.m_Row2[1].SetValue(1);
    bool stayed = false;
    UiTestPushDialogStep([&](CDialog& w) {
        UiTestClickButton(&w, IDOK);   // the adjust dialog is closed without an answer
        stayed = IsWindow(w.m_hWnd) && w.IsWindowVisible();
        UiTestClickButton(&w, IDOK);
    });
    UiTestPushDialogStep([](CDialog& w) { w.SendMessage(WM_COMMAND, IDCANCEL, 0); });
    UiTestPushDialogStep([](CDialog& w) { UiTestClickButton(&w, CReferentielAdjustVector::IDC_ADJUST_SECOND); });
    ASSERT_EQ(r.DoModal(), IDOK);
    EXPECT_TRUE(stayed);
    EXPECT_NEAR(r.m_Row2[0].GetValue(), 0, 1e-6);
    EXPECT_NEAR(r.m_Row2[1].GetValue(), std::sqrt(0.5), 1e-6);
}

TEST_F(WorkPlaneTest, PreviewPlacesTheWorkingFrameOrTheOwnerWhenEntitiesFollow)
{
    Make();
    CReferentiel* plane = NewPlane("Face", REFDEF_TOOL_AXIS);
    CDialogReferentiel& r = plane->GetDefinition();
    WorkPlaneDialog_SetPreviewPickMaker(&MakeTestPick);
    UiTestPushDialogStep([&](CDialog& w) {
        UiTestTypeText(&w, IDC_WP_ORIGIN_X, "5");
        UiTestFocus(&w, IDC_WP_NAME);
        // The working frame stands in the pool at the typed origin, picked by the preview's
        // element pick; the owner is untouched.
        ASSERT_NE(r.m_WorkFrame, nullptr);
        EXPECT_NE(d->GetGeomPool()->geometry->Find(r.m_WorkFrame), nullptr);
        EXPECT_DOUBLE_EQ(r.m_WorkFrame->GetLocalToWorld()(3, 0), 5);
        EXPECT_DOUBLE_EQ(plane->GetLocalToWorld()(3, 0), 0);
        auto* pick = dynamic_cast<CPick*>(d->GetCurrentTool());
        ASSERT_NE(pick, nullptr);
        ASSERT_EQ(pick->GetPicked().GetCount(), 1);
        EXPECT_EQ(pick->GetPicked().GetHead()->GetElement(), r.m_WorkFrame);
        // Entities follow: the owner itself moves, the working frame leaves the pool.
        UiTestClickButton(&w, IDC_WP_ENTITIES_FOLLOW);
        EXPECT_EQ(r.m_EntitiesFollow, 1);
        EXPECT_EQ(d->GetGeomPool()->geometry->Find(r.m_WorkFrame), nullptr);
        EXPECT_DOUBLE_EQ(plane->GetLocalToWorld()(3, 0), 5);
        EXPECT_EQ(d->GetCurrentTool(), nullptr);
        UiTestClickButton(&w, IDOK);
    });
    ASSERT_EQ(r.DoModal(), IDOK);
    WorkPlaneDialog_SetPreviewPickMaker(nullptr);
    EXPECT_EQ(d->GetCurrentTool(), nullptr);
    EXPECT_DOUBLE_EQ(r.m_Origin[0].GetValue(), 5);
}

namespace {

// An operation that answers the view's point pick when told to, with a display switch.
class HitOperation : public CTestOperation {
public:
    HitOperation(int kindCode, bool isShape) : CTestOperation(1, kindCode)
    {
        strategy = isShape ? -1 : 0;
    }
    CElPickList* BuildPathList(const int[2], const CMatrix44&, int tolerance) override
    {
        aperture = tolerance;
        if (!hit)
            return nullptr;
        auto* list = new CElPickList;
        list->AddTail(new ElPick(nullptr, this, 0, 0, 0));
        return list;
    }
    BYTE* GetDisplaySwitch() override { return &display; }
    bool hit = false;
    int aperture = 0;
    BYTE display = 0;
};

struct MenuItemState {
    bool present;
    bool grayed;
    bool checked;
};

MenuItemState ItemState(CMenu* popup, UINT id)
{
    const UINT s = popup->GetMenuState(id, MF_BYCOMMAND);
    if (s == 0xFFFFFFFF)
        return {false, false, false};
    return {true, (s & MF_GRAYED) != 0, (s & MF_CHECKED) != 0};
}

} // namespace

TEST_F(FrameTest, OperationContextMenuStates)
{
    Make();
    auto texts = [](CMenu* popup) {
        std::vector<std::string> out;
        for (int i = 0; i < popup->GetMenuItemCount(); ++i) {
            CString t;
            popup->GetMenuString(static_cast<UINT>(i), t, MF_BYPOSITION);
            out.push_back(Utf8(t));
        }
        return out;
    };
    // A machining: view modes removed, copy and simulation enabled, paste and material side grey.
    HitOperation machining(KIND_USER_PROFILE, false);
    CMenu m1;
    CMenu* p = LoadOperationMenu(m1, &machining);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(texts(p), (std::vector<std::string>{"Edition", "Chngmnt Coté Matière", "Modifier avec Quillo", "Copier",
                                                 "Coller", "Dupliquer", "Supprimer", "Reprendre", "Détruire",
                                                 "Simulation", "Activer", "", "", "Trier"}));
    EXPECT_FALSE(ItemState(p, 57634).grayed);
    EXPECT_FALSE(ItemState(p, 30042).grayed);
    EXPECT_TRUE(ItemState(p, 57637).grayed);
    EXPECT_TRUE(ItemState(p, 30730).grayed);
    EXPECT_TRUE(ItemState(p, 30765).grayed);
    EXPECT_TRUE(ItemState(p, 30815).grayed);
    EXPECT_TRUE(ItemState(p, 30035).grayed);
    EXPECT_FALSE(ItemState(p, 30033).grayed);
    EXPECT_FALSE(ItemState(p, 30034).grayed);
    EXPECT_FALSE(ItemState(p, 30709).grayed);
    EXPECT_FALSE(ItemState(p, 30032).grayed);
    // An open user profile shape: material side and the sketcher enabled; paste only while
    // the side view holds copies.
    HitOperation shape(KIND_USER_PROFILE, true);
    CMenu m2;
    p = LoadOperationMenu(m2, &shape);
    EXPECT_TRUE(ItemState(p, 57634).grayed);
    EXPECT_TRUE(ItemState(p, 30042).grayed);
    EXPECT_FALSE(ItemState(p, 30730).grayed);
    EXPECT_FALSE(ItemState(p, 30765).grayed);
    EXPECT_FALSE(ItemState(p, 30709).grayed);
    EXPECT_TRUE(ItemState(p, 57637).grayed);
    frame->GetSideView()->GetClipboard().AddTail(&machining);
    CMenu m3;
    p = LoadOperationMenu(m3, &shape);
    EXPECT_FALSE(ItemState(p, 57637).grayed);
    shape.machinable = 0;
    CMenu m3b;
    EXPECT_TRUE(ItemState(LoadOperationMenu(m3b, &shape), 30765).grayed);
    // The geometry pool: no paste, edit or duplicate even with copies.
    HitOperation pool(KIND_GEOMETRY_POOL, true);
    CMenu m4;
    p = LoadOperationMenu(m4, &pool);
    EXPECT_TRUE(ItemState(p, 57637).grayed);
    EXPECT_TRUE(ItemState(p, 30032).grayed);
    EXPECT_TRUE(ItemState(p, 30709).grayed);
    frame->GetSideView()->GetClipboard().RemoveAll();
    // Holes keep their material side.
    HitOperation holes(KIND_HOLES, true);
    CMenu m5;
    EXPECT_TRUE(ItemState(LoadOperationMenu(m5, &holes), 30730).grayed);
    // An image engraving: "Affiche Image 3D" at position 7, checked by its switch.
    HitOperation image(KIND_IMAGE_ENGRAVING, true);
    image.display = 1;
    CMenu m6;
    p = LoadOperationMenu(m6, &image);
    CString t;
    p->GetMenuString(7, t, MF_BYPOSITION);
    EXPECT_EQ(t, CString("Affiche Image 3D"));
    EXPECT_TRUE(ItemState(p, ID_SHOW_IMAGE_3D).checked);
    EXPECT_TRUE(ItemState(p, 30730).grayed);
    HitOperation facets(KIND_FACET_MODEL, true);
    CMenu m7;
    p = LoadOperationMenu(m7, &facets);
    p->GetMenuString(7, t, MF_BYPOSITION);
    EXPECT_EQ(t, CString("Affiche facettes"));
    EXPECT_FALSE(ItemState(p, ID_SHOW_FACETS).checked);
}

TEST_F(FrameTest, RightClickOpensTheMenuOfTheOperationUnderTheCursor)
{
    Make();
    CGraphic* view = frame->GetGraphic();
    ASSERT_NE(view, nullptr);
    auto* first = new HitOperation(KIND_FACET_MODEL, true);
    auto* second = new HitOperation(KIND_FACET_MODEL, true);
    d->AddUsinage(first);
    d->AddUsinage(second);
    // Nothing under the cursor: no menu.
    view->OnViewRButtonDown(0, CPoint(40, 40));
    EXPECT_EQ(view->GetHighlighted(), nullptr);
    EXPECT_EQ(first->aperture, 8);
    // Both under it: the first one's menu; its facet switch toggles and its list goes.
    first->hit = second->hit = true;
    first->glList = 0;
    UiTestPushMenuAnswer(ID_SHOW_FACETS);
    view->OnViewRButtonDown(0, CPoint(40, 40));
    UiTestProcessEvents();
    EXPECT_EQ(first->display, 1);
    EXPECT_EQ(second->display, 0);
    EXPECT_EQ(view->GetHighlighted(), nullptr);
    UiTestPushMenuAnswer(ID_SHOW_FACETS);
    view->OnViewRButtonDown(0, CPoint(40, 40));
    UiTestProcessEvents();
    EXPECT_EQ(first->display, 0);
    // A menu closed without a command leaves the operation highlighted until the next release
    // or middle press, which draws it again and forgets it.
    UiTestPushMenuAnswer(0);
    view->OnViewRButtonDown(0, CPoint(40, 40));
    EXPECT_EQ(view->GetHighlighted(), first);
    view->OnViewLButtonUp(0, CPoint(40, 40));
    EXPECT_EQ(view->GetHighlighted(), nullptr);
    UiTestPushMenuAnswer(0);
    view->OnViewRButtonDown(0, CPoint(40, 40));
    view->OnViewMButtonDown(0, CPoint(40, 40));
    EXPECT_EQ(view->GetHighlighted(), nullptr);
}

TEST_F(FrameTest, DragStepsComingSoonerThanTheLastRefreshAreSkipped)
{
    Make();
    CGraphic* g = frame->GetGraphic();
    ASSERT_NE(g, nullptr);
    g->SetScale(1.0);
    g->GetViewMatrix().SetIdentity();
    const UINT pan = MK_RBUTTON | MK_SHIFT;
    g->OnViewRButtonDown(MK_SHIFT, CPoint(100, 100));
    UiTestSetMessageTime(1000);
    g->OnViewMouseMove(pan, CPoint(110, 100));
    EXPECT_DOUBLE_EQ(g->GetViewMatrix()(3, 0), 10);
    // The last step took 50 ms: a move 20 ms later is skipped, one 60 ms later is taken.
    g->SetRefreshTime(50);
    UiTestSetMessageTime(1020);
    g->OnViewMouseMove(pan, CPoint(120, 100));
    EXPECT_DOUBLE_EQ(g->GetViewMatrix()(3, 0), 10);
    UiTestSetMessageTime(1060);
    g->OnViewMouseMove(pan, CPoint(130, 100));
    EXPECT_DOUBLE_EQ(g->GetViewMatrix()(3, 0), 30);
    // Each kind of step has its own time: a zoom step right after the pan is taken.
    g->SetRefreshTime(50);
    UiTestSetMessageTime(1070);
    g->OnViewMouseMove(MK_LBUTTON | MK_SHIFT, CPoint(130, 0));
    EXPECT_DOUBLE_EQ(g->GetScale(), 2.0);
    UiTestSetMessageTime(0);
}

TEST_F(FrameTest, TheRunningProfileBuilderTakesTheViewsClick)
{
    Make();
    CGraphic* g = frame->GetGraphic();
    MousePage page;
    CGraphic::SetOpenEditPage(&page);
    g->OnViewLButtonDown(0, CPoint(10, 10));
    EXPECT_EQ(page.calls, std::vector<std::string>{"down"});
    page.calls.clear();
    auto* builder = new CBuildProfile(d);
    d->SetCurrentTool(builder);
    g->OnViewLButtonDown(0, CPoint(10, 10));   // nothing under the cursor: the chain stays empty
    EXPECT_TRUE(page.calls.empty());
    EXPECT_TRUE(builder->GetPicked().IsEmpty());
    d->DeleteCurrentTool();
    CGraphic::SetOpenEditPage(nullptr);
}
