/*
 * Carries a Windows-style window model on Qt widgets. A CWndImpl ties together an invented handle,
 * a QWidget and the CWnd object that receives the messages, and two tables find it by handle or by
 * widget. Qt events enter through one event filter, become messages and go through Deliver to
 * WindowProc, which tries the registered handlers before the defaults of ClassProc; posted
 * messages join later from the event queue. InstallWindowDispatch makes the filter and the post
 * dispatcher, so it has to run before windows are attached. A handler may destroy its own window,
 * which is why implementations are held during a delivery and handles are looked up again
 * afterwards.
 */
#include "ui/Wnd_p.h"
#include "ui/CommCtrl.h"

#include "ui/DC_p.h"
#include "ui/Dialog.h"
#include "ui/DropTarget.h"
#include "ui/Resources_p.h"
#include "ui/Menu.h"
#include "ui/OwnerDraw.h"
#include "ui/SysUi.h"
#include "base/msgbox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFocusEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QResizeEvent>
#include <QWindowStateChangeEvent>
#include <QScreen>
#include <QDropEvent>
#include <QMimeData>
#include <QThread>
#include <QUrl>
#include <QTimer>
#include <QWheelEvent>

#include <QAbstractEventDispatcher>

#include <algorithm>
#include <optional>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <unordered_map>

BOOL AppPreTranslateMessage(MSG* msg);   // WinApp.cpp

// ---------------------------------------------------------------------------------------------
// Text at the boundary.

QString ToQString(const char* cp1252)
{
    if (!cp1252)
        return QString();
    const std::u16string u = Cp1252ToUtf16(cp1252);
    return QString::fromStdU16String(u);
}

CString FromQString(const QString& s)
{
    // The converted text passes through a C string, so an embedded null character would end it
    // there.
    return CString(Utf16ToCp1252(s.toStdU16String()).c_str());
}

// Turns a menu or button label into plain text: a single "&" is dropped, also at the very end, and
// a doubled one leaves one. "Save && &Quit" becomes "Save & Quit".
QString StripMnemonic(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == u'&') {
            if (i + 1 < s.size() && s[i + 1] == u'&') {
                out += u'&';
                ++i;
            }
            continue;
        }
        out += s[i];
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Handler tables.

void CHandlerTable::OnMessage(UINT message, MessageFn fn) { m_messages.push_back({message, std::move(fn)}); }
// Commands share the list of the control notifications under code 0, which is how OnCommand of the
// window finds them with FindControl(0, id).
void CHandlerTable::OnCommand(UINT id, CommandFn fn) { m_controls.push_back({0, id, std::move(fn)}); }
void CHandlerTable::OnCommandRange(UINT first, UINT last, RangeFn fn) { m_ranges.push_back({first, last, std::move(fn)}); }
void CHandlerTable::OnControl(UINT code, UINT id, CommandFn fn) { m_controls.push_back({code, id, std::move(fn)}); }
void CHandlerTable::OnNotify(UINT code, UINT id, NotifyFn fn) { m_notifies.push_back({code, id, std::move(fn)}); }
// The id is stored as 0 and plays no part: FindNotifyReflect compares the code alone, since the
// control is hearing of its own notification.
void CHandlerTable::OnNotifyReflect(UINT code, NotifyFn fn) { m_reflectedNotifies.push_back({code, 0, std::move(fn)}); }
void CHandlerTable::OnCommandReflect(UINT code, std::function<BOOL()> fn) { m_reflectedCommands.push_back({code, std::move(fn)}); }

// This and the adapters below wrap a typed handler in a plain message handler that unpacks wParam
// and lParam. They end up in the message list, so a later registration for the same message wins
// over them as well.
void CHandlerTable::OnTimer(std::function<void(UINT_PTR)> fn)
{
    OnMessage(WM_TIMER, [fn](WPARAM w, LPARAM) { fn(static_cast<UINT_PTR>(w)); return LRESULT(0); });
}
// The width is in the low word and the height in the high word: an lParam of 0x00C80140 calls the
// handler with 320 and 200.
void CHandlerTable::OnSize(std::function<void(UINT, int, int)> fn)
{
    OnMessage(WM_SIZE, [fn](WPARAM w, LPARAM l) {
        fn(static_cast<UINT>(w), LOWORD(static_cast<DWORD_PTR>(l)), HIWORD(static_cast<DWORD_PTR>(l)));
        return LRESULT(0);
    });
}
void CHandlerTable::OnPaint(std::function<void()> fn)
{
    OnMessage(WM_PAINT, [fn](WPARAM, LPARAM) { fn(); return LRESULT(0); });
}
// The coordinates are read as signed words, so a point left of or above the window, as during a
// captured drag, arrives negative instead of near 65535.
void CHandlerTable::OnMouse(UINT message, std::function<void(UINT, CPoint)> fn)
{
    OnMessage(message, [fn](WPARAM w, LPARAM l) {
        fn(static_cast<UINT>(w), CPoint(GET_X_LPARAM(l), GET_Y_LPARAM(l)));
        return LRESULT(0);
    });
}
// The handler's answer becomes the message's result. Whether the toolkit goes on with the wheel
// event does not depend on it, but on whether the default handling was reached.
void CHandlerTable::OnMouseWheel(std::function<BOOL(UINT, short, CPoint)> fn)
{
    OnMessage(WM_MOUSEWHEEL, [fn](WPARAM w, LPARAM l) {
        return LRESULT(fn(LOWORD(w), GET_WHEEL_DELTA_WPARAM(w), CPoint(GET_X_LPARAM(l), GET_Y_LPARAM(l))));
    });
}
// The low word of lParam is the repeat count and the high word the key's flags; an auto-repeated
// press from the event filter gives 1 and 0x4000.
void CHandlerTable::OnKey(UINT message, std::function<void(UINT, UINT, UINT)> fn)
{
    OnMessage(message, [fn](WPARAM w, LPARAM l) {
        const DWORD_PTR lp = static_cast<DWORD_PTR>(l);
        fn(static_cast<UINT>(w), LOWORD(lp), HIWORD(lp));
        return LRESULT(0);
    });
}
// The position is sign-extended before it is passed as a UINT, so -3 can be cast back to int and
// is still -3. The window comes from the handle in lParam and is null when that names no living
// window.
void CHandlerTable::OnHScroll(std::function<void(UINT, UINT, CWnd*)> fn)
{
    OnMessage(WM_HSCROLL, [fn](WPARAM w, LPARAM l) {
        fn(LOWORD(w), static_cast<short>(HIWORD(w)), CWnd::FromHandle(reinterpret_cast<HWND>(l)));
        return LRESULT(0);
    });
}
void CHandlerTable::OnVScroll(std::function<void(UINT, UINT, CWnd*)> fn)
{
    OnMessage(WM_VSCROLL, [fn](WPARAM w, LPARAM l) {
        fn(LOWORD(w), static_cast<short>(HIWORD(w)), CWnd::FromHandle(reinterpret_cast<HWND>(l)));
        return LRESULT(0);
    });
}
// wParam carries the handle of the other window in the focus change; the handler gets null when
// that is no living window of this table.
void CHandlerTable::OnSetFocus(std::function<void(CWnd*)> fn)
{
    OnMessage(WM_SETFOCUS, [fn](WPARAM w, LPARAM) { fn(CWnd::FromHandle(reinterpret_cast<HWND>(w))); return LRESULT(0); });
}
void CHandlerTable::OnKillFocus(std::function<void(CWnd*)> fn)
{
    OnMessage(WM_KILLFOCUS, [fn](WPARAM w, LPARAM) { fn(CWnd::FromHandle(reinterpret_cast<HWND>(w))); return LRESULT(0); });
}

// The search runs from the newest entry back, so a derived class or a subclassing object that
// registers later overrides what was there. The result points into the vector: adding handlers or
// clearing the table ends its validity.
const CHandlerTable::MessageFn* CHandlerTable::FindMessage(UINT message) const
{
    for (auto it = m_messages.rbegin(); it != m_messages.rend(); ++it)
        if (it->message == message)
            return &it->fn;
    return nullptr;
}
const CHandlerTable::CommandFn* CHandlerTable::FindControl(UINT code, UINT id) const
{
    for (auto it = m_controls.rbegin(); it != m_controls.rend(); ++it)
        if (it->code == code && it->id == id)
            return &it->fn;
    return nullptr;
}
// Both ends belong to the range, and where ranges overlap the one registered last is taken.
const CHandlerTable::RangeFn* CHandlerTable::FindRange(UINT id) const
{
    for (auto it = m_ranges.rbegin(); it != m_ranges.rend(); ++it)
        if (id >= it->first && id <= it->last)
            return &it->fn;
    return nullptr;
}
const CHandlerTable::NotifyFn* CHandlerTable::FindNotify(UINT code, UINT id) const
{
    for (auto it = m_notifies.rbegin(); it != m_notifies.rend(); ++it)
        if (it->code == code && it->id == id)
            return &it->fn;
    return nullptr;
}
const CHandlerTable::NotifyFn* CHandlerTable::FindNotifyReflect(UINT code) const
{
    for (auto it = m_reflectedNotifies.rbegin(); it != m_reflectedNotifies.rend(); ++it)
        if (it->code == code)
            return &it->fn;
    return nullptr;
}
const std::function<BOOL()>* CHandlerTable::FindCommandReflect(UINT code) const
{
    for (auto it = m_reflectedCommands.rbegin(); it != m_reflectedCommands.rend(); ++it)
        if (it->code == code)
            return &it->fn;
    return nullptr;
}
// Needed when the object behind the handlers changes or goes: the lambdas may hold pointers to it,
// so none of the lists may keep an entry.
void CHandlerTable::Clear()
{
    m_reflectedNotifies.clear();
    m_reflectedCommands.clear();
    m_messages.clear();
    m_controls.clear();
    m_ranges.clear();
    m_notifies.clear();
}

// ---------------------------------------------------------------------------------------------
// Handles and dispatch.

