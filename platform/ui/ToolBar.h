// Toolbars: a row of picture buttons loaded from a toolbar resource. A click on an enabled
// button sends its command to the parent window as a menu command (WM_COMMAND, no handle).
#pragma once

#include "ui/CommCtrl.h"
#include "ui/GdiObjects.h"
#include "ui/Wnd.h"

#include <memory>
#include <vector>

class QPainter;
class QRubberBand;

enum : UINT {
    TBBS_BUTTON = 0x0000,
    TBBS_SEPARATOR = 0x0001,
    TBBS_CHECKBOX = 0x0002,
    TBBS_GROUP = 0x0004,
    TBBS_CHECKGROUP = TBBS_GROUP | TBBS_CHECKBOX,   // neighbours of a group: one checked
    TBBS_CHECKED = 0x0100,
    TBBS_PRESSED = 0x0200,
    TBBS_DISABLED = 0x0400,
    TBBS_HIDDEN = 0x00080000,   // takes no place in the bar
};

// Toolbar window styles (the bar draws flat either way).
inline constexpr DWORD TBSTYLE_FLAT = 0x0800;
inline constexpr DWORD TBSTYLE_TRANSPARENT = 0x8000;

// NM_CUSTOMDRAW of a toolbar: the bar's pre-paint, then per button (dwItemSpec = command,
// rc = button, uItemState = CDIS_*) pre-paint and, when asked for, post-paint over the
// drawn button.
struct NMTBCUSTOMDRAW
{
    NMCUSTOMDRAW nmcd;
};
typedef NMTBCUSTOMDRAW* LPNMTBCUSTOMDRAW;

// Control-bar styles (the bar's own, apart from the window style).
inline constexpr DWORD CBRS_FLOATING = 0x0001;
inline constexpr DWORD CBRS_SIZE_FIXED = 0x0002;
inline constexpr DWORD CBRS_SIZE_DYNAMIC = 0x0004;
inline constexpr DWORD CBRS_TOOLTIPS = 0x0010;
inline constexpr DWORD CBRS_FLYBY = 0x0020;
inline constexpr DWORD CBRS_FLOAT_MULTI = 0x0040;
inline constexpr DWORD CBRS_BORDER_LEFT = 0x0100;
inline constexpr DWORD CBRS_BORDER_TOP = 0x0200;
inline constexpr DWORD CBRS_BORDER_RIGHT = 0x0400;
inline constexpr DWORD CBRS_BORDER_BOTTOM = 0x0800;
inline constexpr DWORD CBRS_BORDER_ANY = 0x0F00;
inline constexpr DWORD CBRS_ALIGN_LEFT = 0x1000;
inline constexpr DWORD CBRS_ALIGN_TOP = 0x2000;
inline constexpr DWORD CBRS_ALIGN_RIGHT = 0x4000;
inline constexpr DWORD CBRS_ALIGN_BOTTOM = 0x8000;
inline constexpr DWORD CBRS_ALIGN_ANY = 0xF000;
inline constexpr DWORD CBRS_GRIPPER = 0x00400000;
inline constexpr DWORD CBRS_ORIENT_HORZ = CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM;
inline constexpr DWORD CBRS_ORIENT_VERT = CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT;
inline constexpr DWORD CBRS_TOP = CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM;
inline constexpr DWORD CBRS_BOTTOM = CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP;
inline constexpr DWORD CBRS_LEFT = CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT;
inline constexpr DWORD CBRS_RIGHT = CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT;
// Every bit that is a bar style when given with the window style to Create.
inline constexpr DWORD CBRS_ALL = 0x0040FFFF;

// CalcDynamicLayout modes.
inline constexpr DWORD LM_STRETCH = 0x01;
inline constexpr DWORD LM_HORZ = 0x02;
inline constexpr DWORD LM_MRUWIDTH = 0x04;
inline constexpr DWORD LM_HORZDOCK = 0x08;
inline constexpr DWORD LM_VERTDOCK = 0x10;
inline constexpr DWORD LM_LENGTHY = 0x20;
inline constexpr DWORD LM_COMMIT = 0x40;

// The frame's dock sides, as DockControlBar names them.
enum : UINT {
    AFX_IDW_TOOLBAR = 0xE800,
    AFX_IDW_DOCKBAR_TOP = 0xE81B,
    AFX_IDW_DOCKBAR_LEFT = 0xE81C,
    AFX_IDW_DOCKBAR_RIGHT = 0xE81D,
    AFX_IDW_DOCKBAR_BOTTOM = 0xE81E,
};

class CFrameWnd;

