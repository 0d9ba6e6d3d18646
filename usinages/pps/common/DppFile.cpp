/*
 * Keeps two independent sides in one object: a text file read line by line and a memory buffer of
 * output. On the reading side m_last holds one line for a single step back, and m_bAtEnd stays set
 * from the first failed read until the next successful OpenRead. On the writing side Printf
 * formats and passes its text to Write, which appends to m_out. Nothing here empties m_out, so
 * WriteFile can save the same bytes more than once and needs no file open for reading.
 */
#include "DppFile.h"

#include <cstdarg>
#include <cstdio>
#include <locale.h>

#include "base/CFile.h"
#include "base/filesys.h"

CDppFile::CDppFile() = default;

CDppFile::~CDppFile()
{
    Close();
}

BOOL CDppFile::OpenRead(const CString& path)
{
    Close();
    auto file = std::make_unique<CStdioFile>();
    if (!file->Open(path, CFile::modeRead | CFile::typeText | CFile::shareDenyWrite))
        return FALSE;
    // The file is taken over only once it is open: after a failed open m_file stays empty and
    // ReadLine returns FALSE.
    m_file = std::move(file);
    m_bPending = FALSE;
    m_bAtEnd = FALSE;
    m_bCutShort = FALSE;
    return TRUE;
}

BOOL CDppFile::ReadLine(CString& line)
{
    if (m_bPending) {
        m_bPending = FALSE;
        line = m_last;
        return TRUE;
    }
    if (!m_file || m_bAtEnd || !m_file->ReadString(line)) {
        m_bAtEnd = TRUE;
        line.Empty();
        return FALSE;
    }
    m_last = line;
    return TRUE;
}

void CDppFile::UnreadLine()
{
    // At the end m_last still holds the line before it, which has already been handled; giving it
    // back would deliver it twice.
    if (m_file && !m_bAtEnd)
        m_bPending = TRUE;
}

void CDppFile::Close()
{
    if (m_file)
        m_file->Close();
    m_file.reset();
    m_bPending = FALSE;
}

void CDppFile::Write(const char* text)
{
    for (const char* p = text; p && *p; ++p) {
        // Callers write a bare LF: "a", LF, "b" goes out as four bytes. A text that already holds
        // CR LF would gain a second CR.
        if (*p == '\n')
            m_out += '\r';
        m_out += *p;
    }
}

void CDppFile::Printf(const char* format, ...)
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    // uselocale changes the calling thread only, and the former locale is put back below. Under a
    // locale with a decimal comma, 1.5 would otherwise be written as 1,5.
    const locale_t previous = c ? uselocale(c) : static_cast<locale_t>(nullptr);
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // This first pass only measures. It uses up its argument list, so it works on a copy and
    // leaves args for the second pass.
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (n > 0) {
        text.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(text.data(), text.size(), format, args);
        text.resize(static_cast<size_t>(n));
    }
    va_end(args);
    if (c)
        uselocale(previous);
    Write(text.c_str());
}

CDppFile::WriteResult CDppFile::WriteFile(const CString& path) const
{
    CFile file;
    if (IsSpecialFile(path)) {
        // A device is written in place: a file renamed over it would replace it.
        if (!file.Open(path, CFile::modeWrite | CFile::typeBinary))
            return writeCannotOpen;
        const BOOL written = file.Write(m_out.data(), static_cast<UINT>(m_out.size())) && file.Flush();
        return file.Close() && written ? writeDone : writeFailed;
    }
    const CString temporary = path + ".tmp";
    if (!file.Open(temporary, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary))
        return writeCannotOpen;
    const BOOL written = file.Write(m_out.data(), static_cast<UINT>(m_out.size()));
    const BOOL flushed = written && file.Flush();
    // Closed even when a write failed, so the file is no longer open when it is renamed or
    // removed.
    const BOOL closed = file.Close();
    if (!written || !flushed || !closed || !CFile::Rename(temporary, path)) {
        CFile::Remove(temporary);
        return writeFailed;
    }
    return writeDone;
}
