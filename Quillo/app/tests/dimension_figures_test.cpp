// The figures of dimensions and equal-radius marks, by the pixels they draw: the linear
// dimension's lines when its label moves below or beyond the points, the arrowheads of a short
// dimension, the mark of an arc whose ends coincide, the angle's arc in the angle of its text.
#include "QuilloTestKit.h"

#include "Quillo/app/QuilloView.h"
#include "Quillo/app/draw_constraint.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

struct DimensionFigureTest : ::testing::Test {
    TestSketch sketch;
    void SetUp() override
    {
        UiTestReset();      // the toolkit's fonts, also when the test runs alone
        viewScale = 0.01;   // px(n) = 100 n
        viewOriginX = viewOriginY = 0;
    }
    static double Px(int n) { return ToModelLength(n); }
    // Client pixels of a model point on the 400 x 300 surface.
    static int X(double x) { return ToScreenX(x) + 200; }
    static int Y(double y) { return 150 - ToScreenY(y); }
    SketchConstraint& Distance(double x1, double labelX, double labelY)
    {
        const hEntity a = sketch.Segment(0, 0, x1, 0);
        SketchConstraint& d = sketch.Constraint(CONSTRAINT_PT_PT_DISTANCE);
        d.pointA = PointKey(a, 0);
        d.pointB = PointKey(a, 1);
        d.value = x1;
        d.labelX = labelX;
        d.labelY = labelY;
        return d;
    }
    static SIZE Measure(const char* text)
    {
        SIZE ext;
        MeasureText(text, 0, &ext);
        return ext;
    }
};

// Lit pixels of the constraint colour within one pixel of (x, y).
int Near(const Surface& s, int x, int y) { return s.Count(Pal(20), x - 1, y - 1, x + 1, y + 1); }

TEST_F(DimensionFigureTest, ALabelBelowThePointsTakesTheLinesBelowThem)
{
    // The text's left edge at the middle, 40 pixels below the points.
    SketchConstraint& d = Distance(10000, 0, -Px(40));
    Surface s(400, 300);
    SetDrawColor(20);
    DrawConstraint(1, d, nullptr, nullptr);
    const SIZE ext = Measure("10");
    const int row = 150 + 40 + ext.cy / 2;   // through the text's centre
    EXPECT_EQ(s.Count(Pal(20), 0, 0, 399, 149), 0) << "nothing above the points";
    EXPECT_EQ(s.At(210, row), Pal(20)) << "the dimension line below";
    EXPECT_EQ(s.At(290, row), Pal(20));
    // The extension lines from each point down to half a text height past the dimension line.
    for (int x : {200, 300}) {
        EXPECT_EQ(s.At(x, 160), Pal(20)) << x;
        EXPECT_EQ(s.At(x, row + ext.cy / 2 - 1), Pal(20)) << x;
        EXPECT_EQ(s.Count(Pal(20), x, row + ext.cy / 2 + 2, x, 299), 0) << x;
    }
    EXPECT_NE(s.At(249, row), Pal(20)) << "broken by the gap before the text";
    EXPECT_EQ(s.At(246, row), Pal(20)) << "up to the gap";
}

TEST_F(DimensionFigureTest, ALabelBeyondOnePointRunsTheLineFromTheFartherPointToTheText)
{
    // Beyond (10000, 0) to the right: the text from client x 350 on, its centre on row 150 + cy/2.
    for (bool beyondEnd : {true, false}) {
        SketchConstraint& d = beyondEnd ? Distance(10000, Px(100), 0) : Distance(10000, -Px(140), 0);
        Surface s(400, 300);
        SetDrawColor(20);
        DrawConstraint(1, d, nullptr, nullptr);
        const SIZE ext = Measure("10");
        const int row = 150 + ext.cy / 2;
        if (beyondEnd) {
            const int gap = 350 - 2;
            EXPECT_EQ(s.At(205, row), Pal(20)) << "from the farther point";
            EXPECT_EQ(s.At(320, row), Pal(20)) << "through the nearer point";
            EXPECT_EQ(s.At(gap - 1, row), Pal(20)) << "up to the text";
            EXPECT_EQ(s.Count(Pal(20), 350 + ext.cx + 3, 0, 399, 299), 0) << "nothing beyond the text";
            EXPECT_EQ(s.Count(Pal(20), 0, 0, 195, 299), 0) << "nothing left of the farther point";
        } else {
            // Left of (0, 0): the text from client x 200 - 90 = 110 on.
            const int gap = 110 + ext.cx + 2;
            EXPECT_EQ(s.At(295, row), Pal(20)) << "from the farther point";
            EXPECT_EQ(s.At(180, row), Pal(20)) << "through the nearer point";
            EXPECT_EQ(s.At(gap + 1, row), Pal(20)) << "up to the text";
            EXPECT_EQ(s.Count(Pal(20), 0, 0, 107, 299), 0) << "nothing beyond the text";
            EXPECT_EQ(s.Count(Pal(20), 305, 0, 399, 299), 0) << "nothing right of the farther point";
        }
    }
}

