// "&Détruire": the picked elements, operations and portions of elements deleted, work planes
// with what stands on them; free drawing geometry in one undo step.
#include <algorithm>
#include <set>
#include <vector>

#include "base/msgbox.h"
#include "document/UsinagesDoc.h"
#include "frame/MainFrame.h"
#include "frame/UsinagesView.h"
#include "geometry/ElPick.h"
#include "geometry/Geometrie.h"
#include "geometry/Referentiel.h"
#include "geometry/Vector.h"
#include "operations/GeomPool.h"
#include "picking/EditDone.h"
#include "picking/Pick.h"
#include "picking/RoutineSupport.h"

namespace {

enum : UINT { CMD_DELETE = 30104 };
constexpr double kTrimTol = 1e-12;
const char* const kPlanesWarning =
    "Attention, Les entités présentes sur les origines ont été automatiquement ajoutées à votre sélection. "
    "Elle seront donc détruites egalement.";

typedef std::vector<ElPick*> Records;

bool Machinable(const ElPick* r) { return r->GetOwner() && r->GetOwner()->machinable; }

bool Wraps(const ElPick* r) { return r->m_StartParam > r->m_EndParam + kTrimTol; }

bool HoldsElement(const Records& recs, const CGraphicElem* e)
{
    return std::any_of(recs.begin(), recs.end(), [e](const ElPick* r) { return r->GetElement() == e; });
}

bool HoldsOwner(const Records& recs, const COneUsinage* op)
{
    return std::any_of(recs.begin(), recs.end(), [op](const ElPick* r) { return r->GetOwner() == op; });
}

// Step 1: the elements and operations on each picked work plane join the pick; true when any
// did. fallBack tells whether the current work plane is among the picks.
bool AddWhatStandsOnPlanes(CUsinagesDoc* doc, Records& recs, bool* fallBack)
{
    COneUsinage* pool = doc->GetGeomPool();
    bool added = false;
    for (size_t i = 0; i < recs.size(); ++i) {
        CGraphicElem* e = recs[i]->GetElement();
        if (!e || e->GetType() != 110)
            continue;
        auto* plane = static_cast<CReferentiel*>(e);
        if (plane == doc->GetCurrentRef() || (plane == doc->GetDefaultRef() && !doc->GetCurrentRef()))
            *fallBack = true;
        if (pool)
            for (POSITION pos = pool->geometry->GetHeadPosition(); pos;) {
                CGraphicElem* g = pool->geometry->GetNext(pos);
                if (g != plane && g->GetAttributes().GetReferential() == plane && !HoldsElement(recs, g)) {
                    recs.push_back(new ElPick(g, pool, 0, 0, 0));
                    added = true;
                }
            }
        for (POSITION pos = doc->m_Usinages.GetHeadPosition(); pos;) {
            COneUsinage* op = doc->m_Usinages.GetNext(pos);
            if (op == pool || op->attributes.GetReferential() != plane || HoldsOwner(recs, op) || !op->geometry ||
                op->geometry->IsEmpty())
                continue;
            CGraphicElem* first = op->geometry->GetHead();
            CVector at;
            if (auto* g = dynamic_cast<CGeometrie*>(first))
                g->GetStartPoint(at.x, at.y, at.z);
            recs.push_back(new ElPick(first, op, at.x, at.y, at.z));
            added = true;
        }
    }
    return added;
}

// Step 3: a geometry item takes its group's other records; a machining picked with its
// geometry item is left to the group's deletion.
void KeepOneRecordPerGroup(Records& recs)
{
    for (size_t i = 0; i < recs.size(); ++i) {
        if (!Machinable(recs[i]))
            continue;
        COneUsinage* owner = recs[i]->GetOwner();
        if (owner->IsGeometryItem()) {
            for (size_t j = i + 1; j < recs.size();)
                if (recs[j]->GetOwner() && recs[j]->GetOwner()->group == owner->group) {
                    delete recs[j];
                    recs.erase(recs.begin() + static_cast<long>(j));
                } else {
                    ++j;
                }
            continue;
        }
        const bool itemLater = std::any_of(recs.begin() + static_cast<long>(i) + 1, recs.end(), [owner](ElPick* r) {
            return r->GetOwner() && r->GetOwner()->IsGeometryItem() && r->GetOwner()->group == owner->group;
        });
        if (itemLater) {
            delete recs[i];
            recs.erase(recs.begin() + static_cast<long>(i));
            --i;
        }
    }
}

// Step 4: the later records of a trimmed free element moved right behind its first one.
void GatherPortions(Records& recs)
{
    for (size_t i = 0; i + 1 < recs.size(); ++i) {
        ElPick* r = recs[i];
        if (Machinable(r) || !r->HasTrim())
            continue;
        auto same = [r](ElPick* o) { return o->GetElement() == r->GetElement() && !Machinable(o); };
        std::stable_partition(recs.begin() + static_cast<long>(i) + 1, recs.end(), same);
    }
}

// A copy of the element from the parameter a to b; at b = 1 the end stays (a full circle's end
// set to its own end).
CGraphicElem* Portion(CGeometrie* e, double a, double b, bool toEnd)
{
    auto* c = dynamic_cast<CGeometrie*>(e->Clone());
    if (!c)
        return nullptr;
    CVector p, q;
    e->GetPointAt(a, &p);
    c->SetStartPoint(p.x, p.y, p.z);
    if (!toEnd) {
        e->GetPointAt(b, &q);
        c->SetEndPoint(q.x, q.y, q.z);
    } else if (e->IsClosed() && e->GetType() == 3) {
        e->GetEndPoint(q.x, q.y, q.z);
        c->SetEndPoint(q.x, q.y, q.z);
    }
    return c;
}

// The parts of the element that the trims of its records R1 … Rn leave, added to the pool in
// the open undo step.
void AddKeptPortions(CGeom_pool* pool, CGeometrie* e, const std::vector<ElPick*>& run)
{
    double k = 0;
    if (e->IsClosed())
        for (size_t i = 1; i < run.size(); ++i)
            if (run[i]->m_EndParam < run[i]->m_StartParam)
                k = run[i]->m_EndParam;
    if (Wraps(run[0]))
        k = run[0]->m_EndParam;
    auto keep = [&](double a, double b, bool toEnd) {
        if (CGraphicElem* piece = Portion(e, a, b, toEnd))
            pool->AddElem(piece);
    };
    for (ElPick* r : run) {
        if (r->m_StartParam > 0 && !IsEqualTol(k, r->m_StartParam, kTrimTol))
            keep(k, r->m_StartParam, false);
        k = Wraps(r) ? 1 : r->m_EndParam;
    }
    if (k + kTrimTol < 1)
        keep(k, 1, true);
}

bool SameElementRun(const ElPick* head, const ElPick* r)
{
    return r->GetElement() == head->GetElement() && r->GetOwner() == head->GetOwner() && !r->GetSecondElement();
}

bool InDocument(CUsinagesDoc* doc, COneUsinage* op)
{
    return op && (op == doc->GetGeomPool() || doc->m_Usinages.Find(op) != nullptr);
}

// Step 5, record by record (each freed after it is handled).
void DeletionWalk(CUsinagesDoc* doc, Records& recs)
{
    CGeom_pool* pool = routine::Pool(doc);
    COneUsinage* poolOp = doc->GetGeomPool();
    CMainFrame* frame = GetMainFrame();
    CUsinages_View* side = frame ? frame->GetSideView() : nullptr;
    bool destroyed = false, stepOpened = false;
    for (size_t i = 0; i < recs.size(); ++i) {
        ElPick* r = recs[i];
        COneUsinage* owner = r->GetOwner();
        CGraphicElem* elem = r->GetElement();
        // An operation already gone with another record's group is not touched again.
        if (!InDocument(doc, owner))
            continue;
        if (owner->machinable) {
            if (side)
                side->DestroyUsinages(owner, false);
            destroyed = true;
        } else if (owner != poolOp || destroyed) {
            if (elem)
                owner->DeletePathElem(elem);
        } else if (pool && elem && poolOp->geometry && poolOp->geometry->Find(elem)) {
            if (!stepOpened) {
                pool->NewUndoStep();
                stepOpened = true;
            }
            pool->RemoveElem(elem);
            size_t last = i;
            while (last + 1 < recs.size() && SameElementRun(r, recs[last + 1]) &&
                   (r->HasTrim() || recs[last + 1]->HasTrim()))
                ++last;
            if (r->HasTrim())
                if (auto* g = dynamic_cast<CGeometrie*>(elem))
                    AddKeptPortions(pool, g, std::vector<ElPick*>(recs.begin() + static_cast<long>(i),
                                                                  recs.begin() + static_cast<long>(last) + 1));
            // The records consumed with it (or whose portions are gone with the whole element).
            for (size_t j = i + 1; j <= last; ++j)
                recs[j]->ClearElement();
            i = last;
        }
    }
    if (pool)
        pool->CollectSelected();
    if (side)
        side->RefreshTrees();
    if (destroyed && pool)
        pool->ClearUndo();
}

}  // namespace

