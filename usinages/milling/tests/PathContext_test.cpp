// The path context built from a real operation and machining definition: Z levels, corner
// limit, side step, points through the placement, transition values, the turning form, and
// the small helpers.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/Goto_type.h"
#include "tools/Cycles_tournage.h"
#include "MillingFixture.h"

using namespace milling_fixture;

namespace {

struct PathContextTest : ::testing::Test, Milling {};

}  // namespace

TEST_F(PathContextTest, ZLevels)
{
    struct Case {
        const char* name;
        int strategy, type, N;
        const char* pass;
        double z, d, F;
        std::vector<double> levels;
    };
    const Case cases[] = {
        {"depth per pass", 0, 1, 1, "3", 0, 10, 0.5, {-3, -6, -9, -9.5}},
        {"a pass depth below the tolerance: one level", 0, 1, 1, "0.0002", 0, 10, 0.5, {-9.5}},
        {"the tool's standard depth", 0, 0, 1, "", 0, 10, 0.5, {-4, -8, -9.5}},
        {"a count", 0, 2, 4, "", 0, 10, 0, {-2.5, -5, -7.5, -10}},
        {"a count of 0: one level", 0, 2, 0, "", 0, 10, 0.5, {-9.5}},
        {"the listed levels", 0, 3, 1, "", 0, 10, 0, {-1, -4, -2}},
        {"facing from the top up", 4, 1, 3, "2", 5, 0, 0, {9, 7, 5}},
        // Nothing to remove (the depth is the floor allowance): one level at z + F.
        {"no depth to remove", 0, 1, 1, "3", 0, 0.5, 0.5, {0.5}},
        {"a negative depth", 0, 1, 1, "2", 0, -4, 0, {2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cycle->strategy = c.strategy;
        cycle->prof_pass_type = c.type;
        cycle->z_pass_number = c.N;
        cycle->z_prof_pass = c.pass;
        cycle->depth_offset = c.F;
        cycle->levels = {-1, -4, -2};
        std::unique_ptr<CPathContext> ctx = Context(c.z, c.d);
        ASSERT_EQ(ctx->levelCount, static_cast<int>(c.levels.size()));
        ASSERT_EQ(ctx->zLevels.size(), c.levels.size());
        for (size_t i = 0; i < c.levels.size(); ++i)
            EXPECT_NEAR(ctx->zLevels[i], c.levels[i], 1e-9) << i;
    }
}

TEST_F(PathContextTest, SurfaceContouringCountsLevelsWithoutDividingByNothing)
{
    cycle->strategy = 12;
    cycle->corner_type = 3;
    cycle->prof_pass_type = 1;
    cycle->depth_offset = 0.5;
    AddPolygon(*op->geometry, SquarePoints(0, 0, 10, true), true);  // 40 long
    AddPolygon(*op->secondContour, SquarePoints(0, 0, 5, true), true);
    cycle->z_prof_pass = "2";
    EXPECT_EQ(Context()->levelCount, 21);  // ceil((2 x 0.5 + 40) / 2)
    cycle->z_prof_pass = "0";
    EXPECT_EQ(Context()->levelCount, 1);
    cycle->z_prof_pass = "0.0001";
    EXPECT_EQ(Context()->levelCount, 1);
}

TEST_F(PathContextTest, ValuesOfTheCycleToolAndStrategies)
{
    // Without a corner setting no corner limit; with one the maximum angle in radians.
    cycle->corner_type = 0;
    cycle->max_angle = "90";
    EXPECT_EQ(Context()->maxCornerAngle, 7.283185307179586);
    cycle->corner_type = 1;
    EXPECT_NEAR(Context()->maxCornerAngle, M_PI / 2, 1e-12);
    // Lateral passes: the whole number, 100 for 0.
    cycle->contour_number = 0;
    EXPECT_EQ(Context()->contourCount, 100);
    cycle->contour_number = 3.7;
    EXPECT_EQ(Context()->contourCount, 3);

    // The short transitions' greatest length: "50%" of a 10 mm flat-end tool, or a length.
    definition->strategies->short_transitions.max_dist = "50%";
    EXPECT_NEAR(Context()->shortMaxDistance, 5.0, 1e-12);
    definition->strategies->short_transitions.max_dist = "12";
    EXPECT_NEAR(Context()->shortMaxDistance, 12.0, 1e-12);

    // The side step of the strategies that have one; the tool's default for "auto".
    cycle->overlap = "auto";
    for (int strategy : {0, 1, 2, 3, 4, 6, 7, 8, 9, 11}) {
        cycle->strategy = strategy;
        EXPECT_NEAR(Context()->sideStep, 5.0, 1e-12) << strategy;
    }
    for (int strategy : {5, 10, 12, 13, 14, 15, 16}) {
        cycle->strategy = strategy;
        EXPECT_EQ(Context()->sideStep, 0.0) << strategy;
    }
    cycle->strategy = 0;
    cycle->overlap = "2";
    EXPECT_NEAR(Context()->sideStep, 8.0, 1e-12);
    cycle->overlap = "-3";
    EXPECT_NEAR(Context()->sideStep, 3.0, 1e-12);

    // Allowances, smoothing, feeds and the operation and cycle themselves.
    cycle->side_offset = "0.3";
    cycle->island_offset = "0.2";
    cycle->smoothing_radius = 1.5;
    std::unique_ptr<CPathContext> ctx = Context();
    EXPECT_EQ(ctx->sideAllowance, 0.3);
    EXPECT_EQ(ctx->islandAllowance, 0.2);
    EXPECT_EQ(ctx->smoothingRadius, 1.5);
    for (int i = 0; i < PATH_FEED_COUNT; ++i)
        EXPECT_EQ(ctx->feeds[i], FEEDS[i]);
    EXPECT_EQ(ctx->operation, op);
    EXPECT_EQ(ctx->cycle, cycle);
    EXPECT_EQ(ctx->tool->GetDiameter(), 10.0);
    EXPECT_EQ(ctx->passFlag, 0);
}

TEST_F(PathContextTest, PointsThroughThePlacementAndTheTop)
{
    // Placed at a quarter turn about Z and moved to (100, 50, 0).
    op->refs[0] = 90;
    op->refs[1] = 100;
    op->refs[2] = 50;
    cycle->plunge_x = 10;
    cycle->plunge_y = 0;
    cycle->plunge_z = 2;
    cycle->retract_position = 0;
    cycle->retract_x = 0;
    cycle->retract_y = 20;
    cycle->entry_point = CVector(5, 0, 1);
    std::unique_ptr<CPathContext> ctx = Context(0.0, 10.0);
    EXPECT_NEAR(ctx->topZ, 0.0, 1e-12);
    EXPECT_NEAR(ctx->depth, 10.0, 1e-12);
    EXPECT_NEAR(ctx->approachPoint.Dist(CVector(100, 60, 2)), 0, 1e-9);
    EXPECT_NEAR(ctx->retractPoint.Dist(CVector(80, 50, 2)), 0, 1e-9);
    EXPECT_NEAR(ctx->entryPoint.Dist(CVector(100, 55, 1)), 0, 1e-9);
    // An exit point never picked stays unset.
    EXPECT_EQ(ctx->exitPoint.x, CCycles_fraisage::UNSET);
    // The retract position "Util. Coord. Plongée" is the approach point.
    cycle->retract_position = 3;
    EXPECT_NEAR(Context()->retractPoint.Dist(CVector(100, 60, 2)), 0, 1e-9);

    // A depth above the surface and an allowance larger than the depth raise the top.
    cycle->depth_offset = 1.0;
    EXPECT_NEAR(Context(0.0, -4.0)->topZ, 4.0, 1e-12);
    EXPECT_NEAR(Context(0.0, 0.5)->topZ, 1.0, 1e-12);
    cycle->strategy = 4;
    EXPECT_NEAR(Context(0.0, 0.5)->topZ, 0.0, 1e-12);

    // A swept profile gives z and d from its box: its highest Y over the Z reference.
    cycle->strategy = 0;
    op->sweptSection = new CGrElemTree;
    AddPolygon(*op->sweptSection, {CVector(0, -3, 0), CVector(2, 4, 0), CVector(-2, 4, 0)}, true);
    ctx = Context(1.0, 99.0);
    EXPECT_NEAR(ctx->topZ, 5.0, 1e-12);
    EXPECT_NEAR(ctx->depth, 7.0, 1e-12);
}

TEST_F(PathContextTest, TransitionValues)
{
    CStrategies& s = *definition->strategies;
    s.short_transitions.altitude_type = ALTITUDE_APPROACH;
    s.short_transitions.altitude_value = "40";
    s.short_transitions.approach = "1.5";
    s.short_transitions.up = "3";
    s.short_transitions.StopCoolant = 1;
    s.long_transitions.altitude_type = ALTITUDE_FIXED;
    s.long_transitions.altitude_value = "40";
    s.long_transitions.approach = "2.5";
    s.long_transitions.up = "6";
    cycle->plunge_z = 2;
    std::unique_ptr<CPathContext> ctx = Context(3.0, 10.0);
    EXPECT_EQ(ctx->shortAltitudeType, ALTITUDE_APPROACH);
    EXPECT_EQ(ctx->longAltitudeType, ALTITUDE_FIXED);
    // The approach altitude is the plunge Z over the top.
    EXPECT_NEAR(ctx->shortAltitude, 5.0, 1e-12);
    EXPECT_NEAR(ctx->longAltitude, 40.0, 1e-12);
    EXPECT_EQ(ctx->shortApproach, 1.5);
    EXPECT_EQ(ctx->longApproach, 2.5);
    EXPECT_EQ(ctx->shortLift, 3.0);
    EXPECT_EQ(ctx->longLift, 6.0);
    EXPECT_EQ(ctx->shortStopCoolant, 1);
    EXPECT_EQ(ctx->longStopCoolant, 0);
}

TEST_F(PathContextTest, TheTurningForm)
{
    CCycles_tournage* turning = new CCycles_tournage(nullptr, 0, op);
    definition->SetCycle(turning);
    turning->start_point = CVector(30, 0, 5);
    turning->end_point = CVector(30, 0, -40);
    turning->mode_picture = 1;
    turning->MAX_ANGLE = "45";
    definition->strategies->short_transitions.max_dist = "20%";
    CPathContext ctx;
    EXPECT_EQ(ctx.levelCount, 0);
    EXPECT_EQ(ctx.tool, nullptr);
    turning->Z_PROF_PASS = "1.5";
    ctx.InitTurning(op, definition);
    EXPECT_EQ(ctx.sideStep, 1.5);
    EXPECT_EQ(ctx.overlap.GetValue(), 1.5);
    EXPECT_NEAR(ctx.maxCornerAngle, M_PI / 4, 1e-12);
    EXPECT_EQ(ctx.entryPoint.Dist(CVector(30, 0, 5)), 0.0);
    EXPECT_EQ(ctx.exitPoint.Dist(CVector(30, 0, -40)), 0.0);
    // 20 % of the whole diameter.
    EXPECT_NEAR(ctx.shortMaxDistance, 2.0, 1e-12);
    EXPECT_EQ(ctx.feeds[FEED_PLUNGE], FEEDS[FEED_PLUNGE]);
    EXPECT_EQ(ctx.smoothingRadius, 0.0);
    // "auto": the tool's standard depth.
    turning->Z_PROF_PASS = "Auto";
    ctx.InitTurning(op, definition);
    EXPECT_EQ(ctx.sideStep, 4.0);
}

TEST(PathContextHelpers, RepeatedValuesAndMovePositions)
{
    std::vector<int> groups{3, 5, 3, 3};
    EXPECT_TRUE(List_Remove_Repeated_Values(groups));
    EXPECT_EQ(groups, (std::vector<int>{3, 5}));
    EXPECT_FALSE(List_Remove_Repeated_Values(groups));

    CGoto_type move(4, 1, 2, 3, 250.0);
    Goto_Set_Position(&move, 7, 8, 9, -2.0, -1);
    EXPECT_EQ(move.GetMoveType(), 4);
    EXPECT_EQ(move.GetSpeed(), 250.0);
    EXPECT_EQ(move.GetProgrammed().Dist(CVector(7, 8, 9)), 0.0);
    EXPECT_EQ(move.GetStoredEnd().Dist(CVector(7, 8, 9)), 0.0);
    EXPECT_EQ(move.GetStart().Dist(CVector(7, 8, 9)), 0.0);
    Goto_Set_Position(&move, 1, 1, 1, 0.0, 6);
    EXPECT_EQ(move.GetMoveType(), 6);
    EXPECT_EQ(move.GetSpeed(), 0.0);
}
