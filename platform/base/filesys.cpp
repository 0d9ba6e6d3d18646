/*
 * Gives Win32-style file calls over POSIX ones. A caller's path goes through ToPosixPath, which
 * puts a drive letter under the home folder, turns backslashes into slashes and converts the bytes
 * to UTF-8, and then ResolvePath, which looks up components that do not exist as written without
 * regard to case. Names go back to callers as Windows-1252 through PathFromPosix. New contents for
 * ordinary files are written to a temporary neighbour, synced, and then renamed or linked into
 * place. CFileFind reads and sorts a folder once in FindFile, and FindNextFile walks that
 * snapshot.
 */
#include "base/filesys.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool IsSep(char c) { return c == '\\' || c == '/'; }

bool IsDriveLetter(const char* p)
{
    return ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z')) && p[1] == ':';
}

bool Exists(const std::string& p)
{
    struct stat st;
    // lstat does not follow links, so a link whose target is gone still counts as existing and
    // blocks MoveFile from taking its name.
    return !p.empty() && lstat(p.c_str(), &st) == 0;
}

// Copies in the bytes of text and 0 when they fit; the size needed otherwise.
DWORD CopyOut(const CString& text, DWORD bufferLength, LPTSTR buffer)
{
    const DWORD n = static_cast<DWORD>(text.GetLength());
    // The size asked for includes the 0 byte, the length returned on success does not: "/tmp/"
    // gives 5 when it fits and 6 when the buffer is shorter than 6 bytes. Nothing is written in
    // the second case.
    if (!buffer || bufferLength < n + 1)
        return n + 1;
    std::memcpy(buffer, text.GetString(), n + 1);
    return n;
}

std::string DirOf(const std::string& posix)
{
    const size_t slash = posix.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return posix.substr(0, slash);
}

} // namespace

// ---- paths -------------------------------------------------------------

namespace {

std::string HomePosix()
{
    std::string home;
    if (const char* h = std::getenv("HOME"); h && *h)
        home = h;
    else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
        home = pw->pw_dir;
    else
        home = "/";
    // ToPosixPath adds its own slash after the home folder, so trailing ones go; a lone "/" stays.
    while (home.size() > 1 && home.back() == '/')
        home.pop_back();
    return home;
}

} // namespace

CString GetHomeFolder()
{
    return PathFromPosix(HomePosix());
}

