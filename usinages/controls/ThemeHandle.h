// Access to the visual-styles library ("UxTheme.dll"), bound by name on first use. Where the
// library or one of its functions is missing, a fallback answers (no theme, E_FAIL, not
// themed) and the callers draw in the classic way.
#pragma once

#include "base/hresult.h"
#include "ui/DC.h"
#include "ui/winmsg.h"

typedef void* HTHEME;

class CThemeHandle
{
public:
    CThemeHandle() = default;
    ~CThemeHandle();
    CThemeHandle(const CThemeHandle&) = delete;
    CThemeHandle& operator=(const CThemeHandle&) = delete;

    // Closes an open handle, then opens the theme data of the window for the class list
    // ("BUTTON", "EDIT", "COMBOBOX"...); true when a handle was obtained.
    bool Open(HWND hwnd, LPCTSTR classList);
    // Closes an open handle; nothing for a closed one.
    void Close();
    HRESULT DrawBackground(HDC dc, int partId, int stateId, const RECT* rect, const RECT* clip);
    HRESULT GetBackgroundContentRect(HDC dc, int partId, int stateId, const RECT* bounding, RECT* content);
    static bool IsAppThemed();

    HTHEME Handle() const { return m_hTheme; }

    // Forgets the bindings, so the next call loads the library again (tests).
    static void ResetBindings();

private:
    HTHEME m_hTheme = nullptr;
};

// Standard parts and states of the three classes the controls draw.
enum : int { BP_PUSHBUTTON = 1 };
enum : int { PBS_NORMAL = 1, PBS_HOT = 2, PBS_PRESSED = 3, PBS_DISABLED = 4, PBS_DEFAULTED = 5 };
enum : int { EP_EDITTEXT = 1 };
enum : int { ETS_NORMAL = 1, ETS_HOT = 2, ETS_SELECTED = 3, ETS_DISABLED = 4, ETS_FOCUSED = 5, ETS_READONLY = 6 };
enum : int { CP_DROPDOWNBUTTON = 1 };
enum : int { CBXS_NORMAL = 1, CBXS_HOT = 2, CBXS_PRESSED = 3, CBXS_DISABLED = 4 };
