#include "PpsArcs.h"
#include "PpsRecords.h"
#include "GrisoldeEngine.h"

#include "base/msgbox.h"
#include "base/pathsplit.h"

#include "GrisoldeConfig.h"
#include "PpConfigDlg.h"
#include "PpsOutput.h"
#include "PpsRunState.h"
#include "ProgramFrame.h"
#include "RunOptions.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

bool Near(double a, double b, double d = 0.0005) { return std::fabs(a - b) < d; }

void CloseFiles(CGrisoldeRun& r)
{
    if (r.Writer) {
        r.Writer->Nc = nullptr;
        r.Writer->Sections[1] = nullptr;
    }
    r.Output.Close();
}

void SetUpRun(CGrisoldeRun& r)
{
    r.Config = std::make_unique<CPpConfigDlg>(Grisolde_Profile());
    r.Writer = std::make_unique<COstravelBlockWriter>(*r.Config, r.Vars);
    r.Ctx.Config = r.Config.get();
    r.Ctx.Vars = &r.Vars;
    r.Ctx.Dollars = &r.Dollars;
    r.Ctx.Writer = r.Writer.get();
    r.Ctx.Machine = &r.Machine;
    r.Ctx.Tool = &r.Tool;
    r.Ctx.Output = &r.Output;
    r.Prev.Type = static_cast<char>(255);
}

CPpsRunState<CGrisoldeRun> g_run(&SetUpRun, &CloseFiles);

void Fail(const CString& text)
{
    g_run.Fail(text);
}

// One block through the host's formatter; a block the host refuses stops the run (the host
// said why).
void Write(const CString& block)
{
    CGrisoldeRun& r = Grisolde_Run();
    if (Pp.Format_Bloc(block) != 0) {
        r.Failed = true;
        return;
    }
    r.Writer->WriteBlock();
}

// An empty line of the panel program.
void WriteEmptyLine()
{
    CGrisoldeRun& r = Grisolde_Run();
    if (!r.Writer->Nc || fwrite("\r\n", 1, 2, r.Writer->Nc) != 2)
        r.Failed = true;
}

void WriteTemplate(const CString& text)
{
    CGrisoldeRun& r = Grisolde_Run();
    if (text.IsEmpty())
        return;
    r.Ctx.PlaneCode = r.Face < 0 ? 0 : r.Face;
    r.Ctx.OpClass = r.Kind;
    Ostravel_WriteTemplate(text, r.Ctx);
}

// A comment value: the comment rules, and a double quote written as a single quote so that the
// value line stays whole.
void WriteComment(CString text, bool modal = false)
{
    CGrisoldeRun& r = Grisolde_Run();
    Ostravel_FileNameForm(text, r.Config->m_Misc);
    text.Replace('"', '\'');
    r.Vars.var_pprint = text;
    Write(modal ? "[var_pprint]" : "[#var_pprint]");
}

CString IntText(long long v)
{
    CString s;
    s.Format("%lld", v);
    return s;
}

long long Truncated(double v)
{
    if (!(v > static_cast<double>(LLONG_MIN)) || !(v < static_cast<double>(LLONG_MAX)))
        return 0;
    return static_cast<long long>(v);
}

bool ReadElem(PP_Mivo_ELEMENT_INFOS& e)
{
    e = PP_Mivo_ELEMENT_INFOS{};
    return Pp.Get_Elem(static_cast<unsigned int>(Pp.Elem_Num), &e) == 0;
}

int Decimals(const VARPP* v) { return v && v->Decimals > 0 ? v->Decimals : 0; }

double RoundToWord(double value, const VARPP* v)
{
    const double scale = std::pow(10.0, Decimals(v));
    return std::round(value * scale) / scale;
}

int CoolantOf(const PP_Mivo_SHAPE_INFOS& s, int keep)
{
    switch (s.Kind) {
    case 3:
        return s.Drill.Coolant;
    case 9:
        return s.Turn.Coolant;
    case 12:
        return keep;
    default:
        return s.Mill.Coolant;
    }
}

bool IsRouted(int kind) { return kind == 1 || kind == 2 || (kind >= 4 && kind <= 7); }

// The function-template position of the current operation: row 0 holes, 1 milling, 2 turning.
void TemplateCell(int& row, int& column)
{
    CGrisoldeRun& r = Grisolde_Run();
    column = r.Shape.Strategy;
    row = r.Kind == 3 ? 0 : (r.Kind == 9 ? 2 : 1);
    if (r.Kind != 3)
        return;
    const int type = r.Shape.Strategy;
    PP_Mivo_CYCLE_DRILL_PHASES_INFOS ph{};
    if (type >= 0 && type <= 2) {
        Pp.Get_Phase(0, 0, &ph);
        column = ph.pass_count == 1 ? 0 : (ph.phase_type == 1 ? 2 : 1);
    } else if (type == 6) {
        const bool pitch = !Near(r.Tool.pasdufilet, 0);
        column = pitch ? (Pp.Spindle_Dir == 1 ? 7 : 9) : (Pp.Spindle_Dir == 1 ? 6 : 8);
    } else if (type > 6) {
        column = type + 3;
    }
}

// The coolant lines collected: a line that another holds is dropped; one template each, or all
// joined into one with the "#" after the first character removed.
void WriteCoolantLines(const std::vector<CString>& lines)
{
    CGrisoldeRun& r = Grisolde_Run();
    std::vector<CString> kept;
    for (size_t i = 0; i < lines.size(); ++i) {
        bool contained = false;
        for (size_t j = 0; j < lines.size() && !contained; ++j)
            if (i != j && lines[j].Find(lines[i]) >= 0 && (lines[j] != lines[i] || j < i))
                contained = true;
        if (!contained)
            kept.push_back(lines[i]);
    }
    if (r.Config->m_ToolChange.Coolant_output != 0) {
        for (const CString& l : kept)
            WriteTemplate(l);
    } else {
        for (const CString& l : Pps_JoinCoolantLines(kept))
            WriteTemplate(l);
    }
}

// The cycle column of a hole operation's phase (the cycle names' order).
int CycleColumn(const PP_Mivo_CYCLE_DRILL_PHASES_INFOS& ph)
{
    CGrisoldeRun& r = Grisolde_Run();
    const int type = r.CycleType;
    if (type <= 2)
        return ph.pass_count == 1 ? 0 : (ph.phase_type == 0 ? 1 : 2);
    if (type <= 5)
        return type;
    return Near(r.Tool.pasdufilet, 0) ? (Pp.Spindle_Dir == 1 ? 6 : 8) : (Pp.Spindle_Dir == 1 ? 7 : 9);
}

// Whether the operation's holes are written with the machine cycle.
bool MachineCycleUsable()
{
    CGrisoldeRun& r = Grisolde_Run();
    if (r.Face < 0)
        return false;
    PP_Mivo_CYCLE_DRILL_PHASES_INFOS ph{};
    Pp.Get_Phase(0, 0, &ph);
    if (r.CycleActive)
        return true;
    if (ph.pause_type == 2 && ph.pass_count > 1)
        return false;
    const int type = r.CycleType;
    if (type != 5 && type != 7 && type != 8 &&
        (!Near(r.Tool.spindle_speed, ph.spindle_down) || !Near(r.Tool.spindle_speed, ph.spindle_retract)))
        return false;
    if (type > 6 || type < 0)
        return false;
    const int row = r.Tool.broche_fixe ? 1 : 0;
    return r.Config->m_DrillCycles.m_Cycles[row * PP_DRILL_TYPES + CycleColumn(ph)].Mode == 0;
}

// Whether the operation's holes are written by the drilling cycle's blocks, so that the host's
// moves of the holes are not: a cycle is active, or the machine cycle applies and the hole
// subprograms reach the cycle writer (exactly one phase). Holes of several phases are the host's
// moves.
bool HolesByCycle()
{
    CGrisoldeRun& r = Grisolde_Run();
    if (r.Kind != 3)
        return false;
    if (r.CycleActive)
        return true;
    return r.Shape.Drill.Phase_Count == 1 && MachineCycleUsable();
}

void WriteFunction(int event)
{
    CGrisoldeRun& r = Grisolde_Run();
    int row = 0, column = 0;
    TemplateCell(row, column);
    if (column >= 0 && column < PP_SEQ_KINDS)
        WriteTemplate(r.Config->m_Sequence.Fct[event][row][column]);
}

// The feed in the output feed unit (0 as given, 1 per minute, 2 per revolution); false when a
// conversion needs a spindle speed and there is none.
bool OutputFeed(double feed, double& out)
{
    CGrisoldeRun& r = Grisolde_Run();
    const int units = r.Config->m_Misc.Feed_Units;
    out = feed;
    if (units == 0 || units == r.FeedUnit + 1)
        return true;
    if (std::fabs(Pp.Spindle_Speed) < 0.0005)
        return Near(feed, 0);
    if (units == 1 && r.FeedUnit == 1)
        out = feed * Pp.Spindle_Speed;
    else if (units == 2 && r.FeedUnit == 0)
        out = feed / Pp.Spindle_Speed;
    return true;
}

