// Angle helpers beside the vector code: wrapping into a range by whole periods, the angle in
// (-pi, pi], and the radius of an ellipse at a parameter angle (the sketcher's constraint
// drawing and its arc construction use them).
#pragma once

#include "geometry/FrameUtils.h"

// x moved by whole periods (period > 0) until it is at most hi + 5e-7, then at least
// lo - 5e-7: the core's AngleInRange under the sketcher's name.
inline double WrapToRange(double lo, double x, double hi, double period) { return AngleInRange(lo, x, hi, period); }
// a in (-pi, pi]: 2pi added while below pi, then subtracted while above pi.
double NormalizeAngle(double a);
// Distance from the centre of the ellipse of half-axes a and b to its point at parameter x.
double EllipseRadius(double a, double b, double x);
