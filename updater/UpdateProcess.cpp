#include "UpdateProcess.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "DownloadTask.h"
#include "FileFunctions.h"
#include "HttpFileObject.h"
#include "Internet.h"
#include "ModeHidden.h"
#include "SectionsFile.h"
#include "UpdateErrors.h"
#include "UpdateFile.h"
#include "UpdateTrust.h"
#include "UpdaterLog.h"
#include "UpdaterPaths.h"
#include "UpdaterSettings.h"
#include "base/CString.h"
#include "base/privateprofile.h"
#include "base/process.h"
#include "base/widetext.h"

namespace {

std::u16string Num(long long v)
{
    return WideFromAscii(std::to_string(v));
}

std::string Narrow(const std::u16string& s)
{
    return Utf16ToUtf8(s);
}

bool Exists(const std::u16string& path)
{
    struct stat st{};
    return !path.empty() && ::stat(Narrow(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool StartsWith(const std::u16string& s, const char16_t* prefix)
{
    return s.compare(0, std::char_traits<char16_t>::length(prefix), prefix) == 0;
}

// Replaces the file by the bytes: a new file beside it, synced, renamed over it.
bool WriteWhole(const std::string& path, const std::string& bytes)
{
    const std::string tmp = path + ".new";
    ::unlink(tmp.c_str());
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

// A value of a Desktop Entry's string form: backslash, line ends and tabs escaped.
std::string DesktopString(const std::string& v)
{
    std::string out;
    for (char c : v) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: out += c;
        }
    }
    return out;
}

// One argument of an Exec line, quoted; the caller escapes the line as a string after.
std::string ExecArgument(const std::string& arg)
{
    std::string out = "\"";
    for (char c : arg) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            out += '\\';
        if (c == '%')
            out += '%';
        out += c;
    }
    return out + "\"";
}

std::string ExecLine(const std::vector<std::string>& argv)
{
    std::string line;
    for (const std::string& a : argv)
        line += (line.empty() ? "" : " ") + ExecArgument(a);
    return DesktopString(line);
}

std::vector<std::string> SplitParameters(const std::u16string& parameters)
{
    std::vector<std::string> out;
    if (parameters.empty())
        return out;
    // The first word of a Windows command line is the program; a placeholder takes its place.
    const std::vector<CString> parts = SplitCommandLine(("x " + Utf16ToCp1252(parameters)).c_str());
    for (size_t i = 1; i < parts.size(); ++i)
        out.push_back(Cp1252ToUtf8(parts[i].GetString()));
    return out;
}

std::string FolderOf(const std::string& path)
{
    const size_t at = path.find_last_of('/');
    return at == std::string::npos ? std::string() : path.substr(0, at);
}

bool StartProgram(const std::string& program, const std::vector<std::string>& args)
{
    std::vector<CString> argv{CString(Utf8ToCp1252(program))};
    for (const std::string& a : args)
        argv.emplace_back(Utf8ToCp1252(a));
    const std::string folder = FolderOf(program);
    HPROCESS p = StartProcess(argv, folder.empty() ? nullptr : Utf8ToCp1252(folder).c_str());
    if (!p)
        return false;
    CloseProcessHandle(p);
    return true;
}

}  // namespace

// ---- the loop ----

void CUpdaterLoop::Post(std::function<void()> call)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_quit)
        return;
    m_calls.push_back(std::move(call));
    m_cv.notify_all();
}

void CUpdaterLoop::Run()
{
    for (;;) {
        std::function<void()> call;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_cv.wait(lock, [this] { return m_quit || !m_calls.empty(); });
            if (m_quit)
                break;
            call = std::move(m_calls.front());
            m_calls.pop_front();
        }
        call();
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calls.clear();
}

void CUpdaterLoop::Quit()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_quit = true;
    m_cv.notify_all();
}

// ---- the controller ----

std::map<std::u16string, CUpdateProcess::ModeFactory>& CUpdateProcess::Modes()
{
    static std::map<std::u16string, ModeFactory> modes;
    return modes;
}

void CUpdateProcess::RegisterMode(const std::u16string& name, ModeFactory factory)
{
    Modes()[name] = std::move(factory);
}