void NoSpindleForFeed()
{
    CGrisoldeRun& r = Grisolde_Run();
    CString text;
    text.Format("Avance par tour sans vitesse de broche dans l'usinage %d (%s) : le programme n'est pas ecrit.",
                Pp.Shape_Num + 1, r.Shape.Text);
    Fail(text);
}

// ---------------------------------------------------------------- contour elements

void SetXYZ(double x, double y, double z)
{
    CGrisoldeRun& r = Grisolde_Run();
    r.Vars.var_x = x;
    r.Vars.var_y = y;
    r.Vars.var_z = z;
}

void ElementHeader(const char* kind)
{
    CGrisoldeRun& r = Grisolde_Run();
    CString n;
    n.Format("$E%u", r.Elements);
    Write(n);
    Write(kind);
    ++r.Elements;
}

void ContourStart(double x, double y, double z)
{
    CGrisoldeRun& r = Grisolde_Run();
    if (r.Elements != 0)
        return;
    SetXYZ(x, y, z);
    ElementHeader("KP");
    Write("[#var_x]");
    Write("[#var_y]");
    Write("[#var_z]");
    Write("KO=0");
}

void ContourLine(double x, double y, double z)
{
    SetXYZ(x, y, z);
    ElementHeader("KL");
    Write("[#var_x]");
    Write("[#var_y]");
    Write("[#var_z]");
}

void SetCurrent(double x, double y, double z)
{
    CGrisoldeRun& r = Grisolde_Run();
    r.Dollars.Value("$xcur") = x;
    r.Dollars.Value("$ycur") = y;
    r.Dollars.Value("$zcur") = z;
}

void ContourArc(const PP_Mivo_ELEMENT_INFOS& a)
{
    CGrisoldeRun& r = Grisolde_Run();
    COstravelVariables& v = r.Vars;
    SetXYZ(a.End_X, a.End_Y, a.End_Z);
    const bool relative = r.Config->m_General.Arc_Format == 0;
    v.var_i = a.Arc.Center_X - (relative ? a.Start_X : 0);
    v.var_j = a.Arc.Center_Y - (relative ? a.Start_Y : 0);
    v.var_k = a.Arc.Center_Z - (relative ? a.Start_Z : 0);
    v.radius = std::fabs(a.Arc.Radius);
    SetCurrent(a.End_X, a.End_Y, a.End_Z);
    if (r.Rapid)
        v.var_f = r.Machine.Max_Feed;
    ElementHeader("KA");
    Write("[#var_x]");
    Write("[#var_y]");
    Write("[#var_z]");
    Write(a.Arc.Radius >= 0 ? "DS=1" : "DS=0");
    Write("[#radius]");
}

// Points of a curve as KL elements, from the first point's element on.
void PointsAsLines(PP_Mivo_ELEMENT_INFOS& e)
{
    for (unsigned i = 0; i < e.Point_Count; ++i) {
        if (i == 0) {
            ContourStart(e.X[0], e.Y[0], e.Z[0]);
            continue;
        }
        ContourLine(e.X[i], e.Y[i], e.Z[i]);
        SetCurrent(e.X[i], e.Y[i], e.Z[i]);
    }
}

// The corner pause between the previous element and this one.
void CornerPause(const PP_Mivo_ELEMENT_INFOS& e)
{
    CGrisoldeRun& r = Grisolde_Run();
    const CMiscPage& m = r.Config->m_Misc;
    if (m.ActivateInsertPause != 1 || !r.HavePrev)
        return;
    const double ax = r.Prev.End_Dir_X, ay = r.Prev.End_Dir_Y, az = r.Prev.End_Dir_Z;
    const double bx = -e.Start_Dir_X, by = -e.Start_Dir_Y, bz = -e.Start_Dir_Z;
    const double la = std::sqrt(ax * ax + ay * ay + az * az), lb = std::sqrt(bx * bx + by * by + bz * bz);
    if (la < 1e-12 || lb < 1e-12)
        return;
    const double c = std::clamp((ax * bx + ay * by + az * bz) / (la * lb), -1.0, 1.0);
    if (std::acos(c) * 180.0 / M_PI > m.Tangency_value)
        WriteTemplate(m.PauseCommand2Insert);
}

void KeepPrevious(const PP_Mivo_ELEMENT_INFOS& e)
{
    CGrisoldeRun& r = Grisolde_Run();
    r.Prev = e;
    r.Prev.X = r.Prev.Y = r.Prev.Z = nullptr;
    r.Prev.Point_Count = 0;
    r.HavePrev = true;
}

void PendingCompensation()
{
    CGrisoldeRun& r = Grisolde_Run();
    if (r.Config->m_ToolChange.cradius_output_alone && r.CompPending) {
        Write("[#var_corr_rad][!rad_corr_num]");
        r.CompPending = false;
    }
}

} // namespace

// ---------------------------------------------------------------- shared decisions

int Grisolde_BoxValue(double v, bool maximum)
{
    const double rounded = std::round(v);
    if (!(rounded > INT_MIN + 2.0))
        return INT_MIN + 1;
    if (!(rounded < INT_MAX - 2.0))
        return INT_MAX - 1;
    return static_cast<int>(rounded) + (maximum ? 1 : -1);
}

void Grisolde_Passes(double depth, double step, int passes, double& stepinc, double& stepnb)
{
    if (passes != 0) {
        stepinc = depth / passes;
        stepnb = passes;
    } else if (!(depth > step) || Near(depth, step) || !(step > 0)) {
        stepinc = step;
        stepnb = 1;
    } else {
        stepinc = step;
        stepnb = std::ceil(depth / step);
    }
}

int Grisolde_CycleType(int kind, int strategy, int side, int variablePitch, double pitch1, double pitch2)
{
    if (kind != 9)
        return strategy;
    if (strategy == 9)
        return 6;
    if (strategy != 5)
        return strategy;
    const int base = side == 2 ? 3 : 0;
    if (variablePitch != 1)
        return base;
    return base + (pitch1 < pitch2 ? 1 : 2);
}

CString Grisolde_GearCode(const CPpConfigDlg& config, double speed)
{
    const CToolChangePage& t = config.m_ToolChange;
    CString code;
    if (t.AUTOMATIC_GEAR_BOX != 0)
        return code;
    for (int row = 1; row < t.m_Grid.GetRowCount(); ++row) {
        const CString from = t.m_Grid.GetItemText(row, 0), to = t.m_Grid.GetItemText(row, 1),
                      machine = t.m_Grid.GetItemText(row, 2);
        if (from.IsEmpty() || to.IsEmpty() || machine.IsEmpty())
            break;
        if (atol(from) <= speed && speed <= atol(to))
            code = machine;
    }
    return code;
}

CString Grisolde_ToolComment(const PP_Mivo_TOOL_INFOS& tool)
{
    if (!tool.description.IsEmpty())
        return tool.description;
    CString s;
    s.Format("%s D%8.3f", tool.string_type.GetString(), tool.diameter);
    return s;
}

CString Grisolde_JoinPath(const CString& folder, const CString& name)
{
    if (folder.IsEmpty())
        return name;
    const char last = folder[folder.GetLength() - 1];
    return last == '\\' || last == '/' ? folder + name : folder + "/" + name;
}

CString Grisolde_ProposedFile(const CString& defaultDir, const CString& machineFolder, const CString& dataFolder,
                              const CString& documentPath, const CString& partno)
{
    CString folder = defaultDir;
    if (folder.IsEmpty())
        folder = machineFolder;
    if (folder.IsEmpty())
        folder = Grisolde_JoinPath(dataFolder, "NC_Programs");
    CString name = "pp_out";
    if (!documentPath.IsEmpty())
        SplitPath(documentPath, nullptr, nullptr, &name, nullptr);
    if (!partno.IsEmpty())
        name = partno;
    if (name.IsEmpty() || name[name.GetLength() - 1] != '.')
        name += ".";
    return Grisolde_JoinPath(folder, name + "MPR");
}

// ---------------------------------------------------------------- run

CGrisoldeRun& Grisolde_Run()
{
    return g_run.Get();
}

void Grisolde_Load()
{
    g_run.Renew();
}

void Grisolde_Unload()
{
    g_run.Release();
}

BYTE Grisolde_Pp_Init()
{
    CGrisoldeRun& r = g_run.Renew();
    CPpConfigDlg& config = *r.Config;
    Pp.Get_Machine(&r.Machine);
    r.Vars.var_abs_incre = 90;
    if (!Ostravel_ConfigureRun(config, Pp.Options))
        return 0;
    // What a panel program needs, whatever the configuration holds (never written back: the
    // record is built again at the next run).
    CMiscPage& m = config.m_Misc;
    m.Comments_Uppercase = 0;
    m.Comments_Spaces = 0;
    m.Comments_Start = "KM=\"";
    m.Comments_End = "\"";
    config.m_ToolChange.ToolChangeBlocks.Empty();
    config.m_General.Char_End_Block.Empty();
    config.m_General.Arc_Z_Allowed = 0;
    for (CString& f : config.m_MillTurn.Fct)
        f.Empty();
    config.m_Subprogram.Sp_Management_Type = 2;
    Ostravel_ApplyRunConfiguration(config);
    if (!Ostravel_DeclareVariables(r.Vars, config, r.Machine.Machine_Type))
        return 0;
    Pp.Set_Old_Value("var_abs_incre", 90);
    Pp.Set_Old_Value("var_c", 0);
    if (r.Machine.Machine_Type == 2)
        Pp.Set_Old_Value("var_y", 0);
    return 1;
}

