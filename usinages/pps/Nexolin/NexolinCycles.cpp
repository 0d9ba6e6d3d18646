// Operations, canned drilling cycles, the three forms of subprograms, tool records and the
// technology records.
#include "NexolinRun.h"

#include "base/msgbox.h"
#include "geometry/Vector.h"

#include "DppText.h"
#include "NexolinConfig.h"
#include "PpsRecords.h"

#include <cmath>
#include <vector>

namespace {

// Looks at the run's copy of the operation, so it holds only once Nexolin_Pp_Begin_Shape has
// filled that copy.
bool Drilling()
{
    return Nexolin_Run().Shape.Kind == 3;
}

// The text travels in var_pprint and not in the template, where square brackets name variables.
bool Comment(const CString& text)
{
    Nexolin_Run().V.var_pprint = text;
    return Nexolin_Block("[#var_pprint]");
}

// The end of a canned cycle: the tool at its R level.
void EndCycle()
{
    CNexolinRun& r = Nexolin_Run();
    // Later Z words are compared with this old value, so it has to be the height at which the
    // cycle left the tool.
    Nexolin_SetOld("var_z", r.LastR);
    r.CycleActive = false;
    r.ZAtR = true;
}

bool CopyFile(FILE* from, FILE* to)
{
    if (!from || !to)
        return false;
    // The source was being written until now: flushing and rewinding are required before a stream
    // is read after writing. The data is added at the current position of the target.
    fflush(from);
    rewind(from);
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, from)) > 0)
        if (fwrite(buffer, 1, n, to) != n)
            return false;
    // fread also returns 0 on an error, so the end of the loop alone does not prove that
    // everything was copied.
    return !ferror(from) && !ferror(to);
}

// The index counts from zero. A hole the host cannot give counts as height 0.
double HoleZ(int hole)
{
    PP_Mivo_DRILL_POS h{};
    return Pp.Get_Hole_Position(hole, &h) == 0 ? h.Z : 0.0;
}

} // namespace

// ---------------------------------------------------------------- operations

BYTE Nexolin_Pp_Begin_Shape()
{
    CNexolinRun& r = Nexolin_Run();
    PP_Mivo_SHAPE_INFOS& s = r.Shape;
    // Cleared first, so that nothing of the previous operation remains if the host gives no data.
    s = PP_Mivo_SHAPE_INFOS{};
    Pp.Get_Shape(Pp.Shape_Num, &s);
    r.CycleType = s.Strategy;
    // Counts the holes begun, so the hole being worked on has index HoleCounter - 1.
    r.HoleCounter = 0;
    r.ZAtR = false;
    // Subprogram numbers belong to their operation.
    r.Subs.clear();
    r.InlineSubs.clear();
    // Must come before the next line, which overwrites the coolant in force.
    r.PrevCoolant = r.Coolant;
    r.Coolant = s.Kind == 3 ? s.Drill.Coolant : s.Mill.Coolant;
    // Header comments are written only for a flag of exactly 1; the state above is set up either
    // way.
    if (r.CommentFlag != 1)
        return Nexolin_Result();
    CString head;
    bool ok = true;
    switch (s.Kind) {
    case 1:
        head.Format("%d,%s, %s", 1, "Poche", s.Text);
        ok = Comment(head);
        break;
    case 4:
        head.Format("%d,%s, %s", 4, "Gravure", s.Text);
        ok = Comment(head) && Comment(Pps_RefPointComment(s));
        break;
    case 3:
        // After one failed line the others are not written, and the function returns 0.
        for (const CString& line : Pps_HoleOperationComments(s))
            ok = ok && Comment(line);
        break;
    default:
        break;
    }
    return ok ? Nexolin_Result() : 0;
}

// Clearing the flag here is what makes later manual tool changes write their retreat block first.
BYTE Nexolin_Pp_End_Shape()
{
    Nexolin_Run().FirstOperation = 0;
    return Nexolin_Result();
}

// ---------------------------------------------------------------- canned cycles

