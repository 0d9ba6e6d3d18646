// The drilling tool path of a hole machining: the links, the subprogram records, the moves of
// every phase of the drilling cycle, the retracts and the radial frames.
#include <algorithm>
#include <cmath>
#include <vector>

#include "drilling_turning/holes/DrillPath.h"
#include "drilling_turning/holes/HoleMilling.h"
#include "drilling_turning/holes/HoleShape.h"
#include "drilling_turning/holes/Percage_dialog.h"
#include "drilling_turning/holes/Percages.h"
#include "expressions/NumberText.h"
#include "geometry/PolylineIJK_type.h"
#include "geometry/Referentiel.h"
#include "geometry/Segment_type.h"
#include "geometry/Spline_type.h"
#include "geometry/Tech_infos_type.h"
#include "milling/LinkClearance.h"
#include "milling/PathRecords.h"
#include "operations/OperationDocument.h"
#include "tools/Cycles_percages.h"
#include "tools/DefUsi.h"
#include "tools/DrillPhase.h"
#include "tools/HoleMillPhase.h"
#include "tools/Tool.h"
#include "tools/ToolList.h"

namespace {

// Used for lengths, and also for spindle speeds and pause times: a value below it counts as zero,
// and two values closer than it count as equal.
constexpr double kTol = 0.0005;
// More passes than this in one phase are not drilled one by one.
constexpr double kMaxPasses = 100000.0;

bool HasDigit(const CString& text)
{
    // Tells a numeric feed from a word such as "RAPID". "-S9" contains a 9 and passes as a number
    // too, so where it must not be read as 0 the text goes through Chosen first.
    return text.FindOneOf("0123456789.,") >= 0;
}

bool Says(const CString& text, const char* word)
{
    CString t = text;
    t.Trim();
    return t.CompareNoCase(word) == 0;
}

// "-S9" marks a phase feed not chosen yet. For the work feed it stands for what the phase's
// dialog chooses, the tool's rate, never for a feed of 0 (a rapid into the part); the retract
// feeds read it as before, a rapid.
CString Chosen(const CString& text, const char* instead)
{
    CString t = text;
    t.Trim();
    // The comparison is made on the trimmed copy, but any other text is returned as it was given.
    return t == "-S9" ? CString(instead) : text;
}

void AddSegment(CGrElemTree& list, const CVector& a, const CVector& b)
{
    // The element is created here and handed to the list; the path code later moves such pointers
    // from list to list without copying them.
    list.AddTail(new CSegment_type(a, b));
}

void AddRecord(CGrElemTree& list, int kind, double value)
{
    list.AddTail(new CTech_infos_type(static_cast<signed char>(kind), value));
}

bool IsRecord(CGraphicElem* e)
{
    return dynamic_cast<CTech_infos_type*>(e) != nullptr;
}

// The state of one computation, shared by the holes and their phases.
struct DrillState {
    CGrElemTree* list = nullptr;  // the position's list
    const CTool* tool = nullptr;
    const CCycles_percages* cycle = nullptr;
    int type = 0;
    int machineType = 0;
    double toolSpeed = 0;
    int direction = 1;
    double spindle = 0;        // current spindle speed
    bool spindleSet = true;    // off after a tapping reversal or an oriented stop
    CVector hole;              // the hole top, in the frame the moves are written in
    CVector current;
    double approach = 0;       // approach distance (or height, absolute type)
    int approachType = 0;      // 0 relative, 1 absolute

