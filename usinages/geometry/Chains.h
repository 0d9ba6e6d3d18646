// Chains of elements that follow each other end to start: splitting a loose list into
// chains, reversing runs and loops, rotating an open chain to its gap, and copying a chain
// with its collinear segments and co-circular arcs merged. Ends meet when their distance is
// strictly below 0.0005.
#pragma once

#include "geometry/ElemJoin.h"
#include "geometry/GrElemTree.h"

class CReferentiel;

// Empties source into new chains appended to destination (turning elements round where
// needed); an element shorter than 0.0005 is destroyed and leaves an empty chain. Open
// chains start after their first gap.
void Elems_To_Chains(CGrElemTree* source, CGrElemTreeList* destination);
// Rotates the chain to start at the element after its first gap.
void Chain_StartAtGap(CGrElemTree* chain);
// Reverses n elements from index i: an open run end to end; a closed loop keeps its first
// element first (reversed) and the others in reverse order. List slots only.
void Elems_Reverse(CGraphicElemList& list, int i, int n, bool openRun);
// Reverses every loop and the trailing open run of a chained list.
void Chains_Reverse(CGraphicElemList& list);
// Appends to destination clones of the chain's elements moved into the frame, consecutive
// collinear segments and arcs of one circle merged (on the chain's own elements).
void Chain_MergeAndCopy(CGrElemTree* chain, CGrElemTree* destination, CReferentiel* frame);
