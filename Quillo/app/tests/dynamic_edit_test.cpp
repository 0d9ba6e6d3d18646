// The dynamic edit box on a view of known scale (one pixel is 100 um) and origin: fitting,
// the handles' hit tests, drags, typed values, the rotation's square snap and the undo steps.
#include "QuilloTestKit.h"

#include "Quillo/app/DynamicEditBox.h"
#include "Quillo/app/QuilloView.h"
#include "Quillo/app/tools.h"
#include "Quillo/curve.h"
#include "Quillo/undoredo.h"

#include <cmath>

namespace {

struct BoxSketch : TestSketch {
    CQuilloView view;
    BoxSketch()
    {
        viewScale = 0.01;
        viewOriginX = viewOriginY = 0;
        viewClientWidth = 800;
        viewClientHeight = 600;
        mode = MODE_DYNAMIC_EDIT;
        UndoReset();
        SketchEditFrame() = DynamicEditBox();
    }
    ~BoxSketch()
    {
        mode = TOOL_IDLE;
        viewScale = 72.0 / 25400.0;
    }
    static void Select(int kind, uint32_t id)
    {
        SelectionItem s;
        s.kind = kind;
        if (kind == PICK_POINT)
            s.pointId = id;
        else if (kind == PICK_ENTITY)
            s.entityId = id;
        else if (kind == PICK_LINE)
            s.lineId = id;
        else
            s.constraintId = id;
        s.tHigh = 1;
        selection.push_back(s);
    }
    static DynamicEditBox& Fit()
    {
        SketchBuildCurves(-1.0);
        SketchEditFrame().Fit();
        return SketchEditFrame();
    }
    static double X(hPoint p)
    {
        double x, y;
        SketchGetPoint(p, &x, &y);
        return x;
    }
    static double Y(hPoint p)
    {
        double x, y;
        SketchGetPoint(p, &x, &y);
        return y;
    }
};

}  // namespace

TEST(DynamicEditBox, EmptySelectionsAndWhatTheFitKeeps)
{
    BoxSketch sk;
    const hEntity pt = sk.Point(1000, 1000);
    const hEntity line = SketchNewEntity(ENTITY_LINE);
    SketchConstraint& c = sk.Constraint(CONSTRAINT_HORIZONTAL);
    (void)c;
    for (const auto& [kind, id] : std::vector<std::pair<int, uint32_t>>{
             {PICK_CONSTRAINT, SK->constraints[0].id}, {PICK_ENTITY, pt}, {PICK_ENTITY, line}}) {
        selection.clear();
        BoxSketch::Select(kind, id);
        EXPECT_TRUE(BoxSketch::Fit().Empty()) << kind;
    }
    // A segment's point leaves the selection; a POINT entity's point stays.
    const hEntity s = sk.Segment(0, 0, 10000, 5000);
    selection.clear();
    BoxSketch::Select(PICK_POINT, PointKey(s, 1));
    BoxSketch::Select(PICK_POINT, PointKey(pt, 0));
    BoxSketch::Select(PICK_ENTITY, s);
    DynamicEditBox& b = BoxSketch::Fit();
    ASSERT_EQ(selection.size(), 2u);
    EXPECT_EQ(selection[0].pointId, PointKey(pt, 0));
    // The segment's outline and a margin of 4 pixels.
    EXPECT_NEAR(b.x0, -400, 1e-6);
    EXPECT_NEAR(b.y0, -400, 1e-6);
    EXPECT_NEAR(b.x2, 10400, 1e-6);
    EXPECT_NEAR(b.y2, 5400, 1e-6);
    EXPECT_EQ(b.x1, b.x2);
    EXPECT_EQ(b.y3, b.y2);
}

TEST(DynamicEditBox, HandleHitsAndModes)
{
    BoxSketch sk;
    const hEntity s = sk.Segment(0, 0, 20000, 10000);
    BoxSketch::Select(PICK_ENTITY, s);
    DynamicEditBox& b = BoxSketch::Fit();
    // c0 at pixel (-4, -4), c1 (204, -4), c2 (204, 104), c3 (-4, 104).
    EXPECT_EQ(b.MouseDown(-4 + 3, -4), 12);
    EXPECT_EQ(b.MouseDown(-4 + 4, -4), 31) << "exactly 4 pixels: no corner, the side";
    EXPECT_EQ(b.MouseDown(204 - 3, 50), 22);
    EXPECT_EQ(b.MouseDown(204, 20), 32);
    EXPECT_EQ(b.MouseDown(100, 50), 40);
    EXPECT_EQ(b.MouseDown(300, 50), 0);
    EXPECT_EQ(b.MouseDown(204, 104 - 2), 14);
    EXPECT_EQ(b.MouseDown(-4, 104 + 3), 13);
    EXPECT_EQ(b.MouseDown(204 + 2, -4), 11);
}

