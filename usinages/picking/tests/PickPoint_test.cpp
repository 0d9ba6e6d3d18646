// The point pick on the real graphic view: snap proposals (ends, middles, centres, crossings,
// points on elements, the free point), the right button, the timer, clicks and double clicks;
// typed values through a test coordinate entry; the preview of the commands (segment, arcs,
// spline, dimensions) and the XOR feedback.
#include "PickFixture.h"
#include "TestEntry.h"

#include <cmath>
#include <vector>

#include "frame/FrameCommands.h"
#include "geometry/Arc_type.h"
#include "geometry/Dimension_type.h"
#include "geometry/Point_type.h"
#include "geometry/Segment_type.h"
#include "geometry/Spline_type.h"
#include "picking/DimensionDone.h"
#include "picking/PickPoint.h"
#include "picking/PointEntry.h"
#include "ui/XorOverlay.h"

namespace pickfix {
namespace {

template <RoutineKind K>
bool KindRoutine(DWORD argument)
{
    return LogRoutine(argument);
}

template <RoutineKind K>
CommandCallback Routine()
{
    static bool registered = false;
    if (!registered) {
        FrameCommands_RegisterRoutine(&KindRoutine<K>, CoordFieldSet::None, K);
        registered = true;
    }
    return &KindRoutine<K>;
}

class PickPointTest : public PickViewTest {
protected:
    void SetUp() override
    {
        PickViewTest::SetUp();
        PointPickShared().lastX = PointPickShared().lastY = -1000;
        PointPickShared().arcSide = 1;
        PointPickShared().tangentDecision = 0;
        frame->SetSnapOptions(27);
    }
    void TearDown() override
    {
        SetPointEntry(nullptr);
        PickViewTest::TearDown();
    }
    CPickPoint* Start(CommandCallback routine = nullptr, UINT minCount = 1, UINT maxCount = 0xFFFFFFFF,
                      DWORD flags = 0xFFFF | PICK_AS_PICKED)
    {
        d->DeleteCurrentTool();
        auto* p = new CPickPoint(d, flags, minCount, maxCount, nullptr, nullptr);
        d->SetCurrentTool(p);
        frame->SetCommandCallback(routine ? routine : &LogRoutine);
        return p;
    }
    CPickPoint* Mode() { return dynamic_cast<CPickPoint*>(d->GetCurrentTool()); }
    void Move(double x, double y, UINT flags = 0) { Mouse(WM_MOUSEMOVE, Px(x, y), flags); }
    struct Proposal {
        BYTE kind;
        CVector p;
        CGraphicElem* e1;
        CGraphicElem* e2;
    };
    std::vector<Proposal> Pending()
    {
        std::vector<Proposal> v;
        for (POSITION pos = Mode()->GetPending().GetHeadPosition(); pos;) {
            ElPick* r = Mode()->GetPending().GetNext(pos);
            v.push_back({r->GetPickPoint().GetKind(), r->GetPickPoint().GetPosition(), r->GetElement(),
                         r->GetSecondElement()});
        }
        return v;
    }
    CSegment_type* Seg(double x1, double y1, double x2, double y2, double z = 0)
    {
        return Draw(new CSegment_type(CVector(x1, y1, z), CVector(x2, y2, z)));
    }
    std::vector<BYTE> PreviewTypes()
    {
        std::vector<BYTE> v;
        for (POSITION pos = PreviewList().GetHeadPosition(); pos;)
            v.push_back(PreviewList().GetNext(pos)->GetType());
        return v;
    }
    CXorOverlay* Overlay() { return GetWindowXorOverlay(view); }

    TestEntry entry;
};

} // namespace

TEST_F(PickPointTest, SharedEndIsProposedOnce)
{
    CSegment_type* a = Seg(0, 0, 10, 0);
    Seg(0, 0, 0, 10);
    Start();
    Move(0.3, 0.2);
    const auto v = Pending();
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].kind, POINT_END);
    EXPECT_TRUE(v[0].p.IsNear(CVector(0, 0, 0), 1e-12));
    EXPECT_EQ(v[0].e1, a);
}

