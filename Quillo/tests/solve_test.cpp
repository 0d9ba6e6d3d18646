// The solve: the dense linear solver, Newton's damping, substitution, the rank analysis and
// whole sketches checked against closed forms and against the geometry measured here.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "Quillo/solve.h"
#include "Quillo/tempheap.h"

namespace {

// Stands in for the user interface that the solver reports to. The status texts pile up over the
// whole life of the host, while the list of inconsistent constraints restarts at each clear, so a
// test that reads it sees only what was added since then.
struct RecordingHost : SketchSolveHost {
    std::vector<std::pair<std::string, uint32_t>> listed;
    std::vector<std::string> status;
    void SetStatusText(const char* t) override { status.push_back(t); }
    void InconsistentListClear() override { listed.clear(); }
    void InconsistentListAdd(const char* name, uint32_t id) override { listed.emplace_back(name, id); }
    void SetWaitCursor(bool) override {}
};

// Fixture for one sketch. The solver works on globals (SK, the partitions, the counters, the
// mode), so two of these must not be alive at once; a loop that needs many sketches builds one per
// pass and lets it be destroyed before the next.
struct SolveSketch {
    std::unique_ptr<SketchModel> model = std::make_unique<SketchModel>();
    RecordingHost host;
    SolveSketch()
    {
        std::memset(model.get(), 0, sizeof(SketchModel));
        SK = model.get();
        // The partitions and saved parameters outlive a sketch. Left over from an earlier test,
        // they could supply a cut or values that belong to other entities.
        rememberedPartition->count = 0;
        newPartition->count = 0;
        lastSolvedParams.count = 0;
        preRebuildParams.count = 0;
        solveMode = SOLVE_AUTO;
        solveCounters = SolveCounters{};
        SetSketchSolveHost(&host);
        // Runs last because it works on the model that SK points to; the parameters must exist
        // before a test adds entities or reads values.
        SketchRebuildParams();
    }
    // The body runs before the members are destroyed, so neither the solver's host pointer nor SK
    // is left pointing at a dead object.
    ~SolveSketch()
    {
        SetSketchSolveHost(nullptr);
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
    // Fields without an argument keep what InitConstraint gave them. The id is read back from the
    // local record, which SketchAddConstraint fills in. A refused constraint marks the test as
    // failed but does not stop it.
    hConstraint Add(int kind, hPoint a, hPoint b, double v = 0, hEntity ea = 0, hEntity eb = 0, uint32_t flags = 0)
    {
        SketchConstraint c;
        InitConstraint(&c);
        c.kind = kind;
        c.pointA = a;
        c.pointB = b;
        c.value = v;
        c.entityA = ea;
        c.entityB = eb;
        c.flags = flags;
        EXPECT_TRUE(SketchAddConstraint(&c));
        return c.id;
    }
    static double X(hPoint p) { return SketchGetParam(PointX(p)); }
    static double Y(hPoint p) { return SketchGetParam(PointY(p)); }
    static double Dist(hPoint p, hPoint q) { return std::hypot(X(p) - X(q), Y(p) - Y(q)); }
};

// A coincidence with this point pins a sketch at (0, 0); without it a figure with fixed lengths
// could still slide.
const hPoint kOrigin = PointKey(REFERENCE_ENTITY, 0);

TEST(SolveLinear, CasesAgainstCramer)
{
    double x[3] = {};
    // n = 0 is solved.
    EXPECT_EQ(SolveLinearSystem(x, nullptr, nullptr, 0), 1);
    // A fixed seed makes a failure repeatable on the same standard library, and the printed t
    // tells which round it was.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-5, 5);
    for (int t = 0; t < 200; ++t) {
        // Rows lie NEWTON_STRIDE apart whatever n is, so element (r, c) is at r * NEWTON_STRIDE +
        // c even in a 3 by 3 system.
        std::vector<double> A(3 * NEWTON_STRIDE), b(3);
        double m[3][3];
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c)
                A[r * NEWTON_STRIDE + c] = m[r][c] = u(rng);
            b[r] = u(rng);
        }
        // m and bb keep the system as it was drawn, so the expected values do not depend on what
        // the solver does to A and b while it eliminates.
        double bb[3] = {b[0], b[1], b[2]};
        auto det = [](double k[3][3]) {
            return k[0][0] * (k[1][1] * k[2][2] - k[1][2] * k[2][1]) - k[0][1] * (k[1][0] * k[2][2] - k[1][2] * k[2][0]) +
                   k[0][2] * (k[1][0] * k[2][1] - k[1][1] * k[2][0]);
        };
        double d = det(m);
        // Cramer's rule divides by d, so a determinant near zero would magnify rounding in the
        // expected value beyond the tolerance below.
        if (std::fabs(d) < 1e-3)
            continue;
        ASSERT_EQ(SolveLinearSystem(x, A.data(), b.data(), 3), 1);
        for (int c = 0; c < 3; ++c) {
            double k[3][3];
            // Cramer's rule: k is m with column c replaced by the right side, and x[c] is det(k) /
            // d.
            for (int r = 0; r < 3; ++r)
                for (int j = 0; j < 3; ++j)
                    k[r][j] = j == c ? bb[r] : m[r][j];
            // The tolerance is absolute for results up to 1 in size and relative above that.
            EXPECT_NEAR(x[c], det(k) / d, 1e-9 * std::max(1.0, std::fabs(det(k) / d))) << t;
        }
    }
    // Two equal rows: singular, at the pivot test or at back substitution.
    struct Case { double a[4]; int n; int want; };
    // Each matrix is listed row by row and solved for the right side (1, 1); want is the return
    // value, 1 for solved and 0 for singular. Both kinds of refusal return 0, so the check cannot
    // tell which stage refused. When changing a threshold, go by the remarks beside the rows.
    const Case cases[] = {
        {{1, 2, 1, 2}, 2, 0},
        {{0, 0, 0, 0}, 2, 0},
        {{0, 1, 1, 0}, 2, 1},        // needs the row swap
        {{1e-11, 0, 0, 1}, 2, 0},    // passes the pivot test, fails at back substitution
        {{1e-13, 0, 0, 1}, 2, 0},    // fails at the pivot test
        {{1, 0, 0, 1e-11}, 2, 0},    // the last column: back substitution only
    };
    for (const Case& k : cases) {
        std::vector<double> A(2 * NEWTON_STRIDE);
        A[0] = k.a[0];
        A[1] = k.a[1];
        A[NEWTON_STRIDE] = k.a[2];
        A[NEWTON_STRIDE + 1] = k.a[3];
        double b[2] = {1, 1};
        EXPECT_EQ(SolveLinearSystem(x, A.data(), b, k.n), k.want) << k.a[0] << " " << k.a[3];
    }
    // A tie keeps the upper row: rows (2, 1 | 3) and (-2, 1 | 1) with |2| = |-2|; the
    // result is the same either way, but the upper row stays first (b unchanged at 0).
    std::vector<double> A(2 * NEWTON_STRIDE);
    // Adding the first row to the second gives (0, 2 | 4), so x[1] = 4 / 2 = 2 and x[0] = (3 - 2)
    // / 2 = 0.5. Had the rows been swapped, b[0] would hold 1 instead of 3.
    A[0] = 2; A[1] = 1; A[NEWTON_STRIDE] = -2; A[NEWTON_STRIDE + 1] = 1;
    double b[2] = {3, 1};
    ASSERT_EQ(SolveLinearSystem(x, A.data(), b, 2), 1);
    EXPECT_EQ(b[0], 3);
    EXPECT_NEAR(x[0], 0.5, 1e-12);
    EXPECT_NEAR(x[1], 2.0, 1e-12);
}

