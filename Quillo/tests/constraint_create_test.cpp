// Constraints made from the selection by the constraint commands: the kind chosen from what
// is selected, the fields, the measured and rounded value, the label placed at the click, the
// refusal messages, the undo steps, the radius/diameter toggle and the supplementary angle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Quillo/constraint.h"
#include "Quillo/layers.h"
#include "Quillo/selection.h"
#include "Quillo/solve.h"
#include "Quillo/tempheap.h"
#include "Quillo/undoredo.h"
#include "Quillo/view.h"
#include "base/msgbox.h"

namespace {

// Lets SketchSolve report to a host without any window. ListingHost below derives from it to
// record the conflict list and keeps the other calls silent.
struct QuietHost : SketchSolveHost {
    void SetStatusText(const char*) override {}
    void InconsistentListClear() override {}
    void InconsistentListAdd(const char*, uint32_t) override {}
    void SetWaitCursor(bool) override {}
};

// Puts a fresh model and undo ring behind the globals SK and undoRing for as long as the object
// lives. The commands work on those globals, so one object at a time may exist; a test that needs
// several sketches makes them one after another.
struct CommandSketch {
    std::unique_ptr<SketchModel> model = std::make_unique<SketchModel>();
    std::unique_ptr<SketchUndoRing> ring = std::make_unique<SketchUndoRing>();
    // The texts of the message boxes in the order shown. They pile up until a test clears them.
    std::vector<std::string> boxes;
    QuietHost host;
    CommandSketch()
    {
        // Zeroing the whole record sets its counts to 0, so the tables start empty.
        std::memset(model.get(), 0, sizeof(SketchModel));
        std::memset(ring.get(), 0, sizeof(SketchUndoRing));
        SK = model.get();
        undoRing = ring.get();
        // These lists, the solve mode, the selection and the view are globals outside the model,
        // so without these resets they would carry over from the test before.
        rememberedPartition->count = 0;
        newPartition->count = 0;
        lastSolvedParams.count = 0;
        preRebuildParams.count = 0;
        solveMode = SOLVE_AUTO;
        selection.clear();
        viewScale = 0.01;   // one pixel is 100 um
        viewOriginX = viewOriginY = 0;
        pressX = pressY = 0;
        SetSketchSolveHost(&host);
        SketchRebuildParams();
        // The handler answers as if OK had been pressed, so no command waits for a user. It holds
        // a pointer to this object, so the object must stay where it is until the destructor takes
        // the handler away.
        SetMessageBoxHandler([this](const MessageBoxRequest& r) {
            boxes.emplace_back(static_cast<const char*>(r.text));
            return IDOK;
        });
    }
    // The members are still alive while this body runs, so the handler, the host and the two
    // globals are detached before what they point to is freed.
    ~CommandSketch()
    {
        SetMessageBoxHandler({});
        SetSketchSolveHost(nullptr);
        selection.clear();
        undoRing = nullptr;
        SK = nullptr;
        // The view scale is global too: it goes back to about 0.00283 so that the 0.01 used here
        // doesn't reach later tests.
        viewScale = 72.0 / 25400.0;
        TempHeapReset();
    }
    // Points 0 and 1 of the entity are its ends, in the order given. Coordinates are in um, so
    // 10000 is 10 mm. The ends carry no constraint, even where they fall on another entity's
    // point.
    hEntity Segment(double x0, double y0, double x1, double y1)
    {
        const hEntity e = SketchNewEntity(ENTITY_SEGMENT);
        SketchSetPoint(PointKey(e, 0), x0, y0);
        SketchSetPoint(PointKey(e, 1), x1, y1);
        return e;
    }
    // Point 0 is the start, 1 the end and 2 the centre. Nothing here checks that both ends lie at
    // the same distance from the centre, so the caller must pass matching values.
    hEntity Arc(double sx, double sy, double ex, double ey, double cx, double cy)
    {
        const hEntity e = SketchNewEntity(ENTITY_ARC);
        SketchSetPoint(PointKey(e, 0), sx, sy);
        SketchSetPoint(PointKey(e, 1), ex, ey);
        SketchSetPoint(PointKey(e, 2), cx, cy);
        return e;
    }
    // The centre is point 0, and the radius is a separate parameter stored under the same key
    // number through SketchSetParam.
    hEntity Circle(double cx, double cy, double r)
    {
        const hEntity e = SketchNewEntity(ENTITY_CIRCLE);
        SketchSetPoint(PointKey(e, 0), cx, cy);
        SketchSetParam(PointKey(e, 0), r);
        return e;
    }
    // The record is taken by value: the id is read from this local copy after the call, and the
    // caller's own record is not updated. 0 means that the constraint was refused.
    hConstraint Add(SketchConstraint c)
    {
        return SketchAddConstraint(&c) ? c.id : 0;
    }
    static void SelectEntity(hEntity e) { Select(PICK_ENTITY, e); }
    static void SelectPoint(hPoint p) { Select(PICK_POINT, p); }
    static void SelectLine(hLine l) { Select(PICK_LINE, l); }
    static void SelectConstraint(hConstraint c) { Select(PICK_CONSTRAINT, c); }
    // Appends straight to the global selection, as if the item had been picked. The kind decides
    // which id field is filled, and a kind other than point, entity or line goes to constraintId.
    // Call order is kept, and the tests rely on it for the A and B sides.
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
        selection.push_back(s);
    }
    // Needs at least one constraint, since an empty table would give index -1. The result refers
    // to a slot of the table, so call it again after each command.
    const SketchConstraint& Last() const { return model->constraints[model->constraintCount - 1]; }
};

