/*
 * Carries out an update's file actions, INI items and registry values as three sub-tasks on their
 * own threads, driven by CInstall. CInstall makes sure the application is closed, opens the
 * rollback journal, then starts the sub-tasks one after the other, each on the previous one's
 * WM_UPDATER_SUBTASKDONE. Within a sub-task every step ends by posting a message that triggers the
 * next, and with rollback on a CBackUp saves the old state before it is changed. The sub-tasks
 * share one CInstallTargets, so a digest recorded by a copy or an extraction counts for later
 * actions. Progress, questions and errors travel up through CInstall, and answers come back down
 * the same way.
 */
#include "InstallTask.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

#include "BackUp.h"
#include "CopyThreads.h"
#include "DownloadTask.h"
#include "FileFunctions.h"
#include "InstallQuestions.h"
#include "ProgressWeights.h"
#include "RegistryValue.h"
#include "RestoreInfo.h"
#include "RunningApps.h"
#include "StopPoint.h"
#include "Unzipper.h"
#include "UpdateErrors.h"
#include "UpdateFile.h"
#include "UpdaterLanguage.h"
#include "UpdaterLog.h"
#include "UpdaterPaths.h"
#include "UpdaterSettings.h"
#include "base/CString.h"
#include "base/privateprofile.h"
#include "base/process.h"
#include "base/widetext.h"

