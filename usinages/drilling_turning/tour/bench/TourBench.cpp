// Tour optimiser benchmark: the ordering's call sequence with the real clock
// on random holes and grids, for several time limits; the tour length against
// a lower bound computed here (Held-Karp 1-trees under subgradient
// penalties, nothing of the optimiser's code), and against a plain
// nearest-neighbour order.
//
//   tour_bench --setup [N] [ROUNDS]   the set-up stages of N random holes, processor time
//   tour_bench [--only TEXT] [--dense-limit N] [--trials N] [--no-bound] [--tsp FILE OPTIMUM] [limits...]
// limits in seconds, default 1 5 60; --only runs the cases whose name holds TEXT;
// --dense-limit sets the largest problem of the dense form (-1: always dense);
// --ascent-share and --move-depth set the optimiser's settings of those names;
// --trials sets the trials of a run (a fixed amount of work to time: with a
// limit long enough, the trials' time is printed on stderr with a checksum of
// the order read back); --no-bound skips the benchmark's own bound; --tsp adds
// the instance of a TSPLIB file (EUC_2D coordinates) with its known optimum.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/timeutil.h"
#include "drilling_turning/tour/Tour.h"

namespace {

struct Hole {
    double x, y;
};

std::vector<Hole> RandomHoles(int n, double size, std::uint64_t seed)
{
    std::vector<Hole> holes;
    std::uint64_t s = seed;
    auto next = [&] {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(s >> 11) / 9007199254740992.0;
    };
    for (int i = 0; i < n; ++i) {
        const double x = next() * size;
        holes.push_back({x, next() * size});
    }
    return holes;
}

std::vector<Hole> GridHoles(int nx, int ny, double pitch)
{
    std::vector<Hole> holes;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i)
            holes.push_back({i * pitch, j * pitch});
    return holes;
}

inline double Rounded(const Hole& a, const Hole& b)
{
    return std::floor(std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y)) + 0.5);
}

double OrderLength(const std::vector<Hole>& h, const std::vector<int>& order)
{
    double len = 0;
    for (size_t i = 0; i < order.size(); ++i)
        len += Rounded(h[order[i]], h[order[(i + 1) % order.size()]]);
    return len;
}

std::vector<int> NearestNeighbourOrder(const std::vector<Hole>& h)
{
    const int n = static_cast<int>(h.size());
    std::vector<char> used(n, 0);
    std::vector<int> order{0};
    used[0] = 1;
    for (int k = 1; k < n; ++k) {
        const Hole& p = h[order.back()];
        int best = -1;
        double bestD = 0;
        for (int j = 0; j < n; ++j) {
            if (used[j])
                continue;
            const double d = (h[j].x - p.x) * (h[j].x - p.x) + (h[j].y - p.y) * (h[j].y - p.y);
            if (best < 0 || d < bestD) {
                best = j;
                bestD = d;
            }
        }
        used[best] = 1;
        order.push_back(best);
    }
    return order;
}

