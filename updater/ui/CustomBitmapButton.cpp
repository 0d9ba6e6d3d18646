/*
 * Draws a small push button with a recoloured glyph and reports clicks to its parent by WM_NOTIFY.
 * OnThemeChanged, run at creation and on WM_THEMECHANGED, picks the strip data for the button's
 * kind; DrawButton then composes face and glyph in an off-screen bitmap, from theme images if
 * there are any and otherwise as a classic frame, and copies it to the window. The mouse handlers
 * change m_state and m_press and only invalidate, so drawing happens in the paint handler.
 * PickStateColor and DrawThemeImage work on plain pixel images and need no window.
 */
#include "updater/ui/CustomBitmapButton.h"

#include "ui/DC.h"
#include "ui/DocView.h"
#include "ui/Resources.h"
#include "ui/SysUi.h"

#include <utility>

namespace {

// The theme part of each kind: class, part, images in its strip, the kind's first image.
struct KindRow {
    const wchar_t* className;
    int part;
    int images;
    int first;
};
// Indexed by kind, so the order of the rows is fixed. The last four kinds share one strip of 16
// images and differ in where their group of four starts: kind 9 with image index 1 uses image 4 +
// 1 = 5.
constexpr KindRow kKindRows[CCustomBitmapButton::kKinds] = {
    {L"WINDOW", 17, 8, 0},  {L"WINDOW", 18, 8, 0},  {L"WINDOW", 16, 4, 0},    {L"COMBOBOX", 1, 4, 0},
    {L"SPIN", 1, 4, 0},     {L"SPIN", 2, 4, 0},     {L"SPIN", 3, 4, 0},       {L"SPIN", 4, 4, 0},
    {L"SCROLLBAR", 1, 16, 0}, {L"SCROLLBAR", 1, 16, 4}, {L"SCROLLBAR", 1, 16, 8}, {L"SCROLLBAR", 1, 16, 12},
};
// Visual-styles properties.
constexpr int TMT_BGTYPE = 4001, TMT_IMAGECOUNT = 2401, TMT_IMAGEFILE = 3001;

// Pixels of a 32-bit bitmap as COLORREF, rows top to bottom.
std::vector<COLORREF> ReadPixels(const CBitmap& bm, int& width, int& height)
{
    // The bitmap must have 32 bits per pixel: the buffer is sized at 4 bytes for each, and its
    // rows are read without padding.
    BITMAP info{};
    bm.GetBitmap(&info);
    width = info.bmWidth;
    height = info.bmHeight;
    std::vector<uint32_t> raw(static_cast<size_t>(width) * static_cast<size_t>(height));
    bm.GetBitmapBits(static_cast<DWORD>(raw.size() * 4), raw.data());
    std::vector<COLORREF> out(raw.size());
    // The bitmap keeps blue in the low byte while COLORREF keeps red there, so the channels are
    // swapped; Raw does the reverse and sets the top byte to 0xFF.
    for (size_t i = 0; i < raw.size(); ++i)
        out[i] = RGB((raw[i] >> 16) & 0xFF, (raw[i] >> 8) & 0xFF, raw[i] & 0xFF);
    return out;
}

uint32_t Raw(COLORREF c) { return 0xFF000000u | (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c); }

}  // namespace

CCustomBitmapButton::CCustomBitmapButton()
{
    for (COLORREF& c : m_glyphColors)
        c = m_transparent;
}

CCustomBitmapButton::~CCustomBitmapButton()
{
    if (m_glyph)
        ::DeleteObject(m_glyph);
}

BOOL CCustomBitmapButton::Create(int kind, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    // The kind has to be stored before CreateEx, because creation leads to PreSubclassWindow and
    // OnThemeChanged, which chooses its table row by it.
    m_kind = kind;
    static LPCTSTR const className =
        AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, LoadCursor(nullptr, IDC_ARROW));
    return CreateEx(0, className, "", style | WS_CHILD, rect, parent, id);
}

void CCustomBitmapButton::SetGlyph(HBITMAP glyph)
{
    // The button owns the glyph it is given and deletes it when replaced or destroyed, so the
    // caller must not delete it. Passing the same handle again must not free it, hence the
    // comparison.
    if (m_glyph && m_glyph != glyph)
        ::DeleteObject(m_glyph);
    m_glyph = glyph;
}

void CCustomBitmapButton::PreSubclassWindow()
{
    CWnd::PreSubclassWindow();
    OnThemeChanged();
}

