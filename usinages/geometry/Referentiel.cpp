/*
 * Implements a coordinate frame that also has to answer the whole geometry interface. Its
 * definition record gives the definition matrix, from which the local-to-world matrix and its
 * inverse follow, with or without a parent frame depending on the method used. As a geometry it
 * behaves like a single point at its origin, so many curve operations return a fixed answer or do
 * nothing. The free functions at the end use the stored matrices to carry points, directions and
 * matrices between frames by way of world coordinates. Matrices act on row vectors: in a product
 * the left factor applies first, and the translation sits in elements 12 to 14.
 */
#include "geometry/Referentiel.h"

#include <cmath>
#include <cstdlib>

#include "base/CArchive.h"
#include "geometry/ActiveDocument.h"
#include "geometry/Point_type.h"
#include "geometry/Predicates.h"

IMPLEMENT_SERIAL(CReferentiel, CGeometrie, 1)

CReferentiel::CReferentiel() : m_Number(0)
{
    // The record points back to its frame, and Serialize sets this pointer again before the record
    // is read or written.
    m_Def.m_Owner = this;
    BuildSymbol();
}

CReferentiel::~CReferentiel() = default;

void CReferentiel::BuildSymbol()
{
    // Three arrows from the origin, each a shaft and four head strokes leaving the tip
    // backwards at 15 degrees, two in each principal plane holding the axis.
    const double lengths[3] = {30.0, 45.0, 70.0};
    // With a stroke length of 10 these are about 9.66 along the shaft and 2.59 sideways, so the
    // strokes of the 30-long arrow end near x = 20.34.
    const double hx = 10.0 * std::cos(DegToRad(15.0)), hs = 10.0 * std::sin(DegToRad(15.0));
    for (int a = 0; a < 3; ++a) {
        const double L = lengths[a];
        CMatrix44 r;
        // Each arrow is laid out along X and then turned to its own axis; the first keeps the
        // identity.
        if (a == 1)
            r.SetRotation(2, GEOM_PI_2);
        else if (a == 2)
            r.SetRotation(1, -GEOM_PI_2);
        const CVector tip(L, 0, 0);
        const CVector ends[5][2] = {{CVector(0, 0, 0), tip},
                                    {tip, CVector(L - hx, -hs, 0)},
                                    {tip, CVector(L - hx, hs, 0)},
                                    {tip, CVector(L - hx, 0, -hs)},
                                    {tip, CVector(L - hx, 0, hs)}};
        for (int k = 0; k < 5; ++k) {
            CVector p = ends[k][0], q = ends[k][1];
            p.Transform(r);
            q.Transform(r);
            // Five segments per arrow: stroke 3 of the last arrow goes to index 13, and index 14
            // is the last one filled.
            m_Symbol[5 * a + k].SetPoints(p, q);
        }
    }
}

CReferentiel& CReferentiel::operator=(const CReferentiel& other)
{
    if (this == &other)
        return *this;
    CGeometrie::CopyFrom(other);
    m_Def.CopyDefinition(other.m_Def);
    m_DefMatrix = other.m_DefMatrix;
    m_LocalToWorld = other.m_LocalToWorld;
    m_WorldToLocal = other.m_WorldToLocal;
    // The number is copied too, so a copy shares it with its source until SetNumber or
    // RegisterInDocument changes it.
    m_Number = other.m_Number;
    for (int i = 0; i < kSymbolSegments; ++i)
        m_Symbol[i].CopyFrom(other.m_Symbol[i]);
    return *this;
}

// Takes the definition as the world placement directly; the parent frame enters only through
// SetBaseMatrix.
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
    // Without a parent, or when the frame is its own parent, the identity stays; otherwise the
    // frame's old placement would be multiplied in again.
    if (base && base != this)
        parent = base->GetLocalToWorld();
    // Own placement first, then the parent's. If m shifts by 10 along X and the parent turns X
    // into Y, the origin lands at (0, 10, 0) in world.
    m_LocalToWorld = m * parent;
    m_WorldToLocal = m_LocalToWorld;
    m_WorldToLocal.Invert();
}

// GetOrigin and the box keep following the definition matrix after this call, while PickDistance
// and the Ref2Ref functions follow the new placement.
void CReferentiel::SetPlacement(const CMatrix44& m)
{
    m_LocalToWorld = m;
    m_WorldToLocal = m;
    m_WorldToLocal.Invert();
}

// The result is in the coordinates of the parent frame, and equals the world position only when
// local-to-world is the definition matrix itself.
CVector CReferentiel::GetOrigin() const
{
    CVector o(0, 0, 0);
    o.Transform(m_DefMatrix);
    return o;
}

