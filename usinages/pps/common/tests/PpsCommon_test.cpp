// What the post-processor plug-ins share: the option text of a run, the temporary files, the
// hand-off of the finished file, the help opener and the word-format preview.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "base/msgbox.h"
#include "base/profile.h"
#include "PpsFormatSample.h"
#include "PpsOutput.h"
#include "PpsRunOptions.h"

namespace {

TEST(PpsRunOptions, WholeWordsOnly)
{
    static const char* const ngc[] = {"-ngc", nullptr};
    const struct {
        const char* options;
        const char* token;
        const char* path;
        bool edit;
        bool ignoreNgc;
    } cases[] = {
        {"", "", "", false, false},
        {"/data/pp_config/mill.dpp -m:2 ", "-m:2", "/data/pp_config/mill.dpp", false, false},
        {"/data/pp_config/mill.dpp   ", "", "/data/pp_config/mill.dpp", false, false},
        {"mill.dpp -m:2", "-m:2", "mill.dpp", false, false},
        {"-m:7", "-m:7", "", false, false},
        {"mill.dpp -ngc -m:1 ", "-m:1", "mill.dpp", false, true},
        {"mill.dpp -ngc -m:1 ", "-m:1", "mill.dpp -ngc", false, false},
        {"-ngc", "", "", false, true},
        {"mill.dpp -e", "", "mill.dpp", true, false},
        {"-e mill.dpp -m:4 ", "-m:4", "mill.dpp", true, false},
        // Hyphens inside the path are part of it.
        {"/data/pp_config/my-mill.dpp -m:3 ", "-m:3", "/data/pp_config/my-mill.dpp", false, false},
        {"/data/pp-exports/a.dpp", "", "/data/pp-exports/a.dpp", false, false},
        {"/home/u/my-ngc-e/x-e.dpp", "", "/home/u/my-ngc-e/x-e.dpp", false, true},
        {"/data/my configs/a-e b.dpp -m:2 ", "-m:2", "/data/my configs/a-e b.dpp", false, false},
    };
    for (const auto& c : cases) {
        const CPpsRunOptions o = Pps_ParseRunOptions(c.options, c.ignoreNgc ? ngc : nullptr);
        EXPECT_STREQ(o.MachineToken, c.token) << c.options;
        EXPECT_STREQ(o.ConfigPath, c.path) << c.options;
        EXPECT_EQ(o.EditAsked, c.edit) << c.options;
        EXPECT_EQ(o.ShowDialog(), c.edit || std::string(c.path).empty()) << c.options;
    }
}

TEST(PpsFormatSample, BothRuleSets)
{
    struct Case {
        const char* word;
        const char* format;
        int forced;
        const char* withMarks;
        const char* plusOnly;
    } cases[] = {
        {"X", "4.3", 0, "X1234.123", "X1234.123"},
        {"X", "04.3", 0, "X0123.123", "X0123.123"},  // a leading zero counts one digit less
        {"G", "02", 0, "G01", "G01"},
        {"S", "4.", 1, "S1234.", "S1234."},
        {"R", "+4.3", 0, "R+1234.123", "R+1234.123"},
        {"R", "--4.3", 0, "R-1234.123", "#########"},
        {"R", "-4.3", 0, "R1234.123", "#########"},
        {"X", " 4.3 ", 1, "X1234.123", "X1234.123"},
        {"X", "4.03", 0, "X1234.120", "X1234.120"},
        {"X", "", 0, "#########", "#########"},
        {"X", "+", 0, "#########", "#########"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Pps_FormatSample(c.word, c.format, c.forced, true), c.withMarks) << c.format;
        EXPECT_EQ(Pps_FormatSample(c.word, c.format, c.forced, false), c.plusOnly) << c.format;
    }
    // Without the marks every blank goes, also inside.
    EXPECT_EQ(Pps_FormatSample("X", "4 . 3", 0, false), "X1234.123");
}

class PpsFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/pps_common_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        data = pattern;
        // A settings store of the test's own.
        const char* config = getenv("XDG_CONFIG_HOME");
        savedConfig = config ? config : "";
        setenv("XDG_CONFIG_HOME", (data + "/config").c_str(), 1);
        SetMessageBoxHandler([this](const MessageBoxRequest& r) {
            boxes.push_back(r.text.GetString());
            return IDOK;
        });
    }
    void TearDown() override
    {
        SetMessageBoxHandler(nullptr);
        if (savedConfig.empty())
            unsetenv("XDG_CONFIG_HOME");
        else
            setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
        std::error_code ec;
        std::filesystem::permissions(data, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(data, ec);
    }
    // A program that appends its arguments, one a line, to 'record'.
    static void Recorder(const std::string& path, const std::string& record)
    {
        std::ofstream(path) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << record << "'; done\n";
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }
    static std::string WaitForFile(const std::string& path)
    {
        for (int i = 0; i < 300 && !std::filesystem::exists(path); ++i)
            usleep(10000);
        usleep(30000);
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    int TempFiles() const
    {
        int n = 0;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(data + "/temp", ec))
            n += e.path().filename().string().rfind("TMP", 0) == 0;
        return n;
    }
    // PATH with a folder of its own first, for the shell's open.
    void PathFirst(const std::string& folder)
    {
        const char* old = getenv("PATH");
        savedPath = old ? old : "";
        setenv("PATH", (folder + ":" + savedPath).c_str(), 1);
    }
    void RestorePath() { setenv("PATH", savedPath.c_str(), 1); }

    std::string data, savedPath, savedConfig;
    std::vector<std::string> boxes;
};

