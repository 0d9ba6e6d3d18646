// Large problems: the nearest-neighbour order from node 1, the greedy order on the
// neighbour graph, the neighbour graph by quadrant that the ascent and the candidate
// generation use instead of all pairs, and the nearness values over that graph.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "drilling_turning/tour/TourInternal.h"

namespace {

// A uniform grid over the nodes' x and y, about two nodes per cell. Distances
// are three-dimensional; the grid only prunes by x and y, which never makes a
// distance look longer than it is.
struct TourGrid {
    double x0 = 0, y0 = 0, cell = 1;
    int w = 1, h = 1;
    std::vector<std::vector<int>> cells;  // node numbers
    std::vector<int> cx, cy;              // cell of node i

    // Every node's cell is known; the cells hold the nodes of `placed` (all when null).
    explicit TourGrid(const TourState& s, const std::vector<int>* placed = nullptr)
    {
        const int n = s.node_count;
        double x1 = 0, y1 = 0;
        bool any = false;
        for (int i = 1; i <= n; ++i) {
            const TourNode& nd = s.nodes[i];
            if (!std::isfinite(nd.x) || !std::isfinite(nd.y))
                continue;
            if (!any) {
                x0 = x1 = nd.x;
                y0 = y1 = nd.y;
                any = true;
            }
            x0 = std::min(x0, nd.x);
            x1 = std::max(x1, nd.x);
            y0 = std::min(y0, nd.y);
            y1 = std::max(y1, nd.y);
        }
        const double ex = x1 - x0, ey = y1 - y0;
        if (std::isfinite(ex) && std::isfinite(ey)) {
            const double area = std::max(ex, 1e-9) * std::max(ey, 1e-9);
            cell = std::sqrt(2.0 * area / std::max(n, 1));
            // A line of holes: cells along its length.
            cell = std::max(cell, std::max(ex, ey) / std::max(n, 1));
        }
        if (!(cell > 0) || !std::isfinite(cell) || !std::isfinite(ex) || !std::isfinite(ey)) {
            // One cell holds everything: every search looks at all nodes.
            cell = std::numeric_limits<double>::infinity();
            w = h = 1;
        } else {
            const double maxCells = 4.0 * n + 16;
            double dw = std::floor(ex / cell) + 1, dh = std::floor(ey / cell) + 1;
            while (dw * dh > maxCells) {
                cell *= 1.5;
                dw = std::floor(ex / cell) + 1;
                dh = std::floor(ey / cell) + 1;
            }
            w = static_cast<int>(dw);
            h = static_cast<int>(dh);
        }
        cells.assign(static_cast<size_t>(w) * h, {});
        cx.assign(static_cast<size_t>(n) + 1, 0);
        cy.assign(static_cast<size_t>(n) + 1, 0);
        for (int i = 1; i <= n; ++i) {
            const TourNode& nd = s.nodes[i];
            cx[i] = Clamp((nd.x - x0) / cell, w);
            cy[i] = Clamp((nd.y - y0) / cell, h);
            if (!placed)
                cells[Index(cx[i], cy[i])].push_back(i);
        }
        if (placed)
            for (int i : *placed)
                cells[Index(cx[i], cy[i])].push_back(i);
    }

    static int Clamp(double v, int size)
    {
        if (!(v >= 0))
            return 0;
        if (v >= size - 1)
            return size - 1;
        return static_cast<int>(v);
    }
    size_t Index(int x, int y) const { return static_cast<size_t>(y) * w + x; }
    // Rings needed from (x, y) to cover every cell.
    int MaxRing(int x, int y) const { return std::max(std::max(x, w - 1 - x), std::max(y, h - 1 - y)); }

