/*
 * Holds one process-wide origin, zero until first set; each set replaces all three coordinates
 * together.
 */
#include "geometry/GlobalOrigin.h"

namespace {
double g_origin[3] = {0.0, 0.0, 0.0};
}  // namespace

void SetGlobalOrigin(double x, double y, double z)
{
    g_origin[0] = x;
    g_origin[1] = y;
    g_origin[2] = z;
}

void GetGlobalOrigin(double& x, double& y, double& z)
{
    x = g_origin[0];
    y = g_origin[1];
    z = g_origin[2];
}
