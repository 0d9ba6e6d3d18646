// The run frame: load and unload, the output engine, the run start (options, configuration,
// output variables), the NC file, the program head and end, the origin block and the hand-off.
#include "PpsOutput.h"
#include "PpsRunState.h"
#include "PpsRecords.h"
#include "NexolinRun.h"

#include "base/filesys.h"
#include "base/msgbox.h"
#include "base/pathsplit.h"
#include "base/strtable.h"

#include "DppText.h"
#include "NexolinConfig.h"
#include "PpsRunOptions.h"

#include <vector>

namespace {

CPpsRunState<CNexolinRun> g_run;

enum { IDS_TEMP_FOLDER = 145, IDS_CANNOT_OPEN = 146 };

// An address inside this library, for its string table.
void LibraryAnchor() {}

HMODULE Library()
{
    return GetModuleHandleOfAddress(reinterpret_cast<const void*>(&LibraryAnchor));
}

CString LibraryString(UINT id)
{
    CString text;
    LoadStringFrom(Library(), id, text);
    return text;
}

// The lines of a multi-line text: cut at each CR LF; a text ending with CR LF has no empty
// line after it, an empty text has none.
std::vector<CString> TextLines(const CString& text)
{
    std::vector<CString> lines;
    int start = 0;
    while (start < text.GetLength()) {
        const int end = text.Find("\r\n", start);
        if (end < 0) {
            lines.push_back(text.Mid(start));
            break;
        }
        lines.push_back(text.Mid(start, end - start));
        start = end + 2;
    }
    return lines;
}

// The lines of Start_Prog (empty lines skipped), End_Prog and End_File (empty lines kept): a
// line beginning with "#" is a template written as a block, any other goes to the NC file as
// it is.
bool WriteText(const CString& text, bool skipEmpty)
{
    for (const CString& line : TextLines(text)) {
        if (line.IsEmpty() && skipEmpty)
            continue;
        const bool ok = !line.IsEmpty() && line[0] == '#' ? Nexolin_Block(line.Mid(1)) : Nexolin_RawLine(line);
        if (!ok)
            return false;
    }
    return true;
}

// The line's bytes, then CR LF, in a buffer kept between lines.
std::string& LineBytes()
{
    static std::string bytes;
    return bytes;
}

bool WriteBytes(FILE* f, const std::string& bytes, const CString& name)
{
    CNexolinRun& r = Nexolin_Run();
    if (!f || fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || ferror(f)) {
        Nexolin_Fail("Impossible d'ecrire le fichier: " + name);
        return false;
    }
    return !r.Failed;
}

bool WriteTo(FILE* f, const CString& line, const CString& name)
{
    std::string& bytes = LineBytes();
    bytes.assign(line.str());
    bytes += "\r\n";
    return WriteBytes(f, bytes, name);
}


// "<folder><name>" with one separator between them.
CString JoinPath(const CString& folder, const CString& name)
{
    if (folder.IsEmpty())
        return name;
    const char last = folder[folder.GetLength() - 1];
    return last == '/' || last == '\\' ? folder + name : folder + "/" + name;
}

void DeclareVariables(CNexolinRun& r)
{
    const CNexolinConfig& c = *r.Config;
    CNexolinVars& v = r.V;
    const double huge = 9999999999.99999;
    auto letter = [&](const char* name, double* cell, char l, double initial) {
        const int k = CNexolinConfig::LetterIndex(l);
        Pp.Init_Var(name, cell, c.words[k], c.formats[k], static_cast<char>(c.decimForced[k]), initial);
    };
    auto worded = [&](const char* name, double* cell, const char* word, char formatOf, double initial) {
        const int k = CNexolinConfig::LetterIndex(formatOf);
        Pp.Init_Var(name, cell, word, c.formats[k], static_cast<char>(c.decimForced[k]), initial);
    };
    Pp.Init_Var("var_pa", &v.var_pa, "PA|9|1|N|N|0|||", -1);
    Nexolin_SetOld("var_pa", -1);
    letter("var_goto", &v.var_goto, 'G', 99);
    letter("var_x", &v.var_x, 'X', huge);
    letter("var_y", &v.var_y, 'Y', huge);
    letter("var_z", &v.var_z, 'Z', huge);
    worded("var_qz", &v.var_qz, "QZ", 'Z', huge);
    letter("var_r", &v.var_r, 'R', huge);
    letter("var_q", &v.var_q, 'Q', huge);
    worded("var_l", &v.var_l, "L", 'X', huge);
    letter("var_i", &v.var_i, 'I', huge);
    letter("var_j", &v.var_j, 'J', huge);
    worded("var_k", &v.var_k, "K", 'J', 0);
    Nexolin_SetOld("var_k", 0);
    letter("var_g", &v.var_g, 'G', 99);
    letter("var_abs_incre", &v.var_abs_incre, 'G', 90);
    Nexolin_SetOld("var_abs_incre", 90);
    letter("var_corr_len", &v.var_corr_len, 'G', 99);
    Nexolin_SetOld("var_corr_len", 0);
    letter("rad_corr_num", &v.rad_corr_num, 'D', 99);
    v.rad_corr_num = 0;
    Nexolin_SetOld("rad_corr_num", 0);
    letter("len_corr_num", &v.len_corr_num, 'H', 99);
    v.len_corr_num = 0;
    Nexolin_SetOld("len_corr_num", 0);
    letter("var_f", &v.var_f, 'F', huge);
    letter("var_p", &v.var_p, 'P', huge);
    letter("var_n", &v.var_n, 'N', huge);
    letter("var_m", &v.var_m, 'M', 99);
    letter("var_broche", &v.var_broche, 'M', 0);
    letter("feedrate", &v.feedrate, 'F', huge);
    letter("radius", &v.radius, 'R', huge);
    letter("var_s", &v.var_s, 'S', huge);
    letter("var_ltl", &v.var_ltl, 'T', huge);
    Pp.Init_Var("var_def_sp", &v.var_def_sp, "N|9999|1|No|N|1||||", 0);
    Pp.Init_Var("var_def_sp_end", &v.var_def_sp_end, "N|9999|1|No|N|1||||", 0);
    letter("var_def_sp_ext", &v.var_def_sp_ext, 'O', 9999);
    v.var_def_sp_ext = 0;
    Pp.Init_Var("var_def_sp_ext_call", &v.var_def_sp_ext_call, "P|9999|1|No|N|1||||", 0);
    letter("var_stop", &v.var_stop, 'M', huge);
    // The rotary axes of a rotary-table record, in the X word's format.
    worded("var_a", &v.var_a, "A", 'X', huge);
    worded("var_b", &v.var_b, "B", 'X', huge);
    worded("var_c", &v.var_c, "C", 'X', huge);
    // A dwell's seconds: the pause word with the decimals of the coordinates.
    worded("var_dwell", &v.var_dwell, c.pauseLetter, 'X', huge);
    Pp.Init_Var_Str("var_pprint", &v.var_pprint, "(|)|");
    Pp.Init_Var_Str("var_partno", &v.var_partno, "(|)|");
    Pp.Init_Var_Str("var_coolant", &v.var_coolant, "||");
    Pp.Init_Var_Str("var_origin", &v.var_origin, "||");
    // The identifier letters of the drilling cycles.
    if (VARPP* p = Pp.Get_Var_Top_Address("var_r"))
        p->Word = c.retractLetter;
    if (VARPP* p = Pp.Get_Var_Top_Address("var_p"))
        p->Word = c.pauseLetter;
    if (VARPP* p = Pp.Get_Var_Top_Address("var_q"))
        p->Word = c.passLetter;
    r.VarGoto = Pp.Get_Var_Top_Address("var_goto");
    r.VarX = Pp.Get_Var_Top_Address("var_x");
    r.VarY = Pp.Get_Var_Top_Address("var_y");
    r.VarZ = Pp.Get_Var_Top_Address("var_z");
    r.VarI = Pp.Get_Var_Top_Address("var_i");
    r.VarJ = Pp.Get_Var_Top_Address("var_j");
    v.var_pa = c.originIndex;
}

} // namespace