// 2-opt from an order: the 10 nearest of each hole (sorted by x, a window
// search), first improvement with don't-look bits, the shorter side reversed.
double TwoOpt(const std::vector<Hole>& h, std::vector<int> order)
{
    const int n = static_cast<int>(h.size());
    const int k = std::min(10, n - 1);
    std::vector<int> byX(n);
    for (int i = 0; i < n; ++i)
        byX[i] = i;
    std::sort(byX.begin(), byX.end(), [&](int a, int b) { return h[a].x < h[b].x; });
    std::vector<int> rank(n);
    for (int i = 0; i < n; ++i)
        rank[byX[i]] = i;
    std::vector<std::vector<int>> near(n);
    for (int i = 0; i < n; ++i) {
        std::vector<std::pair<double, int>> best;
        auto offer = [&](int j) {
            const double d = (h[j].x - h[i].x) * (h[j].x - h[i].x) + (h[j].y - h[i].y) * (h[j].y - h[i].y);
            if (static_cast<int>(best.size()) < k || d < best.back().first) {
                best.insert(std::upper_bound(best.begin(), best.end(), std::make_pair(d, j)), {d, j});
                if (static_cast<int>(best.size()) > k)
                    best.pop_back();
            }
        };
        for (int dir : {-1, 1})
            for (int r = rank[i] + dir; r >= 0 && r < n; r += dir) {
                const double dx = h[byX[r]].x - h[i].x;
                if (static_cast<int>(best.size()) == k && dx * dx > best.back().first)
                    break;
                offer(byX[r]);
            }
        for (auto& b : best)
            near[i].push_back(b.second);
    }
    std::vector<int> pos(n);
    for (int i = 0; i < n; ++i)
        pos[order[i]] = i;
    auto reverse = [&](int i, int j) {  // positions i..j, cyclic, i != j
        int len = ((j - i) % n + n) % n + 1;
        if (2 * len > n) {  // the other side
            const int a = (j + 1) % n, b = (i - 1 + n) % n;
            i = a;
            j = b;
            len = n - len;
        }
        for (int m = 0; m < len / 2; ++m) {
            const int pi = (i + m) % n, pj = (j - m + n) % n;
            std::swap(order[pi], order[pj]);
            pos[order[pi]] = pi;
            pos[order[pj]] = pj;
        }
    };
    std::vector<char> active(n, 1);
    std::vector<int> queue(order.begin(), order.end());
    size_t head = 0;
    while (head < queue.size()) {
        const int a = queue[head++];
        active[a] = 0;
        bool improved = false;
        for (int dir : {1, -1}) {
            const int pa = pos[a];
            const int b = order[(pa + dir + n) % n];
            const double dab = Rounded(h[a], h[b]);
            for (int c : near[a]) {
                const double dac = Rounded(h[a], h[c]);
                if (dac >= dab)
                    break;
                const int pc = pos[c];
                const int d = order[(pc + dir + n) % n];
                if (c == b || d == a)
                    continue;
                const double delta = dac + Rounded(h[b], h[d]) - dab - Rounded(h[c], h[d]);
                if (delta < 0) {
                    // Removes (a, b) and (c, d), adds (a, c) and (b, d).
                    if (dir == 1)
                        reverse((pa + 1) % n, pc);
                    else
                        reverse(pc, (pa - 1 + n) % n);
                    for (int v : {a, b, c, d})
                        if (!active[v]) {
                            active[v] = 1;
                            queue.push_back(v);
                        }
                    improved = true;
                    break;
                }
            }
            if (improved)
                break;
        }
    }
    return OrderLength(h, order);
}

// Held-Karp bound: node 0 apart, a minimum spanning tree of the others by
// Prim in O(n^2) on the rounded costs plus penalties, and node 0's two
// cheapest edges; the penalties follow the degrees with Polyak steps towards
// the upper bound `ub` (the shorter of the optimiser's best order and the
// nearest-neighbour order: it only sizes the steps). Returns the best bound, rounded up (tours have whole
// lengths); *steps gets the number of 1-trees computed.
double HeldKarpBound(const std::vector<Hole>& h, double ub, int maxSteps, int* steps)
{
    const int n = static_cast<int>(h.size());
    std::vector<double> pi(n, 0.0), key(n), degreeBest;
    std::vector<int> parent(n), degree(n);
    std::vector<char> in(n);
    double best = -1e300;
    double lambda = 2.0;
    int sinceBest = 0;
    *steps = 0;
    for (int step = 0; step < maxSteps; ++step) {
        ++*steps;
        std::fill(in.begin(), in.end(), 0);
        std::fill(degree.begin(), degree.end(), 0);
        for (int i = 1; i < n; ++i) {
            key[i] = 1e300;
            parent[i] = -1;
        }
        double sum = 0;
        int from = 1;
        in[1] = 1;
        for (int k = 2; k < n; ++k) {
            int next = -1;
            for (int j = 1; j < n; ++j) {
                if (in[j])
                    continue;
                const double c = Rounded(h[from], h[j]) + pi[from] + pi[j];
                if (c < key[j]) {
                    key[j] = c;
                    parent[j] = from;
                }
                if (next < 0 || key[j] < key[next])
                    next = j;
            }
            in[next] = 1;
            sum += key[next];
            ++degree[next];
            ++degree[parent[next]];
            from = next;
        }
        double c1 = 1e300, c2 = 1e300;
        int j1 = -1, j2 = -1;
        for (int j = 1; j < n; ++j) {
            const double c = Rounded(h[0], h[j]) + pi[0] + pi[j];
            if (c < c1) {
                c2 = c1;
                j2 = j1;
                c1 = c;
                j1 = j;
            } else if (c < c2) {
                c2 = c;
                j2 = j;
            }
        }
        sum += c1 + c2;
        degree[0] = 2;
        ++degree[j1];
        ++degree[j2];
        double piSum = 0;
        for (int i = 0; i < n; ++i)
            piSum += pi[i];
        const double bound = sum - 2 * piSum;
        if (bound > best + 1e-9) {
            best = bound;
            sinceBest = 0;
        } else if (++sinceBest >= 20) {
            lambda /= 2;
            sinceBest = 0;
        }
        double norm = 0;
        for (int i = 0; i < n; ++i)
            norm += static_cast<double>(degree[i] - 2) * (degree[i] - 2);
        if (norm == 0 || lambda < 1e-4)
            break;
        const double t = lambda * std::max(ub - bound, 1.0) / norm;
        for (int i = 0; i < n; ++i)
            pi[i] += t * (degree[i] - 2);
    }
    return std::ceil(best - 1e-6);
}

