#include "geometry/FacetGeometry.h"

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
    if (!LinePlaneIntersect(a, n, l, d, hit))
        return nullptr;
    return PointInTriangle(a, b, c, *hit) ? hit : nullptr;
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
        s[i] = n->Dot(*v[i]) - no;
        if (std::fabs(s[i]) < SLICE_ZERO)
            s[i] = 0.0;
    }
    if (s[0] * s[1] > 0.0 && s[0] * s[2] > 0.0)
        return nullptr;

    CVector pts[3];
    int count = 0;
    for (int e = 0; e < 3; ++e) {
        if (e == 2 && count == 0)
            break;
        const CVector& from = *v[e];
        const CVector& to = *v[(e + 1) % 3];
        if (!LinePlaneIntersect(*o, *n, from, to - from, &pts[count]))
            continue;
        if (IsPointOnSegment(from, to, pts[count], 0, SLICE_TOL) != 0)
            ++count;
    }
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
