#include "geometry/Intersect.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include <sisl.h>

#include "geometry/Arc_type.h"
#include "geometry/IntersectArray.h"
#include "geometry/Polyline_type.h"
#include "geometry/Predicates.h"
#include "geometry/Segment_type.h"
#include "geometry/SislCurve.h"
#include "geometry/Spline_type.h"

namespace {

// How near two contact points of one pair stand for the same contact.
constexpr double SAME_CONTACT = 0.01;

bool Ensure(CVector** array, int* capacity, int count)
{
    return GrowIntersections(array, capacity, count);
}

// Appends p at index count, growing the array; false when memory runs out.
bool Append(CVector** array, int* capacity, int& count, const CVector& p)
{
    if (!Ensure(array, capacity, count + 1))
        return false;
    (*array)[count++] = p;
    return true;
}

// Class groups of the dispatchers: 2 segment, 3 arc, 4 polyline (a point-defined spline
// through its polyline), 8 spline; 0 anything else.
int Group(CGraphicElem& e, CPolyline_type** poly)
{
    *poly = nullptr;
    // Only segments report type 2 and only arcs type 3.
    switch (e.GetType()) {
    case 2:
        return 2;
    case 3:
        return 3;
    case 4:
        *poly = dynamic_cast<CPolyline_type*>(&e);
        return *poly ? 4 : 0;
    case 8: {
        CSpline_type* s = dynamic_cast<CSpline_type*>(&e);
        if (!s)
            return 0;
        if (s->IsPointDefined()) {
            *poly = s->GetPolyline();
            return *poly ? 4 : 0;
        }
        return 8;
    }
    default:
        return 0;
    }
}

// The midpoint of the closest points of the lines p0p1 and q0q1 in space; false when a line
// has no direction (its ends the same to their last digits) or the lines are parallel (the
// sine of their angle below 1e-10). Unlike NearestPointLines3D, a segment shorter than the
// tolerance still has its line.
bool LinesMidpoint(const CVector& p0, const CVector& p1, const CVector& q0, const CVector& q1, CVector* out)
{
    const CVector u = p1 - p0, v = q1 - q0, w = q0 - p0;
    const double lu = u.Length(), lv = v.Length();
    const double digits = 1e-13 * (1.0 + p0.Length() + q0.Length());
    if (!(lu > digits) || !(lv > digits))
        return false;
    // By cross products, which keep their digits for nearly parallel lines.
    const CVector n = u.Cross(v);
    const double det = n.Dot(n);
    if (!(det > 1e-20 * lu * lu * lv * lv))
        return false;
    const double sp = w.Cross(v).Dot(n) / det, tq = w.Cross(u).Dot(n) / det;
    *out = (p0 + u * sp + q0 + v * tq) * 0.5;
    return true;
}

// p lies within the tolerance of the element's support in space: a segment's line, an arc's
// circle.
bool OnSupport(CGraphicElem& e, const CVector& p)
{
    if (e.GetType() == 2) {
        const CSegment_type& s = static_cast<CSegment_type&>(e);
        return DistPointLine3D(p, s.GetStart(), s.GetEnd()) < GEOM_TOL;
    }
    CVector q = p;
    static_cast<CArc_type&>(e).ProjectPoint2(&p, &q);
    return q.Dist(p) < GEOM_TOL;
}

int SegmentCircle(CSegment_type& s, CArc_type& a, CVector** array, int* capacity)
{
    if (!Ensure(array, capacity, 2))
        return 0;
    return s.IntersectCircle(a, *array);
}

// Midpoint of the closest points of the segment's line and each edge's line.
int SegmentLinePolyline(CSegment_type& s, const CPolyline_type& p, CVector** array, int* capacity)
{
    int count = 0;
    const CVector* pts = p.GetPointArray();
    for (UINT i = 1; i < p.GetCount(); ++i) {
        CVector m;
        if (!LinesMidpoint(s.GetStart(), s.GetEnd(), pts[i - 1], pts[i], &m))
            continue;
        if (!Append(array, capacity, count, m))
            break;
    }
    return count;
}

int PolylinesAlt(const CPolyline_type& outer, const CPolyline_type& inner, CVector** array, int* capacity)
{
    int count = 0;
    const CVector* a = outer.GetPointArray();
    const CVector* b = inner.GetPointArray();
    for (UINT i = 1; i < outer.GetCount(); ++i)
        for (UINT j = 1; j < inner.GetCount(); ++j) {
            CVector m;
            if (!LinesMidpoint(a[i - 1], a[i], b[j - 1], b[j], &m))
                continue;
            if (PointOnSegment3D(a[i - 1], a[i], m, 0, GEOM_TOL) == 0
                || PointOnSegment3D(b[j - 1], b[j], m, 0, GEOM_TOL) == 0)
                continue;
            if (!Append(array, capacity, count, m))
                return count;
        }
    return count;
}

}

