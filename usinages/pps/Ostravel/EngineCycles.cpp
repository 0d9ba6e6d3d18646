// Drilling cycles, subprograms, the operation's cycle start and end, and the technology
// records of turning and threading.
#include "Engine.h"

#include "base/filesys.h"

#include "PpConfigDlg.h"
#include "ProgramFrame.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <string>

namespace {

bool Near(double a, double b, double d) { return std::fabs(a - b) < d; }

bool IsIncremental(const COstravelRun& r) { return r.Config->m_Misc.Incremental_moves_type != 0; }

// The X, Y, Z words with their configured texts again.
void ConfiguredWords(COstravelRun& r)
{
    // Incremental motion can replace these texts by "X/" or "U" (see IncrementalWords in
    // EngineMotion.cpp). The configured texts must be back before absolute coordinates go out
    // again. A word that was not declared has a null handle and is passed over.
    const CWordFormatsPage& w = r.Config->m_WordFormats;
    if (r.Vars.h_x)
        r.Vars.h_x->Word = w.Word[CWordFormatsPage::IndexOf('X')];
    if (r.Vars.h_y)
        r.Vars.h_y->Word = w.Word[CWordFormatsPage::IndexOf('Y')];
    if (r.Vars.h_z)
        r.Vars.h_z->Word = w.Word[CWordFormatsPage::IndexOf('Z')];
}

// The path number of a subprogram; a number outside the table of known ones is refused.
bool PathNumberOf(COstravelRun& r, unsigned* out)
{
    // Looked up with find, not with the index operator, which would insert an unknown number with
    // path 0 and make it look known from then on. On failure 'out' is still set to 0, a value the
    // section merge goes on with.
    const auto it = r.PathNumbers.find(Pp.Sub_Num);
    if (it == r.PathNumbers.end()) {
        *out = 0;
        return false;
    }
    *out = it->second;
    return true;
}

// Accepts 0 to 999999. The number comes from the host and becomes a key of PathNumbers, so
// Begin_Sub checks it before a path number is assigned.
bool SubNumberAcceptable()
{
    return Pp.Sub_Num >= 0 && Pp.Sub_Num < 1000000;
}

// The names of a subprogram line, as the path start and the calls replace them.
void SubNames(CString& l, COstravelRun& r, unsigned path, int startNb, int startNbP1)
{
    // Works on the caller's copy of one line. "$start_sub_nb" is the beginning of
    // "$start_sub_nb_p1", so the longer name is replaced first. The tool number and part name come
    // from the run, the other values from the caller.
    COstravelVariables& v = r.Vars;
    CString n;
    n.Format("%u", path);
    Ostravel_SubstituteName(l, "$num_sp", n, r.Dollars, v, r.PlaneCode);
    n.Format("%d", startNbP1);
    Ostravel_SubstituteName(l, "$start_sub_nb_p1", n, r.Dollars, v, r.PlaneCode);
    n.Format("%d", startNb);
    Ostravel_SubstituteName(l, "$start_sub_nb", n, r.Dollars, v, r.PlaneCode);
    n.Format("%d", r.Tool.pocket_number);
    Ostravel_SubstituteName(l, "$tool_num", n, r.Dollars, v, r.PlaneCode);
    Ostravel_SubstituteName(l, "$partno", v.var_partno, r.Dollars, v, r.PlaneCode);
}

// The table says when the text is due: 0 at the start of the operation's cycle, 1 at its end. Row
// and column come from Ostravel_LaserCell; a cell outside the table writes nothing instead of
// reading past it.
void WriteSequence(COstravelRun& r, int table, int row, int column)
{
    if (column >= 0 && column < PP_SEQ_KINDS && row >= 0 && row < PP_SEQ_GROUPS)
        Ostravel_WriteTemplateText(r.Config->m_Sequence.Fct[table][row][column]);
}

// True when the frame's origin and the first two of the four angles are all within 0.0005 of zero.
// Begin_Cycle and End_Cycle put the same question, so the mill-turn start text and its end text go
// out under the same condition.
bool FrameAtZero(COstravelRun& r, const double angles[4])
{
    return std::fabs(r.Frame.Origin_X) < 0.0005 && std::fabs(r.Frame.Origin_Y) < 0.0005 &&
           std::fabs(r.Frame.Origin_Z) < 0.0005 && std::fabs(angles[0]) < 0.0005 && std::fabs(angles[1]) < 0.0005;
}

// Machine type 2 is the lathe. Classes 9 and 12 never qualify, and the hole class 3 does so only
// for cycle types 7 and 9; any other class on a lathe does.
bool MillTurnCycleCase(COstravelRun& r)
{
    return r.Machine.Machine_Type == 2 &&
           ((r.OpClass != 3 && r.OpClass != 9 && r.OpClass != 12) ||
            (r.OpClass == 3 && (r.CycleType == 7 || r.CycleType == 9)));
}

} // namespace

