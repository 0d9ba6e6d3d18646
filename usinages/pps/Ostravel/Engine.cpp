// The run frame: load and unload, the run start, the NC file, the program start and end,
// the hand-off, and the shared routines of the writers.
#include "Engine.h"

#include "base/dynlib.h"
#include "base/filesys.h"
#include "base/msgbox.h"
#include "expressions/FormulaValue.h"

#include "LuaBlocks.h"
#include "PpConfigDlg.h"
#include "PpsOutput.h"
#include "PpsRunState.h"
#include "PpsRecords.h"
#include "ProgramFrame.h"
#include "RunOptions.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// The files of a run that ends: the subprograms' temporary files closed and removed, the
// first section file too, the NC file closed.
void CloseFiles(COstravelRun& r)
{
    if (r.Writer) {
        // Starts at 2 because slot 1 is borrowed from r.Output, which closes that file itself;
        // closing it here too would close it twice.
        for (int level = 2; level < PP_SECTION_SLOTS; ++level) {
            if (r.Writer->Sections[level])
                fclose(r.Writer->Sections[level]);
            r.Writer->Sections[level] = nullptr;
            // The file is closed before it is deleted, since Windows does not delete a file that
            // the C runtime still holds open. Clearing handle and name makes a second call do
            // nothing.
            if (!r.Writer->SectionNames[level].IsEmpty())
                DeleteFile(r.Writer->SectionNames[level]);
            r.Writer->SectionNames[level].Empty();
        }
    }
    r.Output.Close();
}

// A fresh run state bound to its own configuration, writer and template context.
void SetUpRun(COstravelRun& r)
{
    r.Config = std::make_unique<CPpConfigDlg>();
    // The writer keeps to this configuration and these variables, so the configuration has to
    // exist first. The context likewise points into r, which therefore has to stay at its address
    // for the whole run.
    r.Writer = std::make_unique<COstravelBlockWriter>(*r.Config, r.Vars);
    r.Ctx.Config = r.Config.get();
    r.Ctx.Vars = &r.Vars;
    r.Ctx.Dollars = &r.Dollars;
    r.Ctx.Writer = r.Writer.get();
    r.Ctx.RunChunk = [](const CString& chunk) { Ostravel_LuaRun(chunk); };
    r.Ctx.Machine = &r.Machine;
    r.Ctx.Tool = &r.Tool;
    r.Ctx.Output = &r.Output;
    r.Prev.Type = static_cast<char>(255);
    Ostravel_LuaOpen(&r.Ctx);
    Ostravel_LuaSetSpindleWriter([]() { Ostravel_Pp_Set_Spindle(); });
}

// The only run of the module; every entry point works on it through Ostravel_Run, so two programs
// cannot be produced side by side.
CPpsRunState<COstravelRun> g_run(&SetUpRun, &CloseFiles);

// The groups of a frame line that the evaluator computes, replaced in place.
void ComputeGroups(CString& line, COstravelRun& r)
{
    // The search goes on behind the text just inserted, so brackets in a result are not evaluated
    // again. With a group at position 3 that becomes "5.5", it resumes at 6. A group the evaluator
    // declines stays in the line, brackets included, and a "[" without a "]" ends the work.
    for (int from = 0, guard = 0; guard < 100000; ++guard) {
        const int open = line.Find('[', from);
        const int close = open >= 0 ? line.Find(']', open) : -1;
        if (open < 0 || close < 0)
            break;
        CFormulaValue f;
        f.text = line.Mid(open, close - open + 1);
        if (Ostravel_EvaluateGroup(f, r.Dollars, r.Vars, r.PlaneCode)) {
            line = line.Left(open) + f.text + line.Mid(close + 1);
            from = open + f.text.GetLength();
        } else {
            from = close + 1;
        }
    }
}

CString IntText(int v)
{
    CString s;
    s.Format("%d", v);
    return s;
}

} // namespace

COstravelRun& Ostravel_Run()
{
    return g_run.Get();
}

void Ostravel_Load()
{
    g_run.Renew();
}

void Ostravel_Unload()
{
    // SetUpRun opened Lua on the run's context, so both are taken down together.
    g_run.Release();
    Ostravel_LuaClose();
}

void Ostravel_Fail(const CString& text)
{
    g_run.Fail(text);
}

// ---------------------------------------------------------------- run start

