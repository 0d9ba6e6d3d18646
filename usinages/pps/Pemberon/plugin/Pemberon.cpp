// The Pemberon post-processor plug-in: the IMF dialect on the configurable engine, driven
// through the host's 35 entry points. The engine's Lua state is made when the library is loaded
// and closed when it is unloaded.
#include "Engine.h"
#include "PemberonEngine.h"

namespace {

__attribute__((constructor)) void PemberonLoaded()
{
    Ostravel_Load();
}

__attribute__((destructor)) void PemberonUnloaded()
{
    Ostravel_Unload();
}

} // namespace

#define PEMBERON_ENTRY(name) \
    extern "C" BYTE name() { return Pemberon_##name(); }
#define ENGINE_ENTRY(name) \
    extern "C" BYTE name() { return Ostravel_##name(); }

extern "C" BYTE Pp_Version()
{
    return 1;
}

PEMBERON_ENTRY(Pp_Init)
ENGINE_ENTRY(Pp_Ask)
PEMBERON_ENTRY(Pp_Begin_Prog)
PEMBERON_ENTRY(Pp_End_Prog)
ENGINE_ENTRY(Pp_Begin_Tool)
// One routine for both.
extern "C" BYTE Pp_End_Tool() __attribute__((alias("Pp_Version")));
PEMBERON_ENTRY(Pp_Begin_Shape)
PEMBERON_ENTRY(Pp_End_Shape)
ENGINE_ENTRY(Pp_End)
PEMBERON_ENTRY(Pp_Goto)
PEMBERON_ENTRY(Pp_Segment)
PEMBERON_ENTRY(Pp_Arc)
PEMBERON_ENTRY(Pp_Spline)
PEMBERON_ENTRY(Pp_Set_Feed)
PEMBERON_ENTRY(Pp_Set_Spindle)
PEMBERON_ENTRY(Pp_Begin_Sub)
PEMBERON_ENTRY(Pp_End_Sub)
PEMBERON_ENTRY(Pp_Call_Sub)
ENGINE_ENTRY(Pp_Set_Cutcom)
ENGINE_ENTRY(Pp_Tool_Change)
ENGINE_ENTRY(Pp_Func)
PEMBERON_ENTRY(Pp_Change_Origin)
ENGINE_ENTRY(Pp_Tech_Infos)
ENGINE_ENTRY(Pp_Pause)
ENGINE_ENTRY(Pp_Comment)
PEMBERON_ENTRY(Pp_Rot_Tables)
ENGINE_ENTRY(Pp_Stop)
ENGINE_ENTRY(Pp_Get_Output_Units)
ENGINE_ENTRY(Pp_Begin_Cycle)
ENGINE_ENTRY(Pp_End_Cycle)
PEMBERON_ENTRY(Pp_Polyline)
ENGINE_ENTRY(Pp_PolylineIJK)
PEMBERON_ENTRY(Pp_Set_Coolant)
ENGINE_ENTRY(Pp_SetTurretBrake)
