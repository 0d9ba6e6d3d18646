// Large problems: the nearest-neighbour floor, the neighbour graph by quadrant
// and the nearness values over it, checked against brute force.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cmath>
#include <map>
#include <set>

#include "TourFixture.h"

namespace {

TourNode* NSparse(int id)
{
    return &Tour().nodes[id];
}

TEST(TourSparse, NearestOrderIsTheBruteForceOne)
{
    struct Case {
        const char* what;
        std::vector<Hole> holes;
    };
    std::vector<Hole> stacked = RandomHoles(50, 100, 9);
    for (int i = 0; i < 20; ++i)
        stacked.push_back(stacked[static_cast<size_t>(i) * 2]);  // the same spot twice
    std::vector<Hole> heights = RandomHoles(200, 100, 10);
    for (size_t i = 0; i < heights.size(); ++i)
        heights[i].z = (i % 3) * 40.0;  // depth counts
    std::vector<Hole> line;
    for (int i = 0; i < 300; ++i)
        line.push_back({(i * 37 % 300) * 1.5, 0.0, 0.0});
    std::vector<Hole> far = RandomHoles(100, 10, 11);
    for (size_t i = 0; i < 10; ++i)
        far[i * 10].x += 1e6;  // a few holes far out: mostly empty cells
    const std::vector<Case> cases = {
        {"random", RandomHoles(700, 1000, 7)},
        {"grid (ties)", GridHoles(23, 17, 10)},
        {"stacked", stacked},
        {"heights", heights},
        {"line", line},
        {"far", far},
        {"three", RandomHoles(3, 10, 12)},
    };
    for (const Case& c : cases) {
        PrepareProblem(c.holes);
        Tour_Nearest_Order();
        EXPECT_EQ(Tour().nearest_order, NearestOrder(c.holes)) << c.what;
        Tour_Free();
    }
}

// The graph holds, for every node, the nearest node of each quadrant (with
// equal distances, any of them) and the nearest ones overall, both ways.
TEST(TourSparse, QuadrantGraphHoldsTheNearestOfEachQuadrant)
{
    for (const auto& holes : {RandomHoles(400, 1000, 21), GridHoles(15, 12, 10)}) {
        const int n = static_cast<int>(holes.size());
        PrepareProblem(holes);
        Tour_Quadrant_Candidates(2, 4);
        std::vector<std::set<int>> graph(static_cast<size_t>(n) + 1);
        for (int i = 1; i <= n; ++i)
            for (const TourCandidate& c : NSparse(i)->candidates) {
                graph[static_cast<size_t>(i)].insert(c.node->id);
                EXPECT_EQ(c.cost, 100 * RoundedMm(holes[static_cast<size_t>(i) - 1], holes[c.node->id - 1]));
            }
        for (int i = 1; i <= n; ++i) {
            const Hole& p = holes[static_cast<size_t>(i) - 1];
            // Brute force: distances per quadrant, sorted.
            std::vector<std::pair<double, int>> quad[4], all;
            for (int j = 1; j <= n; ++j) {
                if (j == i)
                    continue;
                const Hole& o = holes[static_cast<size_t>(j) - 1];
                const double d = (o.x - p.x) * (o.x - p.x) + (o.y - p.y) * (o.y - p.y);
                quad[(o.x < p.x ? 1 : 0) + (o.y < p.y ? 2 : 0)].push_back({d, j});
                all.push_back({d, j});
            }
            auto holdsNearest = [&](std::vector<std::pair<double, int>>& v, size_t k) {
                std::sort(v.begin(), v.end());
                for (size_t m = 0; m < std::min(k, v.size()); ++m)
                    EXPECT_TRUE(graph[static_cast<size_t>(i)].count(v[m].second))
                        << "node " << i << " misses " << v[m].second;
            };
            for (auto& q : quad)
                holdsNearest(q, 2);
            holdsNearest(all, 4);
            for (int j : graph[static_cast<size_t>(i)])
                EXPECT_TRUE(graph[static_cast<size_t>(j)].count(i)) << i << " " << j;
        }
        Tour_Free();
    }
}

// Largest tree edge on the path between two nodes (brute force).
TourCost SparsePathMax(int from, int to, const std::map<int, std::vector<std::pair<int, TourCost>>>& tree)
{
    std::map<int, TourCost> best{{from, kTourCostMinusInf}};
    std::vector<int> stack{from};
    while (!stack.empty()) {
        const int v = stack.back();
        stack.pop_back();
        for (auto [w, c] : tree.at(v))
            if (!best.count(w)) {
                best[w] = std::max(best[v], c);
                stack.push_back(w);
            }
    }
    return best.at(to);
}

// On the sparse graph the final lists hold, among the graph's edges, those of
// the smallest 1-tree nearness (then cost); every list starts with a tree
// edge. A full run gives every hole once, no longer than the plain orders
// and near the dense form's result.
TEST(TourSparse, NearnessOverTheGraphAndAFullRun)
{
    const auto holes = RandomHoles(500, 1000, 33);
    const int n = static_cast<int>(holes.size());
    TestClock::Install(-1);
    PrepareProblem(holes);
    Tour().settings.dense_node_limit = 100;
    Tour_Quadrant_Candidates(Tour().settings.quadrant_candidates, Tour().settings.nearest_candidates);
    std::vector<std::vector<int>> graph(static_cast<size_t>(n) + 1);
    for (int i = 1; i <= n; ++i)
        for (const TourCandidate& c : NSparse(i)->candidates)
            graph[static_cast<size_t>(i)].push_back(c.node->id);
    Tour_Free_Candidates();
    Tour_Build_Candidates(0, 10);
    ASSERT_TRUE(Tour().sparse_graph);
    Tour_Restore_Replaced_Ring();
    const TourState& s = Tour();
    std::map<int, std::vector<std::pair<int, TourCost>>> tree;
    for (int v = 1; v <= n; ++v)
        tree[v];
    const TourNode* special = s.start_node;
    for (int v = 1; v <= n; ++v) {
        const TourNode* nd = NSparse(v);
        if (nd->parent && nd != special) {
            tree[v].push_back({nd->parent->id, nd->cost});
            tree[nd->parent->id].push_back({v, nd->cost});
        }
    }
    const TourCost maxNearness = static_cast<TourCost>(std::fabs(s.settings.nearness_limit * s.tour_bound * 100));
    for (int from = 1; from <= n; ++from) {
        std::vector<std::pair<TourCost, TourCost>> expected;  // (nearness, cost)
        for (int to : graph[static_cast<size_t>(from)]) {
            const TourCost cost = Tour_Penalised_Distance(NSparse(from), NSparse(to));
            TourCost nearness;
            if (NSparse(from) == special)
                nearness = special->parent == NSparse(to) ? 0 : cost - special->extra_cost;
            else if (NSparse(to) == special)
                nearness = special->parent == NSparse(from) ? 0 : cost - special->extra_cost;
            else
                nearness = cost - SparsePathMax(from, to, tree);
            if (nearness <= maxNearness)
                expected.push_back({nearness, cost});
        }
        std::sort(expected.begin(), expected.end());
        const auto& list = NSparse(from)->candidates;
        ASSERT_EQ(list.size(), std::min(expected.size(), static_cast<size_t>(s.settings.candidates_per_node)))
            << from;
        ASSERT_FALSE(list.empty());
        EXPECT_EQ(list[0].nearness, 0) << from;
        for (size_t i = 0; i < list.size(); ++i) {
            EXPECT_EQ(list[i].nearness, expected[i].first) << from << " entry " << i;
            EXPECT_EQ(list[i].cost, expected[i].second) << from << " entry " << i;
        }
    }
    Tour_Free();
    TestClock::Remove();

    // The dense form's result on the same holes, then the sparse one twice.
    const double dense = RunSequence(holes);
    Tour_Free();
    std::vector<int> first;
    for (int run = 0; run < 2; ++run) {
        PrepareProblem(holes);
        Tour().settings.dense_node_limit = 100;
        Tour_Build_Candidates(0, 10);
        Tour().settings.run_count = 1;
        Tour_Keep_Better();
        Tour_Keep_Best();
        const double length = Tour_Run_Trials(0, 10);
        const std::vector<int> order = RingOrder();
        ASSERT_EQ(order.size(), static_cast<size_t>(n));
        EXPECT_EQ(OrderLength(holes, order), static_cast<long long>(length));
        EXPECT_LE(length, OrderLength(holes, NearestOrder(holes)));
        EXPECT_LE(length, dense * 1.02);
        if (run == 0)
            first = order;
        else
            EXPECT_EQ(order, first);  // the same seed, the same order
        Tour_Free();
    }
}

}  // namespace

