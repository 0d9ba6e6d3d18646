/*
 * Turns toolbar buttons into openers of command palettes. A right click looks up the button's
 * command in the list shared by all bars, creates a palette, floats it beside the button and gives
 * it focus and mouse capture. From then on the palette follows the mouse; releasing the left
 * button on an enabled entry rewrites the owner's button and its list entry, then posts the
 * command to the frame. The single open palette lives in a static slot, and CancelDrag is the
 * common way to close it, so a new palette is opened only after that call.
 */
#include "controls/FlatToolBar.h"

#include "ui/CommCtrl.h"
#include "ui/DC.h"
#include "ui/DocView.h"
#include "ui/GdiObjects.h"
#include "ui/Resources.h"
#include "ui/SysUi.h"

std::vector<std::pair<UINT, UINT>>& CFlatToolBar::PaletteButtons()
{
    static std::vector<std::pair<UINT, UINT>> buttons;
    return buttons;
}

// The pointer goes into the shared vector, so a later AddPalette may invalidate it. Use it at
// once, or copy what is needed. When a command was added twice, the earlier entry wins.
std::pair<UINT, UINT>* CFlatToolBar::FindPalette(UINT command)
{
    for (auto& entry : PaletteButtons())
        if (entry.first == command)
            return &entry;
    return nullptr;
}

CFlatToolBarPalette*& CFlatToolBar::OpenPalette()
{
    static CFlatToolBarPalette* open = nullptr;
    return open;
}

void CFlatToolBar::CancelDrag()
{
    CFlatToolBarPalette* palette = OpenPalette();
    if (!palette)
        return;
    // The slot is emptied before anything is torn down, so a message handled during the
    // destruction finds no open palette and cannot start a second teardown.
    OpenPalette() = nullptr;
    if (CWnd::GetCapture() == palette)
        ReleaseCapture();
    // The frame has to forget the bar while the object still exists; the window goes next and the
    // object last. A palette handler that calls CancelDrag must not touch its members afterwards.
    if (CFrameWnd* host = palette->GetDockingFrame())
        host->RemoveControlBar(palette);
    if (palette->m_hWnd)
        palette->DestroyWindow();
    delete palette;
}

bool& CFlatToolBar::MarkPickedImages()
{
    static bool picked = false;
    return picked;
}

void MarkFlyoutImage(CFlatToolBar& toolbar, int buttonIndex)
{
    UINT id = 0, style = 0;
    int image = -1;
    if (buttonIndex < 0 || buttonIndex >= toolbar.GetCount())
        return;
    toolbar.GetButtonInfo(buttonIndex, id, style, image);
    // The picture is taken to be 7 pixels smaller than the button each way: a 23 x 22 button gives
    // 16 x 15. Image 2 then starts at x = 32, and its triangle has the corners (44, 14), (47, 14)
    // and (47, 11).
    const CSize size = toolbar.GetButtonSize() - CSize(7, 7);
    BITMAP bm{};
    // The last test refuses an image that lies wholly or partly beyond the right edge of the
    // strip.
    if (image < 0 || !toolbar.GetImages().m_hObject || !toolbar.GetImages().GetBitmap(&bm) ||
        (image + 1) * size.cx > bm.bmWidth)
        return;
    CDC dc;
    if (!dc.CreateCompatibleDC(nullptr))
        return;
    // The triangle is drawn into the shared picture strip itself, so it stays until that picture
    // is overwritten. The old bitmap is put back below, before the memory DC is destroyed.
    CBitmap* old = dc.SelectObject(&toolbar.GetImages());
    const int w = size.cx, h = size.cy, x = image * size.cx;
    const POINT corners[3] = {{x + w - 4, h - 1}, {x + w - 1, h - 1}, {x + w - 1, h - 4}};
    CPen pen(PS_SOLID, 1, RGB(255, 0, 0));
    CBrush brush(RGB(255, 0, 0));
    CPen* oldPen = dc.SelectObject(&pen);
    CBrush* oldBrush = dc.SelectObject(&brush);
    dc.Polygon(corners, 3);
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
    dc.SelectObject(old);
    if (toolbar.m_hWnd)
        toolbar.Invalidate();
}

CFrameWnd* CFlatToolBar::HostFrame() const
{
    if (CFrameWnd* frame = GetDockingFrame())
        return frame;
    return dynamic_cast<CFrameWnd*>(GetParent());
}

