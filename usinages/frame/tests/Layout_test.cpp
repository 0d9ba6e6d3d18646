// The main window's layout from one run to the next: the section "Settings" written at close
// and read when the window shows, the bars' state, the context bars, the print preview's end.
#include "../../document/tests/DocFixture.h"
#include "FrameHarness.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>
#include <map>

#include "base/profile.h"
#include "controls/MainSplitter.h"
#include "drawing/CoordBar.h"
#include "drilling_turning/holes_dialog/HolesOptims.h"
#include "frame/FrameBars.h"
#include "frame/Graphic.h"
#include "frame/MainFrame.h"
#include "frame/UsinagesView.h"
#include "geometry/AnnotationSettings.h"
#include "tools/DefUsi.h"
#include "tools/ToolList.h"
#include "tools/pages/ToolDialogsFrame.h"
#include "tools/pages/ToolUsiDlg.h"
#include "ui/DockState.h"
#include "ui/UiTest.h"
#include "ui/WinApp.h"
#include "ui/WindowPlacement.h"

using namespace docfix;
namespace fs = std::filesystem;

namespace {

// The names of the section's values in the order in which the changes brought them.
std::vector<std::string> g_WriteOrder;
bool RecordWrites(const char* temporaryPath);

// The order matters: the first test compares the order of writing with this list, and WriteSection
// stores its values by walking it.
const char* const kNames[16] = {"WindowPos", "UsiWindowPos", "UsiToolsColumnWidth", "UsiToolsColumnSortOrder",
                                "BdtoolWindowPos", "snap", "Dimensions_PR", "Dimensions_PD", "Dimensions_POL",
                                "Dimensions_CD", "Dimensions_D1", "Dimensions_D2", "Dimensions_D3",
                                "Dimensions_D4", "Dimensions_D5", "CPickPositionsDrilling"};

// Fixture for a whole run of the main window. It saves the state that outlives a frame (registry
// key, tool list columns, annotation settings, drilling pick state) and puts it back afterwards,
// so tests do not depend on one another. Calling Make again within a test stands for a restart:
// what the new frame knows of the old one comes from the profile store and from those shared
// settings.
class LayoutTest : public DocTest {
public:
    // Public, unlike the other helpers, because the free function RecordWrites calls it from
    // outside the class.
    static std::vector<std::pair<std::string, std::string>> SectionOf(const std::string& file);

protected:
    void SetUp() override
    {
        DocTest::SetUp();
        UiTestReset();
        SetDisplayMode(DISPLAY_GDI);
        // The key name may be null, and a std::string cannot be built from a null pointer, so null
        // is kept as an empty string.
        previousKey = GetRegistryKeyName() ? GetRegistryKeyName() : "";
        SetRegistryKey("KALDO");
        AfxSetAppName("Mivo");
        std::copy(std::begin(CToolListPage::s_ColumnWidths), std::end(CToolListPage::s_ColumnWidths), widths);
        std::copy(std::begin(CToolListPage::s_SortKeys), std::end(CToolListPage::s_SortKeys), keys);
        annotations = GetAnnotationSettings();
        picking = HolesPickState();
        // Set after the copy above, so TearDown brings back the value from before the test and not
        // this 7.
        HolesPickState().PickFlags = 7;
        // The expected rectangles of the tests rest on this size. For example, a dialog 400 wide
        // that is brought back lands at x = (1280 - 400) / 2 = 440.
        UiTestSetScreenSize(1280, 1024);
    }
    void TearDown() override
    {
        // The frame goes first, while the registry key, the screen size and the shared settings
        // are still those of the test.
        harness.Reset();
        std::copy(std::begin(widths), std::end(widths), CToolListPage::s_ColumnWidths);
        std::copy(std::begin(keys), std::end(keys), CToolListPage::s_SortKeys);
        GetAnnotationSettings() = annotations;
        HolesPickState() = picking;
        UiTestSetScreenSize(0, 0);
        SetRegistryKey(previousKey.c_str());
        DocTest::TearDown();
    }
    // Builds a new frame and document and fetches the pointers again. Bars, views and other
    // pointers taken from an earlier frame must also be fetched again after this call. A failed
    // ASSERT leaves only this function, not the calling test.
    void Make()
    {
        ASSERT_TRUE(harness.Make());
        frame = harness.frame;
        d = harness.d;
    }
    // The close asks to save the modified document; the user cancels: the frame stays.
    void CloseCancelled()
    {
        // The modified flag is what makes the close ask its question. The answer must be queued
        // before OnClose, which does not return until the box is answered. As the tests read the
        // stored values after this cancelled close, the layout has to be written even when the
        // window ends up staying.
        d->SetModifiedFlag(TRUE);
        UiTestPushMessageBoxAnswer(IDCANCEL);
        frame->OnClose();
        ASSERT_TRUE(frame->IsWindowVisible());
        // Without this the document would stay modified and a later close would raise the question
        // again.
        d->SetModifiedFlag(FALSE);
    }
    // The values of the section as the store file holds them.
    std::vector<std::pair<std::string, std::string>> Section()
    {
        // Reads the file itself and not the profile functions, so the order and any repeated names
        // remain visible to the test.
        return SectionOf(home->path() + "/config/mivo/registry/software.kaldo.reg");
    }
    // The default text tells a missing value from one that is stored empty.
    static std::string Value(const char* name) { return GetProfileString("Settings", name, "(none)").GetString(); }
    // A whole valid section, with a placement at (100, 50)-(900, 650) and a side panel of 200.
    static void WriteSection(const std::map<std::string, const char*>& changes = {})
    {
        // Two orders of numbers are in use here. WindowPos has flags, show command, two points,
        // then left, top, right, bottom and the panel width. The two dialog rectangles are stored
        // as left, right, top, bottom, so "10,110,20,220" is CRect(10, 20, 110, 220).
        std::map<std::string, const char*> v = {
            {"WindowPos", "0,1,-1,-1,-1,-1,100,50,900,650,200"},
            {"UsiWindowPos", "10,110,20,220"},
            {"UsiToolsColumnWidth", "11,12,13,14,15,16,17,18,19,0"},
            {"UsiToolsColumnSortOrder", "1,-2,3,-20,-20,-20,-20,-20,-20,0"},
            {"BdtoolWindowPos", "30,130,40,240"},
            {"snap", "3"},
            {"Dimensions_PR", "Ra"},
            {"Dimensions_PD", "Di"},
            {"Dimensions_POL", "Courier"},
            {"Dimensions_CD", "."},
            {"Dimensions_D1", "1.5"},
            {"Dimensions_D2", "2.5"},
            {"Dimensions_D3", "3.5"},
            {"Dimensions_D4", "0.5"},
            {"Dimensions_D5", "4.5"},
            {"CPickPositionsDrilling", "1,2,3,4,5,6,7,-8,3,0.010000"},
        };
        // A change replaces the default text of its name. Only names listed in kNames reach the
        // store, since the loop below walks that list.
        for (const auto& [k, value] : changes)
            v[k] = value;
        for (const char* name : kNames)
            WriteProfileString("Settings", name, v[name]);
    }
    // The width that the splitter really uses for its first column, as opposed to
    // m_SidePanelWidth, which holds the number that was read.
    int SidePanel() const
    {
        int w = 0, m = 0;
        frame->GetSplitter().GetColumnInfo(0, w, m);
        return w;
    }

