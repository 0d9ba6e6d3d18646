// Offset generations of the profile set: the step-over refusals, loops of a contour and an
// island merged where they cross, a neck that splits a generation, open sources, runs until
// nothing is left, the orientation filter and the list forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "contours/ChainContain.h"
#include "geometry/ElemJoin.h"
#include "milling/OffsetGenerations.h"
#include "milling/OffsetSet.h"
#include "milling/OffsetTrim.h"
#include "milling/PathContext.h"
#include "tools/Tool.h"
#include "ChainTestUtil.h"

namespace {

struct OffsetGenerationsTest : ::testing::Test {
    IntersectionsScope intersections;
    CPathContext context;
    CTool tool;
    COffsetSet& set = context.profileSet;

    void SetUp() override
    {
        tool.Family = TOOL_FAMILY_MILL;
        tool.diameter.SetValue(10.0);
        context.tool = &tool;
        context.sideStep = 5.0;
    }
    // A closed polygon source profile; reversed when asked.
    void AddPolygonSource(const std::vector<CVector>& points, BYTE reverse = 0, bool closed = true)
    {
        OwnedTree t;
        AddPolygon(t, points, closed);
        set.AddChain(t, reverse, 0, 0);
    }
    // The elements of profile k as a list (the set keeps them).
    void Run(int k, CGraphicElemList& out) const
    {
        POSITION p = set.elements.FindIndex(set.start[k]);
        for (int i = 0; i < set.count[k] && p; ++i)
            out.AddTail(set.elements.GetNext(p));
    }
    bool Linked(int a, int b) const
    {
        const std::vector<int>& l = set.links[a];
        return std::find(l.begin(), l.end(), b) != l.end();
    }
    // Distance of a point to the nearest source profile.
    double SourceDistance(const CVector& p) const
    {
        double best = 1e300;
        for (int s = 0; s < set.sourceCount; ++s) {
            CGraphicElemList run;
            Run(s, run);
            best = std::min(best, DistanceToChain(p, run));
        }
        return best;
    }
    // Every point of profile k lies at the distance from the sources.
    void ExpectAtDistance(int k, double d)
    {
        CGraphicElemList run;
        Run(k, run);
        for (CGeometrie* e : GeomElems(run))
            for (int i = 0; i <= 8; ++i) {
                CVector q(0, 0, 0);
                e->GetPointAt(i / 8.0, &q);
                EXPECT_NEAR(SourceDistance(q), d, e->GetMark() == 1 ? 0.02 : GEOM_TOL)
                    << "profile " << k << " at " << q.x << " " << q.y;
            }
    }
};

// The rectangle 0..100 x 0..50, clockwise: offsets to the right of travel go inside.
std::vector<CVector> PocketOffsetGenerations()
{
    return {CVector(0, 0, 0), CVector(0, 50, 0), CVector(100, 50, 0), CVector(100, 0, 0)};
}

}  // namespace

TEST_F(OffsetGenerationsTest, AStepOverNotBelowTheToolBuildsNothing)
{
    AddPolygonSource(PocketOffsetGenerations());
    context.sideStep = 10.0;
    EXPECT_FALSE(set.OffsetGenerations(5, 1, 5.0, 10.0, 0.0, 0.0, PATH_NO_CORNER_LIMIT));
    EXPECT_EQ(set.profileCount, 1);
    // One pass: the first generation only.
    EXPECT_TRUE(set.OffsetGenerations(1, 1, 5.0, 10.0, 0.0, 0.0, PATH_NO_CORNER_LIMIT));
    ASSERT_EQ(set.profileCount, 2);
    EXPECT_EQ(set.pass[1], 0);
    EXPECT_EQ(set.parent[1], 0);
    ExpectAtDistance(1, 5.0);

    // An overlap larger than the tool gives a negative step: refused, or the later
    // generations would grow outwards through the wall.
    set.Clear(false);
    context.sideStep = -2.0;
    EXPECT_FALSE(set.OffsetGenerations(5, 1, 5.0, -2.0, 0.0, 0.0, PATH_NO_CORNER_LIMIT));
    EXPECT_FALSE(set.OffsetGenerations(0, 1, 5.0, 0.0, 0.0, 0.0, PATH_NO_CORNER_LIMIT));
    EXPECT_EQ(set.profileCount, 1);
}

