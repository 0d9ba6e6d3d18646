// One instance a user: the hand-over to the owner, the length limit, a killed owner's channel
// taken over, starts at the same moment, and a peer of another user refused.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "SingleInstance.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Keeps the texts handed to this instance in the order of their delivery, so that a test can
// compare them.
class Recorder : public CSingleInstance {
public:
    std::vector<CString> texts;
    void OnReceiveCommandLine(const CString& text) override { texts.push_back(text); }
    // The texts received within the time, delivered as the interface thread does.
    bool WaitFor(size_t count)
    {
        // At most 300 rounds of 10 ms, about 3 seconds; a test that expects no text waits this
        // whole time.
        for (int i = 0; i < 300 && texts.size() < count; ++i) {
            DeliverTexts();
            std::this_thread::sleep_for(10ms);
        }
        DeliverTexts();
        return texts.size() >= count;
    }
};

class HelpInstanceTest : public ::testing::Test {
protected:
    // The runtime folder and the channel name carry the process id, so test runs side by side do
    // not meet. Forked children inherit both, as they are set before any fork.
    void SetUp() override
    {
        runtime = fs::temp_directory_path() / ("helpnav-rt-" + std::to_string(getpid()));
        fs::create_directories(runtime);
        ::chmod(runtime.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        name = "HELPNAV_TEST_" + std::to_string(getpid());
    }
    void TearDown() override
    {
        unsetenv("XDG_RUNTIME_DIR");
        fs::remove_all(runtime);
    }
    fs::path runtime;
    std::string name;
};

}  // namespace

TEST_F(HelpInstanceTest, ALaterStartHandsItsCommandLineOver)
{
    Recorder owner;
    ASSERT_TRUE(owner.Create(name.c_str(), "\"/opt/helpnav\""));
    Recorder later;
    EXPECT_FALSE(later.Create(name.c_str(), "\"/opt/helpnav\" \"Help\\FR\\page.html\""));
    Recorder tooLong;
    // 256 characters are one over the limit: this start still does not become the owner, and the
    // owner gets an empty text in its place.
    EXPECT_FALSE(tooLong.Create(name.c_str(), CString('x', 256)));
    Recorder justFits;
    EXPECT_FALSE(justFits.Create(name.c_str(), CString('y', 255)));
    ASSERT_TRUE(owner.WaitFor(3));
    EXPECT_EQ(owner.texts[0], CString("\"/opt/helpnav\" \"Help\\FR\\page.html\""));
    EXPECT_EQ(owner.texts[1], CString(""));
    EXPECT_EQ(owner.texts[2], CString('y', 255));
    EXPECT_TRUE(later.texts.empty());
}

TEST_F(HelpInstanceTest, AKilledOwnersChannelIsTakenOver)
{
    // The child writes one byte once Create has returned, so the parent's read blocks until the
    // outcome is known.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        Recorder owner;
        const char ok = owner.Create(name.c_str(), "") ? 1 : 0;
        (void)!::write(ready[1], &ok, 1);
        // The child stays here until it is killed, and so does not run on into the parent's part
        // of the test.
        for (;;)
            ::pause();
    }
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 1);
    {
        // The block ends this instance before the owner is killed. The hand-over is accepted
        // although the child does not call DeliverTexts.
        Recorder later;
        EXPECT_FALSE(later.Create(name.c_str(), "\"p\" \"a.html\""));
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // SIGKILL ran no destructor in the child and waitpid has seen it end, so Create meets a
    // channel that nobody serves.
    Recorder next;
    EXPECT_TRUE(next.Create(name.c_str(), ""));
    Recorder after;
    EXPECT_FALSE(after.Create(name.c_str(), "\"p\" \"b.html\""));
    ASSERT_TRUE(next.WaitFor(1));
    EXPECT_EQ(next.texts[0], CString("\"p\" \"b.html\""));
    ::close(ready[0]);
    ::close(ready[1]);
}

TEST_F(HelpInstanceTest, TenStartsAtOnceGiveOneOwner)
{
    // A killed owner's socket is there: every start may take it over, only one may win.
    const pid_t first = ::fork();
    if (first == 0) {
        Recorder owner;
        owner.Create(name.c_str(), "");
        for (;;)
            ::pause();
    }
    std::this_thread::sleep_for(200ms);
    ::kill(first, SIGKILL);
    ::waitpid(first, nullptr, 0);
    // Each start waits at a common gate, then tries to own the channel and says whether it did.
    int gate[2], result[2];
    ASSERT_EQ(::pipe(gate), 0);
    ASSERT_EQ(::pipe(result), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < 10; ++i) {
        const pid_t c = ::fork();
        if (c == 0) {
            ::close(gate[1]);
            // The read returns at end of file, once the last write end of the gate is closed. Each
            // child closes its own copy first, or the gate would stay shut.
            char g;
            (void)!::read(gate[0], &g, 1);
            Recorder r;
            const char owned = r.Create(name.c_str(), "\"p\" \"x.html\"") ? 1 : 0;
            (void)!::write(result[1], &owned, 1);
            // The winner stays alive for 3 seconds, so that a slower start meets a live owner
            // instead of taking over from one already gone.
            if (owned)
                std::this_thread::sleep_for(3s);
            ::_exit(0);
        }
        children.push_back(c);
    }
    ::close(gate[0]);
    ::close(gate[1]);  // opens the gate for all at once
    int owners = 0;
    for (int i = 0; i < 10; ++i) {
        char owned = 0;
        ASSERT_EQ(::read(result[0], &owned, 1), 1);
        owners += owned;
    }
    for (pid_t c : children) {
        ::kill(c, SIGKILL);
        ::waitpid(c, nullptr, 0);
    }
    EXPECT_EQ(owners, 1);
}

TEST_F(HelpInstanceTest, APeerOfAnotherUserIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs the super-user to start a peer of another user";
    Recorder owner;
    ASSERT_TRUE(owner.Create(name.c_str(), ""));
    const pid_t child = ::fork();
    if (child == 0) {
        // The group goes first, because after setuid the process no longer has the right to change
        // it.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(3);
        // Exit status 0 means that the send failed, which is the result wanted; 1 means that it
        // was accepted, and 3 that the user could not be changed.
        const CString pipe = CString(name.c_str()) + "-Event";
        const char text[] = "\"p\" \"evil.html\"";
        ::_exit(NamedPipeSend(pipe, text, sizeof text, 1000) ? 1 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(owner.WaitFor(1));
    EXPECT_TRUE(owner.texts.empty());
}
