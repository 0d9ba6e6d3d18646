/*
 * Checks the spline element in its forms: curves given by poles and knots, arcs written as
 * rational quadratics, and splines that only carry a polyline of points. Small builders supply
 * curves with known properties, and the tests measure them by arc length, nearest point and box
 * rather than by internal data alone. Two ways of addressing a curve must be kept apart: a raw
 * parameter in the knot range and a fraction of the arc length. Edits work on the parameter range
 * or the poles, and the polyline, length and box have to follow. Splits, copies and projections
 * give new elements, but reducing a spline to a simpler element can return the spline itself,
 * which decides who deletes the result.
 */
#include "geometry/Spline_type.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ElemTestUtil.h"
#include "geometry/Arc_type.h"
#include "geometry/ElemRecords.h"
#include "geometry/IntersectArray.h"
#include "geometry/Polyline_type.h"
#include "geometry/Segment_type.h"

namespace {

CVector Start(CGeometrie& g)
{
    CVector v(0, 0, 0);
    g.GetStartPoint(v.x, v.y, v.z);
    return v;
}

CVector End(CGeometrie& g)
{
    CVector v(0, 0, 0);
    g.GetEndPoint(v.x, v.y, v.z);
    return v;
}

// A tolerance of 0 demands identical coordinates, used where a value should be copied and not
// computed again.
void ExpectNear(const CVector& v, const CVector& w, double tol)
{
    EXPECT_NEAR(v.x, w.x, tol);
    EXPECT_NEAR(v.y, w.y, tol);
    EXPECT_NEAR(v.z, w.z, tol);
}

// A clamped cubic through four poles on the X axis, spaced so that parameter and arc length
// do not run alike; its length is 10.
std::unique_ptr<CSpline_type> UnevenLine()
{
    const CVector poles[4] = {{0, 0, 0}, {0.5, 0, 0}, {1.5, 0, 0}, {10, 0, 0}};
    // Four poles of degree 3 need 4 + 3 + 1 = 8 knots. With four equal knots at each end the curve
    // starts on the first pole and ends on the last.
    const double knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    return std::make_unique<CSpline_type>(poles, 4, knots, 3, 0.0, 1.0);
}

// An S-shaped cubic of two spans in the XY plane.
std::unique_ptr<CSpline_type> Wave()
{
    // The poles are symmetric about (5, 0), so the point at half the length has x = 5, which the
    // copy test relies on.
    const CVector poles[5] = {{0, 0, 0}, {2, 6, 0}, {5, 0, 0}, {8, -6, 0}, {10, 0, 0}};
    const double knots[9] = {0, 0, 0, 0, 0.5, 1, 1, 1, 1};
    return std::make_unique<CSpline_type>(poles, 5, knots, 3, 0.0, 1.0);
}

std::vector<CVector> CirclePoints(double r, double fromDeg, double toDeg, int n)
{
    std::vector<CVector> pts;
    // Both end angles are included, so n must be at least 2. A sweep of 360 degrees repeats the
    // first point as the last.
    for (int i = 0; i < n; ++i) {
        const double a = DegToRad(fromDeg + (toDeg - fromDeg) * i / (n - 1));
        pts.emplace_back(r * std::cos(a), r * std::sin(a), 0.0);
    }
    return pts;
}

std::unique_ptr<CSpline_type> PointDefined(const std::vector<CVector>& pts)
{
    // The polyline is handed over to the spline; no test deletes it.
    return std::make_unique<CSpline_type>(new CPolyline_type(static_cast<UINT>(pts.size()), pts.data()));
}

// Arc length of the spline between the start and the point, by splitting a copy there.
double LengthTo(CSpline_type& s, const CVector& p)
{
    std::unique_ptr<CGeometrie> copy(s.Duplicate());
    // The split leaves the part up to the point in the copy. If the point lies at an end there is
    // no split, and the result is the full length.
    std::unique_ptr<CGeometrie> rest(copy->SplitAtPoint(&p, GEOM_TOL));
    return copy->GetLength();
}

// The shared intersection buffer is released even when an ASSERT leaves the test early.
struct IntersectionsGuard {
    IntersectionsGuard() { AllocIntersections(); }
    ~IntersectionsGuard() { FreeIntersections(); }
};

}  // namespace

// ---------------------------------------------------------------------------------------
// Arcs as splines

TEST(SplineArc, HundredDegreesGiveTwoRationalSpans)
{
    const CVector c(5, 5, 0), s(15, 5, 0);
    const double a = DegToRad(100);
    const CVector e(5 + 10 * std::cos(a), 5 + 10 * std::sin(a), 0);
    // A span covers at most a quarter turn, so 100 degrees needs two spans of 50, which share the
    // middle pole: 2 * 2 + 1 = 5 poles.
    CSpline_type sp(s, e, 1, c);
    EXPECT_EQ(sp.GetKind(), SPLINE_KIND_ARC);
    EXPECT_EQ(sp.GetDegree(), 2);
    ASSERT_EQ(sp.GetPoleCount(), 5);
    // The outer pole of a span has the cosine of half the span's angle as its weight, here cos(25
    // degrees), about 0.906. With other weights the curve would leave the circle.
    const double w[5] = {1, std::cos(DegToRad(25)), 1, std::cos(DegToRad(25)), 1};
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(sp.GetPole(i)->w, w[i], 1e-12) << i;
    // The doubled knot at 0.5 is where the two quadratic spans join. The count is 5 poles + degree
    // 2 + 1 = 8.
    const std::vector<double> knots = {0, 0, 0, 0.5, 0.5, 1, 1, 1};
    ASSERT_EQ(sp.GetKnots().size(), knots.size());
    for (size_t i = 0; i < knots.size(); ++i)
        EXPECT_DOUBLE_EQ(sp.GetKnots()[i], knots[i]);
    // The rational curve is the arc itself.
    CPolyline_type* pl = sp.GetPolyline();
    ASSERT_GT(pl->GetCount(), 3u);
    for (UINT i = 0; i < pl->GetCount(); ++i)
        EXPECT_NEAR(pl->GetPoint(i).Dist(c), 10.0, 1e-9);
    ExpectNear(Start(sp), s, 1e-9);
    ExpectNear(End(sp), e, 1e-9);
    EXPECT_NEAR(sp.GetLength(), 10 * a, 1e-3);
    ExpectNear(sp.GetSpecialPoint(), c, 0);
    EXPECT_NEAR(sp.GetRadiusAt(e), 10.0, 1e-9);
}

TEST(SplineArc, SpanCountFollowsTheSweep)
{
    struct Case {
        double sweepRad;
        int spans;
    } cases[] = {
        {GEOM_PI_2 - 0.01, 1}, {GEOM_PI_2, 1}, {GEOM_PI_2 + 0.0004, 1}, {GEOM_PI_2 + 0.001, 2},
        {GEOM_PI, 2},          {4.0, 3},       {5.0, 4},
    };
    // A sweep of 0.0004 above a quarter turn still fits one span, while 0.001 above needs a
    // second. 4.0 radians is 2.55 quarter turns and takes three spans, 5.0 is 3.18 and takes four.
    for (const Case& k : cases) {
        const CVector e(10 * std::cos(k.sweepRad), 10 * std::sin(k.sweepRad), 0);
        CSpline_type sp(CVector(10, 0, 0), e, 1, CVector(0, 0, 0));
        EXPECT_EQ(sp.GetPoleCount(), 2 * k.spans + 1) << k.sweepRad;
        // The knot count is poles + degree + 1, which is (2 * spans + 1) + 3.
        EXPECT_EQ(sp.GetKnots().size(), static_cast<size_t>(2 * k.spans + 4)) << k.sweepRad;
        ExpectNear(End(sp), e, 1e-9);
    }
}