    // From here to picking: the copies taken in SetUp. The last three members belong to the
    // current run and change with each Make.
    std::string previousKey;
    int widths[CToolListPage::COLUMN_COUNT];
    signed char keys[CToolListPage::COLUMN_COUNT];
    CAnnotationSettings annotations;
    CPickState picking;
    FrameHarness harness;
    CMainFrame* frame = nullptr;
    CUsinagesDoc* d = nullptr;
};

// Reads the store file line by line and keeps the name and value pairs of one section, in file
// order and with repetitions. A file that cannot be opened gives an empty list.
std::vector<std::pair<std::string, std::string>> LayoutTest::SectionOf(const std::string& file)
{
    std::ifstream f(file);
    std::vector<std::pair<std::string, std::string>> out;
    std::string line;
    bool in = false;
    while (std::getline(f, line)) {
        // The header is compared as a whole line, so a deeper section such as the one for
        // Settings\ToolBars switches the collecting off instead of being mixed in.
        if (!line.empty() && line[0] == '[') {
            in = line == "[Software\\KALDO\\Mivo\\Settings]";
            continue;
        }
        // The split is at the first equals sign, so a value may itself contain one.
        const size_t eq = line.find('=');
        if (in && eq != std::string::npos) {
            std::string v = line.substr(eq + 1);
            // A prefix test: rfind from position 0 can match only at the start. "sz:Ra" becomes
            // "Ra", while a value with another type prefix keeps it.
            if (v.rfind("sz:", 0) == 0)
                v = v.substr(3);
            out.push_back({line.substr(0, eq), v});
        }
    }
    return out;
}

// Commit hook: looks into the file of each commit and appends the names not seen before. As names
// accumulate from commit to commit, the list shows the order in which they first appeared; a value
// written again does not move. Names that first appear in the same commit take their order in the
// file.
bool RecordWrites(const char* temporaryPath)
{
    for (const auto& [name, value] : LayoutTest::SectionOf(temporaryPath))
        if (std::find(g_WriteOrder.begin(), g_WriteOrder.end(), name) == g_WriteOrder.end())
            g_WriteOrder.push_back(name);
    return true;
}

}  // namespace

