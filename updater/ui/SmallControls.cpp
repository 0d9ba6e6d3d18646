#include "updater/ui/SmallControls.h"

#include "ui/DocView.h"
#include "ui/PaintDC.h"
#include "ui/Resources.h"
#include "ui/SysUi.h"

#include "base/process.h"

#include <algorithm>
#include <vector>

namespace {
// The label's text and font into the DC.
CFont* SelectWindowFont(CDC& dc, CWnd* wnd)
{
    CFont* font = wnd->GetFont();
    return font ? dc.SelectObject(font) : nullptr;
}
}  // namespace

// ---- CEditLicense -------------------------------------------------------------------------

CEditLicense::CEditLicense() { m_brush.CreateSolidBrush(m_background); }

LRESULT CEditLicense::OnCtlColor(WPARAM dc)
{
    if (CDC* d = CDC::FromHandle(reinterpret_cast<HDC>(dc)))
        d->SetBkColor(m_background);
    return reinterpret_cast<LRESULT>(static_cast<HBRUSH>(m_brush));
}

void CEditLicense::RegisterHandlers(CHandlerTable& table)
{
    CEdit::RegisterHandlers(table);
    // Read-only boxes ask as statics.
    table.OnMessage(OCM_CTLCOLOREDIT, [this](WPARAM w, LPARAM) { return OnCtlColor(w); });
    table.OnMessage(OCM_CTLCOLORSTATIC, [this](WPARAM w, LPARAM) { return OnCtlColor(w); });
}

// ---- CHyperlinkLabel ---------------------------------------------------------------------

CHyperlinkLabel::CHyperlinkLabel(const CString& target, bool openInShell) : m_openInShell(openInShell)
{
    SetTarget(target);
}

UINT CHyperlinkLabel::ClickedMessage()
{
    static const UINT message = RegisterWindowMessage("WM_HYPERLINK_CLICKED");
    return message;
}

void CHyperlinkLabel::SetTarget(const CString& target)
{
    m_target = target;
    m_color = m_target.IsEmpty() ? kPlainColor : m_linkColor;
    if (m_hWnd)
        Invalidate();
}

void CHyperlinkLabel::SetLinkColor(COLORREF c)
{
    m_linkColor = c;
    if (!m_target.IsEmpty())
        m_color = c;
}

COLORREF CHyperlinkLabel::GetCurrentColor() const
{
    if (m_target.IsEmpty())
        return kPlainColor;
    return m_hovered ? m_hoverColor : m_linkColor;
}

void CHyperlinkLabel::RegisterHandlers(CHandlerTable& table)
{
    CStatic::RegisterHandlers(table);
    table.OnPaint([this] { OnPaint(); });
    table.OnMouse(WM_MOUSEMOVE, [this](UINT, CPoint) { OnMouseMove(); });
    table.OnMessage(WM_MOUSELEAVE, [this](WPARAM, LPARAM) -> LRESULT {
        OnMouseLeave();
        return 0;
    });
    table.OnMouse(WM_LBUTTONDOWN, [this](UINT, CPoint) { OnLButtonDown(); });
    table.OnMessage(WM_DESTROY, [this](WPARAM, LPARAM) -> LRESULT {
        if (GetCapture() == this)
            ReleaseCapture();
        if (m_hovered)
            ::SetCursor(LoadCursor(nullptr, IDC_ARROW));
        return Default();
    });
}

