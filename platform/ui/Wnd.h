// Windows: CWnd over toolkit widgets, window handles, messages and handler tables.
//
// A CWnd object exists without a window; its window exists between Create (or the
// dialog's DoModal / Create) and DestroyWindow. Copying a CWnd copies no window.
// Messages go through the window procedure: WindowProc looks the message up in the
// handler table that the class fills in RegisterHandlers (called when the window is
// made), then DefWindowProc gives the window class's own behaviour.
#pragma once

#include "base/CObject.h"
#include "base/CString.h"
#include "base/wintypes.h"
#include "ui/winmsg.h"

#include <functional>
#include <vector>

class CWnd;
class CDC;
struct HICON__;
class CFont;
class CDataExchange;
struct CWndImpl;

struct NMHDR
{
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
};
typedef NMHDR* LPNMHDR;

struct NMUPDOWN
{
    NMHDR hdr;
    int iPos;
    int iDelta;
};

struct MSG
{
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    POINT pt;
};

// A key press or a mouse click, in a window's client area or on its frame: the input that
// closes a start-up splash at once.
inline bool IsKeyOrClickMessage(UINT message)
{
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
        return true;
    default:
        return false;
    }
}

struct HINSTANCE__;
struct CREATESTRUCT
{
    LPVOID lpCreateParams;
    HINSTANCE__* hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCTSTR lpszName;
    LPCTSTR lpszClass;
    DWORD dwExStyle;
};
typedef CREATESTRUCT* LPCREATESTRUCT;

struct HELPINFO
{
    UINT cbSize;
    int iContextType;
    int iCtrlId;
    HWND hItemHandle;
    DWORD_PTR dwContextId;
    POINT MousePos;
};

// What a window does with its messages, filled by RegisterHandlers. Later entries take
// precedence over earlier ones, so a derived class registers after its base.
class CHandlerTable
{
public:
    using MessageFn = std::function<LRESULT(WPARAM, LPARAM)>;
    using CommandFn = std::function<void()>;
    using RangeFn = std::function<void(UINT id)>;
    using NotifyFn = std::function<void(NMHDR*, LRESULT*)>;

    // Any message.
    void OnMessage(UINT message, MessageFn fn);
    // WM_COMMAND from a menu, an accelerator or a button click (code 0).
    void OnCommand(UINT id, CommandFn fn);
    void OnCommandRange(UINT firstId, UINT lastId, RangeFn fn);
    // WM_COMMAND notification of a control (EN_CHANGE, EN_KILLFOCUS, CBN_SELCHANGE, ...).
    void OnControl(UINT code, UINT id, CommandFn fn);
    // WM_NOTIFY of a control.
    void OnNotify(UINT code, UINT id, NotifyFn fn);
    // A control's own handling of what it tells its parent (reflected to it first): a
    // notification it handles never reaches the parent; a command reaches the parent too
    // unless the handler answers TRUE.
    void OnNotifyReflect(UINT code, NotifyFn fn);
    void OnCommandReflect(UINT code, std::function<BOOL()> fn);

    // Typed forms of the common messages.
    void OnTimer(std::function<void(UINT_PTR id)> fn);
    void OnSize(std::function<void(UINT type, int cx, int cy)> fn);
    void OnPaint(std::function<void()> fn);
    void OnMouse(UINT message, std::function<void(UINT flags, CPoint point)> fn);
    void OnMouseWheel(std::function<BOOL(UINT flags, short delta, CPoint screenPoint)> fn);
    void OnKey(UINT message, std::function<void(UINT ch, UINT repeat, UINT flags)> fn);
    void OnHScroll(std::function<void(UINT code, UINT pos, CWnd* bar)> fn);
    void OnVScroll(std::function<void(UINT code, UINT pos, CWnd* bar)> fn);
    void OnSetFocus(std::function<void(CWnd* oldWnd)> fn);
    void OnKillFocus(std::function<void(CWnd* newWnd)> fn);

    const MessageFn* FindMessage(UINT message) const;
    const CommandFn* FindControl(UINT code, UINT id) const;
    const RangeFn* FindRange(UINT id) const;
    const NotifyFn* FindNotify(UINT code, UINT id) const;
    const NotifyFn* FindNotifyReflect(UINT code) const;
    const std::function<BOOL()>* FindCommandReflect(UINT code) const;
    void Clear();

private:
    struct MessageEntry { UINT message; MessageFn fn; };
    struct ControlEntry { UINT code; UINT id; CommandFn fn; };
    struct RangeEntry { UINT first; UINT last; RangeFn fn; };
    struct NotifyEntry { UINT code; UINT id; NotifyFn fn; };
    struct ReflectEntry { UINT code; std::function<BOOL()> fn; };
    std::vector<MessageEntry> m_messages;
    std::vector<ControlEntry> m_controls;
    std::vector<RangeEntry> m_ranges;
    std::vector<NotifyEntry> m_notifies;
    std::vector<NotifyEntry> m_reflectedNotifies;
    std::vector<ReflectEntry> m_reflectedCommands;
};

