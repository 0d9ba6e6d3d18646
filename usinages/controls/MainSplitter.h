// The splitter between the side panel and the graphic view, with a lock: while locked, the
// bar does not move and the cursor stays the window's default one.
#pragma once

#include "ui/DocView.h"

class CMainSplitter : public CSplitterWnd {
public:
    bool locked = false;

protected:
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    BOOL OnSetCursor(CPoint point) override;
};
