// Running applications found in /proc by their program's name, asked to close or ended.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "FileFunctions.h"
#include "RunningApps.h"
#include "TestUtil.h"

using namespace updater_test;

namespace {

// A copy of sleep under that name, running until stopped; optionally deaf to SIGTERM.
struct Program {
    Program(const std::string& path, bool ignoreTerm = false)
    {
        std::filesystem::copy_file("/bin/sleep", path, std::filesystem::copy_options::overwrite_existing);
        chmod(path.c_str(), 0755);
        pid = fork();
        if (pid == 0) {
            if (ignoreTerm)
                signal(SIGTERM, SIG_IGN);
            execl(path.c_str(), path.c_str(), "60", static_cast<char*>(nullptr));
            _exit(127);
        }
        for (int i = 0; i < 200 && GetProcessName(pid) != Lower(path.substr(path.rfind('/') + 1)); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Reaped as soon as it ends, as the parent of an application would.
        std::thread([p = pid, this] {
            waitpid(p, nullptr, 0);
            ended = true;
        }).detach();
    }
    ~Program()
    {
        kill(pid, SIGKILL);
        for (int i = 0; i < 200 && !ended; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    static std::u16string Lower(std::string s)
    {
        for (char& c : s)
            c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
        return Utf8ToUtf16(s);
    }
    pid_t pid = -1;
    std::atomic<bool> ended{false};
};

TEST(RunningApps, FoundByNameInEitherCaseAndBySubstringOnlyWithTheProcessStatusMethod)
{
    ScratchDir dir;
    ASSERT_TRUE(LoadProcessFunctions());
    {
        Program tool(dir / "Tool");
        EXPECT_EQ(U8(GetProcessName(tool.pid)), "tool");
        EXPECT_TRUE(IsApplicationRunningToolhelp(u"tool"));
        EXPECT_TRUE(IsApplicationRunningPsapi(u"TOOL"));
        EXPECT_TRUE(CFileFunctions::Instance().IsApplicationRunning(u"/x/tool"));
        EXPECT_TRUE(CFileFunctions::Instance().IsApplicationRunning(u"C:\\x\\TOOL"));
    }
    {
        Program xtool(dir / "xtool");
        EXPECT_FALSE(IsApplicationRunningToolhelp(u"tool"));
        EXPECT_TRUE(IsApplicationRunningPsapi(u"tool"));
        EXPECT_FALSE(CFileFunctions::Instance().IsApplicationRunning(u"/x/tool"));  // the snapshot method is used
    }
    EXPECT_EQ(U8(GetProcessName(999999999)), "<unknown>");
    std::u16string name;
    int platform = 0;
    EXPECT_EQ(GetWindowsVersionName(name, platform), -1);
    EXPECT_EQ(U8(name), "<unknown>");
}

TEST(RunningApps, ClosingPolitelyAndByForceOnlyWhenAllowed)
{
    ScratchDir dir;
    {
        Program polite(dir / "polite");
        EXPECT_TRUE(CFileFunctions::Instance().EnsureApplicationClosed(u"App", Utf8ToUtf16(dir / "polite"), 3000, {}));
        EXPECT_FALSE(CFileFunctions::Instance().IsApplicationRunning(u"/polite"));
    }
    {
        Program deaf(dir / "deaf", true);
        int asked = 0;
        EXPECT_FALSE(CFileFunctions::Instance().EnsureApplicationClosed(u"App", Utf8ToUtf16(dir / "deaf"), 300,
                                                                       [&](const std::u16string&) { ++asked; return false; }));
        EXPECT_EQ(asked, 1);
        EXPECT_TRUE(CFileFunctions::Instance().IsApplicationRunning(Utf8ToUtf16(dir / "deaf")));
        EXPECT_TRUE(CFileFunctions::Instance().EnsureApplicationClosed(u"App", Utf8ToUtf16(dir / "deaf"), 300,
                                                                      [](const std::u16string&) { return true; }));
        EXPECT_FALSE(CFileFunctions::Instance().IsApplicationRunning(Utf8ToUtf16(dir / "deaf")));
    }
}

// In a process of its own, so that no earlier close has set the flag.
TEST(RunningAppsDeathTest, TheClosedFlagStaysFalseWhenNothingRan)
{
    ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
    EXPECT_EXIT(
        {
            CloseApplicationToolhelp(u"no-such-program-runs", false);
            CloseApplicationPsapi(u"no-such-program-runs", true);
            CFileFunctions::Instance().EnsureApplicationClosed(u"App", u"/x/no-such-program-runs", 100, {});
            std::exit(CUpdaterRunState::Instance().IsApplicationClosed() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
