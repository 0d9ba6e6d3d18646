/*
 * Attaches the picked elements, work planes and machining contours to another work plane, or makes
 * copies of them there. The selection is prepared from the active pick mode, the dialog gives the
 * target plane and the number of copies, and zero copies means a move. Items lying in a picked
 * plane are first taken out of the lists, because they follow that plane. The drawing records are
 * then treated before the operations, and pairs of original and copy are gathered on the way so
 * that islands can be linked to their copies. Changes to operations lie outside the geometry undo,
 * so the undo is cleared when operations are involved.
 */
#include "picking/MoveToOrigin.h"

#include <memory>

#include "base/strtable.h"
#include "contours/pages/OriginDialogs.h"
#include "document/DocumentHost.h"
#include "document/UsinagesDoc.h"
#include "frame/GeomStarters.h"
#include "geometry/ElPick.h"
#include "geometry/Referentiel.h"
#include "operations/GeomPool.h"
#include "operations/OneUsinage.h"
#include "picking/Pick.h"
#include "picking/RoutineSupport.h"
#include "picking/TransformSelection.h"

namespace {

constexpr UINT CMD_MOVE_TO_ORIGIN = 30145;

void AddToTrees(COneUsinage* op)
{
    if (CDocumentHost* h = GetDocumentHost())
        h->AddUsinageToSideView(op);
}
void RefreshTrees()
{
    if (CDocumentHost* h = GetDocumentHost())
        h->RefreshSideTrees();
}

// Machinings belong to a contour by sharing its group number. The contour itself and other
// geometry items are left out, and the pointers returned still belong to the document.
std::vector<COneUsinage*> GroupMachinings(CUsinagesDoc* doc, const COneUsinage* item)
{
    std::vector<COneUsinage*> out;
    for (POSITION pos = doc->m_Usinages.GetHeadPosition(); pos;) {
        COneUsinage* op = doc->m_Usinages.GetNext(pos);
        if (op != item && op->group == item->group && !op->IsGeometryItem())
            out.push_back(op);
    }
    return out;
}

// True when the target is one of the moved work planes or lies inside one: the chain of
// frames would become circular.
bool TargetInsideMoved(CReferentiel* target, const CTransformSelection& sel)
{
    // The walk climbs from the target through the planes that hold it. With C defined in B and B
    // in A, moving A into C visits C, B, A and returns true. A plane that refers to itself ends
    // the climb, which would otherwise not stop.
    for (CReferentiel* f = target; f; f = f->GetAttributes().GetReferential()) {
        if (sel.IsPickedPlane(f))
            return true;
        if (f->GetAttributes().GetReferential() == f)
            break;
    }
    return false;
}

}  // namespace

CMoveRef& MoveRefDialog()
{
    // One object serves the whole run of the program, so what its members hold lasts from one use
    // of the command to the next.
    static std::unique_ptr<CMoveRef> dialog;
    if (!dialog)
        dialog = std::make_unique<CMoveRef>();
    return *dialog;
}

