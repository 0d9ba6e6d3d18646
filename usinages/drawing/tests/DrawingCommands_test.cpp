// The drawing commands as a machinist runs them in the main window: the command sent to the
// frame, cursor moves and clicks as mouse messages to the view (10 pixels per millimetre,
// model (0, 0) at pixel (400, 300)), typing as key messages through the frame to the
// coordinate bar, and the element read back from the geometry pool.
#include "../../picking/tests/PickFixture.h"

#include <cmath>
#include <string>

#include "drawing/CoordBar.h"
#include "drawing/CoordEntry.h"
#include "drawing/DrawCmd.h"
#include "frame/FrameCommands.h"
#include "geometry/Arc_type.h"
#include "geometry/Point_type.h"
#include "geometry/SelRectElem.h"
#include "geometry/Segment_type.h"
#include "picking/PickPoint.h"
#include "picking/PickPointMove.h"
#include "picking/TrimDone.h"
#include "ui/XorOverlay.h"

namespace {

std::string FieldText(CWnd& w)
{
    CString t;
    w.GetWindowText(t);
    return Cp1252ToUtf8(t.GetString());
}

class DrawingTest : public pickfix::PickViewTest {
protected:
    void SetUp() override
    {
        PickViewTest::SetUp();
        frame->SetCommandCallback(nullptr);
        frame->ShowWindow(SW_SHOW);
        UiTestProcessEvents();
        bar = frame->GetCoordBar();
        ASSERT_NE(bar, nullptr);
        geom = dynamic_cast<CGeom_pool*>(pool);
        ASSERT_NE(geom, nullptr);
        frame->SetSnapOptions(27);
        PointPickShared().arcSide = -1;
        SegmentChainRecord().GetPickPoint().SetKind(0);
        LastPickedPoint() = CVector(0, 0, 0);
        CoordReferencePoint() = CVector(0, 0, 0);
        CoordReferenceAngle() = 0;
    }
    void TearDown() override
    {
        SetLengthRecord().Copy(ElPick());
        PickViewTest::TearDown();
    }
    // The menu command, as the menu sends it.
    void Start(UINT id)
    {
        frame->SendMessage(WM_COMMAND, id, 0);
        UiTestProcessEvents();
    }
    // The drawing emptied, as the pool knows it.
    void ClearDrawing()
    {
        d->DeleteCurrentTool();
        pool->geometry->DeleteAll();
        geom->RefreshRecent();
        geom->ClearUndo();
    }
    void Move(double x, double y) { Mouse(WM_MOUSEMOVE, Px(x, y)); }
    // The cursor comes from a little away (the pick takes moves of more than 3 pixels).
    void PickAt(double x, double y)
    {
        Mouse(WM_MOUSEMOVE, Px(x, y) + CPoint(6, 6));
        Move(x, y);
        Click(x, y);
        UiTestProcessEvents();
    }
    // The field chosen (its text selected, as the echo leaves it), then the characters.
    void Type(UINT field, const char* text)
    {
        bar->FocusField(field);
        UiTestChars(bar->ControlOf(field), text);
        UiTestProcessEvents();
    }
    void Key(UINT vk, UINT modifiers = 0)
    {
        view->SetFocus();
        UiTestKey(view, vk, modifiers);
        UiTestProcessEvents();
    }
    void ChooseType(int index)
    {
        UiTestChooseComboItem(&bar->typeSelector, index);
        UiTestProcessEvents();
    }
    template <class T>
    std::vector<T*> Drawn()
    {
        std::vector<T*> v;
        for (POSITION p = pool->geometry->GetHeadPosition(); p;)
            if (auto* e = dynamic_cast<T*>(pool->geometry->GetNext(p)))
                v.push_back(e);
        return v;
    }
    template <class T>
    std::vector<T*> Previewed()
    {
        std::vector<T*> v;
        for (POSITION p = PreviewList().GetHeadPosition(); p;)
            if (auto* e = dynamic_cast<T*>(PreviewList().GetNext(p)))
                v.push_back(e);
        return v;
    }
    bool PreviewHasMarker(BYTE kind, COLORREF colour = CLR_INVALID)
    {
        for (CPoint_type* p : Previewed<CPoint_type>())
            if (p->GetKind() == kind &&
                (colour == CLR_INVALID || p->GetAttributes().GetColor() == static_cast<int>(colour)))
                return true;
        return false;
    }
    bool PreviewHasWhiteLine(int lineStyle)
    {
        for (CConstrLineElem* l : Previewed<CConstrLineElem>())
            if (l->GetAttributes().GetColor() == static_cast<int>(RGB(255, 255, 255)) &&
                l->GetAttributes().GetLineStyle() == lineStyle)
                return true;
        return false;
    }
    CPickPoint* Pick() { return dynamic_cast<CPickPoint*>(d->GetCurrentTool()); }

    CCoordBar* bar = nullptr;
    CGeom_pool* geom = nullptr;
};

constexpr double kNear = 1e-6;

}  // namespace

TEST_F(DrawingTest, SegmentFromTypedLengthAndAngleInIncrementalType)
{
    // A command without coordinate entry hides the bar.
    Start(30104);
    EXPECT_FALSE(bar->IsWindowVisible());
    Start(30099);
    ASSERT_TRUE(bar->IsWindowVisible());
    EXPECT_EQ(bar->GetCurrentCommand(), &bar->cmdSegment);
    PickAt(0, 0);
    ChooseType(1);
    EXPECT_EQ(bar->coordType, COORD_INC);
    Type(ID_COORD_LENGTH, "40");
    Type(ID_COORD_ANGLE, "30");
    EXPECT_TRUE(bar->complete) << "a length and an angle fix the end";
    // The preview is the segment to the typed end wherever the cursor is.
    Move(25, 5);
    ASSERT_FALSE(PreviewList().IsEmpty());
    auto* shown = dynamic_cast<CSegment_type*>(PreviewList().GetTail());
    ASSERT_NE(shown, nullptr);
    EXPECT_LT(shown->GetEnd().Dist(CVector(40 * std::cos(M_PI / 6), 20, 0)), kNear);
    // ... and it is on the screen: the view's rubber band holds it.
    CXorOverlay* overlay = GetWindowXorOverlay(view);
    ASSERT_NE(overlay, nullptr);
    EXPECT_FALSE(overlay->IsEmpty());
    PickAt(25, 5);
    const auto segments = Drawn<CSegment_type>();
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_LT(segments[0]->GetStart().Dist(CVector(0, 0, 0)), kNear);
    EXPECT_NEAR(segments[0]->GetEnd().x, 34.641, 5e-4);
    EXPECT_NEAR(segments[0]->GetEnd().y, 20, kNear);
    EXPECT_EQ(geom->GetStepCount(), 1);
    geom->Undo();
    EXPECT_TRUE(Drawn<CSegment_type>().empty());
}

