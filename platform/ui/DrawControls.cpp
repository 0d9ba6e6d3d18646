// Frame controls, edges, state drawing and translucent fills of the device contexts.
#include "ui/DC_p.h"
#include "ui/Resources_p.h"
#include "ui/Wnd.h"

#include <QPainter>

#include <algorithm>
#include <vector>

namespace {

// One ring of an edge: top-left and bottom-right colours on the chosen sides.
void Ring(CDC& dc, CRect& r, COLORREF tl, COLORREF br, UINT sides)
{
    if (r.IsRectEmpty())
        return;
    if (sides & BF_TOP)
        dc.FillSolidRect(r.left, r.top, r.Width(), 1, tl);
    if (sides & BF_LEFT)
        dc.FillSolidRect(r.left, r.top, 1, r.Height(), tl);
    // Drawn after top and left, the bottom and right lines take the shared corners: with all sides
    // on (0,0,10,10), pixels (9,0) and (0,9) end up in br.
    if (sides & BF_BOTTOM)
        dc.FillSolidRect(r.left, r.bottom - 1, r.Width(), 1, br);
    if (sides & BF_RIGHT)
        dc.FillSolidRect(r.right - 1, r.top, 1, r.Height(), br);
    // The caller's rectangle shrinks by one pixel on each drawn side, here (0,0,10,10) to
    // (1,1,9,9), so the next call draws its ring just inside this one.
    if (sides & BF_LEFT)
        ++r.left;
    if (sides & BF_TOP)
        ++r.top;
    if (sides & BF_RIGHT)
        --r.right;
    if (sides & BF_BOTTOM)
        --r.bottom;
}

// A filled triangle pointing down (dir 0), up (1), left (2) or right (3), centred in r.
void Arrow(CDC& dc, const CRect& r, int dir, COLORREF c)
{
    // The length from base to tip: a third of the shorter side and at least 2, so 13 x 13 gives 4
    // and the rows are 7, 5, 3 and 1 pixels wide.
    const int size = std::max(2, std::min(r.Width(), r.Height()) / 3);
    const int cx = r.left + r.Width() / 2, cy = r.top + r.Height() / 2;
    for (int i = 0; i < size; ++i) {
        const int half = size - 1 - i;
        switch (dir) {
        case 0: dc.FillSolidRect(cx - half, cy - size / 2 + i, 2 * half + 1, 1, c); break;
        case 1: dc.FillSolidRect(cx - half, cy + size / 2 - i, 2 * half + 1, 1, c); break;
        case 2: dc.FillSolidRect(cx + size / 2 - i, cy - half, 1, 2 * half + 1, c); break;
        default: dc.FillSolidRect(cx - size / 2 + i, cy - half, 1, 2 * half + 1, c); break;
        }
    }
}

// The check mark of a 13 x 13 box, 7 x 7 pixels, its top-left corner at (x, y).
void Tick(CDC& dc, int x, int y, COLORREF c)
{
    // The top of each column's three-pixel stroke, counted down from y: column 2 is the lowest, on
    // rows 4 to 6, and column 6 the highest, on rows 0 to 2.
    static const int rise[7] = {2, 3, 4, 3, 2, 1, 0};
    for (int i = 0; i < 7; ++i)
        dc.FillSolidRect(x + i, y + rise[i], 1, 3, c);
}

// Makes a one-colour cut-out of a picture for the disabled look: the shape's pixels are opaque c
// and the rest stay transparent, so two of them can be laid over each other.
QImage Embossed(const QImage& src, COLORREF c)
{
    QImage out(src.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    const QRgb col = gdi::ToQColor(c).rgb();
    // Converted to colours not multiplied by alpha, or the grey test would misjudge see-through
    // pixels: white at alpha 128 would read as grey 128 and count as shape.
    const QImage a = src.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            // The shape: the pixels that show and are not light (as a monochrome conversion).
            if (qAlpha(p) >= 128 && qGray(p) < 192)
                out.setPixel(x, y, col);
        }
    return out;
}

} // namespace

