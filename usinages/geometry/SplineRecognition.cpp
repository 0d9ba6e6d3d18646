// Recognition of lines and circles in splines, projection onto planes, radius of curvature,
// small pole edits, and the fitted element of a polyline's points.
#include <sisl.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "geometry/Arc_type.h"
#include "geometry/Polyline_type.h"
#include "geometry/Predicates.h"
#include "geometry/Segment_type.h"
#include "geometry/Spline_type.h"

namespace {

// Centre of the arc through three points.
CVector CentreOf3Points(const CVector& a, const CVector& b, const CVector& c)
{
    // The points must not be collinear, as the centre is read from the arc they define.
    CArc_type arc(a, b, c);
    CVector centre(0, 0, 0);
    arc.GetCenter(centre.x, centre.y, centre.z);
    return centre;
}

// The full circle through p about the centre (SetByCentre with equal ends).
CArc_type* FullCircleAbout(const CVector& p, const CVector& centre)
{
    CArc_type* circle = new CArc_type();
    circle->SetByCentre(p, p, 1, centre);
    return circle;
}

}  // namespace

int CSpline_type::IsStraight() const
{
    // The test runs on the polyline, not on the poles, so a spline whose polyline is missing or
    // has fewer than two points counts as not straight.
    const UINT m = m_Polyline ? m_Polyline->GetCount() : 0;
    if (m < 2)
        return 0;
    if (m == 2)
        return 1;
    const CVector a = m_Polyline->GetPoint(0), b = m_Polyline->GetPoint(m - 1);
    for (UINT i = 0; i < m; ++i)
        if (DistPointLine3D(m_Polyline->GetPoint(i), a, b) >= GEOM_TOL)
            return 0;
    return 1;
}

// Picks three well separated polyline points, builds the circle through them and requires the
// whole polyline to lie within tol of it. The outputs normal, centre, radius and three are written
// on success only, and the first three may be null or left out by the caller. poleNormal tells
// whether normal came from the poles; it can be true even when the test fails.
int CSpline_type::CircleTest(CVector* normal, CVector* centre, double* radius, double tol,
                             CVector three[3], bool* poleNormal)
{
    *poleNormal = false;
    const UINT m = m_Polyline ? m_Polyline->GetCount() : 0;
    if (m < 3)
        return 0;
    CVector n(0, 0, 0);
    if (!IsPointDefined() && m_Poles.GetCount() > 3) {
        const std::vector<C4dVector*> poles = PoleArray();
        auto pos = [&poles](size_t i) { return CVector(poles[i]->x, poles[i]->y, poles[i]->z); };
        n = (pos(1) - pos(0)).Cross(pos(2) - pos(1));
        for (size_t i = 3; i < poles.size(); ++i)
            if ((pos(i) - pos(0)).Dot(n) > tol)
                return 0;
        *poleNormal = true;
    }
    const CPolyline_type& pl = *m_Polyline;
    const CVector p0 = pl.GetPoint(0), pLast = pl.GetPoint(m - 1);
    CArc_type candidate;
    CVector a = p0, b, d;
    // On a closed curve the first and last points coincide and cannot both define the circle, so
    // two other points are searched for.
    if (p0.Dist(pLast) < GEOM_TOL) {
        // The second point starts at the middle and moves on while it falls on the start point.
        UINT ib = m / 2;
        while (ib < m && pl.GetPoint(ib).Dist(p0) < GEOM_TOL)
            ++ib;
        if (ib >= m)
            return 0;
        b = pl.GetPoint(ib);
        bool found = false;
        // Counts down from m - 1 to 0; the test before the decrement keeps the unsigned index from
        // wrapping. With 9 points, index 8 repeats the start and is passed over, so index 7 is the
        // usual third point.
        for (UINT i = m; i-- > 0;) {
            const CVector& q = pl.GetPoint(i);
            if (q.Dist(p0) >= GEOM_TOL && q.Dist(b) >= GEOM_TOL) {
                d = q;
                found = true;
                break;
            }
        }
        // Three nearly collinear points would give a huge, unstable radius, so they are refused by
        // the sine of their angle.
        if (!found || SinAngle3P(a, b, d) < GEOM_TOL_SINE)
            return 0;
        candidate.SetByCentre(p0, p0, 1, CentreOf3Points(a, b, d));
    } else {
        b = pl.GetPoint(m / 2);
        d = pLast;
        if (SinAngle3P(a, b, d) < GEOM_TOL_SINE)
            return 0;
        candidate.SetBy3Points(a, b, d);
    }
    // The size alone serves for the distance test; the radius handed to the caller keeps the
    // candidate's sign.
    const double r = std::fabs(candidate.GetRadius());
    CVector c(0, 0, 0);
    candidate.GetCenter(c.x, c.y, c.z);
    for (UINT i = 0; i < m; ++i)
        if (std::fabs(pl.GetPoint(i).Dist(c) - r) >= tol)
            return 0;
    // Without a normal from the poles the caller's vector stays untouched, so callers preset it or
    // compute their own.
    if (normal && *poleNormal) {
        n.Normalize();
        *normal = n;
    }
    if (centre)
        *centre = c;
    if (radius)
        *radius = candidate.GetRadius();
    three[0] = a;
    three[1] = b;
    three[2] = d;
    return 1;
}

