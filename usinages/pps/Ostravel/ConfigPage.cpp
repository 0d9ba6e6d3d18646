/*
 * Moves settings between a page's members and its controls, and does nothing while the page has no
 * window. Showing runs the data exchange first and the enabling rules after it, and a counter
 * blocks storing meanwhile.
 */
#include "ConfigPage.h"

#include "ui/Controls.h"

CConfigPage::CConfigPage(UINT templateId, CPpConfigDlg* config) : CTabPageSSL(templateId), m_pConfig(config) {}

void CConfigPage::ShowSettings()
{
    if (!HasWindow())
        return;
    ShowControls();
    ApplyRules();
}

void CConfigPage::ShowControls()
{
    if (!HasWindow())
        return;
    // A counter rather than a flag, so that nested calls keep the guard up until the outermost one
    // ends.
    ++m_nShowing;
    UpdateData(FALSE);
    --m_nShowing;
}

BOOL CConfigPage::StoreControls()
{
    // Reports success when there is nothing to store, so a page never opened keeps its members.
    if (!HasWindow() || m_nShowing > 0)
        return TRUE;
    return UpdateData(TRUE);
}

BOOL CConfigPage::OnInitDialog()
{
    ShowSettings();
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

void CConfigPage::FillCombo(int id, std::initializer_list<const char*> items)
{
    auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(id));
    if (!combo)
        return;
    combo->ResetContent();
    for (const char* item : items)
        combo->AddString(item);
}

void CConfigPage::OnOK()
{
    StoreControls();
}

BOOL CConfigPage::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
        if (GetKeyState(VK_CONTROL) < 0) {
            CWnd* focus = CWnd::GetFocus();
            auto* edit = dynamic_cast<CEdit*>(focus);
            if (edit && IsChild(edit) && (edit->GetStyle() & ES_MULTILINE) && !(edit->GetStyle() & ES_READONLY))
                edit->ReplaceSel("\r\n", TRUE);
            return TRUE;
        }
        // The base posts OK to the dialog; the page's own OK comes first.
        SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        CTabPageSSL::PreTranslateMessage(msg);
        return TRUE;
    }
    return CTabPageSSL::PreTranslateMessage(msg);
}
