/*
 * Moves or copies the picked elements, work planes and operations by a translation, rotation,
 * scale, symmetry or pattern. TransformDone takes the kind from the completion object, prepares
 * the selection, runs the dialog of that kind and steps through rows and copies. For each step a
 * CopyPass treats the elements first and the operations second, and a copy count of 0 means that
 * the items themselves are moved. Changes to operations are not covered by the pool's undo step,
 * so the undo steps are cleared when operations were involved.
 */
#include "picking/TransformDone.h"


#include "contours/pages/TransformDialogs.h"
#include "document/DocumentHost.h"
#include "document/UsinagesDoc.h"
#include "frame/GeomStarters.h"
#include "geometry/ElPick.h"
#include "geometry/Geometrie.h"
#include "geometry/Referentiel.h"
#include "operations/GeomPool.h"
#include "operations/OneUsinage.h"
#include "picking/Pick.h"
#include "picking/RoutineSupport.h"
#include "picking/TransformSelection.h"

namespace {

enum { KIND_TRANSLATION = 0, KIND_ROTATION = 1, KIND_SCALE = 2, KIND_SYMMETRY = 3, KIND_PATTERN = 4 };
// Indexed by the kind. The numbers do not rise with it, as scale (2) has 30126 and symmetry (3)
// has 30125, so they cannot be computed from the first one.
const UINT kCommands[5] = {30122, 30123, 30126, 30125, 30124};
constexpr int KIND_POCKET = 1;
constexpr int KIND_ENGRAVING = 4;

CDocumentHost* Host() { return GetDocumentHost(); }
void AddToTrees(COneUsinage* op)
{
    if (CDocumentHost* h = Host())
        h->AddUsinageToSideView(op);
}
void RefreshTrees()
{
    if (CDocumentHost* h = Host())
        h->RefreshSideTrees();
}

// S acts in the coordinates of the document's current work plane.
void ApplyTo(CGraphicElem* x, const CMatrix44& s, CReferentiel* current)
{
    auto* g = dynamic_cast<CGeometrie*>(x);
    if (!g) {
        x->Transform(s);
        return;
    }
    CReferentiel* own = g->GetAttributes().GetReferential();
    // The element is brought into the current work plane, transformed there and returned to its
    // own plane, so it keeps belonging to that plane.
    g->ChangeReferential(current);
    g->Transform(s);
    g->ChangeReferential(own);
}

void Place(COneUsinage* op, int k, const CMatrix44& t)
{
    switch (k) {
    case KIND_ROTATION: op->RotateTo(t); break;
    case KIND_SCALE: op->Transform(t); break;
    case KIND_SYMMETRY: op->Mirror(t); break;
    // Translation and pattern both end here.
    default: op->MoveBy(t); break;
    }
}

std::vector<COneUsinage*> GroupOf(CUsinagesDoc* doc, int group)
{
    // The result is a separate array in list order, so callers may change the document's lists
    // while they walk it.
    std::vector<COneUsinage*> out;
    for (POSITION pos = doc->m_Usinages.GetHeadPosition(); pos;) {
        COneUsinage* op = doc->m_Usinages.GetNext(pos);
        if (op->group == group)
            out.push_back(op);
    }
    return out;
}

// In move mode a pocket or an engraving scaled or mirrored is replaced by its duplicate, at
// the same places of the lists, with the same group number.
COneUsinage* ReplaceByDuplicate(CUsinagesDoc* doc, COneUsinage* o)
{
    COneUsinage* n = o->Duplicate();
    // Returning the original tells the caller that nothing was replaced.
    if (!n)
        return o;
    const std::vector<COneUsinage*> olds = GroupOf(doc, o->group);
    // Both groups are collected before the lists change, because GroupOf reads the list that is
    // about to be shortened.
    std::vector<COneUsinage*> news = GroupOf(doc, n->group);
    // Relies on Duplicate having added the new group at the ends of both lists. A group of three
    // loses three tail entries here but only two in the sorted list, which does not hold the
    // owner.
    for (size_t i = 0; i < news.size() && !doc->m_Usinages.IsEmpty(); ++i)
        doc->m_Usinages.RemoveTail();
    for (size_t i = 1; i < news.size() && !doc->m_SortedUsinages.IsEmpty(); ++i)
        doc->m_SortedUsinages.RemoveTail();
    // Starts at 1 because the first of the new group is the owner, which has no place in the
    // sorted list.
    size_t next = 1;
    for (POSITION pos = doc->m_SortedUsinages.GetHeadPosition(); pos;) {
        const POSITION at = pos;
        COneUsinage* e = doc->m_SortedUsinages.GetNext(pos);
        if (e->group == o->group && next < news.size())
            doc->m_SortedUsinages.SetAt(at, news[next++]);
    }
    next = 0;
    const int group = o->group;
    for (POSITION pos = doc->m_Usinages.GetHeadPosition(); pos;) {
        const POSITION at = pos;
        COneUsinage* e = doc->m_Usinages.GetNext(pos);
        if (e->group == group && next < news.size())
            doc->m_Usinages.SetAt(at, news[next++]);
    }
    for (COneUsinage* x : news)
        x->group = group;
    // The machinings share the owner's lists: they go first.
    for (auto it = olds.rbegin(); it != olds.rend(); ++it)
        if (*it != o)
            delete *it;
    delete o;
    RefreshTrees();
    return n;
}

// Carries what one transformation shares between its steps. TransformDone empties pairs and planes
// before each step, so lookups find the copies of that step only; clearUndo points to the caller's
// flag.
struct CopyPass {
    CUsinagesDoc* doc;
    CGeom_pool* pool;
    CTransformSelection* sel;
    int k;
    bool* clearUndo;
    CUsinagePairs pairs;
    std::vector<std::pair<CReferentiel*, CReferentiel*>> planes;

