// The walk over the loops around islands: one continuous path from loop to neighbouring loop,
// open pieces before closed loops, a closed loop once the loops outside it are cut, linked
// along the wall's offset where both ends lie on it.
#include <algorithm>
#include <cmath>
#include <vector>

#include "contours/ChainUtil.h"
#include "contours/Profile.h"
#include "geometry/Chains.h"
#include "geometry/ElemDistance.h"
#include "geometry/Tech_infos_type.h"
#include "contours/ChainContain.h"
#include "milling/IslandLoops.h"
#include "milling/LoopChaining.h"
#include "milling/OffsetSet.h"
#include "milling/PathContext.h"
#include "milling/PathLink.h"
#include "milling/PathList.h"
#include "milling/PathRecords.h"
#include "tools/Tool.h"

namespace {

// Start value for the nearest-point searches, so the first real distance replaces it; it also
// serves as the distance passed to Elem_IsOffsetOf.
constexpr double FAR_AWAY = 999999999999.0;
// Kind 22 in a walk: the loop that follows runs backwards (1) or forwards (0).
constexpr signed char LOOP_DIRECTION = 22;

// Borrowed pointers in list order; the elements stay in the set's list. The vector is a snapshot,
// so callers collect it anew after a step such as ReverseProfile that changes the loop. It can be
// shorter than count[L] when the list ends first.
std::vector<CGeometrie*> LoopElems(COffsetSet& s, int L)
{
    std::vector<CGeometrie*> v;
    POSITION p = s.elements.FindIndex(s.start[L]);
    for (int i = 0; i < s.count[L] && p; ++i)
        v.push_back(AsGeom(s.elements.GetNext(p)));
    return v;
}

// Read afresh from the list at each call, so after ReverseProfile it gives the new start. An empty
// loop gives the origin, which callers can't tell from a real point there.
CVector LoopStart(COffsetSet& s, int L)
{
    const std::vector<CGeometrie*> v = LoopElems(s, L);
    return v.empty() || !v.front() ? CVector(0, 0, 0) : Elem_StartPoint(*v.front());
}

CVector LoopEnd(COffsetSet& s, int L)
{
    const std::vector<CGeometrie*> v = LoopElems(s, L);
    return v.empty() || !v.back() ? CVector(0, 0, 0) : Elem_EndPoint(*v.back());
}

// The runs of the wall's offset copy: index ranges whose elements join end to start.
struct WallRun {
    // Index of the run's first element in the wall vector, and how many elements follow on from
    // it, itself included.
    int first, count;
};

std::vector<WallRun> WallRuns(const std::vector<CGeometrie*>& w)
{
    std::vector<WallRun> runs;
    for (int i = 0; i < static_cast<int>(w.size()); ++i) {
        // The empty test comes first, so element i - 1 is not read for i = 0. With five elements
        // and a gap between the third and the fourth, the runs are {0, 3} and {3, 2}. Whether a
        // run's last element joins its first is not tested.
        if (runs.empty()
            || Elem_EndPoint(*w[static_cast<size_t>(i - 1)]).Dist2XY(Elem_StartPoint(*w[static_cast<size_t>(i)])) >= GEOM_TOL2)
            runs.push_back({i, 0});
        ++runs.back().count;
    }
    return runs;
}

// The element of w holding the point (in plan) and the run it belongs to.
bool FindOnWall(const std::vector<CGeometrie*>& w, const std::vector<WallRun>& runs,
                const CVector& p, int* index, int* run)
{
    // The first element holding the point wins, so a point on a joint gets the lower index. On
    // failure index and run keep the caller's values.
    for (int i = 0; i < static_cast<int>(w.size()); ++i) {
        CVector q = p;
        if (!w[static_cast<size_t>(i)]->IsPointOnXY(&q, 1, GEOM_TOL))
            continue;
        *index = i;
        for (int r = 0; r < static_cast<int>(runs.size()); ++r)
            if (i >= runs[static_cast<size_t>(r)].first && i < runs[static_cast<size_t>(r)].first + runs[static_cast<size_t>(r)].count)
                *run = r;
        return true;
    }
    return false;
}

// The copy of the element from a to b (points on it, a before b).
CGeometrie* Piece(CGeometrie& e, const CVector* a, const CVector* b)
{
    // Works on a duplicate, so the wall's element stays whole; the caller owns the result. A null
    // a or b leaves that side uncut, and a null result means nothing remains between the points.
    CGeometrie* g = static_cast<CGeometrie*>(e.Duplicate());
    if (a) {
        CVector p = *a;
        // The split keeps the part before the point in g and returns the part after it, which is
        // the one wanted here. Without a split, a point at the element's end leaves nothing to
        // travel, while one at its start leaves the whole element.
        if (CGeometrie* rest = g->SplitAtPoint(&p, GEOM_TOL)) {
            delete g;
            g = rest;
        } else if (Elem_EndPoint(*g).DistXY(*a) < GEOM_TOL) {
            delete g;
            return nullptr;
        }
    }
    if (b) {
        // Here the part before the point is kept and the rest deleted. When b lies at the start
        // there is nothing before it.
        CVector p = *b;
        if (CGeometrie* rest = g->SplitAtPoint(&p, GEOM_TOL))
            delete rest;
        else if (Elem_StartPoint(*g).DistXY(*b) < GEOM_TOL) {
            delete g;
            return nullptr;
        }
    }
    return g;
}

// The way along the run of the wall copy from A (on element ia) forwards to B (on ib).
double WallWay(const std::vector<CGeometrie*>& w, const WallRun& run, int ia, const CVector& A, int ib,
               const CVector& B, CGrElemTree& out)
{
    const int n = run.count;
    // Wraps an index within the run: with first 3 and count 4, index 7 gives element 3 again.
    auto at = [&](int k) { return w[static_cast<size_t>(run.first + ((k - run.first) % n + n) % n)]; };
    double length = 0.0;
    CGeometrie* ea = w[static_cast<size_t>(ia)];
    // With both points on one element, the way is a single piece only if A comes before B.
    // Otherwise it has to go round the whole run and come back to the same element.
    const bool sameForward = ia == ib && ea->GetParameter(&A) <= ea->GetParameter(&B) + 1e-12;
    // Takes ownership of the piece: it goes to out or is deleted when shorter than the tolerance.
    // Only pieces that are kept count in the length, so a length of 0 means that nothing was
    // added.
    auto add = [&](CGeometrie* g) {
        if (!g)
            return;
        if (g->GetLength() < GEOM_TOL) {
            delete g;
            return;
        }
        length += g->GetLength();
        out.AddTail(g);
    };
    if (sameForward) {
        add(Piece(*ea, &A, &B));
        return length;
    }
    add(Piece(*ea, &A, nullptr));
    // The bound n allows one full round. For ia == ib with B before A in a run of four, three
    // elements are copied whole and the fourth step reaches the starting element again, which is
    // cut at B.
    for (int k = ia + 1, steps = 0; steps < n; ++k, ++steps) {
        CGeometrie* e = at(k);
        if (e == w[static_cast<size_t>(ib)]) {
            add(Piece(*e, nullptr, &B));
            break;
        }
        add(static_cast<CGeometrie*>(e->Duplicate()));
    }
    return length;
}

// An element of the way comes nearer the wall (source 0) or an island (the other sources)
// than the tool's radius and the allowance.
bool WayTooNear(const CPathContext& c, const CGrElemTree& way)
{
    const COffsetSet& s = c.profileSet;
    const double r = s.loopRadius;
    // At the height of the sources (distances are measured in space).
    CGeometrie* wall = s.sourceCount > 0 ? AsGeom(s.elements.GetHead()) : nullptr;
    // The height comes from the first element of the sources. Each element of the way is measured
    // through a copy set to this height, so a difference in z does not add to the distance and the
    // way itself is not moved.
    const double z = wall ? Elem_StartPoint(*wall).z : 0.0;
    for (POSITION p = way.GetHeadPosition(); p;) {
        CGeometrie* g = AsGeom(way.GetNext(p));
        if (!g)
            continue;
        CGeometrie* at = g->Duplicate();
        at->SetZ(z);
        bool near = false;
        for (int k = 0; k < s.sourceCount && !near; ++k) {
            // The tolerance is taken off so that a way lying exactly at the required distance
            // passes: with radius 5 and wall allowance 0.5, a distance of 5.5 is accepted.
            const double need = r + (k == 0 ? s.loopWallAllowance : s.loopIslandAllowance) - GEOM_TOL;
            near = Chain_Min_Distance(s.count[k], nullptr, s.elements, *at, s.start[k], nullptr) < need;
        }
        delete at;
        if (near)
            return true;
    }
    return false;
}

// A possible entry into a closed loop: onLoop is the point on that loop where cutting starts,
// onCut its counterpart on a loop already done, where the link ends, and element the index of the
// loop's element holding onLoop.
struct Candidate {
    bool found = false;
    CVector onLoop{0, 0, 0}, onCut{0, 0, 0};
    int element = 0;
};

}  // namespace

