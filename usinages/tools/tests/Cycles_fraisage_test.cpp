/*
 * Checks how a page of machining cycle parameters is written as a text block and read back,
 * including blocks in older forms, and what is derived from it: steps, descriptions, list cells
 * and renumbered groups. Round trips go from Write through Body, which drops the opening line, to
 * ReadCyclesFraisage, and often back to Write for a byte comparison. Older forms are spelled out
 * by hand and checked field by field. Tests that need a document, tool lists or an edited
 * definition set global state and undo it before they end.
 */
#include <gtest/gtest.h>

#include <string>

#include "CycleTestUtil.h"
#include "tools/Cycles_fraisage.h"
#include "tools/Tool.h"

using namespace cycletest;

namespace {

// Serialize is not const because it serves both directions; the cast is there so a const page can
// be written. Store supplies a storing archive.
std::string Write(const CCycles_fraisage& page)
{
    return Store([&](CArchive& ar) { const_cast<CCycles_fraisage&>(page).Serialize(ar); });
}

// Reads the block's lines (the opening line already consumed); returns what is left.
std::string ReadCyclesFraisage(CCycles_fraisage& page, const std::string& body, BYTE* state = nullptr)
{
    // state is passed on even when null; a test that has a STATE line in its block passes a byte
    // to receive it.
    return Load(body, [&](CArchive& ar) { page.SerializeParams(ar, state); });
}

// Picks values that mostly differ from the defaults, so a field lost in writing, reading or
// copying shows up. The levels are appended, so the page should come in with none.
void Populate(CCycles_fraisage& p)
{
    p.strategy = 15;
    p.sens = 1;
    // The comma, the # and the word VERSION also occur in the block's own syntax, so this text
    // shows that a quoted comment is not taken for any of them.
    p.comment = "Passe, finition #2 VERSION";
    p.tolerance = "0.05";
    p.island_geometry = 1;
    p.contour_number = 3;
    p.side_offset = "0.5";
    p.corner_type = 2;
    p.max_angle = "30";
    p.island_offset = "0.2";
    p.lock_on = 0;
    p.corrector = 2;
    p.feed_modulation = 1;
    p.tabs_on = 1;
    p.z_priority = 1;
    p.depth_offset = 1.25;
    p.entry_type = 1;
    p.entry_corrector_distance = 2;
    p.entry_shift_distance = 3;
    p.entry_radius = 4;
    p.entry_point.Set(1.5, -2.25, 3);
    p.exit_type = 1;
    p.exit_corrector_distance = 5;
    p.exit_shift_distance = 6;
    p.exit_radius = 7;
    p.exit_point.Set(-10, 20, 0);
    p.overlap = "40%";
    p.smoothing_radius = 0.5;
    p.inc_plunge = 0.3;
    p.prof_pass_type = 3;
    p.z_pass_number = 4;
    p.z_prof_pass = "1.5";
    p.contact_position = "Haut-0.2";
    // Gives -0.5, -1.0 and so on down to -11.5. With ten levels to a line, 23 make two full lines
    // and one of three.
    for (int i = 0; i < 23; ++i)
        p.levels.push_back(-0.5 * (i + 1));
    p.plunge_position = 2;
    p.plunge_x = 10;
    p.plunge_y = 20;
    p.plunge_z = 5;
    p.plunge_type = 4;
    p.ramp_angle = "10";
    p.plunge_value = "3";
    p.plunge_length = "8";
    p.plunge_shape = 1;
    p.retract_position = 0;
    p.retract_x = 1;
    p.retract_y = 2;
    p.retract_type = 2;
    p.retract_value = "1";
    p.retract_shape = 1;
    p.island_groups = {3, 12};
}

// Compared byte for byte, so the spacing, the stray commas and spellings such as SMOTHING_RADIUS
// are part of the format. Level, entry point, exit point, contact position and island list lines
// are absent, as a default page does not write them.
const char kDefaultBlock[] =
    " <cycle_params>\n"
    " <VERSION = 7.5 />\n"
    "  <CYCLE TYPE = \"0\" sens = \"0\" #Escargot />\n"
    "  <CYCLE_COMMENT COMM= \"\" />\n"
    "  <TOLERANCE = \"0.1\" />\n"
    "  <ISLAND GEOMETRY = \"0\" />\n"
    "  <CONTOUR_NUMBER = \"0.000000\" OFFSET = \"0\" CORNER_TYPE=\"0\" MAX_ANGLE=\"0.000000\" OFFSET2=\"0\" "
    "LOCK_ON=\"1\"/>\n"
    "  <CORRECTOR ON = \"0\" FEED_MODULATION=\"0\" TABS_STATE=\"0\", Z_PRIORITY=\"0\"/>\n"
    "  <DEPTH OFFSET = \"0.000000\" />\n"
    "  <ENTRY TYPE = \"0\" CORRECTOR_DISTANCE = \"0.000000\" SHIFT_DISTANCE = \"0.000000\" RADIUS = \"0.000000\" />\n"
    "  <EXIT TYPE = \"0\" CORRECTOR_DISTANCE = \"0.000000\" SHIFT_DISTANCE = \"0.000000\" RADIUS = \"0.000000\" />\n"
    "  <OVERLAP = \"Auto\", SMOTHING_RADIUS=\"0.000000\"/>\n"
    "  <INC PLUNGE = \"0.000000\" />\n"
    "  <PROF PASS TYPE = \"2\" />\n"
    "  <Z PASS NUMBER = \"1\" />\n"
    "  <Z PROF PASS = \"\" />\n"
    "  <zplunge POS = \"0\" X=\"0.000000\" Y=\"0.000000\" Z=\"2.000000\" TYPE=\"0\" RAMPEANG=\"Auto\" VALUE=\"0\" "
    "ANGATTK=\"\" SHAPE=\"0\"/>\n"
    "  <zretract TYPE = \"3\" X=\"0.000000\" Y=\"0.000000\" TYPE=\"0\" VALUE=\"\" SHAPE=\"0\"/>\n"
    " </cycle_params>\n";

} // namespace

