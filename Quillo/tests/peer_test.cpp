// Random polygons solved by the sketch solver and by an independent Levenberg-Marquardt
// solver written here on its own residuals (vertex coordinates, no expression trees), from
// the same start: the same points when fully constrained, the same degrees of freedom from
// a rank computed here, and both refusing an over-constrained polygon.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <cstdio>
#include <random>
#include <vector>

#include "Quillo/solve.h"
#include "Quillo/tempheap.h"

namespace {

// Builds random closed polygons whose rules are measured on the polygon itself, then solves each
// one twice and compares the answers. PeerPolygon holds the unknowns and rules; its residuals feed
// a numeric Jacobian, which both the damped least-squares solve and the rank count use. PeerSketch
// restates the same polygon as segments and constraints in the solver's global state, so one
// instance at a time must live from construction until the results are read. The first test
// perturbs the start and compares status, degrees of freedom and coordinates; the second adds a
// length that is 2000 too long and expects a refusal.
struct PeerRule {
    int kind;   // 0 length of side i, 1 horizontal side i, 2 vertical side i, 3 angle i to j,
                // 4 equal sides i and j
    int i, j;
    // A length for kind 0 and degrees for kind 3; the residuals of the other kinds don't read it.
    double v;
};

struct PeerPolygon {
    int n;
    std::vector<double> xy;   // vertices, vertex 0 at the origin (not an unknown)
    std::vector<PeerRule> rules;

    // Vertex k sits at u[2(k - 1)] and the slot after it, so vertex 3 is u[4], u[5]. Vertex 0
    // reads as 0 without touching u, which pins the polygon against translation.
    double X(const std::vector<double>& u, int k) const { return k == 0 ? 0 : u[2 * (k - 1)]; }
    double Y(const std::vector<double>& u, int k) const { return k == 0 ? 0 : u[2 * (k - 1) + 1]; }

    // Residuals; side i runs from vertex i to vertex i + 1, its direction start - end.
    std::vector<double> Residuals(const std::vector<double>& u) const
    {
        // Each rule kind pushes exactly one value, in rule order; the first test relies on this to
        // pair res[k] with rules[k].
        std::vector<double> r;
        auto dx = [&](int i) { return X(u, i) - X(u, (i + 1) % n); };
        auto dy = [&](int i) { return Y(u, i) - Y(u, (i + 1) % n); };
        for (const PeerRule& k : rules) {
            switch (k.kind) {
            case 0: r.push_back(std::hypot(dx(k.i), dy(k.i)) - k.v); break;
            case 1: r.push_back(dy(k.i)); break;
            case 2: r.push_back(dx(k.i)); break;
            // The sine makes the equation indifferent to full turns from atan2, and also to a half
            // turn: a side pointing the opposite way satisfies it too.
            case 3: r.push_back(std::sin(std::atan2(dy(k.j), dx(k.j)) - std::atan2(dy(k.i), dx(k.i)) + k.v * M_PI / 180)); break;
            case 4: r.push_back(std::hypot(dx(k.i), dy(k.i)) - std::hypot(dx(k.j), dy(k.j))); break;
            }
        }
        return r;
    }

    // Central differences, one column per unknown, at the cost of two residual evaluations each.
    std::vector<std::vector<double>> Jacobian(const std::vector<double>& u) const
    {
        std::vector<double> r0 = Residuals(u);
        std::vector<std::vector<double>> J(r0.size(), std::vector<double>(u.size()));
        for (size_t c = 0; c < u.size(); ++c) {
            std::vector<double> a = u, b = u;
            // The step grows with the coordinate: at 20000 it is 2, so the two samples lie 4 apart
            // and their difference stays well above rounding.
            double h = 1e-4 * std::max(1.0, std::fabs(u[c]));
            a[c] += h;
            b[c] -= h;
            std::vector<double> ra = Residuals(a), rb = Residuals(b);
            for (size_t i = 0; i < r0.size(); ++i)
                J[i][c] = (ra[i] - rb[i]) / (2 * h);
        }
        return J;
    }

    static double Norm2(const std::vector<double>& r)
    {
        double s = 0;
        for (double v : r)
            s += v * v;
        return s;
    }

