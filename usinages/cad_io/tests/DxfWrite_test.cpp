// The elements' DXF entities: exact group pairs, a round trip through the import, and ezdxf
// (in its recover mode) reading what was written.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "CadTestUtil.h"
#include "cad_io/DxfColor.h"
#include "cad_io/DxfImport.h"
#include "geometry/Layers.h"
#include "geometry/PenAndLStyles.h"
#include "geometry/Point_type.h"
#include "geometry/Polyline_type.h"
#include "geometry/Segment_type.h"
#include "geometry/Spline_type.h"
#include "geometry/Text_type.h"
#include "geometry/tests/ElemTestUtil.h"

using namespace cadtest;

namespace {

// What the element writes, as pairs (code, value).
std::vector<std::pair<std::string, std::string>> Written(CGraphicElem* e, CPenAndLStyles* styles = nullptr)
{
    // Each call reuses one scratch file. Mode "w" empties it first, so nothing from the previous
    // element remains, and it is closed before it is read so that buffered output has reached the
    // disk.
    const std::string path = ScratchDir() + "/entity.txt";
    FILE* f = std::fopen(path.c_str(), "w");
    e->WriteDXF(styles, f);
    std::fclose(f);
    const std::string text = ReadFile(path);
    std::vector<std::pair<std::string, std::string>> pairs;
    size_t a = 0;
    std::vector<std::string> lines;
    while (a < text.size()) {
        size_t b = text.find('\n', a);
        lines.push_back(text.substr(a, b - a));
        a = b + 1;
    }
    for (size_t i = 0; i + 1 < lines.size(); i += 2)
        pairs.emplace_back(lines[i], lines[i + 1]);
    return pairs;
}

std::string Value(const std::vector<std::pair<std::string, std::string>>& pairs, const char* code, int nth = 0)
{
    // The && order matters: nth is decremented only on pairs whose code matches, so pairs with
    // other codes do not use up the count.
    for (const auto& p : pairs)
        if (p.first == code && nth-- == 0)
            return p.second;
    return "<none>";
}

// Number of pairs with this code. A null value counts them whatever they hold; otherwise the text
// must match exactly, so "0" and "0.0" would differ.
int Count(const std::vector<std::pair<std::string, std::string>>& pairs, const char* code, const char* value = nullptr)
{
    int n = 0;
    for (const auto& p : pairs)
        n += p.first == code && (!value || p.second == value);
    return n;
}

// Layers 0 "CONTOUR" and 1 "TRAJET" for the writers' layer names.
struct Layers {
    FakeDocument doc;
    Layers()
    {
        SetLayerNameLookup([](int layer, CString& name) {
            if (layer == 0)
                name = "CONTOUR";
            else if (layer == 1)
                name = "TRAJET";
            else
                return false;
            return true;
        });
    }
    ~Layers() { SetLayerNameLookup(nullptr); }
};

CSpline_type* CubicSpline()
{
    const CVector poles[5] = {{0, 0, -5}, {1, 2, -5}, {3, 2, -5}, {4, 0, -5}, {6, 1, -5}};
    // A clamped cubic needs poles + degree + 1 knots, here 5 + 3 + 1 = 9. The fourfold end knots
    // make the curve start on the first pole and end on the last.
    const double knots[9] = {0, 0, 0, 0, 0.5, 1, 1, 1, 1};
    return new CSpline_type(poles, 5, knots, 3, 0, 1);
}

CSpline_type* ClosedRationalSpline()
{
    // A full circle of radius 2 about (10, 10) as a rational quadratic of nine poles.
    const double w = std::sqrt(0.5);
    const double poles[9][4] = {{12, 10, 0, 1}, {12, 12, 0, w}, {10, 12, 0, 1}, {8, 12, 0, w},  {8, 10, 0, 1},
                                {8, 8, 0, w},   {10, 8, 0, 1},  {12, 8, 0, w},  {12, 10, 0, 1}};
    // Again 9 + 2 + 1 = 12 knots. Each doubled inner knot makes the curve pass through a pole of
    // weight 1, at (10, 12), (8, 10) and (10, 8), so every quarter circle is one span. The first
    // and last poles coincide, which closes it.
    const double knots[12] = {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1};
    return new CSpline_type(poles, 9, knots, 2, 0, 1);
}

}  // namespace

