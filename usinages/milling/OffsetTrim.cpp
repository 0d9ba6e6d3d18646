#include "milling/OffsetTrim.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

#include "contours/ChainContain.h"
#include "contours/ChainElements.h"
#include "expressions/RecordReaders.h"
#include "geometry/Arc_type.h"
#include "geometry/DoubleArray.h"
#include "geometry/ElemJoin.h"
#include "geometry/Geometrie.h"
#include "geometry/Segment_type.h"
#include "milling/ChainOffset.h"
#include "milling/OffsetSet.h"
#include "milling/SourceReach.h"

namespace {

// Gouge tolerances: joining segments, next to splines (times the distance), otherwise.
constexpr double JOIN_TOLERANCE = 0.02;
constexpr double SPLINE_TOLERANCE_FACTOR = 0.0015;
constexpr int MARK_JOIN = 1;

bool Gouges(CGeometrie& e, double distance, const CSourceReach& source)
{
    CVector pts[3];
    e.GetEndPoint(pts[0].x, pts[0].y, pts[0].z);
    e.GetStartPoint(pts[1].x, pts[1].y, pts[1].z);
    // An arc's kept middle point, on the arc: the test measures it along its whole length,
    // the points only try the nearest sources first.
    if (e.GetType() == 3)
        pts[2] = static_cast<CArc_type&>(e).GetMiddle();
    else
        e.GetPointAt(0.5, &pts[2]);
    const double join = e.GetMark() == MARK_JOIN ? JOIN_TOLERANCE : -1.0;
    // Segments and arcs are measured along their whole length, the others at the points.
    return source.ReachesAlong(e, pts, 3, distance, join, SPLINE_TOLERANCE_FACTOR);
}

}  // namespace

namespace {

// Offset_Remove_Gouging on a source already sorted for the nearness queries.
void RemoveGouging(const CSourceReach& src, const CDoubleArray& distances, CGrElemTree& raw)
{
    if (src.IsEmpty())
        return;
    int i = 0;
    for (POSITION pos = raw.GetHeadPosition(); pos; ++i) {
        POSITION here = pos;
        CGeometrie* e = AsGeom(raw.GetNext(pos));
        const double d = i < distances.GetCount() ? distances.ElementAt(i) : 0.0;
        if (!e || !Gouges(*e, d, src))
            continue;
        raw.RemoveAt(here);
        delete e;
    }
}

// Chain_Remove_Degenerate for a raw offset in chain order: a run of elements shorter than
// the tolerance (the offsets of fine chords on their inner side, say) that spans more than
// the tolerance from the end of the element before it to the start of the one after it
// becomes one segment across that span; shorter runs go. Removed whole, such a run would
// leave a gap that no chaining closes.
void MergeDegenerateRuns(CGrElemTree& raw, CDoubleArray& distances)
{
    struct Item {
        CGraphicElem* elem;
        double value;
        bool degenerate;
    };
    std::vector<Item> items;
    items.reserve(static_cast<size_t>(raw.GetCount()));
    int i = 0;
    bool any = false;
    for (POSITION pos = raw.GetHeadPosition(); pos; ++i) {
        CGraphicElem* e = raw.GetNext(pos);
        CGeometrie* g = AsGeom(e);
        const bool degenerate = g && (g->GetType() == 1 || g->GetLength() < GEOM_TOL);
        any = any || degenerate;
        items.push_back(Item{e, i < distances.GetCount() ? distances.ElementAt(i) : 0.0, degenerate});
    }
    if (!any)
        return;
    std::vector<double> extra;
    for (int k = raw.GetCount(); k < distances.GetCount(); ++k)
        extra.push_back(distances.ElementAt(k));
    const size_t n = items.size();
    auto geom = [&](size_t k) { return AsGeom(items[k].elem); };
    std::vector<Item> out;
    out.reserve(n);
    for (size_t k = 0; k < n;) {
        if (!items[k].degenerate) {
            out.push_back(items[k++]);
            continue;
        }
        size_t end = k;
        while (end < n && items[end].degenerate)
            ++end;
        // The span from the run's start (the end of the element before it, where that meets
        // the run: what a gap within the tolerance before the run adds counts) to the start
        // of the element after it (the first element after the last one).
        CGeometrie* first = geom(k);
        CGeometrie* next = end < n ? geom(end) : (items[0].degenerate ? nullptr : geom(0));
        const size_t before = k > 0 ? k - 1 : n - 1;
        CGeometrie* prev = items[before].degenerate ? nullptr : geom(before);
        if (first && next && first->GetType() != 1) {
            const CVector to = Elem_StartPoint(*next);
            CVector from = Elem_StartPoint(*first);
            if (prev && Elem_EndPoint(*prev).Dist(from) <= GEOM_TOL)
                from = Elem_EndPoint(*prev);
            if (from.Dist(to) > GEOM_TOL && Elem_EndPoint(*geom(end - 1)).Dist(to) <= GEOM_TOL) {
                // Chords at least the tolerance long along the run's points, the last one
                // to the next element's start.
                CSegment_type* chord = nullptr;
                auto add = [&](const CVector& a, const CVector& b) {
                    chord = new CSegment_type(a, b);
                    chord->SetRole(OFFSET_MARK_CHORD);
                    out.push_back(Item{chord, items[k].value, false});
                };
                for (size_t j = k; j + 1 < end; ++j) {
                    CGeometrie* g = geom(j);
                    const CVector p = g ? Elem_EndPoint(*g) : from;
                    if (p.Dist(from) >= GEOM_TOL && p.Dist(to) >= GEOM_TOL) {
                        add(from, p);
                        from = p;
                    }
                }
                if (from.Dist(to) > GEOM_TOL || !chord)
                    add(from, to);
                else
                    chord->SetEndPoint(to.x, to.y, to.z);
            }
        }
        for (size_t j = k; j < end; ++j)
            delete items[j].elem;
        k = end;
    }
    raw.RemoveAll();
    distances.Init(static_cast<int>(out.size() + extra.size()));
    for (const Item& it : out) {
        raw.CGraphicElemList::AddTail(it.elem);
        distances.Add(it.value);
    }
    for (double v : extra)
        distances.Add(v);
}

// Takes out of raw (unindexed) the elements that lie wholly nearer the source than their
// distance, with their distances. Whatever crosses them there gouges at the crossing, so the
// pieces that the split and the gouge test leave are the same without them.
void RemoveWhollyNearer(const CSourceReach& src, CDoubleArray& distances, CGrElemTree& raw)
{
    if (src.IsEmpty())
        return;
    const int n = raw.GetCount();
    std::vector<CGraphicElem*> keep;
    std::vector<double> kept;
    keep.reserve(static_cast<size_t>(n));
    kept.reserve(static_cast<size_t>(n));
    int i = 0;
    for (POSITION pos = raw.GetHeadPosition(); pos; ++i) {
        CGraphicElem* g = raw.GetNext(pos);
        CGeometrie* e = AsGeom(g);
        const double d = i < distances.GetCount() ? distances.ElementAt(i) : 0.0;
        if (e && std::fabs(d) >= GEOM_TOL
            && src.WhollyNearer(*e, d, e->GetMark() == MARK_JOIN ? JOIN_TOLERANCE : -1.0)) {
            delete e;
            continue;
        }
        keep.push_back(g);
        kept.push_back(d);
    }
    if (static_cast<int>(keep.size()) == n)
        return;
    // Values beyond the list's elements stay behind the others.
    for (int k = n; k < distances.GetCount(); ++k)
        kept.push_back(distances.ElementAt(k));
    raw.RemoveAll();
    for (CGraphicElem* g : keep)
        raw.CGraphicElemList::AddTail(g);
    distances.Init(static_cast<int>(kept.size()));
    for (double v : kept)
        distances.Add(v);
}

// Deletes the elements of list (unindexed) that drop(element, value) names, with their values
// in distances (values past the list's end kept as they are).
template <class Drop>
void RemoveElementsWithValues(CGrElemTree& list, CDoubleArray& distances, Drop drop)
{
    std::vector<CGraphicElem*> keep;
    std::vector<double> kept;
    int i = 0;
    bool any = false;
    for (POSITION pos = list.GetHeadPosition(); pos; ++i) {
        CGraphicElem* g = list.GetNext(pos);
        const double v = i < distances.GetCount() ? distances.ElementAt(i) : 0.0;
        if (drop(g, v)) {
            delete g;
            any = true;
            continue;
        }
        keep.push_back(g);
        kept.push_back(v);
    }
    if (!any)
        return;
    for (int k = list.GetCount(); k < distances.GetCount(); ++k)
        kept.push_back(distances.ElementAt(k));
    list.RemoveAll();
    for (CGraphicElem* g : keep)
        list.CGraphicElemList::AddTail(g);
    distances.Init(static_cast<int>(kept.size()));
    for (double v : kept)
        distances.Add(v);
}

// Takes out of raw (unindexed) the links through the source of the complete raw offset, with
// their distances. Where the source folds they can cross ground farther than the distance,
// which the gouge test keeps.
void RemoveLinks(CDoubleArray& distances, CGrElemTree& raw)
{
    RemoveElementsWithValues(raw, distances,
                             [](CGraphicElem* g, double) { return g->GetMark() == OFFSET_MARK_LINK; });
}

}  // namespace

