#include "milling/MedialAxis.h"

#include <boost/polygon/polygon.hpp>
#include <boost/polygon/segment_utils.hpp>
#include <boost/polygon/voronoi.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <map>
#include <numeric>
#include <thread>
#include <utility>

#ifdef __linux__
#include <sched.h>
#endif

namespace bp = boost::polygon;

namespace {

typedef bp::point_data<int> IPoint;
typedef bp::segment_data<int> ISegment;
typedef bp::voronoi_diagram<double> Diagram;

constexpr double FAR_START = 999999999999.0;
// Centred points fill at most this much of the library's 32-bit range.
constexpr double GRID_RANGE = 1073741824.0;  // 2^30
// A contour point goes when the chord that replaces it and its neighbours passes within this
// of each of them, in order along the chord (drawing units).
constexpr double MERGE_DEVIATION = 1e-4;
// Points replaced by one chord at most.
constexpr size_t MERGE_RUN = 32;
// Branches into the contour between segments running this close to one way are dropped.
constexpr double PARALLEL_DOT = 0.8;

thread_local CMedialTimes g_Times;
CMedialRun g_Run;

double NowMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct P2 {
    double x, y;
};

P2 ToP2(const IPoint& p) { return P2{static_cast<double>(bp::x(p)), static_cast<double>(bp::y(p))}; }

double Dist(P2 a, P2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

double DistToSegment(P2 p, P2 a, P2 b)
{
    const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
    double t = l2 > 0.0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2 : 0.0;
    t = std::min(1.0, std::max(0.0, t));
    return Dist(p, P2{a.x + t * dx, a.y + t * dy});
}

// The repaired sites: segments on the grid meeting only at their ends, each along the
// direction of the contour it came from.
struct Sites {
    std::vector<ISegment> segments;
};

// The grid points of a closed contour without those that lie on the chord of their
// neighbours within the deviation (grid units), the first point kept.
void MergeCollinear(std::vector<IPoint>& pts, double deviation)
{
    const size_t n = pts.size();
    if (n < 4)
        return;
    std::vector<IPoint> kept;
    kept.reserve(n);
    // Whether every point strictly between i and j (j may be n, the first point again) lies
    // within the deviation of the chord, its projections in order along it.
    auto fits = [&](size_t i, size_t j) {
        const P2 a = ToP2(pts[i]), b = ToP2(pts[j % n]);
        const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
        if (l2 <= 0.0)
            return false;
        const double len = std::sqrt(l2);
        double last = 0.0;
        for (size_t k = i + 1; k < j; ++k) {
            const P2 p = ToP2(pts[k]);
            const double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2;
            if (t < last || t > 1.0 || std::fabs((p.x - a.x) * dy - (p.y - a.y) * dx) / len > deviation)
                return false;
            last = t;
        }
        return true;
    };
    size_t i = 0;
    while (i < n) {
        kept.push_back(pts[i]);
        size_t j = i + 1;
        while (j < n && j - i < MERGE_RUN && fits(i, j + 1))
            ++j;
        i = j;
    }
    pts.swap(kept);
}

bool BuildSites(const std::vector<CContourSample>& contours, const CMedialSiteSet& set, Sites& out)
{
    std::vector<ISegment> input;
    for (const CContourSample& c : contours) {
        std::vector<IPoint> pts;
        for (const CVector& p : c) {
            const IPoint q(static_cast<int>(std::lround((p.x - set.cx) * set.scale)),
                           static_cast<int>(std::lround((p.y - set.cy) * set.scale)));
            if (pts.empty() || !(pts.back() == q))
                pts.push_back(q);
        }
        while (pts.size() > 1 && pts.back() == pts.front())
            pts.pop_back();
        MergeCollinear(pts, MERGE_DEVIATION * set.scale);
        if (pts.size() < 3)
            continue;
        for (size_t i = 0; i < pts.size(); ++i)
            input.push_back(ISegment(pts[i], pts[(i + 1) % pts.size()]));
    }
    if (input.size() < 3)
        return false;
    // Segments split at their crossings and at the ends that lie on them.
    std::vector<std::pair<std::size_t, ISegment>> pieces;
    bp::intersect_segments(pieces, input.begin(), input.end());
    std::map<std::pair<std::pair<int, int>, std::pair<int, int>>, bool> seen;
    for (auto& pc : pieces) {
        ISegment s = pc.second;
        IPoint a = bp::low(s), b = bp::high(s);
        if (a == b)
            continue;
        const ISegment& o = input[pc.first];
        const double ox = double(bp::x(bp::high(o))) - bp::x(bp::low(o));
        const double oy = double(bp::y(bp::high(o))) - bp::y(bp::low(o));
        if ((double(bp::x(b)) - bp::x(a)) * ox + (double(bp::y(b)) - bp::y(a)) * oy < 0.0)
            std::swap(a, b);
        // One copy of a piece that two overlapping segments share.
        std::pair<int, int> ka(bp::x(a), bp::y(a)), kb(bp::x(b), bp::y(b));
        auto key = ka < kb ? std::make_pair(ka, kb) : std::make_pair(kb, ka);
        if (seen.count(key))
            continue;
        seen[key] = true;
        out.segments.push_back(ISegment(a, b));
    }
    return out.segments.size() >= 3;
}

// Even-odd test against the sites by a horizontal ray, with the segments bucketed by rows.
class MaterialTest {
public:
    explicit MaterialTest(const std::vector<ISegment>& segs) : m_Segs(segs)
    {
        m_Lo = 1e300;
        double hi = -1e300;
        for (const ISegment& s : segs) {
            m_Lo = std::min({m_Lo, double(bp::y(bp::low(s))), double(bp::y(bp::high(s)))});
            hi = std::max({hi, double(bp::y(bp::low(s))), double(bp::y(bp::high(s)))});
        }
        m_Rows = std::max<size_t>(1, static_cast<size_t>(std::sqrt(double(segs.size()))));
        m_Step = std::max((hi - m_Lo) / double(m_Rows), 1.0);
        m_Buckets.resize(m_Rows);
        for (size_t i = 0; i < segs.size(); ++i) {
            const double y0 = bp::y(bp::low(segs[i])), y1 = bp::y(bp::high(segs[i]));
            const size_t r0 = Row(std::min(y0, y1)), r1 = Row(std::max(y0, y1));
            for (size_t r = r0; r <= r1; ++r)
                m_Buckets[r].push_back(i);
        }
    }
    bool Inside(P2 p) const
    {
        bool in = false;
        for (size_t i : m_Buckets[Row(p.y)]) {
            const P2 a = ToP2(bp::low(m_Segs[i])), b = ToP2(bp::high(m_Segs[i]));
            if ((a.y > p.y) != (b.y > p.y)) {
                const double x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
                if (x > p.x)
                    in = !in;
            }
        }
        return in;
    }

private:
    size_t Row(double y) const
    {
        const double r = std::floor((y - m_Lo) / m_Step);
        return r <= 0 ? 0 : std::min(m_Rows - 1, static_cast<size_t>(r));
    }
    const std::vector<ISegment>& m_Segs;
    double m_Lo, m_Step;
    size_t m_Rows;
    std::vector<std::vector<size_t>> m_Buckets;
};

struct Walker {
    const Diagram& vd;
    const std::vector<ISegment>& segs;
    const CMedialSiteSet& set;

    bool IsPoint(const Diagram::cell_type& c) const { return c.contains_point(); }
    P2 PointOf(const Diagram::cell_type& c) const
    {
        const ISegment& s = segs[c.source_index()];
        return ToP2(c.source_category() == bp::SOURCE_CATEGORY_SEGMENT_START_POINT ? bp::low(s) : bp::high(s));
    }
    const ISegment& SegmentOf(const Diagram::cell_type& c) const { return segs[c.source_index()]; }
    double Clearance(const Diagram::cell_type& c, P2 p) const
    {
        if (IsPoint(c))
            return Dist(p, PointOf(c));
        const ISegment& s = SegmentOf(c);
        return DistToSegment(p, ToP2(bp::low(s)), ToP2(bp::high(s)));
    }
    P2 Pos(const Diagram::vertex_type* v) const { return P2{v->x(), v->y()}; }

    // The edge sampled from its vertex 'from' (0 or 1) to the other, in the contours' frame.
    CMedialPointList Sample(const Diagram::edge_type& e, bool fromStart) const
    {
        const Diagram::edge_type& t = *e.twin();
        P2 a = Pos(e.vertex0()), b = Pos(e.vertex1());
        if (!fromStart)
            std::swap(a, b);
        CMedialPointList out;
        out.reserve(MEDIAL_POINTS_PER_EDGE);
        const int n = MEDIAL_POINTS_PER_EDGE;
        const Diagram::cell_type& c0 = *e.cell();
        auto emit = [&](P2 p, double r) {
            out.push_back(CMedialPoint{p.x / set.scale + set.cx, p.y / set.scale + set.cy, r / set.scale});
        };
        if (e.is_curved()) {
            // A parabola: equidistant from the point site (focus) and the segment's line.
            const Diagram::cell_type& pc = IsPoint(c0) ? c0 : *t.cell();
            const Diagram::cell_type& sc = IsPoint(c0) ? *t.cell() : c0;
            const P2 f = PointOf(pc);
            const ISegment& s = SegmentOf(sc);
            const P2 s0 = ToP2(bp::low(s)), s1 = ToP2(bp::high(s));
            const double len = Dist(s0, s1);
            const P2 d{(s1.x - s0.x) / len, (s1.y - s0.y) / len};
            P2 nrm{-d.y, d.x};
            double fv = (f.x - s0.x) * nrm.x + (f.y - s0.y) * nrm.y;
            if (fv < 0.0) {
                nrm = P2{-nrm.x, -nrm.y};
                fv = -fv;
            }
            const double fu = (f.x - s0.x) * d.x + (f.y - s0.y) * d.y;
            auto u = [&](P2 p) { return (p.x - s0.x) * d.x + (p.y - s0.y) * d.y; };
            const double ua = u(a), ub = u(b);
            for (int i = 0; i < n; ++i) {
                const double ui = ua + (ub - ua) * i / (n - 1);
                P2 p;
                double v;
                if (i == 0 || i == n - 1) {
                    p = i == 0 ? a : b;
                } else {
                    v = ((ui - fu) * (ui - fu) + fv * fv) / (2.0 * fv);
                    p = P2{s0.x + ui * d.x + v * nrm.x, s0.y + ui * d.y + v * nrm.y};
                }
                emit(p, Dist(p, f));
            }
            return out;
        }
        for (int i = 0; i < n; ++i) {
            const double s = double(i) / (n - 1);
            const P2 p{a.x + (b.x - a.x) * s, a.y + (b.y - a.y) * s};
            emit(p, Clearance(c0, p));
        }
        return out;
    }
};

}  // namespace

const CMedialTimes& Medial_Last_Times() { return g_Times; }

CMedialSiteSet Medial_Site_Set(const std::vector<CContourSample>& contours)
{
    CMedialSiteSet s;
    double x0 = FAR_START, y0 = FAR_START, x1 = -FAR_START, y1 = -FAR_START;
    for (const CContourSample& c : contours)
        for (const CVector& p : c) {
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
            ++s.points;
        }
    if (s.points == 0)
        return s;
    s.cx = (x0 + x1) * 0.5;
    s.cy = (y0 + y1) * 0.5;
    s.far = std::hypot(x1 - x0, y1 - y0) * 0.5 + 1.0;
    s.scale = GRID_RANGE / s.far;
    return s;
}

namespace {

// The medial axis of the contours taken together on the grid of the site set (that of these
// contours or of all, of which these are a part), its stage times added to times.
bool MedialRegion(const std::vector<CContourSample>& contours, const CMedialSiteSet& set,
                  std::vector<CMedialChain>& result, CMedialTimes& times)
{
    std::vector<CMedialChain> chains;
    try {
        double t0 = NowMs();
        Sites sites;
        if (set.points < 3 || !BuildSites(contours, set, sites))
            return false;
        double t1 = NowMs();
        times.sites += t1 - t0;
        Diagram vd;
        bp::construct_voronoi(sites.segments.begin(), sites.segments.end(), &vd);
        double t2 = NowMs();
        times.diagram += t2 - t1;
        if (vd.num_cells() == 0)
            return false;

        const Walker w{vd, sites.segments, set};
        const std::vector<ISegment>& segs = sites.segments;
        // Vertices: their clearance, on the boundary or not.
        const size_t nv = vd.num_vertices();
        std::vector<double> clearance(nv, 0.0);
        {
            size_t i = 0;
            for (const auto& v : vd.vertices()) {
                v.color(i);
                const Diagram::edge_type* e = v.incident_edge();
                clearance[i] = e ? w.Clearance(*e->cell(), w.Pos(&v)) : 0.0;
                ++i;
            }
        }
        const double boundaryTol = 4.0;  // grid units
        auto onBoundary = [&](const Diagram::vertex_type* v) { return clearance[v->color()] < boundaryTol; };
        // Components of the vertices off the boundary: each lies wholly in or out of the material.
        std::vector<size_t> parent(nv);
        std::iota(parent.begin(), parent.end(), 0);
        auto find = [&](size_t a) {
            while (parent[a] != a)
                a = parent[a] = parent[parent[a]];
            return a;
        };
        // A secondary edge passes through its segment's end point, with no vertex there where
        // the contour runs straight on: it joins nothing.
        for (const auto& e : vd.edges()) {
            if (!e.is_finite() || !e.is_primary() || onBoundary(e.vertex0()) || onBoundary(e.vertex1()))
                continue;
            parent[find(e.vertex0()->color())] = find(e.vertex1()->color());
        }
        const MaterialTest material(segs);
        std::vector<signed char> inside(nv, -1);  // by component root
        auto vertexInside = [&](const Diagram::vertex_type* v) {
            const size_t r = find(v->color());
            if (inside[r] < 0)
                inside[r] = material.Inside(w.Pos(v)) ? 1 : 0;
            return inside[r] == 1;
        };
        auto direction = [&](const Diagram::cell_type& c) {
            const ISegment& s = w.SegmentOf(c);
            const P2 a = ToP2(bp::low(s)), b = ToP2(bp::high(s));
            const double l = Dist(a, b);
            return P2{(b.x - a.x) / l, (b.y - a.y) / l};
        };

        // The kept edges (one of each twin pair), and per component the best dropped branch.
        std::vector<const Diagram::edge_type*> kept;
        std::map<size_t, size_t> keptPerComponent;
        std::map<size_t, std::pair<double, const Diagram::edge_type*>> bestDropped;
        for (const auto& e : vd.edges()) {
            if (!e.is_finite() || !e.is_primary() || &e > e.twin())
                continue;
            const Diagram::vertex_type* v0 = e.vertex0();
            const Diagram::vertex_type* v1 = e.vertex1();
            const bool b0 = onBoundary(v0), b1 = onBoundary(v1);
            const Diagram::vertex_type* inner = !b0 ? v0 : (!b1 ? v1 : nullptr);
            bool in;
            if (inner) {
                in = vertexInside(inner);
            } else {
                const P2 a = w.Pos(v0), b = w.Pos(v1);
                in = material.Inside(P2{(a.x + b.x) / 2, (a.y + b.y) / 2});
            }
            if (!in)
                continue;
            const size_t comp = inner ? find(inner->color()) : static_cast<size_t>(-1);
            // A branch running into the contour between nearly parallel segments (the chords
            // of an arc).
            if ((b0 || b1) && e.cell()->contains_segment() && e.twin()->cell()->contains_segment()) {
                const P2 d0 = direction(*e.cell()), d1 = direction(*e.twin()->cell());
                if (d0.x * d1.x + d0.y * d1.y > PARALLEL_DOT) {
                    if (inner) {
                        const double depth = clearance[inner->color()];
                        auto it = bestDropped.find(comp);
                        if (it == bestDropped.end() || depth > it->second.first)
                            bestDropped[comp] = std::make_pair(depth, &e);
                    }
                    continue;
                }
            }
            kept.push_back(&e);
            ++keptPerComponent[comp];
        }
        // A region whose every branch went (a round dot) keeps its deepest one.
        for (const auto& [comp, best] : bestDropped)
            if (!keptPerComponent.count(comp))
                kept.push_back(best.second);

        // The walk: chains through the vertices of degree 2.
        std::vector<std::vector<size_t>> incident(nv);
        for (size_t i = 0; i < kept.size(); ++i) {
            incident[kept[i]->vertex0()->color()].push_back(i);
            incident[kept[i]->vertex1()->color()].push_back(i);
        }
        std::vector<bool> done(kept.size(), false);
        auto walk = [&](const Diagram::vertex_type* v, size_t ei) {
            CMedialChain chain;
            for (;;) {
                done[ei] = true;
                const Diagram::edge_type& e = *kept[ei];
                const bool fromStart = e.vertex0() == v;
                chain.push_back(w.Sample(e, fromStart));
                const Diagram::vertex_type* next = fromStart ? e.vertex1() : e.vertex0();
                const std::vector<size_t>& inc = incident[next->color()];
                if (inc.size() != 2)
                    break;
                const size_t other = inc[0] == ei ? inc[1] : inc[0];
                if (done[other])
                    break;
                v = next;
                ei = other;
            }
            chains.push_back(std::move(chain));
        };
        for (const auto& v : vd.vertices()) {
            const std::vector<size_t>& inc = incident[v.color()];
            if (inc.empty() || inc.size() == 2)
                continue;
            for (size_t ei : inc)
                if (!done[ei])
                    walk(&v, ei);
        }
        for (size_t i = 0; i < kept.size(); ++i)
            if (!done[i])
                walk(kept[i]->vertex0(), i);
        times.walk += NowMs() - t2;
        result.reserve(result.size() + chains.size());  // then all or none appended
        for (CMedialChain& c : chains)
            result.push_back(std::move(c));
        return true;
    } catch (...) {
        // The library's failures never leave the computation: the region gives no chains.
        return false;
    }
}

}  // namespace


namespace {

// Contours closer than this (drawing units, plus PART_GAP_GRID units of the grid of all
// contours) are taken to touch: the repair moves points by less (the merge of nearly
// collinear points, the rounding onto the grid).
constexpr double PART_GAP = 10.0 * MERGE_DEVIATION;
constexpr double PART_GAP_GRID = 16.0;
// Below this many contour points in all, the parts are computed on the calling thread.
constexpr int PARALLEL_POINTS = 1000;

// Disjoint sets of contours, each named by its first contour.
struct PartSets {
    std::vector<size_t> up;
    explicit PartSets(size_t n) : up(n) { std::iota(up.begin(), up.end(), 0); }
    size_t Find(size_t a)
    {
        while (up[a] != a)
            a = up[a] = up[up[a]];
        return a;
    }
    bool Join(size_t a, size_t b)
    {
        a = Find(a);
        b = Find(b);
        if (a == b)
            return false;
        up[std::max(a, b)] = std::min(a, b);
        return true;
    }
};

struct PartSegment {
    P2 a, b;
    size_t contour;
};

double SegmentGap(const PartSegment& s, const PartSegment& t)
{
    auto side = [](P2 o, P2 a, P2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); };
    const double d1 = side(s.a, s.b, t.a), d2 = side(s.a, s.b, t.b);
    const double d3 = side(t.a, t.b, s.a), d4 = side(t.a, t.b, s.b);
    if (((d1 < 0 && d2 > 0) || (d1 > 0 && d2 < 0)) && ((d3 < 0 && d4 > 0) || (d3 > 0 && d4 < 0)))
        return 0.0;
    return std::min({DistToSegment(s.a, t.a, t.b), DistToSegment(s.b, t.a, t.b), DistToSegment(t.a, s.a, s.b),
                     DistToSegment(t.b, s.a, s.b)});
}

// The parts of the material computed apart: the indices of each part's contours in order,
// the parts in the order of their first contours (contours of fewer than 3 points make no
// sites and belong to none).
//
// Contours that touch, cross or come within the gap share a part (the repair must see them
// together), and the contours of a part lie outside the material of every other part (inside
// an even number of its contours), else the two are joined: an outer contour is one part
// with its islands, touching it or not, and a glyph in another's hole is a part of its own.
// Then a point of a part's material lies outside the other parts' material and has its
// nearest contour point on the part's own contours (the way to a point of another part
// crosses the part's contours first): the diagram of the part's contours alone gives the
// axis there, and the parts' axes together are the axis of all the contours.
std::vector<std::vector<size_t>> MedialParts(const std::vector<CContourSample>& contours, const CMedialSiteSet& set)
{
    std::vector<PartSegment> segs;
    double x0 = FAR_START, y0 = FAR_START, x1 = -FAR_START, y1 = -FAR_START;
    for (size_t c = 0; c < contours.size(); ++c) {
        const CContourSample& cs = contours[c];
        if (cs.size() < 3)
            continue;
        for (size_t k = 0; k < cs.size(); ++k) {
            const CVector& p = cs[k];
            const CVector& q = cs[(k + 1) % cs.size()];
            if (!std::isfinite(p.x) || !std::isfinite(p.y))
                return {};  // no division: the contours together
            segs.push_back(PartSegment{P2{p.x, p.y}, P2{q.x, q.y}, c});
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
    }
    if (segs.empty())
        return {};
    const double gap = PART_GAP + PART_GAP_GRID / set.scale;
    // Square cells over the box widened by the gap, about one segment a cell.
    const double ox = x0 - gap, oy = y0 - gap, w = x1 - x0 + 2 * gap, h = y1 - y0 + 2 * gap;
    const double n = double(segs.size());
    const double cell = std::max({std::sqrt(w * h / n), std::max(w, h) / n, gap});
    const size_t cols = static_cast<size_t>(w / cell) + 1, rows = static_cast<size_t>(h / cell) + 1;
    auto index = [&](double v, double o, size_t count) {
        const double i = std::floor((v - o) / cell);
        return i <= 0 ? size_t(0) : std::min(count - 1, static_cast<size_t>(i));
    };
    // Each segment in the cells that its neighbourhood within the gap meets, row by row.
    std::vector<std::pair<size_t, size_t>> entries;  // cell, segment
    const size_t budget = 64 * segs.size() + 1000000;
    std::vector<std::vector<size_t>> rowSegs(rows);  // the segments across each row
    for (size_t i = 0; i < segs.size(); ++i) {
        const P2 a = segs[i].a, b = segs[i].b;
        const double dx = b.x - a.x, dy = b.y - a.y;
        const size_t r0 = index(std::min(a.y, b.y) - gap, oy, rows), r1 = index(std::max(a.y, b.y) + gap, oy, rows);
        for (size_t r = r0; r <= r1; ++r) {
            double xa = a.x, xb = b.x;
            if (dy != 0.0) {
                double t0 = (oy + double(r) * cell - gap - a.y) / dy, t1 = (oy + double(r + 1) * cell + gap - a.y) / dy;
                if (t0 > t1)
                    std::swap(t0, t1);
                t0 = std::max(0.0, t0);
                t1 = std::min(1.0, t1);
                xa = a.x + t0 * dx;
                xb = a.x + t1 * dx;
            }
            const size_t c0 = index(std::min(xa, xb) - gap, ox, cols), c1 = index(std::max(xa, xb) + gap, ox, cols);
            // Long segments across many cells: no division rather than the room it would take.
            if (entries.size() + (c1 - c0 + 1) > budget)
                return {};
            for (size_t c = c0; c <= c1; ++c)
                entries.emplace_back(r * cols + c, i);
        }
        for (size_t r = index(std::min(a.y, b.y), oy, rows), re = index(std::max(a.y, b.y), oy, rows); r <= re; ++r)
            rowSegs[r].push_back(i);
    }
    std::sort(entries.begin(), entries.end());
    // Contours within the gap of each other.
    PartSets touch(contours.size());
    for (size_t s = 0; s < entries.size();) {
        size_t e = s;
        while (e < entries.size() && entries[e].first == entries[s].first)
            ++e;
        // The segments of a cell run by contour: pairs of two contours only.
        if (segs[entries[s].second].contour != segs[entries[e - 1].second].contour)
            for (size_t i = s; i < e; ++i)
                for (size_t j = i + 1; j < e; ++j) {
                    const PartSegment& p = segs[entries[i].second];
                    const PartSegment& q = segs[entries[j].second];
                    if (p.contour != q.contour && touch.Find(p.contour) != touch.Find(q.contour) &&
                        SegmentGap(p, q) <= gap)
                        touch.Join(p.contour, q.contour);
                }
        s = e;
    }
    // The contours of other touching sets around each contour's first point (its place
    // against them is that of all its points).
    std::vector<std::vector<size_t>> around(contours.size());
    std::vector<char> parity(contours.size(), 0);
    std::vector<size_t> crossed;
    for (size_t c = 0; c < contours.size(); ++c) {
        if (contours[c].size() < 3)
            continue;
        const P2 p{contours[c][0].x, contours[c][0].y};
        const size_t own = touch.Find(c);
        for (size_t i : rowSegs[index(p.y, oy, rows)]) {
            const PartSegment& q = segs[i];
            if ((q.a.y > p.y) != (q.b.y > p.y) && touch.Find(q.contour) != own &&
                q.a.x + (p.y - q.a.y) * (q.b.x - q.a.x) / (q.b.y - q.a.y) > p.x) {
                parity[q.contour] ^= 1;
                crossed.push_back(q.contour);
            }
        }
        for (size_t j : crossed) {
            if (parity[j])
                around[c].push_back(j);
            parity[j] = 0;
        }
        crossed.clear();
    }
    // A contour inside the material of another part joins it, until none is.
    PartSets parts = touch;
    for (bool joined = true; joined;) {
        joined = false;
        for (size_t c = 0; c < contours.size(); ++c) {
            std::map<size_t, int> count;
            const size_t own = parts.Find(c);
            for (size_t j : around[c])
                if (parts.Find(j) != own)
                    count[parts.Find(j)] ^= 1;
            for (const auto& [part, odd] : count)
                if (odd && parts.Join(c, part))
                    joined = true;
        }
    }
    std::vector<std::vector<size_t>> out;
    std::map<size_t, size_t> slot;
    for (size_t c = 0; c < contours.size(); ++c) {
        if (contours[c].size() < 3)
            continue;
        auto it = slot.emplace(parts.Find(c), out.size()).first;
        if (it->second == out.size())
            out.emplace_back();
        out[it->second].push_back(c);
    }
    return out;
}

// The threads for the parts of so many points: the calling thread alone for one part.
int MedialThreads(size_t parts, int points)
{
    if (parts < 2)
        return 1;
    int n = g_Run.threads;
    if (n <= 0) {
        if (points < PARALLEL_POINTS)
            return 1;
        n = static_cast<int>(std::thread::hardware_concurrency());
#ifdef __linux__
        // The cores this process may run on (fewer when pinned).
        cpu_set_t cpus;
        if (sched_getaffinity(0, sizeof cpus, &cpus) == 0)
            n = n > 0 ? std::min(n, CPU_COUNT(&cpus)) : CPU_COUNT(&cpus);
#endif
    }
    return std::max(1, std::min(n, static_cast<int>(parts)));
}

// The parts computed on the threads, their chains appended in the parts' order.
bool MedialOfParts(const std::vector<CContourSample>& contours, const std::vector<std::vector<size_t>>& parts,
                   const CMedialSiteSet& whole, std::vector<CMedialChain>& result, CMedialTimes& times)
{
    struct PartRun {
        std::vector<CMedialChain> chains;
        CMedialTimes times;
        bool ok = false;
    };
    std::vector<PartRun> runs(parts.size());
    // The larger parts first, for an even share between the threads.
    std::vector<size_t> order(parts.size()), size(parts.size(), 0);
    std::iota(order.begin(), order.end(), 0);
    for (size_t k = 0; k < parts.size(); ++k)
        for (size_t c : parts[k])
            size[k] += contours[c].size();
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return size[a] > size[b]; });
    std::atomic<size_t> next{0};
    auto work = [&]() {
        for (size_t k; (k = next.fetch_add(1)) < order.size();) {
            PartRun& run = runs[order[k]];
            try {
                std::vector<CContourSample> own;
                own.reserve(parts[order[k]].size());
                for (size_t c : parts[order[k]])
                    own.push_back(contours[c]);
                run.ok = MedialRegion(own, whole, run.chains, run.times);
            } catch (...) {
                run.ok = false;
            }
            if (!run.ok)
                run.chains.clear();
        }
    };
    const int threads = MedialThreads(parts.size(), whole.points);
    std::vector<std::thread> pool;
    try {
        pool.reserve(static_cast<size_t>(threads - 1));
        for (int i = 1; i < threads; ++i)
            pool.emplace_back(work);
    } catch (...) {
        // Fewer threads than asked: the calling thread takes the rest.
    }
    work();
    for (std::thread& t : pool)
        t.join();
    times.parts = static_cast<int>(parts.size());
    times.threads = 1 + static_cast<int>(pool.size());
    size_t count = 0;
    for (const PartRun& run : runs) {
        times.sites += run.times.sites;
        times.diagram += run.times.diagram;
        times.walk += run.times.walk;
        times.failed += run.ok ? 0 : 1;
        count += run.chains.size();
    }
    result.reserve(result.size() + count);
    for (PartRun& run : runs)
        for (CMedialChain& c : run.chains)
            result.push_back(std::move(c));
    return times.failed < times.parts;
}

}  // namespace

void Medial_Set_Run(const CMedialRun& run) { g_Run = run; }

bool Compute_Medial_Chains(const std::vector<CContourSample>& contours, std::vector<CMedialChain>& result)
{
    CMedialTimes times;
    const double start = NowMs();
    bool ok = false;
    try {
        // The parts keep the grid of all the contours: the same sites as computed together,
        // and shorter numbers in the library's exact predicates than a grid of each part.
        const CMedialSiteSet set = Medial_Site_Set(contours);
        const double t1 = NowMs();
        times.sites = t1 - start;
        std::vector<std::vector<size_t>> parts;
        if (g_Run.split && set.points >= 3 && contours.size() > 1) {
            try {
                parts = MedialParts(contours, set);
            } catch (...) {
                parts.clear();  // the contours together
            }
        }
        times.split = NowMs() - t1;
        if (parts.size() < 2) {
            times.parts = times.threads = 1;
            ok = MedialRegion(contours, set, result, times);
            times.failed = ok ? 0 : 1;
        } else {
            ok = MedialOfParts(contours, parts, set, result, times);
        }
    } catch (...) {
        ok = false;  // no room for the results
    }
    times.wall = NowMs() - start;
    g_Times = times;
    return ok;
}
