// Lower bound by subgradient ascent on minimum 1-trees, and the nearness
// candidate lists.
#include <cmath>

#include "base/timeutil.h"

#include "drilling_turning/tour/TourInternal.h"

namespace {

// Hangs the tree from r: the parent links on the path from r to the root turn
// round, each edge keeping its cost.
void Reroot(TourNode* r)
{
    // With links r -> a -> root costing 5 and 3, r ends with no parent and cost 0, a hangs from r
    // at cost 5, and the old root hangs from a at cost 3. Parent and cost are read before being
    // overwritten, since the walk still needs them.
    TourNode* below = nullptr;
    TourCost belowCost = 0;
    TourNode* x = r;
    while (x) {
        TourNode* up = x->parent;
        const TourCost upCost = x->cost;
        x->parent = below;
        x->cost = belowCost;
        below = x;
        belowCost = upCost;
        x = up;
    }
}

bool InList(const TourNode* n, const TourNode* to)
{
    for (const TourCandidate& c : n->candidates)
        if (c.node == to)
            return true;
    return false;
}

// A node stores just its successor in the better tour, so an undirected edge has to be looked up
// from both ends.
bool InBetterTour(const TourNode* a, const TourNode* b)
{
    return a->better_next == b || b->better_next == a;
}

bool InPriorBetterTour(const TourNode* a, const TourNode* b)
{
    return a->prior_better_next == b || b->prior_better_next == a;
}

}  // namespace

// Restores heap order after a node's key, seq, has fallen. The heap is 1-based with the parent of
// pos at pos / 2, and larger parents slide down into the gap until the node fits. A key that has
// risen is not handled here, as nothing moves downwards.
void Heap_Sift_Up(TourNode* node)
{
    TourState& s = Tour();
    int pos = node->heap_position;
    while (pos > 1 && s.heap[pos / 2]->seq > node->seq) {
        s.heap[pos] = s.heap[pos / 2];
        s.heap[pos]->heap_position = pos;
        pos /= 2;
    }
    s.heap[pos] = node;
    node->heap_position = pos;
}

void Heap_Insert(TourNode* node)
{
    TourState& s = Tour();
    // Nothing grows the array here: s.heap must already have a slot at the new heap_count,
    // counting from 1.
    const int pos = ++s.heap_count;
    s.heap[pos] = node;
    node->heap_position = pos;
    Heap_Sift_Up(node);
}

TourNode* Heap_Delete_Min()
{
    TourState& s = Tour();
    if (s.heap_count == 0)
        return nullptr;
    TourNode* removed = s.heap[1];
    // The last entry fills the gap left at the top and sinks below smaller children. When the heap
    // held one entry, it is the removed node itself and nothing is put back.
    TourNode* moved = s.heap[s.heap_count--];
    if (s.heap_count > 0) {
        int pos = 1;
        int child;
        while ((child = 2 * pos) <= s.heap_count) {
            if (child < s.heap_count && s.heap[child + 1]->seq < s.heap[child]->seq)
                ++child;
            if (s.heap[child]->seq >= moved->seq)
                break;
            s.heap[pos] = s.heap[child];
            s.heap[pos]->heap_position = pos;
            pos = child;
        }
        s.heap[pos] = moved;
        moved->heap_position = pos;
    }
    // Position 0 means "not in the heap"; the sparse tree reads it as "already in the tree".
    removed->heap_position = 0;
    return removed;
}

void Tour_Free_Candidates()
{
    for (TourNode& n : Tour().nodes) {
        n.candidates.clear();
        n.candidates.shrink_to_fit();
        // With the flag down, a request for a sparse tree or a sparse leaf search falls back to
        // looking at all nodes.
        n.has_candidates = false;
    }
}

