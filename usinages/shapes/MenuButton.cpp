/*
 * Splits one owner-drawn button into a face and an arrow part by testing where a press falls
 * before the toolkit sees it. A press on the face goes on to the default handling, which produces
 * the click; a press in the arrow part is swallowed and runs the menu or the dialog inside the
 * handler. The flags pressed and menuOpen, set by the mouse handlers and by OpenDropDown, decide
 * the look in DrawItem, so a change of them is followed by Invalidate while the window exists.
 */
#include "shapes/MenuButton.h"

#include "ui/DC.h"
#include "ui/Dialog.h"
#include "ui/Resources.h"
#include "ui/SysUi.h"

CMenuButton::CMenuButton()
{
    menu.CreatePopupMenu();
}

CMenuButton::~CMenuButton()
{
    images.DeleteImageList();
    bitmap.DeleteObject();
    menu.DestroyMenu();
    DestroyWindow();
}

BOOL CMenuButton::Create(LPCTSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    notifyWindow = parent;
    return CButton::Create(text, style | BS_OWNERDRAW, rect, parent, id);
}

void CMenuButton::PreSubclassWindow()
{
    // A button attached to an existing window does not pass through Create, so the style is added
    // here too; without it DrawItem would not be asked to paint.
    ModifyStyle(0, BS_OWNERDRAW);
    CButton::PreSubclassWindow();
}

BOOL CMenuButton::AddMenuItem(UINT flags, UINT id, LPCTSTR text)
{
    const BOOL ok = menu.AppendMenu(flags, id, text);
    // InArrowZone relies on this flag: with neither items nor a dialog the whole button acts as
    // its face.
    if (ok)
        hasItems = 1;
    return ok;
}

bool CMenuButton::InArrowZone(CPoint p) const
{
    if (!partner && !hasItems)
        return false;
    CRect r;
    GetWindowRect(&r);
    // For a window from x = 100 to 180 the zone runs from 164 to 179, as PtInRect leaves out the
    // right edge.
    r.left = r.right - kArrowWidth;
    return r.PtInRect(p) != FALSE;
}

void CMenuButton::OpenDropDown()
{
    menuOpen = 1;
    SetFocus();
    Invalidate();
    CWnd* owner = notifyWindow ? notifyWindow : GetParent();
    if (!partner) {
        CRect r;
        GetWindowRect(&r);
        menu.TrackPopupMenu(TPM_LEFTALIGN, r.left, r.bottom, owner);
    } else {
        partner->m_pParentWnd = owner;
        if (partner->DoModal() == IDOK && owner) {
            pressed = 0;
            Invalidate();
            // Posted rather than sent, so the owner handles the command from its message loop,
            // after this method has returned.
            owner->PostMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), BN_CLICKED), reinterpret_cast<LPARAM>(m_hWnd));
        }
    }
    menuOpen = 0;
    // The menu or dialog ran its own message loop, in which the window may have been destroyed.
    if (m_hWnd)
        Invalidate();
}

void CMenuButton::RegisterHandlers(CHandlerTable& table)
{
    CButton::RegisterHandlers(table);
    // The face is the toolkit's push button (its click is the command, and dragging off it
    // cancels the press); only the arrow part is taken here.
    table.OnMessage(WM_LBUTTONDOWN, [this](WPARAM, LPARAM l) {
        // A press that arrives while the drop-down counts as open only clears the mark; it neither
        // clicks nor opens it again.
        if (menuOpen) {
            menuOpen = 0;
            Invalidate();
            return LRESULT(0);
        }
        CPoint p(GET_X_LPARAM(l), GET_Y_LPARAM(l));
        ClientToScreen(&p);
        if (InArrowZone(p)) {
            OpenDropDown();
            return LRESULT(0);
        }
        pressed = 1;
        Invalidate();
        return Default();
    });
    table.OnMessage(WM_LBUTTONUP, [this](WPARAM, LPARAM) {
        pressed = 0;
        Invalidate();
        return Default();
    });
    for (UINT m : {WM_SETFOCUS, WM_SYSCOLORCHANGE})
        table.OnMessage(m, [this](WPARAM, LPARAM) {
            const LRESULT r = Default();
            Invalidate();
            return r;
        });
}

