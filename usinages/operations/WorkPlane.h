// The work-plane data that the tool paths read of an origin: its safety positions, the
// rotary angles of its chosen solution and its rotary-axes flag. None (null) is the
// document's own frame, with angles 0 and no safety position.
#pragma once

#include "geometry/Vector.h"

class CReferentiel;

// "Pos sécurité début" (start) and "Pos sécurité fin" (end), in the plane's own coordinates;
// false (out untouched) when the plane has none.
bool WorkPlane_StartPosition(const CReferentiel* plane, CVector* out);
bool WorkPlane_EndPosition(const CReferentiel* plane, CVector* out);
// The two rotary-axis angles (radians) of the plane's chosen solution.
void WorkPlane_RotaryAngles(const CReferentiel* plane, double* first, double* second);
// Set when the plane is defined by its rotary angles (definition mode 1).
bool WorkPlane_HasRotaryAxes(const CReferentiel* plane);