int CSpline_type::IsCircle(CVector* normal, CVector* centre, double* radius, double tol)
{
    // The three points and the flag are dropped here, so a caller cannot tell whether normal was
    // written and should give it a value beforehand.
    CVector three[3];
    bool poleNormal = false;
    return CircleTest(normal, centre, radius, tol, three, &poleNormal);
}

// Returns null for a spline shorter than GEOM_TOL, a new segment or arc when one fits, and
// otherwise this spline itself. The caller must compare the result with the spline before deleting
// either.
CGeometrie* CSpline_type::ReduceToPrimitive()
{
    if (GetLength() < GEOM_TOL)
        return nullptr;
    if (IsStraight()) {
        CSegment_type* seg = new CSegment_type(m_Polyline->GetPoint(0), m_Polyline->GetPoint(m_Polyline->GetCount() - 1));
        seg->GetAttributes().CopyFrom(m_Attributes);
        return seg;
    }
    CVector n(0, 0, 1), c(0, 0, 0), three[3];
    double r = 0.0;
    bool poleNormal = false;
    if (!CircleTest(&n, &c, &r, GEOM_TOL, three, &poleNormal))
        return this;
    const UINT m = m_Polyline->GetCount();
    const CVector first = m_Polyline->GetPoint(0), last = m_Polyline->GetPoint(m - 1);
    CArc_type* arc;
    // Coincident ends make a full circle from centre and normal, since first, middle and last
    // would hold only two distinct points.
    if (first.IsNear(last, GEOM_TOL2)) {
        // Without a pole plane the circle's plane is that of the three points that chose it,
        // taken in the order of travel.
        if (!poleNormal)
            PlaneNormal3P(three[0], three[1], three[2], &n);
        arc = new CArc_type();
        arc->SetCircle(first, c, n);
    } else {
        // Points too close for an arc leave the spline as it is.
        arc = Arc_From_3Points(first, m_Polyline->GetPoint(m / 2), last);
        if (!arc)
            return this;
    }
    arc->GetAttributes().CopyFrom(m_Attributes);
    return arc;
}

// Tries a segment, then an arc, then a spline, and returns a new element that the caller owns; the
// polyline is not changed. Fewer than two points give null.
CGeometrie* CPolyline_type::ToFittedElement()
{
    if (m_Count < 2)
        return nullptr;
    // Points repeating the one before are left out (SISL fits no spline through them).
    std::vector<CVector> pts;
    // The distance is taken from the last point kept, not from the previous point, so a run of
    // tiny steps still yields a point once it has moved GEOM_TOL away.
    for (UINT i = 0; i < m_Count; ++i)
        if (pts.empty() || pts.back().Dist(m_Points[i]) >= GEOM_TOL)
            pts.push_back(m_Points[i]);
    // When all points fall together only the first is kept; the last one is added back so that a
    // very short segment results.
    if (pts.size() < 2)
        pts.push_back(m_Points[m_Count - 1]);
    const UINT m = static_cast<UINT>(pts.size());
    CGeometrie* result = nullptr;
    CArc_type* through = nullptr;
    if (m == 3) {
        // Collinear points make no arc (the arc they gave was the zero arc at the origin): the
        // spline through them, or its segment.
        through = new CArc_type();
        if (!through->SetBy3Points(pts[0], pts[1], pts[2])) {
            delete through;
            through = nullptr;
        }
    }
    if (m == 2) {
        result = new CSegment_type(pts[0], pts[1]);
    } else if (through) {
        result = through;
    } else {
        CSpline_type* spline = new CSpline_type(pts.data(), static_cast<int>(m));
        const CPolyline_type* pl = spline->GetPolyline();
        const UINT n = pl ? pl->GetCount() : 0;
        if (n >= 2 && spline->IsStraight()) {
            // The ends are read from the spline's own polyline, so the spline can only be deleted
            // afterwards.
            result = new CSegment_type(pl->GetPoint(0), pl->GetPoint(n - 1));
            delete spline;
        } else if (CArc_type* arc = n >= 3 && spline->IsCircle(nullptr, nullptr, nullptr, GEOM_TOL)
                       ? Arc_From_3Points(pl->GetPoint(0), pl->GetPoint(n / 2), pl->GetPoint(n - 1))
                       : nullptr) {
            result = arc;
            delete spline;
        } else {
            result = spline;
        }
    }
    // Whichever element was chosen takes over the polyline's attributes here.
    result->GetAttributes().CopyFrom(m_Attributes);
    return result;
}

