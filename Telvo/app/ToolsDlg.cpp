/*
 * Runs two dialogs over a pad view: one lists the file's dates and the counts of its text, the
 * other gives tool words new values and writes the result back. Both create their controls by code
 * in OnInitDialog, in French or English. The renumbering works on a copy of the text taken by the
 * constructor; OnInitDialog finds the tool words in it, and the list then holds the values being
 * edited. OnOK reads the rows back, has the text rebuilt and puts it into the view, which stays
 * untouched until then.
 */
#include "ToolsDlg.h"

#include "PadView.h"
#include "TelvoStrings.h"

#include "base/CString.h"
#include "ui/CommCtrl.h"

#include <algorithm>

namespace {

// Accented literals are UTF-8 in the source, while the controls take code page 1252; plain ASCII
// literals need no conversion.
CString U(const char* utf8) { return CString(Utf8ToCp1252(utf8).c_str()); }
bool French() { return TelvoLanguage() == TELVO_LANGUAGE_FRENCH; }

}  // namespace

void CStatisticsDlg::BuildTemplate(CDialogTemplate& t)
{
    t.Caption(French() ? "Statistiques" : "Statistics").Font("MS Sans Serif", 8);
    t.UnitSize(260, 130);
    t.PlacedByCode();
}

BOOL CStatisticsDlg::OnInitDialog()
{
    CRect r(7, 7, 253, 105);
    // The rectangle is in dialog units of the 260 by 130 template and must become pixels before
    // Create.
    MapDialogRect(&r);
    m_list.Create(LVS_REPORT | LVS_NOCOLUMNHEADER | WS_BORDER | WS_CHILD | WS_VISIBLE | WS_DISABLED, r, this, IDC_LIST);
    CRect ok(200, 110, 253, 124);
    MapDialogRect(&ok);
    m_ok.Create("OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, ok, this, IDOK);
    CDialog::OnInitDialog();
    CRect client;
    m_list.GetClientRect(&client);
    // The shares are taken from the client width, so the border does not push the second column
    // out of sight.
    m_list.InsertColumn(0, "", LVCFMT_LEFT, client.Width() * 30 / 100);
    m_list.InsertColumn(1, "", LVCFMT_LEFT, client.Width() * 70 / 100);
    const bool fr = French();
    std::vector<std::pair<CString, CString>> rows;
    CString dates[3];
    // Without a view, or when the file's dates can't be had, the date rows are left out and the
    // counts still follow; no view counts as an empty text.
    CDocument* doc = m_pView ? m_pView->GetDocument() : nullptr;
    if (doc && Telvo_FileDates(doc->GetPathName(), dates)) {
        rows.emplace_back(fr ? U("Date de création") : CString("Creation Date"), dates[0]);
        rows.emplace_back(fr ? CString("Date de modification") : CString("Date Modified"), dates[1]);
        rows.emplace_back(fr ? U("Date dernier accès") : CString("Date last accessed"), dates[2]);
    }
    const TextFigures f = Telvo_TextFigures(m_pView ? m_pView->GetEditText() : CString());
    CString v;
    v.Format("%d", f.lines);
    rows.emplace_back(fr ? CString("Nbre de lignes") : CString("Number of lines"), v);
    v.Format("%d", f.length);
    rows.emplace_back(fr ? CString("Nb K (espaces compris)") : CString("Nb K (including spaces)"), v);
    v.Format("%d", f.characters);
    rows.emplace_back(fr ? U("Nbre de caractères") : CString("Number of characters"), v);
    for (size_t i = 0; i < rows.size(); ++i) {
        const int at = m_list.InsertItem(static_cast<int>(i), rows[i].first);
        m_list.SetItemText(at, 1, rows[i].second);
    }
    return TRUE;
}

CToolRenumberDlg::CToolRenumberDlg(CPadView* view) : CDialog(IDD, nullptr), m_pView(view)
{
    if (view)
        m_text = view->GetEditText();
}

void CToolRenumberDlg::BuildTemplate(CDialogTemplate& t)
{
    t.Caption(French() ? U("Renumérotation des outils") : CString("Tools renumber")).Font("MS Sans Serif", 8);
    t.Style(WS_THICKFRAME);
    t.UnitSize(240, 220);
    t.PlacedByCode();
}

void CToolRenumberDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Check(pDX, IDC_T, m_bT);
    DDX_Check(pDX, IDC_H, m_bH);
    DDX_Check(pDX, IDC_D, m_bD);
}