void Offset_Remove_Gouging(const CGraphicElemList& source, const CDoubleArray& distances,
                           CGrElemTree& raw)
{
    RemoveGouging(CSourceReach(source), distances, raw);
}

namespace {

// Ends of clean offset pieces gathered into nodes: each end goes to the nearest node within
// the tolerance, or starts a new node there, so that nodes lie at least the tolerance apart
// and no end moves by more than it. Nodes can be made one afterwards (Join).
class CEndNodes {
public:
    int Node(const CVector& p)
    {
        const int best = Nearest(p, -1);
        if (best >= 0)
            return best;
        const int k = static_cast<int>(m_Points.size());
        m_Points.push_back(p);
        m_Parent.push_back(k);
        m_Next.push_back(-1);
        // Appended to its cell's run, which stays in the order the nodes were made.
        Run& run = CellRun(Cell(p.x), Cell(p.y));
        if (run.first < 0)
            run.first = k;
        else
            m_Next[run.last] = k;
        run.last = k;
        return k;
    }
    // The nearest node within the tolerance other than except, or -1.
    int Nearest(const CVector& p, int except) const
    {
        // Cells are twice the tolerance wide: what lies within it of p is in the two cells
        // of each axis nearest to p.
        const double fx = p.x / CELL, fy = p.y / CELL;
        const long long cx = Whole(fx);
        const long long cy = Whole(fy);
        const long long x0 = fx - static_cast<double>(cx) < 0.5 ? cx - 1 : cx;
        const long long y0 = fy - static_cast<double>(cy) < 0.5 ? cy - 1 : cy;
        int best = -1;
        double bestD2 = GEOM_TOL2;
        for (long long x = x0; x <= x0 + 1; ++x)
            for (long long y = y0; y <= y0 + 1; ++y) {
                const Run* run = FindRun(x, y);
                if (!run)
                    continue;
                for (int k = run->first; k >= 0; k = m_Next[k]) {
                    const double d2 = m_Points[k].Dist2XY(p);
                    if (d2 < bestD2 && k != except) {
                        bestD2 = d2;
                        best = k;
                    }
                }
            }
        return best;
    }
    // The node a node was made one with (itself when none).
    int Find(int node)
    {
        while (m_Parent[node] != node)
            node = m_Parent[node] = m_Parent[m_Parent[node]];
        return node;
    }
    void Join(int node, int into) { m_Parent[Find(node)] = Find(into); }
    const CVector& At(int node) const { return m_Points[node]; }
    int Count() const { return static_cast<int>(m_Points.size()); }
    void Reserve(size_t n)
    {
        m_Points.reserve(n);
        m_Parent.reserve(n);
        m_Next.reserve(n);
        Rehash(n);
    }

private:
    static constexpr double CELL = 2.0 * GEOM_TOL;
    // The nodes of a cell: the first one and the last one made, or -1.
    struct Run {
        long long x = 0, y = 0;
        int first = -1, last = -1;
    };
    static long long Cell(double v) { return Whole(v / CELL); }
    // A cell number through the bounded conversion (NaN in cell 0): the cells beyond the int
    // range (points kilometres away) share the last one, which only makes their search longer.
    static long long Whole(double f) { return Record_TruncToInt(std::floor(f)); }
    static size_t Hash(long long x, long long y)
    {
        const unsigned long long h = (static_cast<unsigned long long>(x) * 0x9E3779B97F4A7C15ull)
            ^ (static_cast<unsigned long long>(y) * 0xC2B2AE3D27D4EB4Full);
        return static_cast<size_t>(h ^ (h >> 29));
    }
    // Cells in an open table of a power of two slots, at most half of them used.
    const Run* FindRun(long long x, long long y) const
    {
        if (m_Slots.empty())
            return nullptr;
        const size_t mask = m_Slots.size() - 1;
        for (size_t i = Hash(x, y) & mask;; i = (i + 1) & mask) {
            const Run& r = m_Slots[i];
            if (r.first < 0)
                return nullptr;
            if (r.x == x && r.y == y)
                return &r;
        }
    }
    Run& CellRun(long long x, long long y)
    {
        if (2 * (m_Used + 1) > m_Slots.size())
            Rehash(2 * (m_Used + 1));
        const size_t mask = m_Slots.size() - 1;
        size_t i = Hash(x, y) & mask;
        for (; m_Slots[i].first >= 0; i = (i + 1) & mask)
            if (m_Slots[i].x == x && m_Slots[i].y == y)
                return m_Slots[i];
        ++m_Used;
        m_Slots[i].x = x;
        m_Slots[i].y = y;
        return m_Slots[i];
    }
    void Rehash(size_t cells)
    {
        size_t size = 16;
        while (size < 2 * cells)
            size *= 2;
        if (size <= m_Slots.size())
            return;
        std::vector<Run> old(size);
        old.swap(m_Slots);
        const size_t mask = size - 1;
        for (const Run& r : old) {
            if (r.first < 0)
                continue;
            size_t i = Hash(r.x, r.y) & mask;
            while (m_Slots[i].first >= 0)
                i = (i + 1) & mask;
            m_Slots[i] = r;
        }
    }
    std::vector<CVector> m_Points;
    std::vector<int> m_Parent;
    // The next node of the same cell, or -1.
    std::vector<int> m_Next;
    std::vector<Run> m_Slots;
    size_t m_Used = 0;
};

// The ends of an open chain and the distance: an open offset ends on the circles of that
// radius round them.
struct OpenEnds {
    CVector start, end;
    double radius;
};

// The clean pieces of a raw offset made ready for chaining: their ends moved onto shared
// nodes, pieces whose two ends fall on one node dropped (the split leaves pieces shorter than
// the tolerance, whose ends the chainer would take for each other's), the chords of the
// complete offset given the joining mark; for a closed source, pieces that no other piece
// continues at one of their ends dropped until none is left (slivers that the gouge test kept
// within its tolerance).
void SettleEnds(CGrElemTree& pieces, bool closed, const OpenEnds* ends)
{
    struct Piece {
        CGeometrie* geom;
        int from, to;
        bool gone;
        CVector start, end;
    };
    CEndNodes nodes;
    // A loop has about one node a piece; the table grows when more are made.
    nodes.Reserve(static_cast<size_t>(pieces.GetCount()));
    std::vector<Piece> list;
    list.reserve(static_cast<size_t>(pieces.GetCount()));
    for (POSITION pos = pieces.GetHeadPosition(); pos;) {
        CGeometrie* g = AsGeom(pieces.GetNext(pos));
        if (!g)
            continue;
        if (g->GetMark() == OFFSET_MARK_CHORD)
            g->SetRole(MARK_JOIN);
        Piece p{g, -1, -1, false, Elem_StartPoint(*g), Elem_EndPoint(*g)};
        // A piece that starts exactly where the one before ends finds the node that end found
        // (no node was made since).
        const bool continues = !list.empty() && p.start.x == list.back().end.x
            && p.start.y == list.back().end.y && p.start.z == list.back().end.z;
        p.from = continues ? list.back().to : nodes.Node(p.start);
        p.to = nodes.Node(p.end);
        list.push_back(p);
    }
    // Every end to the nearest of all nodes (the node an end made or went to first may not be
    // its nearest: a piece of 6e-4 between gaps of 2e-4 would fall on one node). An end on its
    // node in plan has it already: no other node lies there.
    for (Piece& p : list) {
        if (nodes.At(p.from).Dist2XY(p.start) > 0.0)
            p.from = nodes.Node(p.start);
        if (nodes.At(p.to).Dist2XY(p.end) > 0.0)
            p.to = nodes.Node(p.end);
    }
    if (closed) {
        // A piece whose ends fell on one node, with an end within the tolerance of another
        // node, goes from (or to) that one instead where each of the two has one other piece
        // only and they lack that: two gaps within the tolerance either side of a short
        // piece span more than the tolerance, and the loop would open there.
        std::vector<int> balance(static_cast<size_t>(nodes.Count()), 0);
        std::vector<int> degree(static_cast<size_t>(nodes.Count()), 0);
        for (const Piece& p : list)
            if (p.from != p.to) {
                ++balance[p.from];
                --balance[p.to];
                ++degree[p.from];
                ++degree[p.to];
            }
        for (Piece& p : list) {
            if (p.from != p.to || p.geom->IsClosed() || degree[p.from] != 1)
                continue;
            const int n = p.from;
            const int x = nodes.Nearest(p.start, n);
            const int y = nodes.Nearest(p.end, n);
            if (x >= 0 && degree[x] == 1 && balance[x] < 0 && balance[n] > 0)
                p.from = x;
            else if (y >= 0 && degree[y] == 1 && balance[y] > 0 && balance[n] < 0)
                p.to = y;
            else
                continue;
            ++balance[p.from];
            --balance[p.to];
            ++degree[p.from];
            ++degree[p.to];
        }
        // A piece shorter than twice the tolerance from a node that more pieces leave than
        // reach to one that more reach than leave, even without the piece, is taken out and
        // its nodes made one: the crossings of three pieces within the tolerance of each
        // other are one meeting, and the piece between two of them (kept by the gouge test
        // within its tolerance) would leave both ends of the loop there free. A node is
        // made one with one other at most.
        std::vector<char> merged(static_cast<size_t>(nodes.Count()), 0);
        for (const Piece& p : list) {
            if (p.from == p.to || merged[p.from] || merged[p.to] || balance[p.from] < 2
                || balance[p.to] > -2 || p.geom->IsClosed()
                || nodes.At(p.from).DistXY(nodes.At(p.to)) >= 2.0 * GEOM_TOL)
                continue;
            nodes.Join(p.to, p.from);
            merged[p.from] = merged[p.to] = 1;
            balance[p.from] += balance[p.to];
            balance[p.to] = 0;
        }
    }
    for (Piece& p : list) {
        p.from = nodes.Find(p.from);
        p.to = nodes.Find(p.to);
        p.gone = p.from == p.to && !p.geom->IsClosed();
    }
    if (closed) {
        // Two pieces there and back between two nodes whose middles lie within the tolerance
        // of each other enclose nothing: the sides left of a little triangle of crossings
        // whose third corner fell on one of the others, or the offsets of the two sides of a
        // gap narrower than twice the distance by less than the tolerance (they pass each
        // other and fall on the same nodes). Where such pairs hang on a node that another
        // piece reaches, they go: the loop passes there without them, and closed on their
        // own they made a loop of nothing within it. Pairs on their own stay (the middle
        // line of a rectangle offset inwards by half its width).
        // The candidates by the lower of their two nodes, in list order: the pieces between
        // the same two nodes are found at that node.
        const int nodeCount = nodes.Count();
        std::vector<char> open(list.size(), 0);
        std::vector<int> lowFirst(static_cast<size_t>(nodeCount) + 1, 0), lowAt;
        for (size_t i = 0; i < list.size(); ++i) {
            const Piece& p = list[i];
            open[i] = !p.gone && !p.geom->IsClosed();
            if (open[i])
                ++lowFirst[std::min(p.from, p.to) + 1];
        }
        for (int k = 0; k < nodeCount; ++k)
            lowFirst[k + 1] += lowFirst[k];
        lowAt.resize(static_cast<size_t>(lowFirst[nodeCount]));
        {
            std::vector<int> fill(lowFirst.begin(), lowFirst.end() - 1);
            for (size_t i = 0; i < list.size(); ++i)
                if (open[i])
                    lowAt[fill[std::min(list[i].from, list[i].to)]++] = static_cast<int>(i);
        }
        std::vector<std::pair<int, int>> backs;
        std::vector<char> paired(list.size(), 0);
        for (size_t u = 0; u < list.size(); ++u) {
            if (!open[u])
                continue;
            const int i = static_cast<int>(u);
            const int low = std::min(list[i].from, list[i].to);
            const int high = std::max(list[i].from, list[i].to);
            // Each piece of one way goes with one of the other way whose middle is near.
            for (int k = lowFirst[low]; k < lowFirst[low + 1]; ++k) {
                const int j = lowAt[static_cast<size_t>(k)];
                if (j <= i || std::max(list[j].from, list[j].to) != high)
                    continue;
                if (paired[i] || paired[j] || list[i].from != list[j].to)
                    continue;
                CVector mi, mj;
                list[i].geom->GetPointAt(0.5, &mi);
                list[j].geom->GetPointAt(0.5, &mj);
                if (mi.DistXY(mj) > GEOM_TOL)
                    continue;
                paired[i] = paired[j] = 1;
                backs.emplace_back(i, j);
            }
        }
        // The same of runs: pieces through nodes that one piece reaches and one leaves, there
        // and back between two other nodes, of lengths and middles (at half the length)
        // within the tolerance of each other, as a rounding arc and a chord split at a node
        // between that pass each other at a pinch.
        struct Run {
            std::vector<int> pieces;
            double length;
        };
        std::vector<Run> runs;
        std::vector<std::pair<int, int>> runBacks;
        {
            std::vector<int> ins(static_cast<size_t>(nodeCount), 0), outs(ins), leaving(ins);
            for (size_t i = 0; i < list.size(); ++i)
                if (!list[i].gone) {
                    ++outs[list[i].from];
                    ++ins[list[i].to];
                    leaving[list[i].from] = static_cast<int>(i);
                }
            auto through = [&](int k) { return ins[k] == 1 && outs[k] == 1; };
            for (size_t u = 0; u < list.size(); ++u) {
                if (!open[u] || paired[u] || through(list[u].from))
                    continue;
                Run run{{static_cast<int>(u)}, list[u].geom->GetLength()};
                for (int k = list[u].to; through(k) && k != list[u].from;) {
                    const int next = leaving[k];
                    if (!open[next] || paired[next])
                        break;
                    run.pieces.push_back(next);
                    run.length += list[next].geom->GetLength();
                    k = list[next].to;
                }
                if (list[run.pieces.back()].to != list[u].from)
                    runs.push_back(std::move(run));
            }
            auto middle = [&](const Run& run) {
                double left = 0.5 * run.length;
                CVector m(0, 0, 0);
                for (int i : run.pieces) {
                    const double l = list[i].geom->GetLength();
                    if (left <= l || i == run.pieces.back()) {
                        list[i].geom->GetPointAt(l > 0.0 ? std::min(1.0, left / l) : 0.0, &m);
                        break;
                    }
                    left -= l;
                }
                return m;
            };
            // Runs by their two end nodes, lower first: pairs only within one such group.
            std::vector<std::pair<std::pair<int, int>, int>> byEnds;
            for (size_t a = 0; a < runs.size(); ++a) {
                const int from = list[runs[a].pieces.front()].from;
                const int to = list[runs[a].pieces.back()].to;
                byEnds.push_back({{std::min(from, to), std::max(from, to)}, static_cast<int>(a)});
            }
            std::sort(byEnds.begin(), byEnds.end());
            std::vector<char> used(runs.size(), 0);
            for (size_t x = 0; x < byEnds.size(); ++x)
                for (size_t y = x + 1; y < byEnds.size() && byEnds[y].first == byEnds[x].first; ++y) {
                    const int a = byEnds[x].second, b = byEnds[y].second;
                    const Run& r = runs[a];
                    const Run& q = runs[b];
                    if (used[a] || used[b] || (r.pieces.size() == 1 && q.pieces.size() == 1)
                        || list[r.pieces.front()].from != list[q.pieces.back()].to
                        || std::fabs(r.length - q.length) > GEOM_TOL
                        || middle(r).DistXY(middle(q)) > GEOM_TOL)
                        continue;
                    used[a] = used[b] = 1;
                    runBacks.emplace_back(a, b);
                    for (int i : r.pieces)
                        paired[i] = 1;
                    for (int i : q.pieces)
                        paired[i] = 1;
                }
        }
        if (!backs.empty() || !runBacks.empty()) {
            // Nodes joined by pairs as groups; a group that another piece reaches goes.
            std::vector<int> up(static_cast<size_t>(nodes.Count()));
            for (size_t k = 0; k < up.size(); ++k)
                up[k] = static_cast<int>(k);
            auto root = [&up](int k) {
                while (up[k] != k)
                    k = up[k] = up[up[k]];
                return k;
            };
            for (const auto& [i, j] : backs)
                up[root(list[i].from)] = root(list[i].to);
            for (const auto& [a, b] : runBacks)
                up[root(list[runs[a].pieces.front()].from)] = root(list[runs[a].pieces.back()].to);
            std::vector<char> reached(up.size(), 0);
            for (size_t i = 0; i < list.size(); ++i)
                if (!list[i].gone && !paired[i]) {
                    reached[root(list[i].from)] = 1;
                    reached[root(list[i].to)] = 1;
                }
            for (const auto& [i, j] : backs)
                if (reached[root(list[i].from)])
                    list[i].gone = list[j].gone = true;
            for (const auto& [a, b] : runBacks)
                if (reached[root(list[runs[a].pieces.front()].from)])
                    for (const Run* run : {&runs[a], &runs[b]})
                        for (int i : run->pieces)
                            list[i].gone = true;
        }
        // Pieces by node, then the pieces with a free end taken off one after the other.
        const int n = nodes.Count();
        std::vector<int> in(n, 0), out(n, 0);
        // The pieces at node k: at[first[k]] up to at[first[k + 1]], in list order.
        std::vector<int> first(static_cast<size_t>(n) + 1, 0), at;
        for (const Piece& p : list)
            if (!p.gone) {
                ++first[p.from + 1];
                if (p.to != p.from)
                    ++first[p.to + 1];
            }
        for (int k = 0; k < n; ++k)
            first[k + 1] += first[k];
        at.resize(static_cast<size_t>(first[n]));
        std::vector<int> fill(first.begin(), first.end() - 1);
        for (size_t i = 0; i < list.size(); ++i) {
            const Piece& p = list[i];
            if (p.gone)
                continue;
            ++out[p.from];
            ++in[p.to];
            at[fill[p.from]++] = static_cast<int>(i);
            if (p.to != p.from)
                at[fill[p.to]++] = static_cast<int>(i);
        }
        std::vector<int> stack(list.size());
        for (size_t i = 0; i < list.size(); ++i)
            stack[i] = static_cast<int>(i);
        while (!stack.empty()) {
            Piece& p = list[stack.back()];
            stack.pop_back();
            if (p.gone || (in[p.from] > 0 && out[p.to] > 0))
                continue;
            p.gone = true;
            --out[p.from];
            --in[p.to];
            stack.insert(stack.end(), at.begin() + first[p.from], at.begin() + first[p.from + 1]);
            stack.insert(stack.end(), at.begin() + first[p.to], at.begin() + first[p.to + 1]);
        }
    }
    if (!closed && ends) {
        // Short pieces at a node that pieces only reach or only leave, on neither circle round
        // the chain's ends (where the open offset ends), are taken off one after the other:
        // the sides of a little triangle of crossings that fell on two nodes.
        const int n = nodes.Count();
        std::vector<int> in(static_cast<size_t>(n), 0), out(static_cast<size_t>(n), 0);
        for (const Piece& p : list)
            if (!p.gone && p.from != p.to) {
                ++out[p.from];
                ++in[p.to];
            }
        // A node that pieces only reach or only leave, away from the circles.
        auto deadEnd = [&](int node) {
            if (in[node] > 0 && out[node] > 0)
                return false;
            const CVector q = nodes.At(node);
            for (const CVector& e : {ends->start, ends->end})
                if (std::fabs(q.DistXY(e) - ends->radius) <= 2.0 * GEOM_TOL)
                    return false;
            return true;
        };
        for (bool again = true; again;) {
            again = false;
            for (Piece& p : list) {
                if (p.gone || p.from == p.to || p.geom->GetLength() >= 4.0 * GEOM_TOL
                    || !(deadEnd(p.from) || deadEnd(p.to)))
                    continue;
                p.gone = true;
                --out[p.from];
                --in[p.to];
                again = true;
            }
        }
    }
    pieces.RemoveAll();
    for (const Piece& p : list) {
        if (p.gone) {
            delete p.geom;
            continue;
        }
        const CVector a = nodes.At(p.from), b = nodes.At(p.to);
        if (p.start.Dist(a) > 0.0)
            p.geom->SetStartPoint(a.x, a.y, a.z);
        if (p.end.Dist(b) > 0.0)
            p.geom->SetEndPoint(b.x, b.y, b.z);
        pieces.CGraphicElemList::AddTail(p.geom);
    }
}

// Moves the elements of a container into a work container without indexing them. The
// cleaning takes elements out one by one, and taking an indexed element out searches the
// whole index; nothing here searches boxes through it.
void MoveUnindexed(CGrElemTree& from, CGrElemTree& to)
{
    for (POSITION pos = from.GetHeadPosition(); pos;)
        to.CGraphicElemList::AddTail(from.GetNext(pos));
    from.RemoveAll();
}

// Value of the cutting elements below: they split the raw offset and go before the gouge test.
constexpr double CUT_ONLY = -1e300;

// The circle of radius |distance| round an end of an open chain (its start when atStart), as
// two half circles from the offset's end on one side round to the other side and back.
void AddEndCircle(CGeometrie& end, bool atStart, double distance, CGrElemTree& out)
{
    CVector p(0, 0, 0), t(0, 0, 0);
    if (atStart) {
        end.GetStartPoint(p.x, p.y, p.z);
        end.GetStartDirection(t.x, t.y, t.z);
        t = t * -1.0;
    } else {
        end.GetEndPoint(p.x, p.y, p.z);
        end.GetEndDirection(t.x, t.y, t.z);
    }
    t.z = 0.0;
    if (t.LengthXY() < 1e-12 || std::fabs(distance) < GEOM_TOL)
        return;
    t.SetLength(1.0);
    const CVector n(-t.y, t.x, 0.0);
    const double r = std::fabs(distance);
    out.CGraphicElemList::AddTail(new CArc_type(p + n * r, p + t * r, p - n * r));
    out.CGraphicElemList::AddTail(new CArc_type(p - n * r, p - t * r, p + n * r));
}

// For an open source, the elements that bound the region nearer the source than the distance
// besides the offset itself: the offset of the other side and the circles round the chain's
// two ends. A piece of the offset can enter that region through them only (round the
// ends, or onto the other side of a chain that crosses itself or winds round), and the split
// must cut it there. Appended to work with the value CUT_ONLY.
void AddOpenBounds(const CGraphicElemList& source, double distance, double angleLimit,
                   CGrElemTree& work, CDoubleArray& distances)
{
    const int n = source.GetCount();
    if (n == 0 || std::fabs(distance) < GEOM_TOL)
        return;
    CDoubleArray other;
    for (int i = 0; i < n; ++i)
        other.Add(-distance);
    CGrElemTree bounds;
    Chain_Offset_Complete(source, &bounds, n, other, 1, angleLimit);
    CGeometrie* first = AsGeom(source.GetHead());
    CGeometrie* last = AsGeom(source.GetTail());
    if (first)
        AddEndCircle(*first, true, distance, bounds);
    if (last)
        AddEndCircle(*last, false, distance, bounds);
    // The values after the list's elements (zeros) stay behind them.
    const int count = work.GetCount();
    CDoubleArray values;
    for (int i = 0; i < count; ++i)
        values.Add(i < distances.GetCount() ? distances.ElementAt(i) : 0.0);
    for (POSITION pos = bounds.GetHeadPosition(); pos;) {
        CGraphicElem* e = bounds.GetNext(pos);
        e->SetRole(0);
        work.CGraphicElemList::AddTail(e);
        values.Add(CUT_ONLY);
    }
    bounds.RemoveAll();
    for (int i = count; i < distances.GetCount(); ++i)
        values.Add(distances.ElementAt(i));
    distances.Init(values.GetCount());
    for (int i = 0; i < values.GetCount(); ++i)
        distances.Add(values.ElementAt(i));
}

// Takes the cutting elements (value CUT_ONLY) out of work again, with their values.
void RemoveCutOnly(CGrElemTree& work, CDoubleArray& distances)
{
    RemoveElementsWithValues(work, distances, [](CGraphicElem*, double v) { return v == CUT_ONLY; });
}

// The offset of an open chain is open: a loop that its pieces close (inside a chain whose ends
// nearly meet, where the offsets of its first and last elements cross) starts and ends at its
// node nearest to the chain's start. Profiles before index first are not looked at.
void OpenLoops(CProfileList& result, int first, const CGraphicElemList& source,
               const CVector* shift)
{
    CGeometrie* head = source.GetCount() ? AsGeom(source.GetHead()) : nullptr;
    if (!head)
        return;
    CVector start = Elem_StartPoint(*head);
    if (shift)
        start = start + *shift;
    POSITION pos = result.FindIndex(first);
    while (pos) {
        CProfile* p = result.GetNext(pos);
        if (p->IsOpen() || p->GetCount() == 0)
            continue;
        POSITION best = nullptr;
        double nearest = 0.0;
        for (POSITION q = p->GetHeadPosition(); q;) {
            const POSITION here = q;
            CGeometrie* g = AsGeom(p->GetNext(q));
            if (!g)
                continue;
            const double dist = Elem_StartPoint(*g).DistXY(start);
            if (!best || dist < nearest) {
                best = here;
                nearest = dist;
            }
        }
        p->StartAt(best);
        p->SetOpen(1);
        p->SetOrientation(1);
    }
}

// Arcs whose ends the settling moved keep their centre and radius, and the moved ends lie off
// that circle by up to the tolerance: an NC arc written from one would have start and end
// radii that far apart. Such an arc gets the centre nearest its old one from which its ends
// lie equally far, or, flat within the tolerance, becomes the segment between its ends. The
// pieces are unindexed.
void OnTheirCircles(CGrElemTree& pieces)
{
    constexpr double ON_CIRCLE = 1e-10;
    std::vector<CGraphicElem*> out;
    out.reserve(static_cast<size_t>(pieces.GetCount()));
    bool changed = false;
    for (POSITION pos = pieces.GetHeadPosition(); pos;) {
        CGraphicElem* e = pieces.GetNext(pos);
        CGeometrie* g = AsGeom(e);
        if (!g || g->GetType() != 3) {
            out.push_back(e);
            continue;
        }
        CArc_type* a = static_cast<CArc_type*>(g);
        CVector c(0, 0, 0), s(0, 0, 0), t(0, 0, 0);
        a->GetCenter(c.x, c.y, c.z);
        a->GetStartPoint(s.x, s.y, s.z);
        a->GetEndPoint(t.x, t.y, t.z);
        const CVector m = a->GetMiddle();
        const double r = std::fabs(a->GetRadius());
        const bool closed = a->IsClosed();
        if (std::fabs(s.Dist(c) - r) <= ON_CIRCLE && std::fabs(m.Dist(c) - r) <= ON_CIRCLE
            && (closed || std::fabs(t.Dist(c) - r) <= ON_CIRCLE)) {
            out.push_back(e);
            continue;
        }
        if (closed) {
            out.push_back(e);
            continue;
        }
        // The centre nearest the old one from which both ends lie equally far: on the
        // perpendicular bisector of the chord. The arc moves by about as much as its ends did.
        CVector u(s.y - t.y, t.x - s.x, 0.0);
        const CVector mid = (s + t) * 0.5;
        if (u.LengthXY() > 1e-12) {
            u.SetLength(1.0);
            const double k = (c.x - mid.x) * u.x + (c.y - mid.y) * u.y;
            const CVector centre(mid.x + k * u.x, mid.y + k * u.y, c.z);
            const signed char direction = a->GetRadius() < 0.0 ? -1 : 1;
            CArc_type moved;
            moved.SetByCentre(s, t, direction, centre);
            // Kept when it still runs through the old middle's side (not the other way round
            // the circle).
            CVector nm = moved.GetMiddle();
            if (nm.DistXY(m) < 0.5 * std::max(s.DistXY(t), r)) {
                const int mark = a->GetMark();
                const BYTE fillet = a->GetFilletMark();
                a->SetByCentre(s, t, direction, centre);
                a->SetRole(mark);
                a->SetFilletMark(fillet);
                out.push_back(e);
                continue;
            }
        }
        if (m.DistXY(mid) >= GEOM_TOL) {
            out.push_back(e);
            continue;
        }
        CSegment_type* chord = new CSegment_type(s, t);
        chord->SetRole(a->GetMark());
        delete a;
        out.push_back(chord);
        changed = true;
    }
    if (!changed)
        return;
    pieces.RemoveAll();
    for (CGraphicElem* e : out)
        pieces.CGraphicElemList::AddTail(e);
}

// A point on the first element of a profile (its middle).
CVector FirstMiddle(CProfile& p)
{
    CVector m(0, 0, 0);
    if (CGeometrie* g = p.GetCount() ? AsGeom(p.GetHead()) : nullptr)
        g->GetPointAt(0.5, &m);
    return m;
}

// The orientation filter of the chainer for a clockwise source (clockwise loops, of nested
// ones the inner, in the order they were made), and besides the counter-clockwise loops that
// lie inside a clockwise loop kept and inside no other counter-clockwise one: the holes of an
// outward offset, which the polygon library keeps too (a pocket round a letter must not cut
// through the material its counter leaves). Profiles before index first are not looked at.
void FilterClockwiseWithHoles(CProfileList& result, int first)
{
    std::vector<CProfile*> loops, kept, holes;
    for (POSITION pos = result.FindIndex(first); pos;)
        loops.push_back(result.GetNext(pos));
    for (CProfile* loop : loops) {
        if (loop->IsOpen() || loop->GetOrientation() != -1)
            continue;
        const CVector mid = FirstMiddle(*loop);
        bool gone = false;
        for (auto it = kept.begin(); it != kept.end();) {
            if (Chain_Contains_Point(**it, mid)) {
                it = kept.erase(it);
            } else if (Chain_Contains_Point(*loop, FirstMiddle(**it))) {
                gone = true;
                break;
            } else {
                ++it;
            }
        }
        if (!gone)
            kept.push_back(loop);
    }
    for (CProfile* loop : loops) {
        if (loop->IsOpen() || loop->GetOrientation() != 1)
            continue;
        const CVector mid = FirstMiddle(*loop);
        bool inside = false;
        for (CProfile* k : kept)
            inside = inside || Chain_Contains_Point(*k, mid);
        for (CProfile* h : loops)
            if (h != loop && !h->IsOpen() && h->GetOrientation() == 1
                && Chain_Contains_Point(*h, mid))
                inside = false;
        if (inside)
            holes.push_back(loop);
    }
    POSITION pos = result.FindIndex(first);
    while (pos) {
        const POSITION here = pos;
        CProfile* p = result.GetNext(pos);
        const bool keep = std::find(kept.begin(), kept.end(), p) != kept.end()
            || std::find(holes.begin(), holes.end(), p) != holes.end();
        if (!keep) {
            result.RemoveAt(here);
            delete p;
        }
    }
}

// Chain_Trim_Offset, the pieces moved by shift (when given) before they are chained. For an
// open source offset by one distance (openBounds set), the split also cuts at the other
// bounds of the region nearer than the distance.
// Corners left open after the gouge test: where the offset of a closed chain by about the
// radius of a corner's rounding (its chords' offsets fall together at the corner's centre and
// go) the two sides' offsets stop just short of the corner they make, a little more than the
// tolerance apart, and no piece joins them. A side's end that no piece continues and a side's
// start that none reaches, within CORNER_GAP of each other, are taken to the crossing of their
// lines when it lies within that distance of both ends and at the offset's distance from the
// source (a rounding arc's corner lies farther).
constexpr double CORNER_GAP = 4.0 * GEOM_TOL;

// Takes out of split and deletes the elements of elems marked in doomed.
void RemoveDoomed(CGrElemTree& split, const std::vector<CGeometrie*>& elems, const std::vector<bool>& doomed)
{
    std::unordered_set<CGeometrie*> gone;
    for (size_t i = 0; i < elems.size(); ++i)
        if (doomed[i])
            gone.insert(elems[i]);
    for (POSITION pos = split.GetHeadPosition(); pos;) {
        const POSITION here = pos;
        CGeometrie* g = AsGeom(split.GetNext(pos));
        if (g && gone.count(g)) {
            split.RemoveAt(here);
            delete g;
        }
    }
}

void CloseCornerGaps(CGrElemTree& split, const CSourceReach& reach, double distance)
{
    std::vector<CGeometrie*> elems;
    std::vector<CVector> starts, ends;
    std::vector<bool> side;
    const size_t count = static_cast<size_t>(split.GetCount());
    elems.reserve(count);
    starts.reserve(count);
    ends.reserve(count);
    side.reserve(count);
    for (POSITION pos = split.GetHeadPosition(); pos;) {
        CGeometrie* g = AsGeom(split.GetNext(pos));
        if (!g)
            continue;
        elems.push_back(g);
        starts.push_back(Elem_StartPoint(*g));
        ends.push_back(Elem_EndPoint(*g));
        side.push_back(g->GetLength() >= CORNER_GAP);
    }
    const size_t n = elems.size();
    if (n < 2)
        return;
    // Mostly the pieces come in the loop's order: a side that the next one continues (or the
    // one before reaches) is not free there. When every side is held so at both ends there
    // is no gap to close, and nothing to search.
    std::vector<char> heldStart(n, 0), heldEnd(n, 0);
    bool anyLoose = false;
    for (size_t i = 0; i < n; ++i) {
        if (!side[i])
            continue;
        const size_t next = i + 1 < n ? i + 1 : 0, prev = i > 0 ? i - 1 : n - 1;
        heldStart[i] = side[prev] && ends[prev].DistXY(starts[i]) < GEOM_TOL;
        heldEnd[i] = side[next] && starts[next].DistXY(ends[i]) < GEOM_TOL;
        anyLoose = anyLoose || !heldStart[i] || !heldEnd[i];
    }
    if (!anyLoose)
        return;
    // The ends sorted along x: the neighbours of a point are found by a window.
    std::vector<size_t> byStart, byEnd;
    for (size_t i = 0; i < n; ++i) {
        byStart.push_back(i);
        byEnd.push_back(i);
    }
    std::sort(byStart.begin(), byStart.end(), [&](size_t a, size_t b) { return starts[a].x < starts[b].x; });
    std::sort(byEnd.begin(), byEnd.end(), [&](size_t a, size_t b) { return ends[a].x < ends[b].x; });
    auto near = [](const std::vector<CVector>& pts, const std::vector<size_t>& order, const CVector& p, double r,
                   size_t skip, std::vector<size_t>& out) {
        out.clear();
        auto lo = std::lower_bound(order.begin(), order.end(), p.x - r,
                                   [&](size_t i, double x) { return pts[i].x < x; });
        for (auto it = lo; it != order.end() && pts[*it].x <= p.x + r; ++it)
            if (*it != skip && pts[*it].DistXY(p) < r)
                out.push_back(*it);
    };
    // Whether the way on from piece i (forward from its end, else back from its start) comes
    // to a side within a few short pieces; the short pieces passed are collected in met. A
    // side's end that only short pieces continue, which lead nowhere, is as free as one that
    // none continues (the surviving pieces of a corner's chords between its two sides).
    std::vector<size_t> met;
    std::function<bool(size_t, bool, int)> comesToSide = [&](size_t i, bool forward, int depth) {
        if (side[i] || depth == 0)
            return true;
        met.push_back(i);
        std::vector<size_t> next;
        if (forward)
            near(starts, byStart, ends[i], GEOM_TOL, i, next);
        else
            near(ends, byEnd, starts[i], GEOM_TOL, i, next);
        for (size_t j : next)
            if (std::find(met.begin(), met.end(), j) == met.end() && comesToSide(j, forward, depth - 1))
                return true;
        return false;
    };
    auto isFree = [&](size_t i, bool forward, std::vector<size_t>& dead) {
        std::vector<size_t> found;
        if (forward)
            near(starts, byStart, ends[i], GEOM_TOL, i, found);
        else
            near(ends, byEnd, starts[i], GEOM_TOL, i, found);
        met.clear();
        for (size_t j : found)
            if (comesToSide(j, forward, 6))
                return false;
        dead = met;
        return true;
    };
    std::vector<size_t> found;
    std::vector<bool> startFree(n, false), endFree(n, false), doomed(n, false);
    std::vector<std::vector<size_t>> deadBefore(n), deadAfter(n);
    for (size_t i = 0; i < n; ++i) {
        if (!side[i])
            continue;
        startFree[i] = !heldStart[i] && isFree(i, false, deadBefore[i]);
        endFree[i] = !heldEnd[i] && isFree(i, true, deadAfter[i]);
    }
    bool closed = false;
    const double d = std::fabs(distance);
    for (size_t a = 0; a < n; ++a) {
        if (elems[a]->GetType() != 2 || !endFree[a])
            continue;
        near(starts, byStart, ends[a], CORNER_GAP, a, found);
        for (size_t b : found) {
            if (elems[b]->GetType() != 2 || !startFree[b])
                continue;
            const CVector pa = starts[a], ea = ends[a], sb = starts[b], qb = ends[b];
            const CVector u = ea - pa, v = qb - sb;
            const double cross = u.x * v.y - u.y * v.x;
            const double ua = u.LengthXY(), vb = v.LengthXY();
            if (std::fabs(cross) < 1e-9 * ua * vb)
                continue;
            const double t = ((sb.x - pa.x) * v.y - (sb.y - pa.y) * v.x) / cross;
            const CVector x(pa.x + u.x * t, pa.y + u.y * t, ea.z);
            // Near a's end and b's start, within the gap of both (a side whose end a merged
            // run of short pieces moved may run a little past the crossing).
            const double alongA = (x - pa).Dot(u) / ua, alongB = (x - sb).Dot(v) / vb;
            if (alongA < ua - CORNER_GAP || alongB > CORNER_GAP || x.DistXY(ea) > CORNER_GAP
                || x.DistXY(sb) > CORNER_GAP)
                continue;
            // At the offset's distance: nothing nearer than d, something within d + tolerance.
            if (reach.Reaches(&x, 1, d, -1.0, SPLINE_TOLERANCE_FACTOR)
                || !reach.Reaches(&x, 1, d + 2.0 * GEOM_TOL, -1.0, SPLINE_TOLERANCE_FACTOR))
                continue;
            elems[a]->SetEndPoint(x.x, x.y, x.z);
            elems[b]->SetStartPoint(x.x, x.y, x.z);
            endFree[a] = startFree[b] = false;
            ends[a] = starts[b] = x;
            // The short pieces that led nowhere from either end go.
            for (size_t k : deadAfter[a])
                doomed[k] = closed = true;
            for (size_t k : deadBefore[b])
                doomed[k] = closed = true;
            break;
        }
    }
    if (!closed)
        return;
    RemoveDoomed(split, elems, doomed);
}

// Short dead ends at a fork, after the corners are closed: where the two sides' offsets cross
// just past a corner (offset by a little more than its rounding's radius, the rounding's own
// offset gone) each keeps a tail beyond the crossing shorter than the tolerance, which no piece
// continues; the chainer could take the tail in place of the side that goes on, and the loop
// was lost. A piece shorter than CORNER_GAP whose one end no piece meets goes when another
// piece, itself met at its far end, leaves (or arrives at) its other end.
void RemoveSpurs(CGrElemTree& split)
{
    for (int pass = 0; pass < 4; ++pass) {
        std::vector<CGeometrie*> elems;
        std::vector<CVector> starts, ends;
        const size_t count = static_cast<size_t>(split.GetCount());
        elems.reserve(count);
        starts.reserve(count);
        ends.reserve(count);
        bool anyShort = false;
        for (POSITION pos = split.GetHeadPosition(); pos;) {
            CGeometrie* g = AsGeom(split.GetNext(pos));
            if (!g)
                continue;
            elems.push_back(g);
            starts.push_back(Elem_StartPoint(*g));
            ends.push_back(Elem_EndPoint(*g));
            anyShort = anyShort || g->GetLength() < CORNER_GAP;
        }
        const size_t n = elems.size();
        // Only pieces shorter than CORNER_GAP can be spurs.
        if (n < 3 || !anyShort)
            return;
        std::vector<size_t> byStart(n), byEnd(n);
        for (size_t i = 0; i < n; ++i)
            byStart[i] = byEnd[i] = i;
        std::sort(byStart.begin(), byStart.end(), [&](size_t a, size_t b) { return starts[a].x < starts[b].x; });
        std::sort(byEnd.begin(), byEnd.end(), [&](size_t a, size_t b) { return ends[a].x < ends[b].x; });
        // The pieces other than skip with a point of pts within GEOM_TOL of p.
        auto near = [](const std::vector<CVector>& pts, const std::vector<size_t>& order, const CVector& p,
                       size_t skip, std::vector<size_t>& out) {
            out.clear();
            auto lo = std::lower_bound(order.begin(), order.end(), p.x - GEOM_TOL,
                                       [&](size_t i, double x) { return pts[i].x < x; });
            for (auto it = lo; it != order.end() && pts[*it].x <= p.x + GEOM_TOL; ++it)
                if (*it != skip && pts[*it].DistXY(p) < GEOM_TOL)
                    out.push_back(*it);
        };
        std::vector<size_t> found, other;
        // Met at an end: a piece meets it there; for a piece shorter than the tolerance (both
        // its ends within it of the fork) one nearer that end than the other.
        auto metAtEnd = [&](size_t j) {
            near(starts, byStart, ends[j], j, other);
            const bool tiny = starts[j].DistXY(ends[j]) < GEOM_TOL;
            for (size_t k : other)
                if (!tiny || starts[k].DistXY(ends[j]) < starts[k].DistXY(starts[j]))
                    return true;
            return false;
        };
        auto metAtStart = [&](size_t j) {
            near(ends, byEnd, starts[j], j, other);
            const bool tiny = starts[j].DistXY(ends[j]) < GEOM_TOL;
            for (size_t k : other)
                if (!tiny || ends[k].DistXY(starts[j]) < ends[k].DistXY(ends[j]))
                    return true;
            return false;
        };
        std::vector<bool> doomed(n, false);
        bool any = false;
        for (size_t i = 0; i < n; ++i) {
            if (elems[i]->GetLength() >= CORNER_GAP)
                continue;
            bool spur = false;
            if (!metAtEnd(i)) {
                near(starts, byStart, starts[i], i, found);
                for (size_t j : found)
                    spur = spur || (!doomed[j] && metAtEnd(j));
            }
            if (!spur && !metAtStart(i)) {
                near(ends, byEnd, ends[i], i, found);
                for (size_t j : found)
                    spur = spur || (!doomed[j] && metAtStart(j));
            }
            if (spur)
                doomed[i] = any = true;
        }
        if (!any)
            return;
        RemoveDoomed(split, elems, doomed);
    }
}

// Pieces of an open chain's offset that repeat another one (its ends and middle within 1e-7,
// either way round): a self-crossing chain's offset gave an arc twice and the chainer put both
// in one profile, the second starting where the first began.
void RemoveRepeats(CGrElemTree& split)
{
    std::vector<CGeometrie*> elems;
    std::vector<std::array<CVector, 3>> pts;
    for (POSITION pos = split.GetHeadPosition(); pos;) {
        CGeometrie* g = AsGeom(split.GetNext(pos));
        if (!g)
            continue;
        CVector m(0, 0, 0);
        g->GetPointAt(0.5, &m);
        elems.push_back(g);
        pts.push_back({Elem_StartPoint(*g), m, Elem_EndPoint(*g)});
    }
    const size_t n = elems.size();
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return pts[a][1].x < pts[b][1].x; });
    constexpr double same = 1e-7;
    std::vector<bool> doomed(n, false);
    bool any = false;
    for (size_t a = 0; a < n; ++a)
        for (size_t b = a + 1; b < n && pts[order[b]][1].x - pts[order[a]][1].x < same; ++b) {
            const size_t i = order[a], j = order[b];
            if (doomed[i] || doomed[j] || elems[i]->GetType() != elems[j]->GetType()
                || pts[i][1].DistXY(pts[j][1]) >= same)
                continue;
            const bool along = pts[i][0].DistXY(pts[j][0]) < same && pts[i][2].DistXY(pts[j][2]) < same;
            const bool back = pts[i][0].DistXY(pts[j][2]) < same && pts[i][2].DistXY(pts[j][0]) < same;
            if (along || back)
                doomed[j] = any = true;
        }
    if (any)
        RemoveDoomed(split, elems, doomed);
}

