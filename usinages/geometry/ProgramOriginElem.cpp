/*
 * Keeps the program origin as a point, together with a machine frame and a small marker of strokes
 * and arcs centred on it at construction. SetActiveFrame combines a given frame with the stored
 * position, so it has to be called again after the position moves for the frame to follow. Most of
 * the other overrides are deliberate blanks: they leave their output arguments unwritten or return
 * a fixed neutral answer, so the element takes no part in contour geometry.
 */
#include "geometry/ProgramOriginElem.h"

#include <cmath>

#include "geometry/Matrix44.h"

CProgramOriginElem::CProgramOriginElem() : m_Pos(0, 0, 0)
{
    // The marker: a cross of four strokes around a circle of four quarter arcs.
    const double r = 5.0, inner = 3.0, outer = 10.0;
    const CVector dirs[4] = {CVector(1, 0, 0), CVector(0, 1, 0), CVector(-1, 0, 0), CVector(0, -1, 0)};
    // For i = 0 the stroke runs from (3, 0, 0) to (10, 0, 0), and the arc goes from (5, 0, 0)
    // through about (3.54, 3.54, 0) to (0, 5, 0). The modulo lets the last arc end on the first
    // direction, closing the circle.
    for (int i = 0; i < 4; ++i) {
        m_Segments[i].SetPoints(dirs[i] * inner, dirs[i] * outer);
        const CVector& a = dirs[i];
        const CVector& b = dirs[(i + 1) % 4];
        CVector mid = a + b;
        mid.SetLength(r);
        m_Arcs[i].SetBy3Points(a * r, mid, b * r);
    }
}

CProgramOriginElem::~CProgramOriginElem() = default;

void CProgramOriginElem::SetActiveFrame(const CReferentiel* frame)
{
    if (frame)
        m_MachineFrame = *frame;
    else
        m_MachineFrame.UpdateMatrices();
    // The assignment above can bring in the source frame's parent, so the link is cleared before
    // the matrix is read and placed.
    m_MachineFrame.GetAttributes().SetReferential(nullptr);
    CMatrix44 m = m_MachineFrame.GetLocalToWorld();
    // The translation is replaced, not added to: a frame at (10, 0, 0) with m_Pos at (2, 3, 0)
    // ends at (2, 3, 0) with its axes kept.
    m.SetTranslation(m_Pos.x, m_Pos.y, m_Pos.z);
    m_MachineFrame.SetPlacement(m);
}

void CProgramOriginElem::Serialize(CArchive&) {}

void CProgramOriginElem::Transform(const CMatrix44&) {}

double CProgramOriginElem::PickDistance(const int*, const CMatrix44*, CVector*, int)
{
    // No distance is computed, and the nearest point is left unwritten.
    return GEOM_UNSET;
}

BYTE CProgramOriginElem::GetType()
{
    return 100;
}

int CProgramOriginElem::IsContourElement()
{
    return 0;
}

BYTE CProgramOriginElem::TestBox(const CVector&, const CVector&)
{
    return 0;
}

CGeometrie* CProgramOriginElem::Duplicate()
{
    // The caller receives this very object, not a new one, and must not delete it as a copy of its
    // own.
    return this;
}

void CProgramOriginElem::GetStartPoint(double& x, double& y, double& z)
{
    x = m_Pos.x;
    y = m_Pos.y;
    z = m_Pos.z;
}

void CProgramOriginElem::GetEndPoint(double&, double&, double&) {}

void CProgramOriginElem::SetStartPoint(double x, double y, double z)
{
    m_Pos.Set(x, y, z);
    InvalidateCaches();
}

void CProgramOriginElem::SetEndPoint(double, double, double) {}

void CProgramOriginElem::GetPoints(int, CVector**) {}

void CProgramOriginElem::SetZ(double) {}

int CProgramOriginElem::CountPoints(double)
{
    return 1;
}

bool CProgramOriginElem::Offset(double, BYTE)
{
    return false;
}

CGeometrie* CProgramOriginElem::OffsetCopyTapered(double, double, double)
{
    return nullptr;
}

BYTE CProgramOriginElem::IsPointOn(const CVector*, BYTE, double)
{
    return 0;
}

BYTE CProgramOriginElem::IsPointOnXY(const CVector*, BYTE, double)
{
    return 0;
}

double CProgramOriginElem::GetParameter(const CVector*)
{
    return 0.0;
}

void CProgramOriginElem::GetPointAt(double, CVector*) {}

void CProgramOriginElem::GetTangentAt(const CVector*, CVector*) {}

void CProgramOriginElem::GetNormalAt(const CVector*, CVector*) {}

void CProgramOriginElem::GetStartDirection(double&, double&, double&) {}

void CProgramOriginElem::GetEndDirection(double&, double&, double&) {}

void CProgramOriginElem::ProjectPoint(const CVector*, CVector*, const CVector*, const double*) {}

void CProgramOriginElem::ProjectPoint2(const CVector*, CVector*) {}

void CProgramOriginElem::PerpendicularFoot(CVector, CVector*) {}

void CProgramOriginElem::NearestPoint(const CVector*, CVector*) {}

void CProgramOriginElem::FarthestPoint(const CVector*, CVector*) {}

// The other element is never read, so the answer is the same for any argument, null included.
void CProgramOriginElem::FarthestPointFromElem(const CGeometrie*, CVector* out)
{
    *out = m_Pos;
}

void CProgramOriginElem::Reverse() {}

void CProgramOriginElem::Extend(BYTE, double) {}

CPolyline_type* CProgramOriginElem::ToPolyline(double)
{
    return nullptr;
}

void CProgramOriginElem::Translate(double dx, double dy, double dz)
{
    // Position and marker move by the same displacement, which keeps their relative placement.
    m_Pos = m_Pos + CVector(dx, dy, dz);
    for (CSegment_type& s : m_Segments)
        s.Translate(dx, dy, dz);
    for (CArc_type& a : m_Arcs)
        a.Translate(dx, dy, dz);
    InvalidateCaches();
}

void CProgramOriginElem::ScaleXYZ(const CVector*) {}

void CProgramOriginElem::RotateAxes() {}

void CProgramOriginElem::RotateAxesInv() {}

void CProgramOriginElem::MirrorX() {}

bool CProgramOriginElem::GetStartFrame(CVector*, CVector* normal)
{
    // The normal is optional; when asked for, it is always +Z.
    if (normal)
        normal->Set(0, 0, 1);
    return true;
}

bool CProgramOriginElem::IsInPlane(const CVector*, const CVector*)
{
    return false;
}

bool CProgramOriginElem::IsFlat()
{
    return false;
}

bool CProgramOriginElem::IsClosed()
{
    return false;
}

CGeometrie* CProgramOriginElem::DuplicateFlat()
{
    return nullptr;
}

CGeometrie* CProgramOriginElem::ProjectOnPlane(CVector, CVector)
{
    return nullptr;
}

void CProgramOriginElem::ChangeUnits(int, int) {}

void CProgramOriginElem::CopyFrom(const CGeometrie&) {}

CGeometrie* CProgramOriginElem::SplitAtPoint(const CVector*, double)
{
    return nullptr;
}

double CProgramOriginElem::ComputeLength()
{
    return 0.0;
}
