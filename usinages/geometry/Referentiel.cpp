#include "geometry/Referentiel.h"

#include <cmath>
#include <cstdlib>

#include "document/ActiveDocument.h"
#include "geometry/Point_type.h"
#include "geometry/Predicates.h"

IMPLEMENT_SERIAL(CReferentiel, CGeometrie, 1)

CReferentiel::CReferentiel() : m_Number(0) {}

CReferentiel::~CReferentiel() = default;

CReferentiel& CReferentiel::operator=(const CReferentiel& other)
{
    if (this == &other)
        return *this;
    CGeometrie::CopyFrom(other);
    m_DefMatrix = other.m_DefMatrix;
    m_LocalToWorld = other.m_LocalToWorld;
    m_WorldToLocal = other.m_WorldToLocal;
    m_Number = other.m_Number;
    return *this;
}

void CReferentiel::UpdateMatrices()
{
    m_LocalToWorld = m_DefMatrix;
    m_WorldToLocal = m_LocalToWorld;
    m_WorldToLocal.Invert();
}

void CReferentiel::SetBaseMatrix(const CMatrix44& m)
{
    m_DefMatrix = m;
    CMatrix44 parent;
    CReferentiel* base = m_Attributes.GetEffectiveReferential();
    if (base && base != this)
        parent = base->GetLocalToWorld();
    m_LocalToWorld = m * parent;
    m_WorldToLocal = m_LocalToWorld;
    m_WorldToLocal.Invert();
}

void CReferentiel::SetPlacement(const CMatrix44& m)
{
    m_LocalToWorld = m;
    m_WorldToLocal = m;
    m_WorldToLocal.Invert();
}

CVector CReferentiel::GetOrigin() const
{
    CVector o(0, 0, 0);
    o.Transform(m_DefMatrix);
    return o;
}

void CReferentiel::Serialize(CArchive&)
{
    // The frame's record is the block of its work-plane definition record, which the
    // work-plane code writes and reads.
}

void CReferentiel::Transform(const CMatrix44& m)
{
    SetBaseMatrix(m_DefMatrix * m);
    InvalidateCaches();
}

double CReferentiel::PickDistance(const int pick[2], const CMatrix44* view, CVector* nearest, int)
{
    CVector o(0, 0, 0);
    o.Transform(m_LocalToWorld);
    if (nearest)
        *nearest = o;
    CMatrix44 m;
    if (view)
        m = *view;
    if (CReferentiel* ref = m_Attributes.GetReferential())
        if (ref != this)
            m = ref->GetLocalToWorld() * m;
    o.Transform(m);
    return std::hypot(o.x - pick[0], o.y - pick[1]);
}

int CReferentiel::HitTest(int, const CVector*, const CMatrix44*, CVector*)
{
    return 0;
}

BYTE CReferentiel::GetType()
{
    return 110;
}

int CReferentiel::IsContourElement()
{
    return 0;
}

BYTE CReferentiel::TestBox(const CVector&, const CVector&)
{
    return 0;
}

void CReferentiel::ComputeBox()
{
    m_BoxMin = m_BoxMax = GetOrigin();
    m_BoxValid = 1;
}

CGeometrie* CReferentiel::Duplicate()
{
    CReferentiel* r = new CReferentiel();
    *r = *this;
    return r;
}

void CReferentiel::GetStartPoint(double& x, double& y, double& z)
{
    CVector o = GetOrigin();
    x = o.x;
    y = o.y;
    z = o.z;
}

void CReferentiel::GetEndPoint(double& x, double& y, double& z)
{
    GetStartPoint(x, y, z);
}

void CReferentiel::SetStartPoint(double, double, double) {}

void CReferentiel::SetEndPoint(double, double, double) {}

void CReferentiel::GetPoints(int, CVector**) {}

void CReferentiel::SetZ(double) {}

int CReferentiel::CountPoints(double)
{
    return 1;
}

bool CReferentiel::Offset(double, BYTE)
{
    return true;
}

