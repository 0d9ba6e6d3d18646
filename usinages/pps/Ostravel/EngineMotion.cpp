// Motion in the path dialect: moves, straight elements, arcs, splines, the path start and the
// tangency pause; polylines as word blocks and the lathe coordinate conversion.
#include "Engine.h"
#include "PpsArcs.h"

#include "geometry/Matrix44.h"
#include "geometry/Predicates.h"
#include "geometry/Vector.h"

#include "PpConfigDlg.h"
#include "ProgramFrame.h"

#include <cmath>
#include <cstring>

namespace {

// A last written value near this one means that the word's position is unknown; Goto then treats
// the move as one that has to be written.
const double kNever = 999999;

bool Near(double a, double b, double d) { return std::fabs(a - b) < d; }

// A coordinate whose new value differs from the word's last written value by its resolution.
bool Changed(const VARPP* h, double value)
{
    // A word without a handle counts as changed. With three decimals, 10.0004 after 10 is no
    // change, while 10.002 is: a difference the word cannot show would only repeat the old number.
    return !h || std::fabs(value - h->Last_Value) >= Ostravel_Resolution(h);
}

CString RateText(int index)
{
    CString s;
    s.Format("%d", index);
    return s;
}

// X and Y lines by the group rule; the templates take the axis letter and the rate text.
void WriteXY(const char* x0, const char* y2, const char* x1, const char* y1, bool xc, bool yc, const CString& rate)
{
    // The mark at the end of a line tells how lines belong together. When both axes change, the X
    // line ends in 0 and the Y line in 2. A lone axis takes the x1 or y1 template instead, and no
    // change writes nothing.
    if (xc && yc) {
        Ostravel_WriteAxisLine(x0, 0, rate);
        Ostravel_WriteAxisLine(y2, 1, rate);
    } else if (xc) {
        Ostravel_WriteAxisLine(x1, 0, rate);
    } else if (yc) {
        Ostravel_WriteAxisLine(y1, 1, rate);
    }
}

void SetXYZ(COstravelVariables& v, double x, double y, double z)
{
    v.var_x = x;
    v.var_y = y;
    v.var_z = z;
}

// Gives templates written after a curve or polyline the position and angles last put into the
// variables.
void CopyCurrentToDollars(COstravelRun& r)
{
    COstravelDollars& d = r.Dollars;
    d.Value("$xcur") = r.Vars.var_x;
    d.Value("$ycur") = r.Vars.var_y;
    d.Value("$zcur") = r.Vars.var_z;
    d.Value("$var_a") = r.Vars.var_a;
    d.Value("$var_b") = r.Vars.var_b;
    d.Value("$var_c") = r.Vars.var_c;
}

void TangencyPause(COstravelRun& r, const PP_Mivo_ELEMENT_INFOS& e)
{
    const CMiscPage& m = r.Config->m_Misc;
    // Type may be a signed char, in which the byte 255 would compare as -1; hence the cast. That
    // value, like the switched-off option, means there is no corner to examine.
    if (m.ActivateInsertPause != 1 || static_cast<unsigned char>(r.Prev.Type) == 255)
        return;
    const CVector a(r.Prev.End_Dir_X, r.Prev.End_Dir_Y, r.Prev.End_Dir_Z);
    const CVector b(-e.Start_Dir_X, -e.Start_Dir_Y, -e.Start_Dir_Z);
    // The configured tolerance is in degrees and the angle in radians: 10 degrees compare as
    // 0.1745. Only a sharper corner gets the pause text.
    if (m.Tangency_value * M_PI / 180.0 < a.AngleTo(b))
        Ostravel_WriteTemplateText(m.PauseCommand2Insert);
}

// The preamble of straight elements, arcs and splines: false with result in 'result'.
bool Preamble(COstravelRun& r, PP_Mivo_ELEMENT_INFOS& e, bool arcOrSpline, BYTE* result)
{
    // While a threading cycle does the cutting, the element is accepted without output, so the
    // host sees success.
    if (r.Skip) {
        *result = 1;
        return false;
    }
    // A straight element may have read this record already while looking ahead. Otherwise the
    // record is cleared first, since the callers pass it uninitialized.
    if (!r.Ahead.Take(Pp.Elem_Num, e)) {
        e = PP_Mivo_ELEMENT_INFOS{};
        if (Pp.Get_Elem(static_cast<unsigned int>(Pp.Elem_Num), &e) != 0) {
            *result = 0;
            return false;
        }
    }
    // Must run before Prev is replaced below: it compares the end direction of the previous
    // element with the start of this one.
    TangencyPause(r, e);
    // A pending compensation start gets a block of its own ahead of a curve. Straight elements
    // handle theirs later, in Ostravel_Pp_Segment.
    if (arcOrSpline && r.Config->m_ToolChange.cradius_output_alone && r.CompStartPending) {
        Ostravel_Write("[#var_corr_rad][!rad_corr_num]");
        r.CompStartPending = false;
    }
    r.Prev = e;
    return true;
}

// Declared here because ArcByQuadrants and ArcWriter call each other.
void ArcWriter(COstravelRun& r, const PP_Mivo_ELEMENT_INFOS& a);

// RS274NGC ("-ngc" runs): one word block per motion, with the configured words. The motion
// word is written on every block: a canned cycle's cancel leaves no motion mode in force.
// The compensation words of a block: G41 or G42 with the corrector's D when the code changes
// to one of them, G40 alone when it changes to it; a D word alone is no RS274NGC.
CString NgcCompensation()
{
    const COstravelVariables& v = Ostravel_Run().Vars;
    const VARPP* h = v.h_corr_rad;
    const double code = v.var_corr_rad;
    // The codes are whole numbers held as doubles, so half a unit separates them. Going from 40 to
    // 41 returns both words, from 41 to 40 the code alone, and 41 after 41 returns nothing.
    if (!h || std::fabs(code - h->Last_Value) < 0.5)
        return CString();
    if (std::fabs(code - 41) < 0.5 || std::fabs(code - 42) < 0.5)
        return "[!var_corr_rad][#!rad_corr_num]";
    return std::fabs(code - 40) < 0.5 ? "[!var_corr_rad]" : "";
}

// The block's template, in a text kept between blocks (used at once by the caller).
const CString& NgcBlock(bool x, bool y, bool z, bool feed, const char* centre = "")
{
    // The next call overwrites this text, so the returned reference must not be kept across two
    // blocks.
    static CString block;
    std::string& b = block.str();
    b.assign("[#!var_goto]");
    b += NgcCompensation().str();
    if (x)
        b += "[var_x]";
    if (y)
        b += "[var_y]";
    if (z)
        b += "[var_z]";
    b += centre;
    if (feed)
        b += "[!var_f]";
    return block;
}

// A straight motion to var_x, var_y, var_z of the axes given; rapid or at the current feed.
void NgcLine(COstravelRun& r, bool x, bool y, bool z)
{
    COstravelVariables& v = r.Vars;
    v.var_goto = r.Rapid ? 0 : 1;
    // A compensation change on a move that changes no word would write no block: it goes out
    // alone, taking effect with the next move.
    CString compensation = NgcCompensation();
    // An axis counts only when the caller asked for it and its value differs from the one last
    // written. If none does, the move has no words and the function ends after the compensation
    // block.
    if (!compensation.IsEmpty() && !(x && Changed(v.h_x, v.var_x)) && !(y && Changed(v.h_y, v.var_y)) &&
        !(z && Changed(v.h_z, v.var_z))) {
        compensation.Replace("[!var_corr_rad]", "[var_corr_rad]");
        Ostravel_Write(compensation);
        return;
    }
    Ostravel_Write(NgcBlock(x, y, z, !r.Rapid));
}

// An arc of the X-Y plane to var_x, var_y, var_z about var_i, var_j: 2 clockwise, 3 counter-
// clockwise. The centre words are always written (a missing one would be read as 0). A
// compensation change goes on a block of its own before it: it cannot start or end on an arc.
void NgcArc(COstravelRun& r, int code)
{
    COstravelVariables& v = r.Vars;
    CString compensation = NgcCompensation();
    if (!compensation.IsEmpty()) {
        compensation.Replace("[!var_corr_rad]", "[var_corr_rad]");
        Ostravel_Write(compensation);
    }
    v.var_goto = code;
    // An arc has no rapid form: G2 and G3 move at the feed, so a rapid arc runs at the machine's
    // highest one.
    if (r.Rapid)
        v.var_f = r.Machine.Max_Feed;
    Ostravel_Write("[#!var_goto][var_x][var_y][var_z][#var_i][#var_j][!var_f]");
}

// Splits at the quadrant points, then writes every piece.
void ArcByQuadrants(COstravelRun& r, const PP_Mivo_ELEMENT_INFOS& a)
{
    CGeneralPage& g = r.Config->m_General;
    const std::vector<PP_Mivo_ELEMENT_INFOS> pieces = Pps_ArcQuadrantPieces(a);
    // ArcWriter comes back here as long as this option is set, so it is off while the pieces are
    // written and on again afterwards. A return between the two lines would leave the splitting
    // off for the rest of the run.
    g.ArcsLimitQuadrants = 0;
    for (const PP_Mivo_ELEMENT_INFOS& p : pieces)
        ArcWriter(r, p);
    g.ArcsLimitQuadrants = 1;
}

// Writes one arc that already passed the checks of Ostravel_Pp_Arc. The sign of the radius carries
// the direction, so it is tested before only its absolute value is written.
void ArcWriter(COstravelRun& r, const PP_Mivo_ELEMENT_INFOS& a)
{
    COstravelVariables& v = r.Vars;
    if (r.Config->m_General.ArcsLimitQuadrants != 0) {
        ArcByQuadrants(r, a);
        return;
    }
    SetXYZ(v, a.End_X, a.End_Y, a.End_Z);
    // Format 0 measures the centre from the arc's start. With a start X of 10 and a centre X of
    // 15, var_i is 5 in that format and 15 in the others.
    const bool relative = r.Config->m_General.Arc_Format == 0;
    v.var_i = relative ? a.Arc.Center_X - a.Start_X : a.Arc.Center_X;
    v.var_j = relative ? a.Arc.Center_Y - a.Start_Y : a.Arc.Center_Y;
    v.var_k = relative ? a.Arc.Center_Z - a.Start_Z : a.Arc.Center_Z;
    Ostravel_SetMoveType("CIRA");
    if (std::fabs(v.var_abs_incre - 91) < 0.5) {
        // Increments are compared with zero, so an axis that does not move counts as unchanged.
        for (const char* n : {"var_x", "var_y", "var_z", "var_i", "var_j"})
            Pp.Set_Old_Value(n, 0);
        // Both ends are rounded before subtracting, so that errors do not add up. Through 1.0004,
        // 1.0008 and 1.0012 with three decimals the steps are 0.001 and 0; rounding each
        // difference of 0.0004 would give 0 twice and lose the move.
        v.var_x = Ostravel_RoundTo(a.End_X, v.h_x) - Ostravel_RoundTo(Pp.Cur_X, v.h_x);
        v.var_y = Ostravel_RoundTo(a.End_Y, v.h_y) - Ostravel_RoundTo(Pp.Cur_Y, v.h_y);
        v.var_z = Ostravel_RoundTo(a.End_Z, v.h_z) - Ostravel_RoundTo(Pp.Cur_Z, v.h_z);
        // In incremental mode the centre is counted from the start whatever Arc_Format says.
        v.var_i = a.Arc.Center_X - a.Start_X;
        v.var_j = a.Arc.Center_Y - a.Start_Y;
        v.var_k = a.Arc.Center_Z - a.Start_Z;
        Ostravel_SetMoveType("CIRR");
    }
    v.var_r = std::fabs(a.Arc.Radius);
    if (r.Ngc) {
        // On a lathe the arc's end takes the lines' X rules (diameters, turret side): its X
        // once a radius and the next line's a diameter named two different points.
        if (std::fabs(v.var_abs_incre - 91) >= 0.5)
            Ostravel_LatheConversion();
        NgcArc(r, a.Arc.Radius < 0 ? 2 : 3);
        return;
    }
    if (r.Rapid)
        v.var_f = r.Machine.Max_Feed;
    // The radius line goes before the two end-point lines. X and Y are both written as a pair
    // ending in 0 and 2, without the change test used for straight lines.
    Ostravel_Write(a.Arc.Radius < 0 ? "RAD 3[#var_r]" : "RAD 0[#var_r]");
    Ostravel_WriteAxisLine("[!#move_type]%s[#var_x]0", 0, CString());
    Ostravel_WriteAxisLine("[!#move_type]%s[#var_y]2", 1, CString());
}

// The Z line of a point of a curve, when its Z changed: Z first, alone (mark 1), then the point's
// X and Y. A curve that leaves its height (a helix, an arc of a vertical plane) is cut with its Z
// instead of flat at its first Z.
void CurveZLine(COstravelVariables& v, bool incremental)
{
    if (Changed(v.h_z, v.var_z))
        Ostravel_WriteAxisLine(incremental ? "LINR %s[#var_z] 1" : "LINA %s[#var_z] 1", 2, CString());
}

// An arc as a run of points: arc lines in its plane when it is level, else straight lines with
// their Z.
void ArcAsPoints(COstravelRun& r, PP_Mivo_ELEMENT_INFOS& a)
{
    COstravelVariables& v = r.Vars;
    // The point arrays are filled by the host and released at the end of the function. Point 0 is
    // where the tool already stands, so the loops start at 1.
    Pp.Elem_Compute_Points(static_cast<unsigned int>(Pp.Elem_Num), &a, 0);
    v.var_goto = 1;
    v.var_r = std::fabs(a.Arc.Radius);
    const bool incremental = std::fabs(v.var_abs_incre - 91) < 0.5;
    // Every point is compared with the first, not with its neighbour, so a slow climb in steps
    // below the resolution is still noticed.
    bool level = true;
    for (unsigned int i = 1; i < a.Point_Count; ++i)
        level = level && std::fabs(a.Z[i] - a.Z[0]) < Ostravel_Resolution(v.h_z);
    for (unsigned int i = 1; i < a.Point_Count; ++i) {
        if (!incremental) {
            SetXYZ(v, a.X[i], a.Y[i], a.Z[i]);
        } else {
            for (const char* n : {"var_x", "var_y", "var_z"})
                Pp.Set_Old_Value(n, 0);
            v.var_x = Ostravel_RoundTo(a.X[i], v.h_x) - Ostravel_RoundTo(a.X[i - 1], v.h_x);
            v.var_y = Ostravel_RoundTo(a.Y[i], v.h_y) - Ostravel_RoundTo(a.Y[i - 1], v.h_y);
            v.var_z = Ostravel_RoundTo(a.Z[i], v.h_z) - Ostravel_RoundTo(a.Z[i - 1], v.h_z);
        }
        // The lathe conversion changes the variables in place. It is applied once for each point,
        // right after the fresh coordinates were set.
        if (r.Ngc) {
            v.var_goto = 1;
            Ostravel_LatheConversion();
            Ostravel_Write(NgcBlock(true, true, true, true));
            continue;
        }
        if (!level) {
            CurveZLine(v, incremental);
            Ostravel_WriteAxisLine(incremental ? "LINR %s[#var_x] 0" : "LINA %s[#var_x] 0", 0, CString());
            Ostravel_WriteAxisLine(incremental ? "LINR %s[#var_y] 2" : "LINA %s[#var_y] 2", 1, CString());
            continue;
        }
        Ostravel_Write(" RAD 0 [#var_r]");
        Ostravel_WriteAxisLine(incremental ? "CIRR %s[#var_x] 0" : "CIRA %s[#var_x] 0", 0, CString());
        Ostravel_WriteAxisLine(incremental ? "CIRR %s[#var_y]2" : "CIRA %s[#var_y]2", 1, CString());
    }
    Pp.Free_Elem_Points(&a);
}

bool AtCurrentPosition(const COstravelVariables& v, double x, double y, double z)
{
    // Positions are equal when they would be written alike: with three decimals, 5.0004 and 4.9996
    // both become 5.000. Comparing the raw values could let an arc without visible length through.
    return std::fabs(Ostravel_RoundTo(x, v.h_x) - Ostravel_RoundTo(Pp.Cur_X, v.h_x)) < Ostravel_Resolution(v.h_x) &&
           std::fabs(Ostravel_RoundTo(y, v.h_y) - Ostravel_RoundTo(Pp.Cur_Y, v.h_y)) < Ostravel_Resolution(v.h_y) &&
           std::fabs(Ostravel_RoundTo(z, v.h_z) - Ostravel_RoundTo(Pp.Cur_Z, v.h_z)) < Ostravel_Resolution(v.h_z);
}

void PathStartAt(COstravelRun& r, double sx, double sy, double sz, double ex, double ey, double ez)
{
    if (!r.PathStartPending)
        return;
    if (r.Ngc) {
        r.PathStartPending = false;
        return;
    }
    // Ostravel_PathStart expects the start point in var_x, var_y and var_z. The end point is put
    // back afterwards, because the element's own lines are written from the same variables.
    SetXYZ(r.Vars, sx, sy, sz);
    Ostravel_PathStart();
    SetXYZ(r.Vars, ex, ey, ez);
}

} // namespace

