/*
 * Turns hole coordinates from one form to another by way of a cartesian point, and formats single
 * values for display. Angles are in degrees in the stored values and become radians just for the
 * trigonometry. The radial flag matters when one side is the cartesian form, whose values then
 * stand for radius, angle and z.
 */
#include "drilling_turning/holes_dialog/HoleForms.h"

#include <cmath>

#include "drilling_turning/holes/HolePolar.h"
#include "tools/Tool.h"

namespace {

double AngleDeg(double x, double y)
{
    return RadToDeg(AngleXY2P(0.0, 0.0, x, y));
}

} // namespace

CVector Hole_ToCartesian(const CVector& v, int form, bool radial)
{
    if (form == HOLE_FORM_POLAR) {
        const double a = DegToRad(v.x);
        return CVector(v.y * std::cos(a), v.y * std::sin(a), v.z);
    }
    if (form == HOLE_FORM_SPHERICAL) {
        const double a = DegToRad(v.x), e = DegToRad(v.y);
        return CVector(v.z * std::cos(a) * std::cos(e), v.z * std::sin(a) * std::cos(e), v.z * std::sin(e));
    }
    return radial ? PolarToCartesian(v) : v;
}

CVector Hole_FromCartesian(const CVector& p, int form, bool radial)
{
    const double xy = std::sqrt(p.x * p.x + p.y * p.y);
    if (form == HOLE_FORM_POLAR)
        return CVector(AngleDeg(p.x, p.y), xy, p.z);
    if (form == HOLE_FORM_SPHERICAL) {
        const double r = std::sqrt(xy * xy + p.z * p.z);
        // Close to the Z axis p.z / xy would divide by almost nothing and the azimuth is
        // undefined, so it is set to 0 and the elevation to a pole: (0, 0, -5) gives (0, -90, 5).
        if (xy < 0.0005)
            return CVector(0.0, p.z > 0 ? 90.0 : p.z < 0 ? -90.0 : 0.0, r);
        return CVector(AngleDeg(p.x, p.y), RadToDeg(std::atan(p.z / xy)), r);
    }
    return radial ? CartesianToPolar(p) : p;
}

CVector Hole_ConvertForm(const CVector& values, int fromForm, int toForm, bool radial)
{
    if (fromForm == toForm)
        return values;
    const CVector p = Hole_ToCartesian(values, fromForm, radial);
    // The azimuth comes from the source row because the point may have lost it: (30, 90, 10) lies
    // on the Z axis, and an angle computed from x and y there would be meaningless.
    if (fromForm == HOLE_FORM_SPHERICAL && toForm == HOLE_FORM_POLAR)
        return CVector(values.x, std::sqrt(p.x * p.x + p.y * p.y), p.z);
    return Hole_FromCartesian(p, toForm, radial);
}

CString Hole_FormatValue(double value)
{
    CString t;
    t.Format(Tool_GetCoordFormat().GetString(), value);
    t.Trim();
    return t;
}
