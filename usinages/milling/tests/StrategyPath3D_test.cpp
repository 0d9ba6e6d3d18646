// The three-dimensional path strategies through the dispatcher on a real operation.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/msgbox.h"
#include "geometry/Arc_type.h"
#include "geometry/Goto_type.h"
#include "geometry/Polyline_type.h"
#include "geometry/Referentiel.h"
#include "geometry/Spline_type.h"
#include "milling/PassLeads.h"
#include "milling/StrategyPath3D.h"
#include "SpatialTestUtil.h"

using namespace milling_fixture;
using namespace path_test;
using namespace spatial_test;

namespace {

// Each test fills op->geometry, sets fields of the cycle, calls Compute and then reads op->path,
// so the geometry and the settings must be in place before the call. googletest builds a new
// fixture for each test, so nothing set in one reaches the next. Some tests call Compute twice on
// one fixture and expect the second path to replace the first: points left from a run on the chain
// would fail the 5.0 distance check of the contouring test.
struct Path3DTest : ::testing::Test, StrategyRun {
    // A result of 1 does not mean that something was cut: the test with an offset that consumes
    // the chain expects 1 together with an empty path.
    BYTE Compute(int strategy) { return RunStrategy(strategy, 0.0, 0.0); }
};

bool HasKind(const std::vector<int>& v, int k)
{
    return std::find(v.begin(), v.end(), k) != v.end();
}

// The vertical segments of the path.
std::vector<CGeometrie*> VerticalSegs(const CGraphicElemList& path)
{
    // Rises are kept as well as descents, in path order, so callers take the first entry as the
    // plunge. The height test drops segments of no length, which do not move in plan either. The
    // pointers are the path's own elements, so a new list is needed after each Compute.
    std::vector<CGeometrie*> v;
    for (CGeometrie* g : ContourElems(path))
        if (g->GetType() == 2 && !MovesInPlan(g) && std::fabs(Elem_StartPoint(*g).z - Elem_EndPoint(*g).z) > 1e-6)
            v.push_back(g);
    return v;
}

}  // namespace

TEST_F(Path3DTest, AFlatSplineIsFollowedAlongItsArcsAndSegments)
{
    // All five points share z = 1, which keeps the curve in a horizontal plane where arcs can
    // replace it; the next test varies z and expects segments alone.
    const CVector pts[] = {CVector(0, 0, 1), CVector(10, 6, 1), CVector(20, -4, 1), CVector(30, 3, 1),
                           CVector(40, 0, 1)};
    CSpline_type* spline = new CSpline_type(pts, 5);
    op->geometry->AddTail(spline);
    ASSERT_EQ(Compute(13), 1);
    const std::vector<CGeometrie*> cuts = AcrossElems(*op->path);
    ASSERT_FALSE(cuts.empty());
    int arcs = 0;
    for (CGeometrie* g : cuts) {
        EXPECT_TRUE(g->GetType() == 2 || g->GetType() == 3);
        arcs += g->GetType() == 3 ? 1 : 0;
    }
    // The type check above would also pass for a path of segments alone, so at least one arc is
    // required here.
    EXPECT_GT(arcs, 0);
    // Every point of the path lies on the spline within the tolerance of the approximation;
    // the spline is sampled densely on its own.
    std::vector<CVector> dense;
    // 4001 samples over a curve a little longer than its 48.4 mm of chords lie about 0.012 mm
    // apart on average. The distance is measured to a sample and not to the curve itself, hence
    // the extra 0.002 on the 0.008 tolerance.
    for (int i = 0; i <= 4000; ++i) {
        CVector q(0, 0, 0);
        spline->GetPointAt(i / 4000.0, &q);
        dense.push_back(q);
    }
    for (const CVector& p : AlongPoints(cuts)) {
        double best = 1e300;
        for (const CVector& q : dense)
            best = std::min(best, p.Dist(q));
        EXPECT_LT(best, 0.008 + 0.002) << Point(p);
    }
    // The distance loop would accept a path that covers part of the spline or runs backwards.
    // Pinning both ends, first point to last, rules that out.
    EXPECT_LT(Elem_StartPoint(*cuts.front()).Dist(pts[0]), 1e-6);
    EXPECT_LT(Elem_EndPoint(*cuts.back()).Dist(pts[4]), 1e-6);
}

