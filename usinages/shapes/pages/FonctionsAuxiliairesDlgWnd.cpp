// The window of the auxiliary-functions list, dialog 554 "Fonctions Auxiliaires": the list of
// "Type" and "Valeur", its buttons on the selected row, the function pages shown over it and
// the file dialogs of the "<FCT_AUXILIAIRES>" library.
#include "shapes/FonctionsAuxiliairesDlg.h"

#include "base/strtable.h"
#include "controls/ListCtrlEx.h"
#include "tools/FctAuxDefUsi.h"
#include "tools/Pocket_dialog.h"
#include "tools/ToolImages.h"
#include "ui/CommonDialogs.h"
#include "ui/Controls.h"
#include "ui/GdiObjects.h"
#include "ui/ListCtrl.h"
#include "ui/Resources.h"
#include "ui/WinApp.h"

namespace {

// Pairs of label and pattern split by bars, with a double bar closing the list, as CFileDialog
// expects.
const char kFaLibraryFilter[] = "Fichiers Cyc (*.CYC)|*.cyc|Tous les fichiers (*.*)|*.*||";

// Puts a bitmap on a button of the dialog. Detach gives up the handle, since the local CBitmap
// would otherwise delete the bitmap on return while the button still shows it. If the control or
// the resource is missing, the button keeps its text.
void FaButtonBitmap(CWnd* dialog, int id, UINT bitmapId)
{
    auto* button = static_cast<CButton*>(dialog->GetDlgItem(id));
    CBitmap bitmap;
    if (button && LoadBitmapResource(bitmapId, bitmap)) {
        button->SetBitmap(static_cast<HBITMAP>(bitmap.Detach()));
        button->SetWindowText("");
    }
}

// Both file dialogs start from this name in the cycles folder, so loading and saving propose the
// same library.
CString FaLibraryName()
{
    CString name;
    name.Format("%s\\cycles.cyc", CPocket_dialog::GetCyclesFolder().GetString());
    return name;
}

} // namespace

void CFonctionsAuxiliairesDlg::BuildTemplate(CDialogTemplate& t)
{
    t.Caption("Fonctions Auxiliaires").Font("MS Sans Serif", 8);
    t.Row().Static(0xFFFF, "Commentaire", 80).Edit(IDC_COMMENT, 330);
    t.Row().Static(0xFFFF, "Nom de l'origine d'usinage", 150)
        .Combo(IDC_ORIGIN, CBS_DROPDOWN | CBS_SORT | WS_VSCROLL | WS_TABSTOP, 160);
    t.Row().Static(0xFFFF, "X", 14).Edit(IDC_REF_X, 60).Static(0xFFFF, "Y", 14).Edit(IDC_REF_Y, 60)
        .Static(0xFFFF, "Z", 14).Edit(IDC_REF_Z, 60).Static(0xFFFF, "Angle", 36).Edit(IDC_REF_A, 50)
        .Static(0xFFFF, "D", 14).Edit(IDC_REF_D, 50);
    CDlgItem list;
    list.className = WC_LISTVIEW;
    list.id = IDC_LIST;
    // Single selection matters to the code: SelectedRow returns one index and the buttons act on
    // that one row.
    list.style = LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL | WS_BORDER | WS_TABSTOP;
    list.width = 440;
    list.height = 170;
    t.Row().Add(list);
    // The picture buttons need BS_BITMAP to draw the image that OnInitDialog sets on them.
    const DWORD picture = BS_PUSHBUTTON | BS_BITMAP | WS_TABSTOP;
    t.Row().Button(IDC_ADD, "Ajouter").Button(IDC_COPY, "Copier").Button(IDC_DELETE, "Detruire")
        .Button(IDC_EDIT, "Editer").Button(IDC_DOWN, "", picture, 24).Button(IDC_UP, "", picture, 24)
        .Button(IDC_LOAD, "Lire fichier", picture, 24).Button(IDC_SAVE, "Sauvegarder", picture, 24);
    t.Row().Stretch().DefButton(IDOK, "OK", 80).Button(IDCANCEL, "Annuler", BS_PUSHBUTTON | WS_TABSTOP, 80);
}