TEST_F(PpsFilesTest, TemporaryFilesAreUniqueAndRemovedOnClose)
{
    CPpsTempFile a, b;
    // A data folder ending with "/": "temp" without a doubled separator.
    ASSERT_TRUE(Pps_OpenTempFile(a, (data + "/").c_str(), "dossier %s", "fichier "));
    ASSERT_TRUE(Pps_OpenTempFile(b, data.c_str(), "dossier %s", "fichier "));
    EXPECT_EQ(std::string(a.Name).rfind(data + "/temp/TMP", 0), 0u) << a.Name;
    EXPECT_NE(std::string(a.Name), std::string(b.Name));
    EXPECT_EQ(TempFiles(), 2);
    fputs("ligne\r\n", a.File);
    rewind(a.File);
    char line[16] = {};
    ASSERT_NE(fgets(line, sizeof line, a.File), nullptr);
    EXPECT_STREQ(line, "ligne\r\n");
    EXPECT_TRUE(a.Close());
    EXPECT_TRUE(b.Close());
    EXPECT_EQ(TempFiles(), 0);
    EXPECT_TRUE(boxes.empty());

    // A temporary folder that cannot be made: the folder's message, then the file's. The folder
    // goes before its parent is made read-only (where the user can be refused: not as root).
    std::filesystem::remove_all(data + "/temp");
    std::filesystem::permissions(data, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    if (access(data.c_str(), W_OK) != 0) {
        CPpsTempFile c;
        EXPECT_FALSE(Pps_OpenTempFile(c, data.c_str(), "Impossible de creer le dossier temporaire %s",
                                      "Impossible d'ouvrir "));
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[0], "Impossible de creer le dossier temporaire " + data + "\\temp");
        EXPECT_EQ(boxes[1].rfind("Impossible d'ouvrir " + data, 0), 0u) << boxes[1];
    }
}

TEST_F(PpsFilesTest, ACloseThatLosesBytesIsReported)
{
    FILE* full = fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    fputs("G0 X1\r\n", full);
    EXPECT_FALSE(Pps_CloseChecked(full));
    EXPECT_EQ(full, nullptr);
    FILE* none = nullptr;
    EXPECT_TRUE(Pps_CloseChecked(none));
}

TEST_F(PpsFilesTest, HandOffChain)
{
    const std::string host = data + "/bin";
    std::filesystem::create_directories(host);
    const std::string record = data + "/telvo.txt";
    Recorder(host + "/telvo", record);
    const std::string ncPath = data + "/NC Programs/a \"b\" $(rm -rf x); c.iso";

    // No editor: Telvo with exactly the file's full path and the token.
    Pps_HandOff("", host.c_str(), ncPath.c_str(), "-m:2");
    EXPECT_EQ(WaitForFile(record), ncPath + "\n-m:2\n");

    // An editor that cannot start passes to Telvo.
    std::filesystem::remove(record);
    Pps_HandOff((data + "/no-such-editor").c_str(), host.c_str(), ncPath.c_str(), "-m:2");
    EXPECT_EQ(WaitForFile(record), ncPath + "\n-m:2\n");

    // A working editor gets the same two arguments.
    const std::string editorRecord = data + "/editor.txt";
    Recorder(data + "/myeditor", editorRecord);
    std::filesystem::remove(record);
    Pps_HandOff((data + "/myeditor").c_str(), host.c_str(), ncPath.c_str(), "-m:5");
    EXPECT_EQ(WaitForFile(editorRecord), ncPath + "\n-m:5\n");
    EXPECT_FALSE(std::filesystem::exists(record));

    // The chains themselves: "-" opens the file in the shell first; Telvo missing goes on to
    // the text editor (when there is one) and the shell.
    const auto dashChain = Pps_HandOffChain("-", host.c_str(), ncPath.c_str(), "-m:2");
    ASSERT_GE(dashChain.size(), 3u);
    EXPECT_TRUE(dashChain.front().empty());
    EXPECT_STREQ(dashChain[1][0], (host + "/telvo").c_str());
    EXPECT_TRUE(dashChain.back().empty());
    const auto plain = Pps_HandOffChain("", host.c_str(), ncPath.c_str(), "");
    ASSERT_GE(plain.size(), 2u);
    EXPECT_EQ(plain.front().size(), 2u);  // no empty token argument
}

