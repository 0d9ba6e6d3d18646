#include "shapes/MenuButton.h"

#include "ui/DC.h"
#include "ui/Resources.h"
#include "ui/SysUi.h"

namespace {
constexpr int kArrowZone = 16;
}

CMenuButton::CMenuButton() { m_menu.CreatePopupMenu(); }

CMenuButton::~CMenuButton()
{
    m_images.DeleteImageList();
    m_bitmap.DeleteObject();
    m_menu.DestroyMenu();
    if (m_hWnd)
        DestroyWindow();
}

BOOL CMenuButton::Create(LPCTSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    m_notify = parent;
    return CButton::Create(caption, style | BS_OWNERDRAW, rect, parent, id);
}

void CMenuButton::PreSubclassWindow()
{
    ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW);
    CButton::PreSubclassWindow();
}

BOOL CMenuButton::AddMenuItem(UINT flags, UINT id, LPCTSTR text)
{
    const BOOL ok = m_menu.AppendMenu(flags, id, text);
    if (ok)
        m_hasItems = 1;
    return ok;
}

CWnd* CMenuButton::NotifyWindow() const { return m_notify ? m_notify : GetParent(); }

bool CMenuButton::InArrowZone(CPoint client) const
{
    if (!m_partner && !m_hasItems)
        return false;
    CPoint p = client;
    ClientToScreen(&p);
    CRect r;
    GetWindowRect(&r);
    r.left = r.right - kArrowZone;
    return r.PtInRect(p) != FALSE;
}

void CMenuButton::RegisterHandlers(CHandlerTable& table)
{
    CButton::RegisterHandlers(table);
    table.OnMouse(WM_LBUTTONDOWN, [this](UINT f, CPoint p) { OnLButtonDown(f, p); });
    table.OnMouse(WM_LBUTTONDBLCLK, [this](UINT f, CPoint p) { OnLButtonDown(f, p); });
    table.OnMouse(WM_LBUTTONUP, [this](UINT f, CPoint p) { OnLButtonUp(f, p); });
    table.OnMouse(WM_MOUSEMOVE, [this](UINT f, CPoint p) { OnMouseMove(f, p); });
    table.OnMessage(WM_SETFOCUS, [this](WPARAM, LPARAM) {
        const LRESULT r = Default();
        Invalidate();
        return r;
    });
    table.OnMessage(WM_SYSCOLORCHANGE, [this](WPARAM, LPARAM) {
        const LRESULT r = Default();
        Invalidate();
        return r;
    });
}

void CMenuButton::OnLButtonDown(UINT, CPoint point)
{
    if (m_menuOpen) {
        m_menuOpen = 0;
        Invalidate();
        return;
    }
    if (InArrowZone(point)) {
        m_menuOpen = 1;
        SetFocus();
        Invalidate();
        UpdateWindow();
        CWnd* target = NotifyWindow();
        if (!m_partner) {
            CRect r;
            GetWindowRect(&r);
            m_menu.TrackPopupMenu(TPM_LEFTALIGN, r.left, r.bottom, target);
        } else if (m_partner->SendMessage(MBN_ARROWQUERY, 0, reinterpret_cast<LPARAM>(this)) == 1) {
            m_pressed = 0;
            ReleaseCapture();
            Invalidate();
            if (target)
                target->PostMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), BN_CLICKED), reinterpret_cast<LPARAM>(m_hWnd));
        }
        m_menuOpen = 0;
        Invalidate();
        return;
    }
    m_pressed = 1;
    Invalidate();
    // The press holds the mouse until the release.
    SetFocus();
    SetCapture();
}

void CMenuButton::OnLButtonUp(UINT, CPoint)
{
    if (!m_pressed)
        return;
    m_pressed = 0;
    ReleaseCapture();
    Invalidate();
    if (CWnd* target = NotifyWindow())
        target->PostMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), BN_CLICKED), reinterpret_cast<LPARAM>(m_hWnd));
}

void CMenuButton::OnMouseMove(UINT, CPoint point)
{
    if (!m_pressed)
        return;
    CPoint p = point;
    ClientToScreen(&p);
    if (WindowFromPoint(p) != this) {
        m_pressed = 0;
        ReleaseCapture();
        Invalidate();
    }
}

