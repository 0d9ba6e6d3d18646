/*
 * Runs the hole dialog's window over a record that holds the data. Row n of the position list and
 * entry n of WorkPositions are the same position, and AddOrUpdatePosition and RemovePositionAt
 * change both together. OnInitDialog fills WorkPositions from the record's Positions, OnOK has the
 * record commit them, and OnDestroy frees them. Selecting a row puts a marker into the drawing,
 * whose pointer is kept as the row's user data. Commands that can be undone open a step and store
 * records by row number, so commands that reorder rows clear the history.
 */
#include "drilling_turning/pages/PercageDialogWnd.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "document/UsinagesDoc.h"
#include "drilling_turning/holes/HolePolar.h"
#include "drilling_turning/holes/HoleToolCheck.h"
#include "drilling_turning/holes_dialog/HoleForms.h"
#include "drilling_turning/holes_dialog/Transformation.h"
#include "expressions/FormulaDDX.h"
#include "frame/GetOneValue.h"
#include "frame/MainFrame.h"
#include "geometry/Point_type.h"
#include "ui/Menu.h"

namespace {

// Lets plain callback functions find the open window. It is set in OnInitDialog and cleared when
// that window is destroyed.
CPercageDialogWnd* g_active = nullptr;

CPercageWindow* MakeWindow(CPercage_dialog& record)
{
    return new CPercageDialogWnd(record);
}

// The first index is the form, the second the list column. The cartesian row is number 0, the
// polar 1, the spherical 2, as the form values index it.
const char* const kHeaders[3][6] = {
    {"N\xB0", "X", "Y", "Z", "Diametre", "Profondeur"},
    {"N\xB0", "Rho", "Distance", "Z", "Diametre", "Profondeur"},
    {"N\xB0", "Rho", "Phi", "Theta", "Diametre", "Profondeur"},
};

// Parallel arrays: index i names the label, the field and EntryValues[i] of one quantity. The last
// two, diameter and depth, are the ones that RebuildColumns hides.
const UINT kEntryIds[5] = {IDC_HOLE_ENTRY_1, IDC_HOLE_ENTRY_2, IDC_HOLE_ENTRY_3, IDC_HOLE_ENTRY_D, IDC_HOLE_ENTRY_P};
const UINT kLabelIds[5] = {IDC_HOLE_LABEL_1, IDC_HOLE_LABEL_2, IDC_HOLE_LABEL_3, IDC_HOLE_LABEL_D, IDC_HOLE_LABEL_P};

} // namespace

void PercageDialog_Install()
{
    SetPercageWindowMaker(&MakeWindow);
}

CPercageDialogWnd* CPercageDialogWnd::Active()
{
    return g_active;
}

// The titles are copied so that OnInitDialog can change one of them for this window alone.
CPercageDialogWnd::CPercageDialogWnd(CPercage_dialog& record) : m_Rec(record)
{
    for (int f = 0; f < 3; ++f)
        for (int c = 0; c < 6; ++c)
            Headers[f][c] = kHeaders[f][c];
}

// Clears the pointer only if it still names this window, since another one may have taken its
// place.
CPercageDialogWnd::~CPercageDialogWnd()
{
    if (g_active == this)
        g_active = nullptr;
}

// Null without a main frame, so users of the result have to test it.
CUsinagesDoc* CPercageDialogWnd::Doc() const
{
    CMainFrame* frame = GetMainFrame();
    return frame ? frame->GetDoc() : nullptr;
}

// An id without a control is passed over, as in Enable.
void CPercageDialogWnd::Show(UINT id, bool on)
{
    if (CWnd* w = Item(id))
        w->ShowWindow(on ? SW_SHOW : SW_HIDE);
}

void CPercageDialogWnd::Enable(UINT id, bool on)
{
    if (CWnd* w = Item(id))
        w->EnableWindow(on ? TRUE : FALSE);
}

// ---------------------------------------------------------------------------------------------
// Layout, exchange, opening and closing.

void CPercageDialogWnd::BuildTemplate(CDialogTemplate& t)
{
    t.Caption("Percages").Font("MS Sans Serif", 8).PlacedByCode().KeepHiddenPlaces();
    t.Row().Static(0xFFFF, "Point de r\xE9" "f\xE9rence", 110).Static(0xFFFF, "X", 12).Edit(CUsiDialog::IDC_REF_X, 70)
        .Static(0xFFFF, "Y", 12).Edit(CUsiDialog::IDC_REF_Y, 70).Static(0xFFFF, "Z", 12).Edit(CUsiDialog::IDC_REF_Z, 70)
        .Static(0xFFFF, "D", 12).Edit(CUsiDialog::IDC_REF_D, 60);
    t.Row().Static(IDC_HOLE_ANGLE_LABEL, "Angle de r\xE9" "f\xE9rence", 110).Edit(CUsiDialog::IDC_REF_A, 70)
        .Static(IDC_HOLE_ORIGIN_LABEL, "origine d'usinage", 100)
        .Combo(CUsiDialog::IDC_ORIGIN, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 150);
    t.Row().Static(IDC_HOLE_COMMENT_LABEL, "Commentaire", 110).Edit(IDC_HOLE_COMMENT, 420).Grow();
    t.Row().Radio(IDC_HOLE_CARTESIAN, "Cartesien", true).Radio(IDC_HOLE_POLAR, "Polaire", false)
        .Radio(IDC_HOLE_SPHERICAL, "Spherique", false).Space(20).Check(IDC_HOLE_VARIABLE, "Diams && profs variables");
    t.Row();
    for (int i = 0; i < 5; ++i)
        t.Static(kLabelIds[i], i == 0 ? "X" : i == 1 ? "Y" : i == 2 ? "Z" : i == 3 ? "D" : "P", 20)
            .Edit(kEntryIds[i], 70);
    CDlgItem list;
    list.className = WC_LISTVIEW;
    list.id = IDC_HOLE_POSITIONS;
    list.text = "List2";
    list.style = LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP;
    list.width = 560;
    list.height = 180;
    t.Row().Add(list).Grow();
    // Undo and redo start disabled, because the history is empty when the dialog opens.
    t.Row().Button(IDC_HOLE_ADD, "Ajouter", BS_PUSHBUTTON | WS_TABSTOP, 60)
        .Button(IDC_HOLE_DELETE, "Detruire", BS_PUSHBUTTON | WS_TABSTOP, 60)
        .Button(IDC_HOLE_UNDO, "D\xE9" "faire", BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED, 60)
        .Button(IDC_HOLE_REDO, "Refaire", BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED, 60)
        .Button(IDC_HOLE_UP, "Monter", BS_PUSHBUTTON | WS_TABSTOP, 60)
        .Button(IDC_HOLE_DOWN, "Descendre", BS_PUSHBUTTON | WS_TABSTOP, 70)
        .Button(IDC_HOLE_SORT, "Trier", BS_PUSHBUTTON | WS_TABSTOP, 80);
    // The controls for repetitions are created in every case; OnInitDialog hides them, and
    // ShowRepetitionLayout brings them back when they are needed.
    t.Row().Button(IDC_HOLE_READ, "Lire", BS_PUSHBUTTON | WS_TABSTOP, 60)
        .Button(IDC_HOLE_SAVE, "Sauver", BS_PUSHBUTTON | WS_TABSTOP, 60)
        .Button(IDC_HOLE_PICK, "Selection", BS_PUSHBUTTON | WS_TABSTOP, 70)
        .Button(IDC_HOLE_TRANSFORM, "Transformations", BS_PUSHBUTTON | WS_TABSTOP, 110)
        .Button(IDC_REPEAT_PICK, "Selection", BS_PUSHBUTTON | WS_TABSTOP, 70)
        .Radio(IDC_REPEAT_CYCLE, "R\xE9p\xE9titions cycle/cycle", true)
        .Radio(IDC_REPEAT_POSITION, "R\xE9p\xE9titions position/position", false);
    // Copies class, width and the rest from the position list. This list allows a single
    // selection, because the machining handlers work on one row, while positions can be selected
    // in numbers.
    CDlgItem defs = list;
    defs.id = IDC_HOLE_MACHININGS;
    defs.text = "List1";
    defs.style = LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL | WS_BORDER | WS_TABSTOP;
    defs.height = 90;
    t.Row().Add(defs).Grow();
    t.Row().Button(IDC_DEF_ADD, "Ajouter", BS_PUSHBUTTON | WS_TABSTOP, 60)
        .Button(IDC_DEF_COPY, "Copier", BS_PUSHBUTTON | WS_TABSTOP, 60)
        .Button(IDC_DEF_DELETE, "Detruire", BS_PUSHBUTTON | WS_TABSTOP, 60)
        .Button(IDC_DEF_EDIT, "Editer", BS_PUSHBUTTON | WS_TABSTOP, 60)
        .Button(IDC_DEF_UP, "Monter", BS_PUSHBUTTON | WS_TABSTOP, 60)
        .Button(IDC_DEF_DOWN, "Descendre", BS_PUSHBUTTON | WS_TABSTOP, 70)
        .Button(IDC_DEF_SAVE, "Sauvegarder", BS_PUSHBUTTON | WS_TABSTOP, 80)
        .Button(IDC_DEF_READ, "Lire fichier", BS_PUSHBUTTON | WS_TABSTOP, 80);
    t.Row().Stretch().DefButton(IDOK, "OK", 80).Button(IDCANCEL, "Annuler", BS_PUSHBUTTON | WS_TABSTOP, 80);
}

