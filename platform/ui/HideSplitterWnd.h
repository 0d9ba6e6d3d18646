// A static splitter whose column can be hidden (its pane kept, out of the grid) and shown again
// at its former width.
#pragma once

#include "ui/DocView.h"

class CHideSplitterWnd : public CSplitterWnd {
public:
    // Only when no column is hidden and at least two show.
    void HideColumn(int column);
    // Nothing when no column is hidden.
    void ShowColumn();
    int GetHiddenColumn() const { return m_nHiddenCol; }
    int GetColumnCount() const { return m_cols; }

private:
    int m_nHiddenCol = -1;
    CWnd* m_pHiddenPane = nullptr;
    int m_nHiddenWidth = 0;
};
