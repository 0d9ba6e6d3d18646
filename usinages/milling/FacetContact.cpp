#include "milling/FacetContact.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "cad_io/FacetGroup.h"
#include "geometry/FacetGeometry.h"
#include "geometry/Predicates.h"
#include "geometry/Segment_type.h"
#include "tools/Tool.h"

namespace {

constexpr double TOL = 0.0005;
constexpr double TOL2 = 2.5e-7;
constexpr double NORMAL_TOL = 5e-7;
constexpr double DEG = 3.14159265358979323846 / 180.0;
// A candidate "below zmax" may reach it: a point on the facet's highest edge lies at zmax.
constexpr double ZMAX_SLACK = 1e-9;

typedef CFacetTriangle Tri;

// The XY direction of the normal scaled to unit length; zero for a horizontal facet.
void UphillAway(const CVector& n, double* ux, double* uy)
{
    const double l = std::sqrt(n.x * n.x + n.y * n.y);
    if (l > 0.0) {
        *ux = n.x / l;
        *uy = n.y / l;
    } else {
        *ux = *uy = 0.0;
    }
}

}  // namespace

bool Facet_Triangle(const CFacetGroup& store, const CFacet& facet, CFacetTriangle& t)
{
    if (facet.GetCount() < 3)
        return false;
    for (int i = 0; i < 3; ++i)
        t.v[i] = store.GetVertex(static_cast<int>(facet.m_Ids[i])).m_Position;
    t.n = facet.m_Normal;
    if (t.n.z < 0.0)
        t.n = CVector(-t.n.x, -t.n.y, -t.n.z);
    t.zmax = std::max(std::max(t.v[0].z, t.v[1].z), t.v[2].z);
    t.zmin = std::min(std::min(t.v[0].z, t.v[1].z), t.v[2].z);
    t.xmin = std::min(std::min(t.v[0].x, t.v[1].x), t.v[2].x);
    t.xmax = std::max(std::max(t.v[0].x, t.v[1].x), t.v[2].x);
    t.ymin = std::min(std::min(t.v[0].y, t.v[1].y), t.v[2].y);
    t.ymax = std::max(std::max(t.v[0].y, t.v[1].y), t.v[2].y);
    t.cx = (t.v[0].x + t.v[1].x + t.v[2].x) / 3.0;
    t.cy = (t.v[0].y + t.v[1].y + t.v[2].y) / 3.0;
    const CVector& n = t.n;
    t.rise = 0.0;
    if (n.z >= NORMAL_TOL) {
        t.rise = std::max(t.rise, -n.Dot(t.v[1] - t.v[0]) / n.z);
        t.rise = std::max(t.rise, -n.Dot(t.v[2] - t.v[0]) / n.z);
    }
    UphillAway(n, &t.ux, &t.uy);
    t.slope = 0.0;
    if (std::fabs(n.z) >= NORMAL_TOL)
        t.slope = std::sqrt(n.x * n.x + n.y * n.y) / std::fabs(n.z);
    t.zabs = t.xyabs = 0.0;
    for (const CVector& v : t.v) {
        t.zabs = std::max(t.zabs, std::fabs(v.z));
        t.xyabs = std::max(t.xyabs, std::fabs(v.x) + std::fabs(v.y));
    }
    t.pa = t.pb = t.pc = t.sec = 0.0;
    if (n.z >= 0.01) {
        t.pb = -n.x / n.z;
        t.pc = -n.y / n.z;
        t.pa = t.v[0].z - t.pb * t.v[0].x - t.pc * t.v[0].y;
        t.sec = 1.0 / n.z;
    }
    return true;
}

