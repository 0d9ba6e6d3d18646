// The page view of the report and tips dialogs: a local HTML page, its print preview and its
// page setup (the web browser's commands 7 and 8).
#pragma once

#include "ui/HtmlBrowser.h"

class CExplorer1 : public CHtmlBrowser {
public:
    enum { OLECMDID_PRINTPREVIEW = 7, OLECMDID_PAGESETUP = 8 };
    enum { OLECMDEXECOPT_DODEFAULT = 0, OLECMDEXECOPT_PROMPTUSER = 1 };

    // Fills the dialog's control (a placeholder that keeps its place in the layout), with its id.
    BOOL CreateInPlaceOf(CWnd* dialog, UINT id);
    // Navigate (104).
    void Navigate(LPCTSTR url) { CHtmlBrowser::Navigate(CString(url)); }
    // ExecWB (502): the print preview (7) or the page setup (8).
    void ExecWB(int command, int option);
};
