/*
 * Implements a straight segment held as two end points, together with free line functions that do
 * much of its geometry: point tests, parameters, projection and intersection. A parameter is 0 at
 * the start and 1 at the end, and runs outside that range on the extended line. Length and box are
 * computed on demand and cached, so code that moves an end has to follow SetPoints and invalidate
 * them. Methods that return a new element or polyline leave its ownership to the caller.
 */
#include "geometry/Segment_type.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/CArchive.h"
#include "base/CString.h"
#include "geometry/Matrix44.h"
#include "geometry/Point_type.h"
#include "geometry/Polyline_type.h"
#include "geometry/Predicates.h"
#include "geometry/Referentiel.h"

IMPLEMENT_SERIAL(CSegment_type, CGeometrie, 1)

// ---------------------------------------------------------------------------------------
// Free line functions

BYTE IsPointOnSegment(const CVector& a, const CVector& b, const CVector& p, BYTE checkEnds, double tol)
{
    return static_cast<BYTE>(PointOnSegment3D(a, b, p, checkEnds, tol));
}

BYTE IsPointOnSegmentXY(const CVector& a, const CVector& b, const CVector& p, BYTE checkEnds, double tol)
{
    // The tested point is the second argument here, while PointOnSegment3D above takes it third.
    return static_cast<BYTE>(PointOnSegmentXY(a, p, b, checkEnds, tol));
}

double SegmentParam(const CVector& start, const CVector& end, const CVector& p)
{
    // Uses the first coordinate in which the ends differ and ignores the others, so p is expected
    // to lie on the line. From (0, 0, 0) to (10, 0, 0), both (2.5, 0, 0) and (2.5, 7, 0) give
    // 0.25. Coinciding ends give 0.
    if (!IsEqual(end.x, start.x))
        return (p.x - start.x) / (end.x - start.x);
    if (!IsEqual(end.y, start.y))
        return (p.y - start.y) / (end.y - start.y);
    if (!IsEqual(end.z, start.z))
        return (p.z - start.z) / (end.z - start.z);
    return 0.0;
}

void LerpPoint(const CVector& a, const CVector& b, double t, CVector* out)
{
    *out = a + (b - a) * t;
}

bool LineCoefficientsXY(const CVector& p1, const CVector& p2, double* c, double* s, double* d)
{
    // The coefficients satisfy c * x - s * y = d for points of the line. From (0, 2) to (5, 2)
    // they are c = 0, s = 1, d = -2. Outputs stay untouched when the ends coincide in XY.
    double len = std::hypot(p2.x - p1.x, p2.y - p1.y);
    if (len < GEOM_TOL)
        return false;
    *c = (p2.y - p1.y) / len;
    *s = (p2.x - p1.x) / len;
    *d = (p1.x * p2.y - p2.x * p1.y) / len;
    return true;
}

BYTE IntersectLines2D(const CVector& a1, const CVector& a2, const CVector& b1, const CVector& b2,
                      CVector* out)
{
    double det = (b1.x - b2.x) * (a1.y - a2.y) + (b2.y - b1.y) * (a1.x - a2.x);
    // Parallel below 5e-8, or below a sine of 5e-10 for short lines: two lines 0.01 long
    // meeting at a few hundredths of a degree do cross.
    const double la = std::hypot(a2.x - a1.x, a2.y - a1.y), lb = std::hypot(b2.x - b1.x, b2.y - b1.y);
    if (IsEqualTol(det, 0.0, std::min(5e-8, 5e-10 * la * lb)))
        return 0;
    // t runs along line a and u along line b. For a from (0, 0) to (10, 0) and b from (5, -5) to
    // (5, 5), det is -100 and both are 0.5, so the result is 1. A crossing outside either segment
    // gives 2, and parallel lines return 0 without writing out. The z of the result comes from
    // line a.
    double t = ((b2.x - b1.x) * (b1.y - a1.y) - (b2.y - b1.y) * (b1.x - a1.x)) / det;
    double u = ((b1.y - a1.y) * (a2.x - a1.x) - (b1.x - a1.x) * (a2.y - a1.y)) / det;
    *out = a1 + (a2 - a1) * t;
    return (t >= 0 && t <= 1 && u >= 0 && u <= 1) ? 1 : 2;
}

