// The flat toolbar: loading with the flat style, palette buttons registered by command, and
// their corner triangle in each button state.
#include "ControlsTestKit.h"

#include "controls/FlatToolBar.h"

#include "ui/DocView.h"
#include "ui/Resources.h"
#include "base/strtable.h"

namespace {

// Tests toolbars whose buttons can open a palette of alternative commands. Buttons are tied to
// palettes through a static list of command and palette-id pairs shared by all bars, which the
// fixtures therefore clear before and after each test. The first group checks loading,
// registration and the corner triangle on a plain window; the second docks a bar in a logging
// frame, opens palettes by right click and follows a choice from mouse message to posted command
// to changed button. A last test counts paintings when a bar is moved or resized.
constexpr UINT kBar = 29300, kBarBitmap = 29301, kPalette = 29310;

// A bar on a plain frame window with no palette registered yet; each test loads the toolbar
// resource itself, so that the state before loading can be checked too.
struct FlatToolBarTest : ::testing::Test
{
    void SetUp() override
    {
        UiTestReset();
        CFlatToolBar::PaletteButtons().clear();
        RegisterBitmapResource(nullptr, kBarBitmap, 48, 15, [](CDC& dc, int w, int h) { dc.FillSolidRect(0, 0, w, h, RGB(0, 0, 160)); });
        ToolBarResource res;
        res.bitmapId = kBarBitmap;
        // The 0 makes a separator, which takes an index but no picture: 601, 602 and 603 sit at
        // indexes 0, 1 and 3, and the 48-pixel bitmap holds their three 16-pixel images.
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
    // No resource is registered under this id. The failed load must leave the style untouched,
    // which the next line checks.
    EXPECT_FALSE(bar.LoadFlatToolBar(29399));
    EXPECT_FALSE(bar.GetStyle() & TBSTYLE_FLAT);
    ASSERT_TRUE(bar.LoadFlatToolBar(kBar));
    EXPECT_TRUE(bar.GetStyle() & TBSTYLE_FLAT);

    bar.AddPalette(1, kPalette);
    bar.AddPalette(7, kPalette + 1);   // no button there
    bar.AddPalette(-1, kPalette + 2);
    bar.AddPalette(3, kPalette + 3);
    bar.AddPalette(1, kPalette + 4);   // a second entry for 602: the first one wins
    // The list keeps the order of the calls. Index 1 gives 602 and index 3 gives 603, the
    // separator being counted; indexes 7 and -1 add nothing, and the repeated 602 is appended
    // rather than replacing the first.
    EXPECT_EQ(CFlatToolBar::PaletteButtons(),
              (std::vector<std::pair<UINT, UINT>>{{602, kPalette}, {603, kPalette + 3}, {602, kPalette + 4}}));
    ASSERT_NE(CFlatToolBar::FindPalette(602), nullptr);
    // Two entries exist for 602, and the search stops at the earlier one.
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
    // Checked and pressed buttons have the triangle one pixel nearer the corner, 3 instead of 4,
    // as the button's face shifts down and right in those states.
    const Case cases[] = {
        {"registered", 0, TBBS_BUTTON, 4, RGB(255, 0, 0)},
        {"registered, checked", 0, TBBS_CHECKED, 3, RGB(255, 0, 0)},
        {"registered, pressed", 3, TBBS_PRESSED, 3, RGB(255, 0, 0)},
        {"registered, disabled", 3, TBBS_DISABLED, 4, shadow},
        {"not registered", 1, TBBS_BUTTON, 4, CLR_INVALID},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts every real button back to its plain state so that the style of the previous case
        // does not carry over; separators keep theirs, or they would turn into buttons.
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
            // With no triangle there is no corner to probe, so the whole button is searched for
            // red instead.
            EXPECT_EQ(g.Count(RGB(255, 0, 0), r), 0);
            continue;
        }
        // The right-angle corner and its two legs of 4 pixels; nothing beyond the corner.
        EXPECT_EQ(g.At(x, y), c.colour);
        EXPECT_EQ(g.At(x - 3, y), c.colour);
        EXPECT_EQ(g.At(x, y - 3), c.colour);
        EXPECT_NE(g.At(x + 1, y + 1), c.colour);
        EXPECT_NE(g.At(x - 3, y - 3), c.colour);
        // A filled right triangle with legs of 4 has rows of 4, 3, 2 and 1 pixels, 10 in all. The
        // last column and row of the button are left out of the count, which matters for the
        // disabled case, where the colour looked for is a system shadow colour that button edges
        // may use too.
        EXPECT_EQ(g.Count(c.colour, CRect(r.left, r.top, r.right - 1, r.bottom - 1)), 10);
    }
}

TEST_F(FlatToolBarTest, Screenshot)
{
    ASSERT_TRUE(bar.LoadFlatToolBar(kBar));
    bar.AddPalette(0, kPalette);
    bar.AddPalette(3, kPalette + 1);
    // The checked state is set on a palette button, so the picture shows both triangle positions
    // side by side.
    bar.SetButtonStyle(3, TBBS_CHECKED);
    UiTestProcessEvents();
    CRect w;
    bar.GetWindowRect(&w);
    const RECT area{w.left - 4, w.top - 4, w.left + 90, w.bottom + 4};
    EXPECT_TRUE(UiTestSaveScreenImage(area, DocImage("flat_toolbar.png").c_str()));
}

// ---------------------------------------------------------------------------------------------
// Palettes, on bars docked in a frame.

namespace {

constexpr UINT kPaletteBitmap = 29311, kPalette2 = 29312, kPalette2Bitmap = 29313;
constexpr COLORREF kGreen = RGB(0, 160, 0), kCyan = RGB(0, 160, 160), kYellow = RGB(200, 200, 0);

// A frame that records the command ids and status prompts it is given instead of acting on them.
// Returning TRUE reports each command as handled, so routing ends here and ids without a handler
// cause no trouble.
class CLoggingFrame : public CFrameWnd
{
public:
    std::vector<UINT> commands;
    std::vector<CString> prompts;
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        commands.push_back(LOWORD(wParam));
        return TRUE;
    }
    void SetMessageText(LPCTSTR text) override { prompts.push_back(text ? text : ""); }
};

// A child window of the frame that records its clicks.
class CClickLog : public CWnd
{
public:
    std::vector<CPoint> downs;
    void RegisterHandlers(CHandlerTable& t) override
    {
        // The base handlers go in first, and the click handler is then added to the same table.
        CWnd::RegisterHandlers(t);
        t.OnMouse(WM_LBUTTONDOWN, [this](UINT, CPoint p) { downs.push_back(p); });
    }
};

// A bar docked at the top of a logging frame, with palettes on buttons 0 and 3. Every bitmap image
// has a known plain colour, so a test can tell from one pixel which picture a button shows.
struct PaletteTest : ::testing::Test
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
        // The palette of button 0 holds its command 601 in the middle.
        RegisterBitmapResource(nullptr, kPaletteBitmap, 48, 15, [](CDC& dc, int, int h) {
            // Each 16-pixel image matches the command at the same position in the palette: green
            // for 701, cyan for 601, yellow for 702.
            dc.FillSolidRect(0, 0, 16, h, kGreen);
            dc.FillSolidRect(16, 0, 16, h, kCyan);
            dc.FillSolidRect(32, 0, 16, h, kYellow);
        });
        ToolBarResource pal;
        pal.bitmapId = kPaletteBitmap;
        pal.commands = {701, 601, 702};
        RegisterToolBarResource(nullptr, kPalette, pal);
        RegisterBitmapResource(nullptr, kPalette2Bitmap, 32, 15, [](CDC& dc, int w, int h) { dc.FillSolidRect(0, 0, w, h, kGreen); });
        ToolBarResource other;
        other.bitmapId = kPalette2Bitmap;
        // Holds 603, the command of the button it is attached to, and 801, which no other resource
        // here has and so identifies this palette when it is open.
        other.commands = {603, 801};
        RegisterToolBarResource(nullptr, kPalette2, other);
        // In each string the part before the line break is the status-bar prompt and the part
        // after it the tooltip.
        const StringTableRow rows[] = {{701, "Premier choix\nPremier"}, {702, "Second choix\nSecond"}, {601, "Choix actuel\nActuel"}};
        RegisterStringTable(rows, 3);

