/*
 * Implements a point as the degenerate case of a geometry element: start, end, nearest, farthest
 * and parametric queries all answer the one stored position, while length and directions are zero.
 * Methods that move the point change m_Pos and then call InvalidateCaches, so that values derived
 * from the old position are not reused. The flattened and projected versions are built on a fresh
 * Duplicate, which leaves the element itself in place.
 */
#include "geometry/Point_type.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/CArchive.h"
#include "base/CString.h"
#include "geometry/Matrix44.h"
#include "geometry/Predicates.h"
#include "geometry/Referentiel.h"

IMPLEMENT_SERIAL(CPoint_type, CGeometrie, 1)

CPoint_type::CPoint_type() : m_Pos(0, 0, 0), m_Kind(5) {}

CPoint_type::CPoint_type(double x, double y, double z) : m_Pos(x, y, z), m_Kind(5) {}

CPoint_type::CPoint_type(double x, double y, double z, BYTE kind) : m_Pos(x, y, z), m_Kind(kind) {}

CPoint_type::~CPoint_type() = default;

void CPoint_type::SetPosition(double x, double y, double z)
{
    m_Pos.Set(x, y, z);
    InvalidateCaches();
}

void CPoint_type::Set(double x, double y, double z, BYTE kind)
{
    m_Pos.Set(x, y, z);
    m_Kind = kind;
    InvalidateCaches();
}

void CPoint_type::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        CString line;
        line.Format("POINT DEFINITION ID=\"%d\"\n", m_Id);
        ar.WriteString(line);
        // 18 significant digits are enough for a double to read back exactly. The kind passes
        // through signed char, so 255 is written as -1, and the cast to BYTE on loading turns it
        // back into 255.
        line.Format("PT X=%.18g Y=%.18g Z=%.18g TYPE=%d\n", m_Pos.x, m_Pos.y, m_Pos.z,
                    static_cast<int>(static_cast<signed char>(m_Kind)));
        ar.WriteString(line);
        return;
    }
    CString line;
    if (!ar.ReadString(line))
        return;
    // The current values serve as defaults. A line "PT X=1 Y=2" gives n = 2, so x and y are
    // replaced, z is kept and the kind becomes 5.
    double x = m_Pos.x, y = m_Pos.y, z = m_Pos.z;
    int kind = 5;
    int n = std::sscanf(line, "PT X=%lf Y=%lf Z=%lf TYPE=%d", &x, &y, &z, &kind);
    if (n >= 1)
        m_Pos.x = x;
    if (n >= 2)
        m_Pos.y = y;
    if (n >= 3)
        m_Pos.z = z;
    m_Kind = static_cast<BYTE>(n >= 4 ? kind : 5);
    InvalidateCaches();
}

void CPoint_type::Transform(const CMatrix44& m)
{
    m_Pos.Transform(m);
    InvalidateCaches();
}

double CPoint_type::PickDistance(const int pick[2], const CMatrix44* view, CVector* nearest, int)
{
    CMatrix44 m;
    if (view)
        m = *view;
    // The position of an element with a referential is local to it, so its local-to-world matrix
    // is combined with the view before projecting.
    if (CReferentiel* ref = m_Attributes.GetReferential())
        m = ref->GetLocalToWorld() * m;
    CVector s = m_Pos;
    s.Transform(m);
    // The answer is the stored position, not the transformed one used for the distance.
    if (nearest)
        *nearest = m_Pos;
    // Depth is ignored: a point projected to (103, 204) and picked at (100, 200) is at distance 5.
    return std::hypot(s.x - pick[0], s.y - pick[1]);
}

BYTE CPoint_type::GetType()
{
    return 1;
}

int CPoint_type::IsContourElement()
{
    return 1;
}

void CPoint_type::AddTransformedCopy(CGrElemTree* tree, const CMatrix44* m)
{
    AppendTransformedClone(tree, m);
}

BYTE CPoint_type::TestBox(const CVector& min, const CVector& max)
{
    return static_cast<BYTE>(PointInBoxXY(min, max, m_Pos));
}

