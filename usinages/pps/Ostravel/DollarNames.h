// The "$" names of the templates: 74 numeric values and 4 texts in a fixed order, the order in
// which names are looked for (a name that holds another comes first: "$depthrel" before
// "$depth"); the computed groups that format them, the number substitution and the file-name
// form of a text.
#pragma once

#include "base/CString.h"

class CFormulaValue;
class CMiscPage;
struct COstravelVariables;

#define PP_DOLLAR_NUMBERS 74
#define PP_DOLLAR_TEXTS 4

struct COstravelDollars {
    static const char* const NumberNames[PP_DOLLAR_NUMBERS];
    static const char* const TextNames[PP_DOLLAR_TEXTS];
    double Values[PP_DOLLAR_NUMBERS] = {};
    CString Texts[PP_DOLLAR_TEXTS];

    // Every value 0, every text empty (the run start).
    void Reset();
    // The index of a numeric name, -1 for none.
    static int NumberIndex(const char* name);
    double& Value(const char* name);
};

// Evaluates a computed group (its text is one group, brackets included) into its formatted
// result through var_redefinable. 1 when computed; 0 leaves text and value as they were (no
// numeric name in it, or an empty text). planeCode chooses the tool-axis word of "$t_axis".
int Ostravel_EvaluateGroup(CFormulaValue& group, const COstravelDollars& dollars, COstravelVariables& vars,
                           int planeCode = 0);

// For the first numeric name in the text: the text is cut to start at its first "$"; then every
// occurring name is replaced by its value written "%f".
void Ostravel_SubstituteNumbers(CString& text, const COstravelDollars& dollars);

// Blanks removed or replaced by "." or "_" and upper case, as the comment settings say.
void Ostravel_FileNameForm(CString& text, const CMiscPage& misc);
