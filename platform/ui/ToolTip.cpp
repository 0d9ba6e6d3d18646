// The tooltip window class and CToolTipCtrl.
#include "ui/ToolTip.h"

#include "ui/DC_p.h"
#include "ui/SysUi.h"
#include "ui/Wnd_p.h"
#include "base/strtable.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Keeps a list of tools (a whole window or a rectangle in one, each with a text) and shows a small
// frameless widget with the text of the tool under the pointer. Most CToolTipCtrl members pack
// their arguments into a TTM_ message, and ToolTipImpl::ClassProc does the work on the list. Mouse
// messages come in through TTM_RELAYEVENT; Relay finds the tool, and either the show timer or a
// direct call leads to Show, which measures, places and shows the widget. Hide, also run by the
// pop timer, ends it. The indexes current and shown point into the tool list and tie these steps
// together.
struct Tool {
    UINT flags = 0;
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    RECT rect{};
    CString text;
    bool callback = false;
    LPARAM lParam = 0;
};

// The window of the tip itself. Show sets text and maxWidth and then sizes the widget with
// Measure, so both fields must be set before that call.
class TipWidget : public QWidget
{
public:
    // Showing the tip must not take the activation from the window the user is working in.
    TipWidget() : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint) { setAttribute(Qt::WA_ShowWithoutActivating); }
    QString text;
    // Wrap width in pixels; zero or less means no limit set by the owner.
    int maxWidth = -1;
    // The text's bounding box plus 8 across and 6 down, which is the margin of 4 and 3 on each
    // side that paintEvent leaves. Change the two together or the text is cut or wraps
    // differently: a text of 100 by 15 gives a widget of 108 by 21.
    QSize Measure() const
    {
        const QFontMetrics fm(font());
        const int limit = maxWidth > 0 ? maxWidth : 10000;
        const QRect r = fm.boundingRect(QRect(0, 0, limit, 10000), Qt::TextWordWrap, text);
        return QSize(r.width() + 8, r.height() + 6);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), gdi::ToQColor(GetSysColor(COLOR_INFOBK)));
        p.setPen(gdi::ToQColor(GetSysColor(COLOR_WINDOWFRAME)));
        // A one pixel pen draws the right and bottom edges one pixel outside the rectangle's size,
        // so the frame is drawn one smaller to stay inside the widget.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        p.setPen(gdi::ToQColor(GetSysColor(COLOR_INFOTEXT)));
        p.drawText(rect().adjusted(4, 3, -4, -3), Qt::TextWordWrap, text);
    }
};

// The window behind the control. A tool is known by its pair of window and id, and inside this
// struct by its index in tools.
struct ToolTipImpl : CWndImpl
{
    std::vector<Tool> tools;
    // While this is false Show does nothing, but Relay goes on tracking the tool under the
    // pointer.
    bool active = true;
    int maxWidth = -1;
    // Milliseconds the pointer rests on a tool before its tip shows.
    int initialDelay = 500;
    // Milliseconds a tip stays; 0 starts no pop timer.
    int autoPop = 5000;
    int current = -1;           // the tool under the pointer
    int shown = -1;             // the tool whose tip is shown
    QPoint lastPoint;           // screen point of the last relayed move
    QTimer* showTimer = nullptr;
    QTimer* popTimer = nullptr;

    TipWidget* Tip() const { return static_cast<TipWidget*>(widget.data()); }

    // The timers are children of the widget and end with it. Their handlers keep the window
    // handle, not this, and look the object up again on each timeout, so a window that is gone by
    // then is simply not found.
    void Created() override
    {
        showTimer = new QTimer(widget);
        showTimer->setSingleShot(true);
        popTimer = new QTimer(widget);
        popTimer->setSingleShot(true);
        const HWND h = hwnd;
        QObject::connect(showTimer, &QTimer::timeout, showTimer, [h]() {
            if (auto* self = dynamic_cast<ToolTipImpl*>(ImplOf(h)))
                self->Show(self->current);
        });
        QObject::connect(popTimer, &QTimer::timeout, popTimer, [h]() {
            if (auto* self = dynamic_cast<ToolTipImpl*>(ImplOf(h)))
                self->Hide();
        });
        widget->setFont(WindowQFont(this));
    }

