// The quoted texts of a record line read through the shared record-text helper.
//
// The readers of the cycle records take their values from the prepared line (the line
// cut at "#", commas made points: Split_Param_Line). A text that its writer had to mark
// (it held a double quote or a line break, expressions/RecordText.h) is taken from the raw
// line instead and decoded, so it comes back exactly as it was written.
#pragma once

#include "base/CString.h"

// Up to capacity texts into texts[0..]; returns the number stored.
int Read_Record_Texts(const char* rawLine, const char* preparedLine, CString* texts, int capacity);
// The first quoted text of the value part (the text after the first "=") of the line.
CString Read_Record_Value_Text(const char* rawLine, const char* preparedValue);
