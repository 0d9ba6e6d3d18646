// Rectangular shapes made as the creation command makes them, in a real document, saved and
// opened into a new one: the same shape, machining and path, and the same bytes saved again.
#include "DocFixture.h"

#include "geometry/IntersectArray.h"
#include "operations/Poches.h"
#include "operations/Strategies.h"
#include "tools/Cycles_fraisage.h"
#include "tools/DefUsi.h"
#include "tools/Tool.h"
#include "tools/ToolList.h"

namespace {

using docfix::DocTest;

struct IntersectionsScope {
    IntersectionsScope() { AllocIntersections(); }
    ~IntersectionsScope() { FreeIntersections(); }
};

CPoches* FindRectangle(CUsinagesDoc& d, bool item)
{
    for (POSITION pos = d.m_Usinages.GetHeadPosition(); pos;) {
        COneUsinage* op = d.m_Usinages.GetNext(pos);
        if (op->GetKind() == KIND_POCKET && op->IsGeometryItem() == item)
            return static_cast<CPoches*>(op);
    }
    return nullptr;
}

}  // namespace

TEST_F(DocTest, ARectangleAndItsPocketSurviveSavingAndOpening)
{
    IntersectionsScope intersections;
    CUsinagesDoc& d = NewDoc();
    // The creation steps: a record, an item in a new group, the record confirmed with one
    // milling definition, Rebuild, the machining on the tool found or added in the list.
    auto* rec = new CPoches_dialog(nullptr, nullptr);
    auto* item = new CPoches(rec, d.GetNewGroupNumber());
    d.AppendUsinage(item);
    rec->SetOwner(item);
    rec->m_SizeX.SetValue(100);
    rec->m_SizeY.SetValue(50);
    rec->m_Radius.SetValue(5);
    rec->SetReferences(0, 10, 20, 0, 5);
    rec->SetOriginName("DEFAULT");  // what the dialog selects for a shape without an origin
    auto* def = new CDefUsi;
    auto* cycle = new CCycles_fraisage(nullptr, CCycles_fraisage::CONTEXT_POCKET, nullptr, 0, 0);
    cycle->strategy = 0;
    def->SetCycle(cycle);
    def->CreateStrategies(CStrategies::MODE_MILLING);
    def->tool->Family = TOOL_FAMILY_MILL;
    def->tool->diameter.SetValue(8.0);
    def->tool->cut_conditions.DLD = "50%";
    rec->m_DefUsiList.AddTail(def);
    item->Rebuild(0, 0, 0, 0, 0);
    ASSERT_EQ(item->geometry->GetCount(), 8);
    def->tool_index = CToolListPage(CToolListPage::IDD_DOCUMENT).FindOrAdd(def->GetTool());
    COneUsinage* machining = item->NewMachining(def, 1);
    d.AddUsinage(machining);
    d.RecomputeToolpaths();
    ASSERT_FALSE(machining->path->IsEmpty());
    const int pathCount = machining->path->GetCount();
    const std::string first = Save(d, "rectangle.usi");
    EXPECT_NE(first.find("<rectangular_shape>"), std::string::npos);

    doc.reset();
    CUsinagesDoc& e = NewDoc();
    ASSERT_TRUE(e.OnOpenDocument(Path("rectangle.usi").c_str()));
    EXPECT_TRUE(e.IsReadWhole());
    CPoches* item2 = FindRectangle(e, true);
    CPoches* machining2 = FindRectangle(e, false);
    ASSERT_NE(item2, nullptr);
    ASSERT_NE(machining2, nullptr);
    EXPECT_EQ(item2->geometry->GetCount(), 8);
    EXPECT_EQ(machining2->GetRecord(), item2->GetRecord());
    EXPECT_EQ(machining2->group, item2->group);
    EXPECT_EQ(item2->GetRecord()->m_SizeX.GetValue(), 100.0);
    EXPECT_EQ(item2->GetRecord()->m_DefUsiList.GetCount(), 1);
    e.RecomputeToolpaths();
    EXPECT_EQ(machining2->path->GetCount(), pathCount);
    EXPECT_EQ(docfix::WithoutPreview(Save(e, "again.usi")), docfix::WithoutPreview(first));
    doc.reset();
}
