// The parser object: compile once, run many times; variables, removal,
// locale syntax, copies.
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <langinfo.h>
#include <locale.h>
#include <memory>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "base/process.h"
#include "expressions/MTParser.h"
#include "MTParserTestUtil.h"

TEST(MTParser, EvaluatesAndFoldsConstantPrograms)
{
    MTParser p;
    EXPECT_TRUE(std::isnan(p.evaluate())) << "before any compile";
    EXPECT_TRUE(p.lastResultIsNaN());

    EXPECT_EQ(p.evaluate("2+3*4"), 14);

    p.compile("1+2");
    EXPECT_TRUE(p.isConstantExpression());
    // The whole expression is folded at compile time, so no node is left to run and evaluate()
    // returns the stored 3.
    EXPECT_EQ(p.runNodeCount(), 0u);
    EXPECT_EQ(p.evaluate(), 3);
    EXPECT_TRUE(p.lastResultIsFinite());
    EXPECT_EQ(p.getExpressionText(), "1+2");

    p.compile("1/0");
    // Division by zero is no error but gives infinity, which is neither finite nor NaN; the two
    // flags therefore have to be asked separately.
    EXPECT_TRUE(std::isinf(p.evaluate()));
    EXPECT_FALSE(p.lastResultIsFinite());
    EXPECT_FALSE(p.lastResultIsNaN());

    // Blank text compiles without an error and leaves a parser that answers NaN.
    for (const char* blank : {"", "   "}) {
        p.compile(blank);
        EXPECT_TRUE(std::isnan(p.evaluate())) << "'" << blank << "'";
    }

    // The NaN constant has the quiet bits 7FFFFFFFFFFFFFFF.
    const double nan = MTParser::nanValue();
    // NaN is unequal even to itself, so only the bit pattern can be compared. memcpy reads it
    // without breaking the aliasing rules.
    std::uint64_t bits;
    std::memcpy(&bits, &nan, sizeof bits);
    EXPECT_EQ(bits, 0x7FFFFFFFFFFFFFFFull);
    EXPECT_EQ(p.evaluate("isNaN(NaN)"), 1);
}

TEST(MTParser, BoundVariablesAreReadAtEveryRun)
{
    MTParser p;
    double x = 0, y = 0;
    // The parser keeps the address, not the value, so x and y must stay alive as long as programs
    // that use them are run.
    p.defineVariable("x", &x);
    p.defineVariable("y", &y);
    p.compile("x*2");
    EXPECT_FALSE(p.isConstantExpression());
    x = 5;
    EXPECT_EQ(p.evaluate(), 10);
    x = 6;
    EXPECT_EQ(p.evaluate(), 12);

    p.compile("x-y+x");
    // x occurs twice in the expression but is listed once; the names come in order of first use.
    ASSERT_EQ(p.usedVariableCount(), 2u);
    EXPECT_EQ(p.usedVariableName(0), "x");
    EXPECT_EQ(p.usedVariableName(1), "y");
    EXPECT_EQ(catchError([&] { p.usedVariableName(2); }).code, "MTDEFEXCEP_ItemNotFound");
    x = 4;
    y = 1;
    EXPECT_EQ(p.evaluate(), 7);

    double results[3];
    p.compile("x*x");
    x = 3;
    // Writes one result per run, so the array needs at least as many elements as the count passed.
    p.evaluateRepeatedly(3, results);
    EXPECT_EQ(results[0], 9);
    EXPECT_EQ(results[2], 9);

    // Removing a variable the program uses drops the program until the next compile.
    p.compile("x+1");
    p.undefineVariable("x");
    EXPECT_TRUE(std::isnan(p.evaluate()));
    EXPECT_EQ(catchError([&] { p.compile("x+1"); }).code, "MTPARSINGEXCEP_UndefinedVar");
}

TEST(MTParser, RedefinedVariableIsReadWithoutRecompiling)
{
    MTParser p;
    double a = 2, b = 30;
    p.defineVariable("v", &a);
    p.compile("v+1");
    EXPECT_EQ(p.evaluate(), 3);
    // The name now reads b, and the program compiled before follows it: 30 + 1 = 31.
    p.redefineVariable("v", &b);
    EXPECT_EQ(p.evaluate(), 31);

    const CaughtError e = catchError([&] { p.redefineVariable("nothere", &b); });
    EXPECT_EQ(e.code, "MTDEFEXCEP_ItemNotFound");
    EXPECT_EQ(e.itemName, "nothere");
    EXPECT_TRUE(std::isnan(p.evaluate())) << "a failed redefinition resets the program";
}

