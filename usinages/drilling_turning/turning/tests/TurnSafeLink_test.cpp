// Collision-free links of the turning path.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "contours/Profile.h"
#include "drilling_turning/turning/TurnLinks.h"
#include "geometry/Segment_type.h"
#include "geometry/Tech_infos_type.h"
#include "operations/Strategies.h"
#include "tools/Tool.h"

namespace {

struct Item {
    int kind;  // -1 segment
    CVector a, b;
    double value;
};

std::vector<Item> Items(const CGrElemTree& path)
{
    std::vector<Item> out;
    for (POSITION pos = path.GetHeadPosition(); pos;) {
        CGraphicElem* e = path.GetNext(pos);
        if (auto* r = dynamic_cast<CTech_infos_type*>(e))
            out.push_back({r->GetKind(), {}, {}, r->GetValue()});
        else if (auto* s = dynamic_cast<CSegment_type*>(e))
            out.push_back({-1, s->GetStart(), s->GetEnd(), 0});
    }
    return out;
}

class SafeLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        tool.Family = TOOL_FAMILY_TURN;
        tool.diameter.SetValue(0.4);  // nose radius: cutting diameter 0.8, d = 1.6
        strategies.short_transitions.max_dist = "50%";
        strategies.short_transitions.approach.SetValue(0.5);
        strategies.long_transitions.approach.SetValue(2);
        strategies.short_transitions.StopCoolant = 0;
        strategies.long_transitions.StopCoolant = 0;
    }
    void TearDown() override
    {
        DeleteElems(&path);
        profile.DeleteAll();
    }
    std::vector<Item> Link(CVector a, CVector b, int side = 0)
    {
        const double feeds[3] = {400, 100, 50};
        linked = Turn_Safe_Link(path, feeds, strategies, tool, side, 0, profile, 0, 0, 0, 9, 0, a, b, CVector());
        return Items(path);
    }
    bool linked = false;
    std::vector<Item> Moves(const std::vector<Item>& items)
    {
        std::vector<Item> out;
        for (const Item& i : items)
            if (i.kind == -1)
                out.push_back(i);
        return out;
    }

    CTool tool;
    CStrategies strategies;
    CProfile profile;
    CGrElemTree path;
};

TEST_F(SafeLink, NothingBetweenGivesOneRapidMoveAndTheApproach)
{
    profile.AddTail(new CSegment_type(CVector(0, 0, 0), CVector(30, 0, 0)));
    const std::vector<Item> items = Link(CVector(0, 20, 0), CVector(30, 20, 0));
    const std::vector<Item> moves = Moves(items);
    ASSERT_EQ(moves.size(), 2u);
    // Long transition (30 > 0.4): approach 2.
    EXPECT_NEAR(moves[0].b.x, 28, 1e-9);
    EXPECT_NEAR(moves[1].b.x, 30, 1e-9);
    // Rapid, then the approach feed, then the caller's second feed restored.
    std::vector<double> feeds;
    for (const Item& i : items)
        if (i.kind == 0)
            feeds.push_back(i.value);
    EXPECT_EQ(feeds, (std::vector<double>{0, 50, 100}));
}

TEST_F(SafeLink, AroundTheProfileAndAwayFromItsEdge)
{
    // A wall crossing the direct move: the link goes through A + w.
    profile.AddTail(new CSegment_type(CVector(10, 0, 0), CVector(10, 10.5, 0)));
    std::vector<Item> moves = Moves(Link(CVector(0, 10, 0), CVector(30, 10, 0)));
    ASSERT_GE(moves.size(), 2u);
    EXPECT_NEAR(moves[0].b.x, 1.6, 1e-9);
    EXPECT_NEAR(moves[0].b.y, 11.6, 1e-9);
    for (const Item& m : moves) {
        // No move crosses the wall below its top.
        if ((m.a.x - 10) * (m.b.x - 10) < 0) {
            const double y = m.a.y + (m.b.y - m.a.y) * (10 - m.a.x) / (m.b.x - m.a.x);
            EXPECT_GT(y, 10.5);
        }
    }
    DeleteElems(&path);
    profile.DeleteAll();
    // A profile 0.5 below the direct move: not crossed, but too near (c = 1).
    profile.AddTail(new CSegment_type(CVector(5, 9.5, 0), CVector(25, 9.5, 0)));
    moves = Moves(Link(CVector(0, 10, 0), CVector(30, 10, 0)));
    EXPECT_GT(moves.size(), 2u);
    EXPECT_NEAR(moves[0].b.y, 11.6, 1e-9);
}

TEST_F(SafeLink, NeverAnUntestedLink)
{
    // B inside a closed box: every shape and the detour cross it; nothing is appended.
    const CVector c[5] = {{20, 5, 0}, {40, 5, 0}, {40, 15, 0}, {20, 15, 0}, {20, 5, 0}};
    for (int i = 0; i < 4; ++i)
        profile.AddTail(new CSegment_type(c[i], c[i + 1]));
    EXPECT_TRUE(Link(CVector(0, 10, 0), CVector(30, 10, 0)).empty());
    EXPECT_FALSE(linked);
    // A long wall along the whole box of the moves: no shape clears it within the box, the
    // detour above the profile's box does, and every move stays off the wall.
    DeleteElems(&path);
    profile.DeleteAll();
    profile.AddTail(new CSegment_type(CVector(-50, 0, 0), CVector(10, 0, 0)));
    profile.AddTail(new CSegment_type(CVector(10, 0, 0), CVector(10, 30, 0)));
    profile.AddTail(new CSegment_type(CVector(10, 30, 0), CVector(11, 30, 0)));
    profile.AddTail(new CSegment_type(CVector(11, 30, 0), CVector(11, 0, 0)));
    profile.AddTail(new CSegment_type(CVector(11, 0, 0), CVector(80, 0, 0)));
    const auto moves = Moves(Link(CVector(0, 5, 0), CVector(30, 5, 0)));
    EXPECT_TRUE(linked);
    ASSERT_FALSE(moves.empty());
    EXPECT_NEAR(moves.front().a.x, 0, 1e-9);
    EXPECT_NEAR(moves.back().b.x, 30, 1e-9);
    for (const Item& m : moves) {
        if ((m.a.x - 10.5) * (m.b.x - 10.5) < 0) {
            EXPECT_GT(std::min(m.a.y, m.b.y), 30);
        }
    }
}

TEST_F(SafeLink, TransitionSettingsAndCoolant)
{
    profile.AddTail(new CSegment_type(CVector(0, 0, 0), CVector(30, 0, 0)));
    strategies.long_transitions.StopCoolant = 1;
    strategies.short_transitions.StopCoolant = 0;
    std::vector<Item> items = Link(CVector(0, 20, 0), CVector(30, 20, 0));
    int stops = 0;
    for (const Item& i : items)
        stops += i.kind == TECH_COOLANT && i.value == 0;
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(items.front().kind, TECH_COOLANT);
    DeleteElems(&path);
    // A short link (0.3 <= 0.4): the short approach 0.5 does not fit; no coolant stop.
    items = Link(CVector(0, 20, 0), CVector(0.3, 20, 0));
    for (const Item& i : items)
        EXPECT_NE(i.kind, TECH_COOLANT);
    const std::vector<Item> moves = Moves(items);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_NEAR(moves[0].b.x, 0.3, 1e-12);
}

} // namespace
