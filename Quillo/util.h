// The sketcher's small geometric toolbox: near equality, rounding, distances, construction
// lines in angle and distance form, intersections, clipping to the view, circle centres.
#pragma once

#include "Quillo/sketch.h"

bool IsNearlyEqual(double a, double b);
bool IsNearlyEqualCoarse(double a, double b);
inline bool IsWithinOneUnit(double a, double b) { return IsNearlyEqualCoarse(a, b); }
int RoundToInt(double x);
double PointDistance(double x1, double y1, double x2, double y2);
double Hypot(double a, double b);
// Divided in place by its length; a zero vector stays.
void PointNormalize(double* x, double* y);

void LineParamsToPointDir(double angle, double distance, double* px, double* py, double* dx, double* dy);
// The direction is turned to dy >= 0 (a zero one becomes (0, 1)) and normalised.
void PointDirToLineParams(double px, double py, double dx, double dy, double* angle, double* distance);
void LineFromDatum(hLine line, double* px, double* py, double* dx, double* dy);
// Exactly one of line and segment; both is an internal error that ends the program.
void LineFromEntity(hLine line, hEntity segment, double* px, double* py, double* dx, double* dy);
bool LineIntersect(double p1x, double p1y, double d1x, double d1y, double p2x, double p2y, double d2x, double d2y,
                   double* x, double* y);
bool LineIntersectParams(double p1x, double p1y, double d1x, double d1y, double p2x, double p2y, double d2x,
                         double d2y, double* t1, double* t2);
// From P to the line A + t d (the segment when clamp is set); 1e40 for a direction shorter
// than sqrt(0.1).
double PointLineDistance(double px, double py, double ax, double ay, double dx, double dy, bool clamp);
inline double PointSegmentDistance(double px, double py, double ax, double ay, double dx, double dy, bool clamp)
{
    return PointLineDistance(px, py, ax, ay, dx, dy, clamp);
}
void ProjectPointOnLine(double* x, double* y, double px, double py, double ax, double ay, double dx, double dy);
// line -1: (x1, y1) and (x2, y2) hold a point and a direction. The two border crossings with
// the view, the greater y first; else twice a point below and left of the view.
void ClipLineToView(hLine line, double* x1, double* y1, double* x2, double* y2);
// Cohen-Sutherland; points on a border are inside. False when outside.
bool ClipSegmentToRect(double* x0, double* y0, double* x1, double* y1, double xmin, double ymin, double xmax,
                       double ymax);
bool CircleCentreFrom3Points(double x1, double y1, double x2, double y2, double x3, double y3, double* cx, double* cy);
