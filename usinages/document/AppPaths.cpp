/*
 * Locates the configuration file and the data folder, and rewrites path texts. FindConfigPaths and
 * FindDataFolder are the entry points; both end in FallbackDataFolder when the nearer places give
 * no folder, and that one may go through InstalledDataFolder, which creates or completes the
 * user's copy on disk. Nothing is cached: each call reads the environment, the registry and the
 * disk again. A folder that cannot be found is passed between these functions as an empty text,
 * which makes the caller try its next choice.
 */
#include "document/AppPaths.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

#include "base/dynlib.h"
#include "base/filesys.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// An unset variable and a blank one both come back empty, so callers need one test only.
CString EnvText(const char* name)
{
    const char* v = std::getenv(name);
    CString t(v ? v : "");
    t.Trim();
    return t;
}

// Joins a folder and a name with the separator the folder is written with.
CString JoinPath(const CString& folder, const char* name)
{
    CString out = folder;
    // The folder's first character decides the style: "/home/u" and "conf" give "/home/u/conf",
    // "C:\Mivo" and "conf" give "C:\Mivo\conf". An empty folder gives the name alone.
    if (!out.IsEmpty() && !IsSeparator(out[out.GetLength() - 1]))
        out += (out[0] == '/') ? '/' : '\\';
    out += name;
    return out;
}

} // namespace

CString GetExecutableDrive()
{
    CString drive;
    SplitPath(GetModuleFilePath(nullptr), &drive, nullptr, nullptr, nullptr);
    return drive.IsEmpty() ? CString("C:") : drive;
}

void RemoveTrailingSeparator(CString& path)
{
    // One separator at most goes: "C:\" becomes "C:" and a lone "/" becomes empty.
    const int n = path.GetLength();
    if (n > 0 && IsSeparator(path[n - 1]))
        path = path.Left(n - 1);
}

CString UserDataFolder()
{
    CString base;
    // A variable that is set but empty counts as unset and the next one is tried. With none of the
    // three the result is empty, which InstalledDataFolder takes as a failure.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = CString(home) + "/.local/share";
    else if (const char* profile = std::getenv("USERPROFILE"); profile && *profile)
        base = profile;
    RemoveTrailingSeparator(base);
    CreateDirectoryTree(base);
    return base;
}

CString InstalledDataFolder(const char* productIn, const CString& programFolder)
{
    namespace fs = std::filesystem;
    const char* product = productIn ? productIn : "";
    const fs::path program(programFolder.GetString());
    std::error_code e;
    // With the program in "/usr/lib/mivo" and the product "Mivo", two steps up give "/usr" and the
    // result is "/usr/share/Mivo". The program folder must come without a trailing separator: the
    // file name of "/usr/lib/mivo/" is empty and the test below would refuse it.
    const fs::path installed = program.parent_path().parent_path() / "share" / product;
    if (!*product || program.filename() != "mivo" || program.parent_path().filename() != "lib" ||
        !fs::is_directory(installed, e))
        return CString();
    const CString home = UserDataFolder();
    if (home.IsEmpty())
        return CString();
    const fs::path user = fs::path(home.GetString()) / product;
    const auto options = fs::copy_options::recursive | fs::copy_options::skip_existing;
    // The error_code overloads report failures through e instead of throwing, so a full disk or a
    // missing right ends in the directory test at the bottom and not in an exception.
    if (!fs::exists(user, e)) {
        // Copied whole beside it, then renamed into place: a program starting meanwhile never
        // takes a half copy for its data folder.
        const fs::path part = user.string() + ".part-" + std::to_string(::getpid());
        // The process id keeps two programs starting together out of each other's partial copy; a
        // leftover of an earlier process with the same id is cleared first.
        fs::remove_all(part, e);
        fs::copy(installed, part, options, e);
        // Only a complete copy is renamed. If another program put its own filled folder there
        // meanwhile, the rename fails, the partial copy is removed and the final test accepts the
        // other's folder.
        if (!e)
            fs::rename(part, user, e);
        fs::remove_all(part, e);
    } else if (fs::is_directory(user, e)) {
        // skip_existing leaves present files alone, even changed ones, and brings in the missing
        // ones. A failure here does not matter to the result, as the folder already exists.
        fs::copy(installed, user, options, e);
    }
    return fs::is_directory(user, e) ? CString(user.string().c_str()) : CString();
}