BOOL CFlatToolBar::LoadFlatToolBar(LPCTSTR name)
{
    // Resources are known by number only.
    if (!name || !IS_INTRESOURCE(name) || !LoadToolBar(static_cast<UINT>(reinterpret_cast<UINT_PTR>(name))))
        return FALSE;
    if (m_hWnd)
        ModifyStyle(0, TBSTYLE_FLAT);
    return TRUE;
}

// MAKEINTRESOURCE makes a number that passes the other overload's IS_INTRESOURCE test. An
// identifier whose low 16 bits are zero becomes a null name and is refused there.
BOOL CFlatToolBar::LoadFlatToolBar(UINT resourceId)
{
    return LoadFlatToolBar(MAKEINTRESOURCE(LOWORD(resourceId)));
}

// The command is read from the button now, so the toolbar resource must be loaded before this
// call.
void CFlatToolBar::AddPalette(int index, UINT paletteId)
{
    if (index < 0 || index >= GetCount())
        return;
    PaletteButtons().emplace_back(GetItemID(index), paletteId);
}

// Expects the slot to be empty, as the right click handler ensures: an earlier palette would be
// overwritten here and lost. Separators, disabled buttons and commands without a palette do
// nothing.
void CFlatToolBar::OpenPaletteAt(CPoint point)
{
    const int hit = HitTest(point);
    if (hit < 0)
        return;
    UINT id = 0, style = 0;
    int image = 0;
    GetButtonInfo(hit, id, style, image);
    const std::pair<UINT, UINT>* entry = FindPalette(id);
    if (!entry || (style & TBBS_DISABLED))
        return;
    const UINT paletteId = entry->second;
    hotIndex = hit;
    auto* palette = new CFlatToolBarPalette;
    palette->owner = this;
    palette->hotIndex = -1;
    // The slot takes ownership before the window is created, so that CancelDrag can delete the
    // half-built palette if a step below fails.
    OpenPalette() = palette;
    CFrameWnd* host = HostFrame();
    if (!host || !palette->CreateEx(host, TBSTYLE_FLAT | TBSTYLE_TRANSPARENT,
                                    WS_CHILD | WS_VISIBLE | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT)
        || !palette->LoadFlatToolBar(paletteId)) {
        CancelDrag();
        return;
    }
    palette->SetBarStyle(palette->GetBarStyle() | CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT);
    palette->EnableToolTips(TRUE);
    const int length = palette->CalcFixedLayout(FALSE, FALSE).cy;

    CRect button, frame;
    GetItemRect(hit, &button);
    ClientToScreen(&button);
    host->GetWindowRect(&frame);
    CPoint at(button.left, button.bottom);
    const UINT side = IsFloating() ? 0 : host->GetDockSide(this);
    // On a bar docked left or right the palette goes beside the button instead of below it. With
    // button.left 100, length 120 and the frame's left edge at 0, x would be -20, so the palette
    // moves to the button's right side.
    if (side == AFX_IDW_DOCKBAR_LEFT || side == AFX_IDW_DOCKBAR_RIGHT) {
        at = CPoint(button.left - length, button.top);
        if (at.x < frame.left)
            at = CPoint(button.right, button.top);
    }
    palette->EnableDocking(CBRS_ALIGN_LEFT | CBRS_ALIGN_TOP | CBRS_ALIGN_RIGHT);
    host->FloatControlBar(palette, at, CBRS_ALIGN_TOP);

    // The command the button carries now starts out highlighted, if the palette contains it.
    const int present = palette->CommandToIndex(id);
    if (present >= 0) {
        palette->SetButtonStyle(present, palette->GetButtonStyle(present) | TBBS_CHECKED);
        palette->hotIndex = present;
    }
    palette->SetFocus();
    // With the capture the palette also receives clicks and moves outside its window; its handlers
    // depend on this to notice a click elsewhere.
    palette->SetCapture();
}

