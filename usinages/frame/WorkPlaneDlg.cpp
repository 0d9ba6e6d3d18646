/*
 * Runs the window in which a work plane is named, placed, oriented and previewed in the graphic
 * view. WorkPlaneDialog_Install provides the window factory and the pick makers; the window then
 * edits a CDialogReferentiel, which is both the record of the values and the dialog that owns the
 * controls. Control events read the controls into the record, RefreshSolutions computes the
 * orientation and lists its angle solutions, and UpdatePreview puts the resulting matrix on the
 * frame shown in the view. A pick hides the dialog and comes back through plain callback functions
 * that find it by g_active, so one pick runs at a time. Because most steps begin by reading the
 * controls, a value changed in the record has to be written to them before the next step.
 * OnDestroy takes the temporary frame and the marker out of the document again.
 */
#include "frame/WorkPlaneDlg.h"

#include <cmath>

#include "base/msgbox.h"
#include "base/strtable.h"
#include "document/UsinagesDoc.h"
#include "expressions/FormulaDDX.h"
#include "fleetbank/MachineRecords.h"
#include "frame/MainFrame.h"
#include "geometry/ElPick.h"
#include "geometry/Point_type.h"
#include "geometry/Referentiel.h"
#include "operations/OneUsinage.h"
#include "picking/Pick.h"
#include "picking/PickElem.h"
#include "picking/PickPoint.h"
#include "ui/CommCtrl.h"

namespace {

// While a maker is null its function is simply absent: StartPick returns at once, and
// PreviewTarget shows the frame without a pick.
WorkPlanePickMaker g_pointPick = nullptr;
WorkPlanePickMaker g_elemPick = nullptr;
WorkPlanePickMaker g_previewPick = nullptr;
std::function<void(const CString&)> g_help;
CWorkPlaneDialog* g_active = nullptr;   // the dialog whose pick runs

void RegisterWorkPlaneStrings()
{
    // Both BuildTemplate and OnInitDialog call this, so the flag keeps the table from being
    // registered twice.
    static bool done = false;
    if (done)
        return;
    done = true;
    static const StringTableRow rows[] = {
        {89, "Erreur: L'origine doit avoir un nom..."},
        {91, "Orientation de l'origine impossible avec les axes rotatifs de cette machine."},
        {5027, "Pos.Chg.Outil X"},
        {5028, "Pos.Chg.Outil Y"},
        {5029, "Pos.Chg.Outil Z"},
        {29086, "Choisissez parmis les solutions pour les angles de rotations."},
        {20087, "Permet d'identifier l'origine et peut apparaitre dans le programme final."},
        {20088, "Commentaire pouvant apparaitre dans le programme final."},
        {20089, "Nom de l'origine parente."},
        {20090, "Position de l'origine sur XY ou Z par rapport l'origine parente."},
        {20091, "Selection de l'origine à la souris."},
        {20092, "L'origine peut être orientée en précisant des angles ou des directions."},
        {20093, "Valeurs d'angles ou composantes XYZ par rapport à l'origine parente."},
        {20094, "Valeurs des composantes XYZ du vecteur par rapport à l'origine parente."},
        {20095, "Selection du vecteur à la souris."},
        {20096, "Inversion du sens du vecteur."},
        {20097, "Solutions possible pour l'orientation, sélectionnez celle que vous désirez."},
        {20098, "Le numero d'origine utilisé par le PP pour l'activer (G54, G55, ...)."},
        {20099, "Orientation des axes pour cette origine. (utilisé lors du traitement PP)."},
        {20100, "Position secu avant rotation des axes. (/origine en cours de définition)."},
        {20101, "Position du point de sécurité avant rotation."},
        {20102, "Permet de définir une position à atteindre avant de changer la face active."},
    };
    RegisterStringTableUtf8(nullptr, rows, sizeof rows / sizeof rows[0]);
}

// The three tables are indexed from 0, while Row, ShowRowVector and the pick mode count rows from
// 1; the handlers therefore pass r + 1.
const UINT kRowEdits[3][3] = {{IDC_WP_ROW1_X, IDC_WP_ROW1_Y, IDC_WP_ROW1_Z},
                              {IDC_WP_ROW2_X, IDC_WP_ROW2_Y, IDC_WP_ROW2_Z},
                              {IDC_WP_ROW3_X, IDC_WP_ROW3_Y, IDC_WP_ROW3_Z}};
const UINT kPickButtons[3] = {IDC_WP_PICK_ROW1, IDC_WP_PICK_ROW2, IDC_WP_PICK_ROW3};
const UINT kReverseButtons[3] = {IDC_WP_REVERSE_ROW1, IDC_WP_REVERSE_ROW2, IDC_WP_REVERSE_ROW3};
const UINT kOriginEdits[3] = {IDC_WP_ORIGIN_X, IDC_WP_ORIGIN_Y, IDC_WP_ORIGIN_Z};
const UINT kStartCombos[3] = {IDC_WP_START_X, IDC_WP_START_Y, IDC_WP_START_Z};
const UINT kEndCombos[3] = {IDC_WP_END_X, IDC_WP_END_Y, IDC_WP_END_Z};

// The marker of the origin: one point element shared by the dialogs, shown while a vector
// definition is edited.
CPoint_type& Marker()
{
    // The document receives the address of this static object, which is how it is found and
    // removed again. It must never be deleted.
    static CPoint_type marker(0, 0, 0, 6);
    return marker;
}

CVector RowVector(const CFormulaValue row[3])
{
    return CVector(row[0].GetValue(), row[1].GetValue(), row[2].GetValue());
}

void SetRowVector(CFormulaValue row[3], const CVector& v)
{
    row[0].SetValue(v.x);
    row[1].SetValue(v.y);
    row[2].SetValue(v.z);
}

CWorkPlaneWindow* MakeWindow(CDialogReferentiel& record)
{
    return new CWorkPlaneDialog(record);
}

// The command callback carries no dialog pointer, so the dialog is looked up in g_active. Once the
// dialog has gone the pointer is null and the answer is false.
bool PointPicked(DWORD)
{
    return g_active ? g_active->OnPointPicked() : false;
}

bool VectorPicked(DWORD)
{
    return g_active ? g_active->OnVectorPicked() : false;
}

} // namespace

