// Links between turning passes: the level, the clearance move, the records and the merging.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "drilling_turning/turning/TurnLinks.h"
#include "geometry/Arc_type.h"
#include "geometry/Segment_type.h"
#include "geometry/Tech_infos_type.h"
#include "operations/Strategies.h"
#include "tools/Tool.h"

namespace {

struct Step {
    int kind;  // -1 a segment
    CVector a, b;
    double value;
};

std::vector<Step> Steps(const CGrElemTree& path)
{
    std::vector<Step> out;
    for (POSITION pos = path.GetHeadPosition(); pos;) {
        CGraphicElem* e = path.GetNext(pos);
        if (auto* r = dynamic_cast<CTech_infos_type*>(e))
            out.push_back({r->GetKind(), {}, {}, r->GetValue()});
        else if (auto* s = dynamic_cast<CSegment_type*>(e))
            out.push_back({-1, s->GetStart(), s->GetEnd(), 0});
        else
            out.push_back({-2, {}, {}, 0});
    }
    return out;
}

class TurnLinks : public ::testing::Test {
protected:
    void SetUp() override
    {
        tool.diameter.SetValue(0.8);  // a nose radius 0.4: cutting diameter 0.8
        tool.Family = TOOL_FAMILY_TURN;
        tool.cut_conditions.coolant = 3;
        for (CTransitionSettings* t : {&strategies.short_transitions, &strategies.long_transitions}) {
            t->altitude_type = 0;
            t->approach.SetValue(0);
            t->up.SetValue(0);
            t->StopCoolant = 0;
        }
        strategies.short_transitions.max_dist = "50%";
    }
    void TearDown() override { DeleteElems(&path); }
    void Link(CVector a, CVector b, int side = 0, const double* limit = nullptr, int compensation = 0)
    {
        const double feeds[4] = {500, 100, 50, 0};
        const double extra[5] = {0, 0, 1, 0, -1};
        Turn_Link_Passes(feeds, path, strategies, tool, side, compensation, 0, 7, 9, 0, limit, a, b, extra);
    }

