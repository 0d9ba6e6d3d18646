// Buffered archive over a CFile, storing or loading: text lines and binary
// blocks on one buffer, numbers in little-endian byte order, and a look-ahead
// (peek at or push back a line or a few bytes) for the older record layouts.
//
// Errors do not throw: a failed write, a read past the end, or a write into
// a loading archive (a read from a storing one) sets the archive's error to a
// CArchiveException cause and the operation does nothing (reads give 0).
// Close() and Flush() return FALSE once an error happened, so a save that
// lost data is never reported as done.
#pragma once

#include <string>
#include <vector>

#include "base/CString.h"
#include "base/wintypes.h"

class CFile;

class CArchiveException {
public:
    enum {
        none,
        genericException, // the file refused to write (disk full, ...)
        readOnly,         // write into an archive opened for loading
        endOfFile,        // a number read past the end of the data
        writeOnly,        // read from an archive opened for storing
        badIndex,
        badClass,
        badSchema,
    };
};

class CArchive {
public:
    enum Mode : UINT { store = 0, load = 1, bNoFlushOnDelete = 2 };

    // bufferSize is the size of each transfer with the file (at least 512);
    // a caller's buffer is not used: the archive keeps its own storage.
    CArchive(CFile* file, UINT mode, int bufferSize = 4096, void* buffer = nullptr);
    // Closes (storing: writes what is buffered) unless Abort() was called or
    // the archive was opened with bNoFlushOnDelete.
    ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    BOOL IsLoading() const { return (m_mode & load) != 0; }
    BOOL IsStoring() const { return (m_mode & load) == 0; }
    CFile* GetFile() const { return m_file; }

    // Storing: writes the buffer to the file and flushes the file. Loading:
    // puts the file back at the archive's reading position.
    BOOL Flush();
    // Flush, then the archive lets go of the file (which stays open).
    // FALSE when any error happened during the archive's life.
    BOOL Close();
    // Lets go of the file without writing what is buffered.
    void Abort();
    // The cause of the first error, CArchiveException::none when all went well.
    int GetError() const { return m_error; }

    // Raw bytes: Read gives fewer than asked at the end.
    UINT Read(void* buffer, UINT count);
    BOOL Write(const void* buffer, UINT count);

    // Writes exactly the bytes of text (no line-end translation).
    BOOL WriteString(LPCTSTR text);
    // Reads up to LF; the LF and a CR before it are dropped. FALSE at the end
    // when nothing was read.
    BOOL ReadString(CString& line);
    // At most max - 1 bytes of the next line, 0-terminated, without its LF
    // and a CR before it; a longer line is continued by the next call.
    // nullptr at the end.
    LPTSTR ReadString(LPTSTR buffer, UINT max);

    // Look-ahead. The next line without consuming it (FALSE at the end).
    BOOL PeekString(CString& line);
    // Puts the line that the last ReadString returned back, so the next read
    // gives it again byte for byte (its line end included). Only right after
    // that ReadString (a PeekString in between is allowed); FALSE otherwise.
    BOOL UnreadString();
    // Copies up to count of the next bytes without consuming them; the
    // number copied is smaller only at the end of the data.
    UINT PeekBytes(void* buffer, UINT count);
    // Puts bytes back in front of the next byte to be read. They should be
    // the bytes just read: Flush and Close of a loading archive give the file
    // back the buffered bytes by seeking, which is exact for binary files.
    void Unread(const void* buffer, UINT count);

    // Loading: the bytes that can still be read (buffered ones and the rest of
    // the file), an upper bound for counts read from the data.
    ULONGLONG GetBytesLeft() const;
    // Loading: nothing is buffered (the next read goes to the file).
    BOOL IsBufferEmpty() const { return m_cur == m_end; }

    // Little-endian numbers. LONG is 32-bit; long and LONGLONG are 64-bit here.
    CArchive& operator<<(bool v);
    CArchive& operator<<(char v);
    CArchive& operator<<(BYTE v);
    CArchive& operator<<(short v);
    CArchive& operator<<(WORD v);
    CArchive& operator<<(int v);          // also LONG
    CArchive& operator<<(unsigned v);     // also DWORD and UINT
    CArchive& operator<<(long v);         // also LONGLONG
    CArchive& operator<<(unsigned long v);// also ULONGLONG
    CArchive& operator<<(long long v);
    CArchive& operator<<(unsigned long long v);
    CArchive& operator<<(float v);
    CArchive& operator<<(double v);

    CArchive& operator>>(bool& v);
    CArchive& operator>>(char& v);
    CArchive& operator>>(BYTE& v);
    CArchive& operator>>(short& v);
    CArchive& operator>>(WORD& v);
    CArchive& operator>>(int& v);
    CArchive& operator>>(unsigned& v);
    CArchive& operator>>(long& v);
    CArchive& operator>>(unsigned long& v);
    CArchive& operator>>(long long& v);
    CArchive& operator>>(unsigned long long& v);
    CArchive& operator>>(float& v);
    CArchive& operator>>(double& v);

    // Element counts of serialised arrays: a WORD, or 0xFFFF and a DWORD.
    void WriteCount(DWORD_PTR count);
    DWORD_PTR ReadCount();

private:
    bool CheckLoading();
    bool CheckStoring();
    // Makes at least count bytes available in the load buffer when the data
    // holds them; returns the number available.
    size_t Ensure(size_t count);
    bool FlushOut();
    void WriteLE(ULONGLONG value, int bytes);
    ULONGLONG ReadLE(int bytes);
    void SetError(int cause);

    CFile* m_file;
    UINT m_mode;
    size_t m_bufSize;
    int m_error = CArchiveException::none;

    std::vector<char> m_in; // load buffer: [m_cur, m_end) not read yet
    size_t m_cur = 0;
    size_t m_end = 0;
    bool m_fileEnd = false;

    std::string m_out;      // store buffer

    std::string m_lastLine; // raw bytes of the last line read
    bool m_canUnread = false;
};
