/*
 * Changes vectors in place (scaling to a length, applying a matrix) and measures angles, with
 * rounding, power and remainder helpers beside them. TransformPoint and TransformDir outside the
 * class copy the input to the output argument, then call the method of CVector on it. IsDirBetween
 * and LineAngleComplement build on AngleXY and AngleTo. Angles are in radians, except in
 * IsAngleBetween, which takes degrees.
 */
#include "geometry/Vector.h"

#include "geometry/AngleRange.h"
#include "geometry/GeomBuild.h"

#include "geometry/Matrix44.h"
#include "geometry/FrameUtils.h"

#include <algorithm>
#include <cmath>

void CVector::Normalize()
{
    // A zero vector stays zero; AngleTo and UnitVector pass through here without a check of their
    // own.
    const double len = Length();
    if (len > 0.0) {
        x /= len;
        y /= len;
        z /= len;
    }
}

void CVector::NormalizeXY()
{
    const double len = std::sqrt(x * x + y * y);
    if (len != 0.0) {
        const double f = 1.0 / len;
        x *= f;
        y *= f;
        // z is scaled by the XY length too, so the slope is kept: (3, 4, 10) becomes (0.6, 0.8,
        // 2). SetLengthXY leaves z alone.
        z *= f;
    }
}

void CVector::SetLength(double len)
{
    const double cur = Length();
    if (cur > 0.0) {
        // A negative len reverses the direction.
        const double f = len / cur;
        x *= f;
        y *= f;
        z *= f;
    }
}

void CVector::SetLengthXY(double len)
{
    const double cur = std::sqrt(x * x + y * y);
    if (cur > 0.0) {
        const double f = len / cur;
        x *= f;
        y *= f;
    }
}

void CVector::Transform(const CMatrix44& mat)
{
    const double* m = mat.m;
    // Row vector times matrix, with the translation in m[12] to m[14]. The results wait in locals
    // because each sum reads the old x, y and z.
    const double nx = x * m[0] + y * m[4] + z * m[8] + m[12];
    const double ny = x * m[1] + y * m[5] + z * m[9] + m[13];
    const double nz = x * m[2] + y * m[6] + z * m[10] + m[14];
    x = nx;
    y = ny;
    z = nz;
}

void CVector::TransformDir(const CMatrix44& mat)
{
    const double* m = mat.m;
    const double nx = x * m[0] + y * m[4] + z * m[8];
    const double ny = x * m[1] + y * m[5] + z * m[9];
    const double nz = x * m[2] + y * m[6] + z * m[10];
    x = nx;
    y = ny;
    z = nz;
}

double CVector::AngleTo(const CVector& v) const
{
    CVector u = *this;
    CVector w = v;
    u.Normalize();
    w.Normalize();
    const double c = u.Dot(w);
    // A zero vector gives c = 0 and so the answer pi/2.
    if (c > -GEOM_COS45 && c < GEOM_COS45)
        return std::acos(c);
    // Near 0 and pi the arc sine of the cross product is the more accurate one.
    const double s = std::min(1.0, u.Cross(w).Length());
    // The arc sine alone yields at most pi/2, so the sign of c picks the side: for 170 degrees it
    // gives 10, and 180 - 10 is returned. The min above keeps rounding from pushing s past 1,
    // where asin is NaN.
    return c >= 0.0 ? std::asin(s) : GEOM_PI - std::asin(s);
}

double CVector::AngleXY() const
{
    const double len = std::hypot(x, y);
    if (len < GEOM_TOL)
        return 0.0;
    const double t = std::acos(std::clamp(x / len, -1.0, 1.0));
    // The arc cosine covers only the upper half. Direction (1, 0) has t = 0 and y below the
    // threshold, so it answers 2pi; in the sketcher build it answers 0.
    return y < (IsSketcherGeomBuild() ? 0.0 : GEOM_TOL_LOWHALF) ? GEOM_2PI - t : t;
}

void CrossProduct(CVector& out, const CVector& a, const CVector& b)
{
    out = a.Cross(b);
}

void TransformPoint(const CVector& p, const CMatrix44& m, CVector& out)
{
    out = p;
    out.Transform(m);
}

void TransformDir(const CVector& v, const CMatrix44& m, CVector& out)
{
    out = v;
    out.TransformDir(m);
}

