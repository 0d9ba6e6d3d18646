/*
 * Puts passes into a nearest-neighbour order to shorten the moves between them. OrderGreedy does
 * the work on a plain array of Pass entries, and its two callers differ in how they fill that
 * array, when a pass may be turned round and how the result is put back. The offset set has to
 * rebuild its index tables from temporary profiles, while a list of chains only gets its pointers
 * in a new order.
 */
#include "milling/PassOrdering.h"

#include <algorithm>
#include <vector>

#include "contours/Profile.h"
#include "geometry/Chains.h"
#include "milling/OffsetSet.h"
#include "milling/PathList.h"

namespace {

constexpr double FAR_AWAY = 999999999999.0;

// A pass to order: its elements, and whether it may be taken backwards.
struct Pass {
    CGraphicElemList* elems;
    int flag;
};

CVector StartOf(const CGraphicElemList& l)
{
    // If no point is written, as may happen for a chain without geometry, the start stays far off
    // and the chain is not preferred to one with a real start.
    CVector p(FAR_AWAY, FAR_AWAY, FAR_AWAY);
    Chain_First_Start(&p, &l);
    return p;
}

CVector EndOf(const CGraphicElemList& l)
{
    CVector p(FAR_AWAY, FAR_AWAY, FAR_AWAY);
    Chain_Last_End(&p, &l);
    return p;
}

// The greedy order: mayReverse(pass, R) says whether the pass may be taken backwards after a
// pass ending at R; reverse(pass) turns it round.
template <class MayReverse, class Reverse>
void OrderGreedy(std::vector<Pass>& passes, MayReverse mayReverse, Reverse reverse)
{
    for (size_t cur = 0; cur + 1 < passes.size(); ++cur) {
        const CVector R = EndOf(*passes[cur].elems);
        // Only a strictly smaller distance wins, so among equals the earlier pass is kept, and
        // forwards is kept before backwards. If nothing is nearer than this limit, the next pass
        // in line follows.
        double best = CVector(FAR_AWAY, FAR_AWAY, FAR_AWAY).Dist(R);
        size_t chosen = cur + 1;
        bool backwards = false;
        for (size_t k = cur + 1; k < passes.size(); ++k) {
            const double ds = StartOf(*passes[k].elems).Dist(R);
            if (ds < best) {
                best = ds;
                chosen = k;
                backwards = false;
            }
            if (mayReverse(passes[k], R)) {
                const double de = EndOf(*passes[k].elems).Dist(R);
                if (de < best) {
                    best = de;
                    chosen = k;
                    backwards = true;
                }
            }
        }
        // A swap, not an insertion: the pass displaced from cur + 1 goes to the chosen one's old
        // place, so the order of the passes still waiting changes.
        std::swap(passes[cur + 1], passes[chosen]);
        if (backwards)
            reverse(passes[cur + 1]);
    }
}

}  // namespace

void COffsetSet::OrderPassesNearest(CPathContext& /*context*/, bool bothWays)
{
    // Slots below sourceCount hold the source profiles and are left alone; only the generated ones
    // behind them are ordered.
    if (profileCount - sourceCount < 1)
        return;
    // Each generated run into a profile of its own, with the values of its index.
    CGrElemTree taken;
    const int first = sourceCount < profileCount ? start[sourceCount] : elements.GetCount();
    TakeElementsFrom(first, taken);
    CProfileList profiles;
    std::vector<Pass> passes;
    POSITION pos = taken.GetHeadPosition();
    for (int k = sourceCount; k < profileCount; ++k) {
        CGrElemTree run;
        // The runs lie one behind the other in taken, so pos simply continues from one run to the
        // next.
        for (int i = 0; i < count[k] && pos; ++i)
            run.AddTail(taken.GetNext(pos));
        if (run.IsEmpty())
            continue;
        CProfile* p = new CProfile;
        p->TakeElems(run);
        if (p->IsEmpty()) {
            delete p;
            continue;
        }
        // These values live in tables indexed by k, which are cleared further down, so the profile
        // has to carry them to its new index.
        p->SetOpen(open[k]);
        p->SetOrientation(orientation[k]);
        p->m_IndexTag = parent[k];
        p->m_GroupTag = pass[k];
        passes.push_back({p, 1});
    }
    // Elements behind the last counted run belong to no pass and are deleted.
    while (pos)
        delete taken.GetNext(pos);
    taken.RemoveAll();

    OrderGreedy(
        passes,
        [&](const Pass& p, const CVector& R) {
            return bothWays && EndOf(*p.elems).Dist(R) > GEOM_TOL;
        },
        [](Pass& p) { static_cast<CProfile*>(p.elems)->Reverse(); });

    ZeroSlots(sourceCount);
    // The count goes back to the sources so that the ordered profiles are appended from the first
    // generated slot on.
    profileCount = sourceCount;
    for (const Pass& p : passes)
        profiles.AddTail(static_cast<CProfile*>(p.elems));
    AppendProfiles(profileCount, profiles);
}

void Chains_Order_Nearest(CGrElemTreeList& chains, BYTE reversalAllowed, BYTE downhill)
{
    if (chains.IsEmpty())
        return;
    std::vector<Pass> passes;
    for (POSITION pos = chains.GetHeadPosition(); pos;) {
        CGrElemTree* c = chains.GetNext(pos);
        int flag = reversalAllowed ? 1 : 0;
        if (downhill) {
            const CVector a = StartOf(*c), b = EndOf(*c);
            // A level chain may later run either way. A sloping one, say from z 2 up to z 5, is
            // turned at once to run from 5 down to 2, even when reversal is not allowed.
            flag = std::fabs(a.z - b.z) < GEOM_TOL ? 1 : 0;
            if (!flag && b.z > a.z)
                Elems_Reverse(*c, 0, c->GetCount(), !a.IsNear(b, GEOM_TOL2));
        }
        passes.push_back({c, flag});
    }
    OrderGreedy(
        passes,
        [&](const Pass& p, const CVector& R) {
            // Reversal must be tested here too, since level chains get flag 1 without regard to
            // it.
            return reversalAllowed && (p.flag == 1 || EndOf(*p.elems).IsNear(R, GEOM_TOL2));
        },
        [](Pass& p) { Elems_Reverse(*p.elems, 0, p.elems->GetCount(), Chain_Ends_Apart(*p.elems)); });
    // The array still holds every chain, so the list can be emptied and filled again in the new
    // order.
    chains.RemoveAll();
    for (const Pass& p : passes)
        chains.AddTail(static_cast<CGrElemTree*>(p.elems));
}