TEST_F(DimensionFigureTest, AShortDimensionHasItsHeadsOutsidePointingIn)
{
    // The heads are one text height long; a dimension under three of them has them outside.
    Surface probe(400, 300);
    const SIZE ext = Measure("2");
    ASSERT_GT(3 * ext.cy, 20);
    ASSERT_LT(3 * ext.cy, 100);
    struct Case {
        double length;
        bool outside;
    };
    for (const Case& c : {Case{10000, false}, Case{2000, true}}) {
        // The text centred below the middle, between the points.
        char text[16];
        std::snprintf(text, sizeof text, "%g", c.length / 1000);
        const SIZE t = Measure(text);
        SketchConstraint& d = Distance(c.length, -Px(t.cx / 2), -Px(40));
        Surface s(400, 300);
        SetDrawColor(20);
        DrawConstraint(1, d, nullptr, nullptr);
        const int row = 150 + 40 + t.cy / 2;
        const int end = X(c.length);
        // Beside each end, off the dimension line's row: the heads' barbs.
        auto barbs = [&](int x0, int x1) {
            return s.Count(Pal(20), x0, row - 5, x1, row - 1) + s.Count(Pal(20), x0, row + 1, x1, row + 5);
        };
        const int h = t.cy;
        const int outB = barbs(end + 3, end + h - 3), inB = barbs(end - h + 3, end - 3);
        const int outA = barbs(200 - h + 3, 200 - 3), inA = barbs(203, 200 + h - 3);
        if (c.outside) {
            EXPECT_GT(outB, 2) << c.length;
            EXPECT_GT(outA, 2) << c.length;
        } else {
            EXPECT_EQ(outB, 0) << c.length;
            EXPECT_EQ(outA, 0) << c.length;
            EXPECT_GT(inB, 2) << c.length;
            EXPECT_GT(inA, 2) << c.length;
        }
    }
}

TEST_F(DimensionFigureTest, TheEqualRadiusMarkOfAnArcIsAtTheMiddleOfItsSweepOrAtItsStartWhenTheEndsMeet)
{
    struct Case {
        double sx, sy, ex, ey;   // start and end about the centre (0, 0)
        double markAngle;        // degrees
    };
    // The sweep runs from the start back to the end; ends that meet sweep nothing.
    const Case cases[] = {
        {10000, 0, 10000, 0, 0},
        {10000, 0, 0, 10000, -135},
        {0, 10000, 10000, 0, 45},
        {-10000, 0, 10000, 0, 90},
    };
    for (const Case& c : cases) {
        TestSketch local;
        viewScale = 0.01;
        const hEntity arc = local.Arc(0, 0, c.sx, c.sy, c.ex, c.ey);
        const hEntity far = local.Circle(-150000, -150000, 1000);
        Surface probe(400, 300);
        SketchConstraint& q = local.Constraint(CONSTRAINT_EQUAL_RADIUS);
        q.entityA = arc;
        q.entityB = far;
        char text[16];
        std::snprintf(text, sizeof text, "R%d", static_cast<int>(q.id));
        const SIZE ext = Measure(text);
        const double a = c.markAngle * kPi / 180;
        const double mx = 10000 * std::cos(a), my = 10000 * std::sin(a);
        // The hit distance at the text's centre is minus one text height.
        double x = mx + Px(ext.cx) / 2, y = my + Px(ext.cy + 2) / 2;
        EXPECT_NEAR(DrawConstraint(0, q, &x, &y), -Px(ext.cy), 1e-6) << c.markAngle;
        // The text stands 2 pixels above the mark.
        Surface s(400, 300);
        SetDrawColor(20);
        DrawConstraint(1, q, nullptr, nullptr);
        const int left = X(mx), bottom = Y(my) - 2;
        EXPECT_GT(s.Count(Pal(20), left, bottom - ext.cy, left + ext.cx, bottom), 5) << c.markAngle;
        EXPECT_EQ(s.Count(Pal(20)), s.Count(Pal(20), left, bottom - ext.cy, left + ext.cx, bottom))
            << "nothing else drawn " << c.markAngle;
    }
}

TEST_F(DimensionFigureTest, TheAngleArcSpansTheValuesAngleInTheVerticalAngleOfItsText)
{
    // Lines at 0 and 120 degrees through the origin; the value 60 is the angle between 120 and
    // 180 degrees, or its vertical opposite between -60 and 0.
    const hEntity a = sketch.Segment(0, 0, 10000, 0);
    const hEntity b = sketch.Segment(0, 0, -5000, 8660.254037844386);
    Surface probe(400, 300);
    char text[16];
    std::snprintf(text, sizeof text, "%.1f\xb0", 60.0);
    const SIZE ext = Measure(text);
    const double W = Px(ext.cx), H = Px(ext.cy);
    struct Case {
        double textAngle;               // degrees, the direction of the text's centre
        double from, to;                // the arc's span
    };
    for (const Case& c : {Case{150, 120, 180}, Case{-30, -60, 0}, Case{170, 120, 180}, Case{-50, -60, 0}}) {
        SketchConstraint& ang = sketch.Constraint(CONSTRAINT_LINE_LINE_ANGLE);
        ang.entityA = a;
        ang.entityB = b;
        ang.value = 60;
        const double phi = c.textAngle * kPi / 180, r = Px(90);
        const double tx = r * std::cos(phi), ty = r * std::sin(phi);
        ang.labelX = tx - W / 2;
        ang.labelY = ty + H / 2;
        Surface s(400, 300);
        SetDrawColor(20);
        DrawConstraint(1, ang, nullptr, nullptr);
        // The arc's radius: 5 pixels short of the text's ellipse.
        const double u = W / 2 * std::cos(phi), v = H / 2 * std::sin(phi);
        const double R = r - std::sqrt(u * u + v * v) - Px(5);
        ASSERT_GT(R, Px(20));
        auto lit = [&](double deg) {
            const double t = deg * kPi / 180;
            return Near(s, X(R * std::cos(t)), Y(R * std::sin(t))) > 0;
        };
        for (double deg = c.from + 8; deg <= c.to - 8; deg += 6)
            EXPECT_TRUE(lit(deg)) << "text at " << c.textAngle << ": the arc at " << deg;
        for (double deg : {c.from - 30, c.to + 30, c.from + 180 + 10, c.to + 180 - 10, 60.0, 240.0})
            EXPECT_FALSE(lit(deg)) << "text at " << c.textAngle << ": nothing at " << deg;
    }
}

}  // namespace
