// The parting-off path and its chamfer passes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "contours/Profile.h"
#include "drilling_turning/turning/TurnParting.h"
#include "geometry/Arc_type.h"
#include "geometry/Segment_type.h"
#include "geometry/Tech_infos_type.h"

namespace {

struct PartStep {
    int kind;  // record kind, -1 segment, -2 arc
    double value;
    CVector a, b;
};

std::vector<PartStep> StepsOf(const CGrElemTree& path)
{
    std::vector<PartStep> out;
    for (POSITION pos = path.GetHeadPosition(); pos;) {
        CGraphicElem* e = path.GetNext(pos);
        if (auto* t = dynamic_cast<CTech_infos_type*>(e))
            out.push_back({t->GetKind(), t->GetValue(), {}, {}});
        else if (auto* g = dynamic_cast<CGeometrie*>(e))
            out.push_back({dynamic_cast<CArc_type*>(e) ? -2 : -1, 0, Elem_StartPoint(*g), Elem_EndPoint(*g)});
    }
    return out;
}

class TurnParting : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A parting-off operation's cut: x 30 from the top 20 down to the bottom 0.
        outline.AddTail(new CSegment_type(CVector(30, 0, 20), CVector(30, 0, 0)));
        a.fromOutline = false;
        a.outline = &outline;
        a.path = &path;
        a.side = 0;
        a.corrector = 1;
        a.correctorNumber = 4;
        a.cuttingDiameter = 0.4;
        a.W = 3;
        a.D = 0.5;
        a.faceLevels[0] = a.faceLevels[1] = 20;
        a.workFeed = 80;
        a.riseFeed = 500;
        a.chipType = 1;
        a.chipValue = 6;
        a.chipPause = 0.5;
    }
    void TearDown() override
    {
        DeleteElems(&path);
        outline.DeleteAll();
    }
    std::vector<PartStep> Run()
    {
        DeleteElems(&path);
        Turn_Parting_Path(a);
        return StepsOf(path);
    }
    CProfile outline;
    CGrElemTree path;
    TurnPartingArgs a;
};

TEST_F(TurnParting, WithoutChamfers)
{
    const auto s = Run();
    std::string kinds;
    for (const PartStep& x : s)
        kinds += std::to_string(x.kind) + " ";
    // Compensation, work feed, plunge in pieces of 6 (20 -> 14 -> 8 -> 2 -> 0) with dwells,
    // the dwell at the bottom, the closing compensation, rise feed, withdrawal.
    EXPECT_EQ(kinds, "10 0 -1 21 -1 21 -1 21 -1 21 10 0 -1 ");
    const double x = 30 - (3 - 0.2);
    EXPECT_NEAR(s[2].a.x, x, 1e-9);
    EXPECT_NEAR(s[2].a.y, 20, 1e-9);
    EXPECT_NEAR(s[8].b.y, 0, 1e-9);
    EXPECT_NEAR(s.back().a.y, 0, 1e-9);
    EXPECT_NEAR(s.back().b.y, 20, 1e-9);
    EXPECT_DOUBLE_EQ(s[1].value, 80);
    EXPECT_DOUBLE_EQ(s[s.size() - 2].value, 500);
}

TEST_F(TurnParting, SidesCornersAndCorrectors)
{
    a.chipType = 0;
    a.chipPause = 0;
    struct Case {
        int side, coupant, corrector;
        bool second;
        double x;
        int open, close;
    } cases[] = {
        {0, 0, 1, false, 30 - 2.8, 10, 10}, {1, 0, 1, false, 30.2, 9, 10},
        // CORRECTOR 2 in the first run: R 0, x by 0 or W.
        {1, 0, 2, false, 30, 9, 10},        {1, 1, 2, false, 33, 9, 9},
        {0, 0, 2, false, 27, 10, 10},       {0, 1, 2, false, 30, 10, 9},
        {0, 1, 2, true, 29.8, 10, 9},
    };
    for (const Case& c : cases) {
        a.side = c.side;
        a.coupant = c.coupant;
        a.corrector = c.corrector;
        a.secondRun = c.second;
        const auto s = Run();
        std::vector<int> comps;
        double x = -1;
        for (const PartStep& st : s) {
            if (st.kind == 9 || st.kind == 10)
                comps.push_back(st.kind);
            if (st.kind == -1 && x < 0)
                x = st.a.x;
        }
        ASSERT_EQ(comps.size(), 2u) << c.side << c.coupant;
        EXPECT_EQ(comps[0], c.open) << c.side << " " << c.coupant;
        EXPECT_EQ(comps[1], c.close) << c.side << " " << c.coupant;
        EXPECT_NEAR(x, c.x, 1e-9) << c.side << " " << c.coupant << " " << c.corrector;
    }
}

// The extents of the chamfer passes: the moves across at the clearance level.
std::vector<double> Extents(const std::vector<PartStep>& s, double C)
{
    std::vector<double> e;
    for (const PartStep& st : s)
        if (st.kind == -1 && std::fabs(st.a.y - st.b.y) < 1e-9 && std::fabs(st.a.x - C) < 1e-9 &&
            std::fabs(st.b.x - C) > 1e-9)
            e.push_back(std::fabs(st.b.x - C));
    return e;
}

