// The entity operations on the geometry engine (element conversions, join, fillet) and the
// selection with its summary.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Quillo/selection.h"
#include "Quillo/solve.h"
#include "Quillo/tempheap.h"
#include "Quillo/utilgeom.h"
#include "Quillo/view.h"
#include "base/msgbox.h"
#include "geometry/Arc_type.h"
#include "geometry/GeomBuild.h"
#include "geometry/Point_type.h"
#include "geometry/Segment_type.h"

namespace {

struct NullHost : SketchSolveHost {
    std::vector<std::string> status;
    void SetStatusText(const char* t) override { status.push_back(t); }
    void InconsistentListClear() override {}
    void InconsistentListAdd(const char*, uint32_t) override {}
    void SetWaitCursor(bool) override {}
};

struct OpsSketch {
    std::unique_ptr<SketchModel> model = std::make_unique<SketchModel>();
    std::vector<std::string> boxes;
    NullHost host;
    OpsSketch()
    {
        std::memset(model.get(), 0, sizeof(SketchModel));
        SK = model.get();
        rememberedPartition->count = 0;
        newPartition->count = 0;
        lastSolvedParams.count = 0;
        preRebuildParams.count = 0;
        solveMode = SOLVE_AUTO;
        selection.clear();
        SetSketchSolveHost(&host);
        SketchGeometryInit();
        SketchRebuildParams();
        SetMessageBoxHandler([this](const MessageBoxRequest& r) {
            boxes.emplace_back(static_cast<const char*>(r.text));
            return IDOK;
        });
    }
    ~OpsSketch()
    {
        SetMessageBoxHandler({});
        SetSketchSolveHost(nullptr);
        SketchGeometryExit();
        SetGeomBuild(GeomBuild::Main);
        selection.clear();
        SK = nullptr;
        TempHeapReset();
    }
    hEntity Segment(double x0, double y0, double x1, double y1)
    {
        hEntity e = SketchNewEntity(ENTITY_SEGMENT);
        SketchSetPoint(PointKey(e, 0), x0, y0);
        SketchSetPoint(PointKey(e, 1), x1, y1);
        return e;
    }
    hEntity Arc(double sx, double sy, double ex, double ey, double cx, double cy)
    {
        hEntity e = SketchNewEntity(ENTITY_ARC);
        SketchSetPoint(PointKey(e, 0), sx, sy);
        SketchSetPoint(PointKey(e, 1), ex, ey);
        SketchSetPoint(PointKey(e, 2), cx, cy);
        return e;
    }
    hConstraint Coincident(hPoint a, hPoint b)
    {
        SketchConstraint c;
        InitConstraint(&c);
        c.kind = CONSTRAINT_POINTS_COINCIDENT;
        c.pointA = a;
        c.pointB = b;
        return SketchAddConstraint(&c) ? c.id : 0;
    }
    static void Pt(hPoint p, double* x, double* y) { SketchGetPoint(p, x, y); }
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
    std::vector<SketchConstraint> Constraints() const
    {
        return std::vector<SketchConstraint>(model->constraints, model->constraints + model->constraintCount);
    }
    std::vector<double> Values() const
    {
        std::vector<double> v;
        for (int i = 0; i < model->paramCount; ++i)
            v.push_back(model->params[i].value);
        return v;
    }
};

}  // namespace

