// The solver's temporary heap: zero-filled blocks that are freed all at once.
#pragma once

#include <cstddef>

// Zero-filled memory, aligned for any scalar; lives until the next TempHeapReset.
void* TempAlloc(size_t size);
// Frees everything TempAlloc gave (every expression tree at once).
void TempHeapReset();
// Bytes handed out since the last reset (tests, benchmarks).
size_t TempHeapUsed();