namespace {

// True when no point of the facet can lift the tool to within the tolerance below its
// current height: every point lies at least the XY distance d of the facet's box from the
// axis, where the profile already stands lift(d) above the tip (nothing beyond the reach).
// Such a facet could only move the contact of an equal height, never the tool.
// The squared XY distance from the axis to the facet's box.
double BoxDist2XY(const Tri& t, double x, double y)
{
    const double dx = x < t.xmin ? t.xmin - x : (x > t.xmax ? x - t.xmax : 0.0);
    const double dy = y < t.ymin ? t.ymin - y : (y > t.ymax ? y - t.ymax : 0.0);
    return dx * dx + dy * dy;
}

template <class Lift>
bool OutOfReach(const Tri& t, const CVector& P, double reach, Lift lift)
{
    const double d2 = BoxDist2XY(t, P.x, P.y), r = reach + TOL;
    if (d2 > r * r)
        return true;
    return t.zmax - lift(std::min(d2, reach * reach)) < P.z - 2.0 * TOL;
}

// Rule A: strictly more than the tolerance above the current height.
bool AcceptA(CVector& P, CVector& C, double h, const CVector& c)
{
    if (h - TOL > P.z) {
        P.z = h;
        C = c;
        return true;
    }
    return false;
}

// Rule B: above the current height less the tolerance. The contact moves to the candidate,
// but the tool never goes down: a run of slightly lower candidates would otherwise sink it
// below a contact already found.
bool AcceptB(CVector& P, CVector& C, double h, const CVector& c)
{
    if (h > P.z - TOL) {
        if (h > P.z)
            P.z = h;
        C = c;
        return true;
    }
    return false;
}

double Dist2XY(const CVector& v, double x, double y)
{
    return (v.x - x) * (v.x - x) + (v.y - y) * (v.y - y);
}

// Squared XY distance from (x, y) to the segment A -> B.
double SegmentDist2XY(const CVector& A, const CVector& B, double x, double y)
{
    const double dx = B.x - A.x, dy = B.y - A.y, l2 = dx * dx + dy * dy;
    double t = l2 > 0.0 ? ((x - A.x) * dx + (y - A.y) * dy) / l2 : 0.0;
    t = std::min(std::max(t, 0.0), 1.0);
    const double px = A.x + t * dx - x, py = A.y + t * dy - y;
    return px * px + py * py;
}

// Height at (x, y) of the plane through q with normal n (|n.z| >= 5e-7).
double PlaneHeight(const CVector& q, const CVector& n, double x, double y)
{
    return q.z - (n.x * (x - q.x) + n.y * (y - q.y)) / n.z;
}

bool IsInclinedOrFlat(const CVector& n) { return std::fabs(n.z) >= NORMAL_TOL; }

// Parameters along A -> B (in XY) where the edge crosses the circle of radius r about (x, y),
// kept when the crossing lies on the edge within the point-on tolerance.
int CircleCrossings(const CVector& A, const CVector& B, double x, double y, double r, double t[2])
{
    const double dx = B.x - A.x, dy = B.y - A.y, fx = A.x - x, fy = A.y - y;
    const double a = dx * dx + dy * dy;
    const double b = fx * dx + fy * dy;
    const double c = fx * fx + fy * fy - r * r;
    const double disc = b * b - a * c;
    if (a <= 0.0 || disc < 0.0)
        return 0;
    const double s = std::sqrt(disc), slack = TOL / std::sqrt(a);
    const double roots[2] = {(-b - s) / a, (-b + s) / a};
    int n = 0;
    // A crossing within the tolerance beyond an end is taken at that end: extrapolating a
    // steep edge would lift the tool above the facet.
    for (int k = 0; k < (s > 0.0 ? 2 : 1); ++k)
        if (roots[k] >= -slack && roots[k] <= 1.0 + slack)
            t[n++] = std::min(std::max(roots[k], 0.0), 1.0);
    return n;
}

// Height of the edge A -> B at the XY point p, interpolated along X for edges that run more
// in X, else along Y.
bool EdgeHeightAt(const CVector& A, const CVector& B, double px, double py, double* h)
{
    const double dx = B.x - A.x, dy = B.y - A.y;
    if (std::fabs(dy) < std::fabs(dx)) {
        *h = A.z + (px - A.x) * (B.z - A.z) / dx;
        return true;
    }
    if (std::fabs(dy) < TOL)
        return false;
    *h = A.z + (py - A.y) * (B.z - A.z) / dy;
    return true;
}

bool EdgeTooShort(const CVector& A, const CVector& B)
{
    return (B.x - A.x) * (B.x - A.x) + (B.y - A.y) * (B.y - A.y) < TOL2;
}

// The parts of the edge A -> B (parameters in [0, 1]) whose XY distance from (x, y) lies in
// [rho0, rho1]: at most two intervals.
int EdgeRadialIntervals(const CVector& A, const CVector& B, double x, double y, double rho0, double rho1,
                        double out[2][2])
{
    const double dx = B.x - A.x, dy = B.y - A.y, fx = A.x - x, fy = A.y - y;
    const double a = dx * dx + dy * dy, b = fx * dx + fy * dy, c = fx * fx + fy * fy;
    if (a < TOL2)
        return 0;
    auto within = [&](double r, double* lo, double* hi) {
        const double disc = b * b - a * (c - r * r);
        if (disc < 0.0)
            return false;
        const double s = std::sqrt(disc);
        *lo = (-b - s) / a;
        *hi = (-b + s) / a;
        return true;
    };
    double lo, hi;
    if (!within(rho1, &lo, &hi))
        return 0;
    lo = std::max(lo, 0.0);
    hi = std::min(hi, 1.0);
    if (lo > hi)
        return 0;
    double ilo, ihi;
    if (rho0 <= 0.0 || !within(rho0, &ilo, &ihi) || ihi <= ilo) {
        out[0][0] = lo;
        out[0][1] = hi;
        return 1;
    }
    int n = 0;
    if (std::min(hi, ilo) >= lo) {
        out[n][0] = lo;
        out[n][1] = std::min(hi, ilo);
        ++n;
    }
    if (std::max(lo, ihi) <= hi) {
        out[n][0] = std::max(lo, ihi);
        out[n][1] = hi;
        ++n;
    }
    return n;
}

// A radial piece of a tool profile: the height above the tip at the distance rho, for rho in
// [rho0, rho1]. Convex and rising, so that along a straight edge the tip height at which
// the piece touches (edge z minus profile) is concave and has one maximum.
struct ProfilePiece {
    enum Kind { LINE, ARC } kind;
    double rho0, rho1;
    double base;    // height at rho0 (LINE) or of the arc's lowest point (ARC)
    double slope;   // LINE: rise per unit of radius
    double centre;  // ARC: radius of the arc's centre
    double radius;  // ARC: arc radius
    double At(double rho) const
    {
        rho = std::min(std::max(rho, rho0), rho1);
        if (kind == LINE)
            return base + (rho - rho0) * slope;
        const double d = std::min(rho - centre, radius);
        return base + radius - std::sqrt(std::max(radius * radius - d * d, 0.0));
    }
};

ProfilePiece Line(double rho0, double rho1, double base, double slope)
{
    return ProfilePiece{ProfilePiece::LINE, rho0, rho1, base, slope, 0.0, 0.0};
}

ProfilePiece Arc(double rho0, double rho1, double base, double centre, double radius)
{
    return ProfilePiece{ProfilePiece::ARC, rho0, rho1, base, 0.0, centre, radius};
}

// The highest tip height at which the profile piece touches the edge A -> B, with the touched
// point; false when no part of the edge lies within the piece's radii.
bool EdgeProfileMax(const CVector& A, const CVector& B, double x, double y, const ProfilePiece& g,
                    double* best, CVector* at)
{
    double iv[2][2];
    const int n = EdgeRadialIntervals(A, B, x, y, g.rho0, g.rho1, iv);
    if (n == 0)
        return false;
    const CVector d = B - A;
    auto point = [&](double t) { return CVector(A.x + t * d.x, A.y + t * d.y, A.z + t * d.z); };
    auto f = [&](double t) {
        const CVector p = point(t);
        return p.z - g.At(std::sqrt(Dist2XY(p, x, y)));
    };
    bool found = false;
    for (int k = 0; k < n; ++k) {
        double lo = iv[k][0], hi = iv[k][1], t;
        if (g.kind == ProfilePiece::LINE) {
            // f(s) = z0 + m s - slope sqrt(delta^2 + s^2) along the edge's XY length s from the
            // foot of the axis: its top lies where s / sqrt(delta^2 + s^2) = m / slope.
            const double len = std::sqrt(d.x * d.x + d.y * d.y);
            const double tf = -((A.x - x) * d.x + (A.y - y) * d.y) / (len * len);
            const CVector foot = point(tf);
            const double delta = std::sqrt(Dist2XY(foot, x, y));
            const double m = d.z / len;
            if (std::fabs(m) < g.slope) {
                const double s = delta * m / std::sqrt(g.slope * g.slope - m * m);
                t = std::min(std::max(tf + s / len, lo), hi);
            } else {
                t = f(lo) >= f(hi) ? lo : hi;
            }
        } else {
            const double k618 = 0.6180339887498949;
            double l = lo, r = hi;
            double m1 = r - k618 * (r - l), m2 = l + k618 * (r - l);
            double f1 = f(m1), f2 = f(m2);
            for (int it = 0; it < 64 && r - l > 1e-13; ++it) {
                if (f1 < f2) {
                    l = m1;
                    m1 = m2;
                    f1 = f2;
                    m2 = l + k618 * (r - l);
                    f2 = f(m2);
                } else {
                    r = m2;
                    m2 = m1;
                    f2 = f1;
                    m1 = r - k618 * (r - l);
                    f1 = f(m1);
                }
            }
            t = 0.5 * (l + r);
            if (f(lo) > f(t))
                t = lo;
            if (f(hi) > f(t))
                t = hi;
        }
        const double h = f(t);
        if (!found || h > *best) {
            *best = h;
            *at = point(t);
            found = true;
        }
    }
    return found;
}

// ---------------------------------------------------------------------------- flat end

void Flat(double R, const Tri& t, CVector& P, CVector& C)
{
    if (OutOfReach(t, P, R, [](double) { return 0.0; }))
        return;
    const double x = P.x, y = P.y, R2 = R * R;
    bool allInside = true;
    for (const CVector& v : t.v) {
        if (Dist2XY(v, x, y) <= R2)
            AcceptA(P, C, v.z, v);
        else
            allInside = false;
    }
    if (P.z - TOL > t.zmax || allInside)
        return;
    const CVector& n = t.n;
    const CVector axis(x, y, 0.0);
    if (std::fabs(n.x - NORMAL_TOL) < TOL && std::fabs(n.y - NORMAL_TOL) < TOL && t.v[0].z - TOL > P.z
        && PointInTriangle2d(t.v[0], t.v[1], t.v[2], axis)) {
        P.z = t.v[0].z;
        C = CVector(x, y, t.v[0].z);
        return;
    }
    if (IsInclinedOrFlat(n)) {
        const CVector Q(x - R * t.ux, y - R * t.uy, 0.0);
        if (PointInTriangle2d(t.v[0], t.v[1], t.v[2], Q)) {
            const double h = PlaneHeight(t.v[0], n, Q.x, Q.y);
            AcceptA(P, C, h, CVector(Q.x, Q.y, h));
        }
    }
    for (int i = 0; i < 3; ++i) {
        const CVector& A = t.v[(i + 2) % 3];
        const CVector& B = t.v[i];
        if (EdgeTooShort(A, B))
            continue;
        double tc[2];
        const int k = CircleCrossings(A, B, x, y, R, tc);
        for (int j = 0; j < k; ++j) {
            const double px = A.x + tc[j] * (B.x - A.x), py = A.y + tc[j] * (B.y - A.y);
            double h;
            if (EdgeHeightAt(A, B, px, py, &h))
                AcceptA(P, C, h, CVector(px, py, h));
        }
    }
}

// ---------------------------------------------------------------------------- ball end

// Below this much under the height a candidate must beat, rounding cannot lift it over: the
// tests below skip such candidates before any division or root.
constexpr double SKIP_MARGIN = 1e-7;
constexpr double FAR_BELOW = 1e300;

// True when the profile R - sqrt(R^2 - e2) of a ball stands more than D above the tip at the
// squared XY distance e2 (within the radius), asked without a root.
bool BallLiftAbove(double R, double e2, double D)
{
    return D < R && R * R - e2 < (R - D) * (R - D);
}

// Squared XY distance from (x, y) to the segment A -> B times the segment's squared XY length
// l2 when the nearest point lies inside it; *scale is l2 there, else 1.
double SegmentDist2XYScaled(const CVector& A, const CVector& B, double x, double y, double* scale)
{
    const double dx = B.x - A.x, dy = B.y - A.y, l2 = dx * dx + dy * dy;
    const double fx = x - A.x, fy = y - A.y, along = fx * dx + fy * dy;
    *scale = 1.0;
    if (along <= 0.0 || !(l2 > 0.0))
        return fx * fx + fy * fy;
    if (along >= l2)
        return Dist2XY(B, x, y);
    const double cross = fx * dy - fy * dx;
    *scale = l2;
    return cross * cross;
}

// False when (px, py) lies outside the XY projection of a facet whose normal is at least
// 0.05 from horizontal by more than 1e-6: the point in the facet's plane is then outside
// the triangle too.
bool MayLieInTriangleXY(const Tri& t, double px, double py)
{
    if (t.n.z < 0.05)
        return true;
    const CVector &a = t.v[0], &b = t.v[1], &c = t.v[2];
    const double area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    const double sign = area < 0.0 ? -1.0 : 1.0;
    auto outside = [&](const CVector& s, const CVector& e) {
        const double ex = e.x - s.x, ey = e.y - s.y;
        const double side = ex * (py - s.y) - ey * (px - s.x);
        return sign * side < -1e-6 * (std::fabs(ex) + std::fabs(ey));
    };
    return !(outside(a, b) || outside(b, c) || outside(c, a));
}

// True when no point of the facet can hold the ball's tip at the height floor: the tip
// height h(p) = p.z - R + sqrt(R^2 - d^2) of a point p of the facet at the XY distance d from
// the axis is concave over the facet, so it lies below its tangent plane at the centroid c,
// whose most over the facet is at a vertex v: v.z - R + s - (c - axis).(v - c) / s with
// s = sqrt(R^2 - |c - axis|^2). An edge foot taken up to the tolerance beyond an end stands
// at most the tolerance times (1 + |c - axis| / s) above that end's bound; the face contact
// lies on the plane of the normal through the first vertex, at most its rise above the
// others. Asked times s, without a division.
bool BallBelow(double R, const Tri& t, double x, double y, double floor)
{
    const double ox = t.cx - x, oy = t.cy - y, d2 = ox * ox + oy * oy;
    if (!(d2 < 0.98 * R * R))
        return false;
    const double s = std::sqrt(R * R - d2);
    double most = -FAR_BELOW;
    for (const CVector& v : t.v)
        most = std::max(most, s * v.z - (ox * (v.x - t.cx) + oy * (v.y - t.cy)));
    return most + s * (s - R + TOL + t.rise + 1e-6 - floor) + TOL * R < 0.0;
}

void Ball(double R, const Tri& t, CVector& P, CVector& C)
{
    if (t.zmax - TOL < P.z)
        return;
    const double x = P.x, y = P.y;
    // Resting on the facet's whole plane is the highest the facet can hold the ball: its
    // centre then stands R / n.z above the plane (asked first without a division, a little
    // below the bound).
    if (t.sec > 0.0 && t.pa + t.pb * x + t.pc * y + R * t.sec - R < P.z - 2.0 * TOL - SKIP_MARGIN)
        return;
    // Out of reach, or the ball at the box's distance already above the facet's top.
    const double d2 = BoxDist2XY(t, x, y), r = R + TOL;
    if (d2 > r * r || BallLiftAbove(R, std::min(d2, R * R), t.zmax - P.z + 2.0 * TOL))
        return;
    if (BallBelow(R, t, x, y, P.z - 2.0 * TOL))
        return;
    const CVector& n = t.n;
    const bool planar = IsInclinedOrFlat(n);
    const CVector q = t.v[0] + n * R;
    const CVector I(x, y, planar ? PlaneHeight(q, n, x, y) : 0.0);
    if (planar && I.z - R < P.z - 2.0 * TOL)
        return;
    // The face contact counts only above the current height less the tolerance (rule B).
    if (planar && I.z - R > P.z - TOL && MayLieInTriangleXY(t, x - n.x * R, y - n.y * R)) {
        const CVector c = I - n * R;
        if (PointInTriangle(t.v[0], t.v[1], t.v[2], c) && AcceptB(P, C, I.z - R, c))
            return;
    }
    for (int i = 0; i < 3; ++i) {
        const CVector& A = t.v[(i + 2) % 3];
        const CVector& B = t.v[i];
        // The vertex lifts the ball to its height at most (rule A wants more than the
        // tolerance above the current height); the root only when it may.
        if (A.z - TOL > P.z) {
            const double d2 = Dist2XY(A, x, y);
            const double need = R - (A.z - TOL - P.z) - SKIP_MARGIN;
            if (d2 < R * R && (need <= 0.0 || R * R - d2 >= need * need))
                AcceptA(P, C, A.z - (R - std::sqrt(R * R - d2)), A);
        }
        // An edge whose every point lies where the ball already stands above the current
        // height cannot take it (rule A) nor its contact (rule B).
        const double top = std::max(A.z, B.z);
        if (top < P.z - 2.0 * TOL)
            continue;
        double scale;
        const double e2 = SegmentDist2XYScaled(A, B, x, y, &scale);
        if (e2 >= R * R * scale || BallLiftAbove(R, e2 / scale, top - P.z + 2.0 * TOL))
            continue;
        // The ball's centre on the axis at R from the edge's line, the higher of the two
        // places (the first met coming down); its foot must lie on the edge.
        const CVector u = B - A;
        const double L2 = u.Dot(u), a = u.x * u.x + u.y * u.y;
        if (a < TOL2)
            continue;
        const CVector w0(x - A.x, y - A.y, -A.z);
        const double wu = w0.Dot(u), rr = (R - NORMAL_TOL) * (R - NORMAL_TOL);
        const double b = w0.z * L2 - wu * u.z;
        const double c = w0.Dot(w0) * L2 - wu * wu - rr * L2;
        const double disc = b * b - a * c;
        if (disc < 0.0)
            continue;
        // The centre sc = (-b + sqrt(disc)) / a must stand more than R plus the tolerance
        // above the current height.
        const double least = a * (P.z + R + TOL - SKIP_MARGIN) + b;
        if (least > 0.0 && disc < least * least)
            continue;
        const double sc = (-b + std::sqrt(disc)) / a;
        const CVector centre(x, y, sc);
        const double tf = (centre - A).Dot(u) / L2, slack = TOL / std::sqrt(L2);
        if (tf < -slack || tf > 1.0 + slack)
            continue;
        AcceptA(P, C, sc - R, A + u * tf);
    }
}

// ---------------------------------------------------------------------------- torus

// The face contact of a ring of centre radius core and section radius rc (a ball for core 0):
// the tip height where the ring's section touches the plane inside the triangle, with the
// touched point's distance from the axis.
bool RingFace(double core, double rc, const Tri& t, double x, double y, double* h, CVector* c,
              double* rho)
{
    const CVector& n = t.n;
    if (!IsInclinedOrFlat(n))
        return false;
    const CVector q = t.v[0] + n * rc;
    const double sx = x - core * t.ux, sy = y - core * t.uy;
    const CVector I(sx, sy, PlaneHeight(q, n, sx, sy));
    *c = I - n * rc;
    if (!PointInTriangle(t.v[0], t.v[1], t.v[2], *c))
        return false;
    *h = I.z - rc;
    *rho = std::sqrt(Dist2XY(*c, x, y));
    return true;
}

void Torus(double R, double rc, const Tri& t, CVector& P, CVector& C)
{
    if (rc < TOL) {
        Flat(R, t, P, C);
        return;
    }
    const double x = P.x, y = P.y, Rf = R - rc;
    auto reachedTop = [&]() { return !(P.z - TOL < t.zmax); };
    bool coreVertex = false;
    for (const CVector& v : t.v) {
        const double d = std::sqrt(Dist2XY(v, x, y));
        bool accepted = false;
        if (d <= Rf) {
            coreVertex = true;
            accepted = AcceptA(P, C, v.z, v);
        } else if (d <= R) {
            const double e = d - Rf;
            accepted = AcceptB(P, C, v.z - (rc - std::sqrt(std::max(rc * rc - e * e, 0.0))), v);
        }
        if (accepted && reachedTop())
            return;
    }
    if (P.z - TOL > t.zmax)
        return;
    const CVector& n = t.n;
    if (std::fabs(n.x - NORMAL_TOL) < TOL && std::fabs(n.y - NORMAL_TOL) < TOL && t.v[0].z - TOL > P.z
        && P.z < t.zmax
        && (coreVertex || PointInTriangle2d(t.v[0], t.v[1], t.v[2], CVector(x, y, 0.0)))) {
        P.z = t.v[0].z;
        C = CVector(x, y, t.v[0].z);
        if (reachedTop())
            return;
    }
    double h, rho;
    CVector c;
    if (RingFace(Rf, rc, t, x, y, &h, &c, &rho) && h <= t.zmax + ZMAX_SLACK)
        AcceptB(P, C, h, c);
    const ProfilePiece ring = Arc(Rf, R, 0.0, Rf, rc);
    for (int i = 0; i < 3; ++i) {
        const CVector& A = t.v[(i + 2) % 3];
        const CVector& B = t.v[i];
        if (EdgeTooShort(A, B))
            continue;
        double tc[2];
        const int kc = CircleCrossings(A, B, x, y, Rf, tc);
        for (int j = 0; j < kc; ++j) {
            const double px = A.x + tc[j] * (B.x - A.x), py = A.y + tc[j] * (B.y - A.y);
            if (EdgeHeightAt(A, B, px, py, &h) && h <= t.zmax + ZMAX_SLACK && AcceptA(P, C, h, CVector(px, py, h))
                && reachedTop())
                return;
        }
        if (std::fabs(A.z - B.z) < TOL) {
            double dist;
            CVector onSeg, onLine;
            DistLineSegment3D(&dist, CVector(x, y, 0.0), CVector(0.0, 0.0, 1.0), A, B, &onSeg, &onLine);
            if (dist > Rf && dist < R) {
                const double e = dist - Rf;
                if (AcceptB(P, C, onSeg.z - (rc - std::sqrt(rc * rc - e * e)), onSeg) && reachedTop())
                    return;
            }
        } else if (EdgeProfileMax(A, B, x, y, ring, &h, &c)) {
            // The ring against an inclined edge: the highest touch along the edge.
            if (AcceptA(P, C, h, c) && reachedTop())
                return;
        }
        const int ko = CircleCrossings(A, B, x, y, R, tc);
        for (int j = 0; j < ko; ++j) {
            const double px = A.x + tc[j] * (B.x - A.x), py = A.y + tc[j] * (B.y - A.y);
            if (EdgeHeightAt(A, B, px, py, &h))
                AcceptA(P, C, h - rc, CVector(px, py, h));
        }
    }
}

// ---------------------------------------------------------------------------- cones

}  // namespace

