// Point containment, intersections with an element, splitting at crossings, touching
// chains, distances and the removal of near elements.
#include <algorithm>
#include <memory>

#include "ChainTestUtil.h"
#include "contours/ChainContain.h"
#include "geometry/DoubleArray.h"
#include "geometry/Point_type.h"
#include "geometry/Polyline_type.h"
#include "geometry/Spline_type.h"

namespace {

struct PointCase {
    double x, y;
    bool inside;
};

void ExpectCases(const CGraphicElemList& l, const std::vector<PointCase>& cases)
{
    for (const PointCase& c : cases)
        EXPECT_EQ(Chain_Contains_Point(l, CVector(c.x, c.y, 0)), c.inside) << c.x << ", " << c.y;
}

}  // namespace

TEST_F(ChainTest, ContainmentOfPolygonsOnEdgesVerticesAndLevelRays)
{
    CGrElemTree square;
    Rect(square, 0, 0, 10, 10);
    ExpectCases(square, {{5, 5, true}, {15, 5, false}, {-1, 5, false}, {5, 0, true},
                         {0, 5, true}, {10, 10, true}, {0, 0, true}, {10, 3, true}});

    // The ray through (25, 5), where the contour crosses it, counts once.
    CGrElemTree crossing;
    Polygon(crossing, {CVector(0, 0, 0), CVector(20, 0, 0), CVector(25, 5, 0), CVector(20, 10, 0),
                       CVector(0, 10, 0)});
    ExpectCases(crossing, {{5, 5, true}, {22, 5, true}, {24.9, 5, true}, {26, 5, false}});

    // The ray through (10, 5), where the contour touches it and turns back, counts nothing.
    CGrElemTree touching;
    Polygon(touching, {CVector(0, 0, 0), CVector(20, 0, 0), CVector(20, 10, 0), CVector(10, 5, 0),
                       CVector(0, 10, 0)});
    ExpectCases(touching, {{5, 5, true}, {15, 5, true}, {10, 7, false}, {10, 5, true}});

    // Level with a horizontal edge, left of it: the edges before and after decide.
    CGrElemTree step;  // goes on up past the edge
    Polygon(step, {CVector(0, 0, 0), CVector(10, 0, 0), CVector(10, 5, 0), CVector(20, 5, 0),
                   CVector(20, 10, 0), CVector(0, 10, 0)});
    ExpectCases(step, {{5, 5, true}, {15, 4, false}, {15, 5, true}, {15, 7, true}});
    CGrElemTree notch;  // comes down to the edge and goes back up
    Polygon(notch, {CVector(0, 0, 0), CVector(30, 0, 0), CVector(30, 10, 0), CVector(20, 10, 0),
                    CVector(20, 5, 0), CVector(10, 5, 0), CVector(10, 10, 0), CVector(0, 10, 0)});
    ExpectCases(notch, {{5, 5, true}, {15, 7, false}, {25, 5, true}, {15, 4, true}});
    // The same turned round.
    CGrElemTree reversed;
    Polygon(reversed, {CVector(0, 10, 0), CVector(10, 10, 0), CVector(10, 5, 0), CVector(20, 5, 0),
                       CVector(20, 10, 0), CVector(30, 10, 0), CVector(30, 0, 0), CVector(0, 0, 0)});
    ExpectCases(reversed, {{5, 5, true}, {15, 7, false}, {25, 5, true}});
    // The closing vertex on the ray.
    CGrElemTree diamond;
    Polygon(diamond, {CVector(5, 0, 0), CVector(0, 5, 0), CVector(-5, 0, 0), CVector(0, -5, 0)});
    ExpectCases(diamond, {{-2, 0, true}, {2, 0, true}, {-4, 4, false}, {4.9, 0, true}});
    square.DeleteAll();
    crossing.DeleteAll();
    touching.DeleteAll();
    step.DeleteAll();
    notch.DeleteAll();
    reversed.DeleteAll();
    diamond.DeleteAll();
}

