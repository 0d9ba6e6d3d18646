// Text-to-number conversions of the C library, always in the "C" locale,
// whatever locale the process (or a toolkit) has set.
#pragma once

// strtod in the "C" locale: *end (when given) receives the first character
// not used.
double CTextToDouble(const char* s, const char** end = nullptr);
// atof in the "C" locale.
inline double CAtof(const char* s) { return CTextToDouble(s); }
// atoi: leading white space, an optional sign and digits; values beyond the
// range of an int are clamped to it.
int CAtoi(const char* s);
