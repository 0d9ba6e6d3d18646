// What the tool database and machining definition dialogs ask of the main frame: the
// rectangle each had when it last closed and the screen height of the active view. The main
// frame installs its own; without one, a built-in one keeps the rectangles for the run and
// answers the screen's height.
#pragma once

#include "base/wintypes.h"

class CToolDialogsFrame {
public:
    virtual ~CToolDialogsFrame();
    // The remembered normal rectangle of a dialog (by template id); false when none.
    virtual bool GetDialogRect(UINT dialogId, RECT& rect) const = 0;
    virtual void SetDialogRect(UINT dialogId, const RECT& rect) = 0;
    // The vertical resolution of the active view's device context.
    virtual int GetScreenHeight() const = 0;
};

CToolDialogsFrame& GetToolDialogsFrame();
// None: the built-in one again.
void SetToolDialogsFrame(CToolDialogsFrame* frame);