TEST_F(Path3DTest, ASplineOutOfThePlaneIsFollowedPointByPoint)
{
    const CVector pts[] = {CVector(0, 0, 0), CVector(10, 6, 2), CVector(20, -4, 5), CVector(30, 3, 1),
                           CVector(40, 0, 3)};
    CSpline_type* spline = new CSpline_type(pts, 5);
    op->geometry->AddTail(spline);
    ASSERT_EQ(Compute(13), 1);
    const CPolyline_type* poly = spline->GetPolyline();
    ASSERT_NE(poly, nullptr);
    std::vector<CVector> corners;
    // Each point is compared with the last one kept, not with its predecessor in the polyline, so
    // a run of close points collapses into one corner and no segment shorter than GEOM_TOL is
    // expected.
    for (UINT i = 0; i < poly->GetCount(); ++i)
        if (corners.empty() || corners.back().Dist(poly->GetPoint(i)) >= GEOM_TOL)
            corners.push_back(poly->GetPoint(i));
    const std::vector<CGeometrie*> cuts = AcrossElems(*op->path);
    // n corners make n - 1 segments. The assertion must stop the test on a mismatch, because the
    // loop below reads corners[i + 1].
    ASSERT_EQ(cuts.size() + 1, corners.size());
    for (size_t i = 0; i < cuts.size(); ++i) {
        EXPECT_EQ(cuts[i]->GetType(), 2);
        EXPECT_LT(Elem_StartPoint(*cuts[i]).Dist(corners[i]), 1e-9);
        EXPECT_LT(Elem_EndPoint(*cuts[i]).Dist(corners[i + 1]), 1e-9);
    }
}

TEST_F(Path3DTest, ContouringOffsetsByTheToolRadiusEvenWithoutAnOffset)
{
    const std::vector<CVector> square = SquarePoints(0, 0, 40, true);
    AddPolygon(*op->geometry, square, true);
    cycle->side_offset.SetValue(0.0);
    ASSERT_EQ(Compute(13), 1);
    for (const CVector& p : AlongPoints(AcrossElems(*op->path)))
        EXPECT_LT(PolygonPlanDistance(square, true, p).first, 1e-6);
    // Same square and same zero offset as before; the change of strategy alone moves the path from
    // 0 to 5.0 away, the tool radius.
    ASSERT_EQ(Compute(14), 1);
    const std::vector<CVector> samples = AlongPoints(AcrossElems(*op->path));
    // Without this an empty path would pass, since the loop below would check nothing.
    ASSERT_FALSE(samples.empty());
    // The distance has to hold at the corners too: on an outside offset, a mitred corner would
    // reach 5 * sqrt(2) = 7.07 and fail, while an arc round the corner stays at 5.
    for (const CVector& p : samples)
        EXPECT_NEAR(PolygonPlanDistance(square, true, p).first, 5.0, 5e-4) << Point(p);
}

TEST_F(Path3DTest, ContouringASlopingChainKeepsItsDistanceAndItsHeight)
{
    // The heights rise from 0 to 4 and come back to 0 over the closing side, so no side is level.
    std::vector<CVector> chain = {CVector(0, 0, 0), CVector(40, 0, 2), CVector(40, 30, 4),
                                  CVector(0, 30, 2)};
    AddPolygon(*op->geometry, chain, true);
    // The expected 5.5 is this 0.5 added to the tool radius of 5.
    cycle->side_offset.SetValue(0.5);
    ASSERT_EQ(Compute(14), 1);
    const std::vector<CGeometrie*> cuts = AcrossElems(*op->path);
    ASSERT_FALSE(cuts.empty());
    for (const CVector& p : AlongPoints(cuts)) {
        // The pair holds the plan distance to the chain and the chain's height at that place. A
        // path point beside the middle of the first side, at x = 20, must therefore have z = 1,
        // halfway between 0 and 2.
        const auto [d, z] = PolygonPlanDistance(chain, true, p);
        EXPECT_NEAR(d, 5.5, 5e-4) << Point(p);
        EXPECT_NEAR(p.z, z, 1e-3) << Point(p);
    }
    EXPECT_EQ(PathGaps(*op->path), 0);
}

