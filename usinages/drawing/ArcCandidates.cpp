#include "drawing/ArcCandidates.h"

#include <cmath>

#include "document/UsinagesDoc.h"
#include "frame/MainFrame.h"
#include "geometry/Arc_type.h"
#include "geometry/GrElemTree.h"
#include "geometry/Intersect.h"
#include "geometry/Point_type.h"
#include "geometry/Referentiel.h"
#include "picking/PickPoint.h"
#include "picking/PointEntry.h"

namespace {

CUsinagesDoc* Doc()
{
    CMainFrame* f = GetMainFrame();
    return f ? f->GetDoc() : nullptr;
}

CReferentiel* Current() { return Doc() ? Doc()->GetCurrentRef() : nullptr; }

// The record's pick point placed in the document's current work plane.
CVector Placed(ElPick* r)
{
    CVector p = r->GetPickPoint().GetPosition();
    Ref2Ref_Point(p, r->GetPickPoint().GetAttributes().GetReferential(), Current(), &p);
    return p;
}

// v scaled to the length (a zero vector stays zero).
CVector Scaled(CVector v, double length)
{
    if (v.Length() > 0)
        v.SetLength(length);
    return v;
}

}  // namespace

CArc_type* ArcCandidatesByCentreStartEnd(CPickList* picks, const CVector& point)
{
    if (!picks || picks->GetCount() < 2 || picks->GetCount() > 3)
        return nullptr;
    POSITION pos = picks->GetHeadPosition();
    const CVector c = Placed(picks->GetNext(pos));
    CVector s = Placed(picks->GetNext(pos));
    CVector t = pos ? Placed(picks->GetNext(pos)) : point;
    double r = (s - c).Length();
    if (CPointEntry* entry = GetPointEntry(); entry && entry->IsFieldLocked(CPointEntry::FIELD_LENGTH)) {
        r = std::fabs(entry->GetFieldValue(CPointEntry::FIELD_LENGTH));
        s = c + Scaled(s - c, r);
    }
    t = c + Scaled(t - c, r);
    auto* arc = new CArc_type(s, t, 1, c);
    arc->GetAttributes().SetReferential(Current());
    return arc;
}

void CreateProjectionPoints(CArc_type* arc, CGrElemTree* list)
{
    CUsinagesDoc* doc = Doc();
    auto* pick = doc ? dynamic_cast<CPick*>(doc->GetCurrentTool()) : nullptr;
    if (!arc || !list || !pick)
        return;
    for (POSITION pos = pick->GetPicked().GetHeadPosition(); pos;) {
        ElPick* r = pick->GetPicked().GetNext(pos);
        if (r->GetPickPoint().GetKind() != POINT_TANGENT || !r->GetElement())
            continue;
        CVector* points = nullptr;
        if (Elem_Intersect(*r->GetElement(), *arc, &points) < 1)
            continue;
        const CVector p = points[0];
        auto* mark = new CPoint_type(p.x, p.y, p.z, POINT_TANGENT);
        const CAttributes& a = doc->m_CurrentAttributes;
        mark->GetAttributes().SetLayer(a.GetLayer());
        mark->GetAttributes().SetLineStyle(a.GetLineStyle());
        mark->GetAttributes().SetVisible(a.IsVisible());
        mark->GetAttributes().SetReferential(a.GetReferential());
        mark->GetAttributes().SetColor(255);
        list->AddHead(mark);
    }
}

// TODO-LANE-G: the two builders below are being written (15.105, 15.107).
CArc_type* ArcCandidatesBy3Items(CPickList*, const CVector&, CGraphicElem*, CArc_type*) { return nullptr; }
CArc_type* CircleCandidatesByCentre(CPickList*, CVector*, ElPick*, BYTE*, const double*, const double*, bool,
                                    const double*)
{
    return nullptr;
}
