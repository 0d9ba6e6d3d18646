/*
 * Buffers the bytes between a CFile and its callers, one direction for each archive, with text
 * lines and little-endian numbers built on top. When loading, the bytes of m_in from m_cur up to
 * m_end are read ahead but not yet consumed, and Ensure refills them; when storing, m_out gathers
 * bytes until FlushOut hands them to the file. Numbers and counts pass through the same Read and
 * Write as raw bytes, so they can be mixed in one stream. Failures are kept in m_error, to be
 * checked after a run of operations. The file must outlive the archive or its Close, which writes
 * what is pending or seeks back over what was read ahead.
 */
#include "base/CArchive.h"

#include <algorithm>
#include <cstring>

#include "base/CFile.h"

// The buffer has at least 512 bytes: a size of 100, zero or a negative one becomes 512, while 4096
// stays. Only a loading archive allocates m_in up front.
CArchive::CArchive(CFile* file, UINT mode, int bufferSize, void*)
    : m_file(file), m_mode(mode), m_bufSize(bufferSize < 512 ? 512 : static_cast<size_t>(bufferSize))
{
    if (IsLoading())
        m_in.resize(m_bufSize);
}

// After Close or Abort m_file is null and nothing more is done. With bNoFlushOnDelete, output
// still in m_out is dropped.
CArchive::~CArchive()
{
    if (!m_file)
        return;
    if (m_mode & bNoFlushOnDelete)
        Abort();
    else
        Close();
}

// The first error stays, so that later failures which follow from it do not hide the cause.
void CArchive::SetError(int cause)
{
    if (m_error == CArchiveException::none)
        m_error = cause;
}

bool CArchive::CheckLoading()
{
    if (!IsLoading()) {
        SetError(CArchiveException::writeOnly);
        return false;
    }
    // Without a file, bytes still buffered can be read; when there are none the result is false,
    // but no error is set.
    return m_file != nullptr || m_cur < m_end;
}

bool CArchive::CheckStoring()
{
    if (!IsStoring()) {
        SetError(CArchiveException::readOnly);
        return false;
    }
    if (!m_file) {
        SetError(CArchiveException::genericException);
        return false;
    }
    return true;
}

// ---- buffers -------------------------------------------------------------

size_t CArchive::Ensure(size_t count)
{
    size_t avail = m_end - m_cur;
    // The result may be less than count once the file has ended, so callers must compare it with
    // what they asked for.
    if (avail >= count || m_fileEnd || !m_file)
        return avail;
    // Moves the unread bytes to the front to make room behind them. With 4096 bytes of buffer,
    // m_cur at 4093 and m_end at 4096, 3 bytes move and up to 4093 can be read after them.
    // Pointers into m_in do not survive this.
    if (m_cur > 0) {
        std::memmove(m_in.data(), m_in.data() + m_cur, avail);
        m_cur = 0;
        m_end = avail;
    }
    const size_t need = std::max(count, m_bufSize);
    if (m_in.size() < need)
        m_in.resize(need);
    // A read may bring fewer bytes than asked for, so only a read of 0 counts as the end of the
    // file. Each read asks for all the free room, which is how a request for 1 byte fills the
    // buffer.
    while (m_end < count) {
        const UINT n = m_file->Read(m_in.data() + m_end, static_cast<UINT>(m_in.size() - m_end));
        if (n == 0) {
            m_fileEnd = true;
            break;
        }
        m_end += n;
    }
    return m_end - m_cur;
}

bool CArchive::FlushOut()
{
    if (m_out.empty())
        return true;
    // m_out is emptied before the write, so a block that fails is not written again by a later
    // Flush or Close.
    std::string pending;
    pending.swap(m_out);
    if (!m_file || !m_file->Write(pending.data(), static_cast<UINT>(pending.size()))) {
        SetError(CArchiveException::genericException);
        return false;
    }
    return true;
}

BOOL CArchive::Flush()
{
    if (!m_file)
        return FALSE;
    if (IsStoring()) {
        bool ok = FlushOut();
        if (ok && !m_file->Flush()) {
            SetError(CArchiveException::genericException);
            ok = false;
        }
        // An earlier error makes the result FALSE even when this flush itself went through.
        return ok && m_error == CArchiveException::none;
    }
    // Give the file back the bytes read ahead.
    if (m_end > m_cur)
        m_file->Seek(-static_cast<LONGLONG>(m_end - m_cur), CFile::current);
    // The next read starts afresh at the file's position: with 10 bytes buffered and 4 consumed,
    // the seek went back 6. Clearing m_fileEnd lets the file be tried again, for instance after it
    // has grown.
    m_cur = m_end = 0;
    m_fileEnd = false;
    m_canUnread = false;
    return m_error == CArchiveException::none;
}

