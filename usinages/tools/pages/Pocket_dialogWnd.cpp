// The window of the pocket definition list: the ten-column list control showing the rows,
// the buttons, the definition dialog run on a new or a selected definition, and the file
// dialogs of the pocket cycle library.
#include "tools/Pocket_dialog.h"

#include "base/strtable.h"
#include "geometry/ActiveDocument.h"
#include "operations/OneUsinage.h"
#include "operations/Strategies.h"
#include "tools/Cycles_fraisage.h"
#include "tools/DefUsi.h"
#include "tools/MachiningDocument.h"
#include "tools/ToolImages.h"
#include "ui/CommonDialogs.h"
#include "ui/Controls.h"
#include "ui/GdiObjects.h"
#include "ui/ListCtrl.h"
#include "ui/Resources.h"
#include "ui/WinApp.h"

namespace {

// Shared by all dialogs of the class; null makes GetCyclesFolder derive the folder from the
// document.
CPocket_dialog::CyclesFolderFn g_cyclesFolder = nullptr;

CListCtrl* ListOf(CWnd* dialog)
{
    return static_cast<CListCtrl*>(dialog->GetDlgItem(CPocket_dialog::IDC_DEFINITION_LIST));
}

// Label and pattern pairs separated by bars, closed by a double bar, as CFileDialog expects.
const char kLibraryFilter[] = "Fichiers Cyc (*.CYC)|*.cyc|Tous les fichiers (*.*)|*.*||";

void SetButtonBitmap(CWnd* dialog, int id, UINT bitmapId)
{
    auto* button = static_cast<CButton*>(dialog->GetDlgItem(id));
    CBitmap bitmap;
    if (button && LoadBitmapResource(bitmapId, bitmap)) {
        // Detach takes the handle from the local CBitmap, which would otherwise delete the picture
        // on leaving this block. Without a loaded bitmap the button keeps its text.
        button->SetBitmap(static_cast<HBITMAP>(bitmap.Detach()));
        // A bitmap button shows its picture alone.
        button->SetWindowText("");
    }
}

} // namespace

void CPocket_dialog::SetCyclesFolderSource(CyclesFolderFn source) { g_cyclesFolder = source; }

CString CPocket_dialog::GetCyclesFolder()
{
    if (g_cyclesFolder)
        return g_cyclesFolder();
    CMachiningDocument* doc = GetMachiningDocument();
    const CString data = doc ? doc->GetDataFolder() : CString();
    // Without a document or data folder this is the relative folder "cycles", resolved against the
    // current directory.
    return data.IsEmpty() ? CString("cycles") : data + "\\cycles";
}

BOOL CPocket_dialog::OnInitDialog()
{
    CUsiDialog::OnInitDialog();
    InitDefinitionList();
    ToolImages_Register();
    if (CListCtrl* list = ListOf(this)) {
        list->SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
        // Column 0 is deleted each time because the remaining columns move down by one; the count
        // is read again for each pass.
        while (list->GetHeaderCtrl() && list->GetHeaderCtrl()->GetItemCount() > 0)
            list->DeleteColumn(0);
        // The list's width shared in proportion to the titles' widths.
        CRect r;
        list->GetClientRect(&r);
        CDC* dc = list->GetDC();
        int widths[CDefinitionRows::COLUMN_COUNT];
        int total = 0;
        for (int c = 0; c < CDefinitionRows::COLUMN_COUNT; ++c) {
            const CString title = ColumnTitle(c);
            // Without a device context a character counts as 7 pixels: a title of 5 characters
            // takes 7 * 5 + 15 = 50.
            const int w = (dc ? dc->GetTextExtent(title).cx : 7 * title.GetLength()) + 15;
            widths[c] = w;
            total += w;
        }
        if (dc)
            list->ReleaseDC(dc);
        static const int formats[CDefinitionRows::COLUMN_COUNT] = {
            LVCFMT_LEFT, LVCFMT_RIGHT, LVCFMT_RIGHT, LVCFMT_RIGHT, LVCFMT_CENTER,
            LVCFMT_RIGHT, LVCFMT_RIGHT, LVCFMT_CENTER, LVCFMT_RIGHT, LVCFMT_RIGHT};
        // A title width of 50 in a total of 500 gets 50 * 560 / 500 = 56 pixels of a 560 pixel
        // list. The division rounds down, so the columns together never exceed the client width.
        for (int c = 0; c < CDefinitionRows::COLUMN_COUNT; ++c)
            list->InsertColumn(c, ColumnTitle(c), formats[c], total ? widths[c] * r.Width() / total : 60);
    }
    // The columns must exist by now, since the cells are set by column number.
    ShowDefinitionRows();
    SetButtonBitmap(this, IDC_SAVE_LIBRARY, IDB_APP_SAVE);
    SetButtonBitmap(this, IDC_LOAD_LIBRARY, IDB_APP_OPEN);
    SetButtonBitmap(this, IDC_UP, IDB_APP_UP);
    SetButtonBitmap(this, IDC_DOWN, IDB_APP_DOWN);
    return TRUE;
}

