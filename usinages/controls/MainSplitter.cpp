/*
 * Passes mouse input on to the base splitter unless locked is set; then presses are dropped and
 * moves only reset the cursor through OnSetCursor.
 */
#include "controls/MainSplitter.h"

void CMainSplitter::OnLButtonDown(UINT flags, CPoint point)
{
    if (locked)
        return;
    CSplitterWnd::OnLButtonDown(flags, point);
}

void CMainSplitter::OnMouseMove(UINT flags, CPoint point)
{
    if (locked) {
        OnSetCursor(point);
        return;
    }
    CSplitterWnd::OnMouseMove(flags, point);
}

BOOL CMainSplitter::OnSetCursor(CPoint point)
{
    if (locked) {
        SetWndCursor(0);
        return FALSE;
    }
    return CSplitterWnd::OnSetCursor(point);
}
