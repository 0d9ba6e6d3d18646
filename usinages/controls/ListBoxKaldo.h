// The transfer log: an owner-drawn list box whose rows are coloured by their kind (item data)
// on a background of the owner's choice, 1 yellow, 2 the grey-text colour, others green.
#pragma once

#include "ui/Controls.h"

class CDC;

class CListBox_KALDO : public CListBox
{
public:
    CListBox_KALDO();

    // The background behind the rows and the text.
    void SetBackgroundColour(COLORREF colour, BOOL second = FALSE);
    COLORREF BackgroundColour() const { return m_textBackground; }
    // The text colour of a row kind.
    static COLORREF KindColour(DWORD_PTR kind);

    // A text too wide for its room ends with "...".
    BOOL m_bFitText = FALSE;
    int m_nLeftIndent = 0;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void DrawItem(LPDRAWITEMSTRUCT dis) override;
    void MeasureItem(LPMEASUREITEMSTRUCT mis) override;
    void RegisterHandlers(CHandlerTable& table) override;

private:
    COLORREF m_itemFill;
    COLORREF m_textBackground;
};

// The text whole when it fits in width (with the margin), else the most leading characters
// that fit followed by "..." (at least the first character).
CString FitTextWithEllipsis(CDC& dc, const CString& text, int width, int margin);
