/*
 * Drives the version check as a chain of downloads, one at a time: Fetch notes a phase, and the
 * copy report that comes back picks the next step by that phase. Files in one working folder carry
 * the data between steps, and the mere presence of selfupdate.xml there tells Decide to apply it.
 * The parsed CUpdateFile singleton is the model the comparisons read, so Decide is reached only
 * after Parse succeeded. The check-only process runs this task as its child and turns its closing
 * report into an exit code. Both use the same CInternet, which the process shuts down after
 * waiting for the child.
 */
#include "CheckVersion.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "ConnectionCheck.h"
#include "DownloadTask.h"
#include "FileFunctions.h"
#include "Internet.h"
#include "SectionsFile.h"
#include "UpdateErrors.h"
#include "UpdateFile.h"
#include "UpdateTrust.h"
#include "UpdaterLog.h"
#include "UpdaterPaths.h"
#include "UpdaterSettings.h"
#include "base/widetext.h"

namespace {

bool Exists(const std::string& path)
{
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0;
}

// A file that cannot be opened reads as empty text, so the caller cannot tell it from an empty
// file.
std::string ReadWhole(const std::string& path)
{
    std::string out;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        out.append(buf, n);
    std::fclose(f);
    return out;
}

// Both forms of the epoch count as "no date", because ServerDate starts from the form without a
// time even when a time was asked for.
bool IsNoDate(const std::u16string& d)
{
    return d.empty() || d == u"1970-01-01" || d == u"1970-01-01/00:00:00";
}

// The server's date of a file: the first location of its download actions, asked while no
// date is known.
std::u16string ServerDate(const CFileData& file, bool withTime)
{
    std::u16string date = u"1970-01-01";
    // Only the first location of each download action is asked, and the asking stops at the first
    // real date. With three actions whose first answers 1970-01-01 and second 2024-05-02, the
    // third is not asked. If none answers, the last "no date" value is returned.
    for (int a = 0; a < file.GetActionCount(); ++a) {
        const auto* d = dynamic_cast<const CFileActionDownload*>(file.GetAction(a));
        if (!d || d->GetLocationCount() == 0 || !IsNoDate(date))
            continue;
        date = withTime ? CInternet::Instance().GetFileDateTime(d->GetLocation(0))
                        : CInternet::Instance().GetFileDate(d->GetLocation(0));
    }
    return date;
}

}  // namespace

CCheckVersion::CCheckVersion(CInternet& internet) : m_internet(internet)
{
    m_work = CUpdaterPaths::Instance().GetUpdaterTempFolder();
}

// Adds the slash only when the folder lacks it: "/tmp/u" and "/tmp/u/" both give
// "/tmp/u/updatefile.xml". With no folder the bare name is returned, relative to the current
// directory.
std::string CCheckVersion::Work(const char* name) const
{
    std::string folder = Utf16ToUtf8(m_work);
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder + name;
}

void CCheckVersion::OnControl(int command)
{
    // The check starts once per object. A second CTRL_START goes to the base class like the other
    // commands.
    if (command == CTRL_START && !m_started) {
        m_started = true;
        OnStart();
        return;
    }
    CUpdaterTaskThread::OnControl(command);
}

void CCheckVersion::OnMessage(const UpdaterReport& r)
{
    if (r.message == WM_UPDATER_COPYDONE)
        OnCopyDone();
    else if (r.message == WM_UPDATER_ERROR)
        OnCopyError();
}

int CCheckVersion::ExitInstance()
{
    // Cancel comes first so that the wait for a running download is cut short; the download
    // reports to this task, which is about to end.
    m_internet.Cancel();
    m_internet.Wait();
    return 0;
}

// The report is sent before Quit, as it is the task's closing word to its owner. Callers return
// right after it, since no further step may start.
void CCheckVersion::End(unsigned message, long wParam, const std::u16string& text)
{
    Report(message, wParam, 0, text);
    Quit();
}

bool CCheckVersion::Fetch(const std::u16string& url, const std::u16string& local, Phase phase)
{
    // Phase and address are set before the download starts, because the handlers of its report
    // read them: the phase selects the step and the address plus ".sig" names the signature.
    m_phase = phase;
    m_currentUrl = url;
    // The old file goes first, so a copy left by an earlier run or an earlier SEQUENCE step cannot
    // be taken for the new one.
    std::remove(Utf16ToUtf8(local).c_str());
    return m_internet.DownloadFile(url, local, false);
}

