/*
 * Measures the shortest distance between two elements and tests whether elements continue, offset
 * or repeat one another. Elem_Distance first looks for a shared point, then picks a routine by the
 * two type numbers; the routine tries candidate pairs made of feet, projections and end points,
 * and KeepCloser carries the best pair along. The routines do not look for crossings themselves,
 * so whoever calls one directly must have ruled these out. GEOM_UNSET stands for "no distance
 * found" and must not be read as a length. The tests on circles at the end filter candidates
 * before they join a list.
 */
#include "geometry/ElemDistance.h"

#include <cmath>
#include <memory>

#include "geometry/Arc_type.h"
#include "geometry/Intersect.h"
#include "geometry/Point_type.h"
#include "geometry/Polyline_type.h"
#include "geometry/Predicates.h"
#include "geometry/Segment_type.h"
#include "geometry/Spline_type.h"

namespace {

// The foot of p on the line ab, when it falls between a and b. A foot beyond an end would
// measure less than the distance to the segment; the ends are candidates of their own.
bool FootOnSegment(const CVector& a, const CVector& b, const CVector& p, CVector* foot)
{
    // For a (0,0), b (10,0) and p (3,4), t is 30 / 100 = 0.3 and the foot (3,0), 4 away. For p
    // (12,1), t is 1.2 and the foot is refused: it would measure 1, while the nearest point, b, is
    // about 2.24 away.
    const CVector d = b - a;
    const double l2 = d.Dot(d);
    // Refuses a segment of zero length before the division; its ends still serve as candidates in
    // the callers.
    if (!(l2 > 0.0))
        return false;
    const double t = (p - a).Dot(d) / l2;
    if (t < 0.0 || t > 1.0)
        return false;
    *foot = a + d * t;
    return true;
}

// A point of the arc's circle lies within the arc's sweep (not only within the tolerance of
// an end, which would measure less than the distance to the arc).
bool InArc(CArc_type& arc, const CVector& p)
{
    if (arc.IsFlat())
        return arc.IsInSweep(p);
    return arc.IsPointOn(&p, 0, GEOM_TOL) != 0;
}

// Point p against the segment ab: first pair point on the segment.
double PointSegment(double best, const CVector& p, const CVector& a, const CVector& b, CVector* pair)
{
    CVector f = a;
    if (FootOnSegment(a, b, p, &f))
        best = KeepCloser(best, f, p, pair);
    best = KeepCloser(best, a, p, pair);
    best = KeepCloser(best, b, p, pair);
    return best;
}

// Segments a1a2 (A) and b1b2 (B): first pair point on B.
double SegmentSegment(double best, const CVector& a1, const CVector& a2, const CVector& b1,
                      const CVector& b2, CVector* pair)
{
    // In one plane, two segments that do not cross have a nearest pair with at least one end point
    // in it, so ends against feet and ends against ends suffice. Crossing segments break this:
    // (0,0)-(10,0) and (5,-5)-(5,5) would give 5, not 0.
    for (const CVector* e : {&a1, &a2}) {
        CVector f = b1;
        if (FootOnSegment(b1, b2, *e, &f))
            best = KeepCloser(best, f, *e, pair);
    }
    for (const CVector* e : {&b1, &b2}) {
        CVector f = a1;
        if (FootOnSegment(a1, a2, *e, &f))
            best = KeepCloser(best, *e, f, pair);
    }
    for (const CVector* e : {&b1, &b2})
        for (const CVector* g : {&a1, &a2})
            best = KeepCloser(best, *e, *g, pair);
    return best;
}

// The point of the arc's circle nearest to q (toward q from the centre, for q outside the
// circle or inside it), when on the arc. The radius is taken unsigned: with the signed radius
// a clockwise arc would offer the point on the far side of its centre and miss its nearest
// point.
bool CirclePointToward(CArc_type& arc, const CVector& q, CVector* out)
{
    const CVector c = Arc_Centre(arc);
    // With centre (0,0), radius -5 and q (8,0), the unsigned radius gives (5,0), 3 away; the
    // signed one would give (-5,0), 13 away.
    const double r = std::fabs(arc.GetRadius());
    const CVector v = q - c;
    const double len = v.Length();
    // At the centre no direction exists, so there is no candidate here. PointArc still gets the
    // right distance from the arc's ends, which lie one radius away.
    if (len <= 0.0)
        return false;
    const CVector p = c + v * (r / len);
    if (!InArc(arc, p))
        return false;
    *out = p;
    return true;
}

// Projection of p onto the arc, when on it.
bool ArcProjection(CArc_type& arc, const CVector& p, CVector* out)
{
    CVector f = arc.GetStart();
    arc.ProjectPoint(&p, &f, nullptr, nullptr);
    if (!InArc(arc, f))
        return false;
    *out = f;
    return true;
}

double PointArc(double best, const CVector& p, CArc_type& arc, CVector* pair)
{
    CVector q;
    if (ArcProjection(arc, p, &q))
        best = KeepCloser(best, q, p, pair);
    if (CirclePointToward(arc, p, &q))
        best = KeepCloser(best, q, p, pair);
    best = KeepCloser(best, arc.GetStart(), p, pair);
    CVector e = Elem_EndPoint(arc);
    best = KeepCloser(best, e, p, pair);
    return best;
}

double SegmentArc(double best, const CVector& a, const CVector& b, CArc_type& arc, CVector* pair)
{
    CVector q;
    for (const CVector* e : {&a, &b})
        if (ArcProjection(arc, *e, &q))
            best = KeepCloser(best, q, *e, pair);
    const CVector as = arc.GetStart(), ae = Elem_EndPoint(arc);
    for (const CVector* e : {&as, &ae}) {
        CVector f = a;
        if (FootOnSegment(a, b, *e, &f))
            best = KeepCloser(best, *e, f, pair);
    }
    // The pair in the middle of both elements lies on the perpendicular from the centre to the
    // segment. For a circle of radius 5 about (0,0) and the segment (-10,8)-(10,8), the foot is
    // (0,8) and the arc point (0,5), giving 3; the segment's ends alone would give about 7.8.
    CVector foot = a;
    if (FootOnSegment(a, b, Arc_Centre(arc), &foot) && CirclePointToward(arc, foot, &q))
        best = KeepCloser(best, q, foot, pair);
    for (const CVector* e : {&as, &ae})
        for (const CVector* g : {&a, &b})
            best = KeepCloser(best, *e, *g, pair);
    return best;
}

const CPolyline_type* PolylineOf(CGraphicElem& e)
{
    // The polyline stays with its element and must not be deleted by the caller. Null means that
    // the element has none to offer.
    if (e.GetType() == 8)
        if (CSpline_type* s = dynamic_cast<CSpline_type*>(&e))
            return s->GetPolyline();
    if (e.GetType() == 4)
        return dynamic_cast<CPolyline_type*>(&e);
    return nullptr;
}

}

