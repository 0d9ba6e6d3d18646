// Conversions between arcs, other elements and splines, and the spline intersections with
// arcs and splines.
#include <sisl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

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
    if (st < 0 || npt <= 0 || !pars.Get())
        return 0;
    if (npt >= *capacity && !GrowIntersections(array, capacity, std::max(npt + 1, *capacity + 100)))
        return 0;
    CVector* out = *array;
    int count = 0;
    for (int i = 0; i < npt; ++i) {
        double v[3];
        int left = FindKnotSpan(pars[i]), st2 = 0;
        s1227(def, 0, pars[i], &left, v, &st2);
        if (st2 < 0)
            continue;
        out[count++].Set(v[0], v[1], v[2]);
    }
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
    if (st < 0 || npt <= 0 || !pars1.Get())
        return 0;
    if (npt >= *capacity && !GrowIntersections(array, capacity, npt + 1))
        return 0;
    CVector* out = *array;
    int count = 0;
    for (int i = 0; i < npt; ++i) {
        double v[3];
        int left = FindKnotSpan(pars1[i]), st2 = 0;
        s1227(a, 0, pars1[i], &left, v, &st2);
        if (st2 < 0)
            continue;
        out[count++].Set(v[0], v[1], v[2]);
    }
    // Every point is reported (counts are ints, nothing is dropped).
    return count;
}
