/*
 * These tests write and read an engraving record through CGravure_dialog::Serialize and compare
 * either the text produced or the fields filled. Most of them fill one dialog, store it to a
 * string, load that string into a second, fresh dialog and compare the two, so a field lost on
 * either side shows up. Hand-written bodies stand in for older record versions, whose spacings and
 * arc references are converted while reading. The last test covers GetFingerprint, a pair of
 * integers that has to change whenever one of the listed fields does.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "CycleTestUtil.h"
#include "tools/Cycles_fraisage.h"
#include "tools/Gravure_dialog.h"

using namespace cycletest;

namespace {

// Runs the saving side of Serialize only; the returned string is the record exactly as the archive
// received it.
std::string WriteEngrave(CGravure_dialog& g)
{
    return Store([&](CArchive& ar) { g.Serialize(ar); });
}

// Runs the loading side of Serialize on body and returns the part of body that the record did not
// consume, which lets a test check where reading stopped.
std::string ReadEngrave(CGravure_dialog& g, const std::string& body)
{
    return Load(body, [&](CArchive& ar) { g.Serialize(ar); });
}

// The exact text of a record saved from an untouched dialog, including indentation, the trailing
// explanations after # and the blank after "FONT NAME =". The comparison is byte for byte, so a
// change of spacing or line order in the writer fails the test even if the reader would still
// accept it.
const char kDefaultRecord[] =
    " <TEXT_SHAPE_PARAMETERS>\n"
    "  <version=1.3>\n"
    "  <REFERENCES X=\"0\" Y=\"0\" Z=\"0\" A=\"0\" D=\"0\" />\n"
    "  <ORIGINE NAME=\"\" />\n"
    "  <TEXT TO MACHINE= \"\"/>\n"
    "  HEIGHT = 100\n"
    "  CHARACTERS SPACE = 100%\n"
    "  WIDTH = 100\n"
    "  FONT TYPE = 1\n"
    "  FONT NAME = \n"
    "  FONT HEIGHT = 720\n"
    "  FONT WIDTH = 0\n"
    "  FONT ESCAPEMENT = 0\n"
    "  FONT ORIENTATION = 0\n"
    "  FONT WEIGHT = 0\n"
    "  FONT ITALIC = 0\n"
    "  FONT CHAR SET = 0\n"
    "  FONT OUTPRECISION = 0\n"
    "  FONT CLIPPRECISION = 0\n"
    "  FONT QUALITY = 0\n"
    "  FONT PITCHANDFAMILY = 0\n"
    "  JUSTIFICATION = 0 # 0 = Left, 1 = Center, 2 = Right\n"
    "  LINE SPACE = 100%\n"
    "  STRIKEOUT = 0 # 0 = No, 1 = Yes\n"
    "  UNDERLINED = 0 # 0 = No, 1 = Yes\n"
    "  SUPERSCRIPT = 0 # 0 = No, 1 = Yes\n"
    "  INDICE = 0 # 0 = No, 1 = Yes\n"
    "  TEXT ON RADIUS = 0 # 0 = No, 1 = Yes\n"
    "  TEXT IN RADIUS = 0 # 0 = No, 1 = Yes\n"
    "  TEXT SLANTED = 0 # 0 = No, 1 = Yes\n"
    "  TEXT MIRROR = 0\n"
    " </TEXT_SHAPE_PARAMETERS>\n";

} // namespace

TEST(Engrave, DefaultRecordIsTheDocumentedBlock)
{
    CGravure_dialog g(nullptr, nullptr);
    EXPECT_EQ(g.m_Context, 1);
    EXPECT_EQ(g.m_nIDTemplate, 188u);
    EXPECT_EQ(WriteEngrave(g), kDefaultRecord);
}

TEST(Engrave, ThreeLinesUseTheOneTwoSeparators)
{
    CGravure_dialog g(nullptr, nullptr);
    g.m_Text = "A\r\nB\r\nC";
    const std::string w = WriteEngrave(g);
    // The literals are split because a hex escape takes in every hex digit that follows: "\x02B"
    // would be the single character 0x2B, a plus sign, instead of 0x02 followed by B.
    EXPECT_NE(w.find("  <TEXT TO MACHINE= \"A\x01\x02" "B\x01\x02" "C\"/>\n"), std::string::npos);
    CGravure_dialog back(nullptr, nullptr);
    ReadEngrave(back, Body(w));
    EXPECT_EQ(back.m_Text, "A\r\nB\r\nC");
    // The older key-and-value form decodes the same way.
    CGravure_dialog old(nullptr, nullptr);
    // This form has no quotes around the value and no closing tag, and the 0x01 0x02 pair must
    // still come back as CR LF.
    ReadEngrave(old, "TEXT TO MACHINE = X\x01\x02Y\n");
    EXPECT_EQ(old.m_Text, "X\r\nY");
}

TEST(Engrave, LineBreaksEncodeWithoutLossAndDecodeWithinBounds)
{
    // Besides CR LF pairs, the list holds lone CR and LF, doubled CR, and texts that already
    // contain 0x01 or the 0x01 0x02 pair. The last ones matter because a plain replacement of CR
    // LF by 0x01 0x02 would turn a literal pair into a line break when decoded.
    const char* texts[] = {"\nA", "A\nB", "A\rB", "\r\n", "A\r\r\nB\n\n", "\x01", "A\x01" "B", "\x01\x02\r",
                           "C\x01\x01", ""};
    for (const char* t : texts) {
        const CString encoded = Engraving_EncodeLineBreaks(t);
        // The encoded text goes into a one-line element of the record, so no raw CR or LF may
        // remain in it.
        EXPECT_EQ(encoded.Find('\r'), -1) << t;
        EXPECT_EQ(encoded.Find('\n'), -1) << t;
        EXPECT_EQ(Engraving_DecodeLineBreaks(encoded), t) << t;
        // The same text is sent through a whole record too, which checks that the writer and
        // reader apply the encoding once each and keep the bytes around it.
        CGravure_dialog g(nullptr, nullptr);
        g.m_Text = t;
        CGravure_dialog back(nullptr, nullptr);
        ReadEngrave(back, Body(WriteEngrave(g)));
        EXPECT_EQ(back.m_Text, t);
    }
    // The common case keeps its short form: each CR LF becomes exactly 0x01 0x02, the separator
    // that older records also use.
    EXPECT_EQ(Engraving_EncodeLineBreaks("A\r\nB"), "A\x01\x02" "B");
    // Older records: a 0x01 at the very end, or before another byte, stays as it is.
    EXPECT_EQ(Engraving_DecodeLineBreaks("AB\x01"), "AB\x01");
    EXPECT_EQ(Engraving_DecodeLineBreaks("\x01Z"), "\x01Z");
    EXPECT_EQ(Engraving_DecodeLineBreaks("\x01\x02"), "\r\n");
}

TEST(Engrave, TextsGoThroughTheRecordTextHelper)
{
    CGravure_dialog g(nullptr, nullptr);
    // Each of these values contains a double quote, the character that also delimits values in the
    // record, so an unescaped one would end the value too early.
    g.m_Text = "3/4\" bolt";
    g.m_OriginName = "Face \"B\"";
    g.m_RefX = "1\"";
    g.m_TextOnArc = 1;
    g.m_StartAngle = "45\"";
    g.m_Height = "12";
    const std::string w = WriteEngrave(g);
    // The two additional lines come from switching the arc on; the other edits change values on
    // lines the default record already has, and the quotes must not add or split a line.
    EXPECT_EQ(Lines(w).size(), Lines(kDefaultRecord).size() + 2);
    CGravure_dialog back(nullptr, nullptr);
    ReadEngrave(back, Body(w));
    EXPECT_EQ(back.m_Text, g.m_Text);
    EXPECT_EQ(back.m_OriginName, g.m_OriginName);
    EXPECT_EQ(back.m_StartAngle.text, g.m_StartAngle.text);
    // Only the number is compared here: the text 1" must still evaluate to 1 after the round trip.
    EXPECT_DOUBLE_EQ(back.m_RefX.value, 1.0);
    EXPECT_EQ(back.m_Height.text, "12");
}

TEST(Engrave, FullRecordRoundTrips)
{
    CGravure_dialog g(nullptr, nullptr);
    g.m_Text = "Ligne 1\r\nLigne 2";
    g.m_RefX.SetValue(10);
    g.m_RefY.SetValue(-5);
    g.m_RefD.SetValue(0.3);
    g.m_OriginName = "Dessus";
    g.m_Height = "12.5";
    g.m_Width = "80";
    g.m_CharSpacing = "1 mm";
    g.m_LineSpacing = "150%";
    g.SetFaceName("Arial");
    g.m_FontName = "Arial"; // a Windows-font record reads its face name as font name too
    // The strikeout and underline flags inside m_LogFont are set as well as m_Strikeout and
    // m_Underline further down, since they are separate fields.
    g.m_LogFont.lfStrikeOut = 1;
    g.m_LogFont.lfUnderline = 1;
    g.m_LogFont.lfWeight = 700;
    g.m_LogFont.lfItalic = 1;
    // A value above 127 shows that the character set is handled as an unsigned byte; taken as a
    // signed one, 200 would turn into -56.
    g.m_LogFont.lfCharSet = 200;
    g.m_Justification = 2;
    g.m_Strikeout = 1;
    g.m_Underline = 1;
    g.m_Superscript = 1;
    g.m_Subscript = 1;
    g.m_TextInArc = 1;
    g.m_Value = "50";
    g.m_StartAngle = "30";
    g.m_Slanted = 1;
    g.m_Mirror = 1;
    const std::string w = WriteEngrave(g);
    CGravure_dialog back(nullptr, nullptr);
    // The reader has to stop right after the closing tag and leave the next bytes to whatever
    // follows the record in the archive.
    EXPECT_EQ(ReadEngrave(back, Body(w) + "rest\n"), "rest\n");
    // Saving the loaded dialog again and comparing the texts covers every written field at once,
    // without a check for each.
    EXPECT_EQ(WriteEngrave(back), w);
    EXPECT_EQ(std::string(back.m_LogFont.lfFaceName), "Arial");
    EXPECT_EQ(back.m_LogFont.lfStrikeOut, 1);
    EXPECT_EQ(back.m_LogFont.lfCharSet, 200);
    int a1, a2, b1, b2;
    // Both integers have to match, since the fingerprint is the pair and not either half.
    g.GetFingerprint(a1, a2);
    back.GetFingerprint(b1, b2);
    EXPECT_EQ(a1, b1);
    EXPECT_EQ(a2, b2);
}

TEST(Engrave, OlderSpacingsAndArcReferences)
{
    CGravure_dialog v11(nullptr, nullptr);
    // In a 1.1 record the word DEFAULT becomes 100%, and a bare number is a distance in
    // millimetres whose decimal comma is accepted: 2,5 turns into 2.500000mm.
    ReadEngrave(v11, "<version=1.1>\nCHARACTERS SPACE = DEFAULT\nLINE SPACE = 2,5\n</TEXT_SHAPE_PARAMETERS>\n");
    EXPECT_EQ(v11.m_CharSpacing, "100%");
    EXPECT_EQ(v11.m_LineSpacing, "2.500000mm");

    CGravure_dialog v13(nullptr, nullptr);
    // From a 1.3 record the spacing text is taken as written, with no conversion.
    ReadEngrave(v13, "<version=1.3>\nCHARACTERS SPACE = 150%\n</TEXT_SHAPE_PARAMETERS>\n");
    EXPECT_EQ(v13.m_CharSpacing, "150%");

    // One record of text on an arc: the reference it stores, then the reference and start angle
    // expected after reading.
    struct Case {
        const char* version;
        double refX, refY, expectX, expectY, angle;
    };
    // In a 1.2 record the start angle is the direction from the arc centre to the reference, and
    // the centre then becomes the reference. In the third row the centre is (5, 7) and the
    // reference (5, 2), so the direction is (0, -5), which is 270 degrees. The 1.3 row keeps its
    // reference and reads the angle 33 directly.
    const Case cases[] = {
        {"1.2", 10, 0, 0, 0, 0}, {"1.2", 0, 10, 0, 0, 90}, {"1.2", 5, 2, 5, 7, 270}, {"1.3", 10, 0, 10, 0, 33},
    };
    for (const Case& c : cases) {
        CGravure_dialog g(nullptr, nullptr);
        std::string body = std::string("<version=") + c.version + ">\nTEXT ON RADIUS = 1\nREF X = " +
                           std::to_string(c.refX) + "\nREF Y = " + std::to_string(c.refY) + "\n";
        // refY serves as the key to the row here: only the third one has 2, and it alone gets the
        // centre (5, 7).
        body += std::string(c.version) == "1.3" ? "<START_TEXT_ANGLE = \"33\"/>\n"
                                                 : (c.refY == 2 ? "ARC X CENTER = 5\nARC Y CENTER = 7\n"
                                                                : "ARC X CENTER = 0\nARC Y CENTER = 0\n");
        body += "</TEXT_SHAPE_PARAMETERS>\n";
        ReadEngrave(g, body);
        SCOPED_TRACE(body);
        EXPECT_NEAR(g.m_RefX.value, c.expectX, 1e-9);
        EXPECT_NEAR(g.m_RefY.value, c.expectY, 1e-9);
        EXPECT_NEAR(g.m_StartAngle.value, c.angle, 1e-9);
    }
    // Reading that ends with the archive converts nothing.
    CGravure_dialog open(nullptr, nullptr);
    // The closing tag is left out on purpose. Conversion waits for it, otherwise the reference
    // would have been replaced by the centre and X would be 0.
    ReadEngrave(open, "<version=1.2>\nTEXT ON RADIUS = 1\nREF X = 10\nARC X CENTER = 0\n");
    EXPECT_DOUBLE_EQ(open.m_RefX.value, 10.0);
}

TEST(Engrave, FontNamesAndShared)
{
    CGravure_dialog system(nullptr, nullptr);
    // With font type 0 the name is kept in m_FontName only, while the face name is set to "system"
    // and the context to 2.
    ReadEngrave(system, "FONT TYPE = 0\nFONT NAME = romans.fnc\n</TEXT_SHAPE_PARAMETERS>\n");
    EXPECT_EQ(system.m_FontType, 0);
    EXPECT_EQ(system.m_FontName, "romans.fnc");
    EXPECT_EQ(std::string(system.m_LogFont.lfFaceName), "system");
    EXPECT_EQ(system.m_Context, 2);
    // The saved record must carry the font's own name and not the substitute face name.
    EXPECT_NE(WriteEngrave(system).find("  FONT NAME = romans.fnc\n"), std::string::npos);

    // Without FONT TYPE the record is a Windows-font one; a long face name is cut to 31.
    const std::string longName(40, 'W');
    CGravure_dialog win(nullptr, nullptr);
    // Starting from type 0 proves that reading sets the type to 1, and does not merely leave a
    // default in place.
    win.m_FontType = 0;
    ReadEngrave(win, "FONT NAME = " + longName + "\n");
    EXPECT_EQ(win.m_FontType, 1);
    EXPECT_EQ(win.m_Context, 1);
    // lfFaceName holds 32 characters with the terminating zero, hence 31 usable ones; m_FontName
    // keeps all 40.
    EXPECT_EQ(std::string(win.m_LogFont.lfFaceName), longName.substr(0, 31));
    EXPECT_EQ(win.m_FontName, longName.c_str());

    // RADIUS VALUE and SLANTED VALUE fill one field: the last one read wins.
    CGravure_dialog both(nullptr, nullptr);
    ReadEngrave(both, "RADIUS VALUE = 40\nSLANTED VALUE = 12\n");
    EXPECT_DOUBLE_EQ(both.m_Value.value, 12.0);
    ReadEngrave(both, "SLANTED VALUE = 12\nRADIUS VALUE = 40\n");
    EXPECT_DOUBLE_EQ(both.m_Value.value, 40.0);
}

TEST(Engrave, FingerprintFollowsEveryFieldThatShapesTheOutlines)
{
    using Edit = std::function<void(CGravure_dialog&)>;
    // Each entry changes one thing in the base record, and its name is printed when the
    // fingerprint misses it. Some edits keep the length and touch only a late character, such as
    // ABCD to ABCE or romans.fnc to romant.fnc, so a fingerprint built from lengths or first
    // characters would fail.
    const std::pair<const char*, Edit> edits[] = {
        {"height", [](CGravure_dialog& g) { g.m_Height.SetValue(50); }},
        {"width", [](CGravure_dialog& g) { g.m_Width.SetValue(90); }},
        {"character spacing", [](CGravure_dialog& g) { g.m_CharSpacing = "120%"; }},
        {"line spacing", [](CGravure_dialog& g) { g.m_LineSpacing = "2 mm"; }},
        {"depth", [](CGravure_dialog& g) { g.m_RefD.SetValue(1); }},
        {"angle", [](CGravure_dialog& g) { g.m_RefA.SetValue(15); }},
        {"strikeout", [](CGravure_dialog& g) { g.m_Strikeout = 1; }},
        {"superscript", [](CGravure_dialog& g) { g.m_Superscript = 1; }},
        {"mirror", [](CGravure_dialog& g) { g.m_Mirror = 1; }},
        {"subscript", [](CGravure_dialog& g) { g.m_Subscript = 1; }},
        {"underline", [](CGravure_dialog& g) { g.m_Underline = 1; }},
        {"arc", [](CGravure_dialog& g) { g.m_TextOnArc = 1; }},
        {"inner arc", [](CGravure_dialog& g) { g.m_TextInArc = 1; }},
        {"slanted", [](CGravure_dialog& g) { g.m_Slanted = 1; }},
        {"value", [](CGravure_dialog& g) { g.m_Value.SetValue(3); }},
        {"start angle", [](CGravure_dialog& g) { g.m_StartAngle.SetValue(10); }},
        {"last character", [](CGravure_dialog& g) { g.m_Text = "ABCE"; }},
        {"one more line", [](CGravure_dialog& g) { g.m_Text = "ABCD\r\n"; }},
        {"font name end", [](CGravure_dialog& g) { g.m_FontName = "romant.fnc"; }},
        {"font type", [](CGravure_dialog& g) { g.m_FontType = 0; }},
        {"font height", [](CGravure_dialog& g) { g.m_LogFont.lfHeight = 360; }},
        {"face name", [](CGravure_dialog& g) { g.SetFaceName("Arial Black"); }},
        {"weight", [](CGravure_dialog& g) { g.m_LogFont.lfWeight = 700; }},
        {"justification", [](CGravure_dialog& g) { g.m_Justification = 1; }},
        {"reference", [](CGravure_dialog& g) { g.m_RefX.SetValue(1); }},
    };
    // Every dialog starts from the same non-empty texts, because the edits to the last character
    // and the font name need something to differ from.
    auto base = [](CGravure_dialog& g) {
        g.m_Text = "ABCD";
        g.m_FontName = "romans.fnc";
        g.SetFaceName("Arial");
    };
    CGravure_dialog ref(nullptr, nullptr);
    base(ref);
    int r1, r2;
    ref.GetFingerprint(r1, r2);
    for (const auto& [name, edit] : edits) {
        CGravure_dialog g(nullptr, nullptr);
        base(g);
        int s1, s2;
        g.GetFingerprint(s1, s2);
        // Checking the unedited dialog against the reference first makes sure that a later
        // difference comes from the edit and not from uninitialised or per-object data.
        EXPECT_TRUE(s1 == r1 && s2 == r2) << "unchanged record differs";
        edit(g);
        g.GetFingerprint(s1, s2);
        // A change in either integer is enough.
        EXPECT_FALSE(s1 == r1 && s2 == r2) << name;
    }
    // A copy has the same fingerprint.
    CGravure_dialog copy(nullptr, nullptr);
    // CopyParams must carry over all that the fingerprint covers.
    copy.CopyParams(ref);
    int c1, c2;
    copy.GetFingerprint(c1, c2);
    EXPECT_EQ(c1, r1);
    EXPECT_EQ(c2, r2);
}