TEST(SketchElements, EntitiesToElementsAndBack)
{
    OpsSketch sk;
    const hEntity seg = sk.Segment(1000, 2000, 5000, -3000);
    const hEntity arc = sk.Arc(10000, 0, 0, 10000, 0, 0);   // clockwise from (10, 0) to (0, 10)
    const hEntity circle = SketchNewEntity(ENTITY_CIRCLE);
    SketchSetPoint(PointKey(circle, 0), -4000, 3000);
    SketchSetParam(PointKey(circle, 0), 2500);
    const hEntity point = SketchNewEntity(ENTITY_POINT);
    SketchSetPoint(PointKey(point, 0), 7000, 8000);
    const hEntity spline = SketchNewEntity(ENTITY_SPLINE);

    CGeometrie* g = nullptr;
    SketchEntityToElem(seg, &g);
    ASSERT_NE(g, nullptr);
    std::unique_ptr<CGeometrie> s(g);
    EXPECT_EQ(s->GetType(), 2);
    double x, y, z;
    s->GetStartPoint(x, y, z);
    EXPECT_DOUBLE_EQ(x, 1.0);
    EXPECT_DOUBLE_EQ(y, 2.0);
    s->GetEndPoint(x, y, z);
    EXPECT_DOUBLE_EQ(x, 5.0);
    EXPECT_DOUBLE_EQ(y, -3.0);

    g = nullptr;
    SketchEntityToElem(arc, &g);
    std::unique_ptr<CGeometrie> a(g);
    ASSERT_EQ(a->GetType(), 3);
    CArc_type* ae = static_cast<CArc_type*>(a.get());
    EXPECT_LT(ae->GetRadius(), 0);                       // clockwise
    EXPECT_NEAR(std::fabs(ae->GetRadius()), 10.0, 1e-9);
    // Clockwise from (10, 0) to (0, 10): three quarters of a turn, through (0, -10).
    EXPECT_NEAR(ae->GetSweepAngle(), 1.5 * M_PI, 1e-9);
    double mx, my, mz;
    ae->GetMiddlePoint(mx, my, mz);
    EXPECT_NEAR(mx, -10 / std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(my, -10 / std::sqrt(2.0), 1e-9);

    g = nullptr;
    SketchEntityToElem(circle, &g);
    std::unique_ptr<CGeometrie> c(g);
    ASSERT_EQ(c->GetType(), 3);
    CArc_type* ce = static_cast<CArc_type*>(c.get());
    EXPECT_TRUE(ce->IsFullCircle());
    EXPECT_NEAR(std::fabs(ce->GetRadius()), 2.5, 1e-12);
    ce->GetCenter(x, y, z);
    EXPECT_NEAR(x, -4.0, 1e-12);
    EXPECT_NEAR(y, 3.0, 1e-12);

    g = nullptr;
    SketchEntityToElem(point, &g);
    std::unique_ptr<CGeometrie> p(g);
    ASSERT_EQ(p->GetType(), 1);
    EXPECT_EQ(static_cast<CPoint_type*>(p.get())->GetPosition().x, 7.0);
    EXPECT_EQ(static_cast<CPoint_type*>(p.get())->GetKind(), 5);

    // Kinds without an element and absent ids leave the output as it was.
    CGeometrie* sentinel = p.get();
    g = sentinel;
    SketchEntityToElem(spline, &g);
    SketchEntityToElem(999, &g);
    EXPECT_EQ(g, sentinel);

    // And back: each element makes an entity of its kind with the same geometry.
    for (CGeometrie* e : {s.get(), a.get(), c.get(), p.get()}) {
        hEntity id = 0;
        ElemToSketchEntity(e, &id);
        ASSERT_NE(id, 0u);
        const SketchEntity* rec = SketchEntityById(id);
        CGeometrie* back = nullptr;
        SketchEntityToElem(id, &back);
        std::unique_ptr<CGeometrie> b(back);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->GetType(), e->GetType()) << rec->kind;
        double x1, y1, z1, x2, y2, z2;
        e->GetStartPoint(x1, y1, z1);
        b->GetStartPoint(x2, y2, z2);
        EXPECT_NEAR(x1, x2, 1e-9);
        EXPECT_NEAR(y1, y2, 1e-9);
        if (e->GetType() == 3) {
            EXPECT_NEAR(static_cast<CArc_type*>(e)->GetRadius(), static_cast<CArc_type*>(b.get())->GetRadius(), 1e-9);
            EXPECT_NEAR(static_cast<CArc_type*>(e)->GetSweepAngle(), static_cast<CArc_type*>(b.get())->GetSweepAngle(),
                        1e-9);
        }
    }
    // A counter-clockwise arc becomes an ARC running the other way between the same ends.
    CArc_type ccw(CVector(3, 0, 0), CVector(0, 3, 0), 1, CVector(0, 0, 0));
    hEntity id = 0;
    ElemToSketchEntity(&ccw, &id);
    EXPECT_EQ(OpsSketch::X(PointKey(id, 0)), 0.0);
    EXPECT_EQ(OpsSketch::Y(PointKey(id, 0)), 3000.0);
    EXPECT_EQ(OpsSketch::X(PointKey(id, 1)), 3000.0);
}

