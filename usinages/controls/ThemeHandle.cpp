/*
 * Calls the theme functions through pointers that Bind looks up on first use and keeps for the
 * whole process. Every call goes through Bind, which answers either the library's function or a
 * fallback of the same signature, so callers need no null check on the pointer. Each CThemeHandle
 * owns at most one theme handle and closes it on reopening and on destruction.
 */
#include "controls/ThemeHandle.h"

#include "base/dynlib.h"

namespace {

typedef HTHEME (*OpenThemeDataFn)(HWND, const char*);
typedef HRESULT (*CloseThemeDataFn)(HTHEME);
typedef HRESULT (*DrawThemeBackgroundFn)(HTHEME, HDC, int, int, const RECT*, const RECT*);
typedef HRESULT (*GetThemeBackgroundContentRectFn)(HTHEME, HDC, int, int, const RECT*, RECT*);
typedef BOOL (*IsAppThemedFn)();

HTHEME FallbackOpen(HWND, const char*) { return nullptr; }
HRESULT FallbackClose(HTHEME) { return E_FAIL; }
HRESULT FallbackDraw(HTHEME, HDC, int, int, const RECT*, const RECT*) { return E_FAIL; }
HRESULT FallbackContent(HTHEME, HDC, int, int, const RECT*, RECT*) { return E_FAIL; }
BOOL FallbackThemed() { return FALSE; }

// The module's process-wide state: the load is tried once, the library never freed.
bool g_loadAttempted = false;
HMODULE g_library = nullptr;
OpenThemeDataFn g_open = nullptr;
CloseThemeDataFn g_close = nullptr;
DrawThemeBackgroundFn g_draw = nullptr;
GetThemeBackgroundContentRectFn g_content = nullptr;
IsAppThemedFn g_themed = nullptr;

template <class Fn>
Fn Bind(Fn& slot, const char* name, Fn fallback)
{
    // A stored fallback counts as bound too, so a missing function is looked up only once until
    // ResetBindings clears the slot.
    if (slot)
        return slot;
    if (!g_library && !g_loadAttempted) {
        g_loadAttempted = true;
        g_library = LoadLibrary("UxTheme.dll");
    }
    FARPROC p = g_library ? GetProcAddress(g_library, name) : nullptr;
    // The choice is made per function: a library that lacks one export still serves the others.
    slot = p ? reinterpret_cast<Fn>(p) : fallback;
    return slot;
}

} // namespace

CThemeHandle::~CThemeHandle()
{
    Close();
}

bool CThemeHandle::Open(HWND hwnd, LPCTSTR classList)
{
    // The old handle goes first, because the assignment below would lose it; after a failed open
    // the object is simply closed.
    Close();
    m_hTheme = Bind(g_open, "OpenThemeData", &FallbackOpen)(hwnd, classList);
    return m_hTheme != nullptr;
}

void CThemeHandle::Close()
{
    if (!m_hTheme)
        return;
    Bind(g_close, "CloseThemeData", &FallbackClose)(m_hTheme);
    m_hTheme = nullptr;
}

HRESULT CThemeHandle::DrawBackground(HDC dc, int partId, int stateId, const RECT* rect, const RECT* clip)
{
    return Bind(g_draw, "DrawThemeBackground", &FallbackDraw)(m_hTheme, dc, partId, stateId, rect, clip);
}

HRESULT CThemeHandle::GetBackgroundContentRect(HDC dc, int partId, int stateId, const RECT* bounding, RECT* content)
{
    return Bind(g_content, "GetThemeBackgroundContentRect", &FallbackContent)(m_hTheme, dc, partId, stateId, bounding,
                                                                               content);
}

bool CThemeHandle::IsAppThemed()
{
    return Bind(g_themed, "IsAppThemed", &FallbackThemed)() != FALSE;
}

void CThemeHandle::ResetBindings()
{
    // The flag must be cleared along with the pointers, or Bind would not try the load again and
    // would settle on the fallbacks.
    g_loadAttempted = false;
    g_library = nullptr;
    g_open = nullptr;
    g_close = nullptr;
    g_draw = nullptr;
    g_content = nullptr;
    g_themed = nullptr;
}