void CleanAndChain(CProfileList& result, const CGraphicElemList& source, signed char orientation,
                   int parent, int open, CGrElemTree& raw, CDoubleArray& distances,
                   const CVector* shift, const double* openBounds = nullptr,
                   double angleLimit = 0.0)
{
    CGrElemTree work;
    // The split leaves work unindexed: the gouge test and the rest take it as it is.
    CGrElemTree& split = work;
    const CSourceReach reach(source);
    MoveUnindexed(raw, work);
    MergeDegenerateRuns(work, distances);
    RemoveWhollyNearer(reach, distances, work);
    if (open && openBounds)
        AddOpenBounds(source, *openBounds, angleLimit, work, distances);
    Chain_Split_Crossings_With_Values(work, &distances);
    if (open && openBounds)
        RemoveCutOnly(work, distances);
    RemoveLinks(distances, work);
    RemoveGouging(reach, distances, split);
    if (open && openBounds)
        RemoveRepeats(split);
    if (!open && openBounds)
        CloseCornerGaps(split, reach, *openBounds);
    if (!open && openBounds)
        RemoveSpurs(split);
    OpenEnds ends{};
    if (open && openBounds && source.GetCount()) {
        CGeometrie* first = AsGeom(source.GetHead());
        CGeometrie* last = AsGeom(source.GetTail());
        if (first && last)
            ends = OpenEnds{Elem_StartPoint(*first), Elem_EndPoint(*last), std::fabs(*openBounds)};
    }
    SettleEnds(split, !open, open && openBounds ? &ends : nullptr);
    if (shift)
        // Element by element (a general transform would define small arcs again from their
        // points); ends that met still meet.
        for (POSITION pos = split.GetHeadPosition(); pos;)
            if (CGeometrie* g = AsGeom(split.GetNext(pos)))
                g->Translate(shift->x, shift->y, shift->z);
    OnTheirCircles(split);
    const int before = result.GetCount();
    // A clockwise source offset outwards keeps the holes that closing concavities leave.
    const bool holes = !open && openBounds && orientation == -1 && *openBounds < 0.0;
    Chain_Elements(split, result, 0, parent, open ? 1 : 0, holes ? 0 : orientation, 1);
    if (holes)
        FilterClockwiseWithHoles(result, before);
    if (open)
        OpenLoops(result, before, source, shift);
}

}  // namespace

