/*
 * Stores contours and the loops generated from them as consecutive runs of one element tree,
 * described by parallel arrays indexed by profile number. AddChain fills the source slots, which
 * come first; AppendProfiles puts generated profiles behind them. Both write the slot at the count
 * and then call Grow, which makes the next slot available. Sources therefore have to be loaded
 * before anything is generated. Removing a profile shifts element starts, slots and link entries
 * together, so a profile number held by a caller is stale afterwards.
 */
#include "milling/OffsetSet.h"

#include <algorithm>
#include <cmath>

#include "base/misuse.h"
#include "contours/Profile.h"
#include "geometry/Arc_type.h"
#include "geometry/Chains.h"
#include "geometry/CurveApprox.h"
#include "geometry/ElemJoin.h"
#include "geometry/Polyline_type.h"
#include "geometry/Segment_type.h"
#include "geometry/Spline_type.h"

namespace {

// Spline conversion of the source profiles.
constexpr double SPLINE_TOLERANCE = 0.008;

// The two halves of a full circle: from its start to the opposite point and back, in the
// circle's direction.
void AppendHalfCircles(CArc_type& circle, CGrElemTree& tree)
{
    CArc_type* first = static_cast<CArc_type*>(circle.Duplicate());
    const CVector s = circle.GetStart(), c = circle.GetCentre();
    // The start mirrored through the centre: centre (10, 0) and start (15, 0) give (5, 0).
    const CVector opposite = c - (s - c);
    first->SetNotFullCircle();
    first->SetEndPoint(opposite.x, opposite.y, opposite.z);
    CArc_type* second = static_cast<CArc_type*>(first->Duplicate());
    // The second half is the rest of the circle, turned round so that it begins where the first
    // half ends.
    second->MakeComplementary();
    second->Reverse();
    tree.AddTail(first);
    tree.AddTail(second);
}

}

COffsetSet::~COffsetSet()
{
    elements.DeleteAll();
    wallOffset.DeleteAll();
    for (POSITION pos = passRegions.GetHeadPosition(); pos;) {
        CProfileList* region = passRegions.GetNext(pos);
        for (POSITION q = region->GetHeadPosition(); q;)
            delete region->GetNext(q);
        // The set owns both levels, so the profiles go before the list that holds them.
        delete region;
    }
    passRegions.RemoveAll();
}

// All per-slot vectors keep the length capacity. A new one has to be added here, in ZeroSlots and
// in RemoveProfile, or its values drift away from their profiles.
void COffsetSet::Resize(int newCapacity)
{
    start.resize(newCapacity, 0);
    count.resize(newCapacity, 0);
    pass.resize(newCapacity, 0);
    parent.resize(newCapacity, 0);
    boxMin.resize(newCapacity, CVector(0, 0, 0));
    boxMax.resize(newCapacity, CVector(0, 0, 0));
    open.resize(newCapacity, 0);
    orientation.resize(newCapacity, 0);
    links.resize(newCapacity);
    capacity = newCapacity;
}

void COffsetSet::EnsureSlots()
{
    if (capacity == 0)
        Resize(SLOT_BLOCK);
}

void COffsetSet::ZeroSlots(int first)
{
    for (int i = std::max(first, 0); i < capacity; ++i) {
        start[i] = count[i] = pass[i] = parent[i] = open[i] = 0;
        boxMin[i].Set(0, 0, 0);
        boxMax[i].Set(0, 0, 0);
        orientation[i] = 0;
    }
}

void COffsetSet::DeleteElementsFrom(int first)
{
    while (elements.GetCount() > std::max(first, 0))
        delete elements.RemoveTail();
}

void COffsetSet::Grow()
{
    EnsureSlots();
    ++profileCount;
    // With capacity 70, the step from 69 to 70 profiles already grows to 140, because slot 70 must
    // exist for the next profile.
    if (profileCount < capacity)
        return;
    Resize(capacity + SLOT_BLOCK);
}

