// The pop-up the colour picker opens below itself: an optional top button (automatic), the 40
// colours of the palette in 8 columns and an optional bottom button that opens the colour
// dialog. It holds the mouse capture while open, reports its hot colour to the picker
// (CPN_SELCHANGE) and ends with CPN_SELENDOK or CPN_SELENDCANCEL; it destroys its window and
// deletes itself when it ends.
#pragma once

#include "ui/ToolTip.h"

#include <vector>

class CColourPalettePopup : public CWnd
{
public:
    // Element numbers: a palette index from 0, or these.
    enum : int { kNone = -1, kCustomButton = -2, kDefaultButton = -3 };

    CColourPalettePopup();
    ~CColourPalettePopup() override;

    // Creates the shown pop-up with its top-left corner at the point (screen coordinates,
    // the picker's bottom-left corner), owned by the picker; empty texts leave the buttons
    // out. The pop-up then deletes itself when it ends.
    BOOL Create(CPoint position, COLORREF colour, CWnd* picker, LPCTSTR defaultText, LPCTSTR customText);

    int HotElement() const { return m_hot; }
    int InitialElement() const { return m_chosen; }
    COLORREF CurrentColour() const { return m_current; }
    // Element rectangles (client coordinates); empty for a missing element.
    CRect ElementRect(int element) const;
    int Margin() const { return m_margin; }
    const CToolTipCtrl& ToolTip() const { return m_toolTip; }

    void RegisterHandlers(CHandlerTable& table) override;
    void PostNcDestroy() override;

protected:
    void Layout(CPoint position);
    int ElementAt(CPoint client) const;
    void SetHot(int element);
    COLORREF ElementColour(int element) const;
    void Move(UINT key);
    void End(bool accept);
    void Paint(CDC& dc);
    void PaintElement(CDC& dc, int element);

    int m_columns = 8;
    int m_rows = 0;
    int m_count = 0;
    int m_swatch = 18;
    int m_margin = 2;
    int m_hot = kNone;
    int m_chosen = kNone;
    CWnd* m_picker = nullptr;
    COLORREF m_initial = 0;
    COLORREF m_current = 0;
    bool m_dialogOpen = false;
    bool m_ended = false;
    CRect m_windowRect;
    CRect m_defaultRect;
    CRect m_customRect;
    CRect m_swatchArea;
    CFont m_font;
    CToolTipCtrl m_toolTip;
    CString m_defaultText;
    CString m_customText;
    COLORREF m_menuColour = 0;
    COLORREF m_highlight = 0;
    COLORREF m_hotColour = 0;
    COLORREF m_highlightText = 0;
    COLORREF m_menuText = 0;
    COLORREF m_cellBackground = 0;
    BOOL m_flatMenus = FALSE;
};