BYTE IntersectLines3D(const CVector& a1, const CVector& a2, const CVector& b1, const CVector& b2,
                      CVector* out)
{
    return static_cast<BYTE>(NearestPointLines3D(a1, a2, b1, b2, out));
}

void ProjectPointOnLine(const CVector& a, const CVector& b, const CVector& p, CVector* out)
{
    double len = a.Dist(b);
    // Leaves out untouched when the line is too short, so callers that need a value must preset
    // it.
    if (len < 5e-7)
        return;
    double da = p.Dist(a), db = p.Dist(b);
    // Law of cosines: g is the distance from b towards a. With a = (0, 0, 0), b = (10, 0, 0) and p
    // = (3, 4, 0), g = (65 + 100 - 25) / 20 = 7 and the foot is (3, 0, 0). The foot may lie beyond
    // either end.
    double g = (db * db + len * len - da * da) / (2 * len);
    *out = b + (a - b) * (g / len);
}

void ClampToSegment(const CVector& a, const CVector& b, const CVector& p, CVector* out)
{
    if (a.DistXY(b) < GEOM_TOL) {
        *out = a;
        return;
    }
    // Starts at a because the projection can return without writing. A foot off the segment goes
    // to b when its parameter is not negative, otherwise to a.
    CVector f = a;
    ProjectPointOnLine(a, b, p, &f);
    if (PointOnSegment3D(a, b, f, 0, GEOM_TOL) != 0)
        *out = f;
    else
        *out = SegmentParam(a, b, f) >= 0 ? b : a;
}

double KeepCloser(double best, const CVector& a, const CVector& b, CVector* pair)
{
    double d = (b - a).Length();
    // A tie keeps the earlier pair. Callers pass the returned distance back in as best, so that
    // pair and distance stay in step.
    if (d < best) {
        if (pair) {
            pair[0] = a;
            pair[1] = b;
        }
        return d;
    }
    return best;
}

void NudgedMidpointXY(double x1, double y1, double x2, double y2, double* x, double* y)
{
    *x = (x1 + x2) / 2;
    *y = (y1 + y2) / 2;
    double dx = x2 - x1, dy = y2 - y1;
    double len = std::hypot(dx, dy);
    // Moves the midpoint 5e-8 to the right of the direction from point 1 to point 2: (0, 0) to
    // (10, 0) gives (5, -5e-8). Coinciding points have no side and keep the plain midpoint.
    if (len > 0) {
        *x += 5e-8 * dy / len;
        *y -= 5e-8 * dx / len;
    }
}

// ---------------------------------------------------------------------------------------
// CSegment_type

CSegment_type::CSegment_type() : m_Start(0, 0, 0), m_End(0, 0, 0) {}

CSegment_type::CSegment_type(const CVector& start, const CVector& end) : m_Start(start), m_End(end) {}

CSegment_type::CSegment_type(double xs, double ys, double zs, double xe, double ye, double ze)
    : m_Start(xs, ys, zs), m_End(xe, ye, ze)
{
}

CSegment_type::~CSegment_type() = default;

void CSegment_type::SetPoints(const CVector& start, const CVector& end)
{
    m_Start = start;
    m_End = end;
    InvalidateCaches();
}

bool CSegment_type::IntersectSupport(const CSegment_type& other, CVector** array) const
{
    CVector p;
    // Result 2 counts as well, so the crossing may lie outside both segments. The caller's array
    // must already have room for one point.
    if (IntersectLines2D(m_Start, m_End, other.m_Start, other.m_End, &p) == 0)
        return false;
    (*array)[0] = p;
    return true;
}

bool CSegment_type::IsParallelTo(const CSegment_type& other) const
{
    CVector d1 = m_Start - m_End, d2 = other.m_Start - other.m_End;
    // Compares the ratios y/x, z/y and x/z, skipping one when both divisors are zero. Signs
    // cancel, so opposite directions count as parallel: (1, 2, 3) and (-2, -4, -6) both give 2,
    // 1.5 and 1/3.
    if (!(IsEqual(d1.x, 0) && IsEqual(d2.x, 0)) && !IsEqual(d1.y / d1.x, d2.y / d2.x))
        return false;
    if (!(IsEqual(d1.y, 0) && IsEqual(d2.y, 0)) && !IsEqual(d1.z / d1.y, d2.z / d2.y))
        return false;
    if (IsEqual(d1.z, 0) && IsEqual(d2.z, 0))
        return true;
    return IsEqual(d1.x / d1.z, d2.x / d2.z);
}

