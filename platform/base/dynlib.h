// Shared libraries (post-processors, shape plug-ins, fleetbank) over dlopen.
#pragma once

#include "base/CString.h"
#include "base/wintypes.h"

struct HINSTANCE__;
typedef HINSTANCE__* HINSTANCE;
typedef HINSTANCE HMODULE;
// The generic entry point type: callers cast it to the entry's own type.
typedef void (*FARPROC)();

// dlopen(RTLD_NOW | RTLD_LOCAL): every symbol is bound at load time, and a
// library's symbols never satisfy another library. "\" separators are taken as
// "/". Null on failure, with the reason in GetLastErrorText().
HMODULE LoadLibrary(LPCTSTR path);
// Null when the symbol is missing (reason in GetLastErrorText()).
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
// Test hook: called with the path of every LoadLibrary attempt (null: none).
void SetLoadLibraryObserver(void (*observer)(LPCTSTR path));
BOOL FreeLibrary(HMODULE module);

// The reason of the last failed LoadLibrary/GetProcAddress/FreeLibrary of
// this thread, or of a failed process start (process.h); empty after success.
CString GetLastErrorText();
void SetLastErrorText(const CString& text);

// Win32 form: the full path of the module (null: the running executable) into
// buffer, cut to size-1 bytes and 0-terminated; returns the length copied,
// size when the path was cut, 0 on failure.
DWORD GetModuleFileName(HMODULE module, LPTSTR buffer, DWORD size);
// The same as a text; empty on failure.
CString GetModuleFilePath(HMODULE module = nullptr);
// The module that holds the code or data at address: null for the running
// executable, else the handle that LoadLibrary gave (or would give) for that
// library. A plug-in finds its own handle (its string table, its folder) with
// the address of one of its functions.
HMODULE GetModuleHandleOfAddress(const void* address);
