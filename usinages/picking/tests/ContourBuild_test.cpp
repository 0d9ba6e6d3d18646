// Contour construction through the real frame and view: the starters' table, the main road
// from four picked sides to a built profile and its machining, the inside-point trace, the
// contour rules, open, 3D and turning contours, and the material side of an operation.
#include "ModelClicks.h"

#include "base/msgbox.h"

#include <cmath>
#include <functional>
#include <algorithm>
#include <set>
#include <utility>

#include "contours/ProfileNest.h"
#include "frame/FrameBars.h"
#include "controls/FlatToolBar.h"
#include "frame/GeomStarters.h"
#include "geometry/Arc_type.h"
#include "geometry/Chains.h"
#include "geometry/IntersectArray.h"
#include "geometry/Matrix44.h"
#include "geometry/Segment_type.h"
#include "geometry/Spline_type.h"
#include "geometry/Referentiel.h"
#include "operations/GeomPool.h"
#include "operations/Strategies.h"
#include "operations/ProfilsUser.h"
#include "operations/tests/OperationTestKind.h"
#include "picking/ContourBuild.h"
#include "picking/PickElem.h"
#include "picking/PickMaterialSide.h"
#include "picking/PickPoint.h"
#include "shapes/ProfilsPSheet.h"
#include "tools/Cycles_fraisage.h"
#include "tools/DefUsi.h"
#include "tools/Tool.h"
#include "tools/ToolList.h"
#include "ui/Menu.h"
#include "ui/UiTest.h"

using pickfix::PickViewTest;