void ConvertPointUnits(CVector& p, bool toMm, bool isMm)
{
    if (toMm == isMm)
        return;
    if (toMm) {
        p.x *= GEOM_MM_PER_INCH;
        p.y *= GEOM_MM_PER_INCH;
        p.z *= GEOM_MM_PER_INCH;
    } else {
        p.x /= GEOM_MM_PER_INCH;
        p.y /= GEOM_MM_PER_INCH;
        p.z /= GEOM_MM_PER_INCH;
    }
}

int CountBits(int n)
{
    unsigned int u = static_cast<unsigned int>(n);
    int count = 0;
    while (u != 0) {
        // Clears the lowest set bit, so the loop runs once per set bit: 12 (1100) becomes 8, then
        // 0, count 2.
        u &= u - 1;
        ++count;
    }
    return count;
}

double RoundTo(double x, int n)
{
    const double f = std::pow(10.0, n);
    // Negative values mirror the positive case: -2.5 to 0 decimals is ceil(-3.0) = -3, where the
    // floor formula would give -2.
    if (x < 0.0)
        return std::ceil(x * f - 0.5) / f;
    return std::floor(x * f + 0.5) / f;
}

double PowInt(double x, int n)
{
    // Widened before negating, since the smallest int has no positive int counterpart.
    unsigned long long e = n < 0 ? 0ULL - static_cast<unsigned long long>(static_cast<long long>(n))
                                 : static_cast<unsigned long long>(n);
    double result = 1.0;
    double base = x;
    while (e != 0) {
        // Squares base once per bit of e: for n = 5 (101) the result takes x, then x^4.
        if (e & 1ULL)
            result *= base;
        base *= base;
        e >>= 1;
    }
    return n < 0 ? 1.0 / result : result;
}

double ModPositive(double a, double b)
{
    const double ab = std::fabs(b);
    if (ab < GEOM_TOL)
        return 0.0;
    // The quotient is truncated toward zero; std::trunc keeps quotients beyond 32 bits defined.
    const double k = std::trunc(a / b);
    const double r = a - b * k;
    // The truncated remainder has the sign of a: for a = -7 and b = 3, k is -2 and r is -1, so 2
    // is returned.
    return r < 0.0 ? r + ab : r;
}

double AngleXY2P(double x1, double y1, double x2, double y2)
{
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    const double len = std::hypot(dx, dy);
    if (len < GEOM_TOL)
        return 0.0;
    // atan2 rather than acos(dx / len): the same angle, without losing half the digits
    // near 0 and pi.
    const double t = std::atan2(dy, dx);
    return t < 0.0 ? t + GEOM_2PI : t;
}

bool IsDirBetween(const CVector& p, const CVector& q, const CVector& r, int flag)
{
    double a = p.AngleXY();
    double b = r.AngleXY();
    const double x = q.AngleXY();
    bool swapped = false;
    // When r has the smaller angle, the sweep passes the zero direction, and the ordered interval
    // is its complement. From 270 to 90 degrees, a q at 180 falls inside the interval and is
    // rejected.
    if (b < a) {
        std::swap(a, b);
        swapped = true;
    }
    if (a + GEOM_TOL_DIR < x && x < b - GEOM_TOL_DIR)
        return !swapped;
    // Reached inside the widened interval only when q is within the margin of a bound.
    if (a - GEOM_TOL_DIR < x && x < b + GEOM_TOL_DIR)
        return flag == 0;
    return swapped;
}

bool IsAngleBetween(double a, double x, double b)
{
    const double na = AngleInRange(-180.0, a, 180.0, 360.0);
    if (na <= a)
        a = na;
    const double nb = AngleInRange(-180.0, b, 180.0, 360.0);
    if (nb < b)
        b = nb;
    if (std::fabs(a - x) < GEOM_TOL || std::fabs(b - x) < GEOM_TOL)
        return true;
    return a - GEOM_TOL_ANGLE_IN < x && x < b + GEOM_TOL_ANGLE_IN;
}

double LineAngleComplement(const CVector& u, const CVector& v)
{
    const double f = AngleInRange(-GEOM_PI_2, u.AngleTo(v), GEOM_PI_2, GEOM_PI);
    // The absolute value gives angles of 0.2 and -0.2 the same result.
    return GEOM_PI_2 - std::fabs(f);
}
