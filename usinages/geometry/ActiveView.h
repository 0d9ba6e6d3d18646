// The active graphic view as picked records and pick modes reach it from below: drawing one
// element or one operation at once, outside the view's repaint, and showing the result
// immediately. The main frame's view installs the one instance; without one nothing is drawn.
#pragma once

#include "base/wintypes.h"

class CGraphicElem;
class COneUsinage;

class CActiveView {
public:
    virtual ~CActiveView();
    // Element draw types: 0 selected, 1 plain, 2 flash, 3 selection pen in XOR, 254 (or -2)
    // the element's normal look, 255 erase. The placing operation's work plane places it.
    virtual void DrawElem(CGraphicElem* e, int drawType, COneUsinage* placing) = 0;
    // Operation draw types: 1 normal, 2 selected, 3 erase, 5 selection pen in XOR, 6 plain,
    // 7 flash.
    virtual void DrawUsinage(COneUsinage* op, int drawType) = 0;
    // Paints the view's pending invalid region at once.
    virtual void UpdateNow() = 0;
};

CActiveView* GetActiveView();
void SetActiveView(CActiveView* view);

// The pause of a flash (300 ms), with the view shown at once before it. Tests shorten it.
void Flash_Pause();
void Flash_SetPauseMs(DWORD ms);
// A pause of its own length between two drawings of a flash; none while the tests have
// shortened the flashes to 0.
void Flash_PauseFor(DWORD ms);

// The view cursor that the graphic view shows on each mouse move: a cursor resource id of the
// application, 0 for its default cursor.
enum { VIEW_CURSOR_DEFAULT = 0 };
int GetViewCursor();
void SetViewCursor(int cursor);