    // Index of the tool with this window and id, or -1. Both parts must match, since two windows
    // may use the same id.
    int Find(HWND w, UINT_PTR id) const
    {
        for (size_t i = 0; i < tools.size(); ++i)
            if (tools[i].hwnd == w && tools[i].id == id)
                return static_cast<int>(i);
        return -1;
    }

    // The text to show for a tool: the stored one, or for a callback tool the one its window gives
    // at this moment. An index outside the list gives an empty string.
    CString TextOf(int i)
    {
        if (i < 0 || i >= static_cast<int>(tools.size()))
            return CString();
        Tool& t = tools[static_cast<size_t>(i)];
        if (!t.callback)
            return t.text;
        // The tool's window says what to show.
        NMTTDISPINFO di{};
        // The record starts zeroed, so a window that does not answer leaves an empty text, and
        // Show then shows no tip.
        di.hdr.hwndFrom = hwnd;
        di.hdr.idFrom = t.id;
        di.hdr.code = TTN_GETDISPINFO;
        di.uFlags = t.flags;
        di.lParam = t.lParam;
        // For a whole-window tool the id is the window's handle, and the question goes to that
        // window's parent; for a rectangle tool it goes to the window that has the rectangle.
        HWND target = (t.flags & TTF_IDISHWND) ? ::GetParent(reinterpret_cast<HWND>(t.id)) : t.hwnd;
        if (IsWindow(target))
            ::SendMessage(target, WM_NOTIFY, t.id, reinterpret_cast<LPARAM>(&di));
        // An answer through the pointer wins over the record's own buffer. The callback marker is
        // not a real string address and must not be read as one.
        if (di.lpszText && di.lpszText != LPSTR_TEXTCALLBACK)
            return CString(di.lpszText);
        return CString(di.szText);
    }

    // Shows the tip of tool i at once, or refreshes it when it is already up. It is the common end
    // of the show timer, Relay, TTM_POPUP, TTM_UPDATE and TTM_UPDATETIPTEXT. An inactive control
    // or an index outside the list changes nothing.
    void Show(int i)
    {
        if (!active || i < 0 || i >= static_cast<int>(tools.size()))
            return;
        const CString t = TextOf(i);
        // Without this an empty text would leave a bare box, or the previous tool's tip, on the
        // screen.
        if (t.IsEmpty()) {
            Hide();
            return;
        }
        TipWidget* tip = Tip();
        tip->text = ToQString(t);
        tip->maxWidth = maxWidth;
        // Measure reads the text and width set just above, so the order matters.
        tip->resize(tip->Measure());
        // 20 pixels below the pointer, so that the pointer does not cover the text.
        tip->move(lastPoint + QPoint(0, 20));
        tip->show();
        tip->update();
        shown = i;
        // Starting a running timer restarts it, so a refreshed tip gets its full time again.
        if (autoPop > 0)
            popTimer->start(autoPop);
    }

    // Takes the tip down and cancels a pending one. It leaves current alone on purpose of the
    // tracking in Relay: after a click or a timeout, moves inside the same tool do not bring the
    // tip back.
    void Hide()
    {
        showTimer->stop();
        popTimer->stop();
        if (widget)
            widget->hide();
        shown = -1;
    }

