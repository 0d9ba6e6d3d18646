// The commands that act on the walls of a machining's contour: "Dépouille" (30102, the draft
// angles) and "Ouverture Paroi" (30141, the open walls), and the element picks that the side
// panel's edit pages start.
#pragma once

#include "base/wintypes.h"

// The messages of the edit pages: take the picked elements (the pick still current), and the
// pick is over.
enum : UINT { WM_EDIT_PAGE_PICK = 1516, WM_EDIT_PAGE_PICK_OVER = 1517 };

bool DraftsDone(DWORD);
bool WallOpeningDone(DWORD);
bool EditPagePickDone(DWORD);
void WallCommands_Register();
