// Lua blocks: one state per run, globals kept between chunks, the host functions, chunk errors
// reported once, the sandbox and its bounds.
#include "OstravelTestUtil.h"

#include "pp_host/PpInterface.h"

#include "BlockWriter.h"
#include "DollarNames.h"
#include "LuaBlocks.h"
#include "RunVariables.h"
#include "TemplateWriter.h"

#include <chrono>
#include <ctime>

class LuaBlocksTest : public OstravelTest {
protected:
    void SetUp() override
    {
        OstravelTest::SetUp();
        Pp.Init();
        config.m_General.Char_End_Block.Empty();
        ASSERT_TRUE(Ostravel_DeclareVariables(vars, config, 0));
        Ostravel_ApplyRunConfiguration(config);
        writer = std::make_unique<COstravelBlockWriter>(config, vars);
        file = std::tmpfile();
        writer->Nc = file;
        ctx.Config = &config;
        ctx.Vars = &vars;
        ctx.Dollars = &dollars;
        ctx.Writer = writer.get();
        ctx.RunChunk = [](const CString& c) { Ostravel_LuaRun(c); };
        Ostravel_LuaOpen(&ctx);
    }
    void TearDown() override
    {
        Ostravel_LuaClose();
        fclose(file);
        Pp.Init();
        Pp.Set_Word_Spacing(0, " ");
        OstravelTest::TearDown();
    }
    std::string Written()
    {
        std::string s = Ostravel_StreamContents(file);
        rewind(file);
        ftruncate(fileno(file), 0);
        return s;
    }
    CPpConfigDlg config;
    COstravelVariables vars;
    COstravelDollars dollars;
    std::unique_ptr<COstravelBlockWriter> writer;
    FILE* file = nullptr;
    COstravelTemplateContext ctx;
};