TEST(Cycles_fraisage, DefaultPageWritesTheDocumentedBlock)
{
    CCycles_fraisage page(nullptr, 0, nullptr, 0.0, 0.0);
    EXPECT_EQ(Write(page), kDefaultBlock);
    EXPECT_EQ(page.GetDialogId(), 30116);
    int first = -1, second = -1;
    page.GetTypes(first, second);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST(Cycles_fraisage, FullyPopulatedBlockRoundTripsByteForByte)
{
    CCycles_fraisage page(nullptr, 0, nullptr, 0.0, 0.0);
    Populate(page);
    const std::string written = Write(page);

    CCycles_fraisage back(nullptr, 0, nullptr, 0.0, 0.0);
    EXPECT_EQ(ReadCyclesFraisage(back, Body(written) + "after\n"), "after\n"); // stops at its closing line
    // Comparing the second writing covers the written fields in one go. The single checks that
    // follow catch a mistake that reader and writer share, which would cancel out here.
    EXPECT_EQ(Write(back), written);

    EXPECT_EQ(back.comment, "Passe, finition #2 VERSION");
    EXPECT_EQ(back.strategy, 15);
    EXPECT_EQ(back.sens, 1);
    EXPECT_EQ(back.lock_on, 0);
    EXPECT_EQ(back.island_offset.text, "0.2");
    EXPECT_EQ(back.z_priority, 1);
    EXPECT_EQ(back.contact_position.text, "Haut-0.2");
    EXPECT_DOUBLE_EQ(back.entry_point.y, -2.25);
    EXPECT_EQ(back.island_groups, (std::vector<int>{3, 12}));
    ASSERT_EQ(back.levels.size(), 23u);
    for (int i = 0; i < 23; ++i)
        EXPECT_DOUBLE_EQ(back.levels[static_cast<size_t>(i)], -0.5 * (i + 1)) << i;
}

TEST(Cycles_fraisage, LevelsAreWrittenTenToALine)
{
    CCycles_fraisage page(nullptr, 0, nullptr, 0.0, 0.0);
    for (int i = 0; i < 23; ++i)
        page.levels.push_back(i);
    // Only the level lines are kept, so the check does not depend on the rest of the block.
    std::vector<std::string> levelLines;
    for (const std::string& l : Lines(Write(page)))
        if (l.find("<Z LEVELS_") != std::string::npos)
            levelLines.push_back(l);
    ASSERT_EQ(levelLines.size(), 3u);
    // The number after LEVELS_ counts lines from 1, while the keys count levels from 0 and run on
    // across lines, so the third line starts at 20. rfind with position 0 tests for a prefix.
    EXPECT_EQ(levelLines[0].rfind("  <Z LEVELS_1 0=\"0.000000\",1=\"1.000000\",", 0), 0u);
    EXPECT_NE(levelLines[0].find(",9=\"9.000000\"/>"), std::string::npos);
    EXPECT_EQ(levelLines[1].rfind("  <Z LEVELS_2 10=\"10.000000\",", 0), 0u);
    EXPECT_NE(levelLines[1].find(",19=\"19.000000\"/>"), std::string::npos);
    EXPECT_EQ(levelLines[2], "  <Z LEVELS_3 20=\"20.000000\",21=\"21.000000\",22=\"22.000000\"/>");
}

TEST(Cycles_fraisage, OptionalLinesFollowTheirConditions)
{
    CCycles_fraisage page(nullptr, 0, nullptr, 0.0, 0.0);
    page.strategy = 6;
    // The contact position is set but not written, since strategy 6 does not call for it. The same
    // text appears below once the strategy is 15.
    page.contact_position = "Bas";
    std::string w = Write(page);
    EXPECT_EQ(w.find("<entry_point"), std::string::npos);
    EXPECT_EQ(w.find("<exit_point"), std::string::npos);
    EXPECT_EQ(w.find("<POS_PT_CONTACT"), std::string::npos);
    EXPECT_EQ(w.find("ISLAND LIST"), std::string::npos);

    page.strategy = 15;
    page.exit_point.Set(1, 2, 3);
    w = Write(page);
    EXPECT_NE(w.find("  <POS_PT_CONTACT = \"Bas\" />\n"), std::string::npos);
    // Point coordinates are padded on the left to 15 characters, unlike the numbers on the other
    // lines.
    EXPECT_NE(w.find("  <exit_point x=\"       1.000000\" y=\"       2.000000\" z=\"       3.000000\"/>\n"),
              std::string::npos);
    EXPECT_EQ(w.find("<entry_point"), std::string::npos);

    // ReadCyclesFraisage back: the start point stays unset, the end point is restored.
    CCycles_fraisage back(nullptr, 0, nullptr, 0.0, 0.0);
    ReadCyclesFraisage(back, Body(w));
    // An entry point that was never set has UNSET in x and produces no line, so reading leaves it
    // unset instead of turning it into 0, 0, 0.
    EXPECT_EQ(back.entry_point.x, CCycles_fraisage::UNSET);
    EXPECT_DOUBLE_EQ(back.exit_point.z, 3.0);
    EXPECT_EQ(back.contact_position.text, "Bas");
}

TEST(Cycles_fraisage, BlockWithoutVersionIsQuotedConvertedAndRaised)
{
    struct Case {
        const char* version; // "" for none
        int written;
        int strategy;
        int sens;
    };
    // Older type numbers carry both strategy and direction, and their meaning depends on the
    // version: 5 becomes strategy 6 with sens 0 when there is no version line, but strategy 6 with
    // sens 1 at 1.3. At 2.1 the type 9 becomes strategy 7.
    const Case cases[] = {
        {"", 0, 0, 0}, {"", 1, 2, 0}, {"", 3, 5, 0}, {"", 4, 6, 1}, {"", 5, 6, 0},
        {"", 6, 7, 1}, {"", 8, 8, 0}, {"1.3", 5, 6, 1}, {"1.3", 7, 7, 1}, {"2.1", 9, 7, 0},
    };
    for (const Case& c : cases) {
        std::string body;
        if (*c.version)
            body += std::string(" VERSION = ") + c.version + "\n";
        body += "CYCLE TYPE = " + std::to_string(c.written) + "\n";
        // The 2.1 case replaces the lines built so far, because it uses the bracketed and quoted
        // form with a separate sens.
        if (std::string(c.version) == "2.1")
            body = " <VERSION = 2.1 />\n  <CYCLE TYPE = \"" + std::to_string(c.written) + "\" sens = \"0\" />\n";
        // Shared by all cases. Pass type 1 is raised to 2, the decimal comma in 1,5 is read as 1.5
        // and the text after # is dropped. The line that starts with ! is skipped, so the pass
        // number stays 4 and does not become 9.
        body += "PROF PASS TYPE = 1\nZ PASS NUMBER = 4\nDEPTH OFFSET = 1,5 # mm\n! Z PASS NUMBER = 9\nCYCLE END\n";
        CCycles_fraisage page(nullptr, 0, nullptr, 0.0, 0.0);
        // Set away from 0.1, or the last check would pass without any reset.
        page.tolerance = "5";
        ReadCyclesFraisage(page, body);
        SCOPED_TRACE(std::string(c.version) + " " + std::to_string(c.written));
        EXPECT_EQ(page.strategy, c.strategy);
        EXPECT_EQ(page.sens, c.sens);
        EXPECT_EQ(page.prof_pass_type, 2);
        EXPECT_EQ(page.z_pass_number, 4);
        EXPECT_DOUBLE_EQ(page.depth_offset, 1.5);
        EXPECT_DOUBLE_EQ(page.tolerance.value, 0.1); // "CYCLE TYPE" resets it
    }
}

TEST(Cycles_fraisage, Version72ReadsTabsButNotZPriority)
{
    const std::string body =
        " <VERSION = 7.2 />\n"
        "  <CONTOUR_NUMBER = \"2.000000\" OFFSET = \"0.2500\" CORNER_TYPE=\"1\" MAX_ANGLE=\"45.000000\" "
        "OFFSET2=\"0.7\" LOCK_ON=\"0\"/>\n"
        "  <CORRECTOR ON = \"1\" FEED_MODULATION=\"1\" TABS_STATE=\"1\", Z_PRIORITY=\"1\"/>\n"
        " </cycle_params>\n";
    CCycles_fraisage page(nullptr, 0, nullptr, 0.0, 0.0);
    // Starts at 0 and the block says 0 as well, so the 1 expected below can only come from the
    // rule for this version.
    page.lock_on = 0;
    ReadCyclesFraisage(page, body);
    EXPECT_DOUBLE_EQ(page.contour_number, 2.0);
    // The side offset loses its trailing zeros, 0.2500 becoming 0.25, while the maximum angle
    // keeps its text as written.
    EXPECT_EQ(page.side_offset.text, "0.25");
    EXPECT_EQ(page.corner_type, 1);
    EXPECT_EQ(page.max_angle.text, "45.000000");
    EXPECT_EQ(page.corrector, 1);
    EXPECT_EQ(page.feed_modulation, 1);
    EXPECT_EQ(page.tabs_on, 1);
    EXPECT_EQ(page.z_priority, 0);
    // At 7.2 the OFFSET2 value 0.7 is ignored and the island offset follows the side offset, which
    // goes with the lock being on.
    EXPECT_EQ(page.island_offset.text, page.side_offset.text);
    EXPECT_EQ(page.lock_on, 1);

    // 7.4 reads the island allowance and the lock, and still no Z priority.
    CCycles_fraisage later(nullptr, 0, nullptr, 0.0, 0.0);
    std::string body74 = body;
    // Only the version number changes, so every difference in the result comes from the version.
    body74.replace(body74.find("7.2"), 3, "7.4");
    ReadCyclesFraisage(later, body74);
    EXPECT_EQ(later.island_offset.text, "0.7");
    EXPECT_EQ(later.lock_on, 0);
    EXPECT_EQ(later.z_priority, 0);
}

TEST(Cycles_fraisage, TextsWithQuotesAndLineBreaksRoundTrip)
{
    CCycles_fraisage page(nullptr, 0, nullptr, 0.0, 0.0);
    // Quotes and line breaks are what could end a value or a line too early. The quote at the very
    // end of the overlap and retract texts stands right before the closing quote.
    page.comment = "tour \"A\"\r\nsuite";
    page.overlap = "5\"";
    page.retract_value = "1\"";
    const std::string w = Write(page);
    EXPECT_EQ(w.find("\r"), std::string::npos);
    // The same number of lines as the default block shows that the break inside the comment did
    // not split its line.
    EXPECT_EQ(Lines(w).size(), Lines(kDefaultBlock).size());
    CCycles_fraisage back(nullptr, 0, nullptr, 0.0, 0.0);
    ReadCyclesFraisage(back, Body(w));
    EXPECT_EQ(back.comment, page.comment);
    EXPECT_EQ(back.overlap, page.overlap);
    EXPECT_EQ(back.retract_value.text, page.retract_value.text);
    EXPECT_EQ(Write(back), w);
}

TEST(Cycles_fraisage, OverlapToStep)
{
    struct Case {
        const char* text;
        const char* def;
        double D, R, step;
    };
    // A plain text is an overlap taken off 10: "30%" gives 7 and "2" gives 8. With a minus sign it
    // is the step itself: "-3" and "-30%" both give 3. "auto", in any case, turns to the default,
    // where the signs work the other way round: "30%" gives 3 and "-4" gives 6. An empty or
    // unreadable text gives the full 10, and so does a default that is itself "auto".
    const Case cases[] = {
        {"auto", "50%", 10, 0, 5},  {"30%", "", 10, 0, 7},   {"-3", "", 10, 0, 3},
        {"2", "", 10, 0, 8},        {"", "50%", 10, 0, 10},  {"AUTO", "30%", 10, 0, 3},
        {"-30%", "", 10, 0, 3},     {"50%", "", 10, 2, 7},   {"50%", "", 10, 5, 5},
        {"auto", "-4", 10, 0, 6},   {"x", "", 10, 0, 10},    {"Auto", "auto", 10, 0, 10},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Overlap_To_Step(c.text, c.def, c.D, c.R), c.step, 1e-9) << c.text << " / " << c.def;
}

TEST(Cycles_fraisage, ConstructionByContextAndOwner)
{
    // The last two arguments become the plunge position in X and Y. Context 0 without an owner
    // gives strategy 0 and retract position 3.
    CCycles_fraisage pocket(nullptr, 0, nullptr, 3.0, 4.0);
    EXPECT_EQ(pocket.strategy, 0);
    EXPECT_EQ(pocket.plunge_position, 0);
    EXPECT_EQ(pocket.retract_position, 3);
    EXPECT_DOUBLE_EQ(pocket.plunge_x, 3.0);
    EXPECT_DOUBLE_EQ(pocket.plunge_y, 4.0);
    EXPECT_EQ(pocket.ramp_angle.text, "Auto");
    EXPECT_EQ(pocket.entry_point.x, CCycles_fraisage::UNSET);

    // Contexts 1 to 3 share strategy 7 and position 1 for plunge and retract; only context 1 keeps
    // island geometry at 0.
    for (BYTE context : {1, 2, 3}) {
        CCycles_fraisage p(nullptr, context, nullptr, 0.0, 0.0);
        EXPECT_EQ(p.strategy, 7) << int(context);
        EXPECT_EQ(p.plunge_position, 1);
        EXPECT_EQ(p.retract_position, 1);
        EXPECT_EQ(p.exit_type, 1);
        EXPECT_EQ(p.island_geometry, context == 1 ? 0 : 1);
    }

    TestOperation withBoundary;
    // Having a swept section on the owner changes part of the context 0 defaults: island geometry,
    // plunge position and exit type become 1, while strategy 0 and retract position 3 stay.
    withBoundary.sweptSection = new CGrElemTree;
    CCycles_fraisage bounded(nullptr, 0, &withBoundary, 0.0, 0.0);
    EXPECT_EQ(bounded.strategy, 0);
    EXPECT_EQ(bounded.island_geometry, 1);
    EXPECT_EQ(bounded.plunge_position, 1);
    EXPECT_EQ(bounded.exit_type, 1);
    EXPECT_EQ(bounded.retract_position, 3);
}

TEST(Cycles_fraisage, CloneCopiesEverythingButTheOwner)
{
    TestOperation owner;
    CCycles_fraisage page(nullptr, 2, &owner, 0.0, 0.0);
    Populate(page);
    // Set and checked separately, because Populate does not touch it.
    page.old_plunge_value = 4.5;
    CCyclesUsi* clone = page.Clone();
    auto* copy = dynamic_cast<CCycles_fraisage*>(clone);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->owner, nullptr);
    EXPECT_EQ(copy->context, 2);
    EXPECT_DOUBLE_EQ(copy->old_plunge_value, 4.5);
    EXPECT_EQ(Write(*copy), Write(page));
    // Changing the copy's lists must leave the page alone, which proves that they are not shared:
    // the page still has two groups and -0.5 as its first level.
    copy->island_groups.push_back(99);
    copy->levels[0] = 7;
    EXPECT_EQ(page.island_groups.size(), 2u);
    EXPECT_DOUBLE_EQ(page.levels[0], -0.5);

    // CopyFrom keeps the target's owner.
    TestOperation other;
    CCycles_fraisage target(nullptr, 0, &other, 0.0, 0.0);
    target.CopyFrom(page);
    EXPECT_EQ(target.owner, &other);
    EXPECT_EQ(Write(target), Write(page));
    // The caller owns what Clone returns. It is deleted through the base pointer, after the last
    // use of copy.
    delete clone;
}

