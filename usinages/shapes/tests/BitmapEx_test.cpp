// The in-memory picture: its mirrors and its turns, pixel by pixel.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "shapes/BitmapEx.h"

namespace {

// A picture whose pixel at column x, row y (from the bottom) is 0x00XXYY01.
void Numbered(CBitmapEx& b, int w, int h)
{
    // The widening to size_t comes before the products, so the buffer size isn't computed in int.
    // Rows follow each other without padding, 4 bytes a pixel.
    std::vector<unsigned char> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            // The low byte comes first, so GetPixel reads the four bytes back as one value. A
            // coordinate has one byte to itself, so w and h must stay at 256 or less for the
            // pixels to be distinct. The constant 1 keeps pixel (0, 0) different from the 0 read
            // outside the picture.
            p[0] = 1;
            p[1] = static_cast<unsigned char>(y);
            p[2] = static_cast<unsigned char>(x);
            p[3] = 0;
        }
    b.SetPixels(w, h, px);
}

// The value GetPixel must give for the pixel Numbered put at (x, y): At(2, 1) is 0x00020101.
std::uint32_t At(int x, int y) { return (static_cast<std::uint32_t>(x) << 16) | (static_cast<std::uint32_t>(y) << 8) | 1; }

} // namespace

TEST(BitmapEx, SetPixelsWantsAWholeBuffer)
{
    CBitmapEx b;
    EXPECT_FALSE(b.HasPixels());
    // 23 bytes where 3 x 2 pixels need 24: one byte short must leave the picture empty.
    b.SetPixels(3, 2, std::vector<unsigned char>(3 * 2 * 4 - 1));
    EXPECT_FALSE(b.HasPixels());
    Numbered(b, 3, 2);
    EXPECT_TRUE(b.HasPixels());
    EXPECT_EQ(b.GetPixel(2, 1), At(2, 1));
    // Column 3 is the first one past the right edge. The 0 can't be mistaken for a pixel, as each
    // numbered one ends in 01.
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
    // The second horizontal flip undoes the first, so the vertical flip is checked against the
    // original numbering.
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
    // Width and height change places, 8 x 6 to 6 x 8. The loops below run over the turned size.
    ASSERT_EQ(b.m_Width, h);
    ASSERT_EQ(b.m_Height, w);
    // Turned counter-clockwise with rows counted upwards: the source's bottom row becomes the
    // right column; the source's border rows and columns give the fill.
    for (int y = 0; y < w; ++y)
        for (int x = 0; x < h; ++x) {
            // Where the pixel at (x, y) came from: (4, 1) is source (1, 1), and the whole right
            // column x = 5 has sy = 0, the bottom row.
            const int sx = y, sy = h - 1 - x;
            const bool border = sx == 0 || sx == w - 1 || sy == 0 || sy == h - 1;
            EXPECT_EQ(b.GetPixel(x, y), border ? fill : At(sx, sy)) << x << "," << y;
        }
}

TEST(BitmapEx, NoTurnKeepsTheInsideAndFillsTheBorder)
{
    CBitmapEx b;
    Numbered(b, 5, 4);
    // A turn by 0 is no plain copy: it gives the border the fill just as the quarter turn does.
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
    // After a half turn (x, y) holds source (5 - x, 4 - y), so (2, 2) comes from (3, 2) and (1, 1)
    // from (4, 3). Both lie inside, away from the filled border.
    EXPECT_EQ(b.GetPixel(2, 2), At(3, 2));
    EXPECT_EQ(b.GetPixel(1, 1), At(4, 3));
    CBitmapEx empty;
    // With no pixels, turning and flipping must do nothing and leave the picture empty.
    empty.Rotate(90, 0);
    empty.FlipHorizontal();
    empty.FlipVertical();
    EXPECT_FALSE(empty.HasPixels());
}

namespace {

// Runs a shell command with netpbm's programs; its standard output.
bool Shell(const std::string& command, std::string* out)
{
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        return false;
    char buf[4096];
    size_t n;
    out->clear();
    // The output is read to its end before pclose, which waits for the command to finish.
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out->append(buf, n);
    // True only for exit status 0. For a pipeline the shell reports the status of its last
    // command, so an earlier one can fail unnoticed here.
    return pclose(p) == 0;
}

std::vector<unsigned char> Rgb(std::initializer_list<std::uint32_t> pixels)
{
    std::vector<unsigned char> px;
    for (std::uint32_t v : pixels) {
        // Low byte first, the order SetPixels takes: blue, green, red, then the top byte as alpha.
        px.push_back(static_cast<unsigned char>(v));
        px.push_back(static_cast<unsigned char>(v >> 8));
        px.push_back(static_cast<unsigned char>(v >> 16));
        px.push_back(static_cast<unsigned char>(v >> 24));
    }
    return px;
}

} // namespace

