#include "milling/ChainMerge.h"

#include <vector>

#include "contours/Profile.h"
#include "geometry/Geometrie.h"
#include "geometry/Intersect.h"

namespace {

enum Mode { ON_SEGMENT, ON_CHAIN };

CVector ForwardAtStart(CGeometrie& e)
{
    CVector d(0, 0, 0);
    e.GetStartDirection(d.x, d.y, d.z);
    return d * -1.0;
}

// The crossing of E with the segment that the walk switches at: on E but not at its end, on
// the segment, at the segment's start only when the segment does not turn below E's start
// direction; the one nearest E's start. False when there is none.
bool Switch(CGeometrie& E, CGeometrie& segment, double segmentAngle, CVector* out)
{
    CVector* points = nullptr;
    const int n = Elem_Intersect(E, segment, &points);
    std::vector<CVector> found(points, points + (n > 0 ? n : 0));
    bool any = false;
    double best = 0.0;
    for (int i = static_cast<int>(found.size()) - 1; i >= 0; --i) {
        CVector p = found[static_cast<size_t>(i)];
        const BYTE onE = E.IsPointOn(&p, 1, GEOM_TOL);
        if (onE == 0 || onE == 3)
            continue;
        const BYTE onS = segment.IsPointOn(&p, 1, GEOM_TOL);
        if (onS == 0)
            continue;
        if (onS == 2 && segmentAngle < ForwardAtStart(E).AngleXY())
            continue;
        const double t = E.GetParameter(&p);
        if (!any || t < best) {
            any = true;
            best = t;
            *out = p;
        }
    }
    return any;
}

}  // namespace

void Chain_Merge_Segment(CProfile& chain, CGeometrie& segment)
{
    if (chain.IsEmpty())
        return;
    std::vector<CGeometrie*> elems;
    for (POSITION pos = chain.GetHeadPosition(); pos;)
        elems.push_back(static_cast<CGeometrie*>(chain.GetNext(pos)));
    chain.Detach();

    CGrElemTree result;
    CGeometrie* pending = static_cast<CGeometrie*>(segment.Duplicate());
    result.AddTail(pending);
    CVector forward(0, 0, 0);
    pending->GetEndDirection(forward.x, forward.y, forward.z);
    const double segmentAngle = forward.AngleXY();
    Mode mode = ON_SEGMENT;
    // Follows the segment again from p: false when too little of it is left.
    auto backToSegment = [&](const CVector& at) {
        if (!pending)
            return false;
        const CVector e = Elem_EndPoint(*pending);
        pending->SetStartPoint(at.x, at.y, at.z);
        pending->SetEndPoint(e.x, e.y, e.z);
        if (pending->GetLength() <= GEOM_TOL) {
            delete pending;
            pending = nullptr;
            return false;
        }
        result.AddTail(pending);
        mode = ON_SEGMENT;
        return true;
    };
    size_t i = 0;
    for (; i < elems.size(); ++i) {
        CGeometrie* E = elems[i];
        CVector p(0, 0, 0);
        if (!Switch(*E, segment, segmentAngle, &p)) {
            delete E;
            continue;
        }
        CGeometrie* second = E->SplitAtPoint(&p, GEOM_TOL);
        if (mode == ON_SEGMENT) {
            // The segment up to p stays; its rest waits. At the segment's own start nothing
            // of it was followed: it waits whole.
            CGeometrie* rest = pending ? pending->SplitAtPoint(&p, GEOM_TOL) : nullptr;
            if (rest) {
                result.ReindexElem(pending);
                pending = rest;
            } else if (pending && result.GetCount() > 0 && result.GetTail() == pending) {
                result.RemoveTail();
            }
            if (second) {
                result.AddTail(second);
                delete E;
            } else {
                result.AddTail(E);
            }
            mode = ON_CHAIN;
            continue;
        }
        // On the chain: up to p, then the segment again from p.
        if (second) {
            result.AddTail(E);
            delete second;
        } else {
            delete E;
        }
        if (!backToSegment(p)) {
            ++i;
            break;
        }
    }
    for (; i < elems.size(); ++i)
        delete elems[i];
    if (pending && (result.IsEmpty() || result.GetTail() != pending))
        delete pending;
    chain.TakeElems(result);
    result.DeleteAll();
    chain.ResetLength();
}