CNexolinRun::CNexolinRun() : Config(std::make_unique<CNexolinConfig>()) {}

CNexolinRun::~CNexolinRun()
{
    Pps_CloseChecked(Nc);
    for (CPpsTempFile& slot : Slots)
        slot.Close();
}

CNexolinRun& Nexolin_Run()
{
    return g_run.Get();
}

void Nexolin_Load()
{
    static const StringTableRow rows[] = {
        {IDS_TEMP_FOLDER, "Impossible de creer le dossier temporaire %s"},
        {IDS_CANNOT_OPEN, "Impossible d'ouvrir"},
    };
    RegisterStringTable(Library(), rows, sizeof rows / sizeof rows[0]);
    g_run.Renew();
}

void Nexolin_Unload()
{
    g_run.Release();
    ClearStringTable(Library());
}

void Nexolin_Fail(const CString& message)
{
    g_run.Fail(message);
}

BYTE Nexolin_Result(BYTE result)
{
    return g_run.Result(result);
}

void Nexolin_SetOld(const char* name, double value)
{
    Pp.Set_Old_Value(name, value);
}

// ---------------------------------------------------------------- the output engine

namespace {

// The numbered line of CPp::Bloc into text, with the end-of-block characters; empty when the
// host suppressed the block. False when the host refused the numbered block.
bool NumberInto(std::string& text)
{
    CNexolinRun& r = Nexolin_Run();
    const CNexolinConfig& c = *r.Config;
    // A block the host suppressed takes no number.
    if (!Pp.Bloc[0]) {
        text.clear();
        return true;
    }
    if (c.numerotation != 1 || r.NumberingOff) {
        text.assign(Pp.Bloc);
    } else {
        r.V.var_n += c.incNum;
        static std::string tmpl;
        tmpl.assign(r.V.var_n == 0 ? "%N0" : "[#!var_n]");
        tmpl += Pp.Bloc;
        if (Pp.Format_Bloc(tmpl.c_str()) != 0) {
            // The host said why.
            Nexolin_Fail(CString());
            text.clear();
            return false;
        }
        text.assign(Pp.Bloc);
        if (text.empty()) {
            r.V.var_n -= c.incNum;
            return true;
        }
    }
    text += c.charEndBlock.str();
    return true;
}

} // namespace