// ---------------------------------------------------------------- path start

void Ostravel_PathStart()
{
    COstravelRun& r = Ostravel_Run();
    COstravelVariables& v = r.Vars;
    // Inside an open section nothing is written, and the pending flag stays set.
    if (r.Writer->Level != 0)
        return;
    r.PathStartPending = false;
    // Shares its counter with the subprograms, and like them skips multiples of ten, so a path and
    // a subprogram do not get the same number.
    v.var_def_sp_ext += 1;
    if (static_cast<long long>(v.var_def_sp_ext) % 10 == 0)
        v.var_def_sp_ext += 1;
    const int path = static_cast<int>(v.var_def_sp_ext);
    // The path's number is not stored under the host's subprogram number: that number belongs
    // to the last subprogram record, whose calls would then name this path (a section calling
    // itself when the call stands inside it).
    const int rate = Ostravel_RateIndex(v.var_f);
    CString line;
    // The tool, correction and rate lines are written while Level is still 0, outside the section.
    // The start lines come after the switch to Level 1 and open the section itself.
    line.Format("TOOLP %d %d", r.Tool.pocket_number, path);
    Ostravel_Write(line);
    line.Format("CORR %d", rate);
    Ostravel_Write(line);
    line.Format("PATH %d", rate);
    Ostravel_Write(line);
    r.SavedLineCounter = v.var_n;
    r.Writer->Level = 1;
    // Tells a later move of kind 6 that a section is open and has to be closed and merged.
    r.SectionReturn = true;
    const int k = static_cast<int>(std::log(static_cast<double>(path)));
    v.var_n = path / std::pow(10.0, k) - 1;
    CString sp = r.Config->m_Subprogram.Start_SP;
    CString n;
    for (CString l : Ostravel_StartLines(sp)) {
        n.Format("%d", path);
        Ostravel_SubstituteName(l, "$num_sp", n, r.Dollars, v, r.PlaneCode);
        n.Format("%d", static_cast<int>(v.var_def_sp));
        // The longer name goes first because "$start_sub_nb" is its beginning. It receives the
        // rate index, the same value as the CORR and PATH lines.
        Ostravel_SubstituteName(l, "$start_sub_nb_p1", RateText(rate), r.Dollars, v, r.PlaneCode);
        Ostravel_SubstituteName(l, "$start_sub_nb", n, r.Dollars, v, r.PlaneCode);
        n.Format("%d", r.Tool.pocket_number);
        Ostravel_SubstituteName(l, "$tool_num", n, r.Dollars, v, r.PlaneCode);
        Ostravel_SubstituteName(l, "$partno", v.var_partno, r.Dollars, v, r.PlaneCode);
        Ostravel_Write(l);
    }
}

