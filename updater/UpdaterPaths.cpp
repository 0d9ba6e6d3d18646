/*
 * Works out the updater's folders from the environment and the settings, creates the private ones
 * and expands %name% variables in path texts. InitSystemPaths has to run before InitUpdaterPaths,
 * which builds on the temp folder found there, and ExpandVariables reads what both have stored.
 * Folder creation goes level by level through SafeLevel or OwnLevel, and a refused level comes
 * back as an empty path or false. The free functions at the end work on the text alone, except
 * that GetFullPath asks for the current folder.
 */
#include "UpdaterPaths.h"
#include "RestoreInfo.h"

#include "UpdaterSettings.h"

#include "base/filesys.h"
#include "base/widetext.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool IsSep(char16_t c)
{
    return c == u'/' || c == u'\\';
}

std::u16string Slashes(std::u16string s)
{
    for (char16_t& c : s)
        if (c == u'\\')
            c = u'/';
    return s;
}

// Empty stays empty instead of becoming "/", so a folder that could not be had is still
// recognisable by its empty text.
std::u16string Folder(const std::string& posix)
{
    if (posix.empty())
        return std::u16string();
    std::u16string f = Utf8ToUtf16(posix);
    if (f.back() != u'/')
        f += u'/';
    return f;
}

std::string Env(const char* name)
{
    const char* v = std::getenv(name);
    // Only an absolute value counts; a relative or empty one is treated as if the variable were
    // not set, and the callers use their fallback.
    return (v && *v == '/') ? std::string(v) : std::string();
}

std::string Home()
{
    const std::string h = Env("HOME");
    return h.empty() ? std::string(GetHomeFolder().GetString()) : h;
}

std::string XdgDir(const char* var, const char* fallback)
{
    const std::string v = Env(var);
    return v.empty() ? Home() + "/" + fallback : v;
}

std::string DesktopFolder()
{
    // xdg-user-dir of Debian's xdg-user-dirs, else ~/Desktop.
    std::string out;
    if (FILE* p = popen("xdg-user-dir DESKTOP 2>/dev/null", "r")) {
        char buf[PATH_MAX];
        if (fgets(buf, sizeof buf, p))
            out = buf;
        pclose(p);
    }
    // fgets keeps the line end, which would otherwise become part of the folder name.
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out.empty() || out[0] != '/' ? Home() + "/Desktop" : out;
}

// One level: made 0700 when missing; it must then be the user's own folder, not a link,
// closed to others.
bool SafeLevel(const std::string& path)
{
    // mkdir makes just one level, so the parent must exist already. An existing entry is no error
    // here; the checks below decide whether it is accepted.
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st{};
    // The checks read the opened descriptor, so they apply to the very folder that was opened,
    // even if the path is changed meanwhile. Any group or other permission bit fails: an existing
    // 0755 folder is refused, not tightened.
    const bool ok = fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid()
                    && (st.st_mode & 077) == 0;
    close(fd);
    return ok;
}

// A level that may be shared (the cache home itself): the user's own, not a link.
bool OwnLevel(const std::string& path)
{
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st{};
    // Others may read this level but not write to it: 0755 passes, 0775 fails. lstat looks at a
    // link itself, so a link to a folder is refused.
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid()
           && (st.st_mode & 022) == 0;
}

// The name must be a single path component: with a separator, "." or ".." the joined path would
// point to another level than the one meant.
bool SafeFolderName(const std::u16string& s)
{
    if (s.empty() || s == u"." || s == u"..")
        return false;
    for (char16_t c : s)
        if (IsSep(c) || c < 0x20)
            return false;
    return true;
}

// Replaces in one pass from left to right and goes on behind each inserted value, so a value that
// contains the variable's own name cannot make it loop.
void ReplaceAllOnce(std::u16string& text, const std::u16string& var, const std::u16string& value)
{
    std::u16string out;
    size_t from = 0;
    for (;;) {
        const size_t at = text.find(var, from);
        if (at == std::u16string::npos)
            break;
        out += text.substr(from, at - from);
        out += value;
        from = at + var.size();
    }
    // Still 0 means no hit, since a hit moves it past the variable's name; the text then stays as
    // it is.
    if (from == 0)
        return;
    out += text.substr(from);
    text = out;
}

}  // namespace

std::string GetPrivateUpdaterFolder()
{
    const std::string cache = XdgDir("XDG_CACHE_HOME", ".cache");
    // The order is from the outside in, because each check creates its own level only and the next
    // one needs it as parent.
    if (!OwnLevel(cache) || !SafeLevel(cache + "/mivo") || !SafeLevel(cache + "/mivo/updater"))
        return std::string();
    return cache + "/mivo/updater/";
}