void CFonctionsAuxiliairesDlg::DoDataExchange(CDataExchange* pDX)
{
    CUsiDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_COMMENT, m_Comment);
}

// The base class runs first because the child controls must exist before they are looked up. The
// columns go in before the first ShowRows, which writes to column 1. If the list control cannot be
// subclassed, m_List is dropped and the other methods treat the dialog as having no list.
BOOL CFonctionsAuxiliairesDlg::OnInitDialog()
{
    CUsiDialog::OnInitDialog();
    ToolImages_Register();
    FaButtonBitmap(this, IDC_DOWN, IDB_APP_DOWN);
    FaButtonBitmap(this, IDC_UP, IDB_APP_UP);
    FaButtonBitmap(this, IDC_LOAD, IDB_APP_OPEN);
    FaButtonBitmap(this, IDC_SAVE, IDB_APP_SAVE);
    m_List = std::make_unique<CListCtrlEx>();
    if (m_List->SubclassDlgItem(IDC_LIST, this)) {
        m_List->SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
        CRect r;
        m_List->GetClientRect(&r);
        m_List->InsertColumn(0, "Type", LVCFMT_LEFT, 80);
        // Takes the width left by the first column, less 10 pixels: a client width of 440 gives
        // 350.
        m_List->InsertColumn(1, "Valeur", LVCFMT_LEFT, r.Width() - 90);
    } else {
        m_List.reset();
    }
    ShowRows(-1);
    UpdateData(FALSE);
    return TRUE;
}

// Gives -1 both when nothing is selected and when there is no list window. OnCopy, OnDelete and
// OnEdit pass that value on and rely on the row functions to turn it down.
int CFonctionsAuxiliairesDlg::SelectedRow() const
{
    return m_List && m_List->m_hWnd ? m_List->GetNextItem(-1, LVNI_SELECTED) : -1;
}

