// Horizontal scan lines across a closed contour: where each line enters and leaves the area.
#pragma once

#include "geometry/GrElemTree.h"
#include "milling/SweepCrossing.h"

// Appends to lines one line list per scan line, top line first: the first line 0.00005 below
// the top of the contour's box, then one step apart, the last 0.00005 above its bottom. Each
// line holds its crossings left to right in pairs (entry, exit), records allocated with
// malloc: tag (profile) 0 and the index of the crossed element. Lines without a pair are left
// out; a single crossing on the bottom line (the contour touches it) is written twice. The
// caller frees the records (free) and deletes the line lists. Nothing for fewer than two
// elements or a step that is not positive.
void Profile_Hatch(const CGraphicElemList& contour, double step, CSweepLineList& lines);
