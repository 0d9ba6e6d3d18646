// The largest single allocation while tracking is on: the bound of the fuzz tests. Include
// this header in exactly one source file of a test executable (it replaces operator new).
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

#include "geometry/tests/AllocTrackerState.h"

void* operator new(size_t n)
{
    if (alloc_tracker::g_trackAlloc && n > alloc_tracker::g_maxAlloc)
        alloc_tracker::g_maxAlloc = n;
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
namespace alloc_tracker {
__attribute__((noinline)) inline void ReleaseBlock(void* p)
{
    std::free(p);
}
}  // namespace alloc_tracker
void operator delete(void* p) noexcept
{
    alloc_tracker::ReleaseBlock(p);
}
void operator delete(void* p, size_t) noexcept
{
    alloc_tracker::ReleaseBlock(p);
}
