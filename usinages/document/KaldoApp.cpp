/*
 * Records where the running program lies and wraps a few system services: time formatting, opening
 * targets, starting programs, the registry and the screen size. The helpers are free functions
 * that share no state, and those that open or start something treat a null target, address, folder
 * or argument as empty. Failures come back as a return value or an empty text; OpenWebPageOrSay
 * alone also tells the user.
 */
#include "document/KaldoApp.h"

#include <cstring>

#include "base/dynlib.h"
#include "base/msgbox.h"
#include "base/process.h"
#include "document/AppPaths.h"

CKaldoApp::CKaldoApp()
{
    m_strProgramPath = GetModuleFilePath(nullptr);
    CString drive, folder;
    SplitPath(m_strProgramPath, &drive, &folder, nullptr, nullptr);
    m_strProgramFolder = drive + folder;
    RemoveTrailingSeparator(m_strProgramFolder);
}

CString& FormatTime(const char* format, CString& out, std::time_t time)
{
    // Emptied first, so that each early return below leaves an empty text and not the caller's
    // earlier one.
    out.Empty();
    if (!format)
        return out;
    std::tm local;
    if (!localtime_r(&time, &local))
        return out;
    char buffer[128];
    // strftime gives 0 when the text and its final zero do not fit in the 128 bytes; the buffer's
    // content is then undefined and must not be copied.
    const size_t n = std::strftime(buffer, sizeof buffer, format, &local);
    if (n > 0)
        out = CString(buffer, static_cast<int>(n));
    return out;
}

INT_PTR OpenWithShell(const char* target, int showCommand)
{
    CString copy = target ? target : "";
    copy.Replace('\\', '/');
    // A mail address and every other target alike go to the desktop's handler as one
    // argument; the browser's registered command line is never completed with the target.
    return reinterpret_cast<INT_PTR>(ShellExecute(nullptr, "open", copy, nullptr, nullptr, showCommand));
}

bool OpenWebPageOrSay(const char* address)
{
    const CString link = address ? address : "";
    SHELLEXECUTEINFO info{};
    info.cbSize = sizeof info;
    // Without this flag no process handle comes back, and the exit code below could not be read.
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpVerb = "open";
    info.lpFile = link;
    info.nShow = SW_SHOWNORMAL;
    bool opened = !link.IsEmpty() && ShellExecuteEx(&info);
    // An opening that succeeds without giving a process handle counts as opened.
    if (opened && info.hProcess) {
        // The opener either hands the page to a browser and ends well, or ends at once with an
        // error when it finds none; one still running after a few seconds is showing the page.
        if (WaitForProcess(info.hProcess, 4000) == WAIT_OBJECT_0) {
            DWORD code = 0;
            opened = GetExitCodeProcess(info.hProcess, &code) && code == 0;
        }
        CloseProcessHandle(info.hProcess);
    }
    if (!opened) {
        CString text;
        text.Format("Aucun navigateur web n'a pu ouvrir la page :\n%s\n\nInstallez un navigateur ou ouvrez cette adresse "
                    "dans celui d'un autre poste.",
                    link.IsEmpty() ? "(aucune adresse)" : link.GetString());
        AfxMessageBox(Utf8ToCp1252(text.GetString()).c_str(), MB_OK | MB_ICONINFORMATION);
    }
    return opened;
}

bool StartHelpBrowser(const char* folder, const char* program, const char* argument)
{
    if (!program || !*program)
        return false;
    CString dir = folder ? folder : "";
    RemoveTrailingSeparator(dir);
    std::vector<CString> argv = {dir + "\\" + program, CString(argument ? argument : "")};
    HPROCESS p = StartProcess(argv);
    if (!p)
        return false;
    // Gives up this side's handle only; the started program runs on.
    CloseProcessHandle(p);
    return true;
}

LONG ReadRegistryString(HKEY root, const char* subKey, char* buffer, DWORD size, const char* valueName)
{
    HKEY key = nullptr;
    // The 32-bit view is tried only when the key cannot be opened in the 64-bit one. A key that
    // opens but lacks the value returns the query's error, without a second search.
    LONG r = RegOpenKeyEx(root, subKey, 0, KEY_READ | KEY_WOW64_64KEY, &key);
    if (r != ERROR_SUCCESS)
        r = RegOpenKeyEx(root, subKey, 0, KEY_READ | KEY_WOW64_32KEY, &key);
    if (r != ERROR_SUCCESS)
        return r;
    DWORD type = 0;
    DWORD len = size;
    r = RegQueryValueEx(key, valueName, nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &len);
    RegCloseKey(key);
    return r;
}

void GetScreenSize(int& width, int& height)
{
    width = GetSystemMetrics(SM_CXSCREEN);
    height = GetSystemMetrics(SM_CYSCREEN);
}
