// Operations, tools and the technology records: operation start, tool start and end, feed,
// frame changes, rotary tables, stops, functions, pauses and comments; tool change, spindle,
// brake, coolant and cutter compensation.
#include "PpsRecords.h"
#include "Engine.h"

#include "expressions/FormulaValue.h"
#include "geometry/Predicates.h"
#include "geometry/Vector.h"

#include "PpConfigDlg.h"

#include <cmath>
#include <string>

namespace {

// Strict comparison: two values exactly d apart do not count as near.
bool Near(double a, double b, double d) { return std::fabs(a - b) < d; }

// The coolant mask sits in a different member for each operation kind. Kind 12 has none of its own
// and gives back keep, so the caller passes the mask that was in force and it carries through; any
// kind not listed reads the milling data.
int CoolantOf(const PP_Mivo_SHAPE_INFOS& s, int keep)
{
    switch (s.Kind) {
    case 3: return s.Drill.Coolant;
    case 9: return s.Turn.Coolant;
    case 12: return keep;
    default: return s.Mill.Coolant;
    }
}

// Lines of a text cut at each CR LF (the text after the last pair is the last line).
std::vector<CString> CrLfLines(const CString& text, bool keepEmpty)
{
    // With keepEmpty, "a", CR LF, CR LF, "b" gives "a", "", "b"; without it, "a", "b". Only the
    // full pair cuts, so a lone line feed stays inside its line. An empty text gives one empty
    // line when empties are kept and no line otherwise.
    std::vector<CString> out;
    int start = 0;
    for (;;) {
        const int end = text.Find("\r\n", start);
        const CString line = text.Mid(start, end < 0 ? text.GetLength() - start : end - start);
        if (keepEmpty || !line.IsEmpty())
            out.push_back(line);
        if (end < 0)
            break;
        start = end + 2;
    }
    return out;
}

void SetAxisLetters(COstravelRun& r)
{
    // Plane codes go in pairs that share their letters: 0 and 1 give X Y Z, 2 and 3 give Z Y X, 4
    // and 5 give X Z Y. Code 3, for instance, reads row 3 / 2 = 1. A code outside 0 to 5 leaves
    // the letters as they were.
    static const char* const letters[3][3] = {{"X", "Y", "Z"}, {"Z", "Y", "X"}, {"X", "Z", "Y"}};
    if (r.PlaneCode < 0 || r.PlaneCode > 5)
        return;
    for (int i = 0; i < 3; ++i)
        r.Vars.AxisLetters[i] = letters[r.PlaneCode / 2][i];
}

// The tool comment: its description, or its type and diameter, in comment form.
CString ToolComment(const PP_Mivo_TOOL_INFOS& t, const CMiscPage& misc)
{
    CString c = t.description;
    // The width of 8 pads the number: a diameter of 10 gives "D  10.000". The space options below
    // act on this padding too, so option 1 makes it "D10.000" and option 2 "D..10.000".
    if (c.IsEmpty())
        c.Format("%s D%8.3f", t.string_type.GetString(), t.diameter);
    switch (misc.Comments_Spaces) {
    case 1: c.Remove(' '); break;
    case 2: c.Replace(' ', '.'); break;
    case 3: c.Replace(' ', '_'); break;
    default: break;
    }
    if (misc.Comments_Uppercase == 1)
        c.MakeUpper();
    return c;
}

// Replaces the $ names in a copy of the formula by their current numbers and lets CFormulaValue
// compute the result. The values in d must be up to date before the call.
double EvaluateNumbers(const CString& formula, const COstravelDollars& d)
{
    CString text = formula;
    Ostravel_SubstituteNumbers(text, d);
    CFormulaValue f;
    f = text.GetString();
    return f.GetValue();
}

// Clears the record before reading, so a failed read leaves no data of an earlier element.
// Get_Elem reports success as 0, which becomes true here.
bool ReadElem(int n, PP_Mivo_ELEMENT_INFOS& e)
{
    e = PP_Mivo_ELEMENT_INFOS{};
    return Pp.Get_Elem(static_cast<unsigned int>(n), &e) == 0;
}

} // namespace

char Ostravel_AxisLetter(const PP_Mivo_MACH_INFOS& machine, int axis)
{
    return Pps_RotaryAxisLetter(machine, axis);
}

// True for work on a type 2 machine that is not turning (class 9), except holes made with a tool
// marked broche_fixe. It reads r.Tool, so its answer depends on Begin_Tool having loaded the tool
// of the operation. The spindle and compensation code choose their settings by it.
bool Ostravel_MillingOnLathe()
{
    COstravelRun& r = Ostravel_Run();
    return r.Machine.Machine_Type == 2 && r.OpClass != 9 && !(r.OpClass == 3 && r.Tool.broche_fixe);
}

// ---------------------------------------------------------------- operations