void CCustomBitmapButton::OnThemeChanged()
{
    // Everything from the previous theme is dropped first, so a kind out of range or a failed step
    // leaves an empty strip and not an outdated one.
    m_strip = Image();
    m_theme.CloseTheme();
    if (m_kind < 0 || m_kind >= kKinds)
        return;
    const KindRow& row = kKindRows[m_kind];
    m_imageCount = row.images;
    m_firstImage = row.first;
    // Each step must succeed. The strip's bitmap is a resource of the theme file, read through
    // the visual-styles library: where the theme opens, its part is checked, and without that
    // library (always here) no image comes, so the button draws the classic way.
    bool loaded = false;
    if (m_theme.OpenTheme(GetSafeHwnd(), row.className)) {
        int type = -1, count = 0;
        const bool imagePart = m_theme.GetThemeEnumValue(row.part, 0, TMT_BGTYPE, &type) && type == 0 &&
                               m_theme.GetThemeInt(row.part, 0, TMT_IMAGECOUNT, &count) && count == row.images;
        char file[260] = {};
        loaded = imagePart && m_theme.GetThemeFilename(row.part, 0, TMT_IMAGEFILE, file, 260) && !m_strip.pixels.empty();
    }
    if (!loaded)
        m_strip = Image();
    // Only a button with the stored-rectangle style keeps the theme open after loading.
    if (!(GetStyle() & STYLE_STORED_RECT))
        m_theme.CloseTheme();
}

CRect CCustomBitmapButton::DrawingRect() const
{
    // The stored rectangle is moved to the origin, since the drawing buffer starts at 0,0; only
    // its size matters here.
    if (GetStyle() & STYLE_STORED_RECT)
        return CRect(0, 0, m_storedRect.Width(), m_storedRect.Height());
    CRect r;
    GetClientRect(&r);
    return r;
}

