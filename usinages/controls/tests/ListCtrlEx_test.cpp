// The extended list, its header and its drawing, driven by mouse and key messages.
#include "ControlsTestKit.h"

#include "controls/ColourPalettePopup.h"
#include "controls/ListCtrlEx.h"
#include "ui/SysUi.h"

#include <memory>

namespace {

constexpr UINT kListId = 40;

// Opens a dialog with one report list, attaches the extended list to it and fills four rows, so
// that "Calque 1" is row 0 and "Calque 4" row 3. Column 1 stays without text, which the pixel
// tests rely on.
class ListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UiTestReset();
        SetColorNames(0);
        host = std::make_unique<CHostDialog>();
        host->watched = {LCX_CHECKCHANGED, LCX_CELLCHANGED, WM_USER};
        // The template callback must be in place before Open, which needs it to create the list
        // that SubclassDlgItem then looks up by its id.
        host->build = [this](CDialogTemplate& t) {
            CDlgItem item;
            item.className = WC_LISTVIEW;
            item.id = kListId;
            item.style = LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP | extraStyle;
            item.width = 400;
            item.height = 220;
            t.Row().Add(item);
        };
        ASSERT_TRUE(host->Open(440, 280));
        ASSERT_TRUE(list.SubclassDlgItem(kListId, host.get()));
        list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES);
        list.InsertColumn(0, "Nom", LVCFMT_LEFT, 150);
        list.InsertColumn(1, "Couleur", LVCFMT_LEFT, 100);
        list.InsertColumn(2, "Type", LVCFMT_LEFT, 120);
        for (const char* name : {"Calque 1", "Calque 2", "Calque 3", "Calque 4"}) {
            const int row = list.InsertItem(list.GetItemCount(), name);
            list.SetItemText(row, 1, "");
            list.SetItemText(row, 2, "Trait");
        }
        UiTestProcessEvents();
    }
    void TearDown() override
    {
        // A failed ASSERT leaves the test body at once, so a colour popup may still be open and
        // hold the mouse capture when the teardown starts.
        if (auto* p = dynamic_cast<CColourPalettePopup*>(CWnd::GetCapture()))
            p->DestroyWindow();
        list.DeleteAllItems();  // the rows' records, before the window goes unwatched
        list.UnsubclassWindow();
        host->DestroyWindow();
    }
    CPoint CellPoint(int row, int column) const
    {
        CRect r;
        list.GetSubItemRect(row, column, LVIR_LABEL, r);
        return r.CenterPoint();
    }
    // The check box is drawn to the left of the icon rectangle, so the point lies 8 pixels before
    // the icon's left edge, at the row's middle height.
    CPoint CheckPoint(int row) const
    {
        CRect icon;
        list.GetItemRect(row, &icon, LVIR_ICON);
        return CPoint(icon.left - 8, icon.CenterPoint().y);
    }
    void Click(CPoint p, UINT message = WM_LBUTTONDOWN)
    {
        // The release must belong to the same button as the press; a message that is neither left
        // nor right is taken as the middle button.
        const UINT up = message == WM_LBUTTONDOWN ? WM_LBUTTONUP : message == WM_RBUTTONDOWN ? WM_RBUTTONUP : WM_MBUTTONUP;
        UiTestMouse(&list, message, p);
        UiTestMouse(&list, up, p);
        UiTestProcessEvents();
    }
    void SetKind(int row, int column, BYTE kind, const char* choices = "")
    {
        // The record is read first and written back, so the cell keeps its colours and only the
        // editor kind and the choices change.
        CListCellInfo info = list.GetCellColors(row, column);
        info.editorKind = kind;
        info.choices = choices;
        ASSERT_TRUE(list.SetCellColors(row, column, info));
    }
    size_t Sent(UINT message) const { return host->Of(message).size(); }

    // Extra list styles, read when the dialog is built. A derived fixture has to set them before
    // it calls this SetUp; later changes have no effect on the window.
    DWORD extraStyle = 0;
    std::unique_ptr<CHostDialog> host;
    CListCtrlEx list;
};

} // namespace

