#include "PemberonEngine.h"

#include "Engine.h"
#include "PpsArcs.h"
#include "PemberonDialect.h"
#include "PpConfigDlg.h"
#include "ProgramFrame.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

const double kUnknown = 999999;
const double kNeverFeed = 999999999999.0;

// Dialect state of one run.
struct CPemberonState {
    double SavedFeed = kNeverFeed;
    bool SubSkip = false;
    int HoleGroups = 0;
    int CycleRow = 0;  // the drilling table's row of the current operation
    // The feed value the last feed block formatted and its word's last text then.
    const VARPP* FeedVar = nullptr;
    bool FeedKnown = false;
    double FeedValue = 0;
    std::string FeedText;
};
CPemberonState g_state;

bool Near(double a, double b, double d) { return std::fabs(a - b) < d; }

// Whether the current operation's tool sits on the lathe's fixed spindle (read at the
// operation's start, before the host announces its tool).
bool OperationToolFixed()
{
    PP_Mivo_TOOL_INFOS tool{};
    return Pp.Get_Tool(Pp.Shape_Num, &tool) == 0 && tool.broche_fixe != 0;
}
bool Incremental(const COstravelVariables& v) { return Near(v.var_abs_incre, 91, 0.5); }
double LastValue(const VARPP* h) { return h ? h->Last_Value : 0; }
double Resolution(const VARPP* h) { return Ostravel_Resolution(h); }

void SetTarget(COstravelVariables& v, double x, double y, double z)
{
    v.var_x = x;
    v.var_y = y;
    v.var_z = z;
}

// The current element: the record the previous segment's look-ahead read when it still holds.
bool ReadElement(PP_Mivo_ELEMENT_INFOS& e)
{
    if (Ostravel_Run().Ahead.Take(Pp.Elem_Num, e))
        return true;
    e = PP_Mivo_ELEMENT_INFOS{};
    return Pp.Get_Elem(static_cast<unsigned int>(Pp.Elem_Num), &e) == 0;
}

// The feed block "[var_f]". The block formats the feed's text and writes it when it differs from
// the word's last text: for the value it formatted last, whose last text is still the one it
// left, it would write nothing, and it is not formatted again.
void WriteFeed(COstravelRun& r)
{
    const double f = r.Vars.var_f;
    const VARPP* h = g_state.FeedVar;
    if (h && g_state.FeedKnown && f == g_state.FeedValue && h->Last_Value == f && h->Last_Text.str() == g_state.FeedText)
        return;
    Ostravel_Write("[var_f]");
    g_state.FeedKnown = h != nullptr;
    if (h) {
        g_state.FeedValue = f;
        g_state.FeedText = h->Last_Text.str();
    }
}

// The keyword of a straight move and, under the rapid flag, no feed block.
void StraightKeyword(COstravelRun& r, bool relative)
{
    Ostravel_SetMoveType(relative ? "MOVEREL" : "MOVEABS");
    if (r.Rapid) {
        Ostravel_SetMoveType(relative ? "MOVEREL" : "FASTABS");
        r.Vars.var_f = 1;
        Pp.Set_Old_Value("var_f", 1);
    }
}

// One straight move to (x, y, z) from (fx, fy, fz): absolute, or deltas rounded to the words.
void StraightTo(COstravelRun& r, double x, double y, double z, double fx, double fy, double fz)
{
    COstravelVariables& v = r.Vars;
    if (!Incremental(v)) {
        SetTarget(v, x, y, z);
        StraightKeyword(r, false);
        WriteFeed(r);
        Ostravel_Write("[#!move_type][!var_corr_rad][var_x][var_y][var_c][var_z][!rad_corr_num]");
        return;
    }
    for (const char* n : {"var_x", "var_y", "var_z", "var_i", "var_j", "var_c"})
        Pp.Set_Old_Value(n, 0);
    v.var_x = Ostravel_RoundTo(x, v.h_x) - Ostravel_RoundTo(fx, v.h_x);
    v.var_y = Ostravel_RoundTo(y, v.h_y) - Ostravel_RoundTo(fy, v.h_y);
    v.var_z = Ostravel_RoundTo(z, v.h_z) - Ostravel_RoundTo(fz, v.h_z);
    StraightKeyword(r, true);
    WriteFeed(r);
    if (std::fabs(v.var_x) < Resolution(v.h_x) && std::fabs(v.var_y) < Resolution(v.h_y))
        Ostravel_Write("[!#move_type][var_z]");
    else
        Ostravel_Write("[#!move_type][!var_corr_rad][var_x][var_y][var_c][var_z][!rad_corr_num]");
}

