// The geometric toolbox against closed forms and brute force.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>

#include "Quillo/tempheap.h"
#include "Quillo/util.h"
#include "Quillo/view.h"
#include "base/msgbox.h"

namespace {

// Gives a test an all-zero SketchModel on the heap and aims the global SK at it while the object
// lives. The parameters are rebuilt last, because SK and the cleared preRebuildParams have to be
// in place first.
struct UtilSketch {
    std::unique_ptr<SketchModel> model = std::make_unique<SketchModel>();
    UtilSketch()
    {
        std::memset(model.get(), 0, sizeof(SketchModel));
        SK = model.get();
        preRebuildParams.count = 0;
        SketchRebuildParams();
    }
    ~UtilSketch()
    {
        // A destructor's body runs before its members are destroyed, so SK is cleared while the
        // model still exists.
        SK = nullptr;
        TempHeapReset();
    }
};

}  // namespace

TEST(SketchUtil, NumbersAndLineForms)
{
    // Differences of 0.0009 and 0.0011 bracket a tolerance of about 0.001; the coarse form below
    // accepts 0.99 and refuses exactly 1.
    EXPECT_TRUE(IsNearlyEqual(1.0, 1.0009));
    EXPECT_FALSE(IsNearlyEqual(1.0, 1.0011));
    EXPECT_TRUE(IsNearlyEqualCoarse(5, 5.99));
    EXPECT_FALSE(IsNearlyEqualCoarse(5, 6));
    EXPECT_EQ(RoundToInt(2.5), 3);
    // Halves round upwards, not away from zero: -2.5 + 0.5 has floor -2, while -2.6 + 0.5 = -2.1
    // has floor -3.
    EXPECT_EQ(RoundToInt(-2.5), -2);
    EXPECT_EQ(RoundToInt(-2.6), -3);
    double x = 0, y = 0;
    // A zero vector has to come back unchanged instead of becoming NaN through a division by its
    // length.
    PointNormalize(&x, &y);
    EXPECT_EQ(x, 0);
    x = 3, y = -4;
    PointNormalize(&x, &y);
    EXPECT_DOUBLE_EQ(x, 0.6);
    EXPECT_DOUBLE_EQ(y, -0.8);

    double angle, distance;
    PointDirToLineParams(0, 5, -1, 0, &angle, &distance);
    EXPECT_DOUBLE_EQ(angle, M_PI);
    EXPECT_DOUBLE_EQ(distance, -5);   // direction (-1, 0): py dx - px dy
    PointDirToLineParams(7, 0, 0, -1, &angle, &distance);
    EXPECT_DOUBLE_EQ(angle, M_PI / 2);
    EXPECT_DOUBLE_EQ(distance, -7);   // with the direction turned to (0, 1)
    // Without any direction the angle is still defined, and equals that of a vertical line.
    PointDirToLineParams(7, 0, 0, 0, &angle, &distance);
    EXPECT_DOUBLE_EQ(angle, M_PI / 2);

    // Round trip: the point of the line form lies on the line, at its distance.
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(-1000, 1000);
    for (int i = 0; i < 200; ++i) {
        const double px = u(rng), py = u(rng), dx = u(rng), dy = u(rng);
        PointDirToLineParams(px, py, dx, dy, &angle, &distance);
        ASSERT_GE(angle, 0);
        ASSERT_LE(angle, M_PI);
        double qx, qy, ex, ey;
        LineParamsToPointDir(angle, distance, &qx, &qy, &ex, &ey);
        // The cross product of parallel directions is zero; its rounding error grows with the
        // drawn direction, so the tolerance is scaled by that length.
        EXPECT_NEAR(ex * dy - ey * dx, 0, 1e-9 * std::hypot(dx, dy));
        // The factor 1e4 keeps the direction well clear of the very short ones, for which
        // PointLineDistance answers 1e40.
        EXPECT_NEAR(PointLineDistance(px, py, qx, qy, ex * 1e4, ey * 1e4, false), 0, 1e-6);
        // The returned point is the foot of the perpendicular from the origin, so its distance
        // from the origin is the absolute line distance.
        EXPECT_NEAR(std::hypot(qx, qy), std::fabs(distance), 1e-9);
    }
}

