#include "expressions/NumberText.h"

#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace {

locale_t CLocale()
{
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

} // namespace

double CTextToDouble(const char* s, const char** end)
{
    if (!s) {
        if (end)
            *end = s;
        return 0.0;
    }
    char* e = nullptr;
    const locale_t loc = CLocale();
    const double v = loc ? strtod_l(s, &e, loc) : std::strtod(s, &e);
    if (end)
        *end = e;
    return v;
}

int CAtoi(const char* s)
{
    if (!s)
        return 0;
    const int savedErrno = errno;
    const long long v = std::strtoll(s, nullptr, 10);
    errno = savedErrno;
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}