TEST_F(Path3DTest, TwoLevelsOneWayAreLinkedAndBothWaysStepDown)
{
    AddPolygon(*op->geometry, {CVector(0, 0, 0), CVector(40, 0, 0)}, false);
    cycle->z_pass_number = 2;
    // Two passes 3.0 apart over a chain at z = 0 give the levels 3.0 and 0.0, the highest first.
    cycle->z_prof_pass.SetValue(3.0);
    for (int sens : {1, 2}) {
        SCOPED_TRACE(sens);
        cycle->sens = sens;
        ASSERT_EQ(Compute(13), 1);
        ASSERT_EQ(context->zLevels.size(), 2u);
        EXPECT_DOUBLE_EQ(context->zLevels[0], 3.0);
        EXPECT_DOUBLE_EQ(context->zLevels[1], 0.0);
        // The cuts at the two levels.
        std::vector<CGeometrie*> upper, lower;
        // Both ends must lie on the same level, so a link that crosses at another height, or an
        // element that changes level, falls in neither list.
        for (CGeometrie* g : AcrossElems(*op->path)) {
            const double z = Elem_StartPoint(*g).z;
            if (std::fabs(z - 3.0) < 1e-9 && std::fabs(Elem_EndPoint(*g).z - 3.0) < 1e-9)
                upper.push_back(g);
            else if (std::fabs(z) < 1e-9 && std::fabs(Elem_EndPoint(*g).z) < 1e-9)
                lower.push_back(g);
        }
        // Exactly one cut on each level is required before upper[0] and lower[0] are used below.
        ASSERT_EQ(upper.size(), 1u) << Describe(*op->path);
        ASSERT_EQ(lower.size(), 1u);
        EXPECT_EQ(PathGaps(*op->path), 0);
        const CVector end1 = Elem_EndPoint(*upper[0]);
        const CVector start2 = Elem_StartPoint(*lower[0]);
        // Between the two passes.
        std::vector<CGeometrie*> between;
        bool in = false;
        // The cuts are recognised by address, which works because both lists point to the elements
        // of the same path. Collection starts after the upper cut and stops at the lower one.
        for (CGeometrie* g : ContourElems(*op->path)) {
            if (g == upper[0]) {
                in = true;
                continue;
            }
            if (g == lower[0])
                break;
            if (in)
                between.push_back(g);
        }
        if (sens == 1) {
            // Cutting one way, each pass begins at the same end, so the tool must go back over the
            // whole 40 mm. The distance is taken in plan because the two points also differ by 3
            // in z.
            EXPECT_NEAR(end1.DistXY(start2), 40.0, 1e-9);
            EXPECT_GE(between.size(), 2u);  // a link: up, across and down
        } else {
            // Cutting both ways, the second pass starts right under the end of the first, so a
            // single vertical segment of 3 mm joins them.
            EXPECT_LT(end1.DistXY(start2), 1e-9);
            ASSERT_EQ(between.size(), 1u);
            EXPECT_EQ(between[0]->GetType(), 2);
            EXPECT_LT(Elem_StartPoint(*between[0]).Dist(end1), 1e-9);
            EXPECT_LT(Elem_EndPoint(*between[0]).Dist(start2), 1e-9);
            // The second pass runs backwards.
            EXPECT_LT(Elem_EndPoint(*lower[0]).Dist(Elem_StartPoint(*upper[0]) - CVector(0, 0, 3)), 1e-9);
        }
    }
}