// Detaches the archive but does not close the CFile. A second call only reports whether an error
// was recorded.
BOOL CArchive::Close()
{
    if (!m_file)
        return m_error == CArchiveException::none;
    const BOOL ok = Flush();
    m_file = nullptr;
    return ok && m_error == CArchiveException::none;
}

// Writes nothing and does not seek back, so a loading archive leaves the file positioned after the
// bytes read ahead.
void CArchive::Abort()
{
    m_file = nullptr;
    m_out.clear();
    m_cur = m_end = 0;
    m_canUnread = false;
}

// ---- bytes ---------------------------------------------------------------

UINT CArchive::Read(void* buffer, UINT count)
{
    if (!CheckLoading() || count == 0)
        return 0;
    // The line kept for UnreadString no longer ends at m_cur after this read, so it may not be put
    // back.
    m_canUnread = false;
    char* out = static_cast<char*>(buffer);
    UINT done = 0;
    // what is buffered first, then large blocks straight from the file
    const size_t first = std::min<size_t>(m_end - m_cur, count);
    std::memcpy(out, m_in.data() + m_cur, first);
    m_cur += first;
    done += static_cast<UINT>(first);
    while (done < count && m_file && !m_fileEnd) {
        const UINT left = count - done;
        // The buffer is empty here, so a large rest can skip it without breaking the order. With
        // 512 bytes of buffer, 100 of them filled, and a count of 1000, 100 are copied and the
        // other 900 are asked straight from the file.
        if (left >= m_bufSize) {
            const UINT n = m_file->Read(out + done, left);
            if (n == 0)
                m_fileEnd = true;
            done += n;
            continue;
        }
        const size_t avail = Ensure(left);
        const size_t n = std::min<size_t>(avail, left);
        std::memcpy(out + done, m_in.data() + m_cur, n);
        m_cur += n;
        done += static_cast<UINT>(n);
        // Ensure gives less than asked only when the file has ended, so the short count is
        // returned.
        if (n < left)
            break;
    }
    return done;
}

BOOL CArchive::Write(const void* buffer, UINT count)
{
    if (!CheckStoring())
        return FALSE;
    if (count == 0)
        return TRUE;
    // With 512 bytes of buffer and 500 pending, 12 more fill it exactly and are flushed at once;
    // 20 more flush the 500 and stay pending; 600 flush the 500 and go straight to the file.
    if (m_out.size() + count <= m_bufSize) {
        m_out.append(static_cast<const char*>(buffer), count);
        if (m_out.size() == m_bufSize)
            return FlushOut();
        return TRUE;
    }
    // The pending bytes must go first, or the new ones would land before them in the file.
    if (!FlushOut())
        return FALSE;
    if (count >= m_bufSize) {
        if (!m_file->Write(buffer, count)) {
            SetError(CArchiveException::genericException);
            return FALSE;
        }
        return TRUE;
    }
    m_out.append(static_cast<const char*>(buffer), count);
    return TRUE;
}

UINT CArchive::PeekBytes(void* buffer, UINT count)
{
    if (!CheckLoading())
        return 0;
    // m_cur is left alone, so the same bytes are read again; near the end of the file fewer than
    // count are copied.
    const size_t n = std::min<size_t>(Ensure(count), count);
    std::memcpy(buffer, m_in.data() + m_cur, n);
    return static_cast<UINT>(n);
}

void CArchive::Unread(const void* buffer, UINT count)
{
    if (!IsLoading()) {
        SetError(CArchiveException::writeOnly);
        return;
    }
    m_canUnread = false;
    if (count == 0)
        return;
    // The consumed bytes before m_cur are free to overwrite, so the returned ones fit there
    // without moving the rest.
    if (count <= m_cur) {
        m_cur -= count;
        std::memcpy(m_in.data() + m_cur, buffer, count);
        return;
    }
    // Too little room in front: a new buffer takes the returned bytes and then the unread ones.
    // With m_cur at 2, 10 bytes unread and 5 returned, it holds 15 from position 0.
    std::vector<char> joined(std::max<size_t>(count + (m_end - m_cur), m_bufSize));
    std::memcpy(joined.data(), buffer, count);
    std::memcpy(joined.data() + count, m_in.data() + m_cur, m_end - m_cur);
    m_end = count + (m_end - m_cur);
    m_cur = 0;
    m_in.swap(joined);
}

ULONGLONG CArchive::GetBytesLeft() const
{
    if (!IsLoading())
        return 0;
    ULONGLONG left = m_end - m_cur;
    if (m_file && !m_fileEnd) {
        const ULONGLONG length = m_file->GetLength();
        const ULONGLONG pos = m_file->GetPosition();
        // Both values are unsigned, so a position past the length would wrap to a huge number
        // without this test.
        if (length > pos)
            left += length - pos;
    }
    return left;
}

// ---- text lines ----------------------------------------------------------

