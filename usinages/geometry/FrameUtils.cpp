#include "geometry/FrameUtils.h"

#include "geometry/Vector.h"

#include <cmath>
#include <cstring>
#include <utility>

double AngleInRange(double low, double value, double high, double period)
{
    // A value that whole periods cannot bring into range (infinite, or with an unusable period)
    // comes back as it is instead of looping for ever.
    if (!std::isfinite(value) || !std::isfinite(low) || !std::isfinite(high) || !(period > 0.0)
        || !std::isfinite(period))
        return value;
    const double hi = high + GEOM_TOL_RANGE;
    const double lo = low - GEOM_TOL_RANGE;
    // Far values are first reduced exactly by fmod, so the loops below take a few steps.
    const double far = 1e6 * period;
    if (value - hi > far || lo - value > far)
        value = low + std::fmod(value - low, period);
    while (value > hi)
        value -= period;
    while (value < lo)
        value += period;
    return value;
}

void SwapPoint3d(CVector& a, CVector& b)
{
    std::swap(a, b);
}

void SwapInts(int& a, int& b)
{
    std::swap(a, b);
}

void SwapValues(double& a, double& b)
{
    std::swap(a, b);
}

bool StringsDiffer(const char* a, const char* b)
{
    return std::strcmp(a ? a : "", b ? b : "") != 0;
}
