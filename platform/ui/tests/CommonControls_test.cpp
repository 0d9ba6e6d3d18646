// Reflected notifications, input state, the list view, the header, image lists, frame
// controls and tooltips of the layer.
#include "ui/Controls.h"
#include "ui/Dialog.h"
#include "ui/ImageList.h"
#include "ui/ListCtrl.h"
#include "ui/Resources.h"
#include "ui/SysUi.h"
#include "ui/ToolBar.h"
#include "ui/ToolTip.h"
#include "ui/UiTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <unistd.h>
#include <vector>

namespace {

// A top-level window that records its children's notifications and commands.
class CParent : public CWnd
{
public:
    std::vector<UINT> notifies;
    std::vector<UINT> commands;
    std::vector<UINT> commandIds;
    // Counts WM_KEYDOWN alone, so key releases and characters do not disturb the expected totals.
    int pretranslated = 0;
    std::function<void(NMHDR*)> onNotify;
    void RegisterHandlers(CHandlerTable& t) override
    {
        t.OnMessage(WM_NOTIFY, [this](WPARAM, LPARAM l) {
            auto* h = reinterpret_cast<NMHDR*>(l);
            // The code is recorded before onNotify runs, so a callback already sees the current
            // notification in the list.
            notifies.push_back(h->code);
            if (onNotify)
                onNotify(h);
            return LRESULT(0);
        });
        t.OnMessage(WM_COMMAND, [this](WPARAM w, LPARAM) {
            // The high word carries the notification code and the low word the control id. Both
            // lists grow together, so equal indexes describe the same command.
            commands.push_back(HIWORD(w));
            commandIds.push_back(LOWORD(w));
            return LRESULT(0);
        });
    }
    BOOL PreTranslateMessage(MSG* m) override
    {
        if (m->message == WM_KEYDOWN)
            ++pretranslated;
        // FALSE lets the message go on to its window; this override observes and consumes nothing.
        return FALSE;
    }
    size_t Count(UINT code) const { return static_cast<size_t>(std::count(notifies.begin(), notifies.end(), code)); }
};

class Fixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UiTestReset();
        ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(30, 30, 430, 330), nullptr, 0));
        UiTestProcessEvents();
    }
    // Runs after the test body has returned, so controls declared in a test are already destructed
    // when their parent window goes.
    void TearDown() override { parent.DestroyWindow(); }
    CParent parent;
};

COLORREF PixelOf(CBitmap& bm, int x, int y)
{
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap* old = dc.SelectObject(&bm);
    const COLORREF c = dc.GetPixel(x, y);
    // The bitmap is taken out of the DC before the DC is destructed, which leaves it free for
    // another call.
    dc.SelectObject(old);
    return c;
}

} // namespace

TEST_F(Fixture, ReflectedNotificationsAndCommands)
{
    // A button that takes its own clicks (or lets the parent have them too).
    class CSelfButton : public CButton
    {
    public:
        // The reflected handler returns this value: FALSE passes the click on to the parent as
        // well, TRUE keeps it in the button.
        BOOL eat = FALSE;
        int clicks = 0;
        void RegisterHandlers(CHandlerTable& t) override
        {
            CButton::RegisterHandlers(t);
            t.OnCommandReflect(BN_CLICKED, [this]() {
                ++clicks;
                return eat;
            });
        }
    } button;
    ASSERT_TRUE(button.Create("ok", WS_CHILD | WS_VISIBLE, CRect(10, 10, 80, 40), &parent, 5));
    button.Click();
    EXPECT_EQ(button.clicks, 1);
    EXPECT_EQ(parent.commands.size(), 1u);
    button.eat = TRUE;
    button.Click();
    EXPECT_EQ(button.clicks, 2);
    // Counts are cumulative. The first click reached both objects; the second raised the button's
    // count to 2 and left the parent's at 1.
    EXPECT_EQ(parent.commands.size(), 1u);

    // A list view whose own object takes the custom drawing: its parent sees the other
    // notifications only.
    class CSelfList : public CListCtrl
    {
    public:
        int drawn = 0;
        void RegisterHandlers(CHandlerTable& t) override
        {
            CListCtrl::RegisterHandlers(t);
            t.OnNotifyReflect(NM_CUSTOMDRAW, [this](NMHDR*, LRESULT* r) {
                ++drawn;
                *r = CDRF_DODEFAULT;
            });
        }
    } list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(10, 50, 300, 200), &parent, 6));
    list.InsertColumn(0, "a", LVCFMT_LEFT, 100);
    list.InsertItem(0, "x");
    UiTestProcessEvents();
    CBitmap bm;
    UiTestGrabWindow(&list, bm);
    // The exact number depends on how often the list paints and on how many stages it reports, so
    // the test asks just for more than none.
    EXPECT_GT(list.drawn, 0);
    // Together with the next check this separates the two paths: custom drawing stops at the list,
    // while the insertion, which the list does not handle, reaches the parent once.
    EXPECT_EQ(parent.Count(NM_CUSTOMDRAW), 0u);
    EXPECT_EQ(parent.Count(LVN_INSERTITEM), 1u);
}

