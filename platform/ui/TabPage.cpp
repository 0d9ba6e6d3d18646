#include "ui/TabPage.h"

CTabPageSSL::CTabPageSSL() = default;

CTabPageSSL::CTabPageSSL(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {}

BOOL CTabPageSSL::Create(UINT templateId, CWnd* parent)
{
    if (m_hWnd)
        return FALSE;
    if (templateId)
        m_nIDTemplate = templateId;
    if (parent)
        m_pParentWnd = parent;
    if (!m_pParentWnd || !CreateDialogWindow(m_pParentWnd, false, true))
        return FALSE;
    const HWND h = m_hWnd;
    SendMessage(WM_INITDIALOG, 0, 0);
    return IsWindow(h);
}

BOOL CTabPageSSL::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && GetKeyState(VK_CONTROL) >= 0) {
        // The hosting dialog's OK command; the key goes on.
        CWnd* host = GetTopLevelParent();
        if (!host || host == this)
            host = GetOwner();
        if (host)
            host->PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    }
    if (!m_hWnd)
        return FALSE;
    if (toolTip.m_hWnd)
        toolTip.RelayEvent(msg);
    return CDialog::PreTranslateMessage(msg);
}

void CTabPageSSL::RegisterHandlers(CHandlerTable& t)
{
    CDialog::RegisterHandlers(t);
    // The page's dialog manager takes Enter and Escape: they reach the page's own OnOK and
    // OnCancel (empty unless the page has its own) and go no further up to the hosting dialog.
    t.OnMessage(WM_KEYDOWN, [this](WPARAM w, LPARAM) {
        if (w == VK_RETURN || w == VK_ESCAPE) {
            SendMessage(WM_COMMAND, MAKEWPARAM(w == VK_RETURN ? IDOK : IDCANCEL, BN_CLICKED), 0);
            return LRESULT(0);
        }
        return Default();
    });
}
