// Constraint symbols and dimensions: hidden and grey flags, the symbols' places and hit
// distances, the internal errors of the anchor mode, and the dimensions' anchors and texts.
#include "QuilloTestKit.h"

#include "Quillo/app/QuilloView.h"
#include "Quillo/app/draw_constraint.h"

#include <cmath>

namespace {

// Exercises DrawConstraint on small sketches in its three modes: 0 returns the hit distance of the
// point passed in x and y, 1 draws, and 2 writes a dimension's anchor to x and y. Drawing goes to
// the Surface made last, so a test makes its Surface before it draws and then looks for palette
// colours at computed client pixels. The view globals set in SetUp fix that mapping, and the
// drawing colour is shared state too. The last test covers SolveAndRedraw instead.
struct ConstraintDrawTest : ::testing::Test {
    TestSketch sketch;
    void SetUp() override
    {
        UiTestReset();      // the toolkit's fonts, also when the test runs alone
        viewScale = 0.01;   // px(n) = 100 n
        viewOriginX = viewOriginY = 0;
        // The size of the surfaces used below; X and Y add half of it, because screen coordinates
        // count from the centre.
        viewClientWidth = 400;
        viewClientHeight = 300;
    }
    static double Px(int n) { return ToModelLength(n); }
    // For example, X(-3000) is -30 + 200 = 170.
    static int X(double x) { return ToScreenX(x) + 200; }
    static int Y(double y) { return 150 - ToScreenY(y); }
    hEntity HorizontalSegment(SketchConstraint** out)
    {
        // In client pixels the segment runs along row 150 from column 100 to column 300.
        const hEntity a = sketch.Segment(-10000, 0, 10000, 0);
        SketchConstraint& h = sketch.Constraint(CONSTRAINT_HORIZONTAL);
        h.pointA = PointKey(a, 0);
        h.pointB = PointKey(a, 1);
        *out = &h;
        return a;
    }
};

TEST_F(ConstraintDrawTest, AHiddenConstraintAnswersTheMaximumInEveryModeAndDrawsNothing)
{
    SketchConstraint* h;
    HorizontalSegment(&h);
    h->flags = CONSTRAINT_HIDDEN;
    Surface s(400, 300);
    SetDrawColor(20);
    double x = 0, y = 0;
    for (int mode : {0, 1, 2})
        EXPECT_EQ(DrawConstraint(mode, *h, &x, &y), kNoHit) << mode;
    EXPECT_EQ(s.Count(Pal(20)), 0);
    // Mode 2 on a visible horizontal constraint reports an internal error, so an empty list shows
    // that the hidden flag is answered before the mode is judged.
    EXPECT_TRUE(sketch.boxes.empty());
}

TEST_F(ConstraintDrawTest, TheTogetherFlagDrawsGreyAndKeepsTheHoverAndSelectionColours)
{
    SketchConstraint* h;
    HorizontalSegment(&h);
    h->flags = CONSTRAINT_TOGETHER;
    {
        Surface s(400, 300);
        SetDrawColor(20);
        DrawConstraint(1, *h, nullptr, nullptr);
        EXPECT_GT(s.Count(Pal(24)), 0);
        EXPECT_EQ(s.Count(Pal(20)), 0);
        // The grey is set for the drawing only; the caller's colour must be back afterwards, or
        // whatever is drawn next would turn grey.
        EXPECT_EQ(sketchDC.colour, 20);
    }
    // 16 and 17 are the hover and selection colours, which win over the grey so that a highlighted
    // constraint stays recognisable.
    for (int keep : {16, 17}) {
        Surface s(400, 300);
        SetDrawColor(keep);
        DrawConstraint(1, *h, nullptr, nullptr);
        EXPECT_GT(s.Count(Pal(keep)), 0);
        EXPECT_EQ(s.Count(Pal(24)), 0);
        EXPECT_EQ(sketchDC.colour, keep);
    }
    SetDrawColor(20);
    double x = 0, y = 0;
    DrawConstraint(0, *h, &x, &y);
    EXPECT_EQ(sketchDC.colour, 20) << "a hit test never changes the colour";
}

TEST_F(ConstraintDrawTest, HorizontalOnOneSegmentIsAnUnderscoreTwentyPixelsAboveItsMiddle)
{
    SketchConstraint* h;
    HorizontalSegment(&h);
    Surface s(400, 300);
    SetDrawColor(20);
    DrawConstraint(1, *h, nullptr, nullptr);
    // Text top-left at centred (0, 20): client (200, 130); nothing below the segment.
    EXPECT_GT(s.Count(Pal(20), 200, 130, 215, 150), 2);
    EXPECT_EQ(s.Count(Pal(20), 0, 151, 399, 299), 0);
    // The point (300, 1200) lies 3 pixels right of the text's top-left corner (0, 2000) and 8
    // below it, inside the symbol. A hit there answers the fixed value -10, not a measured length.
    double x = Px(3), y = Px(20) - Px(8);
    EXPECT_NEAR(DrawConstraint(0, *h, &x, &y), -10, 1e-9);
}

TEST_F(ConstraintDrawTest, HorizontalBetweenTwoEntitiesDrawsTicksPointingAtEachOtherInEitherOrder)
{
    const hEntity a = sketch.Segment(-10000, 0, -5000, 5000);
    const hEntity b = sketch.Segment(10000, 0, 5000, 5000);
    for (bool swapped : {false, true}) {
        // The second round adds another constraint beside the first, but DrawConstraint draws just
        // the one it is given, so the rounds don't mix.
        SketchConstraint& h = sketch.Constraint(CONSTRAINT_HORIZONTAL);
        h.pointA = swapped ? PointKey(b, 0) : PointKey(a, 0);
        h.pointB = swapped ? PointKey(a, 0) : PointKey(b, 0);
        Surface s(400, 300);
        SetDrawColor(20);
        DrawConstraint(1, h, nullptr, nullptr);
        // Left point at client x 100: its block from 110 to 116; the right one from 284 to 290.
        EXPECT_EQ(s.At(113, 150), Pal(20)) << swapped;
        EXPECT_EQ(s.At(287, 150), Pal(20)) << swapped;
        // The block alone doesn't show which way a tick points; the dark pixel on the outer side
        // of each point does. With the points swapped the result must be the same, so the
        // direction follows the positions and not the roles of pointA and pointB.
        EXPECT_EQ(s.At(95, 150), RGB(0, 0, 0)) << "the left tick points right";
        EXPECT_EQ(s.At(305, 150), RGB(0, 0, 0)) << "the right tick points left";
        // x is -8700, client column 113: the middle of the left block.
        double x = -10000 + Px(13), y = 0;
        EXPECT_NEAR(DrawConstraint(0, h, &x, &y), -10, 1e-9);
    }
}

TEST_F(ConstraintDrawTest, APointMarkerIsHitOnItsCircle)
{
    sketch.Segment(0, 0, 10000, 0);
    SketchConstraint& c = sketch.Constraint(CONSTRAINT_POINT_ON_LINE);
    c.pointA = PointKey(1, 0);
    double x = Px(5), y = 0;
    EXPECT_NEAR(DrawConstraint(0, c, &x, &y), 0, 1e-9);
    // At the centre the distance is the radius, 500, and not 0: it is measured to the circle's
    // line, from inside as well.
    x = 0;
    EXPECT_NEAR(DrawConstraint(0, c, &x, &y), Px(5), 1e-9);
}

TEST_F(ConstraintDrawTest, EqualLengthWritesItsIdAThirdFromEachEnd)
{
    const hEntity a = sketch.Segment(-15000, 6000, 15000, 6000);
    const hEntity b = sketch.Segment(-15000, -6000, 15000, -6000);
    SK->constraintCount = 11;   // the next id is 12
    for (int i = 0; i < 11; ++i) {
        // The count was raised by hand, so the slots below it must be filled by hand too: slot i
        // gets id i + 1, which makes 11 the highest id.
        SK->constraints[i] = SketchConstraint{};
        SK->constraints[i].id = i + 1;
        SK->constraints[i].kind = CONSTRAINT_HORIZONTAL;
        SK->constraints[i].flags = CONSTRAINT_HIDDEN;
    }
    SketchConstraint& c = sketch.Constraint(CONSTRAINT_EQUAL_LENGTH);
    c.entityA = a;
    c.entityB = b;
    EXPECT_EQ(c.id, 12u);
    Surface s(400, 300);
    SetDrawColor(20);
    DrawConstraint(1, c, nullptr, nullptr);
    SIZE ext;
    MeasureText("L12", 0, &ext);
    // (S0 + 2 S1) / 3 = (5000, +-6000): client (250, 90) and (250, 210).
    EXPECT_GT(s.Count(Pal(20), 250, 90, 250 + ext.cx, 90 + ext.cy), 5);
    EXPECT_GT(s.Count(Pal(20), 250, 210, 250 + ext.cx, 210 + ext.cy), 5);
    // Each segment carries a single mark, at two thirds of its length. The place at one third, x =
    // -5000 or client column 150, must stay dark.
    EXPECT_EQ(s.Count(Pal(20), 0, 0, 240, 299), 0);
}

TEST_F(ConstraintDrawTest, ParallelWithAPointDrawsOnlyTheTangencyT)
{
    const hEntity a = sketch.Segment(-15000, 0, 15000, 0);
    const hEntity c0 = sketch.Circle(0, 5000, 5000);
    SketchConstraint& c = sketch.Constraint(CONSTRAINT_PARALLEL);
    c.entityA = a;
    // A point in place of a second line selects the tangency form. Key 0 of the circle is its
    // centre (0, 5000), client (200, 100), from which the T's place is counted.
    c.pointB = PointKey(c0, 0);
    Surface s(400, 300);
    SetDrawColor(20);
    DrawConstraint(1, c, nullptr, nullptr);
    // The T at the point moved by (px(10), px(20)): client (210, 80); nothing along the segment.
    EXPECT_GT(s.Count(Pal(20), 205, 75, 230, 100), 2);
    EXPECT_EQ(s.Count(Pal(20), 0, 120, 399, 299), 0);
    double x = -15000 + 10000, y = 0;   // on the segment's mark
    // The T's corner is at (1000, 7000), far from (-5000, 0), so a distance above 1000, or 10
    // pixels, shows that no mark on the segment answers.
    EXPECT_GT(DrawConstraint(0, c, &x, &y), 1000) << "the segment side is never nearest";
}

TEST_F(ConstraintDrawTest, TheAnchorModeOfASymbolIsAnInternalErrorReportedThreeTimes)
{
    SketchConstraint* h;
    HorizontalSegment(&h);
    double x, y;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(DrawConstraint(2, *h, &x, &y), kNoHit);
    // Five calls leave three boxes: further reports of the same error are dropped, yet each call
    // still returns kNoHit.
    ASSERT_EQ(sketch.boxes.size(), 3u);
    EXPECT_EQ(sketch.boxes[0], "Erreur interne dans le fichier .\\draw_constraint ligne 269");
    // Works on a copy, so the constraint in the sketch keeps its kind. The new box shows that the
    // limit of three is not shared between different errors.
    SketchConstraint bad = *h;
    bad.kind = 25;
    EXPECT_EQ(DrawConstraint(1, bad, &x, &y), kNoHit);
    EXPECT_EQ(sketch.boxes.back(), "Erreur interne dans le fichier .\\draw_constraint ligne 1425");
}

TEST_F(ConstraintDrawTest, ANewDistanceHasItsAnchorFiftyPixelsRightOfTheMiddleAndItsLineBrokenByTheText)
{
    const hEntity a = sketch.Segment(0, 0, 10000, 0);
    SketchConstraint& d = sketch.Constraint(CONSTRAINT_PT_PT_DISTANCE);
    d.pointA = PointKey(a, 0);
    d.pointB = PointKey(a, 1);
    d.value = 10000;
    EXPECT_NEAR(d.labelX, Px(50), 1e-9);
    d.labelX = -Px(5);   // the text between the points
    double x = 0, y = 0;
    EXPECT_EQ(DrawConstraint(2, d, &x, &y), 0);
    // The anchor is the middle of the two points plus the label offset: 5000 - 500 = 4500.
    EXPECT_NEAR(x, 5000 - Px(5), 1e-9);
    EXPECT_NEAR(y, 0, 1e-9);
    // The hit distance: 0 within px(10) of the point px(20) right of the anchor.
    double hx = x + Px(20) + Px(9), hy = y;
    EXPECT_EQ(DrawConstraint(0, d, &hx, &hy), 0);
    // The zone is centred on 4500 + 2000 = 6500 with radius 1000. A point 1500 from that centre is
    // therefore 500 outside, while the 900 tried before lay inside.
    hx = x + Px(20) + Px(15);
    EXPECT_NEAR(DrawConstraint(0, d, &hx, &hy), Px(5), 1e-9);
    Surface s(400, 300);
    SetDrawColor(20);
    DrawConstraint(1, d, nullptr, nullptr);
    SIZE ext;
    MeasureText("10", 0, &ext);
    // The dimension line half a text height below the points (client row 150 + cy/2).
    const int row = 150 + ext.cy / 2;
    EXPECT_EQ(s.At(205, row), Pal(20)) << "near the start";
    EXPECT_EQ(s.At(295, row), Pal(20)) << "near the end";
    // The anchor's client column: 200 for the origin, 50 to the middle, 5 back for the label, so
    // 245. Column 244 falls in the gap and 241 is on the line again.
    const int textLeft = 200 + 50 - 5;
    EXPECT_NE(s.At(textLeft - 1, row), Pal(20)) << "broken by the gap";
    EXPECT_NE(s.At(textLeft + ext.cx + 1, row), Pal(20)) << "broken by the gap";
    EXPECT_EQ(s.At(textLeft - 4, row), Pal(20)) << "the line up to the gap";
}

// Whether the dimension's drawing holds exactly the text's pixels at the anchor (drawn alone
// on a second surface), whatever the font.
bool TextAt(const Surface& drawn, double lx, double ly, const char* text)
{
    // Being the newest surface, this one takes the text, while the pixels of drawn stay as they
    // were.
    Surface alone(drawn.w, drawn.h);
    SetDrawColor(20);
    DrawTextF(ToScreenX(lx), ToScreenY(ly), 0, "%s", text);
    SIZE ext;
    MeasureText(text, 0, &ext);
    const int x0 = ToScreenX(lx) + drawn.w / 2, y0 = drawn.h / 2 - ToScreenY(ly);
    int lit = 0;
    for (int y = y0; y < y0 + ext.cy; ++y)
        for (int x = x0; x < x0 + ext.cx; ++x) {
            const bool a = alone.At(x, y) == Pal(20);
            lit += a;
            // Only pixels lit in the lone text must be lit in the drawing; extra ones, such as a
            // dimension line nearby, don't count against it.
            if (a && drawn.At(x, y) != Pal(20))
                return false;
        }
    // Without a minimum, a text that lit nothing would match any drawing.
    return lit > 5;
}

TEST_F(ConstraintDrawTest, DimensionTextsRadiusDiameterAndTheDistanceToAnAxisDoubled)
{
    const hEntity c0 = sketch.Circle(0, 0, 10000);
    SketchConstraint& r = sketch.Constraint(CONSTRAINT_RADIUS);
    r.entityA = c0;
    // A radius constraint stores the diameter, so 20000 reads R10 and, with the diameter flag,
    // D20.
    r.value = 20000;
    r.labelX = 12000;
    r.labelY = 8000;
    {
        Surface s(400, 300);
        SetDrawColor(20);
        DrawConstraint(1, r, nullptr, nullptr);
        EXPECT_TRUE(TextAt(s, 12000, 8000, "R10"));
        EXPECT_FALSE(TextAt(s, 12000, 8000, "D20"));
    }
    r.flags = CONSTRAINT_DIAMETER;
    {
        Surface s(400, 300);
        SetDrawColor(20);
        DrawConstraint(1, r, nullptr, nullptr);
        EXPECT_TRUE(TextAt(s, 12000, 8000, "D20"));
    }
    // A point 3 mm from the datum's vertical axis shown as a diameter: 6.
    const hEntity p = sketch.Point(3000, 5000);
    SketchConstraint& d = sketch.Constraint(CONSTRAINT_PT_LINE_DISTANCE);
    d.pointA = PointKey(p, 0);
    d.lineB = PointKey(REFERENCE_ENTITY, 1);
    d.value = 3000;
    d.flags = CONSTRAINT_DIAMETER;
    d.labelX = 0;
    d.labelY = 4000;
    double lx, ly;
    // The label is an offset, not a position, so the place where the text must stand is asked from
    // the anchor mode.
    DrawConstraint(2, d, &lx, &ly);
    Surface s(400, 300);
    SetDrawColor(20);
    DrawConstraint(1, d, nullptr, nullptr);
    EXPECT_TRUE(TextAt(s, lx, ly, "6"));
    // The figure spans from the point to its mirror image across the axis (x = -3 mm).
    EXPECT_GT(s.Count(Pal(20), X(-3000) - 1, 0, X(-3000) + 1, 299), 0);
    // Column 180 lies between the mirror image at 170 and the axis at 200, so it is lit only if
    // the line goes on past the axis.
    EXPECT_GT(s.Count(Pal(20), X(-2000), 0, X(-2000), 299), 0) << "the dimension line crosses the axis";
    EXPECT_EQ(s.Count(Pal(20), 0, 0, X(-3000) - 20, 299), 0) << "nothing beyond the mirror image";
}

TEST_F(ConstraintDrawTest, ADiameterDimensionReadsRadiusOrDiameter)
{
    const hEntity c0 = sketch.Circle(0, 0, 10000);
    SketchConstraint& r = sketch.Constraint(CONSTRAINT_RADIUS);
    r.entityA = c0;
    r.value = 20000;
    r.labelX = 15000;
    SIZE radius, diameter;
    MeasureText("R10", 0, &radius);
    Surface s(400, 300);
    SetDrawColor(20);
    DrawConstraint(1, r, nullptr, nullptr);
    // The text at the anchor (15000, 0): client (350, 150).
    EXPECT_GT(s.Count(Pal(20), 350, 150, 350 + radius.cx, 150 + radius.cy), 5);
    double x = 0, y = 0;
    DrawConstraint(2, r, &x, &y);
    // The label counts from the circle's centre, here the origin, so the anchor equals the label
    // itself.
    EXPECT_NEAR(x, 15000, 1e-9) << "the anchor, not the text's centre";
    r.flags = CONSTRAINT_DIAMETER;
    MeasureText("D20", 0, &diameter);
    EXPECT_EQ(radius.cx, diameter.cx);
}

TEST_F(ConstraintDrawTest, ScaleAndAngleAnchors)
{
    const hEntity a = sketch.Segment(0, 0, 10000, 0);
    const hEntity b = sketch.Segment(0, 0, -5000, 8660.254037844386);
    SketchConstraint& ang = sketch.Constraint(CONSTRAINT_LINE_LINE_ANGLE);
    ang.entityA = a;
    ang.entityB = b;
    // The lines run at 0 and 120 degrees; 60 is the supplement, the other angle between the same
    // two lines.
    ang.value = 60;
    ang.labelX = 3000;
    ang.labelY = 4000;
    double x = 0, y = 0;
    EXPECT_EQ(DrawConstraint(2, ang, &x, &y), 0);
    EXPECT_NEAR(x, 3000, 1e-6);
    EXPECT_NEAR(y, 4000, 1e-6);
    SketchConstraint& sc = sketch.Constraint(CONSTRAINT_SCALE_MM);
    sc.entityA = a;
    sc.labelX = 0;
    sc.labelY = 0;
    // The scale's anchor is the origin here, and its hit zone is centred 40 pixels to the right,
    // at 4000. The point at 5900 is 1900 away, just inside the radius of 2000.
    double hx = Px(40) + Px(19), hy = 0;
    EXPECT_EQ(DrawConstraint(0, sc, &hx, &hy), 0) << "px(20) of px(40) for the scale";
    Surface s(400, 300);
    SetDrawColor(20);
    DrawConstraint(1, ang, nullptr, nullptr);
    EXPECT_GT(s.Count(Pal(20)), 30) << "the arc and the text";
}

TEST_F(ConstraintDrawTest, SolveAndRedrawFollowsTheSolveMode)
{
    const hEntity a = sketch.Segment(0, 0, 10000, 3000);
    SketchConstraint& h = sketch.Constraint(CONSTRAINT_HORIZONTAL);
    h.pointA = PointKey(a, 0);
    h.pointB = PointKey(a, 1);
    solveMode = SOLVE_MANUAL;
    SolveAndRedraw(0);
    double x, y;
    SketchGetPoint(PointKey(a, 1), &x, &y);
    // An exact comparison, because in manual mode the call must not move the point at all. This
    // case comes first, while the sketch is still unsolved.
    EXPECT_EQ(y, 3000);
    solveMode = SOLVE_SUSPENDED;
    SolveAndRedraw(0);
    // A call in suspended mode switches back to automatic and solves at once.
    EXPECT_EQ(solveMode, SOLVE_AUTO);
    SketchGetPoint(PointKey(a, 1), &x, &y);
    double x0, y0;
    SketchGetPoint(PointKey(a, 0), &x0, &y0);
    // Compared with the other end and not with a fixed height, since the constraint only asks that
    // both be level and the solver may move either.
    EXPECT_NEAR(y, y0, 1e-6);
}

}  // namespace
