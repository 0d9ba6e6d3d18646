// The expression compiler and its program: scanning, precedence, overloads,
// error codes with positions, folding and the program's shape.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "expressions/MTParser.h"
#include "MTParserTestUtil.h"

namespace {

// A parser with a, b, x, y bound to doubles and a two-argument macro f.
struct Fixture {
    MTParser p;
    double a = 1, b = 2, x = 3, y = 4;
    Fixture()
    {
        // The parser gets the addresses of the members and reads them at evaluation, so a Fixture
        // has to stay where it was built while its parser is in use.
        p.defineVariable("a", &a);
        p.defineVariable("b", &b);
        p.defineVariable("x", &x);
        p.defineVariable("y", &y);
        p.addMacroFunction("f(u,v)", "u+v", "");
    }
};

}  // namespace

TEST(MTParserCompiler, EvaluatesTheGrammar)
{
    struct Case {
        const char* text;
        double value;
    };
    // With the fixture's values 1, 2, 3 and 4, the last case gives 1+2*3-4 = 3. Cases such as
    // "1-2-3" are chosen so that a wrong grouping changes the result: from the right it would be 2
    // and not -4.
    const Case cases[] = {
        {"2 3", 23},            // blanks are dropped before scanning
        {"1-2-3", -4},          // left grouping
        {"2^-2", 0.25},         // a minus after an operator is unary
        {"--3", 3},             // two unary minus signs nest
        {"-2^2", 4},            // unary minus binds tighter than "^"
        {"2^3^2", 64},          // equal precedence groups from the left
        {"2+3*4-6/2", 11},
        {"(2+3)*4", 20},
        {"((1))", 1},
        {"-(2+3)", -5},
        {"1<=2", 1},            // the longest operator symbol wins
        {"2<1", 0},
        {"3!=3", 0},
        {"1+2==3", 1},
        {"1|0&0", 1},           // "&" binds tighter than "|"
        {"sin (0)", 0},         // a name and its bracket may be apart
        {"min(1+2,3*4)", 3},
        {"min(max(1,2),3)", 2},
        {"min((1),2)", 1},
        {"max(min(5,(7)),(2))", 5},
        {"sum(1,2,3,4,5)", 15},
        {"5.", 5},
        {".5", 0.5},
        {".", 0},               // the decimal point alone is a number
        {"0.1+0.2", 0.1 + 0.2},
        {"f(2,3)*2", 10},
        {"a+b*x-y", 3},
    };
    // All cases share one parser, so each compilation also has to replace the program of the case
    // before it.
    Fixture fx;
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(fx.p.evaluate(c.text), c.value) << c.text;
}