TEST(SketchUtil, IntersectionsAgainstClosedForms)
{
    double x, y, t1, t2;
    // The cross product of the two directions is 0.0005 here and 0.0011 in the next call, so the
    // limit for parallel lines lies between them.
    EXPECT_FALSE(LineIntersect(0, 0, 1, 0, 0, 5, 1, 0.0005, &x, &y));
    EXPECT_TRUE(LineIntersect(0, 0, 1, 0, 0, 5, 1, 0.0011, &x, &y));
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(-100, 100);
    for (int i = 0; i < 500; ++i) {
        const double ax = u(rng), ay = u(rng), bx = u(rng), by = u(rng);
        const double d1x = u(rng), d1y = u(rng), d2x = u(rng), d2y = u(rng);
        const double det = d1x * d2y - d2x * d1y;
        // Nearly parallel pairs are skipped: dividing by a tiny determinant would magnify rounding
        // beyond the 1e-7 allowed below.
        if (std::fabs(det) < 1)
            continue;
        // Cramer: a + s d1 = b + r d2.
        const double s = ((bx - ax) * d2y - (by - ay) * d2x) / det;
        const double r = ((bx - ax) * d1y - (by - ay) * d1x) / det;
        ASSERT_TRUE(LineIntersect(ax, ay, d1x, d1y, bx, by, d2x, d2y, &x, &y));
        EXPECT_NEAR(x, ax + s * d1x, 1e-7);
        EXPECT_NEAR(y, ay + s * d1y, 1e-7);
        ASSERT_TRUE(LineIntersectParams(ax, ay, d1x, d1y, bx, by, d2x, d2y, &t1, &t2));
        EXPECT_NEAR(t1, s, 1e-7);
        EXPECT_NEAR(t2, r, 1e-7);
    }
    // Centres: the closed form of the circumcentre.
    for (int i = 0; i < 300; ++i) {
        const double ax = u(rng), ay = u(rng), bx = u(rng), by = u(rng), cx0 = u(rng), cy0 = u(rng);
        const double d = 2 * (ax * (by - cy0) + bx * (cy0 - ay) + cx0 * (ay - by));
        // d is four times the signed area of the triangle, so triangles with an area below 25 are
        // left out as ill-conditioned.
        if (std::fabs(d) < 100)
            continue;
        const double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by, c2 = cx0 * cx0 + cy0 * cy0;
        const double ux = (a2 * (by - cy0) + b2 * (cy0 - ay) + c2 * (ay - by)) / d;
        const double uy = (a2 * (cx0 - bx) + b2 * (ax - cx0) + c2 * (bx - ax)) / d;
        double cx, cy;
        ASSERT_TRUE(CircleCentreFrom3Points(ax, ay, bx, by, cx0, cy0, &cx, &cy));
        // A thin triangle has a distant centre, hence a tolerance that grows with the coordinate.
        EXPECT_NEAR(cx, ux, 1e-6 * (1 + std::fabs(ux)));
        EXPECT_NEAR(cy, uy, 1e-6 * (1 + std::fabs(uy)));
    }
    double cx, cy;
    // The first and third points are only 0.0001 apart, too close to define a circle although the
    // three are not collinear.
    EXPECT_FALSE(CircleCentreFrom3Points(0, 0, 5, 5, 0.0001, 0, &cx, &cy));
    EXPECT_FALSE(CircleCentreFrom3Points(0, 0, 5, 0, 10, 0, &cx, &cy));   // collinear
}

TEST(SketchUtil, DistancesAgainstBruteForce)
{
    // A direction this short defines no usable line; the answer is the huge value 1e40, which
    // loses every comparison for the nearest.
    EXPECT_EQ(PointLineDistance(5, 5, 0, 0, 0.1, 0.2, false), 1e40);
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u(-50, 50);
    for (int i = 0; i < 200; ++i) {
        const double px = u(rng), py = u(rng), ax = u(rng), ay = u(rng), dx = u(rng), dy = u(rng);
        double best = 1e300;
        // The segment is at most about 70.7 long, so samples lie at most 0.0007 apart and the
        // nearest one is within 0.00036 of the true foot, inside the 1e-3 tolerance.
        for (int k = 0; k <= 100000; ++k) {
            const double t = k / 100000.0;
            best = std::min(best, std::hypot(px - ax - t * dx, py - ay - t * dy));
        }
        EXPECT_NEAR(PointLineDistance(px, py, ax, ay, dx, dy, true), best, 1e-3);
        double fx, fy;
        ProjectPointOnLine(&fx, &fy, px, py, ax, ay, dx, dy);
        // A zero dot product shows that the step from the point to its projection is perpendicular
        // to the line.
        EXPECT_NEAR((fx - px) * dx + (fy - py) * dy, 0, 1e-8);
        EXPECT_NEAR(PointLineDistance(px, py, ax, ay, dx, dy, false), std::hypot(fx - px, fy - py), 1e-9);
    }
}