TEST_F(PickPointTest, CrossingsOfTheCandidates)
{
    CSegment_type* h = Seg(-5, 0, 5, 0);
    CSegment_type* v = Seg(0, -5, 0, 5);
    Start();
    Move(0.1, 0.1);
    auto p = Pending();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].kind, POINT_CROSSING);
    EXPECT_TRUE(p[0].p.IsNear(CVector(0, 0, 0), 1e-12));
    // Both elements in the record (in the order of the candidates).
    EXPECT_TRUE((p[0].e1 == h && p[0].e2 == v) || (p[0].e1 == v && p[0].e2 == h));

    // A third line y = x - 0.4 crosses both: its crossings come in too, at (0.4, 0) and
    // (0, -0.4); three proposals turn with the right button and come back.
    CSegment_type* d3 = Seg(-4.6, -5, 5.4, 5);
    Move(2, 2);
    Move(0.1, 0.1);
    p = Pending();
    ASSERT_EQ(p.size(), 3u);
    auto pair = [](const Proposal& q, CGraphicElem* a, CGraphicElem* b) {
        return (q.e1 == a && q.e2 == b) || (q.e1 == b && q.e2 == a);
    };
    int found = 0;
    for (const Proposal& q : p) {
        EXPECT_EQ(q.kind, POINT_CROSSING);
        if (q.p.IsNear(CVector(0, 0, 0), 1e-18) && pair(q, h, v))
            ++found;
        if (q.p.IsNear(CVector(0.4, 0, 0), 1e-18) && pair(q, h, d3))
            ++found;
        if (q.p.IsNear(CVector(0, -0.4, 0), 1e-18) && pair(q, v, d3))
            ++found;
    }
    EXPECT_EQ(found, 3);
    const std::vector<Proposal> first = p;
    for (int turn = 1; turn <= 3; ++turn) {
        Mouse(WM_RBUTTONDOWN, Px(0.1, 0.1));
        p = Pending();
        ASSERT_EQ(p.size(), 3u);
        EXPECT_TRUE(p[0].p.IsNear(first[turn % 3].p, 1e-18)) << turn;
    }
}

TEST_F(PickPointTest, SnapOptions)
{
    CSegment_type* s = Seg(0, 0, 10, 0);
    CPoint_type* dot = Draw(new CPoint_type(20, 0, 0, 1));
    // Ends and middles off: the point on the element only.
    frame->SetSnapOptions(27 & ~DWORD(8 | 4));
    Start();
    Move(0.3, 0.2);
    auto p = Pending();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].kind, POINT_ON_ELEMENT);
    EXPECT_EQ(p[0].e1, s);
    EXPECT_TRUE(p[0].p.IsNear(CVector(0.3, 0, 0), 1e-12));
    // The middle option alone: the segment's middle; a point element still its position.
    frame->SetSnapOptions(4);
    Move(5.2, 0.3);
    p = Pending();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].kind, POINT_MIDDLE);
    EXPECT_TRUE(p[0].p.IsNear(CVector(5, 0, 0), 1e-12));
    Move(0.3, 0.2);
    p = Pending();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].kind, POINT_ON_ELEMENT);  // the end is not proposed
    Move(20.2, 0.3);
    p = Pending();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].kind, POINT_END);
    EXPECT_EQ(p[0].e1, dot);
    // Away from everything: the free point.
    Move(30, 20);
    p = Pending();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].kind, POINT_FREE);
    EXPECT_TRUE(p[0].p.IsNear(CVector(30, 20, 0), 1e-12));
}

TEST_F(PickPointTest, SmallMovesAndReplay)
{
    Seg(0, 0, 10, 0);
    CPickPoint* p = Start();
    Move(3, 0.3);
    ASSERT_EQ(p->GetPending().GetCount(), 1);
    ElPick* before = p->GetPending().GetHead();
    Mouse(WM_MOUSEMOVE, Px(3, 0.3) + CPoint(2, 2));
    EXPECT_EQ(p->GetPending().GetHead(), before);
    p->OnMouseMove(POINT_MOVE_REPLAY, 0, 0);
    ASSERT_EQ(p->GetPending().GetCount(), 1);
    EXPECT_NE(p->GetPending().GetHead(), before);
}

