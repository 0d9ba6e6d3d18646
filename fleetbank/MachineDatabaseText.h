// Values of the machine database lines: texts between double quotes.
#pragma once

#include <string>

#include "base/CString.h"
#include "expressions/FormulaValue.h"
#include "expressions/RecordText.h"

namespace fleetbank_text {

// A text as it goes between the quotes of a line (a text holding a double
// quote or a line break is written marked, RecordText.h).
inline std::string Q(const CString& text) { return Record_EncodeText(text).str(); }
inline std::string Q(const CFormulaValue& value) { return Record_EncodeText(value.text).str(); }

} // namespace fleetbank_text
