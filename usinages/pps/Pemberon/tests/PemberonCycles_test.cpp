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
