// Parser errors: parameter records, message forming and chains.
#include <string>

#include <gtest/gtest.h>

#include "expressions/MTParserException.h"

// Error records are built from a code plus name and value pairs, turned into text, and linked into
// chains. A record and a chain each stop at four entries and drop later ones without an error. The
// last record of a chain speaks for the whole: its text, line and unit are the ones the chain
// reports. A collector gathers chains and throws them as one exception, so the order of merging
// decides which message is seen.
TEST(MTParserException, DescriptionsFromTheMessageTable)
{
    struct Case {
        MTErrorParams params;
        const char* text;
    };
    // Texts are compared character for character, so doubled spaces, the tab and the spelling are
    // all part of the expectation. Codes are matched with case: the lower-case form of a known
    // code is reported as unknown.
    const Case cases[] = {
        {MTErrorParams("MTPARSINGEXCEP_UndefinedVar", "itemName", "x"), "Undefined variable: 'x'"},
        {MTErrorParams("MTPARSINGEXCEP_InvalidFuncSyntax", "itemName", "hex", "param1", "1"),
         "Invalid function argument syntax. Function name: 'hex', argument 1"},
        // A placeholder without its parameter stays; "pos" has no placeholder.
        {MTErrorParams("MTDEFEXCEP_FuncNameOpConflict", "itemName", "f-g", "pos", "3"),
         "Function name 'f-g' conflicts with the operator '%conflictItemName'"},
        {MTErrorParams("NO_SUCH_CODE", "itemName", "x"), "Unknown exception: NO_SUCH_CODE"},
        {MTErrorParams("mtparsingexcep_undefinedvar"), "Unknown exception: mtparsingexcep_undefinedvar"},
        {MTErrorParams("MTLOCEXCEP_MTParserInfoObjectNotFound"),
         "The MTParserInfo COM object cannot be instanciated.\tMake sure it is registered."},
        {MTErrorParams("MTDEFEXCEP_PluginVersion", "itemName", "lib:C", "conflictItemName", "14", "param1", "13"),
         "The plug-in version is incompatible with this library.  Plug-in CLSID = lib:C.  Requested version: 14.  "
         "Plug-in version: 13"},
        {MTErrorParams("MTDEFEXCEP_VarNameSyntaxConflict", "itemName", "a(", "conflictItemName", "("),
         "Variable name 'a('  conflicts with the syntax element character: '('"},
        {MTErrorParams("MTPARSINGEXCEP_MissingOpenBracket"), "Missing opening bracket to macth closing bracket"},
        {MTErrorParams("MTEXCEP_OutOfMemory"), "Out of memory"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatErrorMessage(c.params), c.text) << c.params.getCode();
}

TEST(MTParserException, ParameterRecordHoldsFour)
{
    MTErrorParams p("MTPARSINGEXCEP_UndefinedVar");
    p.addParam("itemName", "a");
    p.addParam("pos", "1");
    p.addParam("param1", "2");
    p.addParam("conflictItemName", "b");
    // This is the fifth parameter, one more than the record holds, so it is dropped and the first
    // four stay untouched.
    p.addParam("extra", "lost");
    EXPECT_EQ(p.getParamCount(), 4);
    EXPECT_FALSE(p.hasParam("extra"));
    const MTErrorParams copy = p;
    EXPECT_EQ(copy.getParam("conflictItemName"), "b");
    // Parameters keep the order in which they were added, counted from zero, so index 1 is "pos".
    EXPECT_EQ(copy.getParamName(1), "pos");
}

TEST(MTParserException, ChainsKeepAndMergeRecords)
{
    auto record = [](const char* name) {
        return MTExcepData(10, "MTParser", MTErrorParams("MTPARSINGEXCEP_UndefinedVar", "itemName", name));
    };
    // The constructor stores r1 and the loop offers four more. r2 to r4 fill the chain and r5 is
    // dropped, so the last record, and with it the description, is r4.
    MTChainedExceptions five(record("r1"));
    for (const char* n : {"r2", "r3", "r4", "r5"})
        five.add(record(n));
    ASSERT_EQ(five.size(), 4);
    EXPECT_EQ(five.getRecord(3).params.getParam("itemName"), "r4");
    EXPECT_EQ(five.getDescription(), "Undefined variable: 'r4'");

    MTChainedExceptions ab(record("A"));
    // A different line and unit from those of record A show which record the copy answers for: 20
    // and MTParserCompiler belong to the last one.
    ab.add(MTExcepData(20, "MTParserCompiler", MTErrorParams("MTPARSINGEXCEP_UndefinedVar", "itemName", "B")));
    const MTChainedExceptions copy = ab;
    ASSERT_EQ(copy.size(), 2);
    EXPECT_EQ(copy.getRecord(0).params.getParam("itemName"), "A");
    EXPECT_EQ(copy.getRecord(1).params.getParam("itemName"), "B");
    EXPECT_EQ(copy.getLine(), 20);
    EXPECT_EQ(copy.getUnit(), "MTParserCompiler");

    MTChainedExceptionsCollector<MTExcepData> collected;
    collected.throwIfAny();  // nothing collected: nothing thrown
    // Merging takes the records in reverse: the chain A, B arrives as B, A. A is then last and
    // supplies the text that what() returns.
    collected.merge(ab);
    try {
        collected.throwIfAny();
        FAIL() << "a collected error must be thrown";
    } catch (const MTException& e) {
        // The handler catches the base type, and a cast to a reference throws if the object is not
        // a chain. This shows that the whole chain was thrown and not just its base part.
        const auto& chain = dynamic_cast<const MTChainedExceptions&>(e);
        ASSERT_EQ(chain.size(), 2);
        EXPECT_EQ(chain.getRecord(0).params.getParam("itemName"), "B");
        EXPECT_EQ(chain.getRecord(1).params.getParam("itemName"), "A");
        EXPECT_STREQ(e.what(), "Undefined variable: 'A'");
    }
}
