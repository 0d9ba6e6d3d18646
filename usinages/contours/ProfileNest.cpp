/*
 * Finds which closed contours lie inside which and uses those links to orient, level and sort
 * them. Containment is linked for all pairs first and then cut down to direct containment;
 * orienting, dissolving and levelling come after, since they read the reduced links. A link is
 * held on both sides, in the inner list of the container and the outer list of the contained node,
 * and both must change together. Sorting comes last because it compares levels. The check for
 * crossings and shared ends works on plain element lists and uses none of this.
 */
#include "contours/ProfileNest.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "contours/ChainContain.h"
#include "contours/ChainUtil.h"
#include "contours/Profile.h"
#include "geometry/GraphicElem.h"
#include "geometry/ProgressSink.h"
#include "geometry/Point_type.h"

namespace {

typedef ProfileNestNode::NodeList NodeList;
typedef std::vector<ProfileNestNode*> Nodes;

// An empty contour counts as not closed, so it takes no part in containment and sorts with the
// open ones.
bool IsClosedProfile(const CProfile* p)
{
    return p->IsOpen() == 0 && !p->IsEmpty();
}

void Link(ProfileNestNode* outer, ProfileNestNode* inner)
{
    outer->inner.AddTail(inner);
    inner->outer.AddTail(outer);
}

// Clears one side of a link, so callers make a second call for the other side. A node that is not
// in the list is passed over.
void Unlink(NodeList& list, ProfileNestNode* n)
{
    if (POSITION pos = list.Find(n))
        list.RemoveAt(pos);
}

bool Holds(const NodeList& list, ProfileNestNode* n)
{
    return list.Find(n) != nullptr;
}

// A copy to walk while the list itself is changed, by the loop body or further down a recursion.
Nodes Snapshot(const NodeList& list)
{
    Nodes v;
    for (POSITION pos = list.GetHeadPosition(); pos;)
        v.push_back(list.GetNext(pos));
    return v;
}

// Progress of one phase: 100 k / n after each of the n nodes.
void Advance(CProgressPass& progress, size_t k, size_t n)
{
    if (n > 0)
        progress.Set(static_cast<int>(100 * k / n));
}

// The box of a contour's elements, widened by the tolerance as Chain_Contains_Point widens it:
// a point outside it lies outside the contour.
struct XYBox {
    // The limits start reversed, so the first point added sets both of them.
    CVector min{GEOM_UNSET, GEOM_UNSET, GEOM_UNSET}, max{-GEOM_UNSET, -GEOM_UNSET, -GEOM_UNSET};
    bool Holds(const CVector& p) const
    {
        return p.x >= min.x - GEOM_TOL && p.x <= max.x + GEOM_TOL && p.y >= min.y - GEOM_TOL
               && p.y <= max.y + GEOM_TOL;
    }
};

XYBox ContourBox(const CProfile& p)
{
    XYBox box;
    for (POSITION pos = p.GetHeadPosition(); pos;) {
        CVector lo, hi;
        p.GetNext(pos)->GetLocalBox(&lo, &hi);
        Box_Extend(box.min, box.max, lo);
        Box_Extend(box.min, box.max, hi);
    }
    return box;
}

// Containment of every pair of closed contours, tested with the middles of their first
// elements. With laterInside the later contour is tried inside the earlier one first. The
// boxes only pass over the pairs whose test would answer no.
void FindContainment(const Nodes& nodes, bool laterInside, CProgressPass* progress)
{
    const size_t n = nodes.size();
    std::vector<XYBox> boxes(n);
    // Worked out once per contour instead of once per pair. Entries of contours that are not
    // closed keep their initial values and are never read.
    std::vector<CVector> middles(n);
    for (size_t i = 0; i < n; ++i)
        if (IsClosedProfile(nodes[i]->profile)) {
            boxes[i] = ContourBox(*nodes[i]->profile);
            middles[i] = FirstElemMiddle(*nodes[i]->profile);
        }
    auto contains = [&](size_t outer, size_t inner) {
        return boxes[outer].Holds(middles[inner]) && Chain_Contains_Point(*nodes[outer]->profile, middles[inner]);
    };
    for (size_t i = 0; i < n; ++i) {
        ProfileNestNode* a = nodes[i];
        if (IsClosedProfile(a->profile)) {
            // Starting at i + 1 visits a pair once, and the else branches give it at most one
            // link. Two identical contours each hold the other's middle; laterInside then decides
            // which becomes the outer one: the earlier when true, the later when false.
            for (size_t j = i + 1; j < n; ++j) {
                ProfileNestNode* b = nodes[j];
                if (!IsClosedProfile(b->profile))
                    continue;
                if (laterInside) {
                    if (contains(i, j))
                        Link(a, b);
                    else if (contains(j, i))
                        Link(b, a);
                } else {
                    if (contains(j, i))
                        Link(b, a);
                    else if (contains(i, j))
                        Link(a, b);
                }
            }
        }
        if (progress)
            Advance(*progress, i + 1, n);
    }
}

// Keeps only direct containment: what lies inside an inner contour leaves the outer one.
void KeepDirect(const Nodes& nodes, CProgressPass* progress)
{
    for (size_t i = 0; i < nodes.size(); ++i) {
        ProfileNestNode* a = nodes[i];
        // If A holds B and C, and B holds C, the step for B takes C off A, leaving A, B, C as a
        // chain. The copy of A's list still visits C afterwards, so what lies inside C leaves A as
        // well.
        for (ProfileNestNode* c : Snapshot(a->inner))
            for (ProfileNestNode* d : Snapshot(c->inner)) {
                Unlink(a->inner, d);
                Unlink(d->outer, a);
            }
        if (progress)
            Advance(*progress, i + 1, nodes.size());
    }
}

// Every contour below the node runs opposite to its container. Nodes on the path are not
// entered again, so crossing contours that contain each other cannot loop.
void OrientBelow(ProfileNestNode* node, std::set<ProfileNestNode*>& path)
{
    path.insert(node);
    for (ProfileNestNode* c : Snapshot(node->inner)) {
        if (path.count(c))
            continue;
        // The container must already have its final direction here, which is why the reversal
        // comes before the descent. From an outer contour at -1 the levels below run 1, -1, 1 and
        // so on.
        if (c->profile->GetOrientation() != -node->profile->GetOrientation())
            c->profile->Reverse();
        OrientBelow(c, path);
    }
    // Taken off again on the way back, so that the node can still be reached through another
    // container.
    path.erase(node);
}

// An outer contour runs clockwise, its islands alternate level by level.
void OrientFrom(ProfileNestNode* a)
{
    // Contours with a container are reached by the descent from above, not started from here.
    if (!a->outer.IsEmpty())
        return;
    if (IsClosedProfile(a->profile) && a->profile->GetOrientation() != -1)
        a->profile->Reverse();
    std::set<ProfileNestNode*> path;
    OrientBelow(a, path);
}

// Length of the longest chain of outer links above the node.
unsigned LevelOf(ProfileNestNode* node, std::map<ProfileNestNode*, unsigned>& known,
                 std::set<ProfileNestNode*>& path)
{
    // Levels already worked out are reused, so shared containers are not climbed again.
    auto it = known.find(node);
    if (it != known.end())
        return it->second;
    path.insert(node);
    unsigned level = 0;
    for (POSITION pos = node->outer.GetHeadPosition(); pos;) {
        ProfileNestNode* o = node->outer.GetNext(pos);
        // The deepest container decides: with containers at levels 0 and 2 the node gets level 3.
        if (!path.count(o))
            level = std::max(level, 1 + LevelOf(o, known, path));
    }
    path.erase(node);
    known[node] = level;
    return level;
}

void ComputeLevels(const Nodes& nodes)
{
    std::map<ProfileNestNode*, unsigned> known;
    std::set<ProfileNestNode*> path;
    for (ProfileNestNode* n : nodes)
        n->level = LevelOf(n, known, path);
}

// Selection sort: every later node that precedes the node at a position changes places with it.
template <class Precedes>
void SelectionSort(Nodes& nodes, Precedes precedes, CProgressPass* progress)
{
    // Swapping does not keep the order of equals: levels 1, 1, 0 become 0, 1, 1 with the two ones
    // exchanged. Any order that matters must therefore be part of precedes.
    for (size_t i = 0; i < nodes.size(); ++i) {
        for (size_t j = i + 1; j < nodes.size(); ++j)
            if (precedes(*nodes[j], *nodes[i]))
                std::swap(nodes[i], nodes[j]);
        if (progress)
            Advance(*progress, i + 1, nodes.size());
    }
}

// Dissolves the islands of a that run the same way as a; their islands become a's.
void DissolveSameWay(ProfileNestNode* a, Nodes& nodes, CProfileList& profiles)
{
    // A removal changes the list being walked, so the walk starts over from the head. This also
    // catches islands just taken over from c that run the same way as a.
    for (bool again = true; again;) {
        again = false;
        for (POSITION pos = a->inner.GetHeadPosition(); pos;) {
            ProfileNestNode* c = a->inner.GetNext(pos);
            if (c->profile->GetOrientation() != a->profile->GetOrientation())
                continue;
            // The islands of c move to a before c disappears. One of them may already be linked to
            // a, hence the checks against a double entry.
            for (ProfileNestNode* d : Snapshot(c->inner)) {
                Unlink(d->outer, c);
                if (!Holds(d->outer, a))
                    d->outer.AddTail(a);
                if (!Holds(a->inner, d))
                    a->inner.AddTail(d);
            }
            // Every remaining reference to c must go before it is deleted, or later walks and the
            // levels would follow a dangling pointer.
            for (ProfileNestNode* n : nodes) {
                Unlink(n->inner, c);
                Unlink(n->outer, c);
            }
            nodes.erase(std::find(nodes.begin(), nodes.end(), c));
            // The caller's list must not keep the deleted contour.
            if (POSITION p = profiles.Find(c->profile))
                profiles.RemoveAt(p);
            delete c->profile;
            delete c;
            again = true;
            break;
        }
    }
}

// The flag governs the starting node alone; the recursion passes true for everything below it.
void FlipBelow(ProfileNestNode& node, bool flip, std::set<ProfileNestNode*>& path)
{
    if (flip)
        node.profile->Reverse();
    path.insert(&node);
    for (ProfileNestNode* c : Snapshot(node.inner))
        if (!path.count(c))
            FlipBelow(*c, true, path);
    path.erase(&node);
}

}  // namespace