TEST_F(DrawingTest, SegmentEndUnderTypedValues)
{
    Start(30099);
    PickAt(2, 1);
    ASSERT_NE(Pick(), nullptr);
    ASSERT_EQ(Pick()->GetPicked().GetCount(), 1);
    const CVector s(2, 1, 0);
    struct Case {
        int type;                      // selector index
        const char *x, *y, *l, *a;     // typed texts (null: not typed)
        CVector cursor, end;
        bool constrained;
    } const cases[] = {
        // A typed X with an angle along its line ignores the angle.
        {0, "5", nullptr, nullptr, "90", CVector(4, 7, 0), CVector(5, 7, 0), false},
        {0, "5", nullptr, nullptr, "-90", CVector(4, 7, 0), CVector(5, 7, 0), false},
        // A length with an angle, the cursor exactly between the candidates: behind the start.
        {1, nullptr, nullptr, "10", "0", CVector(2, 1, 0), s - CVector(10, 0, 0), true},
        {1, nullptr, nullptr, "10", "0", CVector(9, 1, 0), s + CVector(10, 0, 0), true},
        // An X offset from the start beyond the length: (O.x + X, S.y).
        {0, "20", nullptr, "5", nullptr, CVector(9, 9, 0), CVector(20, 1, 0), true},
        // X and length: the side of the cursor.
        {0, "5", nullptr, "5", nullptr, CVector(4, -9, 0), CVector(5, 1 - 4, 0), true},
        // X and an oblique angle.
        {0, "4", nullptr, nullptr, "45", CVector(0, 0, 0), CVector(4, 3, 0), true},
    };
    for (const Case& c : cases) {
        ChooseType(c.type);
        const std::pair<UINT, const char*> typed[] = {
            {ID_COORD_X, c.x}, {ID_COORD_Y, c.y}, {ID_COORD_LENGTH, c.l}, {ID_COORD_ANGLE, c.a}};
        for (auto [id, text] : typed)
            if (text)
                Type(id, text);
        CVector p = c.cursor;
        BYTE build = 0;
        std::unique_ptr<CSegment_type> seg(
            SegmentEndPoint(&Pick()->GetPicked(), &p, nullptr, &build, nullptr, nullptr, nullptr, nullptr));
        EXPECT_LT(p.DistXY(c.end), 1e-9) << (c.x ? c.x : "-") << " " << (c.l ? c.l : "-") << " " << (c.a ? c.a : "-")
                                         << " got " << p.x << ", " << p.y;
        EXPECT_EQ(build != 0, c.constrained);
        EXPECT_EQ(seg, nullptr) << "build flag 0 asks for no segment";
    }
    // An end that falls back on the start stays at the cursor.
    ChooseType(0);
    Type(ID_COORD_X, "2");
    Type(ID_COORD_Y, "1");
    CVector p(7, 7, 0);
    BYTE build = 1;
    std::unique_ptr<CSegment_type> seg(
        SegmentEndPoint(&Pick()->GetPicked(), &p, nullptr, &build, nullptr, nullptr, nullptr, nullptr));
    EXPECT_LT(p.DistXY(CVector(7, 7, 0)), 1e-9);
    EXPECT_NE(seg, nullptr);
}

TEST_F(DrawingTest, SegmentAidsOfRecentElementsOnly)
{
    // A slanted element and one whose start gives a horizontal.
    auto* slanted = Draw(new CSegment_type(CVector(10, 0, 0), CVector(20, 10, 0)));
    auto* other = Draw(new CSegment_type(CVector(-20, -8, 0), CVector(-20, -20, 0)));
    Start(30099);
    PickAt(0, 0);
    // Neither element was rested on nor clicked: no aid, the end is the cursor.
    Move(8, -8);
    EXPECT_TRUE(Previewed<CConstrLineElem>().empty());
    EXPECT_FALSE(PreviewHasMarker(7));
    auto* plain = dynamic_cast<CSegment_type*>(PreviewList().GetTail());
    ASSERT_NE(plain, nullptr);
    EXPECT_LT(plain->GetEnd().DistXY(CVector(8, -8, 0)), 1e-9);
    // Both remembered (the slanted one last): perpendicular to it, and the horizontal
    // through the other's start, fix the end at their crossing.
    geom->Pick_Remember_Elem(other);
    geom->Pick_Remember_Elem(slanted);
    Move(8.4, -8.2);
    auto* end = dynamic_cast<CSegment_type*>(PreviewList().GetTail());
    ASSERT_NE(end, nullptr);
    EXPECT_LT(end->GetEnd().DistXY(CVector(8, -8, 0)), 1e-6) << end->GetEnd().x << ", " << end->GetEnd().y;
    EXPECT_TRUE(PreviewHasWhiteLine(2)) << "the perpendicular through the end";
    EXPECT_TRUE(PreviewHasMarker(7, RGB(255, 0, 0)));
    EXPECT_TRUE(PreviewHasMarker(17, RGB(255, 0, 0))) << "the horizontal's marker at the other's start";
    PickAt(8.4, -8.2);
    const auto segments = Drawn<CSegment_type>();
    ASSERT_EQ(segments.size(), 3u);
    EXPECT_LT(segments.back()->GetEnd().DistXY(CVector(8, -8, 0)), 1e-6);
}

TEST_F(DrawingTest, SegmentHorizontalFromTheStart)
{
    Start(30099);
    PickAt(0, 0);
    Move(30, 0.4);
    auto* seg = dynamic_cast<CSegment_type*>(PreviewList().GetTail());
    ASSERT_NE(seg, nullptr);
    EXPECT_NEAR(seg->GetEnd().y, 0, 1e-9) << "within 8 pixels of the start's horizontal";
    EXPECT_EQ(GetSnapCursor(), static_cast<UINT>(IDC_SNAP_CROSS));
    Move(30, 2);
    seg = dynamic_cast<CSegment_type*>(PreviewList().GetTail());
    ASSERT_NE(seg, nullptr);
    EXPECT_NEAR(seg->GetEnd().y, 2, 1e-9);
}