    // Levenberg-Marquardt on the normal equations; the final residual norm.
    double Solve(std::vector<double>& u) const
    {
        // Damping carried across iterations: low values give nearly Gauss-Newton steps, high ones
        // short steps down the gradient.
        double lambda = 1e-3;
        for (int it = 0; it < 500; ++it) {
            std::vector<double> r = Residuals(u);
            double f = Norm2(r);
            if (f < 1e-20)
                return std::sqrt(f);
            auto J = Jacobian(u);
            size_t m = u.size();
            // N is J^T J and g is J^T r. Both depend only on u, so the retries below reuse them
            // and change just the damping.
            std::vector<double> N(m * m), g(m);
            for (size_t a = 0; a < m; ++a) {
                for (size_t b = 0; b < m; ++b)
                    for (size_t i = 0; i < r.size(); ++i)
                        N[a * m + b] += J[i][a] * J[i][b];
                for (size_t i = 0; i < r.size(); ++i)
                    g[a] += J[i][a] * r[i];
            }
            bool improved = false;
            for (int tries = 0; tries < 20 && !improved; ++tries) {
                // Elimination overwrites its matrix and right-hand side, so each try works on
                // fresh copies.
                std::vector<double> M = N, d = g;
                // The added 1 matters for an unknown that no rule touches: its diagonal in N is 0,
                // and scaling alone would leave a zero pivot on an under-constrained polygon.
                for (size_t a = 0; a < m; ++a)
                    M[a * m + a] += lambda * (1 + N[a * m + a]);
                // Cholesky-free: Gauss elimination with partial pivoting, written here.
                for (size_t k = 0; k < m; ++k) {
                    size_t p = k;
                    for (size_t q = k + 1; q < m; ++q)
                        if (std::fabs(M[q * m + k]) > std::fabs(M[p * m + k]))
                            p = q;
                    for (size_t c = 0; c < m; ++c)
                        std::swap(M[k * m + c], M[p * m + c]);
                    std::swap(d[k], d[p]);
                    for (size_t q = k + 1; q < m; ++q) {
                        // Taken before the inner loop, which starts at column k and overwrites the
                        // very entry this is computed from.
                        double fct = M[q * m + k] / M[k * m + k];
                        for (size_t c = k; c < m; ++c)
                            M[q * m + c] -= fct * M[k * m + c];
                        d[q] -= fct * d[k];
                    }
                }
                std::vector<double> step(m);
                // Back substitution from the last row up; testing before decrementing lets the
                // unsigned index reach 0 and stop without wrapping.
                for (size_t k = m; k-- > 0;) {
                    double s = d[k];
                    for (size_t c = k + 1; c < m; ++c)
                        s -= M[k * m + c] * step[c];
                    step[k] = s / M[k * m + k];
                }
                std::vector<double> t = u;
                for (size_t a = 0; a < m; ++a)
                    t[a] -= step[a];
                // Only a strict decrease is accepted, so u never gets worse. A step that turned
                // into NaN compares false and is rejected as well.
                if (Norm2(Residuals(t)) < f) {
                    u = t;
                    lambda = std::max(lambda / 3, 1e-12);
                    improved = true;
                } else {
                    lambda *= 4;
                }
            }
            // Twenty rejected steps, each with four times the damping, mean no descent is left.
            // Contradictory rules end here, with a residual clearly above zero.
            if (!improved)
                break;
        }
        return std::sqrt(Norm2(Residuals(u)));
    }

