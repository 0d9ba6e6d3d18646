// The rank analysis's decisions on small sketches, and what a failed solve leaves behind.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <algorithm>
#include <functional>
#include <random>
#include <set>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Quillo/solve.h"
#include "Quillo/tempheap.h"
#include "base/timeutil.h"

namespace {

struct ListHost : SketchSolveHost {
    std::vector<std::pair<std::string, uint32_t>> listed;
    void SetStatusText(const char*) override {}
    void InconsistentListClear() override { listed.clear(); }
    void InconsistentListAdd(const char* name, uint32_t id) override { listed.emplace_back(name, id); }
    void SetWaitCursor(bool) override {}
};

struct RankSketch {
    std::unique_ptr<SketchModel> model = std::make_unique<SketchModel>();
    ListHost host;
    RankSketch()
    {
        std::memset(model.get(), 0, sizeof(SketchModel));
        SK = model.get();
        rememberedPartition->count = 0;
        newPartition->count = 0;
        lastSolvedParams.count = 0;
        preRebuildParams.count = 0;
        solveMode = SOLVE_AUTO;
        solveCounters = SolveCounters{};
        SetSketchSolveHost(&host);
        SketchRebuildParams();
    }
    ~RankSketch()
    {
        solveMode = SOLVE_AUTO;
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
    hConstraint Add(int kind, hPoint a, hPoint b, double v = 0, hEntity ea = 0, hEntity eb = 0, uint32_t flags = 0,
                    hParam pa = 0)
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
        c.paramA = pa;
        EXPECT_TRUE(SketchAddConstraint(&c));
        return c.id;
    }
    const SketchParam& P(hParam id) const { return *SketchFindParam(id); }
};

const hPoint kDatumOrigin = PointKey(REFERENCE_ENTITY, 0);

TEST(RankAnalysis, EquationsThatDetermineEveryUnknownAssumeNothing)
{
    RankSketch sk;
    const hEntity p = SketchNewEntity(ENTITY_POINT);
    SketchSetPoint(PointKey(p, 0), 300, 400);
    sk.Add(CONSTRAINT_PT_PT_DISTANCE, kDatumOrigin, PointKey(p, 0), 1000);
    sk.Add(CONSTRAINT_FORCE_PARAM, 0, 0, 0, 0, 0, 0, PointX(PointKey(p, 0)));
    SketchBuildEquations();
    SketchMarkUnknowns();
    SketchSubstituteEqualities();
    int dof = 0;
    ASSERT_EQ(AssumeAndCheck(&dof), 1);
    EXPECT_EQ(dof, 0);
    EXPECT_NE(sk.P(PointX(PointKey(p, 0))).assumed, ASSUMED_MARK);
    EXPECT_NE(sk.P(PointY(PointKey(p, 0))).assumed, ASSUMED_MARK);
    TempHeapReset();
    // And the solve: the point goes to the circle, x held.
    SketchSolve();
    EXPECT_STREQ(SketchLastStatus(), kStatusWellConstrained);
    EXPECT_NEAR(std::hypot(300.0, SketchGetParam(PointY(PointKey(p, 0)))), 1000, 1e-3);   // Newton's stop
}

// Segment b is horizontal through its perpendicular to the vertical c; the automatically
// created parallel between the horizontal a and b adds a dependent row. It is marked
// redundant and not listed; the other three, whose removal each restores the rank, are.
TEST(RankAnalysis, AnAutomaticParallelMakingARowDependentIsMarkedRedundant)
{
    RankSketch sk;
    const hEntity a = sk.Segment(0, 0, 10000, 0);
    const hEntity b = sk.Segment(0, 5000, 10000, 5000);
    const hEntity c = sk.Segment(20000, 0, 20000, 10000);
    const hConstraint h = sk.Add(CONSTRAINT_HORIZONTAL, PointKey(a, 0), PointKey(a, 1));
    const hConstraint v = sk.Add(CONSTRAINT_VERTICAL, PointKey(c, 0), PointKey(c, 1));
    const hConstraint perp = sk.Add(CONSTRAINT_PERPENDICULAR, 0, 0, 90, b, c);
    const hConstraint par = sk.Add(CONSTRAINT_PARALLEL, 0, 0, 0, a, b, CONSTRAINT_TOGETHER);
    SketchSolve();
    EXPECT_STREQ(SketchLastStatus(), kStatusInconsistent);
    EXPECT_TRUE(SketchFindConstraint(par)->flags & CONSTRAINT_REDUNDANT);
    EXPECT_FALSE(SketchFindConstraint(perp)->flags & CONSTRAINT_REDUNDANT);
    ASSERT_EQ(sk.host.listed.size(), 3u);
    EXPECT_EQ(sk.host.listed[0].second, h);
    EXPECT_EQ(sk.host.listed[1].second, v);
    EXPECT_EQ(sk.host.listed[2], std::make_pair(std::string("perpendiculaire"), perp));
}

// One equation 5000 t + x1 + y1 + k x2 over a line's angle t and three point coordinates:
// the angle column counts 5000 / 10000 = 0.5 in the row norm (1.5), so that k = 0.006 is
// below 1/200 of it and dropped, k = 0.008 kept; without the scaling the norm would be
// 5000 and x1, y1 would go too.
TEST(RankAnalysis, AngleColumnsAreScaledInTheRowNormBeforeDropping)
{
    for (double k : {0.006, 0.008}) {
        RankSketch sk;
        const hEntity line = SketchNewEntity(ENTITY_LINE);
        const hEntity p1 = SketchNewEntity(ENTITY_POINT), p2 = SketchNewEntity(ENTITY_POINT);
        SketchMarkUnknowns();
        const hParam t = LineAngle(PointKey(line, 0)), x1 = PointX(PointKey(p1, 0)), y1 = PointY(PointKey(p1, 0)),
                     x2 = PointX(PointKey(p2, 0));
        equations.count = 0;
        AddEquation(1, 0,
                    ExprPlus(ExprPlus(ExprTimes(ExprConstant(5000), ExprParam(t)), ExprParam(x1)),
                             ExprPlus(ExprParam(y1), ExprTimes(ExprConstant(k), ExprParam(x2)))));
        equations.eq[0].subsystem = -1;
        BuildJacobian(0, false);
        int col;
        EXPECT_GT(ColumnNormSq(x1, &col), 0) << k;
        EXPECT_GT(ColumnNormSq(y1, &col), 0) << k;
        if (k < 0.0075)
            EXPECT_EQ(ColumnNormSq(x2, &col), 0) << k;
        else
            EXPECT_GT(ColumnNormSq(x2, &col), 0) << k;
        TempHeapReset();
    }
}

// A point at a distance from the origin, on the diagonal: x and y have equal column norms,
// and the one assumed is the one assumed in the previous solve.
TEST(RankAnalysis, WithEqualNormsThePreviouslyAssumedParameterIsAssumedAgain)
{
    for (int previous : {0, 1}) {
        RankSketch sk;
        const hEntity p = SketchNewEntity(ENTITY_POINT);
        SketchSetPoint(PointKey(p, 0), 707.1067811865476, 707.1067811865476);
        sk.Add(CONSTRAINT_PT_PT_DISTANCE, kDatumOrigin, PointKey(p, 0), 1000);
        const hParam x = PointX(PointKey(p, 0)), y = PointY(PointKey(p, 0));
        SketchSolve();
        ASSERT_STREQ(SketchLastStatus(), kStatusUnderConstrained);
        EXPECT_EQ(SketchLastDof(), 1);
        // As if the previous solve had assumed the chosen one.
        SketchFindParam(x)->assumed = previous == 0 ? ASSUMED_MARK : 0;
        SketchFindParam(y)->assumed = previous == 1 ? ASSUMED_MARK : 0;
        SK->changedSinceSolve = 1;
        SketchSolve();
        EXPECT_EQ(sk.P(previous == 0 ? x : y).assumed, ASSUMED_MARK) << previous;
        EXPECT_NE(sk.P(previous == 0 ? y : x).assumed, ASSUMED_MARK) << previous;
    }
}

TEST(SolveFailures, NoUnknownLeftIsUnderConstrainedWithoutASearch)
{
    RankSketch sk;
    SketchNewEntity(ENTITY_POINT);
    sk.Segment(0, 0, 100, 100);
    SketchSolve();
    EXPECT_STREQ(SketchLastStatus(), kStatusUnderConstrained);
    EXPECT_EQ(SketchLastDof(), 6);
    EXPECT_EQ(solveCounters.searchCalls, 0);
    EXPECT_EQ(solveCounters.newtonCalls, 0);
}

DWORD g_LateTicks = 0;
DWORD LateTicks()
{
    g_LateTicks += 2000;
    return g_LateTicks;
}

// A failed solve: in SOLVE_AUTO the values go back to the last solved ones, in the other
// modes to those before the solve's rebuild; the remembered partition stays.
TEST(SolveFailures, ValuesGoBackByModeAndTheRememberedPartitionStays)
{
    for (int mode : {SOLVE_AUTO, SOLVE_MANUAL}) {
        RankSketch sk;
        // Six horizontal segments with lengths, joined: many small blocks.
        std::vector<hEntity> s;
        for (int i = 0; i < 6; ++i) {
            s.push_back(sk.Segment(1000.0 * i, 50, 1000.0 * i + 900, 80));
            sk.Add(CONSTRAINT_PT_PT_DISTANCE, PointKey(s.back(), 0), PointKey(s.back(), 1), 1000);
            sk.Add(CONSTRAINT_HORIZONTAL, PointKey(s.back(), 0), PointKey(s.back(), 1));
            if (i)
                sk.Add(CONSTRAINT_POINTS_COINCIDENT, PointKey(s[i - 1], 1), PointKey(s.back(), 0));
        }
        sk.Add(CONSTRAINT_POINTS_COINCIDENT, PointKey(s[0], 0), kDatumOrigin);
        SketchSolve();
        ASSERT_STREQ(SketchLastStatus(), kStatusWellConstrained);
        const int blocks = rememberedPartition->count;
        ASSERT_GT(blocks, 1);
        const SketchPartition kept = *rememberedPartition;
        const double solvedX = SketchGetParam(PointX(PointKey(s[5], 1)));
        // Moved, then a solve whose clock runs past the limit after its first blocks.
        SketchSetPoint(PointKey(s[5], 1), 77777, 88888);
        SketchSetPoint(PointKey(s[2], 0), 1234, 5678);
        solveMode = mode;
        SK->changedSinceSolve = 1;
        const SketchPartition empty = {};
        *rememberedPartition = empty;   // the search runs, and Newton moves the first blocks
        mivo_set_tick_hook(LateTicks);
        SketchSolve();
        mivo_set_tick_hook(nullptr);
        EXPECT_STREQ(SketchLastStatus(), kStatusImpossible);
        if (mode == SOLVE_AUTO) {
            EXPECT_EQ(SketchGetParam(PointX(PointKey(s[5], 1))), solvedX);
        } else {
            EXPECT_EQ(SketchGetParam(PointX(PointKey(s[5], 1))), 77777);
            EXPECT_EQ(SketchGetParam(PointY(PointKey(s[2], 0))), 5678);
        }
        // An inconsistent solve keeps what the last good one remembered.
        *rememberedPartition = kept;
        solveMode = SOLVE_AUTO;
        sk.Add(CONSTRAINT_PT_PT_DISTANCE, PointKey(s[0], 0), PointKey(s[0], 1), 2000);
        SketchSolve();
        EXPECT_STREQ(SketchLastStatus(), kStatusInconsistent);
        EXPECT_EQ(std::memcmp(rememberedPartition, &kept, sizeof kept), 0);
    }
}

}  // namespace