BYTE Grisolde_Pp_Ask()
{
    CGrisoldeRun& r = Grisolde_Run();
    PP_Mivo_ENV_INFOS env;
    if (Pp.Get_Environment(&env) != 0)
        env = PP_Mivo_ENV_INFOS();
    r.Output.DocumentPath = env.Document_Path;
    r.Output.DocumentName.Empty();
    if (!r.Output.DocumentPath.IsEmpty())
        SplitPath(r.Output.DocumentPath, nullptr, nullptr, &r.Output.DocumentName, nullptr);
    const CString proposal = Grisolde_ProposedFile(r.Config->m_Misc.Defaut_Dir, r.Machine.Default_Folder,
                                                   env.Data_Folder, r.Output.DocumentPath, r.Config->m_General.Partno);
    CString filter;
    filter.Format("Fichiers (*.%s)|*.%s|Tous les fichiers (*.*)|*.*||", "mpr", "MPR");
    FILE* nc = nullptr;
    CString path;
    if (!Pps_ChooseOutputFile("mpr", proposal, filter, &nc, &path))
        return 0;
    r.Output.Nc = nc;
    r.Output.NcPath = path;
    CString name, ext;
    SplitPath(path, nullptr, nullptr, &name, &ext);
    r.Output.NcName = ext.IsEmpty() || ext[0] == '.' ? name + ext : name + "." + ext;
    r.Output.Section = Ostravel_OpenSectionFile(&r.Output.SectionName);
    if (!r.Output.Section) {
        r.Output.Close();
        Pps_NcFileAbandon(false);  // the temporary file's message said why
        return 0;
    }
    r.Writer->Nc = r.Output.Nc;
    r.Writer->NcName = r.Output.NcPath;
    return 1;
}

BYTE Grisolde_Pp_Begin_Prog()
{
    CGrisoldeRun& r = Grisolde_Run();
    CPpConfigDlg& config = *r.Config;
    CGeneralPage& g = config.m_General;
    COstravelDollars& d = r.Dollars;
    if (!g.m_MaxSpindleSpeed.text.IsEmpty()) {
        const double v = g.m_MaxSpindleSpeed.Recompute();
        if (v > 0 && v < r.Machine.Max_Spindle)
            r.Machine.Max_Spindle = static_cast<int>(v);
    }
    r.Vars.var_def_sp_ext = g.Num_SProg - 1;
    r.Vars.var_n = g.first_num + 0.11 - g.Inc_Num;
    PP_Mivo_TOOL_INFOS first{};
    Pp.Get_Tool(0, &first);
    const CString nextTool = IntText(first.pocket_number);
    double box[6] = {0, 0, 0, 0, 0, 0};
    Pp.Get_Min_Max(box[0], box[1], box[2], box[3], box[4], box[5]);
    const char* names[6] = {"$xmin", "$ymin", "$zmin", "$xmax", "$ymax", "$zmax"};
    // A document without machined elements has the unset box: the panel is then taken at 0.
    for (int i = 0; i < 3; ++i)
        if (!(box[i] <= box[i + 3]))
            box[i] = box[i + 3] = 0;
    for (int i = 0; i < 6; ++i)
        d.Value(names[i]) = Grisolde_BoxValue(box[i], i >= 3);
    double xt = r.Machine.Tool_Change_X;
    if (r.Machine.Machine_Type == 2) {
        if (config.m_TurningCycles.Xvalues_type_radius == 0)
            xt *= 2;
        if (config.m_TurningCycles.TourelleInverseX == 1)
            xt = -xt;
    }
    d.Value("$xtchge") = xt;
    d.Value("$ytchge") = r.Machine.Tool_Change_Y;
    d.Value("$ztchge") = r.Machine.Tool_Change_Z;

    CString text = g.Start_Prog;
    text.Replace("[[", "\x1d");
    text.Replace("]]", "\x1e");
    for (CString line : Ostravel_EndLines(text)) {
        for (int from = 0, guard = 0; guard < 100000; ++guard) {
            const int open = line.Find('[', from);
            const int close = open >= 0 ? line.Find(']', open) : -1;
            if (open < 0 || close < 0)
                break;
            CFormulaValue f;
            f.text = line.Mid(open, close - open + 1);
            if (Ostravel_EvaluateGroup(f, d, r.Vars, 0)) {
                line = line.Left(open) + f.text + line.Mid(close + 1);
                from = open + f.text.GetLength();
            } else {
                from = close + 1;
            }
        }
        Ostravel_FrameNames(line, r.Output, config.m_Misc, r.Vars.var_partno,
                            {{"$next_tool_num", nextTool}, {"$prev_tool_num", CString()}});
        if (line.Find("$tool_list") >= 0) {
            COstravelToolNamesKept kept(d);
            const PP_Mivo_TOOL_INFOS savedTool = r.Tool;
            PP_Mivo_TOOL_INFOS t{};
            for (int n = 0; n < 100000 && Pp.Get_Tool_By_Tool_Number(n, &t) == 0; ++n) {
                d.Texts[2] = t.description;
                d.Value("$tool_rad_corr_num") = t.cor_rad_nb;
                d.Value("$tool_num") = t.pocket_number;
                d.Value("$tool_order_num") = n + 1;
                d.Value("$tool_corr_length") = t.cor_len_nb;
                d.Value("$tool_diam") = t.diameter;
                d.Value("$tool_length") = t.len;
                r.Tool = t;
                CString entry = config.m_Sequence.ToolListFormat;
                r.Ctx.PlaneCode = 0;
                Ostravel_ExpandText(entry, r.Ctx);
                Ostravel_WriteMarkedLine(entry, config, *r.Writer);
            }
            r.Tool = savedTool;
            line.Replace("$tool_list", "");
        }
        Ostravel_WriteMarkedLine(line, config, *r.Writer);
    }
    if (r.Machine.Machine_Type == 2)
        Pp.Set_Old_Value("var_y", 0);
    r.Rapid = true;
    const int move = config.m_ToolChange.first_move_type;
    double sx = r.Machine.Start_X;
    if (r.Machine.Machine_Type == 2) {
        if (config.m_TurningCycles.Xvalues_type_radius == 0)
            sx *= 2;
        if (config.m_TurningCycles.TourelleInverseX == 1)
            sx = -sx;
    }
    if (move == 0) {
        Pp.Set_Old_Value("var_x", sx);
        Pp.Set_Old_Value("var_y", r.Machine.Start_Y);
        Pp.Set_Old_Value("var_z", r.Machine.Start_Z);
    } else {
        Pp.Set_Old_Value("var_x", 999999);
        if (r.Machine.Machine_Type != 2)
            Pp.Set_Old_Value("var_y", 999999);
        Pp.Set_Old_Value("var_z", 999999);
        SetXYZ(sx, r.Machine.Start_Y, r.Machine.Start_Z);
        r.Vars.var_goto = 0;
        const CString go = config.m_Misc.Modal_G0 ? "[!var_goto]" : "[#!var_goto]";
        switch (move) {
        case 1:
            Write(go + "[var_z]");
            Write(go + "[var_x][var_y]");
            break;
        case 2:
            Write(go + "[var_x][var_y]");
            Write(go + "[var_z]");
            break;
        case 3:
            Write(go + "[var_x][var_y][var_z]");
            break;
        case 4:
            Write(go + "[var_z]");
            break;
        default:
            break;
        }
    }
    return r.Failed ? 0 : 1;
}

BYTE Grisolde_Pp_End_Prog()
{
    CGrisoldeRun& r = Grisolde_Run();
    CPpConfigDlg& config = *r.Config;
    CGeneralPage& g = config.m_General;
    WriteTemplate(g.End_Prog);
    WriteTemplate(g.End_File);
    const bool written = !r.Failed && !r.Writer->Failed();
    const bool closed = Pps_CloseChecked(r.Output.Nc);
    r.Writer->Nc = nullptr;
    r.Output.Close();  // the work file, removed
    if (!written || !closed) {
        if (!r.Failed || r.Writer->Failed() || !closed)
            AfxMessageBox(CString("Impossible d'ecrire le fichier:") + r.Output.NcPath, MB_OK | MB_ICONEXCLAMATION);
        r.Failed = true;
        Pps_NcFileAbandon(false);
        return 0;
    }
    Pps_NcFileDone();
    return 1;
}

BYTE Grisolde_Pp_End()
{
    CGrisoldeRun& r = Grisolde_Run();
    Pps_HandOff(r.Config->m_General.Editor, Pps_HostFolder(), r.Output.NcPath, r.Config->m_strMachineToken);
    return 1;
}

BYTE Grisolde_Pp_Get_Output_Units()
{
    CGrisoldeRun& r = Grisolde_Run();
    return static_cast<BYTE>(r.Config->m_Misc.Units & 0xff);
}

