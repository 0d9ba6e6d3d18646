// Shaping of contours: clean-up and merging of consecutive pieces of one line or one circle,
// explosion of splines and polylines, a chain as one polyline, and the direction tests on
// chains of the turning, hole-milling and offset code. The corner blends and the booleans are
// CProfile members (Profile.h). Tolerances are 0.0005 unless said otherwise.
#pragma once

#include "base/collections.h"
#include "geometry/GrElemTree.h"
#include "geometry/Vector.h"

class CPolyline_type;

// Deletes the elements shorter than 0.0005 and merges each element into the one before when
// both are segments running the same way on one line, or arcs of one circle and one sense
// that do not close it; on a closed chain the last and the first element merge too.
void Chain_Clean(CGraphicElemList& chain);
// Replaces every spline by segments and arcs (within 0.008) and every polyline by its edges,
// in place; elements shorter than 0.0005 are deleted.
void Chain_Explode(CGraphicElemList& chain);
// A new polyline through the points of every element at the chord tolerance, in order; none
// when that gives fewer than two points.
CPolyline_type* Chain_To_Polyline(double tolerance, const CGraphicElemList& list);

// The start directions of the first elements of the two chains, each turned by -90 degrees in
// XY and the first expressed in the frame whose Z axis is its own direction and whose Y axis
// is world Z, have a negative dot product. False when b is missing, true when a list is empty.
bool Chains_Start_Opposed(const CGraphicElemList* a, const CGraphicElemList* b);
// The chain's tangent at the point, turned by -90 degrees in XY, against the reference
// direction of Chains_Start_Opposed (taken from the reference's first element): true when
// their dot product is negative. Where the two are perpendicular (within 5e-7) the test moves
// on along the chain by tenths of a parameter, forwards, then backwards from the end.
// False for a missing chain; true for an empty list, a point on no element, or a walk that
// runs out. *stepped is 0 on every return.
bool Chain_Point_Side(const CGraphicElemList* chain, const CGraphicElemList* reference,
                      const CVector& point, int* stepped);
// The direction of the chain at the position, walking forwards (start directions) or
// backwards (end directions of the elements before it), written to *direction. Mode 0
// answers 1 at once; mode 1 passes over level elements (Y within 0.00005 of 0; an arc that
// starts level is measured by its first chord, answering 1 when that one is sloped) and stops
// at the first sloped one with 0. 2 is added when the search stops on the first element
// tried; the answer stays 0 when the list ends first. A missing position gives 2.
int Chain_Find_Sloped_Joint(POSITION position, CVector* direction, const CGraphicElemList& list,
                            int mode, bool backwards);