constexpr double kDeg = 3.14159265358979323846 / 180.0;

}  // namespace

TEST(ConstraintFromSelection, TwoSegmentsNearlyParallelGiveADistanceWithAnOwnedParallel)
{
    // The two angles lie on either side of the limit between a distance and an angle: 5 degrees
    // still counts as parallel, 8 does not.
    for (const double degrees : {5.0, 8.0}) {
        SCOPED_TRACE(degrees);
        CommandSketch sk;
        const hEntity a = sk.Segment(0, 0, 100000, 0);
        // The second side starts 20 mm above the first and is 100 mm long. At 5 degrees it ends
        // near (99619, 28716), at 8 near (99027, 33917).
        const hEntity b = sk.Segment(0, 20000, 100000 * std::cos(degrees * kDeg), 20000 + 100000 * std::sin(degrees * kDeg));
        CommandSketch::SelectEntity(a);
        CommandSketch::SelectEntity(b);
        ApplyConstraintCommand(CC_DIMENSION);
        EXPECT_TRUE(sk.boxes.empty());
        EXPECT_TRUE(selection.empty());
        // Past the limit a single angle constraint is made, with no hidden companion, so the
        // checks on the pair are skipped.
        if (degrees == 8.0) {
            ASSERT_EQ(sk.model->constraintCount, 1);
            EXPECT_EQ(sk.Last().kind, CONSTRAINT_LINE_LINE_ANGLE);
            EXPECT_EQ(sk.Last().entityA, a);
            EXPECT_EQ(sk.Last().entityB, b);
            EXPECT_EQ(sk.Last().flags, 0u);
            continue;
        }
        ASSERT_EQ(sk.model->constraintCount, 2);
        // Copies, so that the fields stay readable whatever the delete below does to the table.
        const SketchConstraint dim = sk.model->constraints[0];
        const SketchConstraint par = sk.model->constraints[1];
        EXPECT_EQ(dim.kind, CONSTRAINT_LINE_LINE_DISTANCE);
        EXPECT_EQ(dim.entityA, a);
        EXPECT_EQ(dim.entityB, b);
        EXPECT_EQ(par.kind, CONSTRAINT_PARALLEL);
        // The flags are compared as a whole, so an extra flag would fail as well. relatedId is the
        // link from the hidden parallel back to its dimension.
        EXPECT_EQ(par.flags, CONSTRAINT_HIDDEN | CONSTRAINT_TOGETHER | CONSTRAINT_OWNED);
        EXPECT_EQ(par.relatedId, dim.id);
        // The owned parallel names the two sides; the dimension keeps the measured
        // distance, truncated to 10 um.
        EXPECT_EQ(par.entityA, b);
        EXPECT_EQ(par.entityB, a);
        // The stored distance may carry a sign, hence fabs. A remainder of 0 means a whole number
        // of 10 um steps.
        EXPECT_EQ(std::fmod(std::fabs(dim.value), 10.0), 0.0);
        EXPECT_GT(std::fabs(dim.value), 10000.0);
        // One undo step for the whole command, and the owned parallel goes with its dimension.
        EXPECT_EQ(undoRing->undoCount, 1);
        SketchDeleteConstraint(dim.id);
        EXPECT_EQ(sk.model->constraintCount, 0);
    }
}

