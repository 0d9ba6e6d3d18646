// The pictures of the tool and cycle dialogs, drawn in code and registered by number in the
// program's resources: the tool type icons (15 x 15), the orientation icons, the tool and
// dimension pictures, the tab icons (16 x 16) and the shared up, down, open and save images.
#pragma once

#include "base/wintypes.h"

enum : UINT {
    IDI_TOOL_BLANK = 492,                 // a type button without a type
    IDI_TAB_PARAMS = 362, IDI_TAB_DATABASE_DLG = 363, IDI_TAB_CONDITIONS = 364,
    IDI_TAB_DATABASE = 374, IDI_TAB_USED = 375,
    // The application's button images.
    IDB_APP_UP = 9801, IDB_APP_DOWN = 9802, IDB_APP_OPEN = 9803, IDB_APP_SAVE = 9804,
};

// The size of the tool pictures (bitmaps).
inline constexpr int kToolPictureWidth = 160;
inline constexpr int kToolPictureHeight = 120;

// Registers every picture once (later calls do nothing).
void ToolImages_Register();