// ---------------------------------------------------------------- moves

BYTE Ostravel_Pp_Goto()
{
    COstravelRun& r = Ostravel_Run();
    COstravelVariables& v = r.Vars;
    const CToolChangePage& tc = r.Config->m_ToolChange;
    PP_Mivo_ELEMENT_INFOS e{};
    if (Pp.Get_Elem(static_cast<unsigned int>(Pp.Elem_Num), &e) != 0)
        return 0;
    SetXYZ(v, e.End_X, e.End_Y, e.End_Z);
    if (r.Ngc)
        Ostravel_LatheConversion();  // on a lathe: diameters, turret side, as configured
    // The record's feed must reach the host object before Ostravel_Pp_Set_Feed runs; the rate
    // index for this move is looked up from var_f right after it.
    Pp.Feed = e.Move.Feed;
    Ostravel_Pp_Set_Feed();
    v.var_goto = 1;
    Ostravel_SetMoveType("POSA");
    const CString rate = RateText(Ostravel_RateIndex(v.var_f));
    const int tm = tc.ToolChangeMoves;
    const int kind = e.Move.Move_Kind;
    // The last written Z decides below whether a move rises or descends, and so whether or in
    // which order its axes are written.
    const double lastZ = v.h_z ? v.h_z->Last_Value : 0;
    const bool lastUnknown = Near(lastZ, kNever, 0.0005);
    auto zLine = [&]() {
        if (r.Ngc)
            NgcLine(r, false, false, true);
        else
            Ostravel_WriteAxisLine("POSA %s %s [#var_z] 1", 2, rate);
    };
    auto zChanged = [&]() { return Changed(v.h_z, v.var_z); };
    auto xy = [&]() {
        if (r.Ngc)
            NgcLine(r, true, true, false);
        else
            WriteXY("POSA %s %s [#var_x] 0", "POSA %s %s [#var_y] 2", "POSA %s %s [#var_x] 1", "POSA %s %s [#var_y] 1",
                    Changed(v.h_x, v.var_x), Changed(v.h_y, v.var_y), rate);
    };
    auto general = [&]() {
        // A move at a feed must follow its straight line, so all axes share one block. Only rapid
        // moves are split into height and plane.
        if (r.Ngc && !r.Rapid) {
            NgcLine(r, true, true, true);  // a move at a feed cuts its straight line
            return;
        }
        // A rapid rises first and comes down last.
        if (r.Ngc && !(v.var_z > lastZ || lastUnknown)) {
            xy();
            zLine();
            return;
        }
        // In the path dialect the Z line precedes X and Y in either direction.
        if (zChanged())
            zLine();
        xy();
    };
    auto spindle = [&]() {
        int dir = 0;
        double speed = 0;
        Pp.Get_Next_Spindle(&dir, &speed);
        Pp.Spindle_Dir = static_cast<char>(dir);
        Pp.Spindle_Speed = speed;
        Ostravel_Pp_Set_Spindle();
    };
    auto clearance = [&]() {
        // Plane code 0 retracts to the tool change height in Z, the others to the one in X,
        // negated for code 3: 200 becomes -200. var_z is overwritten, so a caller that still needs
        // the target has to set it again.
        const double z = r.PlaneCode != 0 ? r.Machine.Tool_Change_X : r.Machine.Tool_Change_Z;
        v.var_z = r.PlaneCode == 3 ? -z : z;
        if (r.Ngc) {
            v.var_goto = 0;
            Ostravel_Write("[#!var_goto][#var_z]");
        } else {
            Ostravel_WriteAxisLine("POSA %s 0 [#var_z] 1", 2, CString());
        }
    };
    switch (kind) {
    // Whether the move to the tool change is written depends on the configured mode: modes 0 and 3
    // leave it out, the others write it in full.
    case 1:
        if (tm != 0 && tm != 3)
            general();
        break;
    case 2:
        // Only a rise, or a move from an unknown height, is written; a descent of this kind is
        // left out.
        if ((v.var_z > lastZ || lastUnknown) && zChanged())
            zLine();
        break;
    case 3:
        // With Spindle_when 0 the spindle starts before the move and with 1 after it, through the
        // test behind the switch.
        if (tc.Spindle_when == 0)
            spindle();
        if (tc.ToolGestCorrLength == 1) {
            CString text = tc.ToolGestCorrLengthString;
            CString n;
            n.Format("%d", r.LengthCorrector);
            Ostravel_SubstituteName(text, "$tool_corr_length", n, r.Dollars, v, r.PlaneCode);
            n.Format("%d", r.Tool.pocket_number);
            Ostravel_SubstituteName(text, "$tool_num", n, r.Dollars, v, r.PlaneCode);
            // "$zcur" becomes a format group, not a number, so the Z value is formatted like any
            // other word when the block is written.
            Ostravel_SubstituteName(text, "$zcur", "[var_z]", r.Dollars, v, r.PlaneCode);
            v.var_corr_len = text;
            Ostravel_Write(text);
        }
        general();
        break;
    case 4:
        if (tc.Spindle_when == 0) {
            spindle();
            clearance();
        }
        // clearance() left the retract height in var_z; the target is needed again for the
        // approach line.
        v.var_z = e.End_Z;
        if (zChanged())
            zLine();
        break;
    case 5:
        break;
    case 6: {
        int row = 0, column = 0;
        Ostravel_LaserCell(row, column);
        if (column >= 0 && column < PP_SEQ_KINDS)
            Ostravel_WriteTemplateText(r.Config->m_Sequence.Fct[3][row][column]);
        // The sequence text above still belongs to the section. Only then is Level set to 0, so
        // that the merge appends the nested files to a finished section and later lines go to the
        // main text.
        if (r.SectionReturn) {
            r.Writer->Level = 0;
            r.SectionReturn = false;
            if (!Ostravel_MergeSections())
                return 0;
        }
        // Numbering goes on from the whole part of the counter: 12.3 continues at 12.11.
        v.var_n = std::floor(v.var_n) + 0.11;
        // Leaving the part means a larger value for plane code 0 and a smaller one for the others.
        // A move in the opposite direction is not written, unless the last height is unknown.
        const bool up = r.PlaneCode == 0 ? v.var_z > lastZ : v.var_z < lastZ;
        if (r.Ngc && r.Machine.Machine_Type == 2)
            general();  // a lathe's tool leaves the part in X: the move as the path has it
        else if (zChanged() && (up || lastUnknown))
            zLine();
        break;
    }
    case 7:
        // The tool change mode chooses what is written: 2 only the height, 3 only X and Y, 0
        // nothing, and any other value the full move.
        if (tm == 2) {
            if (zChanged())
                zLine();
        } else if (tm == 3) {
            xy();
        } else if (tm != 0) {
            general();
        }
        break;
    case 8: {
        const double lastX = v.h_x ? v.h_x->Last_Value : 0;
        // Only an X move outwards, or one from an unknown X, is written.
        if (r.Ngc && (v.var_x > lastX || Near(lastX, kNever, 0.0005)))
            NgcLine(r, true, false, false);
        else if (v.var_x > lastX || Near(lastX, kNever, 0.0005))
            Ostravel_WriteAxisLine("POSA %s %s [#var_x] 1", 0, rate);
        break;
    }
    // Retracts to the clearance height when the spindle starts first, then moves in X and Y only,
    // so the height left in var_z is not followed by an approach here.
    case 17:
        if (tc.Spindle_when == 0) {
            spindle();
            clearance();
        }
        xy();
        break;
    default:
        general();
        break;
    }
    // The counterpart of Spindle_when 0 for the same three kinds: the spindle starts once the move
    // is written.
    if ((kind == 3 || kind == 4 || kind == 17) && tc.Spindle_when == 1)
        spindle();
    // The move to the tool change was left out, but the coolant state is still forgotten so that
    // the next tool starts without one.
    if (kind == 1 && tm == 0 && r.PrevCoolant != 0) {
        v.var_coolant.Empty();
        r.PrevCoolant = 0;
    }
    if (r.Rapid)
        Pp.Set_Old_Value("var_f", 0);
    return 1;
}

