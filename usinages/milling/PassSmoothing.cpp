/*
 * Rounds the corners of offset loops in place. SmoothPasses lifts each loop with a nonzero pass
 * and count out of the set's tree into a temporary one, Chain_Fillet_Corners offsets it by the
 * smoothing radius, Path_Fillet_Corners walks the corners of that offset, and FilletCorner trims
 * the loop and inserts the arc. The loop then returns to its old place, and the set's starts and
 * count are corrected, because loops are found by their position in one shared tree.
 */
#include "milling/PassSmoothing.h"

#include <cmath>
#include <vector>

#include "contours/ChainUtil.h"
#include "geometry/Arc_type.h"
#include "geometry/ElemDistance.h"
#include "milling/OffsetSet.h"
#include "milling/OffsetTrim.h"
#include "milling/PathContext.h"

namespace {

// Arcs that round a corner shorter than this leave the corner sharp.
constexpr double MIN_SMOOTHING_ARC = 0.1;

// Keeps the tree position beside the element, so it can be removed or get an arc next to it
// without a search.
struct PathElem {
    POSITION pos;
    CGeometrie* g;
};

std::vector<PathElem> PathElems(CGrElemTree& path)
{
    std::vector<PathElem> v;
    for (POSITION pos = path.GetHeadPosition(); pos;) {
        POSITION here = pos;
        if (CGeometrie* g = AsGeom(path.GetNext(pos)))
            v.push_back({here, g});
    }
    return v;
}

std::vector<CGeometrie*> Geoms(CGraphicElemList& list)
{
    std::vector<CGeometrie*> v;
    for (POSITION pos = list.GetHeadPosition(); pos;)
        if (CGeometrie* g = AsGeom(list.GetNext(pos)))
            v.push_back(g);
    return v;
}

// A corner of a loop that turns the convex way for the sign.
bool ConvexTurn(signed char t, signed char sign)
{
    // A sign of 0 accepts both turn directions; a t of 0 is never a corner.
    return t != 0 && ((t == 1 && sign <= 0) || (t == -1 && sign >= 0));
}

// Some element of some offset profile runs along e at the distance.
bool RunsAlongOffsets(CGeometrie& e, CProfileList& offsets, double r)
{
    for (POSITION pos = offsets.GetHeadPosition(); pos;)
        for (CGeometrie* o : Geoms(*offsets.GetNext(pos)))
            if (Elem_IsOffsetOf(e, *o, r, nullptr))
                return true;
    return false;
}

// Rounds one corner C of an offset, whose sides are prev and cur; true when the path changed.
bool FilletCorner(CGrElemTree& path, CProfileList& offsets, CGeometrie& prev, CGeometrie& cur,
                  signed char sign, bool before, double r)
{
    const CVector C = Elem_StartPoint(cur);
    // Collected anew for every corner, since an earlier one may have deleted elements or added an
    // arc.
    const std::vector<PathElem> elems = PathElems(path);
    const int n = static_cast<int>(elems.size());
    // Slot 0 is the element parallel to prev, slot 1 the one parallel to cur; the first that
    // qualifies keeps the slot.
    int slot[2] = {-1, -1};
    CVector foot[2];
    int recorded = 0;
    for (int i = 0; i < n && recorded < 2; ++i) {
        CGeometrie& e = *elems[i].g;
        int k = -1;
        if (Elem_IsOffsetOf(e, cur, r, nullptr))
            k = 1;
        else if (Elem_IsOffsetOf(e, prev, r, nullptr))
            k = 0;
        if (k < 0 || slot[k] >= 0)
            continue;
        CVector p = C;
        e.ProjectPoint(&C, &p, nullptr, nullptr);
        // The foot must lie on the element itself, not on its extension, and be r away from C;
        // otherwise the search goes on.
        if (!e.IsPointOn(&p, 1, GEOM_TOL) || std::fabs(p.DistXY(C) - r) >= GEOM_TOL)
            continue;
        slot[k] = i;
        foot[k] = p;
        ++recorded;
    }
    if (recorded < 2 || slot[0] == slot[1])
        return false;
    // For a square corner at (10, 10) offset inward by r = 2, C is (8, 8), the feet are (8, 10)
    // and (10, 8), and the arc is about 3.14 long.
    const CVector &P0 = foot[0], &P1 = foot[1];
    if (std::fabs(C.DistXY(P0) - C.DistXY(P1)) >= GEOM_TOL || P0.Dist(P1) <= GEOM_TOL)
        return false;
    CArc_type* arc = before ? new CArc_type(P1, P0, sign, C)
                            : new CArc_type(P0, P1, static_cast<signed char>(-sign), C);
    if (arc->GetLength() < MIN_SMOOTHING_ARC) {
        delete arc;
        return false;
    }
    arc->SetFilletMark(CORNER_FLAG_SMOOTHING);
    // The elements strictly between the two cut elements go, unless one runs along an offset.
    std::vector<int> between;
    // The walk wraps past the end of the closed loop: with n = 6 and slots 5 and 1, only element 0
    // lies between.
    for (int i = (slot[0] + 1) % n; i != slot[1]; i = (i + 1) % n)
        between.push_back(i);
    // All are checked before the first removal, so a refusal leaves the path untouched; the arc is
    // not in the tree yet and must be deleted here.
    for (int i : between)
        if (RunsAlongOffsets(*elems[i].g, offsets, r)) {
            delete arc;
            return false;
        }
    for (int i : between) {
        path.RemoveAt(elems[i].pos);
        delete elems[i].g;
    }
    CGeometrie& e0 = *elems[slot[0]].g;
    CGeometrie& e1 = *elems[slot[1]].g;
    e0.SetEndPoint(P0.x, P0.y, P0.z);
    path.ReindexElem(&e0);
    if (before)
        path.InsertBefore(elems[slot[0]].pos, arc);
    else
        path.InsertAfter(elems[slot[0]].pos, arc);
    e1.SetStartPoint(P1.x, P1.y, P1.z);
    path.ReindexElem(&e1);
    return true;
}

}  // namespace

