// Moves carried out as flips, checked on an adjacency model of the tour.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "TourFixture.h"

namespace {

// Ids run from 1 to n and index the node array directly, so the tests can pass plain numbers
// around.
TourNode* NTourMoves(int id)
{
    return &Tour().nodes[id];
}

using Edges = std::multiset<std::pair<int, int>>;

// The smaller id goes first, so an edge compares equal whichever way it is walked: E(7, 3) and
// E(3, 7) both give (3, 7).
std::pair<int, int> E(int a, int b)
{
    return a < b ? std::make_pair(a, b) : std::make_pair(b, a);
}

// Takes the edge from each node to its successor, n in all. Direction drops out, so two rings that
// run opposite ways give equal sets.
Edges ListEdges(int n)
{
    Edges e;
    for (int v = 1; v <= n; ++v)
        e.insert(E(v, Tour_Next(NTourMoves(v))->id));
    return e;
}

// Whether the edges form one cycle through all n nodes.
bool IsTour(const Edges& edges, int n)
{
    if (static_cast<int>(edges.size()) != n)
        return false;
    // With n edges and two at every node, the graph is a union of cycles; the walk below tells
    // whether it is just one.
    std::map<int, std::vector<int>> adj;
    for (auto [a, b] : edges) {
        adj[a].push_back(b);
        adj[b].push_back(a);
    }
    for (int v = 1; v <= n; ++v)
        if (adj[v].size() != 2)
            return false;
    // Leaves each node by the neighbour it did not come from; 0 is no node's id, so the first step
    // is free. Two cycles of 4 nodes with n = 8 bring the walk back to node 1 at count 4, and the
    // graph is refused.
    int prev = 0, v = 1, count = 0;
    do {
        const int w = adj[v][0] != prev ? adj[v][0] : adj[v][1];
        prev = v;
        v = w;
        ++count;
    } while (v != 1 && count <= n);
    return count == n;
}

// The holes depend on n alone, while the ring order comes from the caller's generator. The caller
// has to call Tour_Free.
void RandomTour(int n, std::mt19937& rng)
{
    PrepareProblem(RandomHoles(n, 1000, n + 17));
    ShuffleRing(rng);
}

// Draws random exchanges, works out the resulting edges on the model and applies only those that
// leave one cycle. The pairs (t[2i], t[2i+1]) are removed and t[2i+1] is joined to t[2i+2], the
// last one back to t[0]. For k = 3 the new edges are (t1, t2), (t3, t4) and (t5, t0).
TEST(TourMoves, SequentialExchangesBecomeTheExpectedTour)
{
    std::mt19937 rng(21);
    int applied[6] = {};
    for (int n : {8, 12, 40, 300}) {
        RandomTour(n, rng);
        for (int attempt = 0; attempt < 4000; ++attempt) {
            const int k = 3 + static_cast<int>(rng() % 3);
            TourNode* t[10];
            t[0] = NTourMoves(1 + static_cast<int>(rng() % n));
            t[1] = Tour_Next(t[0]);
            Edges edges = ListEdges(n);
            bool ok = true;
            std::set<std::pair<int, int>> removed{E(t[0]->id, t[1]->id)};
            for (int i = 1; i < k && ok; ++i) {
                t[2 * i] = NTourMoves(1 + static_cast<int>(rng() % n));
                t[2 * i + 1] = rng() % 2 ? Tour_Next(t[2 * i]) : Tour_Prev(t[2 * i]);
                // An edge can be removed only once, so a repeated draw ends the attempt.
                ok = removed.insert(E(t[2 * i]->id, t[2 * i + 1]->id)).second;
            }
            if (!ok)
                continue;
            Edges expected = edges;
            // Erasing through find takes out a single entry; erasing by value would drop every
            // equal edge of the multiset.
            for (auto r : removed)
                expected.erase(expected.find(r));
            for (int i = 0; i < k; ++i) {
                auto add = E(t[2 * i + 1]->id, t[(2 * i + 2) % (2 * k)]->id);
                // Refuses a loop, an edge of the current tour (even one being removed) and an edge
                // already added, so exactly k edges change.
                if (add.first == add.second || edges.count(add) || expected.count(add)) {
                    ok = false;
                    break;
                }
                expected.insert(add);
            }
            if (!ok || !IsTour(expected, n))
                continue;
            if (k == 3)
                Tour_Apply_3Opt(t);
            else if (k == 4)
                Tour_Apply_4Opt(t);
            else
                Tour_Apply_5Opt(t);
            ASSERT_EQ(ListEdges(n), expected) << "n " << n << " k " << k << " attempt " << attempt;
            ASSERT_LE(Tour().swap_count, k);  // a k-opt move is at most k flips
            // Reset so that the next attempt's limit of k counts its own flips only.
            Tour().swap_count = 0;
            ++applied[k];
        }
        Tour_Free();
    }
    // Every depth was exercised.
    EXPECT_GT(applied[3], 50);
    EXPECT_GT(applied[4], 50);
    EXPECT_GT(applied[5], 50);
}

// Cycles of the 2-regular multigraph: the tour's edges less the removed ones,
// with the added ones.
int ModelCycles(Edges edges, const std::vector<std::pair<int, int>>& removed,
                const std::vector<std::pair<int, int>>& added, int n)
{
    // The edges are a copy, so the caller's set stays whole. Added edges go in even when an equal
    // one is present, and such a parallel pair forms a cycle of two nodes.
    for (auto r : removed)
        edges.erase(edges.find(r));
    for (auto a : added)
        edges.insert(a);
    std::vector<int> root(n + 1);
    for (int v = 0; v <= n; ++v)
        root[v] = v;
    auto find = [&](int v) {
        while (root[v] != v)
            v = root[v] = root[root[v]];
        return v;
    };
    // Starts with every node alone and takes one off for each edge that joins two groups. The edge
    // that closes a cycle joins nothing, so what remains is the number of cycles.
    int components = n;
    for (auto [a, b] : edges)
        if (find(a) != find(b)) {
            root[find(a)] = find(b);
            --components;
        }
    return components;
}

// Compares the cycle count computed from the t array alone with the union-find count on the edges.
// Nothing is applied here, so exchanges that split the tour are tested too.
TEST(TourMoves, ExchangeCyclesAgreeWithTheEdgeModel)
{
    std::mt19937 rng(33);
    int seen[4] = {};   // one cycle, two, three or more, a removed edge given twice
    int nodeTwice = 0;  // exchanges in which a node loses both its edges
    for (int n : {5, 9, 40, 300}) {
        RandomTour(n, rng);
        for (int attempt = 0; attempt < 6000; ++attempt) {
            // Flips and the global direction, so that segments and the tour
            // run either way.
            if (attempt % 50 == 0) {
                for (int f = 0; f < 5; ++f) {
                    TourNode* c = NTourMoves(1 + static_cast<int>(rng() % n));
                    TourNode* b = Tour_Next(c);
                    TourNode* a = NTourMoves(1 + static_cast<int>(rng() % n));
                    // The flip is skipped when a is b or one of its neighbours; c, being the node
                    // before b, is ruled out by the same test.
                    if (a != b && a != Tour_Next(b) && a != Tour_Prev(b))
                        Tour_Reverse_Path(a, b, c);
                    Tour().swap_count = 0;
                }
                Tour().flipped ^= static_cast<int>(rng() % 2);
            }
            const int k = 1 + static_cast<int>(rng() % 5);
            TourNode* t[10];
            std::vector<std::pair<int, int>> removed, added;
            std::set<std::pair<int, int>> removedSet, addedSet;
            std::map<int, int> ends;
            bool twice = false;
            for (int i = 0; i < k; ++i) {
                // Two times in three the next removed edge starts at a tour neighbour of the last
                // node, which makes shared nodes and repeated edges frequent even with 300 nodes.
                // The test for i == 0 must come first, as there is no earlier node to read.
                t[2 * i] = i == 0 || rng() % 3 == 0 ? NTourMoves(1 + static_cast<int>(rng() % n))
                                                    : (rng() % 2 ? Tour_Next(t[2 * i - 1]) : Tour_Prev(t[2 * i - 1]));
                t[2 * i + 1] = i == 0 || rng() % 2 ? Tour_Next(t[2 * i]) : Tour_Prev(t[2 * i]);
                removed.push_back(E(t[2 * i]->id, t[2 * i + 1]->id));
                twice = twice || !removedSet.insert(removed.back()).second;
            }
            const int cycles = Tour_Sequential_Cycles(t, k);
            if (twice) {
                // An edge given twice is no valid exchange, and the count reports that as 0.
                ASSERT_EQ(cycles, 0);
                ++seen[3];
                continue;
            }
            bool ok = true;
            for (int i = 0; i < k && ok; ++i) {
                added.push_back(E(t[2 * i + 1]->id, t[(2 * i + 2) % (2 * k)]->id));
                // Unlike the test above, a new edge may equal an edge of the tour.
                ok = added.back().first != added.back().second && addedSet.insert(added.back()).second;
            }
            if (!ok)
                continue;  // the searches never add a loop or one edge twice
            for (auto [a, b] : removed)
                nodeTwice += ++ends[a] == 2 || ++ends[b] == 2;
            const int expected = ModelCycles(ListEdges(n), removed, added, n);
            ASSERT_EQ(cycles, expected) << "n " << n << " k " << k << " attempt " << attempt;
            // One cycle counts in seen[0], two in seen[1], three or more in seen[2].
            ++seen[std::min(expected, 3) - 1];
        }
        Tour_Free();
    }
    for (int c = 0; c < 4; ++c)
        EXPECT_GT(seen[c], 100) << c;
    EXPECT_GT(nodeTwice, 100);
}

// Full problem with candidate lists, then a poor tour in the list.
void PoorTourWithCandidates(int n, std::mt19937& rng, std::vector<Hole>* holes)
{
    *holes = RandomHoles(n, 1000, n + 5);
    // The caller removes the clock that never passes.
    TestClock::Install(-1);
    PrepareProblem(*holes);
    Tour_Build_Candidates(0, 10);
    // Shuffled after the lists are built, so that good candidates meet a bad tour.
    ShuffleRing(rng);
}

// Takes both ends' penalties off each edge cost. Every node has two tour edges, so penalties add
// the same total to any tour, and a gain in penalised costs equals the drop in this length.
long long PenaltyFreeLength(int n)
{
    long long len = 0;
    for (int v = 1; v <= n; ++v) {
        TourNode* w = Tour_Next(NTourMoves(v));
        len += Tour_Edge_Cost(NTourMoves(v), w) - NTourMoves(v)->penalty - w->penalty;
    }
    return len;
}

TEST(TourMoves, BridgeMovesJoinTwoCyclesAndGainWhatTheySay)
{
    std::mt19937 rng(4);
    std::vector<Hole> holes;
    const int n = 200;
    PoorTourWithCandidates(n, rng, &holes);
    int made = 0;
    // Case 0: a 2-opt exchange that splits the tour, closed by a bridge.
    for (int attempt = 0; attempt < 3000 && made < 40; ++attempt) {
        TourNode* t1 = NTourMoves(1 + static_cast<int>(rng() % n));
        TourNode* t2 = Tour_Next(t1);
        for (const TourCandidate& c : t2->candidates) {
            TourNode* t3 = c.node;
            TourNode* t4 = Tour_Next(t3);
            // Drops the choices in which t3 is a tour neighbour of t2 or the two removed edges
            // coincide or meet at t1.
            if (t3 == t1 || t3 == Tour_Next(t2) || t3 == Tour_Prev(t2) || t4 == t1)
                continue;
            // Removing (t1, t2) and (t3, t4) and adding (t2, t3) and (t4, t1) closes t2..t3 and
            // t4..t1 as separate cycles. With 50 and 40 removed, 10 and 30 added, split is 50.
            const TourCost split = Tour_Edge_Cost(t1, t2) - c.cost + Tour_Edge_Cost(t3, t4) - Tour_Edge_Cost(t4, t1);
            if (split <= 0)
                continue;
            // Numbers along the tour for the stretches.
            int number = 0;
            TourNode* v = Tour().start_node;
            do
                v->degree = ++number;
            while ((v = Tour_Next(v)) != Tour().start_node);
            const long long before = PenaltyFreeLength(n);
            TourNode* t[4] = {t1, t2, t3, t4};
            // The returned gain covers the whole move, split included; without a gain the tour
            // must keep its length.
            const TourCost gain = Tour_Bridge_Close(t, 2, 0, split);
            if (gain > 0) {
                ASSERT_TRUE(IsTour(ListEdges(n), n));
                ASSERT_EQ(PenaltyFreeLength(n), before - gain);
                Tour().swap_count = 0;
                ++made;
            } else {
                ASSERT_EQ(PenaltyFreeLength(n), before);
            }
            break;
        }
    }
    EXPECT_GT(made, 10);
    // The whole bridge search on a poor tour.
    for (int round = 0; round < 20; ++round) {
        const long long before = PenaltyFreeLength(n);
        const TourCost gain = Tour_Bridge_Search();
        ASSERT_GT(gain, 0);
        ASSERT_TRUE(IsTour(ListEdges(n), n));
        ASSERT_EQ(PenaltyFreeLength(n), before - gain);
        Tour().swap_count = 0;
    }
    Tour_Free();
    TestClock::Remove();
}

TEST(TourMoves, SearchesImproveAndKeepTheTour)
{
    std::mt19937 rng(8);
    std::vector<Hole> holes;
    const int n = 150;
    for (auto search : {Tour_Search_2Opt, Tour_Search_3Opt, Tour_Search_4Opt, Tour_Search_5Opt}) {
        PoorTourWithCandidates(n, rng, &holes);
        int gains = 0;
        for (int v = 1; v <= n; ++v) {
            // Records the starting neighbours and the cheapest candidate outside the tour for
            // every node before the first search.
            NTourMoves(v)->old_prev = NTourMoves(v)->prev;
            NTourMoves(v)->old_next = NTourMoves(v)->next;
            NTourMoves(v)->cost = Tour_Cheapest_Non_Tour_Candidate(NTourMoves(v));
        }
        for (int attempt = 0; attempt < 300; ++attempt) {
            TourNode* t1 = NTourMoves(1 + static_cast<int>(rng() % n));
            TourNode* t2 = rng() % 2 ? Tour_Next(t1) : Tour_Prev(t1);
            TourCost g0 = Tour_Edge_Cost(t1, t2);
            const long long before = PenaltyFreeLength(n);
            TourCost gain = 0;
            TourNode* t = search(t1, t2, &g0, &gain);
            ASSERT_TRUE(IsTour(ListEdges(n), n));
            // A gain must leave the returned node next to t1 and is committed. Otherwise the flips
            // are undone and the old length must come back, though the ring is a tour even before
            // the undo.
            if (t && gain > 0) {
                ASSERT_EQ(PenaltyFreeLength(n), before - gain);
                ASSERT_TRUE(Tour_Next(t1) == t || Tour_Prev(t1) == t);
                Tour_Commit_Moves();
                ++gains;
            } else {
                Tour_Undo_Moves();
                ASSERT_EQ(PenaltyFreeLength(n), before);
            }
        }
        EXPECT_GT(gains, 20);
        Tour_Free();
        TestClock::Remove();
    }
}

}  // namespace
