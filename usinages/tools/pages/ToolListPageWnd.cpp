// The window of the tool list pages (dialogs 372 and 373): the list control with its rows,
// the selection and the buttons.
#include "tools/ToolList.h"

#include "base/msgbox.h"
#include "controls/ListCtrlEx.h"
#include "tools/Tool.h"
#include "tools/pages/ToolUsiDlg.h"
#include "ui/SysUi.h"

namespace {

const char* const kColumnTitles[CToolListPage::COLUMN_COUNT] = {
    "Type", "Description", "Diametre", "Rayon", "(L1 ou C) Lg Coupe ou Cercle inscrit",
    "N\xB0 Poche", "(L2) L.Depassante", "Corr R", "Corr L"};

// The header filter texts of the nine columns.
void FilterTexts(CListCtrlEx* list, CString* filters)
{
    for (int c = 0; c < CToolListPage::COLUMN_COUNT; ++c) {
        filters[c].Empty();
        // Without a header window or filter bar the text stays empty for this column.
        if (!list->header.m_hWnd || !list->header.filterBar)
            continue;
        // A fresh zeroed buffer per column, so a filter that returns nothing leaves no text from
        // the column before.
        char buffer[260] = {};
        HD_TEXTFILTER tf{buffer, static_cast<int>(sizeof buffer)};
        HDITEM hdi{};
        hdi.mask = HDI_FILTER;
        hdi.type = HDFT_ISSTRING;
        hdi.pvFilter = &tf;
        if (list->header.GetItem(c, &hdi))
            filters[c] = buffer;
    }
}

void NoSelectionMessage()
{
    AfxMessageBox("Erreur: Pas d'outil selectionn\xE9 dans la liste", MB_OK | MB_ICONEXCLAMATION);
}

} // namespace

void CToolListPage::BuildTemplate(CDialogTemplate& t)
{
    t.Caption(m_nDialogId == IDD_DOCUMENT ? "Outils Utilis\xE9s" : "Bd Outils").Font("MS Sans Serif", 8).PlacedByCode();
    CDlgItem list;
    list.className = WC_LISTVIEW;
    list.id = IDC_LIST;
    list.style = LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP;
    list.width = 680;
    list.height = 110;
    t.Row().Add(list).Grow();
    t.Row();
    // The document page gets neither the add nor the delete button, which is why GetDlgItem
    // results are tested wherever the buttons are used.
    if (m_nDialogId != IDD_DOCUMENT)
        t.Button(IDC_ADD, "Ajouter", BS_PUSHBUTTON | WS_TABSTOP, 90);
    t.Button(IDC_MODIFY, "Modifier", BS_PUSHBUTTON | WS_TABSTOP, 90)
        .Button(IDC_SELECT, "Selectionner", BS_PUSHBUTTON | WS_TABSTOP, 90);
    if (m_nDialogId != IDD_DOCUMENT)
        t.Button(IDC_DELETE, "D\xE9truire", BS_PUSHBUTTON | WS_TABSTOP, 90);
    t.Stretch();
}

