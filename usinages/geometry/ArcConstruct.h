// Arcs and circles of a given radius tangent to other geometry (in XY). The full circle
// tangent to two items is CArc_type::SetCircleTangent2.
#pragma once

#include "geometry/Vector.h"

class CArc_type;
class CGeometrie;
class CReferentiel;

// The arc of radius r through p tangent to e: among the candidates the one whose centre is
// nearest to the reference point a, else whose arc passes nearest to the side point b (one
// of them is needed). The arc runs counter-clockwise from its point towards b (or towards
// the tangency point) to p. New arc owned by the caller, or none.
CArc_type* ArcTangentThroughPoint(CGeometrie& e, CVector p, double r, const CVector* a,
                                  const CVector* b, CReferentiel* frame);
