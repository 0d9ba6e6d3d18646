// The store's id schemes and tables, and the constraint table with its equations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Quillo/QuilloDoc_Serial.h"
#include "Quillo/cipher.h"
#include "Quillo/layers.h"
#include "Quillo/solve.h"
#include "Quillo/tempheap.h"
#include "base/msgbox.h"
#include "base/timeutil.h"

namespace {

struct StoreSketch {
    std::unique_ptr<SketchModel> model = std::make_unique<SketchModel>();
    std::vector<std::string> boxes;
    StoreSketch()
    {
        std::memset(model.get(), 0, sizeof(SketchModel));
        SK = model.get();
        preRebuildParams.count = 0;
        SketchRebuildParams();
        SetMessageBoxHandler([this](const MessageBoxRequest& r) {
            boxes.emplace_back(static_cast<const char*>(r.text));
            return IDOK;
        });
    }
    ~StoreSketch()
    {
        SetMessageBoxHandler({});
        SK = nullptr;
        TempHeapReset();
    }
    hConstraint Add(int kind, hPoint a = 0, hPoint b = 0, double v = 0)
    {
        SketchConstraint c;
        InitConstraint(&c);
        c.kind = kind;
        c.pointA = a;
        c.pointB = b;
        c.value = v;
        return SketchAddConstraint(&c) ? c.id : 0;
    }
    std::vector<hConstraint> Ids() const
    {
        std::vector<hConstraint> v;
        for (int i = 0; i < model->constraintCount; ++i)
            v.push_back(model->constraints[i].id);
        return v;
    }
};

TEST(SketchStore, NewCircleParametersInOrder)
{
    StoreSketch sk;
    EXPECT_EQ(SketchNewEntity(ENTITY_CIRCLE), 1u);
    const hParam want[] = {0x13FF0000, 0x23FF0000, 0x43FF0000, 0x83FF0000, 0x43FF0001,
                           0x83FF0001, 0x10010000, 0x20010000, 0x10000};
    ASSERT_EQ(sk.model->paramCount, 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(sk.model->params[i].id, want[i]) << i;
    EXPECT_EQ(sk.model->params[4].value, 1.5707963267948966);
}

TEST(SketchStore, EntityIdsAndDeletion)
{
    StoreSketch sk;
    for (int i = 0; i < 5; ++i)
        SketchNewEntity(ENTITY_SEGMENT);
    SketchDeleteEntity(3);
    SketchDeleteEntity(4);
    EXPECT_EQ(SketchNewEntity(ENTITY_SEGMENT), 6u);  // entities 1, 2, 5
    SketchDeleteEntity(6);
    EXPECT_EQ(SketchNewEntity(ENTITY_SEGMENT), 6u);
    // Values survive a rebuild by id; the cached read follows a moved parameter.
    SketchSetPoint(PointKey(6, 1), 12, 34);
    EXPECT_EQ(SketchGetParam(PointY(PointKey(6, 1))), 34);
    SketchDeleteEntity(1);
    EXPECT_EQ(SketchGetParam(PointY(PointKey(6, 1))), 34);
    SketchSetParam(0x12345678u, 5);  // absent: nothing
    // Deleting removes every constraint naming the entity, through any reference.
    hConstraint keep = sk.Add(CONSTRAINT_POINTS_COINCIDENT, PointKey(2, 0), PointKey(5, 1));
    sk.Add(CONSTRAINT_POINTS_COINCIDENT, PointKey(2, 1), PointKey(6, 0));
    SketchConstraint f;
    InitConstraint(&f);
    f.kind = CONSTRAINT_FORCE_PARAM;
    f.paramA = PointX(PointKey(6, 1));
    SketchAddConstraint(&f);
    SketchDeleteEntity(6);
    EXPECT_EQ(sk.Ids(), std::vector<hConstraint>{keep});
    // The datum and an absent id: three reports each, then silence, tables unchanged.
    const int params = sk.model->paramCount;
    for (int i = 0; i < 4; ++i) {
        SketchDeleteEntity(REFERENCE_ENTITY);
        SketchDeleteEntity(77);
    }
    EXPECT_EQ(sk.model->paramCount, params);
    EXPECT_EQ(sk.model->entityCount, 2);
    int a = 0, b = 0;
    for (const std::string& s : sk.boxes) {
        a += s == "Erreur interne dans le fichier .\\sketch ligne 315";
        b += s == "Erreur interne dans le fichier .\\sketch ligne 361";
    }
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 3);
}

TEST(SketchStore, CapacitiesRefuseAndKeepTheModelUsable)
{
    StoreSketch sk;
    for (int i = 0; i < 127; ++i)
        ASSERT_NE(SketchNewEntity(ENTITY_SEGMENT), 0u) << i;
    EXPECT_EQ(sk.model->paramCount, 6 + 508);
    EXPECT_EQ(sk.model->pointIdCount, 255);
    // The next segment does not fit: refused with a message, nothing changed.
    sk.boxes.clear();
    EXPECT_EQ(SketchNewEntity(ENTITY_SEGMENT), 0u);
    EXPECT_EQ(sk.boxes.size(), 1u);
    EXPECT_EQ(sk.model->entityCount, 127);
    EXPECT_EQ(sk.model->paramCount, 514);
    // A line still fits (2 parameters, no point), and the 129th entity is refused.
    EXPECT_NE(SketchNewEntity(ENTITY_LINE), 0u);
    EXPECT_EQ(SketchNewEntity(ENTITY_LINE), 0u);
    EXPECT_EQ(sk.model->entityCount, MAX_ENTITIES);
    // Still solvable.
    SketchSolve();
    EXPECT_STREQ(SketchLastStatus(), kStatusUnderConstrained);
    // And savable: the full tables written and read back whole.
    std::string bytes, error;
    ASSERT_TRUE(SketchWriteBytes(bytes, false, kSketchPassPhrase));
    ASSERT_TRUE(SketchReadBytes(bytes, "pleine.qilo", kSketchPassPhrase, &error)) << error;
    EXPECT_EQ(sk.model->entityCount, MAX_ENTITIES);
    EXPECT_EQ(sk.model->paramCount, 516);
    EXPECT_EQ(sk.model->pointIdCount, 255);
}

TEST(SketchStore, ArcsFillTheParameterTable)
{
    StoreSketch sk;
    for (int i = 0; i < 85; ++i)
        ASSERT_NE(SketchNewEntity(ENTITY_ARC), 0u) << i;
    EXPECT_EQ(sk.model->paramCount, 516);
    EXPECT_EQ(SketchNewEntity(ENTITY_ARC), 0u);
    EXPECT_EQ(sk.model->paramCount, 516);
}

TEST(SketchConstraints, IdsDeletionAndOwnership)
{
    StoreSketch sk;
    SketchNewEntity(ENTITY_SEGMENT);
    EXPECT_EQ(sk.Add(CONSTRAINT_HORIZONTAL, PointKey(1, 0), PointKey(1, 1)), 1u);
    for (int i = 0; i < 4; ++i)
        sk.Add(CONSTRAINT_HORIZONTAL, PointKey(1, 0), PointKey(1, 1));
    DeleteConstraint(3, 0);
    EXPECT_EQ((sk.Ids()), (std::vector<hConstraint>{1, 2, 4, 5}));
    EXPECT_EQ(sk.Add(CONSTRAINT_VERTICAL, PointKey(1, 0), PointKey(1, 1)), 6u);
    // A dimension owning a PARALLEL takes it along.
    hConstraint dim = sk.Add(CONSTRAINT_PT_PT_DISTANCE, PointKey(1, 0), PointKey(1, 1), 3000);
    SketchConstraint p;
    InitConstraint(&p);
    p.kind = CONSTRAINT_PARALLEL;
    p.entityA = p.entityB = 1;
    p.flags = CONSTRAINT_OWNED;
    p.relatedId = dim;
    SketchAddConstraint(&p);
    DeleteConstraint(dim, 0);
    EXPECT_EQ((sk.Ids()), (std::vector<hConstraint>{1, 2, 4, 5, 6}));
    // A list naming the owner and the owned deletes each once.
    hConstraint dim2 = sk.Add(CONSTRAINT_PT_PT_DISTANCE, PointKey(1, 0), PointKey(1, 1), 3000);
    p.relatedId = dim2;
    SketchAddConstraint(&p);
    const hConstraint both[] = {dim2, p.id};
    sk.boxes.clear();
    DeleteConstraints(both, 2);
    EXPECT_TRUE(sk.boxes.empty());
    EXPECT_EQ(sk.model->constraintCount, 5);
    // The table is full at 512.
    while (sk.model->constraintCount < MAX_CONSTRAINTS)
        sk.Add(CONSTRAINT_HORIZONTAL, PointKey(1, 0), PointKey(1, 1));
    sk.boxes.clear();
    EXPECT_EQ(sk.Add(CONSTRAINT_HORIZONTAL, PointKey(1, 0), PointKey(1, 1)), 0u);
    EXPECT_EQ(sk.boxes, std::vector<std::string>{"Trop de contraintes!"});
    EXPECT_EQ(sk.model->constraintCount, MAX_CONSTRAINTS);
}

TEST(SketchConstraints, EquationCountsAndDirections)
{
    StoreSketch sk;
    SketchNewEntity(ENTITY_SEGMENT);
    hEntity spline = SketchNewEntity(ENTITY_SPLINE);
    SketchEntityById(spline)->pointCount = 6;
    SketchRebuildParams();
    for (int k = 0; k < 6; ++k)
        SketchSetPoint(PointKey(spline, k), 10.0 * k * k, 3.0 * k);
    struct Case { double value; int equations; };
    for (Case c : {Case{0.5, 2}, Case{-0.9, 2}, Case{1.5, 1}}) {
        equations.count = 0;
        SketchConstraint d;
        InitConstraint(&d);
        d.kind = CONSTRAINT_PT_PT_DISTANCE;
        d.pointA = PointKey(1, 0);
        d.pointB = PointKey(1, 1);
        d.value = c.value;
        BuildConstraintEquations(d);
        EXPECT_EQ(equations.count, c.equations) << c.value;
    }
    Expr *dx, *dy;
    DirectionExprs(0, PointKey(spline, 0), 0, &dx, &dy);
    EXPECT_EQ(ExprEval(dx), 10.0);
    EXPECT_EQ(ExprEval(dy), 3.0);
    DirectionExprs(0, PointKey(spline, 5), 0, &dx, &dy);
    EXPECT_EQ(ExprEval(dx), 160.0 - 250.0);
    EXPECT_EQ(ExprEval(dy), 12.0 - 15.0);
    // A scale constraint on a drawing without "so dy = " adds nothing.
    hEntity g = SketchNewEntity(ENTITY_GEOMETRY);
    SketchConstraint s;
    InitConstraint(&s);
    s.kind = CONSTRAINT_SCALE_MM;
    s.entityA = g;
    s.value = 1;
    equations.count = 0;
    BuildConstraintEquations(s);
    EXPECT_EQ(equations.count, 0);
    std::snprintf(SketchEntityById(g)->text, MAX_TEXT, "    (0.000, 0.000)\r\n  so dy = 500.000");
    BuildConstraintEquations(s);
    EXPECT_EQ(equations.count, 1);
}

// The construction lines made horizontal or vertical keep their side: the target is the
// direction of the kind nearer to the line's angle.
TEST(SketchConstraints, ConstructionLineHorizontalAndVerticalStayInPlace)
{
    struct Case { int kind; double theta; double d; };
    for (Case k : {Case{CONSTRAINT_VERTICAL, M_PI / 2, 7000}, Case{CONSTRAINT_HORIZONTAL, M_PI, 5000},
                   Case{CONSTRAINT_HORIZONTAL, 0.01, -3000}, Case{CONSTRAINT_VERTICAL, 3 * M_PI / 2 - 0.02, 2000}}) {
        StoreSketch sk;
        hEntity l = SketchNewEntity(ENTITY_LINE);
        hLine line = PointKey(l, 0);
        SketchSetParam(LineAngle(line), k.theta);
        SketchSetParam(LineDistance(line), k.d);
        const double fx = -k.d * std::sin(k.theta), fy = k.d * std::cos(k.theta);
        SketchConstraint c;
        InitConstraint(&c);
        c.kind = k.kind;
        c.lineA = line;
        SketchAddConstraint(&c);
        SketchSolve();
        const double t = SketchGetParam(LineAngle(line)), d = SketchGetParam(LineDistance(line));
        EXPECT_NEAR(std::fabs(std::sin(t)), k.kind == CONSTRAINT_VERTICAL ? 1.0 : 0.0, 1e-4) << k.theta;
        // The foot point stays near where it was (only the angle turned a little).
        EXPECT_NEAR(-d * std::sin(t), fx, std::fabs(k.d) * 0.03) << k.theta;
        EXPECT_NEAR(d * std::cos(t), fy, std::fabs(k.d) * 0.03) << k.theta;
    }
}

TEST(SketchSolveLimits, TooLargeForTheRankAnalysisHasItsOwnStatus)
{
    StoreSketch sk;
    for (int i = 0; i < 70; ++i)
        SketchNewEntity(ENTITY_SEGMENT);
    // One constraint so the 280 unknowns are mentioned.
    for (int i = 1; i <= 70; ++i) {
        SketchConstraint c;
        InitConstraint(&c);
        c.kind = CONSTRAINT_PT_PT_DISTANCE;
        c.pointA = PointKey(i, 0);
        c.pointB = PointKey(i, 1);
        c.value = 1000;
        SketchAddConstraint(&c);
        SketchSetPoint(PointKey(i, 1), 500, 100);
    }
    struct Host : SketchSolveHost {
        int listed = 0;
        void SetStatusText(const char*) override {}
        void InconsistentListClear() override {}
        void InconsistentListAdd(const char*, uint32_t) override { ++listed; }
        void SetWaitCursor(bool) override {}
    } host;
    SetSketchSolveHost(&host);
    SketchSolve();
    SetSketchSolveHost(nullptr);
    EXPECT_STREQ(SketchLastStatus(), kStatusTooLarge);
    EXPECT_EQ(host.listed, 0);
}

}  // namespace

