#include <gtest/gtest.h>

#include <cmath>

#include "geometry/Arc_type.h"
#include "geometry/DoubleArray.h"
#include "geometry/Segment_type.h"
#include "geometry/Spline_type.h"
#include "milling/OffsetTrim.h"
#include "ChainTestUtil.h"

namespace {

struct OffsetTrimTest : ::testing::Test {
    IntersectionsScope intersections;
};

// An arc above the X axis from (5, h + 3) to (15, h + 3) whose middle lies at height h: its
// middle is its point nearest the axis.
CArc_type* Bulge(double h, int mark = 0)
{
    CArc_type* a =
        new CArc_type(CVector(5, h + 3, 0), CVector(10, h, 0), CVector(15, h + 3, 0));
    a->SetRole(mark);
    return a;
}

}

TEST_F(OffsetTrimTest, GougeThresholds)
{
    struct Case {
        double height;
        int mark;
        bool splineSource;
        double distance;
        bool kept;
    };
    const Case cases[] = {
        {1.9996, 0, false, 2.0, true},    // 2 is not above 1.9996 + 0.0005
        {1.9990, 0, false, 2.0, false},
        {1.9990, 0, false, -2.0, false},  // the side does not matter
        {1.9805, 1, false, 2.0, true},    // joining segment: 0.02
        {1.9790, 1, false, 2.0, false},
        {9.9860, 0, true, 10.0, true},    // next to a spline: 0.0015 x 10
        {9.9840, 0, true, 10.0, false},
        {9.9860, 0, false, 10.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.height << " mark " << c.mark << " spline "
                                          << c.splineSource << " d " << c.distance);
        OwnedTree source, raw;
        if (c.splineSource) {
            const CVector pts[3] = {CVector(0, 0, 0), CVector(10, 0, 0), CVector(20, 0, 0)};
            source.AddTail(new CSpline_type(pts, 3));
        } else {
            source.AddTail(new CSegment_type(CVector(0, 0, 0), CVector(20, 0, 0)));
        }
        // The bulge's middle is its only point that may come too near.
        raw.AddTail(Bulge(c.height, c.mark));
        CDoubleArray d = DistanceArray({c.distance});
        Offset_Remove_Gouging(source, d, raw);
        EXPECT_EQ(raw.GetCount(), c.kept ? 1 : 0);
        // The removed element left the index too.
        std::vector<CGraphicElem*> found;
        EXPECT_EQ(raw.Search(CVector(0, 0, -1), CVector(20, 15, 1), &found), c.kept ? 1 : 0);
    }
}

TEST_F(OffsetTrimTest, EachElementHasItsOwnDistance)
{
    // The distances follow the raw offset's positions, removed elements counted.
    OwnedTree source, raw;
    source.AddTail(new CSegment_type(CVector(0, 0, 0), CVector(20, 0, 0)));
    CGeometrie* near = Bulge(1.999);
    CGeometrie* far = Bulge(4.0);
    CGeometrie* kept = Bulge(4.0);
    raw.AddTail(near);
    raw.AddTail(far);
    raw.AddTail(kept);
    CDoubleArray d = DistanceArray({2.0, 5.0, 3.0});
    Offset_Remove_Gouging(source, d, raw);
    ASSERT_EQ(raw.GetCount(), 1);
    EXPECT_EQ(raw.GetHead(), kept);
    EXPECT_EQ(d.GetCount(), 3);
}

TEST_F(OffsetTrimTest, EveryEndAndEverySourceElementCounts)
{
    // An element whose start, middle or end comes near any element of the source gouges;
    // an empty source removes nothing.
    OwnedTree source;
    source.AddTail(new CSegment_type(CVector(0, 0, 0), CVector(20, 0, 0)));
    source.AddTail(new CSegment_type(CVector(20, 0, 0), CVector(20, 20, 0)));
    // A vertical half circle standing over (40, 0): its top is at (40, 0, 3).
    source.AddTail(new CArc_type(CVector(40, -3, 0), CVector(40, 0, 3), CVector(40, 3, 0)));
    struct Case {
        CVector a, b;
        bool kept;
    };
    const Case cases[] = {
        {CVector(5, 2.5, 0), CVector(5, 10, 0), true},
        {CVector(5, 1.9, 0), CVector(5, 10, 0), false},     // start
        {CVector(5, 10, 0), CVector(5, 1.9, 0), false},     // end
        {CVector(18.1, 5, 0), CVector(18.1, 10, 0), false}, // the second side
        {CVector(14, 10, 0), CVector(17, 10, 0), true},
        {CVector(39, 0, 4.99), CVector(41, 0, 4.99), false},  // middle above the arc's top
        {CVector(39, 0, 5.01), CVector(41, 0, 5.01), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.a.x << " " << c.a.y << " " << c.a.z);
        OwnedTree raw;
        raw.AddTail(new CSegment_type(c.a, c.b));
        CDoubleArray d = DistanceArray({2.0});
        Offset_Remove_Gouging(source, d, raw);
        EXPECT_EQ(raw.GetCount(), c.kept ? 1 : 0);
    }
    OwnedTree empty, raw;
    raw.AddTail(new CSegment_type(CVector(0, 0, 0), CVector(1, 0, 0)));
    CDoubleArray d = DistanceArray({2.0});
    Offset_Remove_Gouging(empty, d, raw);
    EXPECT_EQ(raw.GetCount(), 1);
}
