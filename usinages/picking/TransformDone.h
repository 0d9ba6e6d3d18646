// The transformation commands "Translation" (30122), "Rotation" (30123), "Répétitions"
// (30124), "Symmetrie" (30125) and "Echelle" (30126): the picked drawing elements, work
// planes and machining contours moved or copied by the dialog's matrices.
#pragma once

#include "base/wintypes.h"

class CTransformations;

bool TransformDone(DWORD);
// The dialog of a transformation kind (0 to 4), one for the program, made on first use.
CTransformations& TransformDialog(int kind);
void TransformDone_Register();
