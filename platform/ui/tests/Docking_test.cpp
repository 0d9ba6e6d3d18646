// Bars the user drags by their gripper: docked at a side, floated, docked back.
#include "ui/DC.h"
#include "ui/DocView.h"
#include "ui/Resources.h"
#include "ui/SysUi.h"
#include "ui/ToolBar.h"
#include "ui/UiTest.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

COLORREF BarPixel(CBitmap& bm, int x, int y)
{
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap* old = dc.SelectObject(&bm);
    const COLORREF c = dc.GetPixel(x, y);
    dc.SelectObject(old);
    return c;
}

struct DockFixture : ::testing::Test {
    CFrameWnd frame;
    CWnd* view = new CWnd;
    std::unique_ptr<CToolBar> bar = std::make_unique<CToolBar>();
    CWnd child;   // a control on the bar, over its third item (a widened separator)
    void SetUp() override
    {
        UiTestReset();
        RegisterBitmapResource(nullptr, 7401, 48, 15, [](CDC& dc, int w, int h) { dc.FillSolidRect(0, 0, w, h, RGB(0, 0, 255)); });
        ToolBarResource res;
        res.bitmapId = 7401;
        res.commands = {601, 602, 0, 603};
        RegisterToolBarResource(nullptr, 7400, res);
        ASSERT_TRUE(frame.LoadFrame("dock", nullptr, CRect(100, 100, 700, 500)));
        ASSERT_TRUE(view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &frame, AFX_IDW_PANE_FIRST));
        frame.SetClientWindow(view);
        ASSERT_TRUE(bar->CreateEx(&frame, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER));
        ASSERT_TRUE(bar->LoadToolBar(7400));
        bar->SetWindowText("Outils");
        bar->SetButtonInfo(2, 0, TBBS_SEPARATOR, 40);   // room for a control
        CRect item;
        bar->GetItemRect(2, &item);
        ASSERT_TRUE(child.Create(nullptr, "", WS_CHILD | WS_VISIBLE, item, bar.get(), 99));
        bar->EnableDocking(CBRS_ALIGN_ANY);
        frame.EnableDocking(CBRS_ALIGN_ANY);
        frame.DockControlBar(bar.get(), AFX_IDW_DOCKBAR_TOP);
        frame.ShowWindow(SW_SHOW);
        UiTestProcessEvents();
        frame.RecalcLayout();
    }
    void TearDown() override
    {
        bar->DestroyWindow();
        frame.DestroyWindow();
        delete view;
        UiTestReset();
    }
    CPoint ClientOfFrame(int x, int y)
    {
        CPoint p(x, y);
        frame.ClientToScreen(&p);
        return p;
    }
    // The bar taken by its gripper and let go at a client point of the frame.
    void DragBarTo(CPoint frameClient, UINT keys = 0)
    {
        const CRect g = bar->GetGripperRect();
        ASSERT_FALSE(g.IsRectEmpty());
        UiTestMouse(bar.get(), WM_LBUTTONDOWN, g.CenterPoint(), MK_LBUTTON | keys);
        CPoint p = ClientOfFrame(frameClient.x, frameClient.y);
        bar->ScreenToClient(&p);
        UiTestMouse(bar.get(), WM_MOUSEMOVE, p, MK_LBUTTON | keys);
        UiTestMouse(bar.get(), WM_LBUTTONUP, p, keys);
        UiTestProcessEvents();
    }
    CRect BarInFrame()
    {
        CRect r;
        bar->GetWindowRect(&r);
        frame.ScreenToClient(&r);
        return r;
    }
    void ExpectChildOverItem()
    {
        CRect item, c;
        bar->GetItemRect(2, &item);
        child.GetWindowRect(&c);
        bar->ScreenToClient(&c);
        EXPECT_EQ(c.TopLeft(), item.TopLeft());
    }
};

} // namespace

