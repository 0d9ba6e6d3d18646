// Block renumbering: the edge cases of the settings one by one, jumps, the .ren files (round
// trip, version 1.0, damaged files), and real programs read before and after by LinuxCNC's
// rs274, which must play the same canonical commands with the new block numbers.
#include "Renumber.h"
#include "Rs274Canon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <regex>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using telvotest::Canon;
using telvotest::Crlf;
using telvotest::Lf;
using telvotest::Rs274;

// CR LF goes between the lines and not after the last one: {"G0", "G1"} gives "G0\r\nG1". An empty
// last string therefore leaves the text ending in a line end.
std::string Join(const std::vector<std::string>& lines)
{
    std::string t;
    for (size_t i = 0; i < lines.size(); ++i)
        t += lines[i] + (i + 1 < lines.size() ? "\r\n" : "");
    return t;
}

// The callback receives default settings and changes only what its case is about, so every
// expected text also depends on the defaults: head text N, first number 1, increment 10, blank
// lines removed.
std::string Renumbered(const std::vector<std::string>& lines, const std::function<void(RenumberSettings&)>& set)
{
    RenumberSettings s;
    set(s);
    const CString out = Renumber_Text(CString(Join(lines).c_str()), s);
    return std::string(out.GetString(), static_cast<size_t>(out.GetLength()));
}

TEST(Renumber, TheSettingsEdgeCases)
{
    // The width pads the number, not the whole word: width 4 gives "N   1", or "N0001" with zeros.
    // In "parts" the numbering begins after the "%" line, still includes the M30 line, leaves X
    // alone, and starts again at 1 after the second "%". Removing the numbers keeps a line's
    // indentation, and a line that was only "N30" stays as an empty line.
    struct Case {
        const char* what;
        std::function<void(RenumberSettings&)> set;
        std::vector<std::string> in, out;
    } cases[] = {
        {"defaults", [](RenumberSettings&) {}, {"N5 G0 X0", "", "G1 X10"}, {"N1 G0 X0", "N11 G1 X10"}},
        {"width 4, zeros", [](RenumberSettings& s) { s.width = 4; s.leadingZeros = 1; }, {"G0"}, {"N0001 G0"}},
        {"width 4", [](RenumberSettings& s) { s.width = 4; }, {"G0"}, {"N   1 G0"}},
        {"width 0 with zeros", [](RenumberSettings& s) { s.leadingZeros = 1; }, {"G0"}, {"N1 G0"}},
        {"comment not numbered", [](RenumberSettings&) {}, {"(COMMENT)", "G0"}, {"(COMMENT)", "N1 G0"}},
        {"rule 1", [](RenumberSettings& s) { s.lineStartRule = 1; s.lineStartChars = "("; },
         {"(COMMENT)", "G0", " (X)"}, {"N1 (COMMENT)", "G0", " (X)"}},
        {"comment text", [](RenumberSettings& s) { s.commentText = ";"; },
         {"  ; note", "G0 X1 ; note"}, {"  ; note", "N1 G0 X1 ; note"}},
        {"comment lines numbered", [](RenumberSettings& s) { s.commentText = ";"; s.numberCommentLines = 1; },
         {"; note"}, {"N1 ; note"}},
        {"parts", [](RenumberSettings& s) { s.startText = "%"; s.endText = "M30"; s.lineStartChars = "%("; },
         {"%", "N1 G0", "M30", "X", "%", "G1"}, {"%", "N1 G0", "N11 M30", "X", "%", "N1 G1"}},
        {"start text missing: only the blank lines go",
         [](RenumberSettings& s) { s.startText = "%"; }, {"N5 G0", "", "G1"}, {"N5 G0", "G1"}},
        {"blank lines kept", [](RenumberSettings& s) { s.removeEmptyLines = 0; }, {"G0", "", "G1"}, {"N1 G0", "", "N11 G1"}},
        {"numbers removed", [](RenumberSettings& s) { s.removeNumbering = 1; }, {"N10 G0", "  N20 G1", "N30"}, {"G0", "  G1", ""}},
        {"a word beginning with the head text", [](RenumberSettings&) {}, {"NOTE"}, {"N1 NOTE"}},
        {"replace", [](RenumberSettings& s) { s.replace = "G0"; s.replaceBy = "G00"; }, {"G0 X1 G0"}, {"N1 G00 X1 G00"}},
        {"jumps", [](RenumberSettings& s) { s.firstNumber = 100; s.jumpManagement = 1; },
         {"N10 G0", "N20 GOTO 10"}, {"N100 G0", "N110 GOTO100"}},
        {"P of a cycle, a dwell, a subprogram call",
         [](RenumberSettings& s) { s.jumpManagement = 1; },
         {"N10 G0", "N20 G81 Z-2 R1 P10", "N30 G4 P10", "N40 G04 P10", "N50 M98 P10", "N60 M99 P10", "N70 G40 P10"},
         {"N1 G0", "N11 G81 Z-2 R1 P10", "N21 G4 P10", "N31 G04 P10", "N41 M98 P10", "N51 M99 P1", "N61 G40 P1"}},
        {"the blank before the next word stays",
         [](RenumberSettings& s) { s.firstNumber = 10; s.jumpManagement = 1; },
         {"N100 G0", "N110 GOTO 100 M30"}, {"N10 G0", "N20 GOTO10 M30"}},
        {"a target no line carries", [](RenumberSettings& s) { s.jumpManagement = 1; },
         {"N10 GOTO 77"}, {"N1 GOTO 77"}},
        {"a number two blocks carry: the first", [](RenumberSettings& s) { s.jumpManagement = 1; },
         {"N10 G0", "N10 G1", "N20 GOTO 10"}, {"N1 G0", "N11 G1", "N21 GOTO1"}},
        {"jumps off", [](RenumberSettings&) {}, {"N10 G0", "N20 GOTO 10"}, {"N1 G0", "N11 GOTO 10"}},
        {"old numbers in lower case", [](RenumberSettings&) {}, {"n0080 G90", "n90 G1"}, {"N1 G90", "N11 G1"}},
    };
    // In the jump cases a rewritten target loses the blank before it: with first number 100, N10
    // becomes N100 and "GOTO 10" becomes "GOTO100". A P word is a target only in some blocks: P10
    // stays with G81, G4, G04 and M98, where it is no block number of this program, but follows
    // the block with M99 and G40. If two blocks carry N10, the jump goes to the first, now N1.
    for (const Case& c : cases)
        EXPECT_EQ(Renumbered(c.in, c.set), Join(c.out)) << c.what;
}