bool AppFileExists(const char* path)
{
    if (!path || !*path)
        return false;
    const DWORD a = GetFileAttributes(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool AppFolderExists(const char* path)
{
    if (!path || !*path)
        return false;
    const DWORD a = GetFileAttributes(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

void ResolveRelativePath(const char* baseIn, CString& path)
{
    const CString base(baseIn ? baseIn : "");
    if (base.IsEmpty())
        return;
    // p may refer to the text inside path, so path must not be assigned before the last line.
    const std::string& p = path.str();
    const bool hasDrive = PathHasDrive(p.c_str());
    CString result;
    if (!p.empty() && p[0] == '/') {
        result = path;  // a complete POSIX path
    } else if (!hasDrive && !p.empty() && p[0] == '\\') {
        CString baseDrive;
        SplitPath(base, &baseDrive, nullptr, nullptr, nullptr);
        // With the base "D:\Mivo", "\conf" becomes "D:\conf"; a base without a drive lends the
        // program's drive.
        result = (baseDrive.IsEmpty() ? GetExecutableDrive() : baseDrive) + path;
    } else if (hasDrive && p.size() > 2 && IsSeparator(p[2])) {
        result = path;  // a drive and a folder from its root
    } else {
        // With the base "C:\Mivo", ".\data" gives "C:\Mivo\data" and "D:data" gives
        // "D:\Mivo\data". An empty path gives the base itself. Steps such as "..\" are kept;
        // CollapseDotSteps resolves those.
        std::string rest = hasDrive ? p.substr(2) : p;
        if (rest.size() >= 2 && rest[0] == '.' && IsSeparator(rest[1]))
            rest = rest.substr(2);
        // A path on a drive of its own ("D:data") keeps its drive in front of
        // the base's folder.
        CString front = base;
        if (hasDrive && PathHasDrive(base))
            front = CString(p.substr(0, 2)) + base.Mid(2);
        result = front;
        if (!IsSeparator(result[result.GetLength() - 1]))
            result += '\\';
        result += rest.c_str();
    }
    // Trimming would turn the POSIX root into an empty text, so it is noted before and restored
    // after.
    const bool root = result == "/";
    result.TrimRight("\\/");
    if (root)
        result = "/";
    path = result;
}

void CollapseDotSteps(CString& path)
{
    CString drive, folder, name, extension;
    SplitPath(path, &drive, &folder, &name, &extension);
    std::string w = (folder + name).str();
    for (const char* step : {"\\.\\", "/./"}) {
        size_t at;
        // The three characters shrink to one separator and the search starts over, so "\.\.\" also
        // ends as a single "\".
        while ((at = w.find(step)) != std::string::npos)
            w.replace(at, 3, 1, step[0]);
    }
    int resolved = 0;
    for (const char sep : {'\\', '/'}) {
        const std::string up = std::string(1, sep) + ".." + sep;
        size_t from = 0;
        size_t at;
        while ((at = w.find(up, from)) != std::string::npos) {
            if (at == 0) {
                from = 1;   // a step up at the very start stays
                continue;
            }
            // In "\a\b\..\c" the step is at 4 and the separator before "b" at 2; erasing 5
            // characters from 2 leaves "\a\c". The step's closing separator is kept as the joint.
            const size_t before = w.rfind(sep, at - 1);
            const size_t cut = before == std::string::npos ? 0 : before;
            w.erase(cut, at + 3 - cut);
            ++resolved;
            // The erasure can bring another step next to a folder, as in "\a\b\..\..\c", so the
            // search returns to the start.
            from = 0;
        }
    }
    if (resolved == 0)
        return;
    CString out = drive + CString(w.c_str());
    if (!extension.IsEmpty())
        out += "." + extension;
    path = out;
}

LONG WriteRegistryString(HKEY root, const char* subKey, const char* valueName, const char* text)
{
    HKEY key = nullptr;
    const LONG opened = RegOpenKeyEx(root, subKey, 0, KEY_SET_VALUE, &key);
    if (opened != ERROR_SUCCESS)
        return opened;
    // A null text is stored as an empty string. The size passed below includes the closing zero,
    // so "abc" is written as 4 bytes.
    const char* t = text ? text : "";
    RegSetValueEx(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(t),
                  static_cast<DWORD>(std::strlen(t) + 1));
    RegCloseKey(key);
    return opened;
}

CString ReadDataFolderRegistry()
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\KALDO", 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return CString();
    CString value;
    DWORD type = 0;
    DWORD size = 0;
    // The first query has no buffer and only fetches type and size; a value that is no text is
    // ignored.
    if (RegQueryValueEx(key, "DirData", nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ) && size > 0) {
        std::string buffer(size, '\0');
        // Taking the buffer through c_str() cuts at the first zero, so the stored terminator does
        // not end up in the text.
        if (RegQueryValueEx(key, "DirData", nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size) ==
            ERROR_SUCCESS)
            value = CString(buffer.c_str());
    }
    RegCloseKey(key);
    value.Trim();
    return value;
}

CString FallbackDataFolder(const char* productIn)
{
    const char* product = productIn ? productIn : "";
    CString folder;
    folder.Format("%s\\%s_DATAS", GetExecutableDrive().GetString(), product);
    folder.Trim();
    if (!AppFolderExists(folder)) {
        folder.Empty();
        const CString allUsers = EnvText("ALLUSERSPROFILE");
        const CString installed = InstalledDataFolder(product, GetProgramFolder());
        // This choice is not checked on disk: once ALLUSERSPROFILE is set, its folder is returned
        // even if it does not exist, and USERPROFILE is not reached.
        if (!allUsers.IsEmpty()) {
            folder.Format("%s\\%s", allUsers.GetString(), product);
        } else if (!installed.IsEmpty()) {
            folder = installed;
        } else {
            // The shared data folders of this platform.
            CString dirs = EnvText("XDG_DATA_DIRS");
            if (dirs.IsEmpty())
                dirs = "/usr/local/share/:/usr/share/";
            int pos = 0;
            // Ends at the first existing folder or when Tokenize leaves pos negative; a blank
            // entry just returns to this test. JoinPath adds no second "/" to entries such as
            // "/usr/share/".
            while (pos >= 0 && folder.IsEmpty()) {
                CString dir = dirs.Tokenize(":", pos);
                dir.Trim();
                if (dir.IsEmpty())
                    continue;
                const CString candidate = JoinPath(dir, product);
                if (AppFolderExists(candidate))
                    folder = candidate;
            }
        }
        if (folder.IsEmpty()) {
            const CString user = EnvText("USERPROFILE");
            if (!user.IsEmpty())
                folder.Format("%s\\%s", user.GetString(), product);
        }
        if (folder.IsEmpty())
            folder = GetProgramFolder();
        folder.Trim();
    }
    RemoveTrailingSeparator(folder);
    return folder;
}

void FindDataFolder(const char* product, const char*, CString& dataFolder)
{
    dataFolder = ReadDataFolderRegistry();
    // An empty registry value fails this test too, so a missing value and a vanished folder take
    // the same way.
    if (!AppFolderExists(dataFolder))
        dataFolder = FallbackDataFolder(product);
    RemoveTrailingSeparator(dataFolder);
}

void FindConfigPaths(const char* product, const char* configNameIn, CString& configPath, CString& dataFolder)
{
    const char* configName = configNameIn ? configNameIn : "";
    const CString program = GetProgramFolder();
    const CString fileName = CString(configName) + ".cfg";
    configPath.Empty();
    dataFolder.Empty();
    const CString beside = JoinPath(program, fileName);
    const CString inConf = JoinPath(JoinPath(program, "conf"), fileName);
    // A file beside the program decides the configuration only: dataFolder stays empty and comes
    // from FallbackDataFolder, without a look at the registry.
    if (AppFileExists(beside)) {
        configPath = beside;
    } else if (AppFileExists(inConf)) {
        configPath = inConf;
        dataFolder = program;
    } else {
        const CString registry = ReadDataFolderRegistry();
        if (AppFolderExists(registry))
            dataFolder = registry;
    }
    if (dataFolder.IsEmpty())
        dataFolder = FallbackDataFolder(product);
    RemoveTrailingSeparator(dataFolder);
    // Must follow the choice of the data folder, from which the path is built. The file itself
    // need not exist.
    if (configPath.IsEmpty())
        configPath.Format("%s\\conf\\%s.cfg", dataFolder.GetString(), configName);
}