namespace {

void Log(const std::u16string& text)
{
    CUpdaterLog::Instance().Write(text);
}

// Only the first "%s" is replaced; a language text without one is returned as it is.
std::u16string Fill(int id, const std::u16string& name)
{
    std::u16string text = CUpdaterLanguage::Instance().GetString(id);
    const size_t at = text.find(u"%s");
    if (at != std::u16string::npos)
        text.replace(at, 2, name);
    return text;
}

std::string PathOf(const std::u16string& path)
{
    return CInstallTargets::Normalize(path);
}

bool IsFile(const std::string& path)
{
    struct stat st{};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Tested by prefix alone. A normalised path starts with a slash and so is never taken for an
// address.
bool IsWebAddress(const std::u16string& location)
{
    return location.compare(0, 4, u"http") == 0 || location.compare(0, 3, u"www") == 0;
}

}  // namespace

// The wait times of the close check, closeWaitMs and userCloseRetryMs, are not taken from the
// services.
InstallSetup InstallSetup::FromServices()
{
    const CUpdaterSettings& s = CUpdaterSettings::Instance();
    const CUpdaterPaths& p = CUpdaterPaths::Instance();
    InstallSetup setup;
    setup.appName = s.GetAppName();
    setup.appLocation = s.GetAppLocation();
    setup.rollbackFolder = p.GetRollbackFolder();
    setup.journalPath = GetRollbackJournalPath(s.GetAppName());
    setup.journalVersion = s.GetAppVersion();
    setup.roots = CInstallTargets::DefaultRoots();
    return setup;
}

// ---------------------------------------------------------------- the sub-tasks' common part

CInstallSubTask::CInstallSubTask(int number, CUpdateFile& updateFile, const InstallSetup& setup,
                                 std::shared_ptr<CInstallTargets> targets, bool rollback)
    : m_updateFile(updateFile), m_setup(setup), m_targets(std::move(targets)), m_rollback(rollback)
{
    m_progress.subTask = number;
}

// The wParam is the weight done by this sub-task since its start, not a step; CInstall works out
// the difference. The lParam packs the sub-task's number with the percentage of the current item.
void CInstallSubTask::ReportProgress()
{
    Report(WM_UPDATER_ITEMPROGRESS, m_progress.done, InstallProgress::PackLParam(m_progress.subTask, m_progress.ItemPercent()),
           m_progress.itemText);
}

// One backup worker runs at a time: a previous one is ended first. The worker reports to this
// sub-task, so its WM_UPDATER_BACKUPDONE arrives in OnMessage, where the change itself is then
// made. The sub-task must be held by a shared_ptr for shared_from_this to work.
std::shared_ptr<CBackUp> CInstallSubTask::StartBackUp()
{
    EndBackUp();
    m_backup = std::make_shared<CBackUp>(m_setup.rollbackFolder, CRollbackList::Instance());
    m_backup->SetOwner(std::static_pointer_cast<IUpdaterOwner>(shared_from_this()));
    m_backup->Start();
    return m_backup;
}

void CInstallSubTask::EndBackUp()
{
    // May be called with no backup open, which lets both the BACKUPDONE handlers and ExitInstance
    // call it. The worker is told to finish before the join, which would otherwise wait for a
    // thread that has no reason to end.
    if (m_backup) {
        m_backup->Post(WM_UPDATER_CONTROL, CTRL_FINISH);
        m_backup->Join(std::chrono::hours(24));
        m_backup.reset();
    }
}

int CInstallSubTask::ExitInstance()
{
    EndBackUp();
    return 0;
}

// ---------------------------------------------------------------- files

CInstallFiles::CInstallFiles(CUpdateFile& updateFile, const InstallSetup& setup,
                             std::shared_ptr<CInstallTargets> targets, bool rollback)
    : CInstallSubTask(0, updateFile, setup, std::move(targets), rollback)
{
    // The paths are brought into their final form before the weights are taken, because the weight
    // of a backup depends on what is found at the destination.
    ResolveUpdatePaths(updateFile);
    for (int i = 0; i < updateFile.GetFileCount(); ++i)
        m_progress.total += GetFileWeight(*updateFile.GetFile(i));
}

// The share of the progress that saving the old state takes. Types that save nothing weigh 0. The
// casts rely on the type text matching the action's class.
int CInstallFiles::GetBackupWeight(const CFileAction& action)
{
    const std::u16string& type = action.GetType();
    if (type == u"unzip")
        return GetLocationWeight(static_cast<const CFileActionUnzip&>(action).destination);
    if (type == u"copy")
        return GetLocationWeight(static_cast<const CFileActionCopy&>(action).newLocation);
    if (type == u"delete" || type == u"register")
        return 1;
    return 0;
}

// Must count the same steps that NextAction later performs, or the bar would not end at its total.
// A file that is not pending weighs 0, as NextFile passes over it.
int CInstallFiles::GetFileWeight(const CFileData& file) const
{
    if (!file.IsPending())
        return 0;
    int weight = 0;
    for (int a = 0; a < file.GetActionCount(); ++a) {
        weight += GetInstallActionWeight(*file.GetAction(a));
        if (m_rollback)
            weight += GetBackupWeight(*file.GetAction(a));
    }
    return weight;
}

const CFileAction* CInstallFiles::CurrentAction() const
{
    // Null before the first file or action, when the indexes are still -1, and after the last one.
    // Handlers of late messages rely on this instead of checking the indexes themselves.
    if (m_file < 0 || m_file >= m_updateFile.GetFileCount())
        return nullptr;
    const CFileData* file = m_updateFile.GetFile(m_file);
    if (m_action < 0 || m_action >= file->GetActionCount())
        return nullptr;
    return file->GetAction(m_action);
}

void CInstallFiles::OnMessage(const UpdaterReport& r)
{
    // After a failure nothing more is done, though messages of a worker may still be in the queue.
    if (m_stopped)
        return;
    switch (r.message) {
    case WM_UPDATER_SUBTASKSTART:
        Log(u"CInstallFiles::InitInstance()");
        m_progress.done = 0;
        m_file = -1;
        NextFile();
        break;
    case WM_UPDATER_NEXTITEM: NextFile(); break;
    case WM_UPDATER_NEXTACTION: NextAction(); break;
    case WM_UPDATER_BACKUPPROGRESS:
    case WM_UPDATER_COPYPROGRESS: OnCopyProgress(r.wParam); break;
    case WM_UPDATER_BACKUPDONE:
        EndBackUp();
        // Without a saved copy the action could not be undone, so it is not carried out and the
        // sub-task stops.
        if (r.wParam != 0) {
            Fail(UPDATE_ERROR_COPYFILE, m_fileName);
            break;
        }
        // The backup's remaining weight is added before the action starts its own count: with
        // weight 10 and 7 reported, 3 are added. DoAction then sets itemWeight and itemDone
        // afresh.
        m_progress.done += std::max(0, m_progress.itemWeight - m_progress.itemDone);
        m_progress.itemDone = m_progress.itemWeight;
        DoAction();
        break;
    case WM_UPDATER_COPYDONE: OnCopyDone(); break;
    case WM_UPDATER_ERROR:
        // The copy worker failed.
        if (m_copy)
            Fail(UPDATE_ERROR_COPYFILE, m_fileName);
        break;
    case WM_UPDATER_ANSWER:
        // The flag is cleared with the first fitting answer, so a second one cannot delete or
        // register twice. The question must also fit the current action's type. An lParam of 0
        // means yes.
        if (!m_waitingQuestion)
            break;
        if (const CFileAction* a = CurrentAction()) {
            if (r.wParam == QUESTION_DELETEFILE && a->GetType() == u"delete") {
                m_waitingQuestion = false;
                DoDelete(*a, true, r.lParam == 0);
            }
            else if (r.wParam == QUESTION_REGISTERFILE && a->GetType() == u"register") {
                m_waitingQuestion = false;
                DoRegister(*a, true, r.lParam == 0);
            }
        }
        break;
    case WM_UPDATER_CONTINUE:
        // Set by DoRegister after its warning; a CONTINUE that nobody waits for does not advance
        // the actions.
        if (m_waitingContinue) {
            m_waitingContinue = false;
            Step(1);
        }
        break;
    default: break;
    }
}

// Moves to the next pending file and starts its first action directly. The end of the list is the
// only place that reports this sub-task as done, so a failed one never lets the INI items begin.
void CInstallFiles::NextFile()
{
    ++m_file;
    if (m_file >= m_updateFile.GetFileCount()) {
        Report(WM_UPDATER_SUBTASKDONE, 0);
        return;
    }
    const CFileData* file = m_updateFile.GetFile(m_file);
    if (!file->IsPending()) {
        // Skipping goes through the message queue instead of a loop or a recursion: a long run of
        // files that are not pending does not deepen the stack, and a control command can get in
        // between.
        Post(WM_UPDATER_NEXTITEM);
        return;
    }
    m_fileName = ExtractFileName(file->name);
    m_progress.itemDone = 0;
    m_progress.itemWeight = GetFileWeight(*file);
    m_action = -1;
    NextAction();
}

// Takes the next action of the current file, checks its paths and then either saves the old state
// first or acts at once. All checks come before the backup, so a refused action leaves no trace in
// the rollback list.
void CInstallFiles::NextAction()
{
    const CFileData* file = m_updateFile.GetFile(m_file);
    ++m_action;
    if (m_action >= file->GetActionCount()) {
        UpdaterStopPoint("file-done");
        if (++m_filesDone == 2)
            UpdaterStopPoint("file-done-2");
        Post(WM_UPDATER_NEXTITEM);
        return;
    }
    const CFileAction& action = *file->GetAction(m_action);
    const std::u16string& type = action.GetType();
    // What the action writes must lie inside the installation, and what it takes from the
    // update must still be what was fetched.
    std::u16string target, source;
    if (type == u"copy") {
        target = static_cast<const CFileActionCopy&>(action).newLocation;
        source = static_cast<const CFileActionCopy&>(action).oldLocation;
    }
    else if (type == u"delete")
        target = static_cast<const CFileActionDelete&>(action).location;
    else if (type == u"unzip") {
        target = static_cast<const CFileActionUnzip&>(action).destination;
        source = static_cast<const CFileActionUnzip&>(action).location;
    }
    else if (type == u"setfileattr")
        target = static_cast<const CFileActionSetFileAttr&>(action).location;
    else if (type == u"run")
        source = static_cast<const CFileActionRun&>(action).location;
    else if (type == u"register")
        source = static_cast<const CFileActionRegister&>(action).location;
    // Only an extraction may name a root itself as its target, since it writes into the folder; a
    // copy, a deletion or a change of attributes must name something below it.
    if (!target.empty() && !m_targets->IsAllowed(target, type == u"unzip")) {
        Log(u"INSTALL: refused, outside the installation: " + target);
        Fail(UPDATE_ERROR_WRITEFILE, target);
        return;
    }
    // What a copy or an extraction reads lies inside the installation as well (the update's
    // own downloads are in the updater's folder): nothing else of the machine is copied in.
    if ((type == u"copy" || type == u"unzip") && !m_targets->IsAllowed(source)) {
        Log(u"INSTALL: refused, source outside the installation: " + source);
        Fail(type == u"copy" ? UPDATE_ERROR_COPYFILE : UPDATE_ERROR_UNZIPFILE, source);
        return;
    }
    // A source without a recorded digest passes here. It can still be copied or extracted, but
    // DoRun and RegisterLibrary refuse it, as they require a matching digest.
    if (!source.empty() && !IsWebAddress(source) && m_targets->IsCorrupt(PathOf(source))) {
        Log(u"INSTALL: " + source + u" is not the file the signed description names");
        Fail(UPDATE_ERROR_FILECORRUPT, ExtractFileName(source));
        return;
    }
    // A registration is noted for the rollback once it succeeded (StepRegistered): a library
    // that was never loaded is never loaded by the rollback either.
    if (type == u"copy" || type == u"delete" || type == u"unzip") {
        // With rollback the action waits: StartBackUpOf returns at once, and the BACKUPDONE
        // message leads to DoAction.
        if (m_rollback)
            StartBackUpOf(action);
        else
            DoAction();
    }
    else if (type == u"run" || type == u"setfileattr" || type == u"register")
        DoAction();
    else
        Post(WM_UPDATER_NEXTACTION);
}

// The backup counts as an item of its own with its own text and weight, so the item percentage
// runs from 0 to 100 twice for an action that is saved first.
void CInstallFiles::StartBackUpOf(const CFileAction& action)
{
    m_progress.itemText = Fill(10058, m_fileName);
    m_progress.itemWeight = GetBackupWeight(action);
    m_progress.itemDone = 0;
    ReportProgress();
    // The worker is started before it is given its job. From here on it reports through messages
    // and this method does not wait for it.
    std::shared_ptr<CBackUp> backup = StartBackUp();
    const std::u16string& type = action.GetType();
    if (type == u"unzip")
        backup->BackUpFolder(static_cast<const CFileActionUnzip&>(action).destination);
    else if (type == u"copy")
        backup->BackUpFile(static_cast<const CFileActionCopy&>(action).newLocation);
    else if (type == u"delete")
        backup->BackUpFile(static_cast<const CFileActionDelete&>(action).location);
    else if (type == u"register")
        backup->BackUpRegistration(static_cast<const CFileActionRegister&>(action).location);
}

void CInstallFiles::DoAction()
{
    const CFileAction* action = CurrentAction();
    // The action is looked up again because this may run on a later message than NextAction.
    if (!action)
        return;
    const std::u16string& type = action->GetType();
    if (type == u"copy")
        DoCopy(*action);
    else if (type == u"delete")
        DoDelete(*action, false, false);
    else if (type == u"run")
        DoRun(*action);
    else if (type == u"unzip")
        DoUnzip(*action);
    else if (type == u"setfileattr")
        DoSetFileAttr(*action);
    else if (type == u"register")
        DoRegister(*action, false, false);
    else
        Post(WM_UPDATER_NEXTACTION);
}

void CInstallFiles::Step(int amount)
{
    (void)amount;
    // Closes the item whatever was reported on the way: with weight 5 and 3 done, 2 are added. The
    // lower bound of 0 covers steps that reported more than their weight, so the sum never goes
    // back.
    m_progress.done += std::max(0, m_progress.itemWeight - m_progress.itemDone);
    m_progress.itemDone = m_progress.itemWeight;
    ReportProgress();
    Post(WM_UPDATER_NEXTACTION);
}

// Ends the sub-task for good: no NEXTACTION and no SUBTASKDONE follows, and OnMessage ignores the
// rest. The thread itself stays until CInstall tells it to finish. Callers must return right after
// this.
void CInstallFiles::Fail(long code, const std::u16string& name)
{
    m_stopped = true;
    Report(WM_UPDATER_ERROR, code, 0, name);
}

// Starts the copy on a worker and returns; OnCopyDone carries on when the worker reports, and a
// WM_UPDATER_ERROR while m_copy is set ends the sub-task.
void CInstallFiles::DoCopy(const CFileAction& a)
{
    const auto& copy = static_cast<const CFileActionCopy&>(a);
    m_progress.itemText = Fill(10047, m_fileName);
    m_progress.itemWeight = GetInstallActionWeight(a);
    m_progress.itemDone = 0;
    ReportProgress();
    m_copyTarget = copy.newLocation;
    m_copy = std::make_shared<CCopyFile>();
    m_copy->SetOwner(std::static_pointer_cast<IUpdaterOwner>(shared_from_this()));
    m_copy->Start();
    // The last argument is the reverse of the action's flag: true asks the worker to leave an
    // existing target alone.
    m_copy->Start(copy.oldLocation, copy.newLocation, !copy.overwrite);
}

void CInstallFiles::OnCopyProgress(long value)
{
    const int v = static_cast<int>(value);
    // The value is the item's running total, so only the growth is added: after 4 a report of 7
    // adds 3. A repeated or smaller value changes nothing.
    if (v > m_progress.itemDone) {
        m_progress.done += v - m_progress.itemDone;
        m_progress.itemDone = v;
        ReportProgress();
    }
}

void CInstallFiles::OnCopyDone()
{
    if (m_copy) {
        // The worker is joined and released before the next action, so m_copy is set only while a
        // copy is under way; the WM_UPDATER_ERROR handler depends on that.
        m_copy->Join(std::chrono::hours(24));
        m_copy.reset();
    }
    // The installed file carries the trust of the payload it came from.
    if (const CFileAction* a = CurrentAction()) {
        if (a->GetType() == u"copy") {
            const auto& copy = static_cast<const CFileActionCopy&>(*a);
            const std::string digest = m_targets->TrustedDigest(PathOf(copy.oldLocation));
            if (!digest.empty() && m_targets->IsTrusted(PathOf(copy.newLocation)) == false) {
                // The target is hashed itself and not assumed to be equal: when an existing file
                // was kept because overwriting is off, its content may differ, and it must not
                // inherit the digest of the source.
                if (FileSha256Hex(PathOf(copy.newLocation)) == digest)
                    m_targets->Trust(PathOf(copy.newLocation), digest);
            }
        }
    }
    m_progress.done += std::max(0, m_progress.itemWeight - m_progress.itemDone);
    m_progress.itemDone = m_progress.itemWeight;
    ReportProgress();
    Post(WM_UPDATER_NEXTACTION);
}

// Runs twice when the user is asked: first with answered false, which posts the question and
// returns, then from OnMessage with the answer. A declined deletion still counts as a finished
// step.
void CInstallFiles::DoDelete(const CFileAction& a, bool answered, bool yes)
{
    const auto& del = static_cast<const CFileActionDelete&>(a);
    if (!answered) {
        m_progress.itemText = Fill(10048, m_fileName);
        m_progress.itemWeight = GetInstallActionWeight(a);
        m_progress.itemDone = 0;
        ReportProgress();
        if (del.askUser) {
            m_waitingQuestion = true;
            Report(WM_UPDATER_QUESTION, QUESTION_DELETEFILE, 0, del.location);
            return;
        }
    }
    if (!del.askUser || yes) {
        const std::string path = PathOf(del.location);
        struct stat st{};
        // lstat looks at the name itself, so a link to a folder is unlinked and the folder behind
        // it stays. A target that is already gone needs no work, and a failed unlink is logged
        // without stopping the installation.
        if (::lstat(path.c_str(), &st) == 0) {
            if (S_ISDIR(st.st_mode))
                CFileFunctions::Instance().DeleteFolder(Utf8ToUtf16(path), true);
            else if (::unlink(path.c_str()) != 0)
                Log(u"INSTALL: could not delete " + del.location);
        }
    }
    Step(1);
}

void CInstallFiles::DoRun(const CFileAction& a)
{
    const auto& run = static_cast<const CFileActionRun&>(a);
    m_progress.itemText = Fill(10049, m_fileName);
    m_progress.itemWeight = GetInstallActionWeight(a);
    m_progress.itemDone = 0;
    ReportProgress();
    if (IsWebAddress(run.location)) {
        const std::string address = Utf16ToCp1252(run.location);
        // By the convention of ShellExecute a result above 32 means success; 32 and below are
        // error codes.
        if (reinterpret_cast<intptr_t>(ShellExecute(nullptr, "open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL)) <= 32) {
            Fail(UPDATE_ERROR_RUNFILE, run.location);
            return;
        }
        Step(1);
        return;
    }
    const std::string program = PathOf(run.location);
    if (!IsFile(program)) {
        Fail(UPDATE_ERROR_FILENOTFOUND, ExtractFileName(run.location));
        return;
    }
    // NextAction only refuses a digest that does not match; here a missing one is refused as well.
    // The file is hashed again just before the start, since time may have passed and other actions
    // may have run since then.
    if (!m_targets->IsTrusted(program)) {
        Log(u"INSTALL: " + run.location + u" has no trusted digest; not started");
        Fail(UPDATE_ERROR_RUNFILE, ExtractFileName(run.location));
        return;
    }
    // A verified payload fetched without its execute bit (downloads are written 0644) is what
    // the update asks to run: it gets the owner's execute bit.
    struct stat st{};
    // Only the owner's bit is added: 0644 becomes 0744. The mask 07777 takes the file type out of
    // st_mode, and the result of chmod is not needed, as a program that cannot be run fails at its
    // start.
    if (::stat(program.c_str(), &st) == 0 && (st.st_mode & S_IXUSR) == 0)
        ::chmod(program.c_str(), (st.st_mode & 07777) | S_IXUSR);
    std::vector<CString> argv = {CString(Utf16ToCp1252(Utf8ToUtf16(program)))};
    if (!run.parameters.empty()) {
        // The "x" stands in for the program name that a command line begins with, and the loop
        // drops it again from 1 on: parameters "-a b" are split into "x", "-a" and "b", and the
        // last two are passed.
        const std::string line = "x " + Utf16ToCp1252(run.parameters);
        std::vector<CString> rest = SplitCommandLine(line.c_str());
        for (size_t i = 1; i < rest.size(); ++i)
            argv.push_back(rest[i]);
    }
    // The program starts in its own folder. For "/setup" the part before the last slash is empty,
    // and "/" is used.
    const std::string folder = program.substr(0, program.rfind('/'));
    const std::string folderText = Utf16ToCp1252(Utf8ToUtf16(folder.empty() ? "/" : folder));
    HPROCESS process = StartProcess(argv, folderText.c_str());
    if (!process) {
        Fail(UPDATE_ERROR_RUNFILE, ExtractFileName(run.location));
        return;
    }
    // Waiting blocks this sub-task's thread without a time limit, so its messages stay queued
    // until the program ends. The exit code is not looked at: a program that started counts as
    // run.
    if (run.wait)
        WaitForProcess(process, INFINITE);
    CloseProcessHandle(process);
    Step(1);
}

// Goes through the archive twice, first to check and then to write, so that a bad entry at the end
// does not leave half an archive behind. An archive without entries passes both loops and counts
// as done.
void CInstallFiles::DoUnzip(const CFileAction& a)
{
    const auto& unzip = static_cast<const CFileActionUnzip&>(a);
    m_progress.itemText = Fill(10057, m_fileName);
    m_progress.itemWeight = GetInstallActionWeight(a);
    m_progress.itemDone = 0;
    ReportProgress();
    const std::u16string name = ExtractFileName(unzip.location);
    CUnzipper zip;
    if (!zip.OpenZip(unzip.location)) {
        Fail(UPDATE_ERROR_UNZIPFILE, name);
        return;
    }
    // Every entry is checked before the first is written.
    for (bool more = zip.GotoFirstFile(); more; more = zip.GotoNextFile()) {
        UnzipFileInfo info;
        // A link entry is refused along with bad names because a later entry could be written
        // through it to a place outside the destination.
        if (!zip.GetFileInfo(info) || info.symbolicLink || !CUnzipper::IsSafeEntryName(info.fileName)) {
            Log(u"INSTALL: unsafe entry refused in " + name + u": " + info.fileName);
            Fail(UPDATE_ERROR_UNZIPFILE, name);
            return;
        }
    }
    // Taken once before writing, as it stands for the whole archive. The digest of each extracted
    // file is then recorded from what was written, which lets later run and register actions use
    // it.
    const bool trusted = m_targets->IsTrusted(PathOf(unzip.location));
    for (bool more = zip.GotoFirstFile(); more; more = zip.GotoNextFile()) {
        if (!zip.UnzipFile(unzip.destination, false)) {
            Fail(UPDATE_ERROR_UNZIPFILE, name);
            return;
        }
        if (trusted && IsFile(zip.GetLastTarget()))
            m_targets->Trust(zip.GetLastTarget(), FileSha256Hex(zip.GetLastTarget()));
        // Each entry counts as 1. If there are more entries than the weight allowed for, Step adds
        // nothing further and CInstall caps the total at 100 percent.
        ++m_progress.itemDone;
        ++m_progress.done;
        ReportProgress();
    }
    Step(1);
}

void CInstallFiles::DoSetFileAttr(const CFileAction& a)
{
    const auto& attr = static_cast<const CFileActionSetFileAttr&>(a);
    m_progress.itemText = Fill(10147, m_fileName);
    m_progress.itemWeight = GetInstallActionWeight(a);
    m_progress.itemDone = 0;
    ReportProgress();
    const std::string path = PathOf(attr.location);
    struct stat st{};
    if (::stat(path.c_str(), &st) == 0) {
        // The mask keeps the permission bits and drops the file type. A file with 0644 becomes
        // 0444 with bit 0x1 set, and one with 0444 becomes 0644 without it.
        mode_t mode = st.st_mode & 07777;
        // Read-only clears the write bits; without it the owner may write. Other bits pass.
        mode = (attr.attributes & 0x1) ? (mode & ~static_cast<mode_t>(0222)) : (mode | 0200);
        if (::chmod(path.c_str(), mode) != 0)
            Log(u"INSTALL: could not set the attributes of " + attr.location);
    }
    Step(1);
}

namespace {

bool RegisterLibrary(const std::string& path, const CInstallTargets& targets)
{
    // The digest is checked before dlopen, because loading alone already runs the library's
    // initialisation code.
    if (!targets.IsTrusted(path))
        return false;
    void* lib = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib)
        return false;
    using Fn = long (*)();
    auto fn = reinterpret_cast<Fn>(::dlsym(lib, "DllRegisterServer"));
    // A missing entry point counts as a failure, as does a negative result; 0 and positive results
    // mean success. The result is read before dlclose, after which fn must not be called.
    const bool ok = fn && fn() >= 0;
    ::dlclose(lib);
    return ok;
}

}  // namespace

// Asks and resumes in the same two rounds as DoDelete. There is one further stop: a failed
// registration that the user had agreed to waits for WM_UPDATER_CONTINUE before the next action.
void CInstallFiles::DoRegister(const CFileAction& a, bool answered, bool yes)
{
    const auto& reg = static_cast<const CFileActionRegister&>(a);
    if (!answered) {
        m_progress.itemText = Fill(10146, m_fileName);
        // The backup weight is counted here because a registration has no backup step of its own;
        // without it the sum would fall short of what GetFileWeight promised.
        m_progress.itemWeight = GetInstallActionWeight(a) + (m_rollback ? GetBackupWeight(a) : 0);
        m_progress.itemDone = 0;
        ReportProgress();
        if (reg.askUser) {
            m_waitingQuestion = true;
            Report(WM_UPDATER_QUESTION, QUESTION_REGISTERFILE, 0, reg.location);
            return;
        }
    }
    if (!reg.askUser || yes) {
        const bool ok = RegisterLibrary(PathOf(reg.location), *m_targets);
        if (!ok)
            Log(u"INSTALL: could not register " + reg.location);
        // If the entry cannot be noted, the rollback would leave the library registered, so the
        // installation stops instead of going on.
        if (ok && m_rollback && !CRollbackList::Instance().AddUnregister(reg.location)) {
            Fail(UPDATE_ERROR_WRITEFILE, ExtractFileName(reg.location));
            return;
        }
        // Without a question to the user a failure is only logged, and the action counts as done.
        if (!ok && reg.askUser) {
            m_waitingContinue = true;
            Report(WM_UPDATER_WARNING, WARNING_REGISTERFILE, 0, reg.location);
            return;
        }
    }
    Step(1);
}

int CInstallFiles::ExitInstance()
{
    Log(u"CInstallFiles::ExitInstance()");
    // A copy may still be running after a failure or a cancel. It is ended and joined first; the
    // base class then does the same for the backup.
    if (m_copy) {
        m_copy->Post(WM_UPDATER_CONTROL, CTRL_FINISH);
        m_copy->Join(std::chrono::hours(24));
    }
    return CInstallSubTask::ExitInstance();
}

// ---------------------------------------------------------------- INI

CInstallIni::CInstallIni(CUpdateFile& updateFile, const InstallSetup& setup, std::shared_ptr<CInstallTargets> targets,
                         bool rollback)
    : CInstallSubTask(1, updateFile, setup, std::move(targets), rollback)
{
    // Each item weighs 1, and refused or failed items are counted as well, so the sub-task reaches
    // its total in any case.
    m_progress.total = updateFile.GetIniCount();
}

void CInstallIni::OnMessage(const UpdaterReport& r)
{
    switch (r.message) {
    case WM_UPDATER_SUBTASKSTART:
        Log(u"CInstallIni::InitInstance()");
        m_item = -1;
        m_progress.done = 0;
        NextItem();
        break;
    case WM_UPDATER_NEXTITEM: NextItem(); break;
    case WM_UPDATER_BACKUPDONE:
        EndBackUp();
        // Unlike a file action, a failed INI item does not stop the sub-task: the error is
        // reported and the next item follows.
        if (r.wParam != 0) {
            // The old file is not saved: the item is left as it is.
            Report(WM_UPDATER_ERROR, UPDATE_ERROR_COPYFILE, 0, ExtractFileName(m_updateFile.GetIni(m_item)->location));
            ++m_progress.done;
            ReportProgress();
            Post(WM_UPDATER_NEXTITEM);
            break;
        }
        WriteItem();
        break;
    default: break;
    }
}

// Checks the location of the next item, then has the file saved or writes at once. Several items
// may name the same file; each goes through the backup on its own.
void CInstallIni::NextItem()
{
    ++m_item;
    if (m_item >= m_updateFile.GetIniCount()) {
        Report(WM_UPDATER_SUBTASKDONE, 1);
        return;
    }
    const CIniData* item = m_updateFile.GetIni(m_item);
    if (!m_targets->IsAllowed(item->location)) {
        Log(u"INSTALL: refused, outside the installation: " + item->location);
        Report(WM_UPDATER_ERROR, UPDATE_ERROR_WRITEFILE, 0, item->location);
        ++m_progress.done;
        ReportProgress();
        Post(WM_UPDATER_NEXTITEM);
        return;
    }
    if (m_rollback) {
        // The INI writer's lock file beside the file goes with it when it is new.
        const std::u16string lock = Utf8ToUtf16(PathOf(item->location) + ".lock");
        struct stat st{};
        // For "/a/x.ini" this is "/a/x.ini.lock". The lookup must come before WriteItem, which may
        // create the file: only one that is absent now is noted as new, so a rollback leaves an
        // older one in place.
        if (::lstat(Utf16ToUtf8(lock).c_str(), &st) != 0 && !CBackUp::RecordCreation(CRollbackList::Instance(), lock)) {
            Report(WM_UPDATER_ERROR, UPDATE_ERROR_COPYFILE, 0, ExtractFileName(item->location));
            ++m_progress.done;
            ReportProgress();
            Post(WM_UPDATER_NEXTITEM);
            return;
        }
        StartBackUp()->BackUpFile(item->location);
    }
    else
        WriteItem();
}

void CInstallIni::WriteItem()
{
    const CIniData* item = m_updateFile.GetIni(m_item);
    m_progress.itemText = CUpdaterLanguage::Instance().GetString(10051);
    m_progress.itemWeight = 1;
    m_progress.itemDone = 0;
    ReportProgress();
    UpdaterStopPoint("ini");
    const std::string path = PathOf(item->location);
    // If the path cannot be created, the write is not tried. Either failure is reported once, and
    // the item still counts as done.
    if (!CreateFilePath(item->location))
        Report(WM_UPDATER_ERROR, UPDATE_ERROR_WRITEFILE, 0, ExtractFileName(item->location));
    else if (!WritePrivateProfileStringW(item->group.c_str(), item->key.c_str(), item->value.c_str(), path.c_str())) {
        m_progress.itemText = ExtractFileName(item->location);
        Report(WM_UPDATER_ERROR, UPDATE_ERROR_WRITEFILE, 0, ExtractFileName(item->location));
    }
    ++m_progress.done;
    m_progress.itemDone = 1;
    ReportProgress();
    Post(WM_UPDATER_NEXTITEM);
}

// ---------------------------------------------------------------- registry

CInstallRegistry::CInstallRegistry(CUpdateFile& updateFile, const InstallSetup& setup,
                                   std::shared_ptr<CInstallTargets> targets, bool rollback)
    : CInstallSubTask(2, updateFile, setup, std::move(targets), rollback)
{
    m_progress.total = updateFile.GetRegistryCount();
}

int32_t CInstallRegistry::DwordOf(const std::u16string& text)
{
    return LeadingDecimal(text);
}

std::vector<unsigned char> CInstallRegistry::BinaryOf(const std::u16string& text)
{
    return HexPairsToBytes(text);
}

// Turns the item's text into the bytes of its registry type. An unknown type writes nothing and
// returns false.
bool CInstallRegistry::WriteValue(const std::u16string& type, const std::u16string& keyText, const std::u16string& value)
{
    if (type == u"string")
        return WriteRegistryValueText(keyText, REG_SZ, value);
    if (type == u"dword") {
        // The number is stored with its lowest byte first: "258" is 0x102 and becomes 02 01 00 00.
        // The cast makes the shifts well defined for a negative number, so -1 becomes FF FF FF FF.
        const uint32_t v = static_cast<uint32_t>(DwordOf(value));
        return WriteRegistryValueBytes(keyText, REG_DWORD,
                                       {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                        static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)});
    }
    if (type == u"binary")
        return WriteRegistryValueBytes(keyText, REG_BINARY, BinaryOf(value));
    return false;
}

void CInstallRegistry::OnMessage(const UpdaterReport& r)
{
    switch (r.message) {
    case WM_UPDATER_SUBTASKSTART:
        Log(u"CInstallRegistry::InitInstance()");
        m_item = -1;
        m_progress.done = 0;
        NextItem();
        break;
    case WM_UPDATER_NEXTITEM: NextItem(); break;
    case WM_UPDATER_BACKUPDONE:
        EndBackUp();
        // The old value could not be saved, so this one is not written; the error is reported and
        // the next value follows.
        if (r.wParam != 0) {
            Report(WM_UPDATER_ERROR, UPDATE_ERROR_COPYFILE, 0, m_updateFile.GetRegistry(m_item)->key);
            ++m_progress.done;
            ReportProgress();
            Post(WM_UPDATER_NEXTITEM);
            break;
        }
        WriteItem();
        break;
    default: break;
    }
}

void CInstallRegistry::NextItem()
{
    ++m_item;
    if (m_item >= m_updateFile.GetRegistryCount()) {
        Report(WM_UPDATER_SUBTASKDONE, 2);
        return;
    }
    // The write happens now or, with rollback, in the BACKUPDONE handler; m_item must stay
    // unchanged until then, as WriteItem reads it again.
    if (m_rollback)
        StartBackUp()->BackUpRegistryValue(m_updateFile.GetRegistry(m_item)->key);
    else
        WriteItem();
}

void CInstallRegistry::WriteItem()
{
    const CRegistryData* item = m_updateFile.GetRegistry(m_item);
    m_progress.itemText = CUpdaterLanguage::Instance().GetString(10050);
    m_progress.itemWeight = 1;
    m_progress.itemDone = 0;
    ReportProgress();
    // A value that cannot be written is only logged; no error goes to the owner.
    if (!WriteValue(item->type, item->key, item->value))
        Log(u"INSTALL: registry value not written: " + item->key);
    ++m_progress.done;
    m_progress.itemDone = 1;
    ReportProgress();
    Post(WM_UPDATER_NEXTITEM);
}

// ---------------------------------------------------------------- the install task

CInstall::CInstall(CUpdateFile& updateFile, InstallSetup setup)
    : m_updateFile(updateFile), m_setup(std::move(setup)), m_targets(std::make_shared<CInstallTargets>(m_setup.roots))
{
    // The update file is changed in place, so the sub-tasks created later work with the same paths
    // under which the digests are recorded here.
    ResolveUpdatePaths(updateFile);
    m_targets->TrustDownloads(updateFile);
}

// Sums the totals the sub-tasks worked out in their constructors. Before CTRL_START there are
// none, and the result is 0.
int CInstall::GetTotalWeight() const
{
    int total = 0;
    for (const auto& s : m_subTasks)
        if (s)
            total += s->GetTotal();
    return total;
}

void CInstall::OnControl(int command)
{
    if (command != CTRL_START) {
        CUpdaterTaskThread::OnControl(command);
        return;
    }
    // The preparation runs once, whereas CTRL_START may come again. The condition at the end keeps
    // a repeated one from starting a second close check while a question is open, a sub-task runs
    // or the task has ended.
    if (!m_started) {
        m_started = true;
        Log(u"CInstall::InitInstance()");
        m_itemText.clear();
        const bool rollback = m_updateFile.IsRollbackEnabled();
        m_subTasks[0] = std::make_shared<CInstallFiles>(m_updateFile, m_setup, m_targets, rollback);
        m_subTasks[1] = std::make_shared<CInstallIni>(m_updateFile, m_setup, m_targets, rollback);
        m_subTasks[2] = std::make_shared<CInstallRegistry>(m_updateFile, m_setup, m_targets, rollback);
        for (const auto& s : m_subTasks) {
            s->SetOwner(std::static_pointer_cast<IUpdaterOwner>(shared_from_this()));
            // The threads only wait at first; each begins its work on the WM_UPDATER_SUBTASKSTART
            // from StartSubTask.
            s->Start();
        }
        CRollbackList& list = CRollbackList::Instance();
        // Entries of an earlier run are dropped before the journal begins, and both happen before
        // any sub-task can add to the list.
        list.Clear();
        if (rollback && !m_setup.journalPath.empty() && !list.BeginJournal(m_setup.journalPath, m_setup.journalVersion)) {
            // Without its journal an interrupted installation could not be undone.
            Log(u"INSTALL: the rollback journal cannot be written");
            EndWithError(UPDATE_ERROR_WRITEFILE);
            return;
        }
    }
    if (m_running < 0 && !m_asking && !m_ended)
        CloseCheck();
}

// Starts the files, or asks first when the application runs. Mode 1 leaves out the check, and so
// does an empty location.
void CInstall::CloseCheck()
{
    const CFileFunctions& f = CFileFunctions::Instance();
    if (m_updateFile.GetCloseApplicationMode() != 1 && !m_setup.appLocation.empty()
        && f.IsApplicationRunning(m_setup.appLocation)) {
        m_asking = true;
        Report(WM_UPDATER_QUESTION, QUESTION_CLOSEAPPLICATION, 0, m_setup.appName);
        return;
    }
    StartSubTask(0);
}

void CInstall::OnCloseAnswer(long answer)
{
    // Cleared first, because CloseCheck or the question about forcing may set it again further
    // down.
    m_asking = false;
    if (answer != 0) {
        Log(u"CLOSE APPLICATION: the user declined");
        EndWithError(UPDATE_ERROR_CLOSEAPP);
        return;
    }
    if (m_updateFile.GetCloseApplicationMode() == 5) {
        // The user closes it: look again after a moment, ask again while it runs.
        std::this_thread::sleep_for(std::chrono::milliseconds(m_setup.userCloseRetryMs));
        CloseCheck();
        return;
    }
    const CFileFunctions& f = CFileFunctions::Instance();
    const std::u16string name = ExtractFileName(m_setup.appLocation);
    // A polite request first, then a look every 50 ms until closeWaitMs has passed. This holds the
    // task's thread, so messages wait meanwhile. The state is read once more after the loop, as
    // the application may have closed at the last moment.
    CloseApplicationToolhelp(name, false);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_setup.closeWaitMs);
    while (f.IsApplicationRunning(m_setup.appLocation) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!f.IsApplicationRunning(m_setup.appLocation)) {
        StartSubTask(0);
        return;
    }
    Log(u"CLOSE APPLICATION: " + name + u" did not close");
    // Ending by force needs a second, separate yes; the answer to the first question does not
    // cover it.
    m_asking = true;
    Report(WM_UPDATER_QUESTION, QUESTION_FORCECLOSEAPPLICATION, 0, m_setup.appName);
}