// Pins the damping factor through the iteration count. A full Newton step from 1000 would go 900
// down to the root at 100; the damped one goes 0.98 of that, 882, to 118, where the residual is 3
// * 118 - 300 = 54, two percent of 2700. The equation is linear, so each further step shrinks the
// residual by the same factor.
TEST(SolveNewton, DampedStepLeavesTwoPercent)
{
    SolveSketch sk;
    hEntity e = SketchNewEntity(ENTITY_POINT);
    hParam x = PointX(PointKey(e, 0));
    SketchSetParam(x, 1000.0);
    SketchMarkUnknowns();
    equations.count = 0;
    // 3x - 300 = 0 from x = 1000: residual 2700, then 54, 1.08, 0.0216, 0.000432 < 0.001.
    AddEquation(1, 0, ExprMinus(ExprTimes(ExprConstant(3), ExprParam(x)), ExprConstant(300)));
    // The equation is entered by hand and no partition is searched, so its subsystem number has to
    // be set here to match the argument of NewtonSolve.
    equations.eq[0].subsystem = 0;
    // Only x is flagged as mentioned; the point's y appears in no equation, and one equation
    // should face one unknown.
    for (int i = 0; i < SK->paramCount; ++i)
        SK->params[i].mentions = SK->params[i].id == x;
    solveCounters = SolveCounters{};
    ASSERT_EQ(NewtonSolve(0), 1);
    EXPECT_EQ(solveCounters.newtonIterations, 5);
    // The fifth step is applied too: residual 0.000432 * 0.02.
    EXPECT_NEAR(3 * SketchGetParam(x) - 300, 0.000432 * 0.02, 1e-9);

    // A zero derivative: singular, the unknown keeps its value.
    SketchSetParam(x, 0.0);
    equations.count = 0;
    // The derivative 2x is zero at x = 0, so there is no step to take although roots exist at 2
    // and -2. The mentions flags set above still apply, since x is again the only parameter used.
    AddEquation(1, 0, ExprMinus(ExprSquare(ExprParam(x)), ExprConstant(4)));
    equations.eq[0].subsystem = 0;
    EXPECT_EQ(NewtonSolve(0), 0);
    EXPECT_EQ(SketchGetParam(x), 0.0);
}

