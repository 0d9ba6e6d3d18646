/*
 * Sets up and tears down the one tour problem held in g_tourState, prices its edges and keeps
 * copies of its tours. Tour_Prepare must run before anything that touches nodes: it links them
 * into a ring 1..n, sizes the work arrays and installs the cost and move functions that the search
 * calls through pointers. Edge costs are rounded distances plus node penalties, and the length
 * functions take the penalties off again. Before the ring is read back, it can be swapped for a
 * shorter plain order and later restored. A latched time check lets the stages stop early.
 */
#include "drilling_turning/tour/Tour.h"

#include <cmath>

#include "base/crt.h"
#include "base/timeutil.h"
#include "drilling_turning/tour/TourInternal.h"

TourState g_tourState;

namespace {
TourState& g_tour = g_tourState;

// Rounded distances are clamped here (about 69 000 km) so that a cost with its
// penalties, and the sums of a move's gains, stay far inside 64 bits whatever
// the positions hold (NaN included).
constexpr long double kMaxDistance = 68719476736.0L;
}  // namespace

// A value outside the enumerators reaches the final return and gives "?".
const char* Tour_Stage_Name(TourStage stage)
{
    switch (stage) {
    case TourStage::None: return "none";
    case TourStage::Ascent: return "ascent";
    case TourStage::DenseTree: return "dense tree";
    case TourStage::SparseTree: return "sparse tree";
    case TourStage::ConnectLeaf: return "leaf edges";
    case TourStage::OneTree: return "1-tree";
    case TourStage::Candidates: return "candidates";
    case TourStage::Trials: return "between trials";
    case TourStage::LocalSearch: return "local search";
    case TourStage::BridgeSearch: return "bridge search";
    }
    return "?";
}

// Replaces every setting, so a caller's own values must be set after this call and before
// Tour_Prepare.
void Tour_Set_Defaults()
{
    g_tour.settings = TourSettings();
}

void Tour_Set_Time(long start, double limit)
{
    // Only a changed start or limit clears the latch. Repeating the same pair keeps an expired
    // limit expired.
    if (start != g_tour.start || limit != g_tour.limit) {
        g_tour.start = start;
        g_tour.limit = limit;
        g_tour.time_passed = false;
    }
}

// Once true, it stays true without reading the clock again, and cut_stage keeps the stage where
// the limit was first seen to pass. The comparison is strict: with start 1000 and limit 2, clock
// 3000 still gives false and 3001 gives true.
bool Tour_Time_Passed()
{
    if (g_tour.time_passed)
        return true;
    if ((mivo_clock() - g_tour.start) * 0.001 > g_tour.limit) {
        g_tour.time_passed = true;
        g_tour.cut_stage = g_tour.stage;
    }
    return g_tour.time_passed;
}