TEST_F(DrawingTest, PointCommandTypedValues)
{
    Start(30129);
    EXPECT_EQ(bar->GetCurrentCommand(), &bar->cmdPoint);
    ChooseType(0);
    Type(ID_COORD_X, "3");
    Type(ID_COORD_LENGTH, "5");
    EXPECT_TRUE(bar->complete);
    PickAt(2, -3);
    auto points = Drawn<CPoint_type>();
    ASSERT_EQ(points.size(), 1u);
    EXPECT_LT(points[0]->GetPosition().DistXY(CVector(3, -4, 0)), kNear) << "the one nearer the cursor";

    // The rules of complete values, the cursor given.
    struct Case {
        int type;
        const char *x, *y, *l, *a;
        CVector previous, cursor, result;
    } const cases[] = {
        {0, "3", nullptr, "5", nullptr, CVector(), CVector(2, 3, 0), CVector(3, 4, 0)},
        {0, "7", nullptr, "5", nullptr, CVector(), CVector(2, 3, 0), CVector(5, 0, 0)},
        {0, "-7", nullptr, "5", nullptr, CVector(), CVector(2, 3, 0), CVector(-5, 0, 0)},
        {1, nullptr, "3", "5", nullptr, CVector(10, 10, 0), CVector(20, 0, 0), CVector(14, 13, 0)},
        {1, nullptr, "3", "5", nullptr, CVector(10, 10, 0), CVector(0, 0, 0), CVector(6, 13, 0)},
        {0, nullptr, nullptr, "10", "90", CVector(), CVector(), CVector(0, 10, 0)},
        {0, "2", "-3", nullptr, nullptr, CVector(), CVector(9, 9, 0), CVector(2, -3, 0)},
    };
    for (const Case& c : cases) {
        LastPickedPoint() = c.previous;
        bar->cmdPoint.Begin(static_cast<BYTE>(c.type + 1));
        const std::pair<UINT, const char*> typed[] = {
            {ID_COORD_X, c.x}, {ID_COORD_Y, c.y}, {ID_COORD_LENGTH, c.l}, {ID_COORD_ANGLE, c.a}};
        for (auto [id, text] : typed)
            if (text)
                Type(id, text);
        ASSERT_TRUE(bar->complete);
        CVector r;
        EXPECT_TRUE(bar->cmdPoint.ApplyTypedValues(&r, c.cursor, nullptr));
        EXPECT_LT(r.DistXY(c.result), kNear) << (c.x ? c.x : "-") << " " << (c.y ? c.y : "-") << " got " << r.x << ", "
                                            << r.y;
    }
}

TEST_F(DrawingTest, PointIncompleteValuesFollowTheCursorOrTheElement)
{
    auto* seg = Draw(new CSegment_type(CVector(0, 0, 0), CVector(10, 10, 0)));
    Start(30129);
    // Only X typed over the segment: the crossing of x = X with its support.
    ChooseType(0);
    Type(ID_COORD_X, "12");
    ElPick on(seg, static_cast<COneUsinage*>(nullptr), 5, 5, 0);
    on.GetPickPoint().SetKind(POINT_ON_ELEMENT);
    CVector r;
    EXPECT_FALSE(bar->cmdPoint.ApplyTypedValues(&r, CVector(5, 5.2, 0), &on));
    EXPECT_LT(r.DistXY(CVector(12, 12, 0)), kNear) << r.x << ", " << r.y;
    // Y with an angle of 180: on y = O.y + Y, not far away.
    bar->cmdPoint.Begin(1);
    Type(ID_COORD_Y, "4");
    Type(ID_COORD_ANGLE, "180");
    EXPECT_FALSE(bar->complete);
    EXPECT_FALSE(bar->cmdPoint.ApplyTypedValues(&r, CVector(-3, 1, 0), nullptr));
    EXPECT_LT(r.DistXY(CVector(-3, 4, 0)), kNear);
    // "Param" with D typed: at that distance from the element on the cursor's side.
    bar->cmdPoint.Begin(3);
    EXPECT_EQ(bar->coordType, COORD_PARAM);
    EXPECT_EQ(bar->fieldLayout, 1);
    bar->FocusField(ID_COORD_Y);
    bar->fieldY.SetSel(0, -1);
    Type(ID_COORD_Y, "2");
    EXPECT_TRUE(bar->Typed(1));
    ElPick at(seg, static_cast<COneUsinage*>(nullptr), 4, 4, 0);
    EXPECT_TRUE(bar->cmdPoint.ApplyTypedValues(&r, CVector(3, 6, 0), &at));
    EXPECT_LT(r.DistXY(CVector(4 - std::sqrt(2.0), 4 + std::sqrt(2.0), 0)), 1e-6) << r.x << ", " << r.y;
    EXPECT_TRUE(bar->cmdPoint.ApplyTypedValues(&r, CVector(6, 3, 0), &at));
    EXPECT_LT(r.DistXY(CVector(4 + std::sqrt(2.0), 4 - std::sqrt(2.0), 0)), 1e-6);
    // Begin with 0x13 selects "Param" too; 0 keeps the selector's type.
    bar->cmdPoint.Begin(1);
    bar->cmdPoint.Begin(0x13);
    EXPECT_EQ(bar->coordType, COORD_PARAM);
    bar->cmdPoint.Begin(0);
    EXPECT_EQ(bar->coordType, COORD_PARAM);
}

// In "Param" every element is a candidate, however far the cursor is: the cursor 25 mm
// (250 pixels) from the only segment still proposes a point of that segment.
TEST_F(DrawingTest, ParamTypeReachesAFarElement)
{
    auto* seg = Draw(new CSegment_type(CVector(0, 0, 0), CVector(10, 0, 0)));
    Start(30129);
    bar->cmdPoint.Begin(3);
    ASSERT_EQ(bar->coordType, COORD_PARAM);
    Mouse(WM_MOUSEMOVE, Px(5, 25) + CPoint(6, 6));
    Move(5, 25);
    ASSERT_NE(Pick(), nullptr);
    bool onSegment = false;
    for (POSITION p = Pick()->GetPending().GetHeadPosition(); p;)
        onSegment |= Pick()->GetPending().GetNext(p)->GetElement() == seg;
    EXPECT_TRUE(onSegment);
}