TEST(SplineArc, ClockwiseAndRisingArcs)
{
    // Clockwise quarter from (10,0) to (0,-10): its points stay on the circle and pass (7.07,-7.07).
    CSpline_type cw(CVector(10, 0, 0), CVector(0, -10, 0), -1, CVector(0, 0, 0));
    // Three poles mean a single quarter. Taken counter-clockwise, the same ends would be 270
    // degrees apart and need 7 poles.
    EXPECT_EQ(cw.GetPoleCount(), 3);
    CVector q(0, 0, 0);
    const CVector mid(7.0710678, -7.0710678, 0);
    cw.NearestPoint(&mid, &q);
    EXPECT_LT(q.Dist(mid), 1e-6);
    // A change of height spreads over the poles: a helix-like curve.
    CSpline_type rise(CVector(10, 0, 0), CVector(-10, 0, 4), 1, CVector(0, 0, 0));
    // Half a turn gives two spans and 5 poles, and the rise of 4 is spread over the four steps
    // between them, 1 each.
    ASSERT_EQ(rise.GetPoleCount(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(rise.GetPole(i)->z, i * 1.0, 1e-12);
    EXPECT_NEAR(End(rise).z, 4.0, 1e-9);
}

TEST(SplineArc, ToSplineOfCirclesAndArcs)
{
    // Equal start and end points mean a full circle, here of radius 3 about (10, 4, 2).
    CArc_type circle(CVector(13, 4, 2), CVector(13, 4, 2), 1, CVector(10, 4, 2));
    ASSERT_TRUE(circle.IsClosed());
    circle.GetAttributes().SetColor(5);
    std::unique_ptr<CSpline_type> sp(circle.ToSpline());
    ASSERT_TRUE(sp);
    EXPECT_TRUE(sp->IsClosed());
    EXPECT_FALSE(sp->IsOpen());
    ExpectNear(Start(*sp), CVector(13, 4, 2), 1e-9);
    ExpectNear(End(*sp), CVector(13, 4, 2), 1e-9);
    EXPECT_NEAR(sp->GetLength(), 2 * GEOM_PI * 3, 1e-3);
    EXPECT_EQ(sp->GetAttributes().GetColor(), 5);
    // Lengths hold to the general tolerance also on large curves.
    CArc_type big(CVector(300, 0, 0), CVector(300, 0, 0), 1, CVector(0, 0, 0));
    std::unique_ptr<CSpline_type> bs(big.ToSpline());
    ASSERT_TRUE(bs);
    EXPECT_NEAR(bs->GetLength(), 2 * GEOM_PI * 300, GEOM_TOL);
    CVector half(0, 0, 0);
    bs->GetPointAt(0.5, &half);
    // Half the length of a full circle is the opposite point, from x = 300 to x = -300.
    ExpectNear(half, CVector(-300, 0, 0), GEOM_TOL);

    // Arcs of both senses: same ends, through the arc's middle.
    for (signed char dir : {1, -1}) {
        CArc_type arc(CVector(10, 0, 0), CVector(0, 10, 0), dir, CVector(0, 0, 0));
        std::unique_ptr<CSpline_type> as(arc.ToSpline());
        ASSERT_TRUE(as);
        ExpectNear(Start(*as), CVector(10, 0, 0), 1e-7);
        ExpectNear(End(*as), CVector(0, 10, 0), 1e-7);
        CVector m(0, 0, 0), q(0, 0, 0);
        arc.GetMiddlePoint(m.x, m.y, m.z);
        as->NearestPoint(&m, &q);
        EXPECT_LT(q.Dist(m), 1e-6) << int(dir);
        EXPECT_NEAR(as->GetLength(), arc.GetLength(), 1e-3) << int(dir);
    }
}

TEST(SplineArc, FlatCopyAndProjectionOfTiltedArcs)
{
    // A quarter arc standing in the XZ plane flattens to a segment.
    CArc_type standing(CVector(10, 0, 0), CVector(7.0710678, 0, 7.0710678), CVector(0, 0, 10));
    std::unique_ptr<CGeometrie> flat(standing.DuplicateFlat());
    ASSERT_TRUE(flat);
    EXPECT_EQ(flat->GetType(), 2);
    ExpectNear(Start(*flat), CVector(10, 0, 0), 1e-6);
    ExpectNear(End(*flat), CVector(0, 0, 0), 1e-6);

    // A circle tilted about X projects onto XY as an ellipse: a spline lying in z = 0.
    CArc_type tilted;
    // The normal leans 30 degrees from Z. The radius of 10 along X is kept, and along Y it shrinks
    // to 10 * cos(30 degrees) = 8.66.
    tilted.SetCircle(CVector(10, 0, 0), CVector(0, 0, 0), CVector(0, -0.5, 0.8660254));
    std::unique_ptr<CGeometrie> proj(tilted.ProjectOnPlane(CVector(0, 0, 0), CVector(0, 0, 1)));
    ASSERT_TRUE(proj);
    // Type 8 is the spline; an arc element could not hold an ellipse.
    ASSERT_EQ(proj->GetType(), 8);
    EXPECT_TRUE(proj->IsFlat());
    EXPECT_TRUE(proj->IsClosed());
    CVector top(0, 10 * 0.8660254, 0), q(0, 0, 0);
    proj->NearestPoint(&top, &q);
    EXPECT_LT(q.Dist(top), 1e-4);
}

// ---------------------------------------------------------------------------------------
// Evaluation, sampling and length

TEST(SplineEval, PointAtHalfIsAtHalfTheLength)
{
    auto sp = UnevenLine();
    EXPECT_NEAR(sp->GetLength(), 10.0, 1e-6);
    CVector half(0, 0, 0);
    // The argument is a fraction of the arc length, so 0.5 means 5 of 10 units, wherever that
    // falls in the knot range.
    sp->GetPointAt(0.5, &half);
    EXPECT_NEAR(half.x, 5.0, GEOM_TOL);
    // The middle parameter is somewhere else entirely.
    CVector mid(0, 0, 0);
    // With the raw parameter the poles weigh in as (0 + 3 * 0.5 + 3 * 1.5 + 10) / 8, which is x =
    // 2, far from the middle at 5.
    sp->PointAtParam(0.5, &mid);
    EXPECT_GT(std::fabs(mid.x - 5.0), 1.0);

    auto wave = Wave();
    const double total = wave->GetLength();
    for (double f : {0.25, 0.5, 0.8}) {
        CVector p(0, 0, 0);
        wave->GetPointAt(f, &p);
        // The length is measured by another route, a split at the point, so an error in GetPointAt
        // cannot hide itself.
        EXPECT_NEAR(LengthTo(*wave, p), f * total, GEOM_TOL) << f;
        // GetParameter is the inverse of GetPointAt: it returns the fraction of the length, not
        // the knot parameter.
        EXPECT_NEAR(wave->GetParameter(&p), f, 1e-4) << f;
    }
    // Equal arc-length steps.
    CVector* pts = nullptr;
    wave->GetPoints(5, &pts);
    ASSERT_TRUE(pts);
    // The end points are taken as they are and not found by the length search, hence the tolerance
    // of 0.
    ExpectNear(pts[0], Start(*wave), 0);
    ExpectNear(pts[4], End(*wave), 0);
    for (int i = 1; i < 4; ++i)
        EXPECT_NEAR(LengthTo(*wave, pts[i]), i * total / 4, 1e-3) << i;
    std::free(pts);
}

TEST(SplineEval, PolylineFollowsTheCurveAndGivesTheBox)
{
    auto sp = Wave();
    CPolyline_type* pl = sp->GetPolyline();
    ASSERT_GT(pl->GetCount(), 10u);
    // The box starts inside out, so that the first point sets both corners.
    CVector bmin(GEOM_UNSET, GEOM_UNSET, GEOM_UNSET), bmax(-GEOM_UNSET, -GEOM_UNSET, -GEOM_UNSET);
    for (UINT i = 0; i < pl->GetCount(); ++i) {
        const CVector& p = pl->GetPoint(i);
        CVector q(0, 0, 0);
        sp->NearestPoint(&p, &q);
        // The vertices lie on the curve itself; only the chords between them leave it.
        EXPECT_LT(q.Dist(p), 1e-6);
        Box_Extend(bmin, bmax, p);
        if (i > 0) {
            // The chord's middle stays within the sampling tolerance of the curve.
            const CVector m = (p + pl->GetPoint(i - 1)) * 0.5;
            sp->NearestPoint(&m, &q);
            // Each chord may stray from the curve by up to 0.01, and the check adds a small
            // allowance for rounding.
            EXPECT_LE(q.Dist(m), 0.01 + 1e-9);
        }
    }
    // The box holds the polyline's points and, between them, the curve itself.
    CVector mn(0, 0, 0), mx(0, 0, 0);
    sp->GetLocalBox(&mn, &mx);
    // The polyline cuts the corners of the bends, so the element's box may be slightly larger than
    // the box of the vertices but never smaller.
    EXPECT_LE(mn.x, bmin.x);
    EXPECT_LE(mn.y, bmin.y);
    EXPECT_GE(mx.x, bmax.x);
    EXPECT_GE(mx.y, bmax.y);
    ExpectNear(mn, bmin, 0.01);
    ExpectNear(mx, bmax, 0.01);
    // The curve bulges beyond its ends.
    EXPECT_GT(mx.y, 2.0);
    EXPECT_LT(mn.y, -2.0);
}

TEST(SplineEval, DirectEvaluationMatchesSisl)
{
    auto sp = Wave();
    // Outside the used range SISL refuses and the basis functions take over.
    sp->SetParamRange(0.2, 0.7);
    // The polyline is rebuilt for the range 0.2 to 0.7 set just before.
    sp->UpdatePolyline();
    // The first and last values lie outside the used range and the middle two inside, so both ways
    // of evaluating are compared with an untrimmed spline.
    for (double t : {0.1, 0.3, 0.6, 0.9}) {
        CVector a(0, 0, 0);
        sp->PointAtParam(t, &a);
        auto whole = Wave();
        CVector b(0, 0, 0);
        whole->PointAtParam(t, &b);
        ExpectNear(a, b, 1e-9);
    }
    // The basis functions give the curve by themselves.
    for (double t : {0.05, 0.3, 0.62, 0.97}) {
        CVector direct(0, 0, 0);
        double sum = 0;
        for (int i = 0; i < 5; ++i) {
            // The second argument is the order, degree 3 + 1 = 4.
            const double r = sp->RationalBasis(i, 4, t);
            sum += r;
            const C4dVector* p = sp->GetPole(i);
            direct = direct + CVector(p->x, p->y, p->z) * r;
        }
        // The basis values add up to 1 at each parameter; otherwise the weighted poles would not
        // form a point of the curve.
        EXPECT_NEAR(sum, 1.0, 1e-12);
        CVector ref(0, 0, 0);
        Wave()->PointAtParam(t, &ref);
        ExpectNear(direct, ref, 1e-9);
    }
    // The span is the index of the knot at or below the parameter: 0.3 lies between knot 3 (0) and
    // knot 4 (0.5). At the very end the last index, 8, is returned, and beyond the knots -1.
    EXPECT_EQ(sp->FindKnotSpan(0.3), 3);
    EXPECT_EQ(sp->FindKnotSpan(1.0), 8);
    EXPECT_EQ(sp->FindKnotSpan(2.0), -1);
}

TEST(SplineEval, RombergIntegratesPolynomialsExactly)
{
    auto cube = [](double x, void*) { return x * x * x; };
    // The integral of x cubed from 0 to 2 is 16 / 4 = 4, and the sine over half a period gives 2.
    // The unused pointer argument is for callers that need data in the integrand.
    EXPECT_NEAR(RombergIntegrate(8, 0, 2, cube, nullptr), 4.0, 1e-12);
    auto sine = [](double x, void*) { return std::sin(x); };
    EXPECT_NEAR(RombergIntegrate(8, 0, GEOM_PI, sine, nullptr), 2.0, 1e-10);
}

TEST(SplineEval, InterpolationGivesClosedOrOpenCubics)
{
    std::vector<CVector> open = {{0, 0, 0}, {3, 2, 0}, {6, -1, 0}, {9, 1, 0}};
    CSpline_type a(open.data(), 4);
    EXPECT_EQ(a.GetDegree(), 3);
    EXPECT_TRUE(a.IsOpen());
    EXPECT_FALSE(a.IsClosed());
    // The given points are points of the curve and not its poles, so each has to lie on it.
    for (const CVector& p : open) {
        CVector q(0, 0, 0);
        a.NearestPoint(&p, &q);
        EXPECT_LT(q.Dist(p), 1e-6);
    }
    // Repeating the first point at the end is what asks for a closed curve.
    std::vector<CVector> closed = {{10, 0, 0}, {0, 10, 0}, {-10, 0, 0}, {0, -10, 0}, {10, 0, 0}};
    CSpline_type b(closed.data(), 5);
    EXPECT_EQ(b.GetDegree(), 3);
    EXPECT_FALSE(b.IsOpen());
    EXPECT_TRUE(b.IsClosed());
    // Too few points: no curve, nothing to evaluate.
    CSpline_type c(open.data(), 1);
    EXPECT_EQ(c.GetPoleCount(), 0);
    EXPECT_EQ(c.GetLength(), 0.0);
    EXPECT_EQ(c.GetPolyline()->GetCount(), 0u);
    // With no curve the output must keep the value it had on entry.
    CVector untouched(7, 7, 7);
    c.PointAtParam(0.5, &untouched);
    ExpectNear(untouched, CVector(7, 7, 7), 0);
}

TEST(SplineEval, PointDefinedSplinesAnswerAsTheirPolyline)
{
    const std::vector<CVector> pts = {{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {8, 3, 1}};
    auto sp = PointDefined(pts);
    CPolyline_type pl(4, pts.data());
    EXPECT_EQ(sp->GetKind(), SPLINE_KIND_POINTS);
    CVector *a = nullptr, *b = nullptr;
    // The tolerance of 0 below means that the spline has to pass the request to its polyline and
    // not do its own sampling.
    sp->GetPoints(7, &a);
    pl.GetPoints(7, &b);
    ASSERT_TRUE(a && b);
    for (int i = 0; i < 7; ++i)
        ExpectNear(a[i], b[i], 0);
    std::free(a);
    std::free(b);
    const CVector p(4, 1.5, 0);
    EXPECT_DOUBLE_EQ(sp->GetParameter(&p), pl.GetParameter(&p));
    EXPECT_DOUBLE_EQ(sp->GetLength(), pl.GetLength());
    EXPECT_EQ(sp->IsPointOn(&p, 0, GEOM_TOL), pl.IsPointOn(&p, 0, GEOM_TOL));
}

// ---------------------------------------------------------------------------------------
// Edits

TEST(SplineEdit, TrimAndStretch)
{
    auto sp = UnevenLine();
    // A negative amount is a length to cut off. The first argument picks the end, 0 for the end
    // and 1 for the start: 10 - 2 = 8, then 1 off the start leaves x from 1 to 8.
    sp->Extend(0, -2.0);
    EXPECT_NEAR(sp->GetLength(), 8.0, GEOM_TOL);
    EXPECT_NEAR(End(*sp).x, 8.0, GEOM_TOL);
    sp->Extend(1, -1.0);
    EXPECT_NEAR(sp->GetLength(), 7.0, GEOM_TOL);
    EXPECT_NEAR(Start(*sp).x, 1.0, GEOM_TOL);

    auto same = UnevenLine();
    // An amount no larger than the tolerance changes nothing; taken as a factor it would already
    // widen the range.
    same->Extend(0, GEOM_TOL);
    EXPECT_DOUBLE_EQ(same->GetEndParam(), 1.0);
    EXPECT_NEAR(same->GetLength(), 10.0, 1e-6);

    // A stretch factor: the range grows by half its width and the last piece continues.
    auto wave = Wave();
    CVector before(0, 0, 0);
    wave->PointAtParam(0.9, &before);
    // A positive amount is not a length but a share of the parameter width: the range 0..1 grows
    // by 0.5 * 1 to 0..1.5.
    wave->Extend(0, 0.5);
    EXPECT_DOUBLE_EQ(wave->GetStartParam(), 0.0);
    EXPECT_DOUBLE_EQ(wave->GetEndParam(), 1.5);
    CVector after(0, 0, 0);
    wave->PointAtParam(0.9, &after);
    // The existing part must keep its parameters, so the same value of 0.9 gives the same point
    // before and after.
    ExpectNear(after, before, 1e-9);
    EXPECT_GT(End(*wave).x, 10.0);
    auto start = Wave();
    start->Extend(1, 0.5);
    // At the start the range grows downwards, to 0 - 0.5, and the end stays at 1.
    EXPECT_DOUBLE_EQ(start->GetStartParam(), -0.5);
    EXPECT_DOUBLE_EQ(start->GetEndParam(), 1.0);
    // Point-defined splines are not extended.
    auto pd = PointDefined({{0, 0, 0}, {5, 0, 0}});
    pd->Extend(0, 3.0);
    ExpectNear(End(*pd), CVector(5, 0, 0), 0);
}

TEST(SplineEdit, SplitNeedsAPointInside)
{
    auto sp = Wave();
    const double total = sp->GetLength();
    const CVector start = Start(*sp);
    const CVector nearStart(start.x + 1e-9, start.y, start.z);
    // A point only 1e-9 from the start would leave an empty first piece. The refusal returns null
    // and must leave the spline whole, which the length check below confirms.
    EXPECT_EQ(sp->SplitAtPoint(&nearStart, GEOM_TOL), nullptr);
    const CVector end = End(*sp);
    EXPECT_EQ(sp->SplitAtPoint(&end, GEOM_TOL), nullptr);
    EXPECT_NEAR(sp->GetLength(), total, 1e-9);

    CVector p(0, 0, 0);
    sp->GetPointAt(0.3, &p);
    std::unique_ptr<CGeometrie> rest(sp->SplitAtPoint(&p, GEOM_TOL));
    ASSERT_TRUE(rest);
    EXPECT_EQ(rest->GetType(), 8);
    // After the split the original ends at the point and the new element starts there, running on
    // to the old end.
    ExpectNear(End(*sp), p, 1e-6);
    ExpectNear(Start(*rest), p, 1e-6);
    ExpectNear(End(*rest), end, 1e-9);
    EXPECT_NEAR(sp->GetLength() + rest->GetLength(), total, 1e-4);
    EXPECT_NEAR(sp->GetLength(), 0.3 * total, 1e-3);
}

TEST(SplineEdit, MovingTheEnds)
{
    auto sp = Wave();
    CVector onCurve(0, 0, 0);
    sp->PointAtParam(0.8, &onCurve);
    // Setting an end does not bend the curve: it moves the end of the used range to the parameter
    // of the given point.
    sp->SetEndPoint(onCurve.x, onCurve.y, onCurve.z);
    EXPECT_NEAR(sp->GetEndParam(), 0.8, 1e-6);
    ExpectNear(End(*sp), onCurve, 1e-6);
    // Beyond the used range, on the curve: the range grows back to the point.
    CVector further(0, 0, 0);
    auto whole = Wave();
    whole->PointAtParam(0.95, &further);
    sp->SetEndPoint(further.x, further.y, further.z);
    // The range had been cut back to 0.8. It can grow again because the curve's data beyond it is
    // still there.
    EXPECT_NEAR(sp->GetEndParam(), 0.95, 1e-6);
    ExpectNear(End(*sp), further, 1e-6);
    // 0.001 off the curve: nothing changes.
    CVector off = onCurve;
    off.z += 0.001;
    sp->SetEndPoint(off.x, off.y, off.z);
    // A point off the curve has no parameter on it, so the end stays at 0.95.
    EXPECT_NEAR(sp->GetEndParam(), 0.95, 1e-6);
    // The start moves the same way.
    CVector s(0, 0, 0);
    whole->PointAtParam(0.1, &s);
    sp->SetStartPoint(s.x, s.y, s.z);
    EXPECT_NEAR(sp->GetStartParam(), 0.1, 1e-6);
    ExpectNear(Start(*sp), s, 1e-6);
}

TEST(SplineEdit, OffsetReverseAndPointTests)
{
    auto line = UnevenLine();
    // The line runs along +X, so its right side is -Y and the whole curve shifts to y = -2.
    ASSERT_TRUE(line->Offset(2.0, 0));
    // Positive offsets go to the right of travel.
    ExpectNear(Start(*line), CVector(0, -2, 0), 1e-4);
    ExpectNear(End(*line), CVector(10, -2, 0), 1e-4);

    auto wave = Wave();
    const CVector s = Start(*wave), e = End(*wave);
    const double total = wave->GetLength();
    wave->Reverse();
    // The ends change places while the length must stay the same.
    ExpectNear(Start(*wave), e, 1e-9);
    ExpectNear(End(*wave), s, 1e-9);
    EXPECT_NEAR(wave->ComputeLength(), total, 1e-6);

    auto w = Wave();
    CVector p(0, 0, 0);
    w->GetPointAt(0.4, &p);
    // The codes are the same as for segments: 1 on the curve, 2 at the start, 3 at the end, 0 off
    // it.
    EXPECT_EQ(w->IsPointOn(&p, 0, 0.1), 1);
    const CVector off(p.x, p.y, p.z + 0.001);
    EXPECT_EQ(w->IsPointOn(&off, 0, 0.1), 0);  // 0.0005 whatever the tolerance
    EXPECT_EQ(w->IsPointOn(&s, 1, 0.01), 2);
    EXPECT_EQ(w->IsPointOn(&e, 1, 0.01), 3);
    // Directions point out of the spline at both ends.
    CVector d(0, 0, 0);
    w->GetStartDirection(d.x, d.y, d.z);
    // The first leg of the poles is (2, 6, 0), of length sqrt(40). The start direction is that leg
    // turned outwards, while the tangent at the same point keeps its sign.
    ExpectNear(d, CVector(-2, -6, 0) * (1 / std::sqrt(40.0)), 1e-12);
    w->GetEndDirection(d.x, d.y, d.z);
    // The last leg runs from (8, -6) to (10, 0), again (2, 6, 0), and already points outwards.
    ExpectNear(d, CVector(2, 6, 0) * (1 / std::sqrt(40.0)), 1e-12);
    CVector t(0, 0, 0);
    w->GetTangentAt(&s, &t);
    ExpectNear(t, CVector(2, 6, 0) * (1 / std::sqrt(40.0)), 1e-9);
}

TEST(SplineEdit, RampAndPoleMoves)
{
    const CVector poles[5] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}, {4, 0, 0}};
    const double knots[9] = {0, 0, 0, 0, 0.5, 1, 1, 1, 1};
    CSpline_type sp(poles, 5, knots, 3, 0, 1);
    // The first number is the rise at the start and the third the additional rise up to the end.
    // Pole i of 5 gets 1 + 2 * i / 4, so the last one reaches 3.
    sp.RampZ(1, CVector(0, 0, 0), 2, CVector(0, 0, 0));
    const double z[5] = {1, 1.5, 2, 2.5, 3};
    for (int i = 0; i < 5; ++i)
        EXPECT_DOUBLE_EQ(sp.GetPole(i)->z, z[i]) << i;
    EXPECT_NEAR(End(sp).z, 3.0, 1e-9);
    // New end tangents: the second pole rises by its distance times the slope.
    sp.RampZ(0, CVector(1, 0, 0.5), 0, CVector(0, 0, 0));
    EXPECT_NEAR(sp.GetPole(1)->z, 1 + 1.5 * 0.5, 1e-12);  // |(1, 1, 0.5)| = 1.5
    // The vector is the offset from the neighbouring end pole, not a position. For the last pole,
    // (0, -2, 0) puts the second-to-last straight below it, so the curve leaves along +Y.
    sp.MoveSecondPole(CVector(0, 2, 0));
    EXPECT_DOUBLE_EQ(sp.GetPole(1)->y, 2.0);
    sp.MoveSecondToLastPole(CVector(0, -2, 0));
    EXPECT_DOUBLE_EQ(sp.GetPole(3)->y, -2.0);
    CVector d(0, 0, 0);
    sp.GetEndDirection(d.x, d.y, d.z);
    ExpectNear(d, CVector(0, 1, 0), 1e-12);
    // A single pole takes the start's rise (no division by the pole count - 1).
    const CVector one(1, 2, 3);
    const double k2[2] = {0, 1};
    // One pole of degree 0 is the smallest curve: 1 + 0 + 1 = 2 knots.
    CSpline_type dot(&one, 1, k2, 0, 0, 1);
    dot.RampZ(1, CVector(0, 0, 0), 2, CVector(0, 0, 0));
    EXPECT_DOUBLE_EQ(dot.GetPole(0)->z, 4.0);
}

// ---------------------------------------------------------------------------------------
// Planes

TEST(SplinePlane, NormalOfThePoles)
{
    struct Case {
        std::vector<CVector> poles;
        bool planar;
        CVector normal;
    } cases[] = {
        {{{0, 0, 2}, {3, 0, 2}, {5, 0, 2}, {9, 0, 2}}, true, {0, 0, -1}},  // horizontal line
        {{{1, 1, 0}, {1, 1, 3}, {1, 1, 5}, {1, 1, 9}}, true, {1, 0, 0}},   // vertical line
        {{{0, 0, 0}, {4, 0, 0}, {2, 0, 0}, {4, 4, 0}}, true, {0, 0, 1}},   // folds back first
        {{{0, 0, 0}, {0, 0, 0}, {4, 0, 0}, {4, 4, 0}}, true, {0, 0, 1}},   // repeated pole
        {{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 3}}, false, {0, 0, 1}},  // leaves the plane
    };
    const double knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    for (const Case& k : cases) {
        CSpline_type sp(k.poles.data(), 4, knots, 3, 0, 1);
        CVector n(9, 9, 9), o(9, 9, 9);
        // The return value only tells whether the poles share a plane. The normal is filled in
        // either case: for the last set it comes from the first legs, (4, 0, 0) x (0, 4, 0), which
        // points along +Z.
        EXPECT_EQ(sp.GetStartFrame(&o, &n), k.planar);
        // On a straight line the poles give no unique plane, so a fixed choice applies: -Z for the
        // horizontal line here and +X for the vertical one.
        ExpectNear(n, k.normal, 1e-12);
        ExpectNear(o, k.poles[0], 1e-9);
    }
    const std::vector<CVector> flatLine = cases[0].poles;
    CSpline_type flat(flatLine.data(), 4, knots, 3, 0, 1);
    // Flat means lying at one height, not necessarily 0; this line is at z = 2.
    EXPECT_TRUE(flat.IsFlat());
    CSpline_type vertical(cases[1].poles.data(), 4, knots, 3, 0, 1);
    EXPECT_FALSE(vertical.IsFlat());
    const CVector q(0, 0, 2), up(0, 0, 1);
    EXPECT_TRUE(flat.IsInPlane(&q, &up));
    const CVector below(0, 0, 1.9);
    // The plane now lies 0.1 below the spline, which is enough to fail.
    EXPECT_FALSE(flat.IsInPlane(&below, &up));
}

