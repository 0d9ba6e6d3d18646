/*
 * Checks the text form of a tool record: the bytes Tool_Serialize writes, that the same function
 * reads them back equal, and how it converts blocks of older versions. Storing goes through
 * StoreToString into a byte string; loading goes through LoadFromString, which hands back the line
 * left over once the reader has finished. A record nests a parameter block and a
 * cutting-conditions block, and each of the three carries its own version number. Storing writes
 * the opening line of a block, but when loading the caller has to take that line off the archive
 * before calling the reader.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ToolTestUtil.h"
#include "tools/ToolFile.h"

namespace {

// Exact image of a default CTool: 24 lines, each ended by LF. Feeds are kept as text, which is why
// "auto", "100%" and a plain "0" can stand in the same speed field.
const char* const kDefaultRecordToolFile =
    "<Tool>\n"
    "<version = 1.1 />\n"
    "<params>\n"
    "<version = 1.7 />\n"
    "<tool_params_1, Family=\"0\", type=\"0\", description=\"\"/>\n"
    "<tool_params_2, diameter=\"0\", length=\"0\", cut_length=\"0\", end_length=\"0\", poc_num=\"0\", support=\"\"/>\n"
    "<tool_params_3, end_angle=\"0\", orient_angle=\"0\", retract_value=\"0\", orient_type=\"0\", teeth_nb=\"1\"/>\n"
    "<tool_correctors, radius=\"0\", length=\"0\", radius2=\"0\", br_fixe=\"0\"/>\n"
    "</params>\n"
    "<cut_conditions>\n"
    "<version = 6.3 />\n"
    "<tool_cut_conditions, coolant=\"0\", spindle=\"1000\", sens=\"1\", cut_speed=\"20\", speed_calc=\"0\", "
    "toothfeed=\"0.1\", feed_calc=\"0\", DSD=\"1\", DLD=\"50%\", units=\"0\", z_angle=\"20\"/>\n"
    "<tool_feedrates_0, speed=\"0\"/>\n"
    "<tool_feedrates_1, speed=\"auto\"/>\n"
    "<tool_feedrates_2, speed=\"100%\"/>\n"
    "<tool_feedrates_3, speed=\"100%\"/>\n"
    "<tool_feedrates_4, speed=\"100%\"/>\n"
    "<tool_feedrates_5, speed=\"0\"/>\n"
    "<tool_feedrates_6, speed=\"100%\"/>\n"
    "<tool_feedrates_7, speed=\"100%\"/>\n"
    "<tool_feedrates_8, speed=\"100%\"/>\n"
    "<tool_feedrates_9, speed=\"100%\"/>\n"
    "</cut_conditions>\n"
    "</Tool>\n";

// Pins field order, spacing and defaults to the byte. A changed default or an added field fails
// here even when the reader would still accept the record.
TEST(ToolRecordFile, DefaultToolWritesTheRecordExactly)
{
    CTool tool;
    const std::string bytes = StoreToString([&](CArchive& ar) { Tool_Serialize(tool, ar); });
    EXPECT_EQ(bytes, kDefaultRecordToolFile);
    EXPECT_NE(bytes.find("<tool_params_1, Family=\"0\", type=\"0\", description=\"\"/>\n"), std::string::npos);
}

// The fields set below differ from the defaults on purpose: a value the reader skipped would leave
// the default in b, and the comparison with a would then show it.
TEST(ToolRecordFile, ReadBackEqualAndConsumesItsLines)
{
    CTool a;
    MakeTool(a, 1, 3, 12.5, 1.2, 25, 0, 75);
    a.poc_num = "7";
    a.cor_radius.SetInt(7);
    a.cor_length.SetInt(17);
    a.teeth_nb.SetInt(4);
    a.description = "torique";
    a.support = "SK40 L60";
    a.cut_conditions.coolant = COOLANT_LATERAL | COOLANT_SUCTION;
    a.cut_conditions.spindle = "12000";
    a.cut_conditions.speed_calc = 1;
    a.cut_conditions.cut_speed = "250";
    a.cut_conditions.feeds[1] = "1500";
    a.cut_conditions.feeds[4] = "30%";
    a.cut_conditions.units = 1;
    a.cut_conditions.sens = 0;
    a.cut_conditions.z_angle.SetValue(3.5);
    // The extra line is a marker. A reader that takes one line too many swallows it, and one that
    // stops early leaves a line of the record in its place.
    const std::string bytes = StoreToString([&](CArchive& ar) { Tool_Serialize(a, ar); }) + "NEXT\n";

    CTool b;
    const std::string next = LoadFromString(bytes, [&](CArchive& ar) {
        CString first;
        ar.ReadString(first); // "<Tool>", read by the caller
        Tool_Serialize(b, ar);
    });
    EXPECT_EQ(next, "NEXT");
    EXPECT_TRUE(Tool_Equal(a, b));
    EXPECT_EQ(b.support, "SK40 L60");
    EXPECT_EQ(b.cut_conditions.units, 1);
    EXPECT_EQ(b.cut_conditions.sens, 0);
    EXPECT_DOUBLE_EQ(b.cut_conditions.z_angle.GetValue(), 3.5);
    EXPECT_DOUBLE_EQ(b.cut_conditions.feed_values[1], 1500);
    // feed_values holds the resolved number beside the text in feeds. Feed 4 is "30%" of feed 1,
    // so 1500 * 0.30 = 450.
    EXPECT_DOUBLE_EQ(b.cut_conditions.feed_values[4], 450);
    // Storing b again must give the first bytes. This catches a text that changed its spelling
    // while its number stayed the same.
    EXPECT_EQ(StoreToString([&](CArchive& ar) { Tool_Serialize(b, ar); }) + "NEXT\n", bytes);
}

TEST(ToolRecordFile, TextsWithQuotesAndLineBreaksRoundTrip)
{
    CTool a;
    // Written raw, a quote would end the value early and the CR LF would cut the field over two
    // lines. The writer must therefore escape them, and the line count stays at the 24 of a
    // default record.
    a.description = "Foret 1/4\" HSS, \"long\"\r\nligne 2 #3";
    a.support = "porte \"ER32\"\\pince";
    const std::string bytes = StoreToString([&](CArchive& ar) { Tool_Serialize(a, ar); });
    // The record keeps one line per field.
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 24);
    CTool b;
    LoadFromString(bytes, [&](CArchive& ar) {
        CString first;
        ar.ReadString(first);
        Tool_Serialize(b, ar);
    });
    EXPECT_EQ(b.description, a.description);
    EXPECT_EQ(b.support, a.support);
}

TEST(ToolRecordFile, PlainTextsAreWrittenAsTyped)
{
    // A comma, a hash sign, a back-slash path and accents need no escape and read back as written.
    CTool a;
    a.description = "Fraise \xE0 lamer 6,5 #2";
    a.support = "C:\\outils\\12";
    // ToolParams_Serialize stores the parameter block alone, opening line included. The load below
    // takes that line off first, just as for a whole record. The accent is the single byte 0xE0,
    // so the search also shows that no change of encoding happens on the way out.
    const std::string bytes = StoreToString([&](CArchive& ar) { ToolParams_Serialize(a, ar); });
    EXPECT_NE(bytes.find("description=\"Fraise \xE0 lamer 6,5 #2\"/>"), std::string::npos);
    EXPECT_NE(bytes.find("support=\"C:\\outils\\12\"/>"), std::string::npos);
    CTool b;
    LoadFromString(bytes, [&](CArchive& ar) {
        CString first;
        ar.ReadString(first);
        ToolParams_Serialize(b, ar);
    });
    EXPECT_EQ(b.description, a.description);
    EXPECT_EQ(b.support, a.support);
}

// A parameter block of a given version, read into a default tool.
void ReadParams(CTool& t, const char* version, const char* lines)
{
    // Each line passed in must end with its own LF, because the closing tag is appended directly.
    // A line left out is simply absent from the block, which lets a test see what the reader puts
    // in its place.
    std::string text = "<params>\n<version = ";
    text += version;
    text += " />\n";
    text += lines;
    text += "</params>\n";
    LoadFromString(text, [&](CArchive& ar) {
        CString first;
        ar.ReadString(first);
        ToolParams_Serialize(t, ar);
    });
}

TEST(ToolRecordFile, OlderParameterBlocks)
{
    // Before 1.2 a single code holds family and type. Codes from 11 give family 2 with type code -
    // 11, and since these blocks are also below 1.7, a type other than 0 then goes up by one: 15
    // gives 4, then 5, while 11 stays at 0. The lower codes do not run in order: 6, 7, 9 and 10
    // are family 1, but 8 is type 6 of family 0.
    struct Case { const char* version; int code; int family, type; };
    const Case codes[] = {
        {"1.0", 12, 2, 2}, {"1.0", 11, 2, 0}, {"1.1", 0, 0, 0}, {"1.0", 5, 0, 5}, {"1.0", 8, 0, 6},
        {"1.0", 6, 1, 0},  {"1.0", 7, 1, 1},  {"1.0", 9, 1, 2}, {"1.0", 10, 1, 3}, {"1.0", 15, 2, 5},
    };
    for (const Case& c : codes) {
        CTool t;
        CString line;
        // The 1.0 and 1.1 lines have one more value between type and description. The reader has
        // to step over x, or the description would come out as "9".
        line.Format("<tool_params_1, type=\"%d\", x=\"9\", description=\"old\"/>\n", c.code);
        ReadParams(t, c.version, line.GetString());
        EXPECT_EQ(t.Family, c.family) << c.code;
        EXPECT_EQ(t.type, c.type) << c.code;
        EXPECT_EQ(t.description, "old");
    }
    {
        // From 1.2 family and type; below 1.7 a turning type other than 0 moves up by one.
        CTool t;
        ReadParams(t, "1.6", "<tool_params_1, Family=\"2\", type=\"3\", description=\"\"/>\n");
        EXPECT_EQ(t.type, 4);
        CTool u;
        ReadParams(u, "1.7", "<tool_params_1, Family=\"2\", type=\"3\", description=\"\"/>\n");
        EXPECT_EQ(u.type, 3);
    }
    {
        // Below 1.6 the holder inclination of a turning tool comes from its orientation
        // (the types as they read, after the move of older turning types).
        struct Incl { int type, orient; double expected; };
        // Each row gives the type after conversion, the orientation and the angle expected in
        // radians. The same orientation gives different angles by type: orientation 3 is M_PI for
        // type 5 but M_PI / 2 for type 7.
        const Incl cases[] = {{5, 3, M_PI}, {5, 2, 0}, {5, 1, M_PI / 2}, {7, 3, M_PI / 2}, {4, 5, M_PI}, {9, 1, 0}};
        for (const Incl& c : cases) {
            CTool t;
            CString lines;
            // The file gets c.type - 1 because a 1.5 block raises the turning type on reading: 4
            // is written to obtain 5. The 77 given as retract_value must vanish, since the angle
            // worked out from the orientation replaces it.
            lines.Format("<tool_params_1, Family=\"2\", type=\"%d\", description=\"\"/>\n"
                         "<tool_params_3, end_angle=\"5\", orient_angle=\"4\", retract_value=\"77\", orient_type=\"%d\", "
                         "teeth_nb=\"1\"/>\n",
                         c.type - 1, c.orient);
            ReadParams(t, "1.5", lines.GetString());
            EXPECT_EQ(t.type, c.type);
            EXPECT_NEAR(t.retract_value.GetValue(), c.expected, 1e-6) << c.type << "/" << c.orient;
            EXPECT_EQ(t.orient_type, c.orient);
        }
    }
    {
        // A 1.0 grooving tool: code 17 is turning type 6, moved up to 7.
        CTool t;
        ReadParams(t, "1.0",
                   "<tool_params_1, type=\"17\", x=\"\", description=\"\"/>\n"
                   "<tool_params_3, end_angle=\"1\", orient_angle=\"2\", retract_value=\"3\", orient_type=\"4.5\"/>\n"
                   "<tool_correctors, radius=\"5\", length=\"6\", radius2=\"7\", br_fixe=\"1\"/>\n");
        EXPECT_EQ(t.Family, 2);
        EXPECT_EQ(t.type, 7);
        // In this 1.0 block the fourth value of tool_params_3 is an end length, although the line
        // names it orient_type. The 4.5 therefore lands in end_length and orient_type stays at 0.
        EXPECT_DOUBLE_EQ(t.end_length.GetValue(), 4.5);
        EXPECT_EQ(t.orient_type, 0);
        EXPECT_EQ(t.teeth_nb.GetText(), "1"); // the fifth value defaults to "1"
        EXPECT_DOUBLE_EQ(t.cor_radius.GetValue(), 5);
        EXPECT_DOUBLE_EQ(t.cor_length.GetValue(), 6);
        // At 1.0 the last two corrector values are dropped, although the line holds 7 and 1. The
        // 1.4 block below takes radius2 from the same line but still leaves br_fixe at 0.
        EXPECT_DOUBLE_EQ(t.cor_radius2.GetValue(), 0);
        EXPECT_EQ(t.br_fixe, 0);
    }
    {
        CTool t;
        ReadParams(t, "1.4", "<tool_correctors, radius=\"5\", length=\"6\", radius2=\"7\", br_fixe=\"1\"/>\n");
        EXPECT_DOUBLE_EQ(t.cor_radius2.GetValue(), 7);
        EXPECT_EQ(t.br_fixe, 0);
    }
}

// A cutting-conditions block of a given version.
void ReadConditions(CCutConditions& c, const char* version, const char* lines)
{
    std::string text = "<cut_conditions>\n<version = ";
    text += version;
    text += " />\n";
    text += lines;
    text += "</cut_conditions>\n";
    LoadFromString(text, [&](CArchive& ar) {
        CString first;
        ar.ReadString(first);
        c.Serialize(ar);
    });
}

// The values from speed_calc on differ from what an older version puts in their place, so each
// expected value below tells whether the field was read or replaced.
const char* const kConditionsLine =
    "<tool_cut_conditions, coolant=\"3\", spindle=\"5000\", sens=\"0\", cut_speed=\"90\", speed_calc=\"1\", "
    "toothfeed=\"0.05\", feed_calc=\"640\", DSD=\"2\", DLD=\"40%\", units=\"1\", z_angle=\"7\"/>\n";

TEST(ToolRecordFile, OlderCuttingConditions)
{
    struct Case { const char* version; int speedCalc; const char* tooth; const char* calc; const char* dsd; const char* dld; int units; double z; };
    // Going down in version, fields stop being read one after the other: z_angle at 6.1, units at
    // 6.0, DSD and DLD at 5.0, feed_calc at 4.0, toothfeed at 3.0 and speed_calc at 2.0. The
    // replacements are not those of a new tool: DSD falls back to "0.1" and toothfeed to "1",
    // where the default record has "1" and "0.1".
    const Case cases[] = {
        {"6.3", 1, "0.05", "640", "2", "40%", 1, 7},  {"6.1", 1, "0.05", "640", "2", "40%", 1, 20},
        {"6.09", 1, "0.05", "640", "2", "40%", 1, 20}, {"6.0", 1, "0.05", "640", "2", "40%", 0, 20},
        {"5.0", 1, "0.05", "640", "0.1", "50%", 0, 20}, {"4.0", 1, "0.05", "", "0.1", "50%", 0, 20},
        {"3.0", 1, "1", "", "0.1", "50%", 0, 20},       {"2.0", 0, "1", "", "0.1", "50%", 0, 20},
    };
    for (const Case& k : cases) {
        CCutConditions c;
        ReadConditions(c, k.version, kConditionsLine);
        EXPECT_EQ(c.coolant, 3) << k.version;
        EXPECT_EQ(c.spindle.GetText(), "5000") << k.version;
        EXPECT_EQ(c.sens, 0) << k.version;
        EXPECT_EQ(c.cut_speed.GetText(), "90") << k.version;
        EXPECT_EQ(c.speed_calc, k.speedCalc) << k.version;
        EXPECT_EQ(c.toothfeed.GetText(), k.tooth) << k.version;
        EXPECT_EQ(c.feed_calc.GetText(), k.calc) << k.version;
        EXPECT_EQ(c.DSD.GetText(), k.dsd) << k.version;
        EXPECT_EQ(c.DLD.GetText(), k.dld) << k.version;
        EXPECT_EQ(c.units, k.units) << k.version;
        EXPECT_DOUBLE_EQ(c.z_angle.GetValue(), k.z) << k.version;
    }
}

TEST(ToolRecordFile, FeedLinesAreNormalised)
{
    CCutConditions c;
    // Feed texts are tidied on reading: trailing zeros go, the space before a percent sign goes,
    // "Auto" becomes lower case, and "1,5e2" is read with its comma as decimal point, giving 150.
    // The line ending in _x has no feed number. Taken as number 0 it would overwrite feed 0 with
    // 9, which the check of "25%" below would show.
    ReadConditions(c, "6.3",
                   "<tool_cut_conditions, coolant=\"0\", spindle=\"1000\", sens=\"1\", cut_speed=\"20\", speed_calc=\"0\", "
                   "toothfeed=\"0.1\", feed_calc=\"640\", DSD=\"1\", DLD=\"50%\", units=\"0\", z_angle=\"20\"/>\n"
                   "<tool_feedrates_0, speed=\"25%\"/>\n"
                   "<tool_feedrates_1, speed=\"800.000\"/>\n"
                   "<tool_feedrates_2, speed=\"50 %\"/>\n"
                   "<tool_feedrates_3, speed=\"Auto\"/>\n"
                   "<tool_feedrates_4, speed=\"1,5e2\"/>\n"
                   "<tool_feedrates_x, speed=\"9\"/>\n");
    EXPECT_EQ(c.feeds[1].GetText(), "800");
    EXPECT_DOUBLE_EQ(c.feed_values[1], 800);
    EXPECT_EQ(c.feeds[2].GetText(), "50%");
    // Half of feed 1: 800 * 0.50 = 400.
    EXPECT_DOUBLE_EQ(c.feed_values[2], 400);
    EXPECT_EQ(c.feeds[3].GetText(), "auto");
    EXPECT_DOUBLE_EQ(c.feed_values[3], 640); // the computed feed
    EXPECT_EQ(c.feeds[4].GetText(), "150");
    // Feed 0 depends on feed 1 and is computed again once feed 1 is read.
    EXPECT_EQ(c.feeds[0].GetText(), "25%");
    EXPECT_DOUBLE_EQ(c.feed_values[0], 200);

    // Before 2.0 a second value of 1 marks a percentage.
    CCutConditions old;
    ReadConditions(old, "1.0",
                   "<tool_feedrates_1, speed=\"600\"/>\n"
                   "<tool_feedrates_5, speed=\"40\", percent=\"1\"/>\n"
                   "<tool_feedrates_6, speed=\"40\", percent=\"0\"/>\n");
    EXPECT_EQ(old.feeds[5].GetText(), "40%");
    // 40% of feed 1, so 600 * 0.40 = 240. Feed 6 has the same speed with percent="0" and stays a
    // plain 40.
    EXPECT_DOUBLE_EQ(old.feed_values[5], 240);
    EXPECT_EQ(old.feeds[6].GetText(), "40");
}

TEST(ToolRecordFile, OldRecordsTakeFeedUnitsFromTheFamily)
{
    struct Case { int family, brFixe, units; };
    // The outer record is version 1.0, so the units="7" in the conditions is overruled. Family 0
    // follows br_fixe, family 1 gives 0 even with br_fixe at 1, and family 2 gives 1 even with
    // br_fixe at 0.
    const Case cases[] = {{0, 1, 1}, {0, 0, 0}, {1, 1, 0}, {2, 0, 1}};
    for (const Case& k : cases) {
        CString text;
        text.Format("<Tool>\n<version = 1.0 />\n<params>\n<version = 1.7 />\n"
                    "<tool_params_1, Family=\"%d\", type=\"0\", description=\"\"/>\n"
                    "<tool_correctors, radius=\"0\", length=\"0\", radius2=\"0\", br_fixe=\"%d\"/>\n</params>\n"
                    "<cut_conditions>\n<version = 6.3 />\n"
                    "<tool_cut_conditions, coolant=\"0\", spindle=\"1\", sens=\"1\", cut_speed=\"1\", speed_calc=\"0\", "
                    "toothfeed=\"1\", feed_calc=\"1\", DSD=\"1\", DLD=\"1\", units=\"7\", z_angle=\"1\"/>\n"
                    "</cut_conditions>\n</Tool>\n",
                    k.family, k.brFixe);
        CTool t;
        LoadFromString(text.GetString(), [&](CArchive& ar) {
            CString first;
            ar.ReadString(first);
            Tool_Serialize(t, ar);
        });
        EXPECT_EQ(t.cut_conditions.units, k.units) << k.family << "/" << k.brFixe;
    }
}

TEST(ToolRecordFile, CommentsAndCrLfLines)
{
    CTool a;
    a.description = "x";
    std::string bytes = StoreToString([&](CArchive& ar) { Tool_Serialize(a, ar); });
    // CR LF line ends and comment lines read the same.
    std::string crlf;
    // Each LF turns into CR LF, a comment line and another CR LF. Comments therefore sit between
    // all the lines, also right after the opening tag, where the reader meets one before its first
    // field.
    for (char ch : bytes) {
        if (ch == '\n')
            crlf += "\r\n! comment\r";
        crlf += ch;
    }
    CTool b;
    LoadFromString(crlf, [&](CArchive& ar) {
        CString first;
        ar.ReadString(first);
        Tool_Serialize(b, ar);
    });
    EXPECT_TRUE(Tool_Equal(a, b));
    EXPECT_EQ(b.description, "x");
}

} // namespace