BYTE Ostravel_Pp_Init(OstravelDialect dialect, OstravelDialect defaults)
{
    // Each program starts from a fresh run; the reference is valid for this one only, and nothing
    // of the previous program's rates, levels or flags carries over.
    COstravelRun& r = g_run.Renew();
    CPpConfigDlg& config = *r.Config;
    Pp.Get_Machine(&r.Machine);
    r.MaxSpindle = r.Machine.Max_Spindle;
    r.Vars.var_abs_incre = 90;
    Ostravel_ResetRunConfiguration(config);
    r.Vars.delay = 0;
    r.Ngc = Ostravel_NgcAsked(Pp.Options);
    // The two callbacks act at different times: defaults before the options are applied, dialect
    // after the configuration is settled and the variables are declared. An Ngc run skips the
    // dialect.
    if (defaults)
        defaults(config, r.Vars);
    // A refusal stops here, before any variable is declared.
    if (!Ostravel_ConfigureRun(config, Pp.Options))
        return 0;
    Ostravel_ApplyRunConfiguration(config);
    Ostravel_DeclareVariables(r.Vars, config, r.Machine.Machine_Type);
    if (r.Machine.Machine_Type == 2) {
        r.Tool.diameter = 0;
        r.Tool.orientation_type = 8;
    }
    r.Prev.Type = static_cast<char>(255);
    r.CRef = 0;
    r.MillTurn = false;
    // Taken before the dialect runs, so it keeps the configured type even if the dialect changes
    // the setting.
    r.ConfiguredSpType = config.m_Subprogram.Sp_Management_Type;
    if (dialect && !r.Ngc)
        dialect(config, r.Vars);
    r.MoveType = Pp.Get_Var_Top_Address("move_type");
    return 1;
}

// Does more than return the units: it also stores the current frame and its plane code, which the
// group evaluation and the templates use later. Only the low byte of the setting is returned.
BYTE Ostravel_Pp_Get_Output_Units()
{
    COstravelRun& r = Ostravel_Run();
    Pp.GetCurrentRef(&r.Frame);
    r.PlaneCode = r.Frame.Workplane_Type;
    return static_cast<BYTE>(r.Config->m_Misc.Units & 0xff);
}

BYTE Ostravel_Pp_Ask()
{
    COstravelRun& r = Ostravel_Run();
    if (!Ostravel_Ask(r.Output, *r.Config, r.Machine, r.Vars.var_partno))
        return 0;
    // The writer borrows the files that r.Output opened and must not close them. Whoever closes
    // the output has to clear these pointers too, as Ostravel_Pp_End_Prog does.
    r.Writer->Nc = r.Output.Nc;
    r.Writer->NcName = r.Output.NcPath;
    r.Writer->Sections[1] = r.Output.Section;
    r.Writer->SectionNames[1] = r.Output.SectionName;
    return 1;
}

// ---------------------------------------------------------------- program start and end