TEST_F(DrawingTest, PointAidsNormalsAndExtensionCrossings)
{
    // Normals and middles on, horizontals off.
    frame->SetSnapOptions(0x02 | 0x04 | 0x08);
    auto* a = Draw(new CSegment_type(CVector(0, 0, 0), CVector(10, 0, 0)));
    auto* b = Draw(new CSegment_type(CVector(20, 5, 0), CVector(20, 15, 0)));
    geom->Pick_Remember_Elem(b);
    geom->Pick_Remember_Elem(a);
    Start(30129);
    CGrElemTree preview;
    auto run = [&](CVector cursor, CVector* r, BYTE* free = nullptr) {
        preview.DeleteAll();
        *r = cursor;
        BYTE flags = bar->freeBits;
        return bar->cmdPoint.ComputeCandidates(nullptr, nullptr, cursor, r, 10, 0,
                                               const_cast<CGrElemTree*>(&geom->GetRecent()), &preview,
                                               free ? free : &flags, d, 0);
    };
    auto has = [&](auto pred) {
        for (POSITION p = preview.GetHeadPosition(); p;)
            if (pred(preview.GetNext(p)))
                return true;
        return false;
    };
    CVector r;
    // Near the middle's normal of a: on it, the normal white in style 2, a red mark and a square.
    EXPECT_TRUE(run(CVector(5.2, 6, 0), &r));
    EXPECT_NEAR(r.x, 5, 1e-9);
    EXPECT_NEAR(r.y, 6, 1e-9);
    EXPECT_TRUE(has([](CGraphicElem* e) {
        return dynamic_cast<CSegment_type*>(e) && e->GetAttributes().GetColor() == static_cast<int>(RGB(255, 255, 255)) &&
               e->GetAttributes().GetLineStyle() == 2;
    }));
    EXPECT_TRUE(has([](CGraphicElem* e) {
        auto* p = dynamic_cast<CPoint_type*>(e);
        return p && p->GetKind() == 7 && e->GetAttributes().GetColor() == static_cast<int>(RGB(255, 0, 0)) &&
               p->GetPosition().DistXY(CVector(5, 0, 0)) < 1e-9;
    }));
    EXPECT_TRUE(has([](CGraphicElem* e) {
        auto* p = dynamic_cast<CPoint_type*>(e);
        return p && p->GetKind() == 11 && p->GetPosition().DistXY(CVector(5, 0, 0)) < 1e-9;
    }));
    // The supports cross at (20, 0), outside both: the crossing, with both extensions.
    EXPECT_TRUE(run(CVector(20.2, 0.2, 0), &r));
    EXPECT_LT(r.DistXY(CVector(20, 0, 0)), 1e-9);
    int extensions = 0;
    for (POSITION p = preview.GetHeadPosition(); p;)
        if (auto* l = dynamic_cast<CConstrLineElem*>(preview.GetNext(p)))
            extensions += l->GetAttributes().GetLineStyle() == 1;
    EXPECT_EQ(extensions, 2);
    EXPECT_TRUE(has([](CGraphicElem* e) {
        auto* p = dynamic_cast<CPoint_type*>(e);
        return p && p->GetKind() == 3;
    }));
    // A typed length alone: no aid. A typed Z survives the aids.
    Type(ID_COORD_LENGTH, "3");
    bar->UpdateData(TRUE);
    bar->cmdPoint.UpdateLocks();
    EXPECT_FALSE(run(CVector(20.2, 0.2, 0), &r));
    EXPECT_LT(r.DistXY(CVector(20.2, 0.2, 0)), 1e-9);
    bar->cmdPoint.Begin(1);
    Type(ID_COORD_Z, "7");
    r = CVector(5.2, 6, 7);
    preview.DeleteAll();
    BYTE flags = bar->freeBits;
    EXPECT_TRUE(bar->cmdPoint.ComputeCandidates(nullptr, nullptr, CVector(5.2, 6, 0), &r, 10, 0,
                                                const_cast<CGrElemTree*>(&geom->GetRecent()), &preview, &flags, d, 0));
    EXPECT_DOUBLE_EQ(r.z, 7);
    preview.DeleteAll();
}

TEST_F(DrawingTest, PointAidsDoNotFireAtARealCrossing)
{
    frame->SetSnapOptions(0x02);
    auto* a = Draw(new CSegment_type(CVector(0, 0, 0), CVector(10, 0, 0)));
    auto* b = Draw(new CSegment_type(CVector(5, -5, 0), CVector(5, 5, 0)));
    geom->Pick_Remember_Elem(b);
    geom->Pick_Remember_Elem(a);
    Start(30129);
    CGrElemTree preview;
    CVector r(5.2, 0.2, 0);
    BYTE flags = bar->freeBits;
    bar->cmdPoint.ComputeCandidates(nullptr, nullptr, CVector(5.2, 0.2, 0), &r, 10, 0,
                                    const_cast<CGrElemTree*>(&geom->GetRecent()), &preview, &flags, d, 0);
    for (POSITION p = preview.GetHeadPosition(); p;) {
        auto* m = dynamic_cast<CPoint_type*>(preview.GetNext(p));
        EXPECT_FALSE(m && m->GetKind() == 3) << "no extension crossing where they really cross";
    }
    preview.DeleteAll();
}

