/*
 * Keeps one notification-area icon through IShellTray and records its icon, tip and state, so that
 * changes made while it is hidden take effect when it is shown. CreateIcon comes first: until it
 * has found the tray available, the calls that change the icon, tip or balloon return false. The
 * hidden and removed flags decide whether a later call reaches the shell, only records, or adds
 * the icon anew. An animation puts the icons of its list into m_icon tick by tick and restores the
 * earlier icon when it ends.
 */
#include "updater/ui/SystemTray.h"

#include "ui/winmsg.h"

namespace {
CString Cut(const CString& s, int max)
{
    return s.GetLength() > max ? s.Left(max) : s;
}

// The tray's hidden window: its timer drives the animation.
class CTrayWindow : public CWnd
{
public:
    explicit CTrayWindow(CSystemTray& tray) : m_tray(tray) {}

protected:
    void RegisterHandlers(CHandlerTable& table) override
    {
        CWnd::RegisterHandlers(table);
        table.OnTimer([this](UINT_PTR id) { m_tray.OnTimer(id); });
    }

private:
    CSystemTray& m_tray;
};
}  // namespace

CSystemTray::CSystemTray(std::unique_ptr<IShellTray> shell)
    : m_shell(shell ? std::move(shell) : CreateShellTray()), m_clock([] { return std::time(nullptr); })
{
}

CSystemTray::~CSystemTray()
{
    EndAnimation();
    DeleteIcon();
    m_animation.clear();
    // The window holds a reference to this object, so it is destroyed here, before the members its
    // timer would reach.
    if (m_window && m_window->GetSafeHwnd())
        m_window->DestroyWindow();
    // The owned icon goes last, after the tray has been asked to remove the icon that may be using
    // it.
    if (m_ownedIcon)
        DestroyIcon(m_ownedIcon);
}

bool CSystemTray::CreateIcon(const CString& tip, HICON icon, UINT id, bool hidden, const CString& balloonText,
                             const CString& balloonTitle, UINT balloonIcon, UINT balloonTimeoutS)
{
    m_enabled = m_shell->IsAvailable();
    if (!m_enabled)
        return false;
    if (!m_window) {
        auto w = std::make_unique<CTrayWindow>(*this);
        w->CreateEx(0, "STATIC", "", WS_POPUP, CRect(0, 0, 0, 0), nullptr, 0);
        m_window = std::move(w);
    }
    m_tip = Cut(tip, kMaxTip);
    m_icon = icon;
    m_id = id;
    m_shell->SetMouseHandler([this](UINT message) { OnIconEvent(message); });
    const bool added = m_shell->Add(m_icon, m_tip, hidden);
    m_hidden = hidden || !added;
    m_removed = m_addPending = !added;
    // The tray takes milliseconds: the default of 10 seconds is passed as 10000.
    if (added && !balloonText.IsEmpty())
        m_shell->ShowBalloon(Cut(balloonTitle, kMaxTitle), Cut(balloonText, kMaxBalloon), balloonIcon, balloonTimeoutS * 1000);
    return added;
}

bool CSystemTray::DeleteIcon()
{
    m_addPending = false;
    if (!m_enabled || m_removed)
        return false;
    if (m_shell->Remove()) {
        m_removed = m_hidden = true;
        return true;
    }
    return false;
}

bool CSystemTray::HideTrayIcon()
{
    if (!m_enabled || m_removed || m_hidden)
        return false;
    m_hidden = m_shell->SetHidden(true);
    return m_hidden;
}

bool CSystemTray::ShowTrayIcon()
{
    if (!m_enabled)
        return false;
    // A removed icon needs a fresh Add, which already carries the recorded icon and tip.
    if (m_removed) {
        const bool added = m_shell->Add(m_icon, m_tip, false);
        m_removed = m_hidden = m_addPending = !added;
        return added;
    }
    if (!m_hidden)
        return true;
    // ChangeIcon and ChangeTip only record while the icon is hidden, so both values are sent
    // before it reappears; otherwise the old ones would show.
    m_shell->SetIcon(m_icon);
    m_shell->SetTip(m_tip);
    m_hidden = !m_shell->SetHidden(false);
    return !m_hidden;
}