// Segment A is cut or extended to X = (5, 0) mm, where the vertical B (picked at its middle,
// its start toward X) meets it.
TEST(SketchJoin, EachEntityKeepsTheSideOfItsPick)
{
    struct Case {
        const char* name;
        double ax0, ax1, pick;   // A along the x axis, pick on it
        double wantX0, wantX1;
        int movedEnd;
    } cases[] = {
        {"pick between S and X keeps [S, X]", 0, 10000, 2000, 0, 5000, 1},
        {"pick between X and E keeps [X, E]", 0, 10000, 8000, 5000, 10000, 0},
        {"X beyond E extends E", 0, 4000, 1000, 0, 5000, 1},
        {"X beyond S extends S", 8000, 12000, 10000, 5000, 12000, 0},
        {"pick at X: the nearer end moves", 0, 9000, 5000, 0, 5000, 1},
    };
    for (const Case& c : cases) {
        OpsSketch sk;
        const hEntity a = sk.Segment(c.ax0, 0, c.ax1, 0);
        const hEntity b = sk.Segment(5000, 1000, 5000, 6000);
        const hEntity other = sk.Segment(-5000, -5000, -6000, -6000);
        const hConstraint onA0 = sk.Coincident(PointKey(a, 0), PointKey(other, 0));
        const hConstraint onA1 = sk.Coincident(PointKey(other, 1), PointKey(a, 1));
        const hConstraint onB0 = sk.Coincident(PointKey(b, 0), PointKey(other, 1));
        EXPECT_EQ(SketchJoinAtIntersection(a, b, c.pick, 0, 5000, 3000), 1);
        EXPECT_TRUE(sk.boxes.empty()) << c.name;
        EXPECT_NEAR(OpsSketch::X(PointKey(a, 0)), c.wantX0, 1e-9) << c.name;
        EXPECT_NEAR(OpsSketch::X(PointKey(a, 1)), c.wantX1, 1e-9) << c.name;
        EXPECT_NEAR(OpsSketch::Y(PointKey(a, 1)), 0, 1e-9) << c.name;
        // B's start moved to X, its end stayed.
        EXPECT_NEAR(OpsSketch::Y(PointKey(b, 0)), 0, 1e-9) << c.name;
        EXPECT_NEAR(OpsSketch::Y(PointKey(b, 1)), 6000, 1e-9) << c.name;
        // The constraints on the moved ends went; one coincidence (B's end, A's end) came.
        const std::vector<SketchConstraint> now = sk.Constraints();
        ASSERT_EQ(now.size(), 2u) << c.name;
        EXPECT_EQ(now[0].id, c.movedEnd ? onA0 : onA1) << c.name;
        EXPECT_EQ(now[1].kind, CONSTRAINT_POINTS_COINCIDENT);
        EXPECT_EQ(now[1].pointA, PointKey(b, 0));
        EXPECT_EQ(now[1].pointB, PointKey(a, c.movedEnd)) << c.name;
        (void)onB0;
    }
}

