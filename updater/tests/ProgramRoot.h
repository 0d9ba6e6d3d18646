// The real updater program in a temporary root: its own HOME and XDG folders, an application
// folder holding a copy of the program (its folder is the updater folder: settings.ini, the
// sections file), runs to the end or started in the background, its log read by iconv.
#pragma once

#include <signal.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "TestUtil.h"

namespace updater_test {

inline std::string Quote(const std::string& s)
{
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// A temporary root for the real program: its own HOME and XDG folders, and an application
// folder holding a copy of the updater (its folder is the updater folder: settings.ini, the
// sections file).
class ProgramRoot {
public:
    // built: the program copied (by default the updater of this build).
    explicit ProgramRoot(const char* built = MIVO_UPDATER_PROGRAM)
    {
        for (const char* d : {"config", "cache", "data", "state", "tmp", "app"})
            ::mkdir((dir / d).c_str(), 0700);
        program = dir / "app/updater";
        RunShell("cp " + Quote(built) + " " + Quote(program));
    }
    // The language files shipped beside the program ("lng"), copied beside the copy: the run
    // shows the language of its settings.
    void ShipLanguageFiles()
    {
        const std::string built = MIVO_UPDATER_PROGRAM;
        RunShell("cp -r " + Quote(built.substr(0, built.rfind('/')) + "/lng") + " " + Quote(dir / "app/lng"));
    }
    std::string Env() const
    {
        return "env -i PATH=/usr/bin:/bin HOME=" + Quote(dir.path()) + " XDG_CONFIG_HOME=" + Quote(dir / "config") +
               " XDG_CACHE_HOME=" + Quote(dir / "cache") + " XDG_DATA_HOME=" + Quote(dir / "data") +
               " XDG_STATE_HOME=" + Quote(dir / "state") + " TMPDIR=" + Quote(dir / "tmp") + " LANG=C.UTF-8 " +
               QuotedSanitizerEnv();
    }
    // The sanitizers' options of the test's own environment (scripts/test-sanitize), kept for
    // the program: its suppressions of the system's libraries hold there too.
    static std::vector<std::string> SanitizerEnv()
    {
        std::vector<std::string> out;
        for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
            if (const char* value = std::getenv(name))
                out.push_back(std::string(name) + "=" + value);
        return out;
    }
    static std::string QuotedSanitizerEnv()
    {
        std::string out;
        for (const std::string& e : SanitizerEnv())
            out += Quote(e) + " ";
        return out;
    }
    // Runs the program to its end; its exit status (124 when it hung for ten minutes).
    int Run(const std::string& arguments) const
    {
        // The program's error output stays in tmp/run.err for a failing test to show.
        return RunShell(Env() + "timeout 600 " + Quote(program) + " " + arguments + " >/dev/null 2>" + Quote(dir / "tmp/run.err"));
    }
    // Starts the program in the background with the extra environment ("NAME=value"); its pid.
    pid_t Start(const std::vector<std::string>& arguments, const std::vector<std::string>& extra = {}) const
    {
        std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=" + dir.path(), "XDG_CONFIG_HOME=" + (dir / "config"),
                                        "XDG_CACHE_HOME=" + (dir / "cache"), "XDG_DATA_HOME=" + (dir / "data"),
                                        "XDG_STATE_HOME=" + (dir / "state"), "TMPDIR=" + (dir / "tmp"), "LANG=C.UTF-8"};
        const std::vector<std::string> sanitizers = SanitizerEnv();
        env.insert(env.end(), sanitizers.begin(), sanitizers.end());
        env.insert(env.end(), extra.begin(), extra.end());
        std::vector<std::string> args = {program};
        args.insert(args.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv, envp;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        if (posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), envp.data()) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&fa);
        return pid;
    }
    // Runs the program on an X server of its own (xrun.sh) while the bash lines `drive` work
    // its window as a user does: `win NAME` waits for the window and gives its id, `key ID
    // KEYS...` presses keys in it, `shot FILE` takes a picture of the screen, `click ID X Y`
    // clicks a point of the window, `typein TEXT` types, `ended` waits
    // for the program's end. The program's exit status, -1 when the drive failed.
    int RunInWindow(const std::string& arguments, const std::string& drive) const
    {
        const std::string xrun = std::string(MIVO_UPDATER_TEST_DIR) + "/../../usinages/app/tests/xrun.sh";
        const std::string script = dir / "tmp/drive.sh";
        WriteBytes(script,
                   "set -u\n"
                   "win() { local id=; for i in $(seq 1 400); do id=$(xdotool search --onlyvisible --name \"$1\" 2>/dev/null | head -n 1); "
                   "[ -n \"$id\" ] && break; sleep 0.1; done; [ -n \"$id\" ] || { echo \"no window $1\" >&2; return 1; }; echo $id; }\n"
                   "key() { local id=$1; shift; xdotool windowfocus --sync $id 2>/dev/null; sleep 0.2; xdotool key --clearmodifiers \"$@\"; sleep 0.3; }\n"
                   "shot() { import -window root \"$1\"; }\n"
                   "click() { xdotool mousemove --window $1 $2 $3 click 1; sleep 0.3; }\n"
                   "typein() { xdotool type --delay 20 \"$1\"; sleep 0.2; }\n"
                   "ended() { for i in $(seq 1 300); do kill -0 $PID 2>/dev/null || { wait $PID; echo $? >" + Quote(dir / "tmp/rc") + "; return 0; }; "
                   "sleep 0.1; done; echo 'the program did not end' >&2; kill $PID; return 1; }\n" +
                       Env() + " DISPLAY=\"$DISPLAY\" " + Quote(program) + " " + arguments + " >/dev/null 2>&1 &\nPID=$!\n" + drive +
                       "\n");
        ::unlink((dir / "tmp/rc").c_str());
        // The guard of a hung drive only: its waits last as long as the program works (settle.sh).
        if (RunShell("timeout 900 bash " + Quote(xrun) + " -screen 0 1024x768x24 -- bash " + Quote(script)) != 0)
            return -1;
        const std::string rc = ReadBytes(dir / "tmp/rc");
        return rc.empty() ? -1 : std::atoi(rc.c_str());
    }
    std::string PrivateFolder() const { return dir / "cache/mivo/updater"; }
    std::string LogPath(const std::string& app = "Mivo") const
    {
        return PrivateFolder() + "/Updater log for " + app + ".txt";
    }
    // The log as UTF-8 lines, converted by iconv.
    std::vector<std::string> Log(const std::string& app = "Mivo") const
    {
        const std::string text = Capture("iconv -f UTF-16LE -t UTF-8 " + Quote(LogPath(app)) + " 2>/dev/null");
        std::vector<std::string> lines;
        size_t start = 0;
        for (size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2)
            lines.push_back(text.substr(start, at - start));
        return lines;
    }

    ScratchDir dir;
    std::string program;
};

// The log's lines holding one of the texts, without their time stamps.
inline std::vector<std::string> Pick(const std::vector<std::string>& log, const std::vector<std::string>& texts)
{
    std::vector<std::string> out;
    for (std::string l : log) {
        const size_t arrow = l.find(" => ");
        if (arrow != std::string::npos)
            l = l.substr(arrow + 4);
        for (const std::string& t : texts)
            if (l.find(t) != std::string::npos) {
                out.push_back(l);
                break;
            }
    }
    return out;
}

// The last task the log reports ready ("" when none was: the run did not start).
inline std::string LastTaskReady(const std::vector<std::string>& log)
{
    const std::vector<std::string> ready = Pick(log, {"task ready: "});
    return ready.empty() ? std::string() : ready.back();
}

}  // namespace updater_test