// ---------------------------------------------------------------- straight elements

BYTE Ostravel_Pp_Segment()
{
    COstravelRun& r = Ostravel_Run();
    COstravelVariables& v = r.Vars;
    const CPpConfigDlg& config = *r.Config;
    PP_Mivo_ELEMENT_INFOS e;
    BYTE result = 1;
    if (!Preamble(r, e, false, &result))
        return result;
    SetXYZ(v, e.End_X, e.End_Y, e.End_Z);
    // Rounded before subtracting, so a height difference that the Z word cannot show does not open
    // or close a path.
    const double dz = Ostravel_RoundTo(e.End_Z, v.h_z) - Ostravel_RoundTo(Pp.Cur_Z, v.h_z);
    int row = 0, column = 0;
    Ostravel_LaserCell(row, column);
    // The height steers the path sections: rising closes one, descending asks for a new one, and a
    // level element opens it. Hole operations with a cut type up to 8 are left out of this.
    if (column >= 0 && column < PP_SEQ_KINDS && (r.OpClass != 3 || r.CutType > 8)) {
        if (dz > 0.0005 && r.Ngc) {
            Ostravel_WriteTemplateText(config.m_Sequence.Fct[3][row][column]);
        } else if (dz > 0.0005) {
            // The order matters: the sequence text still goes into the section, then Level drops
            // to 0 and the nested files are merged. Numbering resumes from the counter saved at
            // the path start, so 40.5 continues at 40.11.
            Ostravel_WriteTemplateText(config.m_Sequence.Fct[3][row][column]);
            r.PathStartPending = false;
            r.Writer->Level = 0;
            if (!Ostravel_MergeSections())
                return 0;
            v.var_n = std::floor(r.SavedLineCounter) + 0.11;
        } else if (dz < -0.0005) {
            r.PathStartPending = true;
        }
    }
    // Only a level element opens the pending path, at its own start point. During the descent the
    // request stays pending.
    if (std::fabs(dz) < 0.0005)
        PathStartAt(r, e.Start_X, e.Start_Y, e.Start_Z, e.End_X, e.End_Y, e.End_Z);
    // Compensation look-ahead.
    bool cancelAlone = false;
    PP_Mivo_ELEMENT_INFOS next{};
    if (Pp.Get_Elem(static_cast<unsigned int>(Pp.Elem_Num + 1), &next) == 0) {
        // Kept so that the next element's Preamble can take it instead of reading it from the host
        // again.
        r.Ahead.Keep(Pp.Elem_Num + 1, next);
        if (next.Type == PP_ELEM_TECH && next.Tech.Kind == 11) {
            // A trial formatting: an empty result means that the compensation word has nothing new
            // to write. The cancel is then marked as handled and, unless it must stand alone, code
            // 40 is set now to go out with this element.
            Pp.Format_Bloc("[var_corr_rad]");
            if (!Pp.Bloc[0]) {
                r.CancelHandled = true;
                if (!config.m_ToolChange.cancel_cradius_alone)
                    v.var_corr_rad = 40;
            } else {
                Pp.Set_Old_Value_Str("var_corr_rad", CString());
                cancelAlone = true;
            }
        }
        if (next.Type == PP_ELEM_SPLINE)
            Pp.Free_Elem(&next);
    }
    // When the drilling cycle makes the approach itself, level and rising moves between holes are
    // left to it. Only a descent, or any move while a cycle is active, goes on from here.
    if (config.m_DrillCycles.z_approach_managed_by_cycle == 1 && r.OpClass == 3 && !r.CycleActive &&
        Ostravel_CycleManagesApproach() && (dz > 0 || std::fabs(dz) < 0.0005))
        return 1;
    if (config.m_ToolChange.cradius_output_alone) {
        if (r.CompStartPending) {
            Ostravel_Write("[#var_corr_rad]");
            // No motion code is -1, so the motion word counts as changed and returns on the block
            // after the compensation block.
            Pp.Set_Old_Value("var_goto", -1);
            r.CompStartPending = false;
        }
        // Records 40 as already written, so the end of compensation does not appear again, except
        // when the look-ahead decided that it needs a block of its own.
        if (r.CompEndPending && Near(v.var_corr_rad, 40, 0.5) && !cancelAlone) {
            Pp.Set_Old_Value("var_corr_rad", 40);
            r.CompEndPending = false;
        }
    }
    v.var_goto = 1;
    if (r.Rapid) {
        v.var_goto = 0;
        v.var_f = 0;
        Pp.Set_Old_Value("var_f", 0);
    }
    if (r.Ngc) {
        Ostravel_LatheConversion();
        if (r.ThreadPass && !r.Rapid) {
            // A threading cut: synchronized with the spindle, the thread's pitch per revolution.
            v.var_goto = 33;
            v.var_k = r.Shape.Turn.Thread_Step;
            Ostravel_Write("[#!var_goto][var_x][var_y][var_z][#var_k]");
        } else {
            NgcLine(r, true, true, true);
        }
        r.FirstMove = false;
        r.CycleActive = false;
        // A feed is never -1, so the next cutting move writes its feed even if the value is the
        // same as before the rapid.
        if (r.Rapid)
            Pp.Set_Old_Value("var_f", -1);
        return 1;
    }
    CString rate;
    // Outside a section the line names its rate. Inside one the rate stays empty, since the path's
    // opening lines already gave it.
    if (r.Writer->Level == 0) {
        Ostravel_SetMoveType("POSA");
        rate = RateText(Ostravel_RateIndex(v.var_f));
    } else {
        Ostravel_SetMoveType("LINA");
    }
    // The flag is set when a drilling cycle was cancelled between two unlike holes, among others.
    // It lasts for one element.
    if (r.FirstMove) {
        if (Changed(v.h_z, v.var_z))
            Ostravel_WriteAxisLine(" [#!move_type] %s %s [#var_z] 1", 2, rate);
        WriteXY(" [#!move_type] %s %s [#var_x] 0", " [#!move_type] %s %s [#var_y] 2", " [#!move_type] %s %s [#var_x] 1",
                " [#!move_type] %s %s [#var_y] 2", Changed(v.h_x, v.var_x), Changed(v.h_y, v.var_y), rate);
        r.FirstMove = false;
    } else if (r.ZOnly) {
        // In a hole's body only the height is written, as an increment. X and Y are left out
        // because the body is called at different holes. The mode stays 91 until End_Sub sets it
        // back.
        v.var_abs_incre = 91;
        v.var_z = dz;
        Ostravel_SetMoveType("LNR");
        v.delay = 1;
        if (std::fabs(dz) >= Ostravel_Resolution(v.h_z))
            Ostravel_WriteAxisLine(" [#!move_type] %s %s [#var_z][#!delay]", 2, rate);
    } else if (!Near(v.var_abs_incre, 91, 0.5)) {
        v.delay = 1;
        if (Changed(v.h_z, v.var_z))
            Ostravel_WriteAxisLine("[#!move_type] %s %s [#var_z] 1", 2, rate);
        WriteXY("[#!move_type] %s %s [#var_x] 0", "[#!move_type] %s %s [#var_y] 2", "[#!move_type] %s %s [#var_x] 1",
                "[#!move_type] %s %s [#var_y] 1", Changed(v.h_x, v.var_x), Changed(v.h_y, v.var_y), rate);
    } else {
        for (const char* n : {"var_x", "var_y", "var_z", "var_i", "var_j", "var_c"})
            Pp.Set_Old_Value(n, 0);
        v.var_x = Ostravel_RoundTo(e.End_X, v.h_x) - Ostravel_RoundTo(Pp.Cur_X, v.h_x);
        v.var_y = Ostravel_RoundTo(e.End_Y, v.h_y) - Ostravel_RoundTo(Pp.Cur_Y, v.h_y);
        v.var_z = Ostravel_RoundTo(e.End_Z, v.h_z) - Ostravel_RoundTo(Pp.Cur_Z, v.h_z);
        Ostravel_SetMoveType("LNR");
        v.delay = 1;
        if (std::fabs(v.var_z) >= Ostravel_Resolution(v.h_z))
            Ostravel_WriteAxisLine("[#!move_type]%s[var_z][#!delay]", 2, CString());
        // The values are now distances, so they are compared with zero through the resolution, not
        // with the last written position.
        WriteXY("[#!move_type]%s[var_x]0", "[#!move_type]%s[var_y]2", "[#!move_type]%s[var_x]1", "[#!move_type]%s[var_y]1",
                std::fabs(v.var_x) >= Ostravel_Resolution(v.h_x), std::fabs(v.var_y) >= Ostravel_Resolution(v.h_y),
                CString());
    }
    // An element that was written as a move ends the cycle state, so the next hole sets up its
    // cycle anew.
    r.CycleActive = false;
    if (r.Rapid)
        Pp.Set_Old_Value("var_f", -1);
    return 1;
}

