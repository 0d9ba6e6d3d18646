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

std::vector<int> ListOrder(int n)
{
    std::vector<int> order(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        order[static_cast<size_t>(i)] = i + 1;
    return order;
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
        // Never longer than the list order.
        const long long listLength = OrderLength(holes, ListOrder(n));
        EXPECT_LE(OrderLength(holes, order), listLength) << what;
        if (sample.stage == TourStage::Candidates) {
            EXPECT_TRUE(RingFollowsTree() || order == ListOrder(n)) << what;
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
            EXPECT_EQ(result, std::min(best, static_cast<double>(listLength))) << what;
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

// A list in a good order already (a grid row by row), cut anywhere: in the
// lower bound the ring holds a spanning tree's order, several times longer,
// and in the first trial a half-improved random start; the list order comes
// back instead. From the same grid shuffled, a finished tree is the shorter
// order and comes back.
TEST(TourTime, CutHandsBackTheShorterOfListAndRing)
{
    const auto grid = GridHoles(16, 16, 10);
    const int n = static_cast<int>(grid.size());
    std::vector<Hole> shuffled = grid;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(3));
    int listKept = 0, treeKept = 0;
    for (const std::vector<Hole>* holes : std::vector<const std::vector<Hole>*>{&grid, &shuffled}) {
        std::vector<TourStage> stages;
        TestClock::Install(-1);
        TestClock::stages = &stages;
        ASSERT_GT(RunSequence(*holes, 1), 0);
        TestClock::Remove();
        Tour_Free();
        const long long listLength = OrderLength(*holes, ListOrder(n));
        for (const Sample& sample : Samples(stages, 12)) {
            TestClock::Install(sample.k);
            const double result = RunSequence(*holes, 1);
            const std::string what = std::string(holes == &grid ? "grid" : "shuffled") + " cut at read "
                                     + std::to_string(sample.k) + " in " + Tour_Stage_Name(sample.stage);
            const std::vector<int> order = RingOrder();
            ASSERT_EQ(order.size(), static_cast<size_t>(n)) << what;
            const long long length = OrderLength(*holes, order);
            EXPECT_LE(length, listLength) << what;
            if (result >= 0 && result < 1e300) {
                EXPECT_EQ(result, length) << what;
            }
            if (holes == &grid)
                listKept += order == ListOrder(n);
            else if (result < 0 && RingFollowsTree() && length < listLength)
                ++treeKept;
            TestClock::Remove();
            Tour_Free();
        }
    }
    // Not a rule that happens to hold by itself: most cuts hand back the list
    // on the grid and a tree's order on the shuffled list.
    EXPECT_GE(listKept, 10);
    EXPECT_GE(treeKept, 10);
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