// ---------------------------------------------------------------------------------------
// Pair routines of the element classes

int CSegment_type::IntersectPolyline(const CPolyline_type& poly)
{
    CVector** array = IntersectionArray();
    int* capacity = IntersectionCapacity();
    int count = 0;
    const CVector* pts = poly.GetPointArray();
    const double dx1 = m_End.x - m_Start.x, dy1 = m_End.y - m_Start.y;
    for (UINT i = 1; i < poly.GetCount(); ++i) {
        const CVector& a = pts[i - 1];
        const CVector& b = pts[i];
        const double dx2 = b.x - a.x, dy2 = b.y - a.y;
        const double det = dx1 * dy2 - dy1 * dx2;
        if (std::fabs(det) < 5e-8)
            continue;
        // Parameter along the edge of the crossing with this segment's line.
        const double t = (dx1 * (m_Start.y - a.y) - dy1 * (m_Start.x - a.x)) / det;
        if (t < 0.0 || t > 1.0)
            continue;
        CVector p;
        LerpPoint(a, b, t, &p);
        if (!Append(array, capacity, count, p))
            break;
    }
    return count;
}

int CPolyline_type::IntersectPolyline(const CPolyline_type& other)
{
    CVector** array = IntersectionArray();
    int* capacity = IntersectionCapacity();
    int count = 0;
    const CVector* o = other.GetPointArray();
    for (UINT i = 1; i < other.GetCount(); ++i)
        for (UINT j = 1; j < m_Count; ++j) {
            CVector p;
            if (IntersectLines2D(o[i - 1], o[i], m_Points[j - 1], m_Points[j], &p) == 0)
                continue;
            if (PointOnSegment3D(o[i - 1], o[i], p, 0, GEOM_TOL) == 0
                || PointOnSegment3D(m_Points[j - 1], m_Points[j], p, 0, GEOM_TOL) == 0)
                continue;
            if (!Append(array, capacity, count, p))
                return count;
        }
    return count;
}

int CSpline_type::IntersectSegment(CSegment_type& seg, CVector** array, int* capacity)
{
    const CVector s = seg.GetStart(), e = seg.GetEnd();
    if (s.Dist(e) < GEOM_TOL)
        return 0;
    CVector lo, hi;
    GetLocalBox(&lo, &hi);
    // The box comes from the polyline sampled at chord tolerance 0.01: the curve may stand out
    // of it by that much, and a line cut exactly at the box would end on the curve's extreme
    // point, where the spline routine then misses crossings further in. The box is widened.
    const double margin = 0.01 + 1e-3 * (hi - lo).Length();
    lo = lo - CVector(margin, margin, margin);
    hi = hi + CVector(margin, margin, margin);
    // The supporting line, long enough to cross the whole box, then cut to its X range.
    CVector d = e - s;
    d.Normalize();
    const CVector mid = (lo + hi) * 0.5;
    const double reach = (hi - lo).Length() + (mid - s).Length() + 1.0;
    CVector foot = s + d * (mid - s).Dot(d);
    CVector p1 = foot + d * reach, p2 = foot - d * reach;
    if (p1.x < p2.x)
        std::swap(p1, p2);
    CVector q1 = p1, q2 = p2;
    if (std::fabs(d.x) > 0.0 || std::fabs(d.y) > 0.0)
        ClipLineXRange(p1, p2, hi, lo, &q1, &q2);
    if (q1.Dist(q2) < GEOM_TOL)
        q1 = p1, q2 = p2;
    double a[3] = {q1.x, q1.y, q1.z}, b[3] = {q2.x, q2.y, q2.z};
    double endPar = 0.0;
    int st = 0;
    CSislCurve line;
    s1602(a, b, 3, 3, 0.0, &endPar, line.Out(), &st);
    if (st < 0 || !line)
        return 0;
    CSpline_type straight;
    straight.SetDefinition(line.Release());
    return IntersectSpline(straight, array, capacity);
}

