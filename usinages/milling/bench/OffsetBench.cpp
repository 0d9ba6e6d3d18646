// Offset benchmark: a gear outline of 2000 segments and arcs offset inwards by a series of
// distances with Chain_Offset_Uniform, and the same outline, discretised, with the polygon
// offset library. Prints the machine, then one table row per distance: the median processor time of
// each over the repetitions, the loops and the enclosed areas.
//
// Usage: offset_bench [repetitions] [gear | polygear | growth | all]   (default 5 gear)
//        offset_bench [repetitions] at DISTANCE   (the gear's offset alone, for a profiler)
//        offset_bench [repetitions] star N        (the random star's offset alone)
//        offset_bench [repetitions] libat DISTANCE   (the library's offset of the gear alone)
// polygear: a polygonal gear of 500 teeth (10 000 segments) offset inwards by 100 distances,
// the total times; growth: one outward offset of random star polygons of 1000 to 16 000
// segments, doubling, and one inward offset of polygonal gears of as many segments.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "contours/Profile.h"
#include "geometry/Arc_type.h"
#include "geometry/GrElemTree.h"
#include "geometry/IntersectArray.h"
#include "geometry/Segment_type.h"
#include "milling/OffsetTrim.h"
#include "milling/PathContext.h"
#include "ChainTestUtil.h"
#include "ClipperRef.h"
#include "Gear.h"

namespace {

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

std::string CpuModel()
{
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("model name", 0) == 0) {
            const size_t colon = line.find(':');
            return colon == std::string::npos ? line : line.substr(colon + 2);
        }
    return "unknown";
}

// The processor time of the calling thread, in milliseconds: steadier than the wall clock on
// a machine that other work shares (waiting for a processor does not count).
double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

template <class F>
double TimeMs(F&& f)
{
    const double t0 = ThreadCpuMs();
    f();
    return ThreadCpuMs() - t0;
}


// One offset of the outline by d with Chain_Offset_Uniform and with the library.
struct Row {
    double ours = 0.0, lib = 0.0;
    int loops = 0, elems = 0, libLoops = 0;
    double area = 0.0, libArea = 0.0;
};

Row OffsetBoth(const CGrElemTree& outline, const ClipperLib::Path& path, double d, int reps,
               double tolerance)
{
    Row row;
    std::vector<double> ours, lib;
    for (int r = 0; r < reps; ++r) {
        CProfileList result;
        ours.push_back(TimeMs([&] { Chain_Offset_Uniform(result, 0, d, PATH_NO_CORNER_LIMIT, outline); }));
        row.loops = result.GetCount();
        row.elems = 0;
        row.area = 0.0;
        for (POSITION pos = result.GetHeadPosition(); pos;) {
            CProfile* p = result.GetNext(pos);
            row.elems += p->GetCount();
            row.area += ChainSignedArea(*p);
            delete p;
        }
        ClipperLib::Paths out;
        lib.push_back(TimeMs([&] { out = clipper_ref::Offset(path, d, tolerance); }));
        row.libLoops = static_cast<int>(out.size());
        row.libArea = clipper_ref::Area(out);
    }
    row.ours = Median(ours);
    row.lib = Median(lib);
    return row;
}

// A gear of the given teeth as a polygon: the gear's arcs as chords, 20 vertices a tooth.
void BuildPolygonGear(CGrElemTree& out, int teeth)
{
    CGrElemTree gear;
    BuildGear(gear, teeth);
    std::vector<CVector> points;
    for (POSITION pos = gear.GetHeadPosition(); pos;)
        points.push_back(Elem_StartPoint(*static_cast<CGeometrie*>(gear.GetNext(pos))));
    gear.DeleteAll();
    for (size_t i = 0; i < points.size(); ++i)
        out.AddTail(new CSegment_type(points[i], points[(i + 1) % points.size()]));
}

