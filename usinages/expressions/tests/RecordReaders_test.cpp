#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "expressions/RecordReaders.h"

namespace {

struct DoublesCase {
    const char* line;
    std::vector<double> values;
};

const DoublesCase kDoubles[] = {
    {"  <Point x=\"10\" y=\"50\"/>", {10, 50}},
    {"X=10 Y=20", {10, 20}},
    {"X=10 Y=\"20\"", {20}},          // the first search finds the double quote
    {"X=", {}},
    {"<A v=\"\"/>", {0}},             // an empty quoted value reads as 0
    {"<A v=\"1,5\"/>", {1}},          // a comma stops the conversion
    {"<A v=\"1.5e3\" w=\"-0.25\"/>", {1500, -0.25}},
    {"<A v=\"  7 mm\"/>", {7}},       // a quoted value may hold blanks
    {"<A v=\"12", {12}},              // an unclosed quote: the rest is the value
    {"no value here", {}},
    {"", {}},
    {"K = 3", {0}},                   // "= 3": the blank ends an empty value, "3" follows no sign
    {"<B a=\"1\" b=\"2\" c=\"3\" d=\"4\"/>", {1, 2, 3, 4}},
};

TEST(RecordReaders, ReadDoubles)
{
    for (const DoublesCase& c : kDoubles) {
        SCOPED_TRACE(c.line);
        double values[8];
        for (double& v : values)
            v = -999;
        const int n = Read_Doubles(c.line, values);
        ASSERT_EQ(n, static_cast<int>(c.values.size()));
        for (int k = 0; k < n; ++k)
            EXPECT_DOUBLE_EQ(values[k], c.values[k]);
        EXPECT_EQ(values[n], -999);   // nothing past the values read
    }
}

TEST(RecordReaders, ReadInts)
{
    int values[4] = {};
    EXPECT_EQ(Read_Ints("<A v=\"12.7\" w=\"-3\" x=\"abc\"/>", values), 3);
    EXPECT_EQ(values[0], 12);
    EXPECT_EQ(values[1], -3);
    EXPECT_EQ(values[2], 0);
    EXPECT_EQ(Read_Ints("N=5 M=6", values), 2);
    EXPECT_EQ(values[1], 6);
    // Out-of-range numbers are clamped, not undefined.
    EXPECT_EQ(Read_Ints("<A v=\"99999999999\" w=\"-99999999999\"/>", values), 2);
    EXPECT_EQ(values[0], 2147483647);
    EXPECT_EQ(values[1], -2147483647 - 1);
}

std::string LineOfValues(int count)
{
    std::string line = "<P";
    for (int k = 0; k < count; ++k)
        line += " v" + std::to_string(k) + "=\"" + std::to_string(k + 1) + "\"";
    return line + "/>";
}

TEST(RecordReaders, ArraysAreFilledUpToTheirCapacity)
{
    const std::string line = LineOfValues(12);

    double d[11];
    for (double& v : d)
        v = -1;
    EXPECT_EQ(Read_Doubles(line.c_str(), d, 10), 10);
    EXPECT_EQ(d[9], 10.0);
    EXPECT_EQ(d[10], -1.0);

    int i[4] = {0, 0, 0, -1};
    EXPECT_EQ(Read_Ints(line.c_str(), i, 3), 3);
    EXPECT_EQ(i[2], 3);
    EXPECT_EQ(i[3], -1);

    double small[3];
    EXPECT_EQ(Read_Doubles(line.c_str(), small), 3);   // the array's own size
    EXPECT_EQ(small[2], 3.0);

    EXPECT_EQ(Read_Doubles(line.c_str(), nullptr, 0), 0);
    EXPECT_EQ(Read_Doubles(line.c_str(), d, -5), 0);
}

TEST(RecordReaders, ReadDoubleAndInt)
{
    double d = -1;
    EXPECT_EQ(Read_Double("<A v=\"2.5\" w=\"3\"/>", d), 2);
    EXPECT_EQ(d, 2.5);
    EXPECT_EQ(Read_Double("nothing", d), 0);
    EXPECT_EQ(d, 0.0);
    // More values than its own ten: counted, none written anywhere.
    const std::string line = LineOfValues(25);
    EXPECT_EQ(Read_Double(line.c_str(), d), 25);
    EXPECT_EQ(d, 1.0);

    int i = -1;
    EXPECT_EQ(Read_Int("<A v=\"42\" w=\"3\"/>", i), 42);
    EXPECT_EQ(i, 42);
    EXPECT_EQ(Read_Int("X=", i), 0);
    EXPECT_EQ(i, 0);
    EXPECT_EQ(Read_Int(line.c_str(), i), 1);
}

TEST(RecordReaders, Quoted)
{
    CString s("stale");
    Read_Quoted("<T text=\"Hello world\" x=\"1\"/>", s);
    EXPECT_EQ(s.str(), "Hello world");
    Read_Quoted("<T text=\"open", s);
    EXPECT_EQ(s.str(), "");
    Read_Quoted("<T text=\"\"/>", s);
    EXPECT_EQ(s.str(), "");
    Read_Quoted("no quotes", s);
    EXPECT_EQ(s.str(), "");

    CString list[4];
    EXPECT_EQ(Read_Quoted_List("<T a=\"x\" b=\"y", list), 1);   // three quotes: one string
    EXPECT_EQ(list[0].str(), "x");
    EXPECT_EQ(Read_Quoted_List("<T a=\"C:\\d\\n1\" b=\"\" c=\"z z\"/>", list), 3);
    EXPECT_EQ(list[0].str(), "C:\\d\\n1");   // no escape undone
    EXPECT_EQ(list[1].str(), "");
    EXPECT_EQ(list[2].str(), "z z");
    EXPECT_EQ(Read_Quoted_List("X=1 Y=2", list), 0);   // equals-sign values are not strings

    CString two[2];
    list[2] = "untouched";
    EXPECT_EQ(Read_Quoted_List("\"a\" \"b\" \"c\"", two), 2);
    EXPECT_EQ(two[1].str(), "b");
    EXPECT_EQ(Read_Quoted_List("\"a\" \"b\" \"c\"", list, 2), 2);
    EXPECT_EQ(list[2].str(), "untouched");
}

TEST(RecordReaders, MatchWildcard)
{
    struct Case {
        const char* pattern;
        const char* text;
        bool match;
    } cases[] = {
        {"*AB*", "XABY", true}, {"*AB*", "AB", true}, {"*AB*", "XAYB", false},
        {"A?C", "ABC", true},   {"A?C", "AC", false}, {"A?C", "ABBC", false},
        {"*", "", true},        {"*", "ANYTHING", true}, {"", "", true}, {"", "A", false},
        {"AB", "ABC", false},   {"ab", "AB", false},  {"AB", "AB", true},
        {"***", "", true},      {"A**B", "AXYB", true}, {"A*", "A", true},
        {"*B", "ABAB", true},   {"*AB", "ABA", false}, {"?", "", false},
        {"*?*", "X", true},     {"A*B*C", "AXBXBXC", true}, {"A*B*C", "AXBXBX", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " / " + c.text);
        EXPECT_EQ(Match_Wildcard(c.pattern, c.text), c.match);
    }
    // Many stars against a long text that does not match: no blow-up.
    const std::string text(5000, 'A');
    EXPECT_FALSE(Match_Wildcard("*A*A*A*A*A*A*A*A*B", text.c_str()));
}

// Record files are written with a decimal point; a process locale with a
// decimal comma (a toolkit may set one from the environment) must not change
// what the readers see.
TEST(RecordReaders, NumbersIgnoreTheProcessLocale)
{
    const std::string dir = std::string(MIVO_BINARY_DIR) + "/test-locales";
    const std::string cmd = "test -d '" + dir + "/de_DE.UTF-8' || { mkdir -p '" + dir +
                            "' && localedef -i de_DE -f UTF-8 '" + dir + "/de_DE.UTF-8'; } >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0)
        GTEST_SKIP() << "localedef could not build a decimal-comma locale";
    setenv("LOCPATH", dir.c_str(), 1);
    const char* set = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    unsetenv("LOCPATH");
    if (!set)
        GTEST_SKIP() << "decimal-comma locale not available";
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.1f", 1.5);
    const bool comma = std::string(buf) == "1,5";

    double d[2] = {};
    const int n = Read_Doubles("<A v=\"12.75\" w=\"1,5\"/>", d);
    std::setlocale(LC_NUMERIC, "C");
    ASSERT_TRUE(comma);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(d[0], 12.75);
    EXPECT_EQ(d[1], 1.0);
}

} // namespace
