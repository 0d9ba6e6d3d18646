// The install task (TASK_INSTALL): makes sure the application is closed, then runs its three
// sub-tasks one after the other, each a thread of its own: CInstallFiles (the file actions of
// the marked files), CInstallIni (the INI items), CInstallRegistry (the registry items). It
// merges their progress into WM_UPDATER_FILEPROGRESS / WM_UPDATER_TOTALPROGRESS, relays their
// errors, warnings and questions to its owner and reports WM_UPDATER_TASKCOMPLETE(7) when all
// three are done.
//
// The controller makes it with the update file and an InstallSetup (InstallSetup::FromServices
// takes the settings and paths), sets itself as owner, starts it and posts CTRL_START; it
// relays WM_UPDATER_ANSWER and WM_UPDATER_CONTINUE to it. A close question is answered, a
// polite close that fails leads to QUESTION_FORCECLOSEAPPLICATION; a no, or a close that
// fails, ends the task with UPDATE_ERROR_CLOSEAPP (the controller then rolls back).
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "InstallTargets.h"
#include "TaskThread.h"

class CUpdateFile;
class CFileData;
class CFileAction;
class CBackUp;
class CCopyFile;
class CRollbackList;

struct InstallSetup {
    std::u16string appName;          // the questions' text
    std::u16string appLocation;      // the application's program (is it running?)
    std::u16string rollbackFolder;   // where backups go
    std::string journalPath;         // the rollback journal (empty: none)
    std::u16string journalVersion;   // the version the journal returns to
    std::vector<std::u16string> roots;  // what may be written (InstallTargets.h)
    int closeWaitMs = 10000;         // how long a polite close is waited for
    int userCloseRetryMs = 1000;     // CLOSEAPPLICATION "user": pause before asking again
    // From CUpdaterSettings, CUpdaterPaths and the state folder of the application.
    static InstallSetup FromServices();
};

// The progress a sub-task reports (WM_UPDATER_ITEMPROGRESS).
struct InstallProgress {
    std::u16string itemText;
    int subTask = 0;  // 0 files, 1 INI, 2 registry
    int itemDone = 0, itemWeight = 0;
    int done = 0, total = 0;
    int ItemPercent() const { return itemWeight <= 0 ? 0 : itemDone * 100 / itemWeight; }
    static long PackLParam(int subTask, int itemPercent) { return subTask | (static_cast<long>(itemPercent) << 8); }
    static int SubTaskOf(long lParam) { return static_cast<int>(lParam & 0xFF); }
    static int ItemPercentOf(long lParam) { return static_cast<int>(lParam >> 8); }
};

class CInstallSubTask : public CUpdaterTaskThread
{
public:
    CInstallSubTask(int number, CUpdateFile& updateFile, const InstallSetup& setup,
                    std::shared_ptr<CInstallTargets> targets, bool rollback);
    int GetTotal() const { return m_progress.total; }
    int GetNumber() const { return m_progress.subTask; }

protected:
    void ReportProgress();
    // Starts a backup reporting to this sub-task.
    std::shared_ptr<CBackUp> StartBackUp();
    void EndBackUp();
    int ExitInstance() override;

    CUpdateFile& m_updateFile;
    InstallSetup m_setup;
    std::shared_ptr<CInstallTargets> m_targets;
    bool m_rollback;
    InstallProgress m_progress;
    std::shared_ptr<CBackUp> m_backup;
};

class CInstallFiles : public CInstallSubTask
{
public:
    CInstallFiles(CUpdateFile& updateFile, const InstallSetup& setup, std::shared_ptr<CInstallTargets> targets,
                  bool rollback);
    // A file's weight: 0 unless marked; its actions' weights and, with rollback, their backups'.
    int GetFileWeight(const CFileData& file) const;
    static int GetBackupWeight(const CFileAction& action);

protected:
    void OnMessage(const UpdaterReport& report) override;
    int ExitInstance() override;

private:
    void NextFile();
    void NextAction();
    void StartBackUpOf(const CFileAction& action);
    void DoAction();
    void DoCopy(const CFileAction& action);
    void DoDelete(const CFileAction& action, bool answered, bool yes);
    void DoRun(const CFileAction& action);
    void DoUnzip(const CFileAction& action);
    void DoSetFileAttr(const CFileAction& action);
    void DoRegister(const CFileAction& action, bool answered, bool yes);
    void Step(int amount);  // done and item done grow, report, next action
    void Fail(long code, const std::u16string& name);
    void OnCopyProgress(long value);
    void OnCopyDone();
    const CFileAction* CurrentAction() const;

    int m_file = -1, m_action = -1, m_filesDone = 0;
    std::u16string m_fileName;
    std::shared_ptr<CCopyFile> m_copy;
    std::u16string m_copyTarget;
    bool m_waitingQuestion = false, m_waitingContinue = false, m_stopped = false;
};

class CInstallIni : public CInstallSubTask
{
public:
    CInstallIni(CUpdateFile& updateFile, const InstallSetup& setup, std::shared_ptr<CInstallTargets> targets,
                bool rollback);

protected:
    void OnMessage(const UpdaterReport& report) override;

private:
    void NextItem();
    void WriteItem();
    int m_item = -1;
};

class CInstallRegistry : public CInstallSubTask
{
public:
    CInstallRegistry(CUpdateFile& updateFile, const InstallSetup& setup, std::shared_ptr<CInstallTargets> targets,
                     bool rollback);
    // The registry item written by its type: "string", "dword" (leading signed decimal, 0
    // without digits), "binary" (hexadecimal digit pairs; blanks, commas and colons pass).
    static bool WriteValue(const std::u16string& type, const std::u16string& keyText, const std::u16string& value);
    static int32_t DwordOf(const std::u16string& text);
    static std::vector<unsigned char> BinaryOf(const std::u16string& text);

protected:
    void OnMessage(const UpdaterReport& report) override;

private:
    void NextItem();
    void WriteItem();
    int m_item = -1;
};

class CInstall : public CUpdaterTaskThread
{
public:
    CInstall(CUpdateFile& updateFile, InstallSetup setup);
    int GetTotalWeight() const;
    const std::shared_ptr<CInstallTargets>& GetTargets() const { return m_targets; }

protected:
    void OnControl(int command) override;
    void OnMessage(const UpdaterReport& report) override;
    int ExitInstance() override;

private:
    void CloseCheck();
    void OnCloseAnswer(long answer);
    void OnForceAnswer(long answer);
    void StartSubTask(int number);
    void OnItemProgress(const UpdaterReport& report);
    void OnSubTaskDone(int number);
    void EndWithError(long code);

    CUpdateFile& m_updateFile;
    InstallSetup m_setup;
    std::shared_ptr<CInstallTargets> m_targets;
    std::array<std::shared_ptr<CInstallSubTask>, 3> m_subTasks;
    int m_running = -1;
    std::u16string m_itemText;
    int m_mergedDone = 0, m_lastSubDone = 0, m_lastItemPercent = -1, m_lastTotalPercent = -1;
    bool m_started = false, m_asking = false, m_ended = false;
};
