// The formula calculator behind every formula value.
#include <string>

#include "FuzzTarget.h"
#include "base/CString.h"
#include "expressions/FormulaCalc.h"
#include "expressions/FormulaValue.h"

MIVO_FUZZ_TARGET(formula_calc)
{
    if (size > 4096)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    CFormulaCalc calc;
    WORD position = 0;
    CString error;
    calc.Calculation(CString(text.c_str()), position, error, 2.5);
    calc.Calculation(CString(text.c_str()), position, error, 0.0);
    // A formula value keeps its text and evaluates it through the process' calculator.
    CFormulaValue v;
    v.SetText(text.c_str());
    v.RoundTo(3);
    CFormulaValue w;
    w.text = text.c_str();
    Evaluate_Formula(w, &position, &error);
    return 0;
}
