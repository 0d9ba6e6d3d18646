// The Lua blocks of templates on the post-processors' shared binding (PpsLua.h): Mivo_write
// writes through the template writer, Mivo_gettool_order_num gives "$tool_order_num" cut
// toward 0, Mivo_SetSpindleOn calls the spindle writer set below.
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
