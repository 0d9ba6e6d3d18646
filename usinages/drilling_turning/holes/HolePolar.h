// The polar form of radial hole positions: (radius, angle in degrees, z).
#pragma once

#include "geometry/Vector.h"

// (radius, angle in [0, 360), z); the angle is 0 within 0.0005 of the axis.
CVector CartesianToPolar(const CVector& p);
CVector PolarToCartesian(const CVector& p);
