// Stroke-font engraving: the ".fnc" reader, the layout of characters on a line, on a radius,
// in several lines, the rules, the mirror and the depth, against positions worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "base/filesys.h"
#include "geometry/Geometrie.h"
#include "geometry/GrElemTree.h"
#include "geometry/IntersectArray.h"
#include "geometry/Segment_type.h"
#include "operations/EngravingText.h"
#include "tools/Gravure_dialog.h"

namespace {

// A font file in the program's FontSyst folder, removed again at the end.
struct FontFile {
    std::filesystem::path path;
    FontFile(const char* name, const std::string& text)
    {
        const std::filesystem::path dir = std::filesystem::path(GetProgramFolder().GetString()) / "FontSyst";
        std::filesystem::create_directories(dir);
        path = dir / name;
        std::ofstream(path, std::ios::binary) << text;
    }
    ~FontFile()
    {
        std::error_code ec;
        std::filesystem::remove(path, ec);
    }
};

// "I" a vertical stroke of the font's height, "V" two strokes given out of order.
const char* kFont = "height = 10\nwidth = 10\ngap = 2\nheight gap = 2\n[I 0\nL0,0,0,10\n[V 8\nL4,0,8,10\nL4,0,0,10\n";

struct Trees {
    CGrElemTree geometry, second, walls;
    ~Trees()
    {
        DeleteElems(&geometry);
        DeleteElems(&second);
        DeleteElems(&walls);
    }
};

std::unique_ptr<CGravure_dialog> Text(const char* text, const char* font = "test_engrave.fnc")
{
    auto owned = std::make_unique<CGravure_dialog>(nullptr, nullptr);
    CGravure_dialog& r = *owned;
    r.m_FontType = CGravure_dialog::FONT_SYSTEM;
    r.m_FontName = font;
    r.m_Text = text;
    r.m_Height.SetValue(10);
    r.m_Width.SetValue(100);
    r.m_CharSpacing = "100%";
    r.m_LineSpacing = "100%";
    r.m_StartAngle.SetValue(90);
    return owned;
}

CGeometrie* At(CGrElemTree& t, int i)
{
    POSITION pos = t.FindIndex(i);
    return pos ? dynamic_cast<CGeometrie*>(t.GetAt(pos)) : nullptr;
}

// The bottom point of each "I" stroke, in order.
std::vector<CVector> Bottoms(CGrElemTree& t)
{
    std::vector<CVector> v;
    for (int i = 0; i < t.GetCount(); ++i) {
        CGeometrie* g = At(t, i);
        const CVector a = Elem_StartPoint(*g), b = Elem_EndPoint(*g);
        v.push_back(a.y < b.y || (a.y == b.y && a.x < b.x) ? a : b);
    }
    return v;
}

}  // namespace

TEST(StrokeFont, HeaderDefaultsGapAndAGrowingTable)
{
    CStrokeFont bare;
    StrokeFont_Parse("[A 0\nL0,0,1,1\n", bare);
    EXPECT_EQ(bare.height, 10.0);
    EXPECT_EQ(bare.width, 10.0);
    EXPECT_EQ(bare.gap, 2.0);
    ASSERT_EQ(bare.chars.size(), 1u);
    EXPECT_EQ(bare.chars[0].width, 10.0);  // a nominal width of 0 takes the font's
    CStrokeFont zeroGap;
    StrokeFont_Parse("height = 12\ngap = 0\n", zeroGap);
    EXPECT_EQ(zeroGap.gap, 2.0);  // height / 6
    // 400 characters: all of them (the older table stopped at 255).
    std::string many;
    for (int i = 0; i < 400; ++i)
        many += std::string("[") + static_cast<char>(33 + i % 90) + " 5\nL0,0,1,1\n";
    CStrokeFont big;
    StrokeFont_Parse(many, big);
    EXPECT_EQ(big.chars.size(), 400u);
    EXPECT_EQ(big.chars[399].firstLine, 799u);
    // Names that leave the folder are refused.
    for (const char* name : {"../x.fnc", "a/b.fnc", "..", "", "c:x.fnc", "..\\x.fnc"}) {
        CStrokeFont f;
        EXPECT_FALSE(StrokeFont_Load(name, f)) << name;
    }
}

