// Arc edits and conversions: moving the ends, extending, offsets, splitting, the
// complementary arc, radius change, polyline, flat and projected copies.
#include <cmath>
#include <cstdlib>

#include "geometry/Arc_type.h"
#include "geometry/Polyline_type.h"
#include "geometry/Predicates.h"

// Moves the start and keeps the centre. The point is stored as given, without being projected onto
// the circle, so it should already lie on it. The normal is read before any point changes, and
// that same normal guides each new middle.
void CArc_type::SetStartPoint(double x, double y, double z)
{
    Update();
    CVector n;
    GetNormal(n);
    const CVector s(x, y, z);
    m_Start = s;
    if (m_FullCircle) {
        // The circle becomes a closed arc at the new start.
        m_End = s;
        ComputeMiddle(&n);  // opposite the start
        m_End = m_Middle;
        m_FullCircle = 0;
        ComputeMiddle(&n);  // a quarter turn from the start
        m_End = s;
    } else {
        ComputeMiddle(&n);
    }
    ComputeAngles();
    m_CentreDirty = 0;
    InvalidateCaches();
}

// Mirrors SetStartPoint: the centre is kept and the point is stored as given. A full circle
// becomes a closed arc that starts and ends at the new point, with its middle a quarter turn away.
void CArc_type::SetEndPoint(double x, double y, double z)
{
    Update();
    CVector n;
    GetNormal(n);
    const CVector e(x, y, z);
    if (m_FullCircle) {
        m_Start = e;
        m_End = e;
        ComputeMiddle(&n);  // opposite the new end
        m_Start = m_Middle;
        m_FullCircle = 0;
        ComputeMiddle(&n);
        m_Start = e;
        // The sign of the radius carries the turning sense. It is made positive first, then
        // negated if the resulting normal opposes the one saved at the top, so the arc keeps
        // turning as before.
        m_Radius = std::fabs(m_Radius);
        CVector now;
        GetNormal(now);
        if (now.Dot(n) < 0.0)
            m_Radius = -m_Radius;
    } else {
        m_End = e;
        ComputeMiddle(&n);
    }
    ComputeAngles();
    m_CentreDirty = 0;
    InvalidateCaches();
}

// Lengthens the arc by d measured along the curve, or shortens it when d is negative. GetPointAt
// accepts parameters outside 0 to 1: for a length of 20 and d = 5, the new end is at 1.25 and the
// new start would be at -0.25. An arc without length is left alone, as d / len would be undefined.
void CArc_type::Extend(BYTE atStart, double d)
{
    if (IsEqual(d, 0.0))
        return;
    const double len = GetLength();
    if (!(len > 0.0))
        return;
    CVector p;
    if (atStart) {
        GetPointAt(-d / len, &p);
        SetStartPoint(p.x, p.y, p.z);
    } else {
        GetPointAt(1.0 + d / len, &p);
        SetEndPoint(p.x, p.y, p.z);
    }
}

// The distance is added to the signed radius, so the same d enlarges an arc of positive radius and
// shrinks one of negative radius: with d = 4, 10 becomes 14 and -10 becomes -6. A false result
// means nothing was changed.
bool CArc_type::Offset(double d, BYTE allowFlip)
{
    if (IsEqual(d, 0.0))
        return true;
    const double r = m_Radius;
    const double l = r + d;
    // A radius of (nearly) 0 would put every point on the centre, flip or not.
    if (std::fabs(l) < 5e-7)
        return false;
    if (!allowFlip && ((l < 0.0 && 0.0 < r) || (r < 0.0 && 0.0 < l)))
        return false;
    Update(false, true);
    const CVector c = m_Centre;
    CVector u = m_Start - c, v = m_End - c, w = m_Middle - c;
    m_Radius = l;
    double len = std::fabs(l);
    const bool flipped = Sign(l) != Sign(r);
    // When the radius passes through zero, the points go to the opposite side of the centre. With
    // r = 3 and d = -5 the signed radius is -2, and a start 3 to the right of the centre ends up 2
    // to its left.
    if (allowFlip && flipped)
        len = -len;
    u.SetLength(len);
    w.SetLength(len);
    m_Start = c + u;
    m_Middle = c + w;
    // On a full circle m_End is no point of the curve (IsFlat() tests its x and y against zero),
    // so it must not be scaled.
    if (!m_FullCircle) {
        v.SetLength(len);
        m_End = c + v;
    }
    InvalidateCaches();
    // Scaling about the centre keeps the directions of the points, so the angles need recomputing
    // only after a flip.
    if (flipped)
        ComputeAngles();
    return true;
}

// Equal offsets of a flat arc give a true arc. Otherwise the distance varies from d1 to d2 or the
// arc is tilted, and the result is built from a polyline through points of the arc. The caller
// owns the new element.
CGeometrie* CArc_type::OffsetCopyTapered(double z, double d1, double d2)
{
    if (IsEqual(d1, d2) && IsFlat()) {
        CGeometrie* copy = Duplicate();
        copy->Offset(d1, 1);
        copy->SetZ(z);
        return copy;
    }
    unsigned n = StepCount(GEOM_TOL);
    if (n == 0)
        n = 2;
    CVector* pts = static_cast<CVector*>(std::calloc(n, sizeof(CVector)));
    if (!pts)
        return nullptr;
    FillPoints(pts, n);
    CPolyline_type* poly = new CPolyline_type(n, pts);
    std::free(pts);
    CGeometrie* result = poly->OffsetCopyTapered(z, d1, d2);
    delete poly;

    // The ends are then set from real arc offsets, d1 at the start and d2 at the end, so they
    // follow the arc's own radii rather than the first and last chords.
    CVector s1, e2;
    CGeometrie* a1 = Duplicate();
    a1->Offset(d1, 1);
    a1->GetStartPoint(s1.x, s1.y, s1.z);
    delete a1;
    CGeometrie* a2 = Duplicate();
    a2->Offset(d2, 1);
    a2->GetEndPoint(e2.x, e2.y, e2.z);
    delete a2;
    result->SetStartPoint(s1.x, s1.y, z);
    result->SetEndPoint(e2.x, e2.y, z);
    return result;
}

