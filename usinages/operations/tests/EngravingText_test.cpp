// Stroke-font engraving: the ".fnc" reader, the layout of characters on a line, on a radius,
// in several lines, the rules, the mirror and the depth, against positions worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>

#include <unistd.h>

#include "base/CArchive.h"
#include "base/CFile.h"
#include "base/filesys.h"
#include "drilling_turning/Transformation.h"
#include "operations/GeomPool.h"
#include "operations/Gravures.h"
#include "operations/ProfilsUser.h"
#include "operations/Strategies.h"
#include "operations/tests/DamagedText.h"
#include "operations/tests/TestDocument.h"
#include "operations/tests/VCarveCheck.h"
#include "pp_host/PpInterface.h"
#include "tools/Cycles_fraisage.h"
#include "tools/DefUsi.h"
#include "tools/ToolList.h"
#include "geometry/Arc_type.h"
#include "geometry/ElemRecords.h"
#include "geometry/Geometrie.h"
#include "geometry/GrElemTree.h"
#include "geometry/IntersectArray.h"
#include "geometry/Segment_type.h"
#include "gl/wgl.h"
#include "operations/EngravingText.h"
#include "tools/Gravure_dialog.h"

namespace {

// The test font's name, its own in the FontSyst folder shared by every test program running at once.
const std::string kFontName = "test_engrave_" + std::to_string(getpid()) + ".fnc";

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

std::unique_ptr<CGravure_dialog> Text(const char* text, const char* font = kFontName.c_str())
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
    FontFile font(kFontName.c_str(), kFont);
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
    FontFile font(kFontName.c_str(), kFont);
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

// ---- the text operation ----

namespace {

template <class F>
std::string TextStore(F write)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        write(ar);
        ar.Close();
    }
    std::string bytes(static_cast<size_t>(file.GetLength()), '\0');
    file.SeekToBegin();
    if (!bytes.empty())
        file.Read(&bytes[0], static_cast<UINT>(bytes.size()));
    return bytes;
}

// The document reader's part for "<text_shape>" and "TEXT SHAPE BEGIN" blocks; the count of
// blocks whose operation was left out (the document reports each).
int TextReadBlocks(const std::string& text)
{
    int left = 0;
    CMemFile file;
    file.Write(text.data(), static_cast<UINT>(text.size()));
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    CString line;
    while (ar.ReadString(line))
        if (line.Find("<text_shape>") == 0 || line.Find("TEXT SHAPE BEGIN") == 0) {
            auto* op = new CGravures(new CGravure_dialog(nullptr, nullptr), 0);
            op->Serialize(ar);
            if (!op->ReadKept()) {
                delete op;
                ++left;
            }
        }
    return left;
}

CGravure_dialog* StrokeRecord(const char* text)
{
    auto* r = new CGravure_dialog(nullptr, nullptr);
    r->m_FontType = CGravure_dialog::FONT_SYSTEM;
    r->m_Context = CCycles_fraisage::CONTEXT_ENGRAVING_SYSTEM;
    r->m_FontName = kFontName.c_str();
    r->m_Text = text;
    r->m_Height.SetValue(10);
    r->m_Width.SetValue(100);
    return r;
}

CDefUsi* EngravingDefinition()
{
    auto* def = new CDefUsi;
    auto* cycle = new CCycles_fraisage(nullptr, CCycles_fraisage::CONTEXT_ENGRAVING_SYSTEM, nullptr, 0, 0);
    cycle->plunge_x = 100;
    cycle->plunge_y = 100;
    def->SetCycle(cycle);
    def->CreateStrategies(CStrategies::MODE_MILLING);
    def->tool->diameter.SetValue(1.0);
    return def;
}

// A text "IVI" of height 10 at (10, 20, 0), depth 1, with one machining on a tool of the list.
struct TextDocument {
    CTestDocument doc;
    CGravures* item;
    COneUsinage* machining;
    explicit TextDocument(const char* text = "IVI")
    {
        Tool_DocumentList().DeleteTools();
        doc.Add(new CGeom_pool);
        CGravure_dialog* rec = StrokeRecord(text);
        rec->SetReferences(0, 10, 20, 0, 1);
        item = new CGravures(rec, 3);
        doc.Add(item);
        CDefUsi* def = EngravingDefinition();
        def->tool_index = CToolListPage(CToolListPage::IDD_DOCUMENT).FindOrAdd(def->GetTool());
        rec->m_DefUsiList.AddTail(def);
        machining = item->NewMachining(def, 1);
        doc.AddUsinage(machining);
    }
    ~TextDocument() { Tool_DocumentList().DeleteTools(); }
};

}  // namespace

