// Feed and spindle-speed adjustment: the edge cases of the percentage, limits, decimals and
// tool modes, the per-revolution feeds, and LinuxCNC's samples scaled by 150 %, read by rs274
// before and after: every SET_FEED_RATE (SET_SPINDLE_SPEED) multiplied, nothing else changed.
#include "Adjust.h"
#include "Rs274Canon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The string is built from the CString's own length, so the comparison covers the whole result and
// does not stop at a zero byte.
std::string Adjusted(const std::string& text, const AdjustRequest& r)
{
    const CString out = Telvo_AdjustWords(text.c_str(), r);
    return std::string(out.GetString(), static_cast<size_t>(out.GetLength()));
}

TEST(Adjust, PercentLimitsDecimalsAndWords)
{
    // The letter stays at its default, and the expected texts need that to be F. "F 100" loses its
    // blank even at 100 %. "F100,5" is taken as one number: 100.5 * 1.5 = 150.75, cut to 150. With
    // the comma as an end, ",5" would be left behind. F3 at 100 % is raised to the minimum 10, but
    // F0 is not. A word in a comment is scaled as well, while "(FRAISE)" has no number after its
    // F.
    struct Case {
        const char* in;
        int percent, minimum, maximum, decimals;
        const char* out;
    } cases[] = {
        {"G1 F200", 150, 10, 2000, 0, "G1 F300"},
        {"G1 F200", 150, 10, 2000, 2, "G1 F300.00"},
        {"G1 F 100 X1", 100, 10, 2000, 0, "G1 F100 X1"},
        {"G1 F1500", 200, 10, 2000, 0, "G1 F2000"},
        {"G1 F100,5 X1", 150, 10, 2000, 0, "G1 F150 X1"},
        {"G1 F3", 100, 10, 2000, 0, "G1 F10"},
        {"G1 F100", 100, 500, 200, 0, "G1 F200"},   // the maximum wins over a larger minimum
        {"G1 F333", 50, 10, 2000, 0, "G1 F166"},    // cut, not rounded
        {"(F100) G1 F150", 200, 10, 2000, 0, "(F200) G1 F300"},
        {"(FRAISE) G1 F150", 200, 10, 2000, 0, "(FRAISE) G1 F300"},
        {"g1 f100", 150, 10, 2000, 0, "g1 f150"},
        {"G0 X1 Y2", 150, 10, 2000, 0, "G0 X1 Y2"},
        // Per-revolution and fractional feeds are scaled; 0 stays 0.
        {"G95 F0.15", 200, 0, 2000, 3, "G95 F0.300"},
        {"G95 F.5 F0.5", 150, 0, 2000, 2, "G95 F0.75 F0.75"},
        {"G1 F0 F0.0", 150, 10, 2000, 0, "G1 F0 F0.0"},
    };
    for (const Case& c : cases) {
        AdjustRequest r;
        r.percent = c.percent;
        r.minimum = c.minimum;
        r.maximum = c.maximum;
        r.decimals = c.decimals;
        EXPECT_EQ(Adjusted(c.in, r), c.out) << c.in;
    }
    // Only the S word may change: 1200 * 1.5 = 1800, its lower-case letter kept and F100 left
    // alone. Minimum and decimals stay at their defaults.
    AdjustRequest s;
    s.letter = 'S';
    s.percent = 150;
    s.maximum = 99999;
    EXPECT_EQ(Adjusted("T1 M6 s1200 M3 F100", s), "T1 M6 s1800 M3 F100");
}

TEST(Adjust, ToolModesChooseTheTextOfTheirTools)
{
    // F50 stands before the first tool call and F400 after T0, so the table also fixes what
    // happens without a real tool. Mode 1 scales neither of them with the list "2;5-7", only the
    // F200 of T6. Mode 2 with "6" scales both and leaves out just that F200.
    const std::string text = "F50\r\nT1 M6\r\nG1 F100\r\nT6 M6\r\nG1 F200\r\nt9 M6\r\nG1 F300\r\nT0\r\nF400";
    struct Case {
        int mode;
        const char* list;
        const char* out;
    } cases[] = {
        {0, "", "F100\r\nT1 M6\r\nG1 F200\r\nT6 M6\r\nG1 F400\r\nt9 M6\r\nG1 F600\r\nT0\r\nF800"},
        {1, "2;5-7", "F50\r\nT1 M6\r\nG1 F100\r\nT6 M6\r\nG1 F400\r\nt9 M6\r\nG1 F300\r\nT0\r\nF400"},
        {2, "6", "F100\r\nT1 M6\r\nG1 F200\r\nT6 M6\r\nG1 F200\r\nt9 M6\r\nG1 F600\r\nT0\r\nF800"},
    };
    for (const Case& c : cases) {
        AdjustRequest r;
        r.percent = 200;
        r.toolMode = c.mode;
        r.toolList = c.list;
        EXPECT_EQ(Adjusted(text, r), c.out) << c.mode << " " << c.list;
    }
    // Semicolon, comma and blank all separate entries, and the ends of a range belong to it. In
    // "1,,3" the empty entry counts as tool 0. Mode 3, which is none of the three known ones,
    // selects nothing.
    struct Pick {
        int tool, mode;
        const char* list;
        bool selected;
    } picks[] = {{6, 1, "2;5-7", true},  {8, 1, "2;5-7", false}, {2, 1, "2;5-7", true},  {0, 1, "1,,3", true},
                 {3, 1, "1, 3", true},   {3, 2, "1 3", false},   {4, 2, "1 3", true},    {4, 3, "", false},
                 {9, 0, "", true},       {12, 1, "10-15", true}, {16, 1, "10-15", false}};
    for (const Pick& p : picks)
        EXPECT_EQ(ToolIsSelected(p.tool, p.mode, p.list), p.selected) << p.tool << " " << p.mode << " " << p.list;
}