bool Can_Use_Cycle()
{
    // Decides whether a drilling operation can go out as a canned cycle. It compares Safety and
    // Approach, so Write_Cycle sets both before asking. The phase is read from the first hole and
    // taken for all of them.
    CNexolinRun& r = Nexolin_Run();
    const CNexolinConfig& c = *r.Config;
    PP_Mivo_SHAPE_INFOS s{};
    Pp.Get_Shape(Pp.Shape_Num, &s);
    PP_Mivo_CYCLE_DRILL_PHASES_INFOS ph{};
    if (Pp.Get_Phase(0, 0, &ph) != 0)
        return false;
    const int passes = Pps_PassCount(ph);
    // A cycle block describes a single phase, so an operation of several phases goes out as moves,
    // as does one with pause type 2 and more than one pass.
    if (s.Drill.Phase_Count != 1 || (ph.pause_type == 2 && passes > 1))
        return false;
    // The canned cycles drill along the machine's Z: the holes of a tilted plane, whose moves
    // run along its own axis, go out as those moves.
    if (!Pps_SubBodyIsVertical())
        return false;
    switch (r.CycleType) {
    case 0:
    case 1:
    case 2:
        // Chip breaking in passes takes the chip-breaking code with its peck word; a code that is
        // the simple drilling's cannot peck (its controller refuses the word), so the moves go out.
        if (passes > 1 && ph.phase_type == 1)
            return IsEqual(r.Safety, r.Approach) && c.cycles[NEXOLIN_CHIPBREAK].enable != 0 && c.cycles[NEXOLIN_CHIPBREAK].code != c.cycles[NEXOLIN_SIMPLE].code;
        // Reached with phase type 1 only when there are not several passes. One pass whose two
        // approach distances are equal, say 2 and 2, is plain drilling and follows the setting of
        // that cycle.
        if ((IsEqual(s.Drill.Approach_Distance, ph.rapid_approach) && (ph.phase_type == 1 || passes == 1)) ||
            (IsEqual(r.Safety, r.Approach) && ph.phase_type == 1))
            return c.cycles[NEXOLIN_SIMPLE].enable != 0;
        // One pass with unequal distances needs no setting; Write_Cycle has the fixed code 82 for
        // it when Safety and Approach differ. Several passes depend on the deep-drilling setting.
        return passes == 1 || c.cycles[NEXOLIN_DEEP].enable != 0;
    case 4:
        return c.cycles[NEXOLIN_REAM].enable != 0 && passes == 1;
    case 5:
        return c.cycles[NEXOLIN_BORE].enable != 0 && passes == 1;
    case 6:
        // Tapping is accepted with any number of passes, unlike reaming and boring above.
        return c.cycles[NEXOLIN_THREAD].enable != 0;
    default:
        return false;
    }
}

