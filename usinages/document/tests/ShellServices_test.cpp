// The application base and the shell services: program path, time texts, opening targets with
// the desktop's handler, starting the help browser.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "ScratchHome.h"
#include "document/KaldoApp.h"

namespace {

// A program of the scratch home that writes its arguments, one a line, into a file.
std::string FakeProgram(ScratchHome& home, const std::string& name, const std::string& out)
{
    const std::string bin = home / "bin";
    std::filesystem::create_directories(bin);
    const std::string path = bin + "/" + name;
    std::ofstream f(path);
    f << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" << out << ".part\"\nmv \""
      << out << ".part\" \"" << out << "\"\n";
    f.close();
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return bin;
}

std::string WaitFor(const std::string& path)
{
    for (int i = 0; i < 100 && !std::filesystem::exists(path); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

}  // namespace

TEST(ShellServices, ProgramPathAndFolder)
{
    CKaldoApp app;
    EXPECT_FALSE(app.m_strProgramPath.IsEmpty());
    ASSERT_FALSE(app.m_strProgramFolder.IsEmpty());
    const char last = app.m_strProgramFolder[app.m_strProgramFolder.GetLength() - 1];
    EXPECT_NE(last, '/');
    EXPECT_NE(last, '\\');
    EXPECT_EQ(app.m_strProgramPath.Find(app.m_strProgramFolder), 0);
}

TEST(ShellServices, FormatTime)
{
    CString out = "old";
    EXPECT_EQ(FormatTime(nullptr, out, 0), "");
    EXPECT_EQ(FormatTime("%Y", out, 86400 * 365), "1971");
    // A result of 128 characters or more does not fit: empty.
    EXPECT_EQ(FormatTime(std::string(127, 'a').c_str(), out, 0).GetLength(), 127);
    EXPECT_EQ(FormatTime(std::string(128, 'a').c_str(), out, 0), "");
    EXPECT_EQ(FormatTime((std::string(123, 'a') + "%Y").c_str(), out, 0).GetLength(), 127);
    EXPECT_EQ(FormatTime((std::string(124, 'a') + "%Y").c_str(), out, 0), "");
}

TEST(ShellServices, OpenWithShellHandsTheTargetAsOneArgument)
{
    ScratchHome home("shell");
    const std::string out = home / "args.txt";
    const std::string bin = FakeProgram(home, "xdg-open", out);
    home.Set("PATH", bin + ":/usr/bin:/bin");
    // C:\dir\page.htm goes to the shell as C:/dir/page.htm, which the file layer finds in the
    // home folder (the root of drive C:).
    std::filesystem::create_directories(home / "dir");
    std::ofstream(home / "dir/page.htm") << "<html/>";
    struct Case {
        std::string target;
        std::string received;
    } cases[] = {
        {"MAILTO:a@b", "MAILTO:a@b\n"},
        {"mailto:x@y.z?subject=Pi ce; rm -rf $HOME", "mailto:x@y.z?subject=Pi ce; rm -rf $HOME\n"},
        {"C:\\dir\\page.htm", home / "dir/page.htm\n"},
        {"http://site/a b\"c`x`", "http://site/a b\"c`x`\n"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(out);
        EXPECT_GT(OpenWithShell(c.target.c_str(), SW_SHOWNORMAL), 32) << c.target;
        EXPECT_EQ(WaitFor(out), c.received) << c.target;
    }
}

TEST(ShellServices, StartHelpBrowser)
{
    ScratchHome home("help");
    const std::string out = home / "help.txt";
    const std::string bin = FakeProgram(home, "helpnav", out);
    // The browser stays until it is let go (two minutes at most): a start that waited for
    // its end would take that long.
    const std::string release = home / "release";
    std::ofstream(bin + "/helpnav", std::ios::app)
        << "i=0; while [ ! -e \"" << release << "\" ] && [ $i -lt 1200 ]; do sleep 0.1; i=$((i+1)); done\n";
    EXPECT_FALSE(StartHelpBrowser(bin.c_str(), "", "x"));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(StartHelpBrowser((bin + "/").c_str(), "helpnav", "000270 \"quoted\" $x"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));   // no wait
    EXPECT_EQ(WaitFor(out), "000270 \"quoted\" $x\n");
    std::ofstream(release) << "";
}
