// Operations, drilling cycles (CYCL DEF and the call at each hole) and label subprograms.
#include "TaumbrelRun.h"

#include "geometry/Vector.h"

#include "TaumbrelConfig.h"

#include <cmath>

namespace {

// The text "[#depth]" gives for a value: its word (a blank) and the number.
CString DepthText(double value)
{
    // The value travels through the shared depth variable and the result through Pp.Bloc, so each
    // call overwrites both. A format that fails gives an empty text, and the placeholder then
    // vanishes from the cycle line instead of stopping the output.
    PP_RUN_STATE& r = Taumbrel_Run();
    r.V.depth = value;
    if (Pp.Format_Bloc("[#depth]") != 0)
        return CString();
    return Pp.Bloc;
}

// The cycle-definition lines: groups of own format, the fixed names, "#" for a number.
bool Write_Cycle_Blocs(const CString& input, const char* const names[14], const CString texts[14])
{
    // For each template line the bracket groups are resolved first, then the $ names, then the
    // leading "#", because a replacement can change what the line begins with. Empty lines write
    // nothing, and the first block that fails ends the run.
    PP_RUN_STATE& r = Taumbrel_Run();
    CTaumbrelConfig& c = *r.Config;
    for (const CString& original : Taumbrel_Lines(input)) {
        if (original.IsEmpty())
            continue;
        CString line = original;
        CString kept;
        for (;;) {
            const int open = line.Find('[');
            if (open < 0)
                break;
            const int close = line.Find(']', open);
            if (close < 0) {
                line = line.Mid(open + 1);
                break;
            }
            // A group that Format_Redef_Group accepts is replaced by its result and the line is
            // scanned again from the start. Another group moves to kept with the text before it,
            // so the search cannot find it twice and the loop ends; Taumbrel_Block receives that
            // group unchanged.
            CString result;
            if (Format_Redef_Group(line.Mid(open, close - open + 1), &result)) {
                line = line.Left(open) + result + line.Mid(close + 1);
            } else {
                kept += line.Left(close + 1);
                line = line.Mid(close + 1);
            }
        }
        line = kept + line;
        // The replacements run in array order, so a name that begins another must come after it:
        // with "$depth" before "$depthinc", the latter would turn into the depth followed by
        // "inc".
        for (int k = 0; k < 14; ++k)
            line.Replace(names[k], texts[k].GetString());
        const bool numbered = !line.IsEmpty() && line[0] == '#';
        if (numbered)
            line = line.Mid(1);
        // Numbering is switched off in the shared configuration for a line without "#". It is put
        // back before the result is tested, so a failed block does not leave the program
        // unnumbered.
        const int saved = c.numerotation;
        if (!numbered)
            c.numerotation = 0;
        const bool ok = Taumbrel_Block(line);
        c.numerotation = saved;
        if (!ok)
            return false;
    }
    return true;
}

// The label number of a host subprogram number, 0 when none was given.
unsigned int LabelOf(int sub)
{
    // Looking up with find leaves the map unchanged for an unknown number. 0 can mean "none"
    // because labels are numbered from 1.
    const auto& labels = Taumbrel_Run().Labels;
    const auto it = labels.find(sub);
    return it == labels.end() ? 0 : it->second;
}

// Replaces the placeholders in a copy, so the configured call text can serve again. With label 3,
// "CALL LBL $num_sp" becomes "CALL LBL 3"; a placeholder absent from the text is simply ignored.
CString Fill_Call_Sub(const CString& call, unsigned int label, int start, int end)
{
    CString text = call;
    CString n;
    n.Format("%u", label);
    text.Replace("$num_sp", n);
    n.Format("%d", start);
    text.Replace("$start_sub_nb", n);
    n.Format("%d", end);
    text.Replace("$end_sub_nb", n);
    return text;
}

} // namespace

