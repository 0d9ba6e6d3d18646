// The run of the ISO post-processor: its whole state (static data of the plug-in, made when the
// library loads and made again by the run start), the output engine, and the work of each entry
// point. The plug-in exports the entry points; Pp is the host's object.
#pragma once

#include "base/CString.h"
#include "pp_host/PpInterface.h"

#include "PpsOutput.h"
#include "PpsRecords.h"

#include <map>
#include <memory>

class CNexolinConfig;

// File slots 1 to 5 receive subprogram bodies; depth d writes to slot d.
#define NEXOLIN_SLOTS 6
#define NEXOLIN_MAX_DEPTH 5

// The value cells of the output variables.
struct CNexolinVars {
    double var_pa = 0, var_goto = 0, var_x = 0, var_y = 0, var_z = 0, var_qz = 0, var_r = 0, var_q = 0, var_l = 0;
    double var_i = 0, var_j = 0, var_k = 0, var_g = 0, var_abs_incre = 90, var_corr_len = 0, rad_corr_num = 0;
    double len_corr_num = 0, var_f = 0, var_p = 0, var_n = 0, var_m = 0, var_broche = 0, feedrate = 0, radius = 0;
    double var_s = 0, var_ltl = 0, var_def_sp = 0, var_def_sp_end = 0, var_def_sp_ext = 0, var_def_sp_ext_call = 0;
    double var_stop = 0, var_dwell = 0, var_a = 0, var_b = 0, var_c = 0;
    CString var_pprint, var_partno, var_coolant, var_origin;
};

// A subprogram as defined: its O number (form 0) or its block range (form 1), and the Z of the
// hole that defined it.
struct CNexolinSub {
    int number = 0;
    double first = 0, last = 0;
    double holeZ = 0;
    bool hole = false;
};

struct CNexolinRun {
    CNexolinRun();
    ~CNexolinRun();

    std::unique_ptr<CNexolinConfig> Config;
    CNexolinVars V;
    // The next element's record as a segment's look-ahead read it.
    CPpsLookAhead Ahead;

    // Output.
    FILE* Nc = nullptr;
    CString NcPath;
    CString DefaultNcPath;
    CPpsTempFile Slots[NEXOLIN_SLOTS];
    int Depth = 0;
    // The block number of each level's caller while a body is written.
    double SavedBlock[NEXOLIN_SLOTS] = {};
    bool NumberingOff = false;

    // Frame.
    int CommentFlag = 0;
    CString PartName;
    PP_Mivo_MACH_INFOS Machine{};
    PP_Mivo_ENV_INFOS Env;
    CString MachineToken;
    int FirstOperation = 1;

    // Motion.
    bool Rapid = false;
    bool FirstMove = false;
    bool CycleActive = false;
    bool InLoop = false;
    bool ZFirst = false;
    bool G40Placed = false;
    double LastR = 0;
    bool REqualsApproach = true;
    double MaxRadius = 9999.999, MinRadius = 0;
    // A vertical first segment after a tool change writes nothing yet: the positioning block at
    // its start and the segment itself go out before the next block.
    bool PositionPending = false;
    double PendingX = 0, PendingY = 0, PendingStartZ = 0, PendingZ = 0, PendingR = 0, PendingFeed = 0;
    bool PendingRapid = false;
    // The motion code in force at the controller (the last one written: 0, 1, 2, 3, 7, 9, 88).
    double ModalMotion = -1;
    VARPP* VarGoto = nullptr;
    VARPP* VarX = nullptr;
    VARPP* VarY = nullptr;
    VARPP* VarZ = nullptr;
    VARPP* VarI = nullptr;
    VARPP* VarJ = nullptr;