void Tour_Prepare()
{
    TourState& s = g_tour;
    const int n = s.node_count;
    Tour_Free();
    s.time_passed = false;
    s.check_calls = 0;
    s.cut_stage = TourStage::None;
    s.stage = TourStage::None;
    s.cost_evaluations = 0;
    s.ascent_steps = 0;
    s.tour_bound = 0;
    s.degree_defect = 0;
    s.flipped = 0;
    s.tour_hash = 0;
    s.trial = 0;
    s.better_cost = 0;

    // Index 0 stays unused so that ids index directly. The ring holds pointers into this vector,
    // so it must not be resized while they are in use.
    s.nodes.assign(static_cast<size_t>(n) + 1, TourNode());
    for (int i = 1; i <= n; ++i) {
        TourNode& nd = s.nodes[i];
        nd.id = i;
        // The ends wrap round, and a single node becomes its own next and prev.
        nd.next = &s.nodes[i == n ? 1 : i + 1];
        nd.prev = &s.nodes[i == 1 ? n : i - 1];
    }
    s.start_node = n >= 1 ? &s.nodes[1] : nullptr;

    s.better_tour.assign(static_cast<size_t>(n) + 1, 0);
    s.best_tour.assign(static_cast<size_t>(n) + 1, 0);
    s.swap_stack.assign(static_cast<size_t>(n) + 10, TourSwap());
    s.hash_table.entries.assign(TourHashTable::kSize, TourHashEntry());
    s.hash_numbers.assign(static_cast<size_t>(n) + 1, 0);

    if (s.settings.random_seed == 0)
        s.settings.random_seed = 1;
    mivo_srand(static_cast<unsigned>(s.settings.random_seed));
    for (int i = 1; i <= n; ++i)
        s.hash_numbers[i] = static_cast<std::uint32_t>(mivo_rand());
    Tour_Hash_Clear(s.hash_table);
    // Seeding again restarts the random sequence, so later draws do not depend on how many numbers
    // the hash values consumed.
    mivo_srand(static_cast<unsigned>(s.settings.random_seed));

    s.swap_count = 0;
    s.heap.assign(static_cast<size_t>(n) + 1, nullptr);
    s.heap_count = 0;

    // The values derived here are written back into the settings. A following problem of another
    // size would inherit them, for example the trial limit, unless Tour_Set_Defaults runs first.
    TourSettings& st = s.settings;
    // Only a negative count means "use the default"; zero is kept as given.
    if (st.candidates_per_node < 0)
        st.candidates_per_node = 5;
    if (st.candidates_per_node > n)
        st.candidates_per_node = n;
    if (st.move_depth == 0)
        st.move_depth = 5;
    if (st.cost_scale == 0)
        st.cost_scale = 100;
    if (st.bound_candidates > n)
        st.bound_candidates = n;
    // Half the node count but at least 100: 150 nodes give 100, 1000 nodes give 500.
    if (st.ascent_period == 0) {
        st.ascent_period = n / 2;
        if (st.ascent_period < 100)
            st.ascent_period = 100;
    }
    if (st.ascent_step == 0)
        st.ascent_step = 1;
    if (st.nearness_limit == 0.0 && n > 0)
        st.nearness_limit = 1.0 / n;
    if (st.trial_limit == 0)
        st.trial_limit = n;
    if (st.flip_limit < 0)
        st.flip_limit = n;

    // Edge costs resolve in steps: the candidate list of the first node, then the cache, then
    // penalised_distance on a miss.
    s.edge_cost = Tour_Edge_Cost;
    s.penalised_distance = Tour_Penalised_Distance;
    // The smallest power of two above n, so that the XOR of two ids always fits: n = 5 gives 8
    // slots, and ids up to 5 use three bits. Key 0 marks an empty slot because ids start at 1.
    int cacheSize = 1;
    while (cacheSize <= n)
        cacheSize <<= 1;
    s.cache_keys.assign(static_cast<size_t>(cacheSize), 0);
    s.cache_values.assign(static_cast<size_t>(cacheSize), 0);

    switch (st.move_depth) {
    case 2: s.move_search = Tour_Search_2Opt; break;
    case 3: s.move_search = Tour_Search_3Opt; break;
    case 4: s.move_search = Tour_Search_4Opt; break;
    // Any depth other than 2, 3 or 4 uses the 5-opt search.
    default: s.move_search = Tour_Search_5Opt; break;
    }

    // About sqrt(n) segments of about sqrt(n) nodes: n = 10 gives length 3 and 4 segments, the
    // last one not full. Only the circular links and numbers are set here; Tour_Build_Segments
    // assigns the nodes.
    s.segment_length = static_cast<int>(std::sqrt(static_cast<double>(n)));
    if (s.segment_length < 1)
        s.segment_length = 1;
    int segCount = 0;
    while (static_cast<long long>(segCount) * s.segment_length < n)
        ++segCount;
    s.segments.assign(static_cast<size_t>(segCount), TourSegment());
    for (int i = 0; i < segCount; ++i) {
        TourSegment& sg = s.segments[i];
        sg.seq = i + 1;
        sg.next = &s.segments[(i + 1) % segCount];
        sg.prev = &s.segments[(i + segCount - 1) % segCount];
    }
}