// Rebuilds the whole list from the functions, so a list row and a function index are the same
// number; sorting the control would break that. An index outside the list, such as -1, leaves
// nothing selected.
void CFonctionsAuxiliairesDlg::ShowRows(int select)
{
    if (!m_List || !m_List->m_hWnd)
        return;
    m_List->DeleteAllItems();
    for (int i = 0; i < GetCount(); ++i) {
        m_List->InsertItem(i, RowKind(i));
        m_List->SetItemText(i, 1, RowSummary(i));
    }
    if (select >= 0 && select < GetCount()) {
        // The first argument pair is the state to set, the second the mask of bits that may
        // change; without the mask nothing would be selected.
        m_List->SetItemState(select, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        m_List->EnsureVisible(select, FALSE);
    }
}

// Runs the page of a function modally over this dialog. A null function or one without a page
// counts as cancelled. The parent and the edited function are set only for the time of DoModal and
// cleared afterwards, so neither outlives the dialog. Ownership of def stays with the caller.
INT_PTR CFonctionsAuxiliairesDlg::EditPage(CFctAuxDefUsi* def)
{
    CCycleFctAuxiliaire* page = def ? def->GetPage() : nullptr;
    if (!page)
        return IDCANCEL;
    page->m_pParentWnd = this;
    DefUsi_SetEdited(def);
    const INT_PTR result = page->DoModal();
    DefUsi_SetEdited(nullptr);
    page->m_pParentWnd = nullptr;
    return result;
}

void CFonctionsAuxiliairesDlg::OnAdd()
{
    CFctAuxDefUsi* def = NewFunction();
    // Until Append the new function belongs to this method, so every result but OK deletes it.
    // Deleting a null pointer does nothing.
    if (EditPage(def) != IDOK) {
        delete def;
        return;
    }
    Append(def);
    ShowRows(GetCount() - 1);
}

void CFonctionsAuxiliairesDlg::OnCopy()
{
    if (CopyRow(SelectedRow()))
        ShowRows(GetCount() - 1);
}

void CFonctionsAuxiliairesDlg::OnDelete()
{
    const int row = SelectedRow();
    // Called before the list is redrawn, so the index still matches. After deleting row 2 of 3 the
    // count is 2 and row 1 is selected; after deleting the only row the index is -1 and nothing
    // is.
    if (!RemoveRow(row))
        return;
    // The next row takes the selection (the last one when the last went).
    ShowRows(row < GetCount() ? row : GetCount() - 1);
}

void CFonctionsAuxiliairesDlg::OnEdit()
{
    const int row = SelectedRow();
    CFctAuxDefUsi* def = GetAt(row);
    if (!def)
        return;
    // The result is not looked at: the row is redrawn and selected again after Cancel too. The
    // focus then returns to the list so that the keyboard works on the same row.
    EditPage(def);
    ShowRows(row);
    if (m_List && m_List->m_hWnd)
        m_List->SetFocus();
}

void CFonctionsAuxiliairesDlg::OnMoveUp()
{
    const int row = SelectedRow();
    // MoveUp returns the index to select, so the selection follows the moved function and repeated
    // clicks keep moving it.
    if (row >= 0)
        ShowRows(MoveUp(row));
}

void CFonctionsAuxiliairesDlg::OnMoveDown()
{
    const int row = SelectedRow();
    if (row >= 0)
        ShowRows(MoveDown(row));
}

void CFonctionsAuxiliairesDlg::OnLoad()
{
    CFileDialog dialog(TRUE, "cyc", FaLibraryName(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_ENABLESIZING,
                       LoadStringOrRegister(266, kFaLibraryFilter), this);
    if (dialog.DoModal() != IDOK)
        return;
    // The count before reading is also the index of the first row added at the end: with 3 rows
    // before and 5 after, row 3 is selected. If nothing was added, the present selection is kept.
    const int before = GetCount();
    {
        // The block ends the wait cursor before the rows are redrawn.
        CWaitCursor wait;
        ReadLibraryFile(dialog.GetPathName());
    }
    ShowRows(GetCount() > before ? before : SelectedRow());
}

void CFonctionsAuxiliairesDlg::OnSave()
{
    // An empty list has nothing to write, so the file dialog does not even open.
    if (!m_List || !m_List->m_hWnd || m_List->GetItemCount() < 1)
        return;
    CFileDialog dialog(FALSE, "cyc", FaLibraryName(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_ENABLESIZING,
                       LoadStringOrRegister(266, kFaLibraryFilter), this);
    if (dialog.DoModal() != IDOK)
        return;
    // Stored only after OK; a cancelled dialog leaves the earlier path in place.
    m_LibraryPath = dialog.GetPathName();
    CWaitCursor wait;
    WriteLibraryFile(m_LibraryPath);
}

void CFonctionsAuxiliairesDlg::RegisterHandlers(CHandlerTable& table)
{
    CUsiDialog::RegisterHandlers(table);
    table.OnCommand(IDC_ADD, [this]() { OnAdd(); });
    table.OnCommand(IDC_COPY, [this]() { OnCopy(); });
    table.OnCommand(IDC_DELETE, [this]() { OnDelete(); });
    table.OnCommand(IDC_EDIT, [this]() { OnEdit(); });
    table.OnCommand(IDC_UP, [this]() { OnMoveUp(); });
    table.OnCommand(IDC_DOWN, [this]() { OnMoveDown(); });
    table.OnCommand(IDC_LOAD, [this]() { OnLoad(); });
    table.OnCommand(IDC_SAVE, [this]() { OnSave(); });
    // A double click does the same as the edit button. The result may be null, hence the test.
    table.OnNotify(NM_DBLCLK, IDC_LIST, [this](NMHDR*, LRESULT* result) {
        OnEdit();
        if (result)
            *result = 1;
    });
    // WM_DESTROY reaches the dialog while its child windows still exist, so the list can be
    // unsubclassed before its wrapper is deleted. After that SelectedRow gives -1 and ShowRows
    // returns at once. Default lets the normal handling go on.
    table.OnMessage(WM_DESTROY, [this](WPARAM, LPARAM) {
        if (m_List && m_List->m_hWnd)
            m_List->UnsubclassWindow();
        m_List.reset();
        return Default();
    });
}
