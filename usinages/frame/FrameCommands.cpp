/*
 * Keeps lookup tables for the main window: id ranges lead to command handlers, and completion
 * routines lead to their field set and kind, with reverse maps by kind and by name. Owners
 * register first and the frame looks up later; a failed lookup gives a neutral answer (null, None
 * or Other).
 */
#include "frame/FrameCommands.h"

#include <map>
#include <string>
#include <vector>

namespace {

std::vector<CFrameCommand>& Commands()
{
    // Built on first use, so registering works even during static initialisation.
    static std::vector<CFrameCommand> table;
    return table;
}

struct RoutineRow {
    CoordFieldSet set;
    RoutineKind kind;
};

std::map<CommandCallback, RoutineRow>& Routines()
{
    static std::map<CommandCallback, RoutineRow> table;
    return table;
}

std::map<RoutineKind, CommandCallback>& ByKind()
{
    static std::map<RoutineKind, CommandCallback> table;
    return table;
}

}  // namespace

void FrameCommands_Register(UINT first, UINT last, std::function<void(UINT)> run,
                            std::function<void(CCmdUI*)> update)
{
    // Only an entry with exactly these bounds is replaced; an overlapping range stays, hidden
    // where the new one covers it.
    FrameCommands_Unregister(first, last);
    CFrameCommand c;
    c.first = first;
    c.last = last;
    c.run = std::move(run);
    c.update = std::move(update);
    Commands().push_back(std::move(c));
}

void FrameCommands_Unregister(UINT first, UINT last)
{
    auto& t = Commands();
    // Running backwards keeps the remaining indexes valid after an erase.
    for (size_t i = t.size(); i-- > 0;)
        if (t[i].first == first && t[i].last == last)
            t.erase(t.begin() + static_cast<long>(i));
}

// The pointer leads into the vector, so a later registration or removal can invalidate it.
const CFrameCommand* FrameCommands_Find(UINT id)
{
    // The latest registration of a range wins.
    const auto& t = Commands();
    // With 100 to 200 registered first and 150 alone afterwards, 150 finds the second entry and
    // 151 the first.
    for (size_t i = t.size(); i-- > 0;)
        if (id >= t[i].first && id <= t[i].last)
            return &t[i];
    return nullptr;
}

namespace {

std::map<std::string, CommandCallback>& ByName()
{
    static std::map<std::string, CommandCallback> table;
    return table;
}

}  // namespace

void FrameCommands_RegisterRoutine(CommandCallback routine, CoordFieldSet set, RoutineKind kind, const char* name)
{
    if (!routine)
        return;
    if (name)
        ByName()[name] = routine;
    Routines()[routine] = RoutineRow{set, kind};
    // Other is the kind of any unclassified routine, so it gets no reverse entry.
    if (kind != RoutineKind::Other)
        ByKind()[kind] = routine;
}

CoordFieldSet FrameCommands_FieldSetOf(CommandCallback routine)
{
    auto it = Routines().find(routine);
    return it == Routines().end() ? CoordFieldSet::None : it->second.set;
}

RoutineKind FrameCommands_KindOf(CommandCallback routine)
{
    auto it = Routines().find(routine);
    return it == Routines().end() ? RoutineKind::Other : it->second.kind;
}

CommandCallback FrameCommands_RoutineOf(RoutineKind kind)
{
    auto it = ByKind().find(kind);
    return it == ByKind().end() ? nullptr : it->second;
}

CommandCallback FrameCommands_RoutineNamed(const char* name)
{
    if (!name)
        return nullptr;
    auto it = ByName().find(name);
    return it == ByName().end() ? nullptr : it->second;
}