TEST(ConstraintFromSelection, DimensionKindsValuesAndLabelPlaces)
{
    CommandSketch sk;
    // A circle of radius 12.3456 mm stores its diameter truncated to 10 um.
    const hEntity circle = sk.Circle(5000, 5000, 12345.6);
    CommandSketch::SelectEntity(circle);
    ApplyConstraintCommand(CC_DIMENSION);
    ASSERT_EQ(sk.model->constraintCount, 1);
    EXPECT_EQ(sk.Last().kind, CONSTRAINT_RADIUS);
    // Twice 12345.6 is 24691.2, which is cut to 24690. The value is the diameter although the kind
    // is CONSTRAINT_RADIUS.
    EXPECT_EQ(sk.Last().value, 24690.0);

    // Two points: the label sits where the command was clicked (offset from the midpoint).
    const hEntity p = SketchNewEntity(ENTITY_POINT);
    const hEntity q = SketchNewEntity(ENTITY_POINT);
    SketchSetPoint(PointKey(p, 0), 0, 0);
    SketchSetPoint(PointKey(q, 0), 30000, 40000);
    // The click position is in pixels and must be set before the command, which places the label
    // from it.
    pressX = 120;
    pressY = -70;
    CommandSketch::SelectPoint(PointKey(p, 0));
    CommandSketch::SelectPoint(PointKey(q, 0));
    ApplyConstraintCommand(CC_DIMENSION);
    ASSERT_EQ(sk.model->constraintCount, 2);
    // A reference to this slot, which still names the second constraint when later commands add
    // more.
    const SketchConstraint& d = sk.Last();
    EXPECT_EQ(d.kind, CONSTRAINT_PT_PT_DISTANCE);
    EXPECT_EQ(d.pointA, PointKey(p, 0));
    EXPECT_EQ(d.pointB, PointKey(q, 0));
    EXPECT_NEAR(std::fabs(d.value), 50000.0, 1e-9);
    // The label is stored relative to the midpoint of the two points, (15000, 20000), so adding
    // that back must give the clicked place.
    EXPECT_NEAR(15000 + d.labelX, ToModelX(120), 1e-9);
    EXPECT_NEAR(20000 + d.labelY, ToModelY(-70), 1e-9);

    // One segment: the distance between its ends; a point and a segment: the point's distance.
    const hEntity s = sk.Segment(0, -10000, 34567, -10000);
    CommandSketch::SelectEntity(s);
    ApplyConstraintCommand(CC_DIMENSION);
    EXPECT_EQ(sk.Last().kind, CONSTRAINT_PT_PT_DISTANCE);
    EXPECT_EQ(sk.Last().pointA, PointKey(s, 0));
    EXPECT_EQ(sk.Last().pointB, PointKey(s, 1));
    // 34567 becomes 34560. Rounding to the nearest 10 um would give 34570, so this value shows
    // that the length is truncated.
    EXPECT_EQ(std::fabs(sk.Last().value), 34560.0);
    // Works because the previous command emptied the selection; otherwise the segment would be in
    // it twice.
    CommandSketch::SelectPoint(PointKey(q, 0));
    CommandSketch::SelectEntity(s);
    ApplyConstraintCommand(CC_DIMENSION);
    EXPECT_EQ(sk.Last().kind, CONSTRAINT_PT_LINE_DISTANCE);
    EXPECT_EQ(sk.Last().pointA, PointKey(q, 0));
    // With a point and a segment, the point takes side A as pointA and the segment takes side B as
    // entityB, not entityA.
    EXPECT_EQ(sk.Last().entityB, s);
    EXPECT_TRUE(sk.boxes.empty());
}