void WorkPlaneDialog_SetPickMakers(WorkPlanePickMaker point, WorkPlanePickMaker element)
{
    // These replace the makers set by WorkPlaneDialog_Install, so a call made before the
    // installation is overwritten by it.
    g_pointPick = point;
    g_elemPick = element;
}

void WorkPlaneDialog_SetPreviewPickMaker(WorkPlanePickMaker element)
{
    g_previewPick = element;
}

void WorkPlaneDialog_SetHelp(std::function<void(const CString& topic)> help)
{
    g_help = std::move(help);
}

void WorkPlaneDialog_Install()
{
    SetWorkPlaneWindowMaker(&MakeWindow);
    // The picks of the view: a point pick and element picks.
    g_pointPick = [](CUsinagesDoc* doc, DWORD flags, UINT minCount, UINT maxCount, const WORD* prompts) -> CPick* {
        return new CPickPoint(doc, flags, minCount, maxCount, nullptr, prompts);
    };
    g_elemPick = [](CUsinagesDoc* doc, DWORD flags, UINT minCount, UINT maxCount, const WORD* prompts) -> CPick* {
        return new CPickElem(doc, flags, minCount, maxCount, prompts);
    };
    // The preview takes the element maker as it stands now; a later WorkPlaneDialog_SetPickMakers
    // call does not change it.
    g_previewPick = g_elemPick;
}

// ---------------------------------------------------------------------------------------------
// The adjust dialog.

CReferentielAdjustVector::CReferentielAdjustVector(int defType, CWnd* parent) : CDialog(IDD, parent), m_DefType(defType)
{
}

void CReferentielAdjustVector::BuildTemplate(CDialogTemplate& t)
{
    t.Caption("Ajuster les vecteurs").Font("MS Sans Serif", 8);
    t.Row().Static(0xFFFF, "Les 2 vecteurs qui definissent l'orgine ne sont pas perpendiculaire.", 360);
    t.Row().Static(0xFFFF, " Lequel souhaitez vous ajuster ?", 360);
    t.Row().Stretch().Button(IDC_ADJUST_FIRST, "Ajuster", BS_PUSHBUTTON | WS_TABSTOP, 110)
        .Button(IDC_ADJUST_SECOND, "Ajuster", BS_PUSHBUTTON | WS_TABSTOP, 110).Stretch();
}

BOOL CReferentielAdjustVector::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The types are those of the definition list: 2 is XY, 3 is XZ and 4 is YZ. The buttons are
    // named after the two vectors given, so type 3 shows "Ajuster X" and "Ajuster Z".
    const char* first = m_DefType == 4 ? " Y" : " X";
    const char* second = m_DefType == 2 ? " Y" : " Z";
    CString text;
    GetDlgItemText(IDC_ADJUST_FIRST, text);
    SetDlgItemText(IDC_ADJUST_FIRST, text + first);
    GetDlgItemText(IDC_ADJUST_SECOND, text);
    SetDlgItemText(IDC_ADJUST_SECOND, text + second);
    return TRUE;
}

void CReferentielAdjustVector::RegisterHandlers(CHandlerTable& table)
{
    CDialog::RegisterHandlers(table);
    table.OnControl(BN_CLICKED, IDC_ADJUST_FIRST, [this]() {
        // The answer names the row to recompute, as AdjustVectors reads it: 2 for Y, 3 for X, 4
        // for Z. For type 4 the first button means Y and gives 2. That value equals IDCANCEL, so
        // the caller has to read m_Answer and not the result of DoModal.
        m_Answer = m_DefType == 4 ? 2 : 3;
        EndDialog(m_Answer);
    });
    table.OnControl(BN_CLICKED, IDC_ADJUST_SECOND, [this]() {
        m_Answer = m_DefType == 2 ? 2 : 4;
        EndDialog(m_Answer);
    });
}

// ---------------------------------------------------------------------------------------------
// The work-plane dialog.

CWorkPlaneDialog::CWorkPlaneDialog(CDialogReferentiel& record) : m_Dlg(record) {}

CWorkPlaneDialog::~CWorkPlaneDialog()
{
    // A pick callback that comes after the destruction then finds no dialog instead of a dangling
    // pointer.
    if (g_active == this)
        g_active = nullptr;
}

CUsinagesDoc* CWorkPlaneDialog::Doc() const
{
    CMainFrame* frame = GetMainFrame();
    // The document is looked up at each use and is null while there is no main frame, so callers
    // must test it.
    return frame ? frame->GetDoc() : nullptr;
}

CFormulaValue* CWorkPlaneDialog::Row(int row)
{
    // Rows count from 1, and any value other than 1 or 2 gives the third. Pick mode 0, the origin,
    // must therefore be sorted out before this is called.
    return row == 1 ? m_Dlg.m_Row1 : row == 2 ? m_Dlg.m_Row2 : m_Dlg.m_Row3;
}