int CSpline_type::IntersectPolylineInto(CPolyline_type& poly, CVector** array, int* capacity)
{
    int count = 0;
    const CVector* pts = poly.GetPointArray();
    CVector* tmp = nullptr;
    int tmpCap = 0;
    for (UINT i = 1; i < poly.GetCount(); ++i) {
        CSegment_type edge(pts[i - 1], pts[i]);
        const int n = IntersectSegment(edge, &tmp, &tmpCap);
        for (int k = 0; k < n; ++k) {
            if (PointOnSegment3D(pts[i - 1], pts[i], tmp[k], 0, GEOM_TOL) == 0)
                continue;
            if (!Append(array, capacity, count, tmp[k])) {
                std::free(tmp);
                return count;
            }
        }
    }
    std::free(tmp);
    return count;
}

int CSpline_type::IntersectPolyline(CPolyline_type& poly)
{
    return IntersectPolylineInto(poly, IntersectionArray(), IntersectionCapacity());
}

// ---------------------------------------------------------------------------------------
// Dispatchers

int Elem_Intersect(CGraphicElem& a, CGraphicElem& b, CVector** out)
{
    CVector** array = IntersectionArray();
    int* capacity = IntersectionCapacity();
    Ensure(array, capacity, 2);
    if (out)
        *out = *array;
    CPolyline_type *pa = nullptr, *pb = nullptr;
    const int ga = Group(a, &pa), gb = Group(b, &pb);
    if (ga == 0 || gb == 0 || !*array)
        return 0;
    int n = 0;
    auto seg = [](CGraphicElem& e) -> CSegment_type& { return static_cast<CSegment_type&>(e); };
    auto arc = [](CGraphicElem& e) -> CArc_type& { return static_cast<CArc_type&>(e); };
    auto spl = [](CGraphicElem& e) -> CSpline_type& { return static_cast<CSpline_type&>(e); };
    switch (ga * 10 + gb) {
    case 22:
        n = seg(a).IntersectSupport(seg(b), array) ? 1 : 0;
        break;
    case 23: n = SegmentCircle(seg(a), arc(b), array, capacity); break;
    case 32: n = SegmentCircle(seg(b), arc(a), array, capacity); break;
    case 24: n = seg(a).IntersectPolyline(*pb); break;
    case 42: n = seg(b).IntersectPolyline(*pa); break;
    case 28: n = spl(b).IntersectSegment(seg(a), array, capacity); break;
    case 82: n = spl(a).IntersectSegment(seg(b), array, capacity); break;
    case 33:
        if (Ensure(array, capacity, 2))
            n = arc(a).IntersectCircle(arc(b), *array);
        break;
    case 34: n = arc(a).IntersectPolyline(*pb, array, capacity); break;
    case 43: n = arc(b).IntersectPolyline(*pa, array, capacity); break;
    case 38: n = spl(b).IntersectArc(arc(a), array, capacity); break;
    case 83: n = spl(a).IntersectArc(arc(b), array, capacity); break;
    case 44: n = pb->IntersectPolyline(*pa); break;
    case 48: n = spl(b).IntersectPolyline(*pa); break;
    case 84: n = spl(a).IntersectPolyline(*pb); break;
    case 88: n = spl(a).IntersectSpline(spl(b), array, capacity); break;
    default: break;
    }
    if (out)
        *out = *array;
    return n;
}

