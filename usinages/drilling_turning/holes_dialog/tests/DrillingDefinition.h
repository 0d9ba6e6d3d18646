// A drilling definition for the hole dialog's tests: "Percage", one phase to depth 10 in one
// pass, the document's first tool.
#pragma once

#include "tools/Cycles_percages.h"
#include "tools/DefUsi.h"
#include "tools/DrillPhase.h"
#include "tools/ToolList.h"

inline CDefUsi* TestDrillingDefinition(double approach = 2, int approachType = 0, const char* rapid = "1")
{
    auto* def = new CDefUsi;
    def->CreateStrategies(2);
    auto* c = new CCycles_percages;
    def->SetCycle(c);
    def->tool_index = 0;
    c->cycle_type = 1;
    c->approach_distance.SetValue(approach);
    c->approach_distance_type = approachType;
    auto* p = static_cast<CCycles_percage_phases_drill*>(c->AddPhase());
    p->SetNewPhaseDefaults();
    p->depth = "10";
    p->passes = "1";
    p->rapid_approach = rapid;
    c->ComputeTotalDepth(Tool_DocumentList().GetHead());
    return def;
}
