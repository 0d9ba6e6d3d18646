#include "Quillo/tempheap.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "Quillo/trace.h"

namespace {

// Chunks of 20 MiB first; a request larger than a chunk gets a chunk of its own.
constexpr size_t kChunk = 20u << 20;

struct Chunk {
    char* base;
    size_t size;
    size_t used;
};

// Never destroyed: a fatal error ends the process through exit(), and the chunks must stay
// reachable until the end rather than be dropped by a static destructor.
std::vector<Chunk>& Chunks()
{
    static auto* chunks = new std::vector<Chunk>;
    return *chunks;
}

size_t g_Used = 0;

}  // namespace

void* TempAlloc(size_t size)
{
    size = (size + 15) & ~size_t(15);
    std::vector<Chunk>& chunks = Chunks();
    if (chunks.empty() || chunks.back().size - chunks.back().used < size) {
        size_t n = size > kChunk ? size : kChunk;
        char* p = static_cast<char*>(std::calloc(1, n));
        if (!p)
            SketchFatalError("sketch", 1);
        chunks.push_back({p, n, 0});
    }
    Chunk& c = chunks.back();
    void* out = c.base + c.used;
    c.used += size;
    g_Used += size;
    return out;
}

void TempHeapReset()
{
    std::vector<Chunk>& chunks = Chunks();
    // Keep the first chunk, zeroed again; the others go.
    for (size_t i = 1; i < chunks.size(); ++i)
        std::free(chunks[i].base);
    if (!chunks.empty()) {
        std::memset(chunks[0].base, 0, chunks[0].used);
        chunks[0].used = 0;
        chunks.resize(1);
    }
    g_Used = 0;
}

size_t TempHeapUsed()
{
    return g_Used;
}
