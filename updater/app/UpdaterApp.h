// The updater program's application object: takes the caller's "-cvers=" off the command
// line, reads the settings, keeps one updater per application (a lock file), loads the
// language and runs one of five things to its end: the update, the check for updates, the
// proxy settings, the restore or the log viewer. Its exit code: 0, the check's result, or
// -1 after an unexpected exception.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "UpdateProcess.h"

class CUpdaterApp {
public:
    enum class RunKind { ProxySettings, Restore, Log, CheckForUpdates, Update };
    // The windows of the runs that other parts of the program provide; each optional.
    struct Windows {
        // The error dialog: title, message, detail.
        std::function<void(const std::u16string&, const std::u16string&, const std::u16string&)> errorDialog;
        std::function<void()> proxySettings, restore, logViewer;
        // The language choice of a run whose language is "user"; it sets the settings' language.
        std::function<void()> selectLanguage;
        std::function<void(CUpdateProcess&)> prepareProcess;
        // The controller's loop for a run in that mode (null: the plain queue).
        std::function<std::shared_ptr<CUpdaterLoop>(const std::u16string& mode)> makeLoop;
    };

    // The command line as one text (the program's arguments, blanks of an argument quoted).
    explicit CUpdaterApp(std::u16string commandLine);
    ~CUpdaterApp();
    static std::u16string JoinArguments(int argc, char** argv);
    static void SetWindows(Windows windows);
    static Windows GetWindows();

    // The whole program: start-up, run, exit code.
    int Main();
    bool Start();
    void RunMode(const std::u16string& commandLine);
    void RunUpdate();
    void RunCheckForUpdates();
    void ShowProxySettings();
    void ShowRestore();
    void ShowLog();

    int GetExitCode() const { return m_exitCode; }
    const std::u16string& GetCallerVersion() const { return m_callerVersion; }
    const std::u16string& GetCommandLine() const { return m_commandLine; }

    // Cuts "-cvers=..." (and the character after it) out of the line; the version with its
    // last six characters, a date day-month-year, reordered to year-month-day.
    static std::u16string TakeCallerVersion(std::u16string& commandLine);
    // The first of "-proxysettings", "-restore", "-log", "-checkforupdates" found anywhere in
    // the line, case included; the update otherwise.
    static RunKind ChooseRun(const std::u16string& commandLine);
    // Takes the lock of "updater_<app>" in the private folder for the life of the process;
    // false when another updater holds it.
    bool TakeSingleInstanceLock(const std::u16string& appName);

private:
    std::u16string m_commandLine;
    std::u16string m_callerVersion;
    int m_exitCode = 0;
    int m_lockFd = -1;
};