namespace {

std::string U(const CString& s) { return std::string(Cp1252ToUtf8(s.GetString())); }

CSegment_type* Seg(double x1, double y1, double x2, double y2, double z1 = 0, double z2 = 0)
{
    auto* s = new CSegment_type;
    s->SetPoints(CVector(x1, y1, z1), CVector(x2, y2, z2));
    return s;
}

// A contouring definition: strategy 6, flat end mill of diameter 6, outside.
CDefUsi* Contouring()
{
    auto* def = new CDefUsi;
    auto* cycle = new CCycles_fraisage(nullptr, CCycles_fraisage::CONTEXT_PROFILE, nullptr, 0, 0);
    cycle->strategy = 6;
    cycle->island_geometry = 1;
    cycle->plunge_x = 100;
    cycle->plunge_y = 100;
    cycle->plunge_z = 2;
    def->SetCycle(cycle);
    def->CreateStrategies(CStrategies::MODE_MILLING);
    def->tool->Family = TOOL_FAMILY_MILL;
    def->tool->type = 0;
    def->tool->diameter.SetValue(6.0);
    def->tool->cut_conditions.DLD = "50%";
    def->tool->cut_conditions.spindle.SetValue(10000);
    return def;
}

double DistToRectangle(const CVector& p, double w, double h)
{
    const double dx = std::fmax(std::fmax(-p.x, p.x - w), 0.0), dy = std::fmax(std::fmax(-p.y, p.y - h), 0.0);
    if (dx > 0 || dy > 0)
        return std::hypot(dx, dy);
    return std::fmin(std::fmin(p.x, w - p.x), std::fmin(p.y, h - p.y));
}

CVector Start(CGraphicElem* e)
{
    CVector p;
    static_cast<CGeometrie*>(e)->GetStartPoint(p.x, p.y, p.z);
    return p;
}
bool Same(const CVector& a, const CVector& b) { return a.Dist(b) < 1e-9; }

CVector End(CGraphicElem* e)
{
    CVector p;
    static_cast<CGeometrie*>(e)->GetEndPoint(p.x, p.y, p.z);
    return p;
}

// The sheets the profile builder opened: the elements each was given (copies, world).
struct SheetLog {
    int count = 0;
    std::vector<std::vector<std::pair<CVector, CVector>>> contours;
    std::vector<int> machType;
};

class ContourTest : public PickViewTest {
protected:
    void SetUp() override
    {
        AllocIntersections();
        PickViewTest::SetUp();
        frame->SetCommandCallback(nullptr);
        UiTestProcessEvents();
        Tool_DocumentList().DeleteTools();
    }
    void TearDown() override
    {
        PickViewTest::TearDown();
        Tool_DocumentList().DeleteTools();
        FreeIntersections();
    }
    BOOL Command(UINT id) { return frame->OnCommand(id, 0); }
    bool Checked(UINT id) { return (frame->GetMainMenu().GetMenuState(id, MF_BYCOMMAND) & MF_CHECKED) != 0; }
    CPick* Pick() { return frame->GetCurrentPick(); }
    // The pixel of a model point of the current work plane, by the view's screen matrix.
    CPoint Pixel(double x, double y, double z = 0) { return ModelPixel(view, x, y, z); }
    void ClickAt(double x, double y)
    {
        Mouse(WM_LBUTTONDOWN, Pixel(x, y), MK_LBUTTON);
        Mouse(WM_LBUTTONUP, Pixel(x, y));
    }
    void Middle() { Mouse(WM_MBUTTONDOWN, Pixel(0, 0), MK_MBUTTON); }
    // Every profile sheet answered: OK with the definition (none: OK without), recording
    // the elements it got.
    void AnswerSheets(int n, std::function<CDefUsi*()> def = nullptr, int answer = IDOK)
    {
        for (int i = 0; i < n; ++i)
            UiTestPushDialogStep([this, def, answer](CDialog& dlg) {
                auto* sheet = dynamic_cast<CProfils_PSheet*>(&dlg);
                ASSERT_NE(sheet, nullptr);
                ++sheets.count;
                std::vector<std::pair<CVector, CVector>> c;
                for (POSITION p = sheet->elements.GetHeadPosition(); p;) {
                    auto* e = static_cast<CGraphicElem*>(sheet->elements.GetNext(p));
                    c.push_back({Start(e), End(e)});
                }
                if (COneUsinage* op = sheet->GetProfile(); op && op->geometry)
                    for (POSITION p = op->geometry->GetHeadPosition(); p;) {
                        CGraphicElem* e = op->geometry->GetNext(p);
                        c.push_back({Start(e), End(e)});
                    }
                sheets.contours.push_back(c);
                sheets.machType.push_back(sheet->GetGeomPage()->machType);
                if (def)
                    sheet->GetDefinitions().AddTail(def());
                sheet->EndDialog(answer);
            });
    }
    std::vector<CProfils_builded*> Profiles()
    {
        std::vector<CProfils_builded*> out;
        for (POSITION p = d->m_Usinages.GetHeadPosition(); p;)
            if (auto* b = dynamic_cast<CProfils_builded*>(d->m_Usinages.GetNext(p)); b && b->IsGeometryItem())
                out.push_back(b);
        return out;
    }
    // Picks elements with 30100 by a click on each (model points), then the middle button.
    void BuildByPicks(std::initializer_list<CVector> clicks, UINT command = 30100)
    {
        Command(command);
        for (const CVector& c : clicks)
            ClickAt(c.x, c.y);
        Middle();
    }
    std::vector<CSegment_type*> Rectangle(double x0, double y0, double x1, double y1, bool clockwise)
    {
        std::vector<CVector> c = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
        if (clockwise)
            c = {{x0, y0, 0}, {x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0}};
        std::vector<CSegment_type*> s;
        for (int i = 0; i < 4; ++i)
            s.push_back(Draw(Seg(c[i].x, c[i].y, c[(i + 1) % 4].x, c[(i + 1) % 4].y)));
        return s;
    }
    int MessageCount(const char* utf8)
    {
        int n = 0;
        for (const CString& t : UiTestMessageBoxTexts())
            if (U(t) == utf8)
                ++n;
        return n;
    }
    // Orientation of a built profile's first loop: -1 clockwise.
    static int Orientation(COneUsinage* op)
    {
        CVector mn, mx;
        return GetListRunBox(*op->geometry, 0, static_cast<int>(op->geometry->GetCount()), &mn, &mx);
    }
    SheetLog sheets;
};

// A completion routine of the tests for the rows whose routine comes with a later command.
// One per row, so that each keeps its own field set.
int g_testCalls = 0;
template <size_t N>
bool TestDone(DWORD)
{
    ++g_testCalls;
    return false;
}
template <size_t... I>
std::vector<CommandCallback> MakeTestRoutines(std::index_sequence<I...>)
{
    return {&TestDone<I>...};
}
// Gives the rows whose routine is not there yet a test routine of their own.
void RegisterTestRoutines()
{
    static const std::vector<CommandCallback> routines = MakeTestRoutines(std::make_index_sequence<64>());
    size_t n = 0;
    for (const CGeomStarter& row : GeomStarters())
        if (!FrameCommands_RoutineNamed(row.routine))
            GeomStarters_SetRoutine(row.routine, routines.at(n++));
}
bool IsTestRoutine(CommandCallback r)
{
    static const std::vector<CommandCallback> routines = MakeTestRoutines(std::make_index_sequence<64>());
    return std::find(routines.begin(), routines.end(), r) != routines.end();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The starters

TEST_F(ContourTest, EveryStarterRowMakesItsPickModeWithItsArguments)
{
    // The rows whose routine lands with another command get the test routine, so that each
    // row is run by its command id.
    std::set<std::string> own = {"BuildContourByPointDone", "BuildContoursDone", "SelectedContourDone",
                                 "BoundingRectangleDone", "BoundingCircleDone"};
    RegisterTestRoutines();
    for (const CGeomStarter& row : GeomStarters()) {
        SCOPED_TRACE(row.id);
        SegmentChainRecord().GetPickPoint().SetKind(0);
        Command(row.id);
        UiTestProcessEvents();
        CPick* p = Pick();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(row.pointPick, dynamic_cast<CPickPoint*>(p) != nullptr);
        EXPECT_EQ(!row.pointPick, dynamic_cast<CPickElem*>(p) != nullptr);
        EXPECT_EQ(p->GetModeFlags(), row.flags);
        EXPECT_EQ(p->GetMinCount(), row.minCount);
        EXPECT_EQ(p->GetMaxCount(), row.maxCount);
        EXPECT_EQ(Prompt(), U(LoadString(row.prompts[0])));
        EXPECT_EQ(frame->GetCommandCallback(), FrameCommands_RoutineNamed(row.routine));
        EXPECT_EQ(frame->GetFieldSet(), row.fieldSet);
        EXPECT_EQ(p->m_Argument, row.remarks & STARTER_ARGUMENT ? row.value : 0u);
        // The checked item: its own, 30099 for 30133, none for 30023.
        const UINT checked = row.id == 30133 ? 30099 : row.id;
        if (row.id == 30023)
            EXPECT_EQ(GetActiveGeomCommandId(), 0u);
        else
            EXPECT_TRUE(Checked(checked));
        if (row.remarks & STARTER_KIND_BYTE) {
            EXPECT_EQ(p->m_Object, &TransformKind());
            EXPECT_EQ(TransformKind(), row.value);
        }
        if (row.remarks & (STARTER_SEGMENT_CHAIN | STARTER_CONNECTED))
            EXPECT_EQ(p->m_Object, &SegmentChainRecord());
        if (row.id == 30099)
            EXPECT_EQ(SegmentChainRecord().GetPickPoint().GetKind(), 7);
        if (row.id == 30103)
            EXPECT_EQ(p->GetOption(), POINT_OPTION_CROSSINGS_ONLY);
        // Ended by the cancel command: no pick, no check.
        Command(29025);
        EXPECT_EQ(Pick(), nullptr);
    }
    // The table holds the rows of every geometry command, 30712 sharing the row of 30023.
    EXPECT_EQ(GeomStarters().size(), 46u);
    EXPECT_EQ(GeomStarter_Find(30712), GeomStarter_Find(30023));
    for (const std::string& name : own)
        EXPECT_FALSE(IsTestRoutine(FrameCommands_RoutineNamed(name.c_str()))) << name;
}

TEST_F(ContourTest, DrawingAndTrimmingRowsRunTheirLandedRoutines)
{
    // The routines of the drawing and trimming commands, registered by name, complete their rows.
    for (const char* name : {"PointsDone", "SegmentDone", "BisectorDone", "Arc3PointsDone", "ArcCentreStartEndDone",
                             "ComplementaryArcDone", "Circle3PointsDone", "CircleCentrePointDone",
                             "SplineByPointsDone", "IntersectionDone", "SetLengthDone", "BreakDone"}) {
        CommandCallback routine = FrameCommands_RoutineNamed(name);
        ASSERT_NE(routine, nullptr) << name;
        EXPECT_FALSE(IsTestRoutine(routine)) << name;
    }
    Command(30106);
    ASSERT_NE(Pick(), nullptr);
    EXPECT_EQ(frame->GetCommandCallback(), FrameCommands_RoutineNamed("IntersectionDone"));
    frame->OnPickCancel();
}

TEST_F(ContourTest, StarterRemarks)
{
    RegisterTestRoutines();
    // A command chosen while another runs deletes the running pick with its picks and
    // leaves only its own item checked; the running one chosen again starts with no picks.
    Draw(Seg(0, 0, 10, 0));
    Command(30100);
    ClickAt(5, 0);
    ASSERT_EQ(Pick()->GetPicked().GetCount(), 1);
    Command(30140);
    EXPECT_TRUE(Pick()->GetPicked().IsEmpty());
    EXPECT_TRUE(Checked(30140));
    EXPECT_FALSE(Checked(30100));
    ClickAt(5, 0);
    Command(30140);
    EXPECT_TRUE(Pick()->GetPicked().IsEmpty());
    EXPECT_TRUE(Checked(30140));

    // "Rotation" then "Echelle": 1 while the rotation runs, 2 once "Echelle" is chosen.
    Command(30123);
    EXPECT_EQ(TransformKind(), 1);
    Command(30126);
    EXPECT_EQ(TransformKind(), 2);

    // "Nettoyer 2D" started and cancelled leaves no earlier undo step.
    auto* geom = static_cast<CGeom_pool*>(pool);
    geom->NewUndoStep();
    geom->AddElem(Seg(0, 5, 1, 5));
    ASSERT_GT(geom->GetStepCount(), 0);
    Command(30155);
    Command(29025);
    EXPECT_EQ(geom->GetStepCount(), 0);

    // 30133 after a segment of 30099 (kind byte 7): one record, the last segment's end.
    SegmentChainRecord().GetPickPoint().SetPosition(3, 4, 0);
    SegmentChainRecord().GetPickPoint().SetKind(7);
    Command(30133);
    ASSERT_EQ(Pick()->GetPicked().GetCount(), 1);
    EXPECT_EQ(Pick()->GetPicked().GetHead()->GetPickPoint().GetKind(), 0);
    EXPECT_NEAR(Pick()->GetPicked().GetHead()->GetPickPoint().GetPosition().x, 3.0, 1e-12);
    EXPECT_TRUE(Checked(30099));
    SegmentChainRecord().GetPickPoint().SetKind(0);
    Command(30133);
    EXPECT_TRUE(Pick()->GetPicked().IsEmpty());

    // 30115 registers its routine while the document has no tool yet: the field set is
    // chosen all the same.
    Command(30115);
    EXPECT_EQ(frame->GetFieldSet(), CoordFieldSet::ThreePoints);
    Command(29025);
}

TEST_F(ContourTest, NewOriginOkAddsThePlaneInOneUndoStepAndCancelLeavesNothing)
{
    auto* geom = static_cast<CGeom_pool*>(pool);
    const INT_PTR before = pool->geometry->GetCount();
    UiTestPushDialogStep([](CDialog& dlg) { dlg.EndDialog(IDCANCEL); });
    Command(29044);
    EXPECT_EQ(pool->geometry->GetCount(), before);
    EXPECT_EQ(geom->GetStepCount(), 0);
    EXPECT_EQ(Pick(), nullptr);
    UiTestPushDialogStep([](CDialog& dlg) {
        auto& def = static_cast<CDialogReferentiel&>(dlg);
        def.m_Origin[0].SetValue(10);
        def.m_DefType = REFDEF_ANGLES;
        def.m_Row1[2].SetValue(90);
        dlg.EndDialog(IDOK);
    });
    Command(29044);
    ASSERT_EQ(pool->geometry->GetCount(), before + 1);
    auto* plane = dynamic_cast<CReferentiel*>(pool->geometry->GetTail());
    ASSERT_NE(plane, nullptr);
    EXPECT_EQ(geom->GetStepCount(), 1);
    CVector o = plane->GetOrigin();
    EXPECT_NEAR(o.x, 10, 1e-9);
    // The local X axis points along world Y once turned by 90 degrees about Z.
    CVector x;
    TransformPoint(CVector(1, 0, 0), plane->GetLocalToWorld(), x);
    EXPECT_NEAR(x.x, 10, 1e-9);
    EXPECT_NEAR(std::fabs(x.y), 1, 1e-9);
    geom->Undo();
    EXPECT_EQ(pool->geometry->GetCount(), before);
}

// ---------------------------------------------------------------------------------------------
// The main road

TEST_F(ContourTest, FourPickedSidesBecomeOneClockwiseBuiltProfileAndItsMachining)
{
    // Counter-clockwise as drawn: the profile is reversed to run clockwise.
    std::vector<CSegment_type*> sides = Rectangle(0, 0, 40, 30, false);
    auto* geom = static_cast<CGeom_pool*>(pool);
    geom->NewUndoStep();
    geom->AddElem(Seg(100, 100, 101, 100));
    ASSERT_GT(geom->GetStepCount(), 0);
    d->SetModifiedFlag(FALSE);
    AnswerSheets(1, &Contouring);
    Command(30100);
    EXPECT_TRUE(Checked(30100));
    for (const CVector& m : {CVector(20, 0, 0), CVector(40, 15, 0), CVector(20, 30, 0), CVector(0, 15, 0)})
        ClickAt(m.x, m.y);
    ASSERT_EQ(Pick()->GetPicked().GetCount(), 4);
    Middle();
    EXPECT_EQ(sheets.count, 1);
    std::vector<CProfils_builded*> built = Profiles();
    ASSERT_EQ(built.size(), 1u);
    EXPECT_EQ(d->m_Usinages.GetCount(), 3);   // the pool, the profile, its machining
    EXPECT_EQ(d->m_SortedUsinages.GetCount(), 1);
    COneUsinage* machining = d->m_SortedUsinages.GetHead();
    EXPECT_EQ(machining->group, built[0]->group);
    EXPECT_EQ(machining->strategy, 6);
    EXPECT_EQ(Orientation(built[0]), -1);
    EXPECT_EQ(built[0]->geometry->GetCount(), 4);
    // The drawing is unchanged; the undo steps are gone; the document is modified.
    EXPECT_TRUE(Same(Start(sides[0]), CVector(0, 0, 0)));
    EXPECT_TRUE(Same(End(sides[0]), CVector(40, 0, 0)));
    EXPECT_TRUE(Same(End(sides[2]), CVector(0, 30, 0)));
    EXPECT_EQ(geom->GetStepCount(), 0);
    EXPECT_TRUE(d->IsModified());
    EXPECT_EQ(d->m_ProfileBuilder, nullptr);
    // 30100 was posted: a new construction runs.
    UiTestProcessEvents();
    ASSERT_NE(dynamic_cast<CPickElem*>(Pick()), nullptr);
    EXPECT_TRUE(Checked(30100));
    EXPECT_TRUE(Pick()->GetPicked().IsEmpty());
    // The cutting pass lies 3 outside the rectangle.
    int onContour = 0;
    for (POSITION pos = machining->path ? machining->path->GetHeadPosition() : nullptr; pos;) {
        CGraphicElem* e = machining->path->GetNext(pos);
        if (e->GetType() != 2)
            continue;
        const CVector a = Start(e), b = End(e), mid = (a + b) * 0.5;
        const bool outside = mid.x < 0 || mid.x > 40 || mid.y < 0 || mid.y > 30;
        if (std::fabs(a.z - b.z) < 1e-9 && outside && std::fabs(DistToRectangle(mid, 40, 30) - 3.0) < 0.1) {
            EXPECT_NEAR(DistToRectangle(mid, 40, 30), 3.0, 0.0005);
            ++onContour;
        }
    }
    EXPECT_GT(onContour, 0);
}

TEST_F(ContourTest, MainRoadScreenshot)
{
    // The main window with the rectangle and its tool path (docs/images/main_window_contour.png).
    Rectangle(0, 0, 40, 30, false);
    AnswerSheets(1, &Contouring);
    BuildByPicks({{20, 0, 0}, {40, 15, 0}, {20, 30, 0}, {0, 15, 0}});
    ASSERT_EQ(Profiles().size(), 1u);
    UiTestProcessEvents();
    d->DeleteCurrentTool();
    SetActiveGraphic(view);  // the real view draws
    CGrElemTree around;
    around.AddTail(Seg(-12, -10, 52, 40));
    view->ZoomToElements(&around);
    around.DeleteAll();
    // The profiles' white on a dark background.
    MivoSettings().bkgColor1 = RGB(24, 24, 40);
    MivoSettings().bkgColor2 = RGB(0, 0, 0);
    view->RedrawNow();
    UiTestProcessEvents();
    const std::string out = UiTestDocImagePath(std::string(MIVO_TEST_SOURCE_DIR) + "/../../../docs/images", "main_window_contour.png");
    EXPECT_TRUE(UiTestSaveWindowImage(frame, out.c_str()));
}

TEST_F(ContourTest, CancelledSheetAddsNothingAndTheConstructionStartsAgain)
{
    Rectangle(0, 0, 40, 30, true);
    d->SetModifiedFlag(FALSE);
    AnswerSheets(1, nullptr, IDCANCEL);
    BuildByPicks({{20, 0, 0}, {40, 15, 0}, {20, 30, 0}, {0, 15, 0}});
    EXPECT_EQ(sheets.count, 1);
    EXPECT_TRUE(Profiles().empty());
    EXPECT_FALSE(d->IsModified());
    UiTestProcessEvents();
    EXPECT_NE(dynamic_cast<CPickElem*>(Pick()), nullptr);
}

// ---------------------------------------------------------------------------------------------
// The contour rules

TEST_F(ContourTest, ClosedContourRules)
{
    // A clockwise rectangle is kept as it runs; a dangling segment and the one that becomes
    // free after it are pruned.
    std::vector<CSegment_type*> r = Rectangle(0, 0, 40, 30, true);
    Draw(Seg(40, 30, 50, 40));
    Draw(Seg(50, 40, 60, 40));
    AnswerSheets(1);
    BuildByPicks({{20, 0, 0}, {40, 15, 0}, {20, 30, 0}, {0, 15, 0}, {45, 35, 0}, {55, 40, 0}});
    ASSERT_EQ(sheets.count, 1);
    ASSERT_EQ(Profiles().size(), 1u);
    COneUsinage* p = Profiles()[0];
    EXPECT_EQ(p->geometry->GetCount(), 4);
    EXPECT_EQ(Orientation(p), -1);
    EXPECT_EQ(MessageCount("Plusieurs Solutions,  Montrez un point à l'interieur du contour"), 0);
}

TEST_F(ContourTest, LoneFullCircleBecomesTheProfileWithoutAnInsidePoint)
{
    auto* c = new CArc_type(CVector(-5, 0, 0), CVector(0, 5, 0), CVector(5, 0, 0));
    c->SetFullCircle();
    Draw(c);
    AnswerSheets(1);
    BuildByPicks({{0, -5, 0}});
    EXPECT_EQ(sheets.count, 1);
    EXPECT_EQ(Profiles().size(), 1u);
    EXPECT_EQ(UiTestMessageBoxTexts().size(), 0u);
}

TEST_F(ContourTest, SelfCrossingLoopWarnsWithItsMarkersAndIsStillBuilt)
{
    // A bow tie: (0,0) (10,10) (10,0) (0,10).
    Draw(Seg(0, 0, 10, 10));
    Draw(Seg(10, 10, 10, 0));
    Draw(Seg(10, 0, 0, 10));
    Draw(Seg(0, 10, 0, 0));
    int markersShown = -1;
    AnswerSheets(1);
    const INT_PTR before = d->GetElemTree()->GetCount();
    // The markers are in the document's list while the message is open.
    MessageBoxHandler previous;
    previous = SetMessageBoxHandler([&](const MessageBoxRequest& r) {
        markersShown = static_cast<int>(d->GetElemTree()->GetCount() - before);
        return previous ? previous(r) : IDOK;
    });
    BuildByPicks({{2, 2, 0}, {10, 5, 0}, {8, 2, 0}, {0, 5, 0}});
    SetMessageBoxHandler(previous);
    EXPECT_EQ(MessageCount("Erreur, profil présentant des auto-intersections détectés"), 1);
    EXPECT_GT(markersShown, 0);
    EXPECT_EQ(d->GetElemTree()->GetCount(), before);
    EXPECT_EQ(sheets.count, 1);
}

TEST_F(ContourTest, HeightsOfThePicksByCommand)
{
    // Picks at different heights: 30140 moves them to the first pick's start height, 30144
    // keeps them, 30100 flattens them to it.
    struct Case {
        UINT command;
        bool keeps;
    } cases[] = {{30140, false}, {30144, true}, {30100, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.command);
        for (COneUsinage* op : Profiles()) {
            d->RemoveUsinage(op);
            delete op;
        }
        pool->geometry->DeleteAll();
        sheets = SheetLog();
        UiTestReset();
        Draw(Seg(0, 0, 10, 0, 2, 2));
        Draw(Seg(10, 0, 10, 10, 2, 5));
        Draw(Seg(10, 10, 0, 10, 5, 5));
        Draw(Seg(0, 10, 0, 0, 5, 2));
        AnswerSheets(1);
        Command(k.command);
        for (const CVector& c : {CVector(5, 0, 2), CVector(10, 5, 3.5), CVector(5, 10, 5), CVector(0, 5, 3.5)})
            ClickAt(c.x, c.y);
        Middle();
        // The open constructions ask the side; the pick is validated once per contour.
        for (int i = 0; i < 3 && dynamic_cast<CPickMaterialSide*>(Pick()); ++i)
            Pick()->Validate(0, 0, 0);
        ASSERT_EQ(sheets.count, 1);
        double zmin = 1e9, zmax = -1e9;
        for (const auto& se : sheets.contours[0])
            for (const CVector& p : {se.first, se.second}) {
                zmin = std::fmin(zmin, p.z);
                zmax = std::fmax(zmax, p.z);
            }
        if (k.keeps) {
            EXPECT_NEAR(zmin, 2, 1e-9);
            EXPECT_NEAR(zmax, 5, 1e-9);
        } else {
            EXPECT_NEAR(zmin, 2, 1e-9);
            EXPECT_NEAR(zmax, 2, 1e-9);
        }
        UiTestProcessEvents();
        d->DeleteCurrentTool();
    }
}

TEST_F(ContourTest, TiltedArcBecomesASplineExceptForTurning)
{
    // An arc in the XZ plane and a segment closing it.
    auto* arc = new CArc_type(CVector(0, 0, 0), CVector(5, 0, 5), CVector(10, 0, 0));
    Draw(arc);
    struct Case {
        UINT command;
        bool spline;
    } cases[] = {{30140, true}, {30144, true}, {30159, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.command);
        d->DeleteCurrentTool();
        Command(k.command);
        ClickAt(5, 0);
        ASSERT_EQ(Pick()->GetPicked().GetCount(), 1);
        // The side pick takes the contours: look at the one it shows.
        Middle();
        auto* side = dynamic_cast<CPickMaterialSide*>(Pick());
        ASSERT_NE(side, nullptr);
        ASSERT_EQ(side->GetContours()->GetCount(), 1);
        auto* node = static_cast<ProfileNestNode*>(side->GetContours()->GetHead());
        ASSERT_EQ(node->profile->GetCount(), 1);
        EXPECT_EQ(dynamic_cast<CSpline_type*>(node->profile->GetHead()) != nullptr, k.spline);
        EXPECT_EQ(dynamic_cast<CArc_type*>(node->profile->GetHead()) != nullptr, !k.spline);
        EXPECT_EQ(Checked(30159), k.command == 30159);
        Command(29025);
        EXPECT_EQ(Pick(), nullptr);
    }
    // The drawn arc is untouched.
    EXPECT_EQ(arc->GetType(), 3);
}

TEST_F(ContourTest, EmptyValidationEndsWithoutMessage)
{
    for (UINT id : {30140u, 30144u, 30159u, 30100u}) {
        SCOPED_TRACE(id);
        Command(id);
        Middle();
        EXPECT_EQ(Pick(), nullptr);
        EXPECT_FALSE(Checked(id));
        UiTestProcessEvents();
        EXPECT_EQ(Pick(), nullptr);
    }
    EXPECT_TRUE(UiTestMessageBoxTexts().empty());
    EXPECT_TRUE(Profiles().empty());
}

TEST_F(ContourTest, SelectedContourOnFreeElementOpensNothing)
{
    CSegment_type* s = Draw(Seg(0, 0, 10, 0));
    Command(30023);
    ASSERT_NE(Pick(), nullptr);
    // A record of a drawing element (as the machining tree can hand over).
    Pick()->GetPicked().AddTail(new ElPick(s, nullptr, 5, 0, 0));
    Pick()->CheckComplete();
    EXPECT_EQ(Pick(), nullptr);
    EXPECT_TRUE(UiTestUnansweredDialogs().empty());
}

// ---------------------------------------------------------------------------------------------
// The inside point

class InsidePointTest : public ContourTest {
protected:
    // The inside-point pick over the elements (taken over), then the point.
    void TraceAround(std::vector<CGraphicElem*> elems, double x, double y)
    {
        auto* pool = new CGrElemTree;
        for (CGraphicElem* e : elems)
            pool->AddTail(e);
        frame->BeginInsidePointPick(pool);
        ASSERT_NE(dynamic_cast<CPickPoint*>(Pick()), nullptr);
        Pick()->GetPicked().AddTail(new ElPick(nullptr, nullptr, x, y, 0));
        Pick()->CheckComplete();
    }
    void PickAllThenPointPick()
    {
        Command(30100);
        for (POSITION pos = pool->geometry->GetHeadPosition(); pos;) {
            CGraphicElem* e = pool->geometry->GetNext(pos);
            const CVector m = (Start(e) + End(e)) * 0.5;
            ClickAt(m.x, m.y);
        }
        Middle();
    }
    // Picks every drawn element with 30100, then shows the point.
    void PickAllThenPoint(double x, double y)
    {
        Command(30100);
        for (POSITION pos = pool->geometry->GetHeadPosition(); pos;) {
            CGraphicElem* e = pool->geometry->GetNext(pos);
            const CVector m = (Start(e) + End(e)) * 0.5;
            ClickAt(m.x, m.y);
        }
        Middle();
        ASSERT_NE(dynamic_cast<CPickPoint*>(Pick()), nullptr);
        EXPECT_EQ(Prompt(), "Montrez un point à l'interieur du contour que vous souhaitez creer");
        Pick()->GetPicked().AddTail(new ElPick(nullptr, nullptr, x, y, 0));
        Pick()->CheckComplete();
    }
    // The box of the one contour the sheet got.
    void Box(CVector& mn, CVector& mx)
    {
        mn = CVector(1e9, 1e9, 1e9);
        mx = CVector(-1e9, -1e9, -1e9);
        for (const auto& se : sheets.contours.at(0))
            for (const CVector& p : {se.first, se.second}) {
                mn.Set(std::fmin(mn.x, p.x), std::fmin(mn.y, p.y), 0);
                mx.Set(std::fmax(mx.x, p.x), std::fmax(mx.y, p.y), 0);
            }
    }
};

TEST_F(InsidePointTest, OuterContourWithAnIsland)
{
    struct Case {
        CVector point;
        double width;  // of the built contour, 0: none
    } cases[] = {{{35, 15, 0}, 40}, {{15, 15, 0}, 10}, {{60, 15, 0}, 0}, {{5, 15, 0}, 40}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.point.x);
        for (COneUsinage* op : Profiles()) {
            d->RemoveUsinage(op);
            delete op;
        }
        pool->geometry->DeleteAll();
        sheets = SheetLog();
        UiTestReset();
        Rectangle(0, 0, 40, 30, true);
        Rectangle(10, 10, 20, 20, false);
        AnswerSheets(1);
        PickAllThenPoint(k.point.x, k.point.y);
        EXPECT_EQ(MessageCount("Plusieurs Solutions,  Montrez un point à l'interieur du contour"), 1);
        if (k.width == 0) {
            EXPECT_EQ(sheets.count, 0);
            EXPECT_EQ(MessageCount("Impossible de construire un contour fermé avec les éléments sélectionnés"), 1);
            UiTestProcessEvents();
            EXPECT_EQ(Pick(), nullptr);
            continue;
        }
        ASSERT_EQ(sheets.count, 1);
        CVector mn, mx;
        Box(mn, mx);
        EXPECT_NEAR(mx.x - mn.x, k.width, 1e-9);
        EXPECT_EQ(sheets.contours[0].size(), 4u);
        ASSERT_EQ(Profiles().size(), 1u);
        EXPECT_EQ(Orientation(Profiles()[0]), -1);
        UiTestProcessEvents();
        EXPECT_NE(dynamic_cast<CPickElem*>(Pick()), nullptr);
        d->DeleteCurrentTool();
    }
}

TEST_F(InsidePointTest, RectangleSplitByAMiddleSegment)
{
    // The pool as the construction hands it over: the outline with its top and bottom split
    // at x = 20, the middle segment, and the right edge running up (the point on its left) or
    // down. (Through 30100 the overlap check joins the split halves, and the middle segment,
    // then touching no end, is pruned.)
    struct Case {
        double x;
        bool rightEdgeUp;
        double minX, maxX;
    } cases[] = {{10, true, 0, 20}, {10, false, 0, 20}, {30, true, 0, 40}, {30, false, 20, 40}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.x << " " << k.rightEdgeUp);
        for (COneUsinage* op : Profiles()) {
            d->RemoveUsinage(op);
            delete op;
        }
        sheets = SheetLog();
        UiTestReset();
        AnswerSheets(1);
        TraceAround({Seg(0, 0, 0, 30), Seg(0, 30, 20, 30), Seg(20, 30, 40, 30),
                     k.rightEdgeUp ? Seg(40, 0, 40, 30) : Seg(40, 30, 40, 0), Seg(40, 0, 20, 0), Seg(20, 0, 0, 0),
                     Seg(20, 0, 20, 30)},
                    k.x, 15);
        ASSERT_EQ(sheets.count, 1);
        CVector mn, mx;
        Box(mn, mx);
        EXPECT_NEAR(mn.x, k.minX, 1e-9);
        EXPECT_NEAR(mx.x, k.maxX, 1e-9);
        ASSERT_EQ(Profiles().size(), 1u);
        EXPECT_EQ(Orientation(Profiles()[0]), -1);
        UiTestProcessEvents();
        d->DeleteCurrentTool();
    }
}

