// Trials: randomised start tours, each improved by the local search to a local
// optimum; the best one is kept as the better tour.
#include <cfloat>

#include "base/crt.h"
#include "drilling_turning/tour/TourInternal.h"

namespace {

// Each trial lays a start tour into the next and prev links of the nodes, and the local search
// then shortens it by flips. A queue of active nodes drives that descent: flips that bring a gain
// are committed and wake the nodes they touched, the others are undone from the swap stack. A hash
// table of tours already met ends a descent that runs into one of them. All of it works on the one
// state from Tour(), so the links, queue, swap stack and hash belong to one search at a time.
constexpr double kHashEmpty = -DBL_MAX;

// The queue is a ring through link, with the last node pointing at the first. The link is nulled
// on removal, which is what lets the node be queued again.
TourNode* RemoveFirstActive()
{
    TourState& s = Tour();
    TourNode* t = s.queue_first;
    if (!t)
        return nullptr;
    if (t == s.queue_last) {
        s.queue_first = s.queue_last = nullptr;
    } else {
        s.queue_first = t->link;
        s.queue_last->link = s.queue_first;
    }
    t->link = nullptr;
    return t;
}

bool InBetterTour(const TourNode* a, const TourNode* b)
{
    return a->better_next == b || b->better_next == a;
}

}  // namespace

// A non-null link is the mark of a queued node, so queuing twice does nothing. A lone node links
// to itself to carry that mark.
void Tour_Activate(TourNode* n)
{
    TourState& s = Tour();
    if (n->link)
        return;
    if (!s.queue_first) {
        s.queue_first = s.queue_last = n;
        n->link = n;
    } else {
        n->link = s.queue_first;
        s.queue_last->link = n;
        s.queue_last = n;
    }
}

TourCost Tour_Cheapest_Non_Tour_Candidate(const TourNode* n)
{
    TourCost best = kTourCostInf;
    for (const TourCandidate& c : n->candidates)
        if (c.node != n->prev && c.node != n->next && c.cost < best)
            best = c.cost;
    return best;
}

bool Tour_Near_Edge(const TourNode* a, const TourNode* b)
{
    if (InBetterTour(a, b))
        return true;
    // The parent links count only while a has no better tour yet.
    return !a->better_next && (a->parent == b || b->parent == a);
}

void Tour_Hash_Clear(TourHashTable& table)
{
    if (table.entries.size() != static_cast<size_t>(TourHashTable::kSize))
        table.entries.resize(TourHashTable::kSize);
    for (TourHashEntry& e : table.entries) {
        // This value does not mark a free slot; the cost alone decides that.
        e.hash = 0xFFFFFFFFu;
        e.cost = kHashEmpty;
    }
    table.count = 0;
}

void Tour_Hash_Insert(TourHashTable& table, std::uint32_t hash, double cost)
{
    const int size = TourHashTable::kSize;
    int i = static_cast<int>(hash % static_cast<std::uint32_t>(size));
    // From three quarters full on there is no probing: the entry replaces its home slot only if
    // its cost is not higher. A free home slot stays free, as any real cost exceeds kHashEmpty,
    // and count does not change.
    if (table.count >= 0.75 * size) {
        if (!(cost > table.entries[i].cost))
            table.entries[i] = TourHashEntry{hash, cost};
        return;
    }
    // The step runs from 1 to 8: hash 19 has low bits 3, hence step 5. Tour_Hash_Find must use the
    // same home slot and step, or it misses stored entries.
    const int step = 8 - static_cast<int>(hash & 7u);
    while (table.entries[i].cost != kHashEmpty) {
        i -= step;
        if (i < 0)
            i += size;
    }
    table.entries[i] = TourHashEntry{hash, cost};
    ++table.count;
}

bool Tour_Hash_Find(const TourHashTable& table, std::uint32_t hash, double cost)
{
    const int size = TourHashTable::kSize;
    if (table.entries.size() != static_cast<size_t>(size))
        return false;
    int i = static_cast<int>(hash % static_cast<std::uint32_t>(size));
    const int step = 8 - static_cast<int>(hash & 7u);
    // A free slot ends the search; the probe limit ends it when the steps meet none.
    for (int probes = 0; table.entries[i].cost != kHashEmpty && probes < size; ++probes) {
        // The cost is compared exactly, so callers must pass the scaled cost, as Tour_Local_Search
        // sums it.
        if (table.entries[i].hash == hash && table.entries[i].cost == cost)
            return true;
        i -= step;
        if (i < 0)
            i += size;
    }
    return false;
}