CUpdateProcess::CUpdateProcess(TaskFactory tasks, std::shared_ptr<CUpdaterLoop> loop)
    : m_tasks(std::move(tasks)), m_loop(loop ? std::move(loop) : std::make_shared<CUpdaterLoop>())
{
}

CUpdateProcess::~CUpdateProcess() = default;

int CUpdateProcess::NextTaskNumber(int task)
{
    switch (task) {
    case 3: return 5;
    default: return task + 1;   // 8 is no task; one more step reaches 9
    }
}

void CUpdateProcess::Log(const std::u16string& text)
{
    CUpdaterLog::Instance().Write(text);
}

int CUpdateProcess::Run()
{
    m_threadId = std::this_thread::get_id();
    InitInstance();
    m_loop->Run();
    ExitInstance();
    return 0;
}

void CUpdateProcess::PostReport(const UpdaterReport& report)
{
    std::weak_ptr<CUpdateProcess> self = weak_from_this();
    m_loop->Post([self, report] {
        if (auto p = self.lock())
            p->Handle(report);
    });
}

void CUpdateProcess::Post(unsigned message, long wParam, long lParam, const std::u16string& text)
{
    PostReport(UpdaterReport{message, wParam, lParam, text, {}});
}

void CUpdateProcess::PostToMode(const IUpdaterMode* mode, const UpdaterReport& report)
{
    std::weak_ptr<CUpdateProcess> self = weak_from_this();
    m_loop->Post([self, mode, report] {
        auto p = self.lock();
        // A mode that has been replaced in the meantime receives nothing.
        if (p && !p->m_ended && p->m_mode.get() == mode)
            p->m_mode->Send(report);
    });
}

void CUpdateProcess::InitInstance()
{
    m_task = TASK_INIT;
    m_mode.reset();
    m_running.reset();
    m_finish = m_installed = m_cancelled = m_ended = m_paused = false;
    m_changeAllowed = true;
    const CUpdaterSettings& s = CUpdaterSettings::Instance();
    const std::string sections = CSectionsFile::FileName(s.GetAppName());
    if (!sections.empty())
        CSectionsFile::Instance().Read(Narrow(CUpdaterPaths::Instance().GetUpdaterFolder()) + sections);
    CInternet& net = CInternet::Instance();
    net.SetHttpCredentials(s.GetHttpUserName(), s.GetHttpPassword());
    net.SetTimeout(s.GetTimeout() > 0 ? s.GetTimeout() : 2000);
    std::weak_ptr<CUpdateProcess> self = weak_from_this();
    SetProxyCredentialsPrompt([self] {
        if (auto p = self.lock())
            p->AskProxyCredentials();
    });
    Post(WM_UPDATER_TASKCOMPLETE, TASK_INIT);
}

struct CUpdateProcess::Prompt {
    std::mutex lock;
    std::condition_variable cv;
    bool done = false;
    void Finish()
    {
        {
            std::lock_guard<std::mutex> l(lock);
            done = true;
        }
        cv.notify_all();
    }
    bool IsDone()
    {
        std::lock_guard<std::mutex> l(lock);
        return done;
    }
};

void CUpdateProcess::AskProxyCredentials()
{
    if (std::this_thread::get_id() == m_threadId) {
        if (m_mode && !m_ended)
            m_mode->AskProxyCredentials();
        return;
    }
    auto prompt = std::make_shared<Prompt>();
    {
        std::lock_guard<std::mutex> l(m_promptLock);
        m_prompt = prompt;
    }
    // The wait ends when the call has run, and also when the loop drops it unrun.
    std::shared_ptr<Prompt> ender(prompt.get(), [prompt](Prompt*) { prompt->Finish(); });
    std::weak_ptr<CUpdateProcess> self = weak_from_this();
    m_loop->Post([self, ender] {
        auto p = self.lock();
        const CUpdaterSettings& s = CUpdaterSettings::Instance();
        // Another transfer's question may have brought them already.
        const bool lacking = s.GetProxyUserName().empty() || s.GetProxyPassword().empty();
        if (p && !p->m_ended && p->m_mode && lacking && !ender->IsDone())
            p->m_mode->AskProxyCredentials();
    });
    ender.reset();
    std::unique_lock<std::mutex> l(prompt->lock);
    prompt->cv.wait(l, [&] { return prompt->done; });
}

