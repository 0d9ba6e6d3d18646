// The geometry services of the hole, lathe and shape paths: hole entry moves, radial
// wrapping, chain and segment merge.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "geometry/Spline_type.h"
#include "milling/HoleEntry.h"
#include "PathTestUtil.h"
#include "ChainTestUtil.h"

using namespace path_test;

namespace {

std::vector<CGeometrie*> Moves(const CGrElemTree& list)
{
    std::vector<CGeometrie*> v;
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        CGraphicElem* e = list.GetNext(pos);
        if (e->IsContourElement())
            v.push_back(static_cast<CGeometrie*>(e));
    }
    return v;
}

}  // namespace

TEST(HoleEntryMoves, VerticalCases)
{
    // (mode, W, alpha): a vertical move from S down to Ze.
    struct Case {
        int mode;
        double W, alpha;
    } cases[] = {{2, 10, 90}, {3, 0, 5}, {1, 10, 90}, {1, 0.0004, 5}, {7, 10, 5}, {2, 10, 0}, {1, 10, 0.0004}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.mode << " " << c.W << " " << c.alpha);
        CGrElemTree list;
        CVector end(0, 0, 0);
        Hole_Entry_Moves(list, &end, c.mode, CVector(1, 2, 3), c.W, c.alpha, 0, -4, 300, 800);
        EXPECT_EQ(Describe(list), "F300 S(1,2,3)-(1,2,-4)");
        EXPECT_EQ(end.Dist(CVector(1, 2, -4)), 0.0);
        list.DeleteAll();
        Hole_Helix_Moves(list, &end, c.mode == 7 ? 0 : 1, CVector(6, 2, 3), CVector(1, 2, 3), -4, c.W, c.alpha, 300);
        if (c.W < GEOM_TOL || c.alpha == 90 || c.alpha < GEOM_TOL || c.mode == 7)
            EXPECT_EQ(Describe(list), "F300 S(6,2,3)-(6,2,-4)");
        list.DeleteAll();
    }
    // Nothing to descend: no element, the tool stays at S.
    CGrElemTree list;
    CVector end(0, 0, 0);
    Hole_Entry_Moves(list, &end, 0, CVector(1, 2, 3), 10, 5, 0, 3, 300, 800);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(end.Dist(CVector(1, 2, 3)), 0.0);
}