TEST_F(Fixture, InputStateAndDeliveries)
{
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 200, 30), &parent, 7));
    // A key the edit ignores goes up to the parent: it is pre-translated once.
    edit.SetFocus();
    UiTestProcessEvents();
    UiTestKey(&edit, VK_F1);
    // The ignored key is handled by the edit and then by its parent. Pre-translating at both
    // stages would give 2 here and 4 after the second key.
    EXPECT_EQ(parent.pretranslated, 1);
    UiTestKey(&edit, VK_F1);
    EXPECT_EQ(parent.pretranslated, 2);

    // GetKeyState answers the keys of the event being handled; every window gets moves.
    class CProbe : public CButton
    {
    public:
        std::vector<bool> ctrl;
        int moves = 0;
        void RegisterHandlers(CHandlerTable& t) override
        {
            CButton::RegisterHandlers(t);
            t.OnMessage(WM_LBUTTONDOWN, [this](WPARAM, LPARAM) {
                // The 0x8000 bit of GetKeyState means the key is down; the low bit is a toggle
                // state and is masked away.
                ctrl.push_back((GetKeyState(VK_CONTROL) & 0x8000) != 0);
                // Default lets the button carry on with its own press handling after the probe has
                // looked.
                return Default();
            });
            t.OnMessage(WM_MOUSEMOVE, [this](WPARAM, LPARAM) {
                ++moves;
                return Default();
            });
        }
    } probe;
    ASSERT_TRUE(probe.Create("p", WS_CHILD | WS_VISIBLE, CRect(10, 50, 80, 80), &parent, 8));
    UiTestMouse(&probe, WM_LBUTTONDOWN, CPoint(5, 5), MK_CONTROL);
    UiTestMouse(&probe, WM_LBUTTONUP, CPoint(5, 5), MK_CONTROL);
    UiTestMouse(&probe, WM_LBUTTONDOWN, CPoint(5, 5));
    UiTestMouse(&probe, WM_LBUTTONUP, CPoint(5, 5));
    // One entry per press: the first came with MK_CONTROL, the second without, so the modifier
    // must not stick from one event to the next.
    EXPECT_EQ(probe.ctrl, (std::vector<bool>{true, false}));
    // Outside any event the simulated Ctrl key must read as up again.
    EXPECT_FALSE(GetKeyState(VK_CONTROL) & 0x8000);
    UiTestMouse(&probe, WM_MOUSEMOVE, CPoint(6, 6));
    // An exact count: the presses and releases above must not have produced moves of their own.
    EXPECT_EQ(probe.moves, 1);
    CPoint screen(6, 6);
    probe.ClientToScreen(&screen);
    // WindowFromPoint works in screen coordinates, hence the conversion; it must find the child
    // and not the parent beneath it.
    EXPECT_EQ(WindowFromPoint(screen), &probe);
}

