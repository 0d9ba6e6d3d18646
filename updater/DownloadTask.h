// The download task: sizes every file marked for the update over the network, makes sure
// the disk has room for all of them, then fetches them one after the other and reports the
// current file's and the whole task's progress to its owner. Every file fetched must carry
// the SHA-256 digest of its signed description; one that does not is deleted and reported
// as UPDATE_ERROR_FILECORRUPT. A destination outside the updater's working folder stops
// the task before anything is fetched (UPDATE_ERROR_WRITEFILE).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "TaskThread.h"

class CInternet;
class CUpdateFile;
class CFileActionDownload;

enum UpdaterTask {
    TASK_INIT = 0,
    TASK_CHECKVERSION = 1,
    TASK_HTMLMESSAGE = 2,
    TASK_LICENSE = 3,
    TASK_SELECTUPDATE = 5,
    TASK_DOWNLOAD = 6,
    TASK_INSTALL = 7,
    TASK_ROLLBACK = 9,
};

struct DownloadEntry {
    std::u16string fileName;
    std::u16string url;           // the location that answered
    std::u16string destination;
    std::u16string sha256;        // from the signed description
};

class CDownload : public CUpdaterTaskThread {
public:
    // Free bytes where the downloads go; -1 when they cannot be told.
    using FreeSpaceQuery = std::function<int64_t(const std::u16string& folder)>;

    CDownload(CUpdateFile& updateFile, CInternet& internet, std::u16string tempFolder);
    void SetFreeSpaceQuery(FreeSpaceQuery query) { m_freeSpace = std::move(query); }

    // False when a location does not answer, or when a destination lies outside the
    // updater's working folder (IsRefused: nothing was asked of the network then).
    bool BuildDownloadList();
    bool IsRefused() const { return m_refused; }
    bool IsAllowedDestination(const std::u16string& destination) const;
    bool HasEnoughDiskSpace() const;
    const std::vector<DownloadEntry>& GetRows() const { return m_rows; }
    int64_t GetTotalSize() const { return m_totalSize; }

protected:
    void OnControl(int command) override;
    void OnMessage(const UpdaterReport& report) override;
    int ExitInstance() override;
    void OnPauseChanged(bool paused) override;

private:
    void OnStart();
    void DownloadItem(size_t k);
    void OnProgress(long value, long weight);
    void OnItemDone();
    void OnWorkerError();

    CUpdateFile& m_updateFile;
    CInternet& m_internet;
    std::u16string m_tempFolder;
    FreeSpaceQuery m_freeSpace;
    std::vector<DownloadEntry> m_rows;
    int64_t m_totalSize = 0;
    int m_totalWeight = 0, m_weightDone = 0, m_lastProgress = 0;
    int m_lastFilePercent = -1, m_lastTotalPercent = -1;
    size_t m_current = 0;
    std::u16string m_name;
    bool m_started = false;
    bool m_refused = false;
};
