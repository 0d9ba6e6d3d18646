#include "geometry/Arc_type.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>
#include <random>
#include <string>

#include "ElemTestUtil.h"
#include "geometry/IntersectArray.h"
#include "geometry/Matrix44.h"
#include "geometry/Polyline_type.h"
#include "geometry/Segment_type.h"
#include "geometry/VectorList.h"

namespace {

const double kPi = GEOM_PI;

void ExpectVec(const CVector& v, double x, double y, double z, double tol = 1e-9)
{
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

CVector StartArc(CGeometrie& g)
{
    CVector v;
    g.GetStartPoint(v.x, v.y, v.z);
    return v;
}

CVector EndArc(CGeometrie& g)
{
    CVector v;
    g.GetEndPoint(v.x, v.y, v.z);
    return v;
}

CVector CentreArc(CArc_type& a)
{
    CVector c;
    a.GetCenter(c.x, c.y, c.z);
    return c;
}

// Counter-clockwise quarter arc of radius 10 about the origin, from (10,0) to (0,10).
CArc_type Quarter()
{
    return CArc_type(CVector(10, 0, 0), CVector(0, 10, 0), 1, CVector(0, 0, 0));
}

// Distance from p to the arc, measured through the arc's own points (fine sampling).
double DistanceToArc(CArc_type& a, const CVector& p)
{
    const unsigned n = 4001;
    std::unique_ptr<CVector[]> pts(new CVector[n]);
    a.FillPoints(pts.get(), n);
    double best = 1e300;
    for (unsigned i = 0; i + 1 < n; ++i) {
        CSegment_type s(pts[i], pts[i + 1]);
        CVector q;
        s.NearestPoint(&p, &q);
        best = std::min(best, q.Dist(p));
    }
    return best;
}

}  // namespace

TEST(Arc, SetBy3PointsGivesCentreRadiusSignAndAngles)
{
    CArc_type a(CVector(10, 0, 0), CVector(0, 10, 0), CVector(-10, 0, 0));
    ExpectVec(CentreArc(a), 0, 0, 0);
    EXPECT_NEAR(a.GetRadius(), 10, 1e-9);
    EXPECT_NEAR(a.GetStartAngle(), 0, 1e-9);
    EXPECT_NEAR(a.GetEndAngle(), kPi, 1e-9);
    EXPECT_NEAR(a.GetSweepAngle(), kPi, 1e-9);
    EXPECT_NEAR(a.GetLength(), 10 * kPi, 1e-9);

    CArc_type r(CVector(-10, 0, 0), CVector(0, 10, 0), CVector(10, 0, 0));
    EXPECT_NEAR(r.GetRadius(), -10, 1e-9);
    CVector n;
    r.GetNormal(n);
    ExpectVec(n, 0, 0, 1);

    // Collinear or coincident points define no arc: refused, the element left as it was.
    CArc_type keep;
    keep.Copy(a);
    EXPECT_FALSE(keep.SetBy3Points(CVector(0, 0, 0), CVector(5, 0, 0), CVector(10, 0, 0)));
    EXPECT_FALSE(keep.SetBy3Points(CVector(1, 1, 0), CVector(1.0001, 1, 0), CVector(8, 2, 0)));
    ExpectVec(keep.GetStart(), 10, 0, 0);
    ExpectVec(CentreArc(keep), 0, 0, 0);
    EXPECT_NEAR(keep.GetRadius(), 10, 1e-9);

    // A flat arc keeps its points: radius 1000, chord 0.002, bulging to the left or right.
    for (double side : {1.0, -1.0}) {
        const double h = 1e-6 / (1000.0 + std::sqrt(1000.0 * 1000.0 - 1e-6));  // the sagitta
        CArc_type f;
        ASSERT_TRUE(f.SetBy3Points(CVector(-0.001, 0, 0), CVector(0, side * h, 0), CVector(0.001, 0, 0)));
        EXPECT_NEAR(std::fabs(f.GetRadius()), 1000.0, 1e-3);
        EXPECT_NEAR(CentreArc(f).y, side * (h - 1000.0), 1e-3);
        EXPECT_NEAR(f.GetLength(), 0.002, 1e-12);
    }

    // A middle within the tolerance of the start gives the degenerate arc, at the start.
    CArc_type d(CVector(3, 4, 5), CVector(3.0003, 4, 5), CVector(8, 9, 5));
    ExpectVec(d.GetStart(), 3, 4, 5);
    ExpectVec(d.GetEnd(), 3, 4, 5);
    ExpectVec(CentreArc(d), 3, 4, 5);
    EXPECT_EQ(d.GetRadius(), 0);
    EXPECT_EQ(d.GetSweepAngle(), 0);
    EXPECT_EQ(d.StepCount(0.01), 0u);
    EXPECT_TRUE(d.Update(false, true));
}

TEST(Arc, SetByCentreClockwiseAndFullCircle)
{
    CArc_type a(CVector(10, 0, 0), CVector(0, 10, 0), -1, CVector(0, 0, 0));
    EXPECT_NEAR(a.GetRadius(), -10, 1e-12);
    EXPECT_NEAR(a.GetStartAngle(), 0, 1e-12);
    EXPECT_NEAR(a.GetEndAngle(), kPi / 2, 1e-12);
    const double c45 = 10 * std::cos(kPi / 4);
    ExpectVec(a.GetMiddle(), -c45, -c45, 0);
    EXPECT_NEAR(a.GetSweepAngle(), 1.5 * kPi, 1e-9);
    // Points run clockwise through the third quadrant.
    CVector pts[3];
    a.FillPoints(pts, 3);
    ExpectVec(pts[1], -c45, -c45, 0);

    CArc_type c(CVector(10, 0, 0), CVector(10, 0, 0), 1, CVector(0, 0, 0));
    EXPECT_TRUE(c.IsFullCircle());
    EXPECT_TRUE(c.IsClosed());
    EXPECT_NEAR(c.GetRadius(), 10, 1e-12);
    CVector n;
    c.GetNormal(n);
    ExpectVec(n, 0, 0, 1);
    EXPECT_NEAR(c.GetStartAngle(), 0, 1e-12);
    EXPECT_NEAR(c.GetEndAngle(), 2 * kPi, 1e-12);
    ExpectVec(c.GetMiddle(), c45, c45, 0);  // 45 degrees from the start
    ExpectVec(EndArc(c), 10, 0, 0);
    EXPECT_NEAR(c.GetLength(), 20 * kPi, 1e-9);

    // A start angle away from 0 keeps equal start and end angles.
    CArc_type c2(CVector(0, 10, 0), CVector(0, 10, 0), 1, CVector(0, 0, 0));
    EXPECT_NEAR(c2.GetStartAngle(), kPi / 2, 1e-12);
    EXPECT_NEAR(c2.GetEndAngle(), kPi / 2, 1e-12);
}

TEST(Arc, VerticalArcTakesItsSignFromY)
{
    // In the XZ plane: the normal's Z is 0, so its Y decides.
    CArc_type a(CVector(10, 0, 0), CVector(0, 0, 10), CVector(-10, 0, 0));
    CArc_type b(CVector(-10, 0, 0), CVector(0, 0, 10), CVector(10, 0, 0));
    EXPECT_NEAR(std::fabs(a.GetRadius()), 10, 1e-9);
    EXPECT_EQ(Sign(a.GetRadius()), -Sign(b.GetRadius()));
    CVector na, nb;
    a.GetNormal(na);
    b.GetNormal(nb);
    EXPECT_GE(na.y, 0);
    EXPECT_GE(nb.y, 0);
    // n = unit(unit(end - middle) x unit(middle - start)) has Y = +1 here: negative radius.
    EXPECT_LT(a.GetRadius(), 0);
}

TEST(Arc, BoxesOfQuarterAndThreeQuarterArcs)
{
    CVector mn, mx;
    CArc_type q = Quarter();
    q.GetLocalBox(&mn, &mx);
    ExpectVec(mn, 0, 0, 0);
    ExpectVec(mx, 10, 10, 0);

    CArc_type t(CVector(10, 0, 0), CVector(0, -10, 0), 1, CVector(0, 0, 0));
    EXPECT_NEAR(t.GetSweepAngle(), 1.5 * kPi, 1e-9);
    t.GetLocalBox(&mn, &mx);
    ExpectVec(mn, -10, -10, 0);
    ExpectVec(mx, 10, 10, 0);

    CArc_type c(CVector(15, 5, 2), CVector(15, 5, 2), 1, CVector(5, 5, 2));
    c.GetLocalBox(&mn, &mx);
    ExpectVec(mn, -5, -5, 2);
    ExpectVec(mx, 15, 15, 2);
}

TEST(Arc, BoxesOfArcsAtEveryAngleAgainstTheirPoints)
{
    // Flat arcs of radius 1e-4 to 1e3, near the origin and 1e5 away, turning either way, of any
    // sweep, some ending on a quadrant point or a hair (1e-9 radians) past it, their ends apart
    // by more than the tolerance: the box holds
    // every point of the arc (dense points in long double about the centre) and each of its
    // sides is reached by one of them, as far as the points' spacing allows.
    std::mt19937 rng(4711);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    int failures = 0;
    for (int k = 0; k < 2000; ++k) {
        const double r = std::pow(10.0, -4.0 + 7.0 * u(rng));
        const CVector c = k % 2 ? CVector(1e5 + 100 * u(rng), -1e5 + 100 * u(rng), 0) : CVector(20 * u(rng), -20 * u(rng), 0);
        double a0 = 2 * kPi * u(rng);
        if (k % 5 == 0)
            a0 = 0.5 * kPi * std::floor(4 * u(rng)) + (k % 3 - 1) * 1e-9;
        double sweep = 2 * kPi * u(rng) * (k % 7 == 0 ? 1e-3 : 1.0);
        if (k % 5 == 1)
            sweep = 0.5 * kPi * (1 + std::floor(3 * u(rng))) - a0 + 0.5 * kPi * std::ceil(a0 / (0.5 * kPi)) + (k % 3 - 1) * 1e-9;
        sweep = std::clamp(sweep, 1e-6, 2 * kPi - 1e-6);
        const signed char sense = u(rng) < 0.5 ? 1 : -1;
        const double a1 = a0 + sense * sweep;
        auto at = [&](long double t) {
            return CVector(static_cast<double>(c.x + r * std::cos(t)), static_cast<double>(c.y + r * std::sin(t)), 0.0);
        };
        // Ends within the tolerance of each other make a whole circle (Arc, tests above).
        if (at(a0).Dist(at(a1)) < 2 * GEOM_TOL)
            continue;
        CArc_type arc(at(a0), at(a1), sense, c);
        CVector mn, mx;
        arc.GetLocalBox(&mn, &mx);
        const int n = 4000;
        CVector lo(1e300, 1e300, 0), hi(-1e300, -1e300, 0);
        for (int i = 0; i <= n; ++i) {
            const CVector q = at(a0 + static_cast<long double>(sense * sweep) * i / n);
            lo = CVector(std::min(lo.x, q.x), std::min(lo.y, q.y), 0);
            hi = CVector(std::max(hi.x, q.x), std::max(hi.y, q.y), 0);
        }
        // Rounding of the far coordinates, and the sagitta between two points.
        const double slack = 1e-9 * (1.0 + std::fabs(c.x) + std::fabs(c.y)) + r * (sweep / n) * (sweep / n);
        const bool holds = mn.x <= lo.x + slack && mn.y <= lo.y + slack && mx.x >= hi.x - slack && mx.y >= hi.y - slack;
        const bool tight = mn.x >= lo.x - slack - 2e-8 * r && mn.y >= lo.y - slack - 2e-8 * r
            && mx.x <= hi.x + slack + 2e-8 * r && mx.y <= hi.y + slack + 2e-8 * r;
        if ((!holds || !tight) && ++failures <= 5)
            ADD_FAILURE() << "arc " << k << " r " << r << " at (" << c.x << ", " << c.y << ") from " << a0 << " by "
                          << sense * sweep << ": box (" << mn.x << ", " << mn.y << ")-(" << mx.x << ", " << mx.y
                          << "), points (" << lo.x << ", " << lo.y << ")-(" << hi.x << ", " << hi.y << ")";
    }
    EXPECT_EQ(failures, 0);
}

TEST(Arc, StepAngleAndStepCount)
{
    const double theta = std::acos(1 - 2 * 0.01 * 19.99 / 100);
    int n = 1;
    while (kPi / n > theta)
        ++n;
    EXPECT_NEAR(ArcStepAngle(0.01, 10, kPi), kPi / n, 1e-12);
    CArc_type half(CVector(10, 0, 0), CVector(0, 10, 0), CVector(-10, 0, 0));
    EXPECT_EQ(half.StepCount(0.01), static_cast<unsigned>(n + 1));
    // Every chord of that sampling stays within the tolerance.
    EXPECT_LE(10 * (1 - std::cos(kPi / n / 2)), 0.01);

    // A sweep smaller than the chord angle is one step; a sweep that divides evenly is kept.
    EXPECT_NEAR(ArcStepAngle(0.01, 10, 0.05), 0.05, 1e-15);
    EXPECT_NEAR(ArcStepAngle(0.01, -10, -0.05), 0.05, 1e-15);
    // Operation 29 raises the tolerance to 0.0005.
    EXPECT_EQ(half.CountPoints(1e-9), static_cast<int>(half.StepCount(0.0005)));
    // A tolerance of the diameter or more, or none at all, stays defined.
    EXPECT_NEAR(ArcStepAngle(50, 10, 2 * kPi), kPi, 1e-12);
    EXPECT_EQ(ArcStepAngle(0, 10, kPi), 0);
    EXPECT_EQ(half.StepCount(0), 0u);
}

TEST(Arc, FillPointsEndsAndSharedBuffer)
{
    CArc_type q = Quarter();
    CVector two[2];
    q.FillPoints(two, 2);
    ExpectVec(two[0], 10, 0, 0);
    ExpectVec(two[1], 0, 10, 0, 0);
    CVector one;
    q.FillPoints(&one, 1);
    ExpectVec(one, 0, 10, 0, 0);
    CArc_type c(CVector(10, 0, 0), CVector(10, 0, 0), 1, CVector(0, 0, 0));
    c.FillPoints(&one, 1);
    ExpectVec(one, 10, 0, 0);

    // Drawing samples through the 200-point buffer: a larger count is cut to 200, not overrun.
    CMatrix44 m;
    m.Scale(2.0);
    POINT out[ARC_BUFFER_POINTS + 1];
    out[ARC_BUFFER_POINTS].x = 12345;
    q.GetPointsTransformed(out, m, 500);
    EXPECT_EQ(out[ARC_BUFFER_POINTS].x, 12345);
    EXPECT_EQ(out[0].x, 20);
    EXPECT_EQ(out[0].y, 0);
    EXPECT_EQ(out[ARC_BUFFER_POINTS - 1].x, 0);
    EXPECT_EQ(out[ARC_BUFFER_POINTS - 1].y, 20);
    // Truncation toward zero: the 45-degree point of radius 20 is 14.14...
    POINT three[3];
    q.GetPointsTransformed(three, m, 3);
    EXPECT_EQ(three[1].x, 14);
    EXPECT_EQ(three[1].y, 14);
}

TEST(Arc, ReverseAndDirectionsOfCircles)
{
    CArc_type c(CVector(10, 0, 0), CVector(10, 0, 0), 1, CVector(0, 0, 0));
    CVector s, e;
    c.GetStartDirection(s.x, s.y, s.z);
    c.GetEndDirection(e.x, e.y, e.z);
    ExpectVec(s, 0, -1, 0);
    ExpectVec(e, 0, -1, 0);

    c.Reverse();
    EXPECT_NEAR(c.GetRadius(), -10, 1e-12);
    ExpectVec(c.GetStart(), 10, 0, 0);
    CVector pts[5];
    c.FillPoints(pts, 5);
    ExpectVec(pts[1], 0, -10, 0);  // clockwise now
    c.GetStartDirection(s.x, s.y, s.z);
    ExpectVec(s, 0, 1, 0);

    // Tangent and left normal of a counter-clockwise arc at (10, 0).
    CArc_type q = Quarter();
    const CVector p(10, 0, 0);
    CVector t, n;
    q.GetTangentAt(&p, &t);
    q.GetNormalAt(&p, &n);
    ExpectVec(t, 0, 1, 0);
    ExpectVec(n, -1, 0, 0);
    q.GetEndDirection(e.x, e.y, e.z);
    ExpectVec(e, -1, 0, 0);
}

TEST(Arc, TransformsKeepTheArcConsistent)
{
    CArc_type q = Quarter();
    CMatrix44 m;
    m.SetRotation(2, kPi / 2);
    m.SetTranslation(5, 0, 1);
    q.Transform(m);
    ExpectVec(q.GetStart(), 5, 10, 1);
    ExpectVec(q.GetEnd(), -5, 0, 1);
    ExpectVec(CentreArc(q), 5, 0, 1);
    EXPECT_NEAR(q.GetRadius(), 10, 1e-9);
    EXPECT_TRUE(q.Update(false, true));

    CArc_type mirrored = Quarter();
    mirrored.MirrorX();
    EXPECT_NEAR(mirrored.GetRadius(), -10, 1e-9);  // the mirror image runs clockwise
    EXPECT_NEAR(mirrored.GetSweepAngle(), kPi / 2, 1e-9);

    CArc_type inches = Quarter();
    inches.ChangeUnits(0, 1);
    EXPECT_NEAR(inches.GetRadius(), 10 / 25.4, 1e-9);
    inches.ChangeUnits(1, 0);
    EXPECT_NEAR(inches.GetRadius(), 10, 1e-9);

    CArc_type scaled = Quarter();
    const CVector f(2, 2, 2);
    scaled.ScaleXYZ(&f);
    EXPECT_NEAR(scaled.GetRadius(), 20, 1e-9);
    EXPECT_NEAR(scaled.GetLength(), 10 * kPi, 1e-9);

    CArc_type moved = Quarter();
    moved.Translate(1, 2, 3);
    ExpectVec(moved.GetMiddle(), 1 + 10 * std::cos(kPi / 4), 2 + 10 * std::sin(kPi / 4), 3);
}

TEST(Arc, PointOnTests)
{
    CArc_type q = Quarter();
    const CVector on(7.0711, 7.0711, 0), off(-10, 0, 0), nearStart(10, 0.0001, 0);
    EXPECT_EQ(q.IsPointOn(&on, 0, 0.0005), 1);
    EXPECT_EQ(q.IsPointOn(&off, 0, 0.0005), 0);
    EXPECT_EQ(q.IsPointOn(&nearStart, 1, 0.0005), 2);
    const CVector above(7.0711, 7.0711, 1);
    EXPECT_EQ(q.IsPointOn(&above, 0, 0.0005), 0);
    EXPECT_EQ(q.IsPointOnXY(&above, 0, 0.0005), 1);

    // Half circle: a point of the circle counts only on the middle's side.
    CArc_type half(CVector(10, 0, 0), CVector(0, 10, 0), CVector(-10, 0, 0));
    const CVector up(0, 10, 0), down(0, -10, 0);
    EXPECT_EQ(half.IsPointOn(&up, 0, 0.0005), 1);
    EXPECT_EQ(half.IsPointOn(&down, 0, 0.0005), 0);

    // A nearly straight arc (middle 1e-5 off its chord) is tested as its chord.
    CArc_type flat(CVector(0, 0, 0), CVector(5, -1e-5, 0), CVector(10, 0, 0));
    const CVector chordPoint(2, 0, 0);
    EXPECT_EQ(flat.IsPointOn(&chordPoint, 0, 0.0005), 1);

    // A closed arc (a circle opened at its start) is the whole circle, not a point.
    CArc_type closed(CVector(10, 0, 0), CVector(10, 0, 0), 1, CVector(0, 0, 0));
    closed.SetNotFullCircle();
    EXPECT_NEAR(closed.GetSweepAngle(), 2 * kPi, 1e-12);
    EXPECT_EQ(closed.IsPointOn(&down, 0, 0.0005), 1);
}

TEST(Arc, ParametersAndPointsAt)
{
    CArc_type q = Quarter();
    const CVector mid = q.GetMiddle();
    EXPECT_NEAR(q.GetParameter(&mid), 0.5, 1e-9);
    const CVector s(10, 0, 0), e(0, 10, 0);
    EXPECT_EQ(q.GetParameter(&s), 0);
    EXPECT_EQ(q.GetParameter(&e), 1);
    const CVector at30(10 * std::cos(kPi / 6), 10 * std::sin(kPi / 6), 0);
    EXPECT_NEAR(q.GetParameter(&at30), 1.0 / 3.0, 1e-9);
    CVector p;
    q.GetPointAt(0.25, &p);
    ExpectVec(p, 10 * std::cos(kPi / 8), 10 * std::sin(kPi / 8), 0);
    q.GetPointAt(2.0, &p);  // continues along the circle
    ExpectVec(p, -10, 0, 0);

    CArc_type cw(CVector(10, 0, 0), CVector(0, 10, 0), -1, CVector(0, 0, 0));
    cw.GetPointAt(1.0 / 3.0, &p);
    ExpectVec(p, 0, -10, 0);
}

TEST(Arc, ProjectionsNearestAndFarthestPoints)
{
    CArc_type q = Quarter();
    // The direction from the centre misses the arc, the opposite one meets it: projection
    // answers the opposite candidate.
    const CVector p(-3, -3, 0);
    CVector out;
    q.ProjectPoint(&p, &out, nullptr, nullptr);
    ExpectVec(out, 10 * std::cos(kPi / 4), 10 * std::sin(kPi / 4), 0);
    // With a target distance the candidate nearest that distance wins.
    const double target = 10 - std::hypot(3, 3);
    q.ProjectPoint(&p, &out, nullptr, &target);
    ExpectVec(out, -10 * std::cos(kPi / 4), -10 * std::sin(kPi / 4), 0);

    // The nearest point of the arc is never the opposite point: here the nearer end.
    const CVector q1(-5, -6, 0);
    q.NearestPoint(&q1, &out);
    ExpectVec(out, 10, 0, 0);
    const CVector q2(-6, -5, 0);
    q.NearestPoint(&q2, &out);
    ExpectVec(out, 0, 10, 0);
    const CVector q3(20, 20, 7);
    q.NearestPoint(&q3, &out);
    ExpectVec(out, 10 * std::cos(kPi / 4), 10 * std::sin(kPi / 4), 0);

    // A point above the arc projects onto the arc itself.
    const CVector high(20, 0, 5);
    q.ProjectPoint2(&high, &out);
    ExpectVec(out, 10, 0, 0);
    q.PerpendicularFoot(CVector(0, 30, -4), &out);
    ExpectVec(out, 0, 10, 0);

    // Farthest: the opposite point when it is on the arc, else the farther end; the
    // caller's point is not changed.
    CVector from(1, 1, 9);
    q.FarthestPoint(&from, &out);
    ExpectVec(out, 10, 0, 0);  // the opposite point is off the arc; both ends tie: the start
    EXPECT_EQ(from.z, 9);
    CVector from2(-1, -2, 0);
    q.FarthestPoint(&from2, &out);
    ExpectVec(out, 10 * std::cos(std::atan2(2, 1)), 10 * std::sin(std::atan2(2, 1)), 0);

    // Farthest from a segment's line: the bulge of the arc.
    CSegment_type chord(CVector(10, 0, 0), CVector(0, 10, 0));
    q.FarthestPointFromElem(&chord, &out);
    ExpectVec(out, 10 * std::cos(kPi / 4), 10 * std::sin(kPi / 4), 0);
}

TEST(Arc, ComparisonsAndPlanes)
{
    CArc_type q = Quarter();
    CArc_type same = Quarter();
    EXPECT_TRUE(q.IsSameAs(&same));
    CArc_type other(CVector(0, 10, 0), CVector(-10, 0, 0), 1, CVector(0, 0, 0));
    EXPECT_FALSE(q.IsSameAs(&other));
    CArc_type bigger(CVector(12, 0, 0), CVector(0, 12, 0), 1, CVector(0, 0, 0));
    double diff = 0;
    EXPECT_TRUE(q.IsConcentric(bigger, GEOM_UNSET, &diff));
    EXPECT_NEAR(diff, 2, 1e-12);
    EXPECT_TRUE(q.IsSameCircleXY(bigger, 2));
    EXPECT_FALSE(q.IsSameCircleXY(bigger, 1));
    EXPECT_EQ(q.ClassifyPoint(CVector(3, 3, 0), 0.0005), 1);
    EXPECT_EQ(q.ClassifyPoint(CVector(0, -10, 0), 0.0005), 2);
    EXPECT_EQ(q.ClassifyPoint(CVector(30, 0, 0), 0.0005), 0);

    const CVector z(0, 0, 1), o(0, 0, 5), below(0, 0, -5);
    EXPECT_TRUE(q.IsInPlane(&o, &z));
    EXPECT_FALSE(q.IsInPlane(&below, &z));
    EXPECT_TRUE(q.IsFlat());

    CArc_type whole(CVector(10, 0, 0), CVector(10, 0, 0), 1, CVector(0, 0, 0));
    CArc_type part(CVector(7.0710678118654755, 7.0710678118654755, 0), CVector(0, 10, 0), 1,
                   CVector(0, 0, 0));
    EXPECT_TRUE(whole.CoversArc(&part));
    EXPECT_TRUE(q.CoversArc(&part));
    EXPECT_FALSE(part.CoversArc(&whole));

    // Arcs whose three points lie on the covering arc: covered only when the whole sweep is.
    // Angles in eighths of a turn about the origin, radius 5; negative sweeps run clockwise.
    auto arc = [](double a0, double a1) {
        auto at = [](double a) { return CVector(5 * std::cos(a * GEOM_PI / 4), 5 * std::sin(a * GEOM_PI / 4), 0); };
        return CArc_type(at(a0), at((a0 + a1) / 2), at(a1));
    };
    const struct {
        double b0, b1, e0, e1;
        bool covered;
    } cases[] = {
        {6, 13, 4, 6, false},  // touches at the start, lies before it
        {6, 13, 7, 9, true},   {6, 13, 6, 13, true}, {6, 13, 12, 13, true}, {6, 13, 12, 14, false},
        {6, 13, 9, 7, true},   {6, 13, 6, 4, false}, {6, 13, 13, 6, true},  {0, 2, 1, 2, true},
        {0, 2, 1, 3, false},   {2, 0, 1, 0, true},   {2, 0, 0, 1, true},    {2, 0, 3, 1, false},
    };
    for (const auto& c : cases) {
        CArc_type b = arc(c.b0, c.b1), e = arc(c.e0, c.e1);
        EXPECT_EQ(b.CoversArc(&e), c.covered) << c.b0 << ".." << c.b1 << " over " << c.e0 << ".." << c.e1;
    }
}

TEST(Arc, CircleIntersections)
{
    CArc_type a(CVector(5, 0, 0), CVector(5, 0, 0), 1, CVector(0, 0, 0));
    struct Case {
        double dx;
        int count;
    } cases[] = {{8, 2}, {10, 1}, {10.001, 0}, {0.0001, 0}, {3, 2}};
    for (const Case& c : cases) {
        CArc_type b(CVector(c.dx + 5, 0, 0), CVector(c.dx + 5, 0, 0), 1, CVector(c.dx, 0, 0));
        CVector out[2];
        EXPECT_EQ(a.IntersectCircle(b, out), c.count) << c.dx;
        if (c.dx == 8) {
            ExpectVec(out[0], 4, 3, 0);
            ExpectVec(out[1], 4, -3, 0);
        }
        if (c.dx == 10)
            ExpectVec(out[0], 5, 0, 0);
    }
    // Inner tangency.
    CArc_type small(CVector(5, 0, 0), CVector(5, 0, 0), 1, CVector(3, 0, 0));
    CArc_type big(CVector(5, 0, 0), CVector(5, 0, 0), 1, CVector(0, 0, 0));
    CVector out[2];
    EXPECT_EQ(big.IntersectCircle(small, out), 1);
    ExpectVec(out[0], 5, 0, 0);

    struct LineCase {
        double y;
        int count;
    } lines[] = {{5 + 4e-6, 1}, {5 - 1e-5, 2}, {5.001, 0}, {-5 - 4e-6, 1}};
    for (const LineCase& l : lines) {
        CSegment_type s(CVector(-20, l.y, 3), CVector(20, l.y, 3));
        EXPECT_EQ(s.IntersectCircle(a, out), l.count) << l.y;
        if (l.count == 1)
            ExpectVec(out[0], 0, l.y, 0);
        if (l.count == 2) {
            EXPECT_LT(out[0].x, 0);
            EXPECT_GT(out[1].x, 0);
            EXPECT_NEAR(std::hypot(out[0].x, out[0].y), 5, 1e-9);
        }
    }
    // A segment shorter than the tolerance meets the circle by its line; a point segment
    // only where it lies on the circle.
    CSegment_type tiny(CVector(1, 1, 0), CVector(1.0001, 1, 0));
    ASSERT_EQ(tiny.IntersectCircle(a, out), 2);
    ExpectVec(out[0], -std::sqrt(24.0), 1, 0);
    ExpectVec(out[1], std::sqrt(24.0), 1, 0);
    CSegment_type point(CVector(3, 4.0002, 0), CVector(3, 4.0002, 0));
    ASSERT_EQ(point.IntersectCircle(a, out), 1);
    ExpectVec(out[0], 3, 4.0002, 0);
    CSegment_type apart(CVector(3, 4.001, 0), CVector(3, 4.001, 0));
    EXPECT_EQ(apart.IntersectCircle(a, out), 0);
}

TEST(Arc, PolylineIntersectionsCountBeyond255)
{
    // A zigzag across the rim of a circle of radius 50 crosses it 400 times: every point is
    // kept and the array grows.
    CArc_type c(CVector(50, 0, 0), CVector(50, 0, 0), 1, CVector(0, 0, 0));
    const int teeth = 200;
    std::unique_ptr<CVector[]> pts(new CVector[2 * teeth + 1]);
    for (int i = 0; i <= 2 * teeth; ++i) {
        const double ang = 2 * kPi * i / (2 * teeth);
        const double r = (i % 2 == 0) ? 48 : 52;
        pts[i].Set(r * std::cos(ang), r * std::sin(ang), 0);
    }
    CPolyline_type zig(2 * teeth + 1, pts.get());
    AllocIntersections();
    const int n = c.IntersectPolyline(zig, IntersectionArray(), IntersectionCapacity());
    EXPECT_EQ(n, 2 * teeth);
    ASSERT_GE(*IntersectionCapacity(), n);
    EXPECT_EQ(*IntersectionCapacity() % 100, 2);  // grown from 2 by steps of 100
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR((*IntersectionArray())[i].Length(), 50, 1e-6);

    // Only points on the arc count.
    CArc_type q = Quarter();
    CVector line[2] = {CVector(-20, 5, 0), CVector(20, 5, 0)};
    CPolyline_type across(2, line);
    EXPECT_EQ(q.IntersectPolyline(across, IntersectionArray(), IntersectionCapacity()), 1);
    EXPECT_GT((*IntersectionArray())[0].x, 0);
    FreeIntersections();
}

TEST(Arc, TurnDirectionAndRunPoints)
{
    CSegment_type x(CVector(0, 0, 0), CVector(1, 0, 0));
    CSegment_type up(CVector(1, 0, 0), CVector(1, 1, 0));
    CSegment_type down(CVector(1, 0, 0), CVector(1, -1, 0));
    EXPECT_EQ(Elem_TurnDirection(x, up), 1);
    EXPECT_EQ(Elem_TurnDirection(x, down), -1);
    CSegment_type on(CVector(1, 0, 0), CVector(2, 0, 0));
    EXPECT_EQ(Elem_TurnDirection(x, on), 0);

    // A segment into a counter-clockwise arc starting tangentially then bending left.
    CSegment_type into(CVector(10, -5, 0), CVector(10, 0, 0));
    CArc_type q = Quarter();
    EXPECT_EQ(Elem_TurnDirection(into, q), 1);
    CSegment_type outOf(CVector(0, 10, 0), CVector(-5, 10, 0));
    EXPECT_EQ(Elem_TurnDirection(q, outOf), 1);

    CTypedPtrList<CPtrList, CGraphicElem*> list;
    CSegment_type s1(CVector(20, 0, 0), CVector(10, 0, 0));
    CArc_type a = Quarter();
    CSegment_type s2(CVector(0, 10, 0), CVector(0, 20, 0));
    CSegment_type gap(CVector(5, 20, 0), CVector(5, 30, 0));
    list.AddTail(&s1);
    list.AddTail(&a);
    list.AddTail(&s2);
    list.AddTail(&gap);
    CVectorList pts;
    EXPECT_EQ(CollectRunPoints(list, 0, 3, pts), 1);
    ASSERT_EQ(pts.GetCount(), 1 + 9 + 1);
    ExpectVec(*pts.GetHead(), 10, 0, 0);
    ExpectVec(*pts.GetTail(), 0, 20, 0);
    EXPECT_EQ(CollectRunPoints(list, 1, 3, pts), 0);
    EXPECT_EQ(pts.GetCount(), 0);
    EXPECT_EQ(CollectRunPoints(list, 0, 0, pts), 0);
    EXPECT_EQ(CollectRunPoints(list, 3, 2, pts), 0);  // runs past the list
    DeletePtrList(pts);
}

TEST(Arc, PickDistance)
{
    CArc_type q = Quarter();
    CMatrix44 view;
    view.Scale(10.0);  // 10 pixels per millimetre
    const int far[2] = {300, 0};
    CVector nearest(0, 0, 0);
    EXPECT_NEAR(q.PickDistance(far, &view, &nearest, 5), 200, 1e-9);
    const int close[2] = {72, 72};
    const double d = q.PickDistance(close, &view, &nearest, 5);
    EXPECT_NEAR(d, std::hypot(72, 72) - 100, 0.05);
    EXPECT_NEAR(nearest.Length(), 10, 1e-9);
    EXPECT_NEAR(nearest.x, nearest.y, 1e-3);
    // On the circle but off the arc: the nearer end, at screen distance of the chord ends.
    const int opposite[2] = {0, -100};
    EXPECT_NEAR(q.PickDistance(opposite, &view, &nearest, 5), std::hypot(100, 100), 1e-6);
    ExpectVec(nearest, 10, 0, 0, 1e-6);
    // The degenerate arc is never hit.
    CArc_type deg(CVector(0, 0, 0), CVector(0, 0, 0), CVector(0, 0, 0));
    EXPECT_EQ(deg.PickDistance(close, &view, &nearest, 500), GEOM_UNSET);
}

TEST(Arc, Offsets)
{
    CArc_type a = Quarter();
    EXPECT_TRUE(a.Offset(2, 0));
    EXPECT_NEAR(a.GetRadius(), 12, 1e-12);
    ExpectVec(a.GetStart(), 12, 0, 0);
    EXPECT_NEAR(a.GetLength(), 6 * kPi, 1e-9);

    CArc_type cw(CVector(10, 0, 0), CVector(0, -10, 0), -1, CVector(0, 0, 0));
    EXPECT_TRUE(cw.Offset(2, 0));
    EXPECT_NEAR(cw.GetRadius(), -8, 1e-12);
    ExpectVec(cw.GetEnd(), 0, -8, 0);

    CArc_type refused = Quarter();
    EXPECT_FALSE(refused.Offset(-12, 0));
    EXPECT_EQ(refused.GetRadius(), 10);
    ExpectVec(refused.GetStart(), 10, 0, 0);
    ExpectVec(refused.GetEnd(), 0, 10, 0);

    CArc_type flipped = Quarter();
    EXPECT_TRUE(flipped.Offset(-12, 1));
    EXPECT_NEAR(flipped.GetRadius(), -2, 1e-12);
    ExpectVec(flipped.GetStart(), -2, 0, 0);
    ExpectVec(flipped.GetEnd(), 0, -2, 0);
    EXPECT_NEAR(flipped.GetStartAngle(), kPi, 1e-12);
    EXPECT_NEAR(flipped.GetEndAngle(), 1.5 * kPi, 1e-12);

    // Reaching the centre is refused even with the flip allowed.
    CArc_type toCentre = Quarter();
    EXPECT_FALSE(toCentre.Offset(-10, 1));
    EXPECT_EQ(toCentre.GetRadius(), 10);

    CArc_type circle(CVector(10, 0, 0), CVector(10, 0, 0), 1, CVector(0, 0, 0));
    EXPECT_TRUE(circle.Offset(-3, 0));
    EXPECT_NEAR(circle.GetRadius(), 7, 1e-12);
    CVector n;
    circle.GetNormal(n);
    ExpectVec(n, 0, 0, 1);

    // Tapered copy with equal distances on a flat arc: an offset arc at the new height.
    std::unique_ptr<CGeometrie> t(Quarter().OffsetCopyTapered(-5, 1, 1));
    ASSERT_EQ(t->GetType(), 3);
    EXPECT_NEAR(static_cast<CArc_type*>(t.get())->GetRadius(), 11, 1e-12);
    EXPECT_EQ(StartArc(*t).z, -5);
    // Different distances: a polyline from the first offset to the second.
    std::unique_ptr<CGeometrie> tp(Quarter().OffsetCopyTapered(-5, 1, 3));
    ASSERT_EQ(tp->GetType(), 4);
    ExpectVec(StartArc(*tp), 11, 0, -5);
    ExpectVec(EndArc(*tp), 0, 13, -5);
}

TEST(Arc, SplitComplementaryExtendAndRadius)
{
    CArc_type a = Quarter();
    const CVector p(7.0711, 7.0711, 0);
    std::unique_ptr<CGeometrie> second(a.SplitAtPoint(&p, 0.0005));
    ASSERT_TRUE(second);
    ExpectVec(a.GetStart(), 10, 0, 0);
    ExpectVec(a.GetEnd(), 7.0711, 7.0711, 0);
    EXPECT_NEAR(a.GetSweepAngle(), kPi / 4, 1e-4);
    ExpectVec(StartArc(*second), 7.0711, 7.0711, 0);
    ExpectVec(EndArc(*second), 0, 10, 0);
    EXPECT_NEAR(static_cast<CArc_type*>(second.get())->GetSweepAngle(), kPi / 4, 1e-4);
    const CVector s(10, 0, 0);
    CArc_type b = Quarter();
    EXPECT_EQ(b.SplitAtPoint(&s, 0.0005), nullptr);
    ExpectVec(b.GetEnd(), 0, 10, 0);

    // A full circle split at a point of it.
    CArc_type c(CVector(10, 0, 0), CVector(10, 0, 0), 1, CVector(0, 0, 0));
    const CVector top(0, 10, 0);
    std::unique_ptr<CGeometrie> rest(c.SplitAtPoint(&top, 0.0005));
    ASSERT_TRUE(rest);
    EXPECT_FALSE(c.IsFullCircle());
    ExpectVec(c.GetStart(), 10, 0, 0);
    ExpectVec(c.GetEnd(), 0, 10, 0);
    EXPECT_NEAR(c.GetSweepAngle(), kPi / 2, 1e-9);
    ExpectVec(StartArc(*rest), 0, 10, 0);
    ExpectVec(EndArc(*rest), 10, 0, 0);
    EXPECT_NEAR(static_cast<CArc_type*>(rest.get())->GetSweepAngle(), 1.5 * kPi, 1e-9);

    CArc_type m = Quarter();
    m.MakeComplementary();
    EXPECT_NEAR(m.GetRadius(), -10, 1e-12);
    ExpectVec(m.GetMiddle(), -7.0710678118654755, -7.0710678118654755, 0);
    EXPECT_NEAR(m.GetSweepAngle(), 1.5 * kPi, 1e-9);
    ExpectVec(m.GetStart(), 10, 0, 0);
    ExpectVec(m.GetEnd(), 0, 10, 0);

    CArc_type e = Quarter();
    e.Extend(0, 10 * kPi / 2);
    ExpectVec(e.GetEnd(), -10, 0, 0);
    EXPECT_NEAR(e.GetSweepAngle(), kPi, 1e-9);
    ExpectVec(e.GetMiddle(), 0, 10, 0);
    CArc_type shorter = Quarter();
    shorter.Extend(1, -10 * kPi / 4);
    ExpectVec(shorter.GetStart(), 7.0710678118654755, 7.0710678118654755, 0);

    // The circle's end moved: a closed arc at that point, still the whole circle.
    CArc_type moved(CVector(10, 0, 0), CVector(10, 0, 0), 1, CVector(0, 0, 0));
    moved.SetEndPoint(0, 10, 0);
    EXPECT_FALSE(moved.IsFullCircle());
    ExpectVec(moved.GetStart(), 0, 10, 0);
    ExpectVec(moved.GetEnd(), 0, 10, 0);
    EXPECT_NEAR(std::fabs(moved.GetRadius()), 10, 1e-12);
    EXPECT_NEAR(moved.GetSweepAngle(), 2 * kPi, 1e-12);
    EXPECT_NEAR(moved.GetLength(), 20 * kPi, 1e-9);

    CArc_type r = Quarter();
    r.SetRadius(-12);
    EXPECT_NEAR(r.GetRadius(), 12, 1e-12);
    ExpectVec(r.GetStart(), 12, 0, 0);
    ExpectVec(r.GetEnd(), 0, 12, 0);
}

TEST(Arc, ToPolylineFollowsTheChordTolerance)
{
    CArc_type h(CVector(10, 0, 0), CVector(0, 10, 0), CVector(-10, 0, 0));
    h.GetAttributes().Set(3, 4, -1, nullptr);
    std::unique_ptr<CPolyline_type> p(h.ToPolyline(0.01));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->GetCount(), h.StepCount(0.01));
    EXPECT_EQ(p->GetAttributes().GetColor(), 3);
    for (UINT i = 0; i + 1 < p->GetCount(); ++i) {
        const CVector mid = (p->GetPoint(i) + p->GetPoint(i + 1)) * 0.5;
        EXPECT_LE(10 - mid.Length(), 0.01 + 1e-12);
    }
    CArc_type deg(CVector(0, 0, 0), CVector(0, 0, 0), CVector(0, 0, 0));
    EXPECT_EQ(deg.ToPolyline(0.01), nullptr);

