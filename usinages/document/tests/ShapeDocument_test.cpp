// Rectangular shapes made as the creation command makes them, in a real document, saved and
// opened into a new one: the same shape, machining and path, and the same bytes saved again.
#include "DocFixture.h"

#include <cstring>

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

// The creation steps: a record, an item in a new group, the record confirmed with one milling
// definition, Rebuild, the machining on the tool found or added in the list. The machining.
COneUsinage* AddRectangleAndPocket(CUsinagesDoc& d)
{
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
    EXPECT_EQ(item->geometry->GetCount(), 8);
    def->tool_index = CToolListPage(CToolListPage::IDD_DOCUMENT).FindOrAdd(def->GetTool());
    COneUsinage* machining = item->NewMachining(def, 1);
    d.AddUsinage(machining);
    return machining;
}

}  // namespace

TEST_F(DocTest, ARectangleAndItsPocketSurviveSavingAndOpening)
{
    IntersectionsScope intersections;
    CUsinagesDoc& d = NewDoc();
    COneUsinage* machining = AddRectangleAndPocket(d);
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

// A machining block marked dependent that carries a definition of its own, with no machining to
// depend on: it keeps the definition as its own (saved again with it); in a group with no item
// it goes with its definition. (The sanitizer build reports a definition left behind.)
TEST_F(DocTest, ADependentMachiningWithNothingToShareKeepsOrDropsItsOwnDefinition)
{
    IntersectionsScope intersections;
    CUsinagesDoc& d = NewDoc();
    AddRectangleAndPocket(d);
    const std::string saved = Save(d, "rectangle.usi");
    doc.reset();
    const size_t machiningBlock = saved.find("<rectangular_shape>", saved.find("<rectangular_shape>") + 1);
    ASSERT_NE(machiningBlock, std::string::npos);
    const size_t dep = saved.find("<dependance = \"0\" />", machiningBlock);
    ASSERT_NE(dep, std::string::npos);
    ASSERT_NE(saved.find("<machining_definition>", machiningBlock), std::string::npos);
    for (const bool headless : {false, true}) {
        SCOPED_TRACE(headless ? "group without its item" : "nothing to depend on");
        std::string text = saved;
        text.replace(dep, std::strlen("<dependance = \"0\" />"), "<dependance = \"7\" />");
        if (headless) {
            const size_t group = text.find("<GROUP_NUMBER = 1 />", machiningBlock);
            ASSERT_NE(group, std::string::npos);
            text.replace(group, std::strlen("<GROUP_NUMBER = 1 />"), "<GROUP_NUMBER = 9 />");
        }
        docfix::WriteBytes(Path("dependent.usi"), text);
        CUsinagesDoc& e = NewDoc();
        ASSERT_TRUE(e.OnOpenDocument(Path("dependent.usi").c_str()));
        CPoches* machining = FindRectangle(e, false);
        if (headless) {
            EXPECT_EQ(machining, nullptr);
            EXPECT_FALSE(e.IsReadWhole());
        } else {
            ASSERT_NE(machining, nullptr);
            EXPECT_FALSE(machining->IsDependent());
            ASSERT_NE(machining->GetDefUsi(), nullptr);
            EXPECT_EQ(machining->GetDefUsi()->tool->diameter.GetValue(), 8.0);
            const std::string again = Save(e, "again.usi");
            EXPECT_NE(again.find("<machining_definition>", again.find("<rectangular_shape>") + 1), std::string::npos);
        }
        doc.reset();
    }
}
