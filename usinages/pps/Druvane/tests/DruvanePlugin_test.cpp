// The plug-in as built and as the host's run loads it: its exports, its version, repeated runs
// in one process, Cancel in its dialog.
#include "DruvaneRunTest.h"
#include "RecPpLogOwner.h"
#include "PpsPluginChecks.h"

#include "pp_host/PpRun.h"

#include <chrono>
#include <set>
#include <thread>

namespace {

class DruvanePluginTest : public DruvaneRunTest {};

TEST_F(DruvanePluginTest, ThePluginExportsTheThirtyFiveEntryPointsAndAnswersItsVersion)
{
    // Names bound to one routine are one function.
    ExpectEntryPoints(MIVO_DRUVANE_PLUGIN, {{"Pp_Goto", "Pp_Segment"}, {"Pp_Spline", "Pp_PolylineIJK"}, {"Pp_Polyline", "Pp_PolylineIJK"}, {"Pp_Version", "Pp_Change_Origin"}});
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