    // Operations, cycles, subprograms, tools.
    PP_Mivo_SHAPE_INFOS Shape{};
    int CycleType = 0;
    int HoleCounter = 0;
    PP_Mivo_TOOL_INFOS Tool{};
    int Coolant = 0, PrevCoolant = 0;
    CString CoolantText, LastCoolantText;
    int CoolantOn = 0;  // the coolants the program has started: 1 mist (M7), 2 flood (M8)
    double BottomZ = 0, Approach = 0, Safety = 0, Step = 0;
    bool CallPending = false;
    bool ZAtR = false;
    std::map<int, CNexolinSub> Subs;  // by the host's subprogram number
    // Subprogram numbers whose definition, end and calls write nothing: their holes are
    // written in full.
    std::map<int, bool> InlineSubs;

    // A run that must stop: the message was shown.
    bool Failed = false;
};

CNexolinRun& Nexolin_Run();

// The library's load and unload: the string table, a fresh run state; at the end every
// temporary file closed and removed.
void Nexolin_Load();
void Nexolin_Unload();

// ---- the output engine
// Finishes and writes the block that the last CPp::Format_Bloc left in Pp.Bloc: number, end of
// block, to the NC file or the slot of the depth. Returns 1, 0 when the run must stop.
BYTE Output_Bloc();
// The numbering step: the block buffer with its number (or "%N0"), and the line to write.
CString Number_Bloc();
// Formats a template and writes it; false when the run must stop.
bool Nexolin_Block(const CString& tmpl);
bool Nexolin_Block(const char* tmpl);
// A raw line of the start, end or end-of-file texts, straight to the NC file.
bool Nexolin_RawLine(const CString& line);
// A new temporary file in slot 'slot'; false after the messages 145 or 146.
bool Open_Temp_File(int slot);
// The message once; the run stops at the next entry point.
void Nexolin_Fail(const CString& message);
// 0 when the run must stop, else the result.
BYTE Nexolin_Result(BYTE result = 1);

// ---- helpers shared by the parts
// Sets a variable's last value as if it had been written.
void Nexolin_SetOld(const char* name, double value);
// The rapid-move form of var_goto: 0 with F suppressed, else 1.
void Nexolin_LinearOrRapid();
// The positioning block of the first element after a tool change, from (x, y, z).
bool Nexolin_FirstMoveBlock(double x, double y, double z);
// The positioning block a vertical first segment left pending, when there is one; false when
// the run must stop.
bool Nexolin_FlushPositioning();
// One G1 block per point after the first of the element's points; false when the run must stop.
bool Nexolin_WritePoints(unsigned int n, PP_Mivo_ELEMENT_INFOS& e);
bool Can_Use_Cycle();
bool Write_Cycle();
bool Write_Stop(double value);
bool Write_Coolant();

// ---- the entry points
BYTE Nexolin_Pp_Init();
BYTE Nexolin_Pp_Ask();
BYTE Nexolin_Pp_Begin_Prog();
BYTE Nexolin_Pp_End_Prog();
BYTE Nexolin_Pp_End();
BYTE Nexolin_Pp_Change_Origin();
BYTE Nexolin_Pp_Get_Output_Units();
BYTE Nexolin_Pp_Nothing();
BYTE Nexolin_Pp_Goto();
BYTE Nexolin_Pp_Segment();
BYTE Nexolin_Pp_Arc();
BYTE Nexolin_Pp_Spline();
BYTE Nexolin_Pp_PolylineIJK();
BYTE Nexolin_Pp_Set_Feed();
BYTE Nexolin_Pp_Set_Spindle();
BYTE Nexolin_Pp_Set_Cutcom();
BYTE Nexolin_Pp_Begin_Shape();
BYTE Nexolin_Pp_End_Shape();
BYTE Nexolin_Pp_Begin_Sub();
BYTE Nexolin_Pp_End_Sub();
BYTE Nexolin_Pp_Call_Sub();
BYTE Nexolin_Pp_Begin_Tool();
BYTE Nexolin_Pp_Tool_Change();
BYTE Nexolin_Pp_End_Tool();
BYTE Nexolin_Pp_Set_Coolant();
BYTE Nexolin_Pp_Stop();
BYTE Nexolin_Pp_Pause();
BYTE Nexolin_Pp_Comment();
BYTE Nexolin_Pp_Func();
BYTE Nexolin_Pp_Tech_Infos();
BYTE Nexolin_Pp_Rot_Tables();