bool DeleteElements(DWORD)
{
    CUsinagesDoc* doc = routine::Doc();
    CPick* pick = routine::PickOf(doc);
    if (!pick)
        return false;
    routine::Check(CMD_DELETE, false);
    CPickList& list = pick->GetPicked();
    Records recs;
    for (POSITION pos = list.GetHeadPosition(); pos;)
        recs.push_back(list.GetNext(pos));
    list.RemoveAll();
    bool fallBack = false;
    bool cancelled = false;
    if (AddWhatStandsOnPlanes(doc, recs, &fallBack)) {
        routine::InvalidateView();
        cancelled = AfxMessageBox(CString(Utf8ToCp1252(kPlanesWarning).c_str()), MB_OKCANCEL) == IDCANCEL;
        if (!cancelled && fallBack)
            doc->SetCurrentRef(nullptr);
    }
    if (!cancelled) {
        KeepOneRecordPerGroup(recs);
        GatherPortions(recs);
        DeletionWalk(doc, recs);
    }
    for (ElPick* r : recs)
        delete r;
    doc->DeleteCurrentTool();
    doc->SetModifiedFlag(TRUE);
    doc->RecomputeToolpaths();
    doc->UpdateAllViews(nullptr);
    routine::ClearRoutine();
    routine::Restart(CMD_DELETE);
    return true;
}