// The shape of a conical cutter (external: the drop tool keeps one).
struct CFacetCone {
    double A;    // flank angle to the axis, radians
    double tanA;
    double e;    // corner radius
    double D;    // tip diameter
    double r0;
    double L;
    double rs, hs, re;
    double cot;  // 1 / tanA
};

namespace {

typedef CFacetCone Cone;

Cone ConeOf(const CTool& tool)
{
    Cone k;
    double a = tool.end_angle.GetValue();
    if (a > 90.0)
        a = std::fmod(a, 90.0);
    k.A = a * DEG;
    k.tanA = std::tan(k.A);
    k.cot = 1.0 / k.tanA;
    k.e = tool.end_length.GetValue();
    k.D = tool.diameter.GetValue();
    k.r0 = k.D / 2.0;
    k.L = tool.cut_length.GetValue();
    k.rs = k.r0 + k.e * std::cos(k.A);
    k.hs = k.e * (1.0 - std::sin(k.A));
    k.re = k.rs + (k.L - k.hs) * k.tanA;
    return k;
}

bool AngleIsZero(double a) { return a <= TOL; }

// The tip cases stop once the tool is within the tolerance of the facet's top.
bool TipDone(const CVector& P, double zmax)
{
    return P.z > zmax - TOL || std::fabs(P.z - (zmax - TOL)) < TOL;
}

// Pointed apex: the facet's plane under the axis, a vertex on the axis, an edge under it.
// Returns true when the routine must end.
bool Apex(const Tri& t, CVector& P, CVector& C)
{
    const double x = P.x, y = P.y;
    const CVector& n = t.n;
    if (IsInclinedOrFlat(n)) {
        const CVector I(x, y, PlaneHeight(t.v[0], n, x, y));
        if (PointInTriangle(t.v[0], t.v[1], t.v[2], I) && AcceptB(P, C, I.z, I) && TipDone(P, t.zmax))
            return true;
    }
    for (const CVector& v : t.v)
        if (std::fabs(v.x - x) < TOL && std::fabs(v.y - y) < TOL && AcceptB(P, C, v.z, v)
            && TipDone(P, t.zmax))
            return true;
    const CVector axis(x, y, 0.0);
    for (int i = 0; i < 3; ++i) {
        const CVector& A = t.v[(i + 2) % 3];
        const CVector& B = t.v[i];
        // The point under the axis lies no higher than the edge's higher end; an axis outside
        // the edge's box widened by twice the tolerance is farther than it from the edge.
        if (std::max(A.z, B.z) < P.z - TOL - ZMAX_SLACK || EdgeTooShort(A, B)
            || x < std::min(A.x, B.x) - 2.0 * TOL || x > std::max(A.x, B.x) + 2.0 * TOL
            || y < std::min(A.y, B.y) - 2.0 * TOL || y > std::max(A.y, B.y) + 2.0 * TOL
            || IsPointOnSegmentXY(A, B, axis, 1, TOL) == 0)
            continue;
        // The edge's point under the axis (its XY parameter).
        const double dx = B.x - A.x, dy = B.y - A.y;
        const double s = ((x - A.x) * dx + (y - A.y) * dy) / (dx * dx + dy * dy);
        const CVector q = A + (B - A) * std::min(std::max(s, 0.0), 1.0);
        if (AcceptB(P, C, q.z, q) && TipDone(P, t.zmax))
            return true;
    }
    return false;
}

// Rim of radius r at height lift above the tip: the plane at the rim's uphill point, and the
// crossings of the edges with the rim circle (rule A).
bool Rim(double r, double lift, const Tri& t, CVector& P, CVector& C, bool (*done)(const CVector&, double))
{
    // Every rim contact is a point of the facet, no higher than its top, less the lift.
    if (t.zmax - lift < P.z)
        return false;
    const double x = P.x, y = P.y;
    const CVector& n = t.n;
    if (IsInclinedOrFlat(n)) {
        const CVector Q(x - r * t.ux, y - r * t.uy, 0.0);
        if (PointInTriangle2d(t.v[0], t.v[1], t.v[2], Q)) {
            const double h = PlaneHeight(t.v[0], n, Q.x, Q.y);
            if (AcceptA(P, C, h - lift, CVector(Q.x, Q.y, h)) && done(P, t.zmax))
                return true;
        }
    }
    for (int i = 0; i < 3; ++i) {
        const CVector& A = t.v[(i + 2) % 3];
        const CVector& B = t.v[i];
        // A crossing lies on the edge, no higher than its higher end.
        if (EdgeTooShort(A, B) || std::max(A.z, B.z) - lift < P.z)
            continue;
        double tc[2];
        const int k = CircleCrossings(A, B, x, y, r, tc);
        for (int j = 0; j < k; ++j) {
            const double px = A.x + tc[j] * (B.x - A.x), py = A.y + tc[j] * (B.y - A.y);
            double h;
            if (EdgeHeightAt(A, B, px, py, &h) && AcceptA(P, C, h - lift, CVector(px, py, h)) && done(P, t.zmax))
                return true;
        }
    }
    return false;
}

// Whether a straight piece stands more than rise above the tip everywhere along the edge A -> B
// (at least base + (d - rho0) slope at its XY distance d from the axis): the test of the edge's
// distance by squares, without a division or a root, and only where that holds with room to
// spare over the rounding (false is always safe: the edge is then solved).
bool LineStandsAbove(const CVector& A, const CVector& B, double x, double y, const ProfilePiece& g,
                     double rise)
{
    const double need = rise - g.base;
    if (!(g.slope > 0.0) || need < 0.0 || (g.rho1 - g.rho0) * g.slope <= need)
        return false;
    // Above rise where d slope > k.
    const double k = need + g.rho0 * g.slope, k2 = k * k * (1.0 + 1e-9) + 1e-18;
    const double s2 = g.slope * g.slope;
    const double dx = B.x - A.x, dy = B.y - A.y, fx = x - A.x, fy = y - A.y;
    const double dot = fx * dx + fy * dy, l2 = dx * dx + dy * dy;
    if (dot <= 0.0)
        return (fx * fx + fy * fy) * s2 > k2;
    if (dot >= l2) {
        const double gx = x - B.x, gy = y - B.y;
        return (gx * gx + gy * gy) * s2 > k2;
    }
    const double cross = fx * dy - fy * dx;
    return cross * cross * s2 > k2 * l2;
}

// Vertices and edges against one convex piece of the profile (rule B); true to end.
bool PieceContacts(const ProfilePiece& g, bool openStart, const Tri& t, CVector& P, CVector& C,
                   bool (*done)(const CVector&, double))
{
    const double x = P.x, y = P.y;
    // The piece stands at least its base above the tip.
    for (const CVector& v : t.v) {
        if (v.z - g.base <= P.z - TOL)
            continue;
        const double d = std::sqrt(Dist2XY(v, x, y));
        const bool in = (openStart ? d > g.rho0 : d >= g.rho0) && d < g.rho1;
        if (in && AcceptB(P, C, v.z - g.At(d), v) && done(P, t.zmax))
            return true;
    }
    for (int i = 0; i < 3; ++i) {
        const CVector& A = t.v[(i + 2) % 3];
        const CVector& B = t.v[i];
        double h;
        CVector c;
        // Every point of the edge lies at least its distance from the axis, where the piece
        // stands at least g there: below the current height less 0.001, nothing to take.
        const double top = std::max(A.z, B.z), floor = P.z - 2.0 * TOL;
        if (top - g.base < floor || EdgeTooShort(A, B)
            || (g.kind == ProfilePiece::LINE ? LineStandsAbove(A, B, x, y, g, top - floor)
                                             : top - g.At(std::sqrt(SegmentDist2XY(A, B, x, y))) < floor))
            continue;
        if (EdgeProfileMax(A, B, x, y, g, &h, &c) && AcceptB(P, C, h, c) && done(P, t.zmax))
            return true;
    }
    return false;
}

bool FlankDone(const CVector& P, double zmax)
{
    return zmax - TOL < P.z || std::fabs(P.z - (zmax - TOL)) < TOL;
}

void Flank(const Cone& k, const Tri& t, CVector& P, CVector& C)
{
    if (FlankDone(P, t.zmax) || AngleIsZero(k.A))
        return;
    if (Rim(k.re, k.L, t, P, C, FlankDone))
        return;
    PieceContacts(Line(k.rs, k.re, k.hs, 1.0 / k.tanA), true, t, P, C, FlankDone);
}

// A rounded tip: a corner arc of radius e centred at the radius r0 (0: a ball tip), out to
// the radius rs where the flank takes over. Returns true when the routine must end.
bool RoundedTip(const Cone& k, const Tri& t, CVector& P, CVector& C)
{
    const double x = P.x, y = P.y;
    double h, rho;
    CVector c;
    // The facet's plane touched by the arc (on a horizontal facet under the axis: the plane).
    if (RingFace(k.r0, k.e, t, x, y, &h, &c, &rho) && rho <= k.rs + ZMAX_SLACK && h <= t.zmax + ZMAX_SLACK
        && AcceptB(P, C, h, c) && TipDone(P, t.zmax))
        return true;
    if (k.D >= TOL) {
        // Under the flat: the vertices, and the edges where they leave the flat.
        for (const CVector& v : t.v)
            if (Dist2XY(v, x, y) <= k.r0 * k.r0 && AcceptA(P, C, v.z, v) && TipDone(P, t.zmax))
                return true;
        for (int i = 0; i < 3; ++i) {
            const CVector& A = t.v[(i + 2) % 3];
            const CVector& B = t.v[i];
            if (EdgeTooShort(A, B))
                continue;
            double tc[2];
            const int kc = CircleCrossings(A, B, x, y, k.r0, tc);
            for (int j = 0; j < kc; ++j) {
                const double px = A.x + tc[j] * (B.x - A.x), py = A.y + tc[j] * (B.y - A.y);
                if (EdgeHeightAt(A, B, px, py, &h) && AcceptA(P, C, h, CVector(px, py, h)) && TipDone(P, t.zmax))
                    return true;
            }
        }
        // The rim where the arc meets the flank, at its own height above the tip.
        for (int i = 0; i < 3; ++i) {
            const CVector& A = t.v[(i + 2) % 3];
            const CVector& B = t.v[i];
            if (EdgeTooShort(A, B))
                continue;
            double tc[2];
            const int kr = CircleCrossings(A, B, x, y, k.rs, tc);
            for (int j = 0; j < kr; ++j) {
                const double px = A.x + tc[j] * (B.x - A.x), py = A.y + tc[j] * (B.y - A.y);
                if (EdgeHeightAt(A, B, px, py, &h) && AcceptA(P, C, h - k.hs, CVector(px, py, h))
                    && TipDone(P, t.zmax))
                    return true;
            }
        }
    }
    return PieceContacts(Arc(k.r0, k.rs, 0.0, k.r0, k.e), k.D >= TOL, t, P, C, TipDone);
}

// True when no point of the facet can hold a sharp cone (no tip diameter, no corner) at the
// height floor. Within the reach every contact of such a cone is a point p of the facet with
// a tip height of at most f(p) = p.z - |p - axis| / tan A (the apex under the axis, the
// flank, the rim at its own height), and f is concave over the facet's plane: it lies below
// its tangent plane at the centroid c, whose most over the triangle is at a vertex v,
// v.z - (u . (v - axis)) / tan A with u the XY direction from the axis to c. Allowed for:
// the apex's contacts at a vertex or an edge point within the tolerance of the axis (for a
// facet whose box comes within twice the tolerance of it), the face
// contacts on the plane of the stored normal (at most its rise above the facet's plane, at a
// point within half the rise of the triangle), and rounding.
bool SharpConeBelow(const Cone& k, const Tri& t, double x, double y, double floor)
{
    const double ux0 = t.cx - x, uy0 = t.cy - y;
    const double rc = std::sqrt(ux0 * ux0 + uy0 * uy0);
    if (!(rc > 1e-9))
        return false;
    // cot times the unit direction (ux0, uy0) / rc, by one division.
    const double w = k.cot / rc;
    double bound = -std::numeric_limits<double>::infinity();
    for (const CVector& v : t.v)
        bound = std::max(bound, v.z - w * (ux0 * (v.x - x) + uy0 * (v.y - y)));
    // The rounding of those terms stays far below 1e-9 of the largest of them.
    const double scale = std::max({1.0, t.zabs, k.cot * (t.xyabs + std::fabs(x) + std::fabs(y))});
    const double faces = IsInclinedOrFlat(t.n) ? t.rise * (1.0 + t.slope + k.cot) : 0.0;
    // The apex's contacts off its axis need a vertex or an edge within the tolerance of it.
    const double apex = BoxDist2XY(t, x, y) > 4.0 * TOL * TOL ? 0.0 : 2.0 * k.cot * TOL;
    return bound + apex + faces + 1e-9 * scale < floor;
}

bool IsSharpCone(const Cone& k) { return k.D < TOL && k.e < TOL && !AngleIsZero(k.A); }

// boundTested: the caller found SharpConeBelow false for this drop's height already.
void ConeContact(const Cone& k, const Tri& t, CVector& P, CVector& C, bool boundTested = false)
{
    if (!boundTested && IsSharpCone(k) && SharpConeBelow(k, t, P.x, P.y, P.z - 2.0 * TOL))
        return;
    if (!AngleIsZero(k.A)
        && OutOfReach(t, P, std::max(k.re, k.r0), [&k](double d2) {
               const double d = std::sqrt(d2);
               return d <= k.rs ? 0.0 : k.hs + (d - k.rs) / k.tanA;
           }))
        return;
    if (AngleIsZero(k.A)) {
        if (k.e <= TOL)
            Flat(k.r0, t, P, C);
        else if (k.D > TOL)
            Torus(k.r0 + k.e, k.e, t, P, C);
        else
            Ball(k.e, t, P, C);
        return;
    }
    if (k.e < TOL) {
        if (k.D >= TOL) {
            Flat(k.r0, t, P, C);
        } else {
            if (TipDone(P, t.zmax) || Apex(t, P, C))
                return;
        }
    } else {
        if (TipDone(P, t.zmax) || RoundedTip(k, t, P, C))
            return;
    }
    Flank(k, t, P, C);
}

}  // namespace