TEST(MTParserCompiler, ReportsErrorsWithPositionsInTheTypedText)
{
    struct Case {
        const char* text;
        const char* code;
        int pos;
        const char* itemName;  // null: not checked
    };
    // Positions count from 0 in the text as typed, blanks included, although blanks are dropped
    // before scanning: in "a + b +" the last plus is at 6. A missing ")" is reported at the
    // bracket left open, so "1+ (2*(3)" gives 3. There is no exponent notation: "1e-5" is the name
    // "1e" minus 5, hence an undefined variable.
    const Case cases[] = {
        {"a + b +", "MTPARSINGEXCEP_UnexpectedOp", 6, nullptr},
        {"2+", "MTPARSINGEXCEP_UnexpectedOp", 1, nullptr},
        {"(2+)", "MTPARSINGEXCEP_UnexpectedOp", 3, nullptr},
        {"f(1,)", "MTPARSINGEXCEP_UselessArgSeparator", 3, nullptr},
        {"f(,1)", "MTPARSINGEXCEP_UselessArgSeparator", 2, nullptr},
        {"min(1,,2)", "MTPARSINGEXCEP_UselessArgSeparator", 6, nullptr},
        {"(1,2)", "MTPARSINGEXCEP_InvalidArgSeparator", 2, nullptr},
        {"1,2", "MTPARSINGEXCEP_InvalidArgSeparator", 1, nullptr},
        {"2x", "MTPARSINGEXCEP_UndefinedVar", 0, "2x"},
        {"(2)x", "MTPARSINGEXCEP_MissingOp", 3, "x"},
        {"2 (3)", "MTPARSINGEXCEP_UndefinedFunc", 0, "2"},
        {"2(3)", "MTPARSINGEXCEP_UndefinedFunc", 0, "2"},
        {"1e-5", "MTPARSINGEXCEP_UndefinedVar", 0, "1e"},
        {"x + nope", "MTPARSINGEXCEP_UndefinedVar", 4, "nope"},
        {"sin(x) y", "MTPARSINGEXCEP_MissingOp", 7, "y"},
        {"*3", "MTPARSINGEXCEP_InvalidOpSyntax", 0, "*"},
        {"2* /3", "MTPARSINGEXCEP_InvalidOpSyntax", 3, "/"},
        {"()", "MTPARSINGEXCEP_InvalidSyntax", 0, nullptr},
        {"2*()", "MTPARSINGEXCEP_InvalidSyntax", 2, nullptr},
        {"2)", "MTPARSINGEXCEP_MissingOpenBracket", 1, nullptr},
        {"(2", "MTPARSINGEXCEP_MissingCloseBracket", 0, nullptr},
        {"1+ (2*(3)", "MTPARSINGEXCEP_MissingCloseBracket", 3, nullptr},
        {"nofunc(1)", "MTPARSINGEXCEP_UndefinedFunc", 0, "nofunc"},
        {"  sin(1,2)", "MTPARSINGEXCEP_OverloadedFuncNotFound", 2, "sin"},
        {"min()", "MTPARSINGEXCEP_OverloadedFuncNotFound", 0, "min"},
        {"f(1)", "MTPARSINGEXCEP_OverloadedFuncNotFound", 0, "f"},
    };
    Fixture fx;
    for (const Case& c : cases) {
        const CaughtError e = catchError([&] { fx.p.compile(c.text); });
        // Stops the test when nothing was thrown, since the fields compared below describe a
        // caught error.
        ASSERT_TRUE(e.thrown) << c.text;
        EXPECT_EQ(e.code, c.code) << c.text;
        EXPECT_EQ(e.pos, std::to_string(c.pos)) << c.text;
        if (c.itemName) {
            EXPECT_EQ(e.itemName, c.itemName) << c.text;
        }
    }
    // The call is written with two arguments and sin takes one; the error carries the number given
    // as a text and names the function in its description.
    const CaughtError over = catchError([&] { fx.p.compile("sin(1,2)"); });
    EXPECT_EQ(over.param1, "2");
    EXPECT_EQ(over.description, "Invalid number of arguments for function 'sin'");
}

TEST(MTParserCompiler, CommaDecimalPointWithSemicolonSeparator)
{
    MTParser p;
    // The comma now belongs to numbers and the semicolon separates arguments, so "max(1,5;2)"
    // compares 1.5 with 2. "1,2,3" becomes a single token that is no number, and is looked up as a
    // variable.
    p.setSyntax(MTSyntaxChars{',', ';'});
    EXPECT_EQ(p.evaluate("max(1,5;2)"), 2);
    EXPECT_EQ(p.evaluate("min(1,5;2)"), 1.5);
    EXPECT_EQ(p.evaluate("2,5*2"), 5);
    EXPECT_EQ(catchError([&] { p.compile("1,2,3"); }).code, "MTPARSINGEXCEP_UndefinedVar");
}

