// Motion blocks: straight moves L, circles CC and C, helices CC and CP, chord points.
#include "TaumbrelRun.h"

#include "geometry/Vector.h"

#include "TaumbrelConfig.h"
#include "TaumbrelGeometry.h"
#include "PpsArcs.h"
#include "PpsRecords.h"

#include <vector>

#include <cmath>

namespace {

const char kAbsPoint[] = "[#!var_goto][var_x][var_y][var_z][!var_corr_rad][!var_f]";
const char kIncPoint[] = "[#!var_goto][#ivar_x][#ivar_y][#ivar_z][!var_corr_rad][!var_f]";

// 'written': the move's block reached the program (a rapid word not written is not modal).
void FeedAfterMove(bool written = true)
{
    PP_RUN_STATE& r = Taumbrel_Run();
    // With modality the old feed becomes 0, so a following zero feed counts as unchanged; without
    // it -1 differs from any zero feed and the word is written again. A move that produced no
    // block leaves the old value alone.
    if (r.FeedIsZero && written)
        Pp.Set_Old_Value("var_f", r.Config->modality ? 0 : -1);
}

void ClearAfterToolChange()
{
    PP_RUN_STATE& r = Taumbrel_Run();
    // During a cycle the flag stays set. Goto tests it but does not clear it, so the first cutting
    // element outside a cycle is what lets all kinds of moves through again.
    if (!r.CycleActive)
        r.AfterToolChange = false;
}

// Each point after the first, absolute or as increments; 'tmpl' is the absolute form.
bool WritePoints(const PP_Mivo_ELEMENT_INFOS& e, const char* tmpl)
{
    PP_RUN_STATE& r = Taumbrel_Run();
    CTaumbrelVars& v = r.V;
    // Point 0 is where the element starts, so three points make two blocks. Without a point array
    // nothing is written and the result is still true.
    for (unsigned int i = 1; i < e.Point_Count && e.X; ++i) {
        if (r.Positioning == 91) {
            // Increments are compared with 0 and not with the step before; otherwise the second of
            // two equal steps of 5 would count as unchanged and be lost.
            Pp.Set_Old_Value("ivar_x", 0);
            Pp.Set_Old_Value("ivar_y", 0);
            Pp.Set_Old_Value("ivar_z", 0);
            // The ends are rounded before subtracting, so errors do not add up. At three decimals
            // the points 0, 0.0004 and 0.0008 give steps 0 and 0.001, whereas rounding each
            // difference would give 0 twice and lose the travel.
            v.ivar_x = Taumbrel_Round(e.X[i], r.VarX) - Taumbrel_Round(e.X[i - 1], r.VarX);
            v.ivar_y = Taumbrel_Round(e.Y[i], r.VarY) - Taumbrel_Round(e.Y[i - 1], r.VarY);
            v.ivar_z = Taumbrel_Round(e.Z[i], r.VarZ) - Taumbrel_Round(e.Z[i - 1], r.VarZ);
            if (!Taumbrel_Block(kIncPoint))
                return false;
        } else {
            v.var_x = e.X[i];
            v.var_y = e.Y[i];
            v.var_z = e.Z[i];
            if (!Taumbrel_Block(tmpl))
                return false;
        }
    }
    return true;
}

// After the compensation-off record that follows the current element, a cutting element comes.
bool CutFollowsCancel(unsigned int n)
{
    PP_Mivo_ELEMENT_INFOS next{};
    if (Pp.Get_Elem(n + 1, &next) != 0)
        return false;
    // Read before the element is freed below; splines and polylines have to be given back on every
    // path out.
    const bool cancel = next.Type == PP_ELEM_TECH && next.Tech.Kind == 11;
    if (next.Type == PP_ELEM_SPLINE || next.Type == PP_ELEM_POLYLINE || next.Type == PP_ELEM_POLYLINE_IJK)
        Pp.Free_Elem(&next);
    if (!cancel)
        return false;
    // Find_Next_Cut
    for (unsigned int k = n + 2;; ++k) {
        // The search goes past elements that do not cut and ends with false when Get_Elem finds no
        // more.
        PP_Mivo_ELEMENT_INFOS e{};
        if (Pp.Get_Elem(k, &e) != 0)
            return false;
        // The type is copied first, because it is still needed after the element's data has been
        // freed.
        const char t = e.Type;
        if (t == PP_ELEM_SPLINE || t == PP_ELEM_POLYLINE || t == PP_ELEM_POLYLINE_IJK)
            Pp.Free_Elem(&e);
        if (t == PP_ELEM_SEGMENT || t == PP_ELEM_ARC || t == PP_ELEM_MOVE || t == PP_ELEM_MOVE_IJK ||
            t == PP_ELEM_SPLINE)
            return true;
    }
}

} // namespace

