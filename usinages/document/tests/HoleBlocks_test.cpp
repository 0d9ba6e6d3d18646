// Hole operations through the document's own saving and opening.
#include "DocFixture.h"

#include "drilling_turning/holes/Percage_dialog.h"
#include "drilling_turning/holes/Percages.h"
#include "geometry/Spline_type.h"
#include "tools/Cycles_percages.h"
#include "tools/DrillPhase.h"
#include "tools/Tool.h"
#include "tools/ToolList.h"

using namespace docfix;

namespace {

// One element of a toolpath reduced to plain values, so that a path can be compared after its
// document is gone. The kind is the technical element's own number, or -1 for geometry and -2 for
// a spline; the value is 0 for both of these.
struct HoleStep {
    int kind;
    CVector end;
    double value;
};

// A null list gives an empty trace, and elements of neither type are left out.
std::vector<HoleStep> HoleTrace(const CGrElemTree* list)
{
    std::vector<HoleStep> out;
    for (POSITION pos = list ? list->GetHeadPosition() : nullptr; pos;) {
        CGraphicElem* e = list->GetNext(pos);
        if (auto* r = dynamic_cast<CTech_infos_type*>(e)) {
            out.push_back({r->GetKind(), r->GetPosition(), r->GetValue()});
        } else if (auto* g = dynamic_cast<CGeometrie*>(e)) {
            // A spline counts as geometry too, so it is singled out here. A path whose spline came
            // back as another curve would then differ in kind even with the same end point.
            HoleStep s{dynamic_cast<CSpline_type*>(e) ? -2 : -1, {}, 0};
            g->GetEndPoint(s.end.x, s.end.y, s.end.z);
            out.push_back(s);
        }
    }
    return out;
}

// The hole set and its machinings are of the same class, so both are returned, in document order;
// IsGeometryItem tells them apart.
std::vector<CPercages*> HoleOps(CUsinagesDoc& d)
{
    std::vector<CPercages*> ops;
    for (POSITION pos = d.m_Usinages.GetHeadPosition(); pos;)
        if (auto* p = dynamic_cast<CPercages*>(d.m_Usinages.GetNext(pos)))
            ops.push_back(p);
    return ops;
}

// A hole set of three holes and one drilling machining (tool D8, pecking in passes).
CPercages* AddDrilledHoles(CUsinagesDoc& d)
{
    CTool t;
    t.Family = TOOL_FAMILY_DRILL;
    t.type = 1;
    t.description = "Foret 8";
    t.diameter.SetValue(8);
    t.end_angle.SetValue(118);
    t.cut_conditions.spindle.SetValue(1000);
    t.cut_conditions.sens = 1;
    t.cut_conditions.DSD.SetValue(4);
    // Feeds as the tool file keeps them: texts, and their values.
    const std::pair<int, const char*> feeds[] = {{FEED_WORK, "200"}, {FEED_APPROACH, "100"}, {FEED_RETRACT, "300"}};
    // The number is derived from the text, so the two cannot disagree: "200" gives 200.0.
    for (const auto& [k, text] : feeds) {
        t.cut_conditions.feeds[k] = text;
        t.cut_conditions.feed_values[k] = std::atof(text);
    }
    d.m_DocTools->Add(&t);

    auto* record = new CPercage_dialog;
    record->SetReferences(0, 100, 50, 0, 0);
    const double holes[][2] = {{0, 0}, {20, 0}, {20, 10}};
    for (const auto& h : holes) {
        auto* p = new CPosition;
        p->point = CVector(h[0], h[1], 0);
        record->Positions.AddTail(p);
    }
    auto* set = new CPercages(d.GetNewGroupNumber(), record);
    set->SetOriginName("DEFAULT");   // what reading gives a set without an origin
    d.AppendUsinage(set);
    d.ShowInSidePanel(set);
    set->BuildGeometry();

    auto* definition = new CDefUsi;
    auto* cycle = new CCycles_percages;
    definition->SetCycle(cycle);
    definition->tool_index = 0;
    cycle->cycle_type = 1;
    cycle->approach_distance.SetValue(2);
    auto* phase = static_cast<CCycles_percage_phases_drill*>(cycle->AddPhase());
    // The defaults come first, since applied later they could overwrite the fields set below.
    phase->SetNewPhaseDefaults();
    phase->depth = "10";
    phase->passes = "auto";
    phase->work_feed = "auto";
    // The definition must be in the list before NewMachining is called, because the list's count
    // is passed as the order number: 1 for this first one.
    record->m_DefUsiList.AddTail(definition);
    auto* m = static_cast<CPercages*>(set->NewMachining(definition, record->m_DefUsiList.GetCount()));
    d.AddUsinage(m);
    return m;
}

}  // namespace