void CUpdateProcess::AbandonProxyPrompt()
{
    std::shared_ptr<Prompt> prompt;
    {
        std::lock_guard<std::mutex> l(m_promptLock);
        prompt.swap(m_prompt);
    }
    if (prompt)
        prompt->Finish();
}

void CUpdateProcess::EndThread()
{
    m_ended = true;
    m_loop->Quit();
}

void CUpdateProcess::SendToMode(const UpdaterReport& report, bool store)
{
    if (!m_mode)
        return;
    if (store)
        m_last = report;
    m_mode->Send(report);
}

void CUpdateProcess::Handle(const UpdaterReport& r)
{
    if (m_ended)
        return;
    if (m_paused && !(r.message == WM_UPDATER_CONTROL && r.wParam == CTRL_RESUME)) {
        m_held.push_back(r);
        return;
    }
    switch (r.message) {
    case WM_UPDATER_CONTROL:
        OnThreadMessage(r.wParam, r.lParam);
        break;
    case WM_UPDATER_TASKCOMPLETE:
        OnTaskComplete(static_cast<int>(r.wParam));
        break;
    case WM_UPDATER_ERROR:
        Log(UpdateErrorLogText(r.wParam, r.text));
        if (r.wParam == UPDATE_ERROR_NONEWVERSION)
            HandleEventActions(CEventList::ONNONEWVERSION);
        SendToMode(r);
        break;
    case WM_UPDATER_FILEPROGRESS:
    case WM_UPDATER_TOTALPROGRESS:
        SendToMode(r);
        break;
    case WM_UPDATER_REFRESHTIP:
        SendToMode(r, false);
        break;
    case WM_UPDATER_WARNING:
        if (r.wParam == 0)
            Log(u"WARNING: file " + r.text + u" not registered");
        SendToMode(r);
        break;
    case WM_UPDATER_QUESTION:
        Log(u"QUESTION_ID: " + Num(r.wParam));
        SendToMode(r);
        break;
    case WM_UPDATER_ANSWER:
        Log(u"QUESTIONANSWER_ID: question: " + Num(r.wParam) + u" -> answer: " + Num(r.lParam));
        if (m_running)
            m_running->PostReport(r);
        break;
    case WM_UPDATER_CONTINUE:
        if (m_running)
            m_running->PostReport(r);
        break;
    case WM_UPDATER_ABOUT:
        if (m_running)
            m_running->Post(WM_UPDATER_CONTROL, CTRL_PAUSE);
        Log(u"ABOUT: user wants to see about dialog");
        if (m_services.showAbout)
            m_services.showAbout();
        Log(u"ABOUT: user closed about dialog");
        if (m_running)
            m_running->Post(WM_UPDATER_CONTROL, CTRL_RESUME);
        break;
    case WM_UPDATER_SETMODE: {
        ChangeUserInterface(r.text);
        const UpdaterReport last = m_last;
        if (last.message != 0)
            SendToMode(last, false);
        break;
    }
    default:   // not a message of the controller
        break;
    }
}

void CUpdateProcess::OnThreadMessage(long command, long lParam)
{
    Log(u"CUpdateProcess::OnThreadMessage -> wParam = " + Num(command) + u"; lParam = " + Num(lParam));
    switch (command) {
    case CTRL_PAUSE:
        Log(u"CUpdateProcess::OnThreadMessage -> pause update process");
        m_paused = true;
        break;
    case CTRL_RESUME: {
        Log(u"CUpdateProcess::OnThreadMessage -> resume update process");
        m_paused = false;
        std::deque<UpdaterReport> held;
        held.swap(m_held);
        for (const UpdaterReport& h : held)
            Handle(h);
        break;
    }
    case CTRL_NEXTTASK:
        Log(u"CUpdateProcess::OnThreadMessage -> start next task");
        StartTask(-1);
        break;
    case CTRL_SKIPNEXTTASK:
        Log(u"CUpdateProcess::OnThreadMessage -> skip next task");
        m_task = NextTaskNumber(m_task);
        break;
    case CTRL_FINISH:
        Log(u"CUpdateProcess::OnThreadMessage -> finish update process");
        m_finish = true;
        EndThread();
        break;
    case CTRL_CANCEL:
        Log(u"CUpdateProcess::OnThreadMessage -> cancel update process");
        m_cancelled = true;
        if (m_running) {
            m_running->Post(WM_UPDATER_CONTROL, CTRL_CANCEL);
            while (!m_running->Join(std::chrono::seconds(1))) {
            }
            m_running.reset();
        }
        if (m_task < TASK_INSTALL)
            EndThread();
        else
            StartTask(TASK_ROLLBACK);
        break;
    case CTRL_STARTTASK:
        Log(u"CUpdateProcess::OnThreadMessage -> start specific task");
        if (m_task < lParam)
            StartTask(static_cast<int>(lParam));
        break;
    default:
        break;
    }
}

