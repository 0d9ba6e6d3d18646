// The cutting-conditions page "Cond.Coupe" in a top-level host: the computed work feed by the
// tool, "auto" and percentages, the linked speeds, the stored work feed, a feed that does not
// evaluate, the lock of mode 1 and the zero speed warning.
#include "ToolPagesTestKit.h"

#include <cmath>
#include <memory>

#include "controls/PropertyList.h"
#include "tools/pages/ToolUsiCondCoupeDlg.h"

namespace condpage_test {

using P = CToolUsiCondCoupeDlg;

class CondCoupePageTest : public ::testing::Test {
protected:
    void SetUp() override { UiTestReset(); }
    void TearDown() override
    {
        if (page && page->m_hWnd)
            page->DestroyWindow();
        page.reset();
        if (host.m_hWnd)
            host.DestroyWindow();
        UiTestReset();
    }
    // The page on the record and the tool, in a mode, shown.
    void Open(int mode = 2, int useTool = 1)
    {
        page = std::make_unique<CToolUsiCondCoupeDlg>();
        page->SetRecord(&record);
        page->SetTool(&tool);
        page->mode = mode;
        page->useToolConditions = useTool;
        ASSERT_TRUE(host.Open());
        ASSERT_TRUE(page->Create(P::IDD, &host));
        page->ShowWindow(SW_SHOW);
        page->OnEnterPage();
        UiTestProcessEvents();
    }
    void SetFeed(int row, const char* text) { page->GetFeedList()->Row(row)->value = text; }
    CString Feed(int row) { return page->GetFeedList()->Row(row)->value; }