TEST(Gravures, ListTextAndShapeRecord)
{
    AllocIntersections();
    FontFile font(kFontName.c_str(), kFont);
    {
        CTestDocument doc;
        CGravure_dialog* rec = StrokeRecord(" AB ");
        rec->SetReferences(0, 10, 20, 0, 0);
        CGravures item(rec, 1);
        item.state = USI_STATE_DISABLED;
        EXPECT_EQ(CString(item.GetListText()), CString("XX Gravure  AB X10.000 Y20.000 Z0.000"));
    }
    TextDocument d;
    // The strokes at Z, their copies at Z - 1; the machining follows them down to the depth.
    EXPECT_EQ(d.item->geometry->GetCount(), 4);
    EXPECT_EQ(d.item->secondContour->GetCount(), 4);
    ASSERT_FALSE(d.machining->path->IsEmpty());
    double lowest = 1e9;
    for (POSITION pos = d.machining->path->GetHeadPosition(); pos;)
        if (auto* g = dynamic_cast<CGeometrie*>(d.machining->path->GetNext(pos)))
            lowest = std::fmin(lowest, std::fmin(Elem_StartPoint(*g).z, Elem_EndPoint(*g).z));
    EXPECT_NEAR(lowest, -1.0, 1e-9);
    // Texts longer than their fields keep a terminating zero inside them.
    d.item->GetRecord()->m_Text = CString(std::string(300, 'W').c_str());
    PP_Mivo_SHAPE_INFOS info{};
    std::memset(&info.Engraving, 'x', sizeof info.Engraving);
    d.machining->GetTreeInfo(&info);
    EXPECT_EQ(info.Kind, 4);
    EXPECT_STREQ(info.Text, "Gravures");
    EXPECT_EQ(std::strlen(info.Engraving.Text), 254u);
    EXPECT_STREQ(info.Engraving.Font_Name, kFontName.c_str());
    EXPECT_EQ(info.Engraving.Height, 10.0);
    EXPECT_EQ(info.Engraving.Depth_D, 1.0);
    EXPECT_EQ(info.Pos_X, 10.0);
    FreeIntersections();
}