namespace {

// The living windows. An entry is made in AttachWidgetImpl and taken out in DestroyWndImpl, and
// being listed here is what IsWindow tests.
std::unordered_map<HWND, CWndImpl*> g_handles;
// Never destroyed: widgets that die at exit still take their entries out.
std::unordered_map<const QObject*, CWndImpl*>& g_widgets = *new std::unordered_map<const QObject*, CWndImpl*>;
// The first handle given out is 0x10004, the next 0x10008, so a null handle matches no window.
std::uintptr_t g_nextHandle = 0x10000;
// Counts the ImplHold objects alive over all windows. While it is above zero some message or event
// is still on the stack, and DestroyWndImpl leaves the widget to deleteLater instead of deleting
// it under that code.
int g_dispatchDepth = 0;

// The holds on one implementation, and whether its window was destroyed while they lasted. It is
// kept outside CWndImpl so that the question can be asked by address alone.
struct ImplLife {
    int depth = 0;
    bool dead = false;
};
std::unordered_map<CWndImpl*, ImplLife> g_life;

HWND NewHandle()
{
    g_nextHandle += 4;   // never reused: a stale handle finds nothing
    // The handle is a number dressed as a pointer: it is looked up in g_handles and must not be
    // dereferenced.
    return reinterpret_cast<HWND>(g_nextHandle);
}

// Keeps a window's implementation alive while a message or an event is being handled for it,
// even when the window is destroyed meanwhile; its widget is then deleted later.
class ImplHold
{
public:
    explicit ImplHold(CWndImpl* impl) : m_impl(impl)
    {
        ++g_life[impl].depth;
        ++g_dispatchDepth;
    }
    ~ImplHold()
    {
        --g_dispatchDepth;
        auto it = g_life.find(m_impl);
        // The last hold frees a dead implementation. With two nested holds a destruction inside
        // marks it dead at depth 2; the inner exit brings the depth to 1 and keeps it, the outer
        // one to 0 and deletes it. For a living window the entry simply stays at depth 0.
        if (--it->second.depth == 0 && it->second.dead) {
            g_life.erase(it);
            delete m_impl;
        }
    }
    // Asked after a handler has run. It is valid while the hold exists, because the hold keeps the
    // entry in g_life.
    bool Gone() const { return g_life[m_impl].dead; }
    ImplHold(const ImplHold&) = delete;
    ImplHold& operator=(const ImplHold&) = delete;

private:
    CWndImpl* m_impl;
};

// Delivers a message to the window's object.
LRESULT Deliver(CWndImpl* impl, UINT message, WPARAM wParam, LPARAM lParam, bool fromToolkit, bool* defaulted)
{
    if (defaulted)
        *defaulted = false;
    // A window being destroyed hears nothing more. WM_DESTROY itself still gets through, since
    // DestroyWndImpl sends it before it sets the flag.
    if (!impl || !impl->wnd || impl->destroying)
        return 0;
    ImplHold hold(impl);
    // The message being handled is pushed on a stack of its window: Default repeats the last entry
    // and DefWindowProc marks it as defaulted. A message sent from within a handler pushes and
    // pops its own entry, so the outer one is on top again afterwards.
    impl->current.push_back({message, wParam, lParam, fromToolkit, false});
    CWnd* w = impl->wnd;
    LRESULT r = w->WindowProc(message, wParam, lParam);
    // If the handler destroyed the window, the entry is left to go with the implementation and
    // *defaulted stays false. The event filter then reports the event as handled, and Qt does not
    // pass it on to the dying widget.
    if (!hold.Gone()) {
        if (defaulted)
            *defaulted = impl->current.back().defaulted;
        impl->current.pop_back();
    }
    return r;
}

// Offers the rectangle to the window as WM_SIZING, whose handler may change it in place through
// lParam. True means that the rectangle was applied here or that the window is gone; false, that
// the window already has it and the caller goes on as usual.
bool DeliverUserSizing(CWndImpl* impl, WPARAM edge, RECT rect)
{
    if (!impl || !impl->wnd)
        return false;
    const RECT before = rect;
    Deliver(impl, WM_SIZING, edge, reinterpret_cast<LPARAM>(&rect), false, nullptr);
    if (!IsWindow(impl->hwnd))
        return true;
    RECT now;
    impl->wnd->GetWindowRect(&now);
    // Two conditions must hold for nothing to do: the handler left the rectangle alone and the
    // window stands there already. If 400 by 300 was offered and the handler rounds it to 384 by
    // 288, the comparison fails and the window is set to the new size.
    if (std::memcmp(&rect, &now, sizeof rect) == 0 && std::memcmp(&rect, &before, sizeof rect) == 0)
        return false;
    impl->wnd->SetWindowPos(nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                            SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
}

UINT MouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
{
    UINT f = 0;
    if (buttons & Qt::LeftButton) f |= MK_LBUTTON;
    if (buttons & Qt::RightButton) f |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton) f |= MK_MBUTTON;
    if (mods & Qt::ShiftModifier) f |= MK_SHIFT;
    if (mods & Qt::ControlModifier) f |= MK_CONTROL;
    return f;
}

LPARAM PointParam(int x, int y)
{
    // Each coordinate goes through a signed 16-bit value into its word: -5 is stored as 0xFFFB,
    // and GET_X_LPARAM gives -5 back.
    return MAKELPARAM(static_cast<WORD>(static_cast<short>(x)), static_cast<WORD>(static_cast<short>(y)));
}

// Translates a Qt key to the virtual key code of the messages; 0 means no equivalent. Such a key
// sends no WM_KEYDOWN or WM_KEYUP, but the text it types can still arrive as WM_CHAR. Letters,
// digits and F1 to F12 are computed from their distance to the first of their row.
UINT VirtualKey(int key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return static_cast<UINT>('A' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return static_cast<UINT>('0' + (key - Qt::Key_0));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return VK_F1 + static_cast<UINT>(key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab: case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return: case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Clear: return VK_CLEAR;
    case Qt::Key_MediaPlay: return VK_PLAY;
    case Qt::Key_Asterisk: return VK_MULTIPLY;
    case Qt::Key_Plus: return VK_ADD;
    case Qt::Key_Minus: return VK_SUBTRACT;
    case Qt::Key_Slash: return VK_DIVIDE;
    default: return 0;
    }
}

CWndImpl* ImplOfWidget(const QObject* o)
{
    auto it = g_widgets.find(o);
    return it == g_widgets.end() ? nullptr : it->second;
}

// Runs PreTranslateMessage from the target window up through its parents, then the
// application's; TRUE when one of them took the message.
// The toolkit passes an event its receiver ignores on to the receiver's parents: only the
// first receiver pre-translates it.
// The events the application is delivering (UiApplication), innermost last; an event is
// pre-translated once in each delivery, however far up it goes.
struct Delivery {
    // Identifies the delivery by the event's address; the pointer is compared and not read
    // through.
    const QEvent* event;
    bool pretranslated;
    bool charPretranslated = false;
};
std::vector<Delivery> g_deliveries;
// Stand in for the delivery stack when the event was not sent through UiApplication: the same
// pointer twice in a row counts as the same event on its way up.
const QEvent* g_lastPretranslated = nullptr;
const QEvent* g_lastCharPretranslated = nullptr;
// A key press is pre-translated once as WM_KEYDOWN and, when it types a character, once
// more as WM_CHAR.
// Data other than the desktop's file lists, dragged over a window with a drop target. The
// entry is always taken so that the moves come; its effect says whether the drop can happen.
bool DragToTarget(CWndImpl* impl, QDropEvent* de)
{
    // The dragged data is copied out for every drag event into an object that lives for this one
    // call, so a drop target must not keep the pointer to it.
    std::vector<std::pair<CString, std::string>> formats;
    for (const QString& f : de->mimeData()->formats()) {
        const QByteArray b = de->mimeData()->data(f);
        formats.push_back({FromQString(f), std::string(b.constData(), static_cast<size_t>(b.size()))});
    }
    COleDataObject data(std::move(formats));
    const QPoint p = de->position().toPoint();
    const CPoint point(p.x(), p.y());
    const DWORD keys = MouseFlags(de->buttons(), de->modifiers());
    CDropTarget* target = impl->dropTarget;
    // Copying is the one effect passed on to the toolkit: a target's answer without
    // DROPEFFECT_COPY refuses the drop.
    const auto answer = [de](bool copy) {
        de->setDropAction(copy ? Qt::CopyAction : Qt::IgnoreAction);
        if (copy)
            de->accept();
        else
            de->ignore();
    };
    switch (de->type()) {
    case QEvent::DragEnter:
        answer((target->OnDragEnter(impl->wnd, &data, keys, point) & DROPEFFECT_COPY) != 0);
        de->accept();
        return true;
    case QEvent::DragMove:
        answer((target->OnDragOver(impl->wnd, &data, keys, point) & DROPEFFECT_COPY) != 0);
        return true;
    default:
        // What is left is the drop, which ends the drag: the mark is reset before the target runs.
        impl->dragToTarget = false;
        answer(target->OnDrop(impl->wnd, &data, DROPEFFECT_COPY, point) != FALSE);
        return true;
    }
}

// Gives the message to the target window, then to its parents, then to the application, and
// returns true as soon as one takes it. The message is passed by reference: what a pre-translator
// changes in it is what the filter then delivers for mouse, wheel and key messages.
bool PreTranslate(CWndImpl* impl, const QEvent* ev, MSG& msg)
{
    const bool isChar = msg.message == WM_CHAR;
    Delivery* d = nullptr;
    // The innermost delivery is searched first. Others can lie beneath it when a handler runs an
    // event loop of its own, as a modal dialog does.
    for (auto it = g_deliveries.rbegin(); it != g_deliveries.rend() && !d; ++it)
        if (it->event == ev)
            d = &*it;
    if (d) {
        // One key press travels as a single event but gives two messages, WM_KEYDOWN and WM_CHAR,
        // so each has its own mark; with one mark the character would be passed over.
        bool& done = isChar ? d->charPretranslated : d->pretranslated;
        if (done)
            return false;
        done = true;
    } else {
        // An application that is not ours: the pointer of the last event tells.
        const QEvent*& last = isChar ? g_lastCharPretranslated : g_lastPretranslated;
        if (ev == last)
            return false;
        last = ev;
    }
    // Up to the top-level window only: a modal dialog's keys never reach the frame behind it.
    for (CWndImpl* p = impl; p; p = p->parent)
        if (p->wnd && p->wnd->PreTranslateMessage(&msg))
            return true;
    return AppPreTranslateMessage(&msg);
}

// The keys and buttons of the input event being handled: GetKeyState answers them, as the
// system answers the state at the time of the message being processed.
struct InputState {
    // False outside an input event; GetKeyState then asks the toolkit for the present state.
    bool valid = false;
    Qt::KeyboardModifiers modifiers;
    Qt::MouseButtons buttons;
};
InputState g_input;
LONG g_messageTime = 0;
// Any value but 0 replaces the time of the real events, both when an event is recorded and when
// GetMessageTime answers.
LONG g_testMessageTime = 0;

class InputScope
{
public:
    // The former state is saved and put back at the end, so an input event handled inside another
    // one's handler does not leave its keys and buttons behind for the outer one.
    InputScope(Qt::KeyboardModifiers m, Qt::MouseButtons b) : m_saved(g_input) { g_input = {true, m, b}; }
    ~InputScope() { g_input = m_saved; }
private:
    InputState m_saved;
};

// What an HDROP points to. The filter allocates it for WM_DROPFILES and DragFinish frees it.
struct DropFiles {
    std::vector<CString> files;
};

// Where the context menu event that a window passed up to its parents was given.
std::optional<QPoint> g_contextMenuPassedUp;

class WndEventFilter : public QObject
{
public:
    // The result tells Qt whether the event stops here. An input message that a handler took stops
    // it; one that reached the default handling lets it through, so that the widget keeps its own
    // behaviour. State changes such as focus, size or enabling are reported and then left to the
    // widget.
    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        CWndImpl* impl = ImplOfWidget(obj);
        if (!impl || !impl->wnd || impl->destroying)
            return false;
        // PreTranslateMessage or a handler may destroy the window before the event is done.
        ImplHold hold(impl);
        std::optional<InputScope> input;
        if (auto* ie = dynamic_cast<QInputEvent*>(ev)) {
            g_messageTime = g_testMessageTime ? g_testMessageTime : static_cast<LONG>(ie->timestamp());
            Qt::MouseButtons buttons = Qt::NoButton;
            // A mouse event is the one that brings buttons along. During a key or wheel event no
            // button is recorded, and GetKeyState answers accordingly.
            if (auto* me = dynamic_cast<QMouseEvent*>(ev))
                buttons = me->buttons();
            input.emplace(ie->modifiers(), buttons);
        }
        QWidget* w = impl->widget;
        if (ev->type() == QEvent::MouseButtonPress || ev->type() == QEvent::KeyPress)
            g_contextMenuPassedUp.reset();
        switch (ev->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: {
            auto* me = static_cast<QMouseEvent*>(ev);
            UINT msg = WM_MOUSEMOVE;
            const bool press = ev->type() == QEvent::MouseButtonPress;
            // A double click takes the place of the second press: the window sees down, up, double
            // click, up. A handler that counts presses has to handle both messages.
            const bool dbl = ev->type() == QEvent::MouseButtonDblClick;
            if (ev->type() != QEvent::MouseMove) {
                switch (me->button()) {
                case Qt::LeftButton: msg = press ? WM_LBUTTONDOWN : dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONUP; break;
                case Qt::RightButton: msg = press ? WM_RBUTTONDOWN : dbl ? WM_RBUTTONDBLCLK : WM_RBUTTONUP; break;
                case Qt::MiddleButton: msg = press ? WM_MBUTTONDOWN : dbl ? WM_MBUTTONDBLCLK : WM_MBUTTONUP; break;
                // Other buttons have no message here and go to the widget untouched.
                default: return false;
                }
            }
            // lParam holds the point in the window's own coordinates, worked out from the global
            // position, while the point in MSG stays in screen coordinates.
            const QPoint p = w->mapFromGlobal(me->globalPosition().toPoint());
            MSG m{impl->hwnd, msg, MouseFlags(me->buttons(), me->modifiers()), PointParam(p.x(), p.y()),
                  {static_cast<LONG>(me->globalPosition().x()), static_cast<LONG>(me->globalPosition().y())}};
            if (PreTranslate(impl, ev, m))
                return true;
            bool defaulted = false;
            Deliver(impl, m.message, m.wParam, m.lParam, true, &defaulted);
            return !defaulted;
        }
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* de = static_cast<QDropEvent*>(ev);
            const bool files = impl->acceptFiles && de->mimeData() && de->mimeData()->hasUrls();
            // The choice is made once, on entry, and holds for the whole drag, so that move, leave
            // and drop reach the same receiver. A list of files goes to a window that accepts
            // files even when it has a drop target too.
            if (ev->type() == QEvent::DragEnter)
                impl->dragToTarget = !files && impl->dropTarget && de->mimeData();
            if (impl->dragToTarget)
                return DragToTarget(impl, de);
            if (!files)
                return false;
            de->acceptProposedAction();
            return true;
        }
        case QEvent::DragLeave:
            // The target hears of the leave when it was offered the entry; a drag of files has
            // nothing to undo.
            if (impl->dragToTarget && impl->dropTarget) {
                impl->dragToTarget = false;
                impl->dropTarget->OnDragLeave(impl->wnd);
                return true;
            }
            return false;
        case QEvent::Drop: {
            auto* de = static_cast<QDropEvent*>(ev);
            if (impl->dragToTarget)
                return DragToTarget(impl, de);
            if (!impl->acceptFiles || !de->mimeData())
                return false;
            // Ownership passes to the handler of WM_DROPFILES, which ends with DragFinish. Links
            // that are not local files are skipped, so the list can be empty.
            auto* drop = new DropFiles;
            for (const QUrl& url : de->mimeData()->urls())
                if (url.isLocalFile())
                    drop->files.push_back(FromQString(url.toLocalFile()));
            de->acceptProposedAction();
            bool defaulted = false;
            const HDROP h = reinterpret_cast<HDROP>(drop);
            Deliver(impl, WM_DROPFILES, reinterpret_cast<WPARAM>(h), 0, false, &defaulted);
            // With no handler nobody has taken the list over, so it is freed here.
            if (defaulted)
                DragFinish(h);
            return true;
        }
        case QEvent::Wheel: {
            auto* we = static_cast<QWheelEvent*>(ev);
            const QPoint g = we->globalPosition().toPoint();
            // The wheel's turn, 120 for one notch of a usual mouse and positive away from the
            // user. It goes into the high word as a signed value, with the keys and buttons in the
            // low word.
            const int delta = we->angleDelta().y();
            // Unlike the other mouse messages, WM_MOUSEWHEEL carries screen coordinates in lParam.
            MSG m{impl->hwnd, WM_MOUSEWHEEL,
                  MAKEWPARAM(static_cast<WORD>(MouseFlags(we->buttons(), we->modifiers())),
                             static_cast<WORD>(static_cast<short>(delta))),
                  PointParam(g.x(), g.y()), {g.x(), g.y()}};
            if (PreTranslate(impl, ev, m))
                return true;
            bool defaulted = false;
            Deliver(impl, m.message, m.wParam, m.lParam, true, &defaulted);
            return !defaulted;
        }
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto* ke = static_cast<QKeyEvent*>(ev);
            const UINT vk = VirtualKey(ke->key());
            const bool down = ev->type() == QEvent::KeyPress;
            // Bit 0 is a repeat count of 1, bit 30 says that the key was down before and bit 31
            // that it is being released. An auto-repeated press sets bit 30; a release sets both.
            LPARAM lp = 1 | (ke->isAutoRepeat() ? (1 << 30) : 0) | (down ? 0 : (3 << 30));
            MSG m{impl->hwnd, down ? WM_KEYDOWN : WM_KEYUP, vk, lp, {0, 0}};
            if (vk != 0 && PreTranslate(impl, ev, m))
                return true;
            // Starts as true so that a key without a virtual code goes on to the character part
            // below, as one whose WM_KEYDOWN nobody handled does.
            bool defaulted = true;
            if (vk != 0)
                Deliver(impl, m.message, m.wParam, m.lParam, true, &defaulted);
            // A key that a handler took types no character. A handler may also have closed the
            // window; the hold above keeps impl readable for this test.
            if (!defaulted || impl->destroying)
                return true;
            if (down && !ke->text().isEmpty()) {
                const CString ch = FromQString(ke->text());
                // Text of one byte from 0x20 up becomes WM_CHAR. Return (0x0D) and Backspace
                // (0x08) stay below that and are seen as WM_KEYDOWN alone.
                if (ch.GetLength() == 1 && static_cast<unsigned char>(ch[0]) >= 0x20) {
                    MSG c{impl->hwnd, WM_CHAR, static_cast<unsigned char>(ch[0]), lp, {0, 0}};
                    if (PreTranslate(impl, ev, c))
                        return true;
                    bool charDefaulted = false;
                    Deliver(impl, WM_CHAR, static_cast<unsigned char>(ch[0]), lp, true, &charDefaulted);
                    return !charDefaulted;
                }
            }
            return false;
        }
        case QEvent::FocusIn:
        case QEvent::FocusOut: {
            // A menu (the menu bar, a popup menu) opening or closing leaves the focus where it is,
            // as a Windows menu does: a tree keeps its selection for the command chosen there. A
            // click on the menu bar gives the focus to its window in Qt, not in Windows.
            QWidget* other = QApplication::focusWidget();
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(ev)->reason();
            // The place of the pointer is looked at for a focus change by mouse, since that is the
            // case in which a click on the menu bar can be the cause.
            QWidget* under = reason == Qt::MouseFocusReason ? QApplication::widgetAt(QCursor::pos()) : nullptr;
            const bool onMenuBar = under && (qobject_cast<QMenuBar*>(under) ||
                                             qobject_cast<QMenuBar*>(under->parentWidget()));
            if (reason == Qt::PopupFocusReason || onMenuBar || qobject_cast<QMenuBar*>(other) ||
                qobject_cast<QMenu*>(other))
                return false;
            const bool in = ev->type() == QEvent::FocusIn;
            // The other window of the change, found from the toolkit's present focus widget. Null
            // is sent when there is none, when it is this widget itself or when it belongs to no
            // window of ours.
            CWnd* o = (other && other != w) ? WndOfWidget(other) : nullptr;
            Deliver(impl, in ? WM_SETFOCUS : WM_KILLFOCUS, reinterpret_cast<WPARAM>(o ? o->m_hWnd : nullptr), 0,
                    false, nullptr);
            return false;
        }
        case QEvent::Resize: {
            auto* re = static_cast<QResizeEvent*>(ev);
            // A border dragged by the user: the window may change the rectangle first.
            if (ev->spontaneous() && w->isWindow() && impl->wnd && (impl->style & WS_THICKFRAME)) {
                RECT r;
                impl->wnd->GetWindowRect(&r);
                // The rectangle was changed or the window is gone, so this size is no longer
                // reported; where the size did change, the new resize event brings its own
                // WM_SIZE.
                if (DeliverUserSizing(impl, WMSZ_BOTTOMRIGHT, r))
                    return false;
            }
            Deliver(impl, WM_SIZE, SIZE_RESTORED,
                    MAKELPARAM(static_cast<WORD>(re->size().width()), static_cast<WORD>(re->size().height())), false,
                    nullptr);
            return false;
        }
        case QEvent::WindowStateChange: {
            // The system menu's minimise and maximise reach the window as WM_SYSCOMMAND; a
            // window that handles them keeps its former state.
            auto* se = static_cast<QWindowStateChangeEvent*>(ev);
            // Changes made by the program itself, through ShowWindow for instance, are not the
            // user's command and send nothing.
            if (!w->isWindow() || !impl->wnd || !ev->spontaneous())
                return false;
            const Qt::WindowStates now = w->windowState();
            WPARAM cmd = 0;
            // The old state is compared so that entering a state counts and staying in it does
            // not. Returning to normal yields no command.
            if ((now & Qt::WindowMinimized) && !(se->oldState() & Qt::WindowMinimized))
                cmd = SC_MINIMIZE;
            else if ((now & Qt::WindowMaximized) && !(se->oldState() & Qt::WindowMaximized))
                cmd = SC_MAXIMIZE;
            if (!cmd)
                return false;
            bool defaulted = true;
            Deliver(impl, WM_SYSCOMMAND, cmd, 0, false, &defaulted);
            // The change has already happened when the event arrives, so a handler that took the
            // command has it undone here. The handle is checked first because that handler may
            // have closed the window.
            if (!defaulted && IsWindow(impl->hwnd))
                w->setWindowState(se->oldState());
            return false;
        }
        case QEvent::Show: {
            // Placed while hidden: the rectangle asked for holds the frame now known.
            if (impl->outerBeforeShown && w->isWindow()) {
                const QRect outer = *impl->outerBeforeShown;
                impl->outerBeforeShown.reset();
                const QSize extra = w->frameGeometry().size() - w->geometry().size();
                if (extra != QSize(0, 0)) {
                    w->move(outer.topLeft());
                    // The size set before showing was the outer one. If 400 by 300 was asked for
                    // and the frame adds 8 by 30, the inside is set to 392 by 270. Without a frame
                    // the widget has the right size already.
                    w->resize(std::max(0, outer.width() - extra.width()), std::max(0, outer.height() - extra.height()));
                }
            }
            return false;
        }
        case QEvent::Close: {
            // Qt must not close the widget on its own: the event is refused and WM_CLOSE decides.
            // A handler may keep the window open, and the default handling destroys it.
            ev->ignore();
            Deliver(impl, WM_CLOSE, 0, 0, false, nullptr);
            return true;
        }
        case QEvent::ContextMenu: {
            auto* ce = static_cast<QContextMenuEvent*>(ev);
            // Unanswered, the window's default handling has passed the message up to its
            // parent windows already; the toolkit then passes a copy of the event up the
            // parent widgets, which must not offer it again (until the next press).
            if (g_contextMenuPassedUp && *g_contextMenuPassedUp == ce->globalPos())
                return false;
            bool defaulted = false;
            Deliver(impl, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(impl->hwnd),
                    PointParam(ce->globalPos().x(), ce->globalPos().y()), true, &defaulted);
            // Without a handler here or in a parent the message has been through the whole chain,
            // so the place is remembered and the copies for the parent widgets are let go by.
            if (defaulted && impl->parent && impl->parent->hwnd)
                g_contextMenuPassedUp = ce->globalPos();
            return !defaulted;
        }
        case QEvent::Leave:
            Deliver(impl, WM_MOUSELEAVE, 0, 0, false, nullptr);
            return false;
        case QEvent::EnabledChange:
            Deliver(impl, WM_ENABLE, w->isEnabled() ? TRUE : FALSE, 0, false, nullptr);
            return false;
        default:
            return false;
        }
    }
};