// The shape of a centre drill (external: the drop tool keeps one).
struct CFacetCentreDrill {
    double a, tana, rp, L, R, hp, hc;
};

namespace {

typedef CFacetCentreDrill CentreDrill;

CentreDrill CentreDrillOf(const CTool& tool)
{
    CentreDrill k;
    k.a = tool.end_angle.GetValue() / 2.0 * DEG;
    k.tana = std::tan(k.a);
    k.rp = tool.end_length.GetValue() / 2.0;
    k.L = tool.cut_length.GetValue();
    k.R = tool.diameter.GetValue() / 2.0;
    k.hp = k.tana > 0.0 ? k.rp / k.tana : 0.0;
    k.hc = k.tana > 0.0 ? (k.R - k.rp) / k.tana : 0.0;
    return k;
}

void CentreDrillContact(const CentreDrill& k, const Tri& t, CVector& P, CVector& C)
{
    if (k.tana <= 0.0) {
        Flat(k.R, t, P, C);
        return;
    }
    if (TipDone(P, t.zmax) || Apex(t, P, C))
        return;
    if (Rim(k.rp, k.hp, t, P, C, TipDone) || Rim(k.R, k.hc + k.L, t, P, C, TipDone))
        return;
    if (PieceContacts(Line(0.0, k.rp, 0.0, 1.0 / k.tana), false, t, P, C, TipDone))
        return;
    PieceContacts(Line(k.rp, k.R, k.L, 1.0 / k.tana), true, t, P, C, TipDone);
}

}  // namespace

