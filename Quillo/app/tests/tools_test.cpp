// Picking, the selection commands and the mouse tools, driven headless through the tools'
// handlers with centred pixel positions on a view of known scale (one pixel is 100 um, so
// the pick tolerance of 5 pixels is 500 um) and origin.
#include "QuilloTestKit.h"

#include "Quillo/app/EntityInfoDialog.h"
#include "Quillo/app/draw_constraint.h"
#include "Quillo/app/QuilloView.h"
#include "Quillo/app/draw_sketch.h"
#include "Quillo/app/tools.h"
#include "Quillo/app/win32util.h"
#include "Quillo/QuilloDoc_Serial.h"
#include "Quillo/cipher.h"
#include "Quillo/curve.h"
#include "Quillo/layers.h"
#include "Quillo/undoredo.h"
#include "Quillo/utilgeom.h"
#include "geometry/GeomBuild.h"

#include "base/timeutil.h"

#include <cmath>

namespace {

struct ToolSketch : TestSketch {
    CQuilloView view;
    ToolSketch()
    {
        viewScale = 0.01;
        viewOriginX = viewOriginY = 0;
        viewClientWidth = 800;
        viewClientHeight = 600;
        solveMode = SOLVE_AUTO;
        mode = TOOL_IDLE;
        buttonDrag = pendingMode = 0;
        placement = ToolPlacement();
        pressX = pressY = 0;
        UndoReset();
        SketchGeometryInit();
        SetShiftStateHook([] { return false; });
    }
    ~ToolSketch()
    {
        SetShiftStateHook(nullptr);
        SketchGeometryExit();
        SetGeomBuild(GeomBuild::Main);
        mode = TOOL_IDLE;
        placement = ToolPlacement();
        viewScale = 72.0 / 25400.0;
    }
    static void Edges() { SketchBuildCurves(-1.0); }
    // Pixels of a model position.
    static int Px(double x) { return ToScreenX(x); }
    static int Py(double y) { return ToScreenY(y); }
    static void Click(double x, double y)
    {
        Edges();
        pressX = Px(x);
        pressY = Py(y);
        ToolMouseMove(Px(x), Py(y), false);
        ToolButtonDown(Px(x), Py(y));
        ToolButtonUp(Px(x), Py(y));
    }
    static void Hover(double x, double y, int flags = PICK_ALL)
    {
        Edges();
        PickAt(Px(x), Py(y), flags);
    }
    // The sketch's records byte for byte (entities, constraints, layers) and every
    // parameter's id and value (the solver's scratch fields left out).
    std::vector<uint8_t> Tables() const
    {
        std::vector<uint8_t> out;
        auto put = [&](const void* p, size_t n) {
            const auto* b = static_cast<const uint8_t*>(p);
            out.insert(out.end(), b, b + n);
        };
        put(&SK->entityCount, sizeof SK->entityCount);
        put(SK->entities, sizeof(SketchEntity) * static_cast<size_t>(SK->entityCount));
        put(&SK->constraintCount, sizeof SK->constraintCount);
        put(SK->constraints, sizeof(SketchConstraint) * static_cast<size_t>(SK->constraintCount));
        put(&SK->layerCount, sizeof SK->layerCount);
        put(SK->layers, sizeof(SketchLayer) * static_cast<size_t>(SK->layerCount));
        // The parameters' ids (their values are compared by Values: a solve again after the
        // undo may take a last Newton step below the solver's residual).
        std::vector<hParam> ids;
        for (int i = 0; i < SK->paramCount; ++i)
            ids.push_back(SK->params[i].id);
        std::sort(ids.begin(), ids.end());
        put(ids.data(), sizeof(hParam) * ids.size());
        return out;
    }
    static std::vector<std::pair<hParam, double>> Values()
    {
        std::vector<std::pair<hParam, double>> v;
        for (int i = 0; i < SK->paramCount; ++i)
            v.emplace_back(SK->params[i].id, SK->params[i].value);
        std::sort(v.begin(), v.end());
        return v;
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
    std::vector<const SketchEntity*> OfKind(int kind) const
    {
        std::vector<const SketchEntity*> v;
        for (int i = 0; i < SK->entityCount; ++i)
            if (SK->entities[i].kind == kind)
                v.push_back(&SK->entities[i]);
        return v;
    }
    static void SelectEntity(hEntity e, double x = 0, double y = 0)
    {
        SelectionItem s;
        s.kind = PICK_ENTITY;
        s.entityId = e;
        s.x = x;
        s.y = y;
        s.tHigh = 1.0;
        selection.push_back(s);
    }
    // The command is one undo step, which undo reverses byte for byte.
    void ExpectOneUndoStep(const std::vector<uint8_t>& before, int line = __builtin_LINE())
    {
        SCOPED_TRACE(line);
        ASSERT_EQ(undoRing ? undoRing->undoCount : 0, 1);
        OnUndoRedo(ID_EDIT_UNDO);
        EXPECT_TRUE(Tables() == before);
        const auto now = Values();
        ASSERT_EQ(now.size(), valuesBefore.size());
        for (size_t i = 0; i < now.size(); ++i)
            EXPECT_NEAR(now[i].second, valuesBefore[i].second, 0.01) << std::hex << now[i].first;
    }
    // Tables() and the parameter values before a command.
    std::vector<uint8_t> Before()
    {
        valuesBefore = Values();
        return Tables();
    }
    std::vector<std::pair<hParam, double>> valuesBefore;
};

}  // namespace

TEST(Picking, PointsNearerByMoreThanTenUnitsWinAndTheDatumGivesWay)
{
    // The cursor at C; the first point made comes first in the point list (after the datum's
    // origin), the tolerance is 500 units.
    struct Case {
        const char* name;
        double cx, cy;      // cursor
        double d1, d2;      // distances of the first and the second point (above and below C)
        int expected;       // 0 the datum's origin, 1 the first point, 2 the second
    };
    const Case cases[] = {
        {"datum gives way to a point 5 farther", 0, 200, 205, 10000, 1},
        {"datum stays before a point 15 farther", 0, 200, 215, 10000, 0},
        {"5 nearer is not enough", 10000, 0, 300, 295, 1},
        {"15 nearer wins", 10000, 0, 300, 285, 2},
        {"farther never", 10000, 0, 300, 310, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToolSketch sk;
        const hEntity p1 = sk.Point(c.cx, c.cy + c.d1);
        const hEntity p2 = sk.Point(c.cx, c.cy - c.d2);
        ToolSketch::Hover(c.cx, c.cy, PICK_POINTS);
        ASSERT_EQ(hoverItem.kind, PICK_POINT);
        const hPoint want = c.expected == 0 ? PointKey(REFERENCE_ENTITY, 0) : c.expected == 1 ? PointKey(p1, 0) : PointKey(p2, 0);
        EXPECT_EQ(hoverItem.pointId, want);
        EXPECT_EQ(hoverItem.x, c.cx);
        EXPECT_EQ(hoverItem.entityId, 0u);
    }
}

TEST(Picking, TheActiveLayerTheClassOrderAndTheHiddenClasses)
{
    ToolSketch sk;
    sk.AddLayer(2);
    // A point on layer 2 nearer than the one on the active layer never wins.
    const hEntity near = sk.Point(10000, 100);
    SketchEntityById(near)->layer = 2;
    const hEntity far = sk.Point(10000, 400);
    ToolSketch::Hover(10000, 0, PICK_POINTS);
    EXPECT_EQ(hoverItem.pointId, PointKey(far, 0));

    // A segment's end: the point comes before the segment; the segment before a
    // construction line through the same place.
    const hEntity seg = sk.Segment(20000, 0, 40000, 0);
    ToolSketch::Hover(20000, 100);
    EXPECT_EQ(hoverItem.kind, PICK_POINT);
    ToolSketch::Hover(30000, 100);   // the datum's x axis runs along the segment too
    EXPECT_EQ(hoverItem.kind, PICK_ENTITY);
    EXPECT_EQ(hoverItem.entityId, seg);
    ToolSketch::Hover(60000, 100);
    EXPECT_EQ(hoverItem.kind, PICK_LINE);
    EXPECT_EQ(hoverItem.lineId, PointKey(REFERENCE_ENTITY, 0));
    // An edge is tested only inside its box grown by 4 tolerances: the datum axis answers
    // beyond the segment's end, the segment does not.
    ToolSketch::Hover(40000 + 4 * 500 + 100, 100, PICK_ENTITIES);
    EXPECT_EQ(hoverItem.kind, PICK_NONE);

    // Constructions hidden: no point and no construction line.
    sk.view.showConstructions = 0;
    ToolSketch::Hover(10000, 400);
    EXPECT_NE(hoverItem.kind, PICK_POINT);
    ToolSketch::Hover(60000, 100);
    EXPECT_EQ(hoverItem.kind, PICK_NONE);
    sk.view.showConstructions = 1;

    // A dimension's label comes before the entity under it; hidden constraints give none.
    SketchConstraint& d = sk.Constraint(CONSTRAINT_PT_PT_DISTANCE);
    d.pointA = PointKey(seg, 0);
    d.pointB = PointKey(seg, 1);
    d.value = 20000;
    d.labelX = 0;
    d.labelY = 0;
    double lx = 30000, ly = 0;
    DrawConstraint(2, d, &lx, &ly);
    lx += ToModelLength(20);   // the label's text begins 20 pixels right of its anchor
    ToolSketch::Hover(lx, ly);
    EXPECT_EQ(hoverItem.kind, PICK_CONSTRAINT);
    sk.view.showConstraints = 0;
    ToolSketch::Hover(lx, ly);
    EXPECT_NE(hoverItem.kind, PICK_CONSTRAINT);
}

TEST(Picking, WhileASegmentIsPlacedItsEdgeAndMovingEndAreNotPicked)
{
    ToolSketch sk;
    StartTool(TOOL_SEGMENT);
    ToolSketch::Click(10000, 10000);
    ASSERT_EQ(mode, MODE_PLACE_POINT);
    const hPoint moving = placement.movingPoint;
    ToolMouseMove(ToolSketch::Px(20000), ToolSketch::Py(15000), false);
    ToolSketch::Hover(20000, 15000);
    EXPECT_NE(hoverItem.pointId, moving);
    ToolSketch::Hover(15000, 12500);   // the middle of the segment being placed
    EXPECT_NE(hoverItem.kind, PICK_ENTITY);
}

TEST(Selection, ClickingASelectedPointOrPieceAgainRemovesIt)
{
    ToolSketch sk;
    const hEntity p = sk.Point(5000, 5000);
    ToolSketch::Click(5000, 5000);
    ASSERT_EQ(selection.size(), 1u);
    EXPECT_EQ(selection[0].pointId, PointKey(p, 0));
    ToolSketch::Click(5000, 5000);
    EXPECT_TRUE(selection.empty());

    // Pieces for deletion: a segment crossed at x = 10 and x = 20.
    const hEntity s = sk.Segment(0, 0, 30000, 0);
    sk.Segment(10000, -5000, 10000, 5000);
    sk.Segment(20000, -5000, 20000, 5000);
    sk.view.pendingCommand = PENDING_DELETE;
    ToolSketch::Click(15000, 0);
    ASSERT_EQ(selection.size(), 1u);
    EXPECT_EQ(selection[0].entityId, s);
    EXPECT_EQ(selection[0].isPiece, 1);
    EXPECT_NEAR(selection[0].tLow, 1.0 / 3, 1e-6);
    EXPECT_NEAR(selection[0].tHigh, 2.0 / 3, 1e-6);
    ToolSketch::Click(5000, 0);   // another piece of the same segment
    EXPECT_EQ(selection.size(), 2u);
    ToolSketch::Click(16000, 0);   // inside the first piece: removed
    ASSERT_EQ(selection.size(), 1u);
    EXPECT_NEAR(selection[0].tHigh, 1.0 / 3, 1e-6);
}

TEST(SelectionCommands, DeletingPiecesLeavesTheRestAsNewEntities)
{
    {
        ToolSketch sk;
        const hEntity s = sk.Segment(0, 0, 30000, 0);
        sk.Segment(10000, -5000, 10000, 5000);
        sk.Segment(20000, -5000, 20000, 5000);
        SketchSolve();
        const auto before = sk.Before();
        sk.view.pendingCommand = PENDING_DELETE;
        ToolSketch::Click(15000, 0);
        sk.view.pendingCommand = PENDING_NONE;
        SelectionCommand(SEL_DELETE);
        EXPECT_EQ(SketchEntityById(s), nullptr);
        const auto segs = sk.OfKind(ENTITY_SEGMENT);
        ASSERT_EQ(segs.size(), 4u);
        // The two new segments end on the crossings.
        std::vector<std::pair<double, double>> spans;
        for (const SketchEntity* e : segs) {
            const double y0 = ToolSketch::Y(PointKey(e->id, 0)), y1 = ToolSketch::Y(PointKey(e->id, 1));
            if (std::fabs(y0) < 1e-6 && std::fabs(y1) < 1e-6)
                spans.emplace_back(std::min(ToolSketch::X(PointKey(e->id, 0)), ToolSketch::X(PointKey(e->id, 1))),
                                   std::max(ToolSketch::X(PointKey(e->id, 0)), ToolSketch::X(PointKey(e->id, 1))));
        }
        std::sort(spans.begin(), spans.end());
        ASSERT_EQ(spans.size(), 2u);
        EXPECT_NEAR(spans[0].first, 0, 1e-3);
        EXPECT_NEAR(spans[0].second, 10000, 1e-3);
        EXPECT_NEAR(spans[1].first, 20000, 1e-3);
        EXPECT_NEAR(spans[1].second, 30000, 1e-3);
        sk.ExpectOneUndoStep(before);
    }
    {
        // Two pieces of one circle cut by two segments: the arcs between them stay.
        ToolSketch sk;
        const hEntity c = sk.Circle(0, 0, 10000);
        sk.Segment(-20000, 0, 20000, 0);
        sk.Segment(0, -20000, 0, 20000);
        SketchSolve();
        sk.view.pendingCommand = PENDING_DELETE;
        ToolSketch::Click(7071.07, 7071.07);
        ToolSketch::Click(-7071.07, -7071.07);
        ASSERT_EQ(selection.size(), 2u);
        EXPECT_EQ(selection[0].isPiece, 1);
        EXPECT_EQ(selection[1].isPiece, 1);
        sk.view.pendingCommand = PENDING_NONE;
        SelectionCommand(SEL_DELETE);
        EXPECT_EQ(SketchEntityById(c), nullptr);
        const auto arcs = sk.OfKind(ENTITY_ARC);
        ASSERT_EQ(arcs.size(), 2u);
        for (const SketchEntity* a : arcs) {
            // Each remaining arc is a quarter in the second or fourth quadrant.
            double mx = 0, my = 0;
            for (int k = 0; k < 2; ++k) {
                mx += ToolSketch::X(PointKey(a->id, k));
                my += ToolSketch::Y(PointKey(a->id, k));
            }
            EXPECT_LT(mx * my, -1e6);
            EXPECT_NEAR(std::hypot(ToolSketch::X(PointKey(a->id, 0)), ToolSketch::Y(PointKey(a->id, 0))), 10000, 1e-3);
        }
    }
}

TEST(SelectionCommands, TheDatumIsNeverDeletedAndPointsAndLinesAreUndoSteps)
{
    ToolSketch sk;
    const auto before = sk.Before();
    SelectionItem origin;
    origin.kind = PICK_POINT;
    origin.pointId = PointKey(REFERENCE_ENTITY, 0);
    selection.push_back(origin);
    SelectionItem axis;
    axis.kind = PICK_LINE;
    axis.lineId = PointKey(REFERENCE_ENTITY, 1);
    selection.push_back(axis);
    ToolSketch::SelectEntity(REFERENCE_ENTITY);
    SelectionCommand(SEL_DELETE);
    EXPECT_TRUE(sk.Tables() == before);
    EXPECT_EQ(undoRing ? undoRing->undoCount : 0, 0);
    // A POINT entity's point alone: deleted as one undo step (the document is marked).
    const hEntity p = sk.Point(100, 200);
    const auto withPoint = sk.Before();
    UndoReset();
    SelectionItem pi;
    pi.kind = PICK_POINT;
    pi.pointId = PointKey(p, 0);
    selection.push_back(pi);
    SelectionCommand(SEL_DELETE);
    EXPECT_EQ(SketchEntityById(p), nullptr);
    sk.ExpectOneUndoStep(withPoint);
}

TEST(SelectionCommands, TrimComplementMirrorAndConstructionToggle)
{
    ToolSketch sk;
    const hEntity a = sk.Segment(0, 0, 30000, 0);
    const hEntity b = sk.Segment(10000, -5000, 10000, 20000);
    const hEntity c = sk.Segment(50000, -5000, 50000, 20000);
    SketchSolve();
    // One entity: nothing; three: the first two are joined.
    ToolSketch::SelectEntity(a, 2000, 0);
    const auto before = sk.Before();
    SelectionCommand(SEL_TRIM_TO_INTERSECTION);
    EXPECT_TRUE(sk.Tables() == before);
    ToolSketch::SelectEntity(b, 10000, 15000);
    ToolSketch::SelectEntity(c, 50000, 15000);
    SelectionCommand(SEL_TRIM_TO_INTERSECTION);
    EXPECT_NEAR(ToolSketch::X(PointKey(a, 1)), 10000, 1e-3);
    EXPECT_NEAR(ToolSketch::Y(PointKey(b, 0)), 0, 1e-3);
    EXPECT_NEAR(ToolSketch::Y(PointKey(c, 0)), -5000, 1e-9);
    sk.ExpectOneUndoStep(before);
    UndoReset();

    // Complementing an arc exchanges its ends; a constraint on the start stays at its place.
    const hEntity arc = sk.Arc(0, 40000, 10000, 40000, 0, 50000);
    const hEntity q = sk.Point(10000, 40000);
    SketchConstraint& co = sk.Constraint(CONSTRAINT_POINTS_COINCIDENT);
    co.pointA = PointKey(arc, 0);
    co.pointB = PointKey(q, 0);
    const hConstraint coId = co.id;
    SketchConstraint& d = sk.Constraint(CONSTRAINT_PT_PT_DISTANCE);
    d.pointA = PointKey(arc, 0);
    d.pointB = PointKey(arc, 1);
    d.value = 14142.1356;
    const hConstraint dId = d.id;
    SketchSolve();
    const auto beforeArc = sk.Before();
    ToolSketch::SelectEntity(arc);
    SelectionCommand(SEL_COMPLEMENT_ARCS);
    EXPECT_EQ(ToolSketch::X(PointKey(arc, 1)), 10000);
    EXPECT_EQ(ToolSketch::X(PointKey(arc, 0)), 0);
    EXPECT_EQ(SketchConstraintById(coId)->pointA, PointKey(arc, 1));
    const SketchConstraint* dd = SketchConstraintById(dId);
    EXPECT_TRUE((dd->pointA == PointKey(arc, 1) && dd->pointB == PointKey(arc, 0)));
    EXPECT_EQ(selection.size(), 1u);   // the selection stays
    sk.ExpectOneUndoStep(beforeArc);
    selection.clear();
    UndoReset();

    // The mirror needs an axis; with one it copies the rest, not the axis.
    sk.boxes.clear();
    ToolSketch::SelectEntity(c);
    const auto beforeMirror = sk.Before();
    StartTool(TOOL_MIRROR);
    ASSERT_EQ(sk.boxes.size(), 1u);
    EXPECT_EQ(sk.boxes[0], kMirrorNeedsAxis);
    EXPECT_TRUE(sk.Tables() == beforeMirror);
    EXPECT_EQ(mode, TOOL_IDLE);   // the transient code falls back to idle
    selection.clear();
    const hEntity axisSeg = sk.Segment(60000, 0, 60000, 10000, 1, 1);
    const int segmentsBefore = static_cast<int>(sk.OfKind(ENTITY_SEGMENT).size());
    ToolSketch::SelectEntity(c);
    ToolSketch::SelectEntity(axisSeg);
    StartTool(TOOL_MIRROR);
    const auto segs = sk.OfKind(ENTITY_SEGMENT);
    ASSERT_EQ(static_cast<int>(segs.size()), segmentsBefore + 1);
    const SketchEntity* m = segs.back();
    EXPECT_NEAR(ToolSketch::X(PointKey(m->id, 0)), 70000, 1e-6);
    EXPECT_NEAR(ToolSketch::Y(PointKey(m->id, 1)), 20000, 1e-6);
    UndoReset();

    // The construction toggle: refused with a point in the selection, else every flag
    // inverted in one undo step.
    sk.boxes.clear();
    ToolSketch::SelectEntity(a);
    SelectionItem pi;
    pi.kind = PICK_POINT;
    pi.pointId = PointKey(q, 0);
    selection.push_back(pi);
    StartTool(TOOL_TOGGLE_CONSTRUCTION);
    ASSERT_EQ(sk.boxes.size(), 1u);
    EXPECT_EQ(sk.boxes[0], kToggleConstructionRefused);
    EXPECT_EQ(SketchEntityById(a)->construction, 0);
    selection.clear();
    const auto beforeToggle = sk.Before();
    ToolSketch::SelectEntity(a);
    ToolSketch::SelectEntity(axisSeg);
    StartTool(TOOL_TOGGLE_CONSTRUCTION);
    EXPECT_EQ(SketchEntityById(a)->construction, 1);
    EXPECT_EQ(SketchEntityById(axisSeg)->construction, 0);
    EXPECT_TRUE(selection.empty());
    sk.ExpectOneUndoStep(beforeToggle);
}

TEST(SelectionCommands, ADoubleClickSelectsAClosedChainAndStopsAtAT)
{
    ToolSketch sk;
    const hEntity s1 = sk.Segment(0, 0, 40000, 0);
    const hEntity s2 = sk.Segment(40000, 0, 40000, 20000);
    const hEntity s3 = sk.Segment(40000, 20000, 0, 20000);
    const hEntity s4 = sk.Segment(0, 20000, 0, 0);
    ToolSketch::Hover(20000, 0);
    ASSERT_EQ(hoverItem.entityId, s1);
    ToolDoubleClick(ToolSketch::Px(20000), ToolSketch::Py(0));
    std::vector<hEntity> got;
    for (const SelectionItem& s : selection)
        got.push_back(s.entityId);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<hEntity>{s1, s2, s3, s4}));
    selection.clear();
    // Without the left side and with a T at the far corner: the walk stops there.
    SketchDeleteEntity(s4);
    sk.Segment(40000, 20000, 60000, 20000);
    ToolSketch::Hover(20000, 0);
    ToolDoubleClick(ToolSketch::Px(20000), ToolSketch::Py(0));
    got.clear();
    for (const SelectionItem& s : selection)
        got.push_back(s.entityId);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<hEntity>{s1, s2}));
}