TEST_F(PickPointTest, CrossingsOnlyOption)
{
    Seg(-5, 0, 5, 0);
    Seg(0, -5, 0, 5);
    CPickPoint* p = Start();
    p->SetFlags(POINT_OPTION_CROSSINGS_ONLY);
    EXPECT_EQ(p->GetOption(), POINT_OPTION_CROSSINGS_ONLY);
    Move(0.2, 0.1);
    auto v = Pending();
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].kind, POINT_CROSSING);
    // At an end, away from the crossing: the free point, no end, no point on the element.
    Move(5.1, 0.2);
    v = Pending();
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].kind, POINT_FREE);
}

TEST_F(PickPointTest, ArcCentres)
{
    auto* arc = Draw(new CArc_type(CVector(5, 0, 0), CVector(0, 5, 0), 1, CVector(0, 0, 0)));
    Start();
    // Far from the arc the centre is not proposed...
    Move(0.1, 0.1);
    auto v = Pending();
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].kind, POINT_FREE);
    // ... unless the arc is remembered: then its centre is, and its mark shows.
    dynamic_cast<CGeom_pool*>(pool)->Pick_Remember_Elem(arc);
    Move(0.5, 0.5);
    v = Pending();
    ASSERT_FALSE(v.empty());
    EXPECT_EQ(v[0].kind, POINT_END);
    EXPECT_TRUE(v[0].p.IsNear(CVector(0, 0, 0), 1e-12));
    EXPECT_EQ(v[0].e1, arc);
    bool mark = false;
    for (POSITION pos = PreviewList().GetHeadPosition(); pos;)
        if (auto* m = dynamic_cast<CPoint_type*>(PreviewList().GetNext(pos)))
            mark |= m->GetKind() == POINT_ARC_CENTRE_MARK;
    EXPECT_TRUE(mark);

    // A small arc whose pick point lies within 8 pixels of its centre proposes it directly.
    auto* small = Draw(new CArc_type(CVector(40.5, 0, 0), CVector(40, 0.5, 0), 1, CVector(40, 0, 0)));
    Move(40.6, 0.1);
    v = Pending();
    bool centre = false;
    for (const auto& q : v)
        centre |= q.e1 == small && q.kind == POINT_END && q.p.IsNear(CVector(40, 0, 0), 1e-12);
    EXPECT_TRUE(centre);
}

TEST_F(PickPointTest, ClicksDoubleClicksAndTheTimer)
{
    CSegment_type* s = Seg(0, 0, 10, 0);
    // Dimension creation proposes nothing away from the geometry: a click takes nothing.
    CPickPoint* p = Start(Routine<RoutineKind::CreateDimension>());
    Move(30, 20);
    EXPECT_TRUE(p->GetPending().IsEmpty());
    Click(30, 20);
    EXPECT_TRUE(p->GetPicked().IsEmpty());

    p = Start();
    Move(4, 0.2);
    Mouse(WM_LBUTTONDBLCLK, Px(4, 0.2), MK_LBUTTON);
    ASSERT_EQ(p->GetPicked().GetCount(), 1);
    EXPECT_EQ(p->GetPicked().GetHead()->GetElement(), s);
    EXPECT_TRUE(LastPickedPoint().IsNear(CVector(4, 0, 0), 1e-12));
    EXPECT_TRUE(p->GetPending().IsEmpty());

    // Holding still over an element: the timer makes it a remembered element.
    auto* t = Seg(0, 5, 10, 5);
    Move(5, 5.2);
    ASSERT_FALSE(p->GetPending().IsEmpty());
    EXPECT_NE(p->m_TimerId, 0u);
    view->SendMessage(WM_TIMER, 5, 0);
    const CGrElemTree& recent = dynamic_cast<CGeom_pool*>(pool)->GetRecent();
    ASSERT_FALSE(recent.IsEmpty());
    EXPECT_EQ(recent.GetHead(), t);
    EXPECT_EQ(p->m_TimerId, 0u);
}

