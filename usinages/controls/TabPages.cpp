/*
 * Keeps three lists parallel to the tabs (pages, page ids and remembered focus windows) and swaps
 * the visible page as the selection changes. A user's click arrives as TCN_SELCHANGING, where the
 * old page is hidden, then TCN_SELCHANGE, where the new one is placed and shown. SetActivePage
 * does the same work itself, because selecting a tab by message sends neither notification.
 * Commands and notifications that reach the control are sent on to its parent.
 */
#include "controls/TabPages.h"

IMPLEMENT_DYNAMIC(CTabCtrlPages, CTabCtrl)

// ---- CTabCtrlPages

int CTabCtrlPages::AddPage(LPCTSTR title, int image, CWnd* page, int pageId)
{
    TCITEM item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<LPTSTR>(title ? title : "");
    if (image != -1) {
        item.mask |= TCIF_IMAGE;
        item.iImage = image;
    }
    const int n = GetItemCount();
    if (InsertItem(n, &item) < 0)
        return -1;
    // The tab already exists here, so it is removed again; otherwise the tabs would outnumber the
    // list entries and later indexes would point at the wrong page.
    if (!page) {
        DeleteItem(n);
        return -1;
    }
    // The lists must hold the page before PlacePage, which looks it up by index. During
    // OnPageAdded the focus entry does not exist yet.
    pages.push_back(page);
    pageIds.push_back(pageId);
    page->SetParent(this);
    CRect client;
    GetClientRect(&client);
    // A control without area would give negative page sizes (0 - 8); such a page is placed when
    // the control is sized or the tab is selected.
    if (client.Width() > 0 && client.Height() > 0)
        PlacePage(n, client.Width(), client.Height());
    if (OnPageAdded(n, pageId)) {
        CWnd* first = page->GetTopWindow();
        focusWindows.push_back(first ? first->m_hWnd : nullptr);
    } else {
        focusWindows.push_back(::GetFocus());
    }
    if (n == 0)
        page->ShowWindow(SW_SHOW);
    return n;
}

BOOL CTabCtrlPages::SetActivePage(int index)
{
    if (index < 0 || index >= GetItemCount())
        return FALSE;
    const int selected = GetCurSel();
    if (index == selected)
        return TRUE;
    if (HasPage(selected)) {
        // Read the focus before hiding the page, since hiding can move it elsewhere.
        focusWindows[static_cast<size_t>(selected)] = ::GetFocus();
        pages[static_cast<size_t>(selected)]->ShowWindow(SW_HIDE);
    }
    SetCurSel(index);
    if (HasPage(index)) {
        ::SetFocus(focusWindows[static_cast<size_t>(index)]);
        PlacePage(index);
        pages[static_cast<size_t>(index)]->ShowWindow(SW_SHOW);
    }
    return TRUE;
}

BOOL CTabCtrlPages::OnPageAdded(int, int) { return TRUE; }

CTabPageSSL* CTabCtrlPages::Page(int index) const
{
    // A page that is a plain CWnd gives null here, so it is shown and hidden but gets no enter or
    // leave call.
    return HasPage(index) ? dynamic_cast<CTabPageSSL*>(pages[static_cast<size_t>(index)]) : nullptr;
}

void CTabCtrlPages::OnPageSelected(int index, int)
{
    if (CTabPageSSL* p = Page(index))
        p->OnEnterPage();
}

void CTabCtrlPages::OnPageUnselected(int index, int)
{
    if (CTabPageSSL* p = Page(index))
        p->OnLeavePage();
}

void CTabCtrlPages::PlacePage(int index)
{
    CRect client;
    GetClientRect(&client);
    PlacePage(index, client.Width(), client.Height());
}

// Margins of 4 pixels; the tab rows counted as r times the page's own tab item.
void CTabCtrlPages::PlacePage(int index, int cx, int cy)
{
    if (!HasPage(index))
        return;
    CRect item;
    if (!GetItemRect(index, &item))
        return;
    // Example with one row of tabs 20 high on top and a 300 x 200 control: the page gets y = 24,
    // width 292 and height 172, ending at 196. TCS_BOTTOM and TCS_RIGHT are the same bit, so
    // TCS_VERTICAL must be tested first.
    const int rows = GetRowCount();
    const DWORD style = GetStyle();
    int x = 0, y = 0, w = 0, h = 0;
    if (!(style & TCS_VERTICAL)) {
        const int ih = item.Height();
        x = 4;
        y = (style & TCS_BOTTOM) ? 4 : rows * ih + 4;
        w = cx - 8;
        h = cy - rows * ih - 8;
    } else {
        const int iw = item.Width();
        x = (style & TCS_RIGHT) ? 4 : rows * iw + 4;
        y = 4;
        w = cx - rows * iw - 8;
        h = cy - 8;
    }
    pages[static_cast<size_t>(index)]->SetWindowPos(nullptr, x, y, w, h, SWP_NOZORDER);
}

BOOL CTabCtrlPages::OnCommand(WPARAM wParam, LPARAM lParam)
{
    CWnd* parent = GetParent();
    return parent ? static_cast<BOOL>(parent->SendMessage(WM_COMMAND, wParam, lParam)) : FALSE;
}

BOOL CTabCtrlPages::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    CWnd* parent = GetParent();
    const LRESULT r = parent ? parent->SendMessage(WM_NOTIFY, wParam, lParam) : 0;
    if (result)
        *result = r;
    return TRUE;
}

void CTabCtrlPages::RegisterHandlers(CHandlerTable& t)
{
    CTabCtrl::RegisterHandlers(t);
    // The selection is still the old tab here, and result 0 allows the change. The hook runs
    // before the focus is stored, so a focus it moves is what gets remembered.
    t.OnNotifyReflect(TCN_SELCHANGING, [this](NMHDR*, LRESULT* result) {
        *result = 0;
        const int i = GetCurSel();
        if (i < 0 || i >= static_cast<int>(pageIds.size()))
            return;
        OnPageUnselected(i, pageIds[static_cast<size_t>(i)]);
        focusWindows[static_cast<size_t>(i)] = ::GetFocus();
        if (HasPage(i))
            pages[static_cast<size_t>(i)]->ShowWindow(SW_HIDE);
    });
    t.OnNotifyReflect(TCN_SELCHANGE, [this](NMHDR*, LRESULT* result) {
        *result = 0;
        const int i = GetCurSel();
        if (i < 0 || i >= static_cast<int>(pageIds.size()))
            return;
        if (HasPage(i)) {
            ::SetFocus(focusWindows[static_cast<size_t>(i)]);
            PlacePage(i);
            pages[static_cast<size_t>(i)]->ShowWindow(SW_SHOW);
        }
        OnPageSelected(i, pageIds[static_cast<size_t>(i)]);
    });
    t.OnSize([this](UINT, int cx, int cy) {
        SetRedraw(FALSE);
        // The control lays out its tabs first, because PlacePage reads the row count and tab size
        // that follow from the new width.
        Default();
        PlacePage(GetCurSel(), cx, cy);
        SetRedraw(TRUE);
        UpdateWindow();
    });
    t.OnSetFocus([this](CWnd*) {
        Default();
        const int i = GetCurSel();
        if (HasPage(i) && focusWindows[static_cast<size_t>(i)])
            ::SetFocus(focusWindows[static_cast<size_t>(i)]);
    });
    t.OnKillFocus([this](CWnd*) {
        Default();
        const int i = GetCurSel();
        if (HasPage(i))
            focusWindows[static_cast<size_t>(i)] = ::GetFocus();
    });
}