void Ostravel_WriteStartText(const CString& nextTool, bool toolListFile)
{
    COstravelRun& r = Ostravel_Run();
    CPpConfigDlg& config = *r.Config;
    CGeneralPage& g = config.m_General;
    // The end-of-block text is emptied while the frame lines are written and put back at the end.
    // A return added in between would leave it empty for the rest of the program.
    const CString endBlock = g.Char_End_Block;
    g.Char_End_Block.Empty();

    CString text = g.Start_Prog;
    // Doubled brackets mean literal ones. They become control characters, so that ComputeGroups,
    // which looks for "[" and "]", passes over them.
    text.Replace("[[", "\x1d");
    text.Replace("]]", "\x1e");
    for (CString line : Ostravel_StartLines(text)) {
        // Groups are computed while their names are still in place; text put in afterwards by
        // Ostravel_FrameNames is not searched for groups. No tool precedes the start, hence the
        // empty "$prev_tool_num".
        ComputeGroups(line, r);
        Ostravel_FrameNames(line, r.Output, config.m_Misc, r.Vars.var_partno,
                            {{"$next_tool_num", nextTool}, {"$prev_tool_num", CString()}});
        // The tool list goes out ahead of the line that asks for it; the name is then removed and
        // the rest of the line written as usual.
        if (line.Find("$tool_list") >= 0) {
            if (toolListFile)
                Ostravel_Write("FILE 0");
            std::vector<std::pair<int, int>> entries;
            std::vector<PP_Mivo_TOOL_INFOS> tools;
            PP_Mivo_TOOL_INFOS t{};
            for (int i = 0; i < 100000 && Pp.Get_Tool_By_Tool_Number(i, &t) == 0; ++i) {
                tools.push_back(t);
                // The second number is the position in tools, and uses is filled in the same
                // order, so the three lists have to stay in step.
                entries.emplace_back(t.pocket_number, i);
            }
            std::vector<int> uses;
            for (const PP_Mivo_TOOL_INFOS& tool : tools) {
                std::vector<int> contributions;
                PP_Mivo_SHAPE_INFOS s{};
                // Get_Shape answers non-zero for success, whereas Get_Tool_Number, Get_Tool and
                // Get_Phase answer 0. Every operation is checked for every tool, and one counts
                // for the tool when the pocket numbers agree.
                for (int n = 0; n < 100000 && Pp.Get_Shape(n, &s); ++n) {
                    PP_Mivo_TOOL_INFOS opTool{};
                    unsigned int index = 0;
                    if (Pp.Get_Tool_Number(n, &index) != 0 || Pp.Get_Tool(n, &opTool) != 0 ||
                        opTool.pocket_number != tool.pocket_number)
                        continue;
                    // Four kinds carry one compensation setting for the whole operation, kind 3
                    // one per phase; other kinds add nothing.
                    if (s.Kind == 1 || s.Kind == 4 || s.Kind == 5 || s.Kind == 8) {
                        contributions.push_back(s.Mill.Corrector_On);
                    } else if (s.Kind == 3) {
                        PP_Mivo_CYCLE_DRILL_PHASES_INFOS ph{};
                        for (int p = 0; p < 1000 && Pp.Get_Phase(n, p, 0, &ph) == 0; ++p)
                            contributions.push_back(Ostravel_HolePhaseCompensation(ph.phase_type, ph.correction));
                    }
                }
                // Added even when no operation uses the tool, which keeps one entry per tool.
                uses.push_back(Ostravel_CompensationUse(contributions));
            }
            r.Ctx.PlaneCode = r.PlaneCode;
            Ostravel_WriteToolList(Ostravel_ToolListLines(entries), tools, uses, r.Ctx);
            line.Replace("$tool_list", "");
        }
        Ostravel_WriteMarkedLine(line, config, *r.Writer);
    }
    g.Char_End_Block = endBlock;
}

// Prepares what the start text may refer to, then writes it. The rate table, box limits and tool
// change position have to be set before Ostravel_WriteStartText, because its groups read them from
// r.Dollars and the configuration.
BYTE Ostravel_Pp_Begin_Prog()
{
    COstravelRun& r = Ostravel_Run();
    CPpConfigDlg& config = *r.Config;
    CGeneralPage& g = config.m_General;
    COstravelDollars& d = r.Dollars;
    float* feeds = nullptr;
    int count = 0;
    Pp.GetGlobalUniqueFeedList(&feeds, &count);
    // A copy is kept for Ostravel_RateIndex, since the host's array is freed below, once the start
    // text has been built from it too. A null array counts as empty.
    r.Rates.assign(feeds, feeds + (feeds ? count : 0));
    if (!r.Ngc)
        g.Start_Prog = Ostravel_StartProgText(Ostravel_RateTableText(feeds, feeds ? count : 0));
    free(feeds);

    if (!g.m_MaxSpindleSpeed.text.IsEmpty()) {
        const double v = g.m_MaxSpindleSpeed.Recompute();
        // The configured limit can only lower the machine's: with 12000 on the machine, 8000.7
        // gives 8000, while 15000 or 0 changes nothing.
        if (v > 0 && v < r.MaxSpindle)
            r.MaxSpindle = static_cast<int>(v);
    }
    r.Vars.var_def_sp_ext = g.Num_SProg - 1;
    // Starts one increment below the first number: first 10 and step 5 give 5.11, and one step
    // later 10.11.
    r.Vars.var_n = g.first_num + 0.11 - g.Inc_Num;
    PP_Mivo_TOOL_INFOS first{};
    Pp.Get_Tool(0, &first);
    const CString nextTool = IntText(first.pocket_number);
    double box[6] = {0, 0, 0, 0, 0, 0};
    Pp.Get_Min_Max(box[0], box[1], box[2], box[3], box[4], box[5]);
    // The names follow the order in which Get_Min_Max fills the box: three minima, then three
    // maxima.
    const char* boxNames[6] = {"$xmin", "$ymin", "$zmin", "$xmax", "$ymax", "$zmax"};
    for (int i = 0; i < 6; ++i)
        d.Value(boxNames[i]) = Ostravel_BoxValue(box[i]);
    d.Value("$xtchge") = r.Machine.Tool_Change_X;
    d.Value("$ytchge") = r.Machine.Tool_Change_Y;
    d.Value("$ztchge") = r.Machine.Tool_Change_Z;
    Ostravel_WriteStartText(nextTool, !r.Ngc);
    r.Rapid = true;
    if (config.m_ToolChange.first_move_type == 0) {
        Pp.Set_Old_Value("var_x", r.Machine.Start_X);
        Pp.Set_Old_Value("var_y", r.Machine.Start_Y);
        Pp.Set_Old_Value("var_z", r.Machine.Start_Z);
    }
    return 1;
}