// Sets the end point and the feed for all kinds, then lets the kind of move choose which words
// appear and on which side of them the coolant blocks go. A kind may write no block at all and
// still succeed.
BYTE Taumbrel_Pp_Goto()
{
    PP_RUN_STATE& r = Taumbrel_Run();
    CTaumbrelVars& v = r.V;
    const CTaumbrelConfig& c = *r.Config;
    PP_Mivo_ELEMENT_INFOS e{};
    if (Pp.Get_Elem(static_cast<unsigned int>(Pp.Elem_Num), &e) != 0)
        return 0;
    const int kind = static_cast<unsigned char>(e.Move.Move_Kind);
    // After a tool change other kinds are dropped until the flag is cleared. This is no error,
    // hence 1, and it happens before any output variable is touched.
    if (r.AfterToolChange && kind != 3 && kind != 4 && kind != 17)
        return 1;
    v.var_x = e.End_X;
    v.var_y = e.End_Y;
    v.var_z = e.End_Z;
    // The fraction is cut, not rounded: 1200.7 becomes 1200. Set_Feed reports a failure through
    // r.Failed, which is why that is tested next.
    Pp.Feed = std::trunc(e.Move.Feed);
    Taumbrel_Pp_Set_Feed();
    if (r.Failed)
        return 0;
    // Follows Set_Feed so that the zero is the value the blocks below see.
    if (r.FeedIsZero)
        v.var_f = 0;
    bool ok = true;
    bool written = false;
    // Cleared because the text is used further down to tell whether a move was written; a kind
    // that writes nothing would otherwise be judged by the block before it.
    Pp.Bloc[0] = 0;
    switch (kind) {
    case 5:
        return 1;
    case 1:
        v.var_m = 9;
        // The setting picks the axes: 1 all three, 2 Z alone, 3 X and Y. With another value no
        // block is written.
        if (c.toolChangeMoves == 1)
            ok = Taumbrel_Block("[#!var_goto][var_x][var_y][var_z][!var_f][#var_m]");
        else if (c.toolChangeMoves == 2)
            ok = Taumbrel_Block("[#!var_goto][var_z][!var_f][#var_m]");
        else if (c.toolChangeMoves == 3)
            ok = Taumbrel_Block("[#!var_goto][var_x][var_y][!var_f][#var_m]");
        break;
    case 2:
        // Writes a rise and nothing else. With the last Z at 50.000 and three decimals, 50.0004
        // rounds to the same height and gives no block, while 60 does.
        if (r.VarZ && Taumbrel_Round(e.End_Z, r.VarZ) > r.VarZ->Last_Value + 1e-9)
            ok = Taumbrel_Block("[#!var_goto][var_z][!var_f]");
        break;
    case 3:
    case 17: {
        // outputWhen places the coolant blocks: 2 puts them before kinds 3 and 17, 0 before kind
        // 4, and 1 after kinds 4 and 17.
        if (c.outputWhen == 2)
            ok = Write_Switch_Blocs(r.CoolantMask, true);
        int dir = 0;
        double speed = 0;
        Pp.Get_Next_Spindle(&dir, &speed);
        // Any direction other than 1 or 2 leaves var_broche as it was.
        if (dir == 1)
            v.var_broche = 3;
        else if (dir == 2)
            v.var_broche = 4;
        if (ok && kind == 3) {
            // An approach that also moves in X or Y: the X-Y move before a descent, after a rise.
            const bool xy = r.VarX && r.VarY &&
                            (!IsEqual(Taumbrel_Round(e.End_X, r.VarX), r.VarX->Last_Value) ||
                             !IsEqual(Taumbrel_Round(e.End_Y, r.VarY), r.VarY->Last_Value));
            // Both tests are made before the first block, since they compare with the last values
            // written. From Z 50 to Z 5 the X-Y block comes first and Z second; from 5 to 50 the
            // order is reversed.
            const bool down = r.VarZ && Taumbrel_Round(e.End_Z, r.VarZ) < r.VarZ->Last_Value;
            if (xy && down) {
                ok = Taumbrel_Block("[#!var_goto][var_x][var_y][!var_f]");
                written = Pp.Bloc[0] != 0;
            }
            ok = ok && Taumbrel_Block("[#!var_goto][var_z][#!var_corr_rad][!var_f][!var_broche]");
            // Bloc is read after each block and the answers are combined, because either of the
            // two may come out empty.
            written = written || Pp.Bloc[0] != 0;
            if (ok && xy && !down) {
                // Needed between the two blocks, so that the second finds the old feed as it would
                // after any other move.
                FeedAfterMove(written);
                ok = Taumbrel_Block("[#!var_goto][var_x][var_y][!var_f]");
            }
        } else if (ok)
            ok = Taumbrel_Block("[#!var_goto][var_x][var_y][#!var_corr_rad][!var_f][!var_broche]");
        break;
    }
    case 4:
        if (c.outputWhen == 0)
            ok = Write_Switch_Blocs(r.CoolantMask, true);
        ok = ok && Taumbrel_Block("[#!var_goto][var_x][var_y][var_z][!var_f]");
        break;
    default:
        ok = Taumbrel_Block("[#!var_goto][var_x][var_y][var_z][!var_f]");
        break;
    }
    // Kind 3 has gathered its answer over several blocks; the others take it from their last
    // block, read here before the coolant blocks below can change it.
    if (kind != 3)
        written = Pp.Bloc[0] != 0;
    if (ok && (kind == 4 || kind == 17) && c.outputWhen == 1)
        ok = Write_Switch_Blocs(r.CoolantMask, true);
    FeedAfterMove(written);
    return ok ? Taumbrel_Result() : 0;
}

