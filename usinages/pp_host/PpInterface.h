// The interface between Mivo and its post-processor plug-ins: the host object CPp,
// its one instance Pp, the output variables VARPP and the records that the queries
// fill (PP_Mivo_*). Host and plug-ins compile against this one declaration; a
// plug-in links against nothing of Mivo and its references to CPp and Pp resolve
// against the hosting executable when it is loaded.
//
// Records are plain structures that the plug-in allocates and passes by pointer.
// Their fields keep the order the interface has always had; nothing may depend on
// byte offsets. Positions are machine coordinates unless a field says otherwise,
// angles radians. CString fields are constructed and destroyed by the plug-in and
// assigned by the host. Arrays that the host allocates come from the C heap and go
// back through Free_Elem_Points and Free_Elem (points, knots) or free() (feed lists).
#pragma once

#include "base/CString.h"
#include "base/collections.h"
#include "base/wintypes.h"
#include "geometry/Matrix44.h"

#include <string_view>

// Number of slots of the variable table; one is never used.
#define PP_VAR_TABLE_SIZE 255
#define PP_VAR_MAX 254
// Block buffer: 254 characters and the terminating zero.
#define PP_BLOC_SIZE 255
// Zero text meaning "format zero like any other number".
#define PP_ZERO_AS_NUMBER "-123456789"

// One output variable: a double or a text of the plug-in, with the word, number
// format and the memory of the last output that makes blocks modal.
struct VARPP {
    void* Value_Ptr = nullptr;  // double* when Is_Text is 0, CString* when 1
    char Is_Text = 0;
    double Last_Value = 0.0;    // raw value read the last time the variable was formatted
    double Scale = 1.0;
    CString Name;
    CString Word;
    CString Zero_Text;
    CString Suffix;
    CString Last_Text;          // word, value and suffix last written into a block
    char Total_Digits = 0;      // 0 or less writes no number
    signed char Decimals = 0;   // -1: none
    char Sign_Mode = ' ';       // ' ' minus only, '+' always, '-' negated, '0' no sign
    char Lead_Zeros = 'N';
    char Trail_Zeros = 'N';
    char Decimal_Char = 0;      // 0: none ('N' in a descriptor also reads as none)
    char Decim_Forced = 0;
};

class CGraphicElem;

// Element types of PP_Mivo_ELEMENT_INFOS::Type.
enum {
    PP_ELEM_SEGMENT = 2,
    PP_ELEM_ARC = 3,
    PP_ELEM_POLYLINE = 4,
    PP_ELEM_TECH = 5,
    PP_ELEM_MOVE = 7,
    PP_ELEM_SPLINE = 8,
    PP_ELEM_POLYLINE_IJK = 11,
    PP_ELEM_MOVE_IJK = 12,
};

// Technology record text: 255 characters and the terminating zero.
#define PP_TECH_TEXT_SIZE 256

// Type areas of PP_Mivo_ELEMENT_INFOS; they overlap and start at the same place, so a
// type-12 record given to Elem_Compute_Points loses its move kind and feed to the axes.
struct PP_Mivo_ARC_AREA {
    double Center_X, Center_Y, Center_Z;
    double Radius;       // after the global matrix, with the sign of the element's radius
    double Sweep;        // 2 pi for a full circle
    double Start_Angle;  // about the centre in the machine X-Y plane
    double End_Angle;
};

struct PP_Mivo_MOVE_AREA {  // types 7 and 12
    char Move_Kind;
    double Feed;  // in the place of the arc's centre Y
};

struct PP_Mivo_TECH_AREA {  // type 5
    char Kind;
    double Value;                  // in the place of the arc's centre Y
    char Text[PP_TECH_TEXT_SIZE];  // from the arc's centre Z on; cut to 255 characters
    double Point_X, Point_Y, Point_Z;  // kind 26 (rotary tables): copied untransformed
};

struct PP_Mivo_SPLINE_AREA {  // type 8; Free_Elem releases the arrays
    char Spline_Kind;
    char Degree;
    int Pole_Count;  // n
    int Knot_Count;  // n + degree + 1
    double* Knots;
    double* X;  // control points, machine coordinates
    double* Y;
    double* Z;
    double* W;  // their weights
    double Ref_X, Ref_Y;  // the spline's reference point, machine coordinates
    char Flag;            // the spline's second flag byte (its sense)
    double Param_1, Param_2;  // the two values of the definition after the flags (parameter range)
    // Kind 1 (a circular or helical definition): the turn it sweeps about Ref, 1 a full turn,
    // 2 a half turn, 3 a quarter turn, 0 any other; 0 for the other kinds.
    int Turn_Code;
};

