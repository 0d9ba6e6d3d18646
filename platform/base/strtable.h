// String tables: the texts that the programs and libraries load by number.
// Each module (the program, or a library by its HMODULE) has its own table;
// a program registers its rows once at start, a library in its init entry.
#pragma once

#include <cstddef>

#include "base/CString.h"
#include "base/dynlib.h"
#include "base/wintypes.h"

struct StringTableRow {
    UINT id;
    const char* text;
};

// Adds the rows to the module's table (null: the program's), copying the
// texts; a row whose id is already there replaces it. Texts are Windows-1252
// bytes; the Utf8 form converts texts written in UTF-8 sources once here.
void RegisterStringTable(HMODULE module, const StringTableRow* rows, size_t count);
void RegisterStringTableUtf8(HMODULE module, const StringTableRow* rows, size_t count);
inline void RegisterStringTable(const StringTableRow* rows, size_t count) { RegisterStringTable(nullptr, rows, count); }
// Forgets the module's table (a library about to be unloaded).
void ClearStringTable(HMODULE module);

// The module whose table LoadString(id) reads first (null: the program).
HMODULE AfxGetResourceHandle();
void AfxSetResourceHandle(HMODULE module);

// From the resource module's table, else the program's; empty when unknown.
CString LoadString(UINT id);
// From that module's table only; false (and an empty text) when unknown.
bool LoadStringFrom(HMODULE module, UINT id, CString& text);
// CString::LoadString in free form: the text of id into text; false when unknown.
bool AfxLoadString(UINT id, CString& text);
// The text of id; when no table has it, the program's table first takes the row (id, utf8,
// a UTF-8 text), so that the text is there for every later load.
CString LoadStringOrRegister(UINT id, const char* utf8);
// Win32 form: at most size-1 bytes and a 0 into buffer; the length copied,
// 0 when the id is unknown.
int LoadString(HINSTANCE module, UINT id, LPTSTR buffer, int size);