    double Rate(int index) const { return tool->cut_conditions.feed_values[index]; }
    void Feed(double value) { Path_Set_Feed(*list, FALSE, nullptr, value); }
    // A feed text: a number, "RAPID" (0), "DEFAUT" (the tool's rate) or nothing.
    void FeedText(const CString& text, int defaultRate, bool asInt = false)
    {
        // With asInt the decimals are cut, so "120.7" gives 120. A text that is empty or an
        // unknown word writes no record, and the moves that follow keep the feed already set.
        if (HasDigit(text))
            Feed(asInt ? static_cast<double>(CAtoi(text.GetString())) : CAtof(text.GetString()));
        else if (Says(text, "RAPID"))
            Feed(0.0);
        else if (Says(text, "DEFAUT"))
            Feed(Rate(defaultRate));
    }
    void SpindleOn(double speed)
    {
        // Leaves the member spindle alone: a caller that changes the speed stores it itself,
        // otherwise the next comparison would use an old value.
        Path_Set_Spindle(TECH_SPINDLE_CW, direction, *list, nullptr, speed);
        spindleSet = true;
    }
    // The spindle rule; at a phase start only its first two cases.
    void Spindle(double phaseSpeed, bool phaseStart = false)
    {
        // With a tool speed of 1000 and a phase speed of 600, the first case writes 600. A
        // following phase with speed 0 has none of its own, so the second case returns to 1000.
        // When the wanted speed is already running, neither case writes a record.
        if (std::fabs(phaseSpeed) >= kTol && std::fabs(phaseSpeed - spindle) >= kTol) {
            SpindleOn(phaseSpeed);
            spindle = phaseSpeed;
        } else if (std::fabs(phaseSpeed) < kTol && std::fabs(toolSpeed - spindle) >= kTol) {
            SpindleOn(toolSpeed);
            spindle = toolSpeed;
        } else if (!phaseStart && !spindleSet) {
            SpindleOn(toolSpeed);
        }
    }
    void Reverse()
    {
        // The stored speed stays as it is and only spindleSet drops. A later Spindle call outside
        // a phase start can thus turn the spindle forward again even though the speed did not
        // change.
        Path_Set_Spindle(TECH_SPINDLE_CCW, direction, *list, nullptr, toolSpeed);
        spindleSet = false;
    }
    void MoveTo(const CVector& p)
    {
        AddSegment(*list, current, p);
        current = p;
    }
    void MoveToIfLong(const CVector& p)
    {
        // Avoids segments of almost no length. The position is still taken over exactly, so small
        // differences do not add up.
        if (current.Dist(p) > kTol)
            MoveTo(p);
        else
            current = p;
    }
};

// The pass bottoms of a phase below the hole top: n passes, the last exactly at D + S.
std::vector<double> PassDepths(const CCycles_percage_phases_drill& phase, const CTool& tool, double D, double S,
                               double R1)
{
    // D is the phase's own depth and S the sum of the phases before it, so depths here are
    // measured from the hole top, not from the start of the phase.
    const double bottom = D + S;
    const bool automatic = Is_Auto_Text(phase.passes);
    // The passes field has three readings: automatic takes the step from the tool, pass_type 1
    // takes the field as a step length, and otherwise it is a number of passes.
    const bool stepped = !automatic && phase.pass_type == 1;
    std::vector<double> depths;
    if (automatic || stepped) {
        const double s = automatic ? tool.cut_conditions.DSD.GetValue() : phase.passes.GetValue();
        // A step of 0 or below, or none at all: one pass.
        if (!(s > 0.0) || !(D > 0.0)) {
            depths.push_back(bottom);
            return depths;
        }
        if (automatic) {
            // The step is an upper limit: the depth is shared equally. D = 10 with a step of 3
            // gives 4 passes, at 2.5, 5, 7.5 and 10 when S = 0 and R1 is not negative. The 1e-9
            // keeps a rounding error from adding a pass when the step divides the depth exactly.
            const double n = std::min(kMaxPasses, std::max(1.0, std::ceil(D / s - 1e-9)));
            const int count = static_cast<int>(n);
            for (int i = 0; i < count; ++i) {
                double T = R1 < 0 ? -R1 + (D + R1 + S) * (i + 1) / count : D * (i + 1) / count + S;
                depths.push_back(std::min(T, bottom));
            }
        } else {
            // Step passes start below the part the first rapid approach already reaches.
            const double base = R1 < 0 ? std::max(S, -R1) : S;
            // Here the step is kept and the last pass takes the rest. D = 10, S = 0, R1 = -2 and a
            // step of 3 start from 2 and give 3 passes, at 5, 8 and 10, the last one cut from 11.
            const double n = std::min(kMaxPasses, std::max(1.0, std::ceil((bottom - base) / s - 1e-9)));
            const int count = static_cast<int>(n);
            for (int i = 0; i < count; ++i)
                depths.push_back(std::min(base + s * (i + 1), bottom));
        }
    } else {
        // A count of zero, a negative one or a text without a number becomes one pass, so the list
        // is not empty.
        const int count = std::clamp(CAtoi(phase.passes.GetText().GetString()), 1, static_cast<int>(kMaxPasses));
        for (int i = 0; i < count; ++i) {
            // A negative R1 means the rapid approach already ends inside the hole, so only the
            // rest is divided. With R1 = -2, D = 10, S = 0 and 4 passes the depths are 4, 6, 8 and
            // 10.
            const double T = R1 < 0 ? -R1 + (D + R1 + S) * (i + 1) / count : D * (i + 1) / count + S;
            depths.push_back(std::min(T, bottom));
        }
    }
    // Removes rounding in the last division, and still reaches the full depth when kMaxPasses has
    // cut the number of passes. Every way here has pushed at least one depth.
    depths.back() = bottom;
    return depths;
}

// The clearance above a pass bottom to which a full retract comes back.
double ReturnClearance(const DrillState& st, double R, double bottomZ)
{
    if (R > 0)
        return bottomZ + R;
    // A relative approach is a distance above the pass bottom, with 2 when none is given: a bottom
    // at -20 and an approach of 5 return to -15. An absolute one is itself a height, used only if
    // it lies above the bottom.
    if (st.approachType == 0)
        return bottomZ + (st.approach > 0 ? st.approach : 2.0);
    return st.approach > bottomZ ? st.approach : bottomZ + 2.0;
}

// Writes one phase of a drilling cycle, pass after pass, into the state's list. Each pass sets
// feed and spindle, goes down, then picks its way out: between passes, towards the next phase, or
// out of the hole after the last phase. st.current ends where the tool stands, and the next phase
// or hole starts from it.
void PassLoop(DrillState& st, const CCycles_percage_phases_drill& phase, const CCycles_percage_phases_drill* next,
              bool lastPhase, double D, double S, double R1, const CPosition& placed)
{
    const CTool& tool = *st.tool;
    const double top = st.hole.z;
    const double R = CAtof(phase.rapid_approach.GetString());
    const CString workFeed = Chosen(phase.work_feed, "DEFAUT");
    // A work feed that is no number, even "RAPID" or an empty text, takes the tool's work rate, so
    // the descent is not turned into a rapid by a word.
    const double W = HasDigit(workFeed) ? CAtof(workFeed.GetString()) : st.Rate(FEED_WORK);
    const double U = Drill_Eval_Formula(&tool, &placed, phase.retract_distance);
    // Evaluated with the placed hole, because the formula may depend on its diameter and depth.
    // The values of the next phase stay 0 when there is none or it is not a drilling phase.
    const double Unext = next ? Drill_Eval_Formula(&tool, &placed, next->retract_distance) : 0.0;
    const double Rnext = next ? CAtof(next->rapid_approach.GetString()) : 0.0;
    const double delay = CAtof(phase.pause_delay.GetString());
    const bool tapping = st.type == 6;
    // A tap leaves the hole at its own feed with the spindle reversed, a reamer at its cutting
    // feed: a rapid would strip the thread or score the wall.
    const bool feedOut = tapping || st.type == 4;
    auto retractFeed = [&](const CString& text) {
        if (feedOut)
            st.Feed(W);
        else
            st.FeedText(text, FEED_RETRACT);
    };
    // The brake record is written with 1 before the first pass and with 0 after the last, both
    // under this one condition, so the two stay paired.
    const bool brake = st.machineType == 2 && tool.br_fixe == 0;

    if (brake)
        AddRecord(*st.list, TECH_TURRET_BRAKE, 1);
    const std::vector<double> depths = PassDepths(phase, tool, D, S, R1);
    for (size_t i = 0; i < depths.size(); ++i) {
        const bool lastPass = i + 1 == depths.size();
        // Feed and spindle records stand in the list before the move they apply to; the order of
        // these calls is the order in the program.
        st.Feed(W);
        st.Spindle(phase.spindle_down.GetValue());
        const CVector bottom(st.hole.x, st.hole.y, top - depths[i]);
        st.MoveTo(bottom);
        CVector target = st.current;
        if (!lastPass) {
            // pause_type 1 pauses at every pass bottom. Other values except 0 pause only at the
            // last one, which is tested after this block.
            if (delay >= kTol && phase.pause_type == 1)
                AddRecord(*st.list, TECH_PAUSE, delay);
            if (tapping)
                st.Reverse();
            // A nonzero phase_type stays in the hole and only lifts by U. Type 0 clears the hole
            // and comes back down near the bottom.
            if (phase.phase_type != 0) {
                if (!tapping)
                    retractFeed(phase.retract_feed);
                target = st.current + CVector(0, 0, U);
            } else {
                retractFeed(phase.retract_feed);
                // The retract of a tapping pass keeps the reversed spindle.
                if (!tapping)
                    st.Spindle(phase.spindle_retract.GetValue());
                // With the top at 0, R = 2 and a bottom at -10, the tool rises to 2 and then
                // returns to -8, so the last 2 before the material are left to the work feed.
                st.MoveTo(CVector(st.hole.x, st.hole.y, top + R));
                target = CVector(st.hole.x, st.hole.y, ReturnClearance(st, R, bottom.z));
            }
            st.Spindle(phase.spindle_down.GetValue());
            st.Feed(st.Rate(FEED_APPROACH));
            st.MoveToIfLong(target);
            // The next pass starts where the tool stands.
            continue;
        }
        if (delay >= kTol && phase.pause_type != 0)
            AddRecord(*st.list, TECH_PAUSE, delay);
        if (!lastPhase) {
            if (tapping)
                st.Reverse();
            // Between two phases the lift comes from the next phase: type 1 rises by Unext from
            // the bottom, the other types go out to Unext above the top and return to Rnext above
            // the bottom just drilled.
            if (phase.phase_type == 1) {
                if (!tapping)
                    retractFeed(phase.retract_feed);
                target = st.current + CVector(0, 0, Unext);
            } else {
                retractFeed(phase.final_retract_feed);
                if (!tapping)
                    st.Spindle(phase.spindle_retract.GetValue());
                st.MoveToIfLong(CVector(st.hole.x, st.hole.y, top + Unext));
                target = CVector(st.hole.x, st.hole.y, bottom.z + Rnext);
            }
        } else if (st.type == 5) {
            // Boring bar: oriented stop, then the bar leaves the wall sideways.
            const double theta = DegToRad(tool.orient_angle.GetValue());
            const double r = tool.retract_value.GetValue();
            AddRecord(*st.list, 5, tool.orient_angle.GetValue());
            st.spindleSet = false;
            st.Feed(st.Rate(FEED_RAPID));
            // The bar moves against the stop angle by the tool's retract value: at 0 degrees and
            // 0.5, X decreases by 0.5 at the same depth. The tool is then off the hole axis, and
            // the spindle must stay stopped, which is why the restart after this block leaves out
            // type 5.
            target = CVector(st.hole.x - std::cos(theta) * r, st.hole.y - std::sin(theta) * r, st.current.z);
        } else {
            if (tapping)
                st.Reverse();
            retractFeed(phase.final_retract_feed);
            if (!tapping)
                st.Spindle(phase.spindle_retract.GetValue());
            // R1 belongs to the first phase, whatever phase ends the cycle, so the tool leaves at
            // the height where it came in.
            target = CVector(st.current.x, st.current.y, top + R1);
        }
        st.MoveToIfLong(target);
        if (!st.spindleSet && st.type != 5)
            st.Spindle(phase.spindle_down.GetValue());
    }
    if (brake)
        AddRecord(*st.list, TECH_TURRET_BRAKE, 0);
}

// Writes the helix of a milled thread: to the start height, a straight lead-in, a quarter arc onto
// the thread radius, full turns as half arcs, a quarter arc off, back to the start axis and up.
// Radius compensation is switched on and off on straight moves, outside the arcs.
void ThreadMilling(DrillState& st, const CCycles_percage_phases_drill& phase, bool firstPhase, double D, double S,
                   double R1, const CPosition& placed)
{
    const CTool& tool = *st.tool;
    CGrElemTree& list = *st.list;
    const double a = DegToRad(phase.attack_angle.GetValue());
    // u points from the hole axis to where the thread is entered and v is at right angles to it;
    // all points of the path are built from these two, so the attack angle turns the whole figure.
    const CVector u(std::cos(a), std::sin(a), 0), v(-std::sin(a), std::cos(a), 0);
    double P = tool.end_length.GetValue();
    const CVector C(st.hole.x, st.hole.y, 0);
    double sigma = (phase.phase_type == 1 || phase.phase_type == 3) ? -1.0 : 1.0;
    const double turns = phase.passes.GetValue();
    // A negative number of turns mills from the top down. Turning sense and rise are reversed
    // together, which keeps the hand of the thread.
    const bool downward = turns < 0;
    if (downward) {
        sigma = -sigma;
        P = -P;
    }
    st.FeedText(phase.retract_feed, FEED_PLUNGE, true);
    const double Dt = Drill_Eval_Formula(&tool, &placed, phase.retract_distance);
    const double dT = tool.GetDiameter();
    const bool internal = phase.phase_type < 2;
    // L is the radius of the lead arcs. Internal, with Dt = 20 and dT = 12: L = 2, the tool centre
    // turns at Rt = 4 and the arc centre lies at Rq = 2. External, with the same values: L = 5, Rt
    // = 16 and Rq = 21.
    const double L = (internal && dT < Dt) ? (Dt - dT) / 4.0 : Dt / 4.0;
    const double z0 = downward ? st.hole.z : st.hole.z - (D + S);
    CVector N(C.x, C.y, z0);
    if (internal) {
        st.MoveTo(CVector(C.x, C.y, z0));
    } else {
        const CVector E = C + u * ((dT + Dt) / 2.0 + L);
        if (firstPhase) {
            // The link already written down to the hole centre comes down at E instead.
            int changed = 0;
            // Walks back from the end of the list and skips the records. Up to three segments
            // touching the hole axis are shifted; without this an external thread would be
            // approached through the boss itself.
            for (POSITION pos = list.GetTailPosition(); pos && changed < 3;) {
                CGraphicElem* e = list.GetPrev(pos);
                auto* g = dynamic_cast<CSegment_type*>(e);
                if (!g)
                    continue;
                CVector s = g->GetStart(), t = g->GetEnd();
                bool touched = false;
                // Compared in plan only, since the link has a travel and a descent. Both ends of a
                // vertical segment lie on the axis, so both move and it stays vertical.
                if (s.DistXY(C) < kTol) {
                    s.x = E.x, s.y = E.y;
                    touched = true;
                }
                if (t.DistXY(C) < kTol) {
                    t.x = E.x, t.y = E.y;
                    touched = true;
                }
                if (touched) {
                    g->SetPoints(s, t);
                    ++changed;
                }
            }
            if (st.current.DistXY(C) < kTol)
                st.current.x = E.x, st.current.y = E.y;
        }
        N = CVector(E.x, E.y, z0);
        st.MoveTo(N);
    }
    const double corrector = tool.cor_radius.GetValue();
    if (phase.active_correction >= 1)
        AddRecord(list, downward ? TECH_CUTCOM_RIGHT : TECH_CUTCOM_LEFT, corrector);
    const double b = internal ? 1.0 : -1.0;
    const double Rt = (Dt - b * dT) / 2.0, Rq = Rt - b * L;
    // Outside a boss the lead arcs turn opposite to the helix, inside a hole the same way; this
    // keeps them tangent to it in both cases.
    const signed char quarterSense = static_cast<signed char>(b * sigma > 0 ? 1 : -1);
    const signed char turnSense = static_cast<signed char>(sigma > 0 ? 1 : -1);
    // Centre and start share a height while the end point may have another: the difference is the
    // climb of the arc. The current point must follow, as the next arc starts there.
    auto arc = [&](const CVector& to, signed char sense, const CVector& centre) {
        list.AddTail(new CSpline_type(st.current, to, sense, CVector(centre.x, centre.y, st.current.z)));
        st.current = to;
    };
    st.FeedText(Chosen(phase.work_feed, "DEFAUT"), FEED_APPROACH);
    const CVector P1 = N - v * (sigma * L);
    st.MoveTo(P1);
    // The same text is read again at each stage because "DEFAUT" stands for another tool rate each
    // time: approach, lead-in, cutting, exit. A number gives one feed throughout.
    st.FeedText(Chosen(phase.work_feed, "DEFAUT"), FEED_STEPOVER);
    CVector P2 = C + u * Rq - v * (sigma * L);
    P2.z = z0;
    st.MoveTo(P2);
    const CVector Q = C + u * Rq;
    // A quarter turn: a quarter of a pitch.
    const double w = 0.25;
    // L is also the radius of the lead arc, so at 0 there is no arc to write.
    if (L != 0.0) {
        CVector P3 = C + u * Rt;
        P3.z = st.current.z + w * P;
        arc(P3, quarterSense, Q);
    }
    st.FeedText(Chosen(phase.work_feed, "DEFAUT"), FEED_WORK);
    // Only whole turns are milled: 2.5 gives 2.
    const int n = static_cast<int>(std::min(kMaxPasses, std::fabs(turns)));
    for (int i = 0; i < n; ++i) {
        // A full circle has the same start and end in plan, so each turn is written as two halves
        // rising P / 2. With P = 1.5 and 2 turns the helix climbs 3, and the two lead arcs add
        // 0.375 each.
        CVector half = C - u * Rt;
        half.z = st.current.z + P / 2.0;
        arc(half, turnSense, C);
        CVector back = C + u * Rt;
        back.z = st.current.z + P / 2.0;
        arc(back, turnSense, C);
    }
    st.FeedText(Chosen(phase.work_feed, "DEFAUT"), FEED_RETRACT, true);
    if (L != 0.0) {
        CVector P4 = C + u * Rq + v * (sigma * L);
        P4.z = st.current.z + w * P;
        arc(P4, quarterSense, Q);
    }
    CVector P5 = N + v * (sigma * L);
    P5.z = st.current.z;
    st.MoveTo(P5);
    // Written before the straight move back to N, so that the compensation is released on a line
    // away from the thread.
    if (phase.active_correction >= 1)
        AddRecord(list, TECH_CUTCOM_OFF, corrector);
    st.MoveTo(CVector(N.x, N.y, st.current.z));
    st.FeedText(phase.final_retract_feed, FEED_RISE);
    const double up = st.hole.z + R1;
    // A thread milled upwards may already end above the retract height; the tool is then left
    // where it is rather than sent down.
    if (st.current.z < up - kTol)
        st.MoveTo(CVector(st.current.x, st.current.y, up));
}

} // namespace

