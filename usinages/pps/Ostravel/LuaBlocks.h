// The Lua blocks of templates: one Lua 5.2 state per run, the table _CLASS and the five host
// functions; the chunk runner. A chunk that does not compile or raises an error is reported
// once per chunk text and run (the program would lack its blocks). The state is a sandbox: the
// base functions that cannot reach the system, string, table, math and os.time/clock/date; no
// io, package, debug, dofile, loadfile or binary chunk. A chunk that runs too many instructions
// or too long, is stopped with its message, and the later chunks of the run are not run; the
// state's memory is bounded.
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
