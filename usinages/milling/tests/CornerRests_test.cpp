// Corner rest clean-up: excursions into the convex corners of passes where the pass before
// left material, and the small regions that need none.
#include <gtest/gtest.h>

#include <cmath>

#include "contours/ChainContain.h"
#include "milling/CornerRests.h"
#include "milling/PassSmoothing.h"
#include "MillingFixture.h"

using namespace milling_fixture;
using namespace path_test;

namespace {

struct CornerRestsTest : ::testing::Test, Milling {
    std::unique_ptr<CPathContext> context;

    // The generations of the clockwise w x h pocket with the 10 mm tool and the step.
    COffsetSet& Generations(double step, double smoothing = 0.0, double w = 100, double h = 60)
    {
        op->geometry->DeleteAll();
        AddPolygon(*op->geometry, {CVector(0, 0, 0), CVector(0, h, 0), CVector(w, h, 0), CVector(w, 0, 0)},
                   true);
        context = Context();
        context->sideStep = step;
        context->smoothingRadius = smoothing;
        COffsetSet& set = context->profileSet;
        set.AddChain(*op->geometry, 0, 0, 0);
        EXPECT_TRUE(set.OffsetGenerations(100, 1, 5.0, step, 0.0, 0.0, PATH_NO_CORNER_LIMIT));
        return set;
    }
    std::vector<CGraphicElem*> Elements(COffsetSet& set)
    {
        std::vector<CGraphicElem*> v;
        for (POSITION pos = set.elements.GetHeadPosition(); pos;)
            v.push_back(set.elements.GetNext(pos));
        return v;
    }
    // Every run closed, the runs covering the whole tree, the index in step.
    void ExpectRunsInStep(COffsetSet& set)
    {
        int total = 0;
        for (int k = 0; k < set.profileCount; ++k) {
            EXPECT_TRUE(RunClosed(SetRun(set, k))) << k;
            EXPECT_EQ(set.start[k], total) << k;
            total += set.count[k];
        }
        EXPECT_EQ(total, set.elements.GetCount());
        EXPECT_TRUE(IndexMatches(set.elements));
    }
    // The points of loop k lie inside loop `outer`.
    bool InsideLoop(COffsetSet& set, int k, int outer)
    {
        for (CGeometrie* g : SetRun(set, k)) {
            CVector m(0, 0, 0);
            g->GetPointAt(0.5, &m);
            for (const CVector& p : {Elem_StartPoint(*g), m})
                if (!Chain_Run_Contains_Point(set.elements, set.start[outer], set.count[outer], p))
                    return false;
        }
        return true;
    }
};

}  // namespace

TEST(ChainFarthestEnd, TheFarthestEndOfARunWrappingToTheHead)
{
    OwnedTree square;
    AddPolygon(square, SquarePoints(0, 0, 10, true), true);
    CVector out(0, 0, 0);
    // From (1, 1): the corner (10, 10) is the farthest end of the whole loop.
    Chain_Farthest_End(4, CVector(1, 1, 0), 0, square, &out);
    EXPECT_NEAR(out.Dist(CVector(10, 10, 0)), 0, 1e-12);
    // Two elements from the fourth, wrapping: (0, 10) -> (0, 0) -> (10, 0).
    Chain_Farthest_End(2, CVector(1, 3, 0), 3, square, &out);
    EXPECT_NEAR(out.Dist(CVector(10, 0, 0)), 0, 1e-12);
    // No element: the end of the element at the first index.
    Chain_Farthest_End(0, CVector(1, 1, 0), 1, square, &out);
    EXPECT_NEAR(out.Dist(CVector(10, 10, 0)), 0, 1e-12);
}

TEST_F(CornerRestsTest, StepsWithinTheToolRadiusAndReachableRestsChangeNothing)
{
    // A step 0.0004 beyond the radius does not start the clean-up; 0.0006 starts it, but
    // the corner regions it finds (0.0008 deep) lie within the tool's reach and are dropped;
    // so are those of a step of 7.5 (their far ends 3.54 from the corner, within 3.75).
    for (double step : {5.0004, 5.0006, 7.5}) {
        SCOPED_TRACE(step);
        COffsetSet& set = Generations(step);
        const std::vector<CGraphicElem*> before = Elements(set);
        const int profiles = set.profileCount;
        set.CleanCornerRests(1);
        EXPECT_EQ(Elements(set), before);
        EXPECT_EQ(set.profileCount, profiles);
        EXPECT_TRUE(set.passRegions.IsEmpty());
    }
}

