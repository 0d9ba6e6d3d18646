#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <iterator>
#include <string>

#include "PpTestUtil.h"

namespace {

// Variables as a plug-in declares them, with initial values that no output takes.
class FormatBlocTest : public PpHostTest {
protected:
    void SetUp() override
    {
        PpHostTest::SetUp();
        pp.Init_Var("var_n", &n, CString("N"), CString("4"), 0, 1e10);
        pp.Init_Var("var_x", &x, "X|9999.999|1|N|N|0.||", 1e10);
        pp.Init_Var("var_y", &y, "Y|9999.999|1|N|N|0.||", 1e10);
        pp.Init_Var("var_z", &z, "Z|9999.999|1|N|N|0.||", 1e10);
        pp.Init_Var("var_f", &f, "F|99999|1|N|N|MAX||", 1e10);
        pp.Init_Var("move_type", &move, CString("G"), CString("02"), 0, 99);
        pp.Init_Var_Str("var_coolant", &coolant, "||");
    }
    double n = 10, x = 1, y = 2, z = 3, f = 500, move = 1;
    CString coolant;
};

TEST_F(FormatBlocTest, HashGroupAlwaysWrittenAndDecides)
{
    EXPECT_EQ(Bloc("[#var_n][var_x]"), CString("N10X1."));
    n = 20;
    EXPECT_EQ(Bloc("[#var_n][var_x]"), CString("N20"));
    // Written even when its own text did not change.
    EXPECT_EQ(Bloc("[#var_n][var_x]"), CString("N20"));
}

TEST_F(FormatBlocTest, BangGroupNeverDecides)
{
    struct Case {
        bool changeX, changeF;
        const char* bloc;
    };
    const Case cases[] = {
        {false, true, ""},
        {true, false, "X2."},
        {true, true, "X2.F600"},
        {false, false, ""},
    };
    for (const Case& c : cases) {
        x = 1;
        f = 500;
        pp.Set_Old_Value("var_x", 1e10);
        pp.Set_Old_Value("var_f", 1e10);
        ASSERT_EQ(Bloc("[var_x][!var_f]"), CString("X1.F500"));
        if (c.changeX)
            x = 2;
        if (c.changeF)
            f = 600;
        EXPECT_EQ(Bloc("[var_x][!var_f]"), CString(c.bloc)) << c.changeX << c.changeF;
    }
    // A "!" group changed but not written keeps its old last text: it comes out with
    // the next block that is written.
    f = 700;
    EXPECT_EQ(Bloc("[var_x][!var_f]"), CString(""));
    x = 3;
    EXPECT_EQ(Bloc("[var_x][!var_f]"), CString("X3.F700"));
}

TEST_F(FormatBlocTest, HashAndBangGroupIsCarriedByTheOthers)
{
    EXPECT_EQ(Bloc("[!#move_type][var_z]"), CString("G01Z3."));
    EXPECT_EQ(Bloc("[!#move_type][var_z]"), CString(""));
    z = -2;
    EXPECT_EQ(Bloc("[#!move_type][var_z]"), CString("G01Z-2."));
    EXPECT_EQ(Bloc("[##move_type][var_z]"), CString(""));  // "##" is a "!"
}

TEST_F(FormatBlocTest, LiteralTextAndUnknownGroups)
{
    EXPECT_EQ(Bloc("[var_x][var_y]"), CString("X1.Y2."));
    // Literal text forces the block; the unchanged plain groups are left out.
    EXPECT_EQ(Bloc("G1[var_x][var_y]"), CString("G1"));
    // A group naming no variable is its bare text, marks removed, and forces the block.
    EXPECT_EQ(Bloc("[var_x][G90]"), CString("G90"));
    EXPECT_EQ(Bloc("[var_x][#!M30]"), CString("M30"));
    EXPECT_EQ(Bloc("[VAR_X]"), CString("VAR_X"));
    // An empty template, or nothing that decides, empties the previous block.
    EXPECT_EQ(Bloc(""), CString(""));
    EXPECT_EQ(Bloc("[var_x]"), CString(""));
    // A "[" without "]" stays as text; the text after a group is kept.
    x = 4;
    EXPECT_EQ(Bloc("[var_x]-[var_y"), CString("X4.-[var_y"));
    EXPECT_EQ(Bloc("A]B[var_x]C"), CString("A]BC"));
    // A variable named twice is written once.
    x = 5;
    EXPECT_EQ(Bloc("[var_x][var_x][#var_x]"), CString("X5.X5."));
}

TEST_F(FormatBlocTest, SuppressedBlockStillReadsTheValues)
{
    ASSERT_EQ(Bloc("[var_x]"), CString("X1."));
    x = 1.0001;  // rounds to the same text
    EXPECT_EQ(Bloc("[var_x]"), CString(""));
    double old = 0;
    ASSERT_EQ(pp.Get_Old_Value("var_x", &old), 0);
    EXPECT_EQ(old, 1.0001);
    EXPECT_EQ(Var("var_x")->Last_Text, CString("X1."));
}

TEST_F(FormatBlocTest, EmptyTextIsNotCompared)
{
    ASSERT_EQ(Bloc("[var_x]"), CString("X1."));
    coolant = "M8";
    EXPECT_EQ(Bloc("[var_coolant]"), CString("M8"));
    coolant = "";
    // Its last text is still "M8", but an empty text decides nothing and writes nothing.
    EXPECT_EQ(Bloc("[var_x][var_coolant]"), CString(""));
    EXPECT_EQ(Bloc("G0[var_coolant]"), CString("G0"));
    EXPECT_EQ(Var("var_coolant")->Last_Text, CString("M8"));
    coolant = "M8";
    EXPECT_EQ(Bloc("[var_coolant]"), CString(""));
}

TEST_F(FormatBlocTest, WordSeparator)
{
    pp.Set_Word_Spacing(1, " ");
    EXPECT_EQ(Bloc("G1[var_x][var_y][var_coolant][!var_f]"), CString("G1 X1. Y2. F500"));
    x = 7;
    EXPECT_EQ(Bloc("[var_x][var_y]"), CString("X7."));
    // The separator is the object's class-wide state: another object uses it too.
    CPp other;
    double v = 3;
    other.Init_Var("v", &v, "V|9|1|N|N|0||", 0);
    other.Format_Bloc("[v]A");
    EXPECT_STREQ(other.Bloc, "V3 A");
    // Off keeps the character; on with another character replaces it.
    pp.Set_Word_Spacing(0, "*");
    x = 8;
    EXPECT_EQ(Bloc("G1[var_x]"), CString("G1X8."));
    EXPECT_EQ(CPp::Word_Separator[0], ' ');
    pp.Set_Word_Spacing(1, "/");
    x = 9;
    EXPECT_EQ(Bloc("G1[var_x]"), CString("G1/X9."));
}

TEST_F(FormatBlocTest, LiteralPiecesCutAfterTheFortyNinth)
{
    std::string tmpl, expected;
    for (int i = 1; i <= 30; ++i) {
        tmpl += "L" + std::to_string(i) + "[g" + std::to_string(i) + "]";
        if (i <= 25)
            expected += "L" + std::to_string(i);
        if (i <= 24)
            expected += "g" + std::to_string(i);
    }
    EXPECT_EQ(Bloc(tmpl.c_str()), CString(expected.c_str()));

    // Groups that follow one another are not counted against the limit: all of them
    // are formatted, with no piece table to overflow.
    tmpl.clear();
    expected.clear();
    for (int i = 0; i < 80; ++i) {
        tmpl += "[k" + std::to_string(i % 10) + "]";
        expected += "k" + std::to_string(i % 10);
    }
    EXPECT_EQ(Bloc(tmpl.c_str()), CString(expected.c_str()));
}

TEST_F(FormatBlocTest, BlockThatDoesNotFitFails)
{
    pp.Cur_X = 11.5;
    pp.Cur_Y = -4.25;
    // 254 characters fit.
    const std::string fits(251, 'A');
    EXPECT_EQ(Bloc((fits + "[var_x]").c_str()), CString((fits + "X1.").c_str()));
    EXPECT_EQ(std::strlen(pp.Bloc), 254u);

    // A template that would give 400 characters: refused, nothing written past the
    // buffer, no last text changed, one message for the run.
    x = 2;
    const std::string tooLong(394, 'B');
    EXPECT_EQ(pp.Format_Bloc((tooLong + "[var_x][var_y]").c_str()), 1);
    EXPECT_STREQ(pp.Bloc, "");
    EXPECT_EQ(pp.Cur_X, 11.5);
    EXPECT_EQ(pp.Cur_Y, -4.25);
    EXPECT_EQ(Var("var_x")->Last_Text, CString("X1."));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.Find("Bloc trop long (400 caract\xE8res, 254 au plus)"), -1);
    EXPECT_EQ(boxes[0].type & MB_ICONMASK, MB_ICONEXCLAMATION);

