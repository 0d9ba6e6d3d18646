#include "Unzipper.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "UpdaterPaths.h"
#include "base/widetext.h"

namespace {

std::string Posix(const std::u16string& path)
{
    std::string p = Utf16ToUtf8(path);
    for (char& c : p)
        if (c == '\\')
            c = '/';
    return p;
}

std::u16string LowerAscii(std::u16string s)
{
    for (char16_t& c : s)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    return s;
}

bool MatchesExtension(const std::u16string& name, const std::u16string& extension)
{
    if (extension.empty())
        return true;
    const size_t dot = name.rfind(u'.');
    const size_t slash = name.find_last_of(u"/\\");
    if (dot == std::u16string::npos || (slash != std::u16string::npos && slash > dot))
        return false;
    return LowerAscii(name.substr(dot + 1)) == LowerAscii(extension);
}

std::string RealFolder(const std::string& path)
{
    char buf[PATH_MAX];
    return realpath(path.c_str(), buf) ? std::string(buf) : std::string();
}

bool Inside(const std::string& path, const std::string& folder)
{
    return !folder.empty() && !path.empty()
           && (path == folder || (path.compare(0, folder.size(), folder) == 0 && path.size() > folder.size()
                                  && (path[folder.size()] == '/' || folder == "/")));
}

}  // namespace