TEST(Gravures, BlocksReadBackInTheCurrentAndTheOlderForm)
{
    AllocIntersections();
    FontFile font(kFontName.c_str(), kFont);
    TextDocument d;
    const std::string text = TextStore([&](CArchive& ar) {
        d.item->Serialize(ar);
        d.machining->Serialize(ar);
    });
    ASSERT_EQ(text.rfind("<text_shape>\n <VERSION = 4.0 />\n", 0), 0u);
    {
        CTestDocument doc;
        doc.Add(new CGeom_pool);
        doc.Add(new CGeom_pool);
        TextReadBlocks(text);
        ASSERT_EQ(doc.usinages.GetCount(), 4);
        auto* item = dynamic_cast<CGravures*>(doc.usinages.GetAt(doc.usinages.FindIndex(2)));
        auto* m = dynamic_cast<CGravures*>(doc.usinages.GetTail());
        ASSERT_NE(item, nullptr);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(item->group, 1);
        EXPECT_EQ(m->group, 1);
        EXPECT_EQ(m->GetShapeRecord(), item->GetShapeRecord());
        EXPECT_EQ(m->strategy, d.machining->strategy);
        EXPECT_EQ(CString(item->GetRecord()->m_Text), CString("IVI"));
        EXPECT_EQ(item->geometry->GetCount(), d.item->geometry->GetCount());
        // A machining block without its item stays out.
        const size_t second = text.find("<text_shape>", 1);
        CTestDocument orphan;
        orphan.Add(new CGeom_pool);
        TextReadBlocks(text.substr(second));
        EXPECT_EQ(orphan.usinages.GetCount(), 1);
    }
    // The older form: one block with the text and two cycle sections; the plunge points
    // were stored in the world: (15, 20) for a text at (10, 20) turned by 90 is (0, -5).
    {
        CCycles_fraisage cycle(nullptr, 0, nullptr, 0, 0);
        cycle.plunge_position = 0;
        cycle.plunge_x = 15;
        cycle.plunge_y = 20;
        cycle.plunge_z = 2;
        const std::string body = TextStore([&](CArchive& ar) { cycle.SerializeParams(ar); });
        const std::string section = " CYCLE BEGIN\n" + body.substr(body.find('\n') + 1);
        const std::string old = "TEXT SHAPE BEGIN\n VERSION = 2.0\n CYCLE TYPE = -1\n GROUP NUMBER = 2\n"
                                " ORDER NUMBER = 0\n TEXT SHAPE PARAMETERS BEGIN\n" +
                                TextStore([&](CArchive& ar) {
                                    CGravure_dialog* r = StrokeRecord("I");
                                    r->SetReferences(90, 10, 20, 0, 0);
                                    r->Serialize(ar);
                                    delete r;
                                }) +
                                section + section + "TEXT SHAPE END\n";
        CTestDocument doc;
        doc.Add(new CGeom_pool);
        TextReadBlocks(old);
        ASSERT_EQ(doc.usinages.GetCount(), 4);
        for (int k = 0; k < 3; ++k) {
            COneUsinage* op = doc.usinages.GetAt(doc.usinages.FindIndex(1 + k));
            EXPECT_EQ(op->orderNumber, k);
            if (k > 0) {
                auto* c = dynamic_cast<CCycles_fraisage*>(op->GetDefUsi()->cycle);
                ASSERT_NE(c, nullptr);
                EXPECT_NEAR(c->plunge_x, 0.0, 1e-9);
                EXPECT_NEAR(c->plunge_y, -5.0, 1e-9);
            }
        }
    }
    FreeIntersections();
}

TEST(Gravures, TheUserProfileAndThePatternSteps)
{
    AllocIntersections();
    FontFile font(kFontName.c_str(), kFont);
    TextDocument d;
    CDefUsi* second = EngravingDefinition();
    second->tool_index = 0;
    d.item->GetRecord()->m_DefUsiList.AddTail(second);
    d.doc.AddUsinage(d.item->NewMachining(second, 2));
    const int before = d.doc.usinages.GetCount();
    auto* profile = dynamic_cast<CProfils_user*>(d.item->Duplicate());
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(d.doc.usinages.GetCount(), before + 3);
    EXPECT_EQ(profile->group, 4);
    EXPECT_EQ(profile->geometry->GetCount(), d.item->geometry->GetCount());
    EXPECT_NE(profile->geometry, d.item->geometry);
    EXPECT_EQ(profile->secondContour->GetCount(), d.item->secondContour->GetCount());
    for (int k = 1; k <= 2; ++k) {
        COneUsinage* m = d.doc.usinages.GetAt(d.doc.usinages.FindIndex(before + k));
        EXPECT_EQ(m->GetKind(), KIND_USER_PROFILE);
        EXPECT_EQ(m->orderNumber, k);
        EXPECT_EQ(m->group, profile->group);
    }
    // The text stays as it was.
    EXPECT_EQ(d.item->group, 3);
    EXPECT_EQ(d.item->geometry->GetCount(), 4);
    // A rotation of 30 degrees twice about (10, 0) on a slanted text: 60 more on its slant.
    CGravure_dialog* rec = d.item->GetRecord();
    rec->m_Slanted = 1;
    rec->m_Value.SetValue(5);
    CTransformation t;
    t.Kind = CTransformation::KIND_ROTATION;
    t.AngleText = "30";
    t.FirstX.SetValue(10);
    d.item->ApplyPatternStep(&t, 2, 0);
    EXPECT_NEAR(rec->m_Value.GetValue(), 65.0, 1e-12);
    EXPECT_NEAR(rec->m_RefX.GetValue(), 10 - 20 * std::sin(M_PI / 3), 1e-9);
    EXPECT_NEAR(rec->m_RefY.GetValue(), 20 * std::cos(M_PI / 3), 1e-9);
    FreeIntersections();
}

