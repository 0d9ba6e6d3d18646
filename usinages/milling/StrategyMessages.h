// The messages of the milling strategies shown in a message box while a path is computed.
#pragma once

#include "base/wintypes.h"

class CString;

// String numbers of the messages.
constexpr UINT IDS_APPROACH_TOO_FAR = 12;  // "Distance d'approche Trop Grande !"
constexpr UINT IDS_RETRACT_TOO_FAR = 17;   // "Distance de retraction Trop Grande !"

// Shows the string in a message box with an OK button; text is the string's wording, used
// when the string table does not hold it yet.
void Strategy_Show_Message(UINT id, const char* text);
// Shows a text (Windows-1252) made while the path is computed in a message box with an OK
// button.
void Strategy_Show_Text(const CString& text);