TEST_F(ChainTest, ContainmentWhenTheRayPassesNearAVertex)
{
    // The ray passes 0.0003 above or below the vertex (30, 20) between a steep and a shallow
    // side: the steep side's hit lies within the tolerance of the vertex, the shallow side's
    // beyond it; the crossing still counts once, in either sense and wherever the run starts.
    const std::vector<CVector> kink = {CVector(0, 0, 0), CVector(31, 0, 0), CVector(30, 20, 0),
                                       CVector(0, 30, 0)};
    for (bool reverse : {false, true}) {
        for (size_t first = 0; first < kink.size(); ++first) {
            std::vector<CVector> pts;
            for (size_t k = 0; k < kink.size(); ++k)
                pts.push_back(kink[(first + k) % kink.size()]);
            if (reverse)
                std::reverse(pts.begin(), pts.end());
            SCOPED_TRACE(::testing::Message() << "reversed " << reverse << " from " << first);
            CGrElemTree poly;
            Polygon(poly, pts);
            ExpectCases(poly, {{10, 20.0003, true}, {10, 19.9997, true}, {29.99, 20.0003, true},
                               {35, 20.0003, false}, {-1, 19.9997, false}});
            poly.DeleteAll();
        }
    }
}

TEST_F(ChainTest, ContainmentOfCirclesArcsPolylinesAndRuns)
{
    CGrElemTree circle;
    circle.AddTail(Circle(0, 0, 5));
    // The centre's ray passes the circle's start point; the bottom's ray is a tangent.
    ExpectCases(circle, {{0, 0, true}, {3, 0, true}, {-4.9, -5, false}, {0, -5, true},
                         {4.9, 4.9, false}, {0, 4.9, true}});

    CGrElemTree halves;
    halves.AddTail(ArcAt(0, 0, 5, 0, GEOM_PI));
    halves.AddTail(ArcAt(0, 0, 5, GEOM_PI, 2 * GEOM_PI));
    ExpectCases(halves, {{0, 0, true}, {-4, 0, true}, {4.9, 4.9, false}, {-4.9, -5, false}});

    // An arc that leaves a vertex on the ray downwards and crosses the ray again at x = 2.2:
    // the vertex counts whatever the order of the arc's two hits.
    CGrElemTree dip;
    dip.AddTail(new CArc_type(CVector(10, 0, 0), CVector(5, -1, 0), CVector(0, 2, 0)));
    dip.AddTail(Seg(0, 2, 5, 8));
    dip.AddTail(Seg(5, 8, 10, 0));
    ExpectCases(dip, {{1, 0, false}, {5, 0, true}, {2.1, 0, false}, {2.3, 0, true}});

    // A closed polyline is tested edge by edge.
    CGrElemTree poly;
    const CVector pts[6] = {CVector(0, 0, 0), CVector(20, 0, 0), CVector(25, 5, 0),
                            CVector(20, 10, 0), CVector(0, 10, 0), CVector(0, 0, 0)};
    poly.AddTail(new CPolyline_type(6, pts));
    ExpectCases(poly, {{5, 5, true}, {24, 5, true}, {26, 5, false}, {5, 11, false}});

    // A run of a longer list.
    CGrElemTree two;
    Rect(two, 0, 0, 10, 10);
    Rect(two, 20, 0, 30, 10);
    EXPECT_TRUE(Chain_Run_Contains_Point(two, 4, 4, CVector(25, 5, 0)));
    EXPECT_FALSE(Chain_Run_Contains_Point(two, 4, 4, CVector(5, 5, 0)));
    EXPECT_TRUE(Chain_Run_Contains_Point(two, 0, 4, CVector(5, 5, 0)));
    EXPECT_FALSE(Chain_Run_Contains_Point(two, 0, 0, CVector(5, 5, 0)));
    CGrElemTree empty;
    EXPECT_FALSE(Chain_Contains_Point(empty, CVector(0, 0, 0)));
    circle.DeleteAll();
    halves.DeleteAll();
    dip.DeleteAll();
    poly.DeleteAll();
    two.DeleteAll();
}

