// The machine-cycle decision, row by row of its table, with the imposed flags (never a cycle)
// and with a flag 0 (the cycle's template is used).
#include "PemberonEngine.h"

#include "PpConfigDlg.h"
#include "PpProfile.h"

#include <gtest/gtest.h>

namespace {

struct CycleCase {
    const char* name;
    int cycleType;
    int passes;
    bool chipBreak;
    double pitch;
    bool clockwise;
    int cycle;  // the entry of the row whose flag decides; -1 none
};

const CycleCase kCases[] = {
    {"one pass", 0, 1, false, 0, true, 0},
    {"pecks", 1, 3, false, 0, true, 1},
    {"chip break", 2, 3, true, 0, true, 2},
    {"type 3", 3, 1, false, 0, true, 3},
    {"type 4", 4, 1, false, 0, true, 4},
    {"type 5", 5, 1, false, 0, true, 5},
    {"tapping clockwise", 6, 1, false, 0, true, 6},
    {"tapping pitch clockwise", 6, 1, false, 1.5, true, 7},
    {"tapping counter-clockwise", 6, 1, false, 0, false, 8},
    {"tapping pitch counter-clockwise", 6, 1, false, 1.5, false, 9},
    {"type 7", 7, 1, false, 0, true, -1},
};

CPemberonCycleQuery Query(const CycleCase& c)
{
    CPemberonCycleQuery q;
    q.CycleType = c.cycleType;
    q.Phase.pass_count = c.passes;
    q.Phase.phase_type = 0;
    q.Phase.rapid_approach = 2;
    q.Phase.up_distance_inc = 2;
    q.ApproachDistance = 2;
    q.ChipBreak = c.chipBreak;
    q.ThreadPitch = c.pitch;
    q.Clockwise = c.clockwise;
    return q;
}

} // namespace

TEST(PemberonCycles, TheImposedFlagsNeverGiveACycleAndAFlag0GivesIt)
{
    CPpConfigDlg config(Pp_EngineProfile());
    CDrillCyclesPage& table = config.m_DrillCycles;
    for (const CycleCase& c : kCases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < 2 * PP_DRILL_TYPES; ++i)
            table.m_Cycles[i].Mode = 1;  // the imposed rows 0 and 1
        for (int row = 0; row < 2; ++row) {
            CPemberonCycleQuery q = Query(c);
            q.Row = row;
            EXPECT_FALSE(Pemberon_CycleUsable(table, q));
        }
        if (c.cycle < 0)
            continue;
        // Only the entry the row picks decides.
        for (int k = 0; k < PP_DRILL_TYPES; ++k)
            table.m_Cycles[k].Mode = k == c.cycle ? 0 : 1;
        EXPECT_TRUE(Pemberon_CycleUsable(table, Query(c)));
        table.m_Cycles[c.cycle].Mode = 1;
        EXPECT_FALSE(Pemberon_CycleUsable(table, Query(c)));
    }
}

TEST(PemberonCycles, TheOperationAndThePhaseCanRefuseTheCycle)
{
    CPpConfigDlg config(Pp_EngineProfile());
    for (int k = 0; k < PP_DRILL_ENTRIES; ++k)
        config.m_DrillCycles.m_Cycles[k].Mode = 0;
    const CPemberonCycleQuery base = Query(kCases[1]);
    ASSERT_TRUE(Pemberon_CycleUsable(config.m_DrillCycles, base));
    CPemberonCycleQuery q = base;
    q.FrameNumber = 2;  // a frame of its own without the in-frame flag
    EXPECT_FALSE(Pemberon_CycleUsable(config.m_DrillCycles, q));
    q.InFrameCycle = 1;
    EXPECT_TRUE(Pemberon_CycleUsable(config.m_DrillCycles, q));
    q = base;
    q.Phase.phase_type = 2;  // pass mode 2 with several passes
    EXPECT_FALSE(Pemberon_CycleUsable(config.m_DrillCycles, q));
    q = base;
    q.Phase.rapid_approach = 3;  // an approach of its own
    EXPECT_FALSE(Pemberon_CycleUsable(config.m_DrillCycles, q));
    q.CycleType = 5;  // type 5 ignores it
    EXPECT_TRUE(Pemberon_CycleUsable(config.m_DrillCycles, q));
    q = base;
    q.Phase.rapid_approach = 3;
    q.CycleActive = true;  // a cycle already running goes on
    EXPECT_TRUE(Pemberon_CycleUsable(config.m_DrillCycles, q));
}

