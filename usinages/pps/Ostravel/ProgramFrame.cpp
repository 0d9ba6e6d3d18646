/*
 * Prepares and writes the text around a program: fixed start blocks, split and name-expanded frame
 * lines, the tool list and the joining of a section file to the main one. For the tool list,
 * Ostravel_ToolListLines supplies the sorted numbers and Ostravel_WriteToolList fills the template
 * names for each, expands the configured format and passes the line to Ostravel_WriteMarkedLine.
 * Those last two change shared state while they work, namely the numbering setting, the current
 * tool and the tool names, and put it back before they return.
 */
#include "ProgramFrame.h"

#include "BlockWriter.h"
#include "DollarNames.h"
#include "DppText.h"
#include "Output.h"
#include "TemplateWriter.h"
#include "pp_host/PpInterface.h"
#include "PpConfigDlg.h"

#include <algorithm>
#include <climits>
#include <cmath>

// Entry 0 is fixed text, and feeds[0] is never read. Feeds {0, 100, 250} add "RATE 1 : 100.000000"
// and "RATE 2 : 250.000000"; a null pointer or a count below 2 adds none.
CString Ostravel_RateTableText(const float* feeds, int count)
{
    CString text = "RATE 0 : 9999.\n";
    for (int i = 1; feeds && i < count; ++i) {
        CString line;
        line.Format("RATE %d : %f\n", i, static_cast<double>(feeds[i]));
        text += line;
    }
    text += "\n";
    return text;
}

CString Ostravel_StartProgText(const CString& rateTable)
{
    CString text = "START PROGRAMME 11\nPOWERON PROGRAMME 5\n\n";
    text += rateTable;
    text += "\n$tool_list\nFILE 5\nREF Z\nREF Y\nREF X\nON 5\nWAIT 0.3\nREF U\nSET 1 0.100\nSET 2 0.100 \n"
            "SET 3 0.500\n\nFILE 11\n";
    return text;
}

// For example 2.5 rounds to 3 and gives 2, while -2.5 rounds to -3 and gives -4.
int Ostravel_BoxValue(double v)
{
    // Saturated: the box of a document without machinings is +-1e12.
    const double r = std::round(v);
    // The negated test also catches NaN, and INT_MIN itself, from which 1 could not be subtracted
    // without overflow.
    if (!(r > INT_MIN))
        return INT_MIN;
    if (r > INT_MAX)
        return INT_MAX - 1;
    return static_cast<int>(r) - 1;
}

std::vector<COstravelToolListLine> Ostravel_ToolListLines(std::vector<std::pair<int, int>> entries)
{
    std::sort(entries.begin(), entries.end());
    std::vector<COstravelToolListLine> lines;
    int prev = 0;
    for (const auto& e : entries) {
        for (int j = prev + 1; j < e.first; ++j)
            lines.push_back({j, -1});
        lines.push_back({e.first, e.second});
        prev = e.first;
    }
    return lines;
}

// A zero counts as a contribution: {0, 0} gives 0, but {0, 1} is a conflict.
int Ostravel_CompensationUse(const std::vector<int>& contributions)
{
    if (contributions.empty())
        return 2;
    for (int c : contributions)
        if (c != contributions.front())
            return PP_COMP_CONFLICT;
    return contributions.front();
}

int Ostravel_HolePhaseCompensation(int phaseType, int compensation)
{
    return (phaseType == 7 || phaseType == 9 || phaseType == 10) ? compensation : 0;
}

void Ostravel_WriteMarkedLine(CString line, CPpConfigDlg& config, COstravelBlockWriter& writer)
{
    const int numbering = config.m_General.Numerotation;
    if (writer.NumberUnmarked) {
        // every line numbered as it stands
    } else if (line.Left(2) == "/#") {
        line = line.Mid(2);
        writer.BlockDelete = true;
    } else if (line.Left(1) == "#") {
        line = line.Mid(1);
    } else {
        // Numbering is switched off in the shared configuration for this one line and restored
        // after the write; an exit in between would leave all later lines unnumbered.
        config.m_General.Numerotation = 0;
    }
    writer.FormatBlock(line);
    writer.WriteBlock();
    config.m_General.Numerotation = numbering;
}

// The text is taken by value because Dpp_FirstLine consumes it line by line, which is also what
// ends the loop.
std::vector<CString> Ostravel_StartLines(CString text)
{
    std::vector<CString> lines;
    while (!text.IsEmpty()) {
        CString line = Dpp_FirstLine(text);
        if (!line.IsEmpty())
            lines.push_back(line);
    }
    return lines;
}

std::vector<CString> Ostravel_EndLines(const CString& text)
{
    std::vector<CString> lines;
    int start = 0;
    while (start < text.GetLength()) {
        int end = text.Find("\r\n", start);
        // The last line needs no CR LF. "A\r\n\r\nB" gives "A" and "B", and a lone LF stays inside
        // its line.
        if (end < 0)
            end = text.GetLength();
        if (end > start)
            lines.push_back(text.Mid(start, end - start));
        start = end + 2;
    }
    return lines;
}

