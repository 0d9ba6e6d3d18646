#include <gtest/gtest.h>

#include <limits>

#include "TourFixture.h"

namespace {

TourNode* NTourCosts(int id)
{
    return &Tour().nodes[id];
}

TEST(TourCosts, RoundedThreeDimensionalDistanceTimesScale)
{
    struct Case {
        Hole a, b;
        TourCost cost;
    } cases[] = {
        {{0, 0, 0}, {0.4, 0, 0}, 0},            // closer than half a millimetre
        {{5, 5, 5}, {5, 5, 5}, 0},              // same place
        {{0, 0, 0}, {0.5, 0, 0}, 100},          // x.5 rounds up
        {{0, 0, 0}, {2.5, 0, 0}, 300},
        {{0, 0, 0}, {2.4999, 0, 0}, 200},
        {{0, 0, 0}, {0, 0, -7.3}, 700},         // only z differs
        {{1, 2, 3}, {4, 6, 3}, 500},            // 3-4-5
        {{0, 0, 0}, {30e6, 0, 0}, 3000000000},  // 30 km: beyond 32 bits
        {{-5e8, 0, 0}, {5e8, 0, 0}, 100000000000},   // 1000 km
    };
    for (const Case& c : cases) {
        PrepareProblem({c.a, c.b, {0, 0, 0}});
        EXPECT_EQ(Tour_Penalised_Distance(NTourCosts(1), NTourCosts(2)), c.cost) << c.b.x << " " << c.b.z;
        EXPECT_EQ(Tour_Edge_Cost(NTourCosts(1), NTourCosts(2)), c.cost);
        EXPECT_EQ(Tour_Edge_Cost(NTourCosts(2), NTourCosts(1)), c.cost);  // from the cache
        NTourCosts(1)->penalty = 7;
        NTourCosts(2)->penalty = -3;
        EXPECT_EQ(Tour_Penalised_Distance(NTourCosts(1), NTourCosts(2)), c.cost + 4);
        Tour_Free();
    }
}

TEST(TourCosts, EvaluationsAreCounted)
{
    PrepareProblem(RandomHoles(5, 10, 1));
    EXPECT_EQ(Tour().cost_evaluations, 0);
    Tour_Penalised_Distance(NTourCosts(1), NTourCosts(2));
    Tour_Edge_Cost(NTourCosts(1), NTourCosts(3));  // misses the cache: two calls
    Tour_Edge_Cost(NTourCosts(3), NTourCosts(1));
    EXPECT_EQ(Tour().cost_evaluations, 4);
    Tour_Free();
}

TEST(TourCosts, CacheAnswersThePenalisedDistanceAfterTheAscent)
{
    TestClock::Install(-1);
    for (auto holes : {RandomHoles(150, 500, 3), GridHoles(9, 7, 10)}) {
        PrepareProblem(holes);
        Tour_Build_Candidates(0, 10);
        bool penalised = false;
        const int n = Tour().node_count;
        for (int i = 1; i <= n; ++i)
            penalised = penalised || NTourCosts(i)->penalty != 0;
        for (int round = 0; round < 2; ++round)
            for (int i = 1; i <= n; ++i)
                for (int j = 1; j <= n; ++j) {
                    if (i != j) {
                        ASSERT_EQ(Tour_Edge_Cost(NTourCosts(i), NTourCosts(j)), Tour_Penalised_Distance(NTourCosts(i), NTourCosts(j))) << i << " " << j;
                    }
                }
        EXPECT_TRUE(penalised || Tour().degree_defect == 0);
        Tour_Free();
    }
    TestClock::Remove();
}

// Holes kilometres apart, a mistyped position, a value no machine reaches:
// the order stays a tour and its length is the true one.
TEST(TourCosts, FarAndAbsurdPositionsGiveATour)
{
    TestClock::Install(-1);
    auto holes = RandomHoles(60, 300, 9);
    holes.push_back({45e6, 0, 0});       // 45 km away
    holes.push_back({-3e7, 2e7, 100});   // another far one
    const double len = RunSequence(holes);
    auto order = RingOrder();
    ASSERT_EQ(order.size(), holes.size());
    EXPECT_GT(len, 0);
    EXPECT_EQ(OrderLength(holes, order), static_cast<long long>(len));
    Tour_Free();

    holes.push_back({1e300, 0, 0});
    holes.push_back({std::numeric_limits<double>::quiet_NaN(), 0, 0});
    RunSequence(holes);
    EXPECT_EQ(RingOrder().size(), holes.size());
    Tour_Free();
    TestClock::Remove();
}

}  // namespace