void CPercageDialogWnd::DoDataExchange(CDataExchange* pDX)
{
    // The qualified call runs the base class's own exchange instead of any override in the record.
    m_Rec.CUsiDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_HOLE_MACHININGS, MachiningList);
    DDX_Control(pDX, IDC_HOLE_POSITIONS, PositionList);
    for (int i = 0; i < 5; ++i)
        DDX_Formula(pDX, kEntryIds[i], m_Rec.EntryValues[i]);
    // FormChoice is what the buttons say, EntryForm is the form the listed values are in. A
    // difference between the two is what makes OnEntryFormChange convert the list.
    DDX_Radio(pDX, IDC_HOLE_CARTESIAN, m_Rec.FormChoice);
    DDX_Control(pDX, IDC_HOLE_DELETE, DeleteButton);
    DDX_Control(pDX, IDC_HOLE_UNDO, UndoButton);
    DDX_Control(pDX, IDC_HOLE_REDO, RedoButton);
    DDX_Control(pDX, IDC_HOLE_ADD, AddButton);
    DDX_Control(pDX, IDC_HOLE_READ, ReadButton);
    DDX_Control(pDX, IDC_HOLE_SAVE, SaveButton);
    DDX_Text(pDX, IDC_HOLE_COMMENT, m_Rec.Comment);
    DDX_Check(pDX, IDC_HOLE_VARIABLE, m_Rec.VariableDiamsDepths);
}

// Prepares the lists before filling them, since cell texts need their columns. The positions are
// listed as cartesian first and then brought to the remembered form by the same conversion that a
// click on the buttons starts.
BOOL CPercageDialogWnd::OnInitDialog()
{
    // Set before anything else, so that callbacks find the window from the start.
    g_active = this;
    m_Rec.CUsiDialog::OnInitDialog();
    // Header rows; radial holes show "C".
    const bool radial = m_Rec.IsRadial() != 0;
    // Changes this window's copy of the titles; RebuildColumns reads it further down.
    Headers[0][2] = radial ? "C" : "Y";
    m_Rec.SetDlgItemText(IDC_HOLE_LABEL_2, radial ? "C" : "Y");
    AddButton.SetTipText("Ajouter la position \xE0 la liste", true);
    DeleteButton.SetTipText("Detruire des positions d'usinages", true);
    UndoButton.SetTipText("D\xE9" "faire", true);
    RedoButton.SetTipText("Refaire", true);
    ReadButton.SetTipText("Lire un fichier de positions", true);
    SaveButton.SetTipText("Sauvegarder les positions dans un fichier", true);
    PositionList.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    MachiningList.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    SetupMachiningColumns();
    for (POSITION pos = m_Rec.m_DefUsiList.GetHeadPosition(); pos;)
        AppendMachiningRow(m_Rec.m_DefUsiList.GetNext(pos));
    LibraryIconFilled = m_Rec.m_DefUsiList.IsEmpty() ? 0 : 1;
    // The positions are listed in the cartesian form first.
    const int form = m_Rec.EntryForm;
    // Form, choice and button are set together before RebuildColumns, which reads the choice back
    // from the button and takes its titles by EntryForm.
    m_Rec.EntryForm = HOLE_FORM_CARTESIAN;
    m_Rec.FormChoice = HOLE_FORM_CARTESIAN;
    m_Rec.CheckRadioButton(IDC_HOLE_CARTESIAN, IDC_HOLE_SPHERICAL, IDC_HOLE_CARTESIAN);
    // Positions left from before are deleted first, as the record's list holds plain pointers that
    // RemoveAll does not free.
    for (POSITION pos = m_Rec.WorkPositions.GetHeadPosition(); pos;)
        delete m_Rec.WorkPositions.GetNext(pos);
    m_Rec.WorkPositions.RemoveAll();
    RebuildColumns();
    for (POSITION pos = m_Rec.Positions.GetHeadPosition(); pos;) {
        CPosition* p = m_Rec.Positions.GetNext(pos);
        if (radial)
            p->point = CartesianToPolar(p->point);
        // Equal positions are merged here, so there may be fewer rows than entries in Positions.
        AddOrUpdatePosition(RowCount() + 1, 0, p->point.x, p->point.y, p->point.z, p->diameter, p->depth);
    }
    // Checking the button makes FormChoice differ from EntryForm, which is cartesian at this
    // point; without that OnEntryFormChange would return at once.
    if (form == HOLE_FORM_POLAR || form == HOLE_FORM_SPHERICAL) {
        m_Rec.CheckRadioButton(IDC_HOLE_CARTESIAN, IDC_HOLE_SPHERICAL, IDC_HOLE_CARTESIAN + form);
        OnEntryFormChange();
    }
    // AddOrUpdatePosition enabled both buttons if there was any position to list.
    if (m_Rec.Positions.IsEmpty()) {
        Enable(IDC_HOLE_DELETE, false);
        Enable(IDC_HOLE_SAVE, false);
    }
    Show(IDC_HOLE_VARIABLE, true);
    ToolTip.Create(&m_Rec);
    if (CWnd* pick = Item(IDC_HOLE_PICK))
        ToolTip.AddTool(pick, "Selection des positions d'usinage \xE0 la souris.");
    ToolTip.Activate(TRUE);
    m_Rec.UndoPos = 0;
    UpdateUndoButtons();
    // The sort button in place of the template's.
    if (CWnd* placeholder = Item(IDC_HOLE_SORT)) {
        // The template's button only supplies the place. The real one takes its rectangle and its
        // id, so its command arrives at OnSort.
        CRect r;
        placeholder->GetWindowRect(&r);
        m_Rec.ScreenToClient(&r);
        placeholder->ShowWindow(SW_HIDE);
        SortButton.Create("Trier", WS_CHILD | WS_VISIBLE | WS_TABSTOP, r, &m_Rec, IDC_HOLE_SORT);
        SortButton.SetDropDown(&m_Rec.SortOptions);
    }
    Show(IDC_REPEAT_PICK, false);
    Show(IDC_REPEAT_CYCLE, false);
    Show(IDC_REPEAT_POSITION, false);
    // Comes after the three repetition controls were hidden, or they would disappear again.
    if (m_Rec.MachiningType == CPercage_dialog::MACHINING_REPEAT)
        ShowRepetitionLayout();
    m_Rec.UpdateData(FALSE);
    return TRUE;
}

