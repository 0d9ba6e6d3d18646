// The windows of the pages "Dossier" (template 1505), "Modulation des Avances" (1506) and
// "Axes Supplémentaires" (1507).
#include "fleetbank/MachinePages.h"

#include <cmath>
#include <utility>

#include "controls/FolderPicker.h"
#include "expressions/FormulaDDX.h"
#include "ui/Controls.h"

namespace {

// The variables of the feed factor, left out when it is checked.
const char* const kFactorVariables[4] = {"$RC", "$RT", "$RB", ""};

void Enable(CWnd* page, int id, bool on)
{
    if (CWnd* w = page->GetDlgItem(id))
        w->EnableWindow(on ? TRUE : FALSE);
}

// The feed factor checked with its variables left out, in either case; true when it
// evaluates (else the error is shown at the field).
bool CheckFactor(CWnd* page, int id, const CString& text)
{
    CString probe = text;
    probe.MakeUpper();
    ReplaceFormulaNames(probe, kFactorVariables, nullptr);
    CFormulaValue checked;
    checked.text = probe;
    WORD position = 0;
    Evaluate_Formula(checked, &position, nullptr, page, id);
    return position == 0;
}

// The factor's exchange: kept as typed once it checks.
void DDX_Factor(CDataExchange* pDX, int id, CFormulaValue& value)
{
    if (!pDX->m_bSaveAndValidate) {
        pDX->m_pDlgWnd->SetDlgItemText(id, value.text);
        return;
    }
    if (pDX->m_bFailed)
        return;
    CString text;
    pDX->m_pDlgWnd->GetDlgItemText(id, text);
    if (!CheckFactor(pDX->m_pDlgWnd, id, text)) {
        pDX->Fail();
        return;
    }
    value.text = text;
}

// Stops at the first field that does not evaluate, with the error shown there.
bool EvaluateInOrder(CWnd* page, std::initializer_list<std::pair<int, CFormulaValue*>> fields)
{
    for (const auto& f : fields) {
        CString text;
        page->GetDlgItemText(f.first, text);
        if (text != f.second->text)
            *f.second = text.GetString();
        WORD position = 0;
        Evaluate_Formula(*f.second, &position, nullptr, page, f.first);
        if (position != 0)
            return false;
    }
    return true;
}

} // namespace

// ---- files page

void CFilesPage::BuildTemplate(CDialogTemplate& t)
{
    t.Font("MS Sans Serif", 8);
    t.Row().Static(0xFFFF, "Repertoire par defaut", 150).Edit(IDC_DEFAULT_DIR).Grow()
        .Button(IDC_BROWSE, "...", BS_PUSHBUTTON | WS_TABSTOP, 28);
    t.Row().Static(0xFFFF, "Extension par defaut", 150).Edit(IDC_EXTENSION, 70).Stretch();
}

void CFilesPage::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_DEFAULT_DIR, m_strDefaultDir);
    DDX_Text(pDX, IDC_EXTENSION, m_strExtension);
}

void CFilesPage::OnBrowse()
{
    UpdateData(TRUE);
    CFolderPickerDialog dlg(m_strDefaultDir, nullptr, this);
    if (dlg.DoModal() != IDOK)
        return;
    m_strDefaultDir = dlg.folder;
    UpdateData(FALSE);
}

void CFilesPage::RegisterHandlers(CHandlerTable& table)
{
    CTabPageSSL::RegisterHandlers(table);
    table.OnCommand(IDC_BROWSE, [this]() { OnBrowse(); });
}

// ---- feed modulation page

