/*
 * Cuts configuration lines into values, converts those values and writes them back as text. A
 * reader splits a line at its quotes first and decodes each value afterwards; a writer encodes a
 * value before putting quotes around it, so a quote or line break inside a value cannot pass for
 * one of the line's own. A missing value comes out as an empty text, not as an error.
 * Dpp_FirstLine is the one function that changes its argument.
 */
#include "DppText.h"

#include <clocale>
#include <cstdio>
#include <locale.h>

#include "expressions/NumberText.h"

std::vector<CString> Dpp_QuotedValues(const CString& line, int maxCount)
{
    std::vector<CString> values;
    const std::string& s = line.str();
    size_t pos = 0;
    while (static_cast<int>(values.size()) < maxCount) {
        // The search resumes behind each closing quote, so whatever stands between two values is
        // skipped. With three quotes in a line, only the text between the first two is returned.
        const size_t open = s.find('"', pos);
        if (open == std::string::npos)
            break;
        const size_t close = s.find('"', open + 1);
        if (close == std::string::npos)
            break;
        values.emplace_back(s.substr(open + 1, close - open - 1));
        pos = close + 1;
    }
    return values;
}

CString Dpp_FirstValue(const CString& line)
{
    const std::vector<CString> v = Dpp_QuotedValues(line, 1);
    return v.empty() ? CString() : v[0];
}

CString Dpp_Value(const std::vector<CString>& values, size_t i)
{
    return i < values.size() ? values[i] : CString();
}

CString Dpp_EncodeLines(const CString& text)
{
    const std::string& s = text.str();
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        // CR LF is taken as one break, and the extra step over the LF keeps it from being encoded
        // a second time. A CR with no LF behind it is copied as it is.
        if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') {
            out += "\x01\x02";
            ++i;
        } else if (s[i] == '\n') {
            out += "\x01\x02";
        } else {
            out += s[i];
        }
    }
    return CString(std::move(out));
}

CString Dpp_DecodeLines(const CString& text)
{
    const std::string& s = text.str();
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\x01') {
            out += "\r\n";
            // The second byte is skipped without a check. If 0x01 is the last byte, the index
            // merely passes the end and the loop stops.
            ++i;
        } else {
            out += s[i];
        }
    }
    return CString(std::move(out));
}

CString Dpp_EncodeQuotes(const CString& text)
{
    CString out = text;
    out.Replace('"', '\x03');
    return out;
}

CString Dpp_DecodeQuotes(const CString& text)
{
    CString out = text;
    out.Replace('\x03', '"');
    return out;
}

CString Dpp_EncodeText(const CString& text)
{
    return Dpp_EncodeQuotes(Dpp_EncodeLines(text));
}

CString Dpp_DecodeText(const CString& value)
{
    return Dpp_DecodeLines(Dpp_DecodeQuotes(value));
}

bool Dpp_StartsWith(const CString& line, const char* key)
{
    // compare takes no more of the line than the key's length, so a line shorter than the key is
    // simply unequal, and an empty key matches every line.
    return line.str().compare(0, std::char_traits<char>::length(key), key) == 0;
}

int Dpp_Int(const CString& value)
{
    return CAtoi(value.GetString());
}

double Dpp_Real(const CString& value)
{
    // A decimal number with a point, as far as it goes; no hexadecimal, infinity or NaN.
    const std::string& s = value.str();
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    const size_t start = i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    // Moves i past a run of digits and returns its length. Adding the runs on both sides of the
    // point lets "12." and ".5" count as numbers, while "." or "-" alone gives 0.
    auto digits = [&]() {
        const size_t from = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            ++i;
        return i - from;
    };
    size_t count = digits();
    if (i < s.size() && s[i] == '.') {
        ++i;
        count += digits();
    }
    if (count == 0)
        return 0.0;
    // The exponent is taken only when a digit follows: "2e+3" is read whole as 2000, while "2e"
    // and "2e+" stop at 2.
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            ++j;
        if (j < s.size() && s[j] >= '0' && s[j] <= '9') {
            i = j;
            digits();
        }
    }
    // Only the checked part is converted: "-1.5mm" is passed on as "-1.5" and "0x1F" as "0".
    return CAtof(s.substr(start, i - start).c_str());
}

CString Dpp_FormatReal(const char* format, double value)
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const locale_t previous = c ? uselocale(c) : static_cast<locale_t>(nullptr);
    char buffer[512];
    // A longer result is cut at 511 characters. The largest double in "%f" needs 309 digits and 6
    // decimals, so it fits.
    std::snprintf(buffer, sizeof buffer, format, value);
    if (c)
        uselocale(previous);
    return CString(buffer);
}

CString Dpp_TrimEnd(const CString& text)
{
    CString out = text;
    out.TrimRight(" \t\r\n");
    return out;
}

CString Dpp_FirstLine(CString& text)
{
    // A reference to the caller's own string: the erase and clear calls below are what shorten the
    // text.
    std::string& s = text.str();
    const size_t pair = s.find("\n\r");
    const size_t lf = s.find('\n');
    CString line;
    // An LF CR pair wins even over an earlier lone LF: "a", LF, "b", LF, CR, "c" returns "a", LF,
    // "b" and leaves "c".
    if (pair != std::string::npos) {
        line = CString(s.substr(0, pair));
        s.erase(0, pair + 2);
    } else if (lf != std::string::npos) {
        line = CString(s.substr(0, lf));
        s.erase(0, lf + 1);
    } else {
        line = text;
        s.clear();
    }
    return line;
}
