/*
 * These tests exercise the list of machining definitions that a pocket record holds, together with
 * the grid rows that display it and the library file that stores it. Definitions sit in
 * m_DefUsiList and their cells in m_DefinitionRows, and every command has to keep the two in the
 * same order. Each definition also refers by index to a tool in the shared document tool list,
 * which the tests empty between saving and loading so that the file has to supply the tools.
 * FakeDocument records relinks and error messages in place of a real document.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "CycleTestUtil.h"
#include "operations/Strategies.h"
#include "tools/Cycles_fraisage.h"
#include "tools/Pocket_dialog.h"
#include "tools/Tool.h"

using namespace cycletest;

namespace {

// Files go to the build directory under a common prefix, which keeps them apart from those of
// other tests.
std::string TempPath(const char* name)
{
    return std::string(MIVO_BINARY_DIR) + "/cycles_pocket_" + name;
}

std::string FileBytes(const std::string& path)
{
    // Binary mode keeps line ends untranslated, as the tests compare exact bytes.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Builds a definition with strategies, a tool and a milling page, and adds a copy of the tool to
// the document list. The caller owns the result; in these tests Record::Add takes it over.
CDefUsi* NewDefinition(int strategy, double diameter, const char* description)
{
    CDefUsi* def = new CDefUsi;
    def->CreateStrategies(0);
    def->tool->Family = 1;
    def->tool->diameter.SetValue(diameter);
    def->tool->description = description;
    auto* page = new CCycles_fraisage(nullptr, 0, nullptr, 0.0, 0.0);
    page->strategy = strategy;
    def->SetCycle(page);
    // Taken before AddTail, so the count is the index the new tool will get: with two tools
    // listed, the third gets 2.
    def->tool_index = Tool_DocumentList().GetCount();
    Tool_DocumentList().AddTail(new CTool);
    // The list receives its own copy, so the definition's tool and the listed one can change
    // independently.
    Tool_Copy(*def->tool, *Tool_DocumentList().GetTail());
    return def;
}

// The record owns nothing: the test frees the definitions it left in the list.
struct Record : CPocket_dialog {
    Record() : CPocket_dialog(134, nullptr, nullptr) {}
    ~Record() override
    {
        // GetNext moves p on before the definition it returns is deleted, and the list nodes stay
        // untouched while the loop runs.
        for (POSITION p = m_DefUsiList.GetHeadPosition(); p;)
            delete m_DefUsiList.GetNext(p);
    }
    void Add(CDefUsi* def)
    {
        m_DefUsiList.AddTail(def);
    }
    // i must be a valid index, since the position found is used without a test.
    CDefUsi* At(int i) { return m_DefUsiList.GetAt(m_DefUsiList.FindIndex(i)); }
    int Strategy(int i) { return At(i)->cycle->strategy; }
};

} // namespace

TEST(Pocket, LibrarySavedOnceAndReadTwice)
{
    ToolListsReset lists;
    FakeDocument doc;
    const std::string path = TempPath("poches.cyc");
    {
        // The inner scope frees the saved definitions before reading starts, so what is read can
        // come only from the file.
        Record saving;
        saving.Add(NewDefinition(6, 6, "fraise 6"));
        saving.Add(NewDefinition(0, 10, "fraise \"10\""));
        ASSERT_TRUE(saving.WriteCycleLibrary(path.c_str()));
        EXPECT_EQ(saving.m_LibraryPath, path.c_str());
    }
    const std::string bytes = FileBytes(path);
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(bytes.rfind("<CYCLES_POCHES>\n<Tool>\n", 0), 0u);
    const std::string end = "</machining_definition>\n</CYCLES_POCHES>";
    // Guards the subtraction below, which would wrap around for a file shorter than the ending.
    ASSERT_GE(bytes.size(), end.size());
    EXPECT_EQ(bytes.substr(bytes.size() - end.size()), end); // no line feed at the end

    // With the list empty, the first reading has to add both tools and the second has to find them
    // again.
    Tool_DocumentList().DeleteTools();
    Record reading;
    ASSERT_TRUE(reading.ReadCycleLibrary(path.c_str()));
    ASSERT_TRUE(reading.ReadCycleLibrary(path.c_str()));
    // Reading appends to what is there: 2 definitions per pass give 4, while their tool indexes
    // repeat as 0, 1, 0, 1.
    ASSERT_EQ(reading.m_DefUsiList.GetCount(), 4);
    ASSERT_EQ(reading.m_DefinitionRows.GetCount(), 4);
    EXPECT_EQ(Tool_DocumentList().GetCount(), 2); // each tool added once
    // One relink for each successful reading; the last one sees all four definitions.
    EXPECT_EQ(doc.relinks, 2);
    EXPECT_EQ(doc.lastRelinkCount, 4);
    const int strategies[4] = {6, 0, 6, 0};
    const int indexes[4] = {0, 1, 0, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(reading.Strategy(i), strategies[i]) << i;
        EXPECT_EQ(reading.At(i)->tool_index, indexes[i]) << i;
        ASSERT_NE(reading.At(i)->strategies, nullptr);
    }
    EXPECT_EQ(reading.At(1)->tool->description, "fraise \"10\"");
    EXPECT_EQ(reading.m_DefinitionRows.GetItemText(0, 0), "Contournage");
    // Column 8 shows the diameter with three decimals, so 10 appears as 10.000.
    EXPECT_EQ(reading.m_DefinitionRows.GetItemText(1, 8), "10.000");
    std::remove(path.c_str());
}

TEST(Pocket, LibraryFailuresChangeNothing)
{
    ToolListsReset lists;
    FakeDocument doc;
    Record record;
    EXPECT_FALSE(record.WriteCycleLibrary(TempPath("empty.cyc").c_str())); // empty list: nothing
    EXPECT_TRUE(doc.errors.empty());

    const std::string missing = TempPath("missing.cyc");
    std::remove(missing.c_str());
    EXPECT_FALSE(record.ReadCycleLibrary(missing.c_str()));
    ASSERT_EQ(doc.errors.size(), 1u);
    EXPECT_EQ(doc.errors[0], "load:" + missing);

    const std::string wrong = TempPath("wrong.cyc");
    {
        std::ofstream out(wrong, std::ios::binary);
        // The file opens, but its first tag is not the library's. The definition inside must not
        // be read, and unlike a file that cannot be opened this adds no error message.
        out << "<OTHER>\n<machining_definition>\n</machining_definition>\n";
    }
    EXPECT_FALSE(record.ReadCycleLibrary(wrong.c_str()));
    EXPECT_EQ(record.m_DefUsiList.GetCount(), 0);
    EXPECT_EQ(doc.relinks, 0);
    EXPECT_EQ(doc.errors.size(), 1u);

    // Without a definition the write would stop at the empty-list check and never try to open the
    // file.
    record.Add(NewDefinition(0, 4, ""));
    const std::string folder = TempPath("no_such_folder/poches.cyc");
    EXPECT_FALSE(record.WriteCycleLibrary(folder.c_str()));
    ASSERT_EQ(doc.errors.size(), 2u);
    EXPECT_EQ(doc.errors[1], "save:" + folder);
    std::remove(wrong.c_str());
}

TEST(Pocket, DefinitionWithoutListedToolSavesItsOwnTool)
{
    ToolListsReset lists;
    Record record;
    CDefUsi* def = NewDefinition(7, 3, "own tool");
    // The list has one tool, at index 0, so 9 points at nothing and the definition's own tool has
    // to be saved instead.
    def->tool_index = 9;
    record.Add(def);
    const std::string path = TempPath("own.cyc");
    ASSERT_TRUE(record.WriteCycleLibrary(path.c_str()));
    Tool_DocumentList().DeleteTools();
    Record back;
    ASSERT_TRUE(back.ReadCycleLibrary(path.c_str()));
    ASSERT_EQ(back.m_DefUsiList.GetCount(), 1);
    EXPECT_EQ(back.At(0)->tool->description, "own tool");
    // The tool list was emptied before reading, so the tool is added as its first entry.
    EXPECT_EQ(back.At(0)->tool_index, 0);
    std::remove(path.c_str());
}

TEST(Pocket, MovingRowsCarriesCellsAndDefinitions)
{
    ToolListsReset lists;
    Record record;
    record.Add(NewDefinition(0, 2, "a"));
    record.Add(NewDefinition(6, 4, "b"));
    record.Add(NewDefinition(7, 8, "c"));
    // The 17 marks the third definition, which lets the test follow its cells from row to row. It
    // has to be set before InitDefinitionList, which fills the cells from the definitions.
    record.At(2)->tool->poc_num.SetInt(17);
    record.InitDefinitionList();
    ASSERT_EQ(record.m_DefinitionRows.GetCount(), 3);
    EXPECT_EQ(record.m_DefinitionRows.GetItemText(2, 9), "17");

    // No selection, last row down, first row up: nothing.
    record.OnMoveDefinitionDown();
    record.m_DefinitionRows.Select(2);
    record.OnMoveDefinitionDown();
    EXPECT_EQ(record.Strategy(2), 7);
    record.m_DefinitionRows.Select(0);
    record.OnMoveDefinitionUp();
    EXPECT_EQ(record.Strategy(0), 0);
    EXPECT_EQ(record.m_DefinitionRows.GetSelected(), 0);

    record.m_DefinitionRows.Select(2);
    // The strategies go from 0, 6, 7 to 0, 7, 6, and the selection and focus follow the moved row
    // to index 1, so pressing the button again would move the same definition.
    record.OnMoveDefinitionUp();
    EXPECT_EQ(record.Strategy(1), 7);
    EXPECT_EQ(record.Strategy(2), 6);
    EXPECT_EQ(record.m_DefinitionRows.GetSelected(), 1);
    EXPECT_TRUE(record.m_DefinitionRows.GetRow(1).focused);
    EXPECT_EQ(record.m_DefinitionRows.GetItemText(1, 9), "17");
    EXPECT_EQ(record.m_DefinitionRows.GetItemText(1, 0), "Suivi Trajectoire");

    record.m_DefinitionRows.Select(0);
    // Now 0, 7, 6 becomes 7, 0, 6. The marked row is pushed up to index 0 by its neighbour's move
    // and must take its cells along.
    record.OnMoveDefinitionDown();
    EXPECT_EQ(record.Strategy(0), 7);
    EXPECT_EQ(record.Strategy(1), 0);
    EXPECT_EQ(record.m_DefinitionRows.GetSelected(), 1);
    EXPECT_EQ(record.m_DefinitionRows.GetItemText(0, 9), "17");
    // Checks every row against the definition at the same index, so grid and list cannot have
    // drifted apart.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(record.m_DefinitionRows.GetItemText(i, 0), Strategy_Name(record.Strategy(i))) << i;
}

TEST(Pocket, CopyAndDelete)
{
    ToolListsReset lists;
    FakeDocument doc;
    Record record;
    record.Add(NewDefinition(6, 5, "x"));
    record.InitDefinitionList();

    record.OnCopyDefinition(); // nothing selected
    EXPECT_EQ(record.m_DefUsiList.GetCount(), 1);
    record.OnDeleteDefinition(); // nothing selected: still re-links
    EXPECT_EQ(record.m_DefUsiList.GetCount(), 1);
    EXPECT_EQ(doc.relinks, 1);

    record.m_DefinitionRows.Select(0);
    record.OnCopyDefinition();
    ASSERT_EQ(record.m_DefUsiList.GetCount(), 2);
    ASSERT_EQ(record.m_DefinitionRows.GetCount(), 2);
    EXPECT_EQ(record.m_DefinitionRows.GetItemText(1, 0), "Contournage");
    CDefUsi* copy = record.At(1);
    ASSERT_NE(copy, record.At(0));
    ASSERT_NE(copy->strategies, nullptr);
    // Changing the copy's page and tool must leave the original at offset 0 and diameter 5, which
    // shows that both were duplicated and not shared.
    static_cast<CCycles_fraisage*>(copy->cycle)->depth_offset = 3;
    copy->tool->diameter.SetValue(1);
    EXPECT_DOUBLE_EQ(static_cast<CCycles_fraisage*>(record.At(0)->cycle)->depth_offset, 0.0);
    EXPECT_DOUBLE_EQ(record.At(0)->tool->diameter.value, 5.0);

    record.m_DefinitionRows.Select(0);
    record.OnDeleteDefinition();
    EXPECT_EQ(record.m_DefUsiList.GetCount(), 1);
    EXPECT_EQ(record.m_DefinitionRows.GetCount(), 1);
    // The remaining definition is the copy itself, the same object, so the original was the one
    // removed.
    EXPECT_EQ(record.At(0), copy);
    EXPECT_EQ(record.m_DefinitionRows.GetSelected(), -1);
    // Only the two deletions relinked; copying did not.
    EXPECT_EQ(doc.relinks, 2);
}

TEST(Pocket, CopyParamsLeavesTheDefinitions)
{
    ToolListsReset lists;
    Record a, b;
    TestOperation owner;
    a.m_Owner = &owner;
    a.m_Context = 2;
    a.m_LibraryPath = "lib.cyc";
    a.m_RefX = "12+3";
    // A formula: the text 12+3 and its value 15 both have to arrive in the copy.
    a.m_OriginName = "Face";
    // Only b has a definition. Had CopyParams taken over a's empty list, the count checked at the
    // end would be 0.
    b.Add(NewDefinition(0, 1, ""));
    b.CopyParams(a);
    EXPECT_EQ(b.m_Owner, &owner);
    EXPECT_EQ(b.m_Context, 2);
    EXPECT_EQ(b.m_LibraryPath, "lib.cyc");
    EXPECT_EQ(b.m_RefX.text, "12+3");
    EXPECT_DOUBLE_EQ(b.m_RefX.value, 15.0);
    EXPECT_EQ(b.m_OriginName, "Face");
    EXPECT_EQ(b.m_DefUsiList.GetCount(), 1);
    // The trailing blanks belong to the title.
    EXPECT_EQ(CPocket_dialog::ColumnTitle(0), "Cycle     ");
    EXPECT_EQ(CPocket_dialog::ColumnTitle(9), "N\xB0 de Poche");
}
