// The block writer: numbers the block the host formatted (CPp::Bloc) and writes it as one line
// to the NC file or, inside a path section, to the section's file; and the block formatter in
// front of CPp::Format_Bloc. A failed write is recorded with the file's name, so that the end
// of the program can stop the run instead of handing on a truncated file.
#pragma once

#include "base/CString.h"

#include <cstdio>
#include <string>

class CPpConfigDlg;
struct COstravelVariables;

#define PP_SECTION_SLOTS 5

class COstravelBlockWriter {
public:
    COstravelBlockWriter(const CPpConfigDlg& config, COstravelVariables& vars);

    // Where lines go: the NC file at level 0, section file n at level n (1 to 4).
    FILE* Nc = nullptr;
    CString NcName;
    FILE* Sections[PP_SECTION_SLOTS] = {};
    CString SectionNames[PP_SECTION_SLOTS];
    int Level = 0;
    // Set by a "/#" line, consumed by the next written line.
    bool BlockDelete = false;
    // Template lines are numbered whether or not they are marked, and a leading "#" is text
    // (a dialect that numbers every block outside its program start and end).
    bool NumberUnmarked = false;
    // The next block number ("$line_nb"): the counter plus the increment after every block.
    double LineNb = 0;

    // The host's block formatting; its result.
    int FormatBlock(const CString& block);
    int FormatBlock(const char* block);
    // Numbers CPp::Bloc and writes it; an empty block writes nothing and uses no number.
    int WriteBlock();
    // Formats and writes one block.
    int Write(const CString& block);
    int Write(const char* block);

    // A block the host refused (too long, or a number too large for its format, such as a
    // block number past its digits): the program would go on without it, so the run stops.
    bool Refused() const { return m_refused; }
    // A write that failed, and the file it went to.
    bool Failed() const { return m_failed; }
    const CString& FailedFile() const { return m_failedFile; }

private:
    const CPpConfigDlg& m_config;
    COstravelVariables& m_vars;
    bool m_failed = false;
    bool m_refused = false;
    CString m_failedFile;
    // The numbering template and the line of the last block, kept to save allocations.
    std::string m_numbered;
    std::string m_line;
};
