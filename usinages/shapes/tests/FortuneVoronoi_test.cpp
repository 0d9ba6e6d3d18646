// The sweep-line Voronoi diagram against Boost.Polygon's diagram of the same integer points,
// clipped to the same box, edge by edge with their pairs of sites.
#include <gtest/gtest.h>

#include <boost/polygon/voronoi.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "shapes/FortuneVoronoi.h"

namespace bp = boost::polygon;

namespace {

// A clipped edge. Its two ends have no fixed order, so comparisons must try both.
struct Seg {
    double x1, y1, x2, y2;
};
typedef std::map<std::pair<int, int>, Seg> EdgeMap;

// Puts the lower index first, so that an edge has the same key whichever of its sites is named
// first: (7, 3) and (3, 7) are both (3, 7).
std::pair<int, int> Pair(int a, int b) { return a < b ? std::make_pair(a, b) : std::make_pair(b, a); }

// Liang-Barsky: the part of the segment inside the box.
bool ClipToBox(double& x1, double& y1, double& x2, double& y2, double bx0, double bx1, double by0, double by1)
{
    // The part kept is t0 to t1 along the segment, and a point t is on the inner side of border i
    // while p[i] * t <= q[i]. For x from -5 to 15 in a box from 0 to 10, the left side raises t0
    // to 5 / 20 = 0.25 and the right side lowers t1 to 0.75, leaving 0 to 10.
    double t0 = 0, t1 = 1;
    const double dx = x2 - x1, dy = y2 - y1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1 - bx0, bx1 - x1, y1 - by0, by1 - y1};
    for (int i = 0; i < 4; ++i) {
        // Parallel to this border: the segment lies wholly on one side of it, and dividing by p[i]
        // must be avoided.
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double r = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, r);
        else
            t1 = std::min(t1, r);
    }
    // Equal values pass, so a segment that only touches a corner comes back with length zero;
    // Reference drops it by minLen.
    if (t0 > t1)
        return false;
    // The new start is held aside because the new end is still computed from the old x1 and y1.
    const double ax = x1 + t0 * dx, ay = y1 + t0 * dy;
    x2 = x1 + t1 * dx;
    y2 = y1 + t1 * dy;
    x1 = ax;
    y1 = ay;
    return true;
}

// Boost's diagram of integer points, each primary edge clipped to the box; edges shorter than
// minLen (points on the box's border, vertices of four cocircular sites) are left out.
EdgeMap Reference(const std::vector<std::pair<int, int>>& pts, double bx0, double bx1, double by0, double by1,
                  double minLen)
{
    std::vector<bp::point_data<int>> in;
    for (const auto& p : pts)
        in.emplace_back(p.first, p.second);
    bp::voronoi_diagram<double> vd;
    bp::construct_voronoi(in.begin(), in.end(), &vd);
    // Long enough to carry an infinite edge out of the box from a midpoint inside it; ClipToBox
    // then cuts it to size.
    const double far = 10 * (bx1 - bx0 + by1 - by0);
    EdgeMap out;
    for (const auto& e : vd.edges()) {
        // Boost stores an edge as two opposite halves. Comparing their addresses keeps one of
        // them, whichever comes first in memory.
        if (!e.is_primary() || &e > e.twin())
            continue;
        // The source index is the position in the input, so i and j are valid in pts.
        const int i = static_cast<int>(e.cell()->source_index());
        const int j = static_cast<int>(e.twin()->cell()->source_index());
        const double px1 = pts[i].first, py1 = pts[i].second, px2 = pts[j].first, py2 = pts[j].second;
        double ox = (px1 + px2) / 2, oy = (py1 + py2) / 2;
        // The direction from site i to site j, turned a quarter counter-clockwise. Boost keeps an
        // edge's own cell on its left, so this points from vertex0 to vertex1: sites (0, 0) and
        // (10, 0) give (0, 1), up the line x = 5.
        double dx = py1 - py2, dy = px2 - px1;
        const double dl = std::hypot(dx, dy);
        dx /= dl;
        dy /= dl;
        double x1, y1, x2, y2;
        // A missing vertex means the edge is infinite at that end. It is replaced by a point far
        // back along the direction for vertex0, or far ahead for vertex1.
        if (e.vertex0()) {
            x1 = e.vertex0()->x();
            y1 = e.vertex0()->y();
        } else {
            x1 = ox - dx * far;
            y1 = oy - dy * far;
        }
        if (e.vertex1()) {
            x2 = e.vertex1()->x();
            y2 = e.vertex1()->y();
        } else {
            x2 = ox + dx * far;
            y2 = oy + dy * far;
        }
        if (!ClipToBox(x1, y1, x2, y2, bx0, bx1, by0, by1))
            continue;
        if (std::hypot(x2 - x1, y2 - y1) < minLen)
            continue;
        out[Pair(i, j)] = Seg{x1, y1, x2, y2};
    }
    return out;
}

