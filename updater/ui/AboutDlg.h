// The about dialog: the updater's version, closed with OK. Opened from the About entry of the
// wizard's and the proxy dialog's window menu, and by the controller on WM_UPDATER_ABOUT.
#pragma once

#include "ui/Dialog.h"

class CAboutDlg : public CDialog
{
public:
    enum { IDD = 138 };
    enum : UINT { IDC_VERSION = 1018, IDC_OK = 1020 };
    // The window menu's entry that opens it (the system menu's About command).
    enum : UINT { ID_ABOUT_ENTRY = 16 };

    explicit CAboutDlg(CWnd* parent = nullptr);
    void BuildTemplate(CDialogTemplate& t) override;

protected:
    void RegisterHandlers(CHandlerTable& table) override;
};

// The window menu of a dialog whose system menu carries the About entry: "About Updater..."
// at the screen point (lParam of WM_CONTEXTMENU; -1 for the window's top left); the about
// dialog when it is chosen. True when it was chosen.
bool ShowAboutMenu(CWnd* owner, LPARAM screenPoint);
