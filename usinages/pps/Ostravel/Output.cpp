/*
 * Proposes a name for the NC file, asks the user for it, and opens it together with a temporary
 * section file. Ostravel_Ask fills a COstravelOutput that then owns both files until Close
 * releases them.
 */
#include "Output.h"

#include "base/filesys.h"
#include "base/msgbox.h"
#include "base/pathsplit.h"
#include "pp_host/PpInterface.h"
#include "ui/CommonDialogs.h"

#include "PpConfigDlg.h"
#include "PpsOutput.h"



// Each part is tested and cleared on its own, so this also serves after a partly failed
// Ostravel_Ask, and a second call does nothing. The section file is closed before deletion because
// Windows does not normally delete a file still open through fopen.
void COstravelOutput::Close()
{
    if (Section) {
        fclose(Section);
        Section = nullptr;
    }
    if (!SectionName.IsEmpty()) {
        DeleteFile(SectionName);
        SectionName.Empty();
    }
    if (Nc) {
        fclose(Nc);
        Nc = nullptr;
    }
}

COstravelProposal Ostravel_ProposeNcFile(const CString& defaultDir, const PP_Mivo_MACH_INFOS& machine,
                                         const CString& dataFolder, const CString& documentPath, const CString& partno)
{
    // First folder that is set wins. It is joined to the name as it stands, hence the fallback's
    // final backslash.
    CString folder = defaultDir;
    if (folder.IsEmpty())
        folder = machine.Default_Folder;
    if (folder.IsEmpty())
        folder.Format("%s\\NC_Programs\\", dataFolder.GetString());
    CString name = "pp_out";
    if (!documentPath.IsEmpty())
        SplitPath(documentPath, nullptr, nullptr, &name, nullptr);
    if (!partno.IsEmpty())
        name = partno;
    // The name now ends in exactly the dot the extension needs: "P12" with "iso" becomes
    // "P12.ISO".
    if (name.IsEmpty() || name[name.GetLength() - 1] != '.')
        name += ".";
    CString ext = machine.Extension;
    if (ext.IsEmpty())
        ext = "iso";
    COstravelProposal p;
    // "-" means no extension: the dot is removed again, and DefaultExt stays empty so that the
    // dialog appends nothing.
    if (ext == "-") {
        name = name.Left(name.GetLength() - 1);
        p.Path = folder + name;
        p.Filter = "Tous les fichiers (*.*)|*.*||";
    } else {
        CString lower = ext, upper = ext;
        lower.MakeLower();
        upper.MakeUpper();
        p.DefaultExt = lower;
        p.Path = folder + name + upper;
        p.Filter.Format("Fichiers (*.%s)|*.%s|Tous les fichiers (*.*)|*.*||", lower.GetString(), upper.GetString());
    }
    return p;
}

FILE* Ostravel_OpenSectionFile(CString* name)
{
    return Pps_OpenTempFile(CPpConfigDlg::DataFolder(), "Impossible de creer le dossier temporaire:%s", "Impossble d'ouvrir:",
                            name);
}

BOOL Ostravel_Ask(COstravelOutput& out, const CPpConfigDlg& config, const PP_Mivo_MACH_INFOS& machine,
                  const CString& partno)
{
    PP_Mivo_ENV_INFOS env;
    if (Pp.Get_Environment(&env) != 0)
        env = PP_Mivo_ENV_INFOS();
    out.DocumentPath = env.Document_Path;
    out.DocumentName.Empty();
    if (!out.DocumentPath.IsEmpty())
        SplitPath(out.DocumentPath, nullptr, nullptr, &out.DocumentName, nullptr);
    const COstravelProposal p =
        Ostravel_ProposeNcFile(config.m_Misc.Defaut_Dir, machine, env.Data_Folder, out.DocumentPath, partno);
    CFileDialog dlg(FALSE, p.DefaultExt.IsEmpty() ? nullptr : p.DefaultExt.GetString(), p.Path,
                    OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR, p.Filter, nullptr);
    for (;;) {
        if (dlg.DoModal() != IDOK)
            return FALSE;
        const CString path = dlg.GetPathName();
        // Opening with "wb" creates the file or empties an existing one at once, and writes line
        // ends untranslated.
        FILE* f = fopen(ResolvePath(path).c_str(), "wb");
        if (!f)
            continue;  // the dialog again, without a message
        out.Nc = f;
        out.NcPath = path;
        Pps_NcFileOpened(path);
        out.NcName = dlg.GetFileName();
        break;
    }
    // If this fails, the NC file is still open in out.Nc and is left for Close.
    out.Section = Ostravel_OpenSectionFile(&out.SectionName);
    if (!out.Section)
        Pps_NcFileAbandon(false);  // the temporary file's message said why
    return out.Section ? TRUE : FALSE;
}

