// The small recursive-descent calculator behind every formula value.
//
// It reads one arithmetic text: the four operations, "^" (left to right), a
// unary minus binding tighter than "^", brackets (a missing ")" is allowed),
// numbers with an optional exponent, the variables X, B, F, G, H, J, K, M, N,
// U, V and twenty one-argument functions (angles in radians).
//
// A text that is not read to its end, a division by zero, a power or function
// argument outside its domain and a result that is not a finite number all
// fail with the position where reading stopped.
#pragma once

#include <string>

#include "base/CString.h"
#include "base/wintypes.h"

class CFormulaCalc {
public:
    CFormulaCalc();
    virtual ~CFormulaCalc();

    // Evaluates formula. On success position = 0 and errorText = "" and the
    // result is returned. On failure position = the 1-based index of the
    // character at which reading stopped (at least 1; 65535 for positions
    // beyond it), errorText = "Erreur trouvée à la Position %d" + detail + "!"
    // and the value read so far is returned. x is the value of the variable X
    // (0 is taken as 1e-99). An exception inside (out of memory) fails with the
    // text "Error in Calculation() weil " + its message and the result 0.
    double Calculation(CString formula, WORD& position, CString& errorText, double x);

    // Detail texts.
    static const char* const DetailDivision;   // " (Division 0)"
    static const char* const DetailNegRoot;    // " (keine Wurzel aus neg. Zahl)"
    static const char* const DetailDomain;     // " (Ein Error wurde abgefangen)"

private:
    void Next();
    bool AtEnd() const { return m_pos > static_cast<int>(m_text.size()); }
    void Fail(const char* detail);
    void Check(double v);

    double Expression();
    double Term();
    double Power();
    double Primary();
    double Number();
    double Pow(double base, double exponent);
    double Function(int index, double arg);

    std::string m_text;      // the working text
    std::string m_detail;    // detail of the last failure
    double m_X = 1e-99;
    double m_B = 0, m_F = 0, m_G = 0, m_H = 0, m_J = 0, m_K = 0, m_M = 0, m_N = 0, m_U = 0, m_V = 0;
    const char* m_names[21];

    int m_pos = 0;           // 1-based scanner position
    char m_cur = 0;          // current character (meaningless at the end)
    bool m_failed = false;
    int m_failPos = 0;
    int m_depth = 0;
};

// The one calculator that every formula evaluation of the process uses.
CFormulaCalc& TheFormulaCalc();
