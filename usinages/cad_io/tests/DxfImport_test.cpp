// DXF import on files written by ezdxf (an independent writer) and on small hand-made files
// for what ezdxf will not write.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <functional>
#include <locale>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "CadTestUtil.h"
#include "cad_io/DxfAdapter.h"
#include "cad_io/DxfImport.h"
#include "geometry/Point_type.h"
#include "geometry/Polyline_type.h"
#include "geometry/Segment_type.h"
#include "geometry/Spline_type.h"
#include "geometry/Text_type.h"

using namespace cadtest;

namespace {

// The ezdxf fixtures, written once per run.
const std::string& EzdxfDir()
{
    static std::string dir;
    if (dir.empty()) {
        dir = ScratchDir() + "/ezdxf";
        const std::string cmd = "mkdir -p '" + dir + "' && /usr/bin/python3 '" MIVO_TEST_SOURCE_DIR
                                "/dxf_fixtures.py' '" + dir + "'";
        if (std::system(cmd.c_str()) != 0)
            ADD_FAILURE() << "the fixture script failed (python3-ezdxf missing?)";
    }
    return dir;
}

struct DxfRead {
    CDxfImport imp;
    int rc = -1;
    std::vector<CGraphicElem*> elems;
    explicit DxfRead(const std::string& path)
    {
        rc = ReadDxfFile(&imp, path.c_str());
        elems = Elems(imp.m_Elements);
    }
    ~DxfRead() { imp.m_Elements.DeleteAll(); }
    template <class T>
    std::vector<T*> Of() const
    {
        std::vector<T*> v;
        for (CGraphicElem* e : elems)
            if (T* t = dynamic_cast<T*>(e))
                v.push_back(t);
        return v;
    }
};

std::string Fixture(const char* name)
{
    return EzdxfDir() + "/" + name;
}

// A DXF of an ENTITIES section only.
std::string Entities(const std::string& body)
{
    return "0\nSECTION\n2\nENTITIES\n" + body + "0\nENDSEC\n0\nEOF\n";
}

// A tiny JSON reader for the oracle: the numbers after "key": in order.
std::vector<double> OracleNumbers(const std::string& key, const std::string& field)
{
    const std::string json = ReadFile(Fixture("oracle.json"));
    size_t a = json.find("\"" + key + "\"");
    if (a == std::string::npos)
        return {};
    a = json.find("\"" + field + "\"", a);
    if (a == std::string::npos)
        return {};
    a = json.find(':', a) + 1;
    int depth = 0;
    std::vector<double> v;
    for (size_t i = a; i < json.size(); ++i) {
        const char c = json[i];
        if (c == '[')
            ++depth;
        else if (c == ']') {
            if (--depth <= 0)
                break;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            char* end = nullptr;
            v.push_back(std::strtod(json.c_str() + i, &end));
            i = static_cast<size_t>(end - json.c_str()) - 1;
        }
    }
    return v;
}

double DistanceToPolyline(const CPolyline_type* pl, const CVector& p)
{
    double best = 1e300;
    for (UINT i = 0; i + 1 < pl->GetCount(); ++i) {
        const CVector a = pl->GetPoint(i), b = pl->GetPoint(i + 1);
        const CVector ab = b - a;
        const double l2 = ab.x * ab.x + ab.y * ab.y + ab.z * ab.z;
        double t = l2 > 0 ? ((p - a).x * ab.x + (p - a).y * ab.y + (p - a).z * ab.z) / l2 : 0;
        t = std::max(0.0, std::min(1.0, t));
        best = std::min(best, p.Dist(a + ab * t));
    }
    return best;
}

// Distance from p to an arc (its circle), a spline (its curve) or a polyline.
double DistanceToElement(CGraphicElem* e, const CVector& p)
{
    if (auto* a = dynamic_cast<CArc_type*>(e))
        return std::fabs(Centre(a).Dist(p) - std::fabs(a->GetRadius()));
    if (auto* s = dynamic_cast<CSpline_type*>(e))
        return DistanceToPolyline(s->GetPolyline(), p);
    if (auto* pl = dynamic_cast<CPolyline_type*>(e))
        return DistanceToPolyline(pl, p);
    return 1e300;
}

}  // namespace

TEST(DxfImport, NamesAndFilesThatDoNotRead)
{
    EXPECT_TRUE(IsDxfFile("a.DXF"));
    EXPECT_TRUE(IsDxfFile("/x/y/plan.dxf"));
    EXPECT_FALSE(IsDxfFile("a.dx"));
    EXPECT_FALSE(IsDxfFile("dxf"));
    EXPECT_FALSE(IsDxfFile(nullptr));

    {
        DxfRead r(ScratchDir() + "/missing.dxf");
        EXPECT_EQ(r.rc, 0);
        EXPECT_EQ(r.imp.m_Report.m_Failure, IMPORT_CANNOT_OPEN);
        EXPECT_TRUE(r.elems.empty());
        EXPECT_NE(std::string(r.imp.m_Report.GetText()).find("Impossible d'ouvrir"), std::string::npos);
    }
    // An empty file and a binary file are damaged and import nothing.
    static const char binary[] = "AutoCAD Binary DXF\r\n\x1a\0\x00\x01\xff\xfe";
    for (const std::string& bytes : {std::string(), std::string(binary, sizeof binary - 1)}) {
        DxfRead r(WriteFile("bad.dxf", bytes));
        EXPECT_EQ(r.rc, 0);
        EXPECT_EQ(r.imp.m_Report.m_Failure, IMPORT_DAMAGED);
        EXPECT_TRUE(r.elems.empty());
    }
}

