/*
 * Sorts the arguments in one pass into the first file name and the machine numbers, ignoring the
 * other options.
 */
#include "Telvo/TelvoCommandLine.h"

#include "expressions/NumberText.h"

namespace {

bool IsOption(const std::string& a)
{
    if (!a.empty() && a[0] == '-')
        return true;
    // "/m3" is an option, but a lone "/" is taken as a file.
    return a.size() >= 2 && a[0] == '/' && a.find('/', 1) == std::string::npos;
}

} // namespace

TelvoCommandLine ParseTelvoCommandLine(const std::vector<std::string>& args)
{
    TelvoCommandLine line;
    for (const std::string& a : args) {
        if (!IsOption(a)) {
            if (line.file.empty() && !a.empty())
                line.file = a;
            continue;
        }
        if (a.size() < 2 || (a[1] != 'm' && a[1] != 'M'))
            continue;
        size_t i = 2;
        while (i < a.size() && (a[i] < '0' || a[i] > '9'))
            ++i;
        if (i == a.size())
            continue;
        // For "-m:12" the scan stops at index 3 and 12 is added; a repeated number is added again.
        line.machines.push_back(CAtoi(a.c_str() + i));
    }
    return line;
}
