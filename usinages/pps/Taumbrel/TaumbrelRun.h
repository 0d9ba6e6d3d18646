// The run of the conversational post-processor: its whole state (static data of the plug-in,
// made when the library loads and made again by the run start), the block engine and the work
// of each entry point. The plug-in exports the entry points; Pp is the host's object.
#pragma once

#include "base/CString.h"
#include "pp_host/PpInterface.h"

#include "PpsOutput.h"

#include <map>
#include <memory>
#include <vector>

class CTaumbrelConfig;

// Label files: slot 0 holds the labels, slots 1 to 4 those that begin at nesting levels 1 to 4.
#define TAUMBREL_SLOTS 5
#define TAUMBREL_MAX_LEVEL 5
#define TAUMBREL_TEMPLATE_VARS 63
#define TAUMBREL_TEXT_VARS 4

// The value cells of the output variables.
struct CTaumbrelVars {
    double test = 0, var_goto = 0, var_godlta = 0, var_circle = 0, depth = 0, feedrate = 0, rapto = 0, retracto = 0;
    double tempo = 0, pass = 0, radius = 0, tool_len = 0, tool_rad = 0, tool_num = 0, tool_cor_len = 0;
    double tool_side_retract = 0, tool_orient_angle = 0, var_rapid = 0, var_f = 0, var_def_sp = 0, var_m = 0;
    double var_n = 0, var_stop = 0, var_x = 0, var_y = 0, var_z = 0, var_xn = 0, var_yn = 0, var_zn = 0;
    double ivar_x = 0, ivar_y = 0, ivar_z = 0, ivar_pa = 0, var_broche = 0, var_s = 0, var_def_sp_ext = 0;
    double var_def_sp_ext_call = 0, var_redefinable = 0, var_a = 0, var_b = 0, var_c = 0;
    CString var_pprint, var_end, var_cycle, var_off, var_ltl, var_spindle, var_corr_rad, var_origin;
};

// The "$" names of configured texts, in their search order.
extern const char* const TaumbrelTemplateNames[TAUMBREL_TEMPLATE_VARS];
extern const char* const TaumbrelTextNames[TAUMBREL_TEXT_VARS];
enum {
    TV_TOOL_THRDS = 0, TV_RETREL, TV_RETABS, TV_PAUSE, TV_STEPINC, TV_STEPNB, TV_CLEARPLANE, TV_DEPTHREL, TV_DEPTH,
    TV_FEED_VALUE, TV_APPABS, TV_APPREL,
    TV_SPINDLE = 34, TV_ZCUR = 40, TV_TOOL_RAD_CORR_NUM = 44, TV_TOOL_NUM, TV_TOOL_ORDER_NUM, TV_NEXT_TOOL_NUM,
    TV_XMIN, TV_YMIN, TV_ZMIN, TV_XMAX, TV_YMAX, TV_ZMAX, TV_FEED_VAL_MMPMN, TV_FEED_VAL_TRPMN,
    TV_TOOL_LENGTH_CORR_NUM, TV_TOOL_RAD, TV_TOOL_DIAM, TV_TOOL_LENGTH, TV_REF_WP, TV_LINE_NB, TV_BREAK_CHIP_DIST,
};
enum { TT_REF_NAME = 0, TT_REF_COMMENT, TT_TOOL_COMMENTS, TT_NEXT_TOOL_COMMENTS };

struct PP_RUN_STATE {
    PP_RUN_STATE();
    ~PP_RUN_STATE();

    std::unique_ptr<CTaumbrelConfig> Config;
    CTaumbrelVars V;
    double Template[TAUMBREL_TEMPLATE_VARS] = {};
    CString TemplateText[TAUMBREL_TEXT_VARS];

    // Output.
    FILE* Nc = nullptr;
    CString NcPath;
    CPpsTempFile Slots[TAUMBREL_SLOTS];
    int Level = 0;
    // Saved at the start of each label level: block number and numbering switch.
    double SavedBlock[TAUMBREL_MAX_LEVEL + 1] = {};
    int SavedNumbering[TAUMBREL_MAX_LEVEL + 1] = {};

    // Frame.
    PP_Mivo_MACH_INFOS Machine{};
    PP_Mivo_ENV_INFOS Env;
    CString MachineToken;
    CString ProgramName;
    int ToolListMode = 0;
    int ToolOrder = 0;

