// The run of the configurable post-processor: its whole state (static data of the plug-in,
// reset by the run start) and the work of each entry point. A plug-in exports the entry
// points and passes its dialect to the run start; Pp is the host's object.
#pragma once

#include "base/CString.h"
#include "pp_host/PpInterface.h"
#include "PpsRecords.h"

#include "BlockWriter.h"
#include "DollarNames.h"
#include "Output.h"
#include "RunVariables.h"
#include "TemplateWriter.h"

#include <map>
#include <memory>
#include <vector>

class CPpConfigDlg;

// The engine's picture of the run.
struct COstravelRun {
    std::unique_ptr<CPpConfigDlg> Config;
    COstravelVariables Vars;
    COstravelDollars Dollars;
    std::unique_ptr<COstravelBlockWriter> Writer;
    COstravelOutput Output;
    COstravelTemplateContext Ctx;

    PP_Mivo_MACH_INFOS Machine{};
    PP_Mivo_SHAPE_INFOS Shape{};      // current operation
    PP_Mivo_TOOL_INFOS Tool{};        // current tool
    PP_Mivo_REFERENTIEL_INFOS Frame{};  // current frame

    // Operation state.
    int OpClass = 0, CutType = 0, CycleType = 0;
    int PlaneCode = 0;
    int PrevCoolant = 0, CurCoolant = 0, NextCoolant = 0;
    CString OriginName;
    int FeedPerRev = 0;
    int MaxSpindle = 0;

    // Motion.
    bool Rapid = false;
    bool PathStartPending = false;
    bool SectionReturn = false;
    bool FirstMove = false;
    bool ZOnly = false;
    bool Skip = false;
    std::vector<float> Rates;
    std::map<int, unsigned> PathNumbers;  // path counter by subprogram number
    double SavedLineCounter = 0;
    PP_Mivo_ELEMENT_INFOS Prev{};
    // The next element's record as a straight element's look-ahead read it.
    CPpsLookAhead Ahead;

    // Tool change, spindle, coolant, compensation.
    int SpindleState = 0;
    bool ForcedStart = false;
    int Brake = 0;
    bool CoolantOn = false;
    int CoolantOnMask = 0;  // the types the last switch-on turned on
    bool CompStartPending = false, CompEndPending = false, CancelHandled = false;
    int ToolChangeCounter = 0;
    int LengthCorrector = 0;

    // Cycles and subprograms.
    bool CycleActive = false;
    bool CalledSub = false;
    int HoleCounter = 0;
    double SubEndCounter = 0;
    bool TurningCycle = false;
    // RS274NGC on a lathe: inside a threading pass (records 33 to 34) the cuts are spindle-
    // synchronized (G33 with the pitch as K), not feeds.
    bool ThreadPass = false;
    CString ThreadTemplate;
    bool MillTurn = false;
    double CRef = 0;
    CString SavedEndBlock;
    // Messages given once per run.
    bool NoSpeedReported = false;

    // The word-only variable whose word is the motion keyword.
    VARPP* MoveType = nullptr;

    // RS274NGC output (run option "-ngc"): the configuration's own words and texts, moves as
    // word blocks, no path sections; the path dialect is not imposed.
    bool Ngc = false;
    int ConfiguredSpType = 0;  // the configuration's subprogram management, for "-ngc" runs

    // A run that must stop: the message was shown.
    bool Failed = false;
};

COstravelRun& Ostravel_Run();

// Creates the run's Lua state at load, closes everything at unload.
void Ostravel_Load();
void Ostravel_Unload();

typedef void (*OstravelDialect)(CPpConfigDlg& config, COstravelVariables& vars);

