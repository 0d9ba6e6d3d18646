// The two tool-list pages inside the tool page: add, delete, modify and select, the sort keys
// by header clicks shared by both pages, the header filters, the type filter message and the
// sizing of the list.
#include "ToolPagesTestKit.h"

#include <memory>
#include <vector>

#include "controls/ListCtrlEx.h"
#include "tools/pages/ToolUsiCondCoupeDlg.h"
#include "tools/pages/ToolUsiDlg.h"

namespace toollists_test {

using L = CToolListPage;

// Fixture that opens the tool page on one edited tool inside a recording host window. The tool
// lists are reached through global functions and the sort keys are static, so a test fills the
// lists before Open and the fixture puts the keys back afterwards.
class ToolListPagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UiTestReset();
        // The keys outlive a page, so the current ones are kept aside and each slot set to
        // SORT_END. Rows then start in list order, which lets the tests address them by index.
        std::copy(std::begin(L::s_SortKeys), std::end(L::s_SortKeys), savedKeys);
        std::fill(std::begin(L::s_SortKeys), std::end(L::s_SortKeys), L::SORT_END);
    }
    void TearDown() override
    {
        // The page is a child window of the host, so it goes first, while its own object still
        // exists. The handle tests cover a test that stopped before its windows were created.
        if (page && page->m_hWnd)
            page->DestroyWindow();
        page.reset();
        if (host.m_hWnd)
            host.DestroyWindow();
        std::copy(std::begin(savedKeys), std::end(savedKeys), L::s_SortKeys);
        UiTestReset();
    }
    // Tools of the document's list: a drill, then cutters.
    void FillDocument(std::initializer_list<double> diameters, const char* names[] = nullptr,
                      CToolList& target = Tool_DocumentList())
    {
        int i = 0;
        for (double d : diameters) {
            auto* t = new CTool;
            // The first diameter makes a drill of type 1, the others cutters of type 0: {8, 5, 12,
            // 6} gives a drill of 8 and cutters of 5, 12 and 6. When names are given, there must
            // be at least one per diameter.
            SetTool(*t, i == 0 ? TOOL_FAMILY_DRILL : TOOL_FAMILY_MILL, i == 0 ? 1 : 0, d);
            if (names)
                t->description = names[i];
            target.AddTail(t);
            ++i;
        }
    }
    void Open(int editIndex = 0)
    {
        ASSERT_TRUE(host.Open());
        page = std::make_unique<CToolUsiDlg>(&edited);
        // Set before Create, so the index is already there when the window is built. Zero leaves
        // the page without this call.
        if (editIndex)
            page->SetEditTool(editIndex);
        ASSERT_TRUE(page->Create(CToolUsiDlg::IDD, &host));
        page->MoveWindow(0, 0, 740, 580);
        page->ShowWindow(SW_SHOW);
        UiTestProcessEvents();
    }
    // Reads the texts as displayed, from top to bottom, so one comparison checks both the order of
    // the rows and which rows a filter left.
    static std::vector<CString> Column(L* list, int column)
    {
        std::vector<CString> out;
        CListCtrlEx* c = list->GetListCtrl();
        for (int row = 0; row < c->GetItemCount(); ++row)
            out.push_back(c->GetItemText(row, column));
        return out;
    }
    static void SelectRows(L* list, std::initializer_list<int> rows)
    {
        CListCtrlEx* c = list->GetListCtrl();
        // Selected states add up and an earlier click may have left a row selected, so all rows
        // are cleared first. An empty list of rows therefore means no selection.
        for (int row = 0; row < c->GetItemCount(); ++row)
            c->SetItemState(row, 0, LVIS_SELECTED);
        for (int row : rows)
            c->SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    }
    static void ClickHeader(L* list, int column, UINT flags = 0)
    {
        CListCtrlEx* c = list->GetListCtrl();
        CRect r;
        c->header.GetItemRect(column, &r);
        // Aims near the top edge instead of the centre, so that on a header with a filter bar the
        // click lands on the column title.
        CPoint at(r.CenterPoint().x, r.top + 4);
        UiTestMouse(&c->header, WM_LBUTTONDOWN, at, flags);
        UiTestMouse(&c->header, WM_LBUTTONUP, at, flags);
        UiTestProcessEvents();
    }

    ToolListsClean clean;
    // Copied whole in both directions, so it must have as many entries as s_SortKeys.
    signed char savedKeys[L::COLUMN_COUNT];
    CRecordingHost host;
    // The page is given the address of this tool. It is declared before the page, so it is
    // destroyed after it.
    CTool edited;
    std::unique_ptr<CToolUsiDlg> page;
};