// Takes the shape into the run state that the hole and label functions below rely on. The hole
// counter restarts at 0 because they raise it before using it. Kind 12 leaves the coolant mask of
// the preceding shape in force.
BYTE Taumbrel_Pp_Begin_Shape()
{
    PP_RUN_STATE& r = Taumbrel_Run();
    Pp.Get_Shape(Pp.Shape_Num, &r.Shape);
    r.CycleKind = r.Shape.Strategy;
    r.HoleCounter = 0;
    if (r.Shape.Kind == 3)
        r.CoolantMask = r.Shape.Drill.Coolant;
    else if (r.Shape.Kind == 9)
        r.CoolantMask = r.Shape.Turn.Coolant;
    else if (r.Shape.Kind != 12)
        r.CoolantMask = r.Shape.Mill.Coolant;
    return 1;
}

// Returns 1 when the hole is handled as a cycle. 0 means either that the hole needs a subprogram
// or that writing failed; callers tell the two apart by r.Failed. HoleCounter must already count
// this hole, so counter 1 reads position 0. While CycleActive is set, the definition is skipped
// and only the state for the next hole is prepared.
BYTE Write_Drill_Cycle()
{
    PP_RUN_STATE& r = Taumbrel_Run();
    CTaumbrelConfig& c = *r.Config;
    CTaumbrelVars& v = r.V;
    Pp.Get_Shape(Pp.Shape_Num, &r.Shape);
    const int hole = r.HoleCounter - 1;
    PP_Mivo_CYCLE_DRILL_PHASES_INFOS ph{};
    Pp.Get_Phase(0, hole < 0 ? 0 : hole, &ph);
    if (!r.CycleActive) {
        if (ph.pause_type == 2 && ph.pass_count > 1)
            return 0;
        PP_Mivo_DRILL_POS pos{};
        Pp.Get_Hole_Position(hole < 0 ? 0 : hole, &pos);
        // Passes: a missing count comes from depth and step; 0 or a step 0 is one pass.
        int passes = ph.pass_count;
        // Depth 10 with step 3 gives 3.33, hence 4 passes. The 1e-9 keeps a quotient that rounding
        // left a hair above 3 from becoming 4.
        if (passes <= 0) {
            if (ph.pass_step <= 0 || IsEqual(ph.depth, ph.pass_step) || ph.depth < ph.pass_step)
                passes = 1;
            else
                passes = static_cast<int>(std::ceil(ph.depth / ph.pass_step - 1e-9));
        }
        // With a given count the depth is shared equally: 10 in 4 passes is 2.5 each. Without one
        // the step itself is used, so step 3 stays 3.
        const double stepinc = ph.pass_count > 0 ? ph.depth / ph.pass_count
                                                 : (ph.pass_step > 0 ? ph.pass_step : ph.depth);
        const double angle = r.Tool.orient_angle * 3.141592653589793 / 180.0;
        // Each name is paired by index with the text of the same index below, so the two arrays
        // must change together, and the longer "$depth..." names must stay ahead of "$depth".
        const char* const names[14] = {"$tool_thrds", "$tool_ret_x", "$tool_ret_y", "$feed",     "$xyzcur",
                                       "$xycur",      "$zcur",       "$retrel",     "$retabs",   "$depthinc",
                                       "$depthrel",   "$depth",      "$ph_clear_dist", "$pause"};
        CString texts[14];
        texts[0] = DepthText(r.Tool.pasdufilet);
        texts[1] = DepthText(std::cos(angle) * r.Tool.side_retract);
        texts[2] = DepthText(std::sin(angle) * r.Tool.side_retract);
        // A zero feed is replaced by 9999. The configured F word is then cut from the formatted
        // text, leaving the bare number: with the word "F", "F250" becomes "250".
        v.var_f = ph.work_feed == 0 ? 9999 : ph.work_feed;
        if (Pp.Format_Bloc("[#var_f]") == 0)
            texts[3] = CString(Pp.Bloc).Mid(c.words[TAUMBREL_F].GetLength());
        v.var_x = pos.X;
        v.var_y = pos.Y;
        v.var_z = pos.Z;
        if (Pp.Format_Bloc("[#var_x][#var_y][#var_z]") == 0)
            texts[4] = Pp.Bloc;
        if (Pp.Format_Bloc("[#var_x][#var_y]") == 0)
            texts[5] = Pp.Bloc;
        texts[6] = DepthText(pos.Z);
        texts[7] = DepthText(r.Shape.Drill.Approach_Distance);
        texts[8] = DepthText(Pp.Cur_Z);
        texts[9] = DepthText(stepinc);
        texts[10] = DepthText(ph.depth);
        texts[11] = DepthText(pos.Z - ph.depth);
        texts[12] = DepthText(ph.rapid_approach);
        texts[13] = DepthText(ph.pause_delay);
        double* t = r.Template;
        t[TV_SPINDLE] = Pp.Spindle_Speed;
        t[TV_TOOL_THRDS] = r.Tool.pasdufilet;
        t[TV_RETREL] = ph.rapid_approach;
        t[TV_RETABS] = Pp.Cur_Z;
        t[TV_PAUSE] = ph.pause_delay;
        t[TV_STEPINC] = stepinc;
        t[TV_STEPNB] = passes;
        t[TV_CLEARPLANE] = r.Shape.Drill.Approach_Distance;
        t[TV_DEPTHREL] = ph.depth;
        t[TV_DEPTH] = pos.Z - ph.depth;
        t[TV_FEED_VALUE] = 0;
        // Both feed forms are derived from the one given. With FeedUnits 1, feed 0.1 and speed
        // 1000 give 100 and 0.1; with FeedUnits 0, feed 100 gives the same pair. A stopped spindle
        // yields 0 rather than a division by zero.
        t[TV_FEED_VAL_MMPMN] = r.FeedUnits ? ph.work_feed * Pp.Spindle_Speed : ph.work_feed;
        t[TV_FEED_VAL_TRPMN] = r.FeedUnits == 1 ? ph.work_feed
                                                : (Pp.Spindle_Speed != 0 ? ph.work_feed / Pp.Spindle_Speed : 0);
        t[TV_APPABS] = t[TV_APPREL] = 0;
        t[TV_ZCUR] = pos.Z;
        t[TV_BREAK_CHIP_DIST] = ph.phase_type != 0 ? ph.up_distance_inc : 0;
        // Picks the template's index in the configuration. Kinds 0 to 2 depend on the passes: one
        // gives 0, several give 2 with a nonzero phase type, else 1. Kinds 3 to 5 are their own
        // index. Kind 6 depends on pasdufilet and the spindle direction: a nonzero value with
        // direction 1 gives 7. Other kinds stay at -1.
        int entry = -1;
        if (r.CycleKind >= 0 && r.CycleKind <= 2)
            entry = passes == 1 ? 0 : (ph.phase_type != 0 ? 2 : 1);
        else if (r.CycleKind >= 3 && r.CycleKind <= 5)
            entry = r.CycleKind;
        else if (r.CycleKind == 6)
            entry = r.Tool.pasdufilet == 0 ? (Pp.Spindle_Dir == 1 ? 6 : 8) : (Pp.Spindle_Dir == 1 ? 7 : 9);
        // The negative test must come first, as it guards the array index. Mode 1 asks for a
        // subprogram, so the caller goes on to its label handling.
        if (entry < 0 || c.cycles[entry].mode == 1)
            return 0;
        if (!Write_Cycle_Blocs(c.cycles[entry].tmpl, names, texts))
            return 0;
        // The definition alone drills nothing; this positioning block with M99 calls it at the
        // hole. CycleActive is set only after both are written, so a failure does not pass for a
        // defined cycle.
        v.var_x = pos.X;
        v.var_y = pos.Y;
        v.var_m = 99;
        v.var_f = 0;
        if (!c.modality)
            Pp.Set_Old_Value("var_f", -1);
        if (!Taumbrel_Block("[!#var_goto][#var_x][#var_y][var_f][#var_m]"))
            return 0;
        r.CycleActive = true;
    }
    // On to the next hole.
    Pp.Set_Old_Value("var_x", -999999999);
    // No hole has this coordinate, so the next X and Y count as changed even where one of them
    // repeats.
    Pp.Set_Old_Value("var_y", -999999999);
    r.AfterToolChange = false;
    // After the last hole the cycle is dropped, so the next shape writes its own definition. The
    // test also keeps the read of hole + 1 below within the positions.
    if (r.HoleCounter >= r.Shape.Holes.Position_Count) {
        r.CycleActive = false;
    } else {
        PP_Mivo_DRILL_POS cur{}, next{};
        Pp.Get_Hole_Position(hole, &cur);
        Pp.Get_Hole_Position(hole + 1, &next);
        if (!(IsEqual(cur.Z, next.Z) && IsEqual(cur.Extra_1, next.Extra_1) && IsEqual(cur.Extra_2, next.Extra_2)))
            r.Peck = cur.Z < next.Z ? 1 : -1;
    }
    return 1;
}

