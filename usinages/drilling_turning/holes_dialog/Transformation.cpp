/*
 * Collects a translation, rotation, symmetry or repetition in a modal dialog and keeps the answer
 * in its own members for the caller. OnInitDialog fills the list, shows the members and calls
 * ApplyKind. Each later choice in the list runs ApplyKind again, which relabels the fields,
 * enables those that the kind uses and resets the counts where the kind needs it. OnOK moves the
 * fields into the members through DoDataExchange and closes only if that succeeds. The help
 * functions at the top turn a template number into a topic for a handler installed from outside.
 */
#include "drilling_turning/holes_dialog/Transformation.h"

#include "base/strtable.h"
#include "expressions/FormulaDDX.h"
#include "expressions/NumberText.h"

namespace {

HoleHelpHandler g_help = nullptr;

// Fallback label texts, used for an id that the string table does not give.
const StringTableRow kTransformStrings[] = {
    {29075, "Nombre de répétitions :"},
    {29076, "Valeur de la translation 1ere direction"},
    {29077, "Point de centre de rotation"},
    {29078, "Selectionnez les axes de symmetrie"},
    {29080, "Nbre TOTAL d'instances :"},
};

// A text already in the string table wins over the fallback. After a failed load only the row of
// that id is registered, then the same load is tried again, so later calls for it succeed at once.
CString Text(UINT id)
{
    CString text;
    if (!AfxLoadString(id, text)) {
        for (const StringTableRow& row : kTransformStrings)
            if (row.id == id)
                RegisterStringTableUtf8(nullptr, &row, 1);
        AfxLoadString(id, text);
    }
    return text;
}

} // namespace

void SetHoleHelpHandler(HoleHelpHandler handler)
{
    g_help = handler;
}

// Template 184 is printed as three blanks and "184", which becomes "000184". A number of more than
// six digits keeps all its digits, since the width is only a minimum.
CString Hole_Help_Topic(UINT templateId)
{
    CString topic;
    topic.Format("%6d", templateId);
    topic.Replace(' ', '0');
    return topic;
}

void Hole_Show_Help(UINT templateId)
{
    if (g_help)
        g_help(Hole_Help_Topic(templateId));
}

CTransformation::CTransformation(CWnd* parent) : CDialog(IDD, parent)
{
    for (CFormulaValue* v : {&FirstX, &FirstY, &FirstZ, &SecondX, &SecondY, &SecondZ})
        v->SetValue(0);
}

// Accepts a decimal comma: "22,5" is read as 22.5. The replacement is made on a copy, so AngleText
// keeps what was typed.
double CTransformation::GetAngle() const
{
    CString t = AngleText;
    t.Replace(',', '.');
    return CAtof(t.GetString());
}

void CTransformation::BuildTemplate(CDialogTemplate& t)
{
    t.Caption("Transformations").Font("MS Sans Serif", 8);
    t.Row().Combo(IDC_KIND, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 160).Stretch();
    t.Row().Static(IDC_VECTOR_LABEL, "Valeur de la translation 1ere direction", 260);
    t.Row().Check(IDC_MIRROR_X, "X").Edit(IDC_FIRST_X, 70).Check(IDC_MIRROR_Y, "Y").Edit(IDC_FIRST_Y, 70)
        .Check(IDC_MIRROR_Z, "Z").Edit(IDC_FIRST_Z, 70);
    // UDS_AUTOBUDDY takes the control created just before the spin as its buddy, so each spin must
    // directly follow its count field. ApplyKind replaces this label's text as soon as the dialog
    // opens.
    t.Row().Static(IDC_COUNT_LABEL, "Nombre de r\xE9p\xE9titions :", 160).Edit(IDC_FIRST_COUNT, 60)
        .Spin(IDC_FIRST_SPIN, UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS);
    t.Row().Static(0xFFFF, "Angle de rotation", 160).Edit(IDC_ANGLE, 70);
    t.Row().Static(0xFFFF, "2eme direction", 260);
    t.Row().Static(0xFFFF, "X", 16).Edit(IDC_SECOND_X, 70).Static(0xFFFF, "Y", 16).Edit(IDC_SECOND_Y, 70)
        .Static(0xFFFF, "Z", 16).Edit(IDC_SECOND_Z, 70);
    t.Row().Static(0xFFFF, "Nombre :", 160).Edit(IDC_SECOND_COUNT, 60)
        .Spin(IDC_SECOND_SPIN, UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS);
    t.Row().Stretch().DefButton(IDOK, "OK", 80).Button(IDCANCEL, "Annuler", BS_PUSHBUTTON | WS_TABSTOP, 80);
}