TEST_F(PickPointTest, TypedZAndTheTypedMark)
{
    Seg(0, 0, 10, 0, 5);
    SetPointEntry(&entry);
    Start();
    Move(0.3, 0.2);
    auto v = Pending();
    ASSERT_EQ(v.size(), 1u);
    EXPECT_NEAR(v[0].p.z, 5, 1e-12);
    // With Z typed every snapped point takes the cursor's Z, and a kind-5 mark shows.
    entry.free = 0x1F & ~ENTRY_FREE_Z;
    Move(9.8, 0.2);
    v = Pending();
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].kind, POINT_END);
    EXPECT_NEAR(v[0].p.z, 0, 1e-12);
    ASSERT_FALSE(PreviewList().IsEmpty());
    auto* mark = dynamic_cast<CPoint_type*>(PreviewList().GetHead());
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->GetKind(), POINT_MOVED);
    EXPECT_TRUE(entry.shownPoint.IsNear(CVector(10, 0, 0), 1e-12));
}

TEST_F(PickPointTest, TypedLength)
{
    SetPointEntry(&entry);
    Start(Routine<RoutineKind::Segment>(), 2, 2);
    Move(1, 1);
    Click(1, 1);
    ASSERT_EQ(Mode()->GetPicked().GetCount(), 1);
    entry.free = 0x1F & ~ENTRY_FREE_LENGTH;
    entry.values[CPointEntry::FIELD_LENGTH] = 5;
    Move(11, 11);
    auto v = Pending();
    ASSERT_EQ(v.size(), 1u);
    const double k = 5 / std::sqrt(2.0);
    EXPECT_TRUE(v[0].p.IsNear(CVector(1 + k, 1 + k, 0), 1e-18));
    // The preview segment runs to it.
    auto* seg = dynamic_cast<CSegment_type*>(PreviewList().GetTail());
    ASSERT_NE(seg, nullptr);
    EXPECT_NEAR(seg->GetLength(), 5, 1e-9);
}

TEST_F(PickPointTest, CircleByCentreWithATypedRadiusCompletesAtOnce)
{
    SetPointEntry(&entry);
    entry.free = 0x1F & ~ENTRY_FREE_LENGTH;
    entry.values[CPointEntry::FIELD_LENGTH] = -4;
    Start(Routine<RoutineKind::CircleCentrePoint>(), 2, 2);
    Move(3, 2);
    Click(3, 2);
    ASSERT_EQ(Log().calls, 1);
    ASSERT_EQ(Log().elements.size(), 2u);
}

TEST_F(PickPointTest, SegmentPreview)
{
    Start(Routine<RoutineKind::Segment>(), 2, 2);
    Move(0, 0);
    Click(0, 0);
    Move(5, 5);
    auto* seg = dynamic_cast<CSegment_type*>(PreviewList().GetTail());
    ASSERT_NE(seg, nullptr);
    CVector a, b;
    seg->GetStartPoint(a.x, a.y, a.z);
    seg->GetEndPoint(b.x, b.y, b.z);
    EXPECT_TRUE(a.IsNear(CVector(0, 0, 0), 1e-18));
    EXPECT_TRUE(b.IsNear(CVector(5, 5, 0), 1e-18));
    EXPECT_FALSE(Overlay()->IsEmpty());
    // Back on the picked point: no segment, and the XOR feedback of the last move is gone.
    Move(0, 0);
    EXPECT_TRUE(PreviewList().IsEmpty());
    EXPECT_TRUE(Overlay()->IsEmpty());
    // A full repaint clears the shown flag and the overlay.
    Move(5, 5);
    EXPECT_TRUE(PointPickShared().feedbackShown);
    view->RedrawNow();
    UiTestProcessEvents();
    EXPECT_FALSE(PointPickShared().feedbackShown);
    EXPECT_TRUE(Overlay()->IsEmpty());
    // The second click completes with both points.
    Click(5, 5);
    EXPECT_EQ(Log().calls, 1);
}

TEST_F(PickPointTest, ThreePointArcOnTheLineShowsASegment)
{
    Start(Routine<RoutineKind::Arc3Points>(), 3, 3);
    for (double x : {0.0, 10.0}) {
        Move(x, 0);
        Click(x, 0);
    }
    ASSERT_EQ(Mode()->GetPicked().GetCount(), 2);
    Move(20, 0);
    auto* seg = dynamic_cast<CSegment_type*>(PreviewList().GetTail());
    ASSERT_NE(seg, nullptr);
    CVector a, b;
    seg->GetStartPoint(a.x, a.y, a.z);
    seg->GetEndPoint(b.x, b.y, b.z);
    EXPECT_TRUE(a.IsNear(CVector(0, 0, 0), 1e-18));
    EXPECT_NEAR(b.x, 20, 1e-9);
}

