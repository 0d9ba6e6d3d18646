/*
 * Draws a combo box whose items are pictures with optional captions. Inserting an item stores the
 * bitmap's pointer as item data and widens the common cell size, which measuring and drawing then
 * use. DrawItem prepares colours and background from the item's state and leaves picture and
 * caption to DrawContent.
 */
#include "controls/BitmapPickerCombo.h"

#include "ui/DC.h"

int CBitmapPickerCombo::AddBitmap(const CBitmap* bitmap, LPCTSTR caption)
{
    return InsertBitmap(GetCount(), bitmap, caption);
}

int CBitmapPickerCombo::InsertBitmap(int index, const CBitmap* bitmap, LPCTSTR caption)
{
    const int n = InsertString(index, caption ? caption : "");
    if (n < 0)
        return n;
    // The pointer itself is stored, so the bitmap must outlive the item.
    SetItemData(n, reinterpret_cast<DWORD_PTR>(bitmap));
    if (bitmap) {
        BITMAP bm{};
        if (const_cast<CBitmap*>(bitmap)->GetBitmap(&bm)) {
            // The maxima grow and are not reduced here, so one large picture sets the cell for the
            // items after it.
            maxWidth = std::max(maxWidth, static_cast<int>(bm.bmWidth));
            maxHeight = std::max(maxHeight, static_cast<int>(bm.bmHeight));
        }
    }
    // Index -1 is the selection field. The items already present are set again too, since the
    // maximum may just have grown: a tallest bitmap of 16 gives rows of 22.
    for (int i = -1; i < GetCount(); ++i)
        SetItemHeight(i, static_cast<UINT>(maxHeight + 6));
    return n;
}

void CBitmapPickerCombo::MeasureItem(LPMEASUREITEMSTRUCT mis)
{
    if (!mis)
        return;
    mis->itemWidth = static_cast<UINT>(maxWidth + 2);
    mis->itemHeight = static_cast<UINT>(maxHeight + 2);
}

void CBitmapPickerCombo::DrawItem(LPDRAWITEMSTRUCT dis)
{
    CDC* dc = dis ? CDC::FromHandle(dis->hDC) : nullptr;
    if (!dc)
        return;
    CRect r(dis->rcItem);
    if (!IsWindowEnabled()) {
        CBrush brush(RGB(192, 192, 192));
        CPen pen(PS_SOLID, 1, RGB(192, 192, 192));
        CBrush* ob = dc->SelectObject(&brush);
        CPen* op = dc->SelectObject(&pen);
        DrawContent(*dc, *dis, true);
        // The old objects go back before the local brush and pen are destroyed, as GDI objects
        // must not be deleted while selected.
        dc->SelectObject(ob);
        dc->SelectObject(op);
        return;
    }
    // A change of focus alone skips the repaint and goes straight to the focus rectangle.
    const bool full = (dis->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) != 0;
    if (full) {
        const bool selected = (dis->itemState & ODS_SELECTED) != 0;
        const COLORREF back = GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
        CBrush brush(back);
        CPen pen(PS_SOLID, 1, back);
        CBrush* ob = dc->SelectObject(&brush);
        CPen* op = dc->SelectObject(&pen);
        dc->Rectangle(&r);
        dc->SetBkColor(back);
        dc->SetTextColor(GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        DrawContent(*dc, *dis, false);
        dc->SelectObject(ob);
        dc->SelectObject(op);
    }
    // DrawFocusRect works by XOR, so drawing it a second time at the same place removes it.
    if (dis->itemAction & ODA_FOCUS)
        dc->DrawFocusRect(&r);
}

void CBitmapPickerCombo::DrawContent(CDC& dc, const DRAWITEMSTRUCT& dis, bool disabled)
{
    auto* bitmap = reinterpret_cast<CBitmap*>(dis.itemData);
    // CB_ERR is what a combo box reports for item data it cannot give, so it must not be used as a
    // pointer.
    if (!bitmap || dis.itemData == static_cast<ULONG_PTR>(static_cast<LONG_PTR>(CB_ERR)))
        return;
    CString caption;
    // The id is -1 when there is no item to draw.
    if (static_cast<int>(dis.itemID) >= 0)
        GetLBText(static_cast<int>(dis.itemID), caption);
    const CRect r(dis.rcItem);
    BITMAP bm{};
    bitmap->GetBitmap(&bm);
    const int middle = r.top + r.Height() / 2;
    CPoint at;
    // Without a caption the picture is centred. With one it starts 2 pixels from the left and the
    // text at maxWidth + 4, so captions line up whatever their picture's width.
    if (caption.IsEmpty())
        at = CPoint(r.left + r.Width() / 2 - bm.bmWidth / 2, middle - bm.bmHeight / 2);
    else
        at = CPoint(r.left + 2, middle - maxHeight / 2);
    if (!disabled) {
        CDC mem;
        mem.CreateCompatibleDC(&dc);
        CBitmap* old = mem.SelectObject(bitmap);
        dc.BitBlt(at.x, at.y, bm.bmWidth, bm.bmHeight, &mem, 0, 0, SRCCOPY);
        // Frees the caller's bitmap from the memory DC, as a bitmap can be selected into one DC at
        // a time.
        mem.SelectObject(old);
    }
    if (!caption.IsEmpty()) {
        CRect text = r;
        text.left += maxWidth + 4;
        dc.DrawText(caption, &text, DT_SINGLELINE | DT_VCENTER);
    }
}
