// The check-list combo: marks kept in step with the items, the combo text and its tooltip,
// ticking with the list closed, the disabled look.
#include "ControlsTestKit.h"

#include "controls/EnableComboBox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <memory>

namespace {

// Exercises a drop-down combo whose items each carry a check mark, inside a real dialog that logs
// the messages it receives. The fixture fills it with three items, and each test ticks them
// through the API, the keyboard or the mouse, then reads back the marks, the joined text, the
// tooltip or the commands sent to the host. Item indexes are zero-based and the marks form a
// vector parallel to the items. The later tests draw items into bitmaps and count pixels, or save
// a picture of the open list.
constexpr UINT kEnableComboId = 61;

class CheckComboTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UiTestReset();
        host = std::make_unique<CHostDialog>();
        // The template only stores this builder, so it has to be set before Open, which needs the
        // combo in place for SubclassDlgItem to find it by its id.
        host->build = [](CDialogTemplate& t) {
            t.Row().Combo(kEnableComboId, CBS_DROPDOWN | CBS_OWNERDRAWVARIABLE | CBS_HASSTRINGS | WS_VSCROLL | WS_TABSTOP, 180);
        };
        ASSERT_TRUE(host->Open(300, 220));
        ASSERT_TRUE(combo.SubclassDlgItem(kEnableComboId, host.get()));
        // Set before any mark changes, since this is the text expected when no item is ticked.
        combo.noneText = "Aucune";
        for (const char* s : {"Arrosage", "Brouillard", "Air comprim\xE9"})
            combo.AddString(s);
    }
    void TearDown() override
    {
        // The combo object outlives the window by a moment: it is detached from its handle first,
        // then the host destroys the window.
        combo.UnsubclassWindow();
        host->DestroyWindow();
    }
    CString Text() const
    {
        CString s;
        combo.GetWindowText(s);
        return s;
    }
    // The commands of the combo with notification code 0 that the host received.
    size_t MarkCommands() const
    {
        size_t n = 0;
        // Adds 1 for each command that passes all three tests, so other notifications of the same
        // combo, such as CBN_SELCHANGE, are left out. The count runs from the last clearing of the
        // host's log.
        for (const Logged& l : host->Of(WM_COMMAND))
            n += LOWORD(l.wParam) == kEnableComboId && HIWORD(l.wParam) == 0 && l.lParam == reinterpret_cast<LPARAM>(combo.m_hWnd);
        return n;
    }
    std::unique_ptr<CHostDialog> host;
    CEnableComboBox combo;
};

} // namespace

TEST_F(CheckComboTest, MarksFollowTheItemsAndMakeTheText)
{
    EXPECT_EQ(combo.Marks(), (std::vector<BYTE>{0, 0, 0}));
    // The return value is the mark before the call, so the first ticking of an item gives FALSE
    // even though it succeeds.
    EXPECT_FALSE(combo.EnableItem(1, TRUE));
    EXPECT_FALSE(combo.EnableItem(2, TRUE));
    EXPECT_TRUE(combo.EnableItem(2, TRUE));   // the former mark
    EXPECT_STREQ(Text().GetString(), "Brouillard + Air comprim\xE9");
    // Beyond the items: nothing changes, the text included.
    EXPECT_FALSE(combo.EnableItem(3, FALSE));
    EXPECT_FALSE(combo.IsItemEnabled(3));
    EXPECT_FALSE(combo.IsItemEnabled(-1));
    EXPECT_STREQ(Text().GetString(), "Brouillard + Air comprim\xE9");
    combo.EnableAllItems(FALSE);
    EXPECT_STREQ(Text().GetString(), "Aucune");
    combo.EnableAllItems(TRUE);
    EXPECT_STREQ(Text().GetString(), "Arrosage + Brouillard + Air comprim\xE9");

    // Deleting item 1 moves the former item 2's mark to index 1; a new item is not ticked.
    combo.EnableItem(1, FALSE);
    // DeleteString returns the number of items left. Marks 1,0,1 lose their middle entry and
    // become 1,1; had the marks stayed in place, the result would have been 1,0.
    EXPECT_EQ(combo.DeleteString(1), 2);
    EXPECT_EQ(combo.Marks(), (std::vector<BYTE>{1, 1}));
    EXPECT_EQ(combo.InsertString(0, "Huile"), 0);
    EXPECT_EQ(combo.Marks(), (std::vector<BYTE>{0, 1, 1}));
    // Three items remain, so index 3 is one past the end: the call fails and the marks must keep
    // their size.
    EXPECT_EQ(combo.DeleteString(3), CB_ERR);
    EXPECT_EQ(combo.Marks().size(), 3u);
    combo.ResetContent();
    EXPECT_TRUE(combo.Marks().empty());
    EXPECT_EQ(combo.GetCount(), 0);
}

