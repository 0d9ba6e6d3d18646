// Values that the coordinate-entry bar, the point pick and the drawing-command objects share
// for the whole process (model coordinates, millimetres and radians). The previous point,
// origin of the "Inc" type, is the point pick's last picked point (LastPickedPoint); the
// preview and the last cursor position are the point pick's own (picking/PickPoint.h).
#pragma once

#include "geometry/Vector.h"

// Origin of the "Ref" coordinate type, and the angle subtracted from the shown angles.
CVector& CoordReferencePoint();
double& CoordReferenceAngle();
// Command 30928: the X, Y and Z fields read "Z", "X" and "Y".
bool& CoordTurningMode();