TEST_F(ListTest, RecordsAndRowStates)
{
    EXPECT_EQ(list.GetColumnCount(), 3);
    // A row without record.
    const CListCellInfo none = list.GetCellColors(1, 1);
    // The value -1 means that the cell has no colour of its own. Rows without a record and row
    // numbers below zero answer the same way instead of failing.
    EXPECT_EQ(none.textColour, static_cast<COLORREF>(-1));
    EXPECT_EQ(none.background, static_cast<COLORREF>(-1));
    EXPECT_EQ(none.editorKind, kEditorNone);
    EXPECT_TRUE(none.choices.IsEmpty());
    EXPECT_EQ(list.GetItemUserData(1), 0u);
    EXPECT_EQ(list.GetCellColors(-1, 0).background, static_cast<COLORREF>(-1));

    EXPECT_TRUE(list.SetItemUserData(1, 77));
    EXPECT_EQ(list.GetItemUserData(1), 77u);
    EXPECT_EQ(list.GetCellColors(1, 2).editorKind, kEditorNone);   // a record, cells never set
    CListCellInfo info{RGB(255, 0, 0), RGB(0, 0, 255), kEditorList, "a|b|"};
    EXPECT_TRUE(list.SetCellColors(1, 2, info));
    EXPECT_FALSE(list.SetCellColors(1, 3, info));   // at the column count
    EXPECT_FALSE(list.SetCellColors(9, 0, info));   // no such row
    const CListCellInfo back = list.GetCellColors(1, 2);
    EXPECT_EQ(back.textColour, RGB(255, 0, 0));
    EXPECT_EQ(back.background, RGB(0, 0, 255));
    EXPECT_EQ(back.editorKind, kEditorList);
    EXPECT_STREQ(back.choices.GetString(), "a|b|");
    EXPECT_EQ(list.GetItemUserData(1), 77u);
    // Setting column 2 leaves column 0 of the same row unset, and the user data in the row's
    // record survives as well.
    EXPECT_EQ(list.GetCellColors(1, 0).background, static_cast<COLORREF>(-1));

    // The state names one flag of each pair, set or not set, so an untouched row reports three
    // "not" flags and never a plain zero.
    EXPECT_EQ(list.GetRowState(2), kRowNotSelected | kRowNotChecked | kRowNotFocused);
    EXPECT_TRUE(list.ApplyRowState(2, kRowSelected | kRowChecked | kRowFocused));
    EXPECT_EQ(list.GetRowState(2), kRowSelected | kRowChecked | kRowFocused);
    // A pair that is not mentioned stays as it is: no focus flag is passed here, so the row is
    // still focused afterwards.
    EXPECT_TRUE(list.ApplyRowState(2, kRowNotSelected | kRowNotChecked));
    EXPECT_EQ(list.GetRowState(2), kRowNotSelected | kRowNotChecked | kRowFocused);
    EXPECT_FALSE(list.ApplyRowState(7, kRowSelected));
}

TEST_F(ListTest, DeletingRowsAndRecords)
{
    // An empty state mask selects no rows, so nothing is deleted and the count returned is 0.
    EXPECT_EQ(list.DeleteItems(0), 0);
    EXPECT_EQ(list.GetItemCount(), 4);
    list.SetItemCheck(0, TRUE);
    list.SetItemCheck(2, TRUE);
    list.SetItemUserData(2, 5);
    // Rows 0 and 2 are checked. Removing one shifts the rows below it, and still exactly "Calque
    // 2" and "Calque 4" must remain, now as rows 0 and 1.
    EXPECT_EQ(list.DeleteItems(kRowChecked), 2);
    ASSERT_EQ(list.GetItemCount(), 2);
    EXPECT_STREQ(list.GetItemText(0, 0).GetString(), "Calque 2");
    EXPECT_STREQ(list.GetItemText(1, 0).GetString(), "Calque 4");
    // With TRUE the row that moves into the gap is selected: "Calque 4" slides from 1 to 0.
    list.DeleteItem(0, TRUE);
    ASSERT_EQ(list.GetItemCount(), 1);
    EXPECT_EQ(list.GetRowState(0) & kRowSelected, kRowSelected);   // the row below got selected
    list.InsertItem(1, "Calque 5");
    // The argument 1 empties the list here, and other tests call it for the same purpose.
    EXPECT_EQ(list.DeleteItems(1), 2);
    EXPECT_EQ(list.GetItemCount(), 0);
}

