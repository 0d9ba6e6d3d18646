// Program start and end of the configurable post-processor: the rate table, the built-in start
// sequence, the sorted tool list with the magazine's free places, the compensation rule of a
// listed tool, the bounding-box words and the numbering marks of a frame line.
#pragma once

#include "base/CString.h"

#include <cstdio>
#include <utility>
#include <vector>

class CPpConfigDlg;
class COstravelBlockWriter;

// "RATE 0 : 9999.\n", one "RATE i : value\n" per feed after the first, then an empty line.
CString Ostravel_RateTableText(const float* feeds, int count);
// The built-in start sequence around the rate table.
CString Ostravel_StartProgText(const CString& rateTable);

// A box value: rounded to the nearest whole number, halves away from zero, then lowered by 1.
int Ostravel_BoxValue(double v);

// One line of the tool list: a tool (its position in the host's used-tool list) or a free place
// of the magazine (Position -1).
struct COstravelToolListLine {
    int Number = 0;
    int Position = -1;
};
// Sorts the (tool number, position) pairs by number, then position, and inserts a free place for
// every number missing between two tools (and before the first, from 1).
std::vector<COstravelToolListLine> Ostravel_ToolListLines(std::vector<std::pair<int, int>> entries);

// The compensation use of a tool from the contributions of the operations using it, in order:
// 2 without any, the shared byte, or -1 when two contributions differ.
int Ostravel_CompensationUse(const std::vector<int>& contributions);
#define PP_COMP_CONFLICT (-1)
// A hole operation's contribution for one phase: its byte for phase types 7, 9 and 10, else 0.
int Ostravel_HolePhaseCompensation(int phaseType, int compensation);

// Writes one frame line through the block formatter: "#" numbers it, "/#" numbers it with the
// block-delete mark, any other line is written without a number.
void Ostravel_WriteMarkedLine(CString line, CPpConfigDlg& config, COstravelBlockWriter& writer);

// The lines of a start text (a line ends at an LF CR pair, else at an LF), empty ones skipped.
std::vector<CString> Ostravel_StartLines(CString text);
// The lines of an end text (a line ends at CR LF), empty ones skipped.
std::vector<CString> Ostravel_EndLines(const CString& text);

// Appends the section file, from its start, to the main file: every line whole, whatever its
// length. false when a read or write failed.
bool Ostravel_AppendSection(FILE* section, FILE* main);

struct COstravelOutput;
class CMiscPage;
// The names of a start or end line: "$mivo_filename" (the document's name), "$mivo_full_filename"
// (its path), "$full_filename" and "$filename" (the NC file) in file-name form, "$partno", and
// every other (name, text) pair given, in that order.
void Ostravel_FrameNames(CString& line, const COstravelOutput& output, const CMiscPage& misc, const CString& partno,
                         const std::vector<std::pair<const char*, CString>>& others = {});

struct COstravelTemplateContext;
struct COstravelDollars;
struct PP_Mivo_TOOL_INFOS;
// Keeps the tool names of the templates ($tool_num and its kin, "$tool_comments") and puts them
// back when it goes.
class COstravelToolNamesKept {
public:
    explicit COstravelToolNamesKept(COstravelDollars& dollars);
    ~COstravelToolNamesKept();
    COstravelToolNamesKept(const COstravelToolNamesKept&) = delete;
    COstravelToolNamesKept& operator=(const COstravelToolNamesKept&) = delete;
    static const char* const Names[6];

private:
    COstravelDollars& m_dollars;
    double m_values[6];
    CString m_comments;
};
// Writes the tool list of the program start: one line of ToolListFormat per tool line, free
// places with empty comments and zero values. tools[i] is the record at position i of the used
// tools, uses[i] its compensation use. The current tool record and the tool names are kept.
void Ostravel_WriteToolList(const std::vector<COstravelToolListLine>& lines,
                            const std::vector<PP_Mivo_TOOL_INFOS>& tools, const std::vector<int>& uses,
                            COstravelTemplateContext& ctx);