TEST(MouseTools, ASegmentChainJoinsItsPiecesAndEndsOnAPoint)
{
    ToolSketch sk;
    const hEntity target = sk.Point(30000, 30000);
    StartTool(TOOL_SEGMENT);
    EXPECT_STREQ(GetToolPrompt(), "Cliquez pour definir le debut du segment.");
    ToolSketch::Click(0, 0 + 3000);
    EXPECT_EQ(mode, MODE_PLACE_POINT);
    EXPECT_STREQ(GetToolPrompt(), "Cliquez pour placer l'objet.");
    ToolSketch::Click(20000, 8000);
    ToolSketch::Click(25000, 20000);
    ASSERT_EQ(sk.OfKind(ENTITY_SEGMENT).size(), 3u);
    // Each new piece starts where the last ended, tied by a coincidence.
    int coincident = 0;
    for (int i = 0; i < SK->constraintCount; ++i)
        coincident += SK->constraints[i].kind == CONSTRAINT_POINTS_COINCIDENT;
    EXPECT_EQ(coincident, 2);
    // A click on a point ends the chain with a constraint and starts the tool again.
    ToolSketch::Click(30000, 30000);
    EXPECT_EQ(mode, TOOL_SEGMENT);
    const SketchConstraint& last = SK->constraints[SK->constraintCount - 1];
    EXPECT_EQ(last.kind, CONSTRAINT_POINTS_COINCIDENT);
    EXPECT_TRUE(last.pointA == PointKey(target, 0) || last.pointB == PointKey(target, 0));
    EXPECT_EQ(sk.OfKind(ENTITY_SEGMENT).size(), 3u);
}