TEST_F(ListTest, MouseOpensEditorsByKind)
{
    // No editor kind and editing off: the click only selects.
    Click(CellPoint(1, 2));
    EXPECT_FALSE(list.IsEditing());
    EXPECT_EQ(list.GetRowState(1) & kRowSelected, kRowSelected);
    EXPECT_FALSE(list.editBox.IsWindowVisible());

    // Kind 2: the drop-down with the cell's text selected; its entries are the pieces ended
    // by a bar.
    list.SetItemText(2, 2, "b");
    SetKind(2, 2, kEditorList, "a|b|c|");
    Click(CellPoint(2, 2));
    ASSERT_TRUE(list.IsEditing());
    EXPECT_EQ(list.activeEditor, &list.comboEditor);
    EXPECT_TRUE(list.comboEditor.IsWindowVisible());
    EXPECT_TRUE(list.comboEditor.GetDroppedState());
    EXPECT_EQ(list.comboEditor.GetCount(), 3);
    EXPECT_EQ(list.comboEditor.GetCurSel(), 1);
    // EndEdit(TRUE) reports whether the cell changed. The selection is still "b", so it returns
    // FALSE.
    EXPECT_TRUE(list.EndEdit(TRUE) == FALSE);   // unchanged
    // Without the closing bar the last piece is not ended: "a|b|c" yields a and b only, two
    // entries instead of three.
    SetKind(2, 2, kEditorList, "a|b|c");
    EXPECT_TRUE(list.StartEdit(2, 2));
    EXPECT_EQ(list.comboEditor.GetCount(), 2);
    list.EndEdit(FALSE);

    // The editor sits on the cell's label rectangle.
    SetKind(3, 1, kEditorText);
    Click(CellPoint(3, 1));
    ASSERT_EQ(list.activeEditor, &list.editBox);
    CRect cell, editor;
    list.GetSubItemRect(3, 1, LVIR_LABEL, cell);
    list.editBox.GetWindowRect(&editor);
    // GetWindowRect gives screen coordinates and GetSubItemRect the list's own, so one must be
    // converted before they can be compared.
    list.ScreenToClient(&editor);
    EXPECT_EQ(CRect(editor), cell);
}

TEST_F(ListTest, KeysWhileEditing)
{
    // Each cell gets a text editor, so a key that moves the edit finds an editor to open wherever
    // it lands.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 3; ++column)
            SetKind(row, column, kEditorText);
    // Tab in the last column goes on in column 0 of the same row.
    ASSERT_TRUE(list.StartEdit(1, 2));
    UiTestKey(&list.editBox, VK_TAB);
    EXPECT_EQ(list.editRow, 1);
    EXPECT_EQ(list.editColumn, 0);
    // Up in the first row and Down in the last pass the key on and keep the edit.
    ASSERT_TRUE(list.StartEdit(0, 1));
    UiTestKey(&list.editBox, VK_UP);
    EXPECT_EQ(list.editRow, 0);
    EXPECT_TRUE(list.IsEditing());
    // An arrow key that can move changes the row and keeps the column: from row 0, column 1 the
    // edit goes to row 1, column 1.
    UiTestKey(&list.editBox, VK_DOWN);
    EXPECT_EQ(list.editRow, 1);
    ASSERT_TRUE(list.StartEdit(3, 1));
    UiTestKey(&list.editBox, VK_DOWN);
    EXPECT_EQ(list.editRow, 3);
    EXPECT_TRUE(list.IsEditing());
    // This leaves the edit open in row 2, column 1, the cell on which the Escape step below works.
    UiTestKey(&list.editBox, VK_UP);
    EXPECT_EQ(list.editRow, 2);
    // Escape sends nothing and keeps the cell, whatever was typed.
    host->log.clear();
    UiTestChars(&list.editBox, "Faux");
    UiTestKey(&list.editBox, VK_ESCAPE);
    EXPECT_FALSE(list.IsEditing());
    EXPECT_STREQ(list.GetItemText(2, 1).GetString(), "");
    // Enter with the text unchanged sends nothing; a changed text sends the cell.
    ASSERT_TRUE(list.StartEdit(2, 2));
    UiTestKey(&list.editBox, VK_RETURN);
    EXPECT_EQ(Sent(LCX_CELLCHANGED), 0u);
    ASSERT_TRUE(list.StartEdit(2, 2));
    // The cell held "Trait" and ends up with the typed word alone, so typing replaces the old text
    // instead of adding to it.
    UiTestChars(&list.editBox, "Pointill\xE9");
    UiTestKey(&list.editBox, VK_RETURN);
    ASSERT_EQ(Sent(LCX_CELLCHANGED), 1u);
    // The message carries the row in wParam and the column in lParam. Both are 2 here; the colour
    // test, with row 0 and column 1, tells them apart.
    EXPECT_EQ(host->Of(LCX_CELLCHANGED)[0].wParam, 2u);
    EXPECT_EQ(host->Of(LCX_CELLCHANGED)[0].lParam, 2);
    EXPECT_STREQ(list.GetItemText(2, 2).GetString(), "Pointill\xE9");
    EXPECT_FALSE(list.IsEditing());
    // The space key never toggles a check box.
    list.SetFocus();
    UiTestProcessEvents();
    EXPECT_FALSE(list.GetCheck(2)) << "before";
    UiTestKey(&list, VK_SPACE);
    EXPECT_FALSE(list.GetCheck(2));
}