        ASSERT_TRUE(frame.Create(nullptr, "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(40, 40, 540, 400), nullptr, 0));
        // The frame needs its dock bars before DockControlBar can place the bar in one of them,
        // and the bar must allow docking as well.
        frame.EnableDocking(CBRS_ALIGN_ANY);
        ASSERT_TRUE(bar.CreateEx(&frame, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY));
        ASSERT_TRUE(bar.LoadFlatToolBar(kBar));
        bar.EnableDocking(CBRS_ALIGN_ANY);
        bar.AddPalette(0, kPalette);
        bar.AddPalette(3, kPalette2);
        frame.DockControlBar(&bar, AFX_IDW_DOCKBAR_TOP);
        UiTestProcessEvents();
    }
    void TearDown() override
    {
        // A test may end early with a palette still open and holding the mouse capture; it is
        // closed before the bar that owns it is destroyed.
        CFlatToolBar::CancelDrag();
        bar.DestroyWindow();
        frame.DestroyWindow();
        CFlatToolBar::PaletteButtons().clear();
    }
    static CPoint Centre(CToolBar& b, int index)
    {
        CRect r;
        b.GetItemRect(index, &r);
        return r.CenterPoint();
    }
    // Converts a button's client rectangle to screen coordinates, as GetWindowRect of a palette
    // gives them, so the two can be compared.
    CRect ScreenItem(CToolBar& b, int index)
    {
        CRect r;
        b.GetItemRect(index, &r);
        b.ClientToScreen(&r);
        return r;
    }
    // Sends a full right click to the button and lets pending events run. The result is the
    // palette now open, or null if the button opens none; the pointer is good only until that
    // palette closes.
    CFlatToolBarPalette* RightClick(int index)
    {
        UiTestMouse(&bar, WM_RBUTTONDOWN, Centre(bar, index));
        UiTestMouse(&bar, WM_RBUTTONUP, Centre(bar, index));
        UiTestProcessEvents();
        return CFlatToolBar::OpenPalette();
    }
    CLoggingFrame frame;
    CFlatToolBar bar;
};

} // namespace

