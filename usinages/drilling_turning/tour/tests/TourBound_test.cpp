// Lower bound, ascent and candidate lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "TourFixture.h"

namespace {

TourNode* NTourBound(int id)
{
    return &Tour().nodes[id];
}

// allPairs: every pair's nearness goes into the lists.
void BuildCandidates(const std::vector<Hole>& holes, std::vector<TourAscentStep>* log = nullptr,
                     bool allPairs = false)
{
    TestClock::Install(-1);
    PrepareProblem(holes);
    if (allPairs) {
        Tour().settings.candidates_per_node = static_cast<int>(holes.size());
        Tour().settings.nearness_limit = 1e6;
    }
    Tour().ascent_log = log;
    Tour_Build_Candidates(0, 10);
    Tour().ascent_log = nullptr;
    TestClock::Remove();
    // The ring of the final 1-tree, which a shorter plain order may have
    // replaced for a caller that stops here.
    Tour_Restore_Replaced_Ring();
}

TEST(TourBound, BoltCircleFirstOneTreeIsTheTour)
{
    const auto holes = CircleHoles(24, 100);
    std::vector<TourAscentStep> log;
    BuildCandidates(holes, &log);
    EXPECT_EQ(Tour().degree_defect, 0);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(Tour().ascent_steps, 0);
    EXPECT_EQ(Tour().tour_bound, 624);
    // The ring is the circle's order (either way round).
    auto order = RingOrder();
    ASSERT_EQ(order.size(), 24u);
    for (size_t i = 0; i < 24; ++i) {
        const int d = (order[(i + 1) % 24] - order[i] + 24) % 24;
        EXPECT_TRUE(d == 1 || d == 23) << i;
    }
    EXPECT_EQ(OrderLength(holes, order), 24 * 26);
    Tour().settings.run_count = 1;
    Tour_Keep_Better();
    Tour_Keep_Best();
    EXPECT_EQ(Tour_Run_Trials(0, 10), 624);
    Tour_Free();
}

// The largest cost on the tree path between two nodes, by a walk of the tree.
TourCost PathMax(int from, int to, const std::map<int, std::vector<std::pair<int, TourCost>>>& tree)
{
    std::map<int, TourCost> best{{from, kTourCostMinusInf}};
    std::vector<int> stack{from};
    while (!stack.empty()) {
        const int v = stack.back();
        stack.pop_back();
        for (auto [w, c] : tree.at(v)) {
            if (best.count(w))
                continue;
            best[w] = std::max(best[v], c);
            stack.push_back(w);
        }
    }
    return best.at(to);
}

// Each list is the first entries of all nodes by (nearness, cost, ring order),
// with the nearness of the 1-tree: the edge cost less the largest tree edge on
// the path (the special leaf: less its extra edge; 0 for tree edges).
void CheckLists(const char* what)
{
    const TourState& s = Tour();
    const int n = s.node_count;
    std::map<int, std::vector<std::pair<int, TourCost>>> tree;
    for (int v = 1; v <= n; ++v)
        tree[v];
    const TourNode* special = s.start_node;
    for (int v = 1; v <= n; ++v) {
        const TourNode* nd = NTourBound(v);
        if (nd->parent && nd != special) {
            tree[v].push_back({nd->parent->id, nd->cost});
            tree[nd->parent->id].push_back({v, nd->cost});
        }
    }
    std::vector<int> ringPlace(n + 1);
    {
        const TourNode* v = s.start_node;
        for (int i = 0; i < n; ++i, v = v->next)
            ringPlace[v->id] = i;
    }
    const TourCost maxNearness = static_cast<TourCost>(s.settings.nearness_limit * s.tour_bound * s.settings.cost_scale);
    for (int from = 1; from <= n; ++from) {
        struct Entry {
            int to;
            TourCost cost, nearness;
        };
        std::vector<Entry> all;
        for (int to = 1; to <= n; ++to) {
            if (to == from)
                continue;
            const TourCost cost = Tour_Penalised_Distance(NTourBound(from), NTourBound(to));
            TourCost nearness;
            if (NTourBound(from) == special)
                nearness = special->parent == NTourBound(to) ? 0 : cost - special->extra_cost;
            else if (NTourBound(to) == special)
                nearness = special->parent == NTourBound(from) ? 0 : cost - special->extra_cost;
            else
                nearness = cost - PathMax(from, to, tree);
            if (nearness <= maxNearness)
                all.push_back({to, cost, nearness});
        }
        std::stable_sort(all.begin(), all.end(), [&](const Entry& a, const Entry& b) {
            if (a.nearness != b.nearness)
                return a.nearness < b.nearness;
            if (a.cost != b.cost)
                return a.cost < b.cost;
            return ringPlace[a.to] < ringPlace[b.to];
        });
        const auto& list = NTourBound(from)->candidates;
        ASSERT_EQ(list.size(), std::min(all.size(), static_cast<size_t>(s.settings.candidates_per_node)))
            << what << " node " << from;
        for (size_t i = 0; i < list.size(); ++i) {
            EXPECT_EQ(list[i].node->id, all[i].to) << what << " node " << from << " entry " << i;
            EXPECT_EQ(list[i].nearness, all[i].nearness) << what << " node " << from << " entry " << i;
            EXPECT_EQ(list[i].cost, all[i].cost) << what << " node " << from << " entry " << i;
        }
        ASSERT_FALSE(list.empty());
        EXPECT_EQ(list[0].nearness, 0) << what << " node " << from;
    }
}

TEST(TourBound, CandidateListsHoldTheNearestByOneTreeNearness)
{
    BuildCandidates(RandomHoles(60, 400, 2));
    CheckLists("random");
    Tour_Free();
    // A grid: many equal costs and nearness values, kept in ring order.
    BuildCandidates(GridHoles(7, 6, 10));
    CheckLists("grid");
    Tour_Free();
    // The 1-tree is a tour at once: the ring is rebuilt along it.
    BuildCandidates(CircleHoles(24, 100));
    CheckLists("circle");
    Tour_Free();
    // 23 holes on an arc whose pitch grows from the middle outwards, with a
    // gap of one and a half of the largest pitch, the list starting in the
    // middle: the tree's root lies inside the path, the special leaf at one
    // end, the first 1-tree is the tour.
    std::vector<double> angles{0};
    for (int i = 0; i < 22; ++i)
        angles.push_back(angles.back() + (1 + 0.03 * std::fabs(i - 10.5)) * 0.2276310228124114);
    std::vector<Hole> arc;
    for (int i = 11; i < 11 + 23; ++i)
        arc.push_back({100 * std::cos(angles[i % 23]), 100 * std::sin(angles[i % 23]), 0});
    for (bool allPairs : {false, true}) {
        BuildCandidates(arc, nullptr, allPairs);
        EXPECT_EQ(Tour().degree_defect, 0);
        EXPECT_NE(Tour().start_node->id, 1);
        CheckLists("arc");
        Tour_Free();
    }
    BuildCandidates(RandomHoles(40, 400, 8), nullptr, true);
    CheckLists("random, all pairs");
    Tour_Free();
    // Three holes: each gets the two others.
    BuildCandidates(RandomHoles(3, 100, 4));
    for (int v = 1; v <= 3; ++v)
        EXPECT_EQ(NTourBound(v)->candidates.size(), 2u);
    Tour_Free();
}

TEST(TourBound, AscentStepRules)
{
    std::vector<TourAscentStep> log;
    BuildCandidates(RandomHoles(300, 1000, 12), &log);
    ASSERT_FALSE(log.empty());
    int cuts = 0, doubles = 0;
    for (const TourAscentStep& st : log) {
        if (!st.initial_phase_before)
            continue;
        if (st.improved) {
            EXPECT_EQ(st.step_after, 2 * st.step_before);
            ++doubles;
        } else if (st.p > st.period / 2) {
            EXPECT_EQ(st.step_after, 3 * st.step_before / 4);
            EXPECT_FALSE(st.initial_phase_after);
            ++cuts;
        } else {
            EXPECT_EQ(st.step_after, st.step_before);
            EXPECT_TRUE(st.initial_phase_after);
        }
    }
    EXPECT_EQ(cuts, 1);  // the initial phase ends once
    EXPECT_GT(doubles, 0);
    Tour_Free();
}

TEST(TourBound, NeverAboveAKnownOptimumNorAnyTourFound)
{
    struct Case {
        std::vector<Hole> holes;
        double optimum;
    } cases[] = {
        {GridHoles(10, 10, 10), 1000},
        {GridHoles(6, 6, 10), 360},
        {GridHoles(8, 5, 10), 400},
        {CircleHoles(24, 100), 624},
        {CircleHoles(7, 50), 7 * 43},
    };
    for (const Case& c : cases) {
        TestClock::Install(-1);
        std::vector<TourTrialResult> trials;
        PrepareProblem(c.holes);
        Tour().trial_log = &trials;
        Tour_Build_Candidates(0, 10);
        EXPECT_LE(Tour().tour_bound, c.optimum);
        Tour_Keep_Better();
        Tour_Keep_Best();
        EXPECT_EQ(Tour_Run_Trials(0, 10), c.optimum);
        for (const TourTrialResult& t : trials)
            EXPECT_LE(Tour().tour_bound, t.length);
        Tour().trial_log = nullptr;
        Tour_Free();
        TestClock::Remove();
    }
    for (int seed = 1; seed <= 4; ++seed) {
        TestClock::Install(-1);
        std::vector<TourTrialResult> trials;
        PrepareProblem(RandomHoles(250, 800, seed));
        Tour().trial_log = &trials;
        Tour_Build_Candidates(0, 10);
        Tour_Keep_Better();
        Tour_Keep_Best();
        Tour_Run_Trials(0, 10);
        ASSERT_FALSE(trials.empty());
        for (const TourTrialResult& t : trials)
            EXPECT_LE(Tour().tour_bound, t.length);
        Tour().trial_log = nullptr;
        Tour_Free();
        TestClock::Remove();
    }
}

}  // namespace
