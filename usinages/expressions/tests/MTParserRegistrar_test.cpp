// The item registrar: operator buckets, overloads, name rules, syntax,
// removal and copies.
#include <string>

#include <gtest/gtest.h>

#include "expressions/MTParser.h"
#include "expressions/MTParserDefOps.h"
#include "expressions/MTParserRegistrar.h"
#include "MTParserTestUtil.h"

namespace {

// Counts the TestOp and TestFunc objects alive: each constructor adds one and each destructor
// takes one away. Tests note it at one point and compare later, so an item that is leaked or
// deleted twice shows up as a wrong count.
int g_liveTestItems = 0;

// Operator stub whose symbol, precedence and arity are free to choose, so the definition rules can
// be tried with symbols the default set lacks. The registrar code under test gets these from plain
// new and deletes them itself.
struct TestOp : MTOperatorItem {
    std::string symbol;
    int precedence;
    bool unary;
    TestOp(std::string s, int p, bool u = false) : symbol(std::move(s)), precedence(p), unary(u) { ++g_liveTestItems; }
    ~TestOp() override { --g_liveTestItems; }
    std::string getName() const override { return symbol; }
    std::string getUsageText() const override { return ""; }
    std::string getDescription() const override { return ""; }
    bool isFoldable() const override { return true; }
    double evaluate(int, const double* a) override { return a[0]; }
    int getPrecedence() const override { return precedence; }
    bool isUnary() const override { return unary; }
    // Must go through the counting constructor. The implicit copy constructor would skip the
    // increment while the destructor still subtracts, and the live count would drift below the
    // real number.
    MTOperatorItem* clone() const override { return new TestOp(symbol, precedence, unary); }
};

struct TestFunc : MTFunctionItem {
    std::string name;
    // Declared argument count; -1 stands for any count, as the second "max" overload below uses
    // it.
    int args;
    // Fixed answer of evaluate(), copied by clone(), so a test can tell that a cloned function
    // still works after its original is gone.
    double result;
    TestFunc(std::string n, int a, double r = 0) : name(std::move(n)), args(a), result(r) { ++g_liveTestItems; }
    ~TestFunc() override { --g_liveTestItems; }
    std::string getName() const override { return name; }
    std::string getUsageText() const override { return ""; }
    std::string getDescription() const override { return ""; }
    bool isFoldable() const override { return true; }
    double evaluate(int, const double*) override { return result; }
    int getArgCount() const override { return args; }
    MTFunctionItem* clone() const override { return new TestFunc(name, args, result); }
};

// Returns a registrar that the caller owns and wraps in a unique_ptr. The '.' and ',' set here are
// what the syntax conflict cases collide with, and the factory is what autoDefineVariable() needs
// to make its variables.
MTParserRegistrar* newRegistrar()
{
    MTParserRegistrar* r = new MTParserRegistrar;
    r->setSyntax(MTSyntaxChars{'.', ','});
    r->setVariableFactory(new MTDefaultVariableFactory);
    return r;
}

}  // namespace

TEST(MTParserRegistrar, LongestOperatorSymbolIsFoundFirst)
{
    // Both definition orders are tried, so the longer symbol has to win by its length and not
    // because it happened to be defined first.
    for (bool shortFirst : {true, false}) {
        std::unique_ptr<MTParserRegistrar> r(newRegistrar());
        if (shortFirst) {
            r->defineOperator(new TestOp("<", 400));
            r->defineOperator(new TestOp("<=", 400));
        } else {
            r->defineOperator(new TestOp("<=", 400));
            r->defineOperator(new TestOp("<", 400));
        }
        std::string symbol;
        ASSERT_TRUE(r->findOperatorAt("<=3", 3, symbol));
        EXPECT_EQ(symbol, "<=");
        ASSERT_TRUE(r->findOperatorAt("<=", 1, symbol)) << "a symbol must fit in the length";
        EXPECT_EQ(symbol, "<");
        // The search tests only the start of the text and does not scan forward, so the "<" at
        // offset 1 is not reported.
        EXPECT_FALSE(r->findOperatorAt("x<", 2, symbol));
    }
    // A symbol whose first byte is above 127 is stored and found like any other.
    std::unique_ptr<MTParserRegistrar> r(newRegistrar());
    // Where plain char is signed, this byte is -79, and -79 % 26 is -1. A bucket number computed
    // without going through unsigned char would fall outside the table.
    r->defineOperator(new TestOp("\xB1", 500));
    std::string symbol;
    // The literal is split in two because a hex escape takes every hex digit that follows; written
    // as one piece, the "2" would become part of the escape.
    EXPECT_TRUE(r->findOperatorAt("\xB1" "2", 2, symbol));
    unsigned int index;
    EXPECT_TRUE(r->findOperator("\xB1", false, index));
}