BOOL CArchive::WriteString(LPCTSTR text)
{
    // A null text writes nothing, but still reports whether the archive can store.
    if (!text)
        return CheckStoring();
    // Neither a line end nor the closing zero is written; the caller adds its own "\n".
    return Write(text, static_cast<UINT>(std::strlen(text)));
}

BOOL CArchive::ReadString(CString& line)
{
    line.Empty();
    m_canUnread = false;
    if (!CheckLoading())
        return FALSE;
    m_lastLine.clear();
    bool any = false;
    for (;;) {
        const size_t avail = Ensure(1);
        if (avail == 0)
            break;
        // Tells an empty line from the end of the file: "\n" gives TRUE with an empty text, no
        // bytes at all give FALSE. A last line without "\n" counts as a line.
        any = true;
        const char* begin = m_in.data() + m_cur;
        const char* lf = static_cast<const char*>(std::memchr(begin, '\n', avail));
        // The line end is taken along; without one the whole buffer belongs to the line and the
        // loop goes on after a refill.
        const size_t n = lf ? static_cast<size_t>(lf - begin) + 1 : avail;
        m_lastLine.append(begin, n);
        m_cur += n;
        if (lf)
            break;
    }
    if (!any)
        return FALSE;
    std::string& s = line.str();
    // m_lastLine keeps the raw bytes with their line end, since UnreadString must return exactly
    // what was consumed. The caller's text loses "\n" and then one "\r".
    s = m_lastLine;
    if (!s.empty() && s.back() == '\n')
        s.pop_back();
    if (!s.empty() && s.back() == '\r')
        s.pop_back();
    m_canUnread = true;
    return TRUE;
}

LPTSTR CArchive::ReadString(LPTSTR buffer, UINT max)
{
    m_canUnread = false;
    if (!buffer || max == 0 || !CheckLoading())
        return nullptr;
    UINT n = 0;
    bool ended = false; // the line end was met
    bool any = false;
    // One place stays free for the closing zero, so max 4 takes at most 3 characters.
    while (n + 1 < max) {
        if (Ensure(1) == 0)
            break;
        any = true;
        const char c = m_in[m_cur++];
        if (c == '\n') {
            ended = true;
            break;
        }
        buffer[n++] = c;
    }
    // Without this step the next call would return an empty line. With max 4, "abc\n" gives "abc"
    // and its line end is consumed, while "abcd\n" gives "abc" now and "d" next.
    if (!ended && n + 1 >= max) {
        // a line of exactly max - 1 bytes: take its line end too
        if (Ensure(1) >= 1 && m_in[m_cur] == '\n') {
            m_cur += 1;
            ended = true;
        } else if (Ensure(2) >= 2 && m_in[m_cur] == '\r' && m_in[m_cur + 1] == '\n') {
            m_cur += 2;
        }
    }
    // Only a "\r" directly before a "\n" that was met is dropped; one in a line cut short is text
    // and stays.
    if (ended && n > 0 && buffer[n - 1] == '\r')
        --n;
    buffer[n] = 0;
    return any ? buffer : nullptr;
}

BOOL CArchive::PeekString(CString& line)
{
    // Saved because ReadString overwrites both, and a line read before the peek must still be open
    // to UnreadString.
    const std::string saved = m_lastLine;
    const bool savedCan = m_canUnread;
    if (!ReadString(line)) {
        m_lastLine = saved;
        m_canUnread = savedCan;
        return FALSE;
    }
    const std::string raw = m_lastLine;
    Unread(raw.data(), static_cast<UINT>(raw.size()));
    m_lastLine = saved;
    m_canUnread = savedCan;
    return TRUE;
}

// Goes back one line, and only while no other read has come between; a second call returns FALSE.
BOOL CArchive::UnreadString()
{
    if (!m_canUnread || !IsLoading())
        return FALSE;
    const std::string raw = m_lastLine;
    Unread(raw.data(), static_cast<UINT>(raw.size()));
    m_lastLine.clear();
    m_canUnread = false;
    return TRUE;
}

// ---- numbers ---------------------------------------------------------------

