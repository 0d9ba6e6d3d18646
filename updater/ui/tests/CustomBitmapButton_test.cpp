// The bitmap button's state colour and nine-part drawing on strips made for the test.
#include "updater/ui/CustomBitmapButton.h"

#include <gtest/gtest.h>

namespace {

using Image = CCustomBitmapButton::Image;
constexpr COLORREF T = 0xFF00FF;   // transparent

Image Make(int w, int h, COLORREF fill)
{
    Image im;
    im.width = w;
    im.height = h;
    im.pixels.assign(static_cast<size_t>(w * h), fill);
    return im;
}

TEST(CustomBitmapButton, TheStateColourIsTheMostFrequentOfItsSliceTheEarlierSlotOnTies)
{
    struct Case {
        const char* what;
        std::vector<COLORREF> column;   // one column of the slice under test, top to bottom
        bool found;
        COLORREF color;
    } cases[] = {
        {"tie: the earlier slot", {1, 1, 1, 2, 2, 2}, true, 1},
        {"more of the second", {1, 2, 2, T, 1, 2}, true, 2},
        {"a fifth colour finds no slot", {1, 2, 3, 4, 5, 5}, true, 1},
        {"only transparent", {T, T, T, T, T, T}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Three slices of two columns; the slice under test is the middle one (columns 2, 3),
        // its neighbours full of another colour that must not count.
        Image glyph = Make(6, 6, 9);
        for (int y = 0; y < 6; ++y) {
            glyph.At(2, y) = c.column[static_cast<size_t>(y)];
            glyph.At(3, y) = T;
        }
        COLORREF got = 0;
        EXPECT_EQ(CCustomBitmapButton::PickStateColor(glyph, false, 2, 2, T, got), c.found);
        if (c.found)
            EXPECT_EQ(got, c.color);
        // The same strip stacked (rows instead of columns).
        Image stacked = Make(6, 6, 9);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x)
                stacked.At(x, y) = glyph.At(y, x);
        COLORREF got2 = 0;
        EXPECT_EQ(CCustomBitmapButton::PickStateColor(stacked, true, 2, 2, T, got2), c.found);
        if (c.found)
            EXPECT_EQ(got2, c.color);
    }
}

// A strip of two 10 x 10 images; image 1 has a colour per part (margins 3): 1 2 3 / 4 5 6 / 7 8 9.
Image Strip()
{
    Image s = Make(20, 10, 0xABCDEF);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            const int col = x < 3 ? 0 : x < 7 ? 1 : 2, row = y < 3 ? 0 : y < 7 ? 1 : 2;
            s.At(10 + x, y) = static_cast<COLORREF>(1 + row * 3 + col);
        }
    return s;
}

TEST(CustomBitmapButton, NinePartDrawingKeepsCornersStretchesTheRestAndSplitsNarrowButtons)
{
    const Image strip = Strip();
    const CCustomBitmapButton::Margins m{3, 3, 3, 3};
    // Narrower than both margins: nothing of the strip.
    Image narrow = Make(5, 20, 0);
    CCustomBitmapButton::DrawThemeImage(strip, false, 1, 2, m, narrow);
    EXPECT_EQ(narrow.pixels, Make(5, 20, 0).pixels);

    // Wide: corners 3 x 3 as they are, the edges and the centre stretched; nothing of image 0.
    Image wide = Make(30, 16, 0);
    CCustomBitmapButton::DrawThemeImage(strip, false, 1, 2, m, wide);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 30; ++x) {
            const int col = x < 3 ? 0 : x < 27 ? 1 : 2, row = y < 3 ? 0 : y < 13 ? 1 : 2;
            ASSERT_EQ(wide.At(x, y), static_cast<COLORREF>(1 + row * 3 + col)) << x << "," << y;
        }

    // 8 wide (between 6 and 12): the halves grow to 4 and 4, no centre column; 9 wide: 4 and 5.
    for (const int w : {8, 9}) {
        Image split = Make(w, 16, 0);
        CCustomBitmapButton::DrawThemeImage(strip, false, 1, 2, m, split);
        const int left = 3 + (w - 6) / 2;
        for (int x = 0; x < w; ++x)
            EXPECT_EQ(split.At(x, 1), static_cast<COLORREF>(x < left ? 1 : 3)) << "width " << w << " column " << x;
    }
}

}  // namespace
