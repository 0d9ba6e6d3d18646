// The Nexolin post-processor plug-in: the ISO engine driven through the host's 35 entry points.
// The library's constructor and destructor stand for the process attach and detach.
#include "NexolinRun.h"

namespace {

// The dynamic loader runs this while it brings the library in, before dlopen returns, so the
// string table and the run state exist before the host can call an entry point. No code calls it
// by name: the attribute registers it with the loader, which is why it can stay in the unnamed
// namespace.
__attribute__((constructor)) void NexolinLoaded()
{
    Nexolin_Load();
}

// Runs when the library is unloaded or the process exits normally, and so cleans up the temporary
// files even when the host has dropped a run halfway. A process that is killed outright does not
// get here.
__attribute__((destructor)) void NexolinUnloaded()
{
    Nexolin_Unload();
}

} // namespace

// Names bound to one routine are several exports of one function.
#define NEXOLIN_ENTRY(name, routine) \
    extern "C" BYTE name() __attribute__((alias(#routine)));

// These wrappers exist to be alias targets. The alias attribute wants a function defined in this
// same translation unit and named by its linker symbol; extern "C" keeps that symbol equal to the
// written name, so the macro can make it with #routine. Without extern "C" the mangled name would
// not match and the build would fail. The routine's byte goes back to the host unchanged.
extern "C" BYTE Nexolin_Entry_Init() { return Nexolin_Pp_Init(); }
extern "C" BYTE Nexolin_Entry_Ask() { return Nexolin_Pp_Ask(); }
extern "C" BYTE Nexolin_Entry_Begin_Prog() { return Nexolin_Pp_Begin_Prog(); }
extern "C" BYTE Nexolin_Entry_End_Prog() { return Nexolin_Pp_End_Prog(); }
extern "C" BYTE Nexolin_Entry_End() { return Nexolin_Pp_End(); }
extern "C" BYTE Nexolin_Entry_Change_Origin() { return Nexolin_Pp_Change_Origin(); }
extern "C" BYTE Nexolin_Entry_Get_Output_Units() { return Nexolin_Pp_Get_Output_Units(); }
// Target of three exports: Pp_Begin_Cycle, Pp_End_Cycle and Pp_SetTurretBrake. Work added here
// would run for the three of them.
extern "C" BYTE Nexolin_Entry_Nothing() { return Nexolin_Pp_Nothing(); }
extern "C" BYTE Nexolin_Entry_Goto() { return Nexolin_Pp_Goto(); }
extern "C" BYTE Nexolin_Entry_Segment() { return Nexolin_Pp_Segment(); }
extern "C" BYTE Nexolin_Entry_Arc() { return Nexolin_Pp_Arc(); }
extern "C" BYTE Nexolin_Entry_Spline() { return Nexolin_Pp_Spline(); }
// Serves both Pp_PolylineIJK and Pp_Polyline, so the routine behind it cannot tell which of the
// two names the host called.
extern "C" BYTE Nexolin_Entry_PolylineIJK() { return Nexolin_Pp_PolylineIJK(); }
extern "C" BYTE Nexolin_Entry_Set_Feed() { return Nexolin_Pp_Set_Feed(); }
extern "C" BYTE Nexolin_Entry_Set_Spindle() { return Nexolin_Pp_Set_Spindle(); }
extern "C" BYTE Nexolin_Entry_Set_Cutcom() { return Nexolin_Pp_Set_Cutcom(); }
extern "C" BYTE Nexolin_Entry_Begin_Shape() { return Nexolin_Pp_Begin_Shape(); }
extern "C" BYTE Nexolin_Entry_End_Shape() { return Nexolin_Pp_End_Shape(); }
extern "C" BYTE Nexolin_Entry_Begin_Sub() { return Nexolin_Pp_Begin_Sub(); }
extern "C" BYTE Nexolin_Entry_End_Sub() { return Nexolin_Pp_End_Sub(); }
extern "C" BYTE Nexolin_Entry_Call_Sub() { return Nexolin_Pp_Call_Sub(); }
extern "C" BYTE Nexolin_Entry_Begin_Tool() { return Nexolin_Pp_Begin_Tool(); }
extern "C" BYTE Nexolin_Entry_Tool_Change() { return Nexolin_Pp_Tool_Change(); }
extern "C" BYTE Nexolin_Entry_End_Tool() { return Nexolin_Pp_End_Tool(); }
extern "C" BYTE Nexolin_Entry_Set_Coolant() { return Nexolin_Pp_Set_Coolant(); }
extern "C" BYTE Nexolin_Entry_Stop() { return Nexolin_Pp_Stop(); }
extern "C" BYTE Nexolin_Entry_Pause() { return Nexolin_Pp_Pause(); }
extern "C" BYTE Nexolin_Entry_Comment() { return Nexolin_Pp_Comment(); }
extern "C" BYTE Nexolin_Entry_Func() { return Nexolin_Pp_Func(); }
extern "C" BYTE Nexolin_Entry_Tech_Infos() { return Nexolin_Pp_Tech_Infos(); }
extern "C" BYTE Nexolin_Entry_Rot_Tables() { return Nexolin_Pp_Rot_Tables(); }
// Answers with a constant and touches no run state, so its result does not depend on a run having
// started or failed.
extern "C" BYTE Nexolin_Entry_Version() { return 1; }

// Expands to a declaration of Pp_Init with alias("Nexolin_Entry_Init"): a second symbol at the
// same address, with no call in between. An entry point needs its line here to be exported under
// the host's name.
NEXOLIN_ENTRY(Pp_Init, Nexolin_Entry_Init)
NEXOLIN_ENTRY(Pp_Ask, Nexolin_Entry_Ask)
NEXOLIN_ENTRY(Pp_Begin_Prog, Nexolin_Entry_Begin_Prog)
NEXOLIN_ENTRY(Pp_End_Prog, Nexolin_Entry_End_Prog)
NEXOLIN_ENTRY(Pp_End, Nexolin_Entry_End)
NEXOLIN_ENTRY(Pp_Change_Origin, Nexolin_Entry_Change_Origin)
NEXOLIN_ENTRY(Pp_Get_Output_Units, Nexolin_Entry_Get_Output_Units)
NEXOLIN_ENTRY(Pp_Version, Nexolin_Entry_Version)
// The routine that writes nothing.
NEXOLIN_ENTRY(Pp_Pause, Nexolin_Entry_Pause)
NEXOLIN_ENTRY(Pp_Rot_Tables, Nexolin_Entry_Rot_Tables)
NEXOLIN_ENTRY(Pp_Begin_Cycle, Nexolin_Entry_Nothing)
NEXOLIN_ENTRY(Pp_End_Cycle, Nexolin_Entry_Nothing)
NEXOLIN_ENTRY(Pp_SetTurretBrake, Nexolin_Entry_Nothing)
NEXOLIN_ENTRY(Pp_Goto, Nexolin_Entry_Goto)
NEXOLIN_ENTRY(Pp_Segment, Nexolin_Entry_Segment)
NEXOLIN_ENTRY(Pp_Arc, Nexolin_Entry_Arc)
NEXOLIN_ENTRY(Pp_Spline, Nexolin_Entry_Spline)
NEXOLIN_ENTRY(Pp_PolylineIJK, Nexolin_Entry_PolylineIJK)
NEXOLIN_ENTRY(Pp_Polyline, Nexolin_Entry_PolylineIJK)
NEXOLIN_ENTRY(Pp_Set_Feed, Nexolin_Entry_Set_Feed)
NEXOLIN_ENTRY(Pp_Set_Spindle, Nexolin_Entry_Set_Spindle)
NEXOLIN_ENTRY(Pp_Set_Cutcom, Nexolin_Entry_Set_Cutcom)
NEXOLIN_ENTRY(Pp_Begin_Shape, Nexolin_Entry_Begin_Shape)
NEXOLIN_ENTRY(Pp_End_Shape, Nexolin_Entry_End_Shape)
NEXOLIN_ENTRY(Pp_Begin_Sub, Nexolin_Entry_Begin_Sub)
NEXOLIN_ENTRY(Pp_End_Sub, Nexolin_Entry_End_Sub)
NEXOLIN_ENTRY(Pp_Call_Sub, Nexolin_Entry_Call_Sub)
NEXOLIN_ENTRY(Pp_Begin_Tool, Nexolin_Entry_Begin_Tool)
NEXOLIN_ENTRY(Pp_Tool_Change, Nexolin_Entry_Tool_Change)
NEXOLIN_ENTRY(Pp_End_Tool, Nexolin_Entry_End_Tool)
NEXOLIN_ENTRY(Pp_Set_Coolant, Nexolin_Entry_Set_Coolant)
NEXOLIN_ENTRY(Pp_Stop, Nexolin_Entry_Stop)
NEXOLIN_ENTRY(Pp_Comment, Nexolin_Entry_Comment)
NEXOLIN_ENTRY(Pp_Func, Nexolin_Entry_Func)
NEXOLIN_ENTRY(Pp_Tech_Infos, Nexolin_Entry_Tech_Infos)
