// The tools in the started program, through its frame and view: values typed into the view's
// edit box over a radius and over the dynamic edit box's handles, "Edition Dynamique" while a
// segment follows the cursor, the geometry bar's prompts and tooltips, and the window of
// inconsistent constraints filled by a solve.
#include "QuilloTestKit.h"

#include "Quillo/app/DynamicEditBox.h"
#include "Quillo/app/InconsistentDlg.h"
#include "Quillo/app/MainFrame.h"
#include "Quillo/app/QuilloApp.h"
#include "Quillo/app/QuilloView.h"
#include "Quillo/app/tools.h"
#include "Quillo/curve.h"
#include "Quillo/undoredo.h"

#include "controls/FlatToolBar.h"

#include <cmath>
#include <cstdlib>
#include <set>
#include <unistd.h>

// The platform's end of a quit that the frame's close posted (no loop runs here).
void UiClearQuit();

namespace {

struct FrameTools : ::testing::Test {
    std::string root;
    std::string savedConfig, savedData;
    std::unique_ptr<CQuilloApp> app;
    void SetUp() override
    {
        UiTestReset();
        std::string tmp = testing::TempDir();
        while (!tmp.empty() && tmp.back() == '/')
            tmp.pop_back();
        root = tmp + "/quillo_frame_tools_" + std::to_string(getpid());
        const std::string data = root + "/d";
        ASSERT_EQ(std::system(("rm -rf " + root + " && mkdir -p " + data + "/data " + data + "/conf " + data +
                               "/temp " + root + "/home/mivo/registry")
                                  .c_str()),
                  0);
        savedConfig = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
        savedData = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
        setenv("XDG_CONFIG_HOME", (root + "/home").c_str(), 1);
        setenv("XDG_DATA_HOME", (root + "/share").c_str(), 1);
        WriteAll(root + "/home/mivo/registry/software.kaldo.reg", "[Software\\KALDO]\nDirData=sz:" + data + "\n");
        static char program[] = "quillo";
        char* argv[] = {program, nullptr};
        app = std::make_unique<CQuilloApp>(1, argv);
        ASSERT_TRUE(app->InitInstance());
        UiTestProcessEvents();
        ASSERT_NE(ActiveSketchView(), nullptr);
    }
    void TearDown() override
    {
        HideTextEntryBox();
        if (app) {
            if (app->m_pMainWnd && app->m_pMainWnd->m_hWnd)
                app->m_pMainWnd->DestroyWindow();
            app->CloseSplash();
            UiTestProcessEvents();
            app.reset();
            UiClearQuit();
        }
        mode = TOOL_IDLE;
        solveMode = SOLVE_AUTO;   // a conflict suspends it
        setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
        setenv("XDG_DATA_HOME", savedData.c_str(), 1);
        std::system(("rm -rf " + root).c_str());
    }
    CMainFrame* Frame() const { return dynamic_cast<CMainFrame*>(app->m_pMainWnd); }
    void Command(UINT id)
    {
        Frame()->SendMessage(WM_COMMAND, id);
        UiTestProcessEvents();
    }
    static std::string BoxText()
    {
        char text[16] = {};
        GetTextEntryText(text);
        return text;
    }
    static void Type(const char* text)
    {
        ASSERT_TRUE(IsTextEntryBoxShown());
        sketchDC.entryBox->SetWindowText(text);
        ToolKey(13);
    }
    static int Steps() { return undoRing ? undoRing->undoCount : 0; }
    static double X(hPoint p)
    {
        double x, y;
        SketchGetPoint(p, &x, &y);
        return x;
    }
    static double Y(hPoint p)
    {
        double x, y;
        SketchGetPoint(p, &x, &y);
        return y;
    }
    // A click of the tools at a model position (centred pixels).
    static void Click(double x, double y)
    {
        SketchBuildCurves(-1.0);
        pressX = ToScreenX(x);
        pressY = ToScreenY(y);
        ToolMouseMove(pressX, pressY, false);
        ToolButtonDown(pressX, pressY);
        ToolButtonUp(pressX, pressY);
    }
};

}  // namespace

