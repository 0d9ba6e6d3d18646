#include "RunningApps.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <thread>
#include <vector>

#include "FileFunctions.h"
#include "UpdaterLog.h"
#include "UpdaterPaths.h"
#include "base/widetext.h"

namespace {

bool g_bound = true;

std::u16string Lower(std::u16string s)
{
    for (char16_t& c : s)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    return s;
}

struct ProcessEntry {
    pid_t pid;
    std::u16string name;  // lower case
};

// The processes of the machine whose program can be read: those of the user at least.
std::vector<ProcessEntry> ListProcesses()
{
    std::vector<ProcessEntry> out;
    if (!g_bound)
        return out;
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return out;
    const pid_t self = ::getpid();
    while (struct dirent* e = ::readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(e->d_name, &end, 10);
        if (!end || *end != 0 || pid <= 0 || pid == self)
            continue;
        const std::u16string name = GetProcessName(static_cast<pid_t>(pid));
        if (name != u"<unknown>")
            out.push_back({static_cast<pid_t>(pid), name});
    }
    ::closedir(proc);
    return out;
}

bool OfTheUser(pid_t pid)
{
    struct stat st{};
    const std::string path = "/proc/" + std::to_string(pid);
    return ::stat(path.c_str(), &st) == 0 && st.st_uid == ::getuid();
}

void Close(const std::u16string& programFileName, bool force, bool substring)
{
    const std::u16string name = Lower(programFileName);
    bool found = false;
    for (const ProcessEntry& p : ListProcesses()) {
        const bool match = substring ? p.name.find(name) != std::u16string::npos : p.name == name;
        if (!match)
            continue;
        if (!found) {
            CUpdaterRunState::Instance().SetApplicationClosed(true);
            found = true;
        }
        if (!OfTheUser(p.pid))
            continue;
        if (force)
            ::kill(p.pid, SIGKILL);
        else
            CloseProcessWindows(p.pid);
    }
}

}  // namespace

int GetWindowsVersionName(std::u16string& name, int& platformId)
{
    name = u"<unknown>";
    platformId = 2;
    return -1;
}

bool LoadProcessFunctions()
{
    g_bound = ::access("/proc/self/exe", F_OK) == 0;
    return g_bound;
}

void ReleaseProcessFunctions()
{
}

std::u16string GetProcessName(pid_t pid)
{
    char buf[PATH_MAX];
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    const ssize_t n = ::readlink(link.c_str(), buf, sizeof buf - 1);
    if (n <= 0)
        return u"<unknown>";
    std::string path(buf, static_cast<size_t>(n));
    // A program replaced or removed while it runs.
    const std::string deleted = " (deleted)";
    if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
        path.resize(path.size() - deleted.size());
    return Lower(ExtractFileName(Utf8ToUtf16(path)));
}

bool CloseProcessWindows(pid_t pid)
{
    ::kill(pid, SIGTERM);
    return true;
}

bool IsApplicationRunningToolhelp(const std::u16string& programFileName)
{
    const std::u16string name = Lower(programFileName);
    for (const ProcessEntry& p : ListProcesses())
        if (p.name == name)
            return true;
    return false;
}

bool IsApplicationRunningPsapi(const std::u16string& programFileName)
{
    const std::u16string name = Lower(programFileName);
    if (name.empty())
        return false;
    for (const ProcessEntry& p : ListProcesses())
        if (p.name.find(name) != std::u16string::npos)
            return true;
    return false;
}

void CloseApplicationToolhelp(const std::u16string& programFileName, bool force)
{
    Close(programFileName, force, false);
}

void CloseApplicationPsapi(const std::u16string& programFileName, bool force)
{
    Close(programFileName, force, true);
}

CUpdaterRunState& CUpdaterRunState::Instance()
{
    static CUpdaterRunState state;
    return state;
}

// ---------------------------------------------------------------- CFileFunctions members

namespace {

bool UsePsapi()
{
    std::u16string name;
    int platform = 0;
    const int code = GetWindowsVersionName(name, platform);
    return code == 4 || code == 5;
}

}  // namespace

bool CFileFunctions::IsApplicationRunning(const std::u16string& programPath) const
{
    const std::u16string name = Lower(ExtractFileName(programPath));
    if (name.empty())
        return false;
    return UsePsapi() ? IsApplicationRunningPsapi(name) : IsApplicationRunningToolhelp(name);
}

bool CFileFunctions::EnsureApplicationClosed(const std::u16string& appName, const std::u16string& programPath,
                                             int waitMs,
                                             const std::function<bool(const std::u16string&)>& forceAllowed) const
{
    if (!IsApplicationRunning(programPath))
        return true;
    const std::u16string name = Lower(ExtractFileName(programPath));
    CUpdaterLog::Instance().Write(u"CLOSE APPLICATION: asking " + name + u" to close");
    CloseApplicationToolhelp(name, false);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (IsApplicationRunning(programPath) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!IsApplicationRunning(programPath))
        return true;
    if (!forceAllowed || !forceAllowed(appName)) {
        CUpdaterLog::Instance().Write(u"CLOSE APPLICATION: " + name + u" is still running; not ended by force");
        return false;
    }
    CUpdaterLog::Instance().Write(u"CLOSE APPLICATION: ending " + name + u" by force");
    CloseApplicationToolhelp(name, true);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (IsApplicationRunning(programPath) && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return !IsApplicationRunning(programPath);
}
