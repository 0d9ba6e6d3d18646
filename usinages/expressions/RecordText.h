// Texts inside quoted record values.
//
// Record writers put texts (descriptions, holder texts, technology strings...)
// between double quotes on one line. A text that holds a double quote, a CR or
// a LF would break its record, so such a text is written marked: it starts with
// the byte 0x1B and every double quote, back-slash and control byte in it is
// written as a three-digit decimal escape ("\034", "\013\010", "\092").
// Any other text is written exactly as it is, and a value that does not start
// with the mark is read exactly as it stands (Windows paths with back-slashes
// and digits included), so every record written without the mark reads as before.
#pragma once

#include "base/CString.h"

// The text as it goes between the quotes of a record value.
CString Record_EncodeText(const CString& text);
// The text of a record value as read between its quotes.
CString Record_DecodeText(const CString& value);