// A RADIUS dimension stores a diameter: its label offers half the stored value, or the value
// itself when it is shown as a diameter; the typed value is stored as a diameter.
TEST_F(FrameTools, ARadiusLabelOffersHalfItsStoredValueUnlessShownAsADiameter)
{
    const hEntity circle = SketchNewEntity(ENTITY_CIRCLE);
    SketchSetParam(circle << 16, 15000);
    SketchConstraint c{};
    InitConstraint(&c);
    c.kind = CONSTRAINT_RADIUS;
    c.entityA = circle;
    c.value = 30000;
    c.labelX = 20000;
    c.labelY = 0;
    ASSERT_TRUE(SketchAddConstraint(&c));
    const hConstraint id = SK->constraints[SK->constraintCount - 1].id;
    SketchSolve();
    struct Case {
        bool diameter;
        const char* offered;
        const char* typed;
        double stored;
        double radius;
    };
    for (const Case k : {Case{false, "15", "10", 20000, 10000}, Case{true, "20", "30", 30000, 15000}}) {
        SCOPED_TRACE(k.offered);
        SketchConstraint* r = SketchConstraintById(id);
        r->flags = k.diameter ? (r->flags | CONSTRAINT_DIAMETER) : (r->flags & ~CONSTRAINT_DIAMETER);
        hoverItem = SelectionItem{};
        hoverItem.kind = PICK_CONSTRAINT;
        hoverItem.constraintId = id;
        ToolDoubleClick(ToScreenX(20000), ToScreenY(0));
        ASSERT_TRUE(IsTextEntryBoxShown());
        EXPECT_EQ(BoxText(), k.offered);
        const int steps = Steps();
        Type(k.typed);
        EXPECT_FALSE(IsTextEntryBoxShown());
        EXPECT_NEAR(SketchConstraintById(id)->value, k.stored, 1e-6);
        EXPECT_NEAR(SketchGetParam(circle << 16), k.radius, 1e-3) << "solved";
        EXPECT_EQ(Steps(), steps + 1);
    }
}

// Values typed for the dynamic edit box's handles: one undo step each, which undo reverses; a
// zero changes nothing and is no step (a zero scale would collapse the selection).
TEST_F(FrameTools, ATypedHandleValueIsOneUndoStepAndAZeroChangesNothing)
{
    const hEntity s = SketchNewEntity(ENTITY_SEGMENT);
    SketchSetPoint(PointKey(s, 0), 10000, 10000);
    SketchSetPoint(PointKey(s, 1), 30000, 20000);
    SketchSolve();
    UndoReset();
    // "Edition Dynamique" clears the selection; a click on the segment chooses it.
    Command(30177);
    ASSERT_EQ(mode, MODE_DYNAMIC_EDIT);
    auto choose = [] {
        mode = MODE_DYNAMIC_EDIT;
        selection.clear();
        Click(20000, 15000);
        ASSERT_EQ(selection.size(), 1u);
    };
    choose();
    const DynamicEditBox& box = SketchEditFrame();
    ASSERT_FALSE(box.Empty());
    const double cx = (box.x0 + box.x2) / 2, cy = (box.y0 + box.y2) / 2;
    const int corner[2] = {ToScreenX(box.x0) + 1, ToScreenY(box.y0)};
    const int middle[2] = {ToScreenX((box.x0 + box.x1) / 2), ToScreenY((box.y0 + box.y1) / 2) + 1};
    struct Case {
        const int* at;
        const char* label;
        const char* typed;
        double x0, y0;   // the segment's start after the value
    };
    const Case cases[] = {
        {corner, "Angle", "0", 10000, 10000},
        {middle, "Echelle", "0", 10000, 10000},
        {corner, "Angle", "90", cx - (10000 - cy), cy + (10000 - cx)},
        {middle, "Echelle", "2", 20000, 20000},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.label) + " " + k.typed);
        const double bx = X(PointKey(s, 0)), by = Y(PointKey(s, 0));
        ToolMouseMove(k.at[0], k.at[1], false);
        ToolDoubleClick(k.at[0], k.at[1]);
        ASSERT_TRUE(IsTextEntryBoxShown());
        EXPECT_EQ(BoxText(), k.label);
        ASSERT_EQ(hoverItem.kind, PICK_EDIT_FIELD);
        const int steps = Steps();
        Type(k.typed);
        EXPECT_NEAR(X(PointKey(s, 0)), k.x0, 1e-6);
        EXPECT_NEAR(Y(PointKey(s, 0)), k.y0, 1e-6);
        if (std::string(k.typed) == "0") {
            EXPECT_EQ(Steps(), steps);
            continue;
        }
        ASSERT_EQ(Steps(), steps + 1);
        OnUndoRedo(ID_EDIT_UNDO);
        EXPECT_NEAR(X(PointKey(s, 0)), bx, 1e-6);
        EXPECT_NEAR(Y(PointKey(s, 0)), by, 1e-6);
        // The undo cleared the selection: chosen again for the next case.
        choose();
    }
}

