/*
 * Writes a position as one line of text and reads such a line back into five numbers. The reader
 * does not depend on the writer's separators: it blanks out whatever cannot belong to a number,
 * then parses the blank-separated pieces in order.
 */
#include "drilling_turning/holes_dialog/HolePositionFiles.h"

#include <cstring>
#include <string>

#include "expressions/NumberText.h"

CString Hole_PositionLine(const CPosition& p, bool semicolons, bool diamsDepths)
{
    CString line;
    if (diamsDepths)
        line.Format(semicolons ? "%lf;%lf;%lf;%lf;%lf" : "%lf %lf %lf %lf %lf", p.point.x, p.point.y, p.point.z,
                    p.diameter, p.depth);
    else
        line.Format(semicolons ? "%lf;%lf;%lf" : "%lf %lf %lf", p.point.x, p.point.y, p.point.z);
    return line;
}

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

bool Hole_ReadPositionLine(const char* text, double values[5])
{
    for (int i = 0; i < 5; ++i)
        values[i] = 0.0;
    std::string s = text ? text : "";
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return false;
    s.erase(0, b);
    if (s[0] == '!')
        return false;
    if (s.find_first_of("0123456789") == std::string::npos)
        return false;
    // Leading text goes first, then inner letters become blanks: "X10 Y20" is cut to "10 Y20" and
    // read as 10 and 20.
    const size_t start = s.find_first_of("0123456789.-");
    if (start != std::string::npos)
        s.erase(0, start);
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (IsDigit(c) || c == '.' || c == '-' || c == ' ')
            continue;
        // In "1.5e-3" the e follows a digit and its sign is followed by a digit, so the number
        // stays whole. In "12 end" the e follows a blank and is wiped.
        if ((c == 'e' || c == 'E') && i > 0 && IsDigit(s[i - 1]) && i + 1 < s.size()) {
            const char n = s[i + 1];
            if (IsDigit(n))
                continue;
            if ((n == '-' || n == '+') && i + 2 < s.size() && IsDigit(s[i + 2])) {
                ++i;  // the exponent's sign stays
                continue;
            }
        }
        s[i] = ' ';
    }
    const char* p = s.c_str();
    for (int field = 0; field < 5; ++field) {
        while (*p == ' ')
            ++p;
        if (!*p)
            break;
        const char* end = p;
        const double v = CTextToDouble(p, &end);
        // A piece from which no number can be parsed still takes its place as 0, so the values
        // after it do not shift.
        values[field] = end == p ? 0.0 : v;
        while (*p && *p != ' ')
            ++p;
    }
    return true;
}
