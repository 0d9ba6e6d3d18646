#include "TaskThread.h"

CUpdaterTaskThread::~CUpdaterTaskThread()
{
    if (m_thread.joinable()) {
        if (m_thread.get_id() == std::this_thread::get_id())
            m_thread.detach();
        else
            m_thread.join();
    }
}

void CUpdaterTaskThread::Start()
{
    std::shared_ptr<CUpdaterTaskThread> self = shared_from_this();
    m_thread = std::thread([self] { self->Run(); });
}

void CUpdaterTaskThread::PostReport(const UpdaterReport& report)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_ended)
        return;
    m_queue.push_back(report);
    m_cv.notify_all();
}

bool CUpdaterTaskThread::Join(std::chrono::milliseconds limit)
{
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_cv.wait_for(lock, limit, [this] { return m_ended.load(); }))
            return false;
    }
    // The loop has ended; what is left of the thread is its return and its thread-local
    // destructors.
    std::lock_guard<std::mutex> join(m_joinMutex);
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
    return true;
}

void CUpdaterTaskThread::OnControl(int command)
{
    if (command == CTRL_FINISH || command == CTRL_CANCEL)
        Quit();
}

void CUpdaterTaskThread::Run()
{
    while (!m_quit) {
        UpdaterReport r;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_cv.wait(lock, [this] {
                if (m_queue.empty())
                    return false;
                // While paused only control messages go through.
                return !m_paused || m_queue.front().message == WM_UPDATER_CONTROL ||
                       std::any_of(m_queue.begin(), m_queue.end(),
                                   [](const UpdaterReport& q) { return q.message == WM_UPDATER_CONTROL; });
            });
            auto it = m_queue.begin();
            if (m_paused)
                it = std::find_if(m_queue.begin(), m_queue.end(),
                                  [](const UpdaterReport& q) { return q.message == WM_UPDATER_CONTROL; });
            r = *it;
            m_queue.erase(it);
        }
        if (r.message == WM_UPDATER_CONTROL) {
            if (r.wParam == CTRL_PAUSE || r.wParam == CTRL_RESUME) {
                const bool paused = r.wParam == CTRL_PAUSE;
                if (paused != m_paused) {
                    m_paused = paused;
                    OnPauseChanged(paused);
                }
            }
            else if (r.wParam >= CTRL_START && r.wParam <= CTRL_STARTTASK)
                OnControl(static_cast<int>(r.wParam));
            continue;
        }
        OnMessage(r);
    }
    m_exitCode = ExitInstance();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_ended = true;
    m_queue.clear();
    m_cv.notify_all();
}
