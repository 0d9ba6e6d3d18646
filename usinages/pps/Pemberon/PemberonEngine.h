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
BYTE Pemberon_Pp_Goto();
BYTE Pemberon_Pp_Segment();
BYTE Pemberon_Pp_Arc();
BYTE Pemberon_Pp_Spline();
BYTE Pemberon_Pp_Begin_Shape();
BYTE Pemberon_Pp_End_Shape();
BYTE Pemberon_Pp_Change_Origin();
BYTE Pemberon_Pp_Rot_Tables();
BYTE Pemberon_Pp_Begin_Sub();
BYTE Pemberon_Pp_Call_Sub();
BYTE Pemberon_Pp_End_Sub();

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