TEST(DxfImport, ArcsCirclesAndLines)
{
    DxfRead r(Fixture("arcs.dxf"));
    ASSERT_EQ(r.rc, 1);
    auto arcs = r.Of<CArc_type>();
    auto segs = r.Of<CSegment_type>();
    ASSERT_EQ(arcs.size(), 6u);  // two arcs, two circles of two halves
    // 350 to 10 degrees sweeps 20 degrees through 0.
    EXPECT_NEAR(arcs[0]->GetSweepAngle(), 20 * kPi / 180, 1e-9);
    EXPECT_NEAR_V(Middle(arcs[0]), CVector(10, 0, 0), 1e-9);
    EXPECT_NEAR_V(Start(arcs[0]), CVector(10 * std::cos(-kPi / 18), 10 * std::sin(-kPi / 18), 0), 1e-9);
    // The centre's height stays.
    EXPECT_NEAR_V(Start(arcs[1]), CVector(4, 2, 5), 1e-9);
    EXPECT_NEAR_V(End(arcs[1]), CVector(1, 5, 5), 1e-9);
    // A circle: upper half first, from (cx + r, cy).
    EXPECT_NEAR_V(Start(arcs[2]), CVector(3, 2, 0), 1e-9);
    EXPECT_NEAR_V(Middle(arcs[2]), CVector(1, 4, 0), 1e-9);
    EXPECT_NEAR_V(End(arcs[2]), CVector(-1, 2, 0), 1e-9);
    EXPECT_NEAR_V(Middle(arcs[3]), CVector(1, 0, 0), 1e-9);
    // Extrusion (0, 0, -1): the centre (3, 4) of object coordinates lies at (-3, 4).
    EXPECT_NEAR_V(Centre(arcs[4]), CVector(-3, 4, 0), 1e-9);
    EXPECT_NEAR_V(Centre(arcs[5]), CVector(-3, 4, 0), 1e-9);
    // Short lines are kept, 0.0004 as well as 0.001; the line of length 0 is dropped and told.
    ASSERT_EQ(segs.size(), 2u);
    EXPECT_NEAR(End(segs[0]).x, 0.0004, 1e-15);
    EXPECT_NEAR(segs[0]->GetLength(), 0.0004, 1e-15);
    EXPECT_NEAR(End(segs[1]).x, 0.001, 1e-12);
    EXPECT_EQ(r.imp.m_Report.m_Elements, 8);
    EXPECT_EQ(r.imp.m_Report.GetDropped("lignes de longueur nulle"), 1);
    EXPECT_TRUE(r.imp.m_Report.HasNews());
    EXPECT_NE(std::string(r.imp.m_Report.GetText()).find("lignes de longueur nulle : 1"), std::string::npos)
        << r.imp.m_Report.GetText();
}

// The program reads with threads running and may hold a comma locale: numbers keep their dot,
// and the caller's locale is back afterwards.
TEST(DxfImport, NumbersUnderACommaLocaleWithAThreadRunning)
{
    std::locale french;
    try {
        french = std::locale("fr_FR.UTF-8");
    } catch (const std::runtime_error&) {
        GTEST_SKIP() << "no fr_FR.UTF-8 locale";
    }
    const std::locale before = std::locale::global(french);
    std::thread idle([] {});
    {
        DxfRead r(WriteFile("comma.dxf", Entities("0\nLINE\n8\n0\n10\n1.5\n20\n-2.25\n30\n0\n11\n1e1\n21\n0.125\n31\n0\n")));
        ASSERT_EQ(r.rc, 1);
        auto segs = r.Of<CSegment_type>();
        ASSERT_EQ(segs.size(), 1u);
        EXPECT_NEAR_V(Start(segs[0]), CVector(1.5, -2.25, 0), 0);
        EXPECT_NEAR_V(End(segs[0]), CVector(10, 0.125, 0), 0);
        EXPECT_EQ(std::locale().name(), french.name());
    }
    idle.join();
    std::locale::global(before);
}

TEST(DxfImport, PolylinesAndBulges)
{
    EXPECT_NEAR_V(BulgeMiddlePoint(CVector(0, 0, 0), CVector(2, 0, 0), 1), CVector(1, -1, 0), 1e-12);
    EXPECT_NEAR_V(BulgeMiddlePoint(CVector(0, 0, 0), CVector(2, 0, 0), -1), CVector(1, 1, 0), 1e-12);
    // Coincident vertices: no division by zero.
    const CVector m = BulgeMiddlePoint(CVector(1, 1, 0), CVector(1, 1, 0), 1);
    EXPECT_TRUE(std::isfinite(m.x) && std::isfinite(m.y));

    DxfRead r(Fixture("poly.dxf"));
    ASSERT_EQ(r.rc, 1);
    ASSERT_EQ(r.elems.size(), 9u);
    // The closed square: 5 points, the last the first.
    auto* sq = dynamic_cast<CPolyline_type*>(r.elems[0]);
    ASSERT_TRUE(sq);
    ASSERT_EQ(sq->GetCount(), 5u);
    EXPECT_NEAR_V(sq->GetPoint(4), sq->GetPoint(0), 0);
    // Bulge 1 and -1: half circles below and above the chord, as arcs.
    ASSERT_TRUE(dynamic_cast<CArc_type*>(r.elems[1]));
    ASSERT_TRUE(dynamic_cast<CArc_type*>(r.elems[2]));
    EXPECT_NEAR_V(Middle(static_cast<CArc_type*>(r.elems[1])), CVector(1, -1, 0), 1e-12);
    EXPECT_NEAR_V(Middle(static_cast<CArc_type*>(r.elems[2])), CVector(1, 1, 0), 1e-12);
    // A polyline holding a bulge: its straight edges and its arc, in order.
    ASSERT_TRUE(dynamic_cast<CSegment_type*>(r.elems[3]));
    ASSERT_TRUE(dynamic_cast<CArc_type*>(r.elems[4]));
    ASSERT_TRUE(dynamic_cast<CSegment_type*>(r.elems[5]));
    EXPECT_NEAR_V(Start(r.elems[3]), CVector(-5, 0, 0), 0);
    EXPECT_NEAR_V(Middle(static_cast<CArc_type*>(r.elems[4])), CVector(1, -1, 0), 1e-12);
    EXPECT_NEAR_V(End(r.elems[5]), CVector(2, 5, 0), 0);
    // The old-style polyline after an LWPOLYLINE of seven vertices keeps its four.
    auto* old = dynamic_cast<CPolyline_type*>(r.elems[7]);
    ASSERT_TRUE(old);
    ASSERT_EQ(old->GetCount(), 4u);
    EXPECT_NEAR_V(old->GetPoint(3), CVector(0, 5, 0), 0);
    // The 3D polyline keeps its heights; the polyface mesh gives nothing and is reported.
    auto* p3 = dynamic_cast<CPolyline_type*>(r.elems[8]);
    ASSERT_TRUE(p3);
    ASSERT_EQ(p3->GetCount(), 3u);
    EXPECT_NEAR(p3->GetPoint(2).z, 3, 0);
    EXPECT_EQ(r.imp.m_Report.GetSkipped("POLYLINE (maillage polyface)"), 1);
}

// Distance from p to the outline of the rounded rectangle 40 x 20 at the origin, corner radius 5.
double RoundedRectDistance(const CVector& p)
{
    const double qx = std::fabs(p.x - 20) - 15, qy = std::fabs(p.y - 10) - 5;
    const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
    return std::fabs(outside + std::min(std::max(qx, qy), 0.0) - 5);
}