// A rectangle of four segments, corner at the origin, 40000 by 20000.
struct Rectangle {
    // Segment i runs from corner i to corner i + 1, counterclockwise from the origin: bottom,
    // right, top, left.
    hEntity s[4];
    explicit Rectangle(SolveSketch& sk, double jitter = 0)
    {
        // The lengths alone would also admit mirrored rectangles. Starting near the wanted corners
        // makes Newton settle on the one to the right of and above the origin.
        const double px[4] = {100 + jitter, 39000, 41000 - jitter, -700};
        const double py[4] = {-300, 200 + jitter, 19000, 21500 + jitter};
        // Each end is drawn 50 and -30 away from the start of the next segment, so the
        // coincidences have a gap to close.
        for (int i = 0; i < 4; ++i)
            s[i] = sk.Segment(px[i], py[i], px[(i + 1) % 4] + 50, py[(i + 1) % 4] - 30);
        for (int i = 0; i < 4; ++i)
            sk.Add(CONSTRAINT_POINTS_COINCIDENT, PointKey(s[i], 1), PointKey(s[(i + 1) % 4], 0));
        // The count comes out even: 4 segments give 16 unknowns, against 8 equations from the
        // corner coincidences, 4 from the horizontals and verticals, 2 from the lengths and 2 from
        // the pin at the origin.
        sk.Add(CONSTRAINT_HORIZONTAL, PointKey(s[0], 0), PointKey(s[0], 1));
        sk.Add(CONSTRAINT_HORIZONTAL, PointKey(s[2], 0), PointKey(s[2], 1));
        sk.Add(CONSTRAINT_VERTICAL, PointKey(s[1], 0), PointKey(s[1], 1));
        sk.Add(CONSTRAINT_VERTICAL, PointKey(s[3], 0), PointKey(s[3], 1));
        sk.Add(CONSTRAINT_PT_PT_DISTANCE, PointKey(s[0], 0), PointKey(s[0], 1), 40000);
        sk.Add(CONSTRAINT_PT_PT_DISTANCE, PointKey(s[1], 0), PointKey(s[1], 1), 20000);
        sk.Add(CONSTRAINT_POINTS_COINCIDENT, PointKey(s[0], 0), kOrigin);
    }
};

TEST(SolveSketch, RectangleIsWellConstrainedAndReusesItsCut)
{
    SolveSketch sk;
    Rectangle r(sk);
    SketchSolve();
    EXPECT_STREQ(SketchLastStatus(), kStatusWellConstrained);
    const double cx[4] = {0, 40000, 40000, 0}, cy[4] = {0, 0, 20000, 20000};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(sk.X(PointKey(r.s[i], 0)), cx[i], 0.001) << i;
        EXPECT_NEAR(sk.Y(PointKey(r.s[i], 0)), cy[i], 0.001) << i;
        EXPECT_NEAR(sk.X(PointKey(r.s[i], 1)), cx[(i + 1) % 4], 0.001) << i;
        EXPECT_NEAR(sk.Y(PointKey(r.s[i], 1)), cy[(i + 1) % 4], 0.001) << i;
    }
    // With an empty partition the comparison of hits further down would pass as 0 == 0.
    ASSERT_GT(rememberedPartition->count, 0);
    // Moved a little, solved again: every subsystem from the remembered cut.
    SketchSetPoint(PointKey(r.s[2], 0), 40500, 19000);
    // Cleared after the first solve, which had to search, so the counts below belong to the second
    // solve alone.
    solveCounters = SolveCounters{};
    SketchSolve();
    EXPECT_STREQ(SketchLastStatus(), kStatusWellConstrained);
    EXPECT_EQ(solveCounters.searchCalls, 0);
    EXPECT_EQ(solveCounters.rememberedHits, rememberedPartition->count);
    EXPECT_NEAR(sk.X(PointKey(r.s[2], 0)), 40000, 0.001);
}