void CUpdateProcess::EndRunningTask()
{
    // A task that reported an error waits for its end command; it gets it before the next
    // task starts, so the two never run together.
    if (!m_running)
        return;
    AbandonProxyPrompt();
    m_running->Post(WM_UPDATER_CONTROL, CTRL_FINISH);
    for (int i = 0; i < 59 && !m_running->Join(std::chrono::milliseconds(1000)); ++i)
        Log(u"CUpdateProcess::OnTaskComplete - Waiting...");
    m_running.reset();
}

bool CUpdateProcess::StartTaskThread(int task)
{
    EndRunningTask();
    std::shared_ptr<CUpdaterTaskThread> t = m_tasks ? m_tasks(task) : nullptr;
    if (!t) {
        EndThread();
        return false;
    }
    t->SetOwner(std::static_pointer_cast<IUpdaterOwner>(shared_from_this()));
    t->Start();
    t->Post(WM_UPDATER_CONTROL, CTRL_START);
    m_running = std::move(t);
    return true;
}

void CUpdateProcess::StartTask(int task)
{
    if (m_cancelled && task != TASK_ROLLBACK)
        return;
    m_task = task == -1 ? NextTaskNumber(m_task) : task;
    CUpdateFile& file = CUpdateFile::Instance();
    switch (m_task) {
    case TASK_CHECKVERSION:
        Log(u"starting task: TASK_CHECKVERSION");
        SendToMode({WM_UPDATER_TASKSTARTED, TASK_CHECKVERSION, 0, {}, {}});
        StartTaskThread(TASK_CHECKVERSION);
        break;
    case TASK_HTMLMESSAGE:
        Log(u"starting task: TASK_HTMLMESSAGE");
        if (!file.GetHtmlMessageUrl().empty()) {
            HandleEventActions(CEventList::BEFOREHTMLMESSAGE);
            SendToMode({WM_UPDATER_TASKSTARTED, TASK_HTMLMESSAGE, 0, {}, {}});
        } else {
            Post(WM_UPDATER_TASKCOMPLETE, TASK_HTMLMESSAGE);
        }
        break;
    case TASK_LICENSE:
        Log(u"starting task: TASK_LICENSE");
        if (!file.GetLicenseText().empty()) {
            HandleEventActions(CEventList::BEFORELICENSE);
            SendToMode({WM_UPDATER_TASKSTARTED, TASK_LICENSE, 0, {}, {}});
        } else {
            Post(WM_UPDATER_TASKCOMPLETE, TASK_LICENSE);
        }
        break;
    case TASK_SELECTUPDATE:
        Log(u"starting task: TASK_SELECTUPDATE");
        // A face with a section page lets the user choose and completes the task; the others
        // complete it at once (the sections as they stand).
        if (m_mode && m_mode->ChoosesSections())
            SendToMode({WM_UPDATER_TASKSTARTED, TASK_SELECTUPDATE, 0, {}, {}});
        else
            Post(WM_UPDATER_TASKCOMPLETE, TASK_SELECTUPDATE);
        break;
    case TASK_DOWNLOAD:
        Log(u"starting task: TASK_DOWNLOAD");
        HandleEventActions(CEventList::BEFOREDOWNLOAD);
        SendToMode({WM_UPDATER_TASKSTARTED, TASK_DOWNLOAD, 0, {}, {}});
        StartTaskThread(TASK_DOWNLOAD);
        break;
    case TASK_INSTALL:
        Log(u"starting task: TASK_INSTALL");
        HandleEventActions(CEventList::BEFOREINSTALL);
        SendToMode({WM_UPDATER_TASKSTARTED, TASK_INSTALL, 0, {}, {}});
        StartTaskThread(TASK_INSTALL);
        break;
    case TASK_ROLLBACK:
        Log(u"starting task: TASK_ROLLBACK");
        m_installed = false;
        HandleEventActions(CEventList::BEFOREROLLBACK);
        SendToMode({WM_UPDATER_TASKSTARTED, TASK_ROLLBACK, 0, {}, {}});
        if (!file.IsRollbackEnabled() || m_finish) {
            EndRunningTask();
            Post(WM_UPDATER_TOTALPROGRESS, 100);
            Post(WM_UPDATER_TASKCOMPLETE, TASK_ROLLBACK);
        } else {
            StartTaskThread(TASK_ROLLBACK);
        }
        break;
    default:
        break;
    }
}

