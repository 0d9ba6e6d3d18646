// Motion blocks: moves, segments, arcs, splines and polylines, and the feed, spindle and
// compensation records that set the words of the next blocks.
#include "NexolinRun.h"

#include "geometry/Vector.h"

#include "NexolinConfig.h"
#include "PpsRecords.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

bool Vertical(const PP_Mivo_ELEMENT_INFOS& e)
{
    return IsEqual(e.Start_X, e.End_X) && IsEqual(e.Start_Y, e.End_Y);
}

bool Compensation(double code)
{
    return code == 40 || code == 41 || code == 42;
}

// The last value the host keeps for a variable (huge before any output).
double LastValue(const VARPP* v)
{
    return v ? v->Last_Value : 0.0;
}

int Decimals(const VARPP* v)
{
    return v && v->Decimals > 0 ? v->Decimals : 0;
}

// One unit of a variable's last decimal.
double Resolution(const VARPP* v)
{
    return Pps_PowerOfTen(-Decimals(v));
}

// Whether the variable's word would write another value than its last one.
bool WordChanges(const VARPP* v, double value)
{
    const int d = Decimals(v);
    return std::fabs(Pps_RoundTo(value, d) - Pps_RoundTo(LastValue(v), d)) >= Resolution(v) - 1e-12;
}

// The largest value a variable's format writes whole: 10^integer digits - one unit.
double FormatBound(const VARPP* v)
{
    if (!v)
        return 0;
    int integers = v->Total_Digits - (v->Decimals > 0 ? v->Decimals : 0) - (v->Decimal_Char ? 1 : 0);
    if (integers < 1)
        integers = 1;
    return Pps_PowerOfTen(integers) - Resolution(v);
}

// The common start of the element routines: the positioning block of the first element after a
// tool change.
bool CommonStart(double x, double y, double z)
{
    CNexolinRun& r = Nexolin_Run();
    if (!Nexolin_FlushPositioning())
        return false;
    if (!r.FirstMove || r.CycleActive)
        return true;
    return Nexolin_FirstMoveBlock(x, y, z);
}

// A compensation change that a segment would carry, before an element that carries none (an
// arc, a spline, points): a block of its own, the change taking effect with the element.
bool CompensationBlock()
{
    CNexolinRun& r = Nexolin_Run();
    CNexolinVars& v = r.V;
    bool ok = true;
    if (v.var_goto == 41 || v.var_goto == 42)
        ok = Nexolin_Block("[#var_goto][#rad_corr_num]");
    else if (v.var_goto == 40)
        ok = Nexolin_Block("[#var_goto]");
    else
        return true;
    Nexolin_LinearOrRapid();
    return ok;
}

// The circular block of an arc from the current words (X, Y, Z, I, J, var_goto, radius).
bool CircularBlock(int arcFormat)
{
    if (arcFormat == 2)
        return Nexolin_Block("[!var_abs_incre][!#var_goto][#var_x][#var_y][var_z][!var_k][#radius][!var_f][!var_broche][!var_s]");
    return Nexolin_Block("[!var_abs_incre][!#var_goto][#var_x][#var_y][var_z][!var_k][#var_i][#var_j][!var_f][!var_broche][!var_s]");
}

} // namespace

void Nexolin_LinearOrRapid()
{
    CNexolinRun& r = Nexolin_Run();
    if (r.Rapid) {
        r.V.var_goto = 0;
        r.V.var_f = 1;
        Nexolin_SetOld("var_f", 1);
    } else {
        r.V.var_goto = 1;
    }
}

bool Nexolin_FirstMoveBlock(double x, double y, double z)
{
    CNexolinRun& r = Nexolin_Run();
    CNexolinVars& v = r.V;
    v.var_goto = 88;
    v.var_x = x;
    v.var_y = y;
    v.var_z = z;
    v.var_r = z;
    r.FirstMove = false;
    return Nexolin_Block("[!var_goto][var_x][var_y][var_z][#var_r][!var_f][!var_pa][!var_broche][!var_s]");
}