// Runs in both directions, members to controls and back. Each range check directly follows the
// exchange of its own count, because a failed check returns the focus to the control exchanged
// last. The first count may be 0, the second must be at least 1.
void CTransformation::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_FIRST_SPIN, m_FirstSpin);
    DDX_Formula(pDX, IDC_FIRST_Y, FirstY);
    DDX_Formula(pDX, IDC_FIRST_X, FirstX);
    DDX_Formula(pDX, IDC_FIRST_Z, FirstZ);
    DDX_Text(pDX, IDC_FIRST_COUNT, FirstCount);
    DDV_MinMaxUInt(pDX, FirstCount, 0, 1000);
    DDX_Control(pDX, IDC_SECOND_SPIN, m_SecondSpin);
    DDX_Formula(pDX, IDC_SECOND_Y, SecondY);
    DDX_Formula(pDX, IDC_SECOND_X, SecondX);
    DDX_Formula(pDX, IDC_SECOND_Z, SecondZ);
    DDX_Text(pDX, IDC_SECOND_COUNT, SecondCount);
    DDV_MinMaxUInt(pDX, SecondCount, 1, 1000);
    DDX_Text(pDX, IDC_ANGLE, AngleText);
    DDX_Check(pDX, IDC_MIRROR_X, MirrorX);
    DDX_Check(pDX, IDC_MIRROR_Y, MirrorY);
    DDX_Check(pDX, IDC_MIRROR_Z, MirrorZ);
    // The index passes through an int because Kind is a BYTE. With nothing selected the index is
    // -1, and the range test then leaves Kind as it was.
    int kind = Kind;
    DDX_CBIndex(pDX, IDC_KIND, kind);
    if (pDX->m_bSaveAndValidate && kind >= 0 && kind <= 3)
        Kind = static_cast<BYTE>(kind);
}

BOOL CTransformation::OnInitDialog()
{
    // The spins are attached by hand here because SetBuddy and SetRange need their windows before
    // the first UpdateData.
    CDataExchange bind(this, FALSE);
    DDX_Control(&bind, IDC_FIRST_SPIN, m_FirstSpin);
    DDX_Control(&bind, IDC_SECOND_SPIN, m_SecondSpin);
    m_FirstSpin.SetBuddy(GetDlgItem(IDC_FIRST_COUNT));
    m_SecondSpin.SetBuddy(GetDlgItem(IDC_SECOND_COUNT));
    m_FirstSpin.SetRange(0, 1000);
    m_SecondSpin.SetRange(0, 1000);
    // The order must stay that of the KIND_ values: the index in the list is stored directly as
    // Kind. The list has no sort style, so the items stay in the order added.
    for (const char* item : {"Translation", "Rotations", "Symmetries", "Repetitions"})
        Combo()->AddString(item);
    Kind = KIND_TRANSLATION;
    Combo()->SetCurSel(0);
    // Must come before ApplyKind, which reads the mirror flags back from the check boxes. In the
    // other order, flags preset by the caller would be overwritten by the unticked boxes.
    UpdateData(FALSE);
    ApplyKind();
    return TRUE;
}

CComboBox* CTransformation::Combo() const
{
    // The template's own control object: it tells the dialog of a new choice.
    return static_cast<CComboBox*>(GetDlgItem(IDC_KIND));
}

void CTransformation::Enable(int id, bool on)
{
    if (CWnd* w = GetDlgItem(id))
        w->EnableWindow(on ? TRUE : FALSE);
}

