// Files: CFile (unbuffered, binary), CStdioFile (buffered, text or binary
// lines) and CMemFile (a growable memory buffer), with the open modes and
// results of the Windows framework. Failures are returned as codes and kept
// in the file's last error; nothing throws.
//
// Paths go through ResolvePath (base/filesys.h): both separators, drive
// letters, case-insensitive look-up. GetFilePath gives the resolved POSIX path.
//
// Sharing is emulated inside the process: while a file is open with
// shareExclusive, shareDenyWrite or shareDenyRead, an open of the same file
// (under any name) that the first one denies is refused with
// CFileException::sharingViolation, and so is an open that would deny
// access that another open already has. Other processes are not affected.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "base/CString.h"
#include "base/wintypes.h"

class CFileException {
public:
    enum {
        none,
        genericException,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile,
    };

    CFileException() = default;
    CFileException(int cause, LONG osError = -1, const char* fileName = nullptr)
        : m_cause(cause), m_lOsError(osError), m_strFileName(fileName) {}

    // The cause that matches an errno value.
    static int OsErrorToCause(int osError);
    void Set(int cause, LONG osError, const CString& fileName)
    {
        m_cause = cause;
        m_lOsError = osError;
        m_strFileName = fileName;
    }
    void Clear() { Set(none, -1, CString()); }

    int m_cause = none;
    LONG m_lOsError = -1;
    CString m_strFileName;
};

struct CFileStatus {
    std::time_t m_ctime = 0; // status change (creation on Windows)
    std::time_t m_mtime = 0; // last modification
    std::time_t m_atime = 0; // last access
    ULONGLONG m_size = 0;
    BYTE m_attribute = 0;    // FILE_ATTRIBUTE_READONLY / FILE_ATTRIBUTE_DIRECTORY bits
    CString m_szFullName;    // resolved absolute path
};

class CFile {
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
    };
    enum SeekPosition : UINT { begin = 0, current = 1, end = 2 };
    static constexpr ULONGLONG seekError = ~0ULL;

    CFile();
    virtual ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // modeCreate creates or empties the file (keeps it with modeNoTruncate);
    // without modeCreate the file must exist. Folders cannot be opened.
    virtual BOOL Open(LPCTSTR path, UINT flags, CFileException* error = nullptr);
    // Bytes read; fewer than asked at the end of the file, 0 on error.
    virtual UINT Read(void* buffer, UINT count);
    // TRUE when every byte was written.
    virtual BOOL Write(const void* buffer, UINT count);
    // The new position, or seekError (a position before the start is refused).
    virtual ULONGLONG Seek(LONGLONG offset, UINT from);
    void SeekToBegin() { Seek(0, begin); }
    ULONGLONG SeekToEnd() { return Seek(0, end); }
    virtual ULONGLONG GetPosition() const;
    virtual ULONGLONG GetLength() const;
    virtual BOOL SetLength(ULONGLONG length);
    // Writes buffered data and asks the system to put it on the disk.
    virtual BOOL Flush();
    // FALSE when pending data could not be written.
    virtual BOOL Close();
    // Closes without reporting errors.
    virtual void Abort();

    BOOL IsOpen() const { return m_fd >= 0; }
    CString GetFilePath() const { return m_path; }
    CString GetFileName() const;
    CString GetFileTitle() const;
    BOOL GetStatus(CFileStatus& status) const;
    // The last failure of this file (cause none after success).
    const CFileException& GetError() const { return m_error; }

    static BOOL Remove(LPCTSTR path, CFileException* error = nullptr);
    // Replaces an existing target in one step (readers see the old or the new
    // file, never a mixture), also across file systems.
    static BOOL Rename(LPCTSTR oldPath, LPCTSTR newPath, CFileException* error = nullptr);
    static BOOL GetStatus(LPCTSTR path, CFileStatus& status);

protected:
    // Opens the descriptor for the flags and registers the sharing; shared by
    // CFile and CStdioFile.
    BOOL OpenDescriptor(LPCTSTR path, UINT flags, CFileException* error);
    void CloseDescriptor();
    void Fail(int cause, int osError);

    int m_fd = -1;
    UINT m_flags = 0;
    CString m_path;
    CFileException m_error;
};

class CStdioFile : public CFile {
public:
    CStdioFile();
    ~CStdioFile() override;

    // Without typeBinary the file is a text file: every LF written becomes
    // CR LF, and CR LF reads as LF, as Windows text files do.
    BOOL Open(LPCTSTR path, UINT flags, CFileException* error = nullptr) override;
    UINT Read(void* buffer, UINT count) override;
    BOOL Write(const void* buffer, UINT count) override;
    ULONGLONG Seek(LONGLONG offset, UINT from) override;
    ULONGLONG GetPosition() const override;
    ULONGLONG GetLength() const override;
    BOOL SetLength(ULONGLONG length) override;
    BOOL Flush() override;
    BOOL Close() override;
    void Abort() override;

    // Reads up to LF; the LF and a CR before it are dropped. FALSE at the end
    // of the file when nothing was read.
    BOOL ReadString(CString& line);
    // Up to max - 1 bytes, stopping after an LF, which is kept (text mode
    // gives LF for CR LF); 0-terminated. nullptr at the end of the file.
    LPTSTR ReadString(LPTSTR buffer, UINT max);
    BOOL WriteString(LPCTSTR text);

    BOOL IsText() const { return (m_flags & typeBinary) == 0; }

private:
    int RawPeek();           // next raw byte without consuming it, -1 at the end
    int RawGet();            // next raw byte, -1 at the end
    bool FillBuffer();
    bool FlushWrites();
    bool DropReadAhead();    // puts the descriptor back at the logical position

    std::vector<char> m_rbuf;
    size_t m_rpos = 0;
    size_t m_rend = 0;
    std::string m_wbuf;
};

class CMemFile : public CFile {
public:
    explicit CMemFile(UINT growBytes = 1024);
    ~CMemFile() override;

    // A memory file is never opened by name.
    BOOL Open(LPCTSTR path, UINT flags, CFileException* error = nullptr) override;
    UINT Read(void* buffer, UINT count) override;
    BOOL Write(const void* buffer, UINT count) override;
    ULONGLONG Seek(LONGLONG offset, UINT from) override;
    ULONGLONG GetPosition() const override;
    ULONGLONG GetLength() const override;
    BOOL SetLength(ULONGLONG length) override;
    BOOL Flush() override;
    // Empties the memory file.
    BOOL Close() override;
    void Abort() override;

private:
    std::vector<BYTE> m_data;
    size_t m_pos = 0;
    UINT m_grow;
};
