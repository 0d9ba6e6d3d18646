#include "milling/SourceReach.h"

#include <algorithm>
#include <cmath>

#include "expressions/RecordReaders.h"
#include "geometry/Arc_type.h"
#include "geometry/ElemDistance.h"
#include "geometry/Segment_type.h"

namespace {

// Squared gap between two boxes (0 when they meet).
double BoxGap2(const CVector& amin, const CVector& amax, const CVector& bmin, const CVector& bmax)
{
    const double dx = std::max({bmin.x - amax.x, 0.0, amin.x - bmax.x});
    const double dy = std::max({bmin.y - amax.y, 0.0, amin.y - bmax.y});
    const double dz = std::max({bmin.z - amax.z, 0.0, amin.z - bmax.z});
    return dx * dx + dy * dy + dz * dz;
}

// Squared distance between the segments ab and cd (in space): the closest points of the two
// lines, each clamped to its segment and the other taken again onto its own.
double SegmentGap2(const CVector& a, const CVector& b, const CVector& c, const CVector& d)
{
    const CVector u = b - a, v = d - c, w = a - c;
    const double uu = u.Dot(u), vv = v.Dot(v), uv = u.Dot(v), uw = u.Dot(w), vw = v.Dot(w);
    const double den = uu * vv - uv * uv;
    double s = 0.0, t = 0.0;
    if (uu <= 0.0 && vv <= 0.0) {
        s = t = 0.0;
    } else if (uu <= 0.0) {
        t = std::clamp(vw / vv, 0.0, 1.0);
    } else if (vv <= 0.0) {
        s = std::clamp(-uw / uu, 0.0, 1.0);
    } else {
        s = den > 1e-14 * uu * vv ? std::clamp((uv * vw - vv * uw) / den, 0.0, 1.0) : 0.0;
        t = (uv * s + vw) / vv;
        if (t < 0.0) {
            t = 0.0;
            s = std::clamp(-uw / uu, 0.0, 1.0);
        } else if (t > 1.0) {
            t = 1.0;
            s = std::clamp((uv - uw) / uu, 0.0, 1.0);
        }
    }
    const CVector g = w + u * s - v * t;
    return g.Dot(g);
}

// Squared distance from p to the segment ab.
double PointGap2(const CVector& p, const CVector& a, const CVector& b)
{
    const CVector u = b - a, w = p - a;
    const double uu = u.Dot(u);
    const double t = uu > 0.0 ? std::clamp(w.Dot(u) / uu, 0.0, 1.0) : 0.0;
    const CVector g = w - u * t;
    return g.Dot(g);
}

// A lower bound of the distance between e (a segment or an arc) and the circle of the arc a:
// every point of e lies between lo and hi from a's centre, and a point t from the centre lies
// at least |t - r| from the circle.
double CircleGap(CGeometrie& e, CArc_type& a)
{
    const CVector c = Arc_Centre(a);
    const double r = std::fabs(a.GetRadius());
    double lo = 0.0, hi = 0.0;
    if (e.GetType() == 2) {
        const CSegment_type& s = static_cast<CSegment_type&>(e);
        lo = std::sqrt(PointGap2(c, s.GetStart(), s.GetEnd()));
        hi = std::max(s.GetStart().Dist(c), s.GetEnd().Dist(c));
    } else {
        CArc_type& b = static_cast<CArc_type&>(e);
        const double k = Arc_Centre(b).Dist(c), rb = std::fabs(b.GetRadius());
        lo = std::fabs(k - rb);
        hi = k + rb;
    }
    return lo > r ? lo - r : hi < r ? r - hi : 0.0;
}

// A lower bound of the distance between the segment and the flat arc of less than half a
// turn (0 when none is found), in plan: the arc lies on its circle within the wedge of its
// ends about the centre. A point of the segment outside the wedge lies nearest to an end of
// the arc, so at least as far from it as the segment; the part within the wedge (widened a
// little) lies at least |t - r| from the circle, t its distance from the centre.
double SegmentArcGap(const CSegment_type& seg, CArc_type& arc)
{
    if (!arc.IsFlat())
        return 0.0;
    const CVector c = Arc_Centre(arc);
    auto flat = [&c](const CVector& p) { return CVector(p.x - c.x, p.y - c.y, 0.0); };
    const CVector s = flat(arc.GetStart()), e = flat(Elem_EndPoint(arc)), m = flat(arc.GetMiddle());
    const CVector a = flat(seg.GetStart()), b = flat(seg.GetEnd());
    auto cross = [](const CVector& u, const CVector& v) { return u.x * v.y - u.y * v.x; };
    const double sm = cross(s, m), me = cross(m, e), se = cross(s, e);
    if (!(sm * me > 0.0 && sm * se > 0.0))
        return 0.0;
    const double sense = sm > 0.0 ? 1.0 : -1.0;
    const double r = std::fabs(arc.GetRadius());
    // The segment's parameters within both sides of the wedge: sense x cross(s, p) and
    // sense x cross(p, e) at least minus the tolerance times the side's length.
    double t0 = 0.0, t1 = 1.0;
    auto clip = [&](double g0, double g1) {
        if (g0 >= 0.0 && g1 >= 0.0)
            return;
        if (g0 < 0.0 && g1 < 0.0) {
            t0 = 1.0;
            t1 = 0.0;
            return;
        }
        const double t = g0 / (g0 - g1);
        if (g0 < 0.0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
    };
    // The sweep widened by 1e-7 radians at least: the exact distance takes the sweep to
    // within 1e-8 of its ends.
    const double spread = 1e-7 * std::max(a.Length(), b.Length());
    const double ms = spread * s.Length(), mz = spread * e.Length();
    clip(sense * cross(s, a) + ms, sense * cross(s, b) + ms);
    clip(sense * cross(a, e) + mz, sense * cross(b, e) + mz);
    double gap = std::sqrt(std::min(PointGap2(s, a, b), PointGap2(e, a, b)));
    if (t0 <= t1) {
        const CVector p = a + (b - a) * t0, q = a + (b - a) * t1;
        const double lo = std::sqrt(PointGap2(CVector(0, 0, 0), p, q));
        const double hi = std::max(p.Length(), q.Length());
        gap = std::min(gap, lo > r ? lo - r : hi < r ? r - hi : 0.0);
    }
    return gap;
}

}  // namespace

CSourceReach::CSourceReach(const CGraphicElemList& source)
{
    m_Elems.reserve(static_cast<size_t>(source.GetCount()));
    for (POSITION pos = source.GetHeadPosition(); pos;)
        Add(AsGeom(source.GetNext(pos)));
    BuildGrid();
}

CSourceReach::CSourceReach(const std::vector<CGeometrie*>& source)
{
    m_Elems.reserve(source.size());
    for (CGeometrie* g : source)
        Add(g);
    BuildGrid();
}

void CSourceReach::BuildGrid()
{
    CVector lo(GEOM_UNSET, GEOM_UNSET, 0), hi(-GEOM_UNSET, -GEOM_UNSET, 0);
    int boxed = 0;
    for (size_t i = 0; i < m_Elems.size(); ++i) {
        const Elem& s = m_Elems[i];
        if (!s.boxed) {
            m_Unboxed.push_back(static_cast<int>(i));
            continue;
        }
        ++boxed;
        lo.Set(std::min(lo.x, s.min.x), std::min(lo.y, s.min.y), 0);
        hi.Set(std::max(hi.x, s.max.x), std::max(hi.y, s.max.y), 0);
    }
    m_Seen.assign(m_Elems.size(), 0);
    if (boxed == 0)
        return;
    // About two elements a cell along the outline, at most 256 cells a side.
    const double w = std::max(hi.x - lo.x, GEOM_TOL), h = std::max(hi.y - lo.y, GEOM_TOL);
    const int side = std::clamp(static_cast<int>(std::sqrt(static_cast<double>(boxed)) * 4.0), 1,
                                256);
    m_Cell = std::max(w, h) / side;
    m_GridMin = lo;
    m_Nx = std::clamp(Record_TruncToInt(std::ceil(w / m_Cell)), 1, 512);
    m_Ny = std::clamp(Record_TruncToInt(std::ceil(h / m_Cell)), 1, 512);
    // Counted, then filled: each cell's elements in their order.
    const size_t cells = static_cast<size_t>(m_Nx) * m_Ny;
    m_CellStart.assign(cells + 1, 0);
    auto forCells = [&](const Elem& s, auto&& f) {
        // NaN or huge values (a degenerate element) land in the first or the last cell.
        const int x0 = std::clamp(Record_TruncToInt((s.min.x - lo.x) / m_Cell), 0, m_Nx - 1);
        const int x1 = std::clamp(Record_TruncToInt((s.max.x - lo.x) / m_Cell), 0, m_Nx - 1);
        const int y0 = std::clamp(Record_TruncToInt((s.min.y - lo.y) / m_Cell), 0, m_Ny - 1);
        const int y1 = std::clamp(Record_TruncToInt((s.max.y - lo.y) / m_Cell), 0, m_Ny - 1);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                f(static_cast<size_t>(y) * m_Nx + x);
    };
    for (const Elem& s : m_Elems)
        if (s.boxed)
            forCells(s, [&](size_t c) { ++m_CellStart[c + 1]; });
    for (size_t c = 0; c < cells; ++c)
        m_CellStart[c + 1] += m_CellStart[c];
    m_CellItems.resize(static_cast<size_t>(m_CellStart[cells]));
    std::vector<int> fill(m_CellStart.begin(), m_CellStart.end() - 1);
    for (size_t i = 0; i < m_Elems.size(); ++i)
        if (m_Elems[i].boxed)
            forCells(m_Elems[i], [&](size_t c) { m_CellItems[fill[c]++] = static_cast<int>(i); });
}

void CSourceReach::Add(CGeometrie* g)
{
    if (!g)
        return;
    const BYTE type = g->GetType();
    Elem s{g, type, type == 8, false, CVector(0, 0, 0), CVector(0, 0, 0), CVector(0, 0, 0),
           CVector(0, 0, 0)};
    if (type == 2) {
        const CSegment_type& seg = static_cast<CSegment_type&>(*g);
        s.a = seg.GetStart();
        s.b = seg.GetEnd();
    }
    if (type == 2 || (type == 3 && g->IsFlat())) {
        // Flat within the tolerance: widened by it.
        const CVector tol(GEOM_TOL, GEOM_TOL, GEOM_TOL);
        g->GetLocalBox(&s.min, &s.max);
        s.min = s.min - tol;
        s.max = s.max + tol;
        s.boxed = true;
    } else if (type == 3) {
        // Any other arc lies in its whole sphere.
        CArc_type* arc = static_cast<CArc_type*>(g);
        const double r = std::fabs(arc->GetRadius());
        const CVector c = arc->GetCentre(), reach(r, r, r);
        s.min = c - reach;
        s.max = c + reach;
        s.boxed = true;
    }
    m_Elems.push_back(s);
}

bool CSourceReach::ElemReaches(const Elem& s, const CVector* points, int count,
                               const CVector& pmin, const CVector& pmax, double d,
                               double joinTolerance, double splineFactor) const
{
    const double tol =
        joinTolerance >= 0.0 ? joinTolerance : s.spline ? splineFactor * d : GEOM_TOL;
    const double reach = d - tol;
    if (reach <= 0.0)
        return false;
    // The gap between the points' box and the element's is a lower bound of every point's
    // distance to the element.
    if (s.boxed && BoxGap2(pmin, pmax, s.min, s.max) >= reach * reach)
        return false;
    double m = GEOM_UNSET;
    for (int k = 0; k < count; ++k) {
        CVector q(0, 0, 0);
        s.elem->NearestPoint(&points[k], &q);
        m = std::min(m, points[k].Dist(q));
    }
    return d > m + tol;
}

template <class Test>
bool CSourceReach::AnyNear(const CVector& pmin, const CVector& pmax, double d, Test&& test) const
{
    for (int i : m_Unboxed)
        if (test(m_Elems[i]))
            return true;
    if (m_CellStart.empty())
        return false;
    // The cells within the distance of the box; an element in several of them is tried once.
    if (++m_Stamp == 0) {
        std::fill(m_Seen.begin(), m_Seen.end(), 0);
        m_Stamp = 1;
    }
    auto cell = [this](double v, double lo, int n) {
        const double c = (v - lo) / m_Cell;
        return std::clamp(Record_TruncToInt(c), 0, n - 1);
    };
    if (pmax.x + d < m_GridMin.x || pmax.y + d < m_GridMin.y
        || pmin.x - d > m_GridMin.x + m_Nx * m_Cell || pmin.y - d > m_GridMin.y + m_Ny * m_Cell)
        return false;
    const int x0 = cell(pmin.x - d, m_GridMin.x, m_Nx), x1 = cell(pmax.x + d, m_GridMin.x, m_Nx);
    const int y0 = cell(pmin.y - d, m_GridMin.y, m_Ny), y1 = cell(pmax.y + d, m_GridMin.y, m_Ny);
    for (int y = y0; y <= y1; ++y) {
        // The cells of a row follow each other in the table: their items are one run.
        const size_t c0 = static_cast<size_t>(y) * m_Nx + x0, c1 = static_cast<size_t>(y) * m_Nx + x1;
        for (int k = m_CellStart[c0]; k < m_CellStart[c1 + 1]; ++k) {
            const int i = m_CellItems[static_cast<size_t>(k)];
            if (m_Seen[i] == m_Stamp)
                continue;
            m_Seen[i] = m_Stamp;
            if (test(m_Elems[i]))
                return true;
        }
    }
    return false;
}

namespace {

// The box of the points.
void PointsBox(const CVector* points, int count, CVector& min, CVector& max)
{
    min = max = points[0];
    for (int k = 1; k < count; ++k) {
        min.Set(std::min(min.x, points[k].x), std::min(min.y, points[k].y), std::min(min.z, points[k].z));
        max.Set(std::max(max.x, points[k].x), std::max(max.y, points[k].y), std::max(max.z, points[k].z));
    }
}

}  // namespace

bool CSourceReach::Reaches(const CVector* points, int count, double distance,
                           double joinTolerance, double splineFactor) const
{
    const double d = std::fabs(distance);
    CVector pmin, pmax;
    PointsBox(points, count, pmin, pmax);
    return AnyNear(pmin, pmax, d, [&](const Elem& s) {
        return ElemReaches(s, points, count, pmin, pmax, d, joinTolerance, splineFactor);
    });
}

bool CSourceReach::ReachesAlong(CGeometrie& e, const CVector* points, int count,
                                double distance, double joinTolerance,
                                double splineFactor) const
{
    const BYTE type = e.GetType();
    if (type != 2 && type != 3)
        return Reaches(points, count, distance, joinTolerance, splineFactor);
    const double d = std::fabs(distance);
    CVector pmin, pmax;
    e.GetLocalBox(&pmin, &pmax);
    // A long element (its box many cells wide) first at its middle, where most gouging ones
    // show: the few sources near a point are soon tried. An arc first at its points against
    // the source segments: their distances cost much less than the arc's own, and most
    // gouging arcs show there.
    if (type == 3) {
        CVector qmin, qmax;
        PointsBox(points, count, qmin, qmax);
        const double reach = d - (joinTolerance >= 0.0 ? joinTolerance : GEOM_TOL);
        if (reach > 0.0 && AnyNear(qmin, qmax, d, [&](const Elem& s) {
                // The boxes' gap bounds every point's distance to the segment from below.
                if (s.type != 2 || (s.boxed && BoxGap2(qmin, qmax, s.min, s.max) >= reach * reach))
                    return false;
                for (int k = 0; k < count; ++k)
                    if (PointGap2(points[k], s.a, s.b) < reach * reach)
                        return true;
                return false;
            }))
            return true;
    } else if (std::max(pmax.x - pmin.x, pmax.y - pmin.y) > 4.0 * m_Cell) {
        CVector middle(0, 0, 0);
        e.GetPointAt(0.5, &middle);
        if (Reaches(&middle, 1, distance, joinTolerance, splineFactor))
            return true;
    }
    for (int k = 0; k < count; ++k) {
        pmin.Set(std::min(pmin.x, points[k].x), std::min(pmin.y, points[k].y),
                 std::min(pmin.z, points[k].z));
        pmax.Set(std::max(pmax.x, points[k].x), std::max(pmax.y, points[k].y),
                 std::max(pmax.z, points[k].z));
    }
    CVector start(0, 0, 0), end(0, 0, 0);
    if (type == 2) {
        start = static_cast<CSegment_type&>(e).GetStart();
        end = static_cast<CSegment_type&>(e).GetEnd();
    }
    return AnyNear(pmin, pmax, d, [&](const Elem& s) {
        const BYTE st = s.type;
        if (s.spline || (st != 2 && st != 3))
            return ElemReaches(s, points, count, pmin, pmax, d, joinTolerance, splineFactor);
        const double tol = joinTolerance >= 0.0 ? joinTolerance : GEOM_TOL;
        const double reach = d - tol;
        if (reach <= 0.0 || (s.boxed && BoxGap2(pmin, pmax, s.min, s.max) >= reach * reach))
            return false;
        if (type == 2 && st == 2)
            return SegmentGap2(start, end, s.a, s.b) < reach * reach;
        // An arc's circle kept at least the reach away (an offset of the arc itself, say).
        if ((st == 3 && CircleGap(e, static_cast<CArc_type&>(*s.elem)) >= reach)
            || (type == 3 && CircleGap(*s.elem, static_cast<CArc_type&>(e)) >= reach))
            return false;
        if ((type == 2 && st == 3
             && SegmentArcGap(static_cast<CSegment_type&>(e), static_cast<CArc_type&>(*s.elem))
                 >= reach)
            || (type == 3 && st == 2
                && SegmentArcGap(static_cast<CSegment_type&>(*s.elem), static_cast<CArc_type&>(e))
                    >= reach))
            return false;
        return d > Elem_Distance(e, *s.elem, nullptr) + tol;
    });
}

bool CSourceReach::WhollyNearer(CGeometrie& e, double distance, double joinTolerance) const
{
    // The corners of a convex hull of e: a segment's ends; an arc's ends and the meeting
    // point of its end tangents (arcs of at most a third of a turn). The arc's third corner
    // is found once a segment holds both ends.
    CVector hull[3];
    CArc_type* arc = nullptr;
    const BYTE type = e.GetType();
    if (type == 2) {
        const CSegment_type& seg = static_cast<CSegment_type&>(e);
        hull[0] = seg.GetStart();
        hull[1] = seg.GetEnd();
    } else if (type == 3 && e.IsFlat()) {
        arc = static_cast<CArc_type*>(&e);
        hull[0] = Elem_StartPoint(*arc);
        hull[1] = Elem_EndPoint(*arc);
    } else {
        return false;
    }
    const double d = std::fabs(distance);
    const double reach = d - (joinTolerance >= 0.0 ? joinTolerance : GEOM_TOL);
    if (reach <= 0.0)
        return false;
    // 0: the third corner not sought yet, 1: found, -1: the arc is too wide.
    int third = 0;
    auto thirdCorner = [&]() {
        if (third == 0) {
            const double sweep = arc->GetSweepAngle();
            if (sweep > GEOM_2PI / 3.0) {
                third = -1;
            } else {
                const CVector c = Arc_Centre(*arc);
                CVector m(0, 0, 0);
                arc->GetPointAt(0.5, &m);
                hull[2] = c + (m - c) * (1.0 / std::cos(0.5 * sweep));
                third = 1;
            }
        }
        return third == 1;
    };
    auto holds = [&](const Elem& s) {
        if (s.type != 2 || third < 0)
            return false;
        for (int k = 0; k < 2; ++k)
            if (PointGap2(hull[k], s.a, s.b) >= reach * reach)
                return false;
        return !arc || (thirdCorner() && PointGap2(hull[2], s.a, s.b) < reach * reach);
    };
    // The segment that held last first: the raw offset comes in the chain's order, and its
    // neighbours mostly lie within the same source segment's reach. What holds is the answer
    // wherever the segment lies.
    if (m_Hint >= 0 && holds(m_Elems[static_cast<size_t>(m_Hint)]))
        return true;
    // The segment sought lies within the reach of the hull's first corner: only the sources
    // near that point are tried.
    return AnyNear(hull[0], hull[0], d, [&](const Elem& s) {
        if (!holds(s))
            return false;
        m_Hint = static_cast<int>(&s - m_Elems.data());
        return true;
    });
}