    // Calls f(cell index) for the cells at Chebyshev distance r from (x, y).
    template <class F>
    void RingIndices(int x, int y, int r, F&& f) const
    {
        if (r == 0) {
            f(Index(x, y));
            return;
        }
        const int xa = x - r, xb = x + r, ya = y - r, yb = y + r;
        for (int i = std::max(xa, 0); i <= std::min(xb, w - 1); ++i) {
            if (ya >= 0)
                f(Index(i, ya));
            if (yb < h)
                f(Index(i, yb));
        }
        for (int j = std::max(ya + 1, 0); j <= std::min(yb - 1, h - 1); ++j) {
            if (xa >= 0)
                f(Index(xa, j));
            if (xb < w)
                f(Index(xb, j));
        }
    }
    // Calls f(cell) for the cells at Chebyshev distance r from (x, y).
    template <class F>
    void Ring(int x, int y, int r, F&& f) const
    {
        RingIndices(x, y, r, [&](size_t k) { f(cells[k]); });
    }
};

double Dist2(const TourNode& a, const TourNode& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    return dx * dx + dy * dy + dz * dz;
}

// A node with its squared distance; ties go to the lower node number.
struct Near {
    double d2;
    int id;
    bool operator<(const Near& o) const { return d2 < o.d2 || (d2 == o.d2 && id < o.id); }
};

// The nearest of a set of nodes that shrinks: nodes taken out as they are used.
struct NearestPicker {
    const TourState& s;
    TourGrid g;
    std::vector<int> slot;  // place of a node in its cell's array, -1 when not in

    NearestPicker(const TourState& state, const std::vector<int>* placed)
        : s(state), g(state, placed), slot(static_cast<size_t>(state.node_count) + 1, -1)
    {
        for (std::vector<int>& c : g.cells)
            for (size_t k = 0; k < c.size(); ++k)
                slot[c[k]] = static_cast<int>(k);
    }
    void Remove(int id)
    {
        const int k = slot[id];
        if (k < 0)
            return;
        std::vector<int>& c = g.cells[g.Index(g.cx[id], g.cy[id])];
        c[k] = c.back();
        slot[c[k]] = k;
        c.pop_back();
        slot[id] = -1;
    }
    // The nearest node left to node `from` (at a finite position); id 0 when none is left.
    Near Nearest(int from) const
    {
        const TourNode& p = s.nodes[from];
        Near best{0, 0};
        const int x = g.cx[from], y = g.cy[from];
        const int maxRing = g.MaxRing(x, y);
        for (int r = 0; r <= maxRing; ++r) {
            if (best.id && best.d2 < (r - 1) * g.cell * ((r - 1) * g.cell) && r > 1)
                break;
            g.Ring(x, y, r, [&](const std::vector<int>& c) {
                for (int id : c) {
                    const Near cand{Dist2(p, s.nodes[id]), id};
                    if (!best.id || cand < best)
                        best = cand;
                }
            });
        }
        return best;
    }
};

// Keeps the `size` nearest in a small sorted array.
struct NearList {
    std::vector<Near> items;
    size_t size = 0;
    // The test that turns most offers away, inline; the insertion apart.
    void Offer(const Near& c)
    {
        if (items.size() >= size && (size == 0 || !(c < items.back())))
            return;
        Insert(c);
    }
    void Insert(const Near& c)
    {
        if (items.size() >= size)
            items.pop_back();
        items.insert(std::upper_bound(items.begin(), items.end(), c), c);
    }
    bool Full() const { return items.size() >= size; }
    // Whether nothing farther than `reach` (the distance every unseen node
    // has at least) can still enter.
    bool Settled(double reach) const { return Full() && (size == 0 || items.back().d2 < reach * reach); }
};

TourCost MaxCost(TourCost a, TourCost b)
{
    return a > b ? a : b;
}

}  // namespace

bool Tour_Use_Sparse_Graph()
{
    const TourState& s = Tour();
    const TourSettings& st = s.settings;
    if (st.dense_node_limit < 0)
        return false;
    if (s.node_count > st.dense_node_limit)
        return true;
    const double n = s.node_count;
    return st.dense_seconds_per_cube > 0 && st.dense_seconds_per_cube * n * n * n > 0.5 * s.limit;
}

