// A push button with a drop-down arrow part, the rightmost 16 pixels of its window. A click on
// the face sends the button's command to its parent; a click on the arrow part runs the
// attached dialog modally and sends the same command when it ends with OK, or, without a
// dialog, shows the button's popup menu under the button, whose commands go to the parent.
#pragma once

#include "ui/Controls.h"
#include "ui/GdiObjects.h"
#include "ui/ImageList.h"
#include "ui/Menu.h"

class CDialog;

class CMenuButton : public CButton {
public:
    static constexpr int kArrowWidth = 16;

    CMenuButton();
    ~CMenuButton() override;

    // Remembers the parent as the window that receives the commands; owner-drawn.
    BOOL Create(LPCTSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void PreSubclassWindow() override;
    // Appends an item to the popup menu.
    BOOL AddMenuItem(UINT flags, UINT id, LPCTSTR text);
    CMenu& GetMenu() { return menu; }
    // The dialog run by the arrow part (none: the menu); it stays the caller's.
    void SetDropDown(CDialog* dialog) { partner = dialog; }
    CDialog* GetDropDown() const { return partner; }
    // Whether a screen point lies in the arrow part (only with a dialog or menu items).
    bool InArrowZone(CPoint screenPoint) const;

    void DrawItem(LPDRAWITEMSTRUCT dis) override;
    void RegisterHandlers(CHandlerTable& table) override;

    CMenu menu;
    CBitmap bitmap;
    CImageList images;
    int pressed = 0;
    int menuOpen = 0;
    int hasItems = 0;
    int framed = 0;
    CDialog* partner = nullptr;
    int textIndent = 0;
    CWnd* notifyWindow = nullptr;

private:
    // The arrow part clicked: the dialog or the menu.
    void OpenDropDown();
};