struct PP_Mivo_POLYLINE_IJK_AREA {  // type 11; axes filled by Elem_Compute_Points
    int Mode;  // 1: two-point form
    double* I;
    double* J;
    double* K;
};

struct PP_Mivo_MOVE_IJK_AREA {  // type 12; axes filled by Elem_Compute_Points
    double* I;
    double* J;
    double* K;
};

// One path element (Get_Elem, Get_Part_Profile_Elem, Elem_Compute_Points).
struct PP_Mivo_ELEMENT_INFOS {
    double Start_X, Start_Y, Start_Z;
    double End_X, End_Y, End_Z;
    double Start_Dir_X, Start_Dir_Y, Start_Dir_Z;  // out of the element, its own coordinates
    double End_Dir_X, End_Dir_Y, End_Dir_Z;
    double Length;  // in the element's own coordinates
    char Type;      // PP_ELEM_*
    union {
        PP_Mivo_ARC_AREA Arc;
        PP_Mivo_MOVE_AREA Move;
        PP_Mivo_TECH_AREA Tech;
        PP_Mivo_SPLINE_AREA Spline;
        PP_Mivo_POLYLINE_IJK_AREA PolyIJK;
        PP_Mivo_MOVE_IJK_AREA MoveIJK;
    };
    unsigned int Point_Count;  // of the arrays below, 0 when none
    double* X;
    double* Y;
    double* Z;
};

// A tool of an operation or of the document. The names are the keys under which
// scripts see the record.
struct PP_Mivo_TOOL_INFOS {
    double cor_len_nb;
    double diameter;  // Get_Tool: twice the stored value for turning tools
    double len;
    double side_retract;
    double orient_angle;
    double spindle_speed;
    double pasdufilet;  // thread pitch of taps and threading tools (types 5 and 8), else 0
    int cor_rad_nb;
    int number;  // Get_Tool: index in the document's tool list; by number: the index asked
    int pocket_number;
    int orientation_type;
    char broche_fixe;
    CString description;
    CString string_type;
    int type;
    int coolant_type;
    int feed_units;
    int family;  // 0 drilling tool, 1 milling cutter, 2 turning tool
    int sens;    // direction of rotation: 1 clockwise (a right-hand tap), 0 counter-clockwise
};

// The description of an output operation (Get_Shape). The host sets State and turns
// the reference point Ref_X, Ref_Y, Ref_Z by the global matrix; the operation kind
// fills the rest (COneUsinage::GetTreeInfo). Areas that different kinds fill in the
// same place are unions; docs/DESIGN.md names the field of each role the plug-ins read.
struct PP_Mivo_SHAPE_PROFILE_AREA {  // user profiles (kinds 5 and 9)
    double Angle_A;
    double Depth_D;
};

struct PP_Mivo_SHAPE_RECT_AREA {  // rectangular shape (kind 1)
    double Size_X, Size_Y;
    double Depth_D;
    double Corner_Radius;
    double Chamfer_X, Chamfer_Y;
    double Angle_A;
    char Corner_Type;
};

struct PP_Mivo_SHAPE_TEXT_AREA {  // text engraving (kind 4)
    double Radius_Or_Slant;
    double Depth_D;
    double Height;
    double Width;
    char Font_Name[255];
    char Text[255];
    char Char_Spacing[255];
    char Line_Spacing[255];
    char Justification;
    char Strikeout;
    char Underlined;
    char Superscript;
    char On_Radius;
};

struct PP_Mivo_SHAPE_HOLES_AREA {  // hole operations (kind 3)
    char Variable_Diams_Depths;
    char Radial;
    int Position_Count;
    char Drill_Cycle;  // set by the host: 1 when the operation has a hole set, whose holes
                       // the post-processor may write as a canned drilling cycle
};

