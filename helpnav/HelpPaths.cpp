#include "HelpPaths.h"

#include "HelpStrings.h"
#include "base/filesys.h"
#include "base/msgbox.h"
#include "base/pathsplit.h"
#include "base/strtable.h"

namespace {

CString g_programFolder;

CString WithoutLeadingSlashes(CString s)
{
    s.TrimLeft("/\\");
    return s;
}

bool Exists(const CString& path) { return PathFileExists(path) != FALSE; }

}  // namespace

CString HelpProgramFolder()
{
    if (!g_programFolder.IsEmpty())
        return g_programFolder;
    CString f = GetProgramFolder();
    if (f.IsEmpty() || (f.Right(1) != "/" && f.Right(1) != "\\"))
        f += "/";
    return f;
}

void HelpSetProgramFolder(const CString& folder)
{
    g_programFolder = folder;
    if (!g_programFolder.IsEmpty() && g_programFolder.Right(1) != "/" && g_programFolder.Right(1) != "\\")
        g_programFolder += "/";
}

void GetDefaultHelpFolder(CString* out1, CString* out2)
{
    CString folder = HelpProgramFolder() + WithoutLeadingSlashes(LoadString(IDS_HELP_FOLDER));
    if (!Exists(folder)) {
        folder = folder.Left(folder.GetLength() - 2) + "FR";
        if (!Exists(folder))
            folder = folder.Left(folder.GetLength() - 2) + "EN";
    }
    if (out1)
        *out1 = folder;
    if (out2)
        *out2 = folder;
}

void CHelpCommandLineInfo::ParseParam(const char* param, bool isSwitch, bool isLast)
{
    (void)isSwitch;
    (void)isLast;
    const CString p = param ? param : "";
    if (!p.IsEmpty() && (p[0] == 'I' || p[0] == 'i')) {
        m_bInstall = 1;
        CString name = p.Mid(1);
        name.TrimLeft("= \"");
        name.TrimRight('"');
        if (name.Find(':') < 0 && name.Left(1) != "\\" && name.Left(1) != "/") {
            const CString program = HelpProgramFolder();
            const CString tries[] = {
                program + WithoutLeadingSlashes(LoadString(IDS_HELP_FOLDER)) + "\\Install\\" + name,
                program + "Help/FR/Install/" + name,
                program + "Help/EN/Install/" + name,
            };
            m_strInstallPage = tries[2];
            m_bInstallPageMissing = true;
            for (const CString& t : tries)
                if (Exists(t)) {
                    m_strInstallPage = t;
                    m_bInstallPageMissing = false;
                    break;
                }
            if (m_bInstallPageMissing) {
                CString text;
                text.Format(LoadString(IDS_HELP_OPEN_ERROR).GetString(), m_strInstallPage.GetString(), 0);
                AfxMessageBox(text, MB_ICONEXCLAMATION);
            }
        } else {
            m_strInstallPage = name;
        }
        return;
    }
    if (m_strFileName.IsEmpty())
        m_strFileName = p;
}

void CHelpCommandLineInfo::ParseCommandLine(const std::vector<CString>& args)
{
    for (size_t i = 0; i < args.size(); ++i) {
        const CString& a = args[i];
        const bool isSwitch = !a.IsEmpty() && (a[0] == '-' || a[0] == '/');
        // A rooted POSIX path is a file, not a switch, unless it is the installation switch.
        const bool installSwitch = isSwitch && a.GetLength() > 1 && (a[1] == 'I' || a[1] == 'i') &&
                                   (a.GetLength() == 2 || a.Find('/', 1) < 0);
        if (isSwitch && (a[0] == '-' || installSwitch))
            ParseParam(a.Mid(1), true, i + 1 == args.size());
        else
            ParseParam(a, false, i + 1 == args.size());
    }
}

CString HelpFullPath(const CString& path)
{
    CString drive, dir;
    SplitPath(path, &drive, &dir, nullptr, nullptr);
    if (!drive.IsEmpty() || path.Left(1) == "/")
        return path;
    if (!dir.IsEmpty())
        return HelpProgramFolder() + path;
    return HelpProgramFolder() + "/." + LoadString(IDS_HELP_FOLDER) + "/" + path;
}

CString HelpTreeRootOf(const CString& fullPath)
{
    const int p = fullPath.Find("Help\\") >= 0 ? fullPath.Find("Help\\") : fullPath.Find("Help/");
    CString text = fullPath;
    if (p >= 0 && fullPath.GetLength() > p + 6)
        text = fullPath.Left(p + 7);
    CString drive, dir, name;
    SplitPath(text, &drive, &dir, &name, nullptr);
    return drive + dir + name;
}

CString HelpLastQuotedArgument(const CString& text)
{
    CString r = text;
    r.MakeReverse();
    r.TrimLeft('"');
    const int q = r.Find('"');
    if (q >= 0)
        r = r.Left(q);
    r.MakeReverse();
    return r;
}

CString HelpHandOverText(const CString& program, const std::vector<CString>& args)
{
    CString text = "\"" + program + "\"";
    for (const CString& a : args)
        text += " \"" + a + "\"";
    return text.GetLength() < 256 ? text : CString();
}