    std::unique_ptr<CGeometrie> flat(Quarter().DuplicateFlat());
    ASSERT_EQ(flat->GetType(), 3);
    CArc_type raised = Quarter();
    raised.Translate(0, 0, 4);
    std::unique_ptr<CGeometrie> f2(raised.DuplicateFlat());
    ExpectVec(StartArc(*f2), 10, 0, 0);
    // Projection onto a parallel plane keeps the arc.
    std::unique_ptr<CGeometrie> pr(raised.ProjectOnPlane(CVector(0, 0, -1), CVector(0, 0, 1)));
    ASSERT_EQ(pr->GetType(), 3);
    ExpectVec(static_cast<CArc_type*>(pr.get())->GetMiddle(), 7.0710678118654755,
              7.0710678118654755, -1);
}

TEST(Arc, RecordsRoundTrip)
{
    CArc_type a(CVector(10, 0, 0.1), CVector(0, 10, 0.1), 1, CVector(0, 0, 0.1));
    a.SetId(7);
    a.SetFilletMark(2);
    const std::string text = StoreToString([&](CArchive& ar) { a.Serialize(ar); });
    EXPECT_EQ(text.substr(0, 22), "ARC DEFINITION ID=\"7\"\n");
    EXPECT_NE(text.find("ZS=0.100000000000000006"), std::string::npos);
    EXPECT_NE(text.find("FILLET=2\n"), std::string::npos);
    CArc_type back;
    LoadFromString(text.substr(22), [&](CArchive& ar) { back.Serialize(ar); });
    ExpectVec(back.GetStart(), 10, 0, 0.1, 0);
    ExpectVec(back.GetMiddle(), a.GetMiddle().x, a.GetMiddle().y, 0.1, 0);
    EXPECT_NEAR(back.GetRadius(), 10, 1e-12);
    EXPECT_EQ(back.GetFilletMark(), 2);
    EXPECT_FALSE(back.IsFullCircle());

    CArc_type c(CVector(15, 5, 0), CVector(15, 5, 0), 1, CVector(5, 5, 0));
    const std::string ct = StoreToString([&](CArchive& ar) { c.Serialize(ar); });
    EXPECT_EQ(ct.rfind("CIRCLE DEFINITION ID=\"0\"\nCIRCLE_SCN XS=15 YS=5 ZS=0 XC=5 YC=5 ZC=0 XN=0 YN=0 ZN=1 FILLET=0\n", 0), 0u);
    CArc_type cb;
    LoadFromString(ct.substr(ct.find('\n') + 1), [&](CArchive& ar) { cb.Serialize(ar); });
    EXPECT_TRUE(cb.IsFullCircle());
    ExpectVec(CentreArc(cb), 5, 5, 0);
    EXPECT_NEAR(cb.GetRadius(), 10, 1e-12);

    // The sketcher's older circle line.
    CArc_type old;
    LoadFromString("<CIRCLE XC=5 YC=5 ZC=0 XS=10 YS=5 ZS=0 FILLET=0\n", [&](CArchive& ar) { old.Serialize(ar); });
    EXPECT_TRUE(old.IsFullCircle());
    ExpectVec(CentreArc(old), 5, 5, 0);
    EXPECT_NEAR(old.GetRadius(), 5, 1e-12);
    CVector n;
    old.GetNormal(n);
    ExpectVec(n, 0, 0, 1);

    // The three-point circle form.
    CArc_type three;
    LoadFromString("CIRCLE XS=10 YS=0 ZS=0 XM=0 YM=10 ZM=0 XE=-10 YE=0 ZE=0 FILLET=0\n",
                   [&](CArchive& ar) { three.Serialize(ar); });
    EXPECT_TRUE(three.IsFullCircle());
    EXPECT_NEAR(three.GetLength(), 20 * kPi, 1e-9);

    // The degenerate arc passes its check and is written.
    CArc_type deg(CVector(0, 0, 0), CVector(0, 0, 0), CVector(0, 0, 0));
    EXPECT_NE(StoreToString([&](CArchive& ar) { deg.Serialize(ar); }), "");
}