namespace {

// 22 points on a circle, each at its distance from the next and from the third next (less
// three of those distances), the first at the origin and the opposite one level with it: 41
// equations over 41 unknowns, rigid, and with no smaller square part, so that only one
// block of 41 equations could solve it: more than a block may hold.
TEST(SolveFailures, OneBlockOfMoreThanFortyEquationsIsImpossible)
{
    RankSketch sk;
    const int n = 22;
    std::vector<hEntity> p;
    for (int i = 0; i < n; ++i) {
        p.push_back(SketchNewEntity(ENTITY_POINT));
        const double a = i * 2 * M_PI / n;
        SketchSetPoint(PointKey(p.back(), 0), 10000 * std::cos(a) - 10000 + 37 * (i % 3), 10000 * std::sin(a) - 29 * (i % 4));
    }
    sk.Add(CONSTRAINT_POINTS_COINCIDENT, PointKey(p[0], 0), kDatumOrigin);
    sk.Add(CONSTRAINT_HORIZONTAL, PointKey(p[0], 0), PointKey(p[11], 0));
    int dropped = 0;
    for (int step : {1, 3})
        for (int i = 0; i < n; ++i) {
            if (step == 3 && (i == 4 || i == 11 || i == 18) && dropped < 3) {
                ++dropped;
                continue;
            }
            const int j = (i + step) % n;
            const double chord = 2 * 10000 * std::sin(step * M_PI / n);
            sk.Add(CONSTRAINT_PT_PT_DISTANCE, PointKey(p[static_cast<size_t>(i)], 0), PointKey(p[static_cast<size_t>(j)], 0),
                   chord);
        }
    SketchSolve();
    EXPECT_STREQ(SketchLastStatus(), kStatusImpossible);
    EXPECT_EQ(solveCounters.newtonCalls, 0);
}

}  // namespace

