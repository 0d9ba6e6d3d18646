#include "ConfigPage.h"

CConfigPage::CConfigPage(UINT templateId, CPpConfigDlg* config) : CTabPageSSL(templateId), m_pConfig(config) {}

void CConfigPage::ShowSettings()
{
    if (!HasWindow())
        return;
    UpdateData(FALSE);
    ApplyRules();
}

BOOL CConfigPage::StoreControls()
{
    return HasWindow() ? UpdateData(TRUE) : TRUE;
}

BOOL CConfigPage::OnInitDialog()
{
    CTabPageSSL::OnInitDialog();
    ApplyRules();
    return TRUE;
}

void CConfigPage::EnableControl(int id, BOOL enable)
{
    if (CWnd* c = GetDlgItem(id))
        c->EnableWindow(enable);
}

void CConfigPage::ShowControl(int id, BOOL show)
{
    if (CWnd* c = GetDlgItem(id))
        c->ShowWindow(show ? SW_SHOW : SW_HIDE);
}