// The host's points of an element written as straight moves.
void WritePoints(COstravelRun& r, PP_Mivo_ELEMENT_INFOS& e)
{
    Pp.Elem_Compute_Points(static_cast<unsigned int>(Pp.Elem_Num), &e, 0);
    for (unsigned int i = 1; i < e.Point_Count; ++i)
        StraightTo(r, e.X[i], e.Y[i], e.Z[i], e.X[i - 1], e.Y[i - 1], e.Z[i - 1]);
    Pp.Free_Elem_Points(&e);
}

// One arc block: end point, absolute centre, CCW for a sweep of 0 or more.
void OneArc(COstravelRun& r, const PP_Mivo_ELEMENT_INFOS& a)
{
    COstravelVariables& v = r.Vars;
    const bool ccw = Pemberon_ArcCounterClockwise(a);
    SetTarget(v, a.End_X, a.End_Y, a.End_Z);
    v.var_i = a.Arc.Center_X;
    v.var_j = a.Arc.Center_Y;
    v.var_k = a.Arc.Center_Z;
    Ostravel_SetMoveType(ccw ? "CCWABS" : "CWABS");
    if (Incremental(v)) {
        for (const char* n : {"var_x", "var_y", "var_z", "var_i", "var_j"})
            Pp.Set_Old_Value(n, 0);
        v.var_x = Ostravel_RoundTo(a.End_X, v.h_x) - Ostravel_RoundTo(a.Start_X, v.h_x);
        v.var_y = Ostravel_RoundTo(a.End_Y, v.h_y) - Ostravel_RoundTo(a.Start_Y, v.h_y);
        v.var_z = Ostravel_RoundTo(a.End_Z, v.h_z) - Ostravel_RoundTo(a.Start_Z, v.h_z);
        v.var_i = a.Arc.Center_X - a.Start_X;
        v.var_j = a.Arc.Center_Y - a.Start_Y;
        Ostravel_SetMoveType(ccw ? "CCWREL" : "CWREL");
    }
    if (r.Rapid)  // the machine's fastest feed, in the word's unit
        v.var_f = Pemberon_FastFeed(r.Machine.Max_Feed);
    WriteFeed(r);
    Ostravel_Write("[!#move_type][!var_corr_rad][#var_x][#var_y][var_z][#var_i][#var_j][!rad_corr_num]");
}

// An arc cut at the quadrant points that lie inside it.
void ArcByQuadrants(COstravelRun& r, const PP_Mivo_ELEMENT_INFOS& a)
{
    const std::vector<PP_Mivo_ELEMENT_INFOS> pieces = Pps_ArcQuadrantPieces(a);
    for (const PP_Mivo_ELEMENT_INFOS& p : pieces)
        OneArc(r, p);
}

void WriteArc(COstravelRun& r, const PP_Mivo_ELEMENT_INFOS& a)
{
    if (r.Config->m_General.ArcsLimitQuadrants != 0)
        ArcByQuadrants(r, a);
    else
        OneArc(r, a);
}

} // namespace

bool Pemberon_ArcCounterClockwise(const PP_Mivo_ELEMENT_INFOS& arc)
{
    // The host's sweep has no sign and its radius carries the sense: the signed sweep is the
    // sweep with the radius's sign, so a sweep of 0 is counter-clockwise whatever the sign.
    return std::fabs(arc.Arc.Sweep) < 1e-12 || arc.Arc.Radius >= 0;
}

void Pemberon_WriteStraight(double x, double y, double z, double fromX, double fromY, double fromZ)
{
    StraightTo(Ostravel_Run(), x, y, z, fromX, fromY, fromZ);
}

void Pemberon_WriteArc(const PP_Mivo_ELEMENT_INFOS& arc)
{
    WriteArc(Ostravel_Run(), arc);
}

BYTE Pemberon_Pp_Set_Spindle()
{
    // The engine's spindle block is set off by the S word, which the IMF words leave empty:
    // the start text is written on its own, when the sense or the speed changed.
    COstravelRun& r = Ostravel_Run();
    COstravelVariables& v = r.Vars;
    const CToolChangePage& tc = r.Config->m_ToolChange;
    const int dir = Pp.Spindle_Dir;
    if (dir == 0) {
        Ostravel_WriteTemplateText(tc.stop);  // empty: the program's end stops the spindle
        r.SpindleState = 0;
        return 1;
    }
    if (dir != 1 && dir != 2)
        return 1;
    if (!r.ForcedStart && dir == r.SpindleState && std::fabs(Pp.Spindle_Speed - v.var_s) < 0.0005)
        return 1;
    v.var_s = Pp.Spindle_Speed;
    r.Dollars.Value("$spindle") = Pp.Spindle_Speed;
    r.ForcedStart = false;
    r.SpindleState = dir;
    Ostravel_WriteTemplateText(dir == 1 ? tc.start_cw : tc.start_ccw);
    return 1;
}