TEST_F(OffsetGenerationsTest, ContourAndIslandLoopsMergeWhereTheyCross)
{
    AddPolygonSource(PocketOffsetGenerations());
    // The island 40..60 x 5..25, counter-clockwise: 5 from the wall, so that the loops of
    // generation 0 (the pocket's inner loop and the island's outer loop) cross.
    AddPolygonSource(SquarePoints(40, 5, 20, true));
    ASSERT_EQ(set.orientation[0], -1);
    ASSERT_EQ(set.orientation[1], 1);
    EXPECT_TRUE(set.OffsetGenerations(1, 1, 5.0, 5.0, 0.0, 0.0, PATH_NO_CORNER_LIMIT));
    // One merged loop, chained again with parent 0, linked to both parents.
    ASSERT_EQ(set.profileCount, 3);
    EXPECT_EQ(set.parent[2], 0);
    EXPECT_EQ(set.pass[2], 0);
    EXPECT_EQ(set.orientation[2], -1);
    EXPECT_EQ(set.open[2], 0);
    EXPECT_TRUE(Linked(2, 0) && Linked(0, 2));
    EXPECT_TRUE(Linked(2, 1) && Linked(1, 2));
    CGraphicElemList run;
    Run(2, run);
    EXPECT_TRUE(ChainIsConnected(run, true, GEOM_TOL));
    ExpectAtDistance(2, 5.0);
    // It goes round the island's clearance: nothing of it lies between island and wall.
    EXPECT_FALSE(Chain_Contains_Point(run, CVector(50, 2, 0)));
    EXPECT_TRUE(Chain_Contains_Point(run, CVector(20, 20, 0)));
    // The area: the pocket less 5 all round, less the island's clearance above y = 5 (its
    // rounded top corners included).
    const double inner = 90.0 * 40.0;
    const double island = 30.0 * 20.0 + 20.0 * 5.0 + M_PI * 25.0 / 2.0;
    EXPECT_NEAR(std::fabs(ChainSignedArea(run)), inner - island, 1e-6);

    // The next generation offsets the merged loop, its parent the merged loop.
    set.Clear(false);
    EXPECT_TRUE(set.OffsetGenerations(2, 1, 5.0, 5.0, 0.0, 0.0, PATH_NO_CORNER_LIMIT));
    ASSERT_GE(set.profileCount, 4);
    for (int k = 3; k < set.profileCount; ++k) {
        EXPECT_EQ(set.pass[k], 1);
        ExpectAtDistance(k, 10.0);
        EXPECT_TRUE(Linked(k, 2) && Linked(2, k));
    }
}

TEST_F(OffsetGenerationsTest, ANarrowNeckSplitsAGeneration)
{
    // Two 40 x 40 rooms joined by a neck 10 wide, clockwise; a radius of 6 closes the neck.
    AddPolygonSource({CVector(0, 0, 0), CVector(0, 40, 0), CVector(40, 40, 0), CVector(40, 25, 0),
                      CVector(60, 25, 0), CVector(60, 40, 0), CVector(100, 40, 0),
                      CVector(100, 0, 0), CVector(60, 0, 0), CVector(60, 15, 0), CVector(40, 15, 0),
                      CVector(40, 0, 0)});
    context.sideStep = 4.0;
    EXPECT_TRUE(set.OffsetGenerations(2, 1, 6.0, 4.0, 0.0, 0.0, PATH_NO_CORNER_LIMIT));
    // Generation 0: two loops of parent 0 and pass 0, linked to each other and to it.
    std::vector<int> gen0, gen1;
    for (int k = 1; k < set.profileCount; ++k)
        (set.pass[k] == 0 ? gen0 : gen1).push_back(k);
    ASSERT_EQ(gen0.size(), 2u);
    for (int k : gen0) {
        EXPECT_EQ(set.parent[k], 0);
        EXPECT_TRUE(Linked(k, 0));
        ExpectAtDistance(k, 6.0);
    }
    EXPECT_TRUE(Linked(gen0[0], gen0[1]) && Linked(gen0[1], gen0[0]));
    // Generation 1: one loop in each room, each the offset of its own loop.
    ASSERT_EQ(gen1.size(), 2u);
    for (int k : gen1) {
        EXPECT_TRUE(set.parent[k] == gen0[0] || set.parent[k] == gen0[1]);
        ExpectAtDistance(k, 10.0);
    }
    EXPECT_NE(set.parent[gen1[0]], set.parent[gen1[1]]);
}

TEST_F(OffsetGenerationsTest, AnOpenSourceGoesOnAsOneOpenOffsetPerPass)
{
    AddPolygonSource({CVector(0, 0, 0), CVector(30, 0, 0), CVector(30, 20, 0), CVector(60, 20, 0)},
                     0, false);
    ASSERT_EQ(set.open[0], 1);
    context.sideStep = 2.0;
    EXPECT_TRUE(set.OffsetGenerations(3, 1, 1.0, 2.0, 0.0, 0.0, PATH_NO_CORNER_LIMIT));
    ASSERT_EQ(set.profileCount, 4);
    for (int k = 1; k < 4; ++k) {
        EXPECT_EQ(set.open[k], 1);
        EXPECT_EQ(set.pass[k], k - 1);
        EXPECT_EQ(set.parent[k], k - 1);
        ExpectAtDistance(k, 1.0 + 2.0 * (k - 1));
    }
}