void CMenuButton::DrawItem(LPDRAWITEMSTRUCT dis)
{
    CDC* dc = dis ? CDC::FromHandle(dis->hDC) : nullptr;
    if (!dc)
        return;
    const bool down = pressed && !menuOpen;
    const bool enabled = (dis->itemState & ODS_DISABLED) == 0;
    CRect item(dis->rcItem);
    dc->FillSolidRect(&item, GetSysColor(COLOR_BTNFACE));
    CRect face = item;
    if (framed)
        face.DeflateRect(1, 1);
    CRect content = face;
    content.DeflateRect(4, 4);
    if (down)
        content.OffsetRect(1, 1);
    content.right -= kArrowWidth;
    if (!pressed || menuOpen)
        dc->DrawFrameControl(&face, DFC_BUTTON, DFCS_BUTTONPUSH);
    if ((framed || pressed) && enabled) {
        dc->Draw3dRect(&item, RGB(0, 0, 0), RGB(0, 0, 0));
        if (down)
            dc->Draw3dRect(&face, RGB(0, 0, 0), RGB(0, 0, 0));
    }
    if ((((dis->itemState & ODS_FOCUS) || pressed) && !menuOpen) || (dis->itemAction & ODA_FOCUS))
        dc->DrawFocusRect(&content);
    // The icon, centred in the face without the arrow part.
    if (HICON icon = reinterpret_cast<HICON>(SendMessage(BM_GETIMAGE, IMAGE_ICON, 0))) {
        // The button keeps its own icon; the copy serves this one paint and is destroyed below,
        // otherwise each repaint would leave a handle behind.
        HICON copy = CopyIcon(icon);
        SIZE size{};
        GetIconSize(copy, &size);
        CRect area = face;
        area.right -= kArrowWidth;
        const CPoint at(area.left + (area.Width() - size.cx) / 2, area.top + (area.Height() - size.cy) / 2);
        dc->DrawState(at, CSize(size.cx, size.cy), copy, DST_ICON | (enabled ? DSS_NORMAL : DSS_DISABLED));
        DestroyIcon(copy);
    }
    CString text;
    GetWindowText(text);
    CRect textRect = content;
    textRect.left += textIndent + 2;
    dc->SetBkMode(TRANSPARENT);
    if (enabled) {
        dc->SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
        dc->DrawText(text, &textRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    } else {
        // The light copy, one pixel down and right, has to come first: the grey text drawn over it
        // gives the engraved look.
        CRect shifted = textRect;
        shifted.OffsetRect(1, 1);
        dc->SetTextColor(GetSysColor(COLOR_WINDOW));
        dc->DrawText(text, &shifted, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        dc->SetTextColor(GetSysColor(COLOR_GRAYTEXT));
        dc->DrawText(text, &textRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    // The separator and the arrow.
    CRect inner = face;
    inner.DeflateRect(2, 2);
    const int sx = inner.right - kArrowWidth;
    CPen shadow(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW)), light(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    // The pen found in the DC is put back at the end, because GDI does not delete a pen that is
    // still selected.
    CPen* old = dc->SelectObject(&shadow);
    dc->MoveTo(sx, inner.top);
    dc->LineTo(sx, inner.bottom);
    dc->SelectObject(&light);
    dc->MoveTo(sx + 1, inner.top);
    dc->LineTo(sx + 1, inner.bottom);
    const COLORREF arrow = GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
    CPen arrowPen(PS_SOLID, 1, arrow);
    dc->SelectObject(&arrowPen);
    const int cx = item.right - kArrowWidth / 2 - 1 + (down ? 1 : 0);
    const int cy = item.top + item.Height() / 2 + 1 + (down ? 1 : 0);
    dc->SetPixel(cx, cy, arrow);
    // Above the single pixel of the tip come rows of 3, 5 and 7 pixels; LineTo leaves out its end
    // point, hence the + 1.
    for (int i = 1; i <= 3; ++i) {
        dc->MoveTo(cx - i, cy - i);
        dc->LineTo(cx + i + 1, cy - i);
    }
    dc->SelectObject(old);
    if (menuOpen && enabled) {
        CRect zone(item.right - kArrowWidth, item.top, item.right, item.bottom);
        dc->DrawEdge(&zone, BDR_SUNKENOUTER, BF_RECT);
    }
}