// Writes the cycle block at the first hole of a series. While CycleActive holds, later holes write
// no block here and only check whether the series ends. A result of FALSE means that the caller
// must output the moves, unless Failed is set, which means the run has stopped.
bool Write_Cycle()
{
    CNexolinRun& r = Nexolin_Run();
    CNexolinVars& v = r.V;
    const CNexolinConfig& c = *r.Config;
    PP_Mivo_SHAPE_INFOS s{};
    Pp.Get_Shape(Pp.Shape_Num, &s);
    // The callers have already counted this hole: at the first one the counter is 1 and the index
    // 0.
    const int hole = r.HoleCounter - 1;
    PP_Mivo_CYCLE_DRILL_PHASES_INFOS ph{};
    Pp.Get_Phase(0, hole, &ph);
    PP_Mivo_DRILL_POS here{};
    Pp.Get_Hole_Position(hole, &here);
    if (!r.CycleActive) {
        v.var_x = here.X;
        v.var_y = here.Y;
        // With the hole at Z 10, depth 20, rapid approach 2 and approach distance 5, the bottom is
        // -10, Approach 12 and Safety 15. An approach distance of 0 or less makes Safety equal to
        // Approach, here 12.
        r.BottomZ = here.Z - ph.depth;
        r.Approach = here.Z + ph.rapid_approach;
        r.Safety = here.Z + s.Drill.Approach_Distance > here.Z ? here.Z + s.Drill.Approach_Distance : r.Approach;
        // A work feed of 0 is replaced, so that the block's feed word never holds 0.
        v.feedrate = ph.work_feed == 0 ? 9999 : ph.work_feed;
        // The added 1 keeps the value at 1 or more even without a pause: speed 1000 and delay 0.5
        // give 501. It therefore differs from the old value of 0 set next.
        v.var_p = std::trunc(r.Tool.spindle_speed * ph.pause_delay + 1);
        Nexolin_SetOld("var_p", 0);
        if (!Can_Use_Cycle())
            return false;
        // The peck depth is the one of the path's passes: the step, or the depth shared evenly.
        int passes = ph.pass_count;
        // Without a pass count the step is taken as given, and passes stays 0 unless the depth
        // fits into one step. The tests for one pass below then treat 0 as several. With a count
        // of 4 and depth 20, the step is 5.
        if (passes == 0) {
            r.Step = ph.pass_step;
            if (ph.depth <= ph.pass_step)
                passes = 1;
        } else {
            r.Step = ph.depth / passes;
        }
        v.var_z = r.BottomZ;
        v.var_f = v.feedrate;
        v.var_q = r.Step;
        // Tapping starts from the approach height, the other cycles from the safety height. LastR
        // keeps the choice for EndCycle.
        v.var_r = r.CycleType == 6 ? r.Approach : r.Safety;
        r.LastR = v.var_r;
        v.var_l = r.Approach;
        const bool equal = IsEqual(r.Safety, r.Approach);
        // T1 is the plain form. T2 adds the approach height, T3 and T4 the peck depth, before and
        // after the R word, and T5 both additions.
        static const char* const T1 = "[#var_g][!var_p][var_x][var_y][#var_z][#var_r][!#var_f][!var_pa][!var_broche][!var_s]";
        static const char* const T2 =
            "[#var_g][!var_p][var_x][var_y][#var_z][#var_r][#var_l][!#var_f][!var_pa][!var_broche][!var_s]";
        static const char* const T3 =
            "[#var_g][!var_p][var_x][var_y][#var_z][#var_q][#var_r][!#var_f][!var_pa][!var_broche][!var_s]";
        static const char* const T4 =
            "[#var_g][!var_p][var_x][var_y][#var_z][#var_r][#var_q][!#var_f][!var_pa][!var_broche][!var_s]";
        static const char* const T5 =
            "[#var_g][!var_p][var_x][var_y][#var_z][#var_r][#var_l][#var_q][!#var_f][!var_pa][!var_broche][!var_s]";
        const char* tmpl = T1;
        switch (r.CycleType) {
        case 4:
            v.var_g = c.cycles[NEXOLIN_REAM].code;
            tmpl = equal ? T1 : T2;
            r.REqualsApproach = true;
            break;
        case 5:
            v.var_g = c.cycles[NEXOLIN_BORE].code;
            r.REqualsApproach = true;
            break;
        case 6:
            v.var_g = c.cycles[NEXOLIN_THREAD].code;
            r.REqualsApproach = true;
            break;
        default:
            // When Safety and Approach coincide, the configured codes serve; when they differ, the
            // block needs both heights and takes the fixed codes 82 or 85. One pass with Safety 15
            // and Approach 12 gives code 82 with R 15 and L 12. Chip breaking keeps its configured
            // code, because Can_Use_Cycle accepts it in several passes only with equal heights.
            if (passes == 1) {
                v.var_g = equal ? c.cycles[NEXOLIN_SIMPLE].code : 82;
                tmpl = equal ? T1 : T2;
                r.REqualsApproach = equal;
            } else if (ph.phase_type == 1) {
                v.var_g = c.cycles[NEXOLIN_CHIPBREAK].code;
                tmpl = T3;
                r.REqualsApproach = true;
            } else if (equal) {
                v.var_g = c.cycles[NEXOLIN_DEEP].code;
                tmpl = T4;
                r.REqualsApproach = true;
            } else {
                v.var_g = 85;
                tmpl = T5;
                r.REqualsApproach = false;
            }
            break;
        }
        // Only these two templates carry both heights, so only they need Safety to be the higher.
        if ((tmpl == T2 || tmpl == T5) && r.Safety < r.Approach) {
            // The controller would take a text line of the program for a block: the user is told,
            // the run stops.
            Nexolin_Fail(CString("Erreur: Distance de s\xE9" "curit\xE9" "e < distance d'approche (") + s.Text + ")");
            return false;
        }
        if (!Nexolin_Block(tmpl))
            return false;
        // A tapping cycle whose Safety lies above Approach is not kept active, so the next hole
        // writes its complete block again.
        r.CycleActive = r.CycleType != 6 || r.Safety <= r.Approach;
    }
    // The cycle has positioned the tool, so Nexolin_Pp_Begin_Sub must not write its own first
    // positioning any more.
    r.FirstMove = false;
    if (r.HoleCounter >= s.Holes.Position_Count) {
        EndCycle();
    } else {
        // As indexes count from zero, the counter itself is the index of the next hole.
        PP_Mivo_DRILL_POS next{};
        Pp.Get_Hole_Position(r.HoleCounter, &next);
        // The block holds absolute heights worked out from this hole. A next hole of another
        // height or another extra value can't share them, so the cycle ends here and is written
        // anew.
        const bool same = IsEqual(next.Z, here.Z) && IsEqual(next.Extra_1, here.Extra_1) && IsEqual(next.Extra_2, here.Extra_2);
        if (!same) {
            EndCycle();
            r.ZFirst = true;
        }
    }
    return true;
}