// Prim's algorithm from start_node, leaving parent and cost in the nodes and the ring in the order
// in which nodes joined. A parent therefore stands before its children in the ring, which the
// later steps rely on. If the time runs out the tree is partial, so the caller must test the time
// before using it.
void Tour_Spanning_Tree(int sparse, long start, double limit)
{
    TourState& s = Tour();
    Tour_Set_Time(start, limit);
    if (Tour_Time_Passed())
        return;
    TourNode* root = s.start_node;
    root->parent = nullptr;
    root->heap_position = 0;
    if (!sparse || !root->has_candidates) {
        TourStageScope scope(TourStage::DenseTree);
        for (TourNode* n = root->next; n != root; n = n->next)
            n->cost = kTourCostInf;
        TourNode* from = root;
        // The ring itself marks progress: nodes from root up to from are in the tree, and those
        // after from are still outside. Moving best to just after from takes it in without a
        // separate flag.
        while (from->next != root) {
            TourNode* best = nullptr;
            for (TourNode* to = from->next; to != root; to = to->next) {
                if (Tour_Time_Passed_Often())
                    return;
                const TourCost d = s.penalised_distance(from, to);
                if (d < to->cost) {
                    to->cost = d;
                    to->parent = from;
                }
                if (!best || to->cost < best->cost)
                    best = to;
            }
            Tour_Ring_Follow(best, from);
            from = best;
        }
        return;
    }

    TourStageScope scope(TourStage::SparseTree);
    s.heap_count = 0;
    for (TourNode* n = root->next; n != root; n = n->next) {
        // Nodes start under root at infinite cost, so one that the candidate lists do not reach
        // still gets a parent and a place in the ring. The equal keys also mean that these
        // insertions do no sifting.
        n->parent = root;
        n->seq = n->cost = kTourCostInf;
        Heap_Insert(n);
    }
    if (Tour_Time_Passed())
        return;
    for (const TourCandidate& c : root->candidates) {
        if (Tour_Time_Passed_Often())
            return;
        TourNode* to = c.node;
        to->parent = root;
        to->seq = to->cost = to->penalty + c.cost + root->penalty;
        Heap_Sift_Up(to);
    }
    TourNode* previous = root;
    for (;;) {
        if (Tour_Time_Passed_Often())
            return;
        TourNode* n = Heap_Delete_Min();
        if (!n)
            break;
        Tour_Ring_Follow(n, previous);
        previous = n;
        for (const TourCandidate& c : n->candidates) {
            TourNode* to = c.node;
            // Nodes already taken out of the heap must keep their parent; root counts among them
            // because its position was set to 0 at the start.
            if (to->heap_position == 0)
                continue;
            const TourCost d = n->penalty + to->penalty + c.cost;
            if (d < to->cost) {
                to->parent = n;
                to->seq = to->cost = d;
                Heap_Sift_Up(to);
            }
        }
    }
}

// Finds the leaf's cheapest edge outside the tree, leaving its cost in extra_cost and its far end
// in link. The caller wants the leaf for which this cost is largest, so the search may stop once
// it falls to max or below.
void Tour_Connect_Leaf(TourNode* leaf, TourCost max, int sparse, long start, double limit)
{
    TourState& s = Tour();
    Tour_Set_Time(start, limit);
    TourStageScope scope(TourStage::ConnectLeaf);
    leaf->link = nullptr;
    leaf->extra_cost = kTourCostInf;
    if (sparse && leaf->has_candidates) {
        for (const TourCandidate& c : leaf->candidates) {
            if (Tour_Time_Passed_Often())
                return;
            TourNode* to = c.node;
            if (to == leaf || to == leaf->parent || to->parent == leaf)
                continue;
            const TourCost d = to->penalty + c.cost + leaf->penalty;
            if (d < leaf->extra_cost) {
                leaf->extra_cost = d;
                // With max 40 and edges of 70 then 35, the search ends at 35. The link still names
                // the end of the 70 edge, which does no harm: 35 does not exceed max, so the
                // caller passes this leaf over.
                if (d <= max)
                    return;
                leaf->link = to;
            }
        }
        // A list that holds only the leaf's tree neighbours gives no edge:
        // the leaf then looks over all nodes.
        if (leaf->link)
            return;
    }
    TourNode* to = s.start_node;
    do {
        if (Tour_Time_Passed_Often())
            return;
        if (to != leaf && to != leaf->parent && to->parent != leaf) {
            const TourCost d = s.penalised_distance(leaf, to);
            if (d < leaf->extra_cost) {
                leaf->extra_cost = d;
                if (d <= max)
                    return;
                leaf->link = to;
            }
        }
    } while ((to = to->next) != s.start_node);
}

