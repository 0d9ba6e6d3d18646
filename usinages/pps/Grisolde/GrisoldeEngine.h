// The panel-program post-processor: the run's state and the work of the host's entry points.
// The configuration, the template writer, the block writer and the output variables are the
// configurable engine's; what is Grisolde's own is the panel program: the comment block and
// the contour line of each operation, contour elements for the path, block 105 at the end of
// a routed contour, drilling blocks from the drilling-cycle table.
#pragma once

#include "base/CString.h"
#include "pp_host/PpInterface.h"

#include "BlockWriter.h"
#include "DollarNames.h"
#include "Output.h"
#include "RunVariables.h"
#include "TemplateWriter.h"

#include <memory>

class CPpConfigDlg;

struct CGrisoldeRun {
    std::unique_ptr<CPpConfigDlg> Config;
    COstravelVariables Vars;
    COstravelDollars Dollars;
    std::unique_ptr<COstravelBlockWriter> Writer;
    COstravelOutput Output;
    COstravelTemplateContext Ctx;

    PP_Mivo_MACH_INFOS Machine{};
    PP_Mivo_SHAPE_INFOS Shape{};
    PP_Mivo_TOOL_INFOS Tool{};
    PP_Mivo_REFERENTIEL_INFOS Frame{};
    int Face = -1;

    // Operation.
    int Kind = 0, CycleType = 0;
    unsigned Elements = 0;  // contour elements written ($E0 ...)
    int Compensation = 0;   // 0, 41, 42
    bool CompPending = false;
    int PrevCoolant = 0, CurCoolant = 0, NextCoolant = 0;
    bool ShapeStart = false, ToolChangePending = false;

    // Motion and feed.
    bool Rapid = false;
    double SavedFeed = 999999999999.0;
    int FeedUnit = 0;
    double CutFeed = 0;  // per minute, of the last feed that was not a rapid (block 105's F_)
    bool HavePrev = false;
    PP_Mivo_ELEMENT_INFOS Prev{};

    // Tool, spindle, coolant.
    int ToolChanges = 0;
    int LastDirection = 0;
    bool SpindlePending = false;
    bool CoolantOn = false;

    // Holes and subprograms.
    int HoleCounter = 0;
    bool CycleActive = false;
    const struct CDrillCycleEntry* CycleEntry = nullptr;  // the cycle written last
    bool FirstAfterCycle = false;
    bool SubSkip = false;
    bool TechSkip = false;

    // A run that must stop: the message was shown.
    bool Failed = false;
};

CGrisoldeRun& Grisolde_Run();
void Grisolde_Load();
void Grisolde_Unload();

// The entry points' work.
BYTE Grisolde_Pp_Init();
BYTE Grisolde_Pp_Ask();
BYTE Grisolde_Pp_Begin_Prog();
BYTE Grisolde_Pp_End_Prog();
BYTE Grisolde_Pp_End();
BYTE Grisolde_Pp_Get_Output_Units();
BYTE Grisolde_Pp_Begin_Shape();
BYTE Grisolde_Pp_End_Shape();
BYTE Grisolde_Pp_Begin_Tool();
BYTE Grisolde_Pp_End_Tool();
BYTE Grisolde_Pp_Set_Feed();
BYTE Grisolde_Pp_Change_Origin();
BYTE Grisolde_Pp_Rot_Tables();
BYTE Grisolde_Pp_Stop();
BYTE Grisolde_Pp_Func();
BYTE Grisolde_Pp_Pause();
BYTE Grisolde_Pp_Comment();
BYTE Grisolde_Pp_Goto();
BYTE Grisolde_Pp_Segment();
BYTE Grisolde_Pp_Arc();
BYTE Grisolde_Pp_Spline();
BYTE Grisolde_Pp_Polyline();
BYTE Grisolde_Pp_PolylineIJK();
BYTE Grisolde_Pp_Tool_Change();
BYTE Grisolde_Pp_Set_Spindle();
BYTE Grisolde_Pp_SetTurretBrake();
BYTE Grisolde_Pp_Set_Coolant();
BYTE Grisolde_Pp_Set_Cutcom();
BYTE Grisolde_Pp_Begin_Sub();
BYTE Grisolde_Pp_Call_Sub();
BYTE Grisolde_Pp_End_Sub();
BYTE Grisolde_Pp_Begin_Cycle();
BYTE Grisolde_Pp_End_Cycle();
BYTE Grisolde_Pp_Tech_Infos();

// Shared decisions, also tested alone.
// The box value of a panel: rounded half away from zero, then lowered (min) or raised (max) by 1.
int Grisolde_BoxValue(double v, bool maximum);
// The passes of a drilling phase: ($stepinc, $stepnb).
void Grisolde_Passes(double depth, double step, int passes, double& stepinc, double& stepnb);
// The cycle type of an operation: for turning (kind 9) special threads (9) are 6 and threads (5)
// 0 to 5 by the side (2: 3 to 5), the variable-pitch flag and whether the pitch grows.
int Grisolde_CycleType(int kind, int strategy, int side, int variablePitch, double pitch1, double pitch2);
// The speed-range code of the gear rows for a speed; empty when none matches.
CString Grisolde_GearCode(const CPpConfigDlg& config, double speed);
// The comment text of a tool: its description, or "%s D%8.3f" with its type and diameter.
CString Grisolde_ToolComment(const PP_Mivo_TOOL_INFOS& tool);
// The folder and the file name joined with one separator.
CString Grisolde_JoinPath(const CString& folder, const CString& name);
// The save dialog's proposal: "<folder>/<base>.MPR".
CString Grisolde_ProposedFile(const CString& defaultDir, const CString& machineFolder, const CString& dataFolder,
                              const CString& documentPath, const CString& partno);
