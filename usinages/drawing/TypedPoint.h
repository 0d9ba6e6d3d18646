// The typed-point solver of the centre-based arc and circle commands: the values typed in the
// coordinate-entry bar turn a point into the one the next click would give, relative to the
// picked points (the first is the centre) or, with none picked and for the "Param" type,
// relative to the type's origin. Both change the point in place and answer whether the typed
// values alone fixed it.
#pragma once

#include "base/wintypes.h"
#include "picking/Pick.h"

class CVector;

// length in: a radius (ENTRY_NO_VALUE none), out: the radius used; angle in: degrees
// (ENTRY_NO_VALUE none), out: the typed angle in radians; the given coordinates count as typed
// when their field is not.
bool SolveTypedPoint(CPickList* picks, CVector* point, ElPick* snap, const double* givenX, const double* givenY,
                     double* length, double* angle, const double* givenZ, BYTE* radiusKnown);
bool SolveTypedPointFree(CVector* point, const CVector& cursor, ElPick* snap, const double* givenX,
                         const double* givenY, const double* givenZ);
