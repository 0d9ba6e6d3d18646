/*
 * Dockable bars and the toolbar built on them: a bar is dragged by its gripper as an outline and
 * handed to its frame on release, while the toolbar keeps a list of picture buttons, draws them
 * and turns clicks into commands. GetItemRect is the shared source of geometry for hit testing,
 * painting, sizing and moving child controls; it depends on m_column and m_inset, which SetLayout
 * updates. Asking a toolbar for its size therefore also applies the orientation asked for.
 * Presses, moves and releases are offered to the drag first and reach the buttons only when no
 * drag takes them.
 */
#include "ui/ToolBar.h"

#include "base/strtable.h"
#include "ui/DC_p.h"
#include "ui/DocView.h"
#include "ui/Resources.h"
#include "ui/Wnd_p.h"

#include <QPainter>
#include <QRubberBand>
#include <QWidget>

#include <algorithm>
#include <memory>

CFrameWnd* CControlBar::GetDockingFrame() const
{
    return m_pDockSite;
}

CRect CControlBar::GetGripperRect() const
{
    // A floating bar has no gripper even with CBRS_GRIPPER set, and without a window there is no
    // client area to measure. The empty rectangle makes both BeginDrag and DrawGripper do nothing.
    if (!(m_dwStyle & CBRS_GRIPPER) || IsFloating() || !m_hWnd)
        return CRect(0, 0, 0, 0);
    CRect client;
    GetClientRect(&client);
    if (m_dwStyle & (CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT))
        return CRect(0, 0, client.right, kGripper);
    return CRect(0, 0, kGripper, client.bottom);
}

int CControlBar::GripperInset() const
{
    // Needs no window, unlike GetGripperRect, so it also works for a layout computed before
    // creation. The style and floating conditions of the two must agree, or the buttons would
    // start on top of the strip.
    return (m_dwStyle & CBRS_GRIPPER) && !IsFloating() ? kGripper : 0;
}

void CControlBar::DrawGripper(QPainter& p) const
{
    const CRect g = GetGripperRect();
    if (g.IsRectEmpty())
        return;
    const QColor light = gdi::ToQColor(GetSysColor(COLOR_BTNHIGHLIGHT));
    const QColor dark = gdi::ToQColor(GetSysColor(COLOR_BTNSHADOW));
    // Two raised ridges across the strip.
    const bool column = g.Width() > g.Height();
    // Each ridge is a light line with a dark one beside it, at 2 and 3 and again at 5 and 6,
    // within the 8 px strip. The ends stop 3 px short of the edges.
    for (int at : {2, 5}) {
        if (column) {
            p.setPen(light);
            p.drawLine(3, at, g.right - 4, at);
            p.setPen(dark);
            p.drawLine(3, at + 1, g.right - 4, at + 1);
        } else {
            p.setPen(light);
            p.drawLine(at, 3, at, g.bottom - 4);
            p.setPen(dark);
            p.drawLine(at + 1, 3, at + 1, g.bottom - 4);
        }
    }
}

BOOL CControlBar::BeginDrag(CPoint client)
{
    // A drag needs a frame to drop on. FALSE tells OnLButtonDown to treat the press as an ordinary
    // button press.
    if (!m_pDockSite || !GetGripperRect().PtInRect(client))
        return FALSE;
    m_dragging = true;
    m_grab = client;
    // With the capture, moves and the release still arrive once the cursor has left the bar, which
    // itself stays in place during the drag.
    SetCapture();
    CRect r;
    GetWindowRect(&r);
    // Without a parent the rubber band is a top-level window, so it takes the same screen
    // coordinates that GetWindowRect delivers.
    m_dragFrame = std::make_shared<QRubberBand>(QRubberBand::Rectangle);
    m_dragFrame->setGeometry(r.left, r.top, r.Width(), r.Height());
    m_dragFrame->show();
    return TRUE;
}

void CControlBar::TrackDrag(CPoint client)
{
    if (!m_dragging || !m_dragFrame)
        return;
    CPoint screen = client;
    ClientToScreen(&screen);
    CRect r;
    GetWindowRect(&r);
    const bool column = (m_dwStyle & (CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT)) != 0;
    // Only sides allowed by m_dwDockStyle are considered; 0 means no side, and the outline then
    // keeps the bar's present shape.
    const UINT side = m_pDockSite ? m_pDockSite->DockSideAt(screen, m_dwDockStyle) : 0;
    const bool toColumn = side == AFX_IDW_DOCKBAR_LEFT || side == AFX_IDW_DOCKBAR_RIGHT;
    int w = r.Width(), h = r.Height();
    // A 200 x 29 row dragged to the left or right side is outlined as 29 x 200, and back again
    // when the cursor leaves that side.
    if (side && toColumn != column)
        std::swap(w, h);
    // The outline follows the cursor, held at the bar's leading edge.
    m_dragFrame->setGeometry(screen.x - kGripper / 2, screen.y - kGripper / 2, w, h);
}

