// Putting back what an update changed. CRollback (TASK_ROLLBACK) undoes the running
// installation from the rollback list; CRestore undoes the last completed update from
// restoreinfo.xml; RollBackInterruptedInstallation undoes an installation that was killed,
// from its journal, when the updater starts again. All carry out the same actions: copy back
// (a folder is made equal to its saved copy), delete, registry value back with its type (or
// deleted when it did not exist), unregister. Only paths below the allowed roots are touched
// (InstallTargets.h); an action that fails or is refused is counted and logged, the others
// still run, and the task then reports WM_UPDATER_ERROR(UPDATE_ERROR_WRITEFILE, the first
// failed path) before its last WM_UPDATER_TOTALPROGRESS(100) and WM_UPDATER_TASKCOMPLETE.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "InstallTargets.h"
#include "RestoreInfo.h"
#include "TaskThread.h"

// Carries out one action; false when it failed or was refused (the reason logged).
bool RunRestoreAction(const RollbackEntry& entry, const CInstallTargets& targets);

class CRestoreTaskBase : public CUpdaterTaskThread
{
public:
    CRestoreTaskBase(std::vector<RollbackEntry> entries, CInstallTargets targets, long completeTask);
    int GetFailureCount() const { return m_failures; }
    int GetTotal() const { return m_total; }

protected:
    void OnMessage(const UpdaterReport& report) override;
    void Begin();
    virtual void OnFinished() {}

private:
    void NextAction();
    void SendPercent();

    std::vector<RollbackEntry> m_entries;
    CInstallTargets m_targets;
    long m_completeTask;
    size_t m_index = 0;
    int m_done = 0, m_total = 0, m_lastPercent = -1, m_failures = 0;
    std::u16string m_firstFailure;
};

class CRollback : public CRestoreTaskBase
{
public:
    // The journal (when given) is removed once every action ran.
    CRollback(std::vector<RollbackEntry> entries, CInstallTargets targets, std::string journalPath = {});
    // The rollback list, the default roots and the list's journal.
    static std::shared_ptr<CRollback> FromServices();

protected:
    void OnControl(int command) override;
    void OnFinished() override;
    int ExitInstance() override;

private:
    std::string m_journal;
    bool m_started = false;
};

class CRestore : public CRestoreTaskBase
{
public:
    static constexpr long kTaskRestore = 100;
    CRestore(std::vector<RollbackEntry> entries, CInstallTargets targets, std::u16string appName,
             std::u16string appLocation, int closeWaitMs = 10000);
    // The actions of CRestoreInfo::Instance(), the default roots, the settings' application.
    static std::shared_ptr<CRestore> FromServices();

protected:
    void OnControl(int command) override;

private:
    std::u16string m_appName, m_appLocation;
    int m_closeWaitMs;
    bool m_started = false;
};

// At the updater's start, before anything else: when the application's journal exists, rolls
// the interrupted installation back from it, logs it and removes the journal. -1 when there
// was none, else the number of actions that failed or were refused (a damaged journal: 0
// actions, a log line, removed).
int RollBackInterruptedInstallation();
int RollBackJournal(const std::string& journalPath, const CInstallTargets& targets);