    // The first tool that covers the point, or -1; where rectangles overlap, the tool earlier in
    // the list wins. The point is in client coordinates of w.
    int ToolAt(HWND w, QPoint client) const
    {
        for (size_t i = 0; i < tools.size(); ++i) {
            const Tool& t = tools[i];
            if (t.flags & TTF_IDISHWND) {
                // A whole-window tool matches by its handle alone; its rectangle is not looked at.
                if (reinterpret_cast<HWND>(t.id) == w)
                    return static_cast<int>(i);
                continue;
            }
            // RECT's right and bottom are exclusive, and building the QRect from width and height
            // keeps them so: left 10 and right 30 cover 10 to 29.
            const QRect r(t.rect.left, t.rect.top, t.rect.right - t.rect.left, t.rect.bottom - t.rect.top);
            if (t.hwnd == w && r.contains(client))
                return static_cast<int>(i);
        }
        return -1;
    }

    // Turns the owner's mouse messages into showing and hiding. The tip changes only when the
    // pointer crosses into another tool, or when a button or a leave message ends it.
    void Relay(const MSG* m)
    {
        if (!m)
            return;
        switch (m->message) {
        case WM_MOUSEMOVE: {
            const QPoint client(GET_X_LPARAM(m->lParam), GET_Y_LPARAM(m->lParam));
            // Recorded before the early return below, so a tip that the timer shows later appears
            // at the latest position and not where the pointer entered the tool.
            if (QWidget* w = WidgetOf(m->hwnd))
                lastPoint = w->mapToGlobal(client);
            const int hit = ToolAt(m->hwnd, client);
            if (hit == current)
                return;
            current = hit;
            // Read before Hide, which resets shown.
            const bool wasShown = shown >= 0;
            Hide();
            if (hit < 0 || !active)
                return;
            // With a tip already up, moving straight onto a neighbour shows the new tip at once.
            // Crossing a gap first hides the tip, and the next tool then waits the full initial
            // delay.
            if (wasShown)
                Show(hit);
            else
                showTimer->start(initialDelay);
            return;
        }
        case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_RBUTTONDOWN: case WM_RBUTTONUP:
        case WM_MBUTTONDOWN: case WM_MBUTTONUP: case WM_MOUSELEAVE:
            Hide();
            // Forgetting the tool lets the pointer's return count as a new entry and start the
            // delay again; after a button it stays known, so the tip stays away.
            if (m->message == WM_MOUSELEAVE)
                current = -1;
            return;
        default:
            return;
        }
    }

    // Copies the caller's record into a tool. The text is copied too, so the caller's string need
    // not outlive the message.
    static void Fill(Tool& t, const TOOLINFO* ti)
    {
        t.flags = ti->uFlags;
        t.hwnd = ti->hwnd;
        t.id = ti->uId;
        t.rect = ti->rect;
        t.lParam = ti->lParam;
        // The marker is tested first, because it is a pointer value that must never be read as a
        // string.
        t.callback = ti->lpszText == LPSTR_TEXTCALLBACK;
        if (!t.callback) {
            // A pointer value below 0x10000 is a string resource number and not an address: 0x65
            // loads string 101. A null pointer gives an empty text.
            if (ti->lpszText && reinterpret_cast<UINT_PTR>(ti->lpszText) < 0x10000)
                t.text = LoadString(static_cast<UINT>(reinterpret_cast<UINT_PTR>(ti->lpszText)));
            else
                t.text = ti->lpszText ? ti->lpszText : "";
        }
    }