namespace {

// A machine cycle writes the holes and moves to its clearance plane itself: only while one
// took the operation's holes (never with the imposed cycle flags on a milling machine).
bool CycleTakesApproach(const COstravelRun& r)
{
    return r.OpClass == 3 && r.CycleActive && Ostravel_CycleManagesApproach();
}

void StartSpindle()
{
    int dir = 0;
    double speed = 0;
    Pp.Get_Next_Spindle(&dir, &speed);
    Pp.Spindle_Dir = static_cast<char>(dir);
    Pp.Spindle_Speed = speed;
    Pemberon_Pp_Set_Spindle();
}

} // namespace

double Pemberon_FeedValue(double feed, bool perRevolution, double spindle)
{
    if (std::fabs(feed) < 1e-12)
        return 0;
    if (perRevolution)
        feed *= spindle;
    // Whole micrometres per second, as the fastest feed of the header.
    return std::trunc(feed * 1000.0 / 60.0);
}

BYTE Pemberon_Pp_Init()
{
    g_state = CPemberonState{};
    // The host keeps the spindle and feed of the process's last run: a run starts with the
    // spindle off and no feed, or a feed per revolution before the first spindle record would
    // take the last run's speed.
    Pp.Spindle_Speed = 0;
    Pp.Spindle_Dir = 0;
    Pp.Feed = 0;
    return Ostravel_Pp_Init(Pemberon_ApplyDialect, Pemberon_Defaults);
}

BYTE Pemberon_Pp_Begin_Prog()
{
    COstravelRun& r = Ostravel_Run();
    CPpConfigDlg& config = *r.Config;
    CGeneralPage& g = config.m_General;
    COstravelVariables& v = r.Vars;
    g_state.SavedFeed = kNeverFeed;
    g_state.SubSkip = false;
    g_state.HoleGroups = 0;
    g_state.FeedVar = Pp.Get_Var_Top_Address("var_f");
    g_state.FeedKnown = false;
    v.var_n = g.first_num + 0.11 - g.Inc_Num;
    double box[6] = {0, 0, 0, 0, 0, 0};
    Pp.Get_Min_Max(box[0], box[1], box[2], box[3], box[4], box[5]);
    const char* names[6] = {"$xmin", "$ymin", "$zmin", "$xmax", "$ymax", "$zmax"};
    for (int i = 0; i < 6; ++i)
        r.Dollars.Value(names[i]) = std::round(box[i]) + (i < 3 ? -1 : 1);
    PP_Mivo_TOOL_INFOS first{};
    Pp.Get_Tool(0, &first);
    CString nextTool;
    nextTool.Format("%d", first.pocket_number);
    r.Writer->NumberUnmarked = false;
    // Lines end at CR LF.
    const CString startText = g.Start_Prog;
    g.Start_Prog.Replace("\r\n", "\n");
    Ostravel_WriteStartText(nextTool, false);
    g.Start_Prog = startText;
    r.Writer->NumberUnmarked = true;
    r.Rapid = true;

    const int setting = r.Machine.Output_First_Move;
    SetTarget(v, r.Machine.Start_X, r.Machine.Start_Y, r.Machine.Start_Z);
    if (setting < 1 || setting > 4) {
        Pp.Set_Old_Value("var_x", r.Machine.Start_X);
        Pp.Set_Old_Value("var_y", r.Machine.Start_Y);
        Pp.Set_Old_Value("var_z", r.Machine.Start_Z);
        return 1;
    }
    for (const char* n : {"var_x", "var_y", "var_z"})
        Pp.Set_Old_Value(n, kUnknown);
    // The keyword FASTABS is the rapid: an IMF block has no G word, so the goto word of the
    // engine's first move ("G0") is not written.
    v.var_goto = 0;
    Ostravel_SetMoveType("FASTABS");
    const CString z = "[#!move_type][var_z]";
    const CString xy = "[#!move_type][var_x][var_y]";
    switch (setting) {
    case 1: Ostravel_Write(z); Ostravel_Write(xy); break;
    case 2: Ostravel_Write(xy); Ostravel_Write(z); break;
    case 3: Ostravel_Write("[#!move_type][var_x][var_y][var_z]"); break;
    default: Ostravel_Write(z); break;
    }
    return 1;
}

BYTE Pemberon_Pp_End_Prog()
{
    COstravelRun& r = Ostravel_Run();
    r.Writer->NumberUnmarked = false;  // the end text keeps its marks
    return Ostravel_Pp_End_Prog();
}