void CInstall::OnForceAnswer(long answer)
{
    m_asking = false;
    if (answer != 0) {
        Log(u"CLOSE APPLICATION: not ended by force");
        EndWithError(UPDATE_ERROR_CLOSEAPP);
        return;
    }
    const CFileFunctions& f = CFileFunctions::Instance();
    CloseApplicationToolhelp(ExtractFileName(m_setup.appLocation), true);
    // Even a forced end takes a moment to show, so up to 5 seconds are allowed. If the application
    // still runs then, no file is touched and the task ends with an error.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (f.IsApplicationRunning(m_setup.appLocation) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (f.IsApplicationRunning(m_setup.appLocation)) {
        EndWithError(UPDATE_ERROR_CLOSEAPP);
        return;
    }
    StartSubTask(0);
}

void CInstall::EndWithError(long code)
{
    // Keeps a later CTRL_START from beginning again. The thread is not ended here; the owner gets
    // the error and decides.
    m_ended = true;
    Report(WM_UPDATER_ERROR, code, 0, code == UPDATE_ERROR_CLOSEAPP ? m_setup.appName : m_itemText);
}

void CInstall::StartSubTask(int number)
{
    m_running = number;
    // Each sub-task counts from 0 again, so the value to compare with starts over too;
    // m_mergedDone keeps running across all three.
    m_lastSubDone = 0;
    m_subTasks[static_cast<size_t>(number)]->Post(WM_UPDATER_SUBTASKSTART);
}