TEST_F(OffsetGenerationsTest, NoPassLimitRunsUntilAGenerationIsEmpty)
{
    // A 40 square: loops at 2, 6, 10, 14 and 18 from the walls; 22 is past the middle.
    AddPolygonSource(SquarePoints(0, 0, 40, false));
    context.sideStep = 4.0;
    EXPECT_TRUE(set.OffsetGenerations(0, 1, 2.0, 4.0, 0.0, 0.0, PATH_NO_CORNER_LIMIT));
    ASSERT_EQ(set.profileCount, 6);
    for (int k = 1; k < 6; ++k) {
        EXPECT_EQ(set.pass[k], k - 1);
        ExpectAtDistance(k, 2.0 + 4.0 * (k - 1));
    }
    // The allowances add to the first distance: the contour's to the contour, the island's
    // to the islands.
    set.Clear(true);
    AddPolygonSource(SquarePoints(0, 0, 40, false));
    AddPolygonSource(SquarePoints(18, 18, 4, true));
    EXPECT_TRUE(set.OffsetGenerations(1, 1, 2.0, 4.0, 1.0, 3.0, PATH_NO_CORNER_LIMIT));
    ASSERT_EQ(set.profileCount, 4);
    CGraphicElemList outer, hole;
    Run(2, outer);
    Run(3, hole);
    EXPECT_NEAR(std::fabs(ChainSignedArea(outer)), 34.0 * 34.0, 1e-6);
    EXPECT_NEAR(std::fabs(ChainSignedArea(hole)), 4 * 4 + 4 * 4 * 5 + M_PI * 25, 1e-6);
}

TEST_F(OffsetGenerationsTest, FilterKeepsOppositeLoopsOnlyInsideLoopsOfTheReference)
{
    AddPolygonSource(SquarePoints(0, 0, 100, false));  // the reference: clockwise
    struct Loop {
        double x, y, a;
        bool ccw;
    };
    struct Case {
        const char* name;
        std::vector<Loop> loops;
        int left;
    };
    const Case cases[] = {
        {"one opposite loop alone", {{10, 10, 10, true}}, 0},
        {"one loop of the reference", {{10, 10, 10, false}}, 1},
        {"an opposite loop inside one of the reference", {{10, 10, 50, false}, {20, 20, 10, true}}, 2},
        {"a reference loop inside an opposite one goes with it",
         {{10, 10, 50, true}, {20, 20, 10, false}, {70, 70, 10, false}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set.Clear(false);
        CProfileList loops;
        for (const Loop& l : c.loops) {
            OwnedTree t;
            AddPolygon(t, SquarePoints(l.x, l.y, l.a, l.ccw), true);
            CProfile* p = new CProfile;
            p->TakeElems(t);
            loops.AddTail(p);
        }
        set.AppendProfiles(set.profileCount, loops);
        EXPECT_EQ(set.FilterGeneration(static_cast<int>(c.loops.size()), false), c.left);
        EXPECT_EQ(set.profileCount, 1 + c.left);
    }
}

TEST_F(OffsetGenerationsTest, TheListFormsSettleCopiesOfTheLoops)
{
    AddPolygonSource(PocketOffsetGenerations());
    AddPolygonSource(SquarePoints(40, 5, 20, true));
    CProfileList loops;
    for (int s = 0; s < 2; ++s) {
        CGraphicElemList run;
        Run(s, run);
        CProfileList one;
        Chain_Offset_Uniform(one, 0, 5.0, PATH_NO_CORNER_LIMIT, run);
        ASSERT_EQ(one.GetCount(), 1);
        one.GetHead()->m_IndexTag = s;
        loops.AddTail(one.GetHead());
    }
    EXPECT_EQ(Profiles_SettleGeneration(set, loops, set.orientation[0], 3, false, 5.0), 1);
    CProfile* merged = loops.GetHead();
    EXPECT_EQ(merged->m_IndexTag, -1);
    EXPECT_EQ(merged->m_GroupTag, 3);
    EXPECT_TRUE(ChainIsConnected(*merged, true, GEOM_TOL));
    EXPECT_FALSE(Chain_Contains_Point(*merged, CVector(50, 2, 0)));
    for (POSITION pos = loops.GetHeadPosition(); pos;)
        delete loops.GetNext(pos);
}
