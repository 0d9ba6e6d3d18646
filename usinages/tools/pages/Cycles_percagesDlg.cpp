// The drilling cycle page while it is shown: the first tab "Parametres" (template 175) of
// the definition dialog of a hole machining, with the cycle type, the approach settings and
// the list of phases, each edited in its own dialog.
#include "tools/Cycles_percages.h"

#include "base/msgbox.h"
#include "base/strtable.h"
#include "controls/ListCtrlEx.h"
#include "expressions/FormulaDDX.h"
#include "tools/DefUsi.h"
#include "tools/DrillPhase.h"
#include "tools/HoleMillPhase.h"
#include "tools/Tool.h"
#include "ui/Controls.h"
#include "ui/GdiObjects.h"

namespace {

// One list column: string table id of the title, the text handed over with it as fallback, and the
// LVCFMT_ alignment.
struct ColumnSpec {
    UINT title;
    const char* fallback;
    int format;
};

// The order of entries in each of these tables must match the order of cells PhaseRowTexts builds
// for the same type, because cells are written by column index alone.
const ColumnSpec kDrillColumns[] = {
    {251, "Type Cycle", LVCFMT_LEFT},     {5015, "Profondeur", LVCFMT_LEFT}, {5016, "Nb ou Prof passes", LVCFMT_CENTER},
    {252, "Relevage", LVCFMT_CENTER},     {253, "App Rapid", LVCFMT_CENTER}, {254, "Pause", LVCFMT_CENTER},
    {255, "Typ Pause", LVCFMT_CENTER},
};
const ColumnSpec kBoreColumns[] = {
    {251, "Type Cycle", LVCFMT_LEFT},
    {5015, "Profondeur", LVCFMT_LEFT},
    {256, "D Nominal", LVCFMT_CENTER},
    {253, "App Rapid", LVCFMT_CENTER},
};
const ColumnSpec kUserColumns[] = {
    {259, "Fonction Utilisateur", LVCFMT_LEFT},
    {253, "App Rapid", LVCFMT_CENTER},
};
const ColumnSpec kMillColumns[] = {
    {29381, "Contournage", LVCFMT_LEFT},  {5018, "Diametre", LVCFMT_CENTER},  {5015, "Profondeur", LVCFMT_CENTER},
    {257, "Surep cot\xC3\xA9s", LVCFMT_CENTER}, {258, "Surep fond", LVCFMT_CENTER},
};

// Types 7, 8, 9 and 10 have their own sets; any other value, so 0 to 6 in practice, gets the drill
// columns. That shared set is what lets OnTypeChanged skip the rebuild when moving between two
// types below 7.
std::vector<ColumnSpec> ColumnsOf(int type)
{
    if (type == 7)
        return {std::begin(kBoreColumns), std::end(kBoreColumns)};
    if (type == 8)
        return {std::begin(kUserColumns), std::end(kUserColumns)};
    if (type == 9 || type == 10) {
        // Works on a copy, so that replacing the first title for type 10 leaves the shared table
        // intact.
        std::vector<ColumnSpec> c(std::begin(kMillColumns), std::end(kMillColumns));
        if (type == 10)
            c[0] = {29382, "Chanfreinage", LVCFMT_LEFT};
        return c;
    }
    return {std::begin(kDrillColumns), std::end(kDrillColumns)};
}

// The position in this array is the value kept in approach_order and retract_order, so reordering
// the texts would change the meaning of existing settings.
const char* const kMoveOrders[3] = {"XY puis Z", "Z puis XY", "XY et Z en m\xEAme temps"};

} // namespace