TEST_F(PaletteTest, RightClickOpensTheColumnBelowTheButtonAndAChoiceBecomesTheButton)
{
    CFlatToolBarPalette* p = RightClick(0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->owner, &bar);
    EXPECT_EQ(bar.hotIndex, 0);
    // Below the button, one column, no caption, the present command checked and hot, captured.
    CRect w;
    p->GetWindowRect(&w);
    const CRect button = ScreenItem(bar, 0);
    // The palette's left edge lines up with the button's and its top starts where the button ends.
    EXPECT_EQ(w.TopLeft(), CPoint(button.left, button.bottom));
    EXPECT_TRUE(p->IsFloating());
    // A floating bar sits in a small frame window of its own, so the caption style is looked up on
    // the parent.
    EXPECT_FALSE(p->GetParent()->GetStyle() & WS_CAPTION);
    CRect i0, i1;
    p->GetItemRect(0, &i0);
    p->GetItemRect(1, &i1);
    // Equal left edges with the second entry starting at the bottom of the first mean one entry
    // per row.
    EXPECT_EQ(i1.left, i0.left);
    EXPECT_EQ(i1.top, i0.bottom);
    EXPECT_TRUE(p->GetButtonStyle(1) & TBBS_CHECKED);
    EXPECT_FALSE(p->GetButtonStyle(0) & TBBS_CHECKED);
    // Entry 1 holds 601, the command the button has at this moment, so the palette starts on it.
    EXPECT_EQ(p->hotIndex, 1);
    EXPECT_EQ(CWnd::GetCapture(), p);
    {
        // Nothing is marked on the palette itself, though its 601 is a palette command.
        CGrab g(p);
        ASSERT_TRUE(g.ok);
        // Red would be the triangle. Command 601 is in the shared list, so a drawing rule going by
        // command alone would mark this entry as well.
        EXPECT_EQ(g.Count(RGB(255, 0, 0), CRect(0, 0, g.Width(), 80)), 0);
    }

    // Tracking: the entry under the mouse is the only one checked, its prompt in the status bar.
    UiTestMouse(p, WM_MOUSEMOVE, Centre(*p, 2));
    EXPECT_EQ(p->hotIndex, 2);
    EXPECT_TRUE(p->GetButtonStyle(2) & TBBS_CHECKED);
    EXPECT_FALSE(p->GetButtonStyle(1) & TBBS_CHECKED);
    ASSERT_FALSE(frame.prompts.empty());
    // The prompt is the string for 702 up to the line break; the tooltip part must not appear in
    // it.
    EXPECT_EQ(frame.prompts.back(), "Second choix");

    // Choosing 702: posted to the frame, the palette gone, the button now 702 with its picture.
    frame.commands.clear();
    // From here on p must not be used: once the choice is made the palette goes away, and it is
    // fetched anew further down.
    UiTestMouse(p, WM_LBUTTONDOWN, Centre(*p, 2));
    UiTestMouse(p, WM_LBUTTONUP, Centre(*p, 2));
    EXPECT_TRUE(frame.commands.empty());   // posted, not sent
    UiTestProcessEvents();
    EXPECT_EQ(frame.commands, std::vector<UINT>{702});
    EXPECT_EQ(CFlatToolBar::OpenPalette(), nullptr);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    // The button takes over the chosen command, and its entry in the shared list moves with it:
    // 702 now leads to the palette and 601 no longer does. Without that, the button could not open
    // its palette again.
    EXPECT_EQ(bar.GetItemID(0), 702u);
    ASSERT_NE(CFlatToolBar::FindPalette(702), nullptr);
    EXPECT_EQ(CFlatToolBar::FindPalette(702)->second, kPalette);
    EXPECT_EQ(CFlatToolBar::FindPalette(601), nullptr);
    {
        CGrab g(&bar);
        ASSERT_TRUE(g.ok);
        CRect r;
        bar.GetItemRect(0, &r);
        // Eight pixels in from the corner lies inside the image, and yellow is the third image of
        // the palette, the one of 702.
        EXPECT_EQ(g.At(r.left + 8, r.top + 8), kYellow);
        EXPECT_EQ(g.At(r.right - 4, r.bottom - 4), RGB(255, 0, 0));   // still a palette button
    }
    // A left click runs the new command; a right click opens the same palette with it checked.
    frame.commands.clear();
    UiTestMouse(&bar, WM_LBUTTONDOWN, Centre(bar, 0));
    UiTestMouse(&bar, WM_LBUTTONUP, Centre(bar, 0));
    EXPECT_EQ(frame.commands, std::vector<UINT>{702});
    p = RightClick(0);
    ASSERT_NE(p, nullptr);
    // The palette's own order is unchanged by the earlier choice: 701 is still first, and 702 at
    // index 2 is the one now marked.
    EXPECT_EQ(p->GetItemID(0), 701u);
    EXPECT_EQ(p->hotIndex, 2);
    EXPECT_TRUE(p->GetButtonStyle(2) & TBBS_CHECKED);
}

