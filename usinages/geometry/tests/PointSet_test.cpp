/*
 * Checks the smallest enclosing ball, the plane fit through points, its eigenvalue routines and
 * the point distance. A ball is used by adding points, calling Build and then reading the centre
 * and squared radius. Small sets have answers worked out by hand; random plane sets are compared
 * with BruteForceR2, and random space sets are tested for enclosure and contact with the boundary.
 * Plane fits are checked up to the sign of the normal, which the tests leave open. Random engines
 * have fixed seeds, so a failing trial number can be found again.
 */
#include "geometry/Miniball.h"
#include "geometry/PointSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

CMiniballPoint P2(double x, double y)
{
    CMiniballPoint p(2);
    p[0] = x;
    p[1] = y;
    return p;
}

TEST(Miniball, RightTriangle)
{
    CMiniball mb(2);
    mb.AddPoint(P2(0, 0));
    mb.AddPoint(P2(2, 0));
    mb.AddPoint(P2(0, 2));
    mb.Build();
    CMiniballPoint c = mb.GetCenter();
    ASSERT_EQ(c.GetDim(), 2);
    EXPECT_NEAR(c[0], 1, 1e-12);
    EXPECT_NEAR(c[1], 1, 1e-12);
    // The hypotenuse from (2, 0) to (0, 2) is a diameter: its midpoint is (1, 1) and its squared
    // half length is 8 / 4 = 2.
    EXPECT_NEAR(mb.GetSquaredRadius(), 2, 1e-12);

    mb.AddPoint(P2(1, 1));  // inside: the ball stays
    // Points may be added after a Build, but the ball is read again only after another Build.
    mb.Build();
    c = mb.GetCenter();
    EXPECT_NEAR(c[0], 1, 1e-12);
    EXPECT_NEAR(c[1], 1, 1e-12);
    EXPECT_NEAR(mb.GetSquaredRadius(), 2, 1e-12);
}

TEST(Miniball, DegenerateSets)
{
    CMiniball empty(2);
    empty.Build();
    // A squared radius of -1 marks the empty set and keeps it apart from a single point, whose
    // ball has radius 0.
    EXPECT_EQ(empty.GetSquaredRadius(), -1);

    CMiniball one(2);
    one.AddPoint(P2(3, -4));
    one.Build();
    EXPECT_EQ(one.GetCenter()[0], 3);
    EXPECT_EQ(one.GetCenter()[1], -4);
    EXPECT_EQ(one.GetSquaredRadius(), 0);

    CMiniball same(2);
    for (int i = 0; i < 5; ++i)
        same.AddPoint(P2(1, 1));
    same.Build();
    EXPECT_NEAR(same.GetSquaredRadius(), 0, 1e-15);

    CMiniball line(2);  // collinear points: the ball of the two outer ones
    for (int i = 0; i <= 10; ++i)
        line.AddPoint(P2(i, 2 * i));
    line.Build();
    EXPECT_NEAR(line.GetCenter()[0], 5, 1e-9);
    EXPECT_NEAR(line.GetCenter()[1], 10, 1e-9);
    // The outer points are (0, 0) and (10, 20), so the squared radius is (100 + 400) / 4 = 125.
    EXPECT_NEAR(line.GetSquaredRadius(), 125, 1e-9);

    CMiniball wrong(3);
    // A point whose dimension differs from that of the ball is refused with false.
    EXPECT_FALSE(wrong.AddPoint(P2(1, 1)));
}

TEST(Miniball, CubeIn3D)
{
    CMiniball mb(3);
    for (int i = 0; i < 8; ++i) {
        CMiniballPoint p(3);
        // The three low bits of i choose the corner, so i = 0 to 7 visits each corner of the unit
        // cube once. Every corner lies 3 * 0.25 = 0.75 in squared distance from the centre.
        p[0] = i & 1;
        p[1] = (i >> 1) & 1;
        p[2] = (i >> 2) & 1;
        mb.AddPoint(p);
    }
    mb.Build();
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(mb.GetCenter()[k], 0.5, 1e-12);
    EXPECT_NEAR(mb.GetSquaredRadius(), 0.75, 1e-12);
}

struct Circle {
    double x, y, r2;
};

// The relative slack keeps a circle from being rejected by rounding at the very points that define
// it; the absolute slack does the same when r2 is 0.
bool Encloses(const Circle& c, const std::vector<std::pair<double, double>>& pts)
{
    for (const auto& p : pts) {
        const double d2 = (p.first - c.x) * (p.first - c.x) + (p.second - c.y) * (p.second - c.y);
        if (d2 > c.r2 * (1 + 1e-9) + 1e-12)
            return false;
    }
    return true;
}

