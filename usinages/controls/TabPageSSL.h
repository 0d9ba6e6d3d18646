// Dialog pages hosted in a tab control, one per tab. A page is a child dialog made from its
// template; Enter pressed without Ctrl posts OK to the page's top-level window and then goes
// to the page as a dialog's Enter does; Ctrl+Enter in a multi-line edit types a line break.
// The page objects outlive their windows: destroying the tab control's window destroys the
// pages' windows and empties its lists, while the objects stay.
#pragma once

#include "ui/Dialog.h"
#include "ui/TabCtrl.h"
#include "ui/ToolTip.h"

#include <vector>

class CTabPageSSL : public CDialog
{
public:
    CTabPageSSL();
    explicit CTabPageSSL(UINT templateId, CWnd* parent = nullptr);
    ~CTabPageSSL() override;

    // The page's window as a child of 'parent' (a tab control's display area).
    BOOL Create(UINT templateId, CWnd* parent = nullptr) override;

    // Forwarding of the page's commands, notifications and command messages to the parent.
    void SetRouteCommand(BOOL route) { m_bRouteCommand = route; }
    void SetRouteNotify(BOOL route) { m_bRouteNotify = route; }
    void SetRouteCmdMsg(BOOL route) { m_bRouteCmdMsg = route; }

    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    // Inside a page, OK and Cancel never end it: OK stores the controls.
    void OnOK() override;
    void OnCancel() override;
    // Called each time the tab control shows the page.
    virtual void OnActivate() {}

    CToolTipCtrl m_ToolTip;

protected:
    BOOL m_bRouteCommand = FALSE;
    BOOL m_bRouteNotify = FALSE;
    BOOL m_bRouteCmdMsg = FALSE;
};

class CTabCtrlPages : public CTabCtrl
{
public:
    CTabCtrlPages();
    ~CTabCtrlPages() override;

    // Appends a tab for a page whose window exists (or is made here from pageId); the page
    // becomes a child of the control, sized to the display area. The first page is shown.
    // Answers the tab's index, -1 on failure.
    int AddPage(LPCTSTR title, int image, UINT pageId, CTabPageSSL* page);
    // Hides the current page (remembering its focus) and shows the page of the tab.
    BOOL SetActivePage(int tab);
    int GetActivePage() const { return m_nActive; }
    CTabPageSSL* GetPage(int tab) const;
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    // Sizes the current page to the display area.
    void ResizePage();

    BOOL DestroyWindow() override;
    void RegisterHandlers(CHandlerTable& table) override;

private:
    void OnDestroyPages();

    std::vector<CTabPageSSL*> m_pages;
    std::vector<UINT> m_ids;
    std::vector<HWND> m_focus;   // the control that had the focus in each page
    int m_nActive = -1;
};
