// The hole record, the polar form of radial holes and the drilling phases that a
// post-processor reads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "drilling_turning/holes/DrillPhaseInfos.h"
#include "drilling_turning/holes/HolePolar.h"
#include "drilling_turning/holes/Percage_dialog.h"
#include "operations/OneUsinage.h"
#include "operations/tests/OperationTestKind.h"
#include "pp_host/PpInterface.h"
#include "tools/Cycles_percages.h"
#include "tools/DefUsi.h"
#include "tools/DrillPhase.h"
#include "tools/HoleMillPhase.h"
#include "tools/Tool.h"
#include "tools/ToolList.h"

namespace {

// The polar form keeps the radius in x, the angle in degrees in y and the height in z. The table
// checks one direction, the loop checks that the two conversions undo each other, and the last
// point checks the way back on its own.
TEST(HolePolar, Conversions)
{
    struct Row {
        CVector cartesian, polar;
    };
    // The angle runs from 0 up to but not including 360, so a point on the negative y axis gives
    // 270 and not -90, and (-3, -3) gives 225.
    const Row rows[] = {
        {{0, 5, 0}, {5, 90, 0}},
        {{0, -5, 0}, {5, 270, 0}},
        {{0.0001, 0, 3}, {0.0001, 0, 3}},  // within 0.0005 of the axis: angle 0
        {{-3, -3, 1}, {std::sqrt(18.0), 225, 1}},
        {{1e6, 1e6, -2}, {std::sqrt(2.0) * 1e6, 45, -2}},
    };
    for (const Row& r : rows) {
        const CVector p = CartesianToPolar(r.cartesian);
        EXPECT_NEAR(p.x, r.polar.x, 1e-9);
        EXPECT_NEAR(p.y, r.polar.y, 1e-9);
        // Compared exactly, unlike x and y: the height must pass through without any arithmetic.
        EXPECT_EQ(p.z, r.polar.z);
        EXPECT_GE(p.y, 0);
        EXPECT_LT(p.y, 360);
    }
    // Round trips over angles all around, far from the axis.
    for (int i = 0; i < 360; i += 7) {
        const CVector c = PolarToCartesian(CVector(37.5, i, 4));
        const CVector back = CartesianToPolar(c);
        EXPECT_NEAR(back.x, 37.5, 1e-9);
        // The angles are compared modulo 360. At i = 0 a rounding error could bring back a value
        // just under 360, which a plain difference would count as nearly a full turn off.
        EXPECT_NEAR(std::remainder(back.y - i, 360.0), 0, 1e-9) << i;
    }
    const CVector q = PolarToCartesian(CVector(10, 90, 2));
    EXPECT_NEAR(q.x, 0, 1e-12);
    EXPECT_NEAR(q.y, 10, 1e-12);
    EXPECT_EQ(q.z, 2);
}

// The target starts with a position of its own, so a count of 3 after the copy shows that the old
// positions are replaced, not added to.
TEST(PercageDialog, CopyParamsCopiesThePositions)
{
    CPercage_dialog source;
    // Any nonzero value is meant as a flag here: 5 reads back as 1 from the copy.
    source.SetRadial(5);
    source.Comment = "Trous M6";
    source.MachiningType = CPercage_dialog::MACHINING_REPEAT;
    source.VariableDiamsDepths = 1;
    source.SetReferences(30, 1, 2, 3, 4);
    for (int i = 0; i < 3; ++i) {
        auto* p = new CPosition;
        p->point = CVector(i, 2 * i, 0);
        p->diameter = 6 + i;
        source.Positions.AddTail(p);
    }
    CPercage_dialog copy;
    copy.Positions.AddTail(new CPosition);
    copy.CopyParams(source);
    EXPECT_EQ(copy.IsRadial(), 1);
    EXPECT_EQ(copy.Comment, CString("Trous M6"));
    EXPECT_EQ(copy.GetModeFlag(), CPercage_dialog::MACHINING_REPEAT);
    EXPECT_EQ(copy.VariableDiamsDepths, 1);
    EXPECT_EQ(copy.m_RefA.GetValue(), 30);
    ASSERT_EQ(copy.Positions.GetCount(), 3);
    // Copies of their own: changing the source changes nothing in the copy.
    source.Positions.GetHead()->point.x = 99;
    EXPECT_EQ(copy.Positions.GetHead()->point.x, 0);
    EXPECT_EQ(copy.Positions.GetTail()->diameter, 8);
    // Copying a record onto itself must keep its positions. A copy that emptied the target before
    // reading the source would leave none.
    copy.CopyParams(copy);
    EXPECT_EQ(copy.Positions.GetCount(), 3);
}

// A hole machining with its record and its drilling cycle.
class HoleMachining : public CTestOperation {
public:
    HoleMachining() : CTestOperation(1, 3)
    {
        strategy = 0;
        defUsi = new CDefUsi;
        // The member initializer of cycle has run before this body, so the pointer is already
        // valid when the definition takes it over.
        defUsi->SetCycle(cycle);
    }
    // The result points into this object, so a caller must neither delete it nor use it after the
    // operation is gone.
    CPercage_dialog* GetHoleSet() const override { return const_cast<CPercage_dialog*>(&record); }

