#include "Quillo/sketch.h"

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

#include "Quillo/trace.h"

int SketchFindParam(hParam id)
{
    if (!SK)
        return -1;
    int& slot = SK->paramCache[id % PARAM_CACHE_SLOTS];
    if (slot >= 0 && slot < SK->params && SK->param[slot].id == id)
        return slot;
    for (int i = 0; i < SK->params; ++i)
        if (SK->param[i].id == id) {
            slot = i;
            return i;
        }
    return -1;
}

double SketchGetParam(hParam id)
{
    int i = SketchFindParam(id);
    if (i < 0) {
        DebugTrace("param=%08x", id);
        SketchFatalError("sketch", 138);
    }
    return SK->param[i].v;
}

void SketchSetParam(hParam id, double v)
{
    int i = SketchFindParam(id);
    if (i >= 0)
        SK->param[i].v = v;
}

void SketchGetPoint(hPoint p, double* x, double* y)
{
    *x = SketchGetParam(PointX(p));
    *y = SketchGetParam(PointY(p));
}

void SketchSetPoint(hPoint p, double x, double y)
{
    SketchSetParam(PointX(p), x);
    SketchSetParam(PointY(p), y);
}