// Works one way only: nothing here brings the hidden fields back, so it suits the opening of the
// dialog and not a later change of mode.
void CPercageDialogWnd::ShowRepetitionLayout()
{
    for (UINT id : {(UINT)IDC_HOLE_VARIABLE, (UINT)CUsiDialog::IDC_ORIGIN, (UINT)IDC_HOLE_ORIGIN_LABEL,
                    (UINT)CUsiDialog::IDC_REF_A, (UINT)IDC_HOLE_ANGLE_LABEL, (UINT)IDC_HOLE_COMMENT,
                    (UINT)IDC_HOLE_COMMENT_LABEL, (UINT)IDC_DEF_COPY, (UINT)IDC_DEF_EDIT, (UINT)IDC_DEF_SAVE,
                    (UINT)IDC_DEF_READ})
        Show(id, false);
    for (UINT id : {(UINT)IDC_REPEAT_PICK, (UINT)IDC_REPEAT_CYCLE, (UINT)IDC_REPEAT_POSITION})
        Show(id, true);
    m_Rec.SetWindowText("R\xE9p\xE9titions d'usinages");
}

// The handlers capture this, so the table must not be used after the window is gone. The context
// menu posts the same command ids and so ends in the same handlers.
void CPercageDialogWnd::RegisterHandlers(CHandlerTable& t)
{
    t.OnCommand(IDC_HOLE_ADD, [this]() { OnAddPosition(); });
    t.OnCommand(IDC_HOLE_DELETE, [this]() { OnDeletePositions(); });
    // One handler serves the three buttons, because it reads the choice itself.
    for (UINT id : {IDC_HOLE_CARTESIAN, IDC_HOLE_POLAR, IDC_HOLE_SPHERICAL})
        t.OnCommand(id, [this]() { OnEntryFormChange(); });
    t.OnCommand(IDC_HOLE_UP, [this]() { OnPositionUp(); });
    t.OnCommand(IDC_HOLE_DOWN, [this]() { OnPositionDown(); });
    t.OnCommand(ID_HOLE_MOVE_TO, [this]() { OnMovePositionTo(); });
    t.OnCommand(IDC_HOLE_VARIABLE, [this]() { OnVariableDiamsDepths(); });
    t.OnCommand(IDC_HOLE_UNDO, [this]() { OnUndo(); });
    t.OnCommand(IDC_HOLE_REDO, [this]() { OnRedo(); });
    t.OnCommand(IDC_HOLE_SORT, [this]() { OnSort(); });
    t.OnCommand(IDC_HOLE_TRANSFORM, [this]() { OnTransformations(); });
    t.OnCommand(IDC_HOLE_PICK, [this]() { OnPickPositions(); });
    t.OnCommand(ID_HOLE_EDIT_POSITIONS, [this]() { OnEditPositions(); });
    t.OnCommand(IDC_HOLE_SAVE, [this]() { OnSavePositions(); });
    t.OnCommand(IDC_HOLE_READ, [this]() { OnReadPositions(); });
    t.OnCommand(IDC_DEF_SAVE, [this]() { OnSaveCycles(); });
    t.OnCommand(IDC_DEF_READ, [this]() { OnReadCycles(); });
    t.OnCommand(IDC_DEF_ADD, [this]() { OnAddMachining(); });
    t.OnCommand(IDC_DEF_EDIT, [this]() { OnEditMachining(); });
    t.OnCommand(IDC_DEF_COPY, [this]() { OnCopyMachining(); });
    t.OnCommand(IDC_DEF_DELETE, [this]() { OnDeleteMachining(); });
    t.OnCommand(IDC_DEF_UP, [this]() { OnMachiningUp(); });
    t.OnCommand(IDC_DEF_DOWN, [this]() { OnMachiningDown(); });
    t.OnNotify(LVN_ITEMCHANGED, IDC_HOLE_POSITIONS, [this](NMHDR* h, LRESULT*) {
        auto* n = reinterpret_cast<NMLISTVIEW*>(h);
        // The list also reports changes of text, which WriteRow causes all the time; only changes
        // of state concern the selection.
        if (n->uChanged & LVIF_STATE)
            OnPositionSelChange(n->iItem, n->uOldState, n->uNewState);
    });
    t.OnNotify(NM_DBLCLK, IDC_HOLE_POSITIONS, [this](NMHDR* h, LRESULT*) {
        OnPositionDblClk(reinterpret_cast<NMITEMACTIVATE*>(h)->iItem);
    });
    t.OnNotify(NM_CLICK, IDC_HOLE_POSITIONS, [this](NMHDR* h, LRESULT*) {
        OnPositionClick(reinterpret_cast<NMITEMACTIVATE*>(h)->iItem);
    });
    t.OnNotify(LVN_COLUMNCLICK, IDC_HOLE_POSITIONS, [this](NMHDR*, LRESULT*) { OnPositionColumnClick(); });
    t.OnNotify(NM_RCLICK, IDC_HOLE_POSITIONS, [this](NMHDR*, LRESULT*) { OnPositionRightClick(); });
    t.OnNotify(NM_DBLCLK, IDC_HOLE_MACHININGS, [this](NMHDR*, LRESULT*) { OnEditMachining(); });
    t.OnMessage(WM_HELP, [this](WPARAM, LPARAM) {
        OnHelpInfo();
        return LRESULT(TRUE);
    });
    t.OnMessage(WM_DESTROY, [this](WPARAM, LPARAM) {
        // A window receives this message before its child windows are destroyed, so the controls
        // still exist while OnDestroy runs.
        OnDestroy();
        return m_Rec.Default();
    });
}