// Writes the moves of all phases for one hole, from state.current on. The caller places the hole
// and the current point in the state beforehand and keeps the same state for the next hole, so
// that the spindle is not set again needlessly.
void Drill_Phase_Moves(CGrElemTree& list, const CCycles_percages& cycle, const CTool& tool, DrillMovesState& state,
                       const CPosition& placed)
{
    DrillState st;
    st.list = &list;
    st.tool = &tool;
    st.cycle = &cycle;
    st.type = cycle.cycle_type;
    st.machineType = state.machineType;
    st.toolSpeed = tool.cut_conditions.spindle.GetValue();
    st.direction = tool.cut_conditions.sens;
    st.spindle = state.spindle;
    st.spindleSet = state.spindleSet;
    st.hole = state.hole;
    st.current = state.current;
    st.approach = state.approach;
    st.approachType = state.approachType;

    const size_t count = cycle.GetPhaseCount();
    // The rapid approach of the first phase serves all of them, because it decides how far the
    // hole is already entered and where the tool finally leaves.
    const auto* first = count ? dynamic_cast<const CCycles_percage_phases_drill*>(cycle.GetPhase(0)) : nullptr;
    const double R1 = first ? CAtof(first->rapid_approach.GetString()) : 0.0;
    double S = 0.0;
    for (size_t k = 0; k < count; ++k) {
        const auto* phase = dynamic_cast<const CCycles_percage_phases_drill*>(cycle.GetPhase(k));
        if (!phase)
            continue;
        const auto* next = k + 1 < count ? dynamic_cast<const CCycles_percage_phases_drill*>(cycle.GetPhase(k + 1))
                                         : nullptr;
        // These types set no speed at the phase start. For the boring type the spindle is handled
        // in PassLoop before each descent.
        if (st.type != 5 && st.type != 7 && st.type != 8)
            st.Spindle(phase->spindle_down.GetValue(), true);
        const double D = phase->GetDepth(&tool, placed.diameter, placed.depth);
        // A user cycle is one record carrying its text; it writes no move, so the current point
        // stays at the rapid approach.
        if (st.type == 8) {
            list.AddTail(new CTech_infos_type(TECH_FUNCTION, phase->user_cycle));
        } else if (st.type == 7) {
            ThreadMilling(st, *phase, k == 0, D, S, R1, placed);
        } else {
            PassLoop(st, *phase, next, k + 1 == count, D, S, R1, placed);
        }
        // Depths add up: phases of 5 and 15 end at 5 and 20 below the top, and the second starts
        // with S = 5.
        S += D;
    }
    // Only what the moves have changed goes back; the hole, machine and approach fields remain the
    // caller's.
    state.spindle = st.spindle;
    state.spindleSet = st.spindleSet;
    state.current = st.current;
}