// ---------------------------------------------------------------- operations

BYTE Grisolde_Pp_Begin_Shape()
{
    CGrisoldeRun& r = Grisolde_Run();
    const CMiscPage& m = r.Config->m_Misc;
    r.Elements = 0;
    r.Compensation = 0;
    r.HoleCounter = 0;
    PP_Mivo_SHAPE_INFOS next{};
    if (Pp.Get_Shape(Pp.Shape_Num + 1, &next))
        r.NextCoolant = CoolantOf(next, r.NextCoolant);
    else
        r.NextCoolant = 0;
    PP_Mivo_SHAPE_INFOS s{};
    Pp.Get_Shape(Pp.Shape_Num, &s);
    r.Shape = s;
    r.Kind = s.Kind;
    r.CycleType = s.Strategy;
    PP_Mivo_REFERENTIEL_INFOS frame{};
    frame.Workplane_Type = -1;
    Pp.GetCurrentRef(&frame);
    r.Face = frame.Workplane_Type;
    r.PrevCoolant = r.CurCoolant;
    r.CurCoolant = CoolantOf(s, r.CurCoolant);
    r.CycleType = Grisolde_CycleType(s.Kind, s.Strategy, s.Turn.Side, s.Turn.Thread_Variable, s.Turn.Thread_Step,
                                     s.Turn.Thread_Step_2);
    WriteEmptyLine();
    Write("<101 \\Commentaire\\");
    Write("KM=\"Time\"");
    if (m.Comments_Shape_name == 1) {
        WriteComment(s.Text, r.Kind == 12);
        if (r.Kind != 12 && !s.Cycle_Name.IsEmpty())
            WriteComment(s.Cycle_Name);
    }
    if (m.Comments_Tool == 1 && r.Kind != 12) {
        PP_Mivo_TOOL_INFOS tool{};
        if (Pp.Get_Tool(Pp.Shape_Num, &tool) == 0 && Pp.Get_Tool_Number(Pp.Shape_Num, nullptr) == 0)
            WriteComment(Grisolde_ToolComment(tool));
    }
    if (m.Comments_Other == 1) {
        CString t;
        if (r.Kind == 1 || r.Kind == 4 || r.Kind == 3) {
            const char* name = r.Kind == 1 ? "Poche" : (r.Kind == 4 ? "Gravure" : "Percage");
            t.Format("%d,%s, %s", static_cast<int>(r.Kind), name, s.Text);
            WriteComment(t);
        }
        if (r.Kind == 4 || r.Kind == 3) {
            t.Format("Ref Point X:%f Y:%f Z:%f", s.Pos_X, s.Pos_Y, s.Pos_Z);
            WriteComment(t);
        }
        if (r.Kind == 3) {
            t.Format("Number of holes:%d", s.Holes.Position_Count);
            WriteComment(t);
            t.Format("Dist approach:%f", s.Drill.Approach_Distance);
            WriteComment(t);
            t.Format("Coolant:%d", static_cast<int>(s.Drill.Coolant));
            WriteComment(t);
            t.Format("Stop Before:%d", static_cast<int>(s.Drill.Stop_Before));
            WriteComment(t);
            PP_Mivo_CYCLE_DRILL_PHASES_INFOS first{};
            Pp.Get_Phase(0, 0, &first);
            t.Format("feedrate:%f", first.work_feed);
            WriteComment(t);
            t.Format("Cycle type:%d", static_cast<int>(s.Strategy));
            WriteComment(t);
            t.Format("nb_phases:%d", s.Drill.Phase_Count);
            WriteComment(t);
            for (int n = 0; n < s.Drill.Phase_Count && n < 1000; ++n) {
                PP_Mivo_CYCLE_DRILL_PHASES_INFOS ph{};
                Pp.Get_Phase(n, 0, &ph);
                const struct {
                    const char* format;
                    double value;
                    bool integer;
                } lines[] = {{"Phase N\xB0:%d", static_cast<double>(n), true},
                             {"Dist rapid approach:%f", ph.rapid_approach, false},
                             {"Dist Up:%f", ph.up_distance_inc, false},
                             {"Pause delay:%f", ph.pause_delay, false},
                             {"Pause type:%d", static_cast<double>(ph.pause_type), true},
                             {"Phase depth:%f", ph.depth, false},
                             {"Number of pass:%d", static_cast<double>(ph.pass_count), true},
                             {"Type of phase:%d", static_cast<double>(ph.phase_type), true},
                             {"Feedrate:%f", ph.work_feed, false},
                             {"Retract feed:%f", ph.retract_feed, false}};
                for (const auto& l : lines) {
                    if (l.integer)
                        t.Format(l.format, static_cast<int>(l.value));
                    else
                        t.Format(l.format, l.value);
                    WriteComment(t);
                }
            }
        }
    }
    r.ShapeStart = true;
    CString contour;
    contour.Format("]%d", Pp.Shape_Num + 1);
    Write(contour);
    return r.Failed ? 0 : 1;
}

BYTE Grisolde_Pp_End_Shape()
{
    CGrisoldeRun& r = Grisolde_Run();
    PP_Mivo_SHAPE_INFOS s{};
    Pp.Get_Shape(Pp.Shape_Num, &s);
    r.Shape = s;
    r.CycleType = s.Strategy;
    r.HoleCounter = 0;
    r.PrevCoolant = r.CurCoolant;
    if (IsRouted(r.Kind) && r.Elements > 0) {
        const int n = Pp.Shape_Num + 1;
        CString line;
        Write("<105 \\D\xE9" "foncage vertical\\");
        line.Format("EA=\"%d:0\"", n);
        Write(line);
        Write("MDA=\"SEN\"");
        Write(r.Compensation == 41 ? "RK=\"WRKL\"" : (r.Compensation == 42 ? "RK=\"WRKR\"" : "RK=\"NoWRK\""));
        line.Format("EE=\"%d:%u\"", n, r.Elements - 1);
        Write(line);
        Write("MDE=\"SEN_AB\"");
        Write("EM=\"\"");
        Write("RI=\"1\"");
        line.Format("TNO=\"%d\"", r.Tool.pocket_number);
        Write(line);
        Write("SM=\"1\"");
        line.Format("S_A=\"%lld\"", Truncated(r.Dollars.Value("$spindle")));
        Write(line);
        line.Format("F_=\"%lld\"", Truncated(r.CutFeed));
        Write(line);
        for (const char* fixed : {"AB=\"0\"", "ZA=\"@0\"", "??=\"1\"", "EN=\"1\"", "ASG=\"2\"", "KG=\"0\"", "MX=\"0\"",
                                  "MY=\"0\"", "MZ=\"0\"", "MXF=\"1\"", "MYF=\"1\"", "MZF=\"1\""})
            Write(fixed);
    }
    return r.Failed ? 0 : 1;
}

BYTE Grisolde_Pp_Begin_Tool()
{
    CGrisoldeRun& r = Grisolde_Run();
    Pp.Get_Tool(Pp.Shape_Num, &r.Tool);
    r.Vars.var_ltl = r.Tool.pocket_number;
    r.Dollars.Texts[2] = r.Tool.description;
    r.ToolChangePending = true;
    return 1;
}

BYTE Grisolde_Pp_End_Tool()
{
    return 1;
}

BYTE Grisolde_Pp_Set_Feed()
{
    CGrisoldeRun& r = Grisolde_Run();
    COstravelDollars& d = r.Dollars;
    const double f = Pp.Feed;
    double out = f;
    if (!OutputFeed(f, out)) {
        NoSpindleForFeed();
        return 0;
    }
    r.Vars.var_f = out;
    const bool noSpindle = std::fabs(Pp.Spindle_Speed) < 0.0005;
    d.Value("$feed_val_mmpmn") = r.FeedUnit != 0 ? f * Pp.Spindle_Speed : f;
    d.Value("$feed_val_trpmn") = r.FeedUnit != 1 ? (noSpindle ? 0.0 : f / Pp.Spindle_Speed) : f;
    if (!Near(f, 0))
        r.CutFeed = d.Value("$feed_val_mmpmn");
    if (Near(f, 0)) {
        double last = 0;
        Pp.Get_Old_Value("var_f", &last);
        r.SavedFeed = last;
        r.Rapid = true;
    } else {
        if (r.Rapid) {
            if (r.Config->m_Misc.Modal_F == 0)
                Pp.Set_Old_Value_Str("var_f", CString());
            else
                Pp.Set_Old_Value("var_f", r.SavedFeed);
        }
        r.Rapid = false;
    }
    return 1;
}