TEST(SplinePlane, FlatCopy)
{
    const CVector poles[4] = {{0, 0, 2}, {3, 2, 4}, {6, -2, 6}, {9, 0, 7}};
    const double knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    CSpline_type sp(poles, 4, knots, 3, 0, 1);
    EXPECT_FALSE(sp.IsFlat());
    // Flattening sets the Z of the poles to 0 and leaves X and Y alone, so the view from above is
    // unchanged.
    std::unique_ptr<CGeometrie> flat(sp.DuplicateFlat());
    ASSERT_EQ(flat->GetType(), 8);
    // The cast relies on the type check before it; ASSERT leaves the test if the copy is not a
    // spline.
    auto* fs = static_cast<CSpline_type*>(flat.get());
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(fs->GetPole(i)->z, 0.0);
        EXPECT_EQ(fs->GetPole(i)->x, poles[i].x);
        EXPECT_EQ(fs->GetPole(i)->y, poles[i].y);
    }
    EXPECT_TRUE(flat->IsFlat());
    EXPECT_NEAR(End(*flat).z, 0.0, 1e-12);
    // The original still ends at z = 7, so the copy does not share its poles.
    EXPECT_NEAR(End(sp).z, 7.0, 1e-9);
}

// ---------------------------------------------------------------------------------------
// Recognition

