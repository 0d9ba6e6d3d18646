// The searches of the main window's go-to commands on an editor's text: address words (a
// letter, then the run of blanks and digits after it, whose leading integer is the word's
// value), lines, blocks and tools. Positions are byte indices, CR LF counting as two.
#pragma once

#include "base/CString.h"

struct TextRange {
    int start = 0;
    int end = 0;
};

// The value of the run of " 0123456789" that starts at index from; its length into *length.
int Telvo_WordValue(const CString& text, int from, int* length);

// The next word of one of the letters ("Ff") whose value is not 0, from the selection
// (its start when empty, one further otherwise); with wrap a second pass from the top up to
// that start. False when none; the range is the letter and its run.
bool Telvo_FindNextLetterNumber(const CString& text, TextRange selection, const char* letters, bool wrap,
                                TextRange& found);
// The first word "N" or "n" whose value is block (block 0: an N not followed by a number).
bool Telvo_FindBlock(const CString& text, int block, TextRange& found);
// The next word "T" or "t" from the selection whose value is tool, or any non-zero one when
// tool is -1; then from the top up to the selection.
bool Telvo_FindTool(const CString& text, TextRange selection, int tool, TextRange& found);
// The whole line number (1-based, brought into the text's lines) without its line end.
TextRange Telvo_LineRange(const CString& text, int line);

// The value dialog's filters: 0 the text, 1 its leading digits, 2 its leading digits and points.
CString Telvo_FilterValue(const CString& value, int mode);