void CArchive::WriteLE(ULONGLONG value, int bytes)
{
    char b[8];
    // Low byte first, whatever the machine's own order: 0x1234 in 2 bytes is written as 34 12.
    for (int i = 0; i < bytes; ++i)
        b[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    Write(b, static_cast<UINT>(bytes));
}

ULONGLONG CArchive::ReadLE(int bytes)
{
    unsigned char b[8];
    // A short read still consumes the bytes it got. The value is then 0, so only m_error tells it
    // from a stored 0.
    if (Read(b, static_cast<UINT>(bytes)) != static_cast<UINT>(bytes)) {
        SetError(IsLoading() ? CArchiveException::endOfFile : CArchiveException::writeOnly);
        return 0;
    }
    ULONGLONG v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= static_cast<ULONGLONG>(b[i]) << (8 * i);
    return v;
}

CArchive& CArchive::operator<<(bool v) { WriteLE(v ? 1 : 0, 1); return *this; }
CArchive& CArchive::operator<<(char v) { WriteLE(static_cast<unsigned char>(v), 1); return *this; }
CArchive& CArchive::operator<<(BYTE v) { WriteLE(v, 1); return *this; }
CArchive& CArchive::operator<<(short v) { WriteLE(static_cast<WORD>(v), 2); return *this; }
CArchive& CArchive::operator<<(WORD v) { WriteLE(v, 2); return *this; }
CArchive& CArchive::operator<<(int v) { WriteLE(static_cast<unsigned>(v), 4); return *this; }
CArchive& CArchive::operator<<(unsigned v) { WriteLE(v, 4); return *this; }
// A long takes 8 bytes in the stream even where the type has 4, so the layout does not depend on
// the platform.
CArchive& CArchive::operator<<(long v) { WriteLE(static_cast<ULONGLONG>(v), 8); return *this; }
CArchive& CArchive::operator<<(unsigned long v) { WriteLE(v, 8); return *this; }
CArchive& CArchive::operator<<(long long v) { WriteLE(static_cast<ULONGLONG>(v), 8); return *this; }
CArchive& CArchive::operator<<(unsigned long long v) { WriteLE(v, 8); return *this; }

CArchive& CArchive::operator<<(float v)
{
    std::uint32_t bits;
    // Copies the bit pattern; a cast to an integer would convert the value and lose its fraction.
    std::memcpy(&bits, &v, sizeof bits);
    WriteLE(bits, 4);
    return *this;
}

CArchive& CArchive::operator<<(double v)
{
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    WriteLE(bits, 8);
    return *this;
}

CArchive& CArchive::operator>>(bool& v) { v = ReadLE(1) != 0; return *this; }
CArchive& CArchive::operator>>(char& v) { v = static_cast<char>(ReadLE(1)); return *this; }
CArchive& CArchive::operator>>(BYTE& v) { v = static_cast<BYTE>(ReadLE(1)); return *this; }
// Passing through WORD gives the sign back: the stored FE FF is 0xFFFE and becomes -2.
CArchive& CArchive::operator>>(short& v) { v = static_cast<short>(static_cast<WORD>(ReadLE(2))); return *this; }
CArchive& CArchive::operator>>(WORD& v) { v = static_cast<WORD>(ReadLE(2)); return *this; }
CArchive& CArchive::operator>>(int& v) { v = static_cast<int>(static_cast<unsigned>(ReadLE(4))); return *this; }
CArchive& CArchive::operator>>(unsigned& v) { v = static_cast<unsigned>(ReadLE(4)); return *this; }
CArchive& CArchive::operator>>(long& v) { v = static_cast<long>(ReadLE(8)); return *this; }
CArchive& CArchive::operator>>(unsigned long& v) { v = static_cast<unsigned long>(ReadLE(8)); return *this; }
CArchive& CArchive::operator>>(long long& v) { v = static_cast<long long>(ReadLE(8)); return *this; }
CArchive& CArchive::operator>>(unsigned long long& v) { v = ReadLE(8); return *this; }

CArchive& CArchive::operator>>(float& v)
{
    const std::uint32_t bits = static_cast<std::uint32_t>(ReadLE(4));
    std::memcpy(&v, &bits, sizeof v);
    return *this;
}

CArchive& CArchive::operator>>(double& v)
{
    const std::uint64_t bits = ReadLE(8);
    std::memcpy(&v, &bits, sizeof v);
    return *this;
}

void CArchive::WriteCount(DWORD_PTR count)
{
    // 0xFFFF is kept as the mark for a longer count, so 65534 takes 2 bytes, and 65535 takes the
    // mark and 4 more.
    if (count < 0xFFFF) {
        *this << static_cast<WORD>(count);
        return;
    }
    *this << static_cast<WORD>(0xFFFF);
    // The same scheme one step up: from 0xFFFFFFFF on, both marks and 8 bytes are written, 14 in
    // all.
    if (count < 0xFFFFFFFF) {
        *this << static_cast<DWORD>(count);
        return;
    }
    *this << static_cast<DWORD>(0xFFFFFFFF);
    *this << static_cast<ULONGLONG>(count);
}

DWORD_PTR CArchive::ReadCount()
{
    WORD w = 0;
    *this >> w;
    // Undoes WriteCount step by step. A failed read leaves 0 here and is returned as a count of 0,
    // with the error in m_error.
    if (w != 0xFFFF)
        return w;
    DWORD d = 0;
    *this >> d;
    if (d != 0xFFFFFFFF)
        return d;
    ULONGLONG q = 0;
    *this >> q;
    return static_cast<DWORD_PTR>(q);
}
