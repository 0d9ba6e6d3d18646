/*
 * Copies single files and whole folder trees on worker threads, with CopyFileAtomically doing the
 * actual work for both. A CCopyFile posts itself a start message, copies once and reports progress
 * and the outcome to its owner. CCopyFolder lists its tree first, makes the destination folders,
 * then runs one CCopyFile at a time with itself as the owner; each "done" message from that worker
 * starts the next file. Both workers must be started as threads before their start message can be
 * handled, and a failure ends the run at that file.
 */
#include "CopyThreads.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "FileFunctions.h"
#include "ProgressWeights.h"
#include "StopPoint.h"
#include "Unzipper.h"
#include "UpdateErrors.h"
#include "UpdaterLog.h"
#include "base/widetext.h"

namespace {

std::string Posix(const std::u16string& path)
{
    std::string p = Utf16ToUtf8(path);
    for (char& c : p)
        if (c == '\\')
            c = '/';
    return p;
}

std::string FolderOf(const std::string& path)
{
    // "a/b" gives "a", "/b" gives "/", and a bare name gives "." for the current folder.
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

void SyncFolder(const std::string& folder)
{
    // A rename is recorded in the folder, not in the file, so the folder needs its own fsync for
    // the new name to survive a power loss. Failure is ignored, as the copy is already in place by
    // then.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool Exists(const std::string& path)
{
    // lstat does not follow links, so a symbolic link counts as existing even when its target is
    // gone.
    struct stat st{};
    return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

int CopyFileAtomically(const std::string& source, const std::string& destination,
                       const std::function<void(int64_t, int64_t)>& progress)
{
    struct stat src{};
    if (::stat(source.c_str(), &src) != 0 || !S_ISREG(src.st_mode))
        return UPDATE_ERROR_FILENOTFOUND;
    const std::string folder = FolderOf(destination);
    if (!CreateFolder(Utf8ToUtf16(folder)))
        return UPDATE_ERROR_WRITEFILE;
    struct stat old{};
    const bool replacing = ::lstat(destination.c_str(), &old) == 0;
    // rename cannot put a file over a folder, so this case is turned down before any data are
    // copied.
    if (replacing && S_ISDIR(old.st_mode))
        return UPDATE_ERROR_COPYFILE;
    // Only a regular file passes on its mode. When the destination is a symbolic link, the
    // source's mode is used and the rename replaces the link itself, not its target.
    const mode_t mode = (replacing && S_ISREG(old.st_mode) ? old.st_mode : src.st_mode) & 0777;
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return UPDATE_ERROR_COPYFILE;
    // The temporary file sits in the destination's own folder because rename works only within one
    // file system. mkostemp fills in the six X characters and creates the file, so the name is not
    // shared with another copy.
    std::string temp = destination + ".updtmp-XXXXXX";
    const int out = ::mkostemp(temp.data(), O_CLOEXEC);
    if (out < 0) {
        ::close(in);
        return UPDATE_ERROR_COPYFILE;
    }
    bool ok = true;
    int64_t done = 0;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        if (n == 0)
            break;
        ssize_t at = 0;
        // write may accept fewer bytes than asked for, so the rest of the block is offered again
        // until all n bytes are out. An interrupted call is repeated.
        while (at < n) {
            const ssize_t w = ::write(out, buf + at, static_cast<size_t>(n - at));
            if (w <= 0) {
                if (w < 0 && errno == EINTR)
                    continue;
                ok = false;
                break;
            }
            at += w;
        }
        if (!ok)
            break;
        done += n;
        if (progress)
            progress(done, src.st_size);
    }
    ::close(in);
    // mkostemp creates the file readable and writable by its owner only, so the wanted mode is set
    // explicitly.
    ok = ok && ::fchmod(out, mode) == 0;
    const struct timespec times[2] = {src.st_atim, src.st_mtim};
    // The times are set after the last write, since each write would change the modification time
    // again.
    ok = ok && ::futimens(out, times) == 0;
    // The data must be on disk before the rename; otherwise a crash could leave the new name
    // pointing at incomplete content.
    ok = ok && ::fsync(out) == 0;
    // close stands first in the expression so that it runs even after an earlier failure, and its
    // own error still counts.
    ok = ::close(out) == 0 && ok;
    if (ok)
        UpdaterStopPoint("before-rename");
    ok = ok && ::rename(temp.c_str(), destination.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return UPDATE_ERROR_COPYFILE;
    }
    SyncFolder(folder);
    return 0;
}

// ---------------------------------------------------------------- CCopyFile

int CCopyFile::ProgressValue(int64_t done, int64_t length, int weight)
{
    if (length <= 0)
        return 0;
    // Large copies are scaled down before dividing: 50,000,000 of 200,000,000 bytes gives 5000 /
    // 200 = 25 percent, which at weight 40 becomes 10. The rounding can overshoot: 21,999,999 of
    // 21,999,999 gives 2199 / 21 = 104, hence the limit below.
    int64_t percent = done < 21474837 ? done * 100 / length : (length < 1000000 ? 100 : done / 10000 / (length / 1000000));
    if (percent > 100)
        percent = 100;
    return static_cast<int>(percent * weight / 100);
}

void CCopyFile::Start(const std::u16string& source, const std::u16string& destination, bool keepExisting)
{
    m_source = Posix(source);
    m_destination = Posix(destination);
    m_keepExisting = keepExisting;
    if (keepExisting && Exists(m_destination)) {
        Report(WM_UPDATER_COPYDONE);
        Post(WM_UPDATER_CONTROL, CTRL_FINISH);
        return;
    }
    Post(WM_UPDATER_STARTWORKER);
}

void CCopyFile::OnMessage(const UpdaterReport& r)
{
    // m_finished keeps a repeated start message from copying the file a second time.
    if (r.message == WM_UPDATER_STARTWORKER && !m_finished)
        OnStart();
}

void CCopyFile::OnStart()
{
    CUpdaterLog::Instance().Write(u"CCopyFile::InitInstance");
    struct stat st{};
    // GetFileSizeWeight is given a 32-bit size, so larger files count as 0x7FFFFFFF bytes. A
    // missing source gets weight 0 here and is reported as an error by CopyData.
    m_weight = ::stat(m_source.c_str(), &st) == 0
                   ? GetFileSizeWeight(st.st_size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(st.st_size))
                   : 0;
    CopyData();
}

void CCopyFile::CopyData()
{
    const int result = CopyFileAtomically(m_source, m_destination,
                                          [this](int64_t done, int64_t length) { ReportProgress(done, length); });
    m_finished = true;
    if (result == 0)
        Report(WM_UPDATER_COPYDONE);
    else
        Report(WM_UPDATER_ERROR, result == UPDATE_ERROR_FILENOTFOUND ? 4 : result == UPDATE_ERROR_WRITEFILE ? 11 : 5);
    Quit();
}

void CCopyFile::ReportProgress(int64_t done, int64_t length)
{
    const int value = ProgressValue(done, length, m_weight);
    // The callback comes after every block of up to 64 KB, but the owner hears only of changed
    // values. As m_lastValue starts at 0, a value of 0 is not sent at first.
    if (value != m_lastValue) {
        m_lastValue = value;
        Report(WM_UPDATER_COPYPROGRESS, value, m_weight);
    }
}

int CCopyFile::ExitInstance()
{
    CUpdaterLog::Instance().Write(u"CCopyFile::ExitInstance");
    return 0;
}

// ---------------------------------------------------------------- CCopyFolder

void CCopyFolder::ListFiles(const std::string& source, const std::string& destination)
{
    DIR* dir = ::opendir(source.c_str());
    if (!dir)
        return;
    // A folder is noted before its subfolders, so creating them in list order makes parents first.
    m_folders.push_back(destination);
    while (struct dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string from = source + "/" + name, to = destination + "/" + name;
        struct stat st{};
        // lstat keeps symbolic links from being followed: they are neither folder nor regular file
        // here and are left out, which also rules out endless loops.
        if (::lstat(from.c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode))
            ListFiles(from, to);
        else if (S_ISREG(st.st_mode)) {
            if (static_cast<int>(m_pairs.size()) >= kMaxPairs) {
                m_tooMany = true;
                break;
            }
            m_pairs.emplace_back(from, to);
        }
    }
    ::closedir(dir);
}

void CCopyFolder::Start(const std::u16string& sourceFolder, const std::u16string& destinationFolder, bool keepExisting)
{
    m_keepExisting = keepExisting;
    std::string source = Posix(sourceFolder), destination = Posix(destinationFolder);
    // Trailing slashes go so that ListFiles can join names with a single one: "a/b//" becomes
    // "a/b", while "/" stays.
    while (source.size() > 1 && source.back() == '/')
        source.pop_back();
    while (destination.size() > 1 && destination.back() == '/')
        destination.pop_back();
    const CFileFunctions& f = CFileFunctions::Instance();
    const int64_t size = f.GetFolderSize(sourceFolder, true);
    m_weight = GetFileSizeWeight(size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(size));
    m_fileCount = f.CountFiles(sourceFolder, true);
    m_pairs.clear();
    m_folders.clear();
    struct stat st{};
    if (::stat(source.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        Report(WM_UPDATER_ERROR, 4);
        Post(WM_UPDATER_CONTROL, CTRL_FINISH);
        return;
    }
    ListFiles(source, destination);
    Post(WM_UPDATER_STARTWORKER);
}

void CCopyFolder::OnMessage(const UpdaterReport& r)
{
    switch (r.message) {
    case WM_UPDATER_STARTWORKER:
        CUpdaterLog::Instance().Write(u"CCopyFolder::InitInstance");
        // ListFiles only sets the flag; the refusal happens here, before a folder is made or a
        // file copied.
        if (m_tooMany) {
            Report(WM_UPDATER_ERROR, 5);
            Quit();
            return;
        }
        for (const std::string& folder : m_folders)
            if (!CreateFolder(Utf8ToUtf16(folder))) {
                Report(WM_UPDATER_ERROR, 11);
                Quit();
                return;
            }
        m_index = 0;
        CopyNext(0);
        break;
    case WM_UPDATER_COPYDONE:
        ++m_filesDone;
        CopyNext(m_index + 1);
        break;
    case WM_UPDATER_COPYPROGRESS:
        // Progress counts finished files, not the bytes of the current one: with 3 of 8 files done
        // and weight 50, 300 / 8 = 37 and 37 * 50 / 100 = 18 is reported.
        if (m_fileCount > 0)
            Report(WM_UPDATER_COPYPROGRESS, m_filesDone * 100 / m_fileCount * m_weight / 100, m_weight);
        break;
    case WM_UPDATER_ERROR:
        Report(WM_UPDATER_ERROR, r.wParam, r.lParam);
        Quit();
        break;
    default: break;
    }
}

void CCopyFolder::CopyNext(size_t index)
{
    m_index = index;
    // A tree without files arrives here at once and is reported as done, its empty folders already
    // made.
    if (index >= m_pairs.size()) {
        Report(WM_UPDATER_COPYDONE);
        Quit();
        return;
    }
    m_current = std::make_shared<CCopyFile>();
    // shared_from_this requires that this object is itself held by a shared_ptr. The owner is set
    // before the worker starts so that its first report has a receiver.
    m_current->SetOwner(std::static_pointer_cast<IUpdaterOwner>(shared_from_this()));
    m_current->Start();
    m_current->Start(Utf8ToUtf16(m_pairs[index].first), Utf8ToUtf16(m_pairs[index].second), m_keepExisting);
}

int CCopyFolder::ExitInstance()
{
    // The current file worker is told to finish and is waited for, up to 24 hours, before this
    // thread ends.
    if (m_current) {
        m_current->Post(WM_UPDATER_CONTROL, CTRL_FINISH);
        m_current->Join(std::chrono::hours(24));
    }
    CUpdaterLog::Instance().Write(u"CCopyFolder::ExitInstance");
    return 0;
}