void CCheckVersion::OnStart()
{
    // The owner is set here and not in the constructor, because shared_from_this works only once a
    // shared_ptr holds the object.
    m_internet.SetOwner(std::static_pointer_cast<IUpdaterOwner>(shared_from_this()));
    const CUpdaterSettings& s = CUpdaterSettings::Instance();
    // Tested before anything touches the network: without a key no download could be of use.
    if (MakerPublicKeys().empty()) {
        CUpdaterLog::Instance().Write(u"ERROR: no maker key built in, no update can be verified");
        End(WM_UPDATER_ERROR, UPDATE_ERROR_NOKEY);
        return;
    }
    if (s.IsCheckConnection() && !IsConnectedToInternet(m_probeHosts, 2000)) {
        CUpdaterLog::Instance().Write(u"ERROR: no connection");
        End(WM_UPDATER_ERROR, UPDATE_ERROR_NOCONNECTION);
        return;
    }
    if (!s.GetUpdateSelector().empty()) {
        if (!Fetch(s.GetUpdateSelector(), Utf8ToUtf16(Work("updateselector.dll")), Phase::Selector))
            Report(WM_UPDATER_ERROR, UPDATE_ERROR_SERVER, 0, u"updatefile.xml");
        return;
    }
    FetchUpdateFile(s.GetUpdateFileUrl());
}

void CCheckVersion::FetchUpdateFile(const std::u16string& url)
{
    // Only the first address comes through here. Later SEQUENCE addresses call Fetch directly, so
    // one chain object sees every link of the run; making a new chain for each link would lose
    // that.
    m_chain = std::make_unique<CSequenceChain>(url);
    if (!Fetch(url, Utf8ToUtf16(Work("updatefile.xml")), Phase::UpdateFile))
        Report(WM_UPDATER_ERROR, UPDATE_ERROR_SERVER, 0, u"updatefile.xml");
}

std::u16string CCheckVersion::RunSelector()
{
    const std::string path = Work("updateselector.dll");
    std::u16string answer;
    // The bytes checked and the library loaded come from one descriptor: no second open by
    // name between the check and the load.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    std::string bytes, signature = ReadWhole(path + ".sig");
    if (fd >= 0) {
        char buf[65536];
        ssize_t n;
        while ((n = ::read(fd, buf, sizeof buf)) > 0)
            bytes.append(buf, static_cast<size_t>(n));
    }
    if (fd < 0 || !VerifyMakerSignature(bytes, signature)) {
        CUpdaterLog::Instance().Write(u"UPDATESELECTOR SIGNATURE ERROR: the library is not loaded");
    } else {
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        // dlopen takes a name and not a descriptor, so descriptor 7 is passed as "/proc/self/fd/7"
        // and must stay open until the load is done. RTLD_NOW makes an unresolved symbol fail here
        // instead of in the middle of the call below.
        void* library = ::dlopen(self.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            CUpdaterLog::Instance().Write(u"UPDATESELECTOR: the library cannot be loaded");
        } else {
            using SelectUpdateFn = const char16_t* (*)();
            auto select = reinterpret_cast<SelectUpdateFn>(::dlsym(library, "SelectUpdate"));
            if (select) {
                // The text may live in the library's own memory, so it is copied into answer
                // before dlclose can unmap it.
                const char16_t* text = select();
                if (text)
                    answer = text;
            }
            ::dlclose(library);
        }
    }
    if (fd >= 0)
        ::close(fd);
    std::remove(path.c_str());
    std::remove((path + ".sig").c_str());
    return answer;
}

// What a failed download means depends on the phase. The selector and the self-update are
// optional, so the check goes on without them; the update file and its signature are not, so the
// check ends.
void CCheckVersion::OnCopyError()
{
    if (m_phase == Phase::Selector || m_phase == Phase::SelectorSignature) {
        std::remove(Work("updateselector.dll").c_str());
        std::remove(Work("updateselector.dll.sig").c_str());
        CUpdaterLog::Instance().Write(u"UPDATESELECTOR: not fetched, the update file address of the settings is taken");
        FetchUpdateFile(CUpdaterSettings::Instance().GetUpdateFileUrl());
        return;
    }
    if (m_phase == Phase::SelfUpdate || m_phase == Phase::SelfUpdateSignature) {
        // Decide goes by the presence of this file, so removing it is what leaves the self-update
        // out.
        std::remove(Work("selfupdate.xml").c_str());
        Decide();
        return;
    }
    End(WM_UPDATER_ERROR, UPDATE_ERROR_SERVER, u"updatefile.xml");
}

