// Pemberon's own entry points on the configurable engine's run (COstravelRun): the IMF program
// start, feeds in micrometres per second, keyword moves, arcs and splines, operations, frames,
// rotary tables and subprograms written in place. Every other entry point is the engine's.
#pragma once

#include "pp_host/PpInterface.h"

class CDrillCyclesPage;

BYTE Pemberon_Pp_Init();
BYTE Pemberon_Pp_Begin_Prog();
BYTE Pemberon_Pp_End_Prog();
BYTE Pemberon_Pp_Set_Feed();
BYTE Pemberon_Pp_Set_Spindle();
BYTE Pemberon_Pp_Set_Coolant();
BYTE Pemberon_Pp_Goto();
BYTE Pemberon_Pp_Segment();
BYTE Pemberon_Pp_Arc();
BYTE Pemberon_Pp_Spline();
BYTE Pemberon_Pp_Polyline();
BYTE Pemberon_Pp_Begin_Shape();
BYTE Pemberon_Pp_End_Shape();
BYTE Pemberon_Pp_Change_Origin();
BYTE Pemberon_Pp_Rot_Tables();
BYTE Pemberon_Pp_Begin_Sub();
BYTE Pemberon_Pp_Call_Sub();
BYTE Pemberon_Pp_End_Sub();

// The writers behind Pp_Segment and Pp_Arc for a move the caller gives, in the run's mode
// (var_abs_incre 90 absolute, 91 incremental: MOVEREL, CCWREL, CWREL). No entry point of a run
// sets 91, since subprograms are written in place in absolute coordinates; the incremental forms
// are reached only here. A straight move from (fromX, fromY, fromZ); one arc, cut at the
// quadrant points when ArcsLimitQuadrants is on.
void Pemberon_WriteStraight(double x, double y, double z, double fromX, double fromY, double fromZ);
void Pemberon_WriteArc(const PP_Mivo_ELEMENT_INFOS& arc);
// An arc's keyword sense: counter-clockwise for a signed sweep of 0 or more.
bool Pemberon_ArcCounterClockwise(const PP_Mivo_ELEMENT_INFOS& arc);

// A feed of the host (mm/min, or mm/rev with perRevolution) in micrometres per second.
double Pemberon_FeedValue(double feed, bool perRevolution, double spindle);

// Whether a drilling operation's holes may go out as a machine cycle: the frame number, the
// operation's in-frame-cycle flag, the first phase of the first hole, the cycle type, the row
// of the drilling table and the operation's thread pitch and spindle sense.
struct CPemberonCycleQuery {
    double FrameNumber = 0;
    int InFrameCycle = 0;
    bool CycleActive = false;
    PP_Mivo_CYCLE_DRILL_PHASES_INFOS Phase{};
    double ApproachDistance = 0;
    int CycleType = 0;
    int Row = 0;
    bool ChipBreak = false;
    double ThreadPitch = 0;
    bool Clockwise = true;
};
bool Pemberon_CycleUsable(const CDrillCyclesPage& table, const CPemberonCycleQuery& q);
// The drilling table's column of the query's cycle (-1 for a type without one).
int Pemberon_CycleColumn(const CPemberonCycleQuery& q);
// The drilling table's row of a hole operation: 0, or on a lathe (type 2), for cycle types
// other than 7 and 9, 1 for a tool of the fixed spindle and 2 for radial holes.
int Pemberon_CycleRow(int machineType, int cycleType, bool fixedSpindleTool, bool radial);

// The cycle variables of a hole, which the hole writer sets before it asks whether a machine
// cycle may take the hole: the hole, its depth coordinate along the operation's axis (code 0 to
// 5: +Z, -Z, +X, -X, +Y, -Y) and the phase's depth, the phase's feed in micrometres per second
// (a feed of 0 is the machine's fastest feed, converted as every feed), the spindle speed, the
// dwell, the peck step and count, and the clearance planes above the next hole.
struct CPemberonHoleInput {
    PP_Mivo_CYCLE_DRILL_PHASES_INFOS Phase{};
    PP_Mivo_DRILL_POS Hole{};
    PP_Mivo_DRILL_POS Next{};
    int AxisCode = 0;
    double ApproachDistance = 0;
    bool AbsoluteApproach = false;
    double MaxFeed = 0;  // mm/min
    bool PerRevolution = false;
    double Spindle = 0;
};
struct CPemberonHoleValues {
    double X = 0, Y = 0, Z = 0;
    double Depth = 0, DepthRel = 0;
    double Feed = 0;           // var_f
    double FeedPerMinute = 0;  // mm/min
    double Spindle = 0, Pause = 0, RetractRel = 0;
    double StepInc = 0, StepCount = 0;
    double ClearAbs = 0, ClearInc = 0;
};
// False for an axis code outside 0 to 5 (the hole is then written as the host's moves).
bool Pemberon_HoleValues(const CPemberonHoleInput& in, CPemberonHoleValues* out);