EdgeMap Ours(const std::vector<std::pair<int, int>>& pts, float bx0, float bx1, float by0, float by1, double minLen,
             int* unknownSites)
{
    std::vector<float> xs, ys;
    // Looks sites up by their exact float coordinates. That works because integers up to 2^24 are
    // exact in a float and the tests stay within 1000000. Equal points would share one entry.
    std::map<std::pair<float, float>, int> index;
    for (size_t k = 0; k < pts.size(); ++k) {
        xs.push_back(static_cast<float>(pts[k].first));
        ys.push_back(static_cast<float>(pts[k].second));
        index[{xs.back(), ys.back()}] = static_cast<int>(k);
    }
    CFortuneVoronoi v;
    // EXPECT and not ASSERT, since the fatal form needs a function returning void.
    EXPECT_TRUE(v.Generate(xs.data(), ys.data(), static_cast<int>(xs.size()), bx0, bx1, by0, by1, 0));
    EdgeMap out;
    *unknownSites = 0;
    for (const VoronoiEdge* e = v.GetEdges(); e; e = e->next) {
        // The same length bound as in Reference, so that tiny edges at cocircular sites count in
        // neither diagram.
        if (std::hypot(e->x2 - e->x1, e->y2 - e->y1) < minLen)
            continue;
        auto a = index.find({e->siteAX, e->siteAY});
        auto b = index.find({e->siteBX, e->siteBY});
        // An edge naming a point that was not in the input is counted and left out; the caller
        // expects none.
        if (a == index.end() || b == index.end()) {
            ++*unknownSites;
            continue;
        }
        // Checked before the assignment, which would silently replace an earlier edge of the same
        // pair.
        EXPECT_EQ(out.count(Pair(a->second, b->second)), 0u) << "one edge a pair of sites";
        out[Pair(a->second, b->second)] = Seg{e->x1, e->y1, e->x2, e->y2};
    }
    return out;
}

