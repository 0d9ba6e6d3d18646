#include "expressions/RecordReaders.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "expressions/NumberText.h"

namespace {

// Walks the values of a line and hands each one's text to store(index, text);
// returns the number of values on the line.
template <typename Store>
int ScanValues(const char* line, Store store)
{
    if (!line)
        return 0;
    const char* rest = line;
    int count = 0;
    for (;;) {
        const char* start = std::strchr(rest, '"');
        if (!start)
            start = std::strchr(rest, '=');
        if (!start)
            break;
        rest = start + 1;
        const char* end = std::strchr(rest, '"');
        if (!end)
            end = std::strchr(rest, ' ');
        bool last = false;
        if (!end) {
            end = rest + std::strlen(rest);
            last = true;
            if (end == rest)
                break;
        }
        store(count, std::string(rest, static_cast<size_t>(end - rest)));
        ++count;
        if (last)
            break;
        rest = end + 1;
    }
    return count;
}

} // namespace

int Record_IntInRange(double v, int lo, int hi, int fallback)
{
    if (std::isnan(v))
        return fallback;
    return Record_IntInRange(Record_TruncToInt(v), lo, hi, fallback);
}

int Read_Doubles(const char* line, double* values, int capacity)
{
    int stored = 0;
    ScanValues(line, [&](int k, const std::string& t) {
        if (values && k < capacity) {
            values[k] = CAtof(t.c_str());
            ++stored;
        }
    });
    return stored;
}

int Read_Ints(const char* line, int* values, int capacity)
{
    int stored = 0;
    ScanValues(line, [&](int k, const std::string& t) {
        if (values && k < capacity) {
            values[k] = CAtoi(t.c_str());
            ++stored;
        }
    });
    return stored;
}

int Read_Double(const char* line, double& value)
{
    double first = 0.0;
    const int count = ScanValues(line, [&](int k, const std::string& t) {
        if (k == 0)
            first = CAtof(t.c_str());
    });
    value = first;
    return count;
}

int Read_Int(const char* line, int& value)
{
    int first = 0;
    ScanValues(line, [&](int k, const std::string& t) {
        if (k == 0)
            first = CAtoi(t.c_str());
    });
    value = first;
    return first;
}

int Read_Quoted_List(const char* line, CString* texts, int capacity)
{
    if (!line)
        return 0;
    int stored = 0;
    const char* rest = line;
    while (const char* open = std::strchr(rest, '"')) {
        rest = open + 1;
        const char* close = std::strchr(rest, '"');
        if (!close)
            break;
        if (texts && stored < capacity)
            texts[stored++] = CString(rest, static_cast<int>(close - rest));
        rest = close + 1;
    }
    return stored;
}

void Read_Quoted(const char* line, CString& text)
{
    text.Empty();
    if (!line)
        return;
    const char* open = std::strchr(line, '"');
    if (!open)
        return;
    const char* close = std::strchr(open + 1, '"');
    if (!close)
        return;
    text = CString(open + 1, static_cast<int>(close - open - 1));
}

bool Match_Wildcard(const char* pattern, const char* text)
{
    if (!pattern || !text)
        return false;
    // Greedy walk with one back-tracking point: the last "*" seen and the
    // text position it was tried against. Linear in practice, never recursive.
    const char* p = pattern;
    const char* t = text;
    const char* starP = nullptr;
    const char* starT = nullptr;
    while (*t) {
        if (*p == '*') {
            while (*p == '*')
                ++p;
            if (!*p)
                return true;
            starP = p;
            starT = t;
        } else if (*p && (*p == '?' || *p == *t)) {
            ++p;
            ++t;
        } else if (starP) {
            p = starP;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (*p == '*')
        ++p;
    return *p == 0;
}
