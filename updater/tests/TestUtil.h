// Helpers of the updater's tests: a scratch folder of the test's own, file access, and
// running an independent program of the system.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "base/widetext.h"

namespace updater_test {

class ScratchDir
{
public:
    ScratchDir()
    {
        char tmpl[] = "/tmp/updater_test_XXXXXX";
        const char* d = mkdtemp(tmpl);
        m_path = d ? d : "";
    }
    ~ScratchDir()
    {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->second.first)
                setenv(it->first.c_str(), it->second.second.c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
        if (!m_path.empty())
            std::system(("chmod -R u+rwx '" + m_path + "' 2>/dev/null; rm -rf '" + m_path + "'").c_str());
    }
    const std::string& path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

    // HOME and the XDG folders point into the scratch folder until it goes.
    void UseAsHome()
    {
        Set("HOME", m_path);
        Set("XDG_CONFIG_HOME", m_path + "/config");
        Set("XDG_CACHE_HOME", m_path + "/cache");
        Set("XDG_DATA_HOME", m_path + "/data");
    }
    void Set(const char* name, const std::string& value)
    {
        const char* old = std::getenv(name);
        m_saved.push_back({name, {old != nullptr, old ? old : ""}});
        setenv(name, value.c_str(), 1);
    }

private:
    std::string m_path;
    std::vector<std::pair<std::string, std::pair<bool, std::string>>> m_saved;
};

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Exit status of a shell command, -1 when it could not run.
inline int RunShell(const std::string& command)
{
    const int st = std::system(command.c_str());
    return (st != -1 && WIFEXITED(st)) ? WEXITSTATUS(st) : -1;
}

// Standard output of a shell command.
inline std::string Capture(const std::string& command)
{
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        pclose(p);
    }
    return out;
}

// Starts a copy of sleep at `path` that ignores the polite close (SIGTERM) for `seconds`; its
// pid once the process runs that program (so a lookup by name finds it), 0 on failure.
inline int StartStubbornProgram(const std::string& path, int seconds)
{
    const std::string line = Capture("sh -c \"trap '' TERM; exec '" + path + "' " + std::to_string(seconds) +
                                     "\" >/dev/null 2>&1 & echo $!");
    const int pid = std::atoi(line.c_str());
    if (pid <= 0)
        return 0;
    const std::string exe = "/proc/" + std::to_string(pid) + "/exe";
    for (int i = 0; i < 200; ++i) {
        char target[4096];
        const ssize_t n = ::readlink(exe.c_str(), target, sizeof target - 1);
        if (n > 0 && std::string(target, n) == path)
            return pid;
        ::usleep(50000);
    }
    return 0;
}

// A program name of this test process's own ("stem_pid"): the updater finds and ends an
// application by its program's name, and other test programs of the machine run theirs beside.
inline std::string OwnProgramName(const std::string& stem)
{
    return stem + "_" + std::to_string(::getpid());
}

// Whether the process still runs: an ended one that its parent has not reaped yet (a zombie,
// which the updater's lookup by program no longer finds) has ended.
inline bool ProgramRuns(int pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size())
        return false;
    const char state = stat[close + 2];
    return state != 'Z' && state != 'X';
}

inline std::string U8(const std::u16string& s)
{
    return Utf16ToUtf8(s);
}

}  // namespace updater_test