// Smallest enclosing circle by trying every circle on two or three of the points.
double BruteForceR2(const std::vector<std::pair<double, double>>& pts)
{
    const size_t n = pts.size();
    if (n == 1)
        return 0;
    double best = 1e300;
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j) {
            // Circle with the two points as ends of a diameter: the midpoint, and a quarter of
            // their squared distance. For (0, 0) and (2, 0) that is centre (1, 0) and r2 = 1.
            const Circle c{(pts[i].first + pts[j].first) / 2, (pts[i].second + pts[j].second) / 2,
                           ((pts[i].first - pts[j].first) * (pts[i].first - pts[j].first)
                            + (pts[i].second - pts[j].second) * (pts[i].second - pts[j].second))
                               / 4};
            if (c.r2 < best && Encloses(c, pts))
                best = c.r2;
            for (size_t k = j + 1; k < n; ++k) {
                const double ax = pts[j].first - pts[i].first, ay = pts[j].second - pts[i].second;
                const double bx = pts[k].first - pts[i].first, by = pts[k].second - pts[i].second;
                const double det = 2 * (ax * by - ay * bx);
                // Collinear or coinciding points have no usable circumcircle, and dividing by this
                // det would blow up. The circles on pairs cover such triples.
                if (std::fabs(det) < 1e-9)
                    continue;
                const double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by;
                // Circumcentre relative to point i, which makes its squared length the squared
                // radius. For (0, 0), (2, 0), (0, 2): det = 8, a2 = b2 = 4, so ux = uy = 1 and r2
                // = 2.
                const double ux = (a2 * by - b2 * ay) / det, uy = (ax * b2 - bx * a2) / det;
                const Circle t{pts[i].first + ux, pts[i].second + uy, ux * ux + uy * uy};
                if (t.r2 < best && Encloses(t, pts))
                    best = t.r2;
            }
        }
    // All points equal.
    return best == 1e300 ? 0 : best;
}

TEST(Miniball, MatchesBruteForceOnRandomPlaneSets)
{
    std::mt19937 gen(12345);
    std::uniform_real_distribution<double> coord(-50, 50);
    std::uniform_int_distribution<int> grid(-3, 3);  // many duplicates and collinear points
    for (int trial = 0; trial < 400; ++trial) {
        const int n = 1 + trial % 12;
        // Set sizes run from 1 to 12. Since 12 is a multiple of 3, the grid trials get 1, 4, 7 or
        // 10 points.
        const bool onGrid = trial % 3 == 0;
        std::vector<std::pair<double, double>> pts;
        CMiniball mb(2);
        for (int i = 0; i < n; ++i) {
            const double x = onGrid ? grid(gen) : coord(gen);
            const double y = onGrid ? grid(gen) : coord(gen);
            pts.emplace_back(x, y);
            mb.AddPoint(P2(x, y));
        }
        mb.Build();
        const CMiniballPoint c = mb.GetCenter();
        const double r2 = mb.GetSquaredRadius();
        // Grows with the ball, as rounding errors do; the 1 keeps it above zero when the radius is
        // 0.
        const double tol = 1e-9 * (1 + r2);
        bool onBoundary = false;
        for (const auto& p : pts) {
            const double d2 = (p.first - c[0]) * (p.first - c[0]) + (p.second - c[1]) * (p.second - c[1]);
            EXPECT_LE(d2, r2 + tol) << "trial " << trial;
            if (std::fabs(d2 - r2) <= tol)
                onBoundary = true;
        }
        // Enclosure alone would also accept a ball that is too large, so at least one point has to
        // lie on the boundary.
        EXPECT_TRUE(onBoundary) << "trial " << trial;
        EXPECT_NEAR(r2, BruteForceR2(pts), tol) << "trial " << trial << " with " << n << " points";
    }
}

