// Local memory blocks (movable, locked while used) and MulDiv, as the programs' callers of
// in-memory records and of font sizes use them.
#pragma once

#include <cstddef>

#include "base/wintypes.h"

typedef struct HLOCAL__* HLOCAL;

inline constexpr UINT LMEM_FIXED = 0x0000;
inline constexpr UINT LMEM_MOVEABLE = 0x0002;
inline constexpr UINT LMEM_ZEROINIT = 0x0040;
inline constexpr UINT LHND = LMEM_MOVEABLE | LMEM_ZEROINIT;
inline constexpr UINT LPTR = LMEM_FIXED | LMEM_ZEROINIT;

// A block of 'bytes' (zero-filled with LMEM_ZEROINIT), none when it cannot be had.
HLOCAL LocalAlloc(UINT flags, std::size_t bytes);
// The block's memory while it is locked (the lock count grows); none for an unknown handle.
void* LocalLock(HLOCAL block);
// FALSE once the lock count is back to 0.
BOOL LocalUnlock(HLOCAL block);
// None on success, the handle back when it is unknown.
HLOCAL LocalFree(HLOCAL block);
std::size_t LocalSize(HLOCAL block);

// a * b / c rounded half away from zero in 64 bits; -1 when c is 0 or the result does not
// fit an int.
int MulDiv(int a, int b, int c);
