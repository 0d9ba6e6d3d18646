// The drilling cycle library: written and read back through memory files, its end line, the
// tools found or added once, a library cut short and a file that is none.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/CFile.h"
#include "DrillingDefinition.h"
#include "drilling_turning/holes_dialog/HoleCycleLibrary.h"
#include "tools/Cycles_percages.h"
#include "tools/DefUsi.h"
#include "tools/DrillPhase.h"
#include "tools/Tool.h"
#include "tools/ToolList.h"

namespace {

// The tool list belongs to the whole program, so it is emptied before and after each test. Its
// single drill of diameter 6 must exist before a definition is added, because
// TestDrillingDefinition takes the head of the list to compute the total depth. The fixture owns
// the definitions in both lists and deletes them.
class HoleLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Tool_DocumentList().DeleteTools();
        auto* t = new CTool;
        t->Family = TOOL_FAMILY_DRILL;
        t->type = 1;
        t->diameter.SetValue(6);
        Tool_DocumentList().AddTail(t);
    }
    void TearDown() override
    {
        for (POSITION pos = defs.GetHeadPosition(); pos;)
            delete defs.GetNext(pos);
        for (CDefUsi* d : read)
            delete d;
        Tool_DocumentList().DeleteTools();
    }
    void AddDefinition(double approach) { defs.AddTail(TestDrillingDefinition(approach)); }
    std::string Written()
    {
        CMemFile f;
        {
            // The inner block ends the archive before the length is taken, so that the buffered
            // bytes have reached the memory file.
            CArchive ar(&f, CArchive::store);
            HoleLibrary_Write(ar, defs);
            ar.Close();
        }
        std::string s(static_cast<size_t>(f.GetLength()), '\0');
        f.SeekToBegin();
        f.Read(s.data(), static_cast<UINT>(s.size()));
        return s;
    }
    // Frees the definitions of the previous call first, so a test can read several times and look
    // only at the last result.
    int Read(const std::string& text)
    {
        for (CDefUsi* d : read)
            delete d;
        read.clear();
        CMemFile f;
        f.Write(text.data(), static_cast<UINT>(text.size()));
        f.SeekToBegin();
        CArchive ar(&f, CArchive::load);
        return HoleLibrary_Read(ar, read);
    }

    CDefUsiList defs;
    std::vector<CDefUsi*> read;
};

TEST_F(HoleLibraryTest, RoundTripAndTheToolsAddedOnce)
{
    AddDefinition(2);
    AddDefinition(7);
    const std::string text = Written();
    EXPECT_EQ(text.rfind("<CYCLES_PERCAGES>\n", 0), 0u);
    // The end tag has 18 characters and nothing follows it, not even a line break.
    EXPECT_EQ(text.substr(text.size() - 18), "</CYCLES_PERCAGES>");
    // With the list empty, the drill must come from the library. Both definitions use it, yet it
    // is added once.
    Tool_DocumentList().DeleteTools();
    EXPECT_EQ(Read(text), HOLE_LIBRARY_READ);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(Tool_DocumentList().GetCount(), 1);
    EXPECT_EQ(read[0]->tool_index, 0);
    EXPECT_NEAR(static_cast<CCycles_percages*>(read[1]->cycle)->approach_distance.GetValue(), 7, 1e-12);
    // Read again: the tool is found, not added.
    EXPECT_EQ(Read(text), HOLE_LIBRARY_READ);
    EXPECT_EQ(Tool_DocumentList().GetCount(), 1);
}

TEST_F(HoleLibraryTest, CutShortAndNotALibrary)
{
    AddDefinition(2);
    AddDefinition(7);
    const std::string text = Written();
    const size_t second = text.rfind("<machining_definition>");
    ASSERT_NE(second, std::string::npos);
    // The first cut falls 8 characters after the second opening tag, so one definition is
    // complete. The cut at 25 leaves only 7 characters after the first line of 18.
    for (size_t cut : {second + 30, text.size() / 2, size_t(25)}) {
        const int code = Read(text.substr(0, cut));
        EXPECT_EQ(code, HOLE_LIBRARY_CUT) << cut;
        EXPECT_LE(read.size(), 1u) << cut;
    }
    EXPECT_EQ(Read(text.substr(0, second + 30)), HOLE_LIBRARY_CUT);
    EXPECT_EQ(read.size(), 1u);
    // The start tag must open the text: one line before it is enough to refuse the file.
    EXPECT_EQ(Read("positions\n" + text), HOLE_LIBRARY_NOT_A_LIBRARY);
    EXPECT_TRUE(read.empty());
    EXPECT_EQ(Read(""), HOLE_LIBRARY_NOT_A_LIBRARY);
}

} // namespace