    LRESULT ClassProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // This view of lParam is valid only for the messages that carry a tool record; the others
        // read lParam in their own way.
        auto* ti = reinterpret_cast<TOOLINFO*>(lParam);
        switch (message) {
        case TTM_ACTIVATE:
            active = wParam != 0;
            if (!active)
                Hide();
            return 0;
        case TTM_ADDTOOL: {
            if (!ti)
                return FALSE;
            Tool t;
            Fill(t, ti);
            // Adding a known pair of window and id replaces that tool in place, so the count and
            // the other tools' indexes stay as they are.
            const int at = Find(t.hwnd, t.id);
            if (at >= 0)
                tools[static_cast<size_t>(at)] = t;
            else
                tools.push_back(t);
            return TRUE;
        }
        case TTM_DELTOOL: {
            const int at = ti ? Find(ti->hwnd, ti->uId) : -1;
            if (at >= 0) {
                if (shown == at || current == at)
                    Hide(), current = -1;
                tools.erase(tools.begin() + at);
            }
            return 0;
        }
        case TTM_NEWTOOLRECT: {
            const int at = ti ? Find(ti->hwnd, ti->uId) : -1;
            if (at >= 0)
                tools[static_cast<size_t>(at)].rect = ti->rect;
            return 0;
        }
        case TTM_GETTOOLINFO:
        case TTM_SETTOOLINFO: {
            const int at = ti ? Find(ti->hwnd, ti->uId) : -1;
            if (at < 0)
                return FALSE;
            Tool& t = tools[static_cast<size_t>(at)];
            if (message == TTM_SETTOOLINFO) {
                Fill(t, ti);
                return TRUE;
            }
            // The text is not returned here; TTM_GETTEXT gives it.
            ti->uFlags = t.flags;
            ti->rect = t.rect;
            ti->lParam = t.lParam;
            return TRUE;
        }
        case TTM_GETTEXT: {
            const int at = ti ? Find(ti->hwnd, ti->uId) : -1;
            if (!ti || !ti->lpszText)
                return 0;
            const CString t = at >= 0 ? TextOf(at) : CString();
            // wParam is the buffer size with the terminator, and 0 is taken as 80.
            const int size = wParam ? static_cast<int>(wParam) : 80;
            // One place is kept for the terminator: with a size of 80 at most 79 characters are
            // copied. A tool that is not found writes an empty string and returns 0.
            const int n = std::min(t.GetLength(), size - 1);
            std::memcpy(ti->lpszText, t.GetString(), static_cast<size_t>(std::max(0, n)));
            ti->lpszText[std::max(0, n)] = '\0';
            return n;
        }
        case TTM_UPDATETIPTEXT: {
            const int at = ti ? Find(ti->hwnd, ti->uId) : -1;
            if (at < 0)
                return 0;
            Tool& t = tools[static_cast<size_t>(at)];
            t.callback = ti->lpszText == LPSTR_TEXTCALLBACK;
            if (!t.callback)
                t.text = ti->lpszText ? ti->lpszText : "";
            // A tip on the screen is measured and drawn again for the new text; otherwise the text
            // waits for the next Show.
            if (shown == at)
                Show(at);
            return 0;
        }
        case TTM_GETTOOLCOUNT:
            return static_cast<LRESULT>(tools.size());
        case TTM_GETCURRENTTOOL:
            // The record is optional: the result alone tells whether the pointer is on a tool.
            if (ti && current >= 0) {
                const Tool& t = tools[static_cast<size_t>(current)];
                ti->hwnd = t.hwnd;
                ti->uId = t.id;
                ti->uFlags = t.flags;
                ti->rect = t.rect;
            }
            return current >= 0 ? TRUE : FALSE;
        case TTM_RELAYEVENT:
            Relay(reinterpret_cast<const MSG*>(lParam));
            return 0;
        case TTM_SETMAXTIPWIDTH: {
            const int old = maxWidth;
            // Show hands the width to the widget, so a tip already up keeps its wrapping until it
            // is shown or updated again.
            maxWidth = static_cast<int>(lParam);
            return old;
        }
        case TTM_GETMAXTIPWIDTH:
            return maxWidth;
        case TTM_SETDELAYTIME: {
            // The time is the signed low word: -1, or any value from 32768 to 65535 in that word,
            // reads as negative and restores the default.
            const int ms = static_cast<short>(LOWORD(static_cast<DWORD_PTR>(lParam)));
            switch (wParam) {
            case TTDT_INITIAL: initialDelay = ms < 0 ? 500 : ms; break;
            case TTDT_AUTOPOP: autoPop = ms < 0 ? 5000 : ms; break;
            // The automatic kind sets both times from one number: 200 gives 200 before the tip and
            // 2000 for its stay, and -1 gives 500 and 5000.
            case TTDT_AUTOMATIC: initialDelay = ms < 0 ? 500 : ms; autoPop = initialDelay * 10; break;
            default: break;
            }
            return 0;
        }
        case TTM_GETDELAYTIME:
            return wParam == TTDT_AUTOPOP ? autoPop : initialDelay;
        case TTM_POP:
            Hide();
            return 0;
        case TTM_POPUP:
            // Shows the tip of the tool under the pointer without waiting for the initial delay.
            if (current >= 0)
                Show(current);
            return 0;
        case TTM_UPDATE:
            if (shown >= 0)
                Show(shown);
            return 0;
        case WM_GETTEXT:
        case WM_GETTEXTLENGTH:
            // The window text is the tip shown now.
            text = shown >= 0 ? TextOf(shown) : CString();
            return CWndImpl::ClassProc(message, wParam, lParam);
        default:
            return CWndImpl::ClassProc(message, wParam, lParam);
        }
    }
};

