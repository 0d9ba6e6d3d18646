// The host object: construction, state setters and the option string of a run.
#include "pp_host/BlocCache.h"
#include "pp_host/PpDocument.h"

#include <cstring>

CPp Pp;

int CPp::Word_Spacing_On = 0;
char CPp::Word_Separator[2] = {' ', 0};
bool CPp::Bloc_Failure_Shown = false;

CPpDocument::~CPpDocument() = default;

CPp::CPp()
    : Shape_Num(0), Tool_Num(0), Elem_Num(0), Elem_Count(0), Sub_Num(0), Spindle_Speed(0.0), Spindle_Dir(0),
      Cutcom_Side(0), Cur_X(0.0), Cur_Y(0.0), Cur_Z(0.0), Feed(0.0), Cutcom_Value(0.0), Var_Count(0),
      Handle(nullptr), Usi(nullptr), Pos_Usi(nullptr), Pos_Path(nullptr), GlobCurRef(nullptr),
      Split_Tolerance(0.0), Bloc_Cache(nullptr)
{
    std::memset(Bloc, 0, sizeof Bloc);
    for (VARPP*& v : Var_Table)
        v = nullptr;
}

CPp::~CPp()
{
    Init();
    delete Bloc_Cache;
}

void CPp::Set_Handle(void* doc) { Handle = doc; }
void CPp::Set_Usi(void* usi) { Usi = usi; }
void CPp::Set_Pos_Usi(POSITION pos) { Pos_Usi = pos; }
void CPp::Set_Pos_Path(POSITION pos) { Pos_Path = pos; }
void CPp::Set_GlobMat(CMatrix44 mat) { GlobMat = mat; }

void CPp::Get_GlobMat(CMatrix44* mat)
{
    if (mat)
        *mat = GlobMat;
}

void CPp::Set_GlobCurRef(void* ref) { GlobCurRef = ref; }
void CPp::Set_Split_Tolerance(double tol) { Split_Tolerance = tol; }
double CPp::Get_Split_Tolerance() { return Split_Tolerance; }

void CPp::Init()
{
    for (int i = 0; i < Var_Count && i < PP_VAR_TABLE_SIZE; ++i) {
        delete Var_Table[i];
        Var_Table[i] = nullptr;
    }
    Var_Count = 0;
    if (Bloc_Cache)
        Bloc_Cache->Drop();
    Bloc_Failure_Shown = false;
}

void CPp::Set_Config_Name(CString name)
{
    Config_Name = name;
    const CPpDocument* doc = static_cast<const CPpDocument*>(Handle);
    const CString options = doc ? doc->GetPpOptions() : CString();
    if (options.IsEmpty()) {
        Options = "";
        return;
    }
    // As a file path: a drive ("C:") or any folder separator keeps the text as it is;
    // a bare configuration file name goes to the pp_config folder of the data folder.
    const bool hasDrive = options.GetLength() >= 2 && options[1] == ':';
    const bool hasFolder = options.FindOneOf("\\/") >= 0;
    if (!hasDrive && !hasFolder)
        Options.Format("%s/pp_config/%s", doc->GetDataFolder().GetString(), options.GetString());
    else
        Options = options;
    // The machine flag: a whole "-m" word (one inside a file name such as "my-mill.dpp"
    // is part of the name).
    CString machineToken;
    machineToken.Format("-m:%d ", doc->GetMachineNumber());
    CString out;
    const int n = Options.GetLength();
    for (int i = 0; i < n;) {
        const bool starts = (i == 0 || Options[i - 1] == ' ') && Options.Mid(i, 2) == "-m" &&
                            (i + 2 == n || Options[i + 2] == ' ');
        if (starts) {
            out += machineToken;
            i += 2;
        } else {
            out += Options[i];
            ++i;
        }
    }
    Options = out;
}