WndEventFilter* g_filter = nullptr;

// Posted messages travel as events to this object and are delivered if the window still exists.
class PostedMessageEvent : public QEvent
{
public:
    static QEvent::Type Kind()
    {
        // The event type is drawn from Qt's registry at the first use and stays the same for the
        // rest of the program.
        static const int t = QEvent::registerEventType();
        return static_cast<QEvent::Type>(t);
    }
    PostedMessageEvent(HWND h, UINT m, WPARAM w, LPARAM l) : QEvent(Kind()), hwnd(h), message(m), wParam(w), lParam(l) {}
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class PostDispatcher : public QObject
{
public:
    bool event(QEvent* ev) override
    {
        if (ev->type() != PostedMessageEvent::Kind())
            return QObject::event(ev);
        auto* pe = static_cast<PostedMessageEvent*>(ev);
        // The window is looked up at delivery, not at posting: it may have been destroyed while
        // the message waited, and the message is then dropped.
        if (CWndImpl* impl = ImplOf(pe->hwnd)) {
            MSG m{pe->hwnd, pe->message, pe->wParam, pe->lParam, {0, 0}};
            bool taken = false;
            // A posted message is pre-translated like an input message, from the window up through
            // its parents and then by the application, but without the delivery marks, since this
            // event is received once. Deliver gets the values as they were posted.
            for (CWndImpl* p = impl; p && !taken; p = p->parent)
                taken = p->wnd && p->wnd->PreTranslateMessage(&m);
            if (!taken && !AppPreTranslateMessage(&m))
                Deliver(impl, pe->message, pe->wParam, pe->lParam, false, nullptr);
        }
        return true;
    }
};
PostDispatcher* g_postDispatcher = nullptr;

std::map<std::string, WndClassFactory>& Factories()
{
    // Made at the first call, so a class can be registered from the initialisation of another
    // static object without regard to the order.
    static std::map<std::string, WndClassFactory> f;
    return f;
}

// Makes class names independent of case: "Button" and "BUTTON" give the same key. Letters outside
// a to z stay as they are, and null gives the empty name.
std::string UpperName(const char* s)
{
    std::string n = s ? s : "";
    for (char& c : n)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return n;
}

} // namespace

bool UserSizing(CWnd* wnd, WPARAM edge, const RECT& rect)
{
    return wnd && DeliverUserSizing(wnd->Impl(), edge, rect);
}

PaintedWidget::PaintedWidget(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // The toolkit fills the background before paintEvent draws, which is why WM_ERASEBKGND has
    // nothing left to do and simply answers 1.
    setAutoFillBackground(true);
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
}

void PaintedWidget::paintEvent(QPaintEvent* pe)
{
    CWndImpl* impl = ImplOfWidget(this);
    if (!impl || !impl->wnd) {
        QWidget::paintEvent(pe);
        return;
    }
    // Nothing was invalidated (the layers changed: XOR feedback, direct drawings, an OpenGL
    // image; or the toolkit exposed the window): the kept scene and the layers over it.
    if (impl->invalid.isEmpty() && gdi::KeptSceneServes(this)) {
        QPainter painter(this);
        if (const QImage* scene = gdi::WindowScene(this))
            painter.drawImage(0, 0, *scene);
        gdi::PaintWindowLayers(this, painter);
        return;
    }
    gdi::BeginWindowPaint(this);
    // With a scene image the handlers draw into it and it is copied to the window afterwards, so
    // that it can serve later repaints. Without one they draw on the widget directly.
    QImage* scene = gdi::BeginScenePaint(this, palette().brush(backgroundRole()));
    {
        QPainter scenePainter;
        if (scene)
            scenePainter.begin(scene);
        QPainter painter(this);
        // Set for the time of WM_PAINT: PaintPainterOf hands this painter out, and WindowPainting
        // takes a set pointer as the sign that a paint is under way.
        impl->paintPainter = scene ? &scenePainter : &painter;
        impl->paintRect = pe->rect();
        // Emptied before the handlers run, not after, so that an area they invalidate while
        // drawing stays noted for the next paint.
        impl->invalid = QRect();
        Deliver(impl, WM_PAINT, 0, 0, false, nullptr);
        // A handler may destroy the window while it paints. The widget is then still there,
        // waiting for deleteLater, but impl may be freed and has to be looked up again.
        CWndImpl* still = ImplOfWidget(this);
        if (!still)
            return;
        still->paintPainter = nullptr;
        if (scene) {
            // The scene's painter is ended before the image is drawn, so that no drawing is
            // pending on it.
            scenePainter.end();
            painter.drawImage(0, 0, *scene);
        }
        gdi::PaintWindowLayers(this, painter);
    }
}

// The paint road for a widget that is not a PaintedWidget and can draw itself. WM_PAINT goes to
// the window first; false tells the caller that it reached the default handling and the window
// drew nothing of its own.
bool PaintThroughWindow(QWidget* widget, QPaintEvent* pe)
{
    CWndImpl* impl = ImplOfWidget(widget);
    if (!impl || !impl->wnd || impl->destroying)
        return false;
    gdi::BeginWindowPaint(widget);
    bool defaulted = true;
    {
        QPainter painter(widget);
        impl->paintPainter = &painter;
        impl->paintRect = pe->rect();
        impl->invalid = QRect();
        Deliver(impl, WM_PAINT, 0, 0, false, &defaulted);
        if (CWndImpl* still = ImplOfWidget(widget)) {
            still->paintPainter = nullptr;
            // The layers go on top of what a handler has drawn. After the default handling the
            // widget has yet to paint, and layers drawn now would be covered by it.
            if (!defaulted)
                gdi::PaintWindowLayers(widget, painter);
        } else {
            // The window is gone, so there is nothing left for the widget to draw.
            return true;
        }
    }
    return !defaulted;
}

namespace gdi {

bool WindowPainting(QWidget* widget)
{
    const CWndImpl* impl = widget ? ImplOfWidget(widget) : nullptr;
    return impl && impl->paintPainter;
}

// Asks for no repaint during a paint: the layers are drawn at its end anyway, and a request made
// from inside it would bring one paint after another.
void RepaintWindowLayers(QWidget* widget)
{
    if (widget && !WindowPainting(widget))
        widget->update();
}

} // namespace gdi

// A name registered again, in whatever case, replaces the former factory; windows that exist
// already are not touched.
void RegisterWndClass(const char* className, WndClassFactory factory)
{
    Factories()[UpperName(className)] = factory;
}

void RegisterStandardControls();   // Controls.cpp
void RegisterDialogClass();        // Dialog.cpp
void RegisterCommonControls();     // CommonControls.cpp

CWndImpl* MakeWndImpl(const char* className, DWORD style, QWidget* parentWidget)
{
    // The built-in classes are registered with the first window. The flag is set before the calls,
    // so that a nested call during the registration would not start it again.
    static bool registered = false;
    if (!registered) {
        registered = true;
        RegisterStandardControls();
        RegisterDialogClass();
        RegisterCommonControls();
    }
    const std::string name = UpperName(className);
    if (!name.empty()) {
        auto it = Factories().find(name);
        // An unknown class name makes the creation fail, while an empty or null name gives the
        // plain painted window below.
        if (it == Factories().end())
            return nullptr;
        CWndImpl* impl = it->second(style, parentWidget);
        if (impl)
            impl->className = name;
        return impl;
    }
    auto* impl = new CWndImpl;
    impl->widget = new PaintedWidget(parentWidget);
    return impl;
}

CWndImpl* ImplOf(HWND hwnd)
{
    auto it = g_handles.find(hwnd);
    return it == g_handles.end() ? nullptr : it->second;
}

QWidget* WidgetOf(const CWnd* wnd)
{
    return (wnd && wnd->Impl()) ? wnd->Impl()->widget.data() : nullptr;
}

QWidget* WidgetOf(HWND hwnd)
{
    CWndImpl* impl = ImplOf(hwnd);
    return impl ? impl->widget.data() : nullptr;
}

