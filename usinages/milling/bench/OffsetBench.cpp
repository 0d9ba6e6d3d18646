// Offset benchmark: a gear outline of 2000 segments and arcs offset inwards by a series of
// distances with Chain_Offset_Uniform, and the same outline, discretised, with the polygon
// offset library. Prints the machine, then one table row per distance: the median time of
// each over the repetitions, the loops and the enclosed areas.
//
// Usage: offset_bench [repetitions]   (default 5)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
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

template <class F>
double TimeMs(F&& f)
{
    const auto t0 = std::chrono::steady_clock::now();
    f();
    const auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

}  // namespace

int main(int argc, char** argv)
{
    const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    AllocIntersections();
    CGrElemTree gear;
    BuildGear(gear, TEETH);
    // Chords within 0.0005 of the arcs, and the library's round joins within 0.0005.
    constexpr double TOLERANCE = 0.0005;
    const ClipperLib::Path path = clipper_ref::ChainPath(gear, TOLERANCE);

    std::printf("machine: %u hardware threads (nproc), %s\n", std::thread::hardware_concurrency(),
                CpuModel().c_str());
    std::printf("outline: %d elements (gear of %d teeth), area %.3f mm2; library path %zu "
                "points; %d repetitions, median\n\n",
                gear.GetCount(), TEETH, ChainSignedArea(gear), path.size(), reps);
    std::printf("| distance | Chain_Offset_Uniform ms | loops | elements | area mm2 | library ms "
                "| loops | area mm2 | area difference |\n");
    std::printf("|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    const int steps = 20;
    for (int i = 0; i < steps; ++i) {
        const double d = 0.1 + (5.0 - 0.1) * i / (steps - 1);
        std::vector<double> ours, lib;
        int loops = 0, elems = 0, libLoops = 0;
        double area = 0.0, libArea = 0.0;
        for (int r = 0; r < reps; ++r) {
            CProfileList result;
            ours.push_back(TimeMs([&] {
                Chain_Offset_Uniform(result, 0, -d, PATH_NO_CORNER_LIMIT, gear);
            }));
            loops = result.GetCount();
            elems = 0;
            area = 0.0;
            for (POSITION pos = result.GetHeadPosition(); pos;) {
                CProfile* p = result.GetNext(pos);
                elems += p->GetCount();
                area += ChainSignedArea(*p);
                delete p;
            }
            ClipperLib::Paths out;
            lib.push_back(TimeMs([&] { out = clipper_ref::Offset(path, -d, TOLERANCE); }));
            libLoops = static_cast<int>(out.size());
            libArea = clipper_ref::Area(out);
        }
        std::printf("| %.4g | %.2f | %d | %d | %.4f | %.2f | %d | %.4f | %.2g |\n", d,
                    Median(ours), loops, elems, area, Median(lib), libLoops, libArea,
                    std::fabs(area - libArea));
    }
    gear.DeleteAll();
    FreeIntersections();
    return 0;
}