CGeometrie* CSpline_type::ProjectOnPlane(CVector planePoint, CVector normal)
{
    // The work is done on a duplicate, so this spline keeps its shape. The result is a new element
    // in every case, owned by the caller.
    CSpline_type* dup = DuplicateImpl(false);
    dup->m_LengthValid = 0;
    if (!dup->IsPointDefined()) {
        POSITION pos = dup->m_Poles.GetHeadPosition();
        while (pos) {
            C4dVector* p = dup->m_Poles.GetNext(pos);
            CVector v(p->x, p->y, p->z);
            // Only x, y and z of the pole change; the knots stay as they were duplicated.
            ProjectPointOnPlane(planePoint, normal, &v);
            p->x = v.x;
            p->y = v.y;
            p->z = v.z;
        }
        dup->ShapeChanged();
        dup->UpdatePolyline();
    } else if (dup->m_Polyline) {
        for (UINT i = 0; i < dup->m_Polyline->GetCount(); ++i) {
            CVector v = dup->m_Polyline->GetPoint(i);
            ProjectPointOnPlane(planePoint, normal, &v);
            dup->m_Polyline->SetPoint(i, v);
        }
        dup->InvalidateCaches();
    }
    const CPolyline_type* pl = dup->m_Polyline.get();
    const UINT m = pl ? pl->GetCount() : 0;
    CGeometrie* result = dup;
    // Projection can flatten a curve into a line or a circle, so the simpler forms are tried on
    // the projected polyline.
    if (dup->IsStraight()) {
        result = new CSegment_type(pl->GetPoint(0), pl->GetPoint(m - 1));
    } else if (dup->IsCircle(nullptr, nullptr, nullptr, GEOM_TOL)) {
        const CVector first = pl->GetPoint(0), last = pl->GetPoint(m - 1);
        // The last point repeats the first here, so the one before it serves as third point: with
        // 9 points, indices 0, 4 and 7.
        if (first.Dist(last) < GEOM_TOL)
            result = FullCircleAbout(first, CentreOf3Points(first, pl->GetPoint(m / 2), pl->GetPoint(m - 2)));
        else if (CArc_type* arc = Arc_From_3Points(first, pl->GetPoint(m / 2), last))
            result = arc;
    }
    // The segment or arc no longer needs the duplicate's points once built. When no arc could be
    // made, the duplicate itself is returned.
    if (result != dup)
        delete dup;
    return result;
}

