// Whether a run of elements crosses the outline of a box in plan view.
#pragma once

#include "geometry/GrElemTree.h"

// 2 when an element of the run [first, first + count) meets one of the four XY sides of the
// box (taken at the element's height), 1 when none does.
int Chain_Crosses_Box(const CGraphicElemList& list, int first, int count, const CVector& min,
                      const CVector& max);
