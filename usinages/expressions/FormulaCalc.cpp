/*
 * Evaluates a formula given as text by recursive descent, computing values while reading instead
 * of building a tree. Calculation() resets the state and starts Expression(), which calls Term(),
 * Power() and Primary() in order of tighter binding; Primary() returns to Expression() for
 * brackets. They share the 1-based m_pos and m_cur, the next unread character, both moved on by
 * Next(). The first Fail() sets m_failed, the loops stop on it, and Calculation() turns it into a
 * position and a message.
 */
#include "expressions/FormulaCalc.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <exception>

#include "expressions/NumberText.h"

// Appended directly to the error message, hence the leading blank.
const char* const CFormulaCalc::DetailDivision = " (Division 0)";
const char* const CFormulaCalc::DetailNegRoot = " (keine Wurzel aus neg. Zahl)";
const char* const CFormulaCalc::DetailDomain = " (Ein Error wurde abgefangen)";

namespace {

// Brackets and function arguments nest at most this deep; deeper texts fail
// instead of exhausting the stack.
constexpr int kMaxDepth = 256;

// The cast matters: toupper() is undefined for negative char values, which accented letters can
// have.
char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

// The index of a name is its case number in Function(), so both must change together. Names are
// upper case because Primary() raises the text before comparing.
CFormulaCalc::CFormulaCalc()
    : m_names{"", "ABS", "SQR", "SINH", "COSH", "TANH", "ARCTAN", "LN", "LOG", "EXP", "SIN",
              "COS", "TAN", "ARCSIN", "ARCCOS", "INT", "RAD", "DEG", "ARSINH", "ARCOSH", "ARTANH"}
{
}

CFormulaCalc::~CFormulaCalc() = default;

void CFormulaCalc::Next()
{
    // Blanks are skipped after each step, so the parsing methods don't meet them between tokens.
    // m_cur is 0 at the end.
    do {
        ++m_pos;
        m_cur = AtEnd() ? 0 : m_text[static_cast<size_t>(m_pos - 1)];
    } while (!AtEnd() && IsBlank(m_cur));
}

void CFormulaCalc::Fail(const char* detail)
{
    // The first failure wins; later ones, raised while the calls unwind, must not overwrite its
    // position or detail.
    if (m_failed)
        return;
    m_failed = true;
    m_failPos = m_pos;
    if (detail)
        m_detail = detail;
}

void CFormulaCalc::Check(double v)
{
    // Catches overflow and NaN, as in 1E308*10.
    if (!std::isfinite(v))
        Fail(DetailDomain);
}

double CFormulaCalc::Calculation(CString formula, WORD& position, CString& errorText, double x)
{
    m_failed = false;
    m_failPos = 0;
    m_depth = 0;
    m_pos = 0;
    try {
        m_detail.clear();
        formula.Trim();
        m_text = formula.str();
        // An x of exactly zero becomes a tiny value, so 1/X gives about 1e99 instead of failing as
        // a division by zero.
        m_X = (x == 0.0) ? 1e-99 : x;

        Next();
        double v = Expression();
        // Leftover text is an error: "2X" stops after the 2 and fails at position 2, as there is
        // no implied multiplication.
        if (!m_failed && !AtEnd())
            Fail(nullptr);

        if (!m_failed) {
            position = 0;
            errorText = m_detail.c_str();
            return v;
        }
        // Position 0 means success, so a failure reports at least 1. The WORD is capped at 65535,
        // while the message keeps the full number.
        const int at = m_failPos < 1 ? 1 : m_failPos;
        position = static_cast<WORD>(at > 65535 ? 65535 : at);
        // The literal is split because the hex escape would otherwise take the following "e" as
        // another digit.
        errorText.Format("Erreur trouv\xE9" "e \xE0 la Position %d", at);
        errorText += m_detail.c_str();
        errorText += "!";
        return v;
    } catch (const std::exception& e) {
        const int at = m_pos < 1 ? 1 : m_pos;
        position = static_cast<WORD>(at > 65535 ? 65535 : at);
        // Building the message can throw as well; the inner catch keeps that from leaving the
        // function.
        try {
            errorText = CString("Error in Calculation() weil ") + e.what();
        } catch (...) {
        }
        return 0.0;
    } catch (...) {
        const int at = m_pos < 1 ? 1 : m_pos;
        position = static_cast<WORD>(at > 65535 ? 65535 : at);
        try {
            errorText = "Error in Calculation() weil ?";
        } catch (...) {
        }
        return 0.0;
    }
}

double CFormulaCalc::Expression()
{
    // A sign at the start of an expression: "+5" is 5 ("-" is the power's).
    if (!AtEnd() && m_cur == '+')
        Next();
    double v = Term();
    // Works from left to right: "8-3-2" is 3.
    while (!m_failed && !AtEnd() && (m_cur == '+' || m_cur == '-')) {
        const char op = m_cur;
        Next();
        const double t = Term();
        if (m_failed)
            break;
        const double r = (op == '+') ? v + t : v - t;
        Check(r);
        if (!m_failed)
            v = r;
    }
    return v;
}

double CFormulaCalc::Term()
{
    double v = Power();
    while (!m_failed && !AtEnd() && (m_cur == '*' || m_cur == '/')) {
        const char op = m_cur;
        Next();
        const double d = Power();
        if (m_failed)
            break;
        // Tested before dividing to give the specific detail. "3/" also ends here, since a missing
        // operand counts as 0.
        if (op == '/' && d == 0.0) {
            Fail(DetailDivision);
            break;
        }
        const double r = (op == '*') ? v * d : v / d;
        Check(r);
        if (!m_failed)
            v = r;
    }
    return v;
}

double CFormulaCalc::Power()
{
    bool negate = false;
    if (!AtEnd() && m_cur == '-') {
        negate = true;
        Next();
    }
    // The sign applies to the operand before any power: "-2^2" is 4. Chains run from the left, so
    // "2^3^2" is 64.
    double d = Primary();
    if (negate)
        d = -d;
    while (!m_failed && !AtEnd() && m_cur == '^') {
        Next();
        bool negExp = false;
        if (!AtEnd() && m_cur == '-') {
            negExp = true;
            Next();
        }
        double e = Primary();
        if (m_failed)
            break;
        if (negExp)
            e = -e;
        d = Pow(d, e);
    }
    return d;
}

double CFormulaCalc::Pow(double d, double e)
{
    if (d > 0.0) {
        const double r = std::pow(d, e);
        Check(r);
        return m_failed ? d : r;
    }
    if (d == 0.0) {
        if (e < 0.0) {
            Fail(DetailDivision);
            return d;
        }
        // 0^0 is defined as 1 here.
        return e == 0.0 ? 1.0 : 0.0;
    }
    // A negative base has a real power only for a whole exponent.
    if (e != std::trunc(e)) {
        Fail(DetailNegRoot);
        return d;
    }
    const double r = std::pow(d, e);
    Check(r);
    return m_failed ? d : r;
}

double CFormulaCalc::Primary()
{
    if (AtEnd())
        return 0.0;   // nothing left: "3+" adds 0, an empty text is 0
    if (IsDigit(m_cur) || m_cur == '.')
        return Number();

    if (m_depth >= kMaxDepth) {
        Fail(nullptr);
        return 0.0;
    }
    // The destructor lowers the depth on every way out, so only nesting counts: "(1)+(2)" never
    // goes beyond one level.
    struct DepthGuard {
        int& d;
        explicit DepthGuard(int& depth) : d(depth) { ++d; }
        ~DepthGuard() { --d; }
    } guard(m_depth);

    if (m_cur == '(') {
        Next();
        const double v = Expression();
        // The closing bracket may be absent at the end of the text: "(1+2" is 3.
        if (!m_failed && !AtEnd() && m_cur == ')')
            Next();
        return v;
    }

    // Variables are tried before function names, so a new function starting with one of these
    // letters would never be found.
    switch (Upper(m_cur)) {
    case 'X': Next(); return m_X;
    case 'B': Next(); return m_B;
    case 'F': Next(); return m_F;
    case 'G': Next(); return m_G;
    case 'H': Next(); return m_H;
    case 'J': Next(); return m_J;
    case 'K': Next(); return m_K;
    case 'M': Next(); return m_M;
    case 'N': Next(); return m_N;
    case 'U': Next(); return m_U;
    case 'V': Next(); return m_V;
    default: break;
    }

    const size_t at = static_cast<size_t>(m_pos - 1);
    // The first name that fits wins, so longer names must precede their prefixes. With SIN before
    // SINH, "SINH(1)" would read as SIN of the variable H.
    for (int i = 1; i <= 20; ++i) {
        const size_t len = std::strlen(m_names[i]);
        if (at + len > m_text.size())
            continue;
        bool match = true;
        for (size_t k = 0; k < len && match; ++k)
            match = Upper(m_text[at + k]) == m_names[i][k];
        if (!match)
            continue;
        // Moves to the last letter of the name; Next() then steps past it.
        m_pos += static_cast<int>(len) - 1;
        Next();
        // The argument is a single operand, brackets optional: "SIN X^2" squares the sine, and
        // "SIN -1" fails because a sign starts no operand.
        const double arg = Primary();
        if (m_failed)
            return arg;
        return Function(i, arg);
    }

    // A character that starts no operand: reading stops here.
    Fail(nullptr);
    return 0.0;
}

double CFormulaCalc::Number()
{
    const int start = m_pos;
    while (!AtEnd() && (IsDigit(m_cur) || m_cur == '.'))
        Next();
    if (!AtEnd() && Upper(m_cur) == 'E') {
        Next();
        if (!AtEnd() && (m_cur == '+' || m_cur == '-'))
            Next();
        while (!AtEnd() && IsDigit(m_cur))
            Next();
    }
    // The number's text runs from its first character up to the current one;
    // it must be a number as a whole (blanks after it aside).
    const size_t from = static_cast<size_t>(start - 1);
    const size_t to = AtEnd() ? m_text.size() : static_cast<size_t>(m_pos - 1);
    const std::string number = m_text.substr(from, to - from);
    const char* end = nullptr;
    const double v = CTextToDouble(number.c_str(), &end);
    const size_t used = static_cast<size_t>(end - number.c_str());
    for (size_t k = used; k < number.size(); ++k) {
        if (!IsBlank(number[k])) {
            // Moves back to the first character not converted, so the error points into the number
            // instead of behind it.
            m_pos = start + static_cast<int>(used);
            Fail(nullptr);
            return v;
        }
    }
    if (!std::isfinite(v)) {
        m_pos = start;
        Fail(DetailDomain);
        return 0.0;
    }
    return v;
}

double CFormulaCalc::Function(int index, double x)
{
    // Outside its domain a function is not applied and the text fails.
    auto domain = [&](bool ok) {
        if (!ok)
            Fail(DetailDomain);
        return ok;
    };
    double r = x;
    switch (index) {
    case 1: r = std::fabs(x); break;
    // A square root, not a square: SQR(9) is 3.
    case 2: if (domain(x >= 0.0)) r = std::sqrt(x); break;
    case 3: r = std::sinh(x); break;
    case 4: r = std::cosh(x); break;
    case 5: r = std::tanh(x); break;
    case 6: r = std::atan(x); break;
    case 7: if (domain(x > 0.0)) r = std::log(x); break;
    case 8: if (domain(x > 0.0)) r = std::log10(x); break;
    case 9: if (domain(x <= 41.0)) r = std::exp(x); break;
    case 10: r = std::sin(x); break;
    case 11: r = std::cos(x); break;
    case 12: if (domain(std::cos(x) != 0.0)) r = std::tan(x); break;
    case 13: if (domain(std::fabs(x) <= 1.0)) r = std::asin(x); break;
    case 14: if (domain(std::fabs(x) <= 1.0)) r = std::acos(x); break;
    // Cuts towards zero: INT(-2.7) is -2.
    case 15: r = std::trunc(x); break;
    case 16: r = x * 3.141592653589793 / 180.0; break;
    case 17: r = x * 180.0 / 3.141592653589793; break;
    case 18: r = std::asinh(x); break;
    case 19: if (domain(x >= 1.0)) r = std::acosh(x); break;
    case 20: if (domain(std::fabs(x) < 1.0)) r = std::atanh(x); break;
    default: break;
    }
    if (m_failed)
        return x;
    Check(r);
    return m_failed ? x : r;
}

CFormulaCalc& TheFormulaCalc()
{
    // Created on first use and shared by all callers, including variables and reading state, so
    // one calculation must finish before another starts.
    static CFormulaCalc calc;
    return calc;
}