namespace {

bool Uses(const CString& text, const char* token)
{
    // A plain, case-sensitive search: a longer word that begins with the token counts as well.
    return text.Find(token) >= 0;
}

// Whether the phases use "$diam" and "$depth" (the formulas the cycle type reads).
void FindHoleTokens(const CCycles_percages& cycle, bool& diam, bool& depth)
{
    diam = depth = false;
    const int type = cycle.cycle_type;
    for (size_t k = 0; k < cycle.GetPhaseCount(); ++k) {
        const CCycles_percage_phases* base = cycle.GetPhase(k);
        std::vector<CString> texts;
        if (const auto* d = dynamic_cast<const CCycles_percage_phases_drill*>(base)) {
            if (type == 8) {
                texts.push_back(d->user_cycle);
            } else {
                // For thread milling the retract distance holds the thread diameter formula, so it
                // can make the path differ from hole to hole just as the depth can.
                texts.push_back(d->depth);
                if (type == 7)
                    texts.push_back(d->retract_distance.GetText());
            }
        } else if (const auto* m = dynamic_cast<const CCycles_percage_phases_mill*>(base)) {
            texts.push_back(m->diameter.GetText());
            texts.push_back(m->depth.GetText());
        }
        for (const CString& t : texts) {
            diam = diam || Uses(t, "$diam");
            depth = depth || Uses(t, "$depth");
        }
    }
}

// The largest milling height over the phases for the hole: "ALT", raised by a negative
// "DEPTH".
double MillingHeight(const CCycles_percages& cycle, const CTool& tool, const CPosition& hole)
{
    // Starts below any real height, so a negative altitude can still be the maximum. If no milling
    // phase is found the start value is recognised at the end and 0 is returned.
    double H = -GEOM_UNSET;
    for (size_t k = 0; k < cycle.GetPhaseCount(); ++k) {
        const auto* m = dynamic_cast<const CCycles_percage_phases_mill*>(cycle.GetPhase(k));
        if (!m)
            continue;
        H = std::max(H, Drill_Eval_Formula(&tool, &hole, m->start_altitude));
        const double depth = Drill_Eval_Formula(&tool, &hole, m->depth);
        // A negative depth rises above the altitude: 2 with a depth of -5 gives 7.
        if (depth < 0)
            H += -depth;
    }
    return H == -GEOM_UNSET ? 0.0 : H;
}

double PolarAngle(const CVector& p)
{
    // atan2 gives -pi to pi; negative angles are moved up a turn, so a hole at (0, -1) is at three
    // quarters of a turn and not at minus a quarter.
    double a = std::atan2(p.y, p.x);
    if (a < 0)
        a += 2 * GEOM_PI;
    return a;
}

} // namespace