// Adds one edge to the spanning tree, at the leaf whose second edge is dearest, and returns the
// cost less twice the sum of the penalties. In a tour a node's penalty is counted in two edges, so
// the subtraction cancels it and the result can be compared with plain tour lengths.
double Tour_One_Tree(int sparse, long start, double limit)
{
    TourState& s = Tour();
    Tour_Set_Time(start, limit);
    if (Tour_Time_Passed())
        return 0;
    Tour_Spanning_Tree(sparse, start, limit);
    if (Tour_Time_Passed())
        return 0;
    TourStageScope scope(TourStage::OneTree);
    TourNode* root = s.start_node;
    double sum = 0;
    TourNode* n = root;
    do {
        sum -= 2.0 * static_cast<double>(n->penalty);
        // degree holds the number of edges minus 2: a leaf ends at -1, a node with three edges at
        // 1, and a node as in a tour at 0.
        n->degree = -2;
    } while ((n = n->next) != root);
    for (n = root->next; n != root; n = n->next) {
        n->degree++;
        n->parent->degree++;
        sum += static_cast<double>(n->cost);
        n->link = nullptr;
    }
    // The first node to join is a child of root, so root can borrow it as a parent for now. Root
    // is then treated like other leaves, with its tree edge at hand. One of the two opposite links
    // is cut again below, once the special leaf is known.
    root->link = nullptr;
    root->parent = root->next;
    root->cost = root->next->cost;

    TourCost max = kTourCostMinusInf;
    TourNode* special = nullptr;
    n = root;
    do {
        if (Tour_Time_Passed_Often())
            return sum;
        if (n->degree == -1) {
            Tour_Connect_Leaf(n, max, sparse, start, limit);
            if (s.time_passed)
                return sum;
            if (n->extra_cost > max) {
                special = n;
                max = n->extra_cost;
            }
        }
    } while ((n = n->next) != root);
    if (Tour_Time_Passed() || !special || !special->link)
        return sum;

    special->link->degree++;
    special->degree++;
    sum += static_cast<double>(special->extra_cost);
    // The sum of squared deviations from degree 2. One node with three edges and one leaf give 1 +
    // 1 = 2; zero means that all nodes have two edges, which for a connected 1-tree is a tour.
    int defect = 0;
    n = root;
    do
        defect += n->degree * n->degree;
    while ((n = n->next) != root);
    s.degree_defect = defect;

    // Either way the special leaf ends as start_node with its parent set, and the tree's root
    // comes next in the ring. The nearness computation depends on this layout.
    if (special == root) {
        root->next->parent = nullptr;
    } else {
        root->parent = nullptr;
        Tour_Ring_Precede(special, root);
        s.start_node = special;
    }

    if (defect == 0) {
        // The 1-tree is a tour: the ring follows it.
        for (n = s.start_node; n->parent; n = n->parent) {
            if (Tour_Time_Passed_Often())
                return sum;
            // For a special leaf S with the path S-A-R-C-L and root R, the ring S R A C L becomes
            // S A R C L. The branch below R was already in order, and L closes the tour to S by
            // the extra edge.
            Tour_Ring_Follow(n->parent, n);
        }
        // The path from the special leaf up to the root now runs child first;
        // hung again from the leaf's parent, every node follows its parent in
        // the ring, as the nearness computation needs.
        Reroot(s.start_node->parent);
    }
    return sum;
}