void CUpdateProcess::OnTaskComplete(int task)
{
    if (m_cancelled && task != TASK_ROLLBACK)
        return;
    if (task != TASK_SELECTUPDATE && m_running) {
        for (int i = 0; i < 59; ++i) {
            Log(u"CUpdateProcess::OnTaskComplete - Waiting...");
            if (m_running->Join(std::chrono::milliseconds(1000)))
                break;
        }
        m_running.reset();
    }
    const UpdaterReport done{WM_UPDATER_TASKCOMPLETE, task, 0, {}, {}};
    switch (task) {
    case TASK_INIT:
        Log(u"task ready: TASK_INIT");
        ChangeUserInterface(CUpdaterSettings::Instance().GetMode());
        SendToMode(done);
        break;
    case TASK_CHECKVERSION:
        Log(u"task ready: TASK_CHECKVERSION");
        HandleEventActions(CEventList::ONNEWVERSION);
        SendToMode(done);
        break;
    case TASK_HTMLMESSAGE:
        Log(u"task ready: TASK_HTMLMESSAGE");
        HandleEventActions(CEventList::AFTERHTMLMESSAGE);
        StartTask(-1);
        SendToMode(done);
        break;
    case TASK_LICENSE:
        Log(u"task ready: TASK_LICENSE");
        HandleEventActions(CEventList::AFTERLICENSE);
        StartTask(-1);
        SendToMode(done);
        break;
    case TASK_SELECTUPDATE:
        ApplySelectedSections();
        if (m_running) {
            while (!m_running->Join(std::chrono::seconds(1))) {
            }
            m_running.reset();
        }
        Log(u"task ready: TASK_SELECTUPDATE");
        HandleEventActions(CEventList::AFTERSELECTUPDATE);
        StartTask(-1);
        SendToMode(done);
        break;
    case TASK_DOWNLOAD:
        Log(u"task ready: TASK_DOWNLOAD");
        HandleEventActions(CEventList::AFTERDOWNLOAD);
        SendToMode(done);
        break;
    case TASK_INSTALL:
        Log(u"task ready: TASK_INSTALL");
        m_installed = true;
        HandleEventActions(CEventList::AFTERINSTALL);
        SendToMode(done);
        break;
    case TASK_ROLLBACK:
        Log(u"task ready: TASK_ROLLBACK");
        m_installed = false;
        HandleEventActions(CEventList::AFTERROLLBACK);
        SendToMode(done);
        break;
    default:
        SendToMode(done);
        break;
    }
}

void CUpdateProcess::ApplySelectedSections()
{
    CUpdateFile& file = CUpdateFile::Instance();
    if (file.IsCheckSeparately())
        return;
    Log(u"CHECKING FOR SELECTED SECTIONS BY USER");
    std::vector<std::u16string> names;
    for (int i = 0; i < file.GetSectionCount() && names.size() < 1024; ++i) {
        const CSectionData* s = file.GetSection(i);
        if (s->IsSelected()) {
            names.push_back(s->name);
            Log(u"  * " + s->name);
        }
    }
    for (int i = 0; i < file.GetFileCount(); ++i) {
        CFileData* f = file.GetFile(i);
        bool marked = f->section.empty();
        for (const std::u16string& n : names)
            marked = marked || f->section == n;
        f->SetPending(marked);
    }
    Log(u"NEW VERSIONS FOR SELECTED SECTIONS");
    for (const std::u16string& n : names)
        for (int i = 0; i < file.GetSectionCount(); ++i) {
            const CSectionData* s = file.GetSection(i);
            if (s->name == n) {
                CSectionsFile::Instance().SetSectionVersion(n, s->version);
                Log(u"  * " + n + u" -> " + s->version);
            }
        }
}