BYTE Pemberon_Pp_Set_Feed()
{
    COstravelRun& r = Ostravel_Run();
    COstravelVariables& v = r.Vars;
    const double f = Pp.Feed;
    const bool perRev = r.FeedPerRev != 0;
    // A feed per revolution without a spindle speed would go out as a rapid cutting move.
    if (perRev && std::fabs(f) >= 0.0005 && std::fabs(Pp.Spindle_Speed) < 0.0005) {
        PP_Mivo_SHAPE_INFOS s{};
        Pp.Get_Shape(Pp.Shape_Num, &s);
        Ostravel_Fail(CString("Avance par tour sans vitesse de broche dans l'op\xE9ration ") + s.Text +
                      " : le programme n'est pas \xE9" "crit.");
        return 0;
    }
    v.var_f = Pemberon_FeedValue(f, perRev, Pp.Spindle_Speed);
    r.Dollars.Value("$feed_val_mmpmn") = Ostravel_FeedPerMinute(f);
    r.Dollars.Value("$feed_val_trpmn") = perRev ? f : (std::fabs(Pp.Spindle_Speed) < 0.0005 ? 0 : f / Pp.Spindle_Speed);
    if (std::fabs(v.var_f) < 0.0005) {
        g_state.SavedFeed = LastValue(Pp.Get_Var_Top_Address("var_f"));
        r.Rapid = true;
        return 1;
    }
    if (r.Rapid) {
        if (r.Config->m_Misc.Modal_G0 == 0)
            Pp.Set_Old_Value_Str("var_f", "");
        else
            Pp.Set_Old_Value("var_f", kNeverFeed);
        r.Rapid = false;
    }
    return 1;
}

BYTE Pemberon_Pp_Goto()
{
    COstravelRun& r = Ostravel_Run();
    COstravelVariables& v = r.Vars;
    if (r.Failed)
        return 0;
    PP_Mivo_ELEMENT_INFOS e;
    if (!ReadElement(e))
        return 0;
    SetTarget(v, e.End_X, e.End_Y, e.End_Z);
    if (r.OpClass == 9)
        Ostravel_LatheConversion();
    Pp.Feed = e.Move.Feed;
    if (!Pemberon_Pp_Set_Feed())
        return 0;
    StraightKeyword(r, false);
    const int kind = e.Move.Move_Kind;
    const double lastZ = LastValue(v.h_z), lastX = LastValue(v.h_x);
    switch (kind) {
    case 1:
    case 5:
    case 7:
        break;
    case 2:
        if (v.var_z > lastZ || Near(lastZ, kUnknown, 0.0005)) {
            WriteFeed(r);
            Ostravel_Write("[#!move_type][var_z][!var_f]");
        }
        break;
    case 3:
        StartSpindle();
        if (!(CycleTakesApproach(r))) {
            WriteFeed(r);
            Ostravel_Write("[#!move_type][var_x][var_y][var_z][!var_f]");
        }
        break;
    case 4:
        StartSpindle();
        WriteFeed(r);
        Ostravel_Write("[#!move_type][var_z]");
        break;
    case 8:
        if (v.var_x > lastX || Near(lastX, kUnknown, 0.0005)) {
            WriteFeed(r);
            Ostravel_Write("[#!move_type][var_x][!var_f]");
        }
        break;
    case 17:
        StartSpindle();
        WriteFeed(r);
        Ostravel_Write("[#!move_type][var_x][var_y]");
        break;
    default:
        WriteFeed(r);
        Ostravel_Write("[#!move_type][!var_corr_rad][var_x][var_y][var_z][!rad_corr_num][!var_f][var_coolant]");
        break;
    }
    if (kind == 1 && r.PrevCoolant != 0) {
        v.var_coolant.Empty();
        r.PrevCoolant = 0;
    }
    if (r.Rapid)
        Pp.Set_Old_Value("var_f", 0);
    return 1;
}

BYTE Pemberon_Pp_Segment()
{
    COstravelRun& r = Ostravel_Run();
    COstravelVariables& v = r.Vars;
    PP_Mivo_ELEMENT_INFOS e;
    if (!ReadElement(e))
        return 0;
    // A compensation-off record next: the 40 word after this move.
    bool cancelDue = false;
    PP_Mivo_ELEMENT_INFOS next{};
    const bool haveNext = Pp.Get_Elem(static_cast<unsigned int>(Pp.Elem_Num + 1), &next) == 0;
    if (haveNext)
        r.Ahead.Keep(Pp.Elem_Num + 1, next);
    if (haveNext && next.Type == PP_ELEM_TECH && next.Tech.Kind == 11) {
        if (Pp.Format_Bloc("[var_corr_rad]") == 0 && !CString(Pp.Bloc).IsEmpty())
            Pp.Set_Old_Value_Str("var_corr_rad", "");
        else
            cancelDue = true;
    }
    // The look-ahead keeps records without arrays only: a spline's are released here.
    Pp.Free_Elem(&next);
    if (CycleTakesApproach(r) && !(e.End_Z > LastValue(v.h_z)))
        return 1;
    if (r.CycleActive)
        return Ostravel_Pp_Segment();
    StraightTo(r, e.End_X, e.End_Y, e.End_Z, Pp.Cur_X, Pp.Cur_Y, Pp.Cur_Z);
    if (r.Rapid)
        Pp.Set_Old_Value("var_f", -1);
    if (cancelDue) {
        v.var_corr_rad = 40;
        Ostravel_Write("[#var_corr_rad]");
    }
    return 1;
}

