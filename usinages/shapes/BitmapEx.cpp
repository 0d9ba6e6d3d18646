/*
 * Keeps a picture in memory as blue, green, red byte rows, bottom row first, and loads, saves,
 * turns, scales and draws it. SetPixels installs the results of loading, turning and scaling as
 * tightly packed 32-bit rows, while ConvertTo24Bits switches to padded 3-byte rows. Methods that
 * edit pixels in place or resample them call ConvertTo32Bits first, as they step through the
 * buffer 4 bytes at a time. GDI wants the top row first, so the way out goes through TopRowsFirst
 * and the way in through FlipVertical. GetDarkness reads a brightness map that it builds on demand
 * beside the pixels.
 */
#include "shapes/BitmapEx.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "ui/DC.h"
#include "ui/GdiObjects.h"
#include "ui/ImageIO.h"

namespace {

constexpr size_t kHeaders = 54;  // file header 14, information header 40

// Little-endian, whatever the machine's own order. In Get32 the top byte is made unsigned before
// its shift, since a value of 128 or more moved up 24 places does not fit a signed int.
unsigned Get16(const BYTE* p) { return p[0] | (p[1] << 8); }
unsigned Get32(const BYTE* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<unsigned>(p[3]) << 24); }
void Put16(BYTE* p, unsigned v)
{
    p[0] = static_cast<BYTE>(v);
    p[1] = static_cast<BYTE>(v >> 8);
}
// Put16 keeps only the low 16 bits, so the whole value can be passed for the first half:
// 0x12345678 is stored as 78 56 34 12.
void Put32(BYTE* p, unsigned v)
{
    Put16(p, v);
    Put16(p + 2, v >> 16);
}

// A 5-bit channel widened to 8 bits (the top bits repeated below).
BYTE Widen5(unsigned v) { return static_cast<BYTE>((v << 3) | (v >> 2)); }

}  // namespace

CBitmapEx::CBitmapEx(const char* file) { Load(file); }

CBitmapEx::~CBitmapEx() = default;

// Takes rows without padding, 4 bytes a pixel, in the order the picture keeps them. Bytes beyond
// width x height x 4 are ignored; a buffer that is too short, or a size that is zero or negative,
// empties the picture. The palette count and the resample mode stay as they were.
void CBitmapEx::SetPixels(int width, int height, const std::vector<unsigned char>& bgra)
{
    const size_t need = width > 0 && height > 0 ? static_cast<size_t>(width) * static_cast<size_t>(height) * 4 : 0;
    if (need == 0 || bgra.size() < need) {
        m_Width = m_Height = m_Stride = 0;
        m_BytesPerPixel = 4;
        m_Pixels.clear();
        return;
    }
    m_Width = width;
    m_Height = height;
    m_Stride = width * 4;
    m_BytesPerPixel = 4;
    m_Pixels.assign(bgra.begin(), bgra.begin() + static_cast<long>(need));
}

// The file is decoded into locals first, so a null name or a failed load leaves the present
// picture as it was. Nothing is returned to tell the caller so.
void CBitmapEx::Load(const char* file)
{
    int w = 0, h = 0;
    std::vector<unsigned char> pixels;
    if (!file || !LoadImagePixels(file, &w, &h, &pixels))
        return;
    m_PaletteCount = 0;
    SetPixels(w, h, pixels);
}

// An empty source is ignored, not copied: the destination then keeps its old picture. The resample
// mode comes along with the pixels, so a later Scale of the copy works as it would on the source.
void CBitmapEx::CopyFrom(const CBitmapEx& other)
{
    if (&other == this || !other.HasPixels())
        return;
    m_Width = other.m_Width;
    m_Height = other.m_Height;
    m_Stride = other.m_Stride;
    m_PaletteCount = other.m_PaletteCount;
    m_BytesPerPixel = other.m_BytesPerPixel;
    m_ResampleMode = other.m_ResampleMode;
    m_Pixels = other.m_Pixels;
}