// ---------------------------------------------------------------- drilling cycles

bool Ostravel_DrillCycle()
{
    COstravelRun& r = Ostravel_Run();
    COstravelVariables& v = r.Vars;
    COstravelDollars& d = r.Dollars;
    const CDrillCyclesPage& dc = r.Config->m_DrillCycles;
    PP_Mivo_SHAPE_INFOS shape{};
    Pp.Get_Shape(Pp.Shape_Num, &shape);
    // The caller has already counted this hole, so HoleCounter is one ahead of the zero-based
    // index. For the first hole the counter is 1, 'hole' is 0, and HoleCounter itself is the index
    // of the following hole.
    const int hole = r.HoleCounter - 1;
    PP_Mivo_CYCLE_DRILL_PHASES_INFOS ph{};
    Pp.Get_Phase(0, hole, &ph);
    const int holes = shape.Holes.Position_Count;
    // The values and the cycle text are prepared only when no cycle is running. For the later
    // holes of a running cycle only the cancel test at the end of the function is made. Returning
    // false hands the hole back to the caller, which lets it go out as ordinary moves.
    if (!r.CycleActive) {
        if (ph.phase_type == 2 && ph.pass_count > 1)
            return false;
        // A cycle carries one phase: the holes of several phases go out as the path's moves
        // (with a cycle for the first phase, the later ones were never drilled).
        if (shape.Drill.Phase_Count > 1)
            return false;
        PP_Mivo_DRILL_POS p{};
        Pp.Get_Hole_Position(hole, &p);
        d.Value("$xcur") = p.X;
        d.Value("$ycur") = p.Y;
        if (r.CycleType >= 0 && r.CycleType <= 6)
            v.var_z = p.Z;
        // Plane code 3 drills towards positive values, so the depth changes sign. With the hole at
        // Z 10 and a phase depth of 5, "$depth" is 10 - 5 = 5 normally and 10 + 5 = 15 for code 3.
        const double depth = r.PlaneCode == 3 ? -ph.depth : ph.depth;
        d.Value("$retabs") = Pp.Cur_Z;
        // A phase without a work feed takes the machine's highest feed. The result also goes to
        // var_f, from which the rate index is looked up elsewhere.
        const double feed = std::fabs(ph.work_feed) < 0.0005 ? r.Machine.Max_Feed : ph.work_feed;
        v.var_f = feed;
        d.Value("$feed_value") = feed;
        d.Value("$depth") = p.Z - depth;
        d.Value("$depthrel") = depth;
        d.Value("$retrel") = ph.up_distance_inc;
        d.Value("$pause") = ph.pause_delay;
        d.Value("$tool_thrds") = r.Tool.pasdufilet;
        d.Value("$spindle") = Pp.Spindle_Speed;
        d.Value("$orientangle") = r.Tool.orient_angle;
        d.Value("$sideretract") = r.Tool.side_retract;
        d.Value("$zcur") = p.Z;
        d.Value("$feed_val_mmpmn") = Ostravel_FeedPerMinute(feed);
        d.Value("$feed_val_trpmn") = Ostravel_FeedPerRevolution(feed);
        // A pass count wins over a pass step. Depth 10 in 4 passes gives steps of 2.5.
        if (ph.pass_count > 0) {
            d.Value("$stepinc") = depth / ph.pass_count;
            d.Value("$stepnb") = ph.pass_count;
        } else if (ph.pass_step > 0) {
            const double s = ph.pass_step;
            // With a step of 3, depth 10 needs ceil(3.33) = 4 steps. Depth 3.0003 counts as one
            // step; without the tolerance, rounding noise would add a second, empty one.
            const bool one = depth <= s || Near(depth, s, 0.0005);
            d.Value("$stepinc") = s;
            d.Value("$stepnb") = one ? 1 : std::ceil(depth / s);
        }
        PP_Mivo_DRILL_POS nextHole = p;
        Pp.Get_Hole_Position(r.HoleCounter, &nextHole);
        const double clearance = shape.Drill.Approach_Distance;
        // Approach type 1 gives the clearance plane as an absolute height, other types as a
        // distance above the hole. With the hole at Z 10, an absolute 50 gives an incremental 40,
        // and a distance of 5 gives an absolute 15.
        if (shape.Drill.Approach_Type == 1) {
            d.Value("$clearplane_abs") = clearance;
            d.Value("$clearplane_inc") = clearance - p.Z;
        } else {
            d.Value("$clearplane_inc") = clearance;
            d.Value("$clearplane_abs") = clearance + p.Z;
        }
        // Tested only after the template values were filled, so "$depth", "$feed_value", var_f and
        // the others describe this hole even when no cycle is written for it.
        if (r.CycleType > 6 || !Ostravel_CycleManagesApproach())
            return false;
        const int t = r.CycleType;
        const bool breakSet = ph.pause_type != 0;
        CString block;
        auto formatted = [&](int entry) {
            CString out;
            const std::string tmpl = dc.m_Cycles[entry].Template.GetString();
            const CString rate = CString();
            char buf[512];
            snprintf(buf, sizeof buf, tmpl.c_str(), r.Vars.AxisLetters[2].GetString(),
                     Ostravel_RateIndex(d.Value("$feed_val_trpmn")), "[''4.3$depth]");
            out = buf;
            return out;
        };
        if (t <= 2) {
            block = formatted(t);
            if (breakSet && !block.IsEmpty() && !r.Ngc)  // the PECK line's chip-break mark
                block = block.Left(block.GetLength() - 1) + "1";
            else
                d.Value("$break_chip_dist") = 0;
            if (breakSet && d.Value("$stepnb") > 1)
                block = dc.m_Cycles[2].Template;
        } else if (t <= 5) {
            block = dc.m_Cycles[t].Template;
            if (!breakSet)
                d.Value("$break_chip_dist") = 0;
        } else {
            d.Value("$break_chip_dist") = breakSet ? ph.up_distance_inc : 0;
            const bool noPitch = std::fabs(r.Tool.pasdufilet) < 0.0005;
            const bool cw = Pp.Spindle_Dir == 1;
            // Type 6 chooses its template by the tool's pitch and the spindle direction. Without a
            // pitch it is entry 6 clockwise and 8 otherwise; with a pitch, 7 and 9. A pitch of 1.5
            // with Spindle_Dir 1 takes entry 7.
            block = dc.m_Cycles[noPitch ? (cw ? 6 : 8) : (cw ? 7 : 9)].Template;
        }
        // Called before the cycle text, so that whatever the spindle writer puts out stands ahead
        // of the first drilling block.
        if (r.ForcedStart)
            Ostravel_Pp_Set_Spindle();
        Ostravel_WriteTemplateText(block);
        r.CycleActive = true;
    }
    // After the last hole the cycle is cancelled: with three holes this happens when the counter
    // reaches 3.
    if (r.HoleCounter >= holes) {
        Ostravel_Write(dc.cycle_cancel);
        r.CycleActive = false;
    } else {
        PP_Mivo_DRILL_POS a{}, b{};
        Pp.Get_Hole_Position(hole, &a);
        Pp.Get_Hole_Position(r.HoleCounter, &b);
        // The next hole can share the running cycle only if its Z and both extra values agree,
        // because depth and planes were fixed when the cycle was written. Otherwise the cycle is
        // cancelled, the next hole sets up its own, and FirstMove makes the next straight element
        // use its first-move lines.
        const bool same = Near(a.Extra_1, b.Extra_1, 0.0005) && Near(a.Extra_2, b.Extra_2, 0.0005) && Near(a.Z, b.Z, 0.0005);
        if (!same) {
            Ostravel_Write(dc.cycle_cancel);
            r.CycleActive = false;
            r.FirstMove = true;
        }
    }
    return true;
}