// Opens a subprogram body. It returns 2 when a cycle has taken the hole's place, 0 on failure and
// otherwise goes on with the body. If Taumbrel_Pp_Call_Sub has just written a call, CallWritten is
// set and nothing is opened.
BYTE Taumbrel_Pp_Begin_Sub()
{
    PP_RUN_STATE& r = Taumbrel_Run();
    CTaumbrelConfig& c = *r.Config;
    CTaumbrelVars& v = r.V;
    if (r.CallWritten)
        return 1;
    if (r.Shape.Kind == 3) {
        ++r.HoleCounter;
        if (r.CycleKind < 7)
            r.InHoleLabel = true;
        r.Positioning = 91;
        if (r.Shape.Drill.Phase_Count == 1 && Write_Drill_Cycle() == 1) {
            r.CallWritten = true;
            return 2;
        }
        // A refusal by Write_Drill_Cycle is no error: unless Failed is set, the hole carries on
        // below as a subprogram.
        if (r.Failed)
            return 0;
    }
    if (c.spManagementType == 0) {
        if (r.Level >= TAUMBREL_MAX_LEVEL) {
            Taumbrel_Fail("Trop de niveaux de sous-programmes imbriques (5 au plus)");
            return 0;
        }
        // A first label number below 1 is taken as 1: LBL 0 ends a label.
        if (v.var_def_sp_ext < 0)
            v.var_def_sp_ext = 0;
        v.var_def_sp_ext += 1;
        // Recording the label under the host's number is what lets Taumbrel_Pp_Call_Sub find it
        // later.
        r.Labels[Pp.Sub_Num] = static_cast<unsigned int>(v.var_def_sp_ext);
        // A nested label uses the slot of the level around it, before the level is raised: the
        // second label, begun at level 1, uses slot 1. A slot already open is kept, so successive
        // labels of one depth collect in the same file.
        if (r.Level > 0 && !r.Slots[r.Level].IsOpen() && !Taumbrel_OpenTempFile(r.Level))
            return 0;
        ++r.Level;
        // Saved under the raised level, so the outermost label uses index 1; Taumbrel_Pp_End_Sub
        // lowers the level first and therefore reads at Level + 1. Numbering stays off for the
        // label's blocks.
        r.SavedBlock[r.Level] = v.var_n;
        r.SavedNumbering[r.Level] = c.numerotation;
        c.numerotation = 0;
        if (!Taumbrel_Block("[#var_def_sp_ext]"))
            return 0;
        Pp.Set_Old_Value("var_x", -999999999);
        Pp.Set_Old_Value("var_y", -999999999);
        return Taumbrel_Result();
    }
    if (c.spManagementType == 1) {
        if (!Taumbrel_Block("G10"))
            return 0;
        v.var_def_sp = v.var_n;
        r.AfterToolChange = false;
        return Taumbrel_Result();
    }
    r.InHoleLabel = false;
    return 1;
}