// Nearness is how much the 1-tree would grow if it had to contain the edge: its cost less that of
// the dearest edge it can replace, the largest on the tree path between its ends. An edge of 90
// whose path has a largest edge of 60 gets 30. Needs the ring, parents and costs as a completed
// Tour_One_Tree leaves them. Returns false, with the lists freed, when time runs out.
bool Tour_Nearness_Candidates(int max_count, TourCost max_nearness, int symmetric)
{
    TourState& s = Tour();
    TourStageScope scope(TourStage::Candidates);
    for (size_t i = 1; i < s.nodes.size(); ++i) {
        TourNode& n = s.nodes[i];
        n.candidates.clear();
        n.candidates.reserve(static_cast<size_t>(max_count > 0 ? max_count : 0) + 1);
        n.has_candidates = true;
        // link is reused below as a mark for "extra_cost belongs to the current from", so the ends
        // left by the leaf search must go.
        n.link = nullptr;
    }
    if (max_count < 1)
        return true;
    const size_t maxCount = static_cast<size_t>(max_count);
    TourNode* const first = s.start_node;
    TourNode* from = first;
    do {
        if (Tour_Time_Passed()) {
            Tour_Free_Candidates();
            return false;
        }
        // From here extra_cost holds the largest edge cost on the path from this node. Ancestors
        // are filled in first, by walking up. The first node is left out because its extra_cost
        // must go on holding the cost of the special edge; as a leaf it is not on the upward path
        // of another node.
        if (from != first) {
            from->extra_cost = kTourCostMinusInf;
            for (TourNode* x = from; x->parent; x = x->parent) {
                TourNode* p = x->parent;
                p->extra_cost = x->extra_cost > x->cost ? x->extra_cost : x->cost;
                p->link = from;
            }
        }
        TourNode* to = first;
        do {
            // In a do-while loop, continue goes to the condition, so to still advances.
            if (to == from)
                continue;
            const TourCost cost = s.penalised_distance(from, to);
            TourCost nearness;
            if (from == first) {
                // The special leaf has two edges: its tree edge, with nearness 0, and the extra
                // edge, which is the one a new edge would replace.
                nearness = to == from->parent ? 0 : cost - from->extra_cost;
            } else if (to == first) {
                nearness = from == to->parent ? 0 : cost - to->extra_cost;
            } else {
                // Nodes off the upward path take the larger of their parent's value and their own
                // edge. The parent comes earlier in the ring, so its value is already that of the
                // current from.
                if (to->link != from) {
                    const TourCost up = to->parent->extra_cost;
                    to->extra_cost = up > to->cost ? up : to->cost;
                }
                nearness = cost - to->extra_cost;
            }
            // Lists are kept with the smallest nearness first, and the cheaper edge first on ties;
            // a full list gives up its last entry for a better one.
            if (nearness <= max_nearness)
                Tour_Insert_Candidate(from->candidates, TourCandidate{to, cost, nearness}, maxCount);
        } while ((to = to->next) != first);
    } while ((from = from->next) != first);

    // Passing the size plus one as the maximum lets the reverse entry in without pushing another
    // out, so symmetric lists can grow beyond max_count.
    if (symmetric) {
        from = first;
        do {
            for (size_t i = 0; i < from->candidates.size(); ++i) {
                const TourCandidate c = from->candidates[i];
                if (!InList(c.node, from))
                    Tour_Insert_Candidate(c.node->candidates, TourCandidate{from, c.cost, c.nearness},
                                 c.node->candidates.size() + 1);
            }
        } while ((from = from->next) != first);
    }
    return true;
}