TEST_F(PickPointTest, SplineDropsARepeatedPoint)
{
    Start(Routine<RoutineKind::Spline>(), 2);
    Move(0, 0);
    Click(0, 0);
    Move(5, 5);
    Click(5, 5);
    Move(6, 5);
    Move(5, 5);
    Click(5, 5);
    ASSERT_EQ(Mode()->GetPicked().GetCount(), 3);
    Move(10, 0);
    EXPECT_EQ(Mode()->GetPicked().GetCount(), 2);
    auto* spline = dynamic_cast<CSpline_type*>(PreviewList().GetTail());
    EXPECT_NE(spline, nullptr);
    // Validation completes the open-ended pick.
    Mouse(WM_MBUTTONDOWN, Px(10, 0));
    EXPECT_EQ(Log().calls, 1);
}

TEST_F(PickPointTest, CentreStartEndArcFollowsTheCursorSide)
{
    CPickPoint* p = Start(Routine<RoutineKind::ArcCentreStartEnd>(), 3, 3);
    Move(0, 0);
    Click(0, 0);
    Move(10, 0);
    Click(10, 0);
    ASSERT_EQ(p->GetPicked().GetCount(), 2);
    Move(5, 5);
    const signed char side = PointPickShared().arcSide;
    // The arc ends on the ray from the centre through the cursor, at the start's distance.
    auto* arc = dynamic_cast<CArc_type*>(PreviewList().GetTail());
    ASSERT_NE(arc, nullptr);
    EXPECT_NEAR(std::fabs(arc->GetRadius()), 10, 1e-9);
    // Crossing the line through the centre and the start changes the side...
    Move(5, -5);
    EXPECT_EQ(PointPickShared().arcSide, -side);
    // ... going on below it does not; the right button changes it back.
    Move(6, -6);
    EXPECT_EQ(PointPickShared().arcSide, -side);
    Mouse(WM_RBUTTONDOWN, Px(6, -6));
    EXPECT_EQ(PointPickShared().arcSide, side);
    // Behind the centre a crossing changes nothing.
    Move(-5, -5);
    Move(-5, 5);
    EXPECT_EQ(PointPickShared().arcSide, side);
}

TEST_F(PickPointTest, DimensionPlacementOption)
{
    Seg(0, 0, 10, 0);
    CPickPoint* p = Start(Routine<RoutineKind::CreateDimension>(), 1, 2);
    EXPECT_EQ(p->m_Double, -1);
    Move(5, 0.2);
    Click(5, 0.2);
    ASSERT_EQ(p->GetPicked().GetCount(), 1);
    Move(5, 4);
    ASSERT_FALSE(PreviewList().IsEmpty());
    ASSERT_EQ(PreviewList().GetTail()->GetType(), 10);
    std::vector<double> seen;
    for (int i = 0; i < 7; ++i) {
        Mouse(WM_RBUTTONDOWN, Px(5, 4));
        seen.push_back(p->m_Double);
    }
    EXPECT_EQ(seen, (std::vector<double>{0, 1, 2, 3, 1, 2, 3}));
    // The dimension of the preview takes the applied codes (0 to 2), not 3.
    Mouse(WM_RBUTTONDOWN, Px(5, 4));
    auto* dim = dynamic_cast<CDimension_type*>(PreviewList().GetTail());
    ASSERT_NE(dim, nullptr);
    EXPECT_EQ(dim->m_Arrow1, 1);
}

