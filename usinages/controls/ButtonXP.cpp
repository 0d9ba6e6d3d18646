/*
 * Paints an owner-drawn button, flat or raised, with an icon, a caption, a tooltip and an optional
 * check box mode. PreSubclassWindow notes the original button type and switches the window to
 * owner drawing, so default and checked states live in members from then on. The message handlers
 * update those members and invalidate the window. DrawItem then copies the item's state into
 * members and paints face, frame, icon, caption and focus rectangle in that order.
 */
#include "controls/ButtonXP.h"

#include "base/strtable.h"
#include "ui/Resources.h"
#include "ui/SysUi.h"

IMPLEMENT_DYNAMIC(CButtonXP, CButton)

CButtonXP::CButtonXP()
{
    ResetColours();
}

CButtonXP::~CButtonXP()
{
    // The button owns its icon from SetIcon onwards.
    if (icon)
        DestroyIcon(icon);
    toolTip.DestroyWindow();
}

// Also runs when the system colours change, and then replaces whatever colours were set before.
void CButtonXP::ResetColours()
{
    hoverBackground = normalBackground = focusBackground = GetSysColor(COLOR_BTNFACE);
    hoverText = normalText = focusText = GetSysColor(COLOR_BTNTEXT);
}

// Takes over the icon and destroys the previous one; null just removes it. Returns 0, or 1 when
// the handle yields no icon information, in which case the new icon is destroyed too and the
// button has none.
DWORD CButtonXP::SetIcon(HICON newIcon)
{
    if (icon)
        DestroyIcon(icon);
    icon = newIcon;
    iconWidth = iconHeight = 0;
    DWORD result = 0;
    if (icon) {
        ICONINFO ii{};
        if (GetIconInfo(icon, &ii)) {
            // An icon's hot spot is its centre, so twice its position gives the size: 16 means 32
            // pixels.
            iconWidth = static_cast<int>(ii.xHotspot * 2);
            iconHeight = static_cast<int>(ii.yHotspot * 2);
            // GetIconInfo creates both bitmaps for the caller, who has to delete them.
            DeleteObject(ii.hbmColor);
            DeleteObject(ii.hbmMask);
        } else {
            DestroyIcon(icon);
            icon = nullptr;
            result = 1;
        }
    }
    if (m_hWnd)
        Invalidate();
    return result;
}

DWORD CButtonXP::SetStyle(bool flatLook, bool repaint)
{
    flat = flatLook;
    if (repaint && m_hWnd)
        Invalidate();
    return 0;
}

void CButtonXP::EnsureToolTip()
{
    // The tooltip needs the button's window as parent, so nothing happens before that exists;
    // later calls find the tooltip and return.
    if (toolTip.m_hWnd || !m_hWnd)
        return;
    toolTip.Create(this, 0);
    toolTip.Activate(FALSE);
    toolTip.SetMaxTipWidth(400);
}

void CButtonXP::SetTipText(LPCTSTR text, bool activate)
{
    if (!text)
        return;
    EnsureToolTip();
    if (!toolTip.m_hWnd)
        return;
    // The single tool, with id 1, is added on the first call and covers the client area as it is
    // then. Later calls change its text.
    if (toolTip.GetToolCount() == 0) {
        CRect r;
        GetClientRect(&r);
        toolTip.AddTool(this, text, &r, 1);
    }
    toolTip.UpdateTipText(text, this, 1);
    toolTip.Activate(activate);
}

void CButtonXP::SetTipText(UINT textId, bool activate)
{
    const CString text = LoadString(textId);
    // A text that is missing or empty leaves the present tip alone.
    if (!text.IsEmpty())
        SetTipText(text.GetString(), activate);
}

void CButtonXP::PreSubclassWindow()
{
    CButton::PreSubclassWindow();
    // The type has to be read before ModifyStyle below overwrites it with BS_OWNERDRAW.
    const DWORD type = GetStyle() & BS_TYPEMASK;
    if (type & 2)
        checkBoxMode = true;
    if (type == BS_DEFPUSHBUTTON)
        isDefault = true;
    ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW, 0x0020 /* SWP_FRAMECHANGED */);
}

