// Sequential k-opt move searches (depth 2 to 5), the moves carried out as
// flips, and the bridge search for exchanges that join two cycles.
//
// An exchange is a set of removed tour edges and as many added edges. The
// removed edges cut the tour into segments; the added edges join segment ends.
// Following them tells how many cycles the exchange leaves, and for one cycle
// the order and direction in which it visits the segments: a signed
// permutation, which a shortest sequence of segment reversals (found once per
// segment count by a breadth-first search) turns into flips.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "drilling_turning/tour/TourInternal.h"

namespace {

constexpr int kMaxEdges = 8;

struct Exchange {
    int m = 0;                          // removed edges
    TourNode* remU[kMaxEdges] = {};     // removed (u, Next(u)), sorted by Tour_Position(u)
    std::int64_t remKey[kMaxEdges] = {};
    int added = 0;
    TourNode* addA[kMaxEdges] = {};
    TourNode* addB[kMaxEdges] = {};
};

// Adds the tour edge (p, q); false when it is removed already.
bool AddRemoved(Exchange& x, TourNode* p, TourNode* q)
{
    if (x.m >= kMaxEdges)
        return false;
    TourNode* u = Tour_Next_Fast(p) == q ? p : q;
    for (int i = 0; i < x.m; ++i)
        if (x.remU[i] == u)
            return false;
    const std::int64_t key = Tour_Position_Fast(u);
    int i = x.m++;
    while (i > 0 && x.remKey[i - 1] > key) {
        x.remU[i] = x.remU[i - 1];
        x.remKey[i] = x.remKey[i - 1];
        --i;
    }
    x.remU[i] = u;
    x.remKey[i] = key;
    return true;
}

bool AddAdded(Exchange& x, TourNode* a, TourNode* b)
{
    if (x.added >= kMaxEdges)
        return false;
    for (int i = 0; i < x.added; ++i)
        if ((x.addA[i] == a && x.addB[i] == b) || (x.addA[i] == b && x.addB[i] == a))
            return false;
    x.addA[x.added] = a;
    x.addB[x.added] = b;
    ++x.added;
    return true;
}

struct Shape {
    int cycles = 0;
    TourNode* head[kMaxEdges] = {};
    TourNode* tail[kMaxEdges] = {};
    int cycleOf[kMaxEdges] = {};
    // The cycle through segment 0, from segment 0 entered at its head.
    int order[kMaxEdges] = {};
    int reversed[kMaxEdges] = {};
};

// False when the added edges do not join the segment ends one to one.
bool Analyse(const Exchange& x, Shape& sh)
{
    const int m = x.m;
    if (m < 1 || x.added != m)
        return false;
    TourNode* slotNode[2 * kMaxEdges];
    int mate[2 * kMaxEdges];
    for (int j = 0; j < m; ++j) {
        sh.head[j] = Tour_Next_Fast(x.remU[j]);
        sh.tail[j] = x.remU[(j + 1) % m];
        slotNode[2 * j] = sh.head[j];
        slotNode[2 * j + 1] = sh.tail[j];
        mate[2 * j] = mate[2 * j + 1] = -1;
    }
    auto freeSlot = [&](const TourNode* v) {
        for (int s = 0; s < 2 * m; ++s)
            if (slotNode[s] == v && mate[s] == -1)
                return s;
        return -1;
    };
    for (int i = 0; i < x.added; ++i) {
        const int sa = freeSlot(x.addA[i]);
        if (sa < 0)
            return false;
        mate[sa] = -2;
        const int sb = freeSlot(x.addB[i]);
        if (sb < 0)
            return false;
        mate[sa] = sb;
        mate[sb] = sa;
    }
    bool visited[kMaxEdges] = {};
    sh.cycles = 0;
    for (int s0 = 0; s0 < m; ++s0) {
        if (visited[s0])
            continue;
        const int cycle = sh.cycles++;
        int seg = s0;
        bool atHead = true;
        int count = 0;
        for (;;) {
            visited[seg] = true;
            sh.cycleOf[seg] = cycle;
            if (cycle == 0) {
                sh.order[count] = seg;
                sh.reversed[count] = atHead ? 0 : 1;
            }
            ++count;
            const int exitSlot = atHead ? 2 * seg + 1 : 2 * seg;
            const int next = mate[exitSlot];
            seg = next / 2;
            atHead = next % 2 == 0;
            if (seg == s0)
                break;
        }
    }
    return true;
}

// Shortest reversal sequences of signed permutations of length L (segments
// 1..L at places 1..L, segment 0 standing first).
struct ReversalTable {
    // code -> (parent code << 8) | (i << 4) | j
    std::unordered_map<std::uint32_t, std::uint64_t> parent;
    std::uint32_t identity = 0;
};

std::uint32_t Encode(int len, const int* seg, const int* neg)
{
    std::uint32_t code = 0;
    for (int p = 0; p < len; ++p)
        code |= static_cast<std::uint32_t>((seg[p] << 1) | neg[p]) << (4 * p);
    return code;
}

const ReversalTable& Reversals(int len)
{
    static std::unique_ptr<ReversalTable> tables[kMaxEdges];
    std::unique_ptr<ReversalTable>& t = tables[len];
    if (t)
        return *t;
    t = std::make_unique<ReversalTable>();
    int seg[kMaxEdges], neg[kMaxEdges];
    for (int p = 0; p < len; ++p) {
        seg[p] = p + 1;
        neg[p] = 0;
    }
    t->identity = Encode(len, seg, neg);
    t->parent[t->identity] = 0;
    std::vector<std::uint32_t> queue{t->identity};
    for (size_t q = 0; q < queue.size(); ++q) {
        const std::uint32_t code = queue[q];
        for (int p = 0; p < len; ++p) {
            const std::uint32_t d = (code >> (4 * p)) & 15u;
            seg[p] = static_cast<int>(d >> 1);
            neg[p] = static_cast<int>(d & 1u);
        }
        for (int i = 0; i < len; ++i) {
            for (int j = i; j < len; ++j) {
                int s2[kMaxEdges], n2[kMaxEdges];
                for (int p = 0; p < len; ++p) {
                    s2[p] = seg[p];
                    n2[p] = neg[p];
                }
                for (int p = i; p <= j; ++p) {
                    s2[p] = seg[i + j - p];
                    n2[p] = neg[i + j - p] ^ 1;
                }
                const std::uint32_t c2 = Encode(len, s2, n2);
                if (t->parent.emplace(c2, (static_cast<std::uint64_t>(code) << 8) | (i << 4) | j).second)
                    queue.push_back(c2);
            }
        }
    }
    return *t;
}

// Carries out an exchange that leaves one cycle.
bool Realise(const Exchange& x)
{
    Shape sh;
    if (!Analyse(x, sh) || sh.cycles != 1)
        return false;
    const int m = x.m;
    const int len = m - 1;
    if (len > 0) {
        int seg[kMaxEdges], neg[kMaxEdges];
        for (int p = 0; p < len; ++p) {
            seg[p] = sh.order[p + 1];
            neg[p] = sh.reversed[p + 1];
        }
        const ReversalTable& table = Reversals(len);
        std::uint32_t code = Encode(len, seg, neg);
        int steps[4 * kMaxEdges][2];
        int count = 0;
        while (code != table.identity) {
            const std::uint64_t v = table.parent.at(code);
            steps[count][0] = static_cast<int>((v >> 4) & 15u);
            steps[count][1] = static_cast<int>(v & 15u);
            ++count;
            code = static_cast<std::uint32_t>(v >> 8);
        }
        int aSeg[kMaxEdges], aNeg[kMaxEdges];
        for (int p = 0; p < m; ++p) {
            aSeg[p] = p;
            aNeg[p] = 0;
        }
        auto startOf = [&](int p) { return aNeg[p] ? sh.tail[aSeg[p]] : sh.head[aSeg[p]]; };
        auto endOf = [&](int p) { return aNeg[p] ? sh.head[aSeg[p]] : sh.tail[aSeg[p]]; };
        for (int s = count - 1; s >= 0; --s) {
            const int i = steps[s][0] + 1;
            const int j = steps[s][1] + 1;
            TourNode* c = endOf(i - 1);
            TourNode* b = startOf(i);
            TourNode* a = startOf((j + 1) % m);
            Tour_Reverse_Path(a, b, c);
            for (int lo = i, hi = j; lo < hi; ++lo, --hi) {
                std::swap(aSeg[lo], aSeg[hi]);
                std::swap(aNeg[lo], aNeg[hi]);
            }
            for (int p = i; p <= j; ++p)
                aNeg[p] ^= 1;
        }
    }
    return true;
}

bool Neighbour(const TourNode* a, const TourNode* b)
{
    return a->prev == b || a->next == b;
}

// Index of the exchange segment that holds v.
int SegmentOf(const Exchange& x, const TourNode* v)
{
    const std::int64_t pos = Tour_Position_Fast(v);
    int j = -1;
    for (int i = 0; i < x.m; ++i)
        if (x.remKey[i] < pos)
            j = i;
    return j < 0 ? x.m - 1 : j;
}

TourCost C(TourNode* a, TourNode* b)
{
    const TourCostFunction cost = Tour().edge_cost;
    return cost == Tour_Edge_Cost ? Tour_Edge_Cost(a, b) : cost(a, b);
}

// The exchange t[1..2k] of a sequential search as an Exchange: removes (t1, t2),
// (t3, t4), ... and adds (t2, t3), ..., (t2k, t1), in that order.
bool SequentialExchange(TourNode* const* t, int k, Exchange& x)
{
    for (int j = 0; j < k; ++j)
        if (!AddRemoved(x, t[2 * j], t[2 * j + 1]))
            return false;
    for (int j = 0; j < k; ++j)
        if (!AddAdded(x, t[2 * j + 1], t[(2 * j + 2) % (2 * k)]))
            return false;
    return true;
}

// Cycles of a sequential exchange of m removed edges, edge j = 1..m being
// (t2j-1, t2j) with key[j] the tour position of its end u whose Next is the
// other end (firstIsU[j]: t2j-1 is u), closed by the added edges (t2j, t2j+1)
// and (t2m, t1). The count of Analyse for the same exchange.
int SequentialCycles(const std::int64_t* key, const bool* firstIsU, int m)
{
    // Segment i runs from Next(u of rank i) to u of rank i + 1; its slots are
    // 2i (its head) and 2i + 1 (its tail).
    int slotFirst[kMaxEdges + 1], slotSecond[kMaxEdges + 1];
    for (int j = 1; j <= m; ++j) {
        int rank = 0;
        for (int l = 1; l <= m; ++l)
            rank += key[l] < key[j];
        const int tailSlot = 2 * ((rank + m - 1) % m) + 1;  // u, the tail of the segment before
        const int headSlot = 2 * rank;                       // Next(u), the head of segment rank
        slotFirst[j] = firstIsU[j] ? tailSlot : headSlot;
        slotSecond[j] = firstIsU[j] ? headSlot : tailSlot;
    }
    int mate[2 * kMaxEdges];
    for (int j = 1; j < m; ++j) {
        mate[slotSecond[j]] = slotFirst[j + 1];
        mate[slotFirst[j + 1]] = slotSecond[j];
    }
    mate[slotSecond[m]] = slotFirst[1];
    mate[slotFirst[1]] = slotSecond[m];
    bool visited[kMaxEdges] = {};
    int cycles = 0;
    for (int s0 = 0; s0 < m; ++s0) {
        if (visited[s0])
            continue;
        ++cycles;
        int seg = s0;
        bool atHead = true;
        for (;;) {
            visited[seg] = true;
            const int next = mate[atHead ? 2 * seg + 1 : 2 * seg];
            seg = next >> 1;
            atHead = (next & 1) == 0;
            if (seg == s0)
                break;
        }
    }
    return cycles;
}

// The cycles of every sequential exchange of up to five removed edges, by the
// order of the edges along the tour and which end of each comes first: edge j
// stands at place ins[j] among edges 1..j-1 (code = sum of ins[j] (j-1)!),
// bit j-1 of `firsts` tells whether t2j-1 is its end u.
class CycleTable {
public:
    static constexpr int kEdges = 5;

