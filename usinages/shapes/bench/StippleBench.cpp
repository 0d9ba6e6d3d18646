// Weighted Voronoi stippling of a 1000 x 1000 picture: the placement, one relaxation and the
// Voronoi diagram alone, median of 5 runs each.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "shapes/BitmapEx.h"
#include "shapes/FortuneVoronoi.h"
#include "shapes/Stippler.h"

namespace {

// Works on its own copy, so the caller's run order is kept. The list must not be empty; with the 5
// runs used here the result is element 2 after sorting, the third smallest.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Uses the steady clock, which does not jump when the system time is set. The result is a
// fractional number of milliseconds.
template <typename F> double Time(F f)
{
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

} // namespace

int main(int argc, char** argv)
{
    const int n = argc > 1 ? std::atoi(argv[1]) : 4000;
    const int side = 1000;
    // A radial gradient: dark in the middle, white at the corners.
    std::vector<unsigned char> px(static_cast<size_t>(side) * side * 4);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // The distance from the middle over the half diagonal: 0 at the centre, and at pixel
            // (0, 0) 707.11 / 707.21, which gives a grey of 254. The min keeps the cast to a byte
            // in range.
            const double r = std::hypot(x - side / 2.0, y - side / 2.0) / (side / 1.414);
            unsigned char* p = &px[(static_cast<size_t>(y) * side + x) * 4];
            p[0] = p[1] = p[2] = static_cast<unsigned char>(std::min(255.0, 255.0 * r));
            p[3] = 0;
        }
    CBitmapEx picture;
    picture.SetPixels(side, side, px);
    // mkdtemp writes the directory name over the X characters, so this has to be a writable array
    // and not a pointer to a literal.
    char tmpl[] = "/tmp/stipple_bench_XXXXXX";
    if (!mkdtemp(tmpl))
        return 1;
    const std::string file = std::string(tmpl) + "/picture.bmp";
    if (!picture.SaveBmpFile(file.c_str()))
        return 1;

    StippleParams params;
    params.sInputFile = file;
    params.noOfStipples = n;
    params.overlap = 0;
    params.subpixels = 2;
    std::vector<double> place, relax, diagram;
    float displacement = 0;
    for (int run = 0; run < 5; ++run) {
        CStippler* s = nullptr;
        // The object is made inside the timed call but lives on after it, because the relaxation
        // and the reading of the stipples need the same one.
        place.push_back(Time([&] { s = new CStippler(params); }));
        relax.push_back(Time([&] { s->Relax(); }));
        // Overwritten by each run, so the displacement printed is that of the last run, while the
        // times are medians.
        displacement = s->GetDisplacement();
        std::vector<Stipple> out(static_cast<size_t>(n));
        s->GetStipples(out.data());
        std::vector<float> xs, ys;
        for (const Stipple& st : out) {
            xs.push_back(st.x);
            ys.push_back(st.y);
        }
        CFortuneVoronoi v;
        // The diagram is built on the relaxed positions. Copying them into separate x and y arrays
        // happens before the clock starts.
        diagram.push_back(Time([&] { v.Generate(xs.data(), ys.data(), n, 0, side - 1, 0, side - 1, 0); }));
        delete s;
    }
    // rmdir removes only an empty directory, so the picture has to go first.
    std::remove(file.c_str());
    rmdir(tmpl);
    std::printf("stipples %d, picture %d x %d, subpixels 2\n", n, side, side);
    std::printf("load and placement  %9.1f ms\n", Median(place));
    std::printf("one relaxation      %9.1f ms (mean displacement %.3f px)\n", Median(relax), displacement);
    std::printf("Voronoi diagram     %9.1f ms\n", Median(diagram));
    return 0;
}
