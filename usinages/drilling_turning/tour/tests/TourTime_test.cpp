// The time limit, whatever stage it cuts: a clock that passes the limit at its
// k-th read, for k sampled over a whole run.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "TourFixture.h"

namespace {

// Whether every node of the ring (from start_node) comes after its parent,
// but the first: the ring is in the order of the last spanning tree.
bool RingFollowsTree()
{
    const TourState& s = Tour();
    std::set<const TourNode*> seen;
    const TourNode* v = s.start_node;
    seen.insert(v);
    for (v = v->next; v != s.start_node; v = v->next) {
        if (v->parent && !seen.count(v->parent))
            return false;
        seen.insert(v);
    }
    return true;
}

struct Sample {
    long long k;
    TourStage stage;
};

// The reads to cut at: the first, middle and last read of every stage and
// `spread` more spread over the run.
std::vector<Sample> Samples(const std::vector<TourStage>& stages, int spread)
{
    std::map<TourStage, std::vector<long long>> byStage;
    for (size_t i = 0; i < stages.size(); ++i)
        byStage[stages[i]].push_back(static_cast<long long>(i) + 1);
    std::set<long long> ks;
    for (auto& [stage, reads] : byStage) {
        ks.insert(reads.front());
        ks.insert(reads[reads.size() / 2]);
        ks.insert(reads.back());
    }
    for (int i = 0; i < spread; ++i)
        ks.insert(1 + static_cast<long long>(stages.size() - 1) * i / std::max(1, spread - 1));
    // Read 1 is the caller's start time.
    ks.erase(1);
    std::vector<Sample> out;
    for (long long k : ks)
        out.push_back({k, stages[static_cast<size_t>(k - 1)]});
    return out;
}

void CheckCuts(int n, int trialLimit, int spread)
{
    const auto holes = RandomHoles(n, 1000, 31 * n);
    const std::vector<int> nearest = NearestOrder(holes);
    std::vector<TourStage> stages;
    TestClock::Install(-1);
    TestClock::stages = &stages;
    const double full = RunSequence(holes, trialLimit);
    TestClock::Remove();
    ASSERT_GT(full, 0);
    Tour_Free();
    // Every stage of the optimiser reads the clock.
    std::set<TourStage> seen(stages.begin(), stages.end());
    for (TourStage st : {TourStage::Ascent, TourStage::DenseTree, TourStage::SparseTree, TourStage::ConnectLeaf,
                         TourStage::OneTree, TourStage::Candidates, TourStage::Trials, TourStage::LocalSearch,
                         TourStage::BridgeSearch})
        EXPECT_TRUE(seen.count(st)) << "n " << n << " no read in stage " << Tour_Stage_Name(st);

    const std::int64_t bound = 20LL * n + 100000;
    for (const Sample& sample : Samples(stages, spread)) {
        std::vector<TourTrialResult> trials;
        TestClock::Install(sample.k);
        PrepareProblem(holes, trialLimit);
        Tour().trial_log = &trials;
        // The sequence as the ordering method runs it.
        double result = -1;
        const long start = mivo_clock();
        auto passed = [&] { return (mivo_clock() - start) / 1000.0 > 10.0; };
        if (!passed()) {
            Tour_Build_Candidates(start, 10.0);
            if (!passed()) {
                Tour().settings.run_count = 1;
                Tour_Keep_Better();
                Tour_Keep_Best();
                if (!passed())
                    result = Tour_Run_Trials(start, 10.0);
            }
        }
        const std::string what = "n " + std::to_string(n) + " cut at read " + std::to_string(sample.k) + " in "
                                 + Tour_Stage_Name(sample.stage);
        EXPECT_EQ(TestClock::stage_at_pass, sample.stage) << what;
        EXPECT_LE(Tour().cost_evaluations - TestClock::evaluations_at_pass, bound) << what;
        const std::vector<int> order = RingOrder();
        ASSERT_EQ(order.size(), static_cast<size_t>(n)) << what;
        // Never longer than the list order or the nearest-neighbour order.
        const long long listLength = OrderLength(holes, ListOrder(n));
        const long long floor = std::min(listLength, OrderLength(holes, nearest));
        EXPECT_LE(OrderLength(holes, order), floor) << what;
        if (sample.stage == TourStage::Candidates) {
            EXPECT_TRUE(RingFollowsTree() || order == ListOrder(n) || order == nearest) << what;
        }
        if (result >= 0 && trials.empty()) {
            // Cut before the first trial: the largest double, the tree's order.
            EXPECT_EQ(result, 1.7976931348623157e308) << what;
            EXPECT_EQ(sample.stage, TourStage::Trials) << what;
        } else if (result >= 0) {
            EXPECT_EQ(OrderLength(holes, order), static_cast<long long>(result)) << what;
            double best = trials.front().length;
            for (const TourTrialResult& t : trials)
                best = std::min(best, t.length);
            EXPECT_EQ(result, std::min(best, static_cast<double>(floor))) << what;
        } else {
            EXPECT_TRUE(sample.stage != TourStage::Trials && sample.stage != TourStage::LocalSearch
                        && sample.stage != TourStage::BridgeSearch)
                << what;
        }
        Tour().trial_log = nullptr;
        TestClock::Remove();
        Tour_Free();
    }
}

TEST(TourTime, EveryCutLeavesAClosedTourAndStopsAtOnce)
{
    CheckCuts(120, 0, 40);
    CheckCuts(500, 3, 10);
}

// Cut anywhere, the order handed back is the shortest of the ring, the list
// order and the nearest-neighbour order from the first hole. A grid typed in
// rows going back and forth is its own nearest-neighbour order (the list wins
// the tie); shuffled, its list order is long and the nearest-neighbour order
// comes back while the ascent runs, a tree's order being longer still.
TEST(TourTime, CutHandsBackTheShortestOfRingListAndNearest)
{
    std::vector<Hole> snake;
    for (int j = 0; j < 16; ++j)
        for (int i = 0; i < 16; ++i)
            snake.push_back({(j % 2 ? 15 - i : i) * 10.0, j * 10.0, 0.0});
    const int n = static_cast<int>(snake.size());
    std::vector<Hole> shuffled = snake;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(3));
    ASSERT_EQ(NearestOrder(snake), ListOrder(n));
    int listKept = 0, nearestKept = 0;
    for (const std::vector<Hole>* holes : std::vector<const std::vector<Hole>*>{&snake, &shuffled}) {
        const std::vector<int> nearest = NearestOrder(*holes);
        std::vector<TourStage> stages;
        TestClock::Install(-1);
        TestClock::stages = &stages;
        ASSERT_GT(RunSequence(*holes, 1), 0);
        TestClock::Remove();
        Tour_Free();
        const long long listLength = OrderLength(*holes, ListOrder(n));
        const long long nearestLength = OrderLength(*holes, nearest);
        for (const Sample& sample : Samples(stages, 12)) {
            TestClock::Install(sample.k);
            const double result = RunSequence(*holes, 1);
            const std::string what = std::string(holes == &snake ? "snake" : "shuffled") + " cut at read "
                                     + std::to_string(sample.k) + " in " + Tour_Stage_Name(sample.stage);
            const std::vector<int> order = RingOrder();
            ASSERT_EQ(order.size(), static_cast<size_t>(n)) << what;
            const long long length = OrderLength(*holes, order);
            EXPECT_LE(length, std::min(listLength, nearestLength)) << what;
            if (result >= 0 && result < 1e300) {
                EXPECT_EQ(result, length) << what;
            }
            if (holes == &snake)
                listKept += order == ListOrder(n);
            else
                nearestKept += order == nearest;
            TestClock::Remove();
            Tour_Free();
        }
    }
    // Not a rule that happens to hold by itself: most cuts hand back a plain
    // order.
    EXPECT_GE(listKept, 10);
    EXPECT_GE(nearestKept, 10);
}

// Large problems: cuts early in the first spanning tree (the rest of a run
// of this size takes minutes; the benchmark measures it with the real clock).
TEST(TourTime, LargeProblemStopsAtOnce)
{
    const int n = 100000;
    const auto holes = RandomHoles(n, 10000, 5);
    for (long long k : {2LL, 3LL, 5LL, 300LL, 20000LL}) {
        TestClock::Install(k);
        const double result = RunSequence(holes);
        EXPECT_EQ(result, -1);
        EXPECT_LE(Tour().cost_evaluations - TestClock::evaluations_at_pass, 20LL * n + 100000) << k;
        EXPECT_EQ(RingOrder().size(), static_cast<size_t>(n)) << k;
        TestClock::Remove();
        Tour_Free();
    }
}

}  // namespace
