// Shortest distances between elements, continuation and merge, offsets, and the tests of
// the tangent-circle constructions. 999999999999 (GEOM_UNSET) means "no distance found".
#pragma once

#include "base/wintypes.h"
#include "geometry/GrElemTree.h"
#include "geometry/Vector.h"

class CArc_type;
class CGeometrie;
class CPolyline_type;
class CSegment_type;

// Shortest distance between a and b; pair (when given) receives the two nearest points.
// 0 with both points at an intersection on both elements.
double Elem_Distance(CGraphicElem& a, CGraphicElem& b, CVector* pair);
// Pair routines between a point, a segment or a polyline and an arc (first pair point on the
// arc; for two arcs on b).
double Dist_PointArc(const CVector& p, CArc_type& arc, CVector* pair);
double Dist_SegmentArc(const CSegment_type& seg, CArc_type& arc, CVector* pair);
double Dist_ArcArc(CArc_type& a, CArc_type& b, CVector* pair);
double Dist_ArcPolyline(CArc_type& arc, const CPolyline_type& poly, CVector* pair);

// Joins b onto a when they are of one type and continue each other at a shared end; an arc
// that shares both ends becomes the full circle. True when a changed.
bool Elem_Merge(CGeometrie& a, CGeometrie& b);
// Whether a is an offset of b at the distance (999999999999: any); out the distance found.
BYTE Elem_IsOffsetOf(CGeometrie& a, CGeometrie& b, double distance, double* out);
// Plane same-support test of two elements of one type: points within 0.0005 in XY; segments
// parallel in XY whose second start lies at the distance tol from the first's line (0: on it;
// 999999999999: any; out receives that distance); arcs whose centres lie within 0.0005 in XY
// and whose absolute radii differ by less than 0.0005 (out: the difference). False otherwise.
bool Elem_IsEqual(CGeometrie& a, CGeometrie& b, double tol = 0.0, double* out = nullptr);

// An arc of the list centred within 0.0005 of (cx, cy) (in X and in Y) with |radius| within
// 0.0005 of r.
bool ArcList_HasCircle(double cx, double cy, double r, const CGraphicElemList& list);
// The circle is not yet in the list and touches each element (projection of its centre with
// the reference point refs[i] and target r lies at r within 0.0005).
bool IsNewTangentCircle(const CGraphicElemList& list, double cx, double cy, double r,
                        CGeometrie* const elems[3], const CVector refs[3]);
