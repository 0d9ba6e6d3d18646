// The machining definitions of the hole dialog and the repetition layout.
#include <algorithm>

#include "document/UsinagesDoc.h"
#include "drilling_turning/pages/PercageDialogWnd.h"
#include "frame/MainFrame.h"
#include "geometry/ElPick.h"
#include "geometry/Referentiel.h"
#include "picking/PickElem.h"
#include "tools/DefUsi.h"
#include "tools/Tool.h"
#include "tools/ToolList.h"

namespace {

// The texts also decide the widths: SetupMachiningColumns measures them, so the trailing blanks
// widen the first column.
const char* const kMachiningColumns[6] = {"Cycle     ", "Profondeur", "Nb ou Prof passes", "Outil", "Diametre",
                                          "N\xB0 de Poche"};

// The cells of one list, as the cycle pages fill them.
class ListCells : public CDefinitionListCells {
public:
    // Keeps only a reference, so the list control must outlive the object; FillMachiningRow uses
    // it within one call.
    explicit ListCells(CListCtrl& list) : m_List(list) {}
    void SetItemText(int row, int column, const char* text) override { m_List.SetItemText(row, column, text); }

private:
    CListCtrl& m_List;
};

// The frame takes a plain function pointer, so the open window is found through Active().
bool RepetitionPicked(DWORD)
{
    CPercageDialogWnd* w = CPercageDialogWnd::Active();
    return w ? w->OnAddMachiningPicked() : true;
}

} // namespace

// Shares the list's width among the columns in proportion to their titles. With W = 602, sum = 300
// and a title 35 wide, the column gets (35 + 15) * 600 / 300 = 100. Repetitions have a single
// column.
void CPercageDialogWnd::SetupMachiningColumns()
{
    CRect r;
    MachiningList.GetClientRect(&r);
    const int W = r.Width();
    if (m_Rec.MachiningType == CPercage_dialog::MACHINING_REPEAT) {
        MachiningList.InsertColumn(0, "Formes/Cycles", LVCFMT_LEFT, W - 2);
        return;
    }
    int t[6], sum = 0;
    for (int i = 0; i < 6; ++i) {
        t[i] = MachiningList.GetStringWidth(kMachiningColumns[i]);
        sum += t[i] + 15;
    }
    for (int i = 0; i < 6; ++i) {
        const int w = sum > 0 ? (t[i] + 15) * (W - 2) / sum : 50;
        MachiningList.InsertColumn(i, kMachiningColumns[i], i == 1 || i == 2 ? LVCFMT_CENTER : LVCFMT_LEFT, w);
    }
}

// The cycle writes its own cells, so a definition without one leaves the row as it is. The tool
// comes from the document's list by its index, and from the definition itself when that finds
// nothing.
void CPercageDialogWnd::FillMachiningRow(int row, CDefUsi* def)
{
    if (!def || !def->cycle)
        return;
    CToolListPage page(CToolListPage::IDD_DOCUMENT);
    const CTool* tool = page.GetTool(def->tool_index);
    if (!tool)
        tool = def->GetTool();
    ListCells cells(MachiningList);
    def->cycle->FillListRow(cells, tool, row);
}

// Adds the row only. The definition must stand at the same index in m_DefUsiList, and the caller
// sees to that.
void CPercageDialogWnd::AppendMachiningRow(CDefUsi* def)
{
    const int row = MachiningList.InsertItem(MachiningList.GetItemCount(), "");
    FillMachiningRow(row, def);
}