bool Nexolin_FlushPositioning()
{
    CNexolinRun& r = Nexolin_Run();
    if (!r.PositionPending)
        return true;
    r.PositionPending = false;
    CNexolinVars& v = r.V;
    const double saved[6] = {v.var_goto, v.var_x, v.var_y, v.var_z, v.var_f, v.var_r};
    // The positioning: to the end of a rapid segment, else to its start, R as the segment set
    // it; then a feed segment at its own feed.
    v.var_goto = 88;
    v.var_x = r.PendingX;
    v.var_y = r.PendingY;
    v.var_z = r.PendingRapid ? r.PendingZ : r.PendingStartZ;
    v.var_r = r.PendingR < v.var_z ? v.var_z : r.PendingR;
    v.var_f = 1;
    Nexolin_SetOld("var_f", 1);
    bool ok = Nexolin_Block("[!var_goto][var_x][var_y][var_z][#var_r][!var_f][!var_pa][!var_broche][!var_s]");
    if (ok && !r.PendingRapid) {
        v.var_goto = 1;
        v.var_z = r.PendingZ;
        v.var_f = r.PendingFeed;
        Pp.Set_Old_Value_Str("var_f", "");
        ok = Nexolin_Block("[!var_goto][var_z][!var_f]");
    }
    r.ZFirst = false;
    v.var_goto = saved[0];
    v.var_x = saved[1];
    v.var_y = saved[2];
    v.var_z = saved[3];
    v.var_f = saved[4];
    v.var_r = saved[5];
    // The next cut writes its feed; a rapid writes none (the feed segment above wrote its own).
    if (!r.Rapid)
        Pp.Set_Old_Value_Str("var_f", "");
    else
        Nexolin_SetOld("var_f", v.var_f);
    return ok;
}

// A curve under the rapid flag cannot be a traverse: it is cut at the machine's fastest feed
// (its maximum feed, else its rapid feed), and the rapid blocks after it write no feed. False
// with the run stopped when the machine names neither.
static bool RapidCurveFeed(bool start)
{
    CNexolinRun& r = Nexolin_Run();
    if (!r.Rapid)
        return true;
    CNexolinVars& v = r.V;
    if (!start) {
        v.var_f = 1;
        Nexolin_SetOld("var_f", 1);
        return true;
    }
    const double fastest = r.Machine.Max_Feed > 0 ? r.Machine.Max_Feed : r.Machine.Rapid_Feed;
    if (fastest <= 0) {
        Nexolin_Fail("Un arc en avance rapide ne peut \xEAtre \xE9" "crit : la machine n'a ni avance maximale ni avance rapide.");
        return false;
    }
    v.var_f = fastest;
    Pp.Set_Old_Value_Str("var_f", "");
    return true;
}

bool Nexolin_WritePoints(unsigned int n, PP_Mivo_ELEMENT_INFOS& e)
{
    CNexolinVars& v = Nexolin_Run().V;
    if (!RapidCurveFeed(true))
        return false;
    Pp.Elem_Compute_Points(n, &e, 0);
    v.var_goto = 1;
    bool ok = true;
    for (unsigned int i = 1; ok && i < e.Point_Count && e.X && e.Y && e.Z; ++i) {
        v.var_x = e.X[i];
        v.var_y = e.Y[i];
        v.var_z = e.Z[i];
        ok = Nexolin_Block("[!var_goto][var_x][var_y][var_z][!var_f][!var_broche][!var_s]");
    }
    Pp.Free_Elem_Points(&e);
    RapidCurveFeed(false);
    return ok;
}

BYTE Nexolin_Pp_Set_Feed()
{
    CNexolinRun& r = Nexolin_Run();
    r.V.var_f = Pps_NonZeroFeed(Pp.Feed, Pp.Get_Var_Top_Address("var_f"));
    if (Pp.Feed == 0) {
        r.Rapid = true;
    } else {
        r.Rapid = false;
        Pp.Set_Old_Value_Str("var_f", "");
    }
    return Nexolin_Result();
}