// Cuts and byte flips of "<text_shape>" blocks and of a ".fnc" font: nothing crashes or reads
// past what it holds (run under ASan in CI).
TEST(Gravures, DamagedBlocksAndFontsAreReadSafely)
{
    AllocIntersections();
    std::string fontText = kFont;
    fontText += "[A 6\nA3,3,2,0,180\nR 3,3,2,180,360\nL\nA1\n";
    FontFile font(kFontName.c_str(), fontText);
    TextDocument d("IVAI");
    const std::string text = TextStore([&](CArchive& ar) {
        d.item->Serialize(ar);
        d.machining->Serialize(ar);
    });
    std::mt19937 random(123);
    auto damage = [&](const std::string& from, int trial) {
        std::string s = from;
        if (trial % 2 == 0) {
            s.resize(std::uniform_int_distribution<size_t>(0, from.size())(random));
        } else {
            for (int k = 0; k < 4; ++k)
                s[std::uniform_int_distribution<size_t>(0, from.size() - 1)(random)] =
                    static_cast<char>(std::uniform_int_distribution<int>(0, 255)(random));
        }
        return s;
    };
    int reported = 0;
    for (int trial = 0; trial < 200; ++trial) {
        CTestDocument doc;
        doc.Add(new CGeom_pool);
        const std::string damaged = damage(text, trial);
        const int left = TextReadBlocks(damaged);
        const bool failed = Record_TakeFailed();
        // The pool and one operation at most for each block the text opens.
        EXPECT_LE(doc.usinages.GetCount(), 1 + OpeningLines(damaged, {"<text_shape>", "TEXT SHAPE BEGIN"}));
        // A block cut short is reported incomplete or its operation left out (the document
        // reports either).
        if (trial % 2 == 0 && CutInsideBlock(text, damaged.size(), "<text_shape>", "</text_shape>")) {
            EXPECT_TRUE(failed || left > 0) << "cut at " << damaged.size();
            ++reported;
        }
        // The font, damaged, laid out: whatever it makes has finite coordinates.
        FontFile broken("test_broken.fnc", damage(fontText, trial));
        std::unique_ptr<CGravure_dialog> r(StrokeRecord("IVA AV"));
        r->m_FontName = "test_broken.fnc";
        Trees t;
        Engraving_Build_StrokeText(r.get(), &t.geometry, &t.second, &t.walls);
        for (CGrElemTree* tree : {&t.geometry, &t.second, &t.walls})
            for (POSITION pos = tree->GetHeadPosition(); pos;) {
                CVector lo, hi;
                tree->GetNext(pos)->GetBoundingBox(&lo, &hi);
                EXPECT_TRUE(std::isfinite(lo.x) && std::isfinite(lo.y) && std::isfinite(lo.z) &&
                            std::isfinite(hi.x) && std::isfinite(hi.y) && std::isfinite(hi.z))
                    << "trial " << trial;
            }
    }
    EXPECT_GT(reported, 0);
    FreeIntersections();
}

// ---- outline fonts ----

namespace {

std::unique_ptr<CGravure_dialog> OutlineText(const char* text)
{
    auto r = std::make_unique<CGravure_dialog>(nullptr, nullptr);
    r->m_FontType = CGravure_dialog::FONT_WINDOWS;
    r->SetFaceName("Liberation Sans");
    r->m_Text = text;
    r->m_Height.SetValue(10);
    r->m_Width.SetValue(100);
    return r;
}

void Box(CGrElemTree& t, CVector* lo, CVector* hi)
{
    *lo = CVector(1e9, 1e9, 1e9);
    *hi = CVector(-1e9, -1e9, -1e9);
    for (POSITION pos = t.GetHeadPosition(); pos;) {
        CVector a, b;
        static_cast<CGeometrie*>(t.GetNext(pos))->GetBoundingBox(&a, &b);
        lo->Set(std::fmin(lo->x, a.x), std::fmin(lo->y, a.y), std::fmin(lo->z, a.z));
        hi->Set(std::fmax(hi->x, b.x), std::fmax(hi->y, b.y), std::fmax(hi->z, b.z));
    }
}

// The signed area of the first closed run of the tree (its elements' chords).
double FirstLoopArea(CGrElemTree& t)
{
    double area = 0;
    CVector start;
    bool first = true;
    for (POSITION pos = t.GetHeadPosition(); pos;) {
        auto* g = static_cast<CGeometrie*>(t.GetNext(pos));
        const CVector a = Elem_StartPoint(*g), b = Elem_EndPoint(*g);
        if (first)
            start = a;
        first = false;
        area += a.x * b.y - b.x * a.y;
        if (b.Dist(start) < 1e-6)
            break;
    }
    return area / 2;
}

}  // namespace

