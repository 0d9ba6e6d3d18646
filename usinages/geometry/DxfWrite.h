// DXF output helpers shared by the element writers, the document's DXF frame and the layer
// table: the colour number of a colour and number output in the "C" locale.
#pragma once

#include <locale.h>

#include "base/wintypes.h"

// 64 x (R / 64) + 4 x (G / 16) + B / 64: the top bits of the three channels packed into one
// number from 0 to 255 (white 255, red 192, green 60, blue 3, black 0). Not the inverse of the
// import's palette.
int RgbToDxfColor(COLORREF colour);

// Makes the calling thread format and read numbers in the "C" locale while it lives.
class CCLocaleScope {
public:
    CCLocaleScope();
    ~CCLocaleScope();
    CCLocaleScope(const CCLocaleScope&) = delete;
    CCLocaleScope& operator=(const CCLocaleScope&) = delete;

private:
    locale_t m_Previous;
};