// Tape delimiters and program-number lines stay as they are under every line-start rule, while
// the blocks around them are numbered in order; generated programs mix them with blocks, blanks,
// comments and lines that only look alike ("OFFSET", "O X1", "%" after a word).
TEST(Renumber, TapeMarksAndProgramNumbersAreNeverNumbered)
{
    const std::vector<std::string> marks = {"%", "  %", "% (TAPE)", "O1234", "O0001 (PART)", "o12", ":1000", " O7"};
    // "N40 G1 Y2" is the one block with an old number, which has to be replaced and not kept
    // behind the new one.
    const std::vector<std::string> blocks = {"G0 X1", "N40 G1 Y2", "OFFSET", "O X1", "OX", "G1 X% Y1", "M30", "T1 M6"};
    // A fixed seed gives the same 300 programs on every run, so a round named in a failure can be
    // repeated.
    std::mt19937 rng(127);
    for (int round = 0; round < 300; ++round) {
        std::vector<std::string> in;
        const int n = 2 + static_cast<int>(rng() % 12);
        for (int i = 0; i < n; ++i)
            in.push_back(rng() % 3 == 0 ? marks[rng() % marks.size()] : blocks[rng() % blocks.size()]);
        RenumberSettings s;
        s.removeEmptyLines = 0;
        // Under rule 1 only lines that begin with a listed character are numbered. The list holds
        // the first character of every entry in blocks, so the expected result is the same as in
        // the even rounds. It also holds "%", "O" and ":", so the marks would be numbered if the
        // rule were asked before the check for marks.
        if (round % 2)
            s.lineStartRule = 1, s.lineStartChars = "%O:GNMT";
        const std::string out = Renumbered(in, [&](RenumberSettings& r) { r = s; });
        std::vector<std::string> lines;
        std::istringstream split(out);
        // getline splits at LF and leaves the CR on the line; it is taken off so that the lines
        // compare with the input.
        for (std::string l; std::getline(split, l);)
            lines.push_back(l.empty() || l.back() != '\r' ? l : l.substr(0, l.size() - 1));
        ASSERT_EQ(lines.size(), in.size()) << out;
        // Only blocks use up a number. "%", "G0 X1", "O1234", "M30" must give "%", "N1 G0 X1",
        // "O1234", "N11 M30".
        int number = 1;
        for (size_t i = 0; i < in.size(); ++i) {
            const bool mark = std::find(marks.begin(), marks.end(), in[i]) != marks.end();
            if (mark) {
                EXPECT_EQ(lines[i], in[i]) << "round " << round;
                continue;
            }
            std::string body = in[i];
            if (body.rfind("N40 ", 0) == 0)
                body = body.substr(4);
            EXPECT_EQ(lines[i], "N" + std::to_string(number) + " " + body) << "round " << round;
            number += 10;
        }
    }
}

