#include "milling/LoopChaining.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "contours/ChainContain.h"
#include "contours/ChainUtil.h"
#include "geometry/Arc_type.h"
#include "geometry/ElemDistance.h"
#include "geometry/Segment_type.h"
#include "geometry/Tech_infos_type.h"
#include "milling/PathContext.h"
#include "milling/PathList.h"
#include "milling/PathRecords.h"
#include "tools/Cycles_fraisage.h"
#include "tools/Tool.h"

namespace {

// The elements of a loop with their list positions.
struct LoopView {
    std::vector<POSITION> pos;
    std::vector<CGeometrie*> elem;
    int size() const { return static_cast<int>(elem.size()); }
};

LoopView View(COffsetSet& s, int L)
{
    LoopView v;
    POSITION p = s.elements.FindIndex(s.start[L]);
    for (int i = 0; i < s.count[L] && p; ++i) {
        v.pos.push_back(p);
        v.elem.push_back(AsGeom(s.elements.GetNext(p)));
    }
    return v;
}

int Wrap(int i, int n)
{
    return n > 0 ? ((i % n) + n) % n : 0;
}

int Strategy(const CPathContext& c)
{
    return c.cycle ? c.cycle->strategy : -1;
}

bool AutomaticPlunge(const CPathContext& c)
{
    return c.cycle && c.cycle->plunge_position == 1;
}

bool IsOuterType(const COffsetSet& s, int L)
{
    return s.orientation[L] == s.orientation[0];
}

// "Dernière passe" along the contour (generation 0), "Travail" elsewhere.
double PassFeed(const CPathContext& c, int L)
{
    return c.profileSet.pass[L] == 0 ? c.feeds[FEED_LASTPASS] : c.feeds[FEED_WORK];
}

CVector PathEnd(const CPathContext& c, const CGrElemTree& path)
{
    CVector e = c.traversal.pathStart;
    Chain_Last_End(&e, &path);
    return e;
}

void AppendCopy(CGrElemTree& path, CGeometrie* g)
{
    if (g)
        path.AddTail(g->Duplicate());
}

// Distance in plan from p to the loop.
double LoopDistanceXY(COffsetSet& s, int L, const CVector& p)
{
    double best = 1e300;
    for (CGeometrie* g : View(s, L).elem) {
        if (!g)
            continue;
        CVector q(0, 0, 0);
        g->NearestPoint(&p, &q);
        best = std::min(best, p.DistXY(q));
    }
    return best;
}

// The point lies where the tool centre may go: not outside the first loops along the wall
// nor inside those along the islands (by more than the tolerance).
bool InToolArea(COffsetSet& s, const CVector& p)
{
    bool inside = false, any = false;
    for (int L = s.sourceCount; L < s.profileCount; ++L) {
        if (s.pass[L] != 0 || s.count[L] == 0)
            continue;
        const bool in = Chain_Run_Contains_Point(s.elements, s.start[L], s.count[L], p);
        if (IsOuterType(s, L)) {
            any = true;
            inside = inside || in || LoopDistanceXY(s, L, p) <= GEOM_TOL;
        } else if (in && LoopDistanceXY(s, L, p) > GEOM_TOL) {
            return false;
        }
    }
    return !any || inside;
}

// The moves keep the tool centre in its area (points taken every 0.02).
bool StaysInToolArea(COffsetSet& s, const std::vector<CGeometrie*>& moves)
{
    for (CGeometrie* g : moves) {
        const int n = std::max(16, static_cast<int>(std::ceil(g->GetLength() / 0.02)));
        for (int i = 1; i < n; ++i) {
            CVector p(0, 0, 0);
            g->GetPointAt(static_cast<double>(i) / n, &p);
            if (!InToolArea(s, p))
                return false;
        }
    }
    return true;
}

// Up above the top of the material, across and down again.
void JumpOver(CPathContext& c, CGrElemTree& path, const CVector& from, const CVector& to)
{
    const double safe = std::max({c.topZ + std::max(c.shortApproach, 0.0), from.z, to.z});
    const CVector up(from.x, from.y, safe), over(to.x, to.y, safe);
    Path_Set_Feed(path, FALSE, nullptr, c.feeds[FEED_RISE]);
    path.AddTail(new CSegment_type(from, up));
    Path_Set_Feed(path, FALSE, nullptr, c.feeds[FEED_RAPID]);
    path.AddTail(new CSegment_type(up, over));
    Path_Set_Feed(path, FALSE, nullptr, c.feeds[FEED_PLUNGE]);
    path.AddTail(new CSegment_type(over, to));
}

// The transition from the path's end to B on loop L's element (which starts at B): straight
// without a smoothing radius, else two half circles of a quarter of the distance turning to
// opposite sides, unless they would take the tool centre beyond the first loops (into the
// wall or an island); then straight, or over the material where that would as well.
void Transition(CPathContext& c, CGrElemTree& path, const CVector& B, int L, CGeometrie* at)
{
    const CVector A = PathEnd(c, path);
    if (A.Dist(B) > GEOM_TOL) {
        Path_Set_Feed(path, FALSE, nullptr, c.feeds[FEED_STEPOVER]);
        bool straight = std::fabs(c.smoothingRadius) < GEOM_TOL;
        if (!straight) {
            CVector D(1, 0, 0);
            if (at)
                at->GetStartDirection(D.x, D.y, D.z);
            const CVector half = (B - A) * 0.5;
            const double z = D.Cross(half).z;
            const signed char second = z < 0.0 ? -1 : 1;
            const CVector M = A + half;
            CArc_type* first = new CArc_type(A, M, static_cast<signed char>(-second), A + (B - A) * 0.25);
            CArc_type* last = new CArc_type(M, B, second, A + (B - A) * 0.75);
            if (StaysInToolArea(c.profileSet, {first, last})) {
                path.AddTail(first);
                path.AddTail(last);
            } else {
                delete first;
                delete last;
                straight = true;
            }
        }
        if (straight) {
            CSegment_type* across = new CSegment_type(A, B);
            if (StaysInToolArea(c.profileSet, {across})) {
                path.AddTail(across);
            } else {
                delete across;
                JumpOver(c, path, A, B);
            }
        }
    }
    Path_Set_Feed(path, FALSE, nullptr, PassFeed(c, L));
}

// The straight way back at the current height with the feed "Retraction"; where it would
// take the tool centre beyond the first loops (across the wall or an island), the tool goes
// back above the top of the material instead.
void WayBack(CPathContext& c, CGrElemTree& path, const CVector& to, int L)
{
    const CVector from = PathEnd(c, path);
    if (from.Dist(to) <= GEOM_TOL)
        return;
    CSegment_type* back = new CSegment_type(from, to);
    if (StaysInToolArea(c.profileSet, {back})) {
        Path_Set_Feed(path, FALSE, nullptr, c.feeds[FEED_RETRACT]);
        path.AddTail(back);
    } else {
        delete back;
        JumpOver(c, path, from, to);
    }
    Path_Set_Feed(path, FALSE, nullptr, PassFeed(c, L));
}

// Copies of count elements of the loop from index first, wrapping.
void CopyElems(COffsetSet& s, CGrElemTree& path, int L, int first, int count)
{
    const LoopView v = View(s, L);
    const int n = v.size();
    for (int k = 0; k < count && k < n; ++k)
        AppendCopy(path, v.elem[Wrap(first + k, n)]);
}

// Splits the loop at the point on its element: the index of the element that starts there.
// Indices of the loop's elements behind the split move on (shift them with ShiftIndex).
int SplitToStart(CPathContext& c, int L, int element, const CVector& point, bool* made)
{
    bool split = false;
    const int r = Loop_Split_At(c, point, L, element, &split);
    if (made)
        *made = split;
    const int n = c.profileSet.count[L];
    if (split || r == 3)
        return Wrap(element + 1, n);
    return Wrap(element, n);
}

// An element index of the loop after a split of element s made a new element.
int ShiftIndex(int index, int s)
{
    return index > s ? index + 1 : index;
}

// The first generated loop still linked in the order of the start: from the outside for
// "Escargot Sens Inverse", from the inside otherwise; -1 when none.
int NextLinkedLoop(const CPathContext& c, int exclude)
{
    const COffsetSet& s = c.profileSet;
    if (Strategy(c) == 1) {
        for (int L = s.sourceCount; L < s.profileCount; ++L)
            if (L != exclude && s.IsLinkedAnywhere(L))
                return L;
        return -1;
    }
    for (int L = s.profileCount - 1; L >= s.sourceCount; --L)
        if (L != exclude && s.IsLinkedAnywhere(L))
            return L;
    return -1;
}

// A new path that starts at the start of the loop's first element.
void StartPath(CPathContext& c, CGrElemTreeList& paths, int L)
{
    paths.AddTail(new CGrElemTree);
    CVector p(0, 0, 0);
    const LoopView v = View(c.profileSet, L);
    if (v.size() > 0)
        p = Elem_StartPoint(*v.elem[0]);
    p.z = c.currentZ;
    c.traversal.pathStart = p;
    c.traversal.loop = L;
    c.traversal.element = 0;
    c.traversal.point = p;
}

// The part of loop L from the element `from` (which starts at the path's end) up to the leave
// point of the crossing, when the two are apart.
void EmitUpToLeave(CPathContext& c, CGrElemTree& path, int L, int from, CLoopCrossing& x)
{
    if (PathEnd(c, path).Dist(x.leavePoint) <= GEOM_TOL)
        return;
    bool made = false;
    const int leave = x.leaveElement;
    const int l = SplitToStart(c, L, leave, x.leavePoint, &made);
    if (made)
        from = ShiftIndex(from, leave);
    const int n = c.profileSet.count[L];
    const int count = Wrap(l - from, n);
    if (count > 0)
        Loops_Emit_Range(c, path, L, from, from + count - 1);
}

struct Candidate {
    CVector onP;
    CVector onQ;
    int Q;
    int elementP;
    int elementQ;
    double d;
    double t;
};

}  // namespace