TEST(SplineReduce, StraightSplineBecomesASegment)
{
    auto sp = UnevenLine();
    sp->GetAttributes().Set(3, 4, 1, nullptr);
    // Owning the result is right only because a new element comes back here. A spline that cannot
    // be reduced is returned itself, and a second owner would delete it twice.
    std::unique_ptr<CGeometrie> seg(sp->ReduceToPrimitive());
    ASSERT_TRUE(seg);
    ASSERT_EQ(seg->GetType(), 2);
    ExpectNear(Start(*seg), CVector(0, 0, 0), 1e-12);
    ExpectNear(End(*seg), CVector(10, 0, 0), 1e-12);
    // The segment takes over the colour and layer set on the spline.
    EXPECT_EQ(seg->GetAttributes().GetColor(), 3);
    EXPECT_EQ(seg->GetAttributes().GetLayer(), 4);
}

TEST(SplineReduce, CircleSamplesBecomeArcsOrCircles)
{
    // Ends 1 apart on a circle of radius 10.
    const double gap = RadToDeg(2 * std::asin(0.05));
    // The chord across the gap is 2 * 10 * 0.05 = 1, far above the tolerance, so the result must
    // stay an open arc and not be closed to a circle.
    auto open = PointDefined(CirclePoints(10, 0, 360 - gap, 200));
    std::unique_ptr<CGeometrie> arc(open->ReduceToPrimitive());
    ASSERT_TRUE(arc);
    ASSERT_EQ(arc->GetType(), 3);
    EXPECT_FALSE(arc->IsClosed());
    EXPECT_NEAR(static_cast<CArc_type*>(arc.get())->GetRadius(), 10.0, 1e-6);
    EXPECT_NEAR(Start(*arc).Dist(End(*arc)), 1.0, 1e-9);

    // Equal ends: a full circle, counter-clockwise as the samples run.
    auto closed = PointDefined(CirclePoints(10, 0, 360, 200));
    std::unique_ptr<CGeometrie> circle(closed->ReduceToPrimitive());
    ASSERT_TRUE(circle);
    ASSERT_EQ(circle->GetType(), 3);
    EXPECT_TRUE(circle->IsClosed());
    // The sense of the samples has to survive in the normal: counter-clockwise seen from above
    // gives +Z.
    CVector n(0, 0, 0);
    static_cast<CArc_type*>(circle.get())->GetNormal(n);
    ExpectNear(n, CVector(0, 0, 1), 1e-9);

    // The same circle standing in the XZ plane keeps its own plane.
    std::vector<CVector> xz;
    // The circle's Y is moved to Z. Running from +X towards +Z, its normal is X x Z = -Y.
    for (const CVector& p : CirclePoints(10, 0, 360, 200))
        xz.emplace_back(p.x, 0.0, p.y);
    auto standing = PointDefined(xz);
    std::unique_ptr<CGeometrie> sc(standing->ReduceToPrimitive());
    ASSERT_TRUE(sc);
    ASSERT_EQ(sc->GetType(), 3);
    static_cast<CArc_type*>(sc.get())->GetNormal(n);
    ExpectNear(n, CVector(0, -1, 0), 1e-9);
    CVector* pts = nullptr;
    // Sampling the result shows that the circle really lies in y = 0 and not only that its normal
    // says so.
    sc->GetPoints(12, &pts);
    ASSERT_TRUE(pts);
    for (int i = 0; i < 12; ++i) {
        EXPECT_NEAR(pts[i].y, 0.0, 1e-9);
        EXPECT_NEAR(pts[i].Length(), 10.0, 1e-9);
    }
    std::free(pts);
}