void Tour_Nearest_Order()
{
    TourState& s = Tour();
    const int n = s.node_count;
    s.nearest_order.clear();
    if (n < 1 || s.nodes.size() != static_cast<size_t>(n) + 1)
        return;
    NearestPicker picker(s, nullptr);
    // Nodes at positions the grid cannot place (not finite) are kept apart
    // and searched by hand.
    std::vector<int> apart;
    for (int i = 1; i <= n; ++i) {
        const TourNode& nd = s.nodes[i];
        if (!std::isfinite(nd.x) || !std::isfinite(nd.y) || !std::isfinite(nd.z)) {
            picker.Remove(i);
            apart.push_back(i);
        }
    }
    std::vector<char> used(static_cast<size_t>(n) + 1, 0);
    s.nearest_order.reserve(static_cast<size_t>(n));
    int current = 1;
    used[1] = 1;
    picker.Remove(1);
    s.nearest_order.push_back(1);
    int remaining = n - 1 - static_cast<int>(std::count_if(apart.begin(), apart.end(), [](int id) { return id != 1; }));
    while (remaining > 0) {
        const TourNode& p = s.nodes[current];
        Near best{0, 0};
        if (std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) {
            best = picker.Nearest(current);
        } else {
            // From a position without a distance: the lowest node number left.
            for (const std::vector<int>& c : picker.g.cells)
                for (int id : c)
                    if (!best.id || id < best.id)
                        best = Near{0, id};
        }
        used[best.id] = 1;
        picker.Remove(best.id);
        s.nearest_order.push_back(best.id);
        current = best.id;
        --remaining;
    }
    for (int id : apart)
        if (!used[id])
            s.nearest_order.push_back(id);
}

void Tour_Greedy_Order()
{
    TourState& s = Tour();
    const int n = s.node_count;
    s.greedy_order.clear();
    if (n < 3 || s.nodes.size() != static_cast<size_t>(n) + 1)
        return;
    for (int i = 1; i <= n; ++i) {
        const TourNode& nd = s.nodes[i];
        if (!std::isfinite(nd.x) || !std::isfinite(nd.y) || !std::isfinite(nd.z) || !nd.has_candidates)
            return;
    }
    struct Edge {
        TourCost cost;
        int a, b;
    };
    std::vector<Edge> edges;
    for (int i = 1; i <= n; ++i)
        for (const TourCandidate& c : s.nodes[i].candidates)
            if (i < c.node->id)
                edges.push_back(Edge{c.cost, i, c.node->id});
    std::sort(edges.begin(), edges.end(), [](const Edge& l, const Edge& r) {
        return l.cost < r.cost || (l.cost == r.cost && (l.a < r.a || (l.a == r.a && l.b < r.b)));
    });
    // Paths: each node's (up to two) neighbours, and a union-find of the paths' nodes.
    std::vector<std::array<int, 2>> adjacent(static_cast<size_t>(n) + 1, {0, 0});
    std::vector<int> degree(static_cast<size_t>(n) + 1, 0), root(static_cast<size_t>(n) + 1);
    for (int i = 0; i <= n; ++i)
        root[static_cast<size_t>(i)] = i;
    auto find = [&](int v) {
        while (root[v] != v)
            v = root[v] = root[root[v]];
        return v;
    };
    for (const Edge& e : edges) {
        if (degree[e.a] >= 2 || degree[e.b] >= 2)
            continue;
        const int ra = find(e.a), rb = find(e.b);
        if (ra == rb)
            continue;
        root[ra] = rb;
        adjacent[e.a][degree[e.a]++] = e.b;
        adjacent[e.b][degree[e.b]++] = e.a;
    }
    std::vector<int> ends;
    for (int i = 1; i <= n; ++i)
        if (degree[i] < 2)
            ends.push_back(i);
    NearestPicker picker(s, &ends);
    std::vector<int> order;
    order.reserve(static_cast<size_t>(n));
    int end = ends.empty() ? 0 : ends.front();
    while (end) {
        // Along the path from this end to its other one.
        picker.Remove(end);
        int previous = 0, v = end;
        for (;;) {
            order.push_back(v);
            const int next = adjacent[v][0] != previous ? adjacent[v][0] : adjacent[v][1];
            if (degree[v] == 0 || (v != end && degree[v] == 1) || !next || order.size() > static_cast<size_t>(n))
                break;
            previous = v;
            v = next;
        }
        picker.Remove(v);
        end = picker.Nearest(v).id;
    }
    if (order.size() == static_cast<size_t>(n))
        s.greedy_order.swap(order);
}

