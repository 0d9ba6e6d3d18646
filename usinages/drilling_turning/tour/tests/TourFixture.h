// Helpers of the tour optimiser's tests: problems, the caller's sequence, a
// clock the tests drive, and checks that do not use the optimiser's code.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "base/timeutil.h"
#include "drilling_turning/tour/Tour.h"

struct Hole {
    double x, y, z;
};

// Random holes from a generator of the tests' own (not the optimiser's).
inline std::vector<Hole> RandomHoles(int n, double size, std::uint64_t seed)
{
    std::vector<Hole> holes;
    std::uint64_t s = seed * 6364136223846793005ull + 1442695040888963407ull;
    auto next = [&] {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(s >> 11) / 9007199254740992.0;
    };
    for (int i = 0; i < n; ++i) {
        const double x = next() * size;
        const double y = next() * size;
        holes.push_back({x, y, 0.0});
    }
    return holes;
}

inline std::vector<Hole> GridHoles(int nx, int ny, double pitch)
{
    std::vector<Hole> holes;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i)
            holes.push_back({i * pitch, j * pitch, 0.0});
    return holes;
}

inline std::vector<Hole> CircleHoles(int n, double radius)
{
    std::vector<Hole> holes;
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * M_PI * i / n;
        holes.push_back({radius * std::cos(a), radius * std::sin(a), 0.0});
    }
    return holes;
}

// The rounded distance in whole millimetres, computed here.
inline long long RoundedMm(const Hole& a, const Hole& b)
{
    const double d = std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
    return static_cast<long long>(d + 0.5);
}

// Steps 1 to 4 of the caller's sequence; trialLimit > 0 replaces the default.
inline void PrepareProblem(const std::vector<Hole>& holes, int trialLimit = 0)
{
    TourState& s = Tour();
    s.node_count = static_cast<int>(holes.size());
    Tour_Set_Defaults();
    s.settings.trial_limit = trialLimit;
    Tour_Prepare();
    for (size_t i = 0; i < holes.size(); ++i) {
        TourNode& n = s.nodes[i + 1];
        n.x = holes[i].x;
        n.y = holes[i].y;
        n.z = holes[i].z;
        n.extra_a = static_cast<double>(i);
        n.extra_b = -static_cast<double>(i);
    }
}

// The ring from node 1 by `next` as node numbers; empty when it is not a
// closed ring over all nodes exactly once.
inline std::vector<int> RingOrder(const TourNode* from = nullptr)
{
    const TourState& s = Tour();
    const int n = s.node_count;
    std::vector<int> order;
    std::vector<char> seen(static_cast<size_t>(n) + 1, 0);
    const TourNode* first = from ? from : &s.nodes[1];
    const TourNode* v = first;
    for (int i = 0; i < n; ++i) {
        if (!v || v->id < 1 || v->id > n || seen[v->id])
            return {};
        seen[v->id] = 1;
        order.push_back(v->id);
        if (v->next->prev != v)
            return {};
        v = v->next;
    }
    if (v != first)
        return {};
    return order;
}

inline long long OrderLength(const std::vector<Hole>& holes, const std::vector<int>& order)
{
    long long len = 0;
    for (size_t i = 0; i < order.size(); ++i)
        len += RoundedMm(holes[order[i] - 1], holes[order[(i + 1) % order.size()] - 1]);
    return len;
}

// The nearest-neighbour order from node 1 by brute force: each time the
// nearest node left (squared three-dimensional distance), the lower number on
// a tie.
inline std::vector<int> NearestOrder(const std::vector<Hole>& holes)
{
    const size_t n = holes.size();
    std::vector<char> used(n, 0);
    std::vector<int> order{1};
    used[0] = 1;
    for (size_t k = 1; k < n; ++k) {
        const Hole& p = holes[static_cast<size_t>(order.back() - 1)];
        size_t best = n;
        double bestD = 0;
        for (size_t j = 0; j < n; ++j) {
            if (used[j])
                continue;
            const Hole& q = holes[j];
            const double d = (q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y) + (q.z - p.z) * (q.z - p.z);
            if (best == n || d < bestD) {
                best = j;
                bestD = d;
            }
        }
        used[best] = 1;
        order.push_back(static_cast<int>(best) + 1);
    }
    return order;
}

inline std::vector<int> ListOrder(int n)
{
    std::vector<int> order(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        order[static_cast<size_t>(i)] = i + 1;
    return order;
}

// The clock of the tests, from the start of the program: 0 until its
// pass_at-th read (from 1), then far past any limit. Counts its reads; records the stage and the cost evaluations at
// the read where it passed.
struct TestClock {
    static inline long long reads = 0;
    static inline long long pass_at = -1;  // never
    static inline TourStage stage_at_pass = TourStage::None;
    static inline std::int64_t evaluations_at_pass = 0;
    static inline std::vector<TourStage>* stages = nullptr;

    static long Read()
    {
        ++reads;
        if (stages)
            stages->push_back(Tour().stage);
        if (pass_at >= 0 && reads >= pass_at) {
            if (reads == pass_at) {
                stage_at_pass = Tour().stage;
                evaluations_at_pass = Tour().cost_evaluations;
            }
            return 1000000000L;
        }
        return 0;
    }
    static void Install(long long passAt)
    {
        reads = 0;
        pass_at = passAt;
        stage_at_pass = TourStage::None;
        evaluations_at_pass = 0;
        mivo_set_clock_hook(&TestClock::Read);
    }
    // Back to a clock that never passes (the tests never read the real one).
    static void Remove()
    {
        stages = nullptr;
        pass_at = -1;
    }
};

inline const bool g_testClockInstalled = (mivo_set_clock_hook(&TestClock::Read), true);

// Steps 5 to 7 with start 0 and a limit of 10 s; returns Tour_Run_Trials's
// length, or -1 when the time passed before it (the caller then skips it).
inline double RunSequence(const std::vector<Hole>& holes, int trialLimit = 0)
{
    PrepareProblem(holes, trialLimit);
    const long start = mivo_clock();
    const double limit = 10.0;
    auto passed = [&] { return (mivo_clock() - start) / 1000.0 > limit; };
    if (passed())
        return -1;
    Tour_Build_Candidates(start, limit);
    if (passed())
        return -1;
    Tour().settings.run_count = 1;
    Tour_Keep_Better();
    Tour_Keep_Best();
    if (passed())
        return -1;
    return Tour_Run_Trials(start, limit);
}

// Puts the ring of the prepared problem into a random order and builds the
// search's segments on it; returns the order.
inline std::vector<int> ShuffleRing(std::mt19937& rng)
{
    TourState& s = Tour();
    const int n = s.node_count;
    std::vector<int> order(n);
    for (int i = 0; i < n; ++i)
        order[i] = i + 1;
    std::shuffle(order.begin(), order.end(), rng);
    for (int i = 0; i < n; ++i) {
        s.nodes[order[i]].next = &s.nodes[order[(i + 1) % n]];
        s.nodes[order[(i + 1) % n]].prev = &s.nodes[order[i]];
    }
    s.start_node = &s.nodes[order[0]];
    Tour_Build_Segments();
    s.swap_count = 0;
    return order;
}
