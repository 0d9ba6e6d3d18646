// Ordering benchmark: the hole dialog's methods 0 to 4 on random holes (their n² comparisons)
// and the optimal order within a time limit, timed with the real clock.
//
//   ordering_bench [repetitions] [limit s]     default 3 1
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "base/timeutil.h"
#include "drilling_turning/holes_ordering/HoleOrdering.h"

namespace {

// The seed fixes the holes, so runs can be compared. Coordinates are rounded to 0.01 within 0 to
// 2000, and Z is 0.
std::vector<CPosition> RandomHoles(int n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0, 2000);
    std::vector<CPosition> holes(static_cast<size_t>(n));
    for (CPosition& p : holes)
        p.point = CVector(std::round(u(rng) * 100) / 100, std::round(u(rng) * 100) / 100, 0);
    return holes;
}

double Seconds(std::chrono::steady_clock::time_point a)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
}

} // namespace

int main(int argc, char** argv)
{
    const int repetitions = argc > 1 ? std::atoi(argv[1]) : 3;
    const double limit = argc > 2 ? std::atof(argv[2]) : 1.0;
    const char* names[5] = {"0 nearest from the first", "1 nearest from the highest", "2 rows along 0 deg",
                            "3 spiral inward", "4 spiral outward"};
    std::printf("| holes | method | best s |\n|---|---|---|\n");
    // Ten times the holes means about a hundred times the comparisons for the quadratic methods.
    for (int n : {1000, 10000}) {
        for (int m = 0; m < 5; ++m) {
            // The minimum over the repetitions is the figure least disturbed by other load; it
            // stays at 1e30 if repetitions is 0.
            double best = 1e30;
            for (int r = 0; r < repetitions; ++r) {
                // Fresh holes for each run, with a seed that depends on r alone, so all five
                // methods meet the same sets. order points into this vector, which must therefore
                // not grow or go away before the timing ends.
                std::vector<CPosition> holes = RandomHoles(n, 11u + static_cast<unsigned>(r));
                CPositionOrder order;
                for (CPosition& p : holes)
                    order.push_back(&p);
                const auto t0 = std::chrono::steady_clock::now();
                switch (m) {
                case 0: Hole_ChainNearest(order, order.front()->point); break;
                // The search for the highest hole counts in the measured time.
                case 1: {
                    const size_t f = Hole_HighestFirst(order);
                    std::swap(order[0], order[f]);
                    Hole_ChainNearest(order, order.front()->point);
                    break;
                }
                case 2: Hole_SortByAngle(order, 0, 1, false); break;
                case 3: Hole_SpiralIn(order, 1); break;
                // The outward spiral is the inward one reversed, so its time should be close to
                // method 3.
                default:
                    Hole_SpiralIn(order, 1);
                    std::reverse(order.begin(), order.end());
                    break;
                }
                best = std::min(best, Seconds(t0));
            }
            std::printf("| %d | %s | %.3f |\n", n, names[m], best);
        }
    }
    // A single run per size, as the limit bounds most of the work. With a limit below 1 s the call
    // returns at once and the row shows about 0.
    for (int n : {1000, 10000}) {
        std::vector<CPosition> holes = RandomHoles(n, 5);
        CPositionOrder order;
        for (CPosition& p : holes)
            order.push_back(&p);
        const auto t0 = std::chrono::steady_clock::now();
        Hole_SortOptimal(order, limit, mivo_clock(), true, [](const char*) {});
        std::printf("| %d | 6 optimal, limit %.1f s | %.3f |\n", n, limit, Seconds(t0));
    }
    return 0;
}
