// The two worker threads of start-up: the start sound, and the one update check of the run,
// which hands its result to the interface thread as a posted command.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "base/CString.h"
#include "base/wintypes.h"
#include "ui/winmsg.h"

// Plays the "WAVE" resource from memory and returns when it has ended; nothing when the
// resource is missing or cannot be played.
void Play_Wave_Resource(UINT id);

// A detached worker whose end the program's exit may wait for, a bounded time.
class CWorker {
public:
    // The thread's state shared with the thread itself, which may outlive the object.
    struct State {
        std::mutex lock;
        std::condition_variable ended;
        bool done = false;
        std::atomic<bool> cancel{false};
        HWND target = nullptr;   // where the result goes; null once the program leaves
    };
    CWorker() = default;
    ~CWorker();
    CWorker(const CWorker&) = delete;
    CWorker& operator=(const CWorker&) = delete;

    bool Started() const { return m_State != nullptr; }
    // True when the thread has ended (or never started) within the time.
    bool WaitFor(DWORD ms);
    // No result reaches the window from now on, and the work under way is asked to stop.
    void Cancel();

protected:
    std::shared_ptr<State> m_State;
};

class CSoundThread : public CWorker {
public:
    // Plays the resource on a thread of its own; the caller goes on at once.
    void Start(UINT id);
};

// What the update check reads, copied before the thread starts (the site's address is the
// settings', set before).
struct CUpdateCheckInput {
    CString buildTag;
    float version = 0;
    bool checkForUpdates = false;
    HWND mainWindow = nullptr;
};

class CUpdateCheckThread : public CWorker {
public:
    enum { ID_CHECK_FOR_UPDATES = 30747 };
    void Start(const CUpdateCheckInput& input);
};

// The thread's body: one request of the update file; posts the command to the main window
// when the site has a newer program and the option asks for it. True when it posted.
bool UpdateCheckThread(const CUpdateCheckInput& input, CWorker::State& state);