TEST_F(ListTest, DeletingDuringAnEdit)
{
    for (int row = 0; row < 4; ++row)
        SetKind(row, 2, kEditorText);
    // The edited row goes: the edit is cancelled.
    ASSERT_TRUE(list.StartEdit(1, 2));
    UiTestChars(&list.editBox, "perdu");
    list.DeleteItem(1, FALSE);
    EXPECT_FALSE(list.IsEditing());
    EXPECT_EQ(Sent(LCX_CELLCHANGED), 0u);
    EXPECT_FALSE(list.editBox.IsWindowVisible());
    // Another row goes: the edit is committed first.
    ASSERT_TRUE(list.StartEdit(0, 2));
    UiTestChars(&list.editBox, "gard\xE9");
    // Three rows remain at this point. The commit has to come before the deletion, and the edited
    // row 0 keeps its number because the deleted row lies below it.
    list.DeleteItem(2, FALSE);
    ASSERT_EQ(Sent(LCX_CELLCHANGED), 1u);
    EXPECT_STREQ(list.GetItemText(0, 2).GetString(), "gard\xE9");
    EXPECT_EQ(list.GetItemCount(), 2);
}

TEST_F(ListTest, ColourCellTakesTheAcceptedColour)
{
    CListCellInfo info{static_cast<COLORREF>(-1), RGB(255, 255, 0), kEditorColour, ""};
    ASSERT_TRUE(list.SetCellColors(0, 1, info));
    // The first click opens the colour editor, which starts with the cell's background colour. A
    // second click, on the editor itself, opens the palette.
    Click(CellPoint(0, 1));
    ASSERT_EQ(list.activeEditor, &list.colourEditor);
    EXPECT_EQ(list.colourEditor.GetColor(), RGB(255, 255, 0));
    EXPECT_TRUE(list.colourEditor.IsWindowVisible());
    CRect r;
    list.colourEditor.GetClientRect(&r);
    UiTestMouse(&list.colourEditor, WM_LBUTTONDOWN, r.CenterPoint());
    UiTestMouse(&list.colourEditor, WM_LBUTTONUP, r.CenterPoint());
    // The open palette holds the mouse capture, which is how the test gets hold of a window it did
    // not create.
    auto* popup = dynamic_cast<CColourPalettePopup*>(CWnd::GetCapture());
    ASSERT_NE(popup, nullptr);
    // Element 13 is the blue swatch expected below. Its rectangle does not include the popup's
    // margin, so the margin is added in both directions to get a point in the window.
    const CRect swatch = popup->ElementRect(13);
    const CPoint over(swatch.CenterPoint().x + popup->Margin(), swatch.CenterPoint().y + popup->Margin());
    // The move comes before the release so that the palette has the swatch under the mouse when
    // the button goes up.
    UiTestMouse(popup, WM_MOUSEMOVE, over);
    UiTestMouse(popup, WM_LBUTTONUP, over);
    UiTestProcessEvents();
    ASSERT_EQ(Sent(LCX_CELLCHANGED), 1u);
    EXPECT_EQ(host->Of(LCX_CELLCHANGED)[0].wParam, 0u);
    EXPECT_EQ(host->Of(LCX_CELLCHANGED)[0].lParam, 1);
    // The accepted colour becomes the cell's background. The editor kind is kept, so the cell can
    // be edited again.
    EXPECT_EQ(list.GetCellColors(0, 1).background, RGB(0, 0, 255));
    EXPECT_EQ(list.GetCellColors(0, 1).editorKind, kEditorColour);
    EXPECT_FALSE(list.IsEditing());
}

TEST_F(ListTest, CheckModes)
{
    // Mode 3: read-only boxes.
    list.checkMode = 3;
    Click(CheckPoint(1));
    EXPECT_FALSE(list.GetCheck(1));
    EXPECT_EQ(Sent(LCX_CHECKCHANGED), 0u);
    // Mode 1: free boxes, each change told.
    list.checkMode = 1;
    Click(CheckPoint(0));
    Click(CheckPoint(2));
    EXPECT_TRUE(list.GetCheck(0));
    EXPECT_TRUE(list.GetCheck(2));
    ASSERT_EQ(Sent(LCX_CHECKCHANGED), 2u);
    EXPECT_EQ(host->Of(LCX_CHECKCHANGED)[1].wParam, 2u);
    // wParam is the row and lParam the mouse message that caused the change, so the parent can
    // tell which button was used.
    EXPECT_EQ(host->Of(LCX_CHECKCHANGED)[1].lParam, static_cast<LPARAM>(WM_LBUTTONDOWN));
    EXPECT_EQ(list.GetRowState(2) & (kRowSelected | kRowFocused), kRowSelected | kRowFocused);
    EXPECT_EQ(list.GetSelectedCount(), 1u);
    // Mode 2: one check at a time.
    list.checkMode = 2;
    // Rows 0 and 2 are still checked from mode 1. The click checks row 3 and clears both, yet
    // sends one message: the total goes from 2 to 3, not to 5.
    Click(CheckPoint(3));
    EXPECT_TRUE(list.GetCheck(3));
    EXPECT_FALSE(list.GetCheck(0));
    EXPECT_FALSE(list.GetCheck(2));
    EXPECT_EQ(Sent(LCX_CHECKCHANGED), 3u);
    // Mode 0: left to the list view, nothing told.
    list.checkMode = 0;
    Click(CheckPoint(1));
    EXPECT_TRUE(list.GetCheck(1));
    EXPECT_EQ(Sent(LCX_CHECKCHANGED), 3u);
}