struct PP_Mivo_SHAPE_MILL_TECH {  // milling profiles, rectangles and engravings
    int Z_Pass_Count;
    double Contour_Passes;
    double Contour_Offset;
    double Depth_Offset;
    char Coolant;  // coolant mask
    int Entry_Corrector_Distance;
    int Exit_Corrector_Distance;
    int Feed_2;
    int Corrector_On;  // the compensation byte
    double Entry_Shift;
    double Exit_Shift;
    double Entry_Radius;
    double Exit_Radius;
    double Side_Step;
    double Plunge_X, Plunge_Y, Plunge_Z;
};

struct PP_Mivo_SHAPE_TURN_TECH {  // turning profiles (kind 9)
    int Contour_Number;
    double Max_Back_Angle;
    double Mach_Angle;
    double Offset_Z;
    char Coolant;    // coolant mask
    char Side;       // 0 outside, 1 inside, 2 face (face threading), 3 back face
    char Sens;
    char Corrector;  // the nose byte
    double Feed_2;
    double Start_Ext_Distance;
    double End_Ext_Distance;
    double Start_Ext_Angle;
    double End_Ext_Angle;
    double Pass;
    double Approach_X, Approach_Y, Approach_Z;
    double Thread_Angle;
    double Thread_Count;
    double Thread_Depth;
    double Thread_Step;
    double Thread_Step_2;
    int Thread_Variable;  // 1: variable pitch
};

struct PP_Mivo_SHAPE_HOLES_TECH {  // hole operations (kind 3)
    double Approach_Distance;
    char Coolant;  // coolant mask
    char Stop_Before;
    char Approach_Type;  // 0 relative, 1 absolute
    int Phase_Count;
};

struct PP_Mivo_SHAPE_INFOS {
    char Kind;          // 1 rectangle, 3 holes, 4 engraving, 5 milling profile, 9 turning, 12 function
    char Text[100];     // the operation's text
    signed char Strategy;  // cut type: strategy or cycle type
    char State;         // set by the host: 0 normal, 2 partial display
    double Ref_X, Ref_Y, Ref_Z;  // reference point (start of the path), turned by the global matrix
    CString Origin_Name;  // the name of the operation's frame
    CString Cycle_Name;   // the cycle's comment, else its strategy or cycle name
    double Pos_X, Pos_Y, Pos_Z;  // the record's reference X, Y, Z as defined
    union {
        PP_Mivo_SHAPE_PROFILE_AREA Profile;
        PP_Mivo_SHAPE_RECT_AREA Rect;
        PP_Mivo_SHAPE_TEXT_AREA Engraving;
        PP_Mivo_SHAPE_HOLES_AREA Holes;
    };
    union {
        PP_Mivo_SHAPE_MILL_TECH Mill;
        PP_Mivo_SHAPE_TURN_TECH Turn;
        PP_Mivo_SHAPE_HOLES_TECH Drill;
    };
};

// One hole (Get_Hole_Position).
struct PP_Mivo_DRILL_POS {
    double X, Y, Z;
    double Extra_1, Extra_2;  // the hole's diameter and depth when the set carries them, else 0
};

// One phase of a drilling cycle for a hole (Get_Phase).
struct PP_Mivo_CYCLE_DRILL_PHASES_INFOS {
    double rapid_approach;
    double up_distance_inc;
    double pause_delay;
    double depth;  // reached at the end of this phase: the phases' depths summed
    double work_feed;
    double retract_feed;
    double pass_step;
    double spindle_down;
    double spindle_retract;
    int pass_count;
    int phase_type;
    int pause_type;
    int correction;  // the compensation flag
};

// The document's copy of the active machine (Get_Machine).
struct PP_Mivo_MACH_INFOS {
    double Start_X, Start_Y, Start_Z;
    double Tool_Change_X, Tool_Change_Y, Tool_Change_Z;
    float Tool_Change_Time;
    CString Description;
    CString Postprocessor;
    CString Tool_File;
    CString Default_Folder;
    CString Extension;
    int Machine_Number;
    int Max_Feed, Min_Feed, Rapid_Feed;
    int Max_Spindle, Min_Spindle;
    int Output_First_Move;
    int Machine_Type;  // 0 machining centre, 1 milling machine, 2 lathe, 3 laser cutting
    // Index 0 the fourth axis, 1 the fifth.
    CString Axis_Name[2];
    int Axis_Active[2];
    int Axis_Spindle[2];
    double Axis_Dir_X[2], Axis_Dir_Y[2], Axis_Dir_Z[2];
    double Axis_Origin_X[2], Axis_Origin_Y[2], Axis_Origin_Z[2];
    double Axis_Min_Feed[2], Axis_Max_Feed[2], Axis_Rapid[2];
    double Axis_Upper_Limit[2], Axis_Lower_Limit[2];
    char Axis_Rotation_Sense[2];
};

