// The flat toolbar: loading with the flat style, palette buttons registered by command, and
// their corner triangle in each button state.
#include "ControlsTestKit.h"

#include "controls/FlatToolBar.h"

#include "ui/Resources.h"

namespace {

constexpr UINT kBar = 29300, kBarBitmap = 29301, kPalette = 29310;

struct FlatToolBarTest : ::testing::Test
{
    void SetUp() override
    {
        UiTestReset();
        CFlatToolBar::PaletteButtons().clear();
        RegisterBitmapResource(nullptr, kBarBitmap, 48, 15, [](CDC& dc, int w, int h) { dc.FillSolidRect(0, 0, w, h, RGB(0, 0, 160)); });
        ToolBarResource res;
        res.bitmapId = kBarBitmap;
        res.commands = {601, 602, 0, 603};
        RegisterToolBarResource(nullptr, kBar, res);
        ASSERT_TRUE(frame.CreateEx(0, nullptr, "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(40, 40, 340, 200), nullptr, 0));
        ASSERT_TRUE(bar.Create(&frame));
        bar.MoveWindow(0, 0, 200, 29);
        UiTestProcessEvents();
    }
    void TearDown() override
    {
        bar.DestroyWindow();
        frame.DestroyWindow();
        CFlatToolBar::PaletteButtons().clear();
    }
    CWnd frame;
    CFlatToolBar bar;
};

} // namespace

TEST_F(FlatToolBarTest, LoadsFlatAndRegistersPalettesByCommand)
{
    EXPECT_FALSE(bar.LoadFlatToolBar(29399));
    EXPECT_FALSE(bar.GetStyle() & TBSTYLE_FLAT);
    ASSERT_TRUE(bar.LoadFlatToolBar(kBar));
    EXPECT_TRUE(bar.GetStyle() & TBSTYLE_FLAT);

    bar.AddPalette(1, kPalette);
    bar.AddPalette(7, kPalette + 1);   // no button there
    bar.AddPalette(-1, kPalette + 2);
    bar.AddPalette(3, kPalette + 3);
    bar.AddPalette(1, kPalette + 4);   // a second entry for 602: the first one wins
    EXPECT_EQ(CFlatToolBar::PaletteButtons(),
              (std::vector<std::pair<UINT, UINT>>{{602, kPalette}, {603, kPalette + 3}, {602, kPalette + 4}}));
    ASSERT_NE(CFlatToolBar::FindPalette(602), nullptr);
    EXPECT_EQ(CFlatToolBar::FindPalette(602)->second, kPalette);
    EXPECT_EQ(CFlatToolBar::FindPalette(601), nullptr);
}

TEST_F(FlatToolBarTest, PaletteButtonsShowTheTriangleByState)
{
    ASSERT_TRUE(bar.LoadFlatToolBar(kBar));
    bar.AddPalette(0, kPalette);
    bar.AddPalette(3, kPalette + 1);
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    struct Case {
        const char* name;
        int index;
        UINT style;
        int inset;        // the triangle's corner this far inside the right and bottom edges
        COLORREF colour;  // CLR_INVALID: no triangle
    };
    const Case cases[] = {
        {"registered", 0, TBBS_BUTTON, 4, RGB(255, 0, 0)},
        {"registered, checked", 0, TBBS_CHECKED, 3, RGB(255, 0, 0)},
        {"registered, pressed", 3, TBBS_PRESSED, 3, RGB(255, 0, 0)},
        {"registered, disabled", 3, TBBS_DISABLED, 4, shadow},
        {"not registered", 1, TBBS_BUTTON, 4, CLR_INVALID},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < bar.GetCount(); ++i)
            if (!(bar.GetButtonStyle(i) & TBBS_SEPARATOR))
                bar.SetButtonStyle(i, TBBS_BUTTON);
        bar.SetButtonStyle(c.index, c.style);
        CRect r;
        bar.GetItemRect(c.index, &r);
        CGrab g(&bar);
        ASSERT_TRUE(g.ok);
        const int x = r.right - c.inset, y = r.bottom - c.inset;
        if (c.colour == CLR_INVALID) {
            EXPECT_EQ(g.Count(RGB(255, 0, 0), r), 0);
            continue;
        }
        // The right-angle corner and its two legs of 4 pixels; nothing beyond the corner.
        EXPECT_EQ(g.At(x, y), c.colour);
        EXPECT_EQ(g.At(x - 3, y), c.colour);
        EXPECT_EQ(g.At(x, y - 3), c.colour);
        EXPECT_NE(g.At(x + 1, y + 1), c.colour);
        EXPECT_NE(g.At(x - 3, y - 3), c.colour);
        EXPECT_EQ(g.Count(c.colour, CRect(r.left, r.top, r.right - 1, r.bottom - 1)), 10);
    }
}

TEST_F(FlatToolBarTest, Screenshot)
{
    ASSERT_TRUE(bar.LoadFlatToolBar(kBar));
    bar.AddPalette(0, kPalette);
    bar.AddPalette(3, kPalette + 1);
    bar.SetButtonStyle(3, TBBS_CHECKED);
    UiTestProcessEvents();
    CRect w;
    bar.GetWindowRect(&w);
    const RECT area{w.left - 4, w.top - 4, w.left + 90, w.bottom + 4};
    EXPECT_TRUE(UiTestSaveScreenImage(area, DocImage("flat_toolbar.png").c_str()));
}
