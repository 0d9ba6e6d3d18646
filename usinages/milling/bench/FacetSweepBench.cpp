// Parallel-plane sweep benchmark (strategy 11 through the dispatcher): a height-field terrain
// of 100 x 100 mm and a hemisphere of radius 20, about 100 000 triangles each, swept with a
// 6 mm ball, a 6 mm flat end and a 90-degree V cutter at TOLERANCE 0.05 and a 0.5 mm step.
// The time of each step is read from the status texts as the sweep shows them; drop points
// are the contact routine's drops (samples and refinement midpoints).
//
// Beside each sweep, right before and right after it, the benchmark times a reference loop of
// its own (points dropped by brute force onto a fixed soup of triangles: the same kind of
// arithmetic and memory reads, none of the sweep's code); "drops per reference" is the sweep's
// drops per second over the reference's runs per second, a figure that holds on a busy or a
// slower machine where drops per second do not.
//
// Usage: facet_sweep_bench [--step S] [--dump DIR] [MODEL] [TOOL]
//   MODEL terrain or hemisphere, TOOL ball, flat or V (by default every pair); --step sets
//   the side step (0.5); --dump writes each sweep's path points, one "x y z" a line with
//   every digit, to DIR/MODEL-TOOL.txt (for comparing two builds' paths).
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "geometry/Polyline_type.h"

#include "geometry/ProgressSink.h"
#include "milling/FacetSweep.h"
#include "FacetSweepRig.h"

using namespace facet_sweep_rig;

namespace {

using Clock = std::chrono::steady_clock;

// Times between the status texts.
class StepClock : public CProgressSink {
public:
    StepClock() { SetProgressSink(this); }
    ~StepClock() override { SetProgressSink(nullptr); }
    void BeginProgress() override {}
    void SetProgress(int) override {}
    void EndProgress() override {}
    void SetMessageText(const char* text) override { marks.push_back({text, Clock::now()}); }
    struct Mark {
        std::string text;
        Clock::time_point at;
    };
    std::vector<Mark> marks;
    double Ms(size_t i) const
    {
        return std::chrono::duration<double, std::milli>(marks[i + 1].at - marks[i].at).count();
    }
};

// The reference loop: 4096 triangles of a fixed pseudo-random soup over 100 x 100 mm, and
// 64 x 64 points each dropped onto all of them (a bounding box test, then the plane's height
// inside the triangle). Returns the highest contact found, so that nothing is left out.
double ReferenceLoop()
{
    struct Tri {
        double x[3], y[3], z[3];
        double x0, x1, y0, y1;
    };
    static const std::vector<Tri> soup = [] {
        std::vector<Tri> tris;
        unsigned long long seed = 6;
        auto next = [&] {
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            return static_cast<double>(seed >> 11) / 9007199254740992.0;
        };
        for (int i = 0; i < 4096; ++i) {
            Tri t{};
            const double cx = 100 * next(), cy = 100 * next();
            for (int k = 0; k < 3; ++k) {
                t.x[k] = cx + 6 * next();
                t.y[k] = cy + 6 * next();
                t.z[k] = 10 * next();
            }
            t.x0 = std::min({t.x[0], t.x[1], t.x[2]});
            t.x1 = std::max({t.x[0], t.x[1], t.x[2]});
            t.y0 = std::min({t.y[0], t.y[1], t.y[2]});
            t.y1 = std::max({t.y[0], t.y[1], t.y[2]});
            tris.push_back(t);
        }
        return tris;
    }();
    double highest = -1e300;
    for (int i = 0; i < 64; ++i)
        for (int j = 0; j < 64; ++j) {
            const double px = 100.0 * i / 63, py = 100.0 * j / 63;
            for (const Tri& t : soup) {
                if (px < t.x0 || px > t.x1 || py < t.y0 || py > t.y1)
                    continue;
                const double ax = t.x[1] - t.x[0], ay = t.y[1] - t.y[0], bx = t.x[2] - t.x[0], by = t.y[2] - t.y[0];
                const double det = ax * by - ay * bx;
                if (std::fabs(det) < 1e-12)
                    continue;
                const double u = ((px - t.x[0]) * by - (py - t.y[0]) * bx) / det;
                const double v = (ax * (py - t.y[0]) - ay * (px - t.x[0])) / det;
                if (u < 0 || v < 0 || u + v > 1)
                    continue;
                highest = std::max(highest, t.z[0] + u * (t.z[1] - t.z[0]) + v * (t.z[2] - t.z[0]));
            }
        }
    return highest;
}

// Reference runs per second: the best of five runs.
double ReferenceRate(double* sink)
{
    double best = 1e30;
    for (int r = 0; r < 5; ++r) {
        const auto t0 = Clock::now();
        *sink += ReferenceLoop();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
    }
    return 1.0 / best;
}

long PeakMiB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

}  // namespace