    CCycles_percages* cycle = new CCycles_percages;  // owned by the definition
    CPercage_dialog record;
};

class DrillPhaseInfosTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tool list is shared by the whole process. A tool left by another test would take
        // index 0, which the definition refers to.
        Tool_DocumentList().DeleteTools();
        CTool* t = new CTool;
        t->Family = TOOL_FAMILY_DRILL;
        t->type = 1;
        // The tool's diameter differs from the hole's 6, so a result shows which of the two a
        // formula used.
        t->diameter.SetValue(8);
        t->cut_conditions.spindle.SetValue(1500);
        t->cut_conditions.feed_values[FEED_WORK] = 240;
        t->cut_conditions.DSD.SetValue(2.5);
        Tool_DocumentList().AddTail(t);
        op.defUsi->tool_index = 0;
        auto* hole = new CPosition;
        hole->point = CVector(0, 0, 0);
        hole->diameter = 6;
        hole->depth = 20;
        op.record.Positions.AddTail(hole);
        op.record.VariableDiamsDepths = 1;
    }
    void TearDown() override { Tool_DocumentList().DeleteTools(); }

    // Appends a phase to the cycle. The cast is unchecked, so tests set a drilling cycle_type
    // beforehand; the depth is set after the defaults so that they cannot overwrite it.
    CCycles_percage_phases_drill* DrillPhase(const char* depth)
    {
        auto* p = static_cast<CCycles_percage_phases_drill*>(op.cycle->AddPhase());
        p->SetNewPhaseDefaults();
        p->depth = depth;
        return p;
    }

    HoleMachining op;
};