// Same pairs of sites and the same end points (in either order) within tol.
void ExpectSameDiagram(const std::vector<std::pair<int, int>>& pts, double box, double tol)
{
    const EdgeMap ref = Reference(pts, 0, box, 0, box, tol);
    int unknown = 0;
    const EdgeMap got = Ours(pts, 0, static_cast<float>(box), 0, static_cast<float>(box), tol, &unknown);
    EXPECT_EQ(unknown, 0);
    // Keeps the comparison from passing on a nearly empty reference. The 30 x 30 grid, for one,
    // has 2 * 30 * 29 = 1740 edges for its 900 sites.
    EXPECT_GT(ref.size(), pts.size());
    int missing = 0, extra = 0, moved = 0;
    for (const auto& r : ref) {
        auto g = got.find(r.first);
        if (g == got.end()) {
            // An edge near the length bound may fall either side of it.
            if (std::hypot(r.second.x2 - r.second.x1, r.second.y2 - r.second.y1) > 2 * tol)
                ++missing;
            continue;
        }
        const Seg& a = r.second;
        const Seg& b = g->second;
        // The worse of the two end point distances for each pairing of the ends; the better
        // pairing must lie within tol.
        const double same = std::max(std::hypot(a.x1 - b.x1, a.y1 - b.y1), std::hypot(a.x2 - b.x2, a.y2 - b.y2));
        const double swapped = std::max(std::hypot(a.x1 - b.x2, a.y1 - b.y2), std::hypot(a.x2 - b.x1, a.y2 - b.y1));
        if (std::min(same, swapped) > tol) {
            ++moved;
            ADD_FAILURE() << "sites " << r.first.first << "," << r.first.second << " ref (" << a.x1 << "," << a.y1
                          << ")-(" << a.x2 << "," << a.y2 << ") got (" << b.x1 << "," << b.y1 << ")-(" << b.x2
                          << "," << b.y2 << ")";
            // Stops after the sixth moved edge to keep the output short; missing then covers only
            // the edges seen so far.
            if (moved > 5)
                break;
        }
    }
    // The way back: edges found only in our diagram, with the same allowance near the length
    // bound.
    for (const auto& g : got)
        if (!ref.count(g.first) && std::hypot(g.second.x2 - g.second.x1, g.second.y2 - g.second.y1) > 2 * tol)
            ++extra;
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(extra, 0);
    EXPECT_EQ(moved, 0);
}

// Distinct points with both coordinates from 0 to range inclusive. The fixed seed makes a run
// repeatable. The loop ends only if n different points exist, so n must not exceed (range + 1)
// squared.
std::vector<std::pair<int, int>> RandomPoints(int n, int range, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> d(0, range);
    std::map<std::pair<int, int>, bool> seen;
    std::vector<std::pair<int, int>> pts;
    while (static_cast<int>(pts.size()) < n) {
        std::pair<int, int> p(d(rng), d(rng));
        if (!seen[p]) {
            seen[p] = true;
            pts.push_back(p);
        }
    }
    return pts;
}

} // namespace

TEST(FortuneVoronoi, TwoSitesOneClippedBisector)
{
    const float x[] = {0, 10}, y[] = {0, 0};
    struct Case {
        float minX, maxX, minY, maxY, minDist;
        bool edge;
    } cases[] = {
        {0, 10, -5, 5, 0, true},
        {10, 0, 5, -5, 0, true},   // reversed bounds
        {0, 10, -5, 5, 20, false}, // sites closer than minDist
    };
    for (const Case& c : cases) {
        CFortuneVoronoi v;
        // The bisector of (0, 0) and (10, 0) is x = 5, cut by the box to y from -5 to 5. In the
        // last case the sites are 10 apart, less than the 20 asked for, so the run succeeds but
        // gives no edge.
        ASSERT_TRUE(v.Generate(x, y, 2, c.minX, c.maxX, c.minY, c.maxY, c.minDist));
        const VoronoiEdge* e = v.GetEdges();
        if (!c.edge) {
            EXPECT_EQ(e, nullptr);
            continue;
        }
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->next, nullptr);
        EXPECT_FLOAT_EQ(e->x1, 5);
        EXPECT_FLOAT_EQ(e->x2, 5);
        // The direction of the edge and the order of its two sites are left open, so both are
        // compared through min and max.
        EXPECT_FLOAT_EQ(std::min(e->y1, e->y2), -5);
        EXPECT_FLOAT_EQ(std::max(e->y1, e->y2), 5);
        const std::pair<float, float> a(e->siteAX, e->siteAY), b(e->siteBX, e->siteBY);
        EXPECT_EQ(std::min(a, b), std::make_pair(0.f, 0.f));
        EXPECT_EQ(std::max(a, b), std::make_pair(10.f, 0.f));
    }
}