namespace {

DWORD g_FakeTicks = 0;
DWORD FakeTicks()
{
    // Each read advances the clock by 2 s: the limit is passed within a few subsystems.
    g_FakeTicks += 2000;
    return g_FakeTicks;
}

// A chain of segments, each with a length and a horizontal, joined end to start: many
// small subsystems.
void Chain(int n)
{
    for (int i = 0; i < n; ++i) {
        hEntity e = SketchNewEntity(ENTITY_SEGMENT);
        SketchSetPoint(PointKey(e, 0), 1000.0 * i, 50);
        SketchSetPoint(PointKey(e, 1), 1000.0 * i + 900, 80);
        SketchConstraint c;
        InitConstraint(&c);
        c.kind = CONSTRAINT_PT_PT_DISTANCE;
        c.pointA = PointKey(e, 0);
        c.pointB = PointKey(e, 1);
        c.value = 1000;
        SketchAddConstraint(&c);
        c.kind = CONSTRAINT_HORIZONTAL;
        SketchAddConstraint(&c);
        if (i > 0)
            SketchAddCoincident(PointKey(e - 1, 1), PointKey(e, 0));
    }
    SketchAddCoincident(PointKey(1, 0), PointKey(REFERENCE_ENTITY, 0));
}

TEST(SketchSolveLimits, ClockPastTheLimitFailsAndSuspends)
{
    StoreSketch sk;
    Chain(6);
    solveMode = SOLVE_AUTO;
    SketchSolve();
    ASSERT_STREQ(SketchLastStatus(), kStatusWellConstrained);
    const double x = SketchGetParam(PointX(PointKey(6, 1)));
    SketchSetPoint(PointKey(6, 1), 77777, 88888);
    rememberedPartition->count = 0;
    mivo_set_tick_hook(FakeTicks);
    SketchSolve();
    mivo_set_tick_hook(nullptr);
    EXPECT_STREQ(SketchLastStatus(), kStatusImpossible);
    EXPECT_EQ(solveMode, SOLVE_SUSPENDED);
    EXPECT_EQ(SketchGetParam(PointX(PointKey(6, 1))), x);
    solveMode = SOLVE_AUTO;
}

TEST(SketchSolveLimits, MoreEquationsThanTheTableFailsCleanly)
{
    StoreSketch sk;
    hEntity a = SketchNewEntity(ENTITY_ARC);
    hEntity s = SketchNewEntity(ENTITY_SEGMENT);
    // 512 coincidences of two equations each and the arc's own: 1025 equations.
    while (sk.model->constraintCount < MAX_CONSTRAINTS)
        SketchAddCoincident(PointKey(s, 0), PointKey(a, 2));
    solveMode = SOLVE_AUTO;
    SketchSolve();
    EXPECT_STREQ(SketchLastStatus(), kStatusImpossible);
    EXPECT_EQ(equations.count, MAX_EQUATIONS);
}

TEST(SketchSolveLimits, OneBlockOfMoreThanFortyEquationsIsImpossible)
{
    StoreSketch sk;
    // 21 segments sharing one length through EQUAL_LENGTH pairs around a ring, with
    // every end tied to the next only by distances: no small square subsystem exists
    // for the search, so everything goes into one block.
    const int n = 22;
    for (int i = 0; i < n; ++i) {
        hEntity e = SketchNewEntity(ENTITY_POINT);
        SketchSetPoint(PointKey(e, 0), 10000 * std::cos(i * 2 * M_PI / n), 10000 * std::sin(i * 2 * M_PI / n));
    }
    // Each point at given distances from its two neighbours two steps away: equations
    // couple many unknowns at once.
    for (int i = 1; i <= n; ++i)
        for (int d : {1, 3}) {
            SketchConstraint c;
            InitConstraint(&c);
            c.kind = CONSTRAINT_PT_PT_DISTANCE;
            c.pointA = PointKey(static_cast<hEntity>(i), 0);
            c.pointB = PointKey(static_cast<hEntity>((i - 1 + d) % n + 1), 0);
            c.value = 9000;
            SketchAddConstraint(&c);
        }
    solveMode = SOLVE_MANUAL;
    SketchSolve();
    solveMode = SOLVE_AUTO;
    // 44 equations over 44 unknowns, but the ring can turn and move: the rank analysis or
    // the block limit refuses; never a crash, never success.
    std::string st = SketchLastStatus();
    EXPECT_TRUE(st == kStatusImpossible || st == kStatusInconsistent) << st;
}

}  // namespace

