/*
 * Runs the file-open dialog repeatedly until the user cancels or accepts a path that passes the
 * check, then keeps that path with a trailing separator. DoModal hands each accepted path to
 * ValidateFolder, which shows its own message on a refusal, so the loop only has to open the
 * dialog again. A missing folder passes once the user agrees to its creation and the creation
 * succeeds.
 */
#include "FolderSelectDialog.h"

#include "base/filesys.h"
#include "base/msgbox.h"

namespace {

CString FolderFilter(LPCTSTR filter)
{
    CString f = "Affiche Seulement les Dossiers|.|";
    f += (filter && *filter) ? filter : "All Files (*.*)|*.*||";
    return f;
}

// "C:" with a drive letter this system has not: the drive of a Windows path.
bool InvalidDrive(const CString& path)
{
    // A path without a colon in second place, such as a network or relative one, is not judged
    // here.
    if (path.GetLength() < 2 || path[1] != ':')
        return false;
    const char c = path[0];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
        return true;
    // The back-slash matters: "D:" alone means the current directory of that drive, while "D:\"
    // names its root.
    const CString root = path.Left(2) + "\\";
    return GetFileAttributes(root) == INVALID_FILE_ATTRIBUTES;
}

} // namespace

CFolderSelectDialog::CFolderSelectDialog(LPCTSTR initialFolder, LPCTSTR filter, CWnd* parent)
    : CFileDialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_NOCHANGEDIR, FolderFilter(filter), parent)
{
    m_ofn.strTitle = "Selectionner un dossier";
    if (initialFolder)
        m_ofn.strInitialDir = initialFolder;
}

bool CFolderSelectDialog::ValidateFolder(const CString& path)
{
    if (path.IsEmpty() || path == "\\")
        return true;
    if (path == "\\\\") {
        AfxMessageBox("\nThis is not a valid folder.", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // Checked before the attributes, so an absent drive gets its own message instead of an offer
    // to create the folder.
    if (InvalidDrive(path)) {
        AfxMessageBox("\nThe drive is invalid.", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    const DWORD attributes = GetFileAttributes(path);
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            AfxMessageBox("\nCe fichier n'est pas un dossier.", MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
        return true;
    }
    if (AfxMessageBox("\nThis folder does not exist.\n\nDo you want to create it?", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    if (!CreateDirectoryTree(path)) {
        AfxMessageBox("Impossible de creer ce dossier\nVerfier que vous avez les droits n\xE9" "c\xE9ssaires ou que le media "
                      "n'est pas en lecture seule.",
                      MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}

INT_PTR CFolderSelectDialog::DoModal()
{
    for (;;) {
        // On cancel m_strFolder keeps the value of an earlier successful call.
        if (CFileDialog::DoModal() != IDOK)
            return IDCANCEL;
        CString path = GetPathName();
        if (!ValidateFolder(path))
            continue;
        // The added separator follows the path's own style: "C:\a" becomes "C:\a\", "a/b" becomes
        // "a/b/".
        if (!path.IsEmpty() && path.Right(1) != "\\" && path.Right(1) != "/")
            path += path.Find('\\') >= 0 ? "\\" : "/";
        m_strFolder = path;
        return IDOK;
    }
}
