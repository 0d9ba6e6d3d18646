/*
 * Packs a colour into one byte: two bits red, four green, two blue.
 */
#include "cad_io/DxfColor.h"

int RgbToDxfColor(COLORREF colour)
{
    return 64 * (GetRValue(colour) / 64) + 4 * (GetGValue(colour) / 16) + GetBValue(colour) / 64;
}