// The environment of the run (Get_Environment).
struct PP_Mivo_ENV_INFOS {
    CString Document_Path;  // full path of the machining document, empty when it has none
    CString Data_Folder;
    int Units = 0;  // the unit the document holds its lengths in: 0 millimetres, 1 inches
};

// The current coordinate frame (GetCurrentRef).
struct PP_Mivo_REFERENTIEL_INFOS {
    CString Name;
    CString Comment;
    int Workplane_Type;    // stored 10 to 19 come out as 0 to 9
    double Origin_Number;  // the value of the origin number
    double Origin_X, Origin_Y, Origin_Z;  // as defined, not transformed
    int Definition_Flag;
};

class CPp {
public:
    CPp();
    virtual ~CPp();
    CPp(const CPp&) = delete;
    CPp& operator=(const CPp&) = delete;

    // ---- data read by the plug-ins (and written by the run) ----
    int Shape_Num;
    int Tool_Num;
    int Elem_Num;
    int Elem_Count;
    int Sub_Num;
    double Spindle_Speed;
    char Spindle_Dir;
    char Cutcom_Side;
    char Bloc[PP_BLOC_SIZE];  // last block of Format_Bloc; empty when suppressed or failed
    double Cur_X;
    double Cur_Y;
    double Cur_Z;
    double Feed;
    double Cutcom_Value;
    VARPP* Var_Table[PP_VAR_TABLE_SIZE];  // owned; only the first Var_Count are used
    int Var_Count;
    void* Handle;      // the document, as its CPpDocument base (pp_host/PpDocument.h)
    void* Usi;         // current operation
    POSITION Pos_Usi;  // current operation in the machining-order list
    POSITION Pos_Path; // current element in the path list
    CMatrix44 GlobMat;
    void* GlobCurRef;  // current coordinate frame; null: none
    double Split_Tolerance;
    CString Config_Name;
    CString Options;

    // Word separator of Format_Bloc, one for the whole process.
    static int Word_Spacing_On;
    static char Word_Separator[2];

    // ---- state ----
    void Set_Handle(void* doc);
    void Set_Usi(void* usi);
    void Set_Pos_Usi(POSITION pos);
    void Set_Pos_Path(POSITION pos);
    void Set_GlobMat(CMatrix44 mat);
    void Get_GlobMat(CMatrix44* mat);
    void Set_GlobCurRef(void* ref);
    void Set_Split_Tolerance(double tol);
    double Get_Split_Tolerance();
    // Deletes every output variable.
    void Init();
    // Stores the plug-in's path and builds Options from the options text of the
    // document's machine.
    void Set_Config_Name(CString name);

    // ---- output variables ----
    // Results: 0 declared or updated, 1 refused (table full, no value address).
    BYTE Init_Var(const char* name, double* value, const CString& word, const CString& format, char decimForced,
                  double initialValue);
    BYTE Init_Var(const char* name, double* value, const char* descriptor, double initialValue);
    BYTE Init_Var_Str(const char* name, CString* text, const char* descriptor);
    VARPP* Get_Var_Top_Address(CString name);
    // 0 done; 1 unknown name, a text variable, or a text that does not fit a block.
    BYTE Set_Old_Value(CString name, double value);
    BYTE Set_Old_Value_Str(CString name, CString text);
    BYTE Get_Old_Value(CString name, double* value);

    // ---- blocks ----
    // Bloc = the formatted block, or empty when nothing decided to write it. Result 0;
    // 1 when the block cannot be written (longer than 254 characters, or a number
    // whose integer digits its format would drop): Bloc is then empty, no last text
    // changes, and the first such failure after Init shows a message.
    BYTE Format_Bloc(const CString& tmpl);
    BYTE Format_Bloc(const char* tmpl);
    // Result 1 when the integer part has more digits than the format allows
    // (checked for values beyond 1 either way), else 0.
    static BYTE Format_Reel(double value, CString* out, char totalDigits, char decimals, CString zeroText,
                            char leadZeros, char trailZeros, char signMode, char decimalChar, char decimForced);
    void Set_Word_Spacing(int on, const char* separator);

