#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "geometry/Arc_type.h"
#include "geometry/ElemJoin.h"
#include "geometry/IntersectArray.h"
#include "geometry/Point_type.h"
#include "geometry/Polyline_type.h"
#include "geometry/Segment_type.h"
#include "geometry/Spline_type.h"

namespace {

struct JoinTest : ::testing::Test {
    void SetUp() override { AllocIntersections(); }
    void TearDown() override { FreeIntersections(); }
};

void ExpectPointElemJoin(const CVector& p, double x, double y, double z)
{
    EXPECT_NEAR(p.x, x, 1e-9);
    EXPECT_NEAR(p.y, y, 1e-9);
    EXPECT_NEAR(p.z, z, 1e-9);
}

// The square (0,0) (10,0) (10,10) (0,10), counter-clockwise or not.
void Square(CGrElemTree& t, bool ccw)
{
    const CVector c[4] = {CVector(0, 0, 0), CVector(10, 0, 0), CVector(10, 10, 0), CVector(0, 10, 0)};
    for (int i = 0; i < 4; ++i) {
        if (ccw)
            t.AddTail(new CSegment_type(c[i], c[(i + 1) % 4]));
        else
            t.AddTail(new CSegment_type(c[(4 - i) % 4], c[(3 - i + 4) % 4]));
    }
}

}

TEST_F(JoinTest, NearestIntersectionByRule)
{
    // Lines crossing outside both segments: rule 1 changes nothing.
    {
        CSegment_type a(0, 0, 0, 4, 0, 0), b(6, 2, 0, 6, 8, 0);
        EXPECT_EQ(a.NearestIntersection(&b, 5, 0, 0, 1), 0);
        ExpectPointElemJoin(a.GetEnd(), 4, 0, 0);
        ExpectPointElemJoin(b.GetStart(), 6, 2, 0);
        // Rule 2 extends the first, rule 3 the second, any other rule both.
        EXPECT_EQ(a.NearestIntersection(&b, 5, 0, 0, 2), 1);
        ExpectPointElemJoin(a.GetEnd(), 6, 0, 0);
        ExpectPointElemJoin(b.GetStart(), 6, 2, 0);
        EXPECT_EQ(a.NearestIntersection(&b, 5, 0, 0, 3), 1);
        ExpectPointElemJoin(b.GetStart(), 6, 0, 0);
        EXPECT_EQ(a.NearestIntersection(nullptr, 0, 0, 0, 1), 0);
    }
    // Crossing within both: trimmed to the crossing.
    {
        CSegment_type a(0, 0, 0, 8, 0, 0), b(6, -2, 0, 6, 8, 0);
        EXPECT_EQ(a.NearestIntersection(&b, 6, 0, 0, 1), 1);
        ExpectPointElemJoin(a.GetEnd(), 6, 0, 0);
        ExpectPointElemJoin(b.GetStart(), 6, 0, 0);
    }
    // Rule 4 needs the point on the first element, rule 5 on the second.
    {
        CSegment_type a(0, 0, 0, 8, 0, 0), b(6, 2, 0, 6, 8, 0);
        EXPECT_EQ(a.NearestIntersection(&b, 6, 0, 0, 5), 2);
        ExpectPointElemJoin(a.GetEnd(), 8, 0, 0);
        EXPECT_EQ(a.NearestIntersection(&b, 6, 0, 0, 4), 1);
        ExpectPointElemJoin(a.GetEnd(), 6, 0, 0);
        ExpectPointElemJoin(b.GetStart(), 6, 0, 0);
    }
    // Of two points on a segment and a circle, the one nearer to the reference.
    {
        CSegment_type a(-10, 0, 0, 10, 0, 0);
        CArc_type arc(CVector(-5, 0, 0), CVector(0, 5, 0), CVector(5, 0, 0));
        EXPECT_EQ(a.NearestIntersection(&arc, 4, 1, 0, 1), 1);
        ExpectPointElemJoin(a.GetEnd(), 5, 0, 0);
        EXPECT_NEAR((*IntersectionArray())[0].x, 5.0, 1e-9);  // the point used is in front
    }
}