TEST(MTParserCompiler, ProgramShapeAfterFolding)
{
    Fixture fx;
    MTParserCompiler& c = fx.p.compiler();

    // x*(2+3): loader, variable read, multiplication with 5 already in its slot.
    fx.p.compile("x*(2+3)");
    const MTProgram& prog = c.getProgram();
    // 2+3 is computed at compile time and leaves no node of its own; three nodes remain.
    ASSERT_EQ(prog.size(), 3u);
    EXPECT_TRUE(prog[0]->loader);
    EXPECT_EQ(prog[0]->item, fx.p.getVariableByName("x"));
    EXPECT_FALSE(prog[1]->loader);
    EXPECT_EQ(prog[2]->item->getName(), "*");
    EXPECT_EQ(prog[2]->args[1], 5);
    // A node delivers its result through a pointer: the variable read writes straight into the
    // first argument slot of the multiplication, whose second slot already holds 5. The last node
    // has no consumer and writes into its own value, from which the 15 comes.
    EXPECT_EQ(prog[1]->result, &prog[2]->args[0]);
    EXPECT_EQ(prog[2]->result, &prog[2]->value);
    EXPECT_EQ(fx.p.evaluate(), 15);

    // x-y+x: one loader per variable, y's before x's.
    fx.p.compile("x-y+x");
    ASSERT_GE(c.getProgram().size(), 2u);
    EXPECT_TRUE(c.getProgram()[0]->loader);
    // Loaders stand before the nodes that compute. x occurs twice in the text but is loaded once,
    // and 3-4+3 gives 2.
    EXPECT_TRUE(c.getProgram()[1]->loader);
    EXPECT_EQ(c.getProgram()[0]->item->getName(), "y");
    EXPECT_EQ(c.getProgram()[1]->item->getName(), "x");
    EXPECT_FALSE(c.getProgram()[2]->loader);
    EXPECT_EQ(fx.p.evaluate(), 2);

    // A wholly constant expression is one value node and runs nothing.
    fx.p.compile("2+3*4");
    ASSERT_EQ(c.getProgram().size(), 1u);
    // The value 14 is already there after compiling, so evaluation has no node to run.
    EXPECT_TRUE(c.getProgram()[0]->valueKnown);
    EXPECT_EQ(c.getProgram()[0]->value, 14);
    EXPECT_EQ(fx.p.runNodeCount(), 0u);

    // A non-foldable function runs at every evaluation, and so does what is above it.
    fx.p.compile("rand()*0+sin(0)+1");
    // Multiplying by 0 does not make the expression constant: rand() may not be folded, and
    // neither may anything that takes its result.
    EXPECT_FALSE(fx.p.isConstantExpression());
    // ((rand()*0)+sin(0))+1: rand, "*" and both "+" run; sin(0) was folded.
    EXPECT_EQ(fx.p.runNodeCount(), 4u);

    // After a reset the parser can still be evaluated: it holds a single node that yields NaN and
    // uses no variable.
    fx.p.reset();
    ASSERT_EQ(c.getProgram().size(), 1u);
    EXPECT_TRUE(std::isnan(fx.p.evaluate()));
    EXPECT_EQ(c.usedVariableCount(), 0u);
}

TEST(MTParserCompiler, PushFunctionCallAndSubExpressions)
{
    // A parsing state that reads "twice[expr]"-like text: it compiles the
    // bracket's text as a sub-expression and then calls a function on it.
    struct SubState : MTParseState {
        MTParserCompiler* c = nullptr;
        // Where the state was entered; onEnd reports a missing bracket at this place, since the
        // end of the text would not show where the call began.
        unsigned int start = 0;
        void onEnter(MTParserCompiler* comp, MTParserRegistrar*) override
        {
            c = comp;
            start = comp->getPosition();
        }
        void onEnd() override { c->raiseAt("MTPARSINGEXCEP_MissingCloseBracket", static_cast<int>(start)); }
        bool onChar(char&) override { return false; }
        // Operators, brackets and separators are collected as plain characters here, so that
        // "x*2-1" reaches the closing bracket as one text and not as separate operations.
        void onOperator(const std::string&) override { c->appendTokenChar(); }
        void onOpenBracket() override { c->appendTokenChar(); }
        void onArgSeparator() override { c->appendTokenChar(); }
        void onCloseBracket() override
        {
            // The order matters. The text is fetched before the token is ended, and the
            // sub-expression is compiled before the call is pushed, because the call takes its
            // argument from the operands already there. Returning to the default state last lets
            // the "+1" behind the bracket be read as usual.
            const std::string text = c->getTokenText();
            c->endToken();
            c->compileSubExpression(text);
            c->pushFunctionCall("abs", 1);
            c->enterDefaultState();
        }
    };
    // A function whose argument is read by its own parsing state. Its evaluate returns the
    // argument unchanged, so the test can tell whether "abs", pushed by the state, runs in its
    // place.
    struct AbsOf : MTFunctionItem {
        SubState state;
        std::string getName() const override { return "absof"; }
        std::string getUsageText() const override { return "absof(expr)"; }
        std::string getDescription() const override { return ""; }
        bool isFoldable() const override { return true; }
        double evaluate(int, const double* a) override { return a[0]; }
        int getArgCount() const override { return 1; }
        MTParseState* getParseState() override { return &state; }
        // A clone starts with a fresh state, so no two items share the compiler pointer and start
        // position of a parse in progress.
        MTFunctionItem* clone() const override { return new AbsOf; }
    };
    MTParser p;
    double x = -4;
    p.defineVariable("x", &x);
    p.defineFunction(new AbsOf);
    p.compile("absof(x*2-1)+1");
    // x*2-1 is -9 for x = -4, and abs makes that 9, plus 1. Had AbsOf itself been evaluated, the
    // result would be -8.
    EXPECT_EQ(p.evaluate(), 10);
    // Changing the variable needs no new compilation: for x = 1 the same program gives |1|+1 = 2.
    x = 1;
    EXPECT_EQ(p.evaluate(), 2);
    // The state hands over an empty text here, and compiling that as a sub-expression is a syntax
    // error.
    EXPECT_EQ(catchError([&] { p.compile("absof()"); }).code, "MTPARSINGEXCEP_InvalidSyntax");
    EXPECT_EQ(catchError([&] { p.compile("absof(1"); }).code, "MTPARSINGEXCEP_MissingCloseBracket");
}

