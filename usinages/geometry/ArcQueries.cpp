// Arc queries: picking, point-on tests, parameters, projections, nearest and farthest points,
// plane tests, comparisons, intersections and two chain routines.
#include <algorithm>
#include <cmath>

#include "geometry/Arc_type.h"
#include "geometry/IntersectArray.h"
#include "geometry/Matrix44.h"
#include "geometry/Polyline_type.h"
#include "geometry/Predicates.h"
#include "geometry/Referentiel.h"
#include "geometry/Segment_type.h"
#include "geometry/Spline_type.h"
#include "geometry/VectorList.h"

namespace {

bool Near(const CVector& a, const CVector& b)
{
    return a.IsNear(b, GEOM_TOL2);
}

// A point at the centre has no direction to the circle; any other point has one, however
// near it is.
bool AtCentre(double distance)
{
    return !(distance > 1e-12);
}

}

CVector CArc_type::InPlane(const CVector& p)
{
    CVector n;
    GetNormal(n);
    CVector q = p;
    ProjectPointOnPlane(m_Centre, n, &q);
    return q;
}

// ---------------------------------------------------------------------------------------
// Picking

double CArc_type::PickDistance(const int pick[2], const CMatrix44* view, CVector* nearest, int aperture)
{
    CMatrix44 m;
    if (view)
        m = *view;
    if (CReferentiel* ref = m_Attributes.GetReferential())
        m = ref->GetLocalToWorld() * m;
    Update();
    CVector s, c;
    TransformPoint(m_Start, m, s);
    TransformPoint(m_Centre, m, c);
    const double r = std::fabs(m_Radius);
    const double rho = r * m.GetAxisLength(0);
    const double kappa = r / s.DistXY(c);
    const CVector p(pick[0], pick[1], 0.0);
    const double d = p.DistXY(c);
    if (rho < d - aperture)
        return d - rho;

    unsigned n = StepCount(kappa);
    if (n > ARC_BUFFER_POINTS - 1)
        n = ARC_BUFFER_POINTS;
    CVector* model = ArcPointBuffer();
    FillPoints(model, n);
    CVector screen[ARC_BUFFER_POINTS];
    for (unsigned i = 0; i < n; ++i) {
        TransformPoint(model[i], m, screen[i]);
        screen[i].z = 0.0;
    }
    double best = GEOM_UNSET;
    for (unsigned i = 0; i + 1 < n; ++i) {
        CVector q;
        ClampToSegment(screen[i], screen[i + 1], p, &q);
        const double dist = q.DistXY(p);
        if (dist < best) {
            best = dist;
            if (nearest) {
                CSegment_type flat(screen[i], screen[i + 1]);
                const double t = flat.GetParameter(&q);
                const CVector onModel = model[i] + (model[i + 1] - model[i]) * t;
                ProjectPoint2(&onModel, nearest);
            }
        }
    }
    return best;
}

// ---------------------------------------------------------------------------------------
// Point-on tests and parameters