TEST_F(DrawingTest, CircleByCentreWithTypedRadius)
{
    Start(30104);
    Start(30148);
    ASSERT_TRUE(bar->IsWindowVisible());
    EXPECT_EQ(bar->focusedField, static_cast<int>(ID_COORD_LENGTH));
    for (CCoordEdit* f : {&bar->fieldX, &bar->fieldY, &bar->fieldZ, &bar->fieldA})
        EXPECT_EQ(FieldText(*f), "");
    // Before the centre no preview circle, even with a radius typed; with the radius typed
    // the click on the centre makes the circle at once.
    Type(ID_COORD_LENGTH, "12");
    Move(3, 3);
    EXPECT_TRUE(Previewed<CArc_type>().empty());
    PickAt(0, 0);
    ASSERT_EQ(Drawn<CArc_type>().size(), 1u);
    EXPECT_NEAR(std::fabs(Drawn<CArc_type>()[0]->GetRadius()), 12, 1e-9);
    ClearDrawing();
    // The radius stays for the next circle; emptied, the radius typed after the centre:
    // X and Y are disabled, the circle keeps its radius.
    Start(30148);
    EXPECT_EQ(FieldText(bar->fieldL), "12");
    EXPECT_TRUE(bar->fieldL.typed);
    ChooseType(0);
    bar->FocusField(ID_COORD_LENGTH);
    UiTestKey(bar->ControlOf(ID_COORD_LENGTH), VK_BACK);
    UiTestProcessEvents();
    EXPECT_FALSE(bar->fieldL.typed);
    PickAt(0, 0);
    EXPECT_TRUE(Drawn<CArc_type>().empty());
    Type(ID_COORD_LENGTH, "12");
    EXPECT_TRUE(bar->fieldL.typed);
    EXPECT_FALSE(bar->fieldX.IsWindowEnabled());
    EXPECT_FALSE(bar->fieldY.IsWindowEnabled());
    EXPECT_FALSE(bar->fieldA.IsWindowVisible() && bar->fieldA.IsWindowEnabled()) << "no angle for a circle";
    for (CVector c : {CVector(3, 4, 0), CVector(-20, 1, 0)}) {
        Move(c.x, c.y);
        auto arcs = Previewed<CArc_type>();
        ASSERT_FALSE(arcs.empty());
        EXPECT_NEAR(std::fabs(arcs.back()->GetRadius()), 12, 1e-9);
        EXPECT_TRUE(arcs.back()->IsFullCircle());
    }
    PickAt(-20, 1);
    auto circles = Drawn<CArc_type>();
    ASSERT_EQ(circles.size(), 1u);
    EXPECT_NEAR(std::fabs(circles[0]->GetRadius()), 12, 1e-9);
    EXPECT_TRUE(circles[0]->IsFullCircle());
    CVector c;
    circles[0]->GetCenter(c.x, c.y, c.z);
    EXPECT_LT(c.DistXY(CVector(0, 0, 0)), kNear);
}

TEST_F(DrawingTest, CircleByCentreLocks)
{
    Start(30148);
    PickAt(0, 0);
    // X and Y typed disable the radius.
    ChooseType(0);
    Type(ID_COORD_X, "3");
    Type(ID_COORD_Y, "4");
    EXPECT_TRUE(bar->complete);
    EXPECT_FALSE(bar->fieldL.IsWindowEnabled());
    Move(9, 9);
    auto arcs = Previewed<CArc_type>();
    ASSERT_FALSE(arcs.empty());
    EXPECT_NEAR(std::fabs(arcs.back()->GetRadius()), 5, 1e-9);
    // Enter makes the circle of the typed point.
    Key(VK_RETURN);
    auto circles = Drawn<CArc_type>();
    ASSERT_EQ(circles.size(), 1u);
    EXPECT_NEAR(std::fabs(circles[0]->GetRadius()), 5, 1e-9);
}

TEST_F(DrawingTest, ArcByCentreStartEndFollowsTheCursorSide)
{
    Start(30150);
    PickAt(0, 0);
    EXPECT_EQ(bar->fieldLayout, 3) << "the angle field once the centre is there";
    PickAt(10, 0);
    EXPECT_FALSE(bar->fieldL.IsWindowEnabled()) << "the start fixes the radius";
    ChooseType(0);
    Type(ID_COORD_X, "0");
    EXPECT_FALSE(bar->fieldA.IsWindowEnabled()) << "X typed disables the angle";
    bar->ClearField(0);
    bar->UpdateData(TRUE);
    bar->cmdCentre.UpdateLocks();
    bar->cmdCentre.EnableFields();
    // The previewed arc runs to the cursor's ray on the side of the cursor.
    Move(0, 10);
    Move(0.1, 10);
    auto arcs = Previewed<CArc_type>();
    ASSERT_FALSE(arcs.empty());
    CArc_type* shown = arcs.back();
    const CVector top(0, 10, 0), bottom(0, -10, 0);
    const CVector left(-10, 0, 0);
    EXPECT_TRUE(shown->IsPointOnXY(&top, 1, 1e-2)) << "the arc reaches the cursor's ray";
    const bool viaLeft = shown->IsPointOnXY(&left, 1, 1e-3) != 0;
    std::unique_ptr<CArc_type> previewed(dynamic_cast<CArc_type*>(shown->Clone()));
    PickAt(0.1, 10);
    auto made = Drawn<CArc_type>();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->IsPointOnXY(&left, 1, 1e-3) != 0, viaLeft) << "the arc stored is the one previewed";
    EXPECT_NEAR(std::fabs(made[0]->GetRadius()), 10, 1e-6);
    (void)bottom;
}

TEST_F(DrawingTest, ThreePointObjectRules)
{
    Start(30115);
    EXPECT_EQ(bar->GetCurrentCommand(), &bar->cmd3Points);
    EXPECT_EQ(bar->fieldLayout, 2);
    // A list left on "Param" shows "Inc" after Begin(0).
    bar->FillTypes(4, 2);
    bar->cmd3Points.Begin(0);
    EXPECT_EQ(bar->typeSelector.GetCount(), 2);
    EXPECT_EQ(bar->typeSelector.GetCurSel(), 1);
    EXPECT_EQ(bar->coordType, COORD_INC);
    PickAt(-5, 0);
    EXPECT_EQ(bar->fieldLayout, 3);
    // The point from complete values: length 10 with X 12 gives (10, 0); X 6 gives (6, +-8).
    ChooseType(0);
    struct Case { const char* x; CVector in, out; } const cases[] = {
        {"12", CVector(0, 0, 0), CVector(10, 0, 0)},
        {"6", CVector(6, 7, 0), CVector(6, 8, 0)},
    };
    for (const Case& c : cases) {
        bar->ClearField(0);
        bar->ClearField(3);
        Type(ID_COORD_LENGTH, "10");
        Type(ID_COORD_X, c.x);
        CVector p = c.in;
        bar->cmd3Points.ApplyOnElement(&p, nullptr);
        EXPECT_LT(p.DistXY(c.out), 1e-9) << c.x << " got " << p.x << ", " << p.y;
    }
    // X and Y typed complete the point whatever the radius holds.
    Type(ID_COORD_Y, "1");
    EXPECT_TRUE(bar->complete);
    // Undo of the last point with one point left keeps the layout of an existing first point.
    bar->ClearField(0);
    bar->ClearField(1);
    bar->ClearField(3);
    bar->cmd3Points.UpdateLocks();
    PickAt(5, 0);
    ASSERT_EQ(Pick()->GetPicked().GetCount(), 2);
    frame->SendMessage(WM_COMMAND, ID_COORD_UNDO, 0);
    UiTestProcessEvents();
    ASSERT_EQ(Pick()->GetPicked().GetCount(), 1);
    EXPECT_EQ(bar->fieldLayout, 3);
    // The circle command after its first point keeps the angle hidden.
    Start(30149);
    PickAt(0, 0);
    EXPECT_EQ(bar->fieldLayout, 2);
    EXPECT_FALSE(bar->fieldA.IsWindowVisible());
    EXPECT_EQ(bar->typeSelector.GetCount(), 2);
}

