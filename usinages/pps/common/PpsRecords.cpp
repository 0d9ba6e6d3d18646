/*
 * Turns machining records into comment lines and words for the NC program, and answers questions
 * about them such as whether an arc is horizontal or which units a text declares. Data comes from
 * the caller's records and from the global Pp, whose Get and Compute calls fill a local record
 * that is released again through Pp where points or elements were fetched. The rounding helpers at
 * the end serve the feed check. CPpsLookAhead keeps one element read ahead, to be handed back once
 * if the position and frame are unchanged.
 */
#include "PpsRecords.h"

#include "DppText.h"
#include "geometry/Vector.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

CString Text(const char* format, int value)
{
    CString s;
    s.Format(format, value);
    return s;
}

// Reals go through Dpp_FormatReal and not CString::Format, so their text follows that function's
// rules.
CString Real(const char* label, double value)
{
    return CString(label) + Dpp_FormatReal("%f", value);
}

} // namespace

CString Pps_RefPointComment(const PP_Mivo_SHAPE_INFOS& s)
{
    return Real("Ref Point X:", s.Ref_X) + Real(" Y:", s.Ref_Y) + Real(" Z:", s.Ref_Z);
}

// Gives 9 general lines, then 10 for each phase: two phases make 29 lines, none leaves just the 9.
std::vector<CString> Pps_HoleOperationComments(const PP_Mivo_SHAPE_INFOS& s)
{
    CString head;
    head.Format("%d,%s, %s", 3, "Percage", s.Text);
    PP_Mivo_CYCLE_DRILL_PHASES_INFOS first{};
    // Phase 0 is read ahead of the loop because the general lines already show its work feed. The
    // record starts zeroed, so a field that the call leaves alone prints as 0.
    Pp.Get_Phase(0, 0, &first);
    std::vector<CString> out = {head,
                                Pps_RefPointComment(s),
                                Text("Number of holes:%d", s.Holes.Position_Count),
                                Real("Dist approach:", s.Drill.Approach_Distance),
                                Text("Coolant:%d", s.Drill.Coolant),
                                Text("Stop Before:%d", s.Drill.Stop_Before),
                                Real("feedrate:", first.work_feed),
                                Text("Cycle type:%d", s.Strategy),
                                Text("nb_phases:%d", s.Drill.Phase_Count)};
    for (int i = 0; i < s.Drill.Phase_Count; ++i) {
        PP_Mivo_CYCLE_DRILL_PHASES_INFOS ph{};
        Pp.Get_Phase(i, 0, &ph);
        const CString lines[] = {Text("Phase N\xB0:%d", i),
                                 Real("Dist rapid approach:", ph.rapid_approach),
                                 Real("Dist Up:", ph.up_distance_inc),
                                 Real("Pause delay:", ph.pause_delay),
                                 Text("Pause type:%d", ph.pause_type),
                                 Real("Phase depth:", ph.depth),
                                 Text("Number of pass:%d", ph.pass_count),
                                 Text("Type of phase:%d", ph.phase_type),
                                 Text("Feedrate:%d", static_cast<int>(ph.work_feed)),
                                 Real("Retract feed:", ph.retract_feed)};
        out.insert(out.end(), std::begin(lines), std::end(lines));
    }
    return out;
}

// A count of 0 means one pass when a single step reaches the depth: depth 5 with step 8 gives 1,
// but depth 20 with step 8 still gives 0.
int Pps_PassCount(const PP_Mivo_CYCLE_DRILL_PHASES_INFOS& ph)
{
    if (ph.pass_count == 0 && ph.depth <= ph.pass_step)
        return 1;
    return ph.pass_count;
}

namespace {

// Whether the arc's own points at the split tolerance are surely within 1e-6 of its start's
// height, from its start, middle and end: the heights along a circle are its centre's plus
// A cos t + B sin t, A from the start, B from the middle at half the sweep. False when that
// cannot tell (a sweep near 0 or a whole turn, a margin too narrow, huge coordinates).
bool SurelyFlat(unsigned int n, const PP_Mivo_ELEMENT_INFOS& e)
{
    const double half = e.Arc.Sweep / 2;
    const double s = std::sin(half);
    // The sine is a divisor below, so it must be well above 0: sweeps from about 11.5 to 348.5
    // degrees pass, negative ones in that range do not. Written with negations, the tests also
    // turn away NaN.
    if (!(s > 0.1) || !(std::fabs(e.Arc.Center_Z) < 1e5) || !(std::fabs(e.Arc.Radius) < 1e5))
        return false;
    PP_Mivo_ELEMENT_INFOS probe = e;
    Pp.Elem_Compute_Points(n, &probe, 3);
    bool sure = false;
    if (probe.Point_Count == 3 && probe.Z) {
        const double zc = e.Arc.Center_Z;
        const double a = probe.Z[0] - zc;
        // Solves the middle point's height, zc + a cos(half) + b sin(half), for b. For a half turn
        // the cosine is 0 and the sine 1, so b is simply the middle's height above the centre.
        const double b = (probe.Z[1] - zc - a * std::cos(half)) / s;
        // The largest height difference from the start that any point of the full circle can have:
        // the centre's offset plus the amplitude of the wave.
        const double reach = std::fabs(zc - e.Start_Z) + std::sqrt(a * a + b * b);
        // Slightly under the 1e-6 used by Pps_ArcIsHorizontal, so rounding here cannot accept an
        // arc that the full test would refuse.
        const double margin = 1e-6 - 1e-9;
        sure = reach < margin && std::fabs(probe.Z[0] - e.Start_Z) < margin && std::fabs(probe.Z[2] - e.Start_Z) < margin;
    }
    Pp.Free_Elem_Points(&probe);
    return sure;
}

} // namespace