TEST(StrokeFont, CharactersOnALineInLinesAndWithADepth)
{
    AllocIntersections();
    FontFile font("test_engrave.fnc", kFont);
    struct Case {
        const char* text;
        const char* spacing;
        std::vector<CVector> bottoms;
    } cases[] = {
        // Gap 2 between strokes of no width; a blank advances 0.6 x 10.
        {"II", "100%", {CVector(0, 0, 0), CVector(2, 0, 0)}},
        {"I I", "100%", {CVector(0, 0, 0), CVector(8, 0, 0)}},
        // "50%": half the gap on both lines; the next line 10 + 2 lower.
        {"II\r\nII", "50%", {CVector(0, 0, 0), CVector(1, 0, 0), CVector(0, -12, 0), CVector(1, -12, 0)}},
        // A final line break makes no line; an empty line still moves the next one down.
        {"I\r\n", "100%", {CVector(0, 0, 0)}},
        {"I\r\n\r\nI", "100%", {CVector(0, 0, 0), CVector(0, -24, 0)}},
        // A spacing in millimetres.
        {"II", "3", {CVector(0, 0, 0), CVector(3, 0, 0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto r = Text(c.text);
        r->m_CharSpacing = c.spacing;
        r->m_RefX.SetValue(100);
        r->m_RefY.SetValue(50);
        Trees t;
        Engraving_Build_StrokeText(r.get(), &t.geometry, &t.second, &t.walls);
        const std::vector<CVector> got = Bottoms(t.geometry);
        ASSERT_EQ(got.size(), c.bottoms.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i].Dist(c.bottoms[i] + CVector(100, 50, 0)), 0.0, 1e-9) << i;
        EXPECT_TRUE(t.second.IsEmpty());
    }
    // A text of one blank: nothing. A height of 0: nothing, no error.
    for (const char* text : {" ", "I"}) {
        auto r = Text(text);
        if (text[0] == 'I')
            r->m_Height.SetValue(0);
        Trees t;
        Engraving_Build_StrokeText(r.get(), &t.geometry, &t.second, &t.walls);
        EXPECT_TRUE(t.geometry.IsEmpty());
    }
    // D 5: strokes at Z, copies at Z - 5, a wall at each end of the open stroke.
    {
        auto r = Text("I");
        r->m_RefZ.SetValue(2);
        r->m_RefD.SetValue(5);
        Trees t;
        Engraving_Build_StrokeText(r.get(), &t.geometry, &t.second, &t.walls);
        ASSERT_EQ(t.geometry.GetCount(), 1);
        ASSERT_EQ(t.second.GetCount(), 1);
        EXPECT_NEAR(Elem_StartPoint(*At(t.geometry, 0)).z, 2.0, 1e-12);
        EXPECT_NEAR(Elem_StartPoint(*At(t.second, 0)).z, -3.0, 1e-12);
        EXPECT_EQ(t.walls.GetCount(), 2);
    }
    // Height 20 and width 50%: strokes of 20, gaps of 2 x 20 / 10 x 50%.
    {
        auto r = Text("II");
        r->m_Height.SetValue(20);
        r->m_Width.SetValue(50);
        Trees t;
        Engraving_Build_StrokeText(r.get(), &t.geometry, &t.second, &t.walls);
        ASSERT_EQ(t.geometry.GetCount(), 2);
        EXPECT_NEAR(At(t.geometry, 0)->GetLength(), 20.0, 1e-9);
        EXPECT_NEAR(Bottoms(t.geometry)[1].x, 2.0, 1e-9);
    }
    FreeIntersections();
}

TEST(StrokeFont, RadiusRulesJustificationAndMirror)
{
    AllocIntersections();
    FontFile font("test_engrave.fnc", kFont);
    // A centred line of length 4 on a radius of 50 from 90 degrees: its ends at pi/2 + 4/100
    // and pi/2 - 4/100, every stroke's foot at 50 from the reference point, pointing outward.
    {
        auto r = Text("III");
        r->m_TextOnArc = 1;
        r->m_Value.SetValue(50);
        r->m_Justification = CGravure_dialog::JUSTIFY_CENTRE;
        r->m_RefX.SetValue(10);
        r->m_RefY.SetValue(20);
        Trees t;
        Engraving_Build_StrokeText(r.get(), &t.geometry, &t.second, &t.walls);
        ASSERT_EQ(t.geometry.GetCount(), 3);
        const double expected[3] = {M_PI / 2 + 0.04, M_PI / 2, M_PI / 2 - 0.04};
        for (int i = 0; i < 3; ++i) {
            CGeometrie* g = At(t.geometry, i);
            CVector a = Elem_StartPoint(*g) - CVector(10, 20, 0), b = Elem_EndPoint(*g) - CVector(10, 20, 0);
            if (a.Length() > b.Length())
                std::swap(a, b);
            EXPECT_NEAR(a.Length(), 50.0, 1e-9) << i;
            EXPECT_NEAR(b.Length(), 60.0, 1e-9) << i;
            EXPECT_NEAR(std::atan2(a.y, a.x), expected[i], 1e-9) << i;
        }
    }
    // Underline and strikeout on a line: from 0 to the line's length, at -s and 0.3 x 10 x s.
    {
        auto r = Text("II");
        r->m_Underline = 1;
        r->m_Strikeout = 1;
        Trees t;
        Engraving_Build_StrokeText(r.get(), &t.geometry, &t.second, &t.walls);
        ASSERT_EQ(t.geometry.GetCount(), 4);
        auto* strike = dynamic_cast<CSegment_type*>(At(t.geometry, 2));
        auto* under = dynamic_cast<CSegment_type*>(At(t.geometry, 3));
        ASSERT_NE(strike, nullptr);
        ASSERT_NE(under, nullptr);
        EXPECT_NEAR(strike->GetStart().Dist(CVector(0, 3, 0)), 0.0, 1e-9);
        EXPECT_NEAR(strike->GetEnd().Dist(CVector(2, 3, 0)), 0.0, 1e-9);
        EXPECT_NEAR(under->GetStart().Dist(CVector(0, -1, 0)), 0.0, 1e-9);
    }
    // Right justification and the mirror in x = X: the line ends at X, then lies right of it.
    {
        auto r = Text("II");
        r->m_Justification = CGravure_dialog::JUSTIFY_RIGHT;
        r->m_RefX.SetValue(5);
        r->m_Mirror = 1;
        Trees t;
        Engraving_Build_StrokeText(r.get(), &t.geometry, &t.second, &t.walls);
        const std::vector<CVector> b = Bottoms(t.geometry);
        ASSERT_EQ(b.size(), 2u);
        EXPECT_NEAR(b[0].x, 7.0, 1e-9);
        EXPECT_NEAR(b[1].x, 5.0, 1e-9);
    }
    // A radius of 0 in a radius mode, and an unknown font: nothing.
    {
        auto r = Text("I");
        r->m_TextInArc = 1;
        Trees t;
        Engraving_Build_StrokeText(r.get(), &t.geometry, &t.second, &t.walls);
        EXPECT_TRUE(t.geometry.IsEmpty());
        auto missing = Text("I", "none_such.fnc");
        Engraving_Build_StrokeText(missing.get(), &t.geometry, &t.second, &t.walls);
        EXPECT_TRUE(t.geometry.IsEmpty());
    }
    FreeIntersections();
}

// The strokes of a character come back as chains from a free end; the width of their boxes.
TEST(StrokeFont, ChainsStartAtAFreeEnd)
{
    CGrElemTree tree;
    tree.AddTail(new CSegment_type(CVector(9, 9, 0), CVector(9, 8, 0)));  // before the character
    tree.AddTail(new CSegment_type(CVector(5, 0, 0), CVector(10, 0, 0)));
    tree.AddTail(new CSegment_type(CVector(5, 0, 0), CVector(0, 0, 0)));
    double minX = -1, width = -1;
    Glyph_Chain_Measure(&tree, 1, &minX, &width);
    ASSERT_EQ(tree.GetCount(), 3);
    EXPECT_NEAR(Elem_StartPoint(*At(tree, 1)).Dist(CVector(10, 0, 0)), 0.0, 1e-12);
    EXPECT_NEAR(Elem_EndPoint(*At(tree, 1)).Dist(CVector(5, 0, 0)), 0.0, 1e-12);
    EXPECT_NEAR(Elem_EndPoint(*At(tree, 2)).Dist(CVector(0, 0, 0)), 0.0, 1e-12);
    EXPECT_EQ(minX, 0.0);
    EXPECT_EQ(width, 10.0);
    DeleteElems(&tree);
}