void CPocket_dialog::AddDefinitionControls(CDialogTemplate& t)
{
    CDlgItem list;
    list.className = WC_LISTVIEW;
    list.id = IDC_DEFINITION_LIST;
    // With single selection, TakeListSelection needs to ask for one row only; the selection stays
    // visible while a button has the focus.
    list.style = LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL | WS_BORDER | WS_TABSTOP;
    list.width = 560;
    list.height = 110;
    t.Row().Add(list);
    const DWORD picture = BS_PUSHBUTTON | BS_BITMAP | WS_TABSTOP;
    t.Row().Button(IDC_ADD, "Ajouter").Button(IDC_COPY, "Copier").Button(IDC_DELETE, "Detruire")
        .Button(IDC_EDIT, "Editer").Button(IDC_DOWN, "", picture, 24).Button(IDC_UP, "", picture, 24);
    // These two have a text to fall back on when SetButtonBitmap finds no picture; the arrow
    // buttons above have none.
    t.Row().Button(IDC_LOAD_LIBRARY, "Lire fichier", picture, 24).Button(IDC_SAVE_LIBRARY, "Sauver fichier", picture, 24);
}

// Rebuilds the list from m_DefinitionRows, selection included. A selection the user made in the
// control is lost unless TakeListSelection stored it in the rows beforehand.
void CPocket_dialog::ShowDefinitionRows()
{
    CListCtrl* list = m_hWnd ? ListOf(this) : nullptr;
    if (!list)
        return;
    list->DeleteAllItems();
    for (int row = 0; row < m_DefinitionRows.GetCount(); ++row) {
        const CDefinitionRows::Row& r = m_DefinitionRows.GetRow(row);
        list->InsertItem(row, r.cells[0]);
        for (int c = 1; c < CDefinitionRows::COLUMN_COUNT; ++c)
            list->SetItemText(row, c, r.cells[c]);
        const UINT state = (r.selected ? LVIS_SELECTED : 0) | (r.focused ? LVIS_FOCUSED : 0);
        // The mask names both bits, so a row that is neither selected nor focused has them
        // cleared.
        list->SetItemState(row, state, LVIS_SELECTED | LVIS_FOCUSED);
    }
}

// With no row selected, GetNextItem gives -1 and Select receives that.
void CPocket_dialog::TakeListSelection()
{
    CListCtrl* list = m_hWnd ? ListOf(this) : nullptr;
    if (list)
        m_DefinitionRows.Select(list->GetNextItem(-1, LVNI_SELECTED));
}

// Creates the temporary operation the definition dialog works on, null without an owner.
// machiningFirst decides whether it is made before the owner is rebuilt from the reference fields
// (editing) or after the referential is set (adding). The caller hands the result to
// DisposeWorkingOperation.
COneUsinage* CPocket_dialog::MakeWorkingOperation(CDefUsi* definition, bool machiningFirst)
{
    if (!m_Owner)
        return nullptr;
    COneUsinage* working = machiningFirst ? m_Owner->NewMachining(definition, 0) : nullptr;
    m_Owner->Rebuild(m_RefA.GetValue(), m_RefX.GetValue(), m_RefY.GetValue(), m_RefZ.GetValue(), m_RefD.GetValue());
    CString name;
    m_Owner->GetOriginName(&name);
    CActiveDocument* doc = GetActiveDocument();
    CReferentiel* named = Find_Referentiel_By_Name(name);
    // The named referential is set only when it differs from the document's current one; without a
    // document, whenever the name is found.
    if (named && (!doc || named != doc->GetCurrentRef()))
        m_Owner->SetReferentiel(named, false);
    if (!machiningFirst)
        working = m_Owner->NewMachining(definition, 0);
    DefUsi_SetWorkingOperation(working);
    return working;
}