BYTE CArc_type::IsPointOn(const CVector* p, BYTE checkEnds, double t)
{
    // A nearly straight arc (its middle within a tenth of the tolerance of its chord) is
    // tested as its chord; a closed arc (ends together) is not straight.
    if (!m_FullCircle && m_Start.Dist(m_End) >= t
        && m_Start.Dist(m_Middle) * SinAngle3P(m_Start, m_Middle, m_End) < 0.1 * t) {
        CSegment_type chord(m_Start, m_End);
        return chord.IsPointOn(p, checkEnds, t);
    }
    if (IsEqualTol(m_Start.z, m_End.z, t) && IsEqualTol(m_Start.z, m_Middle.z, t)
        && IsEqualTol(p->z, m_Start.z, t))
        return IsPointOnXY(p, checkEnds, t);
    if (checkEnds) {
        if (p->Dist(m_Start) < t)
            return 2;
        if (!m_FullCircle && p->Dist(m_End) < t)
            return 3;
    }
    if (std::fabs(p->Dist(m_Centre) - std::fabs(m_Radius)) > t)
        return 0;
    const double sweep = GetSweepAngle();
    if (m_FullCircle || IsEqual(sweep, GEOM_2PI))
        return 1;
    const CVector c = m_Centre;
    if (IsEqual(sweep, GEOM_PI)) {
        const CVector U = UnitVector(UnitVector(m_Middle - m_Start).Cross(UnitVector(m_End - m_Middle)));
        const CVector W = UnitVector(UnitVector(*p - m_Start).Cross(UnitVector(m_End - *p)));
        if (U.Dot(W) > 0.0)
            return 1;
        if (p->Dist(m_Start) < t)
            return 2;
        return p->Dist(m_End) < t ? 3 : 0;
    }
    double through;
    if (FootWithinChord(m_Start, m_End, *p))
        through = (m_End - c).AngleTo(*p - c) + (m_Start - c).AngleTo(*p - c);
    else
        through = GEOM_2PI - (m_Start - c).AngleTo(m_End - c);
    if (IsEqual(sweep, through))
        return 1;
    // Within the tolerance of an end, beyond it: at that end.
    if (p->Dist(m_Start) < t)
        return 2;
    return p->Dist(m_End) < t ? 3 : 0;
}

BYTE CArc_type::IsPointOnXY(const CVector* p, BYTE checkEnds, double t)
{
    if (checkEnds) {
        if (p->DistXY(m_Start) < t)
            return 2;
        if (!m_FullCircle && p->DistXY(m_End) < t)
            return 3;
    }
    const double r = std::fabs(m_Radius);
    Update();
    if (!(std::fabs(p->DistXY(m_Centre) - r) < t))
        return 0;
    // Within the tolerance of an end is at that end, even out of the sweep: a crossing
    // computed a hair beyond an end is still on the element.
    if (p->DistXY(m_Start) < t)
        return 2;
    if (!m_FullCircle && p->DistXY(m_End) < t)
        return 3;
    return IsInSweep(*p) ? 1 : 0;
}

double CArc_type::GetParameter(const CVector* p)
{
    if (!m_FullCircle && Near(*p, m_End))
        return 1.0;
    if (Near(*p, m_Start))
        return 0.0;
    Update();
    const CVector c = m_Centre;
    if (m_FullCircle) {
        const double t = (m_Start - c).AngleTo(*p - c) / GEOM_2PI;
        CVector q;
        GetPointAt(t, &q);
        return Near(q, *p) ? t : 1.0 - t;
    }
    CVector n;
    GetNormal(n);
    ComputeMiddle(&n);
    const double a = (m_Middle - c).AngleTo(*p - c);
    const double w = GetSweepAngle();
    if (w <= 0.0)
        return 0.0;
    const double t = a / w + 0.5;
    CVector q;
    GetPointAt(t, &q);
    return Near(q, *p) ? t : 0.5 - a / w;
}

void CArc_type::GetPointAt(double t, CVector* out)
{
    // Only the ends themselves are snapped: a parameter near an end is a point of the arc
    // near that end, and 0.0005 in parameter can be far along a long arc.
    if (t == 1.0) {
        *out = m_FullCircle ? m_Start : m_End;
        return;
    }
    if (t == 0.0) {
        *out = m_Start;
        return;
    }
    Update();
    CVector n;
    GetNormal(n);
    *out = m_Centre + RotateAboutAxis(m_Start - m_Centre, n, t * GetSweepAngle() * Sign(m_Radius));
}

// ---------------------------------------------------------------------------------------
// Projections, nearest and farthest points
//
// The point is taken into the arc's plane first, so that a point above or below the arc
// still finds its foot on the circle.

