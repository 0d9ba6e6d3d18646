/*
 * Checks the tool list page: loading and saving the tool file, older file layouts, edits of the
 * list, the tool block of a document, and the sorted and filtered rows shown to the user. Each
 * test works in a temporary folder whose machine.tls is set as the tool file, and writes that file
 * by hand or through Save. The database and document lists are shared by the whole process, so the
 * fixture empties them and clears their modified flags around each test. Save goes through a
 * temporary file beside the tool file, and Load can pick that file up when the tool file itself is
 * absent.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "ToolTestUtil.h"
#include "geometry/ActiveDocument.h"
#include "geometry/Segment_type.h"
#include "tools/ToolFile.h"
#include "tools/ToolList.h"

namespace fs = std::filesystem;

namespace {

std::string ReadBytes(const fs::path& p)
{
    // Binary mode, here and in WriteBytes, keeps line ends and accents untouched, so files can be
    // compared byte for byte.
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteBytes(const fs::path& p, const std::string& bytes)
{
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

std::string RecordToolList(const CTool& tool)
{
    // Tool_Serialize both loads and stores and so takes a tool it may change. The copy lets a
    // const tool be written.
    CTool copy;
    Tool_Copy(tool, copy);
    return StoreToString([&](CArchive& ar) { Tool_Serialize(copy, ar); });
}

// A record as the tool file holds it, with Windows-1252 texts.
const char* const kAccentRecord =
    "<Tool>\n"
    "<version = 1.1 />\n"
    "<params>\n"
    "<version = 1.7 />\n"
    "<tool_params_1, Family=\"0\", type=\"2\", description=\"Fraise \xE0 lamer \xE9" "bauche \xAB" "d\xE9" "gagement\xBB\"/>\n"
    "<tool_params_2, diameter=\"8.5\", length=\"60\", cut_length=\"12\", end_length=\"0\", poc_num=\"4\", "
    "support=\"c\xF4ne \xD8" "32\"/>\n"
    "<tool_params_3, end_angle=\"0\", orient_angle=\"0\", retract_value=\"0\", orient_type=\"0\", teeth_nb=\"3\"/>\n"
    "<tool_correctors, radius=\"4\", length=\"4\", radius2=\"0\", br_fixe=\"0\"/>\n"
    "</params>\n"
    "<cut_conditions>\n"
    "<version = 6.3 />\n"
    "<tool_cut_conditions, coolant=\"1\", spindle=\"1200\", sens=\"1\", cut_speed=\"20\", speed_calc=\"0\", "
    "toothfeed=\"0.1\", feed_calc=\"0\", DSD=\"1\", DLD=\"50%\", units=\"0\", z_angle=\"20\"/>\n"
    "<tool_feedrates_0, speed=\"0\"/>\n"
    "<tool_feedrates_1, speed=\"150\"/>\n"
    "<tool_feedrates_2, speed=\"100%\"/>\n"
    "<tool_feedrates_3, speed=\"100%\"/>\n"
    "<tool_feedrates_4, speed=\"50%\"/>\n"
    "<tool_feedrates_5, speed=\"0\"/>\n"
    "<tool_feedrates_6, speed=\"100%\"/>\n"
    "<tool_feedrates_7, speed=\"100%\"/>\n"
    "<tool_feedrates_8, speed=\"100%\"/>\n"
    "<tool_feedrates_9, speed=\"100%\"/>\n"
    "</cut_conditions>\n"
    "</Tool>\n";

// Shared set-up for the tests below. path is the tool file set for the page, and dir is the folder
// that holds it together with the temporary file.
class ToolListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X characters, so the pattern has to be a
        // writable array and not a pointer to a literal. If it fails, the assertion ends SetUp and
        // the test body does not run.
        char pattern[] = "/tmp/mivo_tools_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        Tool_DatabaseList().DeleteTools();
        Tool_DocumentList().DeleteTools();
        Tool_DatabaseList().modified = 0;
        Tool_DocumentList().modified = 0;
        path = dir / "machine.tls";
        CToolListPage::SetToolFilePath(path.string().c_str());
    }
    void TearDown() override
    {
        // The path is static and would otherwise still name the deleted folder in the next test.
        CToolListPage::SetToolFilePath("");
        Tool_DatabaseList().DeleteTools();
        Tool_DocumentList().DeleteTools();
        // With an error code remove_all does not throw, so a failed clean-up cannot upset the test
        // result.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Fills three tools of different families, so that no two of them count as equal. t must point
    // to at least three tools.
    static void Three(CTool* t)
    {
        MakeTool(t[0], 0, 1, 8.5, 0, 40, 118, 90);
        t[0].description = "foret";
        MakeTool(t[1], 1, 2, 6, 0, 20, 0, 50);
        t[1].description = "boule";
        t[1].cut_conditions.feeds[1] = "900";
        MakeTool(t[2], 2, 5, 0.4, 55, 12, 7, 0);
        t[2].description = "plaquette";
        t[2].orient_type = 3;
    }
    // Wraps a body in the first and last line of a tool file. The version in the first line
    // decides how the body is read: tagged records for 4.0, tagged lines for 3.0, columns
    // separated by tabs for 1.0 and 2.0.
    std::string File(const std::string& body, const char* version = "4.0")
    {
        return std::string("<Tool Database Mivo Version=") + version + ">\n" + body + "</Tool Database Mivo>\n";
    }
    fs::path dir, path;
};

TEST_F(ToolListTest, SavedToolsLoadBackEqualAndInOrder)
{
    CToolListPage page(CToolListPage::IDD_DATABASE);
    CTool tools[3];
    Three(tools);
    for (CTool& t : tools)
        page.Add(&t);
    page.GetList()->modified = 1;
    EXPECT_TRUE(page.Save());
    EXPECT_EQ(page.GetList()->modified, 0);
    EXPECT_FALSE(fs::exists(dir / "machine.tmp"));
    const std::string bytes = ReadBytes(path);
    // rfind with position 0 can match at the very start of the text and nowhere else, so this is a
    // test of the prefix.
    EXPECT_EQ(bytes.rfind("<Tool Database Mivo Version=4.0>\n<tool_list>\n<version = \"1.0\"/>\n<Tool>\n", 0), 0u);
    const std::string tail = "</tool_list>\n</Tool Database Mivo>\n";
    EXPECT_EQ(bytes.substr(bytes.size() - tail.size()), tail);

    // Emptying the list is needed before loading, since Load refuses a list that already holds
    // tools, as checked below.
    page.DeleteAll();
    EXPECT_TRUE(page.Load(FALSE));
    ASSERT_EQ(page.GetCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Tool_Equal(*page.GetTool(i), tools[i])) << i;
    EXPECT_EQ(page.GetTool(1)->cut_conditions.feeds[1].GetText(), "900");
    // A list that holds tools is not loaded again.
    EXPECT_FALSE(page.Load(FALSE));
    EXPECT_EQ(page.GetCount(), 3);
}

TEST_F(ToolListTest, EqualToolsInTheFileGiveOne)
{
    CTool a, b;
    MakeTool(a, 1, 0, 10, 0, 30, 0, 70);
    Tool_Copy(a, b);
    b.cut_conditions.feeds[1] = "1200"; // other conditions, the same tool
    WriteBytes(path, File("<tool_list>\n<version = \"1.0\"/>\n" + RecordToolList(a) + RecordToolList(b) + "</tool_list>\n"));
    CToolListPage page(CToolListPage::IDD_DATABASE);
    EXPECT_TRUE(page.Load(FALSE));
    ASSERT_EQ(page.GetCount(), 1);
    // The first record wins: the tool keeps "auto" and the "1200" of the second record is lost
    // with it. Cutting conditions play no part in deciding that two tools are the same.
    EXPECT_EQ(page.GetTool(0)->cut_conditions.feeds[1].GetText(), "auto");
}

TEST_F(ToolListTest, StopFlagSkipsCurrentFilesOnly)
{
    CTool a;
    MakeTool(a, 1, 0, 10, 0, 30, 0, 70);
    WriteBytes(path, File("<tool_list>\n<version = \"1.0\"/>\n" + RecordToolList(a) + "</tool_list>\n"));
    CToolListPage page(CToolListPage::IDD_DATABASE);
    // With TRUE a 4.0 file adds nothing. The list is still empty afterwards, so the second Load
    // below is not refused for that reason.
    page.Load(TRUE);
    EXPECT_EQ(page.GetCount(), 0);

    // Counting from 1, column 4 is the diameter, 5 a cutting length, 12 the spindle speed, 13 the
    // coolant, 14 the cutting length that counts and 15 the end angle. The first line has 20 in
    // column 5 and 10 in column 14, and 10 is kept.
    WriteBytes(path, File("1\t1\t1\t5\t20\t1\t1\t300\t100\t0\t0\t2000\t0\t10\t118\t0\tforet5\n"
                          "2\t3\t2\t6\t25\t2\t2\t350\t120\t0\t0\t1800\t1\t12\t0\t0\talesoir\n",
                          "2.0"));
    page.Load(TRUE);
    ASSERT_EQ(page.GetCount(), 2);
    EXPECT_EQ(page.GetTool(0)->description, "foret5");
    EXPECT_DOUBLE_EQ(page.GetTool(0)->cut_length.GetValue(), 10); // column 14 replaces column 5
    EXPECT_DOUBLE_EQ(page.GetTool(0)->end_angle.GetValue(), 118);
    EXPECT_EQ(page.GetTool(1)->type, 3);
    EXPECT_EQ(page.GetTool(1)->cut_conditions.coolant, 1);
}

TEST_F(ToolListTest, TemporaryNameChangesOnlyTheExtension)
{
    struct Case { const char* path; const char* temp; };
    // A dot counts as the start of an extension when it comes after the last separator, slash or
    // back-slash. In /data/a.b/tools the dot belongs to the folder, so .tmp is appended instead of
    // replacing "b/tools".
    const Case cases[] = {
        {"tools", "tools.tmp"},
        {"tools.tls", "tools.tmp"},
        {"/data/a.b/tools.tls", "/data/a.b/tools.tmp"},
        {"/data/a.b/tools", "/data/a.b/tools.tmp"},
        {"C:\\Mivo.v2\\conf\\tours.tls", "C:\\Mivo.v2\\conf\\tours.tmp"},
        {"./conf/tools.tls", "./conf/tools.tmp"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CToolListPage::TempFileName(c.path), c.temp) << c.path;
}

TEST_F(ToolListTest, SaveInADottedFolderStaysInIt)
{
    fs::create_directories(dir / "a.b");
    // This is the name a cut at the folder's dot would produce: a.b/tools.tls would turn into
    // a.tmp. The file must come through the save unchanged.
    WriteBytes(dir / "a.tmp", "unrelated");
    const fs::path file = dir / "a.b" / "tools.tls";
    CToolListPage::SetToolFilePath(file.string().c_str());
    CToolListPage page(CToolListPage::IDD_DATABASE);
    CTool t;
    MakeTool(t, 1, 1, 4, 0, 10, 0, 40);
    page.Add(&t);
    EXPECT_TRUE(page.Save());
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(ReadBytes(dir / "a.tmp"), "unrelated");
    EXPECT_FALSE(fs::exists(dir / "a.b" / "tools.tmp"));
}

TEST_F(ToolListTest, FailedReplaceIsReportedAndKeepsTheModifiedFlag)
{
    MessageRecorder boxes;
    fs::create_directories(path); // the tool file's place is taken by a folder: the rename fails
    CToolListPage page(CToolListPage::IDD_DATABASE);
    CTool t;
    MakeTool(t, 1, 1, 4, 0, 10, 0, 40);
    page.Add(&t);
    page.GetList()->modified = 1;
    EXPECT_FALSE(page.Save());
    // The flag stays set because the tool file does not hold the changes yet. Clearing it here
    // would let them be taken as saved.
    EXPECT_EQ(page.GetList()->modified, 1);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_NE(boxes.texts[0].find("machine.tls"), std::string::npos);
    // The saved data are kept in the temporary file, where loading finds them.
    EXPECT_TRUE(fs::is_regular_file(dir / "machine.tmp"));
    EXPECT_NE(ReadBytes(dir / "machine.tmp").find("<Tool>"), std::string::npos);

    // A temporary file that cannot be created is reported too.
    CToolListPage::SetToolFilePath((dir / "missing" / "x.tls").string().c_str());
    EXPECT_FALSE(page.Save());
    EXPECT_EQ(page.GetList()->modified, 1);
    EXPECT_EQ(boxes.texts.size(), 2u);
    // Nothing happens without a tool file or without tools.
    CToolListPage::SetToolFilePath("");
    EXPECT_FALSE(page.Save());
    EXPECT_EQ(boxes.texts.size(), 2u);
}

TEST_F(ToolListTest, LoadFallsBackOnTheTemporaryFile)
{
    CTool a;
    MakeTool(a, 0, 5, 6, 1, 15, 0, 60);
    a.description = "taraud M6";
    WriteBytes(dir / "machine.tmp", File("<tool_list>\n<version = \"1.0\"/>\n" + RecordToolList(a) + "</tool_list>\n"));
    CToolListPage page(CToolListPage::IDD_DATABASE);
    EXPECT_TRUE(page.Load(FALSE));
    ASSERT_EQ(page.GetCount(), 1);
    EXPECT_EQ(page.GetTool(0)->description, "taraud M6");
    // Loading from the temporary file also finishes the interrupted save: the file ends up under
    // the real name and the temporary one is gone.
    EXPECT_TRUE(fs::exists(path));
    EXPECT_FALSE(fs::exists(dir / "machine.tmp"));

    // Neither file: nothing read; with an active document its list is marked modified.
    fs::remove(path);
    page.DeleteAll();
    EXPECT_FALSE(page.Load(FALSE));
    EXPECT_EQ(page.GetCount(), 0);
    EXPECT_EQ(Tool_DocumentList().modified, 0);
    // Smallest document that can be made active: both functions return null, as the test just
    // needs an active document to exist.
    struct Doc : CActiveDocument {
        CReferentiel* GetDefaultRef() override { return nullptr; }
        CReferentiel* GetElemByNum(int) override { return nullptr; }
    } doc;
    SetActiveDocument(&doc);
    EXPECT_FALSE(page.Load(FALSE));
    // Cleared before the check and before doc goes out of scope, so that no pointer to a local
    // object stays behind.
    SetActiveDocument(nullptr);
    EXPECT_EQ(Tool_DocumentList().modified, 1);
}

TEST_F(ToolListTest, OlderLayoutsFillPositionsByToolNumber)
{
    // A 1.0 line has 13 numbers, then the description. Number 5 in an empty list needs five
    // positions, and all of them receive this tool. Positions count from 0, so tool 5 is
    // GetTool(4).
    WriteBytes(path, File("5\t1\t3\t8.5\t20\t1\t2\t300\t100\t0\t0\t2500\t1\tForet long\n", "1.0"));
    CToolListPage page(CToolListPage::IDD_DATABASE);
    page.Load(FALSE);
    ASSERT_EQ(page.GetCount(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(page.GetTool(i)->description, "Foret long") << i;
    const CTool& t = *page.GetTool(4);
    EXPECT_EQ(t.Family, 0);
    EXPECT_EQ(t.type, 1);
    EXPECT_DOUBLE_EQ(t.poc_num.GetValue(), 3);
    EXPECT_DOUBLE_EQ(t.diameter.GetValue(), 8.5);
    EXPECT_DOUBLE_EQ(t.cut_length.GetValue(), 20);
    EXPECT_DOUBLE_EQ(t.cor_radius.GetValue(), 1);
    EXPECT_DOUBLE_EQ(t.cor_length.GetValue(), 2);
    // The layout has no column for the end angle, so it follows from the type: 118 for type 1
    // here, and below 90 for type 0 and 180 for type 2.
    EXPECT_DOUBLE_EQ(t.end_angle.GetValue(), 118);
    EXPECT_DOUBLE_EQ(t.cut_conditions.spindle.GetValue(), 2500);
    EXPECT_EQ(t.cut_conditions.coolant, 1);
    EXPECT_EQ(t.cut_conditions.feeds[1].GetText(), "300");
    EXPECT_EQ(t.cut_conditions.feeds[4].GetText(), "100");
    EXPECT_EQ(t.cut_conditions.feeds[2].GetText(), "100%");
    EXPECT_EQ(t.cut_conditions.feeds[5].GetText(), "0");
    // Feed 2 is not in the line and takes "100%" of feed 1, hence 300. Feed 4 is the plain 100 of
    // column 9 and not a percentage.
    EXPECT_DOUBLE_EQ(t.cut_conditions.feed_values[2], 300);
    EXPECT_DOUBLE_EQ(t.cut_conditions.feed_values[4], 100);
    EXPECT_DOUBLE_EQ(t.cut_conditions.feed_values[5], 0);

    // Lines for numbers 1 to 4 that follow replace the copies.
    page.DeleteAll();
    // Number 5 comes first and fills all positions; the lines for 1, 4 and 3 then overwrite theirs
    // in any order. No line names number 2, so position 1 keeps the copy of "Foret long".
    WriteBytes(path, File("5\t1\t3\t8.5\t20\t1\t2\t300\t100\t0\t0\t2500\t1\tForet long\n"
                          "1\t0\t1\t10\t5\t1\t1\t100\t50\t0\t0\t1000\t0\tcentreur\n"
                          "4\t3\t4\t6\t30\t1\t1\t80\t40\t0\t0\t500\t0\talesoir 6\n"
                          "3\t2\t4\t6\t30\t1\t1\t80\t40\t0\t0\t500\t0\n",
                          "1.0"));
    page.Load(FALSE);
    ASSERT_EQ(page.GetCount(), 5);
    EXPECT_EQ(page.GetTool(0)->description, "centreur");
    EXPECT_DOUBLE_EQ(page.GetTool(0)->end_angle.GetValue(), 90);
    EXPECT_EQ(page.GetTool(1)->description, "Foret long");
    EXPECT_EQ(page.GetTool(2)->description, ""); // no word: empty
    EXPECT_DOUBLE_EQ(page.GetTool(2)->end_angle.GetValue(), 180);
    EXPECT_EQ(page.GetTool(3)->description, "alesoir 6");
    EXPECT_EQ(page.GetTool(4)->description, "Foret long");
}

TEST_F(ToolListTest, OlderToolNumbersAreBoundedByTheFile)
{
    // Since a number creates all the positions up to it, 2000000000 must be refused before any
    // tool is created. Negative numbers, 0 and a line without a number are skipped too. Number 2
    // is then the first one accepted, and it gives two tools.
    WriteBytes(path, File("2000000000\t1\t3\t8.5\t20\t1\t2\t300\t100\t0\t0\t2500\t1\tbad\n"
                          "-3\t1\t3\t8.5\t20\t1\t2\t300\t100\t0\t0\t2500\t1\tbad\n"
                          "0\t1\t3\t8.5\t20\t1\t2\t300\t100\t0\t0\t2500\t1\tbad\n"
                          "abc\n"
                          "2\t1\t3\t8.5\t20\t1\t2\t300\t100\t0\t0\t2500\t1\tgood\n",
                          "1.0"));
    CToolListPage page(CToolListPage::IDD_DATABASE);
    page.Load(FALSE);
    ASSERT_EQ(page.GetCount(), 2);
    EXPECT_EQ(page.GetTool(1)->description, "good");
    // A word longer than any buffer is read whole.
    page.DeleteAll();
    const std::string longWord(5000, 'w');
    WriteBytes(path, File("1\t1\t3\t8.5\t20\t1\t2\t300\t100\t0\t0\t2500\t1\t" + longWord + "\n", "1.0"));
    page.Load(FALSE);
    ASSERT_EQ(page.GetCount(), 1);
    EXPECT_EQ(page.GetTool(0)->description.GetLength(), 5000);
}

TEST_F(ToolListTest, Version3TokenLines)
{
    // The single line has number 2, so the list gets two positions and the tool read is at index
    // 1. The line holds both end="0.5" and end2="1", and f4="90", yet feed 4 comes out as "100%"
    // below.
    WriteBytes(path,
               File("<tool number=\"2\" type=\"5\" poc=\"7\" diam=\"6\" length=\"55\" corR=\"3\" corL=\"4\" f1=\"250\" "
                    "f4=\"90\" orient=\"0\" retract=\"0\" spindle=\"800\" coolant=\"2\" cut=\"18\" angle=\"0\" "
                    "end=\"0.5\" end2=\"1\" description=\"Taraud M6\"/>\n",
                    "3.0"));
    CToolListPage page(CToolListPage::IDD_DATABASE);
    page.Load(FALSE);
    ASSERT_EQ(page.GetCount(), 2);
    const CTool& t = *page.GetTool(1);
    EXPECT_EQ(t.type, 5);
    EXPECT_DOUBLE_EQ(t.poc_num.GetValue(), 7);
    EXPECT_DOUBLE_EQ(t.diameter.GetValue(), 6);
    EXPECT_DOUBLE_EQ(t.length.GetValue(), 55);
    EXPECT_DOUBLE_EQ(t.cut_length.GetValue(), 18);
    EXPECT_DOUBLE_EQ(t.end_length.GetValue(), 1); // the second end length, for a tap
    EXPECT_EQ(t.description, "Taraud M6");
    EXPECT_EQ(t.cut_conditions.feeds[1].GetText(), "250");
    EXPECT_EQ(t.cut_conditions.feeds[4].GetText(), "100%");
    EXPECT_EQ(t.cut_conditions.coolant, 2);
}

TEST_F(ToolListTest, AccentedFileRoundTripsByteForByte)
{
    std::string record = kAccentRecord;
    // The second record is the first with its diameter 8.5 replaced by 12. Two identical records
    // would be merged into one on loading, and the saved file could then not match.
    const std::string file = "<Tool Database Mivo Version=4.0>\n<tool_list>\n<version = \"1.0\"/>\n" + record +
                             record.substr(0, record.find("8.5")) + "12" + record.substr(record.find("8.5") + 3) +
                             "</tool_list>\n</Tool Database Mivo>\n";
    WriteBytes(path, file);
    CToolListPage page(CToolListPage::IDD_DATABASE);
    ASSERT_TRUE(page.Load(FALSE));
    ASSERT_EQ(page.GetCount(), 2);
    EXPECT_EQ(page.GetTool(0)->description, "Fraise \xE0 lamer \xE9" "bauche \xAB""d\xE9""gagement\xBB");
    EXPECT_EQ(page.GetTool(0)->support, "c\xF4ne \xD8""32");
    // With the file removed, the bytes compared below can come from Save alone and not from the
    // text written above.
    fs::remove(path);
    ASSERT_TRUE(page.Save());
    EXPECT_EQ(ReadBytes(path), file);
}

TEST_F(ToolListTest, ListOperations)
{
    CToolListPage page(CToolListPage::IDD_DATABASE);
    EXPECT_EQ(page.FindOrAdd(nullptr), -1);
    EXPECT_EQ(page.Add(nullptr), -1);
    EXPECT_EQ(page.GetTool(0), nullptr);
    page.RemoveLast(); // nothing on an empty list

    CTool tools[3];
    Three(tools);
    tools[0].shape_top.AddTail(new CSegment_type(0, 0, 0, 1, 0, 0));
    EXPECT_EQ(page.FindOrAdd(&tools[0]), 0);
    // The list keeps its own tool without the shape, although tools[0] still has a segment in
    // shape_top.
    EXPECT_TRUE(page.GetTool(0)->shape_top.IsEmpty());
    EXPECT_EQ(page.FindOrAdd(&tools[1]), 1);
    // Equal parameters, other conditions: the listed tool is found.
    CTool other;
    Tool_Copy(tools[0], other);
    other.cut_conditions.feeds[1] = "50";
    EXPECT_EQ(page.FindOrAdd(&other), 0);
    EXPECT_EQ(page.GetCount(), 2);
    // AddEdited refuses a tool whose parameters are already listed, returns -1 and leaves the flag
    // alone. The flag is still 0 here, so the two tools added by FindOrAdd did not set it either.
    EXPECT_EQ(page.AddEdited(other), -1);
    EXPECT_EQ(page.GetList()->modified, 0);
    EXPECT_EQ(page.AddEdited(tools[2]), 2);
    EXPECT_EQ(page.GetList()->modified, 1);
    EXPECT_EQ(page.Add(&other), 3); // Add does not look for an equal tool
    EXPECT_EQ(page.GetTool(-1), nullptr);
    // The list holds 4 tools at this point, so index 4 is the first one past the end.
    EXPECT_EQ(page.GetTool(4), nullptr);
    page.RemoveLast();
    EXPECT_EQ(page.GetCount(), 3);

    // Modify: the listed tool takes the edited parameters and conditions, without shape.
    CTool* listed = page.GetTool(1);
    listed->shape_side.AddTail(new CSegment_type(0, 0, 0, 1, 0, 0));
    page.GetList()->modified = 0;
    // The edited tool has the same parameters as the one at index 0, and the change is still
    // accepted: ModifyTool does not look for an equal tool as AddEdited does.
    EXPECT_TRUE(page.ModifyTool(listed, other));
    EXPECT_TRUE(Tool_Equal(*page.GetTool(1), other));
    EXPECT_TRUE(page.GetTool(1)->shape_side.IsEmpty());
    EXPECT_EQ(page.GetList()->modified, 1);

    // Delete three tools: each marks the list modified.
    int marks = 0;
    // The flag is cleared before each deletion, so the sum counts how many deletions set it. Index
    // 0 is used each time because the remaining tools move down.
    while (page.GetCount() > 0) {
        page.GetList()->modified = 0;
        EXPECT_TRUE(page.DeleteTool(page.GetTool(0)));
        marks += page.GetList()->modified;
    }
    EXPECT_EQ(marks, 3);
    // other is a local tool and not one from the list, so there is nothing to delete.
    EXPECT_FALSE(page.DeleteTool(&other));
}

TEST_F(ToolListTest, ToolOfADefinition)
{
    CToolListPage page(CToolListPage::IDD_DOCUMENT);
    CTool a;
    MakeTool(a, 1, 1, 12, 0, 30, 0, 80);
    a.cut_conditions.feeds[1] = "700";
    page.Add(&a);
    CCutConditions own;
    own.feeds[1] = "333";
    // TRUE takes the conditions stored with the listed tool, FALSE the ones passed in. Feed 1 is
    // "700" in the list and "333" in own, which tells the two apart.
    CTool* t = page.GetToolOf(0, TRUE, own);
    EXPECT_TRUE(Tool_Equal(*t, a));
    t = page.GetToolOf(0, FALSE, own);
    EXPECT_TRUE(ToolParams_Equal(*t, a));
    EXPECT_EQ(t->cut_conditions.feeds[1].GetText(), "333");
    // The same shared record every time; outside the list its parameters are reset.
    EXPECT_EQ(page.GetToolOf(5, TRUE, own), t);
    EXPECT_DOUBLE_EQ(t->diameter.GetValue(), 0);
    EXPECT_EQ(t->Family, 0);
    EXPECT_EQ(t->cut_conditions.feeds[1].GetText(), "333");
    EXPECT_EQ(page.GetToolOf(-1, TRUE, own), t);
}

TEST_F(ToolListTest, DocumentBlockWithRepeatedTools)
{
    CToolListPage doc(CToolListPage::IDD_DOCUMENT);
    CTool a, b;
    MakeTool(a, 1, 0, 10, 0, 30, 0, 70);
    MakeTool(b, 0, 1, 5, 0, 30, 118, 60);
    doc.Add(&b);
    // The block starts after its <tool_list> line, which the reader expects to be gone already.
    // NEXT shows that reading ends with the closing tag.
    const std::string block = "<version = \"1.0\"/>\n" + RecordToolList(a) + RecordToolList(a) + RecordToolList(b) + "</tool_list>\nNEXT\n";
    std::vector<int> indexes;
    const std::string next = LoadFromString(block, [&](CArchive& ar) { ToolList_Serialize(ar, FALSE, &doc, &indexes); });
    EXPECT_EQ(next, "NEXT");
    EXPECT_EQ(doc.GetCount(), 2);
    // One entry per record read, giving the tool's place in the list. b was there at 0, a is added
    // at 1, and the repeated a points to 1 again, so the file's numbering can be carried over to
    // the list.
    EXPECT_EQ(indexes, (std::vector<int>{1, 1, 0}));

    // The stored block reads back into another list.
    const std::string stored = StoreToString([&](CArchive& ar) { ToolList_Serialize(ar, FALSE, &doc, nullptr); });
    CToolListPage db(CToolListPage::IDD_DATABASE);
    std::vector<int> again;
    // Storing wrote the opening line as well, so it is taken off here. The other list starts
    // empty, which is why the same two tools now get 0 and 1.
    LoadFromString(stored, [&](CArchive& ar) {
        CString first;
        ar.ReadString(first);
        ToolList_Serialize(ar, FALSE, &db, &again);
    });
    EXPECT_EQ(again, (std::vector<int>{0, 1}));

    // The document page's Load only clears its flag.
    doc.GetList()->modified = 1;
    doc.Load(FALSE);
    EXPECT_EQ(doc.GetList()->modified, 0);
    EXPECT_EQ(doc.GetCount(), 2);
}

TEST_F(ToolListTest, RowsSortAndFilter)
{
    CToolListPage page(CToolListPage::IDD_DATABASE);
    CTool t[4];
    MakeTool(t[0], 1, 0, 12, 0, 30, 0, 80);
    t[0].description = "Ebauche 12";
    MakeTool(t[1], 1, 2, 6, 0, 20, 0, 50);
    t[1].description = "boule alu";
    MakeTool(t[2], 0, 1, 8.5, 0, 40, 118, 90);
    t[2].description = "Foret 8.5 Carbure";
    MakeTool(t[3], 2, 2, 0.4, 55, 12, 7, 0);
    t[3].description = "Finition 12";
    for (CTool& k : t)
        page.Add(&k);
    std::vector<CTool*> rows;
    const auto descriptions = [&]() {
        std::vector<std::string> d;
        for (CTool* r : rows)
            d.push_back(r->description.GetString());
        return d;
    };

    // Sort keys in order of weight: the value is a column number counted from 1 and a minus sign
    // reverses the order. The unused places are filled with -20. Column 3 sorts by number, not by
    // text, or "12" would come before "6".
    const signed char byDiameter[9] = {3, -20, -20, -20, -20, -20, -20, -20, -20};
    page.GetRows(rows, byDiameter, nullptr);
    EXPECT_EQ(descriptions(), (std::vector<std::string>{"Finition 12", "boule alu", "Foret 8.5 Carbure", "Ebauche 12"}));
    const signed char byDiameterDown[9] = {-3, -20, -20, -20, -20, -20, -20, -20, -20};
    page.GetRows(rows, byDiameterDown, nullptr);
    EXPECT_EQ(descriptions(), (std::vector<std::string>{"Ebauche 12", "Foret 8.5 Carbure", "boule alu", "Finition 12"}));
    // Type upwards, then name downwards. The four types all differ, so the second key has nothing
    // to decide in this case.
    const signed char byTypeThenName[9] = {1, -2, -20, -20, -20, -20, -20, -20, -20};
    page.GetRows(rows, byTypeThenName, nullptr);
    EXPECT_EQ(descriptions(), (std::vector<std::string>{"Foret 8.5 Carbure", "Ebauche 12", "boule alu", "Finition 12"}));

    // Filters are indexed from 0 while columns count from 1: filters[1] acts on column 2, the
    // description, and filters[0] on column 1, the type name. An empty filter lets every row
    // through.
    CString filters[9];
    filters[1] = "12";
    page.GetRows(rows, byDiameter, filters);
    EXPECT_EQ(descriptions(), (std::vector<std::string>{"Finition 12", "Ebauche 12"}));
    filters[1] = "???";
    page.GetRows(rows, nullptr, filters);
    EXPECT_EQ(rows.size(), 4u);
    filters[1] = "CARB";
    page.GetRows(rows, nullptr, filters);
    EXPECT_EQ(descriptions(), (std::vector<std::string>{"Foret 8.5 Carbure"}));
    filters[1] = "";
    filters[0] = "fraise*";
    // Without sort keys the rows come in list order, "Ebauche 12" before "boule alu".
    page.GetRows(rows, nullptr, filters);
    EXPECT_EQ(descriptions(), (std::vector<std::string>{"Ebauche 12", "boule alu"}));
    EXPECT_EQ(page.GetCount(), 4); // filters never change the list

    struct Match { const char* filter; const char* cell; bool ok; };
    // Without a star the filter may match anywhere in the cell, so "a?u" finds the end of "boule
    // alu". With a star it has to fit the cell from its start, so "a?u*" fails on the same text
    // while "*alu" succeeds. Case is ignored, and a lone question mark accepts even an empty cell.
    const Match m[] = {{"12", "Ebauche 12", true}, {"?", "", true},      {"a?u", "boule alu", true},
                       {"a?u*", "boule alu", false}, {"*alu", "Boule ALU", true}, {"x", "boule", false}};
    for (const Match& k : m)
        EXPECT_EQ(CToolListPage::FilterMatches(k.filter, k.cell), k.ok) << k.filter << " / " << k.cell;
}

TEST_F(ToolListTest, CellTexts)
{
    CTool mill, insert;
    MakeTool(mill, 1, 2, 6, 0, 20, 0, 50);
    mill.poc_num = "3";
    mill.cor_radius = "13";
    mill.cor_length = "23";
    MakeTool(insert, 2, 2, 0.4, 55, 12, 7, 0);
    // Values entered by the user appear as typed, while a computed one is printed 9 characters
    // wide with three decimals. Column 4 of this ball mill is half its diameter, 6 / 2 = 3.000.
    const char* const millCells[9] = {"Fraise Boule", "", "6", "    3.000", "20", "3", "50", "13", "23"};
    for (int c = 1; c <= 9; ++c)
        EXPECT_EQ(CToolListPage::GetCellText(mill, c), millCells[c - 1]) << c;
    // For the turning insert it is the other way round: 0.4 is the entered value shown in column
    // 4, and column 3 is computed as 2 * 0.4 = 0.800.
    EXPECT_EQ(CToolListPage::GetCellText(insert, 3), "    0.800");
    EXPECT_EQ(CToolListPage::GetCellText(insert, 4), "0.4");
}

} // namespace
