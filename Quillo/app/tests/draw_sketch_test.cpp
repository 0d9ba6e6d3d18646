// The paint of entities by pixels: colours by layer and kind, marks of points, free points,
// the hover and selection passes, and what the show switches hide.
#include "QuilloTestKit.h"

#include "Quillo/app/QuilloView.h"
#include "Quillo/app/draw_sketch.h"

namespace {

// One pixel per 100 micrometres, origin at the centre of a 400 x 300 surface.
struct DrawTest : ::testing::Test {
    TestSketch sketch;
    void SetUp() override
    {
        viewScale = 0.01;
        viewOriginX = viewOriginY = 0;
    }
    // Client pixel of a model point on a w x h surface.
    static int X(double x, int w = 400) { return ToScreenX(x) + w / 2; }
    static int Y(double y, int h = 300) { return h / 2 - ToScreenY(y); }
};

TEST_F(DrawTest, EdgesTakeTheColourOfTheirLayerAndKind)
{
    sketch.AddLayer(2);
    sketch.Segment(-15000, 5000, 15000, 5000);          // active layer, solid colour 0
    sketch.Segment(-15000, -5000, 15000, -5000, 1, 1);  // construction: dash-dot 0x15
    sketch.Segment(-15000, -10000, 15000, -10000, 2);   // other layer: 0x16
    Surface s(400, 300);
    DrawSketch(nullptr);
    EXPECT_EQ(s.At(X(0), Y(5000)), Pal(0));
    EXPECT_EQ(s.At(X(3000), Y(5000)), Pal(0));
    // Dash-dot: colour 0x15 with gaps along the row.
    const int row = Y(-5000);
    const int on = s.Count(Pal(0x15), X(-10000), row, X(10000), row);
    EXPECT_GT(on, 50);
    EXPECT_LT(on, X(10000) - X(-10000)) << "a dash-dot line has gaps";
    EXPECT_EQ(s.At(X(0), Y(-10000)), Pal(0x16));
    // The datum's axes in 0x13 (dash-dot through the origin), its origin square too.
    EXPECT_GT(s.Count(Pal(0x13), X(-14000), Y(0), X(-6000), Y(0)), 20);
}

TEST_F(DrawTest, PointMarksAndPointEntities)
{
    const hEntity seg = sketch.Segment(-10000, 0, 10000, 0);
    (void)seg;
    sketch.Point(0, 10000);
    Surface s(400, 300);
    DrawSketch(nullptr);
    // The segment's start as the filled square (x - 2, y - 3) to (x + 3, y + 2) in centred
    // pixels: client x from X - 2 to X + 2, client y from Y - 2 to Y + 2.
    const int px = X(-10000), py = Y(0);
    EXPECT_EQ(s.At(px - 2, py - 1), Pal(0x12));
    EXPECT_EQ(s.At(px + 2, py + 2), Pal(0x12));
    EXPECT_NE(s.At(px + 3, py), Pal(0x12));
    // The POINT entity as an X of +-5 pixels.
    const int qx = X(0), qy = Y(10000);
    EXPECT_EQ(s.At(qx + 3, qy - 3), Pal(0x12));
    EXPECT_EQ(s.At(qx - 3, qy - 3), Pal(0x12));
    EXPECT_NE(s.At(qx, qy - 4), Pal(0x12)) << "no square on a POINT entity";
}

TEST_F(DrawTest, HiddenConstructionsLeaveTheFreePointMarks)
{
    CQuilloView view;
    const hEntity seg = sketch.Segment(-10000, 0, 10000, 0);
    sketch.Segment(-10000, 5000, 10000, 5000, 1, 1);
    // The solver left the start's x free.
    SketchFindParam(PointX(PointKey(seg, 0)))->assumed = ASSUMED_MARK;
    {
        Surface s(400, 300);
        DrawSketch(nullptr);
        EXPECT_EQ(s.At(X(-10000), Y(0) - 1), Pal(0x19)) << "free point over its mark";
        EXPECT_GT(s.Count(Pal(0x15)), 0);
    }
    view.showConstructions = 0;
    {
        Surface s(400, 300);
        DrawSketch(nullptr);
        EXPECT_EQ(s.Count(Pal(0x12)), 0) << "no point marks";
        EXPECT_EQ(s.Count(Pal(0x13)), 0) << "no datum lines";
        EXPECT_EQ(s.At(X(-10000), Y(0) - 1), Pal(0x19));
        EXPECT_GT(s.Count(Pal(0x15)), 0) << "construction entities' edges stay";
    }
    MarkUnsolved();
    {
        Surface s(400, 300);
        DrawSketch(nullptr);
        EXPECT_EQ(s.Count(Pal(0x19)), 0);
    }
}

TEST_F(DrawTest, SelectionIsDrawnLastOverTheHover)
{
    const hEntity a = sketch.Segment(-10000, 2000, 10000, 2000);
    const hEntity b = sketch.Segment(-10000, -2000, 10000, -2000);
    hoverItem.kind = PICK_ENTITY;
    hoverItem.entityId = a;
    SelectionItem sel;
    sel.kind = PICK_ENTITY;
    sel.entityId = a;
    selection.push_back(sel);
    Surface s(400, 300);
    DrawSketch(nullptr);
    EXPECT_EQ(s.At(X(0), Y(2000)), Pal(0x11));
    EXPECT_EQ(s.At(X(0), Y(-2000)), Pal(0));
    selection.clear();
    hoverItem.entityId = b;
    Surface t(400, 300);
    DrawSketch(nullptr);
    EXPECT_EQ(t.At(X(0), Y(-2000)), Pal(0x10));
}

TEST_F(DrawTest, AConstraintOnAnotherLayerIsNotDrawn)
{
    sketch.AddLayer(2);
    const hEntity a = sketch.Segment(-10000, 0, 10000, 0);
    SketchConstraint& h = sketch.Constraint(CONSTRAINT_HORIZONTAL);
    h.pointA = PointKey(a, 0);
    h.pointB = PointKey(a, 1);
    {
        Surface s(400, 300);
        DrawSketch(nullptr);
        EXPECT_GT(s.Count(Pal(20)), 3) << "the \"_\" above the middle";
    }
    SK->constraints[0].layer = 2;
    Surface s(400, 300);
    DrawSketch(nullptr);
    EXPECT_EQ(s.Count(Pal(20)), 0);
}

TEST_F(DrawTest, APendingSolveRunsOnceInAutomaticMode)
{
    const hEntity a = sketch.Segment(0, 0, 10000, 3000);
    SketchConstraint& h = sketch.Constraint(CONSTRAINT_HORIZONTAL);
    h.pointA = PointKey(a, 0);
    h.pointB = PointKey(a, 1);
    solveMode = SOLVE_AUTO;
    solvePending = 1;
    Surface s(400, 300);
    DrawSketch(nullptr);
    EXPECT_EQ(solvePending, 0);
    double x0, y0, x1, y1;
    SketchGetPoint(PointKey(a, 0), &x0, &y0);
    SketchGetPoint(PointKey(a, 1), &x1, &y1);
    EXPECT_NEAR(y0, y1, 1e-6);
}

}  // namespace
