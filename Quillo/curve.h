// Entity curves: every entity at the present parameter values as curve pieces of one form,
// each flattened into drawing segments held to a tolerance (a quarter pixel by default);
// imported drawings add their segments directly.
#pragma once

#include "Quillo/sketch.h"

// Empties the segment table, rebuilds every piece and flattens them; 0 means a quarter of a
// screen pixel in model units.
void RebuildCurves(double tolerance);
// The same; a negative tolerance is the default.
inline void SketchBuildCurves(double tolerance) { RebuildCurves(tolerance < 0 ? 0 : tolerance); }
void BuildAllEntityCurves();
void BuildEntityCurves(const SketchEntity& e);

void ClearPiece(CurvePiece* piece);
// Copies the owning entity's layer and construction flag in and appends (dropped when full).
void AddPiece(CurvePiece* piece);
// A cubic Bezier arc of control points P0..P3 (kind 5).
void CubicPiece(hEntity entity, double x0, double x1, double x2, double x3, double y0, double y1, double y2,
                double y3);
// Text outlines in font units (divided by 1024, placed by the import transform; kind 6).
void LinePiece(hEntity entity, double x0, double y0, double x1, double y1);
void QuadPiece(hEntity entity, double x0, double y0, double x1, double y1, double x2, double y2);
void EvalPiece(const CurvePiece& piece, double t, double* x, double* y);
// Appended unless the table is full.
void AddDrawSegment(hEntity entity, int kind, hLayer layer, int construction, double x0, double y0, double x1,
                    double y1);
void FlattenPiece(CurvePiece* piece, double tolerance);
// A polyline for part of a piece (room for 202 points); the number of points.
int FlattenPieceRange(const CurvePiece& piece, double t0, double t1, double* xs, double* ys);
inline int SketchSampleCurve(const CurvePiece& p, double t0, double t1, double* xs, double* ys)
{
    return FlattenPieceRange(p, t0, t1, xs, ys);
}

// The import transform of the entity being read: (u, v) to X = m3 u + m1 v + tx,
// Y = m4 u + m2 v + ty, from its reference points p0 and p1.
struct ImportTransform {
    double tx, ty, m1, m2, m3, m4;
};
extern ImportTransform importTransform;
void SetImportTransform(const SketchEntity& e);
void ApplyImportTransform(double u, double v, double* x, double* y);

// The readers of imported drawings (drawing.cpp) and of font outlines, as far as built.
void ImportCurveFile(hLayer layer, const char* path, hEntity entity);
