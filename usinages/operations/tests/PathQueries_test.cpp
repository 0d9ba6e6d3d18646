/*
 * Checks where an operation reports that its path starts and ends, and with which tool axis and
 * frame. The tests fill op.path by hand with technical records, moves and frames, then ask through
 * StartPathQueries and End, which wrap GetPathStart and GetPathEnd. Expected points are in world
 * coordinates, so a frame set by a record or by the operation itself shows in the result.
 */
#include <gtest/gtest.h>

#include "geometry/Goto_type.h"
#include "geometry/PolylineIJK_type.h"
#include "geometry/Referentiel.h"
#include "geometry/Segment_type.h"
#include "geometry/Tech_infos_type.h"
#include "operations/tests/OperationTestKind.h"

namespace {

// A frame turned a quarter about Z and moved to (10, 20, 30).
void Place(CReferentiel& frame, double dx = 10, double dy = 20, double dz = 30)
{
    // Local (1, 0, 0) turns to (0, 1, 0) and is then moved: with the default offsets it lands on
    // (10, 21, 30).
    CMatrix44 m;
    m.SetRotation(2, GEOM_PI_2);
    m.SetTranslation(dx, dy, dz);
    frame.SetPlacement(m);
}

CVector StartPathQueries(COneUsinage& op, int* result, CVector* axis = nullptr)
{
    // Marker values: a query that finds no move must leave them as they are, which the empty-path
    // test relies on.
    double x = -7, y = -7, z = -7;
    *result = op.GetPathStart(&x, &y, &z, axis);
    return CVector(x, y, z);
}

CVector End(COneUsinage& op, int* result, CVector* axis = nullptr, CReferentiel** frame = nullptr)
{
    double x = -7, y = -7, z = -7;
    *result = op.GetPathEnd(&x, &y, &z, axis, frame);
    return CVector(x, y, z);
}

void ExpectNear(const CVector& a, const CVector& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
    EXPECT_NEAR(a.z, b.z, 1e-9);
}

} // namespace

TEST(PathQueries, AnEmptyPathOrOneOfRecordsOnlyHasNoMove)
{
    CTestOperation op(0, 5);
    for (int records : {0, 3}) {
        for (int i = 0; i < records; ++i)
            op.path->AddTail(new CTech_infos_type(TECH_FEED, 100.0));
        int r = -1;
        // Unlike the coordinates, the axis is written even when there is no move: it has to come
        // back as (0, 0, 1).
        CVector axis(5, 5, 5);
        const CVector s = StartPathQueries(op, &r, &axis);
        EXPECT_EQ(r, 0);
        ExpectNear(s, CVector(-7, -7, -7));
        ExpectNear(axis, CVector(0, 0, 1));
        const CVector e = End(op, &r);
        EXPECT_EQ(r, 0);
        ExpectNear(e, CVector(-7, -7, -7));
    }
}

TEST(PathQueries, TheFirstToolAxisPolylineGivesItsFirstAxis)
{
    CTestOperation op(0, 5);
    // A technical record ahead of the first move must be passed over by the start query.
    op.path->AddTail(new CTech_infos_type(TECH_FEED, 100.0));
    const CVector pts[2] = {CVector(1, 2, 3), CVector(4, 5, 6)};
    CVector a0(1, 0, 0), a1(0, 1, 0);
    const CVector axes[2] = {a0, a1};
    op.path->AddTail(new CPolylineIJK_type(2, pts, axes, 1));
    op.path->AddTail(new CGoto_type(0, 9, 9, 9, 100.0));
    int r = 0;
    CVector axis;
    ExpectNear(StartPathQueries(op, &r, &axis), CVector(1, 2, 3));
    EXPECT_EQ(r, 1);
    ExpectNear(axis, a0);
    // The last move is a plain one: axis (0, 0, 1).
    ExpectNear(End(op, &r, &axis), CVector(9, 9, 9));
    ExpectNear(axis, CVector(0, 0, 1));
}

TEST(PathQueries, MovesAfterAFrameRecordAreReportedInWorldCoordinates)
{
    CReferentiel plane;
    Place(plane);
    for (int kind : {TECH_FRAME_SILENT, TECH_FRAME_CHANGE}) {
        SCOPED_TRACE(kind);
        CTestOperation op(0, 5);
        CReferentiel* frame = &plane;
        if (kind == TECH_FRAME_CHANGE) {
            // A frame-change record deletes its frame, so it needs one from the heap; the silent
            // kind only refers to the local plane.
            frame = new CReferentiel;  // owned by its record
            Place(*frame);
        }
        op.path->AddTail(new CTech_infos_type(static_cast<signed char>(kind), frame));
        op.path->AddTail(new CSegment_type(CVector(1, 0, 0), CVector(2, 0, 0)));
        int r = 0;
        ExpectNear(StartPathQueries(op, &r), CVector(10, 21, 30));
    }
}

TEST(PathQueries, ThePathEndTakesTheFrameInForceThere)
{
    CReferentiel own, after, before;
    // Each frame is offset along a different axis, so the result names the frame used: local (1,
    // 0, 0) gives (100, 1, 0) in own, (0, 101, 0) in after and (0, 1, 100) in before.
    Place(own, 100, 0, 0);
    Place(after, 0, 100, 0);
    Place(before, 0, 0, 100);
    const CVector local(1, 0, 0);
    struct Case {
        const char* name;
        int kind;
        bool frame27After;
        CVector expected;
    } cases[] = {
        // No frame record after the last move: the operation's own origin.
        {"milling, own origin", 5, false, CVector(100, 1, 0)},
        {"milling, kind 27 after", 5, true, CVector(0, 101, 0)},
        // A hole operation looks back to the frame the move stood in.
        {"holes, frame before", KIND_HOLES, false, CVector(0, 1, 100)},
        {"holes, kind 27 after", KIND_HOLES, true, CVector(0, 101, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTestOperation op(0, c.kind);
        op.attributes.SetReferential(&own);
        // Stands before both moves. Milling ignores it for the path end and takes its own origin;
        // a hole operation uses it.
        op.path->AddTail(new CTech_infos_type(TECH_FRAME_SILENT, &before));
        op.path->AddTail(new CGoto_type(0, 0, 0, 0, 0.0));
        op.path->AddTail(new CGoto_type(0, local.x, local.y, local.z, 0.0));
        if (c.frame27After)
            op.path->AddTail(new CTech_infos_type(TECH_MOVES_FRAME, &after));
        // The path ends on a record and not on a move, so the query has to search backwards for
        // the last point.
        op.path->AddTail(new CTech_infos_type(TECH_FEED, 0.0));
        int r = 0;
        CReferentiel* frame = nullptr;
        ExpectNear(End(op, &r, nullptr, &frame), c.expected);
        EXPECT_EQ(r, 1);
        EXPECT_NE(frame, nullptr);
    }
}