// While a segment follows the cursor, "Edition Dynamique" (like Escape) removes it; another
// command leaves it.
TEST_F(FrameTools, EditionDynamiqueRemovesTheSegmentFollowingTheCursorAnotherCommandLeavesIt)
{
    auto segments = [] {
        int n = 0;
        for (int i = 0; i < SK->entityCount; ++i)
            n += SK->entities[i].kind == ENTITY_SEGMENT;
        return n;
    };
    struct Case {
        UINT command;
        int left;
    };
    for (const Case k : {Case{30177, 1}, Case{30132, 2}, Case{30139, 2}}) {
        SCOPED_TRACE(k.command);
        Command(30795);
        while (SK->entityCount > 0)
            SketchDeleteEntity(SK->entities[0].id);
        Command(30101);
        ASSERT_EQ(mode, TOOL_SEGMENT);
        Click(10000, 10000);
        Click(30000, 15000);
        ASSERT_EQ(mode, MODE_PLACE_POINT);
        ASSERT_EQ(segments(), 2) << "the second follows the cursor";
        ToolMouseMove(ToScreenX(40000), ToScreenY(30000), false);
        Command(k.command);
        EXPECT_EQ(segments(), k.left);
        EXPECT_NE(mode, MODE_PLACE_POINT);
    }
}