int Elem_Split_At(CGrElemTree& list, POSITION pos, CVector point)
{
    CGeometrie* g = pos ? AsGeom(list.GetAt(pos)) : nullptr;
    if (!g)
        return 1;
    auto ends = [&](double tol2) {
        const bool s = point.Dist2XY(Elem_StartPoint(*g)) < tol2;
        const bool e = point.Dist2XY(Elem_EndPoint(*g)) < tol2;
        return s && e ? 5 : s ? 2 : e ? 3 : 0;
    };
    if (const int at = ends(GEOM_TOL2))
        return at;
    if (CGeometrie* piece = g->SplitAtPoint(&point, GEOM_TOL)) {
        list.ReindexElem(g);
        list.InsertAfter(pos, piece);
        return 0;
    }
    if (const int at = ends(5e-07))
        return at;
    return 1;
}

int Loop_Split_At(CPathContext& c, CVector point, int L, int element, bool* made)
{
    COffsetSet& s = c.profileSet;
    if (made)
        *made = false;
    if (L < 0 || L >= s.profileCount || s.count[L] == 0)
        return 1;
    element = Wrap(element, s.count[L]);
    POSITION pos = s.elements.FindIndex(s.start[L] + element);
    const int r = Elem_Split_At(s.elements, pos, point);
    if (r == 0) {
        for (int j = 0; j < s.profileCount; ++j)
            if (j != L && s.start[j] > s.start[L])
                ++s.start[j];
        ++s.count[L];
        if (made)
            *made = true;
        return 1;
    }
    return r;
}

