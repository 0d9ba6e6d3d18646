// The header of the extended list: the list's sort keys shown as arrows, and the filter bar.
#pragma once

#include "ui/ListCtrl.h"

class CListCtrlExHeader : public CHeaderCtrl
{
    DECLARE_DYNAMIC(CListCtrlExHeader)
public:
    static constexpr int kMaxColumns = 20;
    static constexpr signed char kNoKey = -20;

    CListCtrlExHeader();

    int filterBar = 0;
    // Sort keys in priority order: +(column + 1) ascending, -(column + 1) descending; -20
    // ends the list.
    signed char sortKeys[kMaxColumns];
    // 0: the column's filter drop-down lists the column's distinct texts; any other value: it
    // offers only the empty entry and "x?*".
    BYTE filterChoice[kMaxColumns];

    // Installs the image list of the four arrows (primary ascending, primary descending,
    // secondary ascending, secondary descending); none keeps the header's list, and does
    // nothing when it has none. Sets the bitmap margin to 5 and shows the current keys.
    void SetSortImages(CImageList* images);
    // A header click on the column (Ctrl held: an added key).
    void ToggleSortColumn(int column);
    void SetFilterBar(int on);
    // The arrow image a column shows, -1 for none.
    int ArrowImage(int column) const;

private:
    void ShowArrow(int column, int image);
    void ShowAllArrows();
};

// Draws the four sort arrows (16 x 16: dark for the primary key, light for the others).
BOOL LoadSortArrowImages(CImageList& images);
