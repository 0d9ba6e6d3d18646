// A dimensioned slot for the tests and the window test's fixture: two horizontal segments and
// two arcs joined end to end, 40 mm between the arc centres, radius 10 mm, the left centre on
// the origin; fully constrained.
#pragma once

#include "Quillo/constraint.h"
#include "Quillo/sketch.h"

#include <cstring>

// Adds a closed slot outline and its constraints to the current sketch, and returns the ids of its
// four entities so that a caller can address their points with PointKey. The entities come first,
// then their rough positions, then the constraints, which refer to those ids. Nothing here runs
// the solver, so the points stay off their final places until the caller solves.
struct SlotIds {
    hEntity top, right, bottom, left;
};

inline SlotIds BuildSlotSketch(double lengthMm = 40, double radiusMm = 10)
{
    // Model lengths are in micrometres: by default L is 40000 and R is 10000.
    const double L = lengthMm * 1000, R = radiusMm * 1000;
    SlotIds s{};
    auto point = [](hEntity e, int k, double x, double y) { SketchSetPoint(PointKey(e, k), x, y); };
    s.top = SketchNewEntity(ENTITY_SEGMENT);
    s.right = SketchNewEntity(ENTITY_ARC);
    s.bottom = SketchNewEntity(ENTITY_SEGMENT);
    s.left = SketchNewEntity(ENTITY_ARC);
    // Slightly off, so that the solve has something to do.
    point(s.top, 0, 300, R + 200);
    point(s.top, 1, L - 100, R - 300);
    // The same position as the end of top, (39900, 9700) by default: joined ends start out
    // coincident, so the solve begins from a closed outline.
    point(s.right, 0, L - 100, R - 300);
    point(s.right, 1, L + 200, -R + 100);
    point(s.right, 2, L + 400, 100);
    point(s.bottom, 0, L + 200, -R + 100);
    point(s.bottom, 1, -200, -R - 200);
    point(s.left, 0, -200, -R - 200);
    point(s.left, 1, 300, R + 200);
    point(s.left, 2, 150, -100);
    auto add = [](int kind, auto fill) {
        SketchConstraint c{};
        InitConstraint(&c);
        c.kind = kind;
        c.layer = 1;
        // Runs after the defaults and the common fields, so fill has the last word on each field.
        fill(c);
        SketchAddConstraint(&c);
    };
    auto coincident = [&](hPoint a, hPoint b) {
        add(CONSTRAINT_POINTS_COINCIDENT, [&](SketchConstraint& c) {
            c.pointA = a;
            c.pointB = b;
        });
    };
    coincident(PointKey(s.top, 1), PointKey(s.right, 0));
    coincident(PointKey(s.right, 1), PointKey(s.bottom, 0));
    coincident(PointKey(s.bottom, 1), PointKey(s.left, 0));
    coincident(PointKey(s.left, 1), PointKey(s.top, 0));
    coincident(PointKey(s.left, 2), PointKey(REFERENCE_ENTITY, 0));
    auto pair = [&](int kind, hPoint a, hPoint b) {
        add(kind, [&](SketchConstraint& c) {
            c.pointA = a;
            c.pointB = b;
        });
    };
    pair(CONSTRAINT_HORIZONTAL, PointKey(s.top, 0), PointKey(s.top, 1));
    pair(CONSTRAINT_HORIZONTAL, PointKey(s.bottom, 0), PointKey(s.bottom, 1));
    pair(CONSTRAINT_VERTICAL, PointKey(s.right, 0), PointKey(s.right, 1));
    pair(CONSTRAINT_VERTICAL, PointKey(s.left, 0), PointKey(s.left, 1));
    pair(CONSTRAINT_VERTICAL, PointKey(s.right, 2), PointKey(s.top, 1));
    pair(CONSTRAINT_VERTICAL, PointKey(s.left, 2), PointKey(s.top, 0));
    add(CONSTRAINT_PT_PT_DISTANCE, [&](SketchConstraint& c) {
        c.pointA = PointKey(s.top, 0);
        c.pointB = PointKey(s.top, 1);
        c.value = L;
        c.labelX = 0;
        c.labelY = R * 0.9;
    });
    // Only the right arc needs a radius, as the horizontal segments carry its height over to the
    // left one. The value is the diameter: 20000 for 10 mm.
    add(CONSTRAINT_RADIUS, [&](SketchConstraint& c) {
        c.entityA = s.right;
        c.value = 2 * R;
        c.labelX = R * 1.6;
        c.labelY = -R * 1.6;
    });
    return s;
}
