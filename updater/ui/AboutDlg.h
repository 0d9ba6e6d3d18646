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
    // The entry's bitmaps (unchecked, checked).
    enum : UINT { IDB_ABOUT_ENTRY = 141, IDB_ABOUT_ENTRY_CHECKED = 142 };

    explicit CAboutDlg(CWnd* parent = nullptr);
    void BuildTemplate(CDialogTemplate& t) override;

protected:
    void RegisterHandlers(CHandlerTable& table) override;
};

class CMenu;
// The About entry's check-mark bitmaps, 141 unchecked and 142 checked, given to the menu's
// entry of that command (the menu keeps copies).
void SetAboutEntryBitmaps(CMenu& menu, UINT command);
// Appends the window menu's About entry: "About Updater..." (command 16) with its bitmaps.
void AppendAboutEntry(CMenu& menu);

// The window menu of a dialog whose system menu carries the About entry: "About Updater..."
// at the screen point (lParam of WM_CONTEXTMENU; -1 for the window's top left); the about
// dialog when it is chosen. True when it was chosen.
bool ShowAboutMenu(CWnd* owner, LPARAM screenPoint);
