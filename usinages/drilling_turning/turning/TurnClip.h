// Clipping of a turning profile by the insert's edge angles: the stretches the insert cannot
// follow (undercuts, steep far flanks, the inner side of concave arcs) are replaced by straight
// segments along the edge direction.
#pragma once

#include "base/collections.h"
#include "base/wintypes.h"
#include "geometry/Vector.h"

class CProfile;

// Walks the machined stretch (between the zone points) in both directions of travel and clips
// it; edges the insert's edge pair, limits the record (e1, e2, -e1, -e2) of Turn_Tool_Edges.
// The profile and the zone points change in place (both passes leave the profile's direction).
// dropEndFaces: a stretch the insert cannot follow that runs off the end of the profile's box (an
// end face down to the axis, which the insert would reach only through the part) ends the open
// profile there instead of staying; for the passes along the finished contour.
void Turn_Clip_Tool_Angles(CProfile& profile, CVector zone[2], const CVector edges[2], const CVector limits[4],
                           bool dropEndFaces = false);

// The clipping segment from P along c up to where it meets the profile again (or the line of
// the box corner, not below the axis), put in place of what it cuts off. *pos: in, the element
// the segment goes before; out, where the walk goes on (none to end it).
void Turn_Clip_From_Point(CProfile& profile, const CVector& P, POSITION* pos, CVector zone[2], CVector c,
                          bool dropEndFace = false);
