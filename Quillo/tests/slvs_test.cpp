// The sketch solver against libslvs, an independent geometric constraint solver, on the same
// sketches from the same start positions: the constrained quantities, the degrees of freedom,
// every point when nothing is free, and the constraints named when both refuse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "SlvsPeer.h"

namespace slvs_cmp {

using peer::Def;
using peer::kNone;
using peer::kOrigin;
using peer::Outcome;

// Tolerances of the comparison: lengths and the points of fully constrained sketches 0.01 um;
// angles as the solver's stop leaves them where angle equations make a block of their own
// (they are sines, and Newton stops below a residual of 0.001 after one more damped step: up
// to about 2e-5 rad; docs/DESIGN.md).
constexpr double kLengthTol = 0.01;
constexpr double kAngleTolDeg = 2e-3;

struct Pair {
    Outcome ours, slvs;
};

Pair SolveBoth(const Def& d)
{
    Pair p;
    {
        peer::Ours o(d);
        p.ours = o.Solve(d);
    }
    peer::Slvs s(d);
    p.slvs = s.Solve(d);
    return p;
}

// What differs between the two outcomes, empty when they agree.
std::string Differences(const Def& d, const Pair& p, double angleTol = kAngleTolDeg)
{
    std::string out;
    auto fail = [&](const std::string& what) { out += what + "; "; };
    const std::string answers = " (ours \"" + p.ours.status + "\", libslvs " + p.slvs.status + ")";
    if (p.ours.solved != p.slvs.solved) {
        std::string kinds = "one refuses, kinds";
        for (const peer::Con& c : d.cons)
            kinds += " " + std::to_string(c.kind);
        return kinds + answers;
    }
    if (!p.ours.solved) {
        std::vector<int> a = p.ours.named, b = p.slvs.named;
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        if (a != b) {
            std::string s = "named: ours";
            for (int i : a)
                s += " " + std::to_string(i);
            s += ", libslvs";
            for (int i : b)
                s += " " + std::to_string(i);
            fail(s);
        }
        return out.empty() ? out : out + answers;
    }
    if (p.ours.dof != p.slvs.dof)
        fail("degrees of freedom " + std::to_string(p.ours.dof) + " and " + std::to_string(p.slvs.dof));
    const peer::Measure a = peer::MeasureAll(d, p.ours.ents), b = peer::MeasureAll(d, p.slvs.ents);
    for (size_t i = 0; i < a.lengths.size(); ++i)
        if (!(std::fabs(a.lengths[i] - b.lengths[i]) <= kLengthTol))
            fail("length " + std::to_string(i) + ": " + std::to_string(a.lengths[i]) + " and " +
                 std::to_string(b.lengths[i]));
    for (size_t i = 0; i < a.angles.size(); ++i)
        if (!(peer::AngleGap(a.angles[i], b.angles[i]) <= angleTol))
            fail("angle " + std::to_string(i) + ": " + std::to_string(a.angles[i]) + " and " +
                 std::to_string(b.angles[i]));
    if (p.ours.dof == 0 && p.slvs.dof == 0) {
        const double tol = kLengthTol;
        for (size_t e = 0; e < d.ents.size(); ++e)
            for (int k = 0; k < 3; ++k)
                for (int c = 0; c < 2; ++c)
                    if (!(std::fabs(p.ours.ents[e].p[k][c] - p.slvs.ents[e].p[k][c]) <= tol))
                        fail("point " + std::to_string(e) + "." + std::to_string(k) + (c ? " y: " : " x: ") +
                             std::to_string(p.ours.ents[e].p[k][c]) + " and " + std::to_string(p.slvs.ents[e].p[k][c]));
    }
    return out.empty() ? out : out + answers;
}

// A closed chain of segments through the given corners, each end tied to the next start.
std::vector<int> Chain(Def& d, const std::vector<std::pair<double, double>>& c)
{
    std::vector<int> s;
    for (size_t i = 0; i < c.size(); ++i) {
        const auto& a = c[i];
        const auto& b = c[(i + 1) % c.size()];
        s.push_back(d.Segment(a.first, a.second, b.first, b.second));
    }
    for (size_t i = 0; i < s.size(); ++i)
        d.Coincident({s[i], 1}, {s[(i + 1) % s.size()], 0});
    return s;
}

// The sketch's sign of a point's distance to a segment's line (PT_LINE_DISTANCE).
double OurSide(const Def& d, int seg, int ent, int k)
{
    const peer::Ent& s = d.ents[static_cast<size_t>(seg)];
    const double* p = d.ents[static_cast<size_t>(ent)].p[k];
    const double dx = s.p[0][0] - s.p[1][0], dy = s.p[0][1] - s.p[1][1];
    return (dx * (s.p[0][1] - p[1]) - dy * (s.p[0][0] - p[0])) < 0 ? -1.0 : 1.0;
}

Def Rectangle()
{
    Def d;
    const auto s = Chain(d, {{300, -200}, {40500, 400}, {39800, 20300}, {-200, 19700}});
    d.Horizontal(s[0]);
    d.Horizontal(s[2]);
    d.Vertical(s[1]);
    d.Vertical(s[3]);
    d.Length(s[0], 40000);
    d.Length(s[1], 20000);
    d.Coincident({s[0], 0}, kOrigin);
    return d;
}

Def Triangle()
{
    Def d;
    const auto s = Chain(d, {{200, 100}, {30400, -300}, {29500, 40600}});
    d.Coincident({s[0], 0}, kOrigin);
    d.Horizontal(s[0]);
    d.Length(s[0], 30000);
    d.Length(s[1], 40000);
    d.Length(s[2], 50000);
    return d;
}

// Two segments and two arcs; the arcs run clockwise from their point 0 to their point 1.
Def Slot(bool anchored)
{
    Def d;
    const int top = d.Segment(200, 10300, 40100, 9800);
    const int right = d.Arc(40100, 9800, 39700, -10200, 40300, -100);
    const int bottom = d.Segment(39700, -10200, -300, -9900);
    const int left = d.Arc(-300, -9900, 200, 10300, 100, 200);
    d.Coincident({top, 1}, {right, 0});
    d.Coincident({right, 1}, {bottom, 0});
    d.Coincident({bottom, 1}, {left, 0});
    d.Coincident({left, 1}, {top, 0});
    d.Add(CONSTRAINT_PARALLEL, {right, 0}, kNone, -1, top);
    d.Add(CONSTRAINT_PARALLEL, {right, 1}, kNone, -1, bottom);
    d.Add(CONSTRAINT_PARALLEL, {left, 0}, kNone, -1, bottom);
    d.Add(CONSTRAINT_PARALLEL, {left, 1}, kNone, -1, top);
    d.Add(CONSTRAINT_RADIUS, kNone, kNone, right, -1, 20000);
    d.Add(CONSTRAINT_EQUAL_RADIUS, kNone, kNone, right, left);
    d.Length(top, 40000);
    if (anchored) {
        d.Coincident({left, 2}, kOrigin);
        d.Horizontal(top);
    }
    return d;
}

TEST(SolverSlvs, FixedSketches)
{
    {
        const Def d = Rectangle();
        const Pair p = SolveBoth(d);
        EXPECT_EQ(Differences(d, p), "");
        EXPECT_EQ(p.ours.dof, 0);
        EXPECT_EQ(p.ours.status, kStatusWellConstrained);
        EXPECT_NEAR(p.ours.ents[2].p[0][0], 40000, 1e-3);
    }
    {
        Def d = Triangle();
        Pair p = SolveBoth(d);
        EXPECT_EQ(Differences(d, p), "");
        EXPECT_EQ(p.ours.dof, 0);
        // A second length on one side: both refuse, naming the two lengths of that side.
        const int second = d.Length(0, 31000);
        p = SolveBoth(d);
        EXPECT_EQ(Differences(d, p), "");
        EXPECT_FALSE(p.ours.solved);
        std::vector<int> named = p.ours.named;
        std::sort(named.begin(), named.end());
        EXPECT_EQ(named, (std::vector<int>{5, second}));
    }
    {
        const Def d = Slot(false);
        const Pair p = SolveBoth(d);
        EXPECT_EQ(Differences(d, p), "");
        EXPECT_EQ(p.ours.dof, 3);
        const Def a = Slot(true);
        const Pair q = SolveBoth(a);
        EXPECT_EQ(Differences(a, q), "");
        EXPECT_EQ(q.ours.dof, 0);
    }
    {
        // A skinny right triangle: the long side and the hypotenuse.
        Def d;
        const auto s = Chain(d, {{100, 50}, {100300, -40}, {-60, 1100}});
        d.Coincident({s[0], 0}, kOrigin);
        d.Horizontal(s[0]);
        d.Add(CONSTRAINT_PERPENDICULAR, kNone, kNone, s[0], s[2], 90);
        d.Length(s[0], 100000);
        d.Length(s[1], std::hypot(100000.0, 1000.0));
        const Pair p = SolveBoth(d);
        EXPECT_EQ(Differences(d, p), "");
        EXPECT_EQ(p.ours.dof, 0);
        EXPECT_NEAR(p.ours.ents[2].p[0][1], 1000, 0.01);
    }
    {
        // A circle tangent to two fixed lines (its centre at its radius from both).
        Def d;
        const int h = d.Segment(0, 0, 50000, 0), v = d.Segment(0, 0, 0, 50000);
        d.Coincident({h, 0}, kOrigin);
        d.Coincident({v, 0}, kOrigin);
        d.Horizontal(h);
        d.Vertical(v);
        d.Length(h, 50000);
        d.Length(v, 50000);
        const int c = d.Circle(12000, 9000, 8000);
        d.Add(CONSTRAINT_PT_LINE_DISTANCE, {c, 0}, kNone, -1, h, 10000 * OurSide(d, h, c, 0));
        d.Add(CONSTRAINT_PT_LINE_DISTANCE, {c, 0}, kNone, -1, v, 10000 * OurSide(d, v, c, 0));
        d.Add(CONSTRAINT_RADIUS, kNone, kNone, c, -1, 20000);
        const Pair p = SolveBoth(d);
        EXPECT_EQ(Differences(d, p), "");
        EXPECT_EQ(p.ours.dof, 0);
        EXPECT_NEAR(p.ours.ents[c].p[0][0], 10000, 0.01);
        EXPECT_NEAR(p.ours.ents[c].radius, 10000, 0.01);
    }
    {
        // An under-constrained pentagon: three lengths and a horizontal side at the origin.
        Def d;
        const auto s = Chain(d, {{0, 0}, {20000, 500}, {28000, 15000}, {10000, 26000}, {-7000, 14000}});
        d.Coincident({s[0], 0}, kOrigin);
        d.Horizontal(s[0]);
        d.Length(s[0], 20000);
        d.Length(s[2], 21000);
        d.Length(s[3], 20000);
        const Pair p = SolveBoth(d);
        EXPECT_EQ(Differences(d, p), "");
        EXPECT_EQ(p.ours.dof, 4);
    }
}

// The ring of SolveFailures.OneBlockOfMoreThanFortyEquationsIsImpossible: libslvs solves it
// (rigid, no freedom left), ours refuses it as a block larger than 40 equations.
TEST(SolverSlvs, TheRingBeyondTheBlockLimitIsRigid)
{
    Def d;
    const int n = 22;
    for (int i = 0; i < n; ++i) {
        const double a = i * 2 * M_PI / n;
        d.ents.push_back({ENTITY_POINT,
                          {{10000 * std::cos(a) - 10000 + 37 * (i % 3), 10000 * std::sin(a) - 29 * (i % 4)}, {0, 0}, {0, 0}},
                          0});
    }
    d.Coincident({0, 0}, kOrigin);
    d.Add(CONSTRAINT_HORIZONTAL, {0, 0}, {11, 0});
    int dropped = 0;
    for (int step : {1, 3})
        for (int i = 0; i < n; ++i) {
            if (step == 3 && (i == 4 || i == 11 || i == 18) && dropped < 3) {
                ++dropped;
                continue;
            }
            d.Distance({i, 0}, {(i + step) % n, 0}, 2 * 10000 * std::sin(step * M_PI / n));
        }
    const Pair p = SolveBoth(d);
    EXPECT_TRUE(p.slvs.solved);
    EXPECT_EQ(p.slvs.dof, 0);
    EXPECT_EQ(p.ours.status, kStatusImpossible);
}

// A random polygon built side by side: directions and lengths chosen, some sides parallel,
// perpendicular or equal to an earlier one, the last side closing it; the rules are measured
// on it and the solve starts from a jittered copy.
struct Generated {
    Def d;
    bool overConstrained = false;
};

Generated Generate(std::mt19937& rng)
{
    std::uniform_real_distribution<double> len(8000, 40000), turn(0.5, 1.6), unit(0, 1);
    std::normal_distribution<double> jitter(0, 120);
    const int n = 3 + static_cast<int>(rng() % 4);
    std::vector<double> dir(static_cast<size_t>(n)), length(static_cast<size_t>(n));
    std::vector<int> relation(static_cast<size_t>(n), 0);   // 1 parallel, 2 perpendicular, 3 equal
    double a = 0;
    for (int i = 0; i < n - 1; ++i) {
        dir[static_cast<size_t>(i)] = a;
        length[static_cast<size_t>(i)] = len(rng);
        if (i >= 2 && unit(rng) < 0.3) {
            relation[static_cast<size_t>(i)] = 1 + static_cast<int>(rng() % 3);
            if (relation[static_cast<size_t>(i)] == 1)
                dir[static_cast<size_t>(i)] = dir[static_cast<size_t>(i - 2)] + M_PI;   // a trapezoid's sides
            else if (relation[static_cast<size_t>(i)] == 2)
                dir[static_cast<size_t>(i)] = dir[static_cast<size_t>(i - 1)] + M_PI / 2;
            else
                length[static_cast<size_t>(i)] = length[static_cast<size_t>(i - 1)];
        }
        a = dir[static_cast<size_t>(i)] + turn(rng) * 2 * M_PI / n;
    }
    std::vector<std::pair<double, double>> corner(1, {0.0, 0.0});
    for (int i = 0; i < n - 1; ++i)
        corner.push_back({corner.back().first + length[static_cast<size_t>(i)] * std::cos(dir[static_cast<size_t>(i)]),
                          corner.back().second + length[static_cast<size_t>(i)] * std::sin(dir[static_cast<size_t>(i)])});
    const bool far = unit(rng) < 0.2;
    const double fx = far ? 3e6 + 1e6 * unit(rng) : 0, fy = far ? -2e6 : 0;
    Generated g;
    Def& d = g.d;
    std::vector<std::pair<double, double>> start;
    for (const auto& c : corner)
        start.push_back({c.first + fx + jitter(rng), c.second + fy + jitter(rng)});
    const auto s = Chain(d, start);
    const std::vector<std::pair<double, double>>& T = corner;
    {
        Def t;
        std::vector<std::pair<double, double>> shifted;
        for (const auto& c : corner)
            shifted.push_back({c.first + fx, c.second + fy});
        Chain(t, shifted);
        d.target = t.ents;
    }
    auto sideLen = [&](int i) {
        const auto& p = T[static_cast<size_t>(i)];
        const auto& q = T[static_cast<size_t>((i + 1) % n)];
        return std::hypot(q.first - p.first, q.second - p.second);
    };
    auto sideDir = [&](int i) {
        const auto& p = T[static_cast<size_t>(i)];
        const auto& q = T[static_cast<size_t>((i + 1) % n)];
        return std::atan2(p.second - q.second, p.first - q.first);   // start minus end
    };
    if (!far)
        d.Coincident({s[0], 0}, kOrigin);
    d.Horizontal(s[0]);
    // Rules: the relations, lengths, then angles, until the 2n - 3 freedoms the anchor and
    // the horizontal side leave are taken, or one or two fewer.
    const int want = 2 * n - 3 - static_cast<int>(rng() % 3);
    int rules = 0;
    for (int i = 1; i < n - 1 && rules < want; ++i) {
        const size_t k = static_cast<size_t>(i);
        if (relation[k] == 1)
            d.Add(CONSTRAINT_PARALLEL, kNone, kNone, s[k], s[k - 2]), ++rules;
        else if (relation[k] == 2)
            d.Add(CONSTRAINT_PERPENDICULAR, kNone, kNone, s[k - 1], s[k], 90), ++rules;
        else if (relation[k] == 3)
            d.Add(CONSTRAINT_EQUAL_LENGTH, kNone, kNone, s[k - 1], s[k]), ++rules;
    }
    for (int i = 0; i < n && rules < want; ++i)
        if (unit(rng) < 0.7 && relation[static_cast<size_t>(i)] != 3)
            d.Length(s[static_cast<size_t>(i)], sideLen(i)), ++rules;
    for (int i = 1; i < n && rules < want; ++i) {
        // The sketch's angle turns side A onto side B clockwise: w = angle(A) - angle(B).
        double w = (sideDir(i - 1) - sideDir(i)) * 180 / M_PI;
        while (w > 180)
            w -= 360;
        while (w <= -180)
            w += 360;
        d.Add(CONSTRAINT_LINE_LINE_ANGLE, kNone, kNone, s[static_cast<size_t>(i - 1)], s[static_cast<size_t>(i)], w);
        ++rules;
    }
    // Points on lines and circles: a vertex's own spoke to a side, and a circle about vertex 0
    // through vertex 2 (its radius left free).
    if (unit(rng) < 0.25) {
        const double mx = (T[1].first + T[2].first) / 2, my = (T[1].second + T[2].second) / 2;
        const int spoke = d.Segment(start[0].first, start[0].second, mx + fx + jitter(rng), my + fy + jitter(rng));
        d.Coincident({spoke, 0}, {s[0], 0});
        d.Add(CONSTRAINT_POINT_ON_LINE, {spoke, 1}, kNone, -1, s[1]);
    }
    if (unit(rng) < 0.25) {
        const int c = d.Circle(start[0].first, start[0].second, std::hypot(T[2].first, T[2].second) + 300);
        d.Coincident({c, 0}, {s[0], 0});
        d.Add(CONSTRAINT_ON_CIRCLE, {s[2], 0}, kNone, c);
    }
    // Some over-constrained: two contradicting lengths on the first side.
    if (unit(rng) < 0.15) {
        g.overConstrained = true;
        d.Length(s[0], sideLen(0));
        d.Length(s[0], sideLen(0) * 1.1);
    }
    return g;
}

// The generated sketches where the two differ, listed in docs/DESIGN.md: refused sketches
// where libslvs names none of some single dependencies, or names part of what ours names (ours
// lists every constraint whose removal leaves fewer dependent rows), and two under-constrained
// hexagons where our Newton iteration fails on a block.
const int kListedDifferences[] = {
    6, 9, 11, 13, 21, 23, 28, 33, 37, 38, 60, 63, 70, 87, 91, 98, 102, 109, 114, 138, 140, 148, 179, 201, 233, 238
};

// The sketches where our rank decision differs from numpy's, listed in docs/DESIGN.md: a
// dependency among angle rows (a parallel and the two angles that imply it) hidden by the
// rank analysis's dropping of entries below 1/200 of their row's norm; ours then finds no
// square subsystem (" Résolution impossible."), where numpy finds the rank one short.
const int kRankDifferences[] = {23, 36, 130, 138, 164, 188, 196};

TEST(SolverSlvs, GeneratedSketches)
{
    std::mt19937 rng(2024);
    int full = 0, under = 0, refused = 0;
    std::vector<int> differing;
    double maxLength = 0, maxAngle = 0, maxPoint = 0;
    for (int t = 0; t < 240; ++t) {
        const Generated g = Generate(rng);
        const Pair p = SolveBoth(g.d);
        if (p.ours.solved && p.slvs.solved) {
            const peer::Measure a = peer::MeasureAll(g.d, p.ours.ents), b = peer::MeasureAll(g.d, p.slvs.ents);
            for (size_t i = 0; i < a.lengths.size(); ++i)
                maxLength = std::fmax(maxLength, std::fabs(a.lengths[i] - b.lengths[i]));
            for (size_t i = 0; i < a.angles.size(); ++i)
                maxAngle = std::fmax(maxAngle, peer::AngleGap(a.angles[i], b.angles[i]));
            if (p.ours.dof == 0)
                for (size_t e = 0; e < g.d.ents.size(); ++e)
                    for (int k = 0; k < 2; ++k)
                        maxPoint = std::fmax(maxPoint, std::hypot(p.ours.ents[e].p[k][0] - p.slvs.ents[e].p[k][0],
                                                                  p.ours.ents[e].p[k][1] - p.slvs.ents[e].p[k][1]));
        }
        if (g.overConstrained) {
            EXPECT_FALSE(p.ours.solved) << t;
            EXPECT_FALSE(p.slvs.solved) << t;
        }
        const std::string diff = Differences(g.d, p);
        const bool listed = std::find(std::begin(kListedDifferences), std::end(kListedDifferences), t) !=
                            std::end(kListedDifferences);
        if (!diff.empty()) {
            differing.push_back(t);
            std::printf("sketch %d: %s\n", t, diff.c_str());
            EXPECT_TRUE(listed) << "sketch " << t << ": " << diff;
            // Where they differ, both still refuse, or both solve: never one alone, but for
            // the two listed hexagons.
            if (t != 114 && t != 238)
                EXPECT_EQ(p.ours.solved, p.slvs.solved) << t;
        }
        if (!p.ours.solved)
            ++refused;
        else if (p.ours.dof == 0)
            ++full;
        else
            ++under;
    }
    EXPECT_EQ(differing, std::vector<int>(std::begin(kListedDifferences), std::end(kListedDifferences)));
    std::printf("libslvs: %d fully constrained, %d under-constrained, %d refused, %zu differing\n", full, under,
                refused, differing.size());
    std::printf("libslvs: largest gaps where both solve: length %.3g um, angle %.3g deg, point %.3g um (fully "
                "constrained)\n", maxLength, maxAngle, maxPoint);
    EXPECT_GT(full, 20);
    EXPECT_GT(under, 80);
    EXPECT_GT(refused, 20);
}

// The Jacobian our rank analysis works on, at the start values: the open equations after
// substitution, one column per unknown parameter, angle columns divided by 10000.
struct Jacobian {
    int rows = 0, cols = 0;
    std::vector<double> a;
};

Jacobian OurJacobian(const Def& d)
{
    peer::Ours o(d);
    SketchBuildEquations();
    SketchMarkUnknowns();
    SketchSubstituteEqualities();
    std::vector<hParam> unknown;
    for (int i = 0; i < SK->paramCount; ++i)
        if (!SK->params[i].known)
            unknown.push_back(SK->params[i].id);
    Jacobian j;
    j.cols = static_cast<int>(unknown.size());
    for (int i = 0; i < equations.count; ++i) {
        if (equations.eq[i].subsystem >= 0)
            continue;
        ++j.rows;
        for (hParam p : unknown) {
            const bool angle = (p & 0x40000000u) && !(p & 0x80000000u);
            j.a.push_back(ExprEval(ExprDerivative(equations.eq[i].expression, p)) / (angle ? 10000.0 : 1.0));
        }
    }
    return j;
}

// Our decision (refused as inconsistent, or the degrees of freedom) against numpy's
// matrix_rank of the same Jacobian: full row rank, and unknowns minus rank.
TEST(SolverSlvs, RankDecisionsAgreeWithNumpy)
{
    if (std::system("/usr/bin/python3 -c 'import numpy' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3-numpy missing";
    std::vector<Def> sketches = {Rectangle(), Triangle(), Slot(false), Slot(true)};
    {
        Def t = Triangle();
        t.Length(0, 31000);
        sketches.push_back(t);
    }
    std::mt19937 rng(2024);
    for (int t = 0; t < 240; ++t)
        sketches.push_back(Generate(rng).d);
    const std::string dir = ::testing::TempDir();
    const std::string in = dir + "/quillo_rank_in.txt", out = dir + "/quillo_rank_out.txt";
    std::vector<Jacobian> js;
    {
        std::ofstream f(in);
        f.precision(17);
        for (const Def& d : sketches) {
            js.push_back(OurJacobian(d));
            f << js.back().rows << " " << js.back().cols;
            for (double v : js.back().a)
                f << " " << v;
            f << "\n";
        }
    }
    const std::string cmd = "/usr/bin/python3 -c \"import sys, numpy\n"
                            "out = open(sys.argv[2], 'w')\n"
                            "for line in open(sys.argv[1]):\n"
                            "    v = line.split()\n"
                            "    r, c = int(v[0]), int(v[1])\n"
                            "    m = numpy.array([float(x) for x in v[2:]]).reshape(r, c) if r and c else numpy.zeros((r, c))\n"
                            "    out.write(str(numpy.linalg.matrix_rank(m) if r and c else 0) + '\\n')\n"
                            "\" '" + in + "' '" + out + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream ranks(out);
    std::vector<int> differing;
    for (size_t i = 0; i < sketches.size(); ++i) {
        int rank = -1;
        ASSERT_TRUE(ranks >> rank) << i;
        peer::Ours o(sketches[i]);
        const Outcome got = o.Solve(sketches[i]);
        const bool inconsistent = got.status == kStatusInconsistent;
        const Jacobian& j = js[i];
        bool same = inconsistent == (rank < j.rows);
        if (same && got.solved)
            same = got.dof == j.cols - rank;
        if (!same) {
            differing.push_back(static_cast<int>(i));
            std::printf("sketch %zu: ours \"%s\" dof %d; numpy rank %d of %d rows, %d unknowns\n", i, got.status.c_str(),
                        got.dof, rank, j.rows, j.cols);
        }
    }
    // The five fixed sketches come first, then the generated ones (index + 5).
    EXPECT_EQ(differing, std::vector<int>(std::begin(kRankDifferences), std::end(kRankDifferences)));
}

// The two generated hexagons that libslvs solves and ours refuses: the rank analysis holds the
// parameters that nothing determines at their present values, and with those same parameters
// held libslvs finds no solution either. The refusal comes from the held choice, not from
// Newton's iteration.
TEST(SolverSlvs, TheRefusedHexagonsHaveNoSolutionWithTheHeldParameters)
{
    std::mt19937 rng(2024);
    int seen = 0;
    for (int t = 0; t < 240; ++t) {
        const Generated g = Generate(rng);
        if (t != 114 && t != 238)
            continue;
        ++seen;
        std::vector<std::pair<size_t, int>> held;  // entity index, coordinate of its first point
        {
            peer::Ours o(g.d);
            EXPECT_EQ(o.Solve(g.d).status, kStatusImpossible) << t;
            for (int i = 0; i < SK->paramCount; ++i) {
                if (SK->params[i].assumed != ASSUMED_MARK)
                    continue;
                const uint32_t id = SK->params[i].id;
                ASSERT_EQ(id & 0xffffu, 0u) << t;  // a segment's first point
                for (size_t e = 0; e < o.ids.size(); ++e)
                    if (o.ids[e] == EntityOf(id))
                        held.push_back({e, (id & 0x20000000u) ? 1 : 0});
            }
        }
        ASSERT_FALSE(held.empty()) << t;
        peer::Slvs free(g.d);
        EXPECT_TRUE(free.Solve(g.d).solved) << t;
        peer::Slvs s(g.d);
        for (auto [e, c] : held)
            for (Slvs_Entity& se : s.ents)
                if (se.h == s.point[0][e])
                    s.params[se.param[c] - 1].group = peer::Slvs::kDatum;
        EXPECT_FALSE(s.Solve(g.d).solved) << t;
    }
    EXPECT_EQ(seen, 2);
}

// A staircase of n segments from the origin, each one horizontal or vertical with its
// length, its start on the end of the one before: 3n + 1 constraints, whose equal-parameter
// equations the solve substitutes, so that only the lengths reach the rank analysis. The
// start positions are a little off, as drawn by hand.
Def Staircase(int n, std::mt19937& rng)
{
    std::uniform_real_distribution<double> off(-40, 40), len(3000, 20000);
    Def d;
    double x = 0, y = 0;
    std::vector<double> lengths;
    for (int i = 0; i < n; ++i) {
        const double l = std::round(len(rng));
        const double nx = i % 2 ? x : x + l, ny = i % 2 ? y + l : y;
        d.Segment(x + off(rng), y + off(rng), nx + off(rng), ny + off(rng));
        lengths.push_back(l);
        x = nx;
        y = ny;
    }
    d.Coincident(kOrigin, {0, 0});
    for (int i = 0; i < n; ++i) {
        if (i > 0)
            d.Coincident({i - 1, 1}, {i, 0});
        if (i % 2)
            d.Vertical(i);
        else
            d.Horizontal(i);
        d.Length(i, lengths[static_cast<size_t>(i)]);
    }
    return d;
}

// The conflicts of sketches far larger than the rank analysis' work area before substitution
// (a 202-constraint staircase gives 269 equations, 68 after it): a second length of another
// value, which libslvs refuses as well naming the same two, and a closing distance that the
// chain cannot meet, where every constraint libslvs names is named here; and a direction or a coincidence written twice, which libslvs
// takes as harmless while the solve here refuses the doubled equation, naming the twins.
// Closed forms besides: a doubled constraint is named with its twin only; with the closing
// distance every constraint is named (without any one of them the chain can meet it).
TEST(SolverSlvs, ConflictsOfLargeSketchesAreNamedAsLibslvsNamesThem)
{
    std::mt19937 rng(125);
    for (int n : {9, 40, 67}) {
        for (int kind = 0; kind < 4; ++kind) {
            Def d = Staircase(n, rng);
            const int k = 1 + static_cast<int>(rng() % static_cast<unsigned>(n - 1));
            // The constraints of segment k: its coincidence, its direction, its length.
            const int coincidence = 3 * k, direction = 3 * k + 1, length = 3 * k + 2;
            int twin = -1, of = -1;
            if (kind == 0)
                of = length, twin = d.Length(k, d.cons[static_cast<size_t>(length)].v + 500);
            else if (kind == 1)
                of = direction, twin = k % 2 ? d.Vertical(k) : d.Horizontal(k);
            else if (kind == 2)
                of = coincidence, twin = d.Coincident({k - 1, 1}, {k, 0});
            else {
                // The distance from the origin to the last end, 700 um more than the chain's.
                double x = 0, y = 0;
                for (int i = 0; i < n; ++i)
                    (i % 2 ? y : x) += d.cons[static_cast<size_t>(3 * i + 2)].v;
                d.Distance(kOrigin, {n - 1, 1}, std::hypot(x, y) + 700);
            }
            SCOPED_TRACE("n " + std::to_string(n) + " kind " + std::to_string(kind) + " k " + std::to_string(k));
            ASSERT_EQ(d.cons.size(), static_cast<size_t>(3 * n + 1));
            const Pair p = SolveBoth(d);
            EXPECT_EQ(p.ours.status, kStatusInconsistent);
            std::vector<int> ours = p.ours.named, slvs = p.slvs.named;
            std::sort(ours.begin(), ours.end());
            std::sort(slvs.begin(), slvs.end());
            if (twin >= 0) {
                EXPECT_EQ(ours, (std::vector<int>{of, twin}));
            } else {
                std::vector<int> all(d.cons.size());
                for (size_t i = 0; i < all.size(); ++i)
                    all[i] = static_cast<int>(i);
                EXPECT_EQ(ours, all);
            }
            if (kind == 0) {
                EXPECT_FALSE(p.slvs.solved);
                EXPECT_EQ(ours, slvs) << p.slvs.status;
            } else if (kind == 3) {
                // libslvs names the lengths and the distance, and leaves out the directions and
                // coincidences, though without any one of them the chain meets the distance.
                EXPECT_FALSE(p.slvs.solved);
                EXPECT_FALSE(slvs.empty());
                EXPECT_TRUE(std::includes(ours.begin(), ours.end(), slvs.begin(), slvs.end())) << p.slvs.status;
            } else {
                EXPECT_TRUE(p.slvs.solved) << p.slvs.status;
            }
        }
    }
}

}  // namespace slvs_cmp