void CSegment_type::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        CString line;
        line.Format("SEG DEFINITION ID=\"%d\"\n", m_Id);
        ar.WriteString(line);
        // 18 significant digits are enough to read back the same double.
        line.Format("SEG XS=%.18g YS=%.18g ZS=%.18g XE=%.18g YE=%.18g ZE=%.18g\n", m_Start.x,
                    m_Start.y, m_Start.z, m_End.x, m_End.y, m_End.z);
        ar.WriteString(line);
        return;
    }
    CString line;
    // Reads just the coordinate line; the DEFINITION line written before it must already have been
    // consumed.
    if (!ar.ReadString(line))
        return;
    // Starting from the current coordinates means that values the scan does not reach keep their
    // old setting.
    double v[6] = {m_Start.x, m_Start.y, m_Start.z, m_End.x, m_End.y, m_End.z};
    std::sscanf(line, "SEG XS=%lf YS=%lf ZS=%lf XE=%lf YE=%lf ZE=%lf", &v[0], &v[1], &v[2], &v[3],
                &v[4], &v[5]);
    m_Start.Set(v[0], v[1], v[2]);
    m_End.Set(v[3], v[4], v[5]);
    InvalidateCaches();
}

void CSegment_type::Transform(const CMatrix44& m)
{
    m_Start.Transform(m);
    m_End.Transform(m);
    InvalidateCaches();
}

double CSegment_type::PickDistance(const int pick[2], const CMatrix44* view, CVector* nearest,
                                   int pickSize)
{
    const int half = pickSize / 2;
    CMatrix44 m;
    if (view)
        m = *view;
    // The referential's matrix stands on the left so that it applies first, taking local points to
    // world before the view.
    if (CReferentiel* ref = m_Attributes.GetReferential())
        m = ref->GetLocalToWorld() * m;
    CVector s = m_Start, e = m_End;
    s.Transform(m);
    e.Transform(m);
    s.z = e.z = 0.0;  // the flat screen segment
    const CVector p(pick[0], pick[1], 0.0);
    if (nearest)
        *nearest = m_Start;
    // Shorter than 4 on screen, the segment is picked as a point, without the box test, and
    // nearest stays at the start.
    if (s.DistXY(e) < 4.0)
        return p.DistXY(s);
    const CVector boxMin(p.x - half, p.y - half, 0.0), boxMax(p.x + half, p.y + half, 0.0);
    // Result 1 means that the segment misses the pick box, which reaches half the pick size,
    // rounded down, to each side.
    if (ClipSegmentBoxXY(s, e, boxMin, boxMax, nullptr) == 1)
        return GEOM_UNSET;
    CVector c;
    ClampToSegment(s, e, p, &c);
    // The parameter found on screen is applied to the stored ends, so nearest is in the segment's
    // own coordinates and not in screen ones.
    if (nearest)
        GetPointAt(SegmentParam(s, e, c), nearest);
    return c.DistXY(p);
}

BYTE CSegment_type::GetType()
{
    return 2;
}

int CSegment_type::IsContourElement()
{
    return 1;
}

void CSegment_type::AddTransformedCopy(CGrElemTree* tree, const CMatrix44* m)
{
    AppendTransformedClone(tree, m);
}

void CSegment_type::ComputeBox()
{
    // Without the reset the box would keep growing from its previous extent.
    ResetBox();
    ExtendBox(m_Start.x, m_Start.y, m_Start.z);
    ExtendBox(m_End.x, m_End.y, m_End.z);
    m_BoxValid = 1;
}

CGeometrie* CSegment_type::Duplicate()
{
    CSegment_type* s = new CSegment_type(m_Start, m_End);
    // The qualified call copies the base class data only; the ends were already set by the
    // constructor.
    s->CGeometrie::CopyFrom(*this);
    return s;
}

void CSegment_type::GetStartPoint(double& x, double& y, double& z)
{
    x = m_Start.x;
    y = m_Start.y;
    z = m_Start.z;
}

void CSegment_type::GetEndPoint(double& x, double& y, double& z)
{
    x = m_End.x;
    y = m_End.y;
    z = m_End.z;
}