BYTE Nexolin_Pp_Set_Spindle()
{
    CNexolinRun& r = Nexolin_Run();
    unsigned int next = 0;
    if (Pp.Get_Tool_Number(Pp.Shape_Num + 1, &next) == 0 && static_cast<int>(next) == Pp.Tool_Num && Pp.Spindle_Dir == 0)
        return Nexolin_Result();
    r.V.var_s = Pp.Spindle_Speed;
    if (Pp.Spindle_Dir == 1 || Pp.Spindle_Dir == 2) {
        r.V.var_broche = Pp.Spindle_Dir == 1 ? 3 : 4;
        if (r.Coolant >= 1 && r.Coolant <= 3)
            r.V.var_broche += 10;
    }
    return Nexolin_Result();
}

BYTE Nexolin_Pp_Set_Cutcom()
{
    CNexolinRun& r = Nexolin_Run();
    PP_Mivo_TOOL_INFOS tool{};
    Pp.Get_Tool(Pp.Shape_Num, &tool);
    if (Pp.Cutcom_Side == 0 || Pp.Cutcom_Side == 1) {
        r.V.var_goto = Pp.Cutcom_Side == 0 ? 41 : 42;
        r.V.rad_corr_num = tool.cor_rad_nb;
        r.G40Placed = false;
    } else if (Pp.Cutcom_Side == 2 && !r.G40Placed) {
        r.V.var_goto = 40;
    }
    return Nexolin_Result();
}

BYTE Nexolin_Pp_Goto()
{
    CNexolinRun& r = Nexolin_Run();
    CNexolinVars& v = r.V;
    PP_Mivo_ELEMENT_INFOS e{};
    if (Pp.Get_Elem(static_cast<unsigned int>(Pp.Elem_Num), &e) != 0)
        return 0;
    const int kind = static_cast<unsigned char>(e.Move.Move_Kind);
    if (r.FirstMove && kind != 4 && kind != 17)
        return Nexolin_Result();
    if (kind != 1 && kind != 5 && !Nexolin_FlushPositioning())
        return 0;
    v.var_x = e.End_X;
    v.var_y = e.End_Y;
    v.var_z = e.End_Z;
    Pp.Feed = std::trunc(e.Move.Feed);
    Nexolin_Pp_Set_Feed();
    Nexolin_LinearOrRapid();
    bool ok = true;
    switch (kind) {
    case 1:
    case 5:
        break;
    case 3:
        if (r.Shape.Kind == 3 && Can_Use_Cycle())
            break;
        v.var_goto = 7;
        ok = Nexolin_Block("[#!var_goto][var_x][var_y][var_z][!var_f][!var_pa]");
        break;
    case 2:
    case 4:
    case 17: {
        const double lastZ = LastValue(r.VarZ);
        if (lastZ < v.var_z && !IsEqual(lastZ, v.var_z) && !(kind != 2 && r.FirstMove)) {
            v.var_goto = 7;
            ok = Nexolin_Block("[#!var_goto][#var_z][!var_pa]");
        }
        v.var_goto = 9;
        if (ok && !IsEqual(LastValue(r.VarX), v.var_x))
            ok = Nexolin_Block("[#!var_goto][#var_x][var_y][!var_pa]");
        else if (ok && !IsEqual(LastValue(r.VarY), v.var_y))
            ok = Nexolin_Block("[#!var_goto][#var_y][!var_pa]");
        break;
    }
    default:
        ok = Nexolin_Block("[#!var_goto][var_x][var_y][var_z][!var_f][!var_pa]");
        break;
    }
    if (r.Rapid)
        Nexolin_SetOld("var_f", 0);
    return ok ? Nexolin_Result() : 0;
}

