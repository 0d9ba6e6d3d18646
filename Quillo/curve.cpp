/*
 * Turns sketch entities into parametric pieces x(t), y(t) for t from 0 to 1, then cuts those into
 * straight drawing segments. RebuildCurves drives the work: it empties the segment table, has
 * every entity append its pieces to the sketch's curve table, and flattens each piece in turn. A
 * piece remembers its slice of the segment table, so the slices hold only until the next rebuild.
 * Text and imported drawings are placed through one global transform, which has to be set for the
 * entity before its outline is produced. Full tables drop further entries silently.
 */
#include "Quillo/curve.h"

#include <cmath>
#include <cstring>

#include "Quillo/trace.h"
#include "Quillo/ttf.h"
#include "Quillo/view.h"

// Shared by text and imported drawings, and overwritten by the next entity of either kind, so it
// is valid only while that one entity is being built.
ImportTransform importTransform = {0, 0, 0, 0, 0, 0};

namespace {

constexpr int kPieceLimit = MAX_CURVES - 1;
constexpr int kSegmentLimit = MAX_EDGES - 1;
int g_BadKind = 0;

double DefaultTolerance() { return ToModelLength(25) / 100.0; }

}  // namespace

// The zeros matter: a coefficient left unset drops its term from EvalPiece, so a builder fills in
// just the terms its shape needs.
void ClearPiece(CurvePiece* piece)
{
    std::memset(piece, 0, sizeof *piece);
}

void AddPiece(CurvePiece* piece)
{
    if (SK->curveCount >= kPieceLimit)
        return;
    // If the owner isn't found, the piece keeps the layer and construction flag the caller gave
    // it, which are zero after ClearPiece.
    if (const SketchEntity* e = SketchEntityById(piece->entity)) {
        piece->layer = e->layer;
        piece->construction = e->construction;
    }
    SK->curves[SK->curveCount++] = *piece;
}

// Expands the Bezier form into powers of t. Control values 0, 1, 2, 3 give a = 0, b = 0, c = 3, d
// = 0, which is x = 3t.
void CubicPiece(hEntity entity, double x0, double x1, double x2, double x3, double y0, double y1, double y2, double y3)
{
    CurvePiece p;
    ClearPiece(&p);
    p.entity = entity;
    p.kind = ENTITY_SPLINE;
    p.ax = -x0 + 3 * x1 - 3 * x2 + x3;
    p.bx = 3 * x0 - 6 * x1 + 3 * x2;
    p.cx = 3 * x1 - 3 * x0;
    p.dx = x0;
    p.ay = -y0 + 3 * y1 - 3 * y2 + y3;
    p.by = 3 * y0 - 6 * y1 + 3 * y2;
    p.cy = 3 * y1 - 3 * y0;
    p.dy = y0;
    AddPiece(&p);
}

// The v axis runs from point 0 to point 1, and the u axis is that vector turned a quarter turn
// clockwise (y up) at the same length. With points (0, 0) and (0, 10), v = 1 lands on (0, 10) and
// u = 1 on (10, 0).
void SetImportTransform(const SketchEntity& e)
{
    double x0, y0, x1, y1;
    SketchGetPoint(PointKey(e.id, 0), &x0, &y0);
    SketchGetPoint(PointKey(e.id, 1), &x1, &y1);
    importTransform.tx = x0;
    importTransform.ty = y0;
    importTransform.m1 = x1 - x0;
    importTransform.m2 = y1 - y0;
    importTransform.m3 = y1 - y0;
    importTransform.m4 = -(x1 - x0);
}

void ApplyImportTransform(double u, double v, double* x, double* y)
{
    const ImportTransform& m = importTransform;
    *x = m.m3 * u + m.m1 * v + m.tx;
    *y = m.m4 * u + m.m2 * v + m.ty;
}

namespace {

// 1024 font units span the distance from point 0 to point 1, so (0, 1024) falls on point 1.
void FontPoint(double fx, double fy, double* x, double* y)
{
    ApplyImportTransform(fx / 1024.0, fy / 1024.0, x, y);
}

}  // namespace

void LinePiece(hEntity entity, double x0, double y0, double x1, double y1)
{
    double px, py, qx, qy;
    FontPoint(x0, y0, &px, &py);
    FontPoint(x1, y1, &qx, &qy);
    CurvePiece p;
    ClearPiece(&p);
    p.entity = entity;
    p.kind = ENTITY_TEXT;
    p.cx = qx - px;
    p.dx = px;
    p.cy = qy - py;
    p.dy = py;
    AddPiece(&p);
}

// The cubic terms stay zero, so Subdivide doesn't apply its step cap for cubics to these pieces.
void QuadPiece(hEntity entity, double x0, double y0, double x1, double y1, double x2, double y2)
{
    double p0x, p0y, p1x, p1y, p2x, p2y;
    FontPoint(x0, y0, &p0x, &p0y);
    FontPoint(x1, y1, &p1x, &p1y);
    FontPoint(x2, y2, &p2x, &p2y);
    CurvePiece p;
    ClearPiece(&p);
    p.entity = entity;
    p.kind = ENTITY_TEXT;
    p.bx = p0x - 2 * p1x + p2x;
    p.cx = 2 * p1x - 2 * p0x;
    p.dx = p0x;
    p.by = p0y - 2 * p1y + p2y;
    p.cy = 2 * p1y - 2 * p0y;
    p.dy = p0y;
    AddPiece(&p);
}

