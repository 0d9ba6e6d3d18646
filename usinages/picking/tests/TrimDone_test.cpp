// The trimming commands' completions on real picks: what the elements become, their one undo
// step, and where the element of "Régler longueur" goes back to.
#include "PickFixture.h"

#include <cmath>

#include "frame/FrameCommands.h"
#include "geometry/Arc_type.h"
#include "geometry/ElPick.h"
#include "geometry/Segment_type.h"
#include "picking/PickElem.h"
#include "picking/PickPoint.h"
#include "picking/TrimDone.h"

namespace {

// The command numbers posted again by the completions. A static list lets the capture-free handler
// reach it; it outlives each test, so SetUp empties it.
std::vector<UINT>& TrimPosted()
{
    static std::vector<UINT> ids;
    return ids;
}

// Runs the trimming completions on picks made by click or by hand, with the restarted commands
// recorded instead of carried out.
class TrimTest : public pickfix::PickViewTest {
protected:
    void SetUp() override
    {
        PickViewTest::SetUp();
        TrimPosted().clear();
        // With these handlers a restart only leaves its number in the list, so no new pick
        // disturbs the state a test is checking.
        for (UINT id : {30106u, 30108u, 30103u})
            FrameCommands_Register(id, id, [](UINT id) { TrimPosted().push_back(id); });
        geom = dynamic_cast<CGeom_pool*>(pool);
        // A failed assertion in SetUp keeps the test body from running, so the tests can use geom
        // without checking it.
        ASSERT_NE(geom, nullptr);
    }
    void TearDown() override
    {
        for (UINT id : {30106u, 30108u, 30103u})
            FrameCommands_Unregister(id, id);
        // The record is reached without the fixture and would carry its element pointers into the
        // next test, so it is emptied before the document is torn down.
        SetLengthRecord().Copy(ElPick());
        PickViewTest::TearDown();
    }
    // The element pick of "Intersection" with its two clicks.
    void Intersect(double x1, double y1, double x2, double y2)
    {
        // The old tool goes first, then the callback is set and the new pick installed, so the
        // second click already finds its completion.
        d->DeleteCurrentTool();
        frame->SetCommandCallback(&IntersectionDone);
        d->SetCurrentTool(new CPickElem(d, 0xCAE2, 2, 2, nullptr));
        Click(x1, y1);
        Click(x2, y2);
        // The restart is posted, not called, so TrimPosted holds it only after the events have
        // been handled.
        UiTestProcessEvents();
    }
    // "Casser" with the point taken at the crossing of the two elements.
    void Break(CGraphicElem* a, CGraphicElem* b, const CVector& at)
    {
        d->DeleteCurrentTool();
        frame->SetCommandCallback(&BreakDone);
        auto* pick = new CPickPoint(d, 0xEBEA, 1, 1, nullptr, nullptr);
        d->SetCurrentTool(pick);
        pick->GetPicked().AddTail(new ElPick(a, b, at.x, at.y, at.z, POINT_CROSSING));
        pick->CheckComplete();
        UiTestProcessEvents();
    }
    // The elements of the drawing that are a T, in list order. With CGraphicElem it gives them
    // all, which serves as a plain count.
    template <class T>
    std::vector<T*> Drawn()
    {
        std::vector<T*> v;
        for (POSITION p = pool->geometry->GetHeadPosition(); p;)
            if (auto* e = dynamic_cast<T*>(pool->geometry->GetNext(p)))
                v.push_back(e);
        return v;
    }
    // A segment of the drawing from a to b (either way round).
    bool HasSegment(const CVector& a, const CVector& b)
    {
        for (CSegment_type* s : Drawn<CSegment_type>())
            if ((s->GetStart().Dist(a) < 1e-6 && s->GetEnd().Dist(b) < 1e-6) ||
                (s->GetStart().Dist(b) < 1e-6 && s->GetEnd().Dist(a) < 1e-6))
                return true;
        return false;
    }
    CGeom_pool* geom = nullptr;
};

}  // namespace

