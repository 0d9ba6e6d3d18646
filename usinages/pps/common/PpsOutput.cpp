/*
 * Manages the files around a post-processing run and starts the programs that show them. Temporary
 * files are created in a "temp" folder and deleted by their Close. The path of the NC file is kept
 * in one static guard from Pps_ChooseOutputFile or Pps_NcFileOpened until Pps_NcFileDone or
 * Pps_NcFileAbandon, so a caller must end with one of these two. Pps_HandOff walks the list built
 * by Pps_HandOffChain and stops at the first start that succeeds. Help pages go through the shell
 * or the ".htm" class command, in the order the caller asks for.
 */
#include "PpsOutput.h"

#include "base/dynlib.h"
#include "base/filesys.h"
#include "base/msgbox.h"
#include "base/profile.h"
#include "ui/CommonDialogs.h"

// After the window headers: its SW_ macros stand for their constants.
#include "base/process.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// The system's text editor standing for "notepad.exe": the first graphical text editor found
// in PATH.
CString TextEditor()
{
    const char* const editors[] = {"gnome-text-editor", "gedit", "kate", "mousepad", "xed", "pluma", "leafpad"};
    const char* pathEnv = getenv("PATH");
    const std::string path = pathEnv ? pathEnv : "";
    // The editor order outranks the PATH order: a gedit in the first folder loses to a
    // gnome-text-editor in the last one.
    for (const char* e : editors) {
        size_t start = 0;
        while (start <= path.size()) {
            size_t end = path.find(':', start);
            if (end == std::string::npos)
                end = path.size();
            const std::string candidate = path.substr(start, end - start) + "/" + e;
            // An empty PATH entry is skipped; it would otherwise give a candidate in the root
            // folder, such as "/gedit".
            if (end > start && access(candidate.c_str(), X_OK) == 0)
                return e;
            start = end + 1;
        }
    }
    return CString();
}

// Accepts both separators and keeps the last one: "/opt/a/b.so" gives "/opt/a/", and a bare name
// gives an empty text.
CString FolderOf(const CString& path)
{
    const int slash = std::max(path.ReverseFind('/'), path.ReverseFind('\\'));
    return slash >= 0 ? path.Left(slash + 1) : CString();
}

bool ShellOpen(HWND owner, const CString& file)
{
    // ShellExecute reports success by a value above 32; smaller values are error codes.
    return reinterpret_cast<std::intptr_t>(ShellExecute(owner, "open", file, nullptr, nullptr, SW_SHOWNORMAL)) > 32;
}

// The class command up to its "%1", then the page as one more argument.
bool StartClassCommand(const CString& command, const CString& page)
{
    if (command.IsEmpty())
        return false;
    CString program = command;
    // The quoted form is looked for first so that its opening quote is cut too: browser "%1"
    // leaves just browser, with no stray quote for SplitCommandLine. Anything after the
    // placeholder is dropped.
    int at = program.Find("\"%1");
    if (at < 0)
        at = program.Find("%1");
    if (at >= 0)
        program = program.Left(at);
    std::vector<CString> argv = SplitCommandLine(program);
    if (argv.empty())
        return false;
    // Added after the split, so a page path with blanks stays one argument.
    argv.push_back(page);
    HPROCESS p = StartProcess(argv);
    if (!p)
        return false;
    CloseProcessHandle(p);
    return true;
}

} // namespace

// The file is closed before it is deleted, and both members end up empty, so a second call does
// nothing and returns true.
bool CPpsTempFile::Close()
{
    const bool ok = Pps_CloseChecked(File);
    if (!Name.IsEmpty()) {
        DeleteFile(Name);
        Name.Empty();
    }
    return ok;
}

FILE* Pps_OpenTempFile(const CString& dataFolder, const char* folderMessage, const char* fileMessage, CString* name)
{
    CString temp;
    if (!dataFolder.IsEmpty() && dataFolder.Right(1) != "\\" && dataFolder.Right(1) != "/")
        temp = dataFolder + "\\temp";
    else
        temp = dataFolder + "temp";
    if (!PathFileExists(temp) && !CreateDirectoryTree(temp)) {
        CString text;
        text.Format(folderMessage, temp.GetString());
        AfxMessageBox(text, MB_OK);
    }
    // mkstemp overwrites the six X in place, so the text must be writable and afterwards holds the
    // real file name.
    std::string pattern = ToPosixPath(temp) + "/TMPXXXXXX";
    const int fd = mkstemp(pattern.data());
    FILE* f = fd >= 0 ? fdopen(fd, "w+b") : nullptr;
    if (!f) {
        // Here the file was made but fdopen failed, so the descriptor is closed and the empty file
        // removed. With no descriptor nothing was made, and the message can only name the "TMP"
        // prefix.
        if (fd >= 0) {
            close(fd);
            unlink(pattern.c_str());
        }
        AfxMessageBox(CString(fileMessage) + (fd >= 0 ? PathFromPosix(pattern) : temp + "\\TMP"),
                      MB_OK | MB_ICONEXCLAMATION);
        return nullptr;
    }
    if (name)
        *name = PathFromPosix(pattern);
    return f;
}

bool Pps_OpenTempFile(CPpsTempFile& file, const CString& dataFolder, const char* folderMessage, const char* fileMessage)
{
    // Releases what the object held before it is reused. If opening then fails, File is null and
    // Name stays empty, so a later Close has nothing to do.
    file.Close();
    file.File = Pps_OpenTempFile(dataFolder, folderMessage, fileMessage, &file.Name);
    return file.File != nullptr;
}

