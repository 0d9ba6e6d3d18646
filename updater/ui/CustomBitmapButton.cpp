#include "updater/ui/CustomBitmapButton.h"

#include <utility>

bool CCustomBitmapButton::PickStateColor(const Image& glyph, bool vertical, int first, int count, COLORREF transparent,
                                         COLORREF& color)
{
    std::pair<COLORREF, int> slots[4] = {};
    int used = 0;
    const int across = vertical ? glyph.width : glyph.height;
    for (int line = first; line < first + count; ++line) {
        for (int k = 0; k < across; ++k) {
            const COLORREF c = vertical ? glyph.At(k, line) : glyph.At(line, k);
            if (c == transparent)
                continue;
            int s = 0;
            while (s < used && slots[s].first != c)
                ++s;
            if (s < used)
                ++slots[s].second;
            else if (used < 4)
                slots[used++] = {c, 1};
        }
    }
    if (used == 0)
        return false;
    int best = 0;
    for (int s = 1; s < used; ++s)
        if (slots[s].second > slots[best].second)
            best = s;
    color = slots[best].first;
    return true;
}

namespace {
// A source rectangle stretched to a destination rectangle (nearest pixel).
void Stretch(const CCustomBitmapButton::Image& src, int sx, int sy, int sw, int sh, CCustomBitmapButton::Image& dst,
             int dx, int dy, int dw, int dh)
{
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0)
        return;
    for (int y = 0; y < dh; ++y)
        for (int x = 0; x < dw; ++x) {
            const int px = dx + x, py = dy + y;
            if (px < 0 || py < 0 || px >= dst.width || py >= dst.height)
                continue;
            const int qx = sx + x * sw / dw, qy = sy + y * sh / dh;
            if (qx >= 0 && qy >= 0 && qx < src.width && qy < src.height)
                dst.At(px, py) = src.At(qx, qy);
        }
}
}  // namespace

void CCustomBitmapButton::DrawThemeImage(const Image& strip, bool vertical, int index, int count, const Margins& m,
                                         Image& dest)
{
    if (count <= 0)
        return;
    const int w = dest.width, h = dest.height;
    if (m.left + m.right > w || m.top + m.bottom > h)
        return;
    const int iw = vertical ? strip.width : strip.width / count;
    const int ih = vertical ? strip.height / count : strip.height;
    const int ox = vertical ? 0 : index * iw, oy = vertical ? index * ih : 0;
    // The parts of the destination.
    int l = m.left, r = m.right, t = m.top, b = m.bottom;
    if (2 * (m.left + m.right) > w) {
        const int d = w - m.left - m.right;
        l = m.left + d / 2;
        r = m.right + d - d / 2;
    }
    if (2 * (m.top + m.bottom) > h) {
        const int e = h - m.top - m.bottom;
        t = m.top + e / 2;
        b = m.bottom + e - e / 2;
    }
    // The parts of the source image: the margins themselves; a grown part is stretched from
    // its margin.
    const int sl = m.left, sr = m.right, st = m.top, sb = m.bottom;
    const int scw = iw - sl - sr, sch = ih - st - sb, dcw = w - l - r, dch = h - t - b;
    const int sxs[3] = {ox, ox + sl, ox + iw - sr}, sws[3] = {sl, scw, sr};
    const int sys[3] = {oy, oy + st, oy + ih - sb}, shs[3] = {st, sch, sb};
    const int dxs[3] = {0, l, w - r}, dws[3] = {l, dcw, r};
    const int dys[3] = {0, t, h - b}, dhs[3] = {t, dch, b};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            Stretch(strip, sxs[col], sys[row], sws[col], shs[row], dest, dxs[col], dys[row], dws[col], dhs[row]);
}
