// The Open command: a file chosen in the open dialog with its preview pane, added to the
// workspace by the application.
#include "base/filesys.h"
#include "base/pathsplit.h"
#include "base/strtable.h"
#include "cad_io/FileTypes.h"
#include "document/PreviewMivoFiles.h"
#include "document/UsinagesDoc.h"
#include "document/Zw3dLink.h"
#include "base/msgbox.h"
#include "ui/WinApp.h"

namespace {

const UINT IDS_ZW3D_TIMED_OUT = 333;

}  // namespace

// The dialog's entries are those of the table of file kinds.
CString CUsinagesDoc::OpenFilter() { return LoadStringOrRegister(402, FileTypesOpenFilter()); }

void CUsinagesDoc::OnFileOpenAdd()
{
    CString initial;
    initial.Format("%s\\*.usi", m_WorkingFolder.GetString());
    const CString converter = GetZw3dInstallFolder();
    const bool usable = IsZw3dUsable(converter);
    CPreviewMivoFiles preview;
    CPreviewMivoFileDialog dlg(&preview, TRUE, nullptr, initial, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_ENABLESIZING,
                               OpenFilterWithZw3d(OpenFilter(), converter), nullptr);
    if (dlg.DoModal() != IDOK)
        return;
    CString path = dlg.GetPathName();
    CString drive, folder, name, ext;
    SplitPath(path, &drive, &folder, &name, &ext);
    m_WorkingFolder = drive + folder;
    const int n = m_WorkingFolder.GetLength();
    if (n > 0 && (m_WorkingFolder[n - 1] == '\\' || m_WorkingFolder[n - 1] == '/'))
        m_WorkingFolder = m_WorkingFolder.Left(n - 1);
    if (GetFileAttributes(path) == INVALID_FILE_ATTRIBUTES && ext.IsEmpty())
        path += ".usi";
    // A model of the converter's formats (its exact extension, any case) is converted first.
    if (usable && IsZw3dExtension(ext)) {
        CString answer;
        const int r = Zw3dConvert(drive + folder + name + "." + ext, m_WorkingFolder, converter, answer);
        if (r == ZW3D_TIMED_OUT)
            AfxMessageBox(LoadStringOrRegister(IDS_ZW3D_TIMED_OUT, "La conversion du modèle n'a pas répondu à temps : "
                                                                   "rien n'a été ouvert."),
                          MB_OK | MB_ICONEXCLAMATION);
        if (r != ZW3D_OK)
            return;
        path = answer;
    }
    if (CWinApp* app = AfxGetApp())
        app->OpenDocumentFile(path);
}