void CArc_type::ProjectPoint(const CVector* p, CVector* out, const CVector* ref, const double* target)
{
    const CVector r = ref ? *ref : *p;
    Update();
    const CVector c = m_Centre;
    if (AtCentre((*p - c).Length())) {
        *out = m_Start;
        return;
    }
    const CVector q = InPlane(*p);
    CVector v = q - c;
    const double R = std::fabs(m_Radius);
    if (m_FullCircle) {
        if (!IsHorizontal() || v.Length() <= 0.0) {
            v.SetLength(R);
            *out = c + v;
            return;
        }
    }
    if (v.Length() <= 0.0) {
        *out = m_Start;
        return;
    }
    v.SetLength(R);
    const CVector c1 = c + v, c2 = c - v;
    bool in1, in2;
    if (IsHorizontal()) {
        in1 = IsInSweep(c1);
        in2 = IsInSweep(c2);
    } else {
        auto inside = [&](const CVector& cand) {
            for (int k = 0; k < 2; ++k) {
                const CVector& a = k == 0 ? m_Start : m_Middle;
                const CVector& b = k == 0 ? m_Middle : m_End;
                CVector f = a;
                ProjectPointOnLine(a, b, cand, &f);
                if (PointOnSegment3D(a, b, f, 1, GEOM_TOL) != 0 && f.Dist(cand) < R)
                    return true;
            }
            return false;
        };
        in1 = inside(c1);
        in2 = inside(c2);
    }
    if (target) {
        *out = std::fabs(p->Dist(c1) - *target) <= std::fabs(p->Dist(c2) - *target) ? c1 : c2;
        return;
    }
    if (in1 != in2)
        *out = in1 ? c1 : c2;
    else
        *out = c1.Dist2(r) < c2.Dist2(r) ? c1 : c2;
}

void CArc_type::ProjectPoint2(const CVector* p, CVector* out)
{
    if (m_FullCircle) {
        ProjectPoint(p, out, nullptr, nullptr);
        return;
    }
    Update();
    const CVector c = m_Centre;
    if (AtCentre((*p - c).Length())) {
        *out = m_Start;
        return;
    }
    CVector v = InPlane(*p) - c;
    if (v.Length() <= 0.0) {
        *out = m_Start;
        return;
    }
    v.SetLength(std::fabs(m_Radius));
    const CVector c1 = c + v, c2 = c - v;
    *out = c1.Dist(*p) < c2.Dist(*p) ? c1 : c2;
}

void CArc_type::PerpendicularFoot(CVector p, CVector* out)
{
    Update();
    const CVector c = m_Centre;
    if (AtCentre(p.DistXY(c))) {
        *out = m_Start;
        return;
    }
    const double R = std::fabs(m_Radius);
    CVector v = InPlane(p) - c;
    if (v.Length() <= 0.0) {
        *out = m_Start;
        return;
    }
    v.SetLength(R);
    if (m_FullCircle) {
        *out = c + v;
        return;
    }
    const CVector c1 = c + v, c2 = c - v;
    bool in1, in2;
    if (IsHorizontal()) {
        in1 = IsInSweep(c1);
        in2 = IsInSweep(c2);
    } else {
        auto inside = [&](const CVector& cand) {
            for (int k = 0; k < 2; ++k) {
                const CVector& a = k == 0 ? m_Start : m_Middle;
                const CVector& b = k == 0 ? m_Middle : m_End;
                CVector f = a;
                ProjectPointOnLine(a, b, cand, &f);
                if (PointOnSegment3D(a, b, f, 1, GEOM_TOL) != 0 && f.Dist(cand) < R)
                    return true;
            }
            return false;
        };
        in1 = inside(c1);
        in2 = inside(c2);
    }
    if (in1 != in2)
        *out = in1 ? c1 : c2;
    else
        *out = c1.Dist(p) < c2.Dist(p) ? c1 : c2;
}