void CSegment_type::SetStartPoint(double x, double y, double z)
{
    m_Start.Set(x, y, z);
    InvalidateCaches();
}

void CSegment_type::SetEndPoint(double x, double y, double z)
{
    m_End.Set(x, y, z);
    InvalidateCaches();
}

void CSegment_type::GetPoints(int n, CVector** out)
{
    if (n < 1) {
        *out = nullptr;
        return;
    }
    // The array comes from malloc, so the caller must release it with free. It is null when n is
    // below 1 or the allocation fails.
    CVector* pts = static_cast<CVector*>(std::malloc(sizeof(CVector) * static_cast<size_t>(n)));
    if (pts) {
        if (n == 1) {
            pts[0] = m_End;
        } else {
            for (int i = 0; i < n; ++i)
                pts[i] = m_Start + (m_End - m_Start) * (static_cast<double>(i) / (n - 1));
            // The ends are written again exactly, free of rounding from the interpolation. For n =
            // 5 the parameters are 0, 0.25, 0.5, 0.75 and 1.
            pts[0] = m_Start;
            pts[n - 1] = m_End;
        }
    }
    *out = pts;
}

void CSegment_type::SetZ(double z)
{
    m_Start.z = z;
    m_End.z = z;
    InvalidateCaches();
}

int CSegment_type::CountPoints(double)
{
    return 2;
}

bool CSegment_type::Offset(double d, BYTE)
{
    if (IsEqual(d, 0.0))
        return true;
    double dx = m_End.x - m_Start.x, dy = m_End.y - m_Start.y;
    double len = std::hypot(dx, dy);
    if (IsEqual(len, 0.0))
        return false;
    // A positive d moves the segment to the right of its direction in XY: from (0, 0) to (10, 0)
    // with d = 2 it lands on y = -2.
    CVector shift(d * dy / len, -d * dx / len, 0.0);
    m_Start = m_Start + shift;
    m_End = m_End + shift;
    InvalidateCaches();
    return true;
}

CGeometrie* CSegment_type::OffsetCopyTapered(double z, double ds, double de)
{
    CSegment_type* copy = static_cast<CSegment_type*>(Duplicate());
    // A sloped segment is accepted only if both ends get the same taper angle. With end heights 0
    // and 5, z = 10, ds = 2 and de = 1, both ratios are 0.2. If refused, the caller still gets a
    // plain copy and not null.
    bool accepted = IsEqual(m_Start.z, m_End.z) ||
                    IsEqual(std::atan(ds / (z - m_Start.z)), std::atan(de / (z - m_End.z)));
    double dx = m_End.x - m_Start.x, dy = m_End.y - m_Start.y;
    double len = std::hypot(dx, dy);
    // A segment without XY extent has no sideways direction: the copy stays as it is.
    if (!accepted || len == 0.0)
        return copy;
    CVector side(dy / len, -dx / len, 0.0);
    CVector s = m_Start + side * ds, e = m_End + side * de;
    s.z = z;
    e.z = z;
    copy->SetPoints(s, e);
    return copy;
}

BYTE CSegment_type::IsPointOn(const CVector* p, BYTE checkEnds, double tol)
{
    return IsPointOnSegment(m_Start, m_End, *p, checkEnds, tol);
}

BYTE CSegment_type::IsPointOnXY(const CVector* p, BYTE checkEnds, double tol)
{
    return IsPointOnSegmentXY(m_Start, m_End, *p, checkEnds, tol);
}

double CSegment_type::GetParameter(const CVector* p)
{
    return SegmentParam(m_Start, m_End, *p);
}

void CSegment_type::GetPointAt(double t, CVector* out)
{
    *out = m_Start + (m_End - m_Start) * t;
}

void CSegment_type::GetTangentAt(const CVector*, CVector* out)
{
    *out = m_End - m_Start;
    out->Normalize();
}

void CSegment_type::GetNormalAt(const CVector*, CVector* out)
{
    CVector d;
    // The start direction points backwards, so the normal lies to the left of travel: a segment
    // along +X gives (0, 1, 0). It is shorter than a unit on a slope and zero on a vertical
    // segment.
    GetStartDirection(d.x, d.y, d.z);
    *out = d.Cross(CVector(0, 0, 1));
}