// ---------------------------------------------------------------- arcs and splines

BYTE Ostravel_Pp_Arc()
{
    COstravelRun& r = Ostravel_Run();
    COstravelVariables& v = r.Vars;
    const CGeneralPage& g = r.Config->m_General;
    PP_Mivo_ELEMENT_INFOS a;
    BYTE result = 1;
    if (!Preamble(r, a, true, &result))
        return result;
    PathStartAt(r, a.Start_X, a.Start_Y, a.Start_Z, a.End_X, a.End_Y, a.End_Z);
    // An arc ending where the tool is writes nothing, unless it is a full circle: that one is cut
    // whole, in halves.
    const bool fullCircle = std::fabs(a.Arc.Sweep) >= M_PI;
    // For an arc that ends where it began, only the sweep tells a full circle from nothing: a
    // sweep of 360 degrees passes the half-turn limit, a tiny arc does not.
    if (AtCurrentPosition(v, a.End_X, a.End_Y, a.End_Z) && !fullCircle)
        return 1;
    PP_Mivo_ELEMENT_INFOS pts = a;
    Pp.Elem_Compute_Points(static_cast<unsigned int>(Pp.Elem_Num), &pts, 3);
    // Equal heights of start, end and centre do not prove a level arc. A half circle of radius 5
    // standing upright has all three at Z 0 and its middle at Z 5, which is why a middle point is
    // also checked.
    bool planar = Near(a.Start_Z, a.End_Z, 0.0005) && Near(a.Start_Z, a.Arc.Center_Z, 0.0005);
    if (pts.Point_Count >= 2)
        planar = planar && Near(a.Arc.Center_Z, pts.Z[pts.Point_Count / 2], 0.0005);
    Pp.Free_Elem_Points(&pts);
    const double R = std::fabs(a.Arc.Radius);
    auto fits = [](double c, const VARPP* h) {
        const int digits = h ? h->Total_Digits : 0;
        // The upper limit is the largest number the word can hold: 4 digits and a resolution of
        // 0.001 allow 9999.999. A centre beyond it makes the arc go out as points.
        return c <= Ostravel_PowerOfTen(digits) - Ostravel_Resolution(h);
    };
    const bool trueArc = planar && g.RMinRadius <= R && R <= g.RMaxRadius && fits(a.Arc.Center_X, v.h_i) &&
                         fits(a.Arc.Center_Y, v.h_j);
    if (!trueArc) {
        ArcAsPoints(r, a);
        return 1;
    }
    const double sweep = std::fabs(a.Arc.Sweep) * 180.0 / M_PI;
    const bool closed = Near(a.Start_X, a.End_X, 0.0005) && Near(a.Start_Y, a.End_Y, 0.0005);
    // A closed circle has the same start and end, so it cannot be written as one arc. Without a
    // usable limit below 180 degrees it is cut at 180, into two halves.
    const double open = closed && fullCircle && !(g.RMaxOpenAngle > 0 && g.RMaxOpenAngle < 180) ? 180.0 : g.RMaxOpenAngle;
    if (open > 0 && sweep > open + 1e-9) {
        // The number of points is one more than the number of pieces: 270 degrees with a limit of
        // 120 give 3 pieces from 4 points. The small subtraction keeps 360 / 180 from being
        // rounded up to 3 pieces by floating-point noise.
        const unsigned int n = static_cast<unsigned int>(std::ceil(sweep / open - 1e-9)) + 1;
        PP_Mivo_ELEMENT_INFOS p = a;
        Pp.Elem_Compute_Points(static_cast<unsigned int>(Pp.Elem_Num), &p, n);
        for (unsigned int i = 1; i < p.Point_Count; ++i) {
            PP_Mivo_ELEMENT_INFOS piece = a;
            piece.Start_X = p.X[i - 1];
            piece.Start_Y = p.Y[i - 1];
            piece.Start_Z = p.Z[i - 1];
            piece.End_X = p.X[i];
            piece.End_Y = p.Y[i];
            piece.End_Z = p.Z[i];
            // The piece is a copy of the whole record. Its point arrays are cleared so that it
            // does not refer to arrays another record owns; centre and radius stay those of the
            // full arc.
            piece.Point_Count = 0;
            piece.X = piece.Y = piece.Z = nullptr;
            ArcWriter(r, piece);
        }
        Pp.Free_Elem_Points(&p);
    } else {
        ArcWriter(r, a);
    }
    return 1;
}