TEST(FortuneVoronoi, SecondRunKeepsOnlyItsOwnEdges)
{
    CFortuneVoronoi v;
    const float x1[] = {0, 10, 5, 3}, y1[] = {0, 0, 8, 2};
    ASSERT_TRUE(v.Generate(x1, y1, 4, 0, 10, 0, 10, 0));
    EXPECT_NE(v.GetEdges(), nullptr);
    const float x2[] = {0, 10}, y2[] = {0, 0};
    // The same object runs again with two sites, which have a single bisector; a count above 1
    // would mean that edges of the first run were still in the list.
    ASSERT_TRUE(v.Generate(x2, y2, 2, 0, 10, -5, 5, 0));
    int count = 0;
    for (const VoronoiEdge* e = v.GetEdges(); e; e = e->next)
        ++count;
    EXPECT_EQ(count, 1);
}

TEST(FortuneVoronoi, DegenerateInput)
{
    CFortuneVoronoi v;
    // Nothing, one point, and equal points: no edge.
    EXPECT_TRUE(v.Generate(nullptr, nullptr, 0, 0, 1, 0, 1, 0));
    EXPECT_EQ(v.GetEdges(), nullptr);
    const float one[] = {3};
    // One array serves as both coordinates: the point (3, 3).
    EXPECT_TRUE(v.Generate(one, one, 1, 0, 10, 0, 10, 0));
    EXPECT_EQ(v.GetEdges(), nullptr);
    const float same[] = {3, 3, 3};
    EXPECT_TRUE(v.Generate(same, same, 3, 0, 10, 0, 10, 0));
    EXPECT_EQ(v.GetEdges(), nullptr);
    // Collinear points: the parallel bisectors only.
    const float cx[] = {1, 3, 5, 7}, cy[] = {5, 5, 5, 5};
    EXPECT_TRUE(v.Generate(cx, cy, 4, 0, 10, 0, 10, 0));
    std::vector<float> xs;
    for (const VoronoiEdge* e = v.GetEdges(); e; e = e->next) {
        EXPECT_FLOAT_EQ(e->x1, e->x2);
        EXPECT_FLOAT_EQ(std::fabs(e->y2 - e->y1), 10);
        xs.push_back(e->x1);
    }
    // The order of the list is not part of the check. The bisectors lie halfway between
    // neighbours, at 2, 4 and 6, all exact in a float.
    std::sort(xs.begin(), xs.end());
    EXPECT_EQ(xs, (std::vector<float>{2, 4, 6}));
}

TEST(FortuneVoronoi, AgreesWithBoostPolygon)
{
    const int range = 1000000;
    // One unit, as the box is 1000000 wide. It serves both as the shortest edge compared and as
    // the allowed shift of an end point.
    const double tol = 1e-6 * range;
    {
        SCOPED_TRACE("500 random points");
        ExpectSameDiagram(RandomPoints(500, range, 1), range, tol);
    }
    {
        SCOPED_TRACE("20000 random points");
        ExpectSameDiagram(RandomPoints(20000, range, 2), range, tol);
    }
    {
        SCOPED_TRACE("grid: four cocircular sites at every vertex");
        std::vector<std::pair<int, int>> pts;
        // The last column lies at 15000 + 29 * 32768 = 965272, so the whole grid stays inside the
        // box.
        for (int i = 0; i < 30; ++i)
            for (int j = 0; j < 30; ++j)
                pts.emplace_back(15000 + i * 32768, 9000 + j * 32768);
        ExpectSameDiagram(pts, range, tol);
    }
    {
        SCOPED_TRACE("points 1e-6 of the box apart");
        std::vector<std::pair<int, int>> pts = RandomPoints(200, range, 3);
        // Adds 30 points packed one unit apart, with every odd column shifted up by one, among 200
        // spread over the whole box.
        for (int i = 0; i < 10; ++i)
            for (int j = 0; j < 3; ++j)
                pts.emplace_back(500000 + i, 250000 + j + (i % 2));
        ExpectSameDiagram(pts, range, tol);
    }
}