BYTE Pemberon_Pp_Arc()
{
    COstravelRun& r = Ostravel_Run();
    COstravelVariables& v = r.Vars;
    const CGeneralPage& g = r.Config->m_General;
    PP_Mivo_ELEMENT_INFOS a;
    if (!ReadElement(a))
        return 0;
    const double dx = Ostravel_RoundTo(a.End_X, v.h_x) - Ostravel_RoundTo(Pp.Cur_X, v.h_x);
    const double dy = Ostravel_RoundTo(a.End_Y, v.h_y) - Ostravel_RoundTo(Pp.Cur_Y, v.h_y);
    const double dz = Ostravel_RoundTo(a.End_Z, v.h_z) - Ostravel_RoundTo(Pp.Cur_Z, v.h_z);
    // An arc ending where the tool is writes nothing, unless it turns the whole circle: a full
    // circle is cut, in halves or by the opening angle when that is smaller.
    const bool closed =
        std::fabs(dx) < Resolution(v.h_x) && std::fabs(dy) < Resolution(v.h_y) && std::fabs(dz) < Resolution(v.h_z);
    const bool fullCircle = closed && std::fabs(a.Arc.Sweep) >= M_PI;
    if (closed && !fullCircle)
        return 1;
    PP_Mivo_ELEMENT_INFOS pts = a;
    Pp.Elem_Compute_Points(static_cast<unsigned int>(Pp.Elem_Num), &pts, 3);
    bool level = Near(a.Start_Z, a.End_Z, 0.0005);
    if (pts.Point_Count >= 3)
        level = Near(pts.Z[0], pts.Z[1], 0.0005) && Near(pts.Z[1], pts.Z[2], 0.0005) && level;
    Pp.Free_Elem_Points(&pts);
    const double R = std::fabs(a.Arc.Radius);
    if (!level || R > g.RMaxRadius || R < g.RMinRadius) {
        PP_Mivo_ELEMENT_INFOS p = a;
        WritePoints(r, p);
        return 1;
    }
    const double sweep = std::fabs(a.Arc.Sweep) * 180.0 / M_PI;
    const double open = fullCircle && !(g.RMaxOpenAngle > 0 && g.RMaxOpenAngle < 180) ? 180.0 : g.RMaxOpenAngle;
    if (open > 0 && sweep > open + 1e-9) {
        const unsigned int n = static_cast<unsigned int>(std::ceil(sweep / open - 1e-9));
        PP_Mivo_ELEMENT_INFOS p = a;
        Pp.Elem_Compute_Points(static_cast<unsigned int>(Pp.Elem_Num), &p, n + 1);
        for (unsigned int i = 1; i < p.Point_Count; ++i) {
            PP_Mivo_ELEMENT_INFOS piece = a;
            piece.Start_X = p.X[i - 1];
            piece.Start_Y = p.Y[i - 1];
            piece.Start_Z = p.Z[i - 1];
            piece.End_X = p.X[i];
            piece.End_Y = p.Y[i];
            piece.End_Z = p.Z[i];
            piece.Arc.Start_Angle = std::atan2(piece.Start_Y - a.Arc.Center_Y, piece.Start_X - a.Arc.Center_X);
            piece.Arc.End_Angle = std::atan2(piece.End_Y - a.Arc.Center_Y, piece.End_X - a.Arc.Center_X);
            piece.Arc.Sweep = a.Arc.Sweep / static_cast<double>(p.Point_Count - 1);
            piece.Point_Count = 0;
            piece.X = piece.Y = piece.Z = nullptr;
            WriteArc(r, piece);
        }
        Pp.Free_Elem_Points(&p);
        return 1;
    }
    WriteArc(r, a);
    return 1;
}

// Splines and polylines: their points, each a straight move (the engine's polyline block is a
// G1 word the IMF controller does not know).
BYTE Pemberon_Pp_Spline()
{
    COstravelRun& r = Ostravel_Run();
    PP_Mivo_ELEMENT_INFOS s;
    if (!ReadElement(s))
        return 0;
    Pp.Elem_Compute_Points(static_cast<unsigned int>(Pp.Elem_Num), &s, 0);
    for (unsigned int i = 1; i < s.Point_Count; ++i) {
        double x = s.X[i], y = s.Y[i], z = s.Z[i];
        if (r.OpClass == 9) {
            SetTarget(r.Vars, x, y, z);
            Ostravel_LatheConversion();
            x = r.Vars.var_x;
        }
        StraightTo(r, x, y, z, s.X[i - 1], s.Y[i - 1], s.Z[i - 1]);
    }
    Pp.Free_Elem_Points(&s);
    Pp.Free_Elem(&s);
    return 1;
}

