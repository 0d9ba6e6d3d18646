// Facing ("Surfacage"): parallel straight passes over the whole area of the contours at an
// angle, cut to and fro or one way, at every level.
#pragma once

#include "geometry/GrElemTree.h"
#include "geometry/Vector.h"

class CPathContext;
struct CApproachMoves;

// The path of strategy 4 into the path list. Always true (nothing is built for a side step
// below 0.0005 or an area that places no pass).
bool Strategy_Facing(CPathContext& context, const CApproachMoves* approach, CGrElemTree& path, CVector current);
