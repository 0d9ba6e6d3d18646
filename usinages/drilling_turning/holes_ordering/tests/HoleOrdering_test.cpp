// The ordering methods on position lists: nearest neighbour with its tie rules, rows along an
// angle, the spiral, the start at a position and the optimal order within its time limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "base/timeutil.h"
#include "drilling_turning/holes_ordering/HoleOrdering.h"

namespace {

// A list of positions together with its storage. The records live on the heap, so the raw pointers
// in order survive growth of both vectors and a move of the whole object, as when Grid returns
// one.
struct Positions {
    explicit Positions(std::initializer_list<CVector> points)
    {
        for (const CVector& p : points)
            Add(p);
    }
    Positions() = default;
    void Add(const CVector& p, double d = 0, double depth = 0)
    {
        auto pos = std::make_unique<CPosition>();
        pos->point = p;
        pos->diameter = d;
        pos->depth = depth;
        order.push_back(pos.get());
        owned.push_back(std::move(pos));
    }
    // Prints X and Y only, in list order, with %g so that whole numbers carry no decimals;
    // heights, diameters and depths need checks of their own.
    std::string Text() const
    {
        std::string s;
        char buf[64];
        for (const CPosition* p : order) {
            std::snprintf(buf, sizeof buf, "%s(%g,%g)", s.empty() ? "" : " ", p->point.x, p->point.y);
            s += buf;
        }
        return s;
    }
    // The list handed to the ordering functions, which may permute it freely; owned keeps the
    // insertion order and frees the records.
    CPositionOrder order;
    std::vector<std::unique_ptr<CPosition>> owned;
};

// Filled from the bottom row up, so the list starts bottom-left while the spiral has to start
// top-left, at the last row's first hole.
Positions Grid(int columns, int rows, double z = 0)
{
    Positions g;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x)
            g.Add(CVector(10.0 * x, 10.0 * y, z));
    return g;
}

// Clockwise from the top-left: along the top, down the right side, back along the bottom, up the
// left side to (0,20), then the inner 2 x 2 square.
const char* kSpiral4 = "(0,30) (10,30) (20,30) (30,30) (30,20) (30,10) (30,0) (20,0) (10,0) (0,0) (0,10) (0,20) "
                       "(10,20) (20,20) (20,10) (10,10)";
const char* kSpiral5x3 = "(0,20) (10,20) (20,20) (30,20) (40,20) (40,10) (40,0) (30,0) (20,0) (10,0) (0,0) (0,10) "
                         "(10,10) (20,10) (30,10)";

// Splitting at blanks is enough because Text puts one between two positions and none inside them.
std::string Reversed(const std::string& text)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos)
            end = text.size();
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    std::string out;
    for (auto it = parts.rbegin(); it != parts.rend(); ++it)
        out += (out.empty() ? "" : " ") + *it;
    return out;
}

TEST(HoleOrdering, NearestNeighbourAndItsTies)
{
    Positions row{{0, 0, 0}, {10, 0, 0}, {5, 0, 0}};
    Hole_ChainNearest(row.order, row.order.front()->point);
    EXPECT_EQ(row.Text(), "(0,0) (5,0) (10,0)");

    struct Case {
        const char* rule;
        std::vector<CVector> points;
        const char* expected;
    };
    // Each case makes two candidates equally far from the current hole, so the tie rules alone
    // decide. In the third, (20,0) and (10,10) are both 10 from (10,0), but their squared
    // distances to the first hole are 400 and 200, so (10,10) comes next.
    const Case ties[] = {
        {"the later one higher", {{0, 0, 0}, {5, 0, 0}, {0, 5, 1}}, "(0,0) (0,5) (5,0)"},
        {"the later one lower: the X rule", {{0, 0, 0}, {0, 5, 1}, {5, 0, 0}}, "(0,0) (0,5) (5,0)"},
        {"nearer to the first", {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {10, 10, 0}}, "(0,0) (10,0) (10,10) (20,0)"},
        {"one X, the smaller Y", {{0, 0, 0}, {5, 5, 0}, {5, -5, 0}}, "(0,0) (5,-5) (5,5)"},
        {"the smaller X", {{0, 0, 0}, {3, 4, 0}, {-3, 4, 0}}, "(0,0) (-3,4) (3,4)"},
        {"the earlier stays", {{0, 0, 0}, {-3, 4, 0}, {3, 4, 0}}, "(0,0) (-3,4) (3,4)"},
    };
    for (const Case& c : ties) {
        // Names the rule in the failure message, since all cases share the same check.
        SCOPED_TRACE(c.rule);
        Positions p;
        for (const CVector& v : c.points)
            p.Add(v);
        Hole_ChainNearest(p.order, p.order.front()->point);
        EXPECT_EQ(p.Text(), c.expected);
    }
}