// --dense-limit N replaces the optimiser's setting (-2: its default).
int g_denseLimit = -2;
// --ascent-share and --move-depth replace those settings (negative, 0: the defaults).
double g_ascentShare = -1;
int g_moveDepth = 0;
// --trials N replaces trial_limit (0: the default).
int g_trials = 0;

struct Run {
    double length = 0;
    double seconds = 0;
    double bound = 0;  // the optimiser's own bound, 0 when its ascent did not finish
    std::string stage;
};

// The sequence of the optimal ordering, timed from its start to the read-back.
Run Order(const std::vector<Hole>& holes, double limit)
{
    TourState& s = Tour();
    const int n = static_cast<int>(holes.size());
    const auto t0 = std::chrono::steady_clock::now();
    const long start = mivo_clock();
    auto passed = [&] { return (mivo_clock() - start) / 1000.0 > limit; };
    s.node_count = n;
    Tour_Set_Defaults();
    if (g_denseLimit != -2)
        s.settings.dense_node_limit = g_denseLimit;
    if (g_ascentShare >= 0)
        s.settings.sparse_ascent_share = g_ascentShare;
    if (g_moveDepth > 0)
        s.settings.move_depth = g_moveDepth;
    if (g_trials > 0)
        s.settings.trial_limit = g_trials;
    Tour_Prepare();
    for (int i = 0; i < n; ++i) {
        s.nodes[i + 1].x = holes[i].x;
        s.nodes[i + 1].y = holes[i].y;
        s.nodes[i + 1].z = 0;
    }
    double candidatesAt = -1;
    if (!passed()) {
        Tour_Build_Candidates(start, limit);
        candidatesAt = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (!passed()) {
            s.settings.run_count = 1;
            Tour_Keep_Better();
            Tour_Keep_Best();
            if (!passed())
                Tour_Run_Trials(start, limit);
        }
    }
    const double trialsAt = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::vector<int> order;
    const TourNode* v = &s.nodes[1];
    for (int i = 0; i < n; ++i, v = v->next)
        order.push_back(v->id - 1);
    const auto t1 = std::chrono::steady_clock::now();
    Run r;
    r.seconds = std::chrono::duration<double>(t1 - t0).count();
    std::vector<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < n; ++i)
        if (sorted[i] != i) {
            std::fprintf(stderr, "not a permutation\n");
            std::exit(1);
        }
    r.length = OrderLength(holes, order);
    r.bound = s.tour_bound;
    r.stage = s.time_passed ? Tour_Stage_Name(s.cut_stage) : "finished";
    std::uint64_t checksum = 1469598103934665603ull;  // FNV-1a over the order's node numbers
    for (int id : order)
        checksum = (checksum ^ static_cast<std::uint64_t>(id)) * 1099511628211ull;
    std::fprintf(stderr,
                 "%d holes, limit %g s: candidates after %.3f s, %d trials in %.3f s, length %.0f, order %016llx\n", n,
                 limit, candidatesAt, s.trial, trialsAt - candidatesAt, r.length,
                 static_cast<unsigned long long>(checksum));
    Tour_Free();
    return r;
}