TEST(MouseTools, TheRubberBandSnapsHorizontalVerticalAndDiagonal)
{
    ToolSketch sk;
    struct Case {
        int x1, y1;
        int result;
        int sx, sy;
        int guide;
    };
    const Case cases[] = {
        {100, 4, 2, 100, 0, 1},     // within 5 of the horizontal
        {4, 100, 1, 0, 100, 1},     // within 5 of the vertical
        {3, 3, 2, 3, 0, 1},         // both: the horizontal
        {100, 103, 0, 101, 101, 1}, // near the diagonal: onto it
        {100, -97, 0, 98, -98, 1},  // near the other diagonal
        {100, 50, 0, 100, 50, 0},   // nothing
    };
    for (const Case& c : cases) {
        int x = c.x1, y = c.y1;
        EXPECT_EQ(SnapRubberBand(0, 0, 0, &x, &y), c.result) << c.x1 << "," << c.y1;
        EXPECT_NEAR(x, c.sx, 1) << c.x1 << "," << c.y1;
        EXPECT_NEAR(y, c.sy, 1) << c.x1 << "," << c.y1;
        EXPECT_EQ(guideShown, c.guide);
    }
    int x = 100, y = 103;
    EXPECT_EQ(SnapRubberBand(1, 0, 0, &x, &y), 0);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 103);
}