BYTE Grisolde_Pp_Change_Origin()
{
    CGrisoldeRun& r = Grisolde_Run();
    const COriginsPage& o = r.Config->m_Origins;
    COstravelDollars& d = r.Dollars;
    r.SavedFeed = 999999999999.0;
    PP_Mivo_REFERENTIEL_INFOS f{};
    f.Workplane_Type = -1;
    Pp.GetCurrentRef(&f);
    r.Frame = f;
    r.Face = f.Workplane_Type;
    d.Value("$ref_num") = f.Origin_Number;
    d.Value("$ref_ori_x") = f.Origin_X;
    d.Value("$ref_ori_y") = f.Origin_Y;
    d.Value("$ref_ori_z") = f.Origin_Z;
    d.Value("$ref_wp") = f.Workplane_Type;
    d.Texts[0] = f.Name.Left(80);
    d.Texts[1] = f.Comment.Left(80);
    r.Vars.var_xn = r.Shape.Ref_X;
    r.Vars.var_yn = r.Shape.Ref_Y;
    r.Vars.var_zn = r.Shape.Ref_Z;
    if (o.Output_Face_Change == 0)
        return 0;
    const CString& text = Near(f.Origin_Number, 0) ? o.Defaut_Origin : o.Origin_change_command;
    const bool write = o.Output_Face_Change == 1 || (o.Output_Face_Change == 2 && !r.ToolChangePending) ||
                       (o.Output_Face_Change == 3 && !r.ShapeStart);
    if (write) {
        WriteTemplate(text);
        for (const char* v : {"var_x", "var_y", "var_z", "var_i", "var_j"})
            if (r.Machine.Machine_Type != 2 || CString(v) != "var_y")
                Pp.Set_Old_Value(v, 999999);
    }
    return static_cast<BYTE>(o.OriginType & 0xff);
}

BYTE Grisolde_Pp_Rot_Tables()
{
    CGrisoldeRun& r = Grisolde_Run();
    const COriginsPage& o = r.Config->m_Origins;
    PP_Mivo_ELEMENT_INFOS e;
    if (!ReadElem(e))
        return 0;
    if (e.Tech.Kind != 26)
        return 1;
    const double a1 = e.Tech.Point_X * 180.0 / M_PI, a2 = e.Tech.Point_Y * 180.0 / M_PI;
    CString axes;
    for (int axis = 0; axis < 2; ++axis) {
        if (!r.Machine.Axis_Active[axis])
            continue;
        CString name = r.Machine.Axis_Name[axis];
        name.MakeUpper();
        name.TrimLeft();
        const double angle = axis == 0 ? a1 : a2;
        const char letter = name.IsEmpty() ? 'C' : name[0];
        if (letter == 'A') {
            r.Vars.var_a = angle;
            axes += "[#var_a]";
        } else if (letter == 'B') {
            r.Vars.var_b = angle;
            axes += "[#var_b]";
        } else {
            r.Vars.var_c = angle;
            axes += "[#var_c]";
        }
    }
    PP_Mivo_REFERENTIEL_INFOS f{};
    f.Workplane_Type = -1;
    Pp.GetCurrentRef(&f);
    if (f.Definition_Flag) {
        CString text = o.RotAxis_Command.IsEmpty() ? axes : o.RotAxis_Command;
        text.Replace("$rotaxis", axes);
        WriteTemplate(text);
    } else {
        WriteTemplate(o.User_Command);
    }
    if (o.Output_Face_Change == 3) {
        r.ShapeStart = false;
        Grisolde_Pp_Change_Origin();
    }
    return r.Failed ? 0 : 1;
}

BYTE Grisolde_Pp_Stop()
{
    CGrisoldeRun& r = Grisolde_Run();
    PP_Mivo_ELEMENT_INFOS e;
    if (!ReadElem(e))
        return 0;
    r.Vars.var_stop = e.Tech.Value;
    Write("[var_stop]");
    r.CycleActive = false;
    r.SpindlePending = true;
    r.LastDirection = 0;
    Pp.Set_Old_Value_Str("var_broche", CString());
    Pp.Set_Old_Value("var_stop", -1);
    return r.Failed ? 0 : 1;
}

BYTE Grisolde_Pp_Func()
{
    CGrisoldeRun& r = Grisolde_Run();
    PP_Mivo_ELEMENT_INFOS e;
    if (!ReadElem(e))
        return 1;
    const std::string text(e.Tech.Text);
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        Write(CString(text.substr(start, end - start).c_str()));
        start = end + 2;
    }
    return r.Failed ? 0 : 1;
}

BYTE Grisolde_Pp_Pause()
{
    CGrisoldeRun& r = Grisolde_Run();
    PP_Mivo_ELEMENT_INFOS e;
    if (!ReadElem(e))
        return 1;
    r.Dollars.Value("$pause") = e.Tech.Value;
    WriteTemplate(r.Config->m_Misc.Pause_Command);
    return r.Failed ? 0 : 1;
}

BYTE Grisolde_Pp_Comment()
{
    CGrisoldeRun& r = Grisolde_Run();
    PP_Mivo_ELEMENT_INFOS e;
    if (!ReadElem(e))
        return 1;
    WriteComment(e.Tech.Text);
    return r.Failed ? 0 : 1;
}

BYTE Grisolde_Pp_Tool_Change()
{
    CGrisoldeRun& r = Grisolde_Run();
    COstravelDollars& d = r.Dollars;
    r.SavedFeed = 999999999999.0;
    PP_Mivo_TOOL_INFOS tool{};
    Pp.Get_Tool(Pp.Shape_Num, &tool);
    r.FeedUnit = tool.feed_units;
    // The nearest other tool before and after, the walk ending at an operation without a tool.
    auto walk = [&](int from, int step) {
        PP_Mivo_TOOL_INFOS t{};
        for (int n = from; n >= 0 && n < 1000000; n += step) {
            unsigned index = 0;
            if (Pp.Get_Tool_Number(n, &index) != 0)
                return 0;
            t = PP_Mivo_TOOL_INFOS{};
            if (Pp.Get_Tool(n, &t) != 0)
                return 0;
            if (t.pocket_number != tool.pocket_number)
                return t.pocket_number;
        }
        return 0;
    };
    const int previous = walk(Pp.Shape_Num - 1, -1);
    int next = walk(Pp.Shape_Num + 1, 1);
    if (next == 0 && r.Config->m_ToolChange.Reload_first_tool) {
        unsigned firstIndex = 0;
        PP_Mivo_TOOL_INFOS first{};
        if (Pp.Get_Tool_Number(0, &firstIndex) == 0 && static_cast<int>(firstIndex) != Pp.Tool_Num &&
            Pp.Get_Tool(0, &first) == 0)
            next = first.pocket_number;
    }
    double angles[4] = {0, 0, 0, 0};
    double x = 0, y = 0, z = 0;
    if (Pp.GetRotAngles(Pp.Shape_Num, angles, &x, &y, &z) == 0) {
        for (int axis = 0; axis < 2; ++axis) {
            if (!r.Machine.Axis_Active[axis])
                continue;
            CString name = r.Machine.Axis_Name[axis];
            name.MakeUpper();
            name.TrimLeft();
            const char letter = name.IsEmpty() ? 'C' : name[0];
            const double first = angles[axis], second = angles[axis + 2];
            if (letter == 'A') {
                r.Vars.var_a = first, r.Vars.var_na = second;
                d.Value("$var_a") = first, d.Value("$var_na") = second;
            } else if (letter == 'B') {
                r.Vars.var_b = first, r.Vars.var_nb = second;
                d.Value("$var_b") = first, d.Value("$var_nb") = second;
            } else {
                r.Vars.var_c = first, r.Vars.var_nc = second;
                d.Value("$var_c") = first, d.Value("$var_nc") = second;
            }
        }
    }
    ++r.ToolChanges;
    if (!(r.Machine.Machine_Type == 2 && r.Kind == 9))
        r.LastDirection = 0;
    CString comment = Grisolde_ToolComment(tool);
    Ostravel_FileNameForm(comment, r.Config->m_Misc);
    r.Vars.var_pprint = comment;
    Pp.Get_Next_Feed(&Pp.Feed);
    int direction = 0;
    Pp.Get_Next_Spindle(&direction, &Pp.Spindle_Speed);
    if (!Grisolde_Pp_Set_Feed())
        return 0;
    d.Value("$tool_rad_corr_num") = tool.cor_rad_nb;
    d.Value("$tool_num") = tool.pocket_number;
    d.Value("$tool_order_num") = r.ToolChanges;
    d.Value("$next_tool_num") = next;
    d.Value("$tool_corr_length") = tool.cor_len_nb;
    d.Value("$prev_tool_num") = previous;
    d.Value("$tool_diam") = tool.diameter;
    d.Value("$tool_length") = tool.len;
    d.Texts[2] = tool.description;
    d.Texts[3].Empty();
    PP_Mivo_TOOL_INFOS nextTool{};
    if (next != 0) {
        for (int n = Pp.Shape_Num + 1; n < 1000000; ++n) {
            if (Pp.Get_Tool(n, &nextTool) != 0)
                break;
            if (nextTool.pocket_number == next) {
                d.Texts[3] = nextTool.description;
                break;
            }
        }
    }
    CString formula = r.Config->m_ToolChange.ToolGestCorrRadString;
    if (!formula.IsEmpty()) {
        Ostravel_SubstituteNumbers(formula, d);
        CFormulaValue f;
        f.text = formula;
        r.Vars.rad_corr_num = f.Recompute();
        Pp.Set_Old_Value("rad_corr_num", r.Vars.rad_corr_num);
    }
    Pp.Set_Old_Value("var_s", -1);
    Pp.Set_Old_Value_Str("var_broche", CString());
    Pp.Set_Old_Value_Str("var_corr_len", CString());
    Pp.Set_Old_Value("var_x", 999999);
    if (r.Machine.Machine_Type != 2)
        Pp.Set_Old_Value("var_y", 999999);
    Pp.Set_Old_Value("var_z", 999999);
    r.ToolChangePending = false;
    if (r.Config->m_Origins.Output_Face_Change == 2)
        Grisolde_Pp_Change_Origin();
    return r.Failed ? 0 : 1;
}