TEST(Cycles_fraisage, RemapGroupsTakesTheFirstMatch)
{
    // The constructor registers this object as the machining document, which is where RemapGroups
    // finds the two number tables.
    FakeDocument doc;
    // The old number 3 occurs twice, paired with 30 and 31, and the first pair wins. Group 4 is
    // not in the table and keeps its number; 5 becomes 50.
    doc.oldNumbers = {5, 3, 3};
    doc.newNumbers = {50, 30, 31};
    CCycles_fraisage page(nullptr, 0, nullptr, 0.0, 0.0);
    page.island_groups = {3, 4, 5};
    page.RemapGroups();
    EXPECT_EQ(page.island_groups, (std::vector<int>{30, 4, 50}));
}

TEST(Cycles_fraisage, DescriptionAndListRow)
{
    CCycles_fraisage page(nullptr, 0, nullptr, 12.5, -3.0);
    page.depth_offset = 0.2;
    page.side_offset = "0.5";
    // With pass type 2, a pass number of 0 is still described as one pass, hence NbP:1 below.
    page.z_pass_number = 0;
    EXPECT_EQ(page.GetDescription(0, 7), "Escargot X12.500 Y-3.000 Z2.000 NbP:1 ZOf0.200 Of0.500 T7");
    page.comment = "Ebauche";
    page.prof_pass_type = 1;
    page.z_prof_pass = "1.25";
    // A comment takes the place of the strategy name, and the first argument set to 1 puts XX in
    // front. Pass type 1 shows the pass depth as PfP where the other types show a count.
    EXPECT_EQ(page.GetDescription(1, 3), "XX Ebauche X12.500 Y-3.000 Z2.000 PfP:1.25 ZOf0.200 Of0.500 T3");
    page.prof_pass_type = 3;
    // Pass type 3 counts the levels, here two, and ignores the pass number; type 2 below uses the
    // pass number 5.
    page.levels = {1, 2};
    page.strategy = 4;
    EXPECT_NE(page.GetDescription(0, 1).str().find(" NbP:2 "), std::string::npos);
    page.prof_pass_type = 2;
    page.z_pass_number = 5;
    EXPECT_NE(page.GetDescription(0, 1).str().find(" NbP:5 "), std::string::npos);

    // Stands in for the list control and keeps the text of each column. The column indexes the
    // array directly, so it has to stay within 0 to 9.
    struct Cells : CDefinitionListCells {
        void SetItemText(int row, int column, const char* text) override
        {
            EXPECT_EQ(row, 4);
            cells[column] = text;
        }
        std::string cells[10];
    } cells;
    CTool tool;
    tool.Family = 1;
    tool.type = 0;
    tool.diameter.SetValue(6);
    tool.poc_num.SetInt(12);
    page.strategy = 0;
    // Back to type 3, so column 4 shows the two levels and not the pass number 5. Column 0 shows
    // the strategy name although the page still has a comment, unlike the description.
    page.prof_pass_type = 3;
    page.FillListRow(cells, &tool, 4);
    EXPECT_EQ(cells.cells[0], "Escargot");
    EXPECT_EQ(cells.cells[1], "12.500");
    EXPECT_EQ(cells.cells[3], "2.000");
    EXPECT_EQ(cells.cells[4], "2");
    EXPECT_EQ(cells.cells[5], "0.200");
    EXPECT_EQ(cells.cells[6], "0.500");
    CString typeName;
    // The expected name comes from the same function that names tool types, trimmed, so the test
    // does not fix its wording.
    Tool_Type_Name(typeName, tool);
    EXPECT_EQ(cells.cells[7], typeName.Trim().str());
    EXPECT_EQ(cells.cells[8], "6.000");
    EXPECT_EQ(cells.cells[9], "12");
}

