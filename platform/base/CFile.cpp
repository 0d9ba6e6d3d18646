/*
 * Gives disk files on POSIX descriptors, a buffered text and binary layer over them, and a file
 * held in memory. Opening goes through OpenDescriptor, which resolves the path, opens it and
 * checks it against a process-wide list of open files under one mutex; closing takes the entry off
 * that list. CStdioFile puts a read buffer and a write buffer above CFile::Read and CFile::Write,
 * and at most one of them holds bytes at a time, so switching direction first flushes or seeks
 * back. Failures are kept in the object's m_error and shown by the return value; nothing here
 * throws on a failed system call.
 */
#include "base/CFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/filesys.h"

namespace {

// ---- sharing inside the process ----------------------------------------

enum : unsigned { accessRead = 1, accessWrite = 2 };

// One open file. Device and inode identify it, so two paths or links that lead to the same file
// still meet in the sharing check. The owner's address is only the key by which Unregister finds
// the record.
struct OpenRecord {
    dev_t dev;
    ino_t ino;
    unsigned access;
    unsigned deny;
    const CFile* owner;
};

// Never destroyed: files closed by static destructors still find them.
std::mutex& ShareMutex()
{
    static auto* m = new std::mutex;
    return *m;
}

// Callers hold ShareMutex for as long as they use the returned list.
std::vector<OpenRecord>& OpenFiles()
{
    static auto* files = new std::vector<OpenRecord>;
    return *files;
}

// Must pick the same access as the switch in OpenDescriptor that builds the open flags, or the
// sharing check would judge a different access than the descriptor has. Any value other than write
// or read-write counts as reading.
unsigned AccessOf(UINT flags)
{
    switch (flags & 3) {
    case CFile::modeWrite: return accessWrite;
    case CFile::modeReadWrite: return accessRead | accessWrite;
    default: return accessRead;
    }
}

// The accesses this opener refuses to others. Any sharing value not listed denies nothing.
unsigned DenyOf(UINT flags)
{
    switch (flags & 0x70) {
    case CFile::shareExclusive: return accessRead | accessWrite;
    case CFile::shareDenyWrite: return accessWrite;
    case CFile::shareDenyRead: return accessRead;
    default: return 0;
    }
}

void Unregister(const CFile* owner)
{
    std::lock_guard<std::mutex> lock(ShareMutex());
    auto& files = OpenFiles();
    files.erase(std::remove_if(files.begin(), files.end(), [owner](const OpenRecord& r) { return r.owner == owner; }),
                files.end());
}

// Fixes a relative path to the directory current at this moment, so a later change of directory
// does not alter the path an open file remembers. When the current directory can't be read, the
// path comes back unchanged.
std::string Absolute(const std::string& posix)
{
    if (!posix.empty() && posix[0] == '/')
        return posix;
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd))
        return posix;
    std::string base(cwd);
    // In the root directory "a.txt" becomes "/a.txt", not "//a.txt".
    if (base != "/")
        base += '/';
    return base + posix;
}

void FillStatus(const struct stat& st, const std::string& posix, CFileStatus& status)
{
    status.m_ctime = st.st_ctime;
    status.m_mtime = st.st_mtime;
    status.m_atime = st.st_atime;
    status.m_size = static_cast<ULONGLONG>(st.st_size);
    status.m_attribute = 0;
    if (S_ISDIR(st.st_mode))
        status.m_attribute |= FILE_ATTRIBUTE_DIRECTORY;
    // Looks at the owner's write bit alone, so it does not tell whether this process may write the
    // file.
    if (!(st.st_mode & S_IWUSR))
        status.m_attribute |= FILE_ATTRIBUTE_READONLY;
    status.m_szFullName = PathFromPosix(Absolute(posix));
}

void Report(CFileException* error, int cause, int osError, LPCTSTR path)
{
    if (error)
        error->Set(cause, osError, CString(path));
}

} // namespace

// ---- CFileException ----------------------------------------------------