TEST(MTParser, FailedCompileLeavesNoProgramToRun)
{
    MTParser p;
    double x = 1;
    p.defineVariable("x", &x);
    p.compile("x+1");
    EXPECT_EQ(p.evaluate(), 2);
    // The half-built program of a failed compile has no result links; the
    // parser answers NaN instead of running it.
    for (const char* bad : {"x+(2*", "x*(3+)", "min(x,", "x+nothere"}) {
        // Three texts break off or are malformed and the fourth has an unknown name. The good
        // program compiled before the loop must not answer either: a result of 2 here would mean
        // that the old one was still run.
        EXPECT_TRUE(catchError([&] { p.compile(bad); }).thrown) << bad;
        EXPECT_TRUE(std::isnan(p.evaluate())) << bad;
    }
}

TEST(MTParser, AutomaticVariablesAreDefinedOnFirstUse)
{
    MTParser p;
    EXPECT_FALSE(p.getAutoVariableFlag());
    p.setAutoVariables(true);
    EXPECT_TRUE(p.getAutoVariableFlag());
    // Compiling is what defines a and b; without the flag, both names would be undefined variable
    // errors.
    p.compile("a+b*2");
    EXPECT_EQ(p.getVariableCount(), 2u);
    EXPECT_EQ(p.evaluate(), 0) << "a variable of its own starts at 0";
    EXPECT_EQ(p.evaluate("1.2.3"), 0) << "not a number, so a variable";

    // A factory that makes no variable of a name leaves it undefined.
    struct OnlyV : MTVariableFactory {
        MTVariableItem* createVariable(const std::string& name) override
        {
            // A null return is the factory's way to refuse a name. The compiler then reports it as
            // undefined, as for "w" below.
            return name[0] == 'v' ? new MTParserVariable(name) : nullptr;
        }
        // Copying a registrar clones its factory too, so a factory has to be able to reproduce
        // itself.
        MTVariableFactory* clone() const override { return new OnlyV; }
    };
    p.setAutoVariables(true, new OnlyV);
    EXPECT_EQ(p.evaluate("v1+v2"), 0);
    const CaughtError e = catchError([&] { p.compile("v1+w"); });
    EXPECT_EQ(e.code, "MTPARSINGEXCEP_UndefinedVar");
    EXPECT_EQ(e.itemName, "w");
    // The position is a zero-based offset into the text: "v1+w" has w at 3.
    EXPECT_EQ(e.pos, "3");
}

TEST(MTParser, RemovalByNameAndId)
{
    MTParser p;
    const unsigned int ops = p.getOperatorCount();
    // Sizes of the default sets. The counts expected below are derived from them, so adding a
    // default operator or function means changing these numbers too.
    ASSERT_EQ(ops, 17u);
    ASSERT_EQ(p.getFunctionCount(), 32u);
    // Removal by name takes the binary and the unary form together, hence two fewer.
    p.removeOperatorsByName("-");
    EXPECT_EQ(p.getOperatorCount(), ops - 2);
    // Without the operator, "-" no longer separates anything, so "2-1" is read as one name that is
    // not a number.
    EXPECT_EQ(catchError([&] { p.compile("2-1"); }).code, "MTPARSINGEXCEP_UndefinedVar");
    EXPECT_EQ(catchError([&] { p.compile("-1"); }).code, "MTPARSINGEXCEP_UndefinedVar");
    EXPECT_EQ(p.evaluate("2+1"), 3) << "the other operators stay found in their buckets";
    EXPECT_EQ(p.evaluate("2<=1"), 0);

    // An id picks out a single overload, whereas a name removes all of them: "max" below takes
    // three functions, from 31 to 28.
    p.removeFunctionById("min3");
    EXPECT_EQ(p.getFunctionCount(), 31u);
    // min with three arguments now goes to the any-count overload.
    EXPECT_EQ(p.evaluate("min(3,1,2)"), 1);
    // An unknown id is ignored without an error.
    p.removeFunctionById("nothing");
    EXPECT_EQ(p.getFunctionCount(), 31u);
    p.removeFunctionsByName("max");
    EXPECT_EQ(p.getFunctionCount(), 28u);
    EXPECT_EQ(catchError([&] { p.compile("max(1,2)"); }).code, "MTPARSINGEXCEP_UndefinedFunc");
    p.removeOperatorById("unaryAdd");
    // The binary "+" is still defined, so the symbol is recognised and the error is about its use,
    // not about an unknown name.
    EXPECT_EQ(catchError([&] { p.compile("+1"); }).code, "MTPARSINGEXCEP_InvalidOpSyntax");
    EXPECT_EQ(p.evaluate("1+1"), 2);

    p.compile("sin(0)+1");
    // The program does not use this constant and would give 1, so a NaN can only come from the
    // reset.
    p.undefineConstant("NaN");
    EXPECT_TRUE(std::isnan(p.evaluate())) << "every removal resets the program";
}