BYTE Ostravel_Pp_Begin_Shape()
{
    COstravelRun& r = Ostravel_Run();
    CPpConfigDlg& config = *r.Config;
    // The same record serves twice: first for the following operation, whose coolant is kept in
    // NextCoolant, then, cleared, for the current one. After the last operation Get_Shape fails
    // and NextCoolant becomes 0.
    PP_Mivo_SHAPE_INFOS work{};
    if (Pp.Get_Shape(Pp.Shape_Num + 1, &work))
        r.NextCoolant = CoolantOf(work, r.NextCoolant);
    else
        r.NextCoolant = 0;
    work = PP_Mivo_SHAPE_INFOS{};
    Pp.Get_Shape(Pp.Shape_Num, &work);
    r.Shape = work;
    r.OpClass = work.Kind;
    r.CutType = work.Strategy;
    r.CycleType = r.CutType;
    r.HoleCounter = 0;
    r.OriginName = work.Origin_Name;
    r.OriginName.Trim();
    if (r.OriginName.IsEmpty())
        r.OriginName = config.m_Origins.Defaut_Origin;
    // The old mask has to be saved before CurCoolant is replaced. For kind 12 CoolantOf returns
    // the current mask, so both end up equal.
    r.PrevCoolant = r.CurCoolant;
    r.CurCoolant = CoolantOf(work, r.CurCoolant);
    if (r.OpClass == 9) {
        if (r.CutType == 9) {
            r.CycleType = 6;
        } else if (r.CutType == 5) {
            // The thread cycle number is a sum: 3 for a face thread, plus 1 for a growing or 2 for
            // a shrinking variable step. A face thread whose step goes from 1.0 to 1.5 gives 3 + 1
            // = 4; a constant thread that is not on a face gives 0.
            const bool face = work.Turn.Side == 2;
            const bool variable = work.Turn.Thread_Variable == 1;
            const bool increasing = work.Turn.Thread_Step < work.Turn.Thread_Step_2;
            r.CycleType = (face ? 3 : 0) + (variable ? (increasing ? 1 : 2) : 0);
        }
    }
    PP_Mivo_TOOL_INFOS tool{};
    Pp.Get_Tool(Pp.Shape_Num, &tool);
    // RS274NGC bodies are absolute: a hole's body is written at every hole, in full.
    config.m_Subprogram.Sp_Management_Type = (r.OpClass == 3 && (r.CutType < 7 || r.Ngc)) ? 2
                                             : r.Ngc                                     ? r.ConfiguredSpType
                                                                                         : 0;
    if (r.Ngc)
        return 1;  // the configured spindle word
    CString word;
    if (!r.OriginName.IsEmpty()) {
        word = "MOTOR " + r.OriginName + " ";
    } else {
        // Without an origin name the pocket picks the motor: up to 7 is motor 1, 8 to 10 motor 2,
        // above that motor 3. The cast to unsigned turns a negative pocket into a very large
        // number, which falls to motor 3.
        const unsigned pocket = static_cast<unsigned>(tool.pocket_number);
        word = pocket < 8 ? "MOTOR 1 " : pocket <= 10 ? "MOTOR 2 " : "MOTOR 3 ";
    }
    // The text becomes the prefix of the S word and var_s is declared again with it. Set_Spindle
    // and the tool change later build their own prefixes on this same entry.
    config.m_WordFormats.Word[CWordFormatsPage::IndexOf('S')] = word;
    Pp.Init_Var("var_s", &r.Vars.var_s, word, "5.4", 0, 9999999999.99999);
    return 1;
}

BYTE Ostravel_Pp_Begin_Tool()
{
    COstravelRun& r = Ostravel_Run();
    Pp.Get_Tool(Pp.Shape_Num, &r.Tool);
    r.Vars.var_ltl = r.Tool.pocket_number;
    // Texts[2] is what the tool change puts in place of $tool_comments. The tool change reads it
    // without setting it, so the text shown is the one stored by the latest call here.
    r.Dollars.Texts[2] = r.Tool.description;
    return 1;
}

BYTE Ostravel_Pp_End_Tool()
{
    COstravelRun& r = Ostravel_Run();
    // Plane code 2 looks along the opposite direction, so the change height is negated for it: 300
    // becomes -300. The other codes use the machine value as it is.
    r.Vars.var_z = r.PlaneCode == 2 ? -r.Machine.Tool_Change_Z : r.Machine.Tool_Change_Z;
    if (r.Ngc) {
        r.Vars.var_goto = 0;
        Ostravel_Write("[#!var_goto][#var_z]");
        return 1;
    }
    Ostravel_WriteAxisLine("POSA %s 0 [#var_z] 1", 2, CString());
    return 1;
}

// Also called directly by the tool change, after it has put the upcoming feed into Pp.Feed. One
// feed is stored in several forms, per minute, per revolution and as a rate index, so that
// templates can use whichever they need. A size below 0.0005 marks the motion as rapid.
BYTE Ostravel_Pp_Set_Feed()
{
    COstravelRun& r = Ostravel_Run();
    const double f = Pp.Feed;
    r.Vars.var_f = Pps_NonZeroFeed(f, Pp.Get_Var_Top_Address("var_f"));
    r.Dollars.Value("$feed_val_mmpmn") = Ostravel_FeedPerMinute(f);
    r.Dollars.Value("$feed_val_trpmn") = Ostravel_FeedPerRevolution(f);
    r.Dollars.Value("$x_start_part_elem") = Ostravel_RateIndex(f);
    r.Rapid = std::fabs(f) < 0.0005;
    return 1;
}

// Copies the current frame into the $ref values and the first two texts that templates read. Name
// and comment are cut to 80 characters.
void Ostravel_ReadFrame(COstravelRun& r)
{
    Pp.GetCurrentRef(&r.Frame);
    COstravelDollars& d = r.Dollars;
    d.Value("$ref_num") = r.Frame.Origin_Number;
    d.Value("$ref_ori_x") = r.Frame.Origin_X;
    d.Value("$ref_ori_y") = r.Frame.Origin_Y;
    d.Value("$ref_ori_z") = r.Frame.Origin_Z;
    d.Value("$ref_wp") = r.Frame.Workplane_Type;
    d.Texts[0] = r.Frame.Name.Left(80);
    d.Texts[1] = r.Frame.Comment.Left(80);
}

BYTE Ostravel_Pp_Change_Origin()
{
    COstravelRun& r = Ostravel_Run();
    Ostravel_ReadFrame(r);
    r.PlaneCode = r.Frame.Workplane_Type;
    CMatrix44 m;
    Pp.Get_GlobMat(&m);
    // The frame's origin and Z direction are carried into global coordinates and converted to the
    // two rotary angles that reach them. Both angles near 0 mean the plain XY plane, code 0.
    CVector p, dir;
    TransformPoint(CVector(0, 0, 0), m, p);
    TransformDir(CVector(0, 0, 1), m, dir);
    CVector out;
    double a1 = 0, a2 = 0;
    Pp.ConvertXyzIjk2XyzA1A2(p.x, p.y, p.z, dir.x, dir.y, dir.z, &out, &a1, &a2);
    if (std::fabs(a1) < 0.0005 && std::fabs(a2) < 0.0005)
        r.PlaneCode = 0;
    else if (a1 > 0.0005)
        r.PlaneCode = 1;
    else if (a1 < 0.0005)
        r.PlaneCode = 2;
    SetAxisLetters(r);
    r.Vars.var_xn = r.Shape.Ref_X;
    r.Vars.var_yn = r.Shape.Ref_Y;
    r.Vars.var_zn = r.Shape.Ref_Z;
    // Plane code, axis letters and reference point are already updated here, since later output
    // depends on them even when the configuration asks for no frame change output.
    if (r.Config->m_Origins.Output_Face_Change == 0)
        return 0;
    // 999999 stands for a position no move will have, so the next move writes these words again
    // even if its numbers did not change: they now belong to another frame.
    for (const char* v : {"var_x", "var_y", "var_i", "var_j"})
        Pp.Set_Old_Value(v, 999999);
    return 1;
}

