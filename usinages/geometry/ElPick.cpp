#include "geometry/ElPick.h"

#include <cmath>

#include "geometry/ActiveDocument.h"
#include "geometry/Arc_type.h"
#include "geometry/Referentiel.h"
#include "geometry/Geometrie.h"
#include "geometry/GraphicElem.h"
#include "geometry/Matrix44.h"
#include "operations/OneUsinage.h"

namespace {

// The frame of a pick point: the element's, else the document's current one.
CReferentiel* PickFrame(CGraphicElem* elem)
{
    if (elem && elem->GetAttributes().GetReferential())
        return elem->GetAttributes().GetReferential();
    CActiveDocument* doc = GetActiveDocument();
    return doc ? doc->GetCurrentRef() : nullptr;
}

// Kind of the geometry pool, whose picks keep the frames of their elements.
constexpr int kGeometryPool = 7;

} // namespace

ElPick::ElPick()
    : m_Word1(0),
      m_Word2(0),
      m_StartParam(0.0),
      m_EndParam(1.0),
      m_Elem(nullptr),
      m_Owner(nullptr),
      m_PickPoint(GEOM_UNSET, GEOM_UNSET, GEOM_UNSET),
      m_PlacedElem(nullptr),
      m_PlacedGeometry(nullptr)
{
}

ElPick::ElPick(CGraphicElem* elem, COneUsinage* owner, double x, double y, double z)
    : m_Word1(0),
      m_Word2(0),
      m_StartParam(0.0),
      m_EndParam(1.0),
      m_Elem(elem),
      m_Owner(owner),
      m_PickPoint(x, y, z, 0),
      m_PlacedElem(nullptr),
      m_PlacedGeometry(nullptr)
{
    // A free point takes the document's current frame; a pick in a machinable operation (whose
    // elements lie in the operation's frame) takes the operation's; any other the element's.
    if (elem && owner && owner->machinable)
        m_PickPoint.GetAttributes().SetReferential(owner->attributes.GetReferential());
    else
        m_PickPoint.GetAttributes().SetReferential(PickFrame(elem));
}

ElPick::ElPick(CGraphicElem* elem, int word1, double x, double y, double z, BYTE kind)
    : m_Word1(word1),
      m_Word2(0),
      m_StartParam(0.0),
      m_EndParam(1.0),
      m_Elem(elem),
      m_Owner(nullptr),
      m_PickPoint(x, y, z, kind),
      m_PlacedElem(nullptr),
      m_PlacedGeometry(nullptr)
{
    m_PickPoint.GetAttributes().SetReferential(PickFrame(elem));
}

ElPick::ElPick(const ElPick& other)
    : m_Word1(other.m_Word1),
      m_Word2(other.m_Word2),
      m_StartParam(0.0),
      m_EndParam(1.0),
      m_Elem(other.m_Elem),
      m_Owner(other.m_Owner),
      m_PickPoint(),
      m_PlacedElem(nullptr),
      m_PlacedGeometry(nullptr)
{
    m_PickPoint.CopyGeometry(other.m_PickPoint);
    m_PickPoint.GetAttributes().CopyFrom(other.m_PickPoint.GetAttributes());
}

ElPick::~ElPick()
{
    FreeCache();
}

CGraphicElem* ElPick::GetPlacedElem(const CMatrix44& m)
{
    if (!m_Elem)
        return nullptr;
    if (m_Elem->GetType() == 110)
        return m_Elem;
    if (!m_PlacedElem) {
        m_PlacedElem = m_Elem->Clone();
        if (m_PlacedElem && m_Owner && m_Owner->GetKind() != kGeometryPool)
            m_PlacedElem->GetAttributes().SetReferential(m_Owner->attributes.GetReferential());
        if (m_PlacedElem)
            m_PlacedElem->Transform(m);
    }
    return m_PlacedElem;
}

CGraphicElem* ElPick::GetPlacedGeometry(const CMatrix44& m)
{
    if (!m_PlacedGeometry) {
        m_PlacedGeometry = m_PickPoint.Clone();
        if (m_PlacedGeometry)
            m_PlacedGeometry->Transform(m);
    }
    return m_PlacedGeometry;
}

