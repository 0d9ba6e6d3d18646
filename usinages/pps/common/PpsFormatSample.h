// The preview of a word format in the configuration dialogs: the word followed by a sample
// number (as many digits of "123456789123456789123456789" as the format's integer digits and
// decimals) formatted by the host's number formatter; "#########" for a format it cannot read.
#pragma once

#include "base/CString.h"

// The format text: an optional sign mark, one or two digits of integer digits (a leading "0"
// asks for leading zeros), a decimal character (or, without one, "." when the forced decimal
// point is set) and the decimals (a leading "0" asks for trailing zeros). With signMarks the
// marks "+", "-" and "--" are read and blanks at the ends removed; without, "+" alone is a sign
// mark and every blank is removed.
CString Pps_FormatSample(const CString& word, const CString& format, int decimForced, bool signMarks);