// A tool of the window with that id; id 0 names the tool that is the whole window (as the
// system's tooltip class fills its record).
TOOLINFO Info(CWnd* wnd, UINT_PTR id)
{
    // The result is only a key for finding a tool, with no text and a zero rectangle. It must
    // build the same pair as AddTool, or the lookup in Find fails; a window without a parent keeps
    // itself as hwnd in both.
    TOOLINFO ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = wnd ? wnd->m_hWnd : nullptr;
    ti.uId = id;
    if (id == 0 && wnd && wnd->m_hWnd) {
        ti.uFlags = TTF_IDISHWND;
        ti.uId = reinterpret_cast<UINT_PTR>(wnd->m_hWnd);
        if (CWnd* parent = wnd->GetParent())
            ti.hwnd = parent->m_hWnd;
    }
    return ti;
}

// The plain pair of window and id, which AddTool completes. Give a rectangle tool an id other than
// 0, since Info reads 0 as the whole window.
TOOLINFO RectInfo(CWnd* wnd, UINT_PTR id)
{
    TOOLINFO ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = wnd ? wnd->m_hWnd : nullptr;
    ti.uId = id;
    return ti;
}

} // namespace

// Both arguments are left unused: the tip is a top-level widget of its own, not a child of the
// given one.
CWndImpl* MakeToolTipImpl(DWORD, QWidget*)
{
    auto* impl = new ToolTipImpl;
    impl->widget = new TipWidget;
    return impl;
}

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style)
{
    // Created with an empty rectangle; Show gives the window its size and place.
    return CWnd::CreateEx(WS_EX_TOOLWINDOW, TOOLTIPS_CLASS, nullptr, WS_POPUP | style, CRect(0, 0, 0, 0), parent, 0);
}

void CToolTipCtrl::Activate(BOOL activate) { SendMessage(TTM_ACTIVATE, activate); }

BOOL CToolTipCtrl::AddTool(CWnd* wnd, LPCTSTR text, LPCRECT toolRect, UINT_PTR toolId)
{
    TOOLINFO ti = RectInfo(wnd, toolId);
    if (toolRect) {
        ti.rect = *toolRect;
    } else {
        // Without a rectangle the tool is the whole window: toolId is ignored, the window's handle
        // becomes the id and its parent the owner.
        ti.uFlags = TTF_IDISHWND;
        ti.uId = reinterpret_cast<UINT_PTR>(wnd ? wnd->m_hWnd : nullptr);
        ti.hwnd = wnd && wnd->GetParent() ? wnd->GetParent()->m_hWnd : ti.hwnd;
    }
    ti.lpszText = const_cast<LPTSTR>(text);
    return static_cast<BOOL>(SendMessage(TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti)));
}