CLoopCrossing Loops_Find_Crossing(CPathContext& c, int P, int mode, int element, CVector point,
                                  int limit)
{
    CLoopCrossing result;
    COffsetSet& s = c.profileSet;
    if (P < 0 || P >= s.profileCount)
        return result;
    const double reach = std::fabs(c.sideStep) + GEOM_TOL;
    // The candidate loops of the mode.
    std::vector<int> candidates;
    for (int Q : s.links[P]) {
        if (Q < 0 || Q >= s.profileCount || Q == P)
            continue;
        if (s.orientation[Q] == s.orientation[P] && s.pass[Q] == s.pass[P])
            continue;
        const bool later = s.pass[Q] > s.pass[P];
        const bool inwards = later == IsOuterType(s, Q);
        if (inwards == (mode == CROSSING_INWARDS))
            candidates.push_back(Q);
    }
    if (candidates.empty())
        return result;
    const LoopView v = View(s, P);
    const int n = v.size();
    if (n == 0)
        return result;
    element = Wrap(element, n);
    std::vector<LoopView> views;
    for (int Q : candidates)
        views.push_back(View(s, Q));
    std::vector<Candidate> found;
    found.reserve(30);
    const int walk = limit < 0 ? n : std::min(limit, n);
    for (int k = 0; k < walk && found.empty(); ++k) {
        const int ie = Wrap(element + k, n);
        CGeometrie* E = v.elem[ie];
        if (!E)
            continue;
        const bool current = k == 0;
        const double tCurrent = current ? E->GetParameter(&point) : 0.0;
        CVector emin, emax;
        E->GetBoundingBox(&emin, &emax);
        for (size_t q = 0; q < candidates.size(); ++q) {
            const int Q = candidates[q];
            if (std::max(0.0, E->GetBoxGap(s.boxMin[Q], s.boxMax[Q])) > reach)
                continue;
            const LoopView& w = views[q];
            for (int jf = 0; jf < w.size(); ++jf) {
                CGeometrie* Fq = w.elem[jf];
                if (!Fq || Fq->GetBoxGap(emin, emax) > reach || Elem_Distance(*E, *Fq, nullptr) >= reach)
                    continue;
                auto consider = [&](const CVector& onP) {
                    CVector foot = onP;
                    Fq->ProjectPoint(&onP, &foot, nullptr, nullptr);
                    if (!Fq->IsPointOn(&foot, 1, GEOM_TOL))
                        return;
                    const double d = onP.DistXY(foot);
                    if (d >= reach)
                        return;
                    found.push_back({onP, foot, Q, ie, jf, d, E->GetParameter(&onP)});
                };
                if (current)
                    consider(point);
                const CVector ends[2] = {Elem_StartPoint(*E), Elem_EndPoint(*E)};
                for (int side = 0; side < 2; ++side) {
                    if (current && (side == 0 ? 0.0 : 1.0) <= tCurrent + 1e-12)
                        continue;
                    consider(ends[side]);
                }
                // The ends of Q's element seen from E: along the outside of a convex loop the
                // inner neighbour's corners are the only points within reach.
                for (const CVector& q : {Elem_StartPoint(*Fq), Elem_EndPoint(*Fq)}) {
                    CVector foot = q;
                    E->ProjectPoint(&q, &foot, nullptr, nullptr);
                    if (!E->IsPointOn(&foot, 1, GEOM_TOL))
                        continue;
                    const double t = E->GetParameter(&foot);
                    if (current && t <= tCurrent + 1e-12 && foot.Dist(point) >= GEOM_TOL)
                        continue;
                    const double d = foot.DistXY(q);
                    if (d < reach)
                        found.push_back({foot, q, Q, ie, jf, d, t});
                }
            }
        }
    }
    if (found.empty())
        return result;
    size_t best = 0;
    auto order = [&](const Candidate& x) { return Wrap(x.elementP - element, n); };
    for (size_t i = 1; i < found.size(); ++i) {
        const Candidate& b = found[best];
        const Candidate& x = found[i];
        const int gb = std::abs(s.pass[P] - s.pass[b.Q]), gx = std::abs(s.pass[P] - s.pass[x.Q]);
        bool wins = false;
        if (gx != gb) {
            wins = gx > gb;
        } else if (order(x) != order(b)) {
            wins = order(x) < order(b);
        } else if (std::fabs(x.d - b.d) >= GEOM_TOL && mode == CROSSING_INWARDS && x.Q == b.Q
                   && x.d < b.d) {
            wins = true;
        } else if (x.onP.Dist(b.onP) < GEOM_TOL) {
            wins = x.Q == b.Q && x.d < b.d && b.d >= GEOM_TOL;
        } else {
            wins = x.t < b.t;
        }
        if (wins)
            best = i;
    }
    const Candidate& b = found[best];
    result.loop = b.Q;
    result.entryElement = b.elementQ;
    result.entryPoint = b.onQ;
    result.leaveElement = b.elementP;
    result.leavePoint = b.onP;
    return result;
}