// A generated program of `blocks` blocks, numbered in steps of 5 in a shuffled order, every
// fourth block a jump to a random block's number (some to no block).
std::vector<std::string> JumpProgram(int blocks, unsigned seed)
{
    // The numbers 5, 10, ... 5 * blocks each occur once, so a target belongs to one block at most.
    // The shuffle takes away any link between a block's number and its place, and a search that
    // relied on rising numbers would fail.
    std::mt19937 rng(seed);
    std::vector<int> numbers(static_cast<size_t>(blocks));
    for (int i = 0; i < blocks; ++i)
        numbers[static_cast<size_t>(i)] = 5 * (i + 1);
    std::shuffle(numbers.begin(), numbers.end(), rng);
    std::vector<std::string> lines;
    for (int i = 0; i < blocks; ++i) {
        const int n = numbers[static_cast<size_t>(i)];
        // Targets reach an eighth past the highest number. With 4000 blocks the numbers end at
        // 20000 and the targets at 22500, so about one jump in nine finds no block.
        if (i % 4 == 3)
            lines.push_back("N" + std::to_string(n) + " GOTO " + std::to_string(5 * (1 + static_cast<int>(rng() % (blocks + blocks / 8)))));
        else
            lines.push_back("N" + std::to_string(n) + " G1 X" + std::to_string(i % 97));
    }
    return lines;
}

// Every jump of a generated program goes to the new number of the block that carried its
// target, judged line by line from the input's own numbers; and the work grows with the
// program's length, not with its square (eight times the blocks take far less than 64 times
// as long; the best of three runs each, so a busy machine does not decide it).
TEST(Renumber, JumpsOfLongProgramsGoToTheirBlocksInLinearTime)
{
    const std::vector<std::string> in = JumpProgram(4000, 133);
    const std::string out = Renumbered(in, [](RenumberSettings& s) { s.jumpManagement = 1; });
    std::vector<std::string> lines;
    std::istringstream split(out);
    for (std::string l; std::getline(split, l);)
        lines.push_back(l.empty() || l.back() != '\r' ? l : l.substr(0, l.size() - 1));
    ASSERT_EQ(lines.size(), in.size());
    // Each line of the program is a block, so line i gets 1 + 10 * i. stoi skips the N by the
    // substr and ends at the blank.
    std::map<int, int> newOf;  // old number -> new number
    for (size_t i = 0; i < in.size(); ++i)
        newOf[std::stoi(in[i].substr(1))] = 1 + 10 * static_cast<int>(i);
    int jumps = 0, dangling = 0;
    for (size_t i = 0; i < in.size(); ++i) {
        const size_t g = in[i].find("GOTO ");
        const std::string head = "N" + std::to_string(1 + 10 * i) + " ";
        if (g == std::string::npos) {
            EXPECT_EQ(lines[i], head + in[i].substr(in[i].find(' ') + 1));
            continue;
        }
        const int target = std::stoi(in[i].substr(g + 5));
        const auto it = newOf.find(target);
        ++jumps;
        // The two spellings tell the outcomes apart: a jump without a block keeps its blank and
        // its old number ("GOTO 22000"), a resolved one is written without the blank ("GOTO" and
        // the new number at once).
        if (it == newOf.end()) {
            ++dangling;
            EXPECT_EQ(lines[i], head + "GOTO " + std::to_string(target)) << "line " << i;
        } else {
            EXPECT_EQ(lines[i], head + "GOTO" + std::to_string(it->second)) << "line " << i;
        }
    }
    // 4000 blocks hold 1000 jumps, of which roughly 890 should find their block and 110 should
    // not. The bounds lie well below that and only make sure that both branches above were really
    // taken.
    EXPECT_GT(jumps - dangling, 800);
    EXPECT_GT(dangling, 10);

    // The program is generated and converted before the clock starts, so only the renumbering is
    // timed. The length check makes sure that each timed run delivered a text.
    auto best = [](int blocks) {
        const CString text(Join(JumpProgram(blocks, 7)).c_str());
        RenumberSettings s;
        s.jumpManagement = 1;
        double t = 1e9;
        for (int r = 0; r < 3; ++r) {
            const std::clock_t a = std::clock();   // processor time: steadier than the wall's on a busy machine
            const CString o = Renumber_Text(text, s);
            t = std::min(t, static_cast<double>(std::clock() - a) / CLOCKS_PER_SEC);
            EXPECT_GT(o.GetLength(), text.GetLength() / 2);
        }
        return t;
    };
    // Linear work would take about 8 times as long for 8 times the blocks, and quadratic work 64
    // times. The limit of 24 leaves threefold room for memory effects and noise and still catches
    // the square.
    const double small = best(20000), large = best(160000);
    EXPECT_LT(large, 24 * small) << "20 000 blocks " << small << " s, 160 000 blocks " << large << " s";
}