TEST(SplineReduce, ShortOrOtherSplines)
{
    const CVector poles[2] = {{0, 0, 0}, {0.0004, 0, 0}};
    const double knots[4] = {0, 0, 1, 1};
    CSpline_type tiny(poles, 2, knots, 1, 0, 1);
    // At 0.0004 long the spline is too short to become an element, and the answer is null.
    EXPECT_EQ(tiny.ReduceToPrimitive(), nullptr);
    auto wave = Wave();
    // A true curve is its own answer: the same pointer comes back and no new element is made, so
    // it must not be given to a second owner.
    EXPECT_EQ(wave->ReduceToPrimitive(), wave.get());
    // Three nearly collinear points are never a circle.
    auto bent = PointDefined({{0, 0, 0}, {5, 1e-6, 0}, {10, 0, 0}});
    EXPECT_EQ(bent->IsCircle(nullptr, nullptr, nullptr, GEOM_TOL), 0);
}

TEST(SplineReduce, FittedElementsOfPolylines)
{
    struct Case {
        std::vector<CVector> pts;
        int type;
    } cases[] = {
        {{{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {5, 5, 0}}, 2},
        {{{10, 0, 0}, {0, 10, 0}, {-10, 0, 0}}, 3},
        {{{1, 2, 3}, {4, 5, 6}}, 2},
        {CirclePoints(10, 0, 120, 13), 3},
        {{{0, 0, 0}, {3, 2, 0}, {6, -1, 0}, {9, 1, 0}}, 8},
        // Three collinear points, and a middle on the start: no arc (it was the zero arc at
        // the origin), the segment from the first to the last.
        {{{4, 1, 0}, {7, 3, 0}, {10, 5, 0}}, 2},
        {{{4, 1, 0}, {4, 1, 0}, {10, 5, 0}}, 2},
        // A repeated fit point: the spline through the others (SISL fitted nothing).
        {{{0, 0, 0}, {3, 2, 0}, {3, 2, 0}, {6, -1, 0}, {9, 1, 0}}, 8},
    };
    for (const Case& k : cases) {
        CPolyline_type pl(static_cast<UINT>(k.pts.size()), k.pts.data());
        pl.GetAttributes().SetColor(9);
        // The result follows the shape of the points: collinear ones give a segment (2), points on
        // a circle an arc (3) and others an interpolating spline (8).
        std::unique_ptr<CGeometrie> e(pl.ToFittedElement());
        ASSERT_TRUE(e);
        EXPECT_EQ(e->GetType(), k.type);
        // Whatever type is chosen, the element must start and end on the first and last points.
        ExpectNear(Start(*e), k.pts.front(), 1e-6);
        ExpectNear(End(*e), k.pts.back(), 1e-6);
        EXPECT_EQ(e->GetAttributes().GetColor(), 9);
    }
    CVector one(1, 1, 1);
    CPolyline_type single(1, &one);
    // A single point has no extent to fit, so null is returned.
    EXPECT_EQ(single.ToFittedElement(), nullptr);
}

TEST(SplineReduce, ProjectionOntoAPlane)
{
    // A tilted straight spline running towards -X and +Y.
    const CVector poles[4] = {{10, 0, 0}, {8, 1, 1}, {5, 2.5, 2.5}, {0, 5, 5}};
    const double knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    CSpline_type sp(poles, 4, knots, 3, 0, 1);
    CVector mn(0, 0, 0), mx(0, 0, 0);
    // The box is read before the projection and again after it, so a projection that worked on the
    // spline itself would be noticed.
    sp.GetLocalBox(&mn, &mx);
    std::unique_ptr<CGeometrie> seg(sp.ProjectOnPlane(CVector(0, 0, 0), CVector(0, 0, 1)));
    ASSERT_TRUE(seg);
    ASSERT_EQ(seg->GetType(), 2);
    // The poles lie on one line from (10, 0, 0) to (0, 5, 5). Dropping Z leaves a straight line to
    // (0, 5, 0), which is reduced to a segment.
    ExpectNear(Start(*seg), CVector(10, 0, 0), 1e-9);
    ExpectNear(End(*seg), CVector(0, 5, 0), 1e-9);
    // The spline itself is unchanged.
    EXPECT_EQ(sp.GetPole(3)->z, 5.0);
    CVector mn2(0, 0, 0), mx2(0, 0, 0);
    sp.GetLocalBox(&mn2, &mx2);
    ExpectNear(mn2, mn, 0);
    ExpectNear(mx2, mx, 0);
    // A curved one stays a spline, flat in the plane.
    auto wave = Wave();
    // The curve is lifted to z = 3 and the plane is at z = 1, so the result has to come down to 1
    // and not to 0.
    wave->Translate(0, 0, 3);
    std::unique_ptr<CGeometrie> flat(wave->ProjectOnPlane(CVector(0, 0, 1), CVector(0, 0, 1)));
    ASSERT_EQ(flat->GetType(), 8);
    EXPECT_NEAR(Start(*flat).z, 1.0, 1e-12);
    EXPECT_TRUE(flat->IsFlat());
}

TEST(SplineReduce, RadiusNearAPoint)
{
    // Point-defined: the arc through the nearest edge and the next point, also at the last edge.
    auto pd = PointDefined(CirclePoints(10, 0, 90, 10));
    const std::vector<CVector> pts = CirclePoints(10, 0, 90, 10);
    // Ten points make nine edges; the first, a middle one and the last are tried, each at its
    // midpoint.
    for (int edge : {1, 5, 9}) {
        const CVector p = (pts[static_cast<size_t>(edge - 1)] + pts[static_cast<size_t>(edge)]) * 0.5;
        EXPECT_NEAR(pd->GetRadiusAt(p), 10.0, 1e-9) << edge;
    }
    auto two = PointDefined({{0, 0, 0}, {1, 0, 0}});
    // Two points define no arc, and 0 stands for no radius.
    EXPECT_EQ(two->GetRadiusAt(CVector(0.5, 0, 0)), 0.0);
    // Poles: SISL's radius of curvature.
    CArc_type arc(CVector(5, 0, 0), CVector(0, 5, 0), 1, CVector(0, 0, 0));
    std::unique_ptr<CSpline_type> sp(arc.ToSpline());
    ASSERT_TRUE(sp);
    // The converted arc does not carry the arc kind that the arc constructor sets, so its radius
    // has to come from the curve.
    EXPECT_EQ(sp->GetKind(), SPLINE_KIND_UNSET);
    // The query point lies slightly inside the circle, 4.95 from the centre, yet the radius
    // returned is that of the curve nearby.
    EXPECT_NEAR(sp->GetRadiusAt(CVector(3.5, 3.5, 0)), 5.0, 1e-6);
}

// ---------------------------------------------------------------------------------------
// Copies, comparisons, records

TEST(SplineCopy, CopiesAreIndependent)
{
    auto sp = Wave();
    sp->GetAttributes().SetColor(7);
    sp->SetId(42);
    // The length is asked for before copying, so that the copies are made from a spline that has
    // already computed it.
    sp->GetLength();
    std::unique_ptr<CGeometrie> dup(sp->Duplicate());
    CSpline_type other;
    other.CopyFrom(*sp);
    const CVector e = End(*sp);
    const double total = sp->GetLength();
    // The source is destroyed before the copies are used; anything still shared with it would now
    // be dangling.
    sp.reset();
    for (CGeometrie* g : {dup.get(), static_cast<CGeometrie*>(&other)}) {
        EXPECT_EQ(g->GetId(), 42);
        EXPECT_EQ(g->GetAttributes().GetColor(), 7);
        ExpectNear(End(*g), e, 0);
        EXPECT_NEAR(g->ComputeLength(), total, 1e-9);
        CVector p(0, 0, 0);
        g->GetPointAt(0.5, &p);
        EXPECT_NEAR(p.x, 5.0, 1e-6);
    }
    // The source is a temporary that is gone at the end of this statement, so the copy needs a
    // polyline of its own.
    std::unique_ptr<CGeometrie> pdup(PointDefined({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}})->Duplicate());
    EXPECT_EQ(static_cast<CSpline_type*>(pdup.get())->GetKind(), SPLINE_KIND_POINTS);
    EXPECT_NEAR(pdup->GetLength(), 4.0, 1e-12);
}

