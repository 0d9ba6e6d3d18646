// A thread with its own message queue for the updater's tasks: reports and commands are
// posted to it and handled one after the other on its thread; Quit ends the loop after the
// message being handled. Owners are held weakly, so a report to a task that has ended is
// dropped. CTRL_PAUSE holds the loop (and the task's workers, through IsPaused) until
// CTRL_RESUME.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "UpdaterMessages.h"

class CUpdaterTaskThread : public IUpdaterOwner, public std::enable_shared_from_this<CUpdaterTaskThread> {
public:
    ~CUpdaterTaskThread() override;

    // Starts the loop; the thread keeps the object alive until it ends.
    void Start();
    void PostReport(const UpdaterReport& report) override;
    void Post(unsigned message, long wParam = 0, long lParam = 0) { PostReport({message, wParam, lParam, {}, {}}); }
    void SetOwner(const std::shared_ptr<IUpdaterOwner>& owner) { m_owner.Set(owner); }
    // Waits for the end of the thread at most that long; true when it has ended. Once its loop
    // has ended, the thread itself is joined (from another thread): what it leaves in
    // thread-local state (libcrypto's error queue, taken by the transfers) is released before
    // the caller goes on, so that no thread of a task is still ending when the program exits.
    bool Join(std::chrono::milliseconds limit);
    bool IsPaused() const { return m_paused; }
    int GetExitCode() const { return m_exitCode; }

protected:
    // A command of WM_UPDATER_CONTROL other than pause and resume; finish and cancel end
    // the thread unless overridden.
    virtual void OnControl(int command);
    // Any other message; unknown ones are dropped.
    virtual void OnMessage(const UpdaterReport& report) { (void)report; }
    virtual int ExitInstance() { return 0; }
    // Told when CTRL_PAUSE or CTRL_RESUME changed the state (workers hold with the task).
    virtual void OnPauseChanged(bool paused) { (void)paused; }
    void Quit() { m_quit = true; }
    bool Report(unsigned message, long wParam = 0, long lParam = 0, const std::u16string& text = {})
    {
        return m_owner.Post(message, wParam, lParam, text);
    }

private:
    void Run();

    CUpdaterOwnerLink m_owner;
    std::mutex m_mutex;
    std::mutex m_joinMutex;   // one std::thread::join at a time
    std::condition_variable m_cv;
    std::deque<UpdaterReport> m_queue;
    std::thread m_thread;
    std::atomic<bool> m_paused{false};
    bool m_quit = false;
    std::atomic<bool> m_ended{false};
    int m_exitCode = 0;
};
