// The Lua blocks of templates: one Lua 5.2 state per run with the standard libraries, the
// table _CLASS and the five host functions; the chunk runner. A chunk that does not compile or
// raises an error is reported once per chunk text and run (the program would lack its blocks).
#pragma once

#include "base/CString.h"

#include <functional>

struct COstravelTemplateContext;

// Creates the state (closing any earlier one); the template context the functions write with.
void Ostravel_LuaOpen(COstravelTemplateContext* ctx);
void Ostravel_LuaClose();
bool Ostravel_LuaIsOpen();
// Runs a chunk: lines trimmed, empty ones dropped, joined with CR LF.
void Ostravel_LuaRun(const CString& chunk);
// What Mivo_SetSpindleOn calls after storing the first spindle record (the spindle writer).
void Ostravel_LuaSetSpindleWriter(std::function<void()> writer);