// ---------------------------------------------------------------- subprograms

BYTE Nexolin_Pp_Begin_Sub()
{
    CNexolinRun& r = Nexolin_Run();
    CNexolinVars& v = r.V;
    const CNexolinConfig& c = *r.Config;
    // A call that is being written in full brings its body through here. It must not open a second
    // definition; Nexolin_Pp_End_Sub clears the flag.
    if (r.CallPending)
        return Nexolin_Result();
    if (Drilling()) {
        ++r.HoleCounter;
        if (r.CycleType < 7)
            r.InLoop = true;
        // The cycle block replaces the body. Setting CallPending leads Nexolin_Pp_End_Sub to its
        // first branch, which only brings the old values up to date.
        if (r.Shape.Drill.Phase_Count == 1 && Write_Cycle()) {
            r.CallPending = true;
            return Nexolin_Result(2);
        }
        // Tells an error in Write_Cycle from a mere refusal, after which the body is written by
        // the code below.
        if (r.Failed)
            return 0;
        // A hole whose body moves sideways (or of a cycle type whose holes differ) is written in
        // full at every hole: a subprogram would repeat the first hole's positions.
        if (r.CycleType == 7 || r.CycleType == 9 || r.CycleType == 10 || !Pps_SubBodyIsVertical()) {
            // Remembered for this number, so that Nexolin_Pp_Call_Sub also asks for the body in
            // full at the later holes.
            r.InlineSubs[Pp.Sub_Num] = true;
            r.InLoop = false;
            return Nexolin_Result();
        }
    }
    // What the caller still owes goes out before the body: a positioning left pending, and after
    // a tool change the positioning block (a body's own would repeat its absolute X and Y at
    // every call).
    if (!Nexolin_FlushPositioning())
        return 0;
    // Places the tool before the body when no move has been written since the tool change. Without
    // subprograms, or inside a cycle, the moves see to it themselves.
    if (c.spManagementType != 2 && r.FirstMove && !r.CycleActive) {
        Pp.Get_Shape(Pp.Shape_Num, &r.Shape);
        v.var_goto = 88;
        if (Drilling()) {
            PP_Mivo_DRILL_POS first{};
            Pp.Get_Hole_Position(0, &first);
            v.var_x = first.X;
            v.var_y = first.Y;
            v.var_z = first.Z + r.Shape.Drill.Approach_Distance;
        } else {
            // Where the moves the first-move flag held back have brought the tool.
            v.var_x = Pp.Cur_X;
            v.var_y = Pp.Cur_Y;
            v.var_z = r.Shape.Ref_Z;
        }
        v.var_r = v.var_z;
        // A positioning under the rapid flag writes no feed.
        if (r.Rapid) {
            // Making the value and its old value equal is what keeps the feed word out of the
            // block.
            v.var_f = 1;
            Nexolin_SetOld("var_f", 1);
        }
        if (!Nexolin_Block("[!var_goto][var_x][var_y][#var_z][#var_r][!var_f][!var_pa][!var_broche][!var_s]"))
            return 0;
        r.FirstMove = false;
    }
    switch (c.spManagementType) {
    case 1:
        if (!Nexolin_Block("G99(debut de boucle)"))
            return 0;
        // The range is repeated later from another state, so its first move has to carry its own
        // motion code.
        Nexolin_SetOld("var_goto", -1);
        // After the marker block var_n is that block's number, which begins the range
        // Nexolin_Pp_Call_Sub will repeat.
        v.var_def_sp = v.var_n;
        r.Subs[Pp.Sub_Num].first = v.var_def_sp;
        break;
    case 2:
        r.InLoop = false;
        break;
    default: {
        // Tested before anything is opened or stored, since the depth serves as an index into the
        // slots and the saved block numbers.
        if (r.Depth >= NEXOLIN_MAX_DEPTH) {
            Nexolin_Fail("Trop de niveaux de sous-programmes imbriqu\xE9s (5 au plus).");
            return 0;
        }
        // Nexolin_Pp_Begin_Shape clears the map but not this counter, so a later operation does
        // not use a number again.
        v.var_def_sp_ext += 1;
        CNexolinSub& sub = r.Subs[Pp.Sub_Num];
        sub.number = static_cast<int>(v.var_def_sp_ext);
        sub.hole = Drilling();
        // The body contains absolute heights. Nexolin_Pp_Call_Sub compares this one with the
        // height of its own hole before it reuses the body.
        sub.holeZ = sub.hole ? HoleZ(r.HoleCounter - 1) : 0.0;
        // A nested body goes to the next slot; bodies of one level share it.
        if (r.Depth > 0 && !r.Slots[r.Depth + 1].IsOpen() && !Open_Temp_File(r.Depth + 1))
            return 0;
        r.Depth += 1;
        r.NumberingOff = true;
        const bool ok = Nexolin_Block("[#var_def_sp_ext]");
        // Switched back before the result is tested, so a failed block does not leave the
        // numbering off.
        r.NumberingOff = false;
        if (!ok)
            return 0;
        // The body has its own numbering. With an increment of 10 var_n becomes -10, so the first
        // block gets 0. The cast comes before the minus sign because incNum is unsigned and would
        // wrap. The caller's number is put back in Nexolin_Pp_End_Sub.
        r.SavedBlock[r.Depth] = v.var_n;
        v.var_n = -static_cast<double>(c.incNum);
        break;
    }
    }
    return Nexolin_Result();
}

