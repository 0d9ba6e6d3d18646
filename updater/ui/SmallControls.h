// The small controls of the updater's windows: the white edit, the link label and statics that
// draw their text, bitmap or icon over what lies behind them. The statics paint themselves:
// the colours and the transparency are theirs.
#pragma once

#include "ui/Controls.h"
#include "ui/GdiObjects.h"

typedef struct HICON__* HICON;

// An edit drawn on white even when read-only (the licence and the log): it answers its own
// colour question with a white brush, made with the control and deleted with it.
class CEditLicense : public CEdit
{
public:
    CEditLicense();
    void RegisterHandlers(CHandlerTable& table) override;
    static constexpr COLORREF kBackground = RGB(255, 255, 255);

private:
    LRESULT OnCtlColor(WPARAM dc);
    COLORREF m_background = kBackground;
    CBrush m_brush;
};

// A static that shows its text as a link: a click opens the target (a web address, by the
// desktop's opener) or tells the parent with the registered message "WM_HYPERLINK_CLICKED"
// (wParam the label's id, lParam 0).
class CHyperlinkLabel : public CStatic
{
public:
    explicit CHyperlinkLabel(const CString& target = CString(), bool openInShell = true);
    void SetTarget(const CString& target);
    void SetOpenInShell(bool open) { m_openInShell = open; }
    // The window takes its text's size when it is painted.
    void SetAutoSize(bool on) { m_autoSize = on; }
    void SetLinkColor(COLORREF c);
    void SetHoverColor(COLORREF c) { m_hoverColor = c; }
    // The colour the text is drawn in now: hover over a target, link, or plain black without one.
    COLORREF GetCurrentColor() const;
    bool IsHovered() const { return m_hovered; }
    const CString& GetTarget() const { return m_target; }
    static UINT ClickedMessage();

    void RegisterHandlers(CHandlerTable& table) override;
    void OnLButtonDown();

    static constexpr COLORREF kPlainColor = RGB(0, 0, 0), kLinkColor = RGB(175, 175, 255),
                              kHoverColor = RGB(0, 0, 255);

private:
    void OnPaint();
    void OnMouseMove();
    void OnMouseLeave();
    CString m_target;
    bool m_openInShell, m_autoSize = false, m_hovered = false;
    COLORREF m_linkColor = kLinkColor, m_hoverColor = kHoverColor, m_color = kPlainColor;
};

// The text flags (DT_*) of a static's styles: alignment, single centred line, prefix,
// ellipsis, else word breaks.
UINT TextFlagsOfStaticStyle(DWORD style);

// A static whose text is drawn with a transparent background, over its parent's.
class CTransparentStatic : public CStatic
{
public:
    void RegisterHandlers(CHandlerTable& table) override;
    COLORREF m_textColor = RGB(0, 0, 0);

private:
    void OnPaint();
};

// A bitmap and its mask: the pixels of the transparent colour leave the background unchanged.
class CMaskedPicture
{
public:
    // The mask from the bitmap: white where the colour is transparent, black elsewhere; those
    // pixels of the bitmap become black.
    void BuildMask(COLORREF transparent);
    // Drawn at (x, y), at most width x height of it: the mask by AND, the bitmap by OR.
    void Draw(CDC& dc, int x, int y, int width, int height);
    CBitmap m_bitmap, m_mask;
    int m_width = 0, m_height = 0;
};

// A static showing a bitmap resource at its top left, clipped to its size, with magenta
// transparent.
class CTransparentBitmap : public CStatic
{
public:
    BOOL LoadBitmapResource(UINT id);
    void RegisterHandlers(CHandlerTable& table) override;
    CSize GetBitmapSize() const { return CSize(m_picture.m_width, m_picture.m_height); }

private:
    void OnPaint();
    CMaskedPicture m_picture;
    COLORREF m_transparent = RGB(255, 0, 255);
};

// A static showing an icon at a set size; the icon is drawn over black, so a transparent
// colour of black keeps the icon's own transparency (and makes its black pixels transparent).
class CTransparentIcon : public CStatic
{
public:
    void SetIconSize(int width, int height);
    void SetTransparentColor(COLORREF c);
    BOOL SetIcon(HICON icon);
    void RegisterHandlers(CHandlerTable& table) override;

private:
    void OnPaint();
    CMaskedPicture m_picture;
    COLORREF m_transparent = RGB(255, 0, 255);
    CSize m_size{32, 32};
};