// Checks both the order of the writes and the text of the values. The panel width and the dialog
// rectangle are set by hand first, so that defaults cannot pass for stored values.
TEST_F(LayoutTest, ClosingWritesTheSixteenValuesInOrder)
{
    Make();
    frame->GetSplitter().SetColumnInfo(0, 250, 30);
    // SetColumnInfo only notes the width; the splitter applies it when the layout is recomputed.
    frame->GetSplitter().RecalcLayout();
    frame->m_UsiWindowRect = CRect(10, 20, 110, 220);   // left, top, right, bottom
    // The list is global, so whatever an earlier recording left must go before the hook is set.
    g_WriteOrder.clear();
    SetRegistryCommitHook(&RecordWrites);
    CloseCancelled();
    // Reached even if an assertion fails in CloseCancelled, since that returns from the helper
    // alone. Left in place, the hook would go on recording in later tests.
    SetRegistryCommitHook(nullptr);
    EXPECT_EQ(g_WriteOrder, std::vector<std::string>(std::begin(kNames), std::end(kNames)));
    const auto section = Section();
    // Counted before the map is built, because a map would silently merge repeated names.
    ASSERT_EQ(section.size(), 16u);
    std::map<std::string, std::string> v(section.begin(), section.end());
    WINDOWPLACEMENT p;
    // The expected rectangle is taken from the live window, as the test does not choose the size
    // at which the frame is created. The panel width, 250, is the one set above.
    ASSERT_TRUE(GetWindowPlacement(frame, &p));
    char expected[128];
    std::snprintf(expected, sizeof expected, "0,1,-1,-1,-1,-1,%d,%d,%d,%d,250", int(p.rcNormalPosition.left),
                  int(p.rcNormalPosition.top), int(p.rcNormalPosition.right), int(p.rcNormalPosition.bottom));
    EXPECT_EQ(v["WindowPos"], expected);
    EXPECT_EQ(v["UsiWindowPos"], "10,110,20,220");
    EXPECT_EQ(v["UsiToolsColumnWidth"], "120,230,60,60,60,70,100,50,50,0");
    EXPECT_EQ(v["UsiToolsColumnSortOrder"], "-20,-20,-20,-20,-20,-20,-20,-20,-20,0");
    EXPECT_EQ(v["BdtoolWindowPos"], "0,0,0,0");
    EXPECT_EQ(v["snap"], "27");
    EXPECT_EQ(v["Dimensions_PR"], "R");
    EXPECT_EQ(v["Dimensions_PD"], "D");
    EXPECT_EQ(v["Dimensions_POL"], "Arial");
    EXPECT_EQ(v["Dimensions_CD"], ",");
    EXPECT_EQ(v["Dimensions_D1"], "5.000000");
    EXPECT_EQ(v["Dimensions_D2"], "5.000000");
    EXPECT_EQ(v["Dimensions_D4"], "0.261799");
    EXPECT_EQ(v["CPickPositionsDrilling"], HolesPick_ProfileText().GetString());
    // Eight sort keys of four characters each, "-20,", make the 32 characters compared.
    EXPECT_EQ(v["CPickPositionsDrilling"].substr(0, 32), "-20,-20,-20,-20,-20,-20,-20,-20,");
}

// The reverse way: a section written by hand is found again in the window, the dialog rectangles,
// the tool list columns, the snap options, the annotation settings and the pick state. The stored
// values differ from the defaults that the closing test expects, so a value that was not read
// shows up.
TEST_F(LayoutTest, TheStoredLayoutComesBackWhenTheWindowShows)
{
    WriteSection();
    Make();
    CRect r;
    frame->GetWindowRect(&r);
    EXPECT_EQ(r, CRect(100, 50, 900, 650));
    EXPECT_EQ(SidePanel(), 200);
    EXPECT_EQ(frame->m_UsiWindowRect, CRect(10, 20, 110, 220));
    EXPECT_EQ(frame->m_BdToolWindowRect, CRect(30, 40, 130, 240));
    EXPECT_EQ(CToolListPage::s_ColumnWidths[0], 11);
    EXPECT_EQ(CToolListPage::s_ColumnWidths[8], 19);
    EXPECT_EQ(CToolListPage::s_SortKeys[1], -2);
    EXPECT_EQ(frame->GetSnapOptions(), 3u);
    const CAnnotationSettings& a = GetAnnotationSettings();
    EXPECT_EQ(a.radiusPrefix, "Ra");
    EXPECT_EQ(a.fontFace, "Courier");
    EXPECT_EQ(a.decimalChar, '.');
    EXPECT_DOUBLE_EQ(a.extensionGap, 2.5);
    EXPECT_DOUBLE_EQ(a.arrowAngle, 0.5);
    EXPECT_DOUBLE_EQ(a.textHeight, 4.5);
    // The pick text "1,2,3,4,5,6,7,-8,3,0.010000" holds eight sort keys, then the flags, then the
    // tolerance, so index 7 is -8 and the flags are 3.
    EXPECT_EQ(HolesPickState().SortKeys[7], -8);
    EXPECT_EQ(HolesPickState().PickFlags, 3);
    EXPECT_DOUBLE_EQ(HolesPickState().Tolerance, 0.01);
}

// The placement is the first value read. Without it neither the rest of the section nor the bar
// state is used, though both are valid in the store.
TEST_F(LayoutTest, WithoutAPlacementTheWindowShowsAsCreatedAndNoBarLayoutIsLoaded)
{
    // A bar state that would float the view bar.
    Make();
    CControlBar* view = frame->GetBar(CMainFrame::BAR_VIEW);
    frame->FloatControlBar(view, CPoint(300, 300));
    frame->SaveBarState("Settings\\ToolBars");
    WriteSection();
    // A null text deletes the value. The other fifteen stay valid, so the defaults checked below
    // can only come from the reading having stopped.
    WriteProfileString("Settings", "WindowPos", nullptr);
    Make();
    EXPECT_TRUE(frame->IsWindowVisible());
    EXPECT_EQ(SidePanel(), 285);
    EXPECT_FALSE(frame->GetBar(CMainFrame::BAR_VIEW)->IsFloating());
    EXPECT_EQ(frame->GetSnapOptions(), 27u);
    EXPECT_EQ(CToolListPage::s_ColumnWidths[0], 120);
    EXPECT_EQ(GetAnnotationSettings().radiusPrefix, "R");
    // With the placement the same bar state is loaded.
    WriteSection();
    // The bar state saved at the start is still in the store, so the placement is the one thing
    // that differs from the run before.
    Make();
    EXPECT_TRUE(frame->GetBar(CMainFrame::BAR_VIEW)->IsFloating());
}