    CReferentiel* CopyOfPlane(CReferentiel* p) const
    {
        for (const auto& pr : planes)
            if (pr.first == p)
                return pr.second;
        return nullptr;
    }

    void Elements(const CMatrix44& s, int copies)
    {
        CReferentiel* current = doc->GetCurrentRef();
        for (ElPick* r : sel->records) {
            CGraphicElem* e = r->GetElement();
            if (!e)
                continue;
            // The work is done on a clone, so the original stays unchanged for the undo step.
            CGraphicElem* c = e->Clone();
            auto* plane = dynamic_cast<CReferentiel*>(e);
            if (copies == 0) {
                if (sel->IsPickedPlane(e->GetAttributes().GetReferential())) {
                    delete c;  // it moves with its work plane
                    continue;
                }
                ApplyTo(c, s, current);
                if (plane) {
                    // A work plane keeps its object, since elements and operations point to it,
                    // and only its new state is recorded. Other elements are exchanged for their
                    // transformed clone.
                    pool->RecordChange(e, *c);
                    delete c;
                } else {
                    pool->AddElem(c);
                    pool->RemoveElem(e);
                }
                continue;
            }
            if (plane) {
                auto* k2 = static_cast<CReferentiel*>(c);
                ApplyTo(k2, s, current);
                planes.push_back({plane, k2});
                CString name = k2->GetDefinition().m_Name;
                doc->DuplicateName(name);
                k2->GetDefinition().m_Name = name;
                pool->AddElem(k2);
                // Duplicating whole operations goes beyond the undo step, hence the flag set next.
                CopyItemsOfPlane(plane, k2);
                *clearUndo = true;
                continue;
            }
            // Finds only planes already copied in this step, so a plane's record has to come
            // before those of its elements. An element on a copied plane is attached to the copy
            // without being transformed, as the plane already carries the movement.
            if (CReferentiel* copied = CopyOfPlane(e->GetAttributes().GetReferential()))
                c->GetAttributes().SetReferential(copied);
            else
                ApplyTo(c, s, current);
            pool->AddElem(c);
        }
    }

    // The geometry items defined in the work plane duplicated with their groups onto its copy.
    void CopyItemsOfPlane(CReferentiel* plane, CReferentiel* copy)
    {
        // Collected before anything is cloned, because Clone adds the new group to the same
        // document list and the walk would run on into the copies.
        std::vector<COneUsinage*> items;
        bool first = true;
        for (POSITION pos = doc->m_Usinages.GetHeadPosition(); pos;) {
            COneUsinage* op = doc->m_Usinages.GetNext(pos);
            if (!first && op->IsGeometryItem() && op->attributes.GetReferential() == plane)
                items.push_back(op);
            first = false;
        }
        for (COneUsinage* item : items) {
            COneUsinage* n = item->Clone();
            if (!n)
                continue;
            n->attributes.SetReferential(copy);
            AddToTrees(n);
            for (COneUsinage* m : GroupOf(doc, n->group)) {
                if (m == n)
                    continue;
                m->attributes.SetReferential(copy);
                // A dependent machining is linked again to its target after it has moved to the
                // new plane, and before the update that uses the link.
                if (m->dependence != 0)
                    if (COneUsinage* target = Transform_DependenceTarget(doc, m))
                        m->CopyAsDependent(target);
                if (!m->IsGeometryItem())
                    m->UpdateAfterEdit();
                AddToTrees(m);
            }
        }
    }