// The click chooses the side that stays: (5, 0) keeps the part from 0 to 10 of the horizontal. The
// vertical ends at -2 and has to grow to 0.
TEST_F(TrimTest, IntersectionTrimsAndExtendsToTheCrossing)
{
    Draw(new CSegment_type(CVector(-10, 0, 0), CVector(10, 0, 0)));
    Draw(new CSegment_type(CVector(0, -10, 0), CVector(0, -2, 0)));
    // The horizontal kept on the right, the vertical (which stops short) extended up to it.
    Intersect(5, 0, 0, -6);
    ASSERT_EQ(Drawn<CSegment_type>().size(), 2u);
    EXPECT_TRUE(HasSegment(CVector(0, 0, 0), CVector(10, 0, 0)));
    EXPECT_TRUE(HasSegment(CVector(0, -10, 0), CVector(0, 0, 0)));
    // Two elements change, yet they share one step, so a single Undo restores both.
    EXPECT_EQ(geom->GetStepCount(), 1);
    EXPECT_EQ(TrimPosted(), std::vector<UINT>{30106});
    // One undo gives both back.
    geom->Undo();
    EXPECT_TRUE(HasSegment(CVector(-10, 0, 0), CVector(10, 0, 0)));
    EXPECT_TRUE(HasSegment(CVector(0, -10, 0), CVector(0, -2, 0)));
    EXPECT_EQ(Drawn<CSegment_type>().size(), 2u);
}

TEST_F(TrimTest, IntersectionOfParallelsChangesNothing)
{
    auto* a = Draw(new CSegment_type(CVector(-10, 0, 0), CVector(10, 0, 0)));
    auto* b = Draw(new CSegment_type(CVector(-10, 5, 0), CVector(10, 5, 0)));
    Intersect(3, 0, 3, 5);
    ASSERT_FALSE(UiTestMessageBoxTexts().empty());
    EXPECT_EQ(std::string(UiTestMessageBoxTexts().back()), "Pas d'intersection");
    // Comparing the pointers also proves that neither segment was replaced by an equal one.
    EXPECT_EQ(Drawn<CSegment_type>(), (std::vector<CSegment_type*>{a, b}));
    EXPECT_EQ(geom->GetStepCount(), 0);
}

TEST_F(TrimTest, IntersectionOpensAFullCircleAtTheCrossingNearestTheFirstPick)
{
    // Start and end at (0, -5) around the origin give a radius of 5, so the horizontal segment
    // crosses the circle at (-5, 0) and (5, 0).
    auto* circle = new CArc_type(CVector(0, -5, 0), CVector(0, -5, 0), 1, CVector(0, 0, 0));
    circle->SetFullCircle();
    Draw(circle);
    Draw(new CSegment_type(CVector(-10, 0, 0), CVector(10, 0, 0)));
    // First pick on the segment near (8, 0): the crossing (5, 0) serves both.
    Intersect(8, 0, 0, 5);
    auto segs = Drawn<CSegment_type>();
    ASSERT_EQ(segs.size(), 1u);
    EXPECT_TRUE(HasSegment(CVector(5, 0, 0), CVector(10, 0, 0)));
    auto arcs = Drawn<CArc_type>();
    ASSERT_EQ(arcs.size(), 1u);
    EXPECT_FALSE(arcs[0]->IsFullCircle());
    double x, y, z;
    arcs[0]->GetStartPoint(x, y, z);
    const double ds = CVector(x, y, z).Dist(CVector(5, 0, 0));
    arcs[0]->GetEndPoint(x, y, z);
    const double de = CVector(x, y, z).Dist(CVector(5, 0, 0));
    // Which end of the arc lies on the crossing depends on its direction, so the nearer of the two
    // is tested.
    EXPECT_LT(std::min(ds, de), 1e-6) << "an open arc ending at the crossing";
}

