// Links along the boundary between two sweep lines: from the end of a span, copies of the
// contour's elements up to the neighbouring scan line.
#pragma once

#include "geometry/GrElemTree.h"
#include "milling/SweepCrossing.h"

// Appends to the output the link from the record S along the contour (walked cyclically
// from S's element) to the scan line visited just before S's line, the lines being visited
// from the head when linesFromHead is 1 and from the tail otherwise. The walk goes against
// the contour's order (copies reversed) when walkBackwards is not 0, and the other way when
// that fails. A link may not cross S's level nor span more than twice (spacing - 0.0005) in
// Y. Nothing is appended when no link is found.
void Contour_Walk_To_Line(const SweepCrossing& S, const CGraphicElemList& contour,
                          CGrElemTree& output, int linesFromHead, int walkBackwards,
                          const CSweepLineList& lines, double spacing);
