// Device contexts of a window: CPaintDC inside WM_PAINT, CClientDC and CWindowDC anywhere.
#pragma once

#include "ui/DC.h"
#include "ui/winmsg.h"

struct PAINTSTRUCT
{
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
};

// Inside the window's WM_PAINT: paints with the paint's painter, the part to paint in
// m_ps.rcPaint. Outside a paint it paints on the window as CClientDC does.
class CPaintDC : public CDC
{
public:
    explicit CPaintDC(CWnd* wnd);
    ~CPaintDC() override;
    PAINTSTRUCT m_ps{};
    HWND m_hWnd = nullptr;
};

// The client area of a window: during the window's paint its painter, otherwise what is drawn
// stays until the window is next painted (as GetDC).
class CClientDC : public CDC
{
public:
    explicit CClientDC(CWnd* wnd);
    ~CClientDC() override;
    HWND m_hWnd = nullptr;
};

class CWindowDC : public CClientDC
{
public:
    explicit CWindowDC(CWnd* wnd) : CClientDC(wnd) {}
};
