/*
 * Turns what the user enters for a move, rotation, scale, mirror or pattern into matrices that are
 * read from the dialog once it has closed. The shared base holds the step matrix, the row step and
 * the copy count, where 0 means that the original itself is transformed. Each OnOK reads the
 * fields, fills the matrices and ends the dialog, and several answer IDCANCEL when the entry would
 * change nothing. The move to an origin differs: it leaves the matrices at identity and delivers
 * the chosen name.
 */
#include "contours/TransformDialogs.h"

#include <cmath>

#include "base/msgbox.h"
#include "base/strtable.h"
#include "expressions/FormulaDDX.h"
#include "ui/Controls.h"

namespace {

constexpr double kTol = 0.0005;

// The literals are UTF-8 while the controls take code page 1252, so accented texts go through
// here.
CString Cp(const char* utf8) { return CString(Utf8ToCp1252(utf8).c_str()); }

CMatrix44 Translation(double x, double y, double z)
{
    CMatrix44 m;
    m.SetIdentity();
    m.SetTranslation(x, y, z);
    return m;
}

// The matrix about a centre: translation to the origin, the map, translation back.
CMatrix44 About(const CVector& c, const CMatrix44& map)
{
    // The factors apply from left to right. Scaling by 2 about x = 10 takes 12 to 2, then 4, then
    // 14; another order would move the centre.
    return Translation(-c.x, -c.y, -c.z) * map * Translation(c.x, c.y, c.z);
}

void ZeroAll(std::initializer_list<CFormulaValue*> values)
{
    for (CFormulaValue* v : values)
        v->SetValue(0.0);
}

// Reads every field and writes it back, so that a formula shows its value; false when one
// does not evaluate.
bool RefreshFields(CDialog& dlg)
{
    // Without a window the members are used as they were set.
    if (!dlg.m_hWnd)
        return true;
    // On failure nothing is written back, so the caller can leave the dialog open for correction.
    if (!dlg.UpdateData(TRUE))
        return false;
    dlg.UpdateData(FALSE);
    return true;
}

}  // namespace

CTransformations::CTransformations(UINT templateId, CWnd* parent) : CDialog(templateId, parent)
{
    m_Step.SetIdentity();
    m_RowStep.SetIdentity();
}

void CTransformations::OnToggleCopy()
{
    if (m_hWnd)
        UpdateData(TRUE);
    // Any count other than 0 becomes 0, and 0 becomes 1, so a count of 5 is not restored by
    // toggling twice.
    m_Copies = m_Copies == 0 ? 1 : 0;
    if (m_hWnd) {
        SetDlgItemText(1376, m_Copies ? "Copie" : "Transforme");
        UpdateData(FALSE);
    }
}

// ---- Translation

CTranslationValues::CTranslationValues(CWnd* parent) : CTransformations(IDD, parent)
{
    ZeroAll({&m_EndX, &m_EndY, &m_EndZ, &m_StartX, &m_StartY, &m_StartZ});
}

void CTranslationValues::OnOK()
{
    if (m_hWnd && !UpdateData(TRUE))
        return;
    // In vector mode the end fields are the displacement itself, and the start fields are ignored.
    CVector v(m_EndX.GetValue(), m_EndY.GetValue(), m_EndZ.GetValue());
    if (m_Mode == 0) {
        // From (10, 5, 0) to (30, 5, 0) the displacement is (20, 0, 0). Point to point allows one
        // copy at most, whatever count was typed.
        v = v - CVector(m_StartX.GetValue(), m_StartY.GetValue(), m_StartZ.GetValue());
        if (m_Copies > 1)
            m_Copies = 1;
    }
    m_Step.SetIdentity();
    m_Step.SetTranslation(v.x, v.y, v.z);
    // A zero displacement cancels only when the original would be moved; with copies requested it
    // is still accepted.
    EndDialog(m_Copies == 0 && v.Length() < kTol ? IDCANCEL : IDOK);
}