// Returns FALSE in every case, so a key handled here still gets its normal treatment afterwards.
// Insert acts even while the cursor is in an edit field.
BOOL CPercageDialogWnd::PreTranslateMessage(MSG* msg)
{
    if (msg->message != WM_KEYDOWN)
        return FALSE;
    // Delete and Home keep their meaning inside an edit field.
    CWnd* focus = CWnd::GetFocus();
    const bool inEdit = focus && dynamic_cast<CEdit*>(focus) != nullptr;
    if (msg->wParam == VK_INSERT)
        OnAddPosition();
    else if (msg->wParam == VK_DELETE && !inEdit)
        OnDeletePositions();
    else if (msg->wParam == VK_HOME && !inEdit) {
        if (CWnd* w = Item(IDC_HOLE_ENTRY_1))
            w->SetFocus();
    }
    return FALSE;
}

void CPercageDialogWnd::OnHelpInfo()
{
    Hole_Show_Help(CPercage_dialog::IDD);
}

// Gives back what the dialog used outside itself: the document's tool, the frame's callback and
// the elements in the drawing. It runs after OK as well as after Cancel.
void CPercageDialogWnd::OnDestroy()
{
    CUsinagesDoc* doc = Doc();
    CMainFrame* frame = GetMainFrame();
    if (doc && doc->GetCurrentTool())
        doc->DeleteCurrentTool();
    if (frame) {
        frame->SetCommandCallback(nullptr);
        // The frame is left disabled after a pick, so it is enabled here for the time after the
        // dialog.
        frame->EnableWindow(TRUE);
    }
    for (POSITION pos = m_Rec.WorkPositions.GetHeadPosition(); pos;)
        delete m_Rec.WorkPositions.GetNext(pos);
    m_Rec.WorkPositions.RemoveAll();
    if (doc) {
        doc->DeleteAllElems();
        doc->UpdateAllViews(nullptr);
    }
    // True skips the update of the buttons, which are about to go.
    ClearUndo(true);
    if (g_active == this)
        g_active = nullptr;
}

void CPercageDialogWnd::OnCancel()
{
    m_Rec.EndDialog(IDCANCEL);
}

// Closes the dialog only at the end of a chain of checks; fields that cannot be read or a Cancel
// at one of the questions leave it open.
void CPercageDialogWnd::OnOK()
{
    if (!m_Rec.UpdateData(TRUE))
        return;
    // Comes before the checks because they are given the record. A Cancel at a question does not
    // take the commit back; the next OK commits again.
    m_Rec.CommitPositions();
    // Holes that the machinings leave smaller than drawn: OK keeps them, Cancel goes back.
    std::vector<CDefUsi*> definitions;
    for (POSITION pos = m_Rec.m_DefUsiList.GetHeadPosition(); pos;)
        definitions.push_back(m_Rec.m_DefUsiList.GetNext(pos));
    const CString small = Hole_LeftSmallText(Hole_LeftSmall(m_Rec, definitions));
    if (!small.IsEmpty() && AfxMessageBox(small, MB_OKCANCEL | MB_ICONWARNING) != IDOK)
        return;
    const CSafetyCheck check = m_Rec.CheckSafetyHeights();
    if (check.listed.empty()) {
        m_Rec.EndDialog(IDOK);
        return;
    }
    CString text = "Attention, La hauteur de securit\xE9 absolue des cycles dont les numeros suivent semble "
                   "insuffisante, risque de collisions. Voulez vous corriger automatiquement ?";
    text += " (";
    for (size_t i = 0; i < check.listed.size(); ++i) {
        CString n;
        // Numbers after the first bring their own comma, so 3, 5 and 7 appear as (3,5,7).
        n.Format(i ? ",%d" : "%d", check.listed[i]);
        text += n;
    }
    text += ")";
    // Yes corrects the heights and closes, No closes with the heights as they are, Cancel returns
    // to the dialog.
    const int answer = AfxMessageBox(text, MB_YESNOCANCEL | MB_ICONWARNING);
    if (answer == IDCANCEL)
        return;
    if (answer == IDYES)
        m_Rec.CorrectSafetyHeights(check);
    m_Rec.EndDialog(IDOK);
}

// ---------------------------------------------------------------------------------------------
// The position list.

int CPercageDialogWnd::RowCount() const
{
    // Zero while the list has no window, so loops over the rows simply do nothing then.
    return PositionList.m_hWnd ? PositionList.GetItemCount() : 0;
}

// Null for a negative index and for one past the end. Callers whose row does not come straight
// from the list have to test the result.
CPosition* CPercageDialogWnd::WorkAt(int index) const
{
    POSITION pos = index >= 0 ? m_Rec.WorkPositions.FindIndex(index) : nullptr;
    return pos ? m_Rec.WorkPositions.GetAt(pos) : nullptr;
}

// Leaves column 0 alone, which belongs to Renumber. Diameter and depth are written only while
// their columns exist; the position keeps the values in any case.
void CPercageDialogWnd::WriteRow(int row, const CPosition& p)
{
    PositionList.SetItemText(row, 1, Hole_FormatValue(p.point.x));
    PositionList.SetItemText(row, 2, Hole_FormatValue(p.point.y));
    PositionList.SetItemText(row, 3, Hole_FormatValue(p.point.z));
    if (PositionList.GetColumnCount() >= 6) {
        PositionList.SetItemText(row, 4, Hole_FormatValue(p.diameter));
        PositionList.SetItemText(row, 5, Hole_FormatValue(p.depth));
    }
}

// Rows above from keep their numbers after an insertion or a deletion, so they are not rewritten.
void CPercageDialogWnd::Renumber(int from)
{
    for (int r = std::max(0, from); r < RowCount(); ++r) {
        CString n;
        n.Format("%4d", r + 1);
        n.Trim();
        PositionList.SetItemText(r, 0, n);
    }
}