// The branches are tried in order and the first match decides the words: peck state, active cycle,
// hole label, incremental, absolute. A peck state therefore overrides everything after it.
BYTE Taumbrel_Pp_Segment()
{
    PP_RUN_STATE& r = Taumbrel_Run();
    CTaumbrelVars& v = r.V;
    const unsigned int n = static_cast<unsigned int>(Pp.Elem_Num);
    PP_Mivo_ELEMENT_INFOS e{};
    if (Pp.Get_Elem(n, &e) != 0)
        return 0;
    // The compensation word is switched off already on this element when a cancel record follows
    // it and another cut comes later; the blocks ending in var_corr_rad then carry the change.
    if (CutFollowsCancel(n))
        v.var_corr_rad = "0";
    v.var_x = e.End_X;
    v.var_y = e.End_Y;
    v.var_z = e.End_Z;
    ClearAfterToolChange();
    if (r.FeedIsZero)
        v.var_f = 0;
    bool ok = true;
    const char* zMove = "[!#var_goto][var_z][var_f]";
    // State 1 gives one Z block and passes to -1, which handles the element after it.
    if (r.Peck == 1) {
        ok = Taumbrel_Block(zMove);
        r.Peck = -1;
    } else if (r.Peck == -1) {
        // State -1 ends here unless the element rises: from Z 0 to Z 5 a Z block is written first
        // and the state stays -1 for the next element. The X-Y block follows in both cases.
        r.Peck = 0;
        if (e.Start_Z < e.End_Z && !IsEqual(e.Start_Z, e.End_Z)) {
            ok = Taumbrel_Block(zMove);
            r.Peck = -1;
        }
        ok = ok && Taumbrel_Block("[#!var_goto][var_x][var_y][var_f]");
    } else if (r.CycleActive) {
        const bool vertical = IsEqual(e.Start_X, e.End_X) && IsEqual(e.Start_Y, e.End_Y) && !IsEqual(e.Start_Z, e.End_Z);
        if (vertical) {
            // A rise within a cycle starts state -1, so the next element goes through the peck
            // branch above; a descent stays in the cycle branch.
            if (e.End_Z > e.Start_Z) {
                r.Peck = -1;
                ok = Taumbrel_Block(zMove);
            } else {
                ok = Taumbrel_Block("[!#var_goto][#var_x][#var_y][var_z][var_f][#var_m]");
            }
        } else if (r.VarX && r.VarY && IsEqual(Taumbrel_Round(e.End_X, r.VarX), r.VarX->Last_Value) &&
                   IsEqual(Taumbrel_Round(e.End_Y, r.VarY), r.VarY->Last_Value)) {
            // X and Y already stand at the rounded end point, so this block goes without the
            // motion word and var_m.
            ok = Taumbrel_Block("[var_x][var_y][var_f]");
        } else {
            ok = Taumbrel_Block("[!#var_goto][var_x][var_y][var_f][#var_m]");
        }
    } else if (r.InHoleLabel) {
        // Inside a hole label just the Z step from the current height is written, which holds at
        // whatever position the label is run.
        v.ivar_z = Taumbrel_Round(e.End_Z, r.VarZ) - Taumbrel_Round(Pp.Cur_Z, r.VarZ);
        ok = Taumbrel_Block("[!#var_goto][#ivar_z][!var_f]");
    } else if (r.Positioning == 91) {
        // Both ends are rounded before subtracting, as for the points above, so the written steps
        // add up to the rounded position.
        v.ivar_x = Taumbrel_Round(e.End_X, r.VarX) - Taumbrel_Round(Pp.Cur_X, r.VarX);
        v.ivar_y = Taumbrel_Round(e.End_Y, r.VarY) - Taumbrel_Round(Pp.Cur_Y, r.VarY);
        v.ivar_z = Taumbrel_Round(e.End_Z, r.VarZ) - Taumbrel_Round(Pp.Cur_Z, r.VarZ);
        ok = Taumbrel_Block(kIncPoint);
    } else {
        ok = Taumbrel_Block(kAbsPoint);
    }
    FeedAfterMove(Pp.Bloc[0] != 0);
    return ok ? Taumbrel_Result() : 0;
}

