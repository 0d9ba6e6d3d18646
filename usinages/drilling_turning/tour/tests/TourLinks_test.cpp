// The two-level tour list against a plain array copy of the tour.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "TourFixture.h"

namespace {

// A tour as an array, changed by the same flips.
struct ArrayTour {
    std::vector<int> order;  // node numbers
    std::vector<int> pos;    // place of each node

    // Node numbers start at 1, so pos has one slot more than order and slot 0 stays unused.
    explicit ArrayTour(const std::vector<int>& o) : order(o), pos(o.size() + 1)
    {
        Index();
    }
    int n() const { return static_cast<int>(order.size()); }
    // Has to run after a change to order, since Next, Prev, Flip and Between find a node through
    // pos.
    void Index()
    {
        for (int i = 0; i < n(); ++i)
            pos[order[i]] = i;
    }
    int Next(int v) const { return order[(pos[v] + 1) % n()]; }
    // Adds n - 1 instead of subtracting 1, so place 0 wraps to the last place without a negative
    // remainder.
    int Prev(int v) const { return order[(pos[v] + n() - 1) % n()]; }
    void ReverseRange(int i, int j)
    {
        // The range may run over the end of the array. With n = 10, i = 8 and j = 2, len is 5
        // (places 8, 9, 0, 1, 2): the loop swaps 8 with 2 and 9 with 1, and place 0 stays.
        int len = (j - i + n()) % n() + 1;
        for (int k = 0; k < len / 2; ++k)
            std::swap(order[(i + k) % n()], order[(j - k + n()) % n()]);
        Index();
    }
    // The flip of Tour_Reverse_Path(a, b, c).
    void Flip(int a, int b, int c)
    {
        // Both branches cut the edge between b and c and leave b beside a. In the order 1 2 3 4 5
        // 6, Flip(5, 2, 1) gives 1 4 3 2 5 6, and Flip(5, 1, 2) gives 1 5 4 3 2 6. The second
        // branch takes it that b stands just before c.
        if (Next(c) == b)
            ReverseRange(pos[b], pos[Prev(a)]);
        else
            ReverseRange(pos[c], pos[a]);
    }
    // Whether b lies on the way from a to c in the given direction.
    bool Between(int a, int b, int c, bool forward) const
    {
        // Equal nodes are settled first, in this order: a == c counts as the whole ring, so b lies
        // on it, while a == b alone counts as not between.
        if (b == c || a == c)
            return true;
        if (a == b)
            return false;
        int da = pos[a], db = pos[b], dc = pos[c];
        // Mirroring the places turns a backward walk into a forward one, so the same comparison
        // serves both directions.
        if (!forward) {
            da = n() - da;
            db = n() - db;
            dc = n() - dc;
        }
        // Steps from a to b, brought into 0 to n - 1 because the remainder can be negative. With n
        // = 10 and places 8, 1 and 3 for a, b and c, ab is 3 and ac is 5, so b lies between.
        const int ab = ((db - da) % n() + n()) % n();
        const int ac = ((dc - da) % n() + n()) % n();
        return ab <= ac;
    }
};

TourNode* N(int id)
{
    return &Tour().nodes[id];
}

// XOR over the products of neighbouring nodes' numbers. Neither the starting node nor the
// direction changes it, so a tour and its reversal have the same hash.
std::uint32_t HashOf(const ArrayTour& t)
{
    std::uint32_t h = 0;
    const auto& hn = Tour().hash_numbers;
    for (int i = 0; i < t.n(); ++i)
        h ^= hn[t.order[i]] * hn[t.order[(i + 1) % t.n()]];
    return h;
}

// The list's tour is the array's (in either direction), Next and Prev agree,
// the positions grow along Next with one wrap, and the segments are sound.
void ExpectSame(const ArrayTour& t, const char* what, int step)
{
    const TourState& s = Tour();
    const int n = t.n();
    for (int v = 1; v <= n; ++v) {
        // Compared as sets, because the list may run against the array; the check of Prev after
        // Next then shows that the two links agree with each other.
        std::set<int> list{Tour_Next(N(v))->id, Tour_Prev(N(v))->id};
        std::set<int> array{t.Next(v), t.Prev(v)};
        ASSERT_EQ(list, array) << what << " step " << step << " node " << v;
        ASSERT_EQ(Tour_Prev(Tour_Next(N(v))), N(v)) << what << " step " << step;
    }
    // A position that repeats or falls counts as a wrap, so segments out of order or wrongly
    // reversed would give more than the one where the ring closes.
    int wraps = 0;
    for (int v = 1; v <= n; ++v)
        if (Tour_Position(Tour_Next(N(v))) <= Tour_Position(N(v)))
            ++wraps;
    ASSERT_EQ(wraps, 1) << what << " step " << step;
    int total = 0;
    for (const TourSegment& sg : s.segments) {
        total += sg.size;
        ASSERT_GT(sg.size, 0);
        ASSERT_EQ(sg.last->seq - sg.first->seq + 1, sg.size) << what << " step " << step;
        ASSERT_EQ(sg.next->prev, &sg);
    }
    ASSERT_EQ(total, n);
    for (int v = 1; v <= n; ++v) {
        const TourSegment* sg = N(v)->segment;
        ASSERT_GE(N(v)->seq, sg->first->seq);
        ASSERT_LE(N(v)->seq, sg->last->seq);
    }
}

// The caller sets tour_hash from HashOf afterwards when it wants to check it, and ends with
// Tour_Free.
void StartTour(int n, std::mt19937& rng, std::vector<int>* order)
{
    PrepareProblem(RandomHoles(n, 100, n));
    *order = ShuffleRing(rng);
    Tour().tour_hash = 0;
}

TEST(TourLinks, RandomFlipsFollowTheArrayAndUndoRestores)
{
    std::mt19937 rng(7);
    for (int n : {10, 11, 16, 37, 100, 250, 2000}) {
        std::vector<int> order;
        StartTour(n, rng, &order);
        ArrayTour t(order);
        // Starts from the full hash, so that the value kept up by the flips can be compared with
        // one computed afresh.
        Tour().tour_hash = HashOf(t);
        const int flips = n <= 100 ? 400 : 1500;
        std::uniform_int_distribution<int> pick(1, n);
        int done = 0;
        for (int step = 0; step < flips; ++step) {
            const int c = pick(rng);
            const int b = rng() % 2 ? t.Next(c) : t.Prev(c);
            // Short flips half of the time (reversals inside a segment).
            const int near = static_cast<int>(rng() % (2 * Tour().segment_length + 3));
            const int a = rng() % 2 ? pick(rng) : t.order[(t.pos[c] + near) % n];
            // These choices leave the tour as it is and record no swap, so the count check below
            // would fail.
            if (a == b || a == c || a == t.Next(b) || a == t.Prev(b))
                continue;
            const ArrayTour before = t;
            const std::uint32_t hashBefore = Tour().tour_hash;
            const int count = Tour().swap_count;
            if (rng() % 5 == 0)
                Tour().flipped ^= 1;  // the direction does not matter to a flip
            Tour_Reverse_Path(N(a), N(b), N(c));
            t.Flip(a, b, c);
            ASSERT_EQ(Tour().swap_count, count + 1);
            ExpectSame(t, "flip", step);
            ASSERT_EQ(Tour().tour_hash, HashOf(t)) << "n " << n << " step " << step;
            if (rng() % 3 == 0) {
                // Undo with the record's first three nodes.
                const TourSwap r = Tour().swap_stack[Tour().swap_count - 1];
                Tour_Reverse_Path(r.c, r.b, r.a);
                // The undoing flip pushes a record of its own, so two go: that one and the one it
                // undid.
                Tour().swap_count -= 2;
                t = before;
                ExpectSame(t, "undo", step);
                ASSERT_EQ(Tour().tour_hash, hashBefore);
            }
            // An undo needs just the latest record, so older ones can be dropped between steps.
            if (Tour().swap_count > n)
                Tour().swap_count = 0;
            ++done;
        }
        EXPECT_GT(done, flips / 2);
        // Betweenness in the list's direction, for both values of the global bit.
        for (int round = 0; round < 2; ++round) {
            // Flips may leave the list running either way against the array, so the direction is
            // read from the list again in each round.
            const bool forward = Tour_Next(N(t.order[0]))->id == t.order[1];
            for (int q = 0; q < 3000; ++q) {
                const int a = pick(rng), b = pick(rng), c = pick(rng);
                ASSERT_EQ(Tour_Is_Between(N(a), N(b), N(c)), t.Between(a, b, c, forward))
                    << "n " << n << " " << a << " " << b << " " << c;
            }
            Tour().flipped ^= 1;
        }
        Tour_Free();
    }
}

TEST(TourLinks, UndoMovesRestoresAfterManyFlips)
{
    std::mt19937 rng(11);
    std::vector<int> order;
    const int n = 500;
    StartTour(n, rng, &order);
    ArrayTour t(order);
    Tour().tour_hash = HashOf(t);
    const std::uint32_t hash0 = Tour().tour_hash;
    for (int step = 0; step < 200; ++step) {
        const int c = 1 + static_cast<int>(rng() % n);
        // b comes from the array, which therefore has to follow each flip; a stale neighbour would
        // make the flip do nothing.
        const int b = t.Next(c);
        const int a = 1 + static_cast<int>(rng() % n);
        if (a == b || a == c || a == t.Next(b) || a == t.Prev(b))
            continue;
        Tour_Reverse_Path(N(a), N(b), N(c));
        t.Flip(a, b, c);
    }
    Tour_Undo_Moves();
    EXPECT_EQ(Tour().swap_count, 0);
    EXPECT_EQ(Tour().tour_hash, hash0);
    ExpectSame(ArrayTour(order), "undo all", 0);
    Tour_Free();
}

TEST(TourLinks, FlipOfNeighboursDoesNothing)
{
    std::mt19937 rng(3);
    std::vector<int> order;
    StartTour(12, rng, &order);
    ArrayTour t(order);
    const int c = order[4], b = order[5];
    // In turn the node after b, c itself and b itself; the first would reverse b alone.
    for (int a : {order[6], order[4], order[5]}) {
        Tour_Reverse_Path(N(a), N(b), N(c));
        EXPECT_EQ(Tour().swap_count, 0);
        ExpectSame(t, "no-op", 0);
    }
    // b not beside c: nothing either.
    Tour_Reverse_Path(N(order[9]), N(order[7]), N(order[1]));
    EXPECT_EQ(Tour().swap_count, 0);
    Tour_Free();
}

TEST(TourLinks, ThreeNodesAndGlobalReversal)
{
    PrepareProblem(RandomHoles(3, 100, 1));
    EXPECT_EQ(Tour().segment_length, 1);
    EXPECT_EQ(Tour().segments.size(), 3u);
    EXPECT_EQ(Tour().settings.candidates_per_node, 3);
    // ShuffleRing is not used here, so the segments must be built before the first flip.
    Tour_Build_Segments();
    // Every pair is a pair of neighbours: no flip changes anything.
    Tour_Reverse_Path(N(1), N(2), N(3));
    EXPECT_EQ(Tour().swap_count, 0);
    Tour_Free();

    // A tour reversed by the global bit answers in the new direction.
    std::mt19937 rng(5);
    std::vector<int> order;
    StartTour(30, rng, &order);
    Tour().flipped = 1;
    ArrayTour t(order);
    for (int i = 0; i < 30; ++i) {
        EXPECT_EQ(Tour_Next(N(order[i]))->id, t.Prev(order[i]));
        EXPECT_EQ(Tour_Prev(N(order[i]))->id, t.Next(order[i]));
    }
    EXPECT_TRUE(Tour_Is_Between(N(order[10]), N(order[5]), N(order[2])));
    // Going backwards from place 2, place 10 comes after 22 steps and place 5 only after 27.
    EXPECT_FALSE(Tour_Is_Between(N(order[2]), N(order[5]), N(order[10])));
    Tour_Free();
}

TEST(TourLinks, StraightenGivesPlainLinks)
{
    std::mt19937 rng(9);
    std::vector<int> order;
    const int n = 300;
    StartTour(n, rng, &order);
    ArrayTour t(order);
    for (int step = 0; step < 300; ++step) {
        const int c = 1 + static_cast<int>(rng() % n);
        const int b = t.Prev(c);
        const int a = 1 + static_cast<int>(rng() % n);
        if (a == b || a == c || a == t.Next(b) || a == t.Prev(b))
            continue;
        Tour_Reverse_Path(N(a), N(b), N(c));
        t.Flip(a, b, c);
    }
    Tour().flipped ^= 1;
    // RingOrder follows the raw next and prev fields and knows nothing of reversal bits, so the
    // links must be straightened before it reads them.
    Tour_Straighten_Links();
    auto ring = RingOrder(Tour().start_node);
    // RingOrder returns an empty order for a broken ring, which has to stop the test before the
    // loop indexes it.
    ASSERT_EQ(ring.size(), static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const int v = ring[i], w = ring[(i + 1) % n];
        EXPECT_TRUE(t.Next(v) == w || t.Prev(v) == w);
    }
    Tour_Free();
}

}  // namespace