void CFlatToolBar::RegisterHandlers(CHandlerTable& table)
{
    CToolBar::RegisterHandlers(table);
    // A moved bar leaves nothing of itself behind and redraws its borders at once.
    table.OnMessage(WM_WINDOWPOSCHANGING, [this](WPARAM, LPARAM lParam) {
        // The default handling may still change the flags, so they are read after it. The window
        // has not moved yet, so the rectangle invalidated in the parent is the one being left.
        const LRESULT r = Default();
        const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
        if (pos && !(pos->flags & SWP_NOMOVE))
            if (CWnd* parent = GetParent()) {
                CRect r0;
                GetWindowRect(&r0);
                parent->ScreenToClient(&r0);
                parent->InvalidateRect(&r0, TRUE);
            }
        return r;
    });
    table.OnMessage(WM_WINDOWPOSCHANGED, [this](WPARAM, LPARAM lParam) {
        const LRESULT r = Default();
        const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
        // A wParam of 1 asks for the whole non-client area to be painted.
        if (pos && !(pos->flags & SWP_NOMOVE))
            SendMessage(WM_NCPAINT, 1, 0);
        return r;
    });
    table.OnMouse(WM_LBUTTONDOWN, [this](UINT flags, CPoint p) {
        CancelDrag();
        OnLButtonDown(flags, p);
    });
    table.OnMouse(WM_LBUTTONUP, [this](UINT flags, CPoint p) {
        CancelDrag();
        OnLButtonUp(flags, p);
    });
    table.OnMouse(WM_RBUTTONUP, [this](UINT, CPoint p) {
        CancelDrag();
        Default();
        OpenPaletteAt(p);
    });
    table.OnMouse(WM_MOUSEMOVE, [this](UINT flags, CPoint p) {
        CFlatToolBarPalette* palette = OpenPalette();
        // While another toolbar's palette is open, this bar hands its moves over, converted
        // through screen coordinates. The WORD casts keep the low 16 bits, so -5 travels as 0xFFFB
        // and can be read back as a signed value.
        if (!palette || palette == this) {
            OnMouseMove(flags, p);
            return;
        }
        palette->SetFocus();
        ClientToScreen(&p);
        palette->ScreenToClient(&p);
        palette->SendMessage(WM_MOUSEMOVE, flags, MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
    });
    table.OnNotifyReflect(NM_CUSTOMDRAW, [this](NMHDR* header, LRESULT* result) {
        auto* cd = reinterpret_cast<NMTBCUSTOMDRAW*>(header);
        *result = 0;
        if (OpenPalette() == this)
            return;   // nothing is marked on the open palette
        switch (cd->nmcd.dwDrawStage) {
        case CDDS_PREPAINT:
            *result = CDRF_NOTIFYITEMDRAW;
            break;
        case CDDS_ITEMPREPAINT:
            // Post-paint is requested just for palette commands, so the triangle lands on top of
            // the finished button. In picked-image mode the mark is in the picture already.
            if (!MarkPickedImages() && FindPalette(static_cast<UINT>(cd->nmcd.dwItemSpec)))
                *result = CDRF_NOTIFYPOSTPAINT;
            break;
        case CDDS_ITEMPOSTPAINT: {
            CDC* dc = CDC::FromHandle(cd->nmcd.hdc);
            if (!dc)
                break;
            const UINT state = cd->nmcd.uItemState;
            const COLORREF colour = (state & (CDIS_GRAYED | CDIS_DISABLED)) ? GetSysColor(COLOR_BTNSHADOW) : RGB(255, 0, 0);
            // A pressed or checked button has its triangle one pixel further right and down. For a
            // 23 x 22 rectangle at the origin the right-angle corner is (19, 18) normally and (20,
            // 19) when pressed.
            const int inset = (state & (CDIS_SELECTED | CDIS_CHECKED)) ? 2 : 3;
            const int r = cd->nmcd.rc.right - inset, b = cd->nmcd.rc.bottom - inset;
            const POINT corners[3] = {{r - 4, b - 1}, {r - 1, b - 1}, {r - 1, b - 4}};
            CPen pen(PS_SOLID, 1, colour);
            CBrush brush(colour);
            CPen* oldPen = dc->SelectObject(&pen);
            CBrush* oldBrush = dc->SelectObject(&brush);
            // One filled polygon: the same pixels as outline and flood fill.
            dc->Polygon(corners, 3);
            dc->SelectObject(oldPen);
            dc->SelectObject(oldBrush);
            break;
        }
        default:
            break;
        }
    });
}

// ---------------------------------------------------------------------------------------------

CSize CFlatToolBarPalette::CalcDynamicLayout(int length, DWORD mode)
{
    // The caption is removed from the floating frame before the base class works out the layout,
    // on each layout pass while the palette floats.
    if (CWnd* frame = GetParent(); frame && IsFloating())
        frame->ModifyStyle(WS_CAPTION, 0);
    return CFlatToolBar::CalcDynamicLayout(length, mode);
}

void CFlatToolBarPalette::RegisterHandlers(CHandlerTable& table)
{
    CFlatToolBar::RegisterHandlers(table);
    table.OnMouse(WM_MOUSEMOVE, [this](UINT flags, CPoint p) {
        OnMouseMove(flags, p);
        int hit = HitTest(p);
        if (hit >= GetCount())
            hit = -1;
        // Nothing is redrawn while the mouse stays on one button. On a change the old button loses
        // its check before the new one gets it, so the highlight moves instead of spreading.
        if (hit == hotIndex)
            return;
        if (hotIndex >= 0 && hotIndex < GetCount())
            SetButtonStyle(hotIndex, GetButtonStyle(hotIndex) & ~TBBS_CHECKED);
        hotIndex = hit;
        if (hit < 0)
            return;
        SetButtonStyle(hit, GetButtonStyle(hit) | TBBS_CHECKED);
        if (CFrameWnd* host = HostFrame()) {
            CString prompt;
            host->GetMessageString(GetItemID(hit), prompt);
            host->SetMessageText(prompt);
        }
    });
    table.OnMouse(WM_LBUTTONDOWN, [this](UINT flags, CPoint p) {
        CPoint screen = p;
        ClientToScreen(&screen);
        CWnd* under = WindowFromPoint(screen);
        if (under == this) {
            OnLButtonDown(flags, p);
            return;
        }
        CWnd* floatingFrame = IsFloating() ? GetParent() : nullptr;
        // The handle and the frame pointer are saved as locals because the palette cannot be asked
        // after CancelDrag. The handle is looked up again afterwards, since the click may have
        // been on a window that has just been destroyed.
        const HWND target = under ? under->m_hWnd : nullptr;
        CancelDrag();   // this object is gone from here on
        CWnd* clicked = CWnd::FromHandle(target);
        if (!clicked || clicked == floatingFrame || !clicked->GetOwner())
            return;
        // The click that closed the palette is passed on to the window under it. Its own hit test
        // picks the message: client clicks carry client coordinates, non-client clicks carry the
        // hit code and screen coordinates.
        const LRESULT hit = clicked->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y)));
        if (hit == HTCLIENT) {
            CPoint local = screen;
            clicked->ScreenToClient(&local);
            clicked->PostMessage(WM_LBUTTONDOWN, flags, MAKELPARAM(static_cast<WORD>(local.x), static_cast<WORD>(local.y)));
        } else {
            clicked->PostMessage(WM_NCLBUTTONDOWN, static_cast<WPARAM>(hit),
                                 MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y)));
        }
    });
    table.OnMouse(WM_LBUTTONUP, [this](UINT, CPoint) {
        // The choice is the highlighted button, not the release point. Releasing with no button
        // highlighted, or on a disabled one, just closes the palette.
        if (hotIndex < 0 || hotIndex >= GetCount() || (GetButtonStyle(hotIndex) & TBBS_DISABLED) || !owner) {
            CancelDrag();
            return;
        }
        CFlatToolBar* bar = owner;
        UINT id = 0, style = 0;
        int image = 0;
        bar->GetButtonInfo(bar->hotIndex, id, style, image);
        // The entry must be found by the old command, before the button changes. Picking 102 on a
        // button registered as (100, 500) turns the pair into (102, 500), so the next right click
        // still finds palette 500.
        std::pair<UINT, UINT>* entry = FindPalette(id);
        const UINT chosen = GetItemID(hotIndex);
        // The picture of the same index (the resources keep image and button indexes equal).
        CopyImageTo(hotIndex, *bar, bar->hotIndex);
        bar->SetButtonInfo(bar->hotIndex, chosen, style, image);
        if (entry)
            entry->first = chosen;
        // The mark goes on after the copy, which would otherwise paint over it.
        if (MarkPickedImages())
            MarkFlyoutImage(*bar, bar->hotIndex);
        bar->Invalidate();
        // Posted rather than sent, so the command runs after the palette has closed.
        if (CFrameWnd* host = bar->HostFrame())
            host->PostMessage(WM_COMMAND, chosen, 0);
        CancelDrag();
    });
    table.OnMouse(WM_RBUTTONUP, [this](UINT, CPoint p) {
        CRect client;
        GetClientRect(&client);
        if (client.PtInRect(p)) {
            Default();
            return;
        }
        // A right click outside the palette is posted to the owner in its client coordinates. It
        // arrives after the palette is gone and can open the one for another button.
        if (owner) {
            ClientToScreen(&p);
            owner->ScreenToClient(&p);
            owner->PostMessage(WM_RBUTTONUP, 0, MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
        }
        CancelDrag();
    });
}