// Runs the definition's own dialog with a preview operation behind it and returns true on OK. def
// stays the caller's in both cases, so a new one has to be deleted when this returns false.
bool CPercageDialogWnd::RunDefinition(CDefUsi* def)
{
    CUsinagesDoc* doc = Doc();
    DefUsi_SetEdited(def);
    COneUsinage* owner = m_Rec.m_Owner;
    if (owner) {
        // Committing precedes the rebuild, and both precede the preview operation made from the
        // owner. Nothing here takes the commit back when the definition's dialog is cancelled.
        m_Rec.CommitPositions();
        m_Rec.m_Committed = true;
        owner->Rebuild(m_Rec.m_RefA.GetValue(), m_Rec.m_RefX.GetValue(), m_Rec.m_RefY.GetValue(),
                       m_Rec.m_RefZ.GetValue(), m_Rec.m_RefD.GetValue());
        // The work plane that the operation's origin names (the library entry of the origin)
        // when it is not the document's current one: the operation is attached to it.
        CString name;
        owner->GetOriginName(&name);
        if (CReferentiel* named = Find_Referentiel_By_Name(name);
            named && doc && named != doc->m_CurrentAttributes.GetReferential())
            owner->SetReferentiel(named, false);
        DefUsi_SetWorkingOperation(owner->NewMachining(def, 0));
    }
    // The hole dialog stays out of sight while the definition's dialog is open.
    m_Rec.ShowWindow(SW_HIDE);
    const bool ok = def->DoModal() == IDOK;
    m_Rec.ShowWindow(SW_SHOW);
    if (COneUsinage* preview = DefUsi_GetWorkingOperation()) {
        if (auto* page = dynamic_cast<CCycles_percages*>(def->cycle))
            preview->strategy = static_cast<signed char>(page->cycle_type);
        // The definition outlives the preview, so the preview lets go of it before it is deleted;
        // the global pointer is cleared for the same reason, so as not to point at a freed
        // operation.
        preview->SetDefUsi(nullptr);
        DefUsi_SetWorkingOperation(nullptr);
        delete preview;
    }
    if (doc)
        doc->UpdateAllViews(nullptr);
    return ok;
}

// A new definition enters the record's list only after OK. In repetition mode nothing is created
// here: the command starts a pick in the drawing and returns at once.
void CPercageDialogWnd::OnAddMachining()
{
    if (m_Rec.MachiningType == CPercage_dialog::MACHINING_REPEAT) {
        StartRepetitionPick();
        return;
    }
    m_Rec.UpdateData(TRUE);
    auto* def = new CDefUsi;
    def->CreateStrategies(2);
    if (CTool* tool = def->GetTool())
        tool->Family = TOOL_FAMILY_DRILL;
    def->SetCycle(new CCycles_percages);
    if (!RunDefinition(def)) {
        // RunDefinition made def the edited definition; that pointer must not survive the delete.
        if (DefUsi_GetEdited() == def)
            DefUsi_SetEdited(nullptr);
        delete def;
        return;
    }
    AppendMachiningRow(def);
    m_Rec.m_DefUsiList.AddTail(def);
    if (CUsinagesDoc* doc = Doc())
        doc->UpdateToolLinks(&m_Rec.m_DefUsiList);
    // Filled a second time after UpdateToolLinks, because the cells depend on the tool found
    // through the definition's index.
    FillMachiningRow(MachiningList.GetItemCount() - 1, def);
    LibraryIconFilled = 1;
}

