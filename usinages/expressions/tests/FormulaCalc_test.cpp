/*
 * Runs the formula calculator over tables of texts and compares value, error position and message
 * with the expected ones. One table holds texts that are read to their end, the other texts on
 * which reading or computing fails, with the value reached by then. Both go through one helper
 * that hands the calculator outputs filled with leftovers, so a row also proves that they are
 * overwritten. The remaining tests cover the variable, the bytes of the message, state between
 * calls, zero bytes, deep nesting and very long texts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "expressions/FormulaCalc.h"

namespace {

struct CalcResult {
    double value;
    int position;
    std::string error;
};

// Runs one text and gathers its three results. Position and error start with values that no
// expected result contains, so a call that left them untouched would fail the comparison. The text
// is a C string and ends at its first zero byte; a test that needs such a byte inside the text
// calls Calculation directly.
CalcResult Calc(const char* text, double x = 0.0)
{
    WORD pos = 12345;
    CString err("stale");
    const double v = TheFormulaCalc().Calculation(text, pos, err, x);
    return {v, pos, err.str()};
}

const double kPi = 3.14159265358979323846;

struct Good {
    const char* text;
    double expected;
};

// Texts as the formula value hands them over: upper-cased, commas made points.
const Good kGood[] = {
    {"2+3*4", 14},
    {"(2+3)*4", 20},
    {"2^3^2", 64},          // left to right: (2^3)^2
    {"-2^2", 4},            // the unary minus binds tighter than "^"
    {"2*-3", -6},
    {"2--3", 5},
    {"2^-1", 0.5},
    {"10-4-3", 3},
    {"12/3/2", 2},
    {"1.5E3", 1500},
    {"1.5E-3", 0.0015},
    {"1.5E+3", 1500},
    {"1E5+2", 100002},      // the sign after the exponent's digits is an operator
    {"2E-1*10", 2},
    {".5", 0.5},
    {"5.", 5},
    {"", 0},
    {"   ", 0},
    {"3+", 3},              // a dangling plus at the end adds 0
    {"(1+2", 3},            // a missing ")" is allowed
    {"((2)", 2},
    {"+5", 5},
    {"+-5", -5},
    {"2 * 3 + 1", 7},
    {"B", 0},
    {"m+n+u+v", 0},
    {"(-2)^2", 4},
    {"(-2)^3", -8},
    {"0^2", 0},
    {"0^1", 0},
    {"0^0", 1},
    {"(-3)^0", 1},
    {"(-3)^1", -3},
    {"(-2)^-1", -0.5},
    {"4^0.5", 2},
    {"ABS(-3)", 3},
    {"abs(-3)", 3},
    {"SQR(16)", 4},
    {"SQR(0)", 0},
    {"COSH(0)", 1},
    {"SINH(0)", 0},
    {"TANH(0)", 0},
    {"ARCTAN(1)", kPi / 4},
    {"LN(1)", 0},
    {"LOG(100)", 2},
    {"EXP(0)", 1},
    {"EXP(41)", std::exp(41.0)},
    {"SIN(0)", 0},
    {"COS(0)", 1},
    {"TAN(0)", 0},
    {"ARCSIN(0.5)", kPi / 6},
    {"ARCSIN(1)", kPi / 2},
    {"ARCCOS(1)", 0},
    {"ARCCOS(-1)", kPi},
    {"INT(-2.7)", -2},
    {"INT(2.7)", 2},
    {"INT(5E9+0.5)", 5e9},  // beyond 32 bits: truncated, value kept
    {"DEG(RAD(30))", 30},
    {"SIN(RAD(30))", 0.5},
    {"SIN 30+1", std::sin(30.0) + 1},   // the argument is one primary
    {"SIN(30)", std::sin(30.0)},
    {"SINH(1)", std::sinh(1.0)},        // found before SIN
    {"COS(RAD(60))", 0.5},
    {"ARSINH(1)", std::log(1 + std::sqrt(2.0))},
    {"ARSINH(-1E9)", -std::asinh(1e9)},
    {"ARCOSH(1)", 0},
    {"ARCOSH(2)", std::log(2 + std::sqrt(3.0))},
    {"ARTANH(0.5)", 0.5 * std::log(3.0)},
    {"2*(3+4)", 14},
    {"-(2+3)", -5},
};

TEST(FormulaCalc, ReadsWholeTexts)
{
    for (const Good& c : kGood) {
        SCOPED_TRACE(c.text);
        const CalcResult r = Calc(c.text);
        EXPECT_EQ(r.position, 0);
        EXPECT_EQ(r.error, "");
        // The tolerance grows with the expected value: about 1e-9 for results near 0, but relative
        // for large ones such as EXP(41), where a fixed 1e-9 would be finer than the spacing of
        // doubles.
        EXPECT_NEAR(r.value, c.expected, 1e-9 * (1 + std::fabs(c.expected)));
    }
}

TEST(FormulaCalc, VariableX)
{
    EXPECT_EQ(Calc("X").value, 1e-99);       // 0 stands for 1e-99
    EXPECT_EQ(Calc("X*2", 2.5).value, 5.0);
    EXPECT_EQ(Calc("x", -1).value, -1.0);
}

// A text that must fail. The position counts from 1, and detail is the part of the message between
// the position and the closing "!", with its leading blank.
struct Bad {
    const char* text;
    int position;
    const char* detail;
    double value;   // the value read before the failure
};

// Position 0 means success, so failures start at 1. An unexpected character is reported at its own
// place: "2Z" gives 2. A failure of the computation is noticed once the operand has been read, so
// it names the place behind it: "7/0" has three characters and gives 4, and "7/(2-2)+1" gives 8,
// the place of the "+".
const Bad kBad[] = {
    {"Z", 1, "", 0},
    {"2Z", 2, "", 2},
    {"3)+1", 2, "", 3},
    {"$DIAM/2", 1, "", 0},
    {"2(3)", 2, "", 2},
    // Division by zero fails where reading stopped.
    {"7/0", 4, " (Division 0)", 7},
    {"7/0)", 4, " (Division 0)", 7},
    {"7/(2-2)+1", 8, " (Division 0)", 7},
    // Function arguments outside their domain.
    {"SQR(-4)", 8, " (Ein Error wurde abgefangen)", -4},
    {"LN(-1)", 7, " (Ein Error wurde abgefangen)", -1},
    {"LN(0)", 6, " (Ein Error wurde abgefangen)", 0},
    {"LOG(-10)", 9, " (Ein Error wurde abgefangen)", -10},
    {"EXP(42)", 8, " (Ein Error wurde abgefangen)", 42},
    {"ARCSIN(2)", 10, " (Ein Error wurde abgefangen)", 2},
    {"ARCCOS(-1.5)", 13, " (Ein Error wurde abgefangen)", -1.5},
    {"ARCOSH(0.5)", 12, " (Ein Error wurde abgefangen)", 0.5},
    {"ARCOSH(-2)", 11, " (Ein Error wurde abgefangen)", -2},
    {"ARTANH(1)", 10, " (Ein Error wurde abgefangen)", 1},
    {"ARTANH(-1)", 11, " (Ein Error wurde abgefangen)", -1},
    // Powers with no real result.
    {"(-8)^0.5", 9, " (keine Wurzel aus neg. Zahl)", -8},
    {"0^-1", 5, " (Division 0)", 0},
    // Numbers that are not read to their end.
    {"1 500", 2, "", 1},
    {"1.2.3", 4, "", 1.2},
    {"1E+-3", 2, "", 1},
    {".", 1, "", 0},
    // An operand that is missing before more input.
    {"2*+3", 3, "", 2},
    {"2-+3", 3, "", 2},
    {"2++3", 3, "", 2},
    {"2^+3", 3, "", 2},
    {"--3", 2, "", 0},
    {"SIN -1", 5, "", 0},
    {"()", 2, "", 0},
    // Results that are no finite number.
    {"1E999", 1, " (Ein Error wurde abgefangen)", 0},
    {"10^400", 7, " (Ein Error wurde abgefangen)", 10},
    {"SINH(1000)", 11, " (Ein Error wurde abgefangen)", 1000},
    {"1E300*1E300", 12, " (Ein Error wurde abgefangen)", 1e300},
    {"1E308+1E308", 12, " (Ein Error wurde abgefangen)", 1e308},
};

TEST(FormulaCalc, FailsWhereReadingStops)
{
    for (const Bad& c : kBad) {
        SCOPED_TRACE(c.text);
        const CalcResult r = Calc(c.text);
        EXPECT_EQ(r.position, c.position);
        // The literal is split after \xE9 because a hex escape takes in every hex digit that
        // follows, and the "e" of the word is one.
        EXPECT_EQ(r.error, "Erreur trouv\xE9" "e \xE0 la Position " + std::to_string(c.position) + c.detail + "!");
        EXPECT_NEAR(r.value, c.value, 1e-12 * (1 + std::fabs(c.value)));
    }
}

TEST(FormulaCalc, MessageBytes)
{
    // Windows-1252: e acute 0xE9, a grave 0xE0.
    const CalcResult r = Calc("7/0)");
    const std::string expected = "Erreur trouv\xE9" "e \xE0 la Position 4 (Division 0)!";
    EXPECT_EQ(r.error, expected);
    // "Erreur trouv" fills the indexes 0 to 11, so the first accented byte is at 12; "e" and a
    // blank follow, and the second is at 15.
    EXPECT_EQ(static_cast<unsigned char>(r.error[12]), 0xE9);
    EXPECT_EQ(static_cast<unsigned char>(r.error[15]), 0xE0);
}

TEST(FormulaCalc, NothingSurvivesBetweenCalls)
{
    // Calc makes new outputs for each call, so a trace of the failed division could only come from
    // what lies behind TheFormulaCalc().
    EXPECT_NE(Calc("7/0").position, 0);
    const CalcResult r = Calc("7/2");
    EXPECT_EQ(r.position, 0);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.value, 3.5);
}

TEST(FormulaCalc, EmbeddedZeroByteIsNoEndMark)
{
    // The length 3 is given explicitly, since a string built from the bare literal would end at
    // the zero byte. Reading must stop at that byte, position 2, and not accept the text as a
    // plain "5".
    const std::string text("5\0" "9", 3);
    WORD pos = 0;
    CString err;
    TheFormulaCalc().Calculation(CString(text), pos, err, 0.0);
    EXPECT_EQ(pos, 2);
}

TEST(FormulaCalc, DeepNestingFailsInsteadOfCrashing)
{
    const std::string shallow = std::string(100, '(') + "1" + std::string(100, ')');
    EXPECT_EQ(Calc(shallow.c_str()).value, 1.0);
    EXPECT_EQ(Calc(shallow.c_str()).position, 0);

    // A missing ")" is allowed, as "(1+2" shows, so the unclosed brackets are no error in
    // themselves; it is the depth that has to make this text fail.
    const std::string deep = std::string(200000, '(') + "1";
    EXPECT_GT(Calc(deep.c_str()).position, 0);

    // Functions nest without brackets too: the argument of each SIN is the next SIN, so this
    // recursion has to be limited as well.
    std::string sines;
    for (int i = 0; i < 100000; ++i)
        sines += "SIN ";
    sines += "1";
    EXPECT_GT(Calc(sines.c_str()).position, 0);
}

TEST(FormulaCalc, PositionBeyondSixteenBits)
{
    std::string text;
    // The loop ends at exactly 70000 characters, which puts the "Z" at position 70001. The WORD
    // output must stay at its maximum of 65535 and not wrap round to 4465, while the message gives
    // the full number.
    while (text.size() < 70000)
        text += "1+";
    text += "Z";
    WORD pos = 0;
    CString err;
    TheFormulaCalc().Calculation(CString(text), pos, err, 0.0);
    EXPECT_EQ(pos, 65535);
    EXPECT_EQ(err.str(), "Erreur trouv\xE9" "e \xE0 la Position " + std::to_string(text.size()) + "!");
}

} // namespace
