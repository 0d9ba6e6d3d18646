#include "document/Explorer1.h"

BOOL CExplorer1::CreateInPlaceOf(CWnd* dialog, UINT id)
{
    CWnd* placeholder = dialog ? dialog->GetDlgItem(static_cast<int>(id)) : nullptr;
    if (!placeholder)
        return FALSE;
    // Inside the placeholder, which keeps its place in the dialog's layout.
    CRect r;
    placeholder->GetClientRect(&r);
    return Create(WS_CHILD | WS_VISIBLE | WS_BORDER, r, placeholder, id);
}

void CExplorer1::ExecWB(int command, int)
{
    if (command == OLECMDID_PRINTPREVIEW)
        PrintPreview();
    else if (command == OLECMDID_PAGESETUP)
        PageSetup();
}
