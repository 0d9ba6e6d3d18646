// Angle helpers beside the vector code: wrapping into a range by whole periods, the angle in
// (-pi, pi], and the radius of an ellipse at a parameter angle (the sketcher's constraint
// drawing and its arc construction use them).
#pragma once

#include <cmath>

#include "geometry/FrameUtils.h"
#include "geometry/Vector.h"

// x moved by whole periods (period > 0) until it is at most hi + 5e-7, then at least
// lo - 5e-7: the core's AngleInRange under the sketcher's name.
inline double WrapToRange(double lo, double x, double hi, double period) { return AngleInRange(lo, x, hi, period); }
// a in (-pi, pi]: 2pi added while below pi, then subtracted while above pi. (Inline: the
// sketcher's windows use it without the geometry library.)
inline double NormalizeAngle(double a)
{
    if (!std::isfinite(a))
        return a;
    if (std::fabs(a) > 1e6)
        a = std::fmod(a, GEOM_2PI);
    while (a < GEOM_PI)
        a += GEOM_2PI;
    while (a > GEOM_PI)
        a -= GEOM_2PI;
    return a;
}
// Distance from the centre of the ellipse of half-axes a and b to its point at parameter x.
inline double EllipseRadius(double a, double b, double x)
{
    const double u = a * std::cos(x), v = b * std::sin(x);
    return std::sqrt(u * u + v * v);
}
