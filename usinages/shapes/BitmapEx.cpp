#include "shapes/BitmapEx.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "ui/DC.h"
#include "ui/GdiObjects.h"
#include "ui/ImageIO.h"

namespace {

constexpr size_t kHeaders = 54;  // file header 14, information header 40

unsigned Get16(const BYTE* p) { return p[0] | (p[1] << 8); }
unsigned Get32(const BYTE* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<unsigned>(p[3]) << 24); }
void Put16(BYTE* p, unsigned v)
{
    p[0] = static_cast<BYTE>(v);
    p[1] = static_cast<BYTE>(v >> 8);
}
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

void CBitmapEx::SetPixels(int width, int height, const std::vector<unsigned char>& bgra)
{
    const size_t need = width > 0 && height > 0 ? static_cast<size_t>(width) * static_cast<size_t>(height) * 4 : 0;
    if (need == 0 || bgra.size() < need) {
        m_Width = m_Height = m_Stride = 0;
        m_Pixels.clear();
        return;
    }
    m_Width = width;
    m_Height = height;
    m_Stride = width * 4;
    m_Pixels.assign(bgra.begin(), bgra.begin() + static_cast<long>(need));
}

void CBitmapEx::Load(const char* file)
{
    int w = 0, h = 0;
    std::vector<unsigned char> pixels;
    if (!file || !LoadImagePixels(file, &w, &h, &pixels))
        return;
    m_PaletteCount = 0;
    SetPixels(w, h, pixels);
}

void CBitmapEx::CopyFrom(const CBitmapEx& other)
{
    if (&other == this || !other.HasPixels())
        return;
    m_Width = other.m_Width;
    m_Height = other.m_Height;
    m_Stride = other.m_Stride;
    m_PaletteCount = other.m_PaletteCount;
    m_Pixels = other.m_Pixels;
}

void CBitmapEx::LoadFromBmpImage(const BYTE* image, size_t size)
{
    m_Width = m_Height = m_Stride = 0;
    m_Pixels.clear();
    m_PaletteCount = 0;
    if (!image || size < kHeaders || image[0] != 'B' || image[1] != 'M')
        return;
    const BYTE* info = image + 14;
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
    const size_t stride = (static_cast<size_t>(width) * bytesPerPixel + 3) / 4 * 4;
    size_t palette = 0;
    if (bits == 8) {
        palette = Get32(info + 32);
        if (palette == 0 || palette > 256)
            palette = 256;
    }
    const size_t offset = kHeaders + 4 * palette;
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
                std::memcpy(p, s, 4);
                break;
            }
        }
    }
    m_PaletteCount = static_cast<int>(palette);
    SetPixels(static_cast<int>(width), static_cast<int>(height), out);
}

std::vector<BYTE> CBitmapEx::SaveToBmpImage() const
{
    std::vector<BYTE> image;
    if (!HasPixels())
        return image;
    const size_t stride = (static_cast<size_t>(m_Width) * 3 + 3) / 4 * 4;
    const size_t pixels = stride * static_cast<size_t>(m_Height);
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
            const unsigned char* s = &m_Pixels[static_cast<size_t>(r) * m_Stride + static_cast<size_t>(c) * 4];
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
    return std::fclose(f) == 0 && ok;
}

void CBitmapEx::GetPixelRGB(int x, int y, BYTE* red, BYTE* green, BYTE* blue) const
{
    BYTE r = 0, g = 0, b = 0;
    if (HasPixels() && x >= 0 && y >= 0 && x < m_Width && y < m_Height) {
        const unsigned char* p = &m_Pixels[static_cast<size_t>(y) * m_Stride + static_cast<size_t>(x) * 4];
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
    for (int y = 0; y < m_Height; ++y) {
        unsigned char* row = &m_Pixels[static_cast<size_t>(y) * m_Stride];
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
    std::vector<unsigned char> work(static_cast<size_t>(m_Stride));
    for (int a = 0, b = m_Height - 1; a < b; ++a, --b) {
        unsigned char* ra = &m_Pixels[static_cast<size_t>(a) * m_Stride];
        unsigned char* rb = &m_Pixels[static_cast<size_t>(b) * m_Stride];
        std::memcpy(work.data(), ra, work.size());
        std::memcpy(ra, rb, work.size());
        std::memcpy(rb, work.data(), work.size());
    }
}

void CBitmapEx::Rotate(double degrees, std::uint32_t fill)
{
    if (!HasPixels())
        return;
    // Single precision and 8-bit fixed point, as the picture code has always turned.
    const float angle = static_cast<float>(-degrees * 3.1415925 / 180.0);
    const float c = std::cos(angle), s = std::sin(angle);
    const int w = m_Width, h = m_Height;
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
        const int dy = 2 * y - nh + 1;         // twice the offset from the destination centre
        for (int x = 0; x < nw; ++x) {
            const int dx = 2 * x - nw + 1;
            const int sx = (dx * cos256 - dy * sin256) / 2 + cxs;
            const int sy = (dx * sin256 + dy * cos256) / 2 + cys;
            const int ix = sx >> 8, iy = sy >> 8;
            unsigned char* d = &out[(static_cast<size_t>(y) * nw + x) * 4];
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

void CBitmapEx::Draw(CDC* dc, int x, int y) const
{
    if (!dc || !HasPixels())
        return;
    // Top row first for the GDI bitmap.
    std::vector<unsigned char> top(m_Pixels.size());
    for (int r = 0; r < m_Height; ++r)
        std::memcpy(&top[static_cast<size_t>(r) * m_Stride],
                    &m_Pixels[static_cast<size_t>(m_Height - 1 - r) * m_Stride], static_cast<size_t>(m_Stride));
    CBitmap bitmap;
    if (!bitmap.CreateBitmap(m_Width, m_Height, 1, 32, top.data()))
        return;
    CDC memory;
    memory.CreateCompatibleDC(dc);
    CBitmap* old = memory.SelectObject(&bitmap);
    dc->BitBlt(x, y, m_Width, m_Height, &memory, 0, 0, SRCCOPY);
    memory.SelectObject(old);
}
