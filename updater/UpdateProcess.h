// The controller of an update run. It runs on the thread that calls Run (the program's main
// thread): its thread messages are the queued calls of a CUpdaterLoop served there until the
// run ends; the tasks report to it from their own threads through PostReport. It starts the
// tasks one after the other, runs the update's event actions, makes and replaces the mode
// (the run's face), relays every report to it and, at the end of an installation, writes the
// shortcuts, the recorded version, the sections file and the restore information, deletes the
// downloads and restarts what the update asks for.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "TaskThread.h"
#include "UpdaterMode.h"

class CShortcutData;
class CEventData;

// The queue of the controller's thread: calls posted from any thread, run one at a time on
// the thread in Run until Quit. A toolkit's loop can take its place (a nested modal loop then
// goes on serving the posts): Post and Quit are all the controller uses.
class CUpdaterLoop {
public:
    virtual ~CUpdaterLoop() = default;
    virtual void Post(std::function<void()> call);
    virtual void Run();
    virtual void Quit();

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<std::function<void()>> m_calls;
    bool m_quit = false;
};

class CUpdateProcess : public IUpdaterOwner, public std::enable_shared_from_this<CUpdateProcess> {
public:
    // The task thread of a task number (CHECKVERSION, DOWNLOAD, INSTALL, ROLLBACK); null when
    // it cannot be made.
    using TaskFactory = std::function<std::shared_ptr<CUpdaterTaskThread>(int task)>;
    // A mode of a name ("full", "silent", "verysilent") for the controller at that task.
    using ModeFactory = std::function<std::unique_ptr<IUpdaterMode>(CUpdateProcess& process, int task,
                                                                    const std::u16string& mode)>;
    // The services of other parts of the run, each optional.
    struct Services {
        // Whether a program (a path) runs; closes it (true when it is no longer running).
        std::function<bool(const std::u16string&)> isApplicationRunning;
        std::function<bool(const std::u16string&)> closeApplication;
        // Whether the updater closed the application during this run.
        std::function<bool()> closedApplication;
        // Writes the restore information of the installation (restoreinfo.xml).
        std::function<bool()> writeRestoreInfo;
        // The end of a completed installation: its rollback journal goes.
        std::function<void()> endInstallation;
        // The end of the run: the rollback list is emptied.
        std::function<void()> clearRollbackList;
        // Shows the about dialog (modal).
        std::function<void()> showAbout;
        // Opens a web address with the desktop's opener.
        std::function<bool(const std::u16string&)> openUrl;
        // Tells the user that the computer must be restarted (the information dialog); the
        // log says it otherwise.
        std::function<void(const std::u16string& appName)> tellRestartSystem;
    };

    explicit CUpdateProcess(TaskFactory tasks, std::shared_ptr<CUpdaterLoop> loop = nullptr);
    ~CUpdateProcess() override;

    // Registers the maker of a mode name ("full", "silent", "verysilent"); the hidden mode is
    // built in. A name without a maker falls back to the hidden mode.
    static void RegisterMode(const std::u16string& name, ModeFactory factory);
    void SetServices(Services services) { m_services = std::move(services); }
    Services& GetServices() { return m_services; }
    // The waits of the hidden mode (250 ms and 1000 ms); tests shorten them.
    void SetHiddenModeWaits(std::chrono::milliseconds afterTask, std::chrono::milliseconds afterDownload)
    {
        m_hiddenWait = afterTask;
        m_hiddenDownloadWait = afterDownload;
    }

    // Runs the whole update on the calling thread; the exit code of the controller (0).
    int Run();

    // A thread message to the controller (tasks and modes call it from any thread).
    void PostReport(const UpdaterReport& report) override;
    void Post(unsigned message, long wParam = 0, long lParam = 0, const std::u16string& text = {});
    // A message the mode posts to its own window: delivered to that mode, later, on this thread.
    void PostToMode(const IUpdaterMode* mode, const UpdaterReport& report);

    int GetCurrentTask() const { return m_task; }
    const std::u16string& GetModeName() const { return m_modeName; }
    IUpdaterMode* GetMode() const { return m_mode.get(); }
    bool IsFinishRequested() const { return m_finish; }
    bool IsInstallationComplete() const { return m_installed; }
    bool IsCancelled() const { return m_cancelled; }
    bool IsUserInterfaceChangeAllowed() const { return m_changeAllowed; }
    // The last message sent to the mode.
    const UpdaterReport& GetLastMessage() const { return m_last; }

    void StartTask(int task);
    void ChangeUserInterface(const std::u16string& mode);
    void ApplySelectedSections();
    void HandleEventActions(int event);
    void CompleteInstallation();
    // A Desktop Entry file for the shortcut; true when written.
    static bool CreateShortcut(const CShortcutData& shortcut);
    // The task number that follows in the order 0, 1, 2, 3, 5, 6, 7, 8, 9.
    static int NextTaskNumber(int task);
    // A program the run may start: its SHA-256 is a download action's digest of the signed
    // description, or it is the installed application itself.
    static bool IsProgramVouchedFor(const std::u16string& location);

private:
    void InitInstance();
    void ExitInstance();
    void Handle(const UpdaterReport& report);
    void OnThreadMessage(long command, long lParam);
    void OnTaskComplete(int task);
    bool StartTaskThread(int task);
    void EndRunningTask();
    void SendToMode(const UpdaterReport& report, bool store = true);
    void DestroyMode();
    void EndThread();
    void RunEventAction(const CEventData& event, int index);
    void Restart();
    void Log(const std::u16string& text);
    // The mode asked for the proxy's credentials on behalf of a task's thread, which waits for
    // the answer; a question still waiting is given up before a task is ended.
    void AskProxyCredentials();
    void AbandonProxyPrompt();

    struct Prompt;
    TaskFactory m_tasks;
    std::shared_ptr<CUpdaterLoop> m_loop;
    Services m_services;
    std::shared_ptr<CUpdaterTaskThread> m_running;
    std::unique_ptr<IUpdaterMode> m_mode;
    std::u16string m_modeName;
    UpdaterReport m_last;
    int m_task = 0;
    bool m_finish = false, m_installed = false, m_changeAllowed = true, m_cancelled = false;
    bool m_ended = false, m_paused = false;
    std::deque<UpdaterReport> m_held;
    std::mutex m_promptLock;
    std::shared_ptr<Prompt> m_prompt;
    std::thread::id m_threadId;
    std::chrono::milliseconds m_hiddenWait{250}, m_hiddenDownloadWait{1000};

    static std::map<std::u16string, ModeFactory>& Modes();
};

// "%d:%02d:%02d:%03d" of hours, minutes, seconds and milliseconds.
std::u16string FormatElapsedTime(long long milliseconds);
