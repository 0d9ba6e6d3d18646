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

    // Calls f(cell) for the cells at Chebyshev distance r from (x, y).
    template <class F>
    void Ring(int x, int y, int r, F&& f) const
    {
        if (r == 0) {
            f(cells[Index(x, y)]);
            return;
        }
        const int xa = x - r, xb = x + r, ya = y - r, yb = y + r;
        for (int i = std::max(xa, 0); i <= std::min(xb, w - 1); ++i) {
            if (ya >= 0)
                f(cells[Index(i, ya)]);
            if (yb < h)
                f(cells[Index(i, yb)]);
        }
        for (int j = std::max(ya + 1, 0); j <= std::min(yb - 1, h - 1); ++j) {
            if (xa >= 0)
                f(cells[Index(xa, j)]);
            if (xb < w)
                f(cells[Index(xb, j)]);
        }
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
    return s.settings.dense_node_limit >= 0 && s.node_count > s.settings.dense_node_limit;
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
    std::vector<std::vector<int>> lists(static_cast<size_t>(n) + 1);
    for (int i = 1; i <= n; ++i) {
        const TourNode& p = s.nodes[i];
        NearList quad[4], all;
        for (NearList& q : quad)
            q.size = static_cast<size_t>(per_quadrant);
        all.size = static_cast<size_t>(nearest);
        const int x = g.cx[i], y = g.cy[i];
        // Rings from which each quadrant's cells are all seen.
        const int cover[4] = {std::max(g.w - 1 - x, g.h - 1 - y), std::max(x, g.h - 1 - y),
                              std::max(g.w - 1 - x, y), std::max(x, y)};
        const int maxRing = g.MaxRing(x, y);
        for (int r = 0; r <= maxRing; ++r) {
            // Every node of ring r or beyond is at least (r - 1) cells away.
            const double reach = r >= 1 ? (r - 1) * g.cell : 0.0;
            bool done = r > 1 && (all.Settled(reach) || r > maxRing);
            for (int q = 0; q < 4 && done; ++q)
                done = quad[q].Settled(reach) || r > cover[q];
            if (done)
                break;
            g.Ring(x, y, r, [&](const std::vector<int>& c) {
                for (int id : c) {
                    if (id == i)
                        continue;
                    const TourNode& o = s.nodes[id];
                    const Near cand{Dist2(p, o), id};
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
    for (int i = 1; i <= n; ++i)
        s.nodes[i].link = nullptr;
    TourNode* const first = s.start_node;
    const size_t maxCount = static_cast<size_t>(std::max(max_count, 0));
    for (int i = 1; i <= n && maxCount > 0; ++i) {
        if (Tour_Time_Passed())
            return false;
        TourNode* from = &s.nodes[i];
        if (from != first) {
            // Every ancestor of `from` holds the largest tree edge on its path
            // down to `from`, and `from` as its mark.
            from->extra_cost = kTourCostMinusInf;
            from->link = from;
            for (TourNode* x = from; x->parent; x = x->parent) {
                TourNode* p = x->parent;
                p->extra_cost = MaxCost(x->extra_cost, x->cost);
                p->link = from;
            }
        }
        std::vector<TourCandidate>& out = result[i];
        out.reserve(maxCount + 1);
        for (const TourCandidate& c : from->candidates) {
            TourNode* to = c.node;
            const TourCost cost = s.penalised_distance(from, to);
            TourCost nearness;
            if (from == first) {
                nearness = to == from->parent ? 0 : cost - from->extra_cost;
            } else if (to == first) {
                nearness = from == to->parent ? 0 : cost - to->extra_cost;
            } else {
                // Up from `to` to the first marked node: the largest edge on
                // the tree path between the two.
                TourCost beta = kTourCostMinusInf;
                TourNode* y = to;
                while (y->link != from) {
                    beta = MaxCost(beta, y->cost);
                    y = y->parent;
                }
                beta = MaxCost(beta, y->extra_cost);
                nearness = cost - beta;
            }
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