// Rounds half up, then scales. With cost_scale 100, a distance of 12.34 becomes 12.84, truncates
// to 12 and costs 1200. A distance of 2.5 lands exactly on 3.0, so it takes the extended path and
// costs 300.
TourCost Tour_Distance_Cost(const double* a, const double* b)
{
    // The distance in double first: it differs from the extended one by less
    // than 1e-15 of it, so when the half-added distance is farther than
    // 1e-12 (plus as much of its size) from a whole number both truncate
    // alike. Only the rest goes through extended precision, whose conversion
    // to an integer (with its change of the x87 rounding mode) is slow.
    const double fx = a[0] - b[0];
    const double fy = a[1] - b[1];
    const double fz = a[2] - b[2];
    const double fd = std::sqrt(fz * fz + fy * fy + fx * fx);
    if (fd < 1e9) {  // false for NaN
        const double h = fd + 0.5;
        const double whole = std::floor(h);
        const double margin = 1e-12 * (h + 1.0);
        if (h - whole > margin && whole + 1.0 - h > margin)
            return static_cast<TourCost>(whole) * g_tour.settings.cost_scale;
    }
    const long double dx = static_cast<long double>(a[0]) - b[0];
    const long double dy = static_cast<long double>(a[1]) - b[1];
    const long double dz = static_cast<long double>(a[2]) - b[2];
    long double d = std::sqrt(dz * dz + dy * dy + dx * dx);
    // Written as a negated "less than" because NaN fails every comparison; it is clamped here
    // before the integer conversion, which has no defined result for it.
    if (!(d < kMaxDistance))
        d = kMaxDistance;
    const TourCost r = static_cast<TourCost>(d + 0.5L);
    return r * g_tour.settings.cost_scale;
}

TourCost Tour_Penalised_Distance(TourNode* a, TourNode* b)
{
    ++g_tour.cost_evaluations;
    const double pa[3] = {a->x, a->y, a->z}, pb[3] = {b->x, b->y, b->z};
    return Tour_Distance_Cost(pa, pb) + a->penalty + b->penalty;
}

// The XOR of the ids picks the slot and the smaller id tells apart the pairs sharing it, so the
// order of a and b does not matter. Pairs (3, 5) and (2, 4) both use slot 6, with keys 3 and 2,
// and evict each other. Stored values include the penalties of the time, so an entry holds only
// while those stay unchanged. A miss counts as two evaluations, one here and one in
// Tour_Penalised_Distance.
TourCost Tour_Cached_Cost(TourNode* a, TourNode* b)
{
    ++g_tour.cost_evaluations;
    const int index = a->id ^ b->id;
    const int key = a->id < b->id ? a->id : b->id;
    if (g_tour.cache_keys[index] == key)
        return g_tour.cache_values[index];
    g_tour.cache_keys[index] = key;
    return g_tour.cache_values[index] = g_tour.penalised_distance(a, b);
}

// Walks the raw next links from start_node, which must not be null, so the links must already run
// one way round. Each node's former better_next moves to prior_better_next first, which keeps the
// last two better tours' successors.
void Tour_Keep_Better()
{
    TourState& s = g_tour;
    TourNode* n = s.start_node;
    int i = 0;
    do {
        s.better_tour[++i] = n->id;
        n->prior_better_next = n->better_next;
        n->better_next = n->next;
        n = n->next;
    } while (n != s.start_node && i < s.node_count);
}

// Copies from better_tour, not from the ring, so Tour_Keep_Better has to run first.
void Tour_Keep_Best()
{
    TourState& s = g_tour;
    for (int i = 1; i <= s.node_count; ++i)
        s.best_tour[i] = s.better_tour[i];
}

TourCost Tour_Ring_Length(bool listOrder)
{
    TourState& s = g_tour;
    const int n = s.node_count;
    TourCost length = 0;
    // Returns 0 when the nodes are not laid out for the current node_count.
    if (n < 1 || s.nodes.size() != static_cast<size_t>(n) + 1)
        return 0;
    TourNode* a = &s.nodes[1];
    for (int i = 1; i <= n; ++i) {
        TourNode* b = listOrder ? &s.nodes[i == n ? 1 : i + 1] : a->next;
        // The penalties cancel out, leaving the plain rounded distance.
        length += Tour_Penalised_Distance(a, b) - a->penalty - b->penalty;
        a = b;
    }
    return length;
}

TourCost Tour_Order_Length(const std::vector<int>& order)
{
    TourState& s = g_tour;
    TourCost length = 0;
    const size_t n = order.size();
    for (size_t i = 0; i < n; ++i) {
        TourNode* a = &s.nodes[order[i]];
        // The modulo closes the order by joining the last node to the first.
        TourNode* b = &s.nodes[order[(i + 1) % n]];
        length += Tour_Penalised_Distance(a, b) - a->penalty - b->penalty;
    }
    return length;
}