TEST_F(DrawingTest, ThreePointTangencyOnlyWithItsOption)
{
    auto* seg = Draw(new CSegment_type(CVector(-10, -10, 0), CVector(10, -10, 0)));
    geom->Pick_Remember_Elem(seg);
    Start(30115);
    PickAt(-5, 0);
    PickAt(5, 0);
    CGrElemTree preview;
    for (DWORD options : {DWORD(27 & ~0x02), DWORD(27)}) {
        frame->SetSnapOptions(options);
        CVector r(0, -9.8, 0);
        BYTE flags = bar->freeBits;
        const bool found = bar->cmd3Points.ComputeCandidates(Pick()->GetPicked().GetTail(), nullptr, r, &r, 10, 0,
                                                             const_cast<CGrElemTree*>(&geom->GetRecent()), &preview,
                                                             &flags, d, 0);
        EXPECT_EQ(found, (options & 0x02) != 0) << options;
        if (found) {
            auto* arc = dynamic_cast<CArc_type*>(preview.GetTail());
            ASSERT_NE(arc, nullptr);
            CVector c;
            arc->GetCenter(c.x, c.y, c.z);
            // Through (-5, 0) and (5, 0), touching y = -10.
            EXPECT_NEAR(c.y - std::fabs(arc->GetRadius()), -10, 1e-3);
        }
        preview.DeleteAll();
    }
}

TEST_F(DrawingTest, SplinePointRules)
{
    Start(30114);
    EXPECT_EQ(bar->GetCurrentCommand(), &bar->cmdSpline);
    bar->cmdSpline.Begin(7);
    EXPECT_EQ(bar->coordType, COORD_ABS) << "an index out of the list selects \"Abs\"";
    // X 3 and L 5 with Y showing 1, then -9.
    for (auto [shownY, expected] : {std::pair{1.0, CVector(3, 4, 0)}, {-9.0, CVector(3, -4, 0)}}) {
        bar->cmdSpline.Begin(1);
        Type(ID_COORD_X, "3");
        Type(ID_COORD_LENGTH, "5");
        bar->y.SetValue(shownY);
        bar->UpdateData(FALSE);
        CVector p(0, 0, 0);
        bar->cmdSpline.ApplyOnElement(&p, nullptr);
        EXPECT_LT(p.DistXY(expected), 1e-9) << shownY;
    }
    // "Param" with "Longueur": X 10 on an element 40 long is the parameter 0.25.
    auto* seg = Draw(new CSegment_type(CVector(0, 0, 0), CVector(40, 0, 0)));
    bar->cmdSpline.Begin(3);
    bar->lengthMode.SetCurSel(1);
    bar->ClearField(1);
    Type(ID_COORD_X, "10");
    bar->UpdateData(TRUE);
    bar->cmdSpline.UpdateLocks();
    ElPick on(seg, static_cast<COneUsinage*>(nullptr), 3, 0, 0);
    on.GetPickPoint().SetKind(POINT_ON_ELEMENT);
    CVector r;
    EXPECT_TRUE(bar->cmdSpline.ApplyTypedValues(&r, CVector(12, 3, 0), &on));
    EXPECT_LT(on.GetPickPoint().GetPosition().DistXY(CVector(10, 0, 0)), 1e-9) << "at the parameter 0.25";
    EXPECT_LT(r.DistXY(CVector(10, 3, 0)), 1e-9);
}

TEST_F(DrawingTest, SetLengthByTypedLength)
{
    struct Case {
        double pickAt;   // x of the element pick on the segment from (0, 0) to (100, 0)
        int type;
        const char* length;
        CVector start, end;
    } const cases[] = {
        {90, 0, "150", CVector(0, 0, 0), CVector(150, 0, 0)},
        {10, 0, "150", CVector(-50, 0, 0), CVector(100, 0, 0)},
        {90, 1, "20", CVector(0, 0, 0), CVector(120, 0, 0)},
        {90, 0, "40", CVector(0, 0, 0), CVector(40, 0, 0)},
    };
    for (const Case& c : cases) {
        ClearDrawing();
        geom->ClearUndo();
        auto* seg = Draw(new CSegment_type(CVector(0, 0, 0), CVector(100, 0, 0)));
        Start(30108);
        PickAt(c.pickAt, 0);
        ASSERT_EQ(bar->GetCurrentCommand(), &bar->cmdLength) << c.pickAt;
        EXPECT_EQ(bar->fieldLayout, 4);
        EXPECT_FALSE(bar->fieldA.IsWindowVisible());
        ChooseType(c.type);
        Type(ID_COORD_LENGTH, c.length);
        EXPECT_TRUE(bar->complete);
        PickAt(50, 30);
        ASSERT_EQ(Drawn<CSegment_type>().size(), 1u);
        EXPECT_EQ(Drawn<CSegment_type>()[0], seg) << "changed in place";
        EXPECT_LT(seg->GetStart().DistXY(c.start), 1e-6) << c.length << " start " << seg->GetStart().x;
        EXPECT_LT(seg->GetEnd().DistXY(c.end), 1e-6) << c.length << " end " << seg->GetEnd().x;
        EXPECT_EQ(geom->GetStepCount(), 1);
        geom->Undo();
        EXPECT_LT(seg->GetEnd().DistXY(CVector(100, 0, 0)), 1e-9) << "one undo step restores it";
        EXPECT_LT(seg->GetStart().DistXY(CVector(0, 0, 0)), 1e-9);
    }
}

