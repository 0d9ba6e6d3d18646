// Tour optimiser: a short closed visiting order of hole positions within a time
// limit (Lin-Kernighan search with a subgradient lower bound, nearness candidate
// lists, sequential 5-opt moves, bridge moves and randomised trials).
//
// One problem at a time lives in the process-wide state Tour(); the caller sets
// node_count, calls Tour_Set_Defaults and Tour_Prepare, fills the nodes 1..n,
// calls Tour_Build_Candidates, Tour_Keep_Better, Tour_Keep_Best and
// Tour_Run_Trials, reads the ring by `next` and calls Tour_Free.
//
// Costs are 64-bit integers in cost units (a millimetre is `cost_scale` units):
// 32 bits overflow for holes some 21 m apart.
#pragma once

#include <cstdint>
#include <vector>

using TourCost = std::int64_t;

// "No value yet" of costs and keys; never added to another cost.
constexpr TourCost kTourCostInf = INT64_MAX / 4;
constexpr TourCost kTourCostMinusInf = -kTourCostInf;
// Nearness of the tour edges added to the candidate lists during the trials.
constexpr TourCost kTourNearnessTourEdge = INT64_MAX;

struct TourNode;
struct TourSegment;

struct TourCandidate {
    TourNode* node = nullptr;
    TourCost cost = 0;
    TourCost nearness = 0;
};

struct TourSegment {
    int flipped = 0;
    TourNode* first = nullptr;  // lowest seq of the segment
    TourNode* last = nullptr;   // highest seq of the segment
    TourSegment* prev = nullptr;
    TourSegment* next = nullptr;
    int seq = 0;
    int size = 0;
};

struct TourNode {
    int id = 0;
    int heap_position = 0;
    // Sequence along the segment during the search; heap key while a sparse
    // spanning tree is built (hence 64 bits).
    TourCost seq = 0;
    int degree = 0;
    int last_degree = 0;
    TourCost cost = 0;
    TourCost extra_cost = 0;
    TourCost penalty = 0;
    TourCost saved_penalty = 0;
    TourNode* prev = nullptr;
    TourNode* next = nullptr;
    TourNode* old_prev = nullptr;
    TourNode* old_next = nullptr;
    TourNode* better_next = nullptr;
    TourNode* prior_better_next = nullptr;
    TourNode* parent = nullptr;
    TourNode* link = nullptr;
    // Candidate list; has_candidates tells an empty list from none.
    std::vector<TourCandidate> candidates;
    bool has_candidates = false;
    TourSegment* segment = nullptr;
    double x = 0, y = 0, z = 0;
    double extra_a = 0, extra_b = 0;
    int old_prev_excluded = 0;
    int old_next_excluded = 0;
};

struct TourSwap {
    TourNode* c = nullptr;
    TourNode* b = nullptr;
    TourNode* a = nullptr;
    TourNode* e = nullptr;
};

struct TourHashEntry {
    std::uint32_t hash = 0xFFFFFFFFu;
    double cost = 0;
};

struct TourHashTable {
    static constexpr int kSize = 65521;
    std::vector<TourHashEntry> entries;
    int count = 0;
};

struct TourSettings {
    int run_count = 10;
    int random_seed = 1;
    int candidates_per_node = 5;
    int move_depth = 5;
    int backtrack_depth = 0;
    int cost_scale = 100;
    int bound_candidates = 50;
    int ascent_period = 0;
    int ascent_step = 0;
    double nearness_limit = 0.0;
    int trial_limit = 0;
    int flip_limit = -1;
    int guard_better_edges = 1;
    int ascent_enabled = 1;
    double stop_cost = -1.7976931348623157e308;
    // Problems of more nodes run the ascent and the candidate generation on
    // the neighbour graph by quadrant instead of all pairs (-1: never).
    int dense_node_limit = 1500;
    // Seconds per n^3 that the dense ascent takes at most (about n 1-trees over all
    // pairs); below dense_node_limit the dense form is kept only while that estimate fits
    // half the time limit, so a short limit still leaves the trials their time.
    double dense_seconds_per_cube = 2e-9;
    // The sparse graph: the nearest nodes in each quadrant about a node, and
    // the nearest overall.
    int quadrant_candidates = 2;
    int nearest_candidates = 6;
    // Share of the time limit that the ascent on the sparse graph may take;
    // past it the best penalties so far are kept and the search begins.
    double sparse_ascent_share = 0.3;
    // Share of the time limit past which, once the neighbour graph is built, the graph's
    // nearest edges serve as the candidate lists without an ascent (0: never).
    double sparse_graph_share = 0.25;
};

