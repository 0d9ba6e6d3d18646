// Fillets: the arc of a given radius between two elements, and the circles tangent to three
// items prepared for the tangent-circle solver.
#pragma once

#include "base/wintypes.h"
#include "geometry/Vector.h"

class CArc_type;
class CGeometrie;
class CGrElemTree;

// Fills f with the short arc of radius r touching a and b at the corner shown by p1 (near a)
// and p2 (near b); with trim, a and b are cut back (or extended) to the arc's ends. False
// (a, b and f's geometry unchanged) when the offset supports do not meet. The second number
// is not used.
bool Elem_Fillet(CArc_type& f, CGeometrie& a, CGeometrie& b, double r, double unused, CVector p1,
                 CVector p2, BYTE trim);
// Circles tangent to the three items (points, segments, arcs; copied, put at Z 0, segments
// lengthened to 200 about the origin's foot), the one nearest to the reference first. New
// tree owned by the caller, possibly empty.
CGrElemTree* Elem_FilletPoints(CGeometrie* const elements[3], double refX, double refY, double z,
                               double refRadius);
// The arc tangent to e1 and e2 that passes through p: among the circles tangent to both and
// through p, the one nearest to the guide circle through q, r and p comes first; the arc runs
// counter-clockwise from its touching point on e1 to p. The elements are used as copies in
// the document's current frame and are not changed. New arc owned by the caller, or none.
CArc_type* FilletArcBetween(CGeometrie& e1, CGeometrie& e2, CVector p, CVector q, CVector r);
// Whether b runs against a: for two segments, when their start directions point in opposite
// senses; for two arcs, when one sweeps less than half a turn and the other more than half a
// turn beyond it. False for elements of different types and for other types.
bool Elem_IsParallel(CGeometrie& a, CGeometrie& b);
