/*
 * Checks the free functions that measure the distance between two elements, compare or merge them,
 * and look for known circles. The distance is the result and the nearest points go to an optional
 * pair, with GEOM_UNSET meaning that none was found. Merging changes the first element in place,
 * so a case that needs the old shape builds a new one. The fixture allocates the shared
 * intersection array before each test and frees it afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "base/CString.h"
#include "geometry/Arc_type.h"
#include "geometry/ElemDistance.h"
#include "geometry/ElemJoin.h"
#include "geometry/IntersectArray.h"
#include "geometry/Point_type.h"
#include "geometry/Polyline_type.h"
#include "geometry/Referentiel.h"
#include "geometry/Segment_type.h"
#include "geometry/Spline_type.h"

namespace {

// TearDown also runs after a failed ASSERT, so the array is freed on that path too and the next
// test starts with a new one.
struct DistanceTest : ::testing::Test {
    void SetUp() override { AllocIntersections(); }
    void TearDown() override { FreeIntersections(); }
};

void ExpectPointElemDistance(const CVector& p, double x, double y, double z)
{
    EXPECT_NEAR(p.x, x, 1e-9);
    EXPECT_NEAR(p.y, y, 1e-9);
    EXPECT_NEAR(p.z, z, 1e-9);
}

CVector EndElemDistance(CGeometrie& e)
{
    CVector p;
    e.GetEndPoint(p.x, p.y, p.z);
    return p;
}

}

TEST_F(DistanceTest, SegmentsAndPoints)
{
    CSegment_type a(0, 0, 0, 10, 0, 0), b(0, 5, 0, 10, 5, 0);
    CVector pair[2];
    // Each x from 0 to 10 gives the distance 5 here, so only the y of the pair is fixed.
    EXPECT_NEAR(Elem_Distance(a, b, pair), 5.0, 1e-12);
    EXPECT_NEAR(pair[0].y, 5.0, 1e-12);  // first pair point on the second segment
    EXPECT_NEAR(pair[1].y, 0.0, 1e-12);

    // Crossing segments touch: 0 with both pair points at the crossing.
    CSegment_type c(2, -1, 0, 4, 1, 0);
    EXPECT_EQ(Elem_Distance(a, c, pair), 0.0);
    ExpectPointElemDistance(pair[0], 3, 0, 0);
    ExpectPointElemDistance(pair[1], 3, 0, 0);

    // A point beyond a segment's end is nearest to that end; one beside it to its foot.
    CPoint_type p(13, 4, 0), q(5, -2, 0);
    // The foot of (13,4) lies at x = 13, past the end at 10, so the distance is taken to the end:
    // sqrt(3*3 + 4*4) = 5.
    EXPECT_NEAR(Elem_Distance(p, a, pair), 5.0, 1e-12);
    ExpectPointElemDistance(pair[0], 10, 0, 0);
    EXPECT_NEAR(Elem_Distance(a, q, pair), 2.0, 1e-12);
    // With a point in the call, pair[0] lies on the other element whichever comes first; here that
    // is the first argument.
    ExpectPointElemDistance(pair[0], 5, 0, 0);
    EXPECT_NEAR(Elem_Distance(p, q, nullptr), 10.0, 1e-12);
}

TEST_F(DistanceTest, ArcsAndPolylines)
{
    CArc_type arc(CVector(-5, 0, 0), CVector(0, 5, 0), CVector(5, 0, 0));  // upper half, r 5
    CVector pair[2];
    CPoint_type above(0, 8, 0), below(0, -8, 0);
    EXPECT_NEAR(Elem_Distance(above, arc, pair), 3.0, 1e-9);
    ExpectPointElemDistance(pair[0], 0, 5, 0);
    // Under the missing half, the arc's ends are the nearest.
    EXPECT_NEAR(Elem_Distance(below, arc, pair), std::sqrt(89.0), 1e-9);

    // Through the foot of the centre, for either sense of the arc (the nearest point is not
    // lost for a clockwise arc).
    CSegment_type line(-10, 7, 0, 10, 7, 0);
    CArc_type ccw(CVector(5, 0, 0), CVector(0, 5, 0), CVector(-5, 0, 0));
    // The sign of the radius carries the sense: negative for clockwise, positive for
    // counter-clockwise.
    ASSERT_LT(arc.GetRadius(), 0.0);
    ASSERT_GT(ccw.GetRadius(), 0.0);
    for (CArc_type* a : {&arc, &ccw}) {
        EXPECT_NEAR(Elem_Distance(line, *a, pair), 2.0, 1e-9);
        ExpectPointElemDistance(pair[0], 0, 5, 0);
        ExpectPointElemDistance(pair[1], 0, 7, 0);
    }

    CArc_type far(CVector(-5, 20, 0), CVector(0, 15, 0), CVector(5, 20, 0));  // centre (0,20)
    // The centres are 20 apart, less both radii: 20 - 5 - 5 = 10, reached between (0,5) and
    // (0,15), each on its own half.
    EXPECT_NEAR(Elem_Distance(arc, far, pair), 10.0, 1e-9);
    ExpectPointElemDistance(pair[0], 0, 15, 0);  // on the second arc

    const CVector pts[3] = {CVector(-10, 9, 0), CVector(0, 9, 0), CVector(10, 12, 0)};
    CPolyline_type poly(3, pts);
    EXPECT_NEAR(Elem_Distance(arc, poly, pair), 4.0, 1e-9);
    EXPECT_NEAR(Elem_Distance(poly, line, pair), 2.0, 1e-9);
    // The polyline is the first argument, yet pair[0] lies on it; for two segments it lay on the
    // second. Callers cannot tell from the argument order alone which element a pair point belongs
    // to.
    EXPECT_NEAR(pair[0].y, 9.0, 1e-9);  // on the polyline

    // A spline takes part through its polyline.
    CSpline_type spline(poly.Duplicate());
    EXPECT_NEAR(Elem_Distance(spline, line, nullptr), 2.0, 1e-9);
}

TEST_F(DistanceTest, UnhandledPairsFindNoDistance)
{
    // A frame and a segment have no distance routine: "no distance found", not touching.
    CReferentiel frame;
    CSegment_type s(0, 0, 0, 1, 0, 0);
    CVector pair[2] = {CVector(7, 7, 7), CVector(7, 7, 7)};
    // The result must be tested against GEOM_UNSET before the pair is used, since the pair keeps
    // its old values of 7.
    EXPECT_EQ(Elem_Distance(s, frame, pair), GEOM_UNSET);
    ExpectPointElemDistance(pair[0], 7, 7, 7);
}

TEST_F(DistanceTest, MergeOfSegmentsInItsCases)
{
    // s and e are the second segment's ends; rs and re are the ends expected on the first,
    // (0,0)-(5,0), after the call. It keeps its own direction even when the other runs backwards,
    // and stays unchanged when the merge is refused.
    struct Case {
        CVector s, e;
        bool merged;
        CVector rs, re;
    } cases[] = {
        {CVector(5, 0, 0), CVector(9, 0, 0), true, CVector(0, 0, 0), CVector(9, 0, 0)},
        {CVector(9, 0, 0), CVector(5, 0, 0), true, CVector(0, 0, 0), CVector(9, 0, 0)},
        {CVector(-4, 0, 0), CVector(0, 0, 0), true, CVector(-4, 0, 0), CVector(5, 0, 0)},
        {CVector(0, 0, 0), CVector(-4, 0, 0), true, CVector(-4, 0, 0), CVector(5, 0, 0)},
        {CVector(5, 1, 0), CVector(9, 1, 0), false, CVector(0, 0, 0), CVector(5, 0, 0)},
        {CVector(5, 0, 0), CVector(9, 3, 0), false, CVector(0, 0, 0), CVector(5, 0, 0)},
    };
    for (const Case& c : cases) {
        CSegment_type a(0, 0, 0, 5, 0, 0), b(c.s, c.e);
        EXPECT_EQ(Elem_Merge(a, b), c.merged) << c.s.x << " " << c.e.x;
        ExpectPointElemDistance(a.GetStart(), c.rs.x, c.rs.y, c.rs.z);
        ExpectPointElemDistance(a.GetEnd(), c.re.x, c.re.y, c.re.z);
    }
    // Different types never merge.
    CSegment_type a(0, 0, 0, 5, 0, 0);
    CArc_type arc(CVector(5, 0, 0), CVector(6, 1, 0), CVector(7, 0, 0));
    EXPECT_FALSE(Elem_Merge(a, arc));
}

TEST_F(DistanceTest, ArcsOfOneCircleMerge)
{
    CArc_type upper(CVector(5, 0, 0), CVector(0, 5, 0), CVector(-5, 0, 0));
    CArc_type lower(CVector(-5, 0, 0), CVector(0, -5, 0), CVector(5, 0, 0));
    // Both ends are shared, so the two halves add up to 360 degrees.
    ASSERT_TRUE(Elem_Merge(upper, lower));
    EXPECT_TRUE(upper.IsFullCircle());

    // Sharing one end: the arc grows over the other.
    CArc_type first(CVector(5, 0, 0), CVector(3.5355339, 3.5355339, 0), CVector(0, 5, 0));
    CArc_type second(CVector(0, 5, 0), CVector(-3.5355339, 3.5355339, 0), CVector(-5, 0, 0));
    ASSERT_TRUE(Elem_Merge(first, second));
    EXPECT_FALSE(first.IsFullCircle());
    // Only the end moves, from (0,5) to (-5,0); two quarter turns make the sweep pi.
    ExpectPointElemDistance(EndElemDistance(first), -5, 0, 0);
    EXPECT_NEAR(first.GetSweepAngle(), GEOM_PI, 1e-6);

    // Another circle does not merge.
    CArc_type other(CVector(0, 5, 0), CVector(-1, 6, 0), CVector(-2, 5, 0));
    // Its start (0,5) is on the circle of first, but its centre is (-1,5).
    EXPECT_FALSE(Elem_Merge(first, other));
}

TEST_F(DistanceTest, OffsetsAndMergeability)
{
    CSegment_type a(0, 0, 0, 10, 0, 0), b(0, 3, 0, 10, 3, 0), slanted(0, 3, 0, 10, 4, 0);
    double d = 0;
    EXPECT_EQ(Elem_IsOffsetOf(a, b, 3.0, &d), 1);
    EXPECT_NEAR(d, 3.0, 1e-12);
    EXPECT_EQ(Elem_IsOffsetOf(a, b, 2.0, &d), 0);
    // GEOM_UNSET asks for any distance, and a null output is allowed.
    EXPECT_EQ(Elem_IsOffsetOf(a, b, GEOM_UNSET, nullptr), 1);
    CSegment_type far(20, 50, 0, 0, 50, 0);  // either sense
    EXPECT_EQ(Elem_IsOffsetOf(a, far, GEOM_UNSET, &d), 1);
    EXPECT_NEAR(d, 50.0, 1e-12);
    EXPECT_EQ(Elem_IsOffsetOf(a, slanted, GEOM_UNSET, nullptr), 0);
    CPoint_type p(1, 1, 0), p2(1, 1, 9);
    EXPECT_EQ(Elem_IsOffsetOf(p, p2, 5.0, nullptr), 1);  // XY only
    EXPECT_EQ(Elem_IsOffsetOf(p, a, GEOM_UNSET, nullptr), 0);

    // Parallel is enough here even 3 apart, whereas Elem_Merge refuses a parallel segment 1 away;
    // a result of 1 is therefore no promise that a merge succeeds.
    EXPECT_EQ(a.IsMergeableWith(b, 0, nullptr), 1);
    EXPECT_EQ(a.IsMergeableWith(slanted, 0, nullptr), 0);
    EXPECT_EQ(p.IsMergeableWith(p2, 0, nullptr), 0);
}

TEST_F(DistanceTest, PlaneSameSupportTest)
{
    CSegment_type a(0, 0, 0, 10, 0, 0);
    CSegment_type onLine(20, 0.0004, 5, 30, 0.0004, 5);  // another Z, either sense
    CSegment_type offLine(0, 0.001, 0, 10, 0.001, 0);
    CSegment_type parallel(5, 3, 0, -5, 3, 0);
    CSegment_type slanted(0, 0, 0, 10, 1, 0);
    EXPECT_TRUE(Elem_IsEqual(a, onLine));
    EXPECT_FALSE(Elem_IsEqual(a, offLine));
    EXPECT_FALSE(Elem_IsEqual(a, slanted));
    double d = 0;
    EXPECT_TRUE(Elem_IsEqual(a, parallel, 3.0, &d));  // at the given distance
    EXPECT_NEAR(d, 3.0, 1e-12);
    EXPECT_FALSE(Elem_IsEqual(a, parallel));
    EXPECT_TRUE(Elem_IsEqual(a, parallel, GEOM_UNSET));
    EXPECT_FALSE(Elem_IsEqual(a, offLine, -0.00035));  // 0.001 from the line

    CArc_type upper(CVector(5, 0, 0), CVector(0, 5, 0), CVector(-5, 0, 0));
    CArc_type lower(CVector(-5.0003, 0, 7), CVector(0, -5.0003, 7), CVector(5.0003, 0, 7));
    CArc_type bigger(CVector(6, 0, 0), CVector(0, 6, 0), CVector(-6, 0, 0));
    // The halves have no common stretch: centre and radius decide, and 5.0003 differs from 5 by
    // 0.0003.
    EXPECT_TRUE(Elem_IsEqual(upper, lower));  // same circle in XY, radius within 0.0005
    EXPECT_FALSE(Elem_IsEqual(upper, bigger, 1.0));  // the tolerance is a segment distance only

    CPoint_type p(1, 1, 0), q(1.0004, 1, 3), r(1.001, 1, 0);
    EXPECT_TRUE(Elem_IsEqual(p, q));
    EXPECT_FALSE(Elem_IsEqual(p, r));
    EXPECT_FALSE(Elem_IsEqual(p, a));
}

TEST_F(DistanceTest, TangentCircleTests)
{
    CGrElemTree list;
    list.AddTail(new CArc_type(CVector(-5, 0, 0), CVector(0, 5, 0), CVector(5, 0, 0)));
    // The stored element is half a circle, matched by centre and radius within a small tolerance:
    // 0.0004 passes, 0.001 does not.
    EXPECT_TRUE(ArcList_HasCircle(0.0004, -0.0004, 5.0004, list));
    EXPECT_FALSE(ArcList_HasCircle(0.001, 0, 5, list));
    EXPECT_FALSE(ArcList_HasCircle(0, 0, 5.001, list));

    CSegment_type xAxis(-100, 0, 0, 100, 0, 0), yAxis(0, -100, 0, 0, 100, 0);
    CPoint_type pt(5, 10, 0);
    CGeometrie* const elems[3] = {&xAxis, &yAxis, &pt};
    const CVector c(5, 5, 0);
    const CVector refs[3] = {c, c, c};
    // A circle of radius 5 about (5,5) touches the axes at (5,0) and (0,5) and passes through
    // (5,10). With radius 4 all three are still 5 from the centre, so the next call refuses it.
    EXPECT_TRUE(IsNewTangentCircle(CGrElemTree(), 5, 5, 5, elems, refs));
    EXPECT_FALSE(IsNewTangentCircle(CGrElemTree(), 5, 5, 4, elems, refs));
    CGrElemTree found;
    found.AddTail(new CArc_type(CVector(0, 5, 0), CVector(5, 10, 0), CVector(10, 5, 0)));
    EXPECT_FALSE(IsNewTangentCircle(found, 5, 5, 5, elems, refs));
    found.DeleteAll();
    list.DeleteAll();
}