void Tour_Quadrant_Candidates(int per_quadrant, int nearest)
{
    TourState& s = Tour();
    const int n = s.node_count;
    TourGrid g(s);
    // Nodes per block of cells (prefix sums): a quadrant whose cells beyond the rings seen
    // hold no node is settled, so a hole at the edge of the field, or on a line of holes,
    // does not search the whole grid for a quadrant that is empty.
    const size_t stride = static_cast<size_t>(g.w) + 1;
    std::vector<int> below(stride * (static_cast<size_t>(g.h) + 1), 0);
    for (int cy = 0; cy < g.h; ++cy)
        for (int cx = 0; cx < g.w; ++cx)
            below[(cy + 1) * stride + cx + 1] = static_cast<int>(g.cells[g.Index(cx, cy)].size())
                                                + below[cy * stride + cx + 1] + below[(cy + 1) * stride + cx]
                                                - below[cy * stride + cx];
    auto count = [&](int x0, int y0, int x1, int y1) {  // cells x0..x1, y0..y1, clamped
        x0 = std::max(x0, 0);
        y0 = std::max(y0, 0);
        x1 = std::min(x1, g.w - 1);
        y1 = std::min(y1, g.h - 1);
        if (x0 > x1 || y0 > y1)
            return 0;
        return below[(y1 + 1) * stride + x1 + 1] - below[y0 * stride + x1 + 1] - below[(y1 + 1) * stride + x0]
               + below[y0 * stride + x0];
    };
    // The positions packed cell by cell (the nodes themselves are large and lie in the
    // problem's order: reading them around each node misses the cache at every step), and
    // the nodes visited cell by cell too.
    struct Packed {
        double x, y, z;
        int id;
    };
    std::vector<Packed> packed;
    packed.reserve(static_cast<size_t>(n));
    std::vector<size_t> cellBegin(g.cells.size() + 1, 0);
    for (size_t k = 0; k < g.cells.size(); ++k) {
        cellBegin[k] = packed.size();
        for (int id : g.cells[k])
            packed.push_back({s.nodes[id].x, s.nodes[id].y, s.nodes[id].z, id});
    }
    cellBegin[g.cells.size()] = packed.size();
    NearList quad[4], all;
    for (NearList& q : quad)
        q.size = static_cast<size_t>(std::max(per_quadrant, 0));
    all.size = static_cast<size_t>(std::max(nearest, 0));
    // The graph's arcs both ways (from, to), as the search finds them.
    std::vector<std::pair<int, int>> arcs;
    arcs.reserve(2 * static_cast<size_t>(n) * static_cast<size_t>(4 * std::max(per_quadrant, 0) + std::max(nearest, 0)));
    for (const Packed& self : packed) {
        const int i = self.id;
        const Packed& p = self;
        for (NearList& q : quad)
            q.items.clear();
        all.items.clear();
        const int x = g.cx[i], y = g.cy[i];
        // Rings from which each quadrant's cells are all seen.
        const int cover[4] = {std::max(g.w - 1 - x, g.h - 1 - y), std::max(x, g.h - 1 - y),
                              std::max(g.w - 1 - x, y), std::max(x, y)};
        const int maxRing = g.MaxRing(x, y);
        // The cells that can hold a node of each quadrant (x from, x to, y from, y to).
        const int region[4][4] = {{x, g.w - 1, y, g.h - 1}, {0, x, y, g.h - 1}, {x, g.w - 1, 0, y}, {0, x, 0, y}};
        // Whether quadrant q holds no node outside the rings 0..r - 1.
        auto emptyBeyond = [&](int q, int r) {
            const int* b = region[q];
            const int inside = count(std::max(b[0], x - r + 1), std::max(b[2], y - r + 1), std::min(b[1], x + r - 1),
                                     std::min(b[3], y + r - 1));
            return count(b[0], b[2], b[1], b[3]) == inside;
        };
        for (int r = 0; r <= maxRing; ++r) {
            // Every node of ring r or beyond is at least (r - 1) cells away.
            const double reach = r >= 1 ? (r - 1) * g.cell : 0.0;
            bool done = r > 1 && (all.Settled(reach) || r > maxRing);
            for (int q = 0; q < 4 && done; ++q)
                done = quad[q].Settled(reach) || r > cover[q] || emptyBeyond(q, r);
            if (done)
                break;
            // Cells that can only hold nodes of settled quadrants are passed over once the
            // nearest overall are settled too.
            bool settled[4];
            for (int q = 0; q < 4; ++q)
                settled[q] = r > 1 && (quad[q].Settled(reach) || r > cover[q]);
            const bool allSettled = r > 1 && all.Settled(reach);
            g.RingIndices(x, y, r, [&](size_t k) {
                if (allSettled) {
                    const int ci = static_cast<int>(k % static_cast<size_t>(g.w));
                    const int cj = static_cast<int>(k / static_cast<size_t>(g.w));
                    // Quadrant bits: 1 for x below, 2 for y below; a cell in the node's
                    // column or row may hold either side.
                    bool useful = false;
                    for (int q = 0; q < 4 && !useful; ++q) {
                        const bool xs = (q & 1) ? ci <= x : ci >= x;
                        const bool ys = (q & 2) ? cj <= y : cj >= y;
                        useful = xs && ys && !settled[q];
                    }
                    if (!useful)
                        return;
                }
                for (size_t m = cellBegin[k]; m < cellBegin[k + 1]; ++m) {
                    const Packed& o = packed[m];
                    if (o.id == i)
                        continue;
                    const double dx = o.x - p.x, dy = o.y - p.y, dz = o.z - p.z;
                    const Near cand{dx * dx + dy * dy + dz * dz, o.id};
                    const int q = (o.x < p.x ? 1 : 0) + (o.y < p.y ? 2 : 0);
                    quad[q].Offer(cand);
                    all.Offer(cand);
                }
            });
        }
        for (const NearList* l : {&quad[0], &quad[1], &quad[2], &quad[3], &all})
            for (const Near& c : l->items) {
                arcs.emplace_back(i, c.id);
                arcs.emplace_back(c.id, i);
            }
    }
    // Symmetric, without doubles: the arcs by their first node (a counting sort), each
    // node's list sorted and made unique.
    std::vector<size_t> begin(static_cast<size_t>(n) + 2, 0);
    for (const auto& a : arcs)
        ++begin[static_cast<size_t>(a.first) + 1];
    for (int i = 1; i <= n + 1; ++i)
        begin[i] += begin[i - 1];
    std::vector<int> to(arcs.size());
    {
        std::vector<size_t> fill(begin.begin(), begin.end() - 1);
        for (const auto& a : arcs)
            to[fill[a.first]++] = a.second;
    }
    std::vector<std::pair<int, int>>().swap(arcs);
    std::vector<size_t> end(static_cast<size_t>(n) + 1, 0);
    for (int i = 1; i <= n; ++i) {
        int* b = to.data() + begin[i];
        int* e = to.data() + begin[i + 1];
        std::sort(b, e);
        end[i] = begin[i] + static_cast<size_t>(std::unique(b, e) - b);
    }
    // A graph in several pieces (holes stacked on one spot, far groups) is
    // joined piece to piece by the edge between their lowest node numbers.
    std::vector<int> piece(static_cast<size_t>(n) + 1, 0);
    std::vector<std::vector<int>> joins(static_cast<size_t>(n) + 1);
    int previousFirst = 0;
    std::vector<int> stack;
    for (int i = 1; i <= n; ++i) {
        if (piece[i])
            continue;
        piece[i] = i;
        stack.assign(1, i);
        while (!stack.empty()) {
            const int v = stack.back();
            stack.pop_back();
            for (size_t k = begin[v]; k < end[v]; ++k) {
                const int w = to[k];
                if (!piece[w]) {
                    piece[w] = i;
                    stack.push_back(w);
                }
            }
        }
        if (previousFirst) {
            joins[previousFirst].push_back(i);
            joins[i].push_back(previousFirst);
        }
        previousFirst = i;
    }
    // Costs from positions packed by node number (the nodes are large: reading each
    // neighbour's node misses the cache); penalties play no part here.
    std::vector<std::array<double, 3>> at(static_cast<size_t>(n) + 1);
    for (int i = 1; i <= n; ++i)
        at[i] = {s.nodes[i].x, s.nodes[i].y, s.nodes[i].z};
    for (int i = 1; i <= n; ++i) {
        TourNode& nd = s.nodes[i];
        std::vector<TourCandidate>& list = nd.candidates;
        list.clear();
        list.reserve(end[i] - begin[i] + joins[i].size() + 1);
        auto add = [&](int id) {
            const TourCost cost = Tour_Distance_Cost(at[i].data(), at[id].data());
            list.push_back(TourCandidate{&s.nodes[id], cost, cost});
        };
        for (size_t k = begin[i]; k < end[i]; ++k)
            add(to[k]);
        for (int id : joins[i])
            add(id);
        // By cost, equal costs in the order of their node numbers (an insertion sort: the
        // lists are short).
        for (size_t k = 1; k < list.size(); ++k) {
            const TourCandidate c = list[k];
            size_t m = k;
            for (; m > 0 && list[m - 1].cost > c.cost; --m)
                list[m] = list[m - 1];
            list[m] = c;
        }
        nd.has_candidates = true;
    }
}