TEST_F(Path3DTest, AnApproachHeightOfZeroWritesNoPlunge)
{
    AddPolygon(*op->geometry, {CVector(0, 0, 0), CVector(40, 0, 0)}, false);
    cycle->plunge_z = 2;
    ASSERT_EQ(Compute(13), 1);
    std::vector<CGeometrie*> all = ContourElems(*op->path);
    ASSERT_GE(all.size(), 2u);
    EXPECT_FALSE(MovesInPlan(all[0]));
    // The product is near zero when either distance is, so the plunge may start above either end
    // of the chain. A start at (0, 0, 0) instead of height 2 would give about 40.05 * 2 = 80 and
    // fail.
    EXPECT_LT(Elem_StartPoint(*all[0]).Dist(CVector(40, 0, 2)) * Elem_StartPoint(*all[0]).Dist(CVector(0, 0, 2)), 1e-9);
    cycle->plunge_z = 0;
    ASSERT_EQ(Compute(13), 1);
    all = ContourElems(*op->path);
    ASSERT_FALSE(all.empty());
    // With no height to descend, the first element is already a move in plan.
    EXPECT_TRUE(MovesInPlan(all[0]));
}

TEST_F(Path3DTest, AFrameGivesItsRecordsAndNoFrameNone)
{
    AddPolygon(*op->geometry, {CVector(0, 0, 0), CVector(40, 0, 0)}, false);
    ASSERT_EQ(Compute(13), 1);
    std::vector<int> kinds = RecordKinds(*op->path);
    EXPECT_FALSE(HasKind(kinds, TECH_MOVES_FRAME));
    EXPECT_FALSE(HasKind(kinds, TECH_FRAME_CLOSE));
    ASSERT_FALSE(kinds.empty());
    EXPECT_EQ(kinds.back(), TECH_SPINDLE_STOP);
    // The frame lives on the test's stack and the operation only receives its address, so the
    // pointer is set back to null as soon as the records are read, before an assertion can leave
    // the test.
    CReferentiel frame;
    op->attributes.SetReferential(&frame);
    ASSERT_EQ(Compute(13), 1);
    kinds = RecordKinds(*op->path);
    op->attributes.SetReferential(nullptr);
    // The size is unsigned: with fewer than three records, size() - 3 would wrap round to a huge
    // index.
    ASSERT_GE(kinds.size(), 3u);
    EXPECT_EQ(kinds[kinds.size() - 3], TECH_MOVES_FRAME);
    EXPECT_EQ(kinds[kinds.size() - 2], TECH_FRAME_CLOSE);
    EXPECT_EQ(kinds.back(), TECH_SPINDLE_STOP);
    // The path ends lifted to the safe height.
    CGoto_type* lift = nullptr;
    // The loop runs to the end and overwrites the pointer each time, so it keeps the last move of
    // type 7 in the path.
    for (POSITION pos = op->path->GetHeadPosition(); pos;) {
        CGraphicElem* e = op->path->GetNext(pos);
        if (e->GetType() == 7)
            lift = static_cast<CGoto_type*>(e);
    }
    ASSERT_NE(lift, nullptr);
    EXPECT_EQ(lift->GetMoveType(), 6);
    EXPECT_DOUBLE_EQ(lift->GetProgrammed().z, 2.0);
}

