/*
 * Checks how a machining definition is written, read back, copied and previewed. The tests build a
 * CDefUsi around a cycle page, either a milling page or the KindPage stub, pass it through the
 * archive helpers and compare text or fields. The page has to be set before a record is read,
 * because its dialog id decides the mode of the strategies that reading creates. Tests that fill
 * the document's tool list declare a ToolListsReset first, since that list is shared by the whole
 * program.
 */
#include <gtest/gtest.h>

#include <string>

#include "CycleTestUtil.h"
#include "operations/Strategies.h"
#include "tools/Cycles_fraisage.h"
#include "tools/DefUsi.h"
#include "tools/Tool.h"

using namespace cycletest;

namespace {

// A page of another kind, to tell the strategies mode from the page's dialog id.
class KindPage : public CCyclesUsi {
public:
    explicit KindPage(int id) : CCyclesUsi(static_cast<UINT>(id), nullptr), m_id(id) {}
    CString GetDescription(int, int) override { return "kind"; }
    void FillListRow(CDefinitionListCells&, const CTool*, int) override {}
    void RemapGroups() override {}
    CCyclesUsi* Clone() const override
    {
        // KindPage has no CopyFrom of its own, so the id has to travel through the constructor;
        // without it the clone would answer GetDialogId with another kind.
        KindPage* p = new KindPage(m_id);
        p->CopyFrom(*this);
        return p;
    }
    int GetDialogId() const override { return m_id; }
    void GetTypes(int& a, int& b) const override { a = b = 0; }
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            // The block is empty but still closed by its tag, which gives the reading branch a
            // line to stop at.
            ar.WriteString(" <cycle_params>\n </cycle_params>\n");
        } else {
            CString line;
            // The line with the closing tag is consumed too, so the archive stands at the line
            // after the block. The loop also ends when the text runs out.
            while (ar.ReadString(line) && line.Find("</cycle_params>") < 0) {
            }
        }
    }
    int m_id;
};

// The caller owns the returned definition; most tests put it in a unique_ptr at once.
CDefUsi* NewMillingDefinition()
{
    CDefUsi* def = new CDefUsi;
    def->tool->Family = 1;
    def->SetCycle(new CCycles_fraisage(nullptr, 0, nullptr, 0.0, 0.0));
    return def;
}

std::string WriteDefUsi(CDefUsi& def)
{
    return Store([&](CArchive& ar) { def.Serialize(ar); });
}

// Returns the text that reading left over, so a test can tell where the definition stopped.
std::string ReadDefUsi(CDefUsi& def, const std::string& body)
{
    return Load(body, [&](CArchive& ar) { def.Serialize(ar); });
}

// Gives the cut conditions' own text, so that an expected record can be put together from its
// parts instead of being spelt out.
std::string CutConditionsBlock(CCutConditions& c)
{
    return Store([&](CArchive& ar) { c.Serialize(ar); });
}

} // namespace

TEST(DefUsi, RecordWithoutStrategiesHasNoStrategiesBlock)
{
    ToolListsReset lists;
    std::unique_ptr<CDefUsi> def(NewMillingDefinition());
    def->tool_index = 2;
    def->use_tool_cut_condition = 0;
    const std::string w = WriteDefUsi(*def);
    // The test leaves the definition's cut conditions untouched, so a freshly built object must
    // write the same block.
    CCutConditions defaults;
    const std::string expected =
        "<machining_definition>\n<version = 1.0 />\n<tool_num=\"2\" use_tool_cut_condition=\"0\"/>\n" +
        Store([&](CArchive& ar) { def->cycle->Serialize(ar); }) + CutConditionsBlock(defaults) +
        "</machining_definition>\n";
    EXPECT_EQ(w, expected);

    def->CreateStrategies(0);
    const std::string withStrategies = WriteDefUsi(*def);
    const std::string strategiesBlock = Store([&](CArchive& ar) { def->strategies->Serialize(ar); });
    // The strategies come last: their block must stand directly before the closing tag.
    EXPECT_NE(withStrategies.find(strategiesBlock + "</machining_definition>\n"), std::string::npos);
}