bool Tour_Sparse_Nearness_Candidates(int max_count, TourCost max_nearness)
{
    TourState& s = Tour();
    TourStageScope scope(TourStage::Candidates);
    const int n = s.node_count;
    std::vector<std::vector<TourCandidate>> result(static_cast<size_t>(n) + 1);
    TourNode* const first = s.start_node;
    const size_t maxCount = static_cast<size_t>(std::max(max_count, 0));
    if (maxCount == 0) {
        for (int i = 1; i <= n; ++i) {
            s.nodes[i].candidates.clear();
            s.nodes[i].has_candidates = true;
            s.nodes[i].link = nullptr;
        }
        return true;
    }
    // The largest tree edge between two nodes by jumps of 2^k ancestors: up[k][v] is v's
    // ancestor 2^k levels up (0 past the root) and top[k][v] the largest edge cost on the
    // way there (a node's `cost` is the cost of its edge to its parent). The first node is a
    // leaf of the 1-tree that no path between two others passes; its own rule stays below.
    std::vector<int> depth(static_cast<size_t>(n) + 1, -1);
    std::vector<int> path;
    for (int i = 1; i <= n; ++i) {
        int v = i;
        path.clear();
        while (depth[v] < 0 && path.size() <= static_cast<size_t>(n)) {
            path.push_back(v);
            const TourNode* p = s.nodes[v].parent;
            if (!p || &s.nodes[v] == first) {
                depth[v] = 0;  // a root, or the first node held apart
                path.pop_back();
                break;
            }
            v = p->id;
        }
        for (size_t k = path.size(); k-- > 0;)
            depth[path[k]] = depth[s.nodes[path[k]].parent->id] + 1;
    }
    if (Tour_Time_Passed())
        return false;
    int levels = 1;
    while ((1 << levels) <= n)
        ++levels;
    std::vector<std::vector<int>> up(static_cast<size_t>(levels), std::vector<int>(static_cast<size_t>(n) + 1, 0));
    std::vector<std::vector<TourCost>> top(static_cast<size_t>(levels),
                                           std::vector<TourCost>(static_cast<size_t>(n) + 1, kTourCostMinusInf));
    for (int v = 1; v <= n; ++v) {
        const TourNode& nd = s.nodes[v];
        if (nd.parent && &nd != first && depth[v] > 0) {
            up[0][v] = nd.parent->id;
            top[0][v] = nd.cost;
        }
    }
    for (int k = 1; k < levels; ++k)
        for (int v = 1; v <= n; ++v) {
            const int mid = up[k - 1][v];
            if (mid) {
                up[k][v] = up[k - 1][mid];
                top[k][v] = MaxCost(top[k - 1][v], top[k - 1][mid]);
            }
        }
    auto pathMax = [&](int a, int b) {
        TourCost m = kTourCostMinusInf;
        // Graph neighbours are mostly a few tree edges apart: a short climb first.
        for (int steps = 0; steps < 8 && a != b; ++steps) {
            int& deeper = depth[a] >= depth[b] ? a : b;
            if (!up[0][deeper])
                break;
            m = MaxCost(m, top[0][deeper]);
            deeper = up[0][deeper];
        }
        if (a == b)
            return m;
        if (depth[a] < depth[b])
            std::swap(a, b);
        for (int k = levels - 1, lift = depth[a] - depth[b]; k >= 0; --k)
            if (lift >> k & 1) {
                m = MaxCost(m, top[k][a]);
                a = up[k][a];
            }
        if (a == b)
            return m;
        for (int k = levels - 1; k >= 0; --k)
            if (up[k][a] != up[k][b]) {
                m = MaxCost(m, MaxCost(top[k][a], top[k][b]));
                a = up[k][a];
                b = up[k][b];
            }
        return MaxCost(m, MaxCost(top[0][a], top[0][b]));
    };
    for (int i = 1; i <= n; ++i) {
        if (Tour_Time_Passed())
            return false;
        TourNode* from = &s.nodes[i];
        std::vector<TourCandidate>& out = result[i];
        out.reserve(maxCount + 1);
        for (const TourCandidate& c : from->candidates) {
            TourNode* to = c.node;
            const TourCost cost = s.penalised_distance(from, to);
            TourCost nearness;
            if (from == first)
                nearness = to == from->parent ? 0 : cost - from->extra_cost;
            else if (to == first)
                nearness = from == to->parent ? 0 : cost - to->extra_cost;
            else
                nearness = cost - pathMax(i, to->id);
            if (nearness > max_nearness)
                continue;
            Tour_Insert_Candidate(out, TourCandidate{to, cost, nearness}, maxCount);
        }
    }
    for (int i = 1; i <= n; ++i) {
        TourNode& nd = s.nodes[i];
        nd.candidates.swap(result[i]);
        nd.has_candidates = true;
        nd.link = nullptr;
    }
    return true;
}

