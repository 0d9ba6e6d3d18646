// The recording post-processor (see RecPp.h). Built twice: whole, and without two entry
// points (RECPP_MISSING_TWO).
#include "RecPp.h"

#include "pp_host/PpInterface.h"

namespace {

// Calls made in this load; static data of the library, fresh at every load.
int g_seq = 0;

// Copies the element at Pp.Elem_Num into the call record. Fields that do not belong to the
// element's type keep their zeros, so a test has to look at kind before it reads them.
void ReadElement(RecPpCall& c)
{
    PP_Mivo_ELEMENT_INFOS e{};
    c.result = Pp.Get_Elem(static_cast<unsigned int>(Pp.Elem_Num), &e);
    c.kind = e.Type;
    c.values[0] = e.End_X;
    c.values[1] = e.End_Y;
    c.values[2] = e.End_Z;
    c.start[0] = e.Start_X;
    c.start[1] = e.Start_Y;
    c.start[2] = e.Start_Z;
    if (e.Type == PP_ELEM_TECH) {
        c.values[3] = e.Tech.Kind;
        c.techValue = e.Tech.Value;
    }
    if (e.Type == PP_ELEM_ARC) {
        c.centre[0] = e.Arc.Center_X;
        c.centre[1] = e.Arc.Center_Y;
        c.centre[2] = e.Arc.Center_Z;
        c.radius = e.Arc.Radius;
        c.sweep = e.Arc.Sweep;
        // The points are computed into a copy, so they are released through p with
        // Free_Elem_Points, while e itself goes to Free_Elem at the end of the function.
        PP_Mivo_ELEMENT_INFOS p = e;
        Pp.Elem_Compute_Points(static_cast<unsigned int>(Pp.Elem_Num), &p, 3);
        // Three points are the start, the middle and the end, so index 1 is the halfway one. With
        // any other count mid stays at zero.
        if (p.Point_Count == 3) {
            c.mid[0] = p.X[1];
            c.mid[1] = p.Y[1];
            c.mid[2] = p.Z[1];
        }
        Pp.Free_Elem_Points(&p);
    }
    if (e.Type == PP_ELEM_MOVE) {
        c.moveKind = static_cast<unsigned char>(e.Move.Move_Kind);
        c.moveFeed = e.Move.Feed;
    }
    if (e.Type == PP_ELEM_SPLINE) {
        c.splineKind = e.Spline.Spline_Kind;
        c.splineFlag = e.Spline.Flag;
        c.turnCode = e.Spline.Turn_Code;
        c.centre[0] = e.Spline.Ref_X;
        c.centre[1] = e.Spline.Ref_Y;
    }
    // Splines of kind 1 are left out, so points stays empty for them.
    if (e.Type == PP_ELEM_POLYLINE || e.Type == PP_ELEM_POLYLINE_IJK ||
        (e.Type == PP_ELEM_SPLINE && e.Spline.Spline_Kind != 1)) {
        PP_Mivo_ELEMENT_INFOS p = e;
        Pp.Elem_Compute_Points(static_cast<unsigned int>(Pp.Elem_Num), &p, 0);
        for (unsigned int i = 0; i < p.Point_Count; ++i)
            c.points.insert(c.points.end(), {p.X[i], p.Y[i], p.Z[i]});
        Pp.Free_Elem_Points(&p);
    }
    Pp.Free_Elem(&e);
}

BYTE Record(const char* name)
{
    RecPpLog* log = RecPp_Log();
    // Only the first call of a load finds 0 here, so each load is counted once and the address of
    // Pp is noted again.
    if (g_seq == 0) {
        ++log->loads;
        log->pluginPp = &Pp;
    }
    RecPpCall c;
    c.name = name;
    // The first call of a load gets 0 and the second 1; the increment also ends the first-call
    // state tested above.
    c.loadSeq = g_seq++;
    c.shapeNum = Pp.Shape_Num;
    c.toolNum = Pp.Tool_Num;
    c.elemNum = Pp.Elem_Num;
    c.elemCount = Pp.Elem_Count;
    c.subNum = Pp.Sub_Num;
    c.spindleSpeed = Pp.Spindle_Speed;
    c.spindleDir = Pp.Spindle_Dir;
    c.cutcomSide = Pp.Cutcom_Side;
    c.cutcomValue = Pp.Cutcom_Value;
    c.feed = Pp.Feed;
    c.curX = Pp.Cur_X;
    c.curY = Pp.Cur_Y;
    c.curZ = Pp.Cur_Z;
    const std::string n = name;
    if (n == "Pp_Begin_Prog") {
        PP_Mivo_MACH_INFOS m{};
        PP_Mivo_ENV_INFOS env;
        c.result = Pp.Get_Machine(&m);
        log->texts["machine.description"] = m.Description.GetString();
        log->texts["machine.postprocessor"] = m.Postprocessor.GetString();
        log->texts["machine.tool_file"] = m.Tool_File.GetString();
        log->texts["machine.folder"] = m.Default_Folder.GetString();
        log->texts["machine.extension"] = m.Extension.GetString();
        log->texts["machine.axis0"] = m.Axis_Name[0].GetString();
        log->texts["machine.max_feed"] = std::to_string(m.Max_Feed);
        log->texts["machine.type"] = std::to_string(m.Machine_Type);
        log->texts["machine.upper1"] = std::to_string(m.Axis_Upper_Limit[1]);
        log->texts["machine.lower1"] = std::to_string(m.Axis_Lower_Limit[1]);
        Pp.Get_Environment(&env);
        log->texts["env.path"] = env.Document_Path.GetString();
        log->texts["env.data"] = env.Data_Folder.GetString();
        log->texts["config"] = Pp.Config_Name.GetString();
        log->texts["options"] = Pp.Options.GetString();
    } else if (n == "Pp_Begin_Shape") {
        PP_Mivo_SHAPE_INFOS s{};
        c.result = Pp.Get_Shape(Pp.Shape_Num, &s);
        c.kind = s.Kind;
        c.values[0] = s.Ref_X;
        c.values[1] = s.Ref_Y;
        c.values[2] = s.Ref_Z;
        c.values[3] = s.State;
        c.texts[0] = s.Text;
        c.texts[1] = s.Origin_Name.GetString();
        c.texts[2] = s.Cycle_Name.GetString();
        c.turnCorrector = s.Turn.Corrector;
    } else if (n == "Pp_Begin_Tool") {
        PP_Mivo_TOOL_INFOS t{};
        // The tool is looked up by the shape number, not by Pp.Tool_Num.
        c.result = Pp.Get_Tool(Pp.Shape_Num, &t);
        c.kind = t.family;
        c.values[0] = t.diameter;
        c.values[1] = t.number;
        c.values[2] = t.pocket_number;
        c.orientation = t.orientation_type;
        c.texts[0] = t.description.GetString();
        c.texts[1] = t.string_type.GetString();
    } else if (n == "Pp_Change_Origin") {
        PP_Mivo_REFERENTIEL_INFOS r{};
        // No result is taken from this query, so c.result stays at -1.
        Pp.GetCurrentRef(&r);
        c.kind = r.Workplane_Type;
        c.values[0] = r.Origin_Number;
        c.texts[0] = r.Name.GetString();
        c.texts[1] = r.Comment.GetString();
    } else if (n == "Pp_Segment" || n == "Pp_Arc" || n == "Pp_Goto" || n == "Pp_Polyline" || n == "Pp_Spline" ||
               n == "Pp_PolylineIJK" || n == "Pp_Set_Feed" || n == "Pp_Tech_Infos" || n == "Pp_Rot_Tables" ||
               n == "Pp_Pause" || n == "Pp_Set_Coolant" || n == "Pp_Stop") {
        // These entry points read the current element. A name that is nowhere in this chain, such
        // as Pp_Comment, is logged with the members of Pp alone and result -1.
        ReadElement(c);
    }
    // Logged before the hook runs, so the hook finds this call at the end of log->calls.
    log->calls.push_back(c);
    if (log->hook)
        log->hook(name);
    // Looked up after the hook, which can therefore still set the answer to the call in progress.
    // The cast below keeps the low eight bits, so an answer of 256 would come back as 0.
    auto it = log->results.find(n);
    if (it != log->results.end())
        return static_cast<BYTE>(it->second);
    return n == "Pp_Get_Output_Units" ? 0 : 1;
}

} // namespace

