// The vectoriser's tracers on 1000 x 1000 pictures: potrace (mode 2) without and with the
// pre-filter, outlines (mode 3) and centre lines (mode 4) with the panel's values; median of 5
// runs each, in milliseconds, with the curves made.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "geometry/GrElemTree.h"
#include "shapes/BitmapEx.h"
#include "shapes/ImageVectorizer.h"
#include "shapes/OutlineTracer.h"

namespace {

// Takes the list by value and sorts that copy. At least one value is needed; an even count would
// give the upper of the two middle ones, not their mean.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The callable runs exactly once, and whatever it captures by reference keeps its results for the
// caller.
template <typename F> double Time(F f)
{
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main()
{
    const int side = 1000;
    // The array is modified by mkdtemp and afterwards holds the real directory name, from which
    // both picture paths are built.
    char tmpl[] = "/tmp/trace_bench_XXXXXX";
    if (!mkdtemp(tmpl))
        return 1;
    // A logo-like picture (rings, bars, a disc, strokes 3 to 40 pixels wide) and a
    // photograph-like one (soft shading with texture).
    std::vector<unsigned char> logo(static_cast<size_t>(side) * side * 4, 255), photo(logo.size());
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const double r = std::hypot(x - 500.0, y - 500.0);
            // The rings repeat every 80 pixels of radius and widen outwards: about 10 pixels wide
            // at r = 80, about 18 at r = 400. The diagonal stroke covers x - y from -1 to 1, three
            // pixels in each row.
            const bool dark = (std::fmod(r, 80) < 8 + r / 40) || (x % 150 < 10 && y > 700) ||
                              std::hypot(x - 200.0, y - 200.0) < 90 || std::fabs(x - y) < 2;
            unsigned char* p = &logo[(static_cast<size_t>(y) * side + x) * 4];
            if (dark)
                p[0] = p[1] = p[2] = 0;
            // The waves add at most 120 either way, so g stays between 8 and 248 and the clamp is
            // only a guard for the cast.
            const double g = 128 + 90 * std::sin(x / 70.0) * std::cos(y / 55.0) + 30 * std::sin(x * 0.3 + y * 0.2);
            unsigned char* q = &photo[(static_cast<size_t>(y) * side + x) * 4];
            q[0] = q[1] = q[2] = static_cast<unsigned char>(std::clamp(g, 0.0, 255.0));
            // The photo buffer starts at zero, so its fourth byte is set here; the logo buffer was
            // filled with 255 from the start.
            q[3] = 255;
        }
    struct Picture {
        const char* name;
        std::string file;
    } pictures[] = {{"logo", std::string(tmpl) + "/logo.bmp"}, {"photo", std::string(tmpl) + "/photo.bmp"}};
    {
        CBitmapEx b;
        b.SetPixels(side, side, logo);
        b.SaveBmpFile(pictures[0].file.c_str());
        b.SetPixels(side, side, photo);
        b.SaveBmpFile(pictures[1].file.c_str());
    }
    std::printf("%-6s %-26s %10s %8s\n", "picture", "mode", "ms", "curves");
    for (const Picture& pic : pictures) {
        // This mode is only the row of the table: 0 and 1 are potrace, 2 outlines, 3 centre lines.
        // It must stay in step with the names array below.
        for (int mode = 0; mode < 4; ++mode) {
            std::vector<double> t;
            int curves = 0;
            for (int run = 0; run < 5; ++run) {
                // A new list for each run, so the curves of one run do not add to the next. It is
                // emptied after the clock has stopped, which keeps the freeing out of the figures.
                CGrElemTree list;
                t.push_back(Time([&] {
                    if (mode < 2) {
                        // The options are built inside the timed call, but their cost is
                        // negligible beside a trace. Row 1 differs from row 0 only in the two
                        // filter values.
                        PotraceOptions o;
                        if (mode == 1)
                            o.highPass = o.lowPass = 4;
                        curves = ImgVect_TracePotrace(pic.file.c_str(), o, &list);
                    } else {
                        TraceFittingOptions o;
                        o.centreline = mode == 3;
                        curves = ImgVect_TraceOutlines(pic.file.c_str(), o, &list);
                    }
                }));
                list.DeleteAll();
            }
            static const char* const names[] = {"potrace", "potrace -f 4 -b 4 (x2)", "outlines", "centre lines"};
            std::printf("%-6s %-26s %10.0f %8d\n", pic.name, names[mode], Median(t), curves);
        }
    }
    std::system((std::string("rm -rf '") + tmpl + "'").c_str());
    return 0;
}