namespace {

// A closed order in an array: the node at each place and the place of each node.
struct OrderArray {
    std::vector<int> at;     // node numbers by place
    std::vector<int> place;  // by node number
    int n = 0;

    explicit OrderArray(const std::vector<int>& order) : at(order), n(static_cast<int>(order.size()))
    {
        place.assign(static_cast<size_t>(*std::max_element(order.begin(), order.end())) + 1, 0);
        for (int i = 0; i < n; ++i)
            place[at[i]] = i;
    }
    int Next(int v) const { return at[place[v] + 1 == n ? 0 : place[v] + 1]; }
    int Prev(int v) const { return at[place[v] == 0 ? n - 1 : place[v] - 1]; }
    // Removes the edges (a, b) and (c, d), Next(a) = b and Next(c) = d, and adds (a, c) and
    // (b, d): the path b..c is reversed, or the rest of the order when that is shorter.
    void Exchange(int a, int b, int c, int d)
    {
        int i = place[b], j = place[c];
        int len = (j - i + n) % n + 1;
        if (2 * len > n) {
            i = place[d];
            j = place[a];
            len = n - len;
        }
        for (int k = 0; k < len / 2; ++k) {
            const int u = at[i], v = at[j];
            at[i] = v;
            place[v] = i;
            at[j] = u;
            place[u] = j;
            i = i + 1 == n ? 0 : i + 1;
            j = j == 0 ? n - 1 : j - 1;
        }
    }
    // The same exchange named by its two edges in either direction (the order's direction
    // decides which ends join).
    void ExchangeEdges(int u1, int u2, int v1, int v2)
    {
        if (Next(u1) != u2)
            std::swap(u1, u2);
        if (Next(v1) != v2)
            std::swap(v1, v2);
        Exchange(u1, u2, v1, v2);
    }
};

}  // namespace