    CycleTable()
    {
        for (int m = 1; m <= kEdges; ++m) {
            int count = 1;
            for (int f = 2; f <= m; ++f)
                count *= f;
            m_table[m].assign(static_cast<size_t>(count) << m, 0);
            for (int code = 0; code < count; ++code) {
                // Places from the code, then each edge's rank along the tour.
                int order[kEdges];
                int size = 0;
                int rest = code;
                int factorial = 1;
                for (int j = 1; j <= m; ++j) {
                    const int ins = (rest / factorial) % j;
                    for (int p = size; p > ins; --p)
                        order[p] = order[p - 1];
                    order[ins] = j;
                    ++size;
                    factorial *= j;
                }
                std::int64_t key[kEdges + 1];
                for (int p = 0; p < m; ++p)
                    key[order[p]] = p;
                for (unsigned firsts = 0; firsts < (1u << m); ++firsts) {
                    bool firstIsU[kEdges + 1];
                    for (int j = 1; j <= m; ++j)
                        firstIsU[j] = (firsts >> (j - 1)) & 1u;
                    m_table[m][(static_cast<size_t>(code) << m) | firsts] =
                        static_cast<std::uint8_t>(SequentialCycles(key, firstIsU, m));
                }
            }
        }
    }

    int Cycles(int m, int code, unsigned firsts) const
    {
        return m_table[m][(static_cast<size_t>(code) << m) | firsts];
    }

private:
    std::vector<std::uint8_t> m_table[kEdges + 1];
};

const CycleTable& Cycle_Table()
{
    static const CycleTable table;
    return table;
}

// (j-1)! for edge j.
constexpr int kPlaceWeight[CycleTable::kEdges + 1] = {0, 1, 1, 2, 6, 24};

// Depth-first sequential search: the move searches (best non-gainful move at
// the last depth) and the sequential part of the bridge search (two-cycle
// exchanges handed to Tour_Bridge_Close). g[2] is G0; g[2i+1] is the gain
// after adding (t2i, t2i+1), g[2i+2] after also removing (t2i+1, t2i+2).
//
// The search keeps its exchange as the t nodes themselves: removed edge j is
// (t2j-1, t2j), known by the tour position of its end u whose Next is the
// other end. The cycles of a closed exchange come from the cycle table by the
// order of those positions, kept as each edge is removed; the Exchange of
// Analyse is built only for a move carried out.
struct Search {
    int depth = 5;
    bool bridge = false;
    TourNode* t[2 * 5 + 1] = {};
    TourCost g[2 * 5 + 1] = {};
    // Removed edge j = 1..m: the position of its end u (whose Next is the
    // other end; positions differ between nodes); the code and the `firsts`
    // bits of edges 1..m in the cycle table.
    int m = 0;
    std::int64_t remKey[5 + 1] = {};
    int code[5 + 1] = {};
    unsigned firsts[5 + 1] = {};
    // addedEnds[i]: a bit by node number of each end of the added edges
    // (t2, t3) .. (t2i, t2i+1), so that most edges are known new at once.
    std::uint64_t addedEnds[5 + 1] = {};

