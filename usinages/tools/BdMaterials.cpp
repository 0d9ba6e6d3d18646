/*
 * Edits the list of materials in a modal dialog: the entry fields exchange with `edited`, the list
 * control shows `m_database.rows`, and the button handlers change the database first and then the
 * list. A row has the same index in both, so a handler that inserts, deletes or swaps has to keep
 * the two in step. OnInitDialog loads the database and fills the list; OnOK stores it and keeps
 * the outcome in `m_stored` for the caller.
 */
#include "tools/BdMaterials.h"

#include "base/msgbox.h"
#include "base/strtable.h"
#include "drilling_turning/holes_dialog/Transformation.h"
#include "tools/MachiningDocument.h"
#include "tools/ToolImages.h"
#include "tools/ToolList.h"
#include "ui/Controls.h"
#include "ui/GdiObjects.h"
#include "ui/Resources.h"

CBdMaterials::CBdMaterials(CWnd* parent, const char* materialsFile)
    : CDialog(IDD, parent), m_path(materialsFile ? materialsFile : "")
{
    edited.coefficient = 100;
}

void CBdMaterials::BuildTemplate(CDialogTemplate& t)
{
    // The literal is split after \xE9 because a hex escape takes all the hex digits that follow
    // it, and the next letter, e, is one.
    t.Caption("Base de donn\xE9" "e mati\xE8res").Font("MS Sans Serif", 8);
    t.Row().Static(0xFFFF, "Designation", 150).Edit(IDC_DESIGNATION, 300).Grow();
    t.Row().Static(0xFFFF, "Conditions de coupe", 150).Combo(IDC_MODE, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 300).Grow();
    t.Row().Static(0xFFFF, "Coefficient variateur en %", 150).Edit(IDC_COEFFICIENT, 60);
    CDlgItem list;
    list.className = WC_LISTVIEW;
    list.id = IDC_LIST;
    list.style = LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL | WS_BORDER | WS_TABSTOP;
    list.width = 460;
    list.height = 200;
    t.Row().Add(list).Grow();
    t.Row().Button(IDC_ADD, "Ajouter", BS_PUSHBUTTON | WS_TABSTOP, 80).Button(IDC_MODIFY, "Modifier", BS_PUSHBUTTON | WS_TABSTOP, 80)
        .Button(IDC_SELECT, "Selectionner", BS_PUSHBUTTON | WS_TABSTOP, 80)
        .Button(IDC_DELETE, "D\xE9truire", BS_PUSHBUTTON | WS_TABSTOP, 80).Stretch()
        .Button(IDC_UP, "", BS_PUSHBUTTON | BS_BITMAP | WS_TABSTOP, 28).Button(IDC_DOWN, "", BS_PUSHBUTTON | BS_BITMAP | WS_TABSTOP, 28);
    t.Row().Stretch().DefButton(IDOK, "OK", 80).Button(IDCANCEL, "Annuler", BS_PUSHBUTTON | WS_TABSTOP, 80);
}

void CBdMaterials::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_DESIGNATION, edited.designation);
    DDX_Text(pDX, IDC_COEFFICIENT, edited.coefficient);
    DDX_CBIndex(pDX, IDC_MODE, edited.mode);
}

