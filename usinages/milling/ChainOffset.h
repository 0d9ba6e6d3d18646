// Offset of element chains: every element moved sideways by its own signed distance
// (positive to the right of its travel seen from +Z) and the pieces joined again at the
// corners of the chain, by trimming them to their intersection, by a rounding arc centred
// on the corner or by a joining segment. The result is raw: it may still gouge the source
// chain and cross itself.
//
// Marks written on the output (Chain_Offset only): 1 on joining segments at corners and at
// tangent joints of equal distances (passed on to the element trimmed against a marked one),
// 2 on an offset arc whose radius changed sign. Rounding arcs carry corner flag 2 (the arc's
// fillet mark) in both forms.
#pragma once

#include "geometry/GrElemTree.h"

class CDoubleArray;

// Appends to out the offset of the first n elements of chain (the chain is not changed).
// distances holds one signed distance per source element; on return it holds one
// non-negative distance per output element, then zeros up to at least 2n entries. open is
// non-zero for an open chain (no joint between the last and the first element). Outer
// corners whose interior angle (pi for a straight continuation) exceeds cornerLimit are
// closed by extending their neighbours when these meet; the others get rounding arcs.
// n = 0 does nothing.
void Chain_Offset(const CGraphicElemList& chain, CGrElemTree* out, int n, CDoubleArray& distances,
                  int open, double cornerLimit);

// Chain_Offset_Complete marks its joining segments with this instead of 1 (the split at
// crossings spreads mark 1 to every element that crosses one); the clean offset turns it into
// 1 once the gouging pieces are gone.
constexpr int OFFSET_MARK_CHORD = 3;
// Chain_Offset_Complete marks the segments that join two offsets through the source (they keep
// the raw offset connected and belong to no clean offset) with this; the clean offsets take
// them out before the split.
constexpr int OFFSET_MARK_LINK = 4;

// Chain_Offset for callers that split the result at its crossings and remove what gouges
// (the clean offsets): no offset is dropped as swallowed, and at an inner corner of equal
// distances the two offsets are trimmed to their crossing only where what that cuts off lies
// within the distance of the source, else left whole and joined through the source corner.
// The result keeps every piece of the clean offset. The output elements are appended to the
// list only, not to the container's index (callers take them out again at once).
void Chain_Offset_Complete(const CGraphicElemList& chain, CGrElemTree* out, int n,
                           CDoubleArray& distances, int open, double cornerLimit);

// The same for chains that leave the XY plane: every element is offset in XY by its own
// offset (arcs do not flip through their centre), corners are found and trimmed in plan
// view so that trimmed ends keep the heights of their elements, and rounding arcs are only
// limited by their chord. No role marks are written.
void Chain_Offset_3D(const CGraphicElemList& chain, CGrElemTree* out, int n,
                     CDoubleArray& distances, int open, double cornerLimit);