TEST_F(DrawingTest, SetLengthIncompleteValuesAndLimits)
{
    auto* seg = Draw(new CSegment_type(CVector(0, 0, 0), CVector(100, 0, 0)));
    auto* limit = Draw(new CSegment_type(CVector(130, -20, 0), CVector(130, 20, 0)));
    Start(30108);
    PickAt(90, 0);
    // Minus the length in "Inc", or an X whose vertical misses the line: not complete.
    ChooseType(1);
    Type(ID_COORD_LENGTH, "-100");
    EXPECT_FALSE(bar->complete);
    bar->ClearField(3);
    ChooseType(0);
    auto* vertical = Draw(new CSegment_type(CVector(200, 0, 0), CVector(200, 50, 0)));
    (void)vertical;
    Type(ID_COORD_X, "120");
    EXPECT_TRUE(bar->complete) << "x = 120 crosses the segment's line";
    bar->ClearField(0);
    ChooseType(0);
    // A change that leaves less than 0.0005: no preview.
    CGrElemTree preview;
    CVector r(0.0001, 0, 0);
    BYTE flags = bar->freeBits;
    EXPECT_FALSE(bar->cmdLength.ComputeCandidates(Pick()->GetPicked().GetHead(), nullptr, r, &r, 10, 0, nullptr,
                                                  &preview, &flags, d, 0));
    EXPECT_TRUE(preview.IsEmpty());
    // A horizontal through another element's start: its cursor, a white line, a kind-2 mark.
    frame->SetSnapOptions(0x01);
    auto* other = Draw(new CSegment_type(CVector(60, 30, 0), CVector(60, 50, 0)));
    geom->Pick_Remember_Elem(other);
    r = CVector(110, 0.3, 0);
    EXPECT_TRUE(bar->cmdLength.ComputeCandidates(Pick()->GetPicked().GetHead(), nullptr, r, &r, 10, 0,
                                                 const_cast<CGrElemTree*>(&geom->GetRecent()), &preview, &flags, d, 0));
    (void)r;
    preview.DeleteAll();
    r = CVector(60.3, 10, 0);
    EXPECT_TRUE(bar->cmdLength.ComputeCandidates(Pick()->GetPicked().GetHead(), nullptr, r, &r, 10, 0,
                                                 const_cast<CGrElemTree*>(&geom->GetRecent()), &preview, &flags, d, 0));
    EXPECT_EQ(GetSnapCursor(), static_cast<UINT>(IDC_SNAP_ON));
    EXPECT_NEAR(r.x, 60, 1e-9) << "the end on the vertical through the other's start";
    bool white = false, marker = false;
    for (POSITION p = preview.GetHeadPosition(); p;) {
        CGraphicElem* e = preview.GetNext(p);
        white = white || (dynamic_cast<CConstrLineElem*>(e) && e->GetAttributes().GetColor() == static_cast<int>(RGB(255, 255, 255)));
        auto* m = dynamic_cast<CPoint_type*>(e);
        marker = marker || (m && m->GetKind() == 2);
    }
    EXPECT_TRUE(white);
    EXPECT_TRUE(marker);
    preview.DeleteAll();
    // A click on a limit element without typing extends to it.
    frame->SetSnapOptions(27);
    PickAt(130, 5);
    EXPECT_LT(seg->GetEnd().DistXY(CVector(130, 0, 0)), 1e-6) << seg->GetEnd().x;
    (void)limit;
}

TEST_F(DrawingTest, SetLengthLeftForAnotherCommandKeepsTheElement)
{
    auto* other = new CSegment_type(CVector(0, 5, 0), CVector(10, 5, 0));
    auto* item = Contour({other}, 5, 0);
    Start(30108);
    PickAt(9, 5);
    ASSERT_EQ(bar->GetCurrentCommand(), &bar->cmdLength);
    EXPECT_FALSE(item->geometry->Find(other)) << "out of its list while the limit is chosen";
    Type(ID_COORD_LENGTH, "30");
    Start(30099);
    EXPECT_TRUE(item->geometry->Find(other)) << "back in the operation it came from";
    EXPECT_LT(other->GetEnd().DistXY(CVector(10, 5, 0)), 1e-9) << "unchanged";
    EXPECT_EQ(bar->GetCurrentCommand(), &bar->cmdSegment);
}

TEST_F(DrawingTest, BarLayoutsAndTabCycles)
{
    // The centre commands' parameter layouts.
    Start(30150);
    ChooseType(2);
    EXPECT_EQ(bar->fieldLayout, 5);
    EXPECT_FALSE(bar->fieldA.IsWindowVisible());
    EXPECT_FALSE(bar->fieldZ.IsWindowVisible());
    EXPECT_TRUE(bar->fieldY.typed);
    EXPECT_EQ(FieldText(bar->fieldY), "0");
    bar->FocusField(ID_COORD_TYPE);
    std::vector<int> cycle;
    for (int i = 0; i < 4; ++i) {
        Key(VK_TAB);
        cycle.push_back(bar->focusedField);
    }
    EXPECT_EQ(cycle, (std::vector<int>{ID_COORD_X, ID_COORD_Y, ID_COORD_LENGTH, ID_COORD_TYPE}));
    bar->cmdCentre.Begin(0x13);
    EXPECT_EQ(bar->fieldLayout, 6);
    bar->FocusField(ID_COORD_TYPE);
    for (int i = 0; i < 8; ++i) {
        Key(VK_TAB);
        EXPECT_NE(bar->focusedField, static_cast<int>(ID_COORD_Z));
        EXPECT_NE(bar->focusedField, static_cast<int>(ID_COORD_LENGTH));
    }
    bar->FocusField(ID_COORD_LENGTH_MODE);
    Key(VK_TAB, MK_SHIFT);
    EXPECT_EQ(bar->focusedField, static_cast<int>(ID_COORD_Y));
    // The validate key does nothing while the values do not fix the point.
    Start(30099);
    ChooseType(0);
    Type(ID_COORD_X, "4");
    EXPECT_FALSE(bar->complete);
    Key(VK_RETURN);
    EXPECT_TRUE(Pick()->GetPicked().IsEmpty());
    Type(ID_COORD_Y, "5");
    EXPECT_TRUE(bar->complete);
    Key(VK_RETURN);
    ASSERT_EQ(Pick()->GetPicked().GetCount(), 1);
    EXPECT_LT(pointpick::PlacedPoint(Pick()->GetPicked().GetHead(), d).DistXY(CVector(4, 5, 0)), 1e-9);
}

