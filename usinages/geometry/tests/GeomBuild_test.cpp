// The sketcher's build of the geometry beside the main program's, and the sketcher's angle
// helpers.
#include "geometry/GeomBuild.h"

#include <gtest/gtest.h>

#include <cmath>

#include "geometry/GrElemTree.h"
#include "geometry/Matrix44.h"
#include "geometry/Polyline_type.h"
#include "geometry/Segment_type.h"
#include "geometry/AngleRange.h"
#include "geometry/Vector.h"

namespace {

struct BuildScope {
    explicit BuildScope(GeomBuild b) : old(GetGeomBuild()) { SetGeomBuild(b); }
    ~BuildScope() { SetGeomBuild(old); }
    GeomBuild old;
};

TEST(GeomBuild, AngleXYTakesTheLowerHalfBelowZeroExactlyInTheSketcher)
{
    struct Case {
        double x, y, main, sketcher;
    } cases[] = {
        {1, 0, GEOM_2PI, 0.0},                // the core counts y = 0 in the lower half
        {1, -1e-13, GEOM_2PI, GEOM_2PI},       // acos(1) = 0, lower half in both
        {1, 1e-13, GEOM_2PI, 0.0},
        {0, -1, 1.5 * GEOM_PI, 1.5 * GEOM_PI},
        {-1, 0, GEOM_PI, GEOM_PI},
        {0, 1, GEOM_PI_2, GEOM_PI_2},
        {0.0001, 0.0001, 0.0, 0.0},            // shorter than 0.0005
    };
    for (const Case& c : cases) {
        {
            BuildScope s(GeomBuild::Main);
            EXPECT_NEAR(CVector(c.x, c.y, 0).AngleXY(), c.main, 1e-12) << c.x << "," << c.y;
        }
        BuildScope s(GeomBuild::Sketcher);
        EXPECT_NEAR(CVector(c.x, c.y, 0).AngleXY(), c.sketcher, 1e-12) << c.x << "," << c.y;
    }
}

TEST(GeomBuild, EmptyBoxAndIndexLimitOfTheSketcher)
{
    {
        BuildScope s(GeomBuild::Sketcher);
        CPolyline_type empty;
        CVector mn, mx;
        empty.GetLocalBox(&mn, &mx);   // the stored corners
        EXPECT_EQ(mn.x, 999999999.0);
        EXPECT_EQ(mn.z, 999999999.0);
        EXPECT_EQ(mx.y, -999999999.0);
    }
    {
        BuildScope s(GeomBuild::Main);
        CPolyline_type empty;
        CVector mn, mx;
        empty.GetLocalBox(&mn, &mx);
        EXPECT_GT(mn.x, 1e300);
    }
    // A segment reaching 2e9 on X: beyond the sketcher's index limit, within the core's.
    CSegment_type far(0, 1, 0, 2e9, 2, 0);
    double mn[3], mx[3];
    {
        BuildScope s(GeomBuild::Sketcher);
        far.InvalidateBox();
        CGrElemTree::IndexBox(&far, true, mn, mx);
        EXPECT_EQ(mn[0], 0.0);
        EXPECT_EQ(mx[0], 0.0);
        EXPECT_EQ(mx[1], 2.0);  // the other axes keep theirs
    }
    BuildScope s(GeomBuild::Main);
    CGrElemTree::IndexBox(&far, true, mn, mx);
    EXPECT_EQ(mx[0], 2e9);
}

TEST(GeomBuild, SketcherBoxesTakeNoMatrix)
{
    CSegment_type seg(1, 2, 0, 3, 5, 0);
    CMatrix44 shift;
    shift.SetTranslation(100, 0, 0);
    CVector mn, mx;
    {
        BuildScope s(GeomBuild::Main);
        seg.GetBoundingBox(&mn, &mx, &shift);
        EXPECT_NEAR(mn.x, 101, 1e-12);
    }
    BuildScope s(GeomBuild::Sketcher);
    seg.GetBoundingBox(&mn, &mx, &shift);
    EXPECT_EQ(mn.x, 1);
    EXPECT_EQ(mx.x, 3);
    EXPECT_EQ(mx.y, 5);
}

TEST(GeomBuild, WrapNormalizeAndEllipseRadius)
{
    const double pi = GEOM_PI;
    struct Wrap {
        double lo, x, hi, period, want;
    } wraps[] = {
        {0, 7, 2 * pi, 2 * pi, 7 - 2 * pi},
        {0, 2 * pi + 4e-7, 2 * pi, 2 * pi, 2 * pi + 4e-7},   // within the margin: kept
        {0, -1, 2 * pi, 2 * pi, 2 * pi - 1},
        {0, -4e-7, 2 * pi, 2 * pi, -4e-7},
        {0, 30, 10, 10, 10},                                   // stops at hi + margin
        {-180, 540, 180, 360, 180},
    };
    for (const Wrap& w : wraps)
        EXPECT_NEAR(WrapToRange(w.lo, w.x, w.hi, w.period), w.want, 1e-12) << w.x;
    EXPECT_EQ(WrapToRange(0, 5, 1, 0), 5);      // no period: nothing to do, no endless loop
    const double far = WrapToRange(0, 1e300, 2 * pi, 2 * pi);
    EXPECT_GE(far, -5e-7);
    EXPECT_LE(far, 2 * pi + 5e-7);

    struct Norm {
        double a, want;
    } norms[] = {{pi, pi}, {-pi, pi}, {1.5 * pi, -0.5 * pi}, {0, 0}, {-0.5 * pi, -0.5 * pi},
                 {7 * pi, pi}, {-2.5 * pi, -0.5 * pi}};
    for (const Norm& n : norms)
        EXPECT_NEAR(NormalizeAngle(n.a), n.want, 1e-12) << n.a;
    const double big = NormalizeAngle(-1e200);
    EXPECT_GT(big, -pi);
    EXPECT_LE(big, pi);

    EXPECT_DOUBLE_EQ(EllipseRadius(3, 2, 0), 3);
    EXPECT_DOUBLE_EQ(EllipseRadius(3, 2, pi / 2), 2);
    // Against the point (a cos x, b sin x) itself.
    for (double x = -4; x < 4; x += 0.37)
        EXPECT_NEAR(EllipseRadius(5, 1.5, x), std::hypot(5 * std::cos(x), 1.5 * std::sin(x)), 1e-12);
}

}  // namespace
