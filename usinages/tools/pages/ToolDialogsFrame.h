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

class CWnd;

// What the tool database and machining definition dialogs share.
// A border drag: the width stays as given, the height no lower than minHeight.
void ToolDialog_Sizing(WPARAM edge, RECT* rect, int width, int minHeight);
// The system menu's minimise sets the height to minHeight, maximise puts the dialog at the
// top of the screen with the screen's height; true when handled.
bool ToolDialog_SysCommand(CWnd* dialog, WPARAM command, int minHeight);
// After a size change: "Annuler" 10 pixels from the left, OK 10 from the right, the extra
// button (0: none) 10 left of OK, all 8 above the bottom; the tab control keeps its left and
// top, its width the client's less twice its left, its height the client's less 45.
void ToolDialog_PlaceControls(CWnd* dialog, int cx, int cy, UINT tabsId, UINT extraButtonId);
// "Annuler": a changed tool database is read again, a changed document tool list is rebuilt
// from the operations' definitions; both change flags cleared.
void ToolLists_DiscardChanges();
