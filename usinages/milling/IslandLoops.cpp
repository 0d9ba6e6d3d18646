// Loops grown around the islands of a region, generation after generation, clipped by the
// wall's offset, regrouped by generation and linked for the loop walk.
#include <algorithm>
#include <cmath>
#include <vector>

#include "contours/ChainContain.h"
#include "contours/ChainElements.h"
#include "contours/ChainUtil.h"
#include "geometry/Arc_type.h"
#include "geometry/Chains.h"
#include "geometry/ElemDistance.h"
#include "milling/IslandLoops.h"
#include "milling/OffsetGenerations.h"
#include "milling/OffsetSet.h"
#include "milling/PathContext.h"
#include "tools/Tool.h"

namespace {

constexpr BYTE SEGMENT = 2, ARC = 3;

void DeleteRegions(CPassRegionList& regions)
{
    for (POSITION pos = regions.GetHeadPosition(); pos;) {
        CProfileList* region = regions.GetNext(pos);
        for (POSITION q = region->GetHeadPosition(); q;)
            delete region->GetNext(q);
        delete region;
    }
    regions.RemoveAll();
}

// The elements of the profile still joined end to start all the way.
bool Connected(const CProfile& p)
{
    CGeometrie* prev = nullptr;
    for (POSITION pos = p.GetHeadPosition(); pos;) {
        CGeometrie* g = AsGeom(p.GetNext(pos));
        if (!g)
            continue;
        if (prev && Elem_EndPoint(*prev).Dist2XY(Elem_StartPoint(*g)) >= GEOM_TOL2)
            return false;
        prev = g;
    }
    return true;
}

// The middle of the element lies inside the wall's first offset (or on it).
bool InsideWall(const CGrElemTree& wall, CGeometrie& g)
{
    CVector m(0, 0, 0);
    g.GetPointAt(0.5, &m);
    if (Chain_Contains_Point(wall, m))
        return true;
    for (POSITION pos = wall.GetHeadPosition(); pos;)
        if (CGeometrie* w = AsGeom(wall.GetNext(pos)))
            if (w->IsPointOnXY(&m, 1, GEOM_TOL))
                return true;
    return false;
}

}  // namespace

bool Chain_Covers_Elem(CGraphicElem& element, const CGraphicElemList& list)
{
    CGeometrie* e = AsGeom(&element);
    if (!e || (e->GetType() != SEGMENT && e->GetType() != ARC))
        return false;
    std::vector<CVector> points{Elem_StartPoint(*e), Elem_EndPoint(*e)};
    if (e->GetType() == ARC) {
        CVector m(0, 0, 0);
        e->GetPointAt(0.5, &m);
        points.insert(points.begin() + 1, m);
    }
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        CGeometrie* l = AsGeom(list.GetNext(pos));
        if (!l || l->GetType() != e->GetType() || !Elem_IsOffsetOf(*e, *l, 0.0, nullptr))
            continue;
        bool on = true;
        for (CVector& p : points)
            on = on && l->IsPointOn(&p, 1, GEOM_TOL);
        if (on)
            return true;
    }
    return false;
}