void CArc_type::NearestPoint(const CVector* p, CVector* out)
{
    Update();
    const CVector c = m_Centre;
    CVector n;
    GetNormal(n);
    const bool flat = IsFlat();
    CVector q = *p;
    if (flat) {
        q.z = c.z;
    } else if (!LinePlaneIntersect(c, n, *p, n, &q)) {
        q = *p;
    }
    CVector v = q - c;
    if (AtCentre(v.Length())) {
        *out = m_Start;
        return;
    }
    v.SetLength(std::fabs(m_Radius));
    CVector cand(c.x + v.x, c.y + v.y, flat ? c.z : c.z + v.z);
    if (IsPointOn(&cand, 0, GEOM_TOL) != 0) {
        *out = cand;
        return;
    }
    // The direction from the centre misses the arc: the distance to the circle grows with
    // the angle from that direction, so the nearer end is the nearest point of the arc.
    CVector e;
    GetEndPoint(e.x, e.y, e.z);
    *out = e.Dist(q) < m_Start.Dist(q) ? e : m_Start;
}

void CArc_type::FarthestPoint(const CVector* p, CVector* out)
{
    Update();
    const CVector c = m_Centre;
    CVector q = *p;  // the caller's point is left as it is
    q.z = c.z;
    CVector v = q - c;
    if (AtCentre(v.Length())) {
        *out = m_Start;
        return;
    }
    v.SetLength(std::fabs(m_Radius));
    const CVector cand(c.x - v.x, c.y - v.y, c.z);
    if (m_FullCircle || IsPointOn(&cand, 0, GEOM_TOL) != 0) {
        *out = cand;
        return;
    }
    CVector e;
    GetEndPoint(e.x, e.y, e.z);
    *out = e.Dist(q) > m_Start.Dist(q) ? e : m_Start;
}

void CArc_type::FarthestPointFromElem(const CGeometrie* other, CVector* out)
{
    if (!other)
        return;
    CGeometrie* o = const_cast<CGeometrie*>(other);
    CVector a, b, e;
    o->GetStartPoint(a.x, a.y, a.z);
    o->GetEndPoint(b.x, b.y, b.z);
    GetEndPoint(e.x, e.y, e.z);
    CVector fs = m_Start, fe = e;
    ProjectPointOnLine(a, b, m_Start, &fs);
    ProjectPointOnLine(a, b, e, &fe);
    const double ds = m_Start.Dist(fs), de = e.Dist(fe);
    *out = ds > de ? m_Start : e;
    double best = ds > de ? ds : de;
    Update();
    CVector fc = m_Centre;
    ProjectPointOnLine(a, b, m_Centre, &fc);
    CVector v = m_Centre - fc;
    v.SetLength(m_Radius);
    const CVector cands[2] = {m_Centre + v, m_Centre - v};
    for (const CVector& cand : cands) {
        const double d = cand.Dist(fc);
        if (IsPointOn(&cand, 0, GEOM_TOL) != 0 && d > best) {
            *out = cand;
            best = d;
        }
    }
}

// ---------------------------------------------------------------------------------------
// Planes and comparisons

bool CArc_type::IsInPlane(const CVector* q, const CVector* normal)
{
    CVector n;
    GetNormal(n);
    if (!(std::fabs(std::fabs(normal->Dot(n)) - 1.0) < 5e-7))
        return false;
    return PlaneDist(m_Centre, *q, *normal) <= GEOM_TOL;
}

bool CArc_type::IsFlat()
{
    if (m_FullCircle)
        return m_End.x * m_End.x + m_End.y * m_End.y < GEOM_TOL2;
    return IsEqual(m_Start.z, m_End.z) && IsEqual(m_Start.z, m_Middle.z);
}

bool CArc_type::IsSameAs(const CGeometrie* other)
{
    CArc_type* a = dynamic_cast<CArc_type*>(const_cast<CGeometrie*>(other));
    if (!a || !IsConcentric(*a, 0.0))
        return false;
    CVector e, oe;
    GetEndPoint(e.x, e.y, e.z);
    a->GetEndPoint(oe.x, oe.y, oe.z);
    return Near(m_Start, a->m_Start) && Near(e, oe);
}

int CArc_type::ClassifyPoint(const CVector& p, double tol)
{
    double x, y, z;
    GetCenter(x, y, z);
    const double d = p.Dist(m_Centre);
    const double r = std::fabs(m_Radius);
    if (std::fabs(d - r) < tol)
        return 2;
    return d < r ? 1 : 0;
}

