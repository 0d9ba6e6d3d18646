/*
 * Runs the whole optimiser on 3 to 9 holes and compares its length with the exact optimum from
 * trying every order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "TourFixture.h"

namespace {

// Shortest closed tour by trying every order with node 1 first.
long long BruteForceOptimum(const std::vector<Hole>& holes)
{
    std::vector<int> order(holes.size());
    // Ascending order is where next_permutation must start to reach every order. Node 1 stays
    // first because a closed tour has no start: 9 holes need 8! = 40320 orders.
    std::iota(order.begin(), order.end(), 1);
    long long best = -1;
    do {
        const long long len = OrderLength(holes, order);
        if (best < 0 || len < best)
            best = len;
    } while (std::next_permutation(order.begin() + 1, order.end()));
    return best;
}

TEST(TourQuality, SmallProblemsReachTheBruteForceOptimum)
{
    TestClock::Install(-1);
    for (int n = 3; n <= 9; ++n) {
        for (int seed = 1; seed <= 6; ++seed) {
            auto holes = RandomHoles(n, seed % 2 ? 100.0 : 20.0, 100 * n + seed);
            const double len = RunSequence(holes);
            const long long opt = BruteForceOptimum(holes);
            EXPECT_EQ(static_cast<long long>(len), opt) << "n " << n << " seed " << seed;
            // The bound may not exceed the optimum.
            EXPECT_LE(Tour().tour_bound, opt + 1e-9) << "n " << n << " seed " << seed;
            Tour_Free();
        }
    }
    TestClock::Remove();
}

}  // namespace
