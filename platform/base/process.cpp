#include "base/process.h"

#include "base/filesys.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <strings.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

struct ProcessObject {
    pid_t pid = 0;
    std::mutex mutex;
    bool ended = false;
    DWORD exitCode = STILL_ACTIVE;
    bool terminated = false;
    DWORD terminateCode = 0;
};

namespace {

std::string PathUtf8(const char* path)
{
    std::string p = Cp1252ToUtf8(path ? path : "");
    std::replace(p.begin(), p.end(), '\\', '/');
    return p;
}

bool IsExecutableFile(const std::string& p)
{
    struct stat st{};
    return stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(p.c_str(), X_OK) == 0;
}

bool EndsWithExe(const std::string& p)
{
    if (p.size() < 4)
        return false;
    std::string ext = p.substr(p.size() - 4);
    for (char& c : ext)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return ext == ".exe";
}

std::string Absolute(const std::string& p)
{
    if (!p.empty() && p[0] == '/')
        return p;
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd))
        return p;
    return std::string(cwd) + "/" + p;
}

// The file to execute for a program name, empty when there is none.
std::string FindProgram(const std::string& name)
{
    if (name.empty())
        return std::string();
    std::vector<std::string> names{name};
    if (EndsWithExe(name))
        names.push_back(name.substr(0, name.size() - 4));
    if (name.find('/') != std::string::npos) {
        for (const std::string& n : names)
            if (IsExecutableFile(n))
                return Absolute(n);
        return std::string();
    }
    const char* pathEnv = std::getenv("PATH");
    const std::string path = pathEnv ? pathEnv : "/usr/local/bin:/usr/bin:/bin";
    for (const std::string& n : names) {
        size_t start = 0;
        while (start <= path.size()) {
            size_t end = path.find(':', start);
            if (end == std::string::npos)
                end = path.size();
            const std::string dir = end > start ? path.substr(start, end - start) : std::string(".");
            const std::string candidate = dir + "/" + n;
            if (IsExecutableFile(candidate))
                return Absolute(candidate);
            start = end + 1;
        }
    }
    return std::string();
}

void SetError(const std::string& text)
{
    SetLastErrorText(CString(text));
}

// Starts the program; 0 on success, else an errno value.
int Spawn(const std::vector<CString>& argv, LPCTSTR workingDirectory, HPROCESS* out, int outputFd = -1)
{
    *out = nullptr;
    if (argv.empty() || argv[0].IsEmpty()) {
        SetError("StartProcess: no program");
        return EINVAL;
    }
    const std::string program = FindProgram(PathUtf8(argv[0]));
    if (program.empty()) {
        SetError("StartProcess: program not found: " + Cp1252ToUtf8(argv[0].str()));
        return ENOENT;
    }
    std::vector<std::string> args;
    args.reserve(argv.size());
    for (const CString& a : argv)
        args.push_back(Cp1252ToUtf8(a.str()));
    std::vector<char*> cargs;
    for (std::string& a : args)
        cargs.push_back(a.data());
    cargs.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string dir = workingDirectory && *workingDirectory ? PathUtf8(workingDirectory) : std::string();
    if (!dir.empty())
        posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    if (outputFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, outputFd, 1);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t noSignals;
    sigemptyset(&noSignals);
    posix_spawnattr_setsigmask(&attr, &noSignals);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int s : {SIGPIPE, SIGCHLD, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGUSR1, SIGUSR2, SIGALRM})
        sigaddset(&defaults, s);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, &attr, cargs.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        SetError("StartProcess: " + program + (dir.empty() ? "" : " in " + dir) + ": " + std::strerror(rc));
        return rc;
    }
    auto* p = new ProcessObject;
    p->pid = pid;
    *out = p;
    SetError("");
    return 0;
}