void ElPick::FreeCache()
{
    delete m_PlacedElem;
    m_PlacedElem = nullptr;
    delete m_PlacedGeometry;
    m_PlacedGeometry = nullptr;
}

void ElPick::SetCache(CGraphicElem* elem, CGraphicElem* point)
{
    if (elem) {
        if (m_PlacedElem != elem)
            delete m_PlacedElem;
        m_PlacedElem = elem;
    }
    if (point) {
        if (m_PlacedGeometry != point)
            delete m_PlacedGeometry;
        m_PlacedGeometry = point;
    }
}

void ElPick::Copy(const ElPick& other)
{
    if (&other == this)
        return;
    m_Elem = other.m_Elem;
    m_Owner = other.m_Owner;
    m_Word1 = other.m_Word1;
    m_Word2 = other.m_Word2;
    m_PickPoint.CopyGeometry(other.m_PickPoint);
    m_PickPoint.GetAttributes().CopyFrom(other.m_PickPoint.GetAttributes());
    m_StartParam = other.m_StartParam;
    m_EndParam = other.m_EndParam;
}

ElPick* ElPick::Clone() const
{
    ElPick* p = new ElPick;
    p->Copy(*this);
    return p;
}

void ElPick::SetPickPoint(const CVector& pos, CReferentiel* src)
{
    CVector p = pos;
    if (src)
        Ref2Ref_Point(pos, src, m_PickPoint.GetAttributes().GetReferential(), &p);
    m_PickPoint.SetPosition(p.x, p.y, p.z);
    delete m_PlacedGeometry;
    m_PlacedGeometry = nullptr;
}

namespace {

constexpr double kParamEps = 1e-12;
constexpr double kSeamEps = 0.0005;

bool NearZero(double v) { return std::fabs(v) <= kParamEps; }

} // namespace

bool ElPick::HasTrim() const
{
    if (!m_Elem || !m_Elem->IsContourElement())
        return false;
    if (NearZero(m_StartParam) && NearZero(m_EndParam - 1.0))
        return false;
    auto* g = dynamic_cast<CGeometrie*>(m_Elem);
    if (g && g->IsClosed() && std::fabs(m_StartParam - m_EndParam) <= kSeamEps)
        return false;
    return true;
}

CGraphicElem* ElPick::GetTrimmedCopy() const
{
    if (!HasTrim())
        return nullptr;
    if (NearZero(m_StartParam) && NearZero(m_EndParam))
        return new CPoint_type(0, 0, 0, 15);
    auto* g = dynamic_cast<CGeometrie*>(m_Elem);
    if (!g)
        return nullptr;
    auto* c = dynamic_cast<CGeometrie*>(m_Elem->Clone());
    if (!c)
        return nullptr;
    auto* arc = dynamic_cast<CArc_type*>(c);
    CVector p;
    if (!NearZero(m_StartParam) || (arc && arc->IsFullCircle())) {
        g->GetPointAt(m_StartParam, &p);
        c->SetStartPoint(p.x, p.y, p.z);
    }
    if (!NearZero(m_EndParam - 1.0)) {
        g->GetPointAt(m_EndParam, &p);
        c->SetEndPoint(p.x, p.y, p.z);
    }
    return c;
}

void ElPick::GetTrimRemainders(CGraphicElem** before, CGraphicElem** after) const
{
    if (before)
        *before = nullptr;
    if (after)
        *after = nullptr;
    auto* g = dynamic_cast<CGeometrie*>(m_Elem);
    if (!g)
        return;
    CVector p;
    if (before && !NearZero(m_StartParam)) {
        if (auto* c = dynamic_cast<CGeometrie*>(m_Elem->Clone())) {
            g->GetPointAt(m_StartParam, &p);
            c->SetEndPoint(p.x, p.y, p.z);
            *before = c;
        }
    }
    if (after && !NearZero(m_EndParam - 1.0)) {
        if (auto* c = dynamic_cast<CGeometrie*>(m_Elem->Clone())) {
            g->GetPointAt(m_EndParam, &p);
            c->SetStartPoint(p.x, p.y, p.z);
            *after = c;
        }
    }
}

CGraphicElem* ElPick::CreateResultElem() const
{
    if (!m_Elem || !m_Elem->IsContourElement())
        return nullptr;
    return HasTrim() ? GetTrimmedCopy() : m_Elem->Clone();
}