TEST_F(ToolListPagesTest, AnEqualToolWithOtherConditionsAddsNoRow)
{
    SetTool(edited, TOOL_FAMILY_MILL, 0, 10);
    Open();
    L* db = page->GetDatabasePage();
    UiTestClickButton(db, L::IDC_ADD);
    ASSERT_EQ(db->GetListCtrl()->GetItemCount(), 1);
    EXPECT_EQ(Tool_DatabaseList().modified, 1);
    EXPECT_EQ(db->GetListCtrl()->GetNextItem(-1, LVNI_SELECTED), 0);
    // Cleared so that the zero expected below proves the second click left the list unmodified.
    Tool_DatabaseList().modified = 0;
    edited.cut_conditions.spindle.SetValue(4321);
    // Copies the new spindle value into the page's controls, so that reading them back does not
    // restore the old one.
    page->GetConditionsPage()->UpdateData(FALSE);
    UiTestClickButton(db, L::IDC_ADD);
    EXPECT_EQ(db->GetListCtrl()->GetItemCount(), 1);
    EXPECT_EQ(Tool_DatabaseList().GetCount(), 1);
    EXPECT_EQ(Tool_DatabaseList().modified, 0);
    // Another diameter is another tool.
    edited.diameter.SetValue(12);
    page->RefreshPages();
    UiTestClickButton(db, L::IDC_ADD);
    EXPECT_EQ(db->GetListCtrl()->GetItemCount(), 2);
    // With no sort key the added tool comes last, at row 1, and the selection moves to it.
    EXPECT_EQ(db->GetListCtrl()->GetNextItem(-1, LVNI_SELECTED), 1);
}

TEST_F(ToolListPagesTest, DeletingThreeSelectedRows)
{
    // "Détruire" is on the database page only.
    FillDocument({5, 6, 8, 10}, nullptr, Tool_DatabaseList());
    Open();
    L* db = page->GetDatabasePage();
    EXPECT_EQ(page->GetUsedToolsPage()->GetDlgItem(L::IDC_DELETE), nullptr);
    ASSERT_EQ(db->GetListCtrl()->GetItemCount(), 4);
    // The row left out lies between selected ones, so row indices shift during the deletion.
    // Finding this same pointer at row 0 afterwards shows that the right tool stayed.
    CTool* kept = db->GetTool(2);
    SelectRows(db, {0, 1, 3});
    Tool_DatabaseList().modified = 0;
    UiTestClickButton(db, L::IDC_DELETE);
    EXPECT_EQ(Tool_DatabaseList().GetCount(), 1);
    EXPECT_EQ(db->GetTool(0), kept);
    EXPECT_EQ(db->GetListCtrl()->GetItemCount(), 1);
    EXPECT_EQ(Tool_DatabaseList().modified, 1);
    EXPECT_TRUE(UiTestMessageBoxTexts().empty());
}

TEST_F(ToolListPagesTest, ModifyAndDeleteWithoutASelection)
{
    FillDocument({5, 6}, nullptr, Tool_DatabaseList());
    Open();
    L* db = page->GetDatabasePage();
    SelectRows(db, {});
    UiTestClickButton(db, L::IDC_MODIFY);
    UiTestClickButton(db, L::IDC_DELETE);
    ASSERT_EQ(UiTestMessageBoxTexts().size(), 2u);
    for (const CString& t : UiTestMessageBoxTexts())
        EXPECT_EQ(t, CString("Erreur: Pas d'outil selectionn\xE9 dans la liste"));
    EXPECT_EQ(Tool_DatabaseList().GetCount(), 2);
}

