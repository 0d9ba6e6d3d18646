#include "PpsConfigDialog.h"

#include "ui/CommonDialogs.h"
#include "ui/Dialog.h"

namespace {

const char kDppFilter[] = "Fichiers Dpp (*.DPP)|*.dpp|Tous les fichiers (*.*)|*.*||";

} // namespace

CString Pps_ChooseConfigFile(CWnd* owner, bool open)
{
    CFileDialog dlg(open ? TRUE : FALSE, "dpp", "My_machine_def",
                    OFN_HIDEREADONLY | (open ? OFN_FILEMUSTEXIST : OFN_OVERWRITEPROMPT), kDppFilter, owner);
    if (dlg.DoModal() != IDOK)
        return CString();
    return dlg.GetPathName();
}

CString Pps_ChooseEditor(CWnd* owner, unsigned long flags)
{
    CFileDialog dlg(TRUE, nullptr, "*.exe", flags, "Fichiers executable (*.EXE)|*.exe||", owner);
    if (dlg.DoModal() != IDOK)
        return CString();
    return dlg.GetPathName();
}

void Pps_RunSubDialog(CWnd& owner, CDialog& dialog)
{
    if (!owner.UpdateData(TRUE))
        return;
    dialog.m_pParentWnd = &owner;
    dialog.DoModal();
}
