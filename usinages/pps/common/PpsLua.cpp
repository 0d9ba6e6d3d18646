/*
 * Runs Lua text chunks in one lasting state whose memory, instruction count and run time are
 * limited. Pps_LuaOpen creates the state on BoundedAlloc, cuts down its libraries and registers
 * the host functions; Pps_LuaRun then cleans a chunk, arms CountHook, loads and calls the chunk,
 * and reports a failure. The host functions read Pp and hand their results to the callbacks in
 * g_host. Globals set by one chunk stay visible to the next until the state is closed. The
 * file-level variables are shared with no locking, so calls must not overlap.
 */
#include "PpsLua.h"

#include "base/msgbox.h"
#include "pp_host/PpInterface.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

namespace {

lua_State* g_lua = nullptr;
CPpsLuaHost g_host;
// Holds the cleaned script texts, so two chunks that differ only in indentation or blank lines
// share one message.
std::set<std::string> g_reported;

// The bounds of the blocks: a chunk runs at most so many instructions or so long, the state
// holds at most so many bytes. A chunk stopped by a bound stops the blocks of the whole run.
constexpr long long kInstructionLimit = 50000000;
// The limits are looked at once per this many instructions, so the instruction limit is met at
// hook call 50000 (50000 * 1000 = 50000000).
constexpr int kHookEvery = 1000;
constexpr double kSecondsLimit = 0.5;
constexpr size_t kMemoryLimit = 64u << 20;

// The byte count covers the whole life of the state, the instruction count and start time are
// reset for each chunk, and the stopped flag stays set until the next Pps_LuaOpen.
struct LuaBounds {
    size_t bytes = 0;
    long long instructions = 0;
    std::chrono::steady_clock::time_point start;
    bool stopped = false;
};
LuaBounds g_bounds;

void* BoundedAlloc(void* ud, void* ptr, size_t osize, size_t nsize)
{
    auto* b = static_cast<LuaBounds*>(ud);
    // For a new block Lua passes a kind code in osize, not a size, so it must not enter the sum.
    const size_t old = ptr ? osize : 0;
    if (nsize == 0) {
        free(ptr);
        b->bytes -= old;
        return nullptr;
    }
    // Only growth can be refused, since Lua relies on shrinking a block to succeed. With 1000
    // bytes in use, growing a 100-byte block to 300 is checked as 1000 - 100 + 300 = 1200.
    if (nsize > old && b->bytes - old + nsize > kMemoryLimit)
        return nullptr;
    void* p = realloc(ptr, nsize);
    if (p)
        b->bytes = b->bytes - old + nsize;
    return p;
}

void CountHook(lua_State* L, lua_Debug*)
{
    LuaBounds& b = g_bounds;
    b.instructions += kHookEvery;
    // This is elapsed time, not processor time: time spent inside a host function counts, but can
    // stop the chunk only after that function has returned.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - b.start).count();
    if (!b.stopped && b.instructions < kInstructionLimit && seconds < kSecondsLimit)
        return;
    if (!b.stopped) {
        b.stopped = true;
        // From now on every instruction raises, so that a pcall inside the chunk cannot go on.
        lua_sethook(L, CountHook, LUA_MASKCOUNT, 1);
    }
    // The %d of luaL_error takes an int, hence the cast; 50000000 fits.
    luaL_error(L, "bloc Lua arrete: trop long (plus de %d instructions ou %f s), les blocs suivants ne sont pas executes",
               static_cast<int>(kInstructionLimit), kSecondsLimit);
}

// load and loadstring for text chunks only: a binary chunk can break the interpreter.
int TextLoad(lua_State* L)
{
    // The caller's arguments stay at the bottom of the stack, so whatever lies above these n after
    // the call is the result of load, and its count is returned. A mode given as third argument is
    // replaced by "t".
    const int n = lua_gettop(L);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushvalue(L, 1);
    if (n >= 2)
        lua_pushvalue(L, 2);
    else
        lua_pushnil(L);
    lua_pushstring(L, "t");
    int args = 3;
    // The environment is passed on only when given, because load tells an absent one (use the
    // globals) from an explicit nil.
    if (n >= 4) {
        lua_pushvalue(L, 4);
        ++args;
    }
    lua_call(L, args, LUA_MULTRET);
    return lua_gettop(L) - n;
}

// setmetatable without finalizers: Lua runs a __gc function with the hooks off (at a
// collection or when the state closes), so no bound could stop it.
int SafeSetMetatable(lua_State* L)
{
    // Looking at this moment is enough: Lua 5.2 marks an object for finalization only if __gc is
    // present when the metatable is set, and a field added afterwards has no effect.
    if (lua_type(L, 2) == LUA_TTABLE) {
        lua_pushliteral(L, "__gc");
        lua_rawget(L, 2);
        const bool finalizer = !lua_isnil(L, -1);
        lua_pop(L, 1);
        if (finalizer)
            return luaL_error(L, "setmetatable: __gc is not allowed in a block");
    }
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, 1);
    return 1;
}

