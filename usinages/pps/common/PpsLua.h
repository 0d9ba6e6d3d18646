// The Lua blocks of the post-processors' configurations: one Lua 5.2 state per run with the
// table _CLASS and the five host functions, and the chunk runner. Each plug-in links its own
// copy and says through CPpsLuaHost where the functions write, count and start the spindle.
//
// The state is a sandbox: the base functions that cannot reach the system, string, table, math
// and os.time/clock/date; no io, package, debug, require, dofile, loadfile, binary chunk or
// string.dump. A chunk that does not compile or raises an error is reported once per chunk text
// and run. A chunk that runs too many instructions or too long is stopped with its message, and
// the later chunks of the run are not run; the state's memory is bounded.
#pragma once

#include "base/CString.h"

#include <functional>

struct CPpsLuaHost {
    // Mivo_write's text (empty with no argument), to the plug-in's block writer.
    std::function<void(const CString&)> Write;
    // Mivo_gettool_order_num: the plug-in's tool order counter.
    std::function<int()> ToolOrder;
    // Mivo_SetSpindleOn, after the first spindle record is stored in Pp: the spindle writer.
    std::function<void()> SpindleOn;
    // Mivo_write of a number: with "%f" (true) or as Lua writes it (false: 3 gives "3").
    bool NumbersWithDecimals = false;
};

// Creates the state (closing any earlier one).
void Pps_LuaOpen(CPpsLuaHost host);
void Pps_LuaClose();
bool Pps_LuaIsOpen();
// Runs a chunk: cut at CR LF, lines trimmed, empty ones dropped, joined with CR LF.
void Pps_LuaRun(const CString& chunk);