namespace {

// One arc of the X-Y plane as CC and C, from the point (curX, curY) the last block reached.
bool CircleBlocks(const TaumbrelArc& a, double curX, double curY, int dX, int dY)
{
    PP_RUN_STATE& r = Taumbrel_Run();
    CTaumbrelVars& v = r.V;
    v.radius = std::fabs(a.r);
    const CString dir = ArcDirectionWord(a.r);
    bool ok = true;
    // Both increments count from the arc's start. Start (10,0), centre (0,0) and end (0,10) give
    // CC with -10 and 0, then C with -10 and 10. The given centre is used without correction.
    if (r.Positioning == 91) {
        Pp.Set_Old_Value("ivar_x", 0);
        Pp.Set_Old_Value("ivar_y", 0);
        v.ivar_x = a.cx - a.sx;
        v.ivar_y = a.cy - a.sy;
        ok = Taumbrel_Block("CC[#ivar_x][#ivar_y]");
        Pp.Set_Old_Value("var_x", 0);
        Pp.Set_Old_Value("var_y", 0);
        // The centre offsets must not be what the end offsets are compared with: in the example
        // above X is -10 in both blocks.
        Pp.Set_Old_Value("ivar_x", 0);
        Pp.Set_Old_Value("ivar_y", 0);
        v.ivar_x = Taumbrel_Round(a.ex, r.VarX) - Taumbrel_Round(a.sx, r.VarX);
        v.ivar_y = Taumbrel_Round(a.ey, r.VarY) - Taumbrel_Round(a.sy, r.VarY);
        return ok && Taumbrel_Block("C[#ivar_x][#ivar_y]" + dir + "[!var_corr_rad][!var_f]");
    }
    double cx = 0, cy = 0;
    // Fails before anything is written. Taumbrel_Pp_Arc has already tried the same points for each
    // piece, so that it can still change to chord points.
    if (!CorrectArcCentre(curX, curY, a, dX, dY, &cx, &cy))
        return false;
    v.var_x = cx;
    v.var_y = cy;
    ok = Taumbrel_Block("CC[#var_x][#var_y]");
    // var_x and var_y carry the centre for CC and then the end for C; the old values are moved off
    // the centre in between.
    Pp.Set_Old_Value("var_x", 0);
    Pp.Set_Old_Value("var_y", 0);
    v.var_x = RoundTo(a.ex, dX);
    v.var_y = RoundTo(a.ey, dY);
    return ok && Taumbrel_Block("C[#var_x][#var_y]" + dir + "[!var_corr_rad][!var_f]");
}

TaumbrelArc ArcOf(const PP_Mivo_ELEMENT_INFOS& e)
{
    // The values are matched by position, so their order has to follow the fields of TaumbrelArc.
    return TaumbrelArc{e.Start_X,      e.Start_Y,      e.Start_Z,      e.End_X,     e.End_Y,
                       e.End_Z,        e.Arc.Center_X, e.Arc.Center_Y, e.Arc.Center_Z, e.Arc.Radius};
}

} // namespace

