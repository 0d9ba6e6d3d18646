/*
 * Turns a finished pick into element records, owned by the selection, and a list of operations
 * without repeats. Transform_PrepareSelection empties the pick, gathers the operations of picked
 * planes, sorts the planes by depth and then takes over the picked operations. Order_Islands_First
 * and Remap_Island_Copies both reach islands through the group numbers kept in milling cycles; the
 * second needs source and copy pairs, so the copies must already have their groups. Operations are
 * only pointed to here and are never freed.
 */
#include "picking/TransformSelection.h"

#include <algorithm>
#include <map>

#include "document/UsinagesDoc.h"
#include "geometry/ElPick.h"
#include "geometry/Referentiel.h"
#include "operations/OneUsinage.h"
#include "picking/Pick.h"
#include "picking/RoutineSupport.h"
#include "tools/Cycles_fraisage.h"
#include "tools/DefUsi.h"

namespace {

constexpr int KIND_HOLE = 3;
constexpr int MILLING_CYCLE = 30116;

bool Contains(const std::vector<COneUsinage*>& list, const COneUsinage* op)
{
    return std::find(list.begin(), list.end(), op) != list.end();
}

CReferentiel* PlaneOf(const ElPick* r) { return r ? dynamic_cast<CReferentiel*>(r->GetElement()) : nullptr; }

// The machinings looked at for an entry: itself when a machining, else the operations of
// its machining definitions.
std::vector<COneUsinage*> MachiningsOf(CUsinagesDoc* doc, COneUsinage* op)
{
    // Definitions that resolve to no operation are left out, so callers never meet a null. A
    // geometry item without a definition list gives an empty result.
    std::vector<COneUsinage*> out;
    if (!op->IsGeometryItem()) {
        out.push_back(op);
        return out;
    }
    if (CDefUsiList* defs = op->GetDefUsiList())
        for (POSITION pos = defs->GetHeadPosition(); pos;)
            if (COneUsinage* m = doc->FindUsinageByDef(defs->GetNext(pos)))
                out.push_back(m);
    return out;
}

CCycles_fraisage* MillingCycle(COneUsinage* m)
{
    if (m->GetKind() == KIND_HOLE)
        return nullptr;
    CCyclesUsi* cycle = m->GetCycle();
    // The dialog number is tested besides the type, so a cycle of another dialog gives null even
    // if the cast would succeed.
    if (!cycle || cycle->GetDialogId() != MILLING_CYCLE)
        return nullptr;
    return dynamic_cast<CCycles_fraisage*>(cycle);
}

}  // namespace

CTransformSelection::~CTransformSelection() { FreeRecords(); }

void CTransformSelection::FreeRecords()
{
    for (ElPick* r : records)
        delete r;
    // The emptied list lets the destructor run after an explicit call without deleting the same
    // records twice.
    records.clear();
}

std::vector<CReferentiel*> CTransformSelection::Planes() const
{
    // The result follows the order of the records, so after Transform_PrepareSelection the deepest
    // plane comes first.
    std::vector<CReferentiel*> out;
    for (ElPick* r : records)
        if (CReferentiel* p = PlaneOf(r))
            out.push_back(p);
    return out;
}

bool CTransformSelection::IsPickedPlane(const CReferentiel* plane) const
{
    // PlaneOf gives null for a record that holds no plane, so without this test a null argument
    // would match the first drawing element.
    if (!plane)
        return false;
    for (ElPick* r : records)
        if (PlaneOf(r) == plane)
            return true;
    return false;
}