TEST(MTParserRegistrar, OperatorRules)
{
    std::unique_ptr<MTParserRegistrar> r(newRegistrar());
    r->defineOperator(new TestOp("-", 500));
    // The same symbol is accepted twice because one is binary and the other unary. Only a second
    // binary "-" is refused in the table below.
    r->defineOperator(new TestOp("-", 800, true));
    // 9999 is the highest precedence accepted; the cases below show 10000 and -1 refused.
    r->defineOperator(new TestOp("~", 9999));
    // These two names hold '$' and '#', which are no operators yet. They make the last two cases
    // fail: a new operator may not occur inside a function or constant name that already exists.
    r->defineFunction(new TestFunc("f$g", 1));
    r->defineConstant("k#1", 2);

    struct Case {
        TestOp* op;
        const char* code;
    };
    // Taken before the table is built, since building it already creates nine operators. The count
    // is 4 here (three operators, one function), 13 once the table exists, and must be 4 again
    // after nine refusals.
    const int before = g_liveTestItems;
    const Case cases[] = {
        {new TestOp("-", 1), "MTDEFEXCEP_OpAlreadyDefined"},
        {new TestOp("", 1), "MTDEFEXCEP_OpNameNull"},
        {new TestOp("a b", 1), "MTDEFEXCEP_OpNameSpace"},
        {new TestOp("^^", 10000), "MTDEFEXCEP_OpPrecedence"},
        {new TestOp("^^", -1), "MTDEFEXCEP_OpPrecedence"},
        {new TestOp("(", 1), "MTDEFEXCEP_OpNameSyntaxConflict"},
        {new TestOp(",", 1), "MTDEFEXCEP_OpNameSyntaxConflict"},
        {new TestOp("$", 1), "MTDEFEXCEP_FuncNameOpConflict"},
        {new TestOp("#", 1), "MTDEFEXCEP_ConstNameOpConflict"},
    };
    for (const Case& c : cases) {
        // Copied before the call, because the refused item is deleted inside defineOperator() and
        // c.op dangles afterwards.
        const std::string symbol = c.op->symbol;
        const CaughtError e = catchError([&] { r->defineOperator(c.op); });
        EXPECT_EQ(e.code, c.code) << symbol;
    }
    EXPECT_EQ(g_liveTestItems, before) << "every refused item is deleted";
    // Binary "-", unary "-" and "~"; none of the refused symbols was added.
    EXPECT_EQ(r->getOperatorCount(), 3u);
    const CaughtError e = catchError([&] { r->defineOperator(new TestOp("$", 1)); });
    // The error names the item already present, f$g, and not the operator being defined.
    EXPECT_EQ(e.itemName, "f$g");
    EXPECT_EQ(e.description, "Function name 'f$g' conflicts with the operator '$'");
}

