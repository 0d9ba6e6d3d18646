#include <gtest/gtest.h>

#include <cmath>

#include "geometry/Arc_type.h"
#include "geometry/DoubleArray.h"
#include "geometry/Segment_type.h"
#include "milling/ChainOffset.h"
#include "ChainTestUtil.h"

namespace {

constexpr double EPS = 1e-6;

void ExpectNearChainOffset(const CVector& p, double x, double y, double z = 0.0, double eps = EPS)
{
    EXPECT_NEAR(p.x, x, eps);
    EXPECT_NEAR(p.y, y, eps);
    EXPECT_NEAR(p.z, z, eps);
}

struct OffsetTest : ::testing::Test {
    IntersectionsScope intersections;
};

// The square (0,0)-(10,10) in either sense, offset by the distance that moves it outwards
// (right of travel for the counter-clockwise square) or inwards.
struct SquareCase {
    bool ccw;
    bool outwards;
    double limit;
};

double SignedDistance(const SquareCase& c, double d)
{
    // Right of travel is outside for a counter-clockwise loop.
    return (c.ccw == c.outwards) ? d : -d;
}

}

TEST_F(OffsetTest, SquareOutwardsWithFullLimitGetsQuarterArcs)
{
    for (bool ccw : {true, false}) {
        SCOPED_TRACE(ccw ? "counter-clockwise" : "clockwise");
        OwnedTree square, out;
        AddPolygon(square, SquarePoints(0, 0, 10, ccw), true);
        const double d = SignedDistance({ccw, true, 0}, 5.0);
        CDoubleArray dist = DistanceArray(4, d);
        Chain_Offset(square, &out, 4, dist, 0, 2.0 * M_PI);

        ASSERT_EQ(out.GetCount(), 8);
        EXPECT_EQ(CountType(out, 2), 4);
        EXPECT_EQ(CountType(out, 3), 4);
        EXPECT_TRUE(ChainIsConnected(out, true, 1e-9));
        const std::vector<CVector> corners = SquarePoints(0, 0, 10, true);
        for (CGeometrie* e : GeomElems(out)) {
            EXPECT_EQ(e->GetMark(), 0);
            if (e->GetType() == 2) {
                EXPECT_NEAR(e->GetLength(), 10.0, EPS);
                continue;
            }
            CArc_type* a = static_cast<CArc_type*>(e);
            EXPECT_NEAR(std::fabs(a->GetRadius()), 5.0, EPS);
            EXPECT_NEAR(a->GetSweepAngle(), M_PI / 2, EPS);
            EXPECT_EQ(a->GetFilletMark(), 2);
            EXPECT_EQ(ArcSenseXY(*a), ccw ? 1 : -1);
            bool onCorner = false;
            for (const CVector& c : corners)
                onCorner = onCorner || a->GetCentre().Dist(c) < EPS;
            EXPECT_TRUE(onCorner);
        }
        const double area = 100.0 + 4 * 10 * 5 + M_PI * 25;
        EXPECT_NEAR(ChainSignedArea(out), ccw ? area : -area, 1e-6);
        ASSERT_GE(dist.GetCount(), 8);
        for (int i = 0; i < 8; ++i)
            EXPECT_DOUBLE_EQ(dist.ElementAt(i), 5.0);
    }
}