CString Number_Bloc()
{
    std::string text;
    NumberInto(text);
    return text;
}

BYTE Output_Bloc()
{
    CNexolinRun& r = Nexolin_Run();
    std::string& line = LineBytes();
    NumberInto(line);
    if (r.Failed)
        return 0;
    if (line.empty())
        return 1;
    if (r.VarGoto) {
        const double g = r.VarGoto->Last_Value;
        if (g == 0 || g == 1 || g == 2 || g == 3 || g == 7 || g == 9 || g == 88)
            r.ModalMotion = g;
    }
    line += "\r\n";
    if (r.Depth == 0)
        return WriteBytes(r.Nc, line, r.NcPath) ? 1 : 0;
    const CPpsTempFile& slot = r.Slots[r.Depth];
    return WriteBytes(slot.File, line, slot.Name) ? 1 : 0;
}

bool Nexolin_Block(const char* tmpl)
{
    if (Nexolin_Run().Failed)
        return false;
    // A positioning left pending goes out before any other block.
    if (!Nexolin_FlushPositioning())
        return false;
    if (Pp.Format_Bloc(tmpl) != 0) {
        Nexolin_Fail(CString());
        return false;
    }
    return Output_Bloc() != 0;
}

bool Nexolin_Block(const CString& tmpl)
{
    return Nexolin_Block(tmpl.GetString());
}

bool Nexolin_RawLine(const CString& line)
{
    CNexolinRun& r = Nexolin_Run();
    return !r.Failed && WriteTo(r.Nc, line, r.NcPath);
}

bool Open_Temp_File(int slot)
{
    CNexolinRun& r = Nexolin_Run();
    if (slot < 1 || slot >= NEXOLIN_SLOTS)
        return false;
    return Pps_OpenTempFile(r.Slots[slot], r.Env.Data_Folder, LibraryString(IDS_TEMP_FOLDER),
                            LibraryString(IDS_CANNOT_OPEN) + " ");
}

// ---------------------------------------------------------------- run start

BYTE Nexolin_Pp_Init()
{
    // Every run starts from the load-time state, even when the library stayed loaded.
    CNexolinRun& r = g_run.Renew();
    CNexolinConfig& c = *r.Config;
    Pp.Get_Machine(&r.Machine);
    Pp.Get_Environment(&r.Env);
    c.tollSplines = 0.003;
    const CPpsRunOptions options = Pps_ParseRunOptions(Pp.Options);
    r.MachineToken = options.MachineToken;
    if (options.ShowDialog()) {
        c.m_strOptionsPath = options.ConfigPath;
        if (c.DoModal() != IDOK)
            return 0;
    } else if (!c.LoadFile(options.ConfigPath)) {
        // The message named the file: no program for another machine.
        return 0;
    }
    r.MaxRadius = 9999.999;
    r.MinRadius = 0;
    Pp.Set_Split_Tolerance(c.tollSplines);
    r.CommentFlag = c.comments;
    r.PartName = c.partno;

    CString folder = r.Machine.Default_Folder;
    if (folder.IsEmpty())
        folder = JoinPath(r.Env.Data_Folder, "NC_Programs/");
    CString name = "pp_out";
    if (!r.Env.Document_Path.IsEmpty())
        SplitPath(r.Env.Document_Path, nullptr, nullptr, &name, nullptr);
    if (name.IsEmpty() || name[name.GetLength() - 1] != '.')
        name += ".";
    r.DefaultNcPath = JoinPath(folder, name + "iso");

    if (!c.charWordSeparator.IsEmpty()) {
        const char separator[2] = {c.charWordSeparator[0], 0};
        Pp.Set_Word_Spacing(1, separator);
    } else {
        Pp.Set_Word_Spacing(0, " ");
    }
    DeclareVariables(r);
    return 1;
}