TEST_F(JoinTest, NearestIntersectionXYLiftsThePointOntoEachElement)
{
    CSegment_type a(0, 0, 0, 4, 0, 4), b(6, -2, 10, 6, 8, 10);
    // In XY the lines cross at (6, 0), outside a: rule 2 extends a along itself.
    EXPECT_EQ(a.NearestIntersectionXY(b, 5, 0, 0, 2), 1);
    ExpectPointElemJoin(a.GetEnd(), 6, 0, 6);
    ExpectPointElemJoin(b.GetStart(), 6, -2, 10);
    // Rule 1: on both, each keeps its own height.
    CSegment_type c(0, 0, 0, 8, 0, 8), d(6, -2, 10, 6, 8, 10);
    EXPECT_EQ(c.NearestIntersectionXY(d, 5, 0, 0, 1), 1);
    ExpectPointElemJoin(c.GetEnd(), 6, 0, 6);
    ExpectPointElemJoin(d.GetStart(), 6, 0, 10);
    // Parallel: nothing.
    CSegment_type e(0, 1, 3, 8, 1, 3);
    EXPECT_EQ(c.NearestIntersectionXY(e, 5, 0, 0, 1), 0);
}

TEST_F(JoinTest, DirectionTests)
{
    CSegment_type a(0, 0, 0, 1, 0, 0), b(5, 5, 0, 9, 5, 0), c(9, 5, 0, 5, 5, 0);
    EXPECT_EQ(Elem_IsSameDirection(a, b), 1);
    EXPECT_EQ(Elem_IsSameDirection(a, c), 0);
    EXPECT_FALSE(Elem_RunsOpposite(a, b));
    EXPECT_TRUE(Elem_RunsOpposite(a, c));
    CArc_type ccw(CVector(5, 0, 0), CVector(0, 5, 0), CVector(-5, 0, 0));
    CArc_type cw(CVector(-5, 0, 0), CVector(0, 5, 0), CVector(5, 0, 0));
    CArc_type ccw2(CVector(1, 0, 0), CVector(0, 1, 0), CVector(-1, 0, 0));
    EXPECT_EQ(Elem_IsSameDirection(ccw, ccw2), 1);
    EXPECT_EQ(Elem_IsSameDirection(ccw, cw), 0);
    EXPECT_EQ(Elem_IsSameDirection(a, ccw), 0);
    EXPECT_FALSE(Elem_RunsOpposite(a, ccw));
}

TEST_F(JoinTest, PlaneOfElements)
{
    CVector o(9, 9, 9), n(9, 9, 9);
    CSegment_type a(0, 0, 0, 10, 0, 0), b(0, 0, 0, 0, 0, 5);
    ASSERT_TRUE(Elem_GetPlane(&a, &b, &o, &n));
    ExpectPointElemJoin(o, 10, 0, 0);
    EXPECT_NEAR(std::fabs(n.y), 1.0, 1e-9);
    // Collinear segments give no plane, nor a segment alone.
    CSegment_type c(10, 0, 0, 20, 0, 0);
    EXPECT_FALSE(Elem_GetPlane(&a, &c, &o, &n));
    EXPECT_FALSE(Elem_GetPlane(&a, nullptr, &o, &n));
    EXPECT_FALSE(Elem_GetPlane(nullptr, &a, &o, &n));

    CArc_type arc(CVector(5, 0, 2), CVector(0, 5, 2), CVector(-5, 0, 2));
    ASSERT_TRUE(Elem_GetPlane(&arc, &a, &o, &n));
    ExpectPointElemJoin(o, 0, 0, 2);
    EXPECT_NEAR(std::fabs(n.z), 1.0, 1e-9);
    ASSERT_TRUE(Elem_GetPlane(&a, &arc, &o, &n));
    ExpectPointElemJoin(o, 0, 0, 2);

    // A polyline with a second element has no defined plane: false, outputs untouched.
    const CVector pts[3] = {CVector(0, 0, 0), CVector(1, 0, 0), CVector(1, 1, 0)};
    CPolyline_type poly(3, pts);
    o.Set(7, 7, 7);
    EXPECT_FALSE(Elem_GetPlane(&poly, &a, &o, &n));
    ExpectPointElemJoin(o, 7, 7, 7);
    EXPECT_TRUE(Elem_GetPlane(&poly, nullptr, &o, &n));
}