void CControlBar::EndDrag(CPoint client, UINT flags)
{
    if (!m_dragging)
        return;
    // The drag state is cleared before the capture is released and before the frame acts, so
    // messages raised by either find no drag running.
    m_dragging = false;
    m_dragFrame.reset();
    if (GetCapture() == this)
        ReleaseCapture();
    // Converted before the drop, because client coordinates count from the bar's present position
    // and the drop may change it.
    CPoint screen = client;
    ClientToScreen(&screen);
    if (m_pDockSite)
        m_pDockSite->DropControlBar(this, screen, m_grab, (flags & MK_CONTROL) != 0);
}

CSize CControlBar::CalcFixedLayout(BOOL, BOOL)
{
    // The base class knows no contents, so the size the window has now is the answer for either
    // orientation.
    CRect r;
    GetWindowRect(&r);
    return r.Size();
}

CSize CControlBar::CalcDynamicLayout(int, DWORD mode)
{
    // The masked bits are passed on as BOOLs: any non-zero value counts as TRUE.
    return CalcFixedLayout(mode & LM_STRETCH, mode & LM_HORZ);
}

BOOL CToolBar::Create(CWnd* parent, DWORD style, UINT id)
{
    return CreateEx(parent, 0, style, CRect(0, 0, 0, 0), id);
}

BOOL CToolBar::CreateEx(CWnd* parent, DWORD ctrlStyle, DWORD style, CRect, UINT id)
{
    // One style word carries two sets of bits. Those in CBRS_ALL go to m_dwStyle and are masked
    // out of the window style, where the low 16 bits are then free for the control's own styles.
    m_dwStyle = style & CBRS_ALL;
    // Null when the parent is not a frame: the bar then cannot be dragged, and its commands go to
    // GetParent() instead.
    m_pDockSite = dynamic_cast<CFrameWnd*>(parent);
    const DWORD windowStyle = (style & ~CBRS_ALL) | (ctrlStyle & 0xFFFF) | WS_CHILD;
    // A column only if vertical alignment bits are set and no horizontal ones; with neither or
    // both the bar starts as a row.
    m_column = (m_dwStyle & CBRS_ORIENT_VERT) && !(m_dwStyle & CBRS_ORIENT_HORZ);
    const CRect r(0, 0, 100, 29);
    if (!CWnd::Create(nullptr, "", windowStyle, r, parent, id))
        return FALSE;
    // Hidden from the start, also when its frame is shown later.
    if (!(windowStyle & WS_VISIBLE))
        ShowWindow(SW_HIDE);
    return TRUE;
}

BOOL CToolBar::LoadToolBar(UINT resourceId)
{
    const ToolBarResource* res = FindToolBarResource(resourceId);
    if (!res)
        return FALSE;
    // Both lookups that can fail come before the first change, so a failed load leaves buttons and
    // pictures as they were.
    CBitmap images;
    if (!LoadMappedBitmapResource(res->bitmapId, images))
        return FALSE;
    m_images.DeleteObject();
    m_images.Attach(images.Detach());
    m_size = CSize(res->width, res->height);
    m_buttons.clear();
    int image = 0;
    // Separators use up no picture: the commands {A, 0, B} get the images 0, -1 and 1.
    for (UINT c : res->commands)
        m_buttons.push_back(c == 0 ? Button{0, TBBS_SEPARATOR, -1} : Button{c, TBBS_BUTTON, image++});
    if (m_hWnd)
        Invalidate();
    return TRUE;
}

UINT CToolBar::GetItemID(int index) const
{
    // 0 for an index out of range, the same value a loaded separator has.
    return index >= 0 && index < GetCount() ? m_buttons[index].id : 0;
}

int CToolBar::CommandToIndex(UINT id) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (id != 0 && m_buttons[i].id == id)   // a separator holding a control keeps its id
            return i;
    return -1;
}

