// An installer killed (SIGKILL) in the middle of an installation: the test runs the install in
// a child process of this test program, which stops itself at a named point (the stop hook),
// kills it there, checks that every application file is whole, then starts the child again
// for the start-up rollback from the journal.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "InstallTestUtil.h"
#include "RegistryValue.h"
#include "UpdateErrors.h"
#include "base/privateprofile.h"

using namespace updater_test;

namespace {

const char* const kKilledKey = "HKEY_CURRENT_USER\\Software\\KALDO\\TestApp\\Killed\\level";

class KilledInstaller : public InstallFixture
{
protected:
    // Runs this program's Driver test in a child with the mode; stops at the point when one is
    // given. Returns the child's exit status, or -SIGSTOP when it stopped (it is killed then).
    int RunChild(const std::string& mode, const std::string& point = "")
    {
        const std::string stopFile = dir / "stopped";
        std::filesystem::remove(stopFile);
        const pid_t pid = fork();
        if (pid == 0) {
            setenv("MIVO_UPDATER_KILL_DRIVER", mode.c_str(), 1);
            setenv("MIVO_UPDATER_KILL_APP", app.c_str(), 1);
            setenv("MIVO_UPDATER_KILL_HOME", dir.path().c_str(), 1);
            setenv("MIVO_UPDATER_KILL_DESCRIPTION", (dir / "updatefile.xml").c_str(), 1);
            if (!point.empty()) {
                setenv("MIVO_UPDATER_STOP_AT", point.c_str(), 1);
                setenv("MIVO_UPDATER_STOP_FILE", stopFile.c_str(), 1);
            }
            else
                unsetenv("MIVO_UPDATER_STOP_AT");
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            execl("/proc/self/exe", "updater_tests", "--gtest_filter=KilledInstaller.Driver", static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (;;) {
            const pid_t r = waitpid(pid, &status, WUNTRACED | WNOHANG);
            if (r == pid)
                break;
            if (std::chrono::steady_clock::now() > until) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                ADD_FAILURE() << "the child did not end in 60 s";
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (WIFSTOPPED(status)) {
            EXPECT_EQ(ReadBytes(stopFile), point.substr(0, point.find(':')));
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
            return -SIGSTOP;
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Ini()
    {
        char16_t buf[64] = {};
        GetPrivateProfileStringW(u"Main", u"mode", u"<none>", buf, 64, (app + "/conf/app.ini").c_str());
        return U8(buf);
    }
};

// The child: the installation of the description in hidden mode, or the start-up rollback.
TEST_F(KilledInstaller, Driver)
{
    const char* mode = std::getenv("MIVO_UPDATER_KILL_DRIVER");
    if (!mode)
        GTEST_SKIP() << "run by the killed-installer test in a child process";
    app = std::getenv("MIVO_UPDATER_KILL_APP");
    // The parent's home, not the fixture's own.
    const std::string home = std::getenv("MIVO_UPDATER_KILL_HOME");
    dir.Set("HOME", home);
    dir.Set("XDG_CONFIG_HOME", home + "/config");
    dir.Set("XDG_CACHE_HOME", home + "/cache");
    dir.Set("XDG_DATA_HOME", home + "/data");
    ASSERT_TRUE(CUpdaterPaths::Instance().InitSystemPaths());
    CUpdaterSettings::Instance().ApplyCommandLine(Utf8ToUtf16("-appname TestApp -applocation " + app + "/testapp"));
    ASSERT_TRUE(CUpdaterPaths::Instance().InitUpdaterPaths());
    if (std::string(mode) == "recover") {
        EXPECT_EQ(RollBackInterruptedInstallation(), 0);
        return;
    }
    ASSERT_TRUE(CUpdateFile::Instance().Parse(std::getenv("MIVO_UPDATER_KILL_DESCRIPTION")));
    auto owner = Install();
    EXPECT_EQ(owner->FirstError(), -1);
}

TEST_F(KilledInstaller, EachFileStaysWholeAndTheNextStartRollsBackFromTheJournal)
{
    if (std::getenv("MIVO_UPDATER_KILL_DRIVER"))
        GTEST_SKIP();
    // The installed version: a program that prints its version, a data file, a library.
    const std::string oldProgram = "#!/bin/sh\necho 1.0\n", newProgram = "#!/bin/sh\necho 2.0\n";
    const std::string oldData(300000, 'o'), newData(700000, 'n');
    WriteBytes(app + "/testapp", oldProgram);
    chmod((app + "/testapp").c_str(), 0755);
    WriteBytes(app + "/data.bin", oldData);
    std::filesystem::create_directories(app + "/conf");
    WriteBytes(app + "/conf/app.ini", "[Main]\nmode=old\n");
    ASSERT_TRUE(WriteRegistryValueText(Utf8ToUtf16(kKilledKey), REG_DWORD, u"1"));
    const auto before = Snapshot(app);
    const std::string payloads = Payload("testapp.new", newProgram) + Payload("data.new", newData) + Payload("added.txt", "added");
    auto copy = [&](const std::string& from, const std::string& to) {
        return "<ACTION type=\"copy\"><OLDLOCATION>" + dl + from + "</OLDLOCATION><NEWLOCATION>" + app + to +
               "</NEWLOCATION><OVERWRITE>true</OVERWRITE></ACTION>";
    };
    const std::string xml = "<UPDATEINFO><GENERAL><VERSION>2.0.010101</VERSION><ENABLEROLLBACK>true</ENABLEROLLBACK></GENERAL><FILES>"
                            "<FILE name=\"testapp\">" + Payload("testapp.new", newProgram) + copy("testapp.new", "/testapp") + "</FILE>"
                            "<FILE name=\"data\">" + Payload("data.new", newData) + copy("data.new", "/data.bin") + "</FILE>"
                            "<FILE name=\"added\">" + Payload("added.txt", "added") + copy("added.txt", "/new/added.txt") + "</FILE>"
                            "</FILES><INI><ITEM><LOCATION>" + app + "/conf/app.ini</LOCATION><GROUP>Main</GROUP><KEY>mode</KEY>"
                            "<VALUE>new</VALUE></ITEM></INI><REGISTRY><ITEM type=\"dword\"><KEY>" + kKilledKey +
                            "</KEY><VALUE>2</VALUE></ITEM></REGISTRY></UPDATEINFO>";
    (void)payloads;
    WriteSigned(dir / "updatefile.xml", xml);
    const std::string journal = InstallSetup::FromServices().journalPath;

    // Not stopped: the installation completes in the child and leaves no journal.
    ASSERT_EQ(RunChild("install"), 0);
    EXPECT_EQ(Capture("'" + app + "/testapp'"), "2.0\n");
    EXPECT_EQ(Ini(), "new");
    EXPECT_FALSE(std::filesystem::exists(journal));
    // Back to the old version for the kills.
    auto restoreOld = [&] {
        std::filesystem::remove_all(app);
        std::filesystem::create_directories(app + "/conf");
        WriteBytes(app + "/testapp", oldProgram);
        chmod((app + "/testapp").c_str(), 0755);
        WriteBytes(app + "/data.bin", oldData);
        WriteBytes(app + "/conf/app.ini", "[Main]\nmode=old\n");
        ASSERT_TRUE(WriteRegistryValueText(Utf8ToUtf16(kKilledKey), REG_DWORD, u"1"));
        ASSERT_EQ(Snapshot(app), before);
    };
    const struct {
        const char* point;
        bool programNew, dataNew, leftover;
    } points[] = {
        {"backup-done", false, false, false},     // the program's old copy saved and journalled
        {"before-rename:2", false, false, true},  // the new program written and synced beside it
        {"before-rename:4", true, false, true},   // the same for the data file
        {"file-done-2", true, true, false},       // after the second file
        {"backup-done:3", true, true, false},     // the INI file saved
        {"ini", true, true, false},               // during the INI sub-task, before its write
    };
    for (const auto& p : points) {
        SCOPED_TRACE(p.point);
        restoreOld();
        ASSERT_EQ(RunChild("install", p.point), -SIGSTOP);
        // Every file whole, old or new, never half, where the point says.
        EXPECT_EQ(ReadBytes(app + "/testapp"), p.programNew ? newProgram : oldProgram);
        EXPECT_EQ(ReadBytes(app + "/data.bin").size(), (p.dataNew ? newData : oldData).size());
        EXPECT_EQ(ReadBytes(app + "/data.bin") == newData, p.dataNew);
        EXPECT_EQ(Ini(), "old");
        bool leftover = false;
        for (const auto& e : std::filesystem::directory_iterator(app))
            leftover = leftover || e.path().filename().string().find(".updtmp-") != std::string::npos;
        EXPECT_EQ(leftover, p.leftover);
        ASSERT_TRUE(std::filesystem::exists(journal));
        // The next start rolls back from the journal.
        ASSERT_EQ(RunChild("recover"), 0);
        EXPECT_FALSE(std::filesystem::exists(journal));
        EXPECT_EQ(Snapshot(app), before) << Describe(Snapshot(app));
        EXPECT_EQ(Capture("'" + app + "/testapp'"), "1.0\n");
        EXPECT_EQ(Ini(), "old");
        std::u16string value;
        int32_t type = 0;
        ASSERT_TRUE(ReadRegistryValueText(Utf8ToUtf16(kKilledKey), value, type));
        EXPECT_EQ(U8(value), "1");
        EXPECT_EQ(type, static_cast<int32_t>(REG_DWORD));
    }
}

}  // namespace