    // 255 characters are one too many; still one message until the next Init.
    EXPECT_EQ(pp.Format_Bloc((std::string(252, 'C') + "[var_x]").c_str()), 1);
    EXPECT_EQ(boxes.size(), 1u);
    // The variable that was not written is written by the next block.
    EXPECT_EQ(Bloc("[var_x]"), CString("X2."));

    // A text variable can make the block too long as well.
    coolant = CString('M', 300);
    EXPECT_EQ(pp.Format_Bloc("[var_coolant]"), 1);
    EXPECT_EQ(Var("var_coolant")->Last_Text, CString(""));

    pp.Init();
    double v = 0;
    pp.Init_Var("v", &v, "V|9|1|N|N|0||", 1);
    EXPECT_EQ(pp.Format_Bloc((tooLong + "[v]").c_str()), 1);
    EXPECT_EQ(boxes.size(), 2u);
}

TEST_F(FormatBlocTest, NumberThatLosesIntegerDigitsFails)
{
    pp.Init();
    double v = 12345.678;
    pp.Init_Var("var_x", &v, CString("X"), CString("04.3"), 1, 1e10);
    // Format_Reel drops the integer digits (".678", result 1): the block is not written.
    EXPECT_EQ(pp.Format_Bloc("G1[var_x]"), 1);
    EXPECT_STREQ(pp.Bloc, "");
    EXPECT_EQ(Var("var_x")->Last_Text, CString(""));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.Find("\"var_x\""), -1);
    v = -12345.678;
    EXPECT_EQ(pp.Format_Bloc("[#var_x]"), 1);
    v = 9999.999;
    EXPECT_EQ(Bloc("G1[var_x]"), CString("G1X9999.999"));

    // With no integer digits in the format, a value below 1 loses only its zero.
    double w = 0.5;
    pp.Init_Var("var_w", &w, CString("W"), CString("00.3"), 0, 1e10);
    EXPECT_EQ(Bloc("[var_w]"), CString("W.5"));
    // A value of 1 or more loses its digits without any result from Format_Reel; its
    // text equals the last one written, which would hide the move: the block fails.
    w = 5.5;
    CString text;
    const VARPP* f = Var("var_w");
    EXPECT_EQ(CPp::Format_Reel(5.5, &text, f->Total_Digits, f->Decimals, f->Zero_Text, f->Lead_Zeros,
                               f->Trail_Zeros, f->Sign_Mode, f->Decimal_Char, f->Decim_Forced),
              0);
    EXPECT_EQ(text, CString(".5"));
    EXPECT_EQ(pp.Format_Bloc("[var_w]"), 1);
    EXPECT_STREQ(pp.Bloc, "");
    EXPECT_EQ(Var("var_w")->Last_Text, CString("W.5"));
    EXPECT_EQ(Bloc("G0"), CString("G0"));
}