TEST(HoleOrdering, HighestFirst)
{
    // Three holes share Y = 10, two of them also X = 2; the height 3 then decides for index 3.
    Positions p{{0, 0, 0}, {5, 10, 0}, {2, 10, 0}, {2, 10, 3}};
    EXPECT_EQ(Hole_HighestFirst(p.order), 3u);
    Positions level{{10, 5, 0}, {0, 5.0001, 0}};
    EXPECT_EQ(Hole_HighestFirst(level.order), 1u);
}

TEST(HoleOrdering, RowsAlongAnAngle)
{
    Positions a0{{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10, 10, 0}};
    // The top row runs left to right and ends at (10,10). The bottom row is reversed because
    // (10,0) is nearer to that point than (0,0).
    Hole_SortByAngle(a0.order, 0, 1, false);
    EXPECT_EQ(a0.Text(), "(0,10) (10,10) (10,0) (0,0)");
    Positions a90{{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10, 10, 0}};
    // Turned by 90 degrees, the holes with X = 10 become the top row, with (10,10) at its left
    // end. From (10,0) the other row is then entered at (0,0).
    Hole_SortByAngle(a90.order, 90, 1, false);
    EXPECT_EQ(a90.Text(), "(10,10) (10,0) (0,0) (0,10)");
    // t = 0: every position a row of its own, by decreasing y' (equal ones in list order).
    Positions t0{{0, 0.5, 0}, {10, 0, 0}, {5, 0.7, 0}, {3, 0, 0}};
    // The level test is a strict comparison, so even the two holes at Y = 0 are not level with t =
    // 0 and neither replaces the other.
    Hole_SortByAngle(t0.order, 0, 0, false);
    EXPECT_EQ(t0.Text(), "(5,0.7) (0,0.5) (10,0) (3,0)");
    // The values are not touched.
    EXPECT_EQ(a90.order.front()->point.x, 10.0);

    // U in the middle of the second of three rows.
    Positions keep;
    keep.Add({10, 10, 0});  // U
    for (const CVector& v : std::vector<CVector>{{0, 20, 0}, {10, 20, 0}, {20, 20, 0}, {0, 10, 0}, {20, 10, 0},
                                                  {0, 0, 0}, {10, 0, 0}, {20, 0, 0}})
        keep.Add(v);
    // U splits its row: (10,10) (20,10) first, then the bottom row from its nearer end (20,0),
    // then the left-over (0,10), and last the top row from (0,20).
    Hole_SortByAngle(keep.order, 0, 1, true);
    EXPECT_EQ(keep.Text(), "(10,10) (20,10) (20,0) (10,0) (0,0) (0,10) (0,20) (10,20) (20,20)");
    // U top-left: the same as the first position chosen.
    Positions u{{0, 20, 0}, {10, 0, 0}, {0, 0, 0}, {10, 20, 0}};
    Positions chosen{{0, 20, 0}, {10, 0, 0}, {0, 0, 0}, {10, 20, 0}};
    Hole_SortByAngle(u.order, 0, 1, true);
    Hole_SortByAngle(chosen.order, 0, 1, false);
    EXPECT_EQ(u.Text(), chosen.Text());
}

TEST(HoleOrdering, Spirals)
{
    Positions g4 = Grid(4, 4);
    Hole_SpiralIn(g4.order, 1);
    EXPECT_EQ(g4.Text(), kSpiral4);
    Positions g53 = Grid(5, 3);
    Hole_SpiralIn(g53.order, 1);
    EXPECT_EQ(g53.Text(), kSpiral5x3);
    // The height plays no part in the spiral, so the order must match that of the grid at Z = 0.
    Positions low = Grid(4, 4, -20);
    Hole_SpiralIn(low.order, 1);
    EXPECT_EQ(low.Text(), kSpiral4);
    // Two positions: the higher first, or, level, the left one.
    Positions two{{10, 0, 0}, {0, 5, 0}};
    Hole_SpiralIn(two.order, 1);
    EXPECT_EQ(two.Text(), "(0,5) (10,0)");

    // A position 0.8 mm off the top row: in it with t 1, not with t 0.5.
    for (double t : {1.0, 0.5}) {
        // From (0,20) heading right, the offset of (10,19.2) is 0.8. Its direction is about 0.08
        // rad off the heading, far above the 0.0005 rad allowance, so only t can bring it onto the
        // leg.
        Positions p{{0, 20, 0}, {20, 20, 0}, {10, 19.2, 0}, {0, 0, 0}, {20, 0, 0}};
        Hole_SpiralIn(p.order, t);
        // The expected text is exactly 16 characters long; the comparison must hold for t 1 and
        // fail for t 0.5.
        EXPECT_EQ(p.Text().substr(0, 16) == "(0,20) (10,19.2)", t == 1.0) << t;
    }
}