void Loops_Emit_Range(CPathContext& c, CGrElemTree& path, int L, int first, int last)
{
    COffsetSet& s = c.profileSet;
    const int n = s.count[L];
    if (n == 0)
        return;
    Path_Set_Feed(path, FALSE, nullptr, PassFeed(c, L));
    first = Wrap(first, n);
    last = Wrap(last, n);
    CopyElems(s, path, L, first, Wrap(last - first, n) + 1);
}

void Loops_Emit_Loop(CPathContext& c, CGrElemTree& path, int L, int element, CVector point)
{
    COffsetSet& s = c.profileSet;
    const int first = SplitToStart(c, L, element, point, nullptr);
    const LoopView v = View(s, L);
    Transition(c, path, point, L, v.size() > 0 ? v.elem[first] : nullptr);
    CopyElems(s, path, L, first, s.count[L]);
    s.UnlinkEverywhere(L);
}

int Loops_Chain_Step(CPathContext& c, CGrElemTreeList& paths, int L, int element, CVector point)
{
    COffsetSet& s = c.profileSet;
    if (paths.IsEmpty() || L < 0 || L >= s.profileCount || s.count[L] == 0)
        return 0;
    CGrElemTree& path = *paths.GetTail();
    CLoopCrossing x = Loops_Find_Crossing(c, L, CROSSING_INWARDS, element, point);
    s.UnlinkEverywhere(L);
    bool made = false;
    const int split = element;
    element = SplitToStart(c, L, element, point, &made);
    if (made && x.loop >= 0 && x.leaveElement >= split)
        ++x.leaveElement;
    if (x.loop >= 0)
        return Loops_Emit_To_Crossing(c, paths, L, element, point, x);

    Loops_Emit_Loop(c, path, L, element, point);
    CLoopCrossing out = Loops_Find_Crossing(c, L, CROSSING_OUTWARDS, element, point);
    if (out.loop >= 0) {
        // The loop is followed again up to where it is left, so that the transition stays
        // within one step-over.
        EmitUpToLeave(c, path, L, element, out);
        c.traversal.loop = out.loop;
        c.traversal.element = out.entryElement;
        c.traversal.point = out.entryPoint;
        return 1;
    }
    if (AutomaticPlunge(c) && c.traversal.depth == 0) {
        const int next = NextLinkedLoop(c, L);
        if (next >= 0) {
            StartPath(c, paths, next);
            return 1;
        }
    }
    c.traversal.lastLoop = L;
    return 0;
}

