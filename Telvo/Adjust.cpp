#include "Adjust.h"

#include "TelvoSearch.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool InNumberRun(char c) { return c == ' ' || c == '.' || c == ',' || IsDigit(c); }

int LeadingInt(const std::string& s)
{
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+'))
        negative = s[i++] == '-';
    long v = 0;
    for (; i < s.size() && IsDigit(s[i]); ++i)
        v = v > 100000000L ? v : v * 10 + (s[i] - '0');
    return static_cast<int>(negative ? -v : v);
}

// The leading decimal number of the run ("100,5" is 100, ".5" is 0.5), in the "C" way
// whatever the process's locale.
double LeadingNumber(const std::string& s)
{
    size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    double v = 0;
    bool any = false;
    for (; i < s.size() && IsDigit(s[i]); ++i) {
        v = v * 10 + (s[i] - '0');
        any = true;
    }
    if (i < s.size() && s[i] == '.') {
        double scale = 0.1;
        for (++i; i < s.size() && IsDigit(s[i]); ++i, scale /= 10) {
            v += (s[i] - '0') * scale;
            any = true;
        }
    }
    return any ? v : 0;
}

struct ToolRange {
    size_t first, last;
    bool concerned;
};

}  // namespace

bool ToolIsSelected(int tool, int mode, const CString& list)
{
    if (mode == 0)
        return true;
    if (mode != 1 && mode != 2)
        return false;
    const std::string l(list.GetString(), static_cast<size_t>(list.GetLength()));
    bool found = false;
    size_t i = 0;
    while (i <= l.size() && !found) {
        size_t e = i;
        while (e < l.size() && l[e] != ' ' && l[e] != ',' && l[e] != ';')
            ++e;
        const std::string token = l.substr(i, e - i);
        const size_t dash = token.find('-');
        if (dash != std::string::npos) {
            const int low = LeadingInt(token.substr(0, dash)), high = LeadingInt(token.substr(dash + 1));
            found = low <= tool && tool <= high;
        } else {
            found = LeadingInt(token) == tool;
        }
        i = e + 1;
    }
    return mode == 1 ? found : !found;
}

CString Telvo_AdjustWords(const CString& input, const AdjustRequest& r, int* changed)
{
    const std::string text(input.GetString(), static_cast<size_t>(input.GetLength()));
    // The tools' ranges: a T word of a non-zero number to the next one.
    std::vector<ToolRange> ranges;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != 'T' && text[i] != 't')
            continue;
        int length = 0;
        if (Telvo_WordValue(input, static_cast<int>(i + 1), &length) == 0)
            continue;
        size_t e = i + 1;
        while (e < text.size() && InNumberRun(text[e]))
            ++e;
        const int tool = LeadingInt(text.substr(i + 1, e - i - 1));
        if (tool == 0)
            continue;
        if (!ranges.empty())
            ranges.back().last = i - 1;
        ranges.push_back({i, text.size(), ToolIsSelected(tool, r.toolMode, r.toolList)});
    }
    const double factor = r.percent * 0.01;
    const char upper = static_cast<char>(r.letter & ~0x20), lower = static_cast<char>(r.letter | 0x20);
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    int count = 0;
    size_t copied = 0;
    for (size_t a = 0; a < text.size(); ++a) {
        if (text[a] != upper && text[a] != lower)
            continue;
        size_t e = a + 1;
        bool digit = false;
        while (e < text.size() && InNumberRun(text[e])) {
            digit = digit || IsDigit(text[e]);
            ++e;
        }
        if (!digit)
            continue;
        // The blanks after the number stay: they part it from the next word.
        while (e > a + 1 && text[e - 1] == ' ')
            --e;
        const std::string run = text.substr(a + 1, e - a - 1);
        const double v = LeadingNumber(run);
        if (v == 0)
            continue;
        bool change = r.toolMode != 1;
        for (const ToolRange& t : ranges)
            if (t.first <= a && a <= t.last) {
                change = t.concerned;
                break;
            }
        if (!change)
            continue;
        double w = v * factor;
        if (w < r.minimum)
            w = r.minimum;
        if (w > r.maximum)
            w = r.maximum;
        char buf[64];
        std::snprintf(buf, sizeof buf, "%f", w);
        std::string number = buf;
        size_t sep = number.find_first_of(".,");
        if (sep != std::string::npos) {
            const int d = r.decimals < 0 ? 0 : (r.decimals > 6 ? 6 : r.decimals);
            number = d > 0 ? number.substr(0, sep) + "." + number.substr(sep + 1, static_cast<size_t>(d))
                           : number.substr(0, sep);
        }
        out.append(text, copied, a + 1 - copied);
        out += number;
        copied = e;
        a = e - 1;
        ++count;
    }
    out.append(text, copied, std::string::npos);
    if (changed)
        *changed = count;
    return CString(out.c_str(), static_cast<int>(out.size()));
}