// Works on the text alone and follows no link. A ".." at the root is dropped, so "/a/../../b"
// gives "/b"; a relative path gives an empty text.
std::string LexicallyNormalAbsolute(const std::string& posix)
{
    if (posix.empty() || posix[0] != '/')
        return std::string();
    std::vector<std::string> parts;
    size_t pos = 0;
    while (pos <= posix.size()) {
        size_t next = posix.find('/', pos);
        if (next == std::string::npos)
            next = posix.size();
        const std::string part = posix.substr(pos, next - pos);
        pos = next + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    std::string out;
    for (const std::string& p : parts)
        out += "/" + p;
    return out.empty() ? "/" : out;
}

// The drive letter itself is not kept, so every drive leads to the home folder. With the home
// folder /home/me, "C:\Parts\\a.txt" becomes "/home/me/Parts/a.txt": the separator after the colon
// merges with the slash already added, and the double one shrinks to one.
std::string ToPosixPath(const char* path)
{
    if (!path)
        return std::string();
    std::string rest;
    const char* p = path;
    std::string out;
    if (IsDriveLetter(p)) {
        out = HomePosix();
        p += 2;
        if (out != "/")
            out += '/';
    }
    bool lastSep = !out.empty() && out.back() == '/';
    for (; *p; ++p) {
        if (IsSep(*p)) {
            if (!lastSep)
                rest += '/';
            lastSep = true;
        } else {
            rest += *p;
            lastSep = false;
        }
    }
    // Only the caller's part is converted; the home folder is already in the file system's own
    // bytes.
    return out + Cp1252ToUtf8(rest);
}

CString PathFromPosix(const std::string& posix)
{
    return CString(Utf8ToCp1252(posix));
}

std::string ResolvePath(const char* path)
{
    const std::string posix = ToPosixPath(path);
    // An exact spelling wins over any case variant and costs no folder scan. Null or empty input
    // ends here as an empty text, which the callers take as failure.
    if (posix.empty() || Exists(posix))
        return posix;

    std::string out = posix[0] == '/' ? "/" : "";
    size_t i = out.size();
    bool lost = false; // a component was found nowhere: keep the rest as written
    while (i < posix.size()) {
        size_t j = posix.find('/', i);
        if (j == std::string::npos)
            j = posix.size();
        const std::string comp = posix.substr(i, j - i);
        std::string chosen = comp;
        // Handles targets that do not exist yet: with a folder /data/Parts, "/data/PARTS/new.txt"
        // gives "/data/Parts/new.txt". The folder is found by case, the new name is not and stays
        // as typed.
        if (!lost && comp != "." && comp != ".." && !Exists(out + comp)) {
            // Set before the search and cleared only by a match, so a folder that cannot be opened
            // counts as holding no match.
            lost = true;
            if (DIR* d = opendir(out.empty() ? "." : out.c_str())) {
                // Both names are compared as Windows-1252, the byte set that FoldFileNameChar
                // works on.
                const std::string want = Utf8ToCp1252(comp);
                std::string best;
                while (const dirent* e = readdir(d)) {
                    if (FileNamesEqual(Utf8ToCp1252(e->d_name).c_str(), want.c_str())) {
                        // several spellings: the first in byte order, so the choice is stable
                        if (best.empty() || std::strcmp(e->d_name, best.c_str()) < 0)
                            best = e->d_name;
                    }
                }
                closedir(d);
                if (!best.empty()) {
                    chosen = best;
                    lost = false;
                }
            }
        }
        out += chosen;
        if (j < posix.size())
            out += '/';
        i = j + 1;
    }
    return out;
}

CString GetProgramFolder()
{
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return CString();
    const std::string exe(buf, static_cast<size_t>(n));
    return PathFromPosix(DirOf(exe));
}

const char* PathFindFileName(const char* path)
{
    if (!path)
        return nullptr;
    const char* name = path;
    if (IsDriveLetter(path))
        name = path + 2;
    for (const char* p = name; *p; ++p) {
        // Moves on only when a name follows the separator, so a trailing separator stays with the
        // last component: "a\b\" gives "b\". The result points into the caller's text.
        if (IsSep(*p) && p[1] && !IsSep(p[1]))
            name = p + 1;
    }
    return name;
}

// Returns the last dot of the file name, or the terminating 0 when there is none, so the result
// can be subtracted from the start of the name. "part.tar.gz" gives ".gz", and a dot in a folder
// name does not count.
const char* PathFindExtension(const char* path)
{
    if (!path)
        return nullptr;
    const char* name = PathFindFileName(path);
    const char* dot = nullptr;
    const char* p = name;
    for (; *p; ++p) {
        if (*p == '.')
            dot = p;
        else if (IsSep(*p))
            dot = nullptr;
    }
    return dot ? dot : p;
}

BOOL PathFileExists(LPCTSTR path)
{
    struct stat st;
    const std::string p = ResolvePath(path);
    // stat follows links, so a link whose target is gone gives FALSE here although Exists accepts
    // it.
    return !p.empty() && stat(p.c_str(), &st) == 0;
}

// ---- names ---------------------------------------------------------------

unsigned char FoldFileNameChar(unsigned char c)
{
    if (c >= 'a' && c <= 'z')
        return static_cast<unsigned char>(c - 'a' + 'A');
    // In this range the small letters lie 0x20 above their capitals, such as 0xE9 and 0xC9. 0xF7
    // is the division sign and would otherwise fold onto the multiplication sign at 0xD7.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return static_cast<unsigned char>(c - 0x20);
    // These letters have capitals that do not lie 0x20 below them, so each is mapped singly.
    switch (c) {
    case 0x9A: return 0x8A; // š
    case 0x9C: return 0x8C; // œ
    case 0x9E: return 0x8E; // ž
    case 0xFF: return 0x9F; // ÿ
    default: return c;
    }
}

bool FileNamesEqual(const char* a, const char* b)
{
    if (!a || !b)
        return a == b;
    for (; *a && *b; ++a, ++b) {
        if (FoldFileNameChar(static_cast<unsigned char>(*a)) != FoldFileNameChar(static_cast<unsigned char>(*b)))
            return false;
    }
    // Equal only when both texts ended together, so a name never equals its own prefix.
    return *a == *b;
}

namespace {

// Iterative matcher: on a mismatch it goes back to the last "*" and lets it
// take one more character, so the work stays proportional to name × pattern.
bool MatchRange(const char* n, const char* nEnd, const char* p, const char* pEnd)
{
    const char* star = nullptr;
    const char* starName = nullptr;
    while (n < nEnd) {
        // Tested before the literal comparison, so a "*" in the pattern is a wildcard even where
        // the name holds that character. The star first takes no characters at all.
        if (p < pEnd && *p == '*') {
            star = p++;
            starName = n;
        } else if (p < pEnd && (*p == '?' || FoldFileNameChar(static_cast<unsigned char>(*p)) == FoldFileNameChar(static_cast<unsigned char>(*n)))) {
            ++p;
            ++n;
        } else if (star) {
            // Matching "abab" with "*ab" first finds "ab" at 0 with characters left over, retries
            // from 1, and from 2 reaches both ends together.
            p = star + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    // Stars left at the end of the pattern match the empty rest of the name.
    while (p < pEnd && *p == '*')
        ++p;
    return p == pEnd;
}

} // namespace

bool WildcardMatch(const char* name, const char* pattern)
{
    if (!name || !pattern)
        return false;
    const char* nEnd = name + std::strlen(name);
    const char* pEnd = pattern + std::strlen(pattern);
    if (MatchRange(name, nEnd, pattern, pEnd))
        return true;
    // A final ".*" also accepts a name without any dot: "*.*" fails on "README" at first, is
    // shortened to "*" and then matches.
    if (pEnd - pattern >= 2 && pEnd[-1] == '*' && pEnd[-2] == '.' && !std::strchr(name, '.'))
        return MatchRange(name, nEnd, pattern, pEnd - 2);
    return false;
}

// ---- attributes and file operations ------------------------------------

DWORD GetFileAttributes(LPCTSTR path)
{
    struct stat st;
    const std::string p = ResolvePath(path);
    if (p.empty() || stat(p.c_str(), &st) != 0)
        return INVALID_FILE_ATTRIBUTES;
    DWORD a = 0;
    if (S_ISDIR(st.st_mode))
        a |= FILE_ATTRIBUTE_DIRECTORY;
    // Looks at the owner's write bit alone, not at whether this process may write the file.
    if (!(st.st_mode & S_IWUSR))
        a |= FILE_ATTRIBUTE_READONLY;
    return a ? a : FILE_ATTRIBUTE_NORMAL;
}

BOOL CreateDirectory(LPCTSTR path, void*)
{
    std::string p = ResolvePath(path);
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    // The parent must exist, and a folder that is already there gives FALSE. CreateDirectoryTree
    // is the form that accepts both cases.
    return !p.empty() && mkdir(p.c_str(), 0777) == 0;
}

BOOL CreateDirectoryTree(LPCTSTR path)
{
    std::string p = ResolvePath(path);
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    if (p.empty())
        return FALSE;
    struct stat st;
    for (size_t i = 1; i <= p.size(); ++i) {
        // Stops at each slash and at the end, so "/a/b" is handled as "/a" and then "/a/b".
        // Starting at 1 skips the root.
        if (i < p.size() && p[i] != '/')
            continue;
        const std::string part = p.substr(0, i);
        if (stat(part.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode))
                return FALSE;
            continue;
        }
        // Another process may create the folder between stat and mkdir, so EEXIST is no failure;
        // the stat after the loop checks that the result is a folder.
        if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
            return FALSE;
    }
    return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

BOOL DeleteFile(LPCTSTR path)
{
    struct stat st;
    const std::string p = ResolvePath(path);
    // lstat looks at a link itself, so a link to a folder is removed as a link and its target
    // stays.
    if (p.empty() || lstat(p.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return FALSE;
    return unlink(p.c_str()) == 0;
}

namespace {

// Every byte written, retried on interrupts.
bool WriteAll(int fd, const char* data, size_t size)
{
    for (size_t done = 0; done < size;) {
        const ssize_t w = write(fd, data + done, size - done);
        if (w < 0 && errno == EINTR)
            continue;
        // A result of 0 counts as failure, since repeating a write that makes no progress could
        // loop forever.
        if (w <= 0)
            return false;
        done += static_cast<size_t>(w);
    }
    return true;
}

// Writes all bytes of from into a new temporary file beside to, then renames
// it over to. The temporary file is removed on any failure.
bool CopyReplacing(const std::string& from, const std::string& to, bool failIfExists)
{
    const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    struct stat st;
    if (fstat(in, &st) != 0 || S_ISDIR(st.st_mode)) {
        close(in);
        return false;
    }
    // The temporary file sits in the target's folder because rename and link work only within one
    // file system. mkstemp replaces the X characters in place, so tmp then holds the real name.
    std::string tmp = to + ".XXXXXX";
    const int out = mkstemp(tmp.data());
    if (out < 0) {
        close(in);
        return false;
    }
    bool ok = true;
    char buf[65536];
    for (;;) {
        const ssize_t n = read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) { ok = false; break; }
        if (n == 0) break;
        if (!WriteAll(out, buf, static_cast<size_t>(n))) { ok = false; break; }
    }
    close(in);
    // mkstemp creates the file for its owner alone, so the source's permission bits are set here.
    // The sync comes before the rename so that the target name is not given to data still waiting
    // to be written.
    ok = ok && fchmod(out, st.st_mode & 07777) == 0 && fsync(out) == 0;
    // close stands first in the expression so that it runs even after an earlier failure.
    ok = close(out) == 0 && ok;
    if (ok) {
        if (failIfExists) {
            // link() refuses an existing target: no window in which another
            // file under that name could be overwritten.
            ok = link(tmp.c_str(), to.c_str()) == 0;
        } else {
            ok = rename(tmp.c_str(), to.c_str()) == 0;
        }
    }
    // After a successful link the file has two names and the temporary one must go; after a
    // successful rename it is already gone.
    if (!ok || failIfExists)
        unlink(tmp.c_str());
    return ok;
}

} // namespace

BOOL CopyFile(LPCTSTR existing, LPCTSTR target, BOOL failIfExists)
{
    const std::string from = ResolvePath(existing);
    const std::string to = ResolvePath(target);
    if (from.empty() || to.empty())
        return FALSE;
    if (Exists(to)) {
        if (failIfExists)
            return FALSE;
        struct stat a, b;
        // Equal device and inode numbers mean one file, even when reached by different spellings,
        // links or hard links.
        if (stat(from.c_str(), &a) == 0 && stat(to.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino)
            return TRUE; // copying a file onto itself
    }
    return CopyReplacing(from, to, failIfExists);
}

bool IsSpecialFile(LPCTSTR path)
{
    const std::string posix = ResolvePath(path);
    struct stat st;
    return !posix.empty() && stat(posix.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

BOOL WriteFileReplacing(LPCTSTR path, const std::string& bytes)
{
    const std::string to = ResolvePath(path);
    if (to.empty())
        return FALSE;
    // A device or pipe has to be written in place, since renaming a new file over it would replace
    // it with an ordinary file.
    if (IsSpecialFile(path)) {
        const int fd = open(to.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            return FALSE;
        const bool written = WriteAll(fd, bytes.data(), bytes.size());
        return close(fd) == 0 && written;
    }
    // One temporary name per file: a stale one from a crash is overwritten, never a link followed.
    const std::string tmp = to + ".~new";
    // Mode 0600 keeps the new contents to the owner until the final permissions are set below.
    const int out = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0)
        return FALSE;
    bool ok = WriteAll(out, bytes.data(), bytes.size());
    // The old file's permissions, else those a new file gets.
    struct stat st;
    mode_t mode;
    if (stat(to.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        // umask reports the current mask only by setting another, so the old value is put back at
        // once. With a mask of 022 a new file gets 0644.
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    ok = ok && fchmod(out, mode) == 0 && fsync(out) == 0;
    ok = close(out) == 0 && ok;
    ok = ok && rename(tmp.c_str(), to.c_str()) == 0;
    if (!ok)
        unlink(tmp.c_str());
    return ok;
}

BOOL MoveFile(LPCTSTR existing, LPCTSTR target)
{
    const std::string from = ResolvePath(existing);
    const std::string to = ResolvePath(target);
    // rename would silently replace an existing target, so one is refused beforehand.
    if (from.empty() || to.empty() || !Exists(from) || Exists(to))
        return FALSE;
    if (rename(from.c_str(), to.c_str()) == 0)
        return TRUE;
    // EXDEV means that the two paths lie on different file systems, the one rename failure that
    // copying can get round.
    if (errno != EXDEV)
        return FALSE;
    // another file system: copy, then remove the original
    if (!CopyReplacing(from, to, true))
        return FALSE;
    return unlink(from.c_str()) == 0;
}

DWORD GetTempPath(DWORD bufferLength, LPTSTR buffer)
{
    std::string dir = "/tmp";
    if (const char* t = std::getenv("TMPDIR"); t && *t) {
        struct stat st;
        // TMPDIR counts only when it names an existing folder; otherwise "/tmp" stays. The result
        // ends in one slash, so a file name can be appended directly.
        if (stat(t, &st) == 0 && S_ISDIR(st.st_mode))
            dir = t;
    }
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    if (dir != "/")
        dir += '/';
    return CopyOut(PathFromPosix(dir), bufferLength, buffer);
}

UINT GetTempFileName(LPCTSTR path, LPCTSTR prefix, UINT unique, LPTSTR out)
{
    if (!path || !out)
        return 0;
    CString folder(path);
    if (folder.IsEmpty())
        folder = ".";
    if (!IsSep(folder[folder.GetLength() - 1]))
        folder += '/';
    const CString pre = CString(prefix ? prefix : "").Left(3);

    auto formName = [&](UINT n) {
        CString name;
        // Folder "/tmp", prefix "mivo" and number 0x1A2B give "/tmp/miv1A2B.tmp". Only the low 16
        // bits of the number enter the name.
        name.Format("%s%s%X.tmp", folder.GetString(), pre.GetString(), n & 0xFFFF);
        return name;
    };
    auto copyName = [&](const CString& name) {
        // The call takes no buffer length, so out must have room for MAX_PATH bytes, the 0
        // included.
        if (name.GetLength() >= MAX_PATH)
            return false;
        std::memcpy(out, name.GetString(), static_cast<size_t>(name.GetLength()) + 1);
        return true;
    };

    // A number chosen by the caller only forms the name; no file is created or looked for.
    if (unique != 0)
        return copyName(formName(unique)) ? unique : 0;

    std::random_device rd;
    const UINT start = (rd() & 0xFFFF) | 1;
    for (UINT k = 0; k < 0xFFFF; ++k) {
        // The number wraps after 0xFFFF, and 0 becomes 1 because a result of 0 means failure.
        const UINT n = ((start + k) & 0xFFFF) ? ((start + k) & 0xFFFF) : 1;
        const CString name = formName(n);
        const std::string p = ResolvePath(name);
        // O_EXCL makes the check and the creation one step, so two processes cannot get the same
        // name. The empty file stays behind to hold it.
        const int fd = open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            close(fd);
            if (!copyName(name)) {
                unlink(p.c_str());
                return 0;
            }
            return n;
        }
        if (errno != EEXIST)
            return 0;
    }
    return 0;
}

DWORD GetCurrentDirectory(DWORD bufferLength, LPTSTR buffer)
{
    std::string cwd(4096, '\0');
    // ERANGE means that the buffer was too short, so it is doubled and the call repeated; any
    // other error gives 0.
    while (!getcwd(cwd.data(), cwd.size())) {
        if (errno != ERANGE)
            return 0;
        cwd.resize(cwd.size() * 2);
    }
    cwd.resize(std::strlen(cwd.c_str()));
    return CopyOut(PathFromPosix(cwd), bufferLength, buffer);
}

// ---- finding files -----------------------------------------------------

CFileFind::CFileFind() = default;

CFileFind::~CFileFind() = default;

void CFileFind::Close()
{
    m_entries.clear();
    // -1 stands before the first entry, so the getters return empty values until FindNextFile has
    // been called.
    m_current = -1;
    m_root.Empty();
}

BOOL CFileFind::FindFile(LPCTSTR pattern)
{
    Close();
    const CString pat = pattern && *pattern ? CString(pattern) : CString("*.*");
    const char* namePart = PathFindFileName(pat);
    // The folder part keeps its separator; it is empty for a bare pattern, which then searches the
    // current folder.
    const CString folder = pat.Left(static_cast<int>(namePart - pat.GetString()));
    const CString namePattern(namePart);
    if (namePattern.IsEmpty())
        return FALSE;

    std::string dir = folder.IsEmpty() ? std::string(".") : ResolvePath(folder);
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    DIR* d = opendir(dir.c_str());
    if (!d)
        return FALSE;
    m_root = PathFromPosix(dir == "/" ? dir : dir + "/");
    while (const dirent* e = readdir(d)) {
        Entry entry{PathFromPosix(e->d_name), 0, false, false};
        if (!WildcardMatch(entry.name, namePattern))
            continue;
        struct stat st;
        const std::string full = (dir == "/" ? dir : dir + "/") + e->d_name;
        // When stat fails, as for a link without a target, the entry is still listed, with length
        // 0 and both flags false.
        if (stat(full.c_str(), &st) == 0) {
            entry.length = static_cast<ULONGLONG>(st.st_size);
            entry.directory = S_ISDIR(st.st_mode);
            entry.readOnly = !(st.st_mode & S_IWUSR);
        }
        m_entries.push_back(std::move(entry));
    }
    closedir(d);
    std::sort(m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) {
        // name order without regard to case, byte order between spellings
        const char* x = a.name;
        const char* y = b.name;
        for (; *x && *y; ++x, ++y) {
            const unsigned char fx = FoldFileNameChar(static_cast<unsigned char>(*x));
            const unsigned char fy = FoldFileNameChar(static_cast<unsigned char>(*y));
            if (fx != fy)
                return fx < fy;
        }
        // One name is a prefix of the other here, and the shorter sorts first.
        if (*x || *y)
            return *y != 0;
        return std::strcmp(a.name, b.name) < 0;
    });
    if (m_entries.empty()) {
        m_root.Empty();
        return FALSE;
    }
    return TRUE;
}

// The result tells whether more entries follow the one just reached. With two entries the first
// call gives TRUE and the second FALSE, yet both calls reach an entry, so a loop must still handle
// the current one after FALSE. Further calls stay on the last entry.
BOOL CFileFind::FindNextFile()
{
    if (m_current + 1 >= static_cast<int>(m_entries.size()))
        return FALSE;
    ++m_current;
    return m_current + 1 < static_cast<int>(m_entries.size());
}

const CFileFind::Entry* CFileFind::Current() const
{
    if (m_current < 0 || m_current >= static_cast<int>(m_entries.size()))
        return nullptr;
    return &m_entries[static_cast<size_t>(m_current)];
}

CString CFileFind::GetFileName() const
{
    const Entry* e = Current();
    return e ? e->name : CString();
}

CString CFileFind::GetFilePath() const
{
    const Entry* e = Current();
    return e ? m_root + e->name : CString();
}

CString CFileFind::GetFileTitle() const
{
    const Entry* e = Current();
    if (!e)
        return CString();
    // The extension pointer lies inside the name, so the distance to it is the length of the
    // title: "part.tar.gz" gives "part.tar".
    const char* ext = PathFindExtension(e->name);
    return e->name.Left(static_cast<int>(ext - e->name.GetString()));
}

CString CFileFind::GetRoot() const
{
    return m_root;
}

ULONGLONG CFileFind::GetLength() const
{
    const Entry* e = Current();
    return e ? e->length : 0;
}

BOOL CFileFind::IsDirectory() const
{
    const Entry* e = Current();
    return e && e->directory;
}

BOOL CFileFind::IsReadOnly() const
{
    const Entry* e = Current();
    return e && e->readOnly;
}

BOOL CFileFind::IsDots() const
{
    const Entry* e = Current();
    return e && e->directory && (e->name == "." || e->name == "..");
}

// Judges the text alone and touches no disk. "C:", "C:\" and "/" are fixed drives, while "C:\x",
// an empty text and null are no root.
UINT GetDriveType(LPCTSTR root)
{
    const std::string r = root ? root : "";
    auto sep = [](char c) { return c == '\\' || c == '/'; };
    const bool letter = r.size() >= 2 && ((r[0] >= 'A' && r[0] <= 'Z') || (r[0] >= 'a' && r[0] <= 'z')) && r[1] == ':';
    if (letter && (r.size() == 2 || (r.size() == 3 && sep(r[2]))))
        return DRIVE_FIXED;
    if (r.size() == 1 && sep(r[0]))
        return DRIVE_FIXED;
    return DRIVE_NO_ROOT_DIR;
}
