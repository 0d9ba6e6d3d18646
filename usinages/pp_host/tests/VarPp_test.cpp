/*
 * Checks how the host's variable table turns a format text or a bar-separated descriptor into the
 * settings of a VARPP, and how those settings and the remembered output decide what a block
 * writes. The tests declare variables through pp with Init_Var or Init_Var_Str, then look an entry
 * up with Var or format a template with Bloc. The table and the last texts are shared state within
 * a test, so order matters: a block written once changes what the next one gives.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "PpTestUtil.h"

namespace {

using VarPpTest = PpHostTest;

// Total_Digits is a width: "4.3" gives 4 + 3 + 1 for the point = 8, while "4N3" stores no decimal
// character and gives 7. A zero before a digit count turns on zero padding for that side, so
// "+04.03" pads both and its zero text becomes 0000.000.
TEST_F(VarPpTest, WordAndFormatText)
{
    struct Row {
        const char* format;
        char forced;
        char sign;
        int total, decimals;
        char decimalChar, lead, trail;
        const char* zero;
        const char* suffix;
    };
    // The forced flag shapes the zero text: "4,3" with 1 expects "0,", keeping the decimal
    // character, where "4.3" with 0 expects a bare 0. A single minus is stored as sign mode '0', a
    // double one as '-'.
    const Row rows[] = {
        {"4.3", 0, ' ', 8, 3, '.', 'N', 'N', "0", ""},
        {"+04.03", 0, '+', 8, 3, '.', 'Y', 'Y', "0000.000", ""},
        {"4N3", 0, ' ', 7, 3, 0, 'N', 'N', "0", ""},
        {"-4.3", 0, '0', 8, 3, '.', 'N', 'N', "0", ""},
        {"--4.3", 0, '-', 8, 3, '.', 'N', 'N', "0", ""},
        {"+4.3", 0, '+', 8, 3, '.', 'N', 'N', "0", ""},
        // Two integer digits at most: the 3 starts the decimal count.
        {"123.4", 0, ' ', 15, 3, 0, 'N', 'N', "0", ""},
        {"4,3", 1, ' ', 8, 3, ',', 'N', 'N', "0,", ""},
        {"4.03", 1, ' ', 8, 3, '.', 'N', 'Y', "0.000", ""},
        {"04N03", 0, ' ', 7, 3, 0, 'Y', 'Y', "0000000", ""},
        {"2", 0, ' ', 2, 0, 0, 'N', 'N', "0", ""},
        {"02", 0, ' ', 2, 0, 0, 'Y', 'N', "00", ""},
        {"", 1, ' ', 0, 0, 0, 'N', 'N', "0", ""},
        {"4.3|mm", 0, ' ', 8, 3, '.', 'N', 'N', "0", "mm"},
        // The bar starts the suffix; it is no decimal character.
        {"4|mm", 1, ' ', 4, 0, 0, 'N', 'N', "0", "mm"},
        {"|)", 0, ' ', 0, 0, 0, 'N', 'N', "0", ")"},
    };
    for (const Row& r : rows) {
        // value is a new local in each round, so the table is emptied before its address is
        // declared again.
        pp.Init();
        double value = 0;
        ASSERT_EQ(pp.Init_Var("v", &value, CString("X"), CString(r.format), r.forced, 7.5), 0);
        const VARPP* v = Var("v");
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->Sign_Mode, r.sign) << r.format;
        EXPECT_EQ(v->Total_Digits, r.total) << r.format;
        EXPECT_EQ(v->Decimals, r.decimals) << r.format;
        EXPECT_EQ(v->Decimal_Char, r.decimalChar) << r.format;
        EXPECT_EQ(v->Lead_Zeros, r.lead) << r.format;
        EXPECT_EQ(v->Trail_Zeros, r.trail) << r.format;
        EXPECT_EQ(v->Zero_Text, CString(r.zero)) << r.format;
        EXPECT_EQ(v->Suffix, CString(r.suffix)) << r.format;
        EXPECT_EQ(v->Word, CString("X"));
        EXPECT_EQ(v->Scale, 1.0);
        EXPECT_EQ(v->Decim_Forced, r.forced);
        EXPECT_EQ(v->Last_Value, 7.5);
        EXPECT_EQ(v->Is_Text, 0);
        EXPECT_EQ(v->Value_Ptr, &value);
    }
}

// The fields run word, format, scale, leading zeros, trailing zeros, zero text, sign, suffix. A
// format with a decimal character has its length as width, so 9999.999 gives 8; one without gives
// its digits plus one and Decimals -1, so 9999 gives 5.
TEST_F(VarPpTest, Descriptor)
{
    struct Row {
        const char* descriptor;
        const char* word;
        int total, decimals;
        char decimalChar;
        double scale;
        char lead, trail;
        const char* zero;
        char sign;
        const char* suffix;
    };
    // The unknown sign "x" falls back to ' ', as an empty field does. "99N99" keeps N as its
    // decimal character, unlike the format text "4N3" above.
    const Row rows[] = {
        {"X|9999.999|1|N|N|1||", "X", 8, 3, '.', 1, 'N', 'N', "1", ' ', ""},
        {"N|9999|1|No|N|1||||", "N", 5, -1, 0, 1, 'N', 'N', "1", ' ', ""},
        {" |99999.9999999999|1|N|N|0.|||", " ", 16, 10, '.', 1, 'N', 'N', "0.", ' ', ""},
        {"F|9999,99|1|Yes|Y|MAX|+|mm", "F", 7, 2, ',', 1, 'Y', 'Y', "MAX", '+', "mm"},
        {"A|99N99|2.5|N|Y||--|", "A", 5, 2, 'N', 2.5, 'N', 'Y', "", '-', ""},
        // Trailing zeros need decimals.
        {"B|999|1|N|Y||-|", "B", 4, -1, 0, 1, 'N', 'N', "", '0', ""},
        // The first of ". , : ; N" is the decimal character; decimals follow the last point.
        {"C|9:99.9|1|N|N|0|x|", "C", 6, 1, ':', 1, 'N', 'N', "0", ' ', ""},
        // Missing fields read as empty: no scale.
        {"G|99", "G", 3, -1, 0, 0, 'N', 'N', "", ' ', ""},
    };
    for (const Row& r : rows) {
        pp.Init();
        double value = 0;
        ASSERT_EQ(pp.Init_Var("v", &value, r.descriptor, -1.0), 0);
        const VARPP* v = Var("v");
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->Word, CString(r.word)) << r.descriptor;
        EXPECT_EQ(v->Total_Digits, r.total) << r.descriptor;
        EXPECT_EQ(v->Decimals, r.decimals) << r.descriptor;
        EXPECT_EQ(v->Decimal_Char, r.decimalChar) << r.descriptor;
        EXPECT_EQ(v->Scale, r.scale) << r.descriptor;
        EXPECT_EQ(v->Lead_Zeros, r.lead) << r.descriptor;
        EXPECT_EQ(v->Trail_Zeros, r.trail) << r.descriptor;
        EXPECT_EQ(v->Zero_Text, CString(r.zero)) << r.descriptor;
        EXPECT_EQ(v->Sign_Mode, r.sign) << r.descriptor;
        EXPECT_EQ(v->Suffix, CString(r.suffix)) << r.descriptor;
        // This form has no argument for the flag and sets it to 1, so a whole 5 is written with
        // its point, as "5.".
        EXPECT_EQ(v->Decim_Forced, 1);
        EXPECT_EQ(v->Last_Value, -1.0);
    }
}

TEST_F(VarPpTest, DescriptorFormatsThroughABlock)
{
    double x = 12.5, f = 0;
    ASSERT_EQ(pp.Init_Var("var_x", &x, " |99999.9999999999|1|N|N|0.|||", 1e12), 0);
    ASSERT_EQ(pp.Init_Var("var_f", &f, "F|9999|1|N|N|MAX||", 1e12), 0);
    EXPECT_EQ(Bloc("[var_x][var_f]"), CString(" 12.5FMAX"));
    // Scale applies before rounding; the zero text is for a value that rounds to 0.
    double a = 0.0002;
    ASSERT_EQ(pp.Init_Var("var_a", &a, "A|99.999|2|N|N|ZERO||", 1e12), 0);
    // 0.0002 times 2 is 0.0004, which is 0 at three decimals, so ZERO is written though a itself
    // is not 0.
    EXPECT_EQ(Bloc("[var_a]"), CString("AZERO"));
    a = 1.25;
    EXPECT_EQ(Bloc("[var_a]"), CString("A2.5"));
}

// A text descriptor holds only word and suffix, cut at the bars. A missing bar is accepted and
// leaves the suffix empty, and an empty descriptor gives two empty texts.
TEST_F(VarPpTest, TextVariables)
{
    struct Row {
        const char* descriptor;
        const char* word;
        const char* suffix;
    };
    const Row rows[] = {
        {"(|)|", "(", ")"},
        {"||", "", ""},
        {"(|)", "(", ""},
        {"M", "M", ""},
        {"", "", ""},
    };
    for (const Row& r : rows) {
        pp.Init();
        CString text;
        ASSERT_EQ(pp.Init_Var_Str("t", &text, r.descriptor), 0);
        const VARPP* v = Var("t");
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->Is_Text, 1);
        EXPECT_EQ(v->Word, CString(r.word)) << r.descriptor;
        EXPECT_EQ(v->Suffix, CString(r.suffix)) << r.descriptor;
        EXPECT_EQ(v->Last_Text, CString(""));
    }
    // The text of the last row has gone out of scope, so its entry is dropped before any block is
    // formatted.
    pp.Init();
    CString comment("DEBUT");
    pp.Init_Var_Str("var_pprint", &comment, "(|)|");
    EXPECT_EQ(Bloc("[var_pprint]"), CString("(DEBUT)"));
    EXPECT_EQ(Bloc("[var_pprint]"), CString(""));
    comment = "FIN";
    EXPECT_EQ(Bloc("[var_pprint]"), CString("(FIN)"));
}

// Declaring an address again reuses its entry and replaces the name, word, format and remembered
// output instead of adding a variable.
TEST_F(VarPpTest, AVariableIsItsValueAddress)
{
    double x = 5, y = 6;
    ASSERT_EQ(pp.Init_Var("first", &x, "X|99.9|1|N|N|0||", 0), 0);
    ASSERT_EQ(pp.Init_Var("var_y", &y, "Y|99.9|1|N|N|0||", 0), 0);
    EXPECT_EQ(Bloc("[first]"), CString("X5."));
    // The same double under a second name: one variable, renamed, written again.
    ASSERT_EQ(pp.Init_Var("second", &x, CString("U"), CString("2.1"), 0, 3.0), 0);
    EXPECT_EQ(pp.Var_Count, 2);
    EXPECT_EQ(Var("first"), nullptr);
    ASSERT_NE(Var("second"), nullptr);
    EXPECT_EQ(Var("second")->Last_Text, CString(""));
    EXPECT_EQ(Var("second")->Last_Value, 3.0);
    // The emptied last text makes 5 count as new, although it was already written as "X5." before.
    // The point is gone because this declaration passes 0 for the forced flag.
    EXPECT_EQ(Bloc("[second]"), CString("U5"));
    EXPECT_EQ(Bloc("[second]"), CString(""));
    // Names compare case-sensitively; the first of two equal names is found.
    EXPECT_EQ(Var("SECOND"), nullptr);
    // Both entries are now named var_y. The one for x comes first in the table, so the lookup no
    // longer reaches y.
    ASSERT_EQ(pp.Init_Var("var_y", &x, "Z|99.9|1|N|N|0||", 0), 0);
    EXPECT_EQ(Var("var_y")->Value_Ptr, &x);
    // No value address: refused.
    EXPECT_EQ(pp.Init_Var("null", nullptr, "X|9||||||", 0), 1);
    EXPECT_EQ(pp.Init_Var_Str("nulls", nullptr, "|"), 1);
    EXPECT_EQ(pp.Var_Count, 2);
}

TEST_F(VarPpTest, TableHoldsAtMost254Variables)
{
    // Each variable needs an address of its own, or the declarations would fold into one entry.
    // The two spare doubles, 254 and 255, serve the refused calls.
    auto values = std::make_unique<double[]>(256);
    for (int i = 0; i < PP_VAR_MAX; ++i) {
        const std::string name = "v" + std::to_string(i);
        ASSERT_EQ(pp.Init_Var(name.c_str(), &values[i], "X|99.9|1|N|N|0||", 0), 0) << i;
    }
    EXPECT_EQ(pp.Var_Count, 254);
    // The 255th is refused and changes nothing.
    EXPECT_EQ(pp.Init_Var("v254", &values[254], "X|99.9|1|N|N|0||", 0), 1);
    // The cast only lends an address that no entry has. There is no CString behind it, so this
    // line relies on the full table refusing the call.
    EXPECT_EQ(pp.Init_Var_Str("t", reinterpret_cast<CString*>(&values[255]), "|"), 1);
    EXPECT_EQ(pp.Var_Count, 254);
    EXPECT_EQ(Var("v254"), nullptr);
    EXPECT_EQ(pp.Var_Table[254], nullptr);
    // A full table refuses a re-declaration of an existing variable too.
    EXPECT_EQ(pp.Init_Var("renamed", &values[0], "Y|99.9|1|N|N|0||", 0), 1);
    EXPECT_EQ(Var("renamed"), nullptr);
    ASSERT_NE(Var("v0"), nullptr);
    EXPECT_EQ(Var("v0")->Word, CString("X"));
    EXPECT_NE(Var("v253"), nullptr);

    // Init empties it for the next run.
    pp.Init();
    EXPECT_EQ(pp.Var_Count, 0);
    EXPECT_EQ(Var("v0"), nullptr);
    EXPECT_EQ(pp.Init_Var("v254", &values[254], "X|99.9|1|N|N|0||", 0), 0);
    EXPECT_EQ(pp.Var_Count, 1);
}

// A block is suppressed when its formatted text equals the last text; Last_Value only records the
// raw number that Get_Old_Value returns.
TEST_F(VarPpTest, OldValues)
{
    double x = 5, z = 0;
    CString coolant;
    pp.Init_Var("var_x", &x, "X|9999.999|1|N|N|0||", 99999);
    pp.Init_Var("var_z", &z, "Z|9999.999|2|N|N|0||", 99999);
    pp.Init_Var_Str("var_coolant", &coolant, "||");

    // The remembered output of the value set: the same value then writes nothing.
    EXPECT_EQ(pp.Set_Old_Value("var_x", 12.5), 0);
    EXPECT_EQ(x, 5.0);  // the plug-in's double is put back
    EXPECT_EQ(Var("var_x")->Last_Text, CString("X12.5"));
    EXPECT_EQ(Var("var_x")->Last_Value, 12.5);
    EXPECT_STREQ(pp.Bloc, "");
    x = 12.5;
    EXPECT_EQ(Bloc("[var_x]"), CString(""));
    x = 12.4;
    EXPECT_EQ(Bloc("[var_x]"), CString("X12.4"));

    // The last value is the raw value read, neither scaled nor rounded.
    z = 1.23456;
    EXPECT_EQ(Bloc("[var_z]"), CString("Z2.469"));
    double old = -1;
    EXPECT_EQ(pp.Get_Old_Value("var_z", &old), 0);
    EXPECT_EQ(old, 1.23456);
    // Suppressed blocks update it too.
    z = 1.23457;
    // 1.23456 and 1.23457 times 2 are 2.46912 and 2.46914, both 2.469 at three decimals, so the
    // text has not changed.
    EXPECT_EQ(Bloc("[var_z]"), CString(""));
    EXPECT_EQ(pp.Get_Old_Value("var_z", &old), 0);
    EXPECT_EQ(old, 1.23457);

    // A text variable's last text.
    coolant = "M8";
    EXPECT_EQ(pp.Set_Old_Value_Str("var_coolant", "M8"), 0);
    EXPECT_EQ(Bloc("[var_coolant]"), CString(""));
    coolant = "M9";
    EXPECT_EQ(Bloc("[var_coolant]"), CString("M9"));

    // Unknown names change nothing.
    old = -7;
    EXPECT_EQ(pp.Get_Old_Value("var_q", &old), 1);
    EXPECT_EQ(old, -7);
    EXPECT_EQ(pp.Set_Old_Value("var_q", 1), 1);
    EXPECT_EQ(pp.Set_Old_Value_Str("var_q", "Q1"), 1);

    // A text variable holds no double: Set_Old_Value refuses it and leaves its text.
    EXPECT_EQ(pp.Set_Old_Value("var_coolant", 3.0), 1);
    EXPECT_EQ(coolant, CString("M9"));
    EXPECT_EQ(Var("var_coolant")->Last_Text, CString("M9"));
}

TEST_F(VarPpTest, SetOldValueOfATextTooLongForItsScratch)
{
    double x = 1;
    // The word alone has 300 characters, so whatever digits follow it, the text passes the limit.
    const CString word(' ', 300);
    pp.Init_Var("var_x", &x, word, CString("4.3"), 0, 0);
    // The remembered text would not fit the 255 characters: refused, nothing changes.
    EXPECT_EQ(pp.Set_Old_Value("var_x", 2.0), 1);
    EXPECT_EQ(Var("var_x")->Last_Text, CString(""));
    EXPECT_EQ(x, 1.0);
    EXPECT_TRUE(boxes.empty());
}

} // namespace