TEST(SplineCopy, SameSplineEitherWay)
{
    auto a = Wave(), b = Wave();
    EXPECT_TRUE(a->IsSameSpline(*b));
    // Forward, the ranges only have to overlap.
    b->SetParamRange(0.6, 0.9);
    EXPECT_TRUE(a->IsSameSpline(*b));
    // An empty range at the very end only touches the other range, which does not count as
    // overlap.
    b->SetParamRange(1.0, 1.0);
    EXPECT_FALSE(a->IsSameSpline(*b));
    // The full range is restored first, so that the next difference comes from the moved pole
    // alone.
    b->SetParamRange(0, 1);
    b->MoveSecondPole(CVector(2, 6.1, 0));
    EXPECT_FALSE(a->IsSameSpline(*b));
    auto p = PointDefined({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    auto q = PointDefined({{1, 1, 0}, {1, 0, 0}, {0, 0, 0}});
    // The same points in reverse order still count as the same spline.
    EXPECT_TRUE(p->IsSameSpline(*q));
    // A spline of points and one of poles are never compared by shape; the kinds already differ.
    EXPECT_FALSE(p->IsSameSpline(*a));
}

TEST(SplineRecord, RoundTripOfEveryKind)
{
    CSpline_type arcSpline(CVector(10, 0, 0), CVector(0, 10, 1), 1, CVector(0, 0, 0));
    arcSpline.SetId(3);
    auto wave = Wave();
    auto pd = PointDefined({{0, 0, 0}, {1, 2, 3}});
    for (CSpline_type* sp : {&arcSpline, wave.get(), pd.get()}) {
        const std::string bytes = StoreToString([&](CArchive& ar) { sp->Serialize(ar); });
        // Loading starts after the definition line, as in the other elements' records, so that
        // line is cut off.
        const size_t firstLine = bytes.find('\n') + 1;
        CSpline_type back;
        LoadFromString(bytes.substr(firstLine), [&](CArchive& ar) { back.Serialize(ar); });
        EXPECT_EQ(back.GetKind(), sp->GetKind());
        EXPECT_TRUE(back.IsSameSpline(*sp));
        ExpectNear(End(back), End(*sp), 1e-12);
        // The id stands in the definition line that was cut off. It has to be set again before the
        // two texts can match byte for byte.
        back.SetId(sp->GetId());
        EXPECT_EQ(StoreToString([&](CArchive& ar) { back.Serialize(ar); }), bytes);
    }
    const std::string text = StoreToString([&](CArchive& ar) { arcSpline.Serialize(ar); });
    // Searching backwards from position 0 can only match at the very start, so this tests the
    // beginning of the record.
    EXPECT_EQ(text.rfind("SPL DEFINITION ID=\"3\"\n<SPL TYPE=\"1\" NBP=\"3\" DEG=\"2\" SD=\"0\" ED=\"1\"/>\n"
                         "<SPL_KNOT N=\"0\" VALUE=\"0\"/>\n", 0),
              0u);
    EXPECT_NE(text.find("<SPL_SPE X=\"0\" Y=\"0\" Z=\"0\" S=\"1\"/>\n</SPL DEFINITION>\n"), std::string::npos);
}

TEST(SplineRecord, OlderFormsAndTheCheckMark)
{
    // This header has no SD and ED values, so the used range has to come from the knots, 0 to 1.
    std::string rec = "<SPL TYPE=\"0\" NBP=\"4\" DEG=\"3\"/>\n";
    for (int i = 0; i < 8; ++i)
        rec += "<SPL_KNOT N=\"" + std::to_string(i) + "\" VALUE=\"" + (i < 4 ? "0" : "1") + "\"/>\n";
    // Each piece closes the X value and opens the Y value, so the text built below becomes X="0"
    // Y="0" and so on.
    const char* poles[4] = {"0\" Y=\"0", "1\" Y=\"0", "2\" Y=\"0", "3\" Y=\"0"};
    for (int i = 0; i < 4; ++i)
        rec += "<SPL_POLE N=\"" + std::to_string(i) + "\" X=\"" + poles[i] + "\" Z=\"0\" W=\"1\"/>\n";
    CSpline_type sp;
    LoadFromString(rec + "</SPL DEFINITION CHECK>\n", [&](CArchive& ar) { sp.Serialize(ar); });
    EXPECT_DOUBLE_EQ(sp.GetStartParam(), 0.0);
    EXPECT_DOUBLE_EQ(sp.GetEndParam(), 1.0);
    EXPECT_EQ(sp.GetPoleCount(), 4);
    EXPECT_TRUE(sp.IsConsistent());
    // The word CHECK in the closing line is what sets the mark; the plain closing line of the next
    // record leaves it at 0.
    EXPECT_EQ(sp.GetMark(), 1);
    EXPECT_NEAR(sp.GetLength(), 3.0, 1e-9);
    std::unique_ptr<CGeometrie> seg(sp.ReduceToPrimitive());
    ASSERT_TRUE(seg);
    EXPECT_EQ(seg->GetType(), 2);

    // The oldest form: three poles on one line.
    CSpline_type old;
    // There are no knots in this form and the pole count is 0; the three poles stand on one line
    // with repeated attribute names.
    LoadFromString("<SPL TYPE=\"0\" NBP=\"0\" DEG=\"2\"/>\n"
                   "<P X=\"0\" Y=\"0\" Z=\"0\" X=\"5\" Y=\"5\" Z=\"0\" X=\"10\" Y=\"0\" Z=\"0\"/>\n"
                   "</SPL DEFINITION>\n",
                   [&](CArchive& ar) { old.Serialize(ar); });
    EXPECT_EQ(old.GetPoleCount(), 3);
    EXPECT_EQ(old.GetMark(), 0);
    CVector m(0, 0, 0);
    old.PointAtParam(0.5, &m);
    // A quadratic at 0.5 weighs its poles 1/4, 1/2 and 1/4: y is 5 / 2 = 2.5.
    ExpectNear(m, CVector(5, 2.5, 0), 1e-12);
}

TEST(SplineRecord, KnotCountNotMatchingThePolesIsRefused)
{
    // The header says 4 poles (8 knots) but 5 pole lines follow: the record is refused.
    std::string rec = "<SPL TYPE=\"0\" NBP=\"4\" DEG=\"3\" SD=\"0\" ED=\"1\"/>\n";
    for (int i = 0; i < 8; ++i)
        rec += std::string("<SPL_KNOT N=\"0\" VALUE=\"") + (i < 4 ? "0" : "1") + "\"/>\n";
    for (int i = 0; i < 5; ++i)
        rec += "<SPL_POLE N=\"" + std::to_string(i) + "\" X=\"" + std::to_string(i) + "\" Y=\"1\" Z=\"0\" W=\"1\"/>\n";
    rec += "</SPL DEFINITION>\n";
    // Reading the failure flag also clears it. This call drops a failure left by an earlier test,
    // so the next one reports this record only.
    Record_TakeFailed();
    CSpline_type sp;
    LoadFromString(rec, [&](CArchive& ar) { sp.Serialize(ar); });
    EXPECT_TRUE(Record_TakeFailed());
    // A refused record leaves no half-filled spline: the poles are dropped and later calls find no
    // curve.
    EXPECT_EQ(sp.GetPoleCount(), 0);
    EXPECT_EQ(sp.GetLength(), 0.0);
    EXPECT_EQ(sp.ReduceToPrimitive(), nullptr);
    // A header count the file cannot hold does not size the knot array.
    CSpline_type huge;
    LoadFromString("<SPL TYPE=\"0\" NBP=\"1e15\" DEG=\"3\"/>\n</SPL DEFINITION>\n",
                   [&](CArchive& ar) { huge.Serialize(ar); });
    // The flag was cleared by the check above, so this failure comes from the second record. The
    // empty knot array shows that the huge count was not used to reserve memory.
    EXPECT_TRUE(Record_TakeFailed());
    EXPECT_TRUE(huge.GetKnots().empty());
}

namespace {

// Gives a spline more poles than its knots can carry, as a filling of its fields might.
struct MismatchedSpline : CSpline_type {
    MismatchedSpline()
    {
        const double knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
        m_Knots.assign(knots, knots + 8);
        // Eight knots of degree 3 carry 8 - 3 - 1 = 4 poles, and five are added below.
        m_Degree = 3;
        m_Kind = SPLINE_KIND_POLES;
        for (int i = 0; i < 5; ++i)
            AddPole(i, 1, 0, 1);
        // The update must cope with the mismatch as well; it leaves the polyline empty.
        UpdatePolyline();
    }
};

}  // namespace

TEST(SplineRecord, SplineWhoseKnotsDoNotFitHasNoCurve)
{
    MismatchedSpline sp;
    // This test guards the others: a spline whose counts do not fit is never handed on for
    // evaluation.
    EXPECT_FALSE(sp.IsConsistent());
    EXPECT_FALSE(sp.BuildDefinition());
    EXPECT_EQ(sp.GetDefinition(), nullptr);
    EXPECT_EQ(sp.GetLength(), 0.0);
    EXPECT_EQ(sp.GetPolyline()->GetCount(), 0u);
    CVector untouched(7, 7, 7);
    sp.PointAtParam(0.5, &untouched);
    ExpectNear(untouched, CVector(7, 7, 7), 0);
    // The basis function of the fifth pole would need knots 4 to 8, but the last index is 7, so 0
    // is returned without reading past the end.
    EXPECT_EQ(sp.RationalBasis(4, 4, 0.5), 0.0);
    // Copies and comparisons keep to the knots that exist.
    std::unique_ptr<CGeometrie> dup(sp.Duplicate());
    auto* copy = static_cast<CSpline_type*>(dup.get());
    EXPECT_EQ(copy->GetKnots().size(), 8u);
    // The copy keeps both counts as they are, mismatch included, and does not invent a ninth knot.
    EXPECT_EQ(copy->GetPoleCount(), 5);
    // Even an exact copy is not the same spline, because neither one describes a curve.
    EXPECT_FALSE(sp.IsSameSpline(*copy));
    CSpline_type other;
    other.CopyFrom(sp);
    EXPECT_EQ(other.GetKnots().size(), 8u);
    EXPECT_EQ(sp.ReduceToPrimitive(), nullptr);
}

// ---------------------------------------------------------------------------------------
// Intersections and straight splines of elements

TEST(SplineIntersect, WithArcsAndSplines)
{
    IntersectionsGuard guard;
    CVector** array = IntersectionArray();
    int* capacity = IntersectionCapacity();
    auto line = UnevenLine();
    // The circle about (5, 0) with radius 2 cuts the X axis at 3 and 7.
    CArc_type circle(CVector(7, 0, 0), CVector(7, 0, 0), 1, CVector(5, 0, 0));
    const int n = line->IntersectArc(circle, array, capacity);
    ASSERT_EQ(n, 2);
    const double xs[2] = {(*array)[0].x, (*array)[1].x};
    // Taking the smaller and the larger value keeps the check independent of the order of the
    // results.
    EXPECT_NEAR(std::min(xs[0], xs[1]), 3.0, 1e-6);
    EXPECT_NEAR(std::max(xs[0], xs[1]), 7.0, 1e-6);

    // A zigzag of 200 straight pieces crosses a line 200 times: every crossing is reported.
    std::vector<CVector> zig;
    for (int i = 0; i < 201; ++i)
        zig.emplace_back(i, (i % 2) ? 1.0 : -1.0, 0.0);
    std::vector<double> knots = {0};
    for (int i = 0; i <= 200; ++i)
        knots.push_back(i);
    // With this last one there are 203 knots: 201 poles + degree 1 + 1.
    knots.push_back(200);
    CSpline_type zigzag(zig.data(), 201, knots.data(), 1, 0, 200);
    const CVector lp[2] = {{-1, 0, 0}, {201, 0, 0}};
    const double lk[4] = {0, 0, 1, 1};
    CSpline_type flat(lp, 2, lk, 1, 0, 1);
    const int m = zigzag.IntersectSpline(flat, array, capacity);
    EXPECT_EQ(m, 200);
    // The buffer grows when the crossings do not fit, and it may move, so the points are read
    // through the array pointer after the call.
    EXPECT_GE(*capacity, 200);
    for (int i = 0; i < m; ++i)
        EXPECT_NEAR((*array)[i].y, 0.0, 1e-6);

    auto a = Wave();
    const int k = a->IntersectSpline(flat, array, capacity);
    // The wave touches the axis at both ends and crosses it once in the middle; the flat line is
    // long enough to include the ends.
    EXPECT_EQ(k, 3);
}

TEST(SplineIntersect, StraightSplineOfAnElement)
{
    CSegment_type seg(CVector(1, 2, 3), CVector(4, 6, 3));
    seg.GetAttributes().SetLayer(2);
    std::unique_ptr<CSpline_type> s(seg.ToSpline());
    ASSERT_TRUE(s);
    // The line is written as a cubic although degree 1 would do, and it still has to be recognised
    // as straight.
    EXPECT_EQ(s->GetDegree(), 3);
    ExpectNear(Start(*s), CVector(1, 2, 3), 1e-12);
    ExpectNear(End(*s), CVector(4, 6, 3), 1e-12);
    EXPECT_NEAR(s->GetLength(), 5.0, 1e-9);
    EXPECT_EQ(s->GetAttributes().GetLayer(), 2);
    EXPECT_TRUE(s->IsStraight());
    // Whatever the element's shape: the line between its ends.
    CArc_type arc(CVector(10, 0, 0), CVector(-10, 0, 0), 1, CVector(0, 0, 0));
    // The qualified call bypasses the arc's own conversion and runs the general one. The result is
    // the diameter, 20 long, and not the half circle of about 31.4.
    std::unique_ptr<CSpline_type> a(arc.CGraphicElem::ToSpline());
    ASSERT_TRUE(a);
    EXPECT_NEAR(a->GetLength(), 20.0, 1e-9);
}

// The box holds the curve: random splines of degree 1 to 5, polynomial and rational, open and
// trimmed, sampled densely by their own evaluation (de Boor through SISL, not the polyline);
// every sample lies in the box, and each face of the box is reached by the curve.
TEST(SplineBox, HoldsTheCurveAndIsTight)
{
    // A fixed seed makes a failing trial repeatable, and the trial number is printed with each
    // failure.
    std::srand(7);
    auto rnd = [](double a, double b) { return a + (b - a) * (std::rand() / static_cast<double>(RAND_MAX)); };
    for (int trial = 0; trial < 60; ++trial) {
        const int degree = 1 + trial % 5;
        // A curve needs at least degree + 1 poles; up to 7 more give it interior knots.
        const int n = degree + 1 + std::rand() % 8;
        std::vector<double> poles(4 * static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            poles[4 * i] = rnd(-50, 50);
            poles[4 * i + 1] = rnd(-50, 50);
            poles[4 * i + 2] = trial % 3 == 0 ? rnd(-5, 5) : 0.0;
            // Odd trials get differing weights and are rational; even ones keep the weight 1 and
            // are polynomial.
            poles[4 * i + 3] = trial % 2 ? rnd(0.3, 3) : 1.0;
        }
        std::vector<double> knots;
        for (int i = 0; i <= degree; ++i)
            knots.push_back(0);
        double k = 0;
        // Between the degree + 1 equal knots at each end go n - degree - 1 rising ones, which
        // makes n + degree + 1 in all.
        for (int i = 0; i < n - degree - 1; ++i)
            knots.push_back(k += rnd(0.1, 1));
        // One more step keeps the end knot above the last interior one, so the last span is not
        // empty.
        k += rnd(0.1, 1);
        for (int i = 0; i <= degree; ++i)
            knots.push_back(k);
        // One trial in four uses only 20 to 90 percent of the range. The box must then follow the
        // trimmed curve and not the whole one.
        const double t0 = trial % 4 == 1 ? k * 0.2 : 0.0, t1 = trial % 4 == 1 ? k * 0.9 : k;
        CSpline_type s(reinterpret_cast<const double(*)[4]>(poles.data()), n, knots.data(), static_cast<BYTE>(degree), t0, t1);
        CVector lo, hi;
        s.GetBoundingBox(&lo, &hi);
        CVector slo(1e300, 1e300, 1e300), shi(-1e300, -1e300, -1e300);
        // Dense samples of each knot span, its ends included (extremes of degree 1 are there).
        std::vector<double> ts{t0};
        // Only knots strictly inside the used range are added, so repeated end knots and trimmed
        // parts give no empty intervals.
        for (double kv : knots)
            if (kv > ts.back() && kv < t1)
                ts.push_back(kv);
        ts.push_back(t1);
        std::vector<double> params;
        // Each interval is sampled at 1001 parameters with both of its ends, so corners at the
        // knots are hit exactly.
        for (size_t j = 0; j + 1 < ts.size(); ++j)
            for (int i = 0; i <= 1000; ++i)
                params.push_back(ts[j] + (ts[j + 1] - ts[j]) * i / 1000.0);
        for (double t : params) {
            CVector p(0, 0, 0);
            s.PointAtParam(t, &p);
            // The small allowance covers rounding only: a box that cuts into the curve fails here.
            ASSERT_GE(p.x, lo.x - 1e-9) << trial;
            ASSERT_GE(p.y, lo.y - 1e-9) << trial;
            ASSERT_GE(p.z, lo.z - 1e-9) << trial;
            ASSERT_LE(p.x, hi.x + 1e-9) << trial;
            ASSERT_LE(p.y, hi.y + 1e-9) << trial;
            ASSERT_LE(p.z, hi.z + 1e-9) << trial;
            slo.Set(std::min(slo.x, p.x), std::min(slo.y, p.y), std::min(slo.z, p.z));
            shi.Set(std::max(shi.x, p.x), std::max(shi.y, p.y), std::max(shi.z, p.z));
        }
        // The box must also not be too large: the corners of the sampled extremes and of the box
        // may differ by 2e-4 together.
        EXPECT_LT(slo.Dist(lo) + shi.Dist(hi), 2e-4) << trial;  // the samples reach the faces
    }
}

// A curve far larger than a part (poles out to 7e10 mm, a sharp bend near the origin) gets a
// display polyline of bounded size whose chords keep within 1e-7 of its extent; at the 0.01 mm
// of ordinary curves SISL took seconds and gigabytes for it.
TEST(SplineEval, PolylineOfAHugeCurveStaysSmall)
{
    const double poles[3][4] = {{0.07, 7, 7.071, 1}, {0, 7.071, 7.007e10, 1}, {51, 7.007e10, 51, 1}};
    const double knots[6] = {0, 0, 0, 1, 1, 1};
    CSpline_type sp(poles, 3, knots, 2, 0, 1);
    CPolyline_type* pl = sp.GetPolyline();
    ASSERT_NE(pl, nullptr);
    EXPECT_GT(pl->GetCount(), 10u);
    // The upper bound is the point of the test: with a fixed chord tolerance the number of points
    // would grow with the size of the curve.
    EXPECT_LT(pl->GetCount(), 200000u);
    // This is the diagonal of the box of the poles, about 9.9e10, so chords may stray by roughly
    // 9.9e3.
    const double extent = CVector(51, 7.007e10 - 7, 7.007e10 - 7.071).Length();
    // Only every 97th chord is measured, since each one needs a nearest-point search. The index
    // starts at 1 because each chord uses the point before it.
    for (UINT i = 1; i < pl->GetCount(); i += 97) {
        const CVector m = (pl->GetPoint(i) + pl->GetPoint(i - 1)) * 0.5;
        CVector q(0, 0, 0);
        sp.NearestPoint(&m, &q);
        EXPECT_LE(q.Dist(m), 1e-7 * extent * 1.01) << i;
    }
}