// The libraries a block may use: the base functions that cannot reach the system, string,
// table and math, and the clock and date of os. No io, package, debug, require, dofile,
// loadfile, binary chunks or finalizers.
void OpenSandbox(lua_State* L)
{
    // The coroutine library is not in the list either, so chunks stay on the main Lua thread,
    // which is the one that Pps_LuaRun sets the hook on.
    const struct {
        const char* name;
        lua_CFunction open;
    } libs[] = {{"_G", luaopen_base}, {LUA_STRLIBNAME, luaopen_string}, {LUA_TABLIBNAME, luaopen_table},
                {LUA_MATHLIBNAME, luaopen_math}, {LUA_OSLIBNAME, luaopen_os}};
    for (const auto& lib : libs) {
        luaL_requiref(L, lib.name, lib.open, 1);
        lua_pop(L, 1);
    }
    // os: only time, clock and date.
    lua_getglobal(L, LUA_OSLIBNAME);
    // The new table sits above the full os table. Each getfield reads from the full one at -2; its
    // push moves the new table to -2, where setfield stores the value.
    lua_createtable(L, 0, 3);
    for (const char* keep : {"time", "clock", "date"}) {
        lua_getfield(L, -2, keep);
        lua_setfield(L, -2, keep);
    }
    lua_setglobal(L, LUA_OSLIBNAME);
    lua_pop(L, 1);
    for (const char* name : {"dofile", "loadfile", "require", "module"}) {
        lua_pushnil(L);
        lua_setglobal(L, name);
    }
    lua_getglobal(L, "load");
    // Each closure consumes one copy of the original load as its upvalue, so both copies must be
    // on the stack before the global is replaced.
    lua_pushvalue(L, -1);
    lua_pushcclosure(L, TextLoad, 1);
    lua_setglobal(L, "load");
    lua_pushcclosure(L, TextLoad, 1);
    lua_setglobal(L, "loadstring");
    lua_getglobal(L, "setmetatable");
    lua_pushcclosure(L, SafeSetMetatable, 1);
    lua_setglobal(L, "setmetatable");
    // Strings find their methods in this same table, so removing the entry also removes the
    // s:dump() form.
    lua_getglobal(L, LUA_STRLIBNAME);
    lua_pushnil(L);
    lua_setfield(L, -2, "dump");
    lua_pop(L, 1);
}

int Mivo_write(lua_State* L)
{
    const int n = lua_gettop(L);
    // Checked before the CString exists, because lua_error leaves by a jump that may skip C++
    // destructors.
    if (n > 1) {
        lua_pushstring(L, "Mivo_write: too many arguments");
        return lua_error(L);
    }
    CString text;
    if (n == 1) {
        const int type = lua_type(L, 1);
        if (type == LUA_TSTRING || (type == LUA_TNUMBER && !g_host.NumbersWithDecimals)) {
            size_t len = 0;
            const char* s = lua_tolstring(L, 1, &len);
            text = std::string(s ? s : "", len).c_str();
        } else {
            // Also reached by values that are neither string nor number: lua_tonumber gives 0 for
            // them, so an explicit nil writes "0.000000".
            text.Format("%f", lua_tonumber(L, 1));
        }
    }
    if (g_host.Write)
        g_host.Write(text);
    return 0;
}

int Mivo_gettool(lua_State* L)
{
    const int n = lua_gettop(L);
    if (n > 1) {
        lua_pushstring(L, "Mivo_gettool: too many arguments");
        return lua_error(L);
    }
    const int index = n == 1 ? static_cast<int>(lua_tointeger(L, 1)) : Pp.Shape_Num;
    // Only the return code matters here; the table's number field comes from the Get_Tool record.
    // A failure of either call returns no value, which the chunk sees as nil.
    unsigned int number = 0;
    if (Pp.Get_Tool_Number(index, &number) != 0)
        return 0;
    PP_Mivo_TOOL_INFOS t{};
    if (Pp.Get_Tool(index, &t) != 0)
        return 0;
    lua_createtable(L, 0, 18);
    // In these helpers the key and value pushed last put the table at -3.
    auto num = [&](const char* k, double v) {
        lua_pushstring(L, k);
        lua_pushnumber(L, v);
        lua_settable(L, -3);
    };
    auto integer = [&](const char* k, int v) {
        lua_pushstring(L, k);
        lua_pushinteger(L, v);
        lua_settable(L, -3);
    };
    auto str = [&](const char* k, const CString& v) {
        lua_pushstring(L, k);
        lua_pushstring(L, v.GetString());
        lua_settable(L, -3);
    };
    num("cor_len_nb", t.cor_len_nb);
    num("diameter", t.diameter);
    num("len", t.len);
    num("side_retract", t.side_retract);
    num("orient_angle", t.orient_angle);
    num("spindle_speed", t.spindle_speed);
    num("pasdufilet", t.pasdufilet);
    integer("cor_rad_nb", t.cor_rad_nb);
    integer("number", t.number);
    integer("pocket_number", t.pocket_number);
    integer("orientation_type", t.orientation_type);
    lua_pushstring(L, "broche_fixe");
    lua_pushboolean(L, t.broche_fixe != 0);
    lua_settable(L, -3);
    str("description", t.description);
    str("string_type", t.string_type);
    integer("type", t.type);
    integer("coolant_type", t.coolant_type);
    integer("feed_units", t.feed_units);
    integer("family", t.family);
    return 1;
}