void CTranslationValues::BuildTemplate(CDialogTemplate& t)
{
    t.Caption("Translations").Font("MS Sans Serif", 8);
    t.Row().Radio(IDC_POINT_POINT, "Point/Point", true).Radio(IDC_VECTOR, "Vecteur", false);
    t.Row().Static(0, Cp("Point de départ:"), 80).Edit(IDC_START_X, 50).Edit(IDC_START_Y, 50).Edit(IDC_START_Z, 50);
    t.Row().Static(IDC_END_LABEL, Cp("Point d'arrivé:"), 80).Edit(IDC_END_X, 50).Edit(IDC_END_Y, 50).Edit(IDC_END_Z, 50);
    t.Row().Static(0, Cp("Nombre de Répétitions"), 110).Edit(IDC_COPIES, 40).Spin(IDC_SPIN);
    t.Row().Stretch().DefButton(IDOK, "OK", 80).Button(IDCANCEL, "Annuler", BS_PUSHBUTTON | WS_TABSTOP, 80);
}

void CTranslationValues::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Formula(pDX, IDC_END_X, m_EndX);
    DDX_Formula(pDX, IDC_END_Y, m_EndY);
    DDX_Formula(pDX, IDC_END_Z, m_EndZ);
    DDX_Formula(pDX, IDC_START_X, m_StartX);
    DDX_Formula(pDX, IDC_START_Y, m_StartY);
    DDX_Formula(pDX, IDC_START_Z, m_StartZ);
    DDX_Radio(pDX, IDC_POINT_POINT, m_Mode);
    DDX_Text(pDX, IDC_COPIES, m_Copies);
}

// ---- Rotation

CRotations::CRotations(CWnd* parent) : CTransformations(IDD, parent)
{
    ZeroAll({&m_Angle, &m_CX, &m_CY, &m_CZ, &m_AX, &m_AY, &m_AZ});
}

void CRotations::OnOK()
{
    if (!RefreshFields(*this))
        return;
    CVector axis(m_AX.GetValue(), m_AY.GetValue(), m_AZ.GetValue());
    // In 2D the axis is Z whatever the axis buttons say. The typed direction survives only in 3D
    // with the fourth button, m_Axis 3.
    if (m_Type == 0 || m_Axis == 2)
        axis = CVector(0, 0, 1);
    else if (m_Axis == 0)
        axis = CVector(1, 0, 0);
    else if (m_Axis == 1)
        axis = CVector(0, 1, 0);
    // Only a typed direction can be this short. The dialog stays open after the message.
    if (axis.Length() < kTol) {
        AfxMessageBox(Cp("Attention, Axe de rotation mal défini."), MB_OK | MB_ICONWARNING);
        return;
    }
    const double angle = m_Angle.GetValue();
    CMatrix44 r;
    r.SetIdentity();
    r.SetRotationAxis(axis.x, axis.y, axis.z, angle * M_PI / 180.0);
    // A centre height has no effect on a rotation about Z, so 2D takes 0 and ignores the field.
    const CVector c(m_CX.GetValue(), m_CY.GetValue(), m_Type == 0 ? 0.0 : m_CZ.GetValue());
    m_Step = About(c, r);
    // Only an angle near 0 counts as no change; 360 degrees is still accepted.
    EndDialog(m_Copies == 0 && std::fabs(angle) < kTol ? IDCANCEL : IDOK);
}

void CRotations::BuildTemplate(CDialogTemplate& t)
{
    t.Caption("Rotations").Font("MS Sans Serif", 8);
    t.Row().Static(0, "Angle de rotation", 90).Edit(IDC_ANGLE, 60);
    t.Row().Radio(IDC_2D, "2D", true).Radio(1448, "3D", false);
    t.Row().Static(0, "Point de centre", 90).Edit(IDC_CX, 50).Edit(IDC_CY, 50).Edit(IDC_CZ, 50);
    // The order X, Y, Z, ? gives m_Axis its values 0 to 3, which OnOK tests; moving a button
    // changes the axis chosen.
    t.Row().Radio(IDC_AXIS_X, "X", true).Radio(1450, "Y", false).Radio(1451, "Z", false).Radio(1452, "?", false);
    t.Row().Static(0, Cp("Direction de l'axe de rotation"), 90).Edit(IDC_AX, 50).Edit(IDC_AY, 50).Edit(IDC_AZ, 50);
    t.Row().Static(0, Cp("Nb Répétitions"), 90).Edit(IDC_COPIES, 40).Spin(1129);
    t.Row().Stretch().DefButton(IDOK, "OK", 80).Button(IDCANCEL, "Annuler", BS_PUSHBUTTON | WS_TABSTOP, 80);
}

