// Macro functions: prototypes, private parsers, folding and copies.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "expressions/MTParser.h"
#include "expressions/MTParserMacroFunc.h"
#include "MTParserTestUtil.h"

// Macro functions are defined from a prototype text and a body text, then called in expressions
// like built-in functions. A macro must be added before an expression that uses it is compiled,
// and new functions go to the end of the parser's list, which is how the tests find them.
// Variables are bound by address, so the local doubles must outlive every evaluation. The tests
// follow folding, prototype errors, the names a body may use, and copies that compile late.
TEST(MTParserMacroFunc, MacrosFoldWithConstantArguments)
{
    MTParser p;
    double x = 2;
    p.defineVariable("x", &x);
    p.addMacroFunction("area(w,h)", "w*h", "Area of a rectangle");
    p.compile("area(2,3)");
    EXPECT_TRUE(p.isConstantExpression());
    EXPECT_EQ(p.evaluate(), 6);

    p.compile("area(x,3)+1");
    EXPECT_FALSE(p.isConstantExpression());
    EXPECT_EQ(p.evaluate(), 7);
    // The compiled expression reads x through its address, so no new compilation is needed: 10*3+1
    // is 31.
    x = 10;
    EXPECT_EQ(p.evaluate(), 31);

    p.addMacroFunction("f()", "2", "");
    EXPECT_EQ(p.evaluate("f()"), 2);
    // The name f is known but has no form with one argument, so the error concerns the overload
    // and not an undefined function.
    const CaughtError e = catchError([&] { p.compile("f(1)"); });
    EXPECT_EQ(e.code, "MTPARSINGEXCEP_OverloadedFuncNotFound");

    // f() was added after area, so area is second from the end.
    MTFunctionItem* area = p.getFunction(p.getFunctionCount() - 2);
    EXPECT_EQ(area->getName(), "area");
    EXPECT_EQ(area->getDescription(), "Area of a rectangle");
    EXPECT_EQ(area->getArgCount(), 2);
}

TEST(MTParserMacroFunc, MacroOverRandomNumbersIsNotFolded)
{
    MTParser p;
    p.addMacroFunction("noise(a)", "a+rand()", "");
    p.addMacroFunction("dice()", "floor(rand(1,7))", "");
    p.addMacroFunction("twice(a)", "2*a", "");
    // The random number is two levels down here: outer calls noise, which calls rand(). One such
    // call must keep the whole macro unfolded, even though twice on its own would fold.
    p.addMacroFunction("outer(a)", "twice(a)+noise(0)", "");

    // A macro folds only when its body would: rand() runs at every evaluation.
    for (const char* text : {"noise(1)", "dice()", "outer(1)"}) {
        p.compile(text);
        EXPECT_FALSE(p.isConstantExpression()) << text;
        bool changed = false;
        const double first = p.evaluate();
        // dice() yields few distinct values, so two equal results in a row are common. Twenty
        // further tries make an unlucky run of equal values practically impossible.
        for (int i = 0; i < 20 && !changed; ++i)
            changed = p.evaluate() != first;
        EXPECT_TRUE(changed) << text << " gave one constant";
    }
    p.compile("twice(4)");
    EXPECT_TRUE(p.isConstantExpression());
    EXPECT_EQ(p.evaluate(), 8);
}

TEST(MTParserMacroFunc, PrototypeErrors)
{
    struct Case {
        const char* prototype;
        const char* pos;
        int records;
    };
    // The position points at the character that breaks the prototype: in "f(a,,b)" the second
    // comma, at 4, stands where a name should be. Two records mean that the name was refused as a
    // variable first, and the prototype error was chained onto that cause.
    const Case cases[] = {
        {"f(a,,b)", "4", 1},
        {"f(a,", "3", 1},
        {"f", "0", 1},
        {"(a)b", "3", 1},
        {"", "0", 1},
        {"f(a, a)", "5", 2},  // chained to the variable error
        {"f(12)", "2", 2},
        {"f(a-b)", "2", 2},
    };
    MTParser p;
    const unsigned int count = p.getFunctionCount();
    for (const Case& c : cases) {
        // The body "1" is valid, so only the prototype can be the reason for a failure.
        const CaughtError e = catchError([&] { p.addMacroFunction(c.prototype, "1", ""); });
        EXPECT_EQ(e.code, "MTDEFEXCEP_MacroProtoSyntax") << c.prototype;
        EXPECT_EQ(e.itemName, c.prototype);
        EXPECT_EQ(e.pos, c.pos) << c.prototype;
        EXPECT_EQ(e.records, c.records) << c.prototype;
    }
    const CaughtError dup = catchError([&] { p.addMacroFunction("f(a,a)", "a", ""); });
    EXPECT_EQ(dup.firstCode, "MTDEFEXCEP_VarAlreadyDefined");
    EXPECT_EQ(p.getFunctionCount(), count) << "a failed definition defines nothing";
}

