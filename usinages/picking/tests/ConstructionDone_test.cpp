// The drawing commands' completions, reached by real picks clicked in the view: the elements
// they add to the geometry pool, their undo steps and the commands they post again.
#include "PickFixture.h"

#include <cmath>

#include "frame/FrameCommands.h"
#include "geometry/Arc_type.h"
#include "geometry/ElPick.h"
#include "geometry/Point_type.h"
#include "geometry/Segment_type.h"
#include "geometry/Spline_type.h"
#include "picking/ConstructionDone.h"
#include "picking/PickElem.h"
#include "picking/PickPoint.h"



namespace {

std::vector<UINT>& Posted()
{
    static std::vector<UINT> ids;
    return ids;
}

class ConstructionTest : public pickfix::PickViewTest {
protected:
    void SetUp() override
    {
        PickViewTest::SetUp();
        Posted().clear();
        for (UINT id : {30129u, 30099u, 30133u, 30152u, 30115u, 30150u, 30118u, 30149u, 30148u, 30114u})
            FrameCommands_Register(id, id, [](UINT id) { Posted().push_back(id); });
        d->m_CurrentAttributes.Set(5, -1, -1, nullptr);
        PointPickShared().arcSide = 1;
        SegmentChainRecord().GetPickPoint().SetKind(0);
        geom = dynamic_cast<CGeom_pool*>(pool);
        ASSERT_NE(geom, nullptr);
    }
    void TearDown() override
    {
        for (UINT id : {30129u, 30099u, 30133u, 30152u, 30115u, 30150u, 30118u, 30149u, 30148u, 30114u})
            FrameCommands_Unregister(id, id);
        PickViewTest::TearDown();
    }
    // A point pick of the command's starter (flags 0xCEFF) with its routine.
    CPickPoint* StartPoints(CommandCallback routine, UINT minCount, UINT maxCount)
    {
        d->DeleteCurrentTool();
        frame->SetCommandCallback(routine);
        auto* pick = new CPickPoint(d, 0xCEFF, minCount, maxCount, nullptr, nullptr);
        d->SetCurrentTool(pick);
        return pick;
    }
    CPickElem* StartElements(CommandCallback routine, DWORD flags, UINT count)
    {
        d->DeleteCurrentTool();
        frame->SetCommandCallback(routine);
        auto* pick = new CPickElem(d, flags, count, count, nullptr);
        d->SetCurrentTool(pick);
        return pick;
    }
    // The cursor moved onto the point, then a click there.
    void PickAt(double x, double y)
    {
        Mouse(WM_MOUSEMOVE, Px(x, y));
        Click(x, y);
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
    void Flush() { UiTestProcessEvents(); }

    CGeom_pool* geom = nullptr;
};

}  // namespace

TEST_F(ConstructionTest, SegmentFromTwoFreeClicksWithItsUndoStepAndRestart)
{
    // The starter of 30099 marks the chain as going on.
    SegmentChainRecord().GetPickPoint().SetKind(7);
    StartPoints(&SegmentDone, 2, 2);
    PickAt(0, 0);
    PickAt(10, 0);
    Flush();
    const auto segments = Drawn<CSegment_type>();
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_LT(segments[0]->GetStart().Dist(CVector(0, 0, 0)), 1e-6);
    EXPECT_LT(segments[0]->GetEnd().Dist(CVector(10, 0, 0)), 1e-6);
    EXPECT_EQ(segments[0]->GetAttributes().GetColor(), 5) << "the current attributes";
    EXPECT_EQ(geom->GetStepCount(), 1);
    EXPECT_EQ(d->GetCurrentTool(), nullptr);
    EXPECT_TRUE(d->IsModified());
    // The chain goes on from the segment's end.
    EXPECT_EQ(Posted(), std::vector<UINT>{30133});
    EXPECT_EQ(SegmentChainRecord().GetPickPoint().GetKind(), 7);
    EXPECT_LT(SegmentChainRecord().GetPickPoint().GetPosition().Dist(CVector(10, 0, 0)), 1e-6);
    EXPECT_NEAR(std::fmod(PointPickShared().segmentEndAngle, 2 * M_PI), 0, 1e-9);
    // A chain that has ended restarts the plain command; each segment undoes alone.
    SegmentChainRecord().GetPickPoint().SetKind(0);
    StartPoints(&SegmentDone, 2, 2);
    PickAt(0, 10);
    PickAt(5, 10);
    Flush();
    EXPECT_EQ(Posted().back(), 30099u);
    EXPECT_EQ(Drawn<CSegment_type>().size(), 2u);
    geom->Undo();
    EXPECT_EQ(Drawn<CSegment_type>().size(), 1u);
    geom->Undo();
    EXPECT_TRUE(Drawn<CSegment_type>().empty());
}

TEST_F(ConstructionTest, PointSplineAndTooFewPicks)
{
    StartPoints(&PointsDone, 1, 1);
    PickAt(3, 4);
    Flush();
    auto points = Drawn<CPoint_type>();
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0]->GetKind(), POINT_MOVED);
    EXPECT_LT(points[0]->GetPosition().Dist(CVector(3, 4, 0)), 1e-6);
    EXPECT_EQ(Posted(), std::vector<UINT>{30129});
    // A spline validated after two points: nothing built, no restart.
    Posted().clear();
    CPickPoint* pick = StartPoints(&SplineByPointsDone, 1, 0xFFFFFFFF);
    PickAt(0, 0);
    PickAt(5, 5);
    pick->CheckComplete();
    Flush();
    EXPECT_TRUE(Drawn<CSpline_type>().empty());
    EXPECT_TRUE(Posted().empty());
    EXPECT_EQ(d->GetCurrentTool(), nullptr);
    // Three points: a spline through them.
    pick = StartPoints(&SplineByPointsDone, 1, 0xFFFFFFFF);
    for (auto [x, y] : {std::pair{0.0, 0.0}, {5.0, 5.0}, {10.0, 0.0}})
        PickAt(x, y);
    pick->CheckComplete();
    Flush();
    auto splines = Drawn<CSpline_type>();
    ASSERT_EQ(splines.size(), 1u);
    for (const CVector& p : {CVector(0, 0, 0), CVector(5, 5, 0), CVector(10, 0, 0)}) {
        CVector near;
        splines[0]->NearestPoint(&p, &near);
        EXPECT_LT(near.Dist(p), 1e-4) << p.x << " " << p.y;
    }
    EXPECT_EQ(Posted(), std::vector<UINT>{30114});
}