TEST(DynamicEditBox, DragsAndTypedValuesMoveEachEntityOnce)
{
    BoxSketch sk;
    const hEntity s = sk.Segment(0, 0, 20000, 10000);
    const hEntity circle = sk.Circle(10000, 0, 5000);
    const hEntity pt = sk.Point(3000, 4000);
    const hEntity line = SketchNewEntity(ENTITY_LINE);
    SketchSetParam(LineDistance(PointKey(line, 0)), 7000);
    SketchConstraint& d = sk.Constraint(CONSTRAINT_PT_PT_DISTANCE);
    d.pointA = PointKey(s, 0);
    d.pointB = PointKey(s, 1);
    d.value = std::hypot(20000, 10000);
    const hConstraint dim = d.id;
    BoxSketch::Select(PICK_ENTITY, s);
    BoxSketch::Select(PICK_ENTITY, circle);
    BoxSketch::Select(PICK_POINT, PointKey(pt, 0));
    BoxSketch::Select(PICK_ENTITY, pt);   // the POINT entity twice: moved once
    BoxSketch::Select(PICK_ENTITY, line);
    BoxSketch::Select(PICK_CONSTRAINT, dim);
    DynamicEditBox& b = BoxSketch::Fit();
    const double w = b.x1 - b.x0, h = b.y3 - b.y0;

    // The inside dragged by (10, -5) pixels through the tool: one undo step.
    pressX = 50;
    pressY = 20;
    ToolButtonDown(50, 20);
    ToolMouseMove(55, 18, true);
    ToolMouseMove(60, 15, true);
    ToolButtonUp(60, 15);
    EXPECT_NEAR(BoxSketch::X(PointKey(s, 1)), 20000 + 1000, 1e-6);
    EXPECT_NEAR(BoxSketch::Y(PointKey(s, 1)), 10000 - 500, 1e-6);
    EXPECT_NEAR(BoxSketch::X(PointKey(pt, 0)), 3000 + 1000, 1e-6);
    EXPECT_NEAR(b.x1 - b.x0, w, 1e-6);
    EXPECT_NEAR(b.y3 - b.y0, h, 1e-6);
    EXPECT_NEAR(SketchGetParam(LineDistance(PointKey(line, 0))), 7000, 1e-9) << "a construction line never moves";
    ASSERT_NE(undoRing, nullptr);
    EXPECT_EQ(undoRing->undoCount, 1);
    OnUndoRedo(ID_EDIT_UNDO);
    EXPECT_NEAR(BoxSketch::X(PointKey(s, 1)), 20000, 1e-6);
    OnUndoRedo(ID_EDIT_REDO);
    // Undo and redo clear the selection: the segment chosen again.
    BoxSketch::Select(PICK_ENTITY, s);
    BoxSketch::Fit();

    // Typed values: 90 on a corner turns a quarter counter-clockwise about the box's centre.
    const double cx = (b.x0 + b.x2) / 2, cy = (b.y0 + b.y2) / 2;
    const double sx = BoxSketch::X(PointKey(s, 0)), sy = BoxSketch::Y(PointKey(s, 0));
    b.MouseDown(ToScreenX(b.x0) + 1, ToScreenY(b.y0));
    ASSERT_EQ(b.mode, 12);
    b.ApplyValue(90);
    EXPECT_NEAR(BoxSketch::X(PointKey(s, 0)), cx - (sy - cy), 1e-6);
    EXPECT_NEAR(BoxSketch::Y(PointKey(s, 0)), cy + (sx - cx), 1e-6);
    // The inside grabbed: a typed number changes nothing.
    const double before = BoxSketch::X(PointKey(s, 0));
    b.MouseDown(ToScreenX(cx), ToScreenY(cy));
    ASSERT_EQ(b.mode, 40);
    b.ApplyValue(3);
    EXPECT_EQ(BoxSketch::X(PointKey(s, 0)), before);
    // 5 on side 2 moves 5000 along x.
    b.mode = 32;
    b.ApplyValue(5);
    EXPECT_NEAR(BoxSketch::X(PointKey(s, 0)), before + 5000, 1e-6);
}

TEST(DynamicEditBox, ScalingIsAboutTheOriginAndKeepsCircleRadii)
{
    BoxSketch sk;
    const hEntity circle = sk.Circle(10000, 0, 5000);
    const hEntity s = sk.Segment(1000, 2000, 3000, -4000);
    SketchConstraint& d = sk.Constraint(CONSTRAINT_PT_PT_DISTANCE);
    d.pointA = PointKey(s, 0);
    d.pointB = PointKey(s, 1);
    d.value = 1;
    const hConstraint dim = d.id;
    BoxSketch::Select(PICK_ENTITY, circle);
    BoxSketch::Select(PICK_ENTITY, s);
    BoxSketch::Select(PICK_CONSTRAINT, dim);
    DynamicEditBox& b = BoxSketch::Fit();
    b.mode = 22;
    b.ApplyValue(2);
    // A selected dimension takes the value the moved geometry measures.
    EXPECT_NEAR(std::fabs(SketchConstraintById(dim)->value), 2 * std::hypot(2000, 6000), 1e-6);
    EXPECT_NEAR(BoxSketch::X(PointKey(circle, 0)), 20000, 1e-6);
    EXPECT_NEAR(SketchGetParam(PointKey(circle, 0)), 5000, 1e-9);
    EXPECT_NEAR(BoxSketch::X(PointKey(s, 0)), 2000, 1e-6);
    EXPECT_NEAR(BoxSketch::Y(PointKey(s, 1)), -8000, 1e-6);
}

TEST(DynamicEditBox, ACornerRotatedNearTheSnapStandsSquare)
{
    BoxSketch sk;
    const hEntity s = sk.Segment(0, 0, 20000, 10000);
    BoxSketch::Select(PICK_ENTITY, s);
    DynamicEditBox& b = BoxSketch::Fit();
    // Grab c1 and move it a little: the side c1-c0 stays within the horizontal snap, and the
    // box keeps its square stand.
    int lx = ToScreenX(b.x1), ly = ToScreenY(b.y1);
    ASSERT_EQ(b.MouseDown(lx, ly), 11);
    b.MouseMove(lx + 1, ly + 2, &lx, &ly);
    EXPECT_NEAR(b.y1, b.y0, 1e-6);
    EXPECT_NEAR(b.x3, b.x0, 1e-6);
    // Far from any snap: turned.
    b.MouseMove(lx, ly + 40, &lx, &ly);
    EXPECT_GT(std::fabs(b.y1 - b.y0), 1000);
}