// The entry points' work (the plug-in's exports call them).
// 'defaults' runs after the machine record was read and before the configuration is loaded
// (values that a file may override); 'dialect' after the variables were declared.
BYTE Ostravel_Pp_Init(OstravelDialect dialect, OstravelDialect defaults = nullptr);
BYTE Ostravel_Pp_Ask();
BYTE Ostravel_Pp_Begin_Prog();
BYTE Ostravel_Pp_End_Prog();
BYTE Ostravel_Pp_End();
BYTE Ostravel_Pp_Get_Output_Units();
BYTE Ostravel_Pp_Begin_Shape();
BYTE Ostravel_Pp_End_Shape();
BYTE Ostravel_Pp_Begin_Tool();
BYTE Ostravel_Pp_End_Tool();
BYTE Ostravel_Pp_Set_Feed();
BYTE Ostravel_Pp_Change_Origin();
BYTE Ostravel_Pp_Rot_Tables();
BYTE Ostravel_Pp_Stop();
BYTE Ostravel_Pp_Func();
BYTE Ostravel_Pp_Pause();
BYTE Ostravel_Pp_Comment();
BYTE Ostravel_Pp_Goto();
BYTE Ostravel_Pp_Segment();
BYTE Ostravel_Pp_Arc();
BYTE Ostravel_Pp_Spline();
BYTE Ostravel_Pp_Polyline();
BYTE Ostravel_Pp_PolylineIJK();
BYTE Ostravel_Pp_Tool_Change();
BYTE Ostravel_Pp_Set_Spindle();
BYTE Ostravel_Pp_SetTurretBrake();
BYTE Ostravel_Pp_Set_Coolant();
BYTE Ostravel_Pp_Set_Cutcom();
BYTE Ostravel_Pp_Begin_Sub();
BYTE Ostravel_Pp_Call_Sub();
BYTE Ostravel_Pp_End_Sub();
BYTE Ostravel_Pp_Begin_Cycle();
BYTE Ostravel_Pp_End_Cycle();
BYTE Ostravel_Pp_Tech_Infos();

// Shared routines of the writers.
int Ostravel_RateIndex(double feed);
double Ostravel_FeedPerMinute(double feed);
double Ostravel_FeedPerRevolution(double feed);
bool Ostravel_CycleManagesApproach();
void Ostravel_LaserCell(int& row, int& column);
int Ostravel_MillTurnMode();
void Ostravel_PilotShift(double& x, double& y, double& z);
// The current frame read into the run's copy and its template variables ($ref_num, $ref_ori_x,
// $ref_ori_y, $ref_ori_z, $ref_wp, the name and comment texts).
void Ostravel_ReadFrame(COstravelRun& r);
// The letter of the machine's extra axis (0 or 1): the first of its name, upper-cased, "C" for
// an empty name; 0 when the axis is not enabled.
char Ostravel_AxisLetter(const PP_Mivo_MACH_INFOS& machine, int axis);
// Milling on a lathe: a lathe, not a turning operation, not a hole operation of a fixed-spindle tool.
bool Ostravel_MillingOnLathe();
// The coolant writer.
void Ostravel_WriteCoolant(int mask, int prevMask, int nextMask, bool on);
// The lathe coordinate conversion of var_x .. var_c.
void Ostravel_LatheConversion();
// A word's resolution: one unit of its last decimal.
// 10^n as std::pow gives it.
double Ostravel_PowerOfTen(int n);
double Ostravel_Resolution(const VARPP* v);
double Ostravel_RoundTo(double v, const VARPP* var);
// Formats one block and writes it.
void Ostravel_Write(const CString& block);
// The same for a template the code holds: no copy of it is made.
void Ostravel_Write(const char* block);
// The block formatter and writer of a dialect line with the axis letter and a rate text.
void Ostravel_WriteAxisLine(const char* tmpl, int axis, const CString& rate);
// The motion keyword of the next dialect lines.
void Ostravel_SetMoveType(const char* keyword);
// The template writer with the run's context.
void Ostravel_WriteTemplateText(const CString& text);
// The path start, with var_x .. var_z at the start point.
void Ostravel_PathStart();
// The drilling-cycle writer: true when it handled the hole.
bool Ostravel_DrillCycle();
// Merges the temporary section files (levels 2 and up) into the first one, in order, with
// their numbers replaced; false when a byte did not reach it.
bool Ostravel_MergeSections();
// Writes Start_Prog line by line (groups, file names, the tool list); 'toolListFile' puts
// the path dialect's FILE 0 line before the tool list.
void Ostravel_WriteStartText(const CString& nextTool, bool toolListFile);
// A message once; the run stops at the next entry point that checks Failed.
void Ostravel_Fail(const CString& text);