void CFeedPage::BuildTemplate(CDialogTemplate& t)
{
    t.Font("MS Sans Serif", 8);
    t.BeginGroup(0xFFFF, "Valeurs limites (plafonnement en de\xE7\xE0 des limites machines)");
    t.Row().Static(0xFFFF, "Avance Mini", 100).Edit(IDC_FEED_MIN, 80).Static(0xFFFF, "Avance Maxi", 100)
        .Edit(IDC_FEED_MAX, 80).Stretch();
    t.EndGroup();
    t.BeginGroup(0xFFFF, "Fourchette d'application");
    t.Row().Static(0xFFFF, "Rayon Mini", 100).Edit(IDC_RADIUS_MIN, 80).Static(0xFFFF, "Rayon Maxi", 100)
        .Edit(IDC_RADIUS_MAX, 80).Stretch();
    t.EndGroup();
    t.Row().Static(0xFFFF, "Facteur de variation", 100).Edit(IDC_FACTOR, 160)
        .Static(IDC_VARIABLES, "Variables: \n$RC: Rayon \xE0 parcourir (centre outil),\n $RT: Valeur du rayon d'outil\n"
                               "$RB:Rayon \xE0 contourner", 230)
        .Stretch();
}

void CFeedPage::DoDataExchange(CDataExchange* pDX)
{
    DDX_Formula(pDX, IDC_FEED_MIN, m_FeedMin);
    DDX_Formula(pDX, IDC_FEED_MAX, m_FeedMax);
    DDX_Formula(pDX, IDC_RADIUS_MIN, m_RadiusMin);
    DDX_Formula(pDX, IDC_RADIUS_MAX, m_RadiusMax);
    DDX_Factor(pDX, IDC_FACTOR, m_Factor);
}

bool CFeedPage::Check()
{
    if (!m_hWnd)
        return true;
    if (!EvaluateInOrder(this, {{IDC_FEED_MIN, &m_FeedMin}, {IDC_FEED_MAX, &m_FeedMax}, {IDC_RADIUS_MIN, &m_RadiusMin},
                                {IDC_RADIUS_MAX, &m_RadiusMax}}))
        return false;
    // The factor names the radii: checked with its variables left out.
    CString factor;
    GetDlgItemText(IDC_FACTOR, factor);
    if (!CheckFactor(this, IDC_FACTOR, factor))
        return false;
    m_Factor.text = factor;
    UpdateData(FALSE);
    return true;
}

void CFeedPage::OnOK()
{
    Check();
}

void CFeedPage::RegisterHandlers(CHandlerTable& table)
{
    CTabPageSSL::RegisterHandlers(table);
}

// ---- extra axes page

namespace {

using Axis = CExtraAxis;
struct AxisField {
    int id;
    CFormulaValue Axis::*field;
};
// The eleven formula fields of an axis, in the exchange's order.
const AxisField kAxisFields[] = {
    {CAxisPage::IDC_DIR_X, &Axis::m_DirX},         {CAxisPage::IDC_DIR_Y, &Axis::m_DirY},
    {CAxisPage::IDC_DIR_Z, &Axis::m_DirZ},         {CAxisPage::IDC_ORG_X, &Axis::m_OrgX},
    {CAxisPage::IDC_ORG_Y, &Axis::m_OrgY},         {CAxisPage::IDC_ORG_Z, &Axis::m_OrgZ},
    {CAxisPage::IDC_FREQ_MIN, &Axis::m_FreqMin},   {CAxisPage::IDC_FREQ_MAX, &Axis::m_FreqMax},
    {CAxisPage::IDC_FREQ_RAPID, &Axis::m_FreqRapid}, {CAxisPage::IDC_LIMIT_MINUS, &Axis::m_LimitMinus},
    {CAxisPage::IDC_LIMIT_PLUS, &Axis::m_LimitPlus},
};

// The controls the active rule enables.
const int kAxisControls[] = {
    CAxisPage::IDC_SPINDLE_AXIS, CAxisPage::IDC_DIR_X, CAxisPage::IDC_DIR_Y, CAxisPage::IDC_DIR_Z,
    CAxisPage::IDC_ORG_X, CAxisPage::IDC_ORG_Y, CAxisPage::IDC_ORG_Z, CAxisPage::IDC_NAME,
    CAxisPage::IDC_ROTATION_SENSE, CAxisPage::IDC_DIR_CHOICE_X, CAxisPage::IDC_DIR_CHOICE_Y,
    CAxisPage::IDC_DIR_CHOICE_Z, CAxisPage::IDC_DIR_CHOICE_FREE, CAxisPage::IDC_FREQ_MIN, CAxisPage::IDC_FREQ_MAX,
    CAxisPage::IDC_FREQ_RAPID, CAxisPage::IDC_LIMIT_MINUS, CAxisPage::IDC_LIMIT_PLUS,
};

bool Near(const CFormulaValue& f, double v) { return std::fabs(f.GetValue() - v) <= 1e-6; }

} // namespace