TEST(MTParserRegistrar, FunctionOverloadsAndRules)
{
    std::unique_ptr<MTParserRegistrar> r(newRegistrar());
    r->defineOperator(new TestOp("-", 500));
    r->defineFunction(new TestFunc("max", 2));
    r->defineFunction(new TestFunc("max", -1));
    unsigned int index = 99;
    // With two arguments both overloads would fit; the one declaring exactly 2 wins. With three,
    // only the any-count overload at index 1 is left.
    ASSERT_TRUE(r->findFunction("max", 2, index));
    EXPECT_EQ(index, 0u);
    ASSERT_TRUE(r->findFunction("max", 3, index));
    EXPECT_EQ(index, 1u);
    // The any-count overload does not take an empty argument list.
    EXPECT_FALSE(r->findFunction("max", 0, index));
    // The exact search compares declared counts only, so the any-count overload does not stand in
    // for 3.
    EXPECT_FALSE(r->findFunctionExact("max", 3, index));
    EXPECT_EQ(r->getFunctionsByName("max").size(), 2u);

    struct Case {
        const char* name;
        int args;
        const char* code;
    };
    // Function names are checked against the operators already defined: "a-b" fails only because
    // "-" was defined above. "max" with 2 arguments repeats an existing pair of name and count,
    // whereas the same name with another count is an overload.
    const Case cases[] = {
        {"max", 2, "MTDEFEXCEP_FuncAlreadyDefined"},
        {"", 1, "MTDEFEXCEP_FuncNameNull"},
        {"my f", 1, "MTDEFEXCEP_FuncNameSpace"},
        {"f(", 1, "MTDEFEXCEP_FuncNameSyntaxConflict"},
        {"f,g", 1, "MTDEFEXCEP_FuncNameSyntaxConflict"},
        {"a-b", 1, "MTDEFEXCEP_FuncNameOpConflict"},
    };
    const int live = g_liveTestItems;
    for (const Case& c : cases)
        EXPECT_EQ(catchError([&] { r->defineFunction(new TestFunc(c.name, c.args)); }).code, c.code) << c.name;
    EXPECT_EQ(g_liveTestItems, live);
    EXPECT_EQ(r->getFunctionCount(), 2u) << "a failed define changes nothing";

    // Removing one overload rebuilds the index.
    r->defineFunction(new TestFunc("g", 1));
    // Before this call the order is max/2, max/any, g at 0, 1, 2. Removing index 0 moves the
    // others down by one, so an index kept from before a removal no longer names the same
    // function.
    r->undefineFunction(r->getFunction(0));
    ASSERT_TRUE(r->isFunctionDefined("g", index));
    EXPECT_EQ(index, 1u);
    ASSERT_TRUE(r->findFunction("max", 2, index));
    EXPECT_EQ(index, 0u) << "only the any-count max is left";
    // Two functions are left, so 5 is out of range; the error carries the index as text in param1.
    EXPECT_EQ(catchError([&] { r->getFunction(5); }).param1, "5");
}

TEST(MTParserRegistrar, VariableAndConstantRules)
{
    MTParser p;  // the default operators make "-" and the others
    double d = 0;
    struct Case {
        const char* name;
        const char* code;
        // Symbol that the error description must contain; empty means that the description is not
        // checked.
        const char* conflict;
    };
    p.defineConstant("pi", 3.14);
    p.defineVariable("x1", &d);
    const Case varCases[] = {
        {"12", "MTDEFEXCEP_VarNameOnlyNum", ""},
        {"1.5", "MTDEFEXCEP_VarNameOnlyNum", ""},
        {"a-b", "MTDEFEXCEP_VarNameDelimConflict", "-"},
        {"a(b", "MTDEFEXCEP_VarNameSyntaxConflict", "("},
        {"a,b", "MTDEFEXCEP_VarNameSyntaxConflict", ","},
        {"pi", "MTDEFEXCEP_VarNameConstConflict", ""},
        {"x1", "MTDEFEXCEP_VarAlreadyDefined", ""},
        {"", "MTDEFEXCEP_VarNameNull", ""},
        {"a b", "MTDEFEXCEP_VarNameSpace", ""},
    };
    for (const Case& c : varCases) {
        const CaughtError e = catchError([&] { p.defineVariable(c.name, &d); });
        EXPECT_EQ(e.code, c.code) << c.name;
        if (*c.conflict) {
            EXPECT_EQ(e.itemName, c.name);
            // The define is repeated to read the description. This works because a refused define
            // adds nothing, so the second attempt fails in the same way.
            EXPECT_EQ(catchError([&] { p.defineVariable(c.name, &d); }).description.find(c.conflict) !=
                          std::string::npos,
                      true);
        }
    }
    const CaughtError minus = catchError([&] { p.defineVariable("a-b", &d); });
    EXPECT_EQ(minus.description, "Variable name 'a-b' conflicts with the operator: '-'");

    // The rule holds in both directions: "pi" was refused as a variable above because the constant
    // exists, and "x1" is refused here because the variable exists.
    const Case constCases[] = {
        {"x1", "MTDEFEXCEP_ConstNameVarConflict", ""},
        {"pi", "MTDEFEXCEP_ConstAlreadyDefined", ""},
        {"3", "MTDEFEXCEP_ConstNameOnlyNum", ""},
        {"k)", "MTDEFEXCEP_ConstNameSyntaxConflict", ""},
        {"k*2", "MTDEFEXCEP_ConstNameOpConflict", ""},
        {"", "MTDEFEXCEP_ConstNameNull", ""},
    };
    for (const Case& c : constCases)
        EXPECT_EQ(catchError([&] { p.defineConstant(c.name, 1); }).code, c.code) << c.name;
    // A variable or constant may share a function's name.
    p.defineVariable("sin", &d);
    p.defineConstant("cos", 2);
    d = 4;
    // A name followed by a parenthesis is the function, otherwise the variable or constant: 4 * 2
    // + sin(0) = 8.
    EXPECT_EQ(p.evaluate("sin*cos+sin(0)"), 8);
}