TEST(DefUsi, ReadingRestoresTheDefinitionAndStopsAtItsEnd)
{
    ToolListsReset lists;
    std::unique_ptr<CDefUsi> def(NewMillingDefinition());
    def->CreateStrategies(0);
    def->tool_index = -1;
    def->use_tool_cut_condition = 0;
    def->cut_conditions.spindle = "12000";
    auto* page = static_cast<CCycles_fraisage*>(def->cycle);
    page->strategy = 6;
    page->comment = "finition";
    def->strategies->long_transitions.approach = "7";
    const std::string w = WriteDefUsi(*def);

    std::unique_ptr<CDefUsi> back(NewMillingDefinition());
    // The extra line after the closing tag must come back unread, since a definition is followed
    // by other text in a larger file.
    EXPECT_EQ(ReadDefUsi(*back, Body(w) + "next\n"), "next\n");
    // Writing the restored definition again compares all written fields at once, among them the
    // tool index -1, the strategy 6 and the approach "7".
    EXPECT_EQ(WriteDefUsi(*back), w);
    ASSERT_NE(back->strategies, nullptr);
    EXPECT_EQ(back->strategies->mode, 0);
    EXPECT_EQ(back->cut_conditions.spindle.text, "12000");
    EXPECT_EQ(back->use_tool_cut_condition, 0);
}

TEST(DefUsi, StrategiesReadCreateTheRecordOfThePageKind)
{
    const std::string body = "<version = 1.0 />\n<strategies>\n<version = 1.3 />\n</strategies>\n"
                             "</machining_definition>\n";
    // The body names no mode, so it can come from the page alone: 30112 gives 1, 175 gives 2, and
    // 30116 falls to 0.
    for (int id : {30112, 175, 30116}) {
        CDefUsi def;
        def.SetCycle(new KindPage(id));
        ReadDefUsi(def, body);
        ASSERT_NE(def.strategies, nullptr) << id;
        EXPECT_EQ(def.strategies->mode, id == 30112 ? 1 : id == 175 ? 2 : 0) << id;
    }
}

TEST(DefUsi, ToolNumberTakesTheListedToolOrKeepsItsOwn)
{
    ToolListsReset lists;
    CTool listed;
    listed.Family = 1;
    listed.description = "fraise 8";
    listed.diameter.SetValue(8);
    Tool_DocumentList().AddTail(new CTool);
    Tool_Copy(listed, *Tool_DocumentList().GetTail());

    CDefUsi def;
    def.SetCycle(new KindPage(30116));
    def.tool->description = "own";
    // A comment line is ignored; an index outside the list keeps the own tool and the index.
    ReadDefUsi(def, "! <tool_num=\"0\" use_tool_cut_condition=\"0\"/>\n<tool_num=\"3\" use_tool_cut_condition=\"1\"/>\n"
              "</machining_definition>\n");
    EXPECT_EQ(def.tool_index, 3);
    EXPECT_EQ(def.use_tool_cut_condition, 1);
    EXPECT_EQ(def.tool->description, "own");

    // The list holds one tool, so index 0 is valid, and the definition's own tool takes over the
    // listed values: the description changes from "own" to "fraise 8" and the diameter becomes 8.
    ReadDefUsi(def, "<tool_num=\"0\" use_tool_cut_condition=\"0\"/>\n</machining_definition>\n");
    EXPECT_EQ(def.tool_index, 0);
    EXPECT_EQ(def.use_tool_cut_condition, 0);
    EXPECT_EQ(def.tool->description, "fraise 8");
    EXPECT_DOUBLE_EQ(def.GetToolDiameter(), 8.0);
    EXPECT_TRUE(ToolParams_Equal(*def.GetDbTool(), listed));
}

