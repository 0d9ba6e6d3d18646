/*
 * Supplies the default operators by index from a constant table that holds their texts,
 * precedence, arity and computation. Each MTDefaultOperator only points to its row, so clones
 * share it, and evaluate turns the argument array into the two operands that every computation
 * takes. Logical and comparison operators answer 1 or 0 as doubles, so their results can feed
 * arithmetic directly.
 */
#include "expressions/MTParserDefOps.h"

#include <cmath>
#include <cstdint>

struct MTDefaultOperator::Definition {
    const char* id;
    const char* symbol;
    const char* usage;
    const char* description;
    int precedence;
    bool unary;
    double (*compute)(double x, double y);
};

// Squares the base once per exponent bit and multiplies it in where the bit is set. For 3^5,
// binary 101, the result takes 3, skips 9 and takes 81, giving 243.
double MTPower(double x, double y)
{
    // Whole numbers in the 32-bit range only; NaN, infinities and larger
    // values go to pow, which handles them without an integer conversion.
    if (y == std::trunc(y) && y >= -2147483648.0 && y <= 2147483647.0) {
        // 64 bits are needed so that negating the lowest accepted exponent, -2147483648, does not
        // overflow.
        const std::int64_t n = static_cast<std::int64_t>(y);
        std::uint64_t bits = static_cast<std::uint64_t>(n < 0 ? -n : n);
        double result = 1.0;
        double base = x;
        while (bits != 0) {
            if (bits & 1u)
                result *= base;
            base *= base;
            bits >>= 1;
        }
        // A negative exponent inverts the finished product: 2^-3 computes 8 and returns 0.125.
        return n < 0 ? 1.0 / result : result;
    }
    return std::pow(x, y);
}

namespace {

// Rows that share a symbol, such as "+" and "unaryAdd", differ in id, precedence and the unary
// flag. Unary computations ignore their second operand. Truth means "not equal to 0", so NaN
// counts as true for & and | and gives 0 for !. Comparisons with NaN give 0, except != which gives
// 1. Both operands of & and | are already computed when they arrive here.
const MTDefaultOperator::Definition kOperators[] = {
    {"+", "+", "x + y", "Addition operator", 500, false, [](double x, double y) { return x + y; }},
    {"unaryAdd", "+", "+x", "Unary addition operator", 800, true, [](double x, double) { return x; }},
    {"minus", "-", "x - y", "Minus operator", 500, false, [](double x, double y) { return x - y; }},
    {"*", "*", "x * y", "Multiplication operator", 600, false, [](double x, double y) { return x * y; }},
    {"/", "/", "x / y", "Division operator", 600, false, [](double x, double y) { return x / y; }},
    {"^", "^", "x ^ y", "Power operator. Calculates x raised to the power of y", 700, false, MTPower},
    {"unaryMinus", "-", "-x", "Unary minus operator", 800, true, [](double x, double) { return -x; }},
    {"%", "%", "x % y", "Modulo; find remainder of the division of x by y", 600, false,
     [](double x, double y) { return std::fmod(x, y); }},
    {">", ">", "x > y", "Greater than logical operator.  Returns 1 if true, 0 if false.", 400, false,
     [](double x, double y) { return x > y ? 1.0 : 0.0; }},
    {"<", "<", "x < y", "Lesser than logical operator.  Returns 1 if true, 0 if false.", 400, false,
     [](double x, double y) { return x < y ? 1.0 : 0.0; }},
    {">=", ">=", "x >= y", "Greater than or equal logical operator.  Returns 1 if true, 0 if false.", 400, false,
     [](double x, double y) { return x >= y ? 1.0 : 0.0; }},
    {"<=", "<=", "x <= y", "Lesser than or equal logical operator.  Returns 1 if true, 0 if false.", 400, false,
     [](double x, double y) { return x <= y ? 1.0 : 0.0; }},
    {"!=", "!=", "x != y", "Not equal logical operator.  Returns 1 if true, 0 if false.", 300, false,
     [](double x, double y) { return x != y ? 1.0 : 0.0; }},
    {"==", "==", "x == y", "Equal logical operator.  Returns 1 if true, 0 if false.", 300, false,
     [](double x, double y) { return x == y ? 1.0 : 0.0; }},
    {"&", "&", "x & y", "And logical operator.  Returns 1 if true, 0 if false.", 200, false,
     [](double x, double y) { return (x == 0 || y == 0) ? 0.0 : 1.0; }},
    {"|", "|", "x | y", "Or logical operator.  Returns 1 if true, 0 if false.", 100, false,
     [](double x, double y) { return (x != 0 || y != 0) ? 1.0 : 0.0; }},
    {"!", "!", "!x", "Not logical operator.  Returns 1 if x is 0, 0 otherwise.", 800, true,
     [](double x, double) { return x == 0 ? 1.0 : 0.0; }},
};

}  // namespace

std::string MTDefaultOperator::getId() const { return m_def->id; }
std::string MTDefaultOperator::getName() const { return m_def->symbol; }
std::string MTDefaultOperator::getUsageText() const { return m_def->usage; }
std::string MTDefaultOperator::getDescription() const { return m_def->description; }
int MTDefaultOperator::getPrecedence() const { return m_def->precedence; }
bool MTDefaultOperator::isUnary() const { return m_def->unary; }

// Operands not supplied are read as 0, so a unary operator called with one argument never reaches
// args[1].
double MTDefaultOperator::evaluate(int argCount, const double* args)
{
    const double x = argCount > 0 ? args[0] : 0.0;
    const double y = argCount > 1 ? args[1] : 0.0;
    return m_def->compute(x, y);
}

int MTDefaultOperatorCount()
{
    return static_cast<int>(sizeof kOperators / sizeof kOperators[0]);
}

// The index is the row number in kOperators, and any index outside the table gives null. The count
// is derived from the table, so a new row is included without further changes.
MTOperatorItem* MTCreateDefaultOperator(int index)
{
    if (index < 0 || index >= MTDefaultOperatorCount())
        return nullptr;
    return new MTDefaultOperator(&kOperators[index]);
}
