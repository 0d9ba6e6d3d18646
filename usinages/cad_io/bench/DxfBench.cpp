// The DXF benchmark: writes a drawing of LINE, ARC, LWPOLYLINE (with bulges) and SPLINE
// entities on 20 layers, reads it with ReadDxfFile (the guard pass included) and runs the
// overlap check that the document runs after every DXF import.
//   dxf_bench [scratch folder] [scale, 1 = about 100 MB] [skip-overlap]
#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "cad_io/DxfImport.h"
#include "contours/ChainOverlap.h"
#include "geometry/GrElemTree.h"

namespace {

double Now()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

long PeakKiB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

void Write(const std::string& path, double scale)
{
    FILE* f = std::fopen(path.c_str(), "w");
    std::fputs("0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n70\n20\n", f);
    for (int l = 0; l < 20; ++l)
        std::fprintf(f, "0\nLAYER\n2\nL%d\n70\n0\n62\n%d\n6\nCONTINUOUS\n", l, 1 + l);
    std::fputs("0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n", f);
    const long lines = std::lround(600000 * scale), arcs = std::lround(200000 * scale),
               polys = std::lround(50000 * scale), splines = std::lround(10000 * scale);
    for (long i = 0; i < lines; ++i) {
        const double x = (i % 1000) * 10.0, y = (i / 1000) * 10.0;
        std::fprintf(f, "0\nLINE\n8\nL%ld\n10\n%.6f\n20\n%.6f\n30\n0.0\n11\n%.6f\n21\n%.6f\n31\n0.0\n", i % 20, x, y,
                     x + 7.25, y + 3.5);
    }
    for (long i = 0; i < arcs; ++i)
        std::fprintf(f, "0\nARC\n8\nL%ld\n10\n%.6f\n20\n%.6f\n30\n0.0\n40\n%.6f\n50\n%.6f\n51\n%.6f\n", i % 20,
                     (i % 500) * 20.0, 20000.0 + (i / 500) * 20.0, 2.0 + (i % 7), (i * 13) % 360 * 1.0,
                     ((i * 13) % 360 + 90) % 360 * 1.0);
    for (long i = 0; i < polys; ++i) {
        std::fprintf(f, "0\nLWPOLYLINE\n8\nL%ld\n90\n20\n70\n0\n", i % 20);
        const double x0 = (i % 200) * 50.0, y0 = 40000.0 + (i / 200) * 50.0;
        for (int v = 0; v < 20; ++v)
            std::fprintf(f, "10\n%.6f\n20\n%.6f\n42\n%.6f\n", x0 + v * 2.0, y0 + (v % 2) * 1.5, v % 3 == 0 ? 0.4 : 0.0);
    }
    for (long i = 0; i < splines; ++i) {
        const double x0 = (i % 100) * 40.0, y0 = 60000.0 + (i / 100) * 40.0;
        std::fprintf(f, "0\nSPLINE\n8\nL%ld\n70\n8\n71\n3\n72\n10\n73\n6\n74\n0\n", i % 20);
        for (double k : {0.0, 0.0, 0.0, 0.0, 0.33, 0.66, 1.0, 1.0, 1.0, 1.0})
            std::fprintf(f, "40\n%.6f\n", k);
        for (int c = 0; c < 6; ++c)
            std::fprintf(f, "10\n%.6f\n20\n%.6f\n30\n0.0\n", x0 + c * 5.0, y0 + (c % 2) * 8.0);
    }
    std::fputs("0\nENDSEC\n0\nEOF\n", f);
    std::fclose(f);
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string dir = argc > 1 ? argv[1] : "/tmp";
    const double scale = argc > 2 ? std::atof(argv[2]) : 1.0;
    const std::string path = dir + "/dxf_bench.dxf";
    Write(path, scale);
    FILE* f = std::fopen(path.c_str(), "rb");
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fclose(f);
    const long before = PeakKiB();
    CDxfImport imp;
    double t0 = Now();
    const int rc = ReadDxfFile(&imp, path.c_str());
    const double read = Now() - t0;
    const long after = PeakKiB();
    double overlap = -1;
    if (argc <= 3) {
        t0 = Now();
        Chain_Check_Overlap_3D(imp.m_Elements);
        overlap = Now() - t0;
    }
    std::printf("| file MB | ReadDxfFile s CPU | peak MiB before | peak MiB after read | elements | "
                "Chain_Check_Overlap_3D s CPU |\n|---|---|---|---|---|---|\n");
    char ov[32] = "not run";
    if (overlap >= 0)
        std::snprintf(ov, sizeof ov, "%.2f", overlap);
    std::printf("| %.1f | %.2f | %.0f | %.0f | %d%s | %s |\n", size / 1e6, read, before / 1024.0, after / 1024.0,
                imp.m_Elements.GetCount(), rc ? "" : " (failed)", ov);
    imp.m_Elements.DeleteAll();
    std::remove(path.c_str());
    return 0;
}