// A bar the frame lays out along one of its sides, or that floats in a small frame of its
// own (created by CFrameWnd::FloatControlBar; the bar's parent then).
class CControlBar : public CWnd {
public:
    DWORD GetBarStyle() const { return m_dwStyle; }
    void SetBarStyle(DWORD style) { m_dwStyle = style; }
    // The sides (CBRS_ALIGN_*) the bar may dock at.
    void EnableDocking(DWORD sides) { m_dwDockStyle = sides & CBRS_ALIGN_ANY; }
    DWORD GetDockStyle() const { return m_dwDockStyle; }
    BOOL IsFloating() const { return (m_dwStyle & CBRS_FLOATING) != 0; }
    BOOL IsVisible() const { return IsWindowVisible(); }
    // The frame the bar docks in; for a floating bar the frame its floating frame belongs to.
    CFrameWnd* GetDockingFrame() const;
    // The window the bar lives in: the docking frame, or the floating frame.
    CWnd* GetParentFrame() const { return GetParent(); }
    void SetDockSite(CFrameWnd* frame) { m_pDockSite = frame; }
    // The bar's size laid out as one row (horizontal) or one column.
    virtual CSize CalcFixedLayout(BOOL stretch, BOOL horizontal);
    // The size for the mode (LM_*): docked rows or columns, or floating (the layout kept).
    virtual CSize CalcDynamicLayout(int length, DWORD mode);
    void EnableToolTips(BOOL enable = TRUE) { m_tooltips = enable != FALSE; }
    // A docked bar with CBRS_GRIPPER has a gripper strip of this thickness at its leading edge
    // (left of a row, top of a column); the user drags the bar by it.
    static constexpr int kGripper = 8;
    // The gripper's rectangle in the bar's client area; empty without one.
    CRect GetGripperRect() const;
    BOOL IsDragging() const { return m_dragging; }

protected:
    // Dragging the bar by its gripper: started by a button press on the gripper (TRUE then),
    // followed with the mouse, and ended by the release, which docks the bar on the side of
    // its frame under the cursor or floats it there (Ctrl held: floats).
    BOOL BeginDrag(CPoint client);
    void TrackDrag(CPoint client);
    void EndDrag(CPoint client, UINT flags);
    // Where the leading edge of the contents starts (after the gripper), in client pixels.
    int GripperInset() const;
    void DrawGripper(QPainter& painter) const;

    DWORD m_dwStyle = 0;
    DWORD m_dwDockStyle = 0;
    CFrameWnd* m_pDockSite = nullptr;
    bool m_tooltips = false;
    bool m_dragging = false;
    CPoint m_grab{0, 0};   // the pressed point in the bar
    std::shared_ptr<QRubberBand> m_dragFrame;
};

class CToolBar : public CControlBar {
public:
    // style: window styles with bar styles (CBRS_*); the frame it is created in is its dock
    // site.
    BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP, UINT id = AFX_IDW_TOOLBAR);
    // ctrlStyle: the toolbar control's styles (TBSTYLE_*); borders are kept for the layout.
    BOOL CreateEx(CWnd* parent, DWORD ctrlStyle, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP,
                  CRect borders = CRect(0, 0, 0, 0), UINT id = AFX_IDW_TOOLBAR);
    // Buttons, commands and pictures from the resource; FALSE (bar unchanged) when unknown.
    BOOL LoadToolBar(UINT resourceId);
    int GetCount() const { return static_cast<int>(m_buttons.size()); }
    UINT GetItemID(int index) const;
    int CommandToIndex(UINT id) const;
    // The button's rectangle in the bar's client area: buttons of picture size + 7 px side
    // by side from (2, 2) (one under the other in a column), separators 8 px wide or the width
    // given to SetButtonInfo as image.
    void GetItemRect(int index, LPRECT rect) const;
    UINT GetButtonStyle(int index) const;
    void SetButtonStyle(int index, UINT style);
    void GetButtonInfo(int index, UINT& id, UINT& style, int& image) const;
    void SetButtonInfo(int index, UINT id, UINT style, int image);
    // Removes a button; the later buttons move down one index, their pictures stay theirs.
    BOOL DeleteButton(int index);
    // The button under a client point, -1 for none (separators count as none).
    int HitTest(CPoint point) const;
    CSize GetButtonSize() const { return m_size + CSize(7, 7); }
    // The pictures, one of the picture size per image index, left to right.
    CBitmap& GetImages() { return m_images; }
    // Copies picture 'from' of this bar's images over picture 'to' of the other bar's.
    BOOL CopyImageTo(int from, CToolBar& other, int to) const;
    BOOL IsColumn() const { return m_column; }

    CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
    CSize CalcDynamicLayout(int length, DWORD mode) override;
    void RegisterHandlers(CHandlerTable& table) override;

protected:
    // The standard handling of the mouse: press, click (WM_COMMAND to the docking frame, else
    // the parent) and the button under the mouse.
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    // The button under the mouse changed (fly-by text and tooltip); -1 none.
    virtual void OnHotButton(int index);

private:
    struct Button {
        UINT id;
        UINT style;
        int image;
    };
    std::vector<Button> m_buttons;
    CBitmap m_images;
    CSize m_size{16, 15};
    int m_pressed = -1;
    int m_hover = -1;
    bool m_column = false;
    int m_inset = 0;   // the gripper's room the buttons are laid out after
    std::vector<HWND> m_hiddenChildren;   // controls hidden while the bar is a column
    // Lays the buttons out as a column or a row after the gripper's room; the bar's child
    // windows move with their items.
    void SetLayout(bool column, int inset);
};