TEST(MouseTools, DragsMoveActiveLayerPointsOnlyAndShortDragsAreClicks)
{
    ToolSketch sk;
    sk.AddLayer(2);
    const hEntity p = sk.Point(10000, 10000);
    const hEntity other = sk.Point(20000, 10000);
    SketchEntityById(other)->layer = 2;
    SketchSolve();
    auto drag = [](double x, double y, int dx, int dy) {
        ToolSketch::Hover(x, y);
        pressX = ToolSketch::Px(x);
        pressY = ToolSketch::Py(y);
        ToolButtonDown(pressX, pressY);
        ToolMouseMove(pressX + dx, pressY + dy, true);
        ToolButtonUp(pressX + dx, pressY + dy);
    };
    // 2 pixels: a click (the point is selected, not moved).
    drag(10000, 10000, 2, 0);
    EXPECT_EQ(ToolSketch::X(PointKey(p, 0)), 10000);
    EXPECT_EQ(selection.size(), 1u);
    selection.clear();
    // 40 pixels: moved; one undo step.
    UndoReset();
    const auto before = sk.Before();
    drag(10000, 10000, 40, 0);
    EXPECT_NEAR(ToolSketch::X(PointKey(p, 0)), 10000 + 4000, 1e-6);
    EXPECT_EQ(mode, TOOL_IDLE);
    sk.ExpectOneUndoStep(before);
    // Another layer's point and the datum's origin stay.
    drag(20000, 10000, 40, 0);
    EXPECT_EQ(ToolSketch::X(PointKey(other, 0)), 20000);
    drag(0, 0, 40, 40);
    EXPECT_EQ(ToolSketch::X(PointKey(REFERENCE_ENTITY, 0)), 0);
}

