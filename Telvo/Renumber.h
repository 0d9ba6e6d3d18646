// Block renumbering of an NC program's text (lines in CR LF): blank lines removed, a text
// replaced, old block numbers removed, new ones given with a head text, a width and a trail
// text, the parts between an end text and the next start text left alone, and the targets of
// the jumps (after GOTO, and after P outside cycles, dwells and subprogram calls) rewritten to
// the new numbers. The settings live in .ren files.
#pragma once

#include "base/CString.h"

#include <string>

struct RenumberSettings {
    CString lineStartChars = "@(0";
    int firstNumber = 1;
    int leadingZeros = 0;
    CString headText = "N";
    int increment = 10;
    int width = 0;                // 0 to 20
    int removeEmptyLines = 1;
    int removeNumbering = 0;
    int jumpManagement = 0;
    CString trailText = " ";
    CString endText;
    CString startText;
    CString commentText;
    int lineStartRule = 0;        // 0 lines starting with the characters are not numbered, 1 only they are
    int numberCommentLines = 0;
    CString replace;
    CString replaceBy;
    int range = 0;                // 0 whole text, 1 from the caret, 2 the selection
};

// The number text of a line: head text, number (width, leading zeros) and trail text.
CString Renumber_NumberText(const RenumberSettings& s, int number);

// The text renumbered; selStart and selEnd (byte indices) give the caret and the selection
// for the ranges 1 and 2.
CString Renumber_Text(const CString& text, const RenumberSettings& s, int selStart = 0, int selEnd = 0);

// Reads a .ren file into s, each value as it comes (a file damaged part way keeps the values
// read before the damage): 1 when the file could be read, 0 when not (s unchanged).
int Renumber_ReadSettings(const char* path, RenumberSettings& s);
// Writes the five records (CR LF) to a temporary file renamed over path: 1, or 0 with the
// system's reason in *error.
int Renumber_WriteSettings(const char* path, const RenumberSettings& s, std::string* error = nullptr);