// Sketches made of separate contradictions and of constraints that take part in none: two
// horizontals and their parallel, two verticals and their parallel, two lengths and their
// equality, each on segments of their own, beside lone horizontal, vertical and length
// constraints. By construction every constraint of a contradiction, and only those, is to be
// listed, however many contradictions the sketch holds (one alone is fixed by removing any of
// its constraints; with two, no single removal restores the rank).
TEST(RankAnalysis, EveryConstraintOfEachContradictionIsListedWhenSeveralStandTogether)
{
    std::mt19937 random(127);
    for (int trial = 0; trial < 60; ++trial) {
        const int groups = trial % 5, lone = (trial / 5) % 4;
        SCOPED_TRACE(testing::Message() << "trial " << trial << ": " << groups << " contradictions, " << lone
                                        << " lone constraints");
        RankSketch sk;
        std::set<hConstraint> expected, innocent;
        double x = 0;
        std::vector<std::function<void()>> adds;
        for (int g = 0; g < groups; ++g)
            adds.push_back([&, kind = static_cast<int>(random() % 3)] {
                if (kind == 0) {
                    const hEntity a = sk.Segment(x, 0, x + 10000, 0), b = sk.Segment(x, 5000, x + 8000, 5000);
                    expected.insert(sk.Add(CONSTRAINT_HORIZONTAL, PointKey(a, 0), PointKey(a, 1)));
                    expected.insert(sk.Add(CONSTRAINT_HORIZONTAL, PointKey(b, 0), PointKey(b, 1)));
                    expected.insert(sk.Add(CONSTRAINT_PARALLEL, 0, 0, 0, a, b));
                } else if (kind == 1) {
                    const hEntity a = sk.Segment(x, 0, x, 10000), b = sk.Segment(x + 5000, 0, x + 5000, 7000);
                    expected.insert(sk.Add(CONSTRAINT_VERTICAL, PointKey(a, 0), PointKey(a, 1)));
                    expected.insert(sk.Add(CONSTRAINT_VERTICAL, PointKey(b, 0), PointKey(b, 1)));
                    expected.insert(sk.Add(CONSTRAINT_PARALLEL, 0, 0, 0, a, b));
                } else {
                    const hEntity a = sk.Segment(x, 0, x + 6000, 8000), b = sk.Segment(x + 9000, 0, x + 19000, 0);
                    expected.insert(sk.Add(CONSTRAINT_PT_PT_DISTANCE, PointKey(a, 0), PointKey(a, 1), 10000));
                    expected.insert(sk.Add(CONSTRAINT_PT_PT_DISTANCE, PointKey(b, 0), PointKey(b, 1), 10000));
                    expected.insert(sk.Add(CONSTRAINT_EQUAL_LENGTH, 0, 0, 0, a, b));
                }
                x += 40000;
            });
        for (int l = 0; l < lone; ++l)
            adds.push_back([&, kind = l % 3] {
                const hEntity a = kind == 1 ? sk.Segment(x, 0, x, 9000) : sk.Segment(x, 0, x + 9000, 0);
                const int k = kind == 0 ? CONSTRAINT_HORIZONTAL : kind == 1 ? CONSTRAINT_VERTICAL : CONSTRAINT_PT_PT_DISTANCE;
                innocent.insert(sk.Add(k, PointKey(a, 0), PointKey(a, 1), kind == 2 ? 9000 : 0));
                x += 40000;
            });
        // The contradictions and the lone constraints in a shuffled order of creation.
        std::shuffle(adds.begin(), adds.end(), random);
        for (auto& add : adds)
            add();
        SketchSolve();
        std::set<hConstraint> listed;
        for (const auto& row : sk.host.listed)
            EXPECT_TRUE(listed.insert(row.second).second) << "listed twice: " << row.second;
        EXPECT_EQ(listed, expected);
        for (hConstraint c : innocent)
            EXPECT_EQ(listed.count(c), 0u) << c;
        if (groups > 0)
            EXPECT_STREQ(SketchLastStatus(), kStatusInconsistent);
        else
            EXPECT_STRNE(SketchLastStatus(), kStatusInconsistent);
    }
}
