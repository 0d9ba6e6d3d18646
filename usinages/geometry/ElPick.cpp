/*
 * Keeps one pick and derives new elements from it: the picked portion, the pieces on either side
 * of it and copies moved into another work plane. HasTrim separates a portion from a whole
 * element, and result creation, drawing and flashing rely on it through GetTrimmedCopy. The
 * elements and operations pointed to are not owned and must live as long as the record uses them;
 * the two placed copies are its own and are made on first request.
 */
#include "geometry/ElPick.h"

#include <cmath>

#include "geometry/ActiveDocument.h"
#include "geometry/ActiveView.h"
#include "geometry/Arc_type.h"
#include "geometry/Referentiel.h"
#include "geometry/Geometrie.h"
#include "geometry/GraphicElem.h"
#include "geometry/Matrix44.h"
#include "geometry/OperationView.h"

namespace {

// The frame of a pick point: the element's, else the document's current one.
CReferentiel* PickFrame(CGraphicElem* elem)
{
    if (elem && elem->GetAttributes().GetReferential())
        return elem->GetAttributes().GetReferential();
    CActiveDocument* doc = GetActiveDocument();
    return doc ? doc->GetCurrentRef() : nullptr;
}

} // namespace

ElPick::ElPick()
    : m_StartParam(0.0),
      m_EndParam(1.0),
      m_Elem(nullptr),
      m_Elem2(nullptr),
      m_Owner(nullptr),
      m_Owner2(nullptr),
      m_PickPoint(GEOM_UNSET, GEOM_UNSET, GEOM_UNSET),
      m_PlacedElem(nullptr),
      m_PlacedGeometry(nullptr)
{
}

ElPick::ElPick(CGraphicElem* elem, COneUsinage* owner, double x, double y, double z)
    : m_StartParam(0.0),
      m_EndParam(1.0),
      m_Elem(elem),
      m_Elem2(nullptr),
      m_Owner(owner),
      m_Owner2(nullptr),
      m_PickPoint(x, y, z, 0),
      m_PlacedElem(nullptr),
      m_PlacedGeometry(nullptr)
{
    // A free point takes the document's current frame; a pick in a machinable operation (whose
    // elements lie in the operation's frame) takes the operation's; any other the element's.
    const COperationView* ops = GetOperationView();
    if (elem && owner && ops && ops->IsMachinable(*owner))
        m_PickPoint.GetAttributes().SetReferential(ops->GetWorkPlane(*owner));
    else
        m_PickPoint.GetAttributes().SetReferential(PickFrame(elem));
}

ElPick::ElPick(CGraphicElem* elem, CGraphicElem* second, double x, double y, double z, BYTE kind)
    : m_StartParam(0.0),
      m_EndParam(1.0),
      m_Elem(elem),
      m_Elem2(second),
      m_Owner(nullptr),
      m_Owner2(nullptr),
      m_PickPoint(x, y, z, kind),
      m_PlacedElem(nullptr),
      m_PlacedGeometry(nullptr)
{
    m_PickPoint.GetAttributes().SetReferential(PickFrame(elem));
}

ElPick::ElPick(const ElPick& other)
    : m_StartParam(0.0),
      m_EndParam(1.0),
      m_Elem(other.m_Elem),
      m_Elem2(other.m_Elem2),
      m_Owner(other.m_Owner),
      m_Owner2(other.m_Owner2),
      m_PickPoint(),
      m_PlacedElem(nullptr),
      m_PlacedGeometry(nullptr)
{
    m_PickPoint.CopyGeometry(other.m_PickPoint);
    // The attributes hold the frame in which the coordinates are expressed, so they must follow
    // the geometry; under another frame the same numbers would mean another place.
    m_PickPoint.GetAttributes().CopyFrom(other.m_PickPoint.GetAttributes());
}

ElPick::~ElPick()
{
    FreeCache();
}

// The plane counts only on the call that makes the copy; later calls return the cached one
// whatever plane they name, so FreeCache must come before a request for another plane. The caller
// must not delete the result.
CGraphicElem* ElPick::GetPlacedElem(CReferentiel* plane)
{
    if (!m_Elem)
        return nullptr;
    if (m_Elem->GetType() == 110)
        return m_Elem;
    if (!m_PlacedElem) {
        if (!m_Elem->IsContourElement())
            return nullptr;
        m_PlacedElem = m_Elem->Clone();
        const COperationView* ops = GetOperationView();
        // This only states in which frame the copy's coordinates already lie. It must come before
        // ChangeReferential, which converts from the frame that the copy names.
        if (m_PlacedElem && m_Owner && ops && !ops->IsGeometryPool(*m_Owner))
            m_PlacedElem->GetAttributes().SetReferential(ops->GetWorkPlane(*m_Owner));
        if (m_PlacedElem)
            m_PlacedElem->ChangeReferential(plane);
    }
    return m_PlacedElem;
}