TEST_F(PpsFilesTest, TelvoMissingGoesToTheTextEditorThenTheShell)
{
    const std::string bin = data + "/path";
    std::filesystem::create_directories(bin);
    const std::string editorRecord = data + "/gedit.txt", openRecord = data + "/opened.txt";
    Recorder(bin + "/xdg-open", openRecord);
    PathFirst(bin);
    const std::string ncPath = data + "/prog.iso";
    std::ofstream(ncPath) << "G0\n";
    // No text editor in PATH but ours: the shell's open gets the file alone.
    Pps_HandOff("", (data + "/no-host").c_str(), ncPath.c_str(), "-m:2");
    EXPECT_EQ(WaitForFile(openRecord), ncPath + "\n");
    // A text editor first in PATH gets the file alone.
    Recorder(bin + "/gedit", editorRecord);
    Pps_HandOff("", (data + "/no-host").c_str(), ncPath.c_str(), "-m:2");
    RestorePath();
    EXPECT_EQ(WaitForFile(editorRecord), ncPath + "\n");
}

TEST_F(PpsFilesTest, DashHandsTheFileToTheShellsOpen)
{
    const std::string bin = data + "/path";
    std::filesystem::create_directories(bin);
    const std::string record = data + "/opened.txt";
    Recorder(bin + "/xdg-open", record);
    PathFirst(bin);
    const std::string ncPath = data + "/prog.iso";
    std::ofstream(ncPath) << "G0\n";
    Pps_HandOff("-", data.c_str(), ncPath.c_str(), "-m:2");
    RestorePath();
    EXPECT_EQ(WaitForFile(record), ncPath + "\n");
}

TEST_F(PpsFilesTest, HelpPagesOpenWithTheClassCommandOrTheShell)
{
    const std::string bin = data + "/path";
    std::filesystem::create_directories(bin);
    const std::string shellRecord = data + "/shell.txt", browserRecord = data + "/browser.txt";
    Recorder(bin + "/xdg-open", shellRecord);
    Recorder(data + "/browser", browserRecord);
    PathFirst(bin);
    const std::string page = data + "/my pps/Nexolin.htm";
    std::filesystem::create_directories(data + "/my pps");
    std::ofstream(page) << "<html></html>";

    // No class command: the shell's open with the page as its one argument.
    HKEY k = nullptr;
    RegDeleteTree(HKEY_CLASSES_ROOT, ".htm");
    Pps_OpenHelpPage(nullptr, page.c_str(), true);
    EXPECT_EQ(WaitForFile(shellRecord), page + "\n");

    // A class command: cut at its "%1", the page appended as one argument.
    ASSERT_EQ(RegCreateKeyEx(HKEY_CLASSES_ROOT, ".htm", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
              ERROR_SUCCESS);
    RegSetValueEx(k, "", 0, REG_SZ, reinterpret_cast<const BYTE*>("TestPage"), 9);
    RegCloseKey(k);
    const std::string command = "\"" + data + "/browser\" --new \"%1\"";
    ASSERT_EQ(RegCreateKeyEx(HKEY_CLASSES_ROOT, "TestPage\\shell\\open\\command", 0, nullptr, 0, KEY_ALL_ACCESS,
                             nullptr, &k, nullptr),
              ERROR_SUCCESS);
    RegSetValueEx(k, "", 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                  static_cast<DWORD>(command.size() + 1));
    RegCloseKey(k);
    std::filesystem::remove(shellRecord);
    Pps_OpenHelpPage(nullptr, page.c_str(), true);
    EXPECT_EQ(WaitForFile(browserRecord), "--new\n" + page + "\n");
    EXPECT_FALSE(std::filesystem::exists(shellRecord));
    // The shell first: the class command is not needed.
    std::filesystem::remove(browserRecord);
    Pps_OpenHelpPage(nullptr, page.c_str(), false);
    EXPECT_EQ(WaitForFile(shellRecord), page + "\n");
    EXPECT_FALSE(std::filesystem::exists(browserRecord));
    RegDeleteTree(HKEY_CLASSES_ROOT, ".htm");
    RegDeleteTree(HKEY_CLASSES_ROOT, "TestPage");
    RestorePath();
}

} // namespace