void Record(ProcessObject* p, int status)
{
    p->ended = true;
    if (WIFEXITED(status))
        p->exitCode = static_cast<DWORD>(WEXITSTATUS(status));
    else if (WIFSIGNALED(status))
        p->exitCode = p->terminated ? p->terminateCode : static_cast<DWORD>(128 + WTERMSIG(status));
    else
        p->exitCode = static_cast<DWORD>(-1);
}

// Collects the exit status when the process has ended; call with the lock held.
bool Poll(ProcessObject* p)
{
    if (p->ended)
        return true;
    int status = 0;
    pid_t r;
    do
        r = waitpid(p->pid, &status, WNOHANG);
    while (r < 0 && errno == EINTR);
    if (r == p->pid) {
        Record(p, status);
        return true;
    }
    if (r < 0) {
        // Reaped by someone else: ended, status unknown.
        p->ended = true;
        p->exitCode = static_cast<DWORD>(-1);
        return true;
    }
    return false;
}

void WaitEnd(pid_t pid)
{
    siginfo_t info{};
    while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
    }
}

bool IsUrl(const char* s)
{
    if (!s)
        return false;
    if (strncasecmp(s, "www.", 4) == 0)
        return true;
    if (!std::isalpha(static_cast<unsigned char>(s[0])))
        return false;
    size_t i = 1;
    while (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '+' || s[i] == '-' || s[i] == '.')
        ++i;
    // One letter and a colon is a drive.
    return s[i] == ':' && i >= 2;
}

bool LooksRunnable(const std::string& path)
{
    if (!IsExecutableFile(path))
        return false;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    unsigned char head[4] = {0, 0, 0, 0};
    const size_t n = std::fread(head, 1, 4, f);
    std::fclose(f);
    return (n >= 4 && head[0] == 0x7F && head[1] == 'E' && head[2] == 'L' && head[3] == 'F')
        || (n >= 2 && head[0] == '#' && head[1] == '!');
}

std::vector<CString> Split(const char* text, bool firstIsProgram)
{
    std::vector<CString> out;
    if (!text)
        return out;
    const char* p = text;
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (blank(*p))
        ++p;
    if (firstIsProgram && *p) {
        std::string arg;
        if (*p == '"') {
            ++p;
            while (*p && *p != '"')
                arg += *p++;
            if (*p == '"')
                ++p;
        } else {
            while (*p && !blank(*p))
                arg += *p++;
        }
        out.emplace_back(arg);
        while (blank(*p))
            ++p;
    }
    while (*p) {
        std::string arg;
        bool quoted = false;
        while (*p && (quoted || !blank(*p))) {
            if (*p == '\\') {
                size_t n = 0;
                while (*p == '\\') {
                    ++n;
                    ++p;
                }
                if (*p == '"') {
                    arg.append(n / 2, '\\');
                    if (n % 2) {
                        arg += '"';
                        ++p;
                    }
                } else {
                    arg.append(n, '\\');
                }
            } else if (*p == '"') {
                if (quoted && p[1] == '"') {
                    arg += '"';
                    p += 2;
                } else {
                    quoted = !quoted;
                    ++p;
                }
            } else {
                arg += *p++;
            }
        }
        out.emplace_back(arg);
        while (blank(*p))
            ++p;
    }
    return out;
}