// Works inwards through r: outer ring, inner ring, then the middle, each taking what the one
// before left. EDGE_RAISED with BF_RECT on (0,0,20,20) draws two rings and leaves (2,2,18,18).
BOOL CDC::DrawEdge(LPRECT rect, UINT edge, UINT flags)
{
    if (!rect)
        return FALSE;
    CRect r(*rect);
    const UINT sides = flags & BF_RECT;
    // Flat and mono edges ignore raised against sunken: an outer or inner bit just asks for a
    // one-colour ring. BF_MONO wins when both flags are set.
    if (flags & (BF_FLAT | BF_MONO)) {
        const COLORREF outer = (flags & BF_MONO) ? GetSysColor(COLOR_WINDOWFRAME) : GetSysColor(COLOR_BTNSHADOW);
        if (edge & BDR_OUTER)
            Ring(*this, r, outer, outer, sides);
        if (edge & BDR_INNER) {
            const COLORREF inner = (flags & BF_MONO) ? GetSysColor(COLOR_WINDOW) : GetSysColor(COLOR_BTNFACE);
            Ring(*this, r, inner, inner, sides);
        }
    } else {
        if (edge & BDR_RAISEDOUTER)
            Ring(*this, r, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_3DDKSHADOW), sides);
        else if (edge & BDR_SUNKENOUTER)
            Ring(*this, r, GetSysColor(COLOR_3DSHADOW), GetSysColor(COLOR_3DHILIGHT), sides);
        if (edge & BDR_RAISEDINNER)
            Ring(*this, r, GetSysColor(COLOR_3DHILIGHT), GetSysColor(COLOR_3DSHADOW), sides);
        else if (edge & BDR_SUNKENINNER)
            Ring(*this, r, GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DLIGHT), sides);
    }
    if ((flags & BF_MIDDLE) && !r.IsRectEmpty())
        FillSolidRect(&r, GetSysColor((flags & BF_MONO) ? COLOR_WINDOW : COLOR_BTNFACE));
    if (flags & BF_ADJUST)
        *rect = r;
    return TRUE;
}