// ---------------------------------------------------------------------------------------
// Pair routines

double CPoint_type::DistanceToPoint(const CPoint_type& other, CVector* pair)
{
    return KeepCloser(GEOM_UNSET, m_Pos, other.m_Pos, pair);
}

double CPoint_type::DistanceToSegment(const CSegment_type& seg, CVector* pair)
{
    return PointSegment(GEOM_UNSET, m_Pos, seg.GetStart(), seg.GetEnd(), pair);
}

double CPoint_type::DistanceToPolyline(const CPolyline_type& poly, CVector* pair)
{
    double best = GEOM_UNSET;
    const CVector* p = poly.GetPointArray();
    for (UINT i = 1; i < poly.GetCount(); ++i)
        best = PointSegment(best, m_Pos, p[i - 1], p[i], pair);
    return best;
}

double CSegment_type::DistanceToSegment(const CSegment_type& other, CVector* pair)
{
    return SegmentSegment(GEOM_UNSET, m_Start, m_End, other.m_Start, other.m_End, pair);
}

double CSegment_type::DistanceToPolyline(const CPolyline_type& poly, CVector* pair)
{
    double best = GEOM_UNSET;
    const CVector* p = poly.GetPointArray();
    for (UINT i = 1; i < poly.GetCount(); ++i)
        best = SegmentSegment(best, m_Start, m_End, p[i - 1], p[i], pair);
    return best;
}

double CPolyline_type::DistanceToPolyline(const CPolyline_type& other, CVector* pair)
{
    double best = GEOM_UNSET;
    const CVector* o = other.GetPointArray();
    for (UINT i = 1; i < m_Count; ++i)
        for (UINT j = 1; j < other.GetCount(); ++j)
            best = SegmentSegment(best, m_Points[i - 1], m_Points[i], o[j - 1], o[j], pair);
    return best;
}