void CReferentiel::RegisterInDocument()
{
    if (CActiveDocument* doc = GetActiveDocument()) {
        const int n = doc->AddElemNum(this);
        // A positive result n becomes the zero-based number n - 1, for example 5 gives 4. With any
        // other result, or with no active document, the old number stays.
        if (n > 0)
            m_Number = n - 1;
    }
}

void CReferentiel::Serialize(CArchive& ar)
{
    m_Def.m_Owner = this;
    if (ar.IsStoring()) {
        m_Def.Serialize(ar);
        RegisterInDocument();
        return;
    }
    m_Def.Serialize(ar);
    // The record must be read before its matrix is computed, and registration comes last so that
    // the document receives a frame with its matrices already built.
    m_Def.ComputeMatrix(m_DefMatrix);
    UpdateMatrices();
    InvalidateCaches();
    RegisterInDocument();
}

void CReferentiel::Transform(const CMatrix44& m)
{
    const CMatrix44 n = m_DefMatrix * m;
    SetBaseMatrix(n);
    // The rows are about to receive matrix axes, so a record defined by angles must change type or
    // its first row would be read as angles.
    if (m_Def.m_DefType == REFDEF_ANGLES)
        m_Def.m_DefType = REFDEF_VECTORS_XY;
    CFormulaValue* rows[3] = {m_Def.m_Row1, m_Def.m_Row2, m_Def.m_Row3};
    // Row r of the record takes elements 4r to 4r + 2, so the third row gets 8, 9 and 10. This
    // keeps the record in step with the matrix when it is next stored or recomputed.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            rows[r][c].SetValue(n.m[4 * r + c]);
    for (int c = 0; c < 3; ++c)
        m_Def.m_Origin[c].SetValue(n.m[12 + c]);
    InvalidateCaches();
}

double CReferentiel::PickDistance(const int pick[2], const CMatrix44* view, CVector* nearest, int)
{
    CVector o(0, 0, 0);
    o.Transform(m_LocalToWorld);
    // Given out before the view is applied, so it is a world point and not a window position.
    if (nearest)
        *nearest = o;
    CMatrix44 m;
    if (view)
        m = *view;
    if (CReferentiel* ref = m_Attributes.GetReferential())
        if (ref != this)
            m = ref->GetLocalToWorld() * m;
    o.Transform(m);
    // Depth is ignored. An origin seen at (103, 54) with a pick at (100, 50) gives 5.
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
    // The box has no extent: both corners are the origin.
    m_BoxMin = m_BoxMax = GetOrigin();
    m_BoxValid = 1;
}

// The caller owns the copy, which is not registered in the document here.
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

// Reports success although nothing changes, since a point has no side to offset to.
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
    // A zero vector stands for "no direction", so a caller must not divide by its length.
    out->Set(0, 0, 0);
}

// The output is left as it was, as in the two direction getters and NearestPoint and
// FarthestPoint; callers must set it beforehand.
void CReferentiel::GetNormalAt(const CVector*, CVector*) {}

void CReferentiel::GetStartDirection(double&, double&, double&) {}

void CReferentiel::GetEndDirection(double&, double&, double&) {}

