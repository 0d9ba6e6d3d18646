// A facet model operation with a machining definition of strategy 11 and a tool of the
// document's list, for the sweep's tests and benchmark.
#pragma once

#include <memory>

#include "FacetMeshes.h"
#include "MillingFixture.h"

namespace facet_sweep_rig {

using namespace facet_meshes;
using namespace milling_fixture;

// A facet model operation over a store owned by the test.
class FacetOp : public CTestOperation {
public:
    explicit FacetOp(int kindCode) : CTestOperation(1, kindCode) {}
    CFacetGroup* GetFacets() override { return facets; }
    CFacetGroup* facets = nullptr;
};

struct Rig {
    IntersectionsScope intersections;
    Document doc;
    FacetOp* op;
    CDefUsi* definition;
    CCycles_fraisage* cycle;
    CGrElemTree* slot = nullptr;
    std::unique_ptr<CFacetGroup> model;

    Rig()
    {
        doc.ownsOperations = true;
        op = new FacetOp(KIND_FACET_MODEL);
        doc.Add(op);
        definition = new CDefUsi;
        cycle = new CCycles_fraisage(nullptr, CCycles_fraisage::CONTEXT_POCKET, op, 0, 0);
        definition->SetCycle(cycle);
        definition->CreateStrategies(CStrategies::MODE_MILLING);
        op->SetDefUsi(definition);
        cycle->strategy = 11;
        cycle->plunge_z = 2;
        cycle->tolerance.SetValue(0.1);
        cycle->sens = 0;
        cycle->contour_number = 0;
        cycle->overlap = "50%";
        SetTool(*Ball(6));
    }
    ~Rig()
    {
        Tool_DocumentList().DeleteTools();
        delete slot;
    }
    void SetTool(const CTool& shape)
    {
        CTool tool;
        ToolParams_Copy(shape, tool);
        tool.cut_conditions.spindle.SetValue(12000);
        tool.cut_conditions.sens = 1;
        tool.cut_conditions.DLD = "50%";
        for (int i = 0; i < PATH_FEED_COUNT; ++i)
            tool.cut_conditions.feed_values[i] = FEEDS[i];
        Tool_DocumentList().DeleteTools();
        CToolListPage page(CToolListPage::IDD_DOCUMENT);
        definition->tool_index = page.Add(&tool);
    }
    void SetModel(std::unique_ptr<CFacetGroup> m)
    {
        model = std::move(m);
        op->facets = model.get();
    }
    // The dispatcher with the side step given (the overlap's own step replaced), on the
    // rig's operation or another one with the rig's definition.
    BYTE RunSweep(double sideStep, COneUsinage* target = nullptr)
    {
        COneUsinage* o = target ? target : op;
        o->ClearToolpath();
        auto c = std::make_unique<CPathContext>(o, definition, CVector(0, 0, cycle->plunge_z), 10.0, 0.0);
        c->sideStep = sideStep;
        return Compute_Strategy_Path(o->path, *c, &o->linkMoves, &slot);
    }
};

}  // namespace facet_sweep_rig