TEST(Arc, RandomizedQueriesAnswerPointsOnTheArc)
{
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    auto rnd = [&](double s) { return u(rng) * s; };
    const double tol = 0.0005;
    for (int iter = 0; iter < 300; ++iter) {
        const CVector c(rnd(50), rnd(50), rnd(20));
        const double r = 0.5 + std::fabs(rnd(40));
        const double a0 = std::fabs(rnd(GEOM_2PI));
        const double sweep = 0.05 + std::fabs(rnd(GEOM_2PI - 0.1));
        const signed char dir = iter % 2 ? 1 : -1;
        const double a1 = a0 + dir * sweep;
        const CVector s(c.x + r * std::cos(a0), c.y + r * std::sin(a0), c.z);
        const CVector e(c.x + r * std::cos(a1), c.y + r * std::sin(a1), c.z);
        CArc_type arc;
        if (iter % 7 == 0)
            arc.SetByCentre(s, s, 1, c);
        else
            arc.SetByCentre(s, e, dir, c);
        auto onArc = [&](const CVector& p, const char* what) {
            EXPECT_NE(arc.IsPointOn(&p, 1, tol), 0) << what << " iter " << iter;
            EXPECT_LT(DistanceToArc(arc, p), tol) << what << " iter " << iter;
        };
        const CVector p(c.x + rnd(80), c.y + rnd(80), c.z + rnd(10));
        const CVector pPlane(p.x, p.y, c.z);
        CVector out;
        arc.NearestPoint(&p, &out);
        onArc(out, "NearestPoint");
        arc.FarthestPoint(&p, &out);
        onArc(out, "FarthestPoint");
        arc.ProjectPoint(&p, &out, nullptr, nullptr);
        if (arc.IsPointOn(&out, 1, tol) != 0)
            onArc(out, "ProjectPoint");
        else
            EXPECT_NEAR(out.Dist(c), r, 1e-9);  // a foot on the support, off the arc
        arc.ProjectPoint2(&pPlane, &out);
        EXPECT_NEAR(out.Dist(c), r, 1e-9);
        arc.PerpendicularFoot(p, &out);
        EXPECT_NEAR(out.Dist(c), r, 1e-9);
        const double t = 0.01 + 0.98 * std::fabs(rnd(1.0));
        arc.GetPointAt(t, &out);
        onArc(out, "GetPointAt");
        EXPECT_NEAR(arc.GetParameter(&out), t, 1e-6) << iter;
        CSegment_type seg(CVector(c.x + rnd(60), c.y + rnd(60), c.z), CVector(c.x + rnd(60), c.y + rnd(60), c.z));
        arc.FarthestPointFromElem(&seg, &out);
        onArc(out, "FarthestPointFromElem");
        CVector* pts = nullptr;
        arc.GetPoints(13, &pts);
        for (int i = 0; i < 13; ++i)
            onArc(pts[i], "GetPoints");
        std::free(pts);
        const int pick[2] = {static_cast<int>(p.x * 4), static_cast<int>(p.y * 4)};
        CMatrix44 view;
        view.Scale(4.0);
        if (arc.PickDistance(pick, &view, &out, 1000000) < GEOM_UNSET)
            onArc(out, "PickDistance");
        // Intersections with a line through the circle lie on both.
        CSegment_type line(c + CVector(rnd(r), -200, 0), c + CVector(rnd(r), 200, 0));
        CVector hits[2];
        const int nh = line.IntersectCircle(arc, hits);
        for (int i = 0; i < nh; ++i)
            EXPECT_NEAR(hits[i].Dist(c), r, 1e-6);
        // Splitting at a point inside leaves two parts that meet there.
        arc.GetPointAt(0.3 + 0.4 * std::fabs(rnd(1.0)), &out);
        CArc_type copy;
        copy.Copy(arc);
        std::unique_ptr<CGeometrie> second(copy.SplitAtPoint(&out, tol));
        ASSERT_TRUE(second) << iter;
        EXPECT_LT(EndArc(copy).Dist(out), 1e-9);
        EXPECT_LT(StartArc(*second).Dist(out), 1e-9);
        EXPECT_NEAR(copy.GetLength() + static_cast<CGeometrie*>(second.get())->GetLength(),
                    arc.GetLength(), 1e-6);
    }
}

