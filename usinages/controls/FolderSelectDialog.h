// The folder chooser: the file-open dialog showing folders only, titled "Selectionner un
// dossier". The chosen path is validated as the dialog's "Selectionner" button does: a
// file, an invalid name or a missing folder that is not created brings the choice back.
#pragma once

#include "ui/CommonDialogs.h"

class CFolderSelectDialog : public CFileDialog
{
public:
    CFolderSelectDialog(LPCTSTR initialFolder = nullptr, LPCTSTR filter = nullptr, CWnd* parent = nullptr);

    // IDOK with the folder in GetSelectedFolder, IDCANCEL when the user cancels.
    INT_PTR DoModal() override;
    // The chosen folder, ending with a separator (empty when the path given was empty).
    CString GetSelectedFolder() const { return m_strFolder; }

    // The check of a typed path: true when the dialog may end with it. Shows the Part's
    // messages (and asks before creating a missing folder).
    static bool ValidateFolder(const CString& path);

private:
    CString m_strFolder;
};