void Chain_Trim_Offset(CProfileList& result, const CGraphicElemList& source,
                       signed char orientation, int parent, int open, CGrElemTree& raw,
                       CDoubleArray& distances)
{
    CleanAndChain(result, source, orientation, parent, open, raw, distances, nullptr);
}

namespace {

// The sense of a flat arc in plan view: 1 counter-clockwise, -1 clockwise.
int ArcSenseXY(CArc_type& a)
{
    const CVector c = Arc_Centre(a), s = Elem_StartPoint(a), m = a.GetMiddle();
    return (s.x - c.x) * (m.y - c.y) - (s.y - c.y) * (m.x - c.x) >= 0.0 ? 1 : -1;
}

// Two flat open arcs on one circle (centres and radii within the tolerance), turning alike.
bool OnOneCircle(CGeometrie& a, CGeometrie& b)
{
    if (a.GetType() != 3 || b.GetType() != 3 || !a.IsFlat() || !b.IsFlat() || a.IsClosed() || b.IsClosed())
        return false;
    CArc_type& x = static_cast<CArc_type&>(a);
    CArc_type& y = static_cast<CArc_type&>(b);
    return Arc_Centre(x).DistXY(Arc_Centre(y)) < GEOM_TOL
        && std::fabs(std::fabs(x.GetRadius()) - std::fabs(y.GetRadius())) < GEOM_TOL && ArcSenseXY(x) == ArcSenseXY(y);
}

// The arc taken on to end about its own centre.
void ExtendArc(CGeometrie& a, const CVector& end)
{
    CArc_type& x = static_cast<CArc_type&>(a);
    const CVector c = Arc_Centre(x);
    const signed char sense = static_cast<signed char>(ArcSenseXY(x));
    x.SetByCentre(Elem_StartPoint(x), end, sense, c);
}

// Loops narrower than the tolerance on the average go: an area below the tolerance times half
// the length (what an inward offset leaves along a slot's middle line or at the point a
// polygon shrinks to, at or about the distance where it collapses). Such a loop has no sense
// to keep it by, and no width for a tool to follow.
void RemoveRemnants(CProfileList& result)
{
    for (POSITION pos = result.GetHeadPosition(); pos;) {
        POSITION here = pos;
        CProfile* p = result.GetNext(pos);
        double area = 0.0;
        if (p->IsOpen() || !GetListRunArea(*p, 0, p->GetCount(), &area)
            || std::fabs(area) >= 0.5 * GEOM_TOL * p->GetLength())
            continue;
        result.RemoveAt(here);
        delete p;
    }
}

// The orientation filter of a clean offset: 1 for an open chain, else the run's sense.
signed char OffsetFilter(const CGraphicElemList& list, int first, int count, int open)
{
    if (open)
        return 1;
    CVector min, max;
    return GetListRunBox(list, first, count, &min, &max);
}

// Whether every element of the source is a geometric one at least the tolerance long: then
// Chain_Offset_Uniform neither drops, merges nor replaces any.
bool AsIs(const CGraphicElemList& source)
{
    for (POSITION pos = source.GetHeadPosition(); pos;) {
        CGeometrie* g = AsGeom(source.GetNext(pos));
        if (!g || !(g->GetLength() >= GEOM_TOL))
            return false;
    }
    return true;
}

}  // namespace

