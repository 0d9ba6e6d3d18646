// The desktop's notification area: one icon with its tooltip, balloon messages and the mouse
// events on it (the toolkit's tray icon, which the toolkit adds again when the panel
// restarts). Tests put a recording fake in its place.
#pragma once

#include "ui/Resources.h"
#include "base/CString.h"

#include <functional>
#include <memory>

class IShellTray
{
public:
    virtual ~IShellTray() = default;
    // Whether the desktop offers a notification area at all.
    virtual bool IsAvailable() const = 0;
    // Shows the icon (visible) or keeps it out of the area (hidden); false when the area
    // refused it.
    virtual bool Add(HICON icon, const CString& tip, bool hidden) = 0;
    virtual bool SetIcon(HICON icon) = 0;
    virtual bool SetTip(const CString& tip) = 0;
    virtual bool SetHidden(bool hidden) = 0;
    // iconFlags: NIIF_* (0 none, 1 information, 2 warning, 3 error).
    virtual bool ShowBalloon(const CString& title, const CString& text, UINT iconFlags, UINT timeoutMs) = 0;
    virtual bool Remove() = 0;
    // The mouse on the icon: WM_LBUTTONDBLCLK, WM_RBUTTONUP, WM_LBUTTONUP..., and
    // NIN_BALLOONUSERCLICK for a click on a balloon.
    virtual void SetMouseHandler(std::function<void(UINT message)> handler) = 0;
};

inline constexpr UINT NIIF_NONE = 0, NIIF_INFO = 1, NIIF_WARNING = 2, NIIF_ERROR = 3;
inline constexpr UINT NIN_BALLOONUSERCLICK = 0x0405;

// The toolkit's notification area (the UI must be started).
std::unique_ptr<IShellTray> CreateShellTray();