bool Tour_Two_Opt_Or_Opt(std::vector<int>& order)
{
    TourState& s = Tour();
    const int n = static_cast<int>(order.size());
    if (n < 8 || n != s.node_count)
        return true;
    // Positions packed by node number, and each node's candidates by rising cost.
    std::vector<std::array<double, 3>> xyz(static_cast<size_t>(n) + 1);
    for (int i = 1; i <= n; ++i)
        xyz[i] = {s.nodes[i].x, s.nodes[i].y, s.nodes[i].z};
    auto d = [&](int a, int b) { return Tour_Distance_Cost(xyz[a].data(), xyz[b].data()); };
    std::vector<int> near;
    std::vector<size_t> nearBegin(static_cast<size_t>(n) + 2, 0);
    std::vector<std::pair<TourCost, int>> list;
    for (int i = 1; i <= n; ++i) {
        list.clear();
        for (const TourCandidate& c : s.nodes[i].candidates)
            if (c.node && c.node->id != i)
                list.emplace_back(d(i, c.node->id), c.node->id);
        std::sort(list.begin(), list.end());
        nearBegin[i] = near.size();
        for (const auto& c : list)
            near.push_back(c.second);
    }
    nearBegin[static_cast<size_t>(n) + 1] = near.size();
    OrderArray t(order);
    // Don't-look bits: the queue of nodes whose neighbourhood changed.
    std::vector<int> queue(order.begin(), order.end());
    std::vector<char> queued(static_cast<size_t>(n) + 1, 1);
    size_t head = 0;
    auto activate = [&](int v) {
        if (!queued[v]) {
            queued[v] = 1;
            queue.push_back(v);
        }
    };
    bool finished = true;
    unsigned pops = 0;
    // A move that a node's own neighbours did not see can gain once another node's edges
    // change: when the queue runs empty, every node is looked at once more, until a round
    // of them all finds nothing.
    bool moved = false;
    while (head < queue.size() || moved) {
        if (head >= queue.size()) {
            moved = false;
            queue.clear();
            head = 0;
            for (int v : t.at) {
                queued[v] = 1;
                queue.push_back(v);
            }
        }
        if ((++pops & 127u) == 0 && Tour_Time_Passed()) {
            finished = false;
            break;
        }
        // The queue's array is compacted once its front half is used.
        if (head > 4096 && head * 2 > queue.size()) {
            queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(head));
            head = 0;
        }
        const int a = queue[head++];
        queued[a] = 0;
        bool improved = false;
        // 2-opt: a new edge (a, c) shorter than a's edge to its next (or previous) node.
        for (int side = 0; side < 2 && !improved; ++side) {
            const int b = side == 0 ? t.Next(a) : t.Prev(a);
            const TourCost ab = d(a, b);
            for (size_t k = nearBegin[a]; k < nearBegin[a + 1]; ++k) {
                const int c = near[k];
                const TourCost g1 = ab - d(a, c);
                if (g1 <= 0)
                    break;
                const int e = side == 0 ? t.Next(c) : t.Prev(c);
                if (c == b || e == a)
                    continue;
                if (g1 + d(c, e) - d(b, e) > 0) {
                    if (side == 0)
                        t.Exchange(a, b, c, e);
                    else
                        t.Exchange(b, a, e, c);
                    for (int v : {a, b, c, e})
                        activate(v);
                    improved = true;
                    break;
                }
            }
        }
        // Or-opt: the path of 1 to 3 nodes from a moved between two neighbours elsewhere,
        // either way round.
        for (int len = 1; len <= 3 && !improved; ++len) {
            int s2 = a;
            for (int k = 1; k < len; ++k)
                s2 = t.Next(s2);
            const int p = t.Prev(a), nx = t.Next(s2);
            const TourCost removed = d(p, a) + d(s2, nx) - d(p, nx);
            if (removed <= 0)
                continue;
            auto inPath = [&](int v) {
                for (int k = 0, u = a; k < len; ++k, u = t.Next(u))
                    if (u == v)
                        return true;
                return false;
            };
            for (int end = 0; end < 2 && !improved; ++end) {
                const int from = end == 0 ? a : s2;
                for (size_t k = nearBegin[from]; k < nearBegin[from + 1] && !improved; ++k) {
                    const int c = near[k];
                    if (d(from, c) >= removed)
                        break;
                    if (inPath(c) || c == p || c == nx)
                        continue;
                    for (const int e : {t.Next(c), t.Prev(c)}) {
                        if (inPath(e) || e == p || e == nx)
                            continue;
                        const TourCost ce = d(c, e);
                        // c joins `from`; the path's other end joins e.
                        const int other = from == a ? s2 : a;
                        const TourCost added = d(c, from) + d(other, e) - ce;
                        if (removed - added <= 0)
                            continue;
                        // (p, a) and the edge (c, e) become (p, c'...) by two exchanges, the
                        // path reversed; a third puts it back the other way when that is
                        // what joins `from` to c.
                        const int e1 = t.Next(c) == e ? c : e, e2 = e1 == c ? e : c;
                        t.ExchangeEdges(p, a, e1, e2);
                        t.ExchangeEdges(p, e1, nx, s2);
                        // Now e1, s2 .. a, e2.
                        if ((e1 == c) != (from == s2))
                            t.ExchangeEdges(e1, s2, a, e2);
                        for (int v : {p, nx, a, s2, c, e})
                            activate(v);
                        improved = true;
                        break;
                    }
                }
            }
        }
        if (improved) {
            activate(a);
            moved = true;
        }
    }
    order.assign(t.at.begin(), t.at.end());
    return finished;
}
