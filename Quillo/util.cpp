/*
 * Plane geometry on plain doubles, with results handed back through pointers and a bool where
 * there may be none. Lines travel as a point and a direction: LineFromEntity brings stored lines
 * and segments into that form, and LineIntersect is the shared core of the parameter form and the
 * circle centre. Tolerances are absolute, so their effect depends on the unit and on the length of
 * the directions passed in. No state is kept here between calls.
 */
#include "Quillo/util.h"

#include <cmath>
#include <initializer_list>
#include <utility>

#include "Quillo/trace.h"
#include "Quillo/view.h"

bool IsNearlyEqual(double a, double b) { return std::fabs(a - b) < 0.001; }
bool IsNearlyEqualCoarse(double a, double b) { return std::fabs(a - b) < 1.0; }
// Halves go up, not away from zero: 2.5 gives 3 and -2.5 gives -2.
int RoundToInt(double x) { return static_cast<int>(std::floor(x + 0.5)); }
double PointDistance(double x1, double y1, double x2, double y2) { return std::sqrt((x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2)); }
double Hypot(double a, double b) { return std::sqrt(a * a + b * b); }

void PointNormalize(double* x, double* y)
{
    const double n = std::sqrt(*x * *x + *y * *y);
    if (n == 0)
        return;
    *x /= n;
    *y /= n;
}

// The point is the foot of the perpendicular from the origin, and distance is signed toward the
// direction's left: angle 0 with distance 5 gives direction (1, 0) and point (0, 5).
void LineParamsToPointDir(double angle, double distance, double* px, double* py, double* dx, double* dy)
{
    *dx = std::cos(angle);
    *dy = std::sin(angle);
    *px = -*dy * distance;
    *py = distance * *dx;
}

void PointDirToLineParams(double px, double py, double dx, double dy, double* angle, double* distance)
{
    if (dy < 0) {
        dx = -dx;
        dy = -dy;
    }
    if (dx == 0 && dy == 0)
        dy = 1;
    *angle = std::atan2(dy, dx);
    // The cross product below is a true distance only for a unit direction; the angle above does
    // not depend on length.
    PointNormalize(&dx, &dy);
    *distance = py * dx - px * dy;
}

void LineFromDatum(hLine line, double* px, double* py, double* dx, double* dy)
{
    LineParamsToPointDir(SketchGetParam(LineAngle(line)), SketchGetParam(LineDistance(line)), px, py, dx, dy);
}

void LineFromEntity(hLine line, hEntity segment, double* px, double* py, double* dx, double* dy)
{
    if (line && segment)
        SketchFatalError("util", 217);
    // A segment's direction runs from end 1 to end 0 and keeps the full length, so t from -1 to 0
    // covers it; a datum line gives a unit direction.
    if (segment) {
        double x1, y1;
        SketchGetPoint(PointKey(segment, 0), px, py);
        SketchGetPoint(PointKey(segment, 1), &x1, &y1);
        *dx = *px - x1;
        *dy = *py - y1;
        return;
    }
    LineFromDatum(line, px, py, dx, dy);
}

bool LineIntersect(double p1x, double p1y, double d1x, double d1y, double p2x, double p2y, double d2x, double d2y,
                   double* x, double* y)
{
    const double det = d1x * d2y - d2x * d1y;
    // For unit directions this is the sine of the angle between the lines; longer directions relax
    // the test. x and y stay untouched on failure.
    if (std::fabs(det) < 0.001)
        return false;
    // a x + b y = c for each; the line with the larger |dy| is eliminated first.
    double a1 = d1y, b1 = -d1x, c1 = p1x * d1y - p1y * d1x;
    double a2 = d2y, b2 = -d2x, c2 = p2x * d2y - p2y * d2x;
    // After the swap a1 is the larger |dy|, and it cannot be 0, since two horizontal lines already
    // failed the determinant test.
    if (!(std::fabs(d2y) < std::fabs(d1y))) {
        std::swap(a1, a2);
        std::swap(b1, b2);
        std::swap(c1, c2);
    }
    // Line 1 leads: y from the combination that removes x, then x from line 1.
    const double f = a2 / a1;
    const double yy = (c2 - f * c1) / (b2 - f * b1);
    *y = yy;
    *x = (c1 - b1 * yy) / a1;
    return true;
}

bool LineIntersectParams(double p1x, double p1y, double d1x, double d1y, double p2x, double p2y, double d2x,
                         double d2y, double* t1, double* t2)
{
    // Each parameter is divided by the larger component of its direction, so an axis-parallel line
    // does not divide by zero.
    double x, y;
    if (!LineIntersect(p1x, p1y, d1x, d1y, p2x, p2y, d2x, d2y, &x, &y))
        return false;
    *t1 = std::fabs(d1y) < std::fabs(d1x) ? (x - p1x) / d1x : (y - p1y) / d1y;
    *t2 = std::fabs(d2y) >= std::fabs(d2x) ? (y - p2y) / d2y : (x - p2x) / d2x;
    return true;
}