TEST_F(LayoutTest, TheSidePanelWidthIsTakenOnlyWhenItFitsTheWindow)
{
    // The stored window is 900 - 100 = 800 wide. A panel of 700 is taken; 800 would fill the whole
    // width and is refused, as is 1. A refused or absent width gives 285, the panel's default.
    struct Case {
        const char* windowPos;
        int sidePanel;
    } cases[] = {
        {"0,1,-1,-1,-1,-1,100,50,900,650,200", 200},
        {"0,1,-1,-1,-1,-1,100,50,900,650", 285},        // the older form: placement alone
        {"0,1,-1,-1,-1,-1,100,50,900,650,1", 285},
        {"0,1,-1,-1,-1,-1,100,50,900,650,800", 285},    // the normal width
        {"0,1,-1,-1,-1,-1,100,50,900,650,700", 700},
    };
    for (const Case& c : cases) {
        WriteSection({{"WindowPos", c.windowPos}});
        Make();
        CRect r;
        frame->GetWindowRect(&r);
        // The placement is applied in every case: a panel width that does not fit rejects only
        // itself.
        EXPECT_EQ(r, CRect(100, 50, 900, 650)) << c.windowPos;
        EXPECT_EQ(SidePanel(), c.sidePanel) << c.windowPos;
    }
}

// Rectangles stored on a larger screen must come back visible on one of 1280 x 1024. One frame
// serves for the whole test, as LoadLayoutSettings reads the section anew at each call.
TEST_F(LayoutTest, DialogRectanglesAndPlacementsBeyondTheScreenComeBackOntoIt)
{
    Make();
    struct Case {
        const char* usi;
        // A dialog keeps its size and is centred along the axis on which it lies outside. In the
        // second case the height is 300, so the top becomes (1024 - 300) / 2 = 362 while left
        // stays 100. The third case fits and is unchanged.
        CRect expected;   // left, top, right, bottom
    } rects[] = {
        {"3000,3400,100,400", CRect(440, 100, 840, 400)},
        {"100,500,2000,2300", CRect(100, 362, 500, 662)},
        {"100,500,20,320", CRect(100, 20, 500, 320)},
    };
    for (const auto& c : rects) {
        WriteSection({{"UsiWindowPos", c.usi}});
        WINDOWPLACEMENT p;
        EXPECT_TRUE(frame->LoadLayoutSettings(p)) << c.usi;
        EXPECT_EQ(frame->m_UsiWindowRect, c.expected) << c.usi;
    }
    struct Placement {
        const char* windowPos;
        // The main window is handled per axis as well, but not centred: the axis that lies outside
        // becomes 0 to 800 across or 0 to 600 down. In the first case x goes from 2000-2600 to
        // 0-800, and y keeps 50-650.
        RECT normal;
    } placements[] = {
        {"0,2,5000,100,-1,-1,2000,50,2600,650,200", {0, 50, 800, 650}},
        {"0,2,100,3000,-1,-1,100,2000,900,2600,200", {100, 0, 900, 600}},
        {"0,2,100,3000,-1,-1,100,2000,900,1990,200", {100, 0, 900, 600}},
        {"0,2,5000,3000,-1,-1,2000,2000,2600,2000,200", {0, 0, 800, 600}},
    };
    for (const auto& c : placements) {
        WriteSection({{"WindowPos", c.windowPos}});
        WINDOWPLACEMENT p;
        EXPECT_TRUE(frame->LoadLayoutSettings(p)) << c.windowPos;
        EXPECT_EQ(CRect(p.rcNormalPosition), CRect(c.normal)) << c.windowPos;
        // The last two cases store a bottom above or equal to the top; the result must still have
        // a height.
        EXPECT_GT(p.rcNormalPosition.bottom, p.rcNormalPosition.top);
        EXPECT_LE(p.rcNormalPosition.bottom, 1024);
        // The Windows placement functions expect this field to hold the size of the structure.
        EXPECT_EQ(p.length, sizeof(WINDOWPLACEMENT));
    }
}