void Chain_Offset_Uniform(CProfileList& result, int open, double distance, double angleLimit,
                          const CGraphicElemList& source)
{
    const int n = source.GetCount();
    result.RemoveAll();
    if (n == 0)
        return;
    // The work is done on a copy about the source's box centre: far from the origin the
    // intersections of nearly parallel elements would lose the digits the tolerances need.
    CVector min, max;
    const signed char sense = GetListRunBox(source, 0, n, &min, &max);
    const signed char filter = open ? 1 : sense;
    const CVector centre((min.x + max.x) * 0.5, (min.y + max.y) * 0.5, 0.0);
    // About the origin already (within the box's size of its centre: at most one bit more of
    // every coordinate) and with no element for the steps below, the source is used as it is.
    if (centre.LengthXY() <= std::max(max.x - min.x, max.y - min.y) && AsIs(source)) {
        CDoubleArray distances;
        distances.Init(n);
        for (int i = 0; i < n; ++i)
            distances.Add(distance);
        CGrElemTree raw;
        Chain_Offset_Complete(source, &raw, n, distances, open, angleLimit);
        CleanAndChain(result, source, filter, 0, open, raw, distances, nullptr, &distance, angleLimit);
        if (!open)
            RemoveRemnants(result);
        raw.DeleteAll();
        return;
    }
    // Runs of segments shorter than the tolerance (a curve given as fine chords) are taken
    // together: a segment that is still shorter takes the next one's end. Their offsets and
    // joints would be too short to keep, and the loop would have a gap there.
    CGrElemTree local;
    CGeometrie* last = nullptr;
    std::unique_ptr<CGeometrie> firstMicro;
    for (POSITION pos = source.GetHeadPosition(); pos;) {
        CGraphicElem* e = source.GetNext(pos);
        CGeometrie* g = AsGeom(e);
        if (!g)
            continue;
        // An element of no extent (an arc of length 0 at a point, as a refused three-point
        // arc is) has no direction to offset: its neighbours meet where it lies.
        if (!g->IsClosed() && g->GetLength() < GEOM_TOL && Elem_StartPoint(*g).Dist(Elem_EndPoint(*g)) < 1e-12
            && (g->GetType() != 3 || static_cast<CArc_type*>(g)->GetRadius() == 0.0 || g->GetLength() == 0.0))
            continue;
        if (last && last->GetType() == 2 && g->GetType() == 2 && last->GetLength() < GEOM_TOL
            && g->IsFlat() && last->IsFlat()) {
            CVector end = Elem_EndPoint(*g);
            end = end - CVector(centre.x, centre.y, 0.0);
            last->SetEndPoint(end.x, end.y, end.z);
            continue;
        }
        // An arc shorter than the tolerance is its chord: its offset, an arc about a centre
        // next to it, would swing round that centre. On the circle of the arc before it, it
        // continues that arc instead: offset outwards by many times the radius, its chord's
        // offset and the joints of the two nearly flat corners beside it left a gap of about
        // the arc's angle times the offset's radius, and the loop was lost. A closed chain's
        // first such arc waits for the last element.
        const bool microArc = g->GetType() == 3 && g->IsFlat() && g->GetLength() < GEOM_TOL && !g->IsClosed();
        if (microArc) {
            std::unique_ptr<CGeometrie> moved(g->Duplicate());
            if (!moved)
                continue;
            moved->Translate(-centre.x, -centre.y, 0.0);
            if (last && OnOneCircle(*last, *moved)) {
                ExtendArc(*last, Elem_EndPoint(*moved));
                continue;
            }
            if (!last && !open && !firstMicro) {
                firstMicro = std::move(moved);
                continue;
            }
        }
        CGeometrie* c = microArc ? new CSegment_type(Elem_StartPoint(*g), Elem_EndPoint(*g)) : g->Duplicate();
        if (!c)
            continue;
        if (c->GetType() == 2 && last && last->GetType() == 2 && last->GetLength() < GEOM_TOL
            && last->IsFlat() && c->IsFlat()) {
            // A short chord after a short segment: the segment takes its end.
            CVector end = Elem_EndPoint(*c) - CVector(centre.x, centre.y, 0.0);
            last->SetEndPoint(end.x, end.y, end.z);
            delete c;
            continue;
        }
        c->Translate(-centre.x, -centre.y, 0.0);
        local.CGraphicElemList::AddTail(c);
        last = c;
    }
    if (firstMicro) {
        // The closed chain's first arc: the last element's continuation, or its chord after it.
        if (last && OnOneCircle(*last, *firstMicro))
            ExtendArc(*last, Elem_EndPoint(*firstMicro));
        else
            local.CGraphicElemList::AddTail(new CSegment_type(Elem_StartPoint(*firstMicro), Elem_EndPoint(*firstMicro)));
    }
    CDoubleArray distances;
    for (int i = 0; i < local.GetCount(); ++i)
        distances.Add(distance);
    CGrElemTree raw;
    Chain_Offset_Complete(local, &raw, local.GetCount(), distances, open, angleLimit);
    CleanAndChain(result, local, filter, 0, open, raw, distances, &centre, &distance, angleLimit);
    if (!open)
        RemoveRemnants(result);
    raw.DeleteAll();
    for (POSITION pos = local.GetHeadPosition(); pos;)
        delete local.GetNext(pos);
    local.RemoveAll();
}