void Transform_PrepareSelection(CUsinagesDoc* doc, CPick* pick, CTransformSelection& sel)
{
    sel.FreeRecords();
    sel.operations.clear();
    if (pick) {
        CPickList& list = pick->GetPicked();
        // Ownership moves record by record: once out of the pick's list, a record is freed by the
        // selection. This must come before the current tool is deleted.
        while (!list.IsEmpty())
            sel.records.push_back(list.RemoveHead());
    }
    doc->DeleteCurrentTool();
    routine::ClearRoutine();
    // Operations defined in a picked work plane go with it; a pick of the default work plane
    // is dropped.
    CReferentiel* defaultPlane = doc->GetDefaultRef();
    for (size_t i = 0; i < sel.records.size();) {
        CReferentiel* w = PlaneOf(sel.records[i]);
        if (!w) {
            ++i;
            continue;
        }
        bool first = true;
        for (POSITION pos = doc->m_Usinages.GetHeadPosition(); pos;) {
            COneUsinage* op = doc->m_Usinages.GetNext(pos);
            if (first) {
                first = false;
                continue;  // the geometry pool
            }
            // The second test keeps an operation from entering twice when the same plane was
            // picked more than once.
            if (op->attributes.GetReferential() != w || Contains(sel.operations, op))
                continue;
            // A group's head stands for its members, so a member is not listed beside a head that
            // is already there.
            if (COneUsinage* head = doc->FindGroupHead(op->group); head && head != op && Contains(sel.operations, head))
                continue;
            sel.operations.push_back(op);
        }
        // Tested only after the scan above, so the operations of the default plane are still
        // carried although its record goes.
        if (w == defaultPlane) {
            delete sel.records[i];
            sel.records.erase(sel.records.begin() + static_cast<long>(i));
            // The index stays as it is because the erase has slid the next record into this place.
            continue;
        }
        ++i;
    }
    // Work planes to the head, each in turn.
    std::vector<ElPick*> planes, others;
    // A plane record that has an owner counts among the others, where the owner decides what
    // becomes of it.
    for (ElPick* r : sel.records)
        (PlaneOf(r) && !r->GetOwner() ? planes : others).push_back(r);
    std::reverse(planes.begin(), planes.end());
    // Deepest defining frames first (a walk bounded by the number of planes of the pool).
    std::map<const ElPick*, int> depth;
    for (ElPick* r : planes) {
        // Depth counts the frames between a plane and the default one. With B defined in A and A
        // in the default plane, A gets 0 and B gets 1, so B goes first.
        int d = 0;
        CReferentiel* f = PlaneOf(r)->GetAttributes().GetReferential();
        for (int guard = 0; f && f != defaultPlane && guard < 10000; ++guard) {
            ++d;
            f = f->GetAttributes().GetReferential();
        }
        depth[r] = d;
    }
    // Swaps until depths descend: 0, 2, 1 becomes 2, 0, 1 and then 2, 1, 0.
    for (size_t i = 0; i < planes.size(); ++i)
        for (size_t j = i + 1; j < planes.size(); ++j)
            if (depth[planes[i]] < depth[planes[j]])
                std::swap(planes[i], planes[j]);
    // The other records are either appended again below or deleted, so each one keeps exactly one
    // owner.
    sel.records = planes;
    // Records of machinable operations join the operations and leave the records.
    for (ElPick* r : others) {
        COneUsinage* o = r->GetOwner();
        if (!o || !o->machinable) {
            sel.records.push_back(r);
            continue;
        }
        if (!Contains(sel.operations, o)) {
            if (o->IsGeometryItem()) {
                // A geometry item takes the place of the members of its group that were gathered
                // earlier from planes; otherwise they would be listed both alone and through it.
                sel.operations.erase(std::remove_if(sel.operations.begin(), sel.operations.end(),
                                                    [o](COneUsinage* x) { return x != o && x->group == o->group; }),
                                     sel.operations.end());
                sel.operations.push_back(o);
            } else {
                COneUsinage* head = doc->FindGroupHead(o->group);
                if (!(head && Contains(sel.operations, head)))
                    sel.operations.push_back(o);
            }
        }
        // Only the record is freed, also when its operation was already listed; the operation
        // itself belongs elsewhere.
        delete r;
    }
}

void Order_Islands_First(CUsinagesDoc* doc, std::vector<COneUsinage*>& list)
{
    // Each entry moves at most once in a walk, so that islands naming each other end.
    std::vector<COneUsinage*> moved;
    size_t i = 0;
    while (i < list.size()) {
        COneUsinage* p = list[i];
        // Islands go in just before the entry, which shifts right each time. If A at the head of
        // A, B, C names C and then B, the list becomes C, A, B and then C, B, A, with insertAt
        // ending at 2, the place of A.
        size_t insertAt = i;
        bool any = false;
        for (COneUsinage* m : MachiningsOf(doc, p)) {
            CCycles_fraisage* cycle = MillingCycle(m);
            if (!cycle)
                continue;
            for (int g : cycle->island_groups) {
                COneUsinage* island = doc->FindUsinageByGroup(g);
                auto at = std::find(list.begin(), list.end(), island);
                // A position up to insertAt is the entry itself or something already before it, so
                // nothing needs to move. Islands outside the list are ignored.
                if (!island || at == list.end() || static_cast<size_t>(at - list.begin()) <= insertAt ||
                    Contains(moved, island))
                    continue;
                list.erase(at);
                // The island came from behind insertAt, so the erase did not shift this position.
                list.insert(list.begin() + static_cast<long>(insertAt), island);
                moved.push_back(island);
                ++insertAt;
                any = true;
            }
        }
        // From the first entry moved when something was; else the successor.
        if (any && p->IsGeometryItem())
            continue;  // list[i] is now the first moved entry
        i = insertAt + 1;
    }
}

void Remap_Island_Copies(CUsinagesDoc* doc, const CUsinagePairs& pairs, COneUsinage* op)
{
    for (COneUsinage* m : MachiningsOf(doc, op)) {
        CCycles_fraisage* cycle = MillingCycle(m);
        if (!cycle)
            continue;
        // Numbers are rewritten in place. With a pair whose source has group 7 and whose copy has
        // group 12, 7 becomes 12, while a 9 that matches no pair stays 9.
        for (int& g : cycle->island_groups) {
            COneUsinage* island = doc->FindUsinageByGroup(g);
            int to = g;
            for (const auto& pair : pairs)
                if (island && pair.first == island && pair.second)
                    to = pair.second->group;
            g = to;
        }
    }
}

COneUsinage* Transform_DependenceTarget(CUsinagesDoc* doc, COneUsinage* op)
{
    CDefUsiList* defs = op->GetDefUsiList();
    // A dependence of 0 means there is none, so it is never compared with order numbers.
    if (!defs || op->dependence == 0)
        return nullptr;
    for (POSITION pos = defs->GetHeadPosition(); pos;)
        if (COneUsinage* m = doc->FindUsinageByDef(defs->GetNext(pos)); m && m->orderNumber == op->dependence)
            return m;
    return nullptr;
}