TEST(ConstraintFromSelection, TangencyOfAnArcAndASegmentSharingAnEnd)
{
    CommandSketch sk;
    // A quarter arc from (0, 10) to (10, 0) about the origin and a segment leaving its end.
    const hEntity arc = sk.Arc(0, 10000, 10000, 0, 0, 0);
    // Its first point has the coordinates of the arc's end, and no coincidence constraint ties
    // them, so equal positions are enough for the command. It runs at a right angle to the radius
    // there, so it is already tangent.
    const hEntity seg = sk.Segment(10000, 0, 10000, -20000);
    const hEntity far = sk.Segment(30000, 0, 30000, -20000);

    CommandSketch::SelectEntity(arc);
    CommandSketch::SelectEntity(seg);
    ApplyConstraintCommand(CC_PARALLEL);   // "Tangence"
    ASSERT_EQ(sk.model->constraintCount, 1);
    EXPECT_EQ(sk.Last().kind, CONSTRAINT_PARALLEL);
    EXPECT_EQ(sk.Last().pointA, PointKey(arc, 1));
    EXPECT_EQ(sk.Last().entityB, seg);
    // A tangency shares its kind with a parallelism. What marks it is the arc's end in pointA with
    // entityA left at 0, where a parallelism of two segments fills entityA and entityB.
    EXPECT_EQ(sk.Last().entityA, 0u);
    EXPECT_TRUE(sk.boxes.empty());

    // The arc's end point and the segment chosen with "Parallele" give the same record.
    CommandSketch::SelectPoint(PointKey(arc, 1));
    CommandSketch::SelectEntity(seg);
    ApplyConstraintCommand(CC_PARALLEL);
    // The same record is accepted a second time: adding does not look for duplicates. The solver
    // is what objects to them, as the next test shows.
    ASSERT_EQ(sk.model->constraintCount, 2);
    EXPECT_EQ(sk.Last().kind, CONSTRAINT_PARALLEL);
    EXPECT_EQ(sk.Last().pointA, PointKey(arc, 1));
    EXPECT_EQ(sk.Last().entityB, seg);

    // Without a shared end: the parallelism message, nothing added.
    CommandSketch::SelectEntity(arc);
    CommandSketch::SelectEntity(far);
    ApplyConstraintCommand(CC_PARALLEL);
    EXPECT_EQ(sk.model->constraintCount, 2);
    // No box appeared during the two accepted commands, so this one belongs to the refused
    // selection.
    ASSERT_EQ(sk.boxes.size(), 1u);
    EXPECT_EQ(sk.boxes[0], kBadParallelSelection);
}

