/*
 * Turns formula texts into numbers and numbers back into texts, keeping both in a CFormulaValue.
 * The string setters and Recompute lead to Evaluate_Formula, which prepares a copy of the text,
 * passes it to the process's one calculator and stores the result. SetValue and SetInt go the
 * other way and write the text without evaluating it. A failed evaluation in a dialog calls a
 * process-wide handler, if one is installed.
 */
#include "expressions/FormulaValue.h"

#include <climits>
#include <cmath>
#include <exception>
#include <utility>

#include "base/msgbox.h"
#include "expressions/FormulaCalc.h"
#include "expressions/NumberText.h"

// The names are lower case because the dialog exchange lowers the typed text before it looks for
// them. Each array needs four entries, since the search reads names[0] to names[3].
const char* const FormulaVars_AutoDiamDepthTooldiam[4] = {"auto", "$diam", "$depth", "$tooldiam"};
const char* const FormulaVars_DiamDepthTooldiam[4] = {"$diam", "$depth", "$tooldiam", ""};
const char* const FormulaVars_Auto[4] = {"auto", "", "", ""};
const char* const FormulaVars_UnitsDegree[4] = {"%", "mm", "in", "\xB0"};
const char* const FormulaVars_Units[4] = {"%", "mm", "in", ""};

namespace {

// Constant initialisation sets this to null before constructors of global objects run, so a
// handler installed by one of them is not lost.
FormulaErrorFeedback g_errorFeedback = nullptr;

// Characters dropped from the end of a prepared formula: units, percent and
// other signs that cannot end a formula, and a final ")".
const char kTrailing[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
    ",;:/?%*$\xA3&\xE9([-|\xE8_\\\xE7\xE0@)]=";

const char kPi[] = "3.14159265358979323846264338327950288419716939937510";

// The text of SetValue: rounded to six decimals, halves upward, trailing
// zeros and separators removed.
CString NumberText(double v)
{
    double s = v * 1e6;
    double shown = v;
    // If v * 1e6 overflows, the number is shown unrounded.
    if (std::isfinite(s)) {
        const double fl = std::floor(s);
        s = (s - fl >= 0.5) ? std::ceil(s) : fl;
        shown = s / 1e6;
    }
    CString t;
    t.Format("%.6lf", shown);
    // Zeros go before the separator: 100 passes from "100.000000" through "100." to "100".
    // Trimming zeros again after the point would leave "1".
    if (t.Find('.', 1) >= 1 || t.Find(',', 1) >= 1)
        t.TrimRight('0');
    t.TrimRight('.');
    t.TrimRight(',');
    t.Trim();
    return t;
}

// The text that replaces a "=" formula: "%d" for a whole number, else "%f"
// without trailing zeros.
CString ResultText(double v)
{
    CString t;
    // The range test has to come before the cast, as converting a double outside the int range is
    // undefined. NaN fails the comparisons and takes the "%f" branch.
    if (v >= static_cast<double>(INT_MIN) && v <= static_cast<double>(INT_MAX) &&
        v == static_cast<double>(static_cast<int>(v))) {
        t.Format("%d", static_cast<int>(v));
    } else {
        t.Format("%f", v);
        t.TrimRight('0');
    }
    t.Trim();
    return t;
}

// True when the whole text reads as one plain number.
bool IsPlainNumber(const CString& text)
{
    CString t = text;
    t.Trim();
    t.Replace(',', '.');
    // An empty text would otherwise pass the last test if reading stopped at its start, which is
    // also its end.
    if (t.IsEmpty())
        return false;
    const char* end = nullptr;
    CTextToDouble(t.GetString(), &end);
    return end == t.GetString() + t.GetLength();
}

} // namespace

CFormulaValue& CFormulaValue::SetValue(double v)
{
    // Text and value can differ: 1.0 / 3 gives the text "0.333333", and a later Recompute() sets
    // the value to that shorter number.
    text = NumberText(v);
    value = v;
    return *this;
}

CFormulaValue& CFormulaValue::SetInt(int v)
{
    text.Format("%d", v);
    text.Trim();
    value = v;
    return *this;
}

CFormulaValue& CFormulaValue::operator=(const char* s)
{
    // A text such as "=2*3" is replaced during the evaluation, leaving the text "6" and the value
    // 6.
    text = s ? s : "";
    Evaluate_Formula(*this);
    return *this;
}

CFormulaValue& CFormulaValue::SetText(const char* s)
{
    text = s ? s : "";
    text.Trim();
    if (text.IsEmpty())
        value = 0.0;
    else
        Evaluate_Formula(*this);
    return *this;
}

double CFormulaValue::Recompute()
{
    return Evaluate_Formula(*this);
}

void CFormulaValue::RoundTo(int n)
{
    const double p = std::pow(10.0, n);
    const double rounded = value >= 0.0 ? std::floor(value * p + 0.5) / p : std::ceil(value * p - 0.5) / p;
    int k = text.Find('.');
    const int comma = text.Find(',');
    if (k < 0 || (comma >= 0 && comma < k))
        k = comma;
    if (k >= 0) {
        // A number keeps the digits of its rounded value; any other text is
        // cut after n decimals.
        if (IsPlainNumber(text))
            text = NumberText(rounded);
        else
            text = text.Left(k + 1 + (n > 0 ? n : 0));
    }
    value = rounded;
}

void CFormulaValue_Swap(CFormulaValue& a, CFormulaValue& b)
{
    std::swap(a.text, b.text);
    std::swap(a.value, b.value);
}

double Evaluate_Formula(CFormulaValue& f, WORD* errorPosition, CString* errorText, CWnd* dialog, int controlId)
{
    WORD position = 1;   // a failure unless the evaluation completes
    try {
        CString work = f.text;
        work.TrimLeft();
        bool replaceText = false;
        if (work.GetLength() > 0 && work[0] == '=') {
            replaceText = true;
            work.Delete(0);
        }
        // Upper case comes first, because "PI" and the letters in kTrailing are capitals. "3mm"
        // becomes "3MM" and then "3"; "(1+2)" loses its last bracket, which the calculator allows.
        work.MakeUpper();
        work.Replace("PI", kPi);
        work.Trim();
        work.Replace(',', '.');
        work.TrimRight(kTrailing);

        WORD calcPosition = 0;
        CString calcError;
        const double v = TheFormulaCalc().Calculation(work, calcPosition, calcError, 0.0);

        // Built before f is touched, so an exception here leaves the text unchanged.
        CString newText;
        if (replaceText && calcPosition == 0)
            newText = ResultText(v);
        if (errorText)
            *errorText = calcError;

        // Nothing below allocates: the formula value changes as a whole.
        f.value = v;
        if (replaceText && calcPosition == 0)
            f.text = std::move(newText);
        position = calcPosition;
    } catch (const std::exception& e) {
        // position is still 1, so the caller gets a failure at the first character.
        f.value = 0.0;
        if (errorText) {
            // Building the message may throw again, and that exception must not leave the
            // function.
            try {
                *errorText = CString("Error in Calculation() weil ") + e.what();
            } catch (...) {
            }
        }
    } catch (...) {
        f.value = 0.0;
    }
    if (errorPosition)
        *errorPosition = position;
    if (position != 0 && dialog) {
        MessageBeep(0);
        if (g_errorFeedback)
            g_errorFeedback(dialog, controlId, position);
    }
    return f.value;
}

FormulaErrorFeedback SetFormulaErrorFeedback(FormulaErrorFeedback handler)
{
    FormulaErrorFeedback previous = g_errorFeedback;
    g_errorFeedback = handler;
    return previous;
}

bool Is_Auto_Text(const char* text)
{
    if (!text)
        return false;
    CString t(text);
    t.MakeLower();
    return t.Find("auto") >= 0;
}

bool Is_Auto_Text(const CFormulaValue& f)
{
    return Is_Auto_Text(f.text.GetString());
}
