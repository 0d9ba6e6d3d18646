// A top-level window's placement: its state, its minimised and maximised positions and its
// normal rectangle (the frame included, screen coordinates).
#pragma once

#include "base/wintypes.h"

class CWnd;

// The flag of a minimised window that comes back maximised.
inline constexpr UINT WPF_RESTORETOMAXIMIZED = 2;

struct WINDOWPLACEMENT {
    UINT length = sizeof(WINDOWPLACEMENT);
    UINT flags = 0;
    UINT showCmd = 0;
    POINT ptMinPosition{-1, -1};
    POINT ptMaxPosition{-1, -1};
    RECT rcNormalPosition{0, 0, 0, 0};
};

// showCmd: SW_SHOWMINIMIZED (minimised), SW_SHOWMAXIMIZED (maximised), else SW_SHOWNORMAL. The
// toolkit has no icon or maximised positions: the ones last set are given back (-1, -1 before).
// FALSE without a window or with a length field that is not the structure's size.
BOOL GetWindowPlacement(CWnd* wnd, WINDOWPLACEMENT* placement);
// Puts the window at its normal rectangle, then in the state of showCmd (SW_HIDE hides it; 2,
// 6 and 7 minimise; 3 maximises; any other shows it normal).
BOOL SetWindowPlacement(CWnd* wnd, const WINDOWPLACEMENT* placement);