TEST_F(InsidePointTest, PointLevelWithAVertexTakesTheElementEarlierInThePool)
{
    // A clockwise diamond L (10, 10), T (20, 20), R (30, 10), B (20, 0); the point (15, 10)
    // sees R, the end of T-R and the start of R-B, at one distance: the earlier of the two in
    // the pool starts the loop. The loop is then reordered from its last element (the one
    // before the first) and turned back clockwise keeping that element first, so the profile
    // starts at the start of the element before J.
    const CVector L(10, 10, 0), T(20, 20, 0), R(30, 10, 0), B(20, 0, 0);
    struct Case {
        int rotate;
        CVector first;
    } cases[] = {{0, L}, {2, T}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.rotate);
        for (COneUsinage* op : Profiles()) {
            d->RemoveUsinage(op);
            delete op;
        }
        sheets = SheetLog();
        UiTestReset();
        std::vector<CGraphicElem*> edges = {Seg(L.x, L.y, T.x, T.y), Seg(T.x, T.y, R.x, R.y), Seg(R.x, R.y, B.x, B.y),
                                            Seg(B.x, B.y, L.x, L.y)};
        std::rotate(edges.begin(), edges.begin() + k.rotate, edges.end());
        AnswerSheets(1);
        TraceAround(edges, 15, 10);
        ASSERT_EQ(sheets.count, 1);
        ASSERT_FALSE(sheets.contours[0].empty());
        EXPECT_TRUE(Same(sheets.contours[0].front().first, k.first));
        UiTestProcessEvents();
        d->DeleteCurrentTool();
    }
}