TEST(SketchUtil, ClippingSegmentsAndLines)
{
    // Points on the borders are inside.
    double x0 = 0, y0 = 5, x1 = 10, y1 = 10;
    EXPECT_TRUE(ClipSegmentToRect(&x0, &y0, &x1, &y1, 0, 0, 10, 10));
    EXPECT_EQ(x0, 0);
    EXPECT_EQ(y1, 10);
    // Against brute force: the inside part of a densely sampled segment.
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> u(-20, 30);
    for (int i = 0; i < 400; ++i) {
        double a = u(rng), b = u(rng), c = u(rng), d = u(rng);
        const double sa = a, sb = b, sc = c, sd = d;
        // The range starts reversed, so tmax < tmin afterwards means that no sample fell inside.
        double tmin = 2, tmax = -1;
        for (int k = 0; k <= 20000; ++k) {
            const double t = k / 20000.0, x = sa + t * (sc - sa), y = sb + t * (sd - sb);
            if (x >= 0 && x <= 10 && y >= 0 && y <= 10) {
                tmin = std::min(tmin, t);
                tmax = std::max(tmax, t);
            }
        }
        const bool inside = ClipSegmentToRect(&a, &b, &c, &d, 0, 0, 10, 10);
        // Overlaps that were sampled but span at most 1e-3 of the segment are left unjudged, since
        // sampling is too coarse to settle them.
        if (tmax - tmin > 1e-3) {
            ASSERT_TRUE(inside) << i;
            const double len = std::hypot(sc - sa, sd - sb);
            // The clipped ends are the first and last inside points, in either order.
            const double e0 = std::hypot(a - (sa + tmin * (sc - sa)), b - (sb + tmin * (sd - sb)));
            const double e1 = std::hypot(c - (sa + tmax * (sc - sa)), d - (sb + tmax * (sd - sb)));
            // Samples are 1/20000 = 5e-5 of the length apart, so 1e-4 allows two steps of error.
            EXPECT_LT(e0, len * 1e-4 + 1e-9) << i;
            EXPECT_LT(e1, len * 1e-4 + 1e-9) << i;
        } else if (tmax < tmin) {
            EXPECT_FALSE(inside) << i;
        }
    }

    // A line through the view: its two border crossings, the greater y first; one that
    // misses: twice the same point outside.
    UtilSketch sk;
    // At 1/100 pixel per unit, half of 800 pixels is 40000 units and half of 600 is 30000, which
    // gives the limits expected below.
    viewScale = 1.0 / 100;
    viewOriginX = viewOriginY = 0;
    viewClientWidth = 800;
    viewClientHeight = 600;
    double xmin, ymin, xmax, ymax;
    ViewModelRect(&xmin, &ymin, &xmax, &ymax);
    EXPECT_EQ(xmin, -40000);
    EXPECT_EQ(ymax, 30000);
    double p[4] = {0, 0, 1, 0.5};
    // With the handle -1 the line is taken from the four values, a point and a direction. Slope
    // 0.5 reaches x = 40000 at y = 20000, below the 30000 limit, so the side borders are hit.
    ClipLineToView(static_cast<hLine>(-1), &p[0], &p[1], &p[2], &p[3]);
    EXPECT_DOUBLE_EQ(p[0], 40000);
    EXPECT_DOUBLE_EQ(p[1], 20000);
    EXPECT_DOUBLE_EQ(p[2], -40000);
    EXPECT_DOUBLE_EQ(p[3], -20000);
    double q[4] = {0, 90000, 1, 0};
    ClipLineToView(static_cast<hLine>(-1), &q[0], &q[1], &q[2], &q[3]);
    EXPECT_EQ(q[0], q[2]);
    EXPECT_EQ(q[1], q[3]);
    EXPECT_TRUE(q[0] < xmin && q[1] < ymin);
    // The datum's vertical axis from its parameters.
    double r[4];
    // Here r goes in unset: with a real line handle the array is output only.
    ClipLineToView(PointKey(REFERENCE_ENTITY, 1), &r[0], &r[1], &r[2], &r[3]);
    EXPECT_NEAR(r[0], 0, 1e-9);
    EXPECT_DOUBLE_EQ(r[1], 30000);
    EXPECT_DOUBLE_EQ(r[3], -30000);
    // The view globals outlive the test, so the scale must not stay at 1/100 for the tests that
    // follow.
    viewScale = 72.0 / 25400.0;
}

namespace {

// Body of the death test, run in the child process: passing both a line and a segment to
// LineFromEntity is the contradiction that must end it.
void LineAndSegmentTogether()
{
    // The handler answers at once, so the error box cannot hold up the child.
    SetMessageBoxHandler([](const MessageBoxRequest&) { return IDOK; });
    UtilSketch sk;
    const hEntity s = SketchNewEntity(ENTITY_SEGMENT);
    double a, b, c, d;
    LineFromEntity(PointKey(REFERENCE_ENTITY, 0), s, &a, &b, &c, &d);
}

}  // namespace

TEST(SketchUtilDeathTest, ALineAndASegmentTogetherEndTheProgram)
{
    // This style starts the test binary afresh for the child instead of continuing from a bare
    // fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // An exit status keeps only eight bits, so exit(-1) is seen as 255. The pattern is matched
    // against standard error, where DebugTrace writes; the four backslashes stand for one in the
    // output.
    EXPECT_EXIT(LineAndSegmentTogether(), ::testing::ExitedWithCode(255), "dans le fichier .\\\\util ligne 217");
}
