// 3D points and directions, tolerances and the scalar helpers of the geometry.
#pragma once

#include <cmath>

class CMatrix44;

// Tolerances and fixed values of the geometry (millimetres, radians).
constexpr double GEOM_TOL = 0.0005;             // general coordinate tolerance
constexpr double GEOM_TOL2 = 2.5e-7;            // GEOM_TOL squared, for squared distances
constexpr double GEOM_TOL_LOWHALF = 1e-12;      // lower-half threshold of CVector::AngleXY; 3-point circle determinant
constexpr double GEOM_TOL_RANGE = 5e-7;         // AngleInRange ends; parallel and vertical tests
constexpr double GEOM_TOL_DIR = 1e-6;           // margins of IsDirBetween
constexpr double GEOM_TOL_ANGLE_IN = 1e-8;      // interior margin of IsAngleBetween
constexpr double GEOM_TOL_INVERT = 1e-18;       // smallest squared row length CMatrix44::Invert accepts
constexpr double GEOM_TOL_SINE = 5e-6;          // smallest sine of a non-degenerate point triple
constexpr double GEOM_TOL_LINES_DET = 1e-20;    // smallest determinant of two non-parallel lines
constexpr double GEOM_TOL_MINIBALL = 1e-32;     // relative rejection bound of the smallest-ball basis
constexpr double GEOM_UNSET = 999999999999.0;   // unset coordinate, no distance found, not hit
constexpr double GEOM_COS45 = 0.70710678118655; // AngleTo switches from acos to asin beyond it
constexpr double GEOM_MM_PER_INCH = 25.4;
constexpr double GEOM_PI = 3.141592653589793;
constexpr double GEOM_2PI = 2.0 * GEOM_PI;
constexpr double GEOM_PI_2 = GEOM_PI / 2.0;

// Point or direction. The default constructor leaves the coordinates unset.
class CVector
{
public:
    double x;
    double y;
    double z;

    CVector() = default;
    CVector(double ax, double ay, double az) : x(ax), y(ay), z(az) {}

    void Set(double ax, double ay, double az) { x = ax; y = ay; z = az; }

    CVector operator+(const CVector& v) const { return CVector(x + v.x, y + v.y, z + v.z); }
    CVector operator-(const CVector& v) const { return CVector(x - v.x, y - v.y, z - v.z); }
    CVector operator*(double s) const { return CVector(x * s, y * s, z * s); }
    CVector operator/(double s) const { return CVector(x / s, y / s, z / s); }

    void MulComponents(const CVector& v) { x *= v.x; y *= v.y; z *= v.z; }
    double Dot(const CVector& v) const { return x * v.x + y * v.y + z * v.z; }
    CVector Cross(const CVector& v) const
    {
        return CVector(y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x);
    }

    double Length() const { return std::sqrt(x * x + y * y + z * z); }
    double LengthXY() const { return std::sqrt(x * x + y * y); }
    double Dist2(const CVector& p) const
    {
        const double dx = x - p.x, dy = y - p.y, dz = z - p.z;
        return dx * dx + dy * dy + dz * dz;
    }
    double Dist2XY(const CVector& p) const
    {
        const double dx = x - p.x, dy = y - p.y;
        return dx * dx + dy * dy;
    }
    double Dist(const CVector& p) const { return std::sqrt(Dist2(p)); }
    double DistXY(const CVector& p) const { return std::sqrt(Dist2XY(p)); }