TEST(SketchJoin, ArcCutAtTheSegment)
{
    OpsSketch sk;
    // A clockwise quarter... three quarters from (10, 0) over (0, -10) to (0, 10); the
    // segment x = 5 crosses its circle at (5, +-8.66); picked near (8.66, -5) the arc keeps
    // the piece from its start to the crossing below.
    const hEntity arc = sk.Arc(10000, 0, 0, 10000, 0, 0);
    const hEntity seg = sk.Segment(5000, -2000, 5000, -4000);
    SketchJoinAtIntersection(arc, seg, 8660, -5000, 5000, -3000);
    ASSERT_TRUE(sk.boxes.empty());
    const double h = std::sqrt(100.0 - 25.0) * 1000;
    EXPECT_NEAR(OpsSketch::X(PointKey(arc, 0)), 10000, 1e-6);
    EXPECT_NEAR(OpsSketch::X(PointKey(arc, 1)), 5000, 1e-6);
    EXPECT_NEAR(OpsSketch::Y(PointKey(arc, 1)), -h, 1e-6);
    EXPECT_NEAR(OpsSketch::Y(PointKey(seg, 1)), -h, 1e-6);   // extended downwards to X
    EXPECT_NEAR(OpsSketch::Y(PointKey(seg, 0)), -2000, 1e-9);
    EXPECT_NEAR(OpsSketch::X(PointKey(arc, 2)), 0, 1e-12);  // the centre stays
}

TEST(SketchJoin, RefusalsChangeNothing)
{
    struct Case {
        const char* name;
        double a[4], b[4];
        bool arcB;
        double pickA[2], pickB[2];
        const char* message;
    } cases[] = {
        {"parallel segments", {0, 0, 10000, 0}, {0, 1000, 10000, 1000}, false, {5000, 0}, {5000, 1000},
         kJoinNoIntersection},
        {"a segment beside an arc's circle", {0, 20000, 10000, 20000}, {10000, 0, 0, 10000}, true, {5000, 20000},
         {7071, 7071}, kJoinNoIntersection},
    };
    for (const Case& c : cases) {
        OpsSketch sk;
        const hEntity a = sk.Segment(c.a[0], c.a[1], c.a[2], c.a[3]);
        const hEntity b = c.arcB ? sk.Arc(c.b[0], c.b[1], c.b[2], c.b[3], 0, 0) : sk.Segment(c.b[0], c.b[1], c.b[2], c.b[3]);
        sk.Coincident(PointKey(a, 1), PointKey(b, 0));
        const std::vector<double> before = sk.Values();
        SketchJoinAtIntersection(a, b, c.pickA[0], c.pickA[1], c.pickB[0], c.pickB[1]);
        ASSERT_EQ(sk.boxes.size(), 1u) << c.name;
        EXPECT_EQ(sk.boxes[0], c.message);
        EXPECT_EQ(sk.Values(), before) << c.name;
        EXPECT_EQ(sk.model->constraintCount, 1) << c.name;
    }
}

namespace {

// Distance from (px, py) to the line through segment e.
double DistanceToSegmentLine(hEntity e, double px, double py)
{
    double x0, y0, x1, y1;
    SketchGetPoint(PointKey(e, 0), &x0, &y0);
    SketchGetPoint(PointKey(e, 1), &x1, &y1);
    return std::fabs((x1 - x0) * (py - y0) - (y1 - y0) * (px - x0)) / std::hypot(x1 - x0, y1 - y0);
}

}  // namespace