// A minimised window must not reopen minimised: what is stored is the state it would be restored
// to.
TEST_F(LayoutTest, AWindowClosedMinimisedFromMaximisedOpensMaximised)
{
    Make();
    frame->ShowWindow(SW_SHOWMAXIMIZED);
    // The events are processed between the two commands so that the window is really maximised
    // before it is minimised.
    UiTestProcessEvents();
    frame->ShowWindow(SW_MINIMIZE);
    UiTestProcessEvents();
    CloseCancelled();
    const std::string pos = Value("WindowPos");
    // Flags 2 is WPF_RESTORETOMAXIMIZED and command 3 is SW_SHOWMAXIMIZED, so the minimised state
    // itself is not stored.
    EXPECT_EQ(pos.substr(0, 4), "2,3,") << pos;
    Make();
    WINDOWPLACEMENT p;
    ASSERT_TRUE(GetWindowPlacement(frame, &p));
    EXPECT_EQ(p.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
}

// Bars that belong to a mode must not survive it. They are shown on purpose before each step,
// because a bar that was hidden already would prove nothing.
TEST_F(LayoutTest, ContextBarsAreHiddenAfterARestoredLayoutAndAtThePreviewsEnd)
{
    Make();
    std::vector<CControlBar*> context = {frame->GetCoordBar(), frame->GetBar(CMainFrame::BAR_SIMULATION),
                                         frame->GetBar(CMainFrame::BAR_ISLANDS),
                                         frame->GetBar(CMainFrame::BAR_MATERIAL_SIDE),
                                         frame->GetBar(CMainFrame::BAR_TABS),
                                         frame->GetBar(CMainFrame::BAR_SELECTION)};
    for (CControlBar* bar : context)
        frame->ShowControlBar(bar, TRUE, FALSE);
    CControlBar* view = frame->GetBar(CMainFrame::BAR_VIEW);
    // A mark in the stored layout: a default layout would show this bar, so finding it hidden
    // after the restart proves that the state was loaded.
    frame->ShowControlBar(view, FALSE, FALSE);
    CloseCancelled();
    Make();
    // The pointers above belonged to the former frame; the new one has its own bars.
    context = {frame->GetCoordBar(), frame->GetBar(CMainFrame::BAR_SIMULATION),
               frame->GetBar(CMainFrame::BAR_ISLANDS), frame->GetBar(CMainFrame::BAR_MATERIAL_SIDE),
               frame->GetBar(CMainFrame::BAR_TABS), frame->GetBar(CMainFrame::BAR_SELECTION)};
    for (CControlBar* bar : context)
        EXPECT_FALSE(bar->IsWindowVisible()) << bar->GetDlgCtrlID();
    // The stored layout was loaded: the view bar stays hidden as it was at close.
    EXPECT_FALSE(frame->GetBar(CMainFrame::BAR_VIEW)->IsWindowVisible());
    // The counterpart: hiding the context bars must leave the ordinary ones alone.
    EXPECT_TRUE(frame->GetBar(CMainFrame::BAR_STANDARD)->IsWindowVisible());
    // The print preview's end hides them again.
    for (CControlBar* bar : context)
        frame->ShowControlBar(bar, TRUE, FALSE);
    frame->OnSetPreviewMode(TRUE);
    // Entering the preview through this call leaves the bar shown; the hiding belongs to its end.
    EXPECT_TRUE(context[0]->IsWindowVisible());
    frame->OnSetPreviewMode(FALSE);
    for (CControlBar* bar : context)
        EXPECT_FALSE(bar->IsWindowVisible()) << bar->GetDlgCtrlID();
    // The side view's print preview (57609), left by "Fermer", twice.
    for (int run = 0; run < 2; ++run) {
        // Shown again at each turn, since the end of the preview before has hidden them. The
        // second turn checks that a preview can be opened anew after one was closed.
        for (CControlBar* bar : context)
            frame->ShowControlBar(bar, TRUE, FALSE);
        ASSERT_NE(frame->GetSideView(), nullptr);
        frame->GetSideView()->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW, 0);
        CWnd* preview = frame->GetPreviewWindow();
        ASSERT_NE(preview, nullptr) << run;
        EXPECT_TRUE(preview->IsWindowVisible());
        EXPECT_TRUE(context[0]->IsWindowVisible());
        // The picture is saved only when the environment variable names a folder, and once, in the
        // first turn. The test's result does not depend on it.
        if (const char* images = std::getenv("MIVO_DOC_IMAGES_DIR"); images && run == 0) {
            CRect fr;
            frame->GetWindowRect(&fr);
            UiTestSaveScreenImage(fr, (std::string(images) + "/print_preview.png").c_str());
        }
        ASSERT_TRUE(UiTestClickButton(preview, 5));   // "Fermer"
        UiTestProcessEvents();
        // The frame must forget the preview window once it is closed; otherwise the next turn
        // could take the old one for a new one.
        EXPECT_EQ(frame->GetPreviewWindow(), nullptr);
        for (CControlBar* bar : context)
            EXPECT_FALSE(bar->IsWindowVisible()) << bar->GetDlgCtrlID();
        EXPECT_TRUE(frame->GetBar(CMainFrame::BAR_STANDARD)->IsWindowVisible());
    }
}

// A stored bar state is checked before it is loaded, and one entry that names an unknown bar
// refuses the whole state.
TEST_F(LayoutTest, ABarStateNamingAnotherBarIsNotLoaded)
{
    Make();
    CDockState state;
    CControlBarInfo floating;
    floating.m_nBarID = static_cast<UINT>(frame->GetBar(CMainFrame::BAR_VIEW)->GetDlgCtrlID());
    floating.m_bFloating = TRUE;
    floating.m_pointPos = POINT{300, 300};
    // The floating entry lists its own bar. This is the loadable base from which the cases below
    // start.
    floating.m_arrBarID = {floating.m_nBarID};
    state.m_arrBarInfo.push_back(floating);
    state.SaveState("Settings\\ToolBars");
    EXPECT_TRUE(frame->VerifyBarState("Settings\\ToolBars"));
    struct Case {
        // The low 16 bits of a listed identifier count: 0x1E7FF becomes 0xE7FF, and 0x70000 plus
        // the view bar's identifier becomes that identifier again.
        UINT listed;      // one more identifier in the floating entry's list (0: none)
        UINT docked;      // a docked entry of that bar (0: none)
        bool loadable;
    } cases[] = {
        {0x1E7FFu, 0, false},                          // counts as 0xE7FF: no such bar
        {0x70000u + floating.m_nBarID, 0, true},       // counts as the view bar
        {0, 4242, false},                              // a docked bar the frame lacks
        {0, floating.m_nBarID, true},
    };
    for (const Case& c : cases) {
        // Each case works on a fresh copy, so an entry added for one does not remain for the next.
        CDockState other = state;
        if (c.listed)
            other.m_arrBarInfo[0].m_arrBarID.push_back(c.listed);
        if (c.docked) {
            CControlBarInfo docked;
            docked.m_nBarID = c.docked;
            other.m_arrBarInfo.push_back(docked);
        }
        other.SaveState("Settings\\ToolBars");
        EXPECT_EQ(frame->VerifyBarState("Settings\\ToolBars"), c.loadable) << c.listed << " " << c.docked;
    }
    CDockState bad = state;
    bad.m_arrBarInfo[0].m_arrBarID.push_back(0x1E7FFu);
    bad.SaveState("Settings\\ToolBars");
    WriteSection();
    Make();
    // The section is valid and the same state without the extra identifier is loadable, so the bar
    // stays docked because of the refusal.
    EXPECT_FALSE(frame->GetBar(CMainFrame::BAR_VIEW)->IsFloating());
}