    static std::uint64_t EndBit(const TourNode* n) { return std::uint64_t{1} << (n->id & 63); }

    bool haveBest = false;
    TourNode* bestT[2 * 5 + 1] = {};
    TourCost bestG = 0;
    bool bestNear = false;

    bool done = false;
    TourNode* result = nullptr;
    TourCost gain = 0;
    TourCost closedG = 0;

    // Removes the tour edge (p, q) as edge m + 1; false when it is removed
    // already.
    bool PushRemoved(TourNode* p, TourNode* q)
    {
        const bool pIsU = Tour_Next_Fast(p) == q;
        TourNode* u = pIsU ? p : q;
        const std::int64_t key = Tour_Position_Fast(u);
        int ins = 0;
        for (int j = 1; j <= m; ++j) {
            if (remKey[j] == key)
                return false;
            ins += remKey[j] < key;
        }
        ++m;
        remKey[m] = key;
        code[m] = code[m - 1] + ins * kPlaceWeight[m];
        firsts[m] = firsts[m - 1] | (static_cast<unsigned>(pIsU) << (m - 1));
        return true;
    }

    // Whether (a, b) is one of the edges added so far, (t2, t3) .. (t2m-2, t2m-1)
    // with m the removed edges (the closing edge excluded).
    bool IsAdded(int addedCount, const TourNode* a, const TourNode* b) const
    {
        const std::uint64_t ends = addedEnds[addedCount];
        if (!(ends & EndBit(a)) || !(ends & EndBit(b)))
            return false;
        for (int j = 1; j <= addedCount; ++j) {
            const TourNode* p = t[2 * j];
            const TourNode* q = t[2 * j + 1];
            if ((p == a && q == b) || (p == b && q == a))
                return true;
        }
        return false;
    }

