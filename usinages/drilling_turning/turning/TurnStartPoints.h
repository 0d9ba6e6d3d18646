// The approach and retract points of the turning passes, placed from the start of the profile,
// with the cache that makes every pass of one computation share the first ones.
#pragma once

#include "geometry/GrElemTree.h"
#include "base/wintypes.h"
#include "geometry/Vector.h"

// Point kinds: -1 the profile's start; 0 the point already in the slot; 1 at a distance along
// a multiple of 45 degrees (angle code 0..7: (code + 1) x 45 degrees from +X; 8: the profile's
// start direction turned by 45 degrees); 2 at a distance square to the start direction; 3 at
// a radial distance (down for side 1, else up); 4 at an axial distance.
// Without a profile the cache is cleared; while the cache is valid its points are returned.
// keep stores the result as the valid cache.
void Turn_Start_Points(const CGraphicElemList* profile, const signed char kinds[2], BYTE side, BYTE angleCode,
                       const double distances[2], CVector points[2], BYTE keep);

class CProfile;

// A different finishing allowance along the spindle axis than across it: the profile is
// shifted along X by V - U (U radial, V axial; exchanged with A and B for the facing sides 2
// and 3) and *A becomes -(U + toolDiameter / 2). The zone points whose flag is set are carried
// with the element they lie on (a start point on the following element at a joint, an end
// point on the preceding one) into newStart and newEnd.
void Turn_Shift_Axis_Allowance(CProfile& profile, double* A, double B, double U, double V, const int flags[2],
                               const CVector zone[2], CVector* newStart, CVector* newEnd, int side,
                               double toolDiameter);