void CWorkPlaneDialog::BuildTemplate(CDialogTemplate& t)
{
    RegisterWorkPlaneStrings();
    const int label = 130, field = 80, button = 28;
    t.Caption("Edition de l'origine").Font("MS Sans Serif", 8);
    t.Row().Static(0xFFFF, "Nom de l'origine", label).Edit(IDC_WP_NAME, 3 * field).Grow();
    t.Row().Static(0xFFFF, "Commentaire", label).Edit(IDC_WP_COMMENT, 3 * field).Grow();
    t.Row().Static(0xFFFF, "Origine parente", label).Combo(IDC_WP_PARENT, CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP, 3 * field);
    t.Row().Static(0xFFFF, "Origine", label);
    for (UINT id : kOriginEdits)
        t.Edit(id, field);
    t.Button(IDC_WP_PICK_ORIGIN, "...", BS_PUSHBUTTON | WS_TABSTOP, button);
    static const char* const labels[3] = {nullptr, "Direction vecteur Y", "Direction vecteur Z"};
    for (int r = 0; r < 3; ++r) {
        t.Row();
        // The list of definition types stands where the first row would have its label, because
        // that row holds either angles or the X vector.
        if (r == 0)
            t.Combo(IDC_WP_DEFTYPE, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, label);
        else
            t.Static(0xFFFF, labels[r], label);
        for (UINT id : kRowEdits[r])
            t.Edit(id, field);
        t.Button(kPickButtons[r], "...", BS_PUSHBUTTON | WS_TABSTOP, button)
            .Button(kReverseButtons[r], "<->", BS_PUSHBUTTON | WS_TABSTOP, button);
    }
    CDlgItem list;
    list.className = WC_LISTVIEW;
    list.id = IDC_WP_SOLUTIONS;
    list.style = LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL | WS_BORDER | WS_TABSTOP;
    // 130 + 3 * 80 + 2 * 28 = 426, the width of a vector row with its label, three fields and two
    // buttons.
    list.width = label + 3 * field + 2 * button;
    list.height = 80;
    t.Row().Add(list).Grow();
    t.Row().Static(0xFFFF, "Numero d'origine", label).Edit(IDC_WP_ORIG_NUMBER, field)
        .Static(0xFFFF, "Type de plan de travail", 120).Combo(IDC_WP_ORIENTATION, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, field);
    // The literals are split after \xE9 because the next letter, c or b, is a hexadecimal digit
    // and would be read as part of the escape.
    t.Row().Check(IDC_WP_USE_START, "Pos s\xE9" "curit\xE9 d\xE9" "but");
    for (UINT id : kStartCombos)
        t.Combo(id, CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP, field + 20);
    t.Row().Check(IDC_WP_USE_END, "Pos s\xE9" "curit\xE9 fin");
    for (UINT id : kEndCombos)
        t.Combo(id, CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP, field + 20);
    t.Row().Check(IDC_WP_ENTITIES_FOLLOW,
                  "Les entit\xE9s sur l'origine se d\xE9placent en fonction des modifications");
    t.Row().Stretch().DefButton(IDOK, "OK", 80).Button(IDCANCEL, "Annuler", BS_PUSHBUTTON | WS_TABSTOP, 80);
}

void CWorkPlaneDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialogReferentiel& d = m_Dlg;
    DDX_Control(pDX, IDC_WP_SOLUTIONS, m_Solutions);
    DDX_Text(pDX, IDC_WP_NAME, d.m_Name);
    DDX_Text(pDX, IDC_WP_COMMENT, d.m_Comment);
    DDX_CBString(pDX, IDC_WP_PARENT, d.m_ParentName);
    DDX_CBIndex(pDX, IDC_WP_DEFTYPE, d.m_DefType);
    for (int i = 0; i < 3; ++i) {
        DDX_Formula(pDX, kOriginEdits[i], d.m_Origin[i]);
        DDX_Formula(pDX, kRowEdits[0][i], d.m_Row1[i]);
        DDX_Formula(pDX, kRowEdits[1][i], d.m_Row2[i]);
        DDX_Formula(pDX, kRowEdits[2][i], d.m_Row3[i]);
    }
    // The origin number is a text that may stay empty (no number: automatic orientation).
    CString number = d.m_OrigNumber.GetText();
    DDX_Text(pDX, IDC_WP_ORIG_NUMBER, number);
    // The number goes through a local text, which is copied back just when saving; when the
    // controls are being filled the record keeps its own.
    if (pDX->m_bSaveAndValidate)
        d.m_OrigNumber = number.GetString();
    for (int i = 0; i < 3; ++i) {
        DDX_FormulaCombo(pDX, kStartCombos[i], d.m_PosStart[i]);
        DDX_FormulaCombo(pDX, kEndCombos[i], d.m_PosEnd[i]);
    }
    // The orientation only while its list is enabled.
    CWnd* orientation = d.GetDlgItem(IDC_WP_ORIENTATION);
    // The list is disabled while the origin number is empty. The record's type is then left alone,
    // which matters for the values 10 to 15: the list has entries 0 to 5 and could not show them.
    if (orientation && orientation->IsWindowEnabled()) {
        int index = d.m_WorkplaneType;
        DDX_CBIndex(pDX, IDC_WP_ORIENTATION, index);
        d.m_WorkplaneType = index;
    }
    DDX_Check(pDX, IDC_WP_USE_START, d.m_UsePosStart);
    DDX_Check(pDX, IDC_WP_USE_END, d.m_UsePosEnd);
    DDX_Check(pDX, IDC_WP_ENTITIES_FOLLOW, d.m_EntitiesFollow);
}

