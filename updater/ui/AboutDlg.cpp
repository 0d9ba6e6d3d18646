/*
 * Builds the fixed version dialog and the menu entry that leads to it. ShowAboutMenu makes a
 * short-lived popup, fills it through AppendAboutEntry, which gets its bitmaps from
 * SetAboutEntryBitmaps, and runs the dialog modally when the entry comes back as the choice. The
 * dialog keeps no state of its own.
 */
#include "updater/ui/AboutDlg.h"

#include "ui/GdiObjects.h"
#include "ui/Menu.h"
#include "ui/Resources.h"
#include "updater/ui/ModeSilent.h"
#include "updater/ui/UiTexts.h"

CAboutDlg::CAboutDlg(CWnd* parent) : CDialog(IDD, parent) {}

void CAboutDlg::BuildTemplate(CDialogTemplate& t)
{
    // Shown as it is: no text of the language replaces these.
    t.Caption("-").Font("Microsoft Sans Serif", 8).Style(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME);
    t.UnitSize(166, 86).PlacedByCode();
    t.Place(CDlgItem{"STATIC", IDC_VERSION, "Updater version: 1.0", WS_CHILD | WS_VISIBLE | SS_LEFT}, RECT{9, 27, 123, 36});
    t.Place(CDlgItem{"BUTTON", IDC_OK, "OK", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP}, RECT{59, 55, 109, 69});
}

void CAboutDlg::RegisterHandlers(CHandlerTable& table)
{
    CDialog::RegisterHandlers(table);
    table.OnCommand(IDC_OK, [this] { EndDialog(IDOK); });
}

void SetAboutEntryBitmaps(CMenu& menu, UINT command)
{
    RegisterSilentModeResources();
    CBitmap unchecked, checked;
    LoadBitmapResource(CAboutDlg::IDB_ABOUT_ENTRY, unchecked);
    LoadBitmapResource(CAboutDlg::IDB_ABOUT_ENTRY_CHECKED, checked);
    menu.SetMenuItemBitmaps(command, MF_BYCOMMAND, &unchecked, &checked);
}

void AppendAboutEntry(CMenu& menu)
{
    menu.AppendMenu(MF_STRING, CAboutDlg::ID_ABOUT_ENTRY, ToWin(UiString(IDS_ABOUT_TITLE) + u"..."));
    SetAboutEntryBitmaps(menu, CAboutDlg::ID_ABOUT_ENTRY);
}

bool ShowAboutMenu(CWnd* owner, LPARAM screenPoint)
{
    if (!owner || !owner->m_hWnd)
        return false;
    // The halves are widened as signed shorts, because a screen left of or above the main one has
    // negative coordinates: 0xFFF6 becomes -10, not 65526.
    CPoint at(static_cast<short>(LOWORD(screenPoint)), static_cast<short>(HIWORD(screenPoint)));
    if (screenPoint == static_cast<LPARAM>(-1)) {
        CRect r;
        owner->GetWindowRect(&r);
        at = r.TopLeft();
    }
    CMenu menu;
    menu.CreatePopupMenu();
    AppendAboutEntry(menu);
    const UINT chosen =
        static_cast<UINT>(menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, at.x, at.y, owner));
    // The low four bits are ignored, as for system commands, so 16 to 31 all count as the entry; a
    // menu closed without a choice returns 0 and leaves here.
    if ((chosen & 0xFFF0u) != CAboutDlg::ID_ABOUT_ENTRY)
        return false;
    CAboutDlg dlg(owner);
    dlg.DoModal();
    return true;
}
