#include "PpsArcs.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

} // namespace

bool Pps_ArcIsFullCircle(const PP_Mivo_ELEMENT_INFOS& e)
{
    const double sweep = std::fabs(e.Arc.Sweep);
    if (!(sweep > kPi))
        return false;
    const double dx = e.End_X - e.Start_X, dy = e.End_Y - e.Start_Y;
    return std::sqrt(dx * dx + dy * dy) < 1e-6 * (1 + std::fabs(e.Arc.Radius));
}

double Pps_ArcSweep(const PP_Mivo_ELEMENT_INFOS& e)
{
    return Pps_ArcIsFullCircle(e) ? 2 * kPi : std::fabs(e.Arc.Sweep);
}

int Pps_ArcPieceCount(const PP_Mivo_ELEMENT_INFOS& e, double maxSweep)
{
    const double sweep = Pps_ArcSweep(e);
    if (!(maxSweep > 0) || sweep <= maxSweep + 1e-9)
        return 1;
    return static_cast<int>(std::ceil(sweep / maxSweep - 1e-9));
}

std::vector<PP_Mivo_ELEMENT_INFOS> Pps_ArcPieces(const PP_Mivo_ELEMENT_INFOS& e, int count)
{
    std::vector<PP_Mivo_ELEMENT_INFOS> pieces;
    if (count < 1)
        count = 1;
    const PP_Mivo_ARC_AREA& a = e.Arc;
    const double radius = std::fabs(a.Radius);
    const double sense = a.Radius < 0 ? -1.0 : 1.0;
    const double start = std::atan2(e.Start_Y - a.Center_Y, e.Start_X - a.Center_X);
    const double sweep = Pps_ArcSweep(e);
    double x = e.Start_X, y = e.Start_Y, z = e.Start_Z, angle = start;
    for (int i = 1; i <= count; ++i) {
        PP_Mivo_ELEMENT_INFOS p = e;
        p.Point_Count = 0;
        p.X = p.Y = p.Z = nullptr;
        p.Start_X = x, p.Start_Y = y, p.Start_Z = z;
        p.Arc.Start_Angle = angle;
        angle = start + sense * sweep * i / count;
        if (i == count) {
            x = e.End_X, y = e.End_Y, z = e.End_Z;
        } else {
            x = a.Center_X + radius * std::cos(angle);
            y = a.Center_Y + radius * std::sin(angle);
            z = e.Start_Z + (e.End_Z - e.Start_Z) * i / count;
        }
        p.End_X = x, p.End_Y = y, p.End_Z = z;
        p.Arc.End_Angle = angle;
        p.Arc.Sweep = (a.Sweep < 0 ? -sweep : sweep) / count;
        p.Length = e.Length / count;
        pieces.push_back(p);
    }
    return pieces;
}