void Profiles_Nest(CProfileList& profiles, CPtrList*& nodes_out, char mode)
{
    CProgressPass progress;
    Nodes nodes;
    progress.Phase("SORT PFS 1");
    {
        const size_t n = static_cast<size_t>(profiles.GetCount());
        int order = 0;
        for (POSITION pos = profiles.GetHeadPosition(); pos;) {
            ProfileNestNode* node = new ProfileNestNode();
            node->profile = static_cast<CProfile*>(profiles.GetNext(pos));
            node->order = order++;
            nodes.push_back(node);
            Advance(progress, nodes.size(), n);
        }
    }
    progress.Phase("SORT PFS 2");
    FindContainment(nodes, true, &progress);
    progress.Phase("SORT PFS 3");
    KeepDirect(nodes, &progress);
    progress.Phase("SORT PFS 4");
    {
        // Dissolving erases from nodes, so the loop runs over a copy. That copy may hold pointers
        // to deleted nodes, which are looked up in nodes first and not followed when missing.
        const Nodes all = nodes;
        size_t k = 0;
        for (ProfileNestNode* a : all) {
            const bool dissolved = std::find(nodes.begin(), nodes.end(), a) == nodes.end();
            if (!dissolved && mode == 1)
                OrientFrom(a);
            else if (!dissolved && mode == 2 && IsClosedProfile(a->profile) && !a->inner.IsEmpty())
                DissolveSameWay(a, nodes, profiles);
            Advance(progress, ++k, all.size());
        }
        // Levels once every dissolution is done, so that no level is stale.
        ComputeLevels(nodes);
    }
    progress.Phase("SORT PFS 5");
    // The last rule groups islands by the creation order of their container. With outer contours 0
    // and 1, islands 2 and 4 in 0 and island 3 in 1, the result is 0, 1, 2, 4, 3.
    SelectionSort(nodes, [](const ProfileNestNode& q, const ProfileNestNode& p) {
        const bool qOpen = !IsClosedProfile(q.profile), pOpen = !IsClosedProfile(p.profile);
        if (qOpen && !pOpen)
            return true;
        if (qOpen != pOpen)
            return false;
        if (q.level < p.level)
            return true;
        return !qOpen && q.outer.GetCount() == 1 && p.outer.GetCount() == 1 && q.level == p.level
               && q.outer.GetHead()->order < p.outer.GetHead()->order;
    }, &progress);
    nodes_out = new CPtrList();
    for (ProfileNestNode* n : nodes)
        nodes_out->AddTail(n);
}

