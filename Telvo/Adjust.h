// Feed and spindle-speed adjustment: every word of a letter (F or S) of an NC program scaled by
// a percentage, held between a minimum and a maximum and written with a number of decimals,
// for all tools, only some, or all but some (a T word starts the text of its tool).
#pragma once

#include "base/CString.h"

struct AdjustRequest {
    char letter = 'F';          // 'F' or 'S' (either case is found)
    int percent = 100;          // the integer part of the typed percentage
    int minimum = 10;
    int maximum = 2000;
    int decimals = 0;           // 0 to 4
    int toolMode = 0;           // 0 all tools, 1 only those listed, 2 all but those listed
    CString toolList;           // numbers and ranges ("2;5-7") between blanks, commas, semicolons
};

// Whether the tool is concerned by the mode and list.
bool ToolIsSelected(int tool, int mode, const CString& list);

// The text with its words rewritten; *changed (when given) counts the words rewritten. A word
// is the letter and the run of " 0123456789.," after it holding a digit; its value is read
// as a decimal number (a comma ends it, "F.5" is 0.5); a value of 0 stays as it is.
CString Telvo_AdjustWords(const CString& text, const AdjustRequest& r, int* changed = nullptr);
