// Name tests of the importers.
#pragma once

#include <cctype>
#include <cstring>

// True when the name ends with ext (".dxf"), compared without case; a name no longer than the
// extension does not.
inline bool EndsWithNoCase(const char* name, const char* ext)
{
    if (!name)
        return false;
    const size_t n = std::strlen(name), e = std::strlen(ext);
    if (n < e)
        return false;
    for (size_t i = 0; i < e; ++i)
        if (std::tolower(static_cast<unsigned char>(name[n - e + i])) != std::tolower(static_cast<unsigned char>(ext[i])))
            return false;
    return true;
}