// Where the optimiser is; the stage at which the time limit cut is kept.
enum class TourStage {
    None,
    Ascent,          // the ascent's own steps
    DenseTree,       // spanning tree over all pairs
    SparseTree,      // spanning tree over the candidate edges
    ConnectLeaf,     // extra edges of the 1-tree leaves
    OneTree,         // the rest of a 1-tree
    Candidates,      // nearness candidate lists
    Trials,          // between trials
    LocalSearch,     // the moves of a trial
    BridgeSearch,    // the final bridge moves of a trial
};
const char* Tour_Stage_Name(TourStage stage);

// One step of the ascent, for tests and the benchmark.
struct TourAscentStep {
    int p = 0, period = 0;
    TourCost step_before = 0, step_after = 0;
    double w = 0, best_w = 0;
    bool improved = false;  // the step's 1-tree beat the best one
    bool initial_phase_before = false, initial_phase_after = false;
    int degree_defect = 0;
};

struct TourTrialResult {
    double length = 0;  // millimetres
    std::uint32_t hash = 0;
};

using TourCostFunction = TourCost (*)(TourNode* a, TourNode* b);
using TourMoveSearch = TourNode* (*)(TourNode* t1, TourNode* t2, TourCost* g0, TourCost* gain);

struct TourState {
    TourSettings settings;
    int node_count = 0;
    std::vector<TourNode> nodes;  // index 0 holds no node
    TourNode* start_node = nullptr;
    std::vector<std::uint32_t> hash_numbers;
    std::vector<int> better_tour;
    std::vector<int> best_tour;
    std::vector<TourSwap> swap_stack;
    int swap_count = 0;
    TourHashTable hash_table;
    std::vector<int> cache_keys;
    std::vector<TourCost> cache_values;
    std::vector<TourNode*> heap;
    int heap_count = 0;
    std::vector<TourSegment> segments;
    int segment_length = 0;
    int flipped = 0;
    std::uint32_t tour_hash = 0;
    int trial = 0;
    double tour_bound = 0;
    int degree_defect = 0;
    double better_cost = 0;
    // Queue of active nodes (circular through `link`).
    TourNode* queue_first = nullptr;
    TourNode* queue_last = nullptr;
    TourCostFunction edge_cost = nullptr;
    TourCostFunction penalised_distance = nullptr;
    TourMoveSearch move_search = nullptr;

    // Time rule: the clock value at the start of the sort and the limit in
    // seconds; once the limit has passed every later check answers so at once.
    long start = 0;
    double limit = 0;
    bool time_passed = false;
    unsigned check_calls = 0;
    TourStage stage = TourStage::None;
    TourStage cut_stage = TourStage::None;

    // Calls of the edge cost and the penalised distance.
    std::int64_t cost_evaluations = 0;
    // Observation for tests and the benchmark (nullptr: nothing kept).
    std::vector<TourAscentStep>* ascent_log = nullptr;
    std::vector<TourTrialResult>* trial_log = nullptr;
    int ascent_steps = 0;
    // The ring that a shorter order replaced: [0] the start node, [i] the
    // next of node i; else empty.
    std::vector<int> replaced_ring;
    // The nearest-neighbour order from node 1 (node numbers), the floor of
    // every order handed back; empty until Tour_Build_Candidates.
    std::vector<int> nearest_order;
    // The greedy order on the neighbour graph (Tour_Greedy_Order) improved by
    // Tour_Two_Opt_Or_Opt, where the first trial of the sparse graph starts when it is
    // shorter than nearest_order; else empty.
    std::vector<int> greedy_order;
    // Whether this problem uses the sparse graph (Tour_Use_Sparse_Graph).
    bool sparse_graph = false;
};