void CUpdateProcess::HandleEventActions(int event)
{
    if (event < 0 || event >= CEventList::kEventCount)
        return;
    // A copy: an action can change the mode, whose handlers never touch the lists, but the
    // list must not move under the loop.
    const CEventData& list = CEventList::Instance().GetEvent(event);
    for (int i = 0; i < list.GetActionCount(); ++i)
        RunEventAction(list, i);
}

bool CUpdateProcess::IsProgramVouchedFor(const std::u16string& location)
{
    if (location == CUpdaterSettings::Instance().GetAppLocation())
        return true;
    const CUpdateFile& file = CUpdateFile::Instance();
    for (int i = 0; i < file.GetFileCount(); ++i) {
        const CFileData* f = file.GetFile(i);
        for (int k = 0; k < f->GetActionCount(); ++k)
            if (auto* d = dynamic_cast<const CFileActionDownload*>(f->GetAction(k)))
                if (!d->sha256.empty() && CheckFileDigest(Narrow(location), d->sha256))
                    return true;
    }
    return false;
}

void CUpdateProcess::RunEventAction(const CEventData& event, int index)
{
    const CEventAction a = event.GetAction(index);
    const CUpdaterSettings& s = CUpdaterSettings::Instance();
    if (a.type == u"close") {
        Log(u"handle eventaction CLOSE");
        ChangeUserInterface(u"hidden");
        m_changeAllowed = false;
        Post(WM_UPDATER_CONTROL, (m_installed || m_finish) ? CTRL_FINISH : CTRL_CANCEL);
    } else if (a.type == u"run") {
        const bool web = StartsWith(a.location, u"http") || StartsWith(a.location, u"www");
        if (!web && !Exists(a.location))
            return;
        Log(u"handle eventaction RUN (" + a.location + u")");
        if (web) {
            const std::u16string url = StartsWith(a.location, u"www") ? u"https://" + a.location : a.location;
            if (m_services.openUrl)
                m_services.openUrl(url);
            else
                StartProgram("xdg-open", {Narrow(url)});
            return;
        }
        // A program is started only when the signed description vouches for its bytes, or
        // when it is the installed application itself.
        if (!IsProgramVouchedFor(a.location)) {
            Log(u"program " + a.location + u" not started: its digest is not in the update description");
            return;
        }
        if (!StartProgram(Narrow(a.location), SplitParameters(a.parameters)))
            Log(UpdateErrorLogText(UPDATE_ERROR_RUNFILE, a.location));
    } else if (a.type == u"setmode") {
        Log(u"handle eventaction SETMODE");
        ChangeUserInterface(a.mode);
    } else if (a.type == u"skipnexttask") {
        Log(u"handle eventaction SKIPNEXTTASK");
        Post(WM_UPDATER_CONTROL, CTRL_SKIPNEXTTASK);
    } else if (a.type == u"startnexttask") {
        Log(u"handle eventaction STARTNEXTTASK");
        Post(WM_UPDATER_CONTROL, CTRL_NEXTTASK);
    } else if (a.type == u"closeapplication") {
        Log(u"handle eventaction CLOSEAPPLICATION");
        if (!m_services.isApplicationRunning || !m_services.isApplicationRunning(a.fileName))
            return;
        if (a.askUser && m_mode && !m_mode->ConfirmCloseApplication(a.title, s.GetAppName())) {
            Post(WM_UPDATER_ERROR, UPDATE_ERROR_CLOSEAPP, 0, a.title);
            return;
        }
        if (!m_services.closeApplication || !m_services.closeApplication(a.fileName))
            Post(WM_UPDATER_ERROR, UPDATE_ERROR_CLOSEAPP, 0, a.title);
    } else if (a.type == u"shownotifier") {
        if (m_modeName != u"silent")
            return;
        Log(u"handle eventaction SHOWNOTIFIER");
        SendToMode({WM_UPDATER_SHOWNOTIFIER, 0, 0, a.title, a.description});
    }
}

void CUpdateProcess::DestroyMode()
{
    if (m_mode) {
        m_mode->Destroy();
        m_mode.reset();
    }
}

