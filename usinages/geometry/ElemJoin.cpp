/*
 * Joins two elements at one of their intersections, finds the plane of picked elements, and
 * measures runs of consecutive list elements. Both join methods choose an intersection by its
 * distance from a reference point, then let ApplyRule decide from on-element tests whether the end
 * of the first element, the start of the second, or both move there. NearestIntersection leaves
 * the point it used at the front of the shared intersection array, so a later intersection must
 * not come before that array is read. The run functions prefer an exact signed area of segments
 * and arcs; GetListRunBox falls back to collected points when that area gives no sure sign.
 */
#include "geometry/ElemJoin.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>
#include <memory>
#include <utility>

#include "geometry/Arc_type.h"
#include "geometry/Intersect.h"
#include "geometry/IntersectArray.h"
#include "geometry/Polyline_type.h"
#include "geometry/Predicates.h"
#include "geometry/Segment_type.h"
#include "geometry/Spline_type.h"
#include "geometry/VectorList.h"

namespace {

bool On(CGeometrie& e, const CVector& p, BYTE ends)
{
    return e.IsPointOn(&p, ends, GEOM_TOL) != 0;
}

// Applies the rule to the point: 0 stop (nothing usable), 1 joined, 2 try the next point.
BYTE ApplyRule(BYTE rule, bool onA, bool onB, const std::function<void(bool, bool)>& set);

}

BYTE Elem_IsSameDirection(CGeometrie& a, CGeometrie& b)
{
    const BYTE t = a.GetType();
    if (t != b.GetType())
        return 0;
    if (t == 2)
        return std::fabs(Elem_StartDirection(a).AngleTo(Elem_StartDirection(b))) < GEOM_TOL ? 1 : 0;
    if (t == 3) {
        const double ra = static_cast<CArc_type&>(a).GetRadius();
        const double rb = static_cast<CArc_type&>(b).GetRadius();
        // The sign of the radius carries the turning sense, the same sign by which RunArea2Exact
        // adds or subtracts. Radii 5 and -3 give 0; a radius of 0 counts with the negative ones.
        return (rb > 0.0 ? ra > 0.0 : ra <= 0.0) ? 1 : 0;
    }
    return 0;
}

bool Elem_RunsOpposite(CGeometrie& a, CGeometrie& b)
{
    const BYTE t = a.GetType();
    if (t != b.GetType())
        return false;
    if (t == 2)
        return !(std::fabs(Elem_StartDirection(a).AngleTo(Elem_StartDirection(b))) < GEOM_TOL);
    if (t == 3) {
        const double sa = static_cast<CArc_type&>(a).GetSweepAngle();
        const double sb = static_cast<CArc_type&>(b).GetSweepAngle();
        // Opposite means on different sides of half a turn and more than half a turn apart: sweeps
        // 0.5 and 4.0 qualify since 4.0 > 0.5 + 3.14, while 3.0 and 4.0 do not.
        return (sa < GEOM_PI && sb > sa + GEOM_PI) || (sa > GEOM_PI && sb < sa - GEOM_PI);
    }
    return false;
}

// ---------------------------------------------------------------------------------------
// Joining at the nearest intersection

namespace {

// Rule 1 needs the point on both elements, 4 needs it on a, 5 needs it on b; 2 moves only the end
// of a, 3 only the start of b, and other values move both without a test. Under rule 4 a point on
// b alone gives 2, so that a caller can go on to another point, while a point on neither gives 0
// and ends the search.
BYTE ApplyRule(BYTE rule, bool onA, bool onB, const std::function<void(bool, bool)>& set)
{
    switch (rule) {
    case 1:
        if (onA && onB) {
            set(true, true);
            return 1;
        }
        return (!onA && !onB) ? 0 : 2;
    case 2:
        set(true, false);
        return 1;
    case 3:
        set(false, true);
        return 1;
    case 4:
        if (onA) {
            set(true, true);
            return 1;
        }
        return onB ? 2 : 0;
    case 5:
        if (onB) {
            set(true, true);
            return 1;
        }
        return onA ? 2 : 0;
    default:
        set(true, true);
        return 1;
    }
}

}