TEST_F(DrawingTest, HostileTextsFixNothing)
{
    struct Case { UINT command; UINT field; const char* text; } const cases[] = {
        {30099, ID_COORD_LENGTH, "1*/2"},  {30099, ID_COORD_LENGTH, "1e300"}, {30099, ID_COORD_X, "2*+3"},
        {30148, ID_COORD_LENGTH, "0"},   {30129, ID_COORD_X, "sqrt(-1)"},   {30115, ID_COORD_LENGTH, "1/0"},
        {30114, ID_COORD_X, "3)+1"},      {30150, ID_COORD_LENGTH, "-1e300*1e300"},
    };
    for (const Case& c : cases) {
        ClearDrawing();
        Start(c.command);
        ChooseType(0);
        PickAt(0, 0);
        const size_t before = Drawn<CGraphicElem>().size();
        if (c.command == 30099 || c.command == 30129 || c.command == 30114) {
            // The other field typed: with the bad one the point would be fixed.
            Type(c.field == ID_COORD_X ? ID_COORD_Y : ID_COORD_ANGLE, "10");
        }
        Type(c.field, c.text);
        EXPECT_FALSE(bar->complete) << c.text;
        Move(3, 3);
        for (POSITION p = PreviewList().GetHeadPosition(); p;) {
            auto* g = dynamic_cast<CGeometrie*>(PreviewList().GetNext(p));
            if (!g)
                continue;
            CVector s, e;
            g->GetStartPoint(s.x, s.y, s.z);
            g->GetEndPoint(e.x, e.y, e.z);
            EXPECT_TRUE(std::isfinite(s.x) && std::isfinite(s.y) && std::isfinite(e.x) && std::isfinite(e.y)) << c.text;
            EXPECT_LT(std::fabs(e.x), 1e6) << c.text;
        }
        Key(VK_RETURN);
        EXPECT_EQ(Drawn<CGraphicElem>().size(), before) << c.text << ": Enter makes nothing";
        Key(VK_ESCAPE);
    }
    // Two points 1e-7 apart make no segment.
    ClearDrawing();
    Start(30099);
    PickAt(0, 0);
    ChooseType(1);
    Type(ID_COORD_X, "0.0000001");
    Type(ID_COORD_Y, "0");
    Key(VK_RETURN);
    for (CSegment_type* s : Drawn<CSegment_type>())
        EXPECT_GT(s->GetStart().Dist(s->GetEnd()), 1e-4);
}

namespace {

// The view as the window shows it, after the waiting messages (and so its paints) ran.
struct ViewShot {
    CBitmap bitmap;
    CDC dc;
    CBitmap* old = nullptr;
    explicit ViewShot(CWnd* view)
    {
        UiTestProcessEvents();
        if (!UiTestGrabWindow(view, bitmap))
            return;
        dc.CreateCompatibleDC(nullptr);
        old = dc.SelectObject(&bitmap);
    }
    ~ViewShot()
    {
        if (old)
            dc.SelectObject(old);
    }
    bool Ok() const { return old != nullptr; }
    // Some pixel of the 3 x 3 block about p differs from the other picture's.
    bool DiffersNear(ViewShot& other, CPoint p)
    {
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (dc.GetPixel(p.x + dx, p.y + dy) != other.dc.GetPixel(p.x + dx, p.y + dy))
                    return true;
        return false;
    }
};

}  // namespace

// The moving preview is seen: the rubber band drawn in XOR repaints the view's overlay over
// its kept scene, without a full repaint that would wipe it, in both graphic libraries.
TEST_F(DrawingTest, MovingPreviewIsShownInTheView)
{
    for (BYTE mode : {DISPLAY_GDI, DISPLAY_OPENGL}) {
        SCOPED_TRACE(mode == DISPLAY_GDI ? "GDI" : "OpenGL");
        SetDisplayMode(mode);
        if (mode == DISPLAY_OPENGL) {
            view->SetupGL();
            ASSERT_NE(view->GetGLContext(), nullptr);
        }
        ClearDrawing();
        view->RedrawNow();
        // "Cercle Centre/Point": the centre at (0, 0), then the cursor 5 then 8 away.
        Start(30148);
        PickAt(0, 0);
        const CPoint ring5 = Px(0, 5), ring8 = Px(0, -8), inside = Px(1.5, 1.5);
        ViewShot before(view);
        ASSERT_TRUE(before.Ok());
        Move(5, 0);
        {
            ViewShot shot(view);
            ASSERT_TRUE(shot.Ok());
            EXPECT_TRUE(shot.DiffersNear(before, ring5)) << "the circle of radius 5 under the cursor";
            EXPECT_FALSE(shot.DiffersNear(before, ring8));
            EXPECT_FALSE(shot.DiffersNear(before, inside));
        }
        Move(8, 0);
        {
            ViewShot shot(view);
            EXPECT_FALSE(shot.DiffersNear(before, ring5)) << "the previous circle erased";
            EXPECT_TRUE(shot.DiffersNear(before, ring8)) << "the circle follows the cursor";
        }
        Start(30104);
        // "Segment Point/Point": the segment from the first point follows the mouse.
        Start(30099);
        PickAt(0, 0);
        const CPoint mid1 = Px(5, 2.5), mid2 = Px(-5, 2.5);
        ViewShot first(view);
        Move(10, 5);
        {
            ViewShot shot(view);
            EXPECT_TRUE(shot.DiffersNear(first, mid1));
            EXPECT_FALSE(shot.DiffersNear(first, mid2));
        }
        Move(-10, 5);
        {
            ViewShot shot(view);
            EXPECT_FALSE(shot.DiffersNear(first, mid1));
            EXPECT_TRUE(shot.DiffersNear(first, mid2));
        }
        // A full repaint (the drawing changed) draws the scene again and the next move draws
        // the preview anew.
        view->RedrawNow();
        Move(10, 5);
        {
            ViewShot shot(view);
            EXPECT_TRUE(shot.DiffersNear(first, mid1));
            EXPECT_FALSE(shot.DiffersNear(first, mid2));
        }
        Start(30104);
        {
            ViewShot shot(view);
            EXPECT_FALSE(shot.DiffersNear(first, mid1)) << "the preview leaves with its command";
        }
    }
    SetDisplayMode(DISPLAY_GDI);
}