namespace {

// The NC file being written; removed when the plug-in is unloaded before the program is done.
struct CPpsNcGuard {
    CString Path;
    // The members outlive the destructor's body, so Pps_NcFileAbandon can still read Path through
    // NcGuard().
    ~CPpsNcGuard() { Pps_NcFileAbandon(true); }
};
CPpsNcGuard& NcGuard()
{
    static CPpsNcGuard guard;
    return guard;
}

} // namespace

void Pps_NcFileOpened(const CString& path)
{
    // One path is held at a time: a second call replaces the first, whose file is then no longer
    // removed by the guard.
    NcGuard().Path = path;
}

void Pps_NcFileDone()
{
    NcGuard().Path.Empty();
}

CString Pps_NcFileOpen()
{
    return NcGuard().Path;
}

void Pps_NcFileAbandon(bool tell)
{
    CPpsNcGuard& g = NcGuard();
    if (g.Path.IsEmpty())
        return;
    const CString path = g.Path;
    // Emptied before the removal and the message, so that a further call, such as the one from the
    // guard's destructor, finds nothing left to do.
    g.Path.Empty();
    // Only a file the run made: a link or a device that the name stands for stays.
    std::error_code ec;
    const std::string file = ResolvePath(path);
    // symlink_status looks at the name itself instead of following a link. The error-code forms
    // are used because this also runs in a destructor, where an exception must not escape.
    if (std::filesystem::is_regular_file(std::filesystem::symlink_status(file, ec)))
        std::filesystem::remove(file, ec);
    if (tell)
        AfxMessageBox(CString("Le post-traitement s'est arr\xEAt\xE9 avant la fin du programme: le fichier incomplet ") + path +
                          " a \xE9t\xE9 supprim\xE9.",
                      MB_OK | MB_ICONEXCLAMATION);
}

bool Pps_CloseChecked(FILE*& f)
{
    if (!f)
        return true;
    // ferror catches a write that failed earlier even when this last flush succeeds. Both are
    // asked before fclose, after which the stream may not be touched, and the stream is closed
    // whatever they answer.
    const bool ok = fflush(f) == 0 && !ferror(f);
    const bool closed = fclose(f) == 0;
    f = nullptr;
    return ok && closed;
}

CString Pps_HostFolder()
{
    return FolderOf(GetModuleFilePath(nullptr));
}

CString Pps_ModuleFolder(const void* address)
{
    return FolderOf(GetModuleFilePath(GetModuleHandleOfAddress(address)));
}

std::vector<std::vector<CString>> Pps_HandOffChain(const CString& editor, const CString& hostFolder,
                                                   const CString& ncPath, const CString& token)
{
    CString folder = hostFolder;
    if (!folder.IsEmpty() && folder.Right(1) != "/" && folder.Right(1) != "\\")
        folder += "/";
    auto withFile = [&](const CString& program) {
        // An empty token is left out, so the program does not receive an empty argument. With
        // editor "ed", folder "/opt/x" and token "T" the chain starts {"ed", file, "T"},
        // {"/opt/x/telvo", file, "T"}.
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

void Pps_HandOff(const CString& editor, const CString& hostFolder, const CString& ncPath, const CString& token)
{
    for (const std::vector<CString>& argv : Pps_HandOffChain(editor, hostFolder, ncPath, token)) {
        if (argv.empty()) {
            if (ShellOpen(nullptr, ncPath))
                return;
            continue;
        }
        // Being started counts as success; how the program ends is not observed. If the whole
        // chain fails, the function returns without a message.
        if (HPROCESS p = StartProcess(argv)) {
            CloseProcessHandle(p);
            return;
        }
    }
}

CString Pps_HtmOpenCommand()
{
    auto value = [](const CString& key) {
        CString text;
        HKEY k = nullptr;
        if (RegOpenKeyEx(HKEY_CLASSES_ROOT, key, 0, KEY_READ, &k) != ERROR_SUCCESS)
            return text;
        char buffer[1024];
        DWORD size = sizeof buffer;
        DWORD type = 0;
        if (RegQueryValueEx(k, "", nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size) == ERROR_SUCCESS) {
            buffer[sizeof buffer - 1] = 0;
            text = buffer;
        }
        RegCloseKey(k);
        return text;
    };
    // Two lookups: the default value of ".htm" names a class, and that class's own key holds the
    // command. A missing key, a failed query and an empty value all give an empty text.
    const CString fileClass = value(".htm");
    if (fileClass.IsEmpty())
        return CString();
    return value(fileClass + "\\shell\\open\\command");
}

void Pps_OpenHelpPage(HWND owner, const CString& page, bool classCommandFirst)
{
    const CString command = Pps_HtmOpenCommand();
    if (classCommandFirst) {
        if (!StartClassCommand(command, page))
            ShellOpen(owner, page);
        return;
    }
    if (!ShellOpen(owner, page))
        StartClassCommand(command, page);
}

bool Pps_ChooseOutputFile(const char* defaultExtension, const CString& initialName, const char* filter, FILE** file,
                          CString* path)
{
    CFileDialog dlg(FALSE, defaultExtension, initialName, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter, nullptr);
    for (;;) {
        if (dlg.DoModal() != IDOK)
            return false;
        const CString chosen = dlg.GetPathName();
        // Opening with "wb" empties an existing file at once. From here the caller owns the
        // stream, and the path is registered so that an unfinished program gets removed. The
        // outputs are written only on success.
        if (FILE* f = fopen(ResolvePath(chosen).c_str(), "wb")) {
            *file = f;
            *path = chosen;
            Pps_NcFileOpened(chosen);
            return true;
        }
    }
}