TEST_F(ConstructionTest, ComplementaryArcOnAnArcAndOnASegment)
{
    auto* arc = Draw(new CArc_type(CVector(5, 0, 0), CVector(0, 5, 0), 1, CVector(0, 0, 0)));
    auto* seg = Draw(new CSegment_type(CVector(-10, -10, 0), CVector(10, -10, 0)));
    StartElements(&ComplementaryArcDone, 0x3182, 1);
    Click(5 * std::cos(M_PI / 4), 5 * std::sin(M_PI / 4));
    Flush();
    auto arcs = Drawn<CArc_type>();
    ASSERT_EQ(arcs.size(), 2u) << "the picked arc stays";
    CArc_type* added = arcs[0] == arc ? arcs[1] : arcs[0];
    EXPECT_NEAR(std::fabs(added->GetSweepAngle()), 1.5 * M_PI, 1e-6);
    EXPECT_NEAR(std::fabs(arc->GetSweepAngle()), 0.5 * M_PI, 1e-9);
    EXPECT_EQ(geom->GetStepCount(), 1);
    EXPECT_EQ(Posted(), std::vector<UINT>{30118});
    // On a segment: the message, nothing added, the command again.
    StartElements(&ComplementaryArcDone, 0xFFFF, 1);
    Click(0, -10);
    Flush();
    ASSERT_FALSE(UiTestMessageBoxTexts().empty());
    EXPECT_EQ(std::string(UiTestMessageBoxTexts().back()), "Impossible de creer l'arc");
    EXPECT_EQ(Drawn<CArc_type>().size(), 2u);
    EXPECT_EQ(Posted().back(), 30118u);
    (void)seg;
}

TEST_F(ConstructionTest, CircleByCentreKeepsItsPickForTheRestart)
{
    CPickPoint* pick = StartPoints(&CircleCentrePointDone, 2, 2);
    PickAt(0, 0);
    PickAt(5, 0);
    EXPECT_EQ(d->GetCurrentTool(), pick) << "the restarted command replaces it";
    Flush();
    auto arcs = Drawn<CArc_type>();
    ASSERT_EQ(arcs.size(), 1u);
    EXPECT_TRUE(arcs[0]->IsFullCircle());
    EXPECT_NEAR(std::fabs(arcs[0]->GetRadius()), 5, 1e-6);
    double cx, cy, cz;
    ASSERT_TRUE(arcs[0]->GetCenter(cx, cy, cz));
    EXPECT_LT(CVector(cx, cy, cz).Dist(CVector(0, 0, 0)), 1e-6);
    EXPECT_EQ(Posted(), std::vector<UINT>{30148});
}

TEST_F(ConstructionTest, ThreePointArcAsThePreviewShowedIt)
{
    auto run = [&]() {
        StartPoints(&Arc3PointsDone, 3, 3);
        PickAt(-5, 0);
        PickAt(5, 0);
        PickAt(0, 5);
        Flush();
        auto arcs = Drawn<CArc_type>();
        return arcs.empty() ? nullptr : arcs.back();
    };
    // With the side sign at +1 the complement of the arc through the three points.
    CArc_type* a = run();
    ASSERT_NE(a, nullptr);
    EXPECT_NEAR(std::fabs(a->GetRadius()), 5, 1e-4);
    const CVector top(0, 5, 0), bottom(0, -5, 0);
    const bool hasTop = a->IsPointOnXY(&top, 1, 1e-3) != 0;
    const bool hasBottom = a->IsPointOnXY(&bottom, 1, 1e-3) != 0;
    EXPECT_NE(hasTop, hasBottom);
    // After a flip of the side: the other one.
    PointPickShared().arcSide = -1;
    CArc_type* b = run();
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b->IsPointOnXY(&top, 1, 1e-3) != 0, hasTop);
    EXPECT_EQ(geom->GetStepCount(), 2);
    EXPECT_EQ(Posted(), (std::vector<UINT>{30115, 30115}));
}

