// The property grid's short-lived editors: the in-place edit, the spin of numeric items, the
// popup list of choices and booleans and the popup month calendar of dates.
#pragma once

#include "controls/PropertyGrid.h"
#include "ui/DateTimeCtrls.h"

#include <vector>

class CPropertyGridEdit : public CEdit
{
public:
    CString m_initialText;
    CRect m_requestedRect;
    bool m_arrowsLeave = false;
    COLORREF m_background = RGB(255, 255, 255);
    COLORREF m_text = 0;
    CBrush m_brush;
    bool m_typing = false;

    void RegisterHandlers(CHandlerTable& table) override;
    // The end of the edit: GM_EDITDONE with the text, then the edit closes.
    void EndEdit();
};

class CPropertyGridSpin : public CSpinButtonCtrl
{
public:
    CPropertyGridSpin();
    double m_min = 0;
    double m_max = 100;
    double m_step = 1;
    int m_positions = 100;
    int m_precision = -1;
    CString m_format;
    bool m_trimZeros = true;
    char m_decimalPoint = '.';

    void SetRangeAndStep(double minimum, double maximum, double step);
    void SetPosition(double value);
    double GetBuddyValue() const;
    CString FormatValue(double value) const;
    // The arrows' step: the buddy's new value (also when the grid hears it).
    void OnDeltaPos(const NMUPDOWN* nm);
    void PreSubclassWindow() override;
};

class CPropertyGridCombo : public CWnd
{
public:
    std::vector<CString> m_entries;
    CFont* m_font = nullptr;
    int m_selected = -1;
    bool m_tracking = false;
    int m_rowHeight = 16;
    COLORREF m_background;
    COLORREF m_textColour;
    COLORREF m_highlight;
    COLORREF m_highlightText;

    CPropertyGridCombo();
    // The shown popup at the screen rectangle, owned by the grid.
    BOOL Open(CPropertyGrid* grid, const CRect& screenRect);
    void RegisterHandlers(CHandlerTable& table) override;

private:
    void Pick();
    void Paint(CDC& dc);
    CWnd* m_grid = nullptr;
};

class CPropertyGridMonthCalCtrl : public CMonthCalCtrl
{
public:
    BOOL Open(CPropertyGrid* grid, const CRect& screenRect, const COleDateTime& date);
    void RegisterHandlers(CHandlerTable& table) override;

private:
    CWnd* m_grid = nullptr;
};

// The pictures of the grid (the pick button's icon 243), registered when missing.
void RegisterPropertyGridResources();