// Closes the body in the way it was opened: a cycle or a call written in full, an inline body, a
// block range, or a separate subprogram. The order of the tests matters, as a pending call takes
// precedence over the configured form.
BYTE Nexolin_Pp_End_Sub()
{
    CNexolinRun& r = Nexolin_Run();
    CNexolinVars& v = r.V;
    const CNexolinConfig& c = *r.Config;
    bool ok = true;
    if (r.CallPending) {
        Nexolin_SetOld("var_goto", -1);
        Nexolin_SetOld("var_f", Pp.Feed);
        Nexolin_SetOld("var_x", Pp.Cur_X);
        Nexolin_SetOld("var_y", Pp.Cur_Y);
        // Inside the hole loop, or with the tool at its R level, the old Z is left alone: EndCycle
        // has already set it to the height the cycle returned to.
        if (!r.InLoop && !r.ZAtR)
            Nexolin_SetOld("var_z", Pp.Cur_Z);
        r.CallPending = false;
    } else if (r.InlineSubs.count(Pp.Sub_Num)) {
    } else if (c.spManagementType == 1) {
        v.var_abs_incre = 90;
        ok = Nexolin_Block("[var_abs_incre]") && Nexolin_Block("G99(Fin de boucle)");
        Nexolin_SetOld("var_goto", -1);
        // The range includes the closing marker, whose number var_n now holds. The body has
        // already run in place, so no call is needed in this form.
        v.var_def_sp_end = v.var_n;
        r.Subs[Pp.Sub_Num].last = v.var_def_sp_end;
    } else if (c.spManagementType == 0 && r.Depth > 0) {
        v.var_abs_incre = 90;
        ok = Nexolin_Block("[#var_abs_incre]") && Nexolin_Block("M99");
        // Kept before the depth goes down, because the caller's block number was saved under the
        // inner level.
        const int level = r.Depth;
        r.Depth -= 1;
        // Only when the outermost body closes are the files of the nested levels added to slot 1,
        // in rising order. They are closed even if the copy fails, and Nexolin_Pp_Begin_Sub opens
        // them again when needed.
        if (ok && r.Depth == 0) {
            for (int slot = 2; slot < NEXOLIN_SLOTS; ++slot) {
                if (!r.Slots[slot].IsOpen())
                    continue;
                if (!CopyFile(r.Slots[slot].File, r.Slots[1].File)) {
                    Nexolin_Fail("Impossible d'ecrire le fichier: " + r.Slots[1].Name);
                    ok = false;
                }
                r.Slots[slot].Close();
            }
        }
        v.var_n = r.SavedBlock[level];
        if (ok) {
            // The call below counts the hole again. At the first hole the counter goes from 1 to 0
            // and back to 1.
            if (Drilling())
                --r.HoleCounter;
            // So far the body has only been defined in its own file; this writes the call that
            // runs it here. No body follows this call, so the pending flag it sets is cleared at
            // once.
            ok = Nexolin_Pp_Call_Sub() != 0;
            r.CallPending = false;
        }
    }
    v.var_abs_incre = 90;
    r.InLoop = false;
    return ok ? Nexolin_Result() : 0;
}