// Climbs to the nearest widget that is a window here, so that a part inside a composite control,
// such as the line edit of a combo box, counts as that control.
CWnd* WndOfWidget(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (CWndImpl* impl = ImplOfWidget(w))
            return impl->wnd;
    return nullptr;
}

QPainter* PaintPainterOf(const CWnd* wnd)
{
    return (wnd && wnd->Impl()) ? wnd->Impl()->paintPainter : nullptr;
}

QRect PaintRectOf(const CWnd* wnd)
{
    return (wnd && wnd->Impl()) ? wnd->Impl()->paintRect : QRect();
}

// ---------------------------------------------------------------------------------------------
// CWndImpl.

CWndImpl::CWndImpl() = default;

CWndImpl::~CWndImpl()
{
    for (auto& t : timers)
        delete t.second;
}

LRESULT CWndImpl::Send(UINT message, WPARAM wParam, LPARAM lParam)
{
    return Deliver(this, message, wParam, lParam, false, nullptr);
}

// Reports as WM_COMMAND with the id in the low word and the code in the high word. The control's
// handle goes along in lParam: it tells the receiver that a control speaks and not a menu, and
// lets WindowProc offer the message back to the control first.
void CWndImpl::NotifyCommand(UINT code)
{
    CWnd* target = wnd ? wnd->GetNotifyTarget() : nullptr;
    if (target && target->m_hWnd)
        ::SendMessage(target->m_hWnd, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), static_cast<WORD>(code)),
                      reinterpret_cast<LPARAM>(hwnd));
}

// Fills in the sender's three fields of the caller's structure. It usually is the head of a larger
// one and has to live until the send returns, since the receiver gets its address. Without a
// receiver the answer is 0.
LRESULT CWndImpl::NotifyParent(NMHDR* header, UINT code)
{
    header->hwndFrom = hwnd;
    header->idFrom = id;
    header->code = code;
    CWnd* target = wnd ? wnd->GetNotifyTarget() : nullptr;
    if (!target || !target->m_hWnd)
        return 0;
    return ::SendMessage(target->m_hWnd, WM_NOTIFY, id, reinterpret_cast<LPARAM>(header));
}