// Takes a row number that counts from 1. With replace set it overwrites that row; otherwise it
// first looks for an equal position and overwrites that one instead of adding a second. Returns 1
// for an overwritten position and 0 for a new one, which tells callers whether there is an
// addition to record. With three positions and r = 4, a new value becomes row 4, while one equal
// to the second goes to row 2.
int CPercageDialogWnd::AddOrUpdatePosition(int r, int replace, double x, double y, double z, double diameter,
                                           double depth)
{
    CPosition given;
    given.point = CVector(x, y, z);
    given.diameter = diameter;
    given.depth = depth;
    if (!replace) {
        int j = 0;
        for (POSITION pos = m_Rec.WorkPositions.GetHeadPosition(); pos; ++j)
            if (*m_Rec.WorkPositions.GetNext(pos) == given) {
                r = j + 1;
                replace = 1;
                break;
            }
    }
    int result;
    int row;
    // If the row to replace does not exist, the position is inserted instead.
    if (replace && WorkAt(r - 1)) {
        row = r - 1;
        *WorkAt(row) = given;
        result = 1;
    } else {
        // Keeps the place within the list: r = 9 with three entries gives 3, which means the end.
        row = std::clamp(r - 1, 0, static_cast<int>(m_Rec.WorkPositions.GetCount()));
        auto* p = new CPosition(given);
        if (row >= static_cast<int>(m_Rec.WorkPositions.GetCount()))
            m_Rec.WorkPositions.AddTail(p);
        else
            m_Rec.WorkPositions.InsertBefore(m_Rec.WorkPositions.FindIndex(row), p);
        // The row goes in at the same index as the list entry; any other place would break the
        // match between the two.
        if (PositionList.m_hWnd)
            PositionList.InsertItem(row, "");
        Renumber(row);
        result = 0;
    }
    if (PositionList.m_hWnd)
        WriteRow(row, given);
    Enable(IDC_HOLE_DELETE, true);
    Enable(IDC_HOLE_SAVE, true);
    return result;
}

// Rewrites the texts in place and neither adds nor removes rows. That suffices after a new order,
// which keeps the count.
void CPercageDialogWnd::RefreshPositionRows()
{
    int row = 0;
    for (POSITION pos = m_Rec.WorkPositions.GetHeadPosition(); pos && row < RowCount(); ++row)
        WriteRow(row, *m_Rec.WorkPositions.GetNext(pos));
}

void CPercageDialogWnd::RebuildColumns()
{
    // Drawing is held back while columns come and go, and released at the end of the method. A
    // return in between would leave the list frozen.
    PositionList.SetRedraw(FALSE);
    m_Rec.UpdateData(TRUE);
    // Three value columns, or five when diameter and depth vary from hole to hole.
    const int q = m_Rec.VariableDiamsDepths ? 5 : 3;
    CRect lr;
    PositionList.GetClientRect(&lr);
    const int w = PositionList.GetStringWidth("99999");
    // With a client width of 360 and a number column of 40, five columns get (360 - 40 - 20) / 5 =
    // 60 each and three get 100. The minimum keeps a very narrow list from giving zero or negative
    // widths.
    const int s = std::max(10, (lr.Width() - w - 20) / q);
    int count = PositionList.GetColumnCount();
    if (count == 0) {
        PositionList.InsertColumn(0, Headers[m_Rec.EntryForm][0], LVCFMT_LEFT, w);
        count = 1;
    }
    while (count < q + 1) {
        PositionList.InsertColumn(count, Headers[m_Rec.EntryForm][count], LVCFMT_RIGHT, s);
        ++count;
    }
    // Takes columns off the right end, so diameter and depth go first. Only their texts are lost;
    // the values stay in WorkPositions and return with the columns.
    while (count > q + 1)
        PositionList.DeleteColumn(--count);
    for (int c = 1; c <= q; ++c)
        PositionList.SetColumnWidth(c, s);
    // The entry fields stand under their columns.
    CRect list;
    PositionList.GetWindowRect(&list);
    m_Rec.ScreenToClient(&list);
    CRect entry;
    if (CWnd* e = Item(IDC_HOLE_ENTRY_1)) {
        e->GetWindowRect(&entry);
        m_Rec.ScreenToClient(&entry);
    }
    // Starts behind the number column. Each label takes 20 of its column and the field the rest,
    // so the fields follow the column widths.
    int left = list.left + w;
    for (int i = 0; i < 5; ++i) {
        const bool shown = i < q;
        if (CWnd* label = Item(kLabelIds[i]))
            label->SetWindowPos(nullptr, left, entry.top, 20, 20, SWP_NOZORDER);
        if (CWnd* edit = Item(kEntryIds[i]))
            edit->SetWindowPos(nullptr, left + 20, entry.top, std::max(10, s - 22), entry.Height() > 0 ? entry.Height() : 20,
                               SWP_NOZORDER);
        // The first three fields are always shown; only diameter and depth come and go.
        if (i >= 3) {
            Show(kLabelIds[i], shown);
            Show(kEntryIds[i], shown);
        }
        left += s;
    }
    // Columns just added are empty, so all rows are written again.
    int row = 0;
    for (POSITION pos = m_Rec.WorkPositions.GetHeadPosition(); pos; ++row) {
        const CPosition* p = m_Rec.WorkPositions.GetNext(pos);
        if (row < RowCount())
            WriteRow(row, *p);
    }
    PositionList.SetRedraw(TRUE);
    m_Rec.Invalidate();
}

void CPercageDialogWnd::OnVariableDiamsDepths()
{
    RebuildColumns();
}

// In increasing order. Moving and transforming rely on it, for instance OnPositionDown, which
// takes the last element as the lowest selected row.
std::vector<int> CPercageDialogWnd::SelectedRows() const
{
    std::vector<int> rows;
    for (int r = PositionList.GetNextItem(-1, LVNI_SELECTED); r != -1; r = PositionList.GetNextItem(r, LVNI_SELECTED))
        rows.push_back(r);
    return rows;
}

// With exactly one row selected the entry overwrites it; with none or several it is added at the
// end. The step is opened only after the change, so the old values have to be kept until then.
void CPercageDialogWnd::OnAddPosition()
{
    if (!m_Rec.UpdateData(TRUE))
        return;
    const double* v = nullptr;
    double e[5];
    for (int i = 0; i < 5; ++i)
        e[i] = m_Rec.EntryValues[i].GetValue();
    v = e;
    const std::vector<int> selected = SelectedRows();
    m_RecordingFailed = false;
    if (selected.size() == 1) {
        const int row = selected.front();
        // A copy, because the position it comes from is overwritten on the next line.
        const CPosition kept = *WorkAt(row);
        AddOrUpdatePosition(row + 1, 1, v[0], v[1], v[2], v[3], v[4]);
        RefreshPreview();
        // The order matters: the record goes into the step that BeginUndoStep has just opened.
        if (BeginUndoStep() || RecordModified(kept, row))
            RecordFailed();
    } else {
        // The count before and after shows whether the entry was added or merged with an equal
        // position.
        const int before = static_cast<int>(m_Rec.WorkPositions.GetCount());
        AddOrUpdatePosition(RowCount() + 1, 0, v[0], v[1], v[2], v[3], v[4]);
        if (BeginUndoStep())
            RecordFailed();
        else if (static_cast<int>(m_Rec.WorkPositions.GetCount()) > before) {
            if (RecordAdded(*m_Rec.WorkPositions.GetTail()))
                RecordFailed();
        }
        // A merged entry leaves an empty step, which undo and redo pass over.
    }
    if (m_RecordingFailed)
        ClearUndo(false);
}