void Path_Fillet_Corners(CGrElemTree& path, CProfileList& offsets, signed char sign, bool before,
                         double r)
{
    for (POSITION pos = offsets.GetHeadPosition(); pos;) {
        const std::vector<CGeometrie*> o = Geoms(*offsets.GetNext(pos));
        const size_t n = o.size();
        for (size_t i = 0; i < n; ++i) {
            // Adding n before subtracting keeps the unsigned index from wrapping below zero;
            // corner 0 pairs the last element with the first.
            CGeometrie& prev = *o[(i + n - 1) % n];
            CGeometrie& cur = *o[i];
            if (ConvexTurn(prev.GetTurnDirection(cur), sign))
                FilletCorner(path, offsets, prev, cur, sign, before, r);
        }
    }
}

bool Chain_Fillet_Corners(CGrElemTree& path, COffsetSet& set, signed char sign, double radius)
{
    (void)set;
    CProfileList offsets;
    Chain_Offset_Uniform(offsets, 0, radius, PATH_NO_CORNER_LIMIT, path);
    if (offsets.IsEmpty())
        return false;
    Path_Fillet_Corners(path, offsets, sign, false, radius);
    // The list holds plain pointers, so the profiles are freed here. True only means that an
    // offset existed, even if no corner was rounded.
    for (POSITION pos = offsets.GetHeadPosition(); pos;)
        delete offsets.GetNext(pos);
    offsets.RemoveAll();
    return true;
}

void COffsetSet::SmoothPasses(signed char sign)
{
    const double r = context ? context->smoothingRadius : 0.0;
    if (std::fabs(r) < GEOM_TOL)
        return;
    for (int i = sourceCount; i < profileCount; ++i) {
        if (pass[i] == 0 || count[i] == 0)
            continue;
        // The loop's elements leave the set's tree for a tree of their own and come back, in
        // their new order, where they were.
        CGrElemTree loop;
        POSITION pos = elements.FindIndex(start[i]);
        for (int k = 0; k < count[i] && pos; ++k) {
            POSITION here = pos;
            CGraphicElem* e = elements.GetNext(pos);
            elements.RemoveAt(here);
            loop.AddTail(e);
        }
        Chain_Fillet_Corners(loop, *this, sign, r);
        // With start 0 there is no element to insert after: the first goes to the head and the
        // rest follow it.
        POSITION after = start[i] > 0 ? elements.FindIndex(start[i] - 1) : nullptr;
        const int made = loop.GetCount();
        while (!loop.IsEmpty()) {
            CGraphicElem* e = loop.RemoveHead();
            after = after ? elements.InsertAfter(after, e) : elements.AddHead(e);
        }
        // Needs the old count, so it comes before the update: a square with four rounded corners
        // grows from 4 to 8 elements, a shift of 4.
        ShiftStartsAfter(i, made - count[i]);
        count[i] = made;
    }
}