// NAN means "not this command", so the caller can tell it from a real argument of 0. The name has
// to stand at the very start of the command; atof then stops at the closing parenthesis.
double Argument(const std::string& command, const char* name)
{
    const size_t open = command.find('(');
    if (command.rfind(name, 0) != 0 || open == std::string::npos)
        return NAN;
    std::string args = command.substr(open + 1);
    // SET_SPINDLE_SPEED(0, 2000.0000): the speed is the last argument.
    const size_t comma = args.rfind(',');
    return std::atof(comma == std::string::npos ? args.c_str() : args.c_str() + comma + 1);
}

TEST(Adjust, LinuxcncSamplesScaledThroughRs274)
{
    if (access("/usr/bin/rs274", X_OK) != 0)
        GTEST_SKIP() << "rs274 not installed";
    // mkdtemp writes the final name over the X's, so the template has to be a writable array and
    // not a pointer to a literal.
    char t[] = "/tmp/telvo-adjust-XXXXXX";
    const std::string dir = mkdtemp(t);
    int samples = 0, feeds = 0, speeds = 0;
    for (const auto& [f, text] : telvotest::SamplePrograms()) {
        ++samples;
        // Both letters start from the unchanged sample, so in the F pass the spindle commands have
        // to come out as they were, and the other way round.
        for (const char letter : {'F', 'S'}) {
            const char* name = letter == 'F' ? "SET_FEED_RATE" : "SET_SPINDLE_SPEED";
            AdjustRequest r;
            r.letter = letter;
            r.percent = 150;
            r.minimum = 10;
            r.maximum = letter == 'F' ? 2000 : 99999;
            r.decimals = 0;
            const std::string after = telvotest::Lf(Telvo_AdjustWords(telvotest::Crlf(text).c_str(), r));
            const telvotest::Canon a = telvotest::Rs274(dir, text), b = telvotest::Rs274(dir, after);
            ASSERT_EQ(a.exitCode, 0) << f;
            ASSERT_EQ(b.exitCode, 0) << f;
            // The loop below pairs the commands by index, which makes sense only with equal
            // counts.
            ASSERT_EQ(a.commands.size(), b.commands.size()) << f << " " << letter;
            int scaled = 0;
            for (size_t i = 0; i < a.commands.size(); ++i) {
                const double v = Argument(a.commands[i], name);
                if (std::isnan(v) || v == 0) {
                    // Words inside comments change too ("(Assumes 4\"x4\"...)": s 4): the
                    // comments are no motion.
                    if (a.commands[i].rfind("COMMENT(", 0) != 0)
                        EXPECT_EQ(a.commands[i], b.commands[i]) << f << " " << letter << " command " << i;
                    continue;
                }
                // The same order as in the adjustment: minimum, maximum, then the cut to whole
                // numbers that decimals = 0 asks for. A feed of 5 gives 7.5 and so 10; 33.3 gives
                // 49.95 and so 49; 1500 gives 2250 and so 2000.
                const double want = std::trunc(std::min(std::max(v * 1.5, 10.0), static_cast<double>(r.maximum)));
                EXPECT_DOUBLE_EQ(Argument(b.commands[i], name), want) << f << " " << a.commands[i];
                ++scaled;
            }
            (letter == 'F' ? feeds : speeds) += scaled;
        }
    }
    // Without these lower bounds the test would pass with no sample installed or no command
    // recognised, having compared nothing.
    EXPECT_GT(samples, 0);
    EXPECT_GT(feeds, 100);
    EXPECT_GT(speeds, 3);
    fs::remove_all(dir);
}

} // namespace