// Ends what MakeWorkingOperation started; a null operation is accepted, as happens without an
// owner.
void CPocket_dialog::DisposeWorkingOperation(CDefUsi* definition, COneUsinage* working)
{
    if (!working)
        return;
    if (definition->cycle)
        working->strategy = static_cast<signed char>(definition->cycle->strategy);
    // The definition is detached before the delete because the callers go on using it.
    working->SetDefUsi(nullptr);
    delete working;
    // Only this operation's registration is cleared; another one set meanwhile stays.
    if (DefUsi_GetWorkingOperation() == working)
        DefUsi_SetWorkingOperation(nullptr);
}

INT_PTR CPocket_dialog::EditInDialog(CDefUsi* definition, COneUsinage*)
{
    ShowWindow(SW_HIDE);
    // Repaints at once the area uncovered by hiding this dialog, before the modal dialog opens.
    if (CWnd* main = AfxGetMainWnd())
        main->UpdateWindow();
    const INT_PTR result = definition->DoModal();
    ShowWindow(SW_SHOW);
    return result;
}

// Until OK the new definition belongs to this method: on OK it goes to m_DefUsiList, on any other
// result it is deleted. Fields that fail UpdateData stop the method before anything is allocated.
void CPocket_dialog::OnAddDefinition()
{
    // 1.
    if (!UpdateData(TRUE))
        return;
    // 2, 3.
    CDefUsi* definition = new CDefUsi(nullptr);
    definition->CreateStrategies(CStrategies::MODE_MILLING);
    definition->tool->Family = TOOL_FAMILY_MILL;
    DefUsi_SetEdited(definition);
    definition->SetCycle(new CCycles_fraisage(nullptr, m_Context, m_Owner, 0.0, 0.0));
    // 4.
    COneUsinage* working = MakeWorkingOperation(definition, false);
    // 5.
    const INT_PTR result = EditInDialog(definition, working);
    // 6.
    DisposeWorkingOperation(definition, working);
    // 7.
    if (result == IDOK) {
        // The selection is read before the rows change, as ShowDefinitionRows will overwrite it in
        // the control.
        TakeListSelection();
        const int row = m_DefinitionRows.Append();
        if (definition->cycle)
            definition->cycle->FillListRow(m_DefinitionRows, definition->tool, row);
        // The row and the definition are appended together: OnEditDefinition uses the row number
        // as the position in m_DefUsiList, so both must keep the same order.
        m_DefUsiList.AddTail(definition);
        if (CMachiningDocument* doc = GetMachiningDocument())
            doc->UpdateToolLinks(&m_DefUsiList);
        UpdateData(FALSE);
        ShowDefinitionRows();
    } else {
        delete definition;
    }
    // Also needed after a cancel, when the registered pointer would refer to a deleted definition.
    if (DefUsi_GetEdited() == definition)
        DefUsi_SetEdited(nullptr);
}