CGraphicElem* ElPick::GetPlacedGeometry(CReferentiel* plane)
{
    if (!m_PlacedGeometry) {
        m_PlacedGeometry = m_PickPoint.Clone();
        if (m_PlacedGeometry)
            m_PlacedGeometry->ChangeReferential(plane);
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

// Takes ownership: both objects must come from new and be distinct, since FreeCache deletes each.
// A null argument leaves its cache alone, and passing the pointer already cached deletes nothing.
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
    m_Elem2 = other.m_Elem2;
    m_Owner = other.m_Owner;
    m_Owner2 = other.m_Owner2;
    m_PickPoint.CopyGeometry(other.m_PickPoint);
    m_PickPoint.GetAttributes().CopyFrom(other.m_PickPoint.GetAttributes());
    m_StartParam = other.m_StartParam;
    m_EndParam = other.m_EndParam;
}

ElPick* ElPick::Clone() const
{
    // Copy carries the parameters over, unlike the copy constructor: a portion from 0.2 to 0.6
    // stays one here, where the constructor would make it 0 to 1. The caller owns the result.
    ElPick* p = new ElPick;
    p->Copy(*this);
    return p;
}

// Without src, pos is taken to be in the pick point's own frame already. That frame stays; only
// the coordinates change, so a placed point made earlier would show the old position.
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
    // On a closed element 0.3 to 0.3004 counts as whole (gap 0.0004), while 0.3 to 0.301 is a
    // portion (gap 0.001). On an open element both are portions.
    if (g && g->IsClosed() && std::fabs(m_StartParam - m_EndParam) <= kSeamEps)
        return false;
    return true;
}

CGraphicElem* ElPick::GetTrimmedCopy() const
{
    if (!HasTrim())
        return nullptr;
    // Only an open element gets here with 0 to 0, as HasTrim has already taken that for the whole
    // of a closed one.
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
    // Both points are read from the untouched g, because moving the start of c shifts what its
    // parameters mean. Where the parameter is the fraction of a segment's length, 0.25 to 0.75 of
    // 100 gives 25 and 75; read from the shortened c, 0.75 would land at 81.25. A full circle gets
    // its start set even at parameter 0, before its end is moved.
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

// Goes by the parameters alone, without asking HasTrim. For 0.25 to 0.75 the first piece ends at
// 0.25 and the second starts at 0.75; a start at 0 or an end at 1 leaves null on that side. The
// caller owns both pieces.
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

void ElPick::Draw(int drawType, int)
{
    CActiveView* view = GetActiveView();
    if (!view)
        return;
    if (CGraphicElem* piece = GetTrimmedCopy()) {
        view->DrawElem(piece, drawType, m_Owner);
        delete piece;
    } else if (m_Elem) {
        view->DrawElem(m_Elem, drawType, m_Owner);
    }
    view->DrawElem(&m_PickPoint, drawType, nullptr);
}

void ElPick::DrawOnDC(CDocDrawState* doc, CDC* dc, CMatrix44* matrix)
{
    if (CGraphicElem* piece = GetTrimmedCopy()) {
        piece->Draw(doc, dc, matrix, 8);
        delete piece;
    } else if (m_Elem) {
        m_Elem->Draw(doc, dc, matrix, 8);
    }
}

void ElPick::Flash(int finalDrawType)
{
    CActiveView* view = GetActiveView();
    if (!view)
        return;
    view->DrawElem(&m_PickPoint, 3, nullptr);
    CGraphicElem* trimmed = GetTrimmedCopy();
    const bool gl = GetDisplayMode() == DISPLAY_OPENGL;
    auto flash = [&](CGraphicElem* piece, COneUsinage* placing) {
        if (!piece)
            return;
        view->DrawElem(piece, 2, placing);
        Flash_Pause();
        // In OpenGL mode the second drawing repeats type 2, and finalDrawType has no effect.
        view->DrawElem(piece, gl ? 2 : finalDrawType, placing);
    };
    flash(trimmed ? trimmed : m_Elem, m_Owner);
    flash(m_Elem2, m_Owner2);
    delete trimmed;
    // The pause otherwise comes from the flashes above; a free point would have none between its
    // two drawings.
    if (!m_Elem && !m_Elem2)
        Flash_Pause();
    view->DrawElem(&m_PickPoint, 3, nullptr);
}

void ElPick::FlashOwner(int finalDrawType)
{
    CActiveView* view = GetActiveView();
    if (!view)
        return;
    if (m_Owner) {
        view->DrawUsinage(m_Owner, 7);
        Flash_Pause();
        view->DrawUsinage(m_Owner, GetDisplayMode() == DISPLAY_OPENGL ? 7 : finalDrawType);
    }
    if (!m_Elem)
        Flash_Pause();
}