namespace {

std::vector<double> g_SolvedAt;
hConstraint g_Watched = 0;
void RecordSolve()
{
    g_SolvedAt.push_back(SketchFindConstraint(g_Watched)->value);
}

TEST(SketchDimensions, TypedValuesAndTheirAnimation)
{
    StoreSketch sk;
    hEntity s = SketchNewEntity(ENTITY_SEGMENT);
    SketchSetPoint(PointKey(s, 1), 10000, 0);
    hEntity circle = SketchNewEntity(ENTITY_CIRCLE);
    SketchSetParam(PointKey(circle, 0), 3000);
    hConstraint d = sk.Add(CONSTRAINT_PT_PT_DISTANCE, PointKey(s, 0), PointKey(s, 1), 10000);
    SketchConstraint r;
    InitConstraint(&r);
    r.kind = CONSTRAINT_RADIUS;
    r.entityA = circle;
    r.value = 6000;
    SketchAddConstraint(&r);
    SetSketchRedrawHook(RecordSolve);
    struct Case { const char* text; double want; int solves; };
    g_Watched = d;
    for (Case c : {Case{"100", 100000, 16}, Case{"10", 10000, 16}, Case{"12", 12000, 6}}) {
        g_SolvedAt.clear();
        const double old = SketchFindConstraint(d)->value;
        SetDimensionFromText(SketchFindConstraint(d), c.text);
        ASSERT_EQ(static_cast<int>(g_SolvedAt.size()), c.solves) << c.text;
        EXPECT_EQ(g_SolvedAt.front(), old) << c.text;
        EXPECT_EQ(g_SolvedAt.back(), c.want) << c.text;
        EXPECT_NEAR(SketchGetParam(PointX(PointKey(s, 1))) - SketchGetParam(PointX(PointKey(s, 0))), c.want, 0.01);
    }
    g_Watched = r.id;
    SetDimensionFromText(SketchFindConstraint(r.id), "10");
    EXPECT_EQ(SketchFindConstraint(r.id)->value, 20000);
    SketchFindConstraint(r.id)->flags |= CONSTRAINT_DIAMETER;
    SetDimensionFromText(SketchFindConstraint(r.id), "10");
    EXPECT_EQ(SketchFindConstraint(r.id)->value, 10000);
    EXPECT_NEAR(SketchGetParam(PointKey(circle, 0)), 5000, 0.01);
    SetSketchRedrawHook(nullptr);
    // An angle of 270 is stored as -90.
    hEntity s2 = SketchNewEntity(ENTITY_SEGMENT);
    SketchSetPoint(PointKey(s2, 0), 0, 0);
    SketchSetPoint(PointKey(s2, 1), 8000, 5000);
    SketchConstraint a;
    InitConstraint(&a);
    a.kind = CONSTRAINT_LINE_LINE_ANGLE;
    a.value = 30;
    a.entityA = s;
    a.entityB = s2;
    SketchAddConstraint(&a);
    SetDimensionFromText(SketchFindConstraint(a.id), "270");
    EXPECT_EQ(SketchFindConstraint(a.id)->value, -90);
}

}  // namespace