// A tangency over-constrained: the conflict list names it "Tangence", not a parallelism.
TEST(ConstraintFromSelection, ATangencyInAConflictIsListedAsTangence)
{
    // Keeps a copy of each name that the solver puts in its conflict list.
    struct ListingHost : QuietHost {
        std::vector<std::string> listed;
        void InconsistentListAdd(const char* name, uint32_t) override { listed.emplace_back(name); }
    } listing;
    // Declared after the listing host, so it is destroyed first. Its destructor detaches the host
    // while that still exists, also when an ASSERT ends the test early.
    CommandSketch sk;
    // Must follow the construction of sk, which installs its own quiet host.
    SetSketchSolveHost(&listing);
    const hEntity arc = sk.Arc(0, 10000, 10000, 0, 0, 0);
    const hEntity seg = sk.Segment(10000, 0, 10000, -20000);
    // This is the first of the three constraints counted below. The two tangencies are the others.
    SketchAddCoincident(PointKey(arc, 1), PointKey(seg, 0));
    CommandSketch::SelectEntity(arc);
    CommandSketch::SelectEntity(seg);
    ApplyConstraintCommand(CC_PARALLEL);   // "Tangence"
    ASSERT_EQ(sk.Last().kind, CONSTRAINT_PARALLEL);
    SketchSolve();
    // One tangency together with the coincidence is consistent, so the names found later come from
    // the repeated one.
    EXPECT_TRUE(listing.listed.empty());
    // The same tangency again, from the arc's end point and "Parallele": one too many.
    CommandSketch::SelectPoint(PointKey(arc, 1));
    CommandSketch::SelectEntity(seg);
    ApplyConstraintCommand(CC_PARALLEL);
    ASSERT_EQ(sk.model->constraintCount, 3);
    SketchSolve();
    ASSERT_FALSE(listing.listed.empty()) << SketchLastStatus();
    EXPECT_NE(std::find(listing.listed.begin(), listing.listed.end(), "Tangence"), listing.listed.end());
    for (const std::string& name : listing.listed)
        EXPECT_NE(name, "parallele");
    SetSketchSolveHost(&sk.host);
}

TEST(ConstraintFromSelection, RefusedSelectionsShowTheirMessagesAndChangeNothing)
{
    CommandSketch sk;
    const hEntity s1 = sk.Segment(0, 0, 10000, 0);
    const hEntity s2 = sk.Segment(0, 5000, 10000, 9000);
    const hEntity c1 = sk.Circle(40000, 0, 5000);
    const hEntity pt = SketchNewEntity(ENTITY_POINT);
    SketchSetPoint(PointKey(pt, 0), 1000, 1000);
    // Solving first means that the snapshot below is of a settled sketch, and later differences
    // come from the commands.
    SketchSolve();
    // One refused command: its code, the items in the order they are selected, and the text
    // expected in the box.
    struct Case {
        int code;
        std::vector<std::pair<int, uint32_t>> items;
        const char* message;
    };
    const std::vector<Case> cases = {
        {CC_DIMENSION, {{PICK_ENTITY, s1}, {PICK_ENTITY, c1}}, kBadDimensionSelection},
        {CC_COINCIDENT, {{PICK_ENTITY, s1}, {PICK_ENTITY, s2}}, kBadCoincidentSelection},
        {CC_EQUAL, {{PICK_ENTITY, s1}, {PICK_ENTITY, c1}}, kBadEqualSelection},
        {CC_MIDPOINT, {{PICK_ENTITY, s1}}, kBadMidpointSelection},
        {CC_SYMMETRIC, {{PICK_ENTITY, s1}, {PICK_ENTITY, s2}}, kBadSymmetricSelection},
        {CC_PARALLEL, {{PICK_ENTITY, s1}}, kBadParallelSelection},
        {CC_PERPENDICULAR, {{PICK_ENTITY, s1}, {PICK_ENTITY, c1}}, kBadPerpendicularSelection},
        {CC_HORIZONTAL, {{PICK_ENTITY, c1}}, kBadHorizontalVerticalSelection},      // a circle has no point 1
        {CC_VERTICAL, {{PICK_ENTITY, pt}}, kBadHorizontalVerticalSelection},        // nor a point entity
        {CC_HORIZONTAL, {{PICK_POINT, PointKey(pt, 0)}}, kBadHorizontalVerticalSelection},
        {CC_RADIUS_DIAMETER, {{PICK_ENTITY, s1}}, kBadRadiusDiameterSelection},
        {CC_SUPPLEMENTARY_ANGLE, {{PICK_ENTITY, s1}}, kNeedAngleConstraint},
    };
    const std::vector<SketchEntity> entitiesBefore(sk.model->entities, sk.model->entities + sk.model->entityCount);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        sk.boxes.clear();
        for (const auto& [kind, id] : c.items)
            CommandSketch::Select(kind, id);
        ApplyConstraintCommand(c.code);
        ASSERT_EQ(sk.boxes.size(), 1u);
        EXPECT_EQ(sk.boxes[0], c.message);
        EXPECT_EQ(sk.model->constraintCount, 0);
        // A refused command must not leave an undo step that would undo nothing.
        EXPECT_EQ(undoRing->undoCount, 0);
        // The supplementary angle keeps the selection; the others clear it.
        EXPECT_EQ(selection.empty(), c.code != CC_SUPPLEMENTARY_ANGLE);
        // Needed after the supplementary angle, which keeps its item; that item would otherwise
        // join the selection of any case added after it.
        selection.clear();
    }
    EXPECT_EQ(0, std::memcmp(entitiesBefore.data(), sk.model->entities, sizeof(SketchEntity) * entitiesBefore.size()));
    // The messages keep their line breaks.
    EXPECT_NE(std::string(kBadEqualSelection).find(":\r\n\r\n       - 2 segments\r\n"), std::string::npos);
}

