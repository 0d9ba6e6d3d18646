// The slot fixture solves to its nominal shape and is fully constrained.
#include "QuilloTestKit.h"

#include "SlotSketch.h"

namespace {

TEST(SlotFixture, SolvesToTheNominalSlotAndIsFullyConstrained)
{
    TestSketch sketch;
    // BuildSlotSketch returns the ids that PointKey needs below. Top and bottom are checked 20000
    // apart in y, at 10000 and -10000, with point 2 of the right entity midway at y 0.
    const SlotIds s = BuildSlotSketch();
    // solveMode is a global, so it is set here before the solve.
    solveMode = SOLVE_AUTO;
    SketchSolve();
    EXPECT_STREQ(SketchLastStatus(), kStatusWellConstrained);
    double x, y;
    SketchGetPoint(PointKey(s.top, 0), &x, &y);
    EXPECT_NEAR(x, 0, 1e-6);
    EXPECT_NEAR(y, 10000, 1e-6);
    SketchGetPoint(PointKey(s.bottom, 0), &x, &y);
    EXPECT_NEAR(x, 40000, 1e-6);
    EXPECT_NEAR(y, -10000, 1e-6);
    SketchGetPoint(PointKey(s.right, 2), &x, &y);
    EXPECT_NEAR(x, 40000, 1e-6);
    EXPECT_NEAR(y, 0, 1e-6);
}

}  // namespace
