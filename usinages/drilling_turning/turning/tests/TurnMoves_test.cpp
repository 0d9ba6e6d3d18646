// Retract, angled retract, safe approach and gap moves of the turning path.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "contours/Profile.h"
#include "drilling_turning/turning/TurnMoves.h"
#include "geometry/Segment_type.h"
#include "geometry/Tech_infos_type.h"
#include "operations/Strategies.h"
#include "tools/Tool.h"

namespace {

struct Seg {
    CVector a, b;
};

std::vector<Seg> Segs(const CGrElemTree& path)
{
    std::vector<Seg> out;
    for (POSITION pos = path.GetHeadPosition(); pos;)
        if (auto* s = dynamic_cast<CSegment_type*>(path.GetNext(pos)))
            out.push_back({s->GetStart(), s->GetEnd()});
    return out;
}

bool Near(const CVector& p, double x, double y)
{
    return std::fabs(p.x - x) < 0.0005 && std::fabs(p.y - y) < 0.0005;
}

class TurnMoves : public ::testing::Test {
protected:
    void SetUp() override
    {
        tool.Family = TOOL_FAMILY_TURN;
        tool.diameter.SetValue(0.4);
        for (int i = 0; i < 10; ++i)
            feeds[i] = 100 + i;
    }
    void TearDown() override
    {
        DeleteElems(&path);
        profile.DeleteAll();
    }
    // A path whose last move ends at the point.
    void EndAt(CVector p)
    {
        path.AddTail(new CSegment_type(p + CVector(5, 0, 0), p));
    }
    void Wall(std::vector<CVector> pts)
    {
        for (size_t i = 1; i < pts.size(); ++i)
            profile.AddTail(new CSegment_type(pts[i - 1], pts[i]));
        profile.UpdateFlags();
    }
    CTool tool;
    CStrategies strategies;
    double feeds[10];
    CGrElemTree path;
    CProfile profile;
};

TEST_F(TurnMoves, RetractPointKinds)
{
    EndAt(CVector(10, 20, 0));
    struct Case {
        int kind, side, direction;
        double v;
        double x, y;
    } cases[] = {
        {3, 1, 0, 5, 10, 15}, {3, 0, 0, 5, 10, 25}, {4, 0, 0, 5, 15, 20},
        // The last move runs along -x: off the stock, up on side 0 and down on side 1.
        {2, 0, 0, 3, 10, 23}, {2, 1, 0, 3, 10, 17},
    };
    for (const Case& c : cases) {
        const int kinds[2] = {c.kind, c.kind};
        const double values[2] = {c.v, c.v};
        CVector points[2];
        CVector end;
        Turn_Retract_Points(path, &end, nullptr, nullptr, kinds, points, values, c.side, c.direction, nullptr);
        EXPECT_TRUE(Near(end, 10, 20));
        EXPECT_TRUE(Near(points[0], c.x, c.y)) << c.kind << " side " << c.side << ": " << points[0].x << " "
                                                << points[0].y;
    }
    // Kind 1: the reference box's corner moved by v / sqrt 2 on both axes.
    Wall({{0, 5, 0}, {20, 5, 0}, {20, 12, 0}});
    const int kinds[2] = {1, 1};
    const double values[2] = {std::sqrt(2.0), std::sqrt(2.0)};
    CVector points[2];
    Turn_Retract_Points(path, nullptr, nullptr, nullptr, kinds, points, values, 0, 0, &profile);
    EXPECT_TRUE(Near(points[0], 21, 13));
    Turn_Retract_Points(path, nullptr, nullptr, nullptr, kinds, points, values, 1, 1, &profile);
    EXPECT_TRUE(Near(points[0], -1, 4));
}

TEST_F(TurnMoves, RetractMoveOrders)
{
    struct Case {
        int order;
        std::vector<CVector> corners;
    } cases[] = {
        {0, {{10, 20, 0}, {10, 40, 0}, {30, 40, 0}}},
        {1, {{10, 20, 0}, {30, 20, 0}, {30, 40, 0}}},
        {2, {{10, 20, 0}, {30, 40, 0}}},
    };
    for (const Case& c : cases) {
        DeleteElems(&path);
        EndAt(CVector(10, 20, 0));
        TurnRetract r;
        r.kinds[0] = r.kinds[1] = 0;
        r.points[0] = r.points[1] = CVector(30, 40, 0);
        r.orders[0] = r.orders[1] = c.order;
        Turn_Add_Retract(path, r, 0, 0, feeds, strategies, tool, nullptr, TurnCompensation(), 0.8);
        const auto s = Segs(path);
        ASSERT_EQ(s.size(), c.corners.size()) << c.order;  // the move before, then the retract
        for (size_t i = 1; i < s.size(); ++i) {
            EXPECT_TRUE(Near(s[i].a, c.corners[i - 1].x, c.corners[i - 1].y)) << c.order;
            EXPECT_TRUE(Near(s[i].b, c.corners[i].x, c.corners[i].y)) << c.order;
        }
        // The retract feed before the moves.
        bool feedSeen = false;
        for (POSITION pos = path.GetHeadPosition(); pos;)
            if (auto* t = dynamic_cast<CTech_infos_type*>(path.GetNext(pos)))
                feedSeen = feedSeen || (t->GetKind() == TECH_FEED && t->GetValue() == feeds[3]);
        EXPECT_TRUE(feedSeen);
    }
    // A point on the last move's end appends nothing for it; both on it, nothing at all.
    DeleteElems(&path);
    EndAt(CVector(10, 20, 0));
    TurnRetract r;
    r.points[0] = CVector(10, 20, 0);
    r.points[1] = CVector(10, 30, 0);
    Turn_Add_Retract(path, r, 0, 0, feeds, strategies, tool, nullptr, TurnCompensation(), 0.8);
    auto s = Segs(path);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_TRUE(Near(s[1].b, 10, 30));
    DeleteElems(&path);
    EndAt(CVector(10, 20, 0));
    r.points[1] = CVector(10, 20, 0);
    Turn_Add_Retract(path, r, 0, 0, feeds, strategies, tool, nullptr, TurnCompensation(), 0.8);
    EXPECT_EQ(path.GetCount(), 1);
}

TEST_F(TurnMoves, AutomaticRetractAvoidsTheProfile)
{
    // A wall between the end and the target: straight and radial-first cross it, axial first
    // passes under... here the wall stands above the end, so only the axial-first pair is free.
    Wall({{15, 22, 0}, {15, 50, 0}});
    EndAt(CVector(10, 20, 0));
    TurnRetract r;
    r.points[0] = r.points[1] = CVector(30, 40, 0);
    r.orders[0] = r.orders[1] = 3;
    Turn_Add_Retract(path, r, 0, 0, feeds, strategies, tool, &profile, TurnCompensation(), 0.8);
    auto s = Segs(path);
    ASSERT_EQ(s.size(), 3u);
    EXPECT_TRUE(Near(s[1].b, 30, 20));
    EXPECT_TRUE(Near(s[2].b, 30, 40));
    // Walled in on every attempt: the link at the safe level above the reference box.
    DeleteElems(&path);
    profile.DeleteAll();
    Wall({{15, 0, 0}, {15, 50, 0}, {32, 50, 0}});
    EndAt(CVector(10, 20, 0));
    Turn_Add_Retract(path, r, 0, 0, feeds, strategies, tool, &profile, TurnCompensation(), 0.8);
    s = Segs(path);
    ASSERT_GE(s.size(), 3u);
    double top = -1;
    for (size_t i = 1; i < s.size(); ++i)
        top = std::max(top, s[i].b.y);
    EXPECT_GE(top, 50 + 0.8 - 0.0005);
    EXPECT_TRUE(Near(s.back().b, 30, 40));
}

TEST_F(TurnMoves, AngledRetractTurnsByHalfStepsUntilFree)
{
    // Walls that block 30 and 45 degrees off the initial direction (+x): the move lands at 60.
    const double L = 2;
    auto blockAt = [&](double deg) {
        const double a = deg * GEOM_PI / 180;
        const CVector p(L * 0.8 * std::cos(a), L * 0.8 * std::sin(a), 0);
        const CVector t(-std::sin(a) * 0.2, std::cos(a) * 0.2, 0);
        profile.AddTail(new CSegment_type(p - t, p + t));
    };
    blockAt(30);
    blockAt(45);
    profile.UpdateFlags();
    CVector c(0, 0, 0), next;
    const CVector nextStroke(0, -3, 0);
    ASSERT_TRUE(Turn_Angled_Retract(&c, &nextStroke, &next, 0, GEOM_PI / 6, L, 400, 0, path, 0, &profile,
                                    CVector(1, 0, 0)));
    EXPECT_NEAR(std::atan2(c.y, c.x) * 180 / GEOM_PI, 60, 1e-6);
    EXPECT_NEAR(c.Length(), L, 1e-9);
    // The next start rises by the move's rise, not below the new current point.
    EXPECT_NEAR(next.y, c.y, 1e-6);
}

TEST_F(TurnMoves, AngledRetractStopsWithinOneTurn)
{
    // A ring around the start: every direction crosses it.
    const int n = 16;
    for (int i = 0; i < n; ++i) {
        const double a0 = 2 * GEOM_PI * i / n, a1 = 2 * GEOM_PI * (i + 1) / n;
        profile.AddTail(new CSegment_type(CVector(std::cos(a0), std::sin(a0), 0), CVector(std::cos(a1), std::sin(a1), 0)));
    }
    profile.UpdateFlags();
    for (double angle : {GEOM_PI / 6, 0.0, 1e-3}) {
        DeleteElems(&path);
        CVector c(0, 0, 0), next;
        EXPECT_FALSE(Turn_Angled_Retract(&c, nullptr, &next, 1, angle, 3, 400, 1, path, 0, &profile,
                                         CVector(1, 0, 0)))
            << angle;
        EXPECT_TRUE(Near(c, 0, 0));
        // Only the compensation cancel and the feed.
        EXPECT_TRUE(Segs(path).empty()) << angle;
        EXPECT_EQ(path.GetCount(), 2) << angle;
    }
}

TEST_F(TurnMoves, SafeApproachDetoursAroundTheProfile)
{
    // A block in the way of the straight move (0,0) -> (20,0).
    Wall({{8, -5, 0}, {8, 5, 0}, {12, 5, 0}, {12, -5, 0}, {8, -5, 0}});
    CGrElemTree moves;
    moves.AddTail(new CSegment_type(CVector(0, 0, 0), CVector(20, 0, 0)));
    moves.AddTail(new CSegment_type(CVector(20, 0, 0), CVector(20, 0.0001, 0)));  // too short: deleted
    Turn_Safe_Approach(nullptr, moves, profile, nullptr, 0, 1.0);
    const auto s = Segs(moves);
    ASSERT_FALSE(s.empty());
    EXPECT_TRUE(Near(s.front().a, 0, 0));
    EXPECT_TRUE(Near(s.back().b, 20, 0));
    for (size_t i = 0; i < s.size(); ++i) {
        EXPECT_FALSE(Turn_Move_Crosses(s[i].a, s[i].b, &profile)) << i;
        if (i) {
            EXPECT_TRUE(Near(s[i].a, s[i - 1].b.x, s[i - 1].b.y));
        }
    }
    // Over the block at its top + d.
    double top = -1e9;
    for (const Seg& g : s)
        top = std::max(top, g.b.y);
    EXPECT_NEAR(top, 6.0, 0.0005);
    DeleteElems(&moves);
    // A free move stays as it is.
    moves.AddTail(new CSegment_type(CVector(0, 10, 0), CVector(20, 10, 0)));
    Turn_Safe_Approach(nullptr, moves, profile, nullptr, 0, 1.0);
    ASSERT_EQ(Segs(moves).size(), 1u);
    DeleteElems(&moves);
}

TEST_F(TurnMoves, ExtendIfFreeAndLinkAroundBox)
{
    Wall({{10, -5, 0}, {10, 5, 0}});
    CSegment_type free(CVector(0, 10, 0), CVector(5, 10, 0));
    EXPECT_TRUE(Elem_Extend_If_Free(tool, free, 1, profile));
    EXPECT_TRUE(Near(free.GetEnd(), 5.8, 10));
    CSegment_type blocked(CVector(0, 0, 0), CVector(9.5, 0, 0));
    EXPECT_FALSE(Elem_Extend_If_Free(tool, blocked, 1, profile));
    EXPECT_TRUE(Near(blocked.GetEnd(), 9.5, 0));
    EXPECT_TRUE(Elem_Extend_If_Free(tool, blocked, 0, profile));
    EXPECT_TRUE(Near(blocked.GetStart(), -0.8, 0));

    // Around the box: axial to its minimum x, radial to Q.y, then to Q.
    const double f[3] = {1, 2, 3};
    Turn_Link_Around_Box(CVector(-20, 3, 0), CVector(12, 8, 0), f, &profile, 1, TECH_CUTCOM_LEFT, 4, 0, 0, path);
    const auto s = Segs(path);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_TRUE(Near(s[0].b, -20, 8));
    EXPECT_TRUE(Near(s[1].b, 12, 8));
    std::vector<int> kinds;
    for (POSITION pos = path.GetHeadPosition(); pos;)
        if (auto* t = dynamic_cast<CTech_infos_type*>(path.GetNext(pos)))
            kinds.push_back(t->GetKind());
    ASSERT_GE(kinds.size(), 3u);
    EXPECT_EQ(kinds.front(), TECH_CUTCOM_OFF);
    EXPECT_EQ(kinds.back(), TECH_CUTCOM_LEFT);
}

}  // namespace