// Works on the raw text pairs, without the import: each element is written alone, then compared
// whole or probed with Value and Count for the groups that must or must not be there.
TEST(DxfWrite, EntityGroupsAndColours)
{
    Layers layers;
    // The expected numbers pack the channels into one byte: two bits of red, four of green, two of
    // blue. (100, 150, 200) gives 100/64 = 1, 150/16 = 9, 200/64 = 3, hence 1*64 + 9*4 + 3 = 103.
    const struct { COLORREF rgb; int dxf; } colours[] = {
        {RGB(255, 255, 255), 255}, {RGB(255, 0, 0), 192}, {RGB(0, 255, 0), 60},
        {RGB(0, 0, 255), 3},       {RGB(0, 0, 0), 0},     {RGB(100, 150, 200), 103}};
    for (const auto& c : colours)
        EXPECT_EQ(RgbToDxfColor(c.rgb), c.dxf);

    CSegment_type red(0, 0, 0, 10, 0, 0);
    red.GetAttributes().Set(static_cast<int>(RGB(255, 0, 0)), 0, -1, nullptr);
    // In the form of AC1015: the entity's subclass markers around the common groups.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"0", "LINE"}, {"100", "AcDbEntity"}, {"8", "CONTOUR"}, {"62", "192"}, {"100", "AcDbLine"},
        {"10", "0"},   {"20", "0"},           {"30", "0"},      {"11", "10"},  {"21", "0"},
        {"31", "0"}};
    // Order, count and spelling all have to match: coordinates are compared as text, so "10" may
    // not become "10.0", and the zero Z groups must be present.
    EXPECT_EQ(Written(&red), expected);

    CSegment_type plain(0, 0, 0, 1, 2, 3);
    auto p = Written(&plain);
    ASSERT_GE(p.size(), 2u);
    // An element whose attributes were never set goes to layer "0", and carries neither a line
    // type (6) nor a colour (62).
    EXPECT_EQ(p[2], std::make_pair(std::string("8"), std::string("0")));
    EXPECT_EQ(Count(p, "6") + Count(p, "62"), 0);

    CPenAndLStyles styles;
    const unsigned dash[2] = {4, 2};
    styles.AddStyle("CONTINUOUS", "solid", nullptr, 0, -1);
    const int dashed = styles.AddStyle("TIRETS", "dashed", dash, 2, -1);
    // Only the line style is set here; -1 leaves colour and layer unset. The index is meaningful
    // only with the table that returned it, so the same styles object is passed to the writer.
    plain.GetAttributes().Set(-1, -1, dashed, nullptr);
    EXPECT_EQ(Value(Written(&plain, &styles), "6"), "TIRETS");

    // Full circles: no normal in XY, (0, +-1, 0) in XZ.
    CArc_type xy;
    xy.SetCircle(CVector(5, 0, 0), CVector(0, 0, 0), CVector(0, 0, 1));
    auto c1 = Written(&xy);
    EXPECT_EQ(Value(c1, "0"), "CIRCLE");
    // Groups 210, 220 and 230 hold the extrusion direction. DXF defaults it to (0, 0, 1), so a
    // circle in XY can leave them out.
    EXPECT_EQ(Count(c1, "210") + Count(c1, "220") + Count(c1, "230"), 0);
    CArc_type xz;
    xz.SetCircle(CVector(5, 0, 0), CVector(0, 0, 0), CVector(0, 1, 0));
    auto c2 = Written(&xz);
    EXPECT_EQ(Value(c2, "210"), "0");
    // Either sign describes the same full circle, so only the magnitude is checked.
    EXPECT_EQ(std::fabs(std::stod(Value(c2, "220"))), 1.0);
    EXPECT_EQ(Value(c2, "230"), "0");

    // Splines: no weights and no rational flag; a closed planar rational one flags 13.
    std::unique_ptr<CSpline_type> cubic(CubicSpline());
    auto s1 = Written(cubic.get());
    EXPECT_EQ(Count(s1, "41"), 0);
    // Group 72 is the knot count and must agree with the number of 40 groups; each pole gives one
    // 10 group.
    EXPECT_EQ(Value(s1, "72"), "9");
    EXPECT_EQ(Count(s1, "40"), 9);
    EXPECT_EQ(Count(s1, "10"), 5);
    // Bit 4 of group 70 marks a rational spline. Either no flags at all or flags without that bit
    // are accepted.
    EXPECT_TRUE(Value(s1, "70") == "<none>" || (std::stoi(Value(s1, "70")) & 4) == 0);
    std::unique_ptr<CSpline_type> closed(ClosedRationalSpline());
    auto s2 = Written(closed.get());
    // 13 = 1 (closed) + 4 (rational) + 8 (planar). A rational spline also has one weight, group
    // 41, for each of its nine poles.
    EXPECT_EQ(Value(s2, "70"), "13");
    EXPECT_EQ(Count(s2, "41"), 9);

    // Polylines: n vertices with the layer only, then SEQEND (its layer too); flat ones are 2D.
    const CVector pts[3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    CPolyline_type flat(3, pts);
    flat.GetAttributes().Set(static_cast<int>(RGB(0, 0, 255)), 1, dashed, nullptr);
    auto pl = Written(&flat, &styles);
    EXPECT_EQ(Count(pl, "0", "VERTEX"), 3);
    EXPECT_EQ(Count(pl, "0", "SEQEND"), 1);
    // Five layer groups: the POLYLINE itself, three vertices and the SEQEND. Colour and line type
    // appear once, on the POLYLINE only.
    EXPECT_EQ(Count(pl, "8", "TRAJET"), 5);
    EXPECT_EQ(Count(pl, "100", "AcDb2dVertex"), 3);
    EXPECT_EQ(Count(pl, "62"), 1);
    EXPECT_EQ(Count(pl, "6"), 1);
    EXPECT_EQ(Value(pl, "70"), "0");
    const CVector pts3[2] = {{0, 0, 1}, {1, 0, 2}};
    CPolyline_type raised(2, pts3);
    auto pr = Written(&raised);
    // The two points differ in Z, so the polyline must be 3D: flag 8 on the header and flag 32 on
    // each vertex.
    EXPECT_EQ(Value(pr, "70"), "8");
    EXPECT_EQ(Count(pr, "70", "32"), 2);

    // A text writes nothing.
    CText_type text;
    EXPECT_TRUE(Written(&text).empty());
}

