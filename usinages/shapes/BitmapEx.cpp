#include "shapes/BitmapEx.h"

#include <cmath>
#include <cstring>

#include "ui/DC.h"
#include "ui/GdiObjects.h"

CBitmapEx::~CBitmapEx() = default;

void CBitmapEx::SetPixels(int width, int height, const std::vector<unsigned char>& bgra)
{
    if (width <= 0 || height <= 0 ||
        bgra.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        m_Width = m_Height = m_Stride = 0;
        m_Pixels.clear();
        return;
    }
    m_Width = width;
    m_Height = height;
    m_Stride = width * 4;
    m_Pixels.assign(bgra.begin(), bgra.begin() + static_cast<std::ptrdiff_t>(m_Stride) * height);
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

std::uint32_t CBitmapEx::GetPixel(int x, int y) const
{
    if (!HasPixels() || x < 0 || y < 0 || x >= m_Width || y >= m_Height)
        return 0;
    const unsigned char* p = &m_Pixels[static_cast<size_t>(y) * m_Stride + static_cast<size_t>(x) * 4];
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16);
}