TEST(Cycles_fraisage, OlderPlungeRetractAndIslandLines)
{
    // At 7.0 the plunge line still uses short keys: V fills the plunge value and O the old one,
    // and type 2 is raised to 4. The island numbers are separated by uneven blanks, and STATE goes
    // to the caller's byte, not to the page.
    const std::string body =
        " <VERSION = 7.0 />\n"
        "  <zplunge POS = \"1\" X=\"5\" Y=\"6\" Z=\"7\" TYPE=\"2\" S=\"9\" V=\"3.5\" O=\"1.25\"/>\n"
        "  <zretract TYPE = \"2\" X=\"8\" Y=\"9\"/>\n"
        "  <ISLAND LIST =\" 4 17  250\">\n"
        "  </ISLAND LIST>\n"
        "  STATE = 1\n"
        "  </cycle_params>\n";
    CCycles_fraisage page(nullptr, 0, nullptr, 0.0, 0.0);
    BYTE state = 0;
    ReadCyclesFraisage(page, body, &state);
    EXPECT_EQ(page.plunge_position, 1);
    EXPECT_DOUBLE_EQ(page.plunge_z, 7);
    EXPECT_EQ(page.plunge_type, 4);
    EXPECT_EQ(page.plunge_value.text, "3.5");
    EXPECT_DOUBLE_EQ(page.old_plunge_value, 1.25);
    EXPECT_EQ(page.retract_position, 2); // only below 1.5 does 2 become 3
    EXPECT_DOUBLE_EQ(page.retract_y, 9);
    EXPECT_EQ(page.island_groups, (std::vector<int>{4, 17, 250}));
    EXPECT_EQ(state, 1);

    CCycles_fraisage old(nullptr, 0, nullptr, 0.0, 0.0);
    // Bracketed and plain lines are mixed in one block, and the comma in 2,5 is read as a decimal
    // point.
    ReadCyclesFraisage(old, " VERSION = 1.4\n<zretract TYPE = \"2\" X=\"1\" Y=\"2\"/>\nENTRY TYPE = 1\nEXIT RADIUS = 2,5\n"
              "PLUNGE POINT Z = 9\nOVERLAP = 30%\n");
    EXPECT_EQ(old.retract_position, 3);
    EXPECT_EQ(old.entry_type, 1);
    EXPECT_DOUBLE_EQ(old.exit_radius, 2.5);
    EXPECT_DOUBLE_EQ(old.plunge_z, 9);
    EXPECT_EQ(old.overlap, "30%");
}