// ---------------------------------------------------------------- path

BYTE Grisolde_Pp_Goto()
{
    CGrisoldeRun& r = Grisolde_Run();
    COstravelVariables& v = r.Vars;
    const CPpConfigDlg& config = *r.Config;
    PP_Mivo_ELEMENT_INFOS e;
    if (!ReadElem(e)) {
        Pp.Free_Elem(&e);
        return 0;
    }
    SetXYZ(e.End_X, e.End_Y, e.End_Z);
    SetCurrent(e.End_X, e.End_Y, e.End_Z);
    double feed = e.Move.Feed;
    if (!OutputFeed(e.Move.Feed, feed)) {
        Pp.Free_Elem(&e);
        NoSpindleForFeed();
        return 0;
    }
    Pp.Feed = feed;
    if (!Grisolde_Pp_Set_Feed()) {
        Pp.Free_Elem(&e);
        return 0;
    }
    v.var_goto = 1;
    if (r.Rapid) {
        v.var_goto = 0;
        v.var_f = 1;
        Pp.Set_Old_Value("var_f", 1);
    }
    const bool modal = (v.var_goto == 1 && config.m_Misc.Modal_G1) || (v.var_goto == 0 && config.m_Misc.Modal_G0);
    const CString go = modal ? "[!var_goto]" : "[#!var_goto]";
    const int type = e.Move.Move_Kind;
    const int moves = config.m_ToolChange.ToolChangeMoves;
    bool contour = false;
    auto above = [&](const char* name, double value) {
        double last = 0;
        Pp.Get_Old_Value(name, &last);
        return value > last || Near(last, 999999);
    };
    switch (type) {
    case 5:
        break;
    case 2:
        if (HolesByCycle())
            break;
        switch (r.Face) {
        case -1:
            Write(go + "[var_x][var_y][var_z][!var_f]");
            break;
        case 0:
        case 1:
            if (above("var_z", v.var_z))
                Write(go + "[var_z][!var_f]");
            break;
        case 2:
        case 3:
            if (above("var_x", v.var_x))
                Write(go + "[var_x][!var_f]");
            break;
        case 4:
        case 5:
            if (above("var_y", v.var_y))
                Write(go + "[var_y][!var_f]");
            break;
        default:
            break;
        }
        break;
    case 8:
        if (HolesByCycle())
            break;
        if (above("var_x", v.var_x))
            Write(go + "[var_x][!var_f]");
        break;
    case 1:
        contour = !(moves == 0 || moves == 3);
        break;
    case 7:
        contour = !(moves == 0 || moves == 2 || moves == 3);
        break;
    case 3:
    case 4:
    case 17:
        contour = true;
        break;
    default:
        contour = true;
        WriteFunction(3);
        break;
    }
    // The holes of a drilling cycle are positioned by their drilling blocks: no contour elements.
    if (contour && HolesByCycle())
        contour = false;
    if (contour) {
        ContourStart(e.Start_X, e.Start_Y, e.Start_Z);
        ContourLine(e.End_X, e.End_Y, e.End_Z);
    }
    if (r.Rapid)
        Pp.Set_Old_Value("var_f", 0);
    Pp.Free_Elem(&e);
    return r.Failed ? 0 : 1;
}

BYTE Grisolde_Pp_Segment()
{
    CGrisoldeRun& r = Grisolde_Run();
    COstravelVariables& v = r.Vars;
    if (r.TechSkip)
        return 1;
    PP_Mivo_ELEMENT_INFOS e;
    if (!ReadElem(e))
        return 0;
    CornerPause(e);
    KeepPrevious(e);
    SetXYZ(e.End_X, e.End_Y, e.End_Z);
    SetCurrent(e.End_X, e.End_Y, e.End_Z);
    const double dz = RoundToWord(e.End_Z, v.h_z) - RoundToWord(Pp.Cur_Z, v.h_z);
    int row = 0, column = 0;
    TemplateCell(row, column);
    const bool cell = column >= 0 && column < PP_SEQ_KINDS;
    if (cell && std::fabs(dz) > 0.0005)
        WriteTemplate(r.Config->m_Sequence.Fct[3][row][column]);
    if (r.Config->m_DrillCycles.z_approach_managed_by_cycle == 1 && r.Kind == 3 && !r.CycleActive &&
        HolesByCycle()) {
        double lastZ = 0;
        Pp.Get_Old_Value("var_z", &lastZ);
        if (e.End_Z < lastZ || Near(e.End_Z, lastZ))
            return r.Failed ? 0 : 1;
    }
    v.var_goto = 1;
    if (r.Rapid) {
        v.var_goto = 0;
        v.var_f = 1;
        Pp.Set_Old_Value("var_f", 1);
    }
    if (HolesByCycle())
        return r.Failed ? 0 : 1;
    ContourStart(e.Start_X, e.Start_Y, e.Start_Z);
    ContourLine(e.End_X, e.End_Y, e.End_Z);
    if (r.Rapid)
        Pp.Set_Old_Value("var_f", -1);
    if (cell && dz < -0.0005)
        WriteTemplate(r.Config->m_Sequence.Fct[2][row][column]);
    return r.Failed ? 0 : 1;
}

BYTE Grisolde_Pp_Arc()
{
    CGrisoldeRun& r = Grisolde_Run();
    const CGeneralPage& g = r.Config->m_General;
    COstravelVariables& v = r.Vars;
    if (r.TechSkip)
        return 1;
    PP_Mivo_ELEMENT_INFOS a;
    if (!ReadElem(a))
        return 0;
    CornerPause(a);
    PendingCompensation();
    KeepPrevious(a);
    // Nothing to write for an arc that ends where the last element ended.
    const VARPP* axes[3] = {v.h_x, v.h_y, v.h_z};
    const double ends[3] = {a.End_X, a.End_Y, a.End_Z}, cur[3] = {Pp.Cur_X, Pp.Cur_Y, Pp.Cur_Z};
    bool moves = false;
    for (int i = 0; i < 3; ++i)
        if (std::fabs(RoundToWord(ends[i], axes[i]) - RoundToWord(cur[i], axes[i])) >= std::pow(10.0, -Decimals(axes[i])))
            moves = true;
    // A whole turn ends where it starts: it is not a move too short to write.
    if (!moves && !Pps_ArcIsFullCircle(a) && (r.Machine.Machine_Type != 2 || r.Kind == 9))
        return 1;
    // In the face plane: start, end, centre and the middle point on the face's tool axis.
    bool inPlane = false;
    if (r.Face > 5) {
        inPlane = true;
    } else if (r.Face >= 0) {
        PP_Mivo_ELEMENT_INFOS p = a;
        p.Point_Count = 0;
        p.X = p.Y = p.Z = nullptr;
        Pp.Elem_Compute_Points(static_cast<unsigned>(Pp.Elem_Num), &p, 3);
        auto axis = [&](double x, double y, double z) { return r.Face <= 1 ? z : (r.Face <= 3 ? x : y); };
        const double ref = axis(a.Start_X, a.Start_Y, a.Start_Z);
        inPlane = Near(axis(a.End_X, a.End_Y, a.End_Z), ref) && Near(axis(a.Arc.Center_X, a.Arc.Center_Y, a.Arc.Center_Z), ref);
        if (inPlane && p.Point_Count >= 2 && p.X)
            inPlane = Near(axis(p.X[1], p.Y[1], p.Z[1]), ref);
        Pp.Free_Elem_Points(&p);
    }
    auto largest = [](const VARPP* var) {
        if (!var)
            return 1e300;
        const int digits = var->Total_Digits - (var->Decimals > 0 ? var->Decimals : 0);
        return std::pow(10.0, digits > 0 ? digits : 0) - std::pow(10.0, -Decimals(var));
    };
    const double radius = std::fabs(a.Arc.Radius);
    const bool asArc = inPlane && r.Face != -1 && radius >= g.RMinRadius - 1e-9 && radius <= g.RMaxRadius + 1e-9 &&
                       !(std::fabs(a.Arc.Center_X) > largest(v.h_i)) && !(std::fabs(a.Arc.Center_Y) > largest(v.h_j));
    if (asArc) {
        const double sweep = Pps_ArcSweep(a) * 180.0 / M_PI;
        ContourStart(a.Start_X, a.Start_Y, a.Start_Z);
        // A KA element is its end, sense and radius, which name the short arc as well: over a
        // half turn (a whole turn too) the arc goes out in pieces of at most a half turn.
        unsigned n = g.RMaxOpenAngle > 0 && sweep > g.RMaxOpenAngle ? static_cast<unsigned>(std::ceil(sweep / g.RMaxOpenAngle)) : 1;
        n = std::max(n, static_cast<unsigned>(Pps_ArcPieceCount(a, M_PI)));
        if (n <= 1) {
            ContourArc(a);
        } else {
            PP_Mivo_ELEMENT_INFOS p = a;
            p.Point_Count = 0;
            p.X = p.Y = p.Z = nullptr;
            Pp.Elem_Compute_Points(static_cast<unsigned>(Pp.Elem_Num), &p, n + 1);
            for (unsigned i = 1; i < p.Point_Count; ++i) {
                PP_Mivo_ELEMENT_INFOS piece = a;
                piece.Start_X = p.X[i - 1], piece.Start_Y = p.Y[i - 1], piece.Start_Z = p.Z[i - 1];
                piece.End_X = p.X[i], piece.End_Y = p.Y[i], piece.End_Z = p.Z[i];
                ContourArc(piece);
            }
            Pp.Free_Elem_Points(&p);
        }
    } else {
        // Straight contour elements through the host's points.
        PP_Mivo_ELEMENT_INFOS p = a;
        p.Point_Count = 0;
        p.X = p.Y = p.Z = nullptr;
        Pp.Elem_Compute_Points(static_cast<unsigned>(Pp.Elem_Num), &p, 0);
        PointsAsLines(p);
        Pp.Free_Elem_Points(&p);
    }
    return r.Failed ? 0 : 1;
}