void CToolBar::GetItemRect(int index, LPRECT rect) const
{
    *rect = CRect(0, 0, 0, 0);
    if (index < 0 || index >= GetCount())
        return;
    // Positions are not stored but summed up from the first item on each call, so a changed style
    // or width takes effect at once. With 16 x 15 pictures a button is 23 x 22: in a row without
    // gripper, button 0 spans x 2 to 25, a plain separator 25 to 33 and the next button 33 to 56.
    // A gripper shifts all of this by 8.
    const CSize button = GetButtonSize();
    int at = 2 + m_inset;
    for (int i = 0; i <= index; ++i) {
        const Button& b = m_buttons[i];
        const bool separator = (b.style & TBBS_SEPARATOR) != 0;
        // For a separator, image is not a picture index but a width in pixels, used in a row only;
        // in a column, or with 0 or -1, it is 8 px long.
        int length = separator ? (b.image > 0 && !m_column ? b.image : 8) : (m_column ? button.cy : button.cx);
        // A hidden item still gets a rectangle at its place, but one of zero length, which no
        // point can hit.
        if (b.style & TBBS_HIDDEN)
            length = 0;
        if (i == index)
            *rect = m_column ? CRect(2, at, 2 + button.cx, at + length) : CRect(at, 2, at + length, 2 + button.cy);
        at += length;
    }
}

void CToolBar::SetLayout(bool column, int inset)
{
    if (column == m_column && inset == m_inset)
        return;
    // The old rectangles must be taken before m_column and m_inset change, since GetItemRect reads
    // both. They are what ties each control to its item afterwards.
    std::vector<CRect> before(static_cast<size_t>(GetCount()));
    for (int i = 0; i < GetCount(); ++i)
        GetItemRect(i, &before[static_cast<size_t>(i)]);
    m_column = column;
    m_inset = inset;
    QWidget* w = WidgetOf(this);
    if (!w)
        return;
    // The bar's controls follow the item they stand on; a control on a widened separator has
    // no room in a column and is hidden there.
    for (QObject* o : w->children()) {
        auto* child = qobject_cast<QWidget*>(o);
        CWnd* c = child && !child->isWindow() ? WndOfWidget(child) : nullptr;
        if (!c)
            continue;
        CRect r;
        c->GetWindowRect(&r);
        ScreenToClient(&r);
        for (int i = 0; i < GetCount(); ++i) {
            // A control belongs to the item that holds its top left corner; it is shifted by as
            // much as that item's corner moved and keeps its size.
            if (!before[static_cast<size_t>(i)].PtInRect(r.TopLeft()))
                continue;
            CRect now;
            GetItemRect(i, &now);
            r.OffsetRect(now.left - before[static_cast<size_t>(i)].left, now.top - before[static_cast<size_t>(i)].top);
            c->MoveWindow(&r);
            const Button& b = m_buttons[static_cast<size_t>(i)];
            const bool roomless = column && (b.style & TBBS_SEPARATOR) && b.image > 0;
            const HWND h = c->m_hWnd;
            const auto hidden = std::find(m_hiddenChildren.begin(), m_hiddenChildren.end(), h);
            // Only controls hidden here are remembered, so returning to a row does not show one
            // that was already hidden for another reason.
            if (roomless && c->IsWindowVisible()) {
                c->ShowWindow(SW_HIDE);
                m_hiddenChildren.push_back(h);
            } else if (!roomless && hidden != m_hiddenChildren.end()) {
                c->ShowWindow(SW_SHOWNA);
                m_hiddenChildren.erase(hidden);
            }
            break;
        }
    }
}

CSize CToolBar::CalcFixedLayout(BOOL, BOOL horizontal)
{
    // Has to come first, as GetItemRect below measures in the layout set here. The call really
    // switches the bar and moves its controls, even if the caller only wants the size.
    SetLayout(!horizontal, GripperInset());
    // Across its length the bar is one button plus 2 px on either side; an empty bar is given the
    // size of a single button.
    CSize size(4 + GetButtonSize().cx, 4 + GetButtonSize().cy);
    if (GetCount() > 0) {
        CRect last;
        // The end of the last item plus a 2 px margin: two 23 px buttons end at 48 and give a
        // width of 50, or 58 with a gripper. A hidden last item still marks the right end, because
        // its empty rectangle lies there.
        GetItemRect(GetCount() - 1, &last);
        if (m_column)
            size.cy = last.bottom + 2;
        else
            size.cx = last.right + 2;
    }
    return size;
}