// A cubic in t plus a cosine whose amplitude changes linearly with t. Sines are had by shifting
// the phase, so segments, splines, circles and arcs share this one form.
void EvalPiece(const CurvePiece& p, double t, double* x, double* y)
{
    *x = ((p.ax * t + p.bx) * t + p.cx) * t + p.dx + (p.ampX + p.ampSlopeX * t) * std::cos(p.omega * t + p.phaseX);
    *y = ((p.ay * t + p.by) * t + p.cy) * t + p.dy + (p.ampY + p.ampSlopeY * t) * std::cos(p.omega * t + p.phaseY);
}

void AddDrawSegment(hEntity entity, int kind, hLayer layer, int construction, double x0, double y0, double x1, double y1)
{
    if (SK->edgeCount >= kSegmentLimit)
        return;
    SketchEdge& s = SK->edges[SK->edgeCount++];
    s.entity = entity;
    s.kind = static_cast<uint8_t>(kind);
    s.layer = layer;
    s.construction = construction;
    s.x0 = x0;
    s.y0 = y0;
    s.x1 = x1;
    s.y1 = y1;
}

namespace {

// The adaptive subdivision from t0 to the end: emit(x0, y0, x1, y1) for every accepted chord;
// false when it gave up (more than 200 chords or 1000 passes).
template <class Emit>
bool Subdivide(const CurvePiece& p, double from, double to, double tolerance, Emit emit)
{
    // An S-shaped cubic can pass through the middle of its own chord, and the midpoint test alone
    // would take it for a straight line. Steps of at most 0.1 prevent that.
    const bool cubic = p.ax != 0 || p.ay != 0;
    double t0 = from, t1 = to;
    int chords = 0, passes = 0;
    // The 0.001 margin absorbs rounding from repeated steps, so no tiny last chord is emitted.
    while (t0 < to - 0.001) {
        if (cubic && t1 - t0 > 0.1)
            t1 = std::fmin(t0 + 0.1, to);
        double x0, y0, x1, y1, xm, ym;
        EvalPiece(p, t0, &x0, &y0);
        EvalPiece(p, t1, &x1, &y1);
        EvalPiece(p, (t0 + t1) / 2, &xm, &ym);
        // Measures how far the curve's midpoint lies from the chord's. An accepted chord makes the
        // next try reach for the whole remainder; a rejected one halves the step.
        if (std::hypot(xm - (x0 + x1) / 2, ym - (y0 + y1) / 2) < tolerance) {
            emit(x0, y0, x1, y1);
            ++chords;
            t0 = t1;
            t1 = to;
        } else {
            t1 = (t0 + t1) / 2;
        }
        // Rejected tries count as passes, so the loop also ends when the deviation is NaN and no
        // chord is ever accepted. Chords already emitted stay emitted, and the caller has to
        // discard them.
        if (++passes > 1000 || chords > 200)
            return false;
    }
    return true;
}

}  // namespace

// The piece's segments are the half-open range firstEdge to endEdge. Resetting the count on
// failure works because nothing else appends while a piece is being flattened.
void FlattenPiece(CurvePiece* piece, double tolerance)
{
    CurvePiece& p = *piece;
    p.firstEdge = SK->edgeCount;
    auto add = [&p](double x0, double y0, double x1, double y1) {
        AddDrawSegment(p.entity, p.kind, p.layer, p.construction, x0, y0, x1, y1);
    };
    if (!Subdivide(p, 0.0, 1.0, tolerance, add)) {
        // Discarded: 200 equal steps instead.
        SK->edgeCount = p.firstEdge;
        double px, py;
        EvalPiece(p, 0, &px, &py);
        for (int k = 1; k <= 200; ++k) {
            double x, y;
            EvalPiece(p, k * 0.005, &x, &y);
            add(px, py, x, y);
            px = x;
            py = y;
        }
    }
    p.endEdge = SK->edgeCount;
}

// The 202 points are the start plus the 201 chords Subdivide can emit before giving up; the
// fallback overwrites them with 201 evenly spaced points.
int FlattenPieceRange(const CurvePiece& p, double t0, double t1, double* xs, double* ys)
{
    int n = 0;
    EvalPiece(p, t0, &xs[0], &ys[0]);
    n = 1;
    auto add = [&](double, double, double x1, double y1) {
        if (n < 202) {
            xs[n] = x1;
            ys[n] = y1;
            ++n;
        }
    };
    if (!Subdivide(p, t0, t1, DefaultTolerance(), add)) {
        n = 0;
        for (int k = 0; k <= 200; ++k)
            EvalPiece(p, t0 + (t1 - t0) * k / 200.0, &xs[n], &ys[n]), ++n;
    }
    return n;
}