int CFileException::OsErrorToCause(int osError)
{
    // Zero maps to none, which lets OpenDescriptor convert its failure code before it knows
    // whether there was one.
    switch (osError) {
    case 0: return none;
    case ENOENT: return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return badPath;
    case EMFILE:
    case ENFILE: return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EEXIST: return accessDenied;
    case EBADF: return invalidFile;
    case EBUSY: return sharingViolation;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return diskFull;
    case EINVAL:
    case ESPIPE:
    case EOVERFLOW: return badSeek;
    case EIO: return hardIO;
    default: return genericException;
    }
}

// ---- CFile -------------------------------------------------------------

CFile::CFile() = default;

// The call is qualified because the derived part is already destroyed here. A derived class that
// buffers data has to close in its own destructor, as CStdioFile does; otherwise its pending bytes
// would not reach the file.
CFile::~CFile()
{
    if (m_fd >= 0)
        CFile::Close();
}

// Records the failure with the path of the open file. OpenDescriptor sets m_error directly
// instead, since m_path is still empty while it runs.
void CFile::Fail(int cause, int osError)
{
    m_error.Set(cause, osError, m_path);
}

// Opens, checks and registers the file; m_fd and m_path are set only when all steps succeeded. On
// failure the object stays closed, and the cause goes both to m_error and to the caller's error
// object if there is one.
BOOL CFile::OpenDescriptor(LPCTSTR path, UINT flags, CFileException* error)
{
    if (m_fd >= 0)
        Close();
    m_error.Clear();
    m_path.Empty();
    m_flags = flags;
    const std::string posix = ResolvePath(path);
    if (posix.empty()) {
        m_error.Set(CFileException::badPath, ENOENT, CString(path));
        Report(error, CFileException::badPath, ENOENT, path);
        return FALSE;
    }
    int oflags = O_CLOEXEC;
    switch (flags & 3) {
    case modeWrite: oflags |= O_WRONLY; break;
    case modeReadWrite: oflags |= O_RDWR; break;
    default: oflags |= O_RDONLY; break;
    }
    if (flags & modeCreate)
        oflags |= O_CREAT;

    const unsigned access = AccessOf(flags);
    const unsigned deny = DenyOf(flags);
    int fd;
    {
        // The lock covers open, sharing check, truncation and registration together. Released in
        // between, two threads could both pass the check before either was on the list.
        std::lock_guard<std::mutex> lock(ShareMutex());
        do {
            fd = open(posix.c_str(), oflags, 0666);
        } while (fd < 0 && errno == EINTR);
        int failure = fd < 0 ? errno : 0;
        int cause = CFileException::OsErrorToCause(failure);
        struct stat st{};
        if (fd >= 0 && fstat(fd, &st) != 0) {
            failure = errno;
            cause = CFileException::OsErrorToCause(failure);
        } else if (fd >= 0 && S_ISDIR(st.st_mode)) {
            // The system lets a directory be opened for reading, so it has to be turned away here.
            failure = EISDIR;
            cause = CFileException::accessDenied;
        } else if (fd >= 0) {
            for (const OpenRecord& r : OpenFiles()) {
                // Tested both ways: what we want against what the other denies, and what the other
                // has against what we deny. If a reader opened with shareDenyWrite, a later
                // modeWrite fails on the first test; if a writer that denies nothing came first, a
                // later shareDenyWrite fails on the second.
                if (r.dev == st.st_dev && r.ino == st.st_ino && ((access & r.deny) || (r.access & deny))) {
                    failure = EBUSY;
                    cause = CFileException::sharingViolation;
                    break;
                }
            }
        }
        // Empty the file only once the sharing check passed.
        if (!failure && (flags & modeCreate) && !(flags & modeNoTruncate) && ftruncate(fd, 0) != 0) {
            failure = errno;
            cause = CFileException::OsErrorToCause(failure);
        }
        if (failure) {
            if (fd >= 0)
                close(fd);
            m_error.Set(cause, failure, CString(path));
            Report(error, cause, failure, path);
            return FALSE;
        }
        OpenFiles().push_back(OpenRecord{st.st_dev, st.st_ino, access, deny, this});
    }
    m_fd = fd;
    m_path = PathFromPosix(Absolute(posix));
    if (error)
        error->Clear();
    return TRUE;
}