double Dist_PointArc(const CVector& p, CArc_type& arc, CVector* pair)
{
    return PointArc(GEOM_UNSET, p, arc, pair);
}

double Dist_SegmentArc(const CSegment_type& seg, CArc_type& arc, CVector* pair)
{
    return SegmentArc(GEOM_UNSET, seg.GetStart(), seg.GetEnd(), arc, pair);
}

double Dist_ArcArc(CArc_type& a, CArc_type& b, CVector* pair)
{
    // Each end against the other arc, then the interior pairs: these face each other across
    // the line of centres, the point of each circle nearer to or farther from the other
    // centre (nested circles take the far side). The candidates are the same whatever the
    // order of the arguments.
    double best = GEOM_UNSET;
    CVector q;
    const CVector as = a.GetStart(), ae = Elem_EndPoint(a), bs = b.GetStart(), be = Elem_EndPoint(b);
    for (const CVector* e : {&as, &ae})
        if (CirclePointToward(b, *e, &q))
            best = KeepCloser(best, q, *e, pair);
    for (const CVector* e : {&bs, &be})
        if (CirclePointToward(a, *e, &q))
            best = KeepCloser(best, *e, q, pair);
    const CVector ca = Arc_Centre(a), cb = Arc_Centre(b);
    CVector u = cb - ca;
    // Concentric arcs have no line of centres, and normalizing a zero vector must be avoided.
    // Where their sweeps overlap, an end of one faces the other arc, so the end tests above
    // already give the difference of the radii.
    if (u.Length() > 0.0) {
        u.Normalize();
        const double ra = std::fabs(a.GetRadius()), rb = std::fabs(b.GetRadius());
        // Centres (0,0) and (20,0) with radii 5 and 3 pair (5,0) with (17,0), signs +1 and -1,
        // giving 12. For a circle of radius 3 about (2,0) inside one of radius 10 about (0,0),
        // both signs are +1: (10,0) and (5,0), giving 5.
        for (double sa : {1.0, -1.0}) {
            const CVector pa = ca + u * (sa * ra);
            if (!InArc(a, pa))
                continue;
            for (double sb : {1.0, -1.0}) {
                const CVector pb = cb + u * (sb * rb);
                if (InArc(b, pb))
                    best = KeepCloser(best, pb, pa, pair);
            }
        }
    }
    for (const CVector* e : {&bs, &be})
        for (const CVector* g : {&as, &ae})
            best = KeepCloser(best, *e, *g, pair);
    return best;
}

double Dist_ArcPolyline(CArc_type& arc, const CPolyline_type& poly, CVector* pair)
{
    double best = GEOM_UNSET;
    const CVector* p = poly.GetPointArray();
    for (UINT i = 1; i < poly.GetCount(); ++i)
        best = SegmentArc(best, p[i - 1], p[i], arc, pair);
    return best;
}

// ---------------------------------------------------------------------------------------
// Shortest distance