TEST_F(TurnParting, ChamferPassesAndOrder)
{
    a.chipType = 0;
    a.chipPause = 0;
    a.corrector = 0;
    a.cuttingDiameter = 0;  // R 0
    a.W = 0;
    // A 45 degree chamfer of size 2 on face 0, D 0.5: extents 0.5, 1, 1.5, 2.
    a.chamferTypes[0] = 2;
    a.chamferSizes[0] = 2;
    auto s = Run();
    EXPECT_EQ(Extents(s, 30), (std::vector<double>{0.5, 1, 1.5, 2}));
    // The withdrawal ends at the chamfer's depth (20 - 2), not at the top.
    EXPECT_NEAR(s.back().b.y, 18, 1e-9);
    // A rounded edge of size 1 with D 0.4: 0.4, 0.8, 1, cut by arcs.
    a.chamferTypes[0] = 1;
    a.chamferSizes[0] = 1;
    a.D = 0.4;
    s = Run();
    const auto e = Extents(s, 30);
    ASSERT_EQ(e.size(), 3u);
    EXPECT_NEAR(e[0], 0.4, 1e-9);
    EXPECT_NEAR(e[1], 0.8, 1e-9);
    EXPECT_NEAR(e[2], 1, 1e-9);
    int arcs = 0;
    for (const PartStep& st : s)
        arcs += st.kind == -2;
    EXPECT_EQ(arcs, 3);
    // A pass depth of 0: one pass.
    a.D = 0;
    EXPECT_EQ(Extents(Run(), 30).size(), 1u);
    // Two chamfers of equal depth: face 1 first (its passes go towards +x).
    a.D = 0.5;
    a.chamferTypes[0] = a.chamferTypes[1] = 2;
    a.chamferSizes[0] = a.chamferSizes[1] = 1;
    s = Run();
    for (const PartStep& st : s)
        if (st.kind == -1 && std::fabs(st.a.y - st.b.y) < 1e-9 && std::fabs(st.b.x - st.a.x) > 1e-9) {
            EXPECT_GT(st.b.x, st.a.x);
            break;
        }
    // A chamfer deeper than the cut is cut down to the bottom only; none is left below it.
    a.chamferTypes[1] = 0;
    a.chamferSizes[0] = 30;
    s = Run();
    for (const PartStep& st : s)
        EXPECT_GE(std::min(st.a.y, st.b.y), -1e-9);
}

TEST_F(TurnParting, CompensationOfThePassesAndPoints)
{
    a.chipType = 0;
    a.chipPause = 0;
    a.cuttingDiameter = 0;
    a.W = 0;
    a.chamferTypes[0] = 1;
    a.chamferSizes[0] = 1;
    a.D = 0.5;
    a.entry.flag = 1;
    a.entry.levelOffset = 2;
    a.exit.flag = 2;
    a.exit.point = CVector(7, 7, 0);
    auto s = Run();
    // The rounded edge's first pass: no compensation between the plunge and its move up.
    size_t plungeEnd = 0;
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i].kind == -1 && std::fabs(s[i].b.y - 19) < 1e-9 && std::fabs(s[i].a.y - 20) < 1e-9) {
            plungeEnd = i;
            break;
        }
    ASSERT_GT(plungeEnd, 0u);
    size_t up = plungeEnd + 1;
    while (up < s.size() && s[up].kind != -1)
        ++up;
    for (size_t i = plungeEnd + 1; i < up; ++i)
        EXPECT_TRUE(s[i].kind != 9 && s[i].kind != 10) << i;
    // A 45 degree chamfer's first pass has one.
    a.chamferTypes[0] = 2;
    a.entry.flag = 1;
    s = Run();
    bool compBeforeUp = false;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i].kind == -1 && std::fabs(s[i].b.y - 19) < 1e-9 && std::fabs(s[i].a.y - 20) < 1e-9) {
            for (size_t j = i + 1; j < s.size() && s[j].kind != -1; ++j)
                compBeforeUp = compBeforeUp || s[j].kind == 9 || s[j].kind == 10;
            break;
        }
    }
    EXPECT_TRUE(compBeforeUp);
    // The entry point (flag 1) gets the cut at T + its offset; the exit (flag 2) stays.
    EXPECT_EQ(a.entry.flag, 0);
    EXPECT_NEAR(a.entry.point.x, 30, 1e-9);
    EXPECT_NEAR(a.entry.point.y, 22, 1e-9);
    EXPECT_EQ(a.exit.flag, 2);
    EXPECT_NEAR(a.exit.point.x, 7, 1e-9);
}

TEST_F(TurnParting, DrawnOutlineBetweenTheZonePoints)
{
    // A drawn outline in the turning plane; the zone points in the record's form (X radius,
    // Z axial): the cut at the stretch's minimum x, from its top down to its bottom.
    outline.DeleteAll();
    outline.AddTail(new CSegment_type(CVector(10, 15, 0), CVector(10, 5, 0)));
    outline.UpdateFlags();
    a.fromOutline = true;
    a.zone[0] = CVector(15, 0, 10);
    a.zone[1] = CVector(5, 0, 10);
    a.chipType = 0;
    a.chipPause = 0;
    a.W = 0;
    a.cuttingDiameter = 0;
    auto s = Run();
    EXPECT_TRUE(outline.IsEmpty());
    ASSERT_GE(s.size(), 3u);
    bool plunge = false;
    for (const PartStep& st : s)
        plunge = plunge || (st.kind == -1 && std::fabs(st.a.y - 15) < 1e-9 && std::fabs(st.b.y - 5) < 1e-9 &&
                            std::fabs(st.a.x - 10) < 1e-9);
    EXPECT_TRUE(plunge);
    // A zone point on no element: nothing appended.
    outline.AddTail(new CSegment_type(CVector(10, 15, 0), CVector(10, 5, 0)));
    a.zone[1] = CVector(5, 0, 50);
    EXPECT_TRUE(Run().empty());
}

}  // namespace