// Writes one list of elements to two files, reads the first back with CDxfImport and the second
// with ezdxf, and compares each result with the originals. Both comparisons go by position in the
// list, so its order matters.
TEST(DxfWrite, RoundTripThroughTheImportAndEzdxf)
{
    Layers layers;
    std::vector<std::unique_ptr<CGraphicElem>> list;
    list.emplace_back(new CPoint_type(1, 2, 3));
    list.emplace_back(new CSegment_type(0, 0, -5, 10, 0, -5));
    list.back()->GetAttributes().Set(static_cast<int>(RGB(255, 0, 0)), 0, -1, nullptr);
    // The three points are start, a point on the way, and end. This half circle and the quarter
    // after it run in opposite senses, so both directions are covered.
    list.emplace_back(new CArc_type(CVector(5, 0, -5), CVector(0, 5, -5), CVector(-5, 0, -5)));  // ccw
    list.emplace_back(new CArc_type(CVector(0, 5, -5), CVector(3.5355339059327378, 3.5355339059327378, -5), CVector(5, 0, -5)));  // cw
    auto* full = new CArc_type();
    full->SetCircle(CVector(13, 0, 0), CVector(10, 0, 0), CVector(0, 0, 1));
    list.emplace_back(full);
    auto* fullXZ = new CArc_type();
    fullXZ->SetCircle(CVector(2, 7, 0), CVector(0, 7, 0), CVector(0, 1, 0));
    list.emplace_back(fullXZ);
    {
        // A quarter arc tilted by 30 degrees about X, off the origin.
        const double c = std::cos(kPi / 6), s = std::sin(kPi / 6);
        // Maps a point of a flat plane to one turned about X and moved to (20, 3, 4). The arc of
        // radius 4 thus starts at (24, 3, 4) and ends at about (20, 6.464, 6), so its normal lies
        // along no axis.
        auto tilt = [&](double x, double y) { return CVector(20 + x, 3 + y * c, 4 + y * s); };
        list.emplace_back(new CArc_type(tilt(4, 0), tilt(4 * std::cos(kPi / 4), 4 * std::sin(kPi / 4)), tilt(0, 4)));
        list.back()->GetAttributes().Set(-1, 1, -1, nullptr);
    }
    const CVector p3[4] = {{0, 0, 0}, {1, 0, 1}, {2, 1, 2}, {3, 3, 1}};
    list.emplace_back(new CPolyline_type(4, p3));
    // The two splines stay last: the file for ezdxf leaves them out, and row i of its output must
    // still belong to list[i].
    list.emplace_back(CubicSpline());
    list.emplace_back(ClosedRationalSpline());

    // The file, with or without the splines (ezdxf takes a SPLINE only with the subclass
    // markers of later versions, which the writers do not write).
    auto write = [&](const std::string& path, bool splines) {
    FILE* f = std::fopen(path.c_str(), "w");
    // The writers produce entities only, so the sections around them are put in by hand. The LAYER
    // table declares the two names that the Layers lookup hands out.
    std::fputs("0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n70\n2\n"
               "0\nLAYER\n2\nCONTOUR\n70\n0\n62\n7\n6\nCONTINUOUS\n"
               "0\nLAYER\n2\nTRAJET\n70\n0\n62\n1\n6\nCONTINUOUS\n0\nENDTAB\n0\nENDSEC\n"
               "0\nSECTION\n2\nENTITIES\n", f);
    // Type 8 is the spline.
    for (auto& e : list)
        if (splines || e->GetType() != 8)
            e->WriteDXF(nullptr, f);
    std::fputs("0\nENDSEC\n0\nEOF\n", f);
    std::fclose(f);
    };
    const std::string path = ScratchDir() + "/roundtrip.dxf", path2 = ScratchDir() + "/nosplines.dxf";
    write(path, true);
    write(path2, false);

    CDxfImport imp;
    ASSERT_EQ(ReadDxfFile(&imp, path.c_str()), 1);
    std::vector<CGraphicElem*> back = Elems(imp.m_Elements);
    // The imported elements are freed here rather than at the end of the test, because a failing
    // ASSERT returns from the function at once.
    struct Cleanup {
        CDxfImport& i;
        ~Cleanup() { i.m_Elements.DeleteAll(); }
    } cleanup{imp};
    // Full circles come back as two half arcs each.
    ASSERT_EQ(back.size(), list.size() + 2);
    size_t j = 0;
    // j runs ahead of i by one for each full circle passed: the circles at i = 4 and 5 take
    // back[4..5] and back[6..7], and the tilted arc at i = 6 meets back[8].
    for (size_t i = 0; i < list.size(); ++i, ++j) {
        SCOPED_TRACE(i);
        CGraphicElem* a = list[i].get();
        CGraphicElem* b = back[j];
        if (auto* arc = dynamic_cast<CArc_type*>(a)) {
            auto* r = dynamic_cast<CArc_type*>(b);
            ASSERT_TRUE(r);
            if (arc->IsFullCircle()) {
                auto* r2 = dynamic_cast<CArc_type*>(back[++j]);
                ASSERT_TRUE(r2);
                EXPECT_NEAR_V(Centre(r), Centre(arc), 1e-6);
                EXPECT_NEAR_V(Centre(r2), Centre(arc), 1e-6);
                EXPECT_NEAR(std::fabs(r->GetRadius()), std::fabs(arc->GetRadius()), 1e-6);
                CVector n1, n2;
                r->GetNormal(n1);
                arc->GetNormal(n2);
                // The normal may come back reversed, so a dot product of 1 or -1 passes; the
                // radius is compared without its sign for a like reason.
                EXPECT_NEAR(std::fabs(n1.x * n2.x + n1.y * n2.y + n1.z * n2.z), 1.0, 1e-9);
                // The first half must end where the second begins, otherwise the two would not
                // form one circle.
                EXPECT_NEAR(End(r).Dist(Start(r2)), 0, 1e-6);
                continue;
            }
            EXPECT_NEAR_V(Start(r), Start(arc), 1e-6);
            // The ends alone do not tell which way round the arc goes: from (5, 0) to (-5, 0) it
            // could pass through (0, 5) or (0, -5).
            EXPECT_NEAR_V(Middle(r), Middle(arc), 1e-6);
            EXPECT_NEAR_V(End(r), End(arc), 1e-6);
        } else if (auto* sp = dynamic_cast<CSpline_type*>(a)) {
            auto* r = dynamic_cast<CSpline_type*>(b);
            ASSERT_TRUE(r);
            ASSERT_EQ(r->GetPoleCount(), sp->GetPoleCount());
            EXPECT_EQ(r->GetDegree(), sp->GetDegree());
            for (int k = 0; k < sp->GetPoleCount(); ++k) {
                EXPECT_NEAR_V(CVector(r->GetPole(k)->x, r->GetPole(k)->y, r->GetPole(k)->z),
                              CVector(sp->GetPole(k)->x, sp->GetPole(k)->y, sp->GetPole(k)->z), 1e-9);
                // Six decimals turn sqrt(0.5) = 0.70710678 into 0.707107, an error of about 2e-7,
                // hence a looser tolerance than for the coordinates.
                EXPECT_NEAR(r->GetPole(k)->w, sp->GetPole(k)->w, 1e-6);  // "%f"
            }
            ASSERT_EQ(r->GetKnots().size(), sp->GetKnots().size());
            for (size_t k = 0; k < sp->GetKnots().size(); ++k)
                EXPECT_NEAR(r->GetKnots()[k], sp->GetKnots()[k], 1e-15);
        } else if (auto* pl = dynamic_cast<CPolyline_type*>(a)) {
            auto* r = dynamic_cast<CPolyline_type*>(b);
            ASSERT_TRUE(r);
            ASSERT_EQ(r->GetCount(), pl->GetCount());
            for (UINT k = 0; k < pl->GetCount(); ++k)
                EXPECT_NEAR_V(r->GetPoint(k), pl->GetPoint(k), 1e-12);
        } else {
            EXPECT_EQ(a->GetType(), b->GetType());
            EXPECT_NEAR_V(Start(b), Start(a), 1e-12);
            EXPECT_NEAR_V(End(b), End(a), 1e-12);
        }
        // Layers come back by name.
        CString la, lb;
        // The import may number its layers differently from the lookup, so the index is turned
        // into a name on each side before comparing. Elements without a layer are skipped.
        a->GetAttributes().GetLayerName(la);
        const int bl = b->GetAttributes().GetLayer();
        if (a->GetAttributes().GetLayer() != -1) {
            ASSERT_GE(bl, 0);
            EXPECT_EQ(CString(imp.m_LayerNames[bl]), la);
        }
    }

    // ezdxf reads the same entities with the same coordinates.
    const std::string script = ScratchDir() + "/readback.py";
    // Prints one row per entity, the type followed by its numbers. Nine decimals round by at most
    // 5e-10, which fits the 1e-9 tolerances below.
    WriteFile("readback.py",
              "import sys\nfrom ezdxf import recover\n"
              "doc, auditor = recover.readfile(sys.argv[1])\n"
              "for e in doc.modelspace():\n"
              "    t = e.dxftype()\n"
              "    if t == 'LINE': v = list(e.dxf.start) + list(e.dxf.end)\n"
              "    elif t == 'POINT': v = list(e.dxf.location)\n"
              "    elif t == 'ARC': v = list(e.start_point) + list(e.end_point)\n"
              "    elif t == 'CIRCLE': v = [e.dxf.radius]\n"
              "    elif t == 'POLYLINE': v = [c for p in e.points() for c in p]\n"
              "    elif t == 'SPLINE': v = [c for p in e.control_points for c in p]\n"
              "    else: v = []\n"
              "    print(t, ' '.join('%.9f' % x for x in v))\n");
    // Needs python3 with ezdxf installed. Error output is merged into the same pipe, so a
    // traceback ends up in out, upsets the row count and is shown by the failing assertion.
    FILE* py = popen(("/usr/bin/python3 '" + script + "' '" + path2 + "' 2>&1").c_str(), "r");
    ASSERT_TRUE(py);
    std::string out;
    char buf[4096];
    // A row longer than the buffer arrives in several pieces, and appending joins them again.
    while (std::fgets(buf, sizeof buf, py))
        out += buf;
    pclose(py);
    std::vector<std::string> rows;
    for (size_t a = 0; a < out.size();) {
        size_t b = out.find('\n', a);
        rows.push_back(out.substr(a, b - a));
        a = b + 1;
    }
    ASSERT_EQ(rows.size(), list.size() - 2) << out;
    // Parses the numbers after the type name. strtod skips the blanks itself, and the loop ends
    // when it consumes nothing, that is when end stays equal to s.
    auto numbers = [](const std::string& row) {
        std::vector<double> v;
        const char* s = row.c_str() + row.find(' ');
        char* end = nullptr;
        for (double x = std::strtod(s, &end); end != s; x = std::strtod(s, &end)) {
            v.push_back(x);
            s = end;
        }
        return v;
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i]);
        CGraphicElem* a = list[i].get();
        const std::vector<double> v = numbers(rows[i]);
        if (auto* arc = dynamic_cast<CArc_type*>(a)) {
            if (arc->IsFullCircle()) {
                EXPECT_EQ(rows[i].substr(0, 6), "CIRCLE");
                ASSERT_EQ(v.size(), 1u);
                EXPECT_NEAR(v[0], std::fabs(arc->GetRadius()), 1e-9);
                continue;
            }
            EXPECT_EQ(rows[i].substr(0, 3), "ARC");
            ASSERT_EQ(v.size(), 6u);
            // The clockwise arc too: it is written about (0, 0, -1).
            EXPECT_NEAR_V(CVector(v[0], v[1], v[2]), Start(arc), 1e-6);
            EXPECT_NEAR_V(CVector(v[3], v[4], v[5]), End(arc), 1e-6);
        } else if (auto* pl = dynamic_cast<CPolyline_type*>(a)) {
            EXPECT_EQ(rows[i].substr(0, 8), "POLYLINE");
            // Three coordinates per vertex, so vertex k starts at v[3 * k].
            ASSERT_EQ(v.size(), 3 * pl->GetCount());
            for (UINT k = 0; k < pl->GetCount(); ++k)
                EXPECT_NEAR_V(CVector(v[3 * k], v[3 * k + 1], v[3 * k + 2]), pl->GetPoint(k), 1e-9);
        } else if (auto* sp = dynamic_cast<CSpline_type*>(a)) {
            EXPECT_EQ(rows[i].substr(0, 6), "SPLINE");
            ASSERT_EQ(v.size(), 3u * static_cast<size_t>(sp->GetPoleCount()));
            for (int k = 0; k < sp->GetPoleCount(); ++k)
                EXPECT_NEAR_V(CVector(v[3 * k], v[3 * k + 1], v[3 * k + 2]),
                              CVector(sp->GetPole(k)->x, sp->GetPole(k)->y, sp->GetPole(k)->z), 1e-9);
        } else if (a->GetType() == 2) {
            ASSERT_EQ(v.size(), 6u);
            EXPECT_NEAR_V(CVector(v[0], v[1], v[2]), Start(a), 1e-9);
            EXPECT_NEAR_V(CVector(v[3], v[4], v[5]), End(a), 1e-9);
        } else {
            // Only the point is left here, with a single location.
            ASSERT_EQ(v.size(), 3u);
            EXPECT_NEAR_V(CVector(v[0], v[1], v[2]), Start(a), 1e-9);
        }
    }
}
