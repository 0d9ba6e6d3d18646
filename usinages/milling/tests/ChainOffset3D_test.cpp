#include <gtest/gtest.h>

#include <cmath>

#include "geometry/Arc_type.h"
#include "geometry/DoubleArray.h"
#include "geometry/Polyline_type.h"
#include "geometry/Segment_type.h"
#include "milling/ChainOffset.h"
#include "ChainTestUtil.h"

namespace {

constexpr double EPSChainOffset3D = 1e-6;
constexpr double NO_LIMIT = 7.283185307179586;

void ExpectNearChainOffset3D(const CVector& p, double x, double y, double z, double eps = EPSChainOffset3D)
{
    EXPECT_NEAR(p.x, x, eps);
    EXPECT_NEAR(p.y, y, eps);
    EXPECT_NEAR(p.z, z, eps);
}

struct Offset3DTest : ::testing::Test {
    IntersectionsScope intersections;
};

}

TEST_F(Offset3DTest, FlatSquareMatchesThePlaneOffset)
{
    for (bool ccw : {true, false}) {
        for (double limit : {NO_LIMIT, 1.0}) {
            SCOPED_TRACE(::testing::Message() << "ccw " << ccw << " limit " << limit);
            OwnedTree square, plane, space;
            AddPolygon(square, SquarePoints(0, 0, 10, ccw), true);
            CDoubleArray d2 = DistanceArray(4, ccw ? 5.0 : -5.0), d3 = d2;
            Chain_Offset(square, &plane, 4, d2, 0, limit);
            Chain_Offset_3D(square, &space, 4, d3, 0, limit);
            ASSERT_EQ(space.GetCount(), plane.GetCount());
            ASSERT_EQ(space.GetCount(), limit > 2 ? 8 : 4);
            for (int i = 0; i < space.GetCount(); ++i) {
                CGeometrie* a = GeomAt(plane, i);
                CGeometrie* b = GeomAt(space, i);
                ASSERT_EQ(a->GetType(), b->GetType());
                EXPECT_LT(Elem_StartPoint(*a).Dist(Elem_StartPoint(*b)), 1e-6);
                EXPECT_LT(Elem_EndPoint(*a).Dist(Elem_EndPoint(*b)), 1e-6);
                EXPECT_EQ(b->GetMark(), 0);
                if (b->GetType() == 3) {
                    EXPECT_EQ(static_cast<CArc_type*>(b)->GetFilletMark(), 2);
                }
                EXPECT_DOUBLE_EQ(d3.ElementAt(i), d2.ElementAt(i));
            }
        }
    }
}

TEST_F(Offset3DTest, SlopingSegmentsAreTrimmedInPlan)
{
    // An inner corner of two sloping segments: the offsets cross in plan at (8, 2) and each
    // trimmed end keeps the height of its own segment there.
    OwnedTree chain, out;
    AddPolygon(chain, {CVector(0, 0, 0), CVector(10, 0, 5), CVector(10, 10, 10)}, false);
    CDoubleArray dist = DistanceArray({-2.0, -2.0});
    Chain_Offset_3D(chain, &out, 2, dist, 1, NO_LIMIT);
    ASSERT_EQ(out.GetCount(), 2);
    ExpectNearChainOffset3D(Elem_StartPoint(*GeomAt(out, 0)), 0, 2, 0);
    ExpectNearChainOffset3D(Elem_EndPoint(*GeomAt(out, 0)), 8, 2, 4);
    ExpectNearChainOffset3D(Elem_StartPoint(*GeomAt(out, 1)), 8, 2, 6);
    ExpectNearChainOffset3D(Elem_EndPoint(*GeomAt(out, 1)), 8, 10, 10);
}

TEST_F(Offset3DTest, RoundingArcsAreOnlyLimitedByTheirChord)
{
    // A corner whose rounding arc has the chord 0.2 and the sagitta 0.0003: the plane offset
    // takes its chord instead (sagitta below 0.0005), the 3D offset keeps it.
    const double delta = 4.0 * std::atan(0.003);
    const double d = 0.1 / std::sin(delta / 2.0);
    OwnedTree chain;
    AddPolygon(chain,
               {CVector(-10, 0, 0), CVector(0, 0, 0),
                CVector(10 * std::cos(delta), 10 * std::sin(delta), 0)},
               false);
    OwnedTree plane, space;
    CDoubleArray d2 = DistanceArray({d, d}), d3 = d2;
    Chain_Offset(chain, &plane, 2, d2, 1, NO_LIMIT);
    Chain_Offset_3D(chain, &space, 2, d3, 1, NO_LIMIT);
    ASSERT_EQ(plane.GetCount(), 3);
    EXPECT_EQ(GeomAt(plane, 1)->GetType(), 2);
    ASSERT_EQ(space.GetCount(), 3);
    CArc_type* arc = dynamic_cast<CArc_type*>(GeomAt(space, 1));
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(arc->GetFilletMark(), 2);
    EXPECT_NEAR(arc->GetStart().Dist(arc->GetEnd()), 0.2, 1e-9);
    EXPECT_NEAR(arc->GetSagitta(), 0.0003, 1e-9);
    EXPECT_TRUE(ChainIsConnected(space, false, 1e-9));
}

TEST_F(Offset3DTest, ArcsDoNotFlipThroughTheirCentre)
{
    // The plane offset turns the arc through its centre and marks it; the 3D offset refuses it.
    OwnedTree chain, plane, space;
    chain.AddTail(NewArc(CVector(0, 0, 0), 3.0, 0.0, M_PI / 2, 1));
    CDoubleArray d2 = DistanceArray({-5.0}), d3 = d2;
    Chain_Offset(chain, &plane, 1, d2, 1, NO_LIMIT);
    Chain_Offset_3D(chain, &space, 1, d3, 1, NO_LIMIT);
    ASSERT_EQ(plane.GetCount(), 1);
    EXPECT_EQ(GeomAt(plane, 0)->GetMark(), 2);
    EXPECT_EQ(space.GetCount(), 0);
}

TEST_F(Offset3DTest, TangentJointTurnIsMeasuredOnTheEndChordOfAnArc)
{
    // A three-quarter arc (counter-clockwise, radius 10, ending at (0, -10) heading +X) runs
    // into a steep polyline that leaves it 2.5 degrees to the left in plan. The plain turn test
    // sees no turn (the polyline's direction is nearly vertical), so the chords decide: the
    // arc's end chord turns left into the polyline, an outer corner for an offset to the right,
    // which gets a rounding arc. The arc's first chord points up and would call it an inner
    // corner, leaving no arc.
    const double a = 2.5 * M_PI / 180.0;
    OwnedTree chain, out;
    chain.AddTail(NewArc(CVector(0, 0, 0), 10.0, 0.0, 1.5 * M_PI, 1));
    const CVector pts[2] = {CVector(0, -10, 0),
                            CVector(0.01 * std::cos(a), -10 + 0.01 * std::sin(a), -10)};
    chain.AddTail(new CPolyline_type(2, pts));
    CDoubleArray dist = DistanceArray({3.0, 3.0});
    Chain_Offset_3D(chain, &out, 2, dist, 1, NO_LIMIT);
    ASSERT_EQ(out.GetCount(), 3);
    CArc_type* corner = dynamic_cast<CArc_type*>(GeomAt(out, 1));
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(corner->GetFilletMark(), 2);
    ExpectNearChainOffset3D(corner->GetCentre(), 0, -10, 0);
    EXPECT_NEAR(std::fabs(corner->GetRadius()), 3.0, EPSChainOffset3D);
    EXPECT_EQ(ArcSenseXY(*corner), 1);
}