// There is no brute-force answer in space, so enclosure and the number of touching points stand in
// for it.
TEST(Miniball, EnclosesRandomSpaceSets)
{
    std::mt19937 gen(777);
    std::uniform_real_distribution<double> coord(-10, 10);
    for (int trial = 0; trial < 200; ++trial) {
        const int n = 1 + trial % 30;
        std::vector<std::vector<double>> pts;
        CMiniball mb(3);
        for (int i = 0; i < n; ++i) {
            CMiniballPoint p(3);
            std::vector<double> v(3);
            for (int k = 0; k < 3; ++k)
                p[k] = v[k] = coord(gen);
            pts.push_back(v);
            mb.AddPoint(p);
        }
        mb.Build();
        const CMiniballPoint c = mb.GetCenter();
        const double r2 = mb.GetSquaredRadius();
        const double tol = 1e-9 * (1 + r2);
        int onBoundary = 0;
        for (const auto& v : pts) {
            double d2 = 0;
            for (int k = 0; k < 3; ++k)
                d2 += (v[k] - c[k]) * (v[k] - c[k]);
            EXPECT_LE(d2, r2 + tol) << "trial " << trial;
            if (std::fabs(d2 - r2) <= tol)
                ++onBoundary;
        }
        // A smallest ball touches at least two points once there are two distinct ones.
        EXPECT_GE(onBoundary, n >= 2 ? 2 : 1) << "trial " << trial;
    }
}

// With a normal of length 1 this is the signed distance of the point from the plane, so 0 means
// the point lies on it.
double Eval(const double plane[4], double x, double y, double z)
{
    return plane[0] * x + plane[1] * y + plane[2] * z + plane[3];
}

TEST(PlaneFromPoints, Examples)
{
    double plane[4];
    const double square[] = {0, 0, 0, 10, 0, 0, 0, 10, 0, 10, 10, 0};
    // The stride is given in bytes, here three packed doubles, and a null weight pointer means an
    // unweighted fit.
    EXPECT_TRUE(PlaneFromPoints(4, square, 3 * sizeof(double), nullptr, 0, plane));
    EXPECT_NEAR(plane[0], 0, 1e-12);
    EXPECT_NEAR(plane[1], 0, 1e-12);
    EXPECT_NEAR(std::fabs(plane[2]), 1, 1e-12);
    EXPECT_NEAR(plane[3], 0, 1e-12);

    const double raised[] = {0, 0, 1, 1, 0, 1, 0, 1, 1};
    EXPECT_TRUE(PlaneFromPoints(3, raised, 3 * sizeof(double), nullptr, 0, plane));
    EXPECT_NEAR(std::fabs(plane[2]), 1, 1e-12);
    EXPECT_NEAR(plane[3], -plane[2], 1e-12);  // d = -1 for (0, 0, 1), 1 for (0, 0, -1)

    const double collinear[] = {0, 0, 0, 1, 1, 1, 2, 2, 2, 5, 5, 5};
    EXPECT_FALSE(PlaneFromPoints(4, collinear, 3 * sizeof(double), nullptr, 0, plane));
    const double close[] = {0, 0, 0, 0.0004, 0, 0, 0, 0.0004, 0, 0.0002, 0.0002, 0.0003};
    // These points are not collinear, but all lie within 0.0006 of each other, and so small a
    // spread is refused too.
    EXPECT_FALSE(PlaneFromPoints(4, close, 3 * sizeof(double), nullptr, 0, plane));
    EXPECT_FALSE(PlaneFromPoints(2, square, 3 * sizeof(double), nullptr, 0, plane));
    // Coincident points first, then one far point, then one off the line.
    const double late[] = {0, 0, 0, 0, 0, 0.0001, 4, 0, 0, 8, 0, 0, 4, 0.0001, 0, 1, 3, 0};
    // Just the last point, (1, 3, 0), is clearly off the line along x; the 0.0001 offsets before
    // it are too small to count on. A search for three spanning points that stopped early would
    // miss it.
    EXPECT_TRUE(PlaneFromPoints(6, late, 3 * sizeof(double), nullptr, 0, plane));
}

TEST(PlaneFromPoints, TiltedPlaneWithStride)
{
    // Points of x + 2y + 3z = 6 in records of four doubles.
    std::mt19937 gen(5);
    std::uniform_real_distribution<double> coord(-20, 20);
    std::vector<double> rec;
    for (int i = 0; i < 50; ++i) {
        const double x = coord(gen), y = coord(gen);
        // z is solved from the plane equation. The -1 is filler that the stride of four doubles
        // must skip; reading it as a coordinate would spoil the fit.
        rec.insert(rec.end(), {x, y, (6 - x - 2 * y) / 3, -1});
    }
    double plane[4];
    EXPECT_TRUE(PlaneFromPoints(50, rec.data(), 4 * sizeof(double), nullptr, 0, plane));
    EXPECT_NEAR(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2], 1, 1e-12);
    // The normal (1, 2, 3) has length sqrt(14). Taking the sign from plane[0] lets one set of
    // expected values serve both directions of the normal.
    const double s = std::sqrt(14.0) * (plane[0] > 0 ? 1 : -1);
    EXPECT_NEAR(plane[0], 1 / s, 1e-9);
    EXPECT_NEAR(plane[1], 2 / s, 1e-9);
    EXPECT_NEAR(plane[2], 3 / s, 1e-9);
    EXPECT_NEAR(plane[3], -6 / s, 1e-9);
    for (int i = 0; i < 50; ++i)
        EXPECT_NEAR(Eval(plane, rec[4 * i], rec[4 * i + 1], rec[4 * i + 2]), 0, 1e-9);
}