TEST_F(Fixture, ListViewRowsStatesGroupsAndKeys)
{
    CListCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, CRect(10, 10, 390, 290), &parent, 9));
    list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES);
    EXPECT_EQ(list.InsertColumn(0, "Nom", LVCFMT_LEFT, 120), 0);
    EXPECT_EQ(list.InsertColumn(1, "Valeur", LVCFMT_RIGHT, 80), 1);
    for (int i = 0; i < 5; ++i) {
        char t[8];
        std::snprintf(t, sizeof t, "r%d", 4 - i);
        // Text and item data both run backwards: row 0 is "r4" with data 4 and row 4 is "r0" with
        // data 0. The rows therefore start in the reverse of the order the sort must produce.
        list.InsertItem(LVIF_TEXT | LVIF_PARAM, i, t, 0, 0, 0, 4 - i);
        list.SetItemText(i, 1, "v");
    }
    EXPECT_EQ(list.GetItemCount(), 5);
    EXPECT_FALSE(list.GetCheck(0));
    // Sorting by the item data.
    list.SortItems([](LPARAM a, LPARAM b, LPARAM) { return static_cast<int>(a - b); }, 0);
    EXPECT_STREQ(list.GetItemText(0, 0).GetString(), "r0");
    // Ascending data puts 0 first and 4 last, so the texts must have moved along with their data.
    EXPECT_STREQ(list.GetItemText(4, 0).GetString(), "r4");
    // A click selects and focuses; a click on the state image toggles the check.
    CRect row;
    ASSERT_TRUE(list.GetItemRect(2, &row, LVIR_BOUNDS));
    // Insertions and the sort may have notified the parent; clearing here makes the counts below
    // belong to this click.
    parent.notifies.clear();
    // 60 pixels in is past the check box and still inside the first column, which is 120 wide.
    UiTestMouse(&list, WM_LBUTTONDOWN, CPoint(row.left + 60, row.CenterPoint().y));
    UiTestMouse(&list, WM_LBUTTONUP, CPoint(row.left + 60, row.CenterPoint().y));
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 2);
    EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), 2);
    // Selection and focus may be announced together or apart, so one or more is accepted, whereas
    // NM_CLICK must come exactly once.
    EXPECT_GE(parent.Count(LVN_ITEMCHANGED), 1u);
    EXPECT_EQ(parent.Count(NM_CLICK), 1u);
    UINT flags = 0;
    // 8 pixels in falls on the state image, the place where the next click toggles the check.
    EXPECT_EQ(list.HitTest(CPoint(row.left + 8, row.CenterPoint().y), &flags), 2);
    EXPECT_EQ(flags, LVHT_ONITEMSTATEICON);
    UiTestMouse(&list, WM_LBUTTONDOWN, CPoint(row.left + 8, row.CenterPoint().y));
    UiTestMouse(&list, WM_LBUTTONUP, CPoint(row.left + 8, row.CenterPoint().y));
    EXPECT_TRUE(list.GetCheck(2));
    // Keys: Down moves the selection, space toggles the focused row's box.
    UiTestKey(&list, VK_DOWN);
    // The key starts from focused row 2, so the selection lands on 3. The count of 1 proves that
    // row 2 was released and the selection did not grow.
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 3);
    EXPECT_EQ(list.GetSelectedCount(), 1u);
    UiTestKey(&list, VK_SPACE);
    EXPECT_TRUE(list.GetCheck(3));
    // Sub-item rectangles follow the columns.
    CRect cell;
    ASSERT_TRUE(list.GetSubItemRect(1, 1, LVIR_LABEL, cell));
    // Column 1 starts where column 0 ends, at 120, and keeps its own width of 80.
    EXPECT_EQ(cell.left, 120);
    EXPECT_EQ(cell.Width(), 80);
    // The list has columns 0 and 1, so sub-item 2 has no rectangle.
    EXPECT_FALSE(list.GetSubItemRect(1, 2, LVIR_LABEL, cell));
    // Group view: rows under their captions in group order; rows of no group are not shown.
    list.EnableGroupView(TRUE);
    LVGROUP g{};
    g.cbSize = sizeof g;
    g.mask = LVGF_HEADER | LVGF_GROUPID;
    g.pszHeader = const_cast<LPTSTR>("B");
    g.iGroupId = 20;
    // Index -1 appends, which in an empty list gives position 0.
    EXPECT_EQ(list.InsertGroup(-1, &g), 0);
    g.pszHeader = const_cast<LPTSTR>("A");
    g.iGroupId = 10;
    // Inserted at 0, group A goes ahead of B although it was added later. Display order thus
    // follows position: the ids run 10, 20 and the insertions ran 20, 10.
    EXPECT_EQ(list.InsertGroup(0, &g), 0);
    EXPECT_EQ(list.InsertGroup(0, &g), -1);   // the same id again
    for (int i = 0; i < 4; ++i) {
        LVITEM it{};
        it.mask = LVIF_GROUPID;
        it.iItem = i;
        // Even rows 0 and 2 go to group 10 (A), odd rows 1 and 3 to group 20 (B). The loop stops
        // at 4, so row 4 stays without a group.
        it.iGroupId = i % 2 ? 20 : 10;
        list.SetItem(&it);
    }
    CRect r0, r1, r2;
    ASSERT_TRUE(list.GetItemRect(0, &r0, LVIR_BOUNDS));
    ASSERT_TRUE(list.GetItemRect(1, &r1, LVIR_BOUNDS));
    ASSERT_TRUE(list.GetItemRect(2, &r2, LVIR_BOUNDS));
    EXPECT_GT(r2.top, r0.top);   // 0 and 2 in group A, shown first
    EXPECT_GT(r1.top, r2.top + r2.Height());   // 1 in group B, below A's rows and B's caption
    EXPECT_FALSE(list.GetItemRect(4, &r0, LVIR_BOUNDS));   // in no group
    // Deleting everything tells the parent once for all, then for each row.
    parent.notifies.clear();
    list.DeleteAllItems();
    EXPECT_EQ(parent.Count(LVN_DELETEALLITEMS), 1u);
    // All five rows are reported, including row 4, which the group view was not showing.
    EXPECT_EQ(parent.Count(LVN_DELETEITEM), 5u);
    EXPECT_EQ(list.GetItemCount(), 0);
}

TEST_F(Fixture, HeaderTracksDividersAndAnnouncesTypedFilters)
{
    CListCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(10, 10, 390, 290), &parent, 11));
    list.InsertColumn(0, "Nom", LVCFMT_LEFT, 100);
    list.InsertColumn(1, "Type", LVCFMT_LEFT, 100);
    CHeaderCtrl* header = list.GetHeaderCtrl();
    ASSERT_NE(header, nullptr);
    // The header is a child the list view made itself, and its control id is 0.
    EXPECT_EQ(header->GetDlgCtrlID(), 0);
    EXPECT_EQ(header->GetItemCount(), 2);
    CRect item;
    header->GetItemRect(0, &item);
    // Dragging the first divider by 30 pixels.
    const int y = item.CenterPoint().y;
    // The press is on the right edge of item 0, where the divider is; a press in the middle of an
    // item would be a column click.
    UiTestMouse(header, WM_LBUTTONDOWN, CPoint(item.right, y));
    UiTestMouse(header, WM_MOUSEMOVE, CPoint(item.right + 30, y), MK_LBUTTON);
    UiTestMouse(header, WM_LBUTTONUP, CPoint(item.right + 30, y));
    // The starting width of 100 plus the 30 pixels dragged.
    EXPECT_EQ(list.GetColumnWidth(0), 130);
    // Widths may be reported several times during a drag, so the number is left open; the end of
    // tracking must be reported once.
    EXPECT_GE(parent.Count(HDN_ITEMCHANGED), 1u);
    EXPECT_EQ(parent.Count(HDN_ENDTRACK), 1u);
    // A click on a column comes to the parent as a column click.
    header->GetItemRect(1, &item);
    // The rectangle was read again because the drag moved column 1; its centre is well away from
    // both dividers.
    UiTestMouse(header, WM_LBUTTONDOWN, item.CenterPoint());
    UiTestMouse(header, WM_LBUTTONUP, item.CenterPoint());
    EXPECT_EQ(parent.Count(LVN_COLUMNCLICK), 1u);
    // The filter bar: a typed filter is announced after the timeout.
    header->ModifyStyle(0, HDS_FILTERBAR);
    header->SetFilterChangeTimeout(30);
    ASSERT_TRUE(header->EditFilter(1, FALSE));
    UiTestProcessEvents();
    UiTestChars(header, "abc");
    // Checked straight after typing: the 30 ms timeout has to pass before the parent hears of the
    // filter.
    EXPECT_EQ(parent.Count(HDN_FILTERCHANGE), 0u);
    // Polls for up to 20 x 20 ms = 400 ms and stops at the first notification, so a slow machine
    // has time and a fast one does not wait.
    for (int i = 0; i < 20 && parent.Count(HDN_FILTERCHANGE) == 0; ++i) {
        usleep(20000);
        UiTestProcessEvents();
    }
    // Three typed characters give a single announcement, as the typing is reported as a whole.
    EXPECT_EQ(parent.Count(HDN_FILTERCHANGE), 1u);
    char buf[16] = {};
    // The header writes the filter text into buf through this structure, so buf must outlive the
    // GetItem calls; its size bounds what is written.
    HD_TEXTFILTER tf{buf, sizeof buf};
    HDITEM hdi{};
    hdi.mask = HDI_FILTER;
    hdi.pvFilter = &tf;
    header->GetItem(1, &hdi);
    EXPECT_STREQ(buf, "abc");
    EXPECT_TRUE(header->ClearFilter(1));
    header->GetItem(1, &hdi);
    EXPECT_STREQ(buf, "");
}

