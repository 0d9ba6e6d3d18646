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

int COstravelBlockWriter::WriteBlock()
{
    const CGeneralPage& g = m_config.m_General;
    CString line = Pp.Bloc;
    if (g.Numerotation == 1) {
        m_vars.var_n += g.Inc_Num;
        if (Pp.Format_Bloc(CString("[#!var_n]") + line) != 0)
            m_refused = true;
        line = Pp.Bloc;
        if (line.IsEmpty())
            m_vars.var_n -= g.Inc_Num;
    }
    LineNb = m_vars.var_n + g.Inc_Num;
    if (line.IsEmpty())
        return 1;
    if (!g.Char_End_Block.IsEmpty())
        line += g.Char_End_Block;
    line.Replace('\x1d', '[');
    line.Replace('\x1e', ']');
    if (BlockDelete) {
        line = "/" + line;
        BlockDelete = false;
    }
    FILE* f = Nc;
    const CString* name = &NcName;
    if (Level >= 1 && Level < PP_SECTION_SLOTS) {
        f = Sections[Level];
        name = &SectionNames[Level];
    }
    // The file is written as in text mode: every line feed ends its line with CR LF.
    line.Replace("\n", "\r\n");
    line += "\r\n";
    if (!f || fwrite(line.GetString(), 1, static_cast<size_t>(line.GetLength()), f) != static_cast<size_t>(line.GetLength()) ||
        ferror(f)) {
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
