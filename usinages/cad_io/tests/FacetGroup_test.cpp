// Facet groups: adding facets, boxes and normals, transformations, hits from above, sections
// and the "<group_facettes>" record.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "cad_io/FacetGroup.h"
#include "contours/Profile.h"
#include "geometry/ElemRecords.h"
#include "geometry/Matrix44.h"
#include "geometry/Segment_type.h"
#include "geometry/tests/ElemTestUtil.h"

namespace {

// Vertices go in before facets because AddPolygonFacet refuses an index that names no vertex yet.
// Faces may have more than three corners, and they are appended in order, so face k becomes facet
// k. A refused face fails the test, but the remaining faces are still added.
CFacetGroup Triangles(const std::vector<CVector>& points, const std::vector<std::vector<int>>& faces)
{
    CFacetGroup g;
    for (const CVector& p : points)
        g.AddVertex(p);
    for (const auto& f : faces)
        EXPECT_TRUE(g.AddPolygonFacet(g.GetFacetCount(), f.data(), static_cast<int>(f.size())));
    return g;
}

std::vector<int> Ids(const CFacetGroup& g, int n)
{
    std::vector<int> out;
    for (int i = 0; i < g.GetFacet(n).GetCount(); ++i)
        out.push_back(g.GetFacetIds(n, i));
    return out;
}

// Copies the vertex's facet list into a vector so that EXPECT_EQ can compare it, order included,
// with a literal list or with another group's list.
std::vector<int> FacetsOf(const CFacetGroup& g, int v)
{
    const CFacetIdList& l = g.GetVertex(v).m_Facets;
    return std::vector<int>(l.begin(), l.end());
}

// A tolerance of 0 asks for equal coordinates. The copy and record tests use it, since there no
// digit may be lost.
void ExpectNear(const CVector& a, const CVector& b, double tol = 1e-12)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// Writes the group; the text begins with the opening line.
std::string Store(CFacetGroup& g)
{
    return StoreToString([&](CArchive& ar) { g.Serialize(ar); });
}

// Reads a record as the owner does: the opening line first, then the group. Answers whether
// the record was marked failed; *next receives the line after the record, if any.
bool Load(const std::string& text, CFacetGroup& g, std::string* next = nullptr)
{
    // The answer is dropped on purpose: this call takes away a mark left by an earlier load, so
    // the value returned at the end speaks for this record alone.
    Record_TakeFailed();
    LoadFromString(text, [&](CArchive& ar) {
        // Reading and writing are not symmetric. Serialize writes the opening line itself when
        // storing, but when loading it expects the caller to have consumed that line already.
        CString line;
        ar.ReadString(line);
        g.Serialize(ar);
        // When nothing follows the record, ReadString fails and *next keeps the value it had.
        if (next && ar.ReadString(line))
            *next = static_cast<const char*>(line);
    });
    return Record_TakeFailed();
}

std::vector<std::string> LinesFacetGroup(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    // getline drops the line ends, and a final line end adds no empty entry, so back() is the
    // record's closing line.
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

// A closed cube [0, 10]^3 of 12 outward triangles.
CFacetGroup Cube()
{
    std::vector<CVector> p;
    // The bits of i pick the corner: bit 0 sets x, bit 1 y and bit 2 z. Corner 5 (binary 101) is
    // (10, 0, 10).
    for (int i = 0; i < 8; ++i)
        p.emplace_back((i & 1) ? 10 : 0, (i & 2) ? 10 : 0, (i & 4) ? 10 : 0);
    // Two triangles make up a side, wound counterclockwise as seen from outside. For {0, 2, 3} the
    // edges (0, 10, 0) and (10, 10, 0) have a cross product along -Z, which points out of the
    // bottom.
    return Triangles(p, {{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}, {0, 1, 5}, {0, 5, 4},
                         {2, 6, 7}, {2, 7, 3}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}});
}

} // namespace