namespace {

TEST(SketchDimensions, MeasuredValuesOfNewDimensions)
{
    StoreSketch sk;
    hEntity s = SketchNewEntity(ENTITY_SEGMENT);
    SketchSetPoint(PointKey(s, 0), 1000, 2000);
    SketchSetPoint(PointKey(s, 1), 4000, 6000);
    hEntity circle = SketchNewEntity(ENTITY_CIRCLE);
    SketchSetParam(PointKey(circle, 0), 1234);
    hEntity p = SketchNewEntity(ENTITY_POINT);
    SketchSetPoint(PointKey(p, 0), 0, 5000);
    SketchConstraint c;
    InitConstraint(&c);
    c.kind = CONSTRAINT_PT_PT_DISTANCE;
    c.pointA = PointKey(s, 0);
    c.pointB = PointKey(s, 1);
    MeasureConstraintValue(&c);
    EXPECT_DOUBLE_EQ(c.value, 5000);
    InitConstraint(&c);
    c.kind = CONSTRAINT_RADIUS;
    c.entityA = circle;
    MeasureConstraintValue(&c);
    EXPECT_DOUBLE_EQ(c.value, 2468);
    // The signed distance of the point from the segment's line: measured, it holds.
    InitConstraint(&c);
    c.kind = CONSTRAINT_PT_LINE_DISTANCE;
    c.pointA = PointKey(p, 0);
    c.entityB = s;
    MeasureConstraintValue(&c);
    // |(3, 4) x ((0, 5000) - (1000, 2000))| / 5 = |3 * 3000 + 4 * 1000| / 5 = 2600.
    EXPECT_NEAR(std::fabs(c.value), 2600, 1e-9);
    equations.count = 0;
    BuildConstraintEquations(c);
    EXPECT_NEAR(ExprEval(equations.eq[0].expression), 0, 1e-9);
    // Two segments from one corner at 90 degrees.
    hEntity t = SketchNewEntity(ENTITY_SEGMENT);
    SketchSetPoint(PointKey(t, 0), 1000, 2000);
    SketchSetPoint(PointKey(t, 1), 1000 - 4000, 2000 + 3000);
    InitConstraint(&c);
    c.kind = CONSTRAINT_LINE_LINE_ANGLE;
    c.entityA = s;
    c.entityB = t;
    c.labelX = -1000;
    c.labelY = 3000;
    MeasureConstraintValue(&c);
    EXPECT_NEAR(std::fabs(c.value), 90, 1e-9);
}

}  // namespace