int Elem_Intersect_Alt(CGraphicElem& a, CGraphicElem& b, CVector** out)
{
    CVector** array = IntersectionArray();
    int* capacity = IntersectionCapacity();
    Ensure(array, capacity, 2);
    if (out)
        *out = *array;
    CPolyline_type *pa = nullptr, *pb = nullptr;
    const int ga = Group(a, &pa), gb = Group(b, &pb);
    if (ga == 0 || gb == 0 || !*array)
        return 0;
    auto seg = [](CGraphicElem& e) -> CSegment_type& { return static_cast<CSegment_type&>(e); };
    auto arc = [](CGraphicElem& e) -> CArc_type& { return static_cast<CArc_type&>(e); };
    auto spl = [](CGraphicElem& e) -> CSpline_type& { return static_cast<CSpline_type&>(e); };
    auto asSpline = [](CArc_type& e) { return std::unique_ptr<CSpline_type>(e.ToSpline()); };
    int n = 0;
    switch (ga * 10 + gb) {
    case 22: {
        CVector m;
        if (LinesMidpoint(seg(a).GetStart(), seg(a).GetEnd(), seg(b).GetStart(), seg(b).GetEnd(), &m)) {
            (*array)[0] = m;
            n = 1;
        }
        break;
    }
    case 23:
    case 32: {
        CSegment_type& s = seg(ga == 2 ? a : b);
        if (auto sp = asSpline(arc(ga == 3 ? a : b)))
            n = sp->IntersectSegment(s, array, capacity);
        break;
    }
    case 24: n = SegmentLinePolyline(seg(a), *pb, array, capacity); break;
    case 42: n = SegmentLinePolyline(seg(b), *pa, array, capacity); break;
    case 28: n = spl(b).IntersectSegment(seg(a), array, capacity); break;
    case 82: n = spl(a).IntersectSegment(seg(b), array, capacity); break;
    case 33: {
        auto s1 = asSpline(arc(a));
        if (!s1)
            break;
        auto s2 = asSpline(arc(b));
        if (!s2)
            break;
        n = s1->IntersectSpline(*s2, array, capacity);
        break;
    }
    case 34:
    case 43: {
        CPolyline_type* p = ga == 4 ? pa : pb;
        if (auto sp = asSpline(arc(ga == 3 ? a : b)))
            n = sp->IntersectPolylineInto(*p, array, capacity);
        break;
    }
    case 38: n = spl(b).IntersectArc(arc(a), array, capacity); break;
    case 83: n = spl(a).IntersectArc(arc(b), array, capacity); break;
    case 44: n = PolylinesAlt(*pa, *pb, array, capacity); break;
    case 48: n = spl(b).IntersectPolylineInto(*pa, array, capacity); break;
    case 84: n = spl(a).IntersectPolylineInto(*pb, array, capacity); break;
    case 88: n = spl(a).IntersectSpline(spl(b), array, capacity); break;
    default: break;
    }
    // Segments and arcs in their spline forms: a contact SISL misses (one of 20 000 random
    // transversal crossings of a segment and an arc) is found by the exact routine and added,
    // and an exact point both elements accept stands for SISL's points within 0.01 of it
    // (along a flat tangency SISL's may lie that far off; at a small arc's tangency it gave
    // the arc's start, or two points for one contact). SISL's points off a support by the
    // tolerance go (the spline form of an arc of radius 0.001 far from the origin is that far
    // from the arc).
    const int pair = ga * 10 + gb;
    if (pair == 23 || pair == 32 || pair == 33) {
        std::vector<CVector> got(*array, *array + std::max(0, n));
        CVector* exact = nullptr;
        const int m = Elem_Intersect(a, b, &exact);
        std::vector<CVector> sure;
        auto* ea = static_cast<CGeometrie*>(&a);
        auto* eb = static_cast<CGeometrie*>(&b);
        for (int i = 0; i < m; ++i) {
            CVector q = exact[i];
            if (ea->IsPointOn(&q, 0, GEOM_TOL) != 0 && eb->IsPointOn(&q, 0, GEOM_TOL) != 0)
                sure.push_back(exact[i]);
        }
        n = 0;
        for (const CVector& g : sure)
            if (!Append(array, capacity, n, g))
                break;
        for (const CVector& g : got) {
            if (!OnSupport(a, g) || !OnSupport(b, g))
                continue;
            bool known = false;
            for (const CVector& q : sure)
                known = known || g.Dist(q) < SAME_CONTACT;
            if (!known && !Append(array, capacity, n, g))
                break;
        }
    }
    if (out)
        *out = *array;
    return n;
}