TEST(FacetGroup, AddingRefusesDegenerateFacetsAndRecordsTheRest)
{
    struct Case {
        const char* what;
        CVector a, b, c;
        bool added;
    };
    const Case cases[] = {
        {"second and third 0.0004 apart", {0, 0, 0}, {1, 0, 0}, {1, 0.0004, 0}, false},
        {"first two equal", {0, 0, 0}, {0, 0, 0}, {0, 1, 0}, false},
        {"collinear", {0, 0, 0}, {1, 1, 1}, {2, 2, 2}, false},
        {"plain", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Pass 0 tries AddFacet and pass 1 AddPolygonFacet, on a fresh group both times. The first
        // case is the one where they differ, and it is recognised below by its text, the only one
        // beginning with 's'. Renaming a case can therefore change what is expected.
        for (int polygon = 0; polygon < 2; ++polygon) {
            CFacetGroup g;
            g.AddVertex(c.a);
            g.AddVertex(c.b);
            g.AddVertex(c.c);
            const int ids[3] = {0, 1, 2};
            // The polygon form has no near test of its own: 0.0004 apart passes its normal test.
            const bool expected = polygon && c.what[0] == 's' ? true : c.added;
            EXPECT_EQ(polygon ? g.AddPolygonFacet(0, ids, 3) : g.AddFacet(0, 0, 1, 2), expected);
            EXPECT_EQ(g.GetFacetCount(), expected ? 1 : 0);
            // A refused facet must leave no trace in the vertices' own facet lists either, since
            // those lists refer to facets by number.
            for (int v = 0; v < 3; ++v)
                EXPECT_EQ(FacetsOf(g, v), expected ? std::vector<int>{0} : std::vector<int>{});
        }
    }
    CFacetGroup g = Triangles({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    ExpectNear(g.GetFacet(0).m_Normal, CVector(0, 0, 1));
    // Too few vertices, an index that names no vertex.
    const int two[2] = {0, 1}, beyond[3] = {0, 1, 3}, negative[3] = {-1, 1, 2};
    EXPECT_FALSE(g.AddPolygonFacet(1, two, 2));
    EXPECT_FALSE(g.AddPolygonFacet(1, beyond, 3));
    EXPECT_FALSE(g.AddPolygonFacet(1, negative, 3));
    EXPECT_FALSE(g.AddFacet(1, 0, 1, 7));
    // The four refusals above changed nothing: the facet added first is still the only one.
    EXPECT_EQ(g.GetFacetCount(), 1);
    EXPECT_FALSE(g.IsEmpty());
    EXPECT_TRUE(CFacetGroup().IsEmpty());
}

TEST(FacetGroup, ReverseTurnsEveryFacetOverAroundItsFirstVertex)
{
    CFacetGroup g = Triangles({{0, 0, 0}, {2, 0, 0}, {3, 1, 0}, {1, 3, 0}, {-1, 1, 0}}, {{0, 1, 2, 3, 4}, {0, 1, 2}});
    ExpectNear(g.GetFacet(0).m_Normal, CVector(0, 0, 1));
    g.ReverseFacets();
    // The first index stays in place and the others swap end for end, so 0 1 2 3 4 becomes 0 4 3 2
    // 1. The winding is now opposite, and the stored normal has to change sign with it.
    EXPECT_EQ(Ids(g, 0), (std::vector<int>{0, 4, 3, 2, 1}));
    EXPECT_EQ(Ids(g, 1), (std::vector<int>{0, 2, 1}));
    ExpectNear(g.GetFacet(0).m_Normal, CVector(0, 0, -1));
    ExpectNear(g.GetFacet(1).m_Normal, CVector(0, 0, -1));
}

TEST(FacetGroup, BoxesAndVertexNormals)
{
    CFacetGroup empty;
    // The box is worked out on demand: it is not valid until GetBox is called, and valid
    // afterwards even for a group without vertices.
    EXPECT_FALSE(empty.IsBoxValid());
    CVector lo, hi;
    empty.GetBox(&lo, &hi);
    EXPECT_TRUE(empty.IsBoxValid());
    // With no vertex to measure, the box comes back inverted, its low corner above its high one.
    // The group's box and a facet's box use different limits for this, 999999999999 here and
    // DBL_MAX below.
    ExpectNear(lo, CVector(999999999999, 999999999999, 999999999999), 0);
    ExpectNear(hi, CVector(-999999999999, -999999999999, -999999999999), 0);
    empty.GetFacetBox(0, &lo, &hi);
    ExpectNear(lo, CVector(DBL_MAX, DBL_MAX, DBL_MAX), 0);
    ExpectNear(hi, CVector(-DBL_MAX, -DBL_MAX, -DBL_MAX), 0);

    // Two facets at right angles sharing the edge 0-1; vertex 4 is used by none.
    CFacetGroup g = Triangles({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {5, -7, 9}}, {{0, 1, 2}, {0, 3, 1}});
    g.GetBox(&lo, &hi);
    // The group's box covers the vertices, used or not: x 5, y -7 and z 9 all come from vertex 4,
    // which no facet names.
    ExpectNear(lo, CVector(0, -7, 0));
    ExpectNear(hi, CVector(5, 1, 9));
    g.GetFacetBox(1, &lo, &hi);
    ExpectNear(lo, CVector(0, 0, 0));
    ExpectNear(hi, CVector(1, 0, 1));

    // The vector is both input and output. Vertex 0 belongs to facets with normals (0, 0, 1) and
    // (0, 1, 0), so the result is their normalised sum and the incoming (3, 0, 4) leaves no trace.
    CVector n(3, 0, 4);
    g.GetVertexNormal(0, &n);
    ExpectNear(n, CVector(0, std::sqrt(0.5), std::sqrt(0.5)));
    n.Set(3, 0, 4);
    // With no facet to draw on, the incoming vector is itself normalised: (3, 0, 4) has length 5
    // and gives (0.6, 0, 0.8). An index beyond the vertices, 99 below, is treated the same way.
    g.GetVertexNormal(4, &n);
    ExpectNear(n, CVector(0.6, 0, 0.8));
    n.Set(0, 0, 2);
    g.GetVertexNormal(99, &n);
    ExpectNear(n, CVector(0, 0, 1));
}

TEST(FacetGroup, TransformTurnsNormalsWithoutRenormalisingAndCopyKeepsEverything)
{
    CFacetGroup g = Triangles({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 1, 2}, {0, 3, 1}});
    CMatrix44 m;
    m.Rotate(0, GEOM_PI_2);     // +Y turns toward +Z
    m.AddTranslation(10, 0, 0);
    g.Transform(m);
    // Transform leaves a valid box behind, with no GetBox call needed in between.
    EXPECT_TRUE(g.IsBoxValid());
    ExpectNear(g.GetVertex(2).m_Position, CVector(10, 0, 1));
    // The normal (0, 0, 1) is rotated to (0, -1, 0), and the translation by 10 does not touch it.
    ExpectNear(g.GetFacet(0).m_Normal, CVector(0, -1, 0));
    CVector lo, hi;
    g.GetBox(&lo, &hi);
    ExpectNear(lo, CVector(10, -1, 0));
    ExpectNear(hi, CVector(11, 0, 1));

    CMatrix44 twice;
    twice.Scale(2.0);
    g.Transform(twice);
    // The matrix's scale stays in the normal, so after doubling its length is 2. Code that needs a
    // unit normal after a scaling transform has to normalise it.
    EXPECT_NEAR(g.GetFacet(0).m_Normal.Length(), 2.0, 1e-12);

    CFacetGroup copy;
    // Gives the target a vertex of its own, so that a CopyFrom which appended rather than replaced
    // would show as 5 vertices against 4.
    copy.AddVertex(CVector(1, 2, 3));
    copy.CopyFrom(g);
    ASSERT_EQ(copy.GetVertexCount(), g.GetVertexCount());
    ASSERT_EQ(copy.GetFacetCount(), g.GetFacetCount());
    for (int v = 0; v < g.GetVertexCount(); ++v) {
        ExpectNear(copy.GetVertex(v).m_Position, g.GetVertex(v).m_Position, 0);
        EXPECT_EQ(FacetsOf(copy, v), FacetsOf(g, v));
    }
    for (int f = 0; f < g.GetFacetCount(); ++f) {
        EXPECT_EQ(Ids(copy, f), Ids(g, f));
        ExpectNear(copy.GetFacet(f).m_Normal, g.GetFacet(f).m_Normal, 0);
    }
    EXPECT_EQ(copy.IsBoxValid(), g.IsBoxValid());
    CVector clo, chi;
    copy.GetBox(&clo, &chi);
    g.GetBox(&lo, &hi);
    ExpectNear(clo, lo, 0);
    ExpectNear(chi, hi, 0);
}

TEST(FacetGroup, HighestHitTakesTheUpperCrossingOnTheElement)
{
    // Two horizontal triangles at z 1 and z 3, and one at z 8 beyond the segment's end.
    CFacetGroup g = Triangles({{0, 0, 1}, {4, 0, 1}, {0, 4, 1}, {0, 0, 3}, {4, 0, 3}, {0, 4, 3},
                               {0, 0, 8}, {4, 0, 8}, {0, 4, 8}},
                              {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}});
    // At (1, 1) the segment runs from z 5 to z -5 and crosses the triangles at z 3 and z 1. The
    // one at z 8 lies above its start and must not count, although it is the highest.
    CSegment_type down(1, 1, 5, 1, 1, -5);
    CVector p(7, 7, 7);
    ASSERT_TRUE(g.HighestHit(&down, &p));
    ExpectNear(p, CVector(1, 1, 3));

    CSegment_type aside(9, 9, 5, 9, 9, -5);
    p.Set(7, 7, 7);
    EXPECT_FALSE(g.HighestHit(&aside, &p));
    // On a miss z is left at the search's starting value while x keeps the caller's 7, so the
    // point means nothing unless the call answers true.
    EXPECT_EQ(p.z, -999999999999.0);
    EXPECT_EQ(p.x, 7.0);

    // A horizontal segment through two vertical facets: both hits at one height, the
    // first facet's wins.
    CFacetGroup walls = Triangles({{5, -1, 0}, {5, 1, 0}, {5, 0, 4}, {2, -1, 0}, {2, 1, 0}, {2, 0, 4}},
                                  {{0, 1, 2}, {3, 4, 5}});
    CSegment_type across(0, 0, 1, 10, 0, 1);
    ASSERT_TRUE(walls.HighestHit(&across, &p));
    // The facet at x 2 comes first along the segment, yet the facet at x 5 wins because it has the
    // lower number: a later hit at the same height does not replace an earlier one.
    ExpectNear(p, CVector(5, 0, 1));

    // Hits answers as HighestHit, also for a segment that stops short of the third facet.
    CSegment_type shortDown(1, 1, 2, 1, 1, -5);
    // shortDown starts at z 2, under the upper triangle, and still meets the one at z 1. This one
    // ends at z 8.5, just short of the triangle at z 8.
    CSegment_type above(1, 1, 9, 1, 1, 8.5);
    for (auto [e, expected] : {std::pair<CGeometrie*, bool>{&down, true}, {&aside, false}, {&shortDown, true},
                               {&above, false}}) {
        CVector q;
        EXPECT_EQ(g.Hits(e), expected);
        EXPECT_EQ(g.Hits(e), g.HighestHit(e, &q));
    }
    EXPECT_TRUE(walls.Hits(&across));
}

TEST(FacetGroup, SliceOfACubeIsOneClosedLoopAroundItsSides)
{
    CFacetGroup cube = Cube();
    CGrElemTreeList list;
    CGrElemTree* before = new CGrElemTree();  // the caller's earlier entry stays
    list.AddTail(before);
    cube.SliceAtZ(&list, 5.0);
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetHead(), before);
    auto* profile = dynamic_cast<CProfile*>(list.GetTail());
    ASSERT_NE(profile, nullptr);
    // The plane z 5 cuts both triangles on each of the four upright sides, giving 8 segments.
    // Collinear neighbours are not merged.
    EXPECT_EQ(profile->GetCount(), 8);
    EXPECT_EQ(profile->IsOpen(), 0);
    CVector prevEnd(0, 0, 0), firstStart(0, 0, 0);
    bool first = true;
    // Walks the segments in stored order: one must start where the previous one ended, and after
    // the loop the last end must meet the first start.
    for (POSITION pos = profile->GetHeadPosition(); pos;) {
        auto* s = dynamic_cast<CSegment_type*>(profile->GetNext(pos));
        ASSERT_NE(s, nullptr);
        double x1, y1, z1, x2, y2, z2;
        s->GetStartPoint(x1, y1, z1);
        s->GetEndPoint(x2, y2, z2);
        EXPECT_EQ(z1, 5.0);
        EXPECT_EQ(z2, 5.0);
        // On a side: x or y is 0 or 10 along the whole segment.
        const bool side = (x1 == x2 && (x1 == 0 || x1 == 10)) || (y1 == y2 && (y1 == 0 || y1 == 10));
        EXPECT_TRUE(side) << x1 << " " << y1 << " -> " << x2 << " " << y2;
        if (!first) {
            EXPECT_TRUE(prevEnd.IsNear(CVector(x1, y1, z1), GEOM_TOL2));
        } else {
            firstStart.Set(x1, y1, z1);
        }
        first = false;
        prevEnd.Set(x2, y2, z2);
    }
    EXPECT_TRUE(prevEnd.IsNear(firstStart, GEOM_TOL2));
    DeleteListElems(list);

    cube.SliceAtZ(&list, 12.0);
    // A plane above the cube adds nothing to the list, not even an empty profile.
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(FacetGroup, SliceOfATessellatedSphereFollowsItsCircle)
{
    // Latitude-longitude sphere of radius 20 at (100, -50, 30): every section at a height
    // that misses the vertex rings is one closed loop whose points lie on the mesh's edges,
    // between the inscribed and the circumscribed circle of the section.
    const int rings = 24, sectors = 36;
    const double r = 20.0;
    const CVector c(100, -50, 30);
    std::vector<CVector> pts;
    pts.push_back(c + CVector(0, 0, -r));
    for (int i = 1; i < rings; ++i) {
        const double phi = -GEOM_PI_2 + GEOM_PI * i / rings;
        for (int j = 0; j < sectors; ++j) {
            const double th = GEOM_2PI * j / sectors;
            pts.push_back(c + CVector(r * std::cos(phi) * std::cos(th), r * std::cos(phi) * std::sin(th), r * std::sin(phi)));
        }
    }
    pts.push_back(c + CVector(0, 0, r));
    std::vector<std::vector<int>> faces;
    // Point 0 is the south pole, the rings follow from index 1, and the last point is the north
    // pole. The remainder closes a ring: at(1, 36) is at(1, 0), index 1, and at(2, 3) is 1 + 36 +
    // 3 = 40.
    auto at = [&](int ring, int j) { return 1 + (ring - 1) * sectors + (j % sectors); };
    for (int j = 0; j < sectors; ++j) {
        // The poles are closed by fans of single triangles, while the bands between rings are
        // quads split along one diagonal. Neighbouring facets share vertex indices throughout,
        // which makes the mesh closed.
        faces.push_back({0, at(1, j + 1), at(1, j)});
        faces.push_back({static_cast<int>(pts.size()) - 1, at(rings - 1, j), at(rings - 1, j + 1)});
        for (int i = 1; i + 1 < rings; ++i) {
            faces.push_back({at(i, j), at(i, j + 1), at(i + 1, j + 1)});
            faces.push_back({at(i, j), at(i + 1, j + 1), at(i + 1, j)});
        }
    }
    CFacetGroup sphere = Triangles(pts, faces);
    for (double dz : {-17.3, -6.1, 0.37, 11.9, 19.2}) {
        SCOPED_TRACE(dz);
        CGrElemTreeList list;
        sphere.SliceAtZ(&list, c.z + dz);
        ASSERT_EQ(list.GetCount(), 1);
        auto* profile = dynamic_cast<CProfile*>(list.GetHead());
        ASSERT_NE(profile, nullptr);
        EXPECT_EQ(profile->IsOpen(), 0);
        const double circle = std::sqrt(r * r - dz * dz);
        for (POSITION pos = profile->GetHeadPosition(); pos;) {
            auto* s = dynamic_cast<CSegment_type*>(profile->GetNext(pos));
            ASSERT_NE(s, nullptr);
            double x, y, z;
            s->GetStartPoint(x, y, z);
            EXPECT_NEAR(z, c.z + dz, 1e-9);
            const double rho = std::hypot(x - c.x, y - c.y);
            // The mesh's edges are chords of the sphere, so a section point cannot lie outside the
            // true circle. The lower bound allows for the flattening: at dz 0.37 the circle is
            // about 19.997, the two cosines bring it to 19.75, and the margin leaves about 19.15.
            EXPECT_LE(rho, circle + 1e-9);
            EXPECT_GE(rho, circle * std::cos(GEOM_PI / sectors) * std::cos(GEOM_PI / rings) - 0.6);
        }
        DeleteListElems(list);
    }
}

TEST(FacetGroup, RecordWrapsLongIndexListsAndReadsThemBack)
{
    CFacetGroup g;
    // Starting at vertex 10000 makes all the indices five digits long, so the length of a wrapped
    // line can be worked out exactly.
    g.SetVertexCount(10040);
    std::vector<int> ids;
    for (int i = 0; i < 40; ++i) {
        const double a = GEOM_2PI * i / 40;
        g.GetVertex(10000 + i).m_Position.Set(std::cos(a), std::sin(a), 0.5);
        ids.push_back(10000 + i);
    }
    ASSERT_TRUE(g.AddPolygonFacet(0, ids.data(), 40));
    const std::string text = Store(g);
    const std::vector<std::string> lines = LinesFacetGroup(text);
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[0], "<group_facettes>");
    EXPECT_EQ(lines[1], " <VERSION = 1.0 />");
    EXPECT_EQ(lines[2].rfind("<normale x=\"", 0), 0u);
    // The tag with its space takes 13 characters, an entry such as ' i="10000"' takes 10, and the
    // end 2: 13 + 19 * 10 + 2 = 205. The 40 indices thus split into 19, 19 and 2.
    EXPECT_EQ(lines[3].size(), 205u);
    EXPECT_EQ(lines[4].size(), 205u);
    EXPECT_EQ(lines[3].rfind("<ids_sommets  i=\"10000\" i=\"10001\"", 0), 0u);
    EXPECT_EQ(lines[5], "<ids_sommets  i=\"10038\" i=\"10039\"/>");
    EXPECT_EQ(lines.back(), "</group_facettes>");

    CFacetGroup back;
    std::string next;
    EXPECT_FALSE(Load(text + "<NEXT/>\n", back, &next));
    // Reading must stop right after the closing line, or the owner would lose the line that
    // follows.
    EXPECT_EQ(next, "<NEXT/>");
    ASSERT_EQ(back.GetFacetCount(), 1);
    EXPECT_EQ(Ids(back, 0), ids);
    EXPECT_EQ(back.GetVertexCount(), 10040);
    EXPECT_EQ(FacetsOf(back, 10039), std::vector<int>{0});
}