TEST_F(ChainTest, IntersectElemAcceptanceAndCollection)
{
    CGrElemTree square;
    Rect(square, 0, 0, 10, 10);
    CSegment_type across(-5, 5, 0, 15, 5, 0);
    EXPECT_FALSE(Chain_Intersect_Elem(3, across, nullptr, nullptr, nullptr));

    // Without a collect bit the first hit ends the call.
    CVectorList pts;
    CPositionList where;
    EXPECT_TRUE(Chain_Intersect_Elem(CHAIN_HIT_ON_CHAIN | CHAIN_HIT_ON_ELEM, across, &square, &pts, &where));
    ASSERT_EQ(pts.GetCount(), 1);
    ExpectNear(*pts.GetHead(), CVector(10, 5, 0));
    EXPECT_EQ(*where.GetHead(), square.FindIndex(1));
    DeletePtrList(pts);
    DeletePtrList(where);

    // Every point once: the diagonal meets each of two corners on two sides.
    CSegment_type diagonal(-5, -5, 0, 15, 15, 0);
    EXPECT_TRUE(Chain_Intersect_Elem(CHAIN_HIT_ALL | 3, diagonal, &square, &pts, &where));
    ASSERT_EQ(pts.GetCount(), 2);
    ExpectNear(*pts.GetHead(), CVector(0, 0, 0));
    ExpectNear(*pts.GetTail(), CVector(10, 10, 0));
    EXPECT_EQ(where.GetCount(), 2);
    DeletePtrList(pts);
    DeletePtrList(where);

    // A hit off the element is refused with the element test only.
    CSegment_type shortSeg(-5, 5, 0, 5, 5, 0);
    EXPECT_TRUE(Chain_Intersect_Elem(CHAIN_HIT_ALL | CHAIN_HIT_ON_CHAIN, shortSeg, &square, &pts, nullptr));
    EXPECT_EQ(pts.GetCount(), 2);
    DeletePtrList(pts);
    EXPECT_TRUE(Chain_Intersect_Elem(CHAIN_HIT_ALL | 3, shortSeg, &square, &pts, nullptr));
    EXPECT_EQ(pts.GetCount(), 1);
    DeletePtrList(pts);

    // Hits at the chain's first start and at an end of the element.
    CGrElemTree open;
    open.AddTail(Seg(0, 0, 10, 0));
    open.AddTail(Seg(10, 0, 10, 10));
    CSegment_type atStart(0, -5, 0, 0, 5, 0);
    EXPECT_TRUE(Chain_Intersect_Elem(3, atStart, &open, nullptr, nullptr));
    EXPECT_FALSE(Chain_Intersect_Elem(3 | CHAIN_HIT_NOT_ENDS, atStart, &open, nullptr, nullptr));
    CSegment_type endsOn(5, -5, 0, 5, 0, 0);
    EXPECT_TRUE(Chain_Intersect_Elem(3, endsOn, &open, nullptr, nullptr));
    EXPECT_FALSE(Chain_Intersect_Elem(3 | CHAIN_HIT_NOT_ELEM_ENDS, endsOn, &open, nullptr, nullptr));

    // Two points on one arc: the smallest parameter comes last.
    CGrElemTree arc;
    arc.AddTail(ArcAt(0, 0, 5, 0, GEOM_PI));
    CSegment_type chord(-6, 3, 0, 6, 3, 0);
    EXPECT_TRUE(Chain_Intersect_Elem(CHAIN_HIT_ALL | 3, chord, &arc, &pts, nullptr));
    ASSERT_EQ(pts.GetCount(), 2);
    ExpectNear(*pts.GetHead(), CVector(-4, 3, 0));
    ExpectNear(*pts.GetTail(), CVector(4, 3, 0));
    DeletePtrList(pts);

    // The highest point is kept, with the chain element's Z; the plain form works in XY.
    CGrElemTree levels;
    levels.AddTail(new CSegment_type(0, -5, 1, 0, 5, 1));
    levels.AddTail(new CSegment_type(5, -5, 3, 5, 5, 3));
    levels.AddTail(new CSegment_type(8, -5, 2, 8, 5, 2));
    CSegment_type low(-1, 0, 0, 9, 0, 0);
    EXPECT_TRUE(Chain_Intersect_Elem(CHAIN_HIT_HIGHEST | 3, low, &levels, &pts, &where));
    ASSERT_EQ(pts.GetCount(), 1);
    ExpectNear(*pts.GetHead(), CVector(5, 0, 3));
    EXPECT_EQ(where.GetCount(), 3);
    DeletePtrList(pts);
    DeletePtrList(where);
    // The spatial form does not see crossings at other heights.
    EXPECT_FALSE(Chain_Intersect_Elem_Alt(3, low, &levels, nullptr, nullptr));
    CSegment_type level3(4, 0, 3, 6, 0, 3);
    EXPECT_TRUE(Chain_Intersect_Elem_Alt(3, level3, &levels, &pts, nullptr));
    ASSERT_EQ(pts.GetCount(), 1);
    ExpectNear(*pts.GetHead(), CVector(5, 0, 3), 1e-6);
    DeletePtrList(pts);
    square.DeleteAll();
    open.DeleteAll();
    arc.DeleteAll();
    levels.DeleteAll();
}

