// The DXF colour number of a colour, for the DXF export's entities and LAYER table.
#pragma once

#include "base/wintypes.h"

// 64 x (R / 64) + 4 x (G / 16) + B / 64: the top bits of the three channels packed into one
// number from 0 to 255 (white 255, red 192, green 60, blue 3, black 0).
int RgbToDxfColor(COLORREF colour);