// A star polygon of n vertices at radii between 40 and 60 (fixed seed), counter-clockwise.
void BuildRandomStar(CGrElemTree& out, int n)
{
    std::mt19937 rng(static_cast<unsigned>(n));
    std::uniform_real_distribution<double> radius(40.0, 60.0);
    std::vector<CVector> points;
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * M_PI * i / n, r = radius(rng);
        points.emplace_back(r * std::cos(a), r * std::sin(a), 0.0);
    }
    for (int i = 0; i < n; ++i)
        out.AddTail(new CSegment_type(points[i], points[(i + 1) % n]));
}

void PrintHeader()
{
    std::printf("| distance | Chain_Offset_Uniform ms | loops | elements | area mm2 | library ms "
                "| loops | area mm2 | area difference | ratio |\n");
    std::printf("|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
}

void PrintRow(double d, const Row& r)
{
    std::printf("| %.4g | %.2f | %d | %d | %.4f | %.2f | %d | %.4f | %.2g | %.2f |\n", d, r.ours,
                r.loops, r.elems, r.area, r.lib, r.libLoops, r.libArea,
                std::fabs(r.area - r.libArea), r.ours / r.lib);
}

}  // namespace

int main(int argc, char** argv)
{
    const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    // Sections: gear (the default), polygear, growth; "all" runs the three.
    const std::string section = argc > 2 ? argv[2] : "gear";
    const bool all = section == "all";
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    AllocIntersections();
    // Chords within 0.0005 of the arcs, and the library's round joins within 0.0005.
    constexpr double TOLERANCE = 0.0005;
    std::printf("machine: %u hardware threads (nproc), %s\n", std::thread::hardware_concurrency(),
                CpuModel().c_str());

    if (section == "at" || section == "star") {
        // Only Chain_Offset_Uniform: the gear inwards by the distance given, or the random
        // star of the size given outwards by 0.5 mm; what a profiler looks at.
        const bool star = section == "star";
        const double d = star ? 0.5 : -(argc > 3 ? std::atof(argv[3]) : 0.1);
        CGrElemTree gear;
        if (star)
            BuildRandomStar(gear, argc > 3 ? std::atoi(argv[3]) : 1000);
        else
            BuildGear(gear, TEETH);
        for (int r = 0; r < reps; ++r) {
            CProfileList result;
            const double ms =
                TimeMs([&] { Chain_Offset_Uniform(result, 0, d, PATH_NO_CORNER_LIMIT, gear); });
            int elems = 0;
            for (POSITION pos = result.GetHeadPosition(); pos;) {
                CProfile* p = result.GetNext(pos);
                elems += p->GetCount();
                delete p;
            }
            std::printf("%g mm: %.2f ms, %d elements\n", std::fabs(d), ms, elems);
        }
        gear.DeleteAll();
    }
    if (section == "libat") {
        // Only the library: the gear's chords inwards by the distance given.
        const double d = -(argc > 3 ? std::atof(argv[3]) : 0.1);
        CGrElemTree gear;
        BuildGear(gear, TEETH);
        const ClipperLib::Path path = clipper_ref::ChainPath(gear, TOLERANCE);
        for (int r = 0; r < reps; ++r) {
            ClipperLib::Paths out;
            const double ms = TimeMs([&] { out = clipper_ref::Offset(path, d, TOLERANCE); });
            std::printf("%g mm: %.2f ms, %zu loops\n", std::fabs(d), ms, out.size());
        }
        gear.DeleteAll();
    }
    if (all || section == "gear") {
        CGrElemTree gear;
        BuildGear(gear, TEETH);
        const ClipperLib::Path path = clipper_ref::ChainPath(gear, TOLERANCE);
        std::printf("outline: %d elements (gear of %d teeth), area %.3f mm2; library path %zu "
                    "points; %d repetitions, median\n\n",
                    gear.GetCount(), TEETH, ChainSignedArea(gear), path.size(), reps);
        PrintHeader();
        std::vector<double> ratios;
        double ours = 0.0, lib = 0.0;
        const int steps = 20;
        for (int i = 0; i < steps; ++i) {
            const double d = 0.1 + (5.0 - 0.1) * i / (steps - 1);
            const Row r = OffsetBoth(gear, path, -d, reps, TOLERANCE);
            ratios.push_back(r.ours / r.lib);
            ours += r.ours;
            lib += r.lib;
            PrintRow(d, r);
        }
        std::sort(ratios.begin(), ratios.end());
        std::printf("\nratio median %.2f, worst %.2f; over the %d distances %.1f ms against %.1f ms, "
                    "ratio %.3f\n\n",
                    ratios[ratios.size() / 2], ratios.back(), steps, ours, lib, ours / lib);
        gear.DeleteAll();
    }
    if (all || section == "polygear") {
        CGrElemTree gear;
        BuildPolygonGear(gear, 500);
        const ClipperLib::Path path = clipper_ref::ChainPath(gear, TOLERANCE);
        std::printf("outline: %d segments (polygonal gear of 500 teeth), area %.3f mm2; 100 "
                    "distances inwards from 0.05 to 5 mm, one run each\n\n",
                    gear.GetCount(), ChainSignedArea(gear));
        double ours = 0.0, lib = 0.0;
        int loopsDiffer = 0;
        double worstArea = 0.0;
        for (int i = 0; i < 100; ++i) {
            const double d = 0.05 + (5.0 - 0.05) * i / 99;
            const Row r = OffsetBoth(gear, path, -d, 1, TOLERANCE);
            ours += r.ours;
            lib += r.lib;
            loopsDiffer += r.loops != r.libLoops ? 1 : 0;
            worstArea = std::max(worstArea, std::fabs(r.area - r.libArea));
        }
        std::printf("| outline | distances | Chain_Offset_Uniform s | library s | ratio | loop "
                    "counts differ | largest area difference mm2 |\n");
        std::printf("|---|---:|---:|---:|---:|---:|---:|\n");
        std::printf("| polygonal gear, %d segments | 100 | %.2f | %.2f | %.2f | %d | %.3g |\n\n",
                    gear.GetCount(), ours / 1000, lib / 1000, ours / lib, loopsDiffer, worstArea);
        gear.DeleteAll();
    }
    if (all || section == "growth") {
        std::printf("random star polygons (radii 40 to 60), outwards by 0.5 mm; %d repetitions, "
                    "median\n\n", reps);
        std::printf("| segments | Chain_Offset_Uniform ms | library ms | ratio | loops | library "
                    "loops | area difference mm2 |\n");
        std::printf("|---:|---:|---:|---:|---:|---:|---:|\n");
        for (int n = 1000; n <= 16000; n *= 2) {
            CGrElemTree star;
            BuildRandomStar(star, n);
            const ClipperLib::Path path = clipper_ref::ChainPath(star, TOLERANCE);
            const Row r = OffsetBoth(star, path, 0.5, reps, TOLERANCE);
            std::printf("| %d | %.2f | %.2f | %.2f | %d | %d | %.2g |\n", n, r.ours, r.lib,
                        r.ours / r.lib, r.loops, r.libLoops, std::fabs(r.area - r.libArea));
            star.DeleteAll();
        }
        std::printf("\npolygonal gears of 50 to 800 teeth (20 segments a tooth), inwards by 0.5 mm; "
                    "%d repetitions, median\n\n", reps);
        std::printf("| segments | Chain_Offset_Uniform ms | library ms | ratio | loops | library "
                    "loops | area difference mm2 |\n");
        std::printf("|---:|---:|---:|---:|---:|---:|---:|\n");
        for (int n = 1000; n <= 16000; n *= 2) {
            CGrElemTree gear;
            BuildPolygonGear(gear, n / 20);
            const ClipperLib::Path path = clipper_ref::ChainPath(gear, TOLERANCE);
            const Row r = OffsetBoth(gear, path, -0.5, reps, TOLERANCE);
            std::printf("| %d | %.2f | %.2f | %.2f | %d | %d | %.2g |\n", n, r.ours, r.lib,
                        r.ours / r.lib, r.loops, r.libLoops, std::fabs(r.area - r.libArea));
            gear.DeleteAll();
        }
    }
    FreeIntersections();
    return 0;
}