BOOL CWorkPlaneDialog::OnInitDialog()
{
    CDialogReferentiel& d = m_Dlg;
    RegisterWorkPlaneStrings();
    // Frames left from an earlier opening are freed first; the pointers must be null or own their
    // frame.
    delete d.m_WorkFrame;
    delete d.m_BackupFrame;
    d.m_WorkFrame = new CReferentiel;
    d.m_BackupFrame = new CReferentiel;
    // The plane as it was at opening, against which RefreshSolutions measures a change of the tool
    // axis. Without an owner a default frame is the reference.
    if (d.m_Owner)
        *d.m_BackupFrame = *d.m_Owner;
    CDataExchange bind(&d, FALSE);
    DDX_Control(&bind, IDC_WP_SOLUTIONS, m_Solutions);
    auto combo = [&](UINT id) { return static_cast<CComboBox*>(d.GetDlgItem(id)); };
    // The lists have to be filled before CDialog::OnInitDialog, whose data exchange selects
    // entries by index or text.
    for (int i = 0; i < 3; ++i) {
        const CString entry = LoadString(5027 + i);
        combo(kStartCombos[i])->AddString(entry);
        combo(kEndCombos[i])->AddString(entry);
    }
    // The index chosen here is stored as m_DefType and compared with the REFDEF values, so the
    // order of the entries must not change.
    for (const char* e : {"Axe outil (Z) seul", "Angles XYZ", "Direction vecteurs XY", "Direction vecteurs XZ",
                          "Direction vecteurs YZ"})
        combo(IDC_WP_DEFTYPE)->AddString(e);
    // The index is stored as m_WorkplaneType, so this order is fixed as well.
    for (const char* e : {"XY Z+", "XY Z-", "YZ X+", "YZ X-", "XZ Y+", "XZ Y-"})
        combo(IDC_WP_ORIENTATION)->AddString(e);
    // The record's parent is the one entry added, so the exchange can find it. The list is
    // disabled further down and EnableControls does not touch it, so the parent cannot be changed
    // here.
    if (!d.m_ParentName.IsEmpty())
        combo(IDC_WP_PARENT)->AddString(d.m_ParentName);
    d.CDialog::OnInitDialog();
    m_Marker = false;
    EnableControls();
    d.GetDlgItem(IDC_WP_PARENT)->EnableWindow(FALSE);
    // This comes last because it needs the exchanged number: it sets the state of the orientation
    // list and fills the solutions for the first time.
    OnOriginNumberChanged();
    // Tooltips.
    if (m_Tips.Create(&d)) {
        struct Tip { UINT id; UINT text; };
        static const Tip tips[] = {
            {IDC_WP_NAME, 20087}, {IDC_WP_COMMENT, 20088}, {IDC_WP_PARENT, 20089},
            {IDC_WP_ORIGIN_X, 20090}, {IDC_WP_ORIGIN_Y, 20090}, {IDC_WP_ORIGIN_Z, 20090},
            {IDC_WP_PICK_ORIGIN, 20091}, {IDC_WP_DEFTYPE, 20092},
            {IDC_WP_ROW1_X, 20093}, {IDC_WP_ROW1_Y, 20093}, {IDC_WP_ROW1_Z, 20093},
            {IDC_WP_ROW2_X, 20094}, {IDC_WP_ROW2_Y, 20094}, {IDC_WP_ROW2_Z, 20094},
            {IDC_WP_ROW3_X, 20094}, {IDC_WP_ROW3_Y, 20094}, {IDC_WP_ROW3_Z, 20094},
            {IDC_WP_PICK_ROW1, 20095}, {IDC_WP_PICK_ROW2, 20095}, {IDC_WP_PICK_ROW3, 20095},
            {IDC_WP_REVERSE_ROW1, 20096}, {IDC_WP_REVERSE_ROW2, 20096}, {IDC_WP_REVERSE_ROW3, 20096},
            {IDC_WP_SOLUTIONS, 20097}, {IDC_WP_ORIG_NUMBER, 20098}, {IDC_WP_ORIENTATION, 20099},
            {IDC_WP_USE_START, 20100}, {IDC_WP_START_X, 20101}, {IDC_WP_START_Y, 20101}, {IDC_WP_START_Z, 20101},
            {IDC_WP_USE_END, 20102}, {IDC_WP_END_X, 20101}, {IDC_WP_END_Y, 20101}, {IDC_WP_END_Z, 20101},
        };
        // A control that the dialog lacks is skipped, so the table may name more ids than the
        // template holds.
        for (const Tip& tip : tips)
            if (CWnd* w = d.GetDlgItem(tip.id))
                m_Tips.AddTool(w, LoadString(tip.text));
        m_Tips.Activate(TRUE);
    }
    return TRUE;
}

void CWorkPlaneDialog::EnableControls()
{
    CDialogReferentiel& d = m_Dlg;
    // The choice just made is read first, because the switch below works on the record. The
    // closing UpdateData(FALSE) writes the record back.
    d.UpdateData(TRUE);
    CUsinagesDoc* doc = Doc();
    // The document's default frame keeps its place and direction: origin, definition type, vectors
    // and solutions are locked, while the name, comment, number and safety positions stay
    // editable.
    const bool programOrigin = doc && d.m_Owner && d.m_Owner == doc->GetDefaultRef();
    auto enable = [&](UINT id, bool on) {
        if (CWnd* w = d.GetDlgItem(id))
            w->EnableWindow(on ? TRUE : FALSE);
    };
    bool rows[3] = {false, false, false};
    bool vectorButtons = true;
    // Which rows can be edited follows from the definition: XZ opens rows 1 and 3 with their pick
    // and reverse buttons. With angles, row 1 opens without these buttons, since its three numbers
    // are no direction. An unknown type leaves all rows closed and m_Marker unchanged.
    switch (d.m_DefType) {
    case REFDEF_TOOL_AXIS: rows[2] = true; m_Marker = false; break;
    case REFDEF_ANGLES: rows[0] = true; vectorButtons = false; m_Marker = false; break;
    case REFDEF_VECTORS_XY: rows[0] = rows[1] = true; m_Marker = true; break;
    case REFDEF_VECTORS_XZ: rows[0] = rows[2] = true; m_Marker = true; break;
    case REFDEF_VECTORS_YZ: rows[1] = rows[2] = true; m_Marker = true; break;
    default: break;
    }
    if (programOrigin)
        rows[0] = rows[1] = rows[2] = false;
    enable(IDC_WP_PICK_ORIGIN, !programOrigin);
    enable(IDC_WP_DEFTYPE, !programOrigin);
    for (UINT id : kOriginEdits)
        enable(id, !programOrigin);
    enable(IDC_WP_SOLUTIONS, !programOrigin);
    for (int r = 0; r < 3; ++r) {
        for (UINT id : kRowEdits[r])
            enable(id, rows[r]);
        enable(kPickButtons[r], rows[r] && vectorButtons);
        enable(kReverseButtons[r], rows[r] && vectorButtons);
    }
    for (UINT id : kStartCombos)
        enable(id, d.m_UsePosStart != 0);
    for (UINT id : kEndCombos)
        enable(id, d.m_UsePosEnd != 0);
    d.UpdateData(FALSE);
}