// Phase 0 gives nearly every field its own value and phase 1 falls back on the tool. The same
// record is reused between calls, so a 0 expected after a nonzero value proves that the field was
// written.
TEST_F(DrillPhaseInfosTest, DrillingPhases)
{
    op.cycle->cycle_type = 1;
    // For the hole depth of 20 this gives 10.
    CCycles_percage_phases_drill* first = DrillPhase("$depth/2");
    first->work_feed = "auto";
    first->passes = "3";
    first->pass_type = 0;
    first->rapid_approach = "2.5";
    first->pause_delay = "0.5";
    first->retract_feed = "900";
    // $diam is the hole's diameter: 6 / 3 gives the 2 expected below, where the tool's 8 would
    // give 2.67.
    first->retract_distance = "$diam/3";
    first->phase_type = 4;
    first->pause_type = 1;
    first->spindle_down.SetValue(0);
    first->spindle_retract.SetValue(800);
    first->active_correction = 1;
    CCycles_percage_phases_drill* second = DrillPhase("$depth");
    second->work_feed = "120";
    second->passes = "auto";

    PP_Mivo_CYCLE_DRILL_PHASES_INFOS r;
    std::memset(&r, 0, sizeof r);
    // A marker value: with pass_type 0 and a number in passes, only the count is filled in.
    r.pass_step = -7;
    ASSERT_EQ(Get_Drill_Phase_Infos(&r, &op, 0, 0), 0);
    EXPECT_EQ(r.depth, 10);
    EXPECT_EQ(r.work_feed, 240);  // "auto": the tool's work feed
    EXPECT_EQ(r.pass_count, 3);
    EXPECT_EQ(r.pass_step, -7);   // left as the caller set it
    EXPECT_EQ(r.rapid_approach, 2.5);
    EXPECT_EQ(r.pause_delay, 0.5);
    EXPECT_EQ(r.retract_feed, 900);
    EXPECT_EQ(r.up_distance_inc, 2);
    EXPECT_EQ(r.phase_type, 4);
    EXPECT_EQ(r.pause_type, 1);
    EXPECT_EQ(r.spindle_down, 1500);  // 0: the tool's speed
    EXPECT_EQ(r.spindle_retract, 800);
    EXPECT_EQ(r.correction, 0);       // only thread milling carries its correction

    ASSERT_EQ(Get_Drill_Phase_Infos(&r, &op, 1, 0), 0);
    // 20 / 2 from phase 0 plus 20 from phase 1.
    EXPECT_EQ(r.depth, 30);  // the depths of phases 0 and 1
    EXPECT_EQ(r.work_feed, 120);
    EXPECT_EQ(r.pass_step, 2.5);  // "auto": the tool's pass depth
    EXPECT_EQ(r.pass_count, 0);

    // A hole beyond the positions: diameter and depth 0.
    ASSERT_EQ(Get_Drill_Phase_Infos(&r, &op, 1, 1), 0);
    // Both formulas evaluate to 0, yet the call still reports success; only a bad phase index is
    // refused here.
    EXPECT_EQ(r.depth, 0);

    // A phase that does not exist leaves the record untouched.
    std::memset(&r, 0x5a, sizeof r);
    // The nonzero fill makes even a stray write of 0 show up in the comparison.
    PP_Mivo_CYCLE_DRILL_PHASES_INFOS before = r;
    EXPECT_EQ(Get_Drill_Phase_Infos(&r, &op, 2, 0), 1);
    EXPECT_EQ(Get_Drill_Phase_Infos(&r, &op, -1, 0), 1);
    EXPECT_EQ(std::memcmp(&r, &before, sizeof r), 0);

    // Thread milling carries the phase's correction; a pass count by value.
    op.cycle->cycle_type = 7;
    // The text "3" is unchanged, but pass_type 1 makes it a step: pass_step becomes 3 and
    // pass_count 0.
    first->pass_type = 1;
    ASSERT_EQ(Get_Drill_Phase_Infos(&r, &op, 0, 0), 0);
    EXPECT_EQ(r.correction, 1);
    EXPECT_EQ(r.pass_count, 0);
    EXPECT_EQ(r.pass_step, 3);
    // active_correction is still 1 on the phase, so the 0 comes from the cycle type alone, and it
    // must overwrite the 1 left by the previous call.
    op.cycle->cycle_type = 5;
    ASSERT_EQ(Get_Drill_Phase_Infos(&r, &op, 0, 0), 0);
    EXPECT_EQ(r.correction, 0);
}

// Milling phases hold numbers instead of formula texts and have no feed or spindle set here, so
// the expected feed and both speeds are the tool's.
TEST_F(DrillPhaseInfosTest, HoleMillingPhase)
{
    op.cycle->cycle_type = 9;
    auto* p = static_cast<CCycles_percage_phases_mill*>(op.cycle->AddPhase());
    p->rapid_approach.SetValue(3);
    p->type = 2;
    p->correction = 1;
    // Read as a count because depth_pass_type is 0, and truncated: 4.7 gives 4 passes, not 5.
    p->depth_passes.SetValue(4.7);
    p->depth_pass_type = 0;
    PP_Mivo_CYCLE_DRILL_PHASES_INFOS r;
    std::memset(&r, 0, sizeof r);
    r.retract_feed = 11;
    ASSERT_EQ(Get_Drill_Phase_Infos(&r, &op, 0, 0), 0);
    EXPECT_EQ(r.rapid_approach, 3);
    EXPECT_EQ(r.up_distance_inc, 0);
    EXPECT_EQ(r.work_feed, 240);
    EXPECT_EQ(r.retract_feed, 11);  // not written
    EXPECT_EQ(r.spindle_down, 1500);
    EXPECT_EQ(r.spindle_retract, 1500);
    EXPECT_EQ(r.pass_count, 4);
    EXPECT_EQ(r.phase_type, 2);
    EXPECT_EQ(r.pause_type, 0);
    EXPECT_EQ(r.correction, 1);
}

TEST_F(DrillPhaseInfosTest, AnOperationWithoutDrillingCycle)
{
    PP_Mivo_CYCLE_DRILL_PHASES_INFOS r{};
    op.defUsi->SetCycle(nullptr);
    // The definition owned the cycle and no longer holds it, so the operation's own pointer is
    // cleared too. A missing cycle and a null operation both return 1, the same result as a phase
    // that does not exist.
    op.cycle = nullptr;
    EXPECT_EQ(Get_Drill_Phase_Infos(&r, &op, 0, 0), 1);
    EXPECT_EQ(Get_Drill_Phase_Infos(&r, nullptr, 0, 0), 1);
}

} // namespace
