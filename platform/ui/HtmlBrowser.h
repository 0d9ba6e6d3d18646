// A window that shows a local HTML page (the toolkit's text browser), with its print preview
// and page setup.
#pragma once

#include <vector>

#include "base/CString.h"
#include "ui/Wnd.h"

class CHtmlBrowser : public CWnd {
public:
    CHtmlBrowser();
    ~CHtmlBrowser() override;

    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    using CWnd::Create;

    // Shows the page at the path (a local file; "file://" is taken off). FALSE when there is no
    // window or the file cannot be read.
    BOOL Navigate(const CString& path);
    // The page shown, empty before the first one.
    CString GetLocation() const { return m_Location; }
    // The page's text as the browser shows it (Windows-1252).
    CString GetText() const;
    // The print preview of the page and the page setup; TRUE when the user confirmed.
    BOOL PrintPreview();
    BOOL PageSetup();

private:
    CString m_Location;
    struct Impl;
    Impl* m_Impl = nullptr;
};

// Under tests: the print previews (7) and page setups (8) asked of the browsers, which then
// open nothing.
const std::vector<int>& UiTestBrowserCommands();