TEST(ConstraintFromSelection, ASelectionOnlyOnAnotherLayerIsRefusedBeforeAnyUndoStep)
{
    CommandSketch sk;
    const hEntity s1 = sk.Segment(0, 0, 10000, 0);
    const hEntity s2 = sk.Segment(0, 5000, 10000, 5000);
    // A second layer holds both segments; the active layer is the first.
    SketchLayer& other = sk.model->layers[sk.model->layerCount++];
    // The slot is zeroed before its fields are set. The layer is marked as shown, so the refusal
    // can't come from a hidden layer.
    std::memset(&other, 0, sizeof other);
    other.id = 2;
    other.shown = 1;
    SketchEntityById(s1)->layer = 2;
    SketchEntityById(s2)->layer = 2;
    ASSERT_EQ(GetActiveLayer(), 1u);
    // These are the commands that make a constraint; the two that change an existing one are left
    // out. Two segments are a wrong choice for CC_COINCIDENT, yet the layer message appears
    // instead of kBadCoincidentSelection, so the layer is checked before the kinds of the items.
    for (const int code : {CC_DIMENSION, CC_COINCIDENT, CC_EQUAL, CC_MIDPOINT, CC_SYMMETRIC, CC_PARALLEL, CC_PERPENDICULAR,
                           CC_HORIZONTAL, CC_VERTICAL}) {
        SCOPED_TRACE(code);
        sk.boxes.clear();
        CommandSketch::SelectEntity(s1);
        CommandSketch::SelectEntity(s2);
        ApplyConstraintCommand(code);
        ASSERT_EQ(sk.boxes.size(), 1u);
        EXPECT_EQ(sk.boxes[0], kNeedActiveLayerItem);
        EXPECT_EQ(sk.model->constraintCount, 0);
        EXPECT_EQ(undoRing->undoCount, 0);
        // A refusal must not leave the recording of undo steps suspended, or later commands would
        // be affected.
        EXPECT_EQ(undoRing->rememberSuspended, 0);
    }
    // The datum's axes lie on no layer either.
    sk.boxes.clear();
    // Picked as lines of the reference entity and not as entities, so this takes the line path
    // through the layer check.
    CommandSketch::SelectLine(PointKey(REFERENCE_ENTITY, 0));
    CommandSketch::SelectLine(PointKey(REFERENCE_ENTITY, 1));
    ApplyConstraintCommand(CC_PERPENDICULAR);
    ASSERT_EQ(sk.boxes.size(), 1u);
    EXPECT_EQ(sk.boxes[0], kNeedActiveLayerItem);
}