void CUpdateProcess::ChangeUserInterface(const std::u16string& mode)
{
    if (!m_changeAllowed) {
        Log(u"CHANGING OF USER INTERFACE NOT ALLOWED");
        return;
    }
    Log(u"START CHANGING USER INTERFACE");
    Log(u"  destroy existing user interface");
    std::u16string name = mode;
    bool created = false;
    const bool silent = mode == u"silent" || mode == u"verysilent";
    if (mode == u"full" || silent) {
        auto it = Modes().find(mode);
        if (it != Modes().end() && it->second) {
            DestroyMode();
            Log(silent ? u"  create new user interface: SILENT MODE" : u"  create new user interface: FULL MODE");
            m_mode = it->second(*this, m_task, mode);
            created = m_mode != nullptr;
        } else {
            // This program carries no window of that mode: the run goes on without windows.
            Log(u"  " + mode + u" mode not available in this program");
            name = u"hidden";
        }
    }
    if (name == u"hidden") {
        DestroyMode();
        Log(u"  create new user interface: HIDDEN MODE");
        m_mode = std::make_unique<CModeHidden>(*this, m_task, m_hiddenWait, m_hiddenDownloadWait);
        created = true;
    }
    if (created) {
        m_modeName = name;
        m_mode->Create();
    }
    Log(u"END CHANGING USER INTERFACE");
}

void CUpdateProcess::ExitInstance()
{
    SetProxyCredentialsPrompt(nullptr);
    AbandonProxyPrompt();
    DestroyMode();
    if (m_running) {
        m_running->Post(WM_UPDATER_CONTROL, CTRL_FINISH);
        m_running->Join(std::chrono::seconds(5));
        m_running.reset();
    }
    if (m_finish && m_task != TASK_ROLLBACK)
        HandleEventActions(CEventList::ONCLOSE);
    if (m_installed)
        CompleteInstallation();
    CEventList::Instance().Clear();
    CUpdateFile::Instance().Clear();
    CInternet::Instance().Shutdown();
    if (m_services.clearRollbackList)
        m_services.clearRollbackList();
}

void CUpdateProcess::CompleteInstallation()
{
    CUpdateFile& file = CUpdateFile::Instance();
    const CUpdaterSettings& s = CUpdaterSettings::Instance();
    int failures = 0;
    auto failed = [&](const std::u16string& what) {
        ++failures;
        Log(UpdateErrorLogText(UPDATE_ERROR_WRITEFILE, what));
    };
    if (file.IsCreateShortcuts())
        for (int i = 0; i < file.GetShortcutCount(); ++i) {
            const CShortcutData* sc = file.GetShortcut(i);
            Log(u"create shortcut " + sc->linkFile);
            if (!CreateShortcut(*sc))
                failed(sc->linkFile);
        }
    const std::u16string version = file.GetVersion();
    if (!Exists(s.GetAppVersion()) && CFileFunctions::CompareVersions(version, s.GetAppVersion()) == 1) {
        if (WritePrivateProfileStringW(u"APPLICATION", u"version", version.c_str(), s.GetSettingsFile().c_str()))
            Log(u"new version (" + version + u") is updated in settings file");
        else
            failed(Utf8ToUtf16(s.GetSettingsFile()));
    }
    const std::string sectionsName = CSectionsFile::FileName(s.GetAppName());
    const std::string sections = Narrow(CUpdaterPaths::Instance().GetUpdaterFolder()) + sectionsName;
    if (!sectionsName.empty() && CSectionsFile::Instance().GetCount() > 0) {
        if (CSectionsFile::Instance().Write(sections))
            Log(u"written section file to " + Utf8ToUtf16(sections));
        else
            failed(Utf8ToUtf16(sections));
    }
    if (file.IsRollbackEnabled()) {
        Log(u"rollback is enabled, save restore information to ");
        Log(u"restoreinfo.xml");
        if (m_services.writeRestoreInfo && !m_services.writeRestoreInfo())
            failed(u"restoreinfo.xml");
    }
    if (m_services.endInstallation)
        m_services.endInstallation();
    // The downloads and their resume markers (the backups stay for a later restore).
    CTemporaryFiles& temporary = CTemporaryFiles::Instance();
    for (int i = 0; i < temporary.GetCount(); ++i)
        ::unlink((Narrow(temporary.GetAt(i)) + ".rsm").c_str());
    temporary.DeleteAll();
    Log(u"temporary update files deleted");
    Restart();
    if (failures > 0)
        Log(u"ERROR: " + Num(failures) + u" step(s) of the completion failed");
}

