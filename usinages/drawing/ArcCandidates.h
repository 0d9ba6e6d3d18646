// The candidate builders of the arc and circle commands: the arc or circle that the picks so
// far and a point give, for the point pick's preview and for the completion routines. Each
// answers a new arc that the caller owns, or none. The arc-side sign is the point pick's
// (PointPickShared().arcSide).
#pragma once

#include "picking/Pick.h"

class CArc_type;
class CGraphicElem;
class CGrElemTree;
class CVector;

// The arc from the centre (first record) and the start (second) to the end: the third record,
// or the point with two records. A typed length fixes the radius.
CArc_type* ArcCandidatesByCentreStartEnd(CPickList* picks, const CVector& point);
// The arc through up to three items (points, tangencies, directions) given by the records and
// the point; e: an element under the cursor, h: a circle seeding the three-tangent case.
CArc_type* ArcCandidatesBy3Items(CPickList* picks, const CVector& point, CGraphicElem* e, CArc_type* h);
// The circle (or arc) from the centre record and a point or tangency. mode in: the building
// mode, out: 1 when the typed values fixed the point; the given coordinates count as typed.
CArc_type* CircleCandidatesByCentre(CPickList* picks, CVector* point, ElPick* snap, BYTE* mode, const double* givenX,
                                    const double* givenY, bool forceAngle, const double* givenZ);
// Turns the arc so that it spans the typed angle (radians; nothing without one): its end at
// that angle, or for the "Inc" type the turn on the side of the point.
void AdjustArcToTypedAngle(CArc_type* arc, const CVector& point, const double* angle);
// Where the arc meets the elements of the current pick's tangency records (kind 13): a point
// of kind 13 at the head of the list for each.
void CreateProjectionPoints(CArc_type* arc, CGrElemTree* list);