void Facet_Contact_Flat(const CTool& tool, const CFacetGroup& store, const CFacet& facet, CVector& P, CVector& C)
{
    Tri t;
    if (Facet_Triangle(store, facet, t))
        Flat(tool.GetDiameter() / 2.0, t, P, C);
}

void Facet_Contact_Ball(const CTool& tool, const CFacetGroup& store, const CFacet& facet, CVector& P, CVector& C)
{
    Tri t;
    if (Facet_Triangle(store, facet, t))
        Ball(tool.GetDiameter() / 2.0, t, P, C);
}

void Facet_Contact_Torus(const CTool& tool, const CFacetGroup& store, const CFacet& facet, CVector& P,
                         CVector& C)
{
    Tri t;
    if (Facet_Triangle(store, facet, t))
        Torus(tool.GetDiameter() / 2.0, tool.end_length.GetValue(), t, P, C);
}

void Facet_Contact_Cone(const CTool& tool, const CFacetGroup& store, const CFacet& facet, CVector& P, CVector& C)
{
    Tri t;
    if (Facet_Triangle(store, facet, t))
        ConeContact(ConeOf(tool), t, P, C);
}

void Facet_Contact_Cone_Flank(const CTool& tool, const CFacetGroup& store, const CFacet& facet, CVector& P,
                              CVector& C)
{
    Tri t;
    if (Facet_Triangle(store, facet, t))
        Flank(ConeOf(tool), t, P, C);
}

