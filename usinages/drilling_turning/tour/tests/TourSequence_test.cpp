/*
 * Runs the optimiser on 3 to 200 holes and checks that the returned length matches the one
 * recomputed from the ring's order.
 */
#include <gtest/gtest.h>

#include "TourFixture.h"

namespace {

TEST(TourSequence, Smoke)
{
    TestClock::Install(-1);
    for (int n : {3, 4, 5, 10, 50, 200}) {
        auto holes = RandomHoles(n, 1000, n);
        const double len = RunSequence(holes);
        auto order = RingOrder();
        ASSERT_EQ(order.size(), static_cast<size_t>(n)) << n;
        EXPECT_EQ(OrderLength(holes, order), static_cast<long long>(len)) << n;
        Tour_Free();
    }
    TestClock::Remove();
}

}  // namespace
