/*
 * Keeps byte blocks under module, type and number. Registering stores just the maker; the first
 * look-up runs it under the table's lock. The pointer handed out leads into the map, whose entries
 * stay in place when others are added.
 */
#include "base/resdata.h"

#include <map>
#include <mutex>
#include <string>
#include <tuple>

#include "base/strtable.h"

namespace {

struct Entry {
    DataResourceMaker make;
    bool made = false;
    std::vector<unsigned char> bytes;
};

using Key = std::tuple<HMODULE, std::string, UINT>;

std::map<Key, Entry>& Table()
{
    static std::map<Key, Entry> t;
    return t;
}

// The sound thread looks resources up while the interface thread may register others.
std::mutex& TableLock()
{
    static std::mutex m;
    return m;
}

const std::vector<unsigned char>* Find(HMODULE module, const std::string& type, UINT id)
{
    auto it = Table().find({module, type, id});
    if (it == Table().end())
        return nullptr;
    Entry& e = it->second;
    if (!e.made) {
        // Set before the maker runs, so a maker that gives no bytes is not asked again.
        e.made = true;
        if (e.make)
            e.bytes = e.make();
    }
    return e.bytes.empty() ? nullptr : &e.bytes;
}

}  // namespace

void RegisterDataResource(HMODULE module, LPCTSTR type, UINT id, DataResourceMaker make)
{
    std::lock_guard<std::mutex> lock(TableLock());
    Table()[{module, type ? type : "", id}] = Entry{std::move(make), false, {}};
}

const std::vector<unsigned char>* FindDataResource(LPCTSTR type, UINT id)
{
    // The maker runs with this lock held and must not register or look up data resources itself:
    // the mutex is not recursive.
    std::lock_guard<std::mutex> lock(TableLock());
    const std::string t = type ? type : "";
    if (HMODULE res = AfxGetResourceHandle())
        if (const auto* bytes = Find(res, t, id))
            return bytes;
    return Find(nullptr, t, id);
}