TEST(MouseTools, EscapeRemovesOnlyTheSegmentFollowingTheCursorAndPromptsFollowTheMode)
{
    ToolSketch sk;
    StartTool(TOOL_SEGMENT);
    ToolSketch::Click(0, 0 + 3000);
    ToolSketch::Click(20000, 8000);
    ASSERT_EQ(sk.OfKind(ENTITY_SEGMENT).size(), 2u);
    // Escape: the tool dropped, then the cancel removes the piece under construction.
    DropTool();
    SelectionCommand(SEL_CANCEL_TOOL);
    EXPECT_EQ(sk.OfKind(ENTITY_SEGMENT).size(), 1u);
    EXPECT_EQ(mode, TOOL_IDLE);
    // Another command while a segment follows the cursor leaves it.
    StartTool(TOOL_SEGMENT);
    ToolSketch::Click(40000, 3000);
    SelectionCommand(SEL_CANCEL_TOOL);
    EXPECT_EQ(sk.OfKind(ENTITY_SEGMENT).size(), 2u);

    struct Prompt {
        int mode;
        const char* text;
    };
    const Prompt prompts[] = {
        {TOOL_IDLE, "Selectionnez une option des menu, faites glissez un objet pour le d\xe9placer, ou cliquez un objet "
                    "pour le selectionner."},
        {MODE_DRAG_LABEL, "Cliquez pour placer l'objet."},
        {MODE_DYNAMIC_EDIT, "Ajoutez des \xe9l\xe9ments \xe0 d\xe9placer, ou d\xe9placez le rectangle."},
        {TOOL_POINT, "Cliquez pour d\xe9" "finir la position du point de construction."},
        {TOOL_LINE, "Cliquez pour d\xe9" "finir un point sur la ligne de construction."},
        {TOOL_CIRCLE, "Cliquez pour d\xe9" "finir le point de centre du cercle."},
        {TOOL_SPLINE, "Cliquez pour definir un point sur la spline."},
        {TOOL_CONCENTRIC_CIRCLE, "Cliquez un cercle pour d\xe9" "finir le point de centre."},
        {TOOL_ARC_3PT, "Cliquez pour d\xe9" "finir un point sur un arc."},
        {TOOL_ARC_CENTRE, "Cliquez pour d\xe9" "finir le centre de l'arc."},
        {TOOL_FILLET, "Cliquez pour d\xe9" "finir un element Tangent."},
        {TOOL_EXTEND, "Cliquez un point pour etendre ou raccourcir une entit\xe9."},
        {0x4444, "???"},
    };
    for (const Prompt& p : prompts) {
        mode = p.mode;
        EXPECT_STREQ(GetToolPrompt(), p.text) << p.mode;
    }
    EXPECT_EQ(mode, TOOL_IDLE);
    buttonDrag = 1;
    mode = MODE_PLACE_POINT;
    EXPECT_STREQ(GetToolPrompt(), "Lachez le bouton de la souris pour placer l'objet.");
    buttonDrag = 0;
    mode = TOOL_IDLE;
    // Tab twice returns to automatic solving.
    ToolKey(9);
    EXPECT_EQ(solveMode, SOLVE_MANUAL);
    ToolKey(9);
    EXPECT_EQ(solveMode, SOLVE_AUTO);
}

TEST(MouseTools, TheExtendToolsClickIsAnUndoStep)
{
    ToolSketch sk;
    const hEntity s = sk.Segment(0, 0, 20000, 0);
    const hEntity t = sk.Segment(20000, 0, 20000, 20000);
    SketchAddCoincident(PointKey(s, 1), PointKey(t, 0));
    SketchSolve();
    UndoReset();
    const auto before = sk.Before();
    StartTool(TOOL_EXTEND);
    ToolSketch::Hover(19000, 0);
    pressX = ToolSketch::Px(19000);
    pressY = ToolSketch::Py(0);
    ToolButtonDown(pressX, pressY);
    ToolButtonUp(pressX, pressY);
    EXPECT_EQ(SK->constraintCount, 0);
    ASSERT_NE(undoRing, nullptr);
    EXPECT_EQ(undoRing->rememberSuspended, 0);
    sk.ExpectOneUndoStep(before);
}

namespace {

bool g_shiftHeld = false;

// Counts the solves by their status texts (each solve gives exactly one).
struct CountingHost : SketchSolveHost {
    int solves = 0;
    std::vector<std::string> listed;
    void SetStatusText(const char*) override { ++solves; }
    void InconsistentListClear() override { listed.clear(); }
    void InconsistentListAdd(const char* name, uint32_t) override { listed.emplace_back(name); }
    void SetWaitCursor(bool) override {}
};

struct HostGuard {
    explicit HostGuard(SketchSolveHost* h) { SetSketchSolveHost(h); }
    ~HostGuard() { SetSketchSolveHost(nullptr); }
};

// The solver's clock: the first read of a solve gives 0, every later read `solveTime`.
DWORD g_clockReads = 0;
DWORD g_solveTime = 0;
DWORD SlowClock() { return g_clockReads++ == 0 ? 0 : g_solveTime; }

}  // namespace

