// Program frame: the rate table, the start sequence, the tool list with free places, the
// compensation rule of a listed tool and the bounding-box words.
#include "OstravelTestUtil.h"

#include "MiscPage.h"
#include "Output.h"
#include "ProgramFrame.h"

#include <string>

TEST(ProgramFrame, RateTable)
{
    // No feed at all (the host still gives 0 first, or nothing): the single rate line.
    EXPECT_EQ(std::string(Ostravel_RateTableText(nullptr, 0)), "RATE 0 : 9999.\n\n");
    const float zero[] = {0.f};
    EXPECT_EQ(std::string(Ostravel_RateTableText(zero, 1)), "RATE 0 : 9999.\n\n");
    // Entries from 1 on, single-precision values printed with six decimals.
    const float feeds[] = {0.f, 1500.f, 0.1f};
    EXPECT_EQ(std::string(Ostravel_RateTableText(feeds, 3)),
              "RATE 0 : 9999.\nRATE 1 : 1500.000000\nRATE 2 : 0.100000\n\n");
}

TEST(ProgramFrame, StartSequenceHoldsRatesBeforeTheToolList)
{
    const std::string s(Ostravel_StartProgText("RATE 0 : 9999.\n\n"));
    EXPECT_EQ(s.rfind("START PROGRAMME 11\nPOWERON PROGRAMME 5\n\nRATE 0 : 9999.\n\n\n$tool_list\nFILE 5\n", 0), 0u);
    EXPECT_NE(s.find("SET 2 0.100 \nSET 3 0.500\n\nFILE 11\n"), std::string::npos);
    EXPECT_EQ(s.size() - s.find("FILE 11\n"), 8u);
}

TEST(ProgramFrame, ToolListFillsFreePlacesInOrder)
{
    // Tools 5, 1, 2 (positions 0, 1, 2) and tool 2 used twice: sorted by number, then position,
    // free places 3 and 4 between, none before 1.
    const auto lines = Ostravel_ToolListLines({{5, 0}, {2, 3}, {1, 1}, {2, 2}});
    const std::vector<std::pair<int, int>> want = {{1, 1}, {2, 2}, {2, 3}, {3, -1}, {4, -1}, {5, 0}};
    ASSERT_EQ(lines.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(lines[i].Number, want[i].first) << i;
        EXPECT_EQ(lines[i].Position, want[i].second) << i;
    }
    // A first tool numbered 3 gets free places 1 and 2 in front; an empty list stays empty.
    const auto late = Ostravel_ToolListLines({{3, 0}});
    ASSERT_EQ(late.size(), 3u);
    EXPECT_EQ(late[0].Position, -1);
    EXPECT_EQ(late[2].Number, 3);
    EXPECT_TRUE(Ostravel_ToolListLines({}).empty());
}

TEST(ProgramFrame, CompensationUse)
{
    struct Case {
        std::vector<int> contributions;
        int use;
    };
    const Case cases[] = {
        {{}, 2},                      // no operation contributes
        {{1, 1}, 1},                  // shared byte
        {{0}, 0},                     // without compensation
        {{1, 0}, PP_COMP_CONFLICT},   // with and without
        {{0, 0, 3}, PP_COMP_CONFLICT} // a late difference still conflicts
    };
    for (const Case& c : cases)
        EXPECT_EQ(Ostravel_CompensationUse(c.contributions), c.use);
    // Hole phases: only types 7, 9 and 10 carry their byte.
    for (int type = 0; type <= 12; ++type)
        EXPECT_EQ(Ostravel_HolePhaseCompensation(type, 1), (type == 7 || type == 9 || type == 10) ? 1 : 0) << type;
}

TEST(ProgramFrame, BoxValuesRoundHalvesAwayThenLower)
{
    const std::pair<double, int> cases[] = {{0.0, -1}, {2.5, 2}, {-2.5, -4}, {2.49, 1}, {-0.4, -1}, {99.6, 99},
                                              {999999999999.0, 2147483646}, {-999999999999.0, -2147483647 - 1}};
    for (const auto& c : cases)
        EXPECT_EQ(Ostravel_BoxValue(c.first), c.second) << c.first;
}

TEST(ProgramFrame, StartAndEndLines)
{
    // Start text: an LF CR pair or an LF ends a line; a CR before an LF stays; empty lines go.
    const auto start = Ostravel_StartLines("A\n\r\nB\r\n\nC");
    ASSERT_EQ(start.size(), 3u);
    EXPECT_EQ(std::string(start[0]), "A");
    EXPECT_EQ(std::string(start[1]), "B\r");
    EXPECT_EQ(std::string(start[2]), "C");
    // End text: CR LF ends a line; a lone LF is part of it.
    const auto end = Ostravel_EndLines("M5\r\n\r\nM30\nX\r\n%");
    ASSERT_EQ(end.size(), 3u);
    EXPECT_EQ(std::string(end[1]), "M30\nX");
    EXPECT_EQ(std::string(end[2]), "%");
    EXPECT_TRUE(Ostravel_EndLines("").empty());
}

TEST(ProgramFrame, SectionAppendedWithWholeLines)
{
    FILE* section = tmpfile();
    FILE* main = tmpfile();
    ASSERT_TRUE(section && main);
    const std::string longLine(700, 'X');  // longer than a 255-character line buffer
    const std::string body = "FILE 21\r\n" + longLine + "\r\nEND\r\n";
    fputs(body.c_str(), section);
    fputs("M30\r\n", main);
    ASSERT_TRUE(Ostravel_AppendSection(section, main));
    EXPECT_EQ(Ostravel_StreamContents(main), "M30\r\n" + body);
    fclose(main);

    // A main file that refuses writes reports the failure.
    FILE* full = fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    EXPECT_FALSE(Ostravel_AppendSection(section, full));
    fclose(full);
    fclose(section);
    EXPECT_FALSE(Ostravel_AppendSection(nullptr, nullptr));
}

TEST(ProgramFrame, FrameNames)
{
    COstravelOutput out;
    out.NcPath = "/data/NC/part 1.ISO";
    out.NcName = "part 1.ISO";
    out.DocumentPath = "/data/docs/bride a.usi";
    out.DocumentName = "bride a";
    CMiscPage misc(nullptr);
    misc.Comments_Spaces = 3;
    misc.Comments_Uppercase = 1;
    const struct {
        const char* line;
        const char* named;
    } cases[] = {
        {"(DOC $mivo_full_filename)", "(DOC /DATA/DOCS/BRIDE_A.USI)"},
        {"(DOC $mivo_filename)", "(DOC BRIDE_A)"},
        {"$full_filename/$filename", "/DATA/NC/PART_1.ISO/PART_1.ISO"},
        {"%$partno T$next_tool_num P$prev_tool_num", "%Bride T4 P"},
        {"M30", "M30"},
    };
    for (const auto& c : cases) {
        CString line = c.line;
        Ostravel_FrameNames(line, out, misc, "Bride", {{"$next_tool_num", "4"}, {"$prev_tool_num", ""}});
        EXPECT_STREQ(line, c.named) << c.line;
    }
}