// Result 1 means that the call or cycle is written, result 2 that the host has to go through the
// body again in full. CallPending is set before either, because Nexolin_Pp_Begin_Sub needs it in
// the second case.
BYTE Nexolin_Pp_Call_Sub()
{
    CNexolinRun& r = Nexolin_Run();
    CNexolinVars& v = r.V;
    const CNexolinConfig& c = *r.Config;
    if (!Nexolin_FlushPositioning())
        return 0;
    r.CallPending = true;
    if (Drilling()) {
        ++r.HoleCounter;
        if (r.Shape.Drill.Phase_Count == 1 && Write_Cycle())
            return Nexolin_Result(1);
        if (r.Failed)
            return 0;
    }
    // Cycle type 10 and holes in tilted planes are caught through InlineSubs, where
    // Nexolin_Pp_Begin_Sub entered them.
    if (c.spManagementType == 2 || r.InlineSubs.count(Pp.Sub_Num) ||
        (Drilling() && (r.CycleType == 7 || r.CycleType == 9)))
        return Nexolin_Result(2);
    // A number never defined has no body to call: it is written in full.
    const auto it = r.Subs.find(Pp.Sub_Num);
    if (it == r.Subs.end())
        return Nexolin_Result(2);
    if (c.spManagementType == 1) {
        // The range of this subprogram.
        v.var_def_sp = it->second.first;
        v.var_def_sp_end = it->second.last;
        if (Drilling()) {
            // The range was written at the heights of the first hole, so the call carries the
            // difference: first hole at 10 and this one at 4 give -6.
            const double z0 = HoleZ(0), zn = HoleZ(r.HoleCounter - 1);
            if (IsEqual(z0, zn)) {
                // Value and old value are equal, so the offset word stays out of the block. In the
                // other branch the old value is one no offset will match, so the word is written
                // even if the previous call had the same offset.
                v.var_qz = 0;
                Nexolin_SetOld("var_qz", 0);
            } else {
                Nexolin_SetOld("var_qz", -999999);
                v.var_qz = zn - z0;
            }
        } else {
            v.var_qz = 0;
            Nexolin_SetOld("var_qz", 0);
        }
        CString block;
        // Blocks 120 to 180 give "H1N120N180", followed by the offset if there is one.
        block.Format("H1N%dN%d[var_qz]", static_cast<int>(v.var_def_sp), static_cast<int>(v.var_def_sp_end));
        return Nexolin_Block(block) ? Nexolin_Result(1) : 0;
    }
    // Form 0: the O number defined for this subprogram; a body of absolute heights called at a
    // hole of another height is written in full.
    if (it->second.hole && Drilling() && !IsEqual(HoleZ(r.HoleCounter - 1), it->second.holeZ))
        return Nexolin_Result(2);
    // The number comes from the map and not from the running counter, which may have moved on with
    // other bodies.
    v.var_def_sp_ext_call = it->second.number;
    return Nexolin_Block("M98[#var_def_sp_ext_call]") ? Nexolin_Result(1) : 0;
}

// ---------------------------------------------------------------- tools

BYTE Nexolin_Pp_Begin_Tool()
{
    CNexolinRun& r = Nexolin_Run();
    r.Tool = PP_Mivo_TOOL_INFOS{};
    // The tool is looked up by the number of the operation that uses it.
    Pp.Get_Tool(Pp.Shape_Num, &r.Tool);
    r.V.var_ltl = r.Tool.pocket_number;
    r.ZAtR = false;
    return Nexolin_Result();
}