TEST_F(ChainTest, SplitCrossings)
{
    // An X becomes four pieces meeting at the crossing.
    CGrElemTree x;
    x.AddTail(Seg(0, 0, 10, 10));
    x.AddTail(Seg(0, 10, 10, 0));
    Chain_Split_Crossings(x);
    ASSERT_EQ(x.GetCount(), 4);
    ExpectIndexed(x);
    ExpectNear(EndOf(x.GetAt(x.FindIndex(0))), CVector(5, 5, 0));
    ExpectNear(StartOf(x.GetAt(x.FindIndex(1))), CVector(5, 5, 0));
    ExpectNear(EndOf(x.GetAt(x.FindIndex(1))), CVector(10, 10, 0));
    ExpectNear(EndOf(x.GetAt(x.FindIndex(2))), CVector(5, 5, 0));
    ExpectNear(EndOf(x.GetAt(x.FindIndex(3))), CVector(10, 0, 0));
    x.DeleteAll();

    // Elements that meet at a shared end stay whole; a T splits the crossed element only;
    // discarded and tiny elements go first.
    CGrElemTree t;
    t.AddTail(Seg(0, 0, 10, 0));
    t.AddTail(Seg(10, 0, 10, 10));
    t.AddTail(Seg(5, 0, 5, 8));
    CSegment_type* discarded = Seg(0, 3, 10, 3);
    discarded->SetRole(2);
    t.AddTail(discarded);
    t.AddTail(Seg(20, 0, 20.0001, 0));
    Chain_Split_Crossings(t);
    ASSERT_EQ(t.GetCount(), 4);
    ExpectIndexed(t);
    ExpectNear(EndOf(t.GetHead()), CVector(5, 0, 0));
    ExpectNear(StartOf(t.GetAt(t.FindIndex(1))), CVector(5, 0, 0));
    t.DeleteAll();

    // A segment crossing an arc twice: three pieces each, lengths kept.
    CGrElemTree arc;
    arc.AddTail(ArcAt(0, 0, 5, 0, GEOM_PI));
    arc.AddTail(Seg(-6, 3, 6, 3));
    const double arcLength = static_cast<CGeometrie*>(arc.GetHead())->GetLength();
    Chain_Split_Crossings(arc);
    ASSERT_EQ(arc.GetCount(), 6);
    ExpectIndexed(arc);
    double arcs = 0, segs = 0;
    for (POSITION pos = arc.GetHeadPosition(); pos;) {
        CGraphicElem* e = arc.GetNext(pos);
        (e->GetType() == 3 ? arcs : segs) += static_cast<CGeometrie*>(e)->GetLength();
    }
    EXPECT_NEAR(arcs, arcLength, 1e-6);
    EXPECT_NEAR(segs, 12.0, 1e-9);
    arc.DeleteAll();
}

