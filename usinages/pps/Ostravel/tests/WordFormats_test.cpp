// The words' number formats: the preview of each format as the host formats a sample
// value, and the page's check.
#include "OstravelTestUtil.h"

using WordFormatsTest = OstravelTest;

TEST_F(WordFormatsTest, PreviewsOfFormats)
{
    struct Case {
        const char* word;
        const char* format;
        int forced;
        const char* preview;
    } cases[] = {
        {"X", "4.3", 1, "X1234.123"},
        {"G", "02", 0, "G01"},
        {"N", "04", 0, "N0123"},
        {"S", "4.", 1, "S1234."},
        {"S", "4.", 0, "S1234"},
        {"R", "+4.3", 0, "R+1234.123"},
        {"R", "--4.3", 0, "R-1234.123"},    // the sign inverted
        {"R", "-4.3", 0, "R1234.123"},      // no sign ever
        {"F", "4", 0, "F1234"},
        {"D", "2", 0, "D12"},
        {"X", " 4.3 ", 1, "X1234.123"},     // blanks at both ends do not count
        {"X", "4,3", 0, "X1234,123"},       // any decimal character
        {"X", "4.03", 0, "X1234.120"},      // trailing zeros kept
        {"X", "123", 0, "X123456789123123"},   // twelve digits of integers, the third digit the decimals
        {"X", "123", 1, "X123456789123.123"},
        {"X", "", 1, "#########"},
        {"X", "   ", 1, "#########"},
        {"X", "+", 0, "#########"},
        {"X", "--.3", 0, "#########"},
        {"", "4.3", 1, "1234.123"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CWordFormatsPage::Preview(c.word, c.format, c.forced), c.preview)
            << c.word << " \"" << c.format << "\" " << c.forced;
    // Huge digit counts give some text, never a crash.
    EXPECT_FALSE(CWordFormatsPage::Preview("X", "99.99", 1).IsEmpty());
    EXPECT_FALSE(CWordFormatsPage::Preview("X", "09.0999999999999", 1).IsEmpty());
}

TEST_F(WordFormatsTest, DefaultsAndThePageCheck)
{
    CPpConfigDlg config;
    CWordFormatsPage& w = config.m_WordFormats;
    ASSERT_EQ(std::string(CWordFormatsPage::Letters), "ABCDFGHIJKMNOPQRSTXYZ");
    EXPECT_EQ(w.Previews[CWordFormatsPage::IndexOf('X')], "X1234.123");
    EXPECT_EQ(w.Previews[CWordFormatsPage::IndexOf('G')], "G01");
    EXPECT_EQ(w.Previews[CWordFormatsPage::IndexOf('S')], "S1234.");
    EXPECT_EQ(w.Previews[CWordFormatsPage::IndexOf('R')], "R+1234.123");
    EXPECT_EQ(CWordFormatsPage::IndexOf('E'), -1);
    EXPECT_TRUE(w.CheckFormats());
    EXPECT_TRUE(boxes.empty());

    // An invalid O format is allowed; any other one is refused with the message.
    w.Format[CWordFormatsPage::IndexOf('O')] = "";
    EXPECT_TRUE(w.CheckFormats());
    EXPECT_TRUE(boxes.empty());
    w.Format[CWordFormatsPage::IndexOf('Z')] = "+";
    EXPECT_FALSE(w.CheckFormats());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Mauvais format");
    EXPECT_EQ(boxes[0].type & MB_ICONMASK, MB_ICONEXCLAMATION);
    EXPECT_EQ(w.Previews[CWordFormatsPage::IndexOf('Z')], "#########");

    // An invalid format is still stored and written.
    EXPECT_NE(config.SaveToText().find("<Z word=\"Z\", format=\"+\", decim_forced=\"1\"></Z>\r\n"), std::string::npos);
}

TEST_F(WordFormatsTest, WordLinesAreReadByLetterUntilAnotherLine)
{
    CPpConfigDlg saved;
    std::string text = saved.SaveToText();
    // Lines in another order, one with two values only, one of an unknown letter.
    const std::string words = "<Z word=\"ZZ\", format=\"5.1\", decim_forced=\"0\"></Z>\r\n"
                              "<A word=\"AA\", format=\"3\"></A>\r\n"
                              "<S word=\"S\", format=\"4.\", decim_forced=\"abc0\"></S>\r\n"
                              "<E word=\"E\", format=\"4\", decim_forced=\"1\"></E>\r\n"
                              "<X word=\"XX\", format=\"1\", decim_forced=\"1\"></X>\r\n";
    const size_t a = text.find("<A word=");
    const size_t b = text.find("<ToolChange>");
    text = text.substr(0, a) + words + text.substr(b);
    const std::string path = WriteFile("words.dpp", text);
    CPpConfigDlg c;
    EXPECT_TRUE(c.Load(path.c_str()));
    const CWordFormatsPage& w = c.m_WordFormats;
    EXPECT_EQ(w.Word[CWordFormatsPage::IndexOf('Z')], "ZZ");
    EXPECT_EQ(w.Decim_Forced[CWordFormatsPage::IndexOf('Z')], 0);
    EXPECT_EQ(w.Word[CWordFormatsPage::IndexOf('A')], "AA");
    EXPECT_EQ(w.Format[CWordFormatsPage::IndexOf('A')], "3");
    EXPECT_EQ(w.Decim_Forced[CWordFormatsPage::IndexOf('A')], 1);  // missing: unchanged
    EXPECT_EQ(w.Decim_Forced[CWordFormatsPage::IndexOf('S')], 0);  // the character before the quote
    EXPECT_EQ(w.Previews[CWordFormatsPage::IndexOf('Z')], "ZZ12345.1");
    // The unknown letter ends the word lines; the next line is not a word line any more.
    EXPECT_EQ(w.Word[CWordFormatsPage::IndexOf('X')], "X");
    // The rest of the file is read as before.
    EXPECT_EQ(c.m_ToolChange.stop, "M5");
}