// Removes row, position and marker together, and hands out the old values on request so that the
// caller can record them. It writes no undo record itself, which lets WalkRecord use it too.
void CPercageDialogWnd::RemovePositionAt(int index, CPosition* out)
{
    POSITION pos = m_Rec.WorkPositions.FindIndex(index);
    if (!pos)
        return;
    CPosition* p = m_Rec.WorkPositions.GetAt(pos);
    if (out)
        *out = *p;
    // Has to come first, since the marker is found through the row's user data, which goes with
    // the row.
    DeleteMarker(index);
    delete p;
    m_Rec.WorkPositions.RemoveAt(pos);
    if (index < RowCount())
        PositionList.DeleteItem(index, FALSE);
    Renumber(index);
    if (RowCount() == 0) {
        Enable(IDC_HOLE_DELETE, false);
        Enable(IDC_HOLE_SAVE, false);
    }
}

// Deleting a row shifts those below it, so the search for the next selected row starts from the
// top each time. The selected rows are therefore deleted in increasing order.
void CPercageDialogWnd::OnDeletePositions()
{
    PositionList.SetRedraw(FALSE);
    m_RecordingFailed = false;
    // Without a selection no step is opened, so the command leaves nothing empty to undo.
    if (PositionList.GetNextItem(-1, LVNI_SELECTED) != -1 && BeginUndoStep())
        RecordFailed();
    int first = -1, deleted = 0;
    for (int r = PositionList.GetNextItem(-1, LVNI_SELECTED); r != -1; r = PositionList.GetNextItem(-1, LVNI_SELECTED)) {
        if (first < 0 || r < first)
            first = r;
        CPosition removed;
        RemovePositionAt(r, &removed);
        // The row the position had before this deletion began, so that undo puts the
        // positions back from the lowest row up into their former places.
        if (!m_RecordingFailed && RecordDeleted(removed, r + deleted))
            RecordFailed();
        ++deleted;
    }
    if (first >= 0)
        Renumber(first);
    RefreshPreview();
    PositionList.SetRedraw(TRUE);
    PositionList.Invalidate();
    if (m_RecordingFailed)
        ClearUndo(false);
}

// Exchanges the values inside the two objects, so the list entries themselves stay where they are.
// The number column is left out because numbers belong to rows, and the markers are not moved
// either: they follow the selection, which the caller changes afterwards.
void CPercageDialogWnd::SwapRows(int a, int b)
{
    CPosition* pa = WorkAt(a);
    CPosition* pb = WorkAt(b);
    if (!pa || !pb)
        return;
    std::swap(*pa, *pb);
    const int columns = PositionList.GetColumnCount() >= 6 ? 5 : 3;
    for (int c = 1; c <= columns; ++c) {
        const CString ta = PositionList.GetItemText(a, c), tb = PositionList.GetItemText(b, c);
        PositionList.SetItemText(a, c, tb);
        PositionList.SetItemText(b, c, ta);
    }
}