TEST_F(LuaBlocksTest, ChunksAndHostFunctions)
{
    Ostravel_WriteTemplate("<lua>\r\n   n = 3\r\n\r\n</lua>", ctx);
    EXPECT_EQ(Written(), "");  // a span writes nothing of itself
    Ostravel_WriteTemplate("<lua>Mivo_write(n)</lua>", ctx);  // a global of an earlier template
    EXPECT_EQ(Written(), "3\r\n");
    Ostravel_LuaRun("Mivo_write(true)");
    EXPECT_EQ(Written(), "0.000000\r\n");
    vars.var_x = 4;
    Ostravel_LuaRun("Mivo_write(\"[#var_x]\")");
    EXPECT_EQ(Written(), "X4.\r\n");
    Pp.Shape_Num = 7;
    Ostravel_LuaRun("Mivo_write(Mivo_getcycleindex())");
    EXPECT_EQ(Written(), "7\r\n");
    // No operation 7 in the document: no tool table.
    Ostravel_LuaRun("if Mivo_gettool() == nil then Mivo_write('NONE') end");
    EXPECT_EQ(Written(), "NONE\r\n");
    dollars.Value("$tool_order_num") = 2.9;
    Ostravel_LuaRun("Mivo_write(Mivo_gettool_order_num())");
    EXPECT_EQ(Written(), "2\r\n");
    Ostravel_LuaRun("Mivo_write(type(_CLASS))");
    EXPECT_EQ(Written(), "table\r\n");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(LuaBlocksTest, ErrorsEndTheirChunkAndAreReportedOnce)
{
    Ostravel_LuaRun("Mivo_write('A')\r\nMivo_write(1, 2)\r\nMivo_write('B')");
    EXPECT_EQ(Written(), "A\r\n");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(std::string(boxes[0].text).find("Mivo_write: too many arguments"), std::string::npos);
    Ostravel_LuaRun("Mivo_write('A')\r\nMivo_write(1, 2)\r\nMivo_write('B')");
    EXPECT_EQ(boxes.size(), 1u);
    Ostravel_LuaRun("this is not lua");
    EXPECT_EQ(boxes.size(), 2u);
    Ostravel_LuaRun("Mivo_gettool(1, 2)");
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_NE(std::string(boxes[2].text).find("Mivo_gettool: too many arguments"), std::string::npos);
    // The next chunk runs normally.
    Ostravel_LuaRun("Mivo_write('C')");
    EXPECT_EQ(Written(), "A\r\nC\r\n");
}

TEST_F(LuaBlocksTest, ANewStateForgetsTheGlobals)
{
    Ostravel_LuaRun("kept = 1");
    Ostravel_LuaOpen(&ctx);
    Ostravel_LuaRun("if kept == nil then Mivo_write('FRESH') end");
    EXPECT_EQ(Written(), "FRESH\r\n");
    bool called = false;
    Ostravel_LuaSetSpindleWriter([&]() { called = true; });
    Ostravel_LuaRun("Mivo_SetSpindleOn()");
    EXPECT_TRUE(called);
    Ostravel_LuaSetSpindleWriter(nullptr);
}

// A received configuration's blocks cannot reach the system: each way out raises a Lua error
// that is reported, stops its chunk, and leaves no file behind.
TEST_F(LuaBlocksTest, TheBlocksCannotReachTheSystem)
{
    const std::string out = data + "/escaped";
    const std::vector<std::string> calls = {
        "os.execute('touch " + out + "')",
        "io.popen('touch " + out + "')",
        "io.open('" + out + "', 'w'):write('x')",
        "require('io')",
        "loadfile('/etc/passwd')",
        "dofile('/etc/passwd')",
        "package.loadlib('libc.so.6', 'system')",
        "debug.sethook()",
        "os.remove('" + out + "')",
        "os.getenv('HOME').x()",
        "rawget(_G, 'i' .. 'o').open('" + out + "', 'w')",
        "getmetatable('').__index.dump(print)",
        "assert(load('\\27Lua\\82\\0'))()",
        "assert(loadstring('\\27Lua\\82\\0'))()",
        "local parts = {'\\27', 'Lua'} local i = 0 assert(load(function() i = i + 1 return parts[i] end))()",
    };
    for (const std::string& call : calls) {
        boxes.clear();
        Ostravel_LuaRun(CString(("Mivo_write('A')\r\n" + call + "\r\nMivo_write('B')").c_str()));
        EXPECT_EQ(Written(), "A\r\n") << call;
        EXPECT_EQ(boxes.size(), 1u) << call;
        EXPECT_FALSE(std::filesystem::exists(out)) << call;
    }
    // What stays: the base functions, string, table, math, text chunks, the clock and date.
    Ostravel_LuaRun("Mivo_write(string.format('%d', math.floor(7.5)) .. table.concat({'a', 'b'}) .. load('return 4')()"
                    " .. tostring(type(os.time()) == 'number' and type(os.clock()) == 'number' and #os.date('%Y') == 4)"
                    " .. select('#', pcall(error, 'x')))");
    EXPECT_EQ(Written(), "7ab4true2\r\n");
}

// An endless block ends within a second with its message; so does one that catches the stop;
// the later blocks of the run are not run. A block that asks for too much memory fails alone.
TEST_F(LuaBlocksTest, EndlessOrHugeBlocksAreStopped)
{
    Ostravel_LuaRun("big = string.rep('x', 1024 * 1024 * 1024)");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(std::string(boxes[0].text).find("memory"), std::string::npos) << boxes[0].text;
    Ostravel_LuaRun("Mivo_write(big == nil and 'small' or 'big')");
    EXPECT_EQ(Written(), "small\r\n");
    for (const char* endless : {"while true do end", "while true do pcall(function() while true do end end) end",
                                "while true do Mivo_write('') end"}) {
        Ostravel_LuaOpen(&ctx);
        boxes.clear();
        const std::clock_t start = std::clock();   // processor time: the block's own
        Ostravel_LuaRun(endless);
        EXPECT_LT(static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC, 1.0) << endless;
        ASSERT_EQ(boxes.size(), 1u) << endless;
        EXPECT_NE(std::string(boxes[0].text).find("bloc Lua arrete"), std::string::npos) << boxes[0].text;
        Ostravel_LuaRun("Mivo_write('after')");
        EXPECT_EQ(Written(), "") << endless;
        EXPECT_EQ(boxes.size(), 1u);
    }
}

// A finalizer runs with the hooks off, so none is accepted: neither a later block nor the
// closing of the state can be held by one. Metatables without __gc stay.
TEST_F(LuaBlocksTest, FinalizersAreRefusedAndMetatablesKept)
{
    for (const char* collect : {"collectgarbage()", ""}) {
        Ostravel_LuaOpen(&ctx);
        boxes.clear();
        Ostravel_LuaRun("setmetatable({}, {__gc = function() while true do end end})");
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(std::string(boxes[0].text).find("__gc"), std::string::npos) << boxes[0].text;
        const std::clock_t start = std::clock();   // processor time
        if (*collect)
            Ostravel_LuaRun(collect);
        Ostravel_LuaClose();
        EXPECT_LT(static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC, 1.0) << collect;
    }
    Ostravel_LuaOpen(&ctx);
    Ostravel_LuaRun("local t = setmetatable({}, {__index = function(_, k) return k .. '!' end}) Mivo_write(t.x)");
    EXPECT_EQ(Written(), "x!\r\n");
}