// The name is both the exported symbol and, through #name, the text in the log, so the two cannot
// differ. extern "C" keeps the symbol unmangled, so it can be found by its plain name.
#define RECPP_ENTRY(name) \
    extern "C" BYTE name() { return Record(#name); }

// Each line expands to a whole function definition and takes no semicolon. A new entry point that
// should read records also needs its name in the chain in Record.
RECPP_ENTRY(Pp_Init)
RECPP_ENTRY(Pp_Ask)
RECPP_ENTRY(Pp_Begin_Prog)
RECPP_ENTRY(Pp_End_Prog)
RECPP_ENTRY(Pp_Begin_Tool)
RECPP_ENTRY(Pp_End_Tool)
RECPP_ENTRY(Pp_Begin_Shape)
RECPP_ENTRY(Pp_End_Shape)
RECPP_ENTRY(Pp_End)
RECPP_ENTRY(Pp_Goto)
RECPP_ENTRY(Pp_Segment)
RECPP_ENTRY(Pp_Arc)
RECPP_ENTRY(Pp_Spline)
RECPP_ENTRY(Pp_Set_Feed)
RECPP_ENTRY(Pp_Set_Spindle)
RECPP_ENTRY(Pp_Begin_Sub)
RECPP_ENTRY(Pp_End_Sub)
RECPP_ENTRY(Pp_Call_Sub)
RECPP_ENTRY(Pp_Set_Cutcom)
RECPP_ENTRY(Pp_Tool_Change)
RECPP_ENTRY(Pp_Func)
RECPP_ENTRY(Pp_Change_Origin)
RECPP_ENTRY(Pp_Tech_Infos)
RECPP_ENTRY(Pp_Pause)
RECPP_ENTRY(Pp_Comment)
RECPP_ENTRY(Pp_Rot_Tables)
RECPP_ENTRY(Pp_Version)
RECPP_ENTRY(Pp_Stop)
RECPP_ENTRY(Pp_Get_Output_Units)
RECPP_ENTRY(Pp_Begin_Cycle)
RECPP_ENTRY(Pp_End_Cycle)
RECPP_ENTRY(Pp_Polyline)
#ifndef RECPP_MISSING_TWO
RECPP_ENTRY(Pp_PolylineIJK)
RECPP_ENTRY(Pp_Set_Coolant)
#endif
RECPP_ENTRY(Pp_SetTurretBrake)