void CRotations::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Formula(pDX, IDC_ANGLE, m_Angle);
    DDX_Formula(pDX, IDC_CX, m_CX);
    DDX_Formula(pDX, IDC_CY, m_CY);
    DDX_Radio(pDX, IDC_2D, m_Type);
    DDX_Radio(pDX, IDC_AXIS_X, m_Axis);
    DDX_Text(pDX, IDC_COPIES, m_Copies);
    DDX_Formula(pDX, IDC_AX, m_AX);
    DDX_Formula(pDX, IDC_AY, m_AY);
    DDX_Formula(pDX, IDC_AZ, m_AZ);
    DDX_Formula(pDX, IDC_CZ, m_CZ);
}

// ---- Scale

CScale::CScale(CWnd* parent) : CTransformations(IDD, parent)
{
    m_Factor.SetValue(2.0);
    ZeroAll({&m_CX, &m_CY, &m_CZ});
}

BOOL CScale::OnInitDialog()
{
    // Always opens in "transform" mode.
    m_Copies = 0;
    // The base call fills the controls from the members, so the mode is reset before it.
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_TOGGLE, "Transforme");
    return TRUE;
}

void CScale::OnOK()
{
    if (!RefreshFields(*this))
        return;
    // With a Z factor of 1, 2D scaling leaves heights as they are, and the centre's height is
    // dropped.
    if (m_Type == 0)
        m_CZ.SetValue(0.0);
    const double f = m_Factor.GetValue();
    CMatrix44 s;
    s.SetIdentity();
    s(0, 0) = f;
    s(1, 1) = f;
    s(2, 2) = m_Type == 0 ? 1.0 : f;
    m_Step = About(CVector(m_CX.GetValue(), m_CY.GetValue(), m_CZ.GetValue()), s);
    // A factor near 0 would collapse everything onto the centre, so it is refused even for copies.
    // A factor near 1 is refused only without copies, as it would change nothing.
    const bool none = std::fabs(f) < kTol || (m_Copies == 0 && std::fabs(f - 1) < kTol);
    EndDialog(none ? IDCANCEL : IDOK);
}

void CScale::BuildTemplate(CDialogTemplate& t)
{
    t.Caption("Echelle").Font("MS Sans Serif", 8);
    t.Row().Static(0, "Facteur d'echelle", 90).Edit(IDC_FACTOR, 60);
    t.Row().Radio(IDC_2D, "2D", true).Radio(1448, "3D", false);
    t.Row().Static(0, "Point d'origine", 90).Edit(IDC_CX, 50).Edit(IDC_CY, 50).Edit(IDC_CZ, 50);
    t.Row().Button(IDC_TOGGLE, "Transforme");
    t.Row().Stretch().DefButton(IDOK, "OK", 80).Button(IDCANCEL, "Annuler", BS_PUSHBUTTON | WS_TABSTOP, 80);
}

void CScale::DoDataExchange(CDataExchange* pDX)
{
    // The copy count is not exchanged here: only the toggle button changes it while the dialog is
    // open.
    CDialog::DoDataExchange(pDX);
    DDX_Radio(pDX, IDC_2D, m_Type);
    DDX_Formula(pDX, IDC_FACTOR, m_Factor);
    DDX_Formula(pDX, IDC_CX, m_CX);
    DDX_Formula(pDX, IDC_CY, m_CY);
    DDX_Formula(pDX, IDC_CZ, m_CZ);
}

void CScale::RegisterHandlers(CHandlerTable& table)
{
    CDialog::RegisterHandlers(table);
    table.OnCommand(IDC_TOGGLE, [this]() { OnToggleCopy(); });
}

// ---- Symmetry

CSymmetry::CSymmetry(CWnd* parent) : CTransformations(IDD, parent) { m_Offset.SetValue(0.0); }

