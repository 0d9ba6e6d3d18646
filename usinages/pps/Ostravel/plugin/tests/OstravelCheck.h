// The check of a played NC file against the input points of its document and the holes its
// drilling cycles drill.
#pragma once

#include "DialectReader.h"
#include "PpsProgram.h"

#include <cmath>
#include <string>
#include <vector>

// A hole of a drilling cycle: its position, the level the tool comes to above it and the
// depth of its PECK.
struct PeckHole {
    double x, y, top, bottom;
};

inline bool Same(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || std::fabs(a - b) < 0.0015;
}

// Checks the played program against the input: every end point reached in order, each one
// only through axis steps towards it (nothing added), rapids at rate 0, cuts at their feed's
// rate, arcs with their radius and direction; every PECK right after the move to a hole, at its
// depth.
inline std::vector<std::string> Check(const DialectProgram& p, const std::vector<ProgramPoint>& expected,
                                      const std::vector<PeckHole>& holes)
{
    std::vector<std::string> errors = p.errors;
    size_t k = 0;
    double px = NAN, py = NAN, pz = NAN;
    for (const ProgramPoint& e : expected) {
        if (Same(e.x, px) && Same(e.y, py) && Same(e.z, pz))
            continue;  // a repeated end point writes nothing
        bool reached = false;
        while (k < p.points.size() && !reached) {
            const DialectPoint& d = p.points[k++];
            const std::string at = "line " + std::to_string(d.line) + ": ";
            // A step: every axis at its old or its new value.
            if (!(Same(d.x, px) || Same(d.x, e.x)) || !(Same(d.y, py) || Same(d.y, e.y)) ||
                !(Same(d.z, pz) || Same(d.z, e.z))) {
                errors.push_back(at + "a move that the input does not have");
                return errors;
            }
            if (e.rapid && d.kind != DialectPoint::Rapid)
                errors.push_back(at + "a rapid written as a cut");
            if (!e.rapid && d.kind == DialectPoint::Rapid)
                errors.push_back(at + "a cut written as a rapid");
            if (!e.rapid && d.rate != RateOf(p, e.feed))
                errors.push_back(at + "a cut at the wrong rate");
            if (e.arc != (d.kind == DialectPoint::Arc))
                errors.push_back(at + "an arc written otherwise, or the reverse");
            if (e.arc && (std::fabs(d.radius - e.radius) > 0.0015 || d.radMode != (e.direction < 0 ? 3 : 0)))
                errors.push_back(at + "an arc of the wrong radius or direction");
            reached = Same(d.x, e.x) && Same(d.y, e.y) && Same(d.z, e.z);
        }
        if (!reached) {
            errors.push_back("the point (" + std::to_string(e.x) + ", " + std::to_string(e.y) + ", " +
                             std::to_string(e.z) + ") is never reached");
            return errors;
        }
        px = e.x;
        py = e.y;
        pz = e.z;
    }
    if (k != p.points.size())
        errors.push_back("moves after the last input point");
    for (const DialectPeck& c : p.pecks) {
        const DialectPoint* d = c.afterPoint >= 0 ? &p.points[static_cast<size_t>(c.afterPoint)] : nullptr;
        bool found = false;
        for (const PeckHole& h : holes)
            if (d && Same(d->x, h.x) && Same(d->y, h.y) && Same(d->z, h.top) && Same(c.depth, h.bottom))
                found = true;
        if (!found)
            errors.push_back("a PECK that does not follow the move to its hole");
    }
    return errors;
}