BYTE Ostravel_Pp_Spline()
{
    COstravelRun& r = Ostravel_Run();
    COstravelVariables& v = r.Vars;
    const CPpConfigDlg& config = *r.Config;
    PP_Mivo_ELEMENT_INFOS s;
    BYTE result = 1;
    if (!Preamble(r, s, true, &result))
        return result;
    PathStartAt(r, s.Start_X, s.Start_Y, s.Start_Z, s.End_X, s.End_Y, s.End_Z);
    const bool incremental = Near(v.var_abs_incre, 91, 0.5);
    // A circular spline of one height is one arc; a helix goes out as its points with their Z.
    const bool level = std::fabs(s.End_Z - s.Start_Z) < Ostravel_Resolution(v.h_z);
    // In RS274NGC a helix is an arc block with its end Z.
    if (s.Spline.Spline_Kind == 1 && config.m_General.Arc_Z_Allowed == 1 && (level || r.Ngc)) {
        SetXYZ(v, s.End_X, s.End_Y, s.End_Z);
        // For this kind of spline the reference point is the centre of the circle; the distance
        // from it to the start gives the radius.
        v.var_i = s.Spline.Ref_X;
        v.var_j = s.Spline.Ref_Y;
        // The radius of the record's circle (never that of an earlier arc).
        v.var_r = std::hypot(s.Start_X - s.Spline.Ref_X, s.Start_Y - s.Spline.Ref_Y);
        if (config.m_General.Arc_Format == 0) {
            v.var_i -= s.Start_X;
            v.var_j -= s.Start_Y;
        }
        if (r.Machine.Machine_Type == 2 && config.m_MillTurn.Output_XC == 1 && std::fabs(s.End_Y) >= 0.0005) {
            v.var_c = std::fabs(s.End_X) < 0.0005 ? 0 : std::atan(s.End_Y / s.End_X) * 180 / M_PI;
            v.var_x = std::hypot(s.End_X, s.End_Y);
            v.var_y = 0;
        }
        // The pilot point shift is made in radius units, before X is doubled and before its sign
        // is turned. Another order would shift by the wrong amount or to the wrong side.
        if (r.OpClass == 9) {
            const CTurningCyclesPage& t = config.m_TurningCycles;
            if (t.ToolPilotPoint == 1) {
                Ostravel_PilotShift(v.var_x, v.var_y, v.var_z);
                Ostravel_PilotShift(v.var_i, v.var_j, v.var_k);
            }
            if (t.Xvalues_type_radius == 0)
                v.var_x *= 2;
            if (t.TourelleInverseX == 1)
                v.var_x = -v.var_x;
            if (t.Ivalues_type_radius == 0)
                v.var_i *= 2;
            if (t.InverseSign_I == 1)
                v.var_i = -v.var_i;
        }
        v.var_goto = s.Spline.Flag >= 0 ? 3 : 2;
        // Replaces the absolute values prepared above by distances from the current position, with
        // the centre counted from the start.
        if (incremental) {
            for (const char* n : {"var_x", "var_y", "var_z", "var_i", "var_j"})
                Pp.Set_Old_Value(n, 0);
            v.var_x = Ostravel_RoundTo(s.End_X, v.h_x) - Ostravel_RoundTo(Pp.Cur_X, v.h_x);
            v.var_y = Ostravel_RoundTo(s.End_Y, v.h_y) - Ostravel_RoundTo(Pp.Cur_Y, v.h_y);
            v.var_z = Ostravel_RoundTo(s.End_Z, v.h_z) - Ostravel_RoundTo(Pp.Cur_Z, v.h_z);
            v.var_i = s.Spline.Ref_X - s.Start_X;
            v.var_j = s.Spline.Ref_Y - s.Start_Y;
        }
        if (r.Ngc) {
            NgcArc(r, static_cast<int>(v.var_goto));
        } else {
            Ostravel_Write("RAD 0 [#var_r]");
            Ostravel_WriteAxisLine(incremental ? "CIRR %s[#var_x] 0" : "CIRA %s[#var_x] 0", 0, CString());
            Ostravel_WriteAxisLine(incremental ? "CIRR %s[#var_y]2" : "CIRA %s[#var_y]2", 1, CString());
        }
    } else {
        // Other splines, and helices in the path dialect, go out as straight lines through the
        // host's points; point 0 is the start and is not written.
        Pp.Elem_Compute_Points(static_cast<unsigned int>(Pp.Elem_Num), &s, 0);
        v.var_goto = 1;
        for (unsigned int i = 1; i < s.Point_Count; ++i) {
            if (!incremental) {
                SetXYZ(v, s.X[i], s.Y[i], s.Z[i]);
            } else {
                for (const char* n : {"var_x", "var_y", "var_z"})
                    Pp.Set_Old_Value(n, 0);
                v.var_x = Ostravel_RoundTo(s.X[i], v.h_x) - Ostravel_RoundTo(s.X[i - 1], v.h_x);
                v.var_y = Ostravel_RoundTo(s.Y[i], v.h_y) - Ostravel_RoundTo(s.Y[i - 1], v.h_y);
                v.var_z = Ostravel_RoundTo(s.Z[i], v.h_z) - Ostravel_RoundTo(s.Z[i - 1], v.h_z);
            }
            if (r.Ngc) {
                Ostravel_LatheConversion();
                Ostravel_Write(NgcBlock(true, true, true, true));
                continue;
            }
            CurveZLine(v, incremental);
            Ostravel_WriteAxisLine(incremental ? "LINR %s[#var_x] 0" : "LINA %s[#var_x] 0", 0, CString());
            Ostravel_WriteAxisLine(incremental ? "LINR %s[#var_y] 2" : "LINA %s[#var_y] 2", 1, CString());
        }
        Pp.Free_Elem_Points(&s);
    }
    Pp.Free_Elem(&s);
    // Preamble copied the whole record into Prev, pointers included. The arrays were just freed,
    // so the copies are cleared; the directions that the next tangency test needs remain.
    r.Prev.Spline.Knots = r.Prev.Spline.X = r.Prev.Spline.Y = r.Prev.Spline.Z = r.Prev.Spline.W = nullptr;
    CopyCurrentToDollars(r);
    return 1;
}

