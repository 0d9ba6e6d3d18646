// The copy workers of the backup, install, restore and rollback tasks: CCopyFile copies one
// file, CCopyFolder a folder tree one file after the other. Each is a task thread of its own
// that reports to its owner: WM_UPDATER_COPYPROGRESS (value 0..weight, weight), then
// WM_UPDATER_COPYDONE, or WM_UPDATER_ERROR with 4 (source missing), 5 (copy failed) or 11
// (destination's folder cannot be made).
//
// A destination is never written in place: the data go to a new file beside it (O_EXCL),
// which is synced and renamed over the destination, so the destination is always whole, old
// or new. The new file takes the mode of the destination it replaces (else of the source, rwx
// bits only) and the source's times.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "TaskThread.h"

// The atomic copy itself, on the caller's thread. progress (bytes done, length) is called
// after every block. Returns 0, or the error code 4, 5 or 11.
int CopyFileAtomically(const std::string& source, const std::string& destination,
                       const std::function<void(int64_t, int64_t)>& progress = {});

class CCopyFile : public CUpdaterTaskThread
{
public:
    using CUpdaterTaskThread::Start;
    // Prepares the copy (paths take "\" or "/") and posts the start to the thread, which must
    // have been started. With keepExisting and an existing destination, "done" goes to the
    // owner at once and nothing is copied.
    void Start(const std::u16string& source, const std::u16string& destination, bool keepExisting);
    int GetWeight() const { return m_weight; }
    // The value of a copy of done bytes out of length at this weight (0..weight).
    static int ProgressValue(int64_t done, int64_t length, int weight);

protected:
    void OnMessage(const UpdaterReport& report) override;
    int ExitInstance() override;

private:
    void OnStart();
    void CopyData();
    void ReportProgress(int64_t done, int64_t length);

    std::string m_source, m_destination;
    bool m_keepExisting = false;
    int m_weight = 0;
    int m_lastValue = 0;
    bool m_finished = false;
};

class CCopyFolder : public CUpdaterTaskThread
{
public:
    using CUpdaterTaskThread::Start;
    static constexpr int kMaxPairs = 65535;
    // Lists the pairs and posts the start. A tree of more than kMaxPairs files is refused
    // with error 5.
    void Start(const std::u16string& sourceFolder, const std::u16string& destinationFolder, bool keepExisting);
    // Enumerates source into pairs (a folder's content where the folder is met).
    void ListFiles(const std::string& source, const std::string& destination);
    const std::vector<std::pair<std::string, std::string>>& GetPairs() const { return m_pairs; }
    int GetWeight() const { return m_weight; }

protected:
    void OnMessage(const UpdaterReport& report) override;
    int ExitInstance() override;

private:
    void CopyNext(size_t index);

    std::vector<std::pair<std::string, std::string>> m_pairs;
    std::vector<std::string> m_folders;  // destination folders to make (empty ones too)
    size_t m_index = 0;
    int m_filesDone = 0;
    int m_fileCount = 0;
    int m_weight = 0;
    bool m_keepExisting = false;
    bool m_tooMany = false;
    std::shared_ptr<CCopyFile> m_current;
};