TEST(MTParserRegistrar, ConstantsAndVariablesAfterRemoval)
{
    std::unique_ptr<MTParserRegistrar> r(newRegistrar());
    r->defineConstant("c0", 0);
    r->defineConstant("c1", 1);
    r->defineConstant("c2", 2);
    // Later constants move down: c1 goes from 1 to 0 and c2 from 2 to 1. Lookup by name and by
    // index must both follow the shift.
    r->undefineConstant("c0");
    unsigned int index;
    ASSERT_TRUE(r->findConstant("c2", index));
    EXPECT_EQ(index, 1u);
    std::string name;
    double value;
    r->getConstant(0, name, value);
    EXPECT_EQ(name, "c1");
    EXPECT_EQ(value, 1);
    EXPECT_EQ(catchError([&] { r->undefineConstant("c0"); }).code, "MTDEFEXCEP_ItemNotFound");
    // Two constants remain, so index 2 is the first one out of range.
    EXPECT_EQ(catchError([&] { r->getConstant(2, name, value); }).param1, "2");

    r->autoDefineVariable("v0");
    r->autoDefineVariable("v1");
    r->autoDefineVariable("v2");
    // Variables shift down in the same way, and the removed name can no longer be looked up.
    r->undefineVariable("v0");
    EXPECT_EQ(r->getVariableCount(), 2u);
    EXPECT_EQ(r->getVariable(0)->getName(), "v1");
    EXPECT_EQ(r->getVariable(1)->getName(), "v2");
    EXPECT_EQ(catchError([&] { r->getVariable(2); }).code, "MTDEFEXCEP_ItemNotFound");
    EXPECT_EQ(catchError([&] { r->getVariableByName("v0"); }).itemName, "v0");
    r->undefineAllVariables();
    EXPECT_EQ(r->getVariableCount(), 0u);
    EXPECT_FALSE(r->isVariableDefined("v1"));
}

TEST(MTParserRegistrar, OperatorRemovalKeepsBucketsConsistent)
{
    std::unique_ptr<MTParserRegistrar> r(newRegistrar());
    r->defineOperator(new TestOp("a", 1));    // bucket 97 % 26 = 19
    r->defineOperator(new TestOp("{", 1));    // bucket 123 % 26 = 19 as well
    r->defineOperator(new TestOp("{{", 1));
    // Removes "a", which shares its bucket with the other two. Their indexes drop from 1 and 2 to
    // 0 and 1, so the entries in that bucket have to be renumbered as well as the removed one
    // taken out.
    r->undefineOperator(r->getOperator(0));
    unsigned int index;
    ASSERT_TRUE(r->findOperator("{", false, index));
    EXPECT_EQ(index, 0u);
    ASSERT_TRUE(r->findOperator("{{", false, index));
    EXPECT_EQ(index, 1u);
    std::string symbol;
    ASSERT_TRUE(r->findOperatorAt("{{", 2, symbol));
    EXPECT_EQ(symbol, "{{");
    EXPECT_FALSE(r->findOperatorAt("a", 1, symbol));
    // Same symbol as a registered operator but another object: removal goes by identity, not by
    // name. It lives on the stack, so the refusal must not delete it.
    TestOp stranger("{", 1);
    EXPECT_EQ(catchError([&] { r->undefineOperator(&stranger); }).code, "MTDEFEXCEP_ItemNotFound");
}

