// Operations, drilling cycles and subprograms: the operation comments, "DEFSUB /",
// "CALLSUB /", "ENDSUB" and the "CYCLE / " records.
#include "DruvaneRun.h"

#include "geometry/Vector.h"

#include "PpsRecords.h"

namespace {

bool Drilling()
{
    return Druvane_Run().Shape.Kind == 3;
}

bool Comment(const CString& text)
{
    Druvane_Run().V.var_pprint = text;
    return Druvane_Block("[#var_pprint]");
}

// The number a subprogram of the host's number receives in the file.
int FileNumber()
{
    return static_cast<int>(static_cast<unsigned int>(Pp.Sub_Num + Druvane_Run().SubOffset));
}

bool CycleOff()
{
    Druvane_Run().CycleActive = false;
    return Druvane_Block("[#var_cycle][#var_off]");
}

} // namespace

// ---------------------------------------------------------------- operations

BYTE Druvane_Pp_Begin_Shape()
{
    CDruvaneRun& r = Druvane_Run();
    PP_Mivo_SHAPE_INFOS s{};
    Pp.Get_Shape(Pp.Shape_Num, &s);
    r.Shape = s;
    r.CycleType = r.Shape.Strategy;
    r.HoleCounter = 0;
    r.Subs.clear();
    r.Defined.clear();
    if (r.CommentFlag != 1)
        return Druvane_Result();
    bool ok = true;
    if (s.Kind == 1) {
        CString head;
        head.Format("%d,%s, %s", 1, "Poche", s.Text);
        ok = Comment(head);
    } else if (s.Kind == 3) {
        for (const CString& line : Pps_HoleOperationComments(s))
            ok = ok && Comment(line);
    }
    return ok ? Druvane_Result() : 0;
}

BYTE Druvane_Pp_End_Shape()
{
    CDruvaneRun& r = Druvane_Run();
    r.SubOffset = r.HighestSub + 1;
    return Druvane_Result();
}

// ---------------------------------------------------------------- drilling cycles

bool Write_Drill_Cycle()
{
    CDruvaneRun& r = Druvane_Run();
    CDruvaneVars& v = r.V;
    PP_Mivo_SHAPE_INFOS s{};
    Pp.Get_Shape(Pp.Shape_Num, &s);
    PP_Mivo_CYCLE_DRILL_PHASES_INFOS ph{};
    Pp.Get_Phase(0, r.HoleCounter - 1, &ph);
    if (!r.CycleActive) {
        // The cycle drills along the machine's Z: holes of a tilted plane go out as their moves.
        if (!Pps_SubBodyIsVertical())
            return false;
        v.depth = ph.depth;
        v.rapto = ph.rapid_approach;
        v.feedrate = IsEqual(ph.work_feed, 0) ? 9999 : ph.work_feed;
        v.tempo = ph.pause_delay;
        const CString dwell = IsEqual(ph.pause_delay, 0) ? CString() : CString(",DWELL,[#tempo]");
        v.retracto = s.Drill.Approach_Distance;
        // A phase of 0 passes gives its step (the pass depth), or its depth when that is 0 too.
        if (ph.pass_count != 0)
            v.pass = ph.depth / ph.pass_count;
        else
            v.pass = IsEqual(ph.pass_step, 0) ? ph.depth : ph.pass_step;
        if (ph.pause_type != 1 && ph.pass_count > 1)
            return false;
        CString tmpl;
        switch (r.CycleType) {
        case 0:
        case 1:
        case 2:
        case 3: {
            const char* name = Pps_PassCount(ph) == 1 ? "DRILL" : ph.phase_type == 1 ? "DEEP" : "BRKCHP";
            tmpl.Format("[#var_cycle]%s, DEPTH,[#depth],STEP,[#pass],MMPM,[#feedrate],CLEAR,[#retracto]", name);
            break;
        }
        case 4:
            tmpl = "[#var_cycle]REAM, DEPTH,[#depth],MMPM,[#feedrate],CLEAR,[#retracto]";
            break;
        case 5:
            v.tool_orient_angle = r.Tool.orient_angle;
            v.tool_side_retract = r.Tool.side_retract;
            tmpl = "[#var_cycle]BORE, DEPTH,[#depth],MMPM,[#feedrate],CLEAR,[#retracto],JOG,[#tool_side_retract],"
                   "RAPTO,[#rapto],ORIENT,[#tool_orient_angle]";
            break;
        case 6:
            tmpl = "[#var_cycle]TAP, DEPTH,[#depth],MMPM,[#feedrate],CLEAR,[#retracto]";
            break;
        default:
            return false;
        }
        if (!Druvane_Block(tmpl + dwell))
            return false;
        r.CycleActive = true;
        // The cycle runs at the last position written.
        if (!Druvane_Block("[#var_goto][#var_x],[#var_y],[#var_z]"))
            return false;
    } else {
        // A further hole of the cycle: drilled at the position the host's moves reached.
        v.var_x = Pp.Cur_X;
        v.var_y = Pp.Cur_Y;
        v.var_z = Pp.Cur_Z;
        if (!Druvane_Block("[#var_goto][#var_x],[#var_y],[#var_z]"))
            return false;
    }
    if (r.HoleCounter == s.Holes.Position_Count)
        return CycleOff();
    PP_Mivo_DRILL_POS here{}, next{};
    Pp.Get_Hole_Position(r.HoleCounter - 1, &here);
    Pp.Get_Hole_Position(r.HoleCounter, &next);
    if (IsEqual(here.Z, next.Z) && IsEqual(here.Extra_1, next.Extra_1) && IsEqual(here.Extra_2, next.Extra_2))
        return true;
    return CycleOff();
}