BYTE Ostravel_Pp_End_Prog()
{
    COstravelRun& r = Ostravel_Run();
    CPpConfigDlg& config = *r.Config;
    CGeneralPage& g = config.m_General;
    // The end of the program goes to the program, also after an operation that ended inside
    // a path section.
    bool appended = Ostravel_MergeSections();
    r.Writer->Level = 0;
    const CString endBlock = g.Char_End_Block;
    g.Char_End_Block.Empty();
    PP_Mivo_TOOL_INFOS first{};
    Pp.Get_Tool(0, &first);
    unsigned int firstIndex = 0;
    const bool hasFirst = Pp.Get_Tool_Number(0, &firstIndex) == 0;
    for (CString line : Ostravel_EndLines(g.End_Prog)) {
        // Ostravel_ExpandText reads the plane code from the context directly, so it is set here;
        // Ostravel_WriteTemplateText would do so only afterwards.
        r.Ctx.PlaneCode = r.PlaneCode;
        Ostravel_ExpandText(line, r.Ctx);
        // The first tool is named as the next one only when the setting asks for its reload and it
        // is not already the current tool.
        if (config.m_ToolChange.Reload_first_tool && hasFirst && static_cast<int>(firstIndex) != Pp.Tool_Num)
            line.Replace("$next_tool_num", IntText(first.pocket_number));
        Ostravel_WriteTemplateText(line);
    }
    g.Char_End_Block = endBlock;
    // With management type 0 the section file goes between the end-of-program text and the
    // end-of-file text, so this step cannot move past the next loop. An earlier merge failure is
    // kept and skips it.
    if (appended && config.m_Subprogram.Sp_Management_Type == 0 && r.Output.Section)
        appended = Ostravel_AppendSection(r.Output.Section, r.Output.Nc);
    g.Char_End_Block.Empty();
    r.Writer->Level = 0;
    for (CString line : Ostravel_EndLines(g.End_File)) {
        Ostravel_FrameNames(line, r.Output, config.m_Misc, r.Vars.var_partno,
                            {{"$tool_num", IntText(r.Tool.pocket_number)}});
        Ostravel_WriteMarkedLine(line, config, *r.Writer);
    }
    g.Char_End_Block = endBlock;
    // A refused block: the host said which; the program is incomplete and is not handed on.
    if (r.Writer->Refused()) {
        Pps_CloseChecked(r.Output.Nc);
        // The writer's borrowed pointers are cleared so that nothing can be written through a
        // closed file.
        r.Writer->Nc = nullptr;
        r.Writer->Sections[1] = nullptr;
        r.Output.Close();
        Pps_NcFileAbandon(false);
        return 0;
    }
    // Both results count: buffered output may fail only when the file is closed, for instance on a
    // full disk, so a clean write alone does not prove the file complete.
    const bool written = !r.Writer->Failed() && appended;
    const bool closed = Pps_CloseChecked(r.Output.Nc);
    r.Writer->Nc = nullptr;
    r.Writer->Sections[1] = nullptr;
    r.Output.Close();  // the section file, removed
    if (!written || !closed) {
        CString file = r.Writer->Failed() ? r.Writer->FailedFile() : r.Output.NcPath;
        // A failed append concerns the NC file, so its path takes precedence over the writer's
        // failed file.
        if (!appended)
            file = r.Output.NcPath;
        AfxMessageBox(CString("Impossible d'ecrire le fichier:") + file, MB_OK | MB_ICONEXCLAMATION);
        Pps_NcFileAbandon(false);
        return 0;
    }
    Pps_NcFileDone();
    return 1;
}

BYTE Ostravel_Pp_End()
{
    COstravelRun& r = Ostravel_Run();
    r.Rates.clear();
    // Uses NcPath after Ostravel_Pp_End_Prog has closed the output, so closing has to leave the
    // path in place.
    Pps_HandOff(r.Config->m_General.Editor, Pps_HostFolder(), r.Output.NcPath, r.Config->m_strMachineToken);
    return 1;
}