TEST(HoleOrdering, StartAtAPosition)
{
    // The spiral's last position kept first gives the reversed spiral; the top-left one the spiral.
    Positions g = Grid(4, 4);
    Hole_SpiralIn(g.order, 1);
    // A copy, since the search compares values and not pointers. Starting at the last entry leaves
    // nothing after it, so all the others follow backwards.
    CPosition middle = *g.order.back();
    EXPECT_TRUE(Hole_StartAt(g.order, middle));
    EXPECT_EQ(g.Text(), Reversed(kSpiral4));
    Positions h = Grid(4, 4);
    Hole_SpiralIn(h.order, 1);
    CPosition corner = *h.order.front();
    EXPECT_TRUE(Hole_StartAt(h.order, corner));
    EXPECT_EQ(h.Text(), kSpiral4);
    Positions p{{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
    CPosition third;
    third.point = CVector(3, 0, 0);
    EXPECT_TRUE(Hole_StartAt(p.order, third));
    EXPECT_EQ(p.Text(), "(3,0) (4,0) (2,0) (1,0)");
    // The coordinates still match the hole at (3,0), but the diameter takes part in the
    // comparison, so nothing is found.
    third.diameter = 1;
    EXPECT_FALSE(Hole_StartAt(p.order, third));
}

TEST(HoleOrdering, OptimalWithinItsLimit)
{
    std::vector<std::string> steps;
    auto record = [&](const char* s) { steps.push_back(s); };
    Positions few{{0, 0, 0}, {10, 0, 0}};
    // Two positions are too few even with ample time.
    EXPECT_FALSE(Hole_SortOptimal(few.order, 60, mivo_clock(), false, record));
    Positions p{{0, 0, 0}, {10, 0, 0}, {5, 0, 0}, {5, 5, 0}};
    // Enough positions, but a limit below one second. Both refusals come before the first progress
    // call, so steps stays empty and the list unchanged.
    EXPECT_FALSE(Hole_SortOptimal(p.order, 0.5, mivo_clock(), false, record));
    EXPECT_TRUE(steps.empty());
    EXPECT_EQ(p.Text(), "(0,0) (10,0) (5,0) (5,5)");

    // Method 5: the first stays first; method 6 starts at the highest Y, then the smaller X.
    Positions keep{{0, 0, 0}, {10, 0, 0}, {5, 8, 0}, {20, 8, 0}, {15, 3, 0}};
    ASSERT_TRUE(Hole_SortOptimal(keep.order, 60, mivo_clock(), false, record));
    EXPECT_EQ(keep.Text().substr(0, 5), "(0,0)");
    // The whole sequence appears only if no stage is skipped; 60 seconds for five holes leaves
    // ample room, whereas a passed limit would drop 50%, 60% or 80%.
    const std::vector<std::string> expected = {"", "0%", "10%", "20%", "30%", "50%", "60%", "80%", "90%"};
    EXPECT_EQ(steps, expected);
    // (20,8) and (5,8) share the highest Y, and the one with the larger X stands first in the
    // list, so the X rule has to decide. The null progress also covers running without a callback.
    Positions autoFirst{{0, 0, 0}, {10, 0, 0}, {20, 8, 0}, {5, 8, 0}, {15, 3, 0}};
    ASSERT_TRUE(Hole_SortOptimal(autoFirst.order, 60, mivo_clock(), true, nullptr));
    EXPECT_EQ(autoFirst.Text().substr(0, 5), "(5,8)");

    // Diameters and depths travel with their coordinates; a permutation of the combinations.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(0, 500);
    Positions many;
    // Holds copies of the values, because the optimiser rewrites the records and a saved pointer
    // would show the new contents. A multiset also counts repeated combinations.
    std::multiset<std::tuple<double, double, double, double, double>> before, after;
    for (int i = 0; i < 300; ++i) {
        // The cycles of 3, 7 and 5 mix heights, diameters and depths, so a value parted from its
        // coordinates would show up in the comparison.
        many.Add(CVector(u(rng), u(rng), -(i % 3)), 1 + i % 7, 2 + i % 5);
        const CPosition* q = many.order.back();
        before.insert({q->point.x, q->point.y, q->point.z, q->diameter, q->depth});
    }
    ASSERT_TRUE(Hole_SortOptimal(many.order, 60, mivo_clock(), false, nullptr));
    for (const CPosition* q : many.order)
        after.insert({q->point.x, q->point.y, q->point.z, q->diameter, q->depth});
    // Exact equality of doubles is right here, as the values are only copied in and out, never
    // computed.
    EXPECT_EQ(before, after);
    // The tour is not longer than the list order it started from.
    double lengthAfter = 0;
    for (size_t i = 1; i < many.order.size(); ++i)
        lengthAfter += many.order[i]->point.Dist(many.order[i - 1]->point);
    // The bound is fixed: 300 * 500 * 0.2 = 30000, about 100 a leg. Random points in a square of
    // side 500 lie about 260 apart on average, so an unsorted list would come to roughly 78000.
    EXPECT_LT(lengthAfter, 300 * 500 * 0.2);
}

} // namespace
