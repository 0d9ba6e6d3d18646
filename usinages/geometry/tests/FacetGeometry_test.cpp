// Facet functions: point in triangle, line hits, facet normals and plane cuts.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>

#include "geometry/FacetGeometry.h"
#include "geometry/Segment_type.h"

namespace {

// Plain copy of one cut's result, so the checks need not hold the segment. The ends mean something
// only when made is true; otherwise both stay at the origin.
struct Cut {
    bool made;
    CVector start, end;
};

// Takes ownership of the segment that SliceFacetByPlane returns and frees it on leaving, after
// copying its ends. A null return becomes made == false.
Cut Slice(const CVector& o, const CVector& n, const CVector& a, const CVector& b, const CVector& c)
{
    std::unique_ptr<CSegment_type> s(SliceFacetByPlane(&o, &n, &a, &b, &c));
    Cut r{s != nullptr, CVector(0, 0, 0), CVector(0, 0, 0)};
    if (s) {
        s->GetStartPoint(r.start.x, r.start.y, r.start.z);
        s->GetEndPoint(r.end.x, r.end.y, r.end.z);
    }
    return r;
}

// The tolerance is absolute and suits the small coordinates used here. Near 1e5 neighbouring
// doubles are already about 1.5e-11 apart, so there it would demand exact equality.
void ExpectNearFacetGeometry(const CVector& a, const CVector& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-12);
    EXPECT_NEAR(a.y, b.y, 1e-12);
    EXPECT_NEAR(a.z, b.z, 1e-12);
}

} // namespace

TEST(FacetGeometry, PointInTriangleTests)
{
    const CVector a(0, 0, 0), b(3, 0, 0), c(0, 3, 0);
    EXPECT_TRUE(PointInTriangle(a, b, c, CVector(1, 1, 0)));
    // The border counts as outside: a vertex, the middle of ab, and (1.5, 1.5), which lies on bc
    // because x + y = 3.
    EXPECT_FALSE(PointInTriangle(a, b, c, a));
    EXPECT_FALSE(PointInTriangle(a, b, c, CVector(1.5, 0, 0)));
    EXPECT_FALSE(PointInTriangle(a, b, c, CVector(1.5, 1.5, 0)));
    EXPECT_FALSE(PointInTriangle(a, b, c, CVector(2, 2, 0)));
    // Counter-clockwise a b c: a point on edge ab is outside; clockwise a c b: inside.
    EXPECT_FALSE(PointInTriangle2d(a, b, c, CVector(1, 0, 5)));
    EXPECT_TRUE(PointInTriangle2d(a, c, b, CVector(0, 1, 5)));
    // An interior point is inside for both windings, and z plays no part: the point is at -4, the
    // triangle at 0.
    EXPECT_TRUE(PointInTriangle2d(a, b, c, CVector(1, 1, -4)));
    EXPECT_TRUE(PointInTriangle2d(a, c, b, CVector(1, 1, -4)));
    EXPECT_FALSE(PointInTriangle2d(a, b, c, CVector(4, 1, 0)));

    // Against the sign of the barycentric coordinates solved independently by Cramer's rule
    // in the triangle's plane, on random tilted triangles far from the origin.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-1, 1);
    for (int i = 0; i < 2000; ++i) {
        const CVector o(1e5, -3e4, 250);
        const CVector p0 = o + CVector(u(rng), u(rng), u(rng)) * 10;
        const CVector e1 = CVector(u(rng), u(rng), u(rng)) * 10;
        const CVector e2 = CVector(u(rng), u(rng), u(rng)) * 10;
        const double s = u(rng) * 1.2, t = u(rng) * 1.2;
        // Building p from s and t gives the expected answer without calling the function: s = 0.5,
        // t = 0.4 is inside, s = 0.7, t = 0.6 is outside because the sum is 1.3.
        const CVector p = p0 + e1 * s + e2 * t;
        // Points within 1e-9 of a border are neither inside nor outside and go unchecked, since
        // rounding at coordinates near 1e5 could tip them either way.
        const bool inside = s > 1e-9 && t > 1e-9 && s + t < 1 - 1e-9;
        const bool outside = s < -1e-9 || t < -1e-9 || s + t > 1 + 1e-9;
        if (inside) {
            EXPECT_TRUE(PointInTriangle(p0, p0 + e1, p0 + e2, p));
        }
        if (outside) {
            EXPECT_FALSE(PointInTriangle(p0, p0 + e1, p0 + e2, p));
        }
    }
}

