/*
 * Checks drilling and hole-milling cycles mostly by writing a page or a phase to text, reading
 * that text into a fresh object and comparing the two. Hand-written blocks stand in for older
 * formats, since the current writer cannot produce them. The page owns a list of phases whose
 * class follows its cycle type, so the tests set cycle_type before adding or reading phases. Other
 * tests cover the figures derived from a tool: depths, descriptions, radial range and the checks
 * that put up message boxes. Some state lives outside the objects (the message box handler, the
 * edited definition, the failed-record flag), and tests that touch it set it up or clear it around
 * their checks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include <cstdio>
#include <fstream>
#include <string>

#include "base/CArchive.h"
#include "base/msgbox.h"
#include "geometry/ElemRecords.h"
#include "geometry/GrElemTree.h"
#include "geometry/Segment_type.h"
#include "tools/Cycles_percages.h"
#include "tools/DrillPhase.h"
#include "tools/HoleMillPhase.h"
#include "tools/tests/CycleTestUtil.h"

using namespace cycletest;

namespace {

// Serves pages and phases alike, because both have a Serialize that works in either direction; the
// archive decides whether it stores or loads.
template <typename T>
std::string WriteCyclesPercages(T& record)
{
    return Store([&](CArchive& ar) { record.Serialize(ar); });
}

// Returns the text the reader left unread. An empty result therefore proves the reader stopped
// exactly at the end of its block, which matters because further records can follow in the same
// archive.
template <typename T>
std::string Read(T& record, const std::string& block)
{
    return Load(block, [&](CArchive& ar) { record.Serialize(ar); });
}

// Replaces the message box handler for the life of the object, so a check that would wait for a
// user gets a fixed answer and its text is kept. Recorders must end in the reverse order of their
// creation, as each puts back the handler it found.
struct MessageRecorderPercages {
    MessageRecorderPercages(int answer = IDOK)
    {
        // The handler holds a pointer to this object, so a recorder has to stay where it was
        // built: a copy or a move would leave the handler writing to the old one.
        previous = SetMessageBoxHandler([this, answer](const MessageBoxRequest& r) {
            shown.push_back(r.text.str());
            return answer;
        });
    }
    ~MessageRecorderPercages() { SetMessageBoxHandler(previous); }
    MessageBoxHandler previous;
    std::vector<std::string> shown;
};

// The angle is the full point angle in degrees. A drill of diameter 10 and angle 90 has a point of
// 5 / tan(45) = 5, the figure the depth tests rely on.
void MakeDrill(CTool& t, double diameter, double angle)
{
    t.Family = TOOL_FAMILY_DRILL;
    t.type = 1;
    t.diameter.SetValue(diameter);
    t.end_angle.SetValue(angle);
}

} // namespace

// Pins the exact text of a page without phases, spaces and odd punctuation included. Stored files
// depend on this layout, so a change here calls for a new version number and a reader that still
// knows the old one.
TEST(CyclesPercages, NewCounterboringCycleFirstLines)
{
    CCycles_percages page;
    page.cycle_type = 3;
    const std::vector<std::string> lines = Lines(WriteCyclesPercages(page));
    const std::vector<std::string> expected = {
        " <cycle_params>",
        " <VERSION=\"4\"/>",
        " <CYCLE TYPE = \"3\" #\"Lamage\"/>",
        "  <CYCLE_COMMENT COMM= \"\" />",
        "  <STOP BEFORE = \"0\"/>",
        "  <APPROACH DISTANCE = \"2\" TYPE=\"1\"/>",
        "  <APPROACH_MOVES_ORDER = \"0\", RETRACT_MOVES_ORDER=\"1\"/>",
        " </cycle_params>",
    };
    EXPECT_EQ(lines, expected);
}

// Uses values that differ from a new page's defaults (approach type 0 instead of 1, retract order
// 0 instead of 1), so a field the reader skipped would show up.
TEST(CyclesPercages, WrittenBlockReadsBackWithPhases)
{
    CCycles_percages page;
    page.cycle_type = 1;
    page.comment = "Trous, M6";
    page.stop_before = 1;
    page.approach_distance = "3+1";
    page.approach_distance_type = 0;
    page.approach_order = 2;
    page.retract_order = 0;
    // AddPhase picks the class from the page's cycle type: type 1 gives a drilling phase, type 9 a
    // milling one. The cast would give null if cycle_type were set afterwards.
    auto* p = dynamic_cast<CCycles_percage_phases_drill*>(page.AddPhase());
    ASSERT_NE(p, nullptr);
    p->SetNewPhaseDefaults();
    p->depth = "$diam*2";
    p->passes = "3";
    p->pass_type = 1;
    p->phase_type_name = "Brise Copeaux";
    p->spindle_down = "DEFAUT";
    p->spindle_retract = "800";
    // A second phase, left as created, shows that the reader tells consecutive phase blocks apart.
    page.AddPhase();
    const std::string out = WriteCyclesPercages(page);
    EXPECT_NE(out.find("  <PHASE_SPINDLE_SPEED DOWN=\"DEFAUT\", RETRACT=\"800\"/>"), std::string::npos);

    CCycles_percages back;
    EXPECT_EQ(Read(back, Body(out)), "");
    EXPECT_EQ(back.cycle_type, 1);
    EXPECT_STREQ(back.comment.GetString(), "Trous, M6");
    EXPECT_EQ(back.stop_before, 1);
    // An expression keeps its source text beside its value: "3+1" is stored as typed and evaluates
    // to 4. Storing only the 4 would lose what the user entered.
    EXPECT_STREQ(back.approach_distance.text.GetString(), "3+1");
    EXPECT_DOUBLE_EQ(back.approach_distance.GetValue(), 4);
    EXPECT_EQ(back.approach_distance_type, 0);
    EXPECT_EQ(back.approach_order, 2);
    EXPECT_EQ(back.retract_order, 0);
    ASSERT_EQ(back.GetPhaseCount(), 2u);
    auto* q = dynamic_cast<CCycles_percage_phases_drill*>(back.GetPhase(0));
    ASSERT_NE(q, nullptr);
    // The phase takes its cycle type from the page that holds it; the test never sets it on the
    // phase.
    EXPECT_EQ(q->cycle_type, 1);
    EXPECT_STREQ(q->depth.GetString(), "$diam*2");
    EXPECT_DOUBLE_EQ(q->passes.GetValue(), 3);
    EXPECT_EQ(q->pass_type, 1);
    EXPECT_STREQ(q->phase_type_name.GetString(), "Brise Copeaux");
    EXPECT_STREQ(q->spindle_down.text.GetString(), "DEFAUT");
    // The test assigns neither of these two, so they are the phase's own default texts. "2." must
    // keep its trailing point, which a conversion to a number and back would drop.
    EXPECT_STREQ(q->work_feed.GetString(), "-S9");
    EXPECT_STREQ(q->rapid_approach.GetString(), "2.");

    // Version 3 reads the approach distance type as INC.
    CCycles_percages v3;
    // The same TYPE="1" has two meanings: version 4 keeps it as 1, version 3 turns it into 0. The
    // VERSION line must be read before the approach line for this to work.
    Read(v3, " <VERSION=\"3\"/>\n  <APPROACH DISTANCE = \"5\" TYPE=\"1\"/>\n </cycle_params>\n");
    EXPECT_EQ(v3.approach_distance_type, 0);
    EXPECT_DOUBLE_EQ(v3.approach_distance.GetValue(), 5);
}

// The old form has no angle brackets: one "KEY = value" per line, phases between PHASE BEGIN and
// PHASE END, and CYCLE END to close. A line starting with "!" is skipped.
TEST(CyclesPercages, OldFormBlock)
{
    const std::string block = "! a comment line\n"
                              "CYCLE TYPE = 2\n"
                              "APPROACH DISTANCE = 5\n"
                              "STOP BEFORE = 1\n"
                              "STATE = 3\n"
                              "PHASE BEGIN V1.0\n"
                              "DEPTH TYPE = 1\n"
                              "DEPTH = 12\n"
                              "NUMBER OF PASS = 2\n"
                              "PHASE FEEDRATE = 80\n"
                              "PHASE END\n"
                              "PHASE BEGIN V1.0\n"
                              "DEPTH = 20\n"
                              "PHASE END\n"
                              "CYCLE END\n"
                              "next\n";
    CCycles_percages page;
    BYTE state = 0;
    // STATE does not belong to the page, so SerializeParams hands it back through the pointer. The
    // line after CYCLE END must be left for the next reader.
    const std::string rest = Load(block, [&](CArchive& ar) { page.SerializeParams(ar, &state); });
    EXPECT_EQ(rest, "next\n");
    EXPECT_EQ(page.cycle_type, 2);
    EXPECT_DOUBLE_EQ(page.approach_distance.GetValue(), 5);
    EXPECT_EQ(page.stop_before, 1);
    EXPECT_EQ(state, 3);
    ASSERT_EQ(page.GetPhaseCount(), 2u);
    auto* a = dynamic_cast<CCycles_percage_phases_drill*>(page.GetPhase(0));
    auto* b = dynamic_cast<CCycles_percage_phases_drill*>(page.GetPhase(1));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->depth_type, 1);
    EXPECT_STREQ(a->depth.GetString(), "12");
    EXPECT_DOUBLE_EQ(a->passes.GetValue(), 2);
    EXPECT_STREQ(a->work_feed.GetString(), "80");
    EXPECT_STREQ(b->depth.GetString(), "20");
    // The second phase block gives only a depth, yet the phase still gets cycle type 2 from the
    // page.
    EXPECT_EQ(b->cycle_type, 2);
}

// An old block carries a feedrate that the page has no field for. The reader puts it into the
// cutting conditions of the definition being edited, which is why one must be registered first.
TEST(CyclesPercages, OldFeedrateIsKeptInTheStoredFeed)
{
    ToolListsReset lists;
    CDefUsi definition;
    DefUsi_SetEdited(&definition);
    // Starts at 1 so that the drop to 0 can be seen: an explicit feedrate means the tool's own
    // conditions no longer apply.
    definition.use_tool_cut_condition = 1;
    CCycles_percages page;
    Read(page, "CYCLE TYPE = 1\nFEEDRATE = 250\nCYCLE END\n");
    // The feed is held in two places, the expression in feeds and the plain number in feed_values,
    // and the reader has to update both.
    EXPECT_STREQ(definition.cut_conditions.feeds[1].text.GetString(), "250");
    EXPECT_DOUBLE_EQ(definition.cut_conditions.feeds[1].GetValue(), 250);
    EXPECT_DOUBLE_EQ(definition.cut_conditions.feed_values[1], 250);
    EXPECT_EQ(definition.use_tool_cut_condition, 0);
    // Stored and read again, the feed stays.
    const std::string stored = Store([&](CArchive& ar) { definition.cut_conditions.Serialize(ar); });
    CCutConditions back;
    Load(Body(stored), [&](CArchive& ar) { back.Serialize(ar); });
    EXPECT_STREQ(back.feeds[1].text.GetString(), "250");

    // With TOOL DEFAULT the feed comes from the tool the definition points to, here 777, and the
    // flag goes back to 1. Words after the keyword are ignored.
    CTool docTool;
    docTool.cut_conditions.feeds[1] = "777";
    CToolListPage documentPage(CToolListPage::IDD_DOCUMENT);
    definition.tool_index = documentPage.FindOrAdd(&docTool);
    CCycles_percages page2;
    Read(page2, "FEEDRATE = TOOL DEFAULT and more\nCYCLE END\n");
    EXPECT_STREQ(definition.cut_conditions.feeds[1].text.GetString(), "777");
    EXPECT_EQ(definition.use_tool_cut_condition, 1);
    // The registered pointer refers to a local variable, so it has to be cleared before the test
    // returns.
    DefUsi_SetEdited(nullptr);
}

TEST(CyclesPercages, DescriptionTotalDepthAndCopy)
{
    CCycles_percages page;
    page.cycle_type = 1;
    // Without phases the depth after P stays empty while the pass count shows 0.
    EXPECT_STREQ(page.GetDescription(0, 4).GetString(), "Percage P Nbp0 T4");
    // Pass counts add up over the phases, 3 + 2 = 5, whereas the depth is shown once and without
    // its surrounding blanks.
    for (const char* passes : {"3", "2"}) {
        auto* p = dynamic_cast<CCycles_percage_phases_drill*>(page.AddPhase());
        p->passes = passes;
        p->depth = " 12 ";
    }
    EXPECT_STREQ(page.GetDescription(0, 4).GetString(), "Percage P12 Nbp5 T4");
    // A non-zero first argument puts "XX " in front and leaves the rest unchanged.
    EXPECT_STREQ(page.GetDescription(1, 4).GetString(), "XX Percage P12 Nbp5 T4");
    {
        // Pass counts read from a file add up without overflowing: held at the largest int.
        CCycles_percages big;
        big.cycle_type = 1;
        for (int i = 0; i < 2; ++i)
            dynamic_cast<CCycles_percage_phases_drill*>(big.AddPhase())->passes = "2147483647";
        EXPECT_STREQ(big.GetDescription(0, 4).GetString(), "Percage P Nbp2147483647 T4");
    }

    CTool drill;
    MakeDrill(drill, 10, 118);
    page.ComputeTotalDepth(&drill);
    // Depths add up as 12 + 12 = 24. The phases keep their default depth type, so the drill point,
    // about 3 long for diameter 10 and 118 degrees, is not added.
    EXPECT_DOUBLE_EQ(page.total_depth, 24);

    CCycles_percages mill;
    mill.cycle_type = 9;
    mill.ComputeTotalDepth(&drill);
    // This page has no phase yet, and its total is a large negative number rather than 0, so it
    // cannot be mistaken for a real depth.
    EXPECT_DOUBLE_EQ(mill.total_depth, -999999999999.0);

    auto* m = dynamic_cast<CCycles_percage_phases_mill*>(mill.AddPhase());
    ASSERT_NE(m, nullptr);
    m->diameter = "20";
    m->depth = "5";
    EXPECT_STREQ(mill.GetDescription(0, 2).GetString(), "Contournage D20 P5 T2");

    // A hole-milling page copied onto a drilling page replaces every phase by its kind.
    page.CopyFrom(mill);
    EXPECT_EQ(page.cycle_type, 9);
    ASSERT_EQ(page.GetPhaseCount(), 1u);
    auto* copied = dynamic_cast<CCycles_percage_phases_mill*>(page.GetPhase(0));
    ASSERT_NE(copied, nullptr);
    EXPECT_STREQ(copied->diameter.text.GetString(), "20");

    // Clone returns a new object through the base class pointer, and the caller deletes it. Its
    // phases must be separate objects, otherwise both pages would own the same ones.
    CCyclesUsi* clone = mill.Clone();
    auto* c = dynamic_cast<CCycles_percages*>(clone);
    ASSERT_TRUE(c && c->GetPhaseCount() == 1);
    EXPECT_NE(c->GetPhase(0), mill.GetPhase(0));
    EXPECT_NE(dynamic_cast<CCycles_percage_phases_mill*>(c->GetPhase(0)), nullptr);
    delete clone;

    // A page of type 0 without phases fails validation after exactly one box, which the recorder
    // answers with IDCANCEL.
    MessageRecorderPercages cancel(IDCANCEL);
    CCycles_percages empty;
    empty.cycle_type = 0;
    EXPECT_FALSE(empty.Validate(&drill));
    EXPECT_EQ(cancel.shown.size(), 1u);
}

// Covers the three depth types: 0 is the depth as given, 1 adds the length of the drill point, 2
// takes the value as the diameter of the mark to leave and works out the depth that produces it.
TEST(DrillPhase, DepthByDepthType)
{
    CTool drill;
    MakeDrill(drill, 10, 90);
    CCycles_percage_phases_drill p;
    p.depth = "6";
    p.depth_type = 2;
    // Half the mark divided by the tangent of half the angle: 3 / tan(45) = 3. For a mark of 12
    // the width is held at the drill's 10, giving 5.
    EXPECT_NEAR(p.GetDepth(&drill, 0, 0), 3, 1e-9);
    p.depth = "12";
    EXPECT_NEAR(p.GetDepth(&drill, 0, 0), 5, 1e-9) << "a mark wider than the drill is the full point";
    p.depth_type = 1;
    p.depth = "$diam+1";
    // The second argument supplies $diam: 7 + 1 = 8, plus a point of 5, makes 13. Type 0 leaves
    // out the point and gives 8.
    EXPECT_NEAR(p.GetDepth(&drill, 7, 0), 8 + 5, 1e-9);
    p.depth_type = 0;
    EXPECT_NEAR(p.GetDepth(&drill, 7, 0), 8, 1e-9);

    CTool centre;
    MakeDrill(centre, 10, 90);
    // For tool type 0 the length added is end_length, 8, not the 5 that the angle would give: 4 +
    // 8 = 12.
    centre.type = 0;
    centre.end_length.SetValue(8);
    p.depth = "4";
    p.depth_type = 1;
    EXPECT_NEAR(p.GetDepth(&centre, 0, 0), 12, 1e-9) << "pilot value larger than the point length";

    // At 180 degrees the drill has no point, so a mark diameter leads to depth 0. The half angle
    // is 90 degrees here, where the tangent is of no use as a divisor.
    CTool flat;
    MakeDrill(flat, 10, 180);
    p.depth_type = 2;
    EXPECT_DOUBLE_EQ(p.GetDepth(&flat, 0, 0), 0);
}

// A type 8 phase writes only its approach distance and the user's text, one USER CYCLE line per
// text line. Reading joins the lines with CR LF and adds none after the last.
TEST(DrillPhase, UserCycleRecordAndFile)
{
    CCycles_percage_phases_drill p;
    p.cycle_type = 8;
    p.rapid_approach = "3";
    p.user_cycle = "G81 X0\r\nG80\r\nM05";
    const std::string out = WriteCyclesPercages(p);
    const std::vector<std::string> expected = {" <PHASE>", " <version = \"3.0\"/>",
                                               "  <DISTANCE RAPID_APPROACH= \"3\"/>", "  USER CYCLE = G81 X0",
                                               "  USER CYCLE = G80", "  USER CYCLE = M05", " </PHASE>"};
    EXPECT_EQ(Lines(out), expected);

    CCycles_percage_phases_drill back;
    back.cycle_type = 8;
    EXPECT_EQ(Read(back, Body(out)), "");
    EXPECT_STREQ(back.user_cycle.GetString(), "G81 X0\r\nG80\r\nM05");
    EXPECT_STREQ(back.rapid_approach.GetString(), "3");
    // The type 8 record has no line for these fields, so the reader must leave them as the new
    // phase had them: empty, or DEFAUT for the spindle.
    EXPECT_STREQ(back.retract_distance.text.GetString(), "");
    EXPECT_STREQ(back.attack_angle.text.GetString(), "");
    EXPECT_STREQ(back.spindle_down.text.GetString(), "DEFAUT");
    EXPECT_STREQ(back.depth.GetString(), "");

    // A file of three lines, one of them longer than 254 characters, reads whole lines.
    const std::string path = ::testing::TempDir() + "user_cycle_test.txt";
    const std::string longLine = "G01 " + std::string(300, 'X');
    {
        std::ofstream f(path, std::ios::binary);
        // The last line ends in LF alone while the others end in CR LF; the text read back has CR
        // LF on all three.
        f << "G81 Z-5\r\n" << longLine << "\r\nG80\n";
    }
    CString text;
    ASSERT_TRUE(DrillPhase_ReadUserCycleFile(path.c_str(), text));
    EXPECT_EQ(text.str(), "G81 Z-5\r\n" + longLine + "\r\nG80\r\n");
    p.user_cycle = text;
    const std::vector<std::string> lines = Lines(WriteCyclesPercages(p));
    // Seven lines are the opening tag, version, distance, three user lines and the closing tag.
    // The CR LF that ends the text must not add an empty fourth user line.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[4], "  USER CYCLE = " + longLine);
    EXPECT_EQ(lines[5], "  USER CYCLE = G80");

    ASSERT_TRUE(DrillPhase_WriteUserCycleFile(path.c_str(), text));
    // Opened in binary mode so the check sees the exact bytes; text mode on Windows would hide a
    // wrong or doubled CR.
    std::ifstream in(path, std::ios::binary);
    const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(saved, "G81 Z-5\r\n" + longLine + "\r\nG80\r\n");
    std::remove(path.c_str());

    // When the file cannot be opened, the caller's string must stay as it was, so a failed load
    // does not wipe the user's text.
    CString untouched("keep");
    EXPECT_FALSE(DrillPhase_ReadUserCycleFile((path + ".missing").c_str(), untouched));
    EXPECT_STREQ(untouched.GetString(), "keep");
}

TEST(DrillPhase, OlderVersionReadsPassTypeZero)
{
    CCycles_percage_phases_drill p;
    // PASS_TYPE is 1 in this version 2.0 block but is read as 0, while the other values of the
    // same line are kept.
    Read(p, " <version = \"2.0\"/>\n  <DEPTH TYPE= \"1\", VALUE=\"7\", NB_PASS=\"2\", PASS_TYPE=\"1\"/>\n </PHASE>\n");
    EXPECT_EQ(p.depth_type, 1);
    EXPECT_STREQ(p.depth.GetString(), "7");
    EXPECT_EQ(p.pass_type, 0);
}

TEST(HoleMillPhase, RecordRoundTripWithSketchData)
{
    CCycles_percage_phases_mill p;
    p.cycle_type = 9;
    p.diameter = "$diam";
    p.depth = "12";
    p.island = 1;
    p.helix_diameter = "8";
    p.precision = "0.01";
    // Since 7 and 256 share no factor, 1000 bytes run through all 256 values, including zero, line
    // ends and quotes. The reader can only get this right by counting bytes, not by looking for a
    // delimiter.
    std::string bytes(1000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 7) % 256);
    p.SetSketchData(reinterpret_cast<const BYTE*>(bytes.data()), 1000);
    // The phase takes over the tree it is given; the test never deletes it.
    CGrElemTree* profile = new CGrElemTree;
    profile->AddTail(new CSegment_type(CVector(5, 0, 0), CVector(5, -10, 0)));
    p.SetSweptProfile(profile);
    const std::string out = WriteCyclesPercages(p);
    // The doubled quote belongs to the stored format, and the older blocks further down have it
    // too, so it must not be tidied away.
    EXPECT_NE(out.find("HELIC_DIAM=\"8\"\"/>"), std::string::npos);
    const std::string open = " <PARAMETRICS_DATA version=\"1.0\">\n";
    const size_t at = out.find(open);
    ASSERT_NE(at, std::string::npos);
    // The length comes first as four bytes, lowest first: E8 03 00 00 is 0x03E8 = 1000. The data
    // follows at offset 4 and the closing tag at 4 + 1000 = 1004.
    EXPECT_EQ(out.substr(at + open.size(), 4), std::string("\xE8\x03\x00\x00", 4));
    EXPECT_EQ(out.substr(at + open.size() + 4, 1000), bytes);
    EXPECT_EQ(out.substr(at + open.size() + 1004, 22), "\n </PARAMETRICS_DATA>\n");

    CCycles_percage_phases_mill back;
    back.cycle_type = 9;
    EXPECT_EQ(Read(back, Body(out) + "after\n"), "after\n");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(back.GetSketchData().data()), back.GetSketchData().size()),
              bytes);
    ASSERT_NE(back.GetSweptProfile(), nullptr);
    EXPECT_EQ(back.GetSweptProfile()->GetCount(), 1);
    EXPECT_STREQ(back.diameter.text.GetString(), "$diam");
    EXPECT_EQ(back.island, 1);
    EXPECT_STREQ(back.helix_diameter.text.GetString(), "8");
    EXPECT_DOUBLE_EQ(back.precision.GetValue(), 0.01);
    EXPECT_STREQ(back.type_name.GetString(), "Spirale");

    double lo = 0, hi = 0;
    // x is the distance from the hole's axis and y runs along it. The segment goes from (5, 0) to
    // (5, -10), so both ends of the range are 5.
    back.GetRadialRange(lo, hi);
    EXPECT_NEAR(lo, 5, 1e-9);
    EXPECT_NEAR(hi, 5, 1e-9);

    // A copy owns duplicates of the profile and the sketch bytes.
    CCycles_percage_phases_mill copy;
    copy.CopyFrom(back);
    ASSERT_NE(copy.GetSweptProfile(), nullptr);
    EXPECT_NE(copy.GetSweptProfile()->GetHead(), back.GetSweptProfile()->GetHead());
    EXPECT_EQ(copy.GetSketchData(), back.GetSketchData());
    // Copying an empty phase over a filled one must drop the old profile and bytes, not merely
    // skip the copy.
    CCycles_percage_phases_mill emptied;
    copy.CopyFrom(emptied);
    EXPECT_EQ(copy.GetSweptProfile(), nullptr);
    EXPECT_TRUE(copy.GetSketchData().empty());

    // A phase without profile writes neither block.
    CCycles_percage_phases_mill plain;
    const std::string none = WriteCyclesPercages(plain);
    EXPECT_EQ(none.find("SWEPT_PROFILE"), std::string::npos);
    EXPECT_EQ(none.find("PARAMETRICS_DATA"), std::string::npos);

    // A size beyond the file is refused: empty data, record reported damaged.
    Record_TakeFailed();
    CCycles_percage_phases_mill damaged;
    // The bytes 00 00 00 7F give a length of 0x7F000000, over two thousand million, with only a
    // few characters behind it.
    Read(damaged, " <version = \"1.5\"/>\n <PARAMETRICS_DATA version=\"1.0\">\n" + std::string("\x00\x00\x00\x7F", 4) +
                      "ab\n </PARAMETRICS_DATA>\n </PHASE_CONTOURNAGE>\n");
    EXPECT_TRUE(damaged.GetSketchData().empty());
    EXPECT_TRUE(Record_TakeFailed());
}

// A swept profile that the offset code cannot work on is refused by the reader: a coordinate
// of 1e254, NaN or infinity, or a profile of no length; a segment of no length is dropped.
TEST(HoleMillPhase, ASweptProfileOutOfReachOrOfNoLengthFailsTheRecord)
{
    const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
    struct Case {
        const char* what;
        std::vector<std::pair<CVector, CVector>> segments;
        bool fails;
    };
    // The square of 1e254 is beyond the range of a double, so a length computed from such a point
    // would become infinite even though the coordinate is finite. The infinity case sits in z to
    // show that the third coordinate is checked as well.
    for (const Case& c : {Case{"plain", {{CVector(5, 0, 0), CVector(5, -10, 0)}}, false},
                          Case{"a zero segment among others", {{CVector(5, 0, 0), CVector(5, 0, 0)}, {CVector(5, 0, 0), CVector(6, -10, 0)}}, false},
                          Case{"1e254", {{CVector(5, 0, 0), CVector(1e254, -10, 0)}}, true},
                          Case{"-1e254", {{CVector(5, 0, 0), CVector(5, -1e254, 0)}}, true},
                          Case{"nan", {{CVector(5, 0, 0), CVector(nan, -10, 0)}}, true},
                          Case{"inf", {{CVector(5, 0, 0), CVector(5, -10, inf)}}, true},
                          Case{"no length", {{CVector(5, 0, 0), CVector(5, 0, 0)}}, true},
                          Case{"no length twice", {{CVector(5, 0, 0), CVector(5, 0, 0)}, {CVector(5, 0, 0), CVector(5, 0, 0)}}, true}}) {
        SCOPED_TRACE(c.what);
        CCycles_percage_phases_mill p;
        p.cycle_type = 9;
        auto* profile = new CGrElemTree;
        for (const auto& s : c.segments)
            profile->AddTail(new CSegment_type(s.first, s.second));
        p.SetSweptProfile(profile);
        const std::string out = WriteCyclesPercages(p);
        Record_TakeFailed();
        CCycles_percage_phases_mill back;
        back.cycle_type = 9;
        Read(back, Body(out));
        EXPECT_EQ(Record_TakeFailed(), c.fails) << out;
        if (!c.fails) {
            ASSERT_NE(back.GetSweptProfile(), nullptr);
            // A segment of no length is taken out.
            int kept = 0;
            for (const auto& seg : c.segments)
                kept += seg.first.Dist(seg.second) > 0 ? 1 : 0;
            EXPECT_EQ(back.GetSweptProfile()->GetCount(), kept);
        }
    }
}

TEST(HoleMillPhase, VersionUpgrades)
{
    // Builds the same record under a chosen version, so differences between the results come from
    // the version alone.
    auto block = [](const char* version, const char* typeLine) {
        return std::string(" <version = \"") + version + "\"/>\n" + typeLine +
               "  <DOWN_DIAM=\"abc\", DOWN_ANGLE=\"5\", UP_DIAM=\"0\", UP_ANGLE=\"auto\", HELIC_DIAM=\"7\"\"/>\n"
               "  <R_IN=\"1\", R_OUT=\"0\", OVERLAP=\"0\", ENTRY_ANGLE=\"0\", Precision=\"0.1\"/>\n"
               " </PHASE_CONTOURNAGE>\n";
    };
    const char* type = "  <TYPE = \"1\", DIAM=\"10\", DEPTH=\"12\", ALT=\"0\", ISLAND=\"0\"/>\n";

    CCycles_percage_phases_mill v10;
    // For 1.0 the slope "5" gains a degree sign (byte B0), while "auto" stays as it is. The value
    // "abc" is dropped for "0" with type 1, and the stored precision 0.1 gives way to 0.005.
    Read(v10, block("1.0", type));
    EXPECT_STREQ(v10.plunge_slope.text.GetString(), "5\xB0");
    EXPECT_STREQ(v10.rise_slope.text.GetString(), "auto");
    EXPECT_STREQ(v10.plunge_value.text.GetString(), "0");
    EXPECT_EQ(v10.plunge_value_type, 1);
    EXPECT_DOUBLE_EQ(v10.precision.GetValue(), 0.005);

    CCycles_percage_phases_mill v12;
    // From 1.2 the slope is kept without a sign, but the precision is still replaced.
    Read(v12, block("1.2", type));
    EXPECT_STREQ(v12.plunge_slope.text.GetString(), "5");
    EXPECT_DOUBLE_EQ(v12.precision.GetValue(), 0.005);

    CCycles_percage_phases_mill v13;
    // Under 1.3 the precision is taken from the file, yet the helix diameter 7 is still replaced
    // by Auto; under 1.5 it is kept.
    Read(v13, block("1.3", type));
    EXPECT_STREQ(v13.helix_diameter.text.GetString(), "Auto");
    EXPECT_DOUBLE_EQ(v13.precision.GetValue(), 0.1);

    CCycles_percage_phases_mill v15;
    Read(v15, block("1.5", type));
    EXPECT_STREQ(v15.helix_diameter.text.GetString(), "7");
    EXPECT_STREQ(v15.plunge_value.text.GetString(), "abc");

    CCycles_percage_phases_mill chamfer14;
    // This block does not carry the cycle type, so it must be set before reading. For type 10,
    // version 1.4 replaces the depth 12 by 2, and 1.5 keeps 12.
    chamfer14.cycle_type = 10;
    Read(chamfer14, block("1.4", type));
    EXPECT_EQ(chamfer14.chamfer, 1);
    EXPECT_DOUBLE_EQ(chamfer14.depth.GetValue(), 2);

    CCycles_percage_phases_mill chamfer15;
    chamfer15.cycle_type = 10;
    Read(chamfer15, block("1.5", type));
    EXPECT_DOUBLE_EQ(chamfer15.depth.GetValue(), 12);
}

TEST(HoleMillPhase, CheckPhase)
{
    MessageRecorderPercages boxes;
    CCycles_percage_phases_mill p;
    p.diameter = "0";
    // -1 refuses the phase and 0 accepts it. The tool may be null; the diameter is still checked.
    // A diameter given as "$diam" is accepted without a further box.
    EXPECT_EQ(p.CheckPhase(nullptr), -1);
    ASSERT_EQ(boxes.shown.size(), 1u);
    p.diameter = "$diam";
    EXPECT_EQ(p.CheckPhase(nullptr), 0);
    EXPECT_EQ(boxes.shown.size(), 1u);

    CTool cutter;
    cutter.Family = TOOL_FAMILY_MILL;
    cutter.diameter.SetValue(12);
    p.diameter = "10";
    // A cutter of 12 cannot enter a hole of 10. With island set, the same sizes pass, because the
    // cutter then works around the material.
    EXPECT_EQ(p.CheckPhase(&cutter), -1) << "tool larger than the pocket";
    p.island = 1;
    EXPECT_EQ(p.CheckPhase(&cutter), 0);
    // A helical plunge too small around an island warns only.
    p.plunge_type = 1;
    p.plunge_value = "2";
    const size_t before = boxes.shown.size();
    EXPECT_EQ(p.CheckPhase(&cutter), 0);
    EXPECT_EQ(boxes.shown.size(), before + 1);
}