// Draws a button, scroll or menu part by type; the low byte of state picks the kind and the higher
// bits modify it. Returns FALSE for a null rectangle or another type, without drawing.
BOOL CDC::DrawFrameControl(LPRECT rect, UINT type, UINT state)
{
    if (!rect)
        return FALSE;
    CRect r(*rect);
    const bool pushed = state & DFCS_PUSHED, flat = state & DFCS_FLAT, inactive = state & DFCS_INACTIVE;
    switch (type) {
    case DFC_BUTTON: {
        const UINT kind = state & 0xFF;
        if (kind & DFCS_BUTTONPUSH) {
            // With BF_FLAT the outer bit gives a shadow-coloured ring and the inner bit one in the
            // button face colour, so a flat button shows its border just while pushed. A pushed
            // button that is not flat gets two rings, as many as EDGE_RAISED draws, so its face
            // keeps the same size when it goes down.
            if (flat)
                DrawEdge(&r, pushed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT | BF_ADJUST | BF_FLAT);
            else if (pushed)
                Ring(*this, r, GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DDKSHADOW), BF_RECT),
                    Ring(*this, r, GetSysColor(COLOR_3DSHADOW), GetSysColor(COLOR_3DSHADOW), BF_RECT);
            else
                DrawEdge(&r, EDGE_RAISED, BF_RECT | BF_ADJUST);
            FillSolidRect(&r, GetSysColor(COLOR_BTNFACE));
            if (state & DFCS_ADJUSTRECT)
                *rect = r;
            return TRUE;
        }
        if (kind & (DFCS_BUTTONRADIO | DFCS_BUTTONRADIOIMAGE)) {
            const int d = std::min(r.Width(), r.Height());
            // The circle sits at the left edge and is centred only vertically, unlike the check
            // box below, which is centred both ways.
            CRect box(r.left, r.top + (r.Height() - d) / 2, r.left + d, r.top + (r.Height() - d) / 2 + d);
            CBrush face(GetSysColor(inactive ? COLOR_BTNFACE : COLOR_WINDOW));
            CPen edge(PS_SOLID, 1, GetSysColor(COLOR_3DSHADOW));
            CBrush* ob = SelectObject(&face);
            CPen* op = SelectObject(&edge);
            Ellipse(&box);
            if (state & DFCS_CHECKED) {
                CBrush dot(GetSysColor(inactive ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
                CPen none(PS_NULL, 0, 0);
                SelectObject(&dot);
                SelectObject(&none);
                CRect in = box;
                // A third off each side: for d = 13 that is 4, which leaves a 5 x 5 dot.
                in.DeflateRect(d / 3, d / 3);
                Ellipse(&in);
                SelectObject(op);
            }
            SelectObject(ob);
            SelectObject(op);
            return TRUE;
        }
        // Check box: a sunken square, white inside, the tick when checked.
        const int d = std::min(r.Width(), r.Height());
        CRect box(r.left + (r.Width() - d) / 2, r.top + (r.Height() - d) / 2, 0, 0);
        box.right = box.left + d;
        box.bottom = box.top + d;
        if (flat) {
            Ring(*this, box, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW), BF_RECT);
        } else {
            DrawEdge(&box, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
        }
        FillSolidRect(&box, GetSysColor((inactive || pushed) ? COLOR_BTNFACE : COLOR_WINDOW));
        // In a 13 x 13 box the sunken edge leaves 9 x 9, so the 7 x 7 tick sits one pixel in from
        // it.
        if (state & DFCS_CHECKED)
            Tick(*this, box.left + (box.Width() - 7) / 2, box.top + (box.Height() - 7) / 2,
                 GetSysColor(inactive ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
        return TRUE;
    }
    case DFC_SCROLL: {
        if (flat)
            DrawEdge(&r, pushed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT | BF_ADJUST | BF_FLAT);
        else if (pushed)
            Ring(*this, r, GetSysColor(COLOR_3DSHADOW), GetSysColor(COLOR_3DSHADOW), BF_RECT);
        else
            DrawEdge(&r, EDGE_RAISED, BF_RECT | BF_ADJUST);
        FillSolidRect(&r, GetSysColor(COLOR_BTNFACE));
        const UINT kind = state & 0xFF;
        int dir = 0;
        // These kinds are numbers, not bits, so they are compared whole; DFCS_SCROLLDOWN and the
        // kinds not listed keep the down arrow.
        if (kind == DFCS_SCROLLUP)
            dir = 1;
        else if (kind == DFCS_SCROLLLEFT)
            dir = 2;
        else if (kind == DFCS_SCROLLRIGHT)
            dir = 3;
        if (pushed)
            r.OffsetRect(1, 1);
        // The highlight copy goes first, so the shadow-coloured arrow covers it and leaves it
        // showing just along the lower right.
        if (inactive) {
            CRect hl = r;
            hl.OffsetRect(1, 1);
            Arrow(*this, hl, dir, GetSysColor(COLOR_BTNHIGHLIGHT));
            Arrow(*this, r, dir, GetSysColor(COLOR_BTNSHADOW));
        } else {
            Arrow(*this, r, dir, GetSysColor(COLOR_BTNTEXT));
        }
        return TRUE;
    }
    case DFC_MENU: {
        // Monochrome glyphs: black on white.
        FillSolidRect(&r, RGB(255, 255, 255));
        const UINT kind = state & 0xFF;
        if (kind == DFCS_MENUCHECK) {
            Tick(*this, r.left + (r.Width() - 7) / 2, r.top + (r.Height() - 7) / 2, RGB(0, 0, 0));
        } else if (kind == DFCS_MENUBULLET) {
            CBrush b(RGB(0, 0, 0));
            CPen none(PS_NULL, 0, 0);
            CBrush* ob = SelectObject(&b);
            CPen* op = SelectObject(&none);
            const int cx = r.left + r.Width() / 2, cy = r.top + r.Height() / 2;
            Ellipse(cx - 3, cy - 3, cx + 4, cy + 4);
            SelectObject(ob);
            SelectObject(op);
        } else {
            Arrow(*this, r, 3, RGB(0, 0, 0));
        }
        return TRUE;
    }
    default:
        return FALSE;
    }
}

BOOL CDC::DrawIcon(int x, int y, HICON icon)
{
    const QImage* img = IconImage(icon);
    return img && gdi::DrawImageAt(this, x, y, *img) ? TRUE : FALSE;
}

// Draws an icon's picture, stretched when both sizes are positive and differ from its own; (0,0)
// keeps the natural size. DSS_DISABLED is the one flag that matters, and the brush is not used.
BOOL CDC::DrawState(CPoint pt, CSize size, HICON icon, UINT flags, CBrush*)
{
    const QImage* img = IconImage(icon);
    if (!img)
        return FALSE;
    QImage pic = *img;
    if (size.cx > 0 && size.cy > 0 && (size.cx != pic.width() || size.cy != pic.height()))
        pic = pic.scaled(size.cx, size.cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (flags & DSS_DISABLED) {
        // Engraved: the shape in the highlight colour one pixel down and right, then in the
        // shadow colour in place.
        gdi::DrawImageAt(this, pt.x + 1, pt.y + 1, Embossed(pic, GetSysColor(COLOR_BTNHIGHLIGHT)));
        return gdi::DrawImageAt(this, pt.x, pt.y, Embossed(pic, GetSysColor(COLOR_BTNSHADOW))) ? TRUE : FALSE;
    }
    return gdi::DrawImageAt(this, pt.x, pt.y, pic) ? TRUE : FALSE;
}

BOOL CDC::DrawState(CPoint pt, CSize size, CBitmap* bitmap, UINT flags, CBrush* brush)
{
    const QImage* img = gdi::BitmapImage(bitmap);
    if (!img)
        return FALSE;
    // The bitmap borrows the icon path: the temporary icon must outlive the drawing and is
    // destroyed here whatever the result.
    const HICON tmp = MakeIcon(*img);
    const BOOL ok = DrawState(pt, size, tmp, flags, brush);
    DestroyIcon(tmp);
    return ok;
}

void CDC::FillTranslucentRect(LPCRECT r, COLORREF color, BYTE alpha)
{
    if (!r)
        return;
    QColor c = gdi::ToQColor(color);
    c.setAlpha(alpha);
    gdi::FillColorAt(this, *r, c);
}

// Fills a four-way connected area of a memory bitmap; other surfaces return FALSE.
// FLOODFILLSURFACE spreads over pixels equal to color, other fill types spread until they meet it.
BOOL CDC::ExtFloodFill(int x, int y, COLORREF color, UINT fillType)
{
    QImage* img = (m_data && m_data->surface == gdi::Surface::Memory) ? m_data->Image() : nullptr;
    if (!img)
        return FALSE;
    CPoint p(x, y);
    LPtoDP(&p);
    if (!img->rect().contains(QPoint(p.x, p.y)))
        return FALSE;
    // Alpha is forced to opaque on both sides of the comparison, so it goes by red, green and blue
    // alone.
    const QRgb key = gdi::ToQColor(color).rgb() | 0xFF000000u;
    const QRgb start = img->pixel(p.x, p.y) | 0xFF000000u;
    auto inside = [&](QRgb px) {
        px |= 0xFF000000u;
        return fillType == FLOODFILLSURFACE ? px == key : px != key;
    };
    if (!inside(start))
        return FALSE;
    // The region, found first, then painted with the current brush.
    const int w = img->width(), h = img->height();
    // One mark per pixel stops the search from going round in circles and lets painting wait until
    // the region is known; painting at once would change the colours that inside tests.
    std::vector<char> mark(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    std::vector<QPoint> stack{QPoint(p.x, p.y)};
    while (!stack.empty()) {
        const QPoint q = stack.back();
        stack.pop_back();
        if (q.x() < 0 || q.y() < 0 || q.x() >= w || q.y() >= h)
            continue;
        char& m = mark[static_cast<size_t>(q.y()) * static_cast<size_t>(w) + static_cast<size_t>(q.x())];
        if (m || !inside(img->pixel(q)))
            continue;
        m = 1;
        // Neighbours go on the stack unchecked; the tests for bounds, mark and colour come when
        // they are popped. An explicit stack keeps a large area from using up the call stack.
        stack.push_back(QPoint(q.x() + 1, q.y()));
        stack.push_back(QPoint(q.x() - 1, q.y()));
        stack.push_back(QPoint(q.x(), q.y() + 1));
        stack.push_back(QPoint(q.x(), q.y() - 1));
    }
    const QRgb fill = gdi::ToQColor(m_data->state.brush ? m_data->state.brush->color : 0).rgb();
    // setPixel writes straight to the image, so painting on it is ended first.
    m_data->EndMemoryPainter();
    for (int yy = 0; yy < h; ++yy)
        for (int xx = 0; xx < w; ++xx)
            if (mark[static_cast<size_t>(yy) * static_cast<size_t>(w) + static_cast<size_t>(xx)])
                img->setPixel(xx, yy, fill);
    return TRUE;
}
