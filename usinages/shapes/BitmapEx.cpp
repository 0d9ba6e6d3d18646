#include "shapes/BitmapEx.h"

#include <cstdio>
#include <cstring>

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