BYTE Ostravel_Pp_Rot_Tables()
{
    COstravelRun& r = Ostravel_Run();
    PP_Mivo_ELEMENT_INFOS e;
    if (!ReadElem(Pp.Elem_Num, e))
        return 0;
    if (e.Type == PP_ELEM_TECH && e.Tech.Kind == 26) {
        // The sign of the table value picks the plane: 0 gives code 0, a positive value 3, a
        // negative one 2. Codes 2 and 3 share axis letters and subprogram heading, but the tool
        // end negates the change height for code 2 alone.
        const double v = e.Tech.Point_Y;
        if (std::fabs(v) < 0.0005)
            r.PlaneCode = 0;
        else if (v > 0.0005)
            r.PlaneCode = 3;
        else if (v < 0.0005)
            r.PlaneCode = 2;
        if (r.PlaneCode >= 0 && r.PlaneCode <= 5) {
            SetAxisLetters(r);
            // Headings for the start of a subprogram, one for each pair of plane codes, in the
            // same order as the letter table in SetAxisLetters. They are stored as templates;
            // their variables are not filled in here.
            static const char* const sp[3] = {
                "FILE [''4$num_sp]\nDPATH XY L\nORGP X [#var_x]\nORGP Y [#var_y]\nCDEF 0.01",
                "FILE [''4$num_sp]\nDPATH YZ L\nORGP Y [#var_y]\nORGP Z [#var_x]\nCDEF 0.01",
                "FILE [''4$num_sp]\nDPATH XZ L\nORGP X [#var_x]\nORGP Z [#var_z]\nCDEF 0.01"};
            r.Config->m_Subprogram.Start_SP = sp[r.PlaneCode / 2];
        }
        // RS274NGC: the table turns on the machine's rotary axes at rapid (a machine without
        // one has the host's coordinates as they are).
        if (r.Ngc) {
            COstravelVariables& v = r.Vars;
            const CString words = Pps_RotaryTableWords(r.Machine, e, v.var_a, v.var_b, v.var_c);
            if (!words.IsEmpty()) {
                v.var_goto = 0;
                Ostravel_Write("[#var_goto]" + words);
                // The block above wrote a rapid of its own. With -1 as the old value, which is no
                // motion code, the next move writes its code again.
                Pp.Set_Old_Value("var_goto", -1);
            }
        }
    }
    Pp.Free_Elem(&e);
    return 1;
}

BYTE Ostravel_Pp_Stop()
{
    COstravelRun& r = Ostravel_Run();
    PP_Mivo_ELEMENT_INFOS e;
    if (!ReadElem(Pp.Elem_Num, e))
        return 0;
    r.Vars.var_stop = e.Tech.Value;
    Ostravel_Write("[var_stop]");
    // A stop ends any running cycle and leaves the spindle standing. ForcedStart makes Set_Spindle
    // write the next start in full; its check for an unchanged direction and speed would otherwise
    // be able to drop it.
    r.CycleActive = false;
    r.ForcedStart = true;
    r.SpindleState = 0;
    Pp.Set_Old_Value_Str("var_broche", CString());
    Pp.Set_Old_Value("var_stop", -1);
    return 1;
}

BYTE Ostravel_Pp_Func()
{
    PP_Mivo_ELEMENT_INFOS e;
    // Each line of the record goes out as its own block, blank ones included, because the user's
    // text is kept as typed. The pause below differs: its lines come from the configuration, pass
    // through template substitution and lose the blanks.
    if (ReadElem(Pp.Elem_Num, e))
        for (const CString& line : CrLfLines(e.Tech.Text, true))
            Ostravel_Write(line);
    return 1;
}

BYTE Ostravel_Pp_Pause()
{
    COstravelRun& r = Ostravel_Run();
    PP_Mivo_ELEMENT_INFOS e;
    if (ReadElem(Pp.Elem_Num, e)) {
        // Set before the lines are written, because the configured command can refer to $pause.
        r.Dollars.Value("$pause") = e.Tech.Value;
        for (const CString& line : CrLfLines(r.Config->m_Misc.Pause_Command, false))
            Ostravel_WriteTemplateText(line);
    }
    return 1;
}

BYTE Ostravel_Pp_Comment()
{
    COstravelRun& r = Ostravel_Run();
    PP_Mivo_ELEMENT_INFOS e;
    if (!ReadElem(Pp.Elem_Num, e))
        return 1;
    CString text = e.Tech.Text;
    Ostravel_FileNameForm(text, r.Config->m_Misc);
    // The text goes through a variable instead of being written directly, so characters such as
    // brackets in the user's comment are not taken for template groups.
    r.Vars.var_pprint = text;
    Ostravel_Write("[#var_pprint]");
    return 1;
}

// ---------------------------------------------------------------- shared routines