TEST_F(Path3DTest, AnAutomaticPlungeOnTheChainOrOnItsOffset)
{
    // The square starts in the middle of its lower side.
    const std::vector<CVector> square = {CVector(20, 0, 0), CVector(40, 0, 0), CVector(40, 30, 0),
                                         CVector(0, 30, 0), CVector(0, 0, 0)};
    AddPolygon(*op->geometry, square, true);
    // In this position mode plunge_x acts as a distance from the chain: 0 puts the plunge on the
    // pass start itself, 5 puts it on an offset of the chain.
    cycle->plunge_position = 1;
    cycle->plunge_x = 0;
    ASSERT_EQ(Compute(13), 1);
    std::vector<CGeometrie*> down = VerticalSegs(*op->path);
    ASSERT_FALSE(down.empty());
    EXPECT_LT(Elem_EndPoint(*down[0]).Dist(CVector(20, 0, 0)), 1e-9);
    cycle->plunge_x = 5;
    ASSERT_EQ(Compute(13), 1);
    down = VerticalSegs(*op->path);
    ASSERT_FALSE(down.empty());
    // On the 5 mm offset (outside, to the right of the counter-clockwise travel), nearest to
    // the pass start.
    EXPECT_LT(Elem_EndPoint(*down[0]).DistXY(CVector(20, -5, 0)), 1e-6);
}

TEST_F(Path3DTest, APerpendicularPlungeBesideTheFirstSegment)
{
    // The tool turns (sens 1) and the cycle cuts one way (sens 0): s = +1 and the chain is
    // run backwards, along +X from (0, 0).
    ASSERT_NE(Tool().cut_conditions.sens, 0);
    // Drawn from x = 40 to 0 but cut from 0 to 40. With s = +1 the point lies to the left of the
    // travel, so 3 mm beside (0, 0) is (0, 3) and not (0, -3).
    AddPolygon(*op->geometry, {CVector(40, 0, 0), CVector(0, 0, 0)}, false);
    cycle->sens = 0;
    cycle->plunge_position = 2;
    cycle->plunge_x = 3;
    cycle->entry_shift_distance = 0;
    ASSERT_EQ(Compute(13), 1);
    // The position is checked twice, as stored in the context and as the foot of the first
    // vertical segment really written to the path.
    EXPECT_LT(context->approachPoint.DistXY(CVector(0, 3, 0)), 1e-9);
    const std::vector<CGeometrie*> down = VerticalSegs(*op->path);
    ASSERT_FALSE(down.empty());
    EXPECT_LT(Elem_EndPoint(*down[0]).DistXY(CVector(0, 3, 0)), 1e-9);
}

TEST_F(Path3DTest, ThePerpendicularPositionOnBothSidesAndPastTheEnds)
{
    OwnedTree chain;
    // The tangents are +X, then +Y, so the left side is +Y, then -X. Beside the start, 3 to the
    // left is (0, 3). The retract goes 2 past (10, 10) and 3 to the left, giving (7, 12). A shift
    // of -10 moves the start forward to (10, 0), where the second tangent gives (7, 0); the first
    // would have given (10, 3).
    chain.AddTail(new CSegment_type(CVector(0, 0, 0), CVector(10, 0, 0)));
    chain.AddTail(new CSegment_type(CVector(10, 0, 0), CVector(10, 10, 0)));
    EXPECT_LT(Path_Perpendicular_Position(chain, true, 0, 3, 1, false).Dist(CVector(0, 3, 0)), 1e-9);
    // This call and the two after it each reverse one thing, the side, the sign of the distance or
    // the last flag, and each must mirror the point to (0, -3).
    EXPECT_LT(Path_Perpendicular_Position(chain, true, 0, 3, -1, false).Dist(CVector(0, -3, 0)), 1e-9);
    EXPECT_LT(Path_Perpendicular_Position(chain, true, 0, -3, 1, false).Dist(CVector(0, -3, 0)), 1e-9);
    EXPECT_LT(Path_Perpendicular_Position(chain, true, 0, 3, 1, true).Dist(CVector(0, -3, 0)), 1e-9);
    // The shift before the start along the element's line.
    EXPECT_LT(Path_Perpendicular_Position(chain, true, 2, 3, 1, false).Dist(CVector(-2, 3, 0)), 1e-9);
    // The retract beside the last element, past its end.
    EXPECT_LT(Path_Perpendicular_Position(chain, false, 2, 3, 1, false).Dist(CVector(7, 12, 0)), 1e-9);
    // A shift that brings the point onto the far end takes the neighbour's tangent.
    EXPECT_LT(Path_Perpendicular_Position(chain, true, -10, 3, 1, false).Dist(CVector(7, 0, 0)), 1e-9);
    // A spline is lengthened by the shift.
    OwnedTree curve;
    const CVector pts[] = {CVector(0, 0, 0), CVector(5, 1, 0), CVector(10, 0, 0)};
    curve.AddTail(new CSpline_type(pts, 3));
    CVector dir(0, 0, 0);
    static_cast<CGeometrie*>(curve.GetHead())->GetStartDirection(dir.x, dir.y, dir.z);
    // The side distance is 0, so whatever displacement is measured comes from the shift of 2
    // alone.
    const CVector p = Path_Perpendicular_Position(curve, true, 2, 0, 1, false);
    // Stretched by a share of its parameter range: about the shift along the curve.
    EXPECT_NEAR(p.Dist(CVector(0, 0, 0)), 2.0, 0.25);
    // The distance check cannot tell one direction from the other; the dot product with the start
    // direction also fixes the sign.
    EXPECT_GT(p.x * dir.x + p.y * dir.y + p.z * dir.z, 1.9);
}