BYTE CGeometrie::NearestIntersection(CGeometrie* b, double x, double y, double z, BYTE rule)
{
    if (!b)
        return 0;
    CVector* pts = nullptr;
    const int n = Elem_Intersect(*this, *b, &pts);
    if (n == 0)
        return 0;
    const CVector r(x, y, z);
    const bool aArc = GetType() == 3, bArc = b->GetType() == 3;
    // This pass only brings the best point to index 0. The others stay unsorted, so when ApplyRule
    // answers 2 they are tried in the order in which they lie, not by distance.
    for (int i = 1; i < n; ++i) {
        const double di = pts[i].Dist(r), d0 = pts[0].Dist(r);
        bool swap = di < d0;
        // Points equally far from the reference, such as two crossings placed symmetrically about
        // it, are told apart by the on-tests: the later one wins when it lies on both elements, on
        // the one that rule 4 or 5 asks for, or on an arc that the current first point misses.
        if (!swap && std::fabs(di - d0) < GEOM_TOL) {
            const bool iA = On(*this, pts[i], 1), iB = On(*b, pts[i], 1);
            const bool fA = On(*this, pts[0], 1), fB = On(*b, pts[0], 1);
            swap = (iA && iB) || (rule == 4 && iA) || (rule == 5 && iB) || (aArc && iA && !fA)
                || (bArc && iB && !fB);
        }
        if (swap)
            std::swap(pts[0], pts[i]);
    }
    BYTE result = 2;
    int last = 0;
    for (int i = 0; i < n && result == 2; ++i) {
        // A copy, so that both setters receive the same coordinates. The two on-tests are
        // evaluated as arguments, before either end moves.
        const CVector p = pts[i];
        last = i;
        result = ApplyRule(rule, On(*this, p, 0), On(*b, p, 0), [&](bool setA, bool setB) {
            if (setA)
                SetEndPoint(p.x, p.y, p.z);
            if (setB)
                b->SetStartPoint(p.x, p.y, p.z);
        });
    }
    // Setting the ends does not intersect again: the array still holds the points.
    pts = *IntersectionArray();
    // The point tried last goes to index 0, which after a join is the joined point. A result still
    // at 2 means that every point was tried and none met the rule.
    if (last > 0)
        std::swap(pts[0], pts[last]);
    return result;
}

namespace {

// Gives the caller its own copy for intersecting in the plane, so the original keeps its heights.
// The result can be null and has to be tested.
std::unique_ptr<CGeometrie> FlatCopy(CGeometrie& e)
{
    if (e.IsFlat()) {
        std::unique_ptr<CGeometrie> c(e.Duplicate());
        if (c)
            c->SetZ(0.0);
        return c;
    }
    return std::unique_ptr<CGeometrie>(e.DuplicateFlat());
}

// The element's point above or below the XY point p.
CVector Lift(CGeometrie& e, const CVector& p)
{
    // For type 8 the height is found by cutting the element with a vertical segment through its
    // local box. The extra unit at each end keeps that segment from shrinking to a point when the
    // box has no height: z 5 to 5 becomes 4 to 6. With several hits the first is taken, with none
    // p comes back as it is.
    if (e.GetType() == 8) {
        CVector lo, hi;
        e.GetLocalBox(&lo, &hi);
        CSegment_type vertical(CVector(p.x, p.y, lo.z - 1.0), CVector(p.x, p.y, hi.z + 1.0));
        CVector* pts = nullptr;
        if (Elem_Intersect(e, vertical, &pts) > 0)
            return pts[0];
        return p;
    }
    CVector q = p;
    e.GetPointAt(e.GetParameter(&p), &q);
    return q;
}

}

// Intersects flat copies but moves the real elements. The chosen XY point is lifted onto each
// element separately, so the new end and the new start can differ in z. Only the nearest point is
// tried: a 2 from ApplyRule goes straight back to the caller, where NearestIntersection would try
// the next point.
BYTE CGeometrie::NearestIntersectionXY(CGeometrie& b, double x, double y, double, BYTE rule)
{
    std::unique_ptr<CGeometrie> fa = FlatCopy(*this), fb = FlatCopy(b);
    if (!fa || !fb)
        return 0;
    CVector* pts = nullptr;
    const int n = Elem_Intersect(*fa, *fb, &pts);
    if (n == 0)
        return 0;
    const CVector r(x, y, 0.0);
    for (int i = 1; i < n; ++i) {
        const double di = pts[i].DistXY(r), d0 = pts[0].DistXY(r);
        bool take = di < d0;
        if (!take && std::fabs(di - d0) < GEOM_TOL) {
            const bool iA = On(*fa, pts[i], 1), iB = On(*fb, pts[i], 1);
            take = (iA && iB) || (rule == 4 && iA) || (rule == 5 && iB);
        }
        if (take)
            pts[0] = pts[i];
    }
    const CVector p = pts[0];
    const CVector la = Lift(*this, p), lb = Lift(b, p);
    const bool onA = On(*this, la, 0), onB = On(b, lb, 0);
    BYTE result = ApplyRule(rule, onA, onB, [&](bool setA, bool setB) {
        if (setA)
            SetEndPoint(la.x, la.y, la.z);
        if (setB)
            b.SetStartPoint(lb.x, lb.y, lb.z);
    });
    // Rules 2, 3 and the default answer 1 without looking at the on-tests; a point on neither
    // element is reported as 0 for them too.
    if (!onA && !onB)
        result = 0;
    return result;
}

