/*
 * Fetches the files of an update one at a time and checks each against its digest. The first start
 * command leads to OnStart, which builds the list of rows, compares their total size with the free
 * space and begins with row 0. From there the task is driven by messages from m_internet: progress
 * updates the percentages, "done" verifies the file and starts the next row, and an error ends the
 * task. BuildDownloadList must run before HasEnoughDiskSpace, which relies on the total it
 * computes.
 */
#include "DownloadTask.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "FileFunctions.h"
#include "InstallTargets.h"
#include "Internet.h"
#include "ProgressWeights.h"
#include "UpdateErrors.h"
#include "UpdateFile.h"
#include "UpdateTrust.h"
#include "UpdaterLog.h"
#include "base/widetext.h"

namespace {

std::u16string ExtractFileName(const std::u16string& path)
{
    // Accepts both kinds of slash; a path without one is returned unchanged.
    const size_t slash = path.find_last_of(u"/\\");
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

int64_t FreeBytes(const std::u16string& folder)
{
    struct statvfs s{};
    if (::statvfs(Utf16ToUtf8(folder).c_str(), &s) != 0)
        return -1;
    // f_bavail counts the blocks open to ordinary users, without those reserved for root, in units
    // of f_frsize. Both are widened first so that the product is computed in 64 bits.
    return static_cast<int64_t>(s.f_bavail) * static_cast<int64_t>(s.f_frsize);
}

}  // namespace

// The update file and the internet object are held by reference, so both must outlive the task.
CDownload::CDownload(CUpdateFile& updateFile, CInternet& internet, std::u16string tempFolder)
    : m_updateFile(updateFile), m_internet(internet), m_tempFolder(std::move(tempFolder)), m_freeSpace(&FreeBytes)
{
}

bool CDownload::IsAllowedDestination(const std::u16string& destination) const
{
    return CInstallTargets({m_tempFolder}).IsAllowed(destination);
}

bool CDownload::BuildDownloadList()
{
    m_rows.clear();
    m_totalSize = 0;
    m_totalWeight = 0;
    m_weightDone = 0;
    m_refused = false;
    // Paths are resolved before the check below, so that it judges the destinations the downloads
    // will really use.
    ResolveUpdatePaths(m_updateFile);
    // Every download goes into the updater's working folder, which the run empties of its
    // downloads afterwards: a destination elsewhere (an absolute path, "..") would replace a
    // file of the user's and then delete it. Checked for all before anything is asked of the
    // network.
    for (int i = 0; i < m_updateFile.GetFileCount(); ++i) {
        const CFileData* file = m_updateFile.GetFile(i);
        if (!file->IsPending())
            continue;
        for (int a = 0; a < file->GetActionCount(); ++a) {
            const auto* action = dynamic_cast<const CFileActionDownload*>(file->GetAction(a));
            if (action && !IsAllowedDestination(action->destination)) {
                // OnStart passes m_name on with the error, so it has to name the refused file.
                m_name = file->name;
                m_refused = true;
                CUpdaterLog::Instance().Write(u"DOWNLOAD: refused, outside the updater's folder: " + action->destination);
                return false;
            }
        }
    }
    for (int i = 0; i < m_updateFile.GetFileCount(); ++i) {
        const CFileData* file = m_updateFile.GetFile(i);
        if (!file->IsPending())
            continue;
        for (int a = 0; a < file->GetActionCount(); ++a) {
            const auto* action = dynamic_cast<const CFileActionDownload*>(file->GetAction(a));
            if (!action)
                continue;
            m_name = file->name;
            int32_t size = -1;
            std::u16string url;
            const int n = std::min(action->GetLocationCount(), CFileActionDownload::kMaxLocations);
            // Locations are asked in order until one gives a size of 0 or more. url is set on each
            // round and so ends up as the one that answered. With no answer, or no location at
            // all, size stays -1 and the whole list fails.
            for (int l = 0; l < n && size < 0; ++l) {
                size = m_internet.GetFileSize(action->GetLocation(l));
                url = action->GetLocation(l);
            }
            if (size < 0)
                return false;
            m_rows.push_back({file->name, url, action->destination, action->sha256});
            if (action->flag)
                CTemporaryFiles::Instance().Add(action->destination);
            m_totalSize += size;
            m_totalWeight += GetFileSizeWeight(size);
        }
    }
    return true;
}

bool CDownload::HasEnoughDiskSpace() const
{
    const int64_t free = m_freeSpace ? m_freeSpace(m_tempFolder) : -1;
    // An unknown amount (-1) counts as too little, and free space exactly equal to the total is
    // not enough either.
    return free >= 0 && free > m_totalSize;
}

void CDownload::OnControl(int command)
{
    // Only the first start command begins the downloads; later ones, like other commands, go to
    // the base class.
    if (command == CTRL_START && !m_started) {
        m_started = true;
        OnStart();
        return;
    }
    CUpdaterTaskThread::OnControl(command);
}

void CDownload::OnMessage(const UpdaterReport& r)
{
    if (r.message == WM_UPDATER_COPYPROGRESS)
        OnProgress(r.wParam, r.lParam);
    else if (r.message == WM_UPDATER_COPYDONE)
        OnItemDone();
    else if (r.message == WM_UPDATER_ERROR)
        OnWorkerError();
}

int CDownload::ExitInstance()
{
    // Cancel comes first, as Wait alone would sit out a running transfer.
    m_internet.Cancel();
    m_internet.Wait();
    return 0;
}

void CDownload::OnPauseChanged(bool paused)
{
    m_internet.SetPaused(paused);
}

void CDownload::OnStart()
{
    // The owner is set before anything is fetched, because progress and "done" reach OnMessage
    // only through it.
    m_internet.SetOwner(std::static_pointer_cast<IUpdaterOwner>(shared_from_this()));
    if (!BuildDownloadList()) {
        // m_refused tells the two failures of the list apart: a forbidden destination or a file
        // that no location offers.
        Report(WM_UPDATER_ERROR, m_refused ? UPDATE_ERROR_WRITEFILE : UPDATE_ERROR_FILENOTFOUND, 0, m_name);
        Quit();
        return;
    }
    if (!HasEnoughDiskSpace()) {
        Report(WM_UPDATER_ERROR, UPDATE_ERROR_NODISKSPACE, static_cast<long>(m_totalSize));
        Quit();
        return;
    }
    // Having nothing to fetch is a success: the owner still gets both progress values at 100 and
    // the completion message.
    if (!m_rows.empty()) {
        DownloadItem(0);
        return;
    }
    m_name.clear();
    Report(WM_UPDATER_FILEPROGRESS, 100, 0, m_name);
    Report(WM_UPDATER_TOTALPROGRESS, 100);
    Report(WM_UPDATER_TASKCOMPLETE, TASK_DOWNLOAD);
    Quit();
}

void CDownload::DownloadItem(size_t k)
{
    m_current = k;
    // OnProgress adds differences, so the last value must return to 0 for each new file.
    m_lastProgress = 0;
    m_name = ExtractFileName(m_rows[k].fileName);
    if (!m_internet.DownloadFile(m_rows[k].url, m_rows[k].destination, m_updateFile.IsResumeDownloads()))
        Report(WM_UPDATER_ERROR, UPDATE_ERROR_COPYFILE, 0, m_name);
}

void CDownload::OnProgress(long value, long weight)
{
    // value is the current file's progress so far, so only its growth is added. With files of
    // weight 50 and 150, the first one done and the second at 30, m_weightDone is 80 and the total
    // 40 percent. A next value of 45 adds 15, giving 95 * 100 / 200 = 47, and the file itself
    // shows 45 * 100 / 150 = 30.
    m_weightDone += static_cast<int>(value) - m_lastProgress;
    m_lastProgress = static_cast<int>(value);
    const int total = m_totalWeight == 0 ? 100 : m_weightDone * 100 / m_totalWeight;
    const int file = weight == 0 ? 100 : static_cast<int>(value * 100 / weight);
    if (file != m_lastFilePercent) {
        Report(WM_UPDATER_FILEPROGRESS, file, 0, m_name);
        m_lastFilePercent = file;
    }
    if (total != m_lastTotalPercent) {
        Report(WM_UPDATER_TOTALPROGRESS, total);
        m_lastTotalPercent = total;
    }
}

void CDownload::OnItemDone()
{
    // The transfer is waited for before the digest is computed, so that the file is read only
    // after the worker is through with it.
    m_internet.Wait();
    const DownloadEntry& row = m_rows[m_current];
    const std::string local = Utf16ToUtf8(row.destination);
    if (!CheckFileDigest(local, row.sha256)) {
        // Never leave a damaged or foreign file for the install, nor a marker to resume it.
        std::remove(local.c_str());
        std::remove((local + ".rsm").c_str());
        Report(WM_UPDATER_ERROR, UPDATE_ERROR_FILECORRUPT, 0, m_name);
        Quit();
        return;
    }
    // The next row starts only after this one has passed its digest check, so completion is
    // reported only when all rows have passed.
    if (m_current + 1 < m_rows.size()) {
        DownloadItem(m_current + 1);
        return;
    }
    Report(WM_UPDATER_FILEPROGRESS, 100, 0, m_name);
    Report(WM_UPDATER_TOTALPROGRESS, 100);
    Report(WM_UPDATER_TASKCOMPLETE, TASK_DOWNLOAD);
    Quit();
}

void CDownload::OnWorkerError()
{
    // A failed transfer ends the whole task; the remaining rows are not tried.
    Report(WM_UPDATER_ERROR, UPDATE_ERROR_COPYFILE, 0, m_name);
    Quit();
}
