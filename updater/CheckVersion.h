// The version check task: fetches the signed update description (and its signature), follows
// its SEQUENCE, reads it, fetches selfupdate.xml when asked for, and decides by sections, by
// files or by GENERAL VERSION whether a newer version exists: WM_UPDATER_TASKCOMPLETE(1)
// when it does, WM_UPDATER_ERROR otherwise.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "TaskThread.h"
#include "UpdateTrust.h"

class CInternet;

class CCheckVersion : public CUpdaterTaskThread {
public:
    explicit CCheckVersion(CInternet& internet);
    // The hosts of the connection check ("host" or "host:port"); the default ones when empty.
    void SetProbeHosts(std::vector<std::string> hosts) { m_probeHosts = std::move(hosts); }
    // The folder of the working files (the updater's private temporary folder by default).
    void SetWorkFolder(const std::u16string& folder) { m_work = folder; }
    // Whether the files or sections offer something new (the decision step, on the read model).
    static bool CheckFiles();
    static bool CheckSections();

protected:
    void OnControl(int command) override;
    void OnMessage(const UpdaterReport& report) override;
    int ExitInstance() override;

private:
    enum class Phase { Selector, SelectorSignature, UpdateFile, UpdateFileSignature, SelfUpdate, SelfUpdateSignature };
    void OnStart();
    void OnCopyDone();
    void OnCopyError();
    bool Fetch(const std::u16string& url, const std::u16string& local, Phase phase);
    void Decide();
    // The update file's address that the verified selector library answers; empty when the
    // library fails its signature, lacks "SelectUpdate" or answers nothing.
    std::u16string RunSelector();
    void FetchUpdateFile(const std::u16string& url);
    void End(unsigned message, long wParam, const std::u16string& text = {});
    std::string Work(const char* name) const;

    CInternet& m_internet;
    std::vector<std::string> m_probeHosts;
    std::u16string m_work;
    Phase m_phase = Phase::UpdateFile;
    std::u16string m_currentUrl;
    std::unique_ptr<CSequenceChain> m_chain;
    bool m_started = false;
};

// The check-only run: the version check alone, its outcome as exit code: 1 newer, 2 none,
// -1 on any other error.
class CCheckForUpdatesProcess : public CUpdaterTaskThread {
public:
    explicit CCheckForUpdatesProcess(CInternet& internet);
    void SetProbeHosts(std::vector<std::string> hosts) { m_probeHosts = std::move(hosts); }
    // Starts and runs to the end, at most that long; the exit code.
    int Run(std::chrono::milliseconds limit);

protected:
    void OnControl(int command) override;
    void OnMessage(const UpdaterReport& report) override;
    int ExitInstance() override;

private:
    void StartCheck();
    CInternet& m_internet;
    std::vector<std::string> m_probeHosts;
    std::shared_ptr<CCheckVersion> m_task;
    int m_taskNumber = 0;
    int m_exit = -1;
};
