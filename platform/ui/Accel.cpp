/*
 * Keeps accelerator tables in one map keyed by module and resource number, hands out their
 * addresses as handles, and turns key-down messages into commands. Registering fills a table,
 * loading finds it, and translating walks its entries until one matches. Each table is held on the
 * heap, so a handle stays good when the map grows.
 */
#include "ui/Accel.h"

#include "ui/Resources.h"

#include <map>
#include <memory>
#include <utility>

namespace {
struct Table {
    std::vector<ACCEL> entries;
};
std::map<std::pair<HMODULE, UINT>, std::unique_ptr<Table>>& Tables()
{
    static std::map<std::pair<HMODULE, UINT>, std::unique_ptr<Table>> tables;
    return tables;
}
} // namespace

void RegisterAcceleratorResource(HMODULE module, UINT id, const std::vector<ACCEL>& entries)
{
    auto& slot = Tables()[{module, id}];
    if (!slot)
        slot = std::make_unique<Table>();
    // Replaces the entries inside the existing table, so handles loaded earlier see the new ones.
    slot->entries = entries;
}

HACCEL LoadAccelerators(HINSTANCE module, LPCTSTR name)
{
    if (!IS_INTRESOURCE(name))
        return nullptr;
    const UINT id = static_cast<UINT>(reinterpret_cast<UINT_PTR>(name));
    auto& tables = Tables();
    auto it = tables.find({module, id});
    // A number unknown for this module is looked up again among those registered for the null
    // module.
    if (it == tables.end())
        it = tables.find({nullptr, id});
    return it == tables.end() ? nullptr : reinterpret_cast<HACCEL>(it->second.get());
}

const std::vector<ACCEL>& AcceleratorEntries(HACCEL table)
{
    static const std::vector<ACCEL> none;
    for (auto& [key, t] : Tables())
        if (reinterpret_cast<HACCEL>(t.get()) == table)
            return t->entries;
    return none;
}

int TranslateAccelerator(HWND target, HACCEL table, MSG* msg)
{
    if (!target || !table || !msg)
        return 0;
    const bool sys = msg->message == WM_SYSKEYDOWN;
    if (msg->message != WM_KEYDOWN && !sys)
        return 0;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    const bool alt = sys || GetKeyState(VK_MENU) < 0;
    for (const ACCEL& a : AcceleratorEntries(table)) {
        if (!(a.fVirt & FVIRTKEY) || a.key != static_cast<WORD>(msg->wParam))
            continue;
        // Modifiers must match exactly: Ctrl+Shift+S does not fire an entry for Ctrl+S.
        if (((a.fVirt & FSHIFT) != 0) != shift || ((a.fVirt & FCONTROL) != 0) != ctrl ||
            ((a.fVirt & FALT) != 0) != alt)
            continue;
        SendMessage(target, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
        return 1;
    }
    return 0;
}
