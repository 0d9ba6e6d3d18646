// Top-level windows of other programs found by title on an X display (a private Xvfb).
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "ui/DesktopWindows.h"

extern char** environ;

namespace {

pid_t Spawn(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    return posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0 ? pid : -1;
}

void End(pid_t pid)
{
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
}

bool Installed(const char* program)
{
    for (const char* dir : {"/usr/bin/", "/usr/local/bin/", "/bin/"}) {
        struct stat st;
        if (stat((std::string(dir) + program).c_str(), &st) == 0)
            return true;
    }
    return false;
}

bool WaitFor(const std::function<bool()>& condition, int ms)
{
    for (int i = 0; i < ms / 50; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return condition();
}

}  // namespace

TEST(DesktopWindows, AWindowOfAnotherProgramIsFoundByItsTitle)
{
    if (!Installed("Xvfb") || !Installed("xmessage"))
        GTEST_SKIP() << "Xvfb or xmessage (x11-utils) missing";
    const char* previous = std::getenv("DISPLAY");
    const std::string saved = previous ? previous : "";
    bool up = false, found = false, other = false, gone = false;
    // Servers started at the same moment by other runs can take the same free number: the
    // probe starts again on a new server then.
    for (int attempt = 0; attempt < 3 && !found; ++attempt) {
        // The server takes a free display number itself and writes it to the pipe once it
        // accepts connections (a number of our own could be taken, or left stale by another run).
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t server =
            Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-nolisten", "tcp", "-noreset", "-screen", "0", "640x480x24"});
        close(fds[1]);
        ASSERT_GT(server, 0);
        std::string number;
        pollfd pfd{fds[0], POLLIN, 0};
        for (char c = 0; number.find('\n') == std::string::npos && poll(&pfd, 1, 10000) > 0 && read(fds[0], &c, 1) == 1;)
            number += c;
        close(fds[0]);
        while (!number.empty() && (number.back() == '\n' || number.back() == '\r'))
            number.pop_back();
        up = !number.empty();
        setenv("DISPLAY", (":" + number).c_str(), 1);
        pid_t window = -1;
        if (up)
            window = Spawn({"xmessage", "-title", "Mivo probe window", "hello"});
        found = up && window > 0 && WaitFor([] { return DesktopWindowExists("Mivo probe window"); }, 10000);
        other = DesktopWindowExists("Another title");
        End(window);
        gone = WaitFor([] { return !DesktopWindowExists("Mivo probe window"); }, 5000);
        End(server);
    }
    if (previous)
        setenv("DISPLAY", saved.c_str(), 1);
    else
        unsetenv("DISPLAY");
    ASSERT_TRUE(up) << "Xvfb did not start";
    EXPECT_TRUE(found);
    EXPECT_FALSE(other);
    EXPECT_TRUE(gone);
}

TEST(DesktopWindows, NoDisplayFindsNothing)
{
    const char* previous = std::getenv("DISPLAY");
    const std::string saved = previous ? previous : "";
    unsetenv("DISPLAY");
    EXPECT_FALSE(DesktopWindowExists("Mivo probe window"));
    EXPECT_FALSE(DesktopWindowExists(nullptr));
    if (previous)
        setenv("DISPLAY", saved.c_str(), 1);
}