TEST_F(DockFixture, DraggedByItsGripperTheBarDocksLeftFloatsAndDocksBackAtTheTop)
{
    // Docked at the top: the gripper is a strip at the row's left, the buttons after it.
    CRect first;
    bar->GetItemRect(0, &first);
    EXPECT_EQ(first.left, 2 + CControlBar::kGripper);
    EXPECT_EQ(bar->GetGripperRect().Width(), CControlBar::kGripper);
    ExpectChildOverItem();
    CBitmap shot;
    ASSERT_TRUE(UiTestGrabWindow(bar.get(), shot));
    EXPECT_EQ(BarPixel(shot, 3, 10), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(BarPixel(shot, 2, 10), GetSysColor(COLOR_BTNHIGHLIGHT));

    // To the left edge: a column on the left side, its gripper at the top.
    DragBarTo(CPoint(4, 250));
    EXPECT_EQ(frame.GetDockSide(bar.get()), static_cast<UINT>(AFX_IDW_DOCKBAR_LEFT));
    EXPECT_FALSE(bar->IsFloating());
    CRect r = BarInFrame();
    EXPECT_EQ(r.left, 0);
    EXPECT_GT(r.Height(), r.Width());
    EXPECT_EQ(bar->GetGripperRect().Height(), CControlBar::kGripper);
    bar->GetItemRect(0, &first);
    EXPECT_EQ(first.top, 2 + CControlBar::kGripper);
    EXPECT_FALSE(child.IsWindowVisible());   // no room for it in a column
    // The gripper drawn across the column's top.
    CBitmap column;
    ASSERT_TRUE(UiTestGrabWindow(bar.get(), column));
    EXPECT_EQ(BarPixel(column, 10, 2), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(BarPixel(column, 10, 3), GetSysColor(COLOR_BTNSHADOW));
    CRect viewRect;
    view->GetWindowRect(&viewRect);
    frame.ScreenToClient(&viewRect);
    EXPECT_EQ(viewRect.left, r.right);   // the view gives the column its room

    // Over the view: floats in a frame of its own with the bar's title, as a row, no gripper.
    DragBarTo(CPoint(300, 200));
    EXPECT_TRUE(bar->IsFloating());
    EXPECT_EQ(frame.GetDockSide(bar.get()), 0u);
    CWnd* floating = bar->GetParent();
    ASSERT_NE(floating, &frame);
    EXPECT_TRUE(floating->GetStyle() & WS_CAPTION);
    CString title;
    floating->GetWindowText(title);
    EXPECT_EQ(title, CString("Outils"));
    CRect fr;
    floating->GetWindowRect(&fr);
    EXPECT_GT(fr.Width(), fr.Height());
    const CPoint at = ClientOfFrame(300, 200);
    EXPECT_TRUE(fr.PtInRect(at));
    EXPECT_TRUE(bar->GetGripperRect().IsRectEmpty());
    bar->GetItemRect(0, &first);
    EXPECT_EQ(first.left, 2);
    EXPECT_TRUE(child.IsWindowVisible());
    ExpectChildOverItem();

    // Its title strip dragged over the frame's top edge: docked at the top again.
    const CPoint caption(20, 5);
    UiTestMouse(floating, WM_LBUTTONDOWN, caption, MK_LBUTTON);
    CPoint local = ClientOfFrame(200, 2);
    floating->ScreenToClient(&local);
    UiTestMouse(floating, WM_MOUSEMOVE, local, MK_LBUTTON);
    local = ClientOfFrame(200, 2);   // the frame moved with the mouse
    floating->ScreenToClient(&local);
    UiTestMouse(floating, WM_LBUTTONUP, local, 0);
    UiTestProcessEvents();
    EXPECT_FALSE(bar->IsFloating());
    EXPECT_EQ(frame.GetDockSide(bar.get()), static_cast<UINT>(AFX_IDW_DOCKBAR_TOP));
    EXPECT_EQ(bar->GetParent(), &frame);
    r = BarInFrame();
    EXPECT_GT(r.Width(), r.Height());
    ExpectChildOverItem();
}

TEST_F(DockFixture, ControlHeldTheBarFloatsAtAnEdgeAndAPressOffTheGripperIsAButton)
{
    DragBarTo(CPoint(4, 250), MK_CONTROL);
    EXPECT_TRUE(bar->IsFloating());

    frame.DockControlBar(bar.get(), AFX_IDW_DOCKBAR_TOP);
    CRect button;
    bar->GetItemRect(0, &button);
    UiTestMouse(bar.get(), WM_LBUTTONDOWN, button.CenterPoint(), MK_LBUTTON);
    EXPECT_FALSE(bar->IsDragging());
    UiTestMouse(bar.get(), WM_LBUTTONUP, button.CenterPoint(), 0);
    EXPECT_EQ(frame.GetDockSide(bar.get()), static_cast<UINT>(AFX_IDW_DOCKBAR_TOP));
}

TEST_F(DockFixture, TheSideUnderADroppedBar)
{
    struct Case {
        int x, y;
        DWORD allowed;
        UINT side;
    } cases[] = {
        {300, 3, CBRS_ALIGN_ANY, AFX_IDW_DOCKBAR_TOP},      // on the top row
        {300, -8, CBRS_ALIGN_ANY, AFX_IDW_DOCKBAR_TOP},     // a little above the frame's area
        {3, 200, CBRS_ALIGN_ANY, AFX_IDW_DOCKBAR_LEFT},
        {596, 200, CBRS_ALIGN_ANY, AFX_IDW_DOCKBAR_RIGHT},
        {300, 200, CBRS_ALIGN_ANY, 0},                      // over the view
        {3, 200, CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM, 0},    // a side the bar may not dock at
        {3, 5, CBRS_ALIGN_ANY, AFX_IDW_DOCKBAR_LEFT},       // a corner: the nearer edge
        {3, 5, CBRS_ALIGN_TOP, AFX_IDW_DOCKBAR_TOP},
        {300, 1000, CBRS_ALIGN_ANY, 0},                     // far outside
    };
    CRect client;
    frame.GetClientRect(&client);
    for (const Case& c : cases) {
        const CPoint p = ClientOfFrame(c.x == 596 ? client.right - 3 : c.x, c.y);
        EXPECT_EQ(frame.DockSideAt(p, c.allowed), c.side) << c.x << "," << c.y;
    }
}