// ---------------------------------------------------------------- subprograms

BYTE Ostravel_Pp_Begin_Sub()
{
    COstravelRun& r = Ostravel_Run();
    COstravelVariables& v = r.Vars;
    CPpConfigDlg& config = *r.Config;
    CSubprogramPage& sp = config.m_Subprogram;
    // A body that belongs to a subprogram already called writes no header and counts no hole.
    if (r.CalledSub)
        return 1;
    bool tried = false;
    if (r.OpClass == 3) {
        ++r.HoleCounter;
        if (r.CycleType < 7 && !r.Ngc)
            r.ZOnly = true;
        if (r.Shape.Holes.Drill_Cycle == 1) {
            tried = true;
            // When a drilling cycle took the hole, CalledSub is set, so End_Sub only
            // resynchronizes the position and neither closes a section nor writes a call.
            if (Ostravel_DrillCycle()) {
                r.CalledSub = true;
                return 2;
            }
        }
    }
    // A hole's body is written in increments so that the same section can be called at every hole.
    // A single hole is not worth a section: type 2 is put into the configuration itself for it,
    // and End_Sub or End_Shape must take it out again.
    if (r.OpClass == 3 && !(tried && sp.Sp_Management_Type == 2)) {
        if (!r.Ngc)  // RS274NGC bodies stay absolute
            v.var_abs_incre = 91;
        if (IsIncremental(r))
            Pp.Set_Old_Value("var_abs_incre", 91);
        if (r.Shape.Holes.Position_Count < 2)
            sp.Sp_Management_Type = 2;
    }
    CGeneralPage& g = config.m_General;
    // The end-of-block characters are emptied while the header lines are written. Each return
    // below has to put them back, or all later blocks would lose them.
    const CString endBlock = g.Char_End_Block;
    g.Char_End_Block.Empty();
    if (sp.Sp_Management_Type == 0) {
        if (!SubNumberAcceptable()) {
            g.Char_End_Block = endBlock;
            Ostravel_Fail("Numero de sous-programme refuse.");
            return 0;
        }
        // Path numbers skip multiples of ten: 9 is followed by 11, and 19 by 21. The number is
        // filed under the host's subprogram number, where Call_Sub finds it.
        v.var_def_sp_ext += 1;
        if (static_cast<long long>(v.var_def_sp_ext) % 10 == 0)
            v.var_def_sp_ext += 1;
        const unsigned path = static_cast<unsigned>(v.var_def_sp_ext);
        r.PathNumbers[Pp.Sub_Num] = path;
        COstravelBlockWriter& w = *r.Writer;
        // Inside an open section the nested body gets a temporary file of its own, one slot
        // further. With Level 1 it goes to slot 2, and Ostravel_MergeSections later appends it to
        // slot 1.
        if (w.Level > 0) {
            const int level = w.Level + 1;
            if (level >= PP_SECTION_SLOTS) {
                g.Char_End_Block = endBlock;
                Ostravel_Fail("Trop de sous-programmes imbriques.");
                return 0;
            }
            FILE* f = Ostravel_OpenSectionFile(&w.SectionNames[level]);
            if (!f) {
                g.Char_End_Block = endBlock;
                return 0;
            }
            w.Sections[level] = f;
        }
        ++w.Level;
        const int numbering = g.Numerotation;
        // Line numbering is off for the header lines only. It comes back before the body, whose
        // own counter starts below, while the outer counter waits in SavedLineCounter.
        g.Numerotation = 0;
        // The names are replaced at every level: a group such as "[''4$num_sp]" left for the
        // merge would reach the host unreplaced and come out mangled.
        for (CString l : Ostravel_StartLines(sp.Start_SP)) {
            SubNames(l, r, path, static_cast<int>(v.var_def_sp), Ostravel_RateIndex(v.var_f));
            Ostravel_Write(l);
        }
        r.SavedLineCounter = v.var_n;
        g.Numerotation = numbering;
        const int k = static_cast<int>(std::log(static_cast<double>(path)));
        v.var_n = path / std::pow(10.0, k);
    } else {
        // Without a section the body stands in the main text, so the incremental mode set above
        // for a hole is undone and coordinates are absolute again.
        v.var_abs_incre = 90;
        r.ZOnly = false;
        if (IsIncremental(r)) {
            v.AxisLetters[0] = "X";
            v.AxisLetters[1] = "Y";
            v.AxisLetters[2] = "Z";
            Pp.Set_Old_Value("var_abs_incre", 90);
        }
    }
    g.Char_End_Block = endBlock;
    return 1;
}