// Two segments meeting at the origin, tied by a coincidence; the fillet is picked at
// (p, 0) on A and (0, p) on B, so that its radius is p (the circle through P1, P2 and the
// mirror of P1 about B's normal at P2 is the one tangent to both there).
TEST(SketchFilletTest, TwoSegmentsSharingAnEnd)
{
    struct Case {
        double pick, radiusMm;
    } cases[] = {{10000, 10.0}, {7123.45, 7.123}, {2000.4, 2.0}};
    for (const Case& c : cases) {
        OpsSketch sk;
        const hEntity a = sk.Segment(20000, 0, 0, 0);
        const hEntity b = sk.Segment(0, 0, 0, 20000);
        const hConstraint joined = sk.Coincident(PointKey(a, 1), PointKey(b, 0));
        const hEntity arc = SketchNewEntity(ENTITY_ARC);
        EXPECT_EQ(SketchFillet(a, b, c.pick, 0, 0, c.pick, arc), 1);
        EXPECT_TRUE(sk.boxes.empty());
        const double r = c.radiusMm * 1000;
        // The old coincidence went; two coincidences, two tangencies and the radius came.
        const std::vector<SketchConstraint> now = sk.Constraints();
        ASSERT_EQ(now.size(), 5u) << c.pick;
        (void)joined;   // ids are given again: the old one is told by its points
        for (const SketchConstraint& k : now)
            EXPECT_FALSE(k.pointA == PointKey(a, 1) && k.pointB == PointKey(b, 0));
        EXPECT_EQ(now[0].kind, CONSTRAINT_POINTS_COINCIDENT);
        EXPECT_EQ(now[0].pointA, PointKey(a, 1));
        EXPECT_EQ(now[1].kind, CONSTRAINT_POINTS_COINCIDENT);
        EXPECT_EQ(now[1].pointA, PointKey(b, 0));
        EXPECT_EQ(EntityOf(now[0].pointB), arc);
        EXPECT_EQ(EntityOf(now[1].pointB), arc);
        EXPECT_NE(now[0].pointB, now[1].pointB);
        for (int i : {2, 3}) {
            EXPECT_EQ(now[i].kind, CONSTRAINT_PARALLEL);
            EXPECT_EQ(now[i].value, 0.0);
            EXPECT_EQ(EntityOf(now[i].pointA), arc);
        }
        EXPECT_EQ(now[2].entityB, a);
        EXPECT_EQ(now[2].pointA, now[0].pointB);
        EXPECT_EQ(now[3].entityB, b);
        EXPECT_EQ(now[4].kind, CONSTRAINT_RADIUS);
        EXPECT_EQ(now[4].entityA, arc);
        EXPECT_NEAR(now[4].value, 2 * r, 1e-6);
        // The label lies on the ray from the centre (r, r) through the arc's middle, 40
        // pixels beyond the arc.
        const double reach = r + ToModelLength(40);
        EXPECT_NEAR(now[4].labelX, r - reach / std::sqrt(2.0), 1e-3);
        EXPECT_NEAR(now[4].labelY, r - reach / std::sqrt(2.0), 1e-3);

        // After the solve: ends on the trimmed ends, radius r, tangent to both lines.
        double cx, cy, sx, sy, ex, ey;
        SketchGetPoint(PointKey(arc, 2), &cx, &cy);
        SketchGetPoint(PointKey(arc, 0), &sx, &sy);
        SketchGetPoint(PointKey(arc, 1), &ex, &ey);
        EXPECT_NEAR(std::hypot(sx - cx, sy - cy), r, 1e-3) << c.pick;
        EXPECT_NEAR(std::hypot(ex - cx, ey - cy), r, 1e-3);
        EXPECT_NEAR(DistanceToSegmentLine(a, cx, cy), r, 1e-3);
        EXPECT_NEAR(DistanceToSegmentLine(b, cx, cy), r, 1e-3);
        EXPECT_NEAR(OpsSketch::X(PointKey(a, 1)), r, 1e-3);
        EXPECT_NEAR(OpsSketch::Y(PointKey(b, 0)), r, 1e-3);
        EXPECT_NEAR(OpsSketch::X(PointKey(a, 0)), 20000, 1e-3);
        EXPECT_NEAR(OpsSketch::Y(PointKey(b, 1)), 20000, 1e-3);
        // The arc runs the short way (a quarter turn) round the corner's inside.
        EXPECT_NEAR(cx, r, 1e-3);
        EXPECT_NEAR(cy, r, 1e-3);
        CGeometrie* g = nullptr;
        SketchEntityToElem(arc, &g);
        std::unique_ptr<CGeometrie> ge(g);
        EXPECT_NEAR(static_cast<CArc_type*>(g)->GetSweepAngle(), M_PI / 2, 1e-6);
    }
}