// Bulged polylines come in as their own arcs and straight edges, exactly: each element sampled
// densely lies on the outline's closed form, and the lengths add up to the outline's.
TEST(DxfImport, BulgedPolylinesExact)
{
    DxfRead r(Fixture("bulges.dxf"));
    ASSERT_EQ(r.rc, 1);
    EXPECT_FALSE(r.imp.m_Report.HasNews()) << r.imp.m_Report.GetText();
    struct Outline {
        size_t first, count;
        double length;
        std::function<double(const CVector&)> distance;
    };
    const double q = kPi / 2;
    const Outline outlines[] = {
        {0, 2, 10 * kPi, [](const CVector& p) { return std::fabs(p.Dist(CVector(5, 0, 0)) - 5); }},
        {2, 8, 2 * (30 + 10) + 10 * kPi, RoundedRectDistance},
        {10, 3, 6 + q + 1,
         [](const CVector& p) {
             if (p.x <= 6 + 1e-12) return std::hypot(p.y, p.z);
             if (p.y >= 1 - 1e-12) return std::hypot(p.x - 7, p.z);
             return std::fabs(p.Dist(CVector(6, 1, 0)) - 1);
         }},
        // Extrusion (0, 0, -1), elevation 2: the circle about (-5, 0, -2).
        {13, 2, 10 * kPi, [](const CVector& p) { return std::fabs(p.Dist(CVector(-5, 0, -2)) - 5) + std::fabs(p.z + 2); }},
    };
    ASSERT_EQ(r.elems.size(), 15u);
    for (const Outline& o : outlines) {
        double length = 0;
        for (size_t i = o.first; i < o.first + o.count; ++i) {
            auto* g = static_cast<CGeometrie*>(r.elems[i]);
            length += g->GetLength();
            for (int k = 0; k <= 200; ++k) {
                CVector p(0, 0, 0);
                g->GetPointAt(k / 200.0, &p);
                EXPECT_LT(o.distance(p), 1e-6) << "element " << i << " at " << p.x << " " << p.y;
            }
        }
        EXPECT_NEAR(length, o.length, 1e-9) << "outline from element " << o.first;
    }
    // The circle: two half arcs of radius 5 that close on each other.
    for (size_t i : {0u, 1u, 13u, 14u}) {
        auto* a = dynamic_cast<CArc_type*>(r.elems[i]);
        ASSERT_TRUE(a) << i;
        EXPECT_NEAR(std::fabs(a->GetRadius()), 5, 1e-12);
        EXPECT_NEAR(a->GetSweepAngle(), kPi, 1e-12);
    }
    EXPECT_NEAR_V(End(r.elems[1]), Start(r.elems[0]), 1e-12);
    // The rectangle: straight edges and quarter arcs in turn, each quarter of radius 5.
    for (size_t i = 2; i < 10; ++i) {
        if ((i - 2) % 2 == 0) {
            EXPECT_TRUE(dynamic_cast<CSegment_type*>(r.elems[i])) << i;
        } else {
            auto* a = dynamic_cast<CArc_type*>(r.elems[i]);
            ASSERT_TRUE(a) << i;
            EXPECT_NEAR(std::fabs(a->GetRadius()), 5, 1e-12);
            EXPECT_NEAR(a->GetSweepAngle(), q, 1e-12);
        }
    }
    // The open polyline ends where the file's does.
    EXPECT_NEAR_V(Start(r.elems[10]), CVector(0, 0, 0), 0);
    EXPECT_NEAR_V(End(r.elems[12]), CVector(7, 2, 0), 0);
}

