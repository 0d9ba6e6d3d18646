// The clean-up of the material that offset passes leave in their convex corners when the
// step-over exceeds the tool radius or the passes were smoothed (COffsetSet::CleanCornerRests).
#pragma once

#include "geometry/GrElemTree.h"

// Corner flag of the arcs that close a rest region at its corner.
constexpr unsigned char CORNER_FLAG_REST = 3;

// Of count elements of the list from index first (wrapping to the head), the element end
// that lies farthest (in space) from ref; out keeps the end of the element at first when
// count is 0.
void Chain_Farthest_End(int count, const CVector& ref, int first, const CGraphicElemList& list,
                        CVector* out);