// Every point of the path's polylines.
bool Dump(const std::string& file, const CGraphicElemList& path)
{
    FILE* out = std::fopen(file.c_str(), "w");
    if (!out)
        return false;
    for (POSITION pos = path.GetHeadPosition(); pos;) {
        CGraphicElem* e = path.GetNext(pos);
        if (e->GetType() != 4)
            continue;
        auto* p = static_cast<CPolyline_type*>(e);
        for (UINT i = 0; i < p->GetCount(); ++i) {
            const CVector v = p->GetPoint(i);
            std::fprintf(out, "%.17g %.17g %.17g\n", v.x, v.y, v.z);
        }
    }
    return std::fclose(out) == 0;
}

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    double step = 0.5;
    const char* dump = nullptr;
    const char* onlyModel = nullptr;
    const char* onlyTool = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--step") && i + 1 < argc)
            step = std::atof(argv[++i]);
        else if (!std::strcmp(argv[i], "--dump") && i + 1 < argc)
            dump = argv[++i];
        else if (!onlyModel)
            onlyModel = argv[i];
        else
            onlyTool = argv[i];
    }
    struct ModelCase {
        const char* name;
        std::unique_ptr<CFacetGroup> (*make)();
    } models[] = {{"terrain", Terrain100k}, {"hemisphere", Hemisphere100k}};
    struct ToolCase {
        const char* name;
        ToolPtr tool;
        const char* key;
    } tools[] = {{"ball 6", Ball(6), "ball"}, {"flat 6", Flat(6), "flat"}, {"V 90", VCutter(90, 10), "V"}};
    std::printf("| model | facets | tool | drop points | copy ms | index ms | passes ms | total s | drops/s | reference runs/s | drops per reference | peak MiB |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    double sink = 0;
    for (ModelCase& m : models) {
        if (onlyModel && std::strcmp(onlyModel, m.name))
            continue;
        for (ToolCase& t : tools) {
            if (onlyTool && std::strcmp(onlyTool, t.key))
                continue;
            Rig rig;
            rig.SetModel(m.make());
            rig.SetTool(*t.tool);
            rig.cycle->tolerance.SetValue(0.05);
            const double referenceBefore = ReferenceRate(&sink);
            StepClock clock;
            const auto t0 = Clock::now();
            rig.RunSweep(step);
            const double total = std::chrono::duration<double>(Clock::now() - t0).count();
            // The mean of the reference's rates around the sweep follows the machine's load
            // during it.
            const double reference = 0.5 * (referenceBefore + ReferenceRate(&sink));
            const long long drops = Facet_Sweep_Last_Drops();
            if (clock.marks.size() < 4) {
                std::printf("| %s | %s | no path |\n", m.name, t.name);
                continue;
            }
            const double rate = drops / clock.Ms(2) * 1000.0;
            std::printf("| %s | %d | %s | %lld | %.0f | %.0f | %.0f | %.2f | %.0f | %.2f | %.0f | %ld |\n", m.name,
                        rig.model->GetFacetCount(), t.name, drops, clock.Ms(0), clock.Ms(1), clock.Ms(2), total, rate,
                        reference, rate / reference, PeakMiB());
            if (dump && !Dump(std::string(dump) + "/" + m.name + "-" + t.key + ".txt", *rig.op->path))
                std::printf("cannot write into %s\n", dump);
        }
    }
    std::fprintf(stderr, "(reference contacts %g)\n", sink);
    return 0;
}
