/*
 * Runs the start sound and the update check on detached threads, each sharing a State block with
 * the object that started it. The thread holds its own reference to that block, so it can finish
 * after the object is gone, and it sets done last, which is what WaitFor waits for.
 */
#include "app/AppThreads.h"

#include <chrono>
#include <thread>

#include "base/resdata.h"
#include "document/SiteConnection.h"
#include "sound/Sound.h"
#include "ui/Wnd.h"

void Play_Wave_Resource(UINT id)
{
    const std::vector<unsigned char>* wave = FindDataResource("WAVE", id);
    if (!wave || wave->empty())
        return;
    // SND_SYNC holds the call until the sound is over, so CSoundThread reports its end only then.
    PlaySound(reinterpret_cast<LPCSTR>(wave->data()), nullptr, SND_MEMORY | SND_SYNC | SND_NODEFAULT);
}

CWorker::~CWorker()
{
    Cancel();
}

bool CWorker::WaitFor(DWORD ms)
{
    if (!m_State)
        return true;
    std::unique_lock<std::mutex> lock(m_State->lock);
    // Testing done covers a thread that ended before the wait began, as well as stray wake-ups.
    return m_State->ended.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_State->done; });
}

void CWorker::Cancel()
{
    if (!m_State)
        return;
    std::lock_guard<std::mutex> lock(m_State->lock);
    m_State->target = nullptr;
    m_State->cancel = true;
}

namespace {

void Ended(CWorker::State& state)
{
    std::lock_guard<std::mutex> lock(state.lock);
    state.done = true;
    state.ended.notify_all();
}

}  // namespace

void CSoundThread::Start(UINT id)
{
    m_State = std::make_shared<State>();
    std::thread([state = m_State, id] {
        Play_Wave_Resource(id);
        Ended(*state);
    }).detach();
}

bool UpdateCheckThread(const CUpdateCheckInput& input, CWorker::State& state)
{
    // The hidden holder of the session: no window is made off the interface thread.
    CSiteConnectionDlg site(nullptr, FALSE);
    site.SetCancelFlag(&state.cancel);
    CUpdateInfo info;
    if (!site.ReadUpdateFile(input.version, input.buildTag, info) || !info.newer || !input.checkForUpdates)
        return false;
    // Cancel takes the same lock, so it cannot fall between the test and the post, and nothing is
    // posted once it has returned.
    std::lock_guard<std::mutex> lock(state.lock);
    if (!state.target || state.cancel)
        return false;
    return ::PostMessage(state.target, WM_COMMAND, CUpdateCheckThread::ID_CHECK_FOR_UPDATES, 0) != FALSE;
}

void CUpdateCheckThread::Start(const CUpdateCheckInput& input)
{
    m_State = std::make_shared<State>();
    m_State->target = input.mainWindow;
    std::thread([state = m_State, input] {
        UpdateCheckThread(input, *state);
        Ended(*state);
    }).detach();
}
