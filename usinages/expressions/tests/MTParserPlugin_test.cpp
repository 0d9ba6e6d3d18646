// Parser plug-ins: loading by class identifier from the installation's plug-in
// folder, version check, conflicts, references, and discovery through
// library information files.
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "base/dynlib.h"
#include "expressions/MTParser.h"
#include "expressions/MTParserInfo.h"
#include "expressions/MTParserPlugin.h"
#include "MTParserTestUtil.h"

namespace {

// Plug-ins are loaded from a real shared library, named by library file and class with a colon
// between them, and their constants, operators and functions are used in expressions. Live
// counters exported by that library show whether parsers release their references and items, so
// they are read once the parser is gone. Refused plug-ins must report a precise error and leave
// the parser's definitions as they were, while a name conflict keeps what was read before it. The
// later tests write information files to disk and let discovery find plug-ins through them.
const char* const kSample = "mtparser_testplugin.so:Sample";

// The counters of the test plug-in, read through its own library handle.
struct PluginCounters {
    // A handle of its own keeps the library loaded after the parser has let go of it. Without it
    // the counters could vanish before they are read.
    HMODULE module = LoadLibrary(MTPARSER_TEST_PLUGIN);
    ~PluginCounters()
    {
        if (module)
            FreeLibrary(module);
    }
    int objects() const { return call("MTTestPlugin_LiveObjects"); }
    int items() const { return call("MTTestPlugin_LiveItems"); }
    int call(const char* name) const
    {
        auto f = reinterpret_cast<int (*)()>(GetProcAddress(module, name));
        // A missing export gives -1, which no test expects as a count, so it cannot pass for
        // "nothing alive".
        return f ? f() : -1;
    }
};

void writeFile(const std::string& path, const std::string& text)
{
    // Binary mode writes line ends exactly as given, which matters for the \r\n case. The stream
    // closes on return, so the file is complete before anyone reads it.
    std::ofstream out(path, std::ios::binary);
    out << text;
}

}  // namespace

TEST(MTParserPlugin, TestPluginSitsInTheInstallationsPluginFolder)
{
    // The counters open the library by this path while the parser finds it through the plug-in
    // folder. Both must be the same file, or the counters would describe another copy.
    EXPECT_EQ(std::string(MTPARSER_TEST_PLUGIN), MTParserPluginFolder() + "/mtparser_testplugin.so");
}

TEST(MTParserPlugin, LoadsConstantsOperatorsAndFunctions)
{
    // Declared outside the inner block, so it is still there after the parser has been destroyed.
    PluginCounters counters;
    ASSERT_NE(counters.module, nullptr);
    {
        MTParser p;
        p.loadPlugin(kSample);
        // plugK is 42, so doubling it gives 84.
        EXPECT_EQ(p.evaluate("twice(plugK)"), 84);
        // half(3) is 1.5 and 1 # 2 is 12. With the opposite precedence, # would receive 2.5 as its
        // left operand.
        EXPECT_EQ(p.evaluate("half(3)+1 # 2"), 1.5 + 12) << "\"#\" binds tighter than \"+\"";
        EXPECT_EQ(counters.objects(), 1);
        EXPECT_EQ(counters.items(), 3);

        // A copy of the registrar (a macro's private parser) takes one more
        // reference and cloned items; both go with their owners.
        p.addMacroFunction("quad(a)", "twice(twice(a))", "");
        EXPECT_EQ(p.evaluate("quad(1)"), 4);
        {
            MTParser copy(p.compiler(), p.registrar());
            EXPECT_EQ(copy.evaluate("twice(2)"), 4);
        }
        p.removeFunctionsByName("half");
        EXPECT_EQ(catchError([&] { p.compile("half(1)"); }).code, "MTPARSINGEXCEP_UndefinedFunc");
    }
    EXPECT_EQ(counters.objects(), 0) << "every reference released";
    EXPECT_EQ(counters.items(), 0) << "every item deleted";
}

