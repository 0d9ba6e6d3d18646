/*
 * Checks turning cycles by writing a page to text and reading it back, with hand-written blocks
 * for the older versions the reader still upgrades. A page can also carry raw parametric bytes and
 * a thread profile, which are written or left out according to the cycle type. The remaining tests
 * cover the overlap calculation, the mapping between cycle types and list positions, the
 * description text and validation against a tool. The message box handler and the failed-record
 * flag are shared by the whole program, so the tests that use them restore or clear them.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/CArchive.h"
#include "geometry/ElemRecords.h"
#include "geometry/GrElemTree.h"
#include "geometry/Segment_type.h"
#include "tools/Cycles_tournage.h"
#include "tools/tests/CycleTestUtil.h"

using namespace cycletest;

namespace {

std::string WriteCyclesTournage(CCycles_tournage& page)
{
    return Store([&](CArchive& ar) { page.Serialize(ar); });
}

// Returns what the reader left behind, so an empty string means the block was consumed to its end
// and no further.
std::string ReadCyclesTournage(CCycles_tournage& page, const std::string& block)
{
    return Load(block, [&](CArchive& ar) { page.Serialize(ar); });
}

// Gives the first line that contains the key, or an empty string, which then fails the comparison
// and shows the missing line. Keys need care: BREAK_CHIP also holds the word RETRACT, hence the
// search for "<RETRACT" with its bracket.
std::string LineWith(const std::string& text, const char* key)
{
    for (const std::string& l : Lines(text))
        if (l.find(key) != std::string::npos)
            return l;
    return std::string();
}

} // namespace

TEST(CyclesTournage, NewPageWritesItsDefaults)
{
    CCycles_tournage page;
    const std::string out = WriteCyclesTournage(page);
    const std::vector<std::string> lines = Lines(out);
    // Stops the test here if lines are missing, since the checks below index into the list.
    ASSERT_GE(lines.size(), 14u);
    EXPECT_EQ(lines[0], " <cycle_params>");
    EXPECT_EQ(lines[1], " <VERSION = \"1.5\" />");
    EXPECT_EQ(lines[2], "  <CYCLE TYPE = \"0\" sens = \"0\"  side=\"0\" #Ebauche Balayage />");
    EXPECT_EQ(LineWith(out, "CONTOUR_NUMBER"),
              "  <CONTOUR_NUMBER = \"0.000000\" OFFSETX = \"0\" OFFSETZ = \"0\" CORNER_TYPE=\"0\" "
              "MAX_ANGLE=\"0.000000\" OFFSET_LOCK=\"0\"/>");
    EXPECT_EQ(LineWith(out, "BREAK_CHIP"), "  <BREAK_CHIP TYPE=\"0\" VALUE=\"1\" RETRACT= \"0.\" PAUSE=\"0\"/>");
    EXPECT_EQ(LineWith(out, "<RETRACT"),
              "  <RETRACT TYPE = \"1\" X=\"0\" Z=\"0\" MOVE_ORDER=\"2\" type2 =\"0\" X=\"\" Z=\"\", mo=\"2\"/>");
    // Entry and exit points are written only once they are set, and the thread data only for a
    // threading cycle, so a new page has none of the three.
    EXPECT_EQ(out.find("entry_point"), std::string::npos);
    EXPECT_EQ(out.find("exit_point"), std::string::npos);
    EXPECT_EQ(out.find("THREAD_DATA"), std::string::npos);
    EXPECT_EQ(lines.back(), " </cycle_params>");

    // The second constructor argument is a code of its own: 4 gives cycle type 7, whereas list
    // position 4 stands for type 11.
    CCycles_tournage parting(nullptr, 4, nullptr);
    EXPECT_EQ(parting.cycle_type, 7);
}

TEST(CyclesTournage, WrittenBlockReadsBack)
{
    CCycles_tournage page;
    page.cycle_type = 3;
    page.side = 1;
    page.direction = 2;
    page.pass_count = 4;
    page.OFFSETX = "1/2";
    // The comma, the # and the word VERSION all have a role elsewhere in the record; inside a
    // comment they must come back as plain text.
    page.comment = "Fin, #1 VERSION";
    page.CORRECTOR = 2;
    page.Coupant = 1;
    // Only the start point is set. That is enough for an entry_point line, while the end point
    // stays unset.
    page.start_point = CVector(1, 2, 3);
    page.approach2_type = 3;
    page.approach2_x = "7";
    page.retract_order = 0;
    page.limits_on = 1;
    page.limit_min = "10";
    const std::string out = WriteCyclesTournage(page);
    EXPECT_NE(out.find("<entry_point x="), std::string::npos);

    CCycles_tournage back;
    EXPECT_EQ(ReadCyclesTournage(back, Body(out)), "");
    EXPECT_EQ(back.cycle_type, 3);
    EXPECT_EQ(back.side, 1);
    EXPECT_EQ(back.direction, 2);
    EXPECT_EQ(back.pass_count, 4);
    EXPECT_STREQ(back.OFFSETX.text.GetString(), "1/2");
    EXPECT_DOUBLE_EQ(back.OFFSETX.GetValue(), 0.5);
    EXPECT_STREQ(back.comment.GetString(), "Fin, #1 VERSION");
    EXPECT_DOUBLE_EQ(back.read_version, 1.5);
    EXPECT_EQ(back.CORRECTOR, 2);
    EXPECT_EQ(back.Coupant, 1);
    EXPECT_DOUBLE_EQ(back.start_point.y, 2);
    // An unset point holds a huge coordinate instead of zero, because zero is a valid position.
    EXPECT_GT(back.end_point.x, 1e300);
    EXPECT_EQ(back.approach2_type, 3);
    EXPECT_DOUBLE_EQ(back.approach2_x.GetValue(), 7);
    EXPECT_EQ(back.retract_order, 0);
    EXPECT_EQ(back.limits_on, 1);
    EXPECT_DOUBLE_EQ(back.limit_min.GetValue(), 10);
}

// These blocks have no VERSION line, so the reader applies its oldest rules: it renumbers some
// cycle types and overrides fields whatever the text says.
TEST(CyclesTournage, OlderBlocksAreUpgraded)
{
    struct Case {
        // Type 3 becomes 0 with side 2, types 4 and 12 move down by one, and type 2 stays, which
        // shows that the renumbering is not a plain shift.
        int typeIn, typeOut, sideOut;
    } cases[] = {{3, 0, 2}, {4, 3, 0}, {12, 11, 0}, {2, 2, 0}};
    for (const Case& c : cases) {
        const std::string block = "  <CYCLE TYPE = \"" + std::to_string(c.typeIn) +
                                  "\" sens = \"0\"  side=\"0\" />\n"
                                  "  <CYCLE_PARAMETERS_1 MACH_ANGLE= \"\" MAX_BACK_ANGLE=\"0\" CORRECTOR=\"2\" Coupant=\"1\"/>\n"
                                  "  <APPROACH TYPE = \"0\" X=\"5\" Z=\"6\" MOVES_ORDER=\"1\" type2 =\"2\" X=\"3\" Z=\"4\" mo=\"1\"/>\n"
                                  "  <RETRACT TYPE = \"0\" X=\"5\" Z=\"6\" MOVE_ORDER=\"0\" type2 =\"2\" X=\"3\" Z=\"4\", mo=\"1\"/>\n"
                                  " </cycle_params>\n";
        CCycles_tournage page;
        ReadCyclesTournage(page, block);
        EXPECT_EQ(page.cycle_type, c.typeOut) << c.typeIn;
        EXPECT_EQ(page.side, c.sideOut) << c.typeIn;
        // The text says Coupant 1, retract order 0 and second moves of type 2, yet the page ends
        // up with 0, 1 and 0: without a version these values are not taken over.
        EXPECT_EQ(page.Coupant, 0);
        EXPECT_EQ(page.retract_order, 1);
        EXPECT_EQ(page.approach_order, 1);
        EXPECT_EQ(page.approach2_type, 0);
        EXPECT_EQ(page.retract2_type, 0);
        // The rule looks at the type after renumbering. Input 4 becomes 3 and keeps corrector 2;
        // input 3 becomes 0 and falls back to 1. Testing the type before the upgrade would swap
        // the two.
        EXPECT_EQ(page.CORRECTOR, c.typeOut == 3 ? 2 : 1) << "only types 3, 7 and 10 keep corrector 2";
    }

    const char* rest = "  <CYCLE TYPE = \"7\" sens = \"0\"  side=\"0\" />\n"
                       "  <CYCLE_PARAMETERS_1 MACH_ANGLE= \"\" MAX_BACK_ANGLE=\"0\" CORRECTOR=\"2\" Coupant=\"1\"/>\n"
                       "  <APPROACH TYPE = \"0\" X=\"5\" Z=\"6\" MOVES_ORDER=\"1\" type2 =\"2\" X=\"3\" Z=\"4\" mo=\"1\"/>\n"
                       "  <RETRACT TYPE = \"0\" X=\"5\" Z=\"6\" MOVE_ORDER=\"0\" type2 =\"2\" X=\"3\" Z=\"4\", mo=\"1\"/>\n"
                       " </cycle_params>\n";
    CCycles_tournage v13;
    // From 1.3 on, type 7, Coupant 1 and retract order 0 are taken as written, but the second
    // approach and retract are still ignored.
    ReadCyclesTournage(v13, std::string(" <VERSION = \"1.3\" />\n") + rest);
    EXPECT_EQ(v13.cycle_type, 7);
    EXPECT_EQ(v13.CORRECTOR, 2);
    EXPECT_EQ(v13.Coupant, 1);
    EXPECT_EQ(v13.retract_order, 0);
    EXPECT_EQ(v13.approach2_type, 0);
    EXPECT_EQ(v13.retract2_type, 0);

    CCycles_tournage v14;
    // From 1.4 the second moves count as well. X and Z occur twice on the line, so the reader has
    // to take the pair after type2: 3 for the approach X, not the 5 of the first move.
    ReadCyclesTournage(v14, std::string(" <VERSION = \"1.4\" />\n") + rest);
    EXPECT_EQ(v14.Coupant, 1);
    EXPECT_EQ(v14.approach2_type, 2);
    EXPECT_DOUBLE_EQ(v14.approach2_x.GetValue(), 3);
    EXPECT_EQ(v14.approach2_order, 1);
    EXPECT_EQ(v14.retract2_type, 2);
    EXPECT_DOUBLE_EQ(v14.retract2_z.GetValue(), 4);
}

TEST(CyclesTournage, SpecialThreadBinaryDataRoundTrips)
{
    CCycles_tournage page;
    page.cycle_type = 9;
    std::string bytes(1200, 'a');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 37);
    // Places the awkward bytes on purpose: a zero at the start, line ends and a quote in the
    // middle, and an LF as the last byte, just ahead of the newline that the format adds itself.
    bytes[0] = 0x00;
    bytes[10] = 0x0A;
    bytes[11] = 0x0D;
    bytes[12] = '"';
    bytes[1199] = 0x0A;
    page.SetParametricData(reinterpret_cast<const BYTE*>(bytes.data()), 1200);
    CGrElemTree* profile = new CGrElemTree;
    profile->AddTail(new CSegment_type(CVector(0, 0, 0), CVector(1, 2, 0)));
    page.SetThreadProfile(profile);
    page.STEP = "1.5";
    const std::string out = WriteCyclesTournage(page);
    const std::string open = " <PARAMETRICS_DATA version=\"1.0\" ToBeReversed=0>\n";
    const size_t at = out.find(open);
    ASSERT_NE(at, std::string::npos);
    const size_t data = at + open.size();
    // B0 04 00 00 is 0x04B0 = 1200, lowest byte first. The closing tag therefore starts 4 + 1200 =
    // 1204 bytes after the opening line.
    EXPECT_EQ(out.substr(data, 4), std::string("\xB0\x04\x00\x00", 4));
    EXPECT_EQ(out.substr(data + 4, 1200), bytes);
    EXPECT_EQ(out.substr(data + 1204, 22), "\n </PARAMETRICS_DATA>\n");
    EXPECT_NE(out.find(" <THREAD_PROFILE version=\"1.0\" />"), std::string::npos);

    CCycles_tournage back;
    // The line behind the block must survive, which fails if the reader miscounts the binary part
    // by even one byte.
    EXPECT_EQ(ReadCyclesTournage(back, Body(out) + "after\n"), "after\n");
    ASSERT_EQ(back.GetParametricData().size(), 1200u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(back.GetParametricData().data()), 1200), bytes);
    ASSERT_NE(back.GetThreadProfile(), nullptr);
    EXPECT_EQ(back.GetThreadProfile()->GetCount(), 1);
    EXPECT_STREQ(back.STEP.text.GetString(), "1.5");

    // Copies carry both; a threading cycle writes neither.
    CCyclesUsi* clone = back.Clone();
    auto* c = dynamic_cast<CCycles_tournage*>(clone);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetParametricData().size(), 1200u);
    ASSERT_NE(c->GetThreadProfile(), nullptr);
    // Different head elements show that the profile was duplicated; with a shared one, deleting
    // the clone would take it from the original.
    EXPECT_NE(c->GetThreadProfile()->GetHead(), back.GetThreadProfile()->GetHead());
    // Type 5 writes THREAD_DATA in place of the chip-breaking line. The clone still holds the
    // bytes and the profile; they are only left out of the text.
    c->cycle_type = 5;
    const std::string thread = WriteCyclesTournage(*c);
    EXPECT_NE(thread.find("<THREAD_DATA"), std::string::npos);
    EXPECT_EQ(thread.find("BREAK_CHIP"), std::string::npos);
    EXPECT_EQ(thread.find("PARAMETRICS_DATA"), std::string::npos);
    EXPECT_EQ(thread.find("THREAD_PROFILE"), std::string::npos);
    delete clone;
}

TEST(CyclesTournage, DamagedParametricLengthIsRefused)
{
    // A length far beyond the file: no allocation, an empty buffer, the record reported damaged.
    const std::string block = " <VERSION = \"1.5\" />\n  <CYCLE TYPE = \"9\" sens = \"0\"  side=\"0\" />\n"
                              " <PARAMETRICS_DATA version=\"1.0\" ToBeReversed=0>\n" +
                              std::string("\xFF\xFF\xFF\xF0", 4) + "xyz\n </PARAMETRICS_DATA>\n </cycle_params>\n";
    // Taking the flag also resets it, so failures from earlier reads do not count here.
    Record_TakeFailed();
    CCycles_tournage page;
    // Old content is put in first to show that a refused length empties the buffer rather than
    // leaving the previous bytes.
    page.SetParametricData(reinterpret_cast<const BYTE*>("old"), 3);
    ReadCyclesTournage(page, block);
    EXPECT_TRUE(page.GetParametricData().empty());
    EXPECT_TRUE(Record_TakeFailed());
    // The damage is confined to the binary part: the cycle type read before it is kept.
    EXPECT_EQ(page.cycle_type, 9);

    // A length that fits just reads.
    const std::string fine = " <PARAMETRICS_DATA version=\"1.0\" ToBeReversed=0>\n" + std::string("\x03\x00\x00\x00", 4) +
                             "abc\n </PARAMETRICS_DATA>\n </cycle_params>\n";
    CCycles_tournage ok;
    ReadCyclesTournage(ok, fine);
    EXPECT_EQ(ok.GetParametricData().size(), 3u);
    EXPECT_FALSE(Record_TakeFailed());
}

TEST(CyclesTournage, OverlapToStep)
{
    // With a width of 10, "2" is an overlap, 10 - 2 = 8, and "-3" gives the step itself, 3.
    // Percentages follow the same rule: "30%" gives 7 and "-30%" gives 3. In any letter case, auto
    // switches to the second text: "50%" gives 5 and "-4" gives 6. An empty or unreadable text
    // means no overlap, 10.
    struct Case {
        const char* text;
        const char* def;
        double expected;
    } cases[] = {{"", "", 10}, {"2", "", 8}, {"-3", "", 3}, {"30%", "", 7}, {"-30%", "", 3},
                 {"auto", "50%", 5}, {"AUTO", "-4", 6}, {"x", "", 10}};
    for (const Case& c : cases)
        EXPECT_NEAR(Overlap_To_Step_D(c.text, c.def, 10), c.expected, 1e-9) << c.text;
}

TEST(CyclesTournage, ListPositionsAndProtocol)
{
    // The list order differs from the type numbers: type 8 comes first and type 7 last. Values
    // outside the range give -1 in both directions.
    EXPECT_EQ(Turn_Type_To_ListPos(8), 0);
    EXPECT_EQ(Turn_Type_To_ListPos(7), 12);
    EXPECT_EQ(Turn_Type_To_ListPos(13), -1);
    EXPECT_EQ(Turn_ListPos_To_Type(4), 11);
    EXPECT_EQ(Turn_ListPos_To_Type(-1), -1);
    // Going there and back for types 0 to 12 proves that no two share a position, which separate
    // samples could not show.
    for (int t = 0; t <= 12; ++t)
        EXPECT_EQ(Turn_ListPos_To_Type(Turn_Type_To_ListPos(t)), t);

    CCycles_tournage page;
    page.approach_order = 1;
    page.retract_order = 3;
    page.retract2_order = 0;
    int a = -1, b = -1;
    page.GetTypes(a, b);
    EXPECT_EQ(a, 1);
    // The second result is the order of the last retract move in use. With no second retract it is
    // retract_order, 3; once retract2_type is set, it is retract2_order, 0.
    EXPECT_EQ(b, 3);
    page.retract2_type = 2;
    page.GetTypes(a, b);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(page.GetDialogId(), 30112);

    page.approach_x = "12.5";
    page.OFFSETZ = "0.2";
    page.OFFSETX = "0.4";
    EXPECT_STREQ(page.GetDescription(1, 3).GetString(), "XX Ebauche Balayage X12.500 Y0.000 ZOf0.200 Of0.400 T3");
    // A comment replaces the built-in name of the cycle. For type 5 the "Of" part disappears
    // although OFFSETX is still 0.4.
    page.cycle_type = 5;
    page.comment = "Filet M10";
    EXPECT_STREQ(page.GetDescription(0, 3).GetString(), "Filet M10 X12.500 Y0.000 ZOf0.200 T3");
}

TEST(CyclesTournage, ValidateRefusesPassesWithoutDepth)
{
    std::vector<std::string> shown;
    // The handler writes into a local list, so the previous one has to be put back before the test
    // ends.
    auto previous = SetMessageBoxHandler([&](const MessageBoxRequest& r) {
        shown.push_back(r.text.str());
        return IDOK;
    });
    CTool tool;
    tool.cut_conditions.DSD = "0";
    CCycles_tournage page;
    // With "auto" the pass depth comes from the tool's DSD: 0 is refused, and changing only the
    // tool to 1.5 makes the same page valid.
    page.Z_PROF_PASS = "auto";
    page.pass_count = 0;
    EXPECT_FALSE(page.Validate(&tool));
    ASSERT_EQ(shown.size(), 1u);
    tool.cut_conditions.DSD = "1.5";
    EXPECT_TRUE(page.Validate(&tool));
    // Several passes with a depth are accepted; without one, refused.
    page.pass_count = 3;
    EXPECT_TRUE(page.Validate(&tool));
    // An explicit "0" is not replaced by the tool's 1.5, so three passes have no depth to share. A
    // single pass does not need one and is accepted below.
    page.Z_PROF_PASS = "0";
    EXPECT_FALSE(page.Validate(&tool));
    page.pass_count = 1;
    EXPECT_TRUE(page.Validate(&tool));
    page.pass_count = 3;
    // Type 4 passes with the same three passes and zero depth, so the rule depends on the cycle
    // type.
    page.cycle_type = 4;
    EXPECT_TRUE(page.Validate(&tool));
    // Threading shares its passes out over the thread's depth ("Profondeur filets"), whatever
    // the last pass's depth: five passes on a thread 0.7078 deep, refused only without a depth.
    page.cycle_type = 5;
    page.pass_count = 5;
    page.Z_PROF_PASS = "auto";
    tool.cut_conditions.DSD = "0";
    page.DEPTH = "0.7078";
    // Empties the list so that the count below covers the threading checks alone: none for the
    // accepted page, one for the refused.
    shown.clear();
    EXPECT_TRUE(page.Validate(&tool));
    page.DEPTH = "0";
    EXPECT_FALSE(page.Validate(&tool));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("Nombre de passes"), std::string::npos);
    SetMessageBoxHandler(previous);
}