// The cycle variables of a hole, worked by hand from the hole, its phase and the machine.
TEST(PemberonCycles, TheHoleVariablesOfTheHoleWriter)
{
    struct HoleCase {
        const char* name;
        int axis;
        double holeX, holeZ, nextZ;
        double depth, feed;
        bool perRev;
        double spindle;
        double step;
        int passes;
        bool absolute;
        double approach;
        // expected
        double depthAt, velocity, perMinute, stepInc, stepCount, clearAbs, clearInc;
    };
    const HoleCase cases[] = {
        // A phase feed of 0 is the fastest feed in micrometres per second, not 6000.
        {"feed 0", 0, 5, 0, 0, 8, 0, false, 2000, 0, 1, false, 2, -8, 100000, 6000, 8, 1, 2, 2},
        {"feed 120", 0, 5, 0, 0, 8, 120, false, 2000, 0, 1, false, 2, -8, 2000, 120, 8, 1, 2, 2},
        {"0.1 mm/rev at 9000", 0, 5, 0, 0, 8, 0.1, true, 9000, 0, 1, false, 2, -8, 15000, 900, 8, 1, 2, 2},
        {"pecks of 3", 0, 5, -2, -2, 8, 100, false, 2000, 3, 0, false, 2, -10, 1666, 100, 3, 3, 0, 2},
        {"one peck within its step", 0, 5, 0, 0, 8, 100, false, 2000, 8.0004, 0, false, 2, -8, 1666, 100, 8.0004, 1, 2, 2},
        {"four passes", 0, 5, 0, 0, 8, 100, false, 2000, 0, 4, false, 2, -8, 1666, 100, 2, 4, 2, 2},
        {"absolute approach above the next hole", 0, 5, 0, -2, 8, 100, false, 2000, 0, 1, true, 5, -8, 1666, 100, 8, 1, 5, 7},
        {"axis -Z", 1, 5, 0, 0, 8, 100, false, 2000, 0, 1, false, 2, 8, 1666, 100, 8, 1, -2, 2},
        {"axis +X", 2, 10, 0, 0, 8, 100, false, 2000, 0, 1, false, 2, 2, 1666, 100, 8, 1, 12, 2},
    };
    for (const HoleCase& c : cases) {
        CPemberonHoleInput in;
        in.Phase.depth = c.depth;
        in.Phase.work_feed = c.feed;
        in.Phase.pass_step = c.step;
        in.Phase.pass_count = c.passes;
        in.Phase.pause_delay = 0.5;
        in.Hole = {c.holeX, 0, c.holeZ, 0, 0};
        in.Next = {c.holeX, 0, c.nextZ, 0, 0};
        in.AxisCode = c.axis;
        in.ApproachDistance = c.approach;
        in.AbsoluteApproach = c.absolute;
        in.MaxFeed = 6000;
        in.PerRevolution = c.perRev;
        in.Spindle = c.spindle;
        CPemberonHoleValues v;
        ASSERT_TRUE(Pemberon_HoleValues(in, &v)) << c.name;
        EXPECT_NEAR(v.Depth, c.depthAt, 1e-9) << c.name;
        EXPECT_NEAR(v.DepthRel, c.depth, 1e-9) << c.name;
        EXPECT_NEAR(v.Feed, c.velocity, 1e-9) << c.name;
        EXPECT_NEAR(v.FeedPerMinute, c.perMinute, 1e-9) << c.name;
        EXPECT_NEAR(v.StepInc, c.stepInc, 1e-9) << c.name;
        EXPECT_NEAR(v.StepCount, c.stepCount, 1e-9) << c.name;
        EXPECT_NEAR(v.ClearAbs, c.clearAbs, 1e-9) << c.name;
        EXPECT_NEAR(v.ClearInc, c.clearInc, 1e-9) << c.name;
        EXPECT_NEAR(v.Spindle, c.spindle, 1e-9) << c.name;
        EXPECT_NEAR(v.Pause, 0.5, 1e-9) << c.name;
    }
    // An axis the table does not know: no cycle variables, the host's moves.
    for (int axis : {-1, 6}) {
        CPemberonHoleInput in;
        in.AxisCode = axis;
        CPemberonHoleValues v;
        EXPECT_FALSE(Pemberon_HoleValues(in, &v)) << axis;
    }
}

TEST(PemberonCycles, TheRowOfTheDrillingTable)
{
    struct Case {
        int machineType, cycleType;
        bool fixedTool, radial;
        int row;
    };
    const Case cases[] = {
        {0, 0, true, true, 0},   // a milling machine has the first row only
        {2, 0, false, false, 0}, {2, 0, true, false, 1}, {2, 0, false, true, 2},
        {2, 3, true, true, 2},   // radial wins over the fixed spindle
        {2, 7, true, true, 0},   {2, 9, false, true, 0},  // the rigid taps keep the first row
        {2, 6, false, true, 2},  {2, 8, true, false, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Pemberon_CycleRow(c.machineType, c.cycleType, c.fixedTool, c.radial), c.row)
            << c.machineType << " " << c.cycleType << " " << c.fixedTool << " " << c.radial;
}