bool Ostravel_CycleManagesApproach()
{
    COstravelRun& r = Ostravel_Run();
    if (r.PlaneCode == -1)
        return false;
    PP_Mivo_CYCLE_DRILL_PHASES_INFOS ph{};
    Pp.Get_Phase(0, 0, &ph);
    if (r.CycleActive)
        return true;
    if (ph.pause_type == 2 && ph.pass_count > 1)
        return false;
    const int t = r.CycleType;
    if (t != 5 && t != 7 && t != 8 &&
        !(Near(ph.spindle_down, r.Tool.spindle_speed, 0.0005) && Near(ph.spindle_retract, r.Tool.spindle_speed, 0.0005)))
        return false;
    const CDrillCycleEntry* entries = r.Config->m_DrillCycles.m_Cycles;
    switch (t) {
    case 0: case 1: case 2:
        if (ph.pass_count == 1)
            return true;
        return entries[ph.phase_type == 1 ? 2 : 1].Mode == 0;
    case 6: {
        // Tapping uses entries 6 to 9, chosen by pitch and direction: 6 and 8 without a pitch, 7
        // and 9 with one, the lower of each pair for spindle direction 1. A pitch of 1.5 turning
        // in direction 1 reads entry 7.
        const bool noPitch = std::fabs(r.Tool.pasdufilet) < 0.0005;
        const bool cw = Pp.Spindle_Dir == 1;
        const int entry = noPitch ? (cw ? 6 : 8) : (cw ? 7 : 9);
        return entries[entry].Mode == 0;
    }
    default:
        return false;
    }
}

// Finds the cell of a table with holes in row 0, turning in row 2 and the rest in row 1. The
// column is the strategy number, except that holes are refined by cycle: simple drilling by its
// passes, tapping by pitch and tool direction.
void Ostravel_LaserCell(int& row, int& column)
{
    COstravelRun& r = Ostravel_Run();
    column = r.CutType;
    if (r.OpClass != 3) {
        row = r.OpClass == 9 ? 2 : 1;
        return;
    }
    row = 0;
    const int t = r.CycleType;
    if (t <= 2 && t >= 0) {
        PP_Mivo_CYCLE_DRILL_PHASES_INFOS ph{};
        Pp.Get_Phase(0, 0, &ph);
        column = ph.pass_count == 1 ? 0 : ph.phase_type == 1 ? 2 : 1;
    } else if (t == 6) {
        if (std::fabs(r.Tool.pasdufilet) < 0.0005)
            column = r.Tool.sens == 1 ? 6 : 8;
        else
            column = r.Tool.sens == 1 ? 7 : 9;
    } else if (t >= 7) {
        // Tapping takes columns 6 to 9, so the later cycles move up by 3: cycle 7 lands in column
        // 10, cycle 8 in column 11.
        column = t + 3;
    }
}

// Mode 0 is for turning and for machines that are not lathes; 3 is for radial holes. Other holes
// follow the drilling setting, but cycles 7 and 9 go on to the last line and are treated like
// milling.
int Ostravel_MillTurnMode()
{
    COstravelRun& r = Ostravel_Run();
    const CMillTurnPage& mt = r.Config->m_MillTurn;
    if (r.Machine.Machine_Type != 2 || r.OpClass == 9)
        return 0;
    if (r.OpClass == 3) {
        if (r.Shape.Holes.Radial == 1)
            return 3;
        if (r.CycleType != 7 && r.CycleType != 9)
            return mt.Output_XC_drilling;
    }
    return r.MillTurn ? mt.Output_XC : mt.Output_XC_drilling;
}

// Moves a point by the tool radius according to the nose orientation; Y is never touched. Codes 0,
// 2, 4 and 6 shift both X and Z, the odd ones a single axis, and any other code none. With
// diameter 0.8 and orientation 2, X loses 0.4 and Z gains 0.4.
void Ostravel_PilotShift(double& x, double& /*y*/, double& z)
{
    COstravelRun& r = Ostravel_Run();
    double rad = r.Tool.diameter / 2;
    // With Corrector above 1, a family 2 tool in turning is not shifted at all.
    if (r.Tool.family == 2 && r.OpClass == 9 && r.Shape.Turn.Corrector > 1)
        rad = 0;
    switch (r.Tool.orientation_type) {
    case 0: x -= rad; z -= rad; break;
    case 1: x -= rad; break;
    case 2: x -= rad; z += rad; break;
    case 3: z += rad; break;
    case 4: x += rad; z += rad; break;
    case 5: x += rad; break;
    case 6: x += rad; z -= rad; break;
    case 7: z -= rad; break;
    default: break;
    }
}

// ---------------------------------------------------------------- tool change