TEST_F(InsidePointTest, CancelledPointPickFreesThePool)
{
    Rectangle(0, 0, 40, 30, true);
    Rectangle(10, 10, 20, 20, true);
    PickAllThenPointPick();
    Command(29025);
    EXPECT_EQ(Pick(), nullptr);
    EXPECT_EQ(sheets.count, 0);
}

// ---------------------------------------------------------------------------------------------
// Open, 3D and turning contours

TEST_F(ContourTest, OpenContoursAreNestedAndOnlyTheOpenOneIsAskedItsSide)
{
    Rectangle(0, 0, 40, 30, true);
    Rectangle(5, 5, 10, 10, true);
    Rectangle(20, 5, 25, 10, true);
    Draw(Seg(50, 0, 50, 30));
    Command(30140);
    for (POSITION pos = pool->geometry->GetHeadPosition(); pos;) {
        CGraphicElem* e = pool->geometry->GetNext(pos);
        const CVector m = (Start(e) + End(e)) * 0.5;
        ClickAt(m.x, m.y);
    }
    Middle();
    auto* side = dynamic_cast<CPickMaterialSide*>(Pick());
    ASSERT_NE(side, nullptr);
    ASSERT_EQ(side->GetContours()->GetCount(), 4);
    // The open contour comes first and is the one shown.
    auto* first = static_cast<ProfileNestNode*>(side->GetContours()->GetHead());
    EXPECT_TRUE(first->profile->IsOpen());
    AnswerSheets(1);
    for (int i = 0; i < 4 && Pick() == side; ++i)
        side->Validate(0, 0, 0);
    ASSERT_EQ(sheets.count, 1);
    EXPECT_EQ(sheets.contours[0].size(), 13u);
    EXPECT_EQ(d->m_ProfileBuilder, nullptr);
    // The command on the restart button of the construction bar is posted.
    CFlatToolBar* bar = frame->GetBar(CMainFrame::BAR_CONSTRUCTION);
    ASSERT_TRUE(bar && bar->GetCount() > 0);
    UiTestProcessEvents();
    const CGeomStarter* restarted = GeomStarter_Find(bar->GetItemID(0));
    ASSERT_NE(restarted, nullptr);
    EXPECT_TRUE(Checked(restarted->id));
    EXPECT_NE(Pick(), nullptr);
}

