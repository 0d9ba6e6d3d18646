// The main status bar's texts: the position pane, the simulated tool with its feed, the
// machining time and the imaginary-tip option of a lathe.
#include "../../document/tests/DocFixture.h"

#include "frame/Graphic.h"
#include "frame/MainFrame.h"
#include "frame/StatusBar_NC.h"
#include "geometry/ActiveDocument.h"
#include "ui/Menu.h"
#include "ui/UiTest.h"

using namespace docfix;

namespace {

// The document template in SetUp takes this function's address and gets its view through it, as it
// gets its frame from CMainFrame::Make.
CView* MakeGraphicView() { return new CGraphic; }

class StatusBarTest : public DocTest {
protected:
    void SetUp() override
    {
        DocTest::SetUp();
        UiTestReset();
        SetDisplayMode(DISPLAY_GDI);
        tmpl = std::make_unique<CSingleDocTemplate>(132, RUNTIME_CLASS(CUsinagesDoc), &CMainFrame::Make, &MakeGraphicView);
        // The frame and the document are fetched from the template only after this call; an ASSERT
        // here leaves SetUp at once, so both pointers stay null on failure.
        ASSERT_NE(tmpl->OpenDocumentFile(nullptr), nullptr);
        frame = dynamic_cast<CMainFrame*>(tmpl->GetFrame());
        d = dynamic_cast<CUsinagesDoc*>(tmpl->GetDocument());
        ASSERT_NE(frame, nullptr);
        UiTestProcessEvents();
    }
    void TearDown() override
    {
        // Reverse of SetUp: the template goes first, while what the base fixture prepared still
        // exists.
        tmpl.reset();
        DocTest::TearDown();
    }
    CStatusBar_NC& Bar() { return frame->GetStatusBarNC(); }
    CString Position() { return Bar().GetPaneText(Bar().CommandToIndex(ID_INDICATOR_XYZ)); }
    // GetPaneInfo fills the id, style and width together; only the width is returned.
    int PositionWidth()
    {
        UINT id, style;
        int width;
        Bar().GetPaneInfo(Bar().CommandToIndex(ID_INDICATOR_XYZ), id, style, width);
        return width;
    }
    std::unique_ptr<CSingleDocTemplate> tmpl;
    CMainFrame* frame = nullptr;
    CUsinagesDoc* d = nullptr;
};

}  // namespace

