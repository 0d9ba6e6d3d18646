// Transitions: the moves that take the tool from one position to another with no material to
// remove, by the short or long transition settings of the machining definition.
#pragma once

#include "geometry/GrElemTree.h"

class CPathContext;

// Builds the transition from A to B in front of the element at pos of dest (at its end
// without pos): up as high as the kind's altitude type and the document's other operations
// ask, across, down to the approach height above B (or above the reference height, when
// given) and into B, with their feeds and, when the kind says so, the coolant suspended.
// feed (unless -1.0) is the feed of the move across. Returns the number of elements inserted.
int Path_Link(const double* referenceHeight, CPathContext& context, CGrElemTree& dest,
              POSITION pos, CVector A, CVector B, double feed);
// Puts a transition in front of every contour element of the path that does not start where
// the contour element before it ends.
void Path_Link_Gaps(CGrElemTree& path, CPathContext& context);
// The base of the approach height of a transition to a point at height z: the top of the
// material still standing while the strategy cuts its level currentZ (the level cut before
// it, or the top of the stock for the first level), and never below z.
double Link_Uncut_Top(const CPathContext& context, double z);