// MTEXT comes in as its plain text, whole: the codes of the format dropped, paragraphs as
// lines, stacked fractions as "a/b".
TEST(DxfImport, MTextPlainWhole)
{
    const struct {
        const char* raw;
        const char* plain;
    } cases[] = {
        {"scale\\~\\~1\\~:\\~1", "scale  1 : 1"},
        {"title\\Psub\\~title", "title\r\nsub title"},
        {"{\\fArial|b1|i0|c0|p34;Bold} and {\\H2.5x;big}", "Bold and big"},
        {"a \\S1/2; b \\S3#4; c \\S5^ 6; d \\S+0.1^ -0.2;", "a 1/2 b 3#4 c 5^6 d +0.1^-0.2"},
        {"\\S1/2\\;3;x", "1/2;3x"},
        {"back\\\\slash \\{braces\\}", "back\\slash {braces}"},
        {"\\C1;\\LUnder\\l \\Oover\\o \\W0.8;\\Q15;\\T1.2;\\A1;\\Xx", "Under over x"},
        {"deg \\U+00B0 end", "deg \xB0 end"},
        {"unterminated \\H2.5", "unterminated "},
        {"\\H2.5xab \\C1red \\H-2ab; \\H1.5e2cd", "ab red ab; cd"},
        {"\\fArial no end", ""},
        {"col\\Nnext", "col\r\nnext"},
        {"caret ^ and^Jbreak", "caret ^and\r\nbreak"},
        {"\\Zkept \\9", "\\Zkept \\9"},
        {"trailing \\", "trailing "},
        {"{{{nested}}}", "nested"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MTextPlain(c.raw), c.plain) << c.raw;

    DxfRead r(Fixture("mtext.dxf"));
    ASSERT_EQ(r.rc, 1);
    auto texts = r.Of<CText_type>();
    ASSERT_EQ(texts.size(), 6u);
    EXPECT_EQ(std::string(texts[0]->GetText()), "scale  1 : 1");
    EXPECT_EQ(std::string(texts[1]->GetText()), "title\r\nsub title");
    EXPECT_EQ(std::string(texts[3]->GetText()), "a 1/2 b 3#4 c 5^6");
    // The long text arrives whole, its 250-character pieces joined.
    EXPECT_EQ(std::string(texts[5]->GetText()), "red\r\nline " + std::string(600, 'x') + " end");
}

// Generated MTEXT and TEXT contents (every code of the format mixed with text and the %%
// codes) written by ezdxf: each text comes in as ezdxf's own parsers read it back.
TEST(DxfImport, TextCodesAgreeWithEzdxf)
{
    const std::string dir = ScratchDir() + "/mtext";
    std::filesystem::create_directories(dir);
    for (int seed : {1, 2, 3}) {
        SCOPED_TRACE(seed);
        const std::string dxf = dir + "/codes" + std::to_string(seed) + ".dxf";
        const std::string expected = dir + "/codes" + std::to_string(seed) + ".txt";
        ASSERT_EQ(std::system(("/usr/bin/python3 '" MIVO_TEST_SOURCE_DIR "/mtext_cases.py' '" + dxf + "' '" + expected +
                               "' 300 " + std::to_string(seed))
                                  .c_str()),
                  0);
        DxfRead r(dxf);
        ASSERT_EQ(r.rc, 1);
        const auto texts = r.Of<CText_type>();
        std::ifstream in(expected);
        auto unhex = [](const std::string& h) {
            std::string b;
            for (size_t i = 0; i + 1 < h.size(); i += 2)
                b += static_cast<char>(std::stoi(h.substr(i, 2), nullptr, 16));
            return b;
        };
        size_t i = 0;
        for (std::string kind, plain, raw; std::getline(in, kind, ' ') && std::getline(in, plain, ' ') && std::getline(in, raw);
             ++i) {
            ASSERT_LT(i, texts.size());
            EXPECT_EQ(std::string(texts[i]->GetText()), unhex(plain)) << kind << " " << unhex(raw);
        }
        EXPECT_EQ(i, texts.size());
        EXPECT_EQ(i, 300u);
    }
}

// Where texts stand: MTEXT at each of its nine attachments and TEXT at each alignment (a
// justified one at its alignment point, whatever its insertion point says), turned and placed
// at random (tests/text_boxes.py). The box of what came in, in the text's frame about its
// point, against ezdxf's box of the same text: the side the point holds and the middle of the
// box in height agree within a fifth of the height (the two lay the letters out with fonts of
// their own).
TEST(DxfImport, TextsStandWhereTheirPointsSay)
{
    if (!GetTextFontMetrics("Arial"))
        GTEST_SKIP() << "no font for the text layout";
    for (int seed : {1, 2}) {
        SCOPED_TRACE(seed);
        const std::string dxf = ScratchDir() + "/boxes" + std::to_string(seed) + ".dxf";
        const std::string out = dxf + ".txt";
        ASSERT_EQ(std::system(("/usr/bin/python3 '" MIVO_TEST_SOURCE_DIR "/text_boxes.py' '" + dxf + "' '" + out + "' " +
                               std::to_string(seed))
                                  .c_str()),
                  0);
        DxfRead r(dxf);
        ASSERT_EQ(r.rc, 1);
        const auto texts = r.Of<CText_type>();
        std::ifstream in(out);
        size_t i = 0;
        for (std::string row; std::getline(in, row); ++i) {
            SCOPED_TRACE(row);
            std::stringstream f(row);
            std::string kind, side;
            double x, y, angle, height, lox, loy, hix, hiy;
            f >> kind >> x >> y >> angle >> height >> side >> lox >> loy >> hix >> hiy;
            ASSERT_LT(i, texts.size());
            CText_type* t = texts[i];
            EXPECT_NEAR(t->GetAngle(), angle, 1e-9);
            t->ComputeOutlines(nullptr, nullptr, nullptr);
            ASSERT_EQ(t->GetFrameElems().GetCount(), 4);
            double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
            for (POSITION pos = t->GetFrameElems().GetHeadPosition(); pos;) {
                auto* seg = dynamic_cast<CSegment_type*>(t->GetFrameElems().GetNext(pos));
                ASSERT_TRUE(seg);
                const CVector p = seg->GetStart() - CVector(x, y, 0);
                const double u = p.x * std::cos(angle) + p.y * std::sin(angle);
                const double v = -p.x * std::sin(angle) + p.y * std::cos(angle);
                minX = std::min(minX, u);
                maxX = std::max(maxX, u);
                minY = std::min(minY, v);
                maxY = std::max(maxY, v);
            }
            EXPECT_NEAR((minY + maxY) / 2, (loy + hiy) / 2, 0.2 * height);
            if (side == "L")
                EXPECT_NEAR(minX, lox, 0.2 * height);
            else if (side == "R")
                EXPECT_NEAR(maxX, hix, 0.2 * height);
            else
                EXPECT_NEAR((minX + maxX) / 2, (lox + hix) / 2, 0.2 * height);
        }
        EXPECT_EQ(i, texts.size());
        EXPECT_EQ(i, 44u);
    }
}

// The dash lengths of a line type become the line-style pattern: dashes and gaps alternate
// from a dash, in the drawing's units rounded, a dot one unit.
TEST(DxfImport, LineTypePatterns)
{
    const struct {
        std::vector<double> dashes;
        std::vector<unsigned> pattern;
    } cases[] = {
        {{12.7, -6.35}, {13, 6}},
        {{0, -6.35}, {1, 6}},
        {{31.75, -6.35, 6.35, -6.35}, {32, 6, 6, 6}},
        {{-5, 10, -5}, {10, 10}},            // a leading gap joins the trailing one
        {{-4, 10}, {10, 4}},                 // a leading gap moves to the end
        {{10, 5, -3}, {15, 3}},              // two dashes in a row are one
        {{10, -3, 2}, {12, 3}},              // a trailing dash joins the first
        {{0.2, -0.1}, {1, 1}},               // never shorter than one unit
        {{1000, -1}, {255, 1}},              // nor longer than 255
        {{}, {}},
        {{5}, {}},                           // dashes only: continuous
        {{-5}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DxfDashPattern(c.dashes), c.pattern) << ::testing::PrintToString(c.dashes);
}

// Line types of the LTYPE table: an entity's own line type, or its layer's for BYLAYER (and
// without group 6), names in any case; CONTINUOUS, BYBLOCK and unknown names draw solid.
// Only the line types used are marked so.
TEST(DxfImport, LineTypesOfEntitiesAndLayers)
{
    const std::string tables =
        "0\nSECTION\n2\nTABLES\n"
        "0\nTABLE\n2\nLTYPE\n70\n4\n"
        "0\nLTYPE\n2\nCONTINUOUS\n70\n0\n3\nSolid line\n72\n65\n73\n0\n40\n0.0\n"
        "0\nLTYPE\n2\nDASHED\n70\n0\n3\n__ __ __\n72\n65\n73\n2\n40\n19.05\n49\n12.7\n74\n0\n49\n-6.35\n74\n0\n"
        "0\nLTYPE\n2\nDOT\n70\n0\n3\n. . . .\n72\n65\n73\n2\n40\n6.35\n49\n0.0\n74\n0\n49\n-6.35\n74\n0\n"
        "0\nLTYPE\n2\nCENTER\n70\n0\n3\n____ _ ____\n72\n65\n73\n4\n40\n50.8\n49\n31.75\n49\n-6.35\n49\n6.35\n49\n-6.35\n"
        "0\nENDTAB\n"
        "0\nTABLE\n2\nLAYER\n70\n2\n"
        "0\nLAYER\n2\n0\n70\n0\n62\n7\n6\nCONTINUOUS\n"
        "0\nLAYER\n2\nHIDDEN\n70\n0\n62\n1\n6\nDASHED\n"
        "0\nENDTAB\n0\nENDSEC\n";
    auto line = [](const char* layer, const char* type) {
        std::string e = std::string("0\nLINE\n8\n") + layer + "\n";
        if (type)
            e += std::string("6\n") + type + "\n";
        return e + "10\n0\n20\n0\n30\n0\n11\n10\n21\n0\n31\n0\n";
    };
    const std::string body = line("HIDDEN", nullptr) + line("0", "DOT") + line("HIDDEN", "CONTINUOUS") +
                             line("HIDDEN", "BYBLOCK") + line("0", "NOSUCH") + line("0", "dashed") +
                             line("HIDDEN", "BYLAYER") + line("0", nullptr) +
                             "0\nCIRCLE\n8\nHIDDEN\n10\n0\n20\n0\n30\n0\n40\n5\n";
    DxfRead r(WriteFile("ltypes.dxf", tables + Entities(body)));
    ASSERT_EQ(r.rc, 1);
    const auto& names = r.imp.m_LineTypeNames;
    ASSERT_EQ(names.GetSize(), 4);
    ASSERT_EQ(r.imp.m_LineTypeRecords.size(), 4u);
    ASSERT_EQ(r.imp.m_LineTypeUsed.GetSize(), 4);
    auto index = [&](const char* name) {
        for (INT_PTR i = 0; i < names.GetSize(); ++i)
            if (names[i] == name)
                return static_cast<int>(i);
        return -2;
    };
    const int dashed = index("DASHED"), dot = index("DOT"), center = index("CENTER"), solid = index("CONTINUOUS");
    ASSERT_GE(dashed, 0);
    ASSERT_GE(dot, 0);
    ASSERT_GE(center, 0);
    ASSERT_GE(solid, 0);
    EXPECT_EQ(r.imp.m_LineTypeRecords[dashed]->pattern, (std::vector<unsigned>{13, 6}));
    EXPECT_EQ(std::string(r.imp.m_LineTypeRecords[dashed]->definition), "__ __ __");
    EXPECT_EQ(r.imp.m_LineTypeRecords[dot]->pattern, (std::vector<unsigned>{1, 6}));
    EXPECT_EQ(r.imp.m_LineTypeRecords[center]->pattern, (std::vector<unsigned>{32, 6, 6, 6}));
    EXPECT_TRUE(r.imp.m_LineTypeRecords[solid]->pattern.empty());
    EXPECT_EQ(r.imp.m_LineTypeUsed[dashed], 1);
    EXPECT_EQ(r.imp.m_LineTypeUsed[dot], 1);
    EXPECT_EQ(r.imp.m_LineTypeUsed[center], 0);
    EXPECT_EQ(r.imp.m_LineTypeUsed[solid], 0);
    // The circle comes in as two halves.
    const std::vector<int> expected = {dashed, dot, -1, -1, -1, dashed, dashed, -1, dashed, dashed};
    ASSERT_EQ(r.elems.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(r.elems[i]->GetAttributes().GetLineStyle(), expected[i]) << "entity " << i;
}

// ezdxf's line type of each entity (tests/ltype_cases.py) against the line style of what it
// became: the style's name and definition, or none where ezdxf's line type has no dashes
// and gaps. Generated drawings of lines, circles (two halves), arcs and straight polylines
// over layers and the standard line types, every way an entity can name one, and blocks
// (one inside the other) whose entities take the reference's line type (BYBLOCK) or layer
// (layer "0") where they stand.
TEST(DxfImport, LineTypesAgreeWithEzdxf)
{
    for (int seed : {1, 2, 3}) {
        SCOPED_TRACE(seed);
        const std::string dxf = ScratchDir() + "/ltypes" + std::to_string(seed) + ".dxf";
        const std::string out = dxf + ".txt";
        const std::string script = "/usr/bin/python3 '" MIVO_TEST_SOURCE_DIR "/ltype_cases.py' ";
        ASSERT_EQ(std::system((script + "write '" + dxf + "' " + std::to_string(seed)).c_str()), 0);
        ASSERT_EQ(std::system((script + "blocks '" + dxf + "' >'" + out + "'").c_str()), 0);
        DxfRead r(dxf);
        ASSERT_EQ(r.rc, 1);
        std::ifstream in(out);
        size_t at = 0;
        int dashed = 0, rows = 0;
        for (std::string row; std::getline(in, row); ++rows) {
            std::stringstream fields(row);
            std::string path, kind, name, description;
            std::getline(fields, path, '\t');
            std::getline(fields, kind, '\t');
            std::getline(fields, name, '\t');
            std::getline(fields, description);
            const size_t pieces = kind == "CIRCLE" ? 2 : 1;
            for (size_t k = 0; k < pieces; ++k, ++at) {
                ASSERT_LT(at, r.elems.size()) << row;
                const int style = r.elems[at]->GetAttributes().GetLineStyle();
                if (name == "-") {
                    EXPECT_EQ(style, -1) << row;
                    continue;
                }
                ASSERT_GE(style, 0) << row;
                ASSERT_LT(style, r.imp.m_LineTypeNames.GetSize());
                std::string mine = r.imp.m_LineTypeNames[style].GetString();
                for (char& ch : mine)
                    ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
                EXPECT_EQ(mine, name) << row;
                EXPECT_EQ(std::string(r.imp.m_LineTypeRecords[static_cast<size_t>(style)]->definition), description) << row;
                EXPECT_FALSE(r.imp.m_LineTypeRecords[static_cast<size_t>(style)]->pattern.empty()) << row;
                EXPECT_EQ(r.imp.m_LineTypeUsed[style], 1);
                dashed += k == 0;
            }
        }
        EXPECT_EQ(at, r.elems.size());
        // 240 entities, and 12 references of a block of 4 entities and two references of a
        // block of 2.
        EXPECT_EQ(rows, 240 + 12 * 8);
        EXPECT_GT(dashed, 60);
    }
}

// The same on the drawings of librecad-data, by counts per line type of the LINE entities
// (drawings whose blocks add lines of their own are left out). Their line type tables name
// DASHDOT, CENTER and the like without dashes: they come in solid, as ezdxf draws them.
TEST(DxfImport, LibrecadLineTypesAgreeWithEzdxf)
{
    const std::string root = "/usr/share/librecad";
    if (!std::filesystem::is_directory(root))
        GTEST_SKIP() << "librecad-data missing";
    const std::string out = ScratchDir() + "/ltypes.txt";
    ASSERT_EQ(std::system(("cd " + root + " && find . -name '*.dxf' | sort | xargs /usr/bin/python3 '" MIVO_TEST_SOURCE_DIR
                           "/ltype_cases.py' >'" + out + "'")
                              .c_str()),
              0);
    std::map<std::string, std::map<std::string, int>> expected;
    std::ifstream in(out);
    for (std::string row; std::getline(in, row);) {
        std::stringstream fields(row);
        std::string path, kind, name;
        std::getline(fields, path, '\t');
        std::getline(fields, kind, '\t');
        std::getline(fields, name, '\t');
        if (kind == "LINE")
            ++expected[path][name == "-" ? "" : name];
    }
    int compared = 0;
    for (const auto& file : expected) {
        DxfRead r(root + "/" + file.first);
        ASSERT_EQ(r.rc, 1) << file.first;
        std::map<std::string, int> counts;
        for (CSegment_type* s : r.Of<CSegment_type>()) {
            const int style = s->GetAttributes().GetLineStyle();
            std::string name;
            if (style >= 0) {
                ASSERT_LT(style, r.imp.m_LineTypeNames.GetSize());
                name = r.imp.m_LineTypeNames[style].GetString();
                for (char& ch : name)
                    ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            }
            ++counts[name];
        }
        int mine = 0, theirs = 0;
        for (const auto& kv : counts)
            mine += kv.second;
        for (const auto& kv : file.second)
            theirs += kv.second;
        // Lines of no length, and lines of blocks placed by their references, are left out.
        if (mine != theirs)
            continue;
        EXPECT_EQ(counts, file.second) << file.first;
        ++compared;
    }
    std::printf("drawings compared with ezdxf: %d\n", compared);
    EXPECT_GE(compared, 400);
}

TEST(DxfImport, LayersAndColours)
{
    DxfRead r(Fixture("layers.dxf"));
    ASSERT_EQ(r.rc, 1);
    auto& names = r.imp.m_LayerNames;
    int red = -1, off = -1, unused = -1;
    for (INT_PTR i = 0; i < names.GetSize(); ++i) {
        if (names[i] == "RED") red = static_cast<int>(i);
        if (names[i] == "OFF") off = static_cast<int>(i);
        if (names[i] == "UNUSED") unused = static_cast<int>(i);
    }
    ASSERT_GE(red, 0);
    ASSERT_GE(off, 0);
    ASSERT_GE(unused, 0);
    EXPECT_EQ(r.imp.m_LayerRecords[off]->colour, RGB(0, 255, 0));
    EXPECT_FALSE(r.imp.m_LayerRecords[off]->visible);
    EXPECT_TRUE(r.imp.m_LayerRecords[red]->visible);
    EXPECT_EQ(r.imp.m_LayerUsed[unused], 0);
    EXPECT_EQ(r.imp.m_LayerUsed[red], 1);
    ASSERT_EQ(r.elems.size(), 3u);
    EXPECT_EQ(r.elems[0]->GetAttributes().GetColor(), -1);  // by layer
    EXPECT_EQ(r.elems[0]->GetAttributes().GetLayer(), red);
    EXPECT_EQ(r.elems[1]->GetAttributes().GetColor(), static_cast<int>(RGB(255, 0, 0)));
    EXPECT_EQ(r.elems[2]->GetAttributes().GetLayer(), -1);  // not in the table

    // Colour 300 is red too; the palette's named entries.
    DxfRead h(WriteFile("c300.dxf", Entities("0\nLINE\n8\n0\n62\n300\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n")));
    ASSERT_EQ(h.elems.size(), 1u);
    EXPECT_EQ(h.elems[0]->GetAttributes().GetColor(), static_cast<int>(RGB(255, 0, 0)));
    const struct { int index; COLORREF rgb; } table[] = {
        {0, RGB(255, 255, 255)}, {1, RGB(255, 0, 0)},     {2, RGB(255, 255, 0)},   {3, RGB(0, 255, 0)},
        {5, RGB(0, 0, 255)},     {8, RGB(128, 128, 128)}, {10, RGB(255, 0, 0)},    {11, RGB(255, 127, 127)},
        {12, RGB(204, 0, 0)},    {13, RGB(204, 102, 102)}, {20, RGB(255, 63, 0)},  {50, RGB(255, 255, 0)},
        {90, RGB(0, 255, 0)},    {170, RGB(0, 0, 255)},   {250, RGB(51, 51, 51)},  {255, RGB(255, 255, 255)},
        {256, RGB(0, 0, 0)}};
    for (const auto& t : table)
        EXPECT_EQ(DxfPaletteColour(t.index), t.rgb) << t.index;
}

TEST(DxfImport, EllipsesAgreeWithEzdxf)
{
    DxfRead r(Fixture("ellipses.dxf"));
    ASSERT_EQ(r.rc, 1);
    auto splines = r.Of<CSpline_type>();
    ASSERT_EQ(splines.size(), 4u);
    const char* names[] = {"ellipse_full", "ellipse_half", "ellipse_mirrored", "ellipse_seam"};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(names[k]);
        const auto c = OracleNumbers(names[k], "center"), mj = OracleNumbers(names[k], "major"),
                   mn = OracleNumbers(names[k], "minor"), pts = OracleNumbers(names[k], "points");
        ASSERT_EQ(pts.size(), 51u);
        const CPolyline_type* pl = splines[k]->GetPolyline();
        ASSERT_TRUE(pl && pl->GetCount() > 8);
        // Every polyline point on the ellipse: (p - c) = a major + b minor, a^2 + b^2 = 1.
        const CVector C(c[0], c[1], c[2]), A(mj[0], mj[1], mj[2]), B(mn[0], mn[1], mn[2]);
        for (UINT i = 0; i < pl->GetCount(); ++i) {
            const CVector d = pl->GetPoint(i) - C;
            const double a = (d.x * A.x + d.y * A.y + d.z * A.z) / (A.x * A.x + A.y * A.y + A.z * A.z);
            const double b = (d.x * B.x + d.y * B.y + d.z * B.z) / (B.x * B.x + B.y * B.y + B.z * B.z);
            EXPECT_NEAR(a * a + b * b, 1.0, 0.0005 / std::sqrt(B.x * B.x + B.y * B.y + B.z * B.z)) << i;
        }
        // ezdxf's points of the arc between its parameters lie on the spline, its ends at ours.
        for (int i = 0; i < 17; ++i) {
            const CVector p(pts[3 * i], pts[3 * i + 1], pts[3 * i + 2]);
            CVector q(0, 0, 0);
            double t = 0;
            splines[k]->FindNearestParam(&p, &q, &t);
            EXPECT_LT(p.Dist(q), 1e-6) << i;
        }
        if (k > 0) {
            EXPECT_NEAR_V(pl->GetPoint(0), CVector(pts[0], pts[1], pts[2]), 1e-6);
            EXPECT_NEAR_V(pl->GetPoint(pl->GetCount() - 1), CVector(pts[48], pts[49], pts[50]), 1e-6);
        }
    }
    // A ratio outside (0, 1] is refused and reported.
    DxfRead bad(WriteFile("e0.dxf", Entities("0\nELLIPSE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n2\n21\n0\n31\n0\n40\n0\n41\n0\n42\n6.283185307179586\n")));
    EXPECT_TRUE(bad.elems.empty());
    EXPECT_EQ(bad.imp.m_Report.m_Damaged, 1);
}

TEST(DxfImport, SplinesAndTexts)
{
    DxfRead r(Fixture("splines.dxf"));
    ASSERT_EQ(r.rc, 1);
    ASSERT_EQ(r.elems.size(), 3u);
    auto* arc = dynamic_cast<CArc_type*>(r.elems[0]);
    ASSERT_TRUE(arc);
    EXPECT_NEAR_V(Start(arc), CVector(0, 0, 0), 1e-9);
    EXPECT_NEAR_V(End(arc), CVector(2, 0, 0), 1e-9);
    auto* seg = dynamic_cast<CSegment_type*>(r.elems[1]);
    ASSERT_TRUE(seg);
    EXPECT_NEAR_V(End(seg), CVector(3, 4, 0), 1e-12);
    auto* sp = dynamic_cast<CSpline_type*>(r.elems[2]);
    ASSERT_TRUE(sp);
    EXPECT_EQ(sp->GetDegree(), 3);
    ASSERT_EQ(sp->GetPoleCount(), 5);
    EXPECT_NEAR(sp->GetPole(2)->x, 3, 0);
    EXPECT_NEAR(sp->GetPole(2)->z, 1, 0);
    const auto knots = OracleNumbers("spline_knots", "");
    const auto& mine = sp->GetKnots();
    ASSERT_EQ(mine.size(), 9u);
    for (size_t i = 0; i < mine.size() && i < knots.size(); ++i)
        EXPECT_NEAR(mine[i], knots[i], 1e-12);

    DxfRead t(Fixture("texts.dxf"));
    auto texts = t.Of<CText_type>();
    ASSERT_EQ(texts.size(), 4u);
    // Files from AC1021 on hold UTF-8: texts and layer names come in as Windows-1252.
    EXPECT_EQ(std::string(texts[2]->GetText()), "\xE9t\xE9");
    const int layer = texts[2]->GetAttributes().GetLayer();
    ASSERT_GE(layer, 0);
    EXPECT_EQ(std::string(t.imp.m_LayerNames[layer]), "Pi\xE8" "ce");
    texts.erase(texts.begin() + 2);
    EXPECT_EQ(texts[0]->GetJustification(), 2);
    EXPECT_EQ(texts[0]->GetStyle(), 0);
    EXPECT_NEAR(texts[0]->GetAngle(), kPi / 4, 1e-9);
    EXPECT_EQ(texts[1]->GetJustification(), 1);
    // An MTEXT draws no frame of its own: none is added.
    EXPECT_EQ(texts[1]->GetStyle(), 0);
    EXPECT_NEAR(texts[1]->GetAngle(), kPi / 6, 1e-9);
    EXPECT_NEAR(texts[2]->GetAngle(), kPi / 6, 1e-9);
    EXPECT_EQ(texts[2]->GetJustification(), 0);
}

// The control codes "%%c", "%%d", "%%p" of TEXT and MTEXT come in as the signs, in files
// written in Windows-1252 and in UTF-8 alike; the MTEXT codes around them are dropped.
TEST(DxfImport, SpecialCharacterCodes)
{
    const struct {
        const char* raw;
        const char* plain;
    } cases[] = {
        {"%%c12 H7", "\xD8" "12 H7"},
        {"45%%d %%p0.1", "45\xB0 \xB1" "0.1"},
        {"%%C%%D%%P", "\xD8\xB0\xB1"},
        {"100%%% sure", "100% sure"},
        {"%%uunder%%u %%oover%%o %%kstrike", "under over strike"},
        {"%%177 and %%248", "\xB1 and \xF8"},
        {"50% off, 5%%", "50% off, 5%%"},
        {"%%x stays", "%%x stays"},
        {"%%", "%%"},
        {"no code", "no code"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DxfSpecialChars(c.raw), c.plain) << c.raw;

    const std::string body = "0\nTEXT\n8\n0\n10\n0\n20\n0\n30\n0\n40\n2\n1\n%%c20 %%p0.05\n"
                             "0\nMTEXT\n8\n0\n10\n0\n20\n5\n30\n0\n40\n2\n1\n{\\H2.5x;%%c8}\\P90%%d\n";
    for (const char* header : {"", "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1021\n0\nENDSEC\n"}) {
        SCOPED_TRACE(header);
        DxfRead r(WriteFile("codes.dxf", header + Entities(body)));
        ASSERT_EQ(r.rc, 1);
        auto texts = r.Of<CText_type>();
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(std::string(texts[0]->GetText()), "\xD8" "20 \xB1" "0.05");
        EXPECT_EQ(std::string(texts[1]->GetText()), "\xD8" "8\r\n90\xB0");
    }
}

// An MTEXT's rotation: group 50 in degrees first, else the direction vector in any quadrant;
// the same whatever program wrote the file (dxflib reads group 50 by the version of dxflib
// that a 999 comment names, and leaves that version unset without one).
TEST(DxfImport, MTextRotationFromItsOwnGroups)
{
    const std::string body = "0\nMTEXT\n8\n0\n10\n1\n20\n2\n30\n0\n40\n3\n50\n30\n1\nangle\n"
                             "0\nMTEXT\n8\n0\n10\n1\n20\n2\n30\n0\n40\n3\n11\n-1\n21\n0\n31\n0\n1\nwest\n"
                             "0\nMTEXT\n8\n0\n10\n1\n20\n2\n30\n0\n40\n3\n11\n0\n21\n-2\n31\n0\n50\n45\n1\nboth\n"
                             "0\nMTEXT\n8\n0\n10\n1\n20\n2\n30\n0\n40\n3\n1\nnone\n";
    for (const char* header : {"", "999\ndxflib 3.26.4\n", "999\ndxflib 2.0.0.0\n"}) {
        SCOPED_TRACE(header);
        DxfRead r(WriteFile("mtext.dxf", header + Entities(body)));
        ASSERT_EQ(r.rc, 1);
        auto texts = r.Of<CText_type>();
        ASSERT_EQ(texts.size(), 4u);
        EXPECT_NEAR(texts[0]->GetAngle(), kPi / 6, 1e-9);
        EXPECT_NEAR(std::fabs(texts[1]->GetAngle()), kPi, 1e-9);
        EXPECT_NEAR(texts[2]->GetAngle(), kPi / 4, 1e-9);
        EXPECT_NEAR(texts[3]->GetAngle(), 0.0, 1e-12);
    }
}

TEST(DxfImport, BlocksArePlacedByTheirReferences)
{
    {
        DxfRead r(Fixture("blocks.dxf"));
        ASSERT_EQ(r.rc, 1);
        // Two references of a circle (two halves) and a line; nothing at block coordinates.
        ASSERT_EQ(r.elems.size(), 6u);
        auto segs = r.Of<CSegment_type>();
        auto arcs = r.Of<CArc_type>();
        ASSERT_EQ(segs.size(), 2u);
        ASSERT_EQ(arcs.size(), 4u);
        // At (100, 0) turned by 90 degrees: the line runs up from (100, 0).
        EXPECT_NEAR_V(Start(segs[0]), CVector(100, 0, 0), 1e-9);
        EXPECT_NEAR_V(End(segs[0]), CVector(100, 5, 0), 1e-9);
        EXPECT_NEAR_V(Centre(arcs[0]), CVector(100, 10, 0), 1e-9);
        EXPECT_NEAR(arcs[0]->GetRadius(), 1, 1e-9);
        // At (0, 50) scaled by 2.
        EXPECT_NEAR_V(End(segs[1]), CVector(10, 50, 0), 1e-9);
        EXPECT_NEAR_V(Centre(arcs[2]), CVector(20, 50, 0), 1e-9);
        EXPECT_NEAR(std::fabs(arcs[2]->GetRadius()), 2, 1e-9);
    }
    {
        DxfRead r(Fixture("minsert.dxf"));
        ASSERT_EQ(r.elems.size(), 6u);
        bool seen[3][2] = {};
        for (CGraphicElem* e : r.elems) {
            const CVector s = Start(e);
            const int c = static_cast<int>(std::lround(s.x / 10)), w = static_cast<int>(std::lround(s.y / 20));
            ASSERT_TRUE(c >= 0 && c < 3 && w >= 0 && w < 2) << s.x << " " << s.y;
            seen[c][w] = true;
        }
        for (auto& col : seen)
            EXPECT_TRUE(col[0] && col[1]);
    }
    {
        DxfRead r(Fixture("selfblock.dxf"));
        ASSERT_EQ(r.rc, 1);
        EXPECT_EQ(r.elems.size(), 1u);  // the line once; the self reference stops
        EXPECT_EQ(r.imp.m_Report.m_Remarks.size(), 1u);
    }
    {
        // A block's entities of colour BYBLOCK and on layer "0" take the reference's colour
        // and layer; the others keep their own.
        const std::string file =
            "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n70\n2\n"
            "0\nLAYER\n2\n0\n70\n0\n62\n7\n6\nCONTINUOUS\n0\nLAYER\n2\nPIECE\n70\n0\n62\n3\n6\nCONTINUOUS\n"
            "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nB\n70\n0\n10\n0\n20\n0\n30\n0\n"
            "0\nLINE\n8\n0\n62\n0\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n"
            "0\nLINE\n8\nPIECE\n62\n1\n10\n0\n20\n1\n30\n0\n11\n1\n21\n1\n31\n0\n"
            "0\nENDBLK\n8\n0\n0\nENDSEC\n"
            "0\nSECTION\n2\nENTITIES\n0\nINSERT\n8\nPIECE\n62\n5\n2\nB\n10\n0\n20\n0\n30\n0\n0\nENDSEC\n0\nEOF\n";
        DxfRead r(WriteFile("byblock.dxf", file));
        ASSERT_EQ(r.elems.size(), 2u);
        const int piece = 1;
        EXPECT_EQ(r.elems[0]->GetAttributes().GetColor(), static_cast<int>(RGB(0, 0, 255)));
        EXPECT_EQ(r.elems[0]->GetAttributes().GetLayer(), piece);
        EXPECT_EQ(r.elems[1]->GetAttributes().GetColor(), static_cast<int>(RGB(255, 0, 0)));
        EXPECT_EQ(r.elems[1]->GetAttributes().GetLayer(), piece);
    }
    {
        // A reference to a block that no file section defines.
        DxfRead r(WriteFile("noblock.dxf", Entities("0\nINSERT\n8\n0\n2\nNONE\n10\n0\n20\n0\n30\n0\n")));
        EXPECT_TRUE(r.elems.empty());
        EXPECT_EQ(r.imp.m_Report.m_Damaged, 1);
    }
}

TEST(DxfImport, UnhandledKindsAreReported)
{
    DxfRead r(Fixture("unhandled.dxf"));
    ASSERT_EQ(r.rc, 1);
    // The two lines, and the lines and texts of the rendered dimensions' blocks are not
    // referenced from the drawing (DIMENSION itself is not handled).
    ASSERT_EQ(r.Of<CSegment_type>().size(), 2u);
    const std::string text = static_cast<const char*>(r.imp.m_Report.GetText());
    EXPECT_NE(text.find("Non import\xE9 : HATCH (3), DIMENSION (2), 3DSOLID (1)"), std::string::npos)
        << Cp1252ToUtf8(text);
}

TEST(DxfImport, DamagedCountsAndSplinesAreRefused)
{
    // The knot count does not fit the control points and degree.
    const std::string spline = Entities(
        "0\nSPLINE\n8\n0\n70\n8\n71\n3\n72\n3\n73\n4\n74\n0\n40\n0\n40\n0\n40\n1\n"
        "10\n0\n20\n0\n30\n0\n10\n1\n20\n1\n30\n0\n10\n2\n20\n1\n30\n0\n10\n3\n20\n0\n30\n0\n"
        "0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n");
    DxfRead s(WriteFile("knots.dxf", spline));
    EXPECT_EQ(s.rc, 1);
    EXPECT_EQ(s.elems.size(), 1u);
    EXPECT_EQ(s.imp.m_Report.m_Damaged, 1);
    EXPECT_EQ(std::string(s.imp.m_Report.m_DamagedPlaces[0]), "SPLINE");

    // Count groups announcing more items than the file holds: refused before dxflib.
    for (const char* body : {"0\nLWPOLYLINE\n8\n0\n90\n2000000000\n70\n0\n10\n0\n20\n0\n",
                             "0\nSPLINE\n8\n0\n71\n3\n72\n-1\n73\n4\n",
                             "0\nSPLINE\n8\n0\n71\n3\n73\n900000000\n"}) {
        DxfRead d(WriteFile("count.dxf", Entities(body)));
        EXPECT_EQ(d.rc, 0);
        EXPECT_EQ(d.imp.m_Report.m_Failure, IMPORT_DAMAGED);
        EXPECT_GT(d.imp.m_Report.m_FailureLine, 0);
        EXPECT_TRUE(d.elems.empty());
    }

    // A count the guard pass did not see (its pairs and dxflib's can fall apart in a damaged
    // file) reaches the adapter unsigned: -5 asked for 128 GB.
    dxf_adapter adapter;
    EXPECT_NO_THROW(adapter.addSpline(DL_SplineData(3, 8, static_cast<unsigned>(-5), 0, 12)));
}