TEST_F(OffsetTest, SquareSharpCornersAndInwardTrim)
{
    // Outwards under a limit below the interior angle: extended segments; inwards: trimmed.
    const SquareCase cases[] = {{true, true, 1.0}, {false, true, 1.0}, {true, false, 2 * M_PI},
                                {false, false, 2 * M_PI}};
    for (const SquareCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "ccw " << c.ccw << " outwards " << c.outwards);
        OwnedTree square, out;
        AddPolygon(square, SquarePoints(0, 0, 10, c.ccw), true);
        const double d = SignedDistance(c, c.outwards ? 5.0 : 2.0);
        CDoubleArray dist = DistanceArray(4, d);
        Chain_Offset(square, &out, 4, dist, 0, c.limit);

        ASSERT_EQ(out.GetCount(), 4);
        EXPECT_EQ(CountType(out, 2), 4);
        EXPECT_TRUE(ChainIsConnected(out, true, 1e-9));
        const double lo = c.outwards ? -5.0 : 2.0, hi = c.outwards ? 15.0 : 8.0;
        const std::vector<CVector> expected = SquarePoints(lo, lo, hi - lo, c.ccw);
        for (CGeometrie* e : GeomElems(out)) {
            EXPECT_NEAR(e->GetLength(), hi - lo, EPS);
            const CVector s = Elem_StartPoint(*e);
            bool atCorner = false;
            for (const CVector& q : expected)
                atCorner = atCorner || s.Dist(q) < EPS;
            EXPECT_TRUE(atCorner) << s.x << " " << s.y;
        }
        const double area = (hi - lo) * (hi - lo);
        EXPECT_NEAR(ChainSignedArea(out), c.ccw ? area : -area, 1e-6);
        // Indexed at their trimmed boxes: only the bottom side near its right end.
        std::vector<CGraphicElem*> found;
        EXPECT_EQ(out.Search(CVector(hi - 1.5, lo - 0.2, -1), CVector(hi - 0.5, lo + 0.2, 1),
                             &found),
                  1);
    }
}

TEST_F(OffsetTest, OpenChainHasNoClosingJoint)
{
    // The square as an open chain: its first and last offsets are not joined.
    OwnedTree square, out;
    AddPolygon(square, SquarePoints(0, 0, 10, true), true);
    CDoubleArray dist = DistanceArray(4, 5.0);
    Chain_Offset(square, &out, 4, dist, 1, 2.0 * M_PI);
    ASSERT_EQ(out.GetCount(), 7);
    EXPECT_EQ(CountType(out, 3), 3);
    EXPECT_TRUE(ChainIsConnected(out, false, 1e-9));
    ExpectNearChainOffset(Elem_StartPoint(*GeomAt(out, 0)), 0, -5);
    ExpectNearChainOffset(Elem_EndPoint(*GeomAt(out, 6)), -5, 0);
}

TEST_F(OffsetTest, ArcOffsetThroughItsCentreIsMarked)
{
    // A counter-clockwise arc of radius 3 has its centre on its left: -5 takes it through.
    for (double d : {-2.0, -5.0}) {
        SCOPED_TRACE(d);
        OwnedTree chain, out;
        chain.AddTail(NewArc(CVector(0, 0, 0), 3.0, 0.0, M_PI / 2, 1));
        CDoubleArray dist = DistanceArray({d});
        Chain_Offset(chain, &out, 1, dist, 1, 2.0 * M_PI);
        ASSERT_EQ(out.GetCount(), 1);
        CArc_type* a = static_cast<CArc_type*>(GeomAt(out, 0));
        EXPECT_NEAR(std::fabs(a->GetRadius()), std::fabs(3.0 + d), EPS);
        EXPECT_EQ(a->GetMark(), d < -3.0 ? 2 : 0);
    }
}

TEST_F(OffsetTest, TangentSegmentsJoinOnlyOnADistanceStep)
{
    struct Case {
        double d0, d1;
        int count;
    };
    for (const Case& c : {Case{2.0, 2.0, 2}, Case{2.0, 3.0, 3}}) {
        SCOPED_TRACE(c.d1);
        OwnedTree chain, out;
        AddPolygon(chain, {CVector(0, 0, 0), CVector(10, 0, 0), CVector(20, 0, 0)}, false);
        CDoubleArray dist = DistanceArray({c.d0, c.d1});
        Chain_Offset(chain, &out, 2, dist, 1, 2.0 * M_PI);
        ASSERT_EQ(out.GetCount(), c.count);
        ExpectNearChainOffset(Elem_EndPoint(*GeomAt(out, 0)), 10, -c.d0);
        ExpectNearChainOffset(Elem_StartPoint(*GeomAt(out, c.count - 1)), 10, -c.d1);
        if (c.count == 3) {
            CGeometrie* join = GeomAt(out, 1);
            EXPECT_EQ(join->GetType(), 2);
            EXPECT_EQ(join->GetMark(), 0);
            ExpectNearChainOffset(Elem_StartPoint(*join), 10, -2);
            ExpectNearChainOffset(Elem_EndPoint(*join), 10, -3);
            // One distance per output element, then zeros up to 2n.
            ASSERT_EQ(dist.GetCount(), 4);
            EXPECT_DOUBLE_EQ(dist.ElementAt(0), 2.0);
            EXPECT_DOUBLE_EQ(dist.ElementAt(1), 2.0);
            EXPECT_DOUBLE_EQ(dist.ElementAt(2), 2.0);
            EXPECT_DOUBLE_EQ(dist.ElementAt(3), 0.0);
        }
    }
}

