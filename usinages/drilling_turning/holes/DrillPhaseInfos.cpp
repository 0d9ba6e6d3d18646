/*
 * Fills the fixed-layout record through which a post-processor learns the settings of one phase of
 * a hole cycle. The lookup goes from the operation to its cycle, then to the hole, then to the
 * tool, because depths and the retract formula may depend on all of them. The depth is summed over
 * the phases first; a drill or mill branch then writes the rest, falling back on the tool's
 * cutting conditions where the phase gives no value of its own. The small helpers decide when that
 * fallback applies.
 */
#include "drilling_turning/holes/DrillPhaseInfos.h"

#include <cmath>
#include <cstddef>
#include <algorithm>
#include <cstdlib>

#include "expressions/NumberText.h"
#include "drilling_turning/holes/Percage_dialog.h"
#include "operations/OneUsinage.h"
#include "pp_host/PpInterface.h"
#include "tools/Cycles_percages.h"
#include "tools/DefUsi.h"
#include "tools/DrillPhase.h"
#include "tools/HoleMillPhase.h"
#include "tools/ToolList.h"

// Post-processors read the record by layout: 88 bytes, no padding.
#define PHASE_FIELD_AT(field, offset) \
    static_assert(offsetof(PP_Mivo_CYCLE_DRILL_PHASES_INFOS, field) == (offset), #field)
// Nine 8-byte fields take bytes 0 to 71 and four 4-byte fields take 72 to 87. Adding, resizing or
// reordering a field stops the build here.
static_assert(sizeof(PP_Mivo_CYCLE_DRILL_PHASES_INFOS) == 88, "phase record size");
PHASE_FIELD_AT(rapid_approach, 0);
PHASE_FIELD_AT(up_distance_inc, 8);
PHASE_FIELD_AT(pause_delay, 16);
PHASE_FIELD_AT(depth, 24);
PHASE_FIELD_AT(work_feed, 32);
PHASE_FIELD_AT(retract_feed, 40);
PHASE_FIELD_AT(pass_step, 48);
PHASE_FIELD_AT(spindle_down, 56);
PHASE_FIELD_AT(spindle_retract, 64);
PHASE_FIELD_AT(pass_count, 72);
PHASE_FIELD_AT(phase_type, 76);
PHASE_FIELD_AT(pause_type, 80);
PHASE_FIELD_AT(correction, 84);
#undef PHASE_FIELD_AT

namespace {

// The speed of a phase, or the tool's when the phase gives 0.
double SpeedOr(double phaseSpeed, double toolSpeed)
{
    // Tested with a tolerance: 0.0004 yields the tool's speed, while a negative speed such as -100
    // is kept.
    return std::fabs(phaseSpeed) < 0.0005 ? toolSpeed : phaseSpeed;
}

// Truncated toward zero, held within the int range.
int Truncate(double v)
{
    // Only NaN differs from itself; it must go before the clamp, since converting it to int is
    // undefined.
    if (!(v == v))
        return 0;
    // 2.9 gives 2, -2.9 gives -2, and 3e9 is held at 2147483647.
    return static_cast<int>(std::clamp(v, -2147483648.0, 2147483647.0));
}

bool HasDigit(const CString& text)
{
    // A typed "0" counts as a number, so a feed of zero is kept; empty text or a plain word does
    // not.
    return text.FindOneOf("0123456789.,") >= 0;
}

bool SaysAuto(const CString& text)
{
    // MakeLower changes the string in place, hence the copy.
    CString t = text;
    t.MakeLower();
    return t.Find("auto") >= 0;
}

} // namespace

// Returns 0 when the record is filled and 1 when the request is refused, in which case the record
// is untouched. Both phase and hole count from zero.
BYTE Get_Drill_Phase_Infos(PP_Mivo_CYCLE_DRILL_PHASES_INFOS* record, COneUsinage* operation, signed char phase,
                           unsigned int hole)
{
    if (!record || !operation || phase < 0)
        return 1;
    CCyclesUsi* page = operation->GetCycle();
    // The dialog id is what justifies the static_cast below.
    if (!page || page->GetDialogId() != CCycles_percages::IDD)
        return 1;
    const CCycles_percages* cycle = static_cast<const CCycles_percages*>(page);
    const size_t n = static_cast<size_t>(phase);
    if (n >= cycle->GetPhaseCount())
        return 1;

    const CPosition* position = nullptr;
    if (const CPercage_dialog* holes = operation->GetHoleSet()) {
        // The cap keeps a huge unsigned index from turning negative in the cast. An index past the
        // end finds nothing, leaving position null and the diameter and depth at 0.
        if (POSITION pos = holes->Positions.FindIndex(static_cast<int>(std::min<unsigned int>(hole, 0x7fffffff))))
            position = holes->Positions.GetAt(pos);
    }
    const double holeDiameter = position ? position->diameter : 0.0;
    const double holeDepth = position ? position->depth : 0.0;

    const CDefUsi* definition = operation->GetDefUsi();
    CToolListPage tools(CToolListPage::IDD_DOCUMENT);
    CCutConditions none;
    const CTool* tool = tools.GetToolOf(definition ? definition->tool_index : -1,
                                        definition ? definition->use_tool_cut_condition : TRUE,
                                        definition ? definition->cut_conditions : none);
    const double toolFeed = tool->cut_conditions.feed_values[FEED_WORK];
    const double toolSpeed = tool->cut_conditions.spindle.GetValue();

    // Cumulative, from the first phase through the requested one: phases of 2, 10 and 3 give 12
    // for phase 1.
    double depth = 0.0;
    for (size_t i = 0; i <= n; ++i)
        depth += cycle->GetPhase(i)->GetDepth(tool, holeDiameter, holeDepth);
    record->depth = depth;

    const CCycles_percage_phases* base = cycle->GetPhase(n);
    // The cycle type alone selects the phase class for the unchecked casts, so it must agree with
    // the phases stored in the cycle.
    if (!CCycles_percages::IsMillType(cycle->cycle_type)) {
        const auto* p = static_cast<const CCycles_percage_phases_drill*>(base);
        record->rapid_approach = CAtof(p->rapid_approach.GetString());
        record->up_distance_inc = Drill_Eval_Formula(tool, position, p->retract_distance);
        record->pause_delay = CAtof(p->pause_delay.GetString());
        record->work_feed = HasDigit(p->work_feed) ? CAtof(p->work_feed.GetString()) : toolFeed;
        record->retract_feed = CAtof(p->retract_feed.GetString());
        // "auto" in the text takes precedence over pass_type: the step then comes from the tool
        // and the count is 0. Otherwise type 1 reads the field as a step, and other types read it
        // as a number of passes.
        const bool automatic = SaysAuto(p->passes.text);
        if (automatic)
            record->pass_step = tool->cut_conditions.DSD.GetValue();
        else if (p->pass_type == 1)
            record->pass_step = p->passes.GetValue();
        record->spindle_down = SpeedOr(p->spindle_down.GetValue(), toolSpeed);
        record->spindle_retract = SpeedOr(p->spindle_retract.GetValue(), toolSpeed);
        record->pass_count = (automatic || p->pass_type == 1) ? 0 : CAtoi(p->passes.text.GetString());
        record->phase_type = p->phase_type;
        record->pause_type = p->pause_type;
        // Cycle type 7 is the only drill type that reports a correction.
        record->correction = cycle->cycle_type == 7 ? p->active_correction : 0;
    } else {
        const auto* p = static_cast<const CCycles_percage_phases_mill*>(base);
        record->rapid_approach = p->rapid_approach.GetValue();
        record->up_distance_inc = 0.0;
        record->pause_delay = 0.0;
        record->work_feed = toolFeed;
        // Same choice between step and count as for drilling, but the count comes from an
        // evaluated value, so 3.7 passes become 3.
        const bool automatic = SaysAuto(p->depth_passes.text);
        if (automatic)
            record->pass_step = tool->cut_conditions.DSD.GetValue();
        else if (p->depth_pass_type == 1)
            record->pass_step = p->depth_passes.GetValue();
        record->spindle_down = toolSpeed;
        record->spindle_retract = toolSpeed;
        record->pass_count = (automatic || p->depth_pass_type == 1) ? 0 : Truncate(p->depth_passes.GetValue());
        record->phase_type = p->type;
        record->pause_type = 0;
        record->correction = p->correction;
    }
    return 0;
}