CSize CToolBar::CalcDynamicLayout(int, DWORD mode)
{
    // The docked modes name the orientation outright and override the present one; LM_VERTDOCK
    // wins if both are set.
    if (mode & LM_VERTDOCK)
        return CalcFixedLayout(FALSE, FALSE);
    if (mode & LM_HORZDOCK)
        return CalcFixedLayout(FALSE, TRUE);
    // Floating: the layout it has.
    return CalcFixedLayout(FALSE, !m_column);
}

BOOL CToolBar::DeleteButton(int index)
{
    if (index < 0 || index >= GetCount())
        return FALSE;
    m_buttons.erase(m_buttons.begin() + index);
    // Forgetting the pressed button keeps the coming release from sending the command of the
    // button that moved into its place.
    if (m_pressed == index)
        m_pressed = -1;
    if (m_hWnd)
        Invalidate();
    return TRUE;
}

BOOL CToolBar::CopyImageTo(int from, CToolBar& other, int to) const
{
    // The cast only serves BitmapImage, which takes a non-const pointer; the source is just read.
    // Both bars must have pictures of equal size, as the index is turned into a pixel offset with
    // a single width.
    const QImage* src = gdi::BitmapImage(const_cast<CBitmap*>(&m_images));
    QImage* dst = gdi::BitmapImage(&other.m_images);
    if (!src || !dst || from < 0 || to < 0 || m_size != other.m_size)
        return FALSE;
    // The whole picture must fit: index 2 at 16 px needs an image at least 48 px wide.
    if ((from + 1) * m_size.cx > src->width() || (to + 1) * m_size.cx > dst->width())
        return FALSE;
    QPainter p(dst);
    // Source mode replaces the pixels including their alpha; the default mode would let the old
    // picture show through transparent parts.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QPoint(to * m_size.cx, 0), *src, QRect(from * m_size.cx, 0, m_size.cx, m_size.cy));
    p.end();
    if (other.m_hWnd)
        other.Invalidate();
    return TRUE;
}

void CToolBar::OnHotButton(int index)
{
    // Index -1 gives id 0, which leaves both texts below empty and so clears the tooltip and the
    // prompt of the button just left.
    const UINT id = index >= 0 ? GetItemID(index) : 0;
    if (m_tooltips || (m_dwStyle & CBRS_TOOLTIPS)) {
        CString tip;
        if (id) {
            // "status text\ntooltip"; a text without its short form is its own tooltip.
            tip = LoadString(id);
            const int nl = tip.Find('\n');
            if (nl >= 0)
                tip = tip.Mid(nl + 1);
        }
        if (QWidget* w = WidgetOf(this))
            w->setToolTip(ToQString(tip));
    }
    if ((m_dwStyle & CBRS_FLYBY) && m_pDockSite && m_pDockSite->m_hWnd) {
        CString prompt;
        if (id)
            m_pDockSite->GetMessageString(id, prompt);
        m_pDockSite->SetMessageText(prompt);
    }
}

UINT CToolBar::GetButtonStyle(int index) const
{
    return index >= 0 && index < GetCount() ? m_buttons[index].style : 0;
}

void CToolBar::SetButtonStyle(int index, UINT style)
{
    if (index < 0 || index >= GetCount())
        return;
    // Replaces the whole style, state bits included: a caller that wants to keep TBBS_CHECKED or
    // TBBS_HIDDEN must pass it again.
    m_buttons[index].style = style;
    if (m_hWnd)
        Invalidate();
}

void CToolBar::GetButtonInfo(int index, UINT& id, UINT& style, int& image) const
{
    id = GetItemID(index);
    style = GetButtonStyle(index);
    // An index out of range yields id 0, style 0 and image -1, so the caller's variables are set
    // in any case.
    image = index >= 0 && index < GetCount() ? m_buttons[index].image : -1;
}

void CToolBar::SetButtonInfo(int index, UINT id, UINT style, int image)
{
    if (index < 0 || index >= GetCount())
        return;
    // For a separator, image sets its width, so 120 makes room for a 120 px control. This only
    // repaints; the bar's size follows at the next CalcFixedLayout.
    m_buttons[index] = Button{id, style, image};
    if (m_hWnd)
        Invalidate();
}

