// Small text helpers of the record writers and readers and of the text elements.
#pragma once

#include "base/CString.h"
#include "base/wintypes.h"

// Replaces every double quote by the character 3, so the text can stand between the double
// quotes of a record line; UnescapeQuotes turns them back after reading.
void EscapeQuotes(CString& text);
void UnescapeQuotes(CString& text);
DWORD XorFlags(DWORD a, DWORD b);
// 1 plus the number of CR LF pairs (an empty text is one line).
int CountLines(const CString& text);
// The text before the first CR LF, or all of it; false only for an empty text.
bool FirstLine(const CString& text, CString& line);
// Splits the text at each comma and stores the value of each piece (its leading decimal
// number, 0 when it has none) in turn, at most 'capacity' of them (an older file's list may
// be longer than the caller's array); answers the number stored, at least 1 when there is
// room for one.
int ParseNumberList(const CString& text, double* values, int capacity);
