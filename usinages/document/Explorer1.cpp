#include "document/Explorer1.h"

BOOL CExplorer1::CreateInPlaceOf(CWnd* dialog, UINT id)
{
    CWnd* placeholder = dialog ? dialog->GetDlgItem(static_cast<int>(id)) : nullptr;
    if (!placeholder)
        return FALSE;
    CRect r;
    placeholder->GetWindowRect(&r);
    dialog->ScreenToClient(&r);
    placeholder->DestroyWindow();
    return Create(WS_CHILD | WS_VISIBLE | WS_BORDER, r, dialog, id);
}

void CExplorer1::ExecWB(int command, int)
{
    if (command == OLECMDID_PRINTPREVIEW)
        PrintPreview();
    else if (command == OLECMDID_PAGESETUP)
        PageSetup();
}