// A circle's centre tied to the datum's origin: dragged without Shift it stays (its coordinates
// are not free), with Shift it follows the cursor until the next solve pulls it back.
TEST(MouseTools, WithShiftADraggedPointMovesAgainstItsConstraintsUntilTheNextSolve)
{
    ToolSketch sk;
    const hEntity c = sk.Circle(0, 0, 5000);
    SketchAddCoincident(PointKey(c, 0), PointKey(REFERENCE_ENTITY, 0));
    SketchSolve();
    SetShiftStateHook([] { return g_shiftHeld; });
    for (const bool shift : {false, true}) {
        SCOPED_TRACE(shift);
        g_shiftHeld = shift;
        ToolSketch::Hover(0, 0);
        ASSERT_EQ(hoverItem.kind, PICK_POINT);
        ASSERT_EQ(hoverItem.pointId, PointKey(c, 0)) << "the datum's origin gives way";
        pressX = ToolSketch::Px(0);
        pressY = ToolSketch::Py(0);
        ToolButtonDown(pressX, pressY);
        ToolMouseMove(pressX + 40, pressY, true);
        EXPECT_EQ(mode, MODE_DRAG_CENTRE);
        EXPECT_NEAR(ToolSketch::X(PointKey(c, 0)), shift ? 4000 : 0, 1e-6);
        ToolButtonUp(pressX + 40, pressY);
        SketchSolve();
        EXPECT_NEAR(ToolSketch::X(PointKey(c, 0)), 0, 1e-6);
        EXPECT_NEAR(ToolSketch::Y(PointKey(c, 0)), 0, 1e-6);
    }
    g_shiftHeld = false;
}

// During a drag the model follows every move; the paint solves once, and only when a move
// came since the last paint.
TEST(MouseTools, ADragChangesTheModelOnEveryMoveAndSolvesOncePerPaint)
{
    UiTestReset();   // the paint writes its texts with the toolkit's fonts
    ToolSketch sk;
    Surface surface(800, 600);
    const hEntity s = sk.Segment(0, 0, 20000, 0);
    SketchConstraint& h = sk.Constraint(CONSTRAINT_HORIZONTAL);
    h.pointA = PointKey(s, 0);
    h.pointB = PointKey(s, 1);
    SketchSolve();
    CountingHost host;
    HostGuard guard(&host);
    ToolSketch::Hover(20000, 0);
    pressX = ToolSketch::Px(20000);
    pressY = ToolSketch::Py(0);
    ToolButtonDown(pressX, pressY);
    int x = pressX;
    auto move = [&] {
        x += 10;
        ToolMouseMove(x, pressY, true);
        EXPECT_NEAR(ToolSketch::X(PointKey(s, 1)), ToModelX(x), 1e-6) << "the model follows the move";
    };
    for (int i = 0; i < 5; ++i)
        move();
    EXPECT_EQ(mode, MODE_PLACE_POINT);
    EXPECT_EQ(host.solves, 0) << "no solve on a move";
    DrawSketch(nullptr);
    EXPECT_EQ(host.solves, 1);
    move();
    move();
    DrawSketch(nullptr);
    DrawSketch(nullptr);
    EXPECT_EQ(host.solves, 2) << "a paint without a move since the last solves nothing";
    EXPECT_EQ(solvePending, 0);
    ToolButtonUp(x, pressY);
    EXPECT_NEAR(ToolSketch::X(PointKey(s, 1)), ToModelX(x), 1e-6);
}

// Escape while a spline is placed: the two poles that followed the cursor go, those placed
// stay; on the first piece the spline goes whole (a spline needs four poles).
TEST(MouseTools, EscapeWhileASplineIsPlacedRemovesItsTwoTrailingPoles)
{
    struct Case {
        int clicks;
        int poles;   // left after Escape; 0: no spline
    };
    for (const Case k : {Case{1, 0}, Case{2, 4}, Case{3, 6}, Case{4, 8}}) {
        SCOPED_TRACE(k.clicks);
        ToolSketch sk;
        StartTool(TOOL_SPLINE);
        std::vector<std::pair<double, double>> placed;
        for (int i = 0; i < k.clicks; ++i) {
            const double x = 10000.0 * i, y = (i % 2) ? 5000 : -5000;
            ToolMouseMove(ToolSketch::Px(x), ToolSketch::Py(y), false);
            ToolSketch::Click(x, y);
            placed.emplace_back(x, y);
        }
        ToolMouseMove(ToolSketch::Px(50000), ToolSketch::Py(15000), false);
        DropTool();
        SelectionCommand(SEL_CANCEL_TOOL);
        const auto splines = sk.OfKind(ENTITY_SPLINE);
        if (k.poles == 0) {
            EXPECT_TRUE(splines.empty());
            continue;
        }
        ASSERT_EQ(splines.size(), 1u);
        const hEntity e = splines[0]->id;
        ASSERT_EQ(splines[0]->pointCount, k.poles);
        // The placed ends of the pieces: P0, P3, P5, P7...
        for (size_t i = 0; i < placed.size(); ++i) {
            const int pole = i == 0 ? 0 : static_cast<int>(2 * i + 1);
            EXPECT_NEAR(ToolSketch::X(PointKey(e, pole)), placed[i].first, 1e-6) << pole;
            EXPECT_NEAR(ToolSketch::Y(PointKey(e, pole)), placed[i].second, 1e-6) << pole;
        }
        std::string bytes;
        ASSERT_TRUE(SketchWriteBytes(bytes, false, kSketchPassPhrase));
        std::string error;
        EXPECT_TRUE(SketchReadBytes(bytes, "spline.qilo", kSketchPassPhrase, &error)) << error;
    }
}