// The one problem of the process.
extern TourState g_tourState;
inline TourState& Tour()
{
    return g_tourState;
}

// The edge cost of a pair from the cost cache (computed on a miss).
TourCost Tour_Cached_Cost(TourNode* a, TourNode* b);

// The edge cost: a's candidate entry for b, else the cost cache. Inline: the
// move searches call it at every step.
inline TourCost Tour_Edge_Cost(TourNode* a, TourNode* b)
{
    if (a->has_candidates) {
        for (const TourCandidate& c : a->candidates)
            if (c.node == b) {
                ++g_tourState.cost_evaluations;
                return c.cost;
            }
    }
    return Tour_Cached_Cost(a, b);
}

// Settings, problem, costs, better tour, release.
void Tour_Set_Defaults();
void Tour_Prepare();
inline TourCost Tour_Edge_Cost(TourNode* a, TourNode* b);
TourCost Tour_Penalised_Distance(TourNode* a, TourNode* b);
// The edge cost without penalties between two positions (x, y, z): the distance rounded
// to a whole number (as extended precision rounds it), times cost_scale.
TourCost Tour_Distance_Cost(const double* a, const double* b);
void Tour_Keep_Better();
void Tour_Keep_Best();
// The length of the ring from node 1 (or of the list order 1..n) in cost
// units, without penalties.
TourCost Tour_Ring_Length(bool listOrder = false);
// The length of an order of node numbers, closed, in cost units.
TourCost Tour_Order_Length(const std::vector<int>& order);
// Never an order longer than the plain ones: the ring becomes the shortest of
// itself, the list order 1..n (the ring after Tour_Prepare) and the
// nearest-neighbour order from node 1 (when computed); the replaced ring is
// kept. Returns whether it replaced the ring. Run at every point where the
// caller may stop and read the ring back.
bool Tour_Keep_Shortest_Order();
// Puts back the ring that Tour_Keep_Shortest_Order replaced, if any.
void Tour_Restore_Replaced_Ring();
void Tour_Write();
void Tour_Free();
// The time rule: (clock - start) * 0.001 > limit. Sets the start and limit of
// the checks that follow.
void Tour_Set_Time(long start, double limit);
bool Tour_Time_Passed();

// Large problems (TourSparse.cpp).
// Whether the problem runs on the sparse graph: more nodes than dense_node_limit, or a
// dense ascent that would not fit half of the time limit set by Tour_Set_Time.
bool Tour_Use_Sparse_Graph();
// Fills nearest_order: from node 1, each time the nearest node not yet
// visited (three-dimensional distance, the lower node number on a tie).
void Tour_Nearest_Order();
// Fills greedy_order from the candidate lists: their edges by rising cost, each kept when
// both its nodes have fewer than two and it closes no cycle; the paths so made are then
// joined, from the end of one to the nearest end of a path not yet taken (starting at the
// lowest node number that ends a path). Left empty when a position is not finite or a node
// has no list.
void Tour_Greedy_Order();
// 2-opt and Or-opt moves (a path of 1 to 3 nodes moved elsewhere, either way round) on the
// closed order of node numbers, by each node's candidate list, with don't-look bits, until
// no move gains; the true edge costs, without penalties. False when the time limit cut it
// (the order as improved so far).
bool Tour_Two_Opt_Or_Opt(std::vector<int>& order);
// Candidate lists of the neighbour graph: per node the per_quadrant nearest
// in each quadrant of x and y about it and the `nearest` nearest overall, made
// symmetric; cost and nearness are the edge cost without penalties, sorted by
// cost.
void Tour_Quadrant_Candidates(int per_quadrant, int nearest);
// Tour_Nearness_Candidates over the edges of the current candidate lists only
// (not symmetric); false when the time limit cut it (the lists stay).
bool Tour_Sparse_Nearness_Candidates(int max_count, TourCost max_nearness);