    // Squared distance strictly below t2.
    bool IsNear(const CVector& p, double t2) const { return Dist2(p) < t2; }
    bool IsNearXY(const CVector& p, double t2) const { return Dist2XY(p) < t2; }
    // Distance strictly below GEOM_TOL.
    bool IsEqual(const CVector& p) const { return Dist(p) < GEOM_TOL; }
    // Strictly left of the directed XY line a -> b.
    bool IsLeftOf(const CVector& a, const CVector& b) const
    {
        return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x) > 0.0;
    }

    void Normalize();
    void NormalizeXY();
    void SetLength(double len);
    void SetLengthXY(double len);
    void RotateXY(double c, double s)
    {
        const double nx = x * c - y * s;
        y = x * s + y * c;
        x = nx;
    }
    // (x, y, z) becomes (z, x, y).
    void RotateAxes() { const double t = z; z = y; y = x; x = t; }
    // (x, y, z) becomes (y, z, x).
    void RotateAxesInv() { const double t = x; x = y; y = z; z = t; }

    void Transform(const CMatrix44& m);
    void TransformDir(const CMatrix44& m);

    // Unsigned angle in [0, pi] between this and v.
    double AngleTo(const CVector& v) const;
    // Direction angle of the XY projection, in (0, 2pi]; 0 for a length below GEOM_TOL.
    double AngleXY() const;
};

// The direction of v with length 1; a zero vector stays zero.
inline CVector UnitVector(CVector v)
{
    v.Normalize();
    return v;
}

void CrossProduct(CVector& out, const CVector& a, const CVector& b);
void TransformPoint(const CVector& p, const CMatrix44& m, CVector& out);
void TransformDir(const CVector& v, const CMatrix44& m, CVector& out);
// Converts between inches and millimetres when the two flags differ.
void ConvertPointUnits(CVector& p, bool toMm, bool isMm);

// Weighted spline pole: Cartesian x, y, z (not multiplied by the weight) and the weight w.
class C4dVector
{
public:
    double x;
    double y;
    double z;
    double w;

    C4dVector() = default;
    C4dVector(double ax, double ay, double az, double aw) : x(ax), y(ay), z(az), w(aw) {}

    void Set(double ax, double ay, double az, double aw) { x = ax; y = ay; z = az; w = aw; }
    void Set(const CVector& p, double aw) { x = p.x; y = p.y; z = p.z; w = aw; }
};

// Scalar helpers.
inline double Sqrt(double x) { return std::sqrt(x); }
inline bool IsEqual(double a, double b) { return std::fabs(a - b) < GEOM_TOL; }
inline bool IsEqualTol(double a, double b, double t) { return std::fabs(a - b) < t; }
inline double DegToRad(double x) { return x * GEOM_PI / 180.0; }
inline double RadToDeg(double x) { return x * 180.0 / GEOM_PI; }
inline double MmToInch(double x) { return x / GEOM_MM_PER_INCH; }
inline double InchToMm(double x) { return x * GEOM_MM_PER_INCH; }
// A length from one unit to the other (0 millimetres, 1 inches); unchanged for equal units.
inline double ConvertUnits(int fromUnit, int toUnit, double length)
{
    if (fromUnit == toUnit)
        return length;
    return fromUnit == 1 ? InchToMm(length) : MmToInch(length);
}
// -1, 1 or 0 (for 0, -0 and NaN).
inline double Sign(double x) { return x < 0.0 ? -1.0 : (x > 0.0 ? 1.0 : 0.0); }
inline int IsEven(int n) { return (n % 2 == 0) ? 1 : 0; }
int CountBits(int n);
// x rounded to n decimals, halves away from zero.
double RoundTo(double x, int n);
double PowInt(double x, int n);
// Remainder of a by |b| in [0, |b|); 0 when |b| < GEOM_TOL.
double ModPositive(double a, double b);
// Direction angle from (x1, y1) to (x2, y2), in [0, 2pi); 0 for points closer than GEOM_TOL.
double AngleXY2P(double x1, double y1, double x2, double y2);
// Whether direction q lies in the counter-clockwise sweep from p to r; flag set rejects the bounds.
bool IsDirBetween(const CVector& p, const CVector& q, const CVector& r, int flag);
// Whether the angle x (degrees) lies between a and b, without wrap-around.
bool IsAngleBetween(double a, double x, double b);
// pi/2 for parallel directions, 0 for perpendicular ones.
double LineAngleComplement(const CVector& u, const CVector& v);
