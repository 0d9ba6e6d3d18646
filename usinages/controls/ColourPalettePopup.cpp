#include "controls/ColourPalettePopup.h"

#include "controls/ColourPickerXP.h"
#include "ui/CommonDialogs.h"
#include "ui/DocView.h"
#include "ui/SysUi.h"
#include "base/winver.h"

#include <algorithm>

namespace {

bool XpOrLater()
{
    const DWORD v = GetVersion();
    const int major = LOBYTE(v), minor = HIBYTE(LOWORD(v));
    return !(v & 0x80000000u) && (major > 5 || (major == 5 && minor >= 1));
}

} // namespace

CColourPalettePopup::CColourPalettePopup() = default;

CColourPalettePopup::~CColourPalettePopup() = default;

void CColourPalettePopup::PostNcDestroy()
{
    delete this;
}

BOOL CColourPalettePopup::Create(CPoint position, COLORREF colour, CWnd* picker, LPCTSTR defaultText, LPCTSTR customText)
{
    m_picker = picker;
    m_initial = m_current = colour;
    m_defaultText = defaultText ? defaultText : "";
    m_customText = customText ? customText : "";
    m_count = std::min(ColourPaletteCount(), 100);
    m_rows = (m_count + m_columns - 1) / m_columns;
    m_margin = GetSystemMetrics(SM_CXEDGE);
    m_swatch = std::max(18, 2 * m_margin + 7);
    NONCLIENTMETRICS ncm{};
    ncm.cbSize = sizeof ncm;
    SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0);
    m_font.CreateFontIndirect(&ncm.lfMessageFont);
    SystemParametersInfo(SPI_GETFLATMENU, 0, &m_flatMenus, 0);
    m_menuColour = GetSysColor(COLOR_MENU);
    m_highlight = GetSysColor(COLOR_HIGHLIGHT);
    m_hotColour = GetSysColor(XpOrLater() ? static_cast<int>(COLOR_MENUHILIGHT) : static_cast<int>(COLOR_HIGHLIGHT));
    m_highlightText = GetSysColor(COLOR_HIGHLIGHTTEXT);
    m_menuText = GetSysColor(COLOR_MENUTEXT);
    auto mix = [&](int shift) {
        const int m = (m_menuColour >> shift) & 0xFF, h = (m_highlight >> shift) & 0xFF;
        return static_cast<COLORREF>(((207 * m + 48 * h) / 256) & 0xFF) << shift;
    };
    m_cellBackground = mix(0) | mix(8) | mix(16);

    Layout(position);
    if (!CreateEx(WS_EX_TOOLWINDOW, "", "", WS_POPUP | WS_VISIBLE, m_windowRect, picker, 0))
        return FALSE;
    SetFont(&m_font, FALSE);
    // A tooltip with the colour's name over every swatch.
    if (m_toolTip.Create(this)) {
        for (int i = 0; i < m_count; ++i) {
            const CRect r = ElementRect(i);
            m_toolTip.AddTool(this, ColourPaletteEntry(i).name.GetString(), &r, static_cast<UINT_PTR>(i + 1));
        }
    }
    // The element of the initial colour.
    if (colour == CLR_AUTOMATIC && !m_defaultText.IsEmpty())
        m_chosen = kDefaultButton;
    else if (const int i = ColourPaletteIndex(colour); i >= 0 && i < m_count)
        m_chosen = i;
    else if (!m_customText.IsEmpty())
        m_chosen = kCustomButton;
    else
        m_chosen = kNone;
    SetFocus();
    SetCapture();
    return TRUE;
}

