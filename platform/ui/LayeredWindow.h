// Layered top-level windows: an opacity for the whole window and a colour key whose pixels,
// as the window paints itself, are left out of its shape. And the notification windows'
// form: frameless, above the other windows, no task-bar entry, shown without taking the focus.
#pragma once

#include "ui/Wnd.h"

inline constexpr DWORD WS_EX_LAYERED = 0x00080000;
inline constexpr DWORD LWA_COLORKEY = 0x1, LWA_ALPHA = 0x2;

// flags: LWA_ALPHA gives the opacity (0 invisible, 255 opaque), LWA_COLORKEY the shape left
// after the key's pixels are taken out (the window's picture as it paints now).
BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags);
// What was set last; FALSE for a window that was never given any.
BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* key, BYTE* alpha, DWORD* flags);
// Whether the client point lies in the window's shape (a window without a colour key: its
// whole client area).
BOOL IsPointInWindowShape(HWND hwnd, POINT client);
// A top-level pop-up made a topmost tool window that shows without being activated.
BOOL MakeTopMostToolWindow(HWND hwnd);
