// Block templates: the name substitution with its group rule, and the template writer that
// turns a template into NC lines through the block writer (Lua chunks handed to a runner).
#pragma once

#include "base/CString.h"

#include <functional>

class CPpConfigDlg;
class COstravelBlockWriter;
struct COstravelDollars;
struct COstravelOutput;
struct COstravelVariables;
struct PP_Mivo_MACH_INFOS;
struct PP_Mivo_TOOL_INFOS;

// Replaces every occurrence of the name by the value. An occurrence inside a group (a "]"
// follows before the next "[") replaces the whole group by its quoted prefix and the value,
// or removes the group when the value is empty; a value holding "[" is formatted first. 1 when
// the name occurred.
int Ostravel_SubstituteName(CString& text, const char* name, CString value, const COstravelDollars& dollars,
                            COstravelVariables& vars, int planeCode = 0);

struct COstravelTemplateContext {
    const CPpConfigDlg* Config = nullptr;
    COstravelVariables* Vars = nullptr;
    COstravelDollars* Dollars = nullptr;
    COstravelBlockWriter* Writer = nullptr;
    int PlaneCode = 0;
    // Runs a Lua chunk (the text between "<lua>" and "</lua>"); none drops it.
    std::function<void(const CString& chunk)> RunChunk;
    // For the text expander: the run's machine record, its current tool record, the
    // operation's reference point and the output files' names.
    const PP_Mivo_MACH_INFOS* Machine = nullptr;
    PP_Mivo_TOOL_INFOS* Tool = nullptr;
    double RefPoint[3] = {0, 0, 0};
    const COstravelOutput* Output = nullptr;
    // The current operation's class (3 holes, 9 turning): on a lathe, milling takes the
    // mill-turn spindle texts.
    int OpClass = 0;
};

// The Lua part of a template line: a line holding "<lua>" opens a chunk, the lines up to the one
// holding "</lua>" are added to it, and that one runs it. true when what remains of the line is
// to be processed (the text after "</lua>", or a line outside any chunk).
bool Ostravel_LuaLine(CString& line, bool& inChunk, CString& chunk, const std::function<void(const CString&)>& run);

// Writes the template's lines: literal brackets, computed groups, the move names, the spindle
// start, numeric and text names, line marks and numbering.
void Ostravel_WriteTemplate(const CString& text, COstravelTemplateContext& ctx);

// Expands a text without writing it: computed groups, file names, part name, tool values,
// positions, comments, text names, feed, spindle and the tool list.
void Ostravel_ExpandText(CString& text, COstravelTemplateContext& ctx);
