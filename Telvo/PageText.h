// The header and footer texts of a printed page: the stored text's date fields of the chosen
// time, then its first "&p" (the page number) and its first "&f" (the document's path or title)
// put in as plain text, so that a "%" in a path prints as it is.
#pragma once

#include "base/CString.h"

#include <ctime>

CString Telvo_FormatPageText(const CString& stored, time_t when, const CString& name, unsigned page);