BOOL CSymmetry::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The copy flag keeps its value from the last use; the button shows it.
    m_Copies = std::abs(m_Copies - 1);
    OnToggleCopy();
    return TRUE;
}

void CSymmetry::SetPickedPoints(const CVector& p1, const CVector& p2)
{
    if (m_hWnd)
        UpdateData(TRUE);
    m_LineStart = p1;
    m_LineEnd = p2;
    // The mirror plane is vertical, so two points that differ only in Z define no line. The value
    // -1 clears the radio buttons and makes OnOK cancel.
    if (std::hypot(p2.x - p1.x, p2.y - p1.y) < kTol)
        m_Choice = -1;
    if (m_hWnd)
        UpdateData(FALSE);
}

void CSymmetry::OnOK()
{
    if (!RefreshFields(*this))
        return;
    const double v = m_Offset.GetValue();
    // The third point lies 10 above the line, which makes the plane vertical. The offset serves
    // only the X and Y choices: with X and an offset of 5, the point (3, 2) goes to (3, 8). A
    // picked line ignores it.
    switch (m_Choice) {
    case 0: m_Step.SetMirror(m_LineStart, m_LineEnd, m_LineStart + CVector(0, 0, 10)); break;
    case 1: m_Step.SetMirror(CVector(0, v, 0), CVector(100, v, 0), CVector(100, v, 10)); break;
    case 2: m_Step.SetMirror(CVector(v, 0, 0), CVector(v, 100, 0), CVector(v, 100, 10)); break;
    default: EndDialog(IDCANCEL); return;
    }
    EndDialog(IDOK);
}

void CSymmetry::BuildTemplate(CDialogTemplate& t)
{
    t.Caption("Symmetries").Font("MS Sans Serif", 8);
    t.Row().Radio(IDC_LINE, "Ligne", true).Radio(IDC_X, "X", false).Radio(IDC_Y, "Y", false);
    t.Row().Static(0, Cp("Décalage"), 60).Edit(IDC_OFFSET, 60);
    t.Row().Button(IDC_TOGGLE, "Transforme");
    t.Row().Stretch().DefButton(IDOK, "OK", 80).Button(IDCANCEL, "Annuler", BS_PUSHBUTTON | WS_TABSTOP, 80);
}

void CSymmetry::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Formula(pDX, IDC_OFFSET, m_Offset);
    DDX_Radio(pDX, IDC_LINE, m_Choice);
}

void CSymmetry::RegisterHandlers(CHandlerTable& table)
{
    CDialog::RegisterHandlers(table);
    table.OnCommand(IDC_TOGGLE, [this]() { OnToggleCopy(); });
}

// ---- Pattern

CPattern::CPattern(CWnd* parent) : CTransformations(IDD, parent)
{
    ZeroAll({&m_X1, &m_Y1, &m_X2, &m_Y2});
    // Both counts are totals that include the original, unlike the copy count of the other
    // dialogs, so 1 by 1 means no repetition.
    m_Copies = 1;
    m_Rows = 1;
}

void CPattern::OnOK()
{
    if (!RefreshFields(*this))
        return;
    m_Step = Translation(m_X1.GetValue(), m_Y1.GetValue(), 0);
    m_RowStep = Translation(m_X2.GetValue(), m_Y2.GetValue(), 0);
    // One direction may stay at zero; only when both are zero is there no step.
    const bool noStep = std::hypot(m_X1.GetValue(), m_Y1.GetValue()) < kTol &&
                        std::hypot(m_X2.GetValue(), m_Y2.GetValue()) < kTol;
    // Totals of 4 and 1 are accepted, while 1 and 1 cancel.
    const bool noCount = m_Copies < 2 && m_Rows < 2;
    EndDialog(noStep || noCount ? IDCANCEL : IDOK);
}