// An arc-kind spline measures from its start to m_Special, a point-defined one uses the arc
// through three neighbouring points, and the others ask SISL at the nearest parameter. The result
// is 0 when no radius can be determined.
double CSpline_type::GetRadiusAt(CVector p)
{
    if (m_Kind == SPLINE_KIND_ARC) {
        CVector s(0, 0, 0);
        GetStartPoint(s.x, s.y, s.z);
        return s.Dist(m_Special);
    }
    if (IsPointDefined()) {
        const UINT m = m_Polyline ? m_Polyline->GetCount() : 0;
        if (m <= 2)
            return 0.0;
        UINT best = 1;
        double bestDist = GEOM_UNSET;
        for (UINT i = 1; i < m; ++i) {
            const CVector& a = m_Polyline->GetPoint(i - 1);
            const CVector& b = m_Polyline->GetPoint(i);
            // ProjectPointOnLine leaves f untouched for an edge of almost no length, so it must
            // start with a usable point.
            CVector f = a;
            ProjectPointOnLine(a, b, p, &f);
            // Feet beyond an edge's ends do not count. If no edge qualifies, best stays 1 and the
            // first three points are used.
            if (PointOnSegment3D(a, b, f, 0, GEOM_TOL) == 0)
                continue;
            const double d = f.Dist(p);
            if (d < bestDist) {
                bestDist = d;
                best = i;
            }
        }
        // The last edge has no point after it: the arc then runs through its last three points.
        if (best + 1 >= m)
            best = m - 2;
        CArc_type arc(m_Polyline->GetPoint(best - 1), m_Polyline->GetPoint(best), m_Polyline->GetPoint(best + 1));
        return std::fabs(arc.GetRadius());
    }
    CVector q;
    double t = GEOM_UNSET;
    FindNearestParam(&p, &q, &t, nullptr, nullptr);
    SISLCurve* def = GetDefinition();
    // t still holding GEOM_UNSET means that no nearest parameter was found.
    if (t == GEOM_UNSET || !def)
        return 0.0;
    int left = FindKnotSpan(t);
    // Position and first derivative in three dimensions take six doubles.
    double der[6], curv[3], radius = 0.0;
    int st = 0;
    s1226(def, 1, t, &left, der, curv, &radius, &st);
    // A negative SISL status is an error; a positive one is only a warning, and the radius is
    // kept.
    return st < 0 ? 0.0 : radius;
}

void CSpline_type::RampZ(double dz0, CVector startDir, double dz1, CVector endDir)
{
    const std::vector<C4dVector*> poles = PoleArray();
    const size_t n = poles.size();
    if (n == 0)
        return;
    for (size_t i = 0; i < n; ++i) {
        // A single pole takes the start's rise.
        const double f = n > 1 ? static_cast<double>(i) / static_cast<double>(n - 1) : 0.0;
        // dz1 comes on top of dz0 at the far end. With 5 poles, dz0 = 2 and dz1 = 4, the rises are
        // 2, 3, 4, 5 and 6.
        poles[i]->z += dz0 + f * dz1;
    }
    auto pos = [&poles](size_t i) { return CVector(poles[i]->x, poles[i]->y, poles[i]->z); };
    // The vector's length only switches this step on; its z component sets the climb. The second
    // pole keeps its x and y and is put v.Length() * startDir.z above the first: with a distance
    // of 5 and z = 0.5, that is 2.5. The ramp must come first, as v includes the new heights.
    if (startDir.Length() > GEOM_TOL && n >= 2) {
        const CVector v = pos(1) - pos(0);
        const CVector p = pos(0) + CVector(v.x, v.y, v.Length() * startDir.z);
        poles[1]->x = p.x;
        poles[1]->y = p.y;
        poles[1]->z = p.z;
    }
    if (endDir.Length() > GEOM_TOL) {
        // The end is worked backwards from the last pole, so the direction is reversed: a climb of
        // 0.5 puts the second to last pole below the last one.
        endDir = endDir * -1.0;
        if (n >= 2) {
            const CVector v = pos(n - 2) - pos(n - 1);
            const CVector p = pos(n - 1) + CVector(v.x, v.y, v.Length() * endDir.z);
            poles[n - 2]->x = p.x;
            poles[n - 2]->y = p.y;
            poles[n - 2]->z = p.z;
        }
    }
    // The poles were changed in place through their pointers, so the spline must be told and its
    // polyline rebuilt.
    ShapeChanged();
    UpdatePolyline();
}

void CSpline_type::MoveSecondPole(CVector offset)
{
    const std::vector<C4dVector*> poles = PoleArray();
    if (poles.size() < 2)
        return;
    // The offset counts from the first pole and replaces the old position of the second; it is not
    // added to it. Equal to a new start tangent on a clamped spline.
    poles[1]->x = poles[0]->x + offset.x;
    poles[1]->y = poles[0]->y + offset.y;
    poles[1]->z = poles[0]->z + offset.z;
    ShapeChanged();
    UpdatePolyline();
}

void CSpline_type::MoveSecondToLastPole(CVector offset)
{
    const std::vector<C4dVector*> poles = PoleArray();
    const size_t n = poles.size();
    if (n < 2)
        return;
    // The offset counts from the last pole, so it points back into the curve, against the
    // direction of travel.
    poles[n - 2]->x = poles[n - 1]->x + offset.x;
    poles[n - 2]->y = poles[n - 1]->y + offset.y;
    poles[n - 2]->z = poles[n - 1]->z + offset.z;
    ShapeChanged();
    UpdatePolyline();
}
