// Distances, projections, planes, circles, lines and boxes on CVector values.
// Point-on codes: 0 off, 1 on, 2 at the start, 3 at the end.
// Box relations: 0 inside, 1 disjoint (outside for a point), 2 overlapping (on the border for a point).
// Out-codes: 1 below (y < min.y), 2 left (x < min.x), 4 above (y > max.y), 8 right (x > max.x).
#pragma once

#include "geometry/Vector.h"

// Distances, projections and planes.
double Dist3D(double x1, double y1, double z1, double x2, double y2, double z2);
// Distance from p to the infinite line through a and b (to a when a = b).
double DistPointLine3D(const CVector& p, const CVector& a, const CVector& b);
// Signed distance n.(p - q); n is a unit normal.
double PlaneDist(const CVector& p, const CVector& q, const CVector& n);
// Projects *p onto the plane through q with unit normal n, in place.
void ProjectPointOnPlane(const CVector& q, const CVector& n, CVector* p);
// The same projection, in place in *p and copied to *out.
void ProjectOnPlaneCopy(const CVector& q, const CVector& n, CVector* p, CVector* out);
// Projection onto the plane through the origin with unit normal n.
CVector ProjectOnPlane0(const CVector& p, const CVector& n);
// Sine of the angle at p0 (0 for collinear points).
double SinAngle3P(const CVector& p0, const CVector& p1, const CVector& p2);
// *n = unit normal of the three points, always written; false when they are collinear.
bool PlaneNormal3P(const CVector& p0, const CVector& p1, const CVector& p2, CVector* n);
// Intersection of the line l + t.d with the plane (q, n) into *out; null when parallel.
CVector* LinePlaneIntersect(const CVector& q, const CVector& n, const CVector& l, const CVector& d,
                            CVector* out);
// Moves (*x, *y) by d to the right of the direction (x1, y1) -> (x2, y2) of the given length.
void OffsetPointXY(double* x, double* y, double x1, double y1, double x2, double y2, double length,
                   double d);
// a.x - b.y = c for every point of the line; outputs untouched for points closer than GEOM_TOL.
void LineEquationXY(double x1, double y1, double x2, double y2, double* a, double* b, double* c);

// Circles.
// XY circle through three points; centre (0, 0) for collinear points, r the distance to the first.
void Circle3P(double x1, double y1, double x2, double y2, double x3, double y3, double* cx,
              double* cy, double* r);
// Centre of the circle through three 3D points; false when the points are collinear (sine of
// the angle at p0 not above 1e-12) or coincident. Nearly collinear points give a far centre.
bool CircleCentre3P(const CVector& p0, const CVector& p1, const CVector& p2, CVector* centre);
// Common tangent segments of two XY circles: 0, 2 (outer) or 4 (outer, then inner).
// out receives six doubles per segment (start x y z, end x y z): room for 24 doubles.
int CircleTangentLines(const CVector& c1, double r1, const CVector& c2, double r2, double* out);
// Tangent point from p to the circle (c, r) nearer to ref; false (and *out = ref) when none.
bool TangentPointToCircle(const CVector& p, const CVector& c, double r, const CVector& ref,
                          CVector* out);

// Lines and segments.
// Midpoint of the closest points of lines p0p1 and q0q1: 0 degenerate, 1 both within their
// segments, 2 otherwise.
int NearestPointLines3D(const CVector& p0, const CVector& p1, const CVector& q0, const CVector& q1,
                        CVector* out);
// Distance between the line p + s.d (d unit) and the segment ab, with both closest points.
void DistLineSegment3D(double* dist, const CVector& p, const CVector& d, const CVector& a,
                       const CVector& b, CVector* segPoint, CVector* linePoint);
// Parameters of the line b + t.c entering and leaving the cylinder (axis a, direction v, radius r);
// true when they meet [0, 1].
bool LineCylinderIntersect(const CVector& a, const CVector& b, const CVector& v, const CVector& c,
                           double r, double* t1, double* t2);
// Real roots of a.t^2 + b.t + c in increasing order; true when real, t2 >= 0 and t1 <= 1.
bool QuadraticRootsInUnit(double a, double b, double c, double* t1, double* t2);
// The foot of p on the line ab lies between a and b (ends included), without tolerance.
bool FootWithinChord(const CVector& a, const CVector& b, const CVector& p);
// Point-on code of p on the segment ab (within tol of it); ends set tests the ends first.
int PointOnSegment3D(const CVector& a, const CVector& b, const CVector& p, int ends, double tol);
// The same in XY (note the argument order a, p, b).
int PointOnSegmentXY(const CVector& a, const CVector& p, const CVector& b, int ends, double tol);
// The line through p1 and p2 cut at the X limits of the upper corner u and the lower corner w.
void ClipLineXRange(const CVector& p1, const CVector& p2, const CVector& u, const CVector& w,
                    CVector* q1, CVector* q2);
// The same with a line counted vertical when |dx| < 1 (screen coordinates).
void ClipLineXRangeCoarse(const CVector& p1, const CVector& p2, const CVector& u, const CVector& w,
                          CVector* q1, CVector* q2);

// Boxes.
int BoxesOverlap(const CVector& min1, const CVector& max1, const CVector& min2, const CVector& max2);
int PointInBoxXY(const CVector& min, const CVector& max, const CVector& p);
int OutCodeXY(double x, double y, const CVector& max, const CVector& min);
// Cohen-Sutherland test on copies of p1 and p2: 0 inside, 1 outside, 2 crossing; *out (when given)
// receives the midpoint, then each boundary point found.
int ClipSegmentBoxXY(const CVector& p1, const CVector& p2, const CVector& min, const CVector& max,
                     CVector* out);
// The same clipping on *p1 and *p2 themselves: 0 inside, 1 outside, 2 clipped.
int ClipSegmentBoxXYInPlace(CVector* p1, CVector* p2, const CVector& min, const CVector& max);