// The result of a shell start: 42 or an SE_ERR code.
INT_PTR ShellStart(LPCTSTR verb, LPCTSTR file, LPCTSTR parameters, LPCTSTR directory, HPROCESS* process)
{
    *process = nullptr;
    if (!file || !*file)
        return SE_ERR_FNF;
    if (verb && *verb && strcasecmp(verb, "open") != 0 && strcasecmp(verb, "explore") != 0) {
        SetError(std::string("ShellExecute: unsupported verb ") + verb);
        return SE_ERR_NOASSOC;
    }
    std::vector<CString> argv;
    if (IsUrl(file)) {
        argv = {CString("xdg-open"), CString(file)};
    } else {
        // Documents are found as the file layer finds them (drive letters, case).
        const std::string path = ResolvePath(file);
        struct stat st{};
        if (stat(path.c_str(), &st) != 0) {
            SetError("ShellExecute: not found: " + path);
            const size_t slash = path.find_last_of('/');
            struct stat parent{};
            if (slash != std::string::npos && slash > 0 && stat(path.substr(0, slash).c_str(), &parent) != 0)
                return SE_ERR_PNF;
            return SE_ERR_FNF;
        }
        if (LooksRunnable(path)) {
            argv.emplace_back(file);
            for (CString& a : Split(parameters, false))
                argv.push_back(std::move(a));
        } else {
            argv = {CString("xdg-open"), CString(Utf8ToCp1252(path))};
        }
    }
    const int rc = Spawn(argv, directory, process);
    if (rc == 0)
        return 42;
    if (rc == ENOENT)
        return argv[0] == "xdg-open" ? SE_ERR_NOASSOC : SE_ERR_FNF;
    if (rc == EACCES)
        return SE_ERR_ACCESSDENIED;
    if (rc == ENOMEM)
        return SE_ERR_OOM;
    return SE_ERR_NOASSOC;
}

}  // namespace

HPROCESS StartProcess(const std::vector<CString>& argv, LPCTSTR workingDirectory)
{
    HPROCESS p = nullptr;
    Spawn(argv, workingDirectory, &p);
    return p;
}

DWORD WaitForProcess(HPROCESS process, DWORD timeoutMs)
{
    if (!process)
        return WAIT_FAILED;
    if (timeoutMs == INFINITE) {
        {
            std::lock_guard<std::mutex> lock(process->mutex);
            if (Poll(process))
                return WAIT_OBJECT_0;
        }
        WaitEnd(process->pid);
        std::lock_guard<std::mutex> lock(process->mutex);
        Poll(process);
        return WAIT_OBJECT_0;
    }
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + std::chrono::milliseconds(timeoutMs);
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(process->mutex);
            if (Poll(process))
                return WAIT_OBJECT_0;
        }
        const auto now = clock::now();
        if (now >= deadline)
            return WAIT_TIMEOUT;
        std::this_thread::sleep_for(std::min<clock::duration>(pause, deadline - now));
        pause = std::min(pause * 2, std::chrono::milliseconds(10));
    }
}

BOOL GetExitCodeProcess(HPROCESS process, DWORD* exitCode)
{
    if (!process || !exitCode)
        return FALSE;
    std::lock_guard<std::mutex> lock(process->mutex);
    Poll(process);
    *exitCode = process->ended ? process->exitCode : STILL_ACTIVE;
    return TRUE;
}

BOOL TerminateProcess(HPROCESS process, UINT exitCode)
{
    if (!process)
        return FALSE;
    std::lock_guard<std::mutex> lock(process->mutex);
    if (Poll(process))
        return FALSE;
    if (kill(process->pid, SIGKILL) != 0)
        return FALSE;
    process->terminated = true;
    process->terminateCode = exitCode;
    int status = 0;
    pid_t r;
    do
        r = waitpid(process->pid, &status, 0);
    while (r < 0 && errno == EINTR);
    if (r == process->pid)
        Record(process, status);
    else
        Poll(process);
    return TRUE;
}

DWORD GetProcessId(HPROCESS process)
{
    return process ? static_cast<DWORD>(process->pid) : 0;
}