TEST(DefUsi, CloneAndCopyAreIndependent)
{
    std::unique_ptr<CDefUsi> def(NewMillingDefinition());
    def->CreateStrategies(0);
    def->strategies->short_transitions.max_dist = "200%";
    def->tool->diameter.SetValue(6);
    def->tool_index = 4;
    def->use_tool_cut_condition = 0;
    def->cut_conditions.cut_speed = "150";
    static_cast<CCycles_fraisage*>(def->cycle)->levels = {1, 2};

    std::unique_ptr<CDefUsi> clone(def->Clone());
    ASSERT_NE(clone->cycle, def->cycle);
    ASSERT_NE(clone->strategies, nullptr);
    ASSERT_NE(clone->tool, def->tool);
    // Equal text shows that the written state was copied; the diameter is compared separately
    // below.
    EXPECT_EQ(WriteDefUsi(*clone), WriteDefUsi(*def));
    EXPECT_DOUBLE_EQ(clone->GetToolDiameter(), 6.0);

    // Changing the clone's cycle, strategies and tool must leave the source alone, which would
    // fail if any of the three were shared.
    static_cast<CCycles_fraisage*>(clone->cycle)->levels.push_back(3);
    clone->strategies->short_transitions.max_dist = "5 mm";
    clone->tool->diameter.SetValue(2);
    EXPECT_EQ(static_cast<CCycles_fraisage*>(def->cycle)->levels.size(), 2u);
    EXPECT_EQ(def->strategies->short_transitions.max_dist.text, "200%");
    EXPECT_DOUBLE_EQ(def->GetToolDiameter(), 6.0);

    // Strategies are copied only when both definitions have a record.
    std::unique_ptr<CDefUsi> bare(NewMillingDefinition());
    bare->CopyFrom(*def);
    EXPECT_EQ(bare->strategies, nullptr);
    EXPECT_EQ(bare->tool_index, 4);

    // A turning page clones into turning strategies.
    CDefUsi turning;
    turning.SetCycle(new KindPage(30112));
    turning.CreateStrategies(1);
    std::unique_ptr<CDefUsi> turningClone(turning.Clone());
    EXPECT_EQ(turningClone->strategies->mode, 1);
    EXPECT_EQ(turningClone->cycle->GetDialogId(), 30112);
}

TEST(DefUsi, PreviewRestoresTheDefinitionsToolIndex)
{
    ToolListsReset lists;
    Tool_DocumentList().AddTail(new CTool);
    Tool_DocumentList().AddTail(new CTool);
    FakeDocument doc;
    TestOperation op;
    op.defUsi = NewMillingDefinition();
    op.defUsi->tool_index = 1;
    doc.edited = &op;

    op.defUsi->PreviewToolpath();
    EXPECT_EQ(op.computed, 1);
    // Two tools are listed, so the copy appended for the preview gets index 2 and the count is 3
    // while the operation is computed. Both must be back to their old values afterwards.
    EXPECT_EQ(op.indexSeen, 2);      // the appended copy during the rebuild
    EXPECT_EQ(op.listCountSeen, 3);
    EXPECT_EQ(Tool_DocumentList().GetCount(), 2);
    EXPECT_EQ(op.defUsi->tool_index, 1); // restored afterwards

    // Without an edited operation nothing happens.
    doc.edited = nullptr;
    op.defUsi->PreviewToolpath();
    EXPECT_EQ(op.computed, 1);
}

TEST(DefUsi, OperationCycleTextUsesTheOwnToolsPocketNumber)
{
    TestOperation op;
    // An operation without a definition gives an empty text.
    EXPECT_EQ(op.GetCycleText(0), "");
    op.defUsi = NewMillingDefinition();
    op.defUsi->tool->poc_num.SetInt(9);
    EXPECT_EQ(op.GetCycleText(1).Right(3), " T9");
    static_cast<CCycles_fraisage*>(op.defUsi->cycle)->strategy = 6;
    op.UpdateAfterEdit();
    // The strategy set on the page reaches the operation through UpdateAfterEdit, which also
    // leaves the time at -1.
    EXPECT_EQ(op.strategy, 6);
    EXPECT_EQ(op.time, -1.0);
}