BYTE Pemberon_Pp_Polyline()
{
    return Pemberon_Pp_Spline();
}

// ---------------------------------------------------------------- operations

BYTE Pemberon_Pp_Begin_Shape()
{
    COstravelRun& r = Ostravel_Run();
    PP_Mivo_SHAPE_INFOS work{};
    Pp.Get_Shape(Pp.Shape_Num, &work);
    r.Shape = work;
    r.OpClass = work.Kind;
    r.CutType = work.Strategy;
    r.CycleType = r.CutType;
    r.HoleCounter = 0;
    if (r.OpClass == 9) {
        if (r.CutType == 9) {
            r.CycleType = 6;
        } else if (r.CutType == 5) {
            const bool face = work.Turn.Side == 2;
            const bool variable = work.Turn.Thread_Variable == 1;
            const bool increasing = work.Turn.Thread_Step < work.Turn.Thread_Step_2;
            r.CycleType = (face ? 3 : 0) + (variable ? (increasing ? 1 : 2) : 0);
        }
    }
    // Holes are counted per operation: the writer reads hole (count - 1) of this operation.
    g_state.HoleGroups = 0;
    r.CycleActive = false;
    g_state.CycleRow = 0;
    if (r.OpClass == 3)
        g_state.CycleRow = Pemberon_CycleRow(r.Machine.Machine_Type, r.CycleType, OperationToolFixed(), work.Holes.Radial == 1);
    r.OriginName = work.Origin_Name;
    r.OriginName.Trim();
    if (r.OriginName.IsEmpty())
        r.OriginName = r.Config->m_Origins.Defaut_Origin;
    PP_Mivo_SHAPE_INFOS next{};
    r.PrevCoolant = r.CurCoolant;
    r.CurCoolant = r.OpClass == 3 ? work.Drill.Coolant : r.OpClass == 9 ? work.Turn.Coolant : r.OpClass == 12 ? r.CurCoolant : work.Mill.Coolant;
    r.NextCoolant = Pp.Get_Shape(Pp.Shape_Num + 1, &next) ? (next.Kind == 3 ? next.Drill.Coolant : next.Kind == 9 ? next.Turn.Coolant : next.Mill.Coolant) : 0;
    r.Config->m_Subprogram.Sp_Management_Type = 2;
    return 1;
}

BYTE Pemberon_Pp_End_Shape()
{
    return 1;
}

BYTE Pemberon_Pp_Change_Origin()
{
    COstravelRun& r = Ostravel_Run();
    g_state.SavedFeed = kNeverFeed;
    Ostravel_ReadFrame(r);
    return 0;  // the frame change is not written: the host keeps the previous frame
}

BYTE Pemberon_Pp_Rot_Tables()
{
    COstravelRun& r = Ostravel_Run();
    COstravelVariables& v = r.Vars;
    PP_Mivo_ELEMENT_INFOS e;
    if (!ReadElement(e))
        return 0;
    if (e.Type != PP_ELEM_TECH || e.Tech.Kind != 26)
        return 1;
    const double angles[2] = {e.Tech.Point_X * 180.0 / M_PI, e.Tech.Point_Y * 180.0 / M_PI};
    CString words;
    for (int axis = 0; axis < 2; ++axis) {
        const char letter = Ostravel_AxisLetter(r.Machine, axis);
        if (!letter)
            continue;
        if (letter == 'A') {
            v.var_a = angles[axis];
            r.Dollars.Value("$var_a") = v.var_a;
            words += "[var_a]";
        } else if (letter == 'B') {
            v.var_b = angles[axis];
            r.Dollars.Value("$var_b") = v.var_b;
            words += "[var_b]";
        } else {
            v.var_c = angles[axis];
            r.Dollars.Value("$var_c") = v.var_c;
            words += "[var_c]";
        }
    }
    PP_Mivo_REFERENTIEL_INFOS frame;
    Pp.GetCurrentRef(&frame);
    if (frame.Definition_Flag) {
        CString command = r.Config->m_Origins.RotAxis_Command;
        if (command.IsEmpty())
            command = words;
        for (CString line : Ostravel_EndLines(command)) {
            line.Replace("$rotaxis", words);
            if (!r.CycleActive)
                Ostravel_WriteTemplateText(line);
        }
    } else {
        Ostravel_WriteTemplateText(r.Config->m_Origins.User_Command);
    }
    return 1;
}

BYTE Pemberon_Pp_Set_Coolant()
{
    // The engine's: a record of 0 stops the types that are on.
    return Ostravel_Pp_Set_Coolant();
}

// ---------------------------------------------------------------- cycles and subprograms

