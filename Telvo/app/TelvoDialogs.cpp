#include "TelvoDialogs.h"

#include "TelvoSearch.h"

#include "base/CString.h"

namespace {
// Texts of this source are UTF-8; the windows take Windows-1252.
CString U(const char* utf8) { return CString(Utf8ToCp1252(utf8).c_str()); }
} // namespace

void CValueDlg::BuildTemplate(CDialogTemplate& t)
{
    t.Row().Static(IDC_LABEL, m_strLabel, 200);
    t.Row().Edit(IDC_VALUE, 200);
    t.Row().Stretch().DefButton(IDOK, "OK").Button(IDCANCEL, "Annuler");
}

void CValueDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_LABEL, m_strLabel);
    DDX_Text(pDX, IDC_VALUE, m_strValue);
}

void CValueDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    m_strValue = Telvo_FilterValue(m_strValue, m_nMode);
    UpdateData(FALSE);
    EndDialog(IDOK);
}

void CSetTabStops::BuildTemplate(CDialogTemplate& t)
{
    t.Caption("Set Tab Stops");
    t.Row().Static(0xFFFF, "&Tab Stops:", 80).Edit(IDC_TABSTOPS, 60);
    t.Row().Stretch().DefButton(IDOK, "OK").Button(IDCANCEL, "Annuler");
}

void CSetTabStops::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_TABSTOPS, m_nTabStops);
    DDV_MinMaxInt(pDX, m_nTabStops, 1, 16);
}

void CLineEndsDlg::BuildTemplate(CDialogTemplate& t)
{
    t.Caption("Edition des fins de lignes");
    t.Row().Static(0xFFFF, U("Caractères à enlever"), 140).Edit(IDC_REMOVE, 120);
    t.Row().Static(0xFFFF, U("Caractères à ajouter"), 140).Edit(IDC_ADD, 120);
    t.Row().Stretch().DefButton(IDOK, "OK").Button(IDCANCEL, "Annuler");
}

void CLineEndsDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_REMOVE, m_strRemove);
    DDX_Text(pDX, IDC_ADD, m_strAdd);
}