// ---------------------------------------------------------------------------------------
// Plane of one or two elements

bool Elem_GetPlane(CGeometrie* a, CGeometrie* b, CVector* origin, CVector* normal)
{
    if (!a)
        return false;
    const BYTE ta = a->GetType();
    // An arc fixes the plane alone by its centre and normal, so b is not looked at and may be
    // null.
    if (ta == 3) {
        CArc_type* arc = static_cast<CArc_type*>(a);
        arc->GetCenter(origin->x, origin->y, origin->z);
        arc->GetNormal(*normal);
        return true;
    }
    if (!b) {
        if (ta == 4 || ta == 8)
            return a->GetStartFrame(origin, normal);
        return false;
    }
    // A polyline or a spline with a second element has no defined plane.
    if (ta != 2)
        return false;
    const BYTE tb = b->GetType();
    if (tb == 3) {
        CArc_type* arc = static_cast<CArc_type*>(b);
        arc->GetCenter(origin->x, origin->y, origin->z);
        arc->GetNormal(*normal);
        return true;
    }
    CVector pts[5];
    int n = 0;
    auto add = [&](const CVector& p, const CVector* against) {
        if (against && p.Dist2(*against) < GEOM_TOL2)
            return;
        pts[n++] = p;
    };
    const CVector as = Elem_StartPoint(*a);
    add(Elem_EndPoint(*a), nullptr);
    add(as, nullptr);
    add(Elem_StartPoint(*b), &as);
    add(Elem_EndPoint(*b), &pts[n - 1]);
    // The point at parameter 0.5 can supply the third point when b is closed: its end is then
    // dropped as a repeat, and without this point fewer than three could remain.
    if (tb == 4 || tb == 8) {
        CVector m(0, 0, 0);
        b->GetPointAt(0.5, &m);
        add(m, &pts[n - 1]);
    }
    if (n < 3)
        return false;
    *origin = pts[0];
    return PlaneNormal3P(pts[0], pts[1], pts[2], normal);
}

// ---------------------------------------------------------------------------------------
// Lists

void DeleteListElems(CGrElemTreeList& list)
{
    // GetNext moves pos on before the tree is deleted. The elements must go first, while their
    // tree can still be walked; until RemoveAll the list holds pointers to deleted trees.
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        CGrElemTree* tree = list.GetNext(pos);
        DeleteElems(tree);
        delete tree;
    }
    list.RemoveAll();
}

void GetListBox(const CGraphicElemList& list, CVector* min, CVector* max)
{
    // The corners start inverted so that the first box replaces them. An empty list therefore
    // leaves min above max.
    min->Set(GEOM_UNSET, GEOM_UNSET, GEOM_UNSET);
    max->Set(-GEOM_UNSET, -GEOM_UNSET, -GEOM_UNSET);
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        CGraphicElem* e = list.GetNext(pos);
        CVector lo, hi;
        e->GetBoundingBox(&lo, &hi);
        min->Set(std::min(min->x, lo.x), std::min(min->y, lo.y), std::min(min->z, lo.z));
        max->Set(std::max(max->x, hi.x), std::max(max->y, hi.y), std::max(max->z, hi.z));
    }
}