BYTE Ostravel_Pp_Tool_Change()
{
    COstravelRun& r = Ostravel_Run();
    CPpConfigDlg& config = *r.Config;
    COstravelVariables& v = r.Vars;
    COstravelDollars& d = r.Dollars;
    PP_Mivo_TOOL_INFOS tool{};
    Pp.Get_Tool(Pp.Shape_Num, &tool);
    r.FeedPerRev = tool.feed_units;
    // Finds the pocket used by operation n. Both calls return 0 on success; on failure the output
    // is left alone, so callers start from 0.
    auto pocketOf = [](int n, int* pocket) {
        unsigned int index = 0;
        PP_Mivo_TOOL_INFOS t{};
        if (Pp.Get_Tool_Number(n, &index) != 0 || Pp.Get_Tool(n, &t) != 0)
            return false;
        *pocket = t.pocket_number;
        return true;
    };
    int prev = 0;
    // Goes back past operations that share this pocket to the nearest one with another. With
    // pockets 4, 7, 7 and the third operation current, prev is 4. If none is found it stays 0,
    // which also removes the $prev_tool_num groups from the template.
    for (int n = Pp.Shape_Num - 1; n >= 0; --n) {
        int p = 0;
        if (pocketOf(n, &p) && p != tool.pocket_number) {
            prev = p;
            break;
        }
    }
    // Rotary axes of the operation.
    double angles[4] = {0, 0, 0, 0};
    Pp.GetRotAngles(Pp.Shape_Num, &angles[0], &angles[1], &angles[2], &angles[3]);
    CString rot, rotN;
    // Each rotary axis the machine has fills the variables of its own letter, and its groups are
    // appended to rot and rotN. A machine with axes A and C yields "[#var_a][#var_c]", the text
    // later put in for $rotaxis.
    for (int axis = 0; axis < 2; ++axis) {
        const char letter = Ostravel_AxisLetter(r.Machine, axis);
        if (!letter)
            continue;
        const char* names[3][4] = {{"var_a", "$var_a", "var_na", "$var_na"},
                                   {"var_b", "$var_b", "var_nb", "$var_nb"},
                                   {"var_c", "$var_c", "var_nc", "$var_nc"}};
        const int k = letter == 'A' ? 0 : letter == 'B' ? 1 : 2;
        double* vals[3][2] = {{&v.var_a, &v.var_na}, {&v.var_b, &v.var_nb}, {&v.var_c, &v.var_nc}};
        *vals[k][0] = angles[axis];
        *vals[k][1] = angles[axis + 2];
        d.Value(names[k][1]) = angles[axis];
        d.Value(names[k][3]) = angles[axis + 2];
        rot += CString("[#") + names[k][0] + "]";
        rotN += CString("[#") + names[k][2] + "]";
    }
    int next = 0;
    int nextShape = -1;
    PP_Mivo_SHAPE_INFOS s{};
    for (int n = Pp.Shape_Num + 1; Pp.Get_Shape(n, &s); ++n) {
        int p = 0;
        if (pocketOf(n, &p) && p != tool.pocket_number) {
            next = p;
            nextShape = n;
            break;
        }
    }
    unsigned int firstIndex = 0;
    // At the last tool the next one can wrap round to that of operation 0, if the option is set
    // and the program does not already end with that same tool.
    if (next == 0 && config.m_ToolChange.Reload_first_tool && Pp.Get_Tool_Number(0, &firstIndex) == 0 &&
        static_cast<int>(firstIndex) != Pp.Tool_Num) {
        pocketOf(0, &next);
        nextShape = 0;
    }
    ++r.ToolChangeCounter;
    // A tool change leaves the spindle counted as stopped, so that the next start is written.
    // Turning on a lathe is the exception, and its state is kept.
    if (!(r.Machine.Machine_Type == 2 && r.OpClass == 9))
        r.SpindleState = 0;
    v.var_pprint = ToolComment(tool, config.m_Misc);
    // Feed and spindle are taken ahead from the records to come, because the template may print
    // them before those records are handled. Pp.Feed must be set before Set_Feed, which reads it.
    double feed = Pp.Feed;
    Pp.Get_Next_Feed(&feed);
    Pp.Feed = feed;
    int dir = Pp.Spindle_Dir;
    double speed = Pp.Spindle_Speed;
    Pp.Get_Next_Spindle(&dir, &speed);
    Pp.Spindle_Dir = static_cast<char>(dir);
    Pp.Spindle_Speed = speed;
    Ostravel_Pp_Set_Feed();
    d.Value("$tool_rad_corr_num") = tool.cor_rad_nb;
    v.rad_corr_num = tool.cor_rad_nb;
    d.Value("$tool_num") = tool.pocket_number;
    d.Value("$tool_order_num") = r.ToolChangeCounter;
    d.Value("$next_tool_num") = next;
    d.Value("$prev_tool_num") = prev;
    d.Value("$tool_corr_length") = tool.cor_len_nb;
    d.Texts[3].Empty();
    if (nextShape >= 0) {
        PP_Mivo_TOOL_INFOS nt{};
        Pp.Get_Tool(nextShape, &nt);
        d.Texts[3] = nt.description;
    }
    const CToolChangePage& tc = config.m_ToolChange;
    // The formula can use the $ values filled in just above, so it has to be evaluated after them.
    // Its result replaces the tool's own corrector number.
    if (!tc.ToolGestCorrRadString.IsEmpty()) {
        v.rad_corr_num = EvaluateNumbers(tc.ToolGestCorrRadString, d);
        Pp.Set_Old_Value("rad_corr_num", v.rad_corr_num);
    }
    Pp.Set_Old_Value("var_s", -1);
    Pp.Set_Old_Value_Str("var_broche", CString());
    Pp.Set_Old_Value_Str("var_corr_len", CString());

    CString tmpl = tc.ToolChangeBlocks;
    // Doubled brackets are literal characters. They are swapped for control codes so that the
    // search for groups below does not take them for the start or end of a group.
    tmpl.Replace("[[", "\x1d");
    tmpl.Replace("]]", "\x1e");
    bool positioned[3] = {false, false, false};
    bool inChunk = false;
    CString chunk;
    auto sub = [&](CString& line, const char* name, const CString& value) {
        Ostravel_SubstituteName(line, name, value, d, v, r.PlaneCode);
    };
    auto formatAlone = [](const char* block) {
        Pp.Format_Bloc(block);
        return CString(Pp.Bloc);
    };
    // Lathe X values are computed as radii. They are doubled when the output is in diameters, then
    // negated for an inverted turret: 150 becomes 300, then -300. Other machines get x back
    // unchanged.
    auto latheX = [&](double x) {
        if (r.Machine.Machine_Type == 2) {
            if (config.m_TurningCycles.Xvalues_type_radius == 0)
                x *= 2;
            if (config.m_TurningCycles.TourelleInverseX == 1)
                x = -x;
        }
        return x;
    };
    for (CString line : CrLfLines(tmpl, false)) {
        if (!Ostravel_LuaLine(line, inChunk, chunk, r.Ctx.RunChunk))
            continue;
        // Groups of a missing neighbour tool go; computed groups are replaced.
        for (int from = 0, guard = 0; guard < 10000; ++guard) {
            const int o = line.Find('[', from);
            const int c = o >= 0 ? line.Find(']', o) : -1;
            if (o < 0 || c < 0)
                break;
            const CString group = line.Mid(o, c - o + 1);
            if ((next == 0 && group.Find("$next_tool_num") >= 0) || (prev == 0 && group.Find("$prev_tool_num") >= 0)) {
                // The whole group goes, with any text inside its brackets, and the search resumes
                // at the same place, since the rest of the line has moved up. After a replacement
                // it resumes behind the new text, so a result is not evaluated again.
                line = line.Left(o) + line.Mid(c + 1);
                from = o;
                continue;
            }
            CFormulaValue f;
            f.text = group;
            if (Ostravel_EvaluateGroup(f, d, v, r.PlaneCode)) {
                line = line.Left(o) + f.text + line.Mid(c + 1);
                from = o + f.text.GetLength();
            } else {
                from = c + 1;
            }
        }
        sub(line, "$next_tool_comments", d.Texts[3]);
        sub(line, "$tool_comments", d.Texts[2]);
        sub(line, "$tool_rad_corr_num", "[#rad_corr_num]");
        CString n;
        n.Format("%d", r.ToolChangeCounter);
        sub(line, "$tool_order_num", n);
        n.Format("%d", tool.pocket_number);
        sub(line, "$tool_num", n);
        sub(line, "$xcur", "[#var_x]");
        sub(line, "$ycur", "[#var_y]");
        sub(line, "$zcur", "[#var_z]");
        sub(line, "$nrotaxis", rotN);
        sub(line, "$rotaxis", rot);
        if (line.Find("$start_spindle") >= 0) {
            // Milling on a lathe drives another spindle from the turning one, hence the separate
            // start commands. A direction other than 1 or 2 puts in nothing.
            const bool lathe = Ostravel_MillingOnLathe();
            const CString text = dir == 1 ? (lathe ? config.m_MillTurn.SPINDLE_START_CW : tc.start_cw)
                                 : dir == 2 ? (lathe ? config.m_MillTurn.SPINDLE_START_CCW : tc.start_ccw)
                                            : CString();
            line.Replace("$start_spindle", text);
        }
        if (line.Find("$xtchge") >= 0 || line.Find("$ytchge") >= 0 || line.Find("$ztchge") >= 0) {
            // The change position is turned into text at once. If the line also has $xncur and the
            // like, the next step loads these same variables with the reference point before the
            // line is written.
            v.var_xn = latheX(r.Machine.Tool_Change_X);
            v.var_yn = r.Machine.Tool_Change_Y;
            v.var_zn = r.Machine.Tool_Change_Z;
            sub(line, "$xtchge", formatAlone("[#var_xn]"));
            sub(line, "$ytchge", formatAlone("[#var_yn]"));
            sub(line, "$ztchge", formatAlone("[#var_zn]"));
        }
        // Noted before the substitution removes the names, because the flags are needed again
        // after the line is written, to record where the axes now stand.
        const bool used[3] = {line.Find("$xncur") >= 0, line.Find("$yncur") >= 0, line.Find("$zncur") >= 0};
        if (used[0] || used[1] || used[2]) {
            v.var_xn = latheX(r.Shape.Ref_X);
            v.var_yn = r.Shape.Ref_Y;
            v.var_zn = r.Shape.Ref_Z;
            sub(line, "$xncur", "[#var_xn]");
            sub(line, "$yncur", "[#var_yn]");
            sub(line, "$zncur", "[#var_zn]");
        }
        n.Format("%d", next);
        sub(line, "$next_tool_num", n);
        n.Format("%d", prev);
        sub(line, "$prev_tool_num", n);
        sub(line, "$comments", "[var_pprint]");
        if (line.Find("$spindle") >= 0 && v.h_s) {
            int sd = 0;
            double sv = 0;
            Pp.Get_Next_Spindle(&sd, &sv);
            Pp.Spindle_Dir = static_cast<char>(sd);
            Pp.Spindle_Speed = sv;
            v.var_s = std::fabs(sv);
            v.h_s->Word = config.m_WordFormats.Word[CWordFormatsPage::IndexOf('S')];
            // Formatting the S word alone would count as having written it. Putting back the last
            // value and text keeps the decision on later S words as it was.
            const double last = v.h_s->Last_Value;
            const CString lastText = v.h_s->Last_Text;
            const CString text = formatAlone("[#var_s]");
            v.h_s->Last_Value = last;
            v.h_s->Last_Text = lastText;
            sub(line, "$spindle", text);
        }
        const int numbering = config.m_General.Numerotation;
        Ostravel_WriteTemplateText(line);
        // The numbering setting is put back after each line, so a change made while writing one
        // line does not reach the next or the rest of the program.
        config.m_General.Numerotation = numbering;
        double* axes[3] = {&v.var_x, &v.var_y, &v.var_z};
        const double ns[3] = {v.var_xn, v.var_yn, v.var_zn};
        const char* names[3] = {"var_x", "var_y", "var_z"};
        for (int i = 0; i < 3; ++i)
            if (used[i]) {
                *axes[i] = ns[i];
                // The template has already moved this axis, so the new position becomes the known
                // one and a following move to the same place need not repeat it.
                Pp.Set_Old_Value(names[i], ns[i]);
                positioned[i] = true;
            }
    }
    const char* names[3] = {"var_x", "var_y", "var_z"};
    for (int i = 0; i < 3; ++i)
        if (!positioned[i] && !(i == 1 && r.Machine.Machine_Type == 2))
            Pp.Set_Old_Value(names[i], 999999);
    Pp.Get_Tool(Pp.Shape_Num, &tool);
    r.LengthCorrector = static_cast<int>(tool.cor_len_nb);
    if (config.m_Origins.Output_Face_Change == 2)
        Ostravel_Pp_Change_Origin();
    if (Ostravel_MillingOnLathe() && r.OpClass != 12) {
        // The value lies far outside any real angle, so the next C word is written whatever it is.
        // The mode function that follows is expanded with the current plane code.
        Pp.Set_Old_Value("var_c", -999999999999.0);
        CString fct = config.m_MillTurn.Fct[0];
        r.Ctx.PlaneCode = r.PlaneCode;
        Ostravel_ExpandText(fct, r.Ctx);
        Ostravel_WriteTemplateText(fct);
    }
    return 1;
}

