// Special threads: positions across a level, depth levels, thread starts and their records.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "TurnFixture.h"
#include "drilling_turning/turning/TurnThreadProfiles.h"

namespace {

TEST(TurnSpecialThreadSteps, LateralStepAndPositionOrders)
{
    EXPECT_NEAR(Turn_Thread_Lateral_Step(-0.01, 0.4), 2 * std::sqrt(0.16 - 0.1521), 1e-12);
    EXPECT_NEAR(Turn_Thread_Lateral_Step(-0.01, 0.4), 0.17776, 0.00001);
    EXPECT_DOUBLE_EQ(Turn_Thread_Lateral_Step(0.3, 0.4), 0.3);
    EXPECT_DOUBLE_EQ(Turn_Thread_Lateral_Step(-1e-9, 0.4), 0.4);  // no scallop: r
    struct Case {
        int mode;
        std::vector<double> q;
    };
    const Case cases[] = {{3, {0, 1, 0.25, 0.75, 0.5}},
                          {0, {0.5, 0.25, 0, 0.75, 1}},
                          {1, {0, 0.25, 0.5, 0.75, 1}},
                          {4, {0, 0.25, 0.5, 0.75, 1}},
                          {2, {1, 0.75, 0.5, 0.25, 0}},
                          {5, {1, 0.75, 0.5, 0.25, 0}}};
    for (const Case& c : cases)
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(Turn_Thread_Position(c.mode, i, 5, 0.25, 1), c.q[i], 1e-12) << c.mode << " " << i;
    // Mode 0 with an even count starts at the middle too.
    const double even[4] = {2.0 / 3, 1, 1.0 / 3, 0};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(Turn_Thread_Position(0, i, 4, 1.0 / 3, 1), even[i], 1e-12) << i;
}

class SpecialThreads : public TurnFixture {
protected:
    void SetUp() override
    {
        TurnFixture::SetUp();
        op->strategy = 9;
        tool->diameter.SetValue(0.2);  // the nose radius r
        cycle->CORRECTOR = 1;
        cycle->mode_picture = 1;
        cycle->MACH_ANGLE.SetValue(0.5);
        cycle->Z_PROF_PASS = "0.3";
        cycle->pass_count = 0;
        cycle->NB_FILETS.SetValue(1);
        cycle->STEP.SetValue(2);
        cycle->thread_angle.SetValue(180);
        // A V-shaped tooth space 2 wide and 1 deep, in its own frame.
        auto* form = new CGrElemTree;
        form->AddTail(new CSegment_type(CVector(-1, 0, 0), CVector(0, -1, 0)));
        form->AddTail(new CSegment_type(CVector(0, -1, 0), CVector(1, 0, 0)));
        cycle->SetThreadProfile(form);
        Profile({{30, 10, 0}, {0, 10, 0}});
    }
    // The threading passes (the moves between 33 and 34), each as its moves.
    std::vector<std::vector<TurnStep>> Passes(const std::vector<TurnStep>& steps, int* cancelsAfter = nullptr)
    {
        std::vector<std::vector<TurnStep>> out;
        bool in = false;
        int cancels = 0;
        for (size_t i = 0; i < steps.size(); ++i) {
            const TurnStep& s = steps[i];
            if (s.kind == TECH_BLOCK_END2) {
                in = true;
                out.emplace_back();
            } else if (s.kind == TECH_BLOCK_BEGIN2) {
                in = false;
                if (i + 1 < steps.size() && steps[i + 1].kind == TECH_CUTCOM_OFF)
                    ++cancels;
            } else if (in && s.kind < 0) {
                out.back().push_back(s);
            }
        }
        if (cancelsAfter)
            *cancelsAfter = cancels;
        return out;
    }
};

TEST_F(SpecialThreads, LevelsPositionsAndRecords)
{
    const auto steps = Run();
    int cancels = 0;
    const auto passes = Passes(steps, &cancels);
    ASSERT_GE(passes.size(), 4u);
    // A kind-11 record after each pass (the last one's moves to the end of the path).
    EXPECT_EQ(cancels, static_cast<int>(passes.size()) - 1);
    EXPECT_EQ(steps.back().kind, TECH_CUTCOM_OFF);
    // The end-of-thread record follows the passes.
    bool end35 = false;
    for (const TurnStep& s : steps)
        end35 |= s.kind == TECH_BLOCK_END_ALWAYS;
    EXPECT_TRUE(end35);
    // Every pass runs along the thread at one radius; the deepest reaches the root of the tooth
    // space as far as the nose centre can (r / sin 45 above it).
    const double deepest = 10 - (1 - 0.2 * std::sqrt(2.0));
    double lowest = 1e9;
    for (const auto& p : passes) {
        ASSERT_FALSE(p.empty());
        EXPECT_NEAR(p.front().a.x, p.front().b.x, 1e-9);
        lowest = std::min(lowest, p.front().a.x);
    }
    EXPECT_NEAR(lowest, deepest, 0.01);
    // The first position of the first level is cut twice, first half way between the thread
    // surface and the level.
    EXPECT_NEAR(passes[0].front().a.x - 10, (passes[1].front().a.x - 10) / 2, 1e-6);
    EXPECT_NEAR(passes[0].front().b.z, passes[1].front().b.z, 1e-6);
}

TEST_F(SpecialThreads, TwoStartsRepeatEveryPassHalfAPitchEarlier)
{
    const auto one = Passes(Run());
    cycle->NB_FILETS.SetValue(2);
    const auto steps = Run();
    const auto two = Passes(steps);
    ASSERT_EQ(two.size(), 2 * one.size());
    for (size_t i = 0; i < one.size(); ++i) {
        const TurnStep& a = one[i].front();
        const TurnStep& b = two[one.size() + i].front();
        EXPECT_NEAR(b.a.x, a.a.x, 1e-9) << i;
        EXPECT_NEAR(std::fabs(b.a.z - a.a.z), 1, 1e-6) << i;  // half the pitch of 2
    }
    // No link before the first pass of a start: the second start's first pass follows the
    // first start's last pass with its own records only.
    int passIndex = -1;
    bool movedBetween = false;
    for (const TurnStep& s : steps) {
        if (s.kind == TECH_BLOCK_BEGIN2)
            ++passIndex;
        if (passIndex == static_cast<int>(one.size()) - 1 && s.kind < 0)
            movedBetween = true;
        if (s.kind == TECH_BLOCK_END2 && passIndex == static_cast<int>(one.size()) - 1)
            break;
    }
    EXPECT_FALSE(movedBetween);
}

TEST_F(SpecialThreads, OffsetLevelsInsideTheToothForm)
{
    cycle->mode_picture = 4;
    cycle->pass_count = 2;
    const auto passes = Passes(Run());
    ASSERT_FALSE(passes.empty());
    double lowest = 1e9;
    for (const auto& p : passes)
        lowest = std::min(lowest, p.front().a.x);
    // At most two iterations: r, then two level depths inside the form.
    const double twoDeep = 10 - (1 - 2 * 0.3 * std::sqrt(2.0));  // r = 0.2 < 2 x 0.3
    EXPECT_GE(lowest, twoDeep - 0.01);
}

TEST_F(SpecialThreads, BoreThreadCutsOutwards)
{
    DeleteElems(op->machinedGeometry);
    Profile({{0, 10, 0}, {30, 10, 0}});
    cycle->side = 1;
    // The tooth space drawn in the bore's own frame: into the part, upwards.
    auto* form = new CGrElemTree;
    form->AddTail(new CSegment_type(CVector(-1, 0, 0), CVector(0, 1, 0)));
    form->AddTail(new CSegment_type(CVector(0, 1, 0), CVector(1, 0, 0)));
    cycle->SetThreadProfile(form);
    const auto passes = Passes(Run());
    ASSERT_FALSE(passes.empty());
    double highest = -1e9;
    for (const auto& p : passes) {
        EXPECT_NEAR(p.front().a.x, p.front().b.x, 1e-9);
        highest = std::max(highest, p.front().a.x);
    }
    EXPECT_NEAR(highest, 10 + (1 - 0.2 * std::sqrt(2.0)), 0.01);
}


// A threading insert narrower than the tooth space reaches its root on both sides, no deeper
// than the nose radius allows.
TEST_F(SpecialThreads, ThreadingInsertOnShaftAndBore)
{
    tool->type = 8;
    tool->end_length.SetValue(60);
    for (int side : {0, 1}) {
        SCOPED_TRACE(side);
        cycle->side = side;
        DeleteElems(op->machinedGeometry);
        const double sign = side == 0 ? -1 : 1;
        if (side == 0)
            Profile({{30, 10, 0}, {0, 10, 0}});
        else
            Profile({{0, 10, 0}, {30, 10, 0}});
        auto* form = new CGrElemTree;
        form->AddTail(new CSegment_type(CVector(-1, 0, 0), CVector(0, sign, 0)));
        form->AddTail(new CSegment_type(CVector(0, sign, 0), CVector(1, 0, 0)));
        cycle->SetThreadProfile(form);
        const auto passes = Passes(Run());
        ASSERT_FALSE(passes.empty());
        double deepest = 0;
        for (const auto& p : passes)
            deepest = std::max(deepest, sign * (p.front().a.x - 10));
        EXPECT_LE(deepest, 1 - 0.2 * std::sqrt(2.0) + 0.0005);
        EXPECT_GE(deepest, 1 - 0.2 * std::sqrt(2.0) - 0.01);
    }
}

TEST_F(SpecialThreads, NoLateralStepAndARadialPath)
{
    // A lateral step of 0: two positions per level, at its ends (the first cut twice).
    cycle->MACH_ANGLE.SetValue(0);
    const auto passes = Passes(Run());
    EXPECT_EQ(passes.size(), 4u * 3u);  // four levels
    // A thread path square to the axis (on a shaft) has no later start: one start is cut.
    DeleteElems(op->machinedGeometry);
    Profile({{10, 20, 0}, {10, 5, 0}});
    const auto one = Passes(Run()).size();
    EXPECT_GT(one, 0u);
    cycle->NB_FILETS.SetValue(2);
    EXPECT_EQ(Passes(Run()).size(), one);
}

TEST_F(SpecialThreads, NothingToCut)
{
    // No level depth: no scan line, no level; the spindle alone.
    cycle->Z_PROF_PASS = "0";
    auto steps = Run();
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].kind, TECH_SPINDLE_CW);
    // No tooth form.
    cycle->Z_PROF_PASS = "0.3";
    cycle->SetThreadProfile(nullptr);
    EXPECT_EQ(Run().size(), 1u);
}

}  // namespace