// The definition is edited in place. The selected row number serves as its index in the record's
// list, and -1, for no selection, ends the command.
void CPercageDialogWnd::OnEditMachining()
{
    const int a = MachiningList.GetNextItem(-1, LVNI_SELECTED);
    POSITION pos = a >= 0 ? m_Rec.m_DefUsiList.FindIndex(a) : nullptr;
    if (!pos)
        return;
    CDefUsi* def = m_Rec.m_DefUsiList.GetAt(pos);
    if (!RunDefinition(def))
        return;
    MachiningList.SetItemText(a, 0, "");
    FillMachiningRow(a, def);
    MachiningList.SetItemState(a, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    if (CUsinagesDoc* doc = Doc())
        doc->UpdateToolLinks(&m_Rec.m_DefUsiList);
}

// The copy goes to the end of both lists, not next to its source.
void CPercageDialogWnd::OnCopyMachining()
{
    const int a = MachiningList.GetNextItem(-1, LVNI_SELECTED);
    POSITION pos = a >= 0 ? m_Rec.m_DefUsiList.FindIndex(a) : nullptr;
    if (!pos)
        return;
    CDefUsi* copy = m_Rec.m_DefUsiList.GetAt(pos)->Clone();
    AppendMachiningRow(copy);
    m_Rec.m_DefUsiList.AddTail(copy);
}

void CPercageDialogWnd::OnDeleteMachining()
{
    const int a = MachiningList.GetNextItem(-1, LVNI_SELECTED);
    POSITION pos = a >= 0 ? m_Rec.m_DefUsiList.FindIndex(a) : nullptr;
    if (!pos)
        return;
    MachiningList.DeleteItem(a, FALSE);
    CDefUsi* def = m_Rec.m_DefUsiList.GetAt(pos);
    m_Rec.m_DefUsiList.RemoveAt(pos);
    // RunDefinition leaves the definition set as edited after OK, so the one deleted here may
    // still be that one.
    if (DefUsi_GetEdited() == def)
        DefUsi_SetEdited(nullptr);
    delete def;
    if (m_Rec.m_DefUsiList.IsEmpty())
        LibraryIconFilled = 0;
    if (CUsinagesDoc* doc = Doc())
        doc->UpdateToolLinks(&m_Rec.m_DefUsiList);
}

namespace {

// Exchanges the cells and the pointers in the record's list together, so that row and index keep
// matching. Both rows must exist: the callers test the ends of the list, and the positions found
// are used unchecked. The selection follows the definition to b, so that the command can be
// repeated.
void SwapDefinitionRows(CListCtrlEx& list, CDefUsiList& defs, int a, int b)
{
    const int columns = list.GetColumnCount();
    for (int c = 0; c < columns; ++c) {
        const CString ta = list.GetItemText(a, c), tb = list.GetItemText(b, c);
        list.SetItemText(a, c, tb);
        list.SetItemText(b, c, ta);
    }
    POSITION pa = defs.FindIndex(a), pb = defs.FindIndex(b);
    std::swap(defs.GetAt(pa), defs.GetAt(pb));
    list.SetItemState(b, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    list.SetItemState(a, 0, LVIS_SELECTED | LVIS_FOCUSED);
    list.SetFocus();
}

} // namespace

void CPercageDialogWnd::OnMachiningUp()
{
    const int a = MachiningList.GetNextItem(-1, LVNI_SELECTED);
    // Excludes the first row and also -1, the answer when nothing is selected.
    if (a > 0)
        SwapDefinitionRows(MachiningList, m_Rec.m_DefUsiList, a, a - 1);
}

void CPercageDialogWnd::OnMachiningDown()
{
    const int a = MachiningList.GetNextItem(-1, LVNI_SELECTED);
    if (a >= 0 && a + 1 < MachiningList.GetItemCount())
        SwapDefinitionRows(MachiningList, m_Rec.m_DefUsiList, a, a + 1);
}

// First half of a pick that ends in OnAddMachiningPicked. The dialog only hides and stays open,
// while the main window is enabled so that the user can click in it.
void CPercageDialogWnd::StartRepetitionPick()
{
    CUsinagesDoc* doc = Doc();
    CMainFrame* frame = GetMainFrame();
    if (!doc || !frame)
        return;
    // A tool still running would be lost when the new one takes its place, so it is ended first.
    doc->DeleteCurrentTool();
    m_Rec.ShowWindow(SW_HIDE);
    frame->UpdateWindow();
    static const WORD filter[5] = {10015, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    doc->SetCurrentTool(new CPickElem(doc, 17, 0, static_cast<UINT>(-1), filter));
    frame->EnableWindow(TRUE);
    frame->SetForegroundWindow();
    frame->SetCommandCallback(&RepetitionPicked);
}

// Undoes what StartRepetitionPick did to the two windows, whether or not something was picked.
// Without a pick the point stored earlier stays.
bool CPercageDialogWnd::OnAddMachiningPicked()
{
    CUsinagesDoc* doc = Doc();
    CMainFrame* frame = GetMainFrame();
    m_Rec.ShowWindow(SW_SHOW);
    CPick* pick = doc ? dynamic_cast<CPick*>(doc->GetCurrentTool()) : nullptr;
    if (pick && !pick->GetPicked().IsEmpty()) {
        ElPick* first = pick->GetPicked().GetHead();
        CVector p;
        // Only the first picked element counts. Its point is converted from its own frame to the
        // document's current one, and this must happen before the tool that holds the picks is
        // deleted.
        Ref2Ref_Point(first->GetPickPoint().GetPosition(), first->GetPickPoint().GetAttributes().GetReferential(),
                      doc->GetCurrentRef(), &p);
        RepetitionPickPoint = p;
        HasRepetitionPick = true;
    }
    if (doc)
        doc->DeleteCurrentTool();
    if (frame) {
        frame->SetCommandCallback(nullptr);
        frame->EnableWindow(FALSE);
    }
    m_Rec.EnableWindow(TRUE);
    return true;
}
