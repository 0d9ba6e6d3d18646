// The conversational post-processor plug-in: the engine driven through the host's 35 entry
// points. The library's constructor and destructor stand for the process attach and detach.
#include "TaumbrelRun.h"

namespace {

// Runs while the library is being loaded, before the loader hands it to the host, so the run state
// is there when the first entry point is called. The unnamed namespace keeps this function and its
// counterpart out of the exported names.
__attribute__((constructor)) void TaumbrelLoaded()
{
    Taumbrel_Load();
}

// Runs when the library is unloaded or the process ends normally. No entry point may be called
// after it.
__attribute__((destructor)) void TaumbrelUnloaded()
{
    Taumbrel_Unload();
}

} // namespace

// Names bound to one routine are several exports of one function.
#define TAUMBREL_ENTRY(name, routine) \
    extern "C" BYTE name() __attribute__((alias(#routine)));

// The routines are extern "C" and defined in this file for a reason: an alias names its target by
// the plain symbol text made from the macro argument, and the target must be defined in the same
// translation unit. A C++ name would be mangled and not match. This one answers 1 and does
// nothing, for host events that need no output.
extern "C" BYTE Taumbrel_Entry_Nothing() { return 1; }
// The forwarders down to Taumbrel_Entry_Tool_Change add nothing of their own: the BYTE of the
// engine goes back to the host unchanged. Work belongs in the Taumbrel_Pp_ functions, which also
// call one another directly, as the tool change does with the feed.
extern "C" BYTE Taumbrel_Entry_Arc() { return Taumbrel_Pp_Arc(); }
extern "C" BYTE Taumbrel_Entry_Ask() { return Taumbrel_Pp_Ask(); }
extern "C" BYTE Taumbrel_Entry_Begin_Prog() { return Taumbrel_Pp_Begin_Prog(); }
extern "C" BYTE Taumbrel_Entry_Begin_Shape() { return Taumbrel_Pp_Begin_Shape(); }
extern "C" BYTE Taumbrel_Entry_Begin_Sub() { return Taumbrel_Pp_Begin_Sub(); }
extern "C" BYTE Taumbrel_Entry_Begin_Tool() { return Taumbrel_Pp_Begin_Tool(); }
extern "C" BYTE Taumbrel_Entry_Call_Sub() { return Taumbrel_Pp_Call_Sub(); }
extern "C" BYTE Taumbrel_Entry_Comment() { return Taumbrel_Pp_Comment(); }
extern "C" BYTE Taumbrel_Entry_End() { return Taumbrel_Pp_End(); }
extern "C" BYTE Taumbrel_Entry_End_Prog() { return Taumbrel_Pp_End_Prog(); }
extern "C" BYTE Taumbrel_Entry_End_Sub() { return Taumbrel_Pp_End_Sub(); }
extern "C" BYTE Taumbrel_Entry_Func() { return Taumbrel_Pp_Func(); }
extern "C" BYTE Taumbrel_Entry_Goto() { return Taumbrel_Pp_Goto(); }
extern "C" BYTE Taumbrel_Entry_Init() { return Taumbrel_Pp_Init(); }
extern "C" BYTE Taumbrel_Entry_Pause() { return Taumbrel_Pp_Pause(); }
extern "C" BYTE Taumbrel_Entry_Polyline() { return Taumbrel_Pp_Polyline(); }
extern "C" BYTE Taumbrel_Entry_Rot_Tables() { return Taumbrel_Pp_Rot_Tables(); }
extern "C" BYTE Taumbrel_Entry_Segment() { return Taumbrel_Pp_Segment(); }
extern "C" BYTE Taumbrel_Entry_Set_Coolant() { return Taumbrel_Pp_Set_Coolant(); }
extern "C" BYTE Taumbrel_Entry_Set_Cutcom() { return Taumbrel_Pp_Set_Cutcom(); }
extern "C" BYTE Taumbrel_Entry_Set_Feed() { return Taumbrel_Pp_Set_Feed(); }
extern "C" BYTE Taumbrel_Entry_Set_Spindle() { return Taumbrel_Pp_Set_Spindle(); }
extern "C" BYTE Taumbrel_Entry_Spline() { return Taumbrel_Pp_Spline(); }
extern "C" BYTE Taumbrel_Entry_Stop() { return Taumbrel_Pp_Stop(); }
extern "C" BYTE Taumbrel_Entry_Tech_Infos() { return Taumbrel_Pp_Tech_Infos(); }
extern "C" BYTE Taumbrel_Entry_Tool_Change() { return Taumbrel_Pp_Tool_Change(); }
// A constant of its own, apart from Taumbrel_Entry_Nothing, though both return 1: the version can
// then change without altering the answer of the empty events.
extern "C" BYTE Taumbrel_Entry_Version() { return 1; }
// The one routine here with a fixed answer of 0; Pp_Change_Origin is bound to it.
extern "C" BYTE Taumbrel_Entry_Zero() { return 0; }
// The program says "MM" (BEGIN PGM ... MM): the host hands an inch document's lengths over in
// millimetres (they were written as they are, 25.4 times too small).
extern "C" BYTE Taumbrel_Entry_Millimetres() { return 1; }

// The exported names, bound to their routines. Pp_Polyline and Pp_PolylineIJK are one function, so
// both kinds of polyline get the same treatment. The ends of shape and tool, the turret brake and
// the two cycle events share the empty routine. A new entry needs its routine above and a line
// here.
TAUMBREL_ENTRY(Pp_Init, Taumbrel_Entry_Init)
TAUMBREL_ENTRY(Pp_Ask, Taumbrel_Entry_Ask)
TAUMBREL_ENTRY(Pp_Begin_Prog, Taumbrel_Entry_Begin_Prog)
TAUMBREL_ENTRY(Pp_End_Prog, Taumbrel_Entry_End_Prog)
TAUMBREL_ENTRY(Pp_End, Taumbrel_Entry_End)
TAUMBREL_ENTRY(Pp_Goto, Taumbrel_Entry_Goto)
TAUMBREL_ENTRY(Pp_Segment, Taumbrel_Entry_Segment)
TAUMBREL_ENTRY(Pp_Arc, Taumbrel_Entry_Arc)
TAUMBREL_ENTRY(Pp_Spline, Taumbrel_Entry_Spline)
TAUMBREL_ENTRY(Pp_Polyline, Taumbrel_Entry_Polyline)
TAUMBREL_ENTRY(Pp_PolylineIJK, Taumbrel_Entry_Polyline)
TAUMBREL_ENTRY(Pp_Tool_Change, Taumbrel_Entry_Tool_Change)
TAUMBREL_ENTRY(Pp_Begin_Tool, Taumbrel_Entry_Begin_Tool)
TAUMBREL_ENTRY(Pp_Set_Feed, Taumbrel_Entry_Set_Feed)
TAUMBREL_ENTRY(Pp_Set_Spindle, Taumbrel_Entry_Set_Spindle)
TAUMBREL_ENTRY(Pp_Set_Coolant, Taumbrel_Entry_Set_Coolant)
TAUMBREL_ENTRY(Pp_Set_Cutcom, Taumbrel_Entry_Set_Cutcom)
TAUMBREL_ENTRY(Pp_Stop, Taumbrel_Entry_Stop)
TAUMBREL_ENTRY(Pp_Pause, Taumbrel_Entry_Pause)
TAUMBREL_ENTRY(Pp_Comment, Taumbrel_Entry_Comment)
TAUMBREL_ENTRY(Pp_Func, Taumbrel_Entry_Func)
TAUMBREL_ENTRY(Pp_Rot_Tables, Taumbrel_Entry_Rot_Tables)
TAUMBREL_ENTRY(Pp_Tech_Infos, Taumbrel_Entry_Tech_Infos)
TAUMBREL_ENTRY(Pp_Begin_Shape, Taumbrel_Entry_Begin_Shape)
TAUMBREL_ENTRY(Pp_Begin_Sub, Taumbrel_Entry_Begin_Sub)
TAUMBREL_ENTRY(Pp_End_Sub, Taumbrel_Entry_End_Sub)
TAUMBREL_ENTRY(Pp_Call_Sub, Taumbrel_Entry_Call_Sub)
TAUMBREL_ENTRY(Pp_End_Shape, Taumbrel_Entry_Nothing)
TAUMBREL_ENTRY(Pp_End_Tool, Taumbrel_Entry_Nothing)
TAUMBREL_ENTRY(Pp_SetTurretBrake, Taumbrel_Entry_Nothing)
TAUMBREL_ENTRY(Pp_Begin_Cycle, Taumbrel_Entry_Nothing)
TAUMBREL_ENTRY(Pp_End_Cycle, Taumbrel_Entry_Nothing)
TAUMBREL_ENTRY(Pp_Version, Taumbrel_Entry_Version)
TAUMBREL_ENTRY(Pp_Get_Output_Units, Taumbrel_Entry_Millimetres)
TAUMBREL_ENTRY(Pp_Change_Origin, Taumbrel_Entry_Zero)