// Writes the lines that call a subprogram defined earlier. It serves as an entry point, and
// End_Sub also uses it to make the first call just after the definition. In an operation of class
// 3 each call counts one hole and first tries the drilling cycle, which replaces the call when it
// succeeds.
BYTE Ostravel_Pp_Call_Sub()
{
    COstravelRun& r = Ostravel_Run();
    COstravelVariables& v = r.Vars;
    const CSubprogramPage& sp = r.Config->m_Subprogram;
    r.CalledSub = true;
    if (r.OpClass == 3) {
        ++r.HoleCounter;
        if (r.Shape.Holes.Drill_Cycle == 1 && Ostravel_DrillCycle())
            return 1;
    }
    if (sp.Sp_Management_Type == 2)
        return 2;
    if (sp.Sp_Management_Type != 0 && sp.Sp_Management_Type != 1)
        return 1;
    // The called section brings its own path start, so one still pending for the caller is
    // dropped.
    r.PathStartPending = false;
    v.var_def_sp = Ostravel_RateIndex(v.var_f);
    unsigned path = 0;
    if (!PathNumberOf(r, &path)) {
        Ostravel_Fail("Numero de sous-programme inconnu.");
        return 0;
    }
    for (CString l : Ostravel_StartLines(sp.Call_SP)) {
        SubNames(l, r, path, static_cast<int>(v.var_def_sp), Ostravel_RateIndex(v.var_f));
        Ostravel_Write(l);
    }
    return 1;
}