// Picks the starting loop and point, opens a new path and hands it to WalkLoops. Indices below
// sourceCount are source loops, those from sourceCount to profileCount - 1 the loops to cut. False
// means there is nothing to walk, and then no path has been added.
bool COffsetSet::BeginLoopWalk(CPathContext& c, CGrElemTreeList& out, int /*strategy*/, int sense,
                               int linkFlag)
{
    const int s = sourceCount, n = profileCount;
    if (s >= n || count[s] == 0)
        return false;
    CGraphicElemList T;
    // The second loop is consulted only when there are at least three loops to cut: with two
    // sources, from a profileCount of 5 on.
    if (s + 1 < n - 1) {
        if (count[s + 1] == 0)
            return false;
        for (CGeometrie* g : LoopElems(*this, s + 1))
            T.AddTail(g);
    }
    // The start: the first element of the first loop that the second does not share.
    POSITION p = elements.FindIndex(start[s]);
    // Stays the choice when the search below finds no uncovered element.
    CGeometrie* e = AsGeom(elements.GetAt(p));
    while (p) {
        CGeometrie* g = AsGeom(elements.GetAt(p));
        if (g && !Chain_Covers_Elem(*g, T)) {
            e = g;
            break;
        }
        elements.GetNext(p);
    }
    // The list only borrowed the set's elements, so they are taken out and not deleted.
    T.RemoveAll();
    CVector S = Elem_StartPoint(*e);
    S.z = c.currentZ;
    double best = FAR_AWAY;
    int bestLoop = -1;
    CVector Q(0, 0, 0);
    // Distances are compared in plan, and the strict comparison keeps the earlier loop on a tie.
    for (int L = s; L < n; ++L)
        for (CGeometrie* g : LoopElems(*this, L)) {
            CVector q(0, 0, 0);
            g->NearestPoint(&S, &q);
            if (S.DistXY(q) < best) {
                best = S.DistXY(q);
                bestLoop = L;
                Q = q;
            }
        }
    c.passFlag = bestLoop >= 0 && best > GEOM_TOL ? 1 : 0;
    c.traversal = CLoopTraversal();
    if (bestLoop < 0)
        return true;
    // WalkLoops takes a loop for still to cut only while IsLinkedAnywhere holds for it, so links
    // with the sources have to go before the walk starts.
    for (int k = 0; k < s; ++k)
        UnlinkEverywhere(k);
    out.AddTail(new CGrElemTree);
    // The answer is not used: WalkLoops also returns false when it ends because no next loop is
    // found.
    WalkLoops(c, out, bestLoop, Q, sense, linkFlag);
    return true;
}