BOOL CToolTipCtrl::AddTool(CWnd* wnd, UINT textId, LPCRECT toolRect, UINT_PTR toolId)
{
    // The local string lives until the inner call returns, which is long enough because Fill
    // copies it.
    const CString text = LoadString(textId);
    return AddTool(wnd, text.GetString(), toolRect, toolId);
}

void CToolTipCtrl::DelTool(CWnd* wnd, UINT_PTR toolId)
{
    TOOLINFO ti = Info(wnd, toolId);
    SendMessage(TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&ti));
}

void CToolTipCtrl::UpdateTipText(LPCTSTR text, CWnd* wnd, UINT_PTR toolId)
{
    TOOLINFO ti = Info(wnd, toolId);
    ti.lpszText = const_cast<LPTSTR>(text);
    SendMessage(TTM_UPDATETIPTEXT, 0, reinterpret_cast<LPARAM>(&ti));
}

void CToolTipCtrl::GetText(CString& text, CWnd* wnd, UINT_PTR toolId) const
{
    TOOLINFO ti = Info(wnd, toolId);
    // Texts longer than 4095 characters are cut to fit.
    std::vector<char> buf(4096, '\0');
    ti.lpszText = buf.data();
    const_cast<CToolTipCtrl*>(this)->SendMessage(TTM_GETTEXT, buf.size(), reinterpret_cast<LPARAM>(&ti));
    text = buf.data();
}

BOOL CToolTipCtrl::GetToolInfo(TOOLINFO* info, CWnd* wnd, UINT_PTR toolId) const
{
    // The caller's record is overwritten with the lookup key, so nothing it held before the call
    // survives.
    if (!info)
        return FALSE;
    *info = Info(wnd, toolId);
    return static_cast<BOOL>(const_cast<CToolTipCtrl*>(this)->SendMessage(TTM_GETTOOLINFO, 0, reinterpret_cast<LPARAM>(info)));
}

void CToolTipCtrl::SetToolRect(CWnd* wnd, UINT_PTR toolId, LPCRECT rect)
{
    TOOLINFO ti = Info(wnd, toolId);
    // A null rectangle leaves the zeroed one, which contains no point, so the tool is no longer
    // hit.
    if (rect)
        ti.rect = *rect;
    SendMessage(TTM_NEWTOOLRECT, 0, reinterpret_cast<LPARAM>(&ti));
}

int CToolTipCtrl::GetToolCount() const { return static_cast<int>(const_cast<CToolTipCtrl*>(this)->SendMessage(TTM_GETTOOLCOUNT)); }
void CToolTipCtrl::RelayEvent(MSG* msg) { SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg)); }
int CToolTipCtrl::SetMaxTipWidth(int width) { return static_cast<int>(SendMessage(TTM_SETMAXTIPWIDTH, 0, width)); }
int CToolTipCtrl::GetMaxTipWidth() const { return static_cast<int>(const_cast<CToolTipCtrl*>(this)->SendMessage(TTM_GETMAXTIPWIDTH)); }
// One delay sets both the initial and the stay time; the other overload sets the time named by
// kind.
void CToolTipCtrl::SetDelayTime(UINT delay) { SendMessage(TTM_SETDELAYTIME, TTDT_AUTOMATIC, static_cast<LPARAM>(delay)); }
void CToolTipCtrl::SetDelayTime(DWORD kind, int delay) { SendMessage(TTM_SETDELAYTIME, kind, delay); }
void CToolTipCtrl::Pop() { SendMessage(TTM_POP); }
void CToolTipCtrl::Popup() { SendMessage(TTM_POPUP); }
void CToolTipCtrl::Update() { SendMessage(TTM_UPDATE); }

CString CToolTipCtrl::GetShownText() const
{
    CString t;
    // Relies on ClassProc, which answers WM_GETTEXT with the text of the tip that is up.
    GetWindowText(t);
    return t;
}
