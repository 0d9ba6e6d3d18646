/*
 * Gives shaped elements their common behaviour: copying, moving between coordinate frames, box
 * tests, a cached length and small vector helpers. Concrete classes supply the geometry through
 * virtual calls, and the code here is written on top of those. Box and length are computed on
 * demand, so whatever changes coordinates must clear their flags.
 */
#include "geometry/Geometrie.h"

#include <cmath>

#include "geometry/GrElemTree.h"
#include "geometry/Matrix44.h"
#include "geometry/Predicates.h"
#include "geometry/Referentiel.h"

IMPLEMENT_DYNAMIC(CGeometrie, CGraphicElem)

CGeometrie::CGeometrie() : m_Length(0.0), m_LengthValid(0) {}

CGeometrie::~CGeometrie() = default;

void CGeometrie::CopyGeometry(const CGraphicElem& other)
{
    const CGeometrie* g = dynamic_cast<const CGeometrie*>(&other);
    if (!g || g == this)
        return;
    BYTE type = const_cast<CGeometrie*>(g)->GetType();
    switch (type) {
    case 1:    // point
    case 2:    // segment
    case 3:    // arc
    case 4:    // polyline
    case 8:    // spline
    case 110:  // frame
        // Only between elements of the same class.
        if (GetType() == type && GetRuntimeClass() == other.GetRuntimeClass())
            CopyFrom(*g);
        break;
    default:
        break;
    }
}

CGraphicElem* CGeometrie::Clone()
{
    CGeometrie* copy = Duplicate();
    if (copy && copy != this)
        copy->GetAttributes().CopyFrom(m_Attributes);
    return copy;
}

// 0 is none of the codes CopyGeometry handles, so a class that keeps this default gets nothing
// copied there.
BYTE CGeometrie::GetType()
{
    return 0;
}

void CGeometrie::ChangeReferential(CReferentiel* ref)
{
    CReferentiel* current = m_Attributes.GetReferential();
    if (ref == current)
        return;
    // The way leads through world coordinates: out of the current frame first, then into ref. A
    // missing frame stands for world, so its step is skipped.
    if (current)
        Transform(current->GetLocalToWorld());
    if (ref)
        Transform(ref->GetWorldToLocal());
    m_Attributes.SetReferential(ref);
    InvalidateCaches();
}

BYTE CGeometrie::TestBox(const CVector& min, const CVector& max)
{
    if (!m_BoxValid)
        ComputeBox();
    return static_cast<BYTE>(BoxesOverlap(m_BoxMin, m_BoxMax, min, max));
}

bool CGeometrie::IsInPlane(const CVector*, const CVector*)
{
    return false;
}

void CGeometrie::CopyFrom(const CGeometrie& other)
{
    m_Length = other.m_Length;
    m_LengthValid = other.m_LengthValid;
    CopyBase(other);
}

bool CGeometrie::IsSameAs(const CGeometrie*)
{
    return false;
}

double CGeometrie::GetLength()
{
    // ComputeLength has to store the result and set the flag itself; nothing is cached here.
    if (m_LengthValid)
        return m_Length;
    return ComputeLength();
}

void CGeometrie::AppendTransformedClone(CGrElemTree* tree, const CMatrix44* m)
{
    if (!tree)
        return;
    CGraphicElem* copy = Clone();
    if (!copy)
        return;
    // Transformed before it is added, so the index holds its final box.
    if (m)
        copy->Transform(*m);
    tree->AddTail(copy);
}

CVector Elem_StartPoint(CGeometrie& e)
{
    CVector p(0, 0, 0);
    e.GetStartPoint(p.x, p.y, p.z);
    return p;
}

CVector Elem_EndPoint(CGeometrie& e)
{
    CVector p(0, 0, 0);
    e.GetEndPoint(p.x, p.y, p.z);
    return p;
}

CVector Elem_StartDirection(CGeometrie& e)
{
    CVector d(0, 0, 0);
    e.GetStartDirection(d.x, d.y, d.z);
    return d;
}

CVector Elem_EndDirection(CGeometrie& e)
{
    CVector d(0, 0, 0);
    e.GetEndDirection(d.x, d.y, d.z);
    return d;
}

signed char Vector_Direction_Code(const CVector& v)
{
    if (std::fabs(v.x) < GEOM_TOL)
        return v.y > 0 ? -2 : -1;
    return v.x > 0 ? 1 : 0;
}

signed char Elem_Direction_Code(CGraphicElem* element)
{
    // -1 also stands for a downward run and for coincident ends, so a caller cannot tell those
    // from an element without geometry.
    auto* g = AsGeom(element);
    if (!g)
        return -1;
    return Vector_Direction_Code(Elem_EndPoint(*g) - Elem_StartPoint(*g));
}

void Elem_ExtendBy(CGeometrie& e, BYTE atStart, double d)
{
    if (e.GetType() == 8 && d >= 0.0) {
        // A stretch up to the tolerance would shorten the spline instead.
        const double len = e.GetLength();
        // Lengthening a spline of length 50 by 5 passes 0.1. On one of length 1000, 0.4 gives
        // 0.0004, which is within the tolerance, and nothing happens.
        if (len >= GEOM_TOL && d / len > GEOM_TOL)
            e.Extend(atStart, d / len);
        return;
    }
    e.Extend(atStart, d);
}
