// The plug-in as built and as the host's run loads it: its exports, its version, repeated runs
// in one process.
#include "NexolinRunTest.h"
#include "RecPpLogOwner.h"
#include "PpsPluginChecks.h"

#include "pp_host/PpRun.h"

#include <chrono>
#include <set>
#include <thread>

namespace {

// Checks the built plug-in as a binary and then through whole host runs: its entry points and
// references first, then runs that load it, write the NC file and let it go again. The run tests
// build a two-tool document, queue the answers to the dialogs, run, and compare the lines, the
// temporary files, the log and the loaded state. Several of them run twice in one process, so a
// setting, counter or file that outlives the first run shows up in the second. Dialog answers have
// to be queued before the run that consumes them.
class NexolinPluginTest : public NexolinRunTest {};

TEST_F(NexolinPluginTest, ThePluginExportsTheThirtyFiveEntryPointsAndAnswersItsVersion)
{
    // Names bound to one routine are one function.
    ExpectEntryPoints(MIVO_NEXOLIN_PLUGIN, {{"Pp_Polyline", "Pp_PolylineIJK"}});
}

// A plain TEST, because it compares two built binaries and needs no document, configuration or
// data folder.
TEST(NexolinProgram, EveryReferenceOfThePluginResolvesInTheProgram)
{
    EXPECT_EQ(PpsUnresolvedIn(MIVO_NEXOLIN_PLUGIN, MIVO_PROGRAM), std::vector<std::string>());
}

TEST_F(NexolinPluginTest, TheRunLoadsThePluginOfAMachineWhosePostProcessorIsNexolin)
{
    BuildTwoTools();
    const std::vector<std::string> lines = RunLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "%N0(part1.usi)");
    EXPECT_EQ(Body(lines).at(0).rfind("%N0", 0), 0u);
    EXPECT_FALSE(IsLoaded(MIVO_NEXOLIN_PLUGIN));
    EXPECT_TRUE(Messages().empty()) << Messages().front();
    EXPECT_TRUE(TempFiles().empty());
    EXPECT_EQ(WaitForLog(telvoLog), NcPath() + "\n-m:3\n");
}

TEST_F(NexolinPluginTest, TwoRunsInOneProcessWriteIdenticalFilesTheSecondFromTheLoadTimeState)
{
    config.spManagementType = 0;
    // With a start at 7, a counter carried over from the first run would number the second run's
    // subprogram O8 instead of O7.
    config.numSProg = 7;
    BuildTwoTools();
    // The tool-change mode is no line of the file: dialog 129 sets it at each run, and the
    // first operation writes no retract before its tool.
    options = " -e -m:3";
    // An ASSERT in this lambda leaves only the lambda, so the test body goes on and has to check
    // the outcome itself.
    auto manual = [](CDialog& d) {
        ASSERT_TRUE(UiTestChooseComboItem(d.GetDlgItem(CNexolinConfig::IDC_TOOL_CHANGE), 0));
        ASSERT_TRUE(UiTestClickButton(&d, IDOK));
    };
    UiTestPushDialogStep(manual);
    const std::vector<std::string> first = RunLines();
    UiTestPushDialogStep(manual);
    const std::vector<std::string> second = RunLines();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(second, first);
    const std::vector<std::string> body = Unnumbered(Body(second));
    // Body gives back all the lines when none starts with "%N0", so the prefix is checked here
    // rather than taken for granted.
    EXPECT_EQ(Body(second).at(0).rfind("%N0", 0), 0u);
    // The O numbers start again at Num SProg.
    EXPECT_TRUE(Has(second, "O7"));
    EXPECT_FALSE(Has(second, "O8"));
    // The first operation's tool comes without the retract before it; the second's with it.
    const int t1 = IndexOf(body, "T1 M06 (FRAISE D6)");
    const int t2 = IndexOf(body, "T2 M06 (FORET D5)");
    ASSERT_GE(t1, 0);
    ASSERT_GT(t2, t1);
    EXPECT_EQ(IndexOf(body, "G7 Z140 M5 PA0"), t2 - 1);
    // The range ends at t1, which the ASSERT above has shown to be no negative index.
    EXPECT_EQ(IndexOf(std::vector<std::string>(body.begin(), body.begin() + t1), "G7 Z140 M5 PA0"), -1);
    EXPECT_TRUE(TempFiles().empty());
    EXPECT_FALSE(IsLoaded(MIVO_NEXOLIN_PLUGIN));
}

TEST_F(NexolinPluginTest, AValueChangedInTheDialogOfOneRunIsBackToItsDefaultInTheNext)
{
    BuildTwoTools();
    options = " -e -m:3";
    UiTestPushDialogStep([](CDialog& d) {
        auto* combo = dynamic_cast<CComboBox*>(d.GetDlgItem(CNexolinConfig::IDC_TOOL_CHANGE));
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->GetCurSel(), 1);  // automatic
        ASSERT_TRUE(UiTestChooseComboItem(combo, 0));
        ASSERT_TRUE(UiTestClickButton(&d, IDOK));
    });
    const std::vector<std::string> first = Unnumbered(RunLines());
    EXPECT_TRUE(Has(first, "T1 M06 (FRAISE D6)"));
    // Stays -1 if the dialog never opens, so the later comparison with 1 also fails when the step
    // was not run.
    int seen = -1;
    UiTestPushDialogStep([&](CDialog& d) {
        auto* combo = dynamic_cast<CComboBox*>(d.GetDlgItem(CNexolinConfig::IDC_TOOL_CHANGE));
        ASSERT_NE(combo, nullptr);
        seen = combo->GetCurSel();
        ASSERT_TRUE(UiTestClickButton(&d, IDOK));
    });
    const std::vector<std::string> second = Unnumbered(RunLines());
    EXPECT_EQ(seen, 1);
    EXPECT_TRUE(Has(second, "G45 T1 (FRAISE D6)"));
    EXPECT_FALSE(Has(second, "T1 M06 (FRAISE D6)"));
}

TEST_F(NexolinPluginTest, ARunEndedByCancelInTheSaveDialogIsFollowedByACompleteRun)
{
    BuildTwoTools();
    WriteConfig();
    UiTestPushFileDialogAnswer(NcPath().c_str(), FALSE);
    Run();
    EXPECT_FALSE(std::filesystem::exists(NcPath()));
    EXPECT_TRUE(TempFiles().empty());
    EXPECT_FALSE(IsLoaded(MIVO_NEXOLIN_PLUGIN));
    // A missing log cannot be waited for, so a fixed pause gives a late write time to appear
    // before its absence is checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(std::filesystem::exists(telvoLog));

    const std::vector<std::string> lines = RunLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(Unnumbered(lines).back(), "%");
    EXPECT_EQ(WaitForLog(telvoLog), NcPath() + "\n-m:3\n");
    EXPECT_TRUE(TempFiles().empty());
}

} // namespace