TEST(Arc, FlatCopiesOfTiltedArcsLieOnTheirFlattenedImage)
{
    // Tilted arcs and circles of every size: the flat copy (a segment, an arc, a circle or a
    // spline) lies near the arc's own points flattened, and reaches all of them. Where three
    // flattened points define no arc (too close together) the copy was the zero arc or a
    // circle about the origin, 3.6 mm away. Within 0.002: the spline through the few samples
    // of a circle of a few tolerances strays up to 0.0018, the segment of a flattened circle
    // of 3e-4 up to 0.0006.
    struct Case {
        double radius, sweep, tilt;  // sweep 0: a full circle
    };
    const Case cases[] = {{10, 0, 0.3},      {10, M_PI / 2, 0.3}, {1e-3, 0, 0.3},    {3e-4, 0, 0.3},
                          {1e-4, 0, 0.3},    {1e-4, M_PI, 0.5},   {3e-4, 1.0, 1.2},  {1e-3, 1e-2, 0.2},
                          {5, 2e-4, 0.7},    {5, 0, 1.5707},      {2e-4, 0, 1.5},    {100, 0.01, 1.0},
                          {6e-4, 0, 1e-3},   {6e-4, 2.0, 1e-3}};
    const CVector c(3, -2, 1);
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << "radius " << k.radius << " sweep " << k.sweep << " tilt " << k.tilt);
        // In the plane through c tilted by tilt about the x axis.
        const CVector u(1, 0, 0), v(0, std::cos(k.tilt), std::sin(k.tilt));
        auto at = [&](double a) { return c + u * (k.radius * std::cos(a)) + v * (k.radius * std::sin(a)); };
        CArc_type arc;
        if (k.sweep == 0)
            arc.SetCircle(at(0.4), c, u.Cross(v));
        else {
            const double fine = 1e-24;  // a tiny arc is defined all the same
            ASSERT_TRUE(arc.SetBy3Points(at(0.4), at(0.4 + 0.5 * k.sweep), at(0.4 + k.sweep), nullptr, &fine));
        }
        std::unique_ptr<CGeometrie> flat(arc.DuplicateFlat());
        ASSERT_TRUE(flat);
        const double sweep = k.sweep == 0 ? 2 * M_PI : k.sweep;
        std::vector<CVector> image;
        for (int i = 0; i <= 400; ++i) {
            CVector p = at(0.4 + sweep * i / 400);
            p.z = 0;
            image.push_back(p);
        }
        double far = 0.0, off = 0.0;
        for (const CVector& p : image) {
            CVector q(0, 0, 0);
            flat->NearestPoint(&p, &q);
            far = std::max(far, p.DistXY(q));
        }
        for (int i = 0; i <= 100; ++i) {
            CVector q(0, 0, 0);
            flat->GetPointAt(i / 100.0, &q);
            EXPECT_NEAR(q.z, 0.0, 1e-12);
            double best = 1e300;
            for (size_t j = 0; j + 1 < image.size(); ++j) {
                const CVector a = image[j], b = image[j + 1], ab = b - a;
                const double len2 = ab.x * ab.x + ab.y * ab.y;
                const double t = len2 > 0 ? std::clamp(((q - a).x * ab.x + (q - a).y * ab.y) / len2, 0.0, 1.0) : 0.0;
                best = std::min(best, q.DistXY(a + ab * t));
            }
            off = std::max(off, best);
        }
        EXPECT_LT(far, 0.002) << "type " << int(flat->GetType());
        EXPECT_LT(off, 0.002) << "type " << int(flat->GetType());
    }
}