TEST_F(OffsetTest, ZeroRunsStopTreatingJoints)
{
    // A staircase whose elements are moved 0.0003 each off the previous end: a treated joint
    // closes the gap at the lines' crossing, an untreated one leaves it.
    const CVector shift(0.0002, 0.0002, 0);
    const CVector v[6] = {CVector(0, 0, 0),   CVector(10, 0, 0),  CVector(10, 10, 0),
                          CVector(20, 10, 0), CVector(20, 20, 0), CVector(30, 20, 0)};
    OwnedTree chain, out;
    for (int i = 0; i < 5; ++i)
        chain.AddTail(new CSegment_type(v[i] + shift * i, v[i + 1] + shift * i));
    CDoubleArray dist = DistanceArray({5, 0, 0, 0, 0});
    Chain_Offset(chain, &out, 5, dist, 1, 2.0 * M_PI);
    const std::vector<CGeometrie*> e = GeomElems(out);
    ASSERT_EQ(e.size(), 5u);
    // Into the second element: the step from 5 to 0 closed at a sharp corner.
    ExpectNearChainOffset(Elem_EndPoint(*e[0]), 10.0002, -5);
    ExpectNearChainOffset(Elem_StartPoint(*e[1]), 10.0002, -5);
    for (int i = 1; i < 3; ++i)
        EXPECT_LT(Elem_EndPoint(*e[i]).Dist(Elem_StartPoint(*e[i + 1])), 1e-9) << i;
    EXPECT_NEAR(Elem_EndPoint(*e[3]).Dist(Elem_StartPoint(*e[4])), shift.Length(), 1e-9);
}

TEST_F(OffsetTest, ClosedChainOfZeroDistancesIsCopied)
{
    OwnedTree chain, out;
    const std::vector<CVector> p = SquarePoints(0, 0, 10, true);
    const CVector shift(0.0002, -0.0001, 0);
    for (int i = 0; i < 4; ++i)
        chain.AddTail(new CSegment_type(p[i] + shift * i, p[(i + 1) % 4]));
    CDoubleArray dist = DistanceArray(4, 0.0);
    Chain_Offset(chain, &out, 4, dist, 0, 2.0 * M_PI);
    ASSERT_EQ(out.GetCount(), 4);
    for (int i = 0; i < 4; ++i) {
        CSegment_type* s = static_cast<CSegment_type*>(GeomAt(chain, i));
        CSegment_type* o = static_cast<CSegment_type*>(GeomAt(out, i));
        EXPECT_LT(o->GetStart().Dist(s->GetStart()), 1e-12);
        EXPECT_LT(o->GetEnd().Dist(s->GetEnd()), 1e-12);
    }
}

TEST_F(OffsetTest, FlatRoundingArcsBecomeTheirChord)
{
    // Two segments turning left by delta, offset to the right (the outer side). An arc of
    // sagitta below 0.0005 becomes its chord (a joining segment), never the neighbours'
    // extensions; any other arc stays, however short.
    struct Case {
        double delta, d;
        bool arc;
    };
    const Case cases[] = {
        {2.5, 0.05, true},     // chord 0.095, sagitta 0.034
        {3.1, 0.01, true},     // chord 0.02, sagitta 0.01: a mitre would be 0.5 long
        {0.2, 0.11, true},     // chord 0.022, sagitta 0.00055
        {0.2, 0.09, false},    // chord 0.018, sagitta 0.00045
        {0.01, 5.0, false},    // chord 0.05, sagitta 0.00006
        {0.04, 5.0, true},     // chord 0.2, sagitta 0.001
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.delta << " " << c.d);
        OwnedTree chain, out;
        const CVector corner(0, 0, 0);
        AddPolygon(chain,
                   {CVector(-10, 0, 0), corner,
                    CVector(10 * std::cos(c.delta), 10 * std::sin(c.delta), 0)},
                   false);
        CDoubleArray dist = DistanceArray({c.d, c.d});
        Chain_Offset(chain, &out, 2, dist, 1, 2.0 * M_PI);
        ASSERT_EQ(out.GetCount(), 3);
        EXPECT_TRUE(ChainIsConnected(out, false, 1e-9));
        CGeometrie* joint = GeomAt(out, 1);
        EXPECT_EQ(joint->GetType(), c.arc ? 3 : 2);
        EXPECT_EQ(joint->GetMark(), c.arc ? 0 : 1);
        // Nothing reaches beyond the distance from the corner; the chord comes nearer by
        // its sagitta only.
        for (double t : {0.0, 0.5, 1.0}) {
            CVector q(0, 0, 0);
            joint->GetPointAt(t, &q);
            EXPECT_LE(q.Dist(corner), c.d + EPS);
            EXPECT_GE(q.Dist(corner), c.d - GEOM_TOL);
        }
    }
}

