// Spiral pocketing ("Escargot", "Escargot Sens Inverse") and plunge milling ("Treflage"):
// the pocket's offset loops, level after level, chained into paths and cut, or plunged into
// at points spaced along them.
#pragma once

#include "geometry/GrElemTree.h"

class CPathContext;
struct CApproachMoves;

// The path of strategies 0, 1 and 2 into the path list. approach holds the approach moves of
// the opening (none when it has none); openSide says that an element of the geometry is an
// opened wall (draft code 127), drafted that the operation has a swept profile or a draft
// angle; current is where the opening left the tool. False, with nothing built, for a side
// step below 0.0005, a plunge spacing below 0.0005 ("Treflage") or a pocket that no level
// cuts.
bool Strategy_Spiral(CPathContext& context, const CApproachMoves* approach, CGrElemTree& path,
                     BYTE openSide, BYTE drafted, CVector current);
// With the automatic plunge position: the first group's opening ends above the approach point
// and a vertical plunge from upperZ to lowerZ follows there when the two differ; a later
// group is reached from the current point (straight for "Treflage", by a transition
// otherwise). first is cleared; the retract point follows the approach point when the cycle
// retracts to the plunge point.
void Spiral_Plunge_At_Point(CPathContext& context, const CApproachMoves* entry, bool* first,
                            CVector* current, double upperZ, double lowerZ, CGrElemTree& path);
