/*
 * Closes an open turning profile into a zone by joining its two ends through a straight level in X
 * or Y. CloseZone has Try work on a copy, W, first at the upper level and then at the lower one.
 * Try adds up to three segments and trims elements off the ends of W where a segment would fold
 * back on or cross the chain. The caller's profile is replaced only after a try succeeds, so
 * failed tries leave its elements as they were.
 */
#include "drilling_turning/turning/TurnZone.h"

#include <cmath>

#include "contours/ChainContain.h"
#include "contours/ChainElements.h"
#include "contours/Profile.h"
#include "geometry/ElemDistance.h"
#include "geometry/ElemJoin.h"
#include "geometry/Geometrie.h"
#include "geometry/Segment_type.h"

namespace {

// Serves both as a length, for segments too short to add, and as an angle in radians in
// DoublesBack.
constexpr double kTol = 0.0005;

// Null for an empty chain or a head that is not a CGeometrie; Try gives up when either end is
// null.
CGeometrie* FirstElem(CProfile& p)
{
    return p.IsEmpty() ? nullptr : dynamic_cast<CGeometrie*>(p.GetHead());
}

CGeometrie* LastElem(CProfile& p)
{
    return p.IsEmpty() ? nullptr : dynamic_cast<CGeometrie*>(p.GetTail());
}

void DeleteHead(CProfile& p)
{
    delete p.RemoveHead();
}

void DeleteTail(CProfile& p)
{
    delete p.RemoveTail();
}

// Whether the new segment runs straight back over the segment it joins.
bool DoublesBack(CGeometrie* joined, CSegment_type& seg, bool joinedFirst)
{
    auto* s = dynamic_cast<CSegment_type*>(joined);
    if (!s)
        return false;
    if (!Elem_IsEqual(*s, seg, 0.0))
        return false;
    double angle = 0;
    // The turn is measured in chain order: a closing segment precedes the head but follows the
    // tail.
    if (joinedFirst)
        seg.GetTurnDirection(*s, &angle);
    else
        s->GetTurnDirection(seg, &angle);
    return std::fabs(std::fabs(angle) - GEOM_PI) < kTol;
}

bool CrossesChain(CSegment_type& seg, CProfile& w)
{
    // Hits at the segment's own ends are left out, since it touches the chain where it joins it.
    return Chain_Intersect_Elem(CHAIN_HIT_ON_CHAIN | CHAIN_HIT_ON_ELEM | CHAIN_HIT_NOT_ELEM_ENDS, seg, &w, nullptr,
                                nullptr);
}

// One try of either form (axis 1: level in Y; 0: level in X).
bool Try(CProfile& profile, const CProfile* reference, int passes, double margin, double step, int axis, int i,
         CProfile& W)
{
    CVector bmin, bmax;
    if (reference) {
        CProfile& r = const_cast<CProfile&>(*reference);
        r.ComputeBox();
        r.GetBox(&bmin, &bmax);
    } else {
        profile.ComputeBox();
        profile.GetBox(&bmin, &bmax);
    }
    auto coord = [axis](const CVector& p) { return axis == 1 ? p.y : p.x; };
    double q = i == 0 ? coord(bmax) + margin : coord(bmin) - margin;
    W.DeleteAll();
    W.CopyFrom(profile);
    auto at = [&](const CVector& base, double level) {
        return axis == 1 ? CVector(base.x, level, base.z) : CVector(level, base.y, base.z);
    };
    bool adjust = true;
    while (!W.IsEmpty()) {
        // 3. The pass adjustment (none without a positive step).
        if (adjust && passes != 0 && step > 0) {
            if (i == 0) {
                // Runs again after each crossing, so the shifts add up: max 50, margin 2, 3 passes
                // of 4 give 64, then 76.
                q += passes * step;
            } else {
                W.ComputeBox();
                CVector wmin, wmax;
                W.GetBox(&wmin, &wmax);
                if ((coord(wmax) - q) / step < passes) {
                    // Moves the level down only by the passes that do not yet fit below the chain.
                    // With min 10, max 12, q 5, step 2 and 4 passes, 3.5 < 4 and floor(2.5) = 2,
                    // so q drops by 4 to 1.
                    q -= step * (passes - std::floor((coord(wmin) - q) / step));
                    if (axis == 1 && q <= 0)
                        q = 0;
                }
            }
        }
        adjust = false;
        // 4 to 8.
        CGeometrie* last = LastElem(W);
        CGeometrie* first = FirstElem(W);
        if (!last || !first)
            return false;
        const CVector E = Elem_EndPoint(*last), S = Elem_StartPoint(*first);
        const CVector E1 = at(E, q);
        const CVector S1(axis == 1 ? S.x : q, axis == 1 ? q : S.y, E.z);
        bool restart = false;
        bool secondAdded = false;
        // First segment.
        if (std::fabs(coord(E) - q) >= kTol) {
            auto* seg = new CSegment_type(E, E1);
            if (DoublesBack(last, *seg, false)) {
                delete seg;
                // The level stays as it is here; only a crossing sets adjust and moves it.
                DeleteTail(W);
                continue;
            }
            if (CrossesChain(*seg, W)) {
                delete seg;
                DeleteTail(W);
                adjust = true;
                continue;
            }
            W.AddTail(seg);
        }
        // Second segment.
        const double across = axis == 1 ? E.x - S.x : E.y - S.y;
        if (std::fabs(across) >= kTol) {
            auto* seg = new CSegment_type(E1, S1);
            if (DoublesBack(LastElem(W), *seg, false)) {
                delete seg;
                DeleteTail(W);
                continue;
            }
            W.AddTail(seg);
            secondAdded = true;
        }
        // Third segment.
        if (std::fabs(coord(S) - q) >= kTol) {
            auto* seg = new CSegment_type(S1, S);
            if (DoublesBack(FirstElem(W), *seg, true)) {
                delete seg;
                DeleteHead(W);
                // The crossing segment was built for the old start point and must go too; the
                // first segment may stay, as it depends only on the end point.
                if (secondAdded)
                    DeleteTail(W);
                restart = true;
            } else if (CrossesChain(*seg, W)) {
                delete seg;
                DeleteHead(W);
                if (secondAdded)
                    DeleteTail(W);
                adjust = true;
                restart = true;
            } else {
                W.AddTail(seg);
            }
        } else if (W.GetCount() >= 2) {
            // The start already lies on the level, so the chain's last segment meets the head
            // directly and needs the same fold-back test.
            CGeometrie* l = LastElem(W);
            auto* ls = dynamic_cast<CSegment_type*>(l);
            if (ls) {
                CSegment_type probe(ls->GetStart(), ls->GetEnd());
                if (DoublesBack(FirstElem(W), probe, true)) {
                    DeleteHead(W);
                    if (secondAdded)
                        DeleteTail(W);
                    restart = true;
                }
            }
        }
        if (restart)
            continue;
        // 9.
        W.MergeElements();
        CVector lo, hi;
        const signed char sign = GetListRunBox(W, 0, W.GetCount(), &lo, &hi);
        W.SetOrientation(sign);
        return sign == 1;
    }
    return false;
}

// Returns 1 for the upper level, 0 for the lower and -1 when both tries fail, which lets the Y
// form tell failure from a lower closure.
int CloseZone(CProfile& profile, const CProfile* reference, int passes, double margin, double step, int axis)
{
    for (int i = 0; i < 2; ++i) {
        CProfile W;
        if (Try(profile, reference, passes, margin, step, axis, i, W)) {
            W.SetOpen(0);
            if (reference)
                Profile_Intersect_Region(W, *reference);
            // Cutting to the reference can change the chain, so order and winding are settled
            // again before the copy back.
            Chain_Reorder(W);
            CVector lo, hi;
            if (GetListRunBox(W, 0, W.GetCount(), &lo, &hi) == -1)
                W.Reverse();
            W.UpdateFlags();
            W.ComputeOrientation();
            profile.DeleteAll();
            profile.CopyFrom(W);
            W.DeleteAll();
            return i == 0 ? 1 : 0;
        }
        W.DeleteAll();
    }
    return -1;
}

} // namespace

void Profile_Intersect_Region(CProfile& profile, const CProfile& reference)
{
    // A and B = A - (A - B).
    CProfile outside;
    outside.CopyFrom(profile);
    outside.SetOpen(0);
    outside.Subtract(reference);
    // Nothing lies outside the reference, so the profile is already the common part. Otherwise, a
    // span 0 to 10 against 4 to 20 has 0 to 4 outside and keeps 4 to 10.
    if (outside.IsEmpty())
        return;
    profile.Subtract(outside);
    outside.DeleteAll();
}

int Turn_Close_Zone_X(CProfile& profile, const CProfile* reference, int passes, double margin, double step)
{
    const int r = CloseZone(profile, reference, passes, margin, step, 0);
    return r < 0 ? 0 : r;
}

int Turn_Close_Zone_Y(CProfile& profile, const CProfile* reference, int passes, double margin, double step)
{
    const int r = CloseZone(profile, reference, passes, margin, step, 1);
    return r < 0 ? Turn_Close_Zone_X(profile, reference, passes, margin, step) : r;
}
