// "Copier/Déplacer vers l'origine" (30145): picked drawing elements, work planes and
// machining contours attached to another work plane, or copied into it, keeping their own
// coordinates.
#pragma once

#include "base/wintypes.h"

class CMoveRef;

bool MoveToOriginDone(DWORD);
// The one dialog of the program, made on first use.
CMoveRef& MoveRefDialog();
void MoveToOrigin_Register();
