/*
 * Keeps one shaded-mode byte, which both writers normalise to 0 or 1.
 */
#include "geometry/DisplayState.h"

namespace {
BYTE g_shaded = 0;
}

BYTE GetShadedMode()
{
    return g_shaded;
}

void SetShadedMode(BYTE on)
{
    g_shaded = on ? 1 : 0;
}

void ToggleShadedMode()
{
    g_shaded = g_shaded ? 0 : 1;
}
