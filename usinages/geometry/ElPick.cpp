#include "geometry/ElPick.h"

#include "geometry/ActiveDocument.h"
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