// ---------------------------------------------------------------- spindle

BYTE Ostravel_Pp_Set_Spindle()
{
    COstravelRun& r = Ostravel_Run();
    CPpConfigDlg& config = *r.Config;
    COstravelVariables& v = r.Vars;
    const CToolChangePage& tc = config.m_ToolChange;
    // No stop between two operations of the same tool.
    unsigned int nextIndex = 0;
    PP_Mivo_SHAPE_INFOS s{};
    if (Pp.Spindle_Dir == 0 && Pp.Get_Shape(Pp.Shape_Num + 1, &s) &&
        Pp.Get_Tool_Number(Pp.Shape_Num + 1, &nextIndex) == 0 && static_cast<int>(nextIndex) == Pp.Tool_Num)
        return 1;
    const bool lathe = Ostravel_MillingOnLathe();
    const CString stop = lathe ? config.m_MillTurn.SPINDLE_STOP : tc.stop;
    const CString cw = lathe ? config.m_MillTurn.SPINDLE_START_CW : tc.start_cw;
    const CString ccw = lathe ? config.m_MillTurn.SPINDLE_START_CCW : tc.start_ccw;
    if (std::fabs(v.var_s) < 0.0005)
        Pp.Set_Old_Value("var_s", 0);
    v.var_s = Pp.Spindle_Speed;
    r.Dollars.Value("$spindle") = Pp.Spindle_Speed;
    v.gear_code.Empty();
    if (!tc.AUTOMATIC_GEAR_BOX) {
        // A negative speed has no fixed number of turns, so the gear is chosen for the machine's
        // maximum. Row 0 is skipped, bounds are whole numbers and inclusive, and the last matching
        // row wins: with ranges 0-1000 and 1000-4000, a speed of 1000 takes the second code.
        const double speed = v.var_s < 0 ? r.Machine.Max_Spindle : v.var_s;
        const int rows = tc.GetGearRangeCount();
        for (int row = 1; row <= rows; ++row) {
            const int from = atoi(tc.m_Grid.GetItemText(row, 0));
            const int to = atoi(tc.m_Grid.GetItemText(row, 1));
            if (from <= speed && to >= speed)
                v.gear_code = tc.m_Grid.GetItemText(row, 2);
        }
    }
    const CString sWord = config.m_WordFormats.Word[CWordFormatsPage::IndexOf('S')];
    const int dir = Pp.Spindle_Dir;
    // After a stop the next start is written in full, also at the same speed (a reversal).
    auto writeStop = [&]() {
        v.var_broche = stop;
        Ostravel_Write("[var_broche]");
        r.SpindleState = 0;
        Pp.Set_Old_Value("var_s", -1);
    };
    if (dir == 0) {
        writeStop();
        return 1;
    }
    if (dir != 1 && dir != 2)
        return 1;
    if (v.h_s) {
        if (v.var_s < 0) {
            const double positive = -v.var_s;
            v.var_s = positive;
            // Used as a test: an empty block means the speed would not be written again, so the
            // limit is not repeated either.
            Pp.Format_Bloc("[var_s]");
            if (Pp.Bloc[0]) {
                if (tc.VM.IsEmpty()) {
                    v.h_s->Word = tc.VC + sWord;
                } else {
                    // The limit comes first. Without a bracket VM is a prefix for an ordinary S
                    // word; with one it is a template, for which $spindle briefly holds the
                    // maximum. Afterwards the word takes the VC prefix for the real speed.
                    v.var_s = r.Machine.Max_Spindle;
                    if (tc.VM.Find('[') < 0) {
                        v.h_s->Word = tc.VM + sWord;
                        Ostravel_Write("[var_s]");
                    } else {
                        const double kept = r.Dollars.Value("$spindle");
                        r.Dollars.Value("$spindle") = r.Machine.Max_Spindle;
                        Ostravel_WriteTemplateText(tc.VM);
                        r.Dollars.Value("$spindle") = kept;
                        Pp.Set_Old_Value("var_s", 0);
                    }
                    v.h_s->Word = tc.VC + sWord;
                }
            }
            v.var_s = positive;
        } else {
            v.h_s->Word = tc.VR + sWord;
        }
    }
    const double last = v.h_s ? v.h_s->Last_Value : 0;
    // Nothing is written when direction and speed are both unchanged, unless a stop record has
    // asked for a full start. Without an S word handle the last speed counts as 0.
    if (!r.ForcedStart && dir == r.SpindleState && std::fabs(v.var_s - last) < 0.0005)
        return 1;
    if (tc.stop_before_reverse && r.SpindleState != 0 && r.SpindleState != dir)
        writeStop();
    CString text = dir == 1 ? cw : ccw;
    r.Ctx.PlaneCode = r.PlaneCode;
    Ostravel_ExpandText(text, r.Ctx);
    if (text.Left(1) == "#")
        text = text.Mid(1);
    v.var_broche = text;
    CString lower = text;
    lower.MakeLower();
    if (lower.Find("$spindle") >= 0)
        Pp.Set_Old_Value("var_s", v.var_s);
    // A new direction at the same speed (a tap's reversal at its bottom): the block decides on
    // the S word alone, which would then write nothing.
    else if (dir != r.SpindleState && v.h_s)
        Pp.Set_Old_Value_Str("var_s", "");
    r.ForcedStart = false;
    r.SpindleState = dir;
    if (tc.sm_2lines) {
        Ostravel_Write("[var_s][!#gear_code]");
        Ostravel_Write("[var_broche]");
    } else {
        Ostravel_Write("[var_s][!#gear_code][!var_broche]");
    }
    return 1;
}