bool CSystemTray::ChangeIcon(HICON icon)
{
    if (!m_enabled)
        return false;
    // A handle equal to the owned one is kept, because EndAnimation may hand back that very icon.
    if (m_ownedIcon && m_ownedIcon != icon) {
        DestroyIcon(m_ownedIcon);
        m_ownedIcon = nullptr;
    }
    m_icon = icon;
    if (m_hidden)
        return true;
    return m_shell->SetIcon(icon);
}

bool CSystemTray::ChangeIcon(UINT resourceId)
{
    HICON icon = LoadIconResource(resourceId);
    if (!icon)
        return false;
    const bool ok = ChangeIcon(icon);
    // Set after the call, because the overload reads this field to find the previous owned icon.
    m_ownedIcon = icon;
    return ok;
}

bool CSystemTray::ChangeTip(const CString& tip)
{
    if (!m_enabled)
        return false;
    m_tip = Cut(tip, kMaxTip);
    if (m_hidden)
        return true;
    return m_shell->SetTip(m_tip);
}

bool CSystemTray::PopBalloon(const CString& text, const CString& title, UINT iconFlags, UINT timeoutS)
{
    if (!m_enabled)
        return false;
    return m_shell->ShowBalloon(Cut(title, kMaxTitle), Cut(text, kMaxBalloon), iconFlags, timeoutS * 1000);
}

bool CSystemTray::LoadAnimationIcons(UINT firstId, UINT lastId)
{
    m_animation.clear();
    if (lastId < firstId)
        return false;
    // Both ends are included, and an id without an icon is skipped, so the list can be shorter
    // than the range.
    for (UINT id = firstId; id <= lastId; ++id)
        if (HICON icon = LoadIconResource(id))
            m_animation.push_back(icon);
    return !m_animation.empty();
}

bool CSystemTray::StartAnimation(UINT periodMs, unsigned durationS)
{
    if (m_animation.empty())
        return false;
    // A running animation is ended first, so that m_before takes the real icon and not one of the
    // frames.
    EndAnimation();
    m_index = 0;
    m_start = m_clock();
    m_startValid = true;
    m_duration = durationS;
    m_before = m_icon;
    m_timer = kAnimationTimer;
    // On failure no frame has been shown yet, so clearing m_timer is enough and no icon has to be
    // restored.
    if (m_window && m_window->GetSafeHwnd() && !m_window->SetTimer(kAnimationTimer, periodMs)) {
        m_timer = 0;
        return false;
    }
    return true;
}

void CSystemTray::EndAnimation()
{
    if (m_timer == 0)
        return;
    if (m_window && m_window->GetSafeHwnd())
        m_window->KillTimer(m_timer);
    m_timer = 0;
    m_startValid = false;
    ChangeIcon(m_before);
    m_before = nullptr;
}

void CSystemTray::OnTimer(UINT_PTR id)
{
    // A tick that arrives after EndAnimation finds m_timer at zero and changes nothing.
    if (id != kAnimationTimer || m_timer == 0)
        return;
    const long long elapsed = m_startValid ? static_cast<long long>(m_clock() - m_start) : 0;
    // A duration of 0 runs until EndAnimation is called. With 5, a tick at 5 elapsed seconds still
    // advances and one at 6 ends the animation.
    if (m_duration != 0 && elapsed > static_cast<long long>(m_duration)) {
        EndAnimation();
        return;
    }
    // The index moves before it is used: with three icons the ticks show 1, 2, 0, 1.
    m_index = (m_index + 1) % m_animation.size();
    const HICON keep = m_ownedIcon;
    m_ownedIcon = nullptr;   // the animation's icons are shared; the owned one stays for the end
    ChangeIcon(m_animation[m_index]);
    m_ownedIcon = keep;
}

void CSystemTray::ReAdd()
{
    if (!m_addPending || m_hidden)
        return;
    const bool added = m_shell->Add(m_icon, m_tip, false);
    m_hidden = m_addPending = !added;
    m_removed = !added;
}

void CSystemTray::OnTaskbarCreated()
{
    m_addPending = true;
    ReAdd();
}

void CSystemTray::OnWorkAreaChanged()
{
    if (!m_hidden)
        m_addPending = true;
    ReAdd();
}

void CSystemTray::OnIconEvent(UINT mouseMessage)
{
    if (m_eventHandler)
        m_eventHandler(mouseMessage);
}