void CUpdateProcess::Restart()
{
    const CUpdaterSettings& s = CUpdaterSettings::Instance();
    const std::u16string app = s.GetAppLocation();
    auto restartSystem = [&] {
        if (m_services.tellRestartSystem && (s.GetMode() == u"full" || s.GetMode() == u"silent"))
            m_services.tellRestartSystem(s.GetAppName());
        else
            Log(u"restart the computer to complete the update of " + s.GetAppName());
    };
    switch (CUpdateFile::Instance().GetCloseApplicationMode()) {
    case 2:
        Log(u"restart application (" + app + u")");
        if (Exists(app) && m_services.closedApplication && m_services.closedApplication() &&
            !(m_services.isApplicationRunning && m_services.isApplicationRunning(app)))
            if (!StartProgram(Narrow(app), {}))
                Log(UpdateErrorLogText(UPDATE_ERROR_RUNFILE, app));
        break;
    case 3:
        Log(u"restart system");
        restartSystem();
        break;
    case 4: {
        Log(u"restart system and run application (" + app + u") at next startup");
        // A one-shot autostart entry: it removes itself, then starts the application.
        const std::u16string folder = CUpdaterPaths::Instance().GetAppDataFolder() + u"autostart/";
        CFileFunctions::Instance().CreateFolderTree(folder);
        const std::string entry = Narrow(folder) + "mivo-updater-restart-" + Narrow(s.GetAppName()) + ".desktop";
        const std::string text = "[Desktop Entry]\nType=Application\nName=" + DesktopString(Narrow(s.GetAppName())) +
                                 "\nExec=" + ExecLine({"/bin/sh", "-c", "rm -f \"$0\"; exec \"$1\"", entry, Narrow(app)}) +
                                 "\nNoDisplay=true\nX-GNOME-Autostart-enabled=true\n";
        if (!WriteWhole(entry, text))
            Log(UpdateErrorLogText(UPDATE_ERROR_WRITEFILE, Utf8ToUtf16(entry)));
        restartSystem();
        break;
    }
    default:
        break;
    }
}

bool CUpdateProcess::CreateShortcut(const CShortcutData& sc)
{
    std::string link = Narrow(sc.linkFile);
    if (link.empty() || link[0] != '/' || sc.targetFile.empty())
        return false;
    const size_t slash = link.find_last_of('/');
    std::string base = link.substr(slash + 1);
    const size_t dot = base.find_last_of('.');
    if (dot != std::string::npos) {
        std::string ext = base.substr(dot);
        for (char& c : ext)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (ext == ".lnk" || ext == ".desktop") {
            link.resize(link.size() - ext.size());
            base.resize(base.size() - ext.size());
        }
    }
    link += ".desktop";
    if (base.empty())
        return false;
    std::vector<std::string> argv{Narrow(sc.targetFile)};
    for (const std::string& p : SplitParameters(sc.parameters))
        argv.push_back(p);
    std::string text = "[Desktop Entry]\nType=Application\nName=" + DesktopString(base) + "\nExec=" + ExecLine(argv) + "\n";
    if (!sc.workingDirectory.empty())
        text += "Path=" + DesktopString(Narrow(sc.workingDirectory)) + "\n";
    if (!sc.iconFile.empty() && sc.iconIndex >= 0)
        text += "Icon=" + DesktopString(Narrow(sc.iconFile)) + "\n";
    if (!sc.description.empty())
        text += "Comment=" + DesktopString(Narrow(sc.description)) + "\n";
    CFileFunctions::Instance().CreateFolderTree(Utf8ToUtf16(link.substr(0, slash + 1)));
    return WriteWhole(link, text);
}

std::u16string FormatElapsedTime(long long ms)
{
    if (ms < 0)
        ms = 0;
    const long long h = ms / 3600000;
    ms %= 3600000;
    const long long m = ms / 60000;
    ms %= 60000;
    const long long sec = ms / 1000;
    ms %= 1000;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld:%03lld", h, m, sec, ms);
    return WideFromAscii(buf);
}