// Expects the sections to be closed, with Level already 0. Slots from 2 up are copied in ascending
// order behind the content of slot 1, and their files are removed.
bool Ostravel_MergeSections()
{
    COstravelRun& r = Ostravel_Run();
    COstravelVariables& v = r.Vars;
    COstravelBlockWriter& w = *r.Writer;
    const int inc = r.Config->m_General.Inc_Num;
    unsigned path = 0;
    PathNumberOf(r, &path);
    for (int level = 2; level < PP_SECTION_SLOTS; ++level) {
        FILE* f = w.Sections[level];
        if (!f)
            continue;
        // The file was written until now. C requires a flush or a repositioning before the same
        // stream is read.
        fflush(f);
        rewind(f);
        std::string line;
        // An int, so that end of file stays distinct from a byte of value 255.
        int c;
        bool ok = !ferror(f);
        auto flush = [&]() {
            CString l = line.c_str();
            CString n;
            auto num = [&](const char* name, long long value) {
                n.Format("%lld", value);
                l.Replace(name, n);
            };
            const long long startNb = static_cast<long long>(v.var_def_sp);
            const long long endNb = static_cast<long long>(r.SubEndCounter);
            const long long lineNb = static_cast<long long>(v.var_n);
            num("$num_sp", path);
            // Replace works on plain text, so the longer names go before their own beginnings:
            // "$start_sub_nb" first would leave a stray "_p1". With line counter 100 and increment
            // 10, "$line_nb" becomes 110, "$line_nb_p1" 120 and "$line_nb_p2" 130.
            num("$start_sub_nb_p1", startNb + inc);
            num("$start_sub_nb", startNb);
            num("$end_sub_nb_p1", endNb + inc);
            num("$end_sub_nb", endNb);
            num("$line_nb_p1", lineNb + 2 * inc);
            num("$line_nb_p2", lineNb + 3 * inc);
            num("$line_nb", lineNb + inc);
            num("$tool_num", r.Tool.pocket_number);
            l.Replace("$partno", v.var_partno);
            FILE* first = w.Sections[1];
            if (!first || fputs(l.GetString(), first) < 0)
                ok = false;
            line.clear();
        };
        // Whole lines, whatever their length.
        while ((c = fgetc(f)) != EOF) {
            line += static_cast<char>(c);
            if (c == '\n')
                flush();
        }
        // A last line without a line end is still copied.
        if (!line.empty())
            flush();
        if (ferror(f))
            ok = false;
        // Closing, clearing the slot and deleting the file come before the failure is reported, so
        // a broken section is not merged a second time.
        fclose(f);
        w.Sections[level] = nullptr;
        DeleteFile(w.SectionNames[level]);
        w.SectionNames[level].Empty();
        if (!ok) {
            Ostravel_Fail("Impossible d'ecrire le fichier:" + r.Output.SectionName);
            return false;
        }
    }
    return true;
}

