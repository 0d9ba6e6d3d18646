// The offset generations of the profile set: successive offsets of the source profiles, each
// generation settled (loops of different parents cut at their crossings, cleared of what
// comes too near the other parent, chained again) and filtered by orientation.
#include "milling/OffsetGenerations.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <set>
#include <vector>

#include "contours/ChainContain.h"
#include "contours/ChainElements.h"
#include "contours/ChainUtil.h"
#include "geometry/BoxCrossing.h"
#include "geometry/ElemDistance.h"
#include "milling/OffsetSet.h"
#include "milling/PathContext.h"
#include "tools/Tool.h"

namespace {

// A run of elements of a list: count elements from the one at first, and the run's box.
struct Run {
    // Elements are reached by position, not by index, so pieces inserted elsewhere in the same
    // list do not disturb the run.
    CGraphicElemList* list;
    POSITION first;
    int count;
    // Used for quick rejection only. Cutting does not enlarge it, so it stays valid while the run
    // is being split.
    CVector min, max;
};

void ElemBox(CGeometrie& e, CVector* min, CVector* max)
{
    e.GetBoundingBox(min, max);
}

bool BoxesMeet(const CVector& amin, const CVector& amax, const CVector& bmin, const CVector& bmax)
{
    return BoxesOverlap(amin, amax, bmin, bmax) != 1;
}

// Cuts the element at pos at the points, taken in their order along it; each piece goes in
// right after the one it came from. Returns the number of pieces added.
int SplitElemAt(CGraphicElemList& list, POSITION pos, std::vector<CVector> points)
{
    CGeometrie* current = AsGeom(list.GetAt(pos));
    std::vector<std::pair<double, CVector>> along;
    for (CVector& p : points)
        along.emplace_back(current->GetParameter(&p), p);
    // The order matters because each cut leaves the rest of the element as a new piece, and the
    // next point must lie on that piece. Points at 0.7 and 0.2 are cut as 0.2, then 0.7, giving
    // three elements in order and a return of 2.
    std::sort(along.begin(), along.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    int added = 0;
    POSITION at = pos;
    for (auto& [t, p] : along) {
        // A point where no piece comes off is passed over, and the next point is tried on the same
        // element.
        CGeometrie* piece = current->SplitAtPoint(&p, GEOM_TOL);
        if (!piece)
            continue;
        // The cut has shortened current, so its index entry is renewed before the new piece is
        // inserted.
        ListReindex(list, current);
        at = ListInsertAfter(list, at, piece);
        current = piece;
        ++added;
    }
    return added;
}

// Cuts the elements of two runs where they cross (element boxes tested first); the runs'
// counts grow by their pieces. True when anything was cut or two elements coincide.
bool SplitRuns(Run& a, Run& b)
{
    if (!BoxesMeet(a.min, a.max, b.min, b.max) || !a.first || !b.first)
        return false;
    bool result = false;
    POSITION pa = a.first;
    // a.count grows inside the loop, so the pieces cut from an element are visited in their turn
    // and compared with the whole of run b.
    for (int ia = 0; ia < a.count && pa; ++ia) {
        POSITION hereA = pa;
        CGeometrie* s = AsGeom(a.list->GetAt(hereA));
        CVector smin, smax;
        ElemBox(*s, &smin, &smax);
        if (s && BoxesMeet(smin, smax, b.min, b.max)) {
            POSITION pb = b.first;
            for (int ib = 0; ib < b.count && pb; ++ib) {
                POSITION hereB = pb;
                CGeometrie* t = AsGeom(b.list->GetAt(hereB));
                CVector tmin, tmax;
                ElemBox(*t, &tmin, &tmax);
                if (t && BoxesMeet(tmin, tmax, a.min, a.max)
                    && BoxesMeet(tmin, tmax, smin, smax)) {
                    // Coinciding elements may have no crossing point to cut at, yet they still
                    // count as a meeting of the two runs.
                    if (Elem_IsOffsetOf(*s, *t, 0.0, nullptr))
                        result = true;
                    const std::vector<CVector> cuts = CrossingPoints(*s, *t);
                    if (!cuts.empty()) {
                        const int pieces = SplitElemAt(*a.list, hereA, cuts);
                        a.count += pieces;
                        b.count += SplitElemAt(*b.list, hereB, cuts);
                        result = result || pieces > 0;
                        // s is now only the part before its first cut. Its box is taken again so
                        // that the remaining elements of b are tested against that shorter part.
                        ElemBox(*s, &smin, &smax);
                    }
                }
                // The step is taken from hereB after the cutting, so that the pieces just inserted
                // come next. A position advanced beforehand would jump over them.
                pb = hereB;
                b.list->GetNext(pb);
            }
        }
        pa = hereA;
        a.list->GetNext(pa);
    }
    return result;
}

// Removes and deletes from the run the elements shorter than 0.0005 and those nearer than d
// to the reference run (the box gap first, the exact distance only when the gap does not
// already exceed it). Returns the number removed; first follows a removed first element.
int RemoveNearRun(Run& run, const CGraphicElemList& refList, int refFirst, int refCount,
                  const CVector& refMin, const CVector& refMax, double d)
{
    int removed = 0;
    POSITION p = run.first;
    // The count is fixed at entry, since run.count is only brought up to date after the loop.
    const int n = run.count;
    bool atFirst = true;
    for (int i = 0; i < n && p; ++i) {
        POSITION here = p;
        CGeometrie* e = AsGeom(run.list->GetNext(p));
        bool drop = std::fabs(e->GetLength()) < GEOM_TOL;
        if (!drop) {
            // The gap between boxes cannot exceed the true distance, so a gap clearly above d
            // settles the matter without the costly exact measure.
            double g = e->GetBoxGap(refMin, refMax);
            if (std::fabs(g - d) < GEOM_TOL || g < d)
                g = Chain_Min_Distance(refCount, nullptr, refList, *e, refFirst, nullptr);
            // An element lying at d itself has to survive, as a correct offset does. With d = 2
            // and a tolerance of 0.0005, a distance of 1.9997 stays and 1.999 goes.
            drop = g < d && std::fabs(g - d) >= GEOM_TOL;
        }
        if (!drop) {
            if (atFirst)
                run.first = here;
            atFirst = false;
            continue;
        }
        ListRemoveAt(*run.list, here);
        delete e;
        ++removed;
    }
    run.count -= removed;
    // Nothing was kept: the run ends with a null first and a count of 0.
    if (atFirst)
        run.first = nullptr;
    return removed;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Set helpers

void COffsetSet::TakeElementsFrom(int first, CGrElemTree& out)
{
    // Moves everything from this index to the end of the list into out, keeping the order. The
    // start and count of the profiles are left as they were, so the caller has to reset the slots
    // whose elements went.
    first = std::max(first, 0);
    const int n = elements.GetCount() - first;
    if (n <= 0)
        return;
    // Taking many elements out one by one searches the index for each; past a few the index
    // of what stays is built anew instead.
    const bool rebuild = n > 16;
    POSITION pos = elements.FindIndex(first);
    while (pos) {
        POSITION here = pos;
        CGraphicElem* e = elements.GetNext(pos);
        if (rebuild)
            elements.CGraphicElemList::RemoveAt(here);
        else
            elements.RemoveAt(here);
        // The base list's AddTail is called, so out serves as a plain list here and its own index
        // is not filled.
        out.CGraphicElemList::AddTail(e);
    }
    if (rebuild) {
        elements.RemoveAllEntries();
        for (POSITION q = elements.GetHeadPosition(); q;)
            elements.IndexElem(elements.GetNext(q));
    }
}

// Keeps the start indices right after run k gained n elements, or lost them when n is negative.
// With starts 0, 4 and 9, k = 1 and n = 2 give 0, 4 and 11. The count of k is left to the caller.
void COffsetSet::ShiftStartsAfter(int k, int n)
{
    const int from = start[k];
    for (int j = 0; j < profileCount; ++j)
        if (j != k && start[j] > from)
            start[j] += n;
}

// ---------------------------------------------------------------------------------------
// Generations

bool COffsetSet::OffsetGenerations(int passes, signed char sign, double first, double step,
                                   double contourAllowance, double islandAllowance,
                                   double angleLimit)
{
    // The regions hold plain pointers, so the profiles are deleted before their list. This happens
    // ahead of the checks below, so a refused call has also dropped the earlier regions.
    for (POSITION pos = passRegions.GetHeadPosition(); pos;) {
        CProfileList* region = passRegions.GetNext(pos);
        for (POSITION q = region->GetHeadPosition(); q;)
            delete region->GetNext(q);
        delete region;
    }
    passRegions.RemoveAll();
    if (passes > 1 && context && context->tool
        && context->tool->GetDiameter() - context->sideStep < GEOM_TOL)
        return false;
    // A step-over of nothing or less (an overlap larger than the tool) would offset every
    // later generation outwards, through the wall, or never end.
    if (passes != 1 && step < GEOM_TOL)
        return false;
    // The parents of a pass are the size slots from genStart on: first the source profiles, then
    // whatever the previous pass left at the end of the arrays.
    int size = sourceCount, genStart = 0;
    for (int i = 0;;) {
        int made = 0;
        bool openFound = false;
        double m = 0.0;
        for (int j = 0; j < size; ++j) {
            const int o = genStart + j;
            // The allowances enter the first pass only and carry through to the later ones, which
            // offset its result. With sign -1, first 5, a contour allowance of 0.3 and step 4, the
            // contour moves by -5.3, then by -4 each time.
            if (i > 0)
                m = sign * step;
            else
                m = sign * (first + (j == 0 ? contourAllowance : islandAllowance));
            OffsetProfile(start[o], count[o], open[o], m, angleLimit);
            // The u loops that remain from this parent occupy the last u slots. With u = 2 and
            // profileCount = 7, x runs through 5 and 6.
            const int u = TrimLastOffset(o, open[o], std::fabs(m));
            for (int k = u - 1; k >= 0; --k) {
                const int x = profileCount - k - 1;
                Link(x, o);
                Link(o, x);
                pass[x] = i;
                // An open loop (the offset of an open profile) goes on alone, unsettled.
                openFound = openFound || open[x] != 0;
            }
            made += u;
        }
        // Without parents the generation is empty and the loop ends below. With an open loop at
        // most one profile, the one in the last slot, becomes the parent of the next pass.
        // Otherwise the loops are settled, using the distance just offset as the clearance they
        // owe to each other's parents.
        if (size < 1)
            size = SettleGeneration(0, i, 0.0);
        else if (openFound)
            size = std::min(made, 1);
        else
            size = SettleGeneration(made, i, std::fabs(m));
        // Loops of one generation are linked to each other in both directions, after settling,
        // because settling may renumber or remove them.
        for (int a = profileCount - size; a < profileCount; ++a)
            for (int b = profileCount - size; b < profileCount; ++b)
                if (a != b)
                    Link(a, b);
        // With passes at 0 this is the only way out: offsetting goes on until no loop is left.
        if (size == 0)
            break;
        ++i;
        // Starting from 2 source slots, 3 settled loops make profileCount 5 and genStart 2, so the
        // next pass offsets slots 2 to 4.
        genStart = profileCount - size;
        if (passes != 0 && i >= passes)
            break;
    }
    return true;
}

int COffsetSet::SettleGeneration(int n, int passNumber, double d)
{
    return SettleTail(n, passNumber, d, 0);
}

// Keeps the first of the n profiles out of the cutting and rechaining, while it still takes part
// in the final filter.
int COffsetSet::SettleIslandGeneration(int n, int passNumber, double x)
{
    return SettleTail(n, passNumber, x, 1);
}

// Works on the last n slots, whose elements must be the last ones of the list. Loops of different
// parents are cut at their crossings, pieces too near another loop's parent are deleted, and the
// rest is chained into new loops in the same slots. The first keep profiles pass through uncut.
// When no cut is reported, the loops go straight to the filter.
int COffsetSet::SettleTail(int n, int passNumber, double d, int keep)
{
    if (n <= 0)
        return 0;
    const int G = profileCount - n;  // the generation, the kept profiles first
    keep = std::min(keep, n);
    const int F = G + keep;
    // In the loop below the call stands before the ||, so each pair is still split once cut has
    // become true.
    bool cut = false;
    for (int a = F; a < profileCount; ++a)
        for (int b = a + 1; b < profileCount; ++b)
            if (parent[a] != parent[b])
                cut = SplitAtCrossings(a, b) || cut;
    if (!cut)
        return FilterGeneration(n, false);
    if (F >= profileCount)
        return FilterGeneration(n, false);

    // The pieces that come nearer than the distance to the other loop's parent go.
    for (int j = F; j < profileCount; ++j) {
        // Avoids measuring against the same parent twice in a row: for loops with parents 3, 3 and
        // 5, the second 3 is skipped.
        int last = INT_MIN;
        for (int k = F; k < profileCount; ++k) {
            const int P = parent[k];
            if (P == parent[j] || P == last || P < 0 || P >= profileCount)
                continue;
            last = P;
            // Built afresh for each parent, because the removals of the previous turn may have
            // taken the first element and changed the count.
            Run run{&elements, elements.FindIndex(start[j]), count[j], boxMin[j], boxMax[j]};
            if (count[j] == 0)
                break;
            const int removed =
                RemoveNearRun(run, elements, start[P], count[P], boxMin[P], boxMax[P], d);
            count[j] -= removed;
            ShiftStartsAfter(j, -removed);
        }
    }

    // The rest is chained again; the new loops are linked to the parents they run along.
    std::set<int> parents;
    for (int j = F; j < profileCount; ++j) {
        // Noted before the slots are cleared, since the new loops are matched against these
        // parents further down.
        parents.insert(parent[j]);
        links[j].clear();
        // The links go in both directions because the slot numbers are about to be reused, and an
        // old link would then point at an unrelated loop.
        UnlinkEverywhere(j);
    }
    // The order counts: start[F] tells where the generation's elements begin, so they are taken
    // out before ZeroSlots clears it.
    profileCount = F;
    CGrElemTree loose;
    TakeElementsFrom(start[F], loose);
    ZeroSlots(F);
    int appended = 0;
    ChainAndAppend(loose, F, passNumber, appended);
    for (int g = F; g < F + appended; ++g) {
        pass[g] = passNumber;
        POSITION pe = elements.FindIndex(start[g]);
        for (int ie = 0; ie < count[g] && pe; ++ie) {
            CGeometrie* e = AsGeom(elements.GetNext(pe));
            for (int P : parents) {
                // A parent at F or above is passed over, as that slot now belongs to a new loop,
                // and so is a parent already linked to g. One matching pair of elements is enough
                // to link the two.
                if (P < 0 || P >= F
                    || std::find(links[g].begin(), links[g].end(), P) != links[g].end())
                    continue;
                POSITION pp = elements.FindIndex(start[P]);
                for (int ip = 0; ip < count[P] && pp; ++ip) {
                    CGeometrie* q = AsGeom(elements.GetNext(pp));
                    if (Elem_IsOffsetOf(*e, *q, GEOM_UNSET, nullptr)) {
                        Link(P, g);
                        Link(g, P);
                        break;
                    }
                }
            }
        }
    }
    // The kept profiles are counted in, so they can shelter the new loops in the filter or be
    // removed by it.
    return FilterGeneration(appended + keep, false);
}

bool COffsetSet::SplitAtCrossings(int a, int b)
{
    if (a < 0 || b < 0 || a >= profileCount || b >= profileCount || a == b)
        return false;
    Run ra{&elements, elements.FindIndex(start[a]), count[a], boxMin[a], boxMax[a]};
    Run rb{&elements, elements.FindIndex(start[b]), count[b], boxMin[b], boxMax[b]};
    if (count[a] == 0 || count[b] == 0)
        return false;
    const bool result = SplitRuns(ra, rb);
    // Both gains are worked out before the counts are overwritten. With starts 4, 7 and 9 for a, b
    // and a third profile, a gain of 1 in a and 2 in b moves b to 8 and the third to 12.
    const int addedA = ra.count - count[a], addedB = rb.count - count[b];
    count[a] = ra.count;
    ShiftStartsAfter(a, addedA);
    count[b] = rb.count;
    ShiftStartsAfter(b, addedB);
    return result;
}

// The first source profile sets the reference orientation. A loop of the other orientation stays
// only when its start lies inside a reference loop of the generation or, with testCrossings, when
// it touches one. Otherwise it goes, along with the loops that start inside it. Returns how many
// of the n remain.
int COffsetSet::FilterGeneration(int n, bool testCrossings)
{
    if (n <= 0)
        return 0;
    const int F = profileCount - n;
    const signed char R = orientation[0];
    // A lone loop has no other that could contain it, so its orientation decides at once.
    if (n == 1 && orientation[F] != R) {
        RemoveProfile(F);
        return 0;
    }
    auto firstStart = [this](int k) {
        POSITION p = elements.FindIndex(start[k]);
        return p ? ElemStart(elements.GetAt(p)) : CVector(0, 0, 0);
    };
    auto runList = [this](int k, CGraphicElemList& out) {
        POSITION p = elements.FindIndex(start[k]);
        for (int i = 0; i < count[k] && p; ++i)
            out.AddTail(elements.GetNext(p));
    };
    auto apart = [this](int a, int b) { return !BoxesMeet(boxMin[a], boxMax[a], boxMin[b], boxMax[b]); };
    int k = F;
    while (k < profileCount) {
        if (orientation[k] == R) {
            ++k;
            continue;
        }
        const CVector P = firstStart(k);
        bool stays = false;
        for (int l = F; l < profileCount && !stays; ++l) {
            if (l == k || orientation[l] != R || apart(l, k))
                continue;
            if (Chain_Run_Contains_Point(elements, start[l], count[l], P)) {
                stays = true;
            } else if (testCrossings) {
                // The touch test needs lists, so both runs are copied as pointers; the elements
                // stay in the set.
                CGraphicElemList ll, lk;
                runList(l, ll);
                runList(k, lk);
                stays = Chains_Touch(ll, lk);
            }
        }
        if (stays) {
            ++k;
            continue;
        }
        // Runs downwards so that a removal does not renumber the slots still to be visited.
        // Removing a slot below k moves the loop under test down by one, hence the --k.
        for (int l = profileCount - 1; l >= F; --l) {
            if (l == k || apart(l, k)
                || !Chain_Run_Contains_Point(elements, start[k], count[k], firstStart(l)))
                continue;
            RemoveProfile(l);
            --n;
            if (l < k)
                --k;
        }
        // k is not advanced: the next profile has moved into this slot.
        RemoveProfile(k);
        --n;
    }
    return n;
}

// ---------------------------------------------------------------------------------------
// The list forms

namespace {

Run ProfileRun(CProfile& p)
{
    Run r{&p, p.GetHeadPosition(), p.GetCount(), CVector(0, 0, 0), CVector(0, 0, 0)};
    p.GetBox(&r.min, &r.max);
    return r;
}

}  // namespace

bool Profiles_SplitAtCrossings(CProfile& A, CProfile& B)
{
    Run ra = ProfileRun(A), rb = ProfileRun(B);
    if (!BoxesMeet(ra.min, ra.max, rb.min, rb.max))
        return false;
    if (B.GetCount() > 5 && Chain_Crosses_Box(A, 0, A.GetCount(), rb.min, rb.max) == 1)
        return false;
    return SplitRuns(ra, rb);
}

// The same rule as COffsetSet::FilterGeneration, applied to separate profiles, with the middle of
// the first element as the test point instead of its start. Removed profiles are deleted, and the
// survivors keep their order.
int Profiles_FilterGeneration(CProfileList& profiles, signed char reference, bool testCrossings)
{
    if (profiles.GetCount() == 1 && profiles.GetHead()->GetOrientation() != reference) {
        delete profiles.RemoveHead();
        return 0;
    }
    // Deleted profiles become null here rather than being erased, so the indices hold during the
    // loop and the null entries are skipped.
    std::vector<CProfile*> v;
    for (POSITION pos = profiles.GetHeadPosition(); pos;)
        v.push_back(profiles.GetNext(pos));
    for (size_t k = 0; k < v.size(); ++k) {
        CProfile* pk = v[k];
        if (!pk || pk->GetOrientation() == reference)
            continue;
        const CVector P = FirstElemMiddle(*pk);
        bool stays = false;
        for (CProfile* pl : v)
            if (pl && pl != pk && pl->GetOrientation() == reference && ProfileBoxesMeet(*pl, *pk)
                && (Chain_Contains_Point(*pl, P) || (testCrossings && Profiles_Touch(*pl, *pk)))) {
                stays = true;
                break;
            }
        if (stays)
            continue;
        for (CProfile*& pl : v)
            if (pl && pl != pk && ProfileBoxesMeet(*pl, *pk)
                && Chain_Contains_Point(*pk, FirstElemMiddle(*pl))) {
                delete pl;
                pl = nullptr;
            }
        delete pk;
        v[k] = nullptr;
    }
    // The list still holds pointers to deleted profiles, so it is emptied and refilled from the
    // entries that are left.
    profiles.RemoveAll();
    for (CProfile* p : v)
        if (p)
            profiles.AddTail(p);
    return profiles.GetCount();
}

// The list counterpart of SettleTail: m_IndexTag holds the slot of each profile's parent in set,
// which is only read for its elements and boxes. The profiles themselves are cut, thinned and, if
// any cut was reported, replaced by newly chained ones.
int Profiles_SettleGeneration(COffsetSet& set, CProfileList& profiles, signed char reference,
                              int pass, bool testCrossings, double d)
{
    std::vector<CProfile*> v;
    for (POSITION pos = profiles.GetHeadPosition(); pos;)
        v.push_back(profiles.GetNext(pos));
    bool cut = false;
    for (size_t a = 0; a < v.size(); ++a)
        for (size_t b = a + 1; b < v.size(); ++b)
            if (v[a]->m_IndexTag != v[b]->m_IndexTag)
                cut = Profiles_SplitAtCrossings(*v[a], *v[b]) || cut;
    if (cut) {
        for (CProfile* j : v) {
            int last = INT_MIN;
            for (CProfile* k : v) {
                const int P = k->m_IndexTag;
                if (P == j->m_IndexTag || P == last || P < 0 || P >= set.profileCount)
                    continue;
                last = P;
                Run run = ProfileRun(*j);
                // Earlier parents may have taken all its elements, and then there is nothing left
                // to measure.
                if (run.count == 0)
                    break;
                RemoveNearRun(run, set.elements, set.start[P], set.count[P], set.boxMin[P],
                              set.boxMax[P], d);
            }
        }
        CGrElemTree loose;
        for (CProfile* p : v) {
            for (POSITION q = p->GetHeadPosition(); q;)
                loose.CGraphicElemList::AddTail(p->GetNext(q));
            // The elements now belong to loose, so the profile lets go of them before it is
            // deleted.
            p->Detach();
            delete p;
        }
        // Drops the pointers to the deleted profiles before the new chains are put into the same
        // list.
        profiles.RemoveAll();
        Chain_Elements(loose, profiles, pass, -1, 0, 0, 1);
    }
    return Profiles_FilterGeneration(profiles, reference, testCrossings);
}
