#include <gtest/gtest.h>

#include <algorithm>

#include "TourFixture.h"
#include "drilling_turning/tour/TourInternal.h"

namespace {

TourNode* NTourTrials(int id)
{
    return &Tour().nodes[id];
}

std::uint32_t RingHash()
{
    const auto order = RingOrder();
    const auto& h = Tour().hash_numbers;
    std::uint32_t hash = 0;
    for (size_t i = 0; i < order.size(); ++i)
        hash ^= h[order[i]] * h[order[(i + 1) % order.size()]];
    return hash;
}

// The caller's whole sequence, clock never passing: the ring read back holds
// every hole once and its length is the length returned.
TEST(TourTrials, SequenceGivesEveryHoleOnceAndItsLength)
{
    TestClock::Install(-1);
    for (int n : {3, 4, 5, 6, 8, 13, 30, 101, 400, 2000}) {
        const auto holes = RandomHoles(n, n < 100 ? 100 : 1000, 7 * n);
        // 2000 trials of 2000 holes take a minute and a half: 40 show the same.
        const double len = RunSequence(holes, n == 2000 ? 40 : 0);
        const auto order = RingOrder();
        ASSERT_EQ(order.size(), static_cast<size_t>(n)) << n;
        EXPECT_EQ(OrderLength(holes, order), static_cast<long long>(len)) << n;
        // The further values travel with their node.
        for (int id = 1; id <= n; ++id) {
            EXPECT_EQ(NTourTrials(id)->extra_a, id - 1);
            EXPECT_EQ(NTourTrials(id)->x, holes[id - 1].x);
        }
        Tour_Free();
        // Tour_Free may be called again.
        Tour_Free();
    }
    TestClock::Remove();
}

// A problem freed while nodes were still queued (a local search cut by the
// clock, moves committed by hand) leaves nothing for the next one: its first
// activated node is the whole queue.
TEST(TourTrials, NextProblemStartsWithAnEmptyQueue)
{
    for (int n : {200, 20}) {
        TestClock::Install(-1);
        PrepareProblem(RandomHoles(n, 1000, n + 3));
        Tour_Build_Candidates(0, 10);
        for (int i = 1; i <= n; ++i)
            Tour_Activate(NTourTrials(i));
        ASSERT_NE(Tour().queue_first, nullptr);
        Tour_Free();
        EXPECT_EQ(Tour().queue_first, nullptr);
        EXPECT_EQ(Tour().queue_last, nullptr);
        PrepareProblem(RandomHoles(5, 100, 9));
        TourNode* first = NTourTrials(3);
        Tour_Activate(first);
        EXPECT_EQ(Tour().queue_first, first);
        EXPECT_EQ(Tour().queue_last, first);
        EXPECT_EQ(first->link, first);
        // The usual sequence on the smaller problem after the larger one.
        Tour_Free();
        const auto holes = RandomHoles(40, 100, 11);
        const double len = RunSequence(holes);
        EXPECT_EQ(OrderLength(holes, RingOrder()), static_cast<long long>(len));
        Tour_Free();
        TestClock::Remove();
    }
}

TEST(TourTrials, SameListSameOrder)
{
    TestClock::Install(-1);
    const auto holes = RandomHoles(300, 1000, 77);
    RunSequence(holes);
    const auto first = RingOrder();
    Tour_Free();
    RunSequence(holes);
    EXPECT_EQ(RingOrder(), first);
    Tour_Free();
    TestClock::Remove();
}

// Of several trials of the same length the first one stays the better tour.
TEST(TourTrials, EqualLengthKeepsTheFirst)
{
    TestClock::Install(-1);
    std::vector<TourTrialResult> trials;
    // Holes within half a millimetre of each other: every tour has length 0.
    auto holes = RandomHoles(40, 0.3, 8);
    PrepareProblem(holes);
    Tour().trial_log = &trials;
    Tour_Build_Candidates(0, 10);
    Tour_Keep_Better();
    Tour_Keep_Best();
    const double len = Tour_Run_Trials(0, 10);
    ASSERT_FALSE(trials.empty());
    const auto firstBest = std::find_if(trials.begin(), trials.end(), [&](const TourTrialResult& t) { return t.length == len; });
    ASSERT_NE(firstBest, trials.end());
    // Later trials reached the same length with other tours.
    const bool otherEqual = std::any_of(firstBest + 1, trials.end(), [&](const TourTrialResult& t) {
        return t.length == len && t.hash != firstBest->hash;
    });
    EXPECT_TRUE(otherEqual);
    EXPECT_EQ(RingHash(), firstBest->hash);
    Tour().trial_log = nullptr;
    Tour_Free();
    TestClock::Remove();
}

// A start tour that is a local optimum met before: the search ends at once,
// with only the costs of the tour's own edges evaluated, and leaves the ring
// as it stands.
TEST(TourTrials, StartTourEqualToStoredOptimumReturnsAtOnce)
{
    TestClock::Install(-1);
    const auto holes = RandomHoles(200, 1000, 3);
    const double len = RunSequence(holes);
    const auto before = RingOrder();
    Tour_Hash_Clear(Tour().hash_table);
    Tour_Hash_Insert(Tour().hash_table, RingHash(), len * Tour().settings.cost_scale);
    const auto evaluations = Tour().cost_evaluations;
    EXPECT_EQ(Tour_Local_Search(), len);
    // The costs of the tour's edges, some from the cache, some computed.
    EXPECT_LE(Tour().cost_evaluations - evaluations, 2 * 200);
    EXPECT_EQ(RingOrder(), before);
    EXPECT_EQ(Tour().swap_count, 0);
    // Not straightened: the nodes still sit in the segments of the search.
    EXPECT_NE(NTourTrials(1)->segment, nullptr);
    Tour_Free();
    TestClock::Remove();
}

TEST(TourTrials, HashTableFindsWhatWasInsertedAndKeepsWorkingWhenFull)
{
    TourHashTable table;
    Tour_Hash_Clear(table);
    EXPECT_FALSE(Tour_Hash_Find(table, 5, 100));
    Tour_Hash_Insert(table, 5, 100);
    Tour_Hash_Insert(table, 5 + 65521, 100);  // same home entry
    EXPECT_TRUE(Tour_Hash_Find(table, 5, 100));
    EXPECT_TRUE(Tour_Hash_Find(table, 5 + 65521, 100));
    EXPECT_FALSE(Tour_Hash_Find(table, 5, 101));  // the cost must match exactly
    for (std::uint32_t h = 1000; table.count < 49141; h += 7)
        Tour_Hash_Insert(table, h, h);
    EXPECT_EQ(table.count, 49141);
    // Full to three quarters: a lower cost overwrites its home entry.
    Tour_Hash_Insert(table, 999999u, 1.0);
    EXPECT_EQ(table.count, 49141);
    EXPECT_TRUE(Tour_Hash_Find(table, 999999u, 1.0));
    EXPECT_TRUE(Tour_Hash_Find(table, 5, 100));
}

TEST(TourTrials, GridOfPitch10IsNearItsOptimum)
{
    TestClock::Install(-1);
    const auto holes = GridHoles(10, 10, 10);
    const double len = RunSequence(holes);
    EXPECT_LE(len, 1010);
    Tour_Free();
    TestClock::Remove();
}

}  // namespace
