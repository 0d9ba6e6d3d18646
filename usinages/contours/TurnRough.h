// The roughing passes of a turning cycle from the scan lines laid across the area to rough:
// one straight pass per pair of crossings, one way or both ways, with links along the
// contour, fillets and contour-following moves at the ends of the passes, and technology
// records marking the links (29, 30), the pass direction (22) and the compensation side.
#pragma once

#include "base/wintypes.h"
#include "geometry/GrElemTree.h"
#include "milling/SweepCrossing.h"

// Link band meaning "no limit": the approach search is not used.
constexpr double TURN_UNLIMITED_BAND = 999999999999.0;

// Appends the passes to path. contour is the closed contour that was hatched (the records'
// element indexes point into it); lines is what Profile_Hatch returned for it, top line
// first: it is consumed (every record freed, every line list deleted, the list left empty).
// lineOrder 1 takes the lines from the first down, 0 from the last up; passDirection 1 runs
// from the left crossing of a pair to the right one, 0 the other way; directionMode 0 or 1
// makes one-way passes, 2 alternates. followContour writes the moves along the contour back
// to the line machined before after each pass; compensate gives each pass of mode 2 a
// compensation record (compensationKind for a forward pass, the other side for a backward
// one). linkBand is the largest height range of a link along the contour; cornerRadius
// fillets the end of a pass (below 0.0005 none). Nothing is written for an empty list.
void Turn_Rough_Passes(CGrElemTree& path, const CGraphicElemList& contour, CSweepLineList& lines,
                       int lineOrder, int passDirection, BYTE directionMode, int followContour,
                       int compensate, int compensationKind, int compensationValue,
                       double linkBand, double cornerRadius);
