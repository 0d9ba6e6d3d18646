// Surface contouring through the dispatcher on a real operation.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/msgbox.h"
#include "geometry/Goto_type.h"
#include "milling/StrategySurface.h"
#include "SpatialTestUtil.h"

using namespace milling_fixture;
using namespace path_test;
using namespace spatial_test;

namespace {

// Runs strategy 12 on a real operation and checks the geometry of the path it writes: pass
// heights, places along the contour, cutting direction, approach and retract points, and records.
// Each test puts a contour in op->geometry, sets the cycle, calls Compute and then reads op->path,
// mostly through Runs, Heights and VerticalPlaces, which reduce the path to lists in path order.
// Cycle settings stay in force between Compute calls of one test, so the loops set just what
// varies. The expected counts require op->path to hold the latest run alone.
struct SurfaceTest : ::testing::Test, StrategyRun {
    // The sweep travels in corner_type and the pass count in z_pass_number. With the top at 0 and
    // the default depth of 10, passes lie between z -10 and 0.
    BYTE Compute(int sweep, int passes, double depth = 10.0)
    {
        cycle->corner_type = sweep;
        cycle->z_pass_number = passes;
        return RunStrategy(12, 0.0, depth);
    }
    void Line(double x0, double x1)
    {
        op->geometry->AddTail(new CSegment_type(CVector(x0, 0, 0), CVector(x1, 0, 0)));
    }
};

// The runs of horizontal moves of at least 1 mm, in path order.
std::vector<std::vector<CGeometrie*>> Runs(const CGraphicElemList& path)
{
    std::vector<std::vector<CGeometrie*>> runs;
    bool open = false;
    for (POSITION pos = path.GetHeadPosition(); pos;) {
        CGraphicElem* e = path.GetNext(pos);
        // Records between moves are skipped without closing the run, so a feed change in the
        // middle of a pass does not split it in two.
        if (!e->IsContourElement()) {
            continue;
        }
        CGeometrie* g = static_cast<CGeometrie*>(e);
        // Moves across below the approach height (2).
        const bool cut = MovesInPlan(g) && g->GetLength() >= 1.0 && Elem_StartPoint(*g).z < 1.0
            && std::fabs(Elem_StartPoint(*g).z - Elem_EndPoint(*g).z) < 1e-9;
        // A plunge, a lift, a sloping move or one shorter than 1 mm ends the run; the next cut
        // then opens a new one.
        if (!cut) {
            open = false;
            continue;
        }
        if (!open)
            runs.emplace_back();
        runs.back().push_back(g);
        open = true;
    }
    return runs;
}

// The pass heights in path order.
std::vector<double> Heights(const CGraphicElemList& path)
{
    std::vector<double> v;
    // front() needs a non-empty run, which holds because Runs adds a move directly after opening
    // each one. The start of that first move stands for the height of the whole run.
    for (const auto& run : Runs(path))
        v.push_back(Elem_StartPoint(*run.front()).z);
    return v;
}

// Keeps only x, so it suits contours along X such as those made by Line; places that differ in y
// alone would look the same.
std::vector<double> VerticalPlaces(const CGraphicElemList& path)
{
    std::vector<double> v;
    for (const CVector& p : VerticalSpots(path))
        v.push_back(p.x);
    return v;
}

}  // namespace

