/*
 * Reads a number format from left to right, builds a number with as many digits as it asks for,
 * and has CPp::Format_Reel write it behind the word. The index i only moves forward: sign, integer
 * digit count, decimal character, decimals. The counts are then corrected and limited before the
 * value and the total width are computed from them. A format without an integer digit count ends
 * early with the "#" text.
 */
#include "PpsFormatSample.h"

#include "pp_host/PpInterface.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

const char kSampleDigits[] = "123456789123456789123456789";

// The number formed by the first n sample digits.
double SampleNumber(int n)
{
    double v = 0.0;
    // Stops at the end of the sample text, so no more than 27 digits are used: n = 3 gives 123, n
    // = 0 gives 0.
    for (int i = 0; i < n && kSampleDigits[i]; ++i)
        v = v * 10.0 + (kSampleDigits[i] - '0');
    return v;
}

} // namespace

CString Pps_FormatSample(const CString& word, const CString& format, int decimForced, bool signMarks)
{
    const CString invalid("#########");
    std::string s;
    if (signMarks) {
        CString f = format;
        f.Trim();
        s = f.str();
    } else {
        for (char c : format.str())
            if (c != ' ')
                s += c;
    }
    if (s.empty())
        return invalid;
    size_t i = 0;
    char sign = ' ';
    // "--" has to be tested before "-", or its second character would be met where a digit is
    // required and the format refused.
    if (signMarks && s.compare(0, 2, "--") == 0) {
        sign = '-';
        i = 2;
    } else if (s[0] == '+') {
        sign = '+';
        i = 1;
    } else if (signMarks && s[0] == '-') {
        sign = '0';
        i = 1;
    }
    // The integer digit count: at most its first two characters.
    size_t j = i;
    // With the limit of two digits, "123" means 12 integer digits and 3 decimals.
    while (j < s.size() && j - i < 2 && IsDigit(s[j]))
        ++j;
    if (j == i)
        return invalid;
    const std::string intCount = s.substr(i, j - i);
    i = j;
    char decimalChar = 0;
    std::string decCount;
    // Any character that is not a digit is accepted as the decimal character, so "5,3" selects a
    // comma. Whatever follows the decimals is ignored.
    if (i < s.size() && !IsDigit(s[i])) {
        decimalChar = s[i];
        ++i;
        while (i < s.size() && IsDigit(s[i]))
            decCount += s[i++];
    } else {
        if (decimForced)
            decimalChar = '.';
        while (i < s.size() && IsDigit(s[i]))
            decCount += s[i++];
    }

    int n = std::atoi(intCount.c_str());
    char leadZeros = 'N';
    // The leading 0 is a flag that also takes one off the count: "03" gives n = 2, and the total
    // width gets that place back below.
    if (intCount[0] == '0') {
        n -= 1;
        leadZeros = 'Y';
    }
    // Nine digits at most keep the number within the range of int.
    int m = decCount.empty() ? 0 : std::atoi(decCount.substr(0, 9).c_str());
    char trailZeros = 'N';
    if (!decCount.empty() && decCount[0] == '0') {
        m -= 1;
        trailZeros = 'Y';
    }
    if (n < 0)
        n = 0;
    if (m < 0)
        m = 0;
    if (m > 27)
        m = 27;
    // "5.3" gives 12345 + 123 / 1000 = 12345.123, with a total width of 5 + 3 + 1 = 9.
    const double value = SampleNumber(n) + SampleNumber(m) / std::pow(10.0, m);
    // Raised only after the value is built, so the added decimal has no sample digit: "5.04" makes
    // .123 from three digits and then asks for four decimals.
    if (trailZeros == 'Y')
        m += 1;
    int total = n + m;
    if (sign == '+')
        ++total;
    if (decimalChar)
        ++total;
    if (leadZeros == 'Y')
        ++total;
    // The width is passed as a char, and 127 is the most a signed one holds; 99 integer digits
    // with 28 decimals, sign and point would exceed it.
    if (total > 127)
        total = 127;
    CString number;
    CPp::Format_Reel(value, &number, static_cast<char>(total), static_cast<char>(m), "0", leadZeros, trailZeros, sign,
                     decimalChar, static_cast<char>(decimForced ? 1 : 0));
    return word + number;
}
