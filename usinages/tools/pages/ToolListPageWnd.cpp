// The window of the tool list pages (dialogs 372 and 373): the list control with its rows,
// the selection and the buttons.
#include "tools/ToolList.h"

#include "controls/ListCtrlEx.h"
#include "tools/Tool.h"
#include "tools/pages/ToolUsiDlg.h"

namespace {

const char* const kColumnTitles[CToolListPage::COLUMN_COUNT] = {
    "Type", "Description", "Diametre", "Rayon", "(L1 ou C) Lg Coupe ou Cercle inscrit",
    "N\xB0 Poche", "(L2) L.Depassante", "Corr R", "Corr L"};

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
    Load(FALSE);
    auto list = std::make_unique<CListCtrlEx>();
    if (!list->SubclassDlgItem(IDC_LIST, this))
        return TRUE;
    m_pListCtrl = list.get();
    m_listCtrlOwner = std::move(list);
    m_pListCtrl->SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_INFOTIP);
    for (int c = 0; c < COLUMN_COUNT; ++c)
        m_pListCtrl->InsertColumn(c, kColumnTitles[c], c < 2 ? LVCFMT_LEFT : LVCFMT_RIGHT, s_ColumnWidths[c]);
    FillList();
    return TRUE;
}

CTool* CToolListPage::RowTool(int row) const
{
    if (!m_pListCtrl || row < 0 || row >= m_pListCtrl->GetItemCount())
        return nullptr;
    return reinterpret_cast<CTool*>(m_pListCtrl->GetItemUserData(row));
}

void CToolListPage::FillList()
{
    if (!m_pListCtrl)
        return;
    m_pListCtrl->DeleteAllItems();
    std::vector<CTool*> rows;
    const CString noFilters[COLUMN_COUNT];
    GetRows(rows, s_SortKeys, noFilters);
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
    for (int c = 2; c <= COLUMN_COUNT; ++c)
        m_pListCtrl->SetItemText(row, c - 1, GetCellText(*tool, c));
    m_pListCtrl->SetItemUserData(row, reinterpret_cast<DWORD_PTR>(tool));
}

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

void CToolListPage::OnSize(int cx, int cy)
{
    if (m_pListCtrl && m_pListCtrl->m_hWnd) {
        CRect r;
        m_pListCtrl->GetWindowRect(&r);
        ScreenToClient(&r);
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
    table.OnNotify(NM_DBLCLK, IDC_LIST, [this](NMHDR*, LRESULT*) { OnSelect(); });
    table.OnSize([this](UINT, int cx, int cy) { OnSize(cx, cy); });
    table.OnMessage(WM_DESTROY, [this](WPARAM, LPARAM) {
        // The rows' records go with the list's window.
        if (m_pListCtrl && m_pListCtrl->m_hWnd) {
            m_pListCtrl->DeleteAllItems();
            m_pListCtrl->DestroyWindow();
        }
        m_pListCtrl = nullptr;
        m_listCtrlOwner.reset();
        return Default();
    });
}
