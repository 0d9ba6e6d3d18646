#include "Telvo/TelvoCommandLine.h"

#include <algorithm>
#include <climits>

namespace {

bool IsOption(const std::string& a)
{
    if (!a.empty() && a[0] == '-')
        return true;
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
        long long n = 0;
        for (; i < a.size() && a[i] >= '0' && a[i] <= '9'; ++i)
            n = std::min<long long>(n * 10 + (a[i] - '0'), INT_MAX);
        line.machines.push_back(static_cast<int>(n));
    }
    return line;
}
