#include "milling/MedialAxis.h"

#include <boost/polygon/polygon.hpp>
#include <boost/polygon/segment_utils.hpp>
#include <boost/polygon/voronoi.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <map>
#include <numeric>
#include <utility>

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

CMedialTimes g_Times;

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

bool Compute_Medial_Chains(const std::vector<CContourSample>& contours, std::vector<CMedialChain>& result)
{
    g_Times = CMedialTimes();
    std::vector<CMedialChain> chains;
    try {
        double t0 = NowMs();
        const CMedialSiteSet set = Medial_Site_Set(contours);
        Sites sites;
        if (set.points < 3 || !BuildSites(contours, set, sites))
            return false;
        double t1 = NowMs();
        g_Times.sites = t1 - t0;
        Diagram vd;
        bp::construct_voronoi(sites.segments.begin(), sites.segments.end(), &vd);
        double t2 = NowMs();
        g_Times.diagram = t2 - t1;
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
        g_Times.walk = NowMs() - t2;
        for (CMedialChain& c : chains)
            result.push_back(std::move(c));
        return true;
    } catch (...) {
        // The library's failures never leave the computation: the region gives no chains.
        return false;
    }
}