// The default answers, reached through DefWindowProc when no handler took the message, or directly
// while a window is being made.
LRESULT CWndImpl::ClassProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETTEXT: {
        const char* s = reinterpret_cast<const char*>(lParam);
        text = s ? s : "";
        if (widget)
            widget->setWindowTitle(ToQString(s));
        return TRUE;
    }
    case WM_GETTEXT: {
        char* buf = reinterpret_cast<char*>(lParam);
        const CString& t = text;
        if (!buf || wParam == 0)
            return 0;
        // wParam is the buffer's size with the terminating null. "Hello" into a buffer of 4 copies
        // "Hel" and returns 3. The test for 0 above keeps wParam - 1 from wrapping round.
        const size_t n = std::min<size_t>(static_cast<size_t>(t.GetLength()), wParam - 1);
        std::memcpy(buf, t.GetString(), n);
        buf[n] = '\0';
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
        return text.GetLength();
    case WM_CLOSE:
        if (wnd)
            wnd->DestroyWindow();
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_NCHITTEST: {
        // No non-client area of our own: the widget is the client area.
        if (!widget)
            return HTNOWHERE;
        // The words are read as signed, because screen coordinates are negative on a monitor left
        // of or above the main one.
        const QPoint at(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        return widget->rect().contains(widget->mapFromGlobal(at)) ? HTCLIENT : HTNOWHERE;
    }
    case WM_CONTEXTMENU:
    case WM_HELP:
        // Unhandled, they go up to the parent.
        if (parent && parent->hwnd)
            return ::SendMessage(parent->hwnd, message, wParam, lParam);
        return 0;
    case WM_GETDLGCODE:
        return 0;
    case WM_SHOWWINDOW:
        return 0;
    case WM_SETFONT: {
        // The handle is stored, not the font, and is looked up again whenever the font is needed:
        // the caller's font object has to live as long as the window uses it. It is stored before
        // WindowQFont is called, which reads it from here.
        font = reinterpret_cast<HFONT__*>(wParam);
        if (widget)
            widget->setFont(WindowQFont(this));
        if (lParam && widget) {
            invalid = widget->rect();
            widget->update();
        }
        return 0;
    }
    case WM_GETFONT:
        // A window without a font of its own names the stock font, so that a caller can select the
        // answer into a device context.
        return reinterpret_cast<LRESULT>(font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
    case WM_SETICON: {
        // The slot is taken by reference to swap the handle in place. The former handle is
        // returned because it still belongs to whoever set it.
        HICON__*& slot = wParam == ICON_BIG ? bigIcon : smallIcon;
        HICON__* previous = slot;
        slot = reinterpret_cast<HICON__*>(lParam);
        if (widget && widget->isWindow()) {
            // The toolkit keeps its own copy of the pictures; the handles stay the caller's.
            QIcon shown;
            for (HICON__* h : {smallIcon, bigIcon})
                if (const QImage* img = h ? IconImage(h) : nullptr)
                    shown.addPixmap(QPixmap::fromImage(*img));
            widget->setWindowIcon(shown);
        }
        return reinterpret_cast<LRESULT>(previous);
    }
    case WM_GETICON:
        return reinterpret_cast<LRESULT>(wParam == ICON_BIG ? bigIcon : smallIcon);
    case WM_DRAWITEM: {
        auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        if (!d)
            return FALSE;
        // For a menu entry the field hwndItem holds a menu handle and not a window's, so the two
        // cases must be told apart before it is used. A control's item goes back to the control
        // itself.
        if (d->CtlType == ODT_MENU) {
            CMenu* m = CMenu::FromHandle(reinterpret_cast<HMENU>(d->hwndItem));
            if (!m)
                return FALSE;
            m->DrawItem(d);
            return TRUE;
        }
        LRESULT r = 0;
        return ReflectToControl(this, d->hwndItem, OCM_DRAWITEM, wParam, lParam, &r) ? TRUE : FALSE;
    }
    case WM_MEASUREITEM: {
        auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        if (!m)
            return FALSE;
        if (m->CtlType == ODT_MENU) {
            // The structure for measuring carries no menu handle, so the menu at work is asked for
            // here. For a control its id is all that is given, and the first child with that id is
            // taken.
            CMenu* menu = CMenu::FromHandle(CMenu::MenuBeingMeasured());
            if (!menu)
                return FALSE;
            menu->MeasureItem(m);
            return TRUE;
        }
        for (CWndImpl* c : children) {
            if (c->id == m->CtlID) {
                LRESULT r = 0;
                return ReflectToControl(this, c->hwnd, OCM_MEASUREITEM, wParam, lParam, &r) ? TRUE : FALSE;
            }
        }
        return FALSE;
    }
    default:
        return 0;
    }
}

QRect CWndImpl::ClientArea() const
{
    return widget ? QRect(QPoint(0, 0), widget->size()) : QRect();
}

// Offers a parent's message back to the control it is about. False means that the control has no
// handler for it and the parent should go on; the handler's own answer goes to *result. A window
// is not reflected to itself, which would send the same message round again.
bool ReflectToControl(CWndImpl* from, HWND control, UINT reflected, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    CWndImpl* c = ImplOf(control);
    if (!c || c == from || !c->wnd || c->destroying)
        return false;
    // The handler is looked for before anything is sent. A control may answer with a plain message
    // handler, or with one for the single notification or command code, and these are kept in
    // separate lists.
    bool has = c->handlers.FindMessage(reflected) != nullptr;
    if (!has && reflected == OCM_NOTIFY && lParam)
        has = c->handlers.FindNotifyReflect(reinterpret_cast<NMHDR*>(lParam)->code) != nullptr;
    if (!has && reflected == OCM_COMMAND)
        has = c->handlers.FindCommandReflect(HIWORD(wParam)) != nullptr;
    if (!has)
        return false;
    const LRESULT r = Deliver(c, reflected, wParam, lParam, false, nullptr);
    if (result)
        *result = r;
    return true;
}

// Tries the window's font handle or, without one, the stock font; if the handle leads to no usable
// font object, the widget's own font is used.
QFont WindowQFont(const CWndImpl* impl)
{
    HGDIOBJ h = (impl && impl->font) ? static_cast<HGDIOBJ>(impl->font) : GetStockObject(DEFAULT_GUI_FONT);
    LOGFONT lf{};
    if (CGdiObject* o = CGdiObject::FromHandle(h))
        if (auto* f = dynamic_cast<CFont*>(o); f && f->GetLogFont(&lf))
            return gdi::MakeQFont(lf);
    return impl && impl->widget ? impl->widget->font() : QFont();
}

// Has one item drawn by the program: wraps the running painter in a device context and sends
// WM_DRAWITEM. Context and structure live for this call, so a handler must finish its drawing
// before it returns.
void SendOwnerDraw(CWndImpl* impl, QPainter& painter, UINT ctlType, UINT itemId, UINT itemAction, UINT itemState,
                   const QRect& rect, std::uintptr_t itemData)
{
    if (!impl || !impl->wnd)
        return;
    std::unique_ptr<CDC> dc = gdi::CreatePainterDC(&painter, impl->widget, impl->wnd);
    // The font is asked for by message and not read from the field, so that a handler for
    // WM_GETFONT has its say.
    HGDIOBJ fontHandle = reinterpret_cast<HGDIOBJ>(impl->Send(WM_GETFONT));
    if (fontHandle)
        dc->SelectObject(fontHandle);
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ctlType;
    dis.CtlID = impl->id;
    dis.itemID = itemId;
    dis.itemAction = itemAction;
    dis.itemState = itemState;
    dis.hwndItem = impl->hwnd;
    dis.hDC = dc->m_hDC;
    // Right and bottom lie one past the last pixel: an item at 10, 5 of 100 by 20 gives 10, 5,
    // 110, 25.
    dis.rcItem = RECT{rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
    dis.itemData = itemData;
    // The parent gets the message first and, by default, reflects it to the control. A window
    // without a parent is asked directly.
    CWndImpl* target = impl->parent;
    if (target && target->hwnd)
        ::SendMessage(target->hwnd, WM_DRAWITEM, impl->id, reinterpret_cast<LPARAM>(&dis));
    else
        ReflectToControl(nullptr, impl->hwnd, OCM_DRAWITEM, impl->id, reinterpret_cast<LPARAM>(&dis), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Attaching and destroying.

BOOL AttachWidgetImpl(CWnd* wnd, CWndImpl* impl, CWnd* parent, UINT id, DWORD style, DWORD exStyle)
{
    // The function owns impl and its widget from the call on: when the arguments cannot be used,
    // both are deleted here and the caller must not touch them again.
    if (!wnd || !impl || !impl->widget || wnd->m_hWnd) {
        if (impl) {
            delete impl->widget.data();
            delete impl;
        }
        return FALSE;
    }
    EnsureUiApplication();
    impl->hwnd = NewHandle();
    impl->wnd = wnd;
    // The creator stays the same for the window's life, while wnd changes when another object
    // subclasses the window. PostNcDestroy goes to the creator.
    impl->creator = wnd;
    impl->id = id;
    impl->style = style;
    impl->exStyle = exStyle;
    CWndImpl* parentImpl = parent ? parent->Impl() : nullptr;
    // A child joins the end of its parent's list, so the order of creation is also the order for
    // the Tab key and for groups. Any other window keeps its parent as owner and is not in that
    // list.
    if (parentImpl && (style & WS_CHILD)) {
        impl->parent = parentImpl;
        parentImpl->children.push_back(impl);
    } else {
        impl->owner = parent;
    }
    wnd->m_hWnd = impl->hwnd;
    wnd->m_pImpl = impl;
    g_handles[impl->hwnd] = impl;
    // A widget deleted by the toolkit (with a parent, later) must not leave its address in
    // the map: a new widget at the same address would find this window.
    impl->widgetKey = impl->widget.data();
    g_widgets[impl->widgetKey] = impl;
    QObject::connect(impl->widget.data(), &QObject::destroyed, [key = impl->widgetKey] { g_widgets.erase(key); });
    gdi::RegisterWidgetWindow(impl->widget, wnd);
    // The handlers are in place before PreSubclassWindow and WM_CREATE, so a class can handle its
    // own creation. The filter follows once the tables know the widget, as it finds the window
    // through them.
    wnd->RegisterHandlers(impl->handlers);
    impl->widget->installEventFilter(g_filter);
    // Every window gets WM_MOUSEMOVE, held button or not.
    impl->widget->setMouseTracking(true);
    impl->Created();
    wnd->PreSubclassWindow();
    if (!ImplOf(impl->hwnd))
        return FALSE;
    if (style & WS_DISABLED)
        impl->widget->setEnabled(false);
    // The handle is kept aside because the WM_CREATE handler may destroy the window and impl with
    // it. An answer of -1 refuses the creation: the window is destroyed if it still exists, and
    // the caller gets FALSE.
    const HWND h = impl->hwnd;
    if (impl->Send(WM_CREATE, 0, 0) == -1) {
        if (ImplOf(h))
            wnd->DestroyWindow();
        return FALSE;
    }
    if (!ImplOf(h))
        return FALSE;
    if (style & WS_VISIBLE)
        impl->widget->show();
    else if ((style & WS_CHILD) && !impl->borrowedWidget && !impl->widget->isVisible())
        impl->widget->hide();   // stays hidden when its parent shows, until it is shown
    return TRUE;
}

// Makes a window of an existing widget. When the attachment is refused at once, for instance
// because wnd has a window already, the widget is deleted together with the new implementation.
BOOL AttachWidget(CWnd* wnd, QWidget* widget, CWnd* parent, UINT id, DWORD style, DWORD exStyle)
{
    if (!widget)
        return FALSE;
    auto* impl = new CWndImpl;
    impl->widget = widget;
    return AttachWidgetImpl(wnd, impl, parent, id, style, exStyle);
}

// Takes a window apart in a fixed order: message, children, timers, tables, widget, objects,
// memory. A second call during the work returns at once through the destroying flag.
void DestroyWndImpl(CWndImpl* impl)
{
    if (!impl || impl->destroying)
        return;
    const HWND h = impl->hwnd;
    // Sent while the handle, the children and the widget are all still there, so that a handler
    // can read its controls a last time.
    impl->Send(WM_DESTROY, 0, 0);
    impl->destroying = true;
    // Children after their parent, as the system does.
    std::vector<CWndImpl*> kids = impl->children;
    for (CWndImpl* c : kids)
        DestroyWndImpl(c);
    for (auto& t : impl->timers) {
        t.second->stop();
        // Deleted later, since the window may be closing from the WM_TIMER handler of this very
        // timer.
        t.second->deleteLater();
    }
    impl->timers.clear();
    if (impl->parent) {
        auto& v = impl->parent->children;
        v.erase(std::remove(v.begin(), v.end(), impl), v.end());
    }
    // A child still listed here would keep a pointer to the memory freed below, so it is cut
    // loose.
    for (CWndImpl* c : impl->children)
        c->parent = nullptr;
    impl->children.clear();
    g_handles.erase(h);
    // The entry goes if it still names this window; after the widget's death the address may
    // belong to another one.
    if (auto it = g_widgets.find(impl->widgetKey); it != g_widgets.end() && it->second == impl)
        g_widgets.erase(it);
    QWidget* widget = impl->widget.data();
    if (widget) {
        widget->removeEventFilter(g_filter);
        // A borrowed widget belongs to someone else: it loses the event filter and is otherwise
        // left as it is.
        if (!impl->borrowedWidget) {
            widget->hide();
            if (g_dispatchDepth > 0) {
                // It outlives its window until the event loop deletes it: out of its parent, it
                // gets none of the parent's changes (enabling, fonts, paints) that would reach
                // back into the window freed below.
                widget->setParent(nullptr);
                widget->deleteLater();
            } else {
                delete widget;
            }
        }
    }
    // Every object on the window lets go of it: the one its messages go to, and the creator
    // even when another object subclassed the window.
    CWnd* creator = impl->creator;
    CWnd* objects[3] = {impl->wnd, impl->tempWnd.get(), creator};
    for (CWnd* o : objects) {
        // An object is cleared when it still points to this window; one that has let go, or has
        // another window by now, is left alone.
        if (o && o->Impl() == impl) {
            o->m_hWnd = nullptr;
            o->m_pImpl = nullptr;
        }
    }
    // The object may delete itself in PostNcDestroy. Its pointers are cleared before the call, so
    // its destructor finds no window, and it is not touched afterwards.
    if (creator && creator != impl->tempWnd.get())
        creator->PostNcDestroy();
    ImplLife& life = g_life[impl];
    // If a message for this window is still on the stack, the memory stays and the last ImplHold
    // frees it.
    if (life.depth > 0) {
        life.dead = true;
    } else {
        g_life.erase(impl);
        delete impl;
    }
}

// ---------------------------------------------------------------------------------------------
// CWnd.

IMPLEMENT_DYNAMIC(CWnd, CObject)

CWnd::CWnd() = default;

CWnd::CWnd(const CWnd&) : CObject() {}

CWnd& CWnd::operator=(const CWnd&)
{
    // A window belongs to its object: copying the values of a window object copies none.
    return *this;
}

CWnd::~CWnd()
{
    // Three cases follow: the object made the window and takes it along, it merely subclassed the
    // window and gives it back, or the window has passed on and just the pointers are cleared.
    if (!m_pImpl)
        return;
    CWndImpl* impl = m_pImpl;
    // A virtual call from here reaches CWnd's own versions, and the cleared table hears no
    // WM_DESTROY. A class that needs that message has to destroy its window in its own destructor.
    if (impl->creator == this) {
        // The derived parts are gone: their handlers must not run any more.
        if (impl->wnd == this)
            impl->handlers.Clear();
        DestroyWndImpl(impl);
    } else if (impl->wnd == this) {
        // A subclassing object goes: the window's messages go back to its own object.
        UnsubclassWindow();
    }
    m_hWnd = nullptr;
    m_pImpl = nullptr;
}

// Gives the object that receives the messages now, which is the subclassing one if there is any. A
// null or stale handle gives null; no object is made for it.
CWnd* CWnd::FromHandle(HWND hwnd)
{
    CWndImpl* impl = ImplOf(hwnd);
    return impl ? impl->wnd : nullptr;
}

BOOL CWnd::Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, className, windowName, style, rect, parent, id);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect,
                    CWnd* parent, UINT id)
{
    if (m_hWnd)
        return FALSE;
    EnsureUiApplication();
    const CRect r0(rect);
    CREATESTRUCT cs{};
    cs.hwndParent = parent ? parent->m_hWnd : nullptr;
    cs.x = r0.left;
    cs.y = r0.top;
    cs.cx = r0.Width();
    cs.cy = r0.Height();
    cs.style = static_cast<LONG>(style);
    cs.lpszName = windowName;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;
    // The class may refuse the creation here or change the style and the extended style, which are
    // read back below and decide on the kind of parent and frame.
    if (!PreCreateWindow(cs))
        return FALSE;
    style = static_cast<DWORD>(cs.style);
    exStyle = cs.dwExStyle;
    QWidget* parentWidget = nullptr;
    // A child goes into the part of its parent meant for contents. Any other window takes the
    // parent's own widget as Qt parent, which keeps it above that window and lets it go with it. A
    // child without a parent cannot be made.
    if (parent && parent->Impl())
        parentWidget = (style & WS_CHILD) ? parent->Impl()->ClientWidget() : parent->Impl()->widget.data();
    if ((style & WS_CHILD) && !parentWidget)
        return FALSE;
    CWndImpl* impl = MakeWndImpl(className, style, parentWidget);
    if (!impl)
        return FALSE;
    QWidget* w = impl->widget;
    // With a Qt parent a widget would be drawn inside it, so a window that is no child is given
    // the window flag.
    if (!(style & WS_CHILD) && !w->isWindow())
        w->setWindowFlag(Qt::Window, true);
    if ((style & WS_POPUP) && !(style & WS_CAPTION) && w->windowType() == Qt::Window) {
        // A pop-up without caption: no frame, no task-bar entry.
        w->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    }
    const CRect r(rect);
    // An empty rectangle leaves place and size to the toolkit; negative lengths count as 0.
    if (r.Width() > 0 || r.Height() > 0) {
        w->move(r.left, r.top);
        w->resize(std::max(0, static_cast<int>(r.Width())), std::max(0, static_cast<int>(r.Height())));
    }
    impl->style = style;
    // The text is set without a message, because handle and object are not attached yet. WM_CREATE
    // then finds it in place.
    impl->ClassProc(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(windowName ? windowName : ""));
    return AttachWidgetImpl(this, impl, parent, id, style, exStyle);
}

BOOL CWnd::DestroyWindow()
{
    if (!m_pImpl)
        return FALSE;
    DestroyWndImpl(m_pImpl);
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent)
{
    if (!parent)
        return FALSE;
    CWnd* item = parent->GetDlgItem(static_cast<int>(id));
    return item ? SubclassWindow(item->m_hWnd) : FALSE;
}

BOOL CWnd::SubclassWindow(HWND hwnd)
{
    CWndImpl* impl = ImplOf(hwnd);
    if (!impl || m_hWnd)
        return FALSE;
    // One subclassing object at a time: the window must still answer to its creator or to the
    // temporary object made for it. Otherwise the object in between would lose its messages
    // without hearing of it.
    if (impl->wnd != impl->tempWnd.get() && impl->wnd != impl->creator)
        return FALSE;   // already subclassed by another object
    // The creator is left as it was, so it still owns the window; this object hands it back when
    // it goes.
    impl->wnd = this;
    m_hWnd = hwnd;
    m_pImpl = impl;
    // The subclass's own handlers come after (and so before in the look-up) the class's.
    RegisterHandlers(impl->handlers);
    gdi::RegisterWidgetWindow(impl->widget, this);
    PreSubclassWindow();
    return TRUE;
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT&) { return TRUE; }

HWND CWnd::UnsubclassWindow()
{
    CWndImpl* impl = m_pImpl;
    // The creator cannot step back from its own window, as nobody would be left to receive the
    // messages.
    if (!impl || impl->wnd != this || impl->creator == this)
        return nullptr;
    const HWND h = m_hWnd;
    impl->wnd = impl->tempWnd ? impl->tempWnd.get() : impl->creator;
    // The table holds the handlers of both objects mixed together, so it is emptied and filled
    // afresh by the object that takes over.
    impl->handlers.Clear();
    if (impl->wnd)
        impl->wnd->RegisterHandlers(impl->handlers);
    if (impl->widget)
        gdi::RegisterWidgetWindow(impl->widget, impl->wnd);
    m_hWnd = nullptr;
    m_pImpl = nullptr;
    return h;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return m_pImpl ? m_pImpl->Send(message, wParam, lParam) : 0;
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::PostMessage(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::SendDlgItemMessage(int id, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* item = GetDlgItem(id);
    return item ? item->SendMessage(message, wParam, lParam) : 0;
}

// Passes the message being handled to the default with the parameters it arrived with, not with
// values the handler has worked out since. Outside a message it does nothing.
LRESULT CWnd::Default()
{
    if (!m_pImpl || m_pImpl->current.empty())
        return 0;
    const CWndImpl::Current c = m_pImpl->current.back();
    return DefWindowProc(c.message, c.wParam, c.lParam);
}

// The order of the answers: the control a notification comes from, the handlers for the message
// itself, the tables of commands and notifications, and the default. A handler registered for
// WM_COMMAND as a whole therefore keeps the tables from being asked.
LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!m_pImpl)
        return 0;
    // A control's notification goes to the control itself first.
    if (message == WM_NOTIFY && lParam) {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        LRESULT r = 0;
        if (ReflectToControl(m_pImpl, hdr->hwndFrom, OCM_NOTIFY, wParam, lParam, &r))
            return r;
    } else if (message == WM_COMMAND && lParam) {
        LRESULT r = 0;
        // A reflected command ends here when the control's handler returns TRUE. On FALSE the
        // parent gets its turn, so both can react to the same click.
        if (ReflectToControl(m_pImpl, reinterpret_cast<HWND>(lParam), OCM_COMMAND, wParam, lParam, &r) && r)
            return 0;
        // The control's handler may have destroyed this window, and the handler table with it.
        if (!m_pImpl)
            return 0;
    } else if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC && lParam) {
        // A control that answers its own colours (OCM_CTLCOLOR...) has the last word.
        LRESULT r = 0;
        // The reflected message has its own number, the original plus WM_REFLECT_BASE, so that a
        // control can tell its own colours from those its children ask for.
        if (ReflectToControl(m_pImpl, reinterpret_cast<HWND>(lParam), WM_REFLECT_BASE + message, wParam, lParam, &r))
            return r;
    }
    if (const CHandlerTable::MessageFn* fn = m_pImpl->handlers.FindMessage(message))
        return (*fn)(wParam, lParam);
    if (message == OCM_NOTIFY && lParam) {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        if (const CHandlerTable::NotifyFn* fn = m_pImpl->handlers.FindNotifyReflect(hdr->code)) {
            LRESULT r = 0;
            (*fn)(hdr, &r);
            return r;
        }
        return 0;
    }
    if (message == OCM_COMMAND) {
        if (const auto* fn = m_pImpl->handlers.FindCommandReflect(HIWORD(wParam)))
            return (*fn)() ? TRUE : FALSE;
        return FALSE;
    }
    if (message == WM_COMMAND) {
        if (OnCommand(wParam, lParam))
            return 0;
    } else if (message == WM_NOTIFY) {
        LRESULT result = 0;
        if (OnNotify(wParam, lParam, &result))
            return result;
    }
    return DefWindowProc(message, wParam, lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    CWndImpl* impl = m_pImpl;
    if (!impl)
        return 0;
    // Marks the message as defaulted, which is how the event filter learns that Qt should go on
    // with the event. The numbers are compared because a handler may call this with another
    // message, and that does not count.
    if (!impl->current.empty() && impl->current.back().message == message)
        impl->current.back().defaulted = true;
    return impl->ClassProc(message, wParam, lParam);
}

// Looks for an exact handler of code and id first and for a range second. FALSE leaves the command
// to the default.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (!m_pImpl)
        return FALSE;
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    const CHandlerTable& t = m_pImpl->handlers;
    // Code 1 is an accelerator's, or a control's notification 1 (CBN_SELCHANGE, LBN_SELCHANGE)
    // when the control's handle comes with it: a handler for that notification goes first.
    const CHandlerTable::CommandFn* fn = code == 1 && lParam ? t.FindControl(1, id) : nullptr;
    if (!fn)
        fn = t.FindControl(code == 1 ? 0 : code, id);
    if (fn) {
        (*fn)();
        return TRUE;
    }
    // Ranges serve codes 0 and 1; other notifications of a control whose id lies in a range do not
    // reach them.
    if (code <= 1) {
        if (const CHandlerTable::RangeFn* fn = t.FindRange(id)) {
            (*fn)(id);
            return TRUE;
        }
    }
    return FALSE;
}

// The result starts at 0 and is handed on when a handler was found, so one that sets nothing
// answers 0.
BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* result)
{
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (!m_pImpl || !hdr)
        return FALSE;
    if (const CHandlerTable::NotifyFn* fn = m_pImpl->handlers.FindNotify(hdr->code, static_cast<UINT>(hdr->idFrom))) {
        LRESULT r = 0;
        (*fn)(hdr, &r);
        if (result)
            *result = r;
        return TRUE;
    }
    return FALSE;
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }
void CWnd::RegisterHandlers(CHandlerTable&) {}
void CWnd::DoDataExchange(CDataExchange*) {}

// Runs the exchange in the direction given: TRUE reads the controls into the members and checks
// them, FALSE fills the controls. It returns FALSE when a check failed, and the members read
// before that one keep their new values.
BOOL CWnd::UpdateData(BOOL saveAndValidate)
{
    if (!m_pImpl)
        return FALSE;
    // A control that loses the focus to the message box of a failed exchange may ask for
    // another exchange: it is refused instead of stacking boxes.
    if (m_bInUpdateData)
        return FALSE;
    m_bInUpdateData = TRUE;
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    m_bInUpdateData = FALSE;
    // The user is led back to the control that failed. If it has the focus already it is left
    // alone, which saves a needless round of focus messages.
    if (dx.m_bFailed) {
        if (CWnd* c = CWnd::FromHandle(dx.m_hWndLastControl)) {
            if (!c->Impl() || !c->Impl()->widget || !c->Impl()->widget->hasFocus())
                c->SetFocus();
        }
        return FALSE;
    }
    return TRUE;
}