// Recomputes the orientation from the controls, fills the solution list and refreshes the preview.
// Values set in the record must already be in the controls, or the first UpdateData replaces them
// with the old ones.
void CWorkPlaneDialog::RefreshSolutions()
{
    CDialogReferentiel& d = m_Dlg;
    d.UpdateData(TRUE);
    int solutions = 0, candidates = 0;
    d.ComputeFrame(&solutions, &candidates);
    CMatrix44 now, before;
    d.ComputeMatrix(now);
    if (d.m_BackupFrame)
        d.m_BackupFrame->GetDefinition().ComputeMatrix(before);
    // Compares the Z axis before and now. A turn about Z leaves the dot product at 1, while a tilt
    // of more than about 0.001 rad (0.057 degrees) lowers it by over 5e-7. The entities are then
    // made to follow, and clearing the check box has no lasting effect, since its click runs this
    // method again.
    CVector z1(0, 0, 1), z2(0, 0, 1);
    z1.TransformDir(now);
    z2.TransformDir(before);
    if (std::fabs(z1.Dot(z2) - 1.0) > 5e-7)
        d.m_EntitiesFollow = 1;

    if (m_Solutions.m_hWnd) {
        m_Solutions.DeleteAllItems();
        // DeleteColumn fails once no column is left, which ends the loop.
        while (m_Solutions.DeleteColumn(0)) {
        }
        CRect r;
        m_Solutions.GetClientRect(&r);
        // A count of -1 reports that the machine's rotary axes cannot reach the orientation, and
        // the heading then says so in place of asking for a choice.
        m_Solutions.InsertColumn(0, LoadString(solutions == -1 ? 91 : 29086), LVCFMT_LEFT, r.Width());
        // Taking the larger count still lists the candidates when solutions is -1: with -1 and 2
        // candidates, two rows appear. The loop stops at two because the angle array holds two
        // solutions.
        const int count = std::max(solutions, candidates);
        CUsinagesDoc* doc = Doc();
        MachAxisProperties none;
        const MachAxisProperties& axes = doc ? doc->m_Axes : none;
        for (int i = 0; i < count && i < 2; ++i) {
            // The angles are stored by axis, then by solution: solution 0 uses elements 0 and 2,
            // solution 1 uses 1 and 3. They are in radians, so 1.5708 is listed as 90.00.
            const double a1 = RadToDeg(d.m_RotAngles[i]);
            const double a2 = RadToDeg(d.m_RotAngles[2 + i]);
            CString text;
            // Two angles are shown when both axis entries are equal or no solution exists; the
            // axis names are added just when there is a solution and the axes are set. If one axis
            // is set, its angle stands alone.
            if (solutions == -1 || axes.axe[0] == axes.axe[1]) {
                if (solutions != -1 && axes.axe[0])
                    text.Format("%s:%6.2f %s:%6.2f", axes.m_name[0].GetString(), a1, axes.m_name[1].GetString(), a2);
                else
                    text.Format("%6.2f | %6.2f", a1, a2);
            } else if (axes.axe[0]) {
                text.Format("%s:%6.2f", axes.m_name[0].GetString(), a1);
            } else {
                text.Format("%s:%6.2f", axes.m_name[1].GetString(), a2);
            }
            m_Solutions.InsertItem(i, text);
        }
        if (count > 0) {
            // With two rows at most, abs(sel - 1) is the other one: 0 gives 1 and 1 gives 0. This
            // relies on m_SelSolution being 0 or 1.
            const int sel = d.m_SelSolution;
            m_Solutions.SetItemState(sel, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            m_Solutions.SetItemState(std::abs(sel - 1), 0, LVIS_SELECTED);
            UpdatePreview();
        }
    }
    // Shows what changed in the record, including the follow check box when it was forced on.
    d.UpdateData(FALSE);
}

// Chooses the frame that carries the preview. If entities follow and the owner is in the geometry
// pool, the owner itself is moved; otherwise a work frame stands in for it. Null means there is
// nothing to preview.
CReferentiel* CWorkPlaneDialog::PreviewTarget()
{
    CDialogReferentiel& d = m_Dlg;
    CUsinagesDoc* doc = Doc();
    if (!doc)
        return nullptr;
    // The preview's former pick holds the work frame as its picked element, so it goes before that
    // frame is removed or refilled. Whatever tool was current ends here too.
    doc->DeleteCurrentTool();
    COneUsinage* pool = doc->GetGeomPool();
    if (d.m_EntitiesFollow && d.m_Owner && pool && pool->HasPathElem(d.m_Owner)) {
        // The work frame may still be shown from an earlier call, before the follow option was
        // set; leaving it would show two frames.
        if (d.m_WorkFrame && pool->HasPathElem(d.m_WorkFrame))
            pool->RemovePathElem(d.m_WorkFrame);
        return d.m_Owner;
    }
    if (!d.m_WorkFrame)
        return nullptr;
    // Starts from the owner's state; UpdatePreview then replaces the definition.
    if (d.m_Owner)
        *d.m_WorkFrame = *d.m_Owner;
    // The frame stays in the pool between calls, so the search prevents a second entry.
    if (pool && pool->geometry && !pool->geometry->Find(d.m_WorkFrame))
        pool->geometry->AddTail(d.m_WorkFrame);
    if (g_previewPick) {
        // The pick is made with counts of 0 and given its element by hand, with the frame's origin
        // as the pick point. No callback is set, since the user does not have to select anything.
        CPick* pick = g_previewPick(doc, 0xefff, 0, 0, nullptr);
        doc->SetCurrentTool(pick);
        if (CMainFrame* frame = GetMainFrame())
            frame->SetCommandCallback(nullptr);
        if (pick) {
            const CVector o = d.m_WorkFrame->GetOrigin();
            pick->GetPicked().AddTail(new ElPick(d.m_WorkFrame, nullptr, o.x, o.y, o.z));
        }
    }
    return d.m_WorkFrame;
}

void CWorkPlaneDialog::UpdatePreview()
{
    // The target must be fetched before the matrix is set, because PreviewTarget may copy the
    // owner over the work frame and would wipe out the new definition.
    CReferentiel* target = PreviewTarget();
    if (!target)
        return;
    CMatrix44 m;
    m_Dlg.ComputeMatrix(m);
    target->SetDefinitionMatrix(m);
    // The frame's matrices are brought up to date with the new definition before the view is
    // redrawn.
    target->UpdateMatrices();
    if (CMainFrame* frame = GetMainFrame())
        frame->RedrawView();
}

void CWorkPlaneDialog::ShowMarker()
{
    CUsinagesDoc* doc = Doc();
    if (m_Marker && doc) {
        CPoint_type& marker = Marker();
        // The marker is moved to the current origin at each call but added once; later calls find
        // it in the element tree. The preview is refreshed even when no marker is wanted.
        marker.Set(m_Dlg.m_Origin[0].GetValue(), m_Dlg.m_Origin[1].GetValue(), m_Dlg.m_Origin[2].GetValue(), 6);
        if (!doc->GetElemTree()->Find(&marker))
            doc->AddElem(&marker);
    }
    UpdatePreview();
}

// Runs when a field of the row gets the focus and turns the marker along that row's vector. With
// angles the row holds no direction, so nothing happens.
void CWorkPlaneDialog::ShowRowVector(int row)
{
    if (m_Dlg.m_DefType == REFDEF_ANGLES)
        return;
    m_FocusedRow = row;
    const CVector v = RowVector(Row(row));
    // A zero vector has no direction, so the marker keeps its last one.
    if (v.Length() > 0)
        Point_MarkerDirection() = v;
    ShowMarker();
}

void CWorkPlaneDialog::ReverseVector(int row)
{
    // Reading the controls first includes what has just been typed. (0, 0, 1) becomes (0, 0, -1).
    m_Dlg.UpdateData(TRUE);
    CFormulaValue* r = Row(row);
    const CVector v = RowVector(r) * -1.0;
    SetRowVector(r, v);
    Point_MarkerDirection() = v;
    // The reversed row must reach the controls before RefreshSolutions, which begins by reading
    // them and would otherwise bring the old vector back.
    m_Dlg.UpdateData(FALSE);
    ShowMarker();
    RefreshSolutions();
}

// Lends the main window to the user for one pick while this modal dialog is hidden. Without a
// document, frame or maker nothing changes and the dialog stays visible. EndPick is the
// counterpart and must follow each started pick.
void CWorkPlaneDialog::StartPick(WorkPlanePickMaker maker, DWORD flags, WORD prompt, int mode,
                                 bool (*done)(DWORD))
{
    CUsinagesDoc* doc = Doc();
    CMainFrame* frame = GetMainFrame();
    if (!doc || !frame || !maker)
        return;
    // The preview's pick has to make room, as the document has one current tool.
    doc->DeleteCurrentTool();
    m_Dlg.ShowWindow(SW_HIDE);
    // Repaints at once the area that the hidden dialog covered.
    frame->UpdateWindow();
    const WORD prompts[5] = {prompt, PICK_NO_PROMPT, PICK_NO_PROMPT, PICK_NO_PROMPT, PICK_NO_PROMPT};
    doc->SetCurrentTool(maker(doc, flags, 1, 1, prompts));
    // 0 stands for the origin and 1 to 3 for a vector row; SetFromPick uses it to choose where the
    // result goes.
    m_PickMode = mode;
    g_active = this;
    // The main window is disabled while a modal dialog runs and would take no mouse input without
    // this.
    frame->EnableWindow(TRUE);
    frame->SetForegroundWindow();
    // Set last, so that g_active and the mode are in place when the callback runs.
    frame->SetCommandCallback(done);
}

void CWorkPlaneDialog::StartPointPick()
{
    StartPick(g_pointPick, 0xffff, 10002, 0, &PointPicked);
}

void CWorkPlaneDialog::StartVectorPick(int row)
{
    StartPick(g_elemPick, 710, 10029, row, &VectorPicked);
}

// Undoes StartPick: the tool goes, the main window is disabled again for the modal dialog, and the
// dialog accepts input. The pick's results must have been read by then, as the pick is deleted
// here.
void CWorkPlaneDialog::EndPick()
{
    CUsinagesDoc* doc = Doc();
    CMainFrame* frame = GetMainFrame();
    if (doc)
        doc->DeleteCurrentTool();
    if (frame) {
        frame->SetCommandCallback(nullptr);
        frame->EnableWindow(FALSE);
    }
    m_Dlg.EnableWindow(TRUE);
    if (g_active == this)
        g_active = nullptr;
}

bool CWorkPlaneDialog::OnPointPicked()
{
    m_Dlg.ShowWindow(SW_SHOW);
    CUsinagesDoc* doc = Doc();
    CPick* pick = doc ? dynamic_cast<CPick*>(doc->GetCurrentTool()) : nullptr;
    // A pick that ended without an element changes no value; the dialog just comes back.
    if (pick && !pick->GetPicked().IsEmpty()) {
        ElPick* record = pick->GetPicked().GetTail();
        CVector p;
        // The picked position is relative to the frame of its own element and is first brought to
        // the document's current frame. SetFromPick goes on from there to the parent frame.
        Ref2Ref_Point(record->GetPickPoint().GetPosition(), record->GetPickPoint().GetAttributes().GetReferential(),
                      doc->GetCurrentRef(), &p);
        // The preview refresh inside this call deletes the current tool, so neither pick nor
        // record may be used after it.
        SetFromPick(p.x, p.y, p.z);
    }
    EndPick();
    return true;
}

bool CWorkPlaneDialog::OnVectorPicked()
{
    m_Dlg.ShowWindow(SW_SHOW);
    CUsinagesDoc* doc = Doc();
    CPick* pick = doc ? dynamic_cast<CPick*>(doc->GetCurrentTool()) : nullptr;
    // An element that is not a CGeometrie gives null and leaves the vector as it was.
    auto* geometry = pick && !pick->GetPicked().IsEmpty()
                         ? dynamic_cast<CGeometrie*>(pick->GetPicked().GetTail()->GetElement())
                         : nullptr;
    if (geometry) {
        ElPick* record = pick->GetPicked().GetTail();
        CReferentiel* current = doc->GetCurrentRef();
        // Transform changes the element it is called on, so a copy is brought to the current frame
        // and the drawing stays untouched. The copy is freed as soon as the direction has been
        // read.
        CGeometrie* copy = geometry->Duplicate();
        CMatrix44 m;
        Ref2Ref_Matrix(geometry->GetAttributes().GetReferential(), current, &m);
        copy->Transform(m);
        // The click must be in the same frame as the copy, or the parameter found from it would
        // belong to another point.
        CVector click;
        Ref2Ref_Point(record->GetPickPoint().GetPosition(), record->GetPickPoint().GetAttributes().GetReferential(),
                      current, &click);
        CVector dir;
        // The end nearer to the click decides: a parameter of 0.8 takes the end direction, 0.2 the
        // start direction. The result is reversed in both cases.
        if (copy->GetParameter(&click) > 0.5)
            copy->GetEndDirection(dir.x, dir.y, dir.z);
        else
            copy->GetStartDirection(dir.x, dir.y, dir.z);
        delete copy;
        dir = dir * -1.0;
        // Turns the marker on even where the definition type had it off, so the picked direction
        // can be seen. The next EnableControls may turn it off again.
        m_Marker = true;
        Point_MarkerDirection() = dir;
        SetFromPick(dir.x, dir.y, dir.z);
    }
    EndPick();
    return true;
}

void CWorkPlaneDialog::SetFromPick(double x, double y, double z)
{
    CDialogReferentiel& d = m_Dlg;
    // Keeps what was typed in the other fields, since all controls are rewritten from the record
    // below.
    d.UpdateData(TRUE);
    CUsinagesDoc* doc = Doc();
    CReferentiel* current = doc ? doc->GetCurrentRef() : nullptr;
    // The origin and the vectors are stored relative to the parent frame, which is the frame the
    // edited plane itself refers to.
    CReferentiel* parent = d.m_Owner ? d.m_Owner->GetAttributes().GetReferential() : nullptr;
    if (m_PickMode == 0) {
        CVector p;
        Ref2Ref_Point(CVector(x, y, z), current, parent, &p);
        // The origin is rounded to 4 decimals, so 12.34567 becomes 12.3457. A vector keeps its
        // full precision, which the 5e-7 test of AdjustVectors needs.
        d.m_Origin[0].SetValue(RoundTo(p.x, 4));
        d.m_Origin[1].SetValue(RoundTo(p.y, 4));
        d.m_Origin[2].SetValue(RoundTo(p.z, 4));
    } else {
        CVector v;
        // A direction is converted as a vector and not as a point, so the distance between the two
        // origins does not enter.
        Ref2Ref_Vector(CVector(x, y, z), current, parent, &v);
        SetRowVector(Row(m_PickMode), v);
        // The answer is not needed here: if the question is closed, the vectors stay as they are
        // and OnOK asks again.
        AdjustVectors();
    }
    ShowMarker();
    // Must stand before RefreshSolutions, which starts by reading the controls and would lose the
    // picked values.
    d.UpdateData(FALSE);
    RefreshSolutions();
}

// Checks that the two given vectors are perpendicular and, if not, asks which one to recompute.
// True lets the caller go on, also when the type has no vector pair or one of the pair is still
// zero; false means the question was closed without an answer.
bool CWorkPlaneDialog::AdjustVectors()
{
    CDialogReferentiel& d = m_Dlg;
    const int type = d.m_DefType;
    if (type < REFDEF_VECTORS_XY || type > REFDEF_VECTORS_YZ)
        return true;
    CVector X = RowVector(d.m_Row1), Y = RowVector(d.m_Row2), Z = RowVector(d.m_Row3);
    // The test below compares with 1 and so needs unit vectors. These are local copies; the rows
    // themselves keep their length.
    X.Normalize();
    Y.Normalize();
    Z.Normalize();
    const auto zero = [](const CVector& v) { return v.Length() < 5e-7; };
    double check = 1.0;
    if (type == REFDEF_VECTORS_XY) {
        if (zero(X) || zero(Y))
            return true;
        Z = X.Cross(Y);
        // With the third axis built from the pair, this product is the squared sine of the angle
        // between the two vectors, and the other two types give the same. 90 degrees gives 1 and
        // passes; 60 degrees gives 0.75 and leads to the question. The tolerance of 5e-7 allows
        // about 0.04 degrees.
        check = Z.Cross(X).Dot(Y);
    } else if (type == REFDEF_VECTORS_XZ) {
        if (zero(X) || zero(Z))
            return true;
        Y = Z.Cross(X);
        check = X.Cross(Y).Dot(Z);
    } else {
        if (zero(Y) || zero(Z))
            return true;
        X = Y.Cross(Z);
        check = X.Cross(Y).Dot(Z);
    }
    if (std::fabs(check - 1.0) <= 5e-7)
        return true;
    CReferentielAdjustVector ask(type, &d);
    ask.DoModal();
    // The chosen row is rebuilt from the other two axes, and the vector that was not chosen stays.
    // With X = (1, 0, 0) and Y = (0.5, 0.866, 0), Z is (0, 0, 0.866); answer 2 sets Y to (0,
    // 0.866, 0) and answer 3 sets X to (0.75, -0.433, 0). The new vector is not of unit length.
    switch (ask.m_Answer) {
    case 1:
    case 2:
        SetRowVector(d.m_Row2, Z.Cross(X));
        return true;
    case 3:
        SetRowVector(d.m_Row1, Y.Cross(Z));
        return true;
    case 4:
        SetRowVector(d.m_Row3, X.Cross(Y));
        return true;
    default:
        return false;   // closed without an answer
    }
}

void CWorkPlaneDialog::OnOriginNumberChanged()
{
    CDialogReferentiel& d = m_Dlg;
    d.UpdateData(TRUE);
    CString text = d.m_OrigNumber.GetText();
    text.Trim();
    d.m_OrigNumber = text.GetString();
    d.UpdateData(FALSE);
    RefreshSolutions();
    CWnd* orientation = d.GetDlgItem(IDC_WP_ORIENTATION);
    if (!orientation)
        return;
    // Without a number there is no orientation to choose, so the list is disabled and the exchange
    // leaves the stored type alone.
    if (text.IsEmpty()) {
        orientation->EnableWindow(FALSE);
        return;
    }
    orientation->EnableWindow(TRUE);
    // Types 10 to 15 are brought down to the list's 0 to 5 once a number is given: 12 becomes 2,
    // "YZ X+".
    if (d.m_WorkplaneType >= 10 && d.m_WorkplaneType <= 15)
        d.m_WorkplaneType -= 10;
    // Set directly, because the exchange above skips the orientation while its list is disabled.
    static_cast<CComboBox*>(orientation)->SetCurSel(d.m_WorkplaneType);
}

void CWorkPlaneDialog::OnOK()
{
    CDialogReferentiel& d = m_Dlg;
    // A control value that fails the exchange keeps the dialog open.
    if (!d.UpdateData(TRUE))
        return;
    if (!AdjustVectors())
        return;   // the vectors stay as they are until they are perpendicular
    // AdjustVectors may have changed a row in the record alone; it is written out before
    // RefreshSolutions reads the controls again.
    d.UpdateData(FALSE);
    RefreshSolutions();
    CString number = d.m_OrigNumber.GetText();
    number.Trim();
    d.m_OrigNumber = number.GetString();
    d.m_Name.Trim();
    // The name is trimmed first, so one made of spaces counts as empty. The dialog stays open with
    // the focus on the name.
    if (d.m_Name.IsEmpty()) {
        AfxMessageBox(LoadString(89), MB_OK);
        if (CWnd* name = d.GetDlgItem(IDC_WP_NAME))
            name->SetFocus();
        return;
    }
    // The selected row is the solution that is kept; with no selection GetNextItem gives -1 and
    // the first solution is taken.
    const int first = m_Solutions.m_hWnd ? m_Solutions.GetNextItem(-1, LVNI_SELECTED) : -1;
    d.m_SelSolution = first >= 0 ? first : 0;
    d.EndDialog(IDOK);
}

void CWorkPlaneDialog::OnDestroy()
{
    CDialogReferentiel& d = m_Dlg;
    CUsinagesDoc* doc = Doc();
    if (g_active == this)
        g_active = nullptr;
    // The document must let go of the work frame before it is deleted, or the pool, the element
    // list and the preview's pick would keep a dangling pointer.
    if (doc) {
        COneUsinage* pool = doc->GetGeomPool();
        if (pool && d.m_WorkFrame && pool->HasPathElem(d.m_WorkFrame))
            pool->RemovePathElem(d.m_WorkFrame);
        if (d.m_WorkFrame)
            doc->RemoveElem(d.m_WorkFrame);
        doc->DeleteCurrentTool();
        // Redraws just when the marker was really in the document.
        if (doc->RemoveElem(&Marker()))
            if (CMainFrame* frame = GetMainFrame())
                frame->RedrawView();
    }
    // The frames are freed even without a document. Clearing the pointers lets OnInitDialog, which
    // deletes them first, run again.
    delete d.m_WorkFrame;
    d.m_WorkFrame = nullptr;
    delete d.m_BackupFrame;
    d.m_BackupFrame = nullptr;
}

void CWorkPlaneDialog::RegisterHandlers(CHandlerTable& table)
{
    CDialogReferentiel& d = m_Dlg;
    // The solutions are recomputed when a field is left, not while it is being typed in.
    for (UINT id : kOriginEdits)
        table.OnControl(EN_KILLFOCUS, id, [this]() { RefreshSolutions(); });
    table.OnControl(EN_KILLFOCUS, IDC_WP_ORIG_NUMBER, [this]() { RefreshSolutions(); });
    for (int r = 0; r < 3; ++r)
        for (UINT id : kRowEdits[r]) {
            table.OnControl(EN_KILLFOCUS, id, [this]() { RefreshSolutions(); });
            // The row is captured by value, since the loop variable is gone when the handler runs.
            table.OnControl(EN_SETFOCUS, id, [this, r]() { ShowRowVector(r + 1); });
        }
    table.OnControl(BN_CLICKED, IDC_WP_ENTITIES_FOLLOW, [this]() { RefreshSolutions(); });
    table.OnControl(CBN_SELCHANGE, IDC_WP_DEFTYPE, [this]() { EnableControls(); });
    table.OnControl(BN_CLICKED, IDC_WP_USE_START, [this]() { EnableControls(); });
    table.OnControl(BN_CLICKED, IDC_WP_USE_END, [this]() { EnableControls(); });
    // Runs at each change of the text, so the orientation list opens or closes while the number is
    // typed.
    table.OnControl(EN_CHANGE, IDC_WP_ORIG_NUMBER, [this]() { OnOriginNumberChanged(); });
    table.OnControl(BN_CLICKED, IDC_WP_PICK_ORIGIN, [this]() { StartPointPick(); });
    for (int r = 0; r < 3; ++r) {
        table.OnControl(BN_CLICKED, kPickButtons[r], [this, r]() { StartVectorPick(r + 1); });
        table.OnControl(BN_CLICKED, kReverseButtons[r], [this, r]() { ReverseVector(r + 1); });
    }
    table.OnNotify(NM_CLICK, IDC_WP_SOLUTIONS, [this](NMHDR*, LRESULT*) {
        // The clicked row has the focus. A result of -1 means no row has it, and the former choice
        // stays.
        const int row = m_Solutions.GetNextItem(-1, LVNI_FOCUSED);
        if (row >= 0)
            m_Dlg.m_SelSolution = row;
    });
    table.OnMessage(WM_HELP, [](WPARAM, LPARAM) {
        CString topic;
        // Pads the dialog id with zeros to six digits: an id of 123 would give "000123".
        topic.Format("%6d", static_cast<int>(CDialogReferentiel::IDD));
        topic.Replace(' ', '0');
        if (g_help)
            g_help(topic);
        return LRESULT(TRUE);
    });
    table.OnMessage(WM_DESTROY, [this, &d](WPARAM, LPARAM) {
        // The cleanup comes before the default handling of the message and so runs however the
        // dialog was closed.
        OnDestroy();
        return d.Default();
    });
}