    // Motion and technology.
    bool FeedIsZero = false;
    bool AfterToolChange = false;
    bool CycleActive = false;
    bool CallWritten = false;
    bool InHoleLabel = false;
    int Peck = 0;
    double Positioning = 90;
    int FeedUnits = 0;
    int CoolantMask = 0;
    bool CoolantOn = false;
    int Forced = 0;
    char RedefSign = ' ';

    // Operations, cycles, labels, tools.
    PP_Mivo_SHAPE_INFOS Shape{};
    int CycleKind = 0;
    int HoleCounter = 0;
    PP_Mivo_TOOL_INFOS Tool{};
    std::map<int, unsigned int> Labels;  // host's subprogram number to label number

    VARPP* VarX = nullptr;
    VARPP* VarY = nullptr;
    VARPP* VarZ = nullptr;
    VARPP* VarBroche = nullptr;
    VARPP* VarRedef = nullptr;

    // A run that must stop: its message was shown.
    bool Failed = false;
};

PP_RUN_STATE& Taumbrel_Run();
void Taumbrel_Load();
void Taumbrel_Unload();

// The message once; the run stops.
void Taumbrel_Fail(const CString& message);
BYTE Taumbrel_Result(BYTE result = 1);
// The program's end: the NC file closed, done when written whole (CPpsRunState::EndProgram).
BYTE Taumbrel_EndProgram(FILE*& nc, const CString& path, bool written);
int Taumbrel_Decimals(const VARPP* v);
double Taumbrel_Round(double value, const VARPP* v);

// ---- the block engine
// Numbers and writes the text the last CPp::Format_Bloc left in Pp.Bloc.
bool Write_Bloc();
// The same for a text the caller made (written as it stands after the number).
bool Write_Text(const CString& text);
// Formats a template and writes it; false when the run must stop.
bool Taumbrel_Block(const CString& tmpl);
// A line copied to the final file as it is.
bool Taumbrel_RawLine(const CString& line);
bool Write_Config_Blocs(const CString& text);
bool Format_Redef_Group(const CString& group, CString* result);
bool Replace_Var(CString& text, const CString& name, const CString& value);
CString Upper_Comment(const CString& comment);
// The lines of a text cut at CR LF (a final CR LF gives no empty line).
std::vector<CString> Taumbrel_Lines(const CString& text);
// Declares the output variables with the host (Pp_Init).
void Taumbrel_DeclareVariables();
bool Taumbrel_OpenTempFile(int slot);

// ---- Lua scripts of the tool-change texts
void Taumbrel_LuaOpen();
void Taumbrel_LuaClose();
void Taumbrel_LuaRun(const CString& chunk);

// ---- shared by the parts
bool Write_Switch_Blocs(int mask, bool on);
BYTE Write_Drill_Cycle();

// ---- the entry points
BYTE Taumbrel_Pp_Init();
BYTE Taumbrel_Pp_Ask();
BYTE Taumbrel_Pp_Begin_Prog();
BYTE Taumbrel_Pp_End_Prog();
BYTE Taumbrel_Pp_End();
BYTE Taumbrel_Pp_Goto();
BYTE Taumbrel_Pp_Segment();
BYTE Taumbrel_Pp_Arc();
BYTE Taumbrel_Pp_Spline();
BYTE Taumbrel_Pp_Polyline();
BYTE Taumbrel_Pp_Tool_Change();
BYTE Taumbrel_Pp_Begin_Tool();
BYTE Taumbrel_Pp_Set_Feed();
BYTE Taumbrel_Pp_Set_Spindle();
BYTE Taumbrel_Pp_Set_Coolant();
BYTE Taumbrel_Pp_Set_Cutcom();
BYTE Taumbrel_Pp_Stop();
BYTE Taumbrel_Pp_Pause();
BYTE Taumbrel_Pp_Comment();
BYTE Taumbrel_Pp_Func();
BYTE Taumbrel_Pp_Rot_Tables();
BYTE Taumbrel_Pp_Tech_Infos();
BYTE Taumbrel_Pp_Begin_Shape();
BYTE Taumbrel_Pp_Begin_Sub();
BYTE Taumbrel_Pp_End_Sub();
BYTE Taumbrel_Pp_Call_Sub();
