// Toolkit side of the windows, for the code of platform/ui and platform/gl only.
//
// Every window is a CWndImpl: its handle, its widget, its place among its parent's
// children, its handler table and timers. The window class's own behaviour (what an
// edit or a button does with EM_/BM_ messages) is CWndImpl::ClassProc, so a CWnd object
// of any class that subclasses a control still gets the control's behaviour from
// DefWindowProc.
//
// Painting: a plain window's widget calls gdi::BeginWindowPaint, opens a QPainter, sends
// WM_PAINT (PaintPainterOf gives that painter to CPaintDC / BeginPaint), then calls
// gdi::PaintWindowLayers. GetDC gives gdi::CreateWindowDC of the widget.
//
// A window whose widget is made elsewhere (the OpenGL view): AttachWidget makes the
// CWnd a window over that widget; its mouse, keyboard, focus and size events become the
// window's messages like those of any window.
#pragma once

#include "ui/Wnd.h"

#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QPainter;
class QFont;
struct HFONT__;
struct HICON__;
class QTimer;
class QEvent;

// Text at the boundary: Windows-1252 bytes in the system, UTF-16 in the toolkit.
QString ToQString(const char* cp1252);
inline QString ToQString(const CString& s) { return ToQString(s.GetString()); }
CString FromQString(const QString& s);
// Windows captions mark mnemonics with '&' ("&&" a plain ampersand): the label text.
QString StripMnemonic(const QString& s);

struct CWndImpl
{
    CWndImpl();
    virtual ~CWndImpl();

    HWND hwnd = nullptr;
    CWnd* wnd = nullptr;                 // the object the handle's messages go to
    CWnd* creator = nullptr;             // the object that created the window, if any
    std::unique_ptr<CWnd> tempWnd;       // object made for a control of a dialog template
    QPointer<QWidget> widget;
    const QObject* widgetKey = nullptr;  // the widget's entry in the widget map, kept after it dies
    CWndImpl* parent = nullptr;
    std::vector<CWndImpl*> children;     // creation order (the dialog's tab and group order)
    CWnd* owner = nullptr;
    UINT id = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    std::string className;
    CString text;                        // the window text of a plain window
    CHandlerTable handlers;
    std::map<UINT_PTR, QTimer*> timers;
    bool acceptFiles = false;            // DragAcceptFiles: dropped files become WM_DROPFILES
    class CDropTarget* dropTarget = nullptr;   // RegisterDropTarget: told of other dragged data
    bool dragToTarget = false;           // the drag under way goes to the drop target

    QPainter* paintPainter = nullptr;    // during WM_PAINT
    QRect paintRect;
    QRect invalid;   // what waits for the next paint (Invalidate, ValidateRect, GetUpdateRect)
    UINT invalidations = 0;              // Invalidate and InvalidateRect calls

    struct Current {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        bool fromToolkit;                // made from a toolkit event: Default lets the widget have it
        bool defaulted;
    };
    std::vector<Current> current;        // messages being handled, innermost last
    bool destroying = false;
    // The widget belongs to another widget (a combo box's list): destroying the window leaves it.
    bool borrowedWidget = false;
    // A top-level window placed before it was shown: its frame is known once it shows.
    std::optional<QRect> outerBeforeShown;

    // The window class's behaviour.
    virtual LRESULT ClassProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Where child widgets go (the client area).
    virtual QWidget* ClientWidget() const { return widget; }
    // Called once the handle and the widget exist, before WM_CREATE.
    virtual void Created() {}
    // Style bits changed by ModifyStyle.
    virtual void StyleChanged() {}
    // The client area in widget coordinates (less the scroll bars a control shows).
    virtual QRect ClientArea() const;
    HFONT__* font = nullptr;             // WM_SETFONT
    HICON__* smallIcon = nullptr;        // WM_SETICON
    HICON__* bigIcon = nullptr;

    // Sends WM_COMMAND (id, code) to the window's notify target.
    void NotifyCommand(UINT code);
    // Sends WM_NOTIFY with the header filled in; returns the target's answer.
    LRESULT NotifyParent(NMHDR* header, UINT code);
    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    CWnd* Wnd() const { return wnd; }
};

// Offers a message of the control 'control' to the control itself as the reflected message
// (OCM_...), when it has a handler for it; true then, with its answer in result.
bool ReflectToControl(CWndImpl* from, HWND control, UINT reflected, WPARAM wParam, LPARAM lParam,
                      LRESULT* result);
// Paints an owner-drawn control: sends WM_DRAWITEM with a DC on the painter to the parent.
void SendOwnerDraw(CWndImpl* impl, QPainter& painter, UINT ctlType, UINT itemId, UINT itemAction,
                   UINT itemState, const QRect& rect, std::uintptr_t itemData);
// A window's font as the toolkit's (the dialog font when none was set).
QFont WindowQFont(const CWndImpl* impl);

// A widget painted by its window: the paint event sends WM_PAINT (whose default processing
// is the window class's painting), then paints the window's direct and XOR layers.
class PaintedWidget : public QWidget
{
public:
    explicit PaintedWidget(QWidget* parent);
protected:
    void paintEvent(QPaintEvent* pe) override;
};

// The widget of a window, none before Create and after DestroyWindow.
QWidget* WidgetOf(const CWnd* wnd);
QWidget* WidgetOf(HWND hwnd);
// The window of a widget (or of its nearest ancestor that is a window).
CWnd* WndOfWidget(const QWidget* widget);
CWndImpl* ImplOf(HWND hwnd);
// A border of the top-level window dragged to the rectangle: WM_SIZING may change it, then the
// window takes it. False when nothing had to move.
bool UserSizing(CWnd* wnd, WPARAM edge, const RECT& rect);
// The painter of the WM_PAINT being handled, none outside it.
QPainter* PaintPainterOf(const CWnd* wnd);
QRect PaintRectOf(const CWnd* wnd);

// Makes 'wnd' a window over 'widget' (which it then owns), child of 'parent' (top-level when
// none). Its events become messages; WM_CREATE is sent. Returns FALSE when wnd already has a
// window or widget is none.
BOOL AttachWidget(CWnd* wnd, QWidget* widget, CWnd* parent, UINT id, DWORD style, DWORD exStyle = 0);
// The same with a prepared implementation (the control classes use it).
BOOL AttachWidgetImpl(CWnd* wnd, CWndImpl* impl, CWnd* parent, UINT id, DWORD style, DWORD exStyle);

// Window classes: a factory per class name, making the implementation and its widget.
using WndClassFactory = CWndImpl* (*)(DWORD style, QWidget* parentWidget);
void RegisterWndClass(const char* className, WndClassFactory factory);
CWndImpl* MakeWndImpl(const char* className, DWORD style, QWidget* parentWidget);
// A C++ object of the class matching a window class ("EDIT" gives a CEdit).
CWnd* MakeWndObject(const char* className);

// The toolkit application, made on first use (also by CWinApp).
void EnsureUiApplication();
// A control's paint event offered to its object first: WM_PAINT with the window's painter;
// false when the object left it to the control (DefWindowProc), which then paints itself.
class QPaintEvent;
bool PaintThroughWindow(QWidget* widget, QPaintEvent* event);