    void Operations(const CMatrix44& s, int copies)
    {
        CReferentiel* current = doc->GetCurrentRef();
        for (COneUsinage* o : sel->operations) {
            double A = 0, X = 0, Y = 0, Z = 0, D = 0;
            o->GetReferences(&A, &X, &Y, &Z, &D);
            // Pockets and engravings need Duplicate instead of Clone when they are scaled or
            // mirrored, and a replacement object even when they are only moved.
            const bool special = o->IsGeometryItem() && (o->GetKind() == KIND_POCKET || o->GetKind() == KIND_ENGRAVING) &&
                                 (k == KIND_SCALE || k == KIND_SYMMETRY);
            COneUsinage* n = o;
            bool replaced = false;
            if (copies >= 1) {
                n = special ? o->Duplicate() : o->Clone();
                if (!n)
                    continue;
                if (!o->IsGeometryItem()) {
                    // The copy of a dependent machining follows the same target as its original.
                    // The copy of an independent one becomes dependent on the original itself.
                    COneUsinage* target = o->dependence != 0 ? Transform_DependenceTarget(doc, o) : o;
                    if (target)
                        n->CopyAsDependent(target);
                }
            } else if (special) {
                n = ReplaceByDuplicate(doc, o);
                replaced = n != o;
            }
            // Noted before the remapping, which looks up the islands already copied in this step.
            // This is why the operations were sorted with islands first.
            pairs.push_back({o, n});
            if (copies >= 1)
                Remap_Island_Copies(doc, pairs, n);
            CMatrix44 f;
            Ref2Ref_Matrix(n->attributes.GetReferential(), current, &f);
            CMatrix44 fi;
            Ref2Ref_Matrix(current, n->attributes.GetReferential(), &fi);
            // Reads from left to right: into the current plane, the transformation, and back. If
            // the operation's plane starts at x = 10 of the current one, a scale of 2 takes its x
            // = 2 to 12, then 24, and back to 14.
            const CMatrix44 t = f * s * fi;
            Place(n, k, t);
            if (n->IsGeometryItem()) {
                // These kinds keep the shape, so the references read at the start are applied
                // again. After a scale they are read anew, because the machinings below must get
                // the changed values.
                if (k == KIND_TRANSLATION || k == KIND_ROTATION || k == KIND_PATTERN) {
                    n->ApplyReferences(A, X, Y, Z, D);
                    n->PrepareLists();
                } else if (k == KIND_SCALE) {
                    n->GetReferences(&A, &X, &Y, &Z, &D);
                }
                // Scaled or mirrored, a plug-in's shape is no longer the plug-in's.
                if (k == KIND_SCALE || k == KIND_SYMMETRY)
                    n->ReleaseShapePage();
            } else if (n->dependence == 0) {
                n->UpdateAfterEdit();
            }
            if (copies >= 1)
                AddToTrees(n);
            else
                RefreshTrees();
            if (!n->IsGeometryItem())
                continue;
            if (k == KIND_SCALE)
                n->SetReferences(0, 0, 0, 0, D);
            else if (k == KIND_SYMMETRY)
                n->SetReferences(0, 0, 0, Z, D);
            for (COneUsinage* m : GroupOf(doc, n->group)) {
                if (m == n || m->IsGeometryItem())
                    continue;
                if (m->dependence == 0) {
                    // An independent machining is transformed directly; a dependent one only has
                    // its placement relative to the target adapted.
                    Place(m, k, t);
                } else {
                    // The links have to be made anew where the group consists of new objects.
                    // Members that were merely moved still have theirs.
                    if (copies >= 1 || replaced)
                        if (COneUsinage* target = Transform_DependenceTarget(doc, m))
                            m->CopyAsDependent(target);
                    CMatrix44 ti = t;
                    ti.Invert();
                    // Expresses the placement in the transformed coordinates. Under a scale of 2 a
                    // shift of 5 becomes 10: x = 2 goes back to 1, is shifted to 6 and scaled to
                    // 12.
                    m->placement = ti * m->placement * t;
                }
                // The zeros apply only during UpdateAfterEdit; the item's values are set right
                // after it. A symmetry keeps Z as well as D.
                if (k == KIND_SCALE)
                    m->SetReferences(0, 0, 0, 0, D);
                else if (k == KIND_SYMMETRY)
                    m->SetReferences(0, 0, 0, Z, D);
                m->UpdateAfterEdit();
                if (k == KIND_SCALE || k == KIND_SYMMETRY)
                    m->SetReferences(A, X, Y, Z, D);
                if (copies >= 1)
                    AddToTrees(m);
            }
        }
    }
};

}  // namespace