    int Cycles() const { return Cycle_Table().Cycles(m, code[m], firsts[m]); }

    // Whether the exchange of depth k may become the best non-gainful move
    // (every test but the one that needs the exchange's cycles).
    bool MayBeBest(int k) const
    {
        const TourState& s = Tour();
        TourNode* last = t[2 * k];
        const TourCost gk = g[2 * k];
        if ((haveBest && gk < bestG) || gk - s.settings.cost_scale < last->cost
            || s.swap_count >= s.settings.flip_limit || !Tour_Can_Exclude(last, t[2 * k - 1]))
            return false;
        if (s.settings.guard_better_edges && k >= 3) {
            // The partial gains G1, G3, ... sit at g[3], g[5], ...
            const TourCost first = g[3] + t[3]->penalty;
            bool allEqual = true;
            for (int j = 2; j <= k - 1 && allEqual; ++j)
                allEqual = g[2 * j + 1] + t[2 * j + 1]->penalty == first;
            if (allEqual)
                return false;
        }
        return true;
    }

    void ConsiderBest(int k)
    {
        const TourCost gk = g[2 * k];
        const bool near = Tour_Near_Edge(t[2 * k - 1], t[2 * k]);
        if (!haveBest || gk > bestG || (k >= 4 && gk == bestG && bestNear && !near)) {
            haveBest = true;
            bestG = gk;
            bestNear = near;
            for (int i = 1; i <= 2 * k; ++i)
                bestT[i] = t[i];
        }
    }

