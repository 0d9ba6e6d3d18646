// Tabbed dialogs without a property sheet: one tab control of the hosting dialog and one
// modeless child dialog (a page, ui/TabPage.h) per tab.
#pragma once

#include "ui/TabCtrl.h"
#include "ui/TabPage.h"

#include <vector>

class CTabCtrlPages : public CTabCtrl
{
    DECLARE_DYNAMIC(CTabCtrlPages)
public:
    // In step with the tabs; the pages belong to the hosting dialog.
    std::vector<CWnd*> pages;
    std::vector<HWND> focusWindows;
    std::vector<int> pageIds;

    // The new tab's index, -1 when the tab cannot be inserted or the page is null.
    int AddPage(LPCTSTR title, int image, CWnd* page, int pageId);
    // Selects a tab and shows its page without calling the page hooks.
    BOOL SetActivePage(int index);
    int GetPageCount() const { return GetItemCount(); }

    // TRUE: the page's first child takes the focus when the page is first shown.
    virtual BOOL OnPageAdded(int index, int pageId);
    virtual void OnPageSelected(int index, int pageId);
    virtual void OnPageUnselected(int index, int pageId);

    // What reaches the control goes on, unchanged, to the hosting dialog.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void RegisterHandlers(CHandlerTable& table) override;

private:
    void PlacePage(int index, int cx, int cy);
    void PlacePage(int index);
    CTabPageSSL* Page(int index) const;
    bool HasPage(int index) const { return index >= 0 && index < static_cast<int>(pages.size()) && pages[static_cast<size_t>(index)]; }
};
