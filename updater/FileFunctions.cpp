#include "FileFunctions.h"

#include "Md5.h"
#include "UpdaterSettings.h"
#include "VersionInfo.h"

#include "base/widetext.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Posix(const std::u16string& path)
{
    std::u16string p = path;
    for (char16_t& c : p)
        if (c == u'\\')
            c = u'/';
    return Utf16ToUtf8(p);
}

std::u16string ReplacePass(const std::u16string& text, const std::u16string& var, const std::u16string& value)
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
    out += text.substr(from);
    return out;
}

std::u16string ReplaceVariable(std::u16string text, const std::u16string& var, const std::u16string& value)
{
    if (value.find(var) != std::u16string::npos)
        return ReplacePass(text, var, value);  // inserted once, not expanded again
    // Repeated while a pass still finds it (an occurrence formed by a value and its neighbours).
    for (int guard = 0; guard < 64 && text.find(var) != std::u16string::npos; ++guard)
        text = ReplacePass(text, var, value);
    return text;
}

template <typename F>
void Walk(const std::string& folder, bool sub, F onFile)
{
    DIR* d = opendir(folder.c_str());
    if (!d)
        return;
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string path = folder + "/" + name;
        struct stat st{};
        if (lstat(path.c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            if (sub)
                Walk(path, sub, onFile);
        } else if (S_ISREG(st.st_mode)) {
            onFile(st);
        }
    }
    closedir(d);
}

int64_t LeadingNumber(const std::u16string& s)
{
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+'))
        negative = s[i++] == u'-';
    int64_t v = 0;
    while (i < s.size() && s[i] >= u'0' && s[i] <= u'9' && v < (int64_t(1) << 40))
        v = v * 10 + (s[i++] - u'0');
    return negative ? -v : v;
}

std::vector<std::u16string> SplitVersion(const std::u16string& v)
{
    const std::u16string sep = CFileFunctions::FindVersionSeparator(v);
    std::vector<std::u16string> parts;
    if (sep.empty()) {
        parts.push_back(v);
    } else {
        size_t from = 0;
        while (parts.size() < 50) {
            const size_t at = v.find(sep[0], from);
            if (at == std::u16string::npos) {
                parts.push_back(v.substr(from));
                break;
            }
            parts.push_back(v.substr(from, at - from));
            from = at + 1;
        }
    }
    for (std::u16string& p : parts) {
        std::u16string q;
        for (char16_t c : p)
            if (c != u' ')
                q += c;
        p = q;
    }
    return parts;
}

std::u16string FormatTime(const std::u16string& path, bool withTime)
{
    struct stat st{};
    char buf[64];
    if (stat(Posix(path).c_str(), &st) != 0)
        return withTime ? u"1970-01-01/00:00:00" : u"1970-01-01";
    std::tm tm{};
    const time_t t = st.st_mtime;
    localtime_r(&t, &tm);
    if (withTime)
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d/%02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                      tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    else
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    return WideFromAscii(buf);
}

}  // namespace

std::u16string ExpandCredentials(const std::u16string& text, const std::u16string& ftpUser,
                                 const std::u16string& ftpPassword, const std::u16string& httpUser,
                                 const std::u16string& httpPassword)
{
    std::u16string t = ReplaceVariable(text, u"%ftpusername%", ftpUser);
    t = ReplaceVariable(t, u"%ftppassword%", ftpPassword);
    t = ReplaceVariable(t, u"%httpusername%", httpUser);
    return ReplaceVariable(t, u"%httppassword%", httpPassword);
}

CFileFunctions& CFileFunctions::Instance()
{
    static CFileFunctions f;
    return f;
}

