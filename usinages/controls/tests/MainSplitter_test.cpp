// The main splitter: dragging its bar and its cursor, unlocked and locked.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include "controls/MainSplitter.h"
#include "ui/DocView.h"
#include "ui/UiTest.h"
#include "ui/Wnd_p.h"

namespace {

class Pane : public CView {
public:
    // Drawing is left empty because the tests measure pane widths and read the cursor, not what a
    // pane paints.
    void OnDraw(CDC*) override {}
};

struct SplitterTest : ::testing::Test {
    void SetUp() override
    {
        UiTestReset();
        parent.Create(nullptr, "main", WS_OVERLAPPEDWINDOW, CRect(0, 0, 600, 400), nullptr, 0);
        ASSERT_TRUE(splitter.CreateStatic(&parent, 1, 2));
        splitter.MoveWindow(0, 0, 600, 400);
        ASSERT_TRUE(splitter.CreateView(0, 0, &left, CSize(130, 50)));
        ASSERT_TRUE(splitter.CreateView(0, 1, &right, CSize(100, 100)));
        parent.ShowWindow(SW_SHOW);
        UiTestProcessEvents();
    }
    void Drag(int fromX, int toX)
    {
        // Plays a whole drag at height 100: a move with no button held, the press, a move with
        // MK_LBUTTON, then the release.
        splitter.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(fromX, 100));
        splitter.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(fromX, 100));
        splitter.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(toX, 100));
        splitter.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(toX, 100));
    }
    Qt::CursorShape Cursor() { return WidgetOf(&splitter)->cursor().shape(); }
    int LeftWidth()
    {
        CRect r;
        left.GetClientRect(&r);
        return r.Width();
    }

    // Members are destroyed in reverse order, so the panes and the splitter go before the parent
    // window.
    CWnd parent;
    CMainSplitter splitter;
    Pane left, right;
};

}  // namespace

TEST_F(SplitterTest, UnlockedDragsAndShowsTheResizeCursor)
{
    EXPECT_EQ(LeftWidth(), 130);
    // x = 132 is just past the 130-pixel left pane, so it is on the bar, while 300 lies inside the
    // right pane.
    splitter.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(132, 100));
    EXPECT_EQ(Cursor(), Qt::SplitHCursor);
    splitter.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(300, 100));
    EXPECT_EQ(Cursor(), Qt::ArrowCursor);
    Drag(132, 250);
    // The left pane ends where the mouse is released: 250, not 130 + (250 - 132) = 248.
    EXPECT_EQ(LeftWidth(), 250);
}

TEST_F(SplitterTest, LockedIgnoresThePressAndKeepsTheDefaultCursor)
{
    splitter.locked = true;
    splitter.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(132, 100));
    EXPECT_EQ(Cursor(), Qt::ArrowCursor);
    Drag(132, 250);
    // The same drag as in the unlocked test leaves the starting width in place.
    EXPECT_EQ(LeftWidth(), 130);
}
