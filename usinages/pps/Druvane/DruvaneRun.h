// The run of the APT CL-file post-processor: its whole state (static data of the plug-in, made
// when the library loads and made again by the run start), the record output, and the work of
// each entry point. The plug-in exports the entry points; Pp is the host's object.
#pragma once

#include "base/CString.h"
#include "pp_host/PpInterface.h"

#include <cstdio>
#include <set>
#include <vector>

enum { DRUVANE_SUB_DEFINED, DRUVANE_SUB_REPLACED, DRUVANE_SUB_PASSED };

// The value cells of the 32 output words. The six fixed words are numeric words of an empty
// number format: the host writes their word text alone.
struct CDruvaneVars {
    double var_goto = 0, var_godlta = 0, var_circle = 0, var_x = 0, var_y = 0, var_z = 0;
    double depth = 0, feedrate = 0, rapto = 0, retracto = 0, tempo = 0, pass = 0, radius = 0;
    double tool_len = 0, tool_rad = 0, tool_num = 0, tool_cor_len = 0, tool_side_retract = 0;
    double tool_orient_angle = 0, var_rapid = 0, var_f = 0, var_s = 0, var_def_sp = 0, var_call_sp = 0;
    double var_end = 0, var_end_sp = 0, var_cycle = 0, var_off = 0, var_ltl = 0, var_spindle = 0;
    CString var_pprint, var_partno;
};

struct CDruvaneRun {
    ~CDruvaneRun();

    CDruvaneVars V;

    // Output.
    FILE* Out = nullptr;
    CString OutPath;
    CString DefaultName;

    // The part-name dialog.
    CString PartName;
    int CommentFlag = 0;

    // Operations, subprograms and cycles.
    PP_Mivo_SHAPE_INFOS Shape{};
    PP_Mivo_TOOL_INFOS Tool{};
    int CycleType = 0;
    int HoleCounter = 0;
    int SubOffset = 1;
    int HighestSub = 0;
    bool InSub = false;
    bool CycleActive = false;
    int Coolant = -1;  // the coolant code last written, -1 before the first
    // The feed record last written came from a move's own feed, not from a feed record.
    bool MoveFeed = false;
    // Per open subprogram record, what its end does (DRUVANE_SUB_*): "ENDSUB" after a written
    // definition; after a body the host left out (the replaced-body state), the last values set
    // to the position and feed in force; nothing after a body written in full.
    std::vector<int> Subs;
    // The host's numbers of the current operation's subprograms defined by "DEFSUB /".
    std::set<int> Defined;

    // A run that must stop: the message was shown.
    bool Failed = false;
};

CDruvaneRun& Druvane_Run();

// The library's load and unload: a fresh run state; at the end the output file closed.
void Druvane_Load();
void Druvane_Unload();

// Writes the block that the last CPp::Format_Bloc left in Pp.Bloc as one line, when it is not
// empty; false when the write failed (after the message naming the file).
bool Write_Bloc();
// Formats a template and writes it; false when the host refused it or the write failed: the
// run must stop.
bool Druvane_Block(const CString& tmpl);
// 0 when the run must stop, else the result.
BYTE Druvane_Result(BYTE result = 1);

// Drilling-cycle records for the current hole of a one-phase hole operation: true when they
// take care of it; false when the subprogram records must be written (or the run must stop).
bool Write_Drill_Cycle();

// ---- the entry points
BYTE Druvane_Pp_Init();
BYTE Druvane_Pp_Ask();
BYTE Druvane_Pp_Begin_Prog();
BYTE Druvane_Pp_End_Prog();
BYTE Druvane_Pp_End();
BYTE Druvane_Pp_Get_Output_Units();
BYTE Druvane_Pp_Nothing();
BYTE Druvane_Pp_Goto();
BYTE Druvane_Pp_Arc();
BYTE Druvane_Pp_Spline();
BYTE Druvane_Pp_Set_Feed();
BYTE Druvane_Pp_Set_Spindle();
BYTE Druvane_Pp_Set_Cutcom();
BYTE Druvane_Pp_Begin_Tool();
BYTE Druvane_Pp_Tool_Change();
BYTE Druvane_Pp_Func();
BYTE Druvane_Pp_Stop();
BYTE Druvane_Pp_Comment();
BYTE Druvane_Pp_Check_Elem();
BYTE Druvane_Pp_Set_Coolant();
BYTE Druvane_Pp_Begin_Shape();
BYTE Druvane_Pp_End_Shape();
BYTE Druvane_Pp_Begin_Sub();
BYTE Druvane_Pp_Call_Sub();
BYTE Druvane_Pp_End_Sub();