BYTE Ostravel_Pp_SetTurretBrake()
{
    COstravelRun& r = Ostravel_Run();
    PP_Mivo_ELEMENT_INFOS e;
    if (!ReadElem(Pp.Elem_Num, e))
        return 0;
    // The value is cut to a whole number first: 1 switches the brake on, anything else releases
    // it.
    const bool on = static_cast<int>(e.Tech.Value) == 1;
    Ostravel_Write(on ? r.Config->m_MillTurn.SPINDLE_BRAKE_ON : r.Config->m_MillTurn.SPINDLE_BRAKE_OFF);
    r.Brake = on ? 1 : 0;
    return 1;
}

// ---------------------------------------------------------------- coolant

BYTE Ostravel_Pp_Set_Coolant()
{
    PP_Mivo_ELEMENT_INFOS e;
    if (!ReadElem(Pp.Elem_Num, e))
        return 0;
    // One bit for each coolant type: 5 means types 0 and 2.
    const int mask = static_cast<int>(e.Tech.Value);
    // A record of 0 stops the types that are on: its own types, none, would stop nothing and
    // leave the coolant running, marked off (so that the operation's end stops nothing either).
    COstravelRun& r = Ostravel_Run();
    Ostravel_WriteCoolant(mask != 0 ? mask : r.CoolantOnMask, 0, 0, mask != 0);
    return 1;
}

