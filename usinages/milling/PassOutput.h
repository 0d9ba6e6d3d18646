// Services of the strategy routines that turn computed loops into a path: a finished pass
// moved into the path list with the feed of its arcs modulated, and the computed profiles of
// the operation and of its islands for the tool in use.
#pragma once

#include "geometry/GrElemTree.h"

class CPathContext;

// Moves every element of the pass to the tail of the path (the pass is left empty). With the
// cycle's feed modulation on, each arc gets the modulated feed in front of it and the work
// feed back behind it; its side code is 0 with noModulation, else -1 or +1 by the arc's sense,
// the cycle's cutting sense and, cutting both ways, the parity of passIndex.
void Pass_Append_Modulated(CPathContext& context, CGrElemTree& path, CGrElemTree& pass,
                           int passIndex, int noModulation);
// Builds the computed profiles of the operation and of every island operation of the cycle's
// island list for the tool grown by the side allowance.
void Build_Island_Profiles(CPathContext& context, int passNumber, double toolDiameter,
                           double cornerRadius, double sideAllowance, double floorAllowance);
// Deletes the computed profiles of the operation and of the island operations found.
void Delete_Island_Profiles(CPathContext& context);