// Eight unknowns less four coincidence equations leave four free, hence the under-constrained
// status. Substitution gives joined points one shared value, so the coordinates are compared
// exactly and not within a tolerance.
TEST(SolveSketch, CoincidencesOnlyAreSubstitutedWithoutNewton)
{
    SolveSketch sk;
    hEntity a = sk.Segment(0, 0, 100, 0), b = sk.Segment(500, 500, 700, 900);
    sk.Add(CONSTRAINT_POINTS_COINCIDENT, PointKey(a, 1), PointKey(b, 0));
    sk.Add(CONSTRAINT_POINTS_COINCIDENT, PointKey(b, 1), kOrigin);
    SketchSolve();
    EXPECT_EQ(solveCounters.newtonCalls, 0);
    EXPECT_STREQ(SketchLastStatus(), kStatusUnderConstrained);
    EXPECT_EQ(sk.X(PointKey(a, 1)), sk.X(PointKey(b, 0)));
    EXPECT_EQ(sk.Y(PointKey(a, 1)), sk.Y(PointKey(b, 0)));
    EXPECT_EQ(sk.X(PointKey(b, 1)), 0.0);
    EXPECT_EQ(sk.Y(PointKey(b, 1)), 0.0);
}

// The two lengths agree in value, yet the second equation adds nothing to the rank, and that is
// reported as inconsistent rather than quietly accepted.
TEST(SolveSketch, EqualDistancesAreInconsistentAndBothListed)
{
    SolveSketch sk;
    hEntity a = sk.Segment(0, 0, 1000, 0);
    // This first solve has to succeed: it provides the solved values, with the end at x = 1000,
    // that the refused solve must return to.
    SketchSolve();
    ASSERT_STREQ(SketchLastStatus(), kStatusUnderConstrained);
    hConstraint d1 = sk.Add(CONSTRAINT_PT_PT_DISTANCE, PointKey(a, 0), PointKey(a, 1), 5000);
    hConstraint d2 = sk.Add(CONSTRAINT_PT_PT_DISTANCE, PointKey(a, 0), PointKey(a, 1), 5000);
    // Moves the end away from 1000, so that the last check can tell a restored value from one that
    // was never touched.
    SketchSetPoint(PointKey(a, 1), 1200, 0);
    SketchSolve();
    EXPECT_STREQ(SketchLastStatus(), kStatusInconsistent);
    ASSERT_EQ(sk.host.listed.size(), 2u);
    EXPECT_EQ(sk.host.listed[0], std::make_pair(std::string("distance"), d1));
    EXPECT_EQ(sk.host.listed[1], std::make_pair(std::string("distance"), d2));
    // Back to the last solved values in automatic mode.
    EXPECT_EQ(sk.X(PointKey(a, 1)), 1000.0);
}

// Two horizontals already make the segments parallel. A parallel equation on top would be
// redundant, which the solve refuses, so a constraint flagged CONSTRAINT_TOGETHER must add none
// here.
TEST(SolveSketch, RedundantTogetherParallelIsSkipped)
{
    SolveSketch sk;
    hEntity a = sk.Segment(0, 0, 1000, 10), b = sk.Segment(0, 500, 1000, 520);
    sk.Add(CONSTRAINT_HORIZONTAL, PointKey(a, 0), PointKey(a, 1));
    sk.Add(CONSTRAINT_HORIZONTAL, PointKey(b, 0), PointKey(b, 1));
    hConstraint par = sk.Add(CONSTRAINT_PARALLEL, 0, 0, 0, a, b, CONSTRAINT_TOGETHER);
    SketchBuildEquations();
    // An equation id carries its constraint's id above the low four bits: for constraint 3, ids 48
    // to 63 all shift down to 3.
    for (int i = 0; i < equations.count; ++i)
        EXPECT_NE(equations.eq[i].id >> 4, par);
    SketchSolve();
    EXPECT_STREQ(SketchLastStatus(), kStatusUnderConstrained);
    EXPECT_NEAR(sk.Y(PointKey(a, 1)), sk.Y(PointKey(a, 0)), 1e-6);
}