// The sweep and points kept for the view's drawing follow every change of the arc: after each
// edit of a table (each but the radius's turns the sweep), the kept sweep and points are those
// measured afresh.
TEST(ArcDrawnSweep, FollowsEveryEditOfTheArc)
{
    CArc_type arc(CVector(10, 0, 0), CVector(0, 10, 0), 1, CVector(0, 0, 0));
    CArc_type other(CVector(5, 0, 0), CVector(-5, 0.5, 0), -1, CVector(0, 0, 0));
    struct Edit {
        const char* name;
        std::function<void()> apply;
    };
    const Edit edits[] = {
        {"the other way round", [&] { arc.SetByCentre(CVector(10, 0, 0), CVector(0, 10, 0), -1, CVector(0, 0, 0)); }},
        {"end moved", [&] { arc.SetEndPoint(-6, 8, 0); }},
        {"start moved", [&] { arc.SetStartPoint(0, -10, 0); }},
        {"three points", [&] { arc.SetBy3Points(CVector(1, 0, 0), CVector(0.6, 0.8, 0), CVector(0, 1, 0)); }},
        {"complement", [&] { arc.MakeComplementary(); }},
        {"full circle", [&] { arc.SetFullCircle(); }},
        {"copied from another", [&] { arc.CopyFrom(other); }},
        {"copied whole", [&] { arc.Copy(CArc_type(CVector(3, 0, 0), CVector(0, -3, 0), 1, CVector(0, 0, 0))); }},
        {"three points again", [&] { arc.SetBy3Points(CVector(2, 0, 0), CVector(1.2, 1.6, 0), CVector(0, 2, 0)); }},
        {"radius", [&] { arc.SetRadius(1.5); }},
    };
    double before = arc.GetDrawnSweepAngle();
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.name);
        e.apply();
        const double kept = arc.GetDrawnSweepAngle();
        EXPECT_EQ(kept, arc.GetSweepAngle());
        if (std::string(e.name) != "radius")
            EXPECT_GT(std::fabs(kept - before), 1e-3);
        EXPECT_EQ(arc.GetDrawnSweepAngle(), kept);
        before = kept;
        // The kept points for tolerances that change the count (a coarse one, one of more
        // points than are kept, the coarse one again): those measured afresh, to the bit.
        for (double tol : {0.5, 0.01, 1e-5, 0.5}) {
            SCOPED_TRACE(tol);
            unsigned n = 0;
            const CVector* kept = arc.GetDrawnPoints(tol, &n);
            const unsigned fresh = std::min(arc.StepCount(tol), ARC_BUFFER_POINTS);
            ASSERT_EQ(n, fresh);
            ASSERT_GE(n, 2u);
            std::vector<CVector> expected(n);
            arc.FillPoints(expected.data(), n, arc.GetSweepAngle());
            for (unsigned i = 0; i < n; ++i) {
                EXPECT_EQ(kept[i].x, expected[i].x) << i;
                EXPECT_EQ(kept[i].y, expected[i].y) << i;
                EXPECT_EQ(kept[i].z, expected[i].z) << i;
            }
        }
    }
}

