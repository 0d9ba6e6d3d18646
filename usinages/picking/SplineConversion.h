// "Spline -> Segments/Arcs" (30147): the picked splines replaced by segments and arcs (or
// spline or Bézier pieces) within the tolerance of "Lissage de Splines", one undo step.
#pragma once

#include "base/wintypes.h"

class CTransfSplinesDlg;

bool SplineToArcsDone(DWORD);
// The one dialog of the program, created on first use: it opens with its last values.
CTransfSplinesDlg& SplineDialog();
void SplineConversion_Register();