// Only forgets the descriptor; the caller saves m_fd beforehand and closes it afterwards.
// Unregistering comes first because the open descriptor keeps the inode number in use: once
// closed, a deleted file's number could go to a new file, which would then match the stale record.
// m_path stays, so a failing close can still name the file.
void CFile::CloseDescriptor()
{
    Unregister(this);
    m_fd = -1;
}

BOOL CFile::Open(LPCTSTR path, UINT flags, CFileException* error)
{
    return OpenDescriptor(path, flags, error);
}

// Repeats short reads until count bytes are in. Fewer means the end of the file or an error, and
// only the error is recorded in m_error; the bytes read before it still count.
UINT CFile::Read(void* buffer, UINT count)
{
    if (m_fd < 0) {
        Fail(CFileException::invalidFile, EBADF);
        return 0;
    }
    char* p = static_cast<char*>(buffer);
    UINT done = 0;
    while (done < count) {
        const ssize_t n = read(m_fd, p + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            Fail(CFileException::OsErrorToCause(errno), errno);
            break;
        }
        if (n == 0)
            break;
        done += static_cast<UINT>(n);
    }
    return done;
}

BOOL CFile::Write(const void* buffer, UINT count)
{
    if (m_fd < 0) {
        Fail(CFileException::invalidFile, EBADF);
        return FALSE;
    }
    const char* p = static_cast<const char*>(buffer);
    UINT done = 0;
    while (done < count) {
        const ssize_t n = write(m_fd, p + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A write that accepts nothing is treated as a full disk, so the loop can't spin forever.
        // Part of the block may already be in the file when FALSE is returned.
        if (n <= 0) {
            const int e = n < 0 ? errno : ENOSPC;
            Fail(CFileException::OsErrorToCause(e), e);
            return FALSE;
        }
        done += static_cast<UINT>(n);
    }
    return TRUE;
}

ULONGLONG CFile::Seek(LONGLONG offset, UINT from)
{
    if (m_fd < 0) {
        Fail(CFileException::invalidFile, EBADF);
        return seekError;
    }
    // Any origin other than current or end counts from the beginning.
    const int whence = from == current ? SEEK_CUR : from == end ? SEEK_END : SEEK_SET;
    const off_t r = lseek(m_fd, static_cast<off_t>(offset), whence);
    if (r < 0) {
        Fail(CFileException::badSeek, errno);
        return seekError;
    }
    return static_cast<ULONGLONG>(r);
}

ULONGLONG CFile::GetPosition() const
{
    if (m_fd < 0)
        return 0;
    const off_t r = lseek(m_fd, 0, SEEK_CUR);
    return r < 0 ? 0 : static_cast<ULONGLONG>(r);
}

ULONGLONG CFile::GetLength() const
{
    struct stat st;
    if (m_fd < 0 || fstat(m_fd, &st) != 0)
        return 0;
    return static_cast<ULONGLONG>(st.st_size);
}

BOOL CFile::SetLength(ULONGLONG length)
{
    if (m_fd < 0) {
        Fail(CFileException::invalidFile, EBADF);
        return FALSE;
    }
    if (ftruncate(m_fd, static_cast<off_t>(length)) != 0) {
        Fail(CFileException::OsErrorToCause(errno), errno);
        return FALSE;
    }
    return TRUE;
}

BOOL CFile::Flush()
{
    if (m_fd < 0)
        return FALSE;
    // EINVAL and EROFS mean that the descriptor does not support syncing, as with a pipe, so there
    // is nothing to report.
    if (fsync(m_fd) != 0 && errno != EINVAL && errno != EROFS) {
        Fail(CFileException::OsErrorToCause(errno), errno);
        return FALSE;
    }
    return TRUE;
}

BOOL CFile::Close()
{
    if (m_fd < 0)
        return TRUE;
    const int fd = m_fd;
    CloseDescriptor();
    // EINTR is not retried: Linux has released the descriptor by then, and its number may already
    // belong to a file opened by another thread. Other errors matter, because a delayed write
    // failure can first show up here.
    if (close(fd) != 0 && errno != EINTR) {
        Fail(CFileException::OsErrorToCause(errno), errno);
        return FALSE;
    }
    return TRUE;
}

void CFile::Abort()
{
    if (m_fd < 0)
        return;
    const int fd = m_fd;
    CloseDescriptor();
    close(fd);
}

CString CFile::GetFileName() const
{
    return CString(PathFindFileName(m_path));
}

CString CFile::GetFileTitle() const
{
    const CString name = GetFileName();
    const char* ext = PathFindExtension(name);
    // The subtraction needs both pointers in the same string, hence the local name. For
    // "plan.v2.txt" the extension starts at 7, which leaves "plan.v2".
    return name.Left(static_cast<int>(ext - name.GetString()));
}

BOOL CFile::GetStatus(CFileStatus& status) const
{
    struct stat st;
    if (m_fd < 0 || fstat(m_fd, &st) != 0)
        return FALSE;
    FillStatus(st, ToPosixPath(m_path), status);
    status.m_size = GetLength(); // includes data still buffered
    return TRUE;
}

BOOL CFile::GetStatus(LPCTSTR path, CFileStatus& status)
{
    struct stat st;
    const std::string posix = ResolvePath(path);
    if (posix.empty() || stat(posix.c_str(), &st) != 0)
        return FALSE;
    FillStatus(st, posix, status);
    return TRUE;
}

BOOL CFile::Remove(LPCTSTR path, CFileException* error)
{
    const std::string posix = ResolvePath(path);
    struct stat st;
    // lstat looks at a link itself, so a link whose target is gone can still be removed; unlink
    // then removes the link and not the target.
    if (posix.empty() || lstat(posix.c_str(), &st) != 0) {
        Report(error, CFileException::fileNotFound, ENOENT, path);
        return FALSE;
    }
    if (S_ISDIR(st.st_mode)) {
        Report(error, CFileException::accessDenied, EISDIR, path);
        return FALSE;
    }
    if (unlink(posix.c_str()) != 0) {
        Report(error, CFileException::OsErrorToCause(errno), errno, path);
        return FALSE;
    }
    return TRUE;
}

BOOL CFile::Rename(LPCTSTR oldPath, LPCTSTR newPath, CFileException* error)
{
    const std::string from = ResolvePath(oldPath);
    const std::string to = ResolvePath(newPath);
    struct stat st;
    if (from.empty() || lstat(from.c_str(), &st) != 0) {
        Report(error, CFileException::fileNotFound, ENOENT, oldPath);
        return FALSE;
    }
    if (to.empty()) {
        Report(error, CFileException::badPath, ENOENT, newPath);
        return FALSE;
    }
    if (rename(from.c_str(), to.c_str()) == 0)
        return TRUE;
    // Saved at once, since later calls may overwrite errno.
    const int e = errno;
    if (e == EXDEV && !S_ISDIR(st.st_mode)) {
        // another file system: a copy that replaces the target in one step,
        // then the original goes
        if (::CopyFile(oldPath, newPath, FALSE) && unlink(from.c_str()) == 0)
            return TRUE;
        Report(error, CFileException::OsErrorToCause(errno), errno, oldPath);
        return FALSE;
    }
    Report(error, CFileException::OsErrorToCause(e), e, oldPath);
    return FALSE;
}

// ---- CStdioFile --------------------------------------------------------

namespace {
constexpr size_t kStdioBuffer = 4096;
}

CStdioFile::CStdioFile() = default;

CStdioFile::~CStdioFile()
{
    if (m_fd >= 0)
        CStdioFile::Close();
}

BOOL CStdioFile::Open(LPCTSTR path, UINT flags, CFileException* error)
{
    // Closing comes before the reset below, which would otherwise discard bytes still waiting for
    // the previous file.
    if (m_fd >= 0)
        Close();
    m_rpos = m_rend = 0;
    m_wbuf.clear();
    if (!OpenDescriptor(path, flags, error))
        return FALSE;
    m_rbuf.resize(kStdioBuffer);
    return TRUE;
}

// Hands the waiting bytes to the file. The swap empties m_wbuf before the write, so after a
// failure the same bytes are not written again by a later flush or by Close.
bool CStdioFile::FlushWrites()
{
    if (m_wbuf.empty())
        return true;
    std::string pending;
    pending.swap(m_wbuf);
    return CFile::Write(pending.data(), static_cast<UINT>(pending.size()));
}

// Moves the descriptor back to the position the caller has reached. With 4096 bytes read and 100
// consumed, it seeks back 3996, to 100. Without this, a write would land behind the bytes read
// ahead. If the seek fails, the buffer is kept and the position stays as it was.
bool CStdioFile::DropReadAhead()
{
    if (m_rend > m_rpos) {
        const off_t back = static_cast<off_t>(m_rend - m_rpos);
        if (lseek(m_fd, -back, SEEK_CUR) < 0) {
            Fail(CFileException::badSeek, errno);
            return false;
        }
    }
    m_rpos = m_rend = 0;
    return true;
}

// Returns true when at least one unread byte is buffered. Pending writes go out first, so the read
// starts behind them and the two buffers are never filled together. False stands for the end, an
// error or a closed file.
bool CStdioFile::FillBuffer()
{
    if (m_rpos < m_rend)
        return true;
    if (m_fd < 0 || !FlushWrites())
        return false;
    m_rpos = 0;
    m_rend = CFile::Read(m_rbuf.data(), static_cast<UINT>(m_rbuf.size()));
    return m_rend > 0;
}

int CStdioFile::RawPeek()
{
    if (!FillBuffer())
        return -1;
    // Through unsigned char, so the byte 0xFF gives 255 and can't be mistaken for the -1 of the
    // end.
    return static_cast<unsigned char>(m_rbuf[m_rpos]);
}

int CStdioFile::RawGet()
{
    if (!FillBuffer())
        return -1;
    return static_cast<unsigned char>(m_rbuf[m_rpos++]);
}

UINT CStdioFile::Read(void* buffer, UINT count)
{
    if (m_fd < 0) {
        Fail(CFileException::invalidFile, EBADF);
        return 0;
    }
    char* out = static_cast<char*>(buffer);
    UINT done = 0;
    if (IsText()) {
        while (done < count) {
            int c = RawGet();
            if (c < 0)
                break;
            // Only a CR directly before LF is dropped; a lone CR is passed on. The peek may refill
            // the buffer, which is harmless because the CR is already held in c.
            if (c == '\r' && RawPeek() == '\n')
                c = RawGet();
            out[done++] = static_cast<char>(c);
        }
        return done;
    }
    while (done < count) {
        // Applies only once the buffer is used up, to keep the bytes in order. A request for 10000
        // bytes with 96 buffered copies those 96, then reads 9904 directly.
        if (m_rpos == m_rend && count - done >= m_rbuf.size()) {
            // large block: straight from the file
            if (!FlushWrites())
                break;
            const UINT n = CFile::Read(out + done, count - done);
            done += n;
            break;
        }
        if (!FillBuffer())
            break;
        const size_t n = std::min<size_t>(m_rend - m_rpos, count - done);
        std::memcpy(out + done, m_rbuf.data() + m_rpos, n);
        m_rpos += n;
        done += static_cast<UINT>(n);
    }
    return done;
}

// TRUE may only mean that the bytes are buffered; a disk error can surface in a later Write,
// Flush, Seek or Close. In text mode each LF is stored as CR LF, so the file grows by more than
// count.
BOOL CStdioFile::Write(const void* buffer, UINT count)
{
    if (m_fd < 0) {
        Fail(CFileException::invalidFile, EBADF);
        return FALSE;
    }
    if (!DropReadAhead())
        return FALSE;
    const char* p = static_cast<const char*>(buffer);
    if (IsText()) {
        for (UINT i = 0; i < count; ++i) {
            if (p[i] == '\n')
                m_wbuf += '\r';
            m_wbuf += p[i];
        }
    } else {
        m_wbuf.append(p, count);
    }
    if (m_wbuf.size() >= kStdioBuffer)
        return FlushWrites();
    return TRUE;
}

ULONGLONG CStdioFile::Seek(LONGLONG offset, UINT from)
{
    if (m_fd < 0) {
        Fail(CFileException::invalidFile, EBADF);
        return seekError;
    }
    if (!FlushWrites())
        return seekError;
    // A relative offset counts from the caller's position, not from the descriptor's, which is
    // ahead by the unread bytes. With the descriptor at 4096 and 100 bytes consumed, an offset of
    // 10 leads to 110.
    if (from == current) {
        offset += static_cast<LONGLONG>(GetPosition());
        from = begin;
    }
    if (!DropReadAhead())
        return seekError;
    return CFile::Seek(offset, from);
}

ULONGLONG CStdioFile::GetPosition() const
{
    if (m_fd < 0)
        return 0;
    const off_t r = lseek(m_fd, 0, SEEK_CUR);
    if (r < 0)
        return 0;
    // Unread bytes are behind the descriptor and waiting writes are ahead of it. After 4096 bytes
    // read and 100 consumed this gives 4096 - 3996 + 0 = 100.
    return static_cast<ULONGLONG>(r) - (m_rend - m_rpos) + m_wbuf.size();
}

ULONGLONG CStdioFile::GetLength() const
{
    const ULONGLONG onDisk = CFile::GetLength();
    if (m_wbuf.empty())
        return onDisk;
    // Waiting bytes lengthen the file only if they reach past its end. In a file of 100 bytes, 20
    // waiting at 100 give 120, while 20 waiting at 10 end at 30 and the length stays 100.
    return std::max<ULONGLONG>(onDisk, GetPosition());
}

BOOL CStdioFile::SetLength(ULONGLONG length)
{
    // Bytes read ahead are dropped, as they could lie beyond the new end. A closed file skips the
    // seek and is left to CFile::SetLength, which records the error.
    if (!FlushWrites() || (m_fd >= 0 && !DropReadAhead()))
        return FALSE;
    return CFile::SetLength(length);
}

BOOL CStdioFile::Flush()
{
    // Passes the buffer to the system without the fsync that CFile::Flush does.
    return m_fd >= 0 && FlushWrites();
}

BOOL CStdioFile::Close()
{
    if (m_fd < 0)
        return TRUE;
    // Has to run while the descriptor is open. The file is closed even if this fails, and the
    // result is FALSE if either step failed.
    const bool written = FlushWrites();
    m_rpos = m_rend = 0;
    const BOOL closed = CFile::Close();
    return written && closed;
}

void CStdioFile::Abort()
{
    m_wbuf.clear();
    m_rpos = m_rend = 0;
    CFile::Abort();
}

// Collects a line across as many buffer fills as it needs, in text and binary mode alike. An empty
// line gives TRUE with an empty string, and so does a last line without LF give TRUE; FALSE means
// that no byte was left.
BOOL CStdioFile::ReadString(CString& line)
{
    line.Empty();
    if (m_fd < 0)
        return FALSE;
    std::string& s = line.str();
    bool any = false;
    for (;;) {
        if (!FillBuffer())
            break;
        any = true;
        const char* begin = m_rbuf.data() + m_rpos;
        const char* lf = static_cast<const char*>(std::memchr(begin, '\n', m_rend - m_rpos));
        if (!lf) {
            // The line goes on in the next fill. A CR that ends this one is kept in s, which is
            // why CR is removed only after the loop.
            s.append(begin, m_rend - m_rpos);
            m_rpos = m_rend;
            continue;
        }
        s.append(begin, static_cast<size_t>(lf - begin));
        m_rpos += static_cast<size_t>(lf - begin) + 1;
        break;
    }
    // LF and the CR before it (text mode would have turned that pair into LF
    // anyway; a CR before CR LF stays, as Windows leaves it)
    if (!s.empty() && s.back() == '\r')
        s.pop_back();
    return any;
}

// Unlike the CString version, keeps the LF, which tells a complete line from a cut one. With max
// 4, "abcdef" and LF come as "abc", "def" and the LF alone.
LPTSTR CStdioFile::ReadString(LPTSTR buffer, UINT max)
{
    if (!buffer || max == 0 || m_fd < 0)
        return nullptr;
    UINT n = 0;
    bool atEnd = false;
    // Leaves one byte for the terminator. With max 1 nothing is read and the result is an empty
    // string, even at the end.
    while (n + 1 < max) {
        int c = RawGet();
        if (c < 0) {
            atEnd = true;
            break;
        }
        if (IsText() && c == '\r' && RawPeek() == '\n')
            c = RawGet();
        buffer[n++] = static_cast<char>(c);
        if (c == '\n')
            break;
    }
    buffer[n] = 0;
    return n == 0 && atEnd ? nullptr : buffer;
}

BOOL CStdioFile::WriteString(LPCTSTR text)
{
    if (!text)
        return TRUE;
    return Write(text, static_cast<UINT>(std::strlen(text)));
}

// ---- CMemFile ----------------------------------------------------------

CMemFile::CMemFile(UINT growBytes) : m_grow(growBytes ? growBytes : 1024) {}

CMemFile::~CMemFile() = default;

BOOL CMemFile::Open(LPCTSTR path, UINT, CFileException* error)
{
    Report(error, CFileException::genericException, EINVAL, path);
    return FALSE;
}

UINT CMemFile::Read(void* buffer, UINT count)
{
    // The position may lie past the end after a Seek; without this test the subtraction below
    // would wrap around.
    if (m_pos >= m_data.size())
        return 0;
    const size_t n = std::min<size_t>(count, m_data.size() - m_pos);
    std::memcpy(buffer, m_data.data() + m_pos, n);
    m_pos += n;
    return static_cast<UINT>(n);
}

// Writes at the position and extends the data as needed. A gap left by seeking past the end is
// filled with zeros: 10 bytes held, position 20 and 4 bytes written give 24, with 10 to 19 zero.
BOOL CMemFile::Write(const void* buffer, UINT count)
{
    const size_t endPos = m_pos + count;
    if (endPos > m_data.size()) {
        // At least by the grow step, and by half of what it holds: a long run of small
        // writes (a document written into memory) costs linear time, not quadratic.
        if (endPos > m_data.capacity())
            m_data.reserve(std::max<size_t>((endPos / m_grow + 1) * m_grow, m_data.capacity() + m_data.capacity() / 2));
        // With a step of 1024 and a capacity of 8192, an end at 8200 reserves 12288: half as much
        // again beats the 9216 of the next step.
        m_data.resize(endPos, 0);
    }
    // memcpy must not be given a null pointer even for zero bytes, so an empty write skips it.
    if (count)
        std::memcpy(m_data.data() + m_pos, buffer, count);
    m_pos = endPos;
    return TRUE;
}

ULONGLONG CMemFile::Seek(LONGLONG offset, UINT from)
{
    const LONGLONG base = from == current ? static_cast<LONGLONG>(m_pos)
                          : from == end   ? static_cast<LONGLONG>(m_data.size())
                                          : 0;
    // Refuses a target before the start, compared this way so that no negative position is formed.
    // A target past the end is accepted and changes nothing until a Write.
    if (offset < -base) {
        Fail(CFileException::badSeek, EINVAL);
        return seekError;
    }
    m_pos = static_cast<size_t>(base + offset);
    return m_pos;
}

ULONGLONG CMemFile::GetPosition() const
{
    return m_pos;
}

ULONGLONG CMemFile::GetLength() const
{
    return m_data.size();
}

BOOL CMemFile::SetLength(ULONGLONG length)
{
    m_data.resize(static_cast<size_t>(length), 0);
    // Shortening pulls the position back to the new end, whereas CFile::SetLength leaves the
    // position where it was.
    if (m_pos > m_data.size())
        m_pos = m_data.size();
    return TRUE;
}

BOOL CMemFile::Flush()
{
    return TRUE;
}

// Frees the contents, so they have to be read out before. The object can then be written again as
// an empty file.
BOOL CMemFile::Close()
{
    m_data.clear();
    m_data.shrink_to_fit();
    m_pos = 0;
    return TRUE;
}

void CMemFile::Abort()
{
    Close();
}
