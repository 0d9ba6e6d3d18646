// Formula values: a numeric setting kept as the text the user typed beside
// the double that the text last evaluated to.
//
// The text may be a number, a formula of the formula calculator, a formula
// with "$" variables, a number with a unit ("3mm", "50%") or "auto". Only the
// owner of the variables can give such texts their meaning; here the text is
// kept as it is and evaluated as far as the calculator can.
//
// Depends on platform/base only, so that the profile plug-ins can link it.
#pragma once

#include "base/CString.h"
#include "base/wintypes.h"

class CWnd;

class CFormulaValue {
public:
    CFormulaValue() = default;
    CFormulaValue(const CFormulaValue&) = default;
    CFormulaValue& operator=(const CFormulaValue&) = default;

    // The value of the last operation; the text is not re-evaluated.
    double GetValue() const { return value; }
    const CString& GetText() const { return text; }

    // Text = the number rounded to six decimals, without trailing zeros;
    // value = the number itself, unrounded.
    CFormulaValue& SetValue(double v);
    // Text "%d"; value = the number.
    CFormulaValue& SetInt(int v);
    // Text = the string as given (not trimmed), then evaluated without a
    // dialog; an evaluation error is not reported. A null pointer is "".
    CFormulaValue& operator=(const char* s);
    // Text = the string trimmed at both ends; an empty text sets the value to
    // 0 without evaluating; otherwise evaluated like operator=.
    CFormulaValue& SetText(const char* s);
    // Copies text and value.
    CFormulaValue& CopyValue(const CFormulaValue& other) { return *this = other; }
    // Evaluates the text again (without a dialog) and returns the new value.
    double Recompute();
    // Rounds the value to n decimals (halves away from zero) and shortens the
    // text after its decimal separator to match.
    void RoundTo(int n);

    // The two fields, in this order; they are not bound to each other.
    CString text;
    double value = 0.0;
};

// Exchanges text and value of two formula values.
void CFormulaValue_Swap(CFormulaValue& a, CFormulaValue& b);

// Evaluates the text of f with the process's formula calculator and stores
// the result in f.value (also when the evaluation fails: the value of the part
// read before the error). A text that begins with "=" is replaced by the
// result when the evaluation succeeds.
//
// *errorPosition receives 0 on success, else the 1-based position of the
// failure in the prepared text (upper-cased, "PI" expanded, trimmed, commas
// made points, trailing units and signs dropped); *errorText receives
// "Erreur trouvée à la Position %d" + detail + "!" on failure. Either pointer
// may be null. When a dialog is given and the evaluation fails, it beeps
// (MessageBeep with the default sound) and calls the installed error feedback,
// which puts the focus and the caret on the control.
// Returns f.value.
double Evaluate_Formula(CFormulaValue& f, WORD* errorPosition = nullptr, CString* errorText = nullptr,
                        CWnd* dialog = nullptr, int controlId = -1);

// The feedback given by Evaluate_Formula, after its beep, for a failed
// evaluation in a dialog: move the focus to control controlId of dialog
// (WM_NEXTDLGCTL) and put an empty selection at the 1-based position
// (EM_SETSEL, EM_SCROLLCARET). The UI layer installs it; without one only the
// beep is given.
// Returns the previous handler.
typedef void (*FormulaErrorFeedback)(CWnd* dialog, int controlId, WORD position);
FormulaErrorFeedback SetFormulaErrorFeedback(FormulaErrorFeedback handler);

// True when the text, lower-cased, contains "auto" anywhere.
bool Is_Auto_Text(const CFormulaValue& f);
bool Is_Auto_Text(const char* text);

// The variable-name arrays that the formula dialog exchange is called with.
// An empty name never matches. "\xB0" is the degree sign.
extern const char* const FormulaVars_AutoDiamDepthTooldiam[4]; // "auto" "$diam" "$depth" "$tooldiam"
extern const char* const FormulaVars_DiamDepthTooldiam[4];     // "$diam" "$depth" "$tooldiam" ""
extern const char* const FormulaVars_Auto[4];                  // "auto" "" "" ""
extern const char* const FormulaVars_UnitsDegree[4];           // "%" "mm" "in" "\xB0"
extern const char* const FormulaVars_Units[4];                 // "%" "mm" "in" ""