TEST_F(ListTest, HeaderSortKeys)
{
    CImageList arrows;
    ASSERT_TRUE(LoadSortArrowImages(arrows));
    list.header.SetSortImages(&arrows);
    // The parent toggles the sort key when the header reports a click, so the clicks below take
    // the whole way from the mouse through HDN_ITEMCLICK to the key list.
    host->onNotify = [this](NMHDR* h) {
        if (h->code == HDN_ITEMCLICK)
            list.header.ToggleSortColumn(reinterpret_cast<NMHEADER*>(h)->iItem);
    };
    auto click = [this](int column, UINT flags) {
        CRect r;
        list.header.GetItemRect(column, &r);
        UiTestMouse(&list.header, WM_LBUTTONDOWN, r.CenterPoint(), flags);
        UiTestMouse(&list.header, WM_LBUTTONUP, r.CenterPoint(), flags);
    };
    auto keys = [this](int n) { return std::vector<int>(list.header.sortKeys, list.header.sortKeys + n); };
    click(2, 0);
    // A key is the column number plus one, negative when the order is reversed: column 2 gives 3,
    // then -3. Adding one lets column 0 have a sign too. The value -20 marks an unused place.
    EXPECT_EQ(keys(3), (std::vector<int>{3, -20, -20}));
    EXPECT_EQ(list.header.ArrowImage(2), 0);
    click(2, 0);
    EXPECT_EQ(keys(3), (std::vector<int>{-3, -20, -20}));
    EXPECT_EQ(list.header.ArrowImage(2), 1);
    // With Control held the column joins as a further key behind the first, which keeps its place
    // and direction.
    click(0, MK_CONTROL);
    EXPECT_EQ(keys(3), (std::vector<int>{-3, 1, -20}));
    // The image depends on the key's place and direction: 0 and 1 for the first key forward and
    // reversed, 2 for the second key forward. A column that is no key gives -1.
    EXPECT_EQ(list.header.ArrowImage(0), 2);
    EXPECT_EQ(list.header.ArrowImage(2), 1);
    // A plain click on a secondary key: the only key, reversed.
    click(0, 0);
    EXPECT_EQ(keys(3), (std::vector<int>{-1, -20, -20}));
    EXPECT_EQ(list.header.ArrowImage(0), 1);
    EXPECT_EQ(list.header.ArrowImage(2), -1);
}

