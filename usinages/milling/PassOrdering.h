// Nearest-neighbour ordering of plain chains (the ordering of the profile set's passes is a
// member of COffsetSet).
#pragma once

#include "geometry/ElemJoin.h"

// Orders the chains in place: the first one kept first, each followed by the remaining chain
// whose start lies nearest to where it ends; with reversal allowed a chain may be taken
// backwards (reversed in place) when its end lies nearer. With downhill every sloping chain
// is first turned to run downwards and is then taken backwards only when its end touches
// the current end.
void Chains_Order_Nearest(CGrElemTreeList& chains, BYTE reversalAllowed, BYTE downhill);