TEST_F(JoinTest, RunOrientationAndBoxes)
{
    CGrElemTree ccw, cw;
    Square(ccw, true);
    Square(cw, false);
    CVector lo, hi;
    EXPECT_EQ(GetListRunBox(ccw, 0, 4, &lo, &hi), 1);
    ExpectPointElemJoin(lo, 0, 0, 0);
    ExpectPointElemJoin(hi, 10, 10, 0);
    EXPECT_EQ(GetListRunBox(cw, 0, 4, &lo, &hi), -1);
    // A run with a gap has no orientation.
    CGrElemTree gap;
    gap.AddTail(new CSegment_type(0, 0, 0, 1, 0, 0));
    gap.AddTail(new CSegment_type(2, 0, 0, 3, 0, 0));
    lo.Set(7e300, 7e300, 7e300);
    hi.Set(7e300, 7e300, 7e300);
    EXPECT_EQ(GetListRunBox(gap, 0, 2, &lo, &hi), 0);
    // Its box is still the union of the elements' boxes: callers take its centre.
    ExpectPointElemJoin(lo, 0, 0, 0);
    ExpectPointElemJoin(hi, 3, 0, 0);
    // A dent 0.0004 right of the leftmost vertex and below it: the turn there is a right turn
    // although the loop runs counter-clockwise.
    const std::vector<CVector> dented = {CVector(0, 1, 0), CVector(0.0004, 0, 0),
                                         CVector(0.001, -20, 0), CVector(10, -20, 0),
                                         CVector(10, 1, 0)};
    for (const bool forward : {true, false}) {
        CGrElemTree loop;
        const size_t n = dented.size();
        for (size_t i = 0; i < n; ++i) {
            const CVector& a = dented[forward ? i : n - 1 - i];
            const CVector& b = dented[forward ? (i + 1) % n : (2 * n - 2 - i) % n];
            loop.AddTail(new CSegment_type(a, b));
        }
        EXPECT_EQ(GetListRunBox(loop, 0, 5, &lo, &hi), forward ? 1 : -1);
        loop.DeleteAll();
    }

    GetListBox(ccw, &lo, &hi);
    ExpectPointElemJoin(lo, 0, 0, 0);
    ExpectPointElemJoin(hi, 10, 10, 0);
    CGrElemTree empty;
    GetListBox(empty, &lo, &hi);
    EXPECT_EQ(lo.x, GEOM_UNSET);
    EXPECT_EQ(hi.x, -GEOM_UNSET);

    EXPECT_EQ(RunCrossesRect(ccw, 0, 4, CVector(5, 5, 0), CVector(20, 20, 0)), 2);
    EXPECT_EQ(RunCrossesRect(ccw, 0, 4, CVector(20, 20, 0), CVector(30, 30, 0)), 1);
    ccw.DeleteAll();
    cw.DeleteAll();
    gap.DeleteAll();
}

TEST_F(JoinTest, DeleteListElemsEmptiesEverything)
{
    CGrElemTreeList list;
    for (int i = 0; i < 3; ++i) {
        CGrElemTree* t = new CGrElemTree();
        Square(*t, true);
        list.AddTail(t);
    }
    DeleteListElems(list);  // leak checkers see the elements and trees go
    EXPECT_TRUE(list.IsEmpty());
}