TEST_F(Path3DTest, EmptyGuidesShowTheirMessagesAndChangeThePositions)
{
    AddPolygon(*op->geometry, SquarePoints(0, 0, 30, true), true);
    std::vector<std::string> shown;
    // The handler answers IDOK itself and records the text. It captures a local vector by
    // reference, so the previous handler is put back once Compute has returned.
    MessageBoxHandler old = SetMessageBoxHandler([&](const MessageBoxRequest& r) {
        shown.push_back(r.text.GetString());
        return IDOK;
    });
    cycle->plunge_position = 1;
    // An inward offset of a 30 mm square vanishes beyond 15 mm, so both 20 here and 25 for the
    // retract leave no guide.
    cycle->plunge_x = -20;  // no room inside a 30 mm square
    cycle->retract_position = 1;
    cycle->retract_x = -25;
    ASSERT_EQ(Compute(13), 1);
    SetMessageBoxHandler(old);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], "Distance d'approche Trop Grande !");
    EXPECT_EQ(shown[1], "Distance de retraction Trop Grande !");
    // Compute writes the fallback into the cycle itself: both positions go from 1 to 2 and stay so
    // for a later run, and the chain is still cut.
    EXPECT_EQ(cycle->plunge_position, 2);
    EXPECT_EQ(cycle->retract_position, 2);
    EXPECT_FALSE(AcrossElems(*op->path).empty());
}

TEST_F(Path3DTest, AnOffsetThatConsumesTheChainWritesNothing)
{
    AddPolygon(*op->geometry, SquarePoints(0, 0, 8, true), true);
    // An 8 mm square disappears once offset inwards by more than 4 mm. The whole list must then be
    // empty, technology records included, and not just the cuts.
    cycle->side_offset.SetValue(-20.0);
    ASSERT_EQ(Compute(13), 1);
    EXPECT_TRUE(op->path->IsEmpty());
}

namespace {

// The feed in force at each contour element of the path.
std::vector<std::pair<CGeometrie*, double>> FeedsAt(const CGraphicElemList& path)
{
    std::vector<std::pair<CGeometrie*, double>> v;
    // A feed record stays in force until the next one, so the value is carried from element to
    // element. An element met before the first record is given -1.
    double feed = -1.0;
    for (POSITION pos = path.GetHeadPosition(); pos;) {
        CGraphicElem* e = path.GetNext(pos);
        // The type is tested before the cast, since only elements of type 5 are treated as
        // technology records.
        if (e->GetType() == 5 && static_cast<CTech_infos_type*>(e)->GetKind() == TECH_FEED)
            feed = static_cast<CTech_infos_type*>(e)->GetValue();
        else if (e->IsContourElement())
            v.emplace_back(static_cast<CGeometrie*>(e), feed);
    }
    return v;
}

}  // namespace