bool CArc_type::IsSameCircleXY(CArc_type& other, double radiusDiff, double* diff)
{
    double x, y, z;
    GetCenter(x, y, z);
    other.GetCenter(x, y, z);
    if (!(m_Centre.DistXY(other.m_Centre) < GEOM_TOL))
        return false;
    const double a = std::fabs(std::fabs(m_Radius) - std::fabs(other.m_Radius));
    if (diff)
        *diff = a;
    if (IsEqual(radiusDiff, GEOM_UNSET))
        return true;
    return IsEqual(a, radiusDiff);
}

bool CArc_type::IsConcentric(CArc_type& other, double radiusDiff, double* diff)
{
    double x, y, z;
    GetCenter(x, y, z);
    other.GetCenter(x, y, z);
    if (!Near(m_Centre, other.m_Centre))
        return false;
    const double a = std::fabs(std::fabs(m_Radius) - std::fabs(other.m_Radius));
    if (diff)
        *diff = a;
    if (!IsEqual(radiusDiff, GEOM_UNSET) && !IsEqual(a, radiusDiff))
        return false;
    CVector n1, n2;
    GetNormal(n1);
    other.GetNormal(n2);
    return std::fabs(n1.Dot(n2) - 1.0) < 5e-7;
}

bool CArc_type::CoversArc(CGeometrie* other)
{
    CArc_type* e = dynamic_cast<CArc_type*>(other);
    if (!e)
        return false;
    const double s1 = GetSweepAngle();
    const double s2 = e->GetSweepAngle();
    if (m_FullCircle || IsEqual(s1, GEOM_2PI))
        return true;
    if (e->m_FullCircle || IsEqual(s2, GEOM_2PI))
        return false;
    if (IsPointOn(&e->m_Start, 1, GEOM_TOL) == 0)
        return false;
    const CVector U = UnitVector(m_Middle - m_Start).Cross(UnitVector(m_End - m_Middle));
    const CVector W = UnitVector(e->m_Middle - e->m_Start).Cross(UnitVector(e->m_End - e->m_Middle));
    const double wu = W.Dot(U);
    // Where E starts along this arc (the angle from this start in this arc's turning sense),
    // and whether E's sweep, run from there in its own sense, stays inside this sweep. An
    // angle within the tolerance of a full turn is this start itself.
    double cx, cy, cz;
    GetCenter(cx, cy, cz);
    const CVector c(cx, cy, cz), n = UnitVector(U);
    const CVector u0 = UnitVector(m_Start - c), v0 = n.Cross(u0);
    const CVector d = e->m_Start - c;
    const double r = std::fabs(m_Radius);
    const double tol = r > 0 ? GEOM_TOL / r : 5e-7;
    double phi = std::atan2(d.Dot(v0), d.Dot(u0));
    if (phi < 0)
        phi += GEOM_2PI;
    if (phi > GEOM_2PI - tol)
        phi -= GEOM_2PI;
    if (phi > s1 + tol)
        return false;
    if (wu > 0.0)
        return phi + s2 <= s1 + tol;
    if (wu < 0.0)
        return phi - s2 >= -tol;
    return false;
}

// ---------------------------------------------------------------------------------------
// Intersections (in XY)