void CTransformation::ApplyKind()
{
    const int kind = Combo()->GetCurSel();
    MirrorX = IsDlgButtonChecked(IDC_MIRROR_X) ? 1 : 0;
    MirrorY = IsDlgButtonChecked(IDC_MIRROR_Y) ? 1 : 0;
    MirrorZ = IsDlgButtonChecked(IDC_MIRROR_Z) ? 1 : 0;
    if (kind >= 0 && kind <= 3)
        Kind = static_cast<BYTE>(kind);
    // Everything that a symmetry restricts is opened again first, so changing from any kind to any
    // other leaves no limit of the former one behind.
    for (int id : {IDC_FIRST_X, IDC_FIRST_Y, IDC_FIRST_Z})
        Enable(id, true);
    m_FirstSpin.SetRange(0, 1000);
    m_SecondSpin.SetRange(0, 1000);
    const bool rotation = Kind == KIND_ROTATION, repetition = Kind == KIND_REPETITION;
    SetDlgItemText(IDC_COUNT_LABEL, Text(repetition ? 29080 : 29075).GetString());
    SetDlgItemText(IDC_VECTOR_LABEL,
                   Text(rotation ? 29077 : Kind == KIND_SYMMETRY ? 29078 : 29076).GetString());
    Enable(IDC_ANGLE, rotation);
    for (int id : {IDC_SECOND_X, IDC_SECOND_Y, IDC_SECOND_Z, IDC_SECOND_COUNT, IDC_SECOND_SPIN})
        Enable(id, repetition);
    // A coordinate can be entered only for a ticked axis: with X alone ticked, the X field is open
    // and Y and Z are greyed. The count is limited to 0 or 1.
    if (Kind == KIND_SYMMETRY) {
        m_FirstSpin.SetRange(0, 1);
        FirstCount = 0;
        Enable(IDC_FIRST_X, MirrorX != 0);
        Enable(IDC_FIRST_Y, MirrorY != 0);
        Enable(IDC_FIRST_Z, MirrorZ != 0);
    } else if (repetition) {
        // A repetition counts the instances in total, the first included, so both counts start at
        // 1 and the arrows do not go below it.
        m_FirstSpin.SetRange(1, 1000);
        m_SecondSpin.SetRange(1, 1000);
        FirstCount = 1;
        SecondCount = 1;
    }
    // A new range does not rewrite the number shown, so both fields are filled from the members
    // after the branches above have set them.
    SetDlgItemInt(IDC_FIRST_COUNT, FirstCount, FALSE);
    SetDlgItemInt(IDC_SECOND_COUNT, SecondCount, FALSE);
}

// Ticks count only for a symmetry, where they open or close the coordinate fields. Under another
// kind a click is undone at once, in the members and in the boxes. CheckDlgButton sends no
// BN_CLICKED, so this does not call itself again.
void CTransformation::OnMirror()
{
    MirrorX = IsDlgButtonChecked(IDC_MIRROR_X) ? 1 : 0;
    MirrorY = IsDlgButtonChecked(IDC_MIRROR_Y) ? 1 : 0;
    MirrorZ = IsDlgButtonChecked(IDC_MIRROR_Z) ? 1 : 0;
    if (Kind == KIND_SYMMETRY) {
        Enable(IDC_FIRST_X, MirrorX != 0);
        Enable(IDC_FIRST_Y, MirrorY != 0);
        Enable(IDC_FIRST_Z, MirrorZ != 0);
        return;
    }
    MirrorX = MirrorY = MirrorZ = 0;
    for (int id : {IDC_MIRROR_X, IDC_MIRROR_Y, IDC_MIRROR_Z})
        CheckDlgButton(id, 0);
}

// A failed exchange leaves the dialog open. The spin's range does not limit typed numbers, so a
// symmetry count of 5 passes the check up to 1000 and is cut to 1 here. EndDialog is called
// directly because the fields have already been transferred.
void CTransformation::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    if (Kind == KIND_SYMMETRY && FirstCount > 1)
        FirstCount = 1;
    EndDialog(IDOK);
}

void CTransformation::RegisterHandlers(CHandlerTable& table)
{
    CDialog::RegisterHandlers(table);
    // The choice is taken at its end (CBN_SELENDOK follows every CBN_SELCHANGE of a pick).
    table.OnControl(CBN_SELENDOK, IDC_KIND, [this]() { ApplyKind(); });
    for (UINT id : {IDC_MIRROR_X, IDC_MIRROR_Y, IDC_MIRROR_Z})
        table.OnControl(BN_CLICKED, id, [this]() { OnMirror(); });
    table.OnMessage(WM_HELP, [](WPARAM, LPARAM) {
        Hole_Show_Help(IDD);
        return LRESULT(TRUE);
    });
}
