// The texts of the tool pages, registered in the program's string table.
#pragma once

#include "base/wintypes.h"

enum : UINT {
    IDS_TAB_PARAMETERS = 30600, IDS_TAB_TOOL = 30601, IDS_TAB_CONDITIONS = 30602,
    IDS_TAB_DATABASE = 30604, IDS_TAB_USED_TOOLS = 30605,
};

// Once; later calls do nothing.
void ToolPages_RegisterStrings();
