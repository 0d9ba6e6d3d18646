/*
 * Supplies a per-thread random sequence and switches the process's numeric locale between "C" and
 * the environment's setting.
 */
#include "base/crt.h"

#include <clocale>
#include <langinfo.h>
#include <locale.h>

namespace {
thread_local unsigned int t_randState = 1;
}

int mivo_rand()
{
    // The unsigned arithmetic wraps modulo 2^32. From state 1 the new state is 2745024, and its
    // bits 16 to 30 give 41.
    t_randState = t_randState * 214013u + 2531011u;
    return static_cast<int>((t_randState >> 16) & 0x7FFFu);
}

void mivo_srand(unsigned int seed)
{
    t_randState = seed;
}

std::string SetNumericLocaleC()
{
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied before the next call, because setlocale may overwrite the text it returned.
    std::string name = previous ? previous : "C";
    std::setlocale(LC_NUMERIC, "C");
    return name;
}

void SetNumericLocaleUserDefault()
{
    if (!std::setlocale(LC_NUMERIC, ""))
        std::setlocale(LC_NUMERIC, "C");
}

std::string GetUserDecimalSeparator()
{
    locale_t loc = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
    if (loc == static_cast<locale_t>(0))
        return ".";
    const char* radix = nl_langinfo_l(RADIXCHAR, loc);
    std::string sep = (radix && *radix) ? radix : ".";
    freelocale(loc);
    return sep;
}
