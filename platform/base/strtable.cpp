/*
 * Keeps a map from number to text for each module, plus the handle of the module to search first,
 * both guarded by one mutex. The public functions take the lock and the helper that searches does
 * not, so two tables can be searched under one lock. Look-ups copy the text out, so a result
 * outlives the clearing of its table.
 */
#include "base/strtable.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace {

std::mutex g_mutex;
std::map<HMODULE, std::map<UINT, std::string>> g_tables;
HMODULE g_resourceModule = nullptr;

// The caller holds g_mutex. When nothing is found, out stays as it was; the callers pass an empty
// string, so a miss gives an empty text.
bool Find(HMODULE module, UINT id, std::string& out)
{
    const auto t = g_tables.find(module);
    if (t == g_tables.end())
        return false;
    const auto r = t->second.find(id);
    if (r == t->second.end())
        return false;
    out = r->second;
    return true;
}

void Register(HMODULE module, const StringTableRow* rows, size_t count, bool utf8)
{
    if (!rows)
        return;
    std::lock_guard<std::mutex> lock(g_mutex);
    auto& table = g_tables[module];
    for (size_t i = 0; i < count; ++i) {
        const char* text = rows[i].text ? rows[i].text : "";
        table[rows[i].id] = utf8 ? Utf8ToCp1252(text) : std::string(text);
    }
}

}  // namespace

void RegisterStringTable(HMODULE module, const StringTableRow* rows, size_t count)
{
    Register(module, rows, count, false);
}

void RegisterStringTableUtf8(HMODULE module, const StringTableRow* rows, size_t count)
{
    Register(module, rows, count, true);
}

void ClearStringTable(HMODULE module)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_tables.erase(module);
}

HMODULE AfxGetResourceHandle()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_resourceModule;
}

void AfxSetResourceHandle(HMODULE module)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_resourceModule = module;
}

CString LoadString(UINT id)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    std::string text;
    // The second search runs just when a resource module is set; with null the first one has
    // already searched the program's table.
    if (Find(g_resourceModule, id, text) || (g_resourceModule && Find(nullptr, id, text)))
        return CString(std::move(text));
    return CString();
}

bool LoadStringFrom(HMODULE module, UINT id, CString& text)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    std::string s;
    const bool found = Find(module, id, s);
    text = CString(std::move(s));
    return found;
}

bool AfxLoadString(UINT id, CString& text)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    std::string s;
    const bool found = Find(g_resourceModule, id, s) || (g_resourceModule && Find(nullptr, id, s));
    text = CString(std::move(s));
    return found;
}

CString LoadStringOrRegister(UINT id, const char* utf8)
{
    CString text;
    if (!AfxLoadString(id, text)) {
        const StringTableRow row = {id, utf8};
        RegisterStringTableUtf8(nullptr, &row, 1);
        // Loaded again, not built from utf8, because the table holds the text converted to
        // Windows-1252.
        AfxLoadString(id, text);
    }
    return text;
}

int LoadString(HINSTANCE module, UINT id, LPTSTR buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    CString text;
    if (!LoadStringFrom(module, id, text)) {
        buffer[0] = 0;
        return 0;
    }
    // One byte is kept for the 0: with size 5, a text of 8 bytes gives n = 4 and buffer[4] = 0.
    const int n = text.GetLength() < size - 1 ? text.GetLength() : size - 1;
    std::memcpy(buffer, text.GetString(), static_cast<size_t>(n));
    buffer[n] = 0;
    return n;
}