bool Pps_ArcIsHorizontal(unsigned int n, const PP_Mivo_ELEMENT_INFOS& e)
{
    // Three points often settle the question; the full set is computed only when they do not, so
    // false here means undecided, not tilted.
    if (SurelyFlat(n, e))
        return true;
    PP_Mivo_ELEMENT_INFOS probe = e;
    Pp.Elem_Compute_Points(n, &probe, 0);
    // No points at all counts as horizontal, but a count without heights does not.
    bool flat = probe.Z != nullptr || probe.Point_Count == 0;
    for (unsigned int i = 0; flat && i < probe.Point_Count; ++i)
        flat = std::fabs(probe.Z[i] - e.Start_Z) < 1e-6;
    Pp.Free_Elem_Points(&probe);
    return flat;
}

// Returns 1 for G20, 0 for G21 and -1 for neither. Leading zeros are skipped, so "G021" gives 0;
// "G200", "G20.1" and "XG20" do not count, while "N10G21" does.
int Pps_DeclaredUnits(const CString& text)
{
    const std::string s = text.GetString();
    auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    int unit = -1;
    for (size_t i = 0; i < s.size(); ++i) {
        if ((s[i] != 'G' && s[i] != 'g') || (i > 0 && letter(s[i - 1])))
            continue;
        size_t j = i + 1;
        while (j < s.size() && s[j] == '0')
            ++j;
        if (j + 1 < s.size() && s[j] == '2' && (s[j + 1] == '0' || s[j + 1] == '1') &&
            (j + 2 >= s.size() || !(digit(s[j + 2]) || s[j + 2] == '.')))
            unit = s[j + 1] == '0' ? 1 : 0;  // the last one written holds
    }
    return unit;
}

// Keeps a small feed from being written as zero: 0.04 with one decimal would round to 0, so 0.1 is
// returned, and -0.04 gives -0.1. Below 0.0005 the feed is taken as a real zero and left alone.
double Pps_NonZeroFeed(double feed, const VARPP* word)
{
    if (!word || std::fabs(feed) < 0.0005)
        return feed;
    const int decimals = word->Decimals > 0 ? word->Decimals : 0;
    if (Pps_RoundTo(std::fabs(feed), decimals) > 0)
        return feed;
    const double unit = Pps_PowerOfTen(-decimals);
    return feed < 0 ? -unit : unit;
}

namespace {

// Whether the text holds an M word: an "M" (after a "#", a blank or nothing) with a digit.
bool HoldsMWord(const CString& text)
{
    const std::string s = text.GetString();
    for (size_t i = 0; i + 1 < s.size(); ++i)
        if ((s[i] == 'M' || s[i] == 'm') && s[i + 1] >= '0' && s[i + 1] <= '9' &&
            (i == 0 || s[i - 1] == '#' || s[i - 1] == ' ' || (s[i - 1] >= '0' && s[i - 1] <= '9')))
            return true;
    return false;
}

// Keeps the first character and strips every later "#": "#M8#D1" becomes "#M8D1". The line must
// not be empty.
CString Unmarked(const CString& line)
{
    CString rest = line.Mid(1);
    rest.Remove('#');
    return line.Left(1) + rest;
}

} // namespace

// Joins entries so that a line takes no entry with an M word once it has one: "#M8", "#D1", "#M9"
// give "#M8D1" and "#M9". The marks are stripped only when a line is finished, because HoldsMWord
// uses them to recognise where a word begins.
std::vector<CString> Pps_JoinCoolantLines(const std::vector<CString>& entries)
{
    std::vector<CString> lines;
    CString line;
    for (const CString& e : entries) {
        if (!line.IsEmpty() && HoldsMWord(line) && HoldsMWord(e)) {
            lines.push_back(Unmarked(line));
            line.Empty();
        }
        line += e;
    }
    if (!line.IsEmpty())
        lines.push_back(Unmarked(line));
    return lines;
}

