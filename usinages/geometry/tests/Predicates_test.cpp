/*
 * Checks the geometry predicates against results worked out by hand, one group of related
 * functions per test. Inputs are small round figures, so a failed expectation can be retraced on
 * paper, and degenerate input (coincident points, parallel or collinear directions, values just
 * either side of a tolerance) sits next to the ordinary cases. Many functions report through both
 * a return code and output arguments; output variables are reused between calls, and several are
 * preset to a marker value to show whether a call wrote to them. The tests share no state, only
 * two helpers that compare vectors and verify tangent segments.
 */
#include "geometry/Predicates.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The tolerance is absolute and applies to each coordinate separately. The checks are non-fatal,
// so one call can report up to three wrong coordinates, but the failure is located in this helper
// and not at the calling line.
void ExpectVecPredicates(const CVector& v, double x, double y, double z, double tol = 1e-12)
{
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

TEST(Predicates, DistancesAndProjections)
{
    // The differences are 3, 4 and 12, and 9 + 16 + 144 = 169, the square of 13.
    EXPECT_DOUBLE_EQ(Dist3D(1, 2, 3, 4, 6, 15), 13);
    EXPECT_NEAR(DistPointLine3D(CVector(1, 5, 0), CVector(-1, 0, 0), CVector(3, 0, 0)), 5, 1e-12);
    // Both line points coincide, so there is no direction; the distance to that point is expected
    // instead: (4, 3, 0) has length 5.
    EXPECT_NEAR(DistPointLine3D(CVector(7, 5, 0), CVector(3, 2, 0), CVector(3, 2, 0)), 5, 1e-12);
    EXPECT_NEAR(DistPointLine3D(CVector(2, 2, 2), CVector(0, 0, 0), CVector(1, 1, 1)), 0, 1e-12);

    const CVector q(0, 0, 2), n(0, 0, 1);
    // The distance is signed along the normal: -1 - 2 = -3, negative on the side the normal points
    // away from.
    EXPECT_DOUBLE_EQ(PlaneDist(CVector(5, 5, -1), q, n), -3);
    CVector p(1, 2, 7);
    ProjectPointOnPlane(q, n, &p);
    ExpectVecPredicates(p, 1, 2, 2);
    CVector p2(4, 4, -4), out;
    // Despite the const-like role of a source, p2 is modified too: both p2 and out receive the
    // projection.
    ProjectOnPlaneCopy(q, n, &p2, &out);
    ExpectVecPredicates(p2, 4, 4, 2);
    ExpectVecPredicates(out, 4, 4, 2);
    // This variant takes no plane point; the plane passes through the origin, hence z = 0 and not
    // 2.
    ExpectVecPredicates(ProjectOnPlane0(CVector(4, 4, -4), n), 4, 4, 0);
}

TEST(Predicates, PlanesFromThreePoints)
{
    // The angle is the one at the first point. This 3-4-5 triangle has sines 0.8 and 0.6 at the
    // other two corners, so measuring at the wrong one would fail.
    EXPECT_NEAR(SinAngle3P(CVector(0, 0, 0), CVector(3, 0, 0), CVector(0, 4, 0)), 1, 1e-15);
    EXPECT_NEAR(SinAngle3P(CVector(0, 0, 0), CVector(1, 1, 1), CVector(2, 2, 2)), 0, 1e-15);
    CVector n;
    EXPECT_TRUE(PlaneNormal3P(CVector(0, 0, 0), CVector(2, 0, 0), CVector(0, 3, 0), &n));
    ExpectVecPredicates(n, 0, 0, 1);
    // Swapping the last two points reverses the turning direction and so flips the normal.
    EXPECT_TRUE(PlaneNormal3P(CVector(0, 0, 0), CVector(0, 3, 0), CVector(2, 0, 0), &n));
    ExpectVecPredicates(n, 0, 0, -1);
    // The 9s are a marker: they must be gone after the failing call below, so a caller can't count
    // on its old normal surviving a false result.
    n.Set(9, 9, 9);
    EXPECT_FALSE(PlaneNormal3P(CVector(0, 0, 0), CVector(1, 0, 0), CVector(2, 0, 0), &n));
    EXPECT_NE(n.x, 9);  // always written
    // Nearly collinear: a sine below 5e-6 counts as collinear.
    EXPECT_FALSE(PlaneNormal3P(CVector(0, 0, 0), CVector(1, 0, 0), CVector(1, 4e-6, 0), &n));
    // Here the sine is about 6e-6, just above the limit, while the 4e-6 case before it falls just
    // below.
    EXPECT_TRUE(PlaneNormal3P(CVector(0, 0, 0), CVector(1, 0, 0), CVector(1, 6e-6, 0), &n));
}

TEST(Predicates, LinePlaneIntersect)
{
    CVector out(0, 0, 0);
    // The fourth argument is a direction, not a second point: z = 1 - 2t reaches 0 at t = 0.5. On
    // success the function returns the output pointer itself, on failure null.
    EXPECT_EQ(LinePlaneIntersect(CVector(0, 0, 0), CVector(0, 0, 1), CVector(1, 1, 1), CVector(0, 0, -2),
                                 &out),
              &out);
    ExpectVecPredicates(out, 1, 1, 0);
    EXPECT_EQ(LinePlaneIntersect(CVector(0, 0, 5), CVector(0, 0, 1), CVector(1, 1, 1), CVector(1, 1, 0),
                                 &out),
              nullptr);
    // The direction is not exactly parallel and would meet z = 5 at t = 1e7, but so small a slope
    // is treated as parallel.
    EXPECT_EQ(LinePlaneIntersect(CVector(0, 0, 5), CVector(0, 0, 1), CVector(1, 1, 1),
                                 CVector(1, 0, 4e-7), &out),
              nullptr);
}

TEST(Predicates, OffsetAndLineEquation)
{
    double x = 3, y = 0;
    // The seventh argument matches the length of the direction vector, 10 here and 5 in the next
    // call; the last one is the offset distance.
    OffsetPointXY(&x, &y, 0, 0, 10, 0, 10, 2);  // right of +X is -Y
    EXPECT_DOUBLE_EQ(x, 3);
    EXPECT_DOUBLE_EQ(y, -2);
    x = 0, y = 5;
    OffsetPointXY(&x, &y, 0, 0, 0, 5, 5, 1);    // right of +Y is +X
    EXPECT_DOUBLE_EQ(x, 1);
    EXPECT_DOUBLE_EQ(y, 5);

    double a = -1, b = -1, c = -1;
    // The equation has the form a*x - b*y = c, with a minus sign before b. The checks hold for
    // either overall sign of the coefficients.
    LineEquationXY(1, 1, 3, 1, &a, &b, &c);
    EXPECT_DOUBLE_EQ(a * 7 - b * 1, c);
    // The direction is (3, 4) / 5, so a and b are 0.8 and 0.6 up to a common sign: 0.8 * 8 - 0.6 *
    // 9 = 1, the same as 0.8 * 2 - 0.6 * 1.
    LineEquationXY(2, 1, 5, 5, &a, &b, &c);
    EXPECT_NEAR(a * 8 - b * 9, c, 1e-12);       // (8, 9) lies on the line
    EXPECT_NEAR(a * a + b * b, 1, 1e-15);
    // Points only 0.0003 apart in x and y define no line. The function has no failure result to
    // test here, so the marker 42 shows that the coefficients stay untouched.
    a = b = c = 42;
    LineEquationXY(1, 1, 1.0003, 1.0003, &a, &b, &c);
    EXPECT_EQ(a, 42);
    EXPECT_EQ(b, 42);
    EXPECT_EQ(c, 42);
}

TEST(Predicates, CircleThroughThreePoints)
{
    double cx, cy, r;
    Circle3P(3, 4, 5, 2, 1, 2, &cx, &cy, &r);
    EXPECT_NEAR(cx, 3, 1e-12);
    EXPECT_NEAR(cy, 2, 1e-12);
    EXPECT_NEAR(r, 2, 1e-12);
    Circle3P(1, 1, 2, 2, 3, 3, &cx, &cy, &r);   // collinear: centre (0, 0)
    EXPECT_EQ(cx, 0);
    EXPECT_EQ(cy, 0);
    // The radius is still filled in for collinear points: it equals the distance from (0, 0) to
    // the first point (1, 1).
    EXPECT_NEAR(r, std::sqrt(2.0), 1e-15);

    CVector c;
    EXPECT_TRUE(CircleCentre3P(CVector(4, 2, 5), CVector(1, 5, 5), CVector(-2, 2, 5), &c));
    ExpectVecPredicates(c, 1, 2, 5, 1e-12);

    // A circle in a tilted plane: centre (1, 1, 1), radius 2.
    const CVector centre(1, 1, 1), u(std::sqrt(0.5), 0, std::sqrt(0.5)), v(0, 1, 0);
    // u and v are perpendicular unit vectors, so t is the angle on the circle and the factor 2 its
    // radius.
    auto at = [&](double t) { return centre + u * (2 * std::cos(t)) + v * (2 * std::sin(t)); };
    EXPECT_TRUE(CircleCentre3P(at(0.1), at(1.3), at(2.9), &c));
    ExpectVecPredicates(c, 1, 1, 1, 1e-9);
    // The same circle turned the other way (plane normal downward first).
    EXPECT_TRUE(CircleCentre3P(at(2.9), at(1.3), at(0.1), &c));
    ExpectVecPredicates(c, 1, 1, 1, 1e-9);

    // The points are collinear in space, each a step of (1, 0, 1) from the last, so no circle
    // exists.
    EXPECT_FALSE(CircleCentre3P(CVector(0, 0, 1), CVector(1, 0, 2), CVector(2, 0, 3), &c));
}

// Checks that each segment touches both circles at right angles.
void ExpectTangents(const double* s, int count, const CVector& c1, double r1, const CVector& c2,
                    double r2)
{
    // Each segment takes six doubles: the touch point on the first circle, then the one on the
    // second.
    for (int i = 0; i < count; ++i) {
        const CVector a(s[6 * i], s[6 * i + 1], s[6 * i + 2]);
        const CVector b(s[6 * i + 3], s[6 * i + 4], s[6 * i + 5]);
        // The touch points are expected at z = 0 whatever the height of the centres, which is why
        // the centres are flattened below before distances are taken.
        EXPECT_EQ(a.z, 0);
        EXPECT_EQ(b.z, 0);
        const CVector flat1(c1.x, c1.y, 0), flat2(c2.x, c2.y, 0);
        EXPECT_NEAR(a.Dist(flat1), r1, 1e-12) << "segment " << i;
        EXPECT_NEAR(b.Dist(flat2), r2, 1e-12) << "segment " << i;
        // With a unit direction, the dot products are the radius components along the segment.
        // Both must vanish: right distances alone would also accept a segment that cuts through a
        // circle.
        CVector dir = b - a;
        dir.Normalize();
        EXPECT_NEAR(dir.Dot(a - flat1), 0, 1e-12) << "segment " << i;
        EXPECT_NEAR(dir.Dot(b - flat2), 0, 1e-12) << "segment " << i;
    }
}

TEST(Predicates, CircleTangentLines)
{
    // Room for the largest result, four segments of six doubles.
    double s[24];
    const CVector c1(0, 0, 3), c2(10, 0, 3);
    // ASSERT rather than EXPECT: with fewer segments, the checks that follow would read array
    // entries that were not filled.
    ASSERT_EQ(CircleTangentLines(c1, 1, c2, 1, s), 4);
    ExpectTangents(s, 4, c1, 1, c2, 1);
    // Outer ones first, parallel to the centre line.
    EXPECT_NEAR(std::fabs(s[1]), 1, 1e-12);
    EXPECT_NEAR(s[4], s[1], 1e-12);
    EXPECT_NEAR(s[7], -s[1], 1e-12);
    // Inner ones cross at (5, 0).
    for (int i = 2; i < 4; ++i) {
        // Equal radii make the picture symmetric, so the crossing point is also the midpoint of
        // each inner segment.
        EXPECT_NEAR((s[6 * i] + s[6 * i + 3]) / 2, 5, 1e-12);
        EXPECT_NEAR((s[6 * i + 1] + s[6 * i + 4]) / 2, 0, 1e-12);
    }

    // The centres are 1.5 apart, less than the radius sum 2, so the circles overlap and only the
    // two outer tangents remain.
    ASSERT_EQ(CircleTangentLines(CVector(0, 0, 0), 1, CVector(1.5, 0, 0), 1, s), 2);
    ExpectTangents(s, 2, CVector(0, 0, 0), 1, CVector(1.5, 0, 0), 1);
    // The small circle lies wholly inside the large one (2 + 1 < 5), so there is no common
    // tangent. Identical circles, which have infinitely many, also give 0.
    EXPECT_EQ(CircleTangentLines(CVector(0, 0, 0), 5, CVector(2, 0, 0), 1, s), 0);
    EXPECT_EQ(CircleTangentLines(CVector(1, 1, 0), 2, CVector(1, 1, 0), 2, s), 0);

    const CVector a(1, 2, 0), b(-6, 9, 0);
    ASSERT_EQ(CircleTangentLines(a, 3, b, 1.5, s), 4);
    ExpectTangents(s, 4, a, 3, b, 1.5);
}

TEST(Predicates, TangentPointToCircle)
{
    CVector out;
    // The tangent length is sqrt(25 - 9) = 4, which puts the touch point at x = 16 / 5 and y = 4 *
    // 3 / 5. Of the two mirror solutions, the one on the reference point's side is chosen.
    EXPECT_TRUE(TangentPointToCircle(CVector(0, 0, 0), CVector(5, 0, 0), 3, CVector(3, 5, 0), &out));
    ExpectVecPredicates(out, 3.2, 2.4, 0);
    EXPECT_TRUE(TangentPointToCircle(CVector(0, 0, 0), CVector(5, 0, 0), 3, CVector(3, -5, 0), &out));
    ExpectVecPredicates(out, 3.2, -2.4, 0);
    // Inside, on the circle or at the centre: the reference and false.
    EXPECT_FALSE(TangentPointToCircle(CVector(5, 1, 0), CVector(5, 0, 0), 3, CVector(7, 7, 7), &out));
    ExpectVecPredicates(out, 7, 7, 7);
    // The start is 2.9997 from the centre, inside the circle by only 0.0003.
    EXPECT_FALSE(TangentPointToCircle(CVector(2.0003, 0, 0), CVector(5, 0, 0), 3, CVector(1, 1, 1), &out));
    ExpectVecPredicates(out, 1, 1, 1);
    // A point circle gives its centre.
    EXPECT_TRUE(TangentPointToCircle(CVector(0, 0, 0), CVector(5, 0, 0), 0.0001, CVector(1, 1, 1), &out));
    ExpectVecPredicates(out, 5, 0, 0);
}

TEST(Predicates, NearestPointLines3D)
{
    CVector out;
    // The result is the midpoint of the shortest link between the lines, here from (0.5, 0, 0) to
    // (0.5, 0, 1).
    EXPECT_EQ(NearestPointLines3D(CVector(0, 0, 0), CVector(1, 0, 0), CVector(0.5, -1, 1),
                                  CVector(0.5, 1, 1), &out),
              1);
    ExpectVecPredicates(out, 0.5, 0, 0.5);
    // Code 2: the nearest point on the first line is at x = 2, past its end at x = 1. The lines
    // are treated as unbounded, so the output is still written.
    EXPECT_EQ(NearestPointLines3D(CVector(0, 0, 0), CVector(1, 0, 0), CVector(2, -1, 1), CVector(2, 1, 1),
                                  &out),
              2);
    ExpectVecPredicates(out, 2, 0, 0.5);
    EXPECT_EQ(NearestPointLines3D(CVector(0, 0, 0), CVector(1, 0, 0), CVector(0, 1, 0), CVector(3, 1, 0),
                                  &out),
              0);
    // The first two points are about 0.00057 apart, too close to give a direction, so the result
    // is 0 as for parallel lines.
    EXPECT_EQ(NearestPointLines3D(CVector(0, 0, 0), CVector(0.0004, 0.0004, 0), CVector(0, 1, 0),
                                  CVector(3, 1, 0), &out),
              0);
}

TEST(Predicates, DistLineSegment3D)
{
    // The line is the Z axis in all cases; seg and line are the expected closest points on the
    // segment and on the axis. In the parallel case all points are equally close, and the
    // segment's middle is expected: z = (1 + 4) / 2 = 2.5.
    struct Case {
        CVector a, b;
        double dist;
        CVector seg, line;
    } cases[] = {
        {{3, -2, 5}, {3, 2, 5}, 3, {3, 0, 5}, {0, 0, 5}},               // closest inside
        {{3, 1, 5}, {3, 4, 5}, std::sqrt(10.0), {3, 1, 5}, {0, 0, 5}},  // beyond end a
        {{3, -4, 5}, {3, -1, 5}, std::sqrt(10.0), {3, -1, 5}, {0, 0, 5}},  // beyond end b
        {{3, 0, 1}, {3, 0, 4}, 3, {3, 0, 2.5}, {0, 0, 2.5}},            // parallel
        {{2, 2, 2}, {2, 2, 2}, std::sqrt(8.0), {2, 2, 2}, {0, 0, 2}},   // segment reduced to a point
        {{-1, 0, 3}, {1, 0, 3}, 0, {0, 0, 3}, {0, 0, 3}},               // crossing
    };
    for (const Case& c : cases) {
        double d = -1;
        CVector seg, line;
        DistLineSegment3D(&d, CVector(0, 0, 0), CVector(0, 0, 1), c.a, c.b, &seg, &line);
        EXPECT_NEAR(d, c.dist, 1e-12);
        ExpectVecPredicates(seg, c.seg.x, c.seg.y, c.seg.z);
        ExpectVecPredicates(line, c.line.x, c.line.y, c.line.z);
    }
}

TEST(Predicates, LineCylinderAndQuadratic)
{
    double t1, t2;
    const CVector axisPt(0, 0, 0), axis(0, 0, 1);
    // x = -2 + 4t meets the cylinder at x = -1 and x = 1, giving t = 0.25 and 0.75 in units of the
    // direction vector.
    EXPECT_TRUE(LineCylinderIntersect(axisPt, CVector(-2, 0, 0), axis, CVector(4, 0, 0), 1, &t1, &t2));
    EXPECT_NEAR(t1, 0.25, 1e-12);
    EXPECT_NEAR(t2, 0.75, 1e-12);
    EXPECT_FALSE(LineCylinderIntersect(axisPt, CVector(-2, 5, 0), axis, CVector(4, 0, 0), 1, &t1, &t2));
    // The unbounded line does hit the cylinder, but at t = 9 and 11, beyond the 0 to 1 stretch.
    EXPECT_FALSE(LineCylinderIntersect(axisPt, CVector(-10, 0, 0), axis, CVector(1, 0, 0), 1, &t1, &t2));
    t1 = t2 = 5;
    // Parallel to the axis and inside the cylinder: there are no crossings, yet the answer is true
    // with both parameters set to 0. The same direction outside the radius gives false.
    EXPECT_TRUE(LineCylinderIntersect(axisPt, CVector(0.5, 0, 0), axis, CVector(0, 0, 3), 1, &t1, &t2));
    EXPECT_EQ(t1, 0);
    EXPECT_EQ(t2, 0);
    EXPECT_FALSE(LineCylinderIntersect(axisPt, CVector(2, 0, 0), axis, CVector(0, 0, 3), 1, &t1, &t2));

    EXPECT_TRUE(QuadraticRootsInUnit(1, -1, 0, &t1, &t2));
    EXPECT_DOUBLE_EQ(t1, 0);
    EXPECT_DOUBLE_EQ(t2, 1);
    EXPECT_FALSE(QuadraticRootsInUnit(1, 0, 1, &t1, &t2));
    // Neither root lies in 0 to 1, but the interval from -2 to 2 covers it, and that is enough for
    // true. False needs no real roots or both on the same side, as in the last two cases.
    EXPECT_TRUE(QuadraticRootsInUnit(-1, 0, 4, &t1, &t2));  // increasing order whatever the sign of a
    EXPECT_DOUBLE_EQ(t1, -2);
    EXPECT_DOUBLE_EQ(t2, 2);
    EXPECT_FALSE(QuadraticRootsInUnit(1, 5, 6, &t1, &t2));  // -3, -2
    EXPECT_FALSE(QuadraticRootsInUnit(1, -5, 6, &t1, &t2)); // 2, 3
}

TEST(Predicates, PointOnSegment)
{
    const CVector a(0, 0, 0), b(10, 0, 0);
    // Expected codes: 0 off the segment, 1 along it, 2 at a, 3 at b. With tolerance 0.0005, a
    // point 0.0003 before a still counts as at a, while 0.0006 is off.
    struct Case { CVector p; int ends; int expected; } cases[] = {
        {{5, 0.0001, 0}, 0, 1},
        {{0.0002, 0, 0}, 1, 2},
        {{0.0001, 0, 0}, 0, 2},       // on the segment and near the start
        {{5, 1, 0}, 0, 0},
        {{10.0001, 0, 0}, 1, 3},
        {{-0.0003, 0, 0}, 0, 2},      // within the tolerance beyond the start: at the start
        {{-0.0003, 0, 0}, 1, 2},
        {{-0.0006, 0, 0}, 0, 0},
        {{10, 0.0004, 0}, 1, 3},
        {{5, 0, 0.0004}, 0, 1},       // the distance to the segment is measured
        {{5, 0, 0.01}, 0, 0},
        {{5, 0, 0.1}, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PointOnSegment3D(a, b, c.p, c.ends, 0.0005), c.expected)
            << c.p.x << " " << c.p.y << " " << c.p.z;
    // XY variant: arguments a, p, b, and z ignored.
    EXPECT_EQ(PointOnSegmentXY(a, CVector(5, 0, 100), b, 0, 0.0005), 1);
    EXPECT_EQ(PointOnSegmentXY(a, CVector(10, 0, 100), b, 0, 0.0005), 3);
    EXPECT_EQ(PointOnSegmentXY(a, CVector(5, 1, 0), b, 0, 0.0005), 0);
}

TEST(Predicates, ClipLineXRange)
{
    CVector q1, q2;
    // The x values of u and w bound the range, 0 to 10; their y values serve only lines treated as
    // vertical.
    const CVector u(10, 50, 0), w(0, -50, 0);
    // The line falls by 1 in y per unit of -x: x = 10 gives y = 10 and x = 0 gives y = 20. The z
    // values are carried over from the end points, not interpolated.
    ClipLineXRange(CVector(20, 0, 1), CVector(-10, 30, 2), u, w, &q1, &q2);
    ExpectVecPredicates(q1, 10, 10, 1);
    ExpectVecPredicates(q2, 0, 20, 2);
    // No usable slope exists, so the ends keep their x and take y from u and w, in that order.
    ClipLineXRange(CVector(5, 0, 1), CVector(5.0000001, 9, 2), u, w, &q1, &q2);  // vertical
    ExpectVecPredicates(q1, 5, 50, 1);
    ExpectVecPredicates(q2, 5.0000001, -50, 2);
    ClipLineXRange(CVector(8, 0, 0), CVector(2, 9, 0), u, w, &q1, &q2);  // already inside
    ExpectVecPredicates(q1, 8, 0, 0);
    ExpectVecPredicates(q2, 2, 9, 0);
    ClipLineXRangeCoarse(CVector(5, 0, 0), CVector(5.9, 9, 0), u, w, &q1, &q2);  // coarse vertical
    ExpectVecPredicates(q1, 5, 50, 0);
    ExpectVecPredicates(q2, 5.9, -50, 0);
    // The same 0.9 difference in x is an ordinary slope for the fine variant, and since both ends
    // are in range they stay as they are.
    ClipLineXRange(CVector(5, 0, 0), CVector(5.9, 9, 0), u, w, &q1, &q2);
    ExpectVecPredicates(q1, 5, 0, 0);
    ExpectVecPredicates(q2, 5.9, 9, 0);
}

TEST(Predicates, BoxRelations)
{
    const CVector o(0, 0, 0), one(1, 1, 1);
    // Codes: 0 when the first box lies within the second, 1 when they are apart, 2 for other
    // contact. The order matters: a first box that contains the second gives 2, as the last case
    // shows.
    EXPECT_EQ(BoxesOverlap(o, one, o, CVector(2, 2, 2)), 0);
    // A gap of 0.0004 still counts as touching, whereas 0.001 separates the boxes.
    EXPECT_EQ(BoxesOverlap(o, one, CVector(1.0004, 0, 0), CVector(2, 1, 1)), 2);
    EXPECT_EQ(BoxesOverlap(o, one, CVector(1.001, 0, 0), CVector(2, 1, 1)), 1);
    EXPECT_EQ(BoxesOverlap(o, one, CVector(0, 0, 1.001), CVector(1, 1, 2)), 1);   // apart in z
    EXPECT_EQ(BoxesOverlap(o, one, CVector(-0.0004, 0, 0), CVector(1.0004, 1, 1)), 0);  // slack
    EXPECT_EQ(BoxesOverlap(CVector(-1, -1, -1), CVector(2, 2, 2), o, one), 2);

    const CVector mn(0, 0, 0), mx(10, 10, 0);
    // Codes: 0 inside, 1 outside, 2 on an edge. The edge tolerance works inward only: 0.0003
    // inside is on the edge, 0.0001 outside is out. Edge distance includes z, so the same point
    // raised to z = 3 is no longer near the edge.
    struct Case { CVector p; int expected; } cases[] = {
        {{5, 5, 0}, 0}, {{11, 5, 0}, 1}, {{5, -0.0001, 0}, 1}, {{0, 5, 0}, 2}, {{10, 10, 0}, 2},
        {{5, 0.0003, 0}, 2}, {{5, 0.0003, 3}, 0},  // the edges carry z
    };
    for (const Case& c : cases)
        EXPECT_EQ(PointInBoxXY(mn, mx, c.p), c.expected) << c.p.x << " " << c.p.y << " " << c.p.z;

    // The code adds 1 for below in y, 2 for left in x, 4 for above in y and 8 for right in x: (-1,
    // 11) gives 2 + 4 = 6. Points on the border give 0. The maximum corner is passed before the
    // minimum.
    struct Code { double x, y; int expected; } codes[] = {
        {5, 5, 0}, {-1, -1, 3}, {11, 11, 12}, {-1, 11, 6}, {5, -1, 1}, {11, 5, 8}, {10, 0, 0},
    };
    for (const Code& c : codes)
        EXPECT_EQ(OutCodeXY(c.x, c.y, mx, mn), c.expected) << c.x << " " << c.y;
}

TEST(Predicates, ClipSegmentBox)
{
    const CVector mn(0, 0, 0), mx(10, 10, 0);
    CVector out;
    // Code 2 means the segment crosses the border. Either crossing may be returned, and it takes z
    // from the first point instead of interpolating.
    EXPECT_EQ(ClipSegmentBoxXY(CVector(-5, 5, 3), CVector(15, 5, 7), mn, mx, &out), 2);
    EXPECT_TRUE(out.x == 0 || out.x == 10);
    EXPECT_DOUBLE_EQ(out.y, 5);
    EXPECT_EQ(out.z, 3);
    EXPECT_EQ(ClipSegmentBoxXY(CVector(-5, 5, 3), CVector(-1, 8, 7), mn, mx, &out), 1);
    ExpectVecPredicates(out, -3, 6.5, 5);  // the midpoint
    // Code 0 means wholly inside; the output is then the midpoint, as it is for code 1, wholly
    // outside.
    EXPECT_EQ(ClipSegmentBoxXY(CVector(1, 1, 0), CVector(9, 9, 2), mn, mx, &out), 0);
    ExpectVecPredicates(out, 5, 5, 1);
    // The output pointer may be null when only the code is wanted.
    EXPECT_EQ(ClipSegmentBoxXY(CVector(1, 1, 0), CVector(20, 1, 0), mn, mx, nullptr), 2);
    // No shared bit at first, yet the segment passes by the corner.
    EXPECT_EQ(ClipSegmentBoxXY(CVector(-5, 8, 0), CVector(8, 21, 0), mn, mx, &out), 1);

    CVector a(-5, 5, 1), b(15, 5, 1);
    EXPECT_EQ(ClipSegmentBoxXYInPlace(&a, &b, mn, mx), 2);
    ExpectVecPredicates(a, 0, 5, 1);
    ExpectVecPredicates(b, 10, 5, 1);
    CVector c(2, 3, 0), d(4, 5, 0);
    // Both ends are inside, so they must come back unchanged.
    EXPECT_EQ(ClipSegmentBoxXYInPlace(&c, &d, mn, mx), 0);
    ExpectVecPredicates(c, 2, 3, 0);
    // The line is y = 2x + 5. It reaches y = 0 at x = -2.5, still left of the box, so the entry is
    // at x = 0, y = 5; it leaves through the top at x = 2.5.
    CVector e(-5, -5, 0), f(5, 15, 0);
    EXPECT_EQ(ClipSegmentBoxXYInPlace(&e, &f, mn, mx), 2);
    ExpectVecPredicates(e, 0, 5, 0);
    ExpectVecPredicates(f, 2.5, 10, 0);
}

}  // namespace