TEST(Renumber, RangesFromTheCaretAndTheSelection)
{
    // Each line takes four characters with its CR LF, so offset 4 is the start of G1 and offset 10
    // the end of G2. Range 1 numbers from the caret's line to the end of the text; range 2 only
    // the lines of the selection, so G3 stays bare. Lines outside the range use up no number.
    const std::string text = "G0\r\nG1\r\nG2\r\nG3";
    RenumberSettings s;
    s.range = 1;
    EXPECT_STREQ(Renumber_Text(text.c_str(), s, 4, 4).GetString(), "G0\r\nN1 G1\r\nN11 G2\r\nN21 G3");
    s.range = 2;
    EXPECT_STREQ(Renumber_Text(text.c_str(), s, 4, 10).GetString(), "G0\r\nN1 G1\r\nN11 G2\r\nG3");
    // A blank line removed before the caret moves it with the text.
    s.range = 1;
    EXPECT_STREQ(Renumber_Text("G0\r\n\r\nG1\r\nG2", s, 6, 6).GetString(), "G0\r\nN1 G1\r\nN11 G2");
}

// Every test gets a fixture object and a scratch folder of its own. TearDown also runs after a
// failed ASSERT, so the folder goes in that case too.
class RenFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        char t[] = "/tmp/telvo-ren-XXXXXX";
        dir = mkdtemp(t);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string dir;
};