TEST(StatusTexts, PositionsFeedsAndTimes)
{
    // The last argument picks the format: 0 gives four digits and three decimals, so -12.3456
    // rounds to -0012.346; 1 gives three digits and four decimals. The text keeps its length
    // either way, and zero carries a plus sign.
    EXPECT_STREQ(StatusBar_PositionText(-12.3456, 0, 1, 0), "X:-0012.346 Y:+0000.000 Z:+0001.000");
    EXPECT_STREQ(StatusBar_PositionText(-12.3456, 0, 1, 1), "X:-012.3456 Y:+000.0000 Z:+001.0000");
    const CVector p(1, -2, 3);
    // A feed of 0 or 0.0004 reads MAX. 2.5 and 9.99 keep four decimals, while 10 and above become
    // five digits with the fraction cut: 1500.7 gives 01500, not 01501. The trailing spaces are
    // part of the comparison.
    struct Case {
        double feed;
        int inch;
        const char* text;
    } cases[] = {
        {0, 0, "X:+0001.000 Y:-0002.000 Z:+0003.000 F:MAX          "},
        {0.0004, 0, "X:+0001.000 Y:-0002.000 Z:+0003.000 F:MAX          "},
        {2.5, 0, "X:+0001.000 Y:-0002.000 Z:+0003.000 F:2.5000        "},
        {1500.7, 0, "X:+0001.000 Y:-0002.000 Z:+0003.000 F:01500        "},
        {10, 1, "X:+001.0000 Y:-002.0000 Z:+003.0000 F:00010        "},
        {9.99, 1, "X:+001.0000 Y:-002.0000 Z:+003.0000 F:9.9900        "},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(StatusBar_ToolText(p, c.inch, c.feed), c.text) << c.feed;
    // The argument is in minutes: 125.5 is 2 hours, 5 minutes and half a minute, hence 30 seconds.
    EXPECT_STREQ(StatusBar_TimeText(125.5), "Temps: 02H05' 30''");
    EXPECT_STREQ(StatusBar_TimeText(0), "Temps: 00H00' 00''");
    EXPECT_STREQ(StatusBar_TimeText(61.25), "Temps: 01H01' 15''");
}

TEST_F(StatusBarTest, TheSimulatedToolHoldsThePane)
{
    // Widths are measured by the bar itself, so the expectations hold no pixel counts.
    const int plain = Bar().TextWidth("X:+0000.000 Y:+0000.000 Z:+0000.000");
    EXPECT_EQ(PositionWidth(), plain);
    Bar().ShowPosition(-12.3456, 0, 1, 0);
    EXPECT_STREQ(Position(), "X:-0012.346 Y:+0000.000 Z:+0001.000");
    // A simulation starts: a wider pane; the mouse no longer writes into it.
    Bar().FitSimulationPane();
    EXPECT_EQ(PositionWidth(), Bar().TextWidth("X:+0000.000 Y:+0000.000 Z:+0000.000 F00000"));
    EXPECT_GT(PositionWidth(), plain);
    Bar().ShowToolPosition("Fraise D10", 0, CVector(5, 6, 7), 2.5);
    // The same call as after FitPositionPane below, where it does write; here the tool's text must
    // survive it.
    Bar().ShowPosition(1, 1, 1, 0);
    EXPECT_STREQ(Position(), "X:+0005.000 Y:+0006.000 Z:+0007.000 F:2.5000        ");
    EXPECT_STREQ(Bar().GetTipText(Bar().CommandToIndex(ID_INDICATOR_XYZ)), "Fraise D10");
    // It ends: the three coordinates' width, no tooltip, the mouse again.
    Bar().FitPositionPane();
    EXPECT_EQ(PositionWidth(), plain);
    EXPECT_STREQ(Bar().GetTipText(Bar().CommandToIndex(ID_INDICATOR_XYZ)), "");
    Bar().ShowPosition(1, 1, 1, 0);
    EXPECT_STREQ(Position(), "X:+0001.000 Y:+0001.000 Z:+0001.000");
    // The time pane.
    d->ShowMachiningTime(125.5);
    EXPECT_STREQ(Bar().GetPaneText(Bar().CommandToIndex(ID_INDICATOR_TIME)), "Temps: 02H05' 30''");
}

TEST_F(StatusBarTest, TheImaginaryTipOnALathe)
{
    CMenu menu;
    // A milling machine: never the menu.
    d->m_Meca.type = 1;
    // With the simulation pane on, the machine type alone can refuse the menu.
    Bar().FitSimulationPane();
    EXPECT_EQ(Bar().LoadOptionsMenu(menu), nullptr);
    // A lathe, but no simulation: none either.
    d->m_Meca.type = 2;
    // Now the machine is right and only the missing simulation refuses it.
    Bar().FitPositionPane();
    EXPECT_EQ(Bar().LoadOptionsMenu(menu), nullptr);
    Bar().FitSimulationPane();
    CMenu* popup = Bar().LoadOptionsMenu(menu);
    ASSERT_NE(popup, nullptr);
    CString text;
    popup->GetMenuString(ID_IMAGINARY_TIP, text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "Cotes pointe fictive");
    EXPECT_FALSE(popup->GetMenuState(ID_IMAGINARY_TIP, MF_BYCOMMAND) & MF_CHECKED);

    // With the option off this origin must not show: X stays 20 and Z stays -5 in the next text.
    Bar().SetRelativeOrigin(CVector(0.4, 0, -0.4));
    Bar().ShowToolPosition("Outil", 0, CVector(20, 0, -5), 0);
    EXPECT_STREQ(Position(), "X:+0020.000 Y:+0000.000 Z:-0005.000 F:MAX          ");
    // Chosen in the bar's menu (right button): the stored position again at once, at the tip.
    d->SetCurrentFeed(0.1);
    // Queued before the click, because the click is what opens the menu that consumes the answer.
    UiTestPushMenuAnswer(ID_IMAGINARY_TIP);
    UiTestMouseClick(&Bar(), WM_RBUTTONDOWN, CPoint(5, 5));
    UiTestProcessEvents();
    EXPECT_EQ(Bar().m_ImaginaryTip, 1);
    // The origin is added: 20 + 0.4 = 20.4 and -5 - 0.4 = -5.4. The search stops at "F:", so the
    // feed value is not compared.
    EXPECT_NE(Position().Find("X:+0020.400 Y:+0000.000 Z:-0005.400 F:"), -1) << Position().GetString();
    // Loaded again because the check mark is read from a freshly built menu.
    popup = Bar().LoadOptionsMenu(menu);
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->GetMenuState(ID_IMAGINARY_TIP, MF_BYCOMMAND) & MF_CHECKED);
    // On a milling machine the right button opens nothing: the answer stays unused.
    d->m_Meca.type = 1;
    UiTestPushMenuAnswer(ID_IMAGINARY_TIP);
    UiTestMouseClick(&Bar(), WM_RBUTTONDOWN, CPoint(5, 5));
    UiTestProcessEvents();
    EXPECT_EQ(Bar().m_ImaginaryTip, 1);
    // The second answer was never consumed, so the UI test state is reset before leaving.
    UiTestReset();
}
