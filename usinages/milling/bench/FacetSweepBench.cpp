// Parallel-plane sweep benchmark (strategy 11 through the dispatcher): a height-field terrain
// of 100 x 100 mm and a hemisphere of radius 20, about 100 000 triangles each, swept with a
// 6 mm ball, a 6 mm flat end and a 90-degree V cutter at TOLERANCE 0.05 and a 0.5 mm step.
// The time of each step is read from the status texts as the sweep shows them; drop points
// are the contact routine's drops (samples and refinement midpoints).
//
// Usage: facet_sweep_bench [--step S] [--dump DIR] [MODEL] [TOOL]
//   MODEL terrain or hemisphere, TOOL ball, flat or V (by default every pair); --step sets
//   the side step (0.5); --dump writes each sweep's path points, one "x y z" a line with
//   every digit, to DIR/MODEL-TOOL.txt (for comparing two builds' paths).
#include <sys/resource.h>

#include <chrono>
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
    std::printf("| model | facets | tool | drop points | copy ms | index ms | passes ms | total s | drops/s | peak MiB |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|\n");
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
            StepClock clock;
            const auto t0 = Clock::now();
            rig.RunSweep(step);
            const double total = std::chrono::duration<double>(Clock::now() - t0).count();
            const long long drops = Facet_Sweep_Last_Drops();
            if (clock.marks.size() < 4) {
                std::printf("| %s | %s | no path |\n", m.name, t.name);
                continue;
            }
            std::printf("| %s | %d | %s | %lld | %.0f | %.0f | %.0f | %.2f | %.0f | %ld |\n", m.name,
                        rig.model->GetFacetCount(), t.name, drops, clock.Ms(0), clock.Ms(1), clock.Ms(2), total,
                        drops / clock.Ms(2) * 1000.0, PeakMiB());
            if (dump && !Dump(std::string(dump) + "/" + m.name + "-" + t.key + ".txt", *rig.op->path))
                std::printf("cannot write into %s\n", dump);
        }
    }
    return 0;
}
