// An open post-processor configuration file, as the setting groups read and write it.
//
// Reading goes line by line through a text file; a line is read whole, whatever its
// length, without its line end, and the last line read can be given back once to the
// next reader. A section reader that meets the end of the file before its end line
// marks the file as cut short.
//
// Writing collects the lines (LF becomes CR LF, as a text file writes it) and WriteFile
// puts them into a temporary file beside the target, checks every write and the close,
// then renames it over the target: a failed save leaves the former file as it was.
#pragma once

#include <memory>
#include <string>

#include "base/CString.h"
#include "base/wintypes.h"

class CStdioFile;

class CDppFile {
public:
    CDppFile();
    ~CDppFile();
    CDppFile(const CDppFile&) = delete;
    CDppFile& operator=(const CDppFile&) = delete;

    // ---- reading ----
    BOOL OpenRead(const CString& path);
    // The next line without its line end; FALSE (and an empty line) at the end of the file.
    BOOL ReadLine(CString& line);
    // The line last read comes again with the next ReadLine.
    void UnreadLine();
    BOOL IsAtEnd() const { return m_bAtEnd; }
    void SetCutShort() { m_bCutShort = TRUE; }
    BOOL IsCutShort() const { return m_bCutShort; }
    void Close();

    // ---- writing ----
    void Write(const char* text);
    // printf into the file, numbers in the "C" locale.
    void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // The bytes written so far, CR LF line ends.
    const std::string& GetWritten() const { return m_out; }
    enum WriteResult { writeDone = 0, writeCannotOpen = 1, writeFailed = 2 };
    WriteResult WriteFile(const CString& path) const;

private:
    std::unique_ptr<CStdioFile> m_file;
    CString m_last;
    BOOL m_bPending = FALSE;
    BOOL m_bAtEnd = FALSE;
    BOOL m_bCutShort = FALSE;
    std::string m_out;
};