namespace {

TEST(SketchDrag, PartnersFollowAndOtherLayersStay)
{
    StoreSketch sk;
    hEntity a = SketchNewEntity(ENTITY_SEGMENT), b = SketchNewEntity(ENTITY_SEGMENT);
    hEntity c = SketchNewEntity(ENTITY_SEGMENT);
    SketchEntityById(c)->layer = 2;
    SketchAddCoincident(PointKey(a, 1), PointKey(b, 0));
    SketchAddCoincident(PointKey(b, 0), PointKey(c, 0));
    SketchSetPoint(PointKey(c, 0), 5, 6);
    SketchSetPoint(PointKey(a, 1), 700, 800);
    SketchDragPropagate(PointKey(a, 1));
    EXPECT_EQ(SketchGetParam(PointX(PointKey(b, 0))), 700);
    EXPECT_EQ(SketchGetParam(PointY(PointKey(b, 0))), 800);
    EXPECT_EQ(SketchGetParam(PointX(PointKey(c, 0))), 5);
    EXPECT_EQ(SketchGetParam(PointY(PointKey(c, 0))), 6);
}

}  // namespace

namespace {

TEST(SketchStore, IdsStayBelowTheDatum)
{
    StoreSketch sk;
    SketchNewEntity(ENTITY_POINT);
    SketchNewEntity(ENTITY_POINT);
    SketchEntity e{};
    e.kind = ENTITY_POINT;
    e.pointCount = 1;
    // A record at 1022, as a file may hold: the next entity takes the lowest free id.
    SketchAppendEntity(e);
    sk.model->entities[2].id = 1022;
    SketchRebuildParams();
    EXPECT_EQ(SketchNewEntity(ENTITY_POINT), 3u);
    EXPECT_EQ(SketchNewEntity(ENTITY_POINT), 4u);
    hEntity spline = SketchNewEntity(ENTITY_SPLINE);
    SketchSplineAddPiece(spline);
    SketchRebuildParams();
    EXPECT_EQ(SketchEntityById(spline)->pointCount, 6);
    EXPECT_NE(SketchFindParam(PointY(PointKey(spline, 5))), nullptr);
}

}  // namespace