TEST_F(DocTest, HoleSetAndDrillingSurviveSaveAndOpen)
{
    CUsinagesDoc& d = NewDoc();
    CPercages* m = AddDrilledHoles(d);
    // The steps are copied out now, because m and its path go when the document is reset.
    const std::vector<HoleStep> before = HoleTrace(m->path);
    // This guards the comparison below, which would check nothing if the path were empty.
    ASSERT_GT(before.size(), 10u);
    const std::string first = Save(d, "holes.usi");
    ASSERT_NE(first.find("<drill_shape>"), std::string::npos);
    doc.reset();

    CUsinagesDoc& e = NewDoc();
    ASSERT_TRUE(e.OnOpenDocument(Path("holes.usi").c_str()));
    EXPECT_TRUE(e.IsReadWhole());
    const std::vector<CPercages*> ops = HoleOps(e);
    ASSERT_EQ(ops.size(), 2u);
    CPercages* set = ops[0];
    CPercages* machining = ops[1];
    EXPECT_TRUE(set->IsGeometryItem());
    EXPECT_FALSE(machining->IsGeometryItem());
    EXPECT_EQ(machining->GetRecord(), set->GetRecord());
    EXPECT_EQ(machining->group, set->group);
    EXPECT_EQ(set->GetRecord()->Positions.GetCount(), 3);
    // Only the machining is in the sorted list; the set stands in m_Usinages alone.
    ASSERT_EQ(e.m_SortedUsinages.GetCount(), 1);
    EXPECT_EQ(e.m_SortedUsinages.GetHead(), machining);
    EXPECT_EQ(CString(machining->GetDefUsi()->GetTool()->description), "Foret 8");

    // The path the opening computed, then computed again from the read definition.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass ? "recomputed" : "as opened");
        if (pass)
            machining->UpdateAfterEdit();
        const std::vector<HoleStep> after = HoleTrace(machining->path);
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < before.size(); ++i) {
            EXPECT_EQ(after[i].kind, before[i].kind) << i;
            EXPECT_NEAR(after[i].end.x, before[i].end.x, 1e-9) << i;
            EXPECT_NEAR(after[i].end.y, before[i].end.y, 1e-9) << i;
            EXPECT_NEAR(after[i].end.z, before[i].end.z, 1e-9) << i;
            // Positions may differ by rounding, but the values must match exactly.
            EXPECT_EQ(after[i].value, before[i].value) << i;
        }
    }
    // Saved again, the file is the same.
    EXPECT_EQ(WithoutPreview(Save(e, "again.usi")), WithoutPreview(first));
}

TEST_F(DocTest, HoleMachiningWithoutItsSetIsRefused)
{
    // The hole set's block cut out: the machining cannot be placed, the rest is read.
    CUsinagesDoc& d = NewDoc();
    AddDrilledHoles(d);
    // Added last, this operation stands behind the machining that is refused and shows that
    // reading goes on past it.
    Add(d, new TestOp(1, -1, 0.5, "A"));
    std::string text = Save(d, "holes.usi");
    doc.reset();
    const size_t start = text.find("<drill_shape>");
    // The 15 is the length of the closing tag with its newline. If the tag is not found, npos + 15
    // wraps round to 14, and the assertion stops the test before anything is erased.
    const size_t end = text.find("</drill_shape>\n", start) + 15;
    ASSERT_LT(start, end);
    text.erase(start, end - start);
    WriteBytes(Path("cut.usi"), text);

    Boxes boxes;
    CUsinagesDoc& e = NewDoc();
    e.OnOpenDocument(Path("cut.usi").c_str());
    EXPECT_FALSE(e.IsReadWhole());
    EXPECT_TRUE(HoleOps(e).empty());
    int tests = 0;
    for (POSITION pos = e.m_Usinages.GetHeadPosition(); pos;)
        tests += dynamic_cast<TestOp*>(e.m_Usinages.GetNext(pos)) != nullptr;
    EXPECT_EQ(tests, 1);
}
