// The records of moves and technology: "GOTO /", "GODLTA /", "CIRCLE /", "FEDRAT /",
// "RAPID /", "SPINDL /", "CUTCOM/", "$$->CUTTER / ", "LOADTL /", "PPFUNC/", "STOP/0" and
// "PPRINT / ".
#include "DruvaneRun.h"

#include "geometry/Vector.h"

#include "PpsRecords.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

bool Goto(double x, double y, double z)
{
    CDruvaneVars& v = Druvane_Run().V;
    v.var_x = x;
    v.var_y = y;
    v.var_z = z;
    return Druvane_Block("[#var_goto][#var_x],[#var_y],[#var_z]");
}

// One "GOTO /" per point that the host computes for element n at the split tolerance.
bool Points(unsigned int n, PP_Mivo_ELEMENT_INFOS& e)
{
    Pp.Elem_Compute_Points(n, &e, 0);
    bool ok = true;
    for (unsigned int i = 0; ok && i < e.Point_Count && e.X && e.Y && e.Z; ++i)
        ok = Goto(e.X[i], e.Y[i], e.Z[i]);
    Pp.Free_Elem_Points(&e);
    Pp.Free_Elem(&e);
    return ok;
}

bool Circle(double x, double y, double z, double signedRadius)
{
    CDruvaneVars& v = Druvane_Run().V;
    v.var_x = x;
    v.var_y = y;
    v.var_z = z;
    v.radius = std::fabs(signedRadius);
    return Druvane_Block(signedRadius >= 0 ? "[#var_circle][#var_x],[#var_y],[#var_z],0.,0.,1.,[#radius]"
                                           : "[#var_circle][#var_x],[#var_y],[#var_z],0.,0.,-1.,[#radius]");
}

// The element of CPp::Elem_Num; false when the host cannot read it.
bool CurrentElement(PP_Mivo_ELEMENT_INFOS& e)
{
    return Pp.Get_Elem(static_cast<unsigned int>(Pp.Elem_Num), &e) == 0;
}

// A move carries its own feed (the links of an operation's opening are rapids, a retract may
// have a feed of its own) and no feed record comes with it: its "RAPID /" or "FEDRAT /" goes
// first, and the next segment brings back the feed of the last feed record.
bool MoveFeed(const PP_Mivo_ELEMENT_INFOS& e)
{
    CDruvaneRun& r = Druvane_Run();
    const bool move = e.Type == PP_ELEM_MOVE || e.Type == PP_ELEM_MOVE_IJK;
    if (!move && !r.MoveFeed)
        return true;
    const double feed = Pp.Feed;
    Pp.Feed = move ? std::trunc(e.Move.Feed) : feed;
    const bool ok = Druvane_Pp_Set_Feed() != 0;
    Pp.Feed = feed;
    r.MoveFeed = move;
    return ok;
}

} // namespace

BYTE Druvane_Pp_Goto()
{
    CDruvaneRun& r = Druvane_Run();
    PP_Mivo_ELEMENT_INFOS e{};
    if (!CurrentElement(e))
        return 0;
    // Under an active drilling cycle every "GOTO /" drills: the moves between the holes are
    // left out, each hole gets its one position from the cycle.
    if (r.CycleActive)
        return Druvane_Result();
    if (!MoveFeed(e))
        return 0;
    bool ok;
    if (r.InSub) {
        r.V.var_z = e.End_Z - Pp.Cur_Z;
        // The difference is always written: a record ending after "0.,0.," would lose its move.
        ok = Druvane_Block("[!#var_godlta]0.,0.,[#var_z]");
    } else {
        ok = Goto(e.End_X, e.End_Y, e.End_Z);
    }
    return ok ? Druvane_Result() : 0;
}

BYTE Druvane_Pp_Arc()
{
    const unsigned int n = static_cast<unsigned int>(Pp.Elem_Num);
    PP_Mivo_ELEMENT_INFOS e{};
    if (!CurrentElement(e) || !MoveFeed(e))
        return 0;
    const PP_Mivo_ARC_AREA& a = e.Arc;
    // "CIRCLE /" carries no plane: an arc outside a horizontal plane goes out as points.
    const bool horizontal = IsEqual(e.Start_Z, e.End_Z) && IsEqual(a.Center_Z, e.Start_Z) && Pps_ArcIsHorizontal(n, e);
    if (!horizontal)
        return Points(n, e) ? Druvane_Result() : 0;
    bool ok = true;
    // End, sense and radius name only the short arc between two points: an arc over half a
    // turn (a full circle too) goes out as two records of at most half a turn.
    if (a.Sweep > kPi + 1e-9) {
        const double sense = a.Radius < 0 ? -1.0 : 1.0;
        const double middle = a.Start_Angle + sense * a.Sweep / 2;
        const double radius = std::fabs(a.Radius);
        ok = Circle(a.Center_X + radius * std::cos(middle), a.Center_Y + radius * std::sin(middle), e.End_Z, a.Radius);
    }
    ok = ok && Circle(e.End_X, e.End_Y, e.End_Z, a.Radius);
    return ok ? Druvane_Result() : 0;
}