// Writes the start or stop commands of the types in mask. Between operations with the same tool,
// types that simply carry on are left out, and if both masks are equal nothing is written and the
// recorded state stays. Starting mask 3 after mask 1 with the same tool gives only the commands of
// type 1.
void Ostravel_WriteCoolant(int mask, int prevMask, int nextMask, bool on)
{
    COstravelRun& r = Ostravel_Run();
    const CToolChangePage& tc = r.Config->m_ToolChange;
    // A stop needs coolant that is on, and a start needs it off, unless the forced option asks for
    // the commands every time.
    if (!on && !r.CoolantOn)
        return;
    if (on && r.CoolantOn && !tc.forced)
        return;
    auto toolOf = [](int n, int* index) {
        unsigned int i = 0;
        if (Pp.Get_Tool_Number(n, &i) != 0)
            return false;
        *index = static_cast<int>(i);
        return true;
    };
    int t = 0;
    const bool sameBefore = Pp.Shape_Num > 0 && toolOf(Pp.Shape_Num - 1, &t) && t == Pp.Tool_Num && on && !tc.forced;
    const bool sameAfter = toolOf(Pp.Shape_Num + 1, &t) && t == Pp.Tool_Num && !on;
    if ((sameBefore && mask == prevMask) || (sameAfter && mask == nextMask))
        return;
    std::vector<CString> list;
    for (int i = 0; i < PP_COOLANT_TYPES; ++i) {
        const int bit = 1 << i;
        if (!(mask & bit))
            continue;
        if ((on && sameBefore && (prevMask & bit)) || (!on && sameAfter && (nextMask & bit)))
            continue;
        for (const CString& line : CrLfLines(on ? tc.Coolant_Start[i] : tc.Coolant_Stop[i], false))
            list.push_back(line);
    }
    // Each command once: of two entries where one ends the other, one goes.
    std::vector<CString> unique;
    for (const CString& e : list) {
        bool dup = false;
        for (CString& u : unique) {
            // The longer entry is kept, since it already contains the shorter: "M8" followed by
            // "G0 M8" leaves "G0 M8", in the place of the first.
            if (u.GetLength() >= e.GetLength() && u.Right(e.GetLength()) == e) {
                dup = true;
                break;
            }
            if (e.GetLength() > u.GetLength() && e.Right(u.GetLength()) == u) {
                u = e;
                dup = true;
                break;
            }
        }
        if (!dup)
            unique.push_back(e);
    }
    if (tc.Coolant_output) {
        for (const CString& e : unique)
            Ostravel_WriteTemplateText(e);
    } else {
        for (const CString& line : Pps_JoinCoolantLines(unique))
            Ostravel_WriteTemplateText(line);
    }
    // Recorded only after real output. The mask lets a later record of 0 know which types to stop.
    r.CoolantOn = on;
    r.CoolantOnMask = on ? mask : 0;
}

// ---------------------------------------------------------------- compensation

BYTE Ostravel_Pp_Set_Cutcom()
{
    COstravelRun& r = Ostravel_Run();
    CPpConfigDlg& config = *r.Config;
    COstravelVariables& v = r.Vars;
    int side = Pp.Cutcom_Side;
    const bool swap = (r.Machine.Machine_Type == 2 && config.m_MillTurn.InverseCorr == 1 && Ostravel_MillingOnLathe()) ||
                      (config.m_TurningCycles.InverseCorr == 1 && r.OpClass == 9);
    // Sides 0 and 1 change places when the machine's view is mirrored; side 2, the cancel, has no
    // mirror and is left alone.
    if (swap && (side == 0 || side == 1))
        side = 1 - side;
    r.CompEndPending = false;
    v.rad_corr_num = Pp.Cutcom_Value;
    r.Dollars.Value("$tool_rad_corr_num") = Pp.Cutcom_Value;
    const CString& formula = config.m_ToolChange.ToolGestCorrRadString;
    // The formula can refer to $tool_rad_corr_num, so that value is set just before.
    if (!formula.IsEmpty())
        v.rad_corr_num = EvaluateNumbers(formula, r.Dollars);
    if (side == 0 || side == 1) {
        Pp.Set_Old_Value("rad_corr_num", 0);
        // 41 compensates to the left and 42 to the right of the path. Nothing is written here; the
        // flag leaves the code pending for a later block.
        v.var_corr_rad = side == 0 ? 41 : 42;
        r.CancelHandled = false;
        r.CompStartPending = true;
    } else if (side == 2) {
        // The cancel code 40 normally stays pending for a later block too, and is skipped if the
        // cancel was already dealt with.
        if (!r.CancelHandled) {
            v.var_corr_rad = 40;
            r.CompEndPending = true;
        }
        r.CompStartPending = false;
        PP_Mivo_ELEMENT_INFOS e;
        const bool last = !ReadElem(Pp.Elem_Num + 1, e);
        if (!last && e.Type == PP_ELEM_SPLINE)
            Pp.Free_Elem(&e);
        // With no element after this one there is no later move to carry the code, so it is
        // written now in a block of its own.
        if (last)
            Ostravel_Write("[var_corr_rad]");
    }
    if (formula.IsEmpty())
        Pp.Set_Old_Value("rad_corr_num", v.rad_corr_num);
    return 1;
}
