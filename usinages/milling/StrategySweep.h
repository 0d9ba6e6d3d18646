// Strategy 3, "Balayage": a pocket cleared level by level with straight parallel passes at the
// cycle's angle, joined along the tool-centre boundary or by transitions.
#pragma once

#include "geometry/GrElemTree.h"

class CPathContext;
struct CApproachMoves;

// The path of strategy 3 into the path list. False, with nothing built, for a side step below
// 0.0005; true otherwise. swept: the operation has a swept profile.
bool Strategy_Sweep(CPathContext& context, const CApproachMoves* approach, CGrElemTree& path, BYTE swept);