// On success this arc becomes the part before p, and the part after it is returned for the caller
// to own.
CGeometrie* CArc_type::SplitAtPoint(const CVector* p, double tol)
{
    // Only 1, a point inside the arc, is accepted; the codes 2 and 3 for the ends would leave an
    // empty part.
    if (IsPointOn(p, 0, tol) != 1)
        return nullptr;
    const double len = GetLength();
    if (m_FullCircle) {
        m_End = m_Start;
        m_FullCircle = 0;
    }
    // The first part is worked on a copy on the stack: only the second outlives the call.
    CArc_type a1;
    a1.Copy(*this);
    CArc_type* a2 = static_cast<CArc_type*>(Duplicate());
    a1.SetEndPoint(p->x, p->y, p->z);
    a2->SetStartPoint(p->x, p->y, p->z);
    const double l1 = a1.GetLength(), l2 = a2->GetLength();
    // The sum exposes a part that runs the wrong way round. On a circle of circumference 40,
    // cutting an arc of length 10 at 4 gives 4 + 6 = 10, whereas a wrong second part of 34 would
    // give 38 and be refused.
    if (l1 >= GEOM_TOL && l2 >= GEOM_TOL && l1 + l2 <= len + GEOM_TOL) {
        Copy(a1);
        m_BoxValid = 0;
        return a2;
    }
    delete a2;
    return nullptr;
}

// Keeps both ends and the centre but takes the other way round the circle, so the radius changes
// sign and the middle moves to the opposite side. A full circle has no remainder and is left
// unchanged.
void CArc_type::MakeComplementary()
{
    if (m_FullCircle)
        return;
    Update();
    const double w = GetSweepAngle();
    m_Radius = -m_Radius;
    const CVector c = m_Centre;
    CVector v = (m_Start + m_End) * 0.5 - c;
    v.SetLength(std::fabs(m_Radius));
    // At a half turn the chord's midpoint is the centre, so v has no direction and the old middle
    // is mirrored instead. Otherwise the new middle lies on the chord's side if the old sweep
    // exceeded a half turn, and opposite if not: a quarter arc gets its middle beyond the centre.
    if (IsEqual(w, GEOM_PI))
        m_Middle = c * 2.0 - m_Middle;
    else if (w > GEOM_PI)
        m_Middle = c + v;
    else
        m_Middle = c - v;
    ComputeAngles();
    m_CentreDirty = 0;
    InvalidateCaches();
}

void CArc_type::SetRadius(double x)
{
    // Only magnitudes are compared, so asking for the present size leaves the arc and its sign
    // untouched.
    if (IsEqual(std::fabs(x), std::fabs(m_Radius)))
        return;
    m_Radius = -x * Sign(m_Radius);
    double cx, cy, cz;
    GetCenter(cx, cy, cz);
    const CVector c = m_Centre;
    const double r = m_Radius;
    if (m_FullCircle) {
        m_Start.Set(c.x + r, c.y, c.z);
        m_Middle.Set(c.x - r, c.y, c.z);
    } else {
        auto moved = [&](const CVector& p) {
            CVector v = p - c;
            v.SetLength(r);
            return c + v;
        };
        m_Start = moved(m_Start);
        m_End = moved(m_End);
        m_Middle = moved(m_Middle);
    }
    InvalidateCaches();
}

CPolyline_type* CArc_type::ToPolyline(double chordTol)
{
    if (GetLength() < GEOM_TOL)
        return nullptr;
    // Two points are the least that make a polyline, so a step count of 0 is raised to 2.
    unsigned n = StepCount(chordTol);
    if (n == 0)
        n = 2;
    CVector* pts = nullptr;
    GetPoints(static_cast<int>(n), &pts);
    if (!pts)
        return nullptr;
    CPolyline_type* poly = new CPolyline_type(n, pts);
    // The buffer filled by GetPoints is released with free, so it has to come from the malloc
    // family, not from new[].
    std::free(pts);
    poly->GetAttributes().CopyFrom(m_Attributes);
    return poly;
}

CGeometrie* CArc_type::DuplicateFlat()
{
    if (IsFlat()) {
        CGeometrie* copy = Duplicate();
        copy->SetZ(0.0);
        return copy;
    }
    // Seen from above, a tilted circle is an ellipse, so it cannot stay an arc.
    return DuplicateFlatTilted();
}

CGeometrie* CArc_type::ProjectOnPlane(CVector q, CVector n)
{
    CVector normal;
    GetNormal(normal);
    // Between parallel planes the projection is a plain shift that keeps the radius, so moving the
    // stored points and the centre is enough. The test accepts either direction of n but needs it
    // at unit length. A full circle is excluded because its m_End is not a point to project.
    if (std::fabs(std::fabs(normal.Dot(n)) - 1.0) < 5e-7 && !m_FullCircle) {
        CArc_type* copy = static_cast<CArc_type*>(Duplicate());
        ProjectPointOnPlane(q, n, &copy->m_Start);
        ProjectPointOnPlane(q, n, &copy->m_End);
        ProjectPointOnPlane(q, n, &copy->m_Middle);
        ProjectPointOnPlane(q, n, &copy->m_Centre);
        copy->InvalidateCaches();
        return copy;
    }
    return ProjectOnPlaneTilted(q, n);
}