BYTE RunCrossesRect(const CGraphicElemList& list, int first, int count, const CVector& min,
                    const CVector& max)
{
    // Two corners take their z from min and two from max, so the sides c[1]-c[2] and c[3]-c[0]
    // rise when the two heights differ.
    const CVector c[4] = {CVector(min.x, min.y, min.z), CVector(min.x, max.y, min.z),
                          CVector(max.x, max.y, max.z), CVector(max.x, min.y, max.z)};
    CSegment_type sides[4] = {CSegment_type(c[0], c[1]), CSegment_type(c[1], c[2]),
                              CSegment_type(c[2], c[3]), CSegment_type(c[3], c[0])};
    // A negative first gives no position; the loop is then skipped and the answer is 1, as for a
    // run that crosses nothing.
    POSITION pos = first >= 0 ? list.FindIndex(first) : nullptr;
    for (int k = 0; k < count && pos; ++k) {
        CGeometrie* e = AsGeom(list.GetNext(pos));
        // An element that is no geometry still uses up one of the count places.
        if (!e)
            continue;
        for (CSegment_type& side : sides) {
            CVector* pts = nullptr;
            const int n = Elem_Intersect(side, *e, &pts);
            for (int i = 0; i < n; ++i)
                if (On(*e, pts[i], 0) || On(side, pts[i], 0))
                    return 2;
        }
    }
    return 1;
}

namespace {

// A run of segments and arcs that follow each other within the tolerance: the union of their
// boxes and twice the area they enclose, computed exactly (each side's chord, and beside an
// arc's chord its circular segment); false when the run holds another kind of element or a
// gap. The box only when lo and hi are given.
bool RunArea2Exact(const CGraphicElemList& list, int first, int count, CVector* lo, CVector* hi, double& area2)
{
    if (count <= 0)
        return false;
    POSITION pos = first >= 0 ? list.FindIndex(first) : nullptr;
    if (lo && hi) {
        lo->Set(GEOM_UNSET, GEOM_UNSET, GEOM_UNSET);
        hi->Set(-GEOM_UNSET, -GEOM_UNSET, -GEOM_UNSET);
    }
    CVector origin(0, 0, 0), previousEnd(0, 0, 0);
    // Each side adds twice the signed triangle it forms with the run's first point, so an open run
    // is closed by a straight chord back to that point. Sides (0,0)-(4,0)-(4,3) add 0 and 4*3 =
    // 12, an area of 6.
    area2 = 0.0;
    for (int k = 0; k < count; ++k) {
        CGeometrie* e = pos ? AsGeom(list.GetNext(pos)) : nullptr;
        const BYTE type = e ? e->GetType() : 0;
        // A run that reaches past the end of the list has type 0 here and is refused as a whole,
        // not measured in part.
        if (type != 2 && type != 3)
            return false;
        CVector s, t;
        e->GetStartPoint(s.x, s.y, s.z);
        e->GetEndPoint(t.x, t.y, t.z);
        if (k == 0)
            origin = s;
        else if (s.Dist(previousEnd) > GEOM_TOL)
            return false;
        previousEnd = t;
        if (lo && hi) {
            CVector a, b;
            e->GetBoundingBox(&a, &b);
            lo->Set(std::min(lo->x, a.x), std::min(lo->y, a.y), std::min(lo->z, a.z));
            hi->Set(std::max(hi->x, b.x), std::max(hi->y, b.y), std::max(hi->z, b.z));
        }
        // About the run's first point, so that far from the origin nothing cancels.
        area2 += (s.x - origin.x) * (t.y - origin.y) - (s.y - origin.y) * (t.x - origin.x);
        if (type == 3) {
            CArc_type& arc = static_cast<CArc_type&>(*e);
            // A tilted arc projects to an ellipse in XY, where the circular-segment formula does
            // not hold.
            if (!arc.IsFlat())
                return false;
            const double r = arc.GetRadius(), w = arc.GetSweepAngle();
            // Twice the circular segment is r*r*(w - sin w). A full circle has a chord of zero
            // length and counts through this term alone: r = 2 and w = 2 pi give 8 pi, half of
            // which is the disc's 4 pi.
            area2 += (r > 0.0 ? 1.0 : -1.0) * r * r * (w - std::sin(w));
        }
    }
    return true;
}

// The sign of RunArea2Exact's area with its box; 0 when it has none or encloses too little
// for the sign to be sure (the sampled rule decides then).
signed char RunSenseExact(const CGraphicElemList& list, int first, int count, CVector* min, CVector* max)
{
    CVector lo, hi;
    double area2 = 0.0;
    if (!RunArea2Exact(list, first, count, &lo, &hi, area2))
        return 0;
    // The limit grows with the square of the box's larger side, so the test does not depend on
    // scale: at a reach of 100 the doubled area must exceed 0.01. Written as a negated comparison
    // it also refuses NaN. The caller's min and max stay untouched on refusal.
    const double reach = std::max(hi.x - lo.x, hi.y - lo.y);
    if (!(std::fabs(area2) > 1e-6 * reach * reach))
        return 0;
    *min = lo;
    *max = hi;
    return area2 > 0.0 ? 1 : -1;
}

}  // namespace