// ---------------------------------------------------------------- polylines

void Ostravel_LatheConversion()
{
    // Converts the shared variables in place, so it must run exactly once for each set of fresh
    // coordinates: a second call would double a diameter again. On machines other than lathes
    // nothing changes.
    COstravelRun& r = Ostravel_Run();
    COstravelVariables& v = r.Vars;
    const CPpConfigDlg& config = *r.Config;
    if (r.Machine.Machine_Type != 2)
        return;
    const int m = Ostravel_MillTurnMode();
    const double c = r.CRef * M_PI / 180.0;
    // Turns a point back by the reference angle: with 90 degrees, (10, 0) becomes (0, -10). Both
    // results are computed before either is stored, since each needs both old values.
    auto turn = [c](double& x, double& y) {
        const double xx = x * std::cos(c) + y * std::sin(c);
        const double yy = -x * std::sin(c) + y * std::cos(c);
        x = xx;
        y = yy;
    };
    // Without a mill-turn mode only the frame with number 0 is turned by the reference angle.
    if (m == 0) {
        if (r.Frame.Origin_Number == 0)
            turn(v.var_x, v.var_y);
    } else if (m == 1) {
        turn(v.var_x, v.var_y);
        // Mode 1 writes polar coordinates: (0, 10) becomes C 90 with X 10. The angle must be taken
        // before var_x is replaced by the distance.
        double angle = std::atan2(v.var_y, v.var_x) * 180.0 / M_PI;
        if (v.h_c && v.h_c->Sign_Mode == '-') {
            // A C word with a minus sign mode takes angles above -360 up to 0, any other from 0 to
            // below 360: -45 degrees gives -315 in the first case and 315 in the second.
            angle = -std::fmod(std::fmod(angle, 360.0) + 360.0, 360.0);
            // Negating zero yields a negative zero, which compares equal to zero but could print
            // with a sign. The assignment removes it.
            if (angle == 0)
                angle = 0;
        } else {
            angle = std::fmod(std::fmod(angle, 360.0) + 360.0, 360.0);
        }
        // An angle such as 359.9998 would be printed as a full turn with few decimals, so it
        // becomes 0.
        if (Near(std::fabs(angle), 360, 0.0005))
            angle = 0;
        v.var_c = angle;
        v.var_x = std::hypot(v.var_x, v.var_y);
        if (!r.CycleActive)
            v.var_y = 0;
    } else if (m == 2) {
        // In mode 2 the brake decides. With Brake 1, X and Y are turned as a plane point;
        // otherwise the Y value is moved to C first, and X and C are turned.
        if (r.Brake == 1) {
            turn(v.var_x, v.var_y);
        } else {
            v.var_c = v.var_y;
            v.var_y = 0;
            turn(v.var_x, v.var_c);
        }
    }
    const CMillTurnPage& mt = config.m_MillTurn;
    const CTurningCyclesPage& t = config.m_TurningCycles;
    // Three groups of settings apply: turning, then holes and work outside mill-turn, then
    // mill-turn itself. In each, a radius flag of 0 doubles the value to a diameter and the turret
    // flag turns its sign.
    if (r.OpClass == 9) {
        if (t.ToolPilotPoint == 1) {
            Ostravel_PilotShift(v.var_x, v.var_y, v.var_z);
            // An absolute centre moves with the pilot point. A centre measured from the arc's
            // start is a distance, which the shift leaves alone.
            if (config.m_General.Arc_Format != 0)
                Ostravel_PilotShift(v.var_i, v.var_j, v.var_k);
        }
        if (t.Xvalues_type_radius == 0)
            v.var_x *= 2;
        if (t.TourelleInverseX == 1)
            v.var_x = -v.var_x;
        if (t.Ivalues_type_radius == 0)
            v.var_i *= 2;
        if (t.InverseSign_I == 1)
            v.var_i = -v.var_i;
    } else if (r.OpClass == 3 || !r.MillTurn) {
        if (mt.Xvalues_type_radius_drilling == 0)
            v.var_x *= 2;
        if (mt.TourelleInverseX_drilling == 1)
            v.var_x = -v.var_x;
    } else {
        if (mt.Xvalues_type_radius == 0)
            v.var_x *= 2;
        if (mt.TourelleInverseX == 1)
            v.var_x = -v.var_x;
        if (mt.Ivalues_type_radius == 0)
            v.var_i *= 2;
        if (mt.InverseSign_I == 1)
            v.var_i = -v.var_i;
    }
}

namespace {

// Type 1 marks the configured words with a slash, type 2 uses U, V and W, and type 0 leaves them
// alone. The text is rebuilt from the configuration each time, so repeated calls do not pile up
// slashes.
void IncrementalWords(COstravelRun& r)
{
    COstravelVariables& v = r.Vars;
    const CWordFormatsPage& w = r.Config->m_WordFormats;
    VARPP* h[3] = {v.h_x, v.h_y, v.h_z};
    const char letters[3] = {'X', 'Y', 'Z'};
    const char* uvw[3] = {"U", "V", "W"};
    for (int i = 0; i < 3; ++i) {
        if (!h[i])
            continue;
        if (r.Config->m_Misc.Incremental_moves_type == 1)
            h[i]->Word = w.Word[CWordFormatsPage::IndexOf(letters[i])] + "/";
        else if (r.Config->m_Misc.Incremental_moves_type == 2)
            h[i]->Word = uvw[i];
    }
}

// Stores each angle in the variable of its axis and returns the matching format groups. Enabled
// axes named A and C give "[#var_a][#var_c]"; a disabled axis adds nothing, and a letter other
// than A or B is written as C.
void RotaryText(COstravelRun& r, double a1, double a2, CString& text)
{
    COstravelVariables& v = r.Vars;
    text.Empty();
    const double angles[2] = {a1, a2};
    for (int axis = 0; axis < 2; ++axis) {
        const char letter = Ostravel_AxisLetter(r.Machine, axis);
        if (!letter)
            continue;
        if (letter == 'A') {
            v.var_a = angles[axis];
            text += "[#var_a]";
        } else if (letter == 'B') {
            v.var_b = angles[axis];
            text += "[#var_b]";
        } else {
            v.var_c = angles[axis];
            text += "[#var_c]";
        }
    }
}

// Needs an index of at least 1, since it reads the point before. The old values are set to 0 so
// that an axis without movement is left out of the block.
void IncrementalPoint(COstravelRun& r, const PP_Mivo_ELEMENT_INFOS& e, unsigned int i)
{
    COstravelVariables& v = r.Vars;
    IncrementalWords(r);
    Pp.Set_Old_Value("var_x", 0);
    Pp.Set_Old_Value("var_y", 0);
    Pp.Set_Old_Value("var_z", 0);
    v.var_x = Ostravel_RoundTo(e.X[i], v.h_x) - Ostravel_RoundTo(e.X[i - 1], v.h_x);
    v.var_y = Ostravel_RoundTo(e.Y[i], v.h_y) - Ostravel_RoundTo(e.Y[i - 1], v.h_y);
    v.var_z = Ostravel_RoundTo(e.Z[i], v.h_z) - Ostravel_RoundTo(e.Z[i - 1], v.h_z);
}

} // namespace

