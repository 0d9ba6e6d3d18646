// The in-memory picture: its mirrors and its turns, pixel by pixel.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "shapes/BitmapEx.h"

namespace {

// A picture whose pixel at column x, row y (from the bottom) is 0x00XXYY01.
void Numbered(CBitmapEx& b, int w, int h)
{
    std::vector<unsigned char> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = 1;
            p[1] = static_cast<unsigned char>(y);
            p[2] = static_cast<unsigned char>(x);
            p[3] = 0;
        }
    b.SetPixels(w, h, px);
}

std::uint32_t At(int x, int y) { return (static_cast<std::uint32_t>(x) << 16) | (static_cast<std::uint32_t>(y) << 8) | 1; }

} // namespace

TEST(BitmapEx, SetPixelsWantsAWholeBuffer)
{
    CBitmapEx b;
    EXPECT_FALSE(b.HasPixels());
    b.SetPixels(3, 2, std::vector<unsigned char>(3 * 2 * 4 - 1));
    EXPECT_FALSE(b.HasPixels());
    Numbered(b, 3, 2);
    EXPECT_TRUE(b.HasPixels());
    EXPECT_EQ(b.GetPixel(2, 1), At(2, 1));
    EXPECT_EQ(b.GetPixel(3, 0), 0u);
    EXPECT_EQ(b.GetPixel(-1, 0), 0u);
}

TEST(BitmapEx, Flips)
{
    CBitmapEx b;
    Numbered(b, 4, 3);
    b.FlipHorizontal();
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(b.GetPixel(x, y), At(3 - x, y));
    b.FlipHorizontal();
    b.FlipVertical();
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(b.GetPixel(x, y), At(x, 2 - y));
}

TEST(BitmapEx, QuarterTurnCounterClockwise)
{
    const int w = 8, h = 6;
    const std::uint32_t fill = 0x00FFFFFF;
    CBitmapEx b;
    Numbered(b, w, h);
    b.Rotate(90, fill);
    ASSERT_EQ(b.m_Width, h);
    ASSERT_EQ(b.m_Height, w);
    // Turned counter-clockwise with rows counted upwards: the source's bottom row becomes the
    // right column; the source's border rows and columns give the fill.
    for (int y = 0; y < w; ++y)
        for (int x = 0; x < h; ++x) {
            const int sx = y, sy = h - 1 - x;
            const bool border = sx == 0 || sx == w - 1 || sy == 0 || sy == h - 1;
            EXPECT_EQ(b.GetPixel(x, y), border ? fill : At(sx, sy)) << x << "," << y;
        }
}

TEST(BitmapEx, NoTurnKeepsTheInsideAndFillsTheBorder)
{
    CBitmapEx b;
    Numbered(b, 5, 4);
    b.Rotate(0, 0x00123456);
    ASSERT_EQ(b.m_Width, 5);
    ASSERT_EQ(b.m_Height, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) {
            const bool border = x == 0 || x == 4 || y == 0 || y == 3;
            EXPECT_EQ(b.GetPixel(x, y), border ? 0x00123456u : At(x, y));
        }
}

TEST(BitmapEx, HalfTurnAndAnEmptyPicture)
{
    CBitmapEx b;
    Numbered(b, 6, 5);
    b.Rotate(180, 0);
    ASSERT_EQ(b.m_Width, 6);
    ASSERT_EQ(b.m_Height, 5);
    EXPECT_EQ(b.GetPixel(2, 2), At(3, 2));
    EXPECT_EQ(b.GetPixel(1, 1), At(4, 3));
    CBitmapEx empty;
    empty.Rotate(90, 0);
    empty.FlipHorizontal();
    empty.FlipVertical();
    EXPECT_FALSE(empty.HasPixels());
}