void CAxisPage::BuildTemplate(CDialogTemplate& t)
{
    t.Font("MS Sans Serif", 8);
    const int number = 70;
    t.Row().List(IDC_AXES, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 110, 40)
        .Check(IDC_ACTIVE, "Actif").Static(0xFFFF, "Nom (ABC...)", 80).Edit(IDC_NAME, 40)
        .Check(IDC_SPINDLE_AXIS, "Axe Broche").Stretch();
    t.Row().Static(0xFFFF, "Direction", 110)
        .Button(IDC_DIR_CHOICE_X, "X", BS_AUTORADIOBUTTON | BS_PUSHLIKE | WS_GROUP | WS_TABSTOP, 28)
        .Button(IDC_DIR_CHOICE_Y, "Y", BS_AUTORADIOBUTTON | BS_PUSHLIKE, 28)
        .Button(IDC_DIR_CHOICE_Z, "Z", BS_AUTORADIOBUTTON | BS_PUSHLIKE, 28)
        .Button(IDC_DIR_CHOICE_FREE, "?", BS_AUTORADIOBUTTON | BS_PUSHLIKE, 28)
        .Edit(IDC_DIR_X, number).Edit(IDC_DIR_Y, number).Edit(IDC_DIR_Z, number).Stretch();
    t.Row().Static(0xFFFF, "Origine", 110).Static(0xFFFF, "X", 12).Edit(IDC_ORG_X, number).Static(0xFFFF, "Y", 12)
        .Edit(IDC_ORG_Y, number).Static(0xFFFF, "Z", 12).Edit(IDC_ORG_Z, number).Stretch();
    t.Row().Static(0xFFFF, "Freq Rotation", 110).Static(0xFFFF, "Mini", 30).Edit(IDC_FREQ_MIN, number)
        .Static(0xFFFF, "Maxi", 30).Edit(IDC_FREQ_MAX, number).Static(0xFFFF, "Rapide", 40)
        .Edit(IDC_FREQ_RAPID, number).Stretch();
    t.Row().Static(0xFFFF, "Limites Angulaires", 110).Edit(IDC_LIMIT_MINUS, number).Edit(IDC_LIMIT_PLUS, number)
        .Stretch();
    t.Row().Static(0xFFFF, "Sens de Rotation", 110)
        .Combo(IDC_ROTATION_SENSE, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 130).Stretch();
}

void CAxisPage::DoDataExchange(CDataExchange* pDX)
{
    if (m_nCurrentAxis < 0 || m_nCurrentAxis > 1)
        m_nCurrentAxis = 0;
    CExtraAxis& a = m_Axis[m_nCurrentAxis];
    DDX_Check(pDX, IDC_ACTIVE, a.m_bActive);
    DDX_Text(pDX, IDC_NAME, a.m_strName);
    DDX_Check(pDX, IDC_SPINDLE_AXIS, a.m_bSpindleAxis);
    DDX_Radio(pDX, IDC_DIR_CHOICE_X, a.m_nDirectionChoice);
    DDX_CBIndex(pDX, IDC_ROTATION_SENSE, a.m_nRotationSense);
    for (const AxisField& f : kAxisFields)
        DDX_Formula(pDX, f.id, a.*f.field);
}