    CTool tool;
    CStrategies strategies;
    CGrElemTree path;
};

TEST_F(TurnLinks, SameLevelAfterAnArcIsOneTraverse)
{
    path.AddTail(new CArc_type(CVector(0, 10, 0), CVector(5, 15, 0), 1, CVector(0, 15, 0)));
    const size_t before = Steps(path).size();
    Link(CVector(5, 15, 0), CVector(40, 15, 0));
    const std::vector<Step> s = Steps(path);
    ASSERT_EQ(s.size(), before + 2);
    EXPECT_EQ(s[before].kind, 0);
    EXPECT_EQ(s[before].value, 100);  // working feed: A.y is not above B.y
    EXPECT_EQ(s[before + 1].kind, -1);
    EXPECT_NEAR(s[before + 1].b.x, 40, 1e-12);
}

TEST_F(TurnLinks, ClearanceMoveAndLevels)
{
    // A pass along x ending at the level already reached: the 45 degree clearance of r sqrt 2.
    path.AddTail(new CSegment_type(CVector(30, 10, 0), CVector(10, 10, 0)));
    Link(CVector(10, 10, 0), CVector(30, 10, 0));
    std::vector<Step> s = Steps(path);
    const Step* clearance = nullptr;
    for (const Step& st : s)
        if (st.kind == -1 && st.a.Dist(CVector(10, 10, 0)) < 1e-12)
            clearance = &st;
    ASSERT_NE(clearance, nullptr);
    // r is the tool's cutting diameter: twice the nose radius 0.8.
    EXPECT_NEAR(clearance->a.Dist(clearance->b), 1.6 * std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(clearance->b.y, 11.6, 1e-12);
    EXPECT_NEAR(clearance->b.x, 8.4, 1e-12);
    DeleteElems(&path);

    // Altitude type 3, up 2, side 0: A.y 10, B.y 8 -> level 12, and the approach above B.
    strategies.short_transitions.altitude_type = 3;
    strategies.long_transitions.altitude_type = 3;
    strategies.long_transitions.up.SetValue(2);
    strategies.long_transitions.approach.SetValue(1);
    Link(CVector(0, 10, 0), CVector(20, 8, 0));
    s = Steps(path);
    double top = -1e9;
    for (const Step& st : s)
        if (st.kind == -1)
            top = std::max({top, st.a.y, st.b.y});
    EXPECT_NEAR(top, 12, 1e-12);
    DeleteElems(&path);
    // With the approach 5 the level is at least B.y + 5 = 13.
    strategies.long_transitions.approach.SetValue(5);
    Link(CVector(0, 10, 0), CVector(20, 8, 0));
    top = -1e9;
    for (const Step& st : Steps(path))
        if (st.kind == -1)
            top = std::max({top, st.a.y, st.b.y});
    EXPECT_NEAR(top, 13, 1e-12);
    DeleteElems(&path);
    // Side 1 (inside) leaves the material towards the axis: from the lower of 10 and 12 down by
    // the lift 2 to 8, or to the limit 6 when it is lower; never below B.y - approach.
    strategies.long_transitions.approach.SetValue(1);
    for (int withLimit = 0; withLimit < 2; ++withLimit) {
        DeleteElems(&path);
        const double limit = 6;
        Link(CVector(0, 10, 0), CVector(20, 12, 0), 1, withLimit ? &limit : nullptr);
        double lowest = 1e9;
        for (const Step& st : Steps(path))
            if (st.kind == -1)
                lowest = std::min({lowest, st.a.y, st.b.y});
        EXPECT_NEAR(lowest, withLimit ? 6 : 8, 1e-12);
    }
}

TEST_F(TurnLinks, ShortAndLongTransitionsAndTheCoolant)
{
    // 50 % of the tool diameter 0.8 is 0.4: a link of 0.3 is short, one of 5 long.
    strategies.short_transitions.altitude_type = 3;
    strategies.short_transitions.up.SetValue(1);
    strategies.long_transitions.altitude_type = 3;
    strategies.long_transitions.up.SetValue(4);
    strategies.long_transitions.StopCoolant = 1;
    Link(CVector(0, 10, 0), CVector(0.3, 10, 0));
    double top = -1e9;
    for (const Step& st : Steps(path))
        if (st.kind == -1)
            top = std::max({top, st.a.y, st.b.y});
    EXPECT_NEAR(top, 11, 1e-12);
    DeleteElems(&path);
    Link(CVector(0, 10, 0), CVector(5, 10, 0));
    int stops = 0, restarts = 0;
    top = -1e9;
    for (const Step& st : Steps(path)) {
        if (st.kind == TECH_COOLANT)
            (st.value == 0 ? stops : restarts) += 1;
        if (st.kind == -1)
            top = std::max({top, st.a.y, st.b.y});
    }
    EXPECT_NEAR(top, 14, 1e-12);
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(restarts, 1);
    DeleteElems(&path);
    // A link that only approaches (same x and level, altitude 0): no coolant record.
    strategies.long_transitions.altitude_type = 0;
    Link(CVector(5, 20, 0), CVector(5, 10, 0));
    for (const Step& st : Steps(path))
        EXPECT_NE(st.kind, TECH_COOLANT);
}

TEST_F(TurnLinks, MovesThatContinueEachOtherAreMerged)
{
    // The retract continues the pass's last segment straight up: one segment.
    path.AddTail(new CSegment_type(CVector(10, 0, 0), CVector(10, 4, 0)));
    strategies.short_transitions.altitude_type = 2;
    strategies.short_transitions.altitude_value.SetValue(9);
    strategies.long_transitions = strategies.short_transitions;
    // Across (e.x = 0) with the level not reached: a clearance move; then the level.
    Link(CVector(10, 4, 0), CVector(30, 4, 0));
    const std::vector<Step> s = Steps(path);
    for (size_t i = 1; i < s.size(); ++i) {
        if (s[i].kind == -1 && s[i - 1].kind == -1) {
            EXPECT_FALSE(std::fabs((s[i].b - s[i].a).x * (s[i - 1].b - s[i - 1].a).y -
                                   (s[i].b - s[i].a).y * (s[i - 1].b - s[i - 1].a).x) < 1e-9)
                << "two collinear segments in a row at " << i;
        }
    }
    // The clearance (up to 7.2) and the retract to the level 9 are one move.
    bool merged = false;
    for (const Step& st : s)
        merged = merged || (st.kind == -1 && st.a.Dist(CVector(10, 4, 0)) < 1e-9 && st.b.Dist(CVector(10, 9, 0)) < 1e-9);
    EXPECT_TRUE(merged);
}

} // namespace