void Facet_Contact_Centre_Drill(const CTool& tool, const CFacetGroup& store, const CFacet& facet, CVector& P,
                                CVector& C)
{
    Tri t;
    if (Facet_Triangle(store, facet, t))
        CentreDrillContact(CentreDrillOf(tool), t, P, C);
}

struct CFacetDropTool::Shape {
    FacetContactRoutine routine;
    double R, rc;
    Cone cone;
    CentreDrill drill;
};

CFacetDropTool::CFacetDropTool(const CTool& tool) : m_Shape(std::make_unique<Shape>())
{
    Shape& s = *m_Shape;
    s.routine = Facet_Contact_For_Tool(tool);
    s.R = tool.GetDiameter() / 2.0;
    s.rc = tool.end_length.GetValue();
    s.cone = ConeOf(tool);
    s.drill = CentreDrillOf(tool);
}

CFacetDropTool::~CFacetDropTool() = default;

bool CFacetDropTool::IsValid() const { return m_Shape->routine != nullptr; }

bool CFacetDropTool::IsSharpCone() const
{
    return m_Shape->routine == Facet_Contact_Cone && ::IsSharpCone(m_Shape->cone);
}

bool CFacetDropTool::SharpConeContact(const CFacetTriangle& t, CVector& P, CVector& C) const
{
    const Cone& k = m_Shape->cone;
    if (SharpConeBelow(k, t, P.x, P.y, P.z - 2.0 * TOL))
        return false;
    ConeContact(k, t, P, C, true);
    return true;
}