bool Tour_Keep_Shortest_Order()
{
    TourState& s = g_tour;
    const int n = s.node_count;
    if (n < 3 || s.nodes.size() != static_cast<size_t>(n) + 1)
        return false;
    const TourCost ring = Tour_Ring_Length(false);
    const TourCost list = Tour_Ring_Length(true);
    const bool nearestKnown = s.nearest_order.size() == static_cast<size_t>(n);
    // A missing nearest order counts as infinitely long, so it can never win.
    const TourCost nearest = nearestKnown ? Tour_Order_Length(s.nearest_order) : kTourCostInf;
    // The ring is kept on a tie. With ring 5200, list 5000 and nearest 4800, the nearest order
    // replaces it.
    if (ring <= list && ring <= nearest)
        return false;
    // The shorter of the two plain orders; the list on a tie.
    std::vector<int> order;
    if (nearest < list) {
        order = s.nearest_order;
    } else {
        order.resize(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            order[static_cast<size_t>(i)] = i + 1;
    }
    // Saved before the links are overwritten below; next links are enough, since prev follows from
    // them.
    s.replaced_ring.assign(static_cast<size_t>(n) + 1, 0);
    s.replaced_ring[0] = s.start_node ? s.start_node->id : 1;
    for (int i = 1; i <= n; ++i)
        s.replaced_ring[i] = s.nodes[i].next->id;
    for (int i = 0; i < n; ++i) {
        TourNode& nd = s.nodes[order[i]];
        nd.next = &s.nodes[order[(i + 1) % n]];
        nd.prev = &s.nodes[order[(i + n - 1) % n]];
        // Segment membership described the old ring, so it is dropped together with the flip
        // state.
        nd.segment = nullptr;
    }
    s.flipped = 0;
    s.start_node = &s.nodes[order[0]];
    return true;
}

// Works once per replacement: the saved ring is cleared afterwards, so a second call changes
// nothing. Segment pointers are not restored.
void Tour_Restore_Replaced_Ring()
{
    TourState& s = g_tour;
    const int n = s.node_count;
    if (s.replaced_ring.size() != static_cast<size_t>(n) + 1 || s.nodes.size() != static_cast<size_t>(n) + 1) {
        s.replaced_ring.clear();
        return;
    }
    for (int i = 1; i <= n; ++i) {
        s.nodes[i].next = &s.nodes[s.replaced_ring[i]];
        s.nodes[i].next->prev = &s.nodes[i];
    }
    s.start_node = &s.nodes[s.replaced_ring[0]];
    s.replaced_ring.clear();
}

void Tour_Write()
{
}

// Settings, node_count and the time limit survive, which lets Tour_Prepare call this first. Since
// clear alone keeps the capacity, shrink_to_fit asks for the memory back. The counters are zeroed
// with the arrays they index.
void Tour_Free()
{
    TourState& s = g_tour;
    s.nodes.clear();
    s.nodes.shrink_to_fit();
    s.segments.clear();
    s.segments.shrink_to_fit();
    s.better_tour.clear();
    s.better_tour.shrink_to_fit();
    s.best_tour.clear();
    s.best_tour.shrink_to_fit();
    s.swap_stack.clear();
    s.swap_stack.shrink_to_fit();
    s.swap_count = 0;
    s.hash_table.entries.clear();
    s.hash_table.entries.shrink_to_fit();
    s.hash_table.count = 0;
    s.hash_numbers.clear();
    s.hash_numbers.shrink_to_fit();
    s.cache_keys.clear();
    s.cache_keys.shrink_to_fit();
    s.cache_values.clear();
    s.cache_values.shrink_to_fit();
    s.heap.clear();
    s.heap.shrink_to_fit();
    s.heap_count = 0;
    s.replaced_ring.clear();
    s.replaced_ring.shrink_to_fit();
    s.nearest_order.clear();
    s.nearest_order.shrink_to_fit();
    s.greedy_order.clear();
    s.greedy_order.shrink_to_fit();
    s.sparse_graph = false;
    // Nothing may point into the released nodes: the next problem starts
    // with an empty queue and a plain ring.
    s.start_node = nullptr;
    s.queue_first = s.queue_last = nullptr;
    s.flipped = 0;
}