void BuildEntityCurves(const SketchEntity& e)
{
    CurvePiece p;
    ClearPiece(&p);
    p.entity = e.id;
    p.kind = static_cast<uint8_t>(e.kind);
    double x0, y0, x1, y1;
    switch (e.kind) {
    case ENTITY_POINT:
    case ENTITY_LINE:
        return;
    case ENTITY_SEGMENT:
        SketchGetPoint(PointKey(e.id, 0), &x0, &y0);
        SketchGetPoint(PointKey(e.id, 1), &x1, &y1);
        p.dx = x0;
        p.cx = x1 - x0;
        p.dy = y0;
        p.cy = y1 - y0;
        AddPiece(&p);
        return;
    // The phase of a quarter turn makes y = cy - r sin(2 pi t), so the circle starts at its
    // rightmost point and runs clockwise: t = 0.25 is the lowest point.
    case ENTITY_CIRCLE: {
        double cx, cy;
        SketchGetPoint(PointKey(e.id, 0), &cx, &cy);
        const double r = SketchGetParam(PointKey(e.id, 0));
        p.dx = cx;
        p.dy = cy;
        p.ampX = r;
        p.ampY = r;
        p.phaseY = M_PI / 2;
        p.omega = 2 * M_PI;
        AddPiece(&p);
        return;
    }
    case ENTITY_ARC: {
        double sx, sy, ex, ey, cx, cy;
        SketchGetPoint(PointKey(e.id, 0), &sx, &sy);
        SketchGetPoint(PointKey(e.id, 1), &ex, &ey);
        SketchGetPoint(PointKey(e.id, 2), &cx, &cy);
        // The radii at the two ends may differ, so the amplitude runs from r1 to r2 and the piece
        // meets both end points exactly.
        const double r1 = std::hypot(sx - cx, sy - cy), r2 = std::hypot(ex - cx, ey - cy);
        const double a1 = std::atan2(sy - cy, sx - cx), a2 = std::atan2(ey - cy, ex - cx);
        // The clockwise angle from start to end, brought into 0 to 2 pi. A start at 90 degrees and
        // an end at 0 sweep 90; a start at 0 and an end at 90 sweep 270. Coinciding ends give no
        // sweep, not a full circle.
        double sweep = std::fmod(a1 - a2, 2 * M_PI);
        if (sweep < 0)
            sweep += 2 * M_PI;
        p.dx = cx;
        p.dy = cy;
        p.omega = -sweep;
        p.ampX = r1;
        p.ampSlopeX = r2 - r1;
        p.phaseX = a1;
        p.ampY = -r1;
        p.ampSlopeY = -(r2 - r1);
        p.phaseY = a1 + M_PI / 2;
        AddPiece(&p);
        return;
    }
    case ENTITY_SPLINE: {
        const int n = e.pointCount;
        if (n < 4)
            return;
        auto c = [&e](int k, double* x, double* y) { SketchGetPoint(PointKey(e.id, k), x, y); };
        auto mid = [&c](int k, double* x, double* y) {
            double ax, ay, bx, by;
            c(k, &ax, &ay);
            c(k + 1, &bx, &by);
            *x = (ax + bx) / 2;
            *y = (ay + by) / 2;
        };
        // Neighbouring pieces join halfway between two control points, which keeps the tangent
        // continuous. Six points give two pieces: 0, 1, 2, mid(2, 3) and mid(2, 3), 3, 4, 5.
        const int pieces = (n - 2) / 2;
        for (int i = 0; i < pieces; ++i) {
            double px[4], py[4];
            if (i == 0)
                c(0, &px[0], &py[0]);
            else
                mid(2 * i, &px[0], &py[0]);
            c(2 * i + 1, &px[1], &py[1]);
            c(2 * i + 2, &px[2], &py[2]);
            if (i == pieces - 1)
                c(n - 1, &px[3], &py[3]);
            else
                mid(2 * i + 2, &px[3], &py[3]);
            CubicPiece(e.id, px[0], px[1], px[2], px[3], py[0], py[1], py[2], py[3]);
        }
        return;
    }
    case ENTITY_TEXT:
        SetImportTransform(e);
        TtfSelectFont(e.fontFile);
        TextToCurves(e.id, e.text, e.textSpacing);
        return;
    case ENTITY_GEOMETRY:
        // The transform has to be in place first, since the reader sends its points through it and
        // appends finished segments without making a piece.
        SetImportTransform(e);
        ImportCurveFile(e.layer, e.fontFile, e.id);
        return;
    default:
        SketchInternalError("curve", 150, &g_BadKind);
        return;
    }
}

void BuildAllEntityCurves()
{
    SK->curveCount = 0;
    for (int i = 0; i < SK->entityCount; ++i)
        BuildEntityCurves(SK->entities[i]);
}

void RebuildCurves(double tolerance)
{
    if (tolerance == 0)
        tolerance = DefaultTolerance();
    // This has to come before the entities are built, because imported drawings append their
    // segments during that step and would otherwise be lost.
    SK->edgeCount = 0;
    BuildAllEntityCurves();
    for (int i = 0; i < SK->curveCount; ++i)
        FlattenPiece(&SK->curves[i], tolerance);
}