void CCheckVersion::OnCopyDone()
{
    // The finished download is waited for before the next Fetch uses the same CInternet.
    m_internet.Wait();
    switch (m_phase) {
    case Phase::Selector:
        if (!Fetch(m_currentUrl + u".sig", Utf8ToUtf16(Work("updateselector.dll.sig")), Phase::SelectorSignature))
            FetchUpdateFile(CUpdaterSettings::Instance().GetUpdateFileUrl());
        return;
    case Phase::SelectorSignature: {
        const std::u16string chosen = RunSelector();
        FetchUpdateFile(chosen.empty() ? CUpdaterSettings::Instance().GetUpdateFileUrl() : chosen);
        return;
    }
    case Phase::UpdateFile:
        if (!Fetch(m_currentUrl + u".sig", Utf8ToUtf16(Work("updatefile.xml.sig")), Phase::UpdateFileSignature))
            Report(WM_UPDATER_ERROR, UPDATE_ERROR_SERVER, 0, u"updatefile.xml");
        return;
    case Phase::UpdateFileSignature: {
        CUpdateFile& file = CUpdateFile::Instance();
        const std::string path = Work("updatefile.xml");
        const std::u16string next = file.GetSequenceLocation(path);
        if (file.GetLastError() == UPDATE_ERROR_FILECORRUPT) {
            End(WM_UPDATER_ERROR, UPDATE_ERROR_FILECORRUPT, u"updatefile.xml");
            return;
        }
        if (!next.empty()) {
            // A link that the chain refuses ends the check, so the SEQUENCE cannot be followed
            // without limit.
            if (!m_chain->Visit(next)) {
                End(WM_UPDATER_ERROR, UPDATE_ERROR_SERVER, u"updatefile.xml");
                return;
            }
            // The next description takes the place of the current one, and the phase goes back to
            // UpdateFile so that its own signature is fetched too.
            if (!Fetch(next, Utf8ToUtf16(path), Phase::UpdateFile))
                Report(WM_UPDATER_ERROR, UPDATE_ERROR_SERVER, 0, u"updatefile.xml");
            return;
        }
        if (!file.Parse(path)) {
            std::remove(path.c_str());
            std::remove((path + ".sig").c_str());
            End(WM_UPDATER_ERROR, UPDATE_ERROR_FILECORRUPT, u"updatefile.xml");
            return;
        }
        std::remove(path.c_str());
        std::remove((path + ".sig").c_str());
        // A selfupdate.xml left by an earlier run would otherwise be applied by Decide even when
        // this description asks for none.
        std::remove(Work("selfupdate.xml").c_str());
        if (file.IsSelfUpdate()) {
            std::u16string where = CUpdaterSettings::Instance().GetSelfUpdateLocation();
            if (where.empty() || !Fetch(where, Utf8ToUtf16(Work("selfupdate.xml")), Phase::SelfUpdate))
                Decide();
            return;
        }
        Decide();
        return;
    }
    case Phase::SelfUpdate:
        if (!Fetch(m_currentUrl + u".sig", Utf8ToUtf16(Work("selfupdate.xml.sig")), Phase::SelfUpdateSignature))
            Decide();
        return;
    case Phase::SelfUpdateSignature:
        Decide();
        return;
    }
}

bool CCheckVersion::CheckSections()
{
    const CUpdateFile& file = CUpdateFile::Instance();
    for (int i = 0; i < file.GetSectionCount(); ++i) {
        const CSectionData* s = file.GetSection(i);
        std::u16string installed = CSectionsFile::Instance().GetSectionVersion(s->name);
        if (installed.empty())
            installed = u"0.0.0.0";
        if (CFileFunctions::CompareVersions(s->version, installed) == 1)
            return true;
    }
    return false;
}

bool CCheckVersion::CheckFiles()
{
    const CUpdateFile& file = CUpdateFile::Instance();
    const CFileFunctions& ff = CFileFunctions::Instance();
    bool any = false;
    for (int i = 0; i < file.GetFileCount(); ++i) {
        CFileData* f = file.GetFile(i);
        // A file whose check is none of the kinds below stays pending.
        bool yes = true;
        if (f->check == u"version") {
            yes = CFileFunctions::CompareVersions(f->version, ff.GetFileVersion(f->location)) == 1;
        } else if (f->check == u"date" || f->check == u"datetime") {
            const bool withTime = f->check == u"datetime";
            const std::u16string reference = f->date.empty() ? ServerDate(*f, withTime) : f->date;
            const std::u16string local = withTime ? ff.GetFileDateTime(f->location) : ff.GetFileDate(f->location);
            // Dates are compared as text, which gives the order in time because year, month and
            // day come in that order at fixed width: "2024-10-01" is greater than "2024-09-30".
            // Equal dates do not make the file pending.
            yes = reference > local;
        } else if (f->check == u"hash") {
            // A differing hash is enough, whether the local file is older or newer.
            yes = f->hash != ff.GetFileHash(f->location);
        }
        f->SetPending(yes);
        // The loop does not stop at the first hit, because every file needs its own pending mark.
        any = any || yes;
    }
    return any;
}