namespace {

// Where a curve written as the host's points writes the pending compensation block: before the
// corner pause (polylines), after it (splines), or not at all (tool-axis polylines).
enum class CurveCompensation { First, AfterPause, None };

// A curve element written through the host's points as line elements.
BYTE CurveAsLines(CurveCompensation compensation)
{
    CGrisoldeRun& r = Grisolde_Run();
    if (r.TechSkip)
        return 1;
    PP_Mivo_ELEMENT_INFOS e;
    if (!ReadElem(e))
        return 0;
    if (compensation == CurveCompensation::First)
        PendingCompensation();
    CornerPause(e);
    if (compensation == CurveCompensation::AfterPause)
        PendingCompensation();
    KeepPrevious(e);
    Pp.Elem_Compute_Points(static_cast<unsigned>(Pp.Elem_Num), &e, 0);
    PointsAsLines(e);
    Pp.Free_Elem_Points(&e);
    Pp.Free_Elem(&e);
    return r.Failed ? 0 : 1;
}

} // namespace

BYTE Grisolde_Pp_Polyline()
{
    return CurveAsLines(CurveCompensation::First);
}

BYTE Grisolde_Pp_PolylineIJK()
{
    return CurveAsLines(CurveCompensation::None);
}

BYTE Grisolde_Pp_Spline()
{
    return CurveAsLines(CurveCompensation::AfterPause);
}

BYTE Grisolde_Pp_Set_Cutcom()
{
    CGrisoldeRun& r = Grisolde_Run();
    COstravelVariables& v = r.Vars;
    v.rad_corr_num = Pp.Cutcom_Value;
    if (Pp.Cutcom_Side == 0 || Pp.Cutcom_Side == 1) {
        r.Compensation = Pp.Cutcom_Side == 0 ? 41 : 42;
        v.var_corr_rad = r.Compensation;
        r.CompPending = true;
    } else {
        v.var_corr_rad = 40;
        r.CompPending = false;
    }
    return 1;
}

// ---------------------------------------------------------------- spindle, coolant, brake

BYTE Grisolde_Pp_Set_Spindle()
{
    CGrisoldeRun& r = Grisolde_Run();
    CPpConfigDlg& config = *r.Config;
    COstravelVariables& v = r.Vars;
    double last = 0;
    Pp.Get_Old_Value("var_s", &last);
    unsigned nextIndex = 0;
    if (Pp.Get_NextTool_Number(Pp.Shape_Num, &nextIndex) == 0 && static_cast<int>(nextIndex) == Pp.Tool_Num &&
        Pp.Spindle_Dir == 0)
        return 1;
    const CToolChangePage& t = config.m_ToolChange;
    CString stop = t.stop, cw = t.start_cw, ccw = t.start_ccw;
    if (r.Machine.Machine_Type == 2 && r.Kind != 9 && !(r.Kind == 3 && r.Tool.broche_fixe)) {
        stop = config.m_MillTurn.SPINDLE_STOP;
        cw = config.m_MillTurn.SPINDLE_START_CW;
        ccw = config.m_MillTurn.SPINDLE_START_CCW;
    }
    double speed = Pp.Spindle_Speed;
    v.var_s = speed;
    r.Dollars.Value("$spindle") = speed;
    v.gear_code = Grisolde_GearCode(config, speed < 0 ? r.Machine.Max_Spindle : speed);
    if (Pp.Spindle_Dir == 0) {
        r.LastDirection = 0;
        return 1;
    }
    speed = std::fabs(speed);
    v.var_s = speed;
    r.Dollars.Value("$spindle") = speed;
    if (v.h_s)
        v.h_s->Word = t.VR + config.m_WordFormats.Word[CWordFormatsPage::IndexOf('S')];
    if (r.SpindlePending || Pp.Spindle_Dir != r.LastDirection || !Near(speed, last)) {
        const CString configured = Pp.Spindle_Dir == 1 ? cw : ccw;
        CString text = configured;
        r.Ctx.PlaneCode = r.Face < 0 ? 0 : r.Face;
        Ostravel_ExpandText(text, r.Ctx);
        if (text.Left(1) == "#")
            text = text.Mid(1);
        v.var_broche = text;
        CString lower = configured;
        lower.MakeLower();
        if (lower.Find("$spindle") >= 0)
            Pp.Set_Old_Value("var_s", speed);
        r.SpindlePending = false;
        r.LastDirection = Pp.Spindle_Dir;
    }
    return 1;
}

BYTE Grisolde_Pp_Set_Coolant()
{
    CGrisoldeRun& r = Grisolde_Run();
    PP_Mivo_ELEMENT_INFOS e;
    if (!ReadElem(e))
        return 0;
    const int set = static_cast<int>(e.Tech.Value);
    const bool on = set != 0;
    const CToolChangePage& t = r.Config->m_ToolChange;
    if ((!r.CoolantOn && !on) || (r.CoolantOn && on && t.forced == 0))
        return 1;
    unsigned index = 0;
    const bool sameBefore = on && t.forced == 0 && Pp.Shape_Num > 0 &&
                            Pp.Get_Tool_Number(Pp.Shape_Num - 1, &index) == 0 && static_cast<int>(index) == Pp.Tool_Num;
    const bool sameAfter = !on && Pp.Get_Tool_Number(Pp.Shape_Num + 1, &index) == 0 && static_cast<int>(index) == Pp.Tool_Num;
    if ((sameBefore && set == r.PrevCoolant) || (sameAfter && set == r.NextCoolant))
        return 1;
    std::vector<CString> lines;
    for (int type = 0; type < PP_COOLANT_TYPES; ++type) {
        if (!(set & (1 << type)))
            continue;
        if ((sameBefore && (r.PrevCoolant & (1 << type))) || (sameAfter && (r.NextCoolant & (1 << type))))
            continue;
        for (const CString& l : Ostravel_EndLines(on ? t.Coolant_Start[type] : t.Coolant_Stop[type]))
            lines.push_back(l);
    }
    WriteCoolantLines(lines);
    r.CoolantOn = on;
    return r.Failed ? 0 : 1;
}

BYTE Grisolde_Pp_SetTurretBrake()
{
    CGrisoldeRun& r = Grisolde_Run();
    PP_Mivo_ELEMENT_INFOS e;
    if (!ReadElem(e))
        return 0;
    Write(static_cast<int>(e.Tech.Value) == 1 ? r.Config->m_MillTurn.SPINDLE_BRAKE_ON : r.Config->m_MillTurn.SPINDLE_BRAKE_OFF);
    return r.Failed ? 0 : 1;
}

// ---------------------------------------------------------------- holes and subprograms