// Writes the host's points as word blocks, in the path dialect as well. Absolute points pass
// through the lathe conversion, incremental ones are differences between neighbouring points.
BYTE Ostravel_Pp_Polyline()
{
    COstravelRun& r = Ostravel_Run();
    COstravelVariables& v = r.Vars;
    const CPpConfigDlg& config = *r.Config;
    if (r.Skip)
        return 1;
    if (config.m_ToolChange.cradius_output_alone == 1 && r.CompStartPending) {
        Ostravel_Write("[#var_corr_rad][!rad_corr_num]");
        r.CompStartPending = false;
    }
    PP_Mivo_ELEMENT_INFOS e{};
    if (Pp.Get_Elem(static_cast<unsigned int>(Pp.Elem_Num), &e) != 0)
        return 0;
    TangencyPause(r, e);
    // Copied before the points are computed, so Prev does not receive the arrays that are freed
    // below.
    r.Prev = e;
    Pp.Elem_Compute_Points(static_cast<unsigned int>(Pp.Elem_Num), &e, 0);
    v.var_goto = 1;
    // With Modal_G1 the motion word takes the form that depends on a change; otherwise each block
    // carries it.
    const CString motion = config.m_Misc.Modal_G1 == 1 ? "[!var_goto]" : "[#!var_goto]";
    const CString points = "[!var_corr_rad][!rad_corr_num][var_x][var_y][var_z][var_c][!var_f]";
    for (unsigned int i = 1; i < e.Point_Count; ++i) {
        if (!Near(v.var_abs_incre, 91, 0.5)) {
            SetXYZ(v, e.X[i], e.Y[i], e.Z[i]);
            Ostravel_LatheConversion();
            Ostravel_Write(motion + points);
        } else {
            IncrementalPoint(r, e, i);
            // Type 0 has no incremental words of its own, so the block must name the mode. With a
            // slash or U, V and W the words already say it.
            Ostravel_Write((config.m_Misc.Incremental_moves_type == 0 ? CString("[!#var_abs_incre]") : CString()) +
                           motion + points);
        }
    }
    Pp.Free_Elem_Points(&e);
    Pp.Free_Elem(&e);
    CopyCurrentToDollars(r);
    return 1;
}

// Writes a polyline whose points carry a tool direction. The host turns each point and direction
// into a position and two rotary angles, which are written together in one block.
BYTE Ostravel_Pp_PolylineIJK()
{
    COstravelRun& r = Ostravel_Run();
    COstravelVariables& v = r.Vars;
    const CPpConfigDlg& config = *r.Config;
    if (r.Skip)
        return 1;
    PP_Mivo_ELEMENT_INFOS e{};
    if (Pp.Get_Elem(static_cast<unsigned int>(Pp.Elem_Num), &e) != 0)
        return 0;
    TangencyPause(r, e);
    r.Prev = e;
    const int mode = e.PolyIJK.Mode;
    Pp.Elem_Compute_Points(static_cast<unsigned int>(Pp.Elem_Num), &e, 0);
    v.var_goto = 1;
    if (r.Rapid) {
        v.var_goto = 0;
        // The value and the remembered value are made equal, so the feed word counts as unchanged
        // in a rapid block.
        v.var_f = 1;
        Pp.Set_Old_Value("var_f", 1);
    }
    const bool modal = (v.var_goto == 1 && config.m_Misc.Modal_G1 == 1) || (v.var_goto == 0 && config.m_Misc.Modal_G0 == 1);
    const CString motion = modal ? "[!var_goto]" : "[#!var_goto]";
    CString rot;
    auto convert = [&](unsigned int i) {
        CVector out;
        double a1 = 0, a2 = 0;
        Pp.ConvertXyzIjk2XyzA1A2(e.X[i], e.Y[i], e.Z[i], e.PolyIJK.I[i], e.PolyIJK.J[i], e.PolyIJK.K[i], &out, &a1, &a2);
        // The host gives radians and the words take degrees. The angles are stored before the
        // lathe conversion, because that may replace var_c by its own polar angle.
        RotaryText(r, a1 * 180 / M_PI, a2 * 180 / M_PI, rot);
        SetXYZ(v, out.x, out.y, out.z);
        Ostravel_LatheConversion();
    };
    const bool incremental = Near(v.var_abs_incre, 91, 0.5);
    // Converts the start point without writing it, so the variables and the rotary text are filled
    // even when the loop below writes nothing.
    if (e.Point_Count > 0 && e.PolyIJK.I)
        convert(0);
    // Two points at the same place change only the tool's direction. The converted position is
    // recorded as already written, which leaves just the rotary words in the block.
    if (e.Point_Count == 2 && Dist3D(e.X[0], e.Y[0], e.Z[0], e.X[1], e.Y[1], e.Z[1]) < 0.0005) {
        Pp.Set_Old_Value("var_x", v.var_x);
        Pp.Set_Old_Value("var_y", v.var_y);
        Pp.Set_Old_Value("var_z", v.var_z);
    }
    unsigned int count = e.Point_Count;
    // On a lathe with an indexing text configured, a mode 1 polyline of a hole operation writes no
    // blocks, unless the tool has broche_fixe set.
    if (r.Machine.Machine_Type == 2 && r.OpClass == 3 && mode == 1 && !r.Tool.broche_fixe &&
        !config.m_MillTurn.INDEXATION.IsEmpty())
        count = 0;
    // Without direction data there is nothing to convert, and no block is written.
    for (unsigned int i = 1; i < count && e.PolyIJK.I; ++i) {
        if (!incremental) {
            convert(i);
            Ostravel_Write(motion + "[!var_corr_rad][!rad_corr_num][var_x][var_y][var_z]" + rot + "[!var_f]");
        } else {
            CVector out;
            double a1 = 0, a2 = 0;
            Pp.ConvertXyzIjk2XyzA1A2(e.X[i], e.Y[i], e.Z[i], e.PolyIJK.I[i], e.PolyIJK.J[i], e.PolyIJK.K[i], &out, &a1,
                                     &a2);
            IncrementalPoint(r, e, i);
            Ostravel_Write((config.m_Misc.Incremental_moves_type == 0 ? CString("[!#var_abs_incre]") : CString()) +
                           motion + "[!var_corr_rad][!rad_corr_num][var_x][var_y][var_z][var_a][var_b][var_c][!var_f]");
        }
    }
    CopyCurrentToDollars(r);
    // The points are released before the element that holds them; the template values were copied
    // from the variables, not from these arrays.
    Pp.Free_Elem_Points(&e);
    Pp.Free_Elem(&e);
    return 1;
}