// World to the frame of a radial hole: p -> (p.z, p.x uy - p.y ux, p.x ux + p.y uy).
CMatrix44 Radial_Hole_Frame(const CVector& hole)
{
    const double r = std::hypot(hole.x, hole.y);
    // A hole on the axis has no direction of its own; X is taken instead, which avoids a division
    // by zero.
    const double ux = r > 1e-12 ? hole.x / r : 1.0, uy = r > 1e-12 ? hole.y / r : 0.0;
    CMatrix44 F;
    for (double& e : F.m)
        e = 0.0;
    // The first index is the world coordinate and the second the frame's. A hole at (0, 30, 5)
    // becomes (5, 0, 30): its radius is now the height, so the drilling code can work along Z as
    // for an ordinary hole.
    F(2, 0) = 1.0;
    F(0, 1) = uy;
    F(1, 1) = -ux;
    F(0, 2) = ux;
    F(1, 2) = uy;
    F(3, 3) = 1.0;
    return F;
}

int Drill_Subprogram_Numbers(const CCycles_percages& cycle, const std::vector<CPosition>& holes, int variable,
                             std::vector<int>& numbers, std::vector<bool>& opens)
{
    const size_t n = holes.size();
    numbers.assign(n, 0);
    opens.assign(n, false);
    if (n == 0)
        return 0;
    bool diam = false, depth = false;
    if (variable)
        FindHoleTokens(cycle, diam, depth);
    // Nothing in the phases depends on the hole, so all share subprogram 0, opened by the first
    // hole and called by the others.
    if (!diam && !depth) {
        opens[0] = true;
        return 1;
    }
    // A hole calls the subprogram of the first earlier hole it matches; any other opens the
    // next one.
    int next = 0;
    for (size_t i = 0; i < n; ++i) {
        // Only the quantities the formulas use are compared. Diameters 8, 10, 8 with "$diam" give
        // the numbers 0, 1, 0; the first two holes open theirs, the third calls, and 2 is
        // returned.
        const CPosition& p = holes[i];
        size_t j = 0;
        for (; j < i; ++j) {
            const CPosition& q = holes[j];
            if ((!diam || std::fabs(p.diameter - q.diameter) < kTol) && (!depth || std::fabs(p.depth - q.depth) < kTol))
                break;
        }
        if (j < i) {
            numbers[i] = numbers[j];
        } else {
            numbers[i] = next++;
            opens[i] = true;
        }
    }
    return next;
}

