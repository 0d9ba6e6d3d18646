// A notification area that records what the tray mode does with its icon: the tooltips, the
// balloons, hidden or shown, and a mouse that the test moves.
#pragma once

#include "ui/ShellTray.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace updater_test {

// Stands in for the notification area behind IShellTray and keeps what was done to the icon in a
// TrayRecord that the test and the tray share. Calls on the tray write the record and the test
// reads it. In the other direction the test sets available to choose what the tray answers, and
// Click passes a mouse message to the handler the tray stored. Because the record is held by
// shared_ptr, it can still be read after the tray is destroyed.
struct TrayRecord {
    struct Balloon {
        std::string title, text;
        UINT kind;
    };
    bool available = true, shown = false, added = false;
    HICON icon = nullptr;
    std::string tip;
    std::vector<std::string> tips;
    std::vector<Balloon> balloons;
    std::function<void(UINT)> mouse;
    // The mouse on the icon (WM_RBUTTONUP ...).
    void Click(UINT message)
    {
        // Calling an empty std::function throws, so a click before a handler is set does nothing.
        if (mouse)
            mouse(message);
    }
};

class RecordingTray : public IShellTray
{
public:
    explicit RecordingTray(std::shared_ptr<TrayRecord> record) : r(std::move(record)) {}
    bool IsAvailable() const override { return r->available; }
    bool Add(HICON icon, const CString& tip, bool hidden) override
    {
        // An unavailable area leaves the record untouched here, whereas SetIcon, SetTip, SetHidden
        // and ShowBalloon record the call first and then return false.
        if (!r->available)
            return false;
        r->added = true;
        r->icon = icon;
        // Going through SetTip makes the initial tooltip the next entry in tips, ahead of later
        // changes.
        SetTip(tip);
        r->shown = !hidden;
        return true;
    }
    bool SetIcon(HICON icon) override
    {
        r->icon = icon;
        return r->available;
    }
    bool SetTip(const CString& tip) override
    {
        r->tip = tip.GetString();
        r->tips.push_back(r->tip);
        return r->available;
    }
    bool SetHidden(bool hidden) override
    {
        r->shown = !hidden;
        return r->available;
    }
    bool ShowBalloon(const CString& title, const CString& text, UINT kind, UINT) override
    {
        r->balloons.push_back({title.GetString(), text.GetString(), kind});
        return r->available;
    }
    bool Remove() override
    {
        // Tips, balloons, icon and mouse handler stay, so a test can still check them after
        // removal.
        r->shown = r->added = false;
        return true;
    }
    void SetMouseHandler(std::function<void(UINT)> handler) override { r->mouse = std::move(handler); }

private:
    std::shared_ptr<TrayRecord> r;
};

}  // namespace updater_test