// The fraction is i / (n - 1) going up, its complement going down, and taken from the two ends
// inwards for the third variant: five passes give 0, 1, 0.25, 0.75, 0.5.
TEST(SurfacePassFraction, TheSweepTables)
{
    auto all = [](int sweep, int n) {
        std::vector<double> v;
        for (int i = 0; i < n; ++i)
            v.push_back(Surface_Pass_Fraction(sweep, i, n));
        return v;
    };
    // The U and V families must share one table, and base + 1 and base + 2 must remain the
    // reversed and the both-ends sweeps.
    for (int base : {SWEEP_U_PLUS, SWEEP_V_PLUS}) {
        EXPECT_EQ(all(base, 5), (std::vector<double>{0, 0.25, 0.5, 0.75, 1}));
        // With a single pass n - 1 is zero, so the fraction needs a value of its own: 1 here, 0
        // for the reversed sweep.
        EXPECT_EQ(all(base, 1), (std::vector<double>{1}));
        EXPECT_EQ(all(base + 1, 5), (std::vector<double>{1, 0.75, 0.5, 0.25, 0}));
        EXPECT_EQ(all(base + 1, 1), (std::vector<double>{0}));
        EXPECT_EQ(all(base + 2, 5), (std::vector<double>{0, 1, 0.25, 0.75, 0.5}));
        // Thirds have no exact binary form, so these are compared with DOUBLE_EQ, while the
        // quarters above can be compared exactly.
        const std::vector<double> four = all(base + 2, 4);
        ASSERT_EQ(four.size(), 4u);
        EXPECT_DOUBLE_EQ(four[0], 0.0);
        EXPECT_DOUBLE_EQ(four[1], 1.0);
        EXPECT_DOUBLE_EQ(four[2], 1.0 / 3.0);
        EXPECT_DOUBLE_EQ(four[3], 2.0 / 3.0);
        EXPECT_EQ(all(base + 2, 2), (std::vector<double>{0, 1}));
        EXPECT_EQ(all(base + 2, 1), (std::vector<double>{1}));
    }
}

// Fraction 0 is the full depth and 1 the surface: z = -10 + 10 * fraction, so 0.25 gives -7.5.
TEST_F(SurfaceTest, TheSweepsAcrossTheSectionVisitTheirHeights)
{
    Line(0, 40);
    struct Case {
        int sweep;
        std::vector<double> z;
    } cases[] = {{SWEEP_U_PLUS, {-10, -7.5, -5, -2.5, 0}},
                 {SWEEP_U_MINUS, {0, -2.5, -5, -7.5, -10}},
                 {SWEEP_U_BOTH, {-10, 0, -7.5, -2.5, -5}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.sweep);
        ASSERT_EQ(Compute(k.sweep, 5), 1);
        const std::vector<double> z = Heights(*op->path);
        ASSERT_EQ(z.size(), k.z.size()) << Describe(*op->path);
        for (size_t i = 0; i < z.size(); ++i)
            EXPECT_NEAR(z[i], k.z[i], 1e-6) << i;
    }
}

TEST_F(SurfaceTest, TheSweepsAlongTheContourVisitTheirPlaces)
{
    Line(0, 100);
    struct Case {
        int sweep;
        double edge;
        std::vector<double> x;
    } cases[] = {{SWEEP_V_PLUS, 0, {0, 25, 50, 75, 100}},
                 {SWEEP_V_MINUS, 0, {100, 75, 50, 25, 0}},
                 {SWEEP_V_BOTH, 0, {0, 100, 25, 75, 50}},
                 {SWEEP_V_PLUS, 2, {-2, 24, 50, 76, 102}},
                 {SWEEP_V_PLUS, -2, {2, 26, 50, 74, 98}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.sweep << " " << k.edge);
        // The offset lengthens the swept range at both ends, or shortens it when negative: x =
        // -edge + fraction * (100 + 2 * edge). An edge of 2 at 0.25 gives -2 + 26 = 24, and -2
        // gives 2 + 24 = 26.
        cycle->depth_offset = k.edge;
        ASSERT_EQ(Compute(k.sweep, 5), 1);
        const std::vector<double> x = VerticalPlaces(*op->path);
        ASSERT_EQ(x.size(), k.x.size()) << Describe(*op->path);
        for (size_t i = 0; i < x.size(); ++i)
            EXPECT_NEAR(x[i], k.x[i], 1e-3) << i;
    }
}