TEST(OutlineFont, LevelsScriptsMirrorAndAMissingFont)
{
    AllocIntersections();
    LOGFONT lf{};
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", "Liberation Sans");
    lf.lfHeight = -96;
    OUTLINEFONTMETRICS m{};
    ASSERT_TRUE(GetOutlineFontMetrics(lf, &m)) << "Liberation Sans is not installed";
    // Outlines at Z - 5, their copies at Z, walls between.
    {
        auto r = OutlineText("HO");
        r->m_RefZ.SetValue(2);
        r->m_RefD.SetValue(5);
        Trees t;
        Engraving_Build_Path(r.get(), &t.geometry, &t.second, &t.walls, false);
        ASSERT_FALSE(t.geometry.IsEmpty());
        CVector lo, hi;
        Box(t.geometry, &lo, &hi);
        EXPECT_NEAR(lo.z, -3.0, 1e-9);
        EXPECT_NEAR(hi.z, -3.0, 1e-9);
        Box(t.second, &lo, &hi);
        EXPECT_NEAR(lo.z, 2.0, 1e-9);
        EXPECT_EQ(t.second.GetCount(), t.geometry.GetCount());
        EXPECT_FALSE(t.walls.IsEmpty());
    }
    // Subscript: the line scaled by the font's subscript size and moved down by its offset.
    {
        auto plain = OutlineText("H");
        auto sub = OutlineText("H");
        sub->m_Subscript = 1;
        Trees a, b;
        Engraving_Build_Path(plain.get(), &a.geometry, nullptr, nullptr, false);
        Engraving_Build_Path(sub.get(), &b.geometry, nullptr, nullptr, false);
        CVector alo, ahi, blo, bhi;
        Box(a.geometry, &alo, &ahi);
        Box(b.geometry, &blo, &bhi);
        const double s = 10.0 / m.cellHeight, k = m.subscriptSizeY / m.cellHeight;
        EXPECT_NEAR((bhi.y - blo.y) / (ahi.y - alo.y), k, 1e-6);
        EXPECT_NEAR(blo.y, alo.y * k - m.subscriptOffsetY * s, 1e-6);
        auto super = OutlineText("H");
        super->m_Superscript = 1;
        Trees c;
        Engraving_Build_Path(super.get(), &c.geometry, nullptr, nullptr, false);
        CVector clo, chi;
        Box(c.geometry, &clo, &chi);
        EXPECT_NEAR(clo.y, alo.y * m.superscriptSizeY / m.cellHeight + m.superscriptOffsetY * s, 1e-6);
    }
    // Mirrored: built for a path the loops keep their direction, as geometry they turn.
    {
        for (bool forPath : {false, true}) {
            SCOPED_TRACE(forPath);
            auto plain = OutlineText("D");
            auto mirrored = OutlineText("D");
            mirrored->m_Mirror = 1;
            Trees a, b;
            Engraving_Build_Path(plain.get(), &a.geometry, nullptr, nullptr, forPath);
            Engraving_Build_Path(mirrored.get(), &b.geometry, nullptr, nullptr, forPath);
            const double pa = FirstLoopArea(a.geometry), pb = FirstLoopArea(b.geometry);
            ASSERT_NE(pa, 0.0);
            EXPECT_EQ(pa > 0, forPath ? pb > 0 : pb < 0);
        }
    }
    // A face without outline metrics builds nothing.
    LOGFONT none{};
    std::snprintf(none.lfFaceName, sizeof none.lfFaceName, "%s", "No Such Face 12345");
    none.lfHeight = -96;
    OUTLINEFONTMETRICS nm{};
    if (!GetOutlineFontMetrics(none, &nm)) {
        auto r = OutlineText("H");
        r->SetFaceName("No Such Face 12345");
        Trees t;
        Engraving_Build_Path(r.get(), &t.geometry, &t.second, &t.walls, false);
        EXPECT_TRUE(t.geometry.IsEmpty());
    }
    FreeIntersections();
}

