// The interface between Mivo and its post-processor plug-ins: the host object CPp,
// its one instance Pp and the output variables VARPP. Host and plug-ins compile
// against this one declaration; a plug-in links against nothing of Mivo and its
// references to CPp and Pp resolve against the hosting executable when it is loaded.
#pragma once

#include "base/CString.h"
#include "base/collections.h"
#include "base/wintypes.h"
#include "geometry/Matrix44.h"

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
    BYTE Format_Bloc(CString tmpl);
    // Result 1 when the integer part has more digits than the format allows
    // (checked for values beyond 1 either way), else 0.
    static BYTE Format_Reel(double value, CString* out, char totalDigits, char decimals, CString zeroText,
                            char leadZeros, char trailZeros, char signMode, char decimalChar, char decimForced);
    void Set_Word_Spacing(int on, const char* separator);

private:
    // 0 written or suppressed; 1 the text does not fit outSize - 1 characters;
    // 2 a number lost integer digits. On failure out is empty and detail says why.
    BYTE Format_Bloc_Gene(CString tmpl, char* out, int outSize, CString* detail = nullptr);
    VARPP* Declare(const char* name, void* value, char isText, BYTE* result);
    int FindVar(const CString& name) const;

    static bool Bloc_Failure_Shown;
};

extern CPp Pp;