TEST(ConstraintFromSelection, RadiusDiameterToggleAndSupplementaryAngle)
{
    CommandSketch sk;
    const hEntity circle = sk.Circle(0, 0, 5000);
    const hEntity a = sk.Segment(0, 0, 10000, 0);
    // Rises at 60 degrees from the start of the first segment and is 10 mm long, since 10000 times
    // sin 60 is 8660.254.
    const hEntity b = sk.Segment(0, 0, 5000, 8660.254);
    const hEntity p = SketchNewEntity(ENTITY_POINT);
    SketchSetPoint(PointKey(p, 0), 20000, 0);
    SketchConstraint r;
    InitConstraint(&r);
    r.kind = CONSTRAINT_RADIUS;
    r.entityA = circle;
    // The diameter that the circle of radius 5000 already has. The distance of 20000 below fits
    // its points too, so the first solve has nothing to correct.
    r.value = 10000;
    const hConstraint radius = sk.Add(r);
    SketchConstraint d;
    InitConstraint(&d);
    d.kind = CONSTRAINT_PT_PT_DISTANCE;
    d.pointA = PointKey(a, 0);
    d.pointB = PointKey(p, 0);
    d.value = 20000;
    const hConstraint distance = sk.Add(d);
    SketchSolve();

    // The toggle inverts flag 8 of a radius, as one undo step; on a point distance it shows
    // its message and changes nothing.
    CommandSketch::SelectConstraint(radius);
    ApplyConstraintCommand(CC_RADIUS_DIAMETER);
    EXPECT_EQ(SketchConstraintById(radius)->flags, CONSTRAINT_DIAMETER);
    EXPECT_EQ(undoRing->undoCount, 1);
    CommandSketch::SelectConstraint(distance);
    ApplyConstraintCommand(CC_RADIUS_DIAMETER);
    EXPECT_EQ(SketchConstraintById(distance)->flags, 0u);
    ASSERT_EQ(sk.boxes.size(), 1u);
    EXPECT_EQ(sk.boxes[0], kBadRadiusDiameterSelection);
    EXPECT_EQ(undoRing->undoCount, 1);
    // The refused toggle recorded no step, so this single undo reverts the accepted one.
    OnUndoRedo(ID_EDIT_UNDO);
    EXPECT_EQ(SketchConstraintById(radius)->flags, 0u);

    // The supplementary angle: 120 gives -60, -30 gives 150; it needs an angle first.
    SketchConstraint g;
    InitConstraint(&g);
    g.kind = CONSTRAINT_LINE_LINE_ANGLE;
    g.entityA = a;
    g.entityB = b;
    g.value = 120;
    const hConstraint angle = sk.Add(g);
    CommandSketch::SelectConstraint(angle);
    ApplyConstraintCommand(CC_SUPPLEMENTARY_ANGLE);
    // A positive angle loses 180 and a negative one gains 180: 120 - 180 is -60, and -30 + 180 is
    // 150. The result stays between -180 and 180, and whole degrees compare exactly.
    EXPECT_EQ(SketchConstraintById(angle)->value, -60.0);
    EXPECT_TRUE(selection.empty());
    // Written straight into the record, without a command or an undo step, to reach the negative
    // case.
    SketchConstraintById(angle)->value = -30;
    CommandSketch::SelectConstraint(angle);
    ApplyConstraintCommand(CC_SUPPLEMENTARY_ANGLE);
    EXPECT_EQ(SketchConstraintById(angle)->value, 150.0);
    sk.boxes.clear();
    // Two items are refused even though one of them is an angle. The selection and the angle's
    // value stay as they were.
    CommandSketch::SelectConstraint(distance);
    CommandSketch::SelectConstraint(angle);
    ApplyConstraintCommand(CC_SUPPLEMENTARY_ANGLE);
    ASSERT_EQ(sk.boxes.size(), 1u);
    EXPECT_EQ(sk.boxes[0], kNeedAngleConstraint);
    EXPECT_EQ(selection.size(), 2u);
    EXPECT_EQ(SketchConstraintById(angle)->value, 150.0);
}