// Lower bound and candidate lists.
void Tour_Build_Candidates(long start, double limit);
double Tour_Subgradient_Ascent(long start, double limit);
double Tour_One_Tree(int sparse, long start, double limit);
void Tour_Spanning_Tree(int sparse, long start, double limit);
void Tour_Connect_Leaf(TourNode* leaf, TourCost max, int sparse, long start, double limit);
// Returns false when the time limit cut it (the lists are then freed).
bool Tour_Nearness_Candidates(int max_count, TourCost max_nearness, int symmetric);
void Tour_Add_Tour_Edges();
void Tour_Trim_Candidates();
void Tour_Free_Candidates();
void Heap_Insert(TourNode* node);
void Heap_Sift_Up(TourNode* node);
TourNode* Heap_Delete_Min();

// Trials and local search.
double Tour_Run_Trials(long start, double limit);
void Tour_Build_Start();
// The ring in the given order of node numbers (every node once).
void Tour_Start_From_Order(const std::vector<int>& order);
// The moves of the search from the ring to a local optimum (bridge moves included unless
// bridge is false); the tour's length in millimetres.
double Tour_Local_Search(bool bridge = true);
void Tour_Commit_Moves();
void Tour_Undo_Moves();
void Tour_Straighten_Links();
void Tour_Hash_Clear(TourHashTable& table);
void Tour_Hash_Insert(TourHashTable& table, std::uint32_t hash, double cost);
bool Tour_Hash_Find(const TourHashTable& table, std::uint32_t hash, double cost);
// Whether (a, b) is an edge of the better tour, or before one exists of the
// last spanning tree.
bool Tour_Near_Edge(const TourNode* a, const TourNode* b);
// The smallest candidate cost of n to a node other than its prev and next.
TourCost Tour_Cheapest_Non_Tour_Candidate(const TourNode* n);

// Tour links: two-level list, flips and betweenness.
TourNode* Tour_Next(const TourNode* n);
TourNode* Tour_Prev(const TourNode* n);
bool Tour_Is_Between(const TourNode* a, const TourNode* b, const TourNode* c);
void Tour_Reverse_Path(TourNode* a, TourNode* b, TourNode* c);
void Tour_Split_Segment(TourNode* x, TourNode* y);
// Fills the segments in ring order from start_node (all flipped bits 0).
void Tour_Build_Segments();
// Position along the tour in the Next direction, cyclic with period
// Tour_Position_Period(); only differences modulo the period have meaning.
std::int64_t Tour_Position(const TourNode* n);
std::int64_t Tour_Position_Period();
void Tour_Mark_Excluded(TourNode* a, TourNode* b);
inline bool Tour_Can_Exclude(const TourNode* a, const TourNode* b)
{
    return (b == a->old_prev && !a->old_prev_excluded) || (b == a->old_next && !a->old_next_excluded);
}

// Moves.
TourNode* Tour_Search_2Opt(TourNode* t1, TourNode* t2, TourCost* g0, TourCost* gain);
TourNode* Tour_Search_3Opt(TourNode* t1, TourNode* t2, TourCost* g0, TourCost* gain);
TourNode* Tour_Search_4Opt(TourNode* t1, TourNode* t2, TourCost* g0, TourCost* gain);
TourNode* Tour_Search_5Opt(TourNode* t1, TourNode* t2, TourCost* g0, TourCost* gain);
// A sequential exchange t[0..2k-1]: removes (t1, t2), (t3, t4), ... and adds
// (t2, t3), ..., (t2k, t1); carried out by flips.
void Tour_Apply_3Opt(TourNode* const t[6]);
void Tour_Apply_4Opt(TourNode* const t[8]);
void Tour_Apply_5Opt(TourNode* const t[10]);
// Cycles that the sequential exchange t[0..2k-1] leaves (removes the tour
// edges (t1, t2), (t3, t4), ... and adds (t2, t3), ..., (t2k, t1)); 0 when two
// of the removed edges are one. The move searches' test of an exchange.
int Tour_Sequential_Cycles(TourNode* const* t, int k);
TourCost Tour_Bridge_Search();
// A gainful sequential exchange t[0..2k-1] that leaves two cycles; joins them
// by one more exchange of two edges (case 0, k = 2: or of three) and carries
// out the whole move when its gain is positive. Returns that gain or 0.
TourCost Tour_Bridge_Close(TourNode* const* t, int k, int bridge_case, TourCost gain);