// Returns 0 for an inactive axis. A blank name counts as 'C', and " b1" gives 'B'.
char Pps_RotaryAxisLetter(const PP_Mivo_MACH_INFOS& machine, int axis)
{
    if (!machine.Axis_Active[axis])
        return 0;
    CString name = machine.Axis_Name[axis];
    name.MakeUpper();
    name.TrimLeft();
    return name.IsEmpty() ? 'C' : name[0];
}

CString Pps_RotaryTableWords(const PP_Mivo_MACH_INFOS& machine, const PP_Mivo_ELEMENT_INFOS& record, double& a,
                             double& b, double& c)
{
    // The record holds radians, X for axis 0 and Y for axis 1: pi / 2 becomes 90.
    const double angles[2] = {record.Tech.Point_X * 180.0 / M_PI, record.Tech.Point_Y * 180.0 / M_PI};
    CString words;
    for (int axis = 0; axis < 2; ++axis) {
        const char letter = Pps_RotaryAxisLetter(machine, axis);
        if (!letter)
            continue;
        if (letter == 'A') {
            a = angles[axis];
            words += "[#var_a]";
        } else if (letter == 'B') {
            b = angles[axis];
            words += "[#var_b]";
        } else {
            // Any letter other than A or B lands here. Outputs whose letter is not found keep the
            // caller's value, and an empty result means that no axis is active.
            c = angles[axis];
            words += "[#var_c]";
        }
    }
    return words;
}

CString Pps_NoRotaryAxisMessage()
{
    PP_Mivo_SHAPE_INFOS shape{};
    Pp.Get_Shape(Pp.Shape_Num, &shape);
    return CString("Table rotative: la machine n'a aucun axe rotatif actif pour l'usinage ") + shape.Text;
}

// Reads ahead from the element after the current one without moving Pp.Elem_Num. Technical records
// are passed over, the first sideways move or other element type answers false, and a body with no
// movement counts as vertical.
bool Pps_SubBodyIsVertical()
{
    for (unsigned int k = static_cast<unsigned int>(Pp.Elem_Num) + 1;; ++k) {
        PP_Mivo_ELEMENT_INFOS e{};
        if (Pp.Get_Elem(k, &e) != 0)
            return true;
        // What is needed is taken out first, because the record is released before the tests that
        // leave the loop.
        const int type = e.Type;
        const bool vertical = IsEqual(e.Start_X, e.End_X) && IsEqual(e.Start_Y, e.End_Y);
        const int kind = type == PP_ELEM_TECH ? e.Tech.Kind : -1;
        Pp.Free_Elem(&e);
        if (type == PP_ELEM_TECH) {
            if (kind == 3)  // the end of the subprogram
                return true;
            continue;
        }
        if (type == PP_ELEM_SEGMENT || type == PP_ELEM_MOVE || type == PP_ELEM_MOVE_IJK) {
            if (!vertical)
                return false;
            continue;
        }
        return false;
    }
}


double Pps_PowerOfTen(int n)
{
    struct Table {
        double v[2 * 128 + 1];
        Table()
        {
            for (int i = -128; i <= 128; ++i)
                v[i + 128] = std::pow(10.0, i);
        }
    };
    static const Table table;
    // Index n + 128 maps -128..128 to 0..256, so -3 reads entry 125. Exponents outside are
    // computed on the spot.
    return n >= -128 && n <= 128 ? table.v[n + 128] : std::pow(10.0, n);
}

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3 with n = 0. A negative n rounds to tens
// or hundreds, so 1234 with n = -2 gives 1200.
double Pps_RoundTo(double x, int n)
{
    const double f = Pps_PowerOfTen(n);
    if (x < 0.0)
        return std::ceil(x * f - 0.5) / f;
    return std::floor(x * f + 0.5) / f;
}

// Other element types return early and leave an earlier kept record in place. The machining, frame
// and matrix are stored along, since the record is valid only under them.
void CPpsLookAhead::Keep(long n, const PP_Mivo_ELEMENT_INFOS& e)
{
    if (e.Type != PP_ELEM_SEGMENT && e.Type != PP_ELEM_ARC)
        return;
    m_record = e;
    m_num = n;
    m_usi = Pp.Usi;
    m_frame = Pp.GlobCurRef;
    std::memcpy(m_matrix, Pp.GlobMat.m, sizeof m_matrix);
}

bool CPpsLookAhead::Take(long n, PP_Mivo_ELEMENT_INFOS& e)
{
    const bool same = m_num >= 0 && m_num == n && m_usi == Pp.Usi && m_frame == Pp.GlobCurRef &&
                      std::memcmp(m_matrix, Pp.GlobMat.m, sizeof m_matrix) == 0;
    // Cleared before the result is known, so a record is offered once and a mismatch discards it
    // too. On false the caller's record is untouched and must be read anew.
    m_num = -1;
    if (!same)
        return false;
    e = m_record;
    return true;
}