void CWnd::SetWindowText(LPCTSTR text)
{
    SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : ""));
}

void CWnd::GetWindowText(CString& text) const
{
    // Length and text are both asked for by message, so a control that keeps its text elsewhere
    // can answer. The buffer has one byte more for the null, and the count received is held
    // between 0 and the length expected.
    CWnd* self = const_cast<CWnd*>(this);
    const int n = static_cast<int>(self->SendMessage(WM_GETTEXTLENGTH));
    std::string buf(static_cast<size_t>(n) + 1, '\0');
    const int got = static_cast<int>(self->SendMessage(WM_GETTEXT, static_cast<WPARAM>(n + 1),
                                                       reinterpret_cast<LPARAM>(buf.data())));
    buf.resize(static_cast<size_t>(std::max(0, std::min(got, n))));
    text = buf.c_str();
}

int CWnd::GetWindowText(LPTSTR buffer, int maxCount) const
{
    if (!buffer || maxCount <= 0)
        return 0;
    return static_cast<int>(const_cast<CWnd*>(this)->SendMessage(WM_GETTEXT, static_cast<WPARAM>(maxCount),
                                                                 reinterpret_cast<LPARAM>(buffer)));
}

int CWnd::GetWindowTextLength() const
{
    return static_cast<int>(const_cast<CWnd*>(this)->SendMessage(WM_GETTEXTLENGTH));
}

// Searches the direct children, and the first with the id wins. A control on its way out is passed
// over, though it may still be in the list.
CWnd* CWnd::GetDlgItem(int id) const
{
    if (!m_pImpl)
        return nullptr;
    for (CWndImpl* c : m_pImpl->children)
        if (static_cast<int>(c->id) == id && !c->destroying)
            return c->wnd;
    return nullptr;
}

int CWnd::GetDlgCtrlID() const { return m_pImpl ? static_cast<int>(m_pImpl->id) : 0; }

void CWnd::SetDlgItemText(int id, LPCTSTR text)
{
    if (CWnd* c = GetDlgItem(id))
        c->SetWindowText(text);
}

int CWnd::GetDlgItemText(int id, CString& text) const
{
    text.Empty();
    if (CWnd* c = GetDlgItem(id))
        c->GetWindowText(text);
    return text.GetLength();
}

void CWnd::SetDlgItemInt(int id, UINT value, BOOL isSigned)
{
    CString s;
    if (isSigned)
        s.Format("%d", static_cast<int>(value));
    else
        s.Format("%u", value);
    SetDlgItemText(id, s);
}

// Reads a decimal number, with *translated telling a real 0 from a failure. " 42 " gives 42, while
// "42x", an empty text and a missing control give 0 and FALSE. Read as signed, "-1" gives
// 0xFFFFFFFF.
UINT CWnd::GetDlgItemInt(int id, BOOL* translated, BOOL isSigned) const
{
    CString s;
    if (translated)
        *translated = FALSE;
    if (!GetDlgItem(id))
        return 0;
    GetDlgItemText(id, s);
    s.Trim();
    if (s.IsEmpty())
        return 0;
    char* end = nullptr;
    // Cleared first, because the conversion sets it on an overflow but does not reset it.
    errno = 0;
    const long long v = isSigned ? std::strtoll(s.GetString(), &end, 10)
                                 : static_cast<long long>(std::strtoull(s.GetString(), &end, 10));
    if (!end || *end != '\0' || errno == ERANGE)
        return 0;
    // The conversion works in 64 bits, so the 32-bit limits are checked here. Read as unsigned,
    // "-1" becomes the largest 64-bit value, is -1 in v and is refused.
    if (isSigned ? (v < INT32_MIN || v > INT32_MAX) : (v < 0 || v > static_cast<long long>(UINT32_MAX)))
        return 0;
    if (translated)
        *translated = TRUE;
    return static_cast<UINT>(v);
}

void CWnd::CheckDlgButton(int id, UINT check) { SendDlgItemMessage(id, BM_SETCHECK, check); }

UINT CWnd::IsDlgButtonChecked(int id) const
{
    return static_cast<UINT>(const_cast<CWnd*>(this)->SendDlgItemMessage(id, BM_GETCHECK));
}

void CWnd::CheckRadioButton(int firstId, int lastId, int checkId)
{
    // Ids in the range without a control are skipped, so the numbers of a group may have gaps.
    for (int id = firstId; id <= lastId; ++id)
        if (GetDlgItem(id))
            CheckDlgButton(id, id == checkId ? BST_CHECKED : BST_UNCHECKED);
}

int CWnd::GetCheckedRadioButton(int firstId, int lastId) const
{
    for (int id = firstId; id <= lastId; ++id)
        if (GetDlgItem(id) && IsDlgButtonChecked(id) == BST_CHECKED)
            return id;
    return 0;
}

CWnd* CWnd::GetNextDlgGroupItem(CWnd* control, BOOL previous) const
{
    if (!m_pImpl || !control || !control->Impl())
        return nullptr;
    const auto& kids = m_pImpl->children;
    auto it = std::find(kids.begin(), kids.end(), control->Impl());
    if (it == kids.end())
        return nullptr;
    // The group: from the nearest WS_GROUP item at or before the control to the next one.
    size_t i = static_cast<size_t>(it - kids.begin());
    // With groups starting at children 1 and 4 and the control at 3, first stops at 1 and last at
    // 3, before the next start. The following item then wraps round from 3 to 1, and backwards
    // from 1 to 3. Disabled or hidden items are not passed over.
    size_t first = i;
    while (first > 0 && !(kids[first]->style & WS_GROUP))
        --first;
    size_t last = i;
    while (last + 1 < kids.size() && !(kids[last + 1]->style & WS_GROUP))
        ++last;
    size_t next = previous ? (i == first ? last : i - 1) : (i == last ? first : i + 1);
    return kids[next]->wnd;
}

// For a window that is no child this is its owner, so a dialog finds the window it was opened
// from.
CWnd* CWnd::GetParent() const
{
    if (!m_pImpl)
        return nullptr;
    if (m_pImpl->parent)
        return m_pImpl->parent->wnd;
    return m_pImpl->owner;
}

// An owner set explicitly goes before the parent; GetParent has it the other way round.
CWnd* CWnd::GetOwner() const
{
    if (!m_pImpl)
        return nullptr;
    return m_pImpl->owner ? m_pImpl->owner : GetParent();
}

void CWnd::SetOwner(CWnd* owner)
{
    if (m_pImpl)
        m_pImpl->owner = owner;
}

CWnd* CWnd::GetTopWindow() const
{
    if (!m_pImpl)
        return nullptr;
    for (CWndImpl* c : m_pImpl->children)
        if (c->wnd)
            return c->wnd;
    return nullptr;
}

// Moves the window into another one and makes it a child. Null means a refusal, but also a window
// that had no parent or owner before.
CWnd* CWnd::SetParent(CWnd* newParent)
{
    if (!m_pImpl || !m_pImpl->widget || !newParent || !newParent->m_pImpl || newParent == this)
        return nullptr;
    CWnd* former = GetParent();
    CWndImpl* np = newParent->m_pImpl;
    // Checked before anything is changed: a window inside one of its own children would make every
    // climb through the parents endless.
    for (CWndImpl* p = np; p; p = p->parent)
        if (p == m_pImpl)
            return nullptr;   // not into one of its own children
    if (CWndImpl* op = m_pImpl->parent) {
        auto& c = op->children;
        c.erase(std::remove(c.begin(), c.end(), m_pImpl), c.end());
    }
    m_pImpl->parent = np;
    np->children.push_back(m_pImpl);
    m_pImpl->style = (m_pImpl->style & ~WS_POPUP) | WS_CHILD;
    QWidget* w = m_pImpl->widget;
    // Qt hides a widget when its parent changes, so the state and the position are noted first and
    // restored afterwards. The hidden flag is what counts: a window that is merely inside a hidden
    // parent is shown again.
    const bool shown = !w->isHidden();
    const QPoint pos = w->pos();
    w->setParent(np->ClientWidget());
    w->move(pos);
    if (shown)
        w->show();
    else
        w->hide();
    return former;
}

CWnd* CWnd::GetTopLevelParent() const
{
    if (!m_pImpl)
        return nullptr;
    CWndImpl* p = m_pImpl;
    while (p->parent)
        p = p->parent;
    return p->wnd;
}

CWnd* CWnd::GetTopLevelOwner() const
{
    if (!m_pImpl)
        return nullptr;
    CWndImpl* p = m_pImpl;
    // SetOwner takes any window, so owners could form a circle. The climb gives up after 1000
    // steps instead of running on.
    for (int guard = 0; guard < 1000; ++guard) {
        while (p->parent)
            p = p->parent;
        if (!p->owner || !p->owner->m_pImpl || p->owner->m_pImpl == p)
            break;
        p = p->owner->m_pImpl;
    }
    return p->wnd;
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL deep)
{
    if (!m_pImpl)
        return;
    // Handles first: a window may go while it handles the message.
    std::vector<HWND> kids;
    for (CWndImpl* c : m_pImpl->children)
        kids.push_back(c->hwnd);
    for (HWND h : kids) {
        CWnd* w = IsWindow(h) ? CWnd::FromHandle(h) : nullptr;
        if (!w)
            continue;
        w->SendMessage(message, wParam, lParam);
        // The message may have destroyed this child, so its handle is tested again before its own
        // children are visited.
        if (deep && IsWindow(h))
            w->SendMessageToDescendants(message, wParam, lParam, TRUE);
    }
}

// Finds descendants at any depth; a window does not count as its own child.
BOOL CWnd::IsChild(const CWnd* wnd) const
{
    if (!m_pImpl || !wnd || !wnd->m_pImpl)
        return FALSE;
    for (CWndImpl* p = wnd->m_pImpl->parent; p; p = p->parent)
        if (p == m_pImpl)
            return TRUE;
    return FALSE;
}

CFont* CWnd::GetFont() const
{
    auto h = reinterpret_cast<HGDIOBJ>(const_cast<CWnd*>(this)->SendMessage(WM_GETFONT));
    return h ? dynamic_cast<CFont*>(CGdiObject::FromHandle(h)) : nullptr;
}

void CWnd::SetFont(CFont* font, BOOL redraw)
{
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font ? font->m_hObject : nullptr), redraw);
}

HICON__* CWnd::SetIcon(HICON__* icon, BOOL bigIcon)
{
    return reinterpret_cast<HICON__*>(
        SendMessage(WM_SETICON, bigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon)));
}

HICON__* CWnd::GetIcon(BOOL bigIcon) const
{
    return reinterpret_cast<HICON__*>(
        const_cast<CWnd*>(this)->SendMessage(WM_GETICON, bigIcon ? ICON_BIG : ICON_SMALL, 0));
}

CWnd* CWnd::GetNextDlgTabItem(CWnd* control, BOOL previous) const
{
    if (!m_pImpl)
        return nullptr;
    const auto& kids = m_pImpl->children;
    const size_t n = kids.size();
    if (n == 0)
        return nullptr;
    // The start is chosen so that without a control the first step lands on the first child, and
    // backwards on the last. With 4 children, going forward from child 3 looks at 0, 1 and 2.
    size_t start = n - 1;
    if (control && control->Impl()) {
        auto it = std::find(kids.begin(), kids.end(), control->Impl());
        if (it != kids.end())
            start = static_cast<size_t>(it - kids.begin());
    } else if (previous) {
        start = 0;
    }
    for (size_t k = 1; k <= n; ++k) {
        const size_t i = previous ? (start + n - k) % n : (start + k) % n;
        CWndImpl* c = kids[i];
        if (c->destroying || !c->widget || !(c->style & WS_TABSTOP))
            continue;
        // Visibility is asked relative to this window, so the search also works for a dialog that
        // is not on the screen yet.
        if (!c->widget->isEnabled() || !c->widget->isVisibleTo(m_pImpl->widget))
            continue;
        // After n steps the search is back at the control itself. It does not count as the next
        // one, so the answer is null when nothing else can take the focus.
        if (control && c == control->Impl())
            continue;
        return c->wnd;
    }
    return nullptr;
}

// A child whose owner was set reports to that owner, otherwise to its parent. A window that is no
// child has nobody to report to.
CWnd* CWnd::GetNotifyTarget() const
{
    if (!m_pImpl)
        return nullptr;
    if (m_pImpl->owner && m_pImpl->parent)
        return m_pImpl->owner;
    return m_pImpl->parent ? m_pImpl->parent->wnd : nullptr;
}

// Returns whether the window was visible before, not whether the call succeeded. The style bit is
// kept in step with the widget.
BOOL CWnd::ShowWindow(int cmd)
{
    if (!m_pImpl || !m_pImpl->widget)
        return FALSE;
    QWidget* w = m_pImpl->widget;
    const BOOL wasVisible = w->isVisible() ? TRUE : FALSE;
    switch (cmd) {
    case SW_HIDE:
        w->hide();
        m_pImpl->style &= ~WS_VISIBLE;
        break;
    case SW_MINIMIZE:
        w->showMinimized();
        m_pImpl->style |= WS_VISIBLE;
        break;
    case SW_SHOWMAXIMIZED:
        w->showMaximized();
        m_pImpl->style |= WS_VISIBLE;
        break;
    case SW_RESTORE:
        w->showNormal();
        m_pImpl->style |= WS_VISIBLE;
        break;
    default:
        w->show();
        m_pImpl->style |= WS_VISIBLE;
        // The two commands that show without activating stop at show; for the others a top-level
        // window also comes to the front and becomes active.
        if (cmd != SW_SHOWNA && cmd != SW_SHOWNOACTIVATE && w->isWindow()) {
            if (QGuiApplication::platformName() != QLatin1String("offscreen"))
                w->raise();
            w->activateWindow();
        }
        break;
    }
    return wasVisible;
}

BOOL CWnd::IsWindowVisible() const
{
    return (m_pImpl && m_pImpl->widget && m_pImpl->widget->isVisible()) ? TRUE : FALSE;
}

