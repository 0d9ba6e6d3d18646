// The drawing of the extended list: cell and row colours in the list view's own drawing, the
// owner-drawn mode, the empty list's text and the column that yields to the scroll bar.
#include "controls/ListCtrlEx.h"

#include "ui/PaintDC.h"
#include "ui/SysUi.h"

#include <algorithm>

// Returns the text unchanged if its width plus margin fits in room, else the longest beginning
// that still fits with "..." behind it. At 8 pixels a character, "Drawing" with room 50 and margin
// 4 needs 60, "Dra..." needs 52 and "Dr..." needs 44, so "Dr..." comes back.
CString ShortenText(CDC* dc, const CString& text, int room, int margin)
{
    // Without a device context nothing can be measured, so the full text goes back.
    if (text.IsEmpty() || !dc)
        return text;
    if (dc->GetTextExtent(text).cx + margin <= room)
        return text;
    CString rest = text;
    // One character goes at a time. If no beginning fits, rest ends up empty and the result is
    // "..." alone, even where that is wider than room.
    while (!rest.IsEmpty()) {
        rest = rest.Left(rest.GetLength() - 1);
        if (dc->GetTextExtent(rest + "...").cx + margin <= room)
            break;
    }
    return rest + "...";
}

CRect CListCtrlEx::CellRect(int row, int column) const
{
    CRect r;
    // For subitem 0 the list view's bounds mean the whole row, so column 0 starts from the label
    // rectangle instead.
    if (column == 0) {
        GetItemRect(row, &r, LVIR_LABEL);
        // With a second column present, the cell ends where column 1 begins rather than where the
        // label does.
        if (GetColumnCount() > 1) {
            CRect next;
            GetSubItemRect(row, 1, LVIR_BOUNDS, next);
            r.right = next.left;
        }
    } else {
        GetSubItemRect(row, column, LVIR_LABEL, r);
    }
    return r;
}

// The list view asks stage by stage, and the result of one stage decides whether the next is sent.
// Without the item and subitem requests below, the cell colours would never be asked for.
void CListCtrlEx::OnCustomDraw(NMHDR* hdr, LRESULT* result)
{
    auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(hdr);
    *result = CDRF_DODEFAULT;
    switch (cd->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
        *result = CDRF_NOTIFYITEMDRAW;
        return;
    case CDDS_ITEMPREPAINT:
        *result = CDRF_NOTIFYSUBITEMDRAW;
        return;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
        const int row = static_cast<int>(cd->nmcd.dwItemSpec), column = cd->iSubItem;
        // The selection is read from the control itself, not from the state in the notification.
        const bool selected = (GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED) != 0;
        if (alternateRows && !selected)
            cd->clrTextBk = (row % 2 == 0) ? evenRowColour : oddRowColour;
        // A selected cell gets its frame and tint in the post-paint stage, which arrives only if
        // it is requested here.
        if (selected && (GetStyle() & LVS_SHOWSELALWAYS))
            *result |= CDRF_NOTIFYPOSTPAINT;
        const CListCellInfo cell = GetCellColors(row, column);
        // A background of -1 means that the cell has no colour of its own.
        if (cell.background != static_cast<COLORREF>(-1)) {
            // A selected cell's colour is not set here but laid over the finished cell after
            // painting.
            if (selected) {
                *result |= CDRF_NOTIFYPOSTPAINT;
            } else {
                // The cell's text colour counts only together with a cell background, because this
                // test sits inside the background's.
                if (cell.textColour != static_cast<COLORREF>(-1))
                    cd->clrText = cell.textColour;
                // Set after the alternate row colours, so the cell's own background wins over
                // them.
                cd->clrTextBk = cell.background;
            }
        }
        return;
    }
    case CDDS_ITEMPOSTPAINT | CDDS_SUBITEM: {
        const int row = static_cast<int>(cd->nmcd.dwItemSpec), column = cd->iSubItem;
        if (!(GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED))
            return;
        CDC* dc = CDC::FromHandle(cd->nmcd.hdc);
        if (!dc)
            return;
        CRect label;
        GetItemRect(row, &label, LVIR_LABEL);
        CRect bounds;
        GetItemRect(row, &bounds, LVIR_BOUNDS);
        // The frame runs from the label to the row's right end at full row height, leaving out
        // what stands left of the label.
        CRect frame(label.left, bounds.top, bounds.right, bounds.bottom);
        if (GetExtendedStyle() & LVS_EX_GRIDLINES)
            frame.DeflateRect(GetSystemMetrics(SM_CXBORDER), GetSystemMetrics(SM_CYBORDER));
        // The null brush makes Rectangle draw the outline only; a filled one would cover the
        // finished text.
        CBrush* oldBrush = static_cast<CBrush*>(dc->SelectStockObject(NULL_BRUSH));
        dc->Rectangle(&frame);
        dc->SelectObject(oldBrush);
        const CRect cell = CellRect(row, column);
        // These fills come after the text has been drawn, so they must let it show through. The
        // cell's own colour goes on top of the blue.
        dc->FillTranslucentRect(&cell, RGB(0, 0, 200), 75);
        const CListCellInfo info = GetCellColors(row, column);
        if (info.background != static_cast<COLORREF>(-1))
            dc->FillTranslucentRect(&cell, info.background, 150);
        return;
    }
    default:
        return;
    }
}

