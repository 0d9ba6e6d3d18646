// The run frame: load and unload, the record output, the run start (part-name dialog, output
// words), the CL file, its head and end, and the hand-off.
#include "DruvaneRun.h"

#include "base/filesys.h"
#include "base/msgbox.h"

#include "DruvaneDialog.h"
#include "PpsOutput.h"
#include "PpsRunState.h"

#include <memory>
#include <string>

namespace {

CPpsRunState<CDruvaneRun> g_run;

// The message once; the run stops at the entry point that met it.
void Fail(const CString& message)
{
    g_run.Fail(message);
}

void DeclareWords(CDruvaneRun& r)
{
    CDruvaneVars& v = r.V;
    const char* const coordinate = " |99999.9999999999|1|N|N|0.|||";
    const double huge = 9999999999.99999;
    Pp.Init_Var("var_goto", &v.var_goto, "GOTO /||1|N|N||||", 0);
    Pp.Init_Var("var_godlta", &v.var_godlta, "GODLTA /||1|N|N||||", 0);
    Pp.Init_Var("var_circle", &v.var_circle, "CIRCLE /||1|No|N||||", 0);
    Pp.Init_Var("var_x", &v.var_x, coordinate, huge);
    Pp.Init_Var("var_y", &v.var_y, coordinate, huge);
    Pp.Init_Var("var_z", &v.var_z, coordinate, huge);
    Pp.Init_Var("depth", &v.depth, coordinate, huge);
    Pp.Init_Var("feedrate", &v.feedrate, " |99999|1|N|N|0|||", 9999999999);
    Pp.Init_Var("rapto", &v.rapto, coordinate, huge);
    Pp.Init_Var("retracto", &v.retracto, coordinate, huge);
    Pp.Init_Var("tempo", &v.tempo, coordinate, huge);
    Pp.Init_Var("pass", &v.pass, coordinate, huge);
    Pp.Init_Var("radius", &v.radius, coordinate, huge);
    Pp.Init_Var("tool_len", &v.tool_len, "LENGTH, |99999.999|1|N|N|0.|||", huge);
    Pp.Init_Var("tool_rad", &v.tool_rad, "$$->CUTTER / |99999.9999999999|1|N|N|0.|||", huge);
    Pp.Init_Var("tool_num", &v.tool_num, " |99999|1|N|N|0|||", 9999999999);
    Pp.Init_Var("tool_cor_len", &v.tool_cor_len, "OSETNO, |99999|1|N|N|0|||", 9999999999);
    Pp.Init_Var("tool_side_retract", &v.tool_side_retract, coordinate, huge);
    Pp.Init_Var("tool_orient_angle", &v.tool_orient_angle, " |99999.99999|1|N|N|0.|||", 99999.99999);
    Pp.Init_Var("var_rapid", &v.var_rapid, "RAPID /||1|N|N||||", 0);
    Pp.Init_Var("var_f", &v.var_f, "FEDRAT /|9999|1|N|N|1|||", 9999);
    Pp.Init_Var("var_s", &v.var_s, coordinate, huge);
    Pp.Init_Var("var_def_sp", &v.var_def_sp, "DEFSUB /|99|1|No|N||||", 0);
    Pp.Init_Var("var_call_sp", &v.var_call_sp, "CALLSUB /|99|1|No|N||||", 0);
    Pp.Init_Var_Str("var_pprint", &v.var_pprint, "PPRINT / ||");
    Pp.Init_Var_Str("var_partno", &v.var_partno, "PARTNO /||");
    // The fixed words: their text alone.
    Pp.Init_Var("var_end", &v.var_end, "FINI ||1|N|N||||", 0);
    Pp.Init_Var("var_end_sp", &v.var_end_sp, "ENDSUB||1|N|N||||", 0);
    Pp.Init_Var("var_cycle", &v.var_cycle, "CYCLE / ||1|N|N||||", 0);
    Pp.Init_Var("var_off", &v.var_off, "OFF ||1|N|N||||", 0);
    Pp.Init_Var("var_ltl", &v.var_ltl, "LOADTL /||1|N|N||||", 0);
    Pp.Init_Var("var_spindle", &v.var_spindle, "SPINDL /||1|N|N||||", 0);
}

} // namespace