namespace {

// Holes 10 mm apart along a spiral whose turns lie 100 mm apart: the spanning tree follows the
// spiral, one path as deep as the problem is large.
std::vector<Hole> SpiralHoles(int n)
{
    std::vector<Hole> holes;
    const double a = 100.0 / (2 * M_PI);
    double theta = 3 * M_PI;
    for (int i = 0; i < n; ++i) {
        const double r = a * theta;
        holes.push_back({r * std::cos(theta), r * std::sin(theta), 0});
        theta += 10.0 / std::sqrt(r * r + a * a);
    }
    return holes;
}

// The 1-tree over the neighbour graph, then the nearness lists alone, timed (seconds).
double NearnessOnSpiral(int n, bool check)
{
    const auto holes = SpiralHoles(n);
    TestClock::Install(-1);
    PrepareProblem(holes);
    Tour().settings.dense_node_limit = 100;
    Tour_Quadrant_Candidates(Tour().settings.quadrant_candidates, Tour().settings.nearest_candidates);
    std::vector<std::vector<int>> graph(static_cast<size_t>(n) + 1);
    for (int i = 1; i <= n; ++i)
        for (const TourCandidate& c : NSparse(i)->candidates)
            graph[static_cast<size_t>(i)].push_back(c.node->id);
    Tour_One_Tree(1, 0, 10);
    const std::clock_t t0 = std::clock();   // processor time: steadier than the wall's on a busy machine
    EXPECT_TRUE(Tour_Sparse_Nearness_Candidates(5, kTourCostInf));
    const double seconds = static_cast<double>(std::clock() - t0) / CLOCKS_PER_SEC;
    if (check) {
        const TourState& s = Tour();
        const TourNode* special = s.start_node;
        std::map<int, std::vector<std::pair<int, TourCost>>> tree;
        for (int v = 1; v <= n; ++v)
            tree[v];
        for (int v = 1; v <= n; ++v) {
            const TourNode* nd = NSparse(v);
            if (nd->parent && nd != special) {
                tree[v].push_back({nd->parent->id, nd->cost});
                tree[nd->parent->id].push_back({v, nd->cost});
            }
        }
        // Both ends of the spiral and nodes between: the deepest paths of the tree.
        for (int from : {1, 2, n / 3, n / 2, n - 1, n}) {
            bool nearSpecial = NSparse(from) == special;
            std::vector<TourCost> expected;  // the nearness of each graph edge, smallest first
            for (int to : graph[static_cast<size_t>(from)]) {
                nearSpecial = nearSpecial || NSparse(to) == special;
                if (nearSpecial)
                    break;
                const TourCost cost = Tour_Penalised_Distance(NSparse(from), NSparse(to));
                expected.push_back(cost - SparsePathMax(from, to, tree));
            }
            if (nearSpecial)
                continue;
            std::sort(expected.begin(), expected.end());
            expected.resize(std::min<size_t>(expected.size(), 5));
            std::vector<TourCost> got;
            for (const TourCandidate& c : NSparse(from)->candidates)
                got.push_back(c.nearness);
            EXPECT_EQ(got, expected) << "node " << from;
        }
    }
    Tour_Free();
    TestClock::Remove();
    return seconds;
}

// A spiral of holes hangs its spanning tree as one path as long as the problem: the nearness of
// each graph edge is the largest tree edge between its ends, right at both ends of the spiral,
// and the lists' work grows with the holes, not with their square (eight times the holes take
// far less than 64 times as long; the best of three runs each).
TEST(TourSparse, NearnessOnADeepTreeStaysNearLinear)
{
    NearnessOnSpiral(3000, true);
    double small = 1e9, large = 1e9;
    for (int r = 0; r < 3; ++r) {
        small = std::min(small, NearnessOnSpiral(4000, false));
        large = std::min(large, NearnessOnSpiral(32000, false));
    }
    EXPECT_LT(large, 24 * small) << "4 000 holes " << small << " s, 32 000 holes " << large << " s";
}

// Problems up to the dense form's size take it only when its ascent fits half the limit; larger
// ones always take the sparse graph, and a negative size keeps every problem dense.
TEST(TourSparse, ShortLimitsPutMidSizedProblemsOnTheSparseGraph)
{
    struct Case {
        int holes;
        double limit;
        int denseLimit;
        bool sparse;
    } cases[] = {
        {1000, 1, 1500, true},  {1000, 2, 1500, true},  {1000, 5, 1500, false}, {1002, 60, 1500, false},
        {500, 1, 1500, false},  {300, 0.2, 1500, false}, {300, 0.05, 1500, true}, {2000, 600, 1500, true},
        {1000, 1, -1, false},   {5000, 1, -1, false},
    };
    for (const Case& c : cases) {
        PrepareProblem(RandomHoles(c.holes, 1000, 9));
        Tour().settings.dense_node_limit = c.denseLimit;
        Tour_Set_Time(0, c.limit);
        EXPECT_EQ(Tour_Use_Sparse_Graph(), c.sparse) << c.holes << " holes, " << c.limit << " s, dense up to "
                                                     << c.denseLimit;
        Tour_Free();
    }
}


// The greedy order on the neighbour graph and its 2-opt and Or-opt descent, on random holes,
// a grid (ties), holes stacked on one spot, a line and far groups: every hole once, the
// descent never longer than its start, and no 2-opt exchange left that gains, checked by brute
// force over all pairs where every hole is a candidate of every other and over the candidate
// lists on the larger problems (a gaining exchange always has a new edge shorter than a removed
// edge at one of its ends).
TEST(TourSparse, GreedyOrderAndItsDescentLeaveNoGainingExchange)
{
    std::vector<Hole> stacked = RandomHoles(300, 100, 31);
    for (int i = 0; i < 100; ++i)
        stacked.push_back(stacked[static_cast<size_t>(i) * 3]);
    std::vector<Hole> line;
    for (int i = 0; i < 400; ++i)
        line.push_back({(i * 211 % 400) * 2.0, 0.0, 0.0});
    std::vector<Hole> far = RandomHoles(600, 50, 32);
    for (size_t i = 0; i < far.size(); i += 3)
        far[i].x += 1e5;
    struct Case {
        const char* what;
        std::vector<Hole> holes;
        bool allPairs;
    };
    const std::vector<Case> cases = {
        {"random 40, all pairs", RandomHoles(40, 100, 33), true},
        {"grid 7 x 6, all pairs", GridHoles(7, 6, 10), true},
        {"random 3000", RandomHoles(3000, 2000, 34), false},
        {"grid 40 x 30", GridHoles(40, 30, 10), false},
        {"stacked", stacked, false},
        {"line", line, false},
        {"far groups", far, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int n = static_cast<int>(c.holes.size());
        PrepareProblem(c.holes);
        Tour_Set_Time(0, 10.0);
        Tour_Quadrant_Candidates(2, c.allPairs ? n - 1 : 6);
        Tour_Greedy_Order();
        std::vector<int> order = Tour().greedy_order;
        ASSERT_EQ(order.size(), static_cast<size_t>(n));
        std::vector<int> sorted = order;
        std::sort(sorted.begin(), sorted.end());
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(sorted[static_cast<size_t>(i)], i + 1);
        // The greedy order against the nearest-neighbour one: a start no worse by more than a
        // fifth (greedy is some 15 % shorter on random holes).
        const long long greedy = OrderLength(c.holes, order);
        EXPECT_LE(greedy, OrderLength(c.holes, NearestOrder(c.holes)) * 6 / 5);

        EXPECT_TRUE(Tour_Two_Opt_Or_Opt(order));
        sorted = order;
        std::sort(sorted.begin(), sorted.end());
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(sorted[static_cast<size_t>(i)], i + 1);
        EXPECT_LE(OrderLength(c.holes, order), greedy);

        std::vector<int> place(static_cast<size_t>(n) + 1);
        for (int i = 0; i < n; ++i)
            place[static_cast<size_t>(order[static_cast<size_t>(i)])] = i;
        auto hole = [&](int id) { return c.holes[static_cast<size_t>(id) - 1]; };
        auto d = [&](int a, int b) { return RoundedMm(hole(a), hole(b)); };
        auto next = [&](int id) { return order[static_cast<size_t>((place[static_cast<size_t>(id)] + 1) % n)]; };
        int gaining = 0;
        for (int a = 1; a <= n; ++a) {
            std::vector<int> others;
            if (c.allPairs) {
                for (int b = 1; b <= n; ++b)
                    if (b != a)
                        others.push_back(b);
            } else {
                for (const TourCandidate& k : Tour().nodes[static_cast<size_t>(a)].candidates)
                    others.push_back(k.node->id);
            }
            const int b = next(a);
            for (int cc : others) {
                const int e = next(cc);
                if (cc == b || e == a || cc == a)
                    continue;
                // (a, b) and (cc, e) become (a, cc) and (b, e).
                if (d(a, cc) + d(b, e) < d(a, b) + d(cc, e) && (c.allPairs || d(a, cc) < d(a, b)))
                    ++gaining;
            }
        }
        EXPECT_EQ(gaining, 0);
        Tour_Free();
    }
}

}  // namespace
