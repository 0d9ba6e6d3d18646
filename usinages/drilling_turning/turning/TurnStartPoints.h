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
