// Large problems: the nearest-neighbour order from node 1, the neighbour graph
// by quadrant that the ascent and the candidate generation use instead of all
// pairs, and the nearness values over that graph.
#include <algorithm>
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

    explicit TourGrid(const TourState& s)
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
            cells[Index(cx[i], cy[i])].push_back(i);
        }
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

// Keeps the `size` nearest in a small sorted array.
struct NearList {
    std::vector<Near> items;
    size_t size = 0;
    void Offer(const Near& c)
    {
        if (items.size() >= size) {
            if (size == 0 || !(c < items.back()))
                return;
            items.pop_back();
        }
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
    TourGrid g(s);
    // Position of each node in its cell's array, for removal.
    std::vector<int> slot(static_cast<size_t>(n) + 1, 0);
    for (std::vector<int>& c : g.cells)
        for (size_t k = 0; k < c.size(); ++k)
            slot[c[k]] = static_cast<int>(k);
    auto remove = [&](int id) {
        std::vector<int>& c = g.cells[g.Index(g.cx[id], g.cy[id])];
        const int k = slot[id];
        c[k] = c.back();
        slot[c[k]] = k;
        c.pop_back();
    };
    // Nodes at positions the grid cannot place (not finite) are kept apart
    // and searched by hand.
    std::vector<int> apart;
    for (int i = 1; i <= n; ++i) {
        const TourNode& nd = s.nodes[i];
        if (!std::isfinite(nd.x) || !std::isfinite(nd.y) || !std::isfinite(nd.z)) {
            remove(i);
            apart.push_back(i);
        }
    }
    std::vector<char> used(static_cast<size_t>(n) + 1, 0);
    s.nearest_order.reserve(static_cast<size_t>(n));
    int current = 1;
    used[1] = 1;
    if (std::find(apart.begin(), apart.end(), 1) == apart.end())
        remove(1);
    s.nearest_order.push_back(1);
    int remaining = n - 1 - static_cast<int>(std::count_if(apart.begin(), apart.end(), [](int id) { return id != 1; }));
    while (remaining > 0) {
        const TourNode& p = s.nodes[current];
        const bool finite = std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
        Near best{0, 0};
        if (finite) {
            const int x = g.cx[current], y = g.cy[current];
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
        } else {
            // From a position without a distance: the lowest node number left.
            for (std::vector<int>& c : g.cells)
                for (int id : c)
                    if (!best.id || id < best.id)
                        best = Near{0, id};
        }
        used[best.id] = 1;
        remove(best.id);
        s.nearest_order.push_back(best.id);
        current = best.id;
        --remaining;
    }
    for (int id : apart)
        if (!used[id])
            s.nearest_order.push_back(id);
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
    std::vector<std::vector<int>> lists(static_cast<size_t>(n) + 1);
    for (const Packed& self : packed) {
        const int i = self.id;
        const Packed& p = self;
        NearList quad[4], all;
        for (NearList& q : quad)
            q.size = static_cast<size_t>(per_quadrant);
        all.size = static_cast<size_t>(nearest);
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
            g.RingIndices(x, y, r, [&](size_t k) {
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
        std::vector<int>& list = lists[i];
        for (const NearList* l : {&quad[0], &quad[1], &quad[2], &quad[3], &all})
            for (const Near& c : l->items)
                list.push_back(c.id);
    }
    // Symmetric, without doubles.
    for (int i = 1; i <= n; ++i)
        for (size_t k = 0, m = lists[i].size(); k < m; ++k)
            lists[lists[i][k]].push_back(i);
    for (int i = 1; i <= n; ++i) {
        std::vector<int>& list = lists[i];
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
    }
    // A graph in several pieces (holes stacked on one spot, far groups) is
    // joined piece to piece by the edge between their lowest node numbers.
    std::vector<int> piece(static_cast<size_t>(n) + 1, 0);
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
            for (int w : lists[v])
                if (!piece[w]) {
                    piece[w] = i;
                    stack.push_back(w);
                }
        }
        if (previousFirst) {
            lists[previousFirst].push_back(i);
            lists[i].push_back(previousFirst);
        }
        previousFirst = i;
    }
    for (int i = 1; i <= n; ++i) {
        TourNode& nd = s.nodes[i];
        nd.candidates.clear();
        nd.candidates.reserve(lists[i].size() + 1);
        for (int id : lists[i]) {
            TourNode* to = &s.nodes[id];
            const TourCost cost = s.penalised_distance(&nd, to);
            nd.candidates.push_back(TourCandidate{to, cost, cost});
        }
        std::stable_sort(nd.candidates.begin(), nd.candidates.end(),
                         [](const TourCandidate& a, const TourCandidate& b) { return a.cost < b.cost; });
        nd.has_candidates = true;
        std::vector<int>().swap(lists[i]);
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