// Raises the penalties of nodes with too many edges and lowers those of leaves, so that the next
// 1-tree comes closer to a tour and its value, the lower bound, rises. Unless cut short, it ends
// with the 1-tree of the best penalties found in place, ready for the nearness lists.
double Tour_Subgradient_Ascent(long start, double limit)
{
    TourState& s = Tour();
    Tour_Set_Time(start, limit);
    TourStageScope scope(TourStage::Ascent);
    TourSettings& st = s.settings;
    const int n = s.node_count;
    // On the sparse graph every 1-tree is sparse, the graph stays the
    // candidate lists throughout, and the steps end at their share of the
    // limit with the best penalties so far.
    const bool sparse = s.sparse_graph;
    const double share = st.sparse_ascent_share > 0 ? st.sparse_ascent_share : 0.0;
    auto budgetPassed = [&] { return sparse && (mivo_clock() - start) * 0.001 > limit * share; };
    double w = 0;
    for (;;) {  // restarts with more ascent candidates
        for (int i = 1; i <= n; ++i)
            s.nodes[i].penalty = s.nodes[i].saved_penalty = 0;
        if (Tour_Time_Passed())
            return w;
        w = Tour_One_Tree(sparse ? 1 : 0, start, limit);
        if (Tour_Time_Passed())
            return w;
        // A defect of zero means the minimum 1-tree is itself a tour, so the bound cannot rise
        // further.
        if (!st.ascent_enabled || s.degree_defect == 0)
            return w;
        if (w / st.cost_scale == st.stop_cost)
            return w;
        // Penalties are still zero when these lists are built; the sparse 1-trees add the current
        // penalties of both ends to the listed cost.
        if (!sparse && !Tour_Nearness_Candidates(st.bound_candidates, kTourNearnessTourEdge, 1))
            return w;
        for (int i = 1; i <= n; ++i)
            s.nodes[i].last_degree = s.nodes[i].degree;

        double bestW = w, w0 = w;
        TourCost t = static_cast<TourCost>(st.ascent_step) * st.cost_scale;
        bool initial = true;
        bool restart = false;
        bool budget = false;
        // Period and step are halved together, so the search gets shorter and finer: a period of
        // 100 is followed by 50, 25, 12 and so on, unless a gain lengthens it.
        for (int period = st.ascent_period; period > 0 && t > 0 && s.degree_defect != 0 && !budget;
             period /= 2, t /= 2) {
            for (int p = 1; t > 0 && p <= period && s.degree_defect != 0; ++p) {
                if (Tour_Time_Passed())
                    return w;
                if (budgetPassed()) {
                    budget = true;
                    break;
                }
                TourAscentStep log;
                log.p = p;
                log.period = period;
                log.step_before = t;
                log.initial_phase_before = initial;
                for (int i = 1; i <= n; ++i) {
                    TourNode& nd = s.nodes[i];
                    // The previous degree counts for three tenths, which damps swings between two
                    // trees. With t = 100, a node going from leaf to three edges gets 100 * (7 -
                    // 3) / 10 = 40, while a leaf both times gets -100.
                    if (nd.degree != 0)
                        nd.penalty += t * (7 * nd.degree + 3 * nd.last_degree) / 10;
                    nd.last_degree = nd.degree;
                }
                w = Tour_One_Tree(1, start, limit);
                if (Tour_Time_Passed())
                    return w;
                ++s.ascent_steps;
                log.improved = w > bestW;
                if (w > bestW) {
                    // A tree limited to the lists can cost more than the true minimum and
                    // overstate the bound. When the value has more than doubled, a tree over all
                    // nodes checks it; if that falls below w0, the lists were too thin and the
                    // ascent starts again with up to twice as many candidates. The larger number
                    // stays in the settings.
                    if (!sparse && w > 2 * w0 && st.bound_candidates < n) {
                        w = Tour_One_Tree(0, start, limit);
                        if (Tour_Time_Passed())
                            return w;
                        if (w < w0) {
                            st.bound_candidates = st.bound_candidates * 2 < n ? st.bound_candidates * 2 : n;
                            restart = true;
                            break;
                        }
                        w0 = w;
                    }
                    bestW = w;
                    for (int i = 1; i <= n; ++i)
                        s.nodes[i].saved_penalty = s.nodes[i].penalty;
                    if (initial)
                        t *= 2;
                    // A gain on the last step lengthens the period, so the loop goes on with the
                    // same step: 25 becomes 50, up to the configured period.
                    if (p == period) {
                        period *= 2;
                        if (period > st.ascent_period)
                            period = st.ascent_period;
                    }
                } else if (initial && p > period / 2) {
                    // The first step without a gain in the second half of the period ends the
                    // doubling phase. The period starts again from 1, as the loop adds one to p,
                    // with the step cut to three quarters.
                    initial = false;
                    p = 0;
                    t = 3 * t / 4;
                }
                if (s.ascent_log) {
                    log.step_after = t;
                    log.initial_phase_after = initial;
                    log.w = w;
                    log.best_w = bestW;
                    log.degree_defect = s.degree_defect;
                    s.ascent_log->push_back(log);
                }
            }
            if (restart)
                break;
        }
        if (restart)
            continue;

        // The last penalties tried need not be the best, so the saved ones return and the 1-tree
        // is built once more: parents, costs and ring must match them.
        for (int i = 1; i <= n; ++i) {
            if (Tour_Time_Passed())
                return w;
            TourNode& nd = s.nodes[i];
            if (!sparse) {
                nd.candidates.clear();
                nd.candidates.shrink_to_fit();
                nd.has_candidates = false;
            }
            nd.penalty = nd.saved_penalty;
        }
        return Tour_One_Tree(sparse ? 1 : 0, start, limit);
    }
}