// An outline text's machining: its contours handed to the strategies, the temporary trees
// gone afterwards (ASan), the item's lists as they were.
namespace {

// The letter "O" of an outline font as a text engraving of the document, depth 1, machined
// by the definition given (its tool added to the document's list).
CGravures* OutlineTextItem(CTestDocument& doc, CDefUsi* def)
{
    doc.Add(new CGeom_pool);
    auto owned = OutlineText("O");
    owned->m_RefD.SetValue(1);
    CGravure_dialog* rec = owned.release();
    auto* item = new CGravures(rec, 1);
    doc.Add(item);
    def->tool_index = CToolListPage(CToolListPage::IDD_DOCUMENT).FindOrAdd(def->GetTool());
    rec->m_DefUsiList.AddTail(def);
    return item;
}

}  // namespace

TEST(OutlineFont, AMachiningOfAnOutlineText)
{
    AllocIntersections();
    CTestDocument doc;
    Tool_DocumentList().DeleteTools();
    CDefUsi* def = EngravingDefinition();
    static_cast<CCycles_fraisage*>(def->cycle)->strategy = 6;
    CGravures* item = OutlineTextItem(doc, def);
    ASSERT_FALSE(item->geometry->IsEmpty());
    CGrElemTree* machined = item->machinedGeometry;
    COneUsinage* m = item->NewMachining(def, 1);
    doc.AddUsinage(m);
    EXPECT_EQ(m->machinedGeometry, machined);
    // The contour strategy went round the letter's two loops.
    EXPECT_FALSE(m->path->IsEmpty());
    EXPECT_EQ(static_cast<CCycles_fraisage*>(def->cycle)->plunge_position, 1);
    Tool_DocumentList().DeleteTools();
    FreeIntersections();
}

// V-carving reached from a text engraving: the letter "O" of an outline font, depth 1, carved
// along its medial axis in one path, the cutter's flanks never past the letter's curved walls
// by more than the chord tolerance 0.01 the strategy flattens them at.
TEST(OutlineFont, AVCarvingOfAnOutlineText)
{
    AllocIntersections();
    CTestDocument doc;
    Tool_DocumentList().DeleteTools();
    CDefUsi* def = vcarve_check::MakeVCarving(EngravingDefinition());
    CGravures* item = OutlineTextItem(doc, def);
    ASSERT_FALSE(item->geometry->IsEmpty());
    COneUsinage* m = item->NewMachining(def, 1);
    doc.AddUsinage(m);
    EXPECT_EQ(m->strategy, 16);
    const vcarve_check::Carved c = vcarve_check::Check(*m->path, vcarve_check::Walls({item->geometry}), 0.0, 0.011);
    EXPECT_GT(c.points, 0);
    EXPECT_EQ(c.intoWall, 0);
    EXPECT_EQ(c.gaps, 0);
    // The stroke is narrower than twice the depth: the V stays above the level at -1.
    EXPECT_LT(c.lowest, -0.3);
    EXPECT_GE(c.lowest, -1.0 - 1e-9);
    Tool_DocumentList().DeleteTools();
    FreeIntersections();
}