BOOL CloseProcessHandle(HPROCESS process)
{
    if (!process)
        return FALSE;
    bool running;
    {
        std::lock_guard<std::mutex> lock(process->mutex);
        running = !Poll(process);
    }
    if (running) {
        const pid_t pid = process->pid;
        std::thread([pid] {
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    }
    delete process;
    return TRUE;
}

BOOL RunProcess(const std::vector<CString>& argv, DWORD* exitCode, LPCTSTR workingDirectory)
{
    HPROCESS p = StartProcess(argv, workingDirectory);
    if (!p)
        return FALSE;
    WaitForProcess(p, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(p, &code);
    CloseProcessHandle(p);
    if (exitCode)
        *exitCode = code;
    return TRUE;
}

std::vector<CString> SplitCommandLine(LPCTSTR commandLine)
{
    return Split(commandLine, true);
}

UINT WinExec(LPCSTR commandLine, UINT)
{
    const std::vector<CString> argv = SplitCommandLine(commandLine);
    HPROCESS p = nullptr;
    const int rc = Spawn(argv, nullptr, &p);
    if (rc != 0)
        return rc == ENOENT ? 2u : 0u;
    CloseProcessHandle(p);
    return 33;
}

HINSTANCE ShellExecute(HWND, LPCTSTR verb, LPCTSTR file, LPCTSTR parameters, LPCTSTR directory, int)
{
    HPROCESS p = nullptr;
    const INT_PTR result = ShellStart(verb, file, parameters, directory, &p);
    if (p)
        CloseProcessHandle(p);
    return reinterpret_cast<HINSTANCE>(result);
}

BOOL OpenWebAddress(LPCTSTR address)
{
    if (!address)
        return FALSE;
    const size_t scheme = strncasecmp(address, "https://", 8) == 0 ? 8 : strncasecmp(address, "http://", 7) == 0 ? 7 : 0;
    if (scheme == 0 || address[scheme] == '\0' || address[scheme] == '/') {
        SetError(std::string("OpenWebAddress: not a web address: ") + address);
        return FALSE;
    }
    for (const char* p = address; *p; ++p)
        if (static_cast<unsigned char>(*p) < 0x20 || *p == 0x7F) {
            SetError("OpenWebAddress: control character in the address");
            return FALSE;
        }
    HPROCESS p = nullptr;
    const int rc = Spawn({CString("xdg-open"), CString(address)}, nullptr, &p);
    if (p)
        CloseProcessHandle(p);
    return rc == 0 ? TRUE : FALSE;
}

BOOL ShellExecuteEx(SHELLEXECUTEINFO* info)
{
    if (!info)
        return FALSE;
    HPROCESS p = nullptr;
    const INT_PTR result = ShellStart(info->lpVerb, info->lpFile, info->lpParameters, info->lpDirectory, &p);
    info->hInstApp = reinterpret_cast<HINSTANCE>(result);
    info->hProcess = nullptr;
    if (p) {
        if (info->fMask & SEE_MASK_NOCLOSEPROCESS)
            info->hProcess = p;
        else
            CloseProcessHandle(p);
    }
    return result > 32 ? TRUE : FALSE;
}

int RunProcessForOutput(const std::vector<CString>& argv, DWORD timeoutMs, size_t maxOutput, std::string* output,
                        DWORD* exitCode)
{
    output->clear();
    *exitCode = static_cast<DWORD>(-1);
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        SetError(std::string("RunProcessForOutput: pipe: ") + std::strerror(errno));
        return RUN_NOT_STARTED;
    }
    HPROCESS p = nullptr;
    const int rc = Spawn(argv, nullptr, &p, fds[1]);
    close(fds[1]);
    if (rc != 0 || !p) {
        close(fds[0]);
        return RUN_NOT_STARTED;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int result = RUN_DONE;
    char buffer[65536];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) {
            result = RUN_TIMED_OUT;
            break;
        }
        pollfd pfd{fds[0], POLLIN, 0};
        const int r = poll(&pfd, 1, static_cast<int>(std::min<long long>(left, 1000)));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            continue;
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;  // the program closed its output
        if (output->size() + static_cast<size_t>(n) > maxOutput) {
            result = RUN_TOO_MUCH_OUTPUT;
            break;
        }
        output->append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    if (result == RUN_DONE) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (WaitForProcess(p, static_cast<DWORD>(std::max<long long>(left, 0))) != WAIT_OBJECT_0)
            result = RUN_TIMED_OUT;
    }
    if (result != RUN_DONE) {
        TerminateProcess(p, 9);
        WaitForProcess(p, 5000);
    }
    GetExitCodeProcess(p, exitCode);
    CloseProcessHandle(p);
    return result;
}