void COffsetSet::AddChain(const CGraphicElemList& list, BYTE reverse, int first, int wanted)
{
    EnsureSlots();
    // The slot is only filled in here; the counts at the end make it a profile. After an early
    // return the next call uses the same slot again.
    const int n = sourceCount;
    count[n] = 0;
    start[n] = elements.GetCount();
    if (wanted == 0)
        wanted = list.GetCount();
    POSITION pos = first > 0 ? list.FindIndex(first) : list.GetHeadPosition();
    while (pos && count[n] < wanted) {
        CGeometrie* e = dynamic_cast<CGeometrie*>(list.GetNext(pos));
        if (!e || std::fabs(e->GetLength()) < GEOM_TOL)
            continue;
        const BYTE type = e->GetType();
        if (type == 8) {
            int k = 0;
            Spline_To_Elems(*static_cast<CSpline_type*>(e), &k, &elements, SPLINE_TOLERANCE,
                            SPLINE_TO_ARCS);
            count[n] += k;
            // A spline uses up one unit of the range however many pieces it gives: with wanted 3
            // and k 5, count is 5 and wanted 7, which leaves two elements to read.
            wanted += k - 1;
        } else if (type == 4) {
            const CPolyline_type* poly = static_cast<CPolyline_type*>(e);
            const int p = static_cast<int>(poly->GetCount());
            for (int i = 0; i + 1 < p; ++i)
                elements.AddTail(new CSegment_type(poly->GetPoint(i), poly->GetPoint(i + 1)));
            count[n] += p - 1;
            wanted += p - 2;
        } else if (type == 3 && static_cast<CArc_type*>(e)->IsFullCircle()) {
            AppendHalfCircles(*static_cast<CArc_type*>(e), elements);
            count[n] += 2;
        } else {
            elements.AddTail(e->Duplicate());
            count[n] += 1;
        }
    }
    open[n] = 0;
    if (count[n] == 0) {
        start[n] = 0;
        return;
    }
    CGeometrie* head = dynamic_cast<CGeometrie*>(elements.GetAt(elements.FindIndex(start[n])));
    CGeometrie* tail = dynamic_cast<CGeometrie*>(elements.GetTail());
    CVector s = Elem_StartPoint(*head);
    const CVector e = Elem_EndPoint(*tail);
    // A single full circle counts as closed whatever its stored end points are.
    if (count[n] == 1 && head->GetType() == 3 && static_cast<CArc_type*>(head)->IsFullCircle())
        s = e;
    if (s.Dist(e) > GEOM_TOL)
        open[n] = 1;
    // Reversed before the orientation is taken, since the reversal changes a closed run's sense.
    if (reverse == 1)
        Elems_Reverse(elements, start[n], count[n], open[n] != 0);
    if (open[n]) {
        // An open chain encloses nothing to take a sense from, so it gets the fixed value 1.
        orientation[n] = 1;
    } else {
        orientation[n] = GetListRunBox(elements, start[n], count[n], &boxMin[n], &boxMax[n]);
    }
    ++sourceCount;
    Grow();
}

void COffsetSet::Clear(bool all)
{
    if (all) {
        elements.DeleteAll();
        sourceCount = 0;
        profileCount = 0;
        ZeroSlots(0);
        return;
    }
    // Without generated profiles, start[sourceCount] is a zeroed slot, and deleting from 0 would
    // take the sources too.
    if (profileCount > sourceCount) {
        DeleteElementsFrom(start[sourceCount]);
        profileCount = sourceCount;
    }
    ZeroSlots(sourceCount);
}

void COffsetSet::ReverseGenerated()
{
    for (int i = sourceCount; i < profileCount; ++i)
        Elems_Reverse(elements, start[i], count[i], open[i] != 0);
}

void COffsetSet::TakeLoops(std::vector<CGrElemTree*>& out) const
{
    for (int i = sourceCount; i < profileCount; ++i) {
        auto* loop = new CGrElemTree;
        POSITION pos = count[i] > 0 ? elements.FindIndex(start[i]) : nullptr;
        for (int k = 0; k < count[i] && pos; ++k)
            if (auto* g = dynamic_cast<CGeometrie*>(elements.GetNext(pos)))
                loop->AddTail(g->Duplicate());
        // An empty profile still yields an empty tree, so the trees stay in step with the profile
        // numbers.
        out.push_back(loop);
    }
}