#ifdef MIVO_FONTSYST_DIR
// A font the build converted from the Hershey glyphs: "ABC" at height 10, every stroke scaled by
// 10 / the font's height, the characters one gap apart.
TEST(StrokeFont, AConvertedFontSystFont)
{
    AllocIntersections();
    std::ifstream in(std::string(MIVO_FONTSYST_DIR) + "/futural.fnc", std::ios::binary);
    ASSERT_TRUE(in.good());
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    CStrokeFont parsed;
    StrokeFont_Parse(text, parsed);
    EXPECT_EQ(parsed.height, 21.0);
    ASSERT_NE(parsed.Find('A'), nullptr);
    FontFile font("test_futural.fnc", text);
    // Each character alone gives its stroke count and its ink width.
    const double s = 10.0 / parsed.height;
    std::vector<int> counts;
    std::vector<double> widths;
    for (const char* c : {"A", "B", "C"}) {
        auto r = Text(c, "test_futural.fnc");
        Trees t;
        Engraving_Build_StrokeText(r.get(), &t.geometry, &t.second, &t.walls);
        ASSERT_FALSE(t.geometry.IsEmpty());
        counts.push_back(t.geometry.GetCount());
        CVector lo(1e9, 1e9, 0), hi(-1e9, -1e9, 0);
        for (POSITION pos = t.geometry.GetHeadPosition(); pos;) {
            CVector a, b;
            static_cast<CGeometrie*>(t.geometry.GetNext(pos))->GetBoundingBox(&a, &b);
            lo.Set(std::fmin(lo.x, a.x), std::fmin(lo.y, a.y), 0);
            hi.Set(std::fmax(hi.x, b.x), std::fmax(hi.y, b.y), 0);
        }
        EXPECT_NEAR(lo.x, 0.0, 1e-9);  // the ink starts at the pen
        widths.push_back(hi.x - lo.x);
        if (c[0] == 'A') {
            EXPECT_NEAR(hi.y - lo.y, 21 * s, 1e-9);  // the capital spans the font's height
        }
    }
    auto r = Text("ABC", "test_futural.fnc");
    Trees t;
    Engraving_Build_StrokeText(r.get(), &t.geometry, &t.second, &t.walls);
    ASSERT_EQ(t.geometry.GetCount(), counts[0] + counts[1] + counts[2]);
    double start = 0;
    int index = 0;
    for (int k = 0; k < 3; ++k) {
        double lo = 1e9, hi = -1e9;
        for (int i = 0; i < counts[k]; ++i, ++index) {
            CVector a, b;
            At(t.geometry, index)->GetBoundingBox(&a, &b);
            lo = std::fmin(lo, a.x);
            hi = std::fmax(hi, b.x);
        }
        EXPECT_NEAR(lo, start, 1e-9) << k;
        EXPECT_NEAR(hi - lo, widths[k], 1e-9) << k;
        start = hi + parsed.gap * s;
    }
    FreeIntersections();
}
#endif

TEST(OutlineFont, OnlyChainsThatComeBackToTheirStartAreContours)
{
    auto circle = [](double cx) {
        auto* a = new CArc_type(CVector(cx + 2, 0, 0), CVector(cx + 2, 0, 0), 1, CVector(cx, 0, 0));
        a->SetFullCircle();
        return a;
    };
    // Letters made of single closed elements (an "o" of two circles): the first element of a
    // contour is never compared with its own start, so none closes and none is handed over.
    CGrElemTree single;
    single.AddTail(circle(0));
    single.AddTail(circle(10));
    single.AddTail(circle(20));
    EXPECT_TRUE(Outline_Closed_Contours(single).empty());
    // A triangle, then a square: two contours.
    CGrElemTree mixed;
    const CVector t[3] = {CVector(0, 0, 0), CVector(5, 0, 0), CVector(0, 5, 0)};
    for (int i = 0; i < 3; ++i)
        mixed.AddTail(new CSegment_type(t[i], t[(i + 1) % 3]));
    const CVector q[4] = {CVector(10, 0, 0), CVector(15, 0, 0), CVector(15, 5, 0), CVector(10, 5, 0)};
    for (int i = 0; i < 4; ++i)
        mixed.AddTail(new CSegment_type(q[i], q[(i + 1) % 4]));
    const auto runs = Outline_Closed_Contours(mixed);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0], std::make_pair(0, 3));
    EXPECT_EQ(runs[1], std::make_pair(3, 4));
    // A trailing stroke after the last contour belongs to none.
    mixed.AddTail(new CSegment_type(CVector(30, 0, 0), CVector(31, 0, 0)));
    EXPECT_EQ(Outline_Closed_Contours(mixed).size(), 2u);
    DeleteElems(&single);
    DeleteElems(&mixed);
}