TEST(SketchFilletTest, ASegmentAndAnArc)
{
    OpsSketch sk;
    // A along y = 0 from (30, 0) back to (0, 0); B a clockwise arc of radius 20 about
    // (0, 20) ... its lower half, touching A's line at the origin: no corner to round on the
    // outside, so the fillet of radius p lies between the line and the circle.
    const hEntity a = sk.Segment(30000, 0, -30000, 0);
    const hEntity b = sk.Arc(-20000, 30000, 20000, 30000, 0, 30000);   // clockwise over the bottom, radius 20
    const hEntity arc = SketchNewEntity(ENTITY_ARC);
    SketchFillet(a, b, 8000, 0, 8000, 30000 - std::sqrt(400.0 - 64.0) * 1000, arc);
    ASSERT_TRUE(sk.boxes.empty());
    const std::vector<SketchConstraint> now = sk.Constraints();
    ASSERT_EQ(now.size(), 5u);
    // With an arc, the tangency names the arc's touching end and the fillet's end.
    EXPECT_EQ(EntityOf(now[3].pointA), b);
    EXPECT_EQ(EntityOf(now[3].pointB), arc);
    EXPECT_EQ(now[3].entityB, 0u);
    const double r = now[4].value / 2;
    double cx, cy, bx, by;
    SketchGetPoint(PointKey(arc, 2), &cx, &cy);
    SketchGetPoint(PointKey(b, 2), &bx, &by);
    EXPECT_NEAR(DistanceToSegmentLine(a, cx, cy), r, 1e-3);
    // Tangent to the circle of radius 20 from outside.
    EXPECT_NEAR(std::hypot(cx - bx, cy - by), 20000 + r, 1e-3);
    EXPECT_GT(r, 0);
}

// B's normal at P2 passes through the centre of the arc A, so that A's mirror image is A
// itself: the tangent-circle search gets the same circle twice and finds no circle, and
// the radius is 5 mm.
TEST(SketchFilletTest, WithoutACandidateTheRadiusIs5mm)
{
    OpsSketch sk;
    const hEntity a = sk.Arc(20000, 28000, -20000, 28000, 0, 28000);   // the lower half, radius 20
    const hEntity b = sk.Segment(-30000, 0, 30000, 0);
    const hEntity arc = SketchNewEntity(ENTITY_ARC);
    SketchFillet(a, b, 9000, 28000 - std::sqrt(400.0 - 81.0) * 1000, 0, 0, arc);
    ASSERT_TRUE(sk.boxes.empty()) << sk.boxes[0];
    const std::vector<SketchConstraint> now = sk.Constraints();
    ASSERT_EQ(now.size(), 5u);
    EXPECT_EQ(now[4].value, 10000);
    double cx, cy;
    SketchGetPoint(PointKey(arc, 2), &cx, &cy);
    EXPECT_NEAR(cy, 5000, 1e-3);
    EXPECT_NEAR(std::hypot(cx, cy - 28000), 25000, 1e-3);
}

// Parallel segments have no fillet: the new arc goes, A, B and their constraints stay.
TEST(SketchFilletTest, NoFilletChangesNothingAndSaysSo)
{
    OpsSketch sk;
    const hEntity a = sk.Segment(0, 0, 10000, 0);
    const hEntity b = sk.Segment(0, 3000, 10000, 3000);
    sk.Coincident(PointKey(a, 0), PointKey(b, 0));
    const hEntity arc = SketchNewEntity(ENTITY_ARC);
    const std::vector<double> before = [&] {
        std::vector<double> v;
        for (hEntity e : {a, b})
            for (int k = 0; k < 2; ++k)
                v.push_back(OpsSketch::X(PointKey(e, k))), v.push_back(OpsSketch::Y(PointKey(e, k)));
        return v;
    }();
    SketchFillet(a, b, 5000, 0, 5000, 3000, arc);
    ASSERT_EQ(sk.boxes.size(), 1u);
    EXPECT_EQ(sk.boxes[0], kFilletImpossible);
    EXPECT_EQ(SketchEntityById(arc), nullptr);
    EXPECT_EQ(sk.model->entityCount, 2);
    EXPECT_EQ(sk.model->constraintCount, 1);
    std::vector<double> after;
    for (hEntity e : {a, b})
        for (int k = 0; k < 2; ++k)
            after.push_back(OpsSketch::X(PointKey(e, k))), after.push_back(OpsSketch::Y(PointKey(e, k)));
    EXPECT_EQ(after, before);
}

