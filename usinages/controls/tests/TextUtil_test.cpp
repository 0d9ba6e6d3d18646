// Text helpers of the records and text elements.
#include "controls/TextUtil.h"

#include <gtest/gtest.h>

#include <vector>

TEST(TextUtil, QuotesRoundTripAndFlagsFold)
{
    for (const char* s : {"", "\"", "a \"b\" c", "no quotes", "\"\"\"", "2\" pipe, 3\" pipe"}) {
        // Each text goes there and back. In between, no quote may be left, even where quotes
        // touch, open the text or close it.
        CString t(s);
        EscapeQuotes(t);
        EXPECT_EQ(t.Find('"'), -1) << s;
        UnescapeQuotes(t);
        EXPECT_STREQ(t.GetString(), s);
    }
    CString t("x\"y");
    EscapeQuotes(t);
    // One quote becomes one \x03 character, so the text keeps its length.
    EXPECT_STREQ(t.GetString(), "x\x03y");
    // Bits set in both words clear, bits set in one stay: F0F0 with FF00 leaves 0FF0.
    EXPECT_EQ(XorFlags(0xF0F0u, 0xFF00u), 0x0FF0u);
    EXPECT_EQ(XorFlags(0xFFFFFFFFu, 0xFFFFFFFFu), 0u);
}

TEST(TextUtil, LinesCountCrLfPairsOnly)
{
    // The field first is the expected answer of FirstLine. An empty text counts as one line, yet
    // has no first line to give.
    struct Case { const char* text; int lines; bool first; const char* line; };
    const Case cases[] = {
        {"", 1, false, ""},
        {"one", 1, true, "one"},
        {"one\r\ntwo", 2, true, "one"},
        {"one\r\n", 2, true, "one"},           // the empty last line counts
        {"\r\nsecond", 2, true, ""},           // an empty first line
        {"a\nb\rc", 1, true, "a\nb\rc"},       // lone LF and CR are no line ends
        {"\r\n\r\n\r\n", 4, true, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CountLines(c.text), c.lines) << c.text;
        // The old content shows that FirstLine empties its output even when it answers false.
        CString line("stale");
        EXPECT_EQ(FirstLine(c.text, line), c.first) << c.text;
        EXPECT_STREQ(line.GetString(), c.line) << c.text;
    }
}

TEST(TextUtil, NumberListsStopAtTheCallersCapacity)
{
    // The slots start at 9, so a 0.0 written for an empty or unreadable field differs from a slot
    // left alone.
    double v[4] = {9, 9, 9, 9};
    EXPECT_EQ(ParseNumberList("", v, 4), 1);
    EXPECT_EQ(v[0], 0.0);
    EXPECT_EQ(ParseNumberList("1,2.5,x", v, 4), 3);
    EXPECT_EQ(v[0], 1.0);
    EXPECT_EQ(v[1], 2.5);
    EXPECT_EQ(v[2], 0.0);
    // Four fields: the leading blank and the exponent are accepted, "7abc" gives 7 and the two
    // empty fields give 0.
    EXPECT_EQ(ParseNumberList(" -3e2,7abc,,", v, 4), 4);
    EXPECT_EQ(v[0], -300.0);
    EXPECT_EQ(v[1], 7.0);
    EXPECT_EQ(v[2], 0.0);
    EXPECT_EQ(v[3], 0.0);

    // A list from an older file longer than the array: nothing is written beyond it.
    std::vector<double> guard(8, 42.0);
    EXPECT_EQ(ParseNumberList("1,2,3,4,5,6,7,8,9,10", guard.data(), 3), 3);
    EXPECT_EQ(guard[2], 3.0);
    for (size_t i = 3; i < guard.size(); ++i)
        EXPECT_EQ(guard[i], 42.0);
    // No room or no array gives 0, while an empty text with room counts as one number.
    EXPECT_EQ(ParseNumberList("1,2", guard.data(), 0), 0);
    EXPECT_EQ(ParseNumberList("1,2", nullptr, 5), 0);
}