TEST_F(SurfaceTest, AClosedContourIsSweptOverItsWholeLength)
{
    AddPolygon(*op->geometry, SquarePoints(0, 0, 40, true), true);
    // The places must not depend on the retract mode, so both modes are held to the same corners.
    for (int retract : {0, 1}) {
        SCOPED_TRACE(retract);
        cycle->retract_position = retract;
        cycle->retract_x = 500;  // a fixed retract point off the contour
        cycle->retract_y = 500;
        ASSERT_EQ(Compute(SWEEP_V_PLUS, 5), 1);
        // The fractions 0, 0.25, ... 1 of the perimeter 160: the corners (0, 0), (40, 0),
        // (40, 40), (0, 40) and the start again.
        const std::vector<CVector> at = VerticalSpots(*op->path);
        const CVector corners[] = {CVector(0, 0, 0), CVector(40, 0, 0), CVector(40, 40, 0),
                                   CVector(0, 40, 0), CVector(0, 0, 0)};
        // The first and last places coincide on a closed contour, yet both passes must be present.
        ASSERT_EQ(at.size(), 5u) << Describe(*op->path);
        for (int i = 0; i < 5; ++i)
            EXPECT_LT(at[i].DistXY(corners[i]), 1e-3) << i;
    }
}

TEST_F(SurfaceTest, BothWaysAPassNearerByItsEndRunsBackwards)
{
    // Fixed plunge and retract points on either side of the square: after the first pass the
    // tool stands at the retract point.
    AddPolygon(*op->geometry, SquarePoints(0, 0, 40, true), true);
    cycle->plunge_position = 0;
    cycle->plunge_x = -20;
    cycle->plunge_y = -20;
    cycle->retract_position = 0;
    cycle->retract_x = 60;
    cycle->retract_y = 60;
    for (int sens : {1, 2}) {
        SCOPED_TRACE(sens);
        cycle->sens = sens;
        ASSERT_EQ(Compute(SWEEP_U_PLUS, 2), 1);
        const auto runs = Runs(*op->path);
        std::vector<double> area;
        for (const auto& run : runs) {
            if (run.size() < 4)
                continue;  // leads
            // The moves on the square (the leads run beside it).
            auto onSquare = [](const CVector& p) {
                return (std::fabs(p.x) < 1e-6 || std::fabs(p.x - 40) < 1e-6 || std::fabs(p.y) < 1e-6
                        || std::fabs(p.y - 40) < 1e-6)
                    && p.x > -1e-6 && p.x < 40 + 1e-6 && p.y > -1e-6 && p.y < 40 + 1e-6;
            };
            double a = 0.0;
            for (CGeometrie* g : run) {
                const CVector p = Elem_StartPoint(*g), q = Elem_EndPoint(*g);
                CVector m(0, 0, 0);
                // Both ends of a lead move can lie on the square while the move itself leaves it;
                // testing the midpoint too keeps such a move out of the sum.
                g->GetPointAt(0.5, &m);
                if (onSquare(p) && onSquare(q) && onSquare(m))
                    a += p.x * q.y - q.x * p.y;
            }
            // The sum is twice the signed area, positive when counterclockwise: a full circuit of
            // the 40 mm square gives 3200 or -3200. Two passes in the same sense therefore have a
            // positive product.
            area.push_back(a);
        }
        ASSERT_EQ(area.size(), 2u) << Describe(*op->path);
        // One way both passes run alike; both ways the second starts from its retract point.
        EXPECT_EQ(area[0] * area[1] > 0, sens != 2);
        EXPECT_EQ(PathGaps(*op->path), 0);
    }
}

TEST_F(SurfaceTest, AnAutomaticPlungeWithoutDistanceIsAtThePassStart)
{
    Line(0, 40);
    ASSERT_EQ(Compute(SWEEP_U_PLUS, 1), 1);
    const auto runs = Runs(*op->path);
    // A single run whose first move starts at the approach point means that no separate horizontal
    // lead comes before the pass.
    ASSERT_EQ(runs.size(), 1u);
    const CVector start = Elem_StartPoint(*runs[0].front());
    EXPECT_LT(context->approachPoint.DistXY(start), 1e-9);
    EXPECT_EQ(PathGaps(*op->path), 0);
}

