/*
 * Paints a picture onto a device context as the parallelogram its rectangle becomes under a view
 * matrix. The corners are projected to whole window pixels, the sign of the projected normal tells
 * front from back, and then the image, an outline or both are drawn. The image is sampled by
 * inverse mapping: window pixels of the bounding rectangle are taken back to picture coordinates,
 * and those that fall inside are written one by one, blended when translucent.
 */
#include "shapes/ImageDrawGDI.h"

#include <algorithm>
#include <cmath>

#include "geometry/Matrix44.h"
#include "shapes/ImageElem.h"
#include "ui/DC.h"
#include "ui/GdiObjects.h"

namespace {

POINT WindowPoint(const CVector& p, const CMatrix44& m)
{
    CVector w;
    TransformPoint(p, m, w);
    POINT q;
    q.x = static_cast<LONG>(w.x);
    q.y = static_cast<LONG>(w.y);
    return q;
}

void PutPixel(CDC* dc, int x, int y, COLORREF c, BYTE alpha)
{
    if (alpha == 255) {
        dc->SetPixel(x, y, c);
        return;
    }
    if (alpha == 0)
        return;
    const COLORREF d = dc->GetPixel(x, y);
    if (d == CLR_INVALID) {
        // The target pixel cannot be read, so blending gives way to an ordered dither: at alpha
        // 128 the thresholds 0 to 8 pass and 9 of 16 pixels are set.
        static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
        if (bayer[y & 3][x & 3] * 255 < alpha * 16)
            dc->SetPixel(x, y, c);
        return;
    }
    auto mix = [alpha](int s, int t) { return static_cast<BYTE>((s * alpha + t * (255 - alpha) + 127) / 255); };
    dc->SetPixel(x, y, RGB(mix(GetRValue(c), GetRValue(d)), mix(GetGValue(c), GetGValue(d)),
                           mix(GetBValue(c), GetBValue(d))));
}

// Nearest-pixel mapping of the image onto the parallelogram tl, tr, bl (low quality).
void MapImage(const CBitmapExMivo& pic, CDC* dc, POINT tl, POINT tr, POINT bl, BYTE alpha)
{
    const double ax = tr.x - tl.x, ay = tr.y - tl.y, bx = bl.x - tl.x, by = bl.y - tl.y;
    const double det = ax * by - ay * bx;
    // Seen edge-on the parallelogram has no area, and the inverse below would divide by zero.
    if (std::fabs(det) < 1e-9)
        return;
    const POINT br = {tr.x + bl.x - tl.x, tr.y + bl.y - tl.y};
    const int x0 = std::min({tl.x, tr.x, bl.x, br.x}), x1 = std::max({tl.x, tr.x, bl.x, br.x});
    const int y0 = std::min({tl.y, tr.y, bl.y, br.y}), y1 = std::max({tl.y, tr.y, bl.y, br.y});
    const int stride = pic.m_Stride > 0 ? pic.m_Stride : pic.m_Width * 4;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            // The pixel's centre is solved for its fractions along the top and left edges. With tl
            // (0, 0), tr (100, 0) and bl (0, 50), pixel (50, 25) gives u = 0.505 and v = 0.51.
            const double px = x + 0.5 - tl.x, py = y + 0.5 - tl.y;
            const double u = (px * by - py * bx) / det, v = (ax * py - ay * px) / det;
            if (u < 0 || u >= 1 || v < 0 || v >= 1)
                continue;
            const int col = std::min(pic.m_Width - 1, static_cast<int>(u * pic.m_Width));
            // Rows are stored bottom first; v runs from the top.
            const int row = pic.m_Height - 1 - std::min(pic.m_Height - 1, static_cast<int>(v * pic.m_Height));
            const size_t i = static_cast<size_t>(row) * stride + static_cast<size_t>(col) * 4;
            if (i + 3 >= pic.m_Pixels.size())
                continue;
            const unsigned char* p = &pic.m_Pixels[i];
            PutPixel(dc, x, y, RGB(p[2], p[1], p[0]), alpha);
        }
}

} // namespace

void DrawPictureGDI(const CBitmapExMivo& picture, CDC* dc, int drawType, const CMatrix44& m, const CVector& origin,
                    double width, double height, BYTE transparency, BYTE display3D)
{
    if (!dc || !picture.HasPixels())
        return;
    const CVector tl(origin.x, origin.y + height, origin.z), tr(origin.x + width, origin.y + height, origin.z),
        br(origin.x + width, origin.y, origin.z), bl(origin.x, origin.y, origin.z);
    CVector facing;
    // Under an identity matrix this is (W, 0, 0) x (0, -H, 0), whose Z is negative, so a negative
    // sign means the front.
    TransformDir((tr - tl).Cross(bl - tl), m, facing);
    const double sign = facing.z;
    const POINT wtl = WindowPoint(tl, m), wtr = WindowPoint(tr, m), wbr = WindowPoint(br, m),
                wbl = WindowPoint(bl, m);
    if (sign < 0 && display3D)
        MapImage(picture, dc, wtl, wtr, wbl, transparency);
    const int type = drawType & 0xFF;
    if (type == 2 || type == 8 || sign > 0 || !display3D) {
        CPen pen(PS_SOLID, 3, (type == 2 || type == 8) ? RGB(255, 0, 0) : RGB(0, 255, 255));
        CPen* old = dc->SelectObject(&pen);
        dc->MoveTo(wtl);
        dc->LineTo(wtr);
        dc->LineTo(wbr);
        dc->LineTo(wbl);
        dc->LineTo(wtl);
        // The pen must leave the DC before it is destroyed at the end of the block.
        dc->SelectObject(old);
    }
}
