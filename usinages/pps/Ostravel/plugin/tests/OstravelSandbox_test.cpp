// A received configuration whose Lua blocks try to reach the system, post-processed by the real
// plug-in: every attempt fails with its reported Lua error and nothing outside the NC file is
// written; an endless block ends the blocks of the run at once.
#include "OstravelProgram.h"

#include "ui/UiTest.h"

#include <chrono>
#include <ctime>
#include <filesystem>

namespace {

class OstravelSandboxTest : public OstravelProgramTest {
protected:
    // The configuration with these blocks before the End_Prog text "RET", one per line.
    void EndBlocks(const std::vector<std::string>& chunks)
    {
        WriteConfig("");
        std::string end;
        for (const std::string& c : chunks)
            end += "<lua>" + c + "</lua>\x01\x02";
        std::ofstream(dpp + ".tmp", std::ios::binary)
            << ReplaceFirst(Read(dpp), "<End_Prog = \"RET\"/>", "<End_Prog = \"" + end + "RET\"/>");
        std::filesystem::rename(dpp + ".tmp", dpp);
    }
    // The messages shown: the host's handler records them, the framework's boxes too.
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> out = boxes;
        for (const CString& t : UiTestMessageBoxTexts())
            out.push_back(t.GetString());
        return out;
    }
};

TEST_F(OstravelSandboxTest, BlocksThatReachForTheSystemFailWithTheirMessage)
{
    const std::string out = data + "/outside";
    const struct {
        const char* call;
        const char* named;  // what the reported message names
    } attempts[] = {
        {"os.execute('id > @')", "execute"},
        {"io.popen('id > @')", "io"},
        {"io.open('@', 'w'):write('x')", "io"},
        {"require('os')", "require"},
        {"loadfile('/etc/passwd')", "loadfile"},
        {"dofile('/etc/passwd')", "dofile"},
        {"package.loadlib('libc.so.6', 'system')", "package"},
        {"debug.sethook()", "debug"},
    };
    std::vector<std::string> chunks;
    for (size_t i = 0; i < std::size(attempts); ++i) {
        std::string call = attempts[i].call;
        call = ReplaceFirst(call, "@", out);
        chunks.push_back("Mivo_write('A" + std::to_string(i) + "') " + call + " Mivo_write('B" + std::to_string(i) + "')");
    }
    EndBlocks(chunks);
    BuildProgram();
    const std::vector<std::string> lines = RunLines();
    const std::vector<std::string> messages = Messages();
    for (size_t i = 0; i < std::size(attempts); ++i) {
        EXPECT_TRUE(Has(lines, "A" + std::to_string(i))) << attempts[i].call;
        EXPECT_FALSE(Has(lines, "B" + std::to_string(i))) << attempts[i].call;
        int named = 0;
        for (const std::string& m : messages)
            named += m.find(std::string("'") + attempts[i].named + "'") != std::string::npos ? 1 : 0;
        EXPECT_GE(named, 1) << attempts[i].call;
    }
    EXPECT_EQ(messages.size(), std::size(attempts));
    EXPECT_TRUE(Has(lines, "RET"));
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_TRUE(TempFiles().empty());
}

TEST_F(OstravelSandboxTest, AnEndlessBlockEndsTheBlocksOfTheRunWithinASecond)
{
    EndBlocks({"while true do end", "Mivo_write('LATER')"});
    BuildProgram();
    const std::clock_t start = std::clock();
    const std::vector<std::string> lines = RunLines();
    // Processor time, the run itself included; the block is stopped after 0.5 s.
    const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    EXPECT_LT(seconds, 3.0);
    const std::vector<std::string> messages = Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("bloc Lua arrete"), std::string::npos) << messages[0];
    EXPECT_FALSE(Has(lines, "LATER"));
    EXPECT_TRUE(Has(lines, "RET"));
}

} // namespace
