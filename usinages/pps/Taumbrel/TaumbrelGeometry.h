// The geometric decisions behind circle and helix blocks: whether an arc is written at all and
// as a circle, its direction word, its centre corrected for the rounded end points, and the
// swept angle of a helix. All in the machine X-Y plane.
#pragma once

#include "base/CString.h"

enum class ArcOutput { Skip, Circle, Segments };

struct TaumbrelArc {
    double sx, sy, sz;  // start
    double ex, ey, ez;  // end
    double cx, cy, cz;  // centre
    double r;           // signed radius: positive counter-clockwise seen from +Z
};

// wholeTurn: the arc ends where it starts after a whole turn, which is not a move too short to write.
ArcOutput ArcAdmitAsCircle(const TaumbrelArc& a, double curX, double curY, double curZ, int dX, int dY, int dZ,
                           double rMaxRadius, double rMinRadius, bool wholeTurn = false);
const char* ArcDirectionWord(double value);
// The centre to write for an arc from the current point (false when the geometry gives no
// circle: its centre does not fit its ends; the arc is then written as chord points).
bool CorrectArcCentre(double curX, double curY, const TaumbrelArc& a, int dX, int dY, double* cx, double* cy);
// The swept angle in radians: counter-clockwise for r >= 0, clockwise for r < 0; fullTurn makes
// a start equal to the end a whole turn in both senses.
double HelixSweepAngle(double r, double cx, double cy, double sx, double sy, double ex, double ey,
                       bool fullTurn = false);
