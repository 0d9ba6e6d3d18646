// Readers of the older key-and-value parameter lines ("KEY = value", with
// "!" comment lines and "#" end-of-line comments) and the colour texts
// "RGB(r,g,b)".
//
// A block is read line by line: each line is prepared by Split_Param_Line and
// offered to one typed reader per known key; the first reader whose key
// begins the prepared line takes the value.
//
// Every typed reader exists with the key first and with the prepared line
// first (both orders are in use); the argument types choose the form: the key
// is a plain C string, the line a CString. Passing two CStrings (or two
// C strings) does not compile: say which one is the key.
#pragma once

#include "base/CString.h"
#include "base/wintypes.h"

class CFormulaValue;

// Prepares a raw line. A line whose first character is "!" is a comment:
// prepared = the raw line, value untouched, result 0. Otherwise prepared = the
// line cut before its first "#", every "," made ".", trimmed at both ends;
// value = the trimmed text after its first "=" (empty without one); result 1.
int Split_Param_Line(const char* rawLine, CString& prepared, CString& value);

// True when the prepared line begins with the whole key (case-sensitive);
// the value is stored only then.
bool Read_Param_Formula(const char* key, const CString& line, const CString& value, CFormulaValue& out);
bool Read_Param_Formula(const CString& line, const char* key, const CString& value, CFormulaValue& out);
bool Read_Param_String(const char* key, const CString& line, const CString& value, CString& out);
bool Read_Param_String(const CString& line, const char* key, const CString& value, CString& out);
bool Read_Param_Double(const char* key, const CString& line, const CString& value, double& out);
bool Read_Param_Double(const CString& line, const char* key, const CString& value, double& out);
bool Read_Param_Int(const char* key, const CString& line, const CString& value, int& out);
bool Read_Param_Int(const CString& line, const char* key, const CString& value, int& out);
// atoi of the value, truncated to 8 bits.
bool Read_Param_Byte(const char* key, const CString& line, const CString& value, BYTE& out);
bool Read_Param_Byte(const CString& line, const char* key, const CString& value, BYTE& out);

// "RGB(%d,%d,%d)" with the red, green and blue bytes of the colour.
void Color2RgbString(COLORREF color, CString& text);
// The colour of such a text. A part that is missing from the text reads as 0.
COLORREF RgbString2Color(const char* text);
