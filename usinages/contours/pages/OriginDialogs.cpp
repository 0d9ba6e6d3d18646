/*
 * Three modal dialogs that gather a choice and leave it in their public members: two name one of
 * the document's origins, the third sets a spline smoothing mode and its tolerance. An origin is
 * chosen in the combo box or picked in the view; a pick comes back as a name, which SelectFrameOf
 * turns into a combo selection, so both ways end in the same place. The combo must be filled
 * before a name can be selected, which fixes the order of the steps in each OnInitDialog.
 */
#include "contours/pages/OriginDialogs.h"

#include <cstring>

#include "expressions/FormulaDDX.h"
#include "operations/OneUsinage.h"

namespace {

CString OriginText(const char* utf8) { return CString(Utf8ToCp1252(utf8).c_str()); }

constexpr DWORD kOriginPush = BS_PUSHBUTTON | WS_TABSTOP;

void SetOriginPickIcon(CWnd* dlg, UINT id)
{
    // With no icon, or when the id is not a button, the "..." of the template stays as the
    // button's face.
    HICON icon = Transform_PickIcon();
    auto* b = dynamic_cast<CButton*>(dlg->GetDlgItem(id));
    if (icon && b) {
        b->ModifyStyle(0, BS_ICON);
        b->SetIcon(icon);
    }
}

// Every entry of exactly this name in turn: the last one stays selected.
void SelectExact(CComboBox& combo, const CString& name)
{
    // strcmp tells upper from lower case, which the combo's own exact search does not: "Org1" does
    // not select "ORG1". With no match the current selection is left alone.
    for (int i = 0; i < combo.GetCount(); ++i) {
        CString text;
        combo.GetLBText(i, text);
        if (std::strcmp(text.GetString(), name.GetString()) == 0)
            combo.SetCurSel(i);
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------

CMoveRef::CMoveRef(CWnd* parent) : CTransformations(IDD, parent) {}

void CMoveRef::BuildTemplate(CDialogTemplate& t)
{
    t.Caption(OriginText("Déplacer/Copier vers une origine")).Font("MS Sans Serif", 8);
    t.Row().Static(0xFFFF, "Origine destination", 110).Combo(IDC_ORIGIN, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 140)
        .Button(IDC_PICK_ORIGIN, "...", kOriginPush, 28);
    t.Row().Button(IDC_COPY_TOGGLE, "Transforme", kOriginPush, 80).Stretch().DefButton(IDOK, "OK", 80)
        .Button(IDCANCEL, "Annuler", kOriginPush, 80);
}

void CMoveRef::DoDataExchange(CDataExchange* dx)
{
    CTransformations::DoDataExchange(dx);
    // The combo is bound as a control, without its text: m_OriginName is read from the selection
    // in OnOK.
    DDX_Control(dx, IDC_ORIGIN, m_OriginCombo);
    DDX_Control(dx, IDC_COPY_TOGGLE, m_CopyButton);
}

void CMoveRef::RegisterHandlers(CHandlerTable& table)
{
    CTransformations::RegisterHandlers(table);
    table.OnControl(BN_CLICKED, IDC_PICK_ORIGIN, [this]() { OnPickFrame(); });
    table.OnControl(BN_CLICKED, IDC_COPY_TOGGLE, [this]() { OnToggleCopy(); });
}

BOOL CMoveRef::OnInitDialog()
{
    CTransformations::OnInitDialog();
    SetOriginPickIcon(this, IDC_PICK_ORIGIN);
    FillNamesList(m_OriginCombo, &m_OriginName, nullptr);
    // The copy flag flips at every opening.
    OnToggleCopy();
    UpdateData(FALSE);
    return TRUE;
}

void CMoveRef::OnPickFrame() { StartPick(TRANSFORM_PICK_MOVE_ORIGIN); }

void CMoveRef::SelectFrameOf(const CString& name)
{
    UpdateData(TRUE);
    SelectExact(m_OriginCombo, name);
}

void CMoveRef::OnOK()
{
    UpdateData(TRUE);
    // The name is the whole result here, so both steps are reset to identity and carry no motion
    // of their own.
    m_Step.SetIdentity();
    m_RowStep.SetIdentity();
    // GetCurSel gives -1 when nothing is selected; m_OriginName then keeps the value it had.
    const int at = m_OriginCombo.GetCurSel();
    if (at >= 0)
        m_OriginCombo.GetLBText(at, m_OriginName);
    EndDialog(IDOK);
}

// ---------------------------------------------------------------------------------------------

CGetReferentielName::CGetReferentielName(CWnd* parent) : CDialog(IDD, parent) {}

// A pick started from here holds this dialog's pointer and a callback that captures it, so both
// have to be forgotten before the object goes.
CGetReferentielName::~CGetReferentielName() { Transform_Forget(this); }

void CGetReferentielName::BuildTemplate(CDialogTemplate& t)
{
    t.Caption(OriginText("Choix de l'origine d'affectation")).Font("MS Sans Serif", 8);
    t.Row().Static(0xFFFF, "Origine d'usinage", 110).Combo(IDC_ORIGIN, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 140)
        .Button(IDC_PICK_ORIGIN, "...", kOriginPush, 28);
    t.Row().Stretch().DefButton(IDOK, "OK", 80).Button(IDCANCEL, "Annuler", kOriginPush, 80);
}

void CGetReferentielName::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_ORIGIN, m_OriginCombo);
    // The name travels with the data exchange, so no OnOK is needed: the one of CDialog reads the
    // combo before it closes.
    DDX_CBString(dx, IDC_ORIGIN, m_OriginName);
}

void CGetReferentielName::RegisterHandlers(CHandlerTable& table)
{
    CDialog::RegisterHandlers(table);
    table.OnControl(BN_CLICKED, IDC_PICK_ORIGIN, [this]() { OnPickFrame(); });
}

BOOL CGetReferentielName::OnInitDialog()
{
    CDialog::OnInitDialog();
    FillNamesList(m_OriginCombo, &m_OriginName, m_Direction);
    SetOriginPickIcon(this, IDC_PICK_ORIGIN);
    // Runs after the fill. A name that m_Direction kept out of the list matches nothing and
    // changes no selection.
    SelectExact(m_OriginCombo, m_InitialName);
    return TRUE;
}

void CGetReferentielName::OnPickFrame()
{
    Transform_StartOriginPickFor(this, TRANSFORM_PICK_ORIGIN_NAME, [this](const CString& name) { SelectFrameOf(name); });
}

void CGetReferentielName::SelectFrameOf(const CString& name)
{
    UpdateData(TRUE);
    SelectExact(m_OriginCombo, name);
}

// ---------------------------------------------------------------------------------------------

CTransfSplinesDlg::CTransfSplinesDlg(CWnd* parent) : CDialog(IDD, parent) { m_Tolerance.SetValue(0.005); }

void CTransfSplinesDlg::BuildTemplate(CDialogTemplate& t)
{
    t.Caption("Lissage de Splines").Font("MS Sans Serif", 8);
    // DDX_Radio numbers the buttons by their order in the group, not by id, so these four rows
    // must keep the order of the ids array in OnOK.
    t.Row().Radio(1623, "Splines/Arcs/Segments", true);
    t.Row().Radio(1625, "Beziers/Arcs/Segments", false);
    t.Row().Radio(1624, "Segments && Arcs", false);
    t.Row().Radio(1226, "Segments seulements", false);
    t.Row().Static(0xFFFF, OriginText("Valeur de Tolérance"), 110).Edit(IDC_TOLERANCE, 80);
    t.Row().Stretch().DefButton(IDOK, "OK", 80).Button(IDCANCEL, "Annuler", kOriginPush, 80);
}

void CTransfSplinesDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Radio(dx, 1623, m_Mode);
    DDX_Formula(dx, IDC_TOLERANCE, m_Tolerance);
}

void CTransfSplinesDlg::OnOK()
{
    // The mode and the text as they stand, then the evaluation.
    for (int i = 0; i < 4; ++i) {
        static const UINT ids[4] = {1623, 1625, 1624, 1226};
        // The index is the mode: button 1624 checked gives 2, segments and arcs.
        if (IsDlgButtonChecked(ids[i]))
            m_Mode = i;
    }
    GetDlgItemText(IDC_TOLERANCE, m_Tolerance.text);
    WORD error = 0;
    Evaluate_Formula(m_Tolerance, &error);
    // The fields are rewritten before the second evaluation, since setting an edit's text would
    // drop the selection that marks the error.
    UpdateData(FALSE);
    if (error) {
        // The beep and the faulty text selected.
        Evaluate_Formula(m_Tolerance, &error, nullptr, this, IDC_TOLERANCE);
        return;
    }
    EndDialog(IDOK);
}
