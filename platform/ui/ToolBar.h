// Toolbars: a row of picture buttons loaded from a toolbar resource. A click on an enabled
// button sends its command to the parent window as a menu command (WM_COMMAND, no handle).
#pragma once

#include "ui/CommCtrl.h"
#include "ui/GdiObjects.h"
#include "ui/Wnd.h"

#include <vector>

enum : UINT {
    TBBS_BUTTON = 0x0000,
    TBBS_SEPARATOR = 0x0001,
    TBBS_CHECKBOX = 0x0002,
    TBBS_CHECKED = 0x0100,
    TBBS_PRESSED = 0x0200,
    TBBS_DISABLED = 0x0400,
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

class CToolBar : public CWnd {
public:
    BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE, UINT id = 0xE800);
    // Buttons, commands and pictures from the resource; FALSE (bar unchanged) when unknown.
    BOOL LoadToolBar(UINT resourceId);
    int GetCount() const { return static_cast<int>(m_buttons.size()); }
    UINT GetItemID(int index) const;
    int CommandToIndex(UINT id) const;
    // The button's rectangle in the bar's client area: buttons of picture size + 7 px side
    // by side from (2, 2), separators 8 px wide.
    void GetItemRect(int index, LPRECT rect) const;
    UINT GetButtonStyle(int index) const;
    void SetButtonStyle(int index, UINT style);
    void GetButtonInfo(int index, UINT& id, UINT& style, int& image) const;
    void SetButtonInfo(int index, UINT id, UINT style, int image);
    // The button under a client point, -1 for none (separators count as none).
    int HitTest(CPoint point) const;
    CSize GetButtonSize() const { return m_size + CSize(7, 7); }
    // The pictures, one of the picture size per image index, left to right.
    CBitmap& GetImages() { return m_images; }

    void RegisterHandlers(CHandlerTable& table) override;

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
};