TEST_F(FormatBlocTest, SetOldValueThenTheSameValue)
{
    pp.Init();
    double rad = 7;
    pp.Init_Var("rad_corr_num", &rad, CString("D"), CString("2"), 0, 99);
    EXPECT_EQ(pp.Set_Old_Value("rad_corr_num", 0), 0);
    rad = 0;
    EXPECT_EQ(Bloc("[rad_corr_num]"), CString(""));
    rad = 3;
    EXPECT_EQ(Bloc("[rad_corr_num]"), CString("D3"));
    // Set_Old_Value leaves the block buffer alone.
    EXPECT_EQ(pp.Set_Old_Value("rad_corr_num", 5), 0);
    EXPECT_STREQ(pp.Bloc, "D3");
}

// Templates are remembered once read: a variable declared again, renamed or replaced
// after Init must be what the same template text formats next, never the old one.
TEST_F(FormatBlocTest, ARememberedTemplateFollowsTheVariablesDeclaredSince)
{
    const CString tmpl = "G1[var_x][var_q]";
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(Bloc(tmpl), CString(i == 0 ? "G1X1.var_q" : "G1var_q"));
    // A new variable answers the name that was unknown.
    double q = 4;
    pp.Init_Var("var_q", &q, "Q|99.9|1|N|N|0.||", 1e10);
    EXPECT_EQ(Bloc(tmpl), CString("G1Q4."));
    // The same value address declared under another name: var_q is unknown again.
    pp.Init_Var("var_r", &q, "R|99.9|1|N|N|0.||", 1e10);
    EXPECT_EQ(Bloc(tmpl), CString("G1var_q"));
    // After Init, a variable of the same name at another address, in another format.
    pp.Init();
    double other = 2.5;
    pp.Init_Var("var_x", &other, "U|99.99|1|N|Y|0.||", 1e10);
    EXPECT_EQ(Bloc(tmpl), CString("G1U2.50var_q"));
    // Set_Old_Value finds the variable of now.
    EXPECT_EQ(pp.Set_Old_Value("var_x", 2.5), 0);
    EXPECT_EQ(Bloc(tmpl), CString("G1var_q"));
    EXPECT_EQ(pp.Set_Old_Value("var_y", 1), 1);
}