double Elem_Distance(CGraphicElem& a, CGraphicElem& b, CVector* pair)
{
    CGeometrie* ga = AsGeom(&a);
    CGeometrie* gb = AsGeom(&b);
    if (!ga || !gb)
        return GEOM_UNSET;
    CVector* pts = nullptr;
    // This must precede the routines, which miss crossings. A point counts only when it lies on
    // both elements within GEOM_TOL. Two types without a routine can still get 0 here.
    const int n = Elem_Intersect(a, b, &pts);
    for (int i = 0; i < n; ++i) {
        const CVector p = pts[i];
        if (ga->IsPointOn(&p, 0, GEOM_TOL) != 0 && gb->IsPointOn(&p, 0, GEOM_TOL) != 0) {
            if (pair)
                pair[0] = pair[1] = p;
            return 0.0;
        }
    }
    // A spline takes part through its polyline, whatever its kind.
    auto kind = [](CGraphicElem& e) {
        const int t = e.GetType();
        return t == 8 ? 4 : t;
    };
    const int ta = kind(a), tb = kind(b);
    const CPolyline_type* pa = ta == 4 ? PolylineOf(a) : nullptr;
    const CPolyline_type* pb = tb == 4 ? PolylineOf(b) : nullptr;
    // Without this return the cases below would dereference a null polyline.
    if ((ta == 4 && !pa) || (tb == 4 && !pb))
        return GEOM_UNSET;
    auto pt = [](CGraphicElem& e) -> CPoint_type& { return static_cast<CPoint_type&>(e); };
    auto seg = [](CGraphicElem& e) -> CSegment_type& { return static_cast<CSegment_type&>(e); };
    auto arc = [](CGraphicElem& e) -> CArc_type& { return static_cast<CArc_type&>(e); };
    // The tens digit is the kind of a, the units digit that of b: an arc against a spline gives 3
    // x 10 + 4 = 34. Which element pair[0] lies on depends on the routine: for two points it is a,
    // for two segments b, and for a point with a segment the segment, whichever argument that was.
    // Callers must not assume that it belongs to a.
    switch (ta * 10 + tb) {
    case 11: return pt(a).DistanceToPoint(pt(b), pair);
    case 12: return pt(a).DistanceToSegment(seg(b), pair);
    case 21: return pt(b).DistanceToSegment(seg(a), pair);
    case 14: return pt(a).DistanceToPolyline(*pb, pair);
    case 41: return pt(b).DistanceToPolyline(*pa, pair);
    case 22: return seg(a).DistanceToSegment(seg(b), pair);
    case 24: return seg(a).DistanceToPolyline(*pb, pair);
    case 42: return seg(b).DistanceToPolyline(*pa, pair);
    case 13: return Dist_PointArc(pt(a).GetPosition(), arc(b), pair);
    case 31: return Dist_PointArc(pt(b).GetPosition(), arc(a), pair);
    case 23: return Dist_SegmentArc(seg(a), arc(b), pair);
    case 32: return Dist_SegmentArc(seg(b), arc(a), pair);
    case 33: return Dist_ArcArc(arc(a), arc(b), pair);
    case 34: return Dist_ArcPolyline(arc(a), *pb, pair);
    case 43: return Dist_ArcPolyline(arc(b), *pa, pair);
    // The cast is needed because DistanceToPolyline is not const, though it only reads the points
    // and their count.
    case 44: return const_cast<CPolyline_type*>(pa)->DistanceToPolyline(*pb, pair);
    default:
        // No routine for this pair: no distance found (not "touching").
        return GEOM_UNSET;
    }
}

// ---------------------------------------------------------------------------------------
// Continuation and merge

BYTE CGeometrie::IsMergeableWith(CGeometrie& other, double distance, double* out)
{
    const BYTE t = GetType();
    if (t != other.GetType())
        return 0;
    switch (t) {
    case 1:
        return Elem_StartPoint(*this).Dist(Elem_StartPoint(other)) < GEOM_TOL ? 1 : 0;
    case 2:
        // Parallel alone does not mean on one line; Elem_Merge adds the shared end point that
        // makes it so.
        return static_cast<CSegment_type*>(this)->IsParallelTo(static_cast<CSegment_type&>(other)) ? 1 : 0;
    case 3:
        return static_cast<CArc_type*>(this)->IsConcentric(static_cast<CArc_type&>(other), distance, out) ? 1 : 0;
    default:
        return 0;
    }
}