// Returns TRUE if the window was disabled before. The window hears of a change as WM_ENABLE,
// through the widget's own event.
BOOL CWnd::EnableWindow(BOOL enable)
{
    if (!m_pImpl || !m_pImpl->widget)
        return FALSE;
    const BOOL wasDisabled = m_pImpl->widget->isEnabled() ? FALSE : TRUE;
    m_pImpl->widget->setEnabled(enable != FALSE);
    if (enable)
        m_pImpl->style &= ~WS_DISABLED;
    else
        m_pImpl->style |= WS_DISABLED;
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const
{
    return (m_pImpl && m_pImpl->widget && m_pImpl->widget->isEnabled()) ? TRUE : FALSE;
}

CWnd* CWnd::SetFocus()
{
    CWnd* old = GetFocus();
    if (m_pImpl && m_pImpl->widget) {
        QWidget* w = m_pImpl->widget;
        // Keyboard input goes to the active window, so a focus set inside an inactive one would
        // have no effect for the user until it is activated.
        if (w->window() && w->window()->isVisible() && !w->window()->isActiveWindow())
            w->window()->activateWindow();
        // The reason given is neither the mouse nor a pop-up, so the filter does not take the
        // change for a click on the menu bar.
        w->setFocus(Qt::OtherFocusReason);
    }
    return old;
}

CWnd* CWnd::GetFocus()
{
    return qApp ? WndOfWidget(QApplication::focusWidget()) : nullptr;
}

namespace {
// The window that holds the mouse. The pointer is not reset when that window is destroyed, so it
// is compared with the living windows before it is followed.
CWndImpl* g_capture = nullptr;
}

CWnd* CWnd::SetCapture()
{
    CWnd* old = GetCapture();
    // Qt lets a visible widget grab the mouse, so a hidden window does not become the capture.
    if (m_pImpl && m_pImpl->widget && m_pImpl->widget->isVisible()) {
        m_pImpl->widget->grabMouse();
        g_capture = m_pImpl;
    }
    return old;
}

CWnd* CWnd::GetCapture()
{
    for (auto& h : g_handles)
        if (h.second == g_capture)
            return g_capture->wnd;
    return nullptr;
}

BOOL ReleaseCapture()
{
    for (auto& h : g_handles) {
        if (h.second == g_capture) {
            CWndImpl* c = g_capture;
            // Cleared before the message, so that a handler of WM_CAPTURECHANGED finds the mouse
            // free and may capture it again. The function returns right after it, as the handler
            // may have changed the table being walked.
            g_capture = nullptr;
            if (c->widget)
                c->widget->releaseMouse();
            c->Send(WM_CAPTURECHANGED, 0, 0);
            return TRUE;
        }
    }
    g_capture = nullptr;
    return FALSE;
}

DWORD CWnd::GetStyle() const
{
    if (!m_pImpl)
        return 0;
    // The two bits are taken from the widget and not from the stored style: a child in a hidden or
    // disabled parent reports itself as not visible or disabled.
    DWORD s = m_pImpl->style & ~(WS_VISIBLE | WS_DISABLED);
    if (m_pImpl->widget && m_pImpl->widget->isVisible())
        s |= WS_VISIBLE;
    if (m_pImpl->widget && !m_pImpl->widget->isEnabled())
        s |= WS_DISABLED;
    return s;
}

DWORD CWnd::GetExStyle() const { return m_pImpl ? m_pImpl->exStyle : 0; }

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT)
{
    if (!m_pImpl)
        return FALSE;
    const DWORD before = m_pImpl->style;
    m_pImpl->style = (before & ~remove) | add;
    // The window class gets to react when a bit really changed.
    if (m_pImpl->style != before)
        m_pImpl->StyleChanged();
    return m_pImpl->style != before;
}

void CWnd::SetRedraw(BOOL redraw)
{
    if (m_pImpl && m_pImpl->widget) {
        m_pImpl->widget->setUpdatesEnabled(redraw != FALSE);
        // What changed while painting was off has left no trace, so the whole window is drawn
        // anew.
        if (redraw) {
            m_pImpl->invalid = m_pImpl->widget->rect();
            m_pImpl->widget->update();
        }
    }
}

void CWnd::BringWindowToTop()
{
    if (m_pImpl && m_pImpl->widget) {
        if (QGuiApplication::platformName() != QLatin1String("offscreen"))
            m_pImpl->widget->raise();
        if (m_pImpl->widget->isWindow())
            m_pImpl->widget->activateWindow();
    }
}

void CWnd::GetClientRect(LPRECT rect) const
{
    if (!rect)
        return;
    *rect = RECT{0, 0, 0, 0};
    if (m_pImpl && m_pImpl->widget) {
        const QRect a = m_pImpl->ClientArea();
        rect->left = a.left();
        rect->top = a.top();
        rect->right = a.left() + a.width();
        rect->bottom = a.top() + a.height();
    }
}

void CWnd::GetWindowRect(LPRECT rect) const
{
    if (!rect)
        return;
    *rect = RECT{0, 0, 0, 0};
    if (m_pImpl && m_pImpl->widget) {
        QWidget* w = m_pImpl->widget;
        const QPoint tl = w->mapToGlobal(QPoint(0, 0));
        // A top-level window counts with its frame. A child has none and is its own area moved to
        // the screen.
        const QRect frame = w->isWindow() ? w->frameGeometry() : QRect(tl, w->size());
        *rect = RECT{frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height()};
    }
}

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint)
{
    SetWindowPos(nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

void CWnd::MoveWindow(LPCRECT rect, BOOL repaint)
{
    if (rect)
        MoveWindow(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint);
}

// The window hears of the change before (WM_WINDOWPOSCHANGING, whose handler may alter it)
// and after (WM_WINDOWPOSCHANGED); a position or size that stays is flagged SWP_NOMOVE or
// SWP_NOSIZE, as the system does.
BOOL CWnd::SetWindowPos(const CWnd*, int x, int y, int cx, int cy, UINT flags)
{
    if (!m_pImpl || !m_pImpl->widget)
        return FALSE;
    // The handle is kept because the handlers called below may destroy the window, after which the
    // object's own pointers are no longer to be used.
    const HWND self = m_hWnd;
    // A top-level window's rectangle holds its frame, as GetWindowRect gives it.
    QWidget* const was = m_pImpl->widget;
    // What the frame adds to the inside. If the frame measures 408 by 330 around 400 by 300, this
    // is 8 by 30, and a width of 508 asked for below sets the widget to 500.
    const QSize frameExtra = was->isWindow() ? was->frameGeometry().size() - was->geometry().size() : QSize(0, 0);
    const QRect before = was->isWindow() ? was->frameGeometry() : was->geometry();
    if (!(flags & SWP_NOMOVE) && QPoint(x, y) == before.topLeft())
        flags |= SWP_NOMOVE;
    if (!(flags & SWP_NOSIZE) && QSize(std::max(0, cx), std::max(0, cy)) == before.size())
        flags |= SWP_NOSIZE;
    WINDOWPOS pos{self, nullptr, x, y, cx, cy, flags};
    m_pImpl->Send(WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
    CWndImpl* impl = ImplOf(self);
    if (!impl || !impl->widget)
        return FALSE;
    QWidget* w = impl->widget;
    // From here on the values in pos count, since the handler of WM_WINDOWPOSCHANGING may have
    // changed them to limit the size or to snap to an edge.
    if (!(pos.flags & SWP_NOMOVE))
        w->move(pos.x, pos.y);
    if (!(pos.flags & SWP_NOSIZE))
        w->resize(std::max(0, pos.cx - frameExtra.width()), std::max(0, pos.cy - frameExtra.height()));
    // A window not shown yet has no frame the toolkit could measure. The outer rectangle asked for
    // is noted, and the Show event takes the frame off it.
    if (w->isWindow() && !w->isVisible() && !(pos.flags & SWP_NOMOVE && pos.flags & SWP_NOSIZE))
        impl->outerBeforeShown = w->geometry().adjusted(0, 0, frameExtra.width(), frameExtra.height());
    if (pos.flags & SWP_SHOWWINDOW)
        w->show();
    if (pos.flags & SWP_HIDEWINDOW)
        w->hide();
    // Nothing is repainted when both position and size stayed as they were.
    if (!(pos.flags & SWP_NOREDRAW) && !(pos.flags & SWP_NOMOVE && pos.flags & SWP_NOSIZE))
        w->update();
    impl->Send(WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    return TRUE;
}

void CWnd::ClientToScreen(LPPOINT point) const
{
    if (point && m_pImpl && m_pImpl->widget) {
        const QPoint g = m_pImpl->widget->mapToGlobal(QPoint(point->x, point->y));
        point->x = g.x();
        point->y = g.y();
    }
}

void CWnd::ClientToScreen(LPRECT rect) const
{
    if (!rect)
        return;
    // Two opposite corners are converted and the rectangle is built from them, so its size is
    // kept.
    POINT a{rect->left, rect->top}, b{rect->right, rect->bottom};
    ClientToScreen(&a);
    ClientToScreen(&b);
    *rect = RECT{a.x, a.y, b.x, b.y};
}

void CWnd::ScreenToClient(LPPOINT point) const
{
    if (point && m_pImpl && m_pImpl->widget) {
        const QPoint c = m_pImpl->widget->mapFromGlobal(QPoint(point->x, point->y));
        point->x = c.x();
        point->y = c.y();
    }
}

void CWnd::ScreenToClient(LPRECT rect) const
{
    if (!rect)
        return;
    POINT a{rect->left, rect->top}, b{rect->right, rect->bottom};
    ScreenToClient(&a);
    ScreenToClient(&b);
    *rect = RECT{a.x, a.y, b.x, b.y};
}

void CWnd::CenterWindow(CWnd* alternateOwner)
{
    if (!m_pImpl || !m_pImpl->widget)
        return;
    QWidget* w = m_pImpl->widget;
    // Centred on the window given, otherwise on the parent or owner. If that is missing or hidden,
    // the free area of the main screen is used.
    CWnd* ref = alternateOwner ? alternateOwner : GetParent();
    QRect area;
    if (ref && ref->Impl() && ref->Impl()->widget && ref->Impl()->widget->isVisible())
        area = ref->Impl()->widget->window()->frameGeometry();
    else if (QScreen* s = QGuiApplication::primaryScreen())
        area = s->availableGeometry();
    if (area.isValid()) {
        const QSize sz = w->isWindow() ? w->frameGeometry().size() : w->size();
        // For an area centred at 500, 400 and a window of 300 by 200 the corner is at 350, 300.
        int x = area.center().x() - sz.width() / 2, y = area.center().y() - sz.height() / 2;
        // As the framework does: a window wider or taller than its owner stays on the screen
        // (its top left corner first).
        if (w->isWindow()) {
            QScreen* s = QGuiApplication::screenAt(area.center());
            if (!s)
                s = QGuiApplication::primaryScreen();
            if (s) {
                const QRect screen = s->availableGeometry();
                // The right edge is limited first and the left one last, so the left wins when the
                // window is wider than the screen. The same order puts the top edge, with the
                // caption, before the bottom one.
                x = std::max(screen.left(), std::min(x, screen.right() + 1 - sz.width()));
                y = std::max(screen.top(), std::min(y, screen.bottom() + 1 - sz.height()));
            }
        }
        w->move(x, y);
    }
}

void CWnd::Invalidate(BOOL)
{
    if (m_pImpl)
        ++m_pImpl->invalidations;
    if (m_pImpl && m_pImpl->widget) {
        // The window keeps its own note of what is to be drawn besides the toolkit's. paintEvent
        // needs it to tell a real invalidation from a mere exposure.
        m_pImpl->invalid = m_pImpl->widget->rect();
        m_pImpl->widget->update();
    }
}

void CWnd::InvalidateRect(LPCRECT rect, BOOL)
{
    if (!m_pImpl || !m_pImpl->widget)
        return;
    if (rect) {
        ++m_pImpl->invalidations;
        const QRect r(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
        // The note is one rectangle that encloses all parts: 10 by 10 at 0, 0 and 10 by 10 at 50,
        // 50 together give 60 by 60. What lies outside the window is cut off.
        m_pImpl->invalid |= r & m_pImpl->widget->rect();
        m_pImpl->widget->update(r);
    } else {
        Invalidate();
    }
}

UINT CWnd::GetInvalidateCount() const { return m_pImpl ? m_pImpl->invalidations : 0; }

void CWnd::ValidateRect(LPCRECT rect)
{
    if (!m_pImpl)
        return;
    // The toolkit's queued paint still comes; it finds nothing waiting.
    if (!rect || QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top).contains(m_pImpl->invalid))
        m_pImpl->invalid = QRect();
}

BOOL CWnd::GetUpdateRect(LPRECT rect, BOOL) const
{
    const QRect r = m_pImpl ? m_pImpl->invalid : QRect();
    if (rect)
        *rect = CRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
    return !r.isEmpty();
}

// Paints before it returns, unlike Invalidate, which leaves the paint to the event loop.
void CWnd::UpdateWindow()
{
    if (m_pImpl && m_pImpl->widget && m_pImpl->widget->isVisible())
        m_pImpl->widget->repaint();
}

namespace {
// Owns the contexts handed out by GetDC. The caller has a plain pointer that is valid until
// ReleaseDC, and each GetDC needs its own release.
std::unordered_map<CDC*, std::unique_ptr<CDC>> g_windowDCs;
}

CDC* CWnd::GetDC()
{
    if (!m_pImpl || !m_pImpl->widget)
        return nullptr;
    std::unique_ptr<CDC> dc = gdi::CreateWindowDC(m_pImpl->widget, this);
    CDC* raw = dc.get();
    if (raw)
        g_windowDCs[raw] = std::move(dc);
    return raw;
}

int CWnd::ReleaseDC(CDC* dc)
{
    // A pointer that is not in the table, such as one released before, gives 0 and is not
    // followed.
    auto it = g_windowDCs.find(dc);
    if (it == g_windowDCs.end())
        return 0;
    // The context is closed first; then a repaint brings what was drawn with it to the screen.
    g_windowDCs.erase(it);
    if (m_pImpl && m_pImpl->widget)
        gdi::RepaintWindowLayers(m_pImpl->widget);
    return 1;
}

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse, void*)
{
    if (!m_pImpl || !m_pImpl->widget)
        return 0;
    // A timer id in use is started again with the new interval instead of getting a second timer.
    QTimer*& t = m_pImpl->timers[id];
    if (!t) {
        t = new QTimer(m_pImpl->widget);
        // The handle is captured and not the implementation, so a late timeout finds no window
        // instead of freed memory.
        const HWND h = m_hWnd;
        QObject::connect(t, &QTimer::timeout, t, [h, id]() {
            if (CWndImpl* impl = ImplOf(h))
                impl->Send(WM_TIMER, id, 0);
        });
    }
    // An interval of 0 is raised to 1 millisecond: a Qt timer of 0 would fire on every turn of the
    // event loop.
    t->start(static_cast<int>(std::max<UINT>(elapse, 1)));
    return id;
}

BOOL CWnd::KillTimer(UINT_PTR id)
{
    if (!m_pImpl)
        return FALSE;
    auto it = m_pImpl->timers.find(id);
    if (it == m_pImpl->timers.end())
        return FALSE;
    it->second->stop();
    // Deleted later, because the call often comes from the WM_TIMER handler of the same timer.
    it->second->deleteLater();
    m_pImpl->timers.erase(it);
    return TRUE;
}

int CWnd::MessageBox(LPCTSTR text, LPCTSTR caption, UINT type)
{
    return ::MessageBox(m_hWnd, text, caption, type);
}

// ---------------------------------------------------------------------------------------------
// Free functions.

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWndImpl* impl = ImplOf(hwnd);
    return impl ? impl->Send(message, wParam, lParam) : 0;
}

namespace {
// Quitting is a flag and not a message in the queue. A loop has to ask for it with
// UiQuitRequested, and it stays set until UiClearQuit.
bool g_quit = false;
int g_quitCode = 0;
}

bool UiQuitRequested(int* code)
{
    if (code)
        *code = g_quitCode;
    return g_quit;
}

void UiClearQuit() { g_quit = false; }

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // WM_QUIT without a window is turned into the flag, so both ways of ending a loop behave
    // alike.
    if (message == WM_QUIT && !hwnd) {
        PostQuitMessage(static_cast<int>(wParam));
        return TRUE;
    }
    if (!g_postDispatcher)
        return FALSE;
    // Another thread (a worker posting its result) may not look into the windows' table: the
    // dispatcher checks the window on the interface thread, and drops the message when it is
    // gone by then.
    const bool interfaceThread = QThread::currentThread() == g_postDispatcher->thread();
    if (interfaceThread && !ImplOf(hwnd))
        return FALSE;
    // Qt's queue owns the event from here on and deletes it after the delivery.
    QCoreApplication::postEvent(g_postDispatcher, new PostedMessageEvent(hwnd, message, wParam, lParam));
    return TRUE;
}

void PostQuitMessage(int exitCode)
{
    g_quit = true;
    g_quitCode = exitCode;
    // A loop that sleeps until the next event would not notice the flag, so it is woken.
    if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance())
        d->wakeUp();
}

