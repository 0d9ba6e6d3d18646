// A real operation of a test kind with a real machining definition (milling cycle page,
// linking strategies, a tool of the document's tool list), in a document that serves both the
// operations and the milling strategies.
#pragma once

#include <memory>

#include "milling/PathContext.h"
#include "operations/Strategies.h"
#include "operations/tests/OperationTestKind.h"
#include "operations/tests/TestDocument.h"
#include "tools/Cycles_fraisage.h"
#include "tools/DefUsi.h"
#include "tools/Tool.h"
#include "tools/ToolList.h"
#include "PathTestUtil.h"

namespace milling_fixture {

// The operations' test document, which also serves the milling strategies.
class Document : public CTestDocument {
public:
    const MachFeedProperties& GetFeedProperties() const override { return feedModulation; }

    MachFeedProperties feedModulation;
};

// A geometry item of the kind whose contour is the square 40..60 x -10..10 at height z, with
// the references Z = z, D = depth; the caller owns it.
template <class Operation = CTestOperation>
Operation* NewWall(int group, int kind, double z, double depth = 0.0)
{
    Operation* op = new Operation(group, kind);
    std::vector<CVector> square = SquarePoints(40, -10, 20, true);
    for (CVector& p : square)
        p.z = z;
    AddPolygon(*op->geometry, square, true);
    op->refs[3] = z;
    op->refs[4] = depth;
    return op;
}

// The elements of profile k of a profile set, in order.
inline std::vector<CGeometrie*> SetRun(COffsetSet& set, int k)
{
    std::vector<CGeometrie*> v;
    POSITION pos = set.elements.FindIndex(set.start[k]);
    for (int i = 0; i < set.count[k] && pos; ++i)
        v.push_back(dynamic_cast<CGeometrie*>(set.elements.GetNext(pos)));
    return v;
}

// The run is a closed chain: each element starts where the one before ends.
inline bool RunClosed(const std::vector<CGeometrie*>& run, double tol = 1e-9)
{
    for (size_t i = 0; i < run.size(); ++i)
        if (Elem_EndPoint(*run[i]).Dist(Elem_StartPoint(*run[(i + 1) % run.size()])) > tol)
            return false;
    return !run.empty();
}

// Feeds of the tool, by index.
constexpr double FEEDS[PATH_FEED_COUNT] = {5000, 1000, 800, 900, 300, 2000, 700, 600, 500};

struct Milling {
    IntersectionsScope intersections;
    Document doc;
    CTestOperation* op;          // owned by the document
    CDefUsi* definition;         // owned by the operation
    CCycles_fraisage* cycle;     // owned by the definition

    Milling()
    {
        doc.ownsOperations = true;
        op = new CTestOperation(1, KIND_POCKET);
        doc.Add(op);
        definition = new CDefUsi;
        cycle = new CCycles_fraisage(nullptr, CCycles_fraisage::CONTEXT_POCKET, op, 0, 0);
        definition->SetCycle(cycle);
        definition->CreateStrategies(CStrategies::MODE_MILLING);
        op->SetDefUsi(definition);
        CTool tool;
        tool.Family = TOOL_FAMILY_MILL;
        tool.type = 0;
        tool.diameter.SetValue(10.0);
        tool.cut_conditions.spindle.SetValue(12000);
        tool.cut_conditions.sens = 1;
        tool.cut_conditions.coolant = COOLANT_LATERAL;
        tool.cut_conditions.DLD = "50%";
        tool.cut_conditions.DSD.SetValue(4.0);
        for (int i = 0; i < PATH_FEED_COUNT; ++i)
            tool.cut_conditions.feed_values[i] = FEEDS[i];
        CToolListPage page(CToolListPage::IDD_DOCUMENT);
        definition->tool_index = page.Add(&tool);
    }
    ~Milling() { Tool_DocumentList().DeleteTools(); }

    // The document's copy of the definition's tool.
    CTool& Tool() { return *definition->GetDbTool(); }
    // A context for the operation with references Z = z, D = d.
    std::unique_ptr<CPathContext> Context(double z = 0.0, double d = 10.0)
    {
        op->refs[3] = z;
        op->refs[4] = d;
        return std::make_unique<CPathContext>(
            op, definition, CVector(cycle->plunge_x, cycle->plunge_y, cycle->plunge_z), d, z);
    }
};

}  // namespace milling_fixture