// Goes from the top down, so a block moves as one: with rows 2 and 3 selected, 2 moves to 1 and
// frees its place for 3. A row already at the top, or held up by a selected row above it, stays.
void CPercageDialogWnd::OnPositionUp()
{
    const std::vector<int> rows = SelectedRows();
    if (!rows.empty())
        ClearUndo(false);
    for (int r : rows) {
        if (r <= 0 || PositionList.GetItemState(r - 1, LVIS_SELECTED))
            continue;
        // Swapped before the selection changes, because selecting the new row creates a marker
        // from the position found there.
        SwapRows(r, r - 1);
        PositionList.SetItemState(r, 0, LVIS_SELECTED | LVIS_FOCUSED);
        PositionList.SetItemState(r - 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    PositionList.SetFocus();
}

void CPercageDialogWnd::OnPositionDown()
{
    std::vector<int> rows = SelectedRows();
    if (!rows.empty())
        ClearUndo(false);
    // With the last row selected nothing moves at all, not even the other selected rows.
    if (rows.empty() || rows.back() == RowCount() - 1) {
        PositionList.SetFocus();
        return;
    }
    // From the bottom up, the reverse of OnPositionUp: with rows 1 and 2 selected, 2 moves to 3
    // first, and then 1 can move to 2 without passing it.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        const int r = *it;
        SwapRows(r, r + 1);
        PositionList.SetItemState(r, 0, LVIS_SELECTED | LVIS_FOCUSED);
        PositionList.SetItemState(r + 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    PositionList.SetFocus();
}

void CPercageDialogWnd::OnMovePositionTo()
{
    CGetOneValue ask(&m_Rec);
    ask.SetLabel("Position :");
    ask.SetValue(1);
    if (ask.DoModal() != IDOK)
        return;
    // The entry counts from 1 and its fraction is cut off, so 2.9 means row 2. A number outside
    // the list ends the command before the history is cleared.
    const int N = static_cast<int>(ask.m_value.GetValue());
    std::vector<int> rows = SelectedRows();
    if (N < 1 || N > RowCount() || rows.empty())
        return;
    ClearUndo(false);
    const int target = N - 1;
    // Each selected row in increasing order moves by neighbour exchanges toward the target,
    // stopping at another selected row or at the end of the list.
    for (int r : rows) {
        int at = r;
        while (at != target) {
            const int next = at < target ? at + 1 : at - 1;
            // Keeps the selected rows in their order: with rows 4 and 5 and target 1, the first
            // arrives at 1 and the second stops at 2.
            if (PositionList.GetItemState(next, LVIS_SELECTED))
                break;
            SwapRows(at, next);
            PositionList.SetItemState(at, 0, LVIS_SELECTED | LVIS_FOCUSED);
            PositionList.SetItemState(next, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            at = next;
        }
    }
    PositionList.SetFocus();
    PositionList.EnsureVisible(target, FALSE);
}

// Puts the row's values into the entry fields. With that row as the only one selected,
// OnAddPosition then writes the edited values back to it. Diameter and depth are filled in even
// while their fields are hidden, so they are not lost on the way.
void CPercageDialogWnd::OnPositionDblClk(int row)
{
    const CPosition* p = WorkAt(row);
    if (!p)
        return;
    const double v[5] = {p->point.x, p->point.y, p->point.z, p->diameter, p->depth};
    for (int i = 0; i < 5; ++i)
        m_Rec.EntryValues[i].SetValue(v[i]);
    m_Rec.UpdateData(FALSE);
}

// A click beside the rows comes with -1 and is ignored.
void CPercageDialogWnd::OnPositionClick(int row)
{
    if (row < 0 || row >= RowCount())
        return;
    PositionList.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// Clears the selection, which also removes the markers through OnPositionSelChange. With nothing
// selected, the next entry is added instead of overwriting a row.
void CPercageDialogWnd::OnPositionColumnClick()
{
    for (int r = 0; r < RowCount(); ++r)
        PositionList.SetItemState(r, 0, LVIS_SELECTED);
}

void CPercageDialogWnd::OnPositionRightClick()
{
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, ID_HOLE_EDIT_POSITIONS, "Edition");
    menu.AppendMenu(MF_STRING, IDC_HOLE_TRANSFORM, "Transformation");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, IDC_HOLE_UP, "Monter");
    menu.AppendMenu(MF_STRING, IDC_HOLE_DOWN, "Descendre");
    menu.AppendMenu(MF_STRING, ID_HOLE_MOVE_TO, "D\xE9placer vers...");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, IDC_HOLE_DELETE, "D\xE9truire");
    menu.AppendMenu(MF_SEPARATOR);
    // The same conditions as in UpdateUndoButtons; a change to one has to be made in the other.
    const bool canUndo = m_Rec.UndoPos != 0;
    const bool canRedo = m_Rec.UndoPos < static_cast<int>(m_Rec.UndoSteps.size());
    menu.AppendMenu(MF_STRING | (canUndo ? 0 : MF_GRAYED), IDC_HOLE_UNDO, "D\xE9" "faire");
    menu.AppendMenu(MF_STRING | (canRedo ? 0 : MF_GRAYED), IDC_HOLE_REDO, "Refaire");
    CPoint p;
    GetCursorPos(&p);
    // Returns the chosen id instead of sending it, and 0 when the menu is dismissed. The command
    // is then posted, so it runs after this handler has finished.
    const UINT command = menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RETURNCMD, p.x, p.y, &m_Rec);
    if (command)
        m_Rec.PostMessage(WM_COMMAND, command, 0);
}

// ---------------------------------------------------------------------------------------------
// Forms and markers.

void CPercageDialogWnd::OnEntryFormChange()
{
    // Reads FormChoice from the buttons, so code that changes the form has to check the right
    // button before calling this method.
    m_Rec.UpdateData(TRUE);
    // Also stops a choice outside 0 to 2, which would reach beyond the table of titles.
    if (m_Rec.FormChoice == m_Rec.EntryForm || m_Rec.FormChoice < 0 || m_Rec.FormChoice > 2)
        return;
    // Holds the positions while list and rows are emptied and built up again; they are freed one
    // by one as their converted copies are entered.
    std::vector<CPosition*> moved;
    for (POSITION pos = m_Rec.WorkPositions.GetHeadPosition(); pos;)
        moved.push_back(m_Rec.WorkPositions.GetNext(pos));
    m_Rec.WorkPositions.RemoveAll();
    if (CUsinagesDoc* doc = Doc())
        doc->DeleteAllElems();
    PositionList.DeleteAllItems();
    // Only the number and the three coordinates change their titles; diameter and depth are called
    // the same in every form.
    for (int c = 0; c < 4 && c < PositionList.GetColumnCount(); ++c) {
        LVCOLUMN col{};
        col.mask = LVCF_TEXT;
        col.pszText = const_cast<char*>(Headers[m_Rec.FormChoice][c].GetString());
        PositionList.SetColumn(c, &col);
    }
    const bool radial = m_Rec.IsRadial() != 0;
    for (CPosition* p : moved) {
        // Positions that become equal by the conversion are merged when they are entered.
        const CVector v = Hole_ConvertForm(p->point, m_Rec.EntryForm, m_Rec.FormChoice, radial);
        AddOrUpdatePosition(RowCount() + 1, 0, v.x, v.y, v.z, p->diameter, p->depth);
        delete p;
    }
    // Set last, because the loop above converts from the old form. Undo records are not touched:
    // each knows its own form, and WalkRecord converts it when it is needed.
    m_Rec.EntryForm = m_Rec.FormChoice;
}

// Makes the marker of one row and remembers it in the row's user data. The document holds the
// element, so after DeleteAllElems that pointer is stale and has to be reset, as RefreshPreview
// does. A marker already stored there would be forgotten, hence the test in OnPositionSelChange.
CGraphicElem* CPercageDialogWnd::NewMarker(int row)
{
    CUsinagesDoc* doc = Doc();
    const CPosition* p = WorkAt(row);
    if (!doc || !p)
        return nullptr;
    // The listed values are first made cartesian, whatever the form, and then placed in the
    // drawing.
    const CVector at = m_Rec.PlacePoint(m_Rec.WorkCartesian(*p));
    auto* marker = new CPoint_type(at.x, at.y, at.z, 9);
    marker->GetAttributes().Set(-1, -1, -1, doc->GetCurrentRef());
    marker->GetAttributes().SetVisible(true);
    doc->AddElem(marker);
    PositionList.SetItemUserData(row, reinterpret_cast<DWORD_PTR>(marker));
    return marker;
}

void CPercageDialogWnd::DeleteMarker(int row)
{
    if (row < 0 || row >= RowCount())
        return;
    auto* marker = reinterpret_cast<CGraphicElem*>(PositionList.GetItemUserData(row));
    if (!marker)
        return;
    // Cleared before the element is deleted, so that no row keeps a pointer to a freed marker.
    PositionList.SetItemUserData(row, 0);
    if (CUsinagesDoc* doc = Doc()) {
        doc->DeleteElem(marker);
        doc->UpdateAllViews(nullptr);
    }
}

// Keeps one marker for each selected row. Changes of focus alone have the same selection state
// before and after and do nothing.
void CPercageDialogWnd::OnPositionSelChange(int row, UINT oldState, UINT newState)
{
    // The list view reports -1 when a change applies to all items at once.
    if (row < 0)
        return;
    const bool was = (oldState & LVIS_SELECTED) != 0, is = (newState & LVIS_SELECTED) != 0;
    if (is && !was) {
        if (!PositionList.GetItemUserData(row))
            NewMarker(row);
        if (CUsinagesDoc* doc = Doc())
            doc->UpdateAllViews(nullptr);
    } else if (was && !is) {
        DeleteMarker(row);
    }
}

// Builds the markers anew from the selection. Commands call it after changing positions, because a
// marker keeps the place it was created with.
void CPercageDialogWnd::RefreshPreview()
{
    CUsinagesDoc* doc = Doc();
    if (doc)
        doc->DeleteAllElems();
    for (int r = 0; r < RowCount(); ++r) {
        // The elements were deleted above, so the stored pointers are dropped without being used.
        PositionList.SetItemUserData(r, 0);
        if (PositionList.GetItemState(r, LVIS_SELECTED))
            NewMarker(r);
    }
    if (doc)
        doc->UpdateAllViews(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Undo and redo.

bool CPercageDialogWnd::BeginUndoStep()
{
    // A new change ends the chance to redo. With five steps and UndoPos at 3, the last two are
    // dropped, the new one becomes the fourth and UndoPos goes to 4.
    while (static_cast<int>(m_Rec.UndoSteps.size()) > m_Rec.UndoPos)
        m_Rec.UndoSteps.pop_back();
    m_Rec.UndoSteps.push_back(std::make_unique<CUndoStep>());
    // A plain pointer to a step that UndoSteps owns. It stays valid when the vector grows, because
    // the step is allocated separately, but it has to be reset when the step is removed.
    m_Rec.CurrentStep = m_Rec.UndoSteps.back().get();
    ++m_Rec.UndoPos;
    UpdateUndoButtons();
    // As in the record methods, true would mean failure, so callers can join the calls with an or.
    return false;
}

namespace {

// Returns true when no step is open and nothing could be stored. Records go into the current step
// in the order of the changes.
bool StoreRecord(CPercage_dialog& rec, const CPosition& p, int index, BYTE kind)
{
    if (!rec.CurrentStep)
        return true;
    auto r = std::make_unique<UndoRecord>();
    r->point = p.point;
    r->diameter = p.diameter;
    r->depth = p.depth;
    r->kind = kind;
    r->index = index;
    // The values are meaningful only in this form, which may no longer be the list's when the step
    // is undone.
    r->form = rec.EntryForm;
    rec.CurrentStep->push_back(std::move(r));
    return false;
}

} // namespace

// Takes the last entry as the one added, so it has to be called right after a position was
// appended.
bool CPercageDialogWnd::RecordAdded(const CPosition& p)
{
    return StoreRecord(m_Rec, p, static_cast<int>(m_Rec.WorkPositions.GetCount()) - 1, UndoRecord::ADDED);
}

// index is the row from before the whole deletion, not the row at the moment of removal.
bool CPercageDialogWnd::RecordDeleted(const CPosition& p, int index)
{
    return StoreRecord(m_Rec, p, index, UndoRecord::DELETED);
}

// p holds the values from before the change; the new ones are picked up from the list when the
// step is undone.
bool CPercageDialogWnd::RecordModified(const CPosition& p, int index)
{
    return StoreRecord(m_Rec, p, index, UndoRecord::MODIFIED);
}

// Only sets the flag. The command finishes its changes and then clears the history, because an
// incomplete step must not be undone.
void CPercageDialogWnd::RecordFailed()
{
    m_RecordingFailed = true;
}

// UndoPos counts the steps that are in effect. With four steps and UndoPos at 3, three can be
// undone and one redone.
void CPercageDialogWnd::UpdateUndoButtons()
{
    Enable(IDC_HOLE_UNDO, m_Rec.UndoPos != 0);
    Enable(IDC_HOLE_REDO, m_Rec.UndoPos < static_cast<int>(m_Rec.UndoSteps.size()));
}

void CPercageDialogWnd::ClearUndo(bool fromDestroy)
{
    while (!m_Rec.UndoSteps.empty())
        m_Rec.UndoSteps.pop_back();
    // The step it pointed to was freed in the loop above.
    m_Rec.CurrentStep = nullptr;
    m_Rec.UndoPos = 0;
    if (!fromDestroy)
        UpdateUndoButtons();
}

void CPercageDialogWnd::DropLastUndoStep()
{
    if (m_Rec.UndoSteps.empty())
        return;
    // Reset before the step is freed; a later StoreRecord then reports failure instead of writing
    // into freed memory.
    if (m_Rec.CurrentStep == m_Rec.UndoSteps.back().get())
        m_Rec.CurrentStep = nullptr;
    m_Rec.UndoSteps.pop_back();
    // UndoPos may have pointed behind the step that was dropped.
    m_Rec.UndoPos = std::min(m_Rec.UndoPos, static_cast<int>(m_Rec.UndoSteps.size()));
}

// Carries out one record in either direction and leaves in it what the opposite direction needs,
// so the same record serves for undo and redo any number of times.
void CPercageDialogWnd::WalkRecord(UndoRecord& r, bool undo)
{
    // A record taken in another form is walked in the form of the list now.
    if (r.form != m_Rec.EntryForm) {
        r.point = Hole_ConvertForm(r.point, r.form, m_Rec.EntryForm, m_Rec.IsRadial() != 0);
        r.form = m_Rec.EntryForm;
    }
    // Undoing a deletion and redoing an addition both insert; undoing an addition and redoing a
    // deletion both remove.
    const bool putBack = (undo && r.kind == UndoRecord::DELETED) || (!undo && r.kind == UndoRecord::ADDED);
    if (r.kind == UndoRecord::MODIFIED) {
        CPosition* p = WorkAt(r.index);
        if (!p)
            return;
        const CPosition kept = *p;
        AddOrUpdatePosition(r.index + 1, 1, r.point.x, r.point.y, r.point.z, r.diameter, r.depth);
        // The record and the list exchange values. For a depth changed from 10 to 12 the record
        // holds 10; undo writes 10 and keeps 12, and redo writes 12 and keeps 10.
        r.point = kept.point;
        r.diameter = kept.diameter;
        r.depth = kept.depth;
    } else if (putBack) {
        // Inserted at its row, even when an equal position is listed.
        auto* p = new CPosition;
        p->point = r.point;
        p->diameter = r.diameter;
        p->depth = r.depth;
        // A row beyond the present end becomes the end.
        const int row = std::clamp(r.index, 0, static_cast<int>(m_Rec.WorkPositions.GetCount()));
        if (row >= static_cast<int>(m_Rec.WorkPositions.GetCount()))
            m_Rec.WorkPositions.AddTail(p);
        else
            m_Rec.WorkPositions.InsertBefore(m_Rec.WorkPositions.FindIndex(row), p);
        PositionList.InsertItem(row, "");
        Renumber(row);
        WriteRow(row, *p);
        Enable(IDC_HOLE_DELETE, true);
        Enable(IDC_HOLE_SAVE, true);
    } else {
        CPosition removed;
        RemovePositionAt(r.index, &removed);
        // Stores what was really in the list, so that putting it back restores those values.
        r.point = removed.point;
        r.diameter = removed.diameter;
        r.depth = removed.depth;
    }
}

void CPercageDialogWnd::OnUndo()
{
    if (m_Rec.UndoPos == 0)
        return;
    // The last step in effect stands at UndoPos - 1, so the count goes down first: from 3 to 2,
    // and step 2 is walked.
    --m_Rec.UndoPos;
    m_Rec.CurrentStep = m_Rec.UndoSteps[m_Rec.UndoPos].get();
    // The records are put in order for the direction, since each insertion or removal shifts the
    // rows that the following records name.
    Hole_SortUndoStep(*m_Rec.CurrentStep, true);
    for (auto& r : *m_Rec.CurrentStep)
        WalkRecord(*r, true);
    UpdateUndoButtons();
    RefreshPreview();
}

// The counterpart of OnUndo: UndoPos already names the step to carry out again, so it is raised
// only after the walk.
void CPercageDialogWnd::OnRedo()
{
    if (m_Rec.UndoPos >= static_cast<int>(m_Rec.UndoSteps.size()))
        return;
    m_Rec.CurrentStep = m_Rec.UndoSteps[m_Rec.UndoPos].get();
    Hole_SortUndoStep(*m_Rec.CurrentStep, false);
    for (auto& r : *m_Rec.CurrentStep)
        WalkRecord(*r, false);
    ++m_Rec.UndoPos;
    UpdateUndoButtons();
    RefreshPreview();
}