BOOL IsWindow(HWND hwnd) { return ImplOf(hwnd) ? TRUE : FALSE; }

// This and the handle functions below look the window's object up and call its method. For an
// unknown handle they give FALSE, null or 0.
BOOL IsWindowVisible(HWND hwnd)
{
    CWnd* w = CWnd::FromHandle(hwnd);
    return w ? w->IsWindowVisible() : FALSE;
}

HWND GetDlgItem(HWND dialog, int id)
{
    CWnd* d = CWnd::FromHandle(dialog);
    CWnd* c = d ? d->GetDlgItem(id) : nullptr;
    return c ? c->m_hWnd : nullptr;
}

int GetDlgCtrlID(HWND hwnd)
{
    CWndImpl* impl = ImplOf(hwnd);
    return impl ? static_cast<int>(impl->id) : 0;
}

HWND GetParent(HWND hwnd)
{
    CWnd* w = CWnd::FromHandle(hwnd);
    CWnd* p = w ? w->GetParent() : nullptr;
    return p ? p->m_hWnd : nullptr;
}

HWND GetFocus()
{
    CWnd* f = CWnd::GetFocus();
    return f ? f->m_hWnd : nullptr;
}

// Returns the window that had the focus before. Null can mean an unknown handle as well as no
// former focus.
HWND SetFocus(HWND hwnd)
{
    CWnd* w = CWnd::FromHandle(hwnd);
    CWnd* old = w ? w->SetFocus() : nullptr;
    return old ? old->m_hWnd : nullptr;
}

BOOL EnableWindow(HWND hwnd, BOOL enable)
{
    CWnd* w = CWnd::FromHandle(hwnd);
    return w ? w->EnableWindow(enable) : FALSE;
}

BOOL ShowWindow(HWND hwnd, int cmd)
{
    CWnd* w = CWnd::FromHandle(hwnd);
    return w ? w->ShowWindow(cmd) : FALSE;
}

BOOL DestroyWindow(HWND hwnd)
{
    CWnd* w = CWnd::FromHandle(hwnd);
    return w ? w->DestroyWindow() : FALSE;
}

BOOL InvalidateRect(HWND hwnd, LPCRECT rect, BOOL erase)
{
    CWnd* w = CWnd::FromHandle(hwnd);
    if (!w)
        return FALSE;
    w->InvalidateRect(rect, erase);
    return TRUE;
}

BOOL UpdateWindow(HWND hwnd)
{
    CWnd* w = CWnd::FromHandle(hwnd);
    if (!w)
        return FALSE;
    w->UpdateWindow();
    return TRUE;
}

BOOL GetCursorPos(LPPOINT point)
{
    if (!point)
        return FALSE;
    const QPoint p = QCursor::pos();
    point->x = p.x();
    point->y = p.y();
    return TRUE;
}

LONG GetMessageTime()
{
    return g_testMessageTime ? g_testMessageTime : g_messageTime;
}

void UiTestSetMessageTime(LONG time)
{
    g_testMessageTime = time;
}

BOOL SetCursorPos(int x, int y)
{
    if (!qApp)
        return FALSE;
    const QString platform = QGuiApplication::platformName();
    // On these platforms the pointer is not moved and the caller is told so.
    if (platform == "offscreen" || platform == "minimal" || platform.startsWith("wayland"))
        return FALSE;
    QCursor::setPos(x, y);
    return TRUE;
}

short GetKeyState(int vk)
{
    if (!qApp)
        return 0;
    // While an input event is handled, its own keys and buttons answer, so a handler that runs
    // late still sees Shift as it was at the click. Otherwise the present state is asked for.
    const Qt::KeyboardModifiers m = g_input.valid ? g_input.modifiers : QGuiApplication::queryKeyboardModifiers();
    const Qt::MouseButtons b = g_input.valid ? g_input.buttons : QGuiApplication::mouseButtons();
    bool down = false;
    switch (vk) {
    case VK_SHIFT: down = m & Qt::ShiftModifier; break;
    case VK_CONTROL: down = m & Qt::ControlModifier; break;
    case VK_MENU: down = m & Qt::AltModifier; break;
    case VK_LBUTTON: down = b & Qt::LeftButton; break;
    case VK_RBUTTON: down = b & Qt::RightButton; break;
    case VK_MBUTTON: down = b & Qt::MiddleButton; break;
    default: break;
    }
    // The top bit means pressed, which makes the short negative, so both "< 0" and "& 0x8000" work
    // as tests. Keys not listed above report as up.
    return down ? static_cast<short>(0x8000) : 0;
}

short GetAsyncKeyState(int vk) { return GetKeyState(vk); }

bool SysColorOverride(int index, COLORREF& color);   // SysUi.cpp

COLORREF GetSysColor(int index)
{
    // A colour set by override goes before the palette, and the application is not needed for it.
    COLORREF overridden = 0;
    if (SysColorOverride(index, overridden))
        return overridden;
    EnsureUiApplication();
    const QPalette p = QApplication::palette();
    QColor c;
    switch (index) {
    case 4: c = p.color(QPalette::Base); break;                       // COLOR_MENU
    case 7: c = p.color(QPalette::WindowText); break;                 // COLOR_MENUTEXT
    case 12: c = p.color(QPalette::Dark); break;                      // COLOR_APPWORKSPACE
    case 26: c = p.color(QPalette::Link); break;                      // COLOR_HOTLIGHT
    case 29: c = p.color(QPalette::Highlight); break;                 // COLOR_MENUHILIGHT
    case 30: c = p.color(QPalette::Window); break;                    // COLOR_MENUBAR
    case COLOR_WINDOW: c = p.color(QPalette::Base); break;
    case COLOR_WINDOWTEXT: case COLOR_BTNTEXT: c = p.color(QPalette::WindowText); break;
    case COLOR_HIGHLIGHT: c = p.color(QPalette::Highlight); break;
    case COLOR_HIGHLIGHTTEXT: c = p.color(QPalette::HighlightedText); break;
    case COLOR_BTNFACE: c = p.color(QPalette::Button); break;
    case COLOR_BTNSHADOW: c = p.color(QPalette::Mid); break;
    case COLOR_GRAYTEXT: c = p.color(QPalette::Disabled, QPalette::Text); break;
    case COLOR_BTNHIGHLIGHT: c = p.color(QPalette::Light); break;
    case COLOR_3DDKSHADOW: c = p.color(QPalette::Shadow); break;
    case COLOR_3DLIGHT: c = p.color(QPalette::Midlight); break;
    case COLOR_INFOTEXT: c = p.color(QPalette::ToolTipText); break;
    case COLOR_INFOBK: c = p.color(QPalette::ToolTipBase); break;
    case COLOR_WINDOWFRAME: c = p.color(QPalette::Shadow); break;
    // An index without an entry of its own gets the window background.
    default: c = p.color(QPalette::Window); break;
    }
    return RGB(static_cast<BYTE>(c.red()), static_cast<BYTE>(c.green()), static_cast<BYTE>(c.blue()));
}

namespace {

class UiApplication : public QApplication
{
public:
    UiApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    // Marks the span of one delivery. Qt passes an ignored input event on to the parent widgets
    // inside this one call, so they all find the same entry and the message is pre-translated
    // once.
    bool notify(QObject* receiver, QEvent* event) override
    {
        g_deliveries.push_back({event, false});
        const bool r = QApplication::notify(receiver, event);
        g_deliveries.pop_back();
        return r;
    }
};

} // namespace

QApplication* NewUiApplication(int& argc, char** argv)
{
    // QApplication keeps the reference to argc and the argv pointer, so both have to outlive the
    // application object.
    return new UiApplication(argc, argv);
}

// Made with the application (WinApp.cpp).
void InstallWindowDispatch()
{
    // Both objects are made once, further calls do nothing. The dispatcher belongs to the thread
    // that runs this, and PostMessage takes that thread for the interface thread.
    if (!g_filter)
        g_filter = new WndEventFilter;
    if (!g_postDispatcher) {
        g_postDispatcher = new PostDispatcher;
        // The application's activation reaches the top-level windows as WM_ACTIVATEAPP; a
        // deactivation only when it lasts (the activation passes between our own windows).
        QObject::connect(qApp, &QGuiApplication::applicationStateChanged, g_postDispatcher,
                         [](Qt::ApplicationState state) {
                             if (state == Qt::ApplicationActive) {
                                 BroadcastActivateApp(TRUE);
                                 return;
                             }
                             // The state is asked again after 50 milliseconds: if another window
                             // of the program has become active by then, no deactivation is sent.
                             QTimer::singleShot(50, g_postDispatcher, [] {
                                 if (QGuiApplication::applicationState() != Qt::ApplicationActive)
                                     BroadcastActivateApp(FALSE);
                             });
                         });
    }
}

// ---------------------------------------------------------------------------------------------
// Dropped files

void CWnd::DragAcceptFiles(BOOL accept)
{
    if (!m_pImpl)
        return;
    // Two settings go together: Qt sends drag events to a widget that accepts drops, and the
    // filter takes file lists for a window with this mark.
    m_pImpl->acceptFiles = accept != FALSE;
    if (m_pImpl->widget)
        m_pImpl->widget->setAcceptDrops(accept != FALSE);
}

UINT DragQueryFile(HDROP drop, UINT index, LPTSTR buffer, UINT size)
{
    const auto* d = reinterpret_cast<const DropFiles*>(drop);
    if (!d)
        return 0;
    // This index asks for the number of files, the usual first call before a loop over them.
    if (index == 0xFFFFFFFFu)
        return static_cast<UINT>(d->files.size());
    if (index >= d->files.size())
        return 0;
    const CString& f = d->files[index];
    if (buffer && size > 0) {
        // One place is kept for the null: a path of 8 characters into a buffer of 5 copies 4 and
        // returns 4. Without a buffer the full length is returned, so a caller can ask for it
        // first and add 1.
        const UINT n = std::min<UINT>(size - 1, static_cast<UINT>(f.GetLength()));
        std::memcpy(buffer, f.GetString(), n);
        buffer[n] = 0;
        return n;
    }
    return static_cast<UINT>(f.GetLength());
}

// Ends the life of the handle; every HDROP is finished once, by the handler that took WM_DROPFILES
// or by the filter.
void DragFinish(HDROP drop) { delete reinterpret_cast<DropFiles*>(drop); }

namespace {
// The same plain window an empty class name gives, in the form of a factory.
CWndImpl* MakePlainWindow(DWORD, QWidget* parentWidget)
{
    auto* impl = new CWndImpl;
    impl->widget = new PaintedWidget(parentWidget);
    return impl;
}
} // namespace

LPCTSTR AfxRegisterWndClass(UINT classStyle, HCURSOR__* cursor, HBRUSH__* background, HICON__* icon)
{
    // The names live as long as the program, as registered classes do.
    static std::map<std::string, std::string> names;
    // The name is made from the style and the three handles, so equal arguments find the same
    // class and register it once.
    char key[96];
    std::snprintf(key, sizeof key, "Afx:%x:%p:%p:%p", classStyle, static_cast<void*>(cursor),
                  static_cast<void*>(background), static_cast<void*>(icon));
    auto it = names.find(key);
    if (it == names.end()) {
        it = names.emplace(key, key).first;
        RegisterWndClass(key, &MakePlainWindow);
    }
    // The pointer stays valid as further classes come in, since a map does not move its entries.
    return it->second.c_str();
}
