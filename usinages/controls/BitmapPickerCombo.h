// A combo box of pictures, each with an optional caption. The caller keeps the bitmaps.
#pragma once

#include "ui/Controls.h"
#include "ui/GdiObjects.h"

class CBitmapPickerCombo : public CComboBox
{
public:
    int maxWidth = 0;    // the widest bitmap added so far
    int maxHeight = 0;   // the tallest

    int AddBitmap(const CBitmap* bitmap, LPCTSTR caption = nullptr);
    // The new item's index, or the combo's error code (nothing else changes then).
    int InsertBitmap(int index, const CBitmap* bitmap, LPCTSTR caption = nullptr);

    void DrawItem(LPDRAWITEMSTRUCT dis) override;
    void MeasureItem(LPMEASUREITEMSTRUCT mis) override;

private:
    void DrawContent(CDC& dc, const DRAWITEMSTRUCT& dis, bool disabled);
};
