// The Ostravel post-processor plug-in: the engine driven through the host's 35 entry points,
// with the built-in path dialect imposed at every run start. The run's Lua state is made when
// the library is loaded and closed when it is unloaded.
#include "Dialect.h"
#include "Engine.h"

namespace {

__attribute__((constructor)) void OstravelLoaded()
{
    Ostravel_Load();
}

__attribute__((destructor)) void OstravelUnloaded()
{
    Ostravel_Unload();
}

} // namespace

#define OSTRAVEL_ENTRY(name) \
    extern "C" BYTE name() { return Ostravel_##name(); }

extern "C" BYTE Pp_Version()
{
    return 1;
}

extern "C" BYTE Pp_Init()
{
    return Ostravel_Pp_Init(Ostravel_ApplyDialect);
}

OSTRAVEL_ENTRY(Pp_Ask)
OSTRAVEL_ENTRY(Pp_Begin_Prog)
OSTRAVEL_ENTRY(Pp_End_Prog)
OSTRAVEL_ENTRY(Pp_Begin_Tool)
OSTRAVEL_ENTRY(Pp_End_Tool)
OSTRAVEL_ENTRY(Pp_Begin_Shape)
OSTRAVEL_ENTRY(Pp_End_Shape)
OSTRAVEL_ENTRY(Pp_End)
OSTRAVEL_ENTRY(Pp_Goto)
OSTRAVEL_ENTRY(Pp_Segment)
OSTRAVEL_ENTRY(Pp_Arc)
OSTRAVEL_ENTRY(Pp_Spline)
OSTRAVEL_ENTRY(Pp_Set_Feed)
OSTRAVEL_ENTRY(Pp_Set_Spindle)
OSTRAVEL_ENTRY(Pp_Begin_Sub)
OSTRAVEL_ENTRY(Pp_End_Sub)
OSTRAVEL_ENTRY(Pp_Call_Sub)
OSTRAVEL_ENTRY(Pp_Set_Cutcom)
OSTRAVEL_ENTRY(Pp_Tool_Change)
OSTRAVEL_ENTRY(Pp_Func)
OSTRAVEL_ENTRY(Pp_Change_Origin)
OSTRAVEL_ENTRY(Pp_Tech_Infos)
OSTRAVEL_ENTRY(Pp_Pause)
OSTRAVEL_ENTRY(Pp_Comment)
OSTRAVEL_ENTRY(Pp_Rot_Tables)
OSTRAVEL_ENTRY(Pp_Stop)
OSTRAVEL_ENTRY(Pp_Get_Output_Units)
OSTRAVEL_ENTRY(Pp_Begin_Cycle)
OSTRAVEL_ENTRY(Pp_End_Cycle)
OSTRAVEL_ENTRY(Pp_Polyline)
OSTRAVEL_ENTRY(Pp_PolylineIJK)
OSTRAVEL_ENTRY(Pp_Set_Coolant)
OSTRAVEL_ENTRY(Pp_SetTurretBrake)