BYTE Nexolin_Pp_Segment()
{
    CNexolinRun& r = Nexolin_Run();
    CNexolinVars& v = r.V;
    const unsigned int n = static_cast<unsigned int>(Pp.Elem_Num);
    PP_Mivo_ELEMENT_INFOS e{};
    if (!r.Ahead.Take(n, e) && Pp.Get_Elem(n, &e) != 0)
        return 0;

    // 1. Look-ahead: a stop in an active cycle goes out now; a compensation cancel before a
    // vertical move goes on this segment.
    PP_Mivo_ELEMENT_INFOS next{};
    const bool hasNext = Pp.Get_Elem(n + 1, &next) == 0;
    if (hasNext)
        r.Ahead.Keep(n + 1, next);
    if (hasNext && next.Type == PP_ELEM_TECH) {
        if (next.Tech.Kind == 24 && r.CycleActive && !Write_Stop(next.Tech.Value))
            return 0;
        if (next.Tech.Kind == 11) {
            for (unsigned int k = n + 2;; ++k) {
                PP_Mivo_ELEMENT_INFOS later{};
                if (Pp.Get_Elem(k, &later) != 0)
                    break;
                const int type = later.Type;
                Pp.Free_Elem(&later);
                if (type == PP_ELEM_SEGMENT) {
                    if (Vertical(later)) {
                        v.var_goto = 40;
                        r.G40Placed = true;
                    }
                    break;
                }
                if (type == PP_ELEM_ARC || type == PP_ELEM_MOVE || type == PP_ELEM_MOVE_IJK || type == PP_ELEM_SPLINE)
                    break;
            }
        }
    }
    Pp.Free_Elem(&next);

    // 2, 3.
    v.var_x = e.End_X;
    v.var_y = e.End_Y;
    v.var_z = e.End_Z;
    if (r.Shape.Kind == 3 && !r.CycleActive && Can_Use_Cycle() && LastValue(r.VarZ) >= e.End_Z - 0.0005)
        return Nexolin_Result();

    // 4. A compensation change keeps its code; under the rapid flag it writes no feed either.
    if (!Compensation(v.var_goto)) {
        Nexolin_LinearOrRapid();
    } else if (r.Rapid) {
        v.var_f = 1;
        Nexolin_SetOld("var_f", 1);
    }
    if (!Nexolin_FlushPositioning())
        return 0;

    bool ok = true;
    bool done = false;
    // 5. The first element after a tool change.
    if (r.FirstMove && !r.CycleActive) {
        v.var_goto = 88;
        r.FirstMove = false;
        if (Vertical(e)) {
            Nexolin_SetOld("var_r", -99999999);
            v.var_r = r.Rapid ? e.End_Z : e.Start_Z;
            // The positioning at its start and the segment go out before the next block.
            r.PositionPending = true;
            r.PendingX = e.End_X;
            r.PendingY = e.End_Y;
            r.PendingStartZ = e.Start_Z;
            r.PendingZ = e.End_Z;
            r.PendingR = v.var_r;
            r.PendingFeed = Pp.Feed;
            r.PendingRapid = r.Rapid;
            return Nexolin_Result();
        }
        v.var_x = e.Start_X;
        v.var_y = e.Start_Y;
        v.var_z = e.Start_Z;
        v.var_r = e.Start_Z;
        ok = Nexolin_Block("[!var_goto][var_x][var_y][var_z][!var_k][#var_r][!var_f][!var_pa][!var_broche][!var_s]");
        v.var_x = e.End_X;
        v.var_y = e.End_Y;
        v.var_z = e.End_Z;
        v.var_goto = 1;
    } else if (r.CycleActive) {
        // 6. A vertical move off the cycle's R level ends the cycle; any other repeats it.
        const bool leaves = Vertical(e) && !IsEqual(e.Start_Z, e.End_Z) && !IsEqual(e.End_Z, r.LastR) &&
                            (r.REqualsApproach || e.End_Z > r.LastR);
        if (leaves) {
            Nexolin_SetOld("var_z", r.LastR);
            r.CycleActive = false;
            r.ZAtR = true;
            r.ZFirst = true;
        } else {
            ok = Nexolin_Block("[var_x][var_y]");
            done = true;
        }
    }
    if (ok && !done) {
        if (r.ZFirst && v.var_goto != 88) {
            // 7.
            ok = Nexolin_Block("[!var_goto][var_z][!var_k][!var_f][!var_broche][!var_s]") &&
                 Nexolin_Block("[!var_goto][var_x][var_y][!var_f][!var_broche][!var_s]");
            r.ZFirst = false;
        } else if (r.InLoop) {
            // 8.
            v.var_z = e.End_Z;
            ok = Nexolin_Block("[!var_goto][var_z][!var_f][!var_broche][!var_s]");
        } else if (v.var_goto == 88) {
            if (v.var_r < v.var_z)
                v.var_r = v.var_z;
            ok = Nexolin_Block("[!var_goto][var_x][var_y][var_z][#var_r][!var_f][!var_pa][!var_broche][!var_s]");
            r.ZFirst = false;
        } else if (Compensation(v.var_goto) && r.ModalMotion != (r.Rapid ? 0 : 1)) {
            // The block of a compensation change has room for one G word: after an arc or a
            // positioning the change goes out alone, then the segment with its own motion code.
            ok = CompensationBlock() &&
                 Nexolin_Block("[!var_goto][var_x][var_y][var_z][!var_k][!var_f][!var_pa][!var_broche][!var_s]");
        } else if (v.var_goto == 40 && !WordChanges(r.VarX, v.var_x) && !WordChanges(r.VarY, v.var_y) &&
                   !WordChanges(r.VarZ, v.var_z)) {
            // A segment that moves no word writes no block: the cancel goes out alone.
            ok = CompensationBlock();
        } else if (v.var_goto == 41 || v.var_goto == 42) {
            // D carries the corrector the compensation record stored.
            ok = Nexolin_Block("[!var_goto][var_x][var_y][var_z][!var_k][#rad_corr_num][!var_f][!var_pa][!var_broche][!var_s]");
        } else {
            ok = Nexolin_Block("[!var_goto][var_x][var_y][var_z][!var_k][!var_f][!var_pa][!var_broche][!var_s]");
        }
    }
    // 9.
    if (r.Rapid)
        Nexolin_SetOld("var_f", -1);
    if (Compensation(v.var_goto))
        Nexolin_LinearOrRapid();
    return ok ? Nexolin_Result() : 0;
}