std::string GetUpdaterStateFolder(const std::u16string& appName)
{
    if (!SafeFolderName(appName))
        return std::string();
    std::string state = Env("XDG_STATE_HOME");
    if (!state.empty()) {
        if (!OwnLevel(state))
            return std::string();
    }
    else {
        state = Home() + "/.local/state";
        // The default location may lack both levels on a new account, so ~/.local is checked and
        // made before the state folder in it. With XDG_STATE_HOME set, only that folder itself is
        // checked.
        if (!OwnLevel(Home() + "/.local") || !OwnLevel(state))
            return std::string();
    }
    const std::string app = Utf16ToUtf8(appName);
    if (!SafeLevel(state + "/mivo") || !SafeLevel(state + "/mivo/updater") || !SafeLevel(state + "/mivo/updater/" + app))
        return std::string();
    return state + "/mivo/updater/" + app + "/";
}

std::string GetRestoreInfoPath(const std::u16string& appName)
{
    const std::string folder = GetUpdaterStateFolder(appName);
    // An empty folder is passed on as empty; adding the file name would give a relative path in
    // the current folder.
    return folder.empty() ? folder : folder + "restoreinfo.xml";
}

std::string GetRollbackJournalPath(const std::u16string& appName)
{
    const std::string folder = GetUpdaterStateFolder(appName);
    return folder.empty() ? folder : folder + "rollback-journal.xml";
}

// The base is taken as already checked. With base "/b/" and relative "x//y/" it makes /b/x and
// then /b/x/y, skipping the empty parts. On a refusal it stops, and levels made before that
// remain.
bool CreatePrivateFolderTree(const std::string& base, const std::string& relative)
{
    std::string cur = base;
    while (!cur.empty() && cur.back() == '/')
        cur.pop_back();
    size_t pos = 0;
    while (pos < relative.size()) {
        size_t next = relative.find('/', pos);
        if (next == std::string::npos)
            next = relative.size();
        const std::string part = relative.substr(pos, next - pos);
        pos = next + 1;
        if (part.empty())
            continue;
        if (part == "." || part == "..")
            return false;
        cur += "/" + part;
        if (!SafeLevel(cur))
            return false;
    }
    return true;
}

CUpdaterPaths& CUpdaterPaths::Instance()
{
    static CUpdaterPaths paths;
    return paths;
}

bool CUpdaterPaths::InitSystemPaths()
{
    // The updater's folder is its program's folder: Mivo starts it without a working folder.
    m_updater = Folder(std::string(GetProgramFolder().GetString()));
    char self[PATH_MAX];
    // readlink writes no terminating zero, so the text is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    m_programFile = n > 0 ? Utf8ToUtf16(std::string(self, static_cast<size_t>(n))) : std::u16string();
    // Stays empty when the private folder is refused. This method still returns true then;
    // InitUpdaterPaths is the one that fails on it.
    m_temp = Folder(GetPrivateUpdaterFolder());
    // These have no counterpart here, so %system% and %windowsdirectory% expand to nothing.
    m_system.clear();
    m_windows.clear();
    m_programFiles = u"/opt/";
    m_profile = Folder(Home());
    m_appData = Folder(XdgDir("XDG_CONFIG_HOME", ".config"));
    m_commonAppData = m_appData;
    const std::u16string applications = Folder(XdgDir("XDG_DATA_HOME", ".local/share") + "/applications");
    m_quickLaunchUser = applications;
    m_startMenuUser = applications;
    m_desktopUser = Folder(DesktopFolder());
    m_quickLaunchAll = applications;
    m_startMenuAll = applications;
    m_desktopAll = m_desktopUser;
    return true;
}

bool CUpdaterPaths::InitUpdaterPaths()
{
    const CUpdaterSettings& s = CUpdaterSettings::Instance();
    const std::u16string location = Slashes(s.GetAppLocation());
    // ExtractFilePath drops the separator, so it is added again: "/opt/foo/foo" gives "/opt/foo/".
    m_app = location.empty() ? std::u16string() : ExtractFilePath(location, u'/') + u"/";
    m_serverPath = s.GetUpdateFileUrl();
    m_serverFile = ExtractFileName(m_serverPath);
    // Cleared before the checks, so that a refused name or version does not leave the folders of
    // an earlier call in place.
    m_updaterTemp.clear();
    m_rollback.clear();
    // The name and version become folder names: nothing that leaves the private folder.
    // Without a version (no "-cvers=", no -appversion) the application's folder itself.
    const std::u16string version = s.GetAppVersion();
    if (m_temp.empty() || !SafeFolderName(s.GetAppName()) || (!version.empty() && !SafeFolderName(version)))
        return false;
    // Application "Foo" with version "1.2" gives "updater_temp_Foo/1.2/", and without a version
    // "updater_temp_Foo/". Creating its rollback folder below creates the levels above it too.
    const std::u16string rel = u"updater_temp_" + s.GetAppName() + u"/" + (version.empty() ? u"" : version + u"/");
    m_updaterTemp = m_temp + rel;
    m_rollback = m_updaterTemp + u"rollback/";
    return CreatePrivateFolderTree(Utf16ToUtf8(m_temp), Utf16ToUtf8(rel + u"rollback"));
}