BOOL CToolListPage::OnInitDialog()
{
    CTabPageSSL::OnInitDialog();
    // The tools are loaded before FillList below asks for them.
    Load(FALSE);
    auto list = std::make_unique<CListCtrlEx>();
    // When the control cannot be taken over, m_pListCtrl is left unset and the page stays without
    // rows; the other methods test the pointer before using it.
    if (!list->SubclassDlgItem(IDC_LIST, this))
        return TRUE;
    m_pListCtrl = list.get();
    // Ownership goes to m_listCtrlOwner; m_pListCtrl is a plain pointer to the same object and
    // must be cleared along with it.
    m_listCtrlOwner = std::move(list);
    m_pListCtrl->SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_INFOTIP);
    for (int c = 0; c < COLUMN_COUNT; ++c) {
        m_pListCtrl->InsertColumn(c, kColumnTitles[c], c < 2 ? LVCFMT_LEFT : LVCFMT_RIGHT, s_ColumnWidths[c]);
        m_pListCtrl->header.filterChoice[c] = c == 0 ? 0 : (c == 1 ? 2 : 1);
    }
    m_pListCtrl->header.SetFilterBar(m_nDialogId != IDD_DOCUMENT ? 1 : 0);
    std::copy(std::begin(s_SortKeys), std::end(s_SortKeys), m_pListCtrl->header.sortKeys);
    // Loaded once and shared by the pages; being static, it outlives every header that points to
    // it.
    static CImageList arrows;
    if (!arrows.m_hImageList)
        LoadSortArrowImages(arrows);
    m_pListCtrl->header.SetSortImages(&arrows);
    FillList();
    toolTip.Create(this);
    toolTip.Activate(TRUE);
    if (CWnd* b = GetDlgItem(IDC_ADD))
        toolTip.AddTool(b, "Ajouter dans la base, l'outil defini par ses parametres et ses condtns de cpes");
    // The literal is split after \xE9 because the "f" that follows would be read as another
    // hexadecimal digit.
    if (CWnd* b = GetDlgItem(IDC_MODIFY))
        toolTip.AddTool(b, "Rmplcr les paramtrs de l'outil selectionn\xE9 dans la liste par ceux d\xE9" "finis + haut.");
    if (CWnd* b = GetDlgItem(IDC_SELECT))
        toolTip.AddTool(b, "Copiez + haut les parametres de l'outil selectionn\xE9 dans la liste");
    if (CWnd* b = GetDlgItem(IDC_DELETE))
        toolTip.AddTool(b, "D\xE9truire l'outil s\xE9lectionn\xE9 dans la liste");
    m_bFilter = m_nDialogId != IDD_DOCUMENT;
    return TRUE;
}

// Accepts any row number, so the -1 of an empty selection can be passed straight in and gives
// null.
CTool* CToolListPage::RowTool(int row) const
{
    if (!m_pListCtrl || row < 0 || row >= m_pListCtrl->GetItemCount())
        return nullptr;
    return reinterpret_cast<CTool*>(m_pListCtrl->GetItemUserData(row));
}

// Rebuilds the rows from the current sort keys and filter texts. The selection goes with the old
// rows, so callers that want to keep it remember the tool, not the row number.
void CToolListPage::FillList()
{
    if (!m_pListCtrl)
        return;
    m_pListCtrl->DeleteAllItems();
    std::vector<CTool*> rows;
    CString filters[COLUMN_COUNT];
    FilterTexts(m_pListCtrl, filters);
    GetRows(rows, s_SortKeys, filters);
    for (size_t i = 0; i < rows.size(); ++i)
        AddRow(static_cast<int>(i), rows[i]);
}

void CToolListPage::AddRow(int position, CTool* tool)
{
    if (!m_pListCtrl || !tool)
        return;
    const int row = m_pListCtrl->InsertItem(position, GetCellText(*tool, 1));
    if (row < 0)
        return;
    // Cell texts are numbered from 1 and list columns from 0: text 2 goes into column 1. Text 1
    // was set by the insertion.
    for (int c = 2; c <= COLUMN_COUNT; ++c)
        m_pListCtrl->SetItemText(row, c - 1, GetCellText(*tool, c));
    // This pointer is what RowTool returns; it does not own the tool, so the row must go before
    // the tool is deleted.
    m_pListCtrl->SetItemUserData(row, reinterpret_cast<DWORD_PTR>(tool));
}

// Selects the tool's row alone, then loads the tool into the editor through OnSelect. A null tool,
// or one filtered out, clears the selection and leaves the editor untouched.
void CToolListPage::SelectTool(CTool* tool)
{
    if (!m_pListCtrl)
        return;
    for (int row = 0; row < m_pListCtrl->GetItemCount(); ++row) {
        const bool mine = tool && RowTool(row) == tool;
        m_pListCtrl->SetItemState(row, mine ? LVIS_SELECTED | LVIS_FOCUSED : 0, LVIS_SELECTED | LVIS_FOCUSED);
        if (mine)
            m_pListCtrl->EnsureVisible(row, FALSE);
    }
    OnSelect();
}

void CToolListPage::OnSelect()
{
    if (!m_pListCtrl)
        return;
    CTool* tool = RowTool(m_pListCtrl->GetNextItem(-1, LVNI_SELECTED));
    if (!tool || !editor)
        return;
    editor->TakeTool(*tool);
}