TEST(SolveSketch, DegreesOfFreedomOfAFreePoint)
{
    SolveSketch sk;
    SketchNewEntity(ENTITY_POINT);
    // The rank analysis reads the equation table and the unknown marks, so both are prepared
    // first. With no constraints, the point's x and y are the two degrees of freedom.
    SketchBuildEquations();
    SketchMarkUnknowns();
    int dof = 0;
    EXPECT_EQ(AssumeAndCheck(&dof), 1);
    EXPECT_EQ(dof, 2);
}

// Triangles of three lengths, a vertex on the origin and a horizontal side, against the
// law of cosines; the solver starts from a perturbed drawing.
TEST(SolveSketch, TrianglesAgainstTheLawOfCosines)
{
    std::mt19937 rng(99);
    std::uniform_real_distribution<double> len(5000, 60000), noise(-0.08, 0.08);
    int solved = 0;
    for (int t = 0; t < 60; ++t) {
        double a = len(rng), b = len(rng), c = len(rng);
        // Drops impossible and nearly flat triangles, for which the height is undefined or very
        // sensitive to the lengths. For example 10000, 20000 and 28000 is skipped, because 30000
        // is less than 28000 * 1.1 = 30800.
        if (a + b < c * 1.1 || a + c < b * 1.1 || b + c < a * 1.1)
            continue;
        // Vertices P0 = origin, P1 = (a, 0), P2 with |P0P2| = c, |P1P2| = b, above the axis.
        double x2 = (a * a + c * c - b * b) / (2 * a), y2 = std::sqrt(c * c - x2 * x2);
        SolveSketch sk;
        // The expected corners. With a = 3, b = 4, c = 5 the formula gives x2 = (9 + 25 - 16) / 6
        // = 3 and y2 = 4.
        const double vx[3] = {0, a, x2}, vy[3] = {0, 0, y2};
        hEntity s[3];
        for (int i = 0; i < 3; ++i) {
            int j = (i + 1) % 3;
            // Every corner is drawn twice, each time with its own error of up to 8 percent. The
            // shift by (300, -200) also displaces coordinates that are zero, which scaling would
            // leave in place. The start stays close enough to favour this triangle over its mirror
            // images.
            s[i] = sk.Segment(vx[i] * (1 + noise(rng)) + 300, vy[i] * (1 + noise(rng)) - 200,
                              vx[j] * (1 + noise(rng)) + 300, vy[j] * (1 + noise(rng)) - 200);
        }
        for (int i = 0; i < 3; ++i)
            sk.Add(CONSTRAINT_POINTS_COINCIDENT, PointKey(s[i], 1), PointKey(s[(i + 1) % 3], 0));
        sk.Add(CONSTRAINT_POINTS_COINCIDENT, PointKey(s[0], 0), kOrigin);
        sk.Add(CONSTRAINT_HORIZONTAL, PointKey(s[0], 0), PointKey(s[0], 1));
        sk.Add(CONSTRAINT_PT_PT_DISTANCE, PointKey(s[0], 0), PointKey(s[0], 1), a);
        sk.Add(CONSTRAINT_PT_PT_DISTANCE, PointKey(s[1], 0), PointKey(s[1], 1), b);
        sk.Add(CONSTRAINT_PT_PT_DISTANCE, PointKey(s[2], 0), PointKey(s[2], 1), c);
        SketchSolve();
        ASSERT_STREQ(SketchLastStatus(), kStatusWellConstrained) << t;
        ++solved;
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(sk.X(PointKey(s[i], 0)), vx[i], 0.01) << t << " " << i;
            EXPECT_NEAR(sk.Y(PointKey(s[i], 0)), vy[i], 0.01) << t << " " << i;
        }
        // A second length on one side: refused, the two lengths of that side listed.
        hConstraint extra = sk.Add(CONSTRAINT_PT_PT_DISTANCE, PointKey(s[1], 0), PointKey(s[1], 1), b + 1000);
        SketchSolve();
        EXPECT_STREQ(SketchLastStatus(), kStatusInconsistent) << t;
        std::vector<uint32_t> ids;
        for (auto& l : sk.host.listed)
            ids.push_back(l.second);
        EXPECT_NE(std::find(ids.begin(), ids.end(), extra), ids.end()) << t;
        EXPECT_NEAR(sk.X(PointKey(s[1], 0)), vx[1], 0.01) << t;
    }
    // Guards against the skip above emptying the test.
    EXPECT_GT(solved, 20);
}

