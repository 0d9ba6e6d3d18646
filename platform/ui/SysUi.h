// System metrics and parameters, monitors, system colours, mouse tracking, window lookup
// by point and the application's activation.
#pragma once

#include "ui/GdiObjects.h"
#include "ui/Wnd.h"

inline constexpr UINT WM_ACTIVATEAPP = 0x001C;
inline constexpr UINT WM_SETTINGCHANGE = 0x001A;
inline constexpr UINT WM_NCHITTEST = 0x0084;
inline constexpr UINT WM_MENUSELECT = 0x011F;
inline constexpr UINT WM_QUERYNEWPALETTE = 0x030F;
inline constexpr UINT WM_PALETTECHANGED = 0x0311;
inline constexpr UINT WM_SETMESSAGESTRING = 0x0362;

inline constexpr UINT VK_F4 = 0x73;

// WM_ACTIVATE states.
inline constexpr UINT WA_INACTIVE = 0;
inline constexpr UINT WA_ACTIVE = 1;
inline constexpr UINT WA_CLICKACTIVE = 2;

// WM_NCHITTEST answers.
inline constexpr int HTNOWHERE = 0;
inline constexpr int HTCLIENT = 1;
inline constexpr int HTCAPTION = 2;

// More system colours.
enum : int {
    COLOR_MENU = 4, COLOR_MENUTEXT = 7, COLOR_CAPTIONTEXT = 9, COLOR_APPWORKSPACE = 12,
    COLOR_HOTLIGHT = 26, COLOR_MENUHILIGHT = 29, COLOR_MENUBAR = 30
};

// Replaces system colours as GetSysColor answers them and sends WM_SYSCOLORCHANGE to every
// window.
BOOL SetSysColors(int count, const int* indexes, const COLORREF* colors);
// The brush of a system colour (a lasting object).
class CBrush;
CBrush* GetSysColorBrushObject(int index);

enum : int {
    SM_CXSCREEN = 0, SM_CYSCREEN = 1, SM_CXVSCROLL = 2, SM_CYHSCROLL = 3, SM_CYCAPTION = 4,
    SM_CXBORDER = 5, SM_CYBORDER = 6, SM_CXDLGFRAME = 7, SM_CYDLGFRAME = 8, SM_CYVTHUMB = 9,
    SM_CXHTHUMB = 10, SM_CXICON = 11, SM_CYICON = 12, SM_CXCURSOR = 13, SM_CYCURSOR = 14,
    SM_CYMENU = 15, SM_CXFULLSCREEN = 16, SM_CYFULLSCREEN = 17, SM_CYVSCROLL = 20,
    SM_CXHSCROLL = 21, SM_CXDOUBLECLK = 36, SM_CYDOUBLECLK = 37, SM_CXEDGE = 45, SM_CYEDGE = 46,
    SM_CXSMICON = 49, SM_CYSMICON = 50, SM_CXMENUCHECK = 71, SM_CYMENUCHECK = 72,
    SM_CMONITORS = 80
};
// Classic Windows metrics at 96 dots per inch; the screen size from the primary screen.
int GetSystemMetrics(int index);

enum : UINT {
    SPI_GETNONCLIENTMETRICS = 0x0029, SPI_GETWORKAREA = 0x0030, SPI_GETFLATMENU = 0x1022,
    SPI_GETDROPSHADOW = 0x1024, SPI_GETMENUANIMATION = 0x1002
};
struct NONCLIENTMETRICS
{
    UINT cbSize;
    int iBorderWidth;
    int iScrollWidth;
    int iScrollHeight;
    int iCaptionWidth;
    int iCaptionHeight;
    LOGFONT lfCaptionFont;
    int iSmCaptionWidth;
    int iSmCaptionHeight;
    LOGFONT lfSmCaptionFont;
    int iMenuWidth;
    int iMenuHeight;
    LOGFONT lfMenuFont;
    LOGFONT lfStatusFont;
    LOGFONT lfMessageFont;
};
// SPI_GETFLATMENU and SPI_GETDROPSHADOW answer into a BOOL (flat menus off, drop shadows
// on); SPI_GETNONCLIENTMETRICS fills a NONCLIENTMETRICS (menu, status and message fonts
// are the dialog font); SPI_GETWORKAREA the primary screen's available area.
BOOL SystemParametersInfo(UINT action, UINT param, void* out, UINT winIni);

// Monitors: the screen of a window or point.
struct HMONITOR__;
typedef HMONITOR__* HMONITOR;
inline constexpr DWORD MONITOR_DEFAULTTONULL = 0;
inline constexpr DWORD MONITOR_DEFAULTTOPRIMARY = 1;
inline constexpr DWORD MONITOR_DEFAULTTONEAREST = 2;
struct MONITORINFO
{
    DWORD cbSize;
    RECT rcMonitor;
    RECT rcWork;
    DWORD dwFlags;
};
HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags);
HMONITOR MonitorFromPoint(POINT pt, DWORD flags);
BOOL GetMonitorInfo(HMONITOR monitor, MONITORINFO* info);

// A message number for a name, the same for every caller of the process (0xC000 to 0xFFFF);
// 0 for an empty name or when the numbers are used up.
UINT RegisterWindowMessage(LPCTSTR name);

// Mouse tracking: WM_MOUSELEAVE reaches every window when the pointer leaves it, so a
// request for it always succeeds. TME_HOVER posts WM_MOUSEHOVER once the pointer has rested
// over the window for the hover time (HOVER_DEFAULT: 400 ms).
inline constexpr DWORD TME_HOVER = 0x1;
inline constexpr DWORD TME_LEAVE = 0x2;
inline constexpr DWORD TME_CANCEL = 0x80000000;
inline constexpr DWORD HOVER_DEFAULT = 0xFFFFFFFF;
struct TRACKMOUSEEVENT
{
    DWORD cbSize;
    DWORD dwFlags;
    HWND hwndTrack;
    DWORD dwHoverTime;
};
BOOL TrackMouseEvent(TRACKMOUSEEVENT* tme);
inline BOOL _TrackMouseEvent(TRACKMOUSEEVENT* tme) { return TrackMouseEvent(tme); }

// The window under a screen point (the deepest child), none outside every window.
CWnd* WindowFromPoint(POINT screenPoint);
// The text of the tooltip shown on the screen now (empty: none).
CString GetShownToolTipText();
// Sends WM_ACTIVATEAPP (active, 0) to every top-level window: the toolkit calls it when
// the application gains or loses the activation.
void BroadcastActivateApp(BOOL active);
// Sends a message to every window (top-level windows first).
void BroadcastToAllWindows(UINT message, WPARAM wParam, LPARAM lParam);