CTransformations& TransformDialog(int kind)
{
    // Kept until the program ends and never destroyed: their previews live in the transform
    // state, which static destruction may already have freed.
    static CTransformations* dialogs[5] = {};
    // An unknown kind gets the translation dialog, which also keeps the array index in range.
    if (kind < 0 || kind > 4)
        kind = 0;
    CTransformations*& d = dialogs[kind];
    if (!d) {
        switch (kind) {
        case KIND_ROTATION: d = new CRotations(); break;
        case KIND_SCALE: d = new CScale(); break;
        case KIND_SYMMETRY: d = new CSymmetry(); break;
        case KIND_PATTERN: d = new CPattern(); break;
        default: d = new CTranslationValues(); break;
        }
    }
    return *d;
}

bool TransformDone(DWORD)
{
    const BYTE* arg = static_cast<const BYTE*>(CompletionObject());
    // Without a completion object, or with a byte above 4 such as 7, the command runs as a
    // translation. The limit also protects the index into kCommands.
    int k = arg ? *arg : 0;
    if (k < 0 || k > 4)
        k = 0;
    CUsinagesDoc* doc = routine::Doc();
    if (!doc || !doc->GetCurrentTool())
        return false;
    const UINT command = kCommands[k];
    routine::Check(command, false);
    CPick* pick = routine::PickOf(doc);
    COneUsinage* first = doc->m_Usinages.IsEmpty() ? nullptr : doc->m_Usinages.GetHead();
    CGeom_pool* pool = routine::Pool(doc);
    // Unlike routine::EndCommand, a pick with nothing to transform is followed by a restart of the
    // command.
    if (!pick || pick->GetPicked().IsEmpty() || !first || !first->IsGeometryItem() || !pool) {
        doc->DeleteCurrentTool();
        routine::ClearRoutine();
        routine::InvalidateView();
        routine::Restart(command);
        return true;
    }
    CTransformSelection sel;
    Transform_PrepareSelection(doc, pick, sel);
    CTransformations& dlg = TransformDialog(k);
    dlg.SetPreviewElements(sel.records);
    dlg.SetPreviewOperations(sel.operations);
    const INT_PTR answer = dlg.DoModal();
    // The dialog outlives this call while sel does not, so the preview must be emptied on every
    // answer, before sel goes out of scope.
    dlg.ClearPreview();
    // On Cancel the pick stays active with its records, and the dialog can be opened again.
    if (answer != IDOK) {
        routine::InvalidateView();
        return true;
    }
    Order_Islands_First(doc, sel.operations);
    std::vector<COneUsinage*> carried;
    for (COneUsinage* op : sel.operations)
        if (!sel.IsPickedPlane(op->attributes.GetReferential()))
            carried.push_back(op);
    sel.operations = carried;
    bool clearUndo = !sel.operations.empty();
    const CMatrix44 m1 = dlg.m_Step, m2 = dlg.m_RowStep;
    int copies = dlg.GetCopies();
    const int rows = dlg.GetRows();
    CMatrix44 s = m1, p = m2;
    // One step for all rows and copies, so the element changes are undone together.
    pool->NewUndoStep();
    CopyPass pass{doc, pool, &sel, k, &clearUndo, {}, {}};
    for (int j = 0; j < rows; ++j) {
        int c = 0;
        // A pattern's first row without copies leaves the picked items where they are.
        const bool skip = k == KIND_PATTERN && j == 0 && copies == 0;
        // The body runs once even for 0 copies, and that single run is the move.
        do {
            if (skip)
                break;
            // Each step makes its own copies, and an entry left from the step before would link
            // new items to older ones.
            pass.pairs.clear();
            pass.planes.clear();
            pass.Elements(s, copies);
            pass.Operations(s, copies);
            s = s * m1;
            ++c;
        } while (c < copies);
        // The first row has its originals already in place, later rows must fill that place too.
        // With 2 copies and 2 rows, the first row uses m1 and m1*m1, the second uses m2, m2*m1 and
        // m2*m1*m1.
        if (j == 0)
            ++copies;
        s = p;
        p = p * m2;
    }
    // Done after the last step, as the flag may have been raised by a copied work plane in any of
    // them.
    if (clearUndo)
        pool->ClearUndo();
    doc->SetModifiedFlag(TRUE);
    RefreshTrees();
    doc->RecomputeToolpaths();
    doc->UpdateAllViews(nullptr);
    routine::InvalidateView();
    routine::Restart(command);
    return true;
}

void TransformDone_Register() { GeomStarters_SetRoutine("TransformDone", &TransformDone); }
