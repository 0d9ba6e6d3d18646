// The tray mode's notification pop-up: a frameless, always-on-top tool window whose picture
// and shape come from a skin bitmap (its colour key left out). It fades in 10 pixels inside
// the work area's lower right corner, shows a title and a description, stays for the show
// time (held while the mouse rests on it) and fades out again.
#pragma once

#include "ui/GdiObjects.h"
#include "ui/Wnd.h"

#include "updater/ui/XHTMLStatic.h"

#include <functional>
#include <memory>
#include <string>

class CNotifyDlg : public CWnd
{
public:
    static constexpr UINT_PTR kFadeTimer = 0, kCountdownTimer = 1;
    enum { FADING_IN = 0, FADING_OUT = 1 };

    explicit CNotifyDlg(const std::u16string& skinFile);
    ~CNotifyDlg() override;

    void SetTitleColor(COLORREF color) { m_titleColor = color; }
    void SetTitleRect(int left, int top, int right, int bottom) { m_titleRect.SetRect(left, top, right, bottom); }
    void SetDescriptionRect(int left, int top, int right, int bottom);
    void SetCloseRect(int left, int top, int right, int bottom) { m_closeRect.SetRect(left, top, right, bottom); }
    // Face, size in points and a style text holding "bold", "italic", "underline", "strikeout".
    void SetTitleFont(const std::u16string& face, int size, const std::u16string& style);
    void SetSpeedFadeIn(int step) { m_fadeInStep = step; }
    void SetSpeedFadeOut(int step) { m_fadeOutStep = step; }
    // Tenths of a second at full opacity.
    void SetShowTime(int tenths) { m_showTime = tenths; }
    // 0 to 255; anything else 255.
    void SetTransparency(int opacity) { m_opacity = opacity < 0 || opacity > 255 ? 255 : opacity; }
    void SetTransparentColor(COLORREF color) { m_transparentColor = color; }
    // Loads the skin (its size is the window's) and places the window.
    void SetSkin(const std::u16string& file);
    void SetTitle(const std::u16string& text);
    void SetDescription(const std::u16string& text);
    void Show();
    void Hide();

    // One tick of a timer (the window's timers call it; tests tick it themselves).
    void OnTimer(UINT_PTR id);
    // The pointer rests on the pop-up (the countdown pauses) or leaves it (it goes on).
    void OnMouseHover();
    void OnMouseLeave();
    // The cursor over a client point: the hand in the close rectangle.
    bool IsHandAt(CPoint client) const { return m_closeRect.PtInRect(client) != FALSE; }
    void OnLButtonUp(CPoint client);

    // The timers' clock: starts (id, period in ms) and stops a timer; the window's own timers
    // by default. Tests give their own and tick by hand.
    void SetTimerHooks(std::function<void(UINT_PTR, UINT)> start, std::function<void(UINT_PTR)> stop)
    {
        m_startTimer = std::move(start);
        m_stopTimer = std::move(stop);
    }
    // The work area (the screen without the panels); measured at creation.
    void SetWorkArea(int width, int height) { m_workWidth = width; m_workHeight = height; }

    int GetOpacity() const { return m_opacity; }
    int GetCurrentOpacity() const { return m_currentOpacity; }
    int GetCountdown() const { return m_countdown; }
    int GetDirection() const { return m_direction; }
    bool IsTimerRunning(UINT_PTR id) const { return id < 2 && m_running[id]; }
    bool IsSkinLoaded() const { return m_skinLoaded; }
    CSize GetSkinSize() const { return CSize(m_skinWidth, m_skinHeight); }
    const LOGFONT& GetTitleLogFont() const { return m_titleLogFont; }
    const std::u16string& GetTitle() const { return m_title; }
    const std::u16string& GetDescription() const { return m_description; }
    CXHTMLStatic* DescriptionControl() { return m_descriptionCtrl.get(); }

protected:
    void RegisterHandlers(CHandlerTable& table) override;

private:
    void StartTimer(UINT_PTR id, UINT period);
    void StopTimer(UINT_PTR id);
    void ApplyOpacity();
    void PaintSkin(CDC& dc);
    void PaintTitle(CDC& dc);
    void MakeBuiltInSkin();

    int m_opacity = 255, m_currentOpacity = 0, m_showTime = 30, m_countdown = 0, m_direction = FADING_IN;
    int m_fadeInStep = 10, m_fadeOutStep = 10;
    int m_skinWidth = 0, m_skinHeight = 0, m_workWidth = 0, m_workHeight = 0;
    COLORREF m_transparentColor = RGB(255, 0, 255), m_titleColor = RGB(255, 255, 255);
    CRect m_titleRect{0, 0, 0, 0}, m_descriptionRect{0, 0, 0, 0}, m_closeRect{0, 0, 0, 0};
    std::u16string m_title, m_description, m_skinFile;
    CFont m_titleFont;
    LOGFONT m_titleLogFont{};
    CBitmap m_skin;
    bool m_skinLoaded = false;
    bool m_running[2] = {false, false};
    bool m_paused = false;   // the countdown held by the pointer
    std::unique_ptr<CXHTMLStatic> m_descriptionCtrl;
    std::function<void(UINT_PTR, UINT)> m_startTimer;
    std::function<void(UINT_PTR)> m_stopTimer;
};