// ---------------------------------------------------------------- shared routines

double Ostravel_PowerOfTen(int n)
{
    return Pps_PowerOfTen(n);
}

// The smallest step the variable can show: 3 decimals give 0.001. No variable, or no decimals,
// gives 1.
double Ostravel_Resolution(const VARPP* v)
{
    const int decimals = v ? v->Decimals : 0;
    return decimals > 0 ? Ostravel_PowerOfTen(-decimals) : 1.0;
}

double Ostravel_RoundTo(double v, const VARPP* var)
{
    const int decimals = var && var->Decimals > 0 ? var->Decimals : 0;
    const double f = Ostravel_PowerOfTen(decimals);
    // Halves go away from zero on both sides: with 0 decimals 2.5 gives 3 and -2.5 gives -3, where
    // floor(v + 0.5) alone would give -2. No variable rounds to whole numbers.
    return (v < 0 ? -std::floor(-v * f + 0.5) : std::floor(v * f + 0.5)) / f;
}

void Ostravel_Write(const CString& block)
{
    COstravelRun& r = Ostravel_Run();
    r.Writer->Write(block);
}

void Ostravel_Write(const char* block)
{
    COstravelRun& r = Ostravel_Run();
    r.Writer->Write(block);
}

// The template needs exactly two %s, first the axis letter, then the rate. The axis is used as a
// subscript unchecked, so the caller has to keep it in range.
void Ostravel_WriteAxisLine(const char* tmpl, int axis, const CString& rate)
{
    COstravelRun& r = Ostravel_Run();
    CString line;
    line.Format(tmpl, r.Vars.AxisLetters[axis].GetString(), rate.GetString());
    Ostravel_Write(line);
}

void Ostravel_SetMoveType(const char* keyword)
{
    COstravelRun& r = Ostravel_Run();
    // The pointer comes from the lookup in Ostravel_Pp_Init and is null when there is no such
    // variable; the call then has no effect.
    if (r.MoveType)
        r.MoveType->Word = keyword;
}

// Refreshes the parts of the context that change from one operation to the next, so callers need
// not. Code that hands r.Ctx to another routine has to set what that routine needs.
void Ostravel_WriteTemplateText(const CString& text)
{
    COstravelRun& r = Ostravel_Run();
    r.Ctx.PlaneCode = r.PlaneCode;
    r.Ctx.OpClass = r.OpClass;
    r.Ctx.RefPoint[0] = r.Shape.Ref_X;
    r.Ctx.RefPoint[1] = r.Shape.Ref_Y;
    r.Ctx.RefPoint[2] = r.Shape.Ref_Z;
    Ostravel_WriteTemplate(text, r.Ctx);
}

// Position of the feed in the rate list, within 0.01. With rates 0, 500 and 1200, a feed of 1200
// gives 2. A feed near 0 gives 0 without a search, and an unlisted one gives 1, which the caller
// cannot tell from a match at 1.
int Ostravel_RateIndex(double feed)
{
    if (std::fabs(feed) < 0.01)
        return 0;
    const std::vector<float>& rates = Ostravel_Run().Rates;
    for (size_t i = 0; i < rates.size(); ++i)
        if (std::fabs(rates[i] - feed) < 0.01)
            return static_cast<int>(i);
    return 1;
}

double Ostravel_FeedPerMinute(double feed)
{
    // Only a feed per revolution is converted: 0.2 at 1000 turns gives 200.
    return Ostravel_Run().FeedPerRev != 0 ? feed * Pp.Spindle_Speed : feed;
}

double Ostravel_FeedPerRevolution(double feed)
{
    COstravelRun& r = Ostravel_Run();
    if (r.FeedPerRev == 1)
        return feed;
    if (std::fabs(Pp.Spindle_Speed) < 0.0005) {
        // No division by a speed of 0: the value is 0 and the user is told once.
        if (!r.NoSpeedReported) {
            // The flag belongs to the run, so the message can appear again with the next program.
            r.NoSpeedReported = true;
            AfxMessageBox("Une operation n'a pas de vitesse de broche: avance par tour 0.", MB_OK);
        }
        return 0;
    }
    // The reverse of Ostravel_FeedPerMinute: 200 at 1000 turns gives 0.2.
    return feed / Pp.Spindle_Speed;
}