BYTE Nexolin_Pp_Tool_Change()
{
    CNexolinRun& r = Nexolin_Run();
    CNexolinVars& v = r.V;
    const CNexolinConfig& c = *r.Config;
    static const char* const names[10] = {"Foret a Centrer", "Foret",           "Fraise a Lamer",   "Alesoir",
                                          "Barre alesage",   "Taraud",          "Fraise Ebauche",   "Fraise Finition",
                                          "Fraise a Fileter", "Fraise Boule"};
    // The tool's own description wins. Otherwise the text is made from type and diameter: family
    // 1, type 2 and diameter 10 give "FRAISE BOULE D  10.000". Types outside the tests below keep
    // the host's own type text.
    CString text = r.Tool.description;
    if (text.IsEmpty()) {
        // The host numbers the types within their family.
        CString type = r.Tool.string_type;
        const int t = r.Tool.type;
        if (r.Tool.family == 0 && t >= 0 && t <= 5)
            type = names[t];
        else if (r.Tool.family == 0 && t == 6)
            type = names[8];
        else if (r.Tool.family == 1 && t >= 0 && t <= 2)
            type = names[t == 0 ? 6 : t == 1 ? 7 : 9];
        text = type + " D" + Dpp_FormatReal("%8.3f", r.Tool.diameter);
    }
    text.MakeUpper();
    v.var_pprint = text;
    bool ok = true;
    // In automatic mode one block holds the whole change. In manual mode the tool is first moved
    // away and the spindle stopped, except at the first operation, where nothing has been machined
    // yet.
    if (c.toolChangeMode == 1) {
        ok = Nexolin_Block("G45[#var_ltl][#var_pprint]");
    } else {
        if (!r.FirstOperation) {
            v.var_goto = 7;
            v.var_z = 140;
            ok = Nexolin_Block("[#var_goto][var_z]M5 PA0");
        }
        ok = ok && Nexolin_Block("[#var_ltl]M06[#var_pprint]");
    }
    v.var_broche = 0;
    // These old values match no real one, so speed, position and origin are written again in full
    // for the new tool. For var_broche value and old value are both 0, so it stays out until it
    // changes.
    Nexolin_SetOld("var_s", -1);
    Nexolin_SetOld("var_broche", 0);
    Nexolin_SetOld("var_x", 9999);
    Nexolin_SetOld("var_y", 9999);
    Nexolin_SetOld("var_z", 9999);
    Nexolin_SetOld("var_pa", -1);
    v.var_pa = c.originIndex;
    // Makes the next subprogram write its positioning block before the body.
    r.FirstMove = true;
    return ok ? Nexolin_Result() : 0;
}

BYTE Nexolin_Pp_End_Tool()
{
    CNexolinRun& r = Nexolin_Run();
    CNexolinVars& v = r.V;
    bool ok = true;
    if (r.Config->toolChangeMode == 1) {
        ok = Nexolin_Block("G47");
    } else {
        PP_Mivo_SHAPE_INFOS next{};
        // The host returns 0 when the operation exists, so the retreat is written only if another
        // operation follows.
        if (!Pp.Get_Shape(Pp.Shape_Num + 1, &next)) {
            v.var_goto = 7;
            v.var_z = 140;
            ok = Nexolin_Block("[#var_goto][var_z]M5 PA0");
        }
    }
    return ok ? Nexolin_Result() : 0;
}

// ---------------------------------------------------------------- technology records

bool Write_Coolant()
{
    CNexolinRun& r = Nexolin_Run();
    // Compares the whole text, so a repeated coolant setting writes nothing.
    if (r.CoolantText == r.LastCoolantText)
        return true;
    r.LastCoolantText = r.CoolantText;
    int start = 0;
    const CString& text = r.CoolantText;
    // Writes one block per line. For "M7\r\nM8" the lines start at 0 and 4, then start becomes 8,
    // past the length of 6, and the loop ends. Empty lines and an empty text write nothing.
    while (start <= text.GetLength()) {
        int end = text.Find("\r\n", start);
        if (end < 0)
            end = text.GetLength();
        const CString line = text.Mid(start, end - start);
        if (!line.IsEmpty()) {
            r.V.var_coolant = line;
            if (!Nexolin_Block("[var_coolant]"))
                return false;
        }
        start = end + 2;
    }
    return true;
}

BYTE Nexolin_Pp_Set_Coolant()
{
    CNexolinRun& r = Nexolin_Run();
    PP_Mivo_ELEMENT_INFOS e{};
    if (Pp.Get_Elem(static_cast<unsigned int>(Pp.Elem_Num), &e) != 0)
        return 0;
    r.Coolant = static_cast<int>(e.Tech.Value);
    // Both coolants: one M code a block (two of one group in a block are refused).
    static const char* const texts[4] = {"M9", "M7", "M8", "M7\r\nM8"};
    // Any other value leaves the text and the record of what is running as they were.
    if (r.Coolant >= 0 && r.Coolant <= 3) {
        r.CoolantText = texts[r.Coolant];
        // M7 and M8 each start one coolant and leave the other as it is: a coolant on that the
        // new value does not hold is stopped first (M9 stops both).
        const int on = r.CoolantOn;
        // The values are bit sets, 1 for M7 and 2 for M8. Going from 3 to 1 leaves bit 2 over, so
        // M9 is written before M7; going from 1 to 3 leaves nothing over. For 0 the text is
        // already M9.
        if (r.Coolant != 0 && (on & ~r.Coolant) != 0)
            r.CoolantText = CString("M9\r\n") + r.CoolantText;
        r.CoolantOn = r.Coolant;
    }
    return Write_Coolant() ? Nexolin_Result() : 0;
}