// Merges the separate counts into one bar. With a total of 20, files that ended at 12 and a first
// INI item make 13, which is 65 percent. Each percentage is passed on only when it has changed, so
// many small steps do not flood the owner.
void CInstall::OnItemProgress(const UpdaterReport& r)
{
    const int total = GetTotalWeight();
    m_itemText = r.text.size() > 499 ? r.text.substr(0, 499) : r.text;
    const int subDone = static_cast<int>(r.wParam);
    if (subDone > m_lastSubDone) {
        m_mergedDone += subDone - m_lastSubDone;
        m_lastSubDone = subDone;
    }
    const int item = InstallProgress::ItemPercentOf(r.lParam);
    // A total of 0, as with an empty update, gives 0 instead of a division by zero; OnSubTaskDone
    // sends the closing 100.
    const int totalPercent = total <= 0 ? 0 : std::min(100, m_mergedDone * 100 / total);
    if (item != m_lastItemPercent) {
        m_lastItemPercent = item;
        Report(WM_UPDATER_FILEPROGRESS, item, 0, m_itemText);
    }
    if (totalPercent != m_lastTotalPercent) {
        m_lastTotalPercent = totalPercent;
        Report(WM_UPDATER_TOTALPROGRESS, totalPercent);
    }
}

void CInstall::OnSubTaskDone(int number)
{
    // Only the sub-task now running can move the sequence on, so a stray or repeated report does
    // not start one twice.
    if (number != m_running)
        return;
    if (number < 2) {
        StartSubTask(number + 1);
        return;
    }
    // 3 stands for none running any more: answers and CONTINUE messages are no longer passed down.
    m_running = 3;
    Report(WM_UPDATER_FILEPROGRESS, 100, 0, m_itemText);
    Report(WM_UPDATER_TOTALPROGRESS, 100);
    // Installed whole: nothing is left to undo at the next start.
    CRollbackList::Instance().EndJournal(true);
    // Sent after the journal is closed, so an owner that acts on it at once finds nothing left to
    // roll back. Errors of single INI items do not prevent this report.
    Report(WM_UPDATER_TASKCOMPLETE, TASK_INSTALL);
    Quit();
}

