// A grid of text cells: rows and columns, fixed header rows and columns, grid lines,
// editable cells, a background colour for the normal cells, column widths. The cells
// live in the object, so a grid holds its texts whether or not its window exists; the
// window shows them and the user's edits go back into the object.
#pragma once

#include "ui/Wnd.h"

#include <vector>

// Grid lines.
enum : int { GVL_NONE = 0, GVL_HORZ = 1, GVL_VERT = 2, GVL_BOTH = 3 };
// Scroll bars (CGridCtrl::EnableScrollBars, ShowScrollBar).
#ifndef SB_HORZ
enum : int { SB_HORZ = 0, SB_VERT = 1, SB_BOTH = 3 };
#endif

struct CGridCtrlImpl;

class CGridCtrl : public CWnd
{
public:
    CGridCtrl(int rows = 0, int columns = 0, int fixedRows = 0, int fixedColumns = 0);
    ~CGridCtrl() override;
    CGridCtrl(const CGridCtrl& other);
    CGridCtrl& operator=(const CGridCtrl& other);

    // A child window over the rectangle.
    BOOL Create(const RECT& rect, CWnd* parent, UINT id, DWORD style = WS_CHILD | WS_BORDER | WS_TABSTOP | WS_VISIBLE);
    using CWnd::Create;

    // Counts. Growing adds empty cells; shrinking drops the last rows or columns.
    BOOL SetRowCount(int rows);
    BOOL SetColumnCount(int columns);
    int GetRowCount() const { return static_cast<int>(m_cells.size()); }
    int GetColumnCount() const { return m_columns; }
    BOOL SetFixedRowCount(int rows);
    BOOL SetFixedColumnCount(int columns);
    int GetFixedRowCount() const { return m_fixedRows; }
    int GetFixedColumnCount() const { return m_fixedColumns; }

    // Cells; FALSE (or an empty text) outside the grid.
    BOOL SetItemText(int row, int column, LPCTSTR text);
    CString GetItemText(int row, int column) const;

    // Widths in pixels; ExpandColumnsToFit widens the columns (the fixed ones too when
    // asked) to fill the client width.
    BOOL SetColumnWidth(int column, int width);
    int GetColumnWidth(int column) const;
    void ExpandColumnsToFit(BOOL expandFixed = TRUE);

    void SetGridLines(int lines);
    int GetGridLines() const { return m_gridLines; }
    void SetEditable(BOOL editable = TRUE);
    BOOL IsEditable() const { return m_editable; }
    // Background of the normal (not fixed) cells.
    void SetTextBkColor(COLORREF color);
    COLORREF GetTextBkColor() const { return m_bkColor; }
    // Scroll bars shown when needed (TRUE) or never (FALSE).
    void EnableScrollBars(int bar, BOOL enable = TRUE);
    void ShowScrollBar(int bar, BOOL show = TRUE) { EnableScrollBars(bar, show); }
    BOOL IsScrollBarEnabled(int bar) const;
    // Width of the area the cells are drawn in; 0 without a window.
    int GetClientWidth() const;
    // Shows the cells again.
    void Refresh();

    // The toolkit side calls this when the user has edited a cell.
    void OnCellEdited(int row, int column, const CString& text);
    void RegisterHandlers(CHandlerTable& table) override;

private:
    friend struct CGridCtrlImpl;
    void Sync();

    std::vector<std::vector<CString>> m_cells;
    std::vector<int> m_widths;
    int m_columns = 0;
    int m_fixedRows = 0;
    int m_fixedColumns = 0;
    int m_gridLines = GVL_BOTH;
    BOOL m_editable = TRUE;
    COLORREF m_bkColor = RGB(255, 255, 255);
    BOOL m_horzBar = TRUE;
    BOOL m_vertBar = TRUE;
};