bool GetListRunArea(const CGraphicElemList& list, int first, int count, double* area)
{
    double area2 = 0.0;
    // Null corners skip the bounding boxes, which the area does not need. On failure *area keeps
    // its old value.
    if (!RunArea2Exact(list, first, count, nullptr, nullptr, area2))
        return false;
    *area = 0.5 * area2;
    return true;
}

signed char GetListRunBox(const CGraphicElemList& list, int first, int count, CVector* min, CVector* max)
{
    // Runs of segments and arcs that enclose an area: its sign, without sampling the arcs.
    if (const signed char sense = RunSenseExact(list, first, count, min, max))
        return sense;
    // The elements' boxes gathered with their points; at a gap the box is the union of the
    // run's element boxes, so that no caller reads a box that was never set.
    std::vector<CVector> p;
    CVector lo(GEOM_UNSET, GEOM_UNSET, GEOM_UNSET), hi(-GEOM_UNSET, -GEOM_UNSET, -GEOM_UNSET);
    if (!CollectRunPoints(list, first, count, p, &lo, &hi)) {
        min->Set(GEOM_UNSET, GEOM_UNSET, GEOM_UNSET);
        max->Set(-GEOM_UNSET, -GEOM_UNSET, -GEOM_UNSET);
        POSITION pos = list.FindIndex(first);
        for (int i = 0; i < count && pos; ++i) {
            CVector a, b;
            list.GetNext(pos)->GetBoundingBox(&a, &b);
            min->Set(std::min(min->x, a.x), std::min(min->y, a.y), std::min(min->z, a.z));
            max->Set(std::max(max->x, b.x), std::max(max->y, b.y), std::max(max->z, b.z));
        }
        return 0;
    }
    *min = lo;
    *max = hi;
    for (const CVector& v : p) {
        min->Set(std::min(min->x, v.x), std::min(min->y, v.y), std::min(min->z, v.z));
        max->Set(std::max(max->x, v.x), std::max(max->y, v.y), std::max(max->z, v.z));
    }
    if (p.empty())
        return 0;
    // The sense of the enclosed area. The turn at the lowest-left vertex, taken within the
    // tolerance, can be the turn of a short hollow arc beside the true extreme and give the
    // wrong sense; it decides only where the area vanishes.
    double area2 = 0.0, reach = 0.0;
    // The modulus joins the last point to the first, which closes an open run. The square (0,0),
    // (2,0), (2,2), (0,2) sums to 0 + 4 + 4 + 0 = 8, positive and so counter-clockwise.
    for (size_t i = 0; i < p.size(); ++i) {
        const CVector& a = p[i];
        const CVector& b = p[(i + 1) % p.size()];
        area2 += a.x * b.y - a.y * b.x;
        reach = std::max(reach, std::max(std::fabs(a.x - p[0].x), std::fabs(a.y - p[0].y)));
    }
    if (std::fabs(area2) > 1e-9 * reach * reach)
        return area2 > 0.0 ? 1 : -1;
    // Looks for the leftmost point and, among those with equal x, the lowest; on a full tie the
    // later index wins.
    size_t ext = 0;
    for (size_t i = 1; i < p.size(); ++i) {
        if (IsEqual(p[i].x, p[ext].x)) {
            if (p[i].y <= p[ext].y)
                ext = i;
        } else if (p[i].x < p[ext].x) {
            ext = i;
        }
    }
    const CVector& prev = p[(ext + p.size() - 1) % p.size()];
    const CVector& next = p[(ext + 1) % p.size()];
    CVector u = p[ext] - prev, v = next - p[ext];
    u.Normalize();
    v.Normalize();
    // The turn at that extreme point gives the sense. A cross product of zero, as when the run
    // goes out and back along one line, yields -1, so 0 is not returned from here.
    return u.x * v.y - u.y * v.x > 0.0 ? 1 : -1;
}
