/*
 * Answers Win32-style system queries from Qt's screens, widgets and cursor, with fixed classic
 * values where Qt is not asked. Colour overrides sit in one map: SetSysColors fills it and then
 * broadcasts the change, SysColorOverride reads it, and the brush cache compares its stored colour
 * with the current one. Monitor handles are QScreen pointers in another type, so GetMonitorInfo
 * looks them up in Qt's list before use. The broadcasts collect window handles first and send
 * afterwards, because a handler may create or destroy windows.
 */
#include "ui/SysUi.h"

#include "ui/DC_p.h"
#include "ui/Wnd_p.h"

#include <QApplication>
#include <QCursor>
#include <QTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QToolTip>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <cctype>
#include <map>
#include <mutex>
#include <memory>

namespace {

// Built on first use, so a caller running during static initialisation finds it ready.
std::map<int, COLORREF>& Overrides()
{
    static std::map<int, COLORREF> m;
    return m;
}

// A point in a gap between screens falls back to the primary screen. The result is still null when
// there is no screen at all, so callers test it.
QScreen* ScreenAt(QPoint p)
{
    EnsureUiApplication();
    QScreen* s = QGuiApplication::screenAt(p);
    return s ? s : QGuiApplication::primaryScreen();
}

// A RECT's right and bottom lie one past the last pixel, while QRect::right() is the last pixel
// itself. Adding the width keeps them apart: a screen at 0 that is 1920 wide gives right 1920,
// where QRect::right() gives 1919.
RECT ToRect(const QRect& r) { return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

void FillDialogFont(LOGFONT& lf)
{
    GetObject(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
}

} // namespace

// Leaves color untouched when the index has no override, so the caller can keep a default in it.
bool SysColorOverride(int index, COLORREF& color)
{
    auto it = Overrides().find(index);
    if (it == Overrides().end())
        return false;
    color = it->second;
    return true;
}

BOOL SetSysColors(int count, const int* indexes, const COLORREF* colors)
{
    // A count of 0 is accepted even with null arrays; it changes no colour but still sends the
    // broadcast.
    if (count < 0 || (count > 0 && (!indexes || !colors)))
        return FALSE;
    for (int i = 0; i < count; ++i)
        Overrides()[indexes[i]] = colors[i];
    // Sent once, after the whole set is stored, so a handler that reads several colours never sees
    // a mix of old and new.
    BroadcastToAllWindows(WM_SYSCOLORCHANGE, 0, 0);
    return TRUE;
}

// Keeps one brush for each index and rebuilds it only when the colour has changed since the last
// call. The cache owns the brush: callers must not delete it, and a pointer from before a colour
// change ends with the next call for that index.
CBrush* GetSysColorBrushObject(int index)
{
    static std::map<int, std::pair<COLORREF, std::unique_ptr<CBrush>>> brushes;
    auto& slot = brushes[index];
    const COLORREF c = GetSysColor(index);
    if (!slot.second || slot.first != c) {
        slot.second = std::make_unique<CBrush>(c);
        slot.first = c;
    }
    return slot.second.get();
}

namespace {
// Width and height put in place of the real screen's; a width of 0 means the real screen answers.
int g_testScreen[2] = {0, 0};
}

void UiTestSetScreenSize(int width, int height)
{
    g_testScreen[0] = width;
    g_testScreen[1] = height;
}

int GetSystemMetrics(int index)
{
    // The width alone switches the test size on. After UiTestSetScreenSize(800, 600), SM_CYSCREEN
    // answers 600 while SM_CYFULLSCREEN still asks the real screen.
    if (g_testScreen[0] > 0 && (index == SM_CXSCREEN || index == SM_CYSCREEN))
        return g_testScreen[index == SM_CXSCREEN ? 0 : 1];
    switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
        if (QScreen* s = ScreenAt(QPoint(0, 0)))
            return s->geometry().width();
        return 1024;
    case SM_CYSCREEN:
    case SM_CYFULLSCREEN:
        if (QScreen* s = ScreenAt(QPoint(0, 0)))
            return s->geometry().height();
        return 768;
    case SM_CXVSCROLL: case SM_CYHSCROLL: case SM_CYVSCROLL: case SM_CXHSCROLL:
    case SM_CYVTHUMB: case SM_CXHTHUMB: return 17;
    case SM_CYCAPTION: return 19;
    case SM_CXBORDER: case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME: case SM_CYDLGFRAME: return 3;
    case SM_CXICON: case SM_CYICON: case SM_CXCURSOR: case SM_CYCURSOR: return 32;
    case SM_CYMENU: return 19;
    case SM_CXDOUBLECLK: case SM_CYDOUBLECLK: return 4;
    case SM_CXEDGE: case SM_CYEDGE: return 2;
    case SM_CXSMICON: case SM_CYSMICON: return 16;
    case SM_CXMENUCHECK: case SM_CYMENUCHECK: return 13;
    case SM_CMONITORS: return static_cast<int>(QGuiApplication::screens().size());
    default: return 0;
    }
}

// The type behind out depends on the action, and the unnamed parameters are ignored. An unknown
// action returns FALSE and leaves out as it was.
BOOL SystemParametersInfo(UINT action, UINT, void* out, UINT)
{
    if (!out)
        return FALSE;
    switch (action) {
    case SPI_GETFLATMENU:
        *static_cast<BOOL*>(out) = FALSE;
        return TRUE;
    case SPI_GETDROPSHADOW:
        *static_cast<BOOL*>(out) = TRUE;
        return TRUE;
    case SPI_GETMENUANIMATION:
        *static_cast<BOOL*>(out) = FALSE;
        return TRUE;
    case SPI_GETWORKAREA: {
        QScreen* s = ScreenAt(QPoint(0, 0));
        *static_cast<RECT*>(out) = s ? ToRect(s->availableGeometry()) : RECT{0, 0, 1024, 768};
        return TRUE;
    }
    case SPI_GETNONCLIENTMETRICS: {
        auto* m = static_cast<NONCLIENTMETRICS*>(out);
        // Saved across the memset, which clears the whole structure whatever cbSize says; out must
        // therefore point to a full NONCLIENTMETRICS.
        const UINT size = m->cbSize;
        std::memset(m, 0, sizeof *m);
        m->cbSize = size;
        m->iBorderWidth = 1;
        m->iScrollWidth = m->iScrollHeight = GetSystemMetrics(SM_CXVSCROLL);
        m->iCaptionWidth = m->iCaptionHeight = GetSystemMetrics(SM_CYCAPTION);
        m->iSmCaptionWidth = m->iSmCaptionHeight = 15;
        m->iMenuWidth = m->iMenuHeight = GetSystemMetrics(SM_CYMENU);
        FillDialogFont(m->lfCaptionFont);
        m->lfCaptionFont.lfWeight = FW_BOLD;
        FillDialogFont(m->lfSmCaptionFont);
        FillDialogFont(m->lfMenuFont);
        FillDialogFont(m->lfStatusFont);
        FillDialogFont(m->lfMessageFont);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

// Any flag except MONITOR_DEFAULTTONULL falls back to the primary screen when no screen holds the
// point.
HMONITOR MonitorFromPoint(POINT pt, DWORD flags)
{
    EnsureUiApplication();
    QScreen* s = QGuiApplication::screenAt(QPoint(pt.x, pt.y));
    if (!s && flags != MONITOR_DEFAULTTONULL)
        s = QGuiApplication::primaryScreen();
    return reinterpret_cast<HMONITOR>(s);
}

HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags)
{
    EnsureUiApplication();
    QWidget* w = WidgetOf(hwnd);
    QScreen* s = w ? w->screen() : nullptr;
    if (!s && flags != MONITOR_DEFAULTTONULL)
        s = QGuiApplication::primaryScreen();
    return reinterpret_cast<HMONITOR>(s);
}

BOOL GetMonitorInfo(HMONITOR monitor, MONITORINFO* info)
{
    auto* s = reinterpret_cast<QScreen*>(monitor);
    // The pointer is only compared with the current screens before it is dereferenced, so a handle
    // kept after its screen was unplugged gives FALSE.
    if (!s || !info || !QGuiApplication::screens().contains(s))
        return FALSE;
    info->rcMonitor = ToRect(s->geometry());
    info->rcWork = ToRect(s->availableGeometry());
    info->dwFlags = s == QGuiApplication::primaryScreen() ? 1 : 0;
    return TRUE;
}

UINT RegisterWindowMessage(LPCTSTR name)
{
    if (!name || !*name)
        return 0;
    static std::mutex lock;
    static std::map<std::string, UINT> numbers;
    std::lock_guard<std::mutex> guard(lock);
    std::string key(name);
    // Names differing only in case share a number. The cast to unsigned char is needed because
    // tolower is undefined for negative char values.
    for (char& c : key)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto it = numbers.find(key);
    if (it != numbers.end())
        return it->second;
    // Entries are never removed, so the map's size gives the next free number: the first name gets
    // 0xC000, the second 0xC001. Known names were looked up above and keep their numbers even when
    // the range is full.
    const UINT next = 0xC000u + static_cast<UINT>(numbers.size());
    if (next > 0xFFFFu)
        return 0;
    numbers.emplace(key, next);
    return next;
}

BOOL TrackMouseEvent(TRACKMOUSEEVENT* tme)
{
    if (!tme || !(IsWindow(tme->hwndTrack) || (tme->dwFlags & TME_CANCEL)))
        return FALSE;
    // Hover: when the pointer has rested over the window for the hover time, WM_MOUSEHOVER
    // (key flags, client point). A pointer that moved meanwhile makes no hover; the window asks
    // again on its next move.
    QWidget* w = (tme->dwFlags & TME_HOVER) && !(tme->dwFlags & TME_CANCEL) ? WidgetOf(tme->hwndTrack) : nullptr;
    if (w) {
        const HWND hwnd = tme->hwndTrack;
        // A hover time of 0 is raised to 1 ms.
        const int ms = tme->dwHoverTime == HOVER_DEFAULT ? 400 : static_cast<int>(std::max<DWORD>(1, tme->dwHoverTime));
        const QPoint at = QCursor::pos();
        // With w as the timer's context object, Qt drops the call if the widget is destroyed
        // first, so w is valid inside the lambda. The window handle is still checked separately.
        QTimer::singleShot(ms, w, [w, hwnd, at]() {
            const QPoint now = QCursor::pos();
            const QPoint p = w->mapFromGlobal(now);
            if (now != at || !IsWindow(hwnd) || !w->rect().contains(p))
                return;
            UINT keys = 0;
            const std::pair<int, UINT> held[] = {{VK_LBUTTON, MK_LBUTTON}, {VK_RBUTTON, MK_RBUTTON},
                                                 {VK_MBUTTON, MK_MBUTTON}, {VK_SHIFT, MK_SHIFT},
                                                 {VK_CONTROL, MK_CONTROL}};
            for (const auto& [key, flag] : held)
                if (GetKeyState(key) < 0)
                    keys |= flag;
            PostMessage(hwnd, WM_MOUSEHOVER, keys, MAKELPARAM(static_cast<WORD>(p.x()), static_cast<WORD>(p.y())));
        });
    }
    return TRUE;
}

CWnd* WindowFromPoint(POINT p)
{
    EnsureUiApplication();
    const QPoint at(p.x, p.y);
    // The visible top-level windows under the point, pop-ups and tooltips over the others,
    // then the deepest visible child there.
    std::vector<QWidget*> tops;
    for (QWidget* t : QApplication::topLevelWidgets())
        if (t->isVisible() && t->frameGeometry().contains(at))
            tops.push_back(t);
    auto rank = [](QWidget* t) {
        const Qt::WindowType k = t->windowType();
        return k == Qt::ToolTip ? 3 : k == Qt::Popup ? 2 : k == Qt::Tool ? 1 : 0;
    };
    // The stable sort leaves windows of equal rank in the order Qt listed them.
    std::stable_sort(tops.begin(), tops.end(), [&](QWidget* a, QWidget* b) { return rank(a) > rank(b); });
    for (QWidget* t : tops) {
        if (t->windowType() == Qt::ToolTip)
            continue;   // tooltips are transparent to the pointer
        // childAt finds nothing when the point is on the window's own surface; the top-level
        // widget then stands for itself. The first window that is not a tooltip settles the
        // answer.
        QWidget* w = t->childAt(t->mapFromGlobal(at));
        return WndOfWidget(w ? w : t);
    }
    return nullptr;
}

CString GetShownToolTipText()
{
    if (!QApplication::instance() || !QToolTip::isVisible())
        return CString();
    return FromQString(QToolTip::text());
}

void BroadcastToAllWindows(UINT message, WPARAM wParam, LPARAM lParam)
{
    std::vector<HWND> all;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (CWnd* w = WndOfWidget(top))
            all.push_back(w->m_hWnd);
        // findChildren descends through all levels. Comparing WidgetOf(c) with the child skips
        // inner widgets that merely belong to a window, so they do not add its handle again.
        for (QWidget* child : top->findChildren<QWidget*>())
            if (CWnd* c = WndOfWidget(child); c && WidgetOf(c) == child)
                all.push_back(c->m_hWnd);
    }
    // An earlier receiver may have destroyed a later window, hence the check just before each
    // send.
    for (HWND h : all)
        if (IsWindow(h))
            ::SendMessage(h, message, wParam, lParam);
}

// Hidden top-level windows are left out, and the same collect-then-send order is kept.
void BroadcastActivateApp(BOOL active)
{
    std::vector<HWND> tops;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (CWnd* w = WndOfWidget(top); w && WidgetOf(w) == top && top->isVisible())
            tops.push_back(w->m_hWnd);
    for (HWND h : tops)
        if (IsWindow(h))
            ::SendMessage(h, WM_ACTIVATEAPP, active, 0);
}