TEST_F(ChainTest, SplitCrossingsKeepsValuesAndSpreadsMarkOne)
{
    CGrElemTree x;
    CSegment_type* a = Seg(0, 0, 10, 10);
    a->SetRole(1);
    x.AddTail(a);
    CSegment_type* gone = Seg(0, 3, 10, 3);
    gone->SetRole(2);
    x.AddTail(gone);
    x.AddTail(Seg(0, 10, 10, 0));
    x.AddTail(Seg(20, 0, 30, 0));
    CDoubleArray values;
    for (double v : {1.0, 9.0, 2.0, 3.0})
        values.Add(v);
    Chain_Split_Crossings_With_Values(x, &values);
    ASSERT_EQ(x.GetCount(), 5);
    ASSERT_EQ(values.GetCount(), 5);
    const double expected[5] = {1, 1, 2, 2, 3};
    const int marks[5] = {1, 1, 1, 1, 0};
    int i = 0;
    for (POSITION pos = x.GetHeadPosition(); pos; ++i) {
        CGraphicElem* e = x.GetNext(pos);
        EXPECT_EQ(values.ElementAt(i), expected[i]) << i;
        EXPECT_EQ(e->GetMark(), marks[i]) << i;
    }
    ExpectIndexed(x);
    x.DeleteAll();

    // Without values the split works the same.
    CGrElemTree y;
    y.AddTail(Seg(0, 0, 10, 10));
    y.AddTail(Seg(0, 10, 10, 0));
    Chain_Split_Crossings_With_Values(y, nullptr);
    EXPECT_EQ(y.GetCount(), 4);
    y.DeleteAll();
}

TEST_F(ChainTest, SplitCrossingsWithValuesMovesOnlyFreeEndsOntoACrossingJustBeyond)
{
    // A segment ending 3e-4 short of one it would cross: its end goes onto the crossing and
    // the other splits there; with a third element starting at that end it stays.
    for (bool met : {false, true}) {
        SCOPED_TRACE(met);
        CGrElemTree x;
        CDoubleArray values;
        x.AddTail(Seg(0, 0, 4.9997, 0));
        x.AddTail(Seg(5, -5, 5, 5));
        if (met)
            x.AddTail(Seg(4.9997, 0, 2, -3));
        for (int i = 0; i < x.GetCount(); ++i)
            values.Add(1.0);
        Chain_Split_Crossings_With_Values(x, &values);
        EXPECT_EQ(values.GetCount(), x.GetCount());
        ExpectNear(EndOf(x.GetHead()), met ? CVector(4.9997, 0, 0) : CVector(5, 0, 0));
        if (!met) {
            ASSERT_EQ(x.GetCount(), 3);
            EXPECT_EQ(EndOf(x.GetHead()).Dist(StartOf(x.GetTail())), 0.0);
        }
        x.DeleteAll();
    }
}