    void Level(int i)
    {
        TourNode* from = t[2 * i];
        TourNode* t1 = t[1];
        const int k = i + 1;
        const TourCost gFrom = g[2 * i];
        for (const TourCandidate& cand : from->candidates) {
            TourNode* t3 = cand.node;
            if (from->prev == t3 || from->next == t3)
                continue;
            const TourCost g1 = gFrom - cand.cost;
            if (g1 <= 0)
                continue;
            if (IsAdded(i - 1, from, t3))
                continue;
            t[2 * i + 1] = t3;
            g[2 * i + 1] = g1;
            addedEnds[i] = addedEnds[i - 1] | EndBit(from) | EndBit(t3);
            TourNode* const nextOfT3 = Tour_Next_Fast(t3);
            TourNode* const prevOfT3 = Tour_Prev_Fast(t3);
            for (TourNode* x : {nextOfT3, prevOfT3}) {
                if (x == t1 || !PushRemoved(t3, x))
                    continue;
                t[2 * i + 2] = x;
                // At the last depth only an exchange into one tour (or, for
                // the bridge search, two cycles) does anything, and one level
                // above it a choice that leaves more than one cycle beyond
                // that is cut (a further step changes the count by one at
                // most): such choices are dropped before their costs.
                int cycles = 0;  // 0: not counted
                if (k + 1 >= depth) {
                    cycles = IsAdded(i, x, t1) ? 99 : Cycles();  // the closing edge may not be added twice
                    const bool useless = k == depth ? cycles != 1 && !(bridge && cycles == 2)
                                                    : cycles - 1 > 1 + (bridge ? 1 : 0);
                    if (useless) {
                        --m;
                        continue;
                    }
                }
                g[2 * i + 2] = g1 + C(t3, x);
                const TourCost closing = g[2 * i + 2] - C(x, t1);
                const bool wantBest = !bridge && k == depth && closing <= 0 && MayBeBest(k);
                // Cycles are needed to close and to keep a best move.
                if (closing > 0 || wantBest) {
                    if (cycles == 0)
                        cycles = IsAdded(i, x, t1) ? 99 : Cycles();
                    if (cycles == 1 && closing > 0) {
                        Exchange closed;
                        SequentialExchange(t + 1, k, closed);
                        Realise(closed);
                        done = true;
                        result = x;
                        gain = closing;
                        closedG = g[2 * i + 2];
                        return;
                    }
                    if (cycles == 1 && wantBest)
                        ConsiderBest(k);
                    if (bridge && cycles == 2 && closing > 0) {
                        const TourCost bg = Tour_Bridge_Close(t + 1, k, k, closing);
                        if (bg > 0) {
                            done = true;
                            result = x;
                            gain = bg;
                            return;
                        }
                    }
                }
                if (k < depth) {
                    Level(k);
                    if (done)
                        return;
                }
                --m;
            }
        }
    }
};

TourNode* SearchDepth(int depth, TourNode* t1, TourNode* t2, TourCost* g0, TourCost* gain)
{
    TourState& s = Tour();
    if (Tour_Next_Fast(t1) != t2)
        s.flipped ^= 1;
    Search search;
    search.depth = depth;
    search.t[1] = t1;
    search.t[2] = t2;
    search.g[2] = *g0;
    search.PushRemoved(t1, t2);
    search.Level(1);
    *gain = 0;
    if (search.done) {
        *gain = search.gain;
        *g0 = search.closedG;
        return search.result;
    }
    if (!search.haveBest)
        return nullptr;
    Exchange best;
    SequentialExchange(search.bestT + 1, depth, best);
    Realise(best);
    for (int j = 1; j <= depth; ++j)
        Tour_Mark_Excluded(search.bestT[2 * j - 1], search.bestT[2 * j]);
    *g0 = search.bestG;
    return search.bestT[2 * depth];
}

void ApplySequential(TourNode* const* t, int k)
{
    Exchange x;
    SequentialExchange(t, k, x);
    Realise(x);
}

}  // namespace