    // Rank by full-pivot elimination, relative tolerance.
    int Rank(const std::vector<double>& u) const
    {
        auto J = Jacobian(u);
        int rows = static_cast<int>(J.size()), cols = static_cast<int>(u.size()), rank = 0;
        // Largest entry of the untouched Jacobian, fixed before elimination so the threshold
        // doesn't shrink along with the rows.
        double scale = 0;
        for (auto& row : J)
            for (double v : row)
                scale = std::max(scale, std::fabs(v));
        std::vector<bool> used(static_cast<size_t>(cols));
        for (int r = 0; r < rows; ++r) {
            int bc = -1;
            // Angle rows are small by nature, about 1 / length: 5e-5 for a side of 20000, against
            // about 1 in a horizontal row. The threshold must stay below that, or real angle rules
            // would count as dependent.
            double best = 1e-7 * scale;
            for (int c = 0; c < cols; ++c)
                if (!used[static_cast<size_t>(c)] && std::fabs(J[static_cast<size_t>(r)][static_cast<size_t>(c)]) > best) {
                    best = std::fabs(J[static_cast<size_t>(r)][static_cast<size_t>(c)]);
                    bc = c;
                }
            // Nothing significant remains once the earlier pivot rows are subtracted: this rule
            // depends on them and adds no rank.
            if (bc < 0)
                continue;
            used[static_cast<size_t>(bc)] = true;
            ++rank;
            for (int q = r + 1; q < rows; ++q) {
                double f = J[static_cast<size_t>(q)][static_cast<size_t>(bc)] / J[static_cast<size_t>(r)][static_cast<size_t>(bc)];
                for (int c = 0; c < cols; ++c)
                    J[static_cast<size_t>(q)][static_cast<size_t>(c)] -= f * J[static_cast<size_t>(r)][static_cast<size_t>(c)];
            }
        }
        return rank;
    }
};

// The same polygon in the solver's terms. Every side owns two end points, so corners exist twice
// and are joined by constraints. With 4 sides that is 16 coordinates, less 8 for the joints and 2
// for the origin, leaving 6 = 2(n - 1), the peer's unknowns; this is why the degrees of freedom
// can be compared directly.
struct PeerSketch {
    std::unique_ptr<SketchModel> model = std::make_unique<SketchModel>();
    std::vector<hEntity> side;
    PeerSketch(const PeerPolygon& p, const std::vector<double>& start)
    {
        std::memset(model.get(), 0, sizeof(SketchModel));
        SK = model.get();
        // The remembered partition and parameter lists are globals outside the model; clearing
        // them keeps one trial from influencing the next.
        rememberedPartition->count = 0;
        preRebuildParams.count = lastSolvedParams.count = 0;
        solveMode = SOLVE_AUTO;
        for (int i = 0; i < p.n; ++i) {
            hEntity e = SketchNewEntity(ENTITY_SEGMENT);
            side.push_back(e);
        }
        // A separate loop, because side i is joined to side i + 1 and the last one to side 0, so
        // all handles must exist first.
        for (int i = 0; i < p.n; ++i) {
            int j = (i + 1) % p.n;
            SketchSetPoint(PointKey(side[static_cast<size_t>(i)], 0), p.X(start, i), p.Y(start, i));
            SketchSetPoint(PointKey(side[static_cast<size_t>(i)], 1), p.X(start, j), p.Y(start, j));
            Add(CONSTRAINT_POINTS_COINCIDENT, PointKey(side[static_cast<size_t>(i)], 1),
                PointKey(side[static_cast<size_t>(j)], 0));
        }
        Add(CONSTRAINT_POINTS_COINCIDENT, PointKey(side[0], 0), PointKey(REFERENCE_ENTITY, 0));
        for (const PeerRule& k : p.rules) {
            hEntity a = side[static_cast<size_t>(k.i)];
            // Must stay in step with the kinds in Residuals, or the two solvers would be given
            // different problems.
            switch (k.kind) {
            case 0: Add(CONSTRAINT_PT_PT_DISTANCE, PointKey(a, 0), PointKey(a, 1), k.v); break;
            case 1: Add(CONSTRAINT_HORIZONTAL, PointKey(a, 0), PointKey(a, 1)); break;
            case 2: Add(CONSTRAINT_VERTICAL, PointKey(a, 0), PointKey(a, 1)); break;
            case 3: Add(CONSTRAINT_LINE_LINE_ANGLE, 0, 0, k.v, a, side[static_cast<size_t>(k.j)]); break;
            case 4: Add(CONSTRAINT_EQUAL_LENGTH, 0, 0, 0, a, side[static_cast<size_t>(k.j)]); break;
            }
        }
    }
    ~PeerSketch()
    {
        // Runs before the model member is destroyed, so the global never points at freed memory.
        SK = nullptr;
        TempHeapReset();
    }
    static void Add(int kind, hPoint a, hPoint b, double v = 0, hEntity ea = 0, hEntity eb = 0)
    {
        SketchConstraint c;
        InitConstraint(&c);
        c.kind = kind;
        c.pointA = a;
        c.pointB = b;
        c.value = v;
        c.entityA = ea;
        c.entityB = eb;
        SketchAddConstraint(&c);
    }
};

// A random convex-ish polygon and rules measured on it, so that the rules hold there.
PeerPolygon RandomPolygon(std::mt19937& rng, int extraRules)
{
    std::uniform_real_distribution<double> radius(8000, 40000), jitter(-0.25, 0.25);
    PeerPolygon p;
    p.n = 3 + static_cast<int>(rng() % 4);
    std::vector<double> vx, vy;
    for (int k = 0; k < p.n; ++k) {
        // The jitter moves a vertex by at most an eighth of its sector, so the vertices keep their
        // order around the centre.
        double a = 2 * M_PI * (k + 0.5 * jitter(rng)) / p.n, r = radius(rng);
        vx.push_back(r * std::cos(a));
        vy.push_back(r * std::sin(a));
    }
    // Runs downwards so that vertex 0 is subtracted from itself last; upwards it would become 0
    // first and the others would not move.
    for (int k = p.n - 1; k >= 0; --k) {
        vx[static_cast<size_t>(k)] -= vx[0];
        vy[static_cast<size_t>(k)] -= vy[0];
    }
    // Turned so that side 0 is horizontal, which one rule says: lengths and angles between
    // sides leave the rotation free.
    const double turn = -std::atan2(vy[1], vx[1]);
    for (int k = 0; k < p.n; ++k) {
        double x = vx[static_cast<size_t>(k)], y = vy[static_cast<size_t>(k)];
        vx[static_cast<size_t>(k)] = x * std::cos(turn) - y * std::sin(turn);
        vy[static_cast<size_t>(k)] = x * std::sin(turn) + y * std::cos(turn);
    }
    // Removes the rounding left by the rotation, so the horizontal rule holds exactly.
    vy[1] = 0;
    p.rules.push_back({1, 0, 0, 0});
    for (int k = 1; k < p.n; ++k) {
        p.xy.push_back(vx[static_cast<size_t>(k)]);
        p.xy.push_back(vy[static_cast<size_t>(k)]);
    }
    const std::vector<double>& u = p.xy;
    auto len = [&](int i) { return std::hypot(p.X(u, i) - p.X(u, (i + 1) % p.n), p.Y(u, i) - p.Y(u, (i + 1) % p.n)); };
    auto dir = [&](int i) { return std::atan2(p.Y(u, i) - p.Y(u, (i + 1) % p.n), p.X(u, i) - p.X(u, (i + 1) % p.n)); };
    // Two rules per free vertex make a square system: 6 for n = 4, the horizontal one included.
    // Rules may repeat or imply one another, so the rank can still be lower than this count.
    int want = 2 * (p.n - 1) + extraRules;
    for (int guard = 0; static_cast<int>(p.rules.size()) < want && guard < 100; ++guard) {
        // The offset runs from 1 to n - 1, so j never equals i: with n = 4, i = 3 and a draw of 1,
        // j is 5 % 4 = 1.
        int i = static_cast<int>(rng() % static_cast<unsigned>(p.n)), j = (i + 1 + static_cast<int>(rng() % static_cast<unsigned>(p.n - 1))) % p.n;
        switch (rng() % 3) {
        case 0: p.rules.push_back({0, i, 0, len(i)}); break;
        case 1: {
            // The sign matches Residuals, where dir(j) - dir(i) + w must vanish. Directions of 170
            // and -150 degrees give 320, brought to -40, and sin(-150 - 170 - 40) is 0.
            double w = (dir(i) - dir(j)) * 180 / M_PI;
            while (w > 180) w -= 360;
            while (w <= -180) w += 360;
            p.rules.push_back({3, i, j, w});
            break;
        }
        // Equal length is kept only if the two sides already match, since a rule must hold on this
        // polygon; otherwise it becomes the length of side i.
        default: p.rules.push_back({4, i, j, 0}); p.rules.back().kind = std::fabs(len(i) - len(j)) < 1e-9 ? 4 : 0; p.rules.back().v = len(i); break;
        }
    }
    return p;
}

TEST(SolverPeer, RandomPolygonsAgreeWithLevenbergMarquardt)
{
    // The seed fixes the generator's raw output, but the standard leaves the distributions'
    // algorithms open, so polygons may differ between standard libraries.
    std::mt19937 rng(31337);
    std::normal_distribution<double> noise(0, 150);
    int full = 0, under = 0, refused = 0;
    for (int t = 0; t < 600; ++t) {
        const int extra = static_cast<int>(rng() % 3) - 2;   // -2, -1: under; 0: square
        PeerPolygon p = RandomPolygon(rng, extra);
        std::vector<double> start = p.xy;
        for (double& v : start)
            v += noise(rng);
        std::vector<double> peer = start;
        double peerResidual = p.Solve(peer);
        // Rank is taken at the exact polygon, where all rules hold, not at the noisy start. With 8
        // unknowns and rank 7 one degree of freedom remains.
        int peerDof = static_cast<int>(start.size()) - p.Rank(p.xy);
        PeerSketch ours(p, start);
        SketchSolve();
        std::string st = SketchLastStatus();
        if (st == kStatusInconsistent) {
            // A rank-deficient set at the solution: the peer finds the same deficiency
            // (more rules than the rank) — the near-degenerate case of docs/DESIGN.md.
            EXPECT_LT(p.Rank(p.xy), static_cast<int>(p.rules.size())) << t;
            ++refused;
            continue;
        }
        // Any other status is passed over uncounted; only the minimum counts at the end notice if
        // this happens too often.
        if (st != kStatusWellConstrained && st != kStatusUnderConstrained)
            continue;
        EXPECT_EQ(SketchLastDof(), peerDof) << t;
        std::vector<double> got;
        // Side k starts at vertex k, so this rebuilds the peer's layout of unknowns, without
        // vertex 0, and Residuals can read it.
        for (int k = 1; k < p.n; ++k) {
            got.push_back(SketchGetParam(PointX(PointKey(ours.side[static_cast<size_t>(k)], 0))));
            got.push_back(SketchGetParam(PointY(PointKey(ours.side[static_cast<size_t>(k)], 0))));
        }
        // Every rule holds on our result, measured with the peer's residuals.
        // Lengths within 0.01 um; angle equations within 3e-5, what Newton's stop below a
        // residual of 0.001 followed by one damped step leaves.
        std::vector<double> res = p.Residuals(got);
        for (size_t k = 0; k < res.size(); ++k)
            EXPECT_LT(std::fabs(res[k]), p.rules[k].kind == 3 ? 3e-5 : 0.01) << t << " rule " << k;
        // Coordinates are comparable only if the rules pin them down and the peer converged; the
        // other branch therefore also counts full-rank polygons where the peer stalled.
        if (peerDof == 0 && peerResidual < 1e-6) {
            ++full;
            // Within 0.01 um when only lengths fix the polygon; angles leave up to 3e-5 of
            // their size (see above), at most about 2 um on these polygons.
            bool angles = false;
            for (const PeerRule& k : p.rules)
                angles |= k.kind == 3;
            for (size_t k = 0; k < got.size(); ++k)
                EXPECT_NEAR(got[k], peer[k], angles ? 3.0 : 0.01) << t << " " << k;
        } else {
            ++under;
        }
    }
    // Without these minimums the test could pass while skipping nearly every polygon.
    EXPECT_GT(full, 30);
    EXPECT_GT(under, 80);
    std::printf("peer: %d fully constrained, %d under-constrained, %d refused\n", full, under, refused);
    RecordProperty("refused", refused);
}

// An over-constrained polygon with a contradicting length: both refuse.
TEST(SolverPeer, ContradictingLengthIsRefusedByBoth)
{
    std::mt19937 rng(5);
    int compared = 0;
    for (int t = 0; t < 40; ++t) {
        PeerPolygon p = RandomPolygon(rng, 0);
        p.rules.push_back({0, 0, 0, 0});
        // Measured on the polygon, then lengthened: a side of 20000 is asked to be 22000, while
        // the other rules still describe the old shape.
        p.rules.back().v = std::hypot(p.X(p.xy, 0) - p.X(p.xy, 1), p.Y(p.xy, 0) - p.Y(p.xy, 1)) + 2000;
        std::vector<double> peer = p.xy;
        double residual = p.Solve(peer);
        PeerSketch ours(p, p.xy);
        SketchSolve();
        std::string st = SketchLastStatus();
        // If the drawn rules were partly redundant, side 0 may still be free to grow; the peer
        // then meets all rules and there is no contradiction to test.
        if (residual < 1e-3)
            continue;   // the extra length happened to be reachable
        ++compared;
        // Either status counts as a refusal, whether the rank analysis or the search for a
        // solution gave up.
        EXPECT_TRUE(st == kStatusInconsistent || st == kStatusImpossible) << t << st;
    }
    EXPECT_GT(compared, 20);
}

}  // namespace