void CSegment_type::GetStartDirection(double& x, double& y, double& z)
{
    // Points from the end towards the start, that is, out of the segment. GetEndDirection also
    // points outwards, so on a segment the two are opposite.
    CVector d = m_Start - m_End;
    d.Normalize();
    x = d.x;
    y = d.y;
    z = d.z;
}

void CSegment_type::GetEndDirection(double& x, double& y, double& z)
{
    CVector d = m_End - m_Start;
    d.Normalize();
    x = d.x;
    y = d.y;
    z = d.z;
}

void CSegment_type::ProjectPoint(const CVector* p, CVector* out, const CVector*, const double*)
{
    ProjectPointOnLine(m_Start, m_End, *p, out);
}

void CSegment_type::ProjectPoint2(const CVector* p, CVector* out)
{
    ProjectPointOnLine(m_Start, m_End, *p, out);
}

void CSegment_type::PerpendicularFoot(CVector p, CVector* out)
{
    // Lengths are measured in XY only and z then follows the segment. From (0, 0, 0) to (10, 0,
    // 10), the point (3, 4, 50) gives (3, 0, 3).
    double len = m_Start.DistXY(m_End);
    if (len < 5e-7) {
        *out = m_Start;
        return;
    }
    double c = p.DistXY(m_Start), d = p.DistXY(m_End);
    double g = (d * d + len * len - c * c) / (2 * len);
    *out = m_End + (m_Start - m_End) * (g / len);
}

void CSegment_type::NearestPoint(const CVector* p, CVector* out)
{
    CVector v = m_End - m_Start, w = *p - m_Start;
    double a = w.Dot(v), vv = v.Dot(v);
    // A segment without length gives a = 0 and leaves here, so the division by vv is not reached
    // with zero.
    if (a <= 0)
        *out = m_Start;
    else if (a >= vv)
        *out = m_End;
    else
        *out = m_Start + v * (a / vv);
}

void CSegment_type::FarthestPoint(const CVector* p, CVector* out)
{
    *out = p->Dist(m_Start) > p->Dist(m_End) ? m_Start : m_End;
}

void CSegment_type::FarthestPointFromElem(const CGeometrie* other, CVector* out)
{
    CGeometrie* o = const_cast<CGeometrie*>(other);
    CVector a, b;
    o->GetStartPoint(a.x, a.y, a.z);
    o->GetEndPoint(b.x, b.y, b.z);
    // Measures against the straight line through the other element's ends. If those ends coincide
    // the projections keep these presets, both distances are 0 and the end point is returned, as
    // for a tie.
    CVector fs = m_Start, fe = m_End;
    ProjectPointOnLine(a, b, m_Start, &fs);
    ProjectPointOnLine(a, b, m_End, &fe);
    *out = m_Start.Dist(fs) > m_End.Dist(fe) ? m_Start : m_End;
}

void CSegment_type::Reverse()
{
    // The caches stay valid, since swapping the ends changes neither length nor box.
    CVector t = m_Start;
    m_Start = m_End;
    m_End = t;
}

void CSegment_type::Extend(BYTE atStart, double d)
{
    if (IsEqual(d, 0.0))
        return;
    double len = GetLength();
    // A segment without length has no direction to extend along.
    if (len < 5e-7)
        return;
    CVector p;
    if (atStart) {
        // A negative d shortens instead. With length 10 and d = 2 the start moves to parameter
        // -0.2, or the end to 1.2.
        GetPointAt(-d / len, &p);
        m_Start = p;
    } else {
        GetPointAt(1 + d / len, &p);
        m_End = p;
    }
    InvalidateCaches();
}

CPolyline_type* CSegment_type::ToPolyline(double)
{
    if (GetLength() < GEOM_TOL)
        return nullptr;
    const CVector pts[2] = {m_Start, m_End};
    CPolyline_type* poly = new CPolyline_type(2, pts);
    // Only the attributes are carried over to the polyline, not the rest of the base class data.
    poly->GetAttributes().CopyFrom(m_Attributes);
    return poly;
}

void CSegment_type::Translate(double dx, double dy, double dz)
{
    CVector v(dx, dy, dz);
    m_Start = m_Start + v;
    m_End = m_End + v;
    // A shift leaves the length unchanged, so the caches are moved along instead of being dropped.
    TranslateCaches(v);
}

