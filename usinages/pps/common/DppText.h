// Texts of the post-processor configuration file (.dpp): the quoted values of a line,
// the escapes of multi-line texts and double quotes, numbers written without regard to
// the process's locale, and the line helpers that the engine shares.
//
// A line holds one key and its values, each value between double quotes. Every text
// value is written through Dpp_EncodeText: a CR LF (or a lone LF) becomes the bytes
// 0x01 0x02 and a double quote the byte 0x03; a text holding neither is written as it
// stands. Every text value read goes through Dpp_DecodeText, which turns 0x01 and the
// byte after it into CR LF and 0x03 into a double quote; the writers never produce
// these bytes otherwise, so every file written by earlier versions reads as before.
#pragma once

#include <climits>
#include <vector>

#include "base/CString.h"

// The values of a line, in order: the texts between its first and second double quote,
// its third and fourth, and so on; a quote without a partner ends the list. At most
// maxCount values.
std::vector<CString> Dpp_QuotedValues(const CString& line, int maxCount = INT_MAX);
// The text between the first and the second double quote; empty when there are fewer
// than two.
CString Dpp_FirstValue(const CString& line);
// Value i (from 0) of a list, empty when the list is shorter.
CString Dpp_Value(const std::vector<CString>& values, size_t i);

// CR LF (and a lone LF) to 0x01 0x02; 0x01 and whatever byte follows it back to CR LF.
CString Dpp_EncodeLines(const CString& text);
CString Dpp_DecodeLines(const CString& text);
// Double quote to 0x03 and back.
CString Dpp_EncodeQuotes(const CString& text);
CString Dpp_DecodeQuotes(const CString& text);
// Both escapes: what every writer puts between the quotes, and what every reader takes.
CString Dpp_EncodeText(const CString& text);
CString Dpp_DecodeText(const CString& value);

// True when the line begins with the key, byte for byte.
bool Dpp_StartsWith(const CString& line, const char* key);
// A value as an integer or a real: a value that does not start with a number reads as 0.
int Dpp_Int(const CString& value);
double Dpp_Real(const CString& value);
// printf formatting of one real ("%7.3f", "%f") in the "C" locale.
CString Dpp_FormatReal(const char* format, double value);
// The text without its trailing blanks and line breaks.
CString Dpp_TrimEnd(const CString& text);
// Removes the first line from the text and returns it: the line ends where the first
// LF CR pair begins (both removed), else at the first LF (removed; a CR before it
// stays); a text without LF is returned whole and the text becomes empty.
CString Dpp_FirstLine(CString& text);