TEST_F(RenFiles, EverySettingRoundTripsAndVersionOneKeepsJumpsOff)
{
    // The values differ from the defaults where it counts, such as first number 5 against 1,
    // increment 2 against 10 and blank lines kept. A setting lost in writing or reading would show
    // up in b as its default.
    RenumberSettings a;
    a.lineStartChars = "%(/";
    a.firstNumber = 5;
    a.leadingZeros = 1;
    a.headText = "BL";
    a.increment = 2;
    a.width = 6;
    a.removeEmptyLines = 0;
    a.removeNumbering = 1;
    a.jumpManagement = 1;
    a.trailText = ":";
    a.endText = "M30";
    a.startText = "%";
    a.commentText = ";";
    a.lineStartRule = 1;
    a.numberCommentLines = 1;
    a.replace = "G00";
    a.replaceBy = "G0";
    a.range = 2;
    const std::string path = dir + "/a.ren";
    ASSERT_EQ(Renumber_WriteSettings(path.c_str(), a), 1);
    // Read in binary, so that the CR before the line end stays visible; the file has to use CR LF.
    std::ifstream in(path, std::ios::binary);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "<Renumber v=\"2.0\">\r");
    RenumberSettings b;
    ASSERT_EQ(Renumber_ReadSettings(path.c_str(), b), 1);
    // Head text, width and leading zeros have no check of their own below. The text built for
    // number 7, which starts with BL000007, has to agree instead.
    EXPECT_EQ(Renumber_NumberText(b, 7), Renumber_NumberText(a, 7));
    EXPECT_EQ(b.lineStartChars, a.lineStartChars);
    EXPECT_EQ(b.firstNumber, 5);
    EXPECT_EQ(b.increment, 2);
    EXPECT_EQ(b.removeEmptyLines, 0);
    EXPECT_EQ(b.removeNumbering, 1);
    EXPECT_EQ(b.jumpManagement, 1);
    EXPECT_EQ(b.endText, a.endText);
    EXPECT_EQ(b.startText, a.startText);
    EXPECT_EQ(b.commentText, a.commentText);
    EXPECT_EQ(b.lineStartRule, 1);
    EXPECT_EQ(b.numberCommentLines, 1);
    EXPECT_EQ(b.replace, a.replace);
    EXPECT_EQ(b.replaceBy, a.replaceBy);
    EXPECT_EQ(b.range, 2);
    // No temporary file may be left beside the finished one.
    EXPECT_FALSE(fs::exists(path + ".tmp"));

    // Both the file's own attribute and the value already in c say 1, yet the result has to be 0:
    // the version alone decides. The unnamed stream is closed at the end of the statement, so the
    // file is complete before it is read.
    std::ofstream(dir + "/old.ren", std::ios::binary)
        << "<Renumber v=\"1.0\">\n<parameters3 renum_comments=\"0\" k_comments=\"\" replace=\"\" replace_by=\"\" "
           "m_start_renum_from=\"0\" m_goto_mngmt=\"1\"/>\n</Renumber>\n";
    RenumberSettings c;
    c.jumpManagement = 1;
    ASSERT_EQ(Renumber_ReadSettings((dir + "/old.ren").c_str(), c), 1);
    EXPECT_EQ(c.jumpManagement, 0);
}

TEST_F(RenFiles, MissingCutOrDamagedFilesKeepWhatWasReadBefore)
{
    // A missing file returns 0 and must not reset the settings to defaults; 42 is a value that
    // only the caller can have set.
    RenumberSettings s;
    s.firstNumber = 42;
    EXPECT_EQ(Renumber_ReadSettings((dir + "/none.ren").c_str(), s), 0);
    EXPECT_EQ(s.firstNumber, 42);
    RenumberSettings a;
    a.firstNumber = 7;
    a.headText = "N";
    a.increment = 5;
    a.endText = "M30";
    const std::string path = dir + "/a.ren";
    ASSERT_EQ(Renumber_WriteSettings(path.c_str(), a), 1);
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string whole = ss.str();
    // Cut after the first record: its values are read, the rest stays.
    const size_t second = whole.find("<parameters2");
    std::ofstream(dir + "/cut.ren", std::ios::binary) << whole.substr(0, second + 20);
    RenumberSettings b;
    b.endText = "KEEP";
    ASSERT_EQ(Renumber_ReadSettings((dir + "/cut.ren").c_str(), b), 1);
    EXPECT_EQ(b.firstNumber, 7);
    EXPECT_EQ(b.increment, 5);
    EXPECT_EQ(b.endText, CString("KEEP"));
    // Random flips, cuts and a line of 100 000 characters: read without a crash, the values
    // in range.
    std::mt19937 rng(11);
    for (int i = 0; i < 400; ++i) {
        std::string d = whole;
        const int flips = 1 + static_cast<int>(rng() % 6);
        for (int f = 0; f < flips; ++f)
            d[rng() % d.size()] = static_cast<char>(rng() % 256);
        // Every fifth file is also cut at a random length, which may leave it empty.
        if (i % 5 == 0)
            d.resize(rng() % d.size());
        if (i == 7)
            d.insert(d.find("<parameters2"), std::string(100000, '"'));
        std::ofstream(dir + "/d.ren", std::ios::binary | std::ios::trunc) << d;
        RenumberSettings r;
        // The return value is not looked at, since a damaged file may be read or refused. What
        // counts is that the limits hold either way: width 0 to 20, range 0 to 2, head text at
        // most 10 characters.
        Renumber_ReadSettings((dir + "/d.ren").c_str(), r);
        EXPECT_GE(r.width, 0);
        EXPECT_LE(r.width, 20);
        EXPECT_GE(r.range, 0);
        EXPECT_LE(r.range, 2);
        EXPECT_LE(r.headText.GetLength(), 10);
        // The settings are put to use as well, on a program with an old number, a jump, a tape
        // mark and an end, because values within their limits must also be ones that the
        // renumbering can work with.
        Renumber_Text("N10 G0\r\nN20 GOTO 10\r\n%\r\nM30", r);
    }
}

