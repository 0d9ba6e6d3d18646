// The program frame: the run start (options, configuration, output variables), the NC file and
// the label file, the program head with the stock block and the tool list, the program foot
// with the labels, and the hand-off of the finished file.
#include "TaumbrelRun.h"

#include "base/filesys.h"
#include "base/pathsplit.h"
#include "geometry/Vector.h"

#include "PpsRunOptions.h"
#include "TaumbrelConfig.h"

#include <cmath>
#include <set>

namespace {

// "<folder><name>" with one separator between them.
CString JoinFolder(const CString& folder, const CString& name)
{
    // An empty folder gives the bare name; this return also keeps the last-character index below
    // from going to -1.
    if (folder.IsEmpty())
        return name;
    // "C:/nc" and "a.HNC" give "C:/nc/a.HNC"; with "C:/nc/" or "C:\nc\" the two are joined as they
    // are.
    const char last = folder[folder.GetLength() - 1];
    return last == '/' || last == '\\' ? folder + name : folder + "/" + name;
}

// Start_Prog (empty lines skipped), End_Prog and End_File (kept): "#" lines through the engine,
// others copied.
bool WriteFrameText(const CString& text, bool skipEmpty)
{
    // Stops at the first line that fails, so the lines after it are not written.
    for (const CString& line : Taumbrel_Lines(text)) {
        if (line.IsEmpty() && skipEmpty)
            continue;
        // The empty test comes before line[0], because kept empty lines reach this point too; the
        // "#" itself is cut off before the engine sees the line.
        const bool ok = !line.IsEmpty() && line[0] == '#' ? Taumbrel_Block(line.Mid(1)) : Taumbrel_RawLine(line);
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

bool Taumbrel_OpenTempFile(int slot)
{
    PP_RUN_STATE& r = Taumbrel_Run();
    // A slot number out of range returns false without setting Failed, unlike a file that cannot
    // be opened.
    if (slot < 0 || slot >= TAUMBREL_SLOTS)
        return false;
    if (!Pps_OpenTempFile(r.Slots[slot], r.Env.Data_Folder, "Impossible de creer le dossier temporaire %s",
                          "Impossble d'ouvrir:")) {
        r.Failed = true;
        return false;
    }
    return true;
}

BYTE Taumbrel_Pp_Init()
{
    // Every run starts from the load-time state.
    Taumbrel_Load();
    // Taken after the load, so that r and the configuration reached through it are those of the
    // new run.
    PP_RUN_STATE& r = Taumbrel_Run();
    CTaumbrelConfig& c = *r.Config;
    Pp.Get_Machine(&r.Machine);
    Pp.Get_Environment(&r.Env);
    r.Level = 0;
    r.FeedUnits = 0;
    const CPpsRunOptions options = Pps_ParseRunOptions(Pp.Options);
    r.MachineToken = options.MachineToken;
    if (options.ShowDialog()) {
        // The path is put into the options before the dialog opens; cancelling it ends the run
        // with 0, before any setting below is applied.
        c.m_strOptions = options.ConfigPath;
        if (c.DoModal() != IDOK)
            return 0;
    } else if (!c.LoadFile(options.ConfigPath)) {
        // The message named the file: no program for another machine.
        return 0;
    }
    Pp.Set_Split_Tolerance(0.01);
    r.ProgramName = c.partno;
    r.ToolListMode = c.outputToolDef;
    // Just the first character counts: ", " separates words with ",". An empty setting turns
    // spacing off, and the stock block in Begin_Prog picks its text by that switch.
    if (!c.charWordSeparator.IsEmpty()) {
        const char separator[2] = {c.charWordSeparator[0], 0};
        Pp.Set_Word_Spacing(1, separator);
    } else {
        Pp.Set_Word_Spacing(0, " ");
    }
    Taumbrel_DeclareVariables();
    r.Positioning = 90;
    r.CoolantMask = 0;
    Taumbrel_LuaOpen();
    return 1;
}

// Succeeds when both the NC file and the temporary file of slot 0 are open; End_Prog later copies
// slot 0 into the program.
BYTE Taumbrel_Pp_Ask()
{
    PP_RUN_STATE& r = Taumbrel_Run();
    CString folder = r.Machine.Default_Folder;
    if (folder.IsEmpty())
        folder = JoinFolder(r.Env.Data_Folder, "NC_Programs/");
    // Stays "pp_out" when there is no document; otherwise SplitPath replaces it with the
    // document's own name.
    CString name = "pp_out";
    if (!r.Env.Document_Path.IsEmpty())
        SplitPath(r.Env.Document_Path, nullptr, nullptr, &name, nullptr);
    // The dot is added here because the extension is appended without one: "pp_out" becomes
    // "pp_out." and then "pp_out.HNC".
    if (name.IsEmpty() || name[name.GetLength() - 1] != '.')
        name += ".";
    CString extension = r.Machine.Extension.IsEmpty() ? CString("hnc") : r.Machine.Extension;
    CString lower = extension, upper = extension;
    lower.MakeLower();
    upper.MakeUpper();
    CString filter;
    filter.Format("Fichiers (*.%s)|*.%s|Tous les fichiers (*.*)|*.*||", lower.GetString(), upper.GetString());
    if (!Pps_ChooseOutputFile(lower, JoinFolder(folder, name + upper), filter, &r.Nc, &r.NcPath))
        return 0;
    if (Taumbrel_OpenTempFile(0))
        return 1;
    // The NC file was already chosen and opened above, so it has to be given up before the run is
    // refused.
    Pps_NcFileAbandon(false);  // the temporary file's message said why
    return 0;
}

BYTE Taumbrel_Pp_Begin_Prog()
{
    PP_RUN_STATE& r = Taumbrel_Run();
    CTaumbrelConfig& c = *r.Config;
    CTaumbrelVars& v = r.V;
    r.Forced = 1;
    r.ToolOrder = 0;
    v.var_def_sp_ext = c.numSProg - 1;
    v.var_n = -1;
    // The configured start text goes out ahead of the BEGIN PGM line, so whatever it holds stands
    // first in the program.
    if (!WriteFrameText(c.startProg, true))
        return 0;
    // Without a program name there is no BEGIN line; End_Prog makes the same test, so the two
    // lines come as a pair or not at all.
    if (!r.ProgramName.IsEmpty()) {
        CString begin;
        begin.Format("BEGIN PGM %s MM", r.ProgramName.GetString());
        if (!Write_Text(begin))
            return 0;
    }
    // While this is set, Goto and Segment write a feed of 0 in place of the computed one.
    r.FeedIsZero = true;
    double mn[3], mx[3];
    Pp.Get_Min_Max(mn[0], mn[1], mn[2], mx[0], mx[1], mx[2]);
    // Without a box from the host no stock is defined: a stock of the unset bounds would be a
    // block the controller takes for a part of a kilometre.
    const bool box = mn[0] <= mx[0] && mn[1] <= mx[1] && mn[2] <= mx[2] && std::fabs(mn[0]) < 1e9 &&
                     std::fabs(mx[0]) < 1e9 && std::fabs(mn[1]) < 1e9 && std::fabs(mx[1]) < 1e9 &&
                     std::fabs(mn[2]) < 1e9 && std::fabs(mx[2]) < 1e9;
    // The box is rounded to whole units and widened by one on each side: -0.3 to 100.2 becomes -1
    // to 101. This comes after the validity test, which therefore sees the host's own bounds. The
    // template values are filled even when there is no box.
    for (int i = 0; i < 3; ++i) {
        mn[i] = RoundTo(mn[i], 0) - 1;
        mx[i] = RoundTo(mx[i], 0) + 1;
        r.Template[TV_XMIN + i] = mn[i];
        r.Template[TV_XMAX + i] = mx[i];
    }
    if (box) {
        // The word separator comes before each group: no blank of its own after the words.
        const bool spaced = CPp::Word_Spacing_On != 0;
        v.var_x = mn[0];
        v.var_y = mn[1];
        v.var_z = mn[2];
        if (!Taumbrel_Block(spaced ? "BLK FORM 0.1 Z[var_x][var_y][var_z]" : "BLK FORM 0.1 Z [var_x][var_y][var_z]"))
            return 0;
        v.var_xn = mx[0];
        v.var_yn = mx[1];
        v.var_zn = mx[2];
        if (!Taumbrel_Block(spaced ? "BLK FORM 0.2[var_xn][var_yn][var_zn]" : "BLK FORM 0.2 [var_xn][var_yn][var_zn]"))
            return 0;
    }
    if (r.ToolListMode != 0) {
        // Each tool once, however many operations use it.
        std::set<int> listed;
        PP_Mivo_SHAPE_INFOS shape{};
        // The shape data is not used; the call serves to end the loop once j passes the last
        // shape. A shape without a tool is passed over below.
        for (int j = 0; Pp.Get_Shape(j, &shape); ++j) {
            PP_Mivo_TOOL_INFOS tool{};
            if (Pp.Get_Tool(j, &tool) != 0)
                continue;
            // insert().second is false for a number already listed. The key is the pocket number,
            // so of two tools sharing one the first met is listed.
            if (!listed.insert(tool.pocket_number).second)
                continue;
            // Mode 3 writes a comment line such as ";T5 " followed by the description; the other
            // modes fill the template values and run the configured tool blocks, once per tool.
            if (r.ToolListMode == 3) {
                CString head;
                head.Format(";T%d ", tool.pocket_number);
                if (!Write_Text(head + tool.description))
                    return 0;
            } else {
                r.Template[TV_TOOL_RAD_CORR_NUM] = tool.cor_rad_nb;
                r.Template[TV_TOOL_NUM] = tool.pocket_number;
                r.Template[TV_TOOL_LENGTH_CORR_NUM] = tool.cor_len_nb;
                r.Template[TV_TOOL_RAD] = tool.diameter / 2;
                r.Template[TV_TOOL_DIAM] = tool.diameter;
                r.Template[TV_TOOL_LENGTH] = tool.len;
                if (!Write_Config_Blocs(c.toolDefBlocks))
                    return 0;
            }
        }
    }
    // In mode 2 the program consists of head, tool list and foot: it is closed and handed off
    // here. The 0 returned does not mean an error in this case.
    if (r.ToolListMode == 2) {
        if (Taumbrel_Pp_End_Prog())
            Taumbrel_Pp_End();
        return 0;
    }
    // The old values decide whether the first coordinates count as changed. Values far from an
    // ordinary position get them written; the machine's start point lets a coordinate equal to it
    // be left out.
    if (r.Machine.Output_First_Move) {
        Pp.Set_Old_Value("var_x", 999999);
        Pp.Set_Old_Value("var_y", 999999);
        Pp.Set_Old_Value("var_z", 999999);
    } else {
        Pp.Set_Old_Value("var_x", r.Machine.Start_X);
        Pp.Set_Old_Value("var_y", r.Machine.Start_Y);
        Pp.Set_Old_Value("var_z", r.Machine.Start_Z);
    }
    return Taumbrel_Result();
}

// The order makes the foot: end text, labels gathered in slot 0, end-of-file text, END PGM. After
// a failure the remaining text is skipped, but the slots are still closed and Taumbrel_EndProgram
// still receives the result.
BYTE Taumbrel_Pp_End_Prog()
{
    PP_RUN_STATE& r = Taumbrel_Run();
    const CTaumbrelConfig& c = *r.Config;
    r.Level = 0;
    bool ok = WriteFrameText(c.endProg, false);
    if (ok && c.spManagementType == 0 && r.Slots[0].File) {
        FILE* f = r.Slots[0].File;
        // A write that did not reach the label file shows at the flush; rewind clears the flag.
        if (fflush(f) != 0 || ferror(f)) {
            Taumbrel_Fail("Impossible d'ecrire le fichier: " + r.Slots[0].Name);
            ok = false;
        }
        if (ok)
            rewind(f);
        std::string line;
        // An int, so that EOF stays distinct from every byte value.
        int ch;
        while (ok && (ch = fgetc(f)) != EOF) {
            if (ch == '\n') {
                // Lines ending in CR LF and in LF alone give the same text; an empty line is still
                // passed on.
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                ok = Write_Text(CString(line));
                line.clear();
            } else {
                line += static_cast<char>(ch);
            }
        }
        // A last line without a line feed is written too; after a final line feed nothing is left
        // and no extra line appears.
        if (ok && !line.empty())
            ok = Write_Text(CString(line));
        // fgetc returns EOF for a read error as well as for the end, so a broken read would
        // otherwise pass for a complete copy.
        if (ok && ferror(f)) {
            Taumbrel_Fail("Impossible de lire le fichier: " + r.Slots[0].Name);
            ok = false;
        }
    }
    ok = ok && WriteFrameText(c.endFile, false);
    if (ok && !r.ProgramName.IsEmpty()) {
        CString end;
        end.Format("END PGM %s MM", r.ProgramName.GetString());
        ok = Write_Text(end);
    }
    for (CPpsTempFile& slot : r.Slots)
        slot.Close();
    return Taumbrel_EndProgram(r.Nc, r.NcPath, ok);
}

// Begin_Prog calls this itself for a tool list alone, once End_Prog has succeeded. The result is 1
// whatever becomes of the hand-off.
BYTE Taumbrel_Pp_End()
{
    PP_RUN_STATE& r = Taumbrel_Run();
    Pps_HandOff(r.Config->editor, Pps_HostFolder(), r.NcPath, r.MachineToken);
    return 1;
}