void CInstall::OnMessage(const UpdaterReport& r)
{
    switch (r.message) {
    case WM_UPDATER_ANSWER:
        // The two close questions are this task's own and count only while one is open. Other
        // answers belong to the running sub-task and are posted to its thread.
        if (r.wParam == QUESTION_CLOSEAPPLICATION && m_asking)
            OnCloseAnswer(r.lParam);
        else if (r.wParam == QUESTION_FORCECLOSEAPPLICATION && m_asking)
            OnForceAnswer(r.lParam);
        else if (m_running >= 0 && m_running < 3)
            m_subTasks[static_cast<size_t>(m_running)]->PostReport(r);
        break;
    case WM_UPDATER_CONTINUE:
        if (m_running >= 0 && m_running < 3)
            m_subTasks[static_cast<size_t>(m_running)]->PostReport(r);
        break;
    case WM_UPDATER_ITEMPROGRESS: OnItemProgress(r); break;
    case WM_UPDATER_SUBTASKDONE: OnSubTaskDone(static_cast<int>(r.wParam)); break;
    case WM_UPDATER_ERROR:
    // Errors are passed on without stopping or advancing anything here: a failed file sub-task
    // simply never reports its end, while the INI and registry ones go on by themselves. Without a
    // text of its own the report names the current item.
    case WM_UPDATER_WARNING: Report(r.message, r.wParam, 0, r.text.empty() ? m_itemText : r.text); break;
    case WM_UPDATER_QUESTION: Report(r.message, r.wParam, r.lParam, r.text); break;
    default: break;
    }
}

int CInstall::ExitInstance()
{
    Log(u"CInstall::ExitInstance()");
    // The sub-tasks are ended one by one and waited for before this task goes. The entries are
    // null when CTRL_START never came.
    for (const auto& s : m_subTasks)
        if (s) {
            s->Post(WM_UPDATER_CONTROL, CTRL_FINISH);
            s->Join(std::chrono::hours(24));
        }
    return 0;
}