bool Elem_Merge(CGeometrie& a, CGeometrie& b)
{
    // On success a takes over the far end of b, and b itself is left as it is. When false is
    // returned, no end of a has been moved.
    if (a.GetType() != b.GetType() || a.IsContourElement() == 0 || !a.IsMergeableWith(b, 0.0, nullptr))
        return false;
    const CVector pa = Elem_StartPoint(a), pb = Elem_EndPoint(a), pc = Elem_StartPoint(b), pd = Elem_EndPoint(b);
    auto meet = [](const CVector& p, const CVector& q) { return p.Dist2(q) < GEOM_TOL2; };
    if (a.GetType() == 3) {
        CArc_type& arc = static_cast<CArc_type&>(a);
        if (meet(pa, pc)) {
            if (meet(pb, pd))
                arc.SetFullCircle();
            else
                a.SetStartPoint(pd.x, pd.y, pd.z);
            return true;
        }
        if (meet(pa, pd)) {
            // Two arcs that meet at both ends close the circle. Moving the start instead would put
            // it on the arc's own end and leave the sweep ambiguous.
            if (meet(pb, pc))
                arc.SetFullCircle();
            else
                a.SetStartPoint(pc.x, pc.y, pc.z);
            return true;
        }
    } else {
        if (meet(pa, pc)) {
            a.SetStartPoint(pd.x, pd.y, pd.z);
            return true;
        }
        if (meet(pa, pd)) {
            a.SetStartPoint(pc.x, pc.y, pc.z);
            return true;
        }
    }
    // For a (0,0)-(10,0) and b (10,0)-(25,0) the end of a moves to (25,0). The next test handles b
    // given the other way round, (25,0)-(10,0), with the same result.
    if (meet(pb, pc)) {
        a.SetEndPoint(pd.x, pd.y, pd.z);
        return true;
    }
    if (meet(pb, pd)) {
        a.SetEndPoint(pc.x, pc.y, pc.z);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------
// Offsets

bool CSegment_type::IsOffsetOf(const CSegment_type& other, double distance, double* out)
{
    const CVector d1 = m_Start - m_End, d2 = other.m_Start - other.m_End;
    if (!(std::fabs(d1.y * d2.x - d1.x * d2.y) < GEOM_TOL))
        return false;
    // GEOM_UNSET as the distance accepts a parallel at whatever distance; the projection is then
    // needed only if the caller wants the value in out.
    const bool any = IsEqual(distance, GEOM_UNSET);
    if (any && !out)
        return true;
    CVector foot = m_Start;
    ProjectPoint(&other.m_Start, &foot, nullptr, nullptr);
    const double d = foot.DistXY(other.m_Start);
    // Written before the comparison, so out holds the measured distance even when the answer is
    // false. For (0,0)-(10,0) and (2,3)-(8,3) it is 3: true for a distance of 3, false for 5. It
    // has no sign and does not tell the side.
    if (out)
        *out = d;
    if (any)
        return true;
    return IsEqual(d, distance);
}

BYTE Elem_IsOffsetOf(CGeometrie& a, CGeometrie& b, double distance, double* out)
{
    const BYTE t = a.GetType();
    if (t != b.GetType())
        return 0;
    switch (t) {
    // For points the requested distance is not read and out is not written; they match when they
    // coincide in X and Y.
    case 1:
        return Elem_StartPoint(a).DistXY(Elem_StartPoint(b)) < GEOM_TOL ? 1 : 0;
    case 2:
        return static_cast<CSegment_type&>(a).IsOffsetOf(static_cast<CSegment_type&>(b), distance, out) ? 1 : 0;
    case 3:
        return static_cast<CArc_type&>(a).IsSameCircleXY(static_cast<CArc_type&>(b), distance, out) ? 1 : 0;
    default:
        return 0;
    }
}

bool Elem_IsEqual(CGeometrie& a, CGeometrie& b, double tol, double* out)
{
    if (a.GetType() != b.GetType())
        return false;
    if (a.GetType() == 3)
        return static_cast<CArc_type&>(a).IsSameCircleXY(static_cast<CArc_type&>(b), 0.0, out);
    return Elem_IsOffsetOf(a, b, tol, out) != 0;
}

// ---------------------------------------------------------------------------------------
// Tangent-circle tests

bool ArcList_HasCircle(double cx, double cy, double r, const CGraphicElemList& list)
{
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        CArc_type* arc = dynamic_cast<CArc_type*>(list.GetNext(pos));
        if (!arc)
            continue;
        const CVector c = Arc_Centre(*arc);
        // The arc's radius is compared unsigned, so a clockwise arc of radius -5 matches r = 5; r
        // itself must be given positive. Only X and Y of the centre count, whatever the height.
        if (std::fabs(c.x - cx) <= GEOM_TOL && std::fabs(c.y - cy) <= GEOM_TOL
            && std::fabs(std::fabs(arc->GetRadius()) - r) <= GEOM_TOL)
            return true;
    }
    return false;
}

bool IsNewTangentCircle(const CGraphicElemList& list, double cx, double cy, double r,
                        CGeometrie* const elems[3], const CVector refs[3])
{
    // A circle already in the list is refused first, so the same solution reached twice is kept
    // once.
    if (ArcList_HasCircle(cx, cy, r, list))
        return false;
    const CVector c(cx, cy, 0.0);
    for (int i = 0; i < 3; ++i) {
        if (!elems[i])
            return false;
        // Tangent means that the foot of the centre on the element lies exactly r away, within
        // GEOM_TOL. For r = 3 and a line along y = 0, the centre (5,3) has its foot at (5,0) and
        // passes; (5,4) measures 4 and fails. All three elements must pass, each with its own
        // reference point.
        CVector foot = c;
        elems[i]->ProjectPoint(&c, &foot, &refs[i], &r);
        if (std::fabs(c.DistXY(foot) - r) > GEOM_TOL)
            return false;
    }
    return true;
}