int Loops_Emit_To_Crossing(CPathContext& c, CGrElemTreeList& paths, int P, int element,
                           CVector point, const CLoopCrossing& crossing)
{
    COffsetSet& s = c.profileSet;
    CGrElemTree& path = *paths.GetTail();
    CLoopTraversal& t = c.traversal;
    s.UnlinkEverywhere(P);
    int entry = element;
    const CVector entryPoint = point;
    CLoopCrossing x = crossing;

    // Into the loop where the traversal stands.
    {
        const LoopView v = View(s, P);
        Transition(c, path, point, P, v.size() > 0 ? v.elem[Wrap(entry, v.size())] : nullptr);
    }
    ++t.depth;
    int copied = 0;
    int from = entry;
    bool endedInside = false;
    while (x.loop >= 0) {
        // Up to the leave point, then down the crossing loop.
        bool made = false;
        const int leave = x.leaveElement;
        const int l = SplitToStart(c, P, leave, x.leavePoint, &made);
        if (made) {
            entry = ShiftIndex(entry, leave);
            from = ShiftIndex(from, leave);
        }
        const int n = s.count[P];
        const int count = std::min(Wrap(l - from, n), n - copied);
        if (count > 0)
            Loops_Emit_Range(c, path, P, from, from + count - 1);
        copied += count;
        from = l;
        const CVector leavePoint = x.leavePoint;
        Loops_Chain_Step(c, paths, x.loop, x.entryElement, x.entryPoint);

        // Back on this loop: a further crossing on what is left of it, or its completion.
        const int remaining = s.count[P] - copied;
        x = remaining > 0 ? Loops_Find_Crossing(c, P, CROSSING_INWARDS, from, leavePoint, remaining)
                          : CLoopCrossing();
        if (x.loop < 0 && remaining == 0) {
            endedInside = true;
            break;
        }
        WayBack(c, path, leavePoint, P);
    }
    if (!endedInside) {
        const int n = s.count[P];
        const int count = n - copied;
        if (count > 0)
            Loops_Emit_Range(c, path, P, from, from + count - 1);
    }
    --t.depth;
    if (!endedInside)
        t.lastLoop = P;
    if (t.depth != 0)
        return 0;
    // From the loop's end, further on.
    for (int mode : {CROSSING_INWARDS, CROSSING_OUTWARDS}) {
        CLoopCrossing next = Loops_Find_Crossing(c, P, mode, entry, entryPoint);
        if (next.loop < 0)
            continue;
        WayBack(c, path, entryPoint, P);
        EmitUpToLeave(c, path, P, entry, next);
        t.loop = next.loop;
        t.element = next.entryElement;
        t.point = next.entryPoint;
        return 1;
    }
    return 0;
}

