// A chain reshaped for the offset and hatch routines: only segments and arcs of some length.
#pragma once

#include "geometry/GrElemTree.h"

// In place: removes the elements shorter than 0.0005 (deleted), replaces every spline by
// segments and arcs that follow it within 0.008 and every polyline by its segments (the new
// elements take the replaced one's attributes). Other elements stay as they are.
void Chain_Normalize(CGrElemTree& chain);
// Whether the list holds a spline or a polyline.
bool Chain_Has_Curves(const CGraphicElemList& chain);