BOOL CBdMaterials::OnInitDialog()
{
    // The order of the two entries is the value of `edited.mode`, since DDX_CBIndex exchanges the
    // index: 0 is independent conditions, 1 proportional ones.
    if (auto* mode = static_cast<CComboBox*>(GetDlgItem(IDC_MODE))) {
        mode->AddString("Conditions d'avances & de rotations independantes");
        mode->AddString("Conditions proportionnelles \xE0 la mati\xE8re numero 1");
    }
    // The tool database list is read again from the tool file.
    CToolListPage database(CToolListPage::IDD_DATABASE);
    database.DeleteAll();
    database.Load(FALSE);
    // A path given to the constructor wins. With neither path nor document it stays empty: nothing
    // is loaded here and OnOK stores nothing.
    if (m_path.IsEmpty())
        if (CMachiningDocument* doc = GetMachiningDocument())
            m_path = Materials_DefaultPath(doc->GetDataFolder().GetString());
    m_database = CMaterialDatabase();
    if (!m_path.IsEmpty())
        m_database.Load(m_path.GetString());
    // Loading must not count as an edit, so the flag is cleared after it.
    m_database.changed = false;
    CDialog::OnInitDialog();
    // The move buttons' images.
    ToolImages_Register();
    // Static because a button refers to its bitmap without owning it: the images outlive each
    // dialog and are loaded once for all of them.
    static CBitmap up, down;
    if (!up.GetSafeHandle())
        LoadBitmapResource(IDB_APP_UP, up);
    if (!down.GetSafeHandle())
        LoadBitmapResource(IDB_APP_DOWN, down);
    if (auto* b = static_cast<CButton*>(GetDlgItem(IDC_UP)))
        b->SetBitmap(up);
    if (auto* b = static_cast<CButton*>(GetDlgItem(IDC_DOWN)))
        b->SetBitmap(down);
    // The two columns.
    m_list.SubclassDlgItem(IDC_LIST, this);
    m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    CRect client;
    m_list.GetClientRect(&client);
    // The second column takes what the first leaves: a client width of 450 and a number column of
    // 35 give it 415.
    const int numberWidth = m_list.GetStringWidth("N\xB0") + 15;
    m_list.InsertColumn(0, "N\xB0", LVCFMT_CENTER, numberWidth);
    m_list.InsertColumn(1, "D\xE9signation", LVCFMT_LEFT, client.Width() - numberWidth);
    // The item has to exist before WriteRow can set its texts; the item of the current material
    // also comes out selected.
    for (int i = 0; i < static_cast<int>(m_database.rows.size()); ++i) {
        m_list.InsertItem(i, "");
        WriteRow(i);
    }
    EnableCoefficient();
    UpdateData(FALSE);
    // Copies the material selected while filling into the entry fields; with no selection it
    // returns at once.
    OnSelect();
    return TRUE;
}

// Gives -1 when nothing is selected; the list style allows one selected row at most.
int CBdMaterials::SelectedRow() const { return m_list.GetNextItem(-1, LVNI_SELECTED); }

void CBdMaterials::WriteRow(int row)
{
    if (row < 0 || row >= static_cast<int>(m_database.rows.size()))
        return;
    const bool current = row == m_database.current_row;
    m_list.SetItemText(row, 0, Material_NumberText(row, current));
    m_list.SetItemText(row, 1, Material_RowText(m_database.rows[static_cast<size_t>(row)]));
    // Writing the current material moves the selection to it, whichever row was selected before.
    if (current)
        SelectRow(row);
}

// Call it after the database has changed, as the mark of the current row is taken from
// `current_row` at that moment.
void CBdMaterials::WriteNumbers(int from)
{
    for (int row = std::max(0, from); row < m_list.GetItemCount(); ++row)
        m_list.SetItemText(row, 0, Material_NumberText(row, row == m_database.current_row));
}

// Visits each item so that the old selection is cleared too; a row of -1 leaves nothing selected.
void CBdMaterials::SelectRow(int row)
{
    for (int r = 0; r < m_list.GetItemCount(); ++r)
        m_list.SetItemState(r, r == row ? LVIS_SELECTED | LVIS_FOCUSED : 0, LVIS_SELECTED | LVIS_FOCUSED);
    if (row >= 0)
        m_list.EnsureVisible(row, FALSE);
}

void CBdMaterials::EnableCoefficient()
{
    if (CWnd* w = GetDlgItem(IDC_COEFFICIENT))
        w->EnableWindow(edited.mode != 0 ? TRUE : FALSE);
}