// The NODE_COORD_SECTION of a TSPLIB file (EUC_2D); empty when it holds none.
std::vector<Hole> TsplibHoles(const std::string& path)
{
    std::ifstream in(path);
    std::vector<Hole> holes;
    bool section = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("NODE_COORD_SECTION", 0) == 0) {
            section = true;
            continue;
        }
        if (!section)
            continue;
        if (line.rfind("EOF", 0) == 0)
            break;
        std::istringstream words(line);
        int id = 0;
        double x = 0, y = 0;
        if (words >> id >> x >> y)
            holes.push_back({x, y});
    }
    return holes;
}

struct Case {
    std::string name;
    std::vector<Hole> holes;
    double optimum;  // 0: unknown
    bool bound;      // compute the benchmark's bound
    bool twoOpt = false;  // print the nearest-neighbour order improved by 2-opt
};

}  // namespace

// Processor seconds of the large problems' set-up stages on n random holes, the best of
// `rounds`: the nearest order, the neighbour graph, the greedy order and its 2-opt and Or-opt
// descent (with the lengths of the two orders).
int SetupStages(int n, int rounds)
{
    auto cpu = [] {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
    };
    const std::vector<Hole> holes = RandomHoles(n, std::sqrt(n / 50000.0) * 7000, 50000);
    double best[4] = {1e9, 1e9, 1e9, 1e9};
    double greedy = 0, improved = 0;
    for (int r = 0; r < rounds; ++r) {
        TourState& s = Tour();
        s.node_count = n;
        Tour_Set_Defaults();
        Tour_Prepare();
        for (int i = 0; i < n; ++i) {
            s.nodes[i + 1].x = holes[i].x;
            s.nodes[i + 1].y = holes[i].y;
        }
        double t = cpu();
        Tour_Nearest_Order();
        best[0] = std::min(best[0], cpu() - t);
        t = cpu();
        Tour_Quadrant_Candidates(s.settings.quadrant_candidates, s.settings.nearest_candidates);
        best[1] = std::min(best[1], cpu() - t);
        t = cpu();
        Tour_Greedy_Order();
        best[2] = std::min(best[2], cpu() - t);
        greedy = static_cast<double>(Tour_Order_Length(s.greedy_order)) / s.settings.cost_scale;
        Tour_Set_Time(mivo_clock(), 1e9);
        t = cpu();
        Tour_Two_Opt_Or_Opt(s.greedy_order);
        best[3] = std::min(best[3], cpu() - t);
        improved = static_cast<double>(Tour_Order_Length(s.greedy_order)) / s.settings.cost_scale;
        Tour_Free();
    }
    std::printf("%d holes, best of %d: nearest order %.4f s, neighbour graph %.4f s, greedy order %.4f s (%.0f mm), "
                "2-opt and Or-opt %.4f s (%.0f mm) (processor)\n",
                n, rounds, best[0], best[1], best[2], greedy, best[3], improved);
    return 0;
}

