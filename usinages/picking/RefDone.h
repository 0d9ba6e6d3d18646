// The completion routines of the work-plane commands (edit 29045, activate 30161, assign
// 30162), the program-origin pick (29041) and the rotation-centre pick (30705).
#pragma once

#include "base/wintypes.h"

bool EditRefDone(DWORD);
bool ActivateRefDone(DWORD);
bool AssignRefDone(DWORD);
bool PickOriginDone(DWORD);
bool PickRotationCentreDone(DWORD);
void RefDone_Register();
