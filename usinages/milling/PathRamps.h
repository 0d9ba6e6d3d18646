// The time one element of a computed path takes, and the ramps that incline the first or the
// last stretch of a pass in Z.
#pragma once

#include "base/wintypes.h"
#include "geometry/GrElemTree.h"

struct MachMecaProperties;

// Time in minutes of one path element with the feed in force, within the machine's limits.
// feed and spindle carry the running state of a sum over a path: feed records set the feed,
// spindle records the spindle speed (limited by the machine when not negative), kind 21 is
// a time of its own. A move is timed at its own feed; with perRevolution the feed is per
// spindle revolution (a negative spindle is a cutting speed, taken at the element's middle
// X). A feed of 0 is the rapid feed; a feed still 0 is taken as 999999999.
double Elem_Machining_Time(const MachMecaProperties& meca, CGraphicElem* elem, double& feed,
                           double& spindle, int perRevolution);
// Inclines the last stretch of length a of the pass's contour elements (the whole pass when
// longer) from the height of its end to height b; arcs become splines of the same law, and
// segments too with splines set.
void Path_Ramp_End(CGraphicElemList& pass, BYTE splines, double a, double b);
// Inclines the first stretch of the pass's contour elements, of the length that the text
// gives (a length or a percentage of the pass, at most the pass), from height z0 down by h;
// the element reaching past the stretch is cut there and its part beyond stays at the final
// height. Arcs become splines; with smooth every element of the stretch is a spline whose
// height follows a smooth monotone law instead of the straight one. endPoint (when given)
// receives the end of the stretch.
void Path_Ramp_Start(CGraphicElemList& pass, BYTE smooth, CVector* endPoint,
                     const char* lengthText, double z0, double h);