// ---------------------------------------------------------------- subprograms

BYTE Druvane_Pp_Begin_Sub()
{
    CDruvaneRun& r = Druvane_Run();
    const int number = FileNumber();
    r.V.var_def_sp = number;
    if (number > r.HighestSub)
        r.HighestSub = number;
    // The subprograms of other operations: every repetition is written in full.
    if (!Drilling()) {
        r.Subs.push_back(DRUVANE_SUB_PASSED);
        return Druvane_Result();
    }
    ++r.HoleCounter;
    r.InSub = true;
    if (r.Shape.Drill.Phase_Count == 1 && Write_Drill_Cycle()) {
        r.Subs.push_back(DRUVANE_SUB_REPLACED);
        return Druvane_Result(2);
    }
    if (r.Failed)
        return 0;
    // A body that moves sideways (thread and hole milling, a boring bar's side retract) is
    // written in full at every hole: relative Z moves and a replay from another hole would lose
    // its X and Y.
    if (r.CycleType == 7 || r.CycleType == 9 || r.CycleType == 10 || !Pps_SubBodyIsVertical()) {
        r.Subs.push_back(DRUVANE_SUB_PASSED);
        r.InSub = false;
        return Druvane_Result();
    }
    r.Subs.push_back(DRUVANE_SUB_DEFINED);
    r.Defined.insert(Pp.Sub_Num);
    return Druvane_Block("[#var_def_sp]") ? Druvane_Result() : 0;
}

BYTE Druvane_Pp_Call_Sub()
{
    CDruvaneRun& r = Druvane_Run();
    if (Drilling()) {
        ++r.HoleCounter;
        if (r.Shape.Drill.Phase_Count == 1 && Write_Drill_Cycle()) {
            r.Subs.push_back(DRUVANE_SUB_REPLACED);
            return Druvane_Result(1);
        }
        if (r.Failed)
            return 0;
    }
    // A subprogram written in full (those of other operations, bodies that move sideways) or
    // never defined: its body is passed.
    if (!r.Defined.count(Pp.Sub_Num)) {
        r.Subs.push_back(DRUVANE_SUB_PASSED);
        return Druvane_Result(2);
    }
    r.Subs.push_back(DRUVANE_SUB_REPLACED);
    r.V.var_call_sp = FileNumber();
    return Druvane_Block("[#var_call_sp]") ? Druvane_Result(1) : 0;
}

BYTE Druvane_Pp_End_Sub()
{
    CDruvaneRun& r = Druvane_Run();
    const int what = r.Subs.empty() ? DRUVANE_SUB_PASSED : r.Subs.back();
    if (!r.Subs.empty())
        r.Subs.pop_back();
    bool ok = true;
    if (what == DRUVANE_SUB_REPLACED) {
        // The records after the left-out body are written against the feed and position in
        // force at its end.
        Pp.Set_Old_Value("var_f", Pp.Feed);
        Pp.Set_Old_Value("var_x", Pp.Cur_X);
        Pp.Set_Old_Value("var_y", Pp.Cur_Y);
        Pp.Set_Old_Value("var_z", Pp.Cur_Z);
    } else if (what == DRUVANE_SUB_DEFINED) {
        ok = Druvane_Block("[#var_end_sp]");
    }
    r.InSub = false;
    return ok ? Druvane_Result() : 0;
}