// Every button of the geometry bar and of its palettes: its prompt in the status bar's first
// pane and its tooltip while the mouse is over it.
TEST_F(FrameTools, TheGeometryCommandsPromptsAndTooltips)
{
    struct Texts {
        UINT id;
        const char* prompt;
        const char* tooltip;
    };
    const Texts table[] = {
        {30100, "Résoudre Automatiquement", "Résoudre auto"},
        {30170, "Resoudre à chaque clic", "Resoudre Maintenant"},
        {30132, "Création de Points", "Points"},
        {30101, "Création de segment", "Création Segment"},
        {30162, "Création ligne de construction", "Créer ligne"},
        {30117, "Création de courbes par poles", "Courbes par poles"},
        {30139, "Définir un cercle centre et point", "Cercle centre/point"},
        {30138, "Cercle de construction", "Cercle de construction"},
        {30169, "Cercle Concentrique", "Cercle Concentrique"},
        {30165, "Arc par 3 pts", "Arc 3 pts"},
        {30147, "Définir un arc en raccordement de 2 entités", "Création Congés"},
        {30121, "Arc Centre/Début/Fin", "Arc Centre/Début/fin"},
        {30163, "Arc Concentrique", "Arc Concentrique"},
        {30120, "Arc Complémentaire", "Arc Complémentaire"},
        {30110, "Prolonguer ou raccourcir un élément d'une longueur donnée", "Prolonger"},
        {30108, "Régler la longueur de 2 entités à leur intersection", "Ajuster Intersection"},
        {30177, "Edition Dynamique", "Edition Dynamique"},
        {30128, "Symmetrie", "Symmetrie"},
        {30106, "Détruire une entitée", "Détruire"},
        {30112, "Informations sur entité", "Infos Entité"},
        {30130, "Création d'une cote", "Cotes"},
        {30182, "Alterne Rayon Diamètre", "Alterne Rayon/Diamètre"},
        {30160, "Perpendicularité", "Perpendicularité"},
        {30161, "Parallelisme", "Parallelisme"},
        {30171, "Tangence", "Tangence"},
        {30172, "Egalité", "Egalité"},
        {30173, "Point Milieu", "Point Milieu"},
        {30175, "Colineaire/Coincident", "Colinéaire/Coincident"},
        {30180, "Symmetrie", "Symmetrie"},
        {30178, "Horizontalité", "Horizontalité"},
        {30179, "Verticalité", "Verticalité"},
    };
    auto find = [&](UINT id) -> const Texts* {
        for (const Texts& t : table)
            if (t.id == id)
                return &t;
        return nullptr;
    };
    CMainFrame* f = Frame();
    std::set<UINT> seen;
    auto hover = [&](CToolBar& bar, int index) {
        const UINT id = bar.GetItemID(index);
        if (id == 0)
            return;
        SCOPED_TRACE(id);
        const Texts* t = find(id);
        ASSERT_NE(t, nullptr) << "a button of the bar without its texts";
        CRect r;
        bar.GetItemRect(index, &r);
        UiTestMouse(&bar, WM_MOUSEMOVE, r.CenterPoint());
        UiTestProcessEvents();
        EXPECT_EQ(Cp1252ToUtf8(UiTestToolTipText(&bar).GetString()), t->tooltip);
        EXPECT_EQ(Cp1252ToUtf8(f->statusBar.GetPaneText(0).GetString()), t->prompt);
        UiTestMouseLeave(&bar);
        seen.insert(id);
    };
    CGeomToolBar& bar = f->geomToolBar;
    for (int i = 0; i < bar.GetCount(); ++i)
        hover(bar, i);
    for (int i = 0; i < bar.GetCount(); ++i) {
        if (!CFlatToolBar::FindPalette(bar.GetItemID(i)))
            continue;
        CRect r;
        bar.GetItemRect(i, &r);
        UiTestMouse(&bar, WM_RBUTTONDOWN, r.CenterPoint());
        UiTestMouse(&bar, WM_RBUTTONUP, r.CenterPoint());
        UiTestProcessEvents();
        CFlatToolBarPalette* palette = CFlatToolBar::OpenPalette();
        ASSERT_NE(palette, nullptr) << bar.GetItemID(i);
        for (int j = 0; j < palette->GetCount(); ++j)
            hover(*palette, j);
        CFlatToolBar::CancelDrag();
    }
    // Every command of the table but the curve by poles, which no button issues.
    for (const Texts& t : table)
        EXPECT_EQ(seen.count(t.id), t.id == 30117 ? 0u : 1u) << t.id;
}

