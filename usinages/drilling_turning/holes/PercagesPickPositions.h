// The hole-position picking dialog's program-wide state: the found list's eight sort keys
// (signed bytes, -20 an empty slot), the pick flags and the applied arc tolerance. The main
// window keeps them in the profile from one run to the next.
#pragma once

#include "base/wintypes.h"

class CPercagesPickPositions {
public:
    enum { SORT_KEY_COUNT = 8 };
    static constexpr signed char SORT_END = -20;
    static signed char s_SortKeys[SORT_KEY_COUNT];
    static int s_PickFlags;
    static double s_Tolerance;
};
