// The completion routines of the drawing commands: points, segments (one by one or chained),
// the perpendicular bisector, arcs and circles by three points or by centre, the complementary
// arc, splines through points, and the point picks of the side panel's edit pages. Each turns
// the picks into one new element of the geometry pool (one undo step), ends the pick mode and
// posts its command again.
#pragma once

#include "base/wintypes.h"

bool PointsDone(DWORD argument);
bool SegmentDone(DWORD argument);
bool BisectorDone(DWORD argument);
bool BisectorEndDone(DWORD argument);
bool Arc3PointsDone(DWORD argument);
bool ArcCentreStartEndDone(DWORD argument);
bool ComplementaryArcDone(DWORD argument);
bool Circle3PointsDone(DWORD argument);
bool CircleCentrePointDone(DWORD argument);
bool SplineByPointsDone(DWORD argument);
bool EditPagePointDone(DWORD argument);

// The bisector's angle (degrees), written by BisectorDone.
double& BisectorAngle();

// The side panel's edit page gets each point of its point pick with this message; wParam: the
// address of a copy of the point (x, y, z), valid during the call.
enum : UINT { WM_EDIT_PAGE_POINT = 1515 };

// Enters the routines in the frame's routine table with their field sets and kinds.
void ConstructionRoutines_Install();