TEST(HoleEntryMoves, HelixHalfTurnsDescendAtTheAngleInDegrees)
{
    // A 3 degree helix of diameter 10 dropping exactly 4 half-turn descents: 4 half turns,
    // each a helical element about S of radius 5, counter-clockwise, dropping sin(3 deg) of
    // its run; 5 computed half turns become 6.
    const double g = std::sin(3.0 * M_PI / 180.0) * 10.0 * M_PI / 2.0;
    for (double drops : {4.0, 4.5}) {
        SCOPED_TRACE(drops);
        for (int mode : {2, 3}) {
            SCOPED_TRACE(mode);
            CGrElemTree list;
            CVector end(0, 0, 0);
            const CVector S(10, 20, 0);
            const double Ze = -drops * g;
            Hole_Entry_Moves(list, &end, mode, S, 10, 3, 90, Ze, 300, 800);
            std::vector<CGeometrie*> m = Moves(list);
            const size_t turns = drops == 4.0 ? 4 : 6;
            ASSERT_EQ(m.size(), turns + (mode == 2 ? 2 : 0));
            size_t first = mode == 2 ? 1 : 0;
            for (size_t i = first; i < first + turns; ++i) {
                CGeometrie* h = m[i];
                EXPECT_EQ(h->GetType(), 8);
                const CVector a = Elem_StartPoint(*h), b = Elem_EndPoint(*h);
                EXPECT_NEAR(a.z - b.z, -Ze / static_cast<double>(turns), 1e-9);
                // The start and end alternate between Q1 = (10, 25) and Q0 = (10, 15).
                EXPECT_NEAR(a.DistXY(CVector(10, (i - first) % 2 ? 15 : 25, 0)), 0.0, 1e-9);
                EXPECT_NEAR(b.DistXY(CVector(10, (i - first) % 2 ? 25 : 15, 0)), 0.0, 1e-9);
                double prevZ = a.z;
                for (int k = 1; k <= 20; ++k) {
                    CVector p(0, 0, 0);
                    h->GetPointAt(k / 20.0, &p);
                    EXPECT_NEAR(p.DistXY(S), 5.0, 1e-3);
                    EXPECT_LE(p.z, prevZ + 1e-9);
                    prevZ = p.z;
                }
                // Counter-clockwise: from (10, 25) the helix goes towards -X first.
                CVector q(0, 0, 0);
                h->GetPointAt(0.5, &q);
                EXPECT_LT((i - first) % 2 ? -(q.x - 10) : q.x - 10, 0.0);
            }
            if (mode == 2) {
                // The lead arcs: the two halves of the circle of diameter 5 through S.
                const CVector c1 = static_cast<CArc_type*>(m.front())->GetCentre();
                const CVector c2 = static_cast<CArc_type*>(m.back())->GetCentre();
                EXPECT_NEAR(c1.DistXY(CVector(10, 22.5, 0)), 0.0, 1e-9);
                EXPECT_NEAR(c2.DistXY(CVector(10, 22.5, 0)), 0.0, 1e-9);
                EXPECT_NEAR(Elem_EndPoint(*m.back()).Dist(CVector(10, 20, Ze)), 0.0, 1e-9);
                EXPECT_NEAR(end.Dist(CVector(10, 20, Ze)), 0.0, 1e-9);
            } else {
                EXPECT_NEAR(end.Dist(CVector(10, 25, Ze)), 0.0, 1e-9);
            }
            list.DeleteAll();
        }
    }
    // With S on Ze mode 2 keeps its lead arcs and ends at S.
    CGrElemTree list;
    CVector end(0, 0, 0);
    Hole_Entry_Moves(list, &end, 2, CVector(10, 20, 0), 10, 3, 90, 0, 300, 800);
    EXPECT_EQ(Describe(list), "F800 A(10,20,0)-(10,25,0) A(10,25,0)-(10,20,0)");
    EXPECT_EQ(end.Dist(CVector(10, 20, 0)), 0.0);
    list.DeleteAll();
    // An angle above 90 is brought below it by steps of 90: 93 is 3.
    CGrElemTree a, b;
    Hole_Entry_Moves(a, &end, 3, CVector(0, 0, 0), 10, 93, 0, -5, 300, 800);
    Hole_Entry_Moves(b, &end, 3, CVector(0, 0, 0), 10, 3, 0, -5, 300, 800);
    EXPECT_EQ(Describe(a), Describe(b));
    a.DeleteAll();
    b.DeleteAll();
}

TEST(HoleEntryMoves, ZigzagAndHelixAboutACentre)
{
    // Zigzag of width 4 at 30 degrees towards +X: legs alternately to (4, 0) and back, the
    // last on Ze, an even count.
    CGrElemTree list;
    CVector end(0, 0, 0);
    Hole_Entry_Moves(list, &end, 1, CVector(0, 0, 0), 4, 30, 0, -5, 300, 800);
    std::vector<CGeometrie*> m = Moves(list);
    // g = sin 30 x 4 = 2; |(-5 - 1) / 2| = 3 legs, made 4.
    ASSERT_EQ(m.size(), 4u);
    for (size_t i = 0; i < m.size(); ++i) {
        EXPECT_NEAR(Elem_EndPoint(*m[i]).x, i % 2 ? 0.0 : 4.0, 1e-9);
        EXPECT_NEAR(Elem_EndPoint(*m[i]).z, -1.25 * (i + 1), 1e-9);
    }
    EXPECT_NEAR(end.Dist(CVector(0, 0, -5)), 0.0, 1e-9);
    list.DeleteAll();
    // About C from S, alternately to the opposite point and back, clockwise for W < 0.
    Hole_Helix_Moves(list, &end, 1, CVector(5, 0, 0), CVector(0, 0, 0), -10, -10, 10, 300);
    m = Moves(list);
    ASSERT_FALSE(m.empty());
    EXPECT_EQ(m.size() % 2, 0u);
    for (size_t i = 0; i < m.size(); ++i) {
        EXPECT_NEAR(Elem_StartPoint(*m[i]).x, i % 2 ? -5.0 : 5.0, 1e-9);
        CVector q(0, 0, 0);
        m[i]->GetPointAt(0.5, &q);
        EXPECT_NEAR(q.y, i % 2 ? 5.0 : -5.0, 1e-3);  // clockwise
    }
    EXPECT_NEAR(end.Dist(CVector(5, 0, -10)), 0.0, 1e-9);
    list.DeleteAll();
}

#include "contours/Profile.h"
#include "milling/ChainMerge.h"