// Damages one value at a time in a section that is otherwise whole. What was read before the
// damaged value stays in force, and what comes after a stop keeps its former content.
TEST_F(LayoutTest, CutEmptyOrGarbledValuesEndTheReadingWhereTheyStand)
{
    struct Case {
        const char* entry;
        const char* text;     // nullptr: missing
        // False when the reading stopped. Some damage does not stop it: "many" for snap leaves 27
        // but still answers true, and a missing radius prefix is read as empty, while a missing
        // decimal character stops the reading.
        bool answer;
        int sidePanel;        // as read (0: the placement was not taken)
        DWORD snap;           // 27 when the reading ended before it
    } cases[] = {
        {"WindowPos", nullptr, false, 0, 27},
        {"WindowPos", "", false, 0, 27},
        {"WindowPos", "0,1,-1,-1,-1", false, 0, 27},
        {"WindowPos", "x,1,-1,-1,-1,-1,100,50,900,650,200", false, 0, 27},
        {"UsiWindowPos", "3000,3400", false, 200, 27},
        {"UsiWindowPos", nullptr, false, 200, 27},
        {"UsiToolsColumnWidth", "11,12,13", false, 200, 27},
        {"UsiToolsColumnSortOrder", "1,2,3,4,5,6,7,8,9", false, 200, 27},
        {"BdtoolWindowPos", "a,b,c,d", false, 200, 27},
        {"snap", "", false, 200, 27},
        {"snap", "many", true, 200, 27},
        {"Dimensions_PR", nullptr, true, 200, 3},
        {"Dimensions_CD", nullptr, false, 200, 3},
        {"Dimensions_D3", "", false, 200, 3},
        {"Dimensions_D5", "?", true, 200, 3},
        {"CPickPositionsDrilling", nullptr, true, 200, 3},
        {"CPickPositionsDrilling", "1,2,3", true, 200, 3},
        {"CPickPositionsDrilling", "1,2,3,4,5,6,7,8,5,z", true, 200, 3},
    };
    Make();
    for (const Case& c : cases) {
        // Writes the whole section again, which also repairs the entry that the previous case
        // damaged.
        WriteSection();
        WriteProfileString("Settings", c.entry, c.text);
        // The frame and the settings are shared by the cases. Without this reset a 3 read in one
        // case would still be there in the next and look as if it had been read again.
        frame->SetSnapOptions(27);
        GetAnnotationSettings() = annotations;
        HolesPickState().PickFlags = 7;
        HolesPickState().SortKeys[0] = -20;
        WINDOWPLACEMENT p;
        // A null text cannot be appended to a string, hence the replacement word.
        const std::string label = std::string(c.entry) + "=" + (c.text ? c.text : "(missing)");
        EXPECT_EQ(frame->LoadLayoutSettings(p), c.answer) << label;
        EXPECT_EQ(frame->m_SidePanelWidth, c.sidePanel) << label;
        EXPECT_EQ(frame->GetSnapOptions(), c.snap) << label;
        if (std::string(c.entry) == "Dimensions_PR")
            EXPECT_EQ(GetAnnotationSettings().radiusPrefix, "") << label;
        if (std::string(c.entry) == "Dimensions_D5")
            EXPECT_DOUBLE_EQ(GetAnnotationSettings().textHeight, annotations.textHeight) << label;
        // Selects the last case alone: "1,2,3" has exactly five characters. The tenth value there,
        // "z", is not a number, so the text is not whole, though its ninth value, 5, parses.
        if (std::string(c.entry) == "CPickPositionsDrilling" && c.text && std::strlen(c.text) > 5) {
            // The flags take the ninth value as it parses; the sort keys only a whole text.
            EXPECT_EQ(HolesPickState().PickFlags, 5) << label;
            EXPECT_EQ(HolesPickState().SortKeys[0], -20) << label;
        }
        // The window shows with the requested command however the reading ends.
        frame->ShowWindow(SW_HIDE);
        frame->ActivateFrame(-1);
        EXPECT_TRUE(frame->IsWindowVisible()) << label;
    }
}