TEST(FacetGroup, RecordRoundTripGivesTheSameTables)
{
    CFacetGroup cube = Cube();
    // A normal given by a file survives as written, not recomputed.
    cube.GetFacet(3).m_Normal.Set(0.1, 0.2, 0.3);
    // These values test the digits written: 1/3 has no finite decimal form, and -1e-17 would turn
    // into 0 under fixed decimals. They also stretch the box checked below.
    cube.AddVertex(CVector(1.0 / 3.0, -1e-17, 1e12));  // no facet uses it
    const std::string text = Store(cube);
    CFacetGroup back;
    EXPECT_FALSE(Load(text, back));
    ASSERT_EQ(back.GetVertexCount(), cube.GetVertexCount());
    ASSERT_EQ(back.GetFacetCount(), cube.GetFacetCount());
    for (int v = 0; v < cube.GetVertexCount(); ++v) {
        ExpectNear(back.GetVertex(v).m_Position, cube.GetVertex(v).m_Position, 0);
        EXPECT_EQ(FacetsOf(back, v), FacetsOf(cube, v));
    }
    for (int f = 0; f < cube.GetFacetCount(); ++f) {
        EXPECT_EQ(Ids(back, f), Ids(cube, f));
        ExpectNear(back.GetFacet(f).m_Normal, cube.GetFacet(f).m_Normal, 0);
    }
    EXPECT_TRUE(back.IsBoxValid());
    CVector lo, hi;
    back.GetBox(&lo, &hi);
    ExpectNear(lo, CVector(0, -1e-17, 0), 0);
    ExpectNear(hi, CVector(10, 10, 1e12), 0);
    // Storing what was read gives the same text again, so repeated loading and saving does not
    // drift.
    EXPECT_EQ(Store(back), text);
}