TEST_F(CheckComboTest, LongTextsAreCutInTheTooltip)
{
    const CString longCaption(std::string(1200, 'x').c_str());
    combo.AddString(longCaption);
    combo.EnableItem(3, TRUE);
    // The combo's own text keeps its full length; the cut applies to the tooltip alone.
    EXPECT_EQ(Text().GetLength(), 1200);
    ASSERT_TRUE(combo.ToolTip().m_hWnd);
    EXPECT_EQ(combo.ToolTip().GetMaxTipWidth(), 350);
    CString tip;
    combo.ToolTip().GetText(tip, &combo, 1);
    // The limit of 1000 includes the three dots, so 997 characters of the caption remain in front
    // of them.
    EXPECT_EQ(tip.GetLength(), 1000);
    EXPECT_STREQ(tip.Right(4).GetString(), "x...");
    // A short text shows whole.
    combo.EnableItem(3, FALSE);
    combo.EnableItem(0, TRUE);
    combo.ToolTip().GetText(tip, &combo, 1);
    EXPECT_STREQ(tip.GetString(), "Arrosage");
}

TEST_F(CheckComboTest, TickingWithTheListClosed)
{
    combo.SetCurSel(1);
    host->log.clear();
    // A held space bar toggles once: its repeats are ignored.
    combo.SendMessage(WM_CHAR, ' ', 1);
    // Bit 30 of lParam tells that the key was already down. With three messages, ignoring this bit
    // would toggle three times and send three commands instead of one.
    combo.SendMessage(WM_CHAR, ' ', 1 | (1 << 30));
    combo.SendMessage(WM_CHAR, ' ', 1 | (1 << 30));
    EXPECT_TRUE(combo.IsItemEnabled(1));
    EXPECT_EQ(MarkCommands(), 1u);
    // The key-down message is consumed without toggling; the change comes from WM_CHAR, so one key
    // press cannot count twice.
    EXPECT_EQ(combo.SendMessage(WM_KEYDOWN, VK_SPACE, 1), 0);
    EXPECT_TRUE(combo.IsItemEnabled(1));

    // A click on the box toggles the current item and takes the focus.
    CRect client;
    combo.GetClientRect(&client);
    // Focus is moved to the host first, otherwise the final check could pass on a focus the combo
    // already had.
    host->SetFocus();
    // x = 4 at half height falls on the check box. Item 1, still current and ticked by the space
    // bar, goes back to unticked.
    combo.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(4, client.Height() / 2));
    UiTestProcessEvents();
    EXPECT_FALSE(combo.IsItemEnabled(1));
    EXPECT_EQ(MarkCommands(), 2u);
    EXPECT_FALSE(combo.GetDroppedState());
    // The focus may sit on the combo itself or on a child such as its edit field, so both are
    // accepted.
    EXPECT_TRUE(combo.IsChild(CWnd::GetFocus()) || CWnd::GetFocus() == &combo);
}

TEST_F(CheckComboTest, TickingInTheOpenListKeepsItOpen)
{
    combo.ShowDropDown(TRUE);
    UiTestProcessEvents();
    ASSERT_TRUE(combo.GetDroppedState());
    CWnd& list = combo.ListBox();
    ASSERT_TRUE(list.m_hWnd);   // taken over when it dropped down
    host->log.clear();
    // Rows are clicked out of order so that a mark following the click count rather than the row
    // would show up in the sequence.
    for (int row : {0, 2, 1}) {
        CRect r;
        // The rectangle is in the list's client coordinates, which is what the mouse helper is
        // given for the same window.
        ASSERT_NE(list.SendMessage(LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r)), LB_ERR);
        UiTestMouse(&list, WM_LBUTTONDOWN, r.CenterPoint());
        UiTestMouse(&list, WM_LBUTTONUP, r.CenterPoint());
        UiTestProcessEvents();
        EXPECT_TRUE(combo.GetDroppedState()) << row;
    }
    EXPECT_EQ(combo.Marks(), (std::vector<BYTE>{1, 1, 1}));
    // For each click: the selection change, then the mark change.
    std::vector<UINT> codes;
    for (const Logged& l : host->Of(WM_COMMAND))
        if (LOWORD(l.wParam) == kEnableComboId && (HIWORD(l.wParam) == CBN_SELCHANGE || HIWORD(l.wParam) == 0))
            codes.push_back(HIWORD(l.wParam));
    EXPECT_EQ(codes, (std::vector<UINT>{CBN_SELCHANGE, 0, CBN_SELCHANGE, 0, CBN_SELCHANGE, 0}));
    EXPECT_STREQ(Text().GetString(), "Arrosage + Brouillard + Air comprim\xE9");

    // The space bar in the open list toggles its current item, once while held.
    const int current = static_cast<int>(list.SendMessage(LB_GETCARETINDEX));
    ASSERT_GE(current, 0);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    QApplication::sendEvent(focus, &press);
    // The last argument marks the event as an auto-repeat. All three marks are set at this point,
    // so one toggle leaves the item unticked, while a second would tick it again.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ", true);
    QApplication::sendEvent(focus, &repeat);
    EXPECT_FALSE(combo.IsItemEnabled(current));
    EXPECT_TRUE(combo.GetDroppedState());
    combo.ShowDropDown(FALSE);
}

