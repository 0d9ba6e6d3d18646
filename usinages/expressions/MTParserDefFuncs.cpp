/*
 * Supplies the default functions by index, from a constant table of texts, argument counts and
 * computations followed by the two number readers hex and bin. Table functions work during a run:
 * evaluate hands the argument array to the entry's computation. hex and bin work while compiling:
 * their parse state gathers the bracket's text in the compiler's token, convert turns it into a
 * number at the closing bracket, and that number goes into the program as a value node. The state
 * must then return the compiler to its default state, or the rest of the expression would still be
 * read as digits.
 */
#include "expressions/MTParserDefFuncs.h"

#include <cctype>
#include <cmath>

#include "base/crt.h"

// One table row. The id is unique while the symbol may repeat for overloads, an argCount of -1
// accepts any number of arguments, and compute receives the actual count n with the values.
struct MTDefaultFunction::Definition {
    const char* id;
    const char* symbol;
    const char* usage;
    const char* description;
    int argCount;
    bool foldable;
    double (*compute)(int n, const double* v);
};

double MTRound(double x)
{
    // Adding 0.0 turns the -0 of small negative values into 0.
    return std::round(x) + 0.0;
}

// Multiplies downward from the truncated value: 5.7 becomes 5 and gives 5*4*3*2 = 120. Zero, 1 and
// negative values skip the loop and give 1.
double MTFactorial(double x)
{
    // NaN fails every comparison, so without this test the loop would be skipped and the result
    // would be 1.
    if (std::isnan(x))
        return x;
    const double n = std::trunc(x);
    // The infinity test in the loop also guarantees that it ends for an infinite x or one so large
    // that k - 1.0 rounds back to k.
    double result = 1.0;
    // Past 170 the product is infinite: the loop stops there.
    for (double k = n; k >= 2.0 && !std::isinf(result); k -= 1.0)
        result *= k;
    return result;
}