bool MoveToOriginDone(DWORD)
{
    CUsinagesDoc* doc = routine::Doc();
    if (!doc || !doc->GetCurrentTool())
        return false;
    routine::Check(CMD_MOVE_TO_ORIGIN, false);
    CPick* pick = routine::PickOf(doc);
    COneUsinage* first = doc->m_Usinages.IsEmpty() ? nullptr : doc->m_Usinages.GetHead();
    CGeom_pool* pool = routine::Pool(doc);
    CTransformSelection sel;
    const auto commonEnd = [&]() {
        sel.FreeRecords();
        if (doc->GetCurrentTool())
            doc->DeleteCurrentTool();
        routine::ClearRoutine();
        routine::InvalidateView();
        routine::Restart(CMD_MOVE_TO_ORIGIN);
        return true;
    };
    if (!pick || pick->GetPicked().IsEmpty() || !first || !first->IsGeometryItem() || !pool)
        return commonEnd();
    Transform_PrepareSelection(doc, pick, sel);
    CMoveRef& dlg = MoveRefDialog();
    // A cancelled dialog frees the prepared records and leaves the pick mode active, unlike the
    // exits that go through commonEnd.
    if (dlg.DoModal() != IDOK) {
        sel.FreeRecords();
        return true;
    }
    CReferentiel* target = Find_Referentiel_By_Name(dlg.m_OriginName);
    const int copies = dlg.GetCopies();
    // The circle can arise only in a move: copies leave the picked planes where they are.
    if (copies == 0 && TargetInsideMoved(target, sel)) {
        routine::Fail("L'origine destination est déplacée avec les éléments choisis : "
                      "choisissez une autre origine.");
        return commonEnd();
    }
    // What follows a picked work plane leaves the lists.
    const std::vector<CReferentiel*> planes = sel.Planes();
    const auto inPicked = [&](CReferentiel* w) {
        for (CReferentiel* p : planes)
            if (w && w == p)
                return true;
        return false;
    };
    // The index stands still after an erase, since the next record has slid into its place. An
    // element in a picked plane must not also be attached to the target, or it would leave the
    // plane that carries it.
    for (size_t i = 0; i < sel.records.size();) {
        ElPick* r = sel.records[i];
        if (r->GetElement() && inPicked(r->GetElement()->GetAttributes().GetReferential())) {
            delete r;
            sel.records.erase(sel.records.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
    // The full list is kept before filtering, because the move of a plane still has to learn
    // whether operations lie in it.
    const std::vector<COneUsinage*> followers = sel.operations;
    std::vector<COneUsinage*> ops;
    for (COneUsinage* op : sel.operations)
        if (!inPicked(op->attributes.GetReferential()))
            ops.push_back(op);
    sel.operations = ops;
    // The loop over the operations fills pairs as it goes and relinks each copy with the pairs
    // found so far, so islands have to come before the contours that contain them.
    Order_Islands_First(doc, sel.operations);
    bool operationsCarried = !sel.operations.empty();
    if (!sel.records.empty())
        pool->NewUndoStep();
    CUsinagePairs pairs;
    for (ElPick* r : sel.records) {
        CGraphicElem* e = r->GetElement();
        if (!e)
            continue;
        CGraphicElem* k = e->Clone();
        k->GetAttributes().SetReferential(target);
        auto* plane = dynamic_cast<CReferentiel*>(e);
        // A work plane keeps its definition, now read in the target.
        if (auto* frame = dynamic_cast<CReferentiel*>(k))
            frame->SetBaseMatrix(frame->GetDefinitionMatrix());
        if (copies == 0) {
            // A plane is changed in place because other elements and operations point to it; a
            // replacement object would leave them attached to the old one. The clone serves only
            // to show the undo the new state, and the change is recorded before the plane is
            // altered.
            if (plane) {
                pool->RecordChange(e, *k);
                e->GetAttributes().SetReferential(target);
                delete k;
                // Operations defined in the plane follow it: the undo cannot follow them.
                for (COneUsinage* op : followers)
                    if (op->attributes.GetReferential() == plane)
                        operationsCarried = true;
            } else {
                pool->AddElem(k);
                pool->RemoveElem(e);
            }
            continue;
        }
        if (plane) {
            auto* copy = static_cast<CReferentiel*>(k);
            CString name = copy->GetDefinition().m_Name;
            doc->DuplicateName(name);
            copy->GetDefinition().m_Name = name;
        }
        pool->AddElem(k);
        if (!plane)
            continue;
        auto* copy = static_cast<CReferentiel*>(k);
        // The elements are listed before any is cloned, so that adding clones to the pool does not
        // disturb the walk. The copied plane itself is excluded because it also lies in the
        // original plane when that plane is the target.
        std::vector<CGraphicElem*> held;
        for (POSITION pos = pool->geometry->GetHeadPosition(); pos;) {
            CGraphicElem* x = pool->geometry->GetNext(pos);
            if (x != copy && x->GetAttributes().GetReferential() == plane)
                held.push_back(x);
        }
        for (CGraphicElem* x : held) {
            CGraphicElem* c = x->Clone();
            c->GetAttributes().SetReferential(copy);
            pool->AddElem(c);
        }
        std::vector<COneUsinage*> items;
        // The first item of the list is the drawing geometry, whose elements were copied just
        // above, so it is passed over.
        bool head = true;
        for (POSITION pos = doc->m_Usinages.GetHeadPosition(); pos;) {
            COneUsinage* op = doc->m_Usinages.GetNext(pos);
            if (!head && op->IsGeometryItem() && op->attributes.GetReferential() == plane)
                items.push_back(op);
            head = false;
        }
        CUsinagePairs planePairs;
        for (COneUsinage* item : items) {
            COneUsinage* n = item->Clone();
            if (!n)
                continue;
            planePairs.push_back({item, n});
            pairs.push_back({item, n});
            n->attributes.SetReferential(copy);
            AddToTrees(n);
            for (COneUsinage* m : GroupMachinings(doc, n)) {
                m->attributes.SetReferential(copy);
                AddToTrees(m);
            }
            operationsCarried = true;
        }
        // Relinking waits until the plane's contours are all cloned, since an island may come
        // later in the list than the contour around it. The machinings are updated after that,
        // when their contours refer to the right islands.
        for (const auto& pr : planePairs) {
            Remap_Island_Copies(doc, planePairs, pr.second);
            for (COneUsinage* m : GroupMachinings(doc, pr.second))
                m->UpdateAfterEdit();
        }
    }
    for (COneUsinage* o : sel.operations) {
        COneUsinage* n = o;
        if (copies >= 1) {
            n = o->Clone();
            if (!n)
                continue;
            if (!o->IsGeometryItem()) {
                // The copy of a machining depends on the machining it came from or, when that one
                // is already dependent, on the target found for it. Without a target, the copy
                // stays as cloned.
                COneUsinage* to = o->dependence != 0 ? Transform_DependenceTarget(doc, o) : o;
                if (to)
                    n->CopyAsDependent(to);
            }
        }
        pairs.push_back({o, n});
        n->attributes.SetReferential(target);
        if (copies >= 1) {
            AddToTrees(n);
            Remap_Island_Copies(doc, pairs, n);
        } else {
            RefreshTrees();
        }
        // A contour brings along the machinings of its group. In a copy these are the clone's own
        // machinings, found through the clone's group, and they are updated once they are in the
        // new plane.
        if (n->IsGeometryItem())
            for (COneUsinage* m : GroupMachinings(doc, n)) {
                m->attributes.SetReferential(target);
                if (copies >= 1) {
                    AddToTrees(m);
                    m->UpdateAfterEdit();
                }
            }
    }
    // Operations carried along: the geometry undo cannot follow them.
    if (operationsCarried)
        pool->ClearUndo();
    doc->SetModifiedFlag(TRUE);
    doc->RecomputeToolpaths();
    doc->UpdateAllViews(nullptr);
    return commonEnd();
}

void MoveToOrigin_Register() { GeomStarters_SetRoutine("MoveToOriginDone", &MoveToOriginDone); }