void CMenuButton::DrawItem(LPDRAWITEMSTRUCT dis)
{
    if (!dis || dis->CtlType != ODT_BUTTON)
        return;
    CDC* dc = CDC::FromHandle(dis->hDC);
    if (!dc)
        return;
    const bool enabled = !(dis->itemState & ODS_DISABLED) && IsWindowEnabled();
    const bool pressedFace = m_pressed && !m_menuOpen;
    CRect item(dis->rcItem);
    dc->FillSolidRect(&item, GetSysColor(COLOR_BTNFACE));
    CFont* oldFont = dc->SelectObject(CFont::FromHandle(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))));
    CRect face = item;
    if (m_framed)
        face.DeflateRect(1, 1);
    CRect content = face;
    content.DeflateRect(4, 4);
    if (pressedFace)
        content.OffsetRect(1, 1);
    content.right -= kArrowZone;
    if (!m_pressed || m_menuOpen)
        dc->DrawFrameControl(&face, DFC_BUTTON, DFCS_BUTTONPUSH);
    if ((m_framed || m_pressed) && enabled) {
        CBrush black(RGB(0, 0, 0));
        dc->FrameRect(&item, &black);
        if (pressedFace)
            dc->FrameRect(&face, &black);
    }
    if ((((dis->itemState & ODS_FOCUS) || m_pressed) && !m_menuOpen) || (dis->itemAction & ODA_FOCUS))
        dc->DrawFocusRect(&content);
    if (HICON icon = reinterpret_cast<HICON>(SendMessage(BM_GETIMAGE, IMAGE_ICON, 0))) {
        HICON copy = CopyIcon(icon);
        SIZE size{};
        GetIconSize(copy, &size);
        CRect area = face;
        area.right -= kArrowZone;
        const CPoint at(area.left + (area.Width() - size.cx) / 2, area.top + (area.Height() - size.cy) / 2);
        dc->DrawState(at, CSize(size.cx, size.cy), copy, DST_ICON | (enabled ? DSS_NORMAL : DSS_DISABLED));
        DestroyIcon(copy);
    }
    CString text;
    GetWindowText(text);
    if (!text.IsEmpty()) {
        CRect tr = content;
        tr.left += m_textIndent + 2;
        dc->SetBkMode(TRANSPARENT);
        const UINT fmt = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
        if (enabled) {
            dc->SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
            dc->DrawText(text, &tr, fmt);
        } else {
            CRect shadow = tr;
            shadow.OffsetRect(1, 1);
            dc->SetTextColor(GetSysColor(COLOR_WINDOW));
            dc->DrawText(text, &shadow, fmt);
            dc->SetTextColor(GetSysColor(COLOR_GRAYTEXT));
            dc->DrawText(text, &tr, fmt);
        }
    }
    // The separator, then the arrow.
    CRect sep = face;
    sep.DeflateRect(2, 2);
    const int sx = sep.right - kArrowZone;
    CPen shadowPen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    CPen lightPen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    CPen* oldPen = dc->SelectObject(&shadowPen);
    dc->MoveTo(sx, sep.top);
    dc->LineTo(sx, sep.bottom);
    dc->SelectObject(&lightPen);
    dc->MoveTo(sx + 1, sep.top);
    dc->LineTo(sx + 1, sep.bottom);
    CRect zone(face.right - kArrowZone, face.top, face.right, face.bottom);
    const int ax = zone.left + zone.Width() / 2 + (m_pressed ? 1 : 0);
    const int ay = zone.top + zone.Height() / 2 + 1 + (m_pressed ? 1 : 0);
    CPen arrowPen(PS_SOLID, 1, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    dc->SelectObject(&arrowPen);
    dc->SetPixel(ax, ay, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    for (int i = 1; i <= 3; ++i) {
        dc->MoveTo(ax - i, ay - i);
        dc->LineTo(ax + i + 1, ay - i);
    }
    dc->SelectObject(oldPen);
    if (m_menuOpen && enabled)
        dc->DrawEdge(&zone, BDR_SUNKENOUTER, BF_RECT);
    dc->SelectObject(oldFont);
}