// Tries for a circle and narrows the choice step by step: first size and height, then the plane,
// then the centre of each piece. Whatever fails one of these tests ends up as chord points.
BYTE Taumbrel_Pp_Arc()
{
    PP_RUN_STATE& r = Taumbrel_Run();
    const CTaumbrelConfig& c = *r.Config;
    const unsigned int n = static_cast<unsigned int>(Pp.Elem_Num);
    PP_Mivo_ELEMENT_INFOS e{};
    if (Pp.Get_Elem(n, &e) != 0)
        return 0;
    const TaumbrelArc a = ArcOf(e);
    const int dX = Taumbrel_Decimals(r.VarX), dY = Taumbrel_Decimals(r.VarY), dZ = Taumbrel_Decimals(r.VarZ);
    // A whole turn ends where it starts: it is not a move too short to write.
    const bool whole = Pps_ArcIsFullCircle(e);
    ArcOutput out = ArcAdmitAsCircle(a, Pp.Cur_X, Pp.Cur_Y, Pp.Cur_Z, dX, dY, dZ, c.rMaxRadius, 0, whole);
    // Returns before the tool-change flag is cleared, so a skipped arc does not count as a cut.
    if (out == ArcOutput::Skip)
        return 1;
    ClearAfterToolChange();
    // CC and C are of the X-Y plane: an arc of a vertical plane whose ends and centre lie at one
    // height is not.
    if (out == ArcOutput::Circle && !Pps_ArcIsHorizontal(n, e))
        out = ArcOutput::Segments;
    if (out == ArcOutput::Circle) {
        // A whole turn as two halves (C to its own start names no circle).
        const std::vector<PP_Mivo_ELEMENT_INFOS> pieces = Pps_ArcPieces(e, whole ? 2 : 1);
        // Each piece from where the one before ends; a centre that fits no circle makes points.
        std::vector<double> fromX{Pp.Cur_X}, fromY{Pp.Cur_Y};
        // All pieces are tested before the first is written; a second half found unfit after the
        // first had gone out could no longer be replaced by points. Incremental output uses the
        // given centre and needs no test.
        for (size_t i = 0; i < pieces.size(); ++i) {
            double cx = 0, cy = 0;
            if (r.Positioning != 91 && !CorrectArcCentre(fromX[i], fromY[i], ArcOf(pieces[i]), dX, dY, &cx, &cy))
                out = ArcOutput::Segments;
            // fromX[i] is where piece i starts, so the lists end up one entry longer than pieces.
            fromX.push_back(pieces[i].End_X);
            fromY.push_back(pieces[i].End_Y);
        }
        if (out == ArcOutput::Circle) {
            bool ok = true;
            for (size_t i = 0; ok && i < pieces.size(); ++i)
                ok = CircleBlocks(ArcOf(pieces[i]), fromX[i], fromY[i], dX, dY);
            return ok ? Taumbrel_Result() : 0;
        }
    }
    // The points are computed into e and released after writing, whether that succeeded or not.
    Pp.Elem_Compute_Points(n, &e, 0);
    const bool ok = WritePoints(e, "[#!var_goto][var_x][var_y][var_z][!var_f][!var_broche][!var_s]");
    Pp.Free_Elem_Points(&e);
    return ok ? Taumbrel_Result() : 0;
}