TEST(Cycles_fraisage, BlockWithoutClosingLineReadsToTheEnd)
{
    CCycles_fraisage page(nullptr, 0, nullptr, 0.0, 0.0);
    // The end of the data closes the block as well: the value read up to there is kept and nothing
    // is left over.
    EXPECT_EQ(ReadCyclesFraisage(page, " <VERSION = 7.5 />\n  <Z PASS NUMBER = \"6\" />\n"), "");
    EXPECT_EQ(page.z_pass_number, 6);
}

TEST(Cycles_fraisage, OlderToolLinesActOnTheEditedDefinition)
{
    // Declared first, so that its destructor runs last and empties the global tool lists after
    // everything else here is done.
    ToolListsReset lists;
    CTool listed;
    listed.Family = 1;
    listed.diameter.SetValue(10);
    listed.cut_conditions.feeds[1] = "800";
    listed.cut_conditions.coolant = 2;
    // The list gets a tool of its own on the heap, which is then filled from the local one; the
    // local could not be listed itself, as it dies with the test.
    Tool_DocumentList().AddTail(new CTool);
    Tool_Copy(listed, *Tool_DocumentList().GetTail());

    CDefUsi def;
    def.tool_index = 0;
    def.use_tool_cut_condition = 0;
    // These old lines act on the edited definition through a global pointer. It points to a local,
    // so it must be cleared before the test returns.
    DefUsi_SetEdited(&def);
    CCycles_fraisage page(nullptr, 0, nullptr, 0.0, 0.0);
    // TOOL DEFAULT turns on the use of the tool's conditions and copies its feed 800 and coolant 2
    // into the definition. A pass width of 4 on a diameter of 10 becomes an overlap of 10 - 4 = 6
    // mm.
    ReadCyclesFraisage(page, "FEEDRATE = TOOL DEFAULT\nCOOLANT = TOOL DEFAULT\nPASS WIDTH = 4\n");
    EXPECT_EQ(def.use_tool_cut_condition, 1);
    EXPECT_EQ(def.cut_conditions.feeds[1].text, "800");
    EXPECT_EQ(def.cut_conditions.coolant, 2);
    EXPECT_EQ(page.overlap, "6 mm");

    CCycles_fraisage maxWidth(nullptr, 0, nullptr, 0.0, 0.0);
    // An explicit coolant turns the use of the tool's conditions off again. Once MAX PASS WIDTH =
    // 1 has been read, the later width of 4 no longer gives 6 mm, and the overlap is 1%.
    ReadCyclesFraisage(maxWidth, "COOLANT = 1\nMAX PASS WIDTH = 1\nPASS WIDTH = 4\n");
    EXPECT_EQ(def.use_tool_cut_condition, 0);
    EXPECT_EQ(def.cut_conditions.coolant, 1);
    EXPECT_EQ(maxWidth.overlap, "1%");

    // The list holds one tool, so index 5 finds none and there is no diameter to subtract the
    // width from; the overlap falls back to 1%.
    def.tool_index = 5; // no such tool
    CCycles_fraisage noTool(nullptr, 0, nullptr, 0.0, 0.0);
    ReadCyclesFraisage(noTool, "PASS WIDTH = 4\n");
    EXPECT_EQ(noTool.overlap, "1%");
    DefUsi_SetEdited(nullptr);
}