bool Ostravel_AppendSection(FILE* section, FILE* main)
{
    // The section has just been written through the same stream, and C requires a flush or a
    // reposition before reading from it.
    if (!section || !main || fflush(section) != 0)
        return false;
    rewind(section);
    char buf[4096];
    size_t n;
    bool ok = true;
    while ((n = fread(buf, 1, sizeof buf, section)) > 0)
        if (fwrite(buf, 1, n, main) != n) {
            ok = false;
            break;
        }
    // fread returns 0 both at the end and on an error, so only ferror tells a complete copy from a
    // broken one.
    if (ferror(section))
        ok = false;
    // The flush stands first so that it runs even after a failed copy.
    return fflush(main) == 0 && ok;
}

void Ostravel_FrameNames(CString& line, const COstravelOutput& output, const CMiscPage& misc, const CString& partno,
                         const std::vector<std::pair<const char*, CString>>& others)
{
    // The longer names first: "$full_filename" is part of "$mivo_full_filename".
    const std::pair<const char*, const CString*> files[] = {{"$mivo_full_filename", &output.DocumentPath},
                                                            {"$mivo_filename", &output.DocumentName},
                                                            {"$full_filename", &output.NcPath},
                                                            {"$filename", &output.NcName}};
    for (const auto& f : files) {
        if (line.Find(f.first) < 0)
            continue;
        // Works on a copy, because Ostravel_FileNameForm changes its argument and the output
        // record must keep the real path.
        CString text = *f.second;
        Ostravel_FileNameForm(text, misc);
        line.Replace(f.first, text);
    }
    line.Replace("$partno", partno);
    for (const auto& o : others)
        line.Replace(o.first, o.second);
}

void Ostravel_WriteToolList(const std::vector<COstravelToolListLine>& lines,
                            const std::vector<PP_Mivo_TOOL_INFOS>& tools, const std::vector<int>& uses,
                            COstravelTemplateContext& ctx)
{
    if (!ctx.Config || !ctx.Dollars || !ctx.Writer)
        return;
    COstravelDollars& d = *ctx.Dollars;
    // Restores the six values and the comment text on leaving the function, by whichever way.
    const COstravelToolNamesKept kept(d);
    PP_Mivo_TOOL_INFOS* current = ctx.Tool;
    PP_Mivo_TOOL_INFOS tool{};
    int listed = 0;
    for (const COstravelToolListLine& l : lines) {
        CString prefix;
        const bool free = l.Position < 0 || l.Position >= static_cast<int>(tools.size());
        if (free) {
            d.Texts[2].Empty();
            for (int k = 0; k < 6; ++k)
                d.Value(COstravelToolNamesKept::Names[k]) = 0;
            d.Value("$tool_num") = l.Number;
            tool = PP_Mivo_TOOL_INFOS{};
            tool.pocket_number = l.Number;
        } else {
            tool = tools[l.Position];
            // A tool without an entry in uses is treated as 2, the same as a tool with no
            // contribution.
            const int use = l.Position < static_cast<int>(uses.size()) ? uses[l.Position] : 2;
            d.Texts[2] = tool.description;
            d.Value("$tool_rad_corr_num") = tool.cor_rad_nb;
            d.Value("$tool_num") = l.Number;
            // Counts real tools only, so tools 2 and 5 get the order numbers 1 and 2 despite the
            // free places between them.
            d.Value("$tool_order_num") = ++listed;
            d.Value("$tool_corr_length") = tool.cor_len_nb;
            d.Value("$tool_length") = tool.len;
            // The real diameter appears only for use 2. A conflict gives the huge number along
            // with the error prefix, and any other use gives 0.
            d.Value("$tool_diam") = use == 2 ? tool.diameter : use == PP_COMP_CONFLICT ? 999999999999.0 : 0.0;
            if (use == PP_COMP_CONFLICT)
                prefix = "ERREUR CORRECTEUR: M\xeame outil utilis\xe9 avec et sans correction ";
        }
        ctx.Tool = &tool;
        CString line = ctx.Config->m_Sequence.ToolListFormat;
        Ostravel_ExpandText(line, ctx);
        // The error text goes after the line's numbering mark.
        const int mark = line.Left(2) == "/#" ? 2 : line.Left(1) == "#" ? 1 : 0;
        line = line.Left(mark) + prefix + line.Mid(mark);
        Ostravel_WriteMarkedLine(line, const_cast<CPpConfigDlg&>(*ctx.Config), *ctx.Writer);
    }
    // ctx.Tool pointed at the local record during the loop, so it must be reset before that record
    // goes out of scope.
    ctx.Tool = current;
}

const char* const COstravelToolNamesKept::Names[6] = {"$tool_rad_corr_num", "$tool_num", "$tool_order_num",
                                                      "$tool_corr_length", "$tool_diam", "$tool_length"};

COstravelToolNamesKept::COstravelToolNamesKept(COstravelDollars& dollars) : m_dollars(dollars)
{
    // m_values runs parallel to Names; the destructor relies on the same index order.
    for (int k = 0; k < 6; ++k)
        m_values[k] = dollars.Value(Names[k]);
    m_comments = dollars.Texts[2];
}

COstravelToolNamesKept::~COstravelToolNamesKept()
{
    for (int k = 0; k < 6; ++k)
        m_dollars.Value(Names[k]) = m_values[k];
    m_dollars.Texts[2] = m_comments;
}
