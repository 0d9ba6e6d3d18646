// The state of AllocTracker.h, for the other source files of a test executable that read it.
#pragma once

#include <cstddef>

namespace alloc_tracker {
inline bool g_trackAlloc = false;
inline size_t g_maxAlloc = 0;
}  // namespace alloc_tracker