CVector CPercages::Place(const CPosition& p) const
{
    // The rotation comes before the shift: a point (10, 0) with an angle of 90 degrees and X = 100
    // lands at (100, 10). Z is only shifted.
    const double a = DegToRad(m_Record->m_RefA.GetValue());
    const double X = m_Record->m_RefX.GetValue(), Y = m_Record->m_RefY.GetValue(), Z = m_Record->m_RefZ.GetValue();
    return CVector(X + p.point.x * std::cos(a) - p.point.y * std::sin(a),
                   Y + p.point.x * std::sin(a) + p.point.y * std::cos(a), Z + p.point.z);
}

void CPercages::ComputeToolpath()
{
    // ComputeOnce relies on these checks: it reads the first hole and the first or last phase
    // without testing that they exist, and casts the cycle page by the dialog number checked here.
    if (IsGeometryItem() || !m_Record || m_Record->Positions.IsEmpty())
        return;
    CCyclesUsi* page = GetCycle();
    if (!page || page->GetDialogId() != CCycles_percages::IDD)
        return;
    auto* cycle = static_cast<CCycles_percages*>(page);
    if (cycle->GetPhaseCount() == 0)
        return;
    // Two computations for a hole-milling cycle whose milling phase needs a first pass for
    // its correction.
    int computations = 1, causing = -1;
    if (cycle->cycle_type >= 9) {
        for (size_t k = 0; k < cycle->GetPhaseCount(); ++k) {
            const auto* m = dynamic_cast<const CCycles_percage_phases_mill*>(cycle->GetPhase(k));
            if (m && m->type != 2 && m->correction >= 2) {
                computations = 2;
                causing = static_cast<int>(k);
                break;
            }
        }
    }
    if (computations == 2) {
        // The two computations need separate lists; if both members pointed to the same one, the
        // contour and the tool-centre path would run into each other.
        if (!secondPath || secondPath == path)
            secondPath = new CGrElemTree;
        ComputeOnce(*secondPath, 0, 2, causing);
        ComputeOnce(*path, 1, 2, causing);
    } else {
        ComputeOnce(*path, 0, 1, causing);
    }
}

