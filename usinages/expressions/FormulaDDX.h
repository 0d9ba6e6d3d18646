// Dialog data exchange of formula values with edit controls and combo boxes.
#pragma once

#include "expressions/FormulaValue.h"

class CDataExchange;

// Edit control: a failure beeps, focuses the control with the caret at the error, and
// fails the exchange.
void DDX_Formula(CDataExchange* pDX, int id, CFormulaValue& value);
// Edit control: a failure shows the error text in a message box and fails the exchange.
void DDX_FormulaMsg(CDataExchange* pDX, int id, CFormulaValue& value);
// Combo box with an edit field: a text holding one of the list's keyword entries ("auto")
// is kept unevaluated; other texts are evaluated as DDX_FormulaMsg does.
void DDX_FormulaCombo(CDataExchange* pDX, int id, CFormulaValue& value);
// Edit control whose text may hold the four names (an empty name never matches): they are
// left out for the check, and a text that holds one is kept as typed.
void DDX_FormulaVars(CDataExchange* pDX, int id, CFormulaValue& value, const char* const names[4]);
void DDX_FormulaVarsCombo(CDataExchange* pDX, int id, CFormulaValue& value, const char* const names[4]);
// As DDX_FormulaVars, the names standing for the four numbers: the value is the result with
// the numbers put in their places, the text stays as typed.
void DDX_FormulaValues(CDataExchange* pDX, int id, CFormulaValue& value, const char* const names[4],
                       const double numbers[4]);

// The names of 'names' found in 'text' as whole words, each occurrence replaced by
// 'replacement[i]'. A name starting with a letter or digit is not found after a letter (so
// "in" is not found in "sin", but is in "3in"); a name ending with one is not found before a
// letter or digit ("l" is not found in "ln"). Without replacements, for the check of a text
// with variables: a name right after a number or a closing bracket is a unit and is removed
// ("3mm", "50%"), any other stands for an operand and becomes 1 ("$diam/2" is checked as
// "1/2"). Returns whether any occurred.
bool ReplaceFormulaNames(CString& text, const char* const names[4], const CString* replacement);

// Puts the dialog feedback of Evaluate_Formula in place (done by every exchange above).
void InstallFormulaDialogFeedback();
