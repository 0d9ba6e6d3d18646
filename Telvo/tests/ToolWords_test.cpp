// Tool renumbering and statistics: the words taken, the rows, the renumbered text, and a
// program of several tools played by rs274 with a tool table for both numberings.
#include "Rs274Canon.h"
#include "ToolWords.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Passes the length along with the pointer, so a text with a zero byte inside is compared whole
// and not cut at that byte.
std::string Str(const CString& c) { return std::string(c.GetString(), static_cast<size_t>(c.GetLength())); }

TEST(ToolWords, WordsRowsAndTheRenumberedText)
{
    std::vector<ToolRow> rows;
    const CString text = "T01 M6\r\nG43 H01 Z5\r\nT1\r\n(WIDTH 20)\r\nTOOL\r\nT 12\r\nT12 D12";
    const auto words = Telvo_ToolWords(text, &rows);
    // Five words give two rows, because a row is keyed by the number without its leading zeros or
    // spaces: T01 and H01 meet in "1", and T 12, T12 and D12 in "12". The value keeps the spelling
    // met first.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(Str(rows[0].name), "1");
    EXPECT_EQ(Str(rows[0].value), "01");
    EXPECT_EQ(Str(rows[1].name), "12");
    EXPECT_EQ(Str(rows[1].value), " 12") << "'T 12' and 'T12' share the row of the first";
    // T01, H01, T 12, T12, D12: not T1 (one digit), nothing of WIDTH 20 or TOOL.
    ASSERT_EQ(words.size(), 5u);
    // The words come in text order, so index 1 is H01 and index 4 is D12.
    EXPECT_EQ(words[1].kind, 1);
    EXPECT_EQ(words[4].kind, 2);
    // The three flags choose the letters to rewrite, and the value goes in as it is written. With
    // " 12" the word D12 becomes "D 12", an empty value leaves a bare T, and h = false keeps H01
    // while T01 turns into T05.
    struct Case {
        const char* value1;
        const char* value12;
        bool t, h, d;
        const char* out;
    } cases[] = {
        {"05", " 12", true, true, true, "T05 M6\r\nG43 H05 Z5\r\nT1\r\n(WIDTH 20)\r\nTOOL\r\nT 12\r\nT 12 D 12"},
        {"05", "12", true, false, true, "T05 M6\r\nG43 H01 Z5\r\nT1\r\n(WIDTH 20)\r\nTOOL\r\nT12\r\nT12 D12"},
        {"", "12", true, true, false, "T M6\r\nG43 H Z5\r\nT1\r\n(WIDTH 20)\r\nTOOL\r\nT12\r\nT12 D12"},
        {"05", "07", false, false, false, "T01 M6\r\nG43 H01 Z5\r\nT1\r\n(WIDTH 20)\r\nTOOL\r\nT 12\r\nT12 D12"},
    };
    for (const Case& c : cases) {
        std::vector<ToolRow> edited = {{"1", c.value1}, {"12", c.value12}};
        EXPECT_EQ(Str(Telvo_RenumberTools(text, words, edited, c.t, c.h, c.d)), c.out) << c.value1 << c.t << c.h << c.d;
    }
    // The order is numeric. Sorted as text, "12" would come before "3" and the joined names would
    // not read 3, 7, 12.
    const auto ordered = Telvo_ToolRowsByNumber({{"12", "a"}, {"3", "b"}, {"7", "c"}});
    EXPECT_EQ(Str(ordered[0].name) + Str(ordered[1].name) + Str(ordered[2].name), "3712");
}