TEST_F(ChainTest, TouchingChainsAndDistances)
{
    CProfile a, b, c, high;
    CGrElemTree l;
    Rect(l, 0, 0, 10, 10);
    a.Assign(l);
    l.RemoveAll();
    Rect(l, 10, 0, 20, 10);  // shares an edge
    b.Assign(l);
    l.RemoveAll();
    Rect(l, 30, 0, 40, 10);
    c.Assign(l);
    l.RemoveAll();
    for (auto* s : {Seg(5, 5, 15, 5, 7), Seg(15, 5, 15, 8, 7)})
        l.AddTail(s);
    high.Assign(l);
    l.RemoveAll();
    EXPECT_TRUE(Profiles_Touch(a, b));
    EXPECT_FALSE(Profiles_Touch(a, c));
    EXPECT_FALSE(Chains_Touch(a, c));
    // Crossing in XY at another height: the profile boxes keep them apart.
    EXPECT_FALSE(Profiles_Touch(a, high));
    EXPECT_TRUE(Chains_Touch(a, high));

    CPoint_type p(5, 13, 0);
    CVector pair[2];
    POSITION pos = nullptr;
    EXPECT_NEAR(Chain_Min_Distance(4, pair, a, p, 0, &pos), 3.0, 1e-9);
    EXPECT_EQ(pos, a.FindIndex(2));
    EXPECT_EQ(Chain_Min_Distance(0, pair, a, p, 0, &pos), GEOM_UNSET);
    EXPECT_NEAR(Chain_Min_Distance(2, pair, a, p, 0, &pos), std::sqrt(34.0), 1e-9);  // to (10, 10)
    EXPECT_EQ(pos, a.FindIndex(1));
    CSegment_type crossing(5, -5, 0, 5, 5, 0);
    EXPECT_EQ(Chain_Min_Distance(4, pair, a, crossing, 0, &pos), 0.0);
    ExpectNear(pair[0], CVector(5, 0, 0));

    CGrElemTree lines;
    lines.AddTail(Seg(30, 0, 40, 0));    // on the line, far
    lines.AddTail(Seg(0, 2, 10, 2));     // parallel
    lines.AddTail(Seg(12, 0, 14, 0));    // on the line, near
    lines.AddTail(Seg(-4, 0, -2, 0));    // on the line, as near
    CSegment_type ref(0, 0, 0, 10, 0, 0);
    CGraphicElem* found = nullptr;
    EXPECT_TRUE(Chain_Nearest_Parallel(lines, &found, ref, 0.0));
    EXPECT_EQ(found, lines.GetAt(lines.FindIndex(2)));
    EXPECT_TRUE(Chain_Nearest_Parallel(lines, &found, ref, GEOM_UNSET));
    EXPECT_EQ(found, lines.GetAt(lines.FindIndex(1)));
    CSegment_type other(0, 0, 0, 0, 10, 0);
    found = nullptr;
    EXPECT_FALSE(Chain_Nearest_Parallel(lines, &found, other, 0.0));
    EXPECT_EQ(found, nullptr);
    lines.DeleteAll();
}

TEST_F(ChainTest, RemoveNearDropsWhatComesTooNear)
{
    CGrElemTree* ref = new CGrElemTree();
    CSegment_type* base = Seg(0, 0, 10, 0);
    ref->AddTail(base);
    CGrElemTreeList refs;
    refs.AddTail(ref);

    CGrElemTree list;
    CSegment_type* near = Seg(0, 0.5, 10, 0.5);
    CSegment_type* far = Seg(0, 5, 10, 5);
    CSegment_type* exact = Seg(0, 1.0003, 10, 1.0003);  // within 0.0005 of the distance
    CSegment_type* inside = Seg(0, 0.999, 10, 0.999);
    const CVector sp[3] = {CVector(0, 0.999, 0), CVector(5, 0.999, 0), CVector(10, 0.999, 0)};
    CSpline_type* spline = new CSpline_type(sp, 3);  // within 0.0015 x of it
    for (CGraphicElem* e : std::initializer_list<CGraphicElem*>{near, far, Seg(3, 3, 3.0001, 3), exact, inside, spline})
        list.AddTail(e);
    Chain_Remove_Near(list, 1.0, refs);
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetAt(list.FindIndex(0)), far);
    EXPECT_EQ(list.GetAt(list.FindIndex(1)), exact);
    EXPECT_EQ(list.GetAt(list.FindIndex(2)), spline);
    ExpectIndexed(list);
    // The reference chains keep their elements.
    ASSERT_EQ(ref->GetCount(), 1);
    EXPECT_EQ(ref->GetHead(), base);
    list.DeleteAll();
    DeleteListElems(refs);
}
