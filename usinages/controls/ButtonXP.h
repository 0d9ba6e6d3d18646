// An owner-drawn push button, or check-box button, with an icon and a caption: flat with hot
// tracking, or raised 3D; a tooltip; a member menu whose measuring and keys it answers.
#pragma once

#include "controls/LumiMenu.h"
#include "ui/Controls.h"
#include "ui/ToolTip.h"

class CButtonXP : public CButton
{
    DECLARE_DYNAMIC(CButtonXP)
public:
    CButtonXP();
    ~CButtonXP() override;

    // Takes ownership of the icon (none: no icon) and measures it; 1 when its information
    // cannot be read (the button then shows no icon), else 0.
    DWORD SetIcon(HICON icon);
    // Flat look with hot tracking, or the raised look.
    DWORD SetStyle(bool flatLook, bool repaint);
    void SetTipText(LPCTSTR text, bool activate);
    void SetTipText(UINT textId, bool activate);

    virtual void PaintFace(CDC* dc, CRect& rect);
    virtual void PaintFrame(CDC* dc, CRect& rect);
    virtual void PaintIcon(CDC* dc, const CRect& rect, CRect& captionRect);
    virtual void PaintCaption(CDC* dc, CRect& captionRect, const CString& caption);

    void PreSubclassWindow() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void DrawItem(LPDRAWITEMSTRUCT dis) override;
    void RegisterHandlers(CHandlerTable& table) override;

    bool IsHovering() const { return hovering; }
    bool IsChecked() const { return checked; }
    bool IsCheckBoxMode() const { return checkBoxMode; }
    bool IsDefault() const { return isDefault; }
    const CToolTipCtrl& ToolTip() const { return toolTip; }

    int imageMargin = 3;
    CPoint pressedOffset{1, 1};
    bool flat = true;
    bool hovering = false;
    bool pressed = false;
    bool focused = false;
    bool disabled = false;
    bool isDefault = false;
    bool checkBoxMode = false;
    bool drawBorder = true;
    COLORREF hoverBackground, hoverText;
    COLORREF normalBackground, normalText;
    COLORREF focusBackground, focusText;
    LumiMenu menu;

protected:
    void ResetColours();
    void EnsureToolTip();
    void EndHover();

    CToolTipCtrl toolTip;
    bool checked = false;
    HICON icon = nullptr;
    int iconWidth = 0;
    int iconHeight = 0;
};