// Closes a body in one of two ways. A body just defined gets its end lines and then its first
// call; a body that was already called only has the host's idea of the position refreshed. Both
// end in absolute mode.
BYTE Ostravel_Pp_End_Sub()
{
    COstravelRun& r = Ostravel_Run();
    COstravelVariables& v = r.Vars;
    CPpConfigDlg& config = *r.Config;
    CSubprogramPage& sp = config.m_Subprogram;
    COstravelBlockWriter& w = *r.Writer;
    const int inc = config.m_General.Inc_Num;
    if (!r.CalledSub && (sp.Sp_Management_Type == 0 || sp.Sp_Management_Type == 1)) {
        v.var_abs_incre = 90;
        if (IsIncremental(r)) {
            ConfiguredWords(r);
            Pp.Set_Old_Value("var_abs_incre", 90);
        } else {
            Ostravel_Write("[var_abs_incre]");
        }
        if (!sp.End_SP.IsEmpty()) {
            Ostravel_Write(sp.End_SP);
            r.SubEndCounter = v.var_n;
        } else {
            // Without an end text, the end number is that of the line which would come next.
            r.SubEndCounter = v.var_n + inc;
        }
        // Only the outermost section triggers the merge. A subprogram nested in a path leaves
        // Level at 1 here, and its file waits until the path itself closes.
        if (w.Level > 0)
            --w.Level;
        if (w.Level == 0 && !Ostravel_MergeSections())
            return 0;
        if (sp.Sp_Management_Type == 0) {
            // Begin_Sub counted this hole and the call below counts it again. Taking one off first
            // keeps the counter right: 1, then 0, then 1.
            --r.HoleCounter;
            v.var_n = r.SavedLineCounter;
        }
        if (!Ostravel_Pp_Call_Sub())
            return 0;
    } else if (r.CalledSub) {
        Pp.Set_Old_Value("var_f", Pp.Feed);
        // The lathe conversion works in place on the shared variables, so they are saved, used for
        // the tool's position and restored. The old values must be in written units: on a lathe
        // with diameters, a current X of 10 is remembered as 20.
        const double keep[6] = {v.var_x, v.var_y, v.var_z, v.var_a, v.var_b, v.var_c};
        v.var_x = Pp.Cur_X;
        v.var_y = Pp.Cur_Y;
        v.var_z = Pp.Cur_Z;
        Ostravel_LatheConversion();
        Pp.Set_Old_Value("var_x", v.var_x);
        Pp.Set_Old_Value("var_y", v.var_y);
        Pp.Set_Old_Value("var_z", v.var_z);
        v.var_x = keep[0];
        v.var_y = keep[1];
        v.var_z = keep[2];
        v.var_a = keep[3];
        v.var_b = keep[4];
        v.var_c = keep[5];
    }
    r.CalledSub = false;
    // Takes back the type 2 that Begin_Sub set for a single hole.
    if (r.OpClass == 3 && r.Shape.Holes.Position_Count < 2 && !r.Ngc)
        sp.Sp_Management_Type = 0;
    v.var_abs_incre = 90;
    r.ZOnly = false;
    if (IsIncremental(r)) {
        ConfiguredWords(r);
        Pp.Set_Old_Value("var_abs_incre", 90);
    }
    return 1;
}

// ---------------------------------------------------------------- operation cycle start and end