TEST(MTParserRegistrar, SyntaxRules)
{
    std::unique_ptr<MTParserRegistrar> r(newRegistrar());
    // One character cannot serve as both decimal point and argument separator, since "1,5" would
    // then have two readings.
    const CaughtError same = catchError([&] { r->setSyntax(MTSyntaxChars{',', ','}); });
    EXPECT_EQ(same.code, "MTDEFEXCEP_SyntaxArgDecConflict");
    EXPECT_EQ(same.description, "Unknown exception: MTDEFEXCEP_SyntaxArgDecConflict");

    // Legal while ',' is the separator. The name becomes a conflict only when ';' takes that role,
    // so setSyntax() has to check the names already defined, here for functions and below for
    // operators and constants.
    r->defineFunction(new TestFunc("a;b", 1));
    EXPECT_EQ(catchError([&] { r->setSyntax(MTSyntaxChars{',', ';'}); }).code, "MTDEFEXCEP_FuncNameSyntaxConflict");
    EXPECT_EQ(r->getSyntax().argumentSeparator, ',') << "a refused syntax changes nothing";

    std::unique_ptr<MTParserRegistrar> r2(newRegistrar());
    r2->defineOperator(new TestOp(";", 1));
    EXPECT_EQ(catchError([&] { r2->setSyntax(MTSyntaxChars{',', ';'}); }).code, "MTDEFEXCEP_OpNameSyntaxConflict");
    std::unique_ptr<MTParserRegistrar> r3(newRegistrar());
    r3->defineConstant("k;", 1);
    EXPECT_EQ(catchError([&] { r3->setSyntax(MTSyntaxChars{',', ';'}); }).code,
              "MTDEFEXCEP_ConstNameSyntaxConflict");
    // Neither '.' nor '#' occurs in "k;", so this change is accepted.
    r3->setSyntax(MTSyntaxChars{'.', '#'});
    EXPECT_EQ(r3->getSyntax().argumentSeparator, '#');
}

TEST(MTParserRegistrar, CloneSharesNoItem)
{
    const int live = g_liveTestItems;
    std::unique_ptr<MTParserRegistrar> r(newRegistrar());
    double value = 5;
    r->defineVariable(new MTParserVariable("v", &value));
    r->defineOperator(new TestOp("~", 10));
    r->defineFunction(new TestFunc("g", 0, 9));
    r->defineConstant("k", 3);
    r->setSyntax(MTSyntaxChars{'.', ';'});

    std::unique_ptr<MTParserRegistrar> copy(r->cloneRegistrar());
    EXPECT_EQ(copy->getSyntax().argumentSeparator, ';');
    EXPECT_NE(copy->getOperator(0), r->getOperator(0));
    EXPECT_NE(copy->getFunction(0), r->getFunction(0));
    // The variable item is cloned but both items point at the local double, so value must outlive
    // the two registrars.
    EXPECT_EQ(copy->getVariableByName("v")->evaluate(0, nullptr), 5) << "same value source";
    // The original goes first, so the calls on the copy that follow would touch freed items if
    // anything were shared.
    r.reset();
    EXPECT_EQ(copy->getFunction(0)->evaluate(0, nullptr), 9);
    unsigned int index;
    EXPECT_TRUE(copy->findConstant("k", index));
    copy->autoDefineVariable("auto") ;
    EXPECT_TRUE(copy->isVariableDefined("auto")) << "the factory was cloned";
    copy.reset();
    // Two originals and two clones were counted; with both registrars gone, all four must have
    // been deleted.
    EXPECT_EQ(g_liveTestItems, live);

    std::unique_ptr<MTParserRegistrar> empty(new MTParserRegistrar);
    // With no factory there is nothing to make the variable, and the automatic definition ends in
    // an error instead of a null item.
    empty->setVariableFactory(nullptr);
    EXPECT_EQ(catchError([&] { empty->autoDefineVariable("x"); }).code, "MTDEFEXCEP_ItemNotFound");
}