TEST_F(SurfaceTest, PerpendicularPositionsStayApartAutomaticOnesAreMadeOne)
{
    AddPolygon(*op->geometry, SquarePoints(0, 0, 40, true), true);
    cycle->plunge_position = 2;
    cycle->retract_position = 2;
    cycle->plunge_x = 3;
    cycle->retract_x = 3;
    cycle->entry_shift_distance = 2;
    cycle->exit_shift_distance = 2;
    ASSERT_EQ(Compute(SWEEP_U_PLUS, 1), 1);
    // On a closed contour the pass starts and ends at the same place, so the shifts of 2 are left
    // in force to give the two points room to differ.
    EXPECT_GT(context->approachPoint.Dist(context->retractPoint), 1.0);
    cycle->plunge_position = 1;
    cycle->retract_position = 1;
    cycle->plunge_x = 3;
    cycle->retract_x = 3;
    ASSERT_EQ(Compute(SWEEP_U_PLUS, 1), 1);
    // Dist also counts height, so the two points must agree in z as well as in plan.
    EXPECT_LT(context->approachPoint.Dist(context->retractPoint), 1e-9);
}

TEST_F(SurfaceTest, APerpendicularPlungeLiesBesideThePassStart)
{
    // The tool turns (sens 1) and the cycle cuts sens 0: d = +1; the pass runs along +X
    // from (0, 0).
    Line(0, 40);
    cycle->sens = 0;
    cycle->plunge_position = 2;
    cycle->entry_shift_distance = 0;
    // The sign picks the side: 3 puts the approach point at (0, -3), to the right of a pass along
    // +X, and -3 puts it at (0, 3).
    for (double x : {3.0, -3.0}) {
        SCOPED_TRACE(x);
        cycle->plunge_x = x;
        ASSERT_EQ(Compute(SWEEP_U_PLUS, 1), 1);
        // The pass itself, after the lead from the plunge point.
        CGeometrie* first = nullptr;
        // The 10 mm limit passes over the short lead from a point 3 mm away and finds the 40 mm
        // pass.
        for (const auto& run : Runs(*op->path))
            for (CGeometrie* g : run)
                if (!first && g->GetLength() > 10.0)
                    first = g;
        ASSERT_NE(first, nullptr);
        EXPECT_LT(Elem_StartPoint(*first).DistXY(CVector(0, 0, 0)), 1e-6);
        EXPECT_GT(Elem_EndPoint(*first).x, 39.0);
        EXPECT_LT(context->approachPoint.DistXY(CVector(0, -x, 0)), 1e-9);
    }
}

TEST_F(SurfaceTest, ASurfaceWithoutPassesGivesOnlyItsRecordsAndTheLift)
{
    // The contour has no length: no pass comes out.
    op->geometry->AddTail(new CSegment_type(CVector(5, 5, 0), CVector(5, 5, 0)));
    op->ClearToolpath();
    cycle->strategy = 12;
    cycle->corner_type = SWEEP_U_PLUS;
    cycle->z_pass_number = 3;
    context = Context(0.0, 10.0);
    // The dispatcher is called directly here, so the path is cleared and the context built by hand
    // first.
    ASSERT_EQ(Compute_Strategy_Path(op->path, *context, &op->linkMoves, &slot), 1);
    for (POSITION pos = op->path->GetHeadPosition(); pos;) {
        CGraphicElem* e = op->path->GetNext(pos);
        EXPECT_FALSE(e->IsContourElement()) << Describe(e);
        if (e->GetType() == 7)
            EXPECT_EQ(static_cast<CGoto_type*>(e)->GetMoveType(), 6);
    }
    const std::vector<int> kinds = RecordKinds(*op->path);
    // Exactly two kinds are required, so front and back are different records: the spindle start
    // and its stop are written even when no pass is cut.
    ASSERT_EQ(kinds.size(), 2u);
    EXPECT_EQ(kinds.front(), TECH_SPINDLE_CW);
    EXPECT_EQ(kinds.back(), TECH_SPINDLE_STOP);
}