bool Write_Stop(double value)
{
    Nexolin_Run().V.var_stop = value;
    return Nexolin_Block("[var_stop]");
}

BYTE Nexolin_Pp_Stop()
{
    PP_Mivo_ELEMENT_INFOS e{};
    if (Pp.Get_Elem(static_cast<unsigned int>(Pp.Elem_Num), &e) != 0)
        return 0;
    const bool ok = Write_Stop(e.Tech.Value);
    // Forgets the value just written, so that a second stop of the same kind is written too.
    Nexolin_SetOld("var_stop", -1);
    return ok ? Nexolin_Result() : 0;
}

// A dwell of the path (a counterbore's pause at the bottom): "G4" and the time in seconds with
// the pause word.
BYTE Nexolin_Pp_Pause()
{
    PP_Mivo_ELEMENT_INFOS e{};
    if (Pp.Get_Elem(static_cast<unsigned int>(Pp.Elem_Num), &e) != 0)
        return 0;
    // A dwell of zero or less is no error; it simply writes no block.
    if (!(e.Tech.Value > 0))
        return Nexolin_Result();
    CNexolinVars& v = Nexolin_Run().V;
    v.var_g = 4;
    v.var_dwell = e.Tech.Value;
    return Nexolin_Block("[#var_g][#var_dwell]") ? Nexolin_Result() : 0;
}

// An element that can't be read is passed over here, while a stop or a dwell in the same case
// returns 0.
BYTE Nexolin_Pp_Comment()
{
    PP_Mivo_ELEMENT_INFOS e{};
    if (Pp.Get_Elem(static_cast<unsigned int>(Pp.Elem_Num), &e) != 0)
        return Nexolin_Result();
    return Comment(e.Tech.Text) ? Nexolin_Result() : 0;
}

BYTE Nexolin_Pp_Func()
{
    PP_Mivo_ELEMENT_INFOS e{};
    if (Pp.Get_Elem(static_cast<unsigned int>(Pp.Elem_Num), &e) != 0)
        return Nexolin_Result();
    const CString text = e.Tech.Text;
    int start = 0;
    while (start <= text.GetLength()) {
        int end = text.Find("\r\n", start);
        if (end < 0)
            end = text.GetLength();
        const CString line = text.Mid(start, end - start);
        // Each line goes to Nexolin_Block as the template itself, so bracketed names in the text
        // are treated as variables.
        if (!line.IsEmpty() && !Nexolin_Block(line))
            return 0;
        start = end + 2;
    }
    return Nexolin_Result();
}

// A rotary-table record turns the machine's rotary axes at rapid before the moves that follow
// (a machine without one has the host's coordinates as they are).
BYTE Nexolin_Pp_Rot_Tables()
{
    CNexolinRun& r = Nexolin_Run();
    CNexolinVars& v = r.V;
    PP_Mivo_ELEMENT_INFOS e{};
    if (Pp.Get_Elem(static_cast<unsigned int>(Pp.Elem_Num), &e) != 0)
        return 0;
    // Any element other than a technology record of this kind is accepted without output.
    if (e.Type != PP_ELEM_TECH || e.Tech.Kind != 26)
        return Nexolin_Result();
    const CString words = Pps_RotaryTableWords(r.Machine, e, v.var_a, v.var_b, v.var_c);
    if (words.IsEmpty())
        return Nexolin_Result();
    // A positioning still owed belongs to the table position before the turn, so it has to go out
    // first. With no rotary words to write, the function has already returned and the positioning
    // stays pending.
    if (!Nexolin_FlushPositioning())
        return 0;
    v.var_goto = 0;
    if (!Nexolin_Block("[#var_goto]" + words))
        return 0;
    // The next move writes its motion code again.
    Nexolin_SetOld("var_goto", -1);
    return Nexolin_Result();
}

// Writes nothing; the record only has to be readable, otherwise 0 is returned.
BYTE Nexolin_Pp_Tech_Infos()
{
    PP_Mivo_ELEMENT_INFOS e{};
    if (Pp.Get_Elem(static_cast<unsigned int>(Pp.Elem_Num), &e) != 0)
        return 0;
    return Nexolin_Result();
}