namespace {

// Reads v[0] before looping, so n must be at least 1; evaluate turns an empty argument list away
// beforehand. The fixed-count and open-count entries share this function because it relies on n
// alone.
double minOf(int n, const double* v)
{
    double r = v[0];
    for (int i = 1; i < n; ++i)
        if (r > v[i])
            r = v[i];
    return r;
}

double maxOf(int n, const double* v)
{
    double r = v[0];
    for (int i = 1; i < n; ++i)
        if (r < v[i])
            r = v[i];
    return r;
}

double sumOf(int n, const double* v)
{
    double r = 0;
    for (int i = 0; i < n; ++i)
        r += v[i];
    return r;
}

double randomFraction()
{
    return static_cast<double>(mivo_rand()) / 32767.0;
}

// Rows are positional and their order is the index order of MTCreateDefaultFunction. The rand
// entries are not foldable, because folding would freeze one random value into the program. The
// arguments of "if" are all computed before the choice is made, and since only a condition equal
// to 0 selects the third argument, a NaN condition selects the second.
const MTDefaultFunction::Definition kFunctions[] = {
    {"round", "round", "round(x)", "Round the fractional part of a number", 1, true,
     [](int, const double* v) { return MTRound(v[0]); }},
    {"sin", "sin", "sin(rad)", "Sine", 1, true, [](int, const double* v) { return std::sin(v[0]); }},
    {"asin", "asin", "asin(rad)", "Arcsine", 1, true, [](int, const double* v) { return std::asin(v[0]); }},
    {"sinh", "sinh", "sinh(rad)", "Hyperbolic sine", 1, true, [](int, const double* v) { return std::sinh(v[0]); }},
    {"cos", "cos", "cos(rad)", "Cosine", 1, true, [](int, const double* v) { return std::cos(v[0]); }},
    {"acos", "acos", "acos(rad)", "Arccosine", 1, true, [](int, const double* v) { return std::acos(v[0]); }},
    {"cosh", "cosh", "cosh(rad)", "Hyperbolic cosine", 1, true,
     [](int, const double* v) { return std::cosh(v[0]); }},
    {"tan", "tan", "tan(rad)", "Tangent", 1, true, [](int, const double* v) { return std::tan(v[0]); }},
    {"atan", "atan", "atan(rad)", "Arctangent", 1, true, [](int, const double* v) { return std::atan(v[0]); }},
    {"tanh", "tanh", "tanh(rad)", "Hyperbolic tangent", 1, true,
     [](int, const double* v) { return std::tanh(v[0]); }},
    {"sqrt", "sqrt", "sqrt(x)", "Square root", 1, true, [](int, const double* v) { return std::sqrt(v[0]); }},
    {"min2", "min", "min(x,y)", "Returns smaller of two values", 2, true, minOf},
    {"min3", "min", "min(x,y,z)", "Returns smaller of three values", 3, true, minOf},
    {"minUndef", "min", "min(v1,v2,v3,...)", "Returns smaller of a set of values", -1, true, minOf},
    {"max2", "max", "max(x,y)", "Returns larger of two values", 2, true, maxOf},
    {"max3", "max", "max(x,y,z)", "Returns larger of three values", 3, true, maxOf},
    {"maxUndef", "max", "max(v1,v2,v3,...)", "Returns larger of a set of values", -1, true, maxOf},
    {"abs", "abs", "abs(x)", "Absolute value", 1, true, [](int, const double* v) { return std::fabs(v[0]); }},
    {"rand0", "rand", "rand()", "Random value between 0 and 1", 0, false,
     [](int, const double*) { return randomFraction(); }},
    {"rand2", "rand", "rand(min, max)", "Random value between min and max", 2, false,
     [](int, const double* v) { return v[0] + randomFraction() * (v[1] - v[0]); }},
    {"ceil", "ceil", "ceil(x)", "Ceiling", 1, true, [](int, const double* v) { return std::ceil(v[0]); }},
    {"floor", "floor", "floor(x)", "Floor", 1, true, [](int, const double* v) { return std::floor(v[0]); }},
    {"log", "log", "log(x)", "Natural logarithm", 1, true, [](int, const double* v) { return std::log(v[0]); }},
    {"log10", "log10", "log10(x)", "Base-10 logarithm", 1, true,
     [](int, const double* v) { return std::log10(v[0]); }},
    {"avg", "avg", "avg(v1,v2,v3,...)", "Returns the average of a set of values", -1, true,
     [](int n, const double* v) { return sumOf(n, v) / n; }},
    {"sum", "sum", "sum(v1,v2,v3,...)", "Returns the sum of a set of values", -1, true, sumOf},
    {"fact", "fact", "fact(x)", "Returns the factorial of x: x*(x-1)*(x-2)*...(x-x+1)", 1, true,
     [](int, const double* v) { return MTFactorial(v[0]); }},
    {"if", "if", "if(condition, val1, val2)", "If the condition is true, returns val1 else returns val2.", 3, true,
     [](int, const double* v) { return v[0] == 0 ? v[2] : v[1]; }},
    {"isNaN", "isNaN", "isNan(value)", "Returns 1 if the number is a NaN value.", 1, true,
     [](int, const double* v) { return std::isnan(v[0]) ? 1.0 : 0.0; }},
    {"isFinite", "isFinite", "isFinite(value)", "Returns 1 if the number is finite.", 1, true,
     [](int, const double* v) { return std::isfinite(v[0]) ? 1.0 : 0.0; }},
};

const int kTableCount = static_cast<int>(sizeof kFunctions / sizeof kFunctions[0]);

}  // namespace

// Overloads are told apart by this id: min2, min3 and minUndef all answer "min" from getName.
std::string MTDefaultFunction::getId() const { return m_def->id; }
std::string MTDefaultFunction::getName() const { return m_def->symbol; }
std::string MTDefaultFunction::getUsageText() const { return m_def->usage; }
std::string MTDefaultFunction::getDescription() const { return m_def->description; }
bool MTDefaultFunction::isFoldable() const { return m_def->foldable; }
int MTDefaultFunction::getArgCount() const { return m_def->argCount; }

// A call without arguments passes only for an entry declared with none, such as rand0. For the
// others it gives NaN, which keeps minOf and maxOf from reading a missing v[0] and avg from
// dividing by zero.
double MTDefaultFunction::evaluate(int argCount, const double* args)
{
    // The compiler gives a fixed-count function exactly its count, and a
    // function of any count at least one argument.
    if (argCount <= 0 && m_def->argCount != 0)
        return MTParserCompiler::nanValue();
    return m_def->compute(argCount, args);
}