// Makes the flips on the stack final: their nodes are queued, and old_prev, old_next and cost are
// reset to the tour as it now stands. With the stack emptied, a later undo cannot go back past
// this point.
void Tour_Commit_Moves()
{
    TourState& s = Tour();
    for (int i = s.swap_count - 1; i >= 0; --i) {
        const TourSwap& r = s.swap_stack[i];
        for (TourNode* n : {r.c, r.b, r.a, r.e}) {
            Tour_Activate(n);
            n->old_prev_excluded = n->old_next_excluded = 0;
            n->old_prev = n->prev;
            n->old_next = n->next;
            n->cost = Tour_Cheapest_Non_Tour_Candidate(n);
        }
    }
    s.swap_count = 0;
}

// Takes flips back newest first, since each was made on the tour the earlier ones had left.
void Tour_Undo_Moves()
{
    TourState& s = Tour();
    while (s.swap_count > 0) {
        const int index = s.swap_count - 1;
        const TourSwap r = s.swap_stack[index];
        Tour_Reverse_Path(r.c, r.b, r.a);
        // Set from the saved index, so the count falls by exactly one per pass whatever the
        // reversal does to it.
        s.swap_count = index;
        for (TourNode* n : {r.c, r.b, r.a, r.e})
            n->old_prev_excluded = n->old_next_excluded = 0;
    }
}

void Tour_Straighten_Links()
{
    TourState& s = Tour();
    TourNode* n = s.start_node;
    do {
        // Both neighbours are read before either link of n is written.
        TourNode* next = Tour_Next(n);
        TourNode* prev = Tour_Prev(n);
        n->prev = prev;
        n->next = next;
        n = next;
    } while (n != s.start_node);
    // Dropped only after the walk, which goes by Tour_Next and Tour_Prev; from here on the plain
    // links give the tour.
    for (TourNode& nd : s.nodes)
        nd.segment = nullptr;
    s.flipped = 0;
}

// Reorders the existing ring at random. The chosen nodes stand in a row from start_node to node,
// so the walk is over when the next one is start_node again.
void Tour_Build_Start()
{
    TourState& s = Tour();
    const int n = s.node_count;
    // Nodes are numbered from 1: with 5 nodes, a random 12 gives 12 % 5 + 1 = 3.
    TourNode* node = &s.nodes[static_cast<size_t>(mivo_rand() % n) + 1];
    // Here degree serves as the mark of a node already chosen.
    for (int i = 1; i <= n; ++i)
        s.nodes[i].degree = 0;
    s.start_node = node;
    node->degree = 1;
    std::vector<TourNode*> choice;
    while (node->next != s.start_node) {
        choice.clear();
        // First choice: unused candidates of zero nearness whose edge is in the better tour.
        // Failing that, any unused candidate will do, and failing that, the next node in the ring.
        for (const TourCandidate& c : node->candidates)
            if (!c.node->degree && c.nearness == 0 && InBetterTour(node, c.node))
                choice.push_back(c.node);
        if (choice.empty())
            for (const TourCandidate& c : node->candidates)
                if (!c.node->degree)
                    choice.push_back(c.node);
        TourNode* chosen;
        if (choice.empty()) {
            chosen = node->next;
        } else if (choice.size() >= 2) {
            const int count = static_cast<int>(choice.size());
            const int k = mivo_rand() % count;
            // Counted from the end: 4 choices and a random 6 give k = 2 and index 1.
            chosen = choice[static_cast<size_t>(count - 1 - k)];
        } else {
            chosen = choice[0];
        }
        Tour_Ring_Follow(chosen, node);
        chosen->degree = 1;
        node = chosen;
    }
}