void CColourPalettePopup::Layout(CPoint position)
{
    // The buttons' text size: the larger of the two texts, widened by two margins and
    // heightened by four margins plus 2.
    CSize text(0, 0);
    {
        CDC dc;
        dc.Attach(GetScreenDC());
        CFont* old = dc.SelectObject(&m_font);
        for (const CString* t : {&m_defaultText, &m_customText}) {
            if (t->IsEmpty())
                continue;
            const CSize s = dc.GetTextExtent(*t);
            text.cx = std::max(text.cx, s.cx);
            text.cy = std::max(text.cy, s.cy);
        }
        dc.SelectObject(old);
        dc.Detach();
    }
    text.cx += 2 * m_margin;
    text.cy += 4 * m_margin + 2;

    int width = 2 * m_margin + m_columns * m_swatch;
    int height = m_rows * m_swatch + 2 * m_margin;
    width = std::max<int>(width, text.cx);
    int swatchTop = m_margin;
    m_defaultRect.SetRectEmpty();
    m_customRect.SetRectEmpty();
    if (!m_defaultText.IsEmpty()) {
        m_defaultRect.SetRect(m_margin, m_margin, width - m_margin, 2 * m_margin + text.cy);
        height += m_defaultRect.Height() + 2 * m_margin;
        swatchTop += m_defaultRect.Height() + m_margin;
    }
    if (!m_customText.IsEmpty()) {
        m_customRect.SetRect(m_margin, height, width - m_margin, height + m_margin + text.cy);
        height += m_customRect.Height() + m_margin;
    }
    m_swatchArea.SetRect(m_margin, swatchTop, m_margin + m_columns * m_swatch, swatchTop + m_rows * m_swatch);

    // Stay inside the work area of the nearest monitor; at the bottom, open above the picker.
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    if (GetMonitorInfo(MonitorFromPoint(position, MONITOR_DEFAULTTONEAREST), &mi))
        area = mi.rcWork;
    CRect r(position.x, position.y, position.x + width, position.y + height);
    if (r.right > area.right)
        r.OffsetRect(area.right - r.right, 0);
    if (r.left < 0)
        r.OffsetRect(-r.left, 0);
    if (r.bottom > area.bottom) {
        CRect picker;
        if (m_picker)
            m_picker->GetWindowRect(&picker);
        r.OffsetRect(0, -(height + picker.Height()));
    }
    m_windowRect = r;
}

CRect CColourPalettePopup::ElementRect(int element) const
{
    if (element == kDefaultButton)
        return m_defaultRect;
    if (element == kCustomButton)
        return m_customRect;
    if (element < 0 || element >= m_count)
        return CRect();
    const int col = element % m_columns, row = element / m_columns;
    CRect r(col * m_swatch + m_margin, row * m_swatch + m_margin, 0, 0);
    if (!m_defaultText.IsEmpty())
        r.OffsetRect(0, m_defaultRect.Height() + m_margin);
    r.right = r.left + m_swatch;
    r.bottom = r.top + m_swatch;
    return r;
}

int CColourPalettePopup::ElementAt(CPoint p) const
{
    // The point is moved up and left by one margin first.
    p.x -= m_margin;
    p.y -= m_margin;
    if (!m_defaultRect.IsRectEmpty() && m_defaultRect.PtInRect(p))
        return kDefaultButton;
    if (!m_customRect.IsRectEmpty() && m_customRect.PtInRect(p))
        return kCustomButton;
    for (int i = 0; i < m_count; ++i)
        if (ElementRect(i).PtInRect(p))
            return i;
    return kNone;
}

COLORREF CColourPalettePopup::ElementColour(int element) const
{
    if (element == kDefaultButton)
        return CLR_AUTOMATIC;
    if (element >= 0 && element < m_count)
        return ColourPaletteEntry(element).colour;
    return m_initial;
}

void CColourPalettePopup::SetHot(int element)
{
    if (element == m_hot)
        return;
    const int old = m_hot;
    m_hot = element;
    for (int e : {old, element})
        if (e != kNone) {
            const CRect r = ElementRect(e);
            InvalidateRect(&r, FALSE);
        }
    if (element == kNone)
        m_current = m_initial;
    else if (element != kCustomButton)
        m_current = ElementColour(element);
    if (m_picker && m_picker->m_hWnd)
        m_picker->SendMessage(CPN_SELCHANGE, ElementColour(element), 0);
}

