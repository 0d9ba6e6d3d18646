// The default vocabulary: what each operator and function computes, its
// texts, and the number-text functions hex and bin.
#include <cmath>
#include <limits>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "expressions/MTParser.h"
#include "expressions/MTParserDefFuncs.h"
#include "expressions/MTParserDefOps.h"
#include "MTParserTestUtil.h"

// Tables of expression texts and expected results drive these tests: a parser evaluates or
// compiles each text, and the value or the error fields are compared with the row. Each test
// builds its own MTParser, which has the default operators and functions without any define call,
// so no state passes between tests. Values are checked first, then errors raised at compile time,
// then the rule that random numbers stay unfolded. The last test pins the registration order,
// because it reaches items by index and compares their ids and texts.
TEST(MTParserDefaults, OperatorsAndFunctionsCompute)
{
    struct Case {
        const char* text;
        double value;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Some rows fix a choice between plausible results. The remainder takes the sign of the
    // dividend, so -7%3 is -1, and round moves halves away from zero, so -2.5 gives -3. fact drops
    // the fraction, so 3.9 gives 3! = 6, and arguments below 1 give 1. A NaN condition counts as
    // true in if. hex and bin take bare digits, so ff needs no quotes.
    const Case cases[] = {
        {"2^3", 8},
        {"(-2)^3", -8},
        {"2^-1", 0.5},
        {"(-8)^(1/3)", nan},
        {"0^0", 1},
        {"2^0.5", std::sqrt(2.0)},
        {"7%3", 1},
        {"-7%3", -1},
        {"7.5%2", 1.5},
        {"!0", 1},
        {"!5", 0},
        {"3&0", 0},
        {"3&2", 1},
        {"0|0", 0},
        {"0|2", 1},
        {"2>1", 1},
        {"2>=2", 1},
        {"1/0>1", 1},
        {"round(2.5)", 3},
        {"round(-2.5)", -3},
        {"round(-2.4)", -2},
        {"round(0)", 0},
        {"fact(5)", 120},
        {"fact(12)", 479001600},
        {"fact(0.5)", 1},
        {"fact(3.9)", 6},
        {"fact(-2)", 1},
        {"fact(0)", 1},
        {"min(3,1,2)", 1},
        {"min(4,3,2,1)", 1},
        {"min(5,2)", 2},
        {"max(3,9,2)", 9},
        {"max(1,2,3,4,5)", 5},
        {"avg(1,2,3,4)", 2.5},
        {"avg(7)", 7},
        {"sum(1,2,3)", 6},
        {"if(0,1,2)", 2},
        {"if(-1,1,2)", 1},
        {"if(NaN,1,2)", 1},
        {"isNaN(NaN)", 1},
        {"isNaN(1)", 0},
        {"isFinite(1/0)", 0},
        {"isFinite(2)", 1},
        {"abs(-3)", 3},
        {"ceil(1.2)", 2},
        {"floor(-1.2)", -2},
        {"sqrt(-1)", nan},
        {"log(0)", -std::numeric_limits<double>::infinity()},
        {"log10(1000)", 3},
        {"asin(2)", nan},
        {"cos(0)+sinh(0)+cosh(0)+tan(0)+atan(0)+tanh(0)+acos(1)", 2},
        {"hex(ff)", 255},
        {"hex(1F)", 31},
        {"hex()", 0},
        {"bin(1010)", 10},
        {"hex(ff)+bin(1)*2", 257},
        {"max(hex(a), 3)", 10},
    };
    MTParser p;
    for (const Case& c : cases) {
        const double v = p.evaluate(c.text);
        // NaN is unequal even to itself, so rows expecting it need a branch of their own. The
        // other branch tolerates a few units in the last place, and it treats 0 and -0 as equal,
        // which is why the sign of zero is tested separately after the loop.
        if (std::isnan(c.value))
            EXPECT_TRUE(std::isnan(v)) << c.text << " gave " << v;
        else
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
    // round keeps no negative zero.
    EXPECT_FALSE(std::signbit(p.evaluate("round(-0.2)")));
}

TEST(MTParserDefaults, WholeNumbersBeyond32BitsAreComputedInDouble)
{
    // Computed in double: no 32-bit overflow above 12!, no truncation of
    // large values, and no integer conversion of NaN or infinities.
    struct Case {
        const char* text;
        double value;
    };
    // 13! is 6227020800, above the 32-bit limit of 4294967295, and 171! is beyond the largest
    // double, hence infinity. 4503599627370497 is 2^52+1, where adding 0.5 and taking the floor
    // would give a result one too high. The same shortcut would turn 0.49999999999999994 into 1.
    // The exponent 3000000001 is odd, so the overflowing power of -2 must keep its minus sign.
    const Case cases[] = {
        {"fact(13)", 6227020800.0},
        {"fact(20)", 2432902008176640000.0},
        {"fact(171)", std::numeric_limits<double>::infinity()},
        {"fact(10^300)", std::numeric_limits<double>::infinity()},
        {"round(3000000000.4)", 3000000000.0},
        {"round(-3000000000.5)", -3000000001.0},
        {"round(4503599627370497)", 4503599627370497.0},
        {"round(0.49999999999999994)", 0},
        {"2^40", 1099511627776.0},
        {"(-2)^3000000001", -std::numeric_limits<double>::infinity()},
        {"1^(1/0)", 1},
        {"2^(-1/0)", 0},
    };
    MTParser p;
    // Exact equality is right here, because every expected value is either infinite or a whole
    // number that a double holds exactly.
    for (const Case& c : cases)
        EXPECT_EQ(p.evaluate(c.text), c.value) << c.text;
    // NaN results stay out of the table because an equality check could never pass for them.
    EXPECT_TRUE(std::isnan(p.evaluate("fact(NaN)")));
    EXPECT_TRUE(std::isnan(p.evaluate("round(NaN)")));
    EXPECT_TRUE(std::isnan(p.evaluate("2^NaN")));
    // The exponent is the smallest 32-bit integer, whose negation does not fit in 32 bits. Both
    // sides overflow to infinity, so the check is that MTPower reaches infinity too.
    EXPECT_EQ(MTPower(0.5, -2147483648.0), std::pow(2.0, 2147483648.0));
}

TEST(MTParserDefaults, NumberTextErrors)
{
    struct Case {
        const char* text;
        const char* code;
        const char* pos;
        const char* itemName;
    };
    // Positions are zero-based and kept as text. For a bad digit the position is the start of the
    // argument, not the digit: in "1+hex(1+2)" the argument starts at 6 although the plus sign is
    // at 7. A missing bracket is reported at the opening one, 3 in "hex(1F".
    const Case cases[] = {
        {"hex(1G)", "MTPARSINGEXCEP_InvalidFuncSyntax", "4", "hex"},
        {"bin(102)", "MTPARSINGEXCEP_InvalidFuncSyntax", "4", "bin"},
        {"1+hex(1+2)", "MTPARSINGEXCEP_InvalidFuncSyntax", "6", "hex"},
        {"hex(1F", "MTPARSINGEXCEP_MissingCloseBracket", "3", ""},
        {"hex(ff)2", "MTPARSINGEXCEP_MissingOp", "7", "2"},
    };
    MTParser p;
    for (const Case& c : cases) {
        // Compiling is enough to raise these errors, since the digits are checked before anything
        // is evaluated.
        const CaughtError e = catchError([&] { p.compile(c.text); });
        EXPECT_EQ(e.code, c.code) << c.text;
        EXPECT_EQ(e.pos, c.pos) << c.text;
        EXPECT_EQ(e.itemName, c.itemName) << c.text;
    }
    // The same failure is caught again for the fields the table leaves out: param1 holds the
    // argument number that the description prints.
    const CaughtError e = catchError([&] { p.compile("hex(1G)"); });
    EXPECT_EQ(e.param1, "1");
    EXPECT_EQ(e.description, "Invalid function argument syntax. Function name: 'hex', argument 1");
}

TEST(MTParserDefaults, RandomNumbersAreNeverFolded)
{
    MTParser p;
    p.compile("rand()");
    EXPECT_FALSE(p.isConstantExpression());
    // Both calls run the one compiled expression again. A folded rand() would return the same
    // number twice.
    const double first = p.evaluate();
    const double second = p.evaluate();
    EXPECT_NE(first, second);
    EXPECT_GE(first, 0);
    EXPECT_LE(first, 1);

    // Both bounds are accepted as results, and repeated draws from one compilation must all stay
    // within them.
    p.compile("rand(10,20)");
    for (int i = 0; i < 50; ++i) {
        const double v = p.evaluate();
        EXPECT_GE(v, 10);
        EXPECT_LE(v, 20);
    }
    // The value is 1 whatever rand() returns, so comparing results could not reveal folding. Only
    // the constant flag can.
    p.compile("sin(rand())*0+1");
    EXPECT_FALSE(p.isConstantExpression()) << "nothing above a random number folds";
}

TEST(MTParserDefaults, ItemsCarryTheirTexts)
{
    MTParser p;
    // These are assertions because the loops and the fixed indexes below would run past the end of
    // a shorter list.
    ASSERT_EQ(p.getOperatorCount(), 17u);
    ASSERT_EQ(p.getFunctionCount(), 32u);

    const char* opIds[] = {"+", "unaryAdd", "minus", "*", "/", "^", "unaryMinus", "%", ">",
                           "<", ">=", "<=", "!=", "==", "&", "|", "!"};
    for (unsigned int i = 0; i < 17; ++i)
        EXPECT_EQ(p.getOperator(i)->getId(), opIds[i]) << i;
    // Overloads of one name have separate ids, such as min2, min3 and minUndef. New entries in the
    // middle would shift every index used further down.
    const char* fnIds[] = {"round", "sin", "asin", "sinh", "cos", "acos", "cosh", "tan", "atan", "tanh", "sqrt",
                           "min2", "min3", "minUndef", "max2", "max3", "maxUndef", "abs", "rand0", "rand2",
                           "ceil", "floor", "log", "log10", "avg", "sum", "fact", "if", "isNaN", "isFinite",
                           "hex", "bin"};
    for (unsigned int i = 0; i < 32; ++i)
        EXPECT_EQ(p.getFunction(i)->getId(), fnIds[i]) << i;

    const MTOperatorItem* gt = p.getOperator(8);
    EXPECT_EQ(gt->getDescription(), "Greater than logical operator.  Returns 1 if true, 0 if false.");
    EXPECT_EQ(gt->getPrecedence(), 400);
    const MTOperatorItem* orOp = p.getOperator(15);
    EXPECT_EQ(orOp->getUsageText(), "x | y");
    EXPECT_EQ(orOp->getPrecedence(), 100);
    EXPECT_TRUE(p.getOperator(16)->isUnary());
    EXPECT_EQ(p.getOperator(16)->getPrecedence(), 800);

    EXPECT_EQ(p.getFunction(28)->getUsageText(), "isNan(value)");
    // Index 13 is minUndef, and an argument count of -1 marks a function that takes a variable
    // number of arguments.
    EXPECT_EQ(p.getFunction(13)->getArgCount(), -1);
    EXPECT_EQ(p.getFunction(13)->getUsageText(), "min(v1,v2,v3,...)");
    // Indexes 18 and 19 are rand0 and rand2. This flag on the item is the counterpart of the
    // unfolded expressions checked in the random number test.
    EXPECT_FALSE(p.getFunction(18)->isFoldable());
    EXPECT_FALSE(p.getFunction(19)->isFoldable());
    EXPECT_EQ(p.getFunction(30)->getDescription(), "Converts an hexadecimal number to a decimal number");
    EXPECT_EQ(p.getFunction(26)->getDescription(), "Returns the factorial of x: x*(x-1)*(x-2)*...(x-x+1)");

    // Clones are new objects of the same kind.
    std::unique_ptr<MTFunctionItem> hexCopy(p.getFunction(30)->clone());
    EXPECT_EQ(hexCopy->getName(), "hex");
    // A clone needs a parse state of its own, since sharing one would tie the copy to the
    // original.
    EXPECT_NE(hexCopy->getParseState(), p.getFunction(30)->getParseState());
    std::unique_ptr<MTOperatorItem> opCopy(p.getOperator(6)->clone());
    EXPECT_EQ(opCopy->getId(), "unaryMinus");
}