BOOL CButtonXP::PreTranslateMessage(MSG* msg)
{
    EnsureToolTip();
    if (toolTip.m_hWnd && msg)
        toolTip.RelayEvent(msg);
    // A fast second click counts as a click.
    if (msg && msg->message == WM_LBUTTONDBLCLK && msg->hwnd == m_hWnd)
        msg->message = WM_LBUTTONDOWN;
    return CButton::PreTranslateMessage(msg);
}

// Does nothing unless a hover is on, so the many messages that call it cause no needless repaint.
void CButtonXP::EndHover()
{
    if (flat && hovering) {
        hovering = false;
        Invalidate();
    }
}

void CButtonXP::RegisterHandlers(CHandlerTable& t)
{
    CButton::RegisterHandlers(t);
    t.OnMessage(WM_MOUSEMOVE, [this](WPARAM w, LPARAM l) {
        // A drag that began elsewhere, with the left button already down, does not start a hover.
        if (!flat || ((w & MK_LBUTTON) && !hovering))
            return Default();
        CPoint p(GET_X_LPARAM(l), GET_Y_LPARAM(l));
        ClientToScreen(&p);
        // While the mouse is captured, moves arrive from outside the button as well, so the window
        // under the pointer is asked for.
        if (WindowFromPoint(p) == this) {
            if (!hovering) {
                hovering = true;
                Invalidate();
                // A tracking request ends once WM_MOUSELEAVE is sent, so each new hover makes its
                // own.
                TRACKMOUSEEVENT tme{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
                TrackMouseEvent(&tme);
            }
        } else {
            EndHover();
        }
        return Default();
    });
    for (UINT m : {WM_MOUSELEAVE, WM_KILLFOCUS, WM_CANCELMODE})
        t.OnMessage(m, [this](WPARAM, LPARAM) {
            EndHover();
            return Default();
        });
    t.OnMessage(WM_ACTIVATE, [this](WPARAM w, LPARAM) {
        if (LOWORD(w) == WA_INACTIVE)
            EndHover();
        return Default();
    });
    t.OnMessage(WM_ENABLE, [this](WPARAM w, LPARAM) {
        if (!w) {
            EndHover();
            // The focus goes on to the next tab stop of the parent, or to the parent.
            if (CWnd::GetFocus() == this) {
                if (CWnd* parent = GetParent()) {
                    CWnd* next = parent->GetNextDlgTabItem(this);
                    // The search comes back to the button itself when there is no other tab stop.
                    if (next && next != this)
                        next->SetFocus();
                    else
                        parent->SetFocus();
                }
            }
        }
        Invalidate();
        return Default();
    });
    t.OnMessage(WM_SYSCOLORCHANGE, [this](WPARAM, LPARAM) {
        ResetColours();
        Invalidate();
        return Default();
    });
    t.OnMessage(WM_GETDLGCODE, [this](WPARAM, LPARAM) {
        // The owner-draw style no longer says whether this is the default button, so the dialog is
        // told from isDefault.
        return Default() | (isDefault ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
    });
    // A hollow brush leaves the background to PaintFace.
    t.OnMessage(OCM_CTLCOLORBTN, [](WPARAM, LPARAM) { return reinterpret_cast<LRESULT>(GetStockObject(HOLLOW_BRUSH)); });
    t.OnCommandReflect(BN_CLICKED, [this]() {
        SetFocus();
        if (checkBoxMode) {
            checked = !checked;
            Invalidate();
        }
        return FALSE;   // the parent has the click too
    });
    t.OnMessage(BM_SETSTYLE, [this](WPARAM w, LPARAM l) {
        const DWORD type = static_cast<DWORD>(w) & BS_TYPEMASK;
        if (type == BS_DEFPUSHBUTTON)
            isDefault = true;
        else if (type == BS_PUSHBUTTON)
            isDefault = false;
        // Dialogs send this message to move the default mark between buttons. The type is noted
        // above and BS_OWNERDRAW put in its place, otherwise the button would lose its own
        // drawing.
        const LRESULT r = DefWindowProc(BM_SETSTYLE, (w & ~static_cast<WPARAM>(BS_TYPEMASK)) | BS_OWNERDRAW, l);
        Invalidate();
        return r;
    });
    t.OnMessage(BM_SETCHECK, [this](WPARAM w, LPARAM) {
        if (checkBoxMode) {
            // The indeterminate state is kept as checked, and BM_GETCHECK then reports it as such.
            checked = w == BST_CHECKED || w == BST_INDETERMINATE;
            Invalidate();
        }
        return LRESULT(0);
    });
    t.OnMessage(BM_GETCHECK, [this](WPARAM, LPARAM) { return LRESULT(checked ? BST_CHECKED : BST_UNCHECKED); });
    t.OnMessage(WM_MEASUREITEM, [this](WPARAM, LPARAM l) {
        auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
        // For a menu item that opens a submenu, the item id is the submenu's handle, which is what
        // gets looked up here.
        if (mis && mis->CtlType == ODT_MENU && LumiMenu::IsRegistered(reinterpret_cast<HMENU>(static_cast<UINT_PTR>(mis->itemID)))) {
            menu.MeasureItem(mis);
            return LRESULT(TRUE);
        }
        return Default();
    });
    t.OnMessage(WM_MENUCHAR, [this](WPARAM w, LPARAM l) {
        auto popup = reinterpret_cast<HMENU>(l);
        // The low word of w is the typed character, the high word the menu's kind; menus not
        // registered get the default handling.
        if (LumiMenu::IsRegistered(popup))
            return LumiMenu::FindMenuKey(LOWORD(w), HIWORD(w), CMenu::FromHandle(popup));
        return Default();
    });
}

void CButtonXP::DrawItem(LPDRAWITEMSTRUCT dis)
{
    CDC* dc = dis ? CDC::FromHandle(dis->hDC) : nullptr;
    if (!dc)
        return;
    const bool selected = (dis->itemState & ODS_SELECTED) != 0;
    // A checked box stays drawn as pressed after the mouse button is released.
    pressed = checkBoxMode ? (selected || checked) : selected;
    focused = (dis->itemState & ODS_FOCUS) != 0;
    disabled = (dis->itemState & ODS_DISABLED) != 0;
    dc->SetBkMode(TRANSPARENT);
    CRect rect(dis->rcItem);
    // PaintFace may shrink rect by a pixel for the black outline, and PaintFrame must then draw
    // inside it. Icon and caption start again from the full item rectangle.
    PaintFace(dc, rect);
    PaintFrame(dc, rect);
    CString caption;
    GetWindowText(caption);
    CRect captionRect(dis->rcItem);
    if (icon)
        PaintIcon(dc, CRect(dis->rcItem), captionRect);
    if (!caption.IsEmpty() && !(GetStyle() & BS_ICON))
        PaintCaption(dc, captionRect, caption);
    if (focused && !flat) {
        CRect f(dis->rcItem);
        f.DeflateRect(3, 3);
        dc->SetTextColor(RGB(0, 0, 0));
        dc->SetBkColor(RGB(255, 255, 255));
        dc->DrawFocusRect(&f);
    }
}

void CButtonXP::PaintFace(CDC* dc, CRect& rect)
{
    if (!flat && (focused || isDefault)) {
        dc->Draw3dRect(&rect, RGB(0, 0, 0), RGB(0, 0, 0));
        rect.DeflateRect(1, 1);
    }
    // Hover or press wins over focus, and focus over the normal colour; PaintCaption picks its
    // text colour in the same order.
    const COLORREF face = (hovering || pressed) ? hoverBackground : focused ? focusBackground : normalBackground;
    dc->FillSolidRect(&rect, face);
}

void CButtonXP::PaintFrame(CDC* dc, CRect& rect)
{
    const COLORREF hl = GetSysColor(COLOR_BTNHIGHLIGHT), shadow = GetSysColor(COLOR_BTNSHADOW);
    if (pressed) {
        if (!flat)
            dc->Draw3dRect(&rect, shadow, shadow);
        else if (drawBorder)
            dc->Draw3dRect(&rect, shadow, hl);
        return;
    }
    if (!flat) {
        // Highlight left and top, 3D light inside it; dark shadow bottom and right, shadow
        // inside it.
        const COLORREF light = GetSysColor(COLOR_3DLIGHT), dark = GetSysColor(COLOR_3DDKSHADOW);
        const int l = rect.left, t = rect.top, r = rect.right - 1, b = rect.bottom - 1;
        dc->FillSolidRect(l, t, r - l, 1, hl);
        dc->FillSolidRect(l, t, 1, b - t, hl);
        dc->FillSolidRect(l + 1, t + 1, r - l - 2, 1, light);
        dc->FillSolidRect(l + 1, t + 1, 1, b - t - 2, light);
        dc->FillSolidRect(l, b, r - l + 1, 1, dark);
        dc->FillSolidRect(r, t, 1, b - t + 1, dark);
        dc->FillSolidRect(l + 1, b - 1, r - l - 1, 1, shadow);
        dc->FillSolidRect(r - 1, t + 1, 1, b - t - 1, shadow);
    } else if (hovering && drawBorder) {
        dc->Draw3dRect(&rect, hl, shadow);
    }
}

void CButtonXP::PaintIcon(CDC* dc, const CRect& rect, CRect& captionRect)
{
    CString caption;
    GetWindowText(caption);
    int x = 0;
    if (!caption.IsEmpty()) {
        x = rect.left + imageMargin;
        // Narrows the caller's rectangle, so that PaintCaption centres the text in the space right
        // of the icon.
        captionRect.left += iconWidth + imageMargin;
    } else {
        x = rect.left + (rect.Width() - iconWidth) / 2;
    }
    int y = rect.top + (rect.Height() - iconHeight) / 2;
    // A check box does not shift its contents, since it can stay pressed for as long as it is
    // checked.
    if (pressed && !checkBoxMode) {
        x += pressedOffset.x;
        y += pressedOffset.y;
    }
    dc->DrawState(CPoint(x, y), CSize(iconWidth, iconHeight), icon, disabled ? DSS_DISABLED : DSS_NORMAL);
}

void CButtonXP::PaintCaption(CDC* dc, CRect& captionRect, const CString& caption)
{
    if (pressed && !checkBoxMode)
        captionRect.OffsetRect(pressedOffset.x, pressedOffset.y);
    CRect measured = captionRect;
    // DT_CALCRECT draws nothing and only fits the rectangle to the wrapped text. The centring is
    // done by hand because DT_VCENTER works for single lines only: text 60 wide in a space of 100
    // starts 20 from the left.
    dc->DrawText(caption, &measured, DT_WORDBREAK | DT_CENTER | DT_CALCRECT);
    CRect centred(captionRect.left + (captionRect.Width() - measured.Width()) / 2,
                  captionRect.top + (captionRect.Height() - measured.Height()) / 2, 0, 0);
    centred.right = centred.left + measured.Width();
    centred.bottom = centred.top + measured.Height();
    dc->SetBkMode(TRANSPARENT);
    if (disabled) {
        // A highlight copy one pixel down and right, with the shadow-coloured text over it, makes
        // the disabled caption look engraved.
        CRect engraved = centred;
        engraved.OffsetRect(1, 1);
        dc->SetTextColor(GetSysColor(COLOR_BTNHIGHLIGHT));
        dc->DrawText(caption, &engraved, DT_WORDBREAK | DT_CENTER);
        dc->SetTextColor(GetSysColor(COLOR_BTNSHADOW));
        dc->DrawText(caption, &centred, DT_WORDBREAK | DT_CENTER);
        return;
    }
    COLORREF text = normalText, back = normalBackground;
    if (hovering || pressed) {
        text = hoverText;
        back = hoverBackground;
    } else if (focused) {
        text = focusText;
        back = focusBackground;
    }
    dc->SetTextColor(text);
    dc->SetBkColor(back);
    dc->DrawText(caption, &centred, DT_WORDBREAK | DT_CENTER);
}
