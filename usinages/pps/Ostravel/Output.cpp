#include "Output.h"

#include "base/filesys.h"
#include "base/msgbox.h"
#include "base/pathsplit.h"
#include "pp_host/PpInterface.h"
#include "ui/CommonDialogs.h"

#include "PpConfigDlg.h"

// After the window headers: its SW_ macros stand for their constants.
#include "base/process.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// The system's text editor standing for the Part's "notepad.exe": the first graphical text
// editor found in PATH.
CString TextEditor()
{
    const char* const editors[] = {"gnome-text-editor", "gedit", "kate", "mousepad", "xed", "pluma", "leafpad"};
    const char* pathEnv = getenv("PATH");
    const std::string path = pathEnv ? pathEnv : "";
    for (const char* e : editors) {
        size_t start = 0;
        while (start <= path.size()) {
            size_t end = path.find(':', start);
            if (end == std::string::npos)
                end = path.size();
            const std::string candidate = path.substr(start, end - start) + "/" + e;
            if (end > start && access(candidate.c_str(), X_OK) == 0)
                return e;
            start = end + 1;
        }
    }
    return CString();
}

} // namespace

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
    if (name.IsEmpty() || name[name.GetLength() - 1] != '.')
        name += ".";
    CString ext = machine.Extension;
    if (ext.IsEmpty())
        ext = "iso";
    COstravelProposal p;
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
    const CString data = CPpConfigDlg::DataFolder();
    CString temp;
    if (!data.IsEmpty() && data.Right(1) != "\\" && data.Right(1) != "/")
        temp = data + "\\temp";
    else
        temp = data + "temp";
    if (!PathFileExists(temp) && !CreateDirectoryTree(temp)) {
        CString text;
        text.Format("Impossible de creer le dossier temporaire:%s", temp.GetString());
        AfxMessageBox(text, MB_OK);
    }
    std::string pattern = ToPosixPath(temp) + "/TMPXXXXXX";
    const int fd = mkstemp(pattern.data());
    FILE* f = fd >= 0 ? fdopen(fd, "w+b") : nullptr;
    if (!f) {
        if (fd >= 0)
            close(fd);
        AfxMessageBox(CString("Impossble d'ouvrir:") + (fd >= 0 ? PathFromPosix(pattern) : temp + "\\TMP"),
                      MB_OK | MB_ICONEXCLAMATION);
        return nullptr;
    }
    if (name)
        *name = PathFromPosix(pattern);
    return f;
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
        FILE* f = fopen(ResolvePath(path).c_str(), "wb");
        if (!f)
            continue;  // the dialog again, without a message
        out.Nc = f;
        out.NcPath = path;
        out.NcName = dlg.GetFileName();
        break;
    }
    out.Section = Ostravel_OpenSectionFile(&out.SectionName);
    return out.Section ? TRUE : FALSE;
}

std::vector<std::vector<CString>> Ostravel_HandOffChain(const CString& editor, const CString& hostFolder,
                                                        const CString& ncPath, const CString& token)
{
    CString folder = hostFolder;
    if (!folder.IsEmpty() && folder.Right(1) != "/" && folder.Right(1) != "\\")
        folder += "/";
    auto withFile = [&](const CString& program) {
        std::vector<CString> argv = {program, ncPath};
        if (!token.IsEmpty())
            argv.push_back(token);
        return argv;
    };
    std::vector<std::vector<CString>> chain;
    if (editor == "-")
        chain.push_back({});  // the shell's open; when it fails, Telvo as after an editor
    else if (!editor.IsEmpty())
        chain.push_back(withFile(editor));
    chain.push_back(withFile(folder + "telvo"));
    const CString text = TextEditor();
    if (!text.IsEmpty())
        chain.push_back({text, ncPath});
    chain.push_back({});
    return chain;
}

void Ostravel_HandOff(const CString& editor, const CString& hostFolder, const CString& ncPath, const CString& token)
{
    for (const std::vector<CString>& argv : Ostravel_HandOffChain(editor, hostFolder, ncPath, token)) {
        if (argv.empty()) {
            const auto r = reinterpret_cast<std::intptr_t>(ShellExecute(nullptr, "open", ncPath, nullptr, nullptr, SW_SHOWNORMAL));
            if (r > 32)
                return;
            continue;
        }
        if (HPROCESS p = StartProcess(argv)) {
            CloseProcessHandle(p);
            return;
        }
    }
}