// ---- hex and bin ---------------------------------------------------------

MTNumberTextFunction::MTNumberTextFunction(Base base) : m_base(base), m_state(this) {}

std::string MTNumberTextFunction::getName() const
{
    return m_base == Hexadecimal ? "hex" : "bin";
}

std::string MTNumberTextFunction::getUsageText() const
{
    return m_base == Hexadecimal ? "hex(hexNumber)" : "bin(binNumber)";
}

std::string MTNumberTextFunction::getDescription() const
{
    return m_base == Hexadecimal ? "Converts an hexadecimal number to a decimal number"
                                 : "Converts a binary number to a decimal number";
}

// Accumulates from the left in the given base: hex "FF" gives 15, then 15*16 + 15 = 255. On false,
// value holds only the part read so far and must not be used. An empty text gives 0 and true.
// Because the sum is a double, long texts lose low digits to rounding instead of wrapping round.
bool MTNumberTextFunction::convert(const std::string& text, double& value) const
{
    value = 0;
    for (char ch : text) {
        // The cast to unsigned char is needed because toupper is undefined for negative values
        // other than EOF, which a signed char can hold.
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (m_base == Hexadecimal && c >= 'A' && c <= 'F')
            digit = 10 + (c - 'A');
        else
            return false;
        // Hexadecimal digits stop at 15 and pass; this rejects 2 to 9 in a binary text.
        if (digit >= static_cast<int>(m_base))
            return false;
        value = value * static_cast<int>(m_base) + digit;
    }
    return true;
}

// The state object lives inside the function item and is reused, so each entry overwrites the
// compiler and start position of the previous one.
void MTNumberTextFunction::State::onEnter(MTParserCompiler* compiler, MTParserRegistrar* registrar)
{
    m_compiler = compiler;
    m_registrar = registrar;
    m_start = compiler->getPosition();
}

// The text ended before a closing bracket came, so the error points to where this state was
// entered and not to the end of the text.
void MTNumberTextFunction::State::onEnd()
{
    m_compiler->raiseAt("MTPARSINGEXCEP_MissingCloseBracket", static_cast<int>(m_start));
}

// Operators, opening brackets and separators stay plain text here. hex(1+2) therefore fails in
// convert as an invalid argument instead of being added up.
void MTNumberTextFunction::State::onOperator(const std::string&)
{
    m_compiler->appendTokenChar();
}

void MTNumberTextFunction::State::onOpenBracket()
{
    m_compiler->appendTokenChar();
}

void MTNumberTextFunction::State::onArgSeparator()
{
    m_compiler->appendTokenChar();
}

// The first closing bracket ends the number, since opening brackets are not counted. The token is
// copied first because endToken comes later in this method.
void MTNumberTextFunction::State::onCloseBracket()
{
    const std::string text = m_compiler->getTokenText();
    double value = 0;
    // Raising does not return, so the steps below run only with a converted value. The error
    // position is the current one less the text length, which is the first character of the
    // argument: position 6 with a text of 2 gives 4.
    if (!m_owner->convert(text, value))
        m_compiler->raiseAtWithNumber("MTPARSINGEXCEP_InvalidFuncSyntax",
                                      static_cast<int>(m_compiler->getPosition()) - static_cast<int>(text.size()),
                                      m_owner->getName(), 1);
    m_compiler->pushValueNode(value);
    m_compiler->endToken();
    m_compiler->enterDefaultState();
}

// ---- the table -----------------------------------------------------------

int MTDefaultFunctionCount()
{
    return kTableCount + 2;
}

// Indexes 0 to 29 are table entries, 30 is hex and 31 is bin; others give null. Each call makes a
// new object, but table functions keep a pointer to their shared constant row.
MTFunctionItem* MTCreateDefaultFunction(int index)
{
    if (index < 0 || index >= MTDefaultFunctionCount())
        return nullptr;
    if (index < kTableCount)
        return new MTDefaultFunction(&kFunctions[index]);
    return new MTNumberTextFunction(index == kTableCount ? MTNumberTextFunction::Hexadecimal
                                                         : MTNumberTextFunction::Binary);
}
