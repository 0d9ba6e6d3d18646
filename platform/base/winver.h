// The system version as the programs query it. This platform answers one fixed version,
// Windows XP (NT 5.1, build 2600): the code that looks at it draws its XP look.
#pragma once

#include "base/wintypes.h"

inline constexpr DWORD VER_PLATFORM_WIN32s = 0;
inline constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
inline constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

struct OSVERSIONINFO
{
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    char szCSDVersion[128];
};
typedef OSVERSIONINFO OSVERSIONINFOA;
typedef OSVERSIONINFO* LPOSVERSIONINFO;

// Packed version: major version in the low byte, minor in the next, the build number in
// the high word; the high bit set for the Windows 9x family.
DWORD GetVersion();
// Fills the record; FALSE when its size field is not sizeof(OSVERSIONINFO).
BOOL GetVersionEx(LPOSVERSIONINFO info);
