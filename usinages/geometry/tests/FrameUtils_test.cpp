/*
 * Pins down the contract of AngleInRange, which moves a value by whole periods into a closed
 * range, and of the small swap and text comparison helpers. The angle cases go from plain degrees,
 * through radians with other range widths, to huge and non-finite input. Each test builds its own
 * values, so order does not matter.
 */
#include "geometry/FrameUtils.h"
#include "geometry/Vector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double kPiFrameUtils = 3.141592653589793;

TEST(FrameUtils, AngleInRangeDegrees)
{
    // Both ends count as inside, so -540 + 360 stops at -180 and is not carried on to 180.
    struct Case { double value, expected; } cases[] = {
        {0, 0},
        {190, -170},
        {-190, 170},
        {720, 0},
        {-540, -180},
        {180, 180},                 // the high end is inside
        {-180, -180},
        {180.0000004, 180.0000004}, // within 5e-7 of the end: unchanged
        {180.000001, -179.999999},
        {-180.000001, 179.999999},
    };
    // The arguments run low end, value, high end, period.
    for (const Case& c : cases)
        EXPECT_NEAR(AngleInRange(-180, c.value, 180, 360), c.expected, 1e-9) << c.value;
}

TEST(FrameUtils, AngleInRangeRadians)
{
    EXPECT_NEAR(AngleInRange(-kPiFrameUtils / 2, kPiFrameUtils, kPiFrameUtils / 2, kPiFrameUtils), 0, 1e-15);
    EXPECT_NEAR(AngleInRange(-kPiFrameUtils / 2, 3 * kPiFrameUtils / 4, kPiFrameUtils / 2, kPiFrameUtils), -kPiFrameUtils / 4, 1e-15);
    // The range spans two periods, so pi and -pi both fit; 5 pi drops to 3 pi, then stops at pi,
    // the first value inside.
    EXPECT_NEAR(AngleInRange(-2 * kPiFrameUtils, 5 * kPiFrameUtils, 2 * kPiFrameUtils, 2 * kPiFrameUtils), kPiFrameUtils, 1e-12);
    EXPECT_NEAR(AngleInRange(-2 * kPiFrameUtils, -5 * kPiFrameUtils, 2 * kPiFrameUtils, 2 * kPiFrameUtils), -kPiFrameUtils, 1e-12);
}

TEST(FrameUtils, AngleInRangeEndsOnHugeOrInfiniteValues)
{
    // Whole periods are taken off at once; the loop must not run for ever.
    const double r = AngleInRange(-180, 1e300, 180, 360);
    // At 1e300 neighbouring doubles lie far more than 360 apart, so only the range, widened by the
    // 5e-7 margin, can be checked.
    EXPECT_GE(r, -180.0000005);
    EXPECT_LE(r, 180.0000005);
    // 3600000000 is exactly 10000000 periods, which leaves 90.
    EXPECT_NEAR(AngleInRange(-180, 3600000000.0 + 90, 180, 360), 90, 1e-6);
    EXPECT_NEAR(AngleInRange(-180, -3600000000.0 - 90, 180, 360), -90, 1e-6);
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(AngleInRange(-180, inf, 180, 360), inf);
    // NaN compares unequal even to itself, so EXPECT_EQ would fail here.
    EXPECT_TRUE(std::isnan(AngleInRange(-180, std::nan(""), 180, 360)));
    EXPECT_EQ(AngleInRange(-180, 500, 180, 0), 500);  // no usable period
}

TEST(FrameUtils, SwapPoint3d)
{
    CVector a(1, 2, 3), b(4, 5, 6);
    SwapPoint3d(a, b);
    EXPECT_EQ(a.x, 4);
    EXPECT_EQ(a.y, 5);
    EXPECT_EQ(a.z, 6);
    EXPECT_EQ(b.x, 1);
    EXPECT_EQ(b.y, 2);
    EXPECT_EQ(b.z, 3);
}

TEST(FrameUtils, SwapsAndTextComparison)
{
    int i = 1, j = -2;
    SwapInts(i, j);
    EXPECT_EQ(i, -2);
    EXPECT_EQ(j, 1);
    double a = 0.5, b = -7.25;
    SwapValues(a, b);
    // Both values are exact in binary and a swap does no arithmetic, so exact equality holds.
    EXPECT_EQ(a, -7.25);
    EXPECT_EQ(b, 0.5);
    EXPECT_FALSE(StringsDiffer("G55", "G55"));
    EXPECT_TRUE(StringsDiffer("G55", "g55"));   // case counts
    EXPECT_TRUE(StringsDiffer("G55", "G55 "));
    EXPECT_FALSE(StringsDiffer("", ""));
}

}  // namespace
