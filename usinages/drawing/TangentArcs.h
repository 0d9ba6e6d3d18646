// The tangent-arc constructions of the arc commands: arcs tangent to one or two elements
// through given points, tangent to an element at a point, of a given radius through two
// points, and the fillet of a given radius between two elements. Each answers a new arc that
// the caller owns, or none; the elements are used as copies in the document's current work
// plane and never changed. (The arc tangent to two elements through a point is the geometry
// core's FilletArcBetween, the one of a radius through a point its ArcTangentThroughPoint.)
#pragma once

#include "base/wintypes.h"
#include "geometry/Vector.h"

class CArc_type;
class CGeometrie;

// Tangent to e, through b and c, found from the guide circle through a, b and c; from the
// touching point on e to b, counter-clockwise.
CArc_type* ArcTangentThrough2Points(CGeometrie& e, CVector a, CVector b, CVector c);
// Tangent to e at t, ending at q; the arc or its complement, whichever holds r's foot.
CArc_type* ArcTangentAtPoint(CGeometrie& e, CVector t, CVector q, CVector r);
// Of radius r from p1: with an angle (radians) the arc turning by it about the centre on the
// side's chord; without, the arc to p2 (or 2r towards it) on the side of n or of the side byte.
CArc_type* ArcBy2PointsRadius(CVector p1, CVector p2, double r, CVector n, signed char side, const double* angle);
// The fillet of radius r between e1 and e2 whose centre's distance to n is nearest r.
CArc_type* FilletArcRadius(CGeometrie& e1, CGeometrie& e2, double r, CVector n, BYTE fullCircle);
