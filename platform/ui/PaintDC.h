// Device contexts of a window's client area anywhere (CPaintDC, in ui/DocView.h, is the one
// of its WM_PAINT).
#pragma once

#include "ui/DC.h"
#include "ui/winmsg.h"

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
