// A real operation of a test kind with a real machining definition (milling cycle page,
// linking strategies, a tool of the document's tool list), in a document that serves both the
// operations and the milling strategies.
#pragma once

#include <cmath>
#include <memory>
#include <string>
#include <vector>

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

// The kinds of the subprogram records (2, 3, 4) in order, as a text.
inline std::string SubprogramKinds(const CGraphicElemList& path)
{
    std::string s;
    for (POSITION pos = path.GetHeadPosition(); pos;) {
        CGraphicElem* e = path.GetNext(pos);
        if (e->GetType() != 5)
            continue;
        const int k = static_cast<CTech_infos_type*>(e)->GetKind();
        if (k == TECH_SUB_BEGIN || k == TECH_SUB_END || k == TECH_SUB_CALL)
            s += (s.empty() ? "" : " ") + std::to_string(k);
    }
    return s;
}

// Every start or call is closed by an end before the next one, and every end closes one.
inline bool SubprogramsBalanced(const CGraphicElemList& path)
{
    bool open = false;
    for (POSITION pos = path.GetHeadPosition(); pos;) {
        CGraphicElem* e = path.GetNext(pos);
        if (e->GetType() != 5)
            continue;
        const int k = static_cast<CTech_infos_type*>(e)->GetKind();
        if (k == TECH_SUB_BEGIN || k == TECH_SUB_CALL) {
            if (open)
                return false;
            open = true;
        } else if (k == TECH_SUB_END) {
            if (!open)
                return false;
            open = false;
        }
    }
    return !open;
}

// The places where a contour element does not start where the one before ended.
inline int PathGaps(const CGraphicElemList& path, const CVector* from = nullptr)
{
    int gaps = 0;
    bool have = from != nullptr;
    CVector end = from ? *from : CVector(0, 0, 0);
    for (POSITION pos = path.GetHeadPosition(); pos;) {
        CGraphicElem* e = path.GetNext(pos);
        if (!e->IsContourElement())
            continue;
        CGeometrie* g = static_cast<CGeometrie*>(e);
        if (have && Elem_StartPoint(*g).Dist(end) > 1e-6)
            ++gaps;
        end = Elem_EndPoint(*g);
        have = true;
    }
    return gaps;
}

// The heights at which the path moves across (its horizontal contour elements), in order of
// first appearance.
inline std::vector<double> CuttingLevels(const CGraphicElemList& path)
{
    std::vector<double> levels;
    for (POSITION pos = path.GetHeadPosition(); pos;) {
        CGraphicElem* e = path.GetNext(pos);
        if (!e->IsContourElement())
            continue;
        CGeometrie* g = static_cast<CGeometrie*>(e);
        const CVector a = Elem_StartPoint(*g), b = Elem_EndPoint(*g);
        if (std::fabs(a.z - b.z) > 1e-9 || a.DistXY(b) < 1e-9 || a.z > 1.0)
            continue;
        bool known = false;
        for (double z : levels)
            known = known || std::fabs(z - a.z) < 1e-9;
        if (!known)
            levels.push_back(a.z);
    }
    return levels;
}

// Feeds of the tool, by index.
constexpr double FEEDS[PATH_FEED_COUNT] = {5000, 1000, 800, 900, 300, 2000, 700, 600, 500};

// A machining definition of its own (own tool of the diameter, milling cycle page of the
// strategy with an automatic plunge 1 beside the contour, 2 above it, passes 5 deep), for the
// sheet of an operation that takes it over.
inline CDefUsi* NewDefinition(int strategy, double diameter)
{
    auto* def = new CDefUsi;
    auto* cycle = new CCycles_fraisage(nullptr, CCycles_fraisage::CONTEXT_POCKET, nullptr, 0, 0);
    cycle->strategy = strategy;
    cycle->plunge_position = 1;
    cycle->plunge_x = 1;
    cycle->plunge_z = 2;
    cycle->prof_pass_type = 1;
    cycle->z_prof_pass.SetValue(5.0);
    def->SetCycle(cycle);
    def->CreateStrategies(CStrategies::MODE_MILLING);
    CTool& t = *def->tool;
    t.Family = TOOL_FAMILY_MILL;
    t.type = 0;
    t.diameter.SetValue(diameter);
    t.cut_conditions.DLD = "50%";
    t.cut_conditions.spindle.SetValue(10000);
    for (int i = 0; i < PATH_FEED_COUNT; ++i)
        t.cut_conditions.feed_values[i] = FEEDS[i];
    return def;
}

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
