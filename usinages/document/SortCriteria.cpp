#include "document/SortCriteria.h"

#include "ui/Controls.h"

namespace {

CString Cp(const char* utf8) { return CString(Utf8ToCp1252(utf8).c_str()); }

const char* const kCriterionNames[5] = {"Posages", "Types d'outils", "Diametres d'outils", "Formes", "Type d'usinages"};

}  // namespace

const UINT CSortCriteria::kCriterionIds[5] = {IDC_CRITERION1, IDC_CRITERION2, IDC_CRITERION3, IDC_CRITERION4, IDC_CRITERION5};
const UINT CSortCriteria::kDirectionIds[5] = {IDC_DIRECTION1, IDC_DIRECTION2, IDC_DIRECTION3, IDC_DIRECTION4, IDC_DIRECTION5};

CSortCriteria::CSortCriteria(CWnd* parent) : CDialog(IDD, parent), m_Criteria{0, 0, 0, 0, 0}, m_Directions{0, 0, 0, 0, 0}
{
    m_Criteria[0] = SORT_ORIGINS;
}

void CSortCriteria::BuildTemplate(CDialogTemplate& t)
{
    t.Caption(Cp("Critères de tri")).Font("MS Sans Serif", 8).MinSize(330, 0);
    for (int i = 0; i < 5; ++i)
        t.Row()
            .Static(IDC_STATIC, i == 0 ? "Trier par" : "Puis par", 60)
            .Combo(kCriterionIds[i], CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 140)
            .Combo(kDirectionIds[i], CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 100);
    t.Row().Stretch().DefButton(IDOK, "OK", 80).Button(IDCANCEL, "Annuler", BS_PUSHBUTTON | WS_TABSTOP, 80);
}

BOOL CSortCriteria::OnInitDialog()
{
    CDialog::OnInitDialog();
    for (int i = 0; i < 5; ++i) {
        auto* criterion = static_cast<CComboBox*>(GetDlgItem(kCriterionIds[i]));
        auto* direction = static_cast<CComboBox*>(GetDlgItem(kDirectionIds[i]));
        if (!criterion || !direction)
            continue;
        if (i > 0)
            criterion->AddString("Aucun");
        for (const char* name : kCriterionNames)
            criterion->AddString(Cp(name));
        direction->AddString("Croissant");
        direction->AddString("Decroissant");
        criterion->SetCurSel(i == 0 ? m_Criteria[0] - 1 : m_Criteria[i]);
        direction->SetCurSel(m_Directions[i]);
    }
    ApplyEnabling();
    return TRUE;
}

void CSortCriteria::ApplyEnabling()
{
    for (int i = 1; i < 5; ++i) {
        auto* criterion = static_cast<CComboBox*>(GetDlgItem(kCriterionIds[i]));
        if (CWnd* direction = GetDlgItem(kDirectionIds[i]))
            direction->EnableWindow(criterion && criterion->GetCurSel() != SORT_NONE);
    }
    if (CWnd* first = GetDlgItem(IDC_DIRECTION1))
        first->EnableWindow(TRUE);
}

void CSortCriteria::OnOK()
{
    for (int i = 0; i < 5; ++i) {
        auto* criterion = static_cast<CComboBox*>(GetDlgItem(kCriterionIds[i]));
        auto* direction = static_cast<CComboBox*>(GetDlgItem(kDirectionIds[i]));
        if (criterion)
            m_Criteria[i] = criterion->GetCurSel() + (i == 0 ? 1 : 0);
        if (direction)
            m_Directions[i] = direction->GetCurSel();
    }
    CDialog::OnOK();
}

void CSortCriteria::RegisterHandlers(CHandlerTable& table)
{
    CDialog::RegisterHandlers(table);
    for (UINT id : kCriterionIds)
        table.OnControl(CBN_SELCHANGE, id, [this]() { ApplyEnabling(); });
}

CSortCriteria& SortCriteria()
{
    static CSortCriteria sort;
    return sort;
}
