#include "picking/PickHolePositions.h"

#include <cmath>
#include <vector>

#include "document/UsinagesDoc.h"
#include "geometry/Arc_type.h"
#include "geometry/ElPick.h"
#include "geometry/GrElemTree.h"
#include "operations/OneUsinage.h"

namespace {

constexpr double kHoleArcTol = 0.0005;

bool HoleNear(const CVector& a, const CVector& b) { return (a - b).Length() < kHoleArcTol; }

CVector HoleArcCentre(CArc_type* a)
{
    CVector c;
    a->GetCenter(c.x, c.y, c.z);
    return c;
}

// The two arcs lie on one circle: centre, radius and plane.
bool HoleSameCircle(CArc_type* a, CArc_type* b)
{
    if (a->GetAttributes().GetReferential() != b->GetAttributes().GetReferential())
        return false;
    if (!HoleNear(HoleArcCentre(a), HoleArcCentre(b)) || std::fabs(std::fabs(a->GetRadius()) - std::fabs(b->GetRadius())) >= kHoleArcTol)
        return false;
    CVector na, nb;
    a->GetNormal(na);
    b->GetNormal(nb);
    return std::fabs(std::fabs(na.Dot(nb)) - 1) < kHoleArcTol;
}

CArc_type* HoleArcOf(const ElPick* r)
{
    if (!r || !r->GetElement() || r->GetSecondElement() || r->GetElement()->GetType() != 3 || r->HasTrim())
        return nullptr;
    return static_cast<CArc_type*>(r->GetElement());
}

// A drawing element or a shape's (a geometry item), not a machining's tool path.
bool HoleOfGeometry(const ElPick* r) { return r->GetOwner() && r->GetOwner()->IsGeometryItem(); }

// The list of the owner that holds the element.
CGrElemTree* HoleListOf(COneUsinage* owner, CGraphicElem* e)
{
    if (!owner)
        return nullptr;
    for (CGrElemTree* l : {owner->sweptSection ? owner->machinedGeometry : owner->geometry, owner->secondContour})
        if (l && l->Find(e))
            return l;
    return nullptr;
}

} // namespace

void Hole_CircleContinuations(CArc_type* arc, CGrElemTree* list, std::vector<CArc_type*>& out)
{
    out.clear();
    if (!arc || !list || arc->IsFullCircle())
        return;
    std::vector<CArc_type*> pieces;
    for (POSITION pos = list->GetHeadPosition(); pos;) {
        CGraphicElem* e = list->GetNext(pos);
        if (e != arc && e->GetType() == 3 && HoleSameCircle(arc, static_cast<CArc_type*>(e)))
            pieces.push_back(static_cast<CArc_type*>(e));
    }
    // From the arc's end round to its start; when the circle does not close, back from its
    // start as far as the pieces go.
    auto follow = [&](CVector at, const CVector& stop) {
        for (bool going = true; going;) {
            going = false;
            for (CArc_type*& p : pieces) {
                if (!p)
                    continue;
                const bool fromStart = HoleNear(p->GetStart(), at);
                if (!fromStart && !HoleNear(p->GetEnd(), at))
                    continue;
                out.push_back(p);
                at = fromStart ? p->GetEnd() : p->GetStart();
                p = nullptr;
                going = true;
                break;
            }
            if (going && HoleNear(at, stop))
                return true;
        }
        return false;
    };
    if (!follow(arc->GetEnd(), arc->GetStart()))
        follow(arc->GetStart(), arc->GetEnd());
}

CPickHolePositions::CPickHolePositions(CUsinagesDoc* doc) : CPickElem(doc, 52991, 0, static_cast<UINT>(-1), nullptr) {}

void CPickHolePositions::NarrowCandidates()
{
    if (m_Pending.GetCount() < 2)
        return;
    bool geometry = false;
    for (POSITION pos = m_Pending.GetHeadPosition(); pos && !geometry;)
        geometry = HoleOfGeometry(m_Pending.GetNext(pos));
    // The tool paths give way to the drawing they are drawn over.
    if (geometry)
        for (POSITION pos = m_Pending.GetHeadPosition(); pos;) {
            const POSITION at = pos;
            ElPick* r = m_Pending.GetNext(pos);
            if (!HoleOfGeometry(r)) {
                delete r;
                m_Pending.RemoveAt(at);
            }
        }
    // Pieces of one circle (the joint of two half circles under the cursor) are one candidate.
    if (m_Pending.GetCount() < 2)
        return;
    ElPick* first = m_Pending.GetHead();
    CArc_type* arc = HoleArcOf(first);
    if (!arc)
        return;
    for (POSITION pos = m_Pending.GetHeadPosition(); pos;) {
        ElPick* r = m_Pending.GetNext(pos);
        CArc_type* other = HoleArcOf(r);
        if (!other || r->GetOwner() != first->GetOwner() || !HoleSameCircle(arc, other))
            return;
    }
    while (m_Pending.GetCount() > 1)
        delete m_Pending.RemoveTail();
}

int CPickHolePositions::TakeWholeCircles()
{
    int joined = 0;
    std::vector<CArc_type*> more;
    // The records added go at the end; they bring nothing the others have not.
    const INT_PTR count = m_Picked.GetCount();
    POSITION pos = m_Picked.GetHeadPosition();
    for (INT_PTR i = 0; i < count && pos; ++i) {
        ElPick* r = m_Picked.GetNext(pos);
        CArc_type* arc = HoleOfGeometry(r) ? HoleArcOf(r) : nullptr;
        if (!arc)
            continue;
        Hole_CircleContinuations(arc, HoleListOf(r->GetOwner(), arc), more);
        for (CArc_type* piece : more) {
            const CVector& s = piece->GetStart();
            auto* added = new ElPick(piece, r->GetOwner(), s.x, s.y, s.z);
            if (FindRecord(m_Picked, added, false)) {
                delete added;
                continue;
            }
            m_Picked.AddTail(added);
            added->Draw(0);
            ++joined;
        }
    }
    return joined;
}

void CPickHolePositions::OnLButtonDown(UINT flags, int x, int y)
{
    CUsinagesDoc* doc = m_Doc;
    CPickElem::OnLButtonDown(flags, x, y);
    if (doc && doc->GetCurrentTool() == this)
        TakeWholeCircles();
}

void CPickHolePositions::Validate(UINT flags, int x, int y)
{
    // The circles whole before the picks are handed on; a candidate that the button takes
    // brings its circle after.
    CUsinagesDoc* doc = m_Doc;
    if (GetBoxState() != 2 && m_Pending.GetCount() < 2)
        TakeWholeCircles();
    CPickElem::Validate(flags, x, y);
    if (doc && doc->GetCurrentTool() == this)
        TakeWholeCircles();
}