void CBdMaterials::OnAdd()
{
    if (!UpdateData(TRUE))
        return;
    // FULL serves both as the result to compare with and as the message to show.
    if (m_database.Add(edited) == CMaterialDatabase::FULL) {
        AfxMessageBox(CMaterialDatabase::FULL, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // The new material is the last one: with 4 rows after the addition its index is 3.
    const int row = static_cast<int>(m_database.rows.size()) - 1;
    m_list.InsertItem(row, "");
    WriteRow(row);
}

void CBdMaterials::OnModify()
{
    const int row = SelectedRow();
    if (row < 0) {
        AfxMessageBox(CMaterialDatabase::NO_SELECTION, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (!UpdateData(TRUE))
        return;
    m_database.Modify(row, edited);
    WriteRow(row);
    // WriteRow selects just the current material, so a modified row that is not current is
    // selected here.
    SelectRow(row);
}

void CBdMaterials::OnSelect()
{
    const int row = SelectedRow();
    if (row < 0 || !m_database.Select(row))
        return;
    const CMaterialRec& r = m_database.rows[static_cast<size_t>(row)];
    edited.designation = r.designation;
    edited.mode = r.mode;
    edited.coefficient = r.coefficient;
    EnableCoefficient();
    UpdateData(FALSE);
    // The current mark leaves one row and arrives at another, so the whole number column is
    // rewritten.
    WriteNumbers(0);
}

void CBdMaterials::OnDelete()
{
    const int row = SelectedRow();
    if (row < 0) {
        AfxMessageBox(CMaterialDatabase::NO_SELECTION, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // Delete reports the row to select afterwards; -1 selects none.
    int next = -1;
    m_database.Delete(row, &next);
    m_list.DeleteItem(row);
    SelectRow(next);
    // The rows below have moved up: deleting row 2 of five renumbers rows 2 and 3.
    WriteNumbers(row);
}

void CBdMaterials::OnMove(bool up)
{
    const int row = SelectedRow();
    // May lie outside the list at either end; it is used only once the database has accepted the
    // move.
    const int other = up ? row - 1 : row + 1;
    if (row >= 0 && (up ? m_database.MoveUp(row) : m_database.MoveDown(row))) {
        m_list.SetItemText(row, 1, Material_RowText(m_database.rows[static_cast<size_t>(row)]));
        m_list.SetItemText(other, 1, Material_RowText(m_database.rows[static_cast<size_t>(other)]));
        SelectRow(other);
    }
    m_list.SetFocus();
}

void CBdMaterials::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // The dialog closes whether or not the file could be written; the caller learns it from
    // Stored().
    m_stored = !m_path.IsEmpty() && m_database.StoreChanges(m_path.GetString());
    EndDialog(IDOK);
}

void CBdMaterials::RegisterHandlers(CHandlerTable& table)
{
    CDialog::RegisterHandlers(table);
    table.OnCommand(IDC_ADD, [this]() { OnAdd(); });
    table.OnCommand(IDC_MODIFY, [this]() { OnModify(); });
    table.OnCommand(IDC_SELECT, [this]() { OnSelect(); });
    table.OnCommand(IDC_DELETE, [this]() { OnDelete(); });
    table.OnCommand(IDC_UP, [this]() { OnMove(true); });
    table.OnCommand(IDC_DOWN, [this]() { OnMove(false); });
    table.OnNotify(NM_DBLCLK, IDC_LIST, [this](NMHDR*, LRESULT*) { OnSelect(); });
    table.OnControl(CBN_SELCHANGE, IDC_MODE, [this]() {
        // The new choice must reach `edited.mode` before EnableCoefficient reads it.
        UpdateData(TRUE);
        EnableCoefficient();
    });
    table.OnMessage(WM_HELP, [](WPARAM, LPARAM) {
        Hole_Show_Help(IDD);
        return LRESULT(TRUE);
    });
    table.OnMessage(WM_DESTROY, [this](WPARAM, LPARAM) {
        // The list is detached while its window still exists, and Default() then lets the message
        // take its normal course.
        if (m_list.m_hWnd)
            m_list.UnsubclassWindow();
        return Default();
    });
}
