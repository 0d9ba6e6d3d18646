// Damaged configuration files: random cuts and byte flips of a saved configuration are
// read without a crash or a hang; a cut file says it was not read whole, and the
// sections before the cut keep what they read.
#include "OstravelTestUtil.h"
#include "ScrambledConfig.h"

#include <cstring>
#include <random>

namespace {

std::string SectionText(const std::string& text, const std::string& tag)
{
    const size_t a = text.find("<" + tag + ">\r\n");
    const size_t b = text.find("</" + tag + ">\r\n", a);
    return (a == std::string::npos || b == std::string::npos) ? std::string() : text.substr(a, b - a);
}

} // namespace

using DamagedFilesTest = OstravelTest;

TEST_F(DamagedFilesTest, CutsKeepWhatWasReadAndSayTheFileIsIncomplete)
{
    CPpConfigDlg source;
    Scramble(source);
    const std::string full = source.SaveToText();
    const char* tags[] = {"MainTAB", "G_DRILL_CODES", "ToolChange", "ConfigSP", "Divers", "CYCLES_TOURNAGE",
                          "FRAISAGE_TOURNAGE", "LASER", "POSAGES"};
    // Where a cut leaves a section unfinished. <MainTAB> and <G_DRILL_CODES> also have older
    // forms without end line: a cut after Arc_Z_Allowed, or before the cycle blocks, reads as
    // such a form.
    struct Window {
        const char* tag;
        size_t from, to;
    };
    std::vector<Window> windows;
    for (const char* tag : tags) {
        const std::string open = std::string("<") + tag + ">\r\n";
        const size_t start = full.find(open);
        const size_t end = full.find(std::string("</") + tag + ">\r\n", start);
        ASSERT_NE(end, std::string::npos) << tag;
        size_t from = start + open.size();
        size_t to = end + std::strlen(tag) + 2;
        if (std::string(tag) == "MainTAB")
            to = full.find("<RMaxOpenAngle");
        if (std::string(tag) == "G_DRILL_CODES") {
            from = full.find("<cycle enable", start);
            to = full.find("<cycle_cancel", start);
        }
        windows.push_back({tag, from, to});
    }
    std::mt19937 random(42);
    std::uniform_int_distribution<size_t> at(0, full.size() - 1);
    for (int round = 0; round < 150; ++round) {
        const size_t cut = round == 0 ? 0 : at(random);
        const std::string path = WriteFile("cut.dpp", full.substr(0, cut));
        CPpConfigDlg c;
        const BOOL whole = c.Load(path.c_str());
        const std::string read = c.SaveToText();
        for (const Window& w : windows) {
            SCOPED_TRACE(std::string(w.tag) + " cut at " + std::to_string(cut));
            const size_t end = full.find(std::string("</") + w.tag + ">\r\n");
            if (end + std::strlen(w.tag) + 5 <= cut) {
                // Complete before the cut: read as written.
                EXPECT_TRUE(SameText(SectionText(read, w.tag), SectionText(full, w.tag)));
            } else if (cut >= w.from && cut < w.to) {
                EXPECT_FALSE(whole);  // the file ends inside this section
            }
        }
    }
    // Cut nowhere, the file is whole.
    const std::string path = WriteFile("cut.dpp", full);
    CPpConfigDlg c;
    EXPECT_TRUE(c.Load(path.c_str()));
}

TEST_F(DamagedFilesTest, FlippedBytesNeverCrash)
{
    CPpConfigDlg source;
    Scramble(source);
    const std::string full = source.SaveToText();
    std::mt19937 random(7);
    std::uniform_int_distribution<size_t> at(0, full.size() - 1);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> count(1, 12);
    const char special[] = {'"', '\r', '\n', '<', '/', '\x01', '\x03', '\0'};
    for (int round = 0; round < 200; ++round) {
        std::string damaged = full;
        const int n = count(random);
        for (int i = 0; i < n; ++i) {
            const int b = byte(random);
            damaged[at(random)] = (b & 1) ? special[b % sizeof special] : static_cast<char>(b);
        }
        const std::string path = WriteFile("flip.dpp", damaged);
        CPpConfigDlg c;
        c.Load(path.c_str());
        // What was read can be written again.
        EXPECT_FALSE(c.SaveToText().empty());
    }
}