double PointLineDistance(double px, double py, double ax, double ay, double dx, double dy, bool clamp)
{
    const double L = dx * dx + dy * dy;
    if (L < 0.1)
        return 1e40;
    const double t = ((px - ax) * dx + (py - ay) * dy) / L;
    // Beyond the ends the nearer end counts: for (13, 4) against A (0, 0) and d (10, 0), t is 1.3,
    // giving 5 clamped and 4 unclamped.
    if (clamp && (t < 0 || t > 1)) {
        const double toA = PointDistance(px, py, ax, ay), toB = PointDistance(px, py, ax + dx, ay + dy);
        return toA <= toB ? toA : toB;
    }
    return PointDistance(px, py, ax + t * dx, ay + t * dy);
}

void ProjectPointOnLine(double* x, double* y, double px, double py, double ax, double ay, double dx, double dy)
{
    const double L = dx * dx + dy * dy;
    if (L < 0.1) {
        *x = ax;
        *y = ay;
        return;
    }
    const double t = ((px - ax) * dx + (py - ay) * dy) / L;
    *x = ax + t * dx;
    *y = ay + t * dy;
}

void ClipLineToView(hLine line, double* x1, double* y1, double* x2, double* y2)
{
    double px, py, dx, dy;
    // The point and direction are copied out first because the same four pointers receive the
    // result.
    if (line == static_cast<hLine>(-1)) {
        px = *x1;
        py = *y1;
        dx = *x2;
        dy = *y2;
    } else {
        LineFromDatum(line, &px, &py, &dx, &dy);
    }
    double xmin, ymin, xmax, ymax;
    ViewModelRect(&xmin, &ymin, &xmax, &ymax);
    double cx[4], cy[4];
    int n = 0;
    if (dx != 0)
        for (double bx : {xmin, xmax}) {
            const double y = py + (bx - px) / dx * dy;
            if (y > ymin && y < ymax && n < 4) {
                cx[n] = bx;
                cy[n++] = y;
            }
        }
    if (dy != 0)
        for (double by : {ymin, ymax}) {
            const double x = px + (by - py) / dy * dx;
            if (x > xmin && x < xmax && n < 4) {
                cx[n] = x;
                cy[n++] = by;
            }
        }
    if (n == 2) {
        // At equal y the second crossing leads, so a horizontal line starts at xmax.
        const int first = cy[0] > cy[1] ? 0 : 1;
        *x1 = cx[first];
        *y1 = cy[first];
        *x2 = cx[1 - first];
        *y2 = cy[1 - first];
        return;
    }
    *x1 = *x2 = xmin - 20000;
    *y1 = *y2 = ymin - 20000;
}

namespace {

int OutCode(double x, double y, double xmin, double ymin, double xmax, double ymax)
{
    int c = 0;
    if (x < xmin)
        c |= 1;
    else if (x > xmax)
        c |= 2;
    if (y < ymin)
        c |= 4;
    else if (y > ymax)
        c |= 8;
    return c;
}

}  // namespace

bool ClipSegmentToRect(double* x0, double* y0, double* x1, double* y1, double xmin, double ymin, double xmax, double ymax)
{
    const double m = *x1 == *x0 ? 0 : (*y1 - *y0) / (*x1 - *x0);
    // Every cut is computed from the original start, so a second cut does not build on the
    // rounding of the first.
    const double ox = *x0, oy = *y0;
    int c0 = OutCode(*x0, *y0, xmin, ymin, xmax, ymax), c1 = OutCode(*x1, *y1, xmin, ymin, xmax, ymax);
    for (int guard = 0; (c0 | c1) != 0 && guard < 8; ++guard) {
        // A shared bit puts both ends beyond the same border. An end may already have been moved
        // when this returns false.
        if (c0 & c1)
            return false;
        const bool first = c0 != 0;
        const int c = first ? c0 : c1;
        double x, y;
        if (c & 3) {
            x = (c & 1) ? xmin : xmax;
            y = oy + (x - ox) * m;
        } else {
            y = (c & 8) ? ymax : ymin;
            // A slope of 0 here means a vertical segment: a horizontal one above or below the
            // rectangle was rejected by the shared bit.
            x = m == 0 ? ox : ox + (y - oy) / m;
        }
        if (first) {
            *x0 = x;
            *y0 = y;
            c0 = OutCode(x, y, xmin, ymin, xmax, ymax);
        } else {
            *x1 = x;
            *y1 = y;
            c1 = OutCode(x, y, xmin, ymin, xmax, ymax);
        }
    }
    return (c0 | c1) == 0;
}

bool CircleCentreFrom3Points(double x1, double y1, double x2, double y2, double x3, double y3, double* cx, double* cy)
{
    if (PointDistance(x1, y1, x3, y3) < 0.0005)
        return false;
    // Collinear points, or P2 equal to a neighbour, make the determinant vanish and return false
    // with cx and cy unchanged, which SketchFillet relies on.
    double ax = x2 - x1, ay = y2 - y1, bx = x3 - x2, by = y3 - y2;
    PointNormalize(&ax, &ay);
    PointNormalize(&bx, &by);
    // Perpendicular bisectors through the midpoints.
    return LineIntersect((x1 + x2) / 2, (y1 + y2) / 2, -ay, ax, (x2 + x3) / 2, (y2 + y3) / 2, -by, bx, cx, cy);
}