void Profiles_Order(CProfileList& profiles)
{
    // Sized once and never grown, because nodes holds pointers into it. These nodes vanish on
    // return, while the contours go back into the list.
    std::vector<ProfileNestNode> store(static_cast<size_t>(profiles.GetCount()));
    Nodes nodes;
    size_t i = 0;
    for (POSITION pos = profiles.GetHeadPosition(); pos; ++i) {
        store[i].profile = static_cast<CProfile*>(profiles.GetNext(pos));
        store[i].order = static_cast<int>(i);
        nodes.push_back(&store[i]);
    }
    FindContainment(nodes, false, nullptr);
    KeepDirect(nodes, nullptr);
    for (ProfileNestNode* n : nodes)
        OrientFrom(n);
    ComputeLevels(nodes);
    SelectionSort(nodes, [](const ProfileNestNode& q, const ProfileNestNode& p) {
        const bool qOpen = !IsClosedProfile(q.profile), pOpen = !IsClosedProfile(p.profile);
        return (qOpen && !pOpen) || (qOpen == pOpen && q.level < p.level);
    }, nullptr);
    profiles.RemoveAll();
    for (ProfileNestNode* n : nodes)
        profiles.AddTail(n->profile);
}

void Chains_Sort(CPtrList& chains)
{
    CProfileList order;
    for (POSITION pos = chains.GetHeadPosition(); pos;) {
        CGraphicElemList* list = static_cast<CGraphicElemList*>(chains.GetNext(pos));
        CProfile* p = new CProfile();
        if (list)
            p->Assign(*list);
        order.AddTail(p);
    }
    Profiles_Order(order);
    POSITION op = order.GetHeadPosition();
    for (POSITION pos = chains.GetHeadPosition(); pos && op;) {
        CGraphicElemList* list = static_cast<CGraphicElemList*>(chains.GetNext(pos));
        CProfile* p = static_cast<CProfile*>(order.GetNext(op));
        if (!list)
            continue;
        // A tree is emptied and filled through its own type, so that whatever it adds to these
        // calls takes effect.
        CGrElemTree* tree = dynamic_cast<CGrElemTree*>(list);
        if (tree)
            tree->RemoveAll();
        else
            list->RemoveAll();
        for (POSITION e = p->GetHeadPosition(); e;) {
            CGraphicElem* el = p->GetNext(e);
            if (tree)
                tree->AddTail(el);
            else
                list->AddTail(el);
        }
    }
    for (POSITION pos = order.GetHeadPosition(); pos;) {
        CProfile* p = static_cast<CProfile*>(order.GetNext(pos));
        // The elements now belong to the refilled lists, so the temporary contour lets go of them
        // before it is deleted.
        p->Detach();
        delete p;
    }
}