int Tour_Sequential_Cycles(TourNode* const* t, int k)
{
    if (k < 1 || k > CycleTable::kEdges)
        return 0;
    Search search;
    for (int j = 0; j < k; ++j)
        if (!search.PushRemoved(t[2 * j], t[2 * j + 1]))
            return 0;
    return search.Cycles();
}

TourNode* Tour_Search_2Opt(TourNode* t1, TourNode* t2, TourCost* g0, TourCost* gain)
{
    return SearchDepth(2, t1, t2, g0, gain);
}

TourNode* Tour_Search_3Opt(TourNode* t1, TourNode* t2, TourCost* g0, TourCost* gain)
{
    return SearchDepth(3, t1, t2, g0, gain);
}

TourNode* Tour_Search_4Opt(TourNode* t1, TourNode* t2, TourCost* g0, TourCost* gain)
{
    return SearchDepth(4, t1, t2, g0, gain);
}

TourNode* Tour_Search_5Opt(TourNode* t1, TourNode* t2, TourCost* g0, TourCost* gain)
{
    return SearchDepth(5, t1, t2, g0, gain);
}

void Tour_Apply_3Opt(TourNode* const t[6])
{
    ApplySequential(t, 3);
}

void Tour_Apply_4Opt(TourNode* const t[8])
{
    ApplySequential(t, 4);
}

void Tour_Apply_5Opt(TourNode* const t[10])
{
    ApplySequential(t, 5);
}

