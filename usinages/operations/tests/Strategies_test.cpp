/*
 * The tests write a CStrategies record to a memory archive and compare the exact text, then read
 * such text back and compare fields or a second write. Reading starts after the block's opening
 * line, so Body strips that line from what Write returned before Read gets it. Read also hands
 * back whatever the record left unread, which shows where loading stopped. Versions 1.0 to 1.3 are
 * read from one shared set of lines.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/CArchive.h"
#include "base/CFile.h"
#include "operations/Strategies.h"

namespace {

std::string Write(CStrategies& s)
{
    CMemFile m;
    {
        // The archive lives in its own scope, closed and destroyed before the file's length and
        // bytes are taken, so nothing is still waiting in its buffer.
        CArchive ar(&m, CArchive::store);
        s.Serialize(ar);
        ar.Close();
    }
    std::string out(static_cast<size_t>(m.GetLength()), '\0');
    m.SeekToBegin();
    m.Read(out.data(), static_cast<UINT>(out.size()));
    return out;
}

// Reads the lines after the opening line; returns what is left unread.
std::string Read(CStrategies& s, const std::string& body)
{
    CMemFile m;
    m.Write(body.data(), static_cast<UINT>(body.size()));
    m.SeekToBegin();
    std::string rest;
    CArchive ar(&m, CArchive::load);
    s.Serialize(ar);
    CString line;
    while (ar.ReadString(line))
        rest += line.str() + "\n";
    return rest;
}

std::string Body(const std::string& block)
{
    // Without a newline, find gives npos, adding 1 wraps to 0, and the whole block comes back.
    return block.substr(block.find('\n') + 1);
}

} // namespace

TEST(Strategies, NewRecordWritesItsDefaults)
{
    CStrategies s;
    EXPECT_EQ(Write(s),
              "<strategies>\n"
              "<version = 1.3 />\n"
              "<short_transitions, max_dist=\"50%\", altitude_type=\"0\", altitude_value=\"\", up=\"\", "
              "approach=\"2.\", liss_rad=\"0\", StopCoolant=\"0\"/>\n"
              "<long_transitions, altitude_type=\"1\", altitude_value=\"\", up=\"\", approach=\"2.\", "
              "liss_rad=\"0\", StopCoolant=\"0\"/>\n"
              "<tournage, retract_length=\"50%\", retract_angle=\"45\", retract_radius=\"0\"/>\n"
              "</strategies>\n");
    EXPECT_DOUBLE_EQ(s.short_transitions.max_dist.value, 50.0);
    EXPECT_DOUBLE_EQ(s.long_transitions.approach.value, 2.0);
}

TEST(Strategies, RoundTripKeepsEveryFieldButTheMode)
{
    CStrategies s;
    s.mode = 2;
    s.short_transitions.altitude_type = 2;
    s.short_transitions.altitude_value = "15";
    s.short_transitions.max_dist = "5 mm";
    s.short_transitions.up = "3";
    s.short_transitions.approach = "1";
    s.short_transitions.liss_rad = "0.5";
    s.short_transitions.StopCoolant = 1;
    s.long_transitions.altitude_type = 3;
    s.long_transitions.altitude_value = "20";
    s.long_transitions.up = "4";
    s.long_transitions.approach = "6";
    s.long_transitions.liss_rad = "2";
    s.long_transitions.StopCoolant = 1;
    s.retract_angle = "30";
    s.retract_length = "1 mm";
    s.retract_radius = "8";
    const std::string w = Write(s);
    CStrategies back;
    // The extra line must come back unread: loading has to stop at the closing line and leave what
    // follows to the next reader.
    EXPECT_EQ(Read(back, Body(w) + "next\n"), "next\n");
    EXPECT_EQ(Write(back), w);
    // The mode is not part of the text, so the loaded record keeps its initial 0, while the
    // assignment below carries the 2 over.
    EXPECT_EQ(back.mode, 0);
    EXPECT_DOUBLE_EQ(back.retract_radius.value, 8.0);

    CStrategies copy;
    copy = s;
    EXPECT_EQ(copy.mode, 2);
    EXPECT_EQ(Write(copy), w);
}

TEST(Strategies, OlderVersionsAndCommentLines)
{
    const std::string lines =
        "<short_transitions, max_dist=\"100%\", altitude_type=\"1\", altitude_value=\"\", up=\"\", approach=\"3\", "
        "liss_rad=\"7\", StopCoolant=\"1\"/>\n"
        "! <long_transitions, altitude_type=\"3\"/>\n"
        "<long_transitions, altitude_type=\"2\", altitude_value=\"9\", up=\"\", approach=\"4\", liss_rad=\"7\", "
        "StopCoolant=\"1\"/>\n"
        "<tournage, retract_length=\"10%\", retract_angle=\"60\", retract_radius=\"5\"/>\n"
        "</strategies>\n";
    struct Case {
        const char* version;
        double liss;
        const char* radius;
        int coolant;
    };
    // A field counts only from the version that introduced it: liss_rad from 1.1, retract_radius
    // from 1.2, StopCoolant from 1.3. Under 1.0 the 7, 5 and 1 present in the lines are ignored
    // and all three end at 0.
    const Case cases[] = {{"1.0", 0, "0", 0}, {"1.1", 7, "0", 0}, {"1.2", 7, "5", 0}, {"1.3", 7, "5", 1}};
    for (const Case& c : cases) {
        CStrategies s;
        // Preset to values other than the expected ones, so a 0 afterwards shows that loading
        // resets the field instead of leaving it alone.
        s.short_transitions.liss_rad = "9";
        s.retract_radius = "9";
        s.short_transitions.StopCoolant = 1;
        EXPECT_EQ(Read(s, std::string("<version = ") + c.version + " />\n" + lines), "") << c.version;
        EXPECT_DOUBLE_EQ(s.short_transitions.liss_rad.value, c.liss) << c.version;
        EXPECT_DOUBLE_EQ(s.long_transitions.liss_rad.value, c.liss) << c.version;
        EXPECT_EQ(s.retract_radius.text, c.radius) << c.version;
        EXPECT_EQ(s.short_transitions.StopCoolant, c.coolant) << c.version;
        EXPECT_EQ(s.long_transitions.StopCoolant, c.coolant) << c.version;
        EXPECT_EQ(s.long_transitions.altitude_type, 2) << c.version;
        EXPECT_EQ(s.short_transitions.max_dist.text, "100%");
        EXPECT_EQ(s.retract_angle.text, "60");
    }
}

TEST(Strategies, TextsWithQuotesRoundTrip)
{
    CStrategies s;
    s.short_transitions.up = "2\"";
    // The space after the quote must survive too.
    s.retract_length = "1\" ";
    const std::string w = Write(s);
    CStrategies back;
    Read(back, Body(w));
    EXPECT_EQ(back.short_transitions.up.text, "2\"");
    EXPECT_EQ(back.retract_length.text, "1\" ");
    // This attribute follows the quoted text on the same line, so it would be disturbed if the
    // quote ended the value early.
    EXPECT_EQ(back.short_transitions.approach.text, "2.");
}
