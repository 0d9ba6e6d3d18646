// The medial axis and the V-carving (strategy 16) of a line of text of about 10 000 segments
// (a hundred glyphs of DejaVu Sans) and of one contour of 100 000 segments: the times of the
// site set and repair, the diagram, the filters and walk (added up over the parts computed
// apart), and of the whole strategy (best wall time, and best processor time of the thread,
// which a loaded machine does not inflate); the text also with its contours computed together.
//
//   ninja -C build-test -j3 medial_bench && taskset -c N build-test/bin/medial_bench [--dump DIR] [text|ring|all]
// --dump writes each V-carving's path, one element a line (type, start and end at full
// precision), for comparing two builds.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "GlyphOutlines.h"
#include "VCarveRig.h"
#include "milling/LinkClearance.h"
#include "milling/MedialAxis.h"

using namespace glyph_test;

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// The calling thread's processor time in ms: on a loaded machine it counts only the time the
// thread ran.
double CpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

size_t Segments(const std::vector<CContourSample>& cs)
{
    size_t n = 0;
    for (const CContourSample& c : cs)
        n += c.size();
    return n;
}

// A V-carving operation over the contours, through the dispatcher.
struct Carving : vcarve_rig::VCarveRun {
    Carving() : VCarveRun(200) {}
    double Run(const std::vector<CContourSample>& cs, double depth, double* cpu)
    {
        SetContours(cs);
        const auto t0 = Clock::now();
        const double c0 = CpuMs();
        RunStrategy(16, 0.0, depth);
        *cpu = CpuMs() - c0;
        return Ms(t0, Clock::now());
    }
};

const char* g_dump = nullptr;

// The path's elements, one a line: type, start and end point.
void DumpPath(const std::string& file, const CGraphicElemList& path)
{
    FILE* f = std::fopen(file.c_str(), "w");
    if (!f) {
        std::printf("cannot write %s\n", file.c_str());
        return;
    }
    for (POSITION pos = path.GetHeadPosition(); pos;) {
        CGraphicElem* e = path.GetNext(pos);
        std::fprintf(f, "%d", e->GetType());
        if (e->IsContourElement() || e->GetType() == 7) {
            auto* g = static_cast<CGeometrie*>(e);
            CVector a, b;
            g->GetStartPoint(a.x, a.y, a.z);
            g->GetEndPoint(b.x, b.y, b.z);
            std::fprintf(f, " %.17g %.17g %.17g %.17g %.17g %.17g", a.x, a.y, a.z, b.x, b.y, b.z);
        }
        std::fprintf(f, "\n");
    }
    std::fclose(f);
}

struct Row {
    std::string name;
    size_t segments = 0;
    CMedialTimes best;
    double axis = 1e300, strategy = 1e300, strategyCpu = 1e300;
    double links = 0;  // ms of Path_Link_Clearance in the best V-carving run
    size_t points = 0;
};

Row Measure(const std::string& name, const std::vector<CContourSample>& cs, double depth, int repeats, bool split)
{
    CMedialRun run;
    run.split = split;
    Medial_Set_Run(run);
    Row r;
    r.name = name;
    r.segments = Segments(cs);
    for (int i = 0; i < repeats; ++i) {
        std::vector<CMedialChain> chains;
        const auto t0 = Clock::now();
        Compute_Medial_Chains(cs, chains);
        const double total = Ms(t0, Clock::now());
        if (total < r.axis) {
            r.axis = total;
            r.best = Medial_Last_Times();
        }
        r.points = 0;
        for (const CMedialChain& ch : chains)
            for (const CMedialPointList& l : ch)
                r.points += l.size();
    }
    Carving carving;
    for (int i = 0; i < repeats; ++i) {
        const double links0 = Path_Link_Clearance_Seconds();
        double cpu = 0;
        const double ms = carving.Run(cs, depth, &cpu);
        r.strategyCpu = std::min(r.strategyCpu, cpu);
        if (ms < r.strategy) {
            r.strategy = ms;
            r.links = 1000.0 * (Path_Link_Clearance_Seconds() - links0);
        }
    }
    if (g_dump) {
        std::string file = name.substr(0, name.find(' ', name.find(' ') + 1));
        for (char& c : file)
            if (c == ' ')
                c = '-';
        DumpPath(std::string(g_dump) + "/" + file + (split ? "" : "-together") + ".txt", *carving.op->path);
    }
    return r;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string only = "all";
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--dump") && i + 1 < argc)
            g_dump = argv[++i];
        else
            only = argv[i];
    }
    // A line of a hundred glyphs of DejaVu Sans at an em of 20 mm.
    GlyphReader reader(DejaVuPath("DejaVuSans.ttf"), 20.0, 0.005);
    if (!reader.Ok()) {
        std::fprintf(stderr, "DejaVu Sans not found\n");
        return 1;
    }
    const std::string text = "Sphinx of black quartz, judge my vow! The quick brown fox jumps over the lazy dog 0123456789 &@%";
    std::vector<CContourSample> line;
    double x = 0;
    int glyphs = 0;
    for (unsigned char ch : text) {
        double advance = 0;
        std::vector<CContourSample> g = reader.Outline(ch, x, 0, &advance);
        glyphs += !g.empty();
        line.insert(line.end(), g.begin(), g.end());
        x += advance;
    }
    // One contour of 100 000 segments: a wavy ring of mean radius 100.
    std::vector<CContourSample> ring(1);
    const int n = 100000;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * 3.14159265358979323846 * i / n;
        const double r = 100 + 8 * std::sin(24 * a) + 3 * std::sin(97 * a);
        ring[0].push_back(CVector(r * std::cos(a), r * std::sin(a), 0));
    }

    std::vector<Row> rows;
    if (only != "ring")
        for (bool split : {false, true})
            rows.push_back(Measure("text line (" + std::to_string(glyphs) + " glyphs), " + (split ? "by parts" : "together"),
                                   line, 20, 5, split));
    if (only != "text")
        rows.push_back(Measure("wavy ring", ring, 150, 3, true));
    std::printf("| input | segments | medial points | parts | threads | division ms | site set and repair ms | diagram ms | filters and walk ms | medial axis ms | V-carving ms | V-carving CPU ms | links ms |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    for (const Row& r : rows)
        std::printf("| %s | %zu | %zu | %d | %d | %.1f | %.1f | %.1f | %.1f | %.1f | %.1f | %.1f | %.1f |\n", r.name.c_str(),
                    r.segments, r.points, r.best.parts, r.best.threads, r.best.split, r.best.sites, r.best.diagram,
                    r.best.walk, r.axis, r.strategy, r.strategyCpu, r.links);
    return 0;
}