void CCycles_percages::BuildTemplate(CDialogTemplate& t)
{
    t.Caption("Parametres").Font("MS Sans Serif", 8).MinSize(600, 420);
    // CBS_SORT is left out on purpose of the data exchange: DDX_CBIndex stores positions, and a
    // sorted list would break the link between position and value.
    const DWORD dropList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    t.Row().Static(0xFFFF, "Type de cycle", 90).Combo(IDC_TYPE, dropList, 180).Static(0xFFFF, "Commentaire:", 80)
        .Edit(IDC_COMMENT, 180).Grow();
    t.Row().Check(IDC_STOP_BEFORE, "Arret avant cycle");
    t.Row().Static(0xFFFF, "Haut S\xE9" "curit\xE9" "e", 90).Edit(IDC_APPROACH_DISTANCE, 70)
        .Combo(IDC_APPROACH_TYPE, dropList, 60).Static(0xFFFF, "Prof. Totale", 80)
        .Edit(IDC_TOTAL_DEPTH, 80, ES_AUTOHSCROLL | ES_READONLY | WS_TABSTOP);
    t.Row().Static(0xFFFF, "Approche 1\xE8re position", 200).Combo(IDC_APPROACH_ORDER, dropList, 170);
    t.Row().Static(0xFFFF, "Mouvement vers changement outil", 200).Combo(IDC_RETRACT_ORDER, dropList, 170);
    CDlgItem list;
    list.className = WC_LISTVIEW;
    list.id = IDC_PHASES;
    // LVS_SINGLESEL matters to the delete and edit handlers, which act on the first selected row
    // they find and ignore the possibility of others.
    list.style = LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL | WS_BORDER | WS_TABSTOP;
    list.width = 580;
    list.height = 170;
    t.Row().Add(list).Grow();
    t.Row().Button(IDC_ADD, "Ajouter", BS_PUSHBUTTON | WS_TABSTOP, 90)
        .Button(IDC_DELETE, "D\xE9truire", BS_PUSHBUTTON | WS_TABSTOP, 90)
        .Button(IDC_EDIT, "Editer", BS_PUSHBUTTON | WS_TABSTOP, 90);
}

void CCycles_percages::DoDataExchange(CDataExchange* pDX)
{
    DDX_CBIndex(pDX, IDC_TYPE, cycle_type);
    DDX_Check(pDX, IDC_STOP_BEFORE, stop_before);
    DDX_Formula(pDX, IDC_APPROACH_DISTANCE, approach_distance);
    DDX_CBIndex(pDX, IDC_APPROACH_TYPE, approach_distance_type);
    // The total depth only goes from member to control. It is a computed result, so reading the
    // page back must not replace it with the displayed text.
    if (!pDX->m_bSaveAndValidate)
        DDX_Text(pDX, IDC_TOTAL_DEPTH, total_depth);
    DDX_CBIndex(pDX, IDC_APPROACH_ORDER, approach_order);
    DDX_CBIndex(pDX, IDC_RETRACT_ORDER, retract_order);
    DDX_Text(pDX, IDC_COMMENT, comment);
}

// Looks first for a CDefUsi as the top-level parent of this page, then falls back to the
// definition currently being edited, which also covers a page without a window. The result can be
// null.
CTool* CCycles_percages::DefinitionTool() const
{
    if (auto* owner = dynamic_cast<CDefUsi*>(m_hWnd ? GetTopLevelParent() : nullptr))
        return owner->tool;
    CDefUsi* edited = DefUsi_GetEdited();
    return edited ? edited->tool : nullptr;
}

BOOL CCycles_percages::OnInitDialog()
{
    auto list = std::make_unique<CListCtrlEx>();
    if (list->SubclassDlgItem(IDC_PHASES, this)) {
        m_pPhaseList = list.get();
        // Ownership moves to the member only once subclassing worked. Otherwise the local pointer
        // frees the object and m_pPhaseList is not set here, which is why the other methods test
        // it before use.
        m_phaseListOwner = std::move(list);
        m_pPhaseList->SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    }
    for (int id : {IDC_APPROACH_ORDER, IDC_RETRACT_ORDER})
        if (auto* combo = static_cast<CComboBox*>(GetDlgItem(id)))
            for (const char* name : kMoveOrders)
                combo->AddString(name);
    if (auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_APPROACH_TYPE))) {
        combo->AddString("INC");
        combo->AddString("ABS");
    }
    // 1.
    CCyclesUsi::OnInitDialog();
    // 2.
    if (auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_TYPE))) {
        // Entries are added in type order, so the combo index is the cycle type itself, 0 to 10.
        combo->ResetContent();
        for (int type = 0; type <= 10; ++type)
            combo->AddString(Drill_Cycle_Name(type));
    }
    // Must come after the combos are filled, since an index can only select an entry that exists.
    // It also puts the stored cycle type into the combo before the member is overwritten just
    // below.
    UpdateData(FALSE);
    // 3.
    cycle_type = -2;
    if (m_pPhaseList)
        m_pPhaseList->emptyText = LoadStringOrRegister(10049, "Vous devez ajouter au moins un tron\xC3\xA7on (une phase)");
    // 4.
    OnTypeChanged();
    // Runs after OnTypeChanged has read the real type back from the combo and built the rows.
    ReadComputeShow();
    return TRUE;
}

