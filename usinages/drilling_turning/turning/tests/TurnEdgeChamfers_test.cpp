// Edge chamfers at the sharp edges of a turning profile.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "contours/Profile.h"
#include "drilling_turning/turning/TurnEdgeChamfers.h"
#include "geometry/Segment_type.h"
#include "geometry/Tech_infos_type.h"
#include "operations/Strategies.h"
#include "tools/Tool.h"

namespace {

struct Mv {
    CVector a, b;
    double feed;
};

class TurnEdgeChamfers : public ::testing::Test {
protected:
    void SetUp() override
    {
        tool.Family = TOOL_FAMILY_TURN;
        tool.diameter.SetValue(0.4);
        tool.cut_length.SetValue(2);
        a.path = &path;
        a.profile = &profile;
        a.tool = &tool;
        a.strategies = &strategies;
        a.side = 0;
        a.edges[0] = CVector(std::cos(GEOM_PI * 0.75), std::sin(GEOM_PI * 0.75), 0);
        a.edges[1] = CVector(std::cos(GEOM_PI * 0.25), std::sin(GEOM_PI * 0.25), 0);
        a.innerLength = 0.5;
        a.outerLength = 2;
        a.feedIn = 100;
        a.feedOut = 300;
        a.rapid = 0;
        a.picked[0] = CVector(1e3, 0, 1e3);  // on no element
        a.picked[1] = CVector(1e3, 0, 1e3);
    }
    void TearDown() override
    {
        DeleteElems(&path);
        profile.DeleteAll();
    }
    void Line(const std::vector<CVector>& pts)
    {
        for (size_t i = 1; i < pts.size(); ++i)
            profile.AddTail(new CSegment_type(pts[i - 1], pts[i]));
        profile.UpdateFlags();
    }
    std::vector<Mv> Moves()
    {
        std::vector<Mv> out;
        double feed = -1;
        for (POSITION pos = path.GetHeadPosition(); pos;) {
            CGraphicElem* e = path.GetNext(pos);
            if (auto* t = dynamic_cast<CTech_infos_type*>(e)) {
                if (t->GetKind() == TECH_FEED)
                    feed = t->GetValue();
            } else if (auto* s = dynamic_cast<CSegment_type*>(e)) {
                out.push_back({s->GetStart(), s->GetEnd(), feed});
            }
        }
        return out;
    }
    CTool tool;
    CStrategies strategies;
    CProfile profile;
    CGrElemTree path;
    TurnEdgeChamferArgs a;
};

TEST_F(TurnEdgeChamfers, SharpEdgesOnly)
{
    // A shaft drawn from the chuck: (0,15) to (20,15), down to (20,10), on to (40,10), then
    // on with a turn of 5 degrees. The shoulder's top edge turns right (chamfered), its foot
    // turns left (positive sense: not chamfered), the 5 degree bend is too flat.
    const double d = 5 * GEOM_PI / 180;
    Line({{0, 15, 0}, {20, 15, 0}, {20, 10, 0}, {40, 10, 0}, {40 + 10 * std::cos(d), 10 - 10 * std::sin(d), 0}});
    Turn_Edge_Chamfers(a);
    const auto m = Moves();
    ASSERT_EQ(m.size(), 2u);
    // In at the work feed, back out along the same segment at the retract feed.
    EXPECT_DOUBLE_EQ(m[0].feed, 100);
    EXPECT_DOUBLE_EQ(m[1].feed, 300);
    EXPECT_NEAR(m[1].b.Dist(m[0].a), 0, 1e-9);
    EXPECT_NEAR(m[1].a.Dist(m[0].b), 0, 1e-9);
    // The move passes the shoulder's top edge (20, 15).
    const CVector P(20, 15, 0);
    const CVector ab = m[0].b - m[0].a;
    const double t = ((P - m[0].a).x * ab.x + (P - m[0].a).y * ab.y) / (ab.x * ab.x + ab.y * ab.y);
    const CVector foot = m[0].a + ab * t;
    EXPECT_LT(foot.Dist(P), 1.0 + 1e-9);
}

TEST_F(TurnEdgeChamfers, TwoChamfersJoinedByALink)
{
    // Two right-turning edges: the top of each of two shoulders.
    Line({{0, 20, 0}, {10, 20, 0}, {10, 15, 0}, {20, 15, 0}, {20, 10, 0}, {30, 10, 0}});
    Turn_Edge_Chamfers(a);
    const auto m = Moves();
    ASSERT_GE(m.size(), 5u);
    // First chamfer in and out, then the link (at least one move), then the second chamfer.
    EXPECT_DOUBLE_EQ(m[0].feed, 100);
    EXPECT_DOUBLE_EQ(m[1].feed, 300);
    EXPECT_NEAR(m[2].a.Dist(m[1].b), 0, 1e-9);
    EXPECT_DOUBLE_EQ(m[m.size() - 2].feed, 100);
    EXPECT_DOUBLE_EQ(m.back().feed, 300);
}

TEST_F(TurnEdgeChamfers, AnEdgeTheToolCannotReachIsLeftOut)
{
    // The two shoulders of the link test; the caller's check refuses the move at the first
    // (as it would where the insert's edge comes into the part): only the second is cut, with
    // no link before it.
    Line({{0, 20, 0}, {10, 20, 0}, {10, 15, 0}, {20, 15, 0}, {20, 10, 0}, {30, 10, 0}});
    int asked = 0;
    a.clear = [&asked](const CVector& from, const CVector&) {
        ++asked;
        return from.x > 15;
    };
    Turn_Edge_Chamfers(a);
    const auto m = Moves();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(a.skipped, 1);
    ASSERT_EQ(m.size(), 2u);
    EXPECT_GT(m[0].a.x, 15);
    EXPECT_DOUBLE_EQ(m[0].feed, 100);
    EXPECT_DOUBLE_EQ(m[1].feed, 300);
    // Refused everywhere: nothing is cut.
    DeleteElems(&path);
    profile.DeleteAll();
    Line({{0, 20, 0}, {10, 20, 0}, {10, 15, 0}, {20, 15, 0}, {20, 10, 0}, {30, 10, 0}});
    a.skipped = 0;
    a.clear = [](const CVector&, const CVector&) { return false; };
    Turn_Edge_Chamfers(a);
    EXPECT_EQ(a.skipped, 2);
    EXPECT_TRUE(Moves().empty());
}

}  // namespace