void CCustomBitmapButton::DrawButton(CDC& dc)
{
    // Entries 3 and 7 are the disabled images of the two groups of four, so they take the grey
    // text colour. The colours are read at each paint, so a change of system colours shows at the
    // next one.
    if (!HasThemeImages())
        for (int i = 0; i < 8; ++i)
            m_glyphColors[i] = ::GetSysColor(i == 3 || i == 7 ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
    const CRect rect = DrawingRect();
    const CSize size(rect.Width(), rect.Height());
    if (size.cx <= 0 || size.cy <= 0)
        return;
    // The buffer is kept between paints and rebuilt only for a new size; if that fails, nothing is
    // painted this time.
    if (!m_buffer.GetSafeHandle() || m_bufferSize != size) {
        m_buffer.DeleteObject();
        if (!m_buffer.CreateBitmap(size.cx, size.cy, 1, 32, nullptr))
            return;
        m_bufferSize = size;
    }
    const bool enabled = IsWindowEnabled() != FALSE;
    // The window's enabled flag decides over the stored state: a button enabled again goes back to
    // normal, and a disabled one loses a hot or pressed look.
    if (enabled && m_state == STATE_DISABLED)
        m_state = STATE_NORMAL;
    if (!enabled)
        m_state = STATE_DISABLED;
    // Images count from 0 and states from 1. For kinds 0 and 1, whose strips hold eight images, an
    // inactive owner selects the second four: state 2 gives 1, or 5 when inactive. Other kinds
    // must not get the 4, as their groups have four images.
    const int index = m_state - 1 + ((m_kind == 0 || m_kind == 1) && !m_ownerActive ? 4 : 0);

    CDC mem;
    mem.CreateCompatibleDC(&dc);
    CBitmap* old = mem.SelectObject(&m_buffer);
    CRect local(0, 0, size.cx, size.cy);
    if (HasThemeImages()) {
        Image dest;
        dest.width = size.cx;
        dest.height = size.cy;
        // The image starts from the buffer's present pixels, because DrawThemeImage can leave some
        // or all of them untouched.
        dest.pixels = ReadPixels(m_buffer, dest.width, dest.height);
        DrawThemeImage(m_strip, !m_horizontal, m_firstImage + index, m_imageCount, m_margins, dest);
        std::vector<uint32_t> raw(dest.pixels.size());
        for (size_t i = 0; i < raw.size(); ++i)
            raw[i] = Raw(dest.pixels[i]);
        m_buffer.SetBitmapBits(static_cast<DWORD>(raw.size() * 4), raw.data());
    } else {
        mem.FillSolidRect(&local, ::GetSysColor(COLOR_BTNFACE));
        mem.DrawFrameControl(&local, DFC_BUTTON,
                             DFCS_BUTTONPUSH | (m_state == STATE_PRESSED ? DFCS_PUSHED : 0) | (enabled ? 0 : DFCS_INACTIVE));
    }
    // The glyph comes after the face, which would otherwise cover it, and takes the colour of the
    // same index as the image.
    DrawGlyph(mem, local, m_glyphColors[index]);
    if (HasThemeImages() && m_partiallyTransparent) {
        // Pixels of the transparent colour are skipped one by one, so what the window already
        // shows there stays visible.
        for (int y = 0; y < size.cy; ++y)
            for (int x = 0; x < size.cx; ++x) {
                const COLORREF c = mem.GetPixel(x, y);
                if (c != m_transparent)
                    dc.SetPixel(x, y, c);
            }
    } else {
        dc.BitBlt(0, 0, size.cx, size.cy, &mem, 0, 0, SRCCOPY);
    }
    // The buffer outlives this memory DC and may be deleted at the next size change, which GDI
    // does not allow while it is selected.
    mem.SelectObject(old);
}

// Paints the black pixels of the glyph in the given colour and leaves the background under the
// white ones, centred in the rectangle. The glyph must be a 32-bit bitmap, as ReadPixels requires,
// and is meant to be pure black and white.
void CCustomBitmapButton::DrawGlyph(CDC& dc, const RECT& rect, COLORREF color)
{
    if (!m_glyph)
        return;
    CBitmap* glyph = CBitmap::FromHandle(m_glyph);
    int w = 0, h = 0;
    const std::vector<COLORREF> pixels = ReadPixels(*glyph, w, h);
    if (w <= 0 || h <= 0)
        return;
    // The colour copy: black takes the colour, white stays white.
    std::vector<uint32_t> copyBits(pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i)
        copyBits[i] = pixels[i] == RGB(0, 0, 0) ? Raw(color) : Raw(RGB(255, 255, 255));
    CBitmap copy;
    if (!copy.CreateBitmap(w, h, 1, 32, copyBits.data()))
        return;
    // A glyph 8 wide in a rectangle 21 wide starts at (21 - 8) / 2 = 6.
    const int x = rect.left + (rect.right - rect.left - w) / 2;
    const int y = rect.top + (rect.bottom - rect.top - h) / 2;
    CDC src;
    src.CreateCompatibleDC(&dc);
    CBitmap* old = src.SelectObject(&copy);
    // Three steps make the mask: XOR with the copy, AND with the glyph, XOR with the copy again.
    // Background 0xC0 under a black pixel with colour 0x40 goes to 0x80, 0 and 0x40, the colour;
    // under a white pixel it goes to 0x3F, 0x3F and back to 0xC0.
    dc.BitBlt(x, y, w, h, &src, 0, 0, SRCINVERT);
    src.SelectObject(glyph);
    dc.BitBlt(x, y, w, h, &src, 0, 0, SRCAND);
    src.SelectObject(&copy);
    dc.BitBlt(x, y, w, h, &src, 0, 0, SRCINVERT);
    src.SelectObject(old);
}

void CCustomBitmapButton::SetState(int state)
{
    // Mouse moves arrive in quick succession, so an unchanged state must not cause a repaint.
    if (state == m_state)
        return;
    m_state = state;
    Invalidate(FALSE);
}

void CCustomBitmapButton::Notify(UINT code)
{
    CWnd* parent = GetParent();
    if (!parent)
        return;
    // The header may live on the stack because SendMessage returns only after the parent has
    // handled it.
    NMHDR header{GetSafeHwnd(), static_cast<UINT_PTR>(GetDlgCtrlID()), code};
    parent->SendMessage(WM_NOTIFY, static_cast<WPARAM>(GetDlgCtrlID()), reinterpret_cast<LPARAM>(&header));
}

void CCustomBitmapButton::RegisterHandlers(CHandlerTable& table)
{
    CWnd::RegisterHandlers(table);
    table.OnPaint([this]() {
        CPaintDC dc(this);
        DrawButton(dc);
    });
    auto inside = [this](CPoint p) {
        CRect client;
        GetClientRect(&client);
        return client.PtInRect(p) != FALSE;
    };
    const std::pair<UINT, int> presses[] = {{WM_LBUTTONDOWN, PRESS_LEFT},
                                            {WM_LBUTTONDBLCLK, PRESS_LEFT_DOUBLE},
                                            {WM_RBUTTONDOWN, PRESS_RIGHT},
                                            {WM_RBUTTONDBLCLK, PRESS_RIGHT_DOUBLE}};
    for (const auto& [message, press] : presses) {
        table.OnMouse(message, [this, inside, press = press](UINT, CPoint p) {
            if (inside(p)) {
                // With the capture, the release reaches this button even when the mouse has left
                // it; without it the button could stay pressed.
                SetCapture();
                m_press = press;
                m_state = STATE_PRESSED;
                Invalidate(FALSE);
            }
            Default();
        });
    }
    auto release = [this, inside](bool left, CPoint p) {
        // A release counts only for the mouse button that began the press: letting go of the right
        // one during a left press changes nothing.
        const bool matches = left ? (m_press == PRESS_LEFT || m_press == PRESS_LEFT_DOUBLE)
                                  : (m_press == PRESS_RIGHT || m_press == PRESS_RIGHT_DOUBLE);
        if (matches) {
            if (inside(p)) {
                // Indexed by m_press, so the order must follow the values of the PRESS_ constants.
                static constexpr UINT kCodes[] = {0, NM_CLICK, NM_DBLCLK, NM_RCLICK, NM_RDBLCLK};
                const UINT code = kCodes[m_press];
                m_state = STATE_HOT;
                // The press is cleared and the capture released before the parent is told, so its
                // handler finds the button at rest and may open a menu or take the mouse itself.
                m_press = PRESS_NONE;
                ::ReleaseCapture();
                Invalidate(FALSE);
                Notify(code);
            } else {
                // Released outside, the press is dropped without a notification, which lets the
                // user back out by dragging away.
                m_state = STATE_NORMAL;
                m_press = PRESS_NONE;
                ::ReleaseCapture();
                Invalidate(FALSE);
            }
        }
        Default();
    };
    table.OnMouse(WM_LBUTTONUP, [release](UINT, CPoint p) { release(true, p); });
    table.OnMouse(WM_RBUTTONUP, [release](UINT, CPoint p) { release(false, p); });
    table.OnMouse(WM_MOUSEMOVE, [this, inside](UINT, CPoint p) {
        // A leave request is used up once WM_MOUSELEAVE has been sent, so it is renewed at each
        // move; without it the hot look would remain.
        TRACKMOUSEEVENT tme{sizeof(TRACKMOUSEEVENT), TME_LEAVE, GetSafeHwnd(), 0};
        ::TrackMouseEvent(&tme);
        // While the capture is held the look follows the pointer, pressed inside and normal
        // outside, but m_press stays, so returning before the release still gives a click.
        if (GetCapture() == this)
            SetState(inside(p) ? STATE_PRESSED : STATE_NORMAL);
        else
            SetState(STATE_HOT);
        Default();
    });
    table.OnMessage(WM_MOUSELEAVE, [this](WPARAM, LPARAM) {
        SetState(STATE_NORMAL);
        return Default();
    });
    table.OnMessage(WM_THEMECHANGED, [this](WPARAM, LPARAM) {
        OnThemeChanged();
        return Default();
    });
}

BOOL CCustomBitmapButton::PreTranslateMessage(MSG* msg)
{
    // The tooltip sees mouse messages only through this relay, and only once its window exists.
    if (m_toolTip.GetSafeHwnd() &&
        (msg->message == WM_MOUSEMOVE || msg->message == WM_LBUTTONDOWN || msg->message == WM_LBUTTONUP))
        m_toolTip.RelayEvent(msg);
    return CWnd::PreTranslateMessage(msg);
}

bool CCustomBitmapButton::PickStateColor(const Image& glyph, bool vertical, int first, int count, COLORREF transparent,
                                         COLORREF& color)
{
    // Finds the most frequent non-transparent colour in the lines first to first + count - 1,
    // which are rows of a vertical strip and columns of a horizontal one. Four colours are
    // tracked; a fifth one met later is not counted.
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
    // With nothing but transparent pixels, the caller's colour is left as it was.
    if (used == 0)
        return false;
    int best = 0;
    // The strict comparison lets the colour met first win a tie.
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
            // Integer division picks the source pixel: 3 pixels stretched to 6 give the columns 0,
            // 0, 1, 1, 2, 2. Points outside either image are skipped, not clamped.
            const int qx = sx + x * sw / dw, qy = sy + y * sh / dh;
            if (qx >= 0 && qy >= 0 && qx < src.width && qy < src.height)
                dst.At(px, py) = src.At(qx, qy);
        }
}
}  // namespace