int CSegment_type::IntersectCircle(CArc_type& arc, CVector* out)
{
    const double dx = m_End.x - m_Start.x, dy = m_End.y - m_Start.y;
    const double len = std::hypot(dx, dy);
    double cx, cy, cz;
    arc.GetCenter(cx, cy, cz);
    const double r = std::fabs(arc.GetRadius());
    const double wx = cx - m_Start.x, wy = cy - m_Start.y;
    // A segment shorter than the tolerance still has its line, as far as its ends' digits
    // give it one; without any, it is a point, which meets the circle where it lies within
    // the tolerance of it.
    if (!(len > 1e-13 * (1.0 + std::fabs(m_Start.x) + std::fabs(m_Start.y)))) {
        if (std::fabs(std::hypot(wx, wy) - r) >= GEOM_TOL)
            return 0;
        out[0] = CVector(m_Start.x, m_Start.y, cz);
        return 1;
    }
    // The line taken relative to its start, so that far from the origin nothing cancels.
    const CVector u(dx / len, dy / len, 0.0);
    const double along = wx * u.x + wy * u.y;
    const double d = std::fabs(u.x * wy - u.y * wx);
    if (d - r > GEOM_TOL)
        return 0;
    const CVector foot(m_Start.x + u.x * along, m_Start.y + u.y * along, cz);
    const double hh = (r - d) * (r + d);
    const double h = hh > 0.0 ? std::sqrt(hh) : 0.0;
    // Tangent when both crossings lie within half the tolerance of the foot: the foot then
    // stands for them on both elements.
    if (h < 0.5 * GEOM_TOL) {
        out[0] = foot;
        return 1;
    }
    out[0] = foot - u * h;
    out[1] = foot + u * h;
    return 2;
}

int CArc_type::IntersectCircle(CArc_type& other, CVector* out)
{
    double x, y, z;
    GetCenter(x, y, z);
    other.GetCenter(x, y, z);
    const CVector c = m_Centre, ce = other.m_Centre;
    const CVector delta(ce.x - c.x, ce.y - c.y, 0.0);
    const double D = delta.LengthXY();
    const double R1 = std::fabs(m_Radius), R2 = std::fabs(other.m_Radius);
    // Centres closer than the tolerance are one centre, unless a circle is smaller than that
    // distance (circles of radius below the tolerance touch with their centres that close).
    if (D < 1e-12 || (D < GEOM_TOL && D < std::min(R1, R2)))
        return 0;
    if (R1 + R2 + GEOM_TOL < D || D + GEOM_TOL < std::fabs(R1 - R2))
        return 0;
    // The foot of the common chord on the line of centres, at distance a from c, and the
    // half chord h.
    const CVector u = delta * (1.0 / D);
    const double a = 0.5 * (D + (R1 - R2) * (R1 + R2) / D);
    const double hh = (R1 - a) * (R1 + a);
    const double h = hh > 0.0 ? std::sqrt(hh) : 0.0;
    CVector base = c + u * a;
    base.z = c.z;
    if (!(hh > 0.0)) {
        // Apart by less than the tolerance: halfway between the circles' nearest points on
        // the line of centres (outside each other, or one inside the other).
        double s1 = 1.0, s2 = -1.0;  // outside each other
        if (D < std::max(R1, R2)) {
            s1 = R1 >= R2 ? 1.0 : -1.0;  // nested: both on the far side of the larger centre
            s2 = s1;
        }
        out[0] = (c + u * (s1 * R1) + ce + u * (s2 * R2)) * 0.5;
        out[0].z = c.z;
        return 1;
    }
    // Tangent when both crossings lie within half the tolerance of the chord's foot, which
    // then lies within the tolerance of both circles.
    if (h < 0.5 * GEOM_TOL) {
        out[0] = base;
        return 1;
    }
    const CVector n(u.y, -u.x, 0.0);
    out[0] = base - n * h;
    out[1] = base + n * h;
    return 2;
}

int CArc_type::IntersectPolyline(const CPolyline_type& poly, CVector** array, int* capacity)
{
    int count = 0;
    const CVector* pts = poly.GetPointArray();
    for (UINT i = 1; i < poly.GetCount(); ++i) {
        CSegment_type edge(pts[i - 1], pts[i]);
        CVector found[2];
        const int n = edge.IntersectCircle(*this, found);
        for (int k = 0; k < n; ++k) {
            if (PointOnSegment3D(pts[i - 1], pts[i], found[k], 0, GEOM_TOL) == 0
                || IsPointOn(&found[k], 0, GEOM_TOL) == 0)
                continue;
            if (!GrowIntersections(array, capacity, count + 1))
                return count;
            (*array)[count++] = found[k];
        }
    }
    return count;
}

// ---------------------------------------------------------------------------------------
// Chains

