// Rounding the corners of offset passes: a corner of a closed path becomes an arc of the
// smoothing radius about the corner of the path's offset by that radius.
#pragma once

#include "contours/Profile.h"
#include "geometry/GrElemTree.h"

class COffsetSet;

// Corner flag of the arcs that round the corners of passes.
constexpr BYTE CORNER_FLAG_SMOOTHING = 4;

// Offsets the closed path (which owns its elements) by +radius and rounds its corners from
// that offset (Path_Fillet_Corners). False when the offset leaves no loop.
bool Chain_Fillet_Corners(CGrElemTree& path, COffsetSet& set, signed char sign, double radius);
// For every corner of the offset profiles that turns the convex way for sign (right for +1,
// left for -1): the path's elements parallel at radius to its two sides are cut at the feet
// of the corner and joined by an arc about it (direction -sign, corner flag 4; from the
// second foot to the first with direction sign when before is set). Arcs shorter than 0.1
// and corners whose cut would take away an element that runs along an offset are left.
void Path_Fillet_Corners(CGrElemTree& path, CProfileList& offsets, signed char sign, bool before,
                         double radius);