// Paints a whole row in layers: background, images, column 0, the other columns and the focus
// rectangle. The order matters, since a later layer covers an earlier one.
void CListCtrlEx::DrawItem(LPDRAWITEMSTRUCT dis)
{
    CDC* dc = dis ? CDC::FromHandle(dis->hDC) : nullptr;
    if (!dc)
        return;
    const int row = static_cast<int>(dis->itemID);
    // Brackets the changes of text colour and background mode below. The early return stands
    // before it, so each save meets its RestoreDC at the end.
    const int saved = dc->SaveDC();
    const bool focusedList = CWnd::GetFocus() == this;
    const UINT state = GetItemState(row, LVIS_SELECTED | LVIS_FOCUSED | LVIS_DROPHILITED | LVIS_CUT | LVIS_STATEIMAGEMASK
                                             | LVIS_OVERLAYMASK);
    // A selected row is highlighted if the list has the focus or the style keeps the selection
    // visible. A drop target is highlighted in either case.
    const bool selected = ((state & LVIS_SELECTED) && (focusedList || (GetStyle() & LVS_SHOWSELALWAYS)))
                          || (state & LVIS_DROPHILITED);
    CRect label;
    GetItemRect(row, &label, LVIR_LABEL);
    CRect bounds(dis->rcItem);
    // Starting at the label keeps the highlight off the state image and the icon.
    CRect fill(label.left, bounds.top, bounds.right, bounds.bottom);
    // 1. The row's background.
    if (selected) {
        // The highlight may reach past the last column, at least to minHighlightRight.
        if (highlightExtension)
            fill.right = std::max<LONG>(fill.right, minHighlightRight);
        dc->FillSolidRect(&fill, GetSysColor(COLOR_HIGHLIGHT));
        dc->SetTextColor(GetSysColor(COLOR_HIGHLIGHTTEXT));
    } else {
        // Alternate row colours come first, then the text background, and the list's background
        // where the text background is CLR_NONE.
        const COLORREF bk = alternateRows ? (row % 2 == 0 ? evenRowColour : oddRowColour)
                                          : (textBackground == CLR_NONE ? background : textBackground);
        dc->FillSolidRect(&fill, bk);
        dc->SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
    }
    dc->SetBkMode(TRANSPARENT);
    // 2. State image and small icon.
    const int stateImage = static_cast<int>((state & LVIS_STATEIMAGEMASK) >> 12);
    if (CImageList* st = GetImageList(LVSIL_STATE); st && stateImage > 0)
        st->Draw(dc, stateImage, CPoint(bounds.left, bounds.top), ILD_TRANSPARENT);
    LVITEM lvi{};
    lvi.mask = LVIF_IMAGE;
    lvi.iItem = row;
    GetItem(&lvi);
    CRect icon;
    GetItemRect(row, &icon, LVIR_ICON);
    if (CImageList* small = GetImageList(LVSIL_SMALL); small && lvi.iImage >= 0) {
        // The overlay bits have the same position in the item state as in the image list's drawing
        // flags, so they are passed on unshifted.
        const UINT overlay = state & LVIS_OVERLAYMASK;
        if (selected)
            small->DrawEx(dc, lvi.iImage, icon.TopLeft(), CSize(16, 16), CLR_NONE, GetSysColor(COLOR_HIGHLIGHT),
                          ILD_BLEND50 | overlay);
        else if (state & LVIS_CUT)
            small->DrawEx(dc, lvi.iImage, icon.TopLeft(), CSize(16, 16), CLR_NONE, background, ILD_BLEND50 | overlay);
        else
            small->Draw(dc, lvi.iImage, icon.TopLeft(), ILD_TRANSPARENT | overlay);
    }
    // 3. Column 0.
    CRect text = label;
    text.left += 2 - stateImageWidth;
    text.right -= 2;
    CString t0 = GetItemText(row, 0);
    // Column 0 is shortened only on request, while the other columns always are.
    if (ellipsis)
        t0 = ShortenText(dc, t0, text.Width(), 4);
    dc->DrawText(t0, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    // 4. The other columns.
    const int columns = GetColumnCount();
    for (int c = 1; c < columns; ++c) {
        CRect cell;
        GetSubItemRect(row, c, LVIR_LABEL, cell);
        const CListCellInfo info = GetCellColors(row, c);
        if (info.background != static_cast<COLORREF>(-1)) {
            // On a selected row the colour is blended so that the highlight stays visible beneath
            // it.
            if (selected)
                dc->FillTranslucentRect(&cell, info.background, 150);
            else
                dc->FillSolidRect(&cell, info.background);
        }
        // The text is inset by 6 pixels on both sides, so a cell under 13 pixels has no room for
        // it. Its background is already painted by then.
        if (cell.Width() < 13)
            continue;
        LVCOLUMN col{};
        col.mask = LVCF_FMT;
        GetColumn(c, &col);
        const CString full = GetItemText(row, c);
        // The margin of 12 is the sum of the two insets of 6 used for drawing.
        const CString shown = ShortenText(dc, full, cell.Width(), 12);
        UINT align = DT_LEFT;
        // Only a text shown in full follows the column's alignment; a shortened one stays
        // left-aligned.
        if (shown == full) {
            if ((col.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT)
                align = DT_RIGHT;
            else if ((col.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER)
                align = DT_CENTER;
        }
        CRect tr = cell;
        tr.DeflateRect(6, 0);
        dc->DrawText(shown, &tr, align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    // 5. The focus rectangle.
    if ((state & LVIS_FOCUSED) && focusedList)
        dc->DrawFocusRect(&fill);
    dc->RestoreDC(saved);
}

void CListCtrlEx::OnPaint()
{
    // The yielding column gives the vertical scroll bar its width, once the rows overflow
    // and the columns would otherwise pass the client area.
    if (yieldingColumn >= 0 && yieldingColumn < GetColumnCount() && GetItemCount() > 0) {
        CRect client;
        GetClientRect(&client);
        CRect last;
        const bool overflow = GetItemRect(GetItemCount() - 1, &last, LVIR_BOUNDS) && last.bottom > client.bottom;
        int total = 0;
        for (int c = 0; c < GetColumnCount(); ++c)
            total += GetColumnWidth(c);
        // One paint takes off at most one scroll bar width. With columns of 317, a client width of
        // 300 and a bar of 17, the total becomes 300 and the next paint changes nothing.
        if (overflow && total > client.Width()) {
            const int w = GetColumnWidth(yieldingColumn);
            SetColumnWidth(yieldingColumn, std::max(0, w - GetSystemMetrics(SM_CXVSCROLL)));
        }
    }
    // The control paints after the column change, so it uses the new width, and before the empty
    // text, which would otherwise be painted over.
    Default();
    if (GetItemCount() != 0 || emptyText.IsEmpty())
        return;
    // Default has already handled the paint message, so the text needs a client context; a second
    // paint context would find nothing left to update.
    CClientDC dc(this);
    CRect r;
    GetClientRect(&r);
    CRect head;
    // The text area starts below the header. The call fails for a header without columns, and then
    // the full client area is used.
    if (header.m_hWnd && header.GetItemRect(0, &head))
        r.top = head.bottom;
    dc.FillSolidRect(&r, GetSysColor(COLOR_WINDOW));
    r.top += 10;
    CGdiObject* old = dc.SelectStockObject(ANSI_VAR_FONT);
    dc.SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
    dc.SetBkMode(TRANSPARENT);
    dc.DrawText(emptyText, &r, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
    if (old)
        dc.SelectObject(old);
}
