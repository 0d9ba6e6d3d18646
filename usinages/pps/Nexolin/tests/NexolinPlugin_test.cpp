// The plug-in as built and as the host's run loads it: its exports, its version, repeated runs
// in one process.
#include "NexolinRunTest.h"
#include "PpsPluginChecks.h"

#include "pp_host/PpRun.h"

#include <chrono>
#include <set>
#include <thread>

extern "C" RecPpLog* RecPp_Log()
{
    static RecPpLog log;
    return &log;
}

namespace {

class NexolinPluginTest : public NexolinRunTest {
protected:
    // A milling operation of the mill, a subprogram that is called once, and a second one of
    // the drill: every run state the second run must find fresh.
    void BuildTwoTools()
    {
        const int mill = Mill();
        const int drill = Drill();
        PpsTestOperation* op = MillingOp(mill, 0, 0, -2);
        Tech(op, TECH_SUB_BEGIN, 1);
        Segment(op, CVector(0, 0, -2), CVector(20, 0, -2));
        Segment(op, CVector(20, 0, -2), CVector(0, 0, -2));
        Tech(op, TECH_SUB_END, 1);
        Tech(op, TECH_SUB_CALL, 1);
        Segment(op, CVector(0, 0, -2), CVector(20, 0, -2));
        Segment(op, CVector(20, 0, -2), CVector(0, 0, -2));
        Tech(op, TECH_SUB_END, 1);
        Finish(op, 0, 0, -2);
        PpsTestOperation* second = MillingOp(drill, 10, 10, -3);
        Segment(second, CVector(10, 10, -3), CVector(30, 10, -3));
        Finish(second, 30, 10, -3);
    }
};

TEST_F(NexolinPluginTest, ThePluginExportsTheThirtyFiveEntryPointsAndAnswersItsVersion)
{
    const std::set<std::string> exported = PpsExportedFunctions(MIVO_NEXOLIN_PLUGIN);
    const std::set<std::string> entries(Pp_Entry_Names, Pp_Entry_Names + PP_ENTRY_COUNT);
    EXPECT_EQ(exported.size(), 35u);
    EXPECT_EQ(exported, entries);

    void* lib = dlopen(MIVO_NEXOLIN_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto version = reinterpret_cast<BYTE (*)()>(dlsym(lib, "Pp_Version"));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version(), 1);
    // Names bound to one routine are one function.
    EXPECT_EQ(dlsym(lib, "Pp_Polyline"), dlsym(lib, "Pp_PolylineIJK"));
    EXPECT_EQ(dlsym(lib, "Pp_Pause"), dlsym(lib, "Pp_Rot_Tables"));
    dlclose(lib);
    EXPECT_FALSE(IsLoaded(MIVO_NEXOLIN_PLUGIN));
}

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
    config.numSProg = 7;
    BuildTwoTools();
    // The tool-change mode is no line of the file: dialog 129 sets it at each run, and the
    // first operation writes no retract before its tool.
    options = " -e -m:3";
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
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(std::filesystem::exists(telvoLog));

    const std::vector<std::string> lines = RunLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(Unnumbered(lines).back(), "%");
    EXPECT_EQ(WaitForLog(telvoLog), NcPath() + "\n-m:3\n");
    EXPECT_TRUE(TempFiles().empty());
}

} // namespace
