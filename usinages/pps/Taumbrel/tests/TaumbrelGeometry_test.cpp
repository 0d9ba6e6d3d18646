// The arc and helix decisions, against closed forms and dense sampling.
#include <gtest/gtest.h>

#include "TaumbrelGeometry.h"

#include <cmath>
#include <random>

namespace {

TaumbrelArc Arc(double sx, double sy, double ex, double ey, double cx, double cy, double r, double z = 0)
{
    return TaumbrelArc{sx, sy, z, ex, ey, z, cx, cy, z, r};
}

TEST(TaumbrelGeometry, ArcAdmitAsCircleByRadiusCentreAndPlane)
{
    struct Case {
        const char* what;
        TaumbrelArc a;
        double cur[3];
        ArcOutput out;
    } cases[] = {
        {"radius at the bound", Arc(9999.999, 0, 0, 9999.999, 0, 0, 9999.999), {9999.999, 0, 0}, ArcOutput::Circle},
        {"radius above the bound", Arc(10000, 0, 0, 10000, 0, 0, 10000), {10000, 0, 0}, ArcOutput::Segments},
        {"centre at the bound", Arc(999999999.999 - 5, 0, 999999999.999, 5, 999999999.999, 0, 5),
         {999999999.999 - 5, 0, 0}, ArcOutput::Circle},
        {"centre beyond the bound", Arc(1000000005, 0, 1000000000, 5, 1000000000, 0, 5), {1000000005, 0, 0},
         ArcOutput::Segments},
        {"negative centre of any size", Arc(-1e12 + 5, 0, -1e12, 5, -1e12, 0, 5), {-1e12 + 5, 0, 0}, ArcOutput::Circle},
        {"zero radius", Arc(1, 0, 0, 1, 0, 0, 0.0004), {1, 0, 0}, ArcOutput::Skip},
        {"end within a unit of the current point", Arc(1, 0, 1.0004, 0.0004, 0, 0, 1), {1, 0, 0}, ArcOutput::Skip},
        {"end one unit away", Arc(1, 0, 1.001, 0, 0, 0, 1), {1, 0, 0}, ArcOutput::Circle},
    };
    for (const Case& k : cases)
        EXPECT_EQ(ArcAdmitAsCircle(k.a, k.cur[0], k.cur[1], k.cur[2], 3, 3, 3, 9999.999, 0), k.out) << k.what;
    // Start and end Z apart: a helix is never a C block.
    TaumbrelArc helix = Arc(1, 0, 0, 1, 0, 0, 1);
    helix.ez = -0.0005;
    EXPECT_EQ(ArcAdmitAsCircle(helix, 1, 0, 0, 3, 3, 3, 9999.999, 0), ArcOutput::Segments);
    // A smaller bound makes the radius-12 arc chord points.
    EXPECT_EQ(ArcAdmitAsCircle(Arc(12, 0, 0, 12, 0, 0, 12), 12, 0, 0, 3, 3, 3, 10, 0), ArcOutput::Segments);
}

TEST(TaumbrelGeometry, ArcDirectionWordBySign)
{
    EXPECT_STREQ(ArcDirectionWord(0), "DR+");
    EXPECT_STREQ(ArcDirectionWord(3), "DR+");
    EXPECT_STREQ(ArcDirectionWord(-0.1), "DR-");
}

TEST(TaumbrelGeometry, CorrectArcCentreKeepsAFittingCentreAndMendsTheRoundedHalfCircle)
{
    double cx = 0, cy = 0;
    // Radii that agree: the element's own centre, rounded.
    ASSERT_TRUE(CorrectArcCentre(10, 0, Arc(10, 0, 0, 10, 0.00004, -0.00004, 10), 3, 3, &cx, &cy));
    EXPECT_DOUBLE_EQ(cx, 0);
    EXPECT_DOUBLE_EQ(cy, 0);
    // Case b with 4 decimals: the half circle from (-1, 0) to (1.001, 0).
    ASSERT_TRUE(CorrectArcCentre(-1, 0, Arc(-1, 0, 1.001, 0, 0, 0, 1), 4, 4, &cx, &cy));
    EXPECT_NEAR(cx, 0.0005, 1e-9);
    EXPECT_NEAR(cy, 0.0005, 1e-9);
    ASSERT_TRUE(CorrectArcCentre(-1, 0, Arc(-1, 0, 1.001, 0, 0, 0, -1), 4, 4, &cx, &cy));
    EXPECT_NEAR(cx, 0.0005, 1e-9);
    EXPECT_NEAR(cy, -0.0005, 1e-9);
    // A start on the centre, and a centre on the chord's line far from its middle: no circle.
    EXPECT_FALSE(CorrectArcCentre(0, 0, Arc(0, 0, 2, 0, 0, 0, 1), 3, 3, &cx, &cy));
    EXPECT_FALSE(CorrectArcCentre(0, 0, Arc(0, 0, 1, 0, 10, 0, 0.4), 3, 3, &cx, &cy));
}

TEST(TaumbrelGeometry, CorrectedCentresAreAsFarFromTheWrittenStartAsFromTheWrittenEnd)
{
    // Random arcs whose ends were rounded to the words: the written centre lies within one unit
    // of the perpendicular bisector of the written ends.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-200, 200), rad(0.5, 80), ang(0, 6.283185307179586);
    for (int i = 0; i < 2000; ++i) {
        const double cx = u(rng), cy = u(rng), r = rad(rng), a0 = ang(rng), a1 = ang(rng);
        const double sx = cx + r * std::cos(a0), sy = cy + r * std::sin(a0);
        const double ex = cx + r * std::cos(a1), ey = cy + r * std::sin(a1);
        if (std::hypot(ex - sx, ey - sy) < 0.01)
            continue;
        const double signedR = (i % 2 ? 1 : -1) * r;
        double wx = 0, wy = 0;
        if (!CorrectArcCentre(sx, sy, Arc(sx, sy, ex, ey, cx, cy, signedR), 3, 3, &wx, &wy))
            continue;
        const double rsx = std::round(sx * 1000) / 1000, rsy = std::round(sy * 1000) / 1000;
        const double rex = std::round(ex * 1000) / 1000, rey = std::round(ey * 1000) / 1000;
        EXPECT_NEAR(std::hypot(rsx - wx, rsy - wy), std::hypot(rex - wx, rey - wy), 0.003) << i;
        EXPECT_NEAR(std::hypot(rsx - wx, rsy - wy), r, 0.01) << i;
    }
}

TEST(TaumbrelGeometry, HelixSweepAngleBySenseAndFullTurns)
{
    const double pi = 3.141592653589793;
    EXPECT_NEAR(HelixSweepAngle(1, 0, 0, 1, 0, 0, 1), pi / 2, 1e-12);
    EXPECT_NEAR(HelixSweepAngle(-1, 0, 0, 1, 0, 0, 1), 3 * pi / 2, 1e-12);
    // A whole turn: start on the end, both senses sweep 360 degrees.
    EXPECT_NEAR(HelixSweepAngle(1, 0, 0, 1, 0, 1, 0, true), 2 * pi, 1e-12);
    EXPECT_NEAR(HelixSweepAngle(-1, 0, 0, 1, 0, 1, 0, true), 2 * pi, 1e-12);
    // Against atan2 on dense angles, both senses.
    for (int i = 1; i < 3600; ++i) {
        const double t = i * pi / 1800;
        const double r = 5;
        const double ccw = HelixSweepAngle(r, 2, 3, 2 + r, 3, 2 + r * std::cos(t), 3 + r * std::sin(t));
        const double cw = HelixSweepAngle(-r, 2, 3, 2 + r, 3, 2 + r * std::cos(t), 3 + r * std::sin(t));
        EXPECT_NEAR(ccw, t, 1e-9) << i;
        EXPECT_NEAR(cw, 2 * pi - t, 1e-9) << i;
    }
}

} // namespace
