// The bitmap button's drawing rules, as pure functions on an image strip: the colour of a
// state taken from its slice of the glyph strip, and the nine-part drawing of one image of
// the theme strip into a button of any size. (Without visual styles on this system the
// button draws as the classic push button.)
#pragma once

#include "base/CString.h"
#include "ui/GdiObjects.h"

#include <vector>

class CCustomBitmapButton
{
public:
    // Pixels row by row, top to bottom.
    struct Image {
        int width = 0, height = 0;
        std::vector<COLORREF> pixels;
        COLORREF At(int x, int y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
        COLORREF& At(int x, int y) { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
    };
    struct Margins {
        int left = 0, right = 0, top = 0, bottom = 0;
    };

    // The most frequent colour other than the transparent one in slice [first, first + count)
    // of columns (rows when vertical), counted in four slots, the earlier slot winning ties;
    // false when the slice holds no counted pixel.
    static bool PickStateColor(const Image& glyph, bool vertical, int first, int count, COLORREF transparent,
                               COLORREF& color);
    // Image i of n of the strip drawn into dest (its whole size) in nine parts: corners as
    // they are, edges and centre stretched. Nothing is drawn when the margins do not fit; the
    // halves grow when the button is narrower than twice them.
    static void DrawThemeImage(const Image& strip, bool vertical, int index, int count, const Margins& margins,
                               Image& dest);
};