TEST(ToolWords, TextFiguresAndFileDates)
{
    // The length counts spaces and line ends, while characters leaves out the spaces: "N1 G0", CR
    // LF, "N2", CR LF is 11 long with 10 characters. A closing line end opens no further line, so
    // that text has 2 lines.
    struct Case {
        const char* text;
        int lines, length, characters;
    } cases[] = {{"", 0, 0, 0}, {"N1 G0\r\nN2\r\n", 2, 11, 10}, {"N1 G0\r\nN2", 2, 9, 8}, {"  ", 1, 2, 0}};
    for (const Case& c : cases) {
        const TextFigures f = Telvo_TextFigures(c.text);
        EXPECT_EQ(f.lines, c.lines) << c.text;
        EXPECT_EQ(f.length, c.length) << c.text;
        EXPECT_EQ(f.characters, c.characters) << c.text;
    }
    CString dates[3];
    EXPECT_FALSE(Telvo_FileDates("/nonexistent/telvo/x.iso", dates));
    EXPECT_FALSE(Telvo_FileDates("", dates));
    // mkdtemp writes the final name over the X's, so the template must be a writable array and not
    // a literal.
    char t[] = "/tmp/telvo-dates-XXXXXX";
    const std::string dir = mkdtemp(t);
    std::ofstream(dir + "/p.iso") << "N1\r\n";
    ASSERT_TRUE(Telvo_FileDates((dir + "/p.iso").c_str(), dates));
    // "%A %d %B %Y %H:%M.%S"
    const std::regex form(R"(^\S+ \d\d \S+ \d{4} \d\d:\d\d\.\d\d$)");
    // Day and month names are matched just as runs of non-blanks, so the test holds in whatever
    // language they are written.
    for (const CString& d : dates)
        EXPECT_TRUE(std::regex_match(Str(d), form)) << Str(d);
    fs::remove_all(dir);
}

TEST(ToolWords, AProgramOfSeveralToolsPlaysTheSameWithTheTableOfTheNewNumbers)
{
    if (access("/usr/bin/rs274", X_OK) != 0)
        GTEST_SKIP() << "rs274 not installed";
    const std::string program =
        "G21 G90 G17\nT01 M6\nG43 H01\nS2000 M3\nG0 X0 Y0 Z5\nG1 Z-1 F100\nG1 X20\nG0 Z5\n"
        "T02 M6\nG43 H02\nS3000 M3\nG0 X10 Y10\nG1 Z-2 F80\nG1 Y30\nG0 Z5\n"
        "T03 M6\nG43 H03\nG0 X5 Y5\nG1 Z-0.5 F50\nG0 Z5\nM5\nM2\n";
    std::vector<ToolRow> rows;
    // The words belong to the CR LF form of the program, so the renumbering below gets that same
    // form. The result goes back to LF before it is played.
    const auto words = Telvo_ToolWords(telvotest::Crlf(program).c_str(), &rows);
    ASSERT_EQ(rows.size(), 3u);
    rows[0].value = "11";
    rows[1].value = "12";
    rows[2].value = "13";
    const std::string after = telvotest::Lf(Telvo_RenumberTools(telvotest::Crlf(program).c_str(), words, rows, true, true, true));
    char t[] = "/tmp/telvo-tools-XXXXXX";
    const std::string dir = mkdtemp(t);
    // Tools 1 to 3 and 11 to 13 with the same lengths and diameters, pocket for pocket.
    const std::string table = "T1 P1 Z10 D6\nT2 P2 Z20 D8\nT3 P3 Z30 D10\nT11 P11 Z10 D6\nT12 P12 Z20 D8\nT13 P13 Z30 D10\n";
    // Both programs run with the one table, so a difference in the commands can come just from the
    // renumbering.
    const telvotest::Canon a = telvotest::Rs274(dir, program, table), b = telvotest::Rs274(dir, after, table);
    ASSERT_EQ(a.exitCode, 0);
    ASSERT_EQ(b.exitCode, 0);
    ASSERT_EQ(a.commands.size(), b.commands.size());
    const std::regex tool(R"(^(SELECT_TOOL|CHANGE_TOOL)\((\d+)\)$)");
    int tools = 0;
    for (size_t i = 0; i < a.commands.size(); ++i) {
        std::smatch ma, mb;
        if (std::regex_match(a.commands[i], ma, tool)) {
            ASSERT_TRUE(std::regex_match(b.commands[i], mb, tool)) << b.commands[i];
            EXPECT_EQ(ma[1], mb[1]);
            // SELECT_TOOL names the tool; CHANGE_TOOL the tool's row of the table (1 to 3, 4 to 6).
            EXPECT_EQ(std::stoi(mb[2]), std::stoi(ma[2]) + (ma[1] == "SELECT_TOOL" ? 10 : 3)) << a.commands[i];
            ++tools;
        } else {
            EXPECT_EQ(a.commands[i], b.commands[i]) << i;
        }
    }
    // Three tools with a select and a change each make six. Without this bound the loop would also
    // pass if the pattern matched no command.
    EXPECT_GE(tools, 6);
    fs::remove_all(dir);
}

} // namespace
