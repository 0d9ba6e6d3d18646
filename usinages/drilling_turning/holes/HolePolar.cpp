/*
 * Converts hole positions both ways between Cartesian and polar form, angles in degrees, z passing
 * through unchanged.
 */
#include "drilling_turning/holes/HolePolar.h"

#include <cmath>

CVector CartesianToPolar(const CVector& p)
{
    return CVector(std::sqrt(p.x * p.x + p.y * p.y), RadToDeg(AngleXY2P(0.0, 0.0, p.x, p.y)), p.z);
}

CVector PolarToCartesian(const CVector& p)
{
    const double a = DegToRad(p.y);
    return CVector(p.x * std::cos(a), p.x * std::sin(a), p.z);
}
