// "Contournage de Surfaces": a surface between the operation's contour and its section
// profile cut into passes, across the section (sweeps "U": the contour offset to the section
// at a fraction) or along the contour (sweeps "V": the section placed at a fraction of the
// contour's length), each contoured with its plunge and retract positions, leads and entry.
#pragma once

#include "geometry/ElemJoin.h"
#include "geometry/GrElemTree.h"
#include "geometry/Vector.h"

class CPathContext;
struct CApproachMoves;

// The sweeps (the cycle's CORNER_TYPE for this strategy).
enum {
    SWEEP_U_PLUS = 0,        // "U+"
    SWEEP_U_MINUS = 1,       // "U-"
    SWEEP_U_BOTH = 2,        // "U+-": from both edges towards the middle
    SWEEP_V_PLUS = 3,        // "V+"
    SWEEP_V_MINUS = 4,       // "V-"
    SWEEP_V_BOTH = 5,        // "V+-"
};

// The fraction of pass i of n (from 0) of the sweep.
double Surface_Pass_Fraction(int sweep, int i, int n);

// The probe from P a quarter turn from the direction towards the side s, in XY: its nearest
// hit on the guide elements within the limit (measured in XY), else the guides' point
// nearest P. out is left alone without any guide element.
void Chain_Contact_Point(const CVector& P, int s, const CGrElemTreeList& guides, CVector* out,
                         const CVector& direction, double limit);

// Cuts the surface passes into the path list. approach: the opening's moves, which go above
// the first pass's plunge position; position: where the opening left the tool.
void Strategy_Surface_Contour(CPathContext& context, CGrElemTree& path,
                              const CApproachMoves* approach, CVector position);