namespace {

// The polyline that an element follows: a spline's own, or the element itself for polylines
// and polylines with tool axes.
const CPolyline_type* PolylineOf(CGeometrie& e)
{
    const BYTE type = e.GetType();
    if (type == 8)
        return static_cast<CSpline_type&>(e).GetPolyline();
    // Segments and arcs (the only elements of types 2 and 3) are no polylines.
    if (type == 2 || type == 3)
        return nullptr;
    return dynamic_cast<const CPolyline_type*>(&e);
}

}

signed char Elem_TurnDirection(CGeometrie& a, CGeometrie& b)
{
    CVector da, db;
    CVector* buffer = ArcPointBuffer();
    if (a.GetType() == 3) {
        static_cast<CArc_type&>(a).FillPoints(buffer, 10);
        da = buffer[9] - buffer[8];
    } else if (const CPolyline_type* p = PolylineOf(a); p && p->GetCount() >= 2) {
        da = p->GetPoint(p->GetCount() - 1) - p->GetPoint(p->GetCount() - 2);
    } else {
        a.GetEndDirection(da.x, da.y, da.z);
    }
    if (b.GetType() == 3) {
        static_cast<CArc_type&>(b).FillPoints(buffer, 10);
        db = buffer[0] - buffer[1];
    } else if (const CPolyline_type* p = PolylineOf(b); p && p->GetCount() >= 2) {
        db = p->GetPoint(0) - p->GetPoint(1);
    } else {
        b.GetStartDirection(db.x, db.y, db.z);
    }
    db = db * -1.0;
    const double x = db.x * da.y - db.y * da.x;
    if (std::fabs(x) < 0.00005)
        return 0;
    return x < 0.0 ? 1 : -1;
}

int CollectRunPoints(const CTypedPtrList<CPtrList, CGraphicElem*>& list, int first, int n,
                     std::vector<CVector>& out, CVector* min, CVector* max)
{
    out.clear();
    if (n <= 0)
        return 0;
    // A segment gives one point, an arc nine.
    out.reserve(2 * static_cast<size_t>(n));
    POSITION pos = first >= 0 ? list.FindIndex(first) : nullptr;
    bool havePrevious = false;
    CVector previousEnd(0, 0, 0);
    for (int k = 0; k < n; ++k) {
        CGeometrie* e = pos ? AsGeom(list.GetNext(pos)) : nullptr;
        if (!e) {
            out.clear();
            return 0;
        }
        CVector s;
        e->GetStartPoint(s.x, s.y, s.z);
        if (havePrevious && s.Dist(previousEnd) > GEOM_TOL) {
            out.clear();
            return 0;
        }
        if (min && max) {
            CVector lo, hi;
            e->GetBoundingBox(&lo, &hi);
            min->Set(std::min(min->x, lo.x), std::min(min->y, lo.y), std::min(min->z, lo.z));
            max->Set(std::max(max->x, hi.x), std::max(max->y, hi.y), std::max(max->z, hi.z));
        }
        if (e->GetType() == 3) {
            CVector pts[10];
            static_cast<CArc_type*>(e)->FillPoints(pts, 10);
            out.insert(out.end(), pts + 1, pts + 10);
        } else if (const CPolyline_type* p = PolylineOf(*e)) {
            for (UINT i = 1; i < p->GetCount(); ++i)
                out.push_back(p->GetPoint(i));
        } else if (e->GetType() == 2) {
            CVector end;
            e->GetEndPoint(end.x, end.y, end.z);
            out.push_back(end);
        }
        e->GetEndPoint(previousEnd.x, previousEnd.y, previousEnd.z);
        havePrevious = true;
    }
    return 1;
}

int CollectRunPoints(const CTypedPtrList<CPtrList, CGraphicElem*>& list, int first, int n, CVectorList& out)
{
    DeletePtrList(out);
    std::vector<CVector> points;
    if (!CollectRunPoints(list, first, n, points))
        return 0;
    for (const CVector& p : points)
        out.AddTail(new CVector(p));
    return 1;
}