BYTE Nexolin_Pp_Arc()
{
    CNexolinRun& r = Nexolin_Run();
    CNexolinVars& v = r.V;
    const CNexolinConfig& c = *r.Config;
    const unsigned int n = static_cast<unsigned int>(Pp.Elem_Num);
    PP_Mivo_ELEMENT_INFOS e{};
    if (!r.Ahead.Take(n, e) && Pp.Get_Elem(n, &e) != 0)
        return 0;
    // 1. An arc below the output resolution writes nothing.
    const VARPP* axes[3] = {r.VarX, r.VarY, r.VarZ};
    const double ends[3] = {e.End_X, e.End_Y, e.End_Z};
    const double current[3] = {Pp.Cur_X, Pp.Cur_Y, Pp.Cur_Z};
    bool moves = false;
    for (int a = 0; a < 3; ++a) {
        const int d = Decimals(axes[a]);
        if (std::fabs(Pps_RoundTo(ends[a], d) - Pps_RoundTo(current[a], d)) >= Resolution(axes[a]) - 1e-12)
            moves = true;
    }
    // A full circle ends where it starts and is cut whole.
    if (!moves && std::fabs(e.Arc.Sweep) < kPi)
        return Nexolin_Result();
    if (!CommonStart(e.Start_X, e.Start_Y, e.Start_Z) || !CompensationBlock())
        return 0;

    // 2.
    const PP_Mivo_ARC_AREA& a = e.Arc;
    const double radius = std::fabs(a.Radius);
    const bool circular = IsEqual(e.Start_Z, e.End_Z) && IsEqual(a.Center_Z, e.Start_Z) && radius >= r.MinRadius &&
                          radius <= r.MaxRadius && std::fabs(a.Center_X) < FormatBound(r.VarI) &&
                          std::fabs(a.Center_Y) < FormatBound(r.VarJ) && Pps_ArcIsHorizontal(n, e);
    if (!circular)
        return Nexolin_WritePoints(n, e) ? Nexolin_Result() : 0;

    // 3. With R words an arc over half a turn goes out as two blocks, each at most half a turn
    // (R names only the short arc between two points).
    const double sense = a.Radius < 0 ? -1.0 : 1.0;
    if (!RapidCurveFeed(true))
        return 0;
    v.var_goto = a.Radius < 0 ? 2 : 3;
    v.radius = radius;
    bool ok = true;
    if (c.arcFormat == 2 && a.Sweep > kPi + 1e-9) {
        const double middle = a.Start_Angle + sense * a.Sweep / 2;
        v.var_x = a.Center_X + radius * std::cos(middle);
        v.var_y = a.Center_Y + radius * std::sin(middle);
        v.var_z = e.End_Z;
        ok = CircularBlock(2);
        v.var_goto = a.Radius < 0 ? 2 : 3;
    }
    v.var_x = e.End_X;
    v.var_y = e.End_Y;
    v.var_z = e.End_Z;
    v.var_i = c.arcFormat == 0 ? a.Center_X - e.Start_X : a.Center_X;
    v.var_j = c.arcFormat == 0 ? a.Center_Y - e.Start_Y : a.Center_Y;
    ok = ok && CircularBlock(c.arcFormat);
    RapidCurveFeed(false);
    return ok ? Nexolin_Result() : 0;
}