CGeometrie* CReferentiel::OffsetCopyTapered(double, double, double)
{
    // A copy, as from every class: the caller owns and deletes what it gets.
    return Duplicate();
}

BYTE CReferentiel::IsPointOn(const CVector*, BYTE, double)
{
    return 0;
}

BYTE CReferentiel::IsPointOnXY(const CVector*, BYTE, double)
{
    return 0;
}

double CReferentiel::GetParameter(const CVector*)
{
    return 0.0;
}

void CReferentiel::GetPointAt(double, CVector* out)
{
    *out = GetOrigin();
}

void CReferentiel::GetTangentAt(const CVector*, CVector* out)
{
    out->Set(0, 0, 0);
}

void CReferentiel::GetNormalAt(const CVector*, CVector*) {}

void CReferentiel::GetStartDirection(double&, double&, double&) {}

void CReferentiel::GetEndDirection(double&, double&, double&) {}

void CReferentiel::ProjectPoint(const CVector*, CVector* out, const CVector*, const double*)
{
    // The frame's box is emptied on the way (its corners, not its valid flag).
    ResetBox();
    *out = GetOrigin();
}

void CReferentiel::ProjectPoint2(const CVector* p, CVector* out)
{
    ProjectPoint(p, out, nullptr, nullptr);
}

void CReferentiel::PerpendicularFoot(CVector p, CVector* out)
{
    ProjectPoint(&p, out, nullptr, nullptr);
}

void CReferentiel::NearestPoint(const CVector*, CVector*) {}

void CReferentiel::FarthestPoint(const CVector*, CVector*) {}

void CReferentiel::FarthestPointFromElem(const CGeometrie*, CVector* out)
{
    *out = GetOrigin();
}

void CReferentiel::Reverse() {}

void CReferentiel::Extend(BYTE, double) {}

CPolyline_type* CReferentiel::ToPolyline(double)
{
    return nullptr;
}

void CReferentiel::Translate(double dx, double dy, double dz)
{
    m_DefMatrix.AddTranslation(dx, dy, dz);
    InvalidateCaches();
}

void CReferentiel::ScaleXYZ(const CVector*) {}

void CReferentiel::RotateAxes() {}

void CReferentiel::RotateAxesInv() {}

void CReferentiel::MirrorX() {}

bool CReferentiel::GetStartFrame(CVector*, CVector* normal)
{
    if (normal)
        normal->Set(0, 0, 1);
    return true;
}

bool CReferentiel::IsInPlane(const CVector*, const CVector*)
{
    return false;
}

bool CReferentiel::IsFlat()
{
    return true;
}

bool CReferentiel::IsClosed()
{
    return false;
}

CGeometrie* CReferentiel::DuplicateFlat()
{
    CVector o = GetOrigin();
    return new CPoint_type(o.x, o.y, o.z);
}

CGeometrie* CReferentiel::ProjectOnPlane(CVector planePoint, CVector normal)
{
    CVector o = GetOrigin();
    ProjectPointOnPlane(planePoint, normal, &o);
    return new CPoint_type(o.x, o.y, o.z);
}

void CReferentiel::ChangeUnits(int fromUnit, int toUnit)
{
    if (fromUnit == toUnit)
        return;
    // The origin converted, the axes kept; local-to-world follows the definition.
    double x, y, z;
    m_DefMatrix.GetTranslation(&x, &y, &z);
    CVector o(x, y, z);
    ConvertPointUnits(o, fromUnit != 0, fromUnit == 0);
    m_DefMatrix.SetTranslation(o.x, o.y, o.z);
    UpdateMatrices();
    InvalidateCaches();
}

void CReferentiel::CopyFrom(const CGeometrie& other)
{
    if (const CReferentiel* r = dynamic_cast<const CReferentiel*>(&other))
        *this = *r;
    else
        CGeometrie::CopyFrom(other);
}

CGeometrie* CReferentiel::SplitAtPoint(const CVector*, double)
{
    return nullptr;
}

double CReferentiel::ComputeLength()
{
    return 0.0;
}