TEST(ImageLists, TransparencyBlendingOverlaysAndIcons)
{
    UiTestReset();
    CImageList list;
    // Room for 2 pictures growing by 2: adding three at once also exercises the growth.
    ASSERT_TRUE(list.Create(8, 8, ILC_COLOR32 | ILC_MASK, 2, 2));
    CDC mem;
    mem.CreateCompatibleDC(nullptr);
    CBitmap strip;
    strip.CreateCompatibleBitmap(&mem, 24, 8);
    CBitmap* old = mem.SelectObject(&strip);
    mem.FillSolidRect(0, 0, 24, 8, RGB(255, 0, 255));
    mem.FillSolidRect(2, 2, 4, 4, RGB(0, 0, 0));       // picture 0: a black square
    mem.FillSolidRect(8, 0, 8, 8, RGB(255, 255, 255));  // picture 1: all white
    mem.FillSolidRect(16, 0, 1, 1, RGB(0, 200, 0));     // picture 2: one green corner
    // The strip is taken out of the DC before it is given to the image list; a bitmap still
    // selected in a DC is not free for other use under GDI.
    mem.SelectObject(old);
    // Add cuts the 24-pixel strip into three pictures of 8 and returns the index of the first, 0.
    // Magenta is the mask colour.
    EXPECT_EQ(list.Add(&strip, RGB(255, 0, 255)), 0);
    EXPECT_EQ(list.GetImageCount(), 3);
    // Picture 2 becomes overlay number 1; the drawing below names that number and not the picture
    // index.
    EXPECT_TRUE(list.SetOverlayImage(2, 1));
    CBitmap target;
    target.CreateCompatibleBitmap(&mem, 8, 8);
    old = mem.SelectObject(&target);
    mem.FillSolidRect(0, 0, 8, 8, RGB(10, 20, 30));
    list.Draw(&mem, 0, CPoint(0, 0), ILD_TRANSPARENT | INDEXTOOVERLAYMASK(1));
    // Magenta in both the picture and the overlay at this pixel, so the background filled just
    // before must show through.
    EXPECT_EQ(mem.GetPixel(0, 1), RGB(10, 20, 30));   // the mask colour is transparent
    EXPECT_EQ(mem.GetPixel(3, 3), RGB(0, 0, 0));
    EXPECT_EQ(mem.GetPixel(0, 0), RGB(0, 200, 0));    // the overlay on top
    list.DrawEx(&mem, 1, CPoint(0, 0), CSize(8, 8), CLR_NONE, RGB(0, 0, 255), ILD_BLEND50);
    const COLORREF half = mem.GetPixel(4, 4);
    // Picture 1 is white and opaque, blended half with blue: red is (255 + 0) / 2 = 127.5 and blue
    // stays 255. The tolerance of 1 allows either rounding.
    EXPECT_NEAR(GetRValue(half), 127, 1);
    EXPECT_NEAR(GetBValue(half), 255, 1);
    mem.SelectObject(old);
    // Icons out of the list keep their size and transparency.
    HICON icon = list.ExtractIcon(0);
    ICONINFO ii{};
    ASSERT_TRUE(GetIconInfo(icon, &ii));
    // An icon's hot spot is its centre, 8 / 2 = 4, which also shows that the 8-pixel size was
    // kept.
    EXPECT_EQ(ii.xHotspot, 4u);
    // In an icon mask white means transparent and black opaque. Pixel (0, 0) of picture 0 was
    // magenta, and (3, 3) lies in the black square covering 2 to 5.
    EXPECT_EQ(PixelOf(*CBitmap::FromHandle(ii.hbmMask), 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(PixelOf(*CBitmap::FromHandle(ii.hbmMask), 3, 3), RGB(0, 0, 0));
    // GetIconInfo gives the caller two bitmaps to delete; they are separate from the icon, which
    // is destroyed next.
    DeleteObject(ii.hbmColor);
    DeleteObject(ii.hbmMask);
    EXPECT_TRUE(DestroyIcon(icon));
    // A destroyed handle must be refused. The members of ii are not read after this.
    EXPECT_FALSE(GetIconInfo(icon, &ii));
    // The list holds pictures 0 to 2, so index 7 cannot become an overlay.
    EXPECT_FALSE(list.SetOverlayImage(7, 1));
}

TEST(FrameControls, EdgesAndCheckBoxes)
{
    UiTestReset();
    CDC mem;
    mem.CreateCompatibleDC(nullptr);
    CBitmap bm;
    bm.CreateCompatibleBitmap(&mem, 40, 40);
    CBitmap* old = mem.SelectObject(&bm);
    mem.FillSolidRect(0, 0, 40, 40, RGB(1, 1, 1));
    CRect r(0, 0, 20, 20);
    ASSERT_TRUE(mem.DrawEdge(&r, EDGE_RAISED, BF_RECT | BF_ADJUST));
    // BF_ADJUST shrinks the rectangle by the edge drawn, two pixels a side: 0 to 20 becomes 2 to
    // 18.
    EXPECT_EQ(r, CRect(2, 2, 18, 18));
    EXPECT_EQ(mem.GetPixel(0, 0), GetSysColor(COLOR_3DLIGHT));
    EXPECT_EQ(mem.GetPixel(1, 1), GetSysColor(COLOR_3DHILIGHT));
    // Right and bottom are exclusive, so 19 is the outer ring of the 20-pixel box and 18 the inner
    // one.
    EXPECT_EQ(mem.GetPixel(19, 19), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(mem.GetPixel(18, 18), GetSysColor(COLOR_3DSHADOW));
    CRect sunken(20, 0, 40, 20);
    mem.DrawEdge(&sunken, EDGE_SUNKEN, BF_RECT);
    // Sunken reverses the light: the shadow is at the top left and the highlight at the bottom
    // right.
    EXPECT_EQ(mem.GetPixel(20, 0), GetSysColor(COLOR_3DSHADOW));
    EXPECT_EQ(mem.GetPixel(39, 19), GetSysColor(COLOR_3DHILIGHT));
    // A check box: white inside, the tick only when checked.
    CRect box(0, 20, 13, 33);
    mem.DrawFrameControl(&box, DFC_BUTTON, DFCS_BUTTONCHECK);
    int ticked = 0;
    // Scans 9 x 9 pixels inside the 13 x 13 box, leaving out two pixels on each side so that the
    // frame is not counted.
    for (int y = 22; y < 31; ++y)
        for (int x = 2; x < 11; ++x)
            ticked += mem.GetPixel(x, y) == GetSysColor(COLOR_WINDOWTEXT) ? 1 : 0;
    EXPECT_EQ(ticked, 0);
    mem.DrawFrameControl(&box, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED);
    for (int y = 22; y < 31; ++y)
        for (int x = 2; x < 11; ++x)
            ticked += mem.GetPixel(x, y) == GetSysColor(COLOR_WINDOWTEXT) ? 1 : 0;
    // The counter was not reset, which is sound because the unchecked pass left it at 0.
    EXPECT_EQ(ticked, 21);   // seven strokes of three pixels
    // A translucent fill blends.
    CRect f(20, 20, 30, 30);
    mem.FillSolidRect(&f, RGB(0, 0, 0));
    mem.FillTranslucentRect(&f, RGB(255, 255, 255), 128);
    // White at alpha 128 over black gives 255 * 128 / 255 = 128.
    EXPECT_NEAR(GetRValue(mem.GetPixel(25, 25)), 128, 1);
    mem.SelectObject(old);
}

TEST_F(Fixture, TooltipsShowAfterTheDelayAndHideOnClicks)
{
    CToolTipCtrl tip;
    ASSERT_TRUE(tip.Create(&parent));
    CRect area(10, 10, 60, 40);
    // The tool is known by its window and the id 3 together; the later text calls use the same
    // pair. The area is in the parent's client coordinates.
    ASSERT_TRUE(tip.AddTool(&parent, "Zone", &area, 3));
    EXPECT_EQ(tip.GetToolCount(), 1);
    tip.SetDelayTime(TTDT_INITIAL, 20);
    MSG move{parent.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(20, 20), {0, 0}};
    // The tooltip learns of mouse events through RelayEvent; this move at (20, 20) is inside the
    // area and starts the delay.
    tip.RelayEvent(&move);
    // No events have been processed since the move, so the text must not be there yet.
    EXPECT_TRUE(tip.GetShownText().IsEmpty());
    // Waits in steps of 20 ms, up to 400 ms, until the text shows.
    for (int i = 0; i < 20 && tip.GetShownText().IsEmpty(); ++i) {
        usleep(20000);
        UiTestProcessEvents();
    }
    EXPECT_STREQ(tip.GetShownText().GetString(), "Zone");
    MSG click{parent.m_hWnd, WM_LBUTTONDOWN, 0, MAKELPARAM(20, 20), {0, 0}};
    tip.RelayEvent(&click);
    EXPECT_TRUE(tip.GetShownText().IsEmpty());
    // Outside every tool nothing shows; an inactive tooltip shows nothing either.
    MSG away{parent.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(200, 200), {0, 0}};
    tip.RelayEvent(&away);
    tip.Activate(FALSE);
    tip.RelayEvent(&move);
    // 60 ms is three times the initial delay, long enough for the text to have appeared if the
    // tooltip were still active.
    usleep(60000);
    UiTestProcessEvents();
    EXPECT_TRUE(tip.GetShownText().IsEmpty());
    tip.UpdateTipText("Autre", &parent, 3);
    CString text;
    // The text is read back from the tool and not from the screen, so the update is checked
    // although the tooltip is inactive.
    tip.GetText(text, &parent, 3);
    EXPECT_STREQ(text.GetString(), "Autre");
}

TEST_F(Fixture, ToolBarLoadsItsResourceAndSendsCommands)
{
    // Three pictures of 16 x 15: red, green, blue; a separator after the first button.
    RegisterBitmapResource(nullptr, 7301, 48, 15, [](CDC& dc, int, int h) {
        dc.FillSolidRect(0, 0, 16, h, RGB(255, 0, 0));
        dc.FillSolidRect(16, 0, 16, h, RGB(0, 255, 0));
        dc.FillSolidRect(32, 0, 16, h, RGB(0, 0, 255));
    });
    ToolBarResource res;
    res.bitmapId = 7301;
    // 0 stands for a separator and uses up no picture: 501 gets picture 0, 502 picture 1 and 503
    // picture 2.
    res.commands = {501, 0, 502, 503};
    RegisterToolBarResource(nullptr, 7300, res);

    CToolBar bar;
    // No toolbar was registered under 7399, so loading reports failure.
    EXPECT_FALSE(bar.LoadToolBar(7399));
    ASSERT_TRUE(bar.Create(&parent));
    ASSERT_TRUE(bar.LoadToolBar(7300));
    bar.MoveWindow(0, 0, 200, 29);
    UiTestProcessEvents();

    // The separator counts as an item, which is why command 502 is at index 2.
    EXPECT_EQ(bar.GetCount(), 4);
    EXPECT_EQ(bar.GetItemID(2), 502u);
    EXPECT_EQ(bar.CommandToIndex(503), 3);
    EXPECT_EQ(bar.CommandToIndex(0), -1);  // separators are no command
    EXPECT_EQ(bar.GetButtonStyle(1), static_cast<UINT>(TBBS_SEPARATOR));
    CRect r0, r1, r2;
    bar.GetItemRect(0, &r0);
    bar.GetItemRect(1, &r1);
    bar.GetItemRect(2, &r2);
    // A 16 x 15 picture gives a button of 23 x 22, starting at (2, 2). The separator takes 8
    // pixels, from 25 to 33, and the next button ends at 33 + 23 = 56.
    EXPECT_EQ(r0, CRect(2, 2, 25, 24));
    EXPECT_EQ(r1, CRect(25, 2, 33, 24));
    EXPECT_EQ(r2, CRect(33, 2, 56, 24));
    // 28 lies within the separator, which is no target for the mouse.
    EXPECT_EQ(bar.HitTest(CPoint(28, 10)), -1);
    EXPECT_EQ(bar.HitTest(CPoint(40, 10)), 2);

    // Each button shows its own picture.
    CBitmap shot;
    ASSERT_TRUE(UiTestGrabWindow(&bar, shot));
    EXPECT_EQ(PixelOf(shot, r0.left + 10, r0.top + 10), RGB(255, 0, 0));
    // Green shows that the separator did not shift the pictures: item 2 draws picture 1.
    EXPECT_EQ(PixelOf(shot, r2.left + 10, r2.top + 10), RGB(0, 255, 0));

    // A click sends the command; a click that leaves the button or on a disabled one does not.
    auto click = [&](CPoint down, CPoint up) {
        // SendMessage returns after the message was handled, so the recorded commands can be
        // checked without processing events.
        bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(down.x, down.y));
        bar.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(up.x, up.y));
    };
    click(CPoint(40, 10), CPoint(41, 11));
    // Pressed on button 2 and released at x = 150, beyond the last button, which ends at 56 + 23 =
    // 79.
    click(CPoint(40, 10), CPoint(150, 11));
    bar.SetButtonStyle(0, TBBS_DISABLED);
    click(CPoint(10, 10), CPoint(10, 10));
    // Three clicks, one command: the release outside and the disabled button 0 added nothing.
    EXPECT_EQ(parent.commandIds, (std::vector<UINT>{502}));
    EXPECT_EQ(parent.commands, (std::vector<UINT>{0}));

    // A button given another command and picture sends and shows those.
    bar.SetButtonInfo(3, 777, TBBS_BUTTON, 0);
    // x = 60 is in item 3, which spans 56 to 79.
    click(CPoint(60, 10), CPoint(60, 10));
    EXPECT_EQ(parent.commandIds.back(), 777u);
    CRect r3;
    bar.GetItemRect(3, &r3);
    CBitmap after;
    ASSERT_TRUE(UiTestGrabWindow(&bar, after));
    // Picture 0 is red; before the change this button had the blue picture 2.
    EXPECT_EQ(PixelOf(after, r3.left + 10, r3.top + 10), RGB(255, 0, 0));
    bar.DestroyWindow();
}

namespace {

// A dialog with a list whose header has the filter bar, and OK as its default button.
class CFilterDialog : public CDialog
{
public:
    CListCtrl list;
    // OnOK counts and does not call the base class, so a press of OK is visible to the test and
    // does not close the dialog.
    int oks = 0;
    std::vector<UINT> notifies;
    void BuildTemplate(CDialogTemplate& t) override
    {
        CDlgItem item;
        item.className = WC_LISTVIEW;
        item.id = 11;
        item.style = LVS_REPORT | WS_BORDER | WS_TABSTOP;
        item.width = 300;
        item.height = 120;
        t.Row().Add(item);
        t.Row().DefButton(IDOK, "OK").Button(IDCANCEL, "Annuler");
    }
    BOOL OnInitDialog() override
    {
        // The base class goes first; the list is then attached by id 11, the id given in
        // BuildTemplate.
        CDialog::OnInitDialog();
        list.SubclassDlgItem(11, this);
        list.InsertColumn(0, "Type", LVCFMT_LEFT, 80);
        list.InsertColumn(1, "Description", LVCFMT_LEFT, 200);
        list.GetHeaderCtrl()->ModifyStyle(0, HDS_FILTERBAR);
        // Five seconds is far longer than the test takes, so a change seen right after Return
        // comes from the key and not from the timeout.
        list.GetHeaderCtrl()->SetFilterChangeTimeout(5000);
        return TRUE;
    }
    void OnOK() override { ++oks; }
    void RegisterHandlers(CHandlerTable& t) override
    {
        CDialog::RegisterHandlers(t);
        t.OnMessage(WM_NOTIFY, [this](WPARAM, LPARAM l) {
            notifies.push_back(reinterpret_cast<NMHDR*>(l)->code);
            return LRESULT(0);
        });
    }
};

} // namespace

// A filter typed with blanks and dashes arrives whole; Return in the filter field applies it
// at once and leaves the dialog open (its default button untouched).
TEST(HeaderFilterBar, ReturnAppliesTheFilterAndNeverPressesTheDefaultButton)
{
    UiTestReset();
    CFilterDialog dlg;
    CString typed;
    // -1 marks a step that never ran, which the final check for 0 would then expose.
    int oksAfterReturn = -1;
    size_t changes = 0;
    // The step runs while DoModal is busy with the dialog. It captures the locals by reference,
    // and they outlive the call.
    UiTestPushDialogStep([&](CDialog& d) {
        CHeaderCtrl* header = dlg.list.GetHeaderCtrl();
        ASSERT_TRUE(header->EditFilter(1, FALSE));
        UiTestProcessEvents();
        UiTestChars(header, "Foret HSS-Co D6");
        UiTestKey(header, VK_RETURN);
        UiTestProcessEvents();
        // Results are copied before Cancel is pressed, so nothing that happens while the dialog
        // closes can change them.
        oksAfterReturn = dlg.oks;
        changes = static_cast<size_t>(std::count(dlg.notifies.begin(), dlg.notifies.end(), UINT(HDN_FILTERCHANGE)));
        char buf[64] = {};
        HD_TEXTFILTER tf{buf, sizeof buf};
        HDITEM hdi{};
        hdi.mask = HDI_FILTER;
        hdi.pvFilter = &tf;
        header->GetItem(1, &hdi);
        // Copied into a CString of the test, because buf ends with the step.
        typed = buf;
        UiTestClickButton(&d, IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(typed, "Foret HSS-Co D6");
    EXPECT_EQ(oksAfterReturn, 0);
    // One change for the whole text: neither the single characters nor the blanks and dashes
    // caused one of their own.
    EXPECT_EQ(changes, 1u);
}

namespace {

// A window that answers its edits' colour questions with a yellow brush and blue text.
class CColourParent : public CWnd
{
public:
    bool answer = true;
    std::vector<std::pair<UINT, HWND>> asked;
    // A member, so the brush stays alive after the handler has returned its handle to the edit
    // being painted.
    CBrush yellow{RGB(255, 255, 0)};
    void RegisterHandlers(CHandlerTable& t) override
    {
        // One handler serves both messages; m is captured by value so that each registration
        // records its own.
        for (UINT m : {WM_CTLCOLOREDIT, WM_CTLCOLORSTATIC})
            t.OnMessage(m, [this, m](WPARAM w, LPARAM l) {
                asked.emplace_back(m, reinterpret_cast<HWND>(l));
                // Zero means no answer, and the edit then paints in its own colours.
                if (!answer)
                    return LRESULT(0);
                // The answer has two parts: the text colour is set on the DC passed in wParam, and
                // the background is the returned brush.
                CDC::FromHandle(reinterpret_cast<HDC>(w))->SetTextColor(RGB(0, 0, 255));
                return reinterpret_cast<LRESULT>(static_cast<HBRUSH>(yellow));
            });
    }
    UINT LastAsk(HWND from) const
    {
        // Searches from the end, so the latest question counts; an edit can change its kind of
        // question during the test.
        for (auto it = asked.rbegin(); it != asked.rend(); ++it)
            if (it->second == from)
                return it->first;
        // 0 is no WM_CTLCOLOR message, so it can stand for an edit that never asked.
        return 0;
    }
};

// An edit that answers its own colour (reflected): green, the parent is not asked.
class CGreenEdit : public CEdit
{
public:
    CBrush green{RGB(0, 255, 0)};
    void RegisterHandlers(CHandlerTable& t) override
    {
        CEdit::RegisterHandlers(t);
        // The reflected message is offered to the edit before its parent, and a handler found
        // there settles the matter.
        t.OnMessage(OCM_CTLCOLOREDIT, [this](WPARAM, LPARAM) { return reinterpret_cast<LRESULT>(static_cast<HBRUSH>(green)); });
    }
};

COLORREF EditPixel(CWnd& edit, bool bottomLeft = false)
{
    // Lets waiting paints happen first, so the picture shows the latest state.
    UiTestProcessEvents();
    CBitmap bm;
    if (!UiTestGrabWindow(&edit, bm))
        return CLR_INVALID;
    CRect r;
    edit.GetWindowRect(&r);
    // Samples near the right end, clear of the short text at the left. For the multi-line edit the
    // bottom left is used, below its one line of text.
    return bottomLeft ? PixelOf(bm, 8, r.Height() - 8) : PixelOf(bm, r.Width() - 6, r.Height() / 2);
}

bool HasBlueText(CWnd& edit)
{
    CBitmap bm;
    UiTestGrabWindow(&edit, bm);
    CRect r;
    edit.GetWindowRect(&r);
    // Inside the frame (a focused edit's frame is blue-grey).
    for (int x = 4; x < r.Width() / 2; ++x)
        for (int y = 4; y < r.Height() - 4; ++y) {
            const COLORREF c = PixelOf(bm, x, y);
            // The limits also accept softened glyph edges. Yellow fails for having no blue, white
            // for its full red and green, and black for having no blue.
            if (GetBValue(c) > 150 && GetRValue(c) < 120 && GetGValue(c) < 120)
                return true;
        }
    return false;
}

} // namespace

TEST(EditColours, ParentAnswersColourEditsAndControlsMayAnswerThemselves)
{
    UiTestReset();
    // The look of an edit whose parent answers nothing.
    CWnd quiet;
    ASSERT_TRUE(quiet.CreateEx(0, nullptr, "quiet", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(30, 30, 330, 230), nullptr, 0));
    CEdit ref;
    ASSERT_TRUE(ref.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 10, 200, 34), &quiet, 1));
    ref.SetWindowText("WWWW");
    // The plain colour is measured and not written down, so the test does not depend on the look
    // of the style in use.
    const COLORREF plainLook = EditPixel(ref);
    // Were the normal look already yellow, or its text blue, the later checks would pass without
    // any answer from the parent.
    ASSERT_NE(plainLook, RGB(255, 255, 0));
    ASSERT_FALSE(HasBlueText(ref));

    CColourParent parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "colours", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(30, 30, 430, 330), nullptr, 0));
    CEdit plain, readOnly, disabled, memo;
    CGreenEdit own;
    ASSERT_TRUE(plain.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 10, 200, 34), &parent, 1));
    ASSERT_TRUE(readOnly.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_READONLY, CRect(10, 40, 200, 64), &parent, 2));
    ASSERT_TRUE(disabled.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_DISABLED, CRect(10, 70, 200, 94), &parent, 3));
    ASSERT_TRUE(memo.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_MULTILINE | ES_READONLY, CRect(10, 100, 200, 180), &parent, 4));
    ASSERT_TRUE(own.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(210, 10, 390, 34), &parent, 5));
    plain.SetWindowText("WWWW");
    memo.SetWindowText("x");

    EXPECT_EQ(EditPixel(plain), RGB(255, 255, 0));
    EXPECT_TRUE(HasBlueText(plain));
    EXPECT_EQ(EditPixel(readOnly), RGB(255, 255, 0));
    EXPECT_EQ(EditPixel(memo, true), RGB(255, 255, 0));
    // Green although the parent would have answered yellow: the edit's own answer comes first.
    EXPECT_EQ(EditPixel(own), RGB(0, 255, 0));

    // The question a system edit asks: read-only and disabled ones ask as statics.
    EXPECT_EQ(parent.LastAsk(plain.m_hWnd), WM_CTLCOLOREDIT);
    EXPECT_EQ(parent.LastAsk(readOnly.m_hWnd), WM_CTLCOLORSTATIC);
    EXPECT_EQ(parent.LastAsk(disabled.m_hWnd), WM_CTLCOLORSTATIC);
    EXPECT_EQ(parent.LastAsk(memo.m_hWnd), WM_CTLCOLORSTATIC);
    // The parent was not even asked about this edit, beyond its answer being ignored.
    EXPECT_EQ(parent.LastAsk(own.m_hWnd), 0u);
    plain.SetReadOnly(TRUE);
    // Called for its side effect: the edit has to be painted for the question to be asked again.
    // The colour itself is not needed.
    EditPixel(plain);
    EXPECT_EQ(parent.LastAsk(plain.m_hWnd), WM_CTLCOLORSTATIC);
    plain.SetReadOnly(FALSE);
    EditPixel(plain);
    // Asking as an edit again shows that the kind of question is decided at each paint and not
    // fixed at creation.
    EXPECT_EQ(parent.LastAsk(plain.m_hWnd), WM_CTLCOLOREDIT);

    // Once the parent stops answering, the edit has its own look again.
    parent.answer = false;
    // Changing a flag of the parent repaints nothing, so the edit is marked for a new paint by
    // hand.
    plain.Invalidate();
    EditPixel(plain);
    // Compared with the edit under the silent parent: neither the brush nor the text colour of
    // earlier answers may linger.
    EXPECT_EQ(EditPixel(plain), plainLook);
    EXPECT_FALSE(HasBlueText(plain));

    parent.DestroyWindow();
    quiet.DestroyWindow();
}