// Takes in what is on screen first, so that the total is computed from current settings, then
// pushes the new total out. Called after each accepted change to the phases.
void CCycles_percages::ReadComputeShow()
{
    UpdateData(TRUE);
    ComputeTotalDepth(DefinitionTool());
    UpdateData(FALSE);
}

// Returns the cells of one row, left to right, in the column order of ColumnsOf for the same type.
// A phase that is neither drill nor mill gives an empty vector, and WritePhaseRow then leaves the
// row untouched.
std::vector<CString> CCycles_percages::PhaseRowTexts(int type, const CCycles_percage_phases* phase)
{
    std::vector<CString> cells;
    if (auto* d = dynamic_cast<const CCycles_percage_phases_drill*>(phase)) {
        if (type == 8) {
            // The text can span several lines but a list cell shows one, so line breaks become
            // "|": "A\r\nB" is shown as "A|B".
            CString text = d->user_cycle;
            text.Replace("\r\n", "|");
            cells = {text, d->rapid_approach};
        } else if (type == 7) {
            // For type 7 the third cell, under "D Nominal", comes from retract_distance.
            cells = {d->phase_type_name, d->depth, d->retract_distance.text, d->rapid_approach};
        } else {
            cells = {d->phase_type_name, d->depth,        d->passes.text, d->retract_distance.text,
                     d->rapid_approach,  d->pause_type != 0 ? d->pause_delay : CString("-"), d->pause_type_name};
        }
    } else if (auto* m = dynamic_cast<const CCycles_percage_phases_mill*>(phase)) {
        // Tested before the swept profile, so type 10 shows its diameter and depth even when a
        // profile is set, with fixed zeros in both allowance columns.
        if (type == 10)
            cells = {m->type_name, m->diameter.text, m->depth.text, "0", "0"};
        else if (m->GetSweptProfile())
            cells = {m->type_name, "Profil", "Profil", m->side_allowance.text, m->bottom_allowance.text};
        else
            cells = {m->type_name, m->diameter.text, m->depth.text, m->side_allowance.text,
                     m->bottom_allowance.text};
    }
    return cells;
}

void CCycles_percages::WritePhaseRow(int row, const CCycles_percage_phases* phase)
{
    if (!m_pPhaseList)
        return;
    const std::vector<CString> cells = PhaseRowTexts(cycle_type, phase);
    for (size_t c = 0; c < cells.size(); ++c)
        m_pPhaseList->SetItemText(row, static_cast<int>(c), cells[c]);
}

// Rebuilds columns and rows from cycle_type and phases. Row i always stands for phases[i]; the
// delete and edit handlers rely on this.
void CCycles_percages::BuildPhaseColumns()
{
    if (!m_pPhaseList)
        return;
    // 5.
    const std::vector<ColumnSpec> columns = ColumnsOf(cycle_type);
    std::vector<CString> titles;
    std::vector<int> widths;
    int total = 0;
    CDC* dc = m_pPhaseList->GetDC();
    CFont* font = m_pPhaseList->GetFont();
    // A device context starts with the system font, so the list's own font has to be selected for
    // the measured widths to be right. The previous font goes back before the context is released.
    CFont* before = dc && font ? dc->SelectObject(font) : nullptr;
    for (const ColumnSpec& c : columns) {
        titles.push_back(LoadStringOrRegister(c.title, c.fallback));
        // Text width plus 15 pixels of margin. Without a device context, 7 pixels per character
        // are assumed: a 5-letter title gives 7 * 5 + 15 = 50.
        const int w = (dc ? dc->GetTextExtent(titles.back()).cx : 7 * titles.back().GetLength()) + 15;
        widths.push_back(w);
        total += w;
    }
    if (dc) {
        if (before)
            dc->SelectObject(before);
        m_pPhaseList->ReleaseDC(dc);
    }
    CRect client;
    m_pPhaseList->GetClientRect(&client);
    // 6.
    while (m_pPhaseList->GetColumnCount() > 0)
        m_pPhaseList->DeleteColumn(0);
    // Widths are scaled to share the client width in proportion to the titles. With measured
    // widths 100 and 200 and a client width of 600, the columns get 200 and 400. Integer division
    // rounds down, so their sum never exceeds the client width.
    for (size_t i = 0; i < columns.size(); ++i)
        m_pPhaseList->InsertColumn(static_cast<int>(i), titles[i], columns[i].format,
                                   total ? widths[i] * client.Width() / total : 60);
    m_pPhaseList->DeleteAllItems();
    for (size_t i = 0; i < phases.size(); ++i) {
        const int row = m_pPhaseList->InsertItem(static_cast<int>(i), "");
        WritePhaseRow(row, phases[i]);
    }
}