namespace {

// The application of the drop tests: records the documents it is asked to open.
class RecordingApp : public CWinApp {
public:
    // Returns null after noting the path, so no document is loaded and the files need no valid
    // content.
    CDocument* OpenDocumentFile(LPCTSTR path) override
    {
        opened.push_back(path);
        return nullptr;
    }
    std::vector<std::string> opened;
};

// A stream that gives at most 'step' bytes a read.
class ShortReads : public CMemFile {
public:
    // Filling moves the position to the end of the data, so it must go back to the start before
    // anyone reads.
    ShortReads(const std::string& bytes, UINT step) : m_Step(step)
    {
        Write(bytes.data(), static_cast<UINT>(bytes.size()));
        SeekToBegin();
    }
    // A read that gives fewer bytes than asked for is not the end of the stream; only a read of 0
    // bytes is.
    UINT Read(void* buffer, UINT count) override { return CMemFile::Read(buffer, std::min(count, m_Step)); }

private:
    UINT m_Step;
};

// The name under which Qt carries a Windows clipboard format that has no MIME type of its own.
std::string Mime(const char* format) { return std::string("application/x-qt-windows-mime;value=\"") + format + "\""; }

// A file group descriptor of one file (the name copied into its 260 bytes, unended when it
// fills them).
std::string Descriptor(const std::string& name)
{
    // The layout of FILEGROUPDESCRIPTORA: a four-byte count, then one descriptor of 332 bytes,
    // made of 72 bytes of fields and the 260 of the name. Setting the first byte to 1 gives a
    // little-endian count of 1.
    std::string d(4 + 332, '\0');
    d[0] = 1;
    // The string is filled with zeros, so a shorter name is ended by them, while one of 260 bytes
    // or more has no terminator.
    std::memcpy(&d[4 + 72], name.data(), std::min<size_t>(name.size(), 260));
    return d;
}

// The current folder for the test's time.
struct InFolder {
    // The former folder is stored before the body changes it. The destructor brings it back even
    // when a failed ASSERT leaves the test early.
    explicit InFolder(const std::string& folder) : previous(fs::current_path()) { fs::current_path(folder); }
    ~InFolder() { fs::current_path(previous); }
    fs::path previous;
};

}  // namespace

// Nothing hands the application object to the frame: constructing it is enough for the drop to
// reach its OpenDocumentFile.
TEST_F(LayoutTest, OfThreeFilesFromTheDesktopOnlyTheFirstIsOpened)
{
    RecordingApp app;
    Make();
    frame->DragAcceptFiles(TRUE);
    const std::string a = home->path() + "/a.usi", b = home->path() + "/b.usi", c = home->path() + "/c.usi";
    for (const std::string& f : {a, b, c})
        std::ofstream(f) << "x";
    EXPECT_TRUE(UiTestDropFiles(frame, {a.c_str(), b.c_str(), c.c_str()}));
    EXPECT_EQ(app.opened, std::vector<std::string>{a});
}

TEST_F(LayoutTest, AVirtualFileIsWrittenIntoTheCurrentFolder)
{
    Make();
    const std::string folder = home->path() + "/drop";
    fs::create_directories(folder);
    // Dropped contents go to the process's current folder, so it is moved into the test's own home
    // for the duration.
    InFolder here(folder);
    // Data offering only the contents shows no copy cursor and is not dropped.
    const UiTestDragResult contentsOnly = UiTestDragData(frame, {{Mime("FileContents").c_str(), "abc"}});
    EXPECT_FALSE(contentsOnly.copyShown);
    EXPECT_FALSE(contentsOnly.dropped);
    EXPECT_FALSE(frame->OnDrop(nullptr, DROPEFFECT_COPY, CPoint(0, 0)));
    // The pattern holds every byte value, zeros included (i = 0, 256 and so on), so contents cut
    // at a zero byte or treated as text would be noticed.
    const std::string bytes2048 = [] {
        std::string s(2048, '\0');
        for (size_t i = 0; i < s.size(); ++i)
            s[i] = static_cast<char>(i * 7);
        return s;
    }();
    // A name that fills the descriptor's 260 bytes is read no further.
    const std::string longName = std::string(252, 'd') + "/ok.usi" + "zzzz";
    // Only the part after the last slash or backslash is used as the file name. The long name has
    // 252 + 7 + 4 = 263 bytes, of which 260 fit; they end in "/ok.usiz", hence "ok.usiz". Empty
    // contents are accepted as a drop but leave no file.
    struct Case {
        std::string name;
        std::string contents;
        std::string written;   // the file that is left, empty when none
    } cases[] = {
        {"empty.txt", "", ""},
        {"whole.bin", bytes2048, "whole.bin"},
        {"C:\\Users\\x\\sub/dir\\part.usi", "doc", "part.usi"},
        {"../../outside.txt", "out", "outside.txt"},
        {longName, "long", "ok.usiz"},
    };
    for (const Case& c : cases) {
        const UiTestDragResult r = UiTestDragData(
            frame, {{Mime("FileGroupDescriptor").c_str(), Descriptor(c.name)}, {Mime("FileContents").c_str(), c.contents}});
        EXPECT_TRUE(r.copyShown) << c.name;
        EXPECT_TRUE(r.dropped) << c.name;
        std::vector<std::string> files;
        for (const auto& e : fs::directory_iterator(folder))
            files.push_back(e.path().filename().string());
        if (c.written.empty()) {
            EXPECT_TRUE(files.empty()) << c.name;
            continue;
        }
        // Compares the whole listing, so a second file, such as a temporary one, would fail the
        // case. This needs the removal at the end of each turn.
        EXPECT_EQ(files, std::vector<std::string>{c.written}) << c.name;
        EXPECT_EQ(ReadBytes(folder + "/" + c.written), c.contents) << c.name;
        fs::remove(folder + "/" + c.written);
    }
    EXPECT_FALSE(fs::exists(home->path() + "/outside.txt"));
}