void Tour_Start_From_Order(const std::vector<int>& order)
{
    TourState& s = Tour();
    const size_t n = order.size();
    for (size_t i = 0; i < n; ++i) {
        TourNode& nd = s.nodes[order[i]];
        nd.next = &s.nodes[order[(i + 1) % n]];
        // n is added before the 1 is taken off because the index is unsigned: for i = 0 and n = 4
        // this gives 3.
        nd.prev = &s.nodes[order[(i + n - 1) % n]];
    }
    s.start_node = &s.nodes[order[0]];
}

double Tour_Local_Search(bool bridge)
{
    TourState& s = Tour();
    TourStageScope scope(TourStage::LocalSearch);
    const std::vector<std::uint32_t>& h = s.hash_numbers;
    const double scale = s.settings.cost_scale;
    Tour_Build_Segments();
    double cost = 0;
    s.tour_hash = 0;
    s.swap_count = 0;
    s.queue_first = s.queue_last = nullptr;
    TourNode* t = s.start_node;
    do {
        TourNode* succ = t->next;
        t->old_prev = t->prev;
        t->old_next = succ;
        // edge_cost includes the penalties of both nodes; without them this is the plain length.
        cost += static_cast<double>(s.edge_cost(t, succ) - succ->penalty - t->penalty);
        // Product and XOR ignore order, so a tour has the same hash in either direction and from
        // any start.
        s.tour_hash ^= h[t->id] * h[succ->id];
        t->cost = Tour_Cheapest_Non_Tour_Candidate(t);
        t->old_prev_excluded = t->old_next_excluded = 0;
        // A search that stopped early leaves nodes linked, and Tour_Activate would skip them.
        t->link = nullptr;
        Tour_Activate(t);
        t = succ;
    } while (t != s.start_node);

    if (Tour_Hash_Find(s.hash_table, s.tour_hash, cost))
        return cost / scale;

    const bool guard = s.settings.guard_better_edges != 0;
    for (;;) {
        TourNode* t1 = RemoveFirstActive();
        if (!t1) {
            // An empty queue means a local optimum. It is recorded before the bridge search, whose
            // gain, if any, refills the queue through the commit.
            if (!Tour_Hash_Find(s.hash_table, s.tour_hash, cost))
                Tour_Hash_Insert(s.hash_table, s.tour_hash, cost);
            const TourCost gain = bridge ? Tour_Bridge_Search() : 0;
            if (gain <= 0)
                break;
            cost -= static_cast<double>(gain);
            Tour_Commit_Moves();
            if (Tour_Hash_Find(s.hash_table, s.tour_hash, cost))
                break;
            continue;
        }
        bool stop = false;
        bool improved = false;
        // Taken before the first try, so that the second gets the other neighbour; a failed try
        // undoes its flips in between.
        TourNode* succ = Tour_Next(t1);
        for (int x2 = 1; x2 <= 2 && !improved && !stop; ++x2) {
            TourNode* t2 = x2 == 1 ? Tour_Prev(t1) : succ;
            if (guard && Tour_Near_Edge(t1, t2))
                continue;
            TourCost g0 = s.edge_cost(t1, t2);
            for (;;) {
                // The time limit: uncommitted flips are undone, the tour as
                // last committed is the trial's result.
                if (Tour_Time_Passed()) {
                    // cost needs no correction, as it is lowered only together with a commit.
                    Tour_Undo_Moves();
                    stop = true;
                    break;
                }
                TourCost gain = 0;
                TourNode* t = s.move_search(t1, t2, &g0, &gain);
                if (!t) {
                    Tour_Undo_Moves();
                    break;
                }
                if (gain > 0) {
                    cost -= static_cast<double>(gain);
                    Tour_Commit_Moves();
                    if (Tour_Hash_Find(s.hash_table, s.tour_hash, cost))
                        stop = true;
                    else
                        Tour_Activate(t1);
                    improved = true;
                    break;
                }
                // No gain yet: the flips stay on the stack and the chain goes on from the new t2,
                // with g0 as the search left it.
                t2 = t;
            }
        }
        if (stop)
            break;
    }
    Tour_Straighten_Links();
    return cost / scale;
}

