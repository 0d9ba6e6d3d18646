// The conversational post-processor's configuration file: the defaults as written, reading back,
// the positional layout's edge cases, long texts and quotes, damaged files and failed saves.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "DppFile.h"
#include "TaumbrelConfig.h"
#include "PpsScratchTest.h"
#include "base/msgbox.h"

namespace {

// The tests save and load configurations in the scratch directory dir and look in boxes for the
// messages shown. Records are compared as CTaumbrelSettings, so a field that was lost or changed
// by accident shows up without being named.
class TaumbrelConfigTest : public PpsScratchTest {
protected:
    // The head lines of a default file up to and including line n (1-based, CR LF ends).
    static std::string HeadLines(const std::string& all, int n)
    {
        // Each pass moves just beyond the next CR LF, so n = 1 returns the Partno line with its
        // line end. The text must hold at least n line ends, since the result of find is used
        // unchecked.
        size_t at = 0;
        for (int i = 0; i < n; ++i)
            at = all.find("\r\n", at) + 2;
        return all.substr(0, at);
    }
};

// Every line as the writer of the configuration's defaults makes it, by hand from the format.
const char* const kDefaults =
    "Partno = \"\"\r\n"
    "Start_Prog = \"\"\r\n"
    "End_Prog = \"#L R F M02\"\r\n"
    "Char_End_Block = \"\"\r\n"
    "Char_Word_Separator = \" \"\r\n"
    "Numerotation = \"1\"\r\n"
    "Inc_Num = \"1\"\r\n"
    "Arc_Format = \"0\"\r\n"
    "Sp_Management_Type = \"0\"\r\n"
    "Editor = \"\"\r\n"
    "Num SProg = \"1\"\r\n"
    "End_File = \"\"\r\n"
    "<version=\"3.0\"/>\r\n"
    "<cycle enable=\"0\">\r\n"
    "CYCL DEF 1.0 PERCAGE PROFOND\x01\x02" "CYCL DEF 1.1 DIST -$ph_clear_dist\x01\x02" "CYCL DEF 1.2 PROF $depth\x01\x02"
    "CYCL DEF 1.3 PASSE -$depthinc\x01\x02" "CYCL DEF 1.4 TEMP $pause\x01\x02" "CYCL DEF 1.5 F$feed\r\n"
    "</cycle>\r\n"
    "<cycle enable=\"0\">\r\n"
    "CYCL DEF 1.0 PERCAGE PROFOND\x01\x02" "CYCL DEF 1.1 DIST -$ph_clear_dist\x01\x02" "CYCL DEF 1.2 PROF $depth\x01\x02"
    "CYCL DEF 1.3 PASSE -$depthinc\x01\x02" "CYCL DEF 1.4 TEMP $pause\x01\x02" "CYCL DEF 1.5 F$feed\r\n"
    "</cycle>\r\n"
    "<cycle enable=\"1\">\r\n\r\n</cycle>\r\n"
    "<cycle enable=\"1\">\r\n\r\n</cycle>\r\n"
    "<cycle enable=\"0\">\r\n"
    "CYCL DEF 73.0 ALESAGE A L ALESOIR\x01\x02" "CYCL DEF 73.1 Q1=$ph_clear_dist Q2=$depth Q3=$pause\x01\x02"
    "CYCL DEF 73.2 Q4=$feed\r\n"
    "</cycle>\r\n"
    "<cycle enable=\"0\">\r\n"
    "CYCL DEF 69.0 ALESAGE FINITION\x01\x02" "CYCL DEF 69.1 Q1=$ph_clear_dist Q2=$depth Q3=$tool_ret_x\x01\x02"
    "CYCL DEF 69.2 Q4=$tool_ret_y Q5=$feed Q6=$pause\r\n"
    "</cycle>\r\n"
    "<cycle enable=\"0\">\r\n"
    "CYCL DEF 2.0 TARAUDAGE\x01\x02" "CYCL DEF 2.1 DIST=-$ph_clear_dist\x01\x02" "CYCL DEF 2.2 PROF $depth\x01\x02"
    "CYCL DEF 2.3 TEMP $pause\x01\x02" "CYCL DEF 2.4 F$feed\r\n"
    "</cycle>\r\n"
    "<cycle enable=\"0\">\r\n"
    "CYCL DEF 17.0 TARAUDAGE RIGIDE\x01\x02" "CYCL DEF 17.1 DIST=$ph_clear_dist\x01\x02" "CYCL DEF 17.2 PROF $depth\x01\x02"
    "CYCL DEF 17.3 PAS $tool_thrds\r\n"
    "</cycle>\r\n"
    "<cycle enable=\"1\">\r\n\r\n</cycle>\r\n"
    "<cycle enable=\"1\">\r\n\r\n</cycle>\r\n"
    "<F word=\"F\", format=\"4\", decim_forced=\"0\"></F>\r\n"
    "<M word=\"M\", format=\"02\", decim_forced=\"0\"></M>\r\n"
    "<S word=\"S\", format=\"4.\", decim_forced=\"1\"></S>\r\n"
    "<X word=\"X\", format=\"4.3\", decim_forced=\"1\"></X>\r\n"
    "<Y word=\"Y\", format=\"4.3\", decim_forced=\"1\"></Y>\r\n"
    "<Z word=\"Z\", format=\"4.3\", decim_forced=\"1\"></Z>\r\n"
    "Arc_Z_Allowed = \"1\"\r\n"
    "Tool PreSelect = \"0\"\r\n"
    "Output M6 on tool change = \"0\"\r\n"
    "Output tool_def = \"0\"\r\n"
    "<MainConfig>\r\n"
    "<Revision=\"3.0\"/>\r\n"
    "<RapidFeed=\"22222\" modality=\"1\" comment_format=\"1\"/>\r\n"
    "<RMaxRadius=\"9999.999\"/>\r\n"
    "</MainConfig>\r\n"
    "<ConfigSP>\r\n"
    "<Revision=\"1.0\"/>\r\n"
    "<Call_SP=\"CALL LBL $num_sp REP\"/>\r\n"
    "</ConfigSP>\r\n"
    "<ToolChange>\r\n"
    "<Revision=\"1.1\"/>\r\n"
    "<ToolChangeMoves=\"0\" first_move_type=\"0\"/>\r\n"
    "<Spindle_when=\"2\"/>\r\n"
    "<Reload_first_tool=\"0\"/>\r\n"
    "<ForceFeedOutput=\"0\"/>\r\n"
    "<ToolChangeBlocks=\"TOOL CALL $tool_num Z $spindle_speed\x01\x02['TOOL DEF '$next_tool_num]\"/>\r\n"
    "<ToolDefBlocks=\"['TOOL DEF '4$tool_num]['L'+4.3DN$tool_length] ['R'+4.3DN$tool_rad]\"/>\r\n"
    "<Output_When=\"1\" />\r\n"
    "<Coolant_type=\"0\" Start=\"M8\" Stop=\"M9\"/>\r\n"
    "<Coolant_type=\"1\" Start=\"M7\" Stop=\"M9\"/>\r\n"
    "<Coolant_type=\"2\" Start=\"\" Stop=\"\"/>\r\n"
    "<Coolant_type=\"3\" Start=\"\" Stop=\"\"/>\r\n"
    "<Coolant_output=\"0\" forced=\"0\"/>\r\n"
    "<start_blocks_control_broche=\"L R F\" />\r\n"
    "<stop_blocks_control_broche=\"L R F M5\" />\r\n"
    "</ToolChange>\r\n";

// The saved bytes are compared with a text made by hand, so a change in spacing, order or number
// format fails even when the loader would still accept it.
TEST_F(TaumbrelConfigTest, TheDefaultsSaveExactlyInEveryLocaleAndLoadBackToTheSameRecord)
{
    CTaumbrelConfig c;
    const std::string path = dir + "/d.dpp";
    ASSERT_TRUE(c.SaveFile(path.c_str()));
    EXPECT_EQ(Read(path), kDefaults);
    // A decimal comma locale changes no byte.
    const char* old = setlocale(LC_ALL, nullptr);
    // Copied into a string because a later setlocale call may overwrite the storage the returned
    // pointer refers to.
    const std::string saved = old ? old : "C";
    // Where this locale is not installed setlocale returns null and changes nothing, and the check
    // is skipped.
    if (setlocale(LC_ALL, "fr_FR.UTF-8")) {
        EXPECT_EQ(c.SaveText(), kDefaults);
        // The locale belongs to the whole process, so it is put back before the rest of this test
        // and the tests after it.
        setlocale(LC_ALL, saved.c_str());
    }
    CTaumbrelConfig back;
    // Moves two fields away from their defaults. Without this, a load that did nothing would still
    // compare equal.
    back.partno = "CHANGED";
    back.rMaxRadius = 1;
    ASSERT_TRUE(back.LoadFile(path.c_str()));
    EXPECT_TRUE(static_cast<const CTaumbrelSettings&>(back) == static_cast<const CTaumbrelSettings&>(c));
    EXPECT_TRUE(boxes.empty());
}

// Nearly every field gets a value other than its default, so a field that is not saved, or is read
// into the wrong place, breaks the comparison at the end.
TEST_F(TaumbrelConfigTest, EveryFieldWrittenReadsBack)
{
    CTaumbrelConfig c;
    c.partno = "P1";
    c.startProg = "#; debut\r\nBEGIN";
    // The blank line inside the text has to survive; blank lines at the end are dropped by the
    // loader, so none is used here.
    c.endProg = "#M30\r\n\r\nfin";
    c.charEndBlock = "*";
    // Empty is a value of its own and must not fall back to the default blank.
    c.charWordSeparator = "";
    c.numerotation = 0;
    c.incNum = 10;
    c.arcFormat = 1;
    c.spManagementType = 2;
    c.editor = "/usr/bin/kate";
    c.numSProg = 7;
    c.endFile = "%";
    c.arcZAllowed = 0;
    c.outputToolDef = 3;
    // This cycle has an empty template and mode 1 by default. The new template has two lines,
    // though a cycle's template takes one physical line in the file, its line breaks stored as the
    // bytes 1 and 2.
    c.cycles[2].tmpl = "CYCL DEF 203\r\nQ200=$retrel";
    c.cycles[2].mode = 0;
    c.cycles[9].mode = 0;
    c.words[TAUMBREL_X] = "XX";
    // The format is kept as text, so the sign and the leading zeros must come back character for
    // character.
    c.formats[TAUMBREL_Y] = "+05.03";
    c.decimForced[TAUMBREL_Z] = 0;
    c.rapidFeed = "MAX";
    c.modality = 0;
    c.commentFormat = 6;
    c.rMaxRadius = 12.5;
    c.callSP = "CALL LBL $num_sp REP2";
    c.toolChangeMoves = 2;
    c.firstMoveType = 4;
    c.spindleWhen = 1;
    c.reloadFirstTool = 1;
    c.forceFeedOutput = 1;
    // Combines line breaks, quotes and angle brackets in one value, although the file itself uses
    // quotes and tags as its delimiters.
    c.toolChangeBlocks = "TOOL CALL $tool_num Z\r\n<lua>\r\nMivo_write(\"#L Z+100\")\r\n</lua>";
    c.toolDefBlocks = "TOOL DEF $tool_num";
    c.outputWhen = 2;
    c.coolantStart[2] = "M10\r\nM11";
    c.coolantStop[3] = "M12";
    // The forced field stays at 0: the ToolChange section is written with revision 1.1, and for
    // that revision the loader leaves forced at 0.
    c.coolantOutput = 1;
    c.startBroche = "L";
    c.stopBroche = "L M5";
    const std::string path = dir + "/all.dpp";
    ASSERT_TRUE(c.SaveFile(path.c_str()));
    // The radius is written with three decimals and padded to seven characters, so 12.500 gets one
    // leading blank. The default 9999.999 is longer and needs none.
    EXPECT_NE(Read(path).find("<RMaxRadius=\" 12.500\"/>\r\n"), std::string::npos);
    CTaumbrelConfig back;
    ASSERT_TRUE(back.LoadFile(path.c_str()));
    // Tool PreSelect and Output M6 are no settings: always 0.
    EXPECT_TRUE(static_cast<const CTaumbrelSettings&>(back) == static_cast<const CTaumbrelSettings&>(c));
}

// The positional edge cases, each a file and what it must leave in the record.
TEST_F(TaumbrelConfigTest, ThePositionalLayoutsEdgeCases)
{
    const std::string all = kDefaults;
    {
        // Five lines: Partno up to Char_Word_Separator; the rest keeps its defaults.
        std::string five = "Partno = \"P7\"\r\nStart_Prog = \"A\x01\x02" "B  \x01\x02\x01\x02\"\r\nEnd_Prog = \"E\"\r\n"
                           "Char_End_Block = \"*\"\r\nChar_Word_Separator = \"_\"\r\n";
        // The file ends early. Loading still succeeds, and the fields not reached keep what the
        // record held.
        CTaumbrelConfig c;
        ASSERT_TRUE(c.LoadFile(Write("five.dpp", five).c_str()));
        EXPECT_EQ(c.partno, "P7");
        EXPECT_EQ(c.startProg, "A\r\nB");  // two lines, trailing blank lines dropped
        EXPECT_EQ(c.endProg, "E");
        EXPECT_EQ(c.charEndBlock, "*");
        EXPECT_EQ(c.charWordSeparator, "_");
        // A default record with just the five read fields copied in; equality proves that the load
        // touched nothing else.
        CTaumbrelConfig d;
        d.partno = c.partno;
        d.startProg = c.startProg;
        d.endProg = c.endProg;
        d.charEndBlock = c.charEndBlock;
        d.charWordSeparator = c.charWordSeparator;
        EXPECT_TRUE(static_cast<const CTaumbrelSettings&>(c) == static_cast<const CTaumbrelSettings&>(d));
    }
    {
        // Lines without quotes: empty texts and 0.
        CTaumbrelConfig c;
        // Each unquoted line still uses up its position. End_Prog and Numerotation have non-empty
        // defaults, so the empty text and the 0 show that the fields were really set and not
        // skipped.
        ASSERT_TRUE(c.LoadFile(Write("noquote.dpp", "Partno = P1\r\nStart_Prog\r\nEnd_Prog = x\r\nChar_End_Block\r\n"
                                                    "Char_Word_Separator\r\nNumerotation = 1\r\n")
                                   .c_str()));
        EXPECT_EQ(c.partno, "");
        EXPECT_EQ(c.endProg, "");
        EXPECT_EQ(c.charWordSeparator, "");
        EXPECT_EQ(c.numerotation, 0);
    }
    {
        // A nine-entry cycle block of version 2.0: entries 3 and 4 both take the fourth read.
        std::string head = HeadLines(all, 12);
        std::string block = "<version=\"2.0\"/>\r\n";
        // Modes alternate 0 and 1 and the templates are numbered, so each entry of the record
        // shows which read it came from.
        for (int i = 0; i < 9; ++i)
            block += "<cycle enable=\"" + std::to_string(i % 2) + "\">\r\nT" + std::to_string(i) + "\r\n</cycle>\r\n";
        CTaumbrelConfig c;
        ASSERT_TRUE(c.LoadFile(Write("v2.dpp", head + block + "Arc_Z_Allowed = \"0\"\r\n").c_str()));
        // Read 3 fills entries 3 and 4, and from there the record runs one ahead: read 4 goes to
        // entry 5 and read 8 to entry 9.
        const char* expected[10] = {"T0", "T1", "T2", "T3", "T3", "T4", "T5", "T6", "T7", "T8"};
        const int modes[10] = {0, 1, 0, 1, 1, 0, 1, 0, 1, 0};
        for (int i = 0; i < 10; ++i) {
            EXPECT_EQ(c.cycles[i].tmpl, expected[i]) << i;
            EXPECT_EQ(c.cycles[i].mode, modes[i]) << i;
        }
        // The line right after the ninth cycle. Reading a tenth would have swallowed it, and the
        // default of 1 would remain.
        EXPECT_EQ(c.arcZAllowed, 0);
    }
    {
        // The oldest form: six modes stored the other way round, templates kept.
        std::string head = HeadLines(all, 12);
        std::string block;
        // There is no version line before these entries, and they hold a mode without a template.
        for (const char* v : {"1", "1", "0", "0", "1", "1"})
            block += std::string("<cycle=\"") + v + "\"/>\r\n";
        CTaumbrelConfig c;
        const CTaumbrelConfig d;
        ASSERT_TRUE(c.LoadFile(Write("old.dpp", head + block).c_str()));
        // A stored 1 becomes mode 0 and a stored 0 becomes mode 1, for the first six cycles.
        const int modes[6] = {0, 0, 1, 1, 0, 0};
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(c.cycles[i].mode, modes[i]) << i;
        // This form carries no templates, so the ten of a default record must still be there; the
        // loop after it checks the same for the four modes that the file does not mention.
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(c.cycles[i].tmpl, d.cycles[i].tmpl) << i;
        for (int i = 6; i < 10; ++i)
            EXPECT_EQ(c.cycles[i].mode, d.cycles[i].mode) << i;
    }
    {
        // Only the X, Y, Z format lines: F, M, S keep theirs; Arc_Z_Allowed still read.
        const size_t f = all.find("<F word");
        const size_t x = all.find("<X word");
        const size_t arc = all.find("Arc_Z_Allowed");
        std::string text = all.substr(0, f) + all.substr(x, arc - x) + "Arc_Z_Allowed = \"0\"\r\n";
        // The 11 characters replaced are the tag's start and its word. Since X is also the
        // default, a different word is needed to see that the line was read.
        text.replace(text.find("<X word=\"X\""), 11, "<X word=\"Q\"");
        CTaumbrelConfig c;
        // Set before loading to something other than the default 4, so both an overwrite and a
        // reset to the defaults would show.
        c.formats[TAUMBREL_F] = "5";
        ASSERT_TRUE(c.LoadFile(Write("xyz.dpp", text).c_str()));
        EXPECT_EQ(c.formats[TAUMBREL_F], "5");
        EXPECT_EQ(c.words[TAUMBREL_X], "Q");
        EXPECT_EQ(c.arcZAllowed, 0);
    }
}

TEST_F(TaumbrelConfigTest, SectionRevisionsDecideTheCommentFormatAndTheForcedCoolant)
{
    // One section and the two values it must lead to. A section that does not mention a value
    // leaves the default: comment format 1 in the ToolChange cases, forced 0 in the MainConfig
    // ones.
    struct Case {
        const char* section;
        int commentFormat;
        int forced;
    } cases[] = {
        {"<MainConfig>\r\n<Revision=\"2.0\"/>\r\n<RapidFeed=\"F\" modality=\"0\" comment_format=\"1\"/>\r\n</MainConfig>\r\n", 2, 0},
        {"<MainConfig>\r\n<Revision=\"1.0\"/>\r\n<RapidFeed=\"F\" modality=\"0\" comment_format=\"1\"/>\r\n</MainConfig>\r\n", 1, 0},
        {"<MainConfig>\r\n<Revision=\"3.0\"/>\r\n<RapidFeed=\"F\" modality=\"0\" comment_format=\"5\"/>\r\n</MainConfig>\r\n", 5, 0},
        {"<ToolChange>\r\n<Revision=\"1.1\"/>\r\n<Coolant_output=\"1\" forced=\"1\"/>\r\n</ToolChange>\r\n", 1, 0},
        {"<ToolChange>\r\n<Revision=\"2.0\"/>\r\n<Coolant_output=\"1\" forced=\"1\"/>\r\n</ToolChange>\r\n", 1, 1},
    };
    const std::string all = kDefaults;
    // Ends before MainConfig, so each file holds just the section under test and no later one can
    // change the result.
    const std::string head = all.substr(0, all.find("<MainConfig>"));
    for (const Case& k : cases) {
        CTaumbrelConfig c;
        ASSERT_TRUE(c.LoadFile(Write("rev.dpp", head + k.section).c_str()));
        // The meaning of a stored 1 depends on the revision: it stays 1 in revision 1.0 but
        // becomes 2 in 2.0. In 3.0 the stored 5 is taken as it is.
        EXPECT_EQ(c.commentFormat, k.commentFormat) << k.section;
        EXPECT_EQ(c.forced, k.forced) << k.section;
    }
    // A coolant type out of range is ignored.
    CTaumbrelConfig c;
    // The file format has types 0 to 3. Type 7 must not be stored anywhere, which the comparison
    // with a default record confirms.
    ASSERT_TRUE(c.LoadFile(
        Write("cool.dpp", head + "<ToolChange>\r\n<Coolant_type=\"7\" Start=\"M50\" Stop=\"M51\"/>\r\n</ToolChange>\r\n")
            .c_str()));
    const CTaumbrelConfig d;
    EXPECT_TRUE(static_cast<const CTaumbrelSettings&>(c) == static_cast<const CTaumbrelSettings&>(d));
}

TEST_F(TaumbrelConfigTest, LongTextsAndDoubleQuotesComeBackWithEveryLaterFieldInPlace)
{
    CTaumbrelConfig c;
    std::string longText;
    // Ten lines of 17 characters and ninety of 18 make 1790, so the resize to 1500 shortens the
    // text and adds no A. The cut falls right after "#L X+83 R0 F MAX", before its line end, so
    // there is no trailing blank line for the loader to drop.
    for (int i = 0; i < 100; ++i)
        longText += "#L X+" + std::to_string(i) + " R0 F MAX\r\n";
    longText.resize(1500, 'A');
    c.startProg = longText.c_str();
    // Quotes inside a quoted value: the loader must not take the first inner quote for the end of
    // the text.
    c.partno = "P\"1\"";
    c.callSP = "CALL LBL $num_sp REP ; \"x\"";
    // The harder place for quotes, because Start and Stop share a line and the end of Start has to
    // be found before Stop can be read.
    c.coolantStart[0] = "M8 \"A\"";
    c.startBroche = "L \"R\" F";
    c.stopBroche = "L R F \"M5\"";
    c.toolChangeBlocks = "TOOL CALL \"$tool_num\"";
    c.endProg = "#M30";
    // Stored after the long start text, so it reads back as 9 only if that text did not shift the
    // lines behind it.
    c.numSProg = 9;
    const std::string path = dir + "/long.dpp";
    ASSERT_TRUE(c.SaveFile(path.c_str()));
    CTaumbrelConfig back;
    ASSERT_TRUE(back.LoadFile(path.c_str()));
    CTaumbrelConfig trimmed;
    // Compared separately, so a shortened text is reported by its length and not just as unequal
    // records.
    EXPECT_EQ(back.startProg.GetLength(), c.startProg.GetLength());
    EXPECT_TRUE(static_cast<const CTaumbrelSettings&>(back) == static_cast<const CTaumbrelSettings&>(c));
}

TEST_F(TaumbrelConfigTest, AMissingFileShowsItsPathAndLeavesTheRecord)
{
    CTaumbrelConfig c;
    // A value that differs from the default, so resetting the record on failure would be noticed
    // as well.
    c.partno = "KEEP";
    const std::string path = dir + "/none.dpp";
    EXPECT_FALSE(c.LoadFile(path.c_str()));
    // Ends the test if no box was shown, as the next lines read boxes[0].
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, CString("Impossible d'ouvrir: ") + path.c_str());
    // The mask keeps the icon bits alone, so the choice of buttons does not matter here.
    EXPECT_EQ(boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION));
    EXPECT_EQ(c.partno, "KEEP");
}

