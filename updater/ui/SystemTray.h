// The updater's icon in the desktop's notification area: added, changed, hidden, removed, its
// tooltip (at most 127 characters), balloon texts, an animation through a list of icons, and
// the icon added again when the panel was re-created. On the platform's tray (IShellTray).
#pragma once

#include "ui/Resources.h"
#include "ui/ShellTray.h"
#include "ui/Wnd.h"

#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CMenu;

class CSystemTray
{
public:
    static constexpr UINT_PTR kAnimationTimer = 4567;
    static constexpr int kMaxTip = 127, kMaxBalloon = 255, kMaxTitle = 63;
    // The platform's tray when none is given.
    explicit CSystemTray(std::unique_ptr<IShellTray> shell = nullptr);
    virtual ~CSystemTray();

    bool CreateIcon(const CString& tip, HICON icon, UINT id, bool hidden, const CString& balloonText = CString(),
                    const CString& balloonTitle = CString(), UINT balloonIcon = NIIF_NONE, UINT balloonTimeoutS = 10);
    bool DeleteIcon();
    bool HideTrayIcon();
    // Shows a hidden icon again with what was recorded while it was hidden.
    bool ShowTrayIcon();
    bool ChangeIcon(HICON icon);
    bool ChangeIcon(UINT resourceId);
    HICON CurrentIcon() const { return m_enabled ? m_icon : nullptr; }
    bool ChangeTip(const CString& tip);
    CString GetTip() const { return m_tip; }
    bool PopBalloon(const CString& text, const CString& title = CString(), UINT iconFlags = NIIF_NONE, UINT timeoutS = 10);

    bool LoadAnimationIcons(UINT firstId, UINT lastId);
    void SetAnimationIcons(std::vector<HICON> icons) { m_animation = std::move(icons); }
    bool StartAnimation(UINT periodMs, unsigned durationS);
    void EndAnimation();
    bool IsAnimating() const { return m_timer != 0; }
    // One tick of the animation timer.
    void OnTimer(UINT_PTR id);
    // The panel was re-created ("TaskbarCreated") or the work area changed: a pending add
    // is tried again.
    void OnTaskbarCreated();
    void OnWorkAreaChanged();

    // The mouse on the icon (right button up, left double click ...).
    virtual void OnIconEvent(UINT mouseMessage);
    // The context menu before it shows; nothing by default.
    virtual void PrepareMenu(CMenu* menu) { (void)menu; }

    bool IsEnabled() const { return m_enabled; }
    bool IsHidden() const { return m_hidden; }
    bool IsRemoved() const { return m_removed; }
    IShellTray& Shell() { return *m_shell; }
    // The clock of the animation (seconds); the tests give their own.
    void SetClock(std::function<std::time_t()> clock) { m_clock = std::move(clock); }
    // Where the mouse events go (the silent mode handles them itself).
    void SetIconEventHandler(std::function<void(UINT)> handler) { m_eventHandler = std::move(handler); }

private:
    void ReAdd();
    void ShowIcon(HICON icon);
    std::unique_ptr<IShellTray> m_shell;
    std::unique_ptr<CWnd> m_window;
    bool m_enabled = false, m_hidden = true, m_removed = true, m_addPending = false;
    HICON m_icon = nullptr, m_ownedIcon = nullptr;
    CString m_tip;
    UINT m_id = 0;
    std::vector<HICON> m_animation;
    size_t m_index = 0;
    UINT_PTR m_timer = 0;
    std::time_t m_start = 0;
    bool m_startValid = false;
    unsigned m_duration = 0;
    HICON m_before = nullptr;
    std::function<std::time_t()> m_clock;
    std::function<void(UINT)> m_eventHandler;
};

// The visual-styles functions: no such library is bound on this system, so every wrapper
// answers as for a system without it.
class CThemeUtil
{
public:
    bool OpenTheme(HWND window, const wchar_t* classList) { (void)window; (void)classList; return false; }
    void CloseTheme() {}
    bool IsThemeOpen() const { return false; }
    bool GetThemeColor(int, int, int, COLORREF*) const { return false; }
    bool GetThemeEnumValue(int, int, int, int*) const { return false; }
    bool GetThemeInt(int, int, int, int*) const { return false; }
    bool GetThemeMargins(int, int, int, RECT*) const { return false; }
    bool GetThemeFilename(int, int, int, char*, int) const { return false; }
    // 1 or 0, -1 without an open theme.
    int IsThemeBackgroundPartiallyTransparent(int, int) const { return -1; }
    bool GetCurrentThemeName(char*, char*, char*) const { return false; }
    bool IsLuna() const { return false; }
    void FreeLibraries() {}
};
