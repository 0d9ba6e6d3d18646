// Angular limits, boundary closing, groove runs and groove finishing of turning passes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "contours/Profile.h"
#include "drilling_turning/turning/TurnReshape.h"
#include "geometry/Arc_type.h"
#include "geometry/Segment_type.h"
#include "geometry/Tech_infos_type.h"
#include "operations/Strategies.h"
#include "tools/Tool.h"

namespace {

bool NearRs(const CVector& p, double x, double y)
{
    return std::hypot(p.x - x, p.y - y) < 0.0005;
}

void PolylineRs(CGrElemTree& list, const std::vector<CVector>& pts)
{
    for (size_t i = 1; i < pts.size(); ++i)
        list.AddTail(new CSegment_type(pts[i - 1], pts[i]));
}

std::vector<std::pair<CVector, CVector>> EndsRs(const CGraphicElemList& list)
{
    std::vector<std::pair<CVector, CVector>> out;
    for (POSITION pos = list.GetHeadPosition(); pos;)
        if (auto* g = dynamic_cast<CGeometrie*>(list.GetNext(pos)))
            if (!dynamic_cast<CTech_infos_type*>(g))
                out.push_back({Elem_StartPoint(*g), Elem_EndPoint(*g)});
    return out;
}

TEST(TurnReshape, AngularLimits)
{
    // Axial, chamfer, radial, chamfer, axial.
    const std::vector<CVector> pts = {{0, 10, 0}, {10, 10, 0}, {12, 12, 0}, {12, 16, 0}, {14, 18, 0}, {30, 18, 0}};
    CProfile p;
    PolylineRs(p, pts);
    p.UpdateFlags();
    Profile_Angular_Limits(p, 0, GEOM_PI / 2);
    EXPECT_EQ(EndsRs(p).size(), 5u);
    Profile_Angular_Limits(p, 10 * GEOM_PI / 180, 80 * GEOM_PI / 180);
    const auto e = EndsRs(p);
    ASSERT_EQ(e.size(), 2u);
    EXPECT_TRUE(NearRs(e[0].first, 10, 10));
    EXPECT_TRUE(NearRs(e[1].first, 12, 16));
    EXPECT_EQ(p.IsOpen(), 1);
    p.DeleteAll();
}

TEST(TurnReshape, AngularLimitsLengthenAgainstTheRemovedRun)
{
    // Only 45-degree chamfers are kept (limits 0.0004 apart: no arc is split). The chamfer
    // before the radial turns against it (clockwise) without a blend; the blend after the
    // radial goes with it, and its radius lengthens both kept chamfers.
    const double q = 45 * GEOM_PI / 180;
    const double h = std::sqrt(0.5);
    const CVector bEnd(3 - h, 8 - h, 0);
    CProfile p;
    PolylineRs(p, {{0, 14, 0}, {2, 12, 0}, {2, 8, 0}});
    auto* blend = new CArc_type(CVector(2, 8, 0), bEnd, 1, CVector(3, 8, 0));
    blend->SetFilletMark(2);
    p.AddTail(blend);
    p.AddTail(new CSegment_type(bEnd, bEnd + CVector(2, -2, 0)));
    p.UpdateFlags();
    Profile_Angular_Limits(p, q - 0.0002, q + 0.0002);
    const auto e = EndsRs(p);
    ASSERT_EQ(e.size(), 2u);
    EXPECT_TRUE(NearRs(e[0].second, 2 + h, 12 - h)) << e[0].second.x << " " << e[0].second.y;
    EXPECT_TRUE(NearRs(e[1].first, bEnd.x - h, bEnd.y + h)) << e[1].first.x << " " << e[1].first.y;
    EXPECT_EQ(p.IsOpen(), 1);
    p.DeleteAll();
}

TEST(TurnReshape, PassClosedAlongItsWidenedBox)
{
    CProfile pass;
    PolylineRs(pass, {{0, 10, 0}, {20, 10, 0}});
    pass.UpdateFlags();
    Turn_Extend_To_Boundary(pass, 2, nullptr);
    const auto e = EndsRs(pass);
    ASSERT_EQ(e.size(), 4u);
    EXPECT_TRUE(NearRs(e[0].first, -2, 10));
    EXPECT_TRUE(NearRs(e[0].second, 22, 10));
    EXPECT_TRUE(NearRs(e[1].second, 22, 12));
    EXPECT_TRUE(NearRs(e[2].second, -2, 12));
    EXPECT_TRUE(NearRs(e[3].second, -2, 10));
    EXPECT_EQ(pass.IsOpen(), 0);
    pass.DeleteAll();
}

TEST(TurnReshape, GrooveRuns)
{
    // A V-shaped groove on a shaft (down one flank, up the other), turned by the side's angle.
    CProfile v;
    PolylineRs(v, {{0, 10, 0}, {3, 7, 0}, {6, 10, 0}});
    std::vector<CGrElemTree*> runs;
    Turn_Groove_Prepare(v, runs, GEOM_PI / 2);
    EXPECT_TRUE(v.IsEmpty());
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_TRUE(NearRs(EndsRs(*runs[0])[0].first, 0, 10));
    EXPECT_TRUE(NearRs(EndsRs(*runs[1])[0].second, 6, 10));
    for (CGrElemTree* r : runs) {
        DeleteElems(r);
        delete r;
    }
    runs.clear();
    // A U-shaped groove: the bottom is cut at its middle, each half finishing the run of its
    // flank.
    CProfile u;
    PolylineRs(u, {{0, 10, 0}, {0, 6, 0}, {4, 6, 0}, {4, 10, 0}});
    Turn_Groove_Prepare(u, runs, GEOM_PI / 2);
    ASSERT_EQ(runs.size(), 2u);
    auto r0 = EndsRs(*runs[0]), r1 = EndsRs(*runs[1]);
    ASSERT_EQ(r0.size(), 2u);
    ASSERT_EQ(r1.size(), 2u);
    EXPECT_TRUE(NearRs(r0[1].first, 0, 6));
    EXPECT_TRUE(NearRs(r0[1].second, 2, 6));
    EXPECT_TRUE(NearRs(r1[0].first, 2, 6));
    EXPECT_TRUE(NearRs(r1[1].second, 4, 10));
    for (CGrElemTree* r : runs) {
        DeleteElems(r);
        delete r;
    }
    runs.clear();
    // Unturned: a segment rising on, with a successor, is cut too; its second half starts a
    // run, and the level segment after it then starts the next.
    CProfile rise;
    PolylineRs(rise, {{0, 0, 0}, {5, 0, 0}, {10, 3, 0}, {15, 3, 0}});
    Turn_Groove_Prepare(rise, runs, 0);
    ASSERT_EQ(runs.size(), 3u);
    r0 = EndsRs(*runs[0]);
    ASSERT_EQ(r0.size(), 2u);
    EXPECT_TRUE(NearRs(r0[1].second, 7.5, 1.5));
    ASSERT_EQ(EndsRs(*runs[1]).size(), 1u);
    EXPECT_TRUE(NearRs(EndsRs(*runs[1])[0].first, 7.5, 1.5));
    EXPECT_TRUE(NearRs(EndsRs(*runs[2])[0].first, 10, 3));
    for (CGrElemTree* r : runs) {
        DeleteElems(r);
        delete r;
    }
    runs.clear();
    // Elements along the turned Y (axial here) each start a run of their own.
    CProfile flat;
    PolylineRs(flat, {{0, 10, 0}, {5, 10, 0}, {10, 10, 0}});
    Turn_Groove_Prepare(flat, runs, GEOM_PI / 2);
    EXPECT_EQ(runs.size(), 2u);
    for (CGrElemTree* r : runs) {
        DeleteElems(r);
        delete r;
    }
}

class GrooveFinish : public ::testing::Test {
protected:
    void SetUp() override
    {
        tool.Family = TOOL_FAMILY_TURN;
        tool.diameter.SetValue(0.4);
        links.strategies = &strategies;
        links.tool = &tool;
        links.compMode = 1;
        links.compCode = TECH_CUTCOM_LEFT;
        links.corrector = 3;
        links.feeds[0] = 400;
        links.feeds[1] = 200;
        links.feeds[2] = 50;
    }
    void TearDown() override { DeleteElems(&path); }
    CGrElemTree* Pass(double x)
    {
        auto* p = new CGrElemTree;
        PolylineRs(*p, {{x, 12, 0}, {x, 8, 0}, {x + 1, 8, 0}});
        return p;
    }
    CTool tool;
    CStrategies strategies;
    TurnGrooveLinks links;
    CGrElemTree path;
};

TEST_F(GrooveFinish, OnePassInOrderWithoutLink)
{
    std::vector<CGrElemTree*> passes = {Pass(0)};
    Turn_Groove_Finish(passes, path, links);
    EXPECT_TRUE(passes.empty());
    const auto e = EndsRs(path);
    ASSERT_EQ(e.size(), 2u);
    EXPECT_TRUE(NearRs(e[0].first, 0, 12));
    EXPECT_TRUE(NearRs(e[1].second, 1, 8));
    EXPECT_EQ(path.GetCount(), 2);
}

TEST_F(GrooveFinish, ThreePassesZigzagWithLinks)
{
    std::vector<CGrElemTree*> passes = {Pass(0), Pass(2), Pass(4)};
    Turn_Groove_Finish(passes, path, links);
    EXPECT_TRUE(passes.empty());
    // No connecting move left; the pass elements forward, backward (reversed), forward.
    std::vector<int> comps;
    for (POSITION pos = path.GetHeadPosition(); pos;) {
        CGraphicElem* e = path.GetNext(pos);
        EXPECT_NE(e->GetMarker(), 12345);
        if (auto* t = dynamic_cast<CTech_infos_type*>(e))
            if (t->GetKind() == TECH_CUTCOM_LEFT || t->GetKind() == TECH_CUTCOM_RIGHT)
                comps.push_back(t->GetKind());
    }
    const auto e = EndsRs(path);
    ASSERT_GE(e.size(), 6u);
    EXPECT_TRUE(NearRs(e.front().first, 0, 12));
    EXPECT_TRUE(NearRs(e.back().second, 5, 8));
    // The second pass runs backward: it is entered at (3, 8) and left at (2, 12).
    bool backwardSeen = false;
    for (size_t i = 0; i + 1 < e.size(); ++i)
        if (NearRs(e[i].first, 3, 8) && NearRs(e[i].second, 2, 8) && NearRs(e[i + 1].second, 2, 12))
            backwardSeen = true;
    EXPECT_TRUE(backwardSeen);
    // The link after the backward pass carries the other side; every link ends on the
    // caller's side.
    ASSERT_FALSE(comps.empty());
    EXPECT_NE(std::find(comps.begin(), comps.end(), TECH_CUTCOM_RIGHT), comps.end());
    EXPECT_EQ(comps.back(), TECH_CUTCOM_LEFT);
    // The moves join end to start.
    for (size_t i = 1; i < e.size(); ++i)
        EXPECT_TRUE(NearRs(e[i].first, e[i - 1].second.x, e[i - 1].second.y)) << i;
}

}  // namespace
