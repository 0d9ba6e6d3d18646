// "Chanfreinage / Rayonnage": an edge chamfered or rounded with the shape of the tool, in
// passes that step the tool's contact point towards its final place; each pass is a contour
// pass, two-dimensional or, for a definition made for surfaces, three-dimensional.
#pragma once

#include "geometry/GrElemTree.h"
#include "geometry/Vector.h"

class CPathContext;
struct CApproachMoves;

// Cuts the passes into the path list and lifts the tool to the height of the position at the
// end. The context's levels, level count and allowances are those of the call again when it
// returns. approach: the opening's moves, which go above the first pass's first point.
void Strategy_Chamfer(CPathContext& context, const CApproachMoves* approach, CGrElemTree& path,
                      CGrElemTree** profileSlot, BYTE swept, CVector position);