TEST(MTParser, CopiedEngineIsIndependent)
{
    MTParser a;
    double x = 3;
    a.defineVariable("x", &x);
    a.defineConstant("k", 10);
    MTParser b(a.compiler(), a.registrar());
    EXPECT_EQ(b.evaluate("x*k"), 30) << "cloned variables read the same double";
    a.undefineConstant("k");
    b.defineConstant("j", 1);
    // b still has its own k: 10 + 1 = 11. The removal in a and the new j in b stay on their own
    // side.
    EXPECT_EQ(b.evaluate("k+j"), 11);
    EXPECT_EQ(catchError([&] { a.compile("j"); }).code, "MTPARSINGEXCEP_UndefinedVar");

    // Variables holding their own double stay valid in the copy after the
    // original is gone.
    std::unique_ptr<MTParser> c = std::make_unique<MTParser>();
    c->setAutoVariables(true);
    c->compile("own+1");
    std::unique_ptr<MTParser> d = std::make_unique<MTParser>(c->compiler(), c->registrar());
    c.reset();
    EXPECT_EQ(d->evaluate("own+1"), 1);
}

// A locale whose decimal separator is a comma: an installed one, or one built
// into a temporary folder from the system's locale sources.
class MTParserCommaLocale : public ::testing::Test {
protected:
    // Looks for an installed comma locale first and builds one only if none is found. If that
    // fails too, the test is skipped, since the result would depend on the machine.
    void SetUp() override
    {
        const char* lcAll = std::getenv("LC_ALL");
        m_hadLcAll = lcAll != nullptr;
        if (lcAll)
            m_lcAll = lcAll;
        for (const char* name : {"fr_FR.UTF-8", "fr_FR.utf8", "de_DE.UTF-8", "de_DE.utf8"})
            if (Comma(name)) {
                m_name = name;
                return;
            }
        // Must be a writable array: mkdtemp() replaces the X characters in place.
        char tmpl[] = "/tmp/mtparser-locale-XXXXXX";
        if (!mkdtemp(tmpl))
            GTEST_SKIP() << "no temporary folder";
        m_folder = tmpl;
        // Starts as a failure, so only an exit code of 0 reported by the process counts as
        // success.
        DWORD code = 1;
        const std::string target = m_folder + "/fr_FR.UTF-8";
        if (RunProcess({"localedef", "-i", "fr_FR", "-f", "UTF-8", target.c_str()}, &code) && code == 0) {
            // Stays set while the test body runs, because the parser has to find the same locale
            // there; TearDown() clears it.
            setenv("LOCPATH", m_folder.c_str(), 1);
            if (Comma("fr_FR.UTF-8")) {
                m_name = "fr_FR.UTF-8";
                return;
            }
        }
        GTEST_SKIP() << "no locale with a decimal comma can be had here";
    }
    // Googletest runs this even when SetUp() skipped the test, so a folder made before a failed
    // build is removed as well.
    void TearDown() override
    {
        if (m_hadLcAll)
            setenv("LC_ALL", m_lcAll.c_str(), 1);
        else
            unsetenv("LC_ALL");
        if (!m_folder.empty()) {
            unsetenv("LOCPATH");
            (void)std::system(("rm -rf '" + m_folder + "'").c_str());
        }
    }
    // Loads the locale as a separate object, so the process locale stays unchanged while
    // candidates are tried. A name that cannot be loaded counts as no comma.
    static bool Comma(const char* name)
    {
        locale_t l = newlocale(LC_NUMERIC_MASK, name, static_cast<locale_t>(0));
        if (l == static_cast<locale_t>(0))
            return false;
        // The returned text belongs to the locale object, so the comparison has to be finished
        // before freelocale().
        const bool comma = std::string(nl_langinfo_l(RADIXCHAR, l)) == ",";
        freelocale(l);
        return comma;
    }
    std::string m_name, m_folder, m_lcAll;
    // Kept apart from the text because an LC_ALL that is set but empty differs from one that is
    // not set.
    bool m_hadLcAll = false;
};

TEST_F(MTParserCommaLocale, DecimalPointComesFromTheUsersLocale)
{
    // The program itself runs in the "C" numeric locale; the user's locale is
    // the one the environment names.
    ASSERT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    setenv("LC_ALL", m_name.c_str(), 1);
    MTParser p;
    p.applyLocaleDecimalPoint();
    EXPECT_EQ(p.getSyntax().decimalPoint, ',');
    // The comma is now the decimal point, so the separator has to change with it; "1,5;2" then
    // reads as the two arguments 1.5 and 2.
    EXPECT_EQ(p.getSyntax().argumentSeparator, ';');
    EXPECT_EQ(p.evaluate("min(1,5;2)"), 1.5);
    EXPECT_EQ(p.evaluate("max(1,5;2)"), 2);
    EXPECT_EQ(p.evaluate("1,25*4"), 5);

    setenv("LC_ALL", "C", 1);
    // Applied again on the same parser: both characters must go back together, or '.' would be
    // paired with ';'.
    p.applyLocaleDecimalPoint();
    EXPECT_EQ(p.getSyntax().decimalPoint, '.');
    EXPECT_EQ(p.getSyntax().argumentSeparator, ',');
    EXPECT_EQ(p.evaluate("min(1.5,2)"), 1.5);
}