TEST(MTParserCompiler, VariableProviderAnswersUnknownNames)
{
    struct Provider : MTVariableProvider {
        MTVariableRef ref;
        double value = 7;
        // The reference points at a member of the same object, so a Provider must not be copied or
        // moved while it is in use.
        Provider() { ref.setValuePointer(&value); }
        // Null means that the name is unknown here too; the compiler then raises its undefined
        // variable error, as "other" shows below.
        MTVariableItem* getVariableRef(const std::string& name) override { return name == "pv" ? &ref : nullptr; }
    };
    Provider provider;
    MTParser p;
    p.compiler().setVariableProvider(&provider);
    p.compile("pv*2+pv");
    // Both occurrences of pv count as one variable, and 7*2+7 is 21.
    EXPECT_EQ(p.usedVariableCount(), 1u);
    EXPECT_EQ(p.evaluate(), 21);
    // The program reads the value through the reference at each evaluation, so the new 1 gives
    // 1*2+1 = 3 without compiling again.
    provider.value = 1;
    EXPECT_EQ(p.evaluate(), 3);
    EXPECT_EQ(catchError([&] { p.compile("other"); }).code, "MTPARSINGEXCEP_UndefinedVar");
    p.compiler().setVariableProvider(nullptr);
}

TEST(MTParserCompiler, JuxtaposedOperandsFailAtCompileTime)
{
    // Each expression once compiled to a program with a node whose result had no link, and
    // its run wrote through a null pointer.
    struct Counted : MTFunctionItem {
        // Points to the test's counter. Clones pass the same pointer on, so calls through any copy
        // are counted together.
        int* calls;
        explicit Counted(int* c) : calls(c) {}
        std::string getName() const override { return "cnt"; }
        std::string getUsageText() const override { return "cnt()"; }
        std::string getDescription() const override { return ""; }
        // Must not be foldable: a folded call would run during compilation, and the counter could
        // not show that the failed cases ran nothing.
        bool isFoldable() const override { return false; }
        double evaluate(int, const double*) override { return ++*calls; }
        int getArgCount() const override { return 0; }
        MTFunctionItem* clone() const override { return new Counted(calls); }
    };
    struct Case {
        const char* text;
        const char* code;
        int pos;
        const char* itemName;
    };
    // The error names the second operand and its place, counted from 0 with blanks included:
    // "(a)(b)" gives 3 and "(a) (b)" gives 4. "2(3)" is different, because a token directly before
    // a bracket is taken as a function name.
    const Case cases[] = {
        {"(a)(b)", "MTPARSINGEXCEP_MissingOp", 3, "("},
        {"(1)(2)", "MTPARSINGEXCEP_MissingOp", 3, "("},
        {"(a) (b)", "MTPARSINGEXCEP_MissingOp", 4, "("},
        {"(a)b", "MTPARSINGEXCEP_MissingOp", 3, "b"},
        {"2(3)", "MTPARSINGEXCEP_UndefinedFunc", 0, "2"},
        {"a+(b)(a)", "MTPARSINGEXCEP_MissingOp", 5, "("},
        {"sin(a)(b)", "MTPARSINGEXCEP_MissingOp", 6, "("},
        {"min(1,(a)(b))", "MTPARSINGEXCEP_MissingOp", 9, "("},
        {"(cnt())(cnt())", "MTPARSINGEXCEP_MissingOp", 7, "("},
        {"cnt()(1)", "MTPARSINGEXCEP_MissingOp", 5, "("},
    };
    Fixture fx;
    int calls = 0;
    fx.p.defineFunction(new Counted(&calls));
    for (const Case& c : cases) {
        const CaughtError e = catchError([&] { fx.p.compile(c.text); });
        ASSERT_TRUE(e.thrown) << c.text;
        EXPECT_EQ(e.code, c.code) << c.text;
        EXPECT_EQ(e.pos, std::to_string(c.pos)) << c.text;
        EXPECT_EQ(e.itemName, c.itemName) << c.text;
        // After a failed compilation the parser must evaluate to NaN, and not run a partial
        // program or the one compiled before.
        EXPECT_TRUE(std::isnan(fx.p.evaluate())) << c.text;
    }
    // Several of the texts call cnt(), yet neither their compilation nor the evaluation after the
    // failure may have run it.
    EXPECT_EQ(calls, 0);
    // What may stand beside a bracket still compiles.
    EXPECT_EQ(fx.p.evaluate("(a)*(b)+f((a),(b))-(-(a))"), 6);
    // The counter is still 0 here, so the two calls return 1 and 2, which add up to 3.
    EXPECT_EQ(fx.p.evaluate("cnt()+(cnt())"), 3);
}

