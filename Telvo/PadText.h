// The editor's text commands on an NC program's text (Windows-1252 bytes, lines ended by
// CR LF, the last one maybe without). Each returns true when it changed the text.
#pragma once

#include "base/CString.h"

// Deletes every line holding nothing but blanks, with its line end.
bool RemoveEmptyLines(CString& text);
// Deletes the control characters 1 to 31 but CR and LF (tabs included).
bool PadText_Clean(CString& text);
// Outside comments ("(" up to ")" or the line end), a blank between a digit, "." or "," and
// a letter or one of "#[]()" that follows it.
bool PadText_InsertSpaces(CString& text);
// Deletes the blanks outside comments.
bool PadText_RemoveSpaces(CString& text);
// Before every CR LF: remove loses its text there; add loses its text there and then gets
// it once. The last line, without CR LF, is left alone.
bool PadText_EditLineEnds(CString& text, const CString& remove, const CString& add);