TEST(PlaneFromPoints, Weights)
{
    double plane[4];
    // A point of weight 0 takes no part in the fit.
    const double pts[] = {0, 0, 0, 10, 0, 0, 0, 10, 0, 5, 5, 10};
    const double w[] = {1, 1, 1, 0};
    EXPECT_TRUE(PlaneFromPoints(4, pts, 3 * sizeof(double), w, sizeof(double), plane));
    // The fourth point lies at z = 10 and would pull the fit away from z = 0 if its weight were
    // ignored.
    EXPECT_NEAR(std::fabs(plane[2]), 1, 1e-12);
    EXPECT_NEAR(plane[3], 0, 1e-12);

    // Weights do not make collinear points span a plane.
    const double line[] = {0, 0, 1, 1, 0, 1, 2, 0, 1};
    const double lw[] = {1, 2, 3};
    EXPECT_FALSE(PlaneFromPoints(3, line, 3 * sizeof(double), lw, sizeof(double), plane));
    const double lw0[] = {1, 0, 3};
    const double tri[] = {0, 0, 0, 1, 1, 0, 2, 0, 0};
    // The point of weight 0, (1, 1, 0), is the one that makes this a triangle. Without it two
    // points are left, which span no plane.
    EXPECT_FALSE(PlaneFromPoints(3, tri, 3 * sizeof(double), lw0, sizeof(double), plane));
}

TEST(PlaneFromPoints, EigenDecomposition)
{
    std::mt19937 gen(99);
    std::uniform_real_distribution<double> val(-5, 5);
    for (int trial = 0; trial < 200; ++trial) {
        double a[3][3];
        for (int i = 0; i < 3; ++i)
            for (int j = i; j < 3; ++j)
                a[i][j] = a[j][i] = val(gen);
        if (trial % 4 == 0)
            a[0][2] = a[2][0] = 0;  // no reflection needed
        if (trial % 8 == 1)
            a[0][1] = a[1][0] = a[1][2] = a[2][1] = a[0][2] = a[2][0] = 0;  // diagonal
        double d[3], e[3], q[3][3];
        // The order matters: the reduction fills d, e and q, the QL step turns them into
        // eigenvalues and eigenvectors, and the sort comes last. The original a is needed again
        // for the check below.
        Eigen3_Tridiagonalize(a, d, e, q);
        EXPECT_TRUE(Eigen3_QL(d, e, q));
        Eigen3_SortDecreasing(d, q);
        EXPECT_GE(d[0], d[1]);
        EXPECT_GE(d[1], d[2]);
        for (int k = 0; k < 3; ++k) {
            for (int i = 0; i < 3; ++i) {
                double aq = 0;
                for (int j = 0; j < 3; ++j)
                    aq += a[i][j] * q[j][k];
                // Column k of q must be the eigenvector for d[k]: a * q_k = d[k] * q_k. This also
                // fails if the sort moves the values without their columns.
                EXPECT_NEAR(aq, d[k] * q[i][k], 1e-9) << "trial " << trial;
            }
            for (int l = 0; l < 3; ++l) {
                double dot = 0;
                for (int i = 0; i < 3; ++i)
                    dot += q[i][k] * q[i][l];
                // The columns must be orthonormal. The equation above would also hold for a column
                // of zeros, which this check rules out.
                EXPECT_NEAR(dot, k == l ? 1 : 0, 1e-12) << "trial " << trial;
            }
        }
    }
}

TEST(PointSet, PointDistance)
{
    // The differences are 3, 4 and 12, and 9 + 16 + 144 = 169 = 13 * 13.
    EXPECT_DOUBLE_EQ(Point_Distance(1, 2, 3, 4, 6, 15), 13);
    EXPECT_DOUBLE_EQ(Point_Distance(-1, -1, -1, -1, -1, -1), 0);
}

}  // namespace
