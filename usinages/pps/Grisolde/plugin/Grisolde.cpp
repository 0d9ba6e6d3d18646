// The Grisolde post-processor plug-in: the panel-program engine driven through the host's 35
// entry points. The run's state is made when the library is loaded and dropped when it is
// unloaded.
#include "GrisoldeEngine.h"

namespace {

__attribute__((constructor)) void GrisoldeLoaded()
{
    Grisolde_Load();
}

__attribute__((destructor)) void GrisoldeUnloaded()
{
    Grisolde_Unload();
}

} // namespace

#define GRISOLDE_ENTRY(name) \
    extern "C" BYTE name() { return Grisolde_##name(); }

extern "C" BYTE Pp_Version()
{
    return 1;
}

GRISOLDE_ENTRY(Pp_Init)
GRISOLDE_ENTRY(Pp_Ask)
GRISOLDE_ENTRY(Pp_Begin_Prog)
GRISOLDE_ENTRY(Pp_End_Prog)
GRISOLDE_ENTRY(Pp_Begin_Tool)
GRISOLDE_ENTRY(Pp_End_Tool)
GRISOLDE_ENTRY(Pp_Begin_Shape)
GRISOLDE_ENTRY(Pp_End_Shape)
GRISOLDE_ENTRY(Pp_End)
GRISOLDE_ENTRY(Pp_Goto)
GRISOLDE_ENTRY(Pp_Segment)
GRISOLDE_ENTRY(Pp_Arc)
GRISOLDE_ENTRY(Pp_Spline)
GRISOLDE_ENTRY(Pp_Set_Feed)
GRISOLDE_ENTRY(Pp_Set_Spindle)
GRISOLDE_ENTRY(Pp_Begin_Sub)
GRISOLDE_ENTRY(Pp_End_Sub)
GRISOLDE_ENTRY(Pp_Call_Sub)
GRISOLDE_ENTRY(Pp_Set_Cutcom)
GRISOLDE_ENTRY(Pp_Tool_Change)
GRISOLDE_ENTRY(Pp_Func)
GRISOLDE_ENTRY(Pp_Change_Origin)
GRISOLDE_ENTRY(Pp_Tech_Infos)
GRISOLDE_ENTRY(Pp_Pause)
GRISOLDE_ENTRY(Pp_Comment)
GRISOLDE_ENTRY(Pp_Rot_Tables)
GRISOLDE_ENTRY(Pp_Stop)
GRISOLDE_ENTRY(Pp_Get_Output_Units)
GRISOLDE_ENTRY(Pp_Begin_Cycle)
GRISOLDE_ENTRY(Pp_End_Cycle)
GRISOLDE_ENTRY(Pp_Polyline)
GRISOLDE_ENTRY(Pp_PolylineIJK)
GRISOLDE_ENTRY(Pp_Set_Coolant)
GRISOLDE_ENTRY(Pp_SetTurretBrake)