CDruvaneRun::~CDruvaneRun()
{
    // A run the host ended before the program end: its file is closed.
    Pps_CloseChecked(Out);
}

CDruvaneRun& Druvane_Run()
{
    return g_run.Get();
}

void Druvane_Load()
{
    g_run.Renew();
}

void Druvane_Unload()
{
    g_run.Release();
}

BYTE Druvane_Result(BYTE result)
{
    return g_run.Result(result);
}

// ---------------------------------------------------------------- the record output

bool Write_Bloc()
{
    CDruvaneRun& r = Druvane_Run();
    const CString& text = Pp.Bloc;
    if (text.IsEmpty())
        return !r.Failed;
    // Text mode as Windows writes it: every line ends with CR LF.
    const std::string bytes = text.str() + "\r\n";
    if (!r.Out || fwrite(bytes.data(), 1, bytes.size(), r.Out) != bytes.size() || ferror(r.Out)) {
        Fail("Impossible d'ecrire le fichier: " + r.OutPath);
        return false;
    }
    return !r.Failed;
}

bool Druvane_Block(const CString& tmpl)
{
    CDruvaneRun& r = Druvane_Run();
    if (r.Failed)
        return false;
    if (Pp.Format_Bloc(tmpl) != 0) {
        // The host said why; the record would be missing from the file.
        Fail(CString());
        return false;
    }
    return Write_Bloc();
}

// ---------------------------------------------------------------- run start

BYTE Druvane_Pp_Init()
{
    // Every run starts from the load-time state, even when the library stayed loaded.
    CDruvaneRun& r = g_run.Renew();
    CInfosPP_dialog dlg;
    if (dlg.DoModal() != IDOK)
        return 0;
    r.PartName = dlg.m_partno;
    r.CommentFlag = dlg.m_comments;
    r.DefaultName = Pps_HostFolder() + "pps/output/pp_out";
    Pp.Set_Split_Tolerance(0.01);
    // The templates carry their own blanks: an earlier run of another post-processor in this
    // process may have left the host's word spacing on.
    Pp.Set_Word_Spacing(0, " ");
    DeclareWords(r);
    r.InSub = false;
    r.SubOffset = 1;
    return 1;
}

BYTE Druvane_Pp_Ask()
{
    CDruvaneRun& r = Druvane_Run();
    return Pps_ChooseOutputFile("apt", r.DefaultName,
                                "Fichiers Apt (*.APT)|*.apt|Fichiers Iso (*.ISO)|*.iso|Tous les fichiers (*.*)|*.*||",
                                &r.Out, &r.OutPath)
               ? 1
               : 0;
}

// ---------------------------------------------------------------- program head and end

BYTE Druvane_Pp_Begin_Prog()
{
    CDruvaneRun& r = Druvane_Run();
    bool ok = Druvane_Block("$$*\t\tMivo / CLFILE\tVersion 2.0");
    r.V.var_pprint = r.OutPath;
    ok = ok && Druvane_Block("[var_pprint]");
    if (ok && !r.PartName.IsEmpty()) {
        r.V.var_partno = r.PartName;
        ok = Druvane_Block("[var_partno]");
    }
    // The file holds the document's lengths as they are (no unit factor is asked for).
    PP_Mivo_ENV_INFOS env;
    const bool inches = Pp.Get_Environment(&env) == 0 && env.Units == 1;
    ok = ok && Druvane_Block(inches ? "UNITS / INCHES" : "UNITS / MM");
    return ok ? Druvane_Result() : 0;
}

BYTE Druvane_Pp_End_Prog()
{
    CDruvaneRun& r = Druvane_Run();
    const bool ok = Druvane_Block("[var_end]");
    return g_run.EndProgram(r.Out, r.OutPath, ok);
}

BYTE Druvane_Pp_End()
{
    // Telvo beside the host program with the file as its one argument, else the system's text
    // editor, else the shell's open.
    Pps_HandOff(CString(), Pps_HostFolder(), Druvane_Run().OutPath, CString());
    return 1;
}

BYTE Druvane_Pp_Get_Output_Units()
{
    return 0;
}

BYTE Druvane_Pp_Nothing()
{
    return 1;
}