TEST_F(CornerRestsTest, SharpCornersGainAnExcursionToTheApexAndBack)
{
    // Step 9 with a 10 mm tool: each corner of a later pass leaves a sliver in the corner of
    // the pass before it.
    COffsetSet& set = Generations(9.0);
    std::vector<int> counts;
    for (int k = 0; k < set.profileCount; ++k)
        counts.push_back(set.count[k]);
    set.CleanCornerRests(1);
    ExpectRunsInStep(set);
    ASSERT_GE(set.profileCount, set.sourceCount + 2);
    for (int k = set.sourceCount; k < static_cast<int>(counts.size()); ++k) {
        SCOPED_TRACE(k);
        const std::vector<CGeometrie*> run = SetRun(set, k);
        if (set.pass[k] == 0 || counts[static_cast<size_t>(k)] != 4) {
            EXPECT_EQ(set.count[k], counts[static_cast<size_t>(k)]);
            continue;
        }
        // Four corners, two segments each.
        EXPECT_EQ(set.count[k], 12);
        // The first corner of the second pass: (14, 14), the apex 1.657 along the diagonal
        // towards the pocket's corner, where the tool reaches the corner of the first pass's
        // swept area, (10, 10), with 1 to spare (D - w).
        if (set.pass[k] != 1)
            continue;
        int excursions = 0;
        for (size_t i = 0; i + 1 < run.size(); ++i) {
            const CVector a = Elem_StartPoint(*run[i]), b = Elem_EndPoint(*run[i]);
            const CVector c = Elem_EndPoint(*run[i + 1]);
            if (c.Dist(a) > 1e-9 || b.Dist(a) < 1e-9)
                continue;
            ++excursions;
            const double depth = a.DistXY(b);
            EXPECT_NEAR(depth, 4.0 * std::sqrt(2.0) - 5.0 + 1.0, 1e-6);
            if (a.DistXY(CVector(14, 14, 0)) < 1e-9)
                EXPECT_NEAR(b.DistXY(CVector(10 + 2 * std::sqrt(2.0), 10 + 2 * std::sqrt(2.0), 0)), 0, 1e-6);
        }
        EXPECT_EQ(excursions, 4);
    }
    EXPECT_TRUE(set.passRegions.IsEmpty());
}

TEST_F(CornerRestsTest, SmoothedCornersGetTheirExcursionInPlaceOfTheArc)
{
    // A step below the radius, but smoothing arcs of 20 pull the corners of the later passes
    // far from the corners of the passes before.
    COffsetSet& set = Generations(4.0, 20.0, 200, 200);
    set.SmoothPasses(1);
    std::vector<int> arcs(static_cast<size_t>(set.profileCount), 0);
    for (int k = set.sourceCount; k < set.profileCount; ++k)
        for (CGeometrie* g : SetRun(set, k))
            if (g->GetType() == 3 && static_cast<CArc_type*>(g)->GetFilletMark() == CORNER_FLAG_SMOOTHING)
                ++arcs[static_cast<size_t>(k)];
    set.CleanCornerRests(1);
    ExpectRunsInStep(set);
    int replaced = 0;
    for (int k = set.sourceCount; k < set.profileCount; ++k) {
        int left = 0;
        for (CGeometrie* g : SetRun(set, k))
            if (g->GetType() == 3 && static_cast<CArc_type*>(g)->GetFilletMark() == CORNER_FLAG_SMOOTHING)
                ++left;
        replaced += arcs[static_cast<size_t>(k)] - left;
        // The excursions stay inside the first pass: the tool centre may go anywhere there.
        for (int j = set.sourceCount; j < set.profileCount; ++j)
            if (set.pass[j] == 0 && set.pass[k] > 0)
                EXPECT_TRUE(InsideLoop(set, k, j)) << k << " in " << j;
    }
    EXPECT_GT(replaced, 0);
}