BYTE Druvane_Pp_Spline()
{
    const unsigned int n = static_cast<unsigned int>(Pp.Elem_Num);
    PP_Mivo_ELEMENT_INFOS e{};
    if (!CurrentElement(e) || !MoveFeed(e))
        return 0;
    return Points(n, e) ? Druvane_Result() : 0;
}

BYTE Druvane_Pp_Set_Feed()
{
    CDruvaneRun& r = Druvane_Run();
    r.MoveFeed = false;
    r.V.var_f = Pp.Feed;
    bool ok;
    if (Pp.Feed != 0) {
        Pp.Set_Old_Value_Str("var_rapid", "");
        ok = Druvane_Block("[var_f]");
    } else {
        Pp.Set_Old_Value_Str("var_f", "");
        ok = Druvane_Block("[var_rapid]");
    }
    return ok ? Druvane_Result() : 0;
}

BYTE Druvane_Pp_Set_Spindle()
{
    CDruvaneRun& r = Druvane_Run();
    r.V.var_s = Pp.Spindle_Speed;
    bool ok = true;
    switch (Pp.Spindle_Dir) {
    case 0:
        ok = Druvane_Block("[#var_spindle] OFF");
        break;
    case 1:
        ok = Druvane_Block("[#var_spindle] RPM,[#var_s],CLW");
        break;
    case 2:
        ok = Druvane_Block("[#var_spindle] RPM, [#var_s], CCLW");
        break;
    default:
        break;
    }
    return ok ? Druvane_Result() : 0;
}

BYTE Druvane_Pp_Set_Cutcom()
{
    bool ok = true;
    switch (Pp.Cutcom_Side) {
    case 0:
        ok = Druvane_Block("CUTCOM/LEFT, ON");
        break;
    case 1:
        ok = Druvane_Block("CUTCOM/RIGHT, ON");
        break;
    case 2:
        ok = Druvane_Block("CUTCOM/OFF");
        break;
    default:
        break;
    }
    return ok ? Druvane_Result() : 0;
}

BYTE Druvane_Pp_Begin_Tool()
{
    CDruvaneRun& r = Druvane_Run();
    // Not tested: an operation without a tool keeps the previous tool's record.
    Pp.Get_Tool(Pp.Shape_Num, &r.Tool);
    bool ok = true;
    if (r.CommentFlag == 1) {
        r.V.tool_rad = r.Tool.diameter * 0.5;
        ok = Druvane_Block("[tool_rad]");
    }
    return ok ? Druvane_Result() : 0;
}

BYTE Druvane_Pp_Tool_Change()
{
    CDruvaneRun& r = Druvane_Run();
    CDruvaneVars& v = r.V;
    v.tool_num = static_cast<unsigned int>(r.Tool.pocket_number);
    v.tool_len = r.Tool.len;
    v.tool_cor_len = r.Tool.cor_len_nb;
    CString tmpl;
    tmpl.Format("[#var_ltl][#tool_num], [#tool_len], [#tool_cor_len] $$->%s", r.Tool.description.GetString());
    return Druvane_Block(tmpl) ? Druvane_Result() : 0;
}

BYTE Druvane_Pp_Func()
{
    PP_Mivo_ELEMENT_INFOS e{};
    if (!CurrentElement(e))
        return Druvane_Result();
    CString text = e.Tech.Text;
    bool ok = true;
    while (ok && !text.IsEmpty()) {
        const int end = text.Find("\r\n");
        const CString line = end < 0 ? text : text.Left(end);
        text = end < 0 ? CString() : text.Mid(end + 2);
        ok = Druvane_Block("PPFUNC/" + line);
    }
    return ok ? Druvane_Result() : 0;
}

BYTE Druvane_Pp_Stop()
{
    PP_Mivo_ELEMENT_INFOS e{};
    if (!CurrentElement(e))
        return 0;
    return Druvane_Block("STOP/0") ? Druvane_Result() : 0;
}

BYTE Druvane_Pp_Comment()
{
    CDruvaneRun& r = Druvane_Run();
    PP_Mivo_ELEMENT_INFOS e{};
    if (!CurrentElement(e))
        return Druvane_Result();
    r.V.var_pprint = e.Tech.Text;
    return Druvane_Block("[#var_pprint]") ? Druvane_Result() : 0;
}

BYTE Druvane_Pp_Check_Elem()
{
    PP_Mivo_ELEMENT_INFOS e{};
    if (!CurrentElement(e))
        return 0;
    return Druvane_Result();
}

// Coolant: 0 off, 1 mist, 2 flood, 3 both; written when it changes.
BYTE Druvane_Pp_Set_Coolant()
{
    CDruvaneRun& r = Druvane_Run();
    PP_Mivo_ELEMENT_INFOS e{};
    if (!CurrentElement(e))
        return 0;
    const int code = static_cast<int>(e.Tech.Value);
    if (code == r.Coolant || code < 0 || code > 3)
        return Druvane_Result();
    r.Coolant = code;
    static const char* const records[] = {"COOLNT / OFF", "COOLNT / MIST", "COOLNT / FLOOD", "COOLNT / ON"};
    return Druvane_Block(records[code]) ? Druvane_Result() : 0;
}
