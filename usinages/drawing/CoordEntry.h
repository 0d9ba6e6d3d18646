// Values that the coordinate-entry bar, the point pick and the drawing-command objects share
// for the whole process (model coordinates, millimetres and radians). The previous point,
// origin of the "Inc" type, is the point pick's last picked point (LastPickedPoint).
#pragma once

#include "geometry/Vector.h"

class CGrElemTree;

// Origin of the "Ref" coordinate type, and the angle subtracted from the shown angles.
CVector& CoordReferencePoint();
double& CoordReferenceAngle();
// Command 30928: the X, Y and Z fields read "Z", "X" and "Y".
bool& CoordTurningMode();
// The last cursor position in the view (client pixels), replayed after a typed change.
struct CCursorPosition {
    int x = 0;
    int y = 0;
};
CCursorPosition& LastCursorPosition();
// The construction shown under the cursor; its first element gives the variable "l".
CGrElemTree& PreviewElements();
