// The point of a tool's cutting edge that touches the work, and the edge direction there,
// from a contact text: a word whose first letter picks the place (m middle, h or t top,
// b bottom) and an optional number that moves the contact along the edge ("Milieu",
// "Haut", "Bas", "Haut-0.2", "Bas+0.2").
//
// Results are in the tool's half plane: x the distance from the axis, y the height above
// the tip, z 0.
#pragma once

#include "base/wintypes.h"
#include "expressions/FormulaValue.h"
#include "geometry/Vector.h"

class CTool;

// Contact modes (the result).
enum {
    CONTACT_TOP = 0,    // direction made horizontal
    CONTACT_MIDDLE = 1, // the edge direction
    CONTACT_BOTTOM = 2, // direction made vertical
};

// point: the contact; direction (when given): a unit direction; angle (when given): its
// angle in radians; limit: read, and lowered by the corner-rounding cutter only.
// A turning tool leaves every output untouched and gives 1.
BYTE Tool_Contact_Point(const CTool& tool, CVector& point, CVector* direction, double* limit, double* angle,
                        CFormulaValue contact);
