/*
 * Hides one splitter column by closing the gap in the pane and width arrays, and later reopens the
 * gap at the same index.
 */
#include "ui/HideSplitterWnd.h"

void CHideSplitterWnd::HideColumn(int column)
{
    if (m_nHiddenCol != -1 || m_cols < 2 || column < 0 || column >= m_cols)
        return;
    m_nHiddenCol = column;
    CWnd* pane = m_panes[column];
    if (pane && pane->m_hWnd) {
        CRect r;
        pane->GetClientRect(&r);
        m_nHiddenWidth = r.Width();
        pane->ShowWindow(SW_HIDE);
    } else {
        // Without a window to measure, the column's ideal width is remembered.
        m_nHiddenWidth = m_ideal[column];
    }
    m_pHiddenPane = pane;
    // Hiding column 1 of A, B, C leaves A, C and a null last slot.
    for (int c = column; c + 1 < m_cols; ++c) {
        m_panes[c] = m_panes[c + 1];
        m_ideal[c] = m_ideal[c + 1];
    }
    --m_cols;
    m_panes[m_cols] = nullptr;
    RecalcLayout();
}

void CHideSplitterWnd::ShowColumn()
{
    if (m_nHiddenCol == -1)
        return;
    const int column = m_nHiddenCol;
    m_nHiddenCol = -1;
    ++m_cols;
    // Runs from the right so that no entry is overwritten before it has been moved.
    for (int c = m_cols - 1; c > column; --c) {
        m_panes[c] = m_panes[c - 1];
        m_ideal[c] = m_ideal[c - 1];
    }
    m_panes[column] = m_pHiddenPane;
    m_ideal[column] = m_nHiddenWidth;
    if (m_pHiddenPane && m_pHiddenPane->m_hWnd)
        m_pHiddenPane->ShowWindow(SW_SHOWNOACTIVATE);
    m_pHiddenPane = nullptr;
    RecalcLayout();
}