// Two equal distances on one segment: the solver lists both in the window at the frame's top
// right; a click on a row draws its dimension in the hover colour, a click below the rows
// leaves the hover item; the button deletes the selected row's constraint, solves and hides
// the window; the next solve after a change clears the list.
TEST_F(FrameTools, TwoEqualDistancesFillTheConflictListAndItsRowsActOnTheSketch)
{
    CMainFrame* f = Frame();
    CInconsistentDlg& w = f->inconsistencyWindow;
    f->ActivateFrame(SW_SHOWNORMAL);
    UiTestProcessEvents();
    const hEntity s = SketchNewEntity(ENTITY_SEGMENT);
    SketchSetPoint(PointKey(s, 1), 60000, 0);
    auto distance = [s](double labelY) {
        SketchConstraint c{};
        InitConstraint(&c);
        c.kind = CONSTRAINT_PT_PT_DISTANCE;
        c.pointA = PointKey(s, 0);
        c.pointB = PointKey(s, 1);
        c.value = 60000;
        c.labelX = 30000;
        c.labelY = labelY;
        EXPECT_TRUE(SketchAddConstraint(&c));
        return SK->constraints[SK->constraintCount - 1].id;
    };
    const hConstraint above = distance(15000), below = distance(-15000);
    SK->changedSinceSolve = 1;
    SketchSolve();
    ASSERT_TRUE(w.IsWindowVisible()) << SketchLastStatus();
    CRect fr, wr;
    f->GetWindowRect(&fr);
    w.GetWindowRect(&wr);
    EXPECT_EQ(wr.right, fr.right);
    EXPECT_EQ(wr.top, fr.top + 20);
    ASSERT_EQ(w.m_list.GetItemCount(), 2);
    std::set<uint32_t> ids;
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(w.m_list.GetItemText(i, 0), "distance");
        ids.insert(static_cast<uint32_t>(w.m_list.GetItemUserData(i)));
    }
    EXPECT_EQ(ids, (std::set<uint32_t>{above, below}));

    // Hover-coloured pixels above and below the segment, as the view paints itself.
    CQuilloView* view = ActiveSketchView();
    auto hovered = [view] {
        Surface surface(viewClientWidth, viewClientHeight);
        view->OnDraw(&surface.dc);
        const int mid = surface.h / 2 - ToScreenY(0);
        return std::make_pair(surface.Count(Pal(0x10), 0, 0, surface.w - 1, mid - 3),
                              surface.Count(Pal(0x10), 0, mid + 3, surface.w - 1, surface.h - 1));
    };
    hoverItem = SelectionItem{};
    EXPECT_EQ(hovered(), std::make_pair(0, 0));
    auto clickRow = [&](int row) {
        CRect r;
        w.m_list.GetItemRect(row, &r, LVIR_BOUNDS);
        UiTestMouse(&w.m_list, WM_LBUTTONDOWN, r.CenterPoint());
        UiTestMouse(&w.m_list, WM_LBUTTONUP, r.CenterPoint());
        UiTestProcessEvents();
    };
    const int belowRow = static_cast<uint32_t>(w.m_list.GetItemUserData(0)) == below ? 0 : 1;
    clickRow(belowRow);
    ASSERT_EQ(hoverItem.kind, PICK_CONSTRAINT);
    EXPECT_EQ(hoverItem.constraintId, below);
    const auto lit = hovered();
    EXPECT_EQ(lit.first, 0) << "the other dimension stays unlit";
    EXPECT_GT(lit.second, 20);
    // Below the last row: nothing chosen, the hover item stays.
    CRect last, list;
    w.m_list.GetItemRect(1, &last, LVIR_BOUNDS);
    w.m_list.GetClientRect(&list);
    ASSERT_GT(list.bottom, last.bottom + 6);
    UiTestMouse(&w.m_list, WM_LBUTTONDOWN, CPoint(last.CenterPoint().x, last.bottom + 4));
    UiTestMouse(&w.m_list, WM_LBUTTONUP, CPoint(last.CenterPoint().x, last.bottom + 4));
    UiTestProcessEvents();
    EXPECT_EQ(hoverItem.kind, PICK_CONSTRAINT);
    EXPECT_EQ(hoverItem.constraintId, below);

    // The button on the chosen row: that constraint deleted, solved, the window hidden.
    clickRow(belowRow);
    ASSERT_TRUE(UiTestClickButton(&w, IDOK));
    UiTestProcessEvents();
    ASSERT_EQ(SK->constraintCount, 1);
    EXPECT_EQ(SK->constraints[0].id, above);
    EXPECT_STREQ(SketchLastStatus(), kStatusUnderConstrained);
    EXPECT_FALSE(w.IsWindowVisible());

    // Listed again, then the next solve after a change clears the list.
    const hConstraint again = distance(-15000);
    SK->changedSinceSolve = 1;
    SketchSolve();
    ASSERT_EQ(w.m_list.GetItemCount(), 2);
    SketchDeleteConstraint(again);
    SK->changedSinceSolve = 1;
    SketchSolve();
    EXPECT_EQ(w.m_list.GetItemCount(), 0);
    EXPECT_FALSE(w.IsWindowVisible());
}
