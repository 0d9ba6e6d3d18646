/*
 * Connects the shared Lua host to template output, the tool order number and the spindle writer.
 */
#include "LuaBlocks.h"

#include "PpsLua.h"

#include "DollarNames.h"
#include "TemplateWriter.h"

#include <cmath>

namespace {

std::function<void()> g_spindleWriter;

} // namespace

// The callbacks keep ctx as a pointer, so it has to outlive the state. The spindle writer is
// looked up at each call and may be set before or after opening.
void Ostravel_LuaOpen(COstravelTemplateContext* ctx)
{
    CPpsLuaHost host;
    host.Write = [ctx](const CString& text) {
        if (ctx && !text.IsEmpty())
            Ostravel_WriteTemplate(text, *ctx);
    };
    host.ToolOrder = [ctx]() {
        const double v = ctx && ctx->Dollars ? ctx->Dollars->Value("$tool_order_num") : 0;
        return static_cast<int>(std::trunc(v));
    };
    host.SpindleOn = []() {
        if (g_spindleWriter)
            g_spindleWriter();
    };
    Pps_LuaOpen(std::move(host));
}

void Ostravel_LuaClose() { Pps_LuaClose(); }

bool Ostravel_LuaIsOpen() { return Pps_LuaIsOpen(); }

void Ostravel_LuaSetSpindleWriter(std::function<void()> writer) { g_spindleWriter = std::move(writer); }

void Ostravel_LuaRun(const CString& chunk) { Pps_LuaRun(chunk); }
