// The plug-in as built and as the host's run loads it: its exports, its version, repeated runs
// in one process, Cancel in its dialog.
#include "DruvaneRunTest.h"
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

class DruvanePluginTest : public DruvaneRunTest {
protected:
    // Two operations of two tools, the first with a subprogram called once.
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

TEST_F(DruvanePluginTest, ThePluginExportsTheThirtyFiveEntryPointsAndAnswersItsVersion)
{
    const std::set<std::string> exported = PpsExportedFunctions(MIVO_DRUVANE_PLUGIN);
    const std::set<std::string> entries(Pp_Entry_Names, Pp_Entry_Names + PP_ENTRY_COUNT);
    EXPECT_EQ(exported.size(), 35u);
    EXPECT_EQ(exported, entries);

    void* lib = dlopen(MIVO_DRUVANE_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto version = reinterpret_cast<BYTE (*)()>(dlsym(lib, "Pp_Version"));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version(), 1);
    // Names bound to one routine are one function.
    EXPECT_EQ(dlsym(lib, "Pp_Goto"), dlsym(lib, "Pp_Segment"));
    EXPECT_EQ(dlsym(lib, "Pp_Spline"), dlsym(lib, "Pp_PolylineIJK"));
    EXPECT_EQ(dlsym(lib, "Pp_Polyline"), dlsym(lib, "Pp_PolylineIJK"));
    EXPECT_EQ(dlsym(lib, "Pp_Version"), dlsym(lib, "Pp_Change_Origin"));
    EXPECT_EQ(dlsym(lib, "Pp_Rot_Tables"), dlsym(lib, "Pp_Set_Coolant"));
    dlclose(lib);
    EXPECT_FALSE(IsLoaded(MIVO_DRUVANE_PLUGIN));
}

TEST(DruvaneProgram, EveryReferenceOfThePluginResolvesInTheProgram)
{
    EXPECT_EQ(PpsUnresolvedIn(MIVO_DRUVANE_PLUGIN, MIVO_PROGRAM), std::vector<std::string>());
}

TEST_F(DruvanePluginTest, TheRunLoadsThePluginOfAMachineWhosePostProcessorIsDruvane)
{
    BuildTwoTools();
    const std::vector<std::string> lines = RunLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "$$*\t\tMivo / CLFILE\tVersion 2.0");
    EXPECT_EQ(lines.back(), "FINI ");
    EXPECT_FALSE(IsLoaded(MIVO_DRUVANE_PLUGIN));
    EXPECT_TRUE(Messages().empty()) << Messages().front();
    EXPECT_EQ(WaitForLog(telvoLog), ClPath() + "\n");
}

TEST_F(DruvanePluginTest, TwoRunsInOneProcessWriteIdenticalFilesAndTheSecondDialogOpensEmpty)
{
    BuildTwoTools();
    const std::vector<std::string> first = RunLines("P1", true);
    CString name = "unset";
    int ticked = -1;
    UiTestPushDialogStep([&](CDialog& d) {
        d.GetDlgItemText(CInfosPP_dialog::IDC_PARTNO, name);
        ticked = static_cast<CButton*>(d.GetDlgItem(CInfosPP_dialog::IDC_COMMENTS))->GetCheck();
        ASSERT_TRUE(UiTestTypeText(&d, CInfosPP_dialog::IDC_PARTNO, "P1"));
        ASSERT_TRUE(UiTestClickButton(&d, CInfosPP_dialog::IDC_COMMENTS));
        ASSERT_TRUE(UiTestClickButton(&d, IDOK));
    });
    std::error_code ec;
    std::filesystem::remove(ClPath(), ec);
    RunTo(ClPath());
    const std::vector<std::string> second = CrLfLines(Read(ClPath()));
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(second, first);
    EXPECT_EQ(std::string(name.GetString()), "");
    EXPECT_EQ(ticked, 0);
    EXPECT_FALSE(IsLoaded(MIVO_DRUVANE_PLUGIN));
    // The pocket's subprogram written in full both times, the tool comments both times.
    EXPECT_EQ(CountContaining(second, "$$->CUTTER / "), 2);
    EXPECT_EQ(CountContaining(second, "SUB"), 0);
}

} // namespace