TEST(FacetGeometry, LineHitsAndNormals)
{
    const CVector a(0, 0, 2), b(3, 0, 2), c(0, 3, 2), n(0, 0, 1);
    CVector hit(0, 0, 0);
    // On a hit the function returns the very pointer it was given, so the result serves as both
    // flag and point.
    EXPECT_EQ(LineHitsFacet(n, a, b, c, CVector(1, 1, 10), CVector(0, 0, -1), &hit), &hit);
    ExpectNearFacetGeometry(hit, CVector(1, 1, 2));
    // The direction lies parallel to the facet's plane, so there is no point to meet.
    EXPECT_EQ(LineHitsFacet(n, a, b, c, CVector(1, 1, 10), CVector(1, 0, 0), &hit), nullptr);
    // Outside: null, the plane point written all the same.
    EXPECT_EQ(LineHitsFacet(n, a, b, c, CVector(5, 5, 0), CVector(0, 0, 1), &hit), nullptr);
    ExpectNearFacetGeometry(hit, CVector(5, 5, 2));
    // Oblique line.
    EXPECT_EQ(LineHitsFacet(n, a, b, c, CVector(0, 0, 0), CVector(1, 1, 2), &hit), &hit);
    ExpectNearFacetGeometry(hit, CVector(1, 1, 2));

    CVector normal;
    // The order of the points sets the sign: (0, 2, 0) x (0, 0, 5) = (10, 0, 0), which is then
    // scaled to unit length.
    EXPECT_TRUE(FacetNormal(CVector(0, 0, 0), CVector(0, 2, 0), CVector(0, 0, 5), &normal));
    ExpectNearFacetGeometry(normal, CVector(1, 0, 0));
    // Collinear points span no plane, hence false.
    EXPECT_FALSE(FacetNormal(CVector(0, 0, 0), CVector(1, 1, 1), CVector(3, 3, 3), &normal));
}

TEST(FacetGeometry, SliceByPlaneCases)
{
    const CVector o(0, 0, 1), n(0, 0, 1);
    struct Case {
        const char* what;
        CVector a, b, c;
        bool made;
        CVector start, end;
    };
    // The plane is z = 1. Start and end are compared in order, so swapping them fails a case. In
    // the sliver the crossings are (0.00005, 0, 1) and (0, 0.00005, 1), about 0.00007 apart.
    const Case cases[] = {
        {"two edges crossed, earlier edge first", {0, 0, 0}, {4, 0, 2}, {0, 4, 2}, true, {2, 0, 1}, {0, 2, 1}},
        {"crossings on edges 0 and 1", {0, 4, 2}, {0, 0, 0}, {4, 0, 2}, true, {0, 2, 1}, {2, 0, 1}},
        {"vertex on the plane, others on both sides", {0, 0, 1}, {4, 0, 0}, {4, 4, 2}, true, {0, 0, 1}, {4, 2, 1}},
        {"vertex on the plane within 0.00005", {0, 0, 1.00004}, {4, 0, 0}, {4, 4, 2}, true, {0, 0, 1}, {4, 2, 1}},
        {"vertex on the plane, others on one side", {0, 0, 1}, {4, 0, 2}, {0, 4, 3}, false, {}, {}},
        {"edge in the plane", {0, 0, 1}, {4, 0, 1}, {0, 4, 3}, true, {4, 0, 1}, {0, 0, 1}},
        {"whole facet in the plane", {0, 0, 1}, {4, 0, 1}, {0, 4, 1}, false, {}, {}},
        {"wholly above", {0, 0, 1.1}, {4, 0, 2}, {0, 4, 3}, false, {}, {}},
        {"wholly below", {0, 0, 0}, {4, 0, 0.5}, {0, 4, 0.99}, false, {}, {}},
        {"a sliver shorter than 0.000125", {0, 0, 0}, {0.0001, 0, 2}, {0, 0.0001, 2}, false, {}, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const Cut r = Slice(o, n, k.a, k.b, k.c);
        ASSERT_EQ(r.made, k.made);
        if (!r.made)
            continue;
        // Loose enough to accept an end at z = 1.00004 where 1 is expected.
        EXPECT_NEAR(r.start.Dist(k.start), 0, 1e-3);
        EXPECT_NEAR(r.end.Dist(k.end), 0, 1e-3);
    }

    // Random triangles cut by random planes: every segment's ends lie on the plane and on
    // the triangle's border, and a cut is made whenever the vertices lie clearly apart.
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(-1, 1);
    for (int i = 0; i < 3000; ++i) {
        CVector v[3];
        for (CVector& p : v)
            p = CVector(u(rng), u(rng), u(rng)) * 50 + CVector(-2e4, 7e3, 400);
        CVector pn(u(rng), u(rng), u(rng));
        pn.Normalize();
        // The plane passes within 20 of the centroid, measured along the unit normal, so some
        // planes cut the triangle and others miss it.
        const CVector po = v[0] * (1.0 / 3) + v[1] * (1.0 / 3) + v[2] * (1.0 / 3) + pn * (u(rng) * 20);
        const Cut r = Slice(po, pn, v[0], v[1], v[2]);
        double s[3];
        for (int k = 0; k < 3; ++k)
            s[k] = pn.Dot(v[k] - po);
        // Signed distances of -3, 2 and 5 require a cut; -0.005, 4 and 6 leave the outcome open.
        const bool apart = (std::min({s[0], s[1], s[2]}) < -0.01 && std::max({s[0], s[1], s[2]}) > 0.01);
        if (apart) {
            ASSERT_TRUE(r.made) << i;
        }
        if (!r.made)
            continue;
        for (const CVector& p : {r.start, r.end}) {
            EXPECT_NEAR(pn.Dot(p - po), 0, 1e-6);
            double best = 1e9;
            for (int k = 0; k < 3; ++k) {
                const CVector& a = v[k];
                const CVector& b = v[(k + 1) % 3];
                // The detour through p is zero when p lies on the edge and positive elsewhere. The
                // smallest over the three edges counts, with % 3 closing the loop from the last
                // vertex to the first.
                best = std::min(best, p.Dist(a) + p.Dist(b) - a.Dist(b));
            }
            EXPECT_LT(best, 0.000125);
        }
    }
}