TEST_F(ListTest, FilterDropDownAndColumnChooser)
{
    list.DeleteItems(1);
    for (const char* t : {"a", "B", "A", "b"})
        list.InsertItem(list.GetItemCount(), t);
    list.header.SetFilterBar(1);
    EXPECT_TRUE(list.header.GetStyle() & HDS_FILTERBAR);
    UiTestProcessEvents();
    auto openFilter = [this](int column) {
        CRect item;
        list.header.GetItemRect(column, &item);
        // The filter row lies below the item's rectangle, so the point is taken half an item
        // height under its bottom edge, 5 pixels in from the right where the button is.
        const CPoint button(item.right - 5, item.bottom + item.Height() / 2);
        UiTestMouse(&list.header, WM_LBUTTONDOWN, button);
        UiTestMouse(&list.header, WM_LBUTTONUP, button);
        UiTestProcessEvents();
    };
    // Without an open filter box this returns an empty list, so a comparison fails cleanly and no
    // null pointer is used.
    auto entries = [this]() {
        std::vector<std::string> out;
        for (int i = 0; list.filterBox && i < list.filterBox->GetCount(); ++i) {
            CString t;
            list.filterBox->GetLBText(i, t);
            out.push_back(t.GetString());
        }
        return out;
    };
    // Choice 0 offers the column's own texts after a blank entry, ignoring case: a, B, A, b shrink
    // to "a" and "B", each in the spelling that came first.
    list.header.filterChoice[0] = 0;
    openFilter(0);
    ASSERT_NE(list.filterBox, nullptr);
    EXPECT_EQ(list.filterColumn, 0);
    EXPECT_EQ(entries(), (std::vector<std::string>{"", "a", "B"}));
    EXPECT_TRUE(list.filterBox->GetDroppedState());
    // Choice 2 offers fixed entries and does not look at the rows, so none of the four texts
    // appears.
    list.header.filterChoice[0] = 2;
    openFilter(0);
    EXPECT_EQ(entries(), (std::vector<std::string>{"", "x?*"}));

    // Choosing an entry sets the filter; the empty entry clears it. The parent learns of it.
    auto filterText = [this]() {
        char buf[64] = {};
        // The header copies the filter into this buffer, whose size goes with it. The buffer
        // starts zeroed, so a cleared filter reads as an empty string.
        HD_TEXTFILTER tf{buf, sizeof buf};
        HDITEM hdi{};
        hdi.mask = HDI_FILTER;
        hdi.pvFilter = &tf;
        list.header.GetItem(0, &hdi);
        return std::string(buf);
    };
    host->log.clear();
    UiTestChooseComboItem(list.filterBox, 1);
    EXPECT_EQ(filterText(), "x?*");
    EXPECT_EQ(host->Of(WM_NOTIFY, HDN_FILTERCHANGE).size(), 1u);
    // The box is looked for only after the pending events have run, as it may be removed later
    // than the notification of its choice.
    UiTestProcessEvents();
    EXPECT_EQ(list.filterBox, nullptr);
    openFilter(0);
    UiTestChooseComboItem(list.filterBox, 0);
    EXPECT_EQ(filterText(), "");
    EXPECT_EQ(host->Of(WM_NOTIFY, HDN_FILTERCHANGE).size(), 2u);
    UiTestProcessEvents();
    EXPECT_EQ(list.filterBox, nullptr);
    // Sets the filter from code, without a box being opened.
    list.SetColumnFilter(0, "B*");
    EXPECT_EQ(filterText(), "B*");

    // The column chooser: hiding a column and showing it again gives it 50 pixels.
    list.columnChooser = 1;
    ASSERT_EQ(list.GetColumnWidth(0), 150);
    host->log.clear();
    auto rightClick = [this]() {
        CRect item;
        list.header.GetItemRect(0, &item);
        UiTestMouse(&list.header, WM_RBUTTONDOWN, item.CenterPoint());
        UiTestMouse(&list.header, WM_RBUTTONUP, item.CenterPoint());
    };
    // The answer must be queued before the click, because the menu takes it as soon as it opens.
    // Answer 1 toggles column 0.
    UiTestPushMenuAnswer(1);
    rightClick();
    EXPECT_EQ(list.GetColumnWidth(0), 0);
    UiTestPushMenuAnswer(1);
    rightClick();
    // The former width of 150 is not remembered; a column that is shown again starts at 50.
    EXPECT_EQ(list.GetColumnWidth(0), 50);
    const auto told = host->Of(WM_USER);
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0].wParam, 0u);
    EXPECT_EQ(told[0].lParam, 0);
    // Without the chooser a right click does nothing.
    list.columnChooser = 0;
    // An answer is queued all the same: if a menu did open, it would hide the column and the width
    // below would be 0.
    UiTestPushMenuAnswer(1);
    rightClick();
    EXPECT_EQ(list.GetColumnWidth(0), 50);
}