namespace {

// The drilling cycle of the current hole; true when it took the hole.
bool HoleCycle()
{
    CGrisoldeRun& r = Grisolde_Run();
    COstravelDollars& d = r.Dollars;
    COstravelVariables& v = r.Vars;
    const CDrillCyclesPage& dc = r.Config->m_DrillCycles;
    PP_Mivo_SHAPE_INFOS shape{};
    Pp.Get_Shape(Pp.Shape_Num, &shape);
    const int hole = r.HoleCounter - 1;
    PP_Mivo_CYCLE_DRILL_PHASES_INFOS ph{};
    Pp.Get_Phase(0, hole, &ph);
    const int row = r.Tool.broche_fixe ? 1 : 0;
    auto axisOf = [&](const PP_Mivo_DRILL_POS& p) {
        return r.Face <= 1 ? p.Z : (r.Face <= 3 ? p.X : p.Y);
    };
    if (!r.CycleActive) {
        if (r.Face < 0)
            return false;
        if (ph.pause_type == 2 && ph.pass_count > 1)
            return false;
        PP_Mivo_DRILL_POS p{};
        Pp.Get_Hole_Position(hole, &p);
        d.Value("$xcur") = p.X;
        d.Value("$ycur") = p.Y;
        double a = 0, retabs = 0;
        switch (r.Face) {
        case 0: a = p.Z, retabs = Pp.Cur_Z; break;
        case 1: a = -p.Z, retabs = -Pp.Cur_Z; break;
        case 2: a = p.X, retabs = Pp.Cur_X; break;
        case 3: a = -p.X, retabs = -Pp.Cur_X; break;
        case 4: a = p.Y, retabs = Pp.Cur_Y; break;
        case 5: a = -p.Y, retabs = -Pp.Cur_Y; break;
        default: a = p.Z, retabs = Pp.Cur_Z; break;
        }
        if (r.CycleType >= 0 && r.CycleType <= 6) {
            if (r.Face <= 1 || r.Face > 5)
                v.var_z = p.Z;
            else if (r.Face <= 3)
                v.var_x = p.X;
            else
                v.var_y = p.Y;
        }
        d.Value("$retabs") = retabs;
        d.Value("$depth") = a - ph.depth;
        double feed = ph.work_feed;
        if (!OutputFeed(ph.work_feed, feed)) {
            NoSpindleForFeed();
            return true;
        }
        if (Near(feed, 0))
            feed = r.Machine.Max_Feed;
        v.var_f = feed;
        d.Value("$feed_value") = feed;
        d.Value("$spindle") = Pp.Spindle_Speed;
        d.Value("$tool_thrds") = r.Tool.pasdufilet;
        d.Value("$retrel") = ph.rapid_approach;
        d.Value("$pause") = ph.pause_delay;
        d.Value("$depthrel") = ph.depth;
        double stepinc = 0, stepnb = 0;
        Grisolde_Passes(ph.depth, ph.pass_step, ph.pass_count, stepinc, stepnb);
        d.Value("$stepinc") = stepinc;
        d.Value("$stepnb") = stepnb;
        PP_Mivo_DRILL_POS nextPos = p;
        Pp.Get_Hole_Position(hole + 1, &nextPos);
        const double clearance = shape.Drill.Approach_Distance;
        if (shape.Drill.Approach_Type == 1) {
            d.Value("$clearplane_abs") = clearance;
            d.Value("$clearplane_inc") = clearance - nextPos.Z;
        } else {
            d.Value("$clearplane_inc") = clearance;
            d.Value("$clearplane_abs") = clearance + nextPos.Z;
        }
        const bool noSpindle = Near(Pp.Spindle_Speed, 0);
        d.Value("$feed_val_mmpmn") = r.FeedUnit != 0 ? ph.work_feed * Pp.Spindle_Speed : ph.work_feed;
        d.Value("$feed_val_trpmn") = r.FeedUnit != 1 ? (noSpindle ? 0.0 : ph.work_feed / Pp.Spindle_Speed) : ph.work_feed;
        d.Value("$orientangle") = r.Tool.orient_angle;
        d.Value("$sideretract") = r.Tool.side_retract;
        d.Value("$zcur") = a;
        d.Value("$break_chip_dist") = ph.phase_type != 0 ? ph.up_distance_inc : 0;
        if (!MachineCycleUsable())
            return false;
        const CDrillCycleEntry& cycle = dc.m_Cycles[row * PP_DRILL_TYPES + CycleColumn(ph)];
        if (r.SpindlePending)
            Grisolde_Pp_Set_Spindle();
        WriteTemplate(cycle.Template);
        r.CycleActive = true;
        r.CycleEntry = &cycle;
        r.FirstAfterCycle = false;
    } else if (r.CycleEntry && r.CycleEntry->RecallFlag) {
        // A following hole of the cycle: its position into the recall text.
        PP_Mivo_DRILL_POS p{};
        Pp.Get_Hole_Position(hole, &p);
        d.Value("$xcur") = p.X;
        d.Value("$ycur") = p.Y;
        const double a = r.Face == 1 ? -p.Z : (r.Face == 2 ? p.X : (r.Face == 3 ? -p.X : (r.Face == 4 ? p.Y : (r.Face == 5 ? -p.Y : p.Z))));
        d.Value("$depth") = a - ph.depth;
        d.Value("$zcur") = a;
        WriteTemplate(r.CycleEntry->Recall);
    } else if (r.CycleEntry) {
        // A following hole of a cycle without recall text: the axis words of the face that
        // changed, so that the hole is not lost.
        PP_Mivo_DRILL_POS p{};
        Pp.Get_Hole_Position(hole, &p);
        d.Value("$xcur") = p.X;
        d.Value("$ycur") = p.Y;
        SetXYZ(p.X, p.Y, p.Z);
        const char* words = r.Face < 0    ? "[var_x][var_y][var_z]"
                            : r.Face <= 1 ? "[var_x][var_y]"
                            : r.Face <= 3 ? "[var_y][var_z]"
                            : r.Face <= 5 ? "[var_x][var_z]"
                                          : "";
        if (*words)
            WriteTemplate(CString(r.Config->m_General.Numerotation ? "#" : "") + words);
    }
    const int holes = shape.Holes.Position_Count;
    if (r.HoleCounter >= holes) {
        if (!dc.cycle_cancel.IsEmpty())
            Write(dc.cycle_cancel);
        r.CycleActive = false;
        return true;
    }
    PP_Mivo_DRILL_POS p{}, q{};
    Pp.Get_Hole_Position(hole, &p);
    Pp.Get_Hole_Position(hole + 1, &q);
    if (!(Near(axisOf(p), axisOf(q)) && Near(p.Extra_1, q.Extra_1) && Near(p.Extra_2, q.Extra_2))) {
        if (!dc.cycle_cancel.IsEmpty())
            Write(dc.cycle_cancel);
        r.CycleActive = false;
        r.FirstAfterCycle = true;
    }
    return true;
}

} // namespace

BYTE Grisolde_Pp_Begin_Sub()
{
    CGrisoldeRun& r = Grisolde_Run();
    if (r.SubSkip)
        return 1;
    if (r.Kind == 3) {
        ++r.HoleCounter;
        if (r.Shape.Drill.Phase_Count == 1 && HoleCycle()) {
            r.SubSkip = true;
            return r.Failed ? 0 : 2;
        }
    }
    r.Vars.var_abs_incre = 90;
    return r.Failed ? 0 : 1;
}

BYTE Grisolde_Pp_Call_Sub()
{
    CGrisoldeRun& r = Grisolde_Run();
    r.SubSkip = true;
    if (r.Kind == 3) {
        ++r.HoleCounter;
        if (r.Shape.Drill.Phase_Count == 1 && HoleCycle())
            return r.Failed ? 0 : 1;
    }
    return r.Failed ? 0 : 2;
}

BYTE Grisolde_Pp_End_Sub()
{
    CGrisoldeRun& r = Grisolde_Run();
    if (r.SubSkip) {
        double feed = Pp.Feed;
        OutputFeed(Pp.Feed, feed);
        Pp.Set_Old_Value("var_f", feed);
        Pp.Set_Old_Value("var_x", Pp.Cur_X);
        Pp.Set_Old_Value("var_y", Pp.Cur_Y);
        Pp.Set_Old_Value("var_z", Pp.Cur_Z);
        r.SubSkip = false;
    }
    r.Vars.var_abs_incre = 90;
    return 1;
}

BYTE Grisolde_Pp_Begin_Cycle()
{
    WriteFunction(0);
    return Grisolde_Run().Failed ? 0 : 1;
}

BYTE Grisolde_Pp_End_Cycle()
{
    CGrisoldeRun& r = Grisolde_Run();
    const CToolChangePage& t = r.Config->m_ToolChange;
    if (r.CoolantOn) {
        PP_Mivo_SHAPE_INFOS next{};
        unsigned index = 0;
        const bool sameTool = Pp.Get_Shape(Pp.Shape_Num + 1, &next) &&
                              Pp.Get_Tool_Number(Pp.Shape_Num + 1, &index) == 0 && static_cast<int>(index) == Pp.Tool_Num;
        if (!(sameTool && r.NextCoolant == r.CurCoolant)) {
            std::vector<CString> lines;
            for (int type = 0; type < PP_COOLANT_TYPES; ++type) {
                if (!(r.CurCoolant & (1 << type)) || (sameTool && (r.NextCoolant & (1 << type))))
                    continue;
                for (const CString& l : Ostravel_EndLines(t.Coolant_Stop[type]))
                    lines.push_back(l);
            }
            WriteCoolantLines(lines);
            r.CoolantOn = false;
        }
    }
    if (r.Machine.Machine_Type == 2 && r.Kind != 9 && r.Kind != 12 && (r.Kind != 3 || r.CycleType == 7 || r.CycleType == 9)) {
        WriteTemplate(r.Config->m_MillTurn.Fct[2]);
        Pp.Set_Old_Value("var_c", -999999999999.0);
    }
    WriteFunction(1);
    r.CycleActive = false;
    return r.Failed ? 0 : 1;
}

BYTE Grisolde_Pp_Tech_Infos()
{
    return 1;
}