bool Loops_Chain_Paths(int startMode, CPathContext& c, CGrElemTreeList& paths, bool rootUnlinked)
{
    COffsetSet& s = c.profileSet;
    if (s.profileCount <= s.sourceCount)
        return false;
    // The loops' boxes as they stand after smoothing and excursions.
    for (int L = s.sourceCount; L < s.profileCount; ++L) {
        Box_Reset(s.boxMin[L], s.boxMax[L]);
        for (CGeometrie* g : View(s, L).elem)
            if (g) {
                CVector min, max;
                g->GetBoundingBox(&min, &max);
                Box_Extend(s.boxMin[L], s.boxMax[L], min);
                Box_Extend(s.boxMin[L], s.boxMax[L], max);
            }
    }
    // A loop that the settling linked to nothing would never be entered: the first source
    // holds it, as it holds the loops it gave.
    for (int L = s.sourceCount; L < s.profileCount && rootUnlinked; ++L)
        if (s.count[L] > 0 && s.links[L].empty() && !s.IsLinkedAnywhere(L) && s.sourceCount > 0)
            s.Link(0, L);
    // The start point.
    CVector S = c.approachPoint;
    if (startMode == 1) {
        int L = NextLinkedLoop(c, -1);
        if (L < 0 && Strategy(c) != 1)
            L = 0;
        if (L >= 0) {
            const LoopView v = View(s, L);
            if (v.size() > 0)
                S = Elem_StartPoint(*v.elem[0]);
        }
    }
    S.z = c.currentZ;

    // The nearest point of the linked loops.
    double best = GEOM_UNSET;
    int bestLoop = s.sourceCount, bestElement = 0;
    CVector bestPoint = S;
    bool found = false;
    for (int L = s.sourceCount; L < s.profileCount; ++L) {
        if (!s.IsLinkedAnywhere(L))
            continue;
        const LoopView v = View(s, L);
        for (int i = 0; i < v.size(); ++i) {
            if (!v.elem[i])
                continue;
            CVector p = S;
            v.elem[i]->NearestPoint(&S, &p);
            const double d = p.DistXY(S);
            bool take = false;
            if (d < best)
                take = !(found && L < bestLoop
                         && std::find(s.links[L].begin(), s.links[L].end(), bestLoop) != s.links[L].end());
            else
                take = d < c.sideStep && L > bestLoop;
            if (take) {
                best = d;
                bestLoop = L;
                bestElement = i;
                bestPoint = p;
                found = true;
            }
        }
    }
    c.traversal = CLoopTraversal();
    c.traversal.firstPathOffStart = found && S.Dist(bestPoint) > GEOM_TOL;
    if (!found)
        return true;
    for (int o = 0; o < s.sourceCount; ++o)
        s.UnlinkEverywhere(o);
    paths.AddTail(new CGrElemTree);
    const int strategy = Strategy(c);
    const bool keepStart = strategy == 0 || strategy == 1 || strategy == 2 || strategy == 8;
    c.traversal.pathStart = keepStart ? S : bestPoint;
    CGrElemTree* firstPath = paths.GetTail();
    int L = bestLoop, element = bestElement;
    CVector point = bestPoint;
    for (;;) {
        while (Loops_Chain_Step(c, paths, L, element, point) == 1) {
            L = c.traversal.loop;
            element = c.traversal.element;
            point = c.traversal.point;
        }
        if (!AutomaticPlunge(c))
            break;
        const int next = NextLinkedLoop(c, c.traversal.lastLoop);
        if (next < 0)
            break;
        StartPath(c, paths, next);
        L = next;
        element = 0;
        point = c.traversal.point;
    }

    // A first path that does not begin at the start point: its first move stands in a
    // lead-in block of its own.
    if (c.traversal.firstPathOffStart && !firstPath->IsEmpty()) {
        CGraphicElem* e = nullptr;
        POSITION pos = nullptr;
        if (Path_First_Elem(nullptr, *firstPath, &e, &pos) && e->GetType() == 2) {
            firstPath->InsertBefore(pos, new CTech_infos_type(TECH_BLOCK_BEGIN, 0.0));
            firstPath->InsertAfter(pos, new CTech_infos_type(TECH_BLOCK_END, 0.0));
        }
    }
    return true;
}

CPlungePositionHold::CPlungePositionHold(CPathContext& context, int position)
    : c(context), own(context.cycle ? context.cycle->plunge_position : 0)
{
    if (c.cycle)
        c.cycle->plunge_position = position;
}

CPlungePositionHold::~CPlungePositionHold()
{
    if (c.cycle)
        c.cycle->plunge_position = own;
}
