// Drilling path benchmark: the path of a hole machining of many holes whose diameters and
// depths vary, with a "$depth" depth formula, so that the subprogram matching compares each
// hole with the earlier ones.
//
//   holes_bench [holes] [classes] [repetitions]     default 10000 100 5
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "drilling_turning/holes/Percage_dialog.h"
#include "drilling_turning/holes/Percages.h"
#include "tools/Cycles_percages.h"
#include "tools/DefUsi.h"
#include "tools/DrillPhase.h"
#include "tools/Tool.h"
#include "tools/ToolList.h"

// Sets up one record, tool and cycle, then times ComputeToolpath on a fresh CPercages in each
// repetition, so no run starts from a path already computed.
int main(int argc, char** argv)
{
    const int holes = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int classes = argc > 2 ? std::atoi(argv[2]) : 100;
    const int repetitions = argc > 3 ? std::atoi(argv[3]) : 5;

    CTool* tool = new CTool;
    tool->Family = TOOL_FAMILY_DRILL;
    tool->type = 1;
    tool->diameter.SetValue(6);
    tool->end_angle.SetValue(118);
    tool->cut_conditions.spindle.SetValue(2000);
    tool->cut_conditions.DSD.SetValue(3);
    Tool_DocumentList().AddTail(tool);

    auto* record = new CPercage_dialog;
    record->VariableDiamsDepths = 1;
    for (int i = 0; i < holes; ++i) {
        auto* p = new CPosition;
        // A grid of 100 holes a row, 10 apart both ways: hole 250 lies at (500, 20).
        p->point = CVector((i % 100) * 10.0, (i / 100) * 10.0, 0);
        p->diameter = 6;
        // With 100 classes, holes 1, 2 and 3 get depths 8.7, 12.4 and 6.1. As 37 and 100 share no
        // factor, a row holds each depth once, and hole 100 is the first to repeat hole 0.
        p->depth = 5 + (i * 37 % classes) * 0.1;  // classes of depth, mixed over the grid
        record->Positions.AddTail(p);
    }
    CPercages set(1, record);
    auto* definition = new CDefUsi;
    auto* cycle = new CCycles_percages;
    definition->SetCycle(cycle);
    definition->tool_index = 0;
    cycle->cycle_type = 2;
    cycle->approach_distance.SetValue(2);
    auto* phase = static_cast<CCycles_percage_phases_drill*>(cycle->AddPhase());
    phase->SetNewPhaseDefaults();
    phase->depth = "$depth";
    phase->passes = "auto";
    phase->rapid_approach = "1";
    record->m_DefUsiList.AddTail(definition);

    std::vector<double> times;
    size_t elements = 0;
    for (int r = 0; r < repetitions; ++r) {
        // Construction and the clone of the definition stay outside the timed span.
        CPercages machining(record, definition->Clone(), 1, 1, set);
        const auto t0 = std::chrono::steady_clock::now();
        machining.ComputeToolpath();
        const auto t1 = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double>(t1 - t0).count());
        elements = static_cast<size_t>(machining.path->GetCount());
    }
    // Sorting puts the minimum first and the maximum last. The middle entry is the median:
    // times[2] of 5 runs, or the upper of the two middle ones for an even count.
    std::sort(times.begin(), times.end());
    std::printf("holes %d, depth classes %d: %zu path elements, median %.3f s (min %.3f, max %.3f) over %d runs\n",
                holes, classes, elements, times[times.size() / 2], times.front(), times.back(), repetitions);
    // The list holds the same pointer that is deleted next, so it is emptied first and keeps no
    // dangling entry.
    record->m_DefUsiList.RemoveAll();
    delete definition;
    Tool_DocumentList().DeleteTools();
    return 0;
}