// Builds one complete path and appends it to the given list. Each hole gets a list of its own,
// filled with the travel, the subprogram records, the phases and the retract, then joined to what
// is assembled so far. The current point, the spindle state and, for radial holes, the last frame
// and angle pass from hole to hole.
void CPercages::ComputeOnce(CGrElemTree& into, int computation, int computations, int causingPhase)
{
    auto* cycle = static_cast<CCycles_percages*>(GetCycle());
    const int type = cycle->cycle_type;
    const bool milling = CCycles_percages::IsMillType(type);
    const int modeFlag = m_Record->GetModeFlag();
    const bool radial = modeFlag == 1 && m_Record->IsRadial();

    // 1. The placed positions.
    std::vector<CPosition> holes;
    for (POSITION pos = m_Record->Positions.GetHeadPosition(); pos;) {
        const CPosition* p = m_Record->Positions.GetNext(pos);
        CPosition placed(*p);
        // The copy is moved, not the record's position, so computing the path again does not shift
        // the holes a second time.
        placed.point = Place(*p);
        holes.push_back(placed);
    }

    // 3. The tool, a copy of its own.
    CToolListPage page(CToolListPage::IDD_DOCUMENT);
    // Stand for the operation's own conditions when there is no defUsi, in which case the tool is
    // also asked for with index -1.
    CCutConditions none;
    CTool tool;
    Tool_Copy(*page.GetToolOf(defUsi ? defUsi->tool_index : -1, defUsi ? defUsi->use_tool_cut_condition : TRUE,
                              defUsi ? defUsi->cut_conditions : none),
              tool);
    const double toolRadius = tool.GetDiameter() / 2.0;
    COperationDocument* doc = GetOperationDocument();
    const int machineType = doc ? doc->GetMecaProperties().type : 0;

    const double approach = cycle->approach_distance.GetValue();
    const int approachType = cycle->approach_distance_type;
    const size_t phaseCount = cycle->GetPhaseCount();
    // R0: the first phase's rapid approach (the last one's for the milling cycles).
    const CCycles_percage_phases* r0Phase = cycle->GetPhase(milling ? phaseCount - 1 : 0);
    // Drilling and milling phases keep this value in different places. A missing phase gives 0.
    auto rapidOf = [](const CCycles_percage_phases* p) {
        if (const auto* d = dynamic_cast<const CCycles_percage_phases_drill*>(p))
            return CAtof(d->rapid_approach.GetString());
        return p ? p->GetRapidApproach() : 0.0;
    };
    const double R0 = rapidOf(r0Phase);

    // 4. The start point, raised by the milling height.
    CVector start = holes.front().point;
    if (milling)
        start.z += MillingHeight(*cycle, tool, holes.front());

    // 5. The opening.
    CVector current;
    CReferentiel* frame = attributes.GetReferential();
    CGrElemTree opening;
    if (!radial) {
        const double height = approachType == 1 ? approach : start.z + approach;
        current = CVector(start.x, start.y, height);
        // A copy is lent to the link building, so that whatever it writes there leaves the current
        // point of this function alone.
        CVector scratch = current;
        ToolpathStartArgs args{&linkMoves, &scratch, static_cast<BYTE>(modeFlag == 1 ? 4 : 0), current,
                               CVector(0, 0, 1)};
        // The link moves are shared by both computations; building them in the second one too
        // would repeat them.
        if (computation == 0)
            BuildToolpath(args);
    } else {
        // The start is described in the plane of the axis: X is the distance from it, negative on
        // the far side, and Y is 0.
        double rho = std::hypot(start.x, start.y);
        if (start.x < 0)
            rho = -rho;
        double app = approach;
        // An absolute approach is a radius, so the distance to the start is what remains: 50 with
        // a hole at radius 30 leaves 20. It is not allowed below the rapid approach of the first
        // phase.
        if (approachType == 1)
            app = std::max(approach - rho, rapidOf(cycle->GetPhase(0)));
        current = CVector(rho + app, 0, start.z);
        CVector scratch = current;
        const CVector axis(current.x < 0 ? -1.0 : 1.0, 0, 0);
        ToolpathStartArgs args{&linkMoves, &scratch, 4, current, axis};
        if (computation == 0)
            BuildToolpath(args);
        const CVector points[2] = {current, current};
        const CVector axes[2] = {axis, axis};
        into.AddTail(new CPolylineIJK_type(2, points, axes, 0));
    }

    // 6. The hole shapes are built again.
    if (HoleShapes && !IsDependent() && computation + 1 == computations)
        DeleteElems(HoleShapes);
    CGrElemTree assembled;

    // 7, 8.
    if (cycle->stop_before == 1)
        AddRecord(assembled, TECH_STOP, 1);
    const double toolSpeed = tool.cut_conditions.spindle.GetValue();
    Path_Set_Spindle(TECH_SPINDLE_CW, tool.cut_conditions.sens, assembled, nullptr, toolSpeed);
    DrillMovesState state;
    state.machineType = machineType;
    // Must equal the speed in the record just written, otherwise the first phase would set the
    // spindle again or miss a change.
    state.spindle = toolSpeed;
    state.spindleSet = true;
    state.approach = approach;
    state.approachType = approachType;

    // 9. Subprograms.
    std::vector<int> numbers;
    std::vector<bool> opens;
    Drill_Subprogram_Numbers(*cycle, holes, m_Record->VariableDiamsDepths, numbers, opens);

    // Radial frames: the previous frame and the previous hole's polar angle.
    CReferentiel* previousFrame = frame;
    CMatrix44 previousPlacement;
    double previousAngle = 0.0;
    // Matches the side on which the opening point was placed, so the first table rotation is
    // counted from there.
    if (radial)
        previousAngle = holes.front().point.x < 0 ? GEOM_PI : 0.0;

    for (size_t k = 0; k < holes.size(); ++k) {
        CPosition placed = holes[k];
        CVector hole = placed.point;
        const double H = milling ? MillingHeight(*cycle, tool, placed) : 0.0;
        const double angle = PolarAngle(hole);
        double polarRadius = std::hypot(hole.x, hole.y);
        // The milling height is added along the hole's own direction: outwards for a radial hole,
        // upwards otherwise. The angle is taken before and does not change.
        if (milling) {
            if (radial) {
                polarRadius += H;
                hole.x = polarRadius * std::cos(angle);
                hole.y = polarRadius * std::sin(angle);
            } else {
                hole.z += H;
            }
        }
        CGrElemTree list;
        // Shapes are built in the last computation only, right after the old ones were deleted
        // there; building them in both would double them.
        if (HoleShapes && !IsDependent() && computation + 1 == computations)
            Build_Hole_Shape(HoleShapes, *cycle, tool, placed, radial);
        Path_Set_Feed(list, FALSE, nullptr, tool.cut_conditions.feed_values[FEED_RAPID]);

        CVector target(hole.x, hole.y, current.z);
        // The travel stays at the present height unless the next hole needs more: at 5, with a
        // hole at 20 and an approach of 5, it goes at 25.
        double clearance = current.z;
        const double wanted = approachType == 1 ? approach : hole.z + approach;
        if (current.z < wanted - kTol)
            clearance = wanted;
        CVector holeInFrame = hole;
        if (radial) {
            if (modeFlag == 1)
                assembled.AddTail(new CTech_infos_type(TECH_MOVES_FRAME, previousFrame));
            assembled.AddTail(new CTech_infos_type(TECH_ROT_TABLES, -previousAngle, -GEOM_PI / 2, -angle, -GEOM_PI / 2));
            const CMatrix44 F = Radial_Hole_Frame(hole);
            CMatrix44 placement = F;
            placement.Invert();
            auto* holeFrame = new CReferentiel;
            holeFrame->SetPlacement(placement);
            assembled.AddTail(new CTech_infos_type(TECH_FRAME_CHANGE, holeFrame));
            CMatrix44 turn;
            turn.SetRotation(2, angle - previousAngle);
            // The tool position goes from the last hole's frame to the world, turns with the
            // table, then enters the new frame. After a hole at (30, 0, 5), a tool at (5, 0, 35)
            // in its frame is at (35, 0, 5), after a quarter turn at (0, 35, 5), and for a hole at
            // (0, 30, 5) again at (5, 0, 35).
            current.Transform(previousPlacement);
            current.Transform(turn);
            current.Transform(F);
            holeInFrame.Transform(F);
            target = holeInFrame;
            // Updated only now, since the records and the transforms above still needed the values
            // of the previous hole.
            previousFrame = holeFrame;
            previousPlacement = placement;
            previousAngle = angle;
        } else {
            double h = clearance;
            Path_Link_Clearance(current, target, h, frame, R0, toolRadius);
            if (h > current.z) {
                // The lift is added to the assembled path, before the moves of this hole, and the
                // travel then runs level at the raised height.
                const CVector up(current.x, current.y, h);
                if (up.z - current.z >= kTol)
                    AddSegment(assembled, current, up);
                current = up;
                target.z = h;
            }
        }
        // 7. To the hole, down to the rapid approach.
        const CVector d = target - current;
        // 2.5e-7 is 0.0005 squared, which spares the square root. A radial hole gets its travel
        // segment even at zero length.
        if (radial || d.x * d.x + d.y * d.y + d.z * d.z >= 2.5e-7)
            AddSegment(list, current, target);
        current = target;
        const CVector approachPoint(current.x, current.y, holeInFrame.z + R0);
        if (std::fabs(current.z - approachPoint.z) > kTol) {
            AddSegment(list, current, approachPoint);
            current = approachPoint;
        }
        // 8. The subprogram record.
        AddRecord(list, opens[k] ? TECH_SUB_BEGIN : TECH_SUB_CALL, numbers[k]);
        // 9. The phases.
        if (!milling) {
            // Only the place is renewed for each hole; the spindle values in the state are those
            // the previous hole left.
            state.hole = holeInFrame;
            state.current = current;
            Drill_Phase_Moves(list, *cycle, tool, state, placed);
            current = state.current;
        } else {
            BYTE firstOfTwo = 0;
            if (computations == 2 && computation == 0 && causingPhase >= 0) {
                const auto* m = dynamic_cast<const CCycles_percage_phases_mill*>(cycle->GetPhase(causingPhase));
                firstOfTwo = m && m->correction > 1 ? 1 : 0;
            }
            Hole_Milling_Path(*cycle, tool, list, current, firstOfTwo, radial ? 1 : 0, placed);
            // The tool-centre path of two computations only shows the tool: the controller
            // takes the part contour with its compensation, so this one carries none.
            if (computations == 2 && computation == 1)
                for (POSITION pos = list.GetHeadPosition(); pos;) {
                    // The position is kept before GetNext moves on, so removing the element does
                    // not disturb the walk. Removing it only unlinks it, so the record is deleted
                    // separately.
                    POSITION at = pos;
                    auto* r = dynamic_cast<CTech_infos_type*>(list.GetNext(pos));
                    if (r && (r->GetKind() == TECH_CUTCOM_LEFT || r->GetKind() == TECH_CUTCOM_RIGHT ||
                              r->GetKind() == TECH_CUTCOM_OFF)) {
                        list.RemoveAt(at);
                        delete r;
                    }
                }
        }
        // 10.
        AddRecord(list, TECH_SUB_END, numbers[k]);
        // 11. The retract.
        const bool last = k + 1 == holes.size();
        // Starts from where the tool is and can only grow below, so the retract does not go down.
        double retract = current.z;
        if (radial) {
            const double here = holeInFrame.z;
            double nextRadius = here;
            if (!last)
                nextRadius = std::hypot(holes[k + 1].point.x, holes[k + 1].point.y) + (milling ? H : 0.0);
            if (approachType == 1) {
                retract = std::max({retract, approach, here + R0});
                if (!last)
                    retract = std::max(retract, nextRadius + R0);
            } else {
                retract = std::max(retract, here + approach);
                if (!last)
                    retract = std::max(retract, nextRadius + approach);
            }
        } else if (last) {
            retract = std::max(retract, approachType == 1 ? approach : hole.z + approach);
        } else if (approachType == 1) {
            retract = std::max(retract, approach);
        } else {
            const double nextZ = holes[k + 1].point.z + (milling ? MillingHeight(*cycle, tool, holes[k + 1]) : 0.0);
            // High enough for both holes: with this one at 0, the next at 12 and an approach of 5,
            // the tool rises to 17 before it travels.
            retract = std::max({retract, hole.z + approach, nextZ + approach});
        }
        if (std::fabs(retract - current.z) > kTol) {
            Path_Set_Feed(list, FALSE, nullptr, tool.cut_conditions.feed_values[FEED_RAPID]);
            const CVector up(current.x, current.y, retract);
            AddSegment(list, current, up);
            current = up;
        }
        // 12. Chained: the last move of the path so far ends where the hole's moves start.
        CGeometrie* lastMove = nullptr;
        // Searched from the end, past the records. For the first hole there is no move yet, so
        // nothing is joined.
        for (POSITION pos = assembled.GetTailPosition(); pos && !lastMove;) {
            CGraphicElem* e = assembled.GetPrev(pos);
            if (!IsRecord(e))
                lastMove = dynamic_cast<CGeometrie*>(e);
        }
        CGeometrie* firstMove = nullptr;
        for (POSITION pos = list.GetHeadPosition(); pos && !firstMove;) {
            CGraphicElem* e = list.GetNext(pos);
            if (!IsRecord(e))
                firstMove = dynamic_cast<CGeometrie*>(e);
        }
        if (lastMove && firstMove) {
            // The end point is overwritten with the start of the new moves, which closes the small
            // gaps left where moves under the tolerance were not written.
            double x, y, z;
            firstMove->GetStartPoint(x, y, z);
            lastMove->SetEndPoint(x, y, z);
        }
        // Moved whole: taking elements out of an indexed list one by one costs a search each.
        assembled.AddTailList(&list);
        // The pointers now belong to the assembled path; this list only forgets them before it
        // goes out of scope.
        list.RemoveAll();
    }

    // 11. The end of the path.
    if (radial) {
        // A frame that was opened, by the last radial hole or by the operation, is named and
        // closed before the spindle stops.
        assembled.AddTail(new CTech_infos_type(TECH_MOVES_FRAME, previousFrame));
        AddRecord(assembled, TECH_FRAME_CLOSE, 0);
    } else if (frame) {
        assembled.AddTail(new CTech_infos_type(TECH_MOVES_FRAME, frame));
        AddRecord(assembled, TECH_FRAME_CLOSE, 0);
    }
    // Uses the speed the last phase left, which may differ from the tool's own.
    Path_Set_Spindle(TECH_SPINDLE_STOP, tool.cut_conditions.sens, assembled, nullptr, state.spindle);
    into.AddTailList(&assembled);
    assembled.RemoveAll();
}