// SetWindowPos flags.
inline constexpr UINT SWP_NOSIZE = 0x0001;
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr UINT SWP_NOZORDER = 0x0004;
inline constexpr UINT SWP_NOREDRAW = 0x0008;
inline constexpr UINT SWP_NOACTIVATE = 0x0010;
inline constexpr UINT SWP_FRAMECHANGED = 0x0020;
inline constexpr UINT SWP_SHOWWINDOW = 0x0040;
inline constexpr UINT SWP_HIDEWINDOW = 0x0080;

class CWnd : public CObject
{
    DECLARE_DYNAMIC(CWnd)
public:
    CWnd();
    CWnd(const CWnd& other);
    CWnd& operator=(const CWnd& other);
    virtual ~CWnd();

    HWND m_hWnd = nullptr;

    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }
    static CWnd* FromHandle(HWND hwnd);
    static CWnd* FromHandlePermanent(HWND hwnd) { return FromHandle(hwnd); }

    // Window classes: nullptr or "" a plain window; "STATIC", "EDIT", "BUTTON", "COMBOBOX",
    // "LISTBOX", "msctls_updown32", "msctls_trackbar32", "msctls_progress32".
    virtual BOOL Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect,
                        CWnd* parent, UINT id);
    virtual BOOL CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style,
                          const RECT& rect, CWnd* parent, UINT id);
    virtual BOOL DestroyWindow();
    // Binds this object to the control 'id' of 'parent' (its messages come here first).
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    BOOL SubclassWindow(HWND hwnd);
    HWND UnsubclassWindow();

    // Messages.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    LRESULT SendDlgItemMessage(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // Default processing of the message being handled.
    LRESULT Default();
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual BOOL PreTranslateMessage(MSG* msg);
    virtual void RegisterHandlers(CHandlerTable& table);
    virtual void PostNcDestroy() {}
    // Called when the object is bound to its window: by SubclassWindow, and by CreateEx
    // before WM_CREATE.
    virtual void PreSubclassWindow() {}
    // Called by CreateEx before the window is made; FALSE stops the creation. The style
    // and extended style it leaves are the window's.
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);

    // Data exchange with the controls.
    virtual void DoDataExchange(CDataExchange* pDX);
    BOOL UpdateData(BOOL saveAndValidate = TRUE);

    // Text.
    void SetWindowText(LPCTSTR text);
    void GetWindowText(CString& text) const;
    int GetWindowText(LPTSTR buffer, int maxCount) const;
    int GetWindowTextLength() const;

    // Children of a dialog or window.
    CWnd* GetDlgItem(int id) const;
    int GetDlgCtrlID() const;
    void SetDlgItemText(int id, LPCTSTR text);
    int GetDlgItemText(int id, CString& text) const;
    void SetDlgItemInt(int id, UINT value, BOOL isSigned = TRUE);
    UINT GetDlgItemInt(int id, BOOL* translated = nullptr, BOOL isSigned = TRUE) const;
    void CheckDlgButton(int id, UINT check);
    UINT IsDlgButtonChecked(int id) const;
    void CheckRadioButton(int firstId, int lastId, int checkId);
    int GetCheckedRadioButton(int firstId, int lastId) const;
    CWnd* GetNextDlgGroupItem(CWnd* control, BOOL previous = FALSE) const;
    // The next (previous) enabled, visible WS_TABSTOP child after the control, wrapping.
    CWnd* GetNextDlgTabItem(CWnd* control, BOOL previous = FALSE) const;

    // The window's font (WM_GETFONT; the dialog font when none was set).
    CFont* GetFont() const;
    void SetFont(CFont* font, BOOL redraw = TRUE);
    // The window's small or big icon (WM_SETICON: the previous one back; the icon stays the
    // caller's); a top-level window shows it as its window icon.
    HICON__* SetIcon(HICON__* icon, BOOL bigIcon);
    HICON__* GetIcon(BOOL bigIcon) const;
    // Files dropped on the window arrive as WM_DROPFILES (wParam the HDROP, which the handler
    // frees with DragFinish).
    void DragAcceptFiles(BOOL accept = TRUE);

    // Relations.
    CWnd* GetParent() const;
    CWnd* GetOwner() const;
    void SetOwner(CWnd* owner);
    CWnd* GetTopLevelParent() const;
    // The top-level window up the chain of parents and owners.
    CWnd* GetTopLevelOwner() const;
    // Sends the message to every child window (deep: and to their children, depth first).
    void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL deep = TRUE);
    // Moves a child window into another window, keeping its place and visibility; answers
    // the former parent.
    CWnd* SetParent(CWnd* newParent);
    // The first child window (the top of the Z order), none without children.
    CWnd* GetTopWindow() const;
    BOOL IsChild(const CWnd* wnd) const;
    // Where a control sends its notifications: the owner when one is set, else the parent.
    CWnd* GetNotifyTarget() const;

    // State.
    BOOL ShowWindow(int cmd);
    BOOL IsWindowVisible() const;
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;
    CWnd* SetFocus();
    static CWnd* GetFocus();
    CWnd* SetCapture();
    static CWnd* GetCapture();
    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
    void SetRedraw(BOOL redraw = TRUE);
    void BringWindowToTop();
    void SetForegroundWindow() { BringWindowToTop(); }

    // Geometry: client coordinates are relative to the window's own widget.
    void GetClientRect(LPRECT rect) const;
    void GetWindowRect(LPRECT rect) const;
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    void MoveWindow(LPCRECT rect, BOOL repaint = TRUE);
    BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
    void ClientToScreen(LPPOINT point) const;
    void ClientToScreen(LPRECT rect) const;
    void ScreenToClient(LPPOINT point) const;
    void ScreenToClient(LPRECT rect) const;
    void CenterWindow(CWnd* alternateOwner = nullptr);

    // Painting.
    void Invalidate(BOOL erase = TRUE);
    void InvalidateRect(LPCRECT rect, BOOL erase = TRUE);
    // Nothing (or nothing in the rectangle) waits for a paint any more.
    void ValidateRect(LPCRECT rect);
    // TRUE while something waits for the next paint (its bounds in rect).
    BOOL GetUpdateRect(LPRECT rect, BOOL erase = FALSE) const;
    // How many times Invalidate and InvalidateRect were called on the window: a view that
    // asked for a paint of its own can tell whether anyone else asked since.
    UINT GetInvalidateCount() const;
    void UpdateWindow();
    CDC* GetDC();
    int ReleaseDC(CDC* dc);

    // Timers: WM_TIMER with the id every 'elapse' milliseconds until KillTimer.
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse, void* unused = nullptr);
    BOOL KillTimer(UINT_PTR id);

    int MessageBox(LPCTSTR text, LPCTSTR caption = nullptr, UINT type = 0);

    CWndImpl* Impl() const { return m_pImpl; }