bool CreateFolder(const std::u16string& path)
{
    std::string p = Posix(path);
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    if (p.empty())
        return false;
    struct stat st{};
    if (::stat(p.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    const size_t slash = p.rfind('/');
    if (slash != std::string::npos && slash > 0 && !CreateFolder(Utf8ToUtf16(p.substr(0, slash))))
        return false;
    if (::mkdir(p.c_str(), 0755) != 0 && errno != EEXIST)
        return false;
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CreateFilePath(const std::u16string& path)
{
    const std::string p = Posix(path);
    const size_t slash = p.rfind('/');
    if (slash == std::string::npos)
        return true;
    if (slash == 0)
        return true;
    return CreateFolder(Utf8ToUtf16(p.substr(0, slash)));
}

bool CUnzipper::IsSafeEntryName(const std::u16string& name)
{
    if (name.empty() || name[0] == u'/' || name[0] == u'\\')
        return false;
    if (name.size() >= 2 && name[1] == u':')
        return false;
    size_t pos = 0;
    while (pos <= name.size()) {
        size_t next = name.find_first_of(u"/\\", pos);
        if (next == std::u16string::npos)
            next = name.size();
        const std::u16string part = name.substr(pos, next - pos);
        if (part == u"..")
            return false;
        for (char16_t c : part)
            if (c < 0x20)
                return false;
        pos = next + 1;
    }
    return true;
}

bool CUnzipper::OpenZip(const std::u16string& path)
{
    CloseZip();
    if (path.empty())
        return false;
    const std::u16string full = GetFullPath(path);
    m_zip = unzOpen(Posix(full).c_str());
    if (!m_zip) {
        // Nothing but an end record that counts no entry: an empty archive.
        std::string bytes(23, '\0');
        if (FILE* f = std::fopen(Posix(full).c_str(), "rb")) {
            bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
            std::fclose(f);
        }
        else
            bytes.clear();
        m_empty = bytes.size() >= 22 && bytes.compare(0, 4, "PK\x05\x06") == 0 && bytes[8] == 0 && bytes[9] == 0
                  && bytes[10] == 0 && bytes[11] == 0
                  && bytes.size() == 22u + (static_cast<unsigned char>(bytes[20]) | static_cast<unsigned char>(bytes[21]) << 8);
    }
    if (m_zip || m_empty)
        m_outputFolder = RemoveExtension(full);
    return m_zip != nullptr || m_empty;
}

bool CUnzipper::CloseZip()
{
    m_empty = false;
    if (!m_zip) {
        m_outputFolder.clear();
        return true;
    }
    unzCloseCurrentFile(m_zip);
    const bool ok = unzClose(m_zip) == UNZ_OK;
    m_zip = nullptr;
    m_outputFolder.clear();
    return ok;
}

int CUnzipper::GetFileCount() const
{
    if (!m_zip)
        return 0;
    unz_global_info info{};
    if (unzGetGlobalInfo(m_zip, &info) != UNZ_OK)
        return 0;
    return static_cast<int>(info.number_entry);
}

bool CUnzipper::GetFileInfo(UnzipFileInfo& out) const
{
    if (!m_zip)
        return false;
    unz_file_info info{};
    char name[PATH_MAX + 1] = {};
    char comment[256] = {};
    if (unzGetCurrentFileInfo(m_zip, &info, name, sizeof name - 1, nullptr, 0, comment, sizeof comment - 1) != UNZ_OK)
        return false;
    out.fileName = Utf8ToUtf16(name);
    out.comment = Utf8ToUtf16(comment);
    out.versionMadeBy = static_cast<uint32_t>(info.version);
    out.versionNeeded = static_cast<uint32_t>(info.version_needed);
    out.flag = static_cast<uint32_t>(info.flag);
    out.compressionMethod = static_cast<uint32_t>(info.compression_method);
    out.dosDate = static_cast<uint32_t>(info.dosDate);
    out.crc = static_cast<uint32_t>(info.crc);
    out.compressedSize = static_cast<uint32_t>(info.compressed_size);
    out.uncompressedSize = static_cast<uint32_t>(info.uncompressed_size);
    out.internalAttributes = static_cast<uint32_t>(info.internal_fa);
    out.externalAttributes = static_cast<uint32_t>(info.external_fa);
    const bool unix = (out.versionMadeBy >> 8) == 3;
    const uint32_t unixMode = out.externalAttributes >> 16;
    out.symbolicLink = unix && (unixMode & S_IFMT) == S_IFLNK;
    out.folder = (out.externalAttributes & 0x10) != 0 || (unix && (unixMode & S_IFMT) == S_IFDIR)
                 || (!out.fileName.empty() && (out.fileName.back() == u'/' || out.fileName.back() == u'\\'));
    return true;
}

bool CUnzipper::GotoFirstFile(const std::u16string& extension)
{
    if (!m_zip || unzGoToFirstFile(m_zip) != UNZ_OK)
        return false;
    if (extension.empty())
        return true;
    UnzipFileInfo info;
    if (GetFileInfo(info) && MatchesExtension(info.fileName, extension))
        return true;
    return GotoNextFile(extension);
}

bool CUnzipper::GotoNextFile(const std::u16string& extension)
{
    if (!m_zip)
        return false;
    while (unzGoToNextFile(m_zip) == UNZ_OK) {
        UnzipFileInfo info;
        if (extension.empty() || (GetFileInfo(info) && MatchesExtension(info.fileName, extension)))
            return true;
    }
    return false;
}

bool CUnzipper::SetFileModTime(const std::string& path, uint32_t d)
{
    struct tm t{};
    t.tm_year = static_cast<int>((d >> 25) & 0x7F) + 80;
    t.tm_mon = static_cast<int>((d >> 21) & 0x0F) - 1;
    t.tm_mday = static_cast<int>((d >> 16) & 0x1F);
    t.tm_hour = static_cast<int>((d >> 11) & 0x1F);
    t.tm_min = static_cast<int>((d >> 5) & 0x3F);
    t.tm_sec = static_cast<int>(d & 0x1F) * 2;
    t.tm_isdst = -1;
    const time_t when = mktime(&t);
    if (when == static_cast<time_t>(-1))
        return false;
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = when;
    times[1].tv_nsec = 0;
    return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

bool CUnzipper::UnzipFile(const std::u16string& folderIn, bool ignoreFilePath)
{
    m_lastTarget.clear();
    if (!m_zip)
        return false;
    std::string folder = Posix(folderIn.empty() ? m_outputFolder : folderIn);
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (folder.empty() || !CreateFolder(Utf8ToUtf16(folder)))
        return false;
    const std::string realFolder = RealFolder(folder);
    UnzipFileInfo info;
    if (!GetFileInfo(info) || info.symbolicLink || !IsSafeEntryName(info.fileName))
        return false;
    std::string name = Posix(info.fileName);
    if (info.folder) {
        if (ignoreFilePath)
            return true;
        const std::string target = folder + "/" + name;
        if (!CreateFolder(Utf8ToUtf16(target)) || !Inside(RealFolder(target), realFolder))
            return false;
        m_lastTarget = target;
        return true;
    }
    if (ignoreFilePath) {
        const size_t slash = name.rfind('/');
        if (slash != std::string::npos)
            name = name.substr(slash + 1);
    }
    const std::string target = folder + "/" + name;
    if (!CreateFilePath(Utf8ToUtf16(target)))
        return false;
    const std::string parent = target.substr(0, target.rfind('/'));
    if (!Inside(RealFolder(parent), realFolder))
        return false;
    struct stat existing{};
    if (::lstat(target.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode))
        return false;
    if (unzOpenCurrentFile(m_zip) != UNZ_OK)
        return false;
    std::string temp = target + ".updtmp-XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        unzCloseCurrentFile(m_zip);
        return false;
    }
    bool ok = true;
    char buf[2048];
    for (;;) {
        const int n = unzReadCurrentFile(m_zip, buf, sizeof buf);
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        if (::write(fd, buf, static_cast<size_t>(n)) != n) {
            ok = false;
            break;
        }
    }
    // A CRC error shows at the close of the entry.
    ok = unzCloseCurrentFile(m_zip) == UNZ_OK && ok;
    mode_t mode = 0644;
    if ((info.versionMadeBy >> 8) == 3 && (info.externalAttributes >> 16) != 0)
        mode = (info.externalAttributes >> 16) & 0777;
    if (info.externalAttributes & 0x01)
        mode &= ~static_cast<mode_t>(0222);
    ok = ok && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && SetFileModTime(temp, info.dosDate);
    ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    m_lastTarget = target;
    return true;
}