double Tour_Run_Trials(long start, double limit)
{
    TourState& s = Tour();
    Tour_Set_Time(start, limit);
    TourStageScope scope(TourStage::Trials);
    s.better_cost = DBL_MAX;
    if (Tour_Time_Passed()) {
        Tour_Keep_Shortest_Order();
        return s.better_cost;
    }
    Tour_Restore_Replaced_Ring();
    const int n = s.node_count;
    for (int i = 1; i <= n; ++i) {
        TourNode& nd = s.nodes[i];
        // With no better_next, the first trial's guard goes by the parent links.
        nd.old_prev = nd.old_next = nd.better_next = nd.prior_better_next = nullptr;
    }
    Tour_Hash_Clear(s.hash_table);
    bool timeOut = false;
    for (s.trial = 1; s.trial <= s.settings.trial_limit; ++s.trial) {
        if (Tour_Time_Passed()) {
            timeOut = true;
            break;
        }
        // On the sparse graph the first trial starts from the shorter of the greedy
        // order (improved by 2-opt and Or-opt moves) and the nearest-neighbour order: a
        // trial that the limit cuts is then no longer than either. Its descent, long from so
        // far, goes on by 3-opt moves to their local optimum, then by the setting's
        // (each about three times as fast as the next on 50 000 holes); the later
        // trials take the setting's moves.
        const TourMoveSearch search = s.move_search;
        const bool fromNearest = s.trial == 1 && s.sparse_graph && s.nearest_order.size() == static_cast<size_t>(n);
        double cost = 0;
        if (fromNearest) {
            const bool greedy = s.greedy_order.size() == static_cast<size_t>(n) &&
                                Tour_Order_Length(s.greedy_order) < Tour_Order_Length(s.nearest_order);
            Tour_Start_From_Order(greedy ? s.greedy_order : s.nearest_order);
            const int depth = s.settings.move_depth < 2 ? 5 : s.settings.move_depth;
            // Depth 2 gives 2-opt alone, depth 3 gives 3-opt alone, depth 5 gives 3-opt and then
            // the setting's search.
            const TourMoveSearch phases[] = {depth >= 3 ? Tour_Search_3Opt : Tour_Search_2Opt,
                                             depth > 3 ? search : nullptr};
            for (size_t k = 0; k < 2 && phases[k]; ++k) {
                // Each phase from the last one's tour, which its hash must not stop; the
                // bridge moves (each search of them goes round the whole tour) in the
                // last phase only.
                s.move_search = phases[k];
                Tour_Hash_Clear(s.hash_table);
                cost = Tour_Local_Search(k == 1 || !phases[1]);
                if (Tour_Time_Passed())
                    break;
            }
        } else {
            Tour_Build_Start();
            cost = Tour_Local_Search();
        }
        // The phases overwrote move_search, which the next trial reads again.
        s.move_search = search;
        if (s.trial_log)
            s.trial_log->push_back(TourTrialResult{cost, s.tour_hash});
        if (cost < s.better_cost) {
            s.better_cost = cost;
            Tour_Keep_Better();
            if (cost <= s.settings.stop_cost)
                break;
            Tour_Add_Tour_Edges();
            Tour_Hash_Clear(s.hash_table);
            // The search returned the cost divided by the scale, while the table holds scaled
            // costs. With this entry a later descent that reaches the best tour stops there.
            Tour_Hash_Insert(s.hash_table, s.tour_hash, cost * s.settings.cost_scale);
        }
    }
    if (!timeOut && !Tour_Time_Passed()) {
        // A loop that ran to its end leaves the counter one too high: 11 for a limit of 10.
        if (s.trial > s.settings.trial_limit)
            s.trial = s.settings.trial_limit;
        Tour_Trim_Candidates();
    }
    if (s.better_cost < DBL_MAX) {
        // better_next holds forward links only, so prev is derived from them. Without a finished
        // trial they are null, hence the test on better_cost.
        for (int i = 1; i <= n; ++i)
            s.nodes[i].next = s.nodes[i].better_next;
        for (int i = 1; i <= n; ++i)
            s.nodes[i].next->prev = &s.nodes[i];
    }
    // No trial (one cut by the limit included) hands back an order longer
    // than the list order.
    if (Tour_Keep_Shortest_Order() && s.better_cost < DBL_MAX)
        return static_cast<double>(Tour_Ring_Length()) / s.settings.cost_scale;
    // Still DBL_MAX if no trial gave a tour.
    return s.better_cost;
}
