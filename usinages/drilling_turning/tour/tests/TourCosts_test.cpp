#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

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

// The distance is rounded as in extended precision, also where the quick
// double computation stands next to a whole number (half-millimetre
// distances, and far from the origin).
TEST(TourCosts, RoundingAsInExtendedPrecisionNearHalves)
{
    std::mt19937_64 rng(12);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    auto extended = [](const Hole& a, const Hole& b) {
        const long double dx = static_cast<long double>(a.x) - b.x;
        const long double dy = static_cast<long double>(a.y) - b.y;
        const long double dz = static_cast<long double>(a.z) - b.z;
        return static_cast<TourCost>(std::sqrt(dz * dz + dy * dy + dx * dx) + 0.5L);
    };
    int nearHalf = 0;
    for (int i = 0; i < 20000; ++i) {
        const double scale = std::pow(10.0, static_cast<double>(rng() % 9) - 1);  // 0.1 mm to 10 km
        const Hole a{unit(rng) * scale, unit(rng) * scale, unit(rng) * scale * 0.01};
        Hole b{a.x + unit(rng) * scale, a.y + unit(rng) * scale, a.z};
        if (i % 2 == 0) {
            // b on a ray from a at a whole number and a half, give or take a little.
            const double eps[] = {0.0, 1e-15, -1e-15, 1e-13, -1e-13, 1e-9, -1e-9};
            const double d = std::floor(unit(rng) * scale + scale) + 0.5 + eps[rng() % 7] * scale;
            const double ux = unit(rng), uy = unit(rng), len = std::hypot(ux, uy);
            if (len == 0)
                continue;
            b = {a.x + d * ux / len, a.y + d * uy / len, a.z};
            ++nearHalf;
        }
        PrepareProblem({a, b, {0, 0, 0}});
        NTourCosts(1)->penalty = 11;
        ASSERT_EQ(Tour_Penalised_Distance(NTourCosts(1), NTourCosts(2)), extended(a, b) * 100 + 11)
            << i << ": " << a.x << " " << a.y << " / " << b.x << " " << b.y;
        Tour_Free();
    }
    EXPECT_GT(nearHalf, 9000);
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
