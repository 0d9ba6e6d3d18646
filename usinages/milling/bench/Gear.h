// The gear outline of the milling benchmarks.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/Arc_type.h"
#include "geometry/GrElemTree.h"
#include "geometry/Segment_type.h"

// A gear of module 1 and 20 degrees pressure angle. Each tooth is a root arc, nine segments
// along the involute of one flank, the tip arc and nine segments down the other flank: 20
// elements a tooth, counter-clockwise.
constexpr int TEETH = 100;
constexpr int FLANK_SEGMENTS = 9;

inline CVector Polar(double r, double a)
{
    return CVector(r * std::cos(a), r * std::sin(a), 0.0);
}

// Polar angle of the involute of the base circle at radius r (0 at the base circle).
inline double InvoluteAngle(double rb, double r)
{
    const double t = std::sqrt(std::max(0.0, r * r / (rb * rb) - 1.0));
    return t - std::atan(t);
}

inline void BuildGear(CGrElemTree& gear, int teeth)
{
    const double module = 1.0, pitch = module * teeth / 2.0;
    const double rb = pitch * std::cos(20.0 * M_PI / 180.0);
    const double ra = pitch + module, rr = pitch - 1.25 * module;
    const double step = 2.0 * M_PI / teeth;
    // Half the tooth's angular thickness at the pitch circle is a quarter step; the flank
    // through the pitch point is the involute turned to it.
    const double half = step / 4.0 + InvoluteAngle(rb, pitch);
    for (int k = 0; k < teeth; ++k) {
        const double c = k * step;
        auto flank = [&](double r, int side) { return Polar(r, c + side * (half - InvoluteAngle(rb, r))); };
        std::vector<CVector> up, down;
        for (int i = 0; i <= FLANK_SEGMENTS; ++i) {
            const double r = rr + (ra - rr) * i / FLANK_SEGMENTS;
            up.push_back(flank(r, -1));
            down.push_back(flank(ra - (ra - rr) * i / FLANK_SEGMENTS, 1));
        }
        // Root arc from the previous tooth's last flank point to this tooth's first.
        const CVector prevEnd = Polar(rr, c - step + half - InvoluteAngle(rb, rr));
        gear.AddTail(new CArc_type(prevEnd, up.front(), 1, CVector(0, 0, 0)));
        for (int i = 0; i < FLANK_SEGMENTS; ++i)
            gear.AddTail(new CSegment_type(up[i], up[i + 1]));
        gear.AddTail(new CArc_type(up.back(), down.front(), 1, CVector(0, 0, 0)));
        for (int i = 0; i < FLANK_SEGMENTS; ++i)
            gear.AddTail(new CSegment_type(down[i], down[i + 1]));
    }
}

