/*
 * Holds the installed view, not owned, and the flash pause; both pauses update the view before
 * sleeping, so the drawing is visible during the wait.
 */
#include "geometry/ActiveView.h"

#include "base/timeutil.h"

namespace {

CActiveView* g_View = nullptr;
DWORD g_FlashMs = 300;

} // namespace

CActiveView::~CActiveView()
{
    if (g_View == this)
        g_View = nullptr;
}

CActiveView* GetActiveView() { return g_View; }
void SetActiveView(CActiveView* view) { g_View = view; }

void Flash_Pause()
{
    if (g_View)
        g_View->UpdateNow();
    Sleep(g_FlashMs);
}

void Flash_SetPauseMs(DWORD ms) { g_FlashMs = ms; }

void Flash_PauseFor(DWORD ms)
{
    if (g_View)
        g_View->UpdateNow();
    // g_FlashMs is only a switch here: at 50, a call with 200 still sleeps 200.
    if (g_FlashMs)
        Sleep(ms);
}

namespace {
int g_ViewCursor = VIEW_CURSOR_DEFAULT;
} // namespace

int GetViewCursor() { return g_ViewCursor; }
void SetViewCursor(int cursor) { g_ViewCursor = cursor; }