TEST_F(ListTest, DrawnColours)
{
    list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    CListCellInfo textOnly{RGB(255, 0, 0), static_cast<COLORREF>(-1), kEditorNone, ""};
    list.SetCellColors(0, 2, textOnly);
    CListCellInfo own{RGB(0, 0, 0), RGB(0, 160, 0), kEditorNone, ""};
    list.SetCellColors(1, 1, own);
    list.SetItemState(3, LVIS_SELECTED, LVIS_SELECTED);
    list.SetFocus();
    UiTestProcessEvents();
    // The texts are left-aligned and short, so 8 pixels in from the right edge shows only the
    // cell's background.
    auto blank = [this](int row, int column) {   // a point of the cell away from its text
        CRect r;
        list.GetSubItemRect(row, column, LVIR_LABEL, r);
        return CPoint(r.right - 8, r.CenterPoint().y);
    };
    CGrab g(&list);
    ASSERT_TRUE(g.ok);
    const CPoint p0 = blank(0, 1), p1 = blank(1, 2);
    EXPECT_EQ(g.At(p0.x, p0.y), list.evenRowColour);
    EXPECT_EQ(g.At(p1.x, p1.y), list.oddRowColour);
    // A text colour without background: the cell is painted like its row.
    const CPoint pt = blank(0, 2);
    EXPECT_EQ(g.At(pt.x, pt.y), RGB(229, 232, 239));
    const CPoint po = blank(1, 1);
    EXPECT_EQ(g.At(po.x, po.y), RGB(0, 160, 0));
    // A selected row keeps the highlight under the translucent blue.
    const COLORREF selection = CWnd::GetFocus() == &list ? GetSysColor(COLOR_HIGHLIGHT) : GetSysColor(COLOR_BTNFACE);
    const CPoint ps = blank(3, 2);
    // The tolerance of 2 leaves room for rounding in the blend.
    EXPECT_TRUE(Near(g.At(ps.x, ps.y), Blend(selection, RGB(0, 0, 200), 75), 2))
        << std::hex << g.At(ps.x, ps.y) << " " << Blend(selection, RGB(0, 0, 200), 75);

    // The empty list's text shows below the header only while there are no rows.
    list.emptyText = "Aucun calque";
    CRect head;
    list.header.GetItemRect(0, &head);
    CRect client;
    list.GetClientRect(&client);
    // Counts dark pixels in a strip below the header. It runs from x 155 to 244, inside column 1,
    // which spans 150 to 250 and has no cell text, so dark pixels there come from the empty list's
    // text.
    auto darkBelowHeader = [&](int from, int to) {
        CGrab e(&list);
        int dark = 0;
        for (int y = head.bottom + from; y < head.bottom + to; ++y)
            for (int x = 155; x < 245; ++x)   // the empty "Couleur" column
                dark += GetRValue(e.At(x, y)) < 80 && GetGValue(e.At(x, y)) < 80 ? 1 : 0;
        return dark;
    };
    EXPECT_EQ(darkBelowHeader(18, 30), 0);
    list.DeleteItems(1);
    EXPECT_GT(darkBelowHeader(8, 30), 10);
    // A row with an empty text still counts as a row, so the message must go away.
    list.InsertItem(0, "");
    EXPECT_EQ(darkBelowHeader(18, 30), 0);
}

TEST_F(ListTest, YieldingColumnGivesWayOnce)
{
    list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    CRect client;
    list.GetClientRect(&client);
    list.SetColumnWidth(0, 150);
    list.SetColumnWidth(1, 100);
    // The widths add up to the client width, 150 + 100 + (width - 250), so the columns fill the
    // list exactly and any loss of width must be taken from one of them.
    list.SetColumnWidth(2, client.Width() - 250);
    list.yieldingColumn = 2;
    UiTestProcessEvents();
    const int before = list.GetColumnWidth(2);
    list.Invalidate();
    UiTestProcessEvents();
    EXPECT_EQ(list.GetColumnWidth(2), before);   // the rows do not overflow
    // With the first four this makes 34 rows, more than the list can show. The vertical scroll bar
    // appears and takes its width from the client area, and the yielding column shrinks by that
    // amount.
    for (int i = 0; i < 30; ++i)
        list.InsertItem(list.GetItemCount(), "rang");
    // The column is adjusted in the course of a repaint, so each check needs an Invalidate
    // followed by the pending events.
    list.Invalidate();
    UiTestProcessEvents();
    EXPECT_EQ(list.GetColumnWidth(2), before - GetSystemMetrics(SM_CXVSCROLL));
    list.Invalidate();
    UiTestProcessEvents();
    // Two more repaints show that the scroll bar's width is taken off once and not again with each
    // paint.
    list.Invalidate();
    UiTestProcessEvents();
    EXPECT_EQ(list.GetColumnWidth(2), before - GetSystemMetrics(SM_CXVSCROLL));
}

TEST(ListDrawing, ShortenText)
{
    UiTestReset();
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CFont font;
    font.CreatePointFont(90, "Arial");
    dc.SelectObject(&font);
    EXPECT_STREQ(ShortenText(&dc, "", 10, 4).GetString(), "");
    EXPECT_STREQ(ShortenText(&dc, "Court", 200, 4).GetString(), "Court");
    // The last argument is space kept free within the width: of 80 pixels 12 are reserved, so text
    // and dots together may take 68.
    const CString s = ShortenText(&dc, "Un texte bien trop long pour sa colonne", 80, 12);
    EXPECT_EQ(s.Right(3), CString("..."));
    EXPECT_LE(dc.GetTextExtent(s).cx + 12, 80);
    // The text must not be cut more than needed. Worked out, the unused space has to be less than
    // two widths of an x.
    EXPECT_GT(dc.GetTextExtent(s + "x").cx + 12, 80 - dc.GetTextExtent("x").cx);
    // The dots are the shortest result, even where they are wider than the 2 pixels allowed.
    EXPECT_STREQ(ShortenText(&dc, "abc", 2, 4).GetString(), "...");
}

