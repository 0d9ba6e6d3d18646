/*
 * Keeps a list of contradicting constraints in a window that is shown and hidden rather than
 * closed. Each row carries its constraint's id as user data, and this id links the list to the
 * sketch for highlighting, for deletion and for refusing duplicates. Adding a row shows the
 * window; clearing the list or pressing the button hides it. A deletion ends in a new solve, which
 * may add rows and show the window again.
 */
#include "Quillo/app/InconsistentDlg.h"

#include "Quillo/app/SketchDC.h"
#include "Quillo/app/selection.h"
#include "Quillo/constraint.h"
#include "Quillo/undoredo.h"

#include "base/CString.h"
#include "ui/CommCtrl.h"

namespace {
CString U(const char* utf8) { return CString(Utf8ToCp1252(utf8).c_str()); }
}  // namespace

CInconsistentDlg::CInconsistentDlg() : CDialog(IDD, nullptr) {}

void CInconsistentDlg::BuildTemplate(CDialogTemplate& t)
{
    t.Caption("Contraintes Inconsistantes").Font("MS Sans Serif", 8);
    t.UnitSize(160, 120);
    t.PlacedByCode();
}

BOOL CInconsistentDlg::OnInitDialog()
{
    CRect client;
    GetClientRect(&client);
    const int w = client.Width(), h = client.Height();
    // From the bottom up come button, error line and list. With h = 200 the button takes 170 to
    // 194, the error 148 to 166 and the list 6 to 144.
    m_delete.Create(U("Détruire la contrainte sélectionnée"), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
                    CRect(6, h - 30, w - 6, h - 6), this, IDOK);
    m_error.Create(U("Erreur : Pas de contrainte sélectionné"), WS_CHILD | SS_LEFT, CRect(6, h - 52, w - 6, h - 34),
                   this, IDC_ERROR);
    m_list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                  CRect(6, 6, w - 6, h - 56), this, IDC_LIST);
    CDialog::OnInitDialog();
    m_list.InsertColumn(0, "Contraintes inconsistantes", LVCFMT_LEFT, 10);
    m_list.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    m_list.DeleteItems(1);
    CRect lr;
    m_list.GetWindowRect(&lr);
    // The column was inserted 10 wide and gets its real width only now, from the created list: a
    // list 240 wide gives 236.
    m_list.SetColumnWidth(0, lr.Width() - 4);
    return TRUE;
}

void CInconsistentDlg::InconsistentListAdd(const char* text, uint32_t constraintId)
{
    if (!m_hWnd)
        return;
    for (int i = 0; i < m_list.GetItemCount(); ++i)
        if (m_list.GetItemUserData(i) == constraintId)
            return;
    const int row = m_list.InsertItem(m_list.GetItemCount(), text ? text : "");
    m_list.SetItemText(row, 0, text ? text : "");
    m_list.SetItemUserData(row, constraintId);
    UpdateData(TRUE);
    Invalidate(TRUE);
    // Shown without activation, so the window the user is working in keeps the keyboard.
    ShowWindow(SW_SHOWNA);
}

void CInconsistentDlg::InconsistentListClear()
{
    if (!m_hWnd)
        return;
    m_list.DeleteItems(1);
    ShowWindow(SW_HIDE);
}

void CInconsistentDlg::OnListClick()
{
    const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0)
        return;
    // Reset first, so that no field of an earlier hover item stays beside the constraint id.
    hoverItem = SelectionItem{};
    hoverItem.kind = PICK_CONSTRAINT;
    hoverItem.constraintId = static_cast<uint32_t>(m_list.GetItemUserData(row));
    InvalidateSketchView();
}

void CInconsistentDlg::OnOK()
{
    const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0) {
        m_error.ShowWindow(SW_SHOW);
        m_errorShown = true;
    } else {
        const uint32_t id = static_cast<uint32_t>(m_list.GetItemUserData(row));
        // One undo step, so that the deletion can be undone alone and marks the sketch modified.
        UndoRememberOnce();
        // The constraint may have gone from the sketch since its row was added; the row is removed
        // in either case.
        if (SketchFindConstraint(id))
            SketchDeleteConstraint(id);
        UndoRemember();
        UndoCommit();
        m_error.ShowWindow(SW_HIDE);
        m_errorShown = false;
        m_list.DeleteItem(row, FALSE);
        // Hidden before the sketch is solved again, so that contradictions still left show
        // the window again with their constraints.
        Invalidate(TRUE);
        ShowWindow(SW_HIDE);
        MarkUnsolved();
        SolveAndRedraw(0);
        return;
    }
    Invalidate(TRUE);
    ShowWindow(SW_HIDE);
}

void CInconsistentDlg::RegisterHandlers(CHandlerTable& table)
{
    CDialog::RegisterHandlers(table);
    table.OnNotify(NM_CLICK, IDC_LIST, [this](NMHDR*, LRESULT* result) {
        OnListClick();
        if (result)
            *result = 0;
    });
}