TEST_F(CheckComboTest, DisabledLook)
{
    combo.EnableItem(0, TRUE);
    auto draw = [&](CBitmap& into) {
        CDC screen;
        screen.Attach(GetScreenDC());
        CDC dc;
        dc.CreateCompatibleDC(&screen);
        into.CreateCompatibleBitmap(&screen, 160, 20);
        // The screen DC was only borrowed to create compatible objects; detaching it keeps the
        // local CDC from disposing of it on leaving the scope.
        screen.Detach();
        CBitmap* old = dc.SelectObject(&into);
        dc.SelectObject(combo.GetFont());
        // The item state is 0 in both drawings, so the disabled look has to come from the window's
        // own enabled state.
        DRAWITEMSTRUCT dis{ODT_COMBOBOX, kEnableComboId, 0, ODA_DRAWENTIRE, 0, combo.m_hWnd, dc.m_hDC, {0, 0, 160, 20}, 0};
        combo.DrawItem(&dis);
        // A bitmap can be selected into one DC at a time, so it is released here before the
        // counting lambda selects it into its own.
        dc.SelectObject(old);
    };
    // Counts over the 20 rows and the columns from <= x < to, matching exact colours only.
    auto count = [](CBitmap& b, COLORREF c, int from, int to) {
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CBitmap* old = dc.SelectObject(&b);
        int n = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = from; x < to; ++x)
                n += dc.GetPixel(x, y) == c;
        dc.SelectObject(old);
        return n;
    };
    CBitmap on, off;
    draw(on);
    combo.EnableWindow(FALSE);
    draw(off);
    combo.EnableWindow(TRUE);
    const int box = 20;   // the check box lies left of this
    EXPECT_GT(count(on, GetSysColor(COLOR_WINDOW), box + 2, 160), 0);
    EXPECT_EQ(count(off, GetSysColor(COLOR_WINDOW), box + 2, 160), 0);
    // The text area is 138 columns by 20 rows, 2760 pixels, so more than a third must have the
    // button-face colour.
    EXPECT_GT(count(off, GetSysColor(COLOR_BTNFACE), box + 2, 160), 1000);
    EXPECT_GT(count(off, GetSysColor(COLOR_GRAYTEXT), box + 2, 160), 10);
    EXPECT_EQ(count(off, GetSysColor(COLOR_WINDOWTEXT), box + 2, 160), 0);
    // The inactive box: its tick in grey, not in the window-text colour.
    EXPECT_GT(count(on, GetSysColor(COLOR_WINDOWTEXT), 0, box), count(off, GetSysColor(COLOR_WINDOWTEXT), 0, box) + 5);
    EXPECT_GT(count(off, GetSysColor(COLOR_GRAYTEXT), 0, box), 5);
}

TEST_F(CheckComboTest, ScreenshotOpen)
{
    combo.EnableItem(0, TRUE);
    combo.EnableItem(2, TRUE);
    combo.SetCurSel(1);
    combo.ShowDropDown(TRUE);
    UiTestProcessEvents();
    CRect h;
    host->GetWindowRect(&h);
    // The rectangle is in screen coordinates and reaches past the host on every side, and the list
    // stays dropped until the picture is saved.
    const RECT area{h.left - 10, h.top - 10, h.right + 40, h.bottom + 40};
    EXPECT_TRUE(UiTestSaveScreenImage(area, DocImage("enable_combo_box.png").c_str()));
    combo.ShowDropDown(FALSE);
}