// Runs the same list with owner drawing, so the text is painted by the list class in its item
// drawing. The style is set before the base SetUp, which creates the window.
class OwnerDrawnListTest : public ListTest
{
protected:
    void SetUp() override
    {
        extraStyle = LVS_OWNERDRAWFIXED;
        ListTest::SetUp();
    }
};

TEST_F(OwnerDrawnListTest, RightAlignedTextThatDoesNotFitIsShortenedToTheLeft)
{
    LVCOLUMN col{};
    // The mask names the format alone, so the column keeps its title and width.
    col.mask = LVCF_FMT;
    col.fmt = LVCFMT_RIGHT;
    list.SetColumn(2, &col);
    list.SetColumnWidth(2, 90);
    list.SetItemText(0, 2, "Un texte beaucoup trop long");
    list.SetItemText(1, 2, "ok");
    UiTestProcessEvents();
    CGrab g(&list);
    ASSERT_TRUE(g.ok);
    // Returns the first and last x with a dark pixel, counted from the cell's left edge, or -1 for
    // both when there is none. Two pixel lines at the top and bottom are left out to keep clear of
    // the row's borders.
    auto darkColumns = [&](int row) {
        CRect r;
        list.GetSubItemRect(row, 2, LVIR_LABEL, r);
        int first = -1, last = -1;
        for (int x = r.left; x < r.right; ++x)
            for (int y = r.top + 2; y < r.bottom - 2; ++y)
                if (GetRValue(g.At(x, y)) < 100 && GetBValue(g.At(x, y)) < 100) {
                    if (first < 0)
                        first = x - r.left;
                    last = x - r.left;
                }
        return std::make_pair(first, last);
    };
    const auto longText = darkColumns(0), shortText = darkColumns(1);
    ASSERT_GE(longText.first, 0);
    ASSERT_GE(shortText.first, 0);
    // In a column 90 pixels wide the long text must start within the first 12 pixels, while "ok"
    // starts beyond 40 and ends beyond 70, near the right edge.
    EXPECT_LT(longText.first, 12);      // left-aligned, 6 pixels in
    EXPECT_GT(shortText.first, 40);     // right-aligned
    EXPECT_GT(shortText.second, 70);
}

TEST_F(ListTest, Screenshot)
{
    host->MoveWindow(40, 40, 460, 330);
    list.MoveWindow(10, 10, 430, 290);
    CImageList arrows;
    ASSERT_TRUE(LoadSortArrowImages(arrows));
    list.header.SetSortImages(&arrows);
    list.header.ToggleSortColumn(0);
    list.header.SetFilterBar(1);
    list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES | LVS_EX_GRIDLINES);
    list.EnableGroupView(TRUE);
    LVGROUP g{};
    g.cbSize = sizeof g;
    g.mask = LVGF_HEADER | LVGF_GROUPID;
    g.pszHeader = const_cast<LPTSTR>("Calques du document");
    g.iGroupId = 1;
    // Index -1 appends the group. The structure is reused for the second one, so the title and the
    // id must both be changed before the next call.
    list.InsertGroup(-1, &g);
    g.pszHeader = const_cast<LPTSTR>("Calques syst\xE8me");
    g.iGroupId = 2;
    list.InsertGroup(-1, &g);
    const COLORREF colours[] = {RGB(255, 0, 0), RGB(0, 147, 0), RGB(0, 0, 255), RGB(255, 215, 0)};
    for (int row = 0; row < 4; ++row) {
        // Rows 0 and 1 go to group 2 and rows 2 and 3 to group 1. Group 1 was added first, so on
        // screen the rows are not in the order of their numbers.
        list.SetItemGroup(row, row < 2 ? 2 : 1);
        CListCellInfo c{static_cast<COLORREF>(-1), colours[row], kEditorColour, ""};
        list.SetCellColors(row, 1, c);
        CListCellInfo t{static_cast<COLORREF>(-1), static_cast<COLORREF>(-1), kEditorText, ""};
        list.SetCellColors(row, 2, t);
    }
    list.SetItemCheck(0, TRUE);
    list.SetItemCheck(3, TRUE);
    // The edit is left open while the picture is taken, so the editor shows in it with the typed
    // text.
    ASSERT_TRUE(list.StartEdit(2, 2));
    UiTestChars(&list.editBox, "Pointill\xE9");
    UiTestProcessEvents();
    EXPECT_TRUE(UiTestSaveWindowImage(host.get(), DocImage("list_ctrl_ex.png").c_str()));
    // Closes the editor without storing the text, so no cell change is sent during the teardown.
    list.EndEdit(FALSE);
}