BOOL CAxisPage::OnInitDialog()
{
    if (auto* sense = static_cast<CComboBox*>(GetDlgItem(IDC_ROTATION_SENSE))) {
        sense->ResetContent();
        for (const char* s : {"Quelconque", "Horaire", "Anti-Horaire"})
            sense->AddString(s);
    }
    CTabPageSSL::OnInitDialog();
    m_nCurrentAxis = 0;
    if (auto* axes = static_cast<CListBox*>(GetDlgItem(IDC_AXES))) {
        axes->ResetContent();
        axes->AddString("4\xE8me Axe");
        axes->AddString("5\xE8me Axe");
        axes->SetCurSel(0);
    }
    DeriveDirectionChoices();
    return TRUE;
}

void CAxisPage::DeriveDirectionChoices()
{
    for (CExtraAxis& a : m_Axis) {
        if (Near(a.m_DirX, 1) && Near(a.m_DirY, 0) && Near(a.m_DirZ, 0))
            a.m_nDirectionChoice = 0;
        else if (Near(a.m_DirX, 0) && Near(a.m_DirY, 1) && Near(a.m_DirZ, 0))
            a.m_nDirectionChoice = 1;
        else if (Near(a.m_DirX, 0) && Near(a.m_DirY, 0) && Near(a.m_DirZ, 1))
            a.m_nDirectionChoice = 2;
        else
            a.m_nDirectionChoice = 3;
    }
    if (!m_hWnd)
        return;
    UpdateData(FALSE);
    ApplyActiveRule();
}

void CAxisPage::ApplyActiveRule()
{
    if (!m_hWnd)
        return;
    const bool active = m_Axis[m_nCurrentAxis].m_bActive != 0;
    for (int id : kAxisControls)
        Enable(this, id, active);
    UpdateData(FALSE);
    ApplyDirectionRule();
}

void CAxisPage::ApplyDirectionRule()
{
    if (!m_hWnd)
        return;
    UpdateData(TRUE);
    CExtraAxis& a = m_Axis[m_nCurrentAxis];
    const bool free = a.m_nDirectionChoice == 3;
    for (int id : {IDC_DIR_X, IDC_DIR_Y, IDC_DIR_Z})
        Enable(this, id, free && a.m_bActive);
    const double dirs[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    if (a.m_nDirectionChoice >= 0 && a.m_nDirectionChoice <= 2) {
        const double* d = dirs[a.m_nDirectionChoice];
        a.m_DirX.SetValue(d[0]);
        a.m_DirY.SetValue(d[1]);
        a.m_DirZ.SetValue(d[2]);
    }
    UpdateData(FALSE);
}

void CAxisPage::OnOK()
{
    UpdateData(TRUE);
    for (CExtraAxis& a : m_Axis)
        if (a.m_bActive && a.m_LimitMinus.GetValue() > a.m_LimitPlus.GetValue())
            std::swap(a.m_LimitMinus, a.m_LimitPlus);
    UpdateData(FALSE);
}

void CAxisPage::RegisterHandlers(CHandlerTable& table)
{
    CTabPageSSL::RegisterHandlers(table);
    table.OnControl(LBN_SELCHANGE, IDC_AXES, [this]() {
        auto* axes = static_cast<CListBox*>(GetDlgItem(IDC_AXES));
        const int chosen = axes ? axes->GetCurSel() : -1;
        if (chosen < 0 || chosen > 1)
            return;
        UpdateData(TRUE);
        m_nCurrentAxis = chosen;
        UpdateData(FALSE);
        ApplyActiveRule();
    });
    table.OnCommand(IDC_ACTIVE, [this]() {
        UpdateData(TRUE);
        ApplyActiveRule();
    });
    for (int id : {IDC_DIR_CHOICE_X, IDC_DIR_CHOICE_Y, IDC_DIR_CHOICE_Z, IDC_DIR_CHOICE_FREE})
        table.OnCommand(static_cast<UINT>(id), [this]() { ApplyDirectionRule(); });
    for (const AxisField& f : kAxisFields)
        table.OnControl(EN_KILLFOCUS, f.id, [this]() { UpdateData(TRUE); });
}