// A number group of a remembered template writes again the digits of the same value only in
// the same format: a format changed through the variable's address is the one written, as
// the formatter alone gives it.
TEST_F(FormatBlocTest, TheSameValueInAnotherFormat)
{
    const CString tmpl = "[#var_x]";
    VARPP* v = pp.Get_Var_Top_Address("var_x");
    ASSERT_NE(v, nullptr);
    auto alone = [&] {
        CString digits;
        CPp::Format_Reel(x, &digits, v->Total_Digits, v->Decimals, v->Zero_Text, v->Lead_Zeros, v->Trail_Zeros,
                         v->Sign_Mode, v->Decimal_Char, v->Decim_Forced);
        return "X" + digits;
    };
    const std::function<void()> changes[] = {
        [] {},
        [&] { v->Trail_Zeros = 'Y'; },
        [&] { v->Decimals = 1; },
        [&] { v->Sign_Mode = '+'; },
        [&] { x = 0; },
        [&] { v->Zero_Text = "0"; },
        [&] { x = 5; },
        [&] { v->Lead_Zeros = 'Y'; },
        [&] { v->Total_Digits = 4; },
        [&] { v->Decimal_Char = ','; },
    };
    CString previous;
    for (size_t i = 0; i < std::size(changes); ++i) {
        changes[i]();
        const CString expected = alone();
        EXPECT_NE(expected, previous) << i;  // each change shows in the digits
        for (int k = 0; k < 2; ++k)
            EXPECT_EQ(Bloc(tmpl), expected) << i;
        previous = expected;
    }
}

// Block texts made once (a line numbered by a template with the line in it) are read
// as any other; thousands of them leave the remembered templates working.
TEST_F(FormatBlocTest, ManyTemplatesMadeOnce)
{
    for (int i = 0; i < 6000; ++i) {
        n = i;
        const CString line = CString("G1 X") + CString(std::to_string(i));
        ASSERT_EQ(Bloc("[#!var_n]" + line), CString("N") + CString(std::to_string(i)) + line) << i;
        x = i;
        ASSERT_EQ(Bloc("[var_x][var_y]"), CString(i == 0 ? "X0.Y2." : "X") + (i == 0 ? CString() : CString(std::to_string(i)) + "."))
            << i;
    }
}

} // namespace
