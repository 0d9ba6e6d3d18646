/*
 * Splits arc records in two ways and tests points against them. For equal pieces, the count from
 * Pps_ArcPieceCount goes to Pps_ArcPieces, and both measure the arc through Pps_ArcSweep. For
 * quadrant cuts, Pps_PointOnArc decides which of the four points divide a piece. Angles are in
 * radians, and a negative Radius means that the arc runs clockwise. The records passed in are left
 * unchanged; the pieces are copies.
 */
#include "PpsArcs.h"

#include "geometry/Predicates.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 6.283185307179586;

} // namespace

bool Pps_ArcIsFullCircle(const PP_Mivo_ELEMENT_INFOS& e)
{
    const double sweep = std::fabs(e.Arc.Sweep);
    // Separates a whole turn from a tiny arc, whose ends nearly meet as well. Written as a
    // negation, the test also turns away a NaN sweep.
    if (!(sweep > kPi))
        return false;
    const double dx = e.End_X - e.Start_X, dy = e.End_Y - e.Start_Y;
    // The tolerance grows with the radius: at radius 99 the ends may lie up to 0.0001 apart.
    return std::sqrt(dx * dx + dy * dy) < 1e-6 * (1 + std::fabs(e.Arc.Radius));
}

double Pps_ArcSweep(const PP_Mivo_ELEMENT_INFOS& e)
{
    return Pps_ArcIsFullCircle(e) ? 2 * kPi : std::fabs(e.Arc.Sweep);
}

int Pps_ArcPieceCount(const PP_Mivo_ELEMENT_INFOS& e, double maxSweep)
{
    const double sweep = Pps_ArcSweep(e);
    // A maximum that is zero, negative or NaN means no cutting. The 1e-9 here and in the ceil
    // absorbs rounding, so a whole turn with a maximum of a half turn gives 2 pieces, not 3.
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
    // The start angle is worked out from the start point; the record's own Start_Angle is not
    // used.
    const double start = std::atan2(e.Start_Y - a.Center_Y, e.Start_X - a.Center_X);
    const double sweep = Pps_ArcSweep(e);
    double x = e.Start_X, y = e.Start_Y, z = e.Start_Z, angle = start;
    for (int i = 1; i <= count; ++i) {
        PP_Mivo_ELEMENT_INFOS p = e;
        // The point list is dropped, since each copied piece would otherwise refer to the same
        // arrays as the source record.
        p.Point_Count = 0;
        p.X = p.Y = p.Z = nullptr;
        p.Start_X = x, p.Start_Y = y, p.Start_Z = z;
        p.Arc.Start_Angle = angle;
        // Each angle is computed from the start, not from the previous piece, so rounding does not
        // build up. A half turn from 0 in two pieces gives pi/2 and pi, or -pi/2 and -pi with a
        // negative radius.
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

int Pps_PointOnArc(const PP_Mivo_ELEMENT_INFOS& a, double x, double y, double z)
{
    if (Dist3D(x, y, z, a.Start_X, a.Start_Y, a.Start_Z) < 0.001 || Dist3D(x, y, z, a.End_X, a.End_Y, a.End_Z) < 0.001)
        return 0;
    // A negative radius swaps the two angles, so the comparison below can measure
    // counter-clockwise from b to f in both cases.
    const double b = a.Arc.Radius < 0 ? a.Arc.End_Angle : a.Arc.Start_Angle;
    const double f = a.Arc.Radius < 0 ? a.Arc.Start_Angle : a.Arc.End_Angle;
    double t = 0;
    const double dx = x - a.Arc.Center_X, dy = y - a.Arc.Center_Y;
    if (std::hypot(dx, dy) >= 0.0005) {
        t = std::atan2(dy, dx);
        if (t < 0)
            t += kTwoPi;
    }
    // fmod keeps the sign of its argument, so a negative remainder gets a turn added. This carries
    // arcs across angle 0: from 270 to 90 degrees, a point at 0 lies 90 past the start, less than
    // the 180 of the arc.
    auto mod = [](double v) {
        v = std::fmod(v, kTwoPi);
        return v < 0 ? v + kTwoPi : v;
    };
    return mod(t - b) < mod(f - b) + 0.0001 ? 1 : 0;
}

std::vector<PP_Mivo_ELEMENT_INFOS> Pps_ArcQuadrantPieces(const PP_Mivo_ELEMENT_INFOS& a)
{
    const double R = std::fabs(a.Arc.Radius);
    const double qx[4] = {a.Arc.Center_X + R, a.Arc.Center_X, a.Arc.Center_X - R, a.Arc.Center_X};
    const double qy[4] = {a.Arc.Center_Y, a.Arc.Center_Y + R, a.Arc.Center_Y, a.Arc.Center_Y - R};
    std::vector<PP_Mivo_ELEMENT_INFOS> pieces = {a};
    for (int k = 0; k < 4; ++k) {
        // Each quadrant point is tried against the pieces cut so far, not against the whole arc,
        // so a cut always divides the piece that holds the point.
        for (size_t i = 0; i < pieces.size(); ++i) {
            if (!Pps_PointOnArc(pieces[i], qx[k], qy[k], a.Arc.Center_Z))
                continue;
            PP_Mivo_ELEMENT_INFOS first = pieces[i], second = pieces[i];
            first.End_X = second.Start_X = qx[k];
            first.End_Y = second.Start_Y = qy[k];
            first.End_Z = second.Start_Z = a.Arc.Center_Z;
            const double boundary = k * M_PI / 2;
            if (a.Arc.Radius < 0) {
                first.Arc.Start_Angle = boundary;
                second.Arc.End_Angle = boundary;
            } else {
                first.Arc.End_Angle = boundary;
                second.Arc.Start_Angle = boundary;
            }
            // The second half goes directly behind the first, which keeps the pieces in path
            // order; the extra step of i then passes over it, as it starts on this very point.
            pieces[i] = first;
            pieces.insert(pieces.begin() + static_cast<long>(i) + 1, second);
            ++i;
        }
    }
    return pieces;
}
