/*
 * Stateless geometry helpers for points, lines, planes, circles, segments and boxes, some in space
 * and some in XY only. Results come back through the return value or output pointers, and the
 * integer codes differ in meaning from one function to the next. Several functions are thin fronts
 * over shared steps: the circle centre in a tilted plane ends in the nearest point of two lines,
 * the cylinder test ends in the quadratic solver, and both point-on-segment tests share one
 * distance and one classifier. Box clipping runs on out codes, which are recomputed after each cut
 * until both ends are inside or share an outside.
 */
#include "geometry/Predicates.h"

#include <algorithm>
#include <cmath>
#include <utility>

double Dist3D(double x1, double y1, double z1, double x2, double y2, double z2)
{
    const double dx = x2 - x1, dy = y2 - y1, dz = z2 - z1;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Distance to the infinite line through a and b, not to the segment: the part of w along the line
// is removed and the length of the rest is returned.
double DistPointLine3D(const CVector& p, const CVector& a, const CVector& b)
{
    const CVector d = UnitVector(a - b);
    const CVector w = p - a;
    return (w - d * w.Dot(d)).Length();
}

// Signed distance, positive on the side n points to. It is a true length only when n is a unit
// vector, and the projections below need a unit n too.
double PlaneDist(const CVector& p, const CVector& q, const CVector& n)
{
    return n.Dot(p - q);
}

void ProjectPointOnPlane(const CVector& q, const CVector& n, CVector* p)
{
    *p = *p - n * n.Dot(*p - q);
}

// Moves *p itself onto the plane as well as filling *out, so a caller that still needs the
// original point must keep its own copy.
void ProjectOnPlaneCopy(const CVector& q, const CVector& n, CVector* p, CVector* out)
{
    ProjectPointOnPlane(q, n, p);
    *out = *p;
}

CVector ProjectOnPlane0(const CVector& p, const CVector& n)
{
    return p - n * p.Dot(n);
}

// Sine of the angle at p0, never negative. It is near 0 both for an angle near 0 and for one near
// 180 degrees, so it measures collinearity, not direction.
double SinAngle3P(const CVector& p0, const CVector& p1, const CVector& p2)
{
    return UnitVector(p1 - p0).Cross(UnitVector(p2 - p0)).Length();
}

// *n is written even when the result is false; false means the points are too close to collinear
// for the normal to be relied on. Swapping p1 and p2 reverses the normal.
bool PlaneNormal3P(const CVector& p0, const CVector& p1, const CVector& p2, CVector* n)
{
    *n = UnitVector(UnitVector(p1 - p0).Cross(UnitVector(p2 - p0)));
    return SinAngle3P(p0, p1, p2) >= GEOM_TOL_SINE;
}

CVector* LinePlaneIntersect(const CVector& q, const CVector& n, const CVector& l, const CVector& d,
                            CVector* out)
{
    // d need not be a unit vector, but its length scales nd and so affects the parallel test. A
    // line lying in the plane also counts as parallel: null is returned and *out stays untouched.
    const double nd = n.Dot(d);
    if (std::fabs(nd) < GEOM_TOL_RANGE)
        return nullptr;
    const double t = (q - l).Dot(n) / nd;
    *out = l + d * t;
    return out;
}

// Moves the point by d to the right of the direction 1 to 2: for a direction along +x, a positive
// d lowers y. The caller supplies the length of 1-2, which must not be zero.
void OffsetPointXY(double* x, double* y, double x1, double y1, double x2, double y2, double length,
                   double d)
{
    *x += d * (y2 - y1) / length;
    *y -= d * (x2 - x1) / length;
}

// The line satisfies a*x - b*y = c; note the minus before b. Through (0,1) and (2,1) this gives a
// = 0, b = 1, c = -1, that is y = 1. Points closer than GEOM_TOL leave the outputs unchanged.
void LineEquationXY(double x1, double y1, double x2, double y2, double* a, double* b, double* c)
{
    const double len = std::hypot(x2 - x1, y2 - y1);
    if (len < GEOM_TOL)
        return;
    *a = (y2 - y1) / len;
    *b = (x2 - x1) / len;
    *c = (x1 * y2 - x2 * y1) / len;
}

void Circle3P(double x1, double y1, double x2, double y2, double x3, double y3, double* cx,
              double* cy, double* r)
{
    const double ax = x2 - x1, ay = y2 - y1;
    const double bx = x3 - x1, by = y3 - y1;
    const double det = by * ax - bx * ay;
    // Nearly collinear points are not reported: the centre becomes the origin and r the distance
    // from the origin to the first point.
    if (std::fabs(det) < GEOM_TOL_LOWHALF) {
        *cx = 0.0;
        *cy = 0.0;
    } else {
        const double a2 = ax * ax + ay * ay;
        const double b2 = bx * bx + by * by;
        *cx = x1 + (a2 * by - b2 * ay) / (2.0 * det);
        *cy = y1 + (ax * b2 - bx * a2) / (2.0 * det);
    }
    *r = std::hypot(x1 - *cx, y1 - *cy);
}

bool CircleCentre3P(const CVector& p0, const CVector& p1, const CVector& p2, CVector* centre)
{
    CVector n;
    PlaneNormal3P(p0, p1, p2, &n);
    // The centre does not depend on the order of the points, so a normal pointing down is flipped
    // to let clockwise triples use the flat branch too.
    if (n.z < 0.0)
        n = n * -1.0;
    if (std::fabs(n.z - 1.0) < GEOM_TOL_RANGE) {
        // Relative to p0, with collinearity judged by the sine and not by an absolute
        // determinant: a small or very flat arc keeps its centre, collinear points have none.
        const double ax = p1.x - p0.x, ay = p1.y - p0.y;
        const double bx = p2.x - p0.x, by = p2.y - p0.y;
        const double det = ax * by - ay * bx;
        const double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by;
        // The negated comparison also refuses coincident points, where both sides are 0, and NaN,
        // before anything is divided by det.
        if (!(std::fabs(det) > 1e-12 * std::sqrt(a2 * b2)))
            return false;
        centre->Set(p0.x + (a2 * by - b2 * ay) / (2.0 * det), p0.y + (ax * b2 - bx * a2) / (2.0 * det), p0.z);
        return true;
    }
    if (!(SinAngle3P(p0, p1, p2) > 1e-12))
        return false;
    const CVector u = UnitVector(p0 - p1);
    const CVector v = UnitVector(p1 - p2);
    const CVector m = UnitVector(u.Cross(v));
    // up and vp lie in the plane of the points, perpendicular to the two chords; drawn from the
    // chord midpoints they are the bisectors, which meet at the centre.
    const CVector up = u.Cross(m);
    const CVector vp = v.Cross(m);
    const CVector m1 = (p0 + p1) * 0.5;
    const CVector m2 = (p1 + p2) * 0.5;
    // Code 2 is accepted as well as 1, because the bisectors usually meet beyond the short pieces
    // passed in; only parallel lines fail.
    return NearestPointLines3D(m1, m1 + up, m2, m2 + vp, centre) != 0;
}

// Writes up to four lines of six doubles, so out needs room for 24. Each line is the touching
// point on circle 1, then the one on circle 2, with z = 0.
int CircleTangentLines(const CVector& c1, double r1, const CVector& c2, double r2, double* out)
{
    const double dx = c2.x - c1.x;
    const double dy = c2.y - c1.y;
    const double d2 = dx * dx + dy * dy;
    // One circle inside the other has no tangents. Equal centres also leave here, so d is never
    // zero below.
    if ((r1 - r2) * (r1 - r2) >= d2)
        return 0;
    const double d = std::sqrt(d2);
    int count = 0;
    for (int k = 1; k >= -1; k -= 2) {
        // n is the unit normal shared by both radii and v its component along the centre line; k =
        // 1 gives the outer tangents, k = -1 the inner ones. With r1 = r2 = 1 and d = 4, v is 0
        // and then 0.5. Overlapping circles make v exceed 1 for k = -1 and keep only the outer
        // pair.
        const double v = (r1 - k * r2) / d;
        if (v * v > 1.0)
            continue;
        const double h = std::sqrt(std::max(0.0, 1.0 - v * v));
        for (int j = 1; j >= -1; j -= 2) {
            const double nx = v * dx / d - j * h * dy / d;
            const double ny = v * dy / d + j * h * dx / d;
            double* s = out + 6 * count;
            s[0] = c1.x + r1 * nx;
            s[1] = c1.y + r1 * ny;
            s[2] = 0.0;
            s[3] = c2.x + k * r2 * nx;
            s[4] = c2.y + k * r2 * ny;
            s[5] = 0.0;
            ++count;
        }
    }
    return count;
}

bool TangentPointToCircle(const CVector& p, const CVector& c, double r, const CVector& ref,
                          CVector* out)
{
    const CVector d = c - p;
    const double j = d.LengthXY();
    if (j > GEOM_TOL && j - GEOM_TOL > r) {
        if (std::fabs(r) < GEOM_TOL) {
            *out = c;
            return true;
        }
        // alpha is the angle at p between the centre line and a tangent, and len the tangent
        // length. For j = 5 and r = 3, len is 4 and sin(alpha) is 0.6. The tangent point nearer to
        // ref is chosen.
        const double alpha = GEOM_PI_2 - std::acos(r / j);
        const double len = std::sqrt(j * j - r * r);
        CVector t1 = d;
        t1.RotateXY(std::cos(alpha), std::sin(alpha));
        CVector t2 = d;
        t2.RotateXY(std::cos(-alpha), std::sin(-alpha));
        t1.SetLengthXY(len);
        t2.SetLengthXY(len);
        t1 = p + t1;
        t2 = p + t2;
        *out = t1.DistXY(ref) > t2.DistXY(ref) ? t2 : t1;
        return true;
    }
    *out = ref;
    return false;
}

// Returns 0 for parallel or very short lines, with *out untouched; 1 when both nearest points lie
// within the given pieces; 2 when at least one lies beyond. *out is the midpoint between the two
// nearest points, so skew lines also get an answer.
int NearestPointLines3D(const CVector& p0, const CVector& p1, const CVector& q0, const CVector& q1,
                        CVector* out)
{
    const CVector u = p1 - p0;
    const CVector v = q1 - q0;
    const CVector w = p0 - q0;
    auto tiny = [](const CVector& a) {
        return std::fabs(a.x) < GEOM_TOL && std::fabs(a.y) < GEOM_TOL && std::fabs(a.z) < GEOM_TOL;
    };
    if (tiny(u) || tiny(v))
        return 0;
    const double a = u.Dot(u);
    const double b = u.Dot(v);
    const double c = v.Dot(v);
    const double d = u.Dot(w);
    const double e = v.Dot(w);
    const double det = a * c - b * b;
    if (std::fabs(det) < GEOM_TOL_LINES_DET)
        return 0;
    const double s = (b * e - c * d) / det;
    const double t = (e + b * s) / c;
    *out = ((p0 + u * s) + (q0 + v * t)) * 0.5;
    return (s >= 0.0 && s <= 1.0 && t >= 0.0 && t <= 1.0) ? 1 : 2;
}

void DistLineSegment3D(double* dist, const CVector& p, const CVector& d, const CVector& a,
                       const CVector& b, CVector* segPoint, CVector* linePoint)
{
    const CVector c = (a + b) * 0.5;
    const double e = (a - b).Length() / 2.0;
    const CVector ev = UnitVector(a - b);
    const CVector w = p - c;
    // The segment is handled as centre c, unit direction ev and half-length e. d must be a unit
    // vector, since 1 - a01 * a01 is the determinant only then.
    const double a01 = -d.Dot(ev);
    const double b0 = w.Dot(d);
    const double cc = w.Dot(w);
    const double det = std::fabs(1.0 - a01 * a01);
    double s0, s1, sq;
    if (det >= GEOM_TOL) {
        const double b1 = -w.Dot(ev);
        s1 = a01 * b0 - b1;
        const double k = e * det;
        if (s1 >= -k && s1 <= k) {
            s0 = (a01 * b1 - b0) / det;
            s1 = s1 / det;
            sq = s0 * (s0 + a01 * s1 + 2.0 * b0) + s1 * (a01 * s0 + s1 + 2.0 * b1) + cc;
        } else {
            // The nearest point is past an end, so s1 is clamped and s0 solved again for that end.
            // For the x axis and the segment (2,1)-(2,3), s1 goes from 2 to 1 and s0 becomes 2,
            // giving distance 1 at (2,1).
            s1 = s1 > k ? e : -e;
            s0 = -(a01 * s1 + b0);
            sq = -s0 * s0 + s1 * (s1 + 2.0 * b1) + cc;
        }
    } else {
        // When parallel, many pairs are equally near; the segment's middle is taken.
        s1 = 0.0;
        s0 = -b0;
        sq = b0 * s0 + cc;
    }
    *linePoint = p + d * s0;
    *segPoint = c + ev * s1;
    *dist = sq > 0.0 ? std::sqrt(sq) : 0.0;
}

bool LineCylinderIntersect(const CVector& a, const CVector& b, const CVector& v, const CVector& c,
                           double r, double* t1, double* t2)
{
    // Solves for the t at which b + t * c is at distance r from the axis through a along v. Both
    // sides carry the squared length of v, so v need not be a unit vector.
    const CVector p = (b - a).Cross(v);
    const CVector q = c.Cross(v);
    const double qa = q.Dot(q);
    const double qb = 2.0 * p.Dot(q);
    const double qc = p.Dot(p) - v.Dot(v) * r * r;
    // Motion parallel to the axis keeps its distance: outside the radius there is no hit,
    // otherwise both parameters are 0.
    if (qa < GEOM_TOL_LOWHALF) {
        if (qc > 0.0)
            return false;
        *t1 = 0.0;
        *t2 = 0.0;
        return true;
    }
    return QuadraticRootsInUnit(qa, qb, qc, t1, t2);
}

bool QuadraticRootsInUnit(double a, double b, double c, double* t1, double* t2)
{
    const double disc = b * b - 4.0 * a * c;
    if (disc < 0.0)
        return false;
    const double sq = std::sqrt(disc);
    *t1 = (-b - sq) / (2.0 * a);
    *t2 = (-b + sq) / (2.0 * a);
    if (*t2 < *t1)
        std::swap(*t1, *t2);
    // True when the span from t1 to t2 meets [0, 1], even if neither root lies in it: roots -1 and
    // 2 are accepted, as for a path that starts and ends inside a cylinder.
    return !(*t2 < 0.0 || *t1 > 1.0);
}

namespace {

// Point-on code of p on the segment ab from the distances to the ends and to the segment
// itself: a point counts when it lies within tol of the segment. (The sum of the distances to
// the ends would accept points up to sqrt(tol * |ab| / 2) beside a long segment.)
int PointOnCode(double dA, double dB, double dSeg, int ends, double tol)
{
    // Codes: 2 at a, 3 at b, 1 elsewhere on the segment, 0 off it. a is tested first, so it wins
    // when both ends are within tol.
    if (ends) {
        if (dA < tol)
            return 2;
        if (dB < tol)
            return 3;
    }
    if (dSeg < tol) {
        if (dA < tol)
            return 2;
        if (dB < tol)
            return 3;
        return 1;
    }
    return 0;
}

// Distance from p to the segment ab, in space or (flat) in XY.
double SegmentDistance(const CVector& a, const CVector& b, const CVector& p, bool flat)
{
    const double dx = b.x - a.x, dy = b.y - a.y, dz = flat ? 0.0 : b.z - a.z;
    const double px = p.x - a.x, py = p.y - a.y, pz = flat ? 0.0 : p.z - a.z;
    const double l2 = dx * dx + dy * dy + dz * dz;
    double t = l2 > 0.0 ? (px * dx + py * dy + pz * dz) / l2 : 0.0;
    // Clamping makes this the distance to the nearer end when the foot falls outside. A
    // zero-length segment uses t = 0, the point a.
    t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
    const double ex = px - t * dx, ey = py - t * dy, ez = pz - t * dz;
    return std::sqrt(ex * ex + ey * ey + ez * ez);
}

}

bool FootWithinChord(const CVector& a, const CVector& b, const CVector& p)
{
    const CVector d = b - a;
    const double l2 = d.Dot(d);
    // A chord without length has no direction to project on, so it accepts any p.
    if (!(l2 > 0.0))
        return true;
    const double t = (p - a).Dot(d) / l2;
    return t >= 0.0 && t <= 1.0;
}

int PointOnSegment3D(const CVector& a, const CVector& b, const CVector& p, int ends, double tol)
{
    return PointOnCode(p.Dist(a), p.Dist(b), SegmentDistance(a, b, p, false), ends, tol);
}

// The argument order is a, p, b here, but a, b, p in the version in space.
int PointOnSegmentXY(const CVector& a, const CVector& p, const CVector& b, int ends, double tol)
{
    return PointOnCode(p.DistXY(a), p.DistXY(b), SegmentDistance(a, b, p, true), ends, tol);
}

namespace {

// p1 must be the end with the larger x and u the upper limit. From (10,5) to (0,0) with limits 8
// and 2, the ends become (8,4) and (2,1). Each end keeps its own z, and a segment wholly outside
// the limits is not rejected.
void ClipLineX(const CVector& p1, const CVector& p2, const CVector& u, const CVector& w, CVector* q1,
               CVector* q2, bool vertical)
{
    *q1 = p1;
    *q2 = p2;
    const double dx = p2.x - p1.x;
    // dx is too small to divide by, so the y values come straight from the limits and x stays.
    if (vertical) {
        q1->y = u.y;
        q2->y = w.y;
        return;
    }
    if (q1->x > u.x)
        q1->Set(u.x, p1.y + (p2.y - p1.y) * (u.x - p1.x) / dx, p1.z);
    if (q2->x < w.x)
        q2->Set(w.x, p1.y + (p2.y - p1.y) * (w.x - p1.x) / dx, p2.z);
}

}

void ClipLineXRange(const CVector& p1, const CVector& p2, const CVector& u, const CVector& w,
                    CVector* q1, CVector* q2)
{
    ClipLineX(p1, p2, u, w, q1, q2, std::fabs(p2.x - p1.x) < GEOM_TOL_RANGE);
}

void ClipLineXRangeCoarse(const CVector& p1, const CVector& p2, const CVector& u, const CVector& w,
                          CVector* q1, CVector* q2)
{
    ClipLineX(p1, p2, u, w, q1, q2, std::fabs(p2.x - p1.x) < 1.0);
}

// Returns 1 when the boxes are apart, 0 when box 1 lies within box 2, and 2 when they meet but box
// 1 sticks out. The order matters: a box 1 that encloses a larger margin around box 2 gives 2.
int BoxesOverlap(const CVector& min1, const CVector& max1, const CVector& min2, const CVector& max2)
{
    const double lo1[3] = {min1.x, min1.y, min1.z}, hi1[3] = {max1.x, max1.y, max1.z};
    const double lo2[3] = {min2.x, min2.y, min2.z}, hi2[3] = {max2.x, max2.y, max2.z};
    for (int i = 0; i < 3; ++i)
        if (hi1[i] + GEOM_TOL < lo2[i] || lo1[i] - GEOM_TOL > hi2[i])
            return 1;
    for (int i = 0; i < 3; ++i)
        if (lo1[i] + GEOM_TOL < lo2[i] || hi1[i] - GEOM_TOL > hi2[i])
            return 2;
    return 0;
}

// Returns 1 outside, 2 on the outline, 0 inside.
int PointInBoxXY(const CVector& min, const CVector& max, const CVector& p)
{
    if (p.x < min.x || p.x > max.x || p.y < min.y || p.y > max.y)
        return 1;
    const CVector c1(min.x, max.y, min.z);
    const CVector c3(max.x, min.y, max.z);
    if (PointOnSegment3D(min, c1, p, 1, GEOM_TOL) || PointOnSegment3D(c1, max, p, 1, GEOM_TOL)
        || PointOnSegment3D(max, c3, p, 1, GEOM_TOL) || PointOnSegment3D(c3, min, p, 1, GEOM_TOL))
        return 2;
    return 0;
}

// max comes before min here. A coordinate equal to a limit sets no bit, so an end moved exactly
// onto a side loses that side's bit.
int OutCodeXY(double x, double y, const CVector& max, const CVector& min)
{
    int code = 0;
    if (y > max.y)
        code |= 4;
    else if (y < min.y)
        code |= 1;
    if (x > max.x)
        code |= 8;
    else if (x < min.x)
        code |= 2;
    return code;
}

namespace {

// Cohen-Sutherland loop on a and b; each boundary point found goes to *out with z.
int ClipLoop(CVector& a, CVector& b, const CVector& min, const CVector& max, CVector* out, double z)
{
    int codeA = OutCodeXY(a.x, a.y, max, min);
    int codeB = OutCodeXY(b.x, b.y, max, min);
    int answer = 0;
    // Each pass clears a bit of one code; the bound only guards against rounding loops.
    for (int pass = 0; (codeA || codeB) && pass < 16; ++pass) {
        // Both ends beyond the same side means no part is inside. This can show only after a cut:
        // in a box from 0 to 10, (-5,8)-(5,18) first moves to (0,13), then both ends are above.
        // The ends and *out may therefore have changed when 1 is returned.
        if (codeA & codeB)
            return 1;
        answer = 2;
        const bool takeA = codeA != 0;
        const int code = takeA ? codeA : codeB;
        double nx, ny;
        // The divisor cannot be zero: the other end lacks this bit, so the two ends differ in that
        // coordinate.
        if (code & 4) {
            ny = max.y;
            nx = a.x + (ny - a.y) * (b.x - a.x) / (b.y - a.y);
        } else if (code & 1) {
            ny = min.y;
            nx = a.x + (ny - a.y) * (b.x - a.x) / (b.y - a.y);
        } else if (code & 8) {
            nx = max.x;
            ny = a.y + (nx - a.x) * (b.y - a.y) / (b.x - a.x);
        } else {
            nx = min.x;
            ny = a.y + (nx - a.x) * (b.y - a.y) / (b.x - a.x);
        }
        if (takeA) {
            a.x = nx;
            a.y = ny;
            codeA = OutCodeXY(a.x, a.y, max, min);
        } else {
            b.x = nx;
            b.y = ny;
            codeB = OutCodeXY(b.x, b.y, max, min);
        }
        if (out)
            out->Set(nx, ny, z);
    }
    return answer;
}

}

int ClipSegmentBoxXY(const CVector& p1, const CVector& p2, const CVector& min, const CVector& max,
                     CVector* out)
{
    // The midpoint remains the answer when no cut is made; otherwise *out holds the last cut,
    // which is on b's side if b was outside.
    if (out)
        *out = (p1 + p2) * 0.5;
    CVector a = p1;
    CVector b = p2;
    return ClipLoop(a, b, min, max, out, p1.z);
}

// Only x and y of the ends move; each keeps its z.
int ClipSegmentBoxXYInPlace(CVector* p1, CVector* p2, const CVector& min, const CVector& max)
{
    return ClipLoop(*p1, *p2, min, max, nullptr, p1->z);
}