BYTE Nexolin_Pp_Ask()
{
    CNexolinRun& r = Nexolin_Run();
    if (!Pps_ChooseOutputFile("ISO", r.DefaultNcPath, "Fichiers Iso (*.ISO)|*.iso|Tous les fichiers (*.*)|*.*||", &r.Nc,
                              &r.NcPath))
        return 0;
    if (Open_Temp_File(1))
        return 1;
    Pps_NcFileAbandon(false);  // the temporary file's message said why
    return 0;
}

// ---------------------------------------------------------------- program head and end

BYTE Nexolin_Pp_Begin_Prog()
{
    CNexolinRun& r = Nexolin_Run();
    const CNexolinConfig& c = *r.Config;
    r.V.var_def_sp_ext = c.numSProg - 1;
    r.V.var_n = -static_cast<double>(c.incNum);
    Pp.Get_Machine(&r.Machine);
    Pp.Get_Environment(&r.Env);
    r.V.var_pprint = r.Env.Document_Path.IsEmpty() ? CString() : CString(PathFindFileName(r.Env.Document_Path));
    if (!Nexolin_Block("[var_pprint]") || !WriteText(c.startProg, true))
        return 0;
    if (r.CommentFlag == 1) {
        r.V.var_pprint = r.NcPath;
        if (!Nexolin_Block("[var_pprint]"))
            return 0;
    }
    if (!r.PartName.IsEmpty()) {
        r.V.var_partno = r.PartName;
        if (!Nexolin_Block("[var_partno]"))
            return 0;
    }
    r.Rapid = true;
    if (r.Machine.Output_First_Move == 0) {
        Nexolin_SetOld("var_x", r.Machine.Start_X);
        Nexolin_SetOld("var_y", r.Machine.Start_Y);
        Nexolin_SetOld("var_z", r.Machine.Start_Z);
    }
    return Nexolin_Result();
}

BYTE Nexolin_Pp_End_Prog()
{
    CNexolinRun& r = Nexolin_Run();
    const CNexolinConfig& c = *r.Config;
    r.Depth = 0;
    bool ok = WriteText(c.endProg, false);
    // The subprogram bodies, after the program.
    if (ok && c.spManagementType == 0 && r.Slots[1].File) {
        FILE* f = r.Slots[1].File;
        fflush(f);
        rewind(f);
        char buffer[4096];
        size_t n;
        while (ok && (n = fread(buffer, 1, sizeof buffer, f)) > 0)
            ok = fwrite(buffer, 1, n, r.Nc) == n;
        ok = ok && !ferror(f);
        if (!ok)
            Nexolin_Fail("Impossible d'ecrire le fichier: " + r.NcPath);
    }
    ok = ok && WriteText(c.endFile, false);
    for (CPpsTempFile& slot : r.Slots)
        slot.Close();
    return g_run.EndProgram(r.Nc, r.NcPath, ok);
}

BYTE Nexolin_Pp_End()
{
    CNexolinRun& r = Nexolin_Run();
    Pps_HandOff(r.Config->editor, Pps_HostFolder(), r.NcPath, r.MachineToken);
    return 1;
}

BYTE Nexolin_Pp_Change_Origin()
{
    CNexolinRun& r = Nexolin_Run();
    if (r.Config->outputFaceChange == 0)
        return 0;
    r.V.var_origin = r.Shape.Origin_Name;
    Nexolin_Block("[var_origin]");
    return Nexolin_Result();
}

BYTE Nexolin_Pp_Get_Output_Units()
{
    // The unit the program's start declares (G21 millimetres, G20 inches): the host converts
    // the document's lengths into it. A start that names none takes the document's units.
    const int unit = Pps_DeclaredUnits(Nexolin_Run().Config->startProg);
    return unit < 0 ? 0 : static_cast<BYTE>(unit + 1);
}

BYTE Nexolin_Pp_Nothing()
{
    return 1;
}