TEST_F(Path3DTest, TheLeadsKeepTheirFeedsAndTheChainRunsAtTheWorkFeed)
{
    AddPolygon(*op->geometry, {CVector(0, 0, 0), CVector(40, 0, 0)}, false);
    // In this position mode plunge_x and plunge_y are coordinates. The path runs along X: the lead
    // from -10 to 0, the chain from 0 to 40, the exit from 40 to 50.
    cycle->plunge_position = 0;
    cycle->plunge_x = -10;
    cycle->plunge_y = 0;
    cycle->retract_position = 0;
    cycle->retract_x = 50;
    cycle->retract_y = 0;
    cycle->entry_type = LEAD_DIRECT;
    cycle->exit_type = LEAD_DIRECT;
    ASSERT_EQ(Compute(13), 1);
    const auto feeds = FeedsAt(*op->path);
    int lead = 0, chain = 0, out = 0;
    for (const auto& [g, f] : feeds) {
        if (!MovesInPlan(g)) {
            EXPECT_TRUE(f == FEEDS[FEED_PLUNGE] || f == FEEDS[FEED_RISE]) << Describe(g);
            continue;
        }
        const CVector a = Elem_StartPoint(*g), b = Elem_EndPoint(*g);
        // Elements are sorted by where they lie on X: one that ends at or before 0 is the lead,
        // one that starts at or after 40 is the exit, the rest is the chain. The 1e-9 keeps an end
        // that falls on 0 or 40 with a rounding error in its own group.
        if (b.x <= 0.0 + 1e-9) {
            ++lead;
            EXPECT_DOUBLE_EQ(f, FEEDS[FEED_APPROACH]) << Describe(g);
        } else if (a.x >= 40.0 - 1e-9) {
            ++out;
            EXPECT_DOUBLE_EQ(f, FEEDS[FEED_RETRACT]) << Describe(g);
        } else {
            ++chain;
            EXPECT_DOUBLE_EQ(f, FEEDS[FEED_WORK]) << Describe(g);
        }
    }
    // The counts make sure that each of the three feeds was really checked, and that no part was
    // split or left out.
    EXPECT_EQ(lead, 1);
    EXPECT_EQ(chain, 1);
    EXPECT_EQ(out, 1);
    EXPECT_EQ(PathGaps(*op->path), 0);
}

TEST_F(Path3DTest, TheOpeningGoesAboveTheFirstPoint)
{
    AddPolygon(*op->geometry, {CVector(10, 5, 0), CVector(40, 5, 0)}, false);
    cycle->plunge_x = 0;
    ASSERT_EQ(Compute(13), 1);
    int approaches = 0;
    // The opening moves are kept in linkMoves, apart from the path. Only move types 3, 4 and 17
    // have to stand above (10, 5); other moves are passed over.
    for (POSITION pos = op->linkMoves.GetHeadPosition(); pos;) {
        CGraphicElem* e = op->linkMoves.GetNext(pos);
        if (e->GetType() != 7)
            continue;
        CGoto_type* m = static_cast<CGoto_type*>(e);
        if (m->GetMoveType() != 3 && m->GetMoveType() != 4 && m->GetMoveType() != 17)
            continue;
        ++approaches;
        EXPECT_NEAR(m->GetProgrammed().x, 10.0, 1e-9);
        EXPECT_NEAR(m->GetProgrammed().y, 5.0, 1e-9);
    }
    // Guards against a list without such moves, for which the loop would have checked nothing.
    EXPECT_GT(approaches, 0) << Describe(op->linkMoves);
    // The spindle starts once, before the first cut.
    int on = 0;
    for (POSITION pos = op->path->GetHeadPosition(); pos;) {
        CGraphicElem* e = op->path->GetNext(pos);
        // The comparison adds 0 or 1, so the sum is the number of clockwise start records in the
        // whole path; a repeated start would give 2.
        on += e->GetType() == 5 && static_cast<CTech_infos_type*>(e)->GetKind() == TECH_SPINDLE_CW;
    }
    EXPECT_EQ(on, 1);
}