void CColourPalettePopup::Move(UINT key)
{
    const bool top = !m_defaultText.IsEmpty(), bottom = !m_customText.IsEmpty();
    const int last = m_count - 1;
    // The ring: top button, swatches in reading order, bottom button (missing ones skipped).
    auto afterLast = [&] { return bottom ? kCustomButton : top ? kDefaultButton : 0; };
    auto beforeFirst = [&] { return top ? kDefaultButton : bottom ? kCustomButton : last; };
    const int h = m_hot;
    int next = h;
    switch (key) {
    case VK_RIGHT:
        if (h == kNone || h == kCustomButton)
            next = top ? kDefaultButton : 0;
        else if (h == kDefaultButton)
            next = 0;
        else
            next = h < last ? h + 1 : afterLast();
        break;
    case VK_LEFT:
        if (h == kNone || h == kDefaultButton)
            next = bottom ? kCustomButton : last;
        else if (h == kCustomButton)
            next = last;
        else
            next = h > 0 ? h - 1 : beforeFirst();
        break;
    case VK_DOWN:
        if (h == kNone || h == kCustomButton)
            next = top ? kDefaultButton : 0;
        else if (h == kDefaultButton)
            next = 0;
        else
            next = h + m_columns <= last ? h + m_columns : afterLast();
        break;
    case VK_UP:
        if (h == kNone || h == kDefaultButton)
            next = bottom ? kCustomButton : last;
        else if (h == kCustomButton)
            next = last;
        else
            next = h - m_columns >= 0 ? h - m_columns : beforeFirst();
        break;
    default:
        return;
    }
    SetHot(next);
}

void CColourPalettePopup::End(bool accept)
{
    if (m_ended)
        return;
    ReleaseCapture();
    if (accept && m_hot == kCustomButton) {
        m_dialogOpen = true;
        CColorDialog dlg(m_initial, CC_FULLOPEN | CC_ANYCOLOR, this);
        if (dlg.DoModal() == IDOK)
            m_current = dlg.GetColor();
        else
            accept = false;
        m_dialogOpen = false;
    }
    if (!accept)
        m_current = m_initial;
    m_ended = true;
    if (m_picker && m_picker->m_hWnd)
        m_picker->SendMessage(accept ? CPN_SELENDOK : CPN_SELENDCANCEL, m_current, 0);
    DestroyWindow();   // deletes this object
}

void CColourPalettePopup::RegisterHandlers(CHandlerTable& t)
{
    CWnd::RegisterHandlers(t);
    auto relay = [this](UINT message, WPARAM w, LPARAM l) {
        if (m_toolTip.m_hWnd) {
            MSG m{m_hWnd, message, w, l, {0, 0}};
            m_toolTip.RelayEvent(&m);
        }
    };
    t.OnMessage(WM_MOUSEMOVE, [this, relay](WPARAM w, LPARAM l) {
        relay(WM_MOUSEMOVE, w, l);
        if (CWnd::GetCapture() != this)
            SetCapture();
        SetHot(ElementAt(CPoint(GET_X_LPARAM(l), GET_Y_LPARAM(l))));
        return LRESULT(0);
    });
    t.OnMessage(WM_LBUTTONDOWN, [relay](WPARAM w, LPARAM l) {
        relay(WM_LBUTTONDOWN, w, l);
        return LRESULT(0);
    });
    t.OnMessage(WM_LBUTTONUP, [this, relay](WPARAM w, LPARAM l) {
        relay(WM_LBUTTONUP, w, l);
        CPoint p(GET_X_LPARAM(l), GET_Y_LPARAM(l));
        ClientToScreen(&p);
        CRect window;
        GetWindowRect(&window);
        End(window.PtInRect(p));
        return LRESULT(0);
    });
    t.OnMessage(WM_KEYDOWN, [this](WPARAM w, LPARAM) {
        switch (w) {
        case VK_RETURN:
        case VK_SPACE:
            End(true);
            break;
        case VK_ESCAPE:
            m_current = m_initial;
            End(false);
            break;
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
            Move(static_cast<UINT>(w));
            break;
        default:
            break;
        }
        return LRESULT(0);
    });
    t.OnMessage(WM_KILLFOCUS, [this](WPARAM, LPARAM) {
        if (!m_dialogOpen)
            ReleaseCapture();
        return LRESULT(0);
    });
    t.OnMessage(WM_ACTIVATEAPP, [this](WPARAM w, LPARAM) {
        if (!w && !m_dialogOpen)
            End(false);
        return LRESULT(0);
    });
    for (UINT m : {WM_QUERYNEWPALETTE, WM_PALETTECHANGED})
        t.OnMessage(m, [this](WPARAM, LPARAM) {
            Invalidate(FALSE);
            return LRESULT(TRUE);
        });
    t.OnPaint([this]() {
        CPaintDC dc(this);
        Paint(dc);
    });
}

