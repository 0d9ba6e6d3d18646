/*
 * Keeps a process-wide table of heap blocks keyed by handle, so an unknown handle is looked up,
 * not dereferenced. Allocation adds an entry, locking only changes its count, and freeing removes
 * it, all under one mutex. MulDiv shares none of this state.
 */
#include "base/localmem.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <unordered_map>

namespace {

struct Block {
    void* memory;
    std::size_t size;
    int locks;
};

std::mutex g_mutex;
std::unordered_map<HLOCAL, Block>& Blocks()
{
    static std::unordered_map<HLOCAL, Block> blocks;
    return blocks;
}

} // namespace

HLOCAL LocalAlloc(UINT flags, std::size_t bytes)
{
    // An empty request still takes one byte, giving it a distinct non-null handle.
    void* memory = (flags & LMEM_ZEROINIT) ? std::calloc(bytes ? bytes : 1, 1) : std::malloc(bytes ? bytes : 1);
    if (!memory)
        return nullptr;
    // The handle is the block's address: unique while the block lives.
    auto h = reinterpret_cast<HLOCAL>(memory);
    std::lock_guard<std::mutex> lock(g_mutex);
    Blocks()[h] = {memory, bytes, 0};
    return h;
}

void* LocalLock(HLOCAL block)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = Blocks().find(block);
    if (it == Blocks().end())
        return nullptr;
    ++it->second.locks;
    return it->second.memory;
}

BOOL LocalUnlock(HLOCAL block)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = Blocks().find(block);
    if (it == Blocks().end() || it->second.locks == 0)
        return FALSE;
    // After two locks the first unlock gives TRUE, the second FALSE.
    return --it->second.locks > 0 ? TRUE : FALSE;
}

HLOCAL LocalFree(HLOCAL block)
{
    if (!block)
        return nullptr;
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = Blocks().find(block);
    if (it == Blocks().end())
        return block;
    // The mutex covers both steps: malloc may reuse this address at once, and a new registration
    // must not land before the erase.
    std::free(it->second.memory);
    Blocks().erase(it);
    return nullptr;
}

std::size_t LocalSize(HLOCAL block)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = Blocks().find(block);
    return it == Blocks().end() ? 0 : it->second.size;
}

int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const std::int64_t p = static_cast<std::int64_t>(a) * b;
    std::int64_t q = p / c;
    // For 7 * 1 / 2, q is 3 and r is 1; twice r reaches c, so q becomes 4, and -7 gives -4.
    const std::int64_t r = p % c;
    // Half away from zero.
    if (2 * (r < 0 ? -r : r) >= (c < 0 ? -static_cast<std::int64_t>(c) : c))
        q += ((p < 0) != (c < 0)) ? -1 : 1;
    if (q > std::numeric_limits<int>::max() || q < std::numeric_limits<int>::min())
        return -1;
    return static_cast<int>(q);
}