TEST_F(LayoutTest, ADroppedStreamIsReadToItsEndAndReplacesNothingUnasked)
{
    Make();
    const std::string folder = home->path() + "/drop";
    fs::create_directories(folder);
    InFolder here(folder);
    std::string bytes(5000, 'a');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>('a' + i % 26);
    // 5000 bytes at 100 a read take 50 reads, so a copy that stopped at the first short read would
    // leave 100 bytes.
    ShortReads slow(bytes, 100);
    // The result is 0 on success and another value when nothing was written.
    EXPECT_EQ(frame->SaveDroppedStream(&slow, "slow.txt"), 0);
    EXPECT_EQ(ReadBytes(folder + "/slow.txt"), bytes);
    // An existing file: the user is asked; No keeps it, Yes replaces it.
    std::ofstream(folder + "/mine.txt") << "mine";
    {
        Boxes boxes;
        boxes.answers = {IDNO};
        ShortReads other("theirs", 4);
        EXPECT_NE(frame->SaveDroppedStream(&other, "mine.txt"), 0);
        // One box only: a refusal by the user is not followed by an error message.
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_EQ(boxes.texts[0], "Le fichier mine.txt existe déjà. Voulez-vous le remplacer ?");
        EXPECT_EQ(ReadBytes(folder + "/mine.txt"), "mine");
    }
    {
        Boxes boxes;
        boxes.answers = {IDYES};
        ShortReads other("theirs", 4);
        EXPECT_EQ(frame->SaveDroppedStream(&other, "mine.txt"), 0);
        EXPECT_EQ(ReadBytes(folder + "/mine.txt"), "theirs");
    }
    // A file that cannot be written is reported.
    fs::create_directories(folder + "/taken");
    {
        Boxes boxes;
        // A folder of that name counts as existing, so the question to replace comes first and
        // needs a Yes before the failure to write can arise.
        boxes.answers = {IDYES};
        ShortReads other("x", 1);
        EXPECT_NE(frame->SaveDroppedStream(&other, "taken"), 0);
        ASSERT_EQ(boxes.texts.size(), 2u);
        EXPECT_EQ(boxes.texts[1], "Impossible d'ecrire le fichier: " + folder + "/taken");
        EXPECT_TRUE(fs::is_directory(folder + "/taken"));
    }
}

// Follows the dialog rectangles through their whole course: from the closing dialog to the frame,
// from there to the store, and back into a new frame and a new dialog.
TEST_F(LayoutTest, TheToolDialogsOpenWhereTheyClosedAlsoAfterARestart)
{
    // The tool database dialog moved to (300, 200) and closed; its place opened again.
    const auto openBd = [](std::function<void(CDialog&)> step) {
        CToolBd bd;
        // Queued before DoModal, which does not return until the dialog closes. The step ends by
        // pressing Cancel; without that the test would hang.
        UiTestPushDialogStep([step](CDialog& dlg) {
            step(dlg);
            UiTestClickButton(&dlg, IDCANCEL);
        });
        bd.DoModal();
    };
    const auto at = [](CDialog& dlg) {
        CRect r;
        dlg.GetWindowRect(&r);
        return r;
    };
    Make();
    CRect size;
    openBd([&](CDialog& dlg) {
        const CRect r = at(dlg);
        // Keeps the dialog's size as right and bottom of a rectangle at the origin, so size.right
        // and size.bottom are its width and height below.
        size = CRect(0, 0, r.Width(), r.Height());
        dlg.MoveWindow(300, 200, r.Width(), r.Height());
    });
    // The place is recorded although the dialog was left by Cancel.
    EXPECT_EQ(frame->m_BdToolWindowRect, CRect(300, 200, 300 + size.right, 200 + size.bottom));
    CRect reopened;
    openBd([&](CDialog& dlg) { reopened = at(dlg); });
    EXPECT_EQ(reopened.TopLeft(), CPoint(300, 200));
    // The machining-definition dialog's rectangle is the frame's other one.
    GetToolDialogsFrame().SetDialogRect(CDefUsi::IDD, CRect(300, 200, 900, 700));
    EXPECT_EQ(frame->m_UsiWindowRect, CRect(300, 200, 900, 700));
    CloseCancelled();   // the layout written
    EXPECT_EQ(Value("UsiWindowPos"), "300,900,200,700");
    char bd[64];
    // Left, right, top, bottom: the right edge comes before the top, as in the text checked above.
    std::snprintf(bd, sizeof bd, "300,%d,200,%d", 300 + int(size.right), 200 + int(size.bottom));
    EXPECT_EQ(Value("BdtoolWindowPos"), bd);

    // After a restart both are found again.
    Make();
    RECT usi;
    ASSERT_TRUE(GetToolDialogsFrame().GetDialogRect(CDefUsi::IDD, usi));
    EXPECT_EQ(CRect(usi), CRect(300, 200, 900, 700));
    openBd([&](CDialog& dlg) { reopened = at(dlg); });
    EXPECT_EQ(reopened.TopLeft(), CPoint(300, 200));

    // An empty rectangle leaves the dialog where it opens by default.
    CRect byDefault;
    frame->m_BdToolWindowRect = CRect(0, 0, 0, 0);
    openBd([&](CDialog& dlg) { byDefault = at(dlg); });
    // Emptied a second time because closing the dialog has just recorded its place; otherwise the
    // next opening would use that record and not the default.
    frame->m_BdToolWindowRect = CRect(0, 0, 0, 0);
    openBd([&](CDialog& dlg) { reopened = at(dlg); });
    EXPECT_EQ(reopened, byDefault);
    EXPECT_NE(byDefault.TopLeft(), CPoint(300, 200));
}