TEST_F(TaumbrelConfigTest, AFailedSaveReportsAndLeavesTheOldFileWhole)
{
    CTaumbrelConfig c;
    const std::string path = dir + "/keep.dpp";
    ASSERT_TRUE(c.SaveFile(path.c_str()));
    const std::string before = Read(path);
    c.partno = "NEW";
    // Without write permission on the directory, no file can be created, renamed or removed in it,
    // which makes the save fail while the old file stays readable.
    chmod(dir.c_str(), 0500);
    // A user such as root is not held back by the mode bits; access then reports the directory as
    // writable and this part is skipped.
    if (access(dir.c_str(), W_OK) != 0) {
        EXPECT_FALSE(c.SaveFile(path.c_str()));
        EXPECT_EQ(Read(path), before);
        ASSERT_FALSE(boxes.empty());
        EXPECT_NE(boxes.back().text.Find(path.c_str()), -1);
    }
    // Gives the permission back so that the scratch directory can be cleaned up.
    chmod(dir.c_str(), 0700);
    // Drops the messages of the first failure, so the count below belongs to the next save alone.
    boxes.clear();
    // This device can be opened, but writes to it fail as on a full disk. The error therefore
    // comes while writing or closing, not while opening.
    EXPECT_FALSE(c.SaveFile("/dev/full"));
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(TaumbrelConfigTest, CutAndFlippedFilesNeverCrashAndKeepTheFieldsReadBeforeTheDamage)
{
    // The three values differ from the defaults, so a field read from a damaged file can be told
    // from one that was never reached.
    CTaumbrelConfig full;
    full.partno = "P1";
    full.numSProg = 5;
    full.rapidFeed = "MAX";
    const std::string bytes = full.SaveText();
    // A fixed seed repeats the same 300 damaged files on each run, so a failure can be reproduced.
    std::mt19937 rng(93);
    for (int round = 0; round < 300; ++round) {
        // The length runs from 0 to one less than the full size, so the file always loses at least
        // its last byte and may be empty.
        std::string damaged = bytes.substr(0, rng() % bytes.size());
        const bool flip = round % 2 == 1;
        // An empty text has no byte to flip, and the remainder by its size would be a division by
        // zero.
        if (flip && !damaged.empty())
            for (int k = 0; k < 3; ++k)
                damaged[rng() % damaged.size()] = static_cast<char>(rng() & 0xFF);
        CTaumbrelConfig c;
        // The result is ignored, because a damaged file may load or be refused; what counts is
        // that the call returns.
        c.LoadFile(Write("cut.dpp", damaged).c_str());
        // A cut after the first line (and no flip) keeps the program name.
        if (!flip && damaged.size() > bytes.find("\r\n") + 2) {
            // The first line takes 15 bytes with its CR LF, so this holds from 16 bytes on.
            // Flipped files are left out, since a flip may hit the name itself.
            EXPECT_EQ(c.partno, "P1");
        }
    }
}

} // namespace