std::u16string CUpdaterPaths::ExpandVariables(const std::u16string& input) const
{
    const std::u16string approot = CUpdaterSettings::Instance().GetAppRoot();
    const std::pair<const char16_t*, const std::u16string*> vars[] = {
        {u"%app%", &m_app},
        {u"%approot%", &approot},
        {u"%updater%", &m_updater},
        {u"%updatertemp%", &m_updaterTemp},
        {u"%temp%", &m_temp},
        {u"%programfiles%", &m_programFiles},
        {u"%system%", &m_system},
        {u"%appdata%", &m_appData},
        {u"%commonappdata%", &m_commonAppData},
        {u"%userprofile%", &m_profile},
        {u"%quicklaunchcurrentuser%", &m_quickLaunchUser},
        {u"%menustartcurrentuser%", &m_startMenuUser},
        {u"%desktopcurrentuser%", &m_desktopUser},
        {u"%quicklaunchallusers%", &m_quickLaunchAll},
        {u"%menustartallusers%", &m_startMenuAll},
        {u"%desktopallusers%", &m_desktopAll},
        {u"%windowsdirectory%", &m_windows},
        {u"%updateserverpath%", &m_serverPath},
        {u"%updateserverfile%", &m_serverFile},
    };
    std::u16string text = input;
    // The variables are replaced in table order, so an inserted value is still searched for the
    // names in later rows.
    for (const auto& v : vars)
        ReplaceAllOnce(text, v.first, *v.second);
    // An address keeps its form; a path takes "/" and loses doubled separators.
    if (text.find(u"://") != std::u16string::npos)
        return text;
    // Folder values end with "/", so "%app%\bin" first becomes "/opt/foo//bin" and the loop below
    // makes it "/opt/foo/bin". "//srv//a" becomes "//srv/a".
    text = Slashes(text);
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A leading pair stays (a network path), any other doubled separator goes.
        if (i >= 2 && text[i] == u'/' && out.back() == u'/')
            continue;
        out += text[i];
    }
    return out;
}

// Cuts behind the last separator of either kind: "a\b/c" is first cut to "b/c", then to "c". The
// same cut gives the last part of a server address.
std::u16string ExtractFileName(const std::u16string& path)
{
    const size_t b = path.rfind(u'\\');
    std::u16string s = b == std::u16string::npos ? path : path.substr(b + 1);
    const size_t f = s.rfind(u'/');
    return f == std::u16string::npos ? s : s.substr(f + 1);
}

std::u16string ExtractFilePath(const std::u16string& path, char16_t separator)
{
    const size_t at = path.rfind(separator);
    // Without the separator the whole text comes back, not an empty one.
    return at == std::u16string::npos ? path : path.substr(0, at);
}

namespace {
size_t LastSep(const std::u16string& p)
{
    const size_t a = p.rfind(u'\\'), b = p.rfind(u'/');
    // npos is the largest size_t, so taking the larger value would return it whenever one kind of
    // separator is absent.
    if (a == std::u16string::npos)
        return b;
    if (b == std::u16string::npos)
        return a;
    return a > b ? a : b;
}
}  // namespace

std::u16string RemoveExtension(const std::u16string& path)
{
    const size_t dot = path.rfind(u'.');
    const size_t sep = LastSep(path);
    // A dot before the last separator belongs to a folder name: "/a.b/c" has no extension.
    if (dot == std::u16string::npos || (sep != std::u16string::npos && dot < sep))
        return path;
    return path.substr(0, dot);
}

std::u16string GetFileExtension(const std::u16string& path)
{
    const size_t dot = path.rfind(u'.');
    const size_t sep = LastSep(path);
    if (dot == std::u16string::npos || (sep != std::u16string::npos && dot < sep))
        return std::u16string();
    // The dot is part of the result, and only the last extension counts: "b.tar.gz" gives ".gz".
    return path.substr(dot);
}

std::u16string GetDriveRoot(const std::u16string& path, char16_t)
{
    return (!path.empty() && IsSep(path[0])) ? u"/" : std::u16string();
}

// Only puts the current folder in front of a relative path; "." and ".." parts are not resolved
// and links are not followed. Empty also comes back when the current folder cannot be read.
std::u16string GetFullPath(const std::u16string& path)
{
    if (path.empty())
        return path;
    std::u16string p = Slashes(path);
    if (p[0] != u'/') {
        char cwd[PATH_MAX];
        if (!getcwd(cwd, sizeof cwd))
            return std::u16string();
        p = Utf8ToUtf16(cwd) + u"/" + p;
    }
    if (p.size() > 260)
        p.resize(260);
    return p;
}
