/*
 * Two dialogs that grow a box by typed allowances; each keeps the box corners and allowances as
 * public members which a caller sets before the dialog runs and reads through GetBox afterwards.
 * BuildTemplate lays out the controls, and DoDataExchange moves the formula texts and check marks
 * between these controls and the members. GetBox works from the members alone, so it gives the
 * last exchanged values. The circular dialog also writes an enlarged radius to the circle it was
 * handed when OK is accepted.
 */
#include "shapes/BrutDialogs.h"

#include "base/strtable.h"
#include "expressions/FormulaDDX.h"
#include "geometry/Arc_type.h"

namespace {

// The literals are UTF-8, and a caption with an accent has to reach the control as code page 1252.
CString Cp(const char* utf8) { return CString(Utf8ToCp1252(utf8).c_str()); }

void AllowanceRow(CDialogTemplate& t, const char* label, UINT edit, UINT spin)
{
    t.Row().Static(0, label, 50).Edit(edit, 70).Spin(spin);
}

}  // namespace

CBrutRectangulaire::CBrutRectangulaire(CWnd* parent) : CDialog(IDD, parent)
{
    for (CFormulaValue* v : {&m_XPlus, &m_XMinus, &m_YPlus, &m_YMinus, &m_ZPlus, &m_ZMinus})
        v->SetValue(0.0);
}

void CBrutRectangulaire::GetBox(CVector* min, CVector* max)
{
    // The copies run as a chain, X+ to Y+ to Y- to X-, so their order matters. The Z allowances
    // stay free. With X+ = 5, a box from 0 to 100 in X becomes -5 to 105. The members themselves
    // are overwritten, so the former Y and X- entries are gone after the call.
    if (m_Lock) {
        m_YPlus = m_XPlus;
        m_YMinus = m_YPlus;
        m_XMinus = m_YMinus;
    }
    if (min)
        *min = CVector(m_BoxMin.x - m_XMinus.GetValue(), m_BoxMin.y - m_YMinus.GetValue(), m_BoxMin.z - m_ZMinus.GetValue());
    if (max)
        *max = CVector(m_BoxMax.x + m_XPlus.GetValue(), m_BoxMax.y + m_YPlus.GetValue(), m_BoxMax.z + m_ZPlus.GetValue());
}

void CBrutRectangulaire::BuildTemplate(CDialogTemplate& t)
{
    t.Caption("Definition Brut Rectangulaire").Font("MS Sans Serif", 8);
    t.Row().Static(0, "Sur-Epaisseurs").Stretch().Check(IDC_LOCK, "", BS_AUTOCHECKBOX | BS_PUSHLIKE | WS_TABSTOP);
    AllowanceRow(t, "X +", IDC_XPLUS, IDC_SPIN_XPLUS);
    AllowanceRow(t, "X -", IDC_XMINUS, IDC_SPIN_XMINUS);
    AllowanceRow(t, "Y +", IDC_YPLUS, IDC_SPIN_YPLUS);
    AllowanceRow(t, "Y -", IDC_YMINUS, IDC_SPIN_YMINUS);
    AllowanceRow(t, "Z +", IDC_ZPLUS, IDC_SPIN_ZPLUS);
    AllowanceRow(t, "Z -", IDC_ZMINUS, IDC_SPIN_ZMINUS);
    t.Row().Check(IDC_PROFILE, "Creer profil");
    t.Row().Stretch().DefButton(IDOK, "OK", 80).Button(IDCANCEL, "Annuler", BS_PUSHBUTTON | WS_TABSTOP, 80);
}

void CBrutRectangulaire::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Formula(pDX, IDC_XPLUS, m_XPlus);
    DDX_Formula(pDX, IDC_XMINUS, m_XMinus);
    DDX_Formula(pDX, IDC_YPLUS, m_YPlus);
    DDX_Formula(pDX, IDC_YMINUS, m_YMinus);
    DDX_Formula(pDX, IDC_ZPLUS, m_ZPlus);
    DDX_Formula(pDX, IDC_ZMINUS, m_ZMinus);
    DDX_Check(pDX, IDC_LOCK, m_Lock);
    DDX_Check(pDX, IDC_PROFILE, m_CreateProfile);
}

CBrutCirculaire::CBrutCirculaire(CWnd* parent) : CDialog(IDD, parent)
{
    for (CFormulaValue* v : {&m_Increment, &m_ZPlus, &m_ZMinus})
        v->SetValue(0.0);
}

void CBrutCirculaire::GetBox(CVector* min, CVector* max)
{
    const double inc = m_Increment.GetValue();
    if (min)
        *min = CVector(m_BoxMin.x - inc, m_BoxMin.y - inc, m_BoxMin.z - m_ZMinus.GetValue());
    if (max)
        *max = CVector(m_BoxMax.x + inc, m_BoxMax.y + inc, m_BoxMax.z + m_ZPlus.GetValue());
}

void CBrutCirculaire::OnOK()
{
    // A failed exchange returns early, leaving the dialog open and the circle untouched. Without a
    // window the members are used as they stand.
    if (m_hWnd && !UpdateData(TRUE))
        return;
    // The sum starts from m_Radius, not from the circle's present radius, so accepting twice does
    // not add the increment twice.
    if (m_Circle)
        m_Circle->SetRadius(m_Radius + m_Increment.GetValue());
    CDialog::OnOK();
}

void CBrutCirculaire::BuildTemplate(CDialogTemplate& t)
{
    t.Caption(Cp("Définition Brut Circulaire")).Font("MS Sans Serif", 8);
    t.Row().Static(0, "Inc Diam", 50).Edit(IDC_INCREMENT, 70).Spin(1392);
    t.Row().Static(0, "Z +", 50).Edit(IDC_ZPLUS, 70).Spin(1396);
    t.Row().Static(0, "Z -", 50).Edit(IDC_ZMINUS, 70).Spin(1397);
    t.Row().Static(0, "Diametre", 50).Static(IDC_DIAMETER, "", 70);
    t.Row().Check(IDC_PROFILE, "Creer profil");
    t.Row().Stretch().DefButton(IDOK, "OK", 80).Button(IDCANCEL, "Annuler", BS_PUSHBUTTON | WS_TABSTOP, 80);
}

void CBrutCirculaire::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Formula(pDX, IDC_INCREMENT, m_Increment);
    DDX_Formula(pDX, IDC_ZPLUS, m_ZPlus);
    DDX_Formula(pDX, IDC_ZMINUS, m_ZMinus);
    DDX_Check(pDX, IDC_PROFILE, m_CreateProfile);
}