TEST_F(ContourTest, OverlapQuestionNoKeepsThePicks)
{
    // Two collinear segments that continue each other: the check joins them.
    Draw(Seg(0, 0, 10, 0));
    Draw(Seg(10, 0, 20, 0));
    struct Case {
        int answer;
        INT_PTR elements;
    } cases[] = {{IDNO, 2}, {IDYES, 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.answer);
        UiTestProcessEvents();
        d->DeleteCurrentTool();
        UiTestReset();
        UiTestPushMessageBoxAnswer(k.answer);
        Command(30140);
        ClickAt(5, 0);
        ClickAt(15, 0);
        ASSERT_EQ(Pick()->GetPicked().GetCount(), 2);
        Middle();
        EXPECT_EQ(MessageCount("Eléments à concaténer ou qui se chevauchent détectés. Voulez vous simplifier le profil ?"), 1);
        auto* side = dynamic_cast<CPickMaterialSide*>(Pick());
        ASSERT_NE(side, nullptr);
        ASSERT_EQ(side->GetContours()->GetCount(), 1);
        EXPECT_EQ(static_cast<ProfileNestNode*>(side->GetContours()->GetHead())->profile->GetCount(), k.elements);
        // Cancelled: the contours are freed with the pick.
        Command(29025);
        EXPECT_EQ(Pick(), nullptr);
    }
    EXPECT_EQ(pool->geometry->GetCount(), 2);
}