void CPattern::BuildTemplate(CDialogTemplate& t)
{
    t.Caption(Cp("Répétitions")).Font("MS Sans Serif", 8);
    t.Row().Static(0, Cp("Déplacement 1ère Direction"), 110).Edit(IDC_X1, 50).Edit(IDC_Y1, 50);
    t.Row().Static(0, "Nbre Total", 110).Edit(IDC_TOTAL1, 40).Spin(1392);
    t.Row().Static(0, Cp("Déplacement 2ème Direction"), 110).Edit(IDC_X2, 50).Edit(IDC_Y2, 50);
    t.Row().Static(0, "Nbre Total", 110).Edit(IDC_TOTAL2, 40).Spin(1133);
    t.Row().Stretch().DefButton(IDOK, "OK", 80).Button(IDCANCEL, "Annuler", BS_PUSHBUTTON | WS_TABSTOP, 80);
}

void CPattern::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Formula(pDX, IDC_X2, m_X2);
    DDX_Formula(pDX, IDC_X1, m_X1);
    DDX_Formula(pDX, IDC_Y1, m_Y1);
    DDX_Formula(pDX, IDC_Y2, m_Y2);
    DDX_Text(pDX, IDC_TOTAL1, m_Copies);
    DDX_Text(pDX, IDC_TOTAL2, m_Rows);
}

// ---- Copy or move to a work plane

CMoveRef::CMoveRef(CWnd* parent) : CTransformations(IDD, parent) {}

BOOL CMoveRef::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_ORIGIN))) {
        combo->ResetContent();
        for (const CString& n : m_Names)
            combo->AddString(n);
        m_Selected = 0;
        // The first name that begins with the remembered one is selected. An empty remembered name
        // is skipped because it would match every entry, leaving index 0.
        for (size_t i = 0; i < m_Names.size(); ++i)
            if (!m_OriginName.IsEmpty() && m_Names[i].Left(m_OriginName.GetLength()) == m_OriginName) {
                m_Selected = static_cast<int>(i);
                break;
            }
        // Combo indexes are used as indexes into m_Names, so the combo must stay unsorted.
        combo->SetCurSel(m_Names.empty() ? -1 : m_Selected);
    }
    // The copy flag flips at every opening.
    OnToggleCopy();
    return TRUE;
}

void CMoveRef::SelectFrameOf(const CString& name)
{
    // Needs the whole name, unlike the prefix match at opening, and the last of several equal
    // names wins. With no match the selection is kept.
    for (size_t i = 0; i < m_Names.size(); ++i)
        if (m_Names[i] == name)
            m_Selected = static_cast<int>(i);
    if (m_hWnd)
        if (auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_ORIGIN)))
            combo->SetCurSel(m_Selected);
}

void CMoveRef::OnOK()
{
    if (m_hWnd) {
        // The result can be ignored because this dialog's DoDataExchange has no fields of its own;
        // the combo is read by hand.
        UpdateData(TRUE);
        if (auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_ORIGIN)))
            m_Selected = combo->GetCurSel();
    }
    m_Step.SetIdentity();
    m_RowStep.SetIdentity();
    // With nothing selected, GetCurSel gives -1 and the previous name is kept. The name stored
    // here also preselects the entry when this object is opened again.
    if (m_Selected >= 0 && m_Selected < static_cast<int>(m_Names.size()))
        m_OriginName = m_Names[static_cast<size_t>(m_Selected)];
    EndDialog(IDOK);
}

void CMoveRef::BuildTemplate(CDialogTemplate& t)
{
    t.Caption(Cp("Déplacer/Copier vers une origine")).Font("MS Sans Serif", 8);
    t.Row().Static(0, "Origine destination", 90).Combo(IDC_ORIGIN, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 120);
    t.Row().Button(IDC_TOGGLE, "Copie ou Transforme");
    t.Row().Stretch().DefButton(IDOK, "OK", 80).Button(IDCANCEL, "Annuler", BS_PUSHBUTTON | WS_TABSTOP, 80);
}

void CMoveRef::DoDataExchange(CDataExchange* pDX) { CDialog::DoDataExchange(pDX); }

void CMoveRef::RegisterHandlers(CHandlerTable& table)
{
    CDialog::RegisterHandlers(table);
    // The handler holds a bare this, so the table must not be used after the dialog is destroyed.
    table.OnCommand(IDC_TOGGLE, [this]() { OnToggleCopy(); });
}