void CPoint_type::ComputeBox()
{
    // The box has no extent: both corners are the point itself.
    m_BoxMin = m_Pos;
    m_BoxMax = m_Pos;
    m_BoxValid = 1;
}

CGeometrie* CPoint_type::Duplicate()
{
    // Only the position and the kind are handed to the new object.
    return new CPoint_type(m_Pos.x, m_Pos.y, m_Pos.z, m_Kind);
}

void CPoint_type::GetStartPoint(double& x, double& y, double& z)
{
    x = m_Pos.x;
    y = m_Pos.y;
    z = m_Pos.z;
}

void CPoint_type::GetEndPoint(double& x, double& y, double& z)
{
    GetStartPoint(x, y, z);
}

void CPoint_type::SetStartPoint(double x, double y, double z)
{
    // Both ends are the same point, so setting either one moves the whole element, and after
    // setting both the last call wins.
    SetPosition(x, y, z);
}

void CPoint_type::SetEndPoint(double x, double y, double z)
{
    SetPosition(x, y, z);
}

void CPoint_type::GetPoints(int n, CVector** out)
{
    if (n < 1) {
        *out = nullptr;
        return;
    }
    // The array holds n copies of the position and comes from malloc, so it must be released with
    // free. The caller gets null when n is below 1 or the allocation fails.
    CVector* pts = static_cast<CVector*>(std::malloc(sizeof(CVector) * static_cast<size_t>(n)));
    if (pts)
        for (int i = 0; i < n; ++i)
            pts[i] = m_Pos;
    *out = pts;
}

void CPoint_type::SetZ(double z)
{
    m_Pos.z = z;
    InvalidateCaches();
}

int CPoint_type::CountPoints(double)
{
    return 1;
}

bool CPoint_type::Offset(double, BYTE)
{
    // A point has no side to be offset to; it stays where it is and success is reported.
    return true;
}

CGeometrie* CPoint_type::OffsetCopyTapered(double, double, double)
{
    return Duplicate();
}

BYTE CPoint_type::IsPointOn(const CVector* p, BYTE, double tol)
{
    // The comparison is strict: a point exactly tol away is not on the element, and a tol of 0
    // matches nothing.
    return p->Dist(m_Pos) < tol ? 1 : 0;
}

BYTE CPoint_type::IsPointOnXY(const CVector* p, BYTE, double tol)
{
    return p->DistXY(m_Pos) < tol ? 1 : 0;
}

double CPoint_type::GetParameter(const CVector*)
{
    return 0.0;
}

void CPoint_type::GetPointAt(double, CVector* out)
{
    *out = m_Pos;
}

void CPoint_type::GetTangentAt(const CVector*, CVector* out)
{
    // A point has no direction, so the result is a zero vector, which a caller cannot normalise.
    out->Set(0, 0, 0);
}

// Leaves the output unwritten, so the caller's vector keeps the value it had.
void CPoint_type::GetNormalAt(const CVector*, CVector*) {}

void CPoint_type::GetStartDirection(double& x, double& y, double& z)
{
    x = y = z = 0.0;
}

void CPoint_type::GetEndDirection(double& x, double& y, double& z)
{
    x = y = z = 0.0;
}

void CPoint_type::ProjectPoint(const CVector*, CVector* out, const CVector*, const double*)
{
    *out = m_Pos;
}

void CPoint_type::ProjectPoint2(const CVector*, CVector* out)
{
    *out = m_Pos;
}

void CPoint_type::PerpendicularFoot(CVector, CVector* out)
{
    *out = m_Pos;
}

void CPoint_type::NearestPoint(const CVector*, CVector* out)
{
    *out = m_Pos;
}

void CPoint_type::FarthestPoint(const CVector*, CVector* out)
{
    *out = m_Pos;
}

void CPoint_type::FarthestPointFromElem(const CGeometrie*, CVector* out)
{
    *out = m_Pos;
}

void CPoint_type::Reverse() {}