BOOL CToolRenumberDlg::OnInitDialog()
{
    // A placeholder: OnSize, called at the end of this method, gives the controls their places.
    const CRect none(0, 0, 10, 10);
    m_list.Create(LBS_OWNERDRAWFIXED | LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP | WS_BORDER | WS_CHILD | WS_VISIBLE, none,
                  this, IDC_LIST);
    m_group.Create(French() ? "Appliquer les changements sur:" : "Apply changes on:",
                   WS_CHILD | WS_VISIBLE | BS_GROUPBOX, none, this, 0xFFFF);
    m_checkT.Create("T", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, none, this, IDC_T);
    m_checkH.Create("H", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, none, this, IDC_H);
    m_checkD.Create("D", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, none, this, IDC_D);
    m_order.Create("", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, none, this, IDC_ORDER);
    m_ok.Create("OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, none, this, IDOK);
    m_cancel.Create(French() ? "Annuler" : "Cancel", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, none, this,
                    IDCANCEL);
    SetDefID(IDOK);
    // The three check boxes must exist by now, since the base call runs the data exchange that
    // sets them.
    CDialog::OnInitDialog();
    m_order.SetWindowText(U("Présenter par ordre de numeros"));
    // The words belong to m_text as it is now, so OnOK must pass the two together; m_firstRows
    // keeps the order to which OnChangeOrder returns.
    m_words = Telvo_ToolWords(m_text, &m_firstRows);
    ShowRows(m_firstRows);
    CRect client;
    GetClientRect(&client);
    OnSize(client.Width(), client.Height());
    return TRUE;
}

void CToolRenumberDlg::OnSize(int cx, int cy)
{
    // A size message can come before the controls are created; OnInitDialog lays them out itself
    // afterwards.
    if (!m_list.m_hWnd)
        return;
    const int bw = 80, bh = 24, margin = 8;
    // The group of the three boxes between the list and the buttons.
    m_list.MoveWindow(margin, margin, cx - 2 * margin, std::max(20, cy - 45 - 46));
    // Counted from the bottom edge: with cy = 300 the group spans 213 to 251, the boxes 229 to 249
    // and the buttons 268 to 292.
    m_group.MoveWindow(margin, cy - 45 - 42, cx - 2 * margin, 38);
    for (int i = 0; i < 3; ++i)
        (i == 0 ? m_checkT : i == 1 ? m_checkH : m_checkD).MoveWindow(margin + 12 + i * 60, cy - 45 - 26, 50, 20);
    m_ok.MoveWindow(cx - 10 - bw, cy - 8 - bh, bw, bh);
    m_cancel.MoveWindow(8, cy - 8 - bh, bw, bh);
    const int ow = 200;
    m_order.MoveWindow((cx - ow) / 2, cy - 8 - bh, ow, bh);
}

// Replaces the whole list. Edited values live in its rows, so a caller that needs them takes
// RowsShown() first.
void CToolRenumberDlg::ShowRows(const std::vector<ToolRow>& rows)
{
    DeleteRows();
    for (const ToolRow& r : rows)
        m_list.AddRow(new CPropListItem(r.name, r.value, kPropEdit));
    m_list.Invalidate();
}

std::vector<ToolRow> CToolRenumberDlg::RowsShown() const
{
    std::vector<ToolRow> rows;
    for (int i = 0; i < m_list.GetCount(); ++i)
        if (const CPropListItem* item = m_list.Row(i))
            rows.push_back({item->name, item->value});
    return rows;
}

void CToolRenumberDlg::DeleteRows()
{
    // Deleting from the end leaves the other indexes alone; the window test lets this run when the
    // list was not created.
    while (m_list.m_hWnd && m_list.GetCount() > 0)
        m_list.DeleteRow(m_list.GetCount() - 1);
}

void CToolRenumberDlg::OnChangeOrder()
{
    // Takes in the check boxes, so that the UpdateData(FALSE) at the end does not undo the user's
    // choice.
    UpdateData(TRUE);
    const std::vector<ToolRow> shown = RowsShown();
    m_nOrder = 1 - m_nOrder;
    // Every row keeps its value; the order is the numbers' or the first appearance's.
    std::vector<ToolRow> rows;
    // The outer loop gives the order and the inner one the edited value. Names must be unique, as
    // one found twice in both lists would come out four times.
    for (const ToolRow& first : m_firstRows)
        for (const ToolRow& r : shown)
            if (r.name == first.name)
                rows.push_back(r);
    if (m_nOrder == 1)
        rows = Telvo_ToolRowsByNumber(rows);
    // The caption names the order that the next press will give, not the one now shown.
    m_order.SetWindowText(m_nOrder == 1 ? U("Présenter par ordre d'apparition") : U("Présenter par ordre de numeros"));
    ShowRows(rows);
    UpdateData(FALSE);
}

void CToolRenumberDlg::OnOK()
{
    UpdateData(TRUE);
    // The rows must be read before DeleteRows empties the list.
    const CString result = Telvo_RenumberTools(m_text, m_words, RowsShown(), m_bT != 0, m_bH != 0, m_bD != 0);
    m_words.clear();
    DeleteRows();
    if (m_pView) {
        if (CDocument* doc = m_pView->GetDocument())
            doc->SetModifiedFlag(TRUE);
        m_pView->SetEditText(result);
    }
    CDialog::OnOK();
}

void CToolRenumberDlg::OnCancel()
{
    DeleteRows();
    CDialog::OnCancel();
}

void CToolRenumberDlg::RegisterHandlers(CHandlerTable& table)
{
    CDialog::RegisterHandlers(table);
    table.OnCommand(IDC_ORDER, [this] { OnChangeOrder(); });
    table.OnSize([this](UINT, int cx, int cy) { OnSize(cx, cy); });
}