BYTE Ostravel_Pp_Begin_Cycle()
{
    COstravelRun& r = Ostravel_Run();
    COstravelVariables& v = r.Vars;
    if (r.OpClass == 9 && (r.CutType == 5 || r.CutType == 9))
        r.TurningCycle = true;
    int row = 0, column = 0;
    Ostravel_LaserCell(row, column);
    WriteSequence(r, 0, row, column);
    auto cref = [&]() {
        const CString text = r.Config->m_MillTurn.CREF;
        char* end = nullptr;
        const double value = strtod(text.GetString(), &end);
        // The reference angle is taken from the configuration only when the entire text is a
        // number: "12.5" counts, while "12.5x" or an empty text falls back to the current var_c.
        r.CRef = (!text.IsEmpty() && end && *end == 0) ? value : v.var_c;
        r.Dollars.Value("$var_c") = v.var_c;
    };
    if (MillTurnCycleCase(r)) {
        double angles[4] = {0, 0, 0, 0};
        Pp.GetRotAngles(Pp.Shape_Num, &angles[0], &angles[1], &angles[2], &angles[3]);
        int dir = 0;
        double speed = 0;
        // The coming spindle data are fetched and written before the mill-turn start text.
        Pp.Get_Next_Spindle(&dir, &speed);
        Pp.Spindle_Dir = static_cast<char>(dir);
        Pp.Spindle_Speed = speed;
        Ostravel_Pp_Set_Spindle();
        if (FrameAtZero(r, angles)) {
            Ostravel_WriteTemplateText(r.Config->m_MillTurn.Fct[1]);
            r.MillTurn = true;
        }
        cref();
    } else if (r.Machine.Machine_Type == 2 && r.OpClass == 3 && !r.Tool.broche_fixe) {
        cref();
    }
    return 1;
}

BYTE Ostravel_Pp_End_Cycle()
{
    COstravelRun& r = Ostravel_Run();
    if (r.CoolantOn) {
        unsigned int nextIndex = 0;
        PP_Mivo_SHAPE_INFOS s{};
        // Coolant stays on between operations only if the next one exists, keeps the tool and
        // wants the same coolant. Otherwise it is switched off here, with 0 as the next mask when
        // the tool changes.
        const bool sameNext = Pp.Get_Shape(Pp.Shape_Num + 1, &s) && Pp.Get_Tool_Number(Pp.Shape_Num + 1, &nextIndex) == 0 &&
                              static_cast<int>(nextIndex) == Pp.Tool_Num;
        if (!(sameNext && r.NextCoolant == r.CurCoolant))
            Ostravel_WriteCoolant(r.CurCoolant, r.PrevCoolant, sameNext ? r.NextCoolant : 0, false);
        r.CoolantOn = false;
    }
    if (MillTurnCycleCase(r)) {
        double angles[4] = {0, 0, 0, 0};
        Pp.GetRotAngles(Pp.Shape_Num, &angles[0], &angles[1], &angles[2], &angles[3]);
        if (FrameAtZero(r, angles))
            Ostravel_WriteTemplateText(r.Config->m_MillTurn.Fct[2]);
        r.CRef = 0;
        r.MillTurn = false;
        // No real angle has this value, so the next C word counts as changed and is written.
        Pp.Set_Old_Value("var_c", -999999999999.0);
    }
    int row = 0, column = 0;
    Ostravel_LaserCell(row, column);
    WriteSequence(r, 1, row, column);
    return 1;
}

BYTE Ostravel_Pp_End_Shape()
{
    COstravelRun& r = Ostravel_Run();
    r.Skip = false;
    r.ThreadPass = false;
    // Undoes the subprogram type that a single hole may have changed during the operation.
    r.Config->m_Subprogram.Sp_Management_Type = r.Ngc ? r.ConfiguredSpType : 0;
    if (!r.OriginName.IsEmpty() && !r.Ngc)
        Ostravel_WriteTemplateText("OFF " + r.OriginName + " ");
    return r.Failed ? 0 : 1;
}

// ---------------------------------------------------------------- technology records

