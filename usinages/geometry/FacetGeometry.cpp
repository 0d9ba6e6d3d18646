/*
 * Tests a triangle against a line, against a band in the XY plane and against a cutting plane. The
 * line and plane cuts intersect first and then check that the point lies within the triangle or on
 * the edge, while the band test compares projections only. No state is kept between calls; the
 * segment from a slice is new and belongs to the caller.
 */
#include "geometry/FacetGeometry.h"

#include <algorithm>
#include <cmath>

#include "geometry/Predicates.h"
#include "geometry/Segment_type.h"

namespace {
constexpr double SLICE_ZERO = 0.00005;  // vertex distances to the plane taken as 0
constexpr double SLICE_TOL = 0.000125;  // cut points on an edge, merged and distinct
} // namespace

CVector* LineHitsFacet(CVector n, CVector a, CVector b, CVector c, CVector l, CVector d,
                       CVector* hit)
{
    // On success the caller's own hit pointer is returned. It can hold the plane's point even when
    // null comes back, because that point lay outside the triangle.
    if (!LinePlaneIntersect(a, n, l, d, hit))
        return nullptr;
    return PointInTriangle(a, b, c, *hit) ? hit : nullptr;
}

bool TriangleMeetsBandXY(const CVector& a, const CVector& b, const CVector& c, const CVector& s,
                         const CVector& e, double halfWidth, double tol)
{
    // Separating axes of two convex shapes in the plane: the band's direction and normal and
    // the normals of the triangle's edges.
    const double w = std::fabs(halfWidth);
    double ux = e.x - s.x, uy = e.y - s.y;
    double L = std::hypot(ux, uy);
    double ends = 0.0;  // how far the band reaches beyond its ends
    // A band this short has no usable direction and becomes an upright square reaching w to each
    // side of s.
    if (L < tol) {
        ux = 1.0;
        uy = 0.0;
        L = 0.0;
        ends = w;
    } else {
        ux /= L;
        uy /= L;
    }
    const CVector* t[3] = {&a, &b, &c};
    // The band's extent along a unit axis (nx, ny), from s.
    auto separated = [&](double nx, double ny) {
        // du and dn are the axis's parts along and across the band. With length 10 along x and w =
        // 2, the axis (1,0) gives 0 to 10 and (0,1) gives -2 to 2.
        const double du = ux * nx + uy * ny, dn = -uy * nx + ux * ny;
        const double lo = std::min(0.0, L * du) - ends * std::fabs(du) - w * std::fabs(dn);
        const double hi = std::max(0.0, L * du) + ends * std::fabs(du) + w * std::fabs(dn);
        double tlo = INFINITY, thi = -INFINITY;
        for (const CVector* p : t) {
            const double v = (p->x - s.x) * nx + (p->y - s.y) * ny;
            tlo = std::min(tlo, v);
            thi = std::max(thi, v);
        }
        return tlo > hi + tol || thi < lo - tol;
    };
    if (separated(ux, uy) || separated(-uy, ux))
        return false;
    for (int i = 0; i < 3; ++i) {
        const CVector& p = *t[i];
        const CVector& q = *t[(i + 1) % 3];
        const double ex = q.x - p.x, ey = q.y - p.y, n = std::hypot(ex, ey);
        if (n < 1e-12)
            continue;
        if (separated(-ey / n, ex / n))
            return false;
    }
    return true;
}

bool FacetNormal(CVector a, CVector b, CVector c, CVector* normal)
{
    return PlaneNormal3P(a, b, c, normal);
}

CSegment_type* SliceFacetByPlane(const CVector* o, const CVector* n, const CVector* v0,
                                 const CVector* v1, const CVector* v2)
{
    const CVector* v[3] = {v0, v1, v2};
    const double no = n->Dot(*o);
    double s[3];
    for (int i = 0; i < 3; ++i) {
        // These values are true distances only when n has unit length.
        s[i] = n->Dot(*v[i]) - no;
        if (std::fabs(s[i]) < SLICE_ZERO)
            s[i] = 0.0;
    }
    // Both products are positive only with all three vertices strictly on one side; a vertex set
    // to 0 keeps the facet in play.
    if (s[0] * s[1] > 0.0 && s[0] * s[2] > 0.0)
        return nullptr;

    CVector pts[3];
    int count = 0;
    for (int e = 0; e < 3; ++e) {
        // The third edge alone could give only one point, never a segment.
        if (e == 2 && count == 0)
            break;
        const CVector& from = *v[e];
        const CVector& to = *v[(e + 1) % 3];
        if (!LinePlaneIntersect(*o, *n, from, to - from, &pts[count]))
            continue;
        if (IsPointOnSegment(from, to, pts[count], 0, SLICE_TOL) != 0)
            ++count;
    }
    // A plane through a vertex can be reported by both edges that meet there. The closest pair
    // counts as one point; without a single closest pair there is no result.
    if (count == 3) {
        const double d01 = pts[0].Dist(pts[1]);
        const double d02 = pts[0].Dist(pts[2]);
        const double d12 = pts[1].Dist(pts[2]);
        if (d01 < d02 && d01 < d12)
            pts[0] = pts[2];
        else if (!(d02 < d01 && d02 < d12) && !(d12 < d01 && d12 < d02))
            return nullptr;
        count = 2;
    }
    if (count != 2 || !(pts[0].Dist(pts[1]) > SLICE_TOL))
        return nullptr;
    return new CSegment_type(pts[0].x, pts[0].y, pts[0].z, pts[1].x, pts[1].y, pts[1].z);
}