TEST(ConstraintFromSelection, AFullTableRefusesWithItsMessage)
{
    CommandSketch sk;
    const hEntity s = sk.Segment(0, 0, 10000, 3000);
    const hEntity q = SketchNewEntity(ENTITY_POINT);
    // The table is filled by hand, without SketchAddConstraint. The ids run from 1, as Add uses 0
    // for a refusal, and the count is raised with each record. The records all name the same
    // parameter, which does no harm because this test never solves.
    for (int i = 0; i < MAX_CONSTRAINTS; ++i) {
        SketchConstraint c;
        InitConstraint(&c);
        c.kind = CONSTRAINT_FORCE_PARAM;
        c.paramA = PointX(PointKey(q, 0));
        c.flags = CONSTRAINT_HIDDEN;
        sk.model->constraints[sk.model->constraintCount] = c;
        sk.model->constraints[sk.model->constraintCount].id = static_cast<hConstraint>(i + 1);
        ++sk.model->constraintCount;
    }
    CommandSketch::SelectEntity(s);
    ApplyConstraintCommand(CC_HORIZONTAL);
    EXPECT_EQ(sk.model->constraintCount, MAX_CONSTRAINTS);
    // Checks the first message and leaves open whether others follow it.
    ASSERT_FALSE(sk.boxes.empty());
    EXPECT_EQ(sk.boxes[0], "Trop de contraintes!");
}

TEST(ConstraintFromSelection, AngleAnchorIsTheIntersectionAndTheCornerTheNearestEnd)
{
    CommandSketch sk;
    const hEntity a = sk.Segment(10000, 0, 50000, 0);
    const hEntity b = sk.Segment(0, 10000, 0, 50000);
    // The record is never added to the table: the function is called on it directly and reads its
    // sides.
    SketchConstraint c;
    InitConstraint(&c);
    c.kind = CONSTRAINT_LINE_LINE_ANGLE;
    c.entityA = a;
    c.entityB = b;
    double ax, ay, cx, cy;
    // The sides lie on the two axes and start 10 mm from the origin, so their lines meet outside
    // both segments. The nearest ends, (10000, 0) and (0, 10000), are equally far, and the test
    // accepts either as the corner.
    AngleLabelAnchor(c, &ax, &ay, &cx, &cy);
    EXPECT_NEAR(ax, 0, 1e-6);
    EXPECT_NEAR(ay, 0, 1e-6);
    EXPECT_NEAR(std::hypot(cx, cy), 10000, 1e-6);   // an end 10 mm from the corner
    // Two parallel sides: the base point of side A.
    const hEntity c2 = sk.Segment(0, 7000, 40000, 7000);
    c.entityB = c2;
    AngleLabelAnchor(c, &ax, &ay, &cx, &cy);
    // Parallel sides have no intersection. The first point of side A then serves as both anchor
    // and corner, copied unchanged, so it can be compared exactly.
    EXPECT_EQ(ax, 10000);
    EXPECT_EQ(ay, 0);
    EXPECT_EQ(cx, 10000);
    // Two construction lines: the corner is the intersection itself.
    SketchConstraint l;
    InitConstraint(&l);
    // The sides are given as lineA and lineB, with the entity fields left as InitConstraint sets
    // them. Such lines have no ends from which a nearest one could be taken.
    l.lineA = PointKey(REFERENCE_ENTITY, 0);
    l.lineB = PointKey(REFERENCE_ENTITY, 1);
    AngleLabelAnchor(l, &ax, &ay, &cx, &cy);
    EXPECT_EQ(cx, ax);
    EXPECT_EQ(cy, ay);
}