// Unlike Load, this empties the picture before any check, so a refused image leaves no pixels
// behind. It takes uncompressed images of 8, 16, 24 or 32 bits and turns each of them into 32-bit
// pixels.
void CBitmapEx::LoadFromBmpImage(const BYTE* image, size_t size)
{
    m_Width = m_Height = m_Stride = 0;
    m_Pixels.clear();
    m_PaletteCount = 0;
    if (!image || size < kHeaders || image[0] != 'B' || image[1] != 'M')
        return;
    const BYTE* info = image + 14;
    // The cast to int restores the sign of the 32-bit field, so that a negative size is seen as
    // negative by the test below. In a BMP a negative height marks rows stored top first; these
    // are refused, and the rows can be copied in file order.
    const long width = static_cast<int>(Get32(info + 4));
    const long height = static_cast<int>(Get32(info + 8));
    const unsigned bits = Get16(info + 14);
    const unsigned compression = Get32(info + 16);
    if (bits == 0 || bits > 32 || bits < 8 || compression != 0 || width <= 0 || height <= 0)
        return;
    const size_t bytesPerPixel = bits / 8;
    if (bytesPerPixel < 1 || bytesPerPixel > 4 || bits % 8 != 0)
        return;
    // Counts come from the file: each one is held against the bytes the image has.
    if (static_cast<size_t>(width) > size || static_cast<size_t>(height) > size)
        return;
    // Rows in a BMP are padded to a multiple of 4 bytes: 5 pixels of 24 bits take 15 bytes and are
    // stored in 16.
    const size_t stride = (static_cast<size_t>(width) * bytesPerPixel + 3) / 4 * 4;
    size_t palette = 0;
    if (bits == 8) {
        // A count of 0 stands for the full 256 colours, and larger counts are cut to 256. With 256
        // entries of 4 bytes the pixels start at 54 + 1024 = 1078.
        palette = Get32(info + 32);
        if (palette == 0 || palette > 256)
            palette = 256;
    }
    const size_t offset = kHeaders + 4 * palette;
    // The offset is tested first because the sizes are unsigned: size - offset would wrap to a
    // huge number if the offset were the larger, and the second test would then pass.
    if (offset > size || stride * static_cast<size_t>(height) > size - offset)
        return;
    const BYTE* pal = image + kHeaders;
    const BYTE* src = image + offset;
    std::vector<unsigned char> out(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (long r = 0; r < height; ++r) {
        const BYTE* row = src + static_cast<size_t>(r) * stride;
        for (long c = 0; c < width; ++c) {
            unsigned char* p = &out[(static_cast<size_t>(r) * width + c) * 4];
            const BYTE* s = row + c * bytesPerPixel;
            switch (bytesPerPixel) {
            case 1: {
                const BYTE* e = pal + 4 * s[0];
                // An index past the palette gives black: with 16 entries, index 20 has no colour
                // of its own.
                if (s[0] < palette) {
                    p[0] = e[0];
                    p[1] = e[1];
                    p[2] = e[2];
                } else {
                    p[0] = p[1] = p[2] = 0;
                }
                p[3] = 0;
                break;
            }
            case 2: {
                // Five bits a channel, blue lowest; the top bit is ignored. Widen5 makes the ends
                // meet the 8-bit range: 31 becomes 248 + 7 = 255, and 16 becomes 128 + 4 = 132.
                const unsigned v = Get16(s);
                p[0] = Widen5(v & 31);
                p[1] = Widen5((v >> 5) & 31);
                p[2] = Widen5((v >> 10) & 31);
                p[3] = 0;
                break;
            }
            case 3:
                p[0] = s[0];
                p[1] = s[1];
                p[2] = s[2];
                p[3] = 0;
                break;
            default:
                // Only 32-bit images keep their fourth byte; the other depths set it to 0.
                std::memcpy(p, s, 4);
                break;
            }
        }
    }
    m_PaletteCount = static_cast<int>(palette);
    SetPixels(static_cast<int>(width), static_cast<int>(height), out);
}

// Writes 24 bits a pixel whatever the picture holds, so the fourth byte is lost. The rows go out
// in the order they are kept, which is the BMP's own bottom-first order. A picture of 5 x 2 has
// rows of 16 bytes and makes 54 + 32 = 86 bytes; an empty one gives an empty vector.
std::vector<BYTE> CBitmapEx::SaveToBmpImage() const
{
    std::vector<BYTE> image;
    if (!HasPixels())
        return image;
    const size_t stride = (static_cast<size_t>(m_Width) * 3 + 3) / 4 * 4;
    const size_t pixels = stride * static_cast<size_t>(m_Height);
    // The zero fill also supplies what is not written below: the compression field (0,
    // uncompressed), the remaining header fields and the padding at the end of each row.
    image.assign(kHeaders + pixels, 0);
    BYTE* h = image.data();
    h[0] = 'B';
    h[1] = 'M';
    Put32(h + 2, static_cast<unsigned>(kHeaders + pixels));
    Put32(h + 10, static_cast<unsigned>(kHeaders));
    BYTE* info = h + 14;
    Put32(info, 40);
    Put32(info + 4, static_cast<unsigned>(m_Width));
    Put32(info + 8, static_cast<unsigned>(m_Height));
    Put16(info + 12, 1);
    Put16(info + 14, 24);
    Put32(info + 20, static_cast<unsigned>(pixels));
    for (int r = 0; r < m_Height; ++r)
        for (int c = 0; c < m_Width; ++c) {
            const unsigned char* s =
                &m_Pixels[static_cast<size_t>(r) * m_Stride + static_cast<size_t>(c) * m_BytesPerPixel];
            BYTE* d = h + kHeaders + static_cast<size_t>(r) * stride + static_cast<size_t>(c) * 3;
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
        }
    return image;
}

bool CBitmapEx::SaveBmpFile(const char* file) const
{
    if (!file || !HasPixels())
        return false;
    const std::vector<BYTE> image = SaveToBmpImage();
    FILE* f = std::fopen(file, "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(image.data(), 1, image.size(), f) == image.size();
    // fclose comes first in the condition so that the file is closed even after a short write. Its
    // result counts too, because buffered bytes may reach the disk only at that moment.
    return std::fclose(f) == 0 && ok;
}

// Row 0 is the bottom row. A point outside the picture, or an empty picture, reads as black, and
// any of the three outputs may be null.
void CBitmapEx::GetPixelRGB(int x, int y, BYTE* red, BYTE* green, BYTE* blue) const
{
    BYTE r = 0, g = 0, b = 0;
    if (HasPixels() && x >= 0 && y >= 0 && x < m_Width && y < m_Height) {
        const unsigned char* p = &m_Pixels[static_cast<size_t>(y) * m_Stride + static_cast<size_t>(x) * m_BytesPerPixel];
        b = p[0];
        g = p[1];
        r = p[2];
    }
    if (red)
        *red = r;
    if (green)
        *green = g;
    if (blue)
        *blue = b;
}

// Packs the colour as 0x00RRGGBB: red 255, green 128, blue 0 gives 0xFF8000. A point outside gives
// 0, the same as a black pixel.
std::uint32_t CBitmapEx::GetPixel(int x, int y) const
{
    BYTE r = 0, g = 0, b = 0;
    GetPixelRGB(x, y, &r, &g, &b);
    return (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8) | b;
}

void CBitmapEx::CopyFromHandle(HBITMAP handle)
{
    CBitmap* bitmap = handle ? CBitmap::FromHandle(handle) : nullptr;
    BITMAP bm{};
    if (!bitmap || !bitmap->GetBitmap(&bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) {
        // A null handle leaves the picture alone; a handle that cannot be read as a bitmap empties
        // it.
        if (handle)
            SetPixels(0, 0, {});
        return;
    }
    const size_t stride = static_cast<size_t>(bm.bmWidth) * 4;
    std::vector<unsigned char> top(stride * static_cast<size_t>(bm.bmHeight));
    bitmap->GetBitmapBits(static_cast<DWORD>(top.size()), top.data());
    SetPixels(bm.bmWidth, bm.bmHeight, top);
    // GDI gives the top row first; the picture keeps the bottom row first.
    FlipVertical();
}

void CBitmapEx::FlipHorizontal()
{
    if (!HasPixels())
        return;
    ConvertTo32Bits();
    for (int y = 0; y < m_Height; ++y) {
        unsigned char* row = &m_Pixels[static_cast<size_t>(y) * m_Stride];
        // The two ends walk towards each other and stop when they meet, so the middle column of an
        // odd width stays in place.
        for (int a = 0, b = m_Width - 1; a < b; ++a, --b) {
            unsigned char tmp[4];
            std::memcpy(tmp, row + a * 4, 4);
            std::memcpy(row + a * 4, row + b * 4, 4);
            std::memcpy(row + b * 4, tmp, 4);
        }
    }
}

void CBitmapEx::FlipVertical()
{
    if (!HasPixels())
        return;
    // Whole rows are exchanged, padding included, so this works for 3 and 4 bytes a pixel without
    // a conversion.
    std::vector<unsigned char> work(static_cast<size_t>(m_Stride));
    for (int a = 0, b = m_Height - 1; a < b; ++a, --b) {
        unsigned char* ra = &m_Pixels[static_cast<size_t>(a) * m_Stride];
        unsigned char* rb = &m_Pixels[static_cast<size_t>(b) * m_Stride];
        std::memcpy(work.data(), ra, work.size());
        std::memcpy(ra, rb, work.size());
        std::memcpy(rb, work.data(), work.size());
    }
}

// Positive degrees turn the picture counter-clockwise as seen with row 0 at the bottom. Each
// destination pixel is traced back to one source pixel, which leaves no holes; no blending is
// done.
void CBitmapEx::Rotate(double degrees, std::uint32_t fill)
{
    if (!HasPixels())
        return;
    ConvertTo32Bits();
    // Single precision and 8-bit fixed point, as the picture code has always turned.
    const float angle = static_cast<float>(-degrees * 3.1415925 / 180.0);
    const float c = std::cos(angle), s = std::sin(angle);
    const int w = m_Width, h = m_Height;
    // The size of the upright box around the turned picture, rounded to whole pixels: 100 x 50
    // turned by 90 degrees becomes 50 x 100.
    const int nw = static_cast<int>(std::fabs(w * c) + std::fabs(h * s) + 0.5f);
    const int nh = static_cast<int>(std::fabs(w * s) + std::fabs(h * c) + 0.5f);
    if (nw <= 0 || nh <= 0) {
        SetPixels(0, 0, {});
        return;
    }
    // Back from the destination to the source: the turn by the opposite of the working angle.
    const int cos256 = static_cast<int>(c * 256.0f), sin256 = static_cast<int>(s * 256.0f);
    std::vector<unsigned char> out(static_cast<size_t>(nw) * nh * 4);
    const int cxs = w * 128, cys = h * 128;   // source centre, fixed point
    for (int y = 0; y < nh; ++y) {
        // Doubling keeps the offsets of pixel centres whole: a height of 4 gives -3, -1, 1, 3. The
        // division by 2 below takes the doubling out again, leaving source positions in 256ths of
        // a pixel.
        const int dy = 2 * y - nh + 1;         // twice the offset from the destination centre
        for (int x = 0; x < nw; ++x) {
            const int dx = 2 * x - nw + 1;
            const int sx = (dx * cos256 - dy * sin256) / 2 + cxs;
            const int sy = (dx * sin256 + dy * cos256) / 2 + cys;
            const int ix = sx >> 8, iy = sy >> 8;
            unsigned char* d = &out[(static_cast<size_t>(y) * nw + x) * 4];
            // Source pixels are taken from columns 1 to w - 2 and rows 1 to h - 2; whatever falls
            // elsewhere gets the fill colour, whose lowest byte is blue.
            if (sx >= 0 && sy >= 0 && ix >= 1 && ix <= w - 2 && iy >= 1 && iy <= h - 2) {
                std::memcpy(d, &m_Pixels[static_cast<size_t>(iy) * m_Stride + static_cast<size_t>(ix) * 4], 4);
            } else {
                d[0] = static_cast<unsigned char>(fill & 0xFF);
                d[1] = static_cast<unsigned char>((fill >> 8) & 0xFF);
                d[2] = static_cast<unsigned char>((fill >> 16) & 0xFF);
                d[3] = static_cast<unsigned char>((fill >> 24) & 0xFF);
            }
        }
    }
    SetPixels(nw, nh, out);
}

namespace {

// The picture's rows top first, 4 bytes a pixel, for a GDI bitmap.
std::vector<unsigned char> TopRowsFirst(const CBitmapEx& b)
{
    // Reads through the stride and the bytes per pixel, so both layouts will do: with 3 rows,
    // output row 0 comes from stored row 2. The result has no row padding, and the fourth byte is
    // 0 for a 24-bit picture.
    std::vector<unsigned char> top(static_cast<size_t>(b.m_Width) * b.m_Height * 4);
    for (int r = 0; r < b.m_Height; ++r)
        for (int c = 0; c < b.m_Width; ++c) {
            const unsigned char* s =
                &b.m_Pixels[static_cast<size_t>(b.m_Height - 1 - r) * b.m_Stride + static_cast<size_t>(c) * b.m_BytesPerPixel];
            unsigned char* d = &top[(static_cast<size_t>(r) * b.m_Width + c) * 4];
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
            d[3] = b.m_BytesPerPixel == 4 ? s[3] : 0;
        }
    return top;
}

} // namespace

// Detach gives up the CBitmap's hold on the handle, so the caller owns it and has to delete it.
// When nothing can be made, *out is not written; set it beforehand to be able to tell.
void CBitmapEx::CreateHBitmap(HBITMAP* out) const
{
    if (!out || !HasPixels())
        return;
    const std::vector<unsigned char> top = TopRowsFirst(*this);
    CBitmap bitmap;
    if (!bitmap.CreateBitmap(m_Width, m_Height, 1, 32, top.data()))
        return;
    *out = static_cast<HBITMAP>(bitmap.Detach());
}

void CBitmapEx::Clear(std::uint32_t value)
{
    if (!HasPixels())
        return;
    ConvertTo32Bits();
    // The lowest byte of the value goes to blue and the highest to the fourth byte. Stepping over
    // the whole buffer relies on the 32-bit layout having no row padding.
    for (size_t i = 0; i + 3 < m_Pixels.size(); i += 4)
        Put32(&m_Pixels[i], value);
}

void CBitmapEx::InvertColors()
{
    if (!HasPixels())
        return;
    ConvertTo32Bits();
    // The fourth byte is left alone, and inverting twice brings the colours back.
    for (size_t i = 0; i + 3 < m_Pixels.size(); i += 4) {
        m_Pixels[i] ^= 0xFF;
        m_Pixels[i + 1] ^= 0xFF;
        m_Pixels[i + 2] ^= 0xFF;
    }
}

// Runs from 0 for white to 255 for black. The map is filled for the whole picture inside a const
// method, so first calls made from several threads on one object need a lock.
float CBitmapEx::GetDarkness(int x, int y) const
{
    if (!HasPixels())
        return 0;
    const size_t count = static_cast<size_t>(m_Width) * static_cast<size_t>(m_Height);
    // Built once; a picture of another size (scaled, turned, reloaded) gets a new map.
    if (m_Darkness.size() != count) {
        m_Darkness.assign(count, 0);
        for (int r = 0; r < m_Height; ++r)
            for (int c = 0; c < m_Width; ++c) {
                const unsigned char* p =
                    &m_Pixels[static_cast<size_t>(r) * m_Stride + static_cast<size_t>(c) * m_BytesPerPixel];
                // Luminance is rounded up; the tiny subtraction stops floating-point noise just
                // above a whole number from adding one. Pure red gives 54.213, hence 55 and a
                // darkness of 200; a grey of 100 gives 155.
                const double lum = std::ceil(0.2126 * p[2] + 0.7152 * p[1] + 0.0722 * p[0] - 1e-9);
                m_Darkness[static_cast<size_t>(r) * m_Width + c] =
                    static_cast<unsigned char>(255 - std::min(255.0, std::max(0.0, lum)));
            }
    }
    if (x < 0 || y < 0 || x >= m_Width || y >= m_Height)
        return 0;
    return m_Darkness[static_cast<size_t>(y) * m_Width + x];
}

namespace {

// The cubic B-spline weight of a fraction offset, 8-bit fixed point: R(t) x 256.
int BSpline256(int t256)
{
    // Cubes u/256 and returns the result times 256, with negative values counting as 0. At offset
    // 0 the weight comes to 170 (2/3 of 256), at 256 to 42 and at 512 to 0, so a row of weights at
    // a whole position adds up to 254.
    auto cube = [](int u) { return u > 0 ? u * (u * u / 256) / 256 : 0; };
    // (P(t+2)^3 - 4 P(t+1)^3 + 6 P(t)^3 - 4 P(t-1)^3) / 6, all times 256.
    return (256 * cube(t256 + 512) - 1024 * cube(t256 + 256) + 1536 * cube(t256) - 1024 * cube(t256 - 256)) / 1536;
}

} // namespace

// Takes percentages for width and height, values of 0 or less counting as 1. Mode 1 blends 4
// neighbours, mode 2 blends 16 with B-spline weights, and any other mode copies the nearest pixel
// at or before the position.
void CBitmapEx::Scale(int px, int py)
{
    if (!HasPixels())
        return;
    ConvertTo32Bits();
    if (px <= 0)
        px = 1;
    if (py <= 0)
        py = 1;
    const float dx = 100.0f / static_cast<float>(px), dy = 100.0f / static_cast<float>(py);
    const int nw = static_cast<int>(static_cast<float>(m_Width) / dx + 0.5f);
    const int nh = static_cast<int>(static_cast<float>(m_Height) / dy + 0.5f);
    // A side that rounds to nothing empties the picture: at 1 percent this happens to a side under
    // 50 pixels.
    if (nw <= 0 || nh <= 0) {
        SetPixels(0, 0, {});
        m_Darkness.clear();
        return;
    }
    // The step through the source in 256ths of a pixel. At 200 percent it is 128, so destination
    // column 3 stands at 384: source column 1 with a fraction of 128.
    const long long stepX = static_cast<long long>(dx * 256.0f), stepY = static_cast<long long>(dy * 256.0f);
    const int w = m_Width, h = m_Height;
    auto src = [&](int x, int y) -> const unsigned char* {
        return &m_Pixels[static_cast<size_t>(y) * m_Stride + static_cast<size_t>(x) * 4];
    };
    std::vector<unsigned char> out(static_cast<size_t>(nw) * nh * 4);
    for (int i = 0; i < nh; ++i) {
        const long long fyPos = i * stepY;
        const int y = std::min(h - 1, static_cast<int>(fyPos >> 8));
        const int fy = static_cast<int>(fyPos & 255);
        for (int j = 0; j < nw; ++j) {
            const long long fxPos = j * stepX;
            const int x = std::min(w - 1, static_cast<int>(fxPos >> 8));
            const int fx = static_cast<int>(fxPos & 255);
            unsigned char* d = &out[(static_cast<size_t>(i) * nw + j) * 4];
            // The four weights add up to 65536, which the shift by 16 divides out: halfway between
            // 100 and 200 gives 150. A neighbour beyond the edge is replaced by the pixel itself.
            if (m_ResampleMode == 1) {
                const unsigned char* p00 = src(x, y);
                const unsigned char* p10 = x + 1 < w ? src(x + 1, y) : p00;
                const unsigned char* p01 = y + 1 < h ? src(x, y + 1) : p00;
                const unsigned char* p11 = x + 1 < w && y + 1 < h ? src(x + 1, y + 1) : p00;
                for (int k = 0; k < 3; ++k)
                    d[k] = static_cast<unsigned char>(((256 - fx) * (256 - fy) * p00[k] + fx * (256 - fy) * p10[k] +
                                                       (256 - fx) * fy * p01[k] + fx * fy * p11[k]) >> 16);
                d[3] = 0;
            } else if (m_ResampleMode == 2) {
                // The weights are divided by their own sum: truncated to 8 fraction bits they
                // fall short of one and would darken the picture.
                int sum[3] = {0, 0, 0}, weights = 0;
                for (int m = -1; m <= 2; ++m) {
                    const int wy = BSpline256(fy - 256 * m);
                    for (int n = -1; n <= 2; ++n) {
                        const int wx = BSpline256(256 * n - fx);
                        const int sx = x + n, sy = y + m;
                        // Neighbours outside the picture are replaced by the pixel at the
                        // position, so the borders do not fade to black. This mode smooths even at
                        // 100 percent, where an inner pixel contributes only 170 x 170 of 254 x
                        // 254, about 45 percent.
                        const unsigned char* p = sx < 0 || sy < 0 || sx >= w || sy >= h ? src(x, y) : src(sx, sy);
                        for (int k = 0; k < 3; ++k)
                            sum[k] += wx * wy * p[k];
                        weights += wx * wy;
                    }
                }
                for (int k = 0; k < 3; ++k)
                    d[k] = static_cast<unsigned char>(
                        std::min(255, std::max(0, weights > 0 ? (sum[k] + weights / 2) / weights : 0)));
                d[3] = 0;
            } else {
                std::memcpy(d, src(x, y), 4);
            }
        }
    }
    SetPixels(nw, nh, out);
}

// Drops the fourth byte for good: ConvertTo32Bits later puts 0 there. Rows are padded to 4 bytes,
// so code reading the buffer has to go by m_Stride and not by width x 3.
void CBitmapEx::ConvertTo24Bits()
{
    if (!HasPixels() || m_BytesPerPixel == 3)
        return;
    const size_t stride = (static_cast<size_t>(m_Width) * 3 + 3) / 4 * 4;
    std::vector<unsigned char> out(stride * static_cast<size_t>(m_Height));
    for (int r = 0; r < m_Height; ++r)
        for (int c = 0; c < m_Width; ++c)
            std::memcpy(&out[static_cast<size_t>(r) * stride + static_cast<size_t>(c) * 3],
                        &m_Pixels[static_cast<size_t>(r) * m_Stride + static_cast<size_t>(c) * 4], 3);
    m_Pixels.swap(out);
    m_Stride = static_cast<int>(stride);
    m_BytesPerPixel = 3;
}

// Leaves rows of exactly width x 4 bytes, which the in-place loops count on. Pointers into
// m_Pixels taken before the call are void when a conversion takes place, as the buffer is
// exchanged.
void CBitmapEx::ConvertTo32Bits()
{
    if (!HasPixels() || m_BytesPerPixel == 4)
        return;
    const size_t stride = static_cast<size_t>(m_Width) * 4;
    std::vector<unsigned char> out(stride * static_cast<size_t>(m_Height));
    for (int r = 0; r < m_Height; ++r)
        for (int c = 0; c < m_Width; ++c) {
            unsigned char* d = &out[static_cast<size_t>(r) * stride + static_cast<size_t>(c) * 4];
            std::memcpy(d, &m_Pixels[static_cast<size_t>(r) * m_Stride + static_cast<size_t>(c) * 3], 3);
            d[3] = 0;
        }
    m_Pixels.swap(out);
    m_Stride = static_cast<int>(stride);
    m_BytesPerPixel = 4;
}

void CBitmapEx::Draw(CDC* dc, int x, int y) const
{
    if (!dc || !HasPixels())
        return;
    const std::vector<unsigned char> top = TopRowsFirst(*this);
    CBitmap bitmap;
    if (!bitmap.CreateBitmap(m_Width, m_Height, 1, 32, top.data()))
        return;
    CDC memory;
    memory.CreateCompatibleDC(dc);
    CBitmap* old = memory.SelectObject(&bitmap);
    dc->BitBlt(x, y, m_Width, m_Height, &memory, 0, 0, SRCCOPY);
    // GDI does not delete a bitmap that is still selected into a device context, so the old one
    // goes back before the locals are destroyed.
    memory.SelectObject(old);
}