// Each turn links the tool's position P to transitionStart, emits loop c from entry, then searches
// for the next loop and sets these values for the following turn. On entry startPoint is where the
// path begins; it is overwritten with the first loop's start point. The path must already be the
// last of out.
bool COffsetSet::WalkLoops(CPathContext& ctx, CGrElemTreeList& out, int startLoop, CVector& startPoint,
                           int sense, int linkFlag)
{
    if (out.IsEmpty() || startLoop < sourceCount || startLoop >= profileCount)
        return false;
    CGrElemTree& path = *out.GetTail();
    // The tolerance makes loops lying exactly one side step apart count as within reach, since the
    // tests below use a strict comparison.
    const double w = std::fabs(ctx.sideStep) + GEOM_TOL;
    const double workFeed = ctx.feeds[FEED_WORK];
    std::vector<bool> cut(static_cast<size_t>(profileCount), false);
    auto stillToCut = [&](int L) { return !cut[static_cast<size_t>(L)] && IsLinkedAnywhere(L); };
    std::vector<CGeometrie*> wall;
    for (POSITION p = wallOffset.GetHeadPosition(); p;)
        if (CGeometrie* g = AsGeom(wallOffset.GetNext(p)))
            wall.push_back(g);
    const std::vector<WallRun> runs = WallRuns(wall);

    int c = startLoop;
    CVector transitionStart = startPoint;
    CVector entry = LoopStart(*this, c);
    startPoint = entry;
    int entryElement = 0;
    bool backwards = false, openSearch = true, first = true;
    CVector P = transitionStart;
    ctx.traversal.pathStart = transitionStart;
    for (;;) {
        // 1. The link from where the tool stands to the transition start.
        if (!first && transitionStart.DistXY(P) > GEOM_TOL) {
            int ia = -1, ib = -1, ra = -1, rb = -1;
            const bool onWall = FindOnWall(wall, runs, P, &ia, &ra) && FindOnWall(wall, runs, transitionStart, &ib, &rb)
                && ra == rb && ra >= 0;
            // Short links follow the wall when the short altitude type is 0, and links of any
            // length do when the long type is 0. With short type 0, long type 1 and a maximum of
            // 10, a distance of 8 goes along the wall and 12 does not.
            const bool along = onWall
                && ((ctx.shortAltitudeType == 0 && P.DistXY(transitionStart) <= ctx.shortMaxDistance)
                    || ctx.longAltitudeType == 0);
            if (along) {
                CGrElemTree forwards, backwardsWay;
                double lf = 0.0, lb = 0.0;
                // Sense 0 allows only the forward way, sense 1 only the backward one, and sense 2
                // builds both and takes the shorter, forwards on a tie. The backward way is built
                // forwards from the target to P and then reversed, because WallWay travels one way
                // only.
                if (sense != 1)
                    lf = WallWay(wall, runs[static_cast<size_t>(ra)], ia, P, ib, transitionStart, forwards);
                if (sense != 0) {
                    lb = WallWay(wall, runs[static_cast<size_t>(ra)], ib, transitionStart, ia, P, backwardsWay);
                    Elems_Reverse(backwardsWay, 0, backwardsWay.GetCount(), true);
                }
                CGrElemTree* way = nullptr;
                if (sense == 2)
                    way = lf <= lb ? &forwards : &backwardsWay;
                else if (lf > 0.0)
                    way = &forwards;
                else if (lb > 0.0)
                    way = &backwardsWay;
                // The wall's offset runs over the islands that stand nearer the wall than the
                // tool: a way along it that comes nearer an island (or the wall) than the tool
                // may is left for a transition.
                const bool across = way && linkFlag == 1 && WayTooNear(ctx, *way);
                // The way is dropped once the transition is laid, otherwise both would be added to
                // the path.
                if (across) {
                    Path_Link(nullptr, ctx, path, nullptr, P, transitionStart, -1.0);
                    way = nullptr;
                }
                Path_Set_Feed(path, FALSE, nullptr, workFeed);
                if (way) {
                    // The way is brought to the tool's height, then its elements are moved into
                    // the path, which owns them from here on. The DeleteAll calls below therefore
                    // reach only what was not used.
                    for (POSITION p = way->GetHeadPosition(); p;)
                        AsGeom(way->GetNext(p))->SetZ(P.z);
                    while (!way->IsEmpty())
                        path.AddTail(way->RemoveHead());
                }
                forwards.DeleteAll();
                backwardsWay.DeleteAll();
            } else if (linkFlag == 1) {
                Path_Link(nullptr, ctx, path, nullptr, P, transitionStart, -1.0);
                Path_Set_Feed(path, FALSE, nullptr, workFeed);
            }
        }
        first = false;

        // 2-4. The loop, cut once from its entry.
        cut[static_cast<size_t>(c)] = true;
        // Done before the searches, so that loop c is no longer taken as still to cut or as linked
        // to others.
        UnlinkEverywhere(c);
        path.AddTail(new CTech_infos_type(LOOP_DIRECTION, backwards ? 1.0 : 0.0));
        if (backwards) {
            ReverseProfile(c);
            // An open loop is taken backwards from its end, which after the reversal is the start
            // of element 0.
            entryElement = 0;
            // Search 3 does not reset backwards, so a closed loop that follows a reversed open one
            // is reversed too. The index found for its entry then no longer fits, and the element
            // is looked up again by the point.
            if (!open[c]) {
                const std::vector<CGeometrie*> v = LoopElems(*this, c);
                for (int k = 0; k < static_cast<int>(v.size()); ++k) {
                    CVector q = entry;
                    if (v[static_cast<size_t>(k)]->IsPointOnXY(&q, 1, GEOM_TOL)) {
                        entryElement = k;
                        break;
                    }
                }
            }
        }
        CVector last(0, 0, 0);
        if (!Chain_Last_End(&last, &path))
            ctx.traversal.pathStart = transitionStart;
        Loops_Emit_Loop(ctx, path, c, entryElement, entry);
        // Read after the loop is emitted and after a reversal, so for an open loop it is the end
        // actually reached. A closed loop brings the tool back to its entry.
        P = open[c] ? LoopEnd(*this, c) : entry;

        // 5. The next loop.
        int next = -1;
        double best = FAR_AWAY;
        // Chooses the end by which open loop j is entered. With the start 7 away and the end 4
        // away, sense 2 enters at the end and runs backwards with best 4; the other senses enter
        // at the start with best 7.
        auto takeOpen = [&](int j) {
            const double ds = P.DistXY(LoopStart(*this, j)), de = P.DistXY(LoopEnd(*this, j));
            if (sense == 2 && ds > de) {
                entry = LoopEnd(*this, j);
                backwards = true;
            } else {
                entry = LoopStart(*this, j);
                backwards = false;
            }
            transitionStart = entry;
            entryElement = 0;
            best = P.DistXY(entry);
            next = j;
        };
        // Equal distances pass, so among equally near loops the later one replaces the earlier.
        auto nearEnough = [&](int j) {
            return P.DistXY(LoopStart(*this, j)) <= best || (sense == 2 && P.DistXY(LoopEnd(*this, j)) <= best);
        };
        // Search 1: open loops linked to c that no outer neighbour still touches.
        for (int j : links[c]) {
            if (j < sourceCount || j >= profileCount || !stillToCut(j) || !open[j] || !nearEnough(j))
                continue;
            bool touched = false;
            const std::vector<CGeometrie*> ej = LoopElems(*this, j);
            for (int q : links[j]) {
                // Linked loops of a lower pass don't hold j back; one of the same or a higher pass
                // does as soon as one pair of elements is closer than w.
                if (q == c || q < sourceCount || q >= profileCount || pass[q] < pass[j])
                    continue;
                for (CGeometrie* a : LoopElems(*this, q)) {
                    for (CGeometrie* b : ej)
                        if (Elem_Distance(*a, *b, nullptr) < w) {
                            touched = true;
                            break;
                        }
                    if (touched)
                        break;
                }
                if (touched)
                    break;
            }
            if (!touched)
                takeOpen(j);
        }
        // Search 2: any open loop.
        if (next < 0 && openSearch) {
            bool met = false;
            for (int j = sourceCount; j < profileCount; ++j) {
                if (!open[j] || cut[static_cast<size_t>(j)])
                    continue;
                // A loop without links is marked as cut without being walked, which also spares
                // the later rounds from looking at it.
                if (!IsLinkedAnywhere(j)) {
                    cut[static_cast<size_t>(j)] = true;
                    continue;
                }
                met = true;
                // Once a loop is chosen, the search stops at the first change of pass. With passes
                // 3, 3, 2 the nearer of the two loops of pass 3 is taken, even if the loop of pass
                // 2 is closer. This relies on loops of the same pass standing next to each other.
                if (next >= 0 && pass[j] != pass[next])
                    break;
                if (nearEnough(j))
                    takeOpen(j);
            }
            if (!met)
                openSearch = false;
        }
        // Search 3: closed loops whose outer neighbours are cut.
        for (int run = 1; next < 0 && run <= 2; ++run) {
            bool metClosed = false;
            for (int c2 = sourceCount; c2 < profileCount && next < 0; ++c2) {
                if (open[c2] || cut[static_cast<size_t>(c2)])
                    continue;
                if (!IsLinkedAnywhere(c2)) {
                    cut[static_cast<size_t>(c2)] = true;
                    continue;
                }
                metClosed = true;
                std::vector<int> neighbours;
                bool blocked = false;
                for (int m = sourceCount; m < profileCount; ++m) {
                    if (m == c2)
                        continue;
                    const bool isNeighbour = pass[m] == pass[c2] + 1 || (run == 2 && pass[m] == pass[c2] - 1);
                    if (!isNeighbour)
                        continue;
                    if (stillToCut(m)) {
                        blocked = blocked || run == 1;
                        continue;
                    }
                    neighbours.push_back(m);
                }
                if (blocked)
                    continue;
                Candidate cand;
                const std::vector<CGeometrie*> ec = LoopElems(*this, c2);
                for (int m : neighbours)
                    for (CGeometrie* f : LoopElems(*this, m))
                        for (int k = 0; k < static_cast<int>(ec.size()); ++k) {
                            CGeometrie* e = ec[static_cast<size_t>(k)];
                            if (Elem_Distance(*f, *e, nullptr) >= w)
                                continue;
                            Candidate here;
                            // For parallel elements, the ends of the finished element f are
                            // projected onto e, so the entry may lie in the middle of e. An end
                            // counts only if its projection falls on e and is closer than w. When
                            // both count, the one nearer P is used; when one counts, it is used
                            // even if it is farther.
                            if (Elem_IsOffsetOf(*f, *e, FAR_AWAY, nullptr)) {
                                const CVector ends[2] = {Elem_StartPoint(*f), Elem_EndPoint(*f)};
                                bool counts[2];
                                CVector proj[2];
                                for (int i = 0; i < 2; ++i) {
                                    proj[i] = ends[i];
                                    e->ProjectPoint(&ends[i], &proj[i], nullptr, nullptr);
                                    counts[i] = e->IsPointOn(&proj[i], 1, GEOM_TOL) && proj[i].DistXY(ends[i]) < w;
                                }
                                int use = -1;
                                if (counts[0] && counts[1])
                                    use = P.DistXY(ends[1]) < P.DistXY(ends[0]) ? 1 : 0;
                                else if (counts[0] || counts[1])
                                    use = counts[0] ? 0 : 1;
                                if (use >= 0)
                                    here = {true, proj[use], ends[use], k};
                            } else {
                                // Elements that are not offsets of each other are entered at the
                                // start of e, provided its projection falls on f within reach.
                                const CVector es = Elem_StartPoint(*e);
                                CVector proj = es;
                                f->ProjectPoint(&es, &proj, nullptr, nullptr);
                                if (f->IsPointOn(&proj, 1, GEOM_TOL) && proj.DistXY(es) < w)
                                    here = {true, es, proj, k};
                            }
                            // Among all pairs, the entry whose point on the finished loop is
                            // nearest P wins, which keeps the link short.
                            if (here.found && (!cand.found || P.DistXY(here.onCut) < P.DistXY(cand.onCut)))
                                cand = here;
                        }
                if (cand.found) {
                    next = c2;
                    entry = cand.onLoop;
                    entryElement = cand.element;
                    // The link ends on the finished loop; Loops_Emit_Loop then makes the step of
                    // less than w across to entry.
                    transitionStart = cand.onCut;
                }
            }
            if (!metClosed)
                break;
        }
        // The normal end of the walk: no search found another loop.
        if (next < 0)
            return false;
        c = next;
    }
}