// A right click while an arc is placed makes it bulge to the other side; the coincidence made
// at its start stays with the placed position.
TEST(MouseTools, ARightClickWhilePlacingAnArcFlipsItsBulgeAndKeepsTheStartsCoincidence)
{
    ToolSketch sk;
    const hEntity s = sk.Segment(-10000, 20000, 10000, 10000);
    SketchSolve();
    StartTool(TOOL_ARC_3PT);
    ToolMouseMove(ToolSketch::Px(10000), ToolSketch::Py(10000), false);
    ToolSketch::Click(10000, 10000);
    ASSERT_EQ(mode, MODE_PLACE_ARC_3PT);
    const hEntity arc = sk.OfKind(ENTITY_ARC).at(0)->id;
    ASSERT_EQ(SK->constraintCount, 1);
    ASSERT_EQ(SK->constraints[0].kind, CONSTRAINT_POINTS_COINCIDENT);
    const int cx = ToolSketch::Px(30000), cy = ToolSketch::Py(10000);
    ToolMouseMove(cx, cy, false);
    // The side of the arc's outline: the extreme y of its edges.
    auto bulge = [arc] {
        SketchBuildCurves(-1.0);
        double lo = 1e300, hi = -1e300;
        for (int i = 0; i < SK->edgeCount; ++i)
            if (SK->edges[i].entity == arc)
                for (const double y : {SK->edges[i].y0, SK->edges[i].y1}) {
                    lo = std::min(lo, y);
                    hi = std::max(hi, y);
                }
        return std::make_pair(lo, hi);
    };
    const auto before = bulge();
    const bool below = before.first < 10000 - 5000;
    EXPECT_TRUE(below != (before.second > 10000 + 5000)) << "a half circle on one side";
    ToolRightButton(cx, cy);
    const auto after = bulge();
    if (below) {
        EXPECT_GT(after.second, 10000 + 9000);
        EXPECT_GT(after.first, 10000 - 1);
    } else {
        EXPECT_LT(after.first, 10000 - 9000);
        EXPECT_LT(after.second, 10000 + 1);
    }
    // The coincidence names the arc's point that now stands at the placed start.
    ASSERT_EQ(SK->constraintCount, 1);
    const SketchConstraint& k = SK->constraints[0];
    const hPoint onArc = EntityOf(k.pointA) == arc ? k.pointA : k.pointB;
    EXPECT_EQ(EntityOf(onArc == k.pointA ? k.pointB : k.pointA), s);
    EXPECT_NEAR(ToolSketch::X(onArc), 10000, 1e-6);
    EXPECT_NEAR(ToolSketch::Y(onArc), 10000, 1e-6);
    EXPECT_NEAR(ToolSketch::X(placement.movingPoint), 30000, 1e-6);
    // Finished and solved, the arc still starts on the segment's end.
    ToolSketch::Click(30000, 10000);
    SketchSolve();
    EXPECT_NEAR(ToolSketch::X(onArc), ToolSketch::X(PointKey(s, 1)), 1e-6);
    EXPECT_NEAR(ToolSketch::Y(onArc), ToolSketch::Y(PointKey(s, 1)), 1e-6);
}

// The solver suspends automatic solving after a failed solve slower than 200 ms (the clock
// replaced); the user's manual mode stays; the next explicit solve request resumes it.
TEST(MouseTools, ASolveSlowerThanTwoHundredMillisecondsSuspendsAutomaticSolving)
{
    ToolSketch sk;
    sk.AddLayer(2);
    // A point 10 mm from the datum's origin and 10 mm from a point 30 mm away on another layer
    // (so fixed): no position satisfies both.
    const hEntity far = sk.Point(30000, 0);
    SketchEntityById(far)->layer = 2;
    const hEntity p = sk.Point(10000, 8000);
    SketchConstraint& a = sk.Constraint(CONSTRAINT_PT_PT_DISTANCE);
    a.pointA = PointKey(REFERENCE_ENTITY, 0);
    a.pointB = PointKey(p, 0);
    a.value = 10000;
    SketchConstraint& b = sk.Constraint(CONSTRAINT_PT_PT_DISTANCE);
    b.pointA = PointKey(far, 0);
    b.pointB = PointKey(p, 0);
    b.value = 10000;
    CountingHost host;
    HostGuard guard(&host);
    mivo_set_tick_hook(&SlowClock);
    struct Case {
        int modeBefore;
        DWORD time;
        int modeAfter;
    };
    for (const Case k : {Case{SOLVE_AUTO, 150, SOLVE_AUTO}, Case{SOLVE_AUTO, 250, SOLVE_SUSPENDED},
                         Case{SOLVE_MANUAL, 250, SOLVE_MANUAL}, Case{SOLVE_AUTO, 5000, SOLVE_SUSPENDED}}) {
        SCOPED_TRACE(k.time);
        solveMode = k.modeBefore;
        g_clockReads = 0;
        g_solveTime = k.time;
        SK->changedSinceSolve = 1;
        SketchSolve();
        EXPECT_STREQ(SketchLastStatus(), kStatusImpossible);
        EXPECT_EQ(solveMode, k.modeAfter);
    }
    // "Resoudre": the request resumes automatic solving.
    g_solveTime = 0;
    g_clockReads = 0;
    SetSolveMode(SOLVE_CMD_NOW);
    EXPECT_EQ(solveMode, SOLVE_AUTO);
    mivo_set_tick_hook(nullptr);
}

// A double click on the datum's origin does nothing: no box, no selection, no change.
TEST(MouseTools, ADoubleClickOnTheDatumsOriginDoesNothing)
{
    ToolSketch sk;
    sk.Segment(20000, 20000, 30000, 20000);
    SketchSolve();
    UndoReset();
    const auto before = sk.Tables();
    ToolSketch::Hover(0, 0);
    ASSERT_EQ(hoverItem.kind, PICK_POINT);
    ASSERT_EQ(EntityOf(hoverItem.pointId), REFERENCE_ENTITY);
    ToolDoubleClick(ToolSketch::Px(0), ToolSketch::Py(0));
    EXPECT_TRUE(selection.empty());
    EXPECT_EQ(hoverItem.kind, PICK_POINT);
    EXPECT_EQ(mode, TOOL_IDLE);
    EXPECT_TRUE(sk.Tables() == before);
    EXPECT_EQ(undoRing ? undoRing->undoCount : 0, 0);
}

TEST(EntityInformation, RowsOfCirclesSegmentsAndOtherKinds)
{
    ToolSketch sk;
    const hEntity circle = sk.Circle(1000, 2000, 5000);
    const hEntity down = sk.Segment(0, 0, 0, -10000);
    const hEntity right = sk.Segment(0, 0, 10000, 0);
    const hEntity point = sk.Point(1, 1);
    CEntityInfoDialog d;
    d.SetEntity(*SketchEntityById(circle));
    EXPECT_EQ(std::string(d.typeName), "Cercle");
    auto rows = d.Rows();
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[3].second, "    5.000");
    EXPECT_EQ(rows[4].second, "X    1.000, Y    2.000");
    EXPECT_NE(rows[5].second.find("360.000"), std::string::npos);
    d.SetEntity(*SketchEntityById(down));
    rows = d.Rows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[3].first, "Angle");
    EXPECT_EQ(rows[3].second, "  270.000");
    EXPECT_EQ(rows[1].second, "X    0.000, Y  -10.000");
    d.SetEntity(*SketchEntityById(right));
    EXPECT_EQ(d.Rows()[3].second, "    0.000");
    d.SetEntity(*SketchEntityById(point));
    EXPECT_EQ(std::string(d.typeName), "Point");
    EXPECT_TRUE(d.Rows().empty());
    EXPECT_STREQ(EntityTypeName(ENTITY_TEXT), "Texte");
    EXPECT_STREQ(EntityTypeName(42), "Type Inconu");
    // The information command takes the last item of the selection, passing over the datum.
    SelectionItem o;
    o.kind = PICK_POINT;
    o.pointId = PointKey(down, 1);
    selection.push_back(o);
    SelectionItem datum;
    datum.kind = PICK_LINE;
    datum.lineId = PointKey(REFERENCE_ENTITY, 0);
    selection.push_back(datum);
    EXPECT_EQ(EntityForInformation(), down);
    // The datum lies on no layer.
    EXPECT_EQ(GetLayerOfPoint(PointKey(REFERENCE_ENTITY, 0)), DATUM_LAYER);
}