// Writes a cycle or a label call for the host's subprogram. CallWritten is set first so that the
// begin and end functions know there is no body to open or close.
BYTE Taumbrel_Pp_Call_Sub()
{
    PP_RUN_STATE& r = Taumbrel_Run();
    const CTaumbrelConfig& c = *r.Config;
    r.CallWritten = true;
    if (r.Shape.Kind == 3) {
        ++r.HoleCounter;
        if (r.Shape.Drill.Phase_Count == 1 && Write_Drill_Cycle() == 1)
            return Taumbrel_Result();
        if (r.Failed)
            return 0;
    }
    const unsigned int label = LabelOf(Pp.Sub_Num);
    // A number that never began a label has no label to call: the host writes the body.
    if (label == 0) {
        // Clearing the flag matters here: with it set, Taumbrel_Pp_Begin_Sub would return at once
        // and the body would get no label.
        r.CallWritten = false;
        return 2;
    }
    const CString call = Fill_Call_Sub(c.callSP, label, 0, 0);
    if (Pp.Format_Bloc(call) != 0) {
        Taumbrel_Fail(CString());
        return 0;
    }
    return Write_Bloc() ? Taumbrel_Result() : 0;
}

// Closes what Taumbrel_Pp_Begin_Sub opened. After a written call it only brings the remembered
// feed and position up to the host's current ones, leaving Z alone inside a hole label.
BYTE Taumbrel_Pp_End_Sub()
{
    PP_RUN_STATE& r = Taumbrel_Run();
    CTaumbrelConfig& c = *r.Config;
    CTaumbrelVars& v = r.V;
    bool ok = true;
    if (r.CallWritten) {
        Pp.Set_Old_Value("var_f", Pp.Feed == 0 && !c.modality ? -1 : Pp.Feed);
        Pp.Set_Old_Value("var_x", Pp.Cur_X);
        Pp.Set_Old_Value("var_y", Pp.Cur_Y);
        if (!r.InHoleLabel)
            Pp.Set_Old_Value("var_z", Pp.Cur_Z);
        r.CallWritten = false;
    } else if (c.spManagementType == 0 && r.Level > 0) {
        r.Positioning = 90;
        // The end mark is written while Level still counts this label; only then is the level
        // lowered.
        ok = Taumbrel_Block("LBL 0");
        --r.Level;
        if (ok && r.Level == 0) {
            // The nested labels follow the outermost one in the label file.
            FILE* out = r.Slots[0].File;
            // Slots are opened from 1 upward without gaps, so the first closed one ends the
            // copying. Each is closed after its copy, so the next outermost label starts with new
            // files and no body is appended twice.
            for (int k = 1; ok && k < TAUMBREL_SLOTS && r.Slots[k].IsOpen(); ++k) {
                FILE* f = r.Slots[k].File;
                // A write that did not reach the file shows at the flush; rewind clears the flag.
                if (fflush(f) != 0 || ferror(f)) {
                    Taumbrel_Fail("Impossible d'ecrire le fichier: " + r.Slots[k].Name);
                    ok = false;
                    r.Slots[k].Close();
                    break;
                }
                rewind(f);
                char buffer[4096];
                size_t n;
                while (ok && (n = fread(buffer, 1, sizeof buffer, f)) > 0)
                    ok = out && fwrite(buffer, 1, n, out) == n;
                if (!ok || ferror(f) || (out && ferror(out))) {
                    Taumbrel_Fail("Impossible d'ecrire le fichier: " + r.Slots[0].Name);
                    ok = false;
                }
                r.Slots[k].Close();
            }
        }
        if (ok) {
            // The block number and numbering are restored before the call, which belongs to the
            // surrounding program and not to the label.
            v.var_n = r.SavedBlock[r.Level + 1];
            c.numerotation = r.SavedNumbering[r.Level + 1];
            // Taumbrel_Pp_Call_Sub counts the hole again, so the count is taken back first: hole 1
            // goes from 1 to 0 and back to 1. CallWritten is cleared afterwards, or the next
            // subprogram would be taken as already called.
            --r.HoleCounter;
            ok = Taumbrel_Pp_Call_Sub() != 0;
            r.CallWritten = false;
        }
    } else if (c.spManagementType == 1) {
        r.Positioning = 90;
        ok = Taumbrel_Block("G11");
    }
    r.Positioning = 90;
    r.InHoleLabel = false;
    return ok ? Taumbrel_Result() : 0;
}