TEST_F(ContourTest, TurningStaysCheckedThroughTheSidePickAndMakesATurningProfile)
{
    Draw(Seg(0, 5, 20, 5));
    Draw(Seg(20, 5, 20, 0));
    AnswerSheets(1);
    Command(30159);
    ClickAt(10, 5);
    ClickAt(20, 2.5);
    Middle();
    ASSERT_NE(dynamic_cast<CPickMaterialSide*>(Pick()), nullptr);
    EXPECT_TRUE(Checked(30159));
    EXPECT_TRUE(frame->IsTurningProfileMode());
    Pick()->Validate(0, 0, 0);
    ASSERT_EQ(sheets.count, 1);
    EXPECT_EQ(sheets.machType[0], 1);
    EXPECT_FALSE(Checked(30159));
}

// ---------------------------------------------------------------------------------------------
// The material side of an existing operation

namespace {
// A geometry item whose rebuild keeps its lists (the test kind's would empty them).
struct SideItem : CTestOperation {
    explicit SideItem(int group) : CTestOperation(group, 5) {}
    void Rebuild(double, double, double, double, double) override { ++rebuilds; }
    int rebuilds = 0;
};
}  // namespace

TEST_F(ContourTest, OperationSideKeepsOrReversesAndSharesTheLists)
{
    for (int clicks : {0, 1}) {
        SCOPED_TRACE(clicks);
        auto* item = new SideItem(d->GetNewGroupNumber());
        item->strategy = -1;
        for (CGraphicElem* e : {Seg(0, 0, 0, 10), Seg(0, 10, 10, 10), Seg(10, 10, 10, 0), Seg(10, 0, 0, 0)})
            item->geometry->AddTail(e);
        d->m_Usinages.AddTail(item);
        item->materialSide = 1;
        item->parametricsData = static_cast<BYTE*>(std::malloc(4));
        item->parametricsSize = 4;
        item->ToBeReversed = 0;
        auto* machining = new CTestOperation(*item, 1, 5);
        d->m_Usinages.AddTail(machining);
        const CVector before = Start(item->geometry->GetHead());
        frame->OnCommand(ID_OPERATION_SIDE_PICK, reinterpret_cast<LPARAM>(item));
        auto* side = dynamic_cast<CPickMaterialSide*>(Pick());
        ASSERT_NE(side, nullptr);
        EXPECT_EQ(side->GetOperation(), item);
        for (int i = 0; i < clicks; ++i)
            side->OnLButtonDown(0, 0, 0);
        side->Validate(0, 0, 0);
        EXPECT_EQ(Pick(), nullptr);
        if (clicks == 0) {
            EXPECT_TRUE(Same(Start(item->geometry->GetHead()), before));
            EXPECT_EQ(item->ToBeReversed, 0);
            EXPECT_EQ(item->rebuilds, 0);
        } else {
            CVector mn, mx;
            EXPECT_EQ(GetListRunBox(*item->geometry, 0, 4, &mn, &mx), 1);
            EXPECT_EQ(item->rebuilds, 1);
            EXPECT_EQ(item->ToBeReversed, 1);
            EXPECT_EQ(machining->geometry, item->geometry);
            EXPECT_EQ(static_cast<CGeom_pool*>(pool)->GetStepCount(), 0);
            EXPECT_TRUE(d->IsModified());
        }
        d->RemoveUsinage(machining);
        delete machining;
        d->RemoveUsinage(item);
        delete item;
    }
}