int CToolBar::HitTest(CPoint point) const
{
    for (int i = 0; i < GetCount(); ++i) {
        CRect r;
        GetItemRect(i, &r);
        // Items do not overlap, so the first hit decides, and a separator ends the search with -1.
        if (r.PtInRect(point))
            return (m_buttons[i].style & (TBBS_SEPARATOR | TBBS_HIDDEN)) ? -1 : i;
    }
    return -1;
}

void CToolBar::OnLButtonDown(UINT, CPoint p)
{
    // The gripper comes first; a press that starts a drag must not also press a button.
    if (BeginDrag(p))
        return;
    const int i = HitTest(p);
    if (i < 0 || (m_buttons[i].style & TBBS_DISABLED))
        return;
    m_pressed = i;
    m_buttons[i].style |= TBBS_PRESSED;
    // The capture brings the release here even outside the bar, so TBBS_PRESSED is taken off
    // again.
    SetCapture();
    Invalidate();
}

void CToolBar::OnLButtonUp(UINT flags, CPoint p)
{
    if (m_dragging) {
        EndDrag(p, flags);
        return;
    }
    const int i = m_pressed;
    if (i < 0)
        return;
    // Cleared before the capture is released and the command is sent, so a nested message finds no
    // button pressed.
    m_pressed = -1;
    if (GetCapture() == this)
        ReleaseCapture();
    // The list may have become shorter while the button was held down.
    if (i < GetCount()) {
        m_buttons[i].style &= ~TBBS_PRESSED;
        Invalidate();
        // Releasing anywhere but on the pressed button cancels the click.
        if (HitTest(p) == i) {
            // Both bits are compared, since a plain check box has only one of them. A group button
            // stays checked when clicked again; a check box toggles.
            if ((m_buttons[i].style & TBBS_CHECKGROUP) == TBBS_CHECKGROUP) {
                // The clicked one checked, the other buttons of its run of group buttons not.
                auto inGroup = [this](int k) {
                    return k >= 0 && k < GetCount() && (m_buttons[k].style & TBBS_CHECKGROUP) == TBBS_CHECKGROUP;
                };
                // The run ends at the first item that is not a group button. With group buttons at
                // 3 to 5, a click on 4 unchecks 3 and 5.
                for (int k = i - 1; inGroup(k); --k)
                    m_buttons[k].style &= ~TBBS_CHECKED;
                for (int k = i + 1; inGroup(k); ++k)
                    m_buttons[k].style &= ~TBBS_CHECKED;
                m_buttons[i].style |= TBBS_CHECKED;
            } else if (m_buttons[i].style & TBBS_CHECKBOX) {
                m_buttons[i].style ^= TBBS_CHECKED;
            }
            // The docking frame is preferred because a floating bar's parent is its small floating
            // frame.
            CWnd* target = m_pDockSite ? static_cast<CWnd*>(m_pDockSite) : GetParent();
            // Sent last, after the check state is updated: the handler sees the new state, and as
            // nothing of the bar is touched afterwards it may change the buttons or destroy the
            // bar.
            if (target)
                target->SendMessage(WM_COMMAND, m_buttons[i].id, 0);
        }
    }
}

void CToolBar::OnMouseMove(UINT, CPoint p)
{
    if (m_dragging) {
        TrackDrag(p);
        return;
    }
    const int i = HitTest(p);
    // OnHotButton runs only when the item changes, not for each move within a button.
    if (i != m_hover) {
        m_hover = i;
        OnHotButton(i);
    }
}