int32_t CFileFunctions::GetFileSize(const std::u16string& path) const
{
    const int fd = open(Posix(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st{};
    const bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    close(fd);
    return ok ? static_cast<int32_t>(static_cast<uint32_t>(st.st_size)) : -1;
}

int64_t CFileFunctions::GetFolderSize(const std::u16string& folder, bool withSubfolders) const
{
    int64_t total = 0;
    Walk(Posix(folder), withSubfolders, [&](const struct stat& st) { total += st.st_size; });
    return total;
}

int32_t CFileFunctions::CountFiles(const std::u16string& folder, bool withSubfolders) const
{
    int32_t n = 0;
    Walk(Posix(folder), withSubfolders, [&](const struct stat&) { ++n; });
    return n;
}

bool CFileFunctions::CreateFolderTree(const std::u16string& path) const
{
    std::string p = Posix(path);
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    struct stat st{};
    if (stat(p.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    const size_t slash = p.rfind('/');
    if (slash == std::string::npos)
        return true;
    const std::string parent = p.substr(0, slash);
    if (!parent.empty() && !CreateFolderTree(Utf8ToUtf16(parent)))
        return false;
    if (stat(p.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    return mkdir(p.c_str(), 0777) == 0 || errno == EEXIST;
}

void CFileFunctions::DeleteFolder(const std::u16string& folder, bool removeFolder) const
{
    std::string f = Posix(folder);
    while (f.size() > 1 && f.back() == '/')
        f.pop_back();
    if (DIR* d = opendir(f.c_str())) {
        std::vector<std::string> names;
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        closedir(d);
        for (const std::string& name : names) {
            const std::string path = f + "/" + name;
            struct stat st{};
            if (lstat(path.c_str(), &st) != 0)
                continue;
            if (S_ISDIR(st.st_mode)) {
                chmod(path.c_str(), (st.st_mode | S_IWUSR | S_IXUSR | S_IRUSR) & 07777);
                DeleteFolder(Utf8ToUtf16(path + "/"), true);
            } else {
                unlink(path.c_str());  // a read-only file goes too; a link, not its target
            }
        }
    }
    if (removeFolder)
        rmdir(f.c_str());
}

std::u16string CFileFunctions::GetFileVersion(const std::u16string& path) const
{
    CVersionInfo info;
    if (!info.Load(Posix(path)))
        return u"0.0.0.0";
    return Utf8ToUtf16(info.GetFileVersion());
}

std::u16string CFileFunctions::GetFileDate(const std::u16string& path) const
{
    return FormatTime(path, false);
}

std::u16string CFileFunctions::GetFileDateTime(const std::u16string& path) const
{
    return FormatTime(path, true);
}

std::u16string CFileFunctions::GetFileHash(const std::u16string& path) const
{
    MD5_CTX ctx;
    if (MD5File(Posix(path), 0, &ctx) == 0)
        return std::u16string();
    return WideFromAscii(MD5DigestText(ctx));
}

std::u16string CFileFunctions::GetRegistryRoot(const std::u16string& path)
{
    const size_t at = path.find(u'\\');
    return at == std::u16string::npos ? path : path.substr(0, at);
}

std::u16string CFileFunctions::GetRegistrySubKey(const std::u16string& path)
{
    const size_t first = path.find(u'\\');
    if (first == std::u16string::npos)
        return path;
    const std::u16string rest = path.substr(first + 1);
    const size_t last = rest.rfind(u'\\');
    return last == std::u16string::npos ? rest : rest.substr(0, last);
}

std::u16string CFileFunctions::GetRegistryValueName(const std::u16string& path)
{
    const size_t at = path.rfind(u'\\');
    return at == std::u16string::npos ? path : path.substr(at + 1);
}

std::u16string CFileFunctions::ExpandCredentials(const std::u16string& text) const
{
    const CUpdaterSettings& s = CUpdaterSettings::Instance();
    return ::ExpandCredentials(text, s.GetFtpUserName(), s.GetFtpPassword(), s.GetHttpUserName(),
                               s.GetHttpPassword());
}

std::u16string CFileFunctions::FindVersionSeparator(const std::u16string& version)
{
    for (char16_t c : {u'.', u',', u'_', u'|', u'-', u' '})
        if (version.find(c) != std::u16string::npos)
            return std::u16string(1, c);
    return std::u16string();
}

int CFileFunctions::CompareVersions(const std::u16string& first, const std::u16string& second)
{
    const std::vector<std::u16string> a = SplitVersion(first), b = SplitVersion(second);
    for (size_t i = 0; i < 50; ++i) {
        const int64_t x = i < a.size() ? LeadingNumber(a[i]) : 0;
        const int64_t y = i < b.size() ? LeadingNumber(b[i]) : 0;
        if (x != y)
            return x > y ? 1 : 2;
    }
    return 0;
}

std::u16string RemoveBracketedSuffix(const std::u16string& text)
{
    const size_t at = text.rfind(u'(');
    std::u16string t = at == std::u16string::npos ? text : text.substr(0, at);
    while (!t.empty() && (t.back() == u' ' || t.back() == u'\t'))
        t.pop_back();
    return t;
}

CTemporaryFiles& CTemporaryFiles::Instance()
{
    static CTemporaryFiles list;
    return list;
}

bool CTemporaryFiles::Add(const std::u16string& path)
{
    if (static_cast<int>(m_paths.size()) >= kCapacity)
        return false;
    m_paths.push_back(path);
    return true;
}

void CTemporaryFiles::DeleteAll()
{
    for (const std::u16string& p : m_paths)
        unlink(Posix(p).c_str());
    m_paths.clear();
}