int COffsetSet::AppendProfiles(int first, CProfileList& profiles)
{
    EnsureSlots();
    // Elements can only join the tree's tail and Grow counts one profile at a time, so any other
    // index would leave a hole or overwrite a slot.
    if (first != profileCount) {
        ReportMisuse("COffsetSet::AppendProfiles: profiles go after the last profile");
        first = profileCount;
    }
    int added = 0;
    for (POSITION pos = profiles.GetHeadPosition(); pos;) {
        CProfile* p = profiles.GetNext(pos);
        const int a = first + added;
        start[a] = elements.GetCount();
        for (POSITION q = p->GetHeadPosition(); q;)
            elements.AddTail(p->GetNext(q));
        count[a] = p->GetCount();
        orientation[a] = p->GetOrientation();
        parent[a] = p->m_IndexTag;
        pass[a] = p->m_GroupTag;
        p->GetBox(&boxMin[a], &boxMax[a]);
        open[a] = p->IsOpen();
        // The tree holds the elements now, so the profile must let go of them before it is
        // deleted. Its values are read before that.
        p->Detach();
        delete p;
        ++added;
        Grow();
    }
    profiles.RemoveAll();
    return added;
}

void COffsetSet::RemoveProfile(int k)
{
    if (k < 0 || k >= profileCount)
        return;
    POSITION pos = elements.FindIndex(start[k]);
    // GetNext moves pos on before the element is removed, so the walk never stands on a removed
    // position.
    for (int i = 0; i < count[k] && pos; ++i) {
        POSITION at = pos;
        CGraphicElem* e = elements.GetNext(pos);
        elements.RemoveAt(at);
        delete e;
    }
    // Needs start[k] and count[k], so it runs before the slots are dropped. Starts 0, 4, 9 with
    // counts 4, 5, 3 and k = 1: the 9 becomes 4.
    for (int j = 0; j < profileCount; ++j)
        if (start[j] > start[k])
            start[j] -= count[k];
    // The zero pushed at the end keeps the length at capacity and leaves a zeroed slot behind the
    // last profile.
    auto drop = [&](auto& values, auto zero) {
        values.erase(values.begin() + k);
        values.push_back(zero);
    };
    drop(start, 0);
    drop(count, 0);
    drop(pass, 0);
    drop(parent, 0);
    drop(boxMin, CVector(0, 0, 0));
    drop(boxMax, CVector(0, 0, 0));
    drop(open, 0);
    drop(orientation, static_cast<signed char>(0));
    for (std::vector<int>& l : links) {
        // Entries k go before the higher ones are lowered; the other way round, k + 1 would become
        // k and be lost. With k = 3, {2, 3, 5} becomes {2, 4}.
        l.erase(std::remove(l.begin(), l.end(), k), l.end());
        for (int& v : l)
            if (v > k)
                --v;
    }
    links[k].clear();
    // Carries the emptied list to the last slot while the lists after k move down with their
    // profiles.
    std::rotate(links.begin() + k, links.begin() + k + 1, links.end());
    --profileCount;
}

void COffsetSet::Link(int a, int b)
{
    // The limit is the capacity, not the profile count, so a slot can get links before its profile
    // exists.
    if (a < 0 || a >= capacity)
        return;
    std::vector<int>& l = links[a];
    if (std::find(l.begin(), l.end(), b) == l.end())
        l.push_back(b);
}

void COffsetSet::UnlinkEverywhere(int b)
{
    // Other profile numbers stay as they are, and so does b's own list.
    for (std::vector<int>& l : links)
        l.erase(std::remove(l.begin(), l.end(), b), l.end());
}

bool COffsetSet::IsLinkedAnywhere(int b) const
{
    for (const std::vector<int>& l : links)
        if (std::find(l.begin(), l.end(), b) != l.end())
            return true;
    return false;
}

bool COffsetSet::HasAnyLink() const
{
    // Looks through the slots past the last profile as well; since Clear keeps the lists, this can
    // be true with no generated profile left.
    for (const std::vector<int>& l : links)
        if (!l.empty())
            return true;
    return false;
}