void CToolBar::RegisterHandlers(CHandlerTable& table)
{
    CWnd::RegisterHandlers(table);
    table.OnMouse(WM_LBUTTONDOWN, [this](UINT flags, CPoint p) { OnLButtonDown(flags, p); });
    table.OnMouse(WM_LBUTTONUP, [this](UINT flags, CPoint p) { OnLButtonUp(flags, p); });
    table.OnMouse(WM_MOUSEMOVE, [this](UINT flags, CPoint p) { OnMouseMove(flags, p); });
    table.OnMessage(WM_MOUSELEAVE, [this](WPARAM, LPARAM) {
        // No move arrives once the mouse is outside, so the leave message has to clear the hover
        // texts.
        if (m_hover != -1) {
            m_hover = -1;
            OnHotButton(-1);
        }
        return Default();
    });
    // The gripper and borders are this window's own drawing: a moved bar repaints them at once.
    table.OnMessage(WM_NCPAINT, [this](WPARAM, LPARAM) {
        if (QWidget* w = WidgetOf(this); w && w->isVisible())
            w->repaint();
        return LRESULT(0);
    });
    table.OnPaint([this] {
        QPainter* p = PaintPainterOf(this);
        QWidget* w = WidgetOf(this);
        CWndImpl* impl = ImplOf(m_hWnd);
        if (!p || !w || !impl)
            return;
        // Kept apart from the object: a parent handling a notification may destroy the bar, so
        // after each one that is followed by more work this handle is looked up before anything
        // else is used.
        const HWND self = m_hWnd;
        p->fillRect(w->rect(), gdi::ToQColor(GetSysColor(COLOR_BTNFACE)));
        DrawGripper(*p);
        std::unique_ptr<CDC> dc = gdi::CreatePainterDC(p, w, this);
        NMTBCUSTOMDRAW cd{};
        cd.nmcd.dwDrawStage = CDDS_PREPAINT;
        cd.nmcd.hdc = dc->m_hDC;
        cd.nmcd.rc = CRect(0, 0, w->width(), w->height());
        const LRESULT barFlags = impl->NotifyParent(&cd.nmcd.hdr, NM_CUSTOMDRAW);
        if (!ImplOf(self))
            return;
        const QImage* img = gdi::BitmapImage(&m_images);
        for (int i = 0; i < GetCount(); ++i) {
            // A copy, because the parent may change the button list during the notifications
            // below, which would leave a reference dangling.
            const Button b = m_buttons[i];
            CRect r;
            GetItemRect(i, &r);
            const QRect q(r.left, r.top, r.Width(), r.Height());
            if (b.style & TBBS_HIDDEN)
                continue;
            if (b.style & TBBS_SEPARATOR) {
                p->setPen(gdi::ToQColor(GetSysColor(COLOR_BTNSHADOW)));
                if (m_column)
                    p->drawLine(q.left() + 2, q.center().y(), q.right() - 2, q.center().y());
                else if (q.width() <= 8)
                    p->drawLine(q.center().x(), q.top() + 2, q.center().x(), q.bottom() - 2);
                continue;
            }
            cd.nmcd.dwItemSpec = b.id;
            cd.nmcd.rc = r;
            cd.nmcd.uItemState = ((b.style & TBBS_PRESSED) ? CDIS_SELECTED : 0) |
                                 ((b.style & TBBS_CHECKED) ? CDIS_CHECKED : 0) |
                                 ((b.style & TBBS_DISABLED) ? CDIS_DISABLED : 0);
            LRESULT itemFlags = CDRF_DODEFAULT;
            // Per-button notifications are sent only if the parent asked for them at the bar's
            // pre-paint; otherwise itemFlags stays at the default and no post-paint follows
            // either.
            if (barFlags & CDRF_NOTIFYITEMDRAW) {
                cd.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
                itemFlags = impl->NotifyParent(&cd.nmcd.hdr, NM_CUSTOMDRAW);
                if (!ImplOf(self))
                    return;
            }
            if (!(itemFlags & CDRF_SKIPDEFAULT)) {
                if (b.style & (TBBS_PRESSED | TBBS_CHECKED)) {
                    p->setPen(gdi::ToQColor(GetSysColor(COLOR_BTNSHADOW)));
                    // With a one-pixel pen, drawRect covers one pixel more than the given width
                    // and height, hence the reduction.
                    p->drawRect(q.adjusted(0, 0, -1, -1));
                }
                if (img && b.image >= 0) {
                    const int shift = (b.style & (TBBS_PRESSED | TBBS_CHECKED)) ? 1 : 0;
                    const QRect src(b.image * m_size.cx, 0, m_size.cx, m_size.cy);
                    p->setOpacity((b.style & TBBS_DISABLED) ? 0.4 : 1.0);
                    // The button is 7 px larger than its picture: 3 px lie before it and 4 after,
                    // and the shift of a pressed or checked button swaps the two.
                    p->drawImage(QPoint(r.left + 3 + shift, r.top + 3 + shift), *img, src);
                    // Later buttons and the parent's post-paint drawing use the same painter, so
                    // the fading must not outlast this picture.
                    p->setOpacity(1.0);
                }
            }
            if (itemFlags & CDRF_NOTIFYPOSTPAINT) {
                cd.nmcd.dwDrawStage = CDDS_ITEMPOSTPAINT;
                impl->NotifyParent(&cd.nmcd.hdr, NM_CUSTOMDRAW);
                if (!ImplOf(self))
                    return;
            }
        }
    });
}