TEST_F(OffsetTest, NoElementsLeaveEverythingAlone)
{
    OwnedTree square, out;
    AddPolygon(square, SquarePoints(0, 0, 10, true), true);
    CDoubleArray dist = DistanceArray({1, 2, 3});
    Chain_Offset(square, &out, 0, dist, 0, 2.0 * M_PI);
    EXPECT_EQ(out.GetCount(), 0);
    ASSERT_EQ(dist.GetCount(), 3);
    EXPECT_DOUBLE_EQ(dist.ElementAt(2), 3.0);
}

TEST_F(OffsetTest, ClosingCornerOfUnequalDistances)
{
    // The corner at (0, 0) joins the last side (x = 0) to the first (y = 0); the rounding arc
    // takes the larger distance and is cut where it meets the nearer offset.
    struct Case {
        double first, last;
        CVector cut;
    };
    const Case cases[] = {{5.0, 3.0, CVector(-3, -4, 0)}, {3.0, 5.0, CVector(-4, -3, 0)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        OwnedTree square, out;
        AddPolygon(square, SquarePoints(0, 0, 10, true), true);
        CDoubleArray dist = DistanceArray({c.first, 5.0, 5.0, c.last});
        Chain_Offset(square, &out, 4, dist, 0, 2.0 * M_PI);
        ASSERT_EQ(out.GetCount(), 8);
        EXPECT_TRUE(ChainIsConnected(out, true, 1e-9));
        CArc_type* closing = dynamic_cast<CArc_type*>(GeomAt(out, 0));
        ASSERT_NE(closing, nullptr);
        EXPECT_EQ(closing->GetFilletMark(), 2);
        EXPECT_NEAR(std::fabs(closing->GetRadius()), 5.0, EPS);
        const CVector cut = c.first > c.last ? Elem_StartPoint(*closing) : Elem_EndPoint(*closing);
        ExpectNearChainOffset(cut, c.cut.x, c.cut.y);
        EXPECT_DOUBLE_EQ(dist.ElementAt(0), 5.0);
    }
}

TEST_F(OffsetTest, InwardOffsetDropsASwallowedShortSide)
{
    // The chamfer of the corner (20, 0) is shorter than what the inward offset needs: its
    // offset goes and its neighbours meet at (17, 3).
    OwnedTree chain, out;
    AddPolygon(chain,
               {CVector(0, 0, 0), CVector(19, 0, 0), CVector(20, 1, 0), CVector(20, 20, 0),
                CVector(0, 20, 0)},
               true);
    CDoubleArray dist = DistanceArray(5, -3.0);
    Chain_Offset(chain, &out, 5, dist, 0, 2.0 * M_PI);
    ASSERT_EQ(out.GetCount(), 4);
    EXPECT_TRUE(ChainIsConnected(out, true, 1e-9));
    EXPECT_EQ(CountType(out, 2), 4);
    ExpectNearChainOffset(Elem_EndPoint(*GeomAt(out, 0)), 17, 3);
    EXPECT_NEAR(ChainSignedArea(out), 14.0 * 14.0, 1e-6);
    for (int i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(dist.ElementAt(i), 3.0);
}
