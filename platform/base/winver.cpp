/*
 * Answers both version queries from one set of constants, so the packed number and the record
 * agree.
 */
#include "base/winver.h"

#include <cstring>

namespace {
constexpr DWORD kMajor = 5;
constexpr DWORD kMinor = 1;
constexpr DWORD kBuild = 2600;
}

DWORD GetVersion()
{
    // 5, 1 and 2600 (0xA28) pack to 0x0A280105, with the high bit clear.
    return kMajor | (kMinor << 8) | (kBuild << 16);
}

BOOL GetVersionEx(LPOSVERSIONINFO info)
{
    if (!info || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFO))
        return FALSE;
    info->dwMajorVersion = kMajor;
    info->dwMinorVersion = kMinor;
    info->dwBuildNumber = kBuild;
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
    return TRUE;
}
