/*
 * Turns the picked elements into closed outlines and adds their median paths to the drawing
 * geometry. Picks without a machinable owner become flat copies in the current work plane and are
 * joined into chains, while machinable items add their whole contour to the same chain list. The
 * median computation reads that list and fills a second one, whose elements pass to the geometry
 * pool. The copies, chains and result trees belong to the routine and are deleted at its end.
 */
#include "picking/MedianProfileCommand.h"

#include <cmath>

#include "contours/ChainOverlap.h"
#include "contours/Profile.h"
#include "contours/ProfileNest.h"
#include "document/UsinagesDoc.h"
#include "frame/GeomStarters.h"
#include "geometry/Chains.h"
#include "geometry/ElPick.h"
#include "geometry/Geometrie.h"
#include "geometry/GrElemTree.h"
#include "geometry/Matrix44.h"
#include "geometry/Referentiel.h"
#include "milling/MedianProfile.h"
#include "operations/GeomPool.h"
#include "operations/OneUsinage.h"
#include "picking/ContourTools.h"
#include "picking/Pick.h"
#include "picking/RoutineSupport.h"

namespace {

constexpr UINT CMD_MEDIAN_PROFILE = 30164;

CVector StartIn(CGraphicElem* e, CReferentiel* target)
{
    CVector p = StartOf(e);
    CVector out = p;
    Ref2Ref_Point(p, e->GetAttributes().GetReferential(), target, &out);
    return out;
}

// The free element of the record in the current work plane, flat at height z0; none when the
// record gives no element.
CGraphicElem* FlatCopy(const ElPick& record, CReferentiel* current, double z0)
{
    CGraphicElem* made = record.CreateResultElem();
    auto* g = dynamic_cast<CGeometrie*>(made);
    if (!g) {
        delete made;
        return nullptr;
    }
    // The plane is changed before the flatness test because an element that is flat in its own
    // plane may be tilted in the current one.
    g->ChangeReferential(current);
    if (!g->IsFlat()) {
        CGeometrie* flat = g->DuplicateFlat();
        delete g;
        if (!flat)
            return nullptr;
        // The flat duplicate replaces the first copy, so it is attached to the current plane in
        // its turn.
        flat->GetAttributes().SetReferential(current);
        g = flat;
    }
    g->SetZ(z0);
    return g;
}

void DeleteTrees(CGrElemTreeList& trees)
{
    while (!trees.IsEmpty()) {
        CGrElemTree* t = trees.RemoveHead();
        t->DeleteAll();
        delete t;
    }
}

// The whole contour of a machinable item as chains: a new chain wherever an element starts
// away from the previous end; plain copies in each element's own plane and height.
void AddContourChains(COneUsinage* op, CGrElemTreeList& chains)
{
    if (!op->geometry)
        return;
    // Starting from the first contour element's own start point keeps that element from being
    // taken for a break.
    CVector previous(0, 0, 0);
    for (POSITION pos = op->geometry->GetHeadPosition(); pos;)
        if (CGraphicElem* c = op->geometry->GetNext(pos); c->IsContourElement()) {
            previous = StartOf(c);
            break;
        }
    CMatrix44 identity;
    identity.SetIdentity();
    auto* chain = new CGrElemTree;
    for (POSITION pos = op->geometry->GetHeadPosition(); pos;) {
        CGraphicElem* c = op->geometry->GetNext(pos);
        if (!c->IsContourElement())
            continue;
        const CVector start = StartOf(c);
        const CVector d = start - previous;
        // The limit is a squared distance, 0.0005 times 0.0005. A gap of 0.0004 gives 1.6e-7 and
        // stays in the chain; a gap of 0.0006 gives 3.6e-7 and opens a new one.
        if (d.x * d.x + d.y * d.y + d.z * d.z >= 2.5e-7 && !chain->IsEmpty()) {
            chains.AddTail(chain);
            chain = new CGrElemTree;
        }
        c->AddTransformedCopy(chain, &identity);
        previous = EndOf(c);
    }
    if (chain->IsEmpty())
        delete chain;
    else
        chains.AddTail(chain);
}

}  // namespace

bool MedianProfileDone(DWORD)
{
    CUsinagesDoc* doc = routine::Doc();
    if (!doc || !doc->GetCurrentTool())
        return false;
    CPick* pick = routine::PickOf(doc);
    if (!pick || pick->GetPicked().IsEmpty()) {
        routine::Check(CMD_MEDIAN_PROFILE, false);
        routine::EndCommand(doc);
        return true;
    }
    CPickList& picked = pick->GetPicked();
    CReferentiel* current = doc->GetCurrentRef();
    // The first pick sets one height for the flattened copies, so that elements drawn at different
    // heights can meet end to end.
    const double z0 = StartIn(picked.GetHead()->GetElement(), current).z;

    CGrElemTree free;
    for (POSITION pos = picked.GetHeadPosition(); pos;) {
        const ElPick* record = picked.GetNext(pos);
        COneUsinage* owner = record->GetOwner();
        if (owner && owner->machinable != 0)
            continue;
        if (CGraphicElem* e = FlatCopy(*record, current, z0))
            free.AddTail(e);
    }
    CGrElemTreeList chains;
    // Overlaps are removed before the chaining, which joins elements by their ends.
    Chain_Check_Overlap(free);
    Elems_To_Chains(&free, &chains);
    for (POSITION pos = picked.GetHeadPosition(); pos;) {
        COneUsinage* owner = picked.GetNext(pos)->GetOwner();
        if (owner && owner->machinable == 1)
            AddContourChains(owner, chains);
    }
    CPtrList sortable;
    // A void pointer keeps no type, so the tree is first cast to the list base whose address is to
    // be stored. The pointers are borrowed: the trees still belong to chains.
    for (POSITION pos = chains.GetHeadPosition(); pos;)
        sortable.AddTail(static_cast<void*>(static_cast<CGraphicElemList*>(chains.GetNext(pos))));
    Chains_Sort(sortable);

    // The box starts inside out, so the first point measured replaces both corners.
    CVector min(999999999999.0, 999999999999.0, 999999999999.0);
    CVector max(-999999999999.0, -999999999999.0, -999999999999.0);
    Chains_Box(chains, &min, &max, nullptr);
    CGrElemTreeList result;
    // The tolerance follows the size of the drawing: a flat box of 300 by 400 has a diagonal of
    // 500 and gives 0.5.
    Compute_Median_Profile(chains, result, 0.001 * min.Dist(max));

    if (CGeom_pool* pool = routine::Pool(doc)) {
        pool->NewUndoStep();
        for (POSITION pos = result.GetHeadPosition(); pos;) {
            CGrElemTree* path = result.GetNext(pos);
            while (!path->IsEmpty()) {
                // Taking the element out of its path hands it over to the pool. Whatever stays in
                // the paths, as when there is no pool, is deleted with the trees below.
                CGraphicElem* e = path->RemoveHead();
                e->GetAttributes() = doc->m_CurrentAttributes;
                pool->AddElem(e);
            }
        }
    }
    DeleteTrees(result);
    DeleteTrees(chains);
    free.DeleteAll();

    doc->SetModifiedFlag(TRUE);
    doc->DeleteCurrentTool();
    routine::ClearRoutine();
    routine::InvalidateView();
    routine::Restart(CMD_MEDIAN_PROFILE);
    return true;
}

void MedianProfile_Register() { GeomStarters_SetRoutine("MedianProfileDone", &MedianProfileDone); }