TEST(MTParserPlugin, RefusedPlugins)
{
    PluginCounters counters;
    MTParser p;
    // The counts are taken before the first attempt and compared again at the end, so a partly
    // applied plug-in would show up.
    const unsigned int functions = p.getFunctionCount();
    const unsigned int operators = p.getOperatorCount();
    const unsigned int constants = p.getConstantCount();

    const CaughtError old = catchError([&] { p.loadPlugin("mtparser_testplugin.so:Old"); });
    EXPECT_EQ(old.code, "MTDEFEXCEP_PluginVersion");
    EXPECT_EQ(old.itemName, "mtparser_testplugin.so:Old");
    // param1 carries the version reported by the plug-in, not the one the parser asks for.
    EXPECT_EQ(old.param1, "13");
    EXPECT_EQ(p.getFunctionCount(), functions) << "a refused version defines nothing";

    const CaughtError broken = catchError([&] { p.loadPlugin("mtparser_testplugin.so:Broken"); });
    EXPECT_EQ(broken.code, "MTDEFEXCEP_PluginVersion");
    EXPECT_EQ(broken.param1, "");

    struct Case {
        const char* id;
        const char* code;
        const char* itemName;
    };
    // Malformed identifiers, unknown classes, absent libraries and names with a path all end in
    // the same error code. A null itemName means that the row checks the code only.
    const Case cases[] = {
        {"not a class id", "MTDEFEXCEP_PluginNotFound", "not a class id"},
        {"mtparser_testplugin.so", "MTDEFEXCEP_PluginNotFound", "mtparser_testplugin.so"},
        {"mtparser_testplugin.so:NoSuchClass", "MTDEFEXCEP_PluginNotFound", "mtparser_testplugin.so:NoSuchClass"},
        {"missing.so:Sample", "MTDEFEXCEP_PluginNotFound", "missing.so:Sample"},
        // Only the installation's plug-in folder: no path reaches a library elsewhere.
        {"../tests/mtparser_testplugin.so:Sample", "MTDEFEXCEP_PluginNotFound", nullptr},
        {"/usr/lib/x.so:Sample", "MTDEFEXCEP_PluginNotFound", nullptr},
        {".hidden.so:Sample", "MTDEFEXCEP_PluginNotFound", nullptr},
        {"{B521F2A0-5D67-4164-A04B-32D636DB8F9F}", "MTDEFEXCEP_PluginNotFound", nullptr},
    };
    for (const Case& c : cases) {
        const CaughtError e = catchError([&] { p.loadPlugin(c.id); });
        EXPECT_EQ(e.code, c.code) << c.id;
        // The guard keeps a null pointer out of the string comparison.
        if (c.itemName) {
            EXPECT_EQ(e.itemName, c.itemName);
        }
    }
    EXPECT_EQ(p.getFunctionCount(), functions);
    EXPECT_EQ(p.getOperatorCount(), operators);
    EXPECT_EQ(p.getConstantCount(), constants);
}

TEST(MTParserPlugin, LibraryWithoutTheEntryPoint)
{
    // A copy of the C math library: a real shared library that is no plug-in.
    Dl_info info{};
    // The path of the math library differs between systems, so it is looked up in the running
    // process: dlsym finds one of its functions and dladdr tells which file that function came
    // from.
    void* symbol = dlsym(RTLD_DEFAULT, "cbrt");
    ASSERT_NE(symbol, nullptr);
    ASSERT_NE(dladdr(symbol, &info), 0);
    const std::string target = MTParserPluginFolder() + "/notaplugin-test.so";
    {
        std::ifstream in(info.dli_fname, std::ios::binary);
        // The copy goes into the plug-in folder because libraries are taken from there only. The
        // inner block closes both streams, so the data is fully written before the load.
        std::ofstream out(target, std::ios::binary);
        out << in.rdbuf();
    }
    MTParser p;
    const CaughtError e = catchError([&] { p.loadPlugin("notaplugin-test.so:Any"); });
    // The file is needed only during the load and is removed before the checks, so it does not
    // linger in the shared plug-in folder.
    std::remove(target.c_str());
    // This code differs from the one for a missing library: the file was found and opened, but it
    // lacks the plug-in entry point.
    EXPECT_EQ(e.code, "MTDEFEXCEP_PluginTypeLibNotFound");
    EXPECT_EQ(e.itemName, "_MTParserPlugin.tlb");
}