void CFacetDropTool::Contact(const CFacetTriangle& t, CVector& P, CVector& C) const
{
    const Shape& s = *m_Shape;
    if (s.routine == Facet_Contact_Ball)
        Ball(s.R, t, P, C);
    else if (s.routine == Facet_Contact_Flat)
        Flat(s.R, t, P, C);
    else if (s.routine == Facet_Contact_Cone)
        ConeContact(s.cone, t, P, C);
    else if (s.routine == Facet_Contact_Torus)
        Torus(s.R, s.rc, t, P, C);
    else if (s.routine == Facet_Contact_Centre_Drill)
        CentreDrillContact(s.drill, t, P, C);
}

FacetContactRoutine Facet_Contact_For_Tool(const CTool& tool)
{
    if (tool.Family == TOOL_FAMILY_MILL) {
        switch (tool.type) {
        case 2: return Facet_Contact_Ball;
        case 3: return Facet_Contact_Torus;
        case 4: return Facet_Contact_Cone;
        default: return tool.type < 2 ? Facet_Contact_Flat : nullptr;
        }
    }
    if (tool.Family == TOOL_FAMILY_DRILL) {
        if (tool.type == 0)
            return Facet_Contact_Centre_Drill;
        if (tool.type == 2)
            return Facet_Contact_Cone;
        return Facet_Contact_Flat;
    }
    return nullptr;
}

