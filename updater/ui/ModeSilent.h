// The tray mode of the updater ("silent" and "verysilent"): an icon beside the clock whose
// tooltip shows the step and two progress bars of characters, whose picture turns while a task
// works, short notices (balloons or the notifier pop-up), a context menu with "About
// Updater...", the update's own entries once it is installed and "Exit", and the questions of
// the run in confirmation dialogs ("verysilent" asks none and gives no automatic notice).
// The run goes from task to task by itself, rolls back after an error and ends.
#pragma once

#include "UpdaterMode.h"

#include "ui/GdiObjects.h"
#include "ui/Menu.h"
#include "ui/ShellTray.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CUpdateProcess;
class CSystemTray;
class CNotifyDlg;
class CWnd;

class CModeSilent : public IUpdaterMode
{
public:
    enum : UINT {
        IDI_SILENT_NORMAL = 106, IDR_SILENT_POPUP = 109, IDI_SILENT_ERROR = 110, IDI_SILENT_DONE = 111,
        IDI_SILENT_CHECK_FIRST = 112, IDI_SILENT_CHECK_LAST = 116, IDI_SILENT_DOWNLOAD_FIRST = 117,
        IDI_SILENT_DOWNLOAD_LAST = 120, IDI_SILENT_INSTALL_FIRST = 121, IDI_SILENT_INSTALL_LAST = 128,
        IDB_SILENT_ABOUT = 141, IDB_SILENT_ABOUT_CHECKED = 142,   // the About entry's (CAboutDlg)
        ID_SILENT_EXIT = 32771, ID_SILENT_POPUP_FIRST = 32772, ID_SILENT_POPUP_LAST = 32781, ID_SILENT_ABOUT = 32783,
    };
    // The tray is the platform's when none is given.
    CModeSilent(CUpdateProcess& process, int task, const std::u16string& mode,
                std::unique_ptr<IShellTray> shell = nullptr);
    ~CModeSilent() override;

    void Create() override;
    void Send(const UpdaterReport& message) override;
    void Destroy() override;
    bool ConfirmCloseApplication(const std::u16string& title, const std::u16string& appName) override;
    // "silent" asks the proxy's credentials in the authentication dialog; "verysilent" asks no
    // one (the 407 stands).
    void AskProxyCredentials() override;

    // WM_UPDATER_TRAYICON: the mouse on the icon.
    void OnTrayIcon(UINT iconId, UINT mouseMessage);
    // A command of the context menu.
    void OnCommand(UINT id);

    // Where the mode's reports go (the controller's queue; tests record them).
    void SetPoster(std::function<void(unsigned, long, long)> poster) { m_poster = std::move(poster); }
    // What the mode posts to its own window (the controller delivers it later; tests record it).
    void SetSelfPoster(std::function<void(const UpdaterReport&)> poster) { m_selfPoster = std::move(poster); }
    // The waits of the handlers (100 ms, 500 ms, 3000 ms); tests shorten or record them.
    void SetWait(std::function<void(std::chrono::milliseconds)> wait) { m_wait = std::move(wait); }
    // Starts a pop-up entry's program (argument vector, working folder); tests record it.
    void SetStarter(std::function<bool(const std::vector<std::string>&, const std::string&)> starter)
    {
        m_starter = std::move(starter);
    }
    // Opens a pop-up entry's web address with the desktop's opener.
    void SetUrlOpener(std::function<bool(const std::u16string&)> opener) { m_openUrl = std::move(opener); }

    CSystemTray& Tray() { return *m_tray; }
    CNotifyDlg* Notifier() { return m_notify.get(); }
    // The context menu of the last right click (none before the first, or while rolling back).
    CMenu* ContextMenu() { return m_menu.GetSafeHmenu() ? m_menu.GetSubMenu(0) : nullptr; }
    // How often the context menu was shown.
    int MenuShownCount() const { return m_menuShown; }
    bool IsFinished() const { return m_finished; }
    bool IsRollingBack() const { return m_rollingBack; }
    bool IsSkippingNextNotice() const { return m_skipNextNotice; }
    bool IsVerySilent() const { return m_mode != u"silent"; }
    // No notification area on this desktop: notices in the pop-up, no menu to wait for.
    bool HasTray() const;
    // The tooltip record's texts.
    const std::u16string& StepLine() const { return m_step; }
    const std::u16string& ItemBar() const { return m_itemBar; }
    const std::u16string& TotalBar() const { return m_totalBar; }

private:
    void Post(unsigned message, long wParam = 0, long lParam = 0);
    void Control(long command, long lParam = 0);
    void PostToSelf(unsigned message, long wParam = 0, long lParam = 0);
    void Wait(int ms);
    void Notice(const std::u16string& title, const std::u16string& text, UINT iconKind);
    void ShowNotice(const std::u16string& title, const std::u16string& text, const std::u16string& balloonTitle,
                    UINT iconKind);
    void Animate(UINT first, UINT last);
    void OnTaskStarted(int task);
    void OnTaskComplete(int task);
    void OnError(long code, const std::u16string& value);
    void OnWarning(long code, const std::u16string& value);
    void OnQuestion(long question, const std::u16string& value);
    void OnShowNotifier(const std::u16string& title, const std::u16string& description);
    void OnProgress(bool total, long percent);
    void RefreshTip();
    void OnExit();
    void OnPopupEntry(int index);
    void BuildMenu();

    CUpdateProcess& m_process;
    int m_task;
    std::u16string m_mode;
    std::unique_ptr<IShellTray> m_shell;
    std::unique_ptr<CSystemTray> m_tray;
    std::unique_ptr<CNotifyDlg> m_notify;
    std::unique_ptr<CWnd> m_window;
    CMenu m_menu;
    CBitmap m_entryBitmaps[10];
    HICON m_icon = nullptr;
    std::u16string m_step, m_itemLabel, m_itemBar, m_totalBar;
    long m_itemPercent = 0, m_totalPercent = 0;
    bool m_finished = false, m_rollingBack = false, m_skipNextNotice = false;
    bool m_created = false;
    int m_menuShown = 0;
    std::function<void(unsigned, long, long)> m_poster;
    std::function<void(const UpdaterReport&)> m_selfPoster;
    std::function<void(std::chrono::milliseconds)> m_wait;
    std::function<bool(const std::vector<std::string>&, const std::string&)> m_starter;
    std::function<bool(const std::u16string&)> m_openUrl;
};

// The tray mode's resources: the icons 106, 110, 111 and the animation frames 112 to 128 and
// the bitmaps 141 and 142 (painted), and the menu 109.
void RegisterSilentModeResources();
// Registers "silent" and "verysilent" with the controller.
void RegisterSilentMode();