// Reacts to a new choice in the combo, and also does the first build when OnInitDialog has set
// cycle_type to -2. That value bypasses both the early return and the question, so the columns are
// built and loaded phases are kept.
void CCycles_percages::OnTypeChanged()
{
    // 1.
    const int before = cycle_type;
    // Overwrites cycle_type with the combo's index, hence the copy of the old value taken first.
    UpdateData(TRUE);
    // With phases present: 2 to 5 returns at once, as the columns are the same; 2 to 7 rebuilds
    // the columns and keeps the phases; 2 to 9, or 9 to 10, asks before deleting them. Types 0 to
    // 8 all use drill phases, so no question is needed among them.
    const int now = cycle_type;
    // 2.
    if (now != -1 && before != -2 && (now == before || (now < 7 && before < 7)))
        return;
    // 3.
    if (!phases.empty() && now != before && before != -2 && (now > 8 || before > 8)) {
        const CString question = LoadStringOrRegister(
            71, "Les Phases d\xC3\xA9j\xC3\xA0 ajout\xC3\xA9" "es sont incompatibles, Selectionnez OK pour detruire les "
                "phases pr\xC3\xA9" "c\xC3\xA9" "dement cr\xC3\xA9" "\xC3\xA9" "es.");
        if (AfxMessageBox(question, MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK) {
            // On refusal the old type goes back into both the member and the combo, and the list
            // stays as it was.
            cycle_type = before;
            UpdateData(FALSE);
            return;
        }
        if (m_pPhaseList)
            m_pPhaseList->DeleteAllItems();
        DeletePhases();
    }
    // 4.
    if (now == -1) {
        // Nothing is selected in the combo: return to the previous type, or to type 0 on the first
        // pass, where the previous value is -2.
        cycle_type = before < 0 ? 0 : before;
        UpdateData(FALSE);
    }
    // 5, 6.
    BuildPhaseColumns();
}

// The phase object is itself the dialog, so the user edits it directly. The parent is set just for
// the modal run and cleared afterwards, because the phase outlives that window.
INT_PTR CCycles_percages::RunPhaseDialog(CCycles_percage_phases* phase)
{
    // Owned by the definition dialog, as the system's modal dialogs are by the active window.
    phase->m_pParentWnd = m_hWnd ? GetTopLevelParent() : nullptr;
    const INT_PTR result = phase->DoModal();
    phase->m_pParentWnd = nullptr;
    return result;
}

// Makes the given row the only selected and focused one and scrolls it into view. A negative row
// just clears the selection.
void CCycles_percages::SelectRow(int row)
{
    if (!m_pPhaseList)
        return;
    for (int r = 0; r < m_pPhaseList->GetItemCount(); ++r)
        m_pPhaseList->SetItemState(r, r == row ? LVIS_SELECTED | LVIS_FOCUSED : 0, LVIS_SELECTED | LVIS_FOCUSED);
    if (row >= 0)
        m_pPhaseList->EnsureVisible(row, FALSE);
}

// Creates a phase suited to the current type, lets the user fill it in, and keeps it only on IDOK.
// Does nothing once the list holds MAX_PHASES rows.
void CCycles_percages::OnAddPhase()
{
    // 1.
    if (!m_pPhaseList || m_pPhaseList->GetItemCount() >= MAX_PHASES)
        return;
    // 2.
    UpdateData(TRUE);
    CCycles_percage_phases* phase = nullptr;
    if (!IsMillType(cycle_type)) {
        auto* drill = new CCycles_percage_phases_drill(nullptr);
        drill->SetNewPhaseDefaults();
        drill->cycle_type = static_cast<signed char>(cycle_type);
        phase = drill;
    } else {
        if (CTool* tool = DefinitionTool())
            tool->Family = TOOL_FAMILY_MILL;
        auto* mill = new CCycles_percage_phases_mill(nullptr);
        // A first mill phase starts from island 0 and default-constructed values; later ones take
        // over island, diameter, depth and start altitude from the last phase, sparing the user
        // from retyping them.
        int island = 0;
        CFormulaValue diameter, depth, altitude;
        if (!phases.empty())
            if (auto* last = dynamic_cast<CCycles_percage_phases_mill*>(phases.back())) {
                island = last->island;
                diameter = last->diameter;
                depth = last->depth;
                altitude = last->start_altitude;
            }
        mill->InitFromPrevious(island, cycle_type == 10 ? 1 : 0, diameter, depth, altitude);
        mill->cycle_type = static_cast<signed char>(cycle_type);
        phase = mill;
    }
    // 3.
    if (RunPhaseDialog(phase) == IDOK) {
        // The row goes at the end, as AppendPhase puts the phase at the end of phases, which keeps
        // row and index equal. From there on the page holds the phase; on cancel it was never
        // added and is deleted here.
        const int row = m_pPhaseList->InsertItem(m_pPhaseList->GetItemCount(), "");
        AppendPhase(phase);
        WritePhaseRow(row, phase);
        SelectRow(row);
        ReadComputeShow();
    } else {
        delete phase;
    }
}

void CCycles_percages::OnDeletePhase()
{
    if (!m_pPhaseList)
        return;
    // GetNextItem gives -1 when no row is selected, so the check that follows must come before the
    // cast to size_t.
    const int row = m_pPhaseList->GetNextItem(-1, LVNI_SELECTED);
    if (row < 0 || static_cast<size_t>(row) >= phases.size())
        return;
    // Phase and row are removed together at the same index, so the rows below still match their
    // phases.
    DeletePhase(static_cast<size_t>(row));
    m_pPhaseList->DeleteItem(row);
    ReadComputeShow();
}

void CCycles_percages::OnEditPhase()
{
    if (!m_pPhaseList)
        return;
    const int row = m_pPhaseList->GetNextItem(-1, LVNI_SELECTED);
    if (row < 0 || static_cast<size_t>(row) >= phases.size())
        return;
    CCycles_percage_phases* phase = phases[static_cast<size_t>(row)];
    // The dialog writes straight into the phase, so a copy of the same concrete class is taken
    // beforehand and copied back if the user cancels.
    std::unique_ptr<CCycles_percage_phases> backup;
    if (dynamic_cast<CCycles_percage_phases_mill*>(phase))
        backup = std::make_unique<CCycles_percage_phases_mill>(nullptr);
    else
        backup = std::make_unique<CCycles_percage_phases_drill>(nullptr);
    backup->CopyFrom(*phase);
    // The page's type may have changed since this phase was created, as switching among types 0 to
    // 8 keeps the phases. The dialog must open with the current one.
    phase->cycle_type = static_cast<signed char>(cycle_type);
    if (RunPhaseDialog(phase) == IDOK) {
        WritePhaseRow(row, phase);
        SelectRow(row);
        ReadComputeShow();
    } else {
        phase->CopyFrom(*backup);
    }
}

void CCycles_percages::RegisterHandlers(CHandlerTable& table)
{
    CCyclesUsi::RegisterHandlers(table);
    table.OnControl(CBN_SELCHANGE, IDC_TYPE, [this]() { OnTypeChanged(); });
    table.OnCommand(IDC_ADD, [this]() { OnAddPhase(); });
    table.OnCommand(IDC_DELETE, [this]() { OnDeletePhase(); });
    table.OnCommand(IDC_EDIT, [this]() { OnEditPhase(); });
    table.OnNotify(NM_DBLCLK, IDC_PHASES, [this](NMHDR*, LRESULT*) { OnEditPhase(); });
    // The page object can outlive its window, so the list control is torn down here and both
    // pointers are emptied. Methods called later then see a null m_pPhaseList and return or skip
    // the list; a new OnInitDialog creates another control.
    table.OnMessage(WM_DESTROY, [this](WPARAM, LPARAM) {
        // The phases stay with the page; the list goes with the window.
        if (m_pPhaseList && m_pPhaseList->m_hWnd) {
            m_pPhaseList->DeleteAllItems();
            m_pPhaseList->DestroyWindow();
        }
        m_pPhaseList = nullptr;
        m_phaseListOwner.reset();
        return Default();
    });
}