BYTE Ostravel_Pp_Tech_Infos()
{
    COstravelRun& r = Ostravel_Run();
    COstravelDollars& d = r.Dollars;
    const CTurningCyclesPage& tp = r.Config->m_TurningCycles;
    PP_Mivo_ELEMENT_INFOS e{};
    // After this read, every case must leave the switch by break, not by return, so that the
    // element is freed at the end.
    if (Pp.Get_Elem(static_cast<unsigned int>(Pp.Elem_Num), &e) != 0)
        return 0;
    const int t = r.CycleType >= 0 && r.CycleType < PP_TURN_ENTRIES ? r.CycleType : 0;
    const CTurningCycleEntry& cycle = tp.m_Cycles[t];
    // The diameter comes first, then the turret side: a radius of 10 becomes 20, or -20 with the
    // inverted turret.
    auto latheX = [&](double x) {
        if (tp.Xvalues_type_radius == 0)
            x *= 2;
        if (tp.TourelleInverseX == 1)
            x = -x;
        return x;
    };
    auto slices = [](const CString& s) { return s.Find("$filet_slices_nb") >= 0 || s.Find("$filet_slices_depth") >= 0; };
    BYTE result = 1;
    switch (e.Tech.Kind) {
    case 19: {
        d.Value("$x_start_filet_end_tool_dim") = e.Tech.Point_X;
        d.Value("$z_start_filet_end_tool_dim") = e.Tech.Point_Z;
        const unsigned count = Pp.Get_Part_Profile_Count();
        const int back = static_cast<int>(e.Tech.Value);
        // The value counts elements back from the end of the part profile: with 5 elements, 1
        // means index 4 and 5 means index 0. Anything outside that range, or an element that is
        // not a segment, leaves the part names as they were.
        if (back >= 1 && static_cast<unsigned>(back) <= count) {
            PP_Mivo_ELEMENT_INFOS p{};
            if (Pp.Get_Part_Profile_Elem(count - static_cast<unsigned>(back), &p) == 0 && p.Type == PP_ELEM_SEGMENT) {
                d.Value("$x_start_part_elem") = latheX(p.Start_X);
                d.Value("$z_start_part_elem") = p.Start_Z;
                d.Value("$x_end_part_elem") = latheX(p.End_X);
                d.Value("$z_end_part_elem") = p.End_Z;
            }
        }
        break;
    }
    case 20:
        // A template that names the slices describes the whole thread at once. It was written at
        // the first such record, so the records of the following passes are passed over.
        if (r.Skip && slices(r.ThreadTemplate))
            break;
        d.Value("$x_end_filet_end_tool_dim") = e.Tech.Point_X;
        d.Value("$z_end_filet_end_tool_dim") = e.Tech.Point_Z;
        d.Value("$filet_pitch_1") = r.Shape.Turn.Thread_Step;
        d.Value("$filet_pitch_2") = r.Shape.Turn.Thread_Step_2;
        d.Value("$filet_cone_angle") = (r.Shape.Turn.Thread_Angle - M_PI) * 180 / M_PI;
        d.Value("$filet_depth") = r.Shape.Turn.Thread_Depth;
        d.Value("$filet_last_slice_depth") = r.Shape.Turn.Pass;
        d.Value("$filet_slices_nb") = r.Shape.Turn.Thread_Count;
        // The last pass is taken off before dividing: depth 1.2 with a last pass of 0.2 and 5
        // slices gives 0.2 for each.
        d.Value("$filet_slices_depth") = r.Shape.Turn.Thread_Count > 0
                                             ? (r.Shape.Turn.Thread_Depth - r.Shape.Turn.Pass) / r.Shape.Turn.Thread_Count
                                             : 0;
        r.ThreadTemplate = cycle.Threading;
        if (slices(r.ThreadTemplate)) {
            Ostravel_WriteTemplateText(r.ThreadTemplate);
            // From here the straight elements, arcs, splines and polylines write nothing, because
            // the cycle does the cutting. Record 35 or the end of the operation lifts this.
            r.Skip = true;
        }
        break;
    case 29:
    case 30:
        break;
    case 33:
        r.ThreadPass = r.Ngc && r.OpClass == 9 && r.CutType == 5 && r.Shape.Turn.Thread_Step > 0.0005;
        d.Value("$feed_value") = r.Vars.var_f;
        if (r.TurningCycle) {
            CString text = cycle.Preparation;
            text.Replace("$move_type", "[#!var_goto]");
            r.Vars.var_goto = 0;
            Ostravel_WriteTemplateText(text);
        }
        if (r.OpClass == 9)
            r.ThreadTemplate = cycle.Threading;
        if (cycle.ToolReturn)
            result = 2;
        break;
    case 34:
        r.ThreadPass = false;
        r.TurningCycle = false;
        if (cycle.ToolReturn)
            result = 2;
        break;
    case 35:
        r.Skip = false;
        Ostravel_WriteTemplateText(cycle.Cancel);
        break;
    default:
        break;
    }
    Pp.Free_Elem(&e);
    return result;
}
