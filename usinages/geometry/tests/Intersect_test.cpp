/*
 * Checks the two intersection dispatchers, Elem_Intersect and Elem_Intersect_Alt, on pairs of
 * segments, arcs, polylines and splines. A call returns the number of points and sets a pointer
 * into one shared array, which the fixture allocates before a test and frees after it. The first
 * tests use crossings that can be worked out by hand and fix their count, order and height. The
 * last one sends random pairs through both dispatchers and measures how far the reported points
 * lie from the supports of both elements.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "geometry/Arc_type.h"
#include "geometry/Intersect.h"
#include "geometry/IntersectArray.h"
#include "geometry/Point_type.h"
#include "geometry/Predicates.h"
#include "geometry/Polyline_type.h"
#include "geometry/Segment_type.h"
#include "geometry/Spline_type.h"

namespace {

// The array must exist before a dispatcher is called. TearDown runs even when an ASSERT ends a
// test early, so each test starts with a fresh allocation.
struct SharedArray : ::testing::Test {
    void SetUp() override { AllocIntersections(); }
    void TearDown() override { FreeIntersections(); }
};

std::unique_ptr<CPolyline_type> Poly(const std::vector<CVector>& pts)
{
    return std::make_unique<CPolyline_type>(static_cast<UINT>(pts.size()), pts.data());
}

// A straight degree-1 spline from a to b.
std::unique_ptr<CSpline_type> Line(const CVector& a, const CVector& b)
{
    // A B-spline needs as many knots as poles plus degree plus one, here 2 + 1 + 1 = 4. The
    // doubled end knots make the curve start at a for t = 0 and end at b for t = 1.
    const CVector poles[2] = {a, b};
    const double knots[4] = {0, 0, 1, 1};
    return std::make_unique<CSpline_type>(poles, 2, knots, 1, 0.0, 1.0);
}

}

using IntersectTest = SharedArray;

TEST_F(IntersectTest, SegmentsMeetByTheirLinesAndParallelOnesNot)
{
    // a lies on y = 0 and b on x = 5, so their lines cross at (5,0), beyond the ends of both.
    CSegment_type a(0, 0, 0, 1, 0, 0), b(5, -1, 0, 5, -2, 0);
    CVector* out = nullptr;
    ASSERT_EQ(Elem_Intersect(a, b, &out), 1);
    // The caller receives the shared array itself and must not free it.
    EXPECT_EQ(out, *IntersectionArray());
    EXPECT_NEAR(out[0].x, 5.0, 1e-9);
    EXPECT_NEAR(out[0].y, 0.0, 1e-9);
    // Neither segment holds the crossing: callers test with IsPointOn.
    EXPECT_EQ(a.IsPointOn(&out[0], 0, GEOM_TOL), 0);

    // Parallel to a at a distance of 3, so the lines have no crossing.
    CSegment_type c(0, 3, 0, 10, 3, 0);
    EXPECT_EQ(Elem_Intersect(a, c, &out), 0);
    EXPECT_EQ(Elem_Intersect_Alt(a, c, &out), 0);
}

TEST_F(IntersectTest, PairsWithoutARoutineGiveNothing)
{
    CPoint_type p(0, 0, 0);
    CSegment_type s(-1, 0, 0, 1, 0, 0);
    CVector* out = nullptr;
    // A pair that is not handled answers 0 in either order, just like a pair that does not meet.
    EXPECT_EQ(Elem_Intersect(p, s, &out), 0);
    EXPECT_EQ(Elem_Intersect(s, p, &out), 0);
    EXPECT_EQ(Elem_Intersect_Alt(p, p, &out), 0);
}

TEST_F(IntersectTest, SplineAgainstALongPolylineGrowsTheArrayAndKeepsEveryPoint)
{
    // 300 edges zigzag across a straight spline: 300 crossings, far beyond the starting
    // capacity of 2 and beyond what an 8-bit count can hold.
    std::vector<CVector> zig;
    // 301 vertices make 300 edges. Edge i runs from x = i to i + 1 and changes side halfway, so it
    // crosses y = 0 at i + 0.5.
    for (int i = 0; i <= 300; ++i)
        zig.emplace_back(i, (i % 2) ? 1.0 : -1.0, 0.0);
    auto poly = Poly(zig);
    // The spline reaches past both ends of the zigzag, so the crossings at 0.5 and 299.5 are well
    // inside it.
    auto spline = Line(CVector(-1, 0, 0), CVector(301, 0, 0));
    CVector* out = nullptr;
    const int n = Elem_Intersect(*spline, *poly, &out);
    // Had the count passed through eight bits, 300 would have come back as 44.
    ASSERT_EQ(n, 300);
    EXPECT_GE(*IntersectionCapacity(), 300);
    for (int i = 0; i < n; ++i) {
        EXPECT_NEAR(out[i].y, 0.0, 1e-6);
        EXPECT_NEAR(out[i].x, i + 0.5, 1e-6) << i;  // in the order of the edges
    }
    // The same in the other order, and through the second dispatcher.
    EXPECT_EQ(Elem_Intersect(*poly, *spline, &out), 300);
    EXPECT_EQ(Elem_Intersect_Alt(*poly, *spline, &out), 300);
    // A segment line against the polyline counts every edge too.
    CSegment_type axis(-1, 0, 0, 1, 0, 0);
    // Between its ends the segment meets just the crossing at 0.5. The other 299 are counted
    // because it takes part as an unbounded line.
    EXPECT_EQ(Elem_Intersect(axis, *poly, &out), 300);
    EXPECT_EQ(Elem_Intersect_Alt(axis, *poly, &out), 300);
}

TEST_F(IntersectTest, SegmentLineAgainstPolylineTakesZFromTheEdge)
{
    // The first edge climbs from z = 4 to z = 6 and crosses y = 0 halfway, hence z = 5, although
    // the segment lies at z = 0. The second edge runs parallel to the segment and adds nothing.
    auto poly = Poly({CVector(2, -1, 4), CVector(2, 1, 6), CVector(8, 1, 6)});
    CSegment_type s(0, 0, 0, 1, 0, 0);
    CVector* out = nullptr;
    ASSERT_EQ(Elem_Intersect(s, *poly, &out), 1);
    EXPECT_NEAR(out[0].x, 2.0, 1e-9);
    EXPECT_NEAR(out[0].z, 5.0, 1e-9);
}

TEST_F(IntersectTest, AltSkewSegmentsGiveTheMidpointOfTheClosestPoints)
{
    // The lines pass each other 2 apart in Z. Their closest points are (5,0,0) and (5,0,2), and
    // the midpoint is (5,0,1).
    CSegment_type a(0, 0, 0, 1, 0, 0), b(5, -1, 2, 5, -2, 2);
    CVector* out = nullptr;
    ASSERT_EQ(Elem_Intersect_Alt(a, b, &out), 1);
    EXPECT_NEAR(out[0].x, 5.0, 1e-9);
    EXPECT_NEAR(out[0].y, 0.0, 1e-9);
    EXPECT_NEAR(out[0].z, 1.0, 1e-9);
}

TEST_F(IntersectTest, PolylinesCrossingThriceInTheOrderOfTheFirst)
{
    auto a = Poly({CVector(0, 0, 0), CVector(10, 0, 0)});
    // This polyline comes down the X axis and crosses it at 8, 5 and 2. Ordered along the straight
    // one, the points would read 2, 5, 8, so the expected order shows that the first argument
    // decides.
    auto b = Poly({CVector(8, -1, 0), CVector(8, 1, 0), CVector(5, 1, 0), CVector(5, -1, 0),
                   CVector(2, -1, 0), CVector(2, 1, 0)});
    for (auto fn : {&Elem_Intersect, &Elem_Intersect_Alt}) {
        CVector* out = nullptr;
        ASSERT_EQ(fn(*b, *a, &out), 3);
        EXPECT_NEAR(out[0].x, 8.0, 1e-9);
        EXPECT_NEAR(out[1].x, 5.0, 1e-9);
        EXPECT_NEAR(out[2].x, 2.0, 1e-9);
    }
    // A point-defined spline is its polyline.
    CSpline_type defined(a->Duplicate());
    CVector* out = nullptr;
    // The spline is built from a duplicate of the straight polyline, so a keeps its own object.
    // The order still follows b.
    ASSERT_EQ(Elem_Intersect(*b, defined, &out), 3);
    EXPECT_NEAR(out[0].x, 8.0, 1e-9);
    ASSERT_EQ(Elem_Intersect_Alt(*b, defined, &out), 3);
    EXPECT_NEAR(out[2].x, 2.0, 1e-9);
}

TEST_F(IntersectTest, AltArcsCrossTwiceThroughTheirSplineForms)
{
    // Both circles have radius 5, with centres at (0,0) and (6,0). They meet at x = 3 and, by the
    // 3-4-5 triangle, at y = 4 and y = -4; the upper halves share just the first.
    CArc_type a(CVector(-5, 0, 0), CVector(0, 5, 0), CVector(5, 0, 0));
    CArc_type b(CVector(1, 0, 0), CVector(6, 5, 0), CVector(11, 0, 0));
    CVector* out = nullptr;
    const int n = Elem_Intersect_Alt(a, b, &out);
    ASSERT_EQ(n, 1);  // the upper halves meet once, at x = 3
    EXPECT_NEAR(out[0].x, 3.0, 1e-4);
    EXPECT_NEAR(out[0].y, 4.0, 1e-4);

    CArc_type full1(CVector(-5, 0, 0), CVector(0, 5, 0), CVector(5, 0, 0));
    full1.SetFullCircle();
    CArc_type full2(CVector(1, 0, 0), CVector(6, 5, 0), CVector(11, 0, 0));
    full2.SetFullCircle();
    ASSERT_EQ(Elem_Intersect_Alt(full1, full2, &out), 2);
    // The order of the two points is left open: a size of 4 together with a sum of 0 means one at
    // y = 4 and the other at y = -4.
    EXPECT_NEAR(std::fabs(out[0].y), 4.0, 1e-4);
    EXPECT_NEAR(out[0].y + out[1].y, 0.0, 1e-4);
}

namespace {

// Distance from p to an element's support: the line of a segment, the circle of an arc, the
// exact curve of a spline, the edges of a polyline (or their lines, with edgeLines).
double SupportDistance(CGeometrie& e, const CVector& p, bool edgeLines)
{
    // pl is set for a polyline (type 4) and for a spline defined by points (type 8), and stays
    // null otherwise. Because of that, edgeLines has no effect on segments, arcs and exact
    // splines.
    const CPolyline_type* pl = e.GetType() == 4 ? static_cast<CPolyline_type*>(&e)
        : (e.GetType() == 8 && static_cast<CSpline_type&>(e).IsPointDefined()) ? static_cast<CSpline_type&>(e).GetPolyline()
                                                                                : nullptr;
    if (pl && edgeLines) {
        // Takes the nearest of the unbounded edge lines, so a point beyond the end of an edge can
        // still measure zero.
        double best = 1e300;
        for (UINT i = 1; i < pl->GetCount(); ++i)
            best = std::min(best, DistPointLine3D(p, pl->GetPoint(i - 1), pl->GetPoint(i)));
        return best;
    }
    switch (e.GetType()) {
    case 2: {
        CSegment_type& s = static_cast<CSegment_type&>(e);
        CVector f = s.GetStart();
        ProjectPointOnLine(s.GetStart(), s.GetEnd(), p, &f);
        return f.Dist(p);
    }
    case 3: {
        CArc_type& a = static_cast<CArc_type&>(e);
        double x, y, z;
        a.GetCenter(x, y, z);
        // The radius is taken by its size, so its sign does not matter.
        return std::fabs(CVector(x, y, z).Dist(p) - std::fabs(a.GetRadius()));
    }
    case 8: {
        CSpline_type& s = static_cast<CSpline_type&>(e);
        if (!s.IsPointDefined()) {
            CVector q = p;
            double t = 0;
            // q becomes the nearest point of the curve, and its distance from p is the result.
            s.FindNearestParam(&p, &q, &t);
            return q.Dist(p);
        }
        // IsPointOn gives just yes or no, so the result is 0 or 1 instead of a distance; 1 lies
        // far above the limit of 0.0005 and fails the check.
        return s.GetPolyline()->IsPointOn(&p, 0, GEOM_TOL) ? 0.0 : 1.0;
    }
    default:
        return e.IsPointOn(&p, 0, GEOM_TOL) ? 0.0 : 1.0;
    }
}

// Builds the kind that has the same index in the names array of the random test. All points have z
// = 0, so the elements share one plane and can really cross.
std::unique_ptr<CGeometrie> RandomElement(int kind, std::mt19937& rng)
{
    // std::mt19937 gives the same numbers everywhere, but the standard leaves the algorithm of
    // this distribution open, so a fixed seed repeats the elements only with the same library.
    std::uniform_real_distribution<double> u(-10.0, 10.0);
    auto pt = [&] { return CVector(u(rng), u(rng), 0.0); };
    std::vector<CVector> pts;
    switch (kind) {
    case 0:
        return std::make_unique<CSegment_type>(pt(), pt());
    case 1: {
        // An arc through three points around a random centre.
        const CVector c = pt();
        // The radius lies between 1 and 6 and the sweep between 0.5 and 4.5 radians. That is less
        // than a full turn, so the three points stay distinct and define one circle.
        const double r = 1.0 + std::fabs(u(rng)) / 2.0;
        const double a0 = u(rng) / 3.0;
        const double sweep = 0.5 + std::fabs(u(rng)) / 2.5;
        auto at = [&](double a) { return c + CVector(std::cos(a), std::sin(a), 0.0) * r; };
        return std::make_unique<CArc_type>(at(a0), at(a0 + sweep / 2), at(a0 + sweep));
    }
    case 2:
    case 3:
        // Kinds 2 and 3 share the five points: one is the polyline itself, the other a spline
        // defined by such a polyline.
        for (int i = 0; i < 5; ++i)
            pts.push_back(pt());
        if (kind == 2)
            return std::unique_ptr<CGeometrie>(new CPolyline_type(5, pts.data()));
        return std::make_unique<CSpline_type>(new CPolyline_type(5, pts.data()));
    default:
        for (int i = 0; i < 4; ++i)
            pts.push_back(pt());
        return std::make_unique<CSpline_type>(pts.data(), 4);
    }
}

}

TEST_F(IntersectTest, RandomPairsOfEveryTypeGivePointsOnBothElements)
{
    // Segments and arcs take part by their supporting lines and circles, polylines and
    // splines by themselves.
    std::mt19937 rng(1234);
    const char* names[5] = {"segment", "arc", "polyline", "point spline", "spline"};
    for (int ka = 0; ka < 5; ++ka)
        for (int kb = 0; kb < 5; ++kb) {
            // Counts the points of both dispatchers over the 12 trials. A single random pair may
            // miss, but if none of them met, the distance checks would pass without having looked
            // at a point.
            int found = 0;
            for (int trial = 0; trial < 12; ++trial) {
                auto a = RandomElement(ka, rng), b = RandomElement(kb, rng);
                for (auto fn : {&Elem_Intersect, &Elem_Intersect_Alt}) {
                    // The second dispatcher meets a segment with the lines of the edges.
                    const bool lines = fn == &Elem_Intersect_Alt && (ka == 0 || kb == 0);
                    CVector* out = nullptr;
                    const int n = fn(*a, *b, &out);
                    // Copies the points out of the shared array before they are checked. When n is
                    // 0 the list is empty and the loop below does nothing.
                    std::vector<CVector> pts(out, out + n);
                    found += n;
                    for (const CVector& p : pts) {
                        EXPECT_LE(SupportDistance(*a, p, lines), 0.0005) << names[ka] << " x " << names[kb];
                        EXPECT_LE(SupportDistance(*b, p, lines), 0.0005) << names[ka] << " x " << names[kb];
                    }
                }
            }
            EXPECT_GT(found, 0) << names[ka] << " x " << names[kb];
        }
}