// Several breaks in one drawing; each part starts from what the one before left there.
TEST_F(TrimTest, BreakAtCrossingsEndsAndOnCircles)
{
    auto* h = Draw(new CSegment_type(CVector(-10, 0, 0), CVector(10, 0, 0)));
    auto* v = Draw(new CSegment_type(CVector(0, -10, 0), CVector(0, 10, 0)));
    Break(h, v, CVector(0, 0, 0));
    // Each segment is cut in two at the origin, and both cuts belong to the one undo step checked
    // below.
    EXPECT_EQ(Drawn<CSegment_type>().size(), 4u);
    for (const CVector& end : {CVector(-10, 0, 0), CVector(10, 0, 0), CVector(0, -10, 0), CVector(0, 10, 0)})
        EXPECT_TRUE(HasSegment(CVector(0, 0, 0), end));
    EXPECT_EQ(geom->GetStepCount(), 1);
    geom->Undo();
    EXPECT_EQ(Drawn<CSegment_type>().size(), 2u);
    EXPECT_TRUE(HasSegment(CVector(-10, 0, 0), CVector(10, 0, 0)));
    // At one segment's end: only the other is broken.
    auto* t = Draw(new CSegment_type(CVector(0, 0, 0), CVector(0, -5, 0)));
    // h is used again after the undo, which relies on Undo putting the same object back. t starts
    // at the break point, so it has nothing to cut off and stays whole.
    Break(h, t, CVector(0, 0, 0));
    EXPECT_TRUE(HasSegment(CVector(-10, 0, 0), CVector(0, 0, 0)));
    EXPECT_TRUE(HasSegment(CVector(0, 0, 0), CVector(10, 0, 0)));
    EXPECT_TRUE(HasSegment(CVector(0, 0, 0), CVector(0, -5, 0)));
    // A full circle gives two half circles.
    auto* circle = new CArc_type(CVector(20, 0, 0), CVector(20, 0, 0), 1, CVector(25, 0, 0));
    circle->SetFullCircle();
    Draw(circle);
    auto* crossing = Draw(new CSegment_type(CVector(30, -5, 0), CVector(30, 5, 0)));
    Break(circle, crossing, CVector(30, 0, 0));
    auto arcs = Drawn<CArc_type>();
    ASSERT_EQ(arcs.size(), 2u);
    for (CArc_type* a : arcs)
        EXPECT_NEAR(std::fabs(a->GetSweepAngle()), M_PI, 1e-6);
    // Away from an intersection: nothing, the command again.
    const size_t before = Drawn<CGraphicElem>().size();
    // The earlier breaks posted their restarts too; clearing the list leaves only the number
    // posted by the refused one.
    TrimPosted().clear();
    Break(h, nullptr, CVector(3, 0, 0));
    EXPECT_EQ(Drawn<CGraphicElem>().size(), before);
    EXPECT_EQ(TrimPosted(), std::vector<UINT>{30103});
}

// The command has two stages: SetLengthDone takes the element out of the drawing and installs
// SetLengthEndDone, which must put it back if no new length results.
TEST_F(TrimTest, SetLengthMovesTheNearerEndAndGivesTheElementBackWhereItWas)
{
    auto* s = Draw(new CSegment_type(CVector(0, 0, 0), CVector(10, 0, 0)));
    // On a segment of length 10, a pick at 2 gives the start and one at 8 the end. At 5 both are
    // equally far and the start wins.
    for (auto [at, anchor] : {std::pair{2.0, CVector(0, 0, 0)}, {5.0, CVector(0, 0, 0)}, {8.0, CVector(10, 0, 0)}}) {
        d->DeleteCurrentTool();
        frame->SetCommandCallback(&SetLengthDone);
        auto* pick = new CPickElem(d, 0xCAE2, 1, 1, nullptr);
        d->SetCurrentTool(pick);
        // The typed null chooses the constructor that takes an operation. With no operation given,
        // the element has to return to the drawing.
        pick->GetPicked().AddTail(new ElPick(s, static_cast<COneUsinage*>(nullptr), at, 0, 0));
        ASSERT_EQ(pick->CheckComplete(), 1);
        EXPECT_LT(LastPickedPoint().Dist(anchor), 1e-9) << at;
        EXPECT_TRUE(Drawn<CSegment_type>().empty()) << "out of the drawing while the limit is chosen";
        EXPECT_EQ(frame->GetCommandCallback(), &SetLengthEndDone);
        // Another command takes over: the element comes back unchanged.
        d->DeleteCurrentTool();
        // With the tool gone the second stage returns false and only gives the element back. The
        // next turn picks s again, so that same object must return.
        EXPECT_FALSE(SetLengthEndDone(0));
        ASSERT_EQ(Drawn<CSegment_type>().size(), 1u);
        EXPECT_TRUE(HasSegment(CVector(0, 0, 0), CVector(10, 0, 0)));
    }
    // An element of another plain item goes back to that item, not to the drawing.
    auto* other = new CSegment_type(CVector(0, 5, 0), CVector(10, 5, 0));
    CTestOperation* item = Contour({other}, 5, 0);
    d->DeleteCurrentTool();
    frame->SetCommandCallback(&SetLengthDone);
    auto* pick = new CPickElem(d, 0xCAE2, 1, 1, nullptr);
    d->SetCurrentTool(pick);
    pick->GetPicked().AddTail(new ElPick(other, item, 9, 5, 0));
    ASSERT_EQ(pick->CheckComplete(), 1);
    EXPECT_FALSE(item->geometry->Find(other));
    // Completed without a candidate (no length object yet): back unchanged, the command again.
    ASSERT_EQ(SetLengthEndDone(0), true);
    UiTestProcessEvents();
    EXPECT_TRUE(item->geometry->Find(other));
    // The drawing is checked as well, since an element put in both lists would pass the line
    // above.
    EXPECT_FALSE(pool->geometry->Find(other));
    EXPECT_EQ(TrimPosted().back(), 30108u);
}