// Random chains of segments with random lengths, horizontals, verticals and angles; every
// solved sketch is measured here, with this file's own geometry.
TEST(SolveSketch, RandomUnderConstrainedChainsSatisfyTheirConstraints)
{
    std::mt19937 rng(4242);
    std::uniform_real_distribution<double> coord(-50000, 50000), len(3000, 40000), ang(10, 170);
    int ok = 0;
    for (int t = 0; t < 80; ++t) {
        SolveSketch sk;
        int n = 2 + static_cast<int>(rng() % 5);
        std::vector<hEntity> s;
        double x = coord(rng), y = coord(rng);
        for (int i = 0; i < n; ++i) {
            double nx = coord(rng), ny = coord(rng);
            s.push_back(sk.Segment(x, y, nx, ny));
            // The next segment starts 100 off in both directions, so the chain is open until the
            // coincidences close it.
            x = nx + 100;
            y = ny - 100;
        }
        // What to measure afterwards: kind 0 is the length of segment i, 1 its being horizontal, 2
        // its angle v to segment i - 1.
        struct Want { int kind; int i; double v; };
        std::vector<Want> wants;
        for (int i = 0; i + 1 < n; ++i)
            sk.Add(CONSTRAINT_POINTS_COINCIDENT, PointKey(s[i], 1), PointKey(s[i + 1], 0));
        for (int i = 0; i < n; ++i) {
            // A pick of 3, or of 2 on the first segment, which has no predecessor, adds nothing.
            // Nothing pins the chain to the origin either, so it can always slide.
            int pick = static_cast<int>(rng() % 4);
            if (pick == 0) {
                double v = len(rng);
                sk.Add(CONSTRAINT_PT_PT_DISTANCE, PointKey(s[i], 0), PointKey(s[i], 1), v);
                wants.push_back({0, i, v});
            } else if (pick == 1) {
                sk.Add(CONSTRAINT_HORIZONTAL, PointKey(s[i], 0), PointKey(s[i], 1));
                wants.push_back({1, i, 0});
            } else if (pick == 2 && i > 0) {
                double v = ang(rng);
                SketchConstraint c;
                InitConstraint(&c);
                c.kind = CONSTRAINT_LINE_LINE_ANGLE;
                c.entityA = s[i - 1];
                c.entityB = s[i];
                c.value = v;
                SketchAddConstraint(&c);
                wants.push_back({2, i, v});
            }
        }
        SketchSolve();
        std::string st = SketchLastStatus();
        if (st != kStatusUnderConstrained && st != kStatusWellConstrained)
            continue;  // a start too far for Newton: refused, never wrong
        ++ok;
        for (int i = 0; i + 1 < n; ++i)
            EXPECT_NEAR(sk.Dist(PointKey(s[i], 1), PointKey(s[i + 1], 0)), 0, 0.01) << t;
        for (const Want& w : wants) {
            hPoint p = PointKey(s[w.i], 0), q = PointKey(s[w.i], 1);
            if (w.kind == 0)
                EXPECT_NEAR(sk.Dist(p, q), w.v, 0.01) << t;
            else if (w.kind == 1)
                EXPECT_NEAR(sk.Y(p), sk.Y(q), 0.01) << t;
            else {
                // The angle equation: the sine of (direction A turned by -v) against B is 0.
                hPoint a0 = PointKey(s[w.i - 1], 0), a1 = PointKey(s[w.i - 1], 1);
                // Both directions run from end 1 to end 0, so the reversal cancels in the
                // difference. The sine is also zero half a turn away: with da at 50 degrees and v
                // = 30, db may be 20 or 200.
                double da = std::atan2(sk.Y(a0) - sk.Y(a1), sk.X(a0) - sk.X(a1));
                double db = std::atan2(sk.Y(p) - sk.Y(q), sk.X(p) - sk.X(q));
                // Newton stops below a residual of 0.001 and applies one more damped step.
                EXPECT_NEAR(std::sin(db - da + w.v * M_PI / 180), 0.0, 3e-5) << t;
            }
        }
    }
    // Refused sketches are skipped above, so without this floor a solver that refused everything
    // would pass.
    EXPECT_GT(ok, 30);
}

}  // namespace