TEST(FacetGroup, DamagedRecordsKeepWhatTheyHoldAndAreMarked)
{
    const std::string head = "<group_facettes>\n <VERSION = 1.0 />\n";
    // Facets precede vertices in the record, so whether a facet's indices are valid can be known
    // only once the vertices have been read.
    const std::string facet0 = "<normale x=\"0\" y=\"0\" z=\"1\"/>\n<ids_sommets  i=\"0\" i=\"1\" i=\"2\"/>\n";
    const std::string facet1 = "<normale x=\"0\" y=\"0\" z=\"1\"/>\n<ids_sommets  i=\"1\" i=\"2\" i=\"3\"/>\n";
    const std::string facet1bad = "<normale x=\"0\" y=\"0\" z=\"1\"/>\n<ids_sommets  i=\"1\" i=\"2\" i=\"9\"/>\n";
    const std::string facet2 = "<normale x=\"0\" y=\"0\" z=\"-1\"/>\n<ids_sommets  i=\"0\" i=\"2\" i=\"1\"/>\n";
    const std::string v0 = "<pos_sommets x=\"0\" y=\"0\" z=\"0\" f=\"0\" f=\"2\" f=\"7\"/>\n";
    const std::string v1 = "<pos_sommets x=\"1\" y=\"0\" z=\"0\" f=\"0\" f=\"1\" f=\"2\"/>\n";
    const std::string v2 = "<pos_sommets x=\"0\" y=\"1\" z=\"0\" f=\"0\" f=\"1\" f=\"2\"/>\n";
    const std::string v3 = "<pos_sommets x=\"1\" y=\"1\" z=\"0\" f=\"1\"/>\n";

    // Without its closing line: exactly the vertices read, the record marked.
    CFacetGroup cut;
    EXPECT_TRUE(Load(head + facet0 + v0 + v1, cut));
    EXPECT_EQ(cut.GetVertexCount(), 2);
    EXPECT_EQ(cut.GetFacetCount(), 0);  // its facet names vertex 2, which never came
    EXPECT_FALSE(cut.IsBoxValid());

    // A foreign line ends the record and is left to the owner.
    CFacetGroup foreign;
    std::string next;
    EXPECT_TRUE(Load(head + facet0 + v0 + v1 + v2 + "</OPERATION>\n", foreign, &next));
    EXPECT_EQ(foreign.GetVertexCount(), 3);
    EXPECT_EQ(foreign.GetFacetCount(), 1);
    EXPECT_EQ(next, "</OPERATION>");

    // A facet naming a vertex beyond those read goes, the later facets are renumbered in
    // the vertices' facet lists, and facet numbers beyond the facets read are ignored.
    CFacetGroup bad;
    // With four vertices read, index 9 is out of range and facet 1 goes. Facet 2 becomes facet 1,
    // so vertex 0's list 0, 2, 7 turns into 0, 1, and vertex 3, used by the dropped facet alone,
    // ends with an empty list.
    EXPECT_TRUE(Load(head + facet0 + facet1bad + facet2 + v0 + v1 + v2 + v3 + "</group_facettes>\n", bad));
    ASSERT_EQ(bad.GetFacetCount(), 2);
    EXPECT_EQ(Ids(bad, 1), (std::vector<int>{0, 2, 1}));
    EXPECT_EQ(FacetsOf(bad, 0), (std::vector<int>{0, 1}));
    EXPECT_EQ(FacetsOf(bad, 1), (std::vector<int>{0, 1}));
    EXPECT_EQ(FacetsOf(bad, 3), std::vector<int>{});
    EXPECT_TRUE(bad.IsBoxValid());

    // The sound record passes unmarked.
    CFacetGroup good;
    // Surplus facet numbers in a vertex's list are dropped without marking the record, unlike a
    // facet that names a vertex not read.
    EXPECT_FALSE(Load(head + facet0 + facet1 + v0 + v1 + v2 + v3 + "</group_facettes>\n", good));
    EXPECT_EQ(good.GetFacetCount(), 2);
    EXPECT_EQ(FacetsOf(good, 0), (std::vector<int>{0}));  // 2 and 7 name no facet read
}