namespace {

// An arc whose axes are turned (or whose centre is set) answers its sweep as the arc built
// afresh through its new points does.
TEST(ArcMoved, AnswersItsSweepAsTheArcThroughItsNewPoints)
{
    struct Case {
        const char* what;
        CVector s, m, e;
    } cases[] = {
        {"half circle in YZ", CVector(0, 1, 0), CVector(0, 0, 1), CVector(0, -1, 0)},
        {"quarter in YZ, far", CVector(0, 101, 50), CVector(0, 100 + std::sqrt(0.5), 50 + std::sqrt(0.5)), CVector(0, 100, 51)},
        {"three quarters in YZ", CVector(0, 1, 0), CVector(0, -std::sqrt(0.5), std::sqrt(0.5)), CVector(0, 0, -1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CArc_type moved(c.s, c.m, c.e);
        moved.RotateAxes();
        CVector s = c.s, m = c.m, e = c.e;
        s.RotateAxesInv();
        m.RotateAxesInv();
        e.RotateAxesInv();
        CArc_type fresh(s, m, e);
        double cx, cy, cz;
        fresh.GetCenter(cx, cy, cz);
        const double r = std::fabs(fresh.GetRadius());
        for (int k = 0; k < 72; ++k) {
            const double a = k * 2.0 * kPi / 72.0 + 0.01;
            const CVector p(cx + r * std::cos(a), cy + r * std::sin(a), cz);
            EXPECT_EQ(moved.IsPointOnXY(&p, 1, 1e-6), fresh.IsPointOnXY(&p, 1, 1e-6)) << "angle " << a;
        }
    }
}

} // namespace