BYTE Taumbrel_Pp_Spline()
{
    PP_RUN_STATE& r = Taumbrel_Run();
    CTaumbrelVars& v = r.V;
    const CTaumbrelConfig& c = *r.Config;
    const unsigned int n = static_cast<unsigned int>(Pp.Elem_Num);
    PP_Mivo_ELEMENT_INFOS e{};
    if (Pp.Get_Elem(n, &e) != 0)
        return 0;
    ClearAfterToolChange();
    const PP_Mivo_SPLINE_AREA& s = e.Spline;
    bool ok = true;
    // The sign of Flag becomes the sign of the radius and also gives the direction word. With the
    // centre at (0,0), the end at (10,0) and a negative Flag, the radius is -10.
    const double h = s.Flag < 0 ? -1.0 : 1.0;
    const double radius = h * CVector(e.End_X, e.End_Y, 0).DistXY(CVector(s.Ref_X, s.Ref_Y, 0));
    // A helix whose start is its centre has no angle: chord points.
    const bool helix = s.Spline_Kind == 1 && c.arcZAllowed == 1 && std::fabs(radius) >= 0.0005;
    if (helix) {
        v.var_x = s.Ref_X;
        v.var_y = s.Ref_Y;
        v.var_z = e.End_Z;
        if (c.arcFormat == 0) {
            v.ivar_x = s.Ref_X - e.Start_X;
            v.ivar_y = s.Ref_Y - e.Start_Y;
        }
        // A Turn_Code of 1 makes a helix that ends above its own start a whole turn, where the
        // angle alone would be 0.
        const double angle = HelixSweepAngle(radius, s.Ref_X, s.Ref_Y, e.Start_X, e.Start_Y, e.End_X, e.End_Y,
                                             s.Turn_Code == 1);
        // The angle is written in degrees without a sign, a quarter turn as 90, since the sense is
        // already in the DR word.
        v.ivar_pa = std::fabs(RadToDeg(angle));
        const CString dir = ArcDirectionWord(h);
        if (r.Positioning == 91) {
            ok = Taumbrel_Block("CC[#ivar_x][#ivar_y]");
            // The angle is incremental in both forms; Z is a step from the current height here and
            // the end height itself in the other branch.
            v.ivar_z = Taumbrel_Round(e.End_Z, r.VarZ) - Taumbrel_Round(Pp.Cur_Z, r.VarZ);
            ok = ok && Taumbrel_Block("CP[#ivar_pa][#ivar_z]" + dir + "[!var_corr_rad][!var_f]");
        } else {
            ok = Taumbrel_Block("CC[#var_x][#var_y]");
            ok = ok && Taumbrel_Block("CP[#ivar_pa][#var_z]" + dir + "[!var_corr_rad][!var_f]");
        }
    } else {
        // Any other spline, or a helix the configuration does not allow, goes out as chord points.
        Pp.Elem_Compute_Points(n, &e, 0);
        ok = WritePoints(e, kAbsPoint);
        Pp.Free_Elem_Points(&e);
    }
    // Releases the element's own data on both paths, after the chord points; s refers into e and
    // must not be used beyond this.
    Pp.Free_Elem(&e);
    return ok ? Taumbrel_Result() : 0;
}

BYTE Taumbrel_Pp_Polyline()
{
    const unsigned int n = static_cast<unsigned int>(Pp.Elem_Num);
    PP_Mivo_ELEMENT_INFOS e{};
    if (Pp.Get_Elem(n, &e) != 0)
        return 0;
    ClearAfterToolChange();
    // Polylines have no arc form, so they go straight to chord points; the points and then the
    // element are released even when a block failed.
    Pp.Elem_Compute_Points(n, &e, 0);
    const bool ok = WritePoints(e, kAbsPoint);
    Pp.Free_Elem_Points(&e);
    Pp.Free_Elem(&e);
    return ok ? Taumbrel_Result() : 0;
}