TEST_F(ToolListPagesTest, ModifyGivesTheRowTheEditedTool)
{
    FillDocument({5, 6});
    Open();
    L* used = page->GetUsedToolsPage();
    // Taken before the click: reading the new values through this pointer shows that the tool is
    // changed in place and not replaced by another object.
    CTool* second = used->GetTool(1);
    SelectRows(used, {1});
    SetTool(edited, TOOL_FAMILY_MILL, 0, 14);
    edited.cut_conditions.spindle.SetValue(2500);
    page->RefreshPages();
    UiTestClickButton(used, L::IDC_MODIFY);
    EXPECT_EQ(second->diameter.GetValue(), 14);
    EXPECT_EQ(second->cut_conditions.spindle.GetValue(), 2500);
    EXPECT_EQ(used->GetListCtrl()->GetItemText(1, 2), CString("14"));
    EXPECT_EQ(used->GetListCtrl()->GetItemCount(), 2);
    EXPECT_EQ(used->GetListCtrl()->GetNextItem(-1, LVNI_SELECTED), 1);
    EXPECT_EQ(Tool_DocumentList().modified, 1);
}

TEST_F(ToolListPagesTest, SelectTakesTheToolAndKeepsTheConditionsChoice)
{
    FillDocument({5, 6});
    Tool_DocumentList().GetTail()->cut_conditions.spindle.SetValue(7777);
    Open();
    CToolUsiCondCoupeDlg* conditions = page->GetConditionsPage();
    // Set to a known value before the selection. The tool brings its own spindle value, 7777, but
    // this choice must still be 0 afterwards.
    conditions->useToolConditions = 0;
    L* used = page->GetUsedToolsPage();
    SelectRows(used, {1});
    UiTestClickButton(used, L::IDC_SELECT);
    EXPECT_EQ(edited.diameter.GetValue(), 6);
    EXPECT_EQ(edited.cut_conditions.spindle.GetValue(), 7777);
    EXPECT_EQ(conditions->useToolConditions, 0);
    // The conditions page still points to the edited tool: the values were copied into it, and the
    // page was not switched to the list's tool.
    EXPECT_EQ(conditions->GetTool(), &edited);
}

TEST_F(ToolListPagesTest, HeaderClicksSortAndTheKeysAreShared)
{
    FillDocument({8, 5, 12, 6});
    Open();
    L* used = page->GetUsedToolsPage();
    L* db = page->GetDatabasePage();
    ClickHeader(used, 2);
    // The order is numeric: compared as text, "12" would come before "5".
    EXPECT_EQ(Column(used, 2), (std::vector<CString>{"5", "6", "8", "12"}));
    // A key is the column index plus one, negative for descending order, so column 0 can carry a
    // sign too. Column 2 gives 3, then -3 on the second click.
    EXPECT_EQ(L::s_SortKeys[0], 3);
    ClickHeader(used, 2);
    EXPECT_EQ(Column(used, 2), (std::vector<CString>{"12", "8", "6", "5"}));
    EXPECT_EQ(L::s_SortKeys[0], -3);
    // Ctrl: a second key after the first.
    ClickHeader(used, 0, MK_CONTROL);
    EXPECT_EQ(L::s_SortKeys[0], -3);
    EXPECT_EQ(L::s_SortKeys[1], 1);
    // The database page starts from the shared keys: a click on its type column alone keeps
    // only that key.
    ClickHeader(db, 0);
    // The shared keys were -3 then 1. Column 0 was already ascending, so this click turns it to
    // -1, and without Ctrl the diameter key is dropped.
    EXPECT_EQ(L::s_SortKeys[0], -1);
    EXPECT_EQ(L::s_SortKeys[1], L::SORT_END);
}