TourCost Tour_Bridge_Close(TourNode* const* t, int k, int bridge_case, TourCost gain)
{
    TourState& s = Tour();
    Exchange x;
    for (int j = 0; j < k; ++j)
        if (!AddRemoved(x, t[2 * j], t[2 * j + 1]))
            return 0;
    for (int j = 0; j < k; ++j)
        if (!AddAdded(x, t[2 * j + 1], t[(2 * j + 2) % (2 * k)]))
            return 0;
    Shape sh;
    if (!Analyse(x, sh) || sh.cycles != 2)
        return 0;
    // Stretch of each cycle along the tour, by the numbers in `degree`.
    const int n = s.node_count;
    const bool forward = s.flipped == 0;
    int size[2] = {0, 0};
    for (int j = 0; j < x.m; ++j) {
        const int d = forward ? sh.tail[j]->degree - sh.head[j]->degree : sh.head[j]->degree - sh.tail[j]->degree;
        size[sh.cycleOf[j]] += ((d % n) + n) % n + 1;
    }
    const int walked = 2 * size[0] > n ? 1 : 0;
    for (int j = 0; j < x.m; ++j) {
        if (sh.cycleOf[j] != walked)
            continue;
        for (TourNode* w = sh.head[j]; w != sh.tail[j];) {
            if (Tour_Time_Passed_Often())
                return 0;
            TourNode* p = Tour_Next_Fast(w);
            const TourCost cwp = C(w, p);
            for (const TourCandidate& cand : p->candidates) {
                TourNode* h = cand.node;
                if (Neighbour(p, h) || sh.cycleOf[SegmentOf(x, h)] == walked)
                    continue;
                const TourCost g3 = gain + cwp - cand.cost;
                if (g3 <= 0)
                    continue;
                for (TourNode* m : {Tour_Next_Fast(h), Tour_Prev_Fast(h)}) {
                    Exchange x2 = x;
                    if (!AddRemoved(x2, h, m) || !AddRemoved(x2, w, p) || !AddAdded(x2, p, h))
                        continue;
                    const TourCost g4 = g3 + C(h, m);
                    Exchange x3 = x2;
                    const TourCost bridgeGain = g4 - C(m, w);
                    if (bridgeGain > 0 && AddAdded(x3, m, w) && Realise(x3))
                        return bridgeGain;
                    if (bridge_case != 0)
                        continue;
                    // One level further from m.
                    for (const TourCandidate& c2 : m->candidates) {
                        TourNode* q = c2.node;
                        if (Neighbour(m, q) || q == w)
                            continue;
                        const TourCost g5 = g4 - c2.cost;
                        if (g5 <= 0)
                            continue;
                        for (TourNode* r : {Tour_Next_Fast(q), Tour_Prev_Fast(q)}) {
                            if (r == w)
                                continue;
                            Exchange x4 = x2;
                            if (!AddAdded(x4, m, q) || !AddRemoved(x4, q, r))
                                continue;
                            const TourCost total = g5 + C(q, r) - C(r, w);
                            if (total > 0 && AddAdded(x4, r, w) && Realise(x4))
                                return total;
                        }
                    }
                }
            }
            w = p;
        }
    }
    return 0;
}

TourCost Tour_Bridge_Search()
{
    TourState& s = Tour();
    TourStageScope scope(TourStage::BridgeSearch);
    const int n = s.node_count;
    const int saved = s.flipped;
    s.flipped = 0;
    int number = 0;
    TourNode* v = s.start_node;
    do
        v->degree = ++number;
    while ((v = Tour_Next_Fast(v)) != s.start_node);
    s.flipped = saved;

    for (int pass = 1; pass >= 0; --pass) {
        s.flipped = pass;
        TourNode* t1 = s.start_node;
        do {
            if (Tour_Time_Passed())
                return 0;
            TourNode* t2 = Tour_Next_Fast(t1);
            const TourCost g0 = C(t1, t2);
            for (const TourCandidate& cand : t2->candidates) {
                TourNode* t3 = cand.node;
                if (t3 == t1 || Neighbour(t2, t3))
                    continue;
                TourNode* t4 = Tour_Next_Fast(t3);
                if (t4 == t1)
                    continue;
                const int d = s.flipped == 0 ? t3->degree - t2->degree : t2->degree - t3->degree;
                if (((d % n) + n) % n > n / 2)
                    continue;
                const TourCost g2 = g0 - cand.cost + C(t3, t4);
                const TourCost split = g2 - C(t4, t1);
                if (split > 0) {
                    TourNode* t[4] = {t1, t2, t3, t4};
                    const TourCost g = Tour_Bridge_Close(t, 2, 0, split);
                    if (g > 0)
                        return g;
                }
            }
            t1 = t2;
        } while (t1 != s.start_node);
    }

    for (int pass = 1; pass >= 0; --pass) {
        s.flipped = pass;
        TourNode* t1 = s.start_node;
        do {
            if (Tour_Time_Passed())
                return 0;
            TourNode* t2 = Tour_Next_Fast(t1);
            Search search;
            search.depth = 4;
            search.bridge = true;
            search.t[1] = t1;
            search.t[2] = t2;
            search.g[2] = C(t1, t2);
            search.PushRemoved(t1, t2);
            search.Level(1);
            if (search.done)
                return search.gain;
            t1 = t2;
        } while (t1 != s.start_node);
    }
    return 0;
}
