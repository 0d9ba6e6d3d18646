// The desktop entry and the type of NC programs, checked by the desktop's own tools in a
// scratch data folder (nothing is installed for the user).
#include "base/process.h"
#include "fleetbank/tests/FleetbankTestUtil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Runs the desktop's own tools on the files Telvo installs and reads the outcome as text. The
// first test validates the entry and looks for exact lines in it. The second builds a private MIME
// folder, has the database generated there and works out from its glob list which type each
// extension ends up with. Read loads a file byte for byte for both; one that cannot be opened
// reads as an empty string.
std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(TelvoDesktop, TheEntryIsValidAndOpensNcPrograms)
{
    const std::string entry = std::string(TELVO_DESKTOP_FOLDER) + "/telvo.desktop";
    DWORD code = 1;
    ASSERT_TRUE(RunProcess({"desktop-file-validate", entry.c_str()}, &code));
    EXPECT_EQ(code, 0u);
    const std::string text = Read(entry);
    // The line ends in the searched text pin down the whole line, so a longer command or a second
    // type in the list would not match.
    EXPECT_NE(text.find("\nExec=telvo %f\n"), std::string::npos);
    EXPECT_NE(text.find("\nMimeType=application/x-telvo-nc-program;\n"), std::string::npos);
    EXPECT_EQ(text.find("x-cd-image"), std::string::npos);
}

TEST(TelvoDesktop, IsoKeepsTheDiscImageTypeAndTheMachineExtensionsAreNcPrograms)
{
    fbtest::TempDir dir;
    const std::string mime = std::string(dir.path()) + "/mime";
    fs::create_directories(mime + "/packages");
    // The desktop's own types beside ours, as an installation has them.
    fs::copy_file("/usr/share/mime/packages/freedesktop.org.xml", mime + "/packages/freedesktop.org.xml");
    fs::copy_file(std::string(TELVO_DESKTOP_FOLDER) + "/telvo-nc-program.xml", mime + "/packages/telvo-nc-program.xml");
    const std::string package = Read(mime + "/packages/telvo-nc-program.xml");
    EXPECT_EQ(package.find("x-cd-image"), std::string::npos) << "no alias or parent of the disc image";
    DWORD code = 1;
    ASSERT_TRUE(RunProcess({"update-mime-database", mime.c_str()}, &code));
    ASSERT_EQ(code, 0u);
    // weight:type:glob lines; the heaviest type of a glob is the one the desktop takes.
    std::map<std::string, std::pair<int, std::string>> heaviest;
    std::map<std::string, int> ours;
    // update-mime-database writes globs2 from the packages folder, so both packages have to be in
    // place before it runs.
    std::istringstream globs(Read(mime + "/globs2"));
    std::string line;
    while (std::getline(globs, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        const size_t a = line.find(':'), b = line.find(':', a + 1);
        const int weight = std::stoi(line.substr(0, a));
        const std::string type = line.substr(a + 1, b - a - 1);
        // A further field may follow the glob. Without one the inner find gives npos, and substr
        // cuts the oversized count at the line's end: "50:application/x-cd-image:*.iso" gives
        // "*.iso".
        const std::string glob = line.substr(b + 1, line.find(':', b + 1) - b - 1);
        if (type == "application/x-telvo-nc-program")
            ours[glob] = weight;
        auto& h = heaviest[glob];
        // A new glob starts at weight 0 with no type. The strict comparison keeps the first type
        // listed when two weigh the same.
        if (weight > h.first)
            h = {weight, type};
    }
    for (const char* glob : {"*.iso", "*.nc", "*.ngc", "*.apt"})
        EXPECT_EQ(ours.count(glob), 1u) << glob;
    // 50 is the weight a glob has when its package gives none, so a lower one leaves *.iso to the
    // disc image type.
    EXPECT_LT(ours["*.iso"], 50) << "a low weight";
    EXPECT_EQ(heaviest["*.iso"].second, "application/x-cd-image");
    EXPECT_EQ(heaviest["*.apt"].second, "application/x-telvo-nc-program");
}

} // namespace
