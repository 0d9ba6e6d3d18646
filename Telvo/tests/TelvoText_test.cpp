// The editor's text commands and the go-to searches on NC program texts.
#include <gtest/gtest.h>

#include <string>

#include "Telvo/PadText.h"
#include "Telvo/TelvoSearch.h"

namespace {

// Feeds short NC texts to the editor's text commands and to the go-to searches and compares
// results byte for byte. The commands change a CString in place and return whether they did, so
// the tables give null for a text that must stay as it is. The searches fill a TextRange whose end
// lies one past the last character, and Selected cuts that range out for comparison. T and S pass
// the length along, so control and non-ASCII bytes get through unchanged.
CString T(const std::string& s) { return CString(s.data(), static_cast<int>(s.size())); }
std::string S(const CString& s) { return std::string(s.GetString(), static_cast<size_t>(s.GetLength())); }

struct Case {
    bool (*command)(CString&);
    const char* in;
    const char* out;   // null: unchanged
};

TEST(PadText, CommandsChangeWhatTheyShouldAndTellWhetherTheyDid)
{
    // In these cases InsertSpaces keeps digits, '.', ',' and '-' with their word and adds no
    // second blank where one stands. RemoveSpaces spares blanks in a comment, but "B C)" on the
    // line after an unclosed "(A" becomes "BC)". Clean drops the tab, \x01 and \x1f and keeps CR,
    // LF, \x7f and \xe9. RemoveEmptyLines counts a line of blanks or tabs as empty, even a last
    // one without a line end.
    const Case cases[] = {
        {PadText_InsertSpaces, "G01X10.5Y-2(NOTE X5Y6)", "G01 X10.5 Y-2 (NOTE X5Y6)"},
        {PadText_InsertSpaces, "N10G01X5.Y3", "N10 G01 X5. Y3"},
        {PadText_InsertSpaces, "X1,5Y2#3[4]", "X1,5 Y2 #3 [4 ]"},
        // A comment ends at the line end even without ")".
        {PadText_InsertSpaces, "(A1B\r\nN1G0", "(A1B\r\nN1 G0"},
        {PadText_InsertSpaces, "N10 G01 X5", nullptr},
        {PadText_RemoveSpaces, "N10 G0 (A B)", "N10G0(A B)"},
        {PadText_RemoveSpaces, "N10 (A\r\nB C)", "N10(A\r\nBC)"},
        {PadText_RemoveSpaces, "N10G0", nullptr},
        {PadText_Clean, "N1\tG0\x01\x1f\r\nN2\x7f\xe9", "N1G0\r\nN2\x7f\xe9"},
        {PadText_Clean, "N1\r\nN2", nullptr},
        {RemoveEmptyLines, "N1\r\n   \r\n\r\nN2\r\n", "N1\r\nN2\r\n"},
        {RemoveEmptyLines, "N1\n\t \nN2\n  ", "N1\nN2\n"},
        {RemoveEmptyLines, "N1\r\nN2", nullptr},
        {RemoveEmptyLines, "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        CString text = T(c.in);
        const bool changed = c.command(text);
        // The returned flag is checked apart from the text, so a command that reports a change
        // without making one fails, and so does the reverse.
        EXPECT_EQ(changed, c.out != nullptr);
        EXPECT_EQ(S(text), c.out ? c.out : c.in);
    }
}

TEST(PadText, LineEndsRemoveAndAddOncePerLineButTheLast)
{
    // The removal comes first, then the addition, and one occurrence is handled per line: "N2;;"
    // loses one ';'. An ending that is already there is not doubled. The text after the last line
    // end stays untouched, so "N3;" keeps its ';'.
    struct LineCase {
        const char* remove;
        const char* add;
        const char* in;
        const char* out;
    } cases[] = {
        {"", ";", "N1;\r\nN2\r\n", "N1;\r\nN2;\r\n"},
        {"", ";", "N1\r\nN2", "N1;\r\nN2"},
        {";", "", "N1;\r\nN2;;\r\nN3;", "N1\r\nN2;\r\nN3;"},
        {"*", "$", "N1*\r\nN2$\r\n", "N1$\r\nN2$\r\n"},
        {"", "", "N1\r\n", nullptr},
        {"X", "", "N1\r\n", nullptr},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.in);
        CString text = T(c.in);
        EXPECT_EQ(PadText_EditLineEnds(text, c.remove, c.add), c.out != nullptr);
        EXPECT_EQ(S(text), c.out ? c.out : c.in);
    }
}

TEST(PadText, LargeProgramKeepsEveryByteItDoesNotTouch)
{
    std::string program;
    // Every line is already in the form InsertSpaces produces, such as "N10 G01 X1.5 (\xe9t\xe9)".
    // Removing the blanks gives "N10G01X1.5(\xe9t\xe9)", and inserting them has to restore the
    // very same bytes.
    for (int i = 0; i < 50000; ++i)
        program += "N" + std::to_string(i * 10) + " G01 X" + std::to_string(i % 97) + ".5 (\xe9t\xe9)\r\n";
    CString text = T(program);
    EXPECT_FALSE(PadText_Clean(text));
    EXPECT_FALSE(RemoveEmptyLines(text));
    ASSERT_TRUE(PadText_RemoveSpaces(text));
    ASSERT_TRUE(PadText_InsertSpaces(text));
    EXPECT_EQ(S(text), program);
}

std::string Selected(const CString& text, TextRange r)
{
    return S(text).substr(static_cast<size_t>(r.start), static_cast<size_t>(r.end - r.start));
}

TEST(TelvoSearch, NextLetterWordsSkipZeroValuesAndWrap)
{
    TextRange found;
    const CString g = "G1 F0 F200";
    // The letters are given in both cases. F0 is passed over for its zero value, so the first hit
    // is F200.
    ASSERT_TRUE(Telvo_FindNextLetterNumber(g, {0, 0}, "Ff", true, found));
    EXPECT_EQ(Selected(g, found), "F200");

    const CString blank = "G1 F 200\r\n";
    ASSERT_TRUE(Telvo_FindNextLetterNumber(blank, {0, 0}, "Ff", true, found));
    EXPECT_EQ(Selected(blank, found), "F 200");

    // After the last T the search starts again at the top.
    const CString tools = "T1 M6\r\nG0 T2 X0\r\nM30";
    // Offset 12 is just behind T2. No T follows, so the search wraps to T1 at 0, and the range
    // takes in the blank after the digit: offsets 0 to 3.
    ASSERT_TRUE(Telvo_FindNextLetterNumber(tools, {12, 12}, "Tt", true, found));
    EXPECT_EQ(found.start, 0);
    EXPECT_EQ(Selected(tools, found), "T1 ");
    // Without wrap it stops.
    EXPECT_FALSE(Telvo_FindNextLetterNumber(tools, {12, 12}, "Tt", false, found));
    // A selected word is stepped over.
    ASSERT_TRUE(Telvo_FindNextLetterNumber(tools, {0, 3}, "Tt", true, found));
    EXPECT_EQ(Selected(tools, found), "T2 ");
    EXPECT_FALSE(Telvo_FindNextLetterNumber("T0 X1 (NOTE)", {0, 0}, "Tt", true, found));
    // Letters inside comments count; a huge number does not overflow.
    ASSERT_TRUE(Telvo_FindNextLetterNumber("(S99) S999999999999999", {0, 0}, "Ss", true, found));
    EXPECT_EQ(found.start, 1);
    // Offset 1 is the first digit after the letter. The value stops at the largest 32-bit int
    // instead of wrapping round.
    EXPECT_EQ(Telvo_WordValue("S999999999999999", 1, nullptr), 2147483647);
}

TEST(TelvoSearch, BlockToolAndLine)
{
    TextRange found;
    const CString prog = "(NOTE)\r\nN150 G0\r\nN 15 G1\r\nN20 T3\r\nT4\r\n";
    // The whole number has to agree: N150 comes first and begins with 15 but is no match, while
    // the blank in "N 15" does no harm.
    ASSERT_TRUE(Telvo_FindBlock(prog, 15, found));
    EXPECT_EQ(Selected(prog, found), "N 15 ");
    ASSERT_TRUE(Telvo_FindBlock(prog, 0, found));
    EXPECT_EQ(found.start, 1);   // the N of NOTE, not followed by a number
    EXPECT_FALSE(Telvo_FindBlock(prog, 16, found));

    const int t3 = S(prog).find("T3");
    // With -1 any tool number will do. The search starts behind the selected T3 and so reaches T4.
    ASSERT_TRUE(Telvo_FindTool(prog, {t3, t3 + 2}, -1, found));
    EXPECT_EQ(Selected(prog, found), "T4");
    ASSERT_TRUE(Telvo_FindTool(prog, {t3 + 3, t3 + 3}, 3, found));
    EXPECT_EQ(found.start, t3);   // from the top again
    EXPECT_FALSE(Telvo_FindTool(prog, {0, 0}, 7, found));

    const CString lines = "N1\r\nN2 G0\r\nN3";
    // Lines count from 1 and are held within the text: 0 gives the first and 99 the last. The
    // range leaves out the line end.
    struct { int line; const char* text; } table[] = {{0, "N1"}, {1, "N1"}, {2, "N2 G0"}, {3, "N3"}, {99, "N3"}};
    for (auto& c : table)
        EXPECT_EQ(Selected(lines, Telvo_LineRange(lines, c.line)), c.text) << c.line;

    // Kind 1 takes digits, kind 2 a decimal point as well, and kind 0 leaves the text alone. The
    // text is cut at the first character that does not fit, so "1.5x" as kind 1 gives "1" and not
    // "15".
    EXPECT_STREQ(Telvo_FilterValue("12abc", 1), "12");
    EXPECT_STREQ(Telvo_FilterValue("1.5x", 2), "1.5");
    EXPECT_STREQ(Telvo_FilterValue("1.5x", 1), "1");
    EXPECT_STREQ(Telvo_FilterValue("abc", 0), "abc");
    EXPECT_STREQ(Telvo_FilterValue("", 1), "");
}

} // namespace
