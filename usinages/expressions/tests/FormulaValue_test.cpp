/*
 * Exercises the formula value, a typed text kept together with its number, and the free functions
 * that evaluate it, swap it or look for "auto" in it. Tables run many texts and numbers through
 * evaluation and formatting, and check the text, the value and their agreement afterwards.
 * Assigning a text evaluates it at once, while writing the text member directly leaves the value
 * as it was until Evaluate_Formula or Recompute is called. The dialog test installs its own
 * feedback and beep handlers and puts the former ones back at its end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/msgbox.h"
#include "expressions/FormulaValue.h"

namespace {

const double kPiFormulaValue = 3.14159265358979323846;

struct Evaluation {
    const char* typed;
    double value;
    int position;         // 0: success
    const char* textAfter; // the formula value's text afterwards
};

// Positions refer to the text that reaches the calculator, not to the typed one. "=1/0" is read as
// "1/0" and fails behind its third character, at 4. "SQR(-4)" loses its final ")" and fails at 7,
// one place earlier than when the calculator gets the whole text. Only a successful "=" formula
// has its text replaced by the result.
const Evaluation kEvaluations[] = {
    {"=2*3", 6, 0, "6"},
    {"=1/3", 1.0 / 3, 0, "0.333333"},
    {"  =1/3", 1.0 / 3, 0, "0.333333"},
    {"=-7/2", -3.5, 0, "-3.5"},
    {"=1E-7", 1e-7, 0, "0."},               // six decimals: only the point remains
    {"=3000000000", 3e9, 0, "3000000000."}, // beyond an int: "%f" form
    {"=2*pi", 2 * kPiFormulaValue, 0, "6.283185"},
    {"2,5", 2.5, 0, "2,5"},
    {"pi", kPiFormulaValue, 0, "pi"},
    {"Pi/2", kPiFormulaValue / 2, 0, "Pi/2"},
    {"2*pi", 2 * kPiFormulaValue, 0, "2*pi"},
    {"10MM", 10, 0, "10MM"},
    {"10 mm", 10, 0, "10 mm"},
    {"0.1in", 0.1, 0, "0.1in"},
    {"50%", 50, 0, "50%"},
    {"12\xE0", 12, 0, "12\xE0"},          // Windows-1252 letters of the dropped set
    {"7\xE9\xE8\xE7\xA3", 7, 0, "7\xE9\xE8\xE7\xA3"},
    {"3\xB0", 3, 2, "3\xB0"},             // the degree sign is not dropped here
    {"(3+4", 7, 0, "(3+4"},
    {"(3+4)", 7, 0, "(3+4)"},
    {"5*", 5, 0, "5*"},
    {"5-", 5, 0, "5-"},
    {"3+", 3, 0, "3+"},
    {"sin(rad(30))", 0.5, 0, "sin(rad(30))"},
    {"1e5+2", 100002, 0, "1e5+2"},
    {"auto", 0, 0, "auto"},
    {"", 0, 0, ""},
    {"3)+1", 3, 2, "3)+1"},
    {"7/0)", 7, 4, "7/0)"},   // the final ")" is dropped, the division still fails
    {"=1/0", 1, 4, "=1/0"},   // a failed "=" formula keeps its text
    {"$diam/2", 0, 1, "$diam/2"},
    {"SQR(-4)", -4, 7, "SQR(-4)"},
    {"1 500", 1, 2, "1 500"},
    {"2*+3", 2, 3, "2*+3"},
};

TEST(FormulaValue, EvaluateFormula)
{
    for (const Evaluation& c : kEvaluations) {
        SCOPED_TRACE(c.typed);
        CFormulaValue f;
        f.text = c.typed;
        // Value, position and error start with leftovers, so a row whose expected value is 0, such
        // as "auto", passes only if evaluation really stores it.
        f.value = 99;
        WORD pos = 777;
        CString err("stale");
        const double v = Evaluate_Formula(f, &pos, &err);
        EXPECT_EQ(pos, c.position);
        EXPECT_NEAR(v, c.value, 1e-9);
        // The member and the returned value agree after a failure too: "3)+1" leaves 3 in both.
        EXPECT_EQ(f.value, v);
        EXPECT_EQ(f.text.str(), c.textAfter);
        if (c.position == 0) {
            EXPECT_EQ(err.str(), "");
        } else {
            // rfind with start index 0 can match only at the beginning, so this tests for a
            // prefix. The rest of the message, such as " (Division 0)", is not part of the table.
            EXPECT_EQ(err.str().rfind("Erreur trouv\xE9" "e \xE0 la Position " + std::to_string(c.position), 0), 0u)
                << err.str();
        }
    }
}

TEST(FormulaValue, ErrorTexts)
{
    CFormulaValue f;
    WORD pos = 0;
    CString err;

    f.text = "7/0)";
    Evaluate_Formula(f, &pos, &err);
    EXPECT_EQ(err.str(), "Erreur trouv\xE9" "e \xE0 la Position 4 (Division 0)!");

    f.text = "3)+1";
    Evaluate_Formula(f, &pos, &err);
    EXPECT_EQ(err.str(), "Erreur trouv\xE9" "e \xE0 la Position 2!");
    EXPECT_EQ(f.value, 3.0);

    // The outputs are optional.
    f.text = "2+2";
    EXPECT_EQ(Evaluate_Formula(f), 4.0);
}

struct NumberCase {
    double v;
    const char* text;
};

// The texts have at most six decimals without trailing zeros: 12.3456789 becomes "12.345679", and
// 2.0000004 becomes "2" with no point left.
const NumberCase kNumbers[] = {
    {2.5, "2.5"},
    {3, "3"},
    {0.1 + 0.2, "0.3"},
    {0.7 - 0.4, "0.3"},
    {12.3456789, "12.345679"},
    {1e20, "100000000000000000000"},
    {2.0000004, "2"},
    {2.4999996, "2.5"},
    {0, "0"},
    {-2.5, "-2.5"},
    {-12.3456789, "-12.345679"},
    {100, "100"},
    {1e300, nullptr},   // checked below: the digits of the number, no "inf"
};

TEST(FormulaValue, SetValue)
{
    for (const NumberCase& c : kNumbers) {
        SCOPED_TRACE(c.v);
        CFormulaValue f;
        f.SetValue(c.v);
        EXPECT_EQ(f.GetValue(), c.v);   // the value stays unrounded
        if (c.text) {
            EXPECT_EQ(f.text.str(), c.text);
        }
    }
    // 1e300 is written out in full as a 1 and 300 more digits, 301 characters without an exponent.
    // Recompute then reads that long text back; dividing by 1e300 makes the tolerance a relative
    // one.
    CFormulaValue big;
    big.SetValue(1e300);
    EXPECT_EQ(big.text.GetLength(), 301);
    EXPECT_EQ(big.text[0], '1');
    EXPECT_NEAR(big.Recompute() / 1e300, 1.0, 1e-12);
}

TEST(FormulaValue, Setters)
{
    CFormulaValue f;
    EXPECT_EQ(f.text.str(), "");
    EXPECT_EQ(f.value, 0.0);

    f.SetInt(-42);
    EXPECT_EQ(f.text.str(), "-42");
    EXPECT_EQ(f.value, -42.0);

    f.SetText("   ");
    EXPECT_EQ(f.text.str(), "");
    EXPECT_EQ(f.value, 0.0);

    f.SetText("  12*2 ");
    EXPECT_EQ(f.text.str(), "12*2");
    EXPECT_EQ(f.value, 24.0);

    f.SetText("$diam/2");           // kept beside a value without meaning
    EXPECT_EQ(f.text.str(), "$diam/2");

    f = " 5";                       // not trimmed
    EXPECT_EQ(f.text.str(), " 5");
    EXPECT_EQ(f.value, 5.0);

    // The 3 is stored first, so that the 0 checked below can only come from assigning the empty
    // text.
    f.SetValue(3);
    f = "";
    EXPECT_EQ(f.value, 0.0);

    f = static_cast<const char*>(nullptr);
    EXPECT_EQ(f.text.str(), "");

    f = "=4/2";                     // "=" formulas give their result as text
    EXPECT_EQ(f.text.str(), "2");
    EXPECT_EQ(f.value, 2.0);

    f.text = "2^10";                // the text is not evaluated when set directly
    // The 2 is still the result of "=4/2"; the new text counts only once Recompute has run.
    EXPECT_EQ(f.GetValue(), 2.0);
    EXPECT_EQ(f.Recompute(), 1024.0);
    EXPECT_EQ(f.GetValue(), 1024.0);
}

TEST(FormulaValue, CopySwap)
{
    CFormulaValue a, b;
    a = "1+1";
    b.SetText("auto");
    CFormulaValue c(a);
    EXPECT_EQ(c.text.str(), "1+1");
    EXPECT_EQ(c.value, 2.0);
    // Until here c is an independent copy of a. Overwriting it must not touch a, whose "1+1" and 2
    // are expected in b after the swap.
    c.CopyValue(b);
    EXPECT_EQ(c.text.str(), "auto");
    CFormulaValue_Swap(a, b);
    EXPECT_EQ(a.text.str(), "auto");
    EXPECT_EQ(a.value, 0.0);
    EXPECT_EQ(b.text.str(), "1+1");
    EXPECT_EQ(b.value, 2.0);
}

TEST(FormulaValue, RoundTo)
{
    // The halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3. A whole number such as 7
    // gets no decimals added.
    struct Case {
        double v;
        int n;
        double value;
        const char* text;
    } cases[] = {
        {1.234567, 4, 1.2346, "1.2346"},
        {1.23454, 4, 1.2345, "1.2345"},
        {-1.234567, 4, -1.2346, "-1.2346"},
        {2.5, 0, 3, "3"},
        {-2.5, 0, -3, "-3"},
        {7, 4, 7, "7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        CFormulaValue f;
        f.SetValue(c.v);
        f.RoundTo(c.n);
        EXPECT_NEAR(f.value, c.value, 1e-12);
        EXPECT_EQ(f.text.str(), c.text);
        // Text and value agree: what a document stores reads back the same.
        CFormulaValue back;
        back = f.text;
        EXPECT_NEAR(back.value, f.value, 1e-12);
    }
    // A text that is not a number is cut after n decimals.
    CFormulaValue g;
    // The value is rounded on its own: 1.23456*2 is 2.46912 and becomes 2.47, while the text keeps
    // the first two decimals of its first number.
    g = "1.23456*2";
    g.RoundTo(2);
    EXPECT_EQ(g.text.str(), "1.23");
    EXPECT_NEAR(g.value, 2.47, 1e-12);
}

TEST(FormulaValue, IsAutoText)
{
    // The word may stand anywhere in the text and in any case, but its letters must be adjacent:
    // "semi-auto 3" counts, "au to" does not.
    const std::vector<std::pair<const char*, bool>> cases = {
        {"auto", true}, {"Auto", true}, {"AUTO", true}, {"automatique", true},
        {"semi-auto 3", true}, {"au to", false}, {"", false}, {"3.5", false},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Is_Auto_Text(text), expected);
        CFormulaValue f;
        f.text = text;
        EXPECT_EQ(Is_Auto_Text(f), expected);
    }
}

// What the feedback handler received last, and how often it was called. The test resets it before
// use, since the object outlives a single test.
struct FeedbackCall {
    CWnd* dialog = nullptr;
    int id = 0;
    WORD position = 0;
    int calls = 0;
};
FeedbackCall g_feedback;

void RecordFeedback(CWnd* dialog, int id, WORD position)
{
    g_feedback.dialog = dialog;
    g_feedback.id = id;
    g_feedback.position = position;
    ++g_feedback.calls;
}

TEST(FormulaValue, DialogFeedbackOnlyOnFailureWithDialog)
{
    int dummy = 0;
    // The test needs a pointer that is not null and can be recognised again. RecordFeedback just
    // stores it, and nothing here may use it as a real window.
    CWnd* dialog = reinterpret_cast<CWnd*>(&dummy);
    const FormulaErrorFeedback previous = SetFormulaErrorFeedback(RecordFeedback);
    g_feedback = FeedbackCall();
    std::vector<UINT> beeps;
    // The handler refers to the local vector, so it has to be replaced before the vector goes out
    // of scope; the restoring calls at the end do that. The checks in between are EXPECT, which do
    // not leave the test early.
    const BeepHandler previousBeep = SetBeepHandler([&](UINT type) { beeps.push_back(type); });

    CFormulaValue f;
    WORD pos = 0;
    CString err;
    f.text = "3)+1";
    Evaluate_Formula(f, &pos, &err, dialog, 1540);
    EXPECT_EQ(g_feedback.calls, 1);
    EXPECT_EQ(g_feedback.dialog, dialog);
    EXPECT_EQ(g_feedback.id, 1540);
    EXPECT_EQ(g_feedback.position, 2);
    // With braces this is a list of one element, a beep of type 0, and not an empty list.
    EXPECT_EQ(beeps, std::vector<UINT>{0u});

    // None of the next three evaluations may report: the first succeeds, the second fails without
    // a dialog, the third fails inside an assignment. Both counts therefore stay at 1.
    f.text = "3+1";
    Evaluate_Formula(f, &pos, &err, dialog, 1540);
    f.text = "3)+1";
    Evaluate_Formula(f, &pos, &err);            // no dialog
    f = "3)+1";                                 // no report
    EXPECT_EQ(g_feedback.calls, 1);
    EXPECT_EQ(beeps.size(), 1u);

    // Without an installed feedback the beep is still given.
    SetFormulaErrorFeedback(nullptr);
    f.text = "2)+";
    Evaluate_Formula(f, &pos, &err, dialog, 7);
    EXPECT_EQ(pos, 2);
    EXPECT_EQ(beeps.size(), 2u);

    SetBeepHandler(previousBeep);
    SetFormulaErrorFeedback(previous);
}

TEST(FormulaValue, VariableNameArrays)
{
    // The entries are compared as C strings, by their characters; a plain == on pointers would
    // compare addresses.
    EXPECT_STREQ(FormulaVars_AutoDiamDepthTooldiam[3], "$tooldiam");
    EXPECT_STREQ(FormulaVars_DiamDepthTooldiam[3], "");
    EXPECT_STREQ(FormulaVars_Auto[0], "auto");
    EXPECT_STREQ(FormulaVars_UnitsDegree[3], "\xB0");
    EXPECT_STREQ(FormulaVars_Units[2], "in");
}

} // namespace
