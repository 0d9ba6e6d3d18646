/*
 * Checks how one text line of the form "KEY = value" becomes typed data. Split_Param_Line() comes
 * first and yields a cleaned line and the value text. The Read_Param functions then compare a key
 * with the start of that line and convert the value, so they depend on both results of the split.
 * A reader returns false and leaves its target alone when the key does not match. The colour
 * conversions are separate from this path and are checked as a round trip between a colour and its
 * text.
 */
#include <gtest/gtest.h>

#include <string>

#include "expressions/ParamLine.h"
#include "expressions/FormulaValue.h"

namespace {

TEST(ParamLine, SplitParamLine)
{
    struct Case {
        const char* raw;
        // 0 only for a line whose first character is '!'; with a blank before it the line counts
        // as an ordinary one and gives 1.
        int result;
        const char* prepared;
        const char* value;
    } cases[] = {
        {"! a comment = 3", 0, "! a comment = 3", "untouched"},
        {"DIAMETRE = 2,5  # en mm", 1, "DIAMETRE = 2.5", "2.5"},
        {"X=12", 1, "X=12", "12"},
        {"DEPTH", 1, "DEPTH", ""},
        {"  REF X =  1,5*2 ", 1, "REF X =  1.5*2", "1.5*2"},
        {"NAME = a=b", 1, "NAME = a=b", "a=b"},
        {"# only a comment", 1, "", ""},
        {"KEY = 4\r", 1, "KEY = 4", "4"},
        {" ! not first", 1, "! not first", ""},
        {"", 1, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        // Both start with marker texts, so the table can tell an output that was cleared from one
        // not written. For a '!' line the prepared text is set but the value keeps its marker.
        CString prepared("stale"), value("untouched");
        EXPECT_EQ(Split_Param_Line(c.raw, prepared, value), c.result);
        EXPECT_EQ(prepared.str(), c.prepared);
        EXPECT_EQ(value.str(), c.value);
    }
}

TEST(ParamLine, TypedReaders)
{
    CString line, value;
    ASSERT_EQ(Split_Param_Line("DIAMETRE = 2,5  # en mm", line, value), 1);

    // -1 is a marker put back before each read, so a call that returns true without writing is
    // noticed.
    double d = -1;
    EXPECT_TRUE(Read_Param_Double("DIAMETRE", line, value, d));
    EXPECT_EQ(d, 2.5);
    d = -1;
    // Matching by prefix means that code trying several keys in turn has to test a longer key
    // before a shorter one that begins it.
    EXPECT_TRUE(Read_Param_Double("DIAM", line, value, d));      // a shorter key matches too
    EXPECT_EQ(d, 2.5);
    d = -1;
    EXPECT_FALSE(Read_Param_Double("diametre", line, value, d)); // case-sensitive
    EXPECT_FALSE(Read_Param_Double("DIAMETRES", line, value, d));
    EXPECT_FALSE(Read_Param_Double("IAMETRE", line, value, d));  // at the start only
    EXPECT_EQ(d, -1.0);                                          // untouched when false

    int i = -1;
    EXPECT_TRUE(Read_Param_Int("DIAMETRE", line, value, i));
    // The fraction is dropped: 2.5 gives 2.
    EXPECT_EQ(i, 2);
    i = -1;
    EXPECT_TRUE(Read_Param_Int(line, "DIAMETRE", value, i));     // line before key
    EXPECT_EQ(i, 2);
    i = -1;
    EXPECT_FALSE(Read_Param_Int(line, "DEPTH", value, i));
    EXPECT_EQ(i, -1);

    ASSERT_EQ(Split_Param_Line("DEPTH", line, value), 1);
    // A key without '=' still matches; its empty value is stored as 0, so the return value alone
    // does not tell that a number was given.
    EXPECT_TRUE(Read_Param_Int("DEPTH", line, value, i));
    EXPECT_EQ(i, 0);
    EXPECT_TRUE(Read_Param_Double(line, "DEPTH", value, d));
    EXPECT_EQ(d, 0.0);

    ASSERT_EQ(Split_Param_Line("DESCRIPTION = Poche ronde", line, value), 1);
    CString s("old");
    EXPECT_FALSE(Read_Param_String("NAME", line, value, s));
    EXPECT_EQ(s.str(), "old");
    EXPECT_TRUE(Read_Param_String(line, "DESCRIPTION", value, s));
    EXPECT_EQ(s.str(), "Poche ronde");

    ASSERT_EQ(Split_Param_Line("TYPE = 300", line, value), 1);
    BYTE b = 0;
    EXPECT_TRUE(Read_Param_Byte("TYPE", line, value, b));
    // Only the low byte is kept: 300 - 256 = 44, without an error.
    EXPECT_EQ(b, 300 & 0xFF);
    b = 0;
    EXPECT_TRUE(Read_Param_Byte(line, "TYPE", value, b));
    EXPECT_EQ(b, 44);
}

TEST(ParamLine, FormulaReaderKeepsTheText)
{
    struct Case {
        const char* raw;
        const char* text;
        double value;
    } cases[] = {
        {"REF X = $diam/2", "$diam/2", 0},
        {"REF X = auto", "auto", 0},
        {"REF X = 2*3,5", "2*3.5", 7},
        {"REF X =", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        CString line, value;
        ASSERT_EQ(Split_Param_Line(c.raw, line, value), 1);
        CFormulaValue f;
        // A value left from before must be overwritten: a text that cannot be computed here, such
        // as "$diam/2", gives 0 and not the old 99, while "2*3.5" gives 7.
        f.SetValue(99);
        EXPECT_TRUE(Read_Param_Formula("REF X", line, value, f));
        EXPECT_EQ(f.text.str(), c.text);
        EXPECT_EQ(f.value, c.value);
        CFormulaValue g;
        EXPECT_TRUE(Read_Param_Formula(line, "REF X", value, g));   // line before key
        EXPECT_EQ(g.text.str(), c.text);
        CFormulaValue h;
        h.SetValue(5);
        EXPECT_FALSE(Read_Param_Formula("REF Y", line, value, h));
        // SetValue(5) had written the text "5", and the failed match leaves it in place.
        EXPECT_EQ(h.text.str(), "5");
    }
}

// Both argument orders exist; the types decide. Two texts of the same kind
// must not compile, or a swapped call would silently compare the wrong way.
template <typename A, typename B>
concept ReaderCallable = requires(A a, B b, CString v, int i) { Read_Param_Int(a, b, v, i); };

// Checked while compiling: one const char* and one CString are accepted in either order, and two
// of the same kind are rejected.
static_assert(ReaderCallable<const char*, CString>);
static_assert(ReaderCallable<CString, const char*>);
static_assert(!ReaderCallable<CString, CString>);
static_assert(!ReaderCallable<const char*, const char*>);

TEST(ParamLine, ColourTexts)
{
    CString text;
    Color2RgbString(RGB(255, 128, 0), text);
    EXPECT_EQ(text.str(), "RGB(255,128,0)");
    EXPECT_EQ(RgbString2Color(text), RGB(255, 128, 0));

    for (COLORREF c : {RGB(0, 0, 0), RGB(1, 2, 3), RGB(255, 255, 255), RGB(0, 200, 17)}) {
        Color2RgbString(c, text);
        EXPECT_EQ(RgbString2Color(text), c) << text.GetString();
    }
    // Each component is reduced to its low byte, so 300 becomes 44 and does not spill into the
    // next one.
    EXPECT_EQ(RgbString2Color("RGB(300,2,3)"), RGB(300 & 0xFF, 2, 3));

    // Texts of another form give a colour without reading past the text.
    EXPECT_EQ(RgbString2Color(""), RGB(0, 0, 0));
    // Components that are missing count as 0, and the closing parenthesis is not needed; a null
    // text gives black like an empty one.
    EXPECT_EQ(RgbString2Color("RGB("), RGB(0, 0, 0));
    EXPECT_EQ(RgbString2Color("RGB(12"), RGB(12, 0, 0));
    EXPECT_EQ(RgbString2Color("RGB(12,34"), RGB(12, 34, 0));
    EXPECT_EQ(RgbString2Color("RGB(12,34,56"), RGB(12, 34, 56));
    EXPECT_EQ(RgbString2Color(nullptr), RGB(0, 0, 0));
}

} // namespace