// Random tool events, commands, undos and redos on generated sketches (seeded): nothing
// crashes, after every step the sketch writes, reads back and writes again to the same bytes,
// and the undo ring never counts more than its 16 slots.
TEST(MouseTools, RandomEventSequencesKeepTheSketchReadable)
{
    const int steps = std::getenv("QUILLO_RANDOM_STEPS") ? std::atoi(std::getenv("QUILLO_RANDOM_STEPS")) : 10000;
    for (const unsigned seed : {1u, 2u}) {
        SCOPED_TRACE(seed);
        ToolSketch sk;
        unsigned state = seed * 2654435761u;
        auto next = [&](int n) {
            state = state * 1664525u + 1013904223u;
            return static_cast<int>((state >> 8) % static_cast<unsigned>(n));
        };
        // A generated start: a few segments, arcs and circles.
        for (int i = 0; i < 3 + next(5); ++i) {
            const double x = next(60000) - 30000, y = next(40000) - 20000;
            switch (next(3)) {
            case 0: sk.Segment(x, y, x + next(20000) + 1000, y + next(20000) - 10000); break;
            case 1: sk.Circle(x, y, next(8000) + 1000); break;
            default: sk.Arc(x, y, x + 5000, y, x, y + 5000); break;
            }
        }
        SketchSolve();
        const int tools[] = {TOOL_IDLE, TOOL_POINT, TOOL_LINE, TOOL_SEGMENT, TOOL_CIRCLE, TOOL_SPLINE, TOOL_ARC_3PT,
                             TOOL_ARC_CENTRE, TOOL_FILLET, TOOL_EXTEND, TOOL_CONCENTRIC_CIRCLE, TOOL_CONSTRUCTION_CIRCLE};
        const int codes[] = {CC_DIMENSION, CC_COINCIDENT, CC_EQUAL, CC_MIDPOINT, CC_SYMMETRIC, CC_PARALLEL,
                             CC_PERPENDICULAR, CC_HORIZONTAL, CC_VERTICAL, CC_RADIUS_DIAMETER, CC_SUPPLEMENTARY_ANGLE};
        std::string first, again;
        int lastEvent = -1;
        for (int step = 0; step < steps; ++step) {
            const int px = next(600) - 300, py = next(400) - 200;
            const int event = next(14);
            lastEvent = event;
            switch (event) {
            case 0: SelectionCommand(SEL_CANCEL_TOOL); StartTool(tools[next(12)]); break;
            case 1:
            case 2: ToolSketch::Edges(); pressX = px; pressY = py; ToolMouseMove(px, py, false); ToolButtonDown(px, py); break;
            case 3: ToolMouseMove(px, py, next(2) == 1); break;
            case 4: ToolButtonUp(px, py); break;
            case 5: ToolSketch::Edges(); ToolMouseMove(px, py, false); ToolDoubleClick(px, py); break;
            case 6: ToolRightButton(px, py); break;
            case 7: DropTool(); SelectionCommand(SEL_CANCEL_TOOL); break;
            case 8: ToolKey(next(2) ? 9 : 13); break;
            case 9: ApplyConstraintCommand(codes[next(11)]); break;
            case 10: {
                const int sel[] = {SEL_DELETE, SEL_TRIM_TO_INTERSECTION, SEL_COMPLEMENT_ARCS};
                SelectionCommand(sel[next(3)]);
                break;
            }
            case 11: StartTool(next(2) ? TOOL_MIRROR : TOOL_TOGGLE_CONSTRUCTION); break;
            case 12: OnUndoRedo(ID_EDIT_UNDO); break;
            default: OnUndoRedo(ID_EDIT_REDO); break;
            }
            if (solvePending && solveMode == SOLVE_AUTO) {
                SketchSolve();
                solvePending = 0;
            }
            ASSERT_LE(undoRing ? undoRing->undoCount : 0, UNDO_SLOTS);
            for (int i = 0; i < SK->entityCount; ++i)
                for (int k = 0; k < SK->entities[i].pointCount; ++k)
                    ASSERT_NE(SketchFindParam(PointX(PointKey(SK->entities[i].id, k))), nullptr)
                        << "step " << step << " event " << lastEvent << " entity " << SK->entities[i].id << " kind "
                        << SK->entities[i].kind << " point " << k << " of " << SK->entities[i].pointCount;
            if (step % 10 != 0)
                continue;
            ASSERT_TRUE(SketchWriteBytes(first, false, kSketchPassPhrase)) << step;
            auto copy = std::make_unique<SketchModel>();
            std::memcpy(copy.get(), SK, sizeof(SketchModel));
            std::string error;
            ASSERT_TRUE(SketchReadBytes(first, "random.qilo", kSketchPassPhrase, &error)) << step << ": " << error;
            ASSERT_TRUE(SketchWriteBytes(again, false, kSketchPassPhrase));
            ASSERT_EQ(first, again) << step;
            std::memcpy(SK, copy.get(), sizeof(SketchModel));
        }
    }
}

TEST(Layers, ANewSketchsFirstEntityGetsLayerOneAndItsRow)
{
    TestSketch sk;
    SK->layerCount = 0;
    const hEntity e = SketchNewEntity(ENTITY_SEGMENT);
    ASSERT_NE(e, 0u);
    EXPECT_EQ(SketchEntityById(e)->layer, 1u);
    ASSERT_EQ(SK->layerCount, 1);
    EXPECT_STREQ(SK->layers[0].name, "Layer00000001");
    EXPECT_EQ(SK->layers[0].shown, 1);
    // The layer list (kept without a window): one checked row, selected.
    ASSERT_EQ(LayerRows().size(), 1u);
    EXPECT_EQ(LayerRows()[0].text, " Layer00000001");
    EXPECT_TRUE(LayerRows()[0].checked);
    EXPECT_EQ(GetSelectedLayerRow(), 0);
    // The datum lies on no layer and so never on the active one.
    EXPECT_NE(GetLayerOfPoint(PointKey(REFERENCE_ENTITY, 0)), GetActiveLayer());
}