void CSegment_type::ScaleXYZ(const CVector* factors)
{
    m_Start.MulComponents(*factors);
    m_End.MulComponents(*factors);
    InvalidateCaches();
}

void CSegment_type::RotateAxes()
{
    m_Start.RotateAxesInv();
    m_End.RotateAxesInv();
    InvalidateCaches();
}

void CSegment_type::RotateAxesInv()
{
    m_Start.RotateAxes();
    m_End.RotateAxes();
    InvalidateCaches();
}

void CSegment_type::MirrorX()
{
    m_Start.x = -m_Start.x;
    m_End.x = -m_End.x;
    InvalidateCaches();
}

bool CSegment_type::GetStartFrame(CVector* origin, CVector* normal)
{
    if (origin)
        *origin = m_Start;
    if (normal) {
        CVector d;
        GetStartDirection(d.x, d.y, d.z);
        // Crossing with Y fails for a direction along Y, hence the switch to X. The normal is not
        // brought to unit length.
        const CVector yAxis(0, 1, 0), xAxis(1, 0, 0);
        *normal = IsEqual(std::fabs(d.Dot(yAxis)), 1.0) ? d.Cross(xAxis) : d.Cross(yAxis);
    }
    return true;
}

bool CSegment_type::IsInPlane(const CVector* planePoint, const CVector* normal)
{
    return PlaneDist(m_Start, *planePoint, *normal) <= GEOM_TOL &&
           PlaneDist(m_End, *planePoint, *normal) <= GEOM_TOL;
}

bool CSegment_type::IsFlat()
{
    return IsEqual(m_Start.z, m_End.z);
}

bool CSegment_type::IsClosed()
{
    return false;
}

CGeometrie* CSegment_type::DuplicateFlat()
{
    CSegment_type* s = static_cast<CSegment_type*>(Duplicate());
    s->SetZ(0.0);
    return s;
}

CGeometrie* CSegment_type::ProjectOnPlane(CVector planePoint, CVector normal)
{
    CVector s = m_Start, e = m_End;
    ProjectPointOnPlane(planePoint, normal, &s);
    ProjectPointOnPlane(planePoint, normal, &e);
    // A segment that collapses in the projection comes back as a point, so callers cannot assume
    // the result is a segment. Neither result takes over the attributes.
    if (s.IsNear(e, GEOM_TOL2))
        return new CPoint_type(s.x, s.y, s.z, 5);
    return new CSegment_type(s, e);
}

void CSegment_type::ChangeUnits(int fromUnit, int toUnit)
{
    if (fromUnit == toUnit)
        return;
    // toUnit only decides whether to convert at all; the direction of the conversion depends on
    // whether fromUnit is zero.
    ConvertPointUnits(m_Start, fromUnit != 0, fromUnit == 0);
    ConvertPointUnits(m_End, fromUnit != 0, fromUnit == 0);
    InvalidateCaches();
}

void CSegment_type::CopyFrom(const CGeometrie& other)
{
    CGeometrie::CopyFrom(other);
    // Another kind of element passes on just its base class data, and the ends here stay as they
    // were.
    if (const CSegment_type* s = dynamic_cast<const CSegment_type*>(&other)) {
        m_Start = s->m_Start;
        m_End = s->m_End;
    }
}

bool CSegment_type::IsSameAs(const CGeometrie* other)
{
    const CSegment_type* s = dynamic_cast<const CSegment_type*>(other);
    // Start is compared with start and end with end, so a reversed segment is not the same. A null
    // other gives false.
    return s && IsParallelTo(*s) && m_Start.IsNear(s->m_Start, GEOM_TOL2) &&
           m_End.IsNear(s->m_End, GEOM_TOL2);
}

CGeometrie* CSegment_type::SplitAtPoint(const CVector* p, double tol)
{
    if (IsPointOn(p, 0, tol) != 1)
        return nullptr;
    CSegment_type* second = new CSegment_type();
    second->CopyFrom(*this);
    // The second part must take m_End before it is overwritten below. This object keeps the first
    // part, and both meet exactly at p.
    second->SetPoints(*p, m_End);
    m_End = *p;
    InvalidateCaches();
    return second;
}

double CSegment_type::ComputeLength()
{
    m_Length = m_Start.Dist(m_End);
    m_LengthValid = 1;
    return m_Length;
}
