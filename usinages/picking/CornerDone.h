// The completion routines of "Chanfreins" and "Congés": the chamfer segment between two
// picked elements, and the fillet arcs at the corner of two elements or at every corner of a
// picked chain, with the elements trimmed back when asked, in one undo step.
#pragma once

#include "base/wintypes.h"

bool ChamfersDone(DWORD argument);
bool FilletsDone(DWORD argument);

void CornerRoutines_Install();