// The editor's tool must pass validation before AddEdited stores it; a negative index means it was
// not stored and the list stays unchanged.
void CToolListPage::OnAdd()
{
    if (!editor || !m_pListCtrl)
        return;
    // 1.
    if (!editor->ValidateTool())
        return;
    // 2.
    const int index = AddEdited(*editor->GetTool());
    if (index < 0)
        return;
    // 3.
    CTool* added = GetTool(index);
    // The new row goes to the end whatever the sort order and filters; the next FillList applies
    // them.
    AddRow(m_pListCtrl->GetItemCount(), added);
    editor->RefreshPages();
    for (int row = 0; row < m_pListCtrl->GetItemCount(); ++row) {
        const bool mine = RowTool(row) == added;
        m_pListCtrl->SetItemState(row, mine ? LVIS_SELECTED | LVIS_FOCUSED : 0, LVIS_SELECTED | LVIS_FOCUSED);
        if (mine)
            m_pListCtrl->EnsureVisible(row, FALSE);
    }
}

void CToolListPage::OnDelete()
{
    if (!m_pListCtrl)
        return;
    int row = m_pListCtrl->GetNextItem(-1, LVNI_SELECTED);
    if (row < 0) {
        NoSelectionMessage();
        return;
    }
    // Deletes every selected row. The search restarts from the top each time, since a deletion
    // shifts the rows below it.
    while (row >= 0) {
        // Read before the row is deleted, as the row holds the only link to the tool used here.
        CTool* tool = RowTool(row);
        m_pListCtrl->SetItemState(row, 0, LVIS_SELECTED);
        // An edit in progress is closed before its row disappears.
        m_pListCtrl->EndEdit(FALSE);
        m_pListCtrl->DeleteItem(row, FALSE);
        DeleteTool(tool);
        row = m_pListCtrl->GetNextItem(-1, LVNI_SELECTED);
    }
}