// Edits the selected definition in place and keeps a local backup to restore it from, so the
// pointer held in m_DefUsiList stays the same whatever the result.
void CPocket_dialog::OnEditDefinition()
{
    // 1.
    TakeListSelection();
    const int row = m_DefinitionRows.GetSelected();
    // No selection gives a negative row; the upper bound keeps FindIndex inside the list.
    if (row < 0 || row >= m_DefUsiList.GetCount())
        return;
    CDefUsi* selected = m_DefUsiList.GetAt(m_DefUsiList.FindIndex(row));
    // 2.
    CDefUsi backup(nullptr);
    // The backup receives its own clone of the cycle, and strategies of the same mode, before
    // CopyFrom fills in the rest.
    if (selected->cycle)
        backup.SetCycle(selected->cycle->Clone());
    if (selected->strategies)
        backup.CreateStrategies(selected->strategies->mode);
    backup.CopyFrom(*selected);
    DefUsi_SetEdited(selected);
    // 3.
    COneUsinage* working = MakeWorkingOperation(selected, true);
    // 4.
    const INT_PTR result = EditInDialog(selected, working);
    // 5.
    DisposeWorkingOperation(selected, working);
    // 6.
    if (result == IDOK) {
        if (selected->cycle)
            selected->cycle->FillListRow(m_DefinitionRows, selected->tool, row);
        if (CMachiningDocument* doc = GetMachiningDocument())
            doc->UpdateToolLinks(&m_DefUsiList);
    } else {
        // Anything but OK undoes the changes the dialog made directly in the selected definition.
        selected->CopyFrom(backup);
    }
    if (DefUsi_GetEdited() == selected)
        DefUsi_SetEdited(nullptr);
    ShowDefinitionRows();
}

void CPocket_dialog::OnLoadCycleLibrary()
{
    CString initial;
    initial.Format("%s\\poches.cyc", GetCyclesFolder().GetString());
    CFileDialog dialog(TRUE, "cyc", initial,
                       OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_FILEMUSTEXIST | OFN_ENABLESIZING,
                       LoadStringOrRegister(266, kLibraryFilter), this);
    if (dialog.DoModal() != IDOK)
        return;
    // Done only after the file is chosen, so a cancelled dialog leaves the rows as they were.
    TakeListSelection();
    CWaitCursor wait;
    ReadCycleLibrary(dialog.GetPathName());
    ShowDefinitionRows();
}

void CPocket_dialog::OnSaveCycleLibrary()
{
    // Without rows there is nothing to write and no file dialog opens.
    if (m_DefinitionRows.GetCount() < 1)
        return;
    CString initial;
    initial.Format("%s\\poches.cyc", GetCyclesFolder().GetString());
    CFileDialog dialog(FALSE, "cyc", initial, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_ENABLESIZING,
                       LoadStringOrRegister(266, kLibraryFilter), this);
    if (dialog.DoModal() != IDOK)
        return;
    CWaitCursor wait;
    WriteCycleLibrary(dialog.GetPathName());
}

void CPocket_dialog::RegisterHandlers(CHandlerTable& table)
{
    CUsiDialog::RegisterHandlers(table);
    // Wraps handlers that work on the selected row: the control's selection goes into the rows
    // first, the list is rebuilt afterwards, and the focus returns from the button to the list if
    // a row is still selected.
    auto withSelection = [this](void (CPocket_dialog::*handler)()) {
        return [this, handler]() {
            TakeListSelection();
            (this->*handler)();
            ShowDefinitionRows();
            if (CWnd* list = ListOf(this))
                if (m_DefinitionRows.GetSelected() >= 0)
                    list->SetFocus();
        };
    };
    table.OnCommand(IDC_ADD, [this]() { OnAddDefinition(); });
    table.OnCommand(IDC_COPY, withSelection(&CPocket_dialog::OnCopyDefinition));
    table.OnCommand(IDC_DELETE, withSelection(&CPocket_dialog::OnDeleteDefinition));
    // Not wrapped: OnEditDefinition takes the selection and refreshes the list itself.
    table.OnCommand(IDC_EDIT, [this]() { OnEditDefinition(); });
    table.OnCommand(IDC_UP, withSelection(&CPocket_dialog::OnMoveDefinitionUp));
    table.OnCommand(IDC_DOWN, withSelection(&CPocket_dialog::OnMoveDefinitionDown));
    table.OnCommand(IDC_LOAD_LIBRARY, [this]() { OnLoadCycleLibrary(); });
    table.OnCommand(IDC_SAVE_LIBRARY, [this]() { OnSaveCycleLibrary(); });
    table.OnNotify(NM_DBLCLK, IDC_DEFINITION_LIST, [this](NMHDR*, LRESULT* result) {
        OnEditDefinition();
        if (result)
            *result = 1;
    });
}