TEST(BitmapEx, PngInBmpOutReadBackByNetpbm)
{
    std::string out;
    if (!Shell("command -v pnmtopng bmptopnm pnmtoplainpnm >/dev/null", &out))
        GTEST_SKIP() << "netpbm is not installed";
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/bitmapex_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    // 3 x 2, top row first in the PPM: red green blue / white black grey.
    const std::string png = dir + "/p.png", bmp = dir + "/p.bmp";
    ASSERT_TRUE(Shell("printf 'P3 3 2 255 255 0 0 0 255 0 0 0 255 255 255 255 0 0 0 128 128 128\\n' | pnmtopng > " + png, &out));
    CBitmapEx b(png.c_str());
    ASSERT_TRUE(b.HasPixels());
    // 3 pixels of 3 bytes make 9, rounded up to 12; the two rows then take 24 bytes.
    EXPECT_EQ(b.m_Stride, 12);
    EXPECT_EQ(b.GetPixelSize(), 24u);
    EXPECT_EQ(b.GetPixel(0, 1), 0xFF0000u);   // bottom row first
    EXPECT_EQ(b.GetPixel(2, 0), 0x808080u);
    ASSERT_TRUE(b.SaveBmpFile(bmp.c_str()));
    FILE* f = fopen(bmp.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    fseek(f, 0, SEEK_END);
    // 54 bytes of headers and 24 of pixels.
    EXPECT_EQ(ftell(f), 78);
    fclose(f);
    ASSERT_TRUE(Shell("bmptopnm " + bmp + " 2>/dev/null | pnmtoplainpnm", &out));
    std::istringstream in(out);
    std::string magic;
    int w, h, max;
    in >> magic >> w >> h >> max;
    EXPECT_EQ(magic, "P3");
    ASSERT_EQ(w, 3);
    ASSERT_EQ(h, 2);
    // The plain PPM lists its top row first while GetPixel counts rows from the bottom, so y runs
    // downwards.
    for (int y = h - 1; y >= 0; --y)
        for (int x = 0; x < w; ++x) {
            unsigned r, g, bl;
            in >> r >> g >> bl;
            EXPECT_EQ((r << 16) | (g << 8) | bl, b.GetPixel(x, y)) << x << "," << y;
        }
    // The files go first, as rmdir removes only an empty directory.
    std::remove(png.c_str());
    std::remove(bmp.c_str());
    rmdir(dir.c_str());
}

TEST(BitmapEx, StridesOfTheWrittenImage)
{
    // 3 bytes a pixel, rows rounded up to 4 bytes: widths 3, 5 and 4.
    const int widths[][2] = {{3, 12}, {5, 16}, {4, 12}};
    for (const auto& c : widths) {
        CBitmapEx b;
        b.SetPixels(c[0], 2, std::vector<unsigned char>(static_cast<size_t>(c[0]) * 2 * 4, 7));
        const std::vector<BYTE> image = b.SaveToBmpImage();
        // Width 5 has 15 bytes a row, padded to 16, so the image takes 54 + 32 = 86 bytes.
        ASSERT_EQ(image.size(), 54u + 2u * c[1]) << c[0];
        b.ConvertTo24Bits();
        EXPECT_EQ(b.m_Stride, c[1]);
        EXPECT_EQ(b.GetPixelSize(), 2u * c[1]);
        // The last pixel of the upper row lies beyond the first row's padding, so a wrong stride
        // would show here.
        EXPECT_EQ(b.GetPixel(c[0] - 1, 1), 0x070707u);
        b.ConvertTo32Bits();
        EXPECT_EQ(b.m_Stride, c[0] * 4);
        EXPECT_EQ(b.GetPixel(c[0] - 1, 1), 0x070707u);
    }
}

TEST(BitmapEx, EightBitImageWithoutColoursUsedTakes256Entries)
{
    // 2 x 1, 8 bits, colours used 0: the pixels start at 54 + 1024.
    std::vector<BYTE> image(54 + 1024 + 4, 0);
    image[0] = 'B';
    image[1] = 'M';
    // The pixel offset is stored low byte first: 1078 is 0x0436, so 0x36 and then 0x04.
    image[10] = static_cast<BYTE>((54 + 1024) & 0xFF);
    image[11] = static_cast<BYTE>((54 + 1024) >> 8);
    image[14] = 40;
    image[18] = 2;
    image[22] = 1;
    image[26] = 1;
    image[28] = 8;
    BYTE* pal = &image[54];
    pal[4 * 200 + 2] = 0x12;   // entry 200: red 0x12
    pal[4 * 255 + 0] = 0x34;   // entry 255: blue 0x34
    image[54 + 1024] = 200;
    image[54 + 1025] = 255;
    CBitmapEx b;
    b.LoadFromBmpImage(image.data(), image.size());
    ASSERT_TRUE(b.HasPixels());
    // A colour count of 0 stands for all 2^8 entries. The second pixel uses entry 255, the last,
    // so a shorter palette would fail.
    EXPECT_EQ(b.m_PaletteCount, 256);
    EXPECT_EQ(b.GetPixel(0, 0), 0x120000u);
    EXPECT_EQ(b.GetPixel(1, 0), 0x000034u);
}

TEST(BitmapEx, InvertClearAndDarkness)
{
    CBitmapEx b;
    b.SetPixels(4, 1, Rgb({0x00FFFFFF, 0x00000000, 0x0000FF00, 0x7F123456}));
    EXPECT_EQ(b.GetDarkness(0, 0), 0.f);     // white
    EXPECT_EQ(b.GetDarkness(1, 0), 255.f);   // black
    EXPECT_EQ(b.GetDarkness(2, 0), 72.f);    // pure green: 255 - 183
    EXPECT_EQ(b.GetDarkness(9, 0), 0.f);     // outside
    // A copy of the whole buffer, alpha included, to show that two inversions restore every byte.
    const std::vector<unsigned char> before = b.m_Pixels;
    b.InvertColors();
    EXPECT_EQ(b.GetPixel(0, 0), 0u);
    EXPECT_EQ(b.GetPixel(3, 0), 0xEDCBA9u);
    EXPECT_EQ(b.m_Pixels[15], 0x7F);         // alpha kept
    b.InvertColors();
    EXPECT_EQ(b.m_Pixels, before);
    // Clear sets all four bytes: GetPixel shows the lower three, and the alpha is looked up in the
    // buffer.
    b.Clear(0x01020304);
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(b.GetPixel(x, 0), 0x020304u);
    EXPECT_EQ(b.m_Pixels[3], 0x01);
}

TEST(BitmapEx, ScaleSizesAndModes)
{
    struct Case {
        int w, h, px, py, nw, nh;
    } cases[] = {
        {10, 10, 50, 50, 5, 5}, {10, 10, 0, 0, 0, 0}, {49, 49, -3, 0, 0, 0},
        {10, 4, 200, 100, 20, 4}, {60, 60, 0, 0, 1, 1},
    };
    // The expected sizes follow from percentages below 1 counting as 1 and from rounding: 60 at 1
    // % is 0.6 and gives 1, while 49 gives 0.49 and so 0. The resampling mode must not change the
    // size.
    for (const Case& c : cases) {
        for (int mode = 0; mode < 3; ++mode) {
            CBitmapEx b;
            Numbered(b, c.w, c.h);
            b.m_ResampleMode = mode;
            b.Scale(c.px, c.py);
            EXPECT_EQ(b.m_Width, c.nw) << c.w << " " << c.px << " mode " << mode;
            EXPECT_EQ(b.m_Height, c.nh) << c.w << " " << c.px << " mode " << mode;
            EXPECT_EQ(b.HasPixels(), c.nw > 0);
        }
    }
    // Nearest: every other source pixel; bilinear halfway between two columns; bicubic of a
    // flat picture stays flat (its weights sum to one).
    CBitmapEx n;
    Numbered(n, 8, 6);
    n.Scale(50, 50);
    EXPECT_EQ(n.GetPixel(3, 2), At(6, 4));
    CBitmapEx l;
    l.SetPixels(2, 1, Rgb({0x00000000, 0x00C8C8C8}));
    l.m_ResampleMode = 1;
    l.Scale(200, 100);
    ASSERT_EQ(l.m_Width, 4);
    // Column 1 of 4 falls at 1 * 2 / 4 = 0.5 in the source, halfway between 0 and 200: 100, or
    // 0x64.
    EXPECT_EQ(l.GetPixel(1, 0), 0x646464u);
    CBitmapEx c;
    c.SetPixels(6, 6, std::vector<unsigned char>(6 * 6 * 4, 90));
    c.m_ResampleMode = 2;
    // 6 becomes 9, so most samples fall between source pixels; the check below allows 2 levels for
    // rounding.
    c.Scale(150, 150);
    for (int y = 0; y < c.m_Height; ++y)
        for (int x = 0; x < c.m_Width; ++x)
            EXPECT_NEAR(static_cast<int>(c.GetPixel(x, y) & 0xFF), 90, 2);
}