TEST(MTParserMacroFunc, BodyScopeAndUsageText)
{
    MTParser p;
    double outside = 1;
    p.defineVariable("outside", &outside);
    p.defineConstant("k", 100);
    p.addMacroFunction("sq(a)", "a*a", "");

    // The parser knows this variable, yet the body may not use it. Constants and other macros are
    // visible in a body, as the next definition shows with k and sq.
    const CaughtError e = catchError([&] { p.addMacroFunction("g(a)", "a+outside", ""); });
    EXPECT_EQ(e.code, "MTPARSINGEXCEP_UndefinedVar");
    EXPECT_EQ(e.itemName, "outside");
    EXPECT_EQ(e.pos, "2") << "positions count in the body";

    p.addMacroFunction("g( x , y )", "sq(x)+y+k", "");
    MTFunctionItem* g = p.getFunction(p.getFunctionCount() - 1);
    // The usage text is rebuilt from the trimmed names, so the spacing of the prototype is lost.
    EXPECT_EQ(g->getUsageText(), "g(x, y)");
    // sq(3) is 9, plus 1, plus the constant 100.
    EXPECT_EQ(p.evaluate("g(3,1)"), 110);
    // Overloads are told apart by argument count, so other parameter names do not make g(a,b) a
    // new function.
    EXPECT_EQ(catchError([&] { p.addMacroFunction("g(a,b)", "a", ""); }).code, "MTDEFEXCEP_FuncAlreadyDefined");

    MTParser q;
    // The syntax is set before the macro is added because the prototype is split with it. The
    // comma becomes the decimal mark and the semicolon separates arguments, so h(2,5;1) is 2.5-1.
    q.setSyntax(MTSyntaxChars{',', ';'});
    q.addMacroFunction("h(a;b)", "a-b", "");
    EXPECT_EQ(q.getFunction(q.getFunctionCount() - 1)->getArgCount(), 2);
    EXPECT_EQ(q.getFunction(q.getFunctionCount() - 1)->getUsageText(), "h(a; b)");
    EXPECT_EQ(q.evaluate("h(2,5;1)"), 1.5);
}

TEST(MTParserMacroFunc, CopiesCompileOnFirstUse)
{
    MTParser p;
    p.addMacroFunction("inc(a)", "a+1", "adds one");
    MTFunctionItem* inc = p.getFunction(p.getFunctionCount() - 1);
    std::unique_ptr<MTFunctionItem> copy(inc->clone());
    // The static cast is valid because the cloned item is known to be a macro. The copy keeps its
    // argument count but not its usage text.
    auto* macroCopy = static_cast<MTParserMacroFunc*>(copy.get());
    EXPECT_FALSE(macroCopy->isCompiled());
    EXPECT_EQ(macroCopy->getUsageText(), "");
    EXPECT_EQ(macroCopy->getArgCount(), 1);

    // A parser made from copies holds uncompiled macro copies that compile
    // when a call is first compiled.
    MTParser q(p.compiler(), p.registrar());
    EXPECT_EQ(q.evaluate("inc(inc(1))"), 3);
    // Another macro calling a macro.
    p.addMacroFunction("inc2(a)", "inc(inc(a))", "");
    double x = 5;
    p.defineVariable("x", &x);
    // A variable argument prevents folding, so each evaluation runs the nested macros again: 5
    // gives 7, then 0 gives 2.
    p.compile("inc2(x)");
    EXPECT_EQ(p.evaluate(), 7);
    x = 0;
    EXPECT_EQ(p.evaluate(), 2);
}