int Pemberon_CycleRow(int machineType, int cycleType, bool fixedSpindleTool, bool radial)
{
    if (machineType != 2 || cycleType == 7 || cycleType == 9)
        return 0;
    return radial ? 2 : fixedSpindleTool ? 1 : 0;
}

int Pemberon_CycleColumn(const CPemberonCycleQuery& q)
{
    const int t = q.CycleType;
    if (t >= 0 && t <= 2)
        return q.Phase.pass_count <= 1 ? 0 : q.ChipBreak ? 2 : 1;
    if (t >= 3 && t <= 5)
        return t;
    if (t == 6)
        return q.ThreadPitch == 0 ? (q.Clockwise ? 6 : 8) : (q.Clockwise ? 7 : 9);
    return -1;
}

bool Pemberon_CycleUsable(const CDrillCyclesPage& table, const CPemberonCycleQuery& q)
{
    if (q.FrameNumber != 0 && q.InFrameCycle != 1)
        return false;
    if (q.CycleActive)
        return true;
    if (q.Phase.pass_count > 1 && q.Phase.phase_type == 2)
        return false;
    const int t = q.CycleType;
    if (t != 5 && t != 7 && t != 8 &&
        (std::fabs(q.Phase.rapid_approach - q.ApproachDistance) > 0.0005 ||
         std::fabs(q.Phase.up_distance_inc - q.ApproachDistance) > 0.0005))
        return false;
    const int cycle = Pemberon_CycleColumn(q);
    if (cycle < 0 || q.Row < 0 || q.Row >= PP_DRILL_GROUPS)
        return false;
    return table.m_Cycles[q.Row * PP_DRILL_TYPES + cycle].Mode == 0;
}

bool Pemberon_HoleValues(const CPemberonHoleInput& in, CPemberonHoleValues* out)
{
    if (in.AxisCode < 0 || in.AxisCode > 5)
        return false;
    CPemberonHoleValues& o = *out;
    const PP_Mivo_CYCLE_DRILL_PHASES_INFOS& ph = in.Phase;
    o.X = in.Hole.X;
    o.Y = in.Hole.Y;
    o.Z = in.Hole.Z;
    // Along the axis: the coordinate of the hole and of the next one, the side the tool comes from.
    const int axis = in.AxisCode / 2;
    const double sense = in.AxisCode % 2 == 0 ? 1 : -1;
    auto along = [axis](const PP_Mivo_DRILL_POS& p) { return axis == 0 ? p.Z : axis == 1 ? p.X : p.Y; };
    o.DepthRel = ph.depth;
    o.Depth = along(in.Hole) - sense * ph.depth;
    const bool rapid = std::fabs(ph.work_feed) < 0.0005;
    o.FeedPerMinute = rapid ? in.MaxFeed : (in.PerRevolution ? ph.work_feed * in.Spindle : ph.work_feed);
    o.Feed = rapid ? Pemberon_FastFeed(static_cast<int>(in.MaxFeed))
                   : Pemberon_FeedValue(ph.work_feed, in.PerRevolution, in.Spindle);
    o.Spindle = in.Spindle;
    o.Pause = ph.pause_delay;
    o.RetractRel = ph.up_distance_inc;
    const double depth = std::fabs(ph.depth);
    if (ph.pass_step > 0) {
        o.StepInc = ph.pass_step;
        o.StepCount = depth <= ph.pass_step + 0.0005 ? 1 : std::ceil(depth / ph.pass_step - 1e-9);
    } else {
        o.StepCount = ph.pass_count > 0 ? ph.pass_count : 1;
        o.StepInc = depth / o.StepCount;
    }
    const double next = along(in.Next);
    if (in.AbsoluteApproach) {
        o.ClearAbs = in.ApproachDistance;
        o.ClearInc = sense * (in.ApproachDistance - next);
    } else {
        o.ClearInc = in.ApproachDistance;
        o.ClearAbs = next + sense * in.ApproachDistance;
    }
    return true;
}