void CCheckVersion::Decide()
{
    CUpdateFile& file = CUpdateFile::Instance();
    const std::string self = Work("selfupdate.xml");
    if (Exists(self)) {
        // Done before the comparisons, as it works on the same model that they read.
        file.PrepareSelfUpdate(self);
        std::remove(self.c_str());
        std::remove((self + ".sig").c_str());
    }
    bool newer;
    if (file.IsCheckSeparately())
        newer = CheckFiles();
    else
        newer = CheckSections() ||
                CFileFunctions::CompareVersions(file.GetVersion(), CUpdaterSettings::Instance().GetAppVersion()) == 1;
    if (newer)
        End(WM_UPDATER_TASKCOMPLETE, TASK_CHECKVERSION);
    else
        End(WM_UPDATER_ERROR, UPDATE_ERROR_NONEWVERSION);
}

// The check-only run.

CCheckForUpdatesProcess::CCheckForUpdatesProcess(CInternet& internet) : m_internet(internet) {}

int CCheckForUpdatesProcess::Run(std::chrono::milliseconds limit)
{
    const CUpdaterSettings& s = CUpdaterSettings::Instance();
    m_internet.SetHttpCredentials(s.GetHttpUserName(), s.GetHttpPassword());
    m_internet.SetFtpCredentials(s.GetFtpUserName(), s.GetFtpPassword());
    m_internet.SetTimeout(s.GetTimeout() > 0 ? s.GetTimeout() : 3000);
    m_exit = -1;
    Start();
    // The run starts itself: TASK_INIT comes back through OnMessage as CTRL_STARTTASK, which sets
    // the task number to 1 and so leads to StartCheck.
    Post(WM_UPDATER_TASKCOMPLETE, TASK_INIT);
    if (!Join(limit)) {
        Post(WM_UPDATER_CONTROL, CTRL_CANCEL);
        Join(limit);
    }
    return GetExitCode();
}

void CCheckForUpdatesProcess::StartCheck()
{
    m_task = std::make_shared<CCheckVersion>(m_internet);
    // Hosts and owner are set before Start, because the task's own thread reads them afterwards.
    m_task->SetProbeHosts(m_probeHosts);
    m_task->SetOwner(std::static_pointer_cast<IUpdaterOwner>(shared_from_this()));
    m_task->Start();
    m_task->Post(WM_UPDATER_CONTROL, CTRL_START);
}

void CCheckForUpdatesProcess::OnControl(int command)
{
    if (command == CTRL_NEXTTASK)
        ++m_taskNumber;
    else if (command == CTRL_STARTTASK)
        m_taskNumber = 1;
    else
        return;
    if (m_taskNumber == TASK_CHECKVERSION)
        StartCheck();
}

void CCheckForUpdatesProcess::OnMessage(const UpdaterReport& r)
{
    switch (r.message) {
    case WM_UPDATER_TASKCOMPLETE:
        // The check reports before it quits, so its thread is given time to end before the object
        // is released. At TASK_INIT there is no task yet.
        if (m_task) {
            m_task->Join(std::chrono::seconds(59));
            m_task.reset();
        }
        if (r.wParam == TASK_INIT) {
            Post(WM_UPDATER_CONTROL, CTRL_STARTTASK, 1);
        } else if (r.wParam == TASK_CHECKVERSION) {
            m_exit = 1;
            Quit();
        }
        break;
    case WM_UPDATER_ERROR:
        // "No new version" arrives as an error report but is a normal outcome, hence 2. The task
        // is kept here and waited for in ExitInstance.
        m_exit = r.wParam == UPDATE_ERROR_NONEWVERSION ? 2 : -1;
        Quit();
        break;
    case WM_UPDATER_ANSWER:
        if (m_task)
            m_task->PostReport(r);
        break;
    default:   // WM_UPDATER_QUESTION and the rest: dropped
        break;
    }
}

int CCheckForUpdatesProcess::ExitInstance()
{
    if (m_task) {
        m_task->Post(WM_UPDATER_CONTROL, CTRL_CANCEL);
        m_task->Join(std::chrono::seconds(5));
        m_task.reset();
    }
    // Comes after the wait for the task, which holds a reference to the same CInternet and uses it
    // in its own ExitInstance.
    m_internet.Shutdown();
    return m_exit;
}
