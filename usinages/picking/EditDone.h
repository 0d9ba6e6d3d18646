// The completion routines that change the drawing in place: "Nettoyer 2D" and "Nettoyer 3D"
// replace the picked elements by cleaned copies, "&Détruire" deletes the picked elements,
// operations or picked portions of elements, "Regler Attributs" sets colour, layer and line
// style of the picked elements and operations.
#pragma once

#include "base/wintypes.h"

bool Clean2dDone(DWORD argument);
bool Clean3dDone(DWORD argument);
bool SetAttributesDone(DWORD argument);
bool DeleteElements(DWORD argument);

void EditRoutines_Install();
