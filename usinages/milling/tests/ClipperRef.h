// The independent polygon offset library as a reference for the offset tests and the
// offset benchmark: chains of segments and arcs discretised into its integer paths, and the
// area enclosed by its round-joined offset.
#pragma once

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>

#include "geometry/Arc_type.h"
#include "geometry/GrElemTree.h"

namespace clipper_ref {

constexpr double SCALE = 1e6;  // millimetres to library units

inline ClipperLib::IntPoint ToInt(const CVector& p)
{
    return ClipperLib::IntPoint(static_cast<ClipperLib::cInt>(std::llround(p.x * SCALE)),
                                static_cast<ClipperLib::cInt>(std::llround(p.y * SCALE)));
}

// The steps along an element whose chords stay within tolerance of it: 1 but for an arc.
inline int ChordSteps(CGeometrie* e, double tolerance)
{
    if (e->GetType() != 3)
        return 1;
    CArc_type* arc = static_cast<CArc_type*>(e);
    const double r = std::fabs(arc->GetRadius());
    const double step = 2.0 * std::acos(std::max(-1.0, 1.0 - tolerance / r));
    return std::max(1, static_cast<int>(std::ceil(arc->GetSweepAngle() / step)));
}

// The points of a closed chain: every element's start, and along an arc further points at
// steps whose chord stays within tolerance of the arc.
inline ClipperLib::Path ChainPath(const CGraphicElemList& chain, double tolerance)
{
    ClipperLib::Path path;
    for (POSITION pos = chain.GetHeadPosition(); pos;) {
        CGeometrie* e = dynamic_cast<CGeometrie*>(chain.GetNext(pos));
        if (!e)
            continue;
        const int steps = ChordSteps(e, tolerance);
        for (int i = 0; i < steps; ++i) {
            CVector p(0, 0, 0);
            e->GetPointAt(static_cast<double>(i) / steps, &p);
            path.push_back(ToInt(p));
        }
    }
    return path;
}

// The library's offset of closed paths (round-joined unless told otherwise), outwards for
// distance > 0.
inline ClipperLib::Paths Offset(const ClipperLib::Paths& paths, double distance,
                                double arcTolerance,
                                ClipperLib::JoinType join = ClipperLib::jtRound,
                                double miterLimit = 2.0)
{
    ClipperLib::ClipperOffset offset(miterLimit, arcTolerance * SCALE);
    offset.AddPaths(paths, join, ClipperLib::etClosedPolygon);
    ClipperLib::Paths result;
    offset.Execute(result, distance * SCALE);
    return result;
}

inline ClipperLib::Paths Offset(const ClipperLib::Path& path, double distance,
                                double arcTolerance,
                                ClipperLib::JoinType join = ClipperLib::jtRound,
                                double miterLimit = 2.0)
{
    return Offset(ClipperLib::Paths{path}, distance, arcTolerance, join, miterLimit);
}

// Enclosed area of the paths in square millimetres (holes count negative).
inline double Area(const ClipperLib::Paths& paths)
{
    double area = 0.0;
    for (const ClipperLib::Path& p : paths)
        area += ClipperLib::Area(p);
    return area / (SCALE * SCALE);
}

}  // namespace clipper_ref