    // ---- queries (meaningful during a run) ----
    // p through GlobMat, the current frame's work-plane axes, less the program origin.
    void Local2Machine(CVector p, CVector* out);
    // The position (unchanged) and the machine's two rotary-axis angles for the tool axis.
    void ConvertXyzIjk2XyzA1A2(double x, double y, double z, double i, double j, double k, CVector* out,
                               double* a1, double* a2);

    // Elements of the current operation's path, counted from 0. 0 filled, 1 none.
    BYTE Get_Elem(unsigned int n, PP_Mivo_ELEMENT_INFOS* rec);
    CGraphicElem* Get_Elem_By_Num(unsigned int n);
    // Fills the point arrays of a record that Get_Elem filled for element n; m below 3
    // asks for the default count.
    void Elem_Compute_Points(unsigned int n, PP_Mivo_ELEMENT_INFOS* rec, unsigned int m);
    void Free_Elem_Points(PP_Mivo_ELEMENT_INFOS* rec);
    void Free_Elem(PP_Mivo_ELEMENT_INFOS* rec);
    unsigned int Get_Part_Profile_Count();
    BYTE Get_Part_Profile_Elem(unsigned int n, PP_Mivo_ELEMENT_INFOS* rec);

    // Output operations (enabled operations of the machining order), counted from 0.
    // 1 while operation n exists, 0 past the last one.
    BYTE Get_Shape(int n, PP_Mivo_SHAPE_INFOS* rec);
    void Get_Min_Max(double& xMin, double& yMin, double& zMin, double& xMax, double& yMax, double& zMax);
    // The first rotary-table record at or before operation n, in degrees.
    BYTE GetRotAngles(int n, double* value, double* x, double* y, double* z);
    // 0 done (untouched when the operation has no tool), 1 no such operation.
    BYTE Get_Tool(int n, PP_Mivo_TOOL_INFOS* rec);
    // 0 filled with the n-th used tool of the document's tool list, 1 none.
    BYTE Get_Tool_By_Tool_Number(int n, PP_Mivo_TOOL_INFOS* rec);
    BYTE Get_Tool_Number(int n, unsigned int* toolIndex);
    BYTE Get_NextTool_Number(int n, unsigned int* toolIndex);
    bool IsToolSuppressed(int toolIndex);
    BYTE GetShapeWorkFeed(int n, float* feed);
    // The distinct feeds (0.01 apart) of operation n, in a C-heap array for the caller.
    BYTE GetCycleFeedList(int n, float** feeds, int* count);
    void GetGlobalUniqueFeedList(float** feeds, int* count);
    void Get_Next_Feed(double* feed);
    void Get_Next_Spindle(int* direction, double* speed);
    // Holes and drilling phases of the current operation: 0 filled, 1 none.
    BYTE Get_Hole_Position(int hole, PP_Mivo_DRILL_POS* rec);
    BYTE Get_Phase(int phase, int hole, PP_Mivo_CYCLE_DRILL_PHASES_INFOS* rec);
    BYTE Get_Phase(int operation, int phase, int hole, PP_Mivo_CYCLE_DRILL_PHASES_INFOS* rec);
    // The current frame, or the document's default frame.
    void GetCurrentRef(PP_Mivo_REFERENTIEL_INFOS* rec);
    // 0 filled, 1 without a document.
    BYTE Get_Machine(PP_Mivo_MACH_INFOS* rec);
    BYTE Get_Environment(PP_Mivo_ENV_INFOS* rec);

    // The host's own (pp_host/BlocCache.h).
    struct BlocCache;

private:
    // 0 written or suppressed; 1 the text does not fit outSize - 1 characters;
    // 2 a number lost integer digits. On failure out is empty and detail says why.
    BYTE Format_Bloc_Gene(std::string_view tmpl, char* out, int outSize, CString* detail = nullptr);
    // Format_Bloc_Gene of a numbered line: the group kept in the cache, then the block's text.
    BYTE NumberedLine(BlocCache& cache, std::string_view line, char* out, int outSize, CString* detail);
    VARPP* Declare(const char* name, void* value, char isText, BYTE* result);
    int FindVar(std::string_view name) const;

    static bool Bloc_Failure_Shown;

    // Templates read once into their pieces and the variables found by name, kept until the
    // table of variables changes.
    BlocCache* Bloc_Cache;
};

extern CPp Pp;