TEST(MTParserCompiler, ProgramWithoutOperandsForEveryNodeFailsAtCompileTime)
{
    // A parsing state that builds calls itself: "two[..]" leaves two operands for a call of
    // one argument, "none[..]" calls a two-argument function on one operand.
    struct BuildState : MTParseState {
        MTParserCompiler* c = nullptr;
        // How many operands the state leaves before it pushes its call: 2 for "two", 1 for "none".
        int operands = 1;
        void onEnter(MTParserCompiler* comp, MTParserRegistrar*) override { c = comp; }
        void onEnd() override {}
        bool onChar(char&) override { return false; }
        void onOperator(const std::string&) override { c->appendTokenChar(); }
        void onOpenBracket() override {}
        void onArgSeparator() override { c->appendTokenChar(); }
        void onCloseBracket() override
        {
            const std::string text = c->getTokenText();
            c->endToken();
            c->compileSubExpression(text);
            // Compiling the same text again adds a second operand. "abs" then takes one of them,
            // and the other is left without an operator, which is the missing operator reported
            // for "two(x)". For "none(x)" there is a single operand while "min" asks for two,
            // which ends in the internal error.
            if (operands == 2)
                c->compileSubExpression(text);
            c->pushFunctionCall(operands == 2 ? "abs" : "min", operands == 2 ? 1 : 2);
            c->enterDefaultState();
        }
    };
    struct Builder : MTFunctionItem {
        std::string name;
        BuildState state;
        Builder(const char* n, int operands) : name(n) { state.operands = operands; }
        std::string getName() const override { return name; }
        std::string getUsageText() const override { return name + "(expr)"; }
        std::string getDescription() const override { return ""; }
        bool isFoldable() const override { return true; }
        double evaluate(int, const double* a) override { return a[0]; }
        int getArgCount() const override { return 1; }
        MTParseState* getParseState() override { return &state; }
        // The number of operands lives in the state, so it is passed on explicitly; otherwise a
        // clone of "two" would fall back to a different call.
        MTFunctionItem* clone() const override { return new Builder(name.c_str(), state.operands); }
    };
    MTParser p;
    double x = 2;
    p.defineVariable("x", &x);
    p.defineFunction(new Builder("two", 2));
    p.defineFunction(new Builder("none", 1));
    EXPECT_EQ(catchError([&] { p.compile("two(x)"); }).code, "MTPARSINGEXCEP_MissingOp");
    EXPECT_TRUE(std::isnan(p.evaluate()));
    EXPECT_EQ(catchError([&] { p.compile("none(x)"); }).code, "MTPARSINGEXCEP_InternalError");
    EXPECT_TRUE(std::isnan(p.evaluate()));
    // An ordinary expression must compile again with the same parser: no operand or parsing state
    // may remain from the two failures, and 1+2 gives 3.
    EXPECT_EQ(p.evaluate("1+x"), 3);
}
