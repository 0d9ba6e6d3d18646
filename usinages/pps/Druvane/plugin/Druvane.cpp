// The Druvane post-processor plug-in: the APT CL-file engine driven through the host's 35 entry
// points. The library's constructor and destructor stand for the extension module's start and
// end.
#include "DruvaneRun.h"

namespace {

// The loader runs this before dlopen returns, so a run state exists before the host can look up
// and call an export. Pp_Init makes the state afresh for each program, because one load may serve
// several runs.
__attribute__((constructor)) void DruvaneLoaded()
{
    Druvane_Load();
}

// Runs when the library is unloaded or the process exits. It releases the run, whose destructor
// closes an output file that a run broken off before Pp_End_Prog left open.
__attribute__((destructor)) void DruvaneUnloaded()
{
    Druvane_Unload();
}

} // namespace

// Names bound to one routine are several exports of one function.
#define DRUVANE_ENTRY(name, routine) \
    extern "C" BYTE name() __attribute__((alias(#routine)));

// The alias attribute needs a target defined in this same translation unit and named by its plain
// symbol. The Druvane_Pp_* routines are defined elsewhere under C++ names, so each gets a
// forwarder with C linkage here, and the exports are bound to the forwarders. Init has to come
// first in a run: it renews the state and declares the output words that the other routines
// format. It returns 0 when the dialog is cancelled.
extern "C" BYTE Druvane_Entry_Init() { return Druvane_Pp_Init(); }
extern "C" BYTE Druvane_Entry_Ask() { return Druvane_Pp_Ask(); }
extern "C" BYTE Druvane_Entry_Begin_Prog() { return Druvane_Pp_Begin_Prog(); }
extern "C" BYTE Druvane_Entry_End_Prog() { return Druvane_Pp_End_Prog(); }
extern "C" BYTE Druvane_Entry_End() { return Druvane_Pp_End(); }
extern "C" BYTE Druvane_Entry_Get_Output_Units() { return Druvane_Pp_Get_Output_Units(); }
extern "C" BYTE Druvane_Entry_Nothing() { return Druvane_Pp_Nothing(); }
// Serves moves and straight segments alike; the engine tells them apart by the type of the current
// element, not by the export that was called.
extern "C" BYTE Druvane_Entry_Goto() { return Druvane_Pp_Goto(); }
extern "C" BYTE Druvane_Entry_Arc() { return Druvane_Pp_Arc(); }
extern "C" BYTE Druvane_Entry_Spline() { return Druvane_Pp_Spline(); }
extern "C" BYTE Druvane_Entry_Set_Feed() { return Druvane_Pp_Set_Feed(); }
extern "C" BYTE Druvane_Entry_Set_Spindle() { return Druvane_Pp_Set_Spindle(); }
extern "C" BYTE Druvane_Entry_Set_Cutcom() { return Druvane_Pp_Set_Cutcom(); }
extern "C" BYTE Druvane_Entry_Begin_Tool() { return Druvane_Pp_Begin_Tool(); }
extern "C" BYTE Druvane_Entry_Tool_Change() { return Druvane_Pp_Tool_Change(); }
extern "C" BYTE Druvane_Entry_Func() { return Druvane_Pp_Func(); }
extern "C" BYTE Druvane_Entry_Stop() { return Druvane_Pp_Stop(); }
extern "C" BYTE Druvane_Entry_Comment() { return Druvane_Pp_Comment(); }
// Writes no record: it answers 0 when the host cannot read the current element or the run has
// already failed, else 1.
extern "C" BYTE Druvane_Entry_Tech_Infos() { return Druvane_Pp_Check_Elem(); }
extern "C" BYTE Druvane_Entry_Check_Elem() { return Druvane_Pp_Check_Elem(); }
extern "C" BYTE Druvane_Entry_Set_Coolant() { return Druvane_Pp_Set_Coolant(); }
extern "C" BYTE Druvane_Entry_Begin_Shape() { return Druvane_Pp_Begin_Shape(); }
extern "C" BYTE Druvane_Entry_End_Shape() { return Druvane_Pp_End_Shape(); }
extern "C" BYTE Druvane_Entry_Begin_Sub() { return Druvane_Pp_Begin_Sub(); }
extern "C" BYTE Druvane_Entry_Call_Sub() { return Druvane_Pp_Call_Sub(); }
extern "C" BYTE Druvane_Entry_End_Sub() { return Druvane_Pp_End_Sub(); }

// Each line adds a second symbol for a forwarder's address and no code of its own. A new export
// needs its forwarder defined above, since an alias to an undefined symbol does not compile.
DRUVANE_ENTRY(Pp_Init, Druvane_Entry_Init)
DRUVANE_ENTRY(Pp_Ask, Druvane_Entry_Ask)
DRUVANE_ENTRY(Pp_Begin_Prog, Druvane_Entry_Begin_Prog)
DRUVANE_ENTRY(Pp_End_Prog, Druvane_Entry_End_Prog)
DRUVANE_ENTRY(Pp_End, Druvane_Entry_End)
DRUVANE_ENTRY(Pp_Get_Output_Units, Druvane_Entry_Get_Output_Units)
// The routine that writes nothing and answers 1.
DRUVANE_ENTRY(Pp_Version, Druvane_Entry_Nothing)
DRUVANE_ENTRY(Pp_Pause, Druvane_Entry_Nothing)
DRUVANE_ENTRY(Pp_Begin_Cycle, Druvane_Entry_Nothing)
DRUVANE_ENTRY(Pp_End_Cycle, Druvane_Entry_Nothing)
DRUVANE_ENTRY(Pp_End_Tool, Druvane_Entry_Nothing)
DRUVANE_ENTRY(Pp_Change_Origin, Druvane_Entry_Nothing)
DRUVANE_ENTRY(Pp_SetTurretBrake, Druvane_Entry_Nothing)
DRUVANE_ENTRY(Pp_Goto, Druvane_Entry_Goto)
DRUVANE_ENTRY(Pp_Segment, Druvane_Entry_Goto)
DRUVANE_ENTRY(Pp_Arc, Druvane_Entry_Arc)
DRUVANE_ENTRY(Pp_Spline, Druvane_Entry_Spline)
DRUVANE_ENTRY(Pp_Polyline, Druvane_Entry_Spline)
DRUVANE_ENTRY(Pp_PolylineIJK, Druvane_Entry_Spline)
DRUVANE_ENTRY(Pp_Set_Feed, Druvane_Entry_Set_Feed)
DRUVANE_ENTRY(Pp_Set_Spindle, Druvane_Entry_Set_Spindle)
DRUVANE_ENTRY(Pp_Set_Cutcom, Druvane_Entry_Set_Cutcom)
DRUVANE_ENTRY(Pp_Begin_Tool, Druvane_Entry_Begin_Tool)
DRUVANE_ENTRY(Pp_Tool_Change, Druvane_Entry_Tool_Change)
DRUVANE_ENTRY(Pp_Func, Druvane_Entry_Func)
DRUVANE_ENTRY(Pp_Stop, Druvane_Entry_Stop)
DRUVANE_ENTRY(Pp_Comment, Druvane_Entry_Comment)
DRUVANE_ENTRY(Pp_Tech_Infos, Druvane_Entry_Tech_Infos)
DRUVANE_ENTRY(Pp_Rot_Tables, Druvane_Entry_Check_Elem)
DRUVANE_ENTRY(Pp_Set_Coolant, Druvane_Entry_Set_Coolant)
DRUVANE_ENTRY(Pp_Begin_Shape, Druvane_Entry_Begin_Shape)
DRUVANE_ENTRY(Pp_End_Shape, Druvane_Entry_End_Shape)
DRUVANE_ENTRY(Pp_Begin_Sub, Druvane_Entry_Begin_Sub)
DRUVANE_ENTRY(Pp_Call_Sub, Druvane_Entry_Call_Sub)
DRUVANE_ENTRY(Pp_End_Sub, Druvane_Entry_End_Sub)
