#include "TabPageSSL.h"

#include "ui/Controls.h"

CTabPageSSL::CTabPageSSL() = default;

CTabPageSSL::CTabPageSSL(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {}

CTabPageSSL::~CTabPageSSL() = default;

BOOL CTabPageSSL::Create(UINT templateId, CWnd* parent)
{
    if (m_hWnd)
        return FALSE;
    if (templateId)
        m_nIDTemplate = templateId;
    if (parent)
        m_pParentWnd = parent;
    if (!CreateDialogWindow(m_pParentWnd, false, true))
        return FALSE;
    const HWND h = m_hWnd;
    m_ToolTip.Create(this);
    SendMessage(WM_INITDIALOG, 0, 0);
    return IsWindow(h);
}

BOOL CTabPageSSL::PreTranslateMessage(MSG* msg)
{
    if (m_ToolTip.m_hWnd && msg->message >= WM_MOUSEMOVE && msg->message <= WM_MBUTTONDBLCLK)
        m_ToolTip.RelayEvent(msg);
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
        CWnd* focus = CWnd::GetFocus();
        const bool ctrl = GetKeyState(VK_CONTROL) < 0;
        const bool multiLine = focus && IsChild(focus) && (focus->GetStyle() & ES_MULTILINE) &&
                               dynamic_cast<CEdit*>(focus) != nullptr;
        if (ctrl) {
            // A line break in a multi-line edit; elsewhere Ctrl+Enter does nothing.
            if (multiLine && !(focus->GetStyle() & ES_READONLY))
                static_cast<CEdit*>(focus)->ReplaceSel("\r\n", TRUE);
            return TRUE;
        }
        if (CWnd* top = GetTopLevelParent(); top && top != this)
            top->PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        // The page's own handling of Enter: its OK command.
        SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        return TRUE;
    }
    return CDialog::PreTranslateMessage(msg);
}

BOOL CTabPageSSL::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (CDialog::OnCommand(wParam, lParam))
        return TRUE;
    if (m_bRouteCommand || m_bRouteCmdMsg)
        if (CWnd* parent = GetParent())
            return parent->OnCommand(wParam, lParam);
    return FALSE;
}

BOOL CTabPageSSL::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (CDialog::OnNotify(wParam, lParam, result))
        return TRUE;
    if (m_bRouteNotify)
        if (CWnd* parent = GetParent())
            return parent->OnNotify(wParam, lParam, result);
    return FALSE;
}

void CTabPageSSL::OnOK() { UpdateData(TRUE); }

void CTabPageSSL::OnCancel() {}

// ---- CTabCtrlPages

CTabCtrlPages::CTabCtrlPages() = default;

CTabCtrlPages::~CTabCtrlPages() = default;

int CTabCtrlPages::AddPage(LPCTSTR title, int image, UINT pageId, CTabPageSSL* page)
{
    if (!m_hWnd || !page)
        return -1;
    if (!page->m_hWnd && !page->Create(pageId, this))
        return -1;
    const int tab = GetItemCount();
    if (InsertItem(tab, title, image) < 0)
        return -1;
    m_pages.push_back(page);
    m_ids.push_back(pageId);
    m_focus.push_back(nullptr);
    page->ShowWindow(SW_HIDE);
    if (m_nActive < 0)
        SetActivePage(0);
    return tab;
}

CTabPageSSL* CTabCtrlPages::GetPage(int tab) const
{
    return tab >= 0 && tab < GetPageCount() ? m_pages[static_cast<size_t>(tab)] : nullptr;
}

void CTabCtrlPages::ResizePage()
{
    CTabPageSSL* page = GetPage(m_nActive);
    if (!page || !page->m_hWnd)
        return;
    CRect r;
    GetClientRect(&r);
    AdjustRect(FALSE, &r);
    page->MoveWindow(r.left, r.top, r.Width(), r.Height());
}

BOOL CTabCtrlPages::SetActivePage(int tab)
{
    CTabPageSSL* page = GetPage(tab);
    if (!page || !page->m_hWnd)
        return FALSE;
    if (CTabPageSSL* old = GetPage(m_nActive); old && old != page && old->m_hWnd) {
        CWnd* focus = CWnd::GetFocus();
        m_focus[static_cast<size_t>(m_nActive)] = (focus && old->IsChild(focus)) ? focus->m_hWnd : nullptr;
        old->ShowWindow(SW_HIDE);
    }
    m_nActive = tab;
    if (GetCurSel() != tab)
        SetCurSel(tab);
    ResizePage();
    page->ShowWindow(SW_SHOW);
    page->OnActivate();
    const HWND f = m_focus[static_cast<size_t>(tab)];
    if (f && IsWindow(f))
        CWnd::FromHandle(f)->SetFocus();
    return TRUE;
}

void CTabCtrlPages::OnDestroyPages()
{
    for (CTabPageSSL* p : m_pages)
        if (p && p->m_hWnd)
            p->DestroyWindow();
    m_pages.clear();
    m_ids.clear();
    m_focus.clear();
    m_nActive = -1;
}

BOOL CTabCtrlPages::DestroyWindow()
{
    OnDestroyPages();
    return CTabCtrl::DestroyWindow();
}

void CTabCtrlPages::RegisterHandlers(CHandlerTable& table)
{
    CTabCtrl::RegisterHandlers(table);
    table.OnNotifyReflect(TCN_SELCHANGE, [this](NMHDR*, LRESULT* result) {
        SetActivePage(GetCurSel());
        if (result)
            *result = 0;
    });
    table.OnSize([this](UINT, int, int) { ResizePage(); });
    table.OnMessage(WM_DESTROY, [this](WPARAM, LPARAM) {
        OnDestroyPages();
        return Default();
    });
    // The pages' commands and notifications go on to the control's parent.
    table.OnMessage(WM_COMMAND, [this](WPARAM w, LPARAM l) {
        if (CWnd* parent = GetParent())
            return parent->SendMessage(WM_COMMAND, w, l);
        return LRESULT(0);
    });
    table.OnMessage(WM_NOTIFY, [this](WPARAM w, LPARAM l) {
        if (CWnd* parent = GetParent())
            return parent->SendMessage(WM_NOTIFY, w, l);
        return LRESULT(0);
    });
}