// ---------------------------------------------------------------------------------------
// The same on the offset profile set

namespace {

// The elements of a run of the set's tree, as a plain list (the set keeps them).
void CollectRun(const CGrElemTree& elements, int first, int count, CGraphicElemList& run)
{
    POSITION pos = first >= 0 ? elements.FindIndex(first) : nullptr;
    for (int i = 0; i < count && pos; ++i)
        run.AddTail(elements.GetNext(pos));
}

}  // namespace

void COffsetSet::OffsetProfile(int first, int n, int isOpen, double distance, double angleLimit)
{
    EnsureSlots();
    CGraphicElemList run;
    CollectRun(elements, first, n, run);
    CDoubleArray distances;
    for (int i = 0; i < n; ++i)
        distances.Add(distance);
    const int k = profileCount;
    start[k] = elements.GetCount();
    CGrElemTree raw;
    Chain_Offset_Complete(run, &raw, run.GetCount(), distances, isOpen, angleLimit);
    count[k] = raw.GetCount();
    for (POSITION pos = raw.GetHeadPosition(); pos;)
        elements.AddTail(raw.GetNext(pos));
    raw.RemoveAll();
    Grow();
}

int COffsetSet::TrimLastOffset(int source, int isOpen, double distance)
{
    if (profileCount <= 0 || source < 0 || source >= profileCount - 1)
        return 0;
    const int last = profileCount - 1;
    CGrElemTree raw;
    // The raw run is the tail of the tree.
    TakeElementsFrom(start[last], raw);
    --profileCount;
    ZeroSlots(profileCount);
    CGraphicElemList run;
    CollectRun(elements, start[source], count[source], run);
    CDoubleArray distances;
    for (int i = 0; i < raw.GetCount(); ++i)
        distances.Add(distance);
    CProfileList loops;
    Chain_Trim_Offset(loops, run, OffsetFilter(elements, start[source], count[source], isOpen),
                      source, isOpen, raw, distances);
    raw.DeleteAll();
    return AppendProfiles(profileCount, loops);
}

void COffsetSet::ChainAndAppend(CGrElemTree& loose, int first, int passNumber, int& appended)
{
    CProfileList loops;
    Chain_Elements(loose, loops, passNumber, 0, 0, 0, 1);
    appended = AppendProfiles(first, loops);
}
