// A small button window drawn from a visual-styles theme part (caption buttons, the drop-down
// button of a combo box, spin and scroll-bar arrows), or as the classic push button where no
// theme images load, which is always the case on this system (no visual-styles library). It
// follows the mouse through normal, hot, pressed and disabled states and tells its parent
// about clicks and double clicks of either button (WM_NOTIFY: NM_CLICK, NM_DBLCLK, NM_RCLICK,
// NM_RDBLCLK). Its drawing rules are pure functions on image strips: the colour of a state taken
// from its slice of the glyph strip, and the nine-part drawing of one image of the theme strip.
#pragma once

#include "base/CString.h"
#include "ui/GdiObjects.h"
#include "ui/ToolTip.h"
#include "ui/Wnd.h"
#include "updater/ui/SystemTray.h"

#include <memory>
#include <vector>

class CDC;

class CCustomBitmapButton : public CWnd
{
public:
    enum State { STATE_NORMAL = 1, STATE_HOT = 2, STATE_PRESSED = 3, STATE_DISABLED = 4 };
    enum Press { PRESS_NONE = 0, PRESS_LEFT, PRESS_LEFT_DOUBLE, PRESS_RIGHT, PRESS_RIGHT_DOUBLE };
    static constexpr int kKinds = 12;
    // The window style bit that makes the button draw in its stored rectangle.
    static constexpr DWORD STYLE_STORED_RECT = 0x1;

    CCustomBitmapButton();
    ~CCustomBitmapButton() override;
    // A child button of the kind (0 to 11) with the control id.
    BOOL Create(int kind, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    using CWnd::Create;
    void SetKind(int kind) { m_kind = kind; }
    int GetKind() const { return m_kind; }
    void SetStoredRect(const RECT& rect) { m_storedRect = rect; }
    // Kinds 0 and 1 show the images of an inactive owner after the four of an active one.
    void SetOwnerActive(bool active) { m_ownerActive = active; }
    // The monochrome glyph (black the drawn pixels, white the others); the button owns it.
    void SetGlyph(HBITMAP glyph);
    int GetState() const { return m_state; }
    int GetPress() const { return m_press; }
    bool HasThemeImages() const { return !m_strip.pixels.empty(); }

    // Loads the kind's theme images and glyph colours; a failure leaves classic drawing.
    void OnThemeChanged();
    // Paints the button into the device context (the window's, at the drawing rectangle).
    void DrawButton(CDC& dc);
    // The glyph centred in the rectangle, its black pixels in the colour, its white ones
    // leaving the background as it is.
    void DrawGlyph(CDC& dc, const RECT& rect, COLORREF color);

    // Pixels row by row, top to bottom.
    struct Image {
        int width = 0, height = 0;
        std::vector<COLORREF> pixels;
        COLORREF At(int x, int y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
        COLORREF& At(int x, int y) { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
    };
    struct Margins {
        int left = 0, right = 0, top = 0, bottom = 0;
    };

    // The most frequent colour other than the transparent one in slice [first, first + count)
    // of columns (rows when vertical), counted in four slots, the earlier slot winning ties;
    // false when the slice holds no counted pixel.
    static bool PickStateColor(const Image& glyph, bool vertical, int first, int count, COLORREF transparent,
                               COLORREF& color);
    // Image i of n of the strip drawn into dest (its whole size) in nine parts: corners as
    // they are, edges and centre stretched. Nothing is drawn when the margins do not fit; the
    // halves grow when the button is narrower than twice them.
    static void DrawThemeImage(const Image& strip, bool vertical, int index, int count, const Margins& margins,
                               Image& dest);

protected:
    void PreSubclassWindow() override;
    void RegisterHandlers(CHandlerTable& table) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void SetState(int state);
    void Notify(UINT code);
    CRect DrawingRect() const;

    CRect m_storedRect;
    int m_kind = 0;
    int m_imageCount = 0;
    int m_firstImage = 0;
    bool m_ownerActive = true;
    int m_state = STATE_NORMAL;
    int m_press = PRESS_NONE;
    CBitmap m_buffer;
    CSize m_bufferSize;
    Image m_strip;             // the theme's images; empty: classic drawing
    HBITMAP m_glyph = nullptr;
    COLORREF m_glyphColors[8] = {};
    bool m_horizontal = false;
    bool m_partiallyTransparent = false;
    COLORREF m_transparent = 0xFF00FF;
    Margins m_margins;
    CThemeUtil m_theme;
    CToolTipCtrl m_toolTip;
};