protected:
    friend struct CWndImpl;
    friend BOOL AttachWidgetImpl(CWnd*, CWndImpl*, CWnd*, UINT, DWORD, DWORD);
    friend void DestroyWndImpl(CWndImpl*);
    CWndImpl* m_pImpl = nullptr;
    BOOL m_bInUpdateData = FALSE;
};

// Win32-style free functions over window handles.
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
void PostQuitMessage(int exitCode);
BOOL IsWindow(HWND hwnd);
BOOL IsWindowVisible(HWND hwnd);
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND hwnd);
HWND GetParent(HWND hwnd);
HWND GetFocus();
HWND SetFocus(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL ShowWindow(HWND hwnd, int cmd);

// The files of a drop: with index 0xFFFFFFFF their count; else the length of the file's path
// (copied into the buffer, cut to its size, when one is given).
typedef struct HDROP__* HDROP;
UINT DragQueryFile(HDROP drop, UINT index, LPTSTR buffer, UINT size);
void DragFinish(HDROP drop);
BOOL DestroyWindow(HWND hwnd);
BOOL InvalidateRect(HWND hwnd, LPCRECT rect, BOOL erase);
BOOL UpdateWindow(HWND hwnd);
BOOL GetCursorPos(LPPOINT point);
// Moves the pointer to a screen point; FALSE where the system does not let programs move it
// (offscreen, Wayland).
BOOL SetCursorPos(int x, int y);
BOOL ReleaseCapture();
short GetKeyState(int virtualKey);
// The time (milliseconds) of the input message being processed, as the system stamps it; the
// last one's outside input handling.
LONG GetMessageTime();
short GetAsyncKeyState(int virtualKey);
// System colours (COLOR_BTNFACE, ...), from the toolkit's palette.
enum : int {
    COLOR_SCROLLBAR = 0, COLOR_BACKGROUND = 1, COLOR_ACTIVECAPTION = 2, COLOR_WINDOW = 5,
    COLOR_WINDOWFRAME = 6, COLOR_WINDOWTEXT = 8, COLOR_HIGHLIGHT = 13, COLOR_HIGHLIGHTTEXT = 14,
    COLOR_BTNFACE = 15, COLOR_3DFACE = 15, COLOR_BTNSHADOW = 16, COLOR_3DSHADOW = 16,
    COLOR_GRAYTEXT = 17, COLOR_BTNTEXT = 18, COLOR_BTNHIGHLIGHT = 20, COLOR_3DHILIGHT = 20,
    COLOR_3DDKSHADOW = 21, COLOR_3DLIGHT = 22, COLOR_INFOTEXT = 23, COLOR_INFOBK = 24
};
COLORREF GetSysColor(int index);

// Window classes of a program's own: the name of a plain window class with these class
// styles (the same name for the same arguments), created with CreateEx like any class.
inline constexpr UINT CS_VREDRAW = 0x0001;
inline constexpr UINT CS_HREDRAW = 0x0002;
inline constexpr UINT CS_DBLCLKS = 0x0008;
inline constexpr UINT CS_SAVEBITS = 0x0800;
struct HCURSOR__;
struct HBRUSH__;
struct HICON__;
LPCTSTR AfxRegisterWndClass(UINT classStyle, HCURSOR__* cursor = nullptr, HBRUSH__* background = nullptr,
                            HICON__* icon = nullptr);