    CRecordingHost host;
    CCutConditions record;
    CTool tool;
    std::unique_ptr<CToolUsiCondCoupeDlg> page;
};

TEST_F(CondCoupePageTest, MillingCutterFeedsPerMinuteAndPerRevolution)
{
    SetTool(tool, TOOL_FAMILY_MILL, 0, 10);
    tool.teeth_nb.SetValue(4);
    record.toothfeed.SetValue(0.05);
    record.spindle.SetValue(10000);
    record.units = 0;
    Open();
    SetFeed(FEED_WORK, "auto");
    SetFeed(2, "50%");
    ASSERT_TRUE(page->UpdateData(TRUE));
    EXPECT_DOUBLE_EQ(record.feed_calc.GetValue(), 2000);
    EXPECT_EQ(ItemText(page.get(), P::IDC_FEED_CALC), CString("2000"));
    EXPECT_DOUBLE_EQ(record.feed_values[FEED_WORK], 2000);
    EXPECT_DOUBLE_EQ(record.feed_values[2], 1000);
    // Per revolution: teeth times feed per tooth.
    UiTestChooseComboItem(page->GetDlgItem(P::IDC_UNITS), 1);
    ASSERT_TRUE(page->UpdateData(TRUE));
    EXPECT_DOUBLE_EQ(record.feed_calc.GetValue(), 0.2);
}

// A record read from a tool file holds feed_calc="0": the page shows the feed that its speeds
// give as soon as it opens, before anything is saved.
TEST_F(CondCoupePageTest, TheComputedFeedShowsAtOpening)
{
    SetTool(tool, TOOL_FAMILY_MILL, 0, 6);
    tool.teeth_nb.SetValue(3);
    record.toothfeed.SetValue(0.0383333);
    record.spindle.SetValue(6000);
    record.units = 0;
    record.feed_calc.SetValue(0);
    Open();
    EXPECT_NEAR(atof(ItemText(page.get(), P::IDC_FEED_CALC)), 690, 0.01);
    EXPECT_DOUBLE_EQ(record.feed_calc.GetValue(), 0);
}

TEST_F(CondCoupePageTest, TapsByPitchOrFeedPerTooth)
{
    SetTool(tool, TOOL_FAMILY_DRILL, 5, 8);
    tool.end_length.SetValue(1.5);
    record.spindle.SetValue(500);
    record.toothfeed.SetValue(1.25);
    Open();
    ASSERT_TRUE(page->UpdateData(TRUE));
    EXPECT_DOUBLE_EQ(record.feed_calc.GetValue(), 750);
    tool.end_length.SetValue(0);
    ASSERT_TRUE(page->UpdateData(TRUE));
    EXPECT_DOUBLE_EQ(record.feed_calc.GetValue(), 625);
}

TEST_F(CondCoupePageTest, TurningToolByCuttingSpeed)
{
    SetTool(tool, TOOL_FAMILY_TURN, 0, 0);
    record.cut_speed.SetValue(200);
    record.spindle.SetValue(1200);
    record.toothfeed.SetValue(0.2);
    record.speed_calc = 1;
    Open();
    ASSERT_TRUE(page->UpdateData(TRUE));
    EXPECT_DOUBLE_EQ(record.feed_calc.GetValue(), 40);
    // Typing the cutting speed: a turning tool has no spindle speed.
    ASSERT_TRUE(Enabled(page.get(), P::IDC_CUT_SPEED));
    UiTestTypeText(page.get(), P::IDC_CUT_SPEED, "180");
    UiTestProcessEvents();
    EXPECT_DOUBLE_EQ(record.spindle.GetValue(), 0);
    EXPECT_EQ(ItemText(page.get(), P::IDC_SPINDLE), CString("0"));
}

TEST_F(CondCoupePageTest, LinkedSpeedsOfACutter)
{
    SetTool(tool, TOOL_FAMILY_MILL, 0, 10);
    record.spindle.SetValue(3000);
    record.speed_calc = 0;
    Open();
    // The page opens on the spindle speed: the cutting speed follows, to 4 decimals.
    EXPECT_DOUBLE_EQ(record.cut_speed.GetValue(), 94.2478);
    EXPECT_EQ(ItemText(page.get(), P::IDC_CUT_SPEED), CString("94.2478"));
    // The cutting speed typed (its radio chosen) sets the spindle speed, whole.
    UiTestClickButton(page.get(), P::IDC_BY_CUT_SPEED);
    EXPECT_FALSE(Enabled(page.get(), P::IDC_SPINDLE));
    EXPECT_TRUE(Enabled(page.get(), P::IDC_CUT_SPEED));
    UiTestTypeText(page.get(), P::IDC_CUT_SPEED, "100");
    UiTestProcessEvents();
    EXPECT_DOUBLE_EQ(record.spindle.GetValue(), 3183);
    EXPECT_EQ(ItemText(page.get(), P::IDC_SPINDLE), CString("3183"));
    // A spindle speed left: the cutting speed again.
    UiTestClickButton(page.get(), P::IDC_BY_SPINDLE);
    UiTestTypeText(page.get(), P::IDC_SPINDLE, "1000");
    UiTestFocus(page.get(), P::IDC_TOOTH_FEED);
    UiTestProcessEvents();
    EXPECT_DOUBLE_EQ(record.cut_speed.GetValue(), 31.4159);
}

TEST_F(CondCoupePageTest, APercentWorkFeedIsStoredAsItsNumber)
{
    SetTool(tool, TOOL_FAMILY_MILL, 0, 10);
    tool.teeth_nb.SetValue(2);
    record.toothfeed.SetValue(0.1);
    record.spindle.SetValue(5000);
    Open();
    SetFeed(FEED_WORK, "80%");
    ASSERT_TRUE(page->UpdateData(TRUE));
    EXPECT_EQ(record.feeds[FEED_WORK].GetText(), CString("80"));
    EXPECT_DOUBLE_EQ(record.feed_values[FEED_WORK], 80);
    page->UpdateData(FALSE);
    EXPECT_EQ(Feed(FEED_WORK), CString("80"));
}

TEST_F(CondCoupePageTest, AFeedThatDoesNotEvaluateKeepsThePage)
{
    SetTool(tool, TOOL_FAMILY_MILL, 0, 10);
    Open();
    const int beeps = UiTestBeepCount();
    // A text of letters with a blank inside: the calculator stops on it.
    SetFeed(3, "abc def");
    EXPECT_FALSE(page->UpdateData(TRUE));
    EXPECT_GT(UiTestBeepCount(), beeps);
    SetFeed(3, "2*/3");
    EXPECT_FALSE(page->UpdateData(TRUE));
    SetFeed(3, "100%");
    EXPECT_TRUE(page->UpdateData(TRUE));
}

TEST_F(CondCoupePageTest, ModeOneWithItsOwnConditionsLocksEveryControl)
{
    SetTool(tool, TOOL_FAMILY_MILL, 0, 10);
    Open(1, 0);
    page->ApplyLock();
    for (int id : {P::IDC_COOLANT, P::IDC_FEEDS, P::IDC_SPINDLE, P::IDC_CUT_SPEED, P::IDC_BY_SPINDLE,
                   P::IDC_BY_CUT_SPEED, P::IDC_ANTICLOCKWISE, P::IDC_CLOCKWISE, P::IDC_TOOTH_FEED,
                   P::IDC_LBL_DSD, P::IDC_LBL_DLD, P::IDC_DSD, P::IDC_DLD, P::IDC_UNITS, P::IDC_Z_ANGLE})
        EXPECT_FALSE(Enabled(page.get(), id)) << id;
    // The tool's conditions: all open again, the speed mode applied.
    page->CheckDlgButton(P::IDC_USE_TOOL, BST_CHECKED);
    page->OnToolConditionsSwitch();
    EXPECT_TRUE(Enabled(page.get(), P::IDC_FEEDS));
    EXPECT_TRUE(Enabled(page.get(), P::IDC_SPINDLE));
    EXPECT_FALSE(Enabled(page.get(), P::IDC_CUT_SPEED));
}

TEST_F(CondCoupePageTest, AZeroSpeedIsOnlyWarnedAbout)
{
    SetTool(tool, TOOL_FAMILY_MILL, 0, 10);
    record.spindle.SetValue(0);
    Open(1, 1);
    EXPECT_EQ(page->CheckSpeed(), 1);
    ASSERT_EQ(UiTestMessageBoxTexts().size(), 1u);
    EXPECT_EQ(UiTestMessageBoxTexts()[0], CString("Attention Vitesse de rotation outil = 0 !"));
    // Mode 2 checks nothing.
    page->mode = 2;
    EXPECT_EQ(page->CheckSpeed(), 1);
    EXPECT_EQ(UiTestMessageBoxTexts().size(), 1u);
}

} // namespace condpage_test
