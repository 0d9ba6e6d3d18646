// The commands that act on the walls of a machining's contour: "Dépouille" (30102, the draft
// angles) and "Ouverture Paroi" (30141, the open walls); the routine of the element picks that
// the side panel's edit pages start (EditPagePickDone, frame/UviewPageEdit.h) is registered
// with them.
#pragma once

#include "base/wintypes.h"

bool DraftsDone(DWORD);
bool WallOpeningDone(DWORD);
// "Gestion Attaches" (30151): the tabs dialog of the contour holding the picked element.
bool TabsDone(DWORD);
void WallCommands_Register();