TEST_F(RenFiles, AFileThatCannotBeWrittenSaysWhy)
{
    // A folder that is a file: refused whoever runs the test.
    std::ofstream(dir + "/file") << "x";
    std::string error;
    // "file" is a regular file in the middle of the path, so opening fails with ENOTDIR. The
    // message has to be the system's text for that first error, not for one from a later clean-up
    // step.
    EXPECT_EQ(Renumber_WriteSettings((dir + "/file/defaut.ren").c_str(), RenumberSettings{}, &error), 0);
    EXPECT_EQ(error, std::strerror(ENOTDIR));
}

TEST_F(RenFiles, RealProgramsPlayTheSameCommandsWithTheNewNumbers)
{
    if (access("/usr/bin/rs274", X_OK) != 0)
        GTEST_SKIP() << "rs274 not installed";
    std::vector<std::pair<std::string, std::string>> programs = telvotest::SamplePrograms();
    ASSERT_FALSE(programs.empty());
    // One of 20 000 lines in the same form, with old numbers.
    std::string big = "G21 G90 G17\nT1 M6\nS2000 M3\n";
    // The old numbers run from 5 to 100000 in steps of 5, so every second one is no multiple of
    // 10. The check of the N column at the end relies on that.
    for (int i = 1; i <= 20000; ++i)
        big += "N" + std::to_string(i * 5) + " G1 X" + std::to_string(i % 100) + ".5 Y" + std::to_string(i % 37) +
               " F" + std::to_string(100 + i % 50) + "\n";
    big += "M5\nM2\n";
    programs.emplace_back("20 000 lines", big);
    RenumberSettings s;
    // With the default line-start rule these characters mark the lines that get no number. The
    // loop below skips the same three, so a change here has to be made there too.
    s.lineStartChars = "(/%";
    s.width = 6;
    s.leadingZeros = 1;
    s.firstNumber = 10;
    s.increment = 10;
    for (const auto& [name, text] : programs) {
        const CString out = Renumber_Text(Crlf(text).c_str(), s);
        const std::string after = Lf(out);
        // Every line numbered but the comments and the blank lines, with the settings' width.
        std::istringstream lines(after);
        std::string l;
        int number = 10, numbered = 0;
        while (std::getline(lines, l)) {
            if (l.empty() || l[0] == '(' || l[0] == '/' || l[0] == '%')
                continue;
            char expect[16];
            // Six digits, as width and leading zeros ask: the first eight characters are "N000010
            // ". The long program has 20005 numbered lines and ends at 200050, so the number never
            // outgrows its width.
            std::snprintf(expect, sizeof expect, "N%06d ", number);
            ASSERT_EQ(l.substr(0, 8), expect) << name << ": " << l;
            number += 10;
            ++numbered;
        }
        EXPECT_GT(numbered, 50) << name;
        // Both runs write the same p.ngc in the folder. That works because a is complete, with
        // rs274 ended, before b is begun.
        const Canon a = Rs274(dir, text), b = Rs274(dir, after);
        ASSERT_EQ(a.exitCode, 0) << name;
        ASSERT_EQ(b.exitCode, 0) << name;
        ASSERT_EQ(a.commands.size(), b.commands.size()) << name;
        EXPECT_EQ(a.commands, b.commands) << name;
        // The N column holds the new numbers.
        int withNumber = 0;
        // "N....." is what rs274 prints for a command without a block number. Any other entry has
        // to be a multiple of 10, as first number and increment are both 10; an old number such as
        // N15 left in the program would fail here.
        for (const std::string& n : b.blocks)
            if (n != "N.....") {
                ++withNumber;
                const int v = std::atoi(n.c_str() + 1);
                EXPECT_EQ(v % 10, 0) << name << " " << n;
            }
        // A column of nothing but dots would pass the loop unchecked, so at least one real number
        // is required.
        EXPECT_GT(withNumber, 0) << name;
    }
}

} // namespace
