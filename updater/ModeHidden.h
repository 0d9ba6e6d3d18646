// The hidden mode: a run without anything on the screen. Every question is answered yes,
// every warning acknowledged, the interface tasks pass at once, the run goes on after each
// task, rolls back after an error and ends after an installation, a rollback or when there is
// no new version. A plain object: it has no window.
#pragma once

#include <chrono>

#include "UpdaterMode.h"

class CUpdateProcess;

class CModeHidden : public IUpdaterMode {
public:
    CModeHidden(CUpdateProcess& process, int task,
                std::chrono::milliseconds afterTask = std::chrono::milliseconds(250),
                std::chrono::milliseconds afterDownload = std::chrono::milliseconds(1000));
    void Create() override;
    void Send(const UpdaterReport& message) override;
    bool ConfirmCloseApplication(const std::u16string& title, const std::u16string& appName) override;
    int GetTask() const { return m_task; }

private:
    void OnTaskComplete(long task);
    void Control(long command, long lParam = 0);

    CUpdateProcess& m_process;
    int m_task;
    std::chrono::milliseconds m_afterTask, m_afterDownload;
};
