// Spiral pocketing benchmark: one level of "Escargot" with a 6 mm cutter and a 3 mm step on a
// gear outline of 2000 elements (without and with three round islands) and of 10 000
// elements. Times the phases of the strategy as it runs them (loading, offset generations,
// smoothing and corner clean-up, chaining) and the whole computation through the dispatcher,
// next to the polygon offset library's repeated offsets of the discretised outline.
//
// Usage: spiral_bench [repetitions [large]]   (default 3; large 1: the 10 000-element outline)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "geometry/Chains.h"
#include "milling/LoopChaining.h"
#include "milling/ProfileLoading.h"
#include "ClipperRef.h"
#include "Gear.h"
#include "MillingFixture.h"

using namespace milling_fixture;

namespace {

// Takes the samples by value, so sorting leaves the caller's vector in run order. For an even
// count it returns the upper of the two middle values: four samples give index 2. An empty vector
// would be read out of range, so at least one repetition must have run.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The callable's return value is dropped; results come back through what the lambda captures. The
// steady clock keeps a change of system time out of the measurement.
template <class F>
double TimeMs(F&& f)
{
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// The vectors collect one sample per repetition, while the counters are overwritten each time and
// end up holding the last repetition's values.
struct Row {
    std::vector<double> load, generations, clean, chain, total, library;
    int loops = 0, rings = 0, elements = 0, points = 0;
};

struct Bench : Milling {
    Bench(int teeth, bool islands)
    {
        BuildGear(*op->geometry, teeth);
        Elems_Reverse(*op->geometry, 0, op->geometry->GetCount(), false);  // clockwise
        cycle->depth_offset = 0.5;
        cycle->prof_pass_type = 1;
        cycle->z_prof_pass.SetValue(3.0);
        cycle->overlap = "-3";
        cycle->plunge_position = 1;
        CToolListPage page(CToolListPage::IDD_DOCUMENT);
        page.GetTool(definition->tool_index)->diameter.SetValue(6.0);
        if (!islands)
            return;
        // The island centres lie 120 degrees apart on a circle of radius teeth / 4. With 200 teeth
        // that is radius 50, the first centre at (50, 0) and the second near (-25, 43.3).
        const double r = teeth / 4.0;
        for (int k = 0; k < 3; ++k) {
            CTestOperation* island = new CTestOperation(2 + k, KIND_POCKET);
            const CVector c(r * std::cos(k * 2 * M_PI / 3), r * std::sin(k * 2 * M_PI / 3), 0);
            island->geometry->AddTail(NewArc(c, teeth / 20.0, 0, M_PI, -1));
            island->geometry->AddTail(NewArc(c, teeth / 20.0, M_PI, 2 * M_PI, -1));
            island->refs[3] = 0.0;
            doc.Add(island);
            // Must be the same number the island operation was constructed with above, since this
            // list refers to the islands by number.
            cycle->island_groups.push_back(2 + k);
        }
    }
};

void Measure(int teeth, bool islands, int reps)
{
    Row row;
    for (int r = 0; r < reps; ++r) {
        // Rebuilt for each repetition, outside the timers, so no run starts from geometry or paths
        // left by the one before.
        Bench b(teeth, islands);
        row.elements = b.op->geometry->GetCount();
        std::unique_ptr<CPathContext> c = b.Context(0.0, 2.5);
        COffsetSet& s = c->profileSet;
        BYTE draft = 0;
        int n = 0;
        // The phases below work in sequence on the profile set this call fills, so their order
        // cannot change.
        row.load.push_back(TimeMs([&] { Profiles_Load_With_Islands(*c, &draft, &n, -2.0, 0.0, 0.0, 6.0); }));
        row.generations.push_back(TimeMs([&] {
            s.OffsetGenerations(c->contourCount, 1, 3.0, c->sideStep, 0.0, 0.0, PATH_NO_CORNER_LIMIT);
        }));
        // Counted before the clean-up; subtracting the source profiles leaves the loops the
        // generations added.
        row.loops = s.profileCount - s.sourceCount;
        row.clean.push_back(TimeMs([&] {
            s.SmoothPasses(1);
            s.CleanCornerRests(1);
        }));
        CGrElemTreeList paths;
        c->currentZ = -2.0;
        row.chain.push_back(TimeMs([&] { Loops_Chain_Paths(1, *c, paths); }));
        // The list holds raw pointers: the position moves on before its tree is emptied and
        // deleted.
        for (POSITION p = paths.GetHeadPosition(); p;) {
            CGrElemTree* t = paths.GetNext(p);
            t->DeleteAll();
            delete t;
        }
        CGrElemTree* slot = nullptr;
        // A second context, because the first already carries the results of the separately timed
        // phases.
        std::unique_ptr<CPathContext> whole = b.Context(0.0, 2.5);
        b.cycle->strategy = 0;
        row.total.push_back(TimeMs([&] { Compute_Strategy_Path(b.op->path, *whole, &b.op->linkMoves, &slot); }));
        // The library: the discretised region offset by 3, 6, 9... until nothing is left.
        // The outline runs counter-clockwise for the library, the islands clockwise.
        auto oriented = [](ClipperLib::Path path, bool outer) {
            // Orientation is true for a counter-clockwise path with y upwards, so a path is
            // reversed only when it runs against its role.
            if (ClipperLib::Orientation(path) != outer)
                std::reverse(path.begin(), path.end());
            return path;
        };
        ClipperLib::Paths region{oriented(clipper_ref::ChainPath(*b.op->geometry, 0.0005), true)};
        if (islands)
            for (POSITION p = b.doc.GetUsinages().GetHeadPosition(); p;) {
                COneUsinage* o = b.doc.GetUsinages().GetNext(p);
                if (o != b.op)
                    region.push_back(oriented(clipper_ref::ChainPath(*o->geometry, 0.0005), false));
            }
        row.points = static_cast<int>(region[0].size());
        int rings = 0;
        row.library.push_back(TimeMs([&] {
            // Each round offsets the original region by the full distance, 3 then 6 then 9, not
            // the previous ring. The loop ends because a bounded region eventually shrinks to
            // nothing.
            for (int k = 1;; ++k) {
                const ClipperLib::Paths ring = clipper_ref::Offset(region, -3.0 * k, 0.0005);
                if (ring.empty())
                    break;
                rings += static_cast<int>(ring.size());
            }
        }));
        row.rings = rings;
    }
    std::printf("| %d (%d points) | %s | %.1f | %.1f | %.1f | %.1f | %.1f | %d | %.1f | %d |\n", row.elements, row.points,
                islands ? "3 round" : "none", Median(row.load), Median(row.generations),
                Median(row.clean), Median(row.chain), Median(row.total), row.loops,
                Median(row.library), row.rings);
}

}  // namespace

int main(int argc, char** argv)
{
    // Text that is not a number reads as 0 and is raised to 1, which keeps the sample vectors from
    // being empty.
    const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    // Line buffering shows each row as soon as it is measured, even when the output is redirected.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::printf("machine: %u hardware threads; %d repetitions, median, milliseconds\n\n",
                std::thread::hardware_concurrency(), reps);
    std::printf("| outline elements | islands | loading | generations | smoothing + corner rests "
                "| chaining | whole strategy | loops | library rings | rings |\n");
    std::printf("|---:|---|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    const bool large = argc > 2 && std::atoi(argv[2]) != 0;
    if (!large) {
        Measure(TEETH, false, reps);
        Measure(TEETH, true, reps);
    } else {
        Measure(5 * TEETH, false, reps);
    }
    return 0;
}