TEST(SketchSelection, SummaryCountsAndDeletedItems)
{
    OpsSketch sk;
    const hEntity seg = sk.Segment(0, 0, 1000, 0);
    const hEntity arc = sk.Arc(1000, 0, 0, 1000, 0, 0);
    const hEntity circle = SketchNewEntity(ENTITY_CIRCLE);
    const hEntity spline = SketchNewEntity(ENTITY_SPLINE);   // 4 points
    const hEntity line = SketchNewEntity(ENTITY_LINE);
    const hConstraint k = sk.Coincident(PointKey(seg, 1), PointKey(arc, 0));
    auto item = [](int kind, uint32_t id) {
        SelectionItem s;
        s.kind = kind;
        (kind == PICK_POINT ? s.pointId : kind == PICK_ENTITY ? s.entityId : kind == PICK_LINE ? s.lineId : s.constraintId) = id;
        return s;
    };
    const SelectionItem items[] = {
        item(PICK_POINT, PointKey(seg, 0)),       // a segment's point: not directed
        item(PICK_ENTITY, seg),                   // straight, directed
        item(PICK_POINT, PointKey(arc, 2)),       // an arc's point: directed
        item(PICK_CONSTRAINT, k),                 // ignored
        item(PICK_ENTITY, circle),                // other, round
        item(PICK_POINT, PointKey(REFERENCE_ENTITY, 0)),   // the datum: counted only
        item(PICK_LINE, PointKey(line, 0)),       // straight, directed
        item(PICK_POINT, PointKey(spline, 3)),    // a spline's last point: directed
        item(PICK_POINT, PointKey(spline, 1)),    // an inner one: not
        item(PICK_ENTITY, arc),                   // other, round
        item(PICK_ENTITY, spline),                // other
    };
    for (const SelectionItem& s : items)
        SelectionAppend(s);
    {
        const SelectionSummary sum;
        EXPECT_EQ(sum.points, (std::vector<hPoint>{PointKey(seg, 0), PointKey(arc, 2), PointKey(spline, 3),
                                                   PointKey(spline, 1)}));
        EXPECT_EQ(sum.entities, (std::vector<hEntity>{seg, circle, arc, spline}));
        EXPECT_EQ(sum.lines, std::vector<hLine>{PointKey(line, 0)});
        EXPECT_EQ(sum.itemCount, 10);
        EXPECT_EQ(sum.straightCount, 2);
        EXPECT_EQ(sum.otherEntityCount, 3);
        EXPECT_EQ(sum.roundCount, 2);
        EXPECT_EQ(sum.directedCount, 4);
    }
    EXPECT_TRUE(IsConstraintSelected(k));
    EXPECT_TRUE(IsLineSelected(PointKey(line, 0)));
    EXPECT_EQ(FindSelectedEntity(arc)->entityId, arc);

    // Deleting the arc takes its items and those of its points, and its coincidence with
    // the constraint's item; the rest stays in order.
    SketchDeleteEntity(arc);
    EXPECT_EQ(FindSelectedEntity(arc), nullptr);
    EXPECT_FALSE(IsConstraintSelected(k));
    ASSERT_EQ(selection.size(), 8u);
    EXPECT_EQ(selection[3].pointId, PointKey(REFERENCE_ENTITY, 0));
    const SelectionSummary sum;
    EXPECT_EQ(sum.itemCount, 8);
    EXPECT_EQ(sum.roundCount, 1);
    EXPECT_EQ(sum.directedCount, 3);
    ClearSelection();
    EXPECT_TRUE(selection.empty());
    EXPECT_EQ(hoverItem.kind, PICK_NONE);
}
