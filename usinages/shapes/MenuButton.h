// A push button with a drop-down arrow: a click on its face sends the button's command to the
// window given at creation, a click on the 16-pixel arrow zone at its right edge opens its
// popup menu, whose commands go to the same window. Owner-drawn in the system colours.
#pragma once

#include "ui/Controls.h"
#include "ui/GdiObjects.h"
#include "ui/ImageList.h"
#include "ui/Menu.h"

class CMenuButton : public CButton
{
public:
    CMenuButton();
    ~CMenuButton() override;

    // The parent becomes the window of the commands; the owner-draw style is added.
    BOOL Create(LPCTSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    using CButton::Create;
    BOOL AddMenuItem(UINT flags, UINT id, LPCTSTR text);
    CMenu& GetMenu() { return m_menu; }

    void PreSubclassWindow() override;
    void DrawItem(LPDRAWITEMSTRUCT dis) override;
    void RegisterHandlers(CHandlerTable& table) override;

    // When set, a click on the arrow zone asks it (a message it answers 1 to) instead of
    // opening the menu, and then sends the button's own command.
    CWnd* m_partner = nullptr;
    int m_framed = 0;
    int m_textIndent = 0;

    bool IsPressed() const { return m_pressed != 0; }
    bool IsMenuOpen() const { return m_menuOpen != 0; }
    // The arrow zone holds the client point (only with menu items or a partner).
    bool InArrowZone(CPoint client) const;

private:
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    CWnd* NotifyWindow() const;

    CMenu m_menu;
    CBitmap m_bitmap;
    CImageList m_images;
    int m_pressed = 0;
    int m_menuOpen = 0;
    int m_hasItems = 0;
    CWnd* m_notify = nullptr;
};

// The query a partner answers 1 to when the arrow zone is clicked.
inline constexpr UINT MBN_ARROWQUERY = WM_USER + 201;