int Mivo_gettool_order_num(lua_State* L)
{
    lua_pushinteger(L, g_host.ToolOrder ? g_host.ToolOrder() : 0);
    return 1;
}

int Mivo_getcycleindex(lua_State* L)
{
    lua_pushnumber(L, Pp.Shape_Num);
    return 1;
}

int Mivo_SetSpindleOn(lua_State*)
{
    int direction = 0;
    double speed = 0;
    Pp.Get_Next_Spindle(&direction, &speed);
    Pp.Spindle_Dir = static_cast<char>(direction);
    Pp.Spindle_Speed = speed;
    if (g_host.SpindleOn)
        g_host.SpindleOn();
    return 0;
}

} // namespace

void Pps_LuaOpen(CPpsLuaHost host)
{
    // The old state must go before g_bounds is reset, since lua_close frees its blocks through
    // BoundedAlloc, which subtracts from that count. The reset must in turn precede lua_newstate,
    // which already allocates.
    Pps_LuaClose();
    g_host = std::move(host);
    g_reported.clear();
    g_bounds = LuaBounds();
    g_lua = lua_newstate(BoundedAlloc, &g_bounds);
    if (!g_lua)
        return;
    OpenSandbox(g_lua);
    lua_createtable(g_lua, 0, 0);
    lua_setglobal(g_lua, "_CLASS");
    const struct {
        const char* name;
        lua_CFunction fn;
    } functions[] = {{"Mivo_write", Mivo_write},
                     {"Mivo_gettool_order_num", Mivo_gettool_order_num},
                     {"Mivo_gettool", Mivo_gettool},
                     {"Mivo_getcycleindex", Mivo_getcycleindex},
                     {"Mivo_SetSpindleOn", Mivo_SetSpindleOn}};
    for (const auto& f : functions) {
        lua_pushcclosure(g_lua, f.fn, 0);
        lua_setglobal(g_lua, f.name);
    }
}

void Pps_LuaClose()
{
    if (g_lua)
        lua_close(g_lua);
    g_lua = nullptr;
    g_host = CPpsLuaHost();
}

bool Pps_LuaIsOpen() { return g_lua != nullptr; }

void Pps_LuaRun(const CString& chunk)
{
    if (!g_lua || g_bounds.stopped)
        return;
    const std::string text(chunk.GetString(), static_cast<size_t>(chunk.GetLength()));
    std::string script;
    size_t start = 0;
    // "x = 1", an empty line and "  y = 2 " become "x = 1\r\ny = 2\r\n", so line numbers in Lua's
    // messages count kept lines only. A lone LF does not split.
    while (start <= text.size()) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        const size_t a = line.find_first_not_of(" \t");
        const size_t b = line.find_last_not_of(" \t");
        if (a != std::string::npos)
            script += line.substr(a, b - a + 1) + "\r\n";
        start = end + 2;
    }
    const int top = lua_gettop(g_lua);
    g_bounds.instructions = 0;
    g_bounds.start = std::chrono::steady_clock::now();
    lua_sethook(g_lua, CountHook, LUA_MASKCOUNT, kHookEvery);
    // The script is also its own chunk name, so Lua's messages quote its beginning. Loading and
    // running both leave their error message on top of the stack.
    int r = luaL_loadbufferx(g_lua, script.c_str(), strlen(script.c_str()), script.c_str(), "t");
    if (r == LUA_OK)
        r = lua_pcall(g_lua, 0, LUA_MULTRET, 0);
    lua_sethook(g_lua, nullptr, 0, 0);
    if (r != LUA_OK) {
        const char* message = lua_tostring(g_lua, -1);
        // Once per chunk and run: the program lacks what the chunk should have written.
        if (g_reported.insert(script).second)
            AfxMessageBox(message ? message : "", MB_OK | MB_ICONEXCLAMATION);
    }
    // Drops results and error message alike. It comes last because the message pointer is valid
    // only while its string is on the stack.
    lua_settop(g_lua, top);
}