// Overwrites the selected tool's record with the editor's data, keeping the same CTool object so
// that pointers to it remain valid. Only the first selected row is treated.
void CToolListPage::OnModify()
{
    if (!m_pListCtrl)
        return;
    const int row = m_pListCtrl->GetNextItem(-1, LVNI_SELECTED);
    CTool* tool = RowTool(row);
    if (!tool) {
        NoSelectionMessage();
        return;
    }
    // Nothing in the list or the record changes unless the editor accepts its own data.
    if (!editor || !editor->SaveTool())
        return;
    ModifyTool(tool, *editor->GetTool());
    Tool_Clear_Shape(*tool);
    AddRow(row, tool);
    // The refreshed row was inserted above the old one: for row 3 the new one is at 3 and the old
    // one, now at 4, is removed.
    m_pListCtrl->DeleteItem(row + 1, FALSE);
    editor->RefreshPages();
    m_pListCtrl->SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// The header works on a copy of the sort keys: they are copied in, toggled for the clicked column
// and copied back before the refill, because FillList sorts by s_SortKeys. The selected tool is
// then found again by pointer, as its row may have changed.
void CToolListPage::OnColumnClick(int column)
{
    if (!m_pListCtrl)
        return;
    CTool* selected = RowTool(m_pListCtrl->GetNextItem(-1, LVNI_SELECTED));
    std::copy(std::begin(s_SortKeys), std::end(s_SortKeys), m_pListCtrl->header.sortKeys);
    m_pListCtrl->header.ToggleSortColumn(column);
    std::copy(m_pListCtrl->header.sortKeys, m_pListCtrl->header.sortKeys + COLUMN_COUNT, s_SortKeys);
    FillList();
    if (selected)
        for (int row = 0; row < m_pListCtrl->GetItemCount(); ++row)
            if (RowTool(row) == selected) {
                m_pListCtrl->SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
                m_pListCtrl->EnsureVisible(row, FALSE);
            }
}

void CToolListPage::OnFilterChange()
{
    if (!m_pListCtrl)
        return;
    CTool* selected = RowTool(m_pListCtrl->GetNextItem(-1, LVNI_SELECTED));
    // Drawing is off during the refill, so the list does not flicker while a filter is typed.
    m_pListCtrl->SetRedraw(FALSE);
    FillList();
    // AddRow refuses null tools, so a null selection matches no row. A tool hidden by the new
    // filter ends up unselected.
    for (int row = 0; row < m_pListCtrl->GetItemCount(); ++row)
        if (RowTool(row) == selected) {
            m_pListCtrl->SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            m_pListCtrl->EnsureVisible(row, FALSE);
        }
    m_pListCtrl->SetRedraw(TRUE);
    // The changes made with drawing off were not painted, so the whole list is repainted.
    m_pListCtrl->Invalidate();
}

// Ignored on a page without a filter bar; null text clears the type filter.
void CToolListPage::OnSetTypeFilter(const char* text)
{
    if (!m_pListCtrl || !m_pListCtrl->header.filterBar)
        return;
    // The list tells its parent, which refills the rows.
    m_pListCtrl->SetColumnFilter(0, text ? text : "");
}

void CToolListPage::OnSize(int cx, int cy)
{
    // A size message can arrive before OnInitDialog has attached the list.
    if (m_pListCtrl && m_pListCtrl->m_hWnd) {
        CRect r;
        m_pListCtrl->GetWindowRect(&r);
        ScreenToClient(&r);
        // With a client of 700 by 200 and the list's top at 5, the list becomes 680 by 165 and
        // ends at 170. Buttons 23 high start at 175, so a button may be up to 28 high without
        // touching the list.
        m_pListCtrl->SetWindowPos(nullptr, r.left, r.top, std::max(0, cx - 20), std::max(0, cy - 30 - r.top),
                                  SWP_NOZORDER);
    }
    for (int id : {IDC_ADD, IDC_MODIFY, IDC_SELECT, IDC_DELETE}) {
        CWnd* b = GetDlgItem(id);
        if (!b)
            continue;
        CRect r;
        b->GetWindowRect(&r);
        ScreenToClient(&r);
        b->SetWindowPos(nullptr, r.left, cy - 2 - r.Height(), 0, 0, SWP_NOZORDER | SWP_NOSIZE);
    }
}

void CToolListPage::RegisterHandlers(CHandlerTable& table)
{
    CTabPageSSL::RegisterHandlers(table);
    table.OnCommand(IDC_SELECT, [this]() { OnSelect(); });
    table.OnCommand(IDC_ADD, [this]() { OnAdd(); });
    table.OnCommand(IDC_DELETE, [this]() { OnDelete(); });
    table.OnCommand(IDC_MODIFY, [this]() { OnModify(); });
    table.OnNotify(LVN_COLUMNCLICK, IDC_LIST, [this](NMHDR* h, LRESULT*) {
        OnColumnClick(reinterpret_cast<NMLISTVIEW*>(h)->iSubItem);
    });
    table.OnNotify(HDN_FILTERCHANGE, 0, [this](NMHDR*, LRESULT*) { OnFilterChange(); });
    // Keeps the widths the user set, for the next time the columns are created; after WM_DESTROY
    // the null pointer makes it do nothing.
    auto storeWidths = [this]() {
        if (m_pListCtrl)
            for (int c = 0; c < COLUMN_COUNT; ++c)
                s_ColumnWidths[c] = m_pListCtrl->GetColumnWidth(c);
    };
    table.OnNotify(HDN_ENDTRACK, 0, [storeWidths](NMHDR*, LRESULT*) { storeWidths(); });
    // Lets another window have the widths stored at a moment of its choosing, outside a column
    // drag.
    table.OnMessage(WM_USER, [storeWidths](WPARAM, LPARAM) {
        storeWidths();
        return LRESULT(0);
    });
    table.OnMessage(WM_SET_TYPE_FILTER, [this](WPARAM w, LPARAM) {
        // The message carries the text's address in its first parameter; zero means no filter.
        OnSetTypeFilter(w ? reinterpret_cast<const char*>(w) : "");
        return LRESULT(0);
    });
    table.OnNotify(NM_DBLCLK, IDC_LIST, [this](NMHDR*, LRESULT*) { OnSelect(); });
    table.OnSize([this](UINT, int cx, int cy) { OnSize(cx, cy); });
    table.OnMessage(WM_DESTROY, [this](WPARAM, LPARAM) {
        // The rows' records go with the list's window.
        if (m_pListCtrl && m_pListCtrl->m_hWnd) {
            m_pListCtrl->DeleteAllItems();
            m_pListCtrl->DestroyWindow();
        }
        // The plain pointer is cleared before its owner frees the object, so a handler running
        // later sees no list.
        m_pListCtrl = nullptr;
        m_listCtrlOwner.reset();
        return Default();
    });
}
