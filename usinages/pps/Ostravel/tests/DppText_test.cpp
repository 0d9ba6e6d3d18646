// The line grammar of the configuration file: values, escapes, numbers and line helpers.
#include <gtest/gtest.h>

#include <clocale>

#include "DppFile.h"
#include "DppText.h"

TEST(DppText, QuotedValuesArePairsOfQuotes)
{
    struct Case {
        const char* line;
        std::vector<const char*> values;
    } cases[] = {
        {"<Inc_Num = \"10\", first_num=\"20\"/>", {"10", "20"}},
        {"<A word=\"A\", format=\"4.3\", decim_forced=\"1\"></A>", {"A", "4.3", "1"}},
        {"<Empty=\"\"/>", {""}},
        {"no quotes at all", {}},
        {"<Odd=\"a\" b=\"c/>", {"a"}},  // a quote without partner ends the list
        {"\"\"\"\"", {"", ""}},
    };
    for (const Case& c : cases) {
        const std::vector<CString> v = Dpp_QuotedValues(c.line);
        ASSERT_EQ(v.size(), c.values.size()) << c.line;
        for (size_t i = 0; i < v.size(); ++i)
            EXPECT_EQ(v[i], c.values[i]) << c.line;
    }
    EXPECT_EQ(Dpp_QuotedValues("\"1\"\"2\"\"3\"\"4\"", 3).size(), 3u);
    EXPECT_EQ(Dpp_FirstValue("<x=\"only\"/>"), "only");
    EXPECT_EQ(Dpp_FirstValue("<x=\"unpaired/>"), "");
}

TEST(DppText, EscapesRoundTripAndLeaveOtherTextsAlone)
{
    // A text holding neither a quote nor a line break is written as it stands.
    const char* plain[] = {"", "G43H$tool_corr_length", "C:\\Programmes\\editeur.exe", "['T'02$next_tool_num]"};
    for (const char* p : plain)
        EXPECT_EQ(Dpp_EncodeText(p), p);
    const CString text = "(Perçage 1/2\")\r\nG0 \"X\"\r\n\r\n";
    const CString encoded = Dpp_EncodeText(text);
    EXPECT_EQ(encoded.Find('"'), -1);
    EXPECT_EQ(encoded.Find('\r'), -1);
    EXPECT_EQ(encoded.Find('\n'), -1);
    EXPECT_EQ(encoded, "(Perçage 1/2\x03)\x01\x02G0 \x03X\x03\x01\x02\x01\x02");
    EXPECT_EQ(Dpp_DecodeText(encoded), text);
    // A lone LF is a line break as well, and reads back as CR LF.
    EXPECT_EQ(Dpp_DecodeText(Dpp_EncodeText("a\nb")), "a\r\nb");
    // 0x01 and whatever byte follows it read as CR LF, also at the very end.
    EXPECT_EQ(Dpp_DecodeLines("a\x01xb\x01"), "a\r\nb\r\n");
    EXPECT_EQ(Dpp_DecodeQuotes("\x03q\x03"), "\"q\"");
}

TEST(DppText, NumbersReadAsTheCLibraryReadsDecimals)
{
    EXPECT_EQ(Dpp_Int("12"), 12);
    EXPECT_EQ(Dpp_Int(" -7x"), -7);
    EXPECT_EQ(Dpp_Int("x7"), 0);
    EXPECT_EQ(Dpp_Int(""), 0);
    EXPECT_DOUBLE_EQ(Dpp_Real("360.000"), 360.0);
    EXPECT_DOUBLE_EQ(Dpp_Real("  0.001"), 0.001);
    EXPECT_DOUBLE_EQ(Dpp_Real("-1.5e2mm"), -150.0);
    EXPECT_DOUBLE_EQ(Dpp_Real("1,5"), 1.0);  // a point is the decimal separator
    // No hexadecimal, infinity or NaN sneaks in through strtod.
    EXPECT_DOUBLE_EQ(Dpp_Real("0x10"), 0.0);
    EXPECT_DOUBLE_EQ(Dpp_Real("inf"), 0.0);
    EXPECT_DOUBLE_EQ(Dpp_Real("nan"), 0.0);
    EXPECT_DOUBLE_EQ(Dpp_Real("."), 0.0);
}

TEST(DppText, RealsAreWrittenWithAPointUnderAFrenchLocale)
{
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no fr_FR.UTF-8 locale";
    char probe[32];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    EXPECT_STREQ(probe, "1,5");  // the locale is really in force
    EXPECT_EQ(Dpp_FormatReal("%7.3f", 0.001), "  0.001");
    CDppFile file;
    file.Printf("<x=\"%f\"/>\n", 7.0);
    EXPECT_EQ(file.GetWritten(), "<x=\"7.000000\"/>\r\n");
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(DppText, FirstLineOfATemplateText)
{
    struct Case {
        const char* text;
        const char* line;
        const char* rest;
    } cases[] = {
        {"FDATA 1\n\rFDATA 2", "FDATA 1", "FDATA 2"},  // LF CR pair
        {"a\r\nb", "a\r", "b"},                        // a CR before the LF stays
        {"a\nb\n\rc", "a\nb", "c"},                    // the pair wins over an earlier LF
        {"alone", "alone", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        CString text = c.text;
        EXPECT_EQ(Dpp_FirstLine(text), c.line) << c.text;
        EXPECT_EQ(text, c.rest) << c.text;
    }
    EXPECT_EQ(Dpp_TrimEnd("#M30\r\n  \r\n"), "#M30");
    EXPECT_EQ(Dpp_TrimEnd("\r\nA"), "\r\nA");
}