TEST_F(ConstructionTest, BisectorOfCrossingAndOfParallelSegments)
{
    // Two segments crossing at (0, 0) at right angles, picked on their positive halves.
    Draw(new CSegment_type(CVector(-10, 0, 0), CVector(10, 0, 0)));
    Draw(new CSegment_type(CVector(0, -10, 0), CVector(0, 10, 0)));
    StartElements(&BisectorDone, 0x0047, 2);
    Click(6, 0);
    Click(0, 6);
    Flush();
    auto* step2 = dynamic_cast<CPickPoint*>(d->GetCurrentTool());
    ASSERT_NE(step2, nullptr) << "the second step picks the end point";
    EXPECT_EQ(frame->GetCommandCallback(), &BisectorEndDone);
    ASSERT_EQ(step2->GetPicked().GetCount(), 1);
    EXPECT_LT(step2->GetPicked().GetHead()->GetPickPoint().GetPosition().Dist(CVector(0, 0, 0)), 1e-6);
    // The line of the angle that holds both picks (the directions point out of the elements'
    // starts, so the angle may read the line's other way).
    EXPECT_NEAR(std::fmod(step2->m_Double, 180), 45, 1e-6) << step2->m_Double;
    EXPECT_EQ(step2->m_Object, &BisectorAngle());
    // The end point projected onto the bisector.
    PickAt(8, 4);
    Flush();
    auto segs = Drawn<CSegment_type>();
    ASSERT_EQ(segs.size(), 3u);
    EXPECT_LT(segs[2]->GetStart().Dist(CVector(0, 0, 0)), 1e-6);
    EXPECT_LT(segs[2]->GetEnd().Dist(CVector(6, 6, 0)), 1e-3);
    EXPECT_EQ(Posted().back(), 30152u);
}

TEST_F(ConstructionTest, BisectorAngleIsFoldedAndEndsOnAPickedLine)
{
    auto* line = Draw(new CSegment_type(CVector(5, -20, 0), CVector(5, 20, 0)));
    auto run = [&](double angle, CGraphicElem* on) {
        StartPoints(&BisectorEndDone, 2, 2);
        auto* pick = dynamic_cast<CPickPoint*>(d->GetCurrentTool());
        pick->m_Double = angle;
        pick->GetPicked().AddTail(new ElPick(nullptr, static_cast<COneUsinage*>(nullptr), 0, 0, 0));
        pick->GetPicked().AddTail(new ElPick(on, static_cast<COneUsinage*>(nullptr), 5, 3, 0));
        EXPECT_EQ(pick->CheckComplete(), 1);
        Flush();
        return Drawn<CSegment_type>().back();
    };
    // 725 degrees works as 5: the end on the picked line, exactly.
    CSegment_type* s = run(725, line);
    EXPECT_NEAR(s->GetEnd().x, 5, 1e-12);
    EXPECT_NEAR(s->GetEnd().y, 5 * std::tan(5 * M_PI / 180), 1e-9);
    // -90 works as 270: vertical, parallel to the line, so it ends at the perpendicular's foot.
    s = run(-90, line);
    EXPECT_NEAR(s->GetEnd().x, 0, 1e-9);
    EXPECT_NEAR(s->GetEnd().y, 3, 1e-9);
    // A free end point: the foot of the perpendicular.
    s = run(45, nullptr);
    EXPECT_LT(s->GetEnd().Dist(CVector(4, 4, 0)), 1e-9);
}

TEST_F(ConstructionTest, BisectorOfParallelSegmentsRunsMidway)
{
    Draw(new CSegment_type(CVector(-10, 0, 0), CVector(10, 0, 0)));
    Draw(new CSegment_type(CVector(-10, 6, 0), CVector(10, 6, 0)));
    StartElements(&BisectorDone, 0x0047, 2);
    Click(-4, 0);
    Click(2, 6);
    Flush();
    auto* step2 = dynamic_cast<CPickPoint*>(d->GetCurrentTool());
    ASSERT_NE(step2, nullptr);
    // Midway at the second pick, in the first segment's direction.
    EXPECT_LT(step2->GetPicked().GetHead()->GetPickPoint().GetPosition().Dist(CVector(2, 3, 0)), 1e-6);
    EXPECT_NEAR(std::fmod(step2->m_Double, 180), 0, 1e-6) << step2->m_Double;
}