void CReferentiel::ProjectPoint(const CVector*, CVector* out, const CVector*, const double*)
{
    // The box is emptied on the way; it is marked for recomputation so that an empty box is
    // never taken for the frame's.
    ResetBox();
    m_BoxValid = 0;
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

// Callers must expect null, as from SplitAtPoint.
CPolyline_type* CReferentiel::ToPolyline(double)
{
    return nullptr;
}

void CReferentiel::Translate(double dx, double dy, double dz)
{
    m_DefMatrix.AddTranslation(dx, dy, dz);
    for (CSegment_type& s : m_Symbol)
        s.Translate(dx, dy, dz);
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

// The result is a new point element and no longer a frame; the caller owns it, as with
// ProjectOnPlane.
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
    // Each length of the record converted from its own value, then the matrices rebuilt.
    const double f = fromUnit != 0 ? GEOM_MM_PER_INCH : 1.0 / GEOM_MM_PER_INCH;
    auto conv = [f](CFormulaValue* v, int n) {
        for (int i = 0; i < n; ++i)
            v[i].SetValue(v[i].GetValue() * f);
    };
    conv(m_Def.m_Origin, 3);
    // In an angle definition the first row holds angles, which do not depend on the length unit
    // and must not be scaled.
    if (m_Def.m_DefType != REFDEF_ANGLES)
        conv(m_Def.m_Row1, 3);
    conv(m_Def.m_Row2, 3);
    conv(m_Def.m_Row3, 3);
    conv(m_Def.m_PosStart, 3);
    conv(m_Def.m_PosEnd, 3);
    // The frame is computed from the converted values before the matrix is taken from it; the
    // matrices themselves are never scaled.
    m_Def.ComputeFrame(nullptr, nullptr);
    m_Def.ComputeMatrix(m_DefMatrix);
    UpdateMatrices();
    InvalidateCaches();
}

void CReferentiel::CopyFrom(const CGeometrie& other)
{
    const CReferentiel* r = dynamic_cast<const CReferentiel*>(&other);
    if (r == this)
        return;
    CGeometrie::CopyFrom(other);
    // An element of another class gives a null cast, so only the base fields are taken from it.
    if (!r)
        return;
    m_Def.CopyDefinition(r->m_Def);
    m_DefMatrix = r->m_DefMatrix;
    m_LocalToWorld = r->m_LocalToWorld;
    m_WorldToLocal = r->m_WorldToLocal;
    m_Number = r->m_Number;
    for (int i = 0; i < kSymbolSegments; ++i)
        m_Symbol[i].CopyFrom(r->m_Symbol[i]);
}

CGeometrie* CReferentiel::SplitAtPoint(const CVector*, double)
{
    return nullptr;
}

double CReferentiel::ComputeLength()
{
    return 0.0;
}

// Goes through world. With the source shifted by (10, 0, 0) and the target by (0, 5, 0), (1, 2, 3)
// becomes (11, 2, 3) in world and (11, -3, 3) in the target. The point is passed by value, so out
// may be the caller's own variable.
void Ref2Ref_Point(CVector p, const CReferentiel* source, const CReferentiel* target, CVector* out)
{
    // Equal frames skip the matrix and its inverse, so the input comes back without rounding
    // error.
    if (source != target) {
        if (source)
            p.Transform(source->GetLocalToWorld());
        if (target)
            p.Transform(target->GetWorldToLocal());
    }
    *out = p;
}

void Ref2Ref_Vector(CVector v, const CReferentiel* source, const CReferentiel* target, CVector* out)
{
    if (source != target) {
        if (source)
            v.TransformDir(source->GetLocalToWorld());
        if (target)
            v.TransformDir(target->GetWorldToLocal());
    }
    *out = v;
}

void Ref2Ref_Matrix(const CReferentiel* source, const CReferentiel* target, CMatrix44* out)
{
    CMatrix44 m;
    if (source != target) {
        if (source)
            m = source->GetLocalToWorld();
        // The target's inverse goes on the right because it applies after the source's matrix.
        if (target)
            m = m * target->GetWorldToLocal();
    }
    *out = m;
}

void ApplyAxisMode(const CReferentiel* frame, CVector* p)
{
    if (!frame)
        return;
    const CVector q = *p;
    // For (1, 2, 3) the types give 1: (1, 2, -3), 2: (3, 2, 1), 3: (3, 2, -1), 4: (1, 3, 2), 5:
    // (1, 3, -2). Types 1, 2 and 4 reverse handedness, while 3 and 5 are quarter turns. Other
    // types leave the point alone.
    switch (frame->GetDefinition().m_WorkplaneType) {
    case 1:
        p->Set(q.x, q.y, -q.z);
        break;
    case 2:
        p->Set(q.z, q.y, q.x);
        break;
    case 3:
        p->Set(q.z, q.y, -q.x);
        break;
    case 4:
        p->Set(q.x, q.z, q.y);
        break;
    case 5:
        p->Set(q.x, q.z, -q.y);
        break;
    default:
        break;
    }
}

bool GetScreenToModelMatrix(CMatrix44* out)
{
    CActiveDocument* doc = GetActiveDocument();
    if (!doc)
        return false;
    CMatrix44 rotation;
    double zoom = 1.0, panX = 0.0, panY = 0.0;
    if (!doc->GetViewTransform(&rotation, &zoom, &panX, &panY))
        return false;
    // The current frame wins over the default one; with neither, model coordinates are taken as
    // world.
    CReferentiel* frame = doc->GetCurrentRef();
    if (!frame)
        frame = doc->GetDefaultRef();
    CMatrix44 m = frame ? frame->GetLocalToWorld() * rotation : rotation;
    m.Scale(zoom);
    // Negates the Y output column, translation row included, because window Y runs downwards.
    for (int r = 0; r < 4; ++r)
        m.m[4 * r + 1] = -m.m[4 * r + 1];
    // The pan comes after zoom and flip, so it is in window units. With no rotation, zoom 2 and
    // pan (100, 50), model (10, 5) maps to (120, 40), and the inverse takes that back to (10, 5).
    m.AddTranslation(panX, panY, 0.0);
    m.Invert();
    *out = m;
    return true;
}