void CPoint_type::Extend(BYTE, double) {}

CPolyline_type* CPoint_type::ToPolyline(double)
{
    // There is no polyline for a point; callers must expect null.
    return nullptr;
}

void CPoint_type::Translate(double dx, double dy, double dz)
{
    m_Pos = m_Pos + CVector(dx, dy, dz);
    InvalidateCaches();
}

void CPoint_type::ScaleXYZ(const CVector* factors)
{
    m_Pos.MulComponents(*factors);
    InvalidateCaches();
}

void CPoint_type::RotateAxes()
{
    // The names cross: the element's RotateAxes applies the vector's RotateAxesInv, and the
    // reverse below. CPolylineIJK_type crosses its tool axes in the same way, so a change here has
    // to be made there too.
    m_Pos.RotateAxesInv();
    InvalidateCaches();
}

void CPoint_type::RotateAxesInv()
{
    m_Pos.RotateAxes();
    InvalidateCaches();
}

void CPoint_type::MirrorX()
{
    m_Pos.x = -m_Pos.x;
    InvalidateCaches();
}

bool CPoint_type::GetStartFrame(CVector* origin, CVector* normal)
{
    // Either output may be null. The normal is a fixed +Z, as a point defines no plane of its own.
    if (origin)
        *origin = m_Pos;
    if (normal)
        normal->Set(0, 0, 1);
    return true;
}

bool CPoint_type::IsInPlane(const CVector* planePoint, const CVector* normal)
{
    return PlaneDist(m_Pos, *planePoint, *normal) <= GEOM_TOL;
}

bool CPoint_type::IsFlat()
{
    return true;
}

bool CPoint_type::IsClosed()
{
    return false;
}

CGeometrie* CPoint_type::DuplicateFlat()
{
    // The cast relies on Duplicate returning a CPoint_type; an override in a derived class has to
    // keep to that.
    CPoint_type* p = static_cast<CPoint_type*>(Duplicate());
    p->SetZ(0.0);
    return p;
}

CGeometrie* CPoint_type::ProjectOnPlane(CVector planePoint, CVector normal)
{
    CPoint_type* p = static_cast<CPoint_type*>(Duplicate());
    CVector pos = m_Pos;
    ProjectPointOnPlane(planePoint, normal, &pos);
    p->SetPosition(pos.x, pos.y, pos.z);
    return p;
}

void CPoint_type::ChangeUnits(int fromUnit, int toUnit)
{
    if (fromUnit == toUnit)
        return;
    // The direction follows from fromUnit alone: 0 to 1 passes (false, true) and 1 to 0 passes
    // (true, false). toUnit only serves the equality test above.
    ConvertPointUnits(m_Pos, fromUnit != 0, fromUnit == 0);
    InvalidateCaches();
}

void CPoint_type::CopyFrom(const CGeometrie& other)
{
    CGeometrie::CopyFrom(other);
    // From an element of another type only the base class part is taken; position and kind stay.
    if (const CPoint_type* p = dynamic_cast<const CPoint_type*>(&other)) {
        m_Pos = p->m_Pos;
        m_Kind = p->m_Kind;
    }
}

bool CPoint_type::IsSameAs(const CGeometrie* other)
{
    // A null or non-point argument makes the cast give null, hence false. The kind is not
    // compared, so two points with different markers at one place count as the same.
    const CPoint_type* p = dynamic_cast<const CPoint_type*>(other);
    return p && p->m_Pos.IsNear(m_Pos, GEOM_TOL2);
}

CGeometrie* CPoint_type::SplitAtPoint(const CVector*, double)
{
    return nullptr;
}

double CPoint_type::ComputeLength()
{
    // Unlike the polyline version this does not write m_Length, so a value put there by
    // SetCachedLength is not overwritten by this call.
    return 0.0;
}

CVector& Point_MarkerDirection()
{
    // Created at the first call and returned by reference, so a direction written by one caller is
    // seen by the later ones.
    static CVector direction(0, 0, 1);
    return direction;
}
