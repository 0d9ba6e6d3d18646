// Island contouring ("Contournage d'Ilots"): at every level the loops grown around the
// pocket's islands, cut as one walk from loop to loop.
#pragma once

#include "geometry/GrElemTree.h"
#include "geometry/Vector.h"

class CPathContext;
struct CApproachMoves;

// The path of strategy 9 into the path list; approach holds the opening's approach moves
// (none when it has none), current is where the opening left the tool. Always true.
bool Strategy_Island_Contour(CPathContext& context, const CApproachMoves* approach, CGrElemTree& path,
                             CVector current);