void Tour_Build_Candidates(long start, double limit)
{
    TourState& s = Tour();
    Tour_Set_Time(start, limit);
    // The floor of every order handed back, whatever stage the limit cuts.
    if (s.nearest_order.size() != static_cast<size_t>(s.node_count))
        Tour_Nearest_Order();
    if (Tour_Time_Passed()) {
        Tour_Keep_Shortest_Order();
        return;
    }
    s.sparse_graph = Tour_Use_Sparse_Graph();
    if (s.sparse_graph) {
        Tour_Quadrant_Candidates(s.settings.quadrant_candidates, s.settings.nearest_candidates);
        Tour_Greedy_Order();
        // The greedy order improved on the whole neighbour graph, where the first trial starts.
        Tour_Two_Opt_Or_Opt(s.greedy_order);
        // When the graph alone took a good share of a short limit (tens of thousands of holes
        // in a second), the ascent and the nearness would leave the trials no time: the
        // nearest of the graph's edges become the lists at once, and the trials begin.
        const double share = s.settings.sparse_graph_share;
        if (share > 0 && (mivo_clock() - start) * 0.001 > share * limit) {
            for (int i = 1; i <= s.node_count; ++i) {
                std::vector<TourCandidate>& list = s.nodes[i].candidates;
                if (list.size() > static_cast<size_t>(s.settings.candidates_per_node))
                    list.resize(static_cast<size_t>(std::max(s.settings.candidates_per_node, 0)));
            }
            // No ascent has run on this path, so there is no bound to report.
            s.tour_bound = 0;
            Tour_Keep_Shortest_Order();
            return;
        }
    }
    const double w = Tour_Subgradient_Ascent(start, limit);
    if (Tour_Time_Passed()) {
        // Nothing half-built stays in use: the ring is the last tree's order,
        // or a plain order where that is shorter.
        Tour_Free_Candidates();
        Tour_Keep_Shortest_Order();
        return;
    }
    s.tour_bound = w / s.settings.cost_scale;
    // The limit is a fraction of the bound: 0.001 with w = 500000 admits edges up to nearness 500.
    // fabs keeps it from turning negative when w is.
    const TourCost maxNearness = static_cast<TourCost>(std::fabs(s.settings.nearness_limit * w));
    if (s.sparse_graph) {
        if (!Tour_Sparse_Nearness_Candidates(s.settings.candidates_per_node, maxNearness)) {
            Tour_Free_Candidates();
            Tour_Keep_Shortest_Order();
            return;
        }
    } else {
        // The result needs no test: on a time cut the lists are already freed, and the step that
        // remains is the same.
        Tour_Nearness_Candidates(s.settings.candidates_per_node, maxNearness, 0);
    }
    // The caller may stop here: the shortest of the tree's and the plain
    // orders. The trials put the tree's ring back.
    Tour_Keep_Shortest_Order();
}

// Puts both ring neighbours of a node in its list, marked by a special nearness so that
// Tour_Trim_Candidates can take them out again. Edges shared by the better tour and the one before
// it then move to the front, to be met first by a scan of the list.
void Tour_Add_Tour_Edges()
{
    TourState& s = Tour();
    for (int i = 1; i <= s.node_count; ++i) {
        TourNode* n = &s.nodes[i];
        for (TourNode* nb : {n->prev, n->next}) {
            if (!InList(n, nb)) {
                n->candidates.push_back(TourCandidate{nb, s.edge_cost(n, nb), kTourNearnessTourEdge});
                n->has_candidates = true;
            }
        }
    }
    for (int i = 1; i <= s.node_count; ++i) {
        TourNode* n = &s.nodes[i];
        std::vector<TourCandidate>& list = n->candidates;
        for (size_t j = 1; j < list.size(); ++j) {
            TourNode* to = list[j].node;
            if (InBetterTour(n, to) && InPriorBetterTour(n, to)) {
                const TourCandidate moved = list[j];
                // The other entries shift back by one and keep their order. With b and c shared,
                // the list a b c becomes b a c and then c b a.
                for (size_t k = j; k > 0; --k)
                    list[k] = list[k - 1];
                list[0] = moved;
            }
        }
    }
}

// Sorts the lists again by nearness, then cost, undoing the moves to the front, and drops the
// entries added for tour edges.
void Tour_Trim_Candidates()
{
    TourState& s = Tour();
    for (int i = 1; i <= s.node_count; ++i) {
        std::vector<TourCandidate>& list = s.nodes[i].candidates;
        for (size_t j = 1; j < list.size(); ++j) {
            const TourCandidate c = list[j];
            size_t k = j;
            while (k > 0 && (c.nearness < list[k - 1].nearness
                             || (c.nearness == list[k - 1].nearness && c.cost < list[k - 1].cost))) {
                list[k] = list[k - 1];
                --k;
            }
            list[k] = c;
        }
        // Removal works from the back alone, so it relies on the marker value sorting after real
        // nearness values.
        while (!list.empty() && list.back().nearness == kTourNearnessTourEdge)
            list.pop_back();
    }
}