double Facet_Contact_Reach(const CTool& tool)
{
    const FacetContactRoutine f = Facet_Contact_For_Tool(tool);
    if (f == Facet_Contact_Cone) {
        const Cone k = ConeOf(tool);
        if (AngleIsZero(k.A))
            return k.e <= TOL ? k.r0 : (k.D > TOL ? k.r0 + k.e : k.e);
        return std::max(k.re, k.r0);
    }
    if (f == Facet_Contact_Centre_Drill)
        return std::max(tool.diameter.GetValue(), tool.end_length.GetValue()) / 2.0;
    return tool.GetDiameter() / 2.0;
}

bool Facet_Profile_Height(const CTool& tool, double rho, double* height)
{
    const FacetContactRoutine f = Facet_Contact_For_Tool(tool);
    if (!f || rho < 0.0)
        return false;
    auto arc = [](double rho, double centre, double r) {
        const double d = rho - centre;
        return d <= 0.0 ? 0.0 : r - std::sqrt(std::max(r * r - d * d, 0.0));
    };
    const double R = tool.GetDiameter() / 2.0;
    if (f == Facet_Contact_Flat || f == Facet_Contact_Ball || f == Facet_Contact_Torus) {
        if (rho > R)
            return false;
        if (f == Facet_Contact_Flat)
            *height = 0.0;
        else if (f == Facet_Contact_Ball)
            *height = arc(rho, 0.0, R);
        else {
            const double rc = tool.end_length.GetValue();
            *height = rc < TOL ? 0.0 : arc(rho, R - rc, rc);
        }
        return true;
    }
    if (f == Facet_Contact_Cone) {
        const Cone k = ConeOf(tool);
        if (rho > Facet_Contact_Reach(tool))
            return false;
        if (AngleIsZero(k.A)) {
            *height = k.e <= TOL ? 0.0 : (k.D > TOL ? arc(rho, k.r0, k.e) : arc(rho, 0.0, k.e));
            return true;
        }
        if (rho <= k.r0)
            *height = 0.0;
        else if (rho <= k.rs)
            *height = arc(rho, k.r0, k.e);
        else
            *height = k.hs + (rho - k.rs) / k.tanA;
        return true;
    }
    const CentreDrill k = CentreDrillOf(tool);
    if (rho > k.R || k.tana <= 0.0)
        return false;
    *height = rho <= k.rp ? rho / k.tana : k.L + (rho - k.rp) / k.tana;
    return true;
}
