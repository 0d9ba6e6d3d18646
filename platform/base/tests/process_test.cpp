/*
 * Starts real child programs and checks what reaches them and what comes back: arguments, working
 * folder, open descriptors, exit codes, time limits and captured output. The helper program writes
 * a report file that Parse turns back into fields for comparison. The fixtures give each of their
 * tests a temporary folder, and the shell tests also put a script named xdg-open at the front of
 * PATH to record what would have been opened. PATH and the variable naming the record file belong
 * to the whole process, so they are put back after each shell test.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "base/process.h"

namespace {

// Reads the bytes unchanged; a file that cannot be opened gives an empty string.
std::string ReadFile(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// Waits for a file that a program started without waiting writes.
bool WaitForFile(const std::string& path, int ms = 5000)
{
    // One try every 10 ms, so the default of 5000 allows 500 tries. A limit below 10 makes no try
    // at all and returns false.
    for (int i = 0; i < ms / 10; ++i) {
        // Existence is enough to know the file is complete: the helper and the xdg-open script
        // both write a ".part" file and rename it when done.
        if (access(path.c_str(), F_OK) == 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// The helper's report in parsed form. fds holds each descriptor followed by a comma, such as
// "3,5,", and is empty when the child had none above 2.
struct Report {
    std::string cwd;
    std::string fds;
    std::vector<std::string> args;
};

// Reads the two header lines, then the arguments by their byte lengths. Because the length decides
// where an argument ends, it may itself hold colons or line breaks: "9:two\nlines" is one argument
// of nine bytes.
Report Parse(const std::string& text)
{
    Report r;
    size_t pos = 0;
    auto line = [&]() {
        const size_t end = text.find('\n', pos);
        std::string l = text.substr(pos, end - pos);
        pos = end + 1;
        return l;
    };
    // "cwd:" and "fds:" are both four characters long.
    r.cwd = line().substr(4);
    r.fds = line().substr(4);
    while (pos < text.size()) {
        const size_t colon = text.find(':', pos);
        const size_t len = std::stoul(text.substr(pos, colon - pos));
        r.args.push_back(text.substr(colon + 1, len));
        // Steps over the colon, the bytes and the line break after them. For "3:abc\n" at position
        // 0 the colon is at 1 and the next entry starts at 6.
        pos = colon + 1 + len + 1;
    }
    return r;
}

class ProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name into its argument, so this has to be a writable array and
        // not a literal.
        char tmpl[] = "/tmp/mivo-process-test-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override { (void)std::system(("rm -rf '" + dir + "'").c_str()); }
    std::string dir;
};

TEST_F(ProcessTest, ArgumentsArriveUnchangedAndTheExitCodeComesBack)
{
    const std::string out = dir + "/report";
    // Blanks, quotes, shell characters, back-slashes, an empty argument, a
    // line break and a Windows-1252 letter (which the child gets in UTF-8).
    const std::vector<CString> args = {
        "C:\\Program Files\\x.usi", "say \"hello\" 'there'", "", "$(touch " + CString(dir.c_str()) + "/pwned); `id` | > <",
        "*", "two\nlines", "trailing back-slash\\", "ferm\xE9",
    };
    // The helper uses up the report path and the exit code itself and reports what follows, so the
    // report lines up with args alone.
    std::vector<CString> argv = {MIVO_TEST_CHILD, CString(out.c_str()), "7"};
    argv.insert(argv.end(), args.begin(), args.end());
    HPROCESS p = StartProcess(argv, dir.c_str());
    ASSERT_NE(p, nullptr) << GetLastErrorText().GetString();
    EXPECT_GT(GetProcessId(p), 0u);
    // The report may be read without polling below, because the child has ended by then.
    EXPECT_EQ(WaitForProcess(p, 10000), WAIT_OBJECT_0);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(p, &code));
    EXPECT_EQ(code, 7u);
    EXPECT_TRUE(CloseProcessHandle(p));

    const Report r = Parse(ReadFile(out));
    // getcwd in the child gives a path with symbolic links resolved, so the expected folder has to
    // be resolved too.
    char real[4096];
    ASSERT_NE(realpath(dir.c_str(), real), nullptr);
    EXPECT_EQ(r.cwd, real);
    ASSERT_EQ(r.args.size(), args.size());
    // The last argument is left out of the loop because its bytes change on the way: E9 arrives as
    // C3 A9.
    for (size_t i = 0; i + 1 < args.size(); ++i)
        EXPECT_EQ(r.args[i], args[i].str()) << i;
    EXPECT_EQ(r.args.back(), "ferm\xC3\xA9");
    EXPECT_NE(access((dir + "/pwned").c_str(), F_OK), 0);  // no shell saw the text
}

TEST_F(ProcessTest, RunWaitsAndTheChildInheritsNoOtherFile)
{
    // An open file of the program without close-on-exec.
    const int fd = open((dir + "/held").c_str(), O_CREAT | O_WRONLY, 0600);
    // The helper does not report descriptors 0 to 2, so a lower number here would make the check
    // below pass without proving anything.
    ASSERT_GE(fd, 3);
    DWORD code = 99;
    const std::string out = dir + "/report";
    ASSERT_TRUE(RunProcess({MIVO_TEST_CHILD, CString(out.c_str()), "0"}, &code));
    // Closed after the run, so that it was open while the child started.
    close(fd);
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(Parse(ReadFile(out)).fds, "");

    // 255 is the highest exit status a Unix process can hand to its parent, as eight bits of it
    // arrive.
    ASSERT_TRUE(RunProcess({MIVO_TEST_CHILD, CString(out.c_str()), "255"}, &code));
    EXPECT_EQ(code, 255u);
}

TEST_F(ProcessTest, ProgramNamesAndFailures)
{
    DWORD code = 0;
    // Windows separators and a ".exe" the program file does not have.
    std::string winPath = std::string(MIVO_TEST_CHILD) + ".exe";
    for (char& c : winPath)
        if (c == '/')
            c = '\\';
    const std::string out = dir + "/report";
    ASSERT_TRUE(RunProcess({CString(winPath.c_str()), CString(out.c_str()), "3"}, &code)) << GetLastErrorText().GetString();
    EXPECT_EQ(code, 3u);
    // A bare name is searched in PATH (never a shell).
    ASSERT_TRUE(RunProcess({"true"}, &code));
    EXPECT_EQ(code, 0u);
    ASSERT_TRUE(RunProcess({"false"}, &code));
    EXPECT_EQ(code, 1u);

    EXPECT_EQ(StartProcess({"no-such-program-anywhere"}), nullptr);
    // The error text names the program that could not be started.
    EXPECT_NE(GetLastErrorText().Find("no-such-program-anywhere"), -1);
    EXPECT_EQ(StartProcess({}), nullptr);
    // A missing working folder makes the start itself fail; the child is not run in some other
    // folder.
    EXPECT_EQ(StartProcess({MIVO_TEST_CHILD, "x", "0"}, (dir + "/missing-folder").c_str()), nullptr);
    EXPECT_FALSE(GetLastErrorText().IsEmpty());
    EXPECT_FALSE(RunProcess({"no-such-program-anywhere"}, &code));
    EXPECT_EQ(WaitForProcess(nullptr, 0), WAIT_FAILED);
}

TEST_F(ProcessTest, TimedWaitAndTermination)
{
    // The "-" fills the place of the report path: in sleep mode the helper returns before it
    // writes any report.
    HPROCESS p = StartProcess({MIVO_TEST_CHILD, "-", "sleep:20000"});
    ASSERT_NE(p, nullptr);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(WaitForProcess(p, 100), WAIT_TIMEOUT);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(100));
    // Before the child's 20 s: the wait ended by its limit, not by the child's end.
    EXPECT_LT(waited, std::chrono::milliseconds(10000));
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(p, &code));
    // Asking a running process for its exit code succeeds and gives STILL_ACTIVE, so success alone
    // does not mean that it has ended.
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_TRUE(TerminateProcess(p, 9));
    // A wait of 0 does not block, so the process has to be seen as ended right after
    // TerminateProcess returns.
    EXPECT_EQ(WaitForProcess(p, 0), WAIT_OBJECT_0);
    ASSERT_TRUE(GetExitCodeProcess(p, &code));
    EXPECT_EQ(code, 9u);
    EXPECT_FALSE(TerminateProcess(p, 1));  // already ended
    CloseProcessHandle(p);

    // Closing the handle of a running process lets it run on.
    const std::string out = dir + "/late";
    p = StartProcess({MIVO_TEST_CHILD, CString(out.c_str()), "0"});
    ASSERT_NE(p, nullptr);
    CloseProcessHandle(p);
    EXPECT_TRUE(WaitForFile(out));
}

// The program name follows a simpler rule than the arguments after it: a back-slash before its
// closing quote stays a back-slash, where in an argument it would make the quote literal. Inside a
// quoted argument two quotes give one, so "say ""hi""" reads as say "hi". An empty or blank line
// gives no entries.
TEST(CommandLine, SplitsByTheWindowsRules)
{
    struct Case {
        const char* line;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"\"C:\\KALDO\\helpnav\\helpnav.exe\" \"C:\\KALDO\\aide\\index.htm\"",
         {"C:\\KALDO\\helpnav\\helpnav.exe", "C:\\KALDO\\aide\\index.htm"}},
        {"prog  a\tb   ", {"prog", "a", "b"}},
        {"  prog", {"prog"}},
        {"C:\\dir\\prog.exe \"two words\" x", {"C:\\dir\\prog.exe", "two words", "x"}},
        {"p \"\"", {"p", ""}},
        {"p a\\\\b", {"p", "a\\\\b"}},              // back-slashes without a quote stay
        {"p a\\\"b", {"p", "a\"b"}},                // 2n+1 before a quote: literal quote
        {"p \"a\\\\\" b", {"p", "a\\", "b"}},       // 2n before a quote: n, and the quote closes
        {"p \"say \"\"hi\"\"\"", {"p", "say \"hi\""}},
        {"p ab\"c d\"e", {"p", "abc de"}},
        {"\"C:\\trailing\\\" x", {"C:\\trailing\\", "x"}},  // the program keeps its back-slashes
        {"", {}},
        {"   ", {}},
    };
    for (const Case& c : cases) {
        const std::vector<CString> got = SplitCommandLine(c.line);
        std::vector<std::string> strs;
        for (const CString& s : got)
            strs.push_back(s.str());
        EXPECT_EQ(strs, c.args) << c.line;
    }
}

// A stand-in xdg-open that writes its arguments where the test looks.
class ShellTest : public ProcessTest {
protected:
    void SetUp() override
    {
        ProcessTest::SetUp();
        const std::string script = dir + "/xdg-open";
        std::ofstream f(script);
        // Each argument goes on a line of its own, so an address that was split on its blank would
        // show up as two lines.
        f << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$MIVO_FAKE_OPEN.part\"\n"
             "mv \"$MIVO_FAKE_OPEN.part\" \"$MIVO_FAKE_OPEN\"\n";
        // Closing flushes the text, so the script is whole before anything runs it.
        f.close();
        chmod(script.c_str(), 0755);
        const char* path = std::getenv("PATH");
        oldPath = path ? path : "";
        // The test folder comes first so that the script wins over an installed xdg-open; the old
        // folders stay because the script itself needs mv.
        setenv("PATH", (dir + ":" + oldPath).c_str(), 1);
        record = dir + "/opened";
        setenv("MIVO_FAKE_OPEN", record.c_str(), 1);
    }
    void TearDown() override
    {
        // PATH must be back before the base class cleans up: its rm is found through PATH, and one
        // test leaves the test folder as the only entry.
        setenv("PATH", oldPath.c_str(), 1);
        unsetenv("MIVO_FAKE_OPEN");
        ProcessTest::TearDown();
    }
    // Returns what the script recorded and deletes the record, so that the next call cannot read
    // an old one. When nothing comes in time, the text returned makes the comparison fail with a
    // readable message.
    std::string Opened()
    {
        if (!WaitForFile(record))
            return "(nothing opened)";
        std::string s = ReadFile(record);
        unlink(record.c_str());
        return s;
    }
    std::string oldPath;
    std::string record;
};

// ShellExecute returns its status as an HINSTANCE: values above 32 mean success, the others are
// error codes.
INT_PTR Result(HINSTANCE h)
{
    return reinterpret_cast<INT_PTR>(h);
}

TEST_F(ShellTest, OpenHandsLinksAndFilesToTheDesktop)
{
    EXPECT_GT(Result(ShellExecute(nullptr, "open", "https://example.org/a b?x=1&y=$(id)", nullptr, nullptr, SW_SHOW)), 32);
    EXPECT_EQ(Opened(), "https://example.org/a b?x=1&y=$(id)\n");
    EXPECT_GT(Result(ShellExecute(nullptr, nullptr, "mailto:support@example.org", nullptr, nullptr, SW_SHOW)), 32);
    EXPECT_EQ(Opened(), "mailto:support@example.org\n");

    // A document with a Windows path.
    const std::string doc = dir + "/rapport des usinages.htm";
    // The temporary stream is closed at the end of the statement, so the document exists before it
    // is opened.
    std::ofstream(doc) << "<html></html>";
    std::string winDoc = doc;
    for (char& c : winDoc)
        if (c == '/')
            c = '\\';
    EXPECT_GT(Result(ShellExecute(nullptr, "open", winDoc.c_str(), nullptr, nullptr, SW_SHOW)), 32);
    EXPECT_EQ(Opened(), doc + "\n");

    // A missing file in an existing folder and a missing folder give different codes, as the next
    // two checks show.
    EXPECT_EQ(Result(ShellExecute(nullptr, "open", (dir + "/missing.htm").c_str(), nullptr, nullptr, SW_SHOW)),
              SE_ERR_FNF);
    EXPECT_EQ(Result(ShellExecute(nullptr, "open", (dir + "/no/missing.htm").c_str(), nullptr, nullptr, SW_SHOW)),
              SE_ERR_PNF);
    // The document exists, so it is the verb "print" that is turned down here.
    EXPECT_EQ(Result(ShellExecute(nullptr, "print", doc.c_str(), nullptr, nullptr, SW_SHOW)), SE_ERR_NOASSOC);
    EXPECT_LE(Result(ShellExecute(nullptr, "open", "", nullptr, nullptr, SW_SHOW)), 32);

    // Without any xdg-open, links have no association.
    setenv("PATH", dir.c_str(), 1);
    // PATH now names the test folder alone, so with the script gone an installed xdg-open is not
    // found either.
    unlink((dir + "/xdg-open").c_str());
    EXPECT_EQ(Result(ShellExecute(nullptr, "open", "https://example.org", nullptr, nullptr, SW_SHOW)), SE_ERR_NOASSOC);
}

// Only web addresses go to the opener, whole, as one argument.
TEST_F(ShellTest, WebAddressesOnlyAreOpened)
{
    struct Case {
        const char* address;
        bool opened;
    } cases[] = {
        {"https://example.org/notes?x=1&y=$(id);rm -rf ~", true},
        {"HTTP://example.org/a b", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:support@example.org", false},
        {"https://", false},
        {"http:///etc/passwd", false},
        {"https://example.org/\n--help", false},
        {"--help", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(OpenWebAddress(c.address) != FALSE, c.opened);
        if (c.opened)
            EXPECT_EQ(Opened(), std::string(c.address) + "\n");
    }
    EXPECT_FALSE(OpenWebAddress(nullptr));
    // Opened has removed the record of each accepted address, so a file found here would come from
    // a refused one.
    EXPECT_NE(access(record.c_str(), F_OK), 0);
}

TEST_F(ShellTest, OpenRunsProgramsWithTheirParameters)
{
    const std::string out = dir + "/report";
    // Splits into the report path, 5, "-cvers=3.2 beta" and plain; the helper uses up the first
    // two and reports the rest.
    const std::string params = "\"" + out + "\" 5 \"-cvers=3.2 beta\" plain";
    SHELLEXECUTEINFO info;
    // This flag asks for the process handle in hProcess, which the caller then has to close.
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpFile = MIVO_TEST_CHILD;
    info.lpParameters = params.c_str();
    info.lpDirectory = dir.c_str();
    info.nShow = SW_SHOW;
    ASSERT_TRUE(ShellExecuteEx(&info));
    EXPECT_GT(Result(info.hInstApp), 32);
    ASSERT_NE(info.hProcess, nullptr);
    EXPECT_EQ(WaitForProcess(info.hProcess, 10000), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeProcess(info.hProcess, &code);
    EXPECT_EQ(code, 5u);
    CloseProcessHandle(info.hProcess);
    const Report r = Parse(ReadFile(out));
    EXPECT_EQ(r.args, (std::vector<std::string>{"-cvers=3.2 beta", "plain"}));

    // WinExec: a whole command line, started without waiting.
    unlink(out.c_str());
    // The earlier report is gone, so WaitForFile can only succeed on the one that this start
    // writes.
    const std::string line = "\"" + std::string(MIVO_TEST_CHILD) + "\" \"" + out + "\" 0 \"a b\" c";
    // WinExec reports success with values above 31; the 2 expected further down is the code for a
    // file that was not found.
    EXPECT_GT(WinExec(line.c_str(), SW_SHOW), 31u);
    ASSERT_TRUE(WaitForFile(out));
    EXPECT_EQ(Parse(ReadFile(out)).args, (std::vector<std::string>{"a b", "c"}));
    EXPECT_EQ(WinExec("no-such-program-anywhere x", SW_SHOW), 2u);
}

}  // namespace

// Covers the four results of RunProcessForOutput. The numbers passed are the time limit in
// milliseconds and the largest output in bytes; the exit code is checked only where the program
// ended by itself.
TEST(ProcessOutput, TheOutputComesBackWithinTheTimeLimit)
{
    std::string out;
    DWORD code = 0;
    EXPECT_EQ(RunProcessForOutput({"/bin/sh", "-c", "printf 'a b\\n'; printf 'c'; exit 3"}, 5000, 1024, &out, &code),
              RUN_DONE);
    EXPECT_EQ(out, "a b\nc");
    EXPECT_EQ(code, 3u);
    // More than the limit of output: ended.
    EXPECT_EQ(RunProcessForOutput({"/bin/sh", "-c", "yes"}, 5000, 4096, &out, &code), RUN_TOO_MUCH_OUTPUT);
    // yes would print forever, so the limit has to end it, and what was kept must not go beyond
    // that limit.
    EXPECT_LE(out.size(), 4096u);
    // Over the time: ended by its own id.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(RunProcessForOutput({"/bin/sleep", "600"}, 300, 1024, &out, &code), RUN_TIMED_OUT);
    // Well before the program's own end: the limit ended it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(300));
    // A program that closes its output but goes on running is waited for within the limit.
    EXPECT_EQ(RunProcessForOutput({"/bin/sh", "-c", "exec >&-; exec sleep 30"}, 300, 1024, &out, &code), RUN_TIMED_OUT);
    // A program that cannot be started has a result of its own and is not reported through an exit
    // code.
    EXPECT_EQ(RunProcessForOutput({"/nonexistent/program"}, 300, 1024, &out, &code), RUN_NOT_STARTED);
}
