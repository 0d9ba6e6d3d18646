#include "sketch.h"

SketchModel* SK = nullptr;

const SketchKindKeyword SketchEntityKinds[8] = {
    {ENTITY_POINT, "POINT", 1, 0, 0},      {ENTITY_LINE, "LINE", 0, 1, 0},
    {ENTITY_SEGMENT, "SEGMENT", 2, 0, 0},  {ENTITY_CIRCLE, "CIRCLE", 1, 0, 1},
    {ENTITY_ARC, "ARC", 3, 0, 0},          {ENTITY_SPLINE, "SPLINE", 4, 0, 0},
    {ENTITY_TEXT, "TEXT", 2, 0, 0},        {ENTITY_GEOMETRY, "GEOMETRY", 2, 0, 0},
};

const SketchKindKeyword SketchConstraintKinds[20] = {
    {CONSTRAINT_PT_PT_DISTANCE, "PT_PT_DISTANCE", 0, 0, 0},
    {CONSTRAINT_POINTS_COINCIDENT, "POINTS_COINCIDENT", 0, 0, 0},
    {CONSTRAINT_PT_LINE_DISTANCE, "PT_LINE_DISTANCE", 0, 0, 0},
    {CONSTRAINT_LINE_LINE_DISTANCE, "LINE_LINE_DISTANCE", 0, 0, 0},
    {CONSTRAINT_POINT_ON_LINE, "POINT_ON_LINE", 0, 0, 0},
    {CONSTRAINT_RADIUS, "RADIUS", 0, 0, 0},
    {CONSTRAINT_LINE_LINE_ANGLE, "LINE_LINE_ANGLE", 0, 0, 0},
    {CONSTRAINT_AT_MIDPOINT, "AT_MIDPOINT", 0, 0, 0},
    {CONSTRAINT_EQUAL_LENGTH, "EQUAL_LENGTH", 0, 0, 0},
    {CONSTRAINT_EQUAL_RADIUS, "EQUAL_RADIUS", 0, 0, 0},
    {CONSTRAINT_ON_CIRCLE, "ON_CIRCLE", 0, 0, 0},
    {CONSTRAINT_PARALLEL, "PARALLEL", 0, 0, 0},
    {CONSTRAINT_PERPENDICULAR, "PERPENDICULAR", 0, 0, 0},
    {CONSTRAINT_SYMMETRIC, "SYMMETRIC", 0, 0, 0},
    {CONSTRAINT_HORIZONTAL, "HORIZONTAL", 0, 0, 0},
    {CONSTRAINT_VERTICAL, "VERTICAL", 0, 0, 0},
    {CONSTRAINT_FORCE_PARAM, "FORCE_PARAM", 0, 0, 0},
    {CONSTRAINT_FORCE_ANGLE, "FORCE_ANGLE", 0, 0, 0},
    {CONSTRAINT_SCALE_MM, "SCALE_MM", 0, 0, 0},
    {CONSTRAINT_SCALE_INCH, "SCALE_INCH", 0, 0, 0},
};

const SketchKindKeyword* FindEntityKind(int kind)
{
    for (const SketchKindKeyword& k : SketchEntityKinds)
        if (k.kind == kind)
            return &k;
    return nullptr;
}

const SketchKindKeyword* FindConstraintKind(int kind)
{
    for (const SketchKindKeyword& k : SketchConstraintKinds)
        if (k.kind == kind)
            return &k;
    return nullptr;
}