bool COffsetSet::BuildIslandLoops(int generations, signed char sign, int isOpen, double r,
                                  double step, double wallAllowance, double islandAllowance)
{
    wallOffset.DeleteAll();
    DeleteRegions(passRegions);
    loopRadius = r;
    loopWallAllowance = wallAllowance;
    loopIslandAllowance = islandAllowance;
    const int N = sourceCount;
    const double D = context && context->tool ? context->tool->GetDiameter() : 2.0 * r;
    if (N <= 1)
        return false;
    if (generations > 1 && D - step < 0.0)
        return false;
    // A step of nothing or less grows the loops into the islands, or never ends.
    if (step < GEOM_TOL)
        return false;

    // The generations: the wall's offset first, then the island loops.
    int g = 0, f = 0, m = N;
    for (;;) {
        const int generationStart = profileCount;
        for (int e = 0; e < m; ++e) {
            const int source = e == 0 ? 0 : f + e;
            const double distance = e == 0 ? sign * (r + wallAllowance)
                : g == 0                   ? sign * (r + islandAllowance)
                                           : sign * step;
            OffsetProfile(start[source], count[source], open[source], distance, PATH_NO_CORNER_LIMIT);
            const int made = TrimLastOffset(source, open[source], std::fabs(distance));
            for (int k = profileCount - made; k < profileCount; ++k) {
                pass[k] = g;
                // (Only the loops of the wall's own orientation: a loop turned the other way
                // is what the offset leaves where the wall's bends are tighter than the tool.)
                if (g == 0 && e == 0 && orientation[k] == orientation[0]) {
                    POSITION p = elements.FindIndex(start[k]);
                    for (int i = 0; i < count[k] && p; ++i)
                        wallOffset.AddTail(AsGeom(elements.GetNext(p))->Duplicate());
                }
            }
        }
        const int made = profileCount - generationStart;
        int settled = isOpen ? 1 : SettleIslandGeneration(made, g, std::fabs(D - step));
        // An island whose first loop the settling took away whole (its loop crossed the
        // wall's or another island's where the tool does not pass between them: the island
        // got no loop at all) gets that loop back as the offset made it; what it has beyond
        // the wall's loop or nearer an island than the tool may is cut off when the loops are
        // regrouped below.
        if (g == 0 && !isOpen)
            for (int island = 1; island < N; ++island) {
                // Kept when an element of the generation runs along the island at the loop's
                // distance.
                const double along = r + islandAllowance;
                bool kept = false;
                for (int k = profileCount - settled + 1; k < profileCount && !kept; ++k) {
                    POSITION p = elements.FindIndex(start[k]);
                    for (int i = 0; i < count[k] && p && !kept; ++i) {
                        CGeometrie* e = AsGeom(elements.GetNext(p));
                        POSITION q = elements.FindIndex(start[island]);
                        for (int j = 0; j < count[island] && q && e && !kept; ++j)
                            if (CGeometrie* f = AsGeom(elements.GetNext(q)))
                                kept = e->GetType() == f->GetType() && Elem_IsOffsetOf(*e, *f, along, nullptr);
                    }
                }
                if (kept)
                    continue;
                const double distance = sign * (r + islandAllowance);
                OffsetProfile(start[island], count[island], open[island], distance, PATH_NO_CORNER_LIMIT);
                const int back = TrimLastOffset(island, open[island], std::fabs(distance));
                for (int k = profileCount - back; k < profileCount; ++k)
                    pass[k] = 0;
                settled += back;
            }
        f = profileCount - settled;
        m = settled;
        ++g;
        if (settled <= 1 || (generations != 0 && g >= generations))
            break;
    }

    // Regrouping by generation, from the last loop down.
    const int first = sourceCount;
    const int total = profileCount;
    CGrElemTree taken;
    TakeElementsFrom(first < total ? start[first] : elements.GetCount(), taken);
    std::vector<CProfile*> loops;
    {
        POSITION pos = taken.GetHeadPosition();
        for (int k = first; k < total; ++k) {
            CGrElemTree run;
            for (int i = 0; i < count[k] && pos; ++i)
                run.AddTail(taken.GetNext(pos));
            CProfile* p = new CProfile;
            p->TakeElems(run);
            run.DeleteAll();
            p->SetOpen(open[k]);
            p->SetOrientation(orientation[k]);
            p->m_IndexTag = parent[k];
            p->m_GroupTag = pass[k];
            loops.push_back(p);
        }
        while (pos)
            delete taken.GetNext(pos);
        taken.RemoveAll();
    }
    for (int k = first; k < total; ++k) {
        links[k].clear();
        UnlinkEverywhere(k);
    }
    ZeroSlots(first);
    profileCount = first;
    const double settleDistance = std::fabs(r + wallAllowance) > std::fabs(step) ? std::fabs(step) : r + wallAllowance;
    std::vector<CProfileList*> groups;
    auto TooNear = [&](CGeometrie& e) {
        for (int k = 0; k < sourceCount; ++k) {
            const double need = r + (k == 0 ? wallAllowance : islandAllowance) - GEOM_TOL;
            if (Chain_Min_Distance(count[k], nullptr, elements, e, start[k], nullptr) < need)
                return true;
        }
        return false;
    };
    // The middle of the element lies inside an island (an offset led astray can run there,
    // far from its walls).
    auto InIsland = [&](CGeometrie& e) {
        CVector m(0, 0, 0);
        e.GetPointAt(0.5, &m);
        for (int k = 1; k < sourceCount; ++k)
            if (!open[k] && Chain_Run_Contains_Point(elements, start[k], count[k], m))
                return true;
        return false;
    };
    auto closeGroup = [&](CProfileList* group) {
        // A loop round an island that crosses the wall's loop stays (what lies beyond that
        // loop is cut off below); taken away whole, the island got no loop. Where the wall's
        // offset parts into several loops (an o whose stroke the tool passes only at its
        // sides) the first loops round the islands lie beyond every one of them: when the
        // settling takes the whole first group away, it stays as it came.
        const int groupPassNumber = group->IsEmpty() ? 0 : group->GetHead()->m_GroupTag;
        // The first group as it came, should the settling take every island's loop away.
        std::vector<CProfile*> before;
        if (groupPassNumber == 0)
            for (POSITION q = group->GetHeadPosition(); q;) {
                CProfile* p = group->GetNext(q);
                CProfile* copy = new CProfile;
                for (POSITION e = p->GetHeadPosition(); e;)
                    copy->AddTail(AsGeom(p->GetNext(e))->Duplicate());
                copy->SetOpen(p->IsOpen());
                copy->SetOrientation(p->GetOrientation());
                copy->m_IndexTag = p->m_IndexTag;
                copy->m_GroupTag = p->m_GroupTag;
                before.push_back(copy);
            }
        std::vector<CProfile*> copies = std::move(before);
        int islandsBefore = 0;
        for (CProfile* p : copies)
            islandsBefore += p->GetOrientation() != orientation[0] ? 1 : 0;
        Profiles_SettleGeneration(*this, *group, orientation[0], groupPassNumber, true, settleDistance);
        if (islandsBefore > 0 && group->IsEmpty()) {
            for (POSITION q = group->GetHeadPosition(); q;) {
                CProfile* p = group->GetNext(q);
                p->DeleteAll();
                delete p;
            }
            group->RemoveAll();
            for (CProfile* p : copies)
                group->AddTail(p);
            copies.clear();
        }
        for (CProfile* p : copies) {
            p->DeleteAll();
            delete p;
        }
        for (POSITION pos = group->GetHeadPosition(); pos;) {
            POSITION here = pos;
            CProfile* p = group->GetNext(pos);
            // Cut where the loop crosses the wall's first offset, so that what lies beyond
            // it goes whole.
            for (POSITION q = p->GetHeadPosition(); q;) {
                POSITION at = q;
                CGeometrie* e = AsGeom(p->GetNext(q));
                if (!e)
                    continue;
                std::vector<CVector> cuts;
                for (POSITION w = wallOffset.GetHeadPosition(); w;)
                    if (CGeometrie* o = AsGeom(wallOffset.GetNext(w)))
                        for (const CVector& x : CrossingPoints(*e, *o))
                            if (Elem_StartPoint(*e).DistXY(x) > GEOM_TOL && Elem_EndPoint(*e).DistXY(x) > GEOM_TOL)
                                cuts.push_back(x);
                std::sort(cuts.begin(), cuts.end(),
                          [&](CVector& a, CVector& b) { return e->GetParameter(&a) < e->GetParameter(&b); });
                CGeometrie* cur = e;
                POSITION curAt = at;
                for (CVector& x : cuts)
                    if (CGeometrie* rest = cur->SplitAtPoint(&x, GEOM_TOL)) {
                        p->ReindexElem(cur);
                        curAt = p->InsertAfter(curAt, rest);
                        cur = rest;
                    }
                q = curAt;
                p->GetNext(q);
            }
            bool changed = false;
            for (POSITION q = p->GetHeadPosition(); q;) {
                POSITION at = q;
                CGeometrie* e = AsGeom(p->GetNext(q));
                // On the wall's first offset, or beyond it: the wall's loop does that. Nearer
                // the wall or an island than the tool may come: a loop the offsets of offsets
                // led astray (it would cut into them).
                if (e && (Chain_Covers_Elem(*e, wallOffset) || !InsideWall(wallOffset, *e) || TooNear(*e) || InIsland(*e))) {
                    p->RemoveAt(at);
                    delete e;
                    changed = true;
                }
            }
            if (changed)
                p->SetOpen(1);
            if (p->IsEmpty()) {
                group->RemoveAt(here);
                delete p;
                continue;
            }
            if (changed && !Connected(*p))
                Chain_StartAtGap(p);
            p->UpdateFlags();
            if (changed)
                p->SetOpen(1);
        }
        groups.push_back(group);
    };
    CProfileList* group = nullptr;
    int groupPass = 0;
    for (int k = static_cast<int>(loops.size()) - 1; k >= 0; --k) {
        CProfile* p = loops[static_cast<size_t>(k)];
        if (!group || p->m_GroupTag != groupPass) {
            if (group)
                closeGroup(group);
            group = new CProfileList;
            groupPass = p->m_GroupTag;
        }
        group->AddTail(p);
    }
    if (group)
        closeGroup(group);

    // The groups back into the set, each split into connected runs, with their links.
    int previousFirst = -1, previousEnd = -1;
    for (CProfileList* gl : groups) {
        Profiles_Split_At_Gaps(*gl);
        const int groupFirst = profileCount;
        const int pn = gl->IsEmpty() ? 0 : gl->GetHead()->m_GroupTag;
        const int added = AppendProfiles(profileCount, *gl);
        for (int k = groupFirst; k < groupFirst + added; ++k)
            pass[k] = pn;
        delete gl;
        const int groupEnd = groupFirst + added;
        for (int j = groupFirst; j < groupEnd; ++j) {
            for (int i = groupFirst; i < groupEnd; ++i)
                if (i != j)
                    Link(i, j);
            for (int i = previousFirst; i >= 0 && i < previousEnd; ++i) {
                Link(i, j);
                Link(j, i);
            }
        }
        if (added > 0) {
            previousFirst = groupFirst;
            previousEnd = groupEnd;
        }
    }
    return true;
}