namespace {

// The chain merged with the segment (0, 0)-(10, 0), worked a quarter turn round (the
// segment along +Y: along +X its direction angle would be 2 pi, above every other) and
// described back in the drawing's frame.
std::string Merged(std::vector<CVector> points)
{
    auto turn = [](const CVector& p) { return CVector(-p.y, p.x, p.z); };
    auto back = [](const CVector& p) { return CVector(p.y, -p.x, p.z); };
    CProfile chain;
    for (size_t i = 0; i + 1 < points.size(); ++i)
        chain.AddTail(new CSegment_type(turn(points[i]), turn(points[i + 1])));
    CSegment_type segment(turn(CVector(0, 0, 0)), turn(CVector(10, 0, 0)));
    Chain_Merge_Segment(chain, segment);
    std::string s;
    for (POSITION pos = chain.GetHeadPosition(); pos;) {
        CGeometrie* g = static_cast<CGeometrie*>(chain.GetNext(pos));
        s += (s.empty() ? "S" : " S") + Point(back(Elem_StartPoint(*g))) + "-" + Point(back(Elem_EndPoint(*g)));
    }
    chain.DeleteAll();
    return s;
}

}  // namespace

TEST(ChainMergeSegment, SwitchesWhereTheyCross)
{
    // The segment (0, 0)-(10, 0); every chain starts at its start and ends at its end.
    struct Case {
        const char* what;
        std::vector<CVector> chain;
        const char* merged;
    } cases[] = {
        {"meets it only at its ends, leaving the start above it: the segment alone",
         {CVector(0, 0, 0), CVector(0, 5, 0), CVector(10, 5, 0), CVector(10, 0, 0)}, "S(0,0,0)-(10,0,0)"},
        {"crossed once inside a later element: the segment up to there, the rest of it",
         {CVector(0, 0, 0), CVector(0, 5, 0), CVector(5, -5, 0), CVector(10, 0, 0)},
         "S(0,0,0)-(2.5,0,0) S(2.5,0,0)-(5,-5,0)"},
        {"a crossing at an element's end is met again as the next one's start",
         {CVector(0, 0, 0), CVector(0, 5, 0), CVector(4, 0, 0), CVector(6, -3, 0), CVector(10, 0, 0)},
         "S(0,0,0)-(4,0,0) S(4,0,0)-(6,-3,0)"},
        {"back on the segment with 0.0002 of it left: the walk ends",
         {CVector(0, 0, 0), CVector(0, 5, 0), CVector(5, -5, 0), CVector(9.9998, -1, 0), CVector(9.9998, 1, 0),
          CVector(10, 0, 0)},
         "S(0,0,0)-(2.5,0,0) S(2.5,0,0)-(5,-5,0) S(9.9998,-1,0)-(9.9998,0,0)"},
        {"crossed twice: chain, then the segment again from the second crossing",
         {CVector(0, 0, 0), CVector(0, 5, 0), CVector(4, -4, 0), CVector(8, 4, 0), CVector(10, 0, 0)},
         "S(0,0,0)-(2.22222,0,0) S(2.22222,0,0)-(4,-4,0) S(4,-4,0)-(6,0,0) S(6,0,0)-(10,0,0)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Merged(c.chain), c.merged) << c.what;
    // An empty chain stays empty.
    EXPECT_EQ(Merged({}), "");
}

#include "geometry/Polyline_type.h"
#include "geometry/Tech_infos_type.h"
#include "milling/RadialWrap.h"

namespace {

// The radial-rectangle builder's configuration: axis +Z through the origin, offset 0,
// permutation on, diameter 20.
constexpr double R = 10.0;

CVector Wrapped(const CVector& p)
{
    CWrapAxis axis;
    Wrap_Setup(axis, CVector(0, 0, 0), CVector(0, 0, 1), 2 * R, 0.0);
    CVector q(p.y, p.z, p.x), out(0, 0, 0);
    Wrap_Point(q, axis, &out);
    return out;
}

}  // namespace

TEST(RadialWrap, PointsRollOntoTheCylinder)
{
    // (x, y, z) lands at ((R + z) sin(y / R), (R + z) cos(y / R), x).
    const CVector drawn[] = {CVector(0, 0, 0), CVector(7, 0, 0), CVector(3, M_PI * R / 2, 0), CVector(-2, 4, 1.5),
                             CVector(5, -12, 0), CVector(1, M_PI * R, -0.5)};
    for (const CVector& p : drawn) {
        SCOPED_TRACE(Point(p));
        const CVector w = Wrapped(p);
        EXPECT_NEAR(w.x, (R + p.z) * std::sin(p.y / R), 1e-9);
        EXPECT_NEAR(w.y, (R + p.z) * std::cos(p.y / R), 1e-9);
        EXPECT_NEAR(w.z, p.x, 1e-9);
    }
}

TEST(RadialWrap, ElementsOfTheOutlineAndTheIndex)
{
    // A closed outline: along X, across Y, an arc last; a polyline, a record and a move
    // between them.
    CGrElemTree list;
    CSegment_type* along = new CSegment_type(CVector(0, 5, 0), CVector(10, 5, 0));
    CSegment_type* across = new CSegment_type(CVector(10, 5, 0), CVector(10, 15, 0));
    CPolyline_type* poly = nullptr;
    {
        const CVector pts[] = {CVector(10, 15, 0), CVector(5, 16, 0), CVector(0, 15, 0)};
        poly = new CPolyline_type(3, pts);
    }
    CTech_infos_type* record = new CTech_infos_type(TECH_FEED, 100.0);
    CArc_type* arc = new CArc_type(CVector(0, 15, 0), CVector(0, 5, 0), 1, CVector(0, 10, 0));
    list.AddTail(along);
    list.AddTail(across);
    list.AddTail(record);
    list.AddTail(poly);
    list.AddTail(arc);
    Wrap_Elements(list, CVector(0, 0, 0), CVector(0, 0, 1), 2 * R, 0.0, true);
    ASSERT_EQ(list.GetCount(), 5);
    std::vector<CGraphicElem*> v;
    for (POSITION pos = list.GetHeadPosition(); pos;)
        v.push_back(list.GetNext(pos));
    // The arc's polyline went to the head (it was last); the others kept their places.
    ASSERT_EQ(v[0]->GetType(), 4);
    EXPECT_EQ(static_cast<CPolyline_type*>(v[0])->GetCount(), 2u);
    EXPECT_NEAR(Elem_StartPoint(*static_cast<CGeometrie*>(v[0])).Dist(Wrapped(CVector(0, 15, 0))), 0.0, 1e-9);
    EXPECT_NEAR(Elem_EndPoint(*static_cast<CGeometrie*>(v[0])).Dist(Wrapped(CVector(0, 5, 0))), 0.0, 1e-9);
    EXPECT_EQ(v[1], along);  // in place: along the axis at the wrapped Y
    EXPECT_NEAR(Elem_StartPoint(*along).Dist(Wrapped(CVector(0, 5, 0))), 0.0, 1e-9);
    EXPECT_NEAR(Elem_EndPoint(*along).Dist(Wrapped(CVector(10, 5, 0))), 0.0, 1e-9);
    EXPECT_EQ(v[2], across);  // the chord between its wrapped ends
    EXPECT_NEAR(Elem_EndPoint(*across).Dist(Wrapped(CVector(10, 15, 0))), 0.0, 1e-9);
    EXPECT_EQ(v[3], record);
    EXPECT_EQ(Describe(record), "F100");
    ASSERT_EQ(v[4], poly);
    ASSERT_EQ(poly->GetCount(), 3u);
    EXPECT_NEAR(poly->GetPoint(1).Dist(Wrapped(CVector(5, 16, 0))), 0.0, 1e-9);
    // Still a closed outline, taken from the new head round.
    std::vector<CGeometrie*> ring{static_cast<CGeometrie*>(v[1]), static_cast<CGeometrie*>(v[2]), poly,
                                  static_cast<CGeometrie*>(v[0])};
    for (size_t i = 0; i < ring.size(); ++i)
        EXPECT_NEAR(Elem_EndPoint(*ring[i]).Dist(Elem_StartPoint(*ring[(i + 1) % ring.size()])), 0.0, 1e-9) << i;
    // A box search of the index finds each element by its own box and nothing else.
    for (CGraphicElem* e : v) {
        if (!e->IsContourElement())
            continue;
        CVector lo(0, 0, 0), hi(0, 0, 0);
        static_cast<CGeometrie*>(e)->GetBoundingBox(&lo, &hi);
        std::vector<CGraphicElem*> found;
        list.Search(lo, hi, &found);
        EXPECT_NE(std::find(found.begin(), found.end(), e), found.end());
        for (CGraphicElem* f : found)
            EXPECT_NE(std::find(v.begin(), v.end(), f), v.end());
    }
    std::vector<CGraphicElem*> all;
    list.Search(CVector(-100, -100, -100), CVector(100, 100, 100), &all);
    // Every element once (the record too), no stale entry of the deleted arc.
    EXPECT_EQ(all.size(), 5u);
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::unique(all.begin(), all.end()), all.end());
    list.DeleteAll();
}
