// Keyboard accelerator tables: resources of key, modifiers and command, registered per module
// in code, and their translation of a key message into WM_COMMAND for a window.
#pragma once

#include "ui/Wnd.h"
#include "base/dynlib.h"

#include <vector>

inline constexpr BYTE FVIRTKEY = 0x01;
inline constexpr BYTE FNOINVERT = 0x02;
inline constexpr BYTE FSHIFT = 0x04;
inline constexpr BYTE FCONTROL = 0x08;
inline constexpr BYTE FALT = 0x10;

struct ACCEL
{
    BYTE fVirt;   // FVIRTKEY with the modifier bits; without FVIRTKEY the key is a character
    WORD key;
    WORD cmd;
};

typedef struct HACCEL__* HACCEL;

void RegisterAcceleratorResource(HMODULE module, UINT id, const std::vector<ACCEL>& entries);
// The table of that number (MAKEINTRESOURCE form), null when none is registered.
HACCEL LoadAccelerators(HINSTANCE module, LPCTSTR name);
// A key-down (or system key-down) whose key and modifiers match an entry sends
// WM_COMMAND (entry command, 1) to the window and answers 1; else 0.
int TranslateAccelerator(HWND target, HACCEL table, MSG* msg);
// The entries of a table (empty for an unknown handle).
const std::vector<ACCEL>& AcceleratorEntries(HACCEL table);
