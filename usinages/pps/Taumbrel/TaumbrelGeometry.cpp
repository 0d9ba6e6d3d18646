/*
 * Turns coordinates and decimal counts into the choices the motion blocks need, without writing
 * output or keeping state between calls. An arc is first sorted into skipped, circle or chord
 * points; for a circle in absolute positioning the centre is then fitted to the rounded ends, and
 * a failed fit sends the caller back to chord points. A helix uses the swept angle alone. The sign
 * of the radius carries the turning sense throughout.
 */
#include "TaumbrelGeometry.h"

#include "geometry/Matrix44.h"
#include "geometry/Predicates.h"
#include "geometry/Vector.h"

#include <cmath>

namespace {

constexpr double kTol = 0.0005;
constexpr double kCentreBound = 999999999.999;
constexpr double kQuarter = 1.5707963267948966;

CVector Rotated(const CVector& v, const CVector& axis, double angle)
{
    CVector n = axis;
    n.Normalize();
    CMatrix44 m;
    m.SetRotationAxis(n.x, n.y, n.z, angle);
    CVector out;
    TransformDir(v, m, out);
    return out;
}

} // namespace

ArcOutput ArcAdmitAsCircle(const TaumbrelArc& a, double curX, double curY, double curZ, int dX, int dY, int dZ,
                           double rMaxRadius, double rMinRadius, bool wholeTurn)
{
    // One unit of each word's last decimal (less a hair for the rounding of the differences).
    const double ux = std::pow(10.0, -dX) - 1e-9, uy = std::pow(10.0, -dY) - 1e-9, uz = std::pow(10.0, -dZ) - 1e-9;
    // All three axes must round to the current point. With three decimals, an end 0.0004 away from
    // 10 still rounds to 10.000 and is skipped, while 10.001 is a move.
    if (!wholeTurn && std::fabs(RoundTo(a.ex, dX) - RoundTo(curX, dX)) < ux && std::fabs(RoundTo(a.ey, dY) - RoundTo(curY, dY)) < uy &&
        std::fabs(RoundTo(a.ez, dZ) - RoundTo(curZ, dZ)) < uz)
        return ArcOutput::Skip;
    if (IsEqual(a.r, 0))
        return ArcOutput::Skip;
    const double radius = std::fabs(a.r);
    // Start, end and centre must share one height, and the radius must lie within both limits,
    // ends included.
    if (IsEqual(a.sz, a.ez) && IsEqual(a.sz, a.cz) && radius <= rMaxRadius && radius >= rMinRadius &&
        a.cx <= kCentreBound && a.cy <= kCentreBound)
        return ArcOutput::Circle;
    return ArcOutput::Segments;
}

const char* ArcDirectionWord(double value)
{
    return value >= 0 ? "DR+" : "DR-";
}

bool CorrectArcCentre(double curX, double curY, const TaumbrelArc& a, int dX, int dY, double* cx, double* cy)
{
    // The fit works one decimal finer than the words; just the resulting centre is rounded to dX
    // and dY.
    const CVector p0(RoundTo(curX, dX + 1), RoundTo(curY, dY + 1), 0);
    const CVector pc(RoundTo(a.cx, dX + 1), RoundTo(a.cy, dY + 1), 0);
    const CVector p1(RoundTo(a.ex, dX + 1), RoundTo(a.ey, dY + 1), 0);
    const double r0 = (p0 - pc).Length(), r1 = (p1 - pc).Length();
    // The ends already lie on one circle: start (10,0), end (0,10) and centre (0,0) give 10 twice,
    // so the given centre is kept, rounded.
    if (IsEqual(RoundTo(r0, 4), RoundTo(r1, 4))) {
        *cx = RoundTo(a.cx, dX);
        *cy = RoundTo(a.cy, dY);
        return true;
    }
    const CVector d = p1 - p0;
    const CVector m = p0 + d * 0.5;
    CVector v;
    // Each branch builds v, the way from the centre to a third point on the arc. Here the chord's
    // midpoint is far enough from the centre to give the direction; a sweep beyond a half turn
    // takes the opposite side.
    if (m.Dist(pc) > 0.5 * std::fabs(a.r)) {
        const CVector n = (p0 - pc).Cross(p1 - pc);
        v = m - pc;
        v.SetLength(n.z > 0 ? a.r : -a.r);
    } else if (SinAngle3P(p0, pc, p1) < 1e-6) {
        CVector lifted = p0 - pc;
        // A start on the centre gives no rotation axis: no circle.
        if (IsEqual(lifted.x, 0) && IsEqual(lifted.y, 0))
            return false;
        // With start, centre and end in line the plain cross product vanishes, so the start is
        // lifted out of the plane to obtain a usable axis.
        lifted.z += 10;
        const CVector w = d.Cross(lifted);
        const CVector axis = (p0 - pc).Cross(w);
        if (axis.Length() < 1e-12)
            return false;
        v = Rotated(d, axis, kQuarter);
        v.SetLength(-a.r);
    } else {
        const CVector n = (p0 - pc).Cross(p1 - pc);
        const double angle = Sign(n.z > 0 ? -a.r : a.r) * kQuarter;
        v = Rotated(d, n, angle);
        v.SetLength(std::fabs(a.r));
    }
    const CVector q = pc + v;
    const double qx = RoundTo(q.x, dX + 1), qy = RoundTo(q.y, dY + 1);
    // Collinear points have no circle through them.
    const double det = (qx - p0.x) * (p1.y - p0.y) - (qy - p0.y) * (p1.x - p0.x);
    if (std::fabs(det) < 1e-12)
        return false;
    double nx = 0, ny = 0, nr = 0;
    Circle3P(p0.x, p0.y, qx, qy, p1.x, p1.y, &nx, &ny, &nr);
    *cx = RoundTo(nx, dX);
    *cy = RoundTo(ny, dY);
    return true;
}

double HelixSweepAngle(double r, double cx, double cy, double sx, double sy, double ex, double ey, bool fullTurn)
{
    const double twoPi = 6.283185307179586;
    double angle = 0;
    // Start (10,0), end (0,10), centre (0,0) and r 10 give c = 0, s = 1 and a quarter turn; r -10
    // gives the other 4.712.
    if (std::fabs(r) >= kTol) {
        const double ux = sx - cx, uy = sy - cy, vx = ex - cx, vy = ey - cy;
        const double c = (ux * vx + uy * vy) / (r * r);
        const double s = (ux * vy - uy * vx) / (r * r);
        // Handled apart because s / c would divide by almost zero.
        if (std::fabs(c) < kTol) {
            angle = s > 0 ? kQuarter : 4.71238898038469;
        } else {
            // atan covers a half turn only: an end opposite the start (c = -1) needs pi added, and
            // a small negative angle becomes its complement to a whole turn.
            angle = std::atan(s / c);
            if (c < 0)
                angle += 3.141592653589793;
            else if (angle < 0)
                angle += twoPi;
        }
    }
    if (fullTurn && angle < 1e-9)
        return twoPi;
    return r < 0 ? twoPi - angle : angle;
}