TEST(MTParserPlugin, ConflictKeepsWhatWasDefinedBefore)
{
    PluginCounters counters;
    {
        MTParser p;
        const CaughtError e = catchError([&] { p.loadPlugin("mtparser_testplugin.so:Clash"); });
        EXPECT_EQ(e.code, "MTDEFEXCEP_PluginDefConflict");
        EXPECT_EQ(e.itemName, "mtparser_testplugin.so:Clash");
        // The chain holds the cause first, the function that already exists, and then the error
        // that names the plug-in.
        EXPECT_EQ(e.records, 2);
        EXPECT_EQ(e.firstCode, "MTDEFEXCEP_FuncAlreadyDefined");
        EXPECT_EQ(p.evaluate("clashK @ 1"), 5) << "constant and operator read before stay";
        EXPECT_EQ(p.evaluate("triple(2)"), 6) << "the function read before stays";
        EXPECT_EQ(p.evaluate("sin(0)"), 0) << "the parser's own sin is kept";
        EXPECT_EQ(counters.objects(), 1) << "a failed plug-in stays referenced";
    }
    EXPECT_EQ(counters.objects(), 0);
    EXPECT_EQ(counters.items(), 0);
}

TEST(MTParserPlugin, InfoFilesAreReadStrictly)
{
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/mtparser-info-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    struct Case {
        const char* text;
        bool loads;
        const char* classId;
    };
    // Both line endings, comments and blank lines are accepted, and a type other than plugin loads
    // without a class identifier. A missing type, a missing section header, a line without an
    // equals sign, an unknown key or an empty file makes the load fail.
    const Case cases[] = {
        {"[MTParserInfo]\r\ntitle=T\r\ntype=plugin\r\nclassid=a.so:B\r\n", true, "a.so:B"},
        {"; comment\n\n[MTParserInfo]\ntype=other\n", true, ""},
        {"[MTParserInfo]\ntitle=no type\n", false, ""},
        {"type=plugin\n", false, ""},
        {"[MTParserInfo]\ntype=plugin\nnonsense\n", false, ""},
        {"[MTParserInfo]\ntype=plugin\nunknown=1\n", false, ""},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        writeFile(dir + "/f.mtinfo", c.text);
        MTParserInfo info;
        EXPECT_EQ(info.load(dir + "/f.mtinfo"), c.loads) << c.text;
        MTLibraryInfo lib;
        // After a failed load the object must also refuse to hand out library data.
        EXPECT_EQ(info.getLibraryInfo(lib), c.loads);
        if (c.loads) {
            EXPECT_EQ(lib.classId, c.classId);
        }
    }
    // The long line is only a comment and the rest is well formed, so the size alone has to make
    // the load fail.
    writeFile(dir + "/big.mtinfo", "[MTParserInfo]\ntype=plugin\n" + std::string(70000, ';') + "\n");
    MTParserInfo big;
    EXPECT_FALSE(big.load(dir + "/big.mtinfo"));
    MTParserInfo none;
    // An absent file is reported through the return value, not by an exception.
    EXPECT_FALSE(none.load(dir + "/missing.mtinfo"));
    (void)std::system(("rm -rf '" + dir + "'").c_str());
}

