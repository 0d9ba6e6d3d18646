// Rest roughing ("Reprise d'Ebauche"): a smaller tool clears what a previous roughing tool
// of the operation left in the corners.
#pragma once

#include "base/wintypes.h"
#include "geometry/GrElemTree.h"
#include "geometry/Vector.h"

class CPathContext;
struct CApproachMoves;

// The path of strategy 8 into the path list. False for a side step below 0.0005; true
// otherwise, with an empty path when no previous roughing is found. drafted: the operation
// has a swept profile or a draft angle.
bool Strategy_Rest_Roughing(CPathContext& context, const CApproachMoves* approach, CGrElemTree& path, BYTE drafted,
                            CVector current);