int main(int argc, char** argv)
{
    if (argc > 1 && std::string(argv[1]) == "--setup")
        return SetupStages(argc > 2 ? std::atoi(argv[2]) : 50000, argc > 3 ? std::atoi(argv[3]) : 5);
    std::vector<double> limits;
    std::string only;
    bool noBound = false;
    std::string tspFile;
    double tspOptimum = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--only" && i + 1 < argc)
            only = argv[++i];
        else if (std::string(argv[i]) == "--dense-limit" && i + 1 < argc)
            g_denseLimit = std::atoi(argv[++i]);
        else if (std::string(argv[i]) == "--ascent-share" && i + 1 < argc)
            g_ascentShare = std::atof(argv[++i]);
        else if (std::string(argv[i]) == "--move-depth" && i + 1 < argc)
            g_moveDepth = std::atoi(argv[++i]);
        else if (std::string(argv[i]) == "--trials" && i + 1 < argc)
            g_trials = std::atoi(argv[++i]);
        else if (std::string(argv[i]) == "--tsp" && i + 2 < argc) {
            tspFile = argv[++i];
            tspOptimum = std::atof(argv[++i]);
        } else if (std::string(argv[i]) == "--no-bound")
            noBound = true;
        else
            limits.push_back(std::atof(argv[i]));
    }
    if (limits.empty())
        limits = {1, 5, 60};
    std::vector<Case> cases = {
        {"random 1 000 (1000 x 1000 mm)", RandomHoles(1000, 1000, 1), 0, true},
        {"random 2 000 (1400 x 1400 mm)", RandomHoles(2000, 1400, 4), 0, true},
        {"grid 32 x 32, pitch 10", GridHoles(32, 32, 10), 10240, true},
        {"random 10 000 (3000 x 3000 mm)", RandomHoles(10000, 3000, 2), 0, true},
        {"grid 100 x 100, pitch 10", GridHoles(100, 100, 10), 100000, true},
        {"random 50 000 (7000 x 7000 mm)", RandomHoles(50000, 7000, 5), 0, false, true},
        {"random 100 000 (10000 x 10000 mm)", RandomHoles(100000, 10000, 3), 0, false},
    };
    if (!tspFile.empty()) {
        std::vector<Hole> holes = TsplibHoles(tspFile);
        if (holes.size() < 3) {
            std::fprintf(stderr, "%s: no coordinates\n", tspFile.c_str());
            return 2;
        }
        const std::string name = tspFile.substr(tspFile.rfind('/') + 1);
        cases.insert(cases.begin(), Case{"TSPLIB " + name, std::move(holes), tspOptimum, false});
    }
    std::printf("| holes | limit s | length mm | bound mm | own bound mm | gap %% | time s | overshoot s | cut in | nearest neighbour mm |\n");
    std::printf("|---|---:|---:|---:|---:|---:|---:|---:|---|---:|\n");
    for (const Case& c : cases) {
        if (!only.empty() && c.name.find(only) == std::string::npos)
            continue;
        std::vector<Run> runs;
        double bestLength = 1e300;
        for (double limit : limits) {
            runs.push_back(Order(c.holes, limit));
            bestLength = std::min(bestLength, runs.back().length);
        }
        const std::vector<int> nnOrder = NearestNeighbourOrder(c.holes);
        const double nn = OrderLength(c.holes, nnOrder);
        if (c.twoOpt)
            std::fprintf(stderr, "%s: nearest neighbour %.0f, improved by 2-opt %.0f\n", c.name.c_str(), nn,
                         TwoOpt(c.holes, nnOrder));
        double bound = 0;
        int steps = 0;
        const auto b0 = std::chrono::steady_clock::now();
        const bool withBound = c.bound && !noBound;
        if (withBound)
            bound = HeldKarpBound(c.holes, std::min(bestLength, nn), c.holes.size() > 5000 ? 300 : 1000, &steps);
        const double boundSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - b0).count();
        const double reference = c.optimum > 0 ? c.optimum : bound;
        for (size_t i = 0; i < runs.size(); ++i) {
            const Run& r = runs[i];
            char boundText[64] = "-", ownText[64] = "-", gapText[64] = "-";
            if (withBound && c.optimum > 0)
                std::snprintf(boundText, sizeof boundText, "%.0f (optimum %.0f)", bound, c.optimum);
            else if (withBound)
                std::snprintf(boundText, sizeof boundText, "%.0f", bound);
            else if (c.optimum > 0)
                std::snprintf(boundText, sizeof boundText, "(optimum %.0f)", c.optimum);
            if (r.bound > 0)
                std::snprintf(ownText, sizeof ownText, "%.1f", r.bound);
            if (reference > 0)
                std::snprintf(gapText, sizeof gapText, "%.2f", 100.0 * (r.length - reference) / reference);
            std::printf("| %s | %g | %.0f | %s | %s | %s | %.3f | %+.3f | %s | %.0f |\n", c.name.c_str(), limits[i],
                        r.length, boundText, ownText, gapText, r.seconds, r.seconds - limits[i], r.stage.c_str(), nn);
        }
        if (withBound)
            std::fprintf(stderr, "%s: bound %.0f after %d 1-trees in %.1f s\n", c.name.c_str(), bound, steps,
                         boundSeconds);
        std::fflush(stdout);
    }
    return 0;
}