BYTE Nexolin_Pp_Spline()
{
    CNexolinRun& r = Nexolin_Run();
    CNexolinVars& v = r.V;
    const CNexolinConfig& c = *r.Config;
    const unsigned int n = static_cast<unsigned int>(Pp.Elem_Num);
    PP_Mivo_ELEMENT_INFOS e{};
    if (Pp.Get_Elem(n, &e) != 0)
        return 0;
    bool ok = CommonStart(e.Start_X, e.Start_Y, e.Start_Z) && CompensationBlock();
    const PP_Mivo_SPLINE_AREA& s = e.Spline;
    // A helix of a half or a quarter turn is one block whose K is the pitch; any other sweep has
    // no pitch of that form and goes out as points.
    const bool helix = s.Spline_Kind == 1 && c.arcZAllowed == 1 && (s.Turn_Code == 2 || s.Turn_Code == 3);
    if (ok && helix) {
        v.var_x = e.End_X;
        v.var_y = e.End_Y;
        v.var_i = c.arcFormat == 0 ? s.Ref_X - e.Start_X : s.Ref_X;
        v.var_j = c.arcFormat == 0 ? s.Ref_Y - e.Start_Y : s.Ref_Y;
        v.var_k = (e.End_Z - e.Start_Z) * (s.Turn_Code == 3 ? 4 : 2);
        v.var_goto = s.Flag < 0 ? 2 : 3;
        // The end Z goes with the block: a pitch of three decimals alone lets Z drift with the
        // turns.
        v.var_z = e.End_Z;
        ok = RapidCurveFeed(true) &&
             Nexolin_Block("[!var_goto][#var_x][#var_y][#var_z][#var_i][#var_j][#var_k][!var_f][!var_broche][!var_s]");
        RapidCurveFeed(false);
        v.var_k = 0;
        Nexolin_SetOld("var_k", 0);
    } else if (ok) {
        ok = Nexolin_WritePoints(n, e);
    }
    Pp.Free_Elem(&e);
    return ok ? Nexolin_Result() : 0;
}

BYTE Nexolin_Pp_PolylineIJK()
{
    const unsigned int n = static_cast<unsigned int>(Pp.Elem_Num);
    PP_Mivo_ELEMENT_INFOS e{};
    if (Pp.Get_Elem(n, &e) != 0)
        return 0;
    const bool ok = CommonStart(e.Start_X, e.Start_Y, e.Start_Z) && CompensationBlock() && Nexolin_WritePoints(n, e);
    Pp.Free_Elem(&e);
    return ok ? Nexolin_Result() : 0;
}