TEST_F(PickPointTest, DimensionMove)
{
    CSegment_type* s = Seg(0, 0, 10, 0);
    auto* dim = new CDimension_type(s, CVector(5, 0, 0), CVector(5, 3, 0));
    dim->Compute(CVector(5, 3, 0), true);
    pool->geometry->AddTail(dim);
    Routine<RoutineKind::DimensionMove>();
    CPickPoint* p = Start(Routine<RoutineKind::CreateDimension>(), 1, 2);
    const CVector text = dim->GetTextPosition();
    Move(text.x, text.y);
    bool onDimension = false;
    for (const auto& q : Pending())
        onDimension |= q.e1 == dim;
    ASSERT_TRUE(onDimension);
    Mouse(WM_LBUTTONDOWN, Px(text.x, text.y), MK_LBUTTON);
    // Taken out of the geometry, the routine is the dimension move and a copy follows.
    EXPECT_FALSE(pool->geometry->Find(dim));
    EXPECT_EQ(FrameCommands_KindOf(frame->GetCommandCallback()), RoutineKind::DimensionMove);
    EXPECT_EQ(p->m_Object, dim);
    EXPECT_TRUE(p->GetPicked().IsEmpty());
    Move(text.x, text.y + 4, MK_LBUTTON);
    ASSERT_FALSE(PreviewList().IsEmpty());
    auto* copy = dynamic_cast<CDimension_type*>(PreviewList().GetHead());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, dim);
    Mouse(WM_LBUTTONUP, Px(text.x, text.y + 4));
    EXPECT_EQ(Log().calls, 1);
    // The move's own completion, called without a pick mode, gives the dimension back.
    d->DeleteCurrentTool();
    EXPECT_FALSE(DimensionMoveDone(0));
    EXPECT_TRUE(pool->geometry->Find(dim));
}

TEST_F(PickPointTest, SegmentLeavingAnArcTangentially)
{
    auto* circle = new CArc_type;
    circle->SetCircle(CVector(5, 0, 0), CVector(0, 0, 0), CVector(0, 0, 1));
    Draw(circle);
    frame->SetSnapOptions(0);
    CPickPoint* p = Start(Routine<RoutineKind::Segment>(), 2, 2);
    Move(5.1, 0);
    Click(5.1, 0);
    ASSERT_EQ(p->GetPicked().GetCount(), 1);
    ElPick* s0 = p->GetPicked().GetHead();
    ASSERT_EQ(s0->GetPickPoint().GetKind(), POINT_ON_ELEMENT);
    // Near the start: the tangent mark, the decision open.
    Move(5.4, 0.3);
    EXPECT_EQ(PointPickShared().tangentDecision, 0);
    bool mark = false;
    for (POSITION pos = PreviewList().GetHeadPosition(); pos;)
        if (auto* m = dynamic_cast<CPoint_type*>(PreviewList().GetNext(pos)))
            mark |= m->GetKind() == POINT_TANGENT_MARK;
    EXPECT_TRUE(mark);
    EXPECT_NEAR(std::fabs(PointPickShared().tangentDirection.y), 1, 1e-9);
    // Leaving along the tangent: tangent, the start moves to the tangent point (5, 0).
    Move(5, 8);
    EXPECT_EQ(PointPickShared().tangentDecision, 1);
    EXPECT_EQ(s0->GetPickPoint().GetKind(), POINT_TANGENT);
    EXPECT_TRUE(s0->GetPickPoint().GetPosition().IsNear(CVector(5, 0, 0), 1e-12));
    // Back near the start and away across the arc: not tangent, an ordinary point again.
    Move(5.4, 0.3);
    EXPECT_EQ(PointPickShared().tangentDecision, 0);
    Move(15, 0.5);
    EXPECT_EQ(PointPickShared().tangentDecision, 2);
    EXPECT_EQ(s0->GetPickPoint().GetKind(), POINT_ON_ELEMENT);
}

TEST_F(PickPointTest, UndoOnlyWhileTheBarShows)
{
    SetPointEntry(&entry);
    CPickPoint* p = Start(Routine<RoutineKind::Segment>(), 3, 3);
    Move(1, 1);
    Click(1, 1);
    Move(4, 1);
    Click(4, 1);
    ASSERT_EQ(p->GetPicked().GetCount(), 2);
    entry.shown = false;
    p->UndoLastPoint();
    EXPECT_EQ(p->GetPicked().GetCount(), 2);
    entry.shown = true;
    entry.resets.clear();
    p->UndoLastPoint();
    EXPECT_EQ(p->GetPicked().GetCount(), 1);
    EXPECT_EQ(entry.resets, (std::vector<BYTE>{ENTRY_RESET_KEEP}));
}

} // namespace pickfix
