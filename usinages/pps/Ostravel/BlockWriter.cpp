/*
 * Formats blocks through the host and sends the finished text to a file. The formatted text
 * travels in the shared Pp.Bloc, so a block must be formatted before WriteBlock picks it up, as
 * Write does. Refusals and write failures are only latched here, while the calls carry on.
 */
#include "BlockWriter.h"

#include "pp_host/PpInterface.h"

#include "PpConfigDlg.h"
#include "RunVariables.h"

#include <cstring>

COstravelBlockWriter::COstravelBlockWriter(const CPpConfigDlg& config, COstravelVariables& vars)
    : m_config(config), m_vars(vars)
{
}

int COstravelBlockWriter::FormatBlock(const CString& block)
{
    const int result = Pp.Format_Bloc(block);
    if (result != 0)
        m_refused = true;
    return result;
}

int COstravelBlockWriter::FormatBlock(const char* block)
{
    const int result = Pp.Format_Bloc(block);
    if (result != 0)
        m_refused = true;
    return result;
}

int COstravelBlockWriter::WriteBlock()
{
    const CGeneralPage& g = m_config.m_General;
    std::string& line = m_line;
    if (g.Numerotation == 1) {
        m_vars.var_n += g.Inc_Num;
        // The number is a template put before text that is already formatted, so the block goes
        // through the host a second time.
        m_numbered.assign("[#!var_n]");
        m_numbered += Pp.Bloc;
        if (Pp.Format_Bloc(m_numbered.c_str()) != 0)
            m_refused = true;
        line.assign(Pp.Bloc);
        // Gives the number back: with a counter at 20 and a step of 10, an empty result returns 30
        // to 20.
        if (line.empty())
            m_vars.var_n -= g.Inc_Num;
    } else {
        line.assign(Pp.Bloc);
    }
    LineNb = m_vars.var_n + g.Inc_Num;
    if (line.empty())
        return 1;
    line += g.Char_End_Block.str();
    // The two control characters become brackets only after the last formatting pass, which reads
    // brackets as variable references.
    for (char& c : line) {
        if (c == '\x1d')
            c = '[';
        else if (c == '\x1e')
            c = ']';
    }
    if (BlockDelete) {
        line.insert(line.begin(), '/');
        BlockDelete = false;
    }
    FILE* f = Nc;
    const CString* name = &NcName;
    if (Level >= 1 && Level < PP_SECTION_SLOTS) {
        f = Sections[Level];
        name = &SectionNames[Level];
    }
    // The file is written as in text mode: every line feed ends its line with CR LF.
    for (size_t at = line.find('\n'); at != std::string::npos; at = line.find('\n', at + 2))
        line.insert(at, 1, '\r');
    line += "\r\n";
    if (!f || fwrite(line.data(), 1, line.size(), f) != line.size() || ferror(f)) {
        // Keeps the name of the first file that failed.
        if (!m_failed) {
            m_failed = true;
            m_failedFile = *name;
        }
    }
    return 1;
}

int COstravelBlockWriter::Write(const CString& block)
{
    FormatBlock(block);
    return WriteBlock();
}

int COstravelBlockWriter::Write(const char* block)
{
    FormatBlock(block);
    return WriteBlock();
}