namespace {

TEST(SketchStore, CachedReadsFollowARebuild)
{
    StoreSketch sk;
    SketchNewEntity(ENTITY_SEGMENT);
    hEntity b = SketchNewEntity(ENTITY_SEGMENT);
    const hParam id = PointY(PointKey(b, 1));
    SketchSetParam(id, 42);
    const uint32_t slot = id % PARAM_CACHE_SLOTS;
    ASSERT_EQ(SketchGetParam(id), 42);
    const uint32_t at = sk.model->paramCache[slot];
    EXPECT_EQ(sk.model->params[at].id, id);
    // Entity 1 goes: the parameter moves down by four; the stale slot is checked, the scan
    // finds it and the slot is refreshed.
    SketchDeleteEntity(1);
    EXPECT_EQ(SketchGetParam(id), 42);
    EXPECT_EQ(sk.model->paramCache[slot], at - 4);
    // SketchSetParam finds it without touching the cache.
    sk.model->paramCache[slot] = 0;
    SketchSetParam(id, 43);
    EXPECT_EQ(sk.model->paramCache[slot], 0u);
    EXPECT_EQ(SketchGetParam(id), 43);
}

}  // namespace

namespace {

TEST(SketchLayers, NewEntitiesAndConstraintsTakeTheActiveLayer)
{
    StoreSketch sk;
    ASSERT_EQ(sk.model->layerCount, 0);
    const hEntity a = SketchNewEntity(ENTITY_SEGMENT);
    // The first demand makes the first layer.
    ASSERT_EQ(sk.model->layerCount, 1);
    EXPECT_EQ(sk.model->layers[0].id, 1u);
    EXPECT_STREQ(sk.model->layers[0].name, "Layer00000001");
    EXPECT_EQ(sk.model->layers[0].shown, 1);
    EXPECT_EQ(GetLayerOfEntity(a), 1u);
    EXPECT_EQ(GetLayerOfPoint(PointKey(a, 1)), 1u);
    // The datum lies on no layer; an unknown entity on none either.
    EXPECT_EQ(GetLayerOfPoint(PointKey(REFERENCE_ENTITY, 0)), DATUM_LAYER);
    EXPECT_EQ(GetLayerOfEntity(77), 0u);
    // A chosen layer that exists is the active one; one that does not falls back to the first.
    SketchLayer& l = sk.model->layers[sk.model->layerCount++];
    l = SketchLayer{};
    l.id = 5;
    l.shown = 1;
    SetActiveLayer(5);
    const hEntity b = SketchNewEntity(ENTITY_POINT);
    EXPECT_EQ(GetLayerOfEntity(b), 5u);
    sk.Add(CONSTRAINT_POINTS_COINCIDENT, PointKey(a, 0), PointKey(b, 0));
    EXPECT_EQ(sk.model->constraints[0].layer, 5u);
    SetActiveLayer(9);
    EXPECT_EQ(GetActiveLayer(), 1u);
    SetActiveLayer(0);
}

}  // namespace
