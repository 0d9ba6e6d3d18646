/*
 * Keeps the list's sort keys in priority order and mirrors them as arrow images in the header
 * items. A click goes through ToggleSortColumn, which rewrites the key array and then the affected
 * arrows. The same image numbering, 0 and 1 for the first key and 2 and 3 for later ones, links
 * the key array to the strip built by LoadSortArrowImages.
 */
#include "controls/ListCtrlExHeader.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CListCtrlExHeader, CHeaderCtrl)

CListCtrlExHeader::CListCtrlExHeader()
{
    std::fill(std::begin(sortKeys), std::end(sortKeys), kNoKey);
    std::fill(std::begin(filterChoice), std::end(filterChoice), BYTE(2));
}

int CListCtrlExHeader::ArrowImage(int column) const
{
    HDITEM hdi{};
    hdi.mask = HDI_FORMAT | HDI_IMAGE;
    // The format flag decides, because ShowArrow removes an arrow by clearing the flags and leaves
    // the old image index in the item.
    if (!m_hWnd || !GetItem(column, &hdi) || !(hdi.fmt & HDF_IMAGE))
        return -1;
    return hdi.iImage;
}

void CListCtrlExHeader::ShowArrow(int column, int image)
{
    HDITEM hdi{};
    hdi.mask = HDI_FORMAT;
    // The present format is read first, so that the text and alignment flags survive the change.
    if (!GetItem(column, &hdi))
        return;
    if (image < 0) {
        hdi.fmt &= ~(HDF_IMAGE | HDF_BITMAP_ON_RIGHT);
    } else {
        hdi.mask |= HDI_IMAGE;
        hdi.fmt |= HDF_IMAGE | HDF_BITMAP_ON_RIGHT;
        hdi.iImage = image;
    }
    SetItem(column, &hdi);
}

void CListCtrlExHeader::ShowAllArrows()
{
    // The first kNoKey ends the list. Keys {3, -1} give column 2 image 0 and column 0 image 3.
    for (int i = 0; i < kMaxColumns && sortKeys[i] != kNoKey; ++i) {
        const int key = sortKeys[i];
        const int column = std::abs(key) - 1;
        const int image = (i == 0 ? 0 : 2) + (key < 0 ? 1 : 0);
        ShowArrow(column, image);
    }
}

void CListCtrlExHeader::SetSortImages(CImageList* images)
{
    if (!m_hWnd)
        return;
    if (images)
        SetImageList(images);
    else if (!GetImageList())
        return;
    SetBitmapMargin(5);
    ShowAllArrows();
}

void CListCtrlExHeader::ToggleSortColumn(int column)
{
    if (column < 0 || column >= kMaxColumns)
        return;
    const signed char k = static_cast<signed char>(column + 1);
    // 1. The key's position: up to the first free one, the last one in any case.
    int i = 0;
    // Stops at the column's own key or at the first free place, so a column is not entered twice.
    // With no match the last place is used and its key replaced.
    for (; i < kMaxColumns - 1; ++i)
        if (sortKeys[i] == k || sortKeys[i] == -k || sortKeys[i] == kNoKey)
            break;
    const bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    // After a plain click on column 2 with the keys {-1, 3}, 3 is kept and moved to the front,
    // then turned to -3, and image 1 is shown.
    if (!ctrl) {
        // 2. A plain click keeps only this column's key, if it had one.
        const signed char kept = (sortKeys[i] == k || sortKeys[i] == -k) ? sortKeys[i] : kNoKey;
        const int count = GetItemCount();
        for (int c = 0; c < count; ++c)
            ShowArrow(c, -1);
        std::fill(std::begin(sortKeys), std::end(sortKeys), kNoKey);
        sortKeys[0] = kept;
        i = 0;
    }
    // 4. The key changes its direction, or comes in ascending.
    if (sortKeys[i] == k || sortKeys[i] == -k)
        sortKeys[i] = static_cast<signed char>(-sortKeys[i]);
    else
        sortKeys[i] = k;
    // 5. The arrow.
    ShowArrow(column, (i == 0 ? 0 : 2) + (sortKeys[i] < 0 ? 1 : 0));
}

void CListCtrlExHeader::SetFilterBar(int on)
{
    // Recorded even without a window; the style is changed only when one exists.
    filterBar = on ? 1 : 0;
    if (!m_hWnd)
        return;
    if (filterBar) {
        ModifyStyle(0, HDS_FILTERBAR);
        SetFilterChangeTimeout(1000);
    } else {
        ModifyStyle(HDS_FILTERBAR, 0);
    }
}

BOOL LoadSortArrowImages(CImageList& images)
{
    if (!images.Create(16, 16, ILC_COLOR32 | ILC_MASK, 4, 0))
        return FALSE;
    CDC mem;
    mem.CreateCompatibleDC(nullptr);
    CBitmap bm;
    bm.CreateCompatibleBitmap(&mem, 64, 16);
    CBitmap* old = mem.SelectObject(&bm);
    const COLORREF key = RGB(255, 0, 255);
    mem.FillSolidRect(0, 0, 64, 16, key);
    for (int image = 0; image < 4; ++image) {
        const COLORREF c = image < 2 ? RGB(64, 64, 64) : RGB(160, 160, 160);
        const bool down = image % 2 == 1;
        const int x0 = image * 16 + 4;
        for (int row = 0; row < 5; ++row) {
            // An up arrow's rows are 1, 3, 5, 7 and 9 pixels wide and a down arrow's the reverse,
            // centred in 9 pixels.
            const int w = down ? 9 - 2 * row : 1 + 2 * row;
            mem.FillSolidRect(x0 + (9 - w) / 2, 5 + row, w, 1, c);
        }
    }
    // The bitmap must leave the device context before the image list can take it.
    mem.SelectObject(old);
    return images.Add(&bm, key) >= 0;
}