TEST_F(ToolListPagesTest, HeaderFiltersAndTheTypeFilterMessage)
{
    const char* names[] = {"foret 12", "Fraise 3 dents", "fraise 12 ebauche", "FRAISE finition"};
    // The database page has the filter bar.
    for (int i = 0; i < 4; ++i) {
        auto* t = new CTool;
        SetTool(*t, i == 0 ? TOOL_FAMILY_DRILL : TOOL_FAMILY_MILL, i == 0 ? 1 : 0, 4 + i);
        t->description = names[i];
        Tool_DatabaseList().AddTail(t);
    }
    Open();
    L* db = page->GetDatabasePage();
    CListCtrlEx* list = db->GetListCtrl();
    ASSERT_TRUE(list->header.filterBar);
    ASSERT_EQ(list->GetItemCount(), 4);
    // No description contains a question mark, yet all four rows stay: the marks are not searched
    // for as literal text.
    list->SetColumnFilter(1, "???");
    UiTestProcessEvents();
    EXPECT_EQ(list->GetItemCount(), 4);
    // The text may stand anywhere in the cell: at the end of "foret 12", in the middle of "fraise
    // 12 ebauche".
    list->SetColumnFilter(1, "12");
    UiTestProcessEvents();
    EXPECT_EQ(Column(db, 1), (std::vector<CString>{"foret 12", "fraise 12 ebauche"}));
    // Upper and lower case count as equal, so "Fraise", "fraise" and "FRAISE" all match and only
    // the drill is left out.
    list->SetColumnFilter(1, "fraise");
    UiTestProcessEvents();
    EXPECT_EQ(list->GetItemCount(), 3);
    list->SetColumnFilter(1, "");
    UiTestProcessEvents();
    EXPECT_EQ(list->GetItemCount(), 4);
    // The parameters page names the type: the type column narrows; an empty text clears it.
    const CString drillType = L::GetCellText(*Tool_DatabaseList().GetHead(), 1);
    // The message carries a bare pointer to the text. SendMessage returns only after the message
    // is handled, so the string stays alive long enough.
    db->SendMessage(L::WM_SET_TYPE_FILTER, reinterpret_cast<WPARAM>(drillType.GetString()), 0);
    UiTestProcessEvents();
    EXPECT_EQ(Column(db, 1), (std::vector<CString>{"foret 12"}));
    UiTestSaveWindowImage(page.get(), DocImage("tool_lists_372_filtered.png").c_str());
    db->SendMessage(L::WM_SET_TYPE_FILTER, reinterpret_cast<WPARAM>(""), 0);
    UiTestProcessEvents();
    EXPECT_EQ(list->GetItemCount(), 4);
    // The document page has no filter bar: the message does nothing there.
    L* used = page->GetUsedToolsPage();
    EXPECT_FALSE(used->GetListCtrl()->header.filterBar);
}

TEST_F(ToolListPagesTest, TheListFollowsThePageSize)
{
    FillDocument({5});
    Open(1);
    L* used = page->GetUsedToolsPage();
    used->MoveWindow(0, 0, 500, 300);
    UiTestProcessEvents();
    CRect client, r;
    used->GetClientRect(&client);
    used->GetListCtrl()->GetWindowRect(&r);
    // GetWindowRect gives screen coordinates, which must be converted before they are compared
    // with the page's client area.
    used->ScreenToClient(&r);
    EXPECT_EQ(r.Width(), client.Width() - 20);
    EXPECT_EQ(r.bottom, client.bottom - 30);
    // A second, smaller size checks that the list also shrinks and that its margins stay at 20 and
    // 30 instead of growing with each resize.
    used->MoveWindow(0, 0, 420, 260);
    UiTestProcessEvents();
    used->GetClientRect(&client);
    used->GetListCtrl()->GetWindowRect(&r);
    used->ScreenToClient(&r);
    EXPECT_EQ(r.Width(), client.Width() - 20);
    EXPECT_EQ(r.bottom, client.bottom - 30);
}

} // namespace toollists_test