void CHyperlinkLabel::OnPaint()
{
    CPaintDC dc(this);
    CString text;
    GetWindowText(text);
    CFont* old = SelectWindowFont(dc, this);
    if (m_autoSize) {
        const CSize extent = dc.GetTextExtent(text);
        CRect r;
        GetClientRect(&r);
        if (extent.cx != r.Width() || extent.cy != r.Height())
            SetWindowPos(nullptr, 0, 0, extent.cx, extent.cy, SWP_NOMOVE | SWP_NOREDRAW | SWP_NOZORDER);
    }
    CRect client;
    GetClientRect(&client);
    m_color = GetCurrentColor();
    dc.SetTextColor(m_color);
    dc.SetBkMode(TRANSPARENT);
    dc.DrawText(text, &client, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    if (old)
        dc.SelectObject(old);
}

void CHyperlinkLabel::OnMouseMove()
{
    // The hand over a link, the arrow over a label without target; hovering starts at once.
    ::SetCursor(LoadCursor(nullptr, m_target.IsEmpty() ? IDC_ARROW : IDC_HAND));
    if (m_hovered)
        return;
    m_hovered = true;
    TRACKMOUSEEVENT tme{sizeof(TRACKMOUSEEVENT), TME_LEAVE | TME_HOVER, m_hWnd, 10};
    TrackMouseEvent(&tme);
    Invalidate();
}

void CHyperlinkLabel::OnMouseLeave()
{
    m_hovered = false;
    ::SetCursor(LoadCursor(nullptr, IDC_ARROW));
    Invalidate();
}

void CHyperlinkLabel::OnLButtonDown()
{
    if (m_openInShell) {
        // A web address only, to the desktop's opener; anything else opens nothing.
        OpenWebAddress(m_target);
        return;
    }
    if (CWnd* parent = GetParent())
        parent->SendMessage(ClickedMessage(), static_cast<WPARAM>(GetDlgCtrlID()), 0);
}

// ---- CTransparentStatic ------------------------------------------------------------------

UINT TextFlagsOfStaticStyle(DWORD style)
{
    UINT flags = 0;
    if ((style & SS_TYPEMASK) == SS_CENTER)
        flags |= DT_CENTER;
    if ((style & SS_TYPEMASK) == SS_RIGHT)
        flags |= DT_RIGHT;
    if (style & SS_CENTERIMAGE)
        flags |= DT_VCENTER | DT_SINGLELINE;
    if (style & SS_NOPREFIX)
        flags |= DT_NOPREFIX;
    if (style & SS_WORDELLIPSIS)
        flags |= DT_WORD_ELLIPSIS;
    if (style & SS_ENDELLIPSIS)
        flags |= DT_END_ELLIPSIS;
    if (style & SS_PATHELLIPSIS)
        flags |= DT_PATH_ELLIPSIS;
    if (!(style & 0xC20Cu))
        flags |= DT_WORDBREAK;
    return flags;
}

void CTransparentStatic::RegisterHandlers(CHandlerTable& table)
{
    CStatic::RegisterHandlers(table);
    table.OnPaint([this] { OnPaint(); });
}

void CTransparentStatic::OnPaint()
{
    CPaintDC dc(this);
    CString text;
    GetWindowText(text);
    CFont* old = SelectWindowFont(dc, this);
    CRect client;
    GetClientRect(&client);
    dc.SetTextColor(m_textColor);
    dc.SetBkMode(TRANSPARENT);
    dc.DrawText(text, &client, TextFlagsOfStaticStyle(GetStyle()));
    if (old)
        dc.SelectObject(old);
}

// ---- Masked pictures ---------------------------------------------------------------------

void CMaskedPicture::BuildMask(COLORREF transparent)
{
    BITMAP bm{};
    if (!m_bitmap.GetSafeHandle() || !m_bitmap.GetBitmap(&bm))
        return;
    m_width = bm.bmWidth;
    m_height = bm.bmHeight;
    const size_t n = static_cast<size_t>(m_width) * static_cast<size_t>(m_height);
    std::vector<uint32_t> colour(n), mask(n);
    m_bitmap.GetBitmapBits(static_cast<DWORD>(n * 4), colour.data());
    // Pixels are blue, green, red in memory order.
    const uint32_t key = (static_cast<uint32_t>(GetRValue(transparent)) << 16) |
                         (static_cast<uint32_t>(GetGValue(transparent)) << 8) | GetBValue(transparent);
    for (size_t i = 0; i < n; ++i) {
        const bool clear = (colour[i] & 0xFFFFFFu) == key;
        mask[i] = clear ? 0xFFFFFFFFu : 0xFF000000u;
        if (clear)
            colour[i] = 0xFF000000u;
    }
    m_bitmap.SetBitmapBits(static_cast<DWORD>(n * 4), colour.data());
    m_mask.DeleteObject();
    m_mask.CreateBitmap(m_width, m_height, 1, 32, mask.data());
}

void CMaskedPicture::Draw(CDC& dc, int x, int y, int width, int height)
{
    if (!m_bitmap.GetSafeHandle() || !m_mask.GetSafeHandle())
        return;
    const int w = std::min(width, m_width), h = std::min(height, m_height);
    if (w <= 0 || h <= 0)
        return;
    CDC mem;
    mem.CreateCompatibleDC(&dc);
    CBitmap* old = mem.SelectObject(&m_mask);
    dc.BitBlt(x, y, w, h, &mem, 0, 0, SRCAND);
    mem.SelectObject(&m_bitmap);
    dc.BitBlt(x, y, w, h, &mem, 0, 0, SRCPAINT);
    mem.SelectObject(old);
}

// ---- CTransparentBitmap ------------------------------------------------------------------

BOOL CTransparentBitmap::LoadBitmapResource(UINT id)
{
    m_picture.m_bitmap.DeleteObject();
    m_picture.m_mask.DeleteObject();
    m_picture.m_width = m_picture.m_height = 0;
    if (!::LoadBitmapResource(id, m_picture.m_bitmap))
        return FALSE;
    m_picture.BuildMask(m_transparent);
    if (m_hWnd)
        Invalidate();
    return TRUE;
}

void CTransparentBitmap::RegisterHandlers(CHandlerTable& table)
{
    CStatic::RegisterHandlers(table);
    table.OnPaint([this] { OnPaint(); });
}

void CTransparentBitmap::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    m_picture.Draw(dc, client.left, client.top, client.Width(), client.Height());
}

// ---- CTransparentIcon --------------------------------------------------------------------

void CTransparentIcon::SetIconSize(int width, int height) { m_size = CSize(width, height); }

void CTransparentIcon::SetTransparentColor(COLORREF c)
{
    m_transparent = c;
    m_picture.BuildMask(c);
    if (m_hWnd)
        Invalidate();
}

BOOL CTransparentIcon::SetIcon(HICON icon)
{
    // The icon drawn over black at the set size.
    CDC mem;
    mem.CreateCompatibleDC(nullptr);
    m_picture.m_bitmap.DeleteObject();
    m_picture.m_bitmap.CreateBitmap(m_size.cx, m_size.cy, 1, 32, nullptr);
    CBitmap* old = mem.SelectObject(&m_picture.m_bitmap);
    mem.FillSolidRect(0, 0, m_size.cx, m_size.cy, RGB(0, 0, 0));
    if (icon)
        DrawIconEx(mem.GetSafeHdc(), 0, 0, icon, m_size.cx, m_size.cy, 0, nullptr, DI_NORMAL);
    mem.SelectObject(old);
    m_picture.BuildMask(m_transparent);
    if (m_hWnd)
        Invalidate();
    return TRUE;
}

void CTransparentIcon::RegisterHandlers(CHandlerTable& table)
{
    CStatic::RegisterHandlers(table);
    table.OnPaint([this] { OnPaint(); });
}

void CTransparentIcon::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    m_picture.Draw(dc, client.left, client.top, m_size.cx, m_size.cy);
}