TEST_F(PaletteTest, ButtonsThatOpenNothing)
{
    struct Case {
        const char* name;
        int index;
        UINT style;
    };
    const Case cases[] = {
        {"not registered", 1, TBBS_BUTTON},
        {"registered but disabled", 0, TBBS_DISABLED},
        {"separator", 2, TBBS_SEPARATOR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The separator is given its own style again, so this line changes nothing for that case;
        // for button 0 it replaces the plain style by the disabled one.
        bar.SetButtonStyle(c.index, c.style);
        EXPECT_EQ(RightClick(c.index), nullptr);
        EXPECT_EQ(CWnd::GetCapture(), nullptr);
        // Restores the button for the cases that follow.
        bar.SetButtonStyle(c.index, c.style == TBBS_SEPARATOR ? TBBS_SEPARATOR : TBBS_BUTTON);
    }
    // A palette resource that does not exist closes at once.
    bar.AddPalette(1, 29399);
    // Button 1 is registered this time, so the click starts an opening that fails on loading; no
    // palette and no captured mouse may remain.
    EXPECT_EQ(RightClick(1), nullptr);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

TEST_F(PaletteTest, ABarDockedAtASideOpensItBesideTheButton)
{
    // At the right of the frame there is room on the left of the button; at the left none.
    struct Case {
        UINT side;
        bool leftOfButton;
    };
    for (const Case c : {Case{AFX_IDW_DOCKBAR_RIGHT, true}, Case{AFX_IDW_DOCKBAR_LEFT, false}}) {
        SCOPED_TRACE(c.side);
        // The same bar is docked again at each side, first right, then left, and events are run so
        // that the new layout is in place before positions are read.
        frame.DockControlBar(&bar, c.side);
        UiTestProcessEvents();
        EXPECT_EQ(frame.GetDockSide(&bar), c.side);
        EXPECT_TRUE(bar.IsColumn());
        CFlatToolBarPalette* p = RightClick(0);
        ASSERT_NE(p, nullptr);
        // The palette's cy serves as a horizontal distance here: on the right side its left edge
        // is expected exactly this far left of the button, with the tops level.
        const int length = p->CalcFixedLayout(FALSE, FALSE).cy;
        const CRect button = ScreenItem(bar, 0);
        CRect w;
        p->GetWindowRect(&w);
        if (c.leftOfButton)
            EXPECT_EQ(w.TopLeft(), CPoint(button.left - length, button.top));
        else
            EXPECT_EQ(w.TopLeft(), CPoint(button.right, button.top));
        // Closes the palette and frees the mouse before the bar is docked elsewhere.
        CFlatToolBar::CancelDrag();
    }
}

TEST_F(PaletteTest, ClosingWithoutAChoice)
{
    CClickLog child;
    ASSERT_TRUE(child.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(200, 200, 300, 300), &frame, 77));
    frame.SetClientWindow(nullptr);
    child.MoveWindow(200, 200, 100, 100);

    // A disabled entry: closes, runs nothing.
    CFlatToolBarPalette* p = RightClick(0);
    ASSERT_NE(p, nullptr);
    // Disabled after opening, while the palette is already tracking the mouse, so the check has to
    // be made when the button is released.
    p->SetButtonStyle(2, TBBS_DISABLED);
    UiTestMouse(p, WM_MOUSEMOVE, Centre(*p, 2));
    frame.commands.clear();
    UiTestMouse(p, WM_LBUTTONUP, Centre(*p, 2));
    UiTestProcessEvents();
    EXPECT_EQ(CFlatToolBar::OpenPalette(), nullptr);
    EXPECT_TRUE(frame.commands.empty());
    // The button keeps its command, as nothing was chosen.
    EXPECT_EQ(bar.GetItemID(0), 601u);

    // A click outside closes it and reaches the window clicked, in its own coordinates.
    p = RightClick(0);
    ASSERT_NE(p, nullptr);
    // The handle is kept because the palette object may be gone after the click, while IsWindow
    // can still be asked about a handle.
    const HWND h = p->m_hWnd;
    // The button-down closes the palette within the call itself, but the clicked window gets its
    // message only when events run, which the next checks tell apart.
    UiTestMouse(&child, WM_LBUTTONDOWN, CPoint(30, 40), MK_LBUTTON);
    EXPECT_EQ(CFlatToolBar::OpenPalette(), nullptr);
    EXPECT_FALSE(IsWindow(h));
    EXPECT_TRUE(child.downs.empty());   // posted
    UiTestProcessEvents();
    ASSERT_EQ(child.downs.size(), 1u);
    // Exactly one click arrives, at the same client point that was given; coordinates left
    // relative to the palette or the screen would differ.
    EXPECT_EQ(child.downs[0], CPoint(30, 40));
    EXPECT_TRUE(frame.commands.empty());

    // A right click outside the palette over another palette button opens that one's palette.
    p = RightClick(0);
    ASSERT_NE(p, nullptr);
    // The release alone is enough to switch from the palette of button 0 to that of button 3.
    UiTestMouse(&bar, WM_RBUTTONUP, Centre(bar, 3));
    UiTestProcessEvents();
    ASSERT_NE(CFlatToolBar::OpenPalette(), nullptr);
    EXPECT_EQ(bar.hotIndex, 3);
    // 801 is the second entry of the other palette, which proves that the first one was replaced
    // and not just kept open.
    EXPECT_EQ(CFlatToolBar::OpenPalette()->GetItemID(1), 801u);

    // CancelDrag: capture released, window gone.
    const HWND h2 = CFlatToolBar::OpenPalette()->m_hWnd;
    CFlatToolBar::CancelDrag();
    EXPECT_EQ(CFlatToolBar::OpenPalette(), nullptr);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    EXPECT_FALSE(IsWindow(h2));
    CFlatToolBar::CancelDrag();   // nothing open: nothing happens
    child.DestroyWindow();
}

TEST_F(PaletteTest, Screenshot)
{
    CFlatToolBarPalette* p = RightClick(0);
    ASSERT_NE(p, nullptr);
    UiTestMouse(p, WM_MOUSEMOVE, Centre(*p, 2));
    UiTestProcessEvents();
    CRect b, w;
    bar.GetWindowRect(&b);
    p->GetWindowRect(&w);
    // The left and top come from the bar and the bottom from the palette, so the picture takes in
    // both windows.
    const RECT area{b.left - 4, b.top - 4, b.left + 110, w.bottom + 6};
    EXPECT_TRUE(UiTestSaveScreenImage(area, DocImage("flat_toolbar_palette.png").c_str()));
}

namespace {

// A flat bar that counts its paintings.
class CCountingFlatBar : public CFlatToolBar
{
public:
    // Goes up by one for each WM_PAINT handled, before the painting itself.
    int paints = 0;
    void RegisterHandlers(CHandlerTable& table) override
    {
        CFlatToolBar::RegisterHandlers(table);
        // Looked up after the base class has registered its handlers, so that there is a paint
        // handler to wrap.
        if (const CHandlerTable::MessageFn* paint = table.FindMessage(WM_PAINT)) {
            // Copied by value, since the registration below puts a new handler for the same
            // message in the table that the pointer refers into. The copy also lives on inside the
            // lambda.
            CHandlerTable::MessageFn inner = *paint;
            table.OnMessage(WM_PAINT, [this, inner](WPARAM w, LPARAM l) {
                ++paints;
                return inner(w, l);
            });
        }
    }
};

} // namespace

// A bar moved has its borders and gripper painted before the move returns, not at the next
// turn of the event loop; a bar only resized waits for it.
TEST(FlatToolBarMove, AMovedBarIsRepaintedAtOnce)
{
    UiTestReset();
    CWnd frame;
    ASSERT_TRUE(frame.CreateEx(0, nullptr, "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(40, 40, 340, 200), nullptr, 0));
    CCountingFlatBar bar;
    ASSERT_TRUE(bar.Create(&frame, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER));
    bar.MoveWindow(0, 0, 200, 29);
    UiTestProcessEvents();
    // The first paintings may be one or several, so the later checks compare with this count
    // rather than with fixed numbers.
    const int settled = bar.paints;
    EXPECT_GT(settled, 0);
    // Only y changes, 0 to 40, with the size kept. No events are run before the check, so the
    // extra painting must happen inside the call.
    bar.MoveWindow(0, 40, 200, 29);
    EXPECT_EQ(bar.paints, settled + 1) << "painted by the move itself";
    // Same position, width from 200 to 180: the count stays put until events are run, then rises.
    bar.MoveWindow(0, 40, 180, 29);
    EXPECT_EQ(bar.paints, settled + 1) << "a size change alone paints later";
    UiTestProcessEvents();
    EXPECT_GT(bar.paints, settled + 1);
    bar.DestroyWindow();
    frame.DestroyWindow();
}
