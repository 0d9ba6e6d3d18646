#include "tools/pages/ToolUsiCondCoupeDlg.h"

#include "expressions/FormulaDDX.h"
#include "ui/Controls.h"

CToolUsiCondCoupeDlg::CToolUsiCondCoupeDlg(CWnd* parent) : CTabPageSSL(IDD, parent), m_pRecord(&m_defaultRecord) {}

CToolUsiCondCoupeDlg::~CToolUsiCondCoupeDlg() = default;

void CToolUsiCondCoupeDlg::SetRecord(CCutConditions* record) { m_pRecord = record ? record : &m_defaultRecord; }

void CToolUsiCondCoupeDlg::SetTool(CTool* tool)
{
    m_pTool = tool;
    if (m_hWnd)
        ShowToolControls();
}

void CToolUsiCondCoupeDlg::BuildTemplate(CDialogTemplate& t)
{
    t.Caption("Cond.Coupe").Font("MS Sans Serif", 8).KeepHiddenPlaces();
    t.Row().Check(IDC_USE_TOOL, "Utilise les conditions de coupe de l'outil").Grow()
        .Button(IDC_COPY, "Copier les conditions de coupe de l'outil", BS_PUSHBUTTON | WS_TABSTOP, 220);
    t.Row().Radio(IDC_BY_SPINDLE, "Vitesse Rotation", true).Edit(IDC_SPINDLE, 70);
    t.Row().Radio(IDC_BY_CUT_SPEED, "Vitesse de Coupe", false).Edit(IDC_CUT_SPEED, 70);
    t.Row().Radio(IDC_ANTICLOCKWISE, "Sens Anti-Horaire", true).Radio(IDC_CLOCKWISE, "Sens Horaire", false);
    t.Row().Static(0xFFFF, "Avance /Dent", 130, SS_LEFT | WS_GROUP).Edit(IDC_TOOTH_FEED, 60);
    t.Row().Static(0xFFFF, "Avance Calcul\xE9" "e mm/mn", 130).Static(IDC_FEED_CALC, "", 80, SS_LEFT | SS_SUNKEN);
    t.Row().Static(0xFFFF, "Vitesses d'avances", 130);
    t.Row().List(IDC_FEEDS, LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP, 240, 130)
        .Static(IDC_FEED_PICTURE, "", 160, SS_LEFT | SS_SUNKEN);
    t.Row().Static(0xFFFF, "Unit\xE9s des avances", 130).Combo(IDC_UNITS, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 90);
    t.Row().Static(0xFFFF, "Type d'arosage", 130).Combo(IDC_COOLANT_PLAIN, CBS_DROPDOWNLIST | WS_TABSTOP, 120)
        .Combo(IDC_COOLANT, CBS_DROPDOWNLIST | WS_TABSTOP, 120);
    t.Row().Static(IDC_LBL_DSD, "Prof passe standard", 130).Edit(IDC_DSD, 70);
    t.Row().Static(IDC_LBL_DLD, "Larg passe standard", 130).Edit(IDC_DLD, 70);
    t.Row().Static(IDC_LBL_Z_ANGLE, "Angle de Penetration", 130).Edit(IDC_Z_ANGLE, 70);
}

void CToolUsiCondCoupeDlg::DoDataExchange(CDataExchange* pDX)
{
    CCutConditions& c = *m_pRecord;
    DDX_Check(pDX, IDC_USE_TOOL, useToolConditions);
    DDX_Radio(pDX, IDC_BY_SPINDLE, c.speed_calc);
    DDX_Formula(pDX, IDC_SPINDLE, c.spindle);
    DDX_Formula(pDX, IDC_CUT_SPEED, c.cut_speed);
    DDX_Radio(pDX, IDC_ANTICLOCKWISE, c.sens);
    DDX_Formula(pDX, IDC_TOOTH_FEED, c.toothfeed);
    DDX_CBIndex(pDX, IDC_UNITS, c.units);
    DDX_FormulaVars(pDX, IDC_DSD, c.DSD, FormulaVars_Units);
    DDX_FormulaVars(pDX, IDC_DLD, c.DLD, FormulaVars_Units);
    DDX_Formula(pDX, IDC_Z_ANGLE, c.z_angle);
    if (!pDX->m_bSaveAndValidate)
        SetDlgItemText(IDC_FEED_CALC, c.feed_calc.GetText());
}

BOOL CToolUsiCondCoupeDlg::OnInitDialog()
{
    CTabPageSSL::OnInitDialog();
    if (mode == 2)
        if (CWnd* w = GetDlgItem(IDC_USE_TOOL))
            w->EnableWindow(FALSE);
    if (CWnd* w = GetDlgItem(IDC_COOLANT_PLAIN))
        w->ShowWindow(SW_HIDE);
    if (auto* units = static_cast<CComboBox*>(GetDlgItem(IDC_UNITS))) {
        const bool inch = Tool_GetToolUnits() != 0;
        units->AddString(inch ? "inch/mn" : "mm/mn");
        units->AddString(inch ? "inch/tr" : "mm/tr");
    }
    UpdateData(FALSE);
    ShowToolControls();
    return TRUE;
}

void CToolUsiCondCoupeDlg::ShowToolControls()
{
    const bool mill = m_pTool && m_pTool->Family == TOOL_FAMILY_MILL;
    for (int id : {IDC_LBL_DLD, IDC_DLD, IDC_LBL_Z_ANGLE, IDC_Z_ANGLE})
        if (CWnd* w = GetDlgItem(id))
            w->ShowWindow(mill ? SW_SHOW : SW_HIDE);
}
