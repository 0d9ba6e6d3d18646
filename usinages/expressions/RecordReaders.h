// Readers of the values of one record line.
//
// A value starts right after a double quote or, when the rest of the line
// holds no double quote, right after an equals sign; it ends before the next
// double quote or, when the rest holds none, before the next blank, or at the
// end of the line. Numbers are converted like atof/atoi in the "C" locale
// (whatever the process locale): a point is the decimal separator, the
// conversion stops at the first character that does not fit, no number is 0.
//
// The array readers are told the capacity of the caller's array: values past
// it are ignored. Pass an array directly to have its size taken for you.
#pragma once

#include <climits>
#include <cmath>
#include <cstddef>

#include "base/CString.h"

// Stores up to capacity values of the line into values[0..]; returns the
// number stored.
int Read_Doubles(const char* line, double* values, int capacity);
int Read_Ints(const char* line, int* values, int capacity);

template <std::size_t N>
inline int Read_Doubles(const char* line, double (&values)[N]) { return Read_Doubles(line, values, static_cast<int>(N)); }
template <std::size_t N>
inline int Read_Ints(const char* line, int (&values)[N]) { return Read_Ints(line, values, static_cast<int>(N)); }

// The first value of the line (0 when it has none) goes to value; returns the
// number of values on the line.
int Read_Double(const char* line, double& value);
// Returns the first value of the line as an int (0 when it has none) and
// stores it in value too.
int Read_Int(const char* line, int& value);

// Every text enclosed in a pair of double quotes, in order, taken as it
// stands; stores up to capacity of them and returns the number stored.
int Read_Quoted_List(const char* line, CString* texts, int capacity);
template <std::size_t N>
inline int Read_Quoted_List(const char* line, CString (&texts)[N]) { return Read_Quoted_List(line, texts, static_cast<int>(N)); }

// The one conversion of a number read from a file to an int: truncated toward zero, NaN
// gives 0 and values beyond the int range give its limits. Inline: grids of the geometry
// take their cell numbers through it in inner loops.
inline int Record_TruncToInt(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (v <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(v);
}
// A number read from a file that indexes a table or a message: truncated toward zero when
// it lies in [lo, hi], else fallback (NaN included).
int Record_IntInRange(double v, int lo, int hi, int fallback);
inline int Record_IntInRange(int v, int lo, int hi, int fallback) { return v >= lo && v <= hi ? v : fallback; }

// The text between the first two double quotes; empty when there is no pair.
void Read_Quoted(const char* line, CString& text);

// True when the whole text matches the whole pattern: "?" is any one
// character, "*" any run of characters (also empty); other characters match
// only themselves, case-sensitive.
bool Match_Wildcard(const char* pattern, const char* text);