TEST(MTParserPlugin, DiscoveryLoadsThePluginsItsFilesName)
{
    // A folder of its own inside the installation's plug-in folder.
    const std::string sub = "discovery-" + std::to_string(getpid());
    const std::string root = MTParserPluginFolder() + "/" + sub;
    ASSERT_EQ(mkdir(root.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((root + "/deeper").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((root + "/.hidden").c_str(), 0755), 0);
    // The good file lies one level down, so it is found only if subfolders are searched.
    writeFile(root + "/deeper/sample.mtinfo", "[MTParserInfo]\ntype=plugin\nclassid=mtparser_testplugin.so:Sample\n");
    // This file, the dot file and the one with another type all name the Clash plug-in. Following
    // any of them would raise a conflict error, so a quiet discovery shows that they were skipped.
    writeFile(root + "/.hidden/clash.mtinfo", "[MTParserInfo]\ntype=plugin\nclassid=mtparser_testplugin.so:Clash\n");
    writeFile(root + "/.dot.mtinfo", "[MTParserInfo]\ntype=plugin\nclassid=mtparser_testplugin.so:Clash\n");
    writeFile(root + "/other.mtinfo", "[MTParserInfo]\ntype=macros\nclassid=mtparser_testplugin.so:Clash\n");
    writeFile(root + "/readme.txt", "not an information file");

    {
        MTParser p;
        p.discoverPlugins(sub, "*.mtinfo");
        EXPECT_EQ(p.evaluate("twice(3)"), 6);
        // triple is a function that Clash defines before its conflict. Its absence confirms that
        // Clash was not loaded even in part.
        EXPECT_EQ(catchError([&] { p.compile("triple(1)"); }).code, "MTPARSINGEXCEP_UndefinedFunc");
    }

    // Two unreadable files and a refused plug-in: every error in one chain.
    writeFile(root + "/bad1.mtinfo", "garbage");
    writeFile(root + "/bad2.mtinfo", "[MTParserInfo]\nno equals sign\n");
    writeFile(root + "/old.mtinfo", "[MTParserInfo]\ntype=plugin\nclassid=mtparser_testplugin.so:Old\n");
    {
        MTParser p;
        try {
            // A trailing slash on the folder name is accepted. The exception is caught by hand
            // because each record of the chain is examined.
            p.discoverPlugins(sub + "/", "*.mtinfo");
            FAIL() << "the collected errors must be thrown";
        } catch (const MTChainedExceptions& e) {
            // One failure must not stop the search: two unreadable files and one refused version
            // give three records, with the full path naming each file.
            ASSERT_EQ(e.size(), 3);
            EXPECT_EQ(e.getRecord(0).getCode(), "MTLOCEXCEP_InfoFileOpenFailed");
            EXPECT_EQ(e.getRecord(0).params.getParam("itemName"), root + "/bad1.mtinfo");
            EXPECT_EQ(e.getRecord(1).getCode(), "MTLOCEXCEP_InfoFileOpenFailed");
            EXPECT_EQ(e.getRecord(1).params.getParam("itemName"), root + "/bad2.mtinfo");
            EXPECT_EQ(e.getRecord(2).getCode(), "MTDEFEXCEP_PluginVersion");
        }
        EXPECT_EQ(p.evaluate("twice(4)"), 8) << "the good file was still taken";
    }

    // Only folders inside the installation's plug-in folder.
    MTParser p;
    // The list covers an absolute path, the parent folder, a path that climbs out after entering a
    // subfolder, a drive letter and a network share. Each is refused with an error that repeats
    // the text as given.
    for (const char* outside : {"/tmp", "..", "sub/../..", "C:\\plugins", "\\\\server\\share"}) {
        const CaughtError e = catchError([&] { p.discoverPlugins(outside, "*.mtinfo"); });
        EXPECT_EQ(e.code, "MTLOCEXCEP_InfoFileOpenFailed") << outside;
        EXPECT_EQ(e.itemName, outside);
    }
    // The file pattern may not leave the folder either, and here the error names the pattern
    // instead of the folder.
    EXPECT_EQ(catchError([&] { p.discoverPlugins(sub, "../*.mtinfo"); }).itemName, "../*.mtinfo");
    p.discoverPlugins("no-such-folder", "*.mtinfo");  // nothing there, nothing to report
    (void)std::system(("rm -rf '" + root + "'").c_str());
}
