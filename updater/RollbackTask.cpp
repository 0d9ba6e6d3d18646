#include "RollbackTask.h"

#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <set>

#include "CopyThreads.h"
#include "FileFunctions.h"
#include "ProgressWeights.h"
#include "RegistryValue.h"
#include "UpdateErrors.h"
#include "UpdaterLog.h"
#include "UpdaterSettings.h"
#include "base/widetext.h"

namespace {

std::string Posix(const std::u16string& path)
{
    return CInstallTargets::Normalize(path);
}

void Log(const std::u16string& text)
{
    CUpdaterLog::Instance().Write(text);
}

// Makes the folder equal to the saved one: every saved file copied back (each replaced whole),
// then what the saved folder does not hold removed.
bool MirrorFolder(const std::string& saved, const std::string& target)
{
    DIR* dir = ::opendir(saved.c_str());
    if (!dir)
        return false;
    struct stat tst{};
    if (::lstat(target.c_str(), &tst) == 0 && !S_ISDIR(tst.st_mode))
        ::unlink(target.c_str());
    if (::mkdir(target.c_str(), 0755) != 0 && errno != EEXIST) {
        ::closedir(dir);
        return false;
    }
    bool ok = true;
    std::set<std::string> names;
    while (struct dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        names.insert(name);
        const std::string from = saved + "/" + name, to = target + "/" + name;
        struct stat st{};
        if (::lstat(from.c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode))
            ok = MirrorFolder(from, to) && ok;
        else if (S_ISREG(st.st_mode)) {
            struct stat old{};
            if (::lstat(to.c_str(), &old) == 0 && S_ISDIR(old.st_mode))
                CFileFunctions::Instance().DeleteFolder(Utf8ToUtf16(to), true);
            ok = CopyFileAtomically(from, to) == 0 && ok;
        }
    }
    ::closedir(dir);
    if (DIR* t = ::opendir(target.c_str())) {
        std::vector<std::string> extra;
        while (struct dirent* e = ::readdir(t)) {
            const std::string name = e->d_name;
            if (name != "." && name != ".." && !names.count(name))
                extra.push_back(target + "/" + name);
        }
        ::closedir(t);
        for (const std::string& x : extra) {
            struct stat st{};
            if (::lstat(x.c_str(), &st) != 0)
                continue;
            if (S_ISDIR(st.st_mode))
                CFileFunctions::Instance().DeleteFolder(Utf8ToUtf16(x), true);
            else
                ::unlink(x.c_str());
        }
    }
    return ok;
}

bool Gone(const std::string& path)
{
    struct stat st{};
    return ::lstat(path.c_str(), &st) != 0;
}

// A copy killed between its write and its rename leaves "<target>.updtmp-XXXXXX" beside the
// target: it goes with the rollback of that target.
void RemoveCopyLeftovers(const std::string& target)
{
    const size_t slash = target.rfind('/');
    if (slash == std::string::npos)
        return;
    const std::string folder = slash == 0 ? "/" : target.substr(0, slash);
    const std::string prefix = target.substr(slash + 1) + ".updtmp-";
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    std::vector<std::string> found;
    while (struct dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0)
            found.push_back(folder + "/" + name);
    }
    ::closedir(dir);
    for (const std::string& f : found) {
        struct stat st{};
        if (::lstat(f.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            ::unlink(f.c_str());
    }
}

}  // namespace

bool RunRestoreAction(const RollbackEntry& e, const CInstallTargets& targets)
{
    switch (e.kind) {
    case RESTORE_COPY: {
        if (!targets.IsAllowed(e.first) || !targets.IsAllowed(e.second)) {
            Log(u"ROLLBACK: refused, outside the installation: " + e.first + u" -> " + e.second);
            return false;
        }
        const std::string saved = Posix(e.first), target = Posix(e.second);
        RemoveCopyLeftovers(target);
        struct stat st{};
        if (::stat(saved.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            if (CopyFileAtomically(saved, target) == 0)
                return true;
            Log(u"ROLLBACK: copy back failed: " + e.second);
            return false;
        }
        if (!MirrorFolder(saved, target)) {
            Log(u"ROLLBACK: copy back of the folder failed: " + e.second);
            return false;
        }
        return true;
    }
    case RESTORE_DELETE: {
        if (!targets.IsAllowed(e.first)) {
            Log(u"ROLLBACK: refused, outside the installation: " + e.first);
            return false;
        }
        const std::string path = Posix(e.first);
        RemoveCopyLeftovers(path);
        struct stat st{};
        if (::lstat(path.c_str(), &st) == 0) {
            if (S_ISDIR(st.st_mode))
                CFileFunctions::Instance().DeleteFolder(Utf8ToUtf16(path), true);
            else
                ::unlink(path.c_str());
        }
        if (!Gone(path)) {
            Log(u"ROLLBACK: delete failed: " + e.first);
            return false;
        }
        return true;
    }
    case RESTORE_REGISTRY: {
        const bool ok = e.absent ? DeleteRegistryValue(e.first) : WriteRegistryValueText(e.first, e.valueType, e.second);
        if (!ok)
            Log(u"ROLLBACK: registry value not restored: " + e.first);
        return ok;
    }
    case RESTORE_UNREGISTER: {
        if (!targets.IsAllowed(e.first)) {
            Log(u"ROLLBACK: refused, outside the installation: " + e.first);
            return false;
        }
        if (void* lib = ::dlopen(Posix(e.first).c_str(), RTLD_NOW | RTLD_LOCAL)) {
            using Fn = long (*)();
            if (auto fn = reinterpret_cast<Fn>(::dlsym(lib, "DllUnregisterServer")))
                fn();
            ::dlclose(lib);
        }
        return true;
    }
    default:
        return false;
    }
}

// ---------------------------------------------------------------- the task threads

CRestoreTaskBase::CRestoreTaskBase(std::vector<RollbackEntry> entries, CInstallTargets targets, long completeTask)
    : m_entries(std::move(entries)), m_targets(std::move(targets)), m_completeTask(completeTask)
{
    // The latest change is undone first, so each path ends in its oldest saved state.
    std::reverse(m_entries.begin(), m_entries.end());
    for (const RollbackEntry& e : m_entries)
        m_total += GetRestoreActionWeight(e.kind, e.first);
}

void CRestoreTaskBase::Begin()
{
    m_index = 0;
    m_done = 0;
    m_lastPercent = -1;
    Post(WM_UPDATER_RESTORENEXT);
}

void CRestoreTaskBase::OnMessage(const UpdaterReport& r)
{
    if (r.message == WM_UPDATER_RESTORENEXT)
        NextAction();
}

void CRestoreTaskBase::SendPercent()
{
    const int percent = m_total <= 0 ? 100 : std::min(100, m_done * 100 / m_total);
    if (percent != m_lastPercent) {
        m_lastPercent = percent;
        Report(WM_UPDATER_TOTALPROGRESS, percent);
    }
}

void CRestoreTaskBase::NextAction()
{
    if (m_index >= m_entries.size()) {
        if (m_failures > 0) {
            Log(u"ROLLBACK: " + Utf8ToUtf16(std::to_string(m_failures)) + u" action(s) failed, the first: " + m_firstFailure);
            Report(WM_UPDATER_ERROR, UPDATE_ERROR_WRITEFILE, 0, m_firstFailure);
        }
        Report(WM_UPDATER_TOTALPROGRESS, 100);
        OnFinished();
        Report(WM_UPDATER_TASKCOMPLETE, m_completeTask);
        Quit();
        return;
    }
    SendPercent();
    const RollbackEntry& e = m_entries[m_index++];
    if (!RunRestoreAction(e, m_targets)) {
        if (m_failures++ == 0)
            m_firstFailure = e.kind == RESTORE_COPY ? e.second : e.first;
    }
    m_done += GetRestoreActionWeight(e.kind, e.first);
    SendPercent();
    Post(WM_UPDATER_RESTORENEXT);
}

CRollback::CRollback(std::vector<RollbackEntry> entries, CInstallTargets targets, std::string journalPath)
    : CRestoreTaskBase(std::move(entries), std::move(targets), 9), m_journal(std::move(journalPath))
{
    Log(u"CRollback::InitInstance");
}

std::shared_ptr<CRollback> CRollback::FromServices()
{
    CRollbackList& list = CRollbackList::Instance();
    return std::make_shared<CRollback>(list.GetEntries(), CInstallTargets(CInstallTargets::DefaultRoots()),
                                       list.GetJournalPath());
}

void CRollback::OnControl(int command)
{
    if (command == CTRL_START) {
        if (!m_started) {
            m_started = true;
            Begin();
        }
        return;
    }
    CRestoreTaskBase::OnControl(command);
}

void CRollback::OnFinished()
{
    if (!m_journal.empty()) {
        CRollbackList& list = CRollbackList::Instance();
        if (list.GetJournalPath() == m_journal)
            list.EndJournal(true);
        else
            ::unlink(m_journal.c_str());
    }
}

int CRollback::ExitInstance()
{
    Log(u"CRollback::ExitInstance");
    return 0;
}

CRestore::CRestore(std::vector<RollbackEntry> entries, CInstallTargets targets, std::u16string appName,
                   std::u16string appLocation, int closeWaitMs)
    : CRestoreTaskBase(std::move(entries), std::move(targets), kTaskRestore), m_appName(std::move(appName)),
      m_appLocation(std::move(appLocation)), m_closeWaitMs(closeWaitMs)
{
}

std::shared_ptr<CRestore> CRestore::FromServices()
{
    const CUpdaterSettings& s = CUpdaterSettings::Instance();
    return std::make_shared<CRestore>(CRestoreInfo::Instance().GetEntries(),
                                      CInstallTargets(CInstallTargets::DefaultRoots()), s.GetAppName(),
                                      s.GetAppLocation());
}

void CRestore::OnControl(int command)
{
    if (command == CTRL_START) {
        if (m_started)
            return;
        m_started = true;
        const CFileFunctions& f = CFileFunctions::Instance();
        if (!m_appLocation.empty() && !f.EnsureApplicationClosed(m_appName, m_appLocation, m_closeWaitMs, {})) {
            Report(WM_UPDATER_ERROR, UPDATE_ERROR_CLOSEAPP, 0, m_appName);
            Quit();
            return;
        }
        Begin();
        return;
    }
    CRestoreTaskBase::OnControl(command);
}

// ---------------------------------------------------------------- the journal at start-up

int RollBackJournal(const std::string& journalPath, const CInstallTargets& targets)
{
    if (journalPath.empty() || Gone(journalPath))
        return -1;
    CRestoreInfo info;
    if (!info.Read(journalPath)) {
        Log(u"ROLLBACK: the journal " + Utf8ToUtf16(journalPath) + u" is damaged; nothing rolled back from it");
        ::rename(journalPath.c_str(), (journalPath + ".damaged").c_str());
        return 0;
    }
    Log(u"ROLLBACK: an interrupted installation is rolled back from its journal (" +
        Utf8ToUtf16(std::to_string(info.GetActionCount())) + u" actions)");
    std::vector<RollbackEntry> entries = info.GetEntries();
    std::reverse(entries.begin(), entries.end());
    int failures = 0;
    for (const RollbackEntry& e : entries)
        if (!RunRestoreAction(e, targets))
            ++failures;
    ::unlink(journalPath.c_str());
    Log(failures == 0 ? std::u16string(u"ROLLBACK: the interrupted installation is rolled back")
                      : u"ROLLBACK: the interrupted installation is rolled back; " +
                            Utf8ToUtf16(std::to_string(failures)) + u" action(s) failed");
    return failures;
}

int RollBackInterruptedInstallation()
{
    const std::string path = GetRollbackJournalPath(CUpdaterSettings::Instance().GetAppName());
    if (path.empty() || Gone(path))
        return -1;
    return RollBackJournal(path, CInstallTargets(CInstallTargets::DefaultRoots()));
}
