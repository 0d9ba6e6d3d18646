// Lead-ins and lead-outs of passes: the shift of the first start and last end along the
// pass, a straight move from or to the plunge or retract position, the move of the corrector
// distance and a tangent entry or exit arc, in the horizontal plane of the pass's start or
// end; the opening of a closed contour pass at the entry point, and the plunge and retract
// points proposed for a pass.
#pragma once

#include "geometry/ElemJoin.h"
#include "geometry/GrElemTree.h"

class CPathContext;
class CTool;

// Lead types.
enum { LEAD_PERPENDICULAR = 0, LEAD_DIRECT = 1 };

// The lead-in of a three-dimensional chain on side s (sign only): shift a, corrector distance
// b, entry arc radius r, from the position P (its X and Y), with a feed record f in front of
// the moves made. 1 when the chain was empty or has been treated, 0 without a contour element.
BYTE Path_Lead_In_3D(CGrElemTree& chain, signed char s, int type, double a, double b, double r,
                     CVector P, double f);
// The lead-out, mirror image at the chain's end; with a compensation mode of 1 or more a
// cancel record (kind 11, the tool's radius corrector) ends the compensation. 0 for a chain
// without element.
BYTE Path_Lead_Out_3D(CGrElemTree& chain, signed char s, int type, int compensation,
                      const CTool& tool, double a, double b, double r, CVector P, double f);

// Opens the closed pass to run from its point nearest A to its point nearest B (once round
// when they are less than 0.0005 apart); joining segments and rounding arcs of the offset
// are passed over at both ends.
void Contour_Open_At(CGrElemTree& pass, CVector A, CVector B);
// The lead-in of the cycle's "Entrée" group in front of the pass, from the context's plunge
// position, bracketed by kinds 29 and 30 with the approach feed when it made a move. False
// when the pass holds elements but no contour element of 0.0005 or more.
bool Pass_Add_Lead_In(CGrElemTree& pass, CPathContext& context, signed char s, double shift);
// The lead-out of the "Sortie" group behind the pass, to the retract position, between kinds
// 31 and 32 (written also without a move). False for an empty pass or one without contour
// element of 0.0005 or more.
bool Pass_Add_Lead_Out(CGrElemTree& pass, CPathContext& context, signed char s, double shift);
// The plunge point proposed in front of the pass's start. Mode 1: where the normal through
// the start meets the other chains within the distance, else their point nearest the start
// (unchanged without other chains). Mode 2: the distance to the right (side > 0) or the left
// of the point at the shift before the start along the first element.
void Pass_Approach_Point(int mode, CGrElemTree& pass, CVector* point,
                         const CGrElemTreeList& others, double side, double distance,
                         double shift);
// The retract point, the same behind the pass's end.
void Pass_Retract_Point(int mode, CGrElemTree& pass, CVector* point,
                        const CGrElemTreeList& others, double side, double distance,
                        double shift);