// Draws one image of the strip as a grid of nine parts: corners, edges and centre are each
// stretched to their own place, so a border keeps its thickness while the middle fills the rest.
// Margins that do not fit into the destination leave it untouched.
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
    // When the margins take more than half of the width, they grow until they meet and no centre
    // remains. Margins 4 and 4 in a width of 13 give d = 5, so l = 6 and r = 7, with the odd pixel
    // on the right; in a width of 20 they stay at 4.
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
    // A centre of zero or negative size, in the source or the destination, is passed on as it is,
    // since Stretch ignores such parts.
    const int scw = iw - sl - sr, sch = ih - st - sb, dcw = w - l - r, dch = h - t - b;
    // ox and oy shift the grid to the chosen image: index 2 in a vertical strip of images 20 high
    // reads from row 40.
    const int sxs[3] = {ox, ox + sl, ox + iw - sr}, sws[3] = {sl, scw, sr};
    const int sys[3] = {oy, oy + st, oy + ih - sb}, shs[3] = {st, sch, sb};
    const int dxs[3] = {0, l, w - r}, dws[3] = {l, dcw, r};
    const int dys[3] = {0, t, h - b}, dhs[3] = {t, dch, b};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            Stretch(strip, sxs[col], sys[row], sws[col], shs[row], dest, dxs[col], dys[row], dws[col], dhs[row]);
}