namespace {

// The hole writer: true when a machine cycle took the hole.
bool HoleByCycle(COstravelRun& r)
{
    PP_Mivo_CYCLE_DRILL_PHASES_INFOS ph{};
    if (Pp.Get_Phase(0, 0, &ph) != 0)
        return false;
    if (!r.CycleActive && ph.phase_type == 2 && ph.pass_count > 1)
        return false;
    // The cycle variables of the hole group counted last (its first phase). The host's hole
    // record names no axis: the tool's axis is +Z.
    CPemberonHoleInput in;
    const int hole = g_state.HoleGroups > 0 ? g_state.HoleGroups - 1 : 0;
    in.Phase = ph;
    Pp.Get_Phase(0, hole, &in.Phase);
    Pp.Get_Hole_Position(hole, &in.Hole);
    in.Next = in.Hole;
    Pp.Get_Hole_Position(hole + 1, &in.Next);
    in.ApproachDistance = r.Shape.Drill.Approach_Distance;
    in.AbsoluteApproach = r.Shape.Drill.Approach_Type == 1;
    in.MaxFeed = r.Machine.Max_Feed;
    in.PerRevolution = r.FeedPerRev != 0;
    in.Spindle = Pp.Spindle_Speed;
    CPemberonHoleValues h;
    if (!Pemberon_HoleValues(in, &h))
        return false;
    COstravelDollars& d = r.Dollars;
    d.Value("$xcur") = h.X;
    d.Value("$ycur") = h.Y;
    d.Value("$zcur") = h.Z;
    d.Value("$depth") = h.Depth;
    d.Value("$depthrel") = h.DepthRel;
    d.Value("$feed_value") = h.Feed;
    d.Value("$feed_val_mmpmn") = h.FeedPerMinute;
    d.Value("$spindle") = h.Spindle;
    d.Value("$pause") = h.Pause;
    d.Value("$retrel") = h.RetractRel;
    d.Value("$retabs") = Pp.Cur_Z;
    d.Value("$stepinc") = h.StepInc;
    d.Value("$stepnb") = h.StepCount;
    d.Value("$clearplane_abs") = h.ClearAbs;
    d.Value("$clearplane_inc") = h.ClearInc;
    // The feed word takes the cycle's feed only when a cycle takes the hole: the host's moves
    // of a hole written in place carry their own feeds.
    const double moveFeed = r.Vars.var_f;
    r.Vars.var_f = h.Feed;
    CPemberonCycleQuery q;
    PP_Mivo_REFERENTIEL_INFOS frame;
    Pp.GetCurrentRef(&frame);
    q.FrameNumber = frame.Origin_Number;
    q.InFrameCycle = 0;
    q.CycleActive = r.CycleActive;
    q.Phase = ph;
    q.ApproachDistance = r.Shape.Drill.Approach_Distance;
    q.CycleType = r.CycleType;
    q.Row = g_state.CycleRow;
    q.ChipBreak = ph.pause_type != 0;
    q.ThreadPitch = r.Tool.pasdufilet;
    q.Clockwise = Pp.Spindle_Dir != 2;
    const bool active = r.CycleActive;
    if (!Pemberon_CycleUsable(r.Config->m_DrillCycles, q)) {
        r.Vars.var_f = moveFeed;
        return false;
    }
    // A cycle row of the configuration (the imposed rows 0 and 1 never get here): its template
    // at the group's first hole, the hole-to-hole line at the next ones.
    const int column = Pemberon_CycleColumn(q);
    if (column < 0)
        return false;
    const CDrillCycleEntry& entry = r.Config->m_DrillCycles.m_Cycles[q.Row * PP_DRILL_TYPES + column];
    if (!active)
        Ostravel_WriteTemplateText(entry.Template);
    else if (entry.RecallFlag == 1)
        Ostravel_WriteTemplateText(entry.Recall);
    r.CycleActive = true;
    // A cycle left on would drill at every later positioning: the last hole cancels it.
    if (g_state.HoleGroups >= r.Shape.Holes.Position_Count) {
        Ostravel_WriteTemplateText(r.Config->m_DrillCycles.cycle_cancel);
        r.CycleActive = false;
    }
    return true;
}

} // namespace

BYTE Pemberon_Pp_Begin_Sub()
{
    COstravelRun& r = Ostravel_Run();
    if (g_state.SubSkip)
        return 1;
    if (r.OpClass == 3) {
        ++g_state.HoleGroups;
        if (r.Shape.Drill.Phase_Count == 1 && HoleByCycle(r)) {
            g_state.SubSkip = true;
            return 2;
        }
    }
    r.Vars.var_abs_incre = 90;
    r.ZOnly = false;
    return 1;
}

BYTE Pemberon_Pp_Call_Sub()
{
    COstravelRun& r = Ostravel_Run();
    g_state.SubSkip = true;
    if (r.OpClass == 3 && r.Shape.Drill.Phase_Count == 1) {
        ++g_state.HoleGroups;
        if (HoleByCycle(r))
            return 1;
    }
    return 2;
}

BYTE Pemberon_Pp_End_Sub()
{
    COstravelRun& r = Ostravel_Run();
    COstravelVariables& v = r.Vars;
    if (g_state.SubSkip) {
        Pp.Set_Old_Value("var_f", Pemberon_FeedValue(Pp.Feed, r.FeedPerRev != 0, Pp.Spindle_Speed));
        Pp.Set_Old_Value("var_x", Pp.Cur_X);
        Pp.Set_Old_Value("var_y", Pp.Cur_Y);
        Pp.Set_Old_Value("var_z", Pp.Cur_Z);
        g_state.SubSkip = false;
    }
    v.var_abs_incre = 90;
    r.ZOnly = false;
    return 1;
}