void Profiles_Nest_Flip(ProfileNestNode& node, bool flip_node)
{
    std::set<ProfileNestNode*> path;
    FlipBelow(node, flip_node, path);
}

bool Chain_Mark_Crossings(const CGraphicElemList& elems, CGrElemTree* marks)
{
    bool found = false;
    auto mark = [&](const CVector& p) {
        if (marks)
            marks->AddTail(new CPoint_type(p.x, p.y, p.z, 9));
        found = true;
    };
    for (POSITION pa = elems.GetHeadPosition(); pa;) {
        CGeometrie* a = AsGeom(elems.GetNext(pa));
        if (!a)
            continue;
        // Since pa has already moved past a, a pair is tested once and an element is never tested
        // against itself.
        for (POSITION pb = pa; pb;) {
            CGeometrie* b = AsGeom(elems.GetNext(pb));
            if (!b || a->TestBoxWith(*b) == BOX_DISJOINT)
                continue;
            for (const CVector& h : CrossingPoints(*a, *b)) {
                // Without marks the first crossing settles the answer.
                if (!marks)
                    return true;
                mark(h);
            }
        }
    }
    // Along a plain chain an end meets the start of the next element, so two ends at one point
    // mean a branching or opposed directions. Marks are added per pair: three elements ending at
    // one point give three marks.
    for (POSITION pa = elems.GetHeadPosition(); pa;) {
        CGraphicElem* a = elems.GetNext(pa);
        if (!AsGeom(a))
            continue;
        const CVector ea = ElemEnd(a);
        for (POSITION pb = pa; pb;) {
            CGraphicElem* b = elems.GetNext(pb);
            if (AsGeom(b) && ElemEnd(b).Dist2(ea) < GEOM_TOL2)
                mark(ea);
        }
    }
    return found;
}