void CColourPalettePopup::Paint(CDC& dc)
{
    CFont* old = dc.SelectObject(&m_font);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, m_menuColour);
    if (!m_defaultText.IsEmpty())
        PaintElement(dc, kDefaultButton);
    for (int i = 0; i < m_count; ++i)
        PaintElement(dc, i);
    if (!m_customText.IsEmpty())
        PaintElement(dc, kCustomButton);
    if (m_flatMenus) {
        const COLORREF grey = GetSysColor(COLOR_GRAYTEXT);
        dc.Draw3dRect(&client, grey, grey);
    } else {
        dc.DrawEdge(&client, EDGE_RAISED, BF_RECT);
    }
    dc.SelectObject(old);
}

void CColourPalettePopup::PaintElement(CDC& dc, int element)
{
    CRect r = ElementRect(element);
    const bool button = element < 0;
    const int outer = button ? 2 : 0, inner = button ? 3 : 2;
    const bool hot = element == m_hot;
    const bool marked = !hot && element == m_chosen;
    if (hot || marked) {
        r.DeflateRect(outer, outer);
        if (m_flatMenus) {
            CPen pen(PS_SOLID, 1, m_highlight);
            CBrush brush(hot ? m_hotColour : m_cellBackground);
            CPen* op = dc.SelectObject(&pen);
            CBrush* ob = dc.SelectObject(&brush);
            dc.Rectangle(&r);
            dc.SelectObject(op);
            dc.SelectObject(ob);
            r.DeflateRect(inner - 1, inner - 1);
        } else {
            dc.FillSolidRect(&r, m_menuColour);
            CRect e = r;
            dc.DrawEdge(&e, hot ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT);
            r.DeflateRect(inner, inner);
        }
    } else {
        dc.FillSolidRect(&r, m_menuColour);
        r.DeflateRect(outer + inner, outer + inner);
    }
    if (button) {
        const CString& text = element == kDefaultButton ? m_defaultText : m_customText;
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(hot && m_flatMenus ? m_highlightText : m_menuText);
        CRect tr = r;
        dc.DrawText(text, &tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        // An etched line on the side towards the swatches.
        const CRect full = ElementRect(element);
        CRect line(full.left + 2, 0, full.right - 2, 0);
        if (element == kDefaultButton)
            line.top = full.bottom - 2;
        else
            line.top = full.top;
        line.bottom = line.top + 2;
        dc.DrawEdge(&line, EDGE_ETCHED, BF_TOP);
        return;
    }
    r.DeflateRect(1, 1);
    CPen pen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    CBrush brush(ColourPaletteEntry(element).colour);
    CPen* op = dc.SelectObject(&pen);
    CBrush* ob = dc.SelectObject(&brush);
    dc.Rectangle(&r);
    dc.SelectObject(op);
    dc.SelectObject(ob);
}
