// Conversions between arcs, other elements and splines, and the spline intersections with
// arcs and splines.
#include <sisl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "geometry/Arc_type.h"
#include "geometry/IntersectArray.h"
#include "geometry/Polyline_type.h"
#include "geometry/Segment_type.h"
#include "geometry/Spline_type.h"

namespace {

// Closest parameter of the curve to p: s1957, or the nearest of every closest point (s1953)
// when that one is off the curve or SISL reports a problem. False when none is found.
bool NearestParamOnCurve(SISLCurve* curve, const CVector& p, double eps, double* t)
{
    double pt[3] = {p.x, p.y, p.z};
    double par = 0.0, dist = 0.0;
    int st = 0;
    s1957(curve, pt, 3, 0.0, eps, &par, &dist, &st);
    if (st >= 0 && st <= 1 && dist <= GEOM_TOL) {
        *t = par;
        return true;
    }
    int npt = 0;
    CSislDoubles pars;
    CSislIntcurves curves;
    int st2 = 0;
    s1953(curve, pt, 3, 0.0, eps, &npt, pars.Out(), curves.OutCount(), curves.OutList(), &st2);
    bool found = false;
    double best = GEOM_UNSET;
    if (st2 >= 0 && pars.Get()) {
        for (int i = 0; i < npt; ++i) {
            double v[3];
            int left = 0, st3 = 0;
            s1227(curve, 0, pars[i], &left, v, &st3);
            if (st3 < 0)
                continue;
            const double d = p.Dist(CVector(v[0], v[1], v[2]));
            if (d < best) {
                best = d;
                *t = pars[i];
                found = true;
            }
        }
    }
    if (!found && st >= 0) {
        *t = par;
        found = true;
    }
    return found;
}

// Distance from p to the curve (s1957); GEOM_UNSET when SISL fails.
double DistanceToCurve(SISLCurve* curve, const CVector& p)
{
    double pt[3] = {p.x, p.y, p.z};
    double par = 0.0, dist = 0.0;
    int st = 0;
    s1957(curve, pt, 3, 0.0, 5e-7, &par, &dist, &st);
    return st < 0 ? GEOM_UNSET : dist;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The spline of an arc

CSpline_type::CSpline_type(CVector start, CVector end, signed char sense, CVector centre)
    : m_Poles(10),
      m_Degree(2),
      m_Special(centre),
      m_Kind(SPLINE_KIND_ARC),
      m_Sense(sense),
      m_StartParam(0.0),
      m_EndParam(1.0)
{
    // The arc about the origin in XY; heights are spread over the poles afterwards.
    CVector s = start - centre, e = end - centre;
    s.z = 0.0;
    e.z = 0.0;
    CArc_type arc;
    arc.SetByCentre(s, e, sense, CVector(0, 0, 0));
    const double sweep = arc.GetSweepAngle();
    int spans = 4;
    if (sweep < GEOM_PI_2 + GEOM_TOL)
        spans = 1;
    else if (sweep < GEOM_PI + GEOM_TOL)
        spans = 2;
    else if (sweep < 1.5 * GEOM_PI + GEOM_TOL)
        spans = 3;
    m_Knots.assign(3, 0.0);
    for (int j = 1; j < spans; ++j) {
        m_Knots.push_back(static_cast<double>(j) / spans);
        m_Knots.push_back(static_cast<double>(j) / spans);
    }
    m_Knots.insert(m_Knots.end(), 3, 1.0);

    const double a = sweep / (2 * spans);
    const unsigned count = static_cast<unsigned>(2 * spans + 1);
    std::vector<CVector> pts(count, CVector(0, 0, 0));
    arc.FillPoints(pts.data(), count);
    const double side = (sense < 0 ? -1.0 : 1.0) * arc.GetRadius() * std::tan(a);
    const double dz = (end.z - start.z) / (2 * spans);
    auto addPole = [&](CVector p, double w) {
        p.z = start.z + m_Poles.GetCount() * dz;
        AddPole(p.x, p.y, p.z, w);
    };
    addPole(CVector(start.x, start.y, start.z), 1.0);
    for (int j = 0; j < spans; ++j) {
        CVector tangent(0, 0, 0);
        arc.GetTangentAt(&pts[static_cast<size_t>(2 * j)], &tangent);
        tangent.SetLength(side);
        addPole(pts[static_cast<size_t>(2 * j)] + tangent + centre, std::cos(a));
        addPole(pts[static_cast<size_t>(2 * j + 2)] + centre, 1.0);
    }
    UpdatePolyline();
}

CSpline_type* CArc_type::ToSpline()
{
    CVector n(0, 0, 1), c(0, 0, 0);
    GetNormal(n);
    GetCenter(c.x, c.y, c.z);
    const CVector start = GetStart();
    const double R = start.Dist(c);
    if (!(R > 0.0))
        return nullptr;
    // The unit circle about the origin, moved and scaled to the arc at the end: the end's
    // parameter is then found at the same precision whatever the arc's size and place (a
    // small or nearly closed arc, or one far from the origin, would lose it).
    const CVector axis = (start - c) * (1.0 / R);
    double normal[3] = {n.x, n.y, n.z}, origin[3] = {0.0, 0.0, 0.0}, major[3] = {axis.x, axis.y, axis.z};
    CSislCurve circle;
    int st = 0;
    s1522(normal, origin, major, 1.0, 3, circle.Out(), &st);
    if (st < 0 || !circle)
        return nullptr;
    CSislCurve result;
    if (IsFullCircle()) {
        result = std::move(circle);
    } else {
        CVector end(0, 0, 0), middle(0, 0, 0);
        GetEndPoint(end.x, end.y, end.z);
        GetMiddlePoint(middle.x, middle.y, middle.z);
        end = (end - c) * (1.0 / R);
        middle = (middle - c) * (1.0 / R);
        for (int pass = 0; pass < 2 && !result; ++pass) {
            if (pass == 1)
                s1706(circle.Get());  // the part ran the wrong way round
            double tEnd = 0.0;
            if (!NearestParamOnCurve(circle.Get(), end, 1e-9, &tEnd))
                return nullptr;
            CSislCurve part;
            int st2 = 0;
            s1712(circle.Get(), circle.StartParam(), tEnd, part.Out(), &st2);
            if (st2 < 0 || !part)
                return nullptr;
            if (DistanceToCurve(part.Get(), middle) <= 1e-6 || pass == 1)
                result = std::move(part);
        }
    }
    // Scaled by R and moved to the centre; a rational curve's homogeneous points too.
    SISLCurve* k = result.Get();
    for (int i = 0; i < k->in; ++i) {
        double* e = k->ecoef + 3 * i;
        e[0] = e[0] * R + c.x;
        e[1] = e[1] * R + c.y;
        e[2] = e[2] * R + c.z;
        if (k->rcoef && k->rcoef != k->ecoef && (k->ikind == 2 || k->ikind == 4)) {
            double* h = k->rcoef + 4 * i;
            h[0] = h[0] * R + c.x * h[3];
            h[1] = h[1] * R + c.y * h[3];
            h[2] = h[2] * R + c.z * h[3];
        }
    }
    CSpline_type* spline = new CSpline_type();
    spline->SetDefinition(result.Release());
    spline->UpdatePolyline();
    spline->GetAttributes().CopyFrom(m_Attributes);
    return spline;
}

CGeometrie* CArc_type::DuplicateFlatTilted()
{
    unsigned n = StepCount(GEOM_TOL);
    if (n == 0)
        n = 2;
    std::vector<CVector> pts(n, CVector(0, 0, 0));
    FillPoints(pts.data(), n);
    for (CVector& p : pts)
        p.z = 0.0;
    CSpline_type* spline = new CSpline_type(pts.data(), static_cast<int>(n));
    CGeometrie* result;
    if (spline->IsStraight()) {
        result = new CSegment_type(pts.front(), pts.back());
    } else if (!spline->IsCircle(nullptr, nullptr, nullptr, GEOM_TOL)) {
        return spline;
    } else if (pts.front().Dist(pts.back()) < GEOM_TOL) {
        CArc_type through;
        CVector c(0, 0, 0);
        if (through.SetBy3Points(pts[0], pts[n / 2], pts[n >= 2 ? n - 2 : 0])) {
            through.GetCenter(c.x, c.y, c.z);
        } else {
            // Points too close to define an arc (a circle of a few tolerances): the centre of
            // the ellipse its points sample evenly, never the origin of an undefined arc.
            for (unsigned i = 0; i + 1 < n; ++i)
                c = c + pts[i];
            c = c * (1.0 / std::max(1u, n - 1));
        }
        CArc_type* circle = new CArc_type();
        circle->SetByCentre(pts[0], pts[0], 0, c);
        result = circle;
    } else {
        CArc_type* arc = new CArc_type();
        if (arc->SetBy3Points(pts[0], pts[n / 2], pts[n - 1])) {
            result = arc;
        } else {
            // Collinear, or too short for three points to define an arc: its chord.
            delete arc;
            result = new CSegment_type(pts.front(), pts.back());
        }
    }
    delete spline;
    return result;
}

CGeometrie* CArc_type::ProjectOnPlaneTilted(CVector planePoint, CVector normal)
{
    CSpline_type* spline = ToSpline();
    if (!spline)
        return nullptr;
    CGeometrie* result = spline->ProjectOnPlane(planePoint, normal);
    delete spline;
    return result;
}

// ---------------------------------------------------------------------------------------
// Straight spline of any element

CSpline_type* CGraphicElem::ToSpline()
{
    CGeometrie* g = dynamic_cast<CGeometrie*>(this);
    if (!g)
        return nullptr;
    CVector s(0, 0, 0), e(0, 0, 0);
    g->GetStartPoint(s.x, s.y, s.z);
    g->GetEndPoint(e.x, e.y, e.z);
    double a[3] = {s.x, s.y, s.z}, b[3] = {e.x, e.y, e.z};
    double endPar = 0.0;
    CSislCurve line;
    int st = 0;
    s1602(a, b, 4, 3, 0.0, &endPar, line.Out(), &st);
    if (st < 0 || !line)
        return nullptr;
    CSpline_type* spline = new CSpline_type();
    spline->SetDefinition(line.Release());
    spline->UpdatePolyline();
    spline->GetAttributes().CopyFrom(m_Attributes);
    return spline;
}


// ---------------------------------------------------------------------------------------
// The second method of the spline intersections: the curve sampled in every knot span, the
// crossings of the samples refined on the curve itself. SISL's routines miss crossings
// (about 2 % of the transversal crossings of random cubics with arcs or other cubics); those
// found here that SISL did not report are added.

namespace {

// Samples a knot span (two crossings closer than a sample's step are seen as none), fewer
// on a curve of many spans, at least MIN_SAMPLES_PER_SPAN.
constexpr int SAMPLES_PER_SPAN = 64;
constexpr int MIN_SAMPLES_PER_SPAN = 8;
constexpr int SAMPLES_PER_CURVE = 8192;

struct CurveSamples {
    std::vector<double> t;
    std::vector<CVector> p;
};

// Point (and with der 1 the first derivative after it) of the curve at t.
bool EvalCurve(SISLCurve* c, double t, int der, CVector* point, CVector* deriv = nullptr)
{
    double v[6] = {0, 0, 0, 0, 0, 0};
    int left = 0, st = 0;
    s1227(c, der, t, &left, v, &st);
    if (st < 0)
        return false;
    point->Set(v[0], v[1], v[2]);
    if (deriv)
        deriv->Set(v[3], v[4], v[5]);
    return true;
}

CurveSamples SampleCurve(SISLCurve* c)
{
    CurveSamples out;
    if (!c || c->idim != 3 || c->in < c->ik || c->ik < 1)
        return out;
    const double a = c->et[c->ik - 1], b = c->et[c->in];
    std::vector<double> breaks = {a};
    for (int i = c->ik; i < c->in; ++i)
        if (c->et[i] > breaks.back() && c->et[i] < b)
            breaks.push_back(c->et[i]);
    breaks.push_back(b);
    const int spans = static_cast<int>(breaks.size()) - 1;
    const int per = std::max(MIN_SAMPLES_PER_SPAN, std::min(SAMPLES_PER_SPAN, SAMPLES_PER_CURVE / std::max(1, spans)));
    for (size_t k = 0; k + 1 < breaks.size(); ++k)
        for (int j = 0; j < per; ++j) {
            const double t = breaks[k] + (breaks[k + 1] - breaks[k]) * j / per;
            CVector q(0, 0, 0);
            if (EvalCurve(c, t, 0, &q)) {
                out.t.push_back(t);
                out.p.push_back(q);
            }
        }
    CVector q(0, 0, 0);
    if (EvalCurve(c, b, 0, &q)) {
        out.t.push_back(b);
        out.p.push_back(q);
    }
    return out;
}

// A point found by the second method is a contact already reported when a reported point lies
// within the distance along which the two curves stay within the tolerance of each other at
// the crossing's angle (sine).
bool AlreadyReported(const CVector* pts, int n, const CVector& q, double sine)
{
    const double reach = std::min(0.01, 2.0 * GEOM_TOL / std::max(sine, 0.05));
    for (int i = 0; i < n; ++i)
        if (pts[i].Dist(q) < reach)
            return true;
    return false;
}

bool AppendPoint(CVector** array, int* capacity, int& count, const CVector& p)
{
    if (count >= *capacity && !GrowIntersections(array, capacity, std::max(count + 1, *capacity + 100)))
        return false;
    (*array)[count++] = p;
    return true;
}

// Crossings of the curve with the circle (centre c, radius r, in the plane z = c.z: the
// sphere SISL takes) that the first count points of array do not report.
void AddCircleCrossings(SISLCurve* curve, const CVector& c, double r, CVector** array, int* capacity, int& count)
{
    const CurveSamples s = SampleCurve(curve);
    auto g = [&](const CVector& q) { return (q - c).Length() - r; };
    for (size_t i = 0; i + 1 < s.t.size(); ++i) {
        const double g0 = g(s.p[i]), g1 = g(s.p[i + 1]);
        if ((g0 > 0.0) == (g1 > 0.0))
            continue;
        // Bisection on the curve itself.
        double lo = s.t[i], hi = s.t[i + 1];
        const bool up = g0 <= 0.0;
        CVector q = s.p[i];
        for (int k = 0; k < 80 && hi - lo > 1e-15 * (1.0 + std::fabs(hi)); ++k) {
            const double m = 0.5 * (lo + hi);
            if (!EvalCurve(curve, m, 0, &q))
                break;
            if ((g(q) <= 0.0) == up)
                lo = m;
            else
                hi = m;
        }
        CVector d(0, 0, 0);
        if (!EvalCurve(curve, 0.5 * (lo + hi), 1, &q, &d) || std::fabs(g(q)) > 0.1 * GEOM_TOL)
            continue;
        const CVector radial = q - c;
        const double dl = d.Length(), rl = radial.Length();
        // The curve against the circle's tangent: its direction along the radius.
        const double sine = dl > 0.0 && rl > 0.0 ? std::fabs(d.Dot(radial)) / (dl * rl) : 0.0;
        if (AlreadyReported(*array, count, q, sine))
            continue;
        if (!AppendPoint(array, capacity, count, q))
            return;
    }
}

// Crossings of two curves in plan view, refined in space by Newton's method, that the first
// count points of array do not report.
void AddCurveCrossings(SISLCurve* a, SISLCurve* b, CVector** array, int* capacity, int& count)
{
    // A straight line (a segment's support) SISL meets reliably.
    auto line = [](SISLCurve* c) { return c && c->ik == 2 && c->in == 2; };
    if (line(a) || line(b))
        return;
    const CurveSamples sa = SampleCurve(a), sb = SampleCurve(b);
    if (sa.t.size() < 2 || sb.t.size() < 2)
        return;
    // Runs of samples with their boxes, so that far runs are passed over.
    const size_t run = 16;
    struct Box {
        double x0, y0, x1, y1;
    };
    auto boxes = [&](const CurveSamples& s) {
        std::vector<Box> out;
        for (size_t i = 0; i + 1 < s.p.size(); i += run) {
            Box b{s.p[i].x, s.p[i].y, s.p[i].x, s.p[i].y};
            for (size_t j = i; j <= std::min(i + run, s.p.size() - 1); ++j) {
                b.x0 = std::min(b.x0, s.p[j].x);
                b.y0 = std::min(b.y0, s.p[j].y);
                b.x1 = std::max(b.x1, s.p[j].x);
                b.y1 = std::max(b.y1, s.p[j].y);
            }
            out.push_back(b);
        }
        return out;
    };
    const std::vector<Box> ba = boxes(sa), bb = boxes(sb);
    const double grow = GEOM_TOL;
    for (size_t ia = 0; ia < ba.size(); ++ia)
        for (size_t ib = 0; ib < bb.size(); ++ib) {
            if (ba[ia].x0 > bb[ib].x1 + grow || bb[ib].x0 > ba[ia].x1 + grow || ba[ia].y0 > bb[ib].y1 + grow
                || bb[ib].y0 > ba[ia].y1 + grow)
                continue;
            for (size_t i = ia * run; i < std::min((ia + 1) * run, sa.p.size() - 1); ++i)
                for (size_t j = ib * run; j < std::min((ib + 1) * run, sb.p.size() - 1); ++j) {
                    const CVector u = sa.p[i + 1] - sa.p[i], v = sb.p[j + 1] - sb.p[j], w = sb.p[j] - sa.p[i];
                    const double den = u.x * v.y - u.y * v.x;
                    if (den == 0.0)
                        continue;
                    const double fa = (w.x * v.y - w.y * v.x) / den, fb = (w.x * u.y - w.y * u.x) / den;
                    if (fa < 0.0 || fa >= 1.0 || fb < 0.0 || fb >= 1.0)
                        continue;
                    double s = sa.t[i] + (sa.t[i + 1] - sa.t[i]) * fa, t = sb.t[j] + (sb.t[j + 1] - sb.t[j]) * fb;
                    const double sLo = sa.t.front(), sHi = sa.t.back(), tLo = sb.t.front(), tHi = sb.t.back();
                    CVector p(0, 0, 0), q(0, 0, 0), dp(0, 0, 0), dq(0, 0, 0);
                    bool ok = false;
                    for (int k = 0; k < 40; ++k) {
                        if (!EvalCurve(a, s, 1, &p, &dp) || !EvalCurve(b, t, 1, &q, &dq))
                            break;
                        const CVector f = p - q;
                        const double det = -dp.x * dq.y + dp.y * dq.x;
                        if (det == 0.0)
                            break;
                        const double ds = (-f.x * dq.y + f.y * dq.x) / det, dt = (dp.x * f.y - dp.y * f.x) / det;
                        s = std::min(sHi, std::max(sLo, s - ds));
                        t = std::min(tHi, std::max(tLo, t - dt));
                        if (std::fabs(ds) < 1e-15 * (1.0 + std::fabs(s)) && std::fabs(dt) < 1e-15 * (1.0 + std::fabs(t))) {
                            ok = true;
                            break;
                        }
                        ok = k == 39;
                    }
                    if (!ok || !EvalCurve(a, s, 1, &p, &dp) || !EvalCurve(b, t, 1, &q, &dq)
                        || p.Dist(q) > 0.1 * GEOM_TOL)
                        continue;
                    const double la = dp.LengthXY(), lb = dq.LengthXY();
                    const double sine = la > 0.0 && lb > 0.0 ? std::fabs(dp.x * dq.y - dp.y * dq.x) / (la * lb) : 0.0;
                    if (AlreadyReported(*array, count, p, sine))
                        continue;
                    if (!AppendPoint(array, capacity, count, p))
                        return;
                }
        }
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Intersections

int CSpline_type::IntersectArc(CArc_type& arc, CVector** array, int* capacity)
{
    SISLCurve* def = GetDefinition();
    if (!def)
        return 0;
    CVector c(0, 0, 0);
    arc.GetCenter(c.x, c.y, c.z);
    double centre[3] = {c.x, c.y, c.z};
    int npt = 0, st = 0;
    CSislDoubles pars;
    CSislIntcurves curves;
    s1371(def, centre, std::fabs(arc.GetRadius()), 3, 0.0, GEOM_TOL, &npt, pars.Out(), curves.OutCount(),
          curves.OutList(), &st);
    int count = 0;
    if (st >= 0 && npt > 0 && pars.Get()) {
        if (npt >= *capacity && !GrowIntersections(array, capacity, std::max(npt + 1, *capacity + 100)))
            return 0;
        CVector* out = *array;
        for (int i = 0; i < npt; ++i) {
            double v[3];
            int left = FindKnotSpan(pars[i]), st2 = 0;
            s1227(def, 0, pars[i], &left, v, &st2);
            if (st2 < 0)
                continue;
            out[count++].Set(v[0], v[1], v[2]);
        }
    }
    AddCircleCrossings(def, c, std::fabs(arc.GetRadius()), array, capacity, count);
    return count;
}

int CSpline_type::IntersectSpline(CSpline_type& other, CVector** array, int* capacity)
{
    SISLCurve* a = GetDefinition();
    SISLCurve* b = other.GetDefinition();
    if (!a || !b)
        return 0;
    int npt = 0, st = 0;
    CSislDoubles pars1, pars2;
    CSislIntcurves curves;
    s1857(a, b, 1e-15, GEOM_TOL, &npt, pars1.Out(), pars2.Out(), curves.OutCount(), curves.OutList(), &st);
    int count = 0;
    if (st >= 0 && npt > 0 && pars1.Get()) {
        if (npt >= *capacity && !GrowIntersections(array, capacity, npt + 1))
            return 0;
        CVector* out = *array;
        for (int i = 0; i < npt; ++i) {
            double v[3];
            int left = FindKnotSpan(pars1[i]), st2 = 0;
            s1227(a, 0, pars1[i], &left, v, &st2);
            if (st2 < 0)
                continue;
            out[count++].Set(v[0], v[1], v[2]);
        }
    }
    AddCurveCrossings(a, b, array, capacity, count);
    // Every point is reported (counts are ints, nothing is dropped).
    return count;
}
