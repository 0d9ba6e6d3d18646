// Triangular facets: point-in-triangle tests, the hit of a line on a facet, a facet's normal
// and the cut of a facet by a plane.
#pragma once

#include "geometry/Vector.h"

class CSegment_type;

// P strictly inside the triangle ABC by its barycentric coordinates (P taken in the plane
// of the triangle): a point on an edge or at a vertex is outside. (Inline: the facet drops
// call it for every facet they test.)
inline bool PointInTriangle(const CVector& a, const CVector& b, const CVector& c, const CVector& p)
{
    const CVector pv = c - a, qv = b - a, rv = p - a;
    const double pp = pv.Dot(pv), pq = pv.Dot(qv), pr = pv.Dot(rv);
    const double qq = qv.Dot(qv), qr = qv.Dot(rv);
    const double inv = 1.0 / (pp * qq - pq * pq);
    const double u = (qq * pr - pq * qr) * inv;
    const double v = (pp * qr - pq * pr) * inv;
    return u > 0.0 && v > 0.0 && u + v < 1.0;
}
// P inside ABC in XY (z ignored): the three edge tests all left or all not left. A point on
// an edge counts as inside a clockwise triangle only.
inline bool PointInTriangle2d(const CVector& a, const CVector& b, const CVector& c, const CVector& p)
{
    auto left = [&p](const CVector& s, const CVector& e) {
        return (p.y - s.y) * (e.x - s.x) - (p.x - s.x) * (e.y - s.y) > 0.0;
    };
    const bool ab = left(a, b), ca = left(c, a), bc = left(b, c);
    return (ab && ca && bc) || (!ab && !ca && !bc);
}
// The line l + t.d meets the plane of the facet (normal n through a) at *hit, which is always
// written unless the line is parallel; answers hit when that point lies strictly inside the
// triangle, else null.
CVector* LineHitsFacet(CVector n, CVector a, CVector b, CVector c, CVector l, CVector d,
                       CVector* hit);
// Whether the triangle ABC, seen from above (z ignored), meets the band of halfWidth on each
// side of the segment from s to e, ends cut square (a rectangle; the segment itself for a
// width of 0). Touching within tol counts. A segment shorter than tol stands for the square of
// the half-width about its start.
bool TriangleMeetsBandXY(const CVector& a, const CVector& b, const CVector& c, const CVector& s,
                         const CVector& e, double halfWidth, double tol);
// Unit normal of the three points into *normal; false when they are collinear.
bool FacetNormal(CVector a, CVector b, CVector c, CVector* normal);
// The segment along which the plane (point o, normal n) cuts the triangle v0 v1 v2, the
// crossing on the earlier edge first; null when the plane misses or only touches it. The
// caller owns the segment.
CSegment_type* SliceFacetByPlane(const CVector* o, const CVector* n, const CVector* v0,
                                 const CVector* v1, const CVector* v2);
