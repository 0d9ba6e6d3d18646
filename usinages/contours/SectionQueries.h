// Two direction queries on chains: the direction at an end of a chain, and the side on which
// a section profile runs at one of its points, as the swept sections ask them.
#pragma once

#include "geometry/GrElemTree.h"
#include "geometry/Vector.h"

class CProfile;

// The unit direction at the start (atEnd 0) or the end of the chain, pointing out of it. In
// mode 1 the elements whose direction has a Y within 0.00005 of 0 are passed over (an arc is
// measured by its chord); when all are, the last one looked at gives it. (0, 0, 0) for a chain
// without geometric elements.
CVector Chain_End_Direction(const CGraphicElemList& chain, int atEnd, int mode);

// Whether the section profile runs against the contour at the point: the start direction of
// the contour's first element, turned by -90 degrees about Z and expressed in the frame built
// from that direction and Z, against the section's tangent at the point turned likewise; true
// when their dot product is negative. A product within 5e-7 of 0 moves the test point along
// the section by 0.1 of an element's parameter (onto the neighbouring element at its ends)
// and tests again. False without a section; true for an empty contour or section. *flag is
// set to 0.
bool Section_Point_Side(CProfile* section, const CGraphicElemList* contour, const CVector& point, int* flag);

// Whether the swept profile runs against the contour's side: the contour's side as in
// Section_Point_Side against the start direction (pointing out of the element) of the swept
// profile's first element turned likewise; true when the product is negative, i.e. when the
// profile, drawn with Y up, starts downwards. False without a swept profile; true for an
// empty contour or swept profile.
bool Chain_Swept_Side_Reversed(const CGraphicElemList* contour, const CGraphicElemList* swept);
